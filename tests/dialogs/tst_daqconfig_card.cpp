// The data-acquisition dialog against simulated cards that fail or answer what no card should:
// the calls and their reports in order, the FIFO size, and getters forced outside what the
// controls hold.
#include "zqtest_dialogs.h"

#include "boxanswerer.h"
#include "zqtest.h"

#include "zq7260fp_daqConfigWidget.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_digitCtrl.h"
#include "zq5500fp_fc_appfc.h"
#include "zq_resources.h"

#include <zq7260.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>
#include <limits>

using zqtest::channelBox;
using zqtest::near;
using zqtest::Parent;
using zqtest::selection;
using Dialog = zq7260fp_daqConfigWidget;

namespace {

const QString ErrorTitle = QStringLiteral("Zentrix 7260 SFP Error message");
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// The simulator's names of the calls setConfig() makes, and the texts their reports quote.
const QStringList SetConfigCalls = {"zq7260_setChanPattern",   "zq7260_setNScans",      "zq7260_setScanInterval",
                                    "zq7260_setConvTime",      "zq7260_setITRI",        "zq7260_setOTRI",
                                    "zq7260_setVoltRefOutput", "zq7260_getChanPattern", "zq7260_getConvTime",
                                    "zq7260_getScanInterval",  "zq7260_getITRI",        "zq7260_getVoltRefOutput"};
// Runs parallel to SetConfigCalls: entry i is the text reported when call i fails, and
// setConfigFailures_data() pairs the two by index, so both lists must keep the same length and
// order. The order is also the call order that setConfigOrder() checks.
const QStringList SetConfigTexts = {"zq7260_setChanPattern(d_vi, pat)",
                                    "zq7260_setNScans(d_vi, scans->value())",
                                    "zq7260_setScanInterval(d_vi, freq->doublevalue())",
                                    "zq7260_setConvTime(d_vi, adel->doublevalue())",
                                    "zq7260_setITRI(d_vi, itri->currentIndex())",
                                    "zq7260_setOTRI(d_vi, zq7260_OFF, zq7260_OFF, zq7260_OFF)",
                                    "instEnv->head.ifVref->setVoltRefOutput(instEnv->head.libEnv, voltRef )",
                                    "zq7260_getChanPattern(d_vi, &pat)",
                                    "zq7260_getConvTime(d_vi, &d_adel)",
                                    "zq7260_getScanInterval(d_vi, &d_ival)",
                                    "zq7260_getITRI(d_vi, &src)",
                                    "instEnv->head.ifVref->getVoltRefOutput(instEnv->head.libEnv, &voltRef)"};
// Kept out of the two lists above because a failing environment query suppresses both reference
// calls, so it cannot take part in the run where each listed call has to be reached.
const QString EnvironmentText = QStringLiteral("viGetAttribute(d_vi, VI_ATTR_USER_DATA, &instEnv)");

// A panel window connected to the card, with the dialog built on it.
struct Connected
{
    // Must stay declared before dialog: members are initialised in declaration order, and the
    // dialog's constructor is handed this parent's window. The dialog itself is a plain pointer
    // that this struct does not delete.
    std::unique_ptr<Parent> parent = std::make_unique<Parent>(Parent::Real);
    Dialog *dialog = new Dialog(parent->window());
};

using Setup = std::function<void(Dialog *)>;

// How often each function is called on a sound card until the dialog has been built and set up.
QHash<QString, int> callsBefore(const QStringList &functions, const Setup &setup)
{
    // Stays empty when the simulator cannot be loaded. The caller then reads 0 for each function
    // through QHash::value(), and its own load decides whether the test can go on.
    QHash<QString, int> counts;
    if (!zqtest::load())
        return counts;
    // Counting starts after the load, so the numbers cover building the dialog and running the
    // set-up and nothing earlier.
    zqsim::resetCallCounts();
    {
        // The inner scope ends this rehearsal's window before the function returns. The counts are
        // taken inside it, while the dialog still stands, so calls made during teardown are not
        // included.
        Connected c;
        if (setup)
            setup(c.dialog);
        for (const QString &function : functions)
            counts.insert(function, zqsim::callCount(function.toLatin1().constData()));
    }
    return counts;
}

// The same system once more, where every call of functions fails from the first call after the
// set-up on.
std::unique_ptr<Connected> failingFromNow(const QStringList &functions, const Setup &setup = Setup())
{
    // The system is built twice. The first run counts the calls that have to succeed, and the
    // second lets exactly that many through before the faults begin: a function called twice
    // during construction and set-up fails from its third call. The set-up must therefore make the
    // same calls on both runs, or the faults would start too early or too late.
    const QHash<QString, int> counts = callsBefore(functions, setup);
    if (!zqtest::load(
            QJsonObject{{"faults", zqtest::faults(functions, [&](const QString &f) { return counts.value(f); })}}))
        return nullptr;
    // Built only after the load with faults, since the constructor already makes calls that count
    // towards the ones let through.
    auto connected = std::make_unique<Connected>();
    if (setup)
        setup(connected->dialog);
    return connected;
}

// Queues "No" for the expected error boxes and a few more, so that an unexpected box is seen
// rather than left open.
void answerNo(zqtest::BoxAnswerer *answerer, int expected)
{
    for (int i = 0; i < expected + 3; ++i)
        answerer->answer(QStringLiteral("No"));
}

// Reduces each box to the call it quotes, so that a test can compare plain lists. A box with
// another title or wording is kept whole as "title: text", which makes the comparison fail and
// shows what came up instead.
QStringList reportedCalls(const zqtest::BoxAnswerer &answerer)
{
    QStringList calls;
    for (const zqtest::BoxAnswerer::Seen &box : answerer.seen) {
        // indexOf() gives -1 when the phrase is absent and 0 when no call stands before it; the
        // test for end > 0 below turns both away.
        const int end = box.text.indexOf(QStringLiteral(" failed due to ["));
        calls << (box.title == ErrorTitle && end > 0 && box.text.endsWith(QStringLiteral("]\nDo you want to exit?"))
                      ? box.text.left(end)
                      : box.title + QStringLiteral(": ") + box.text);
    }
    return calls;
}

} // namespace

