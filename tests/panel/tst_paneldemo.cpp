// The simulated acquisition of demo mode, driven tick by tick through the poll slot: waiting for
// the trigger, the trigger, counting, completion, stopping early, and the simulated volts.
#include "zqtest_panel.h"

#include "zqcheck.h"
#include "zqsim.h"
#include "zqtest.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_digitCtrl.h"
#include "zq5500fp_led.h"
#include "zq_resources.h"

#include <qwt_plot_curve.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <cmath>

class tst_paneldemo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void wholeAcquisition();
    void stopWhileWaiting();
    void stopWhileRunning();
    void startWhileRunningAndStopWhileIdle();
    void triggerOnlyWhileWaiting();
    void demoData_data();
    void demoData();
    void groundAndReference();

private:
    // Checks the continuous button as the user does and takes the timer over from the event
    // loop, so that each tick is one call of the poll slot.
    [[nodiscard]] bool start();
    void tick(int n = 1);
    // The tick that completes: the timer runs into it and must be stopped by it.
    [[nodiscard]] bool completingTick();

    zq7260_fc fc;
    std::unique_ptr<zqtest::TestPanel> panel;
};

void tst_paneldemo::initTestCase()
{
    zq_initResources();
    zq5500fp_setModelText(fc.modelText());
}

void tst_paneldemo::init()
{
    QVERIFY(zqtest::loadOneCard());
    panel = zqtest::openDemoPanel(&fc);
    zqsim::resetCallCounts();
}

void tst_paneldemo::cleanup()
{
    // Demo mode never calls the driver.
    QCOMPARE(zqsim::totalCallCount(), 0);
    panel.reset();
    QCOMPARE(zqtest::TestPanel::simulatedScans(), 0);
    zqsim::reset();
}

bool tst_paneldemo::start()
{
    QSignalSpy startCont(panel.get(), &zq5500fp_app::startCont);
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    ZQ_COMPARE(startCont.count(), 1);
    ZQ_VERIFY(panel->startContButton->isChecked());
    ZQ_VERIFY(panel->pollTimer->isActive());
    ZQ_COMPARE(panel->pollTimer->interval(), 100);
    panel->pollTimer->stop();
    return true;
}

void tst_paneldemo::tick(int n)
{
    for (int i = 0; i < n; ++i)
        panel->timerCallback();
}

bool tst_paneldemo::completingTick()
{
    panel->pollTimer->start();
    panel->timerCallback();
    ZQ_VERIFY(!panel->pollTimer->isActive());
    return true;
}

void tst_paneldemo::wholeAcquisition()
{
    QVERIFY(zqtest::selectChannels(panel.get(), {0, 1, 2}));
    QCOMPARE(panel->daqPanel->scans->value(), 100);
    QVERIFY(start());
    QCOMPARE(panel->daqState, 1);
    QVERIFY(!panel->feButton->isEnabled());
    QVERIFY(!panel->daqButton->isEnabled());
    QVERIFY(panel->itriButton->isEnabled());

    // Waiting: the lamp is lit, nothing is counted.
    tick(5);
    QCOMPARE(panel->daqLed->value(), 1);
    QCOMPARE(panel->daqLed->text(), QString("Waiting for trigger"));
    QCOMPARE(panel->scansText(), QString("0  scans acquired"));

    QTest::mouseClick(panel->itriButton, Qt::LeftButton);
    QCOMPARE(panel->daqState, 2);
    for (int i = 1; i < 100; ++i) {
        tick();
        QCOMPARE(panel->scansText(), QString("%1  scans acquired").arg(i));
        QCOMPARE(panel->daqLed->text(), QString("Running"));
        QVERIFY(panel->plotCurves().isEmpty());
    }

    QSignalSpy stopCont(panel.get(), &zq5500fp_app::stopCont);
    QVERIFY(completingTick());
    QCOMPARE(panel->scansText(), QString("100  scans acquired"));
    QCOMPARE(panel->daqLed->value(), 0);
    QCOMPARE(panel->daqLed->text(), QString("Idle"));
    QCOMPARE(panel->daqState, 0);
    QVERIFY(!panel->startContButton->isChecked());
    QVERIFY(panel->startContButton->isEnabled());
    QCOMPARE(stopCont.count(), 1);
    QVERIFY(panel->feButton->isEnabled());
    QVERIFY(panel->daqButton->isEnabled());
    QVERIFY(!panel->itriButton->isEnabled());
    QCOMPARE(zqtest::TestPanel::simulatedScans(), 0);

    const QList<QwtPlotCurve *> curves = panel->plotCurves();
    QCOMPARE(curves.size(), 3);
    for (QwtPlotCurve *curve : curves)
        QCOMPARE(int(curve->dataSize()), 100);

    // The counter and the lamp keep what the last tick showed; a later tick has nothing to do.
    QCOMPARE(panel->scansText(), QString("100  scans acquired"));
}

