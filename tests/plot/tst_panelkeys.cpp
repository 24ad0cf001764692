// The panel's keys, each doing its action once and nothing where its button could not be
// clicked; the tool tips that name them; and the keyboard focus, which stays where the user left
// it when a completion enables and disables the buttons.
#include "zqtest_plot.h"

#include "boxanswerer.h"
#include "zqsim.h"
#include "zqtest.h"

#include "zq5500fp_app_messages.h"
#include "zq7260fp_plotCursors.h"
#include "zq7260fp_plotTools.h"
#include "zq_resources.h"

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>

#include <QAction>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QWhatsThis>

class tst_panelkeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startAndStop();
    void nothingWhileTheButtonIsDisabled();
    void inputTrigger();
    void inputTriggerOnACard();
    void autoscale();
    void plotKeys();
    void whatsThis_data();
    void whatsThis();
    void closeAsks_data();
    void closeAsks();
    void toolTipsNameTheKeys();
    void focusStaysAfterACompletion();
    void focusOffADisabledTrigger();
    void focusWhileTheWindowIsNotActive();

private:
    zq7260_fc fc;
    std::unique_ptr<zqtest::TestPanel> panel;
};

void tst_panelkeys::initTestCase()
{
    zq_initResources();
    zq5500fp_setModelText(fc.modelText());
}

void tst_panelkeys::init()
{
    QVERIFY(zqtest::loadOneCard());
    panel = zqtest::openShownDemoPanel(&fc);
    QVERIFY(panel);
}

void tst_panelkeys::cleanup()
{
    if (QWhatsThis::inWhatsThisMode())
        QWhatsThis::leaveWhatsThisMode();
    panel.reset();
    zqsim::reset();
}

void tst_panelkeys::startAndStop()
{
    QSignalSpy startCont(panel.get(), &zq5500fp_app::startCont);
    QSignalSpy stopCont(panel.get(), &zq5500fp_app::stopCont);
    QTest::keyClick(panel.get(), Qt::Key_F5);
    QCOMPARE(startCont.count(), 1);
    QCOMPARE(stopCont.count(), 0);
    QVERIFY(panel->startContButton->isChecked());
    QCOMPARE(panel->daqState, 1);
    panel->pollTimer->stop();

    QTest::keyClick(panel.get(), Qt::Key_F5);
    QCOMPARE(startCont.count(), 1);
    QCOMPARE(stopCont.count(), 1);
    QVERIFY(!panel->startContButton->isChecked());
    panel->pollTimer->start();
    panel->timerCallback();
    QVERIFY(!panel->pollTimer->isActive());
    QCOMPARE(panel->plotCurves().size(), 1);
}

// Stopped and not yet completed, both acquisition buttons are disabled: the key does nothing.
void tst_panelkeys::nothingWhileTheButtonIsDisabled()
{
    QTest::keyClick(panel.get(), Qt::Key_F5);
    panel->pollTimer->stop();
    QTest::keyClick(panel.get(), Qt::Key_F5);
    QVERIFY(!panel->startContButton->isEnabled());
    QSignalSpy startCont(panel.get(), &zq5500fp_app::startCont);
    QTest::keyClick(panel.get(), Qt::Key_F5);
    QCOMPARE(startCont.count(), 0);
    QVERIFY(!panel->startContButton->isChecked());
    // Idle, the trigger's button is disabled too.
    panel->pollTimer->start();
    panel->timerCallback();
    QVERIFY(!panel->itriButton->isEnabled());
    QTest::keyClick(panel.get(), Qt::Key_F6);
    QCOMPARE(panel->daqState, 0);
}

void tst_panelkeys::inputTrigger()
{
    QTest::keyClick(panel.get(), Qt::Key_F5);
    panel->pollTimer->stop();
    QCOMPARE(panel->daqState, 1);
    QTest::keyClick(panel.get(), Qt::Key_F6);
    QCOMPARE(panel->daqState, 2);
    panel->timerCallback();
    QCOMPARE(panel->scansText(), QString("1  scans acquired"));
}

// On a simulated card each press is one pulse.
void tst_panelkeys::inputTriggerOnACard()
{
    panel.reset();
    QVERIFY(zqtest::loadOneCard());
    panel = zqtest::openPanel(&fc);
    QVERIFY(panel);
    panel->show();
    panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(panel.get()));
    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    QVERIFY(zqtest::selectTriggerSource(panel.get(), 2));
    QVERIFY(zqtest::clickButton(panel->daqPanel, "Close"));
    panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(panel.get()));
    QTest::keyClick(panel.get(), Qt::Key_F5);
    panel->pollTimer->stop();
    zqsim::resetCallCounts();
    QTest::keyClick(panel.get(), Qt::Key_F6);
    QCOMPARE(zqsim::callCount("zq7260_pulseITRI"), 1);
    QCOMPARE(zqsim::totalCallCount(), 1);
    // Triggered, the card (at no simulated time) has acquired every scan.
    panel->timerCallback();
    QCOMPARE(panel->scansText(), QString("100  scans acquired"));
}

