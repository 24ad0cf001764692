// The acquisition library against the simulated card, with no widget application: the start-up
// configuration with its call texts, the read-back rule, an acquisition from its start to the
// record kept, the user's stop, a card that does not answer, the repeat decision, and the demo.
#include "zq7260fp_acquisitionControl.h"
#include "zq7260fp_card.h"
#include "zq7260fp_cardSession.h"
#include "zq7260fp_daqGrid.h"
#include "zq7260fp_daqRecord.h"
#include "zq7260fp_demoSource.h"

#include <zq7260.h>
#include <zqsim.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// The tests that open or edit a card use this descriptor and Fc, and loadCard builds its system to
// match them. If one changes, the descriptor, the slot and the card's place in the slots array
// must change together.
const char *const Descriptor = "VXI0::5::INSTR";
constexpr int Fc = 2;

// One driver call as the session or the control reported it. The text is a QString, so the entry
// holds its own copy of the characters the reporter was handed.
struct Call
{
    ViStatus status;
    QString text;
};

// A simulated system of one 7260 in FC 2 of a VXI carrier; faults as the file has them.
bool loadCard(const QJsonObject &faults = QJsonObject())
{
    QJsonObject card{{"code", "0xC61E"}};
    if (!faults.isEmpty())
        card.insert("faults", faults);
    // The place in the slots array decides the function-card number: the 0 takes the first place
    // and the card the second, which is why it is opened with Fc = 2.
    const QJsonObject carrier{{"model", 5500}, {"slots", QJsonArray{0, card}}};
    const QJsonObject resource{{"descriptor", Descriptor}, {"slot", 5}, {"carrier", carrier}};
    const QByteArray text =
        QJsonDocument(QJsonObject{{"timeScale", 0.0}, {"resources", QJsonArray{resource}}}).toJson();
    QString error;
    // The failure is returned, not checked with QVERIFY here, because QVERIFY returns from the
    // function it stands in without a value. The calling test does QVERIFY(loadCard()) and stops
    // there, with the simulator's reason in the log.
    if (!zqsim::loadSystemFromText(text, &error)) {
        qWarning("simulated system: %s", qPrintable(error));
        return false;
    }
    return true;
}

ViSession openCard()
{
    // Any status but VI_SUCCESS gives 0, a warning included. 0 stands for "no session" throughout:
    // the tests check it with QVERIFY(vi) and cleanup() closes nothing for it.
    ViSession vi = 0;
    if (zq7260_init(Descriptor, Fc, VI_FALSE, VI_FALSE, &vi) != VI_SUCCESS)
        return 0;
    return vi;
}

// Keeps the order of the calls and their repeats, so a comparison with an exact list also proves
// the order and that a text was reported once. A warning counts as failed here, since it is not
// VI_SUCCESS.
QStringList failedTexts(const QVector<Call> &calls)
{
    QStringList texts;
    for (const Call &call : calls) {
        if (call.status != VI_SUCCESS)
            texts.append(call.text);
    }
    return texts;
}

zq7260fp_daqRecord setupOf(const QVector<int> &channels, int scans, int source)
{
    zq7260fp_daqRecord record;
    record.demo = false;
    record.channels = channels;
    record.scansAsked = scans;
    record.triggerSource = source;
    record.scanInterval = 1.024e-3;
    record.conversionTime = 5.12e-5;
    // A count no card can have: acquisitionKept sees 2 here after start(), which shows that the
    // value came from the card and not from the setup.
    record.cardChannelCount = -1;
    return record;
}

// Polls until the control says the acquisition completes or ends; at most tries polls.
zq7260fp_acquisitionControl::Next pollUntilDone(zq7260fp_acquisitionControl &control, int tries = 1000)
{
    // The bound turns an acquisition that does not finish into a result of Wait. The caller's
    // comparison with Complete then fails, where an open loop would hang the test program.
    for (int i = 0; i < tries; ++i) {
        const zq7260fp_acquisitionControl::Next next = control.next(control.poll());
        if (next != zq7260fp_acquisitionControl::Next::Wait)
            return next;
    }
    return zq7260fp_acquisitionControl::Next::Wait;
}

} // namespace