// Unchecking during the wait completes at the next tick with a full simulated set.
void tst_paneldemo::stopWhileWaiting()
{
    QVERIFY(start());
    tick(2);
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    QCOMPARE(panel->daqState, 0);
    QVERIFY(panel->feButton->isEnabled());
    QVERIFY(panel->daqButton->isEnabled());
    QVERIFY(!panel->itriButton->isEnabled());
    // Both acquisition buttons wait for the completion to be released.
    QVERIFY(!panel->startContButton->isEnabled());
    QCOMPARE(panel->daqLed->text(), QString("Waiting for trigger"));

    QVERIFY(completingTick());
    QCOMPARE(panel->daqLed->text(), QString("Idle"));
    QCOMPARE(panel->scansText(), QString("0  scans acquired"));
    QVERIFY(panel->startContButton->isEnabled());
    const QList<QwtPlotCurve *> curves = panel->plotCurves();
    QCOMPARE(curves.size(), 1);
    QCOMPARE(int(curves.first()->dataSize()), 100);
}

void tst_paneldemo::stopWhileRunning()
{
    panel->daqPanel->scans->setValue(40);
    QVERIFY(start());
    QTest::mouseClick(panel->itriButton, Qt::LeftButton);
    tick(7);
    QCOMPARE(panel->scansText(), QString("7  scans acquired"));
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    QVERIFY(completingTick());
    QCOMPARE(panel->scansText(), QString("7  scans acquired"));
    QCOMPARE(int(panel->plotCurves().first()->dataSize()), 40);
    QCOMPARE(zqtest::TestPanel::simulatedScans(), 0);

    // The next acquisition counts from the beginning.
    QVERIFY(start());
    QTest::mouseClick(panel->itriButton, Qt::LeftButton);
    tick();
    QCOMPARE(panel->scansText(), QString("1  scans acquired"));
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    QVERIFY(completingTick());
}

void tst_paneldemo::startWhileRunningAndStopWhileIdle()
{
    QVERIFY(start());
    QTest::mouseClick(panel->itriButton, Qt::LeftButton);
    tick(3);
    panel->startContDAQ();
    QCOMPARE(panel->daqState, 2);
    QVERIFY(!panel->pollTimer->isActive());
    tick();
    QCOMPARE(panel->scansText(), QString("4  scans acquired"));
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    QVERIFY(completingTick());
    QCOMPARE(panel->plotCurves().size(), 1);

    // Idle: stopping changes nothing, not even the buttons.
    panel->feButton->setEnabled(false);
    panel->stopContDAQ();
    QVERIFY(!panel->feButton->isEnabled());
    QCOMPARE(panel->daqState, 0);
    QCOMPARE(panel->plotCurves().size(), 1);
    QVERIFY(!panel->pollTimer->isActive());
}

void tst_paneldemo::triggerOnlyWhileWaiting()
{
    // Idle: the trigger does not start anything.
    panel->pulseITRI();
    QCOMPARE(panel->daqState, 0);
    QVERIFY(start());
    QCOMPARE(panel->daqState, 1);
    QTest::mouseClick(panel->itriButton, Qt::LeftButton);
    QCOMPARE(panel->daqState, 2);
    tick(2);
    // Running: a second pulse neither restarts nor skips.
    QTest::mouseClick(panel->itriButton, Qt::LeftButton);
    QCOMPARE(panel->daqState, 2);
    tick();
    QCOMPARE(panel->scansText(), QString("3  scans acquired"));
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    QVERIFY(completingTick());
}

