// Acquisitions on a simulated card: with the clock divider and with a software trigger, the
// card's count register, failing driver calls, ticks held back while any report box is open, a
// status query that fails again and again, a stop the card refuses, counts shown only from what
// was read, and reads that would not fit the panel's buffer.
#include "zqtest_panel.h"

#include "boxanswerer.h"
#include "zqcheck.h"
#include "zqsim.h"
#include "zqtest.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_digitCtrl.h"
#include "zq5500fp_led.h"
#include "zq_resources.h"

#include <visa.h>
#include <zq7260.h>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_text.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QTimer>

namespace {

const char ReadCall[] =
    "zq7260_readAcquisition(d_vi, -1, zq7260_GROUP_BY_CHANNEL, NULL, &scans, daqBuf) failed due to [";

// A card whose function fails with status after its first calls that work.
QJsonObject faults(const char *function, ViStatus status, int after)
{
    const QJsonObject fault{{"status", int(status)}, {"after", after}};
    return QJsonObject{{"faults", QJsonObject{{QString::fromLatin1(function), fault}}}};
}

zqsim::CardState card()
{
    return zqsim::cardState(zqtest::CardDescriptor, zqtest::CardFc);
}

} // namespace

class tst_panelreal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void clockDividerAcquisition();
    void softwareTrigger();
    void countOfThirtyOutOfHundred();
    void startWhileRunningAndStopWhileIdle();
    void unknownState();
    void startFails();
    void readFails();
    void statusFailsOneBoxAtATime();
    void readThatWouldNotFit();
    void patternWriteAndReadBackFail();
    void statusStorm_data();
    void statusStorm();
    void statusNeverAnswers();
    void failingStopLeavesAWayToStop();
    void noTickUnderTheTriggerBox();
    void countKeepsTheControlsInPlace();

private:
    [[nodiscard]] bool open(const QJsonObject &cardRecord = QJsonObject());
    // Checks the continuous button as the user does; the test then ticks by itself.
    [[nodiscard]] bool start();
    [[nodiscard]] bool completingTick();
    void ticksBehindTheBox(zqtest::BoxAnswerer &answerer, int *queriesWhileOpen, int *moreBoxes);

    zq7260_fc fc;
    std::unique_ptr<zqtest::TestPanel> panel;
};

void tst_panelreal::initTestCase()
{
    zq_initResources();
    zq5500fp_setModelText(fc.modelText());
}

void tst_panelreal::cleanup()
{
    panel.reset();
    zqsim::reset();
}

bool tst_panelreal::open(const QJsonObject &cardRecord)
{
    ZQ_VERIFY(zqtest::loadOneCard(cardRecord));
    panel = zqtest::openPanel(&fc);
    ZQ_VERIFY(!panel->d_demo);
    return true;
}

bool tst_panelreal::start()
{
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    ZQ_VERIFY(panel->pollTimer->isActive());
    panel->pollTimer->stop();
    return true;
}

bool tst_panelreal::completingTick()
{
    panel->pollTimer->start();
    panel->timerCallback();
    ZQ_VERIFY(!panel->pollTimer->isActive());
    return true;
}