// The reporter and the warner append to the members calls and warnings, and the tests judge the
// library by what is collected there. QtTest runs init() and cleanup() around each test function
// and each data row, so no row sees the calls of another.
class tst_acquisitioncontrol : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void noWidgetApplication();
    void startConfiguration();
    void startConfigurationTexts();
    void readBackRule_data();
    void readBackRule();
    void acquisitionKept();
    void stopEndsWithoutRead();
    void noAnswerReportedOnce();
    void failedCallEndsRepeat();
    void demoAcquisition();
    void cardTables();

private:
    // A member and not a local, so that cleanup() still closes the session when a failed QVERIFY
    // leaves the test early. The sessions and controls are locals of the tests, hence gone before
    // the close.
    ViSession vi = 0;
    QVector<Call> calls;
    QStringList warnings;
    zq7260fp_cardSession::Reporter reporter()
    {
        // The lambda holds this, so it may be used as long as the test object lives; the sessions
        // and controls that get it are locals of the test functions and end sooner.
        return [this](ViStatus status, const char *text) { calls.append({status, QString::fromLatin1(text)}); };
    }
    zq7260fp_acquisitionControl::Warner warner()
    {
        return [this](const QString &text) { warnings.append(text); };
    }
};

void tst_acquisitioncontrol::init()
{
    calls.clear();
    warnings.clear();
    vi = 0;
}

void tst_acquisitioncontrol::cleanup()
{
    if (vi)
        zq7260_close(vi);
    vi = 0;
}

void tst_acquisitioncontrol::noWidgetApplication()
{
    QVERIFY(QCoreApplication::instance());
    // QApplication derives from QGuiApplication, so this one check rules out both the widget and
    // the plain GUI application.
    QVERIFY(!QCoreApplication::instance()->inherits("QGuiApplication"));
}

void tst_acquisitioncontrol::startConfiguration()
{
    QVERIFY(loadCard());
    vi = openCard();
    QVERIFY(vi);
    // The card is first given values that differ from the start-up configuration in all four
    // settings. The comparisons below can then pass only if writeStartConfiguration() wrote them,
    // not because the card happened to hold them.
    QVERIFY(zqsim::editCard(Descriptor, Fc, [](zqsim::CardState &card) {
        card.itri = 2;
        card.nScans = 7;
        card.scanInterval = 5e-3;
        card.pattern = 0x30;
    }));
    const zq7260fp_cardSession session(vi, reporter());
    session.writeStartConfiguration();
    // Successful calls are reported as well: four entries and none of them failed.
    QCOMPARE(calls.size(), 4);
    QVERIFY(failedTexts(calls).isEmpty());
    const zqsim::CardState card = zqsim::cardState(Descriptor, Fc);
    QCOMPARE(card.itri, ViInt16(zq7260_ITRI_SRC_INT));
    QCOMPARE(card.nScans, 100);
    QCOMPARE(card.scanInterval, 1.024e-3);
    // The pattern has one bit per channel, with bit 0 for channel 1, so 1 means channel 1 alone;
    // it replaces the 0x30 set above.
    QCOMPARE(card.pattern, ViUInt32(1));
}

void tst_acquisitioncontrol::startConfigurationTexts()
{
    const int fail = -1074001000;
    // All four writes fail, and all four texts are expected below: a failed write does not keep
    // the next one from being made.
    QVERIFY(loadCard(QJsonObject{{"zq7260_setITRI", fail},
                                 {"zq7260_setNScans", fail},
                                 {"zq7260_setScanInterval", fail},
                                 {"zq7260_setChanPattern", fail}}));
    vi = openCard();
    QVERIFY(vi);
    const zq7260fp_cardSession session(vi, reporter());
    session.writeStartConfiguration();
    // The parentheses around the QStringList are needed: without them the preprocessor would take
    // the commas within the braces as separators of macro arguments.
    QCOMPARE(failedTexts(calls),
             (QStringList{"zq7260_setITRI(d_vi, zq7260_ITRI_SRC_INT)", "zq7260_setNScans(d_vi, 100)",
                          "zq7260_setScanInterval(d_vi, 1.024e-3)", "zq7260_setChanPattern(d_vi, 1)"}));
}