void tst_paneldemo::demoData_data()
{
    QTest::addColumn<QList<int>>("channels");
    QTest::addColumn<int>("scans");
    QTest::newRow("one channel") << QList<int>{4} << 100;
    QTest::newRow("three channels") << QList<int>{0, 7, 23} << 64;
    QTest::newRow("inputs with ground and reference") << QList<int>{2, 3, 24, 25} << 10;
    QTest::newRow("all 26") << QList<int>{} << 630;
}

// Every input channel carries one full sine period; the amplitude is 10 V for the first listed
// channel and 10/N V less for each further one, whatever the channel numbers.
void tst_paneldemo::demoData()
{
    QFETCH(QList<int>, channels);
    QFETCH(int, scans);
    if (channels.isEmpty()) {
        QTest::mouseClick(panel->daqButton, Qt::LeftButton);
        QVERIFY(zqtest::clickButton(panel->daqPanel, "Select All"));
        QVERIFY(zqtest::clickButton(panel->daqPanel, "Close"));
        for (int i = 0; i < 26; ++i)
            channels.append(i);
    } else {
        QVERIFY(zqtest::selectChannels(panel.get(), channels));
    }
    panel->daqPanel->scans->setValue(scans);
    QCOMPARE(panel->daqPanel->scans->value(), scans);
    QVERIFY(start());
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    QVERIFY(completingTick());

    const QList<QwtPlotCurve *> curves = panel->plotCurves();
    const int n = channels.size();
    QCOMPARE(curves.size(), n);
    const double vref = zq7260fp_daqConfigWidget::vrefTable[panel->daqPanel->vrefCombo->currentIndex()];
    for (int k = 0; k < n; ++k) {
        const QVector<double> y = zqtest::yValues(curves.at(k));
        QCOMPARE(y.size(), scans);
        for (int j = 0; j < scans; ++j) {
            double expected;
            if (channels.at(k) == 24)
                expected = 0.0;
            else if (channels.at(k) == 25)
                expected = vref;
            else
                expected = std::sin(std::acos(0.0) * (4 * j) / scans) * ((n - k) * 10.0) / n;
            QCOMPARE(y.at(j), expected);
            // the same value sits in the buffer, grouped by channel
            QCOMPARE(panel->daqBuf[k * scans + j], expected);
        }
        if (channels.at(k) < 24 && scans % 4 == 0) {
            QCOMPARE(*std::max_element(y.begin(), y.end()), (n - k) * 10.0 / n);
            QCOMPARE(*std::min_element(y.begin(), y.end()), -(n - k) * 10.0 / n);
        }
    }
}

// Ground is flat at 0 V and the reference channel flat at the selected reference voltage.
void tst_paneldemo::groundAndReference()
{
    QVERIFY(zqtest::selectChannels(panel.get(), {0, 24, 25}));
    QComboBox *vref = panel->daqPanel->vrefCombo;
    QVERIFY(vref->count() >= 2);
    QTest::keyClick(vref, Qt::Key_Down);
    QCOMPARE(vref->currentIndex(), 1);
    panel->daqPanel->scans->setValue(8);
    QVERIFY(start());
    QTest::mouseClick(panel->itriButton, Qt::LeftButton);
    tick(7);
    QVERIFY(completingTick());
    const QList<QwtPlotCurve *> curves = panel->plotCurves();
    QCOMPARE(curves.size(), 3);
    QCOMPARE(curves.at(1)->title().text(), QString("Gnd"));
    QCOMPARE(curves.at(2)->title().text(), QString("Vref"));
    for (double v : zqtest::yValues(curves.at(1)))
        QCOMPARE(v, 0.0);
    for (double v : zqtest::yValues(curves.at(2)))
        QCOMPARE(v, zq7260fp_daqConfigWidget::vrefTable[1]);
    QCOMPARE(zq7260fp_daqConfigWidget::vrefTable[1], 4.5);
    // With N = 3 the input channel's amplitude is 10 V (first in the list).
    QCOMPARE(zqtest::yValues(curves.at(0)).at(2), 10.0);
}

ZQ_TEST_MAIN(tst_paneldemo)
#include "tst_paneldemo.moc"