// Started on the clock divider the card runs at once; the poll timer itself completes it.
void tst_panelreal::clockDividerAcquisition()
{
    QVERIFY(open());
    QVERIFY(zqtest::selectChannels(panel.get(), {0, 3, 24, 25}));
    QCOMPARE(card().pattern, ViUInt32(0x3000009));
    zqsim::resetCallCounts();

    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    QCOMPARE(zqsim::callCount("zq7260_setNScans"), 1);
    QCOMPARE(zqsim::callCount("zq7260_startDAQ"), 1);
    QCOMPARE(card().daqState, zq7260_DAQ_RUNNING);
    QCOMPARE(card().nScans, 100);
    QVERIFY(!panel->feButton->isEnabled());
    QVERIFY(panel->itriButton->isEnabled());

    // The card has acquired everything by the first poll and reports the 0x10000 of "none left".
    QTRY_VERIFY_WITH_TIMEOUT(!panel->startContButton->isChecked(), 5000);
    QCOMPARE(zqsim::callCount("zq7260_getDAQstatus"), 1);
    QCOMPARE(panel->scansText(), QString("100  scans acquired"));
    QCOMPARE(panel->daqLed->text(), QString("Idle"));
    QCOMPARE(panel->daqLed->value(), 0);
    QVERIFY(!panel->pollTimer->isActive());
    QCOMPARE(zqsim::callCount("zq7260_readAcquisition"), 1);
    QCOMPARE(zqsim::callCount("zq7260_stopDAQ"), 1);
    QVERIFY(panel->feButton->isEnabled());
    QVERIFY(!panel->itriButton->isEnabled());

    const QList<QwtPlotCurve *> curves = panel->plotCurves();
    QCOMPARE(curves.size(), 4);
    const QStringList titles{"Ch 1", "Ch 4", "Gnd", "Vref"};
    for (int k = 0; k < 4; ++k) {
        QCOMPARE(curves.at(k)->title().text(), titles.at(k));
        QCOMPARE(int(curves.at(k)->dataSize()), 100);
    }
    QCOMPARE(panel->plot->axisTitle(QwtPlot::xBottom).text(), QString("Seconds"));
    QCOMPARE(panel->daqPanel->freq->doublevalue(), 1.024e-3);
    QCOMPARE(zqtest::xValues(curves.at(0)).last(), 99 * 1.024e-3);
    for (double v : zqtest::yValues(curves.at(2)))
        QVERIFY(qAbs(v) < 1e-3);
    for (double v : zqtest::yValues(curves.at(3)))
        QVERIFY(qAbs(v - card().vrefOutput) < 1e-3);
    // An input channel swings within the gain's range.
    const QVector<double> ch1 = zqtest::yValues(curves.at(0));
    QVERIFY(*std::max_element(ch1.begin(), ch1.end()) > 1.0);
    QVERIFY(*std::max_element(ch1.begin(), ch1.end()) <= 10.0);
}

void tst_panelreal::softwareTrigger()
{
    QVERIFY(open());
    QVERIFY(zqtest::selectChannels(panel.get(), {5}));
    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    QVERIFY(zqtest::selectTriggerSource(panel.get(), 2));
    QVERIFY(zqtest::clickButton(panel->daqPanel, "Close"));
    QCOMPARE(card().itri, ViInt16(zq7260_ITRI_SRC_SW));

    QVERIFY(start());
    QCOMPARE(card().daqState, zq7260_DAQ_WAITING);
    panel->timerCallback();
    QCOMPARE(panel->daqState, 1);
    QCOMPARE(panel->daqLed->value(), 1);
    QCOMPARE(panel->daqLed->text(), QString("Waiting for trigger"));
    QCOMPARE(panel->scansText(), QString("0  scans acquired"));
    panel->timerCallback();
    QCOMPARE(panel->daqState, 1);

    zqsim::resetCallCounts();
    QTest::mouseClick(panel->itriButton, Qt::LeftButton);
    QCOMPARE(zqsim::callCount("zq7260_pulseITRI"), 1);
    QCOMPARE(card().pulses, 1);
    QVERIFY(completingTick());
    QCOMPARE(panel->scansText(), QString("100  scans acquired"));
    QVERIFY(!panel->startContButton->isChecked());

    const QList<QwtPlotCurve *> curves = panel->plotCurves();
    QCOMPARE(curves.size(), 1);
    QCOMPARE(curves.first()->title().text(), QString("Ch 6"));
    QCOMPARE(panel->plot->axisTitle(QwtPlot::xBottom).text(), QString("Samples"));
    const QVector<double> x = zqtest::xValues(curves.first());
    QCOMPARE(x.size(), 100);
    for (int i = 0; i < x.size(); ++i)
        QCOMPARE(x.at(i), double(i));
}