// Qt Test runs the private slots in order, calls init() before each test function and each data
// row, and takes the rows from the slot of the same name ending in _data. Each run thus begins
// with a newly loaded card, and tests that need faults load once more on top of that.
class tst_daqconfig_card : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void setConfigOrder();
    void outputTriggersSwitchedOff();
    void setConfigFailures_data();
    void setConfigFailures();
    void scanIntervalWriteFailures();
    void failedReadsKeepControls();
    void fifoSize_data();
    void fifoSize();
    void fifoQueryFails();
    void triggerSourceOutside_data();
    void triggerSourceOutside();
    void patternHighBits_data();
    void patternHighBits();
    void convTimeOutside_data();
    void convTimeOutside();
    void scanIntervalOutside_data();
    void scanIntervalOutside();
    void vrefCountOutsideTable();

private:
    // The dialog's reference table and its count are static, so they outlive a dialog and are
    // shared by all tests. They are saved once in initTestCase() and put back before each test,
    // because vrefCountOutsideTable() overwrites them.
    zqtest::SavedVrefTable savedVref;
};

void tst_daqconfig_card::initTestCase()
{
    zq_initResources();
    zq5500fp_setModelText(QStringLiteral("7260"));
    savedVref.save();
}

void tst_daqconfig_card::init()
{
    // A failure here makes Qt Test skip the body of the test function, so the tests can rely on a
    // loaded simulator.
    QVERIFY(zqtest::load());
    savedVref.restore();
}