// A value read back is taken when the read succeeded and it is a number, then bounded to the
// card's range; NaN, a warning and a failure leave the record's value as it was.
void tst_acquisitioncontrol::readBackRule_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<double>("answer");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<double>("kept");
    QTest::newRow("on the grid") << 2.048e-3 << QString() << 2.048e-3;
    // 7e-3 is what readBackRule() puts into the record before the read, so a row with 7e-3 in the
    // last column expects the value to be left alone.
    QTest::newRow("NaN") << nan << QString() << 7e-3;
    QTest::newRow("infinite") << inf << QString() << zq7260fp_daqGrid::ScanIntervalMax;
    QTest::newRow("minus infinite") << -inf << QString() << zq7260fp_daqGrid::ScanIntervalMin;
    // The answer itself is a good one, the same as in the first row, so that the status alone can
    // be the reason for refusing it.
    QTest::newRow("warning") << 2.048e-3 << QStringLiteral("warning") << 7e-3;
    QTest::newRow("error") << 2.048e-3 << QStringLiteral("error") << 7e-3;
}

void tst_acquisitioncontrol::readBackRule()
{
    QFETCH(double, answer);
    QFETCH(QString, fault);
    QFETCH(double, kept);
    QJsonObject faults;
    if (fault == QLatin1String("warning"))
        faults.insert("zq7260_getScanInterval", zq7260_WARN_VALUE_ADJUSTED);
    else if (fault == QLatin1String("error"))
        faults.insert("zq7260_getScanInterval", -1074001000);
    QVERIFY(loadCard(faults));
    vi = openCard();
    QVERIFY(vi);
    // The value is put straight into the simulated card's state, past the driver's setter, which
    // is how a NaN or an infinity gets there to be read back.
    QVERIFY(zqsim::editCard(Descriptor, Fc, [answer](zqsim::CardState &card) { card.scanInterval = answer; }));
    const zq7260fp_cardSession session(vi, reporter());
    zq7260fp_daqRecord record = setupOf({0}, 10, 0);
    record.scanInterval = 7e-3;
    session.readSetup(record);
    QCOMPARE(record.scanInterval, kept);
    double shown = 7e-3;
    // The return value tells whether the answer was taken. An infinite answer counts as taken,
    // since it is bounded and stored; only a NaN or a status other than success gives false.
    QCOMPARE(session.readScanInterval(&shown, "zq7260_getScanInterval(d_vi, &d_ival)"),
             fault.isEmpty() && !std::isnan(answer));
}