// The count shown is the scans the acquisition was started with minus what the card says remains;
// the dialog's later changes do not move it.
void tst_panelreal::countOfThirtyOutOfHundred()
{
    QVERIFY(open());
    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    QVERIFY(zqtest::selectTriggerSource(panel.get(), 2));
    panel->daqPanel->scans->setValue(30);
    QVERIFY(zqtest::clickButton(panel->daqPanel, "Close"));
    QCOMPARE(card().nScans, 30);

    QVERIFY(start());
    panel->timerCallback();
    QCOMPARE(panel->scansText(), QString("0  scans acquired")); // 30 of 30 remain
    {
        // The dialog now asks for 100 scans while the card still has 30 to go.
        const QSignalBlocker quiet(panel->daqPanel->scans);
        panel->daqPanel->scans->setValue(100);
    }
    panel->timerCallback();
    QCOMPARE(panel->scansText(), QString("0  scans acquired"));

    // Stopped before the trigger: nothing was acquired, and the plot has empty curves.
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    QCOMPARE(card().daqState, zq7260_DAQ_IDLE);
    QVERIFY(completingTick());
    QCOMPARE(panel->scansText(), QString("0  scans acquired"));
    QCOMPARE(panel->plotCurves().size(), 1);
    QCOMPARE(int(panel->plotCurves().first()->dataSize()), 0);
}

// Pressing start while the card is busy or stop while it is idle makes no driver call at all.
void tst_panelreal::startWhileRunningAndStopWhileIdle()
{
    QVERIFY(open());
    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    QVERIFY(zqtest::selectTriggerSource(panel.get(), 2));
    QVERIFY(zqtest::clickButton(panel->daqPanel, "Close"));
    QVERIFY(start());
    panel->timerCallback();
    QCOMPARE(panel->daqState, 1);

    zqsim::resetCallCounts();
    panel->startContDAQ();
    QCOMPARE(zqsim::totalCallCount(), 0);
    QVERIFY(!panel->pollTimer->isActive());

    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    QCOMPARE(zqsim::callCount("zq7260_stopDAQ"), 1);
    QVERIFY(completingTick());

    zqsim::resetCallCounts();
    panel->stopContDAQ();
    QCOMPARE(zqsim::totalCallCount(), 0);
}

// A state the card should never report: the lamp says so, and the panel waits for idle.
void tst_panelreal::unknownState()
{
    QVERIFY(open());
    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    QVERIFY(zqtest::selectTriggerSource(panel.get(), 2));
    QVERIFY(zqtest::clickButton(panel->daqPanel, "Close"));
    QVERIFY(start());
    QVERIFY(zqsim::editCard(zqtest::CardDescriptor, zqtest::CardFc, [](zqsim::CardState &s) { s.daqState = 7; }));
    panel->timerCallback();
    QCOMPARE(panel->daqState, 7);
    QCOMPARE(panel->daqLed->text(), QString("Unknown state 7"));
    QCOMPARE(panel->daqLed->value(), 1);
    QVERIFY(panel->startContButton->isChecked());
    QVERIFY(panel->plotCurves().isEmpty());

    QVERIFY(zqsim::editCard(zqtest::CardDescriptor, zqtest::CardFc, [](zqsim::CardState &s) { s.daqState = -1; }));
    panel->timerCallback();
    QCOMPARE(panel->daqLed->text(), QString("Unknown state -1"));

    QVERIFY(zqsim::editCard(zqtest::CardDescriptor, zqtest::CardFc, [](zqsim::CardState &s) { s.daqState = 0; }));
    QVERIFY(completingTick());
    QCOMPARE(panel->daqLed->text(), QString("Idle"));
    QVERIFY(!panel->startContButton->isChecked());
}