void tst_daqconfig_card::setConfigOrder()
{
    // Every call of the write but the environment query fails: one report each, in call order,
    // and the write goes on to its end.
    auto c = failingFromNow(SetConfigCalls);
    // The pointer is null when the simulator could not be loaded with the faults; QVERIFY leaves
    // the test before it is used.
    QVERIFY(c);
    c->dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(c->dialog));
    zqtest::BoxAnswerer answerer;
    answerNo(&answerer, SetConfigTexts.size());
    QTest::mouseClick(zqtest::button(c->dialog, QStringLiteral("Close")), Qt::LeftButton);
    // Gives a late, unexpected box time to appear before the list of seen boxes is compared.
    QTest::qWait(50);
    QCOMPARE(reportedCalls(answerer), SetConfigTexts);
    for (const zqtest::BoxAnswerer::Seen &box : answerer.seen)
        QCOMPARE(box.buttons, (QStringList{"Yes", "No"}));
    // With "No" given to each report, the dialog closes even though none of the listed calls
    // succeeded.
    QVERIFY(!c->dialog->isVisible());
}

// Whatever the output-trigger lines were, a write of the settings switches all three off.
void tst_daqconfig_card::outputTriggersSwitchedOff()
{
    Connected c;
    // The card is changed behind the dialog's back after construction, so what is found below can
    // only come from setConfig().
    zqtest::editCard([](zqsim::CardState &s) {
        s.otri[0] = 1;
        s.otri[1] = 2;
        s.otri[2] = 1;
    });
    c.dialog->setConfig();
    const zqsim::CardState card = zqtest::card();
    QCOMPARE(card.otri[0], ViInt16(zq7260_OFF));
    QCOMPARE(card.otri[1], ViInt16(zq7260_OFF));
    QCOMPARE(card.otri[2], ViInt16(zq7260_OFF));
}

// Gives thirteen rows: one for each of the twelve listed calls, expecting its single report, and
// one for the environment query, which is made once in the write and once in the read and so
// reports twice.
void tst_daqconfig_card::setConfigFailures_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QStringList>("reports");
    for (int i = 0; i < SetConfigCalls.size(); ++i)
        QTest::newRow(qPrintable(SetConfigCalls.at(i))) << SetConfigCalls.at(i) << QStringList{SetConfigTexts.at(i)};
    // Without an environment neither reference operation is called, in the write or the read.
    QTest::newRow("viGetAttribute") << "viGetAttribute" << QStringList{EnvironmentText, EnvironmentText};
}

void tst_daqconfig_card::setConfigFailures()
{
    QFETCH(QString, function);
    QFETCH(QStringList, reports);
    auto c = failingFromNow({function});
    QVERIFY(c);
    zqtest::BoxAnswerer answerer;
    answerNo(&answerer, reports.size());
    // Drops the calls made by the constructor, so the counts below belong to this one setConfig().
    zqsim::resetCallCounts();
    c->dialog->setConfig();
    QTest::qWait(50);
    QCOMPARE(reportedCalls(answerer), reports);
    // The sequence carried on to the last read.
    QCOMPARE(zqsim::callCount("zq7260_getITRI"), 1);
    // A failed call still counts as a call: in the row where zq7260_setVoltRefOutput fails, its
    // count is expected to be 1 as well.
    const int referenceCalls = function == QLatin1String("viGetAttribute") ? 0 : 1;
    QCOMPARE(zqsim::callCount("zq7260_setVoltRefOutput"), referenceCalls);
    QCOMPARE(zqsim::callCount("zq7260_getVoltRefOutput"), referenceCalls);
}

void tst_daqconfig_card::scanIntervalWriteFailures()
{
    // The read has to fail along with the write. Otherwise the dialog could take over the interval
    // the card still holds, and the control would not show the grid point.
    auto c = failingFromNow({"zq7260_setScanInterval", "zq7260_getScanInterval"});
    QVERIFY(c);
    c->dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(c->dialog));
    zqtest::BoxAnswerer answerer;
    // Two writes, each followed by a failed read, make four reports.
    answerNo(&answerer, 4);
    // The typed value and then its grid point are written; neither is read back, so the control
    // keeps the grid point.
    zqtest::type(c->dialog->freq, QStringLiteral("1.0e-4"));
    QTest::qWait(50);
    QCOMPARE(reportedCalls(answerer),
             (QStringList{"zq7260_setScanInterval(d_vi, ival)", "zq7260_getScanInterval(d_vi, &ival)",
                          "zq7260_setScanInterval(d_vi, ival)", "zq7260_getScanInterval(d_vi, &ival)"}));
    // The typed 1.0e-4 lies between grid points and has moved up to 1.024e-4.
    QVERIFY(near(c->dialog->freq->doublevalue(), 1.024e-4));
}