void tst_panelkeys::autoscale()
{
    QSignalSpy toggled(panel.get(), &zq5500fp_app::autoscaleToggled);
    QTest::keyClick(panel.get(), Qt::Key_F7);
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(toggled.at(0).at(0).toBool(), false);
    QCOMPARE(panel->autoscaleButton->text(), QString("OFF"));
    QVERIFY(!panel->plot->axisAutoScale(QwtPlot::yLeft));
    QTest::keyClick(panel.get(), Qt::Key_F7);
    QCOMPARE(toggled.count(), 2);
    QVERIFY(panel->plot->axisAutoScale(QwtPlot::yLeft));
}

// The plot's keys act from anywhere in the window, each once.
void tst_panelkeys::plotKeys()
{
    QVERIFY(zqtest::acquire(panel.get()));
    panel->feButton->setFocus();
    QSignalSpy fit(panel->plotTools->zoomToFitAction(), &QAction::triggered);
    QTest::keyClick(panel.get(), Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(fit.count(), 1);

    QSignalSpy statistics(panel->plotTools->statisticsAction(), &QAction::toggled);
    QTest::keyClick(panel.get(), Qt::Key_F8);
    QCOMPARE(statistics.count(), 1);
    QVERIFY(panel->plotTools->statisticsPanel()->isVisible());
    panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(panel.get()));

    const double interval = panel->lastAcquisition().scanInterval;
    QTest::mouseClick(panel->plot->canvas(), Qt::LeftButton, Qt::ShiftModifier,
                      zqtest::canvasPoint(panel->plot, 30 * interval, 0));
    QVERIFY(panel->plotTools->cursors()->isSet(0));
    QSignalSpy cursors(panel->plotTools->cursors(), &zq7260fp_plotCursors::cursorsChanged);
    QTest::keyClick(panel.get(), Qt::Key_Delete);
    QCOMPARE(cursors.count(), 1);
    QVERIFY(!panel->plotTools->cursors()->isSet(0));
}

void tst_panelkeys::whatsThis_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Shift+F1") << int(Qt::Key_F1) << int(Qt::ShiftModifier);
    QTest::newRow("F1") << int(Qt::Key_F1) << int(Qt::NoModifier);
}

void tst_panelkeys::whatsThis()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QVERIFY(!QWhatsThis::inWhatsThisMode());
    QTest::keyClick(panel.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(QWhatsThis::inWhatsThisMode());
    QWhatsThis::leaveWhatsThisMode();
}

void tst_panelkeys::closeAsks_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closed");
    QTest::newRow("No keeps the window") << "No" << false;
    QTest::newRow("Yes closes it") << "Yes" << true;
}

// Ctrl+Q closes through the exit question, once.
void tst_panelkeys::closeAsks()
{
    QFETCH(QString, answer);
    QFETCH(bool, closed);
    zqtest::BoxAnswerer answerer;
    answerer.answer(answer);
    QTest::keyClick(panel.get(), Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(answerer.waitDone());
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.at(0).text, QString("Do you really want to exit?"));
    QCOMPARE(panel->isVisible(), !closed);
}

// The tool tips add the keys; the what's-this texts stay as they were.
void tst_panelkeys::toolTipsNameTheKeys()
{
    const QString startHelp = "<html>Starts the repetitive data acquisition (or continuous data acquisition, when "
                              "file storage option is turned on)</html>";
    QCOMPARE(panel->startContButton->whatsThis(), startHelp);
    QCOMPARE(panel->startContButton->toolTip(),
             "<html>Starts the repetitive data acquisition (or continuous data acquisition, when file storage option "
             "is turned on) (F5)</html>");
    QCOMPARE(panel->itriButton->toolTip(), QString("Sends a pulse to Input Trigger signal line (F6)"));
    QCOMPARE(panel->autoscaleButton->whatsThis(), QString("Enables/disables plot autorescale feature"));
    QCOMPARE(panel->autoscaleButton->toolTip(), QString("Enables/disables plot autorescale feature (F7)"));
    QCOMPARE(panel->helpButton->toolTip(),
             QString("Show on-line help for Instrument Soft Front Panel components (Shift+F1)"));
    QCOMPARE(panel->closeButton->toolTip(), QString("Close main panel and terminates program (Ctrl+Q)"));
    QCOMPARE(panel->plotTools->statisticsSwitch()->toolTip(),
             QString("Shows or hides the statistics per channel (F8)"));

    // The frame sets the start button's tool tip anew at every toggle: the key stays in it.
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->stop();
    QCOMPARE(panel->startContButton->whatsThis(), QString("Stops the Data Acquisition process"));
    QCOMPARE(panel->startContButton->toolTip(), QString("Stops the Data Acquisition process (F5)"));
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    QCOMPARE(panel->startContButton->whatsThis(), startHelp);
    QVERIFY(panel->startContButton->toolTip().endsWith(" (F5)</html>"));
}