// A refused start is reported and the panel goes on: the poll finds the card idle, and the
// acquisition is stopped all the same. Nothing is read: the card still holds the acquisition
// before, which is not this one.
void tst_panelreal::startFails()
{
    QVERIFY(open(QJsonObject{{"faults", QJsonObject{{"zq7260_startDAQ", int(VI_ERROR_TMO)}}}}));
    zqsim::resetCallCounts();
    zqtest::BoxAnswerer answerer;
    answerer.answer("No");
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    QCOMPARE(answerer.seen.size(), 1);
    QVERIFY(answerer.seen.first().text.startsWith("zq7260_startDAQ(d_vi) failed due to ["));
    QCOMPARE(answerer.seen.first().title, QString("Zentrix 7260 SFP Error message"));
    QVERIFY(!panel->feButton->isEnabled());
    QVERIFY(!panel->daqButton->isEnabled());
    QVERIFY(panel->itriButton->isEnabled());
    QVERIFY(panel->pollTimer->isActive());
    panel->pollTimer->stop();

    QSignalSpy completed(panel.get(), &zq7260fp_App::acquisitionCompleted);
    QVERIFY(completingTick());
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(zqsim::callCount("zq7260_readAcquisition"), 0);
    QCOMPARE(zqsim::callCount("zq7260_stopDAQ"), 1);
    QCOMPARE(completed.count(), 0);
    QVERIFY(!panel->lastAcquisition().hasData());
    QVERIFY(panel->plotCurves().isEmpty());
    // The idle card that never started reads as one with no scan left: that is no count.
    QCOMPARE(panel->scansText(), QString("No scans read"));
    QVERIFY(!panel->startContButton->isChecked());
    QVERIFY(panel->startContButton->isEnabled());
    QVERIFY(panel->feButton->isEnabled());
}

// A failing read plots nothing: not even the curves of the acquisition before.
void tst_panelreal::readFails()
{
    // The first acquisition reads; the second one's read fails.
    QVERIFY(open(faults("zq7260_readAcquisition", VI_ERROR_TMO, 1)));
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!panel->startContButton->isChecked(), 5000);
    QCOMPARE(panel->plotCurves().size(), 1);

    zqsim::resetCallCounts();
    zqtest::BoxAnswerer answerer;
    answerer.answer("No");
    QVERIFY(start());
    QVERIFY(panel->plotCurves().isEmpty());
    QVERIFY(completingTick());
    QCOMPARE(answerer.seen.size(), 1);
    QVERIFY(answerer.seen.first().text.startsWith(ReadCall));
    QCOMPARE(zqsim::callCount("zq7260_readAcquisition"), 1);
    QCOMPARE(zqsim::callCount("zq7260_stopDAQ"), 1);
    QVERIFY(panel->plotCurves().isEmpty());
    QVERIFY(std::all_of(std::begin(panel->curves), std::end(panel->curves), [](auto *c) { return c == nullptr; }));
    // The card said it had acquired them, but none was read.
    QCOMPARE(panel->scansText(), QString("No scans read"));
}