void tst_daqconfig_card::failedReadsKeepControls()
{
    // Puts the controls into a known state that the failed reads must leave alone. It takes the
    // dialog as an argument because failingFromNow() runs it on two different dialogs.
    const Setup setup = [](Dialog *dialog) {
        dialog->setAdel(1);
        dialog->itri->setCurrentIndex(2);
        dialog->vrefCombo->setCurrentIndex(1);
        channelBox(dialog, 3)->setChecked(true);
        dialog->setConfig();
        dialog->freq->setValue(4.096e-3);
    };
    const QStringList reads = {"zq7260_getChanPattern", "zq7260_getConvTime", "zq7260_getScanInterval",
                               "zq7260_getITRI", "viGetAttribute"};
    auto c = failingFromNow(reads, setup);
    QVERIFY(c);
    Dialog *dialog = c->dialog;
    // Bits 0 and 3 make 0x9: the first channel was already selected, and the set-up added the box
    // with index 3. This also shows that the faults had not begun during the set-up.
    QCOMPARE(zqtest::card().pattern, 0x9u);
    QCOMPARE(zqtest::card().vrefOutput, 4.5);

    // Each value differs from what its control shows, so a control that followed the card in spite
    // of the failed read would be noticed. Pattern 0x20, for instance, would select channel index
    // 5 instead of 0 and 3.
    zqtest::editCard([](zqsim::CardState &card) {
        card.pattern = 0x20;
        card.convTime = 0.1507328;
        card.scanInterval = 0.02048;
        card.itri = 3;
        card.vrefOutput = -4.5;
    });
    zqtest::BoxAnswerer answerer;
    answerNo(&answerer, reads.size());
    zqsim::resetCallCounts();
    dialog->getConfig();
    QTest::qWait(50);
    QCOMPARE(reportedCalls(answerer),
             (QStringList{"zq7260_getChanPattern(d_vi, &pat)", "zq7260_getConvTime(d_vi, &d_adel)",
                          "zq7260_getScanInterval(d_vi, &d_ival)", "zq7260_getITRI(d_vi, &src)", EnvironmentText}));
    QCOMPARE(zqsim::callCount("zq7260_getVoltRefOutput"), 0);
    QCOMPARE(selection(dialog), (QVector<int>{0, 3}));
    QCOMPARE(dialog->adel->doublevalue(), 0.0015104);
    QVERIFY(near(dialog->freq->doublevalue(), 4.096e-3));
    QCOMPARE(dialog->itri->currentIndex(), 2);
    // The interval stays locked as trigger entry 2 requires; a failed read of the source must not
    // unlock it.
    QVERIFY(!dialog->freq->isEnabled());
    QCOMPARE(dialog->vrefCombo->currentIndex(), 1);
}

// The expected maximum is the FIFO size, capped at 16382, divided by the number of selected
// channels, rounded down to an even number and never below 1. With 26 channels, 16382 gives 630
// and 1000 gives 38, while 30 gives a quotient of 1, which would round to 0 and is held at 1.
void tst_daqconfig_card::fifoSize_data()
{
    QTest::addColumn<int>("fifo");
    QTest::addColumn<int>("maximum");     // after construction
    QTest::addColumn<int>("allChannels"); // the maximum with all 26 channels
    QTest::newRow("16384: capped") << 16384 << 16382 << 630;
    QTest::newRow("20000: capped") << 20000 << 16382 << 630;
    QTest::newRow("16382") << 16382 << 16382 << 630;
    QTest::newRow("1000") << 1000 << 1000 << 38;
    QTest::newRow("30: less than two scans of all") << 30 << 30 << 1;
    QTest::newRow("1") << 1 << 1 << 1;
    // No bound at all: the panel's own limit stands, the card checks at the start.
    QTest::newRow("0") << 0 << 16382 << 630;
    QTest::newRow("-1") << -1 << 16382 << 630;
    QTest::newRow("most negative") << std::numeric_limits<int>::min() << 16382 << 630;
}