void tst_acquisitioncontrol::acquisitionKept()
{
    QVERIFY(loadCard());
    vi = openCard();
    QVERIFY(vi);
    QVERIFY(zqsim::editCard(Descriptor, Fc, [](zqsim::CardState &card) { card.pattern = 0x3; }));
    zq7260fp_acquisitionControl control(vi, false, reporter(), warner());
    QVERIFY(control.start(setupOf({0, 1}, 50, 0)));
    QVERIFY(!control.start(setupOf({0, 1}, 50, 0))); // one at a time
    QVERIFY(control.isRunning());
    QCOMPARE(control.current().cardChannelCount, 2);
    // The refused second start() did not reach the card: it counts one start.
    QCOMPARE(zqsim::cardState(Descriptor, Fc).starts, 1);

    QCOMPARE(pollUntilDone(control), zq7260fp_acquisitionControl::Next::Complete);
    // The order is fixed: poll until Complete, then complete() ends the acquisition and gives its
    // scans, and keep() makes it the one last() returns, with the next sequence number.
    const int scans = control.complete();
    QCOMPARE(scans, 50);
    QVERIFY(!control.isRunning());
    QVERIFY(control.repeatGoesOn(true, scans));
    QVERIFY(!control.repeatGoesOn(false, scans));
    control.keep(scans);
    QVERIFY(control.last().hasData());
    QCOMPARE(control.last().scans, 50);
    QCOMPARE(control.last().sequence, 1);
    QVERIFY(failedTexts(calls).isEmpty());
    // The next acquisition's read does not write the kept acquisition's values.
    const zq7260fp_daqRecord first = control.last();
    // Copied element by element on purpose. A plain copy of the QVector would share its memory
    // with first.values, and an overwrite through a raw pointer would change both, so the
    // comparison at the end would notice nothing.
    const QVector<double> firstValues(first.values.constBegin(), first.values.constEnd());
    QVERIFY(control.start(setupOf({0, 1}, 50, 0)));
    QCOMPARE(pollUntilDone(control), zq7260fp_acquisitionControl::Next::Complete);
    QCOMPARE(control.complete(), 50);
    QVERIFY(control.buffer() != first.values.constData());
    control.keep(50);
    QCOMPARE(control.last().sequence, 2);
    QCOMPARE(first.values, firstValues);
}

void tst_acquisitioncontrol::stopEndsWithoutRead()
{
    QVERIFY(loadCard());
    vi = openCard();
    QVERIFY(vi);
    // Software trigger: the card waits for a pulse that does not come.
    zq7260fp_acquisitionControl control(vi, false, reporter(), warner());
    QVERIFY(zqsim::editCard(Descriptor, Fc, [](zqsim::CardState &card) { card.itri = zq7260_ITRI_SRC_SW; }));
    // The last argument is the record's trigger source, where 2 is the software trigger; the line
    // above sets the card itself to the same source.
    QVERIFY(control.start(setupOf({0}, 20, 2)));
    QCOMPARE(control.next(control.poll()), zq7260fp_acquisitionControl::Next::Wait);
    QCOMPARE(control.state(), ViInt32(zq7260fp_acquisitionControl::Waiting));
    QVERIFY(control.stop());
    QVERIFY(!control.stop()); // once
    // A card that went idle at the stop completes with what it has; a busy one ends the
    // acquisition without a read. Both end it.
    QVERIFY(zqsim::editCard(Descriptor, Fc, [](zqsim::CardState &card) { card.daqState = 1; }));
    QCOMPARE(control.next(control.poll()), zq7260fp_acquisitionControl::Next::EndAfterStop);
    // Taken before end() as the starting point, because the check is that end() adds no read to
    // the count, whatever the count is by now.
    const int reads = zqsim::callCount("zq7260_readAcquisition");
    control.end();
    QVERIFY(!control.isRunning());
    QCOMPARE(zqsim::callCount("zq7260_readAcquisition"), reads);
}

void tst_acquisitioncontrol::noAnswerReportedOnce()
{
    QVERIFY(loadCard(QJsonObject{{"zq7260_getDAQstatus", -1074001000}}));
    vi = openCard();
    QVERIFY(vi);
    zq7260fp_acquisitionControl control(vi, false, reporter(), warner());
    QVERIFY(control.start(setupOf({0}, 20, 0)));
    // The control does not give up by itself: each failed poll is answered with Wait.
    // reportNoAnswer() is called three times here, and the list compared below holds its text
    // once.
    for (int i = 0; i < 3; ++i) {
        const zq7260fp_acquisitionControl::Answer answer = control.poll();
        QVERIFY(!answer.answered);
        QCOMPARE(control.next(answer), zq7260fp_acquisitionControl::Next::Wait);
        control.reportNoAnswer(answer.status);
    }
    QCOMPARE(failedTexts(calls), QStringList{"zq7260_getDAQstatus(d_vi, &daqState, &cnt, NULL)"});
}