// A card that fails every status query: while the report of one tick is open, the ticks that
// arrive meanwhile (from the running timer or otherwise) are held back, so there is only ever one
// box.
void tst_panelreal::statusFailsOneBoxAtATime()
{
    QVERIFY(open(faults("zq7260_getDAQstatus", VI_ERROR_CONN_LOST, 1)));
    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    QVERIFY(zqtest::selectTriggerSource(panel.get(), 2));
    QVERIFY(zqtest::clickButton(panel->daqPanel, "Close"));
    QVERIFY(start());
    panel->timerCallback(); // the one query that works
    QCOMPARE(panel->daqState, 1);

    zqsim::resetCallCounts();
    zqtest::BoxAnswerer answerer;
    int queriesWhileOpen = -1;
    int moreBoxes = 0;
    ticksBehindTheBox(answerer, &queriesWhileOpen, &moreBoxes);
    panel->timerCallback();
    QCOMPARE(answerer.seen.size(), 1);
    QVERIFY(answerer.seen.first().text.startsWith("zq7260_getDAQstatus(d_vi, &daqState, &cnt, NULL) failed due to ["));
    QCOMPARE(queriesWhileOpen, 1);
    QCOMPARE(moreBoxes, 0);
    // The state stays as the driver left it: still waiting, nothing completed.
    QCOMPARE(panel->daqState, 1);
    QVERIFY(panel->startContButton->isChecked());

    QCOMPARE(panel->daqLed->text(), QString("No answer"));

    // After the box the next tick asks again, but the same silence is not reported again.
    panel->timerCallback();
    QCOMPARE(zqsim::callCount("zq7260_getDAQstatus"), 2);
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(panel->daqLed->text(), QString("No answer"));
    QVERIFY(panel->startContButton->isChecked());
}

// The card's pattern changed behind the panel's back after the dialog was closed with one channel
// and 16382 scans: scans x the card's channels exceed the panel's buffer, so the read is refused
// with a message instead of letting the driver write past the buffer, and the card is stopped.
void tst_panelreal::readThatWouldNotFit()
{
    QVERIFY(open(QJsonObject{{"fifoSize", 1048576}}));
    panel->daqPanel->scans->setValue(16382);
    QCOMPARE(panel->daqPanel->scans->value(), 16382);
    QCOMPARE(card().nScans, 16382);
    // Every channel, and a scan interval long enough for their conversions.
    QVERIFY(zqsim::editCard(zqtest::CardDescriptor, zqtest::CardFc, [](zqsim::CardState &s) {
        s.pattern = 0x3FFFFFF;
        s.scanInterval = 0.0262144;
    }));
    QCOMPARE(panel->daqPanel->selCount, 1);

    zqsim::resetCallCounts();
    QVERIFY(start());
    QCOMPARE(card().daqState, zq7260_DAQ_RUNNING);
    zqtest::BoxAnswerer answerer;
    answerer.answer("OK");
    QVERIFY(completingTick());
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().title, QString("Zentrix 7260 SFP Warning message"));
    QCOMPARE(answerer.seen.first().text,
             QString("The acquisition of 16382 scans of 26 channels does not fit the panel's buffer of 16384 values, "
                     "so it is not read."));
    QCOMPARE(zqsim::callCount("zq7260_readAcquisition"), 0);
    QCOMPARE(zqsim::callCount("zq7260_stopDAQ"), 1);
    QVERIFY(panel->plotCurves().isEmpty());
    QVERIFY(!panel->startContButton->isChecked());
}