void tst_daqconfig_card::fifoSize()
{
    QFETCH(int, fifo);
    QFETCH(int, maximum);
    QFETCH(int, allChannels);
    Parent parent(Parent::Real);
    // Set before the dialog exists, because the constructor asks for the FIFO size. That is why
    // Connected, which builds window and dialog in one go, is not used here.
    zqtest::editCard([fifo](zqsim::CardState &card) { card.fifoSize = fifo; });
    auto *dialog = new Dialog(parent.window());
    QCOMPARE(dialog->scans->minimum(), 1);
    QCOMPARE(dialog->scans->maximum(), maximum);
    // The starting value of 100 gives way to a smaller maximum: a FIFO of 30 starts at 30.
    QCOMPARE(dialog->scans->value(), qMin(100, maximum));

    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QTest::mouseClick(zqtest::button(dialog, QStringLiteral("Select All")), Qt::LeftButton);
    QCOMPARE(dialog->scans->maximum(), allChannels);
    QCOMPARE(dialog->scans->minimum(), 1);
    // A lowered maximum must pull the value down with it: for a FIFO of 1000, the starting 100 can
    // be at most 38 once all channels are selected.
    QVERIFY(dialog->scans->value() <= allChannels);

    // One channel again through the rule.
    zqtest::BoxAnswerer answerer;
    // Queued before the clicks, because closing with nothing selected brings up a box that has to
    // be answered before the write can finish with one channel.
    answerer.answer(QStringLiteral("OK"));
    QTest::mouseClick(zqtest::button(dialog, QStringLiteral("Clear All")), Qt::LeftButton);
    QTest::mouseClick(zqtest::button(dialog, QStringLiteral("Close")), Qt::LeftButton);
    QVERIFY(answerer.waitDone());
    QCOMPARE(dialog->selCount, 1);
    QCOMPARE(dialog->scans->maximum(), maximum);
    QCOMPARE(zqtest::card().nScans, dialog->scans->value());
}

void tst_daqconfig_card::fifoQueryFails()
{
    // The 0 lets no call through, so the very first query, made by the constructor, already fails.
    // This load replaces the one from init().
    QVERIFY(zqtest::load(
        QJsonObject{{"faults", zqtest::faults({"zq7260_getFIFOsize"}, [](const QString &) { return 0; })}}));
    Parent parent(Parent::Real);
    // A size that would show: if the failed query's answer were used after all, the maximum would
    // be 1000 instead of 16382.
    zqtest::editCard([](zqsim::CardState &card) { card.fifoSize = 1000; });
    zqtest::BoxAnswerer answerer;
    answerNo(&answerer, 1);
    auto *dialog = new Dialog(parent.window());
    QTest::qWait(50);
    QCOMPARE(reportedCalls(answerer), QStringList{"zq7260_getFIFOsize(d_vi, &d_fifoSize)"});
    QCOMPARE(dialog->scans->maximum(), 16382);
}

// The combo box has no entry for any of these. The -1 matters in its own right, since QComboBox
// takes that index as "nothing selected" and would go blank if it were passed on.
void tst_daqconfig_card::triggerSourceOutside_data()
{
    QTest::addColumn<int>("source");
    QTest::newRow("9") << 9;
    QTest::newRow("4") << 4;
    QTest::newRow("-1") << -1;
}