void tst_acquisitioncontrol::failedCallEndsRepeat()
{
    QVERIFY(loadCard(QJsonObject{{"zq7260_getITRI", -1074001000}}));
    vi = openCard();
    QVERIFY(vi);
    zq7260fp_acquisitionControl control(vi, false, reporter(), warner());
    QVERIFY(control.start(setupOf({0}, 20, 0)));
    QCOMPARE(pollUntilDone(control), zq7260fp_acquisitionControl::Next::Complete);
    const int scans = control.complete();
    // With scans in hand, the refusal on the next line can only come from the failed call; in
    // acquisitionKept the same question after clean calls is answered with true.
    QVERIFY(scans > 0);
    QVERIFY(!control.repeatGoesOn(true, scans));
    QCOMPARE(failedTexts(calls), QStringList{"zq7260_getITRI(d_vi, &src)"});
}

void tst_acquisitioncontrol::demoAcquisition()
{
    zq7260fp_acquisitionControl control(0, true, reporter(), warner());
    zq7260fp_daqRecord setup = setupOf({0, zq7260fp_card::GroundChannel, zq7260fp_card::VrefChannel}, 4, 0);
    setup.demo = true;
    setup.vref = 4.5;
    QVERIFY(control.start(setup));
    // The demo too waits for a trigger: its count stays 0 until pulseTrigger() sets it running.
    QCOMPARE(control.state(), ViInt32(zq7260fp_acquisitionControl::Waiting));
    QCOMPARE(control.poll().count, 0);
    control.pulseTrigger();
    QCOMPARE(control.state(), ViInt32(zq7260fp_acquisitionControl::Running));
    int polls = 0;
    while (control.next(control.poll()) == zq7260fp_acquisitionControl::Next::Wait)
        QVERIFY(++polls < 10);
    QCOMPARE(zq7260fp_demoSource::demoScans, 4);
    QCOMPARE(control.complete(), 4);
    QCOMPARE(zq7260fp_demoSource::demoScans, 0);
    control.keep(4);
    const zq7260fp_daqRecord &record = control.last();
    // The argument of channelValues() is a position in the record's channel list, not a channel
    // number: 1 is the ground channel, which reads 0, and 2 the reference, which reads the 4.5 set
    // as vref. The index behind it is the scan.
    QCOMPARE(record.channelValues(0)[1], 10.0);
    QCOMPARE(record.channelValues(1)[2], 0.0);
    QCOMPARE(record.channelValues(2)[3], 4.5);
    QVERIFY(calls.isEmpty()); // no driver call in demo mode
}

void tst_acquisitioncontrol::cardTables()
{
    // Channel numbers count from 0 and names from 1; after the 24 inputs come 24 for ground and 25
    // for the reference. The tests of the command line rely on the same numbers.
    QCOMPARE(zq7260fp_card::channelName(0), QStringLiteral("Ch 1"));
    QCOMPARE(zq7260fp_card::channelName(23), QStringLiteral("Ch 24"));
    QCOMPARE(zq7260fp_card::channelName(24), QStringLiteral("Gnd"));
    QCOMPARE(zq7260fp_card::channelName(25), QStringLiteral("Vref"));
    QCOMPARE(zq7260fp_card::gainText(3), QStringLiteral("1000"));
    QCOMPARE(zq7260fp_card::filterText(1), QStringLiteral("1 KHz"));
    QCOMPARE(zq7260fp_card::triggerSourceText(3), QStringLiteral("Front Panel"));
    QCOMPARE(zq7260fp_card::triggerSourceText(4), QStringLiteral("unknown (4)"));
    // The record and the card each have a constant of their own for these limits; the two must
    // stay equal, or a full read would not fit a record.
    QCOMPARE(zq7260fp_daqRecord::MaxChannels, zq7260fp_card::ChannelCount);
    QCOMPARE(zq7260fp_daqRecord::MaxValues, zq7260fp_card::ReadBufferValues);
}

QTEST_GUILESS_MAIN(tst_acquisitioncontrol)
#include "tst_acquisitioncontrol.moc"