// The card keeps a 26-channel pattern while the dialog, whose writes and read-backs of the pattern
// fail, shows one channel with 16382 scans. The card's FIFO holds both, so the card acquires
// 26 x 16382 values: the read must not be sized by the dialog's one channel.
void tst_panelreal::patternWriteAndReadBackFail()
{
    // The pattern is written once at construction and once by the 26-channel selection; it is read
    // back by the dialog's construction, by "DAQ..." and by Close's write.
    const QJsonObject setFault{{"status", int(VI_ERROR_TMO)}, {"after", 2}};
    const QJsonObject getFault{{"status", int(VI_ERROR_TMO)}, {"after", 3}};
    QVERIFY(open(QJsonObject{
        {"fifoSize", 1048576},
        {"faults", QJsonObject{{"zq7260_setChanPattern", setFault}, {"zq7260_getChanPattern", getFault}}}}));
    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    QVERIFY(zqtest::clickButton(panel->daqPanel, "Select All"));
    QVERIFY(zqtest::clickButton(panel->daqPanel, "Close"));
    QCOMPARE(card().pattern, ViUInt32(0x3FFFFFF));

    {
        // Every write and read-back of the pattern from now on fails; each report is answered "No".
        zqtest::BoxAnswerer failures;
        for (int i = 0; i < 40; ++i)
            failures.answer("No");
        QVERIFY(zqtest::selectChannels(panel.get(), {0}));
        QTest::mouseClick(panel->daqButton, Qt::LeftButton);
        panel->daqPanel->scans->setValue(16382);
        QVERIFY(zqtest::clickButton(panel->daqPanel, "Close"));
        QVERIFY(failures.seen.size() >= 4);
    }
    QCOMPARE(panel->daqPanel->selCount, 1);
    QCOMPARE(panel->daqPanel->scans->value(), 16382);
    QCOMPARE(card().pattern, ViUInt32(0x3FFFFFF));
    QCOMPARE(card().nScans, 16382);

    zqsim::resetCallCounts();
    zqtest::BoxAnswerer answerer;
    answerer.answer("No");
    QVERIFY(start());
    QCOMPARE(card().daqState, zq7260_DAQ_RUNNING);
    QCOMPARE(answerer.seen.size(), 1);
    QVERIFY(answerer.seen.first().text.startsWith("zq7260_getChanPattern(d_vi, &pat) failed due to ["));
    answerer.answer("OK");
    QVERIFY(completingTick());
    QCOMPARE(answerer.seen.size(), 2);
    QCOMPARE(answerer.seen.at(1).title, QString("Zentrix 7260 SFP Warning message"));
    QCOMPARE(answerer.seen.at(1).text,
             QString("The card's channels could not be read back, and 16382 scans of up to 26 channels do not fit "
                     "the panel's buffer of 16384 values, so the acquisition is not read."));
    QCOMPARE(zqsim::callCount("zq7260_readAcquisition"), 0);
    QCOMPARE(zqsim::callCount("zq7260_stopDAQ"), 1);
    QVERIFY(panel->plotCurves().isEmpty());
    QCOMPARE(panel->scansText(), QString("No scans read"));
    QVERIFY(!panel->startContButton->isChecked());
    QVERIFY(panel->startContButton->isEnabled());
    QVERIFY(panel->lastAcquisition().values.isEmpty());
}

void tst_panelreal::statusStorm_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("button");
    QTest::newRow("error") << int(VI_ERROR_CONN_LOST) << "No";
    QTest::newRow("warning") << int(zq7260_WARN_VALUE_ADJUSTED) << "OK";
}