// The user stops with the button (disabled until the completion); the focus waits on the plot and
// comes back to the button once it is enabled again. Space then acts on that button, not on the
// autoscale switch.
void tst_panelkeys::focusStaysAfterACompletion()
{
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->stop();
    QCOMPARE(QApplication::focusWidget(), panel->startContButton);
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    QVERIFY(!panel->startContButton->isEnabled());
    QCOMPARE(QApplication::focusWidget(), panel->plot->canvas());
    panel->pollTimer->start();
    panel->timerCallback();
    QVERIFY(panel->startContButton->isEnabled());
    QCOMPARE(QApplication::focusWidget(), panel->startContButton);

    // The focus on the plot stays there through a whole acquisition started by key.
    panel->plot->canvas()->setFocus();
    QVERIFY(zqtest::acquire(panel.get()));
    panel->plot->canvas()->setFocus();
    QTest::keyClick(panel.get(), Qt::Key_F5);
    panel->pollTimer->stop();
    QTest::keyClick(panel.get(), Qt::Key_F5);
    panel->pollTimer->start();
    panel->timerCallback();
    QCOMPARE(QApplication::focusWidget(), panel->plot->canvas());
    QSignalSpy toggled(panel.get(), &zq5500fp_app::autoscaleToggled);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(toggled.count(), 0);
}

// "Input Trigger" had the focus and is disabled by the completion: the focus goes to the plot,
// where Space does nothing, not to the next button.
void tst_panelkeys::focusOffADisabledTrigger()
{
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->stop();
    panel->timerCallback();
    QTest::mouseClick(panel->itriButton, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), panel->itriButton);
    for (int i = 0; i < 1000 && panel->startContButton->isChecked(); ++i)
        panel->timerCallback();
    QVERIFY(!panel->startContButton->isChecked());
    QVERIFY(!panel->itriButton->isEnabled());
    QCOMPARE(QApplication::focusWidget(), panel->plot->canvas());

    // The next start enables the trigger again, and the focus goes back to it.
    QTest::keyClick(panel.get(), Qt::Key_F5);
    panel->pollTimer->stop();
    QCOMPARE(QApplication::focusWidget(), panel->itriButton);
    for (int i = 0; i < 2 && panel->startContButton->isChecked(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); // Space on "Input Trigger"
        for (int tick = 0; tick < 1000 && panel->startContButton->isChecked(); ++tick)
            panel->timerCallback();
    }
    QVERIFY(!panel->startContButton->isChecked());
    QCOMPARE(QApplication::focusWidget(), panel->plot->canvas());

    // Space on the plot does nothing, and it is work there: the focus stays on the plot now.
    QSignalSpy toggled(panel.get(), &zq5500fp_app::autoscaleToggled);
    QSignalSpy startCont(panel.get(), &zq5500fp_app::startCont);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(toggled.count(), 0);
    QCOMPARE(startCont.count(), 0);
    QTest::keyClick(panel.get(), Qt::Key_F5);
    panel->pollTimer->stop();
    QCOMPARE(QApplication::focusWidget(), panel->plot->canvas());
}

// Disabled while another window is active, the button that had the focus does not hand it to
// the next one when the panel is active again.
void tst_panelkeys::focusWhileTheWindowIsNotActive()
{
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->stop();
    panel->timerCallback();
    QTest::mouseClick(panel->itriButton, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), panel->itriButton);

    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    for (int i = 0; i < 1000 && panel->startContButton->isChecked(); ++i)
        panel->timerCallback();
    QVERIFY(!panel->itriButton->isEnabled());

    panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(panel.get()));
    QCOMPARE(QApplication::focusWidget(), panel->plot->canvas());
}

ZQ_TEST_MAIN(tst_panelkeys)
#include "tst_panelkeys.moc"