void tst_daqconfig_card::triggerSourceOutside()
{
    QFETCH(int, source);
    Connected c;
    Dialog *dialog = c.dialog;
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QVERIFY(zqtest::choose(dialog->itri, QStringLiteral("Motherboard")));
    QTest::mouseClick(zqtest::button(dialog, QStringLiteral("Close")), Qt::LeftButton);
    // Confirms the starting point: "Motherboard" is entry 1 and has reached the card, so the later
    // checks for 1 mean "unchanged".
    QCOMPARE(zqtest::card().itri, ViInt16(1));

    // A source without an entry leaves the entry shown, and that is what is written next.
    zqtest::editCard([source](zqsim::CardState &card) { card.itri = ViInt16(source); });
    dialog->getConfig();
    QCOMPARE(dialog->itri->currentIndex(), 1);
    QVERIFY(!dialog->freq->isEnabled());
    dialog->setConfig();
    QCOMPARE(zqtest::card().itri, ViInt16(1));
}

// The 26 channels occupy bits 0 to 25. Bits 26 to 31 belong to no channel and must neither select
// one nor disturb the others: 0xFC000004 leaves just bit 2, which is channel index 2.
void tst_daqconfig_card::patternHighBits_data()
{
    QTest::addColumn<uint>("pattern");
    QTest::addColumn<QVector<int>>("selected");
    QTest::newRow("bits 26 to 31 and Ch 3") << 0xFC000004u << QVector<int>{2};
    QTest::newRow("every bit") << 0xFFFFFFFFu << QVector<int>{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                                              13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
    QTest::newRow("bits 26 to 31 only") << 0xFC000000u << QVector<int>{};
}

void tst_daqconfig_card::patternHighBits()
{
    QFETCH(uint, pattern);
    QFETCH(QVector<int>, selected);
    Connected c;
    Dialog *dialog = c.dialog;
    zqtest::editCard([pattern](zqsim::CardState &card) { card.pattern = pattern; });
    dialog->getConfig();
    QCOMPARE(selection(dialog), selected);

    // Writing back carries only channel bits; an empty selection gets "Ch 1" by the rule.
    zqtest::BoxAnswerer answerer;
    if (selected.isEmpty())
        answerer.answer(QStringLiteral("OK"));
    dialog->setConfig();
    // In the rows with a selection nothing was queued, so this passes at once; in the empty row it
    // checks that the box really came.
    QVERIFY(answerer.waitDone());
    // The mask (1u << 26) - 1 is 0x3FFFFFF, so 0xFC000004 is written back as 0x4 and 0xFFFFFFFF as
    // 0x3FFFFFF.
    QCOMPARE(zqtest::card().pattern, selected.isEmpty() ? 1u : (pattern & ((1u << 26) - 1)));
    // qMax() avoids dividing by zero in the empty row, where the rule has selected one channel by
    // now. One channel gives 16382, and 26 give 630.
    QCOMPARE(dialog->scans->maximum(), 16382 / qMax(1, selected.size()) - (16382 / qMax(1, selected.size())) % 2);
}

// Answers beyond the control's range end at its nearest limit, 5.12e-5 or 1.671168. NaN is neither
// above nor below a limit, so it cannot be clamped and has a row of its own.
void tst_daqconfig_card::convTimeOutside_data()
{
    QTest::addColumn<double>("answer");
    QTest::addColumn<double>("shown");
    // NaN leaves what was shown (the 100 Hz preset written before).
    QTest::newRow("NaN") << NaN << 0.0151552;
    QTest::newRow("negative") << -1.0 << 5.12e-5;
    QTest::newRow("zero") << 0.0 << 5.12e-5;
    QTest::newRow("huge") << 1e300 << 1.671168;
    QTest::newRow("infinite") << Inf << 1.671168;
    QTest::newRow("minus infinite") << -Inf << 5.12e-5;
}

void tst_daqconfig_card::convTimeOutside()
{
    QFETCH(double, answer);
    QFETCH(double, shown);
    Connected c;
    Dialog *dialog = c.dialog;
    // Starts from a value that is neither limit, so the NaN row can tell "left alone" from
    // "clamped".
    dialog->setAdel(2);
    dialog->setConfig();
    QVERIFY(near(zqtest::card().convTime, 0.0151552));

    zqtest::editCard([answer](zqsim::CardState &card) { card.convTime = answer; });
    dialog->getConfig();
    QCOMPARE(dialog->adel->doublevalue(), shown);
    bool number = false;
    // Looks at the text itself, since a field showing "nan" or "inf" could go unnoticed in the
    // numeric value.
    const double text = dialog->adel->findChild<QLineEdit *>()->text().toDouble(&number);
    QVERIFY(number && std::isfinite(text));

    // What is written next lies in the control's range, and the card takes it.
    zqtest::BoxAnswerer answerer;
    dialog->setConfig();
    QCOMPARE(answerer.seen.size(), 0);
    QVERIFY(near(zqtest::card().convTime, shown));
}

void tst_daqconfig_card::scanIntervalOutside_data()
{
    QTest::addColumn<double>("answer");
    QTest::addColumn<double>("shown");
    QTest::newRow("NaN") << NaN << 2.048e-3;
    QTest::newRow("negative") << -1.0 << 6.08e-5;
    QTest::newRow("below the minimum") << 1e-9 << 6.08e-5;
    QTest::newRow("huge") << 1e300 << 0.0262144;
    QTest::newRow("infinite") << Inf << 0.0262144;
    QTest::newRow("minus infinite") << -Inf << 6.08e-5;
}

void tst_daqconfig_card::scanIntervalOutside()
{
    QFETCH(double, answer);
    QFETCH(double, shown);
    Connected c;
    Dialog *dialog = c.dialog;
    dialog->setConfig(); // the scan interval's minimum for one channel
    dialog->freq->setValue(2.048e-3);
    // No setConfig() stands between this and the line above: changing the interval control writes
    // to the card at once. The read below relies on the same path when it corrects an answer.
    QVERIFY(near(zqtest::card().scanInterval, 2.048e-3));

    zqtest::editCard([answer](zqsim::CardState &card) { card.scanInterval = answer; });
    zqtest::BoxAnswerer answerer;
    // From here on, a counted zq7260_setScanInterval can only come from getConfig().
    zqsim::resetCallCounts();
    dialog->getConfig();
    QVERIFY(near(dialog->freq->doublevalue(), shown));
    QCOMPARE(answerer.seen.size(), 0);
    if (std::isnan(answer)) {
        // Nothing to put on the grid: nothing is written.
        QCOMPARE(zqsim::callCount("zq7260_setScanInterval"), 0);
        // NaN is not equal even to itself, so isnan() is the check that the card still holds the
        // answer it was given.
        QVERIFY(std::isnan(zqtest::card().scanInterval));
    } else {
        // The clamped value is written at once and the card keeps it.
        QVERIFY(zqsim::callCount("zq7260_setScanInterval") >= 1);
        QCOMPARE(zqtest::card().scanInterval, dialog->freq->doublevalue());
    }
}

// The count is static and could hold any number, so the dialog must limit it to the table on both
// sides. It is read during construction, which is why each case sets it first and then builds a
// new dialog.
void tst_daqconfig_card::vrefCountOutsideTable()
{
    Parent parent(Parent::Real);
    for (int i = 0; i < Dialog::VrefTableSize; ++i)
        Dialog::vrefTable[i] = 0.5 * i;
    Dialog::vrefCount = 25;
    auto *tooMany = new Dialog(parent.window());
    QCOMPARE(tooMany->vrefCombo->count(), int(Dialog::VrefTableSize));
    // Entry 19 holds 0.5 * 19 = 9.5, shown with five decimals.
    QCOMPARE(tooMany->vrefCombo->itemText(19), QStringLiteral("9.50000 V"));

    Dialog::vrefCount = -3;
    auto *negative = new Dialog(parent.window());
    QCOMPARE(negative->vrefCombo->count(), 0);
    QVERIFY(!negative->vrefCombo->isEnabled());
}

// The .moc file has to be included after the class, because the class with Q_OBJECT is declared in
// this source file and not in a header.
ZQ_TEST_MAIN(tst_daqconfig_card)
#include "tst_daqconfig_card.moc"