// The status query starts failing during an acquisition, under the running poll timer: one box
// for the whole storm, the lamp saying that the card does not answer, and the user's stop ending
// the panel's acquisition at the next poll.
void tst_panelreal::statusStorm()
{
    QFETCH(int, status);
    QFETCH(QString, button);
    QVERIFY(open(faults("zq7260_getDAQstatus", status, 5)));
    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    QVERIFY(zqtest::selectTriggerSource(panel.get(), 2));
    QVERIFY(zqtest::clickButton(panel->daqPanel, "Close"));

    // Every box that comes is answered and counted.
    int boxes = 0;
    QTimer sweeper;
    connect(&sweeper, &QTimer::timeout, [&]() {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        ++boxes;
        for (QAbstractButton *b : box->buttons()) {
            if (b->text().remove('&') == button) {
                b->click();
                return;
            }
        }
    });
    sweeper.start(5);

    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    QVERIFY(panel->pollTimer->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(zqsim::callCount("zq7260_getDAQstatus") >= 15, 10000);
    QCOMPARE(boxes, 1);
    QCOMPARE(panel->daqLed->text(), QString("No answer"));
    QVERIFY(panel->startContButton->isChecked());
    QVERIFY(panel->pollTimer->isActive());
    QVERIFY(panel->plotCurves().isEmpty());

    const int queriesBefore = zqsim::callCount("zq7260_getDAQstatus");
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    QCOMPARE(zqsim::callCount("zq7260_stopDAQ"), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!panel->pollTimer->isActive(), 5000);
    QCOMPARE(zqsim::callCount("zq7260_getDAQstatus"), queriesBefore + 1);
    QCOMPARE(boxes, 1);
    QVERIFY(!panel->startContButton->isChecked());
    QVERIFY(panel->startContButton->isEnabled());
    QVERIFY(panel->feButton->isEnabled());
    QVERIFY(panel->daqButton->isEnabled());
    QVERIFY(!panel->itriButton->isEnabled());
    QCOMPARE(panel->scansText(), QString("No scans read"));
    QCOMPARE(card().daqState, zq7260_DAQ_IDLE);
}

// A status query that never works: no acquisition is taken as finished, and nothing as counted.
void tst_panelreal::statusNeverAnswers()
{
    QVERIFY(open(QJsonObject{{"faults", QJsonObject{{"zq7260_getDAQstatus", int(VI_ERROR_TMO)}}}}));
    zqtest::BoxAnswerer answerer;
    answerer.answer("No");
    QVERIFY(start());
    panel->timerCallback();
    panel->timerCallback();
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(panel->daqLed->text(), QString("No answer"));
    QCOMPARE(panel->scansText(), QString("0  scans acquired"));
    QVERIFY(panel->startContButton->isChecked());
    QVERIFY(panel->plotCurves().isEmpty());

    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    QVERIFY(completingTick());
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(panel->scansText(), QString("No scans read"));
    QVERIFY(panel->plotCurves().isEmpty());
    QVERIFY(panel->startContButton->isEnabled());
}

// The card refuses to stop: the stop is reported, the next poll ends the panel's acquisition all
// the same, and the start button is free to start again and to stop once more.
void tst_panelreal::failingStopLeavesAWayToStop()
{
    QVERIFY(open(QJsonObject{{"faults", QJsonObject{{"zq7260_stopDAQ", int(VI_ERROR_TMO)}}}}));
    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    QVERIFY(zqtest::selectTriggerSource(panel.get(), 2));
    QVERIFY(zqtest::clickButton(panel->daqPanel, "Close"));
    QVERIFY(start());
    panel->timerCallback();
    QCOMPARE(panel->daqState, 1);

    zqtest::BoxAnswerer answerer;
    answerer.answer("No");
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    QCOMPARE(answerer.seen.size(), 1);
    QVERIFY(answerer.seen.first().text.startsWith("zq7260_stopDAQ(d_vi) failed due to ["));
    QCOMPARE(card().daqState, zq7260_DAQ_WAITING);
    QVERIFY(completingTick());
    QVERIFY(!panel->startContButton->isChecked());
    QVERIFY(panel->startContButton->isEnabled());
    QVERIFY(panel->feButton->isEnabled());
    QVERIFY(!panel->itriButton->isEnabled());
    QCOMPARE(panel->daqLed->text(), QString("Waiting for trigger"));
    QCOMPARE(zqsim::callCount("zq7260_readAcquisition"), 0);

    // The card is still waiting: starting again is refused by the card, and stopping asks it again.
    zqsim::resetCallCounts();
    for (int i = 0; i < 2; ++i)
        answerer.answer("No");
    QVERIFY(start());
    QCOMPARE(answerer.seen.size(), 3);
    QVERIFY(answerer.seen.at(1).text.startsWith("zq7260_setNScans(d_vi, daqPanel->scans->value()) failed due to ["));
    QVERIFY(answerer.seen.at(2).text.startsWith("zq7260_startDAQ(d_vi) failed due to ["));
    panel->timerCallback();
    answerer.answer("No");
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    QCOMPARE(zqsim::callCount("zq7260_stopDAQ"), 1);
    QVERIFY(completingTick());
    QVERIFY(panel->startContButton->isEnabled());
}

// A failing trigger pulse's box: the poll timer runs behind it, but no tick runs until it closes.
void tst_panelreal::noTickUnderTheTriggerBox()
{
    QVERIFY(open(QJsonObject{{"faults", QJsonObject{{"zq7260_pulseITRI", int(VI_ERROR_TMO)}}}}));
    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    QVERIFY(zqtest::selectTriggerSource(panel.get(), 2));
    QVERIFY(zqtest::clickButton(panel->daqPanel, "Close"));
    QVERIFY(start());
    panel->timerCallback();
    zqsim::resetCallCounts();

    zqtest::BoxAnswerer answerer;
    int queriesWhileOpen = -1;
    int moreBoxes = 0;
    ticksBehindTheBox(answerer, &queriesWhileOpen, &moreBoxes);
    QTest::mouseClick(panel->itriButton, Qt::LeftButton);
    QCOMPARE(answerer.seen.size(), 1);
    QVERIFY(answerer.seen.first().text.startsWith("zq7260_pulseITRI(d_vi, zq7260_ITRI_PULSE) failed due to ["));
    QCOMPARE(queriesWhileOpen, 0);
    QCOMPARE(moreBoxes, 0);

    panel->timerCallback();
    QCOMPARE(zqsim::callCount("zq7260_getDAQstatus"), 1);
}

// Queues an answer that keeps the poll timer running behind the box for 0.35 s, then says No:
// queriesWhileOpen gets the status queries made meanwhile, moreBoxes counts (and closes) any
// further box that opens.
void tst_panelreal::ticksBehindTheBox(zqtest::BoxAnswerer &answerer, int *queriesWhileOpen, int *moreBoxes)
{
    answerer.act([this, queriesWhileOpen, moreBoxes](QWidget *box) {
        QTimer sweeper;
        QObject::connect(&sweeper, &QTimer::timeout, [box, moreBoxes]() {
            auto *other = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (other && other != box && other->isVisible()) {
                ++*moreBoxes;
                other->button(QMessageBox::No)->click();
            }
        });
        sweeper.start(10);
        panel->pollTimer->start(); // the timer keeps running behind the box
        panel->timerCallback();
        QTest::qWait(350);
        *queriesWhileOpen = zqsim::callCount("zq7260_getDAQstatus");
        panel->pollTimer->stop();
        qobject_cast<QMessageBox *>(box)->button(QMessageBox::No)->click();
    });
}

// The count changes its text at every start and completion ("0  scans acquired", then "630  scans
// acquired"); the controls beside it stay where they are, rather than move sideways by a few
// pixels (and repaint) whenever the count's text needs another width.
void tst_panelreal::countKeepsTheControlsInPlace()
{
    QVERIFY(open());
    panel->daqPanel->scans->setValue(630);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    const QWidget *const controls[] = {panel->daqLed,
                                       panel->scansLabel,
                                       panel->itriButton,
                                       panel->feButton,
                                       panel->itriButton->parentWidget(),
                                       panel->daqLed->parentWidget()};
    const auto places = [&]() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents(); // the layouts that a text change asks for
        QList<QRect> rects;
        for (const QWidget *w : controls)
            rects.append(QRect(w->mapTo(panel.get(), QPoint()), w->size()));
        return rects;
    };
    const QList<QRect> first = places();

    QVERIFY(start());
    QVERIFY(completingTick());
    QCOMPARE(panel->scansText(), QString("630  scans acquired"));
    // The count grew: the row may make room for it once.
    const QList<QRect> completed = places();
    QCOMPARE(completed.at(0).top(), first.at(0).top());

    for (int round = 0; round < 2; ++round) {
        QVERIFY(start());
        QCOMPARE(panel->scansText(), QString("0  scans acquired"));
        QCOMPARE(places(), completed);
        QVERIFY(completingTick());
        QCOMPARE(panel->scansText(), QString("630  scans acquired"));
        QCOMPARE(places(), completed);
    }
}

ZQ_TEST_MAIN(tst_panelreal)
#include "tst_panelreal.moc"
