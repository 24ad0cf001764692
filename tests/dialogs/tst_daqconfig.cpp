// The data-acquisition dialog driven through its controls, in demo mode and against a simulated
// card: the channel rule, the scans limit and what is typed above it, the scan-interval grid and
// minimum as decimal values, the notes beside scans and interval, the conversion-time steps and
// presets, and the voltage reference.
#include "zqtest_dialogs.h"

#include "boxanswerer.h"
#include "zqtest.h"

#include "zq7260fp_daqConfigWidget.h"
#include "zq7260fp_feConfigWidget.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_binSwitch.h"
#include "zq5500fp_digitCtrl.h"
#include "zq5500fp_fc_appfc.h"
#include "zq_resources.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>

#include <charconv>
#include <cmath>
#include <limits>

using zqtest::channelBox;
using zqtest::near;
using zqtest::Parent;
using zqtest::selection;
using Dialog = zq7260fp_daqConfigWidget;

// Lets Parent::Mode be the type of a test data column: addColumn() and QFETCH need it known to the
// meta-type system.
Q_DECLARE_METATYPE(Parent::Mode)

namespace {

// Compared in full with the title the box really has, so the model number set in initTestCase()
// and the one in this text have to agree.
const QString InfoTitle = QStringLiteral("Zentrix 7260 SFP Info message");
const QString ChannelRuleText = QStringLiteral("At least one channel must be selected for Data Acquisition");

// Text for failure messages. Seventeen significant digits tell any two different doubles apart, so
// a value that is one rounding error off its grid point is visible as such.
QString digits(double value)
{
    return QString::number(value, 'g', 17);
}

// Must be called before the other columns are added: the rows stream their values in column order
// and start with the mode.
void addModes()
{
    QTest::addColumn<Parent::Mode>("mode");
}

// The double nearest ticks tenths of a microsecond, read from its decimal text.
double decimalSeconds(qint64 ticks)
{
    const std::string text = std::to_string(ticks) + "e-7";
    double value = std::numeric_limits<double>::quiet_NaN();
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The shortest text that reads back as value.
QString shortest(double value)
{
    char text[32];
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    return QString::fromLatin1(text, int(result.ptr - text));
}

// What a user types for ticks tenths of a microsecond in a control that takes three decimals:
// "14.336e-4" for 1.4336 ms.
QString typedTicks(qint64 ticks)
{
    return QStringLiteral("%1.%2e-4").arg(ticks / 1000).arg(ticks % 1000, 3, 10, QLatin1Char('0'));
}

// The scan-interval grid in ticks from the minimum for one channel (19 steps of 3.2 us) to the
// maximum: 237 fine points and 249 coarse ones.
QVector<qint64> gridTicks()
{
    QVector<qint64> ticks;
    for (qint64 t = 19 * 32; t < 8192; t += 32)
        ticks.append(t);
    for (qint64 t = 8192; t <= 262144; t += 1024)
        ticks.append(t);
    return ticks;
}

// The shortest interval the channel rule allows, in ticks: channels conversions of convTicks and
// 82 ticks more, rounded up on the grid that this falls in, within the interval's range.
qint64 minimumTicks(int channels, qint64 convTicks)
{
    const qint64 scan = std::max<qint64>(channels * convTicks + 82, 512);
    const qint64 step = channels * convTicks + 82 < 8192 ? 32 : 1024;
    return std::min<qint64>((scan + step - 1) / step * step, 262144);
}

QLabel *noteLabel(QWidget *dialog, const char *name)
{
    return dialog->findChild<QLabel *>(QLatin1String(name));
}

// Replaces the control's text by text as a paste does, then presses Return: one key for a value,
// for tests that enter hundreds of them.
void paste(zq5500fp_digitCtrl *control, const QString &text)
{
    QLineEdit *edit = control->findChild<QLineEdit *>();
    edit->selectAll();
    edit->insert(text);
    QTest::keyClick(control, Qt::Key_Return);
}

// Replaces the spin box's text by typing text, then presses Return.
void typeScans(QSpinBox *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

class tst_daqconfig : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void layout();
    void channelRule_data();
    void channelRule();
    void clearAllThenClose_data();
    void clearAllThenClose();
    void scansMaximum_data();
    void scansMaximum();
    void scanIntervalGrid_data();
    void scanIntervalGrid();
    void scanIntervalMinimum_data();
    void scanIntervalMinimum();
    void scanIntervalDecimal_data();
    void scanIntervalDecimal();
    void scanIntervalMinimumDecimal_data();
    void scanIntervalMinimumDecimal();
    void scansAboveMaximum_data();
    void scansAboveMaximum();
    void scansLoweredByChannels();
    void scansAboveMaximumThenEscape();
    void timingNote_data();
    void timingNote();
    void raisedIntervalNote_data();
    void raisedIntervalNote();
    void convTimeStep_data();
    void convTimeStep();
    void convTimeStepsDecimal_data();
    void convTimeStepsDecimal();
    void filterPresets_data();
    void filterPresets();
    void itriEnablesScanInterval();
    void vrefNearestEntry_data();
    void vrefNearestEntry();
    void vrefWrite();
    void vrefEqualEntriesByKeys();
    void demoCallsNothing();

private:
    // The reference table and its count are static members of the dialog class, so a change made
    // by one test (vrefWrite() sets the count to 0) would reach the next one. The copy is taken
    // once and put back before each test.
    zqtest::SavedVrefTable savedVref;
};

// Runs once, before the first init(). The table has to be saved here, as init() restores it from
// this copy even before the first test.
void tst_daqconfig::initTestCase()
{
    zq_initResources();
    zq5500fp_setModelText(QStringLiteral("7260"));
    savedVref.save();
}

// Runs before each test function and again before each of its data rows. Loading anew drops the
// state earlier rows left, such as another FIFO size or a changed reference output. If the load
// fails, Qt Test does not run the row.
void tst_daqconfig::init()
{
    QVERIFY(zqtest::load());
    savedVref.restore();
}

void tst_daqconfig::layout()
{
    Parent parent(Parent::Demo);
    auto *dialog = new Dialog(parent.window());
    QVERIFY(dialog->isModal());
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->focusPolicy(), Qt::ClickFocus);
    auto *grid = qobject_cast<QGridLayout *>(dialog->layout());
    QVERIFY(grid);
    QCOMPARE(grid->sizeConstraint(), QLayout::SetMinimumSize);

    // Every control is laid out in the dialog's grid (where is the screenshots' business).
    const auto inGrid = [grid](QWidget *w) { return w && grid->indexOf(w) >= 0; };
    for (int id = 0; id < 24; ++id) {
        QCheckBox *box = channelBox(dialog, id);
        QVERIFY(inGrid(box));
        QCOMPARE(box->toolTip(), QStringLiteral("Select Channel %1 for Data Acquisition.\n"
                                                "At least one channel must be selected.")
                                     .arg(id + 1));
        QCOMPARE(box->isChecked(), id == 0);
    }
    QVERIFY(inGrid(channelBox(dialog, 24)));
    QVERIFY(inGrid(channelBox(dialog, 25)));
    QCOMPARE(channelBox(dialog, 24)->text(), QStringLiteral("Gnd"));
    QCOMPARE(channelBox(dialog, 25)->toolTip(),
             QStringLiteral("Select Voltage Reference Channel for Data Acquisition.\n"
                            "At least one channel must be selected."));
    QCOMPARE(selection(dialog), QVector<int>{0});

    QVERIFY(inGrid(dialog->scans));
    QCOMPARE(dialog->scans->minimum(), 1);
    QCOMPARE(dialog->scans->maximum(), 16382);
    QCOMPARE(dialog->scans->value(), 100);
    QVERIFY(inGrid(dialog->itri));
    QStringList sources;
    for (int i = 0; i < dialog->itri->count(); ++i)
        sources << dialog->itri->itemText(i);
    QCOMPARE(sources, (QStringList{"Clock Divider", "Motherboard", "Software", "Front Panel"}));
    QVERIFY(inGrid(dialog->freq));
    QVERIFY(inGrid(dialog->freqLabel));
    QCOMPARE(dialog->freqLabel->text(), QStringLiteral("Scan Interval [s]:"));
    QCOMPARE(dialog->freq->doublevalue(), 1.024e-4);
    QCOMPARE(dialog->freq->findChild<QLineEdit *>()->text(), QStringLiteral("1.024e-04"));
    QVERIFY(inGrid(dialog->adel));
    QCOMPARE(dialog->adel->doublevalue(), 5.12e-5);
    QCOMPARE(dialog->adel->findChild<QLineEdit *>()->text(), QStringLiteral("5.120e-05"));
    QVERIFY(inGrid(dialog->vrefCombo));
    QStringList volts;
    for (int i = 0; i < dialog->vrefCombo->count(); ++i)
        volts << dialog->vrefCombo->itemText(i);
    QCOMPARE(volts, (QStringList{"0.00000 V", "4.50000 V", "0.45000 V", "0.04500 V", "0.00450 V", "0.00000 V",
                                 "-4.50000 V", "-0.45000 V", "-0.04500 V"}));

    QPushButton *close = zqtest::button(dialog, QStringLiteral("Close"));
    QVERIFY(close);
    QVERIFY(inGrid(close));
    QCOMPARE(close->toolTip(), QStringLiteral("Close the window"));
    QCOMPARE(close->focusPolicy(), Qt::ClickFocus);
    for (const QString &text : {QStringLiteral("Close"), QStringLiteral("Select All"), QStringLiteral("Clear All")})
        QVERIFY(!zqtest::button(dialog, text)->autoDefault());
}

// One row for each mode; clearAllThenClose_data() uses the same rows.
void tst_daqconfig::channelRule_data()
{
    addModes();
    QTest::newRow("demo") << Parent::Demo;
    QTest::newRow("card") << Parent::Real;
}

// The rule is tried from both sides: unchecking the last channel raises the box and is undone,
// while unchecking one of two goes through silently. The answer is queued before the click, so
// that the box finds it waiting.
void tst_daqconfig::channelRule()
{
    QFETCH(Parent::Mode, mode);
    Parent parent(mode);
    auto *dialog = new Dialog(parent.window());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));

    // Unchecking the only channel is met by the information box, and "Ch 1" comes back.
    zqtest::BoxAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    QCheckBox *first = channelBox(dialog, 0);
    QTest::mouseClick(first, Qt::LeftButton);
    QVERIFY(answerer.waitDone());
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().title, InfoTitle);
    QCOMPARE(answerer.seen.first().text, ChannelRuleText);
    QCOMPARE(answerer.seen.first().buttons, QStringList{"OK"});
    QVERIFY(first->isChecked());
    QCOMPARE(selection(dialog), QVector<int>{0});
    // Bit n of the card's pattern is channel id n, so "Ch 1" alone reads 1. The card must agree
    // with the restored box, not with the moment when nothing was checked.
    if (mode == Parent::Real)
        QCOMPARE(zqtest::card().pattern, 1u);

    // With another channel checked there is nothing to say.
    QTest::mouseClick(channelBox(dialog, 25), Qt::LeftButton);
    // Id 25 was checked first. In the other order this click would again leave no channel and
    // bring up the box.
    QTest::mouseClick(first, Qt::LeftButton);
    // Still the one box from before: the second round added none.
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(selection(dialog), QVector<int>{25});
    if (mode == Parent::Real)
        QCOMPARE(zqtest::card().pattern, 1u << 25);
}

void tst_daqconfig::clearAllThenClose_data()
{
    channelRule_data();
}

// "Clear All" may leave the selection empty for a while, unlike a click on the last checked box.
// The test follows that empty state up to Close, where the rule is applied.
void tst_daqconfig::clearAllThenClose()
{
    QFETCH(Parent::Mode, mode);
    Parent parent(mode);
    auto *dialog = new Dialog(parent.window());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QTest::mouseClick(channelBox(dialog, 4), Qt::LeftButton);
    QTest::mouseClick(channelBox(dialog, 24), Qt::LeftButton);
    QCOMPARE(selection(dialog), (QVector<int>{0, 4, 24}));
    // Bits 0, 4 and 24: 0x1 + 0x10 + 0x1000000.
    if (mode == Parent::Real)
        QCOMPARE(zqtest::card().pattern, 0x1000011u);

    // "Clear All" writes nothing; the list is empty until Close applies the channel rule.
    zqsim::resetCallCounts();
    QTest::mouseClick(zqtest::button(dialog, QStringLiteral("Clear All")), Qt::LeftButton);
    // The count is checked as well as the boxes, because the scans limit depends on the number of
    // selected channels and both have to follow the button.
    QCOMPARE(dialog->selCount, 0);
    for (int id = 0; id < Dialog::ChannelCount; ++id)
        QVERIFY(!channelBox(dialog, id)->isChecked());
    // Holds for the card too: the pattern with three channels is still in it at this point.
    QCOMPARE(zqsim::totalCallCount(), 0);

    zqtest::BoxAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    QTest::mouseClick(zqtest::button(dialog, QStringLiteral("Close")), Qt::LeftButton);
    QVERIFY(answerer.waitDone());
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().text, ChannelRuleText);
    // The rule corrects the selection but does not keep the dialog open.
    QVERIFY(!dialog->isVisible());
    QVERIFY(channelBox(dialog, 0)->isChecked());
    QCOMPARE(selection(dialog), QVector<int>{0});
    // The counters were reset before "Clear All", so one call covers both buttons: the pattern is
    // written once, already corrected, and an empty pattern is not sent first.
    if (mode == Parent::Real) {
        QCOMPARE(zqsim::callCount("zq7260_setChanPattern"), 1);
        QCOMPARE(zqtest::card().pattern, 1u);
    } else {
        QCOMPARE(zqsim::totalCallCount(), 0);
    }
}

void tst_daqconfig::scansMaximum_data()
{
    addModes();
    QTest::addColumn<int>("fifo"); // what the card reports (demo: none)
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value"); // scans after the channels are chosen (100 at start)

    QTest::newRow("demo, 1 channel") << Parent::Demo << 0 << 1 << 16382 << 100;
    QTest::newRow("demo, 3 channels") << Parent::Demo << 0 << 3 << 5460 << 100;
    QTest::newRow("demo, 26 channels") << Parent::Demo << 0 << 26 << 630 << 100;
    QTest::newRow("FIFO 16382, 1 channel") << Parent::Real << 16382 << 1 << 16382 << 100;
    QTest::newRow("FIFO 16382, 3 channels") << Parent::Real << 16382 << 3 << 5460 << 100;
    QTest::newRow("FIFO 16382, 26 channels") << Parent::Real << 16382 << 26 << 630 << 100;
    QTest::newRow("FIFO 1000, 1 channel") << Parent::Real << 1000 << 1 << 1000 << 100;
    QTest::newRow("FIFO 1000, 3 channels") << Parent::Real << 1000 << 3 << 332 << 100;
    QTest::newRow("FIFO 1000, 26 channels") << Parent::Real << 1000 << 26 << 38 << 38;
}

// Chooses the given number of channels through the controls and checks the limit, the value and
// what reached the card.
void tst_daqconfig::scansMaximum()
{
    QFETCH(Parent::Mode, mode);
    QFETCH(int, fifo);
    QFETCH(int, channels);
    QFETCH(int, maximum);
    QFETCH(int, value);
    // Replaces the card that init() loaded. It has to happen before the dialog exists, since the
    // dialog takes the FIFO size when it is built.
    if (mode == Parent::Real)
        QVERIFY(zqtest::load(QJsonObject{{"fifoSize", fifo}}));
    Parent parent(mode);
    auto *dialog = new Dialog(parent.window());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));

    if (channels == 26) {
        QTest::mouseClick(zqtest::button(dialog, QStringLiteral("Select All")), Qt::LeftButton);
    } else {
        // Each click applies the rule; the last one leaves `channels` checked.
        QTest::mouseClick(channelBox(dialog, 10), Qt::LeftButton);
        // Unchecks id 10 again. The pair of clicks matters for the one-channel rows, where the
        // loop below clicks nothing and the limit would otherwise be the one from construction.
        QTest::mouseClick(channelBox(dialog, 10), Qt::LeftButton);
        // Starts at 1 because id 0 is checked already: three channels need clicks on ids 1 and 2
        // only.
        for (int id = 1; id < channels; ++id)
            QTest::mouseClick(channelBox(dialog, id), Qt::LeftButton);
    }
    QCOMPARE(dialog->selCount, channels);
    QCOMPARE(dialog->scans->maximum(), maximum);
    QCOMPARE(dialog->scans->value(), value);
    // Where the limit cuts the value, the card has to hold the reduced one: 38 in the last row,
    // not the 100 from before.
    if (mode == Parent::Real)
        QCOMPARE(zqtest::card().nScans, value);
}

void tst_daqconfig::scanIntervalGrid_data()
{
    addModes();
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("interval");
    QTest::addColumn<QString>("shown");

    const struct
    {
        const char *name;
        const char *typed;
        double interval;
        const char *shown;
    } rows[] = {
        {"fine grid: 31.25 steps up to 32", "1.0e-4", 1.024e-4, "1.024e-04"},
        {"fine grid: 156.25 steps up to 157", "5.0e-4", 5.024e-4, "5.024e-04"},
        {"fine grid reaches the coarse one", "8.19e-4", 8.192e-4, "8.192e-04"},
        {"coarse grid", "1.0e-3", 1.024e-3, "1.024e-03"},
        {"above the maximum", "0.03", 0.0262144, "2.621e-02"},
        {"on the fine grid", "6.4e-5", 6.4e-5, "6.400e-05"},
        {"on the coarse grid", "2.048e-3", 2.048e-3, "2.048e-03"},
        // 7.04e-5 / 3.2e-6 and 1.536e-3 / 1.024e-4 come out a little above 22 and 15 in doubles:
        // only the tolerance keeps these grid points where they are.
        {"on the fine grid, within the tolerance", "7.04e-5", 7.04e-5, "7.040e-05"},
        {"on the coarse grid, within the tolerance", "1.536e-3", 1.536e-3, "1.536e-03"},
    };
    for (const auto &row : rows) {
        QTest::addRow("demo, %s", row.name) << Parent::Demo << row.typed << row.interval << row.shown;
        QTest::addRow("card, %s", row.name) << Parent::Real << row.typed << row.interval << row.shown;
    }
}

// Types an interval and follows it through rounding, display, step size, signals and, with a card,
// the write and read-back.
void tst_daqconfig::scanIntervalGrid()
{
    QFETCH(Parent::Mode, mode);
    QFETCH(QString, typed);
    QFETCH(double, interval);
    QFETCH(QString, shown);
    Parent parent(mode);
    auto *dialog = new Dialog(parent.window());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));

    // After the dialog is built and shown, so that only the calls caused by typing are counted.
    zqsim::resetCallCounts();
    QSignalSpy changes(dialog->freq, QOverload<double>::of(&zq5500fp_digitCtrl::valueChanged));
    zqtest::type(dialog->freq, typed);
    QVERIFY2(near(dialog->freq->doublevalue(), interval), qPrintable(digits(dialog->freq->doublevalue())));
    QCOMPARE(dialog->freq->findChild<QLineEdit *>()->text(), shown);
    // The grid point decides the step, not the typed value: 8.19e-4 is typed below the boundary
    // but lands on 8.192e-4 and gets the coarse step.
    QCOMPARE(zqtest::step(dialog->freq), interval < 8.192e-4 ? 3.2e-6 : 1.024e-4);
    // The typed value, and its grid point when that differs. The grid point is emitted from
    // inside the slot that the typed value runs, so it is recorded first.
    const double clamped = std::min(typed.toDouble(), 0.0262144);
    // For 1.0e-4 the spy holds 1.024e-4 and then 1.0e-4, so the typed value is the last one. This
    // depends on the spy being connected after the dialog's own slot, which therefore runs first.
    QCOMPARE(changes.last().first().toDouble(), clamped);
    // 0.03 is clamped to 0.0262144, which is 256 coarse steps and so a grid point itself: one
    // signal. The tolerance rows also give one, as their value stays in place.
    QCOMPARE(changes.size(), near(clamped, interval) ? 1 : 2);
    if (mode == Parent::Real) {
        // The number of writes depends on whether the typed value had to be moved, so only a lower
        // bound is asked for. Each write must have its read-back, though.
        QVERIFY(zqsim::callCount("zq7260_setScanInterval") >= 1);
        QCOMPARE(zqsim::callCount("zq7260_getScanInterval"), zqsim::callCount("zq7260_setScanInterval"));
        QCOMPARE(zqtest::card().scanInterval, dialog->freq->doublevalue());
    } else {
        QCOMPARE(zqsim::totalCallCount(), 0);
    }
}

void tst_daqconfig::scanIntervalMinimum_data()
{
    addModes();
    QTest::addColumn<int>("channels");
    QTest::addColumn<double>("convTime");
    QTest::addColumn<double>("minimum");

    // t = channels x conversion time + 8.2e-6, rounded up on the grid that t falls in.
    const struct
    {
        const char *name;
        int channels;
        double convTime;
        double minimum;
    } rows[] = {
        {"1 channel at 5.12e-5: 19 fine steps", 1, 5.12e-5, 6.08e-5},
        {"26 channels at 5.12e-5: 14 coarse steps", 26, 5.12e-5, 1.4336e-3},
        {"3 channels at 1.6e-4: 153 fine steps", 3, 1.6e-4, 4.896e-4},
        {"1 channel at 100 Hz preset: 149 coarse steps", 1, 0.0151552, 0.0152576},
        {"26 channels at 10 Hz preset: the maximum", 26, 0.1507328, 0.0262144},
    };
    for (const auto &row : rows) {
        QTest::addRow("demo, %s", row.name) << Parent::Demo << row.channels << row.convTime << row.minimum;
        QTest::addRow("card, %s", row.name) << Parent::Real << row.channels << row.convTime << row.minimum;
    }
}

// The minimum cannot be seen in a control, so the test makes it visible by typing a value far
// below it.
void tst_daqconfig::scanIntervalMinimum()
{
    QFETCH(Parent::Mode, mode);
    QFETCH(int, channels);
    QFETCH(double, convTime);
    QFETCH(double, minimum);
    Parent parent(mode);
    auto *dialog = new Dialog(parent.window());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));

    dialog->adel->setValue(convTime);
    if (channels == 26) {
        QTest::mouseClick(zqtest::button(dialog, QStringLiteral("Select All")), Qt::LeftButton);
    } else {
        for (int id = 1; id < channels; ++id)
            QTest::mouseClick(channelBox(dialog, id), Qt::LeftButton);
    }
    // Close applies the settings and with them the new minimum. The one-channel rows need it,
    // because no channel is clicked there after the conversion time was set.
    QTest::mouseClick(zqtest::button(dialog, QStringLiteral("Close")), Qt::LeftButton);
    QCOMPARE(dialog->selCount, channels);

    // Anything typed below the minimum is raised to it.
    dialog->show();
    // 1e-9 is below the minimum of every row, so the value shown afterwards is the minimum itself.
    zqtest::type(dialog->freq, QStringLiteral("1e-9"));
    QVERIFY2(near(dialog->freq->doublevalue(), minimum), qPrintable(digits(dialog->freq->doublevalue())));
    if (mode == Parent::Real) {
        QVERIFY(near(zqtest::card().scanInterval, minimum));
        QVERIFY(near(zqtest::card().convTime, convTime));
    }
}

void tst_daqconfig::scanIntervalDecimal_data()
{
    channelRule_data();
}

// Every grid point, entered as its decimal or as a value a half step below it, is held as the
// double nearest its decimal value, on the control and on the card.
void tst_daqconfig::scanIntervalDecimal()
{
    QFETCH(Parent::Mode, mode);
    Parent parent(mode);
    // Not shown: a shown control repaints at once at every value, which would make the test
    // slow under the sanitizers, and the keys reach it all the same.
    auto *dialog = new Dialog(parent.window());

    const QVector<qint64> grid = gridTicks();
    QCOMPARE(grid.size(), 486);
    QStringList wrong;
    for (const qint64 ticks : grid) {
        const double expected = decimalSeconds(ticks);
        const qint64 halfStep = ticks <= 8192 ? 16 : 512; // the step below the point
        for (const qint64 typed : {ticks, ticks - halfStep}) {
            paste(dialog->freq, typedTicks(typed));
            const double value = dialog->freq->doublevalue();
            const double onCard = mode == Parent::Real ? zqtest::card().scanInterval : expected;
            if (digits(value) != digits(expected) || digits(onCard) != digits(expected))
                wrong << QStringLiteral("%1 typed: %2, card %3, expected %4")
                             .arg(typedTicks(typed), digits(value), digits(onCard), shortest(expected));
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 of %2 typed values, first: %3")
                                             .arg(wrong.size())
                                             .arg(2 * grid.size())
                                             .arg(wrong.value(0))));
}

void tst_daqconfig::scanIntervalMinimumDecimal_data()
{
    addModes();
    QTest::addColumn<qint64>("convTicks");
    const struct
    {
        const char *name;
        qint64 convTicks;
    } rows[] = {{"5.12e-5", 512}, {"1.6e-4", 1600}, {"1 KHz preset", 15104}};
    for (const auto &row : rows) {
        QTest::addRow("demo, %s", row.name) << Parent::Demo << row.convTicks;
        QTest::addRow("card, %s", row.name) << Parent::Real << row.convTicks;
    }
}

// The minimum the channel rule raises the interval to is the double nearest its decimal value,
// for every channel count.
void tst_daqconfig::scanIntervalMinimumDecimal()
{
    QFETCH(Parent::Mode, mode);
    QFETCH(qint64, convTicks);
    Parent parent(mode);
    auto *dialog = new Dialog(parent.window());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    zqtest::type(dialog->adel, typedTicks(convTicks));
    QCOMPARE(digits(dialog->adel->doublevalue()), digits(decimalSeconds(convTicks)));
    QTest::mouseClick(zqtest::button(dialog, QStringLiteral("Close")), Qt::LeftButton);
    dialog->show();
    zqtest::type(dialog->freq, QStringLiteral("1e-9"));

    QStringList wrong;
    for (int channels = 1; channels <= Dialog::ChannelCount; ++channels) {
        if (channels > 1)
            QTest::mouseClick(channelBox(dialog, channels - 1), Qt::LeftButton);
        const double expected = decimalSeconds(minimumTicks(channels, convTicks));
        const double value = dialog->freq->doublevalue();
        const double onCard = mode == Parent::Real ? zqtest::card().scanInterval : expected;
        if (dialog->selCount != channels || digits(value) != digits(expected) || digits(onCard) != digits(expected))
            wrong << QStringLiteral("%1 channels: %2, card %3, expected %4")
                         .arg(dialog->selCount)
                         .arg(digits(value), digits(onCard), shortest(expected));
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

void tst_daqconfig::scansAboveMaximum_data()
{
    addModes();
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("note");
    const QString limit = QStringLiteral("at most 2730 with 6 channels");
    const struct
    {
        const char *name;
        const char *typed;
        int value;
        bool clamped;
    } rows[] = {
        {"20000: the maximum", "20000", 2730, true},         {"3000: the maximum", "3000", 2730, true},
        {"999999999: the maximum", "999999999", 2730, true}, {"the maximum itself", "2730", 2730, false},
        {"below the maximum", "2000", 2000, false},
    };
    for (const auto &row : rows) {
        const QString note = row.clamped ? limit : QString();
        QTest::addRow("demo, %s", row.name) << Parent::Demo << row.typed << row.value << note;
        QTest::addRow("card, %s", row.name) << Parent::Real << row.typed << row.value << note;
    }
}

// With 6 channels at most 2730 scans fit: a larger number typed becomes 2730, told beside the
// field, and the tool tip names the limit.
void tst_daqconfig::scansAboveMaximum()
{
    QFETCH(Parent::Mode, mode);
    QFETCH(QString, typed);
    QFETCH(int, value);
    QFETCH(QString, note);
    Parent parent(mode);
    auto *dialog = new Dialog(parent.window());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    for (int id = 1; id < 6; ++id)
        QTest::mouseClick(channelBox(dialog, id), Qt::LeftButton);
    QCOMPARE(dialog->scans->maximum(), 2730);
    QCOMPARE(dialog->scans->toolTip(),
             QStringLiteral("Select number of scans to be collected\n(at most 2730 with 6 channels)"));
    QCOMPARE(dialog->scans->whatsThis(), QStringLiteral("Select number of scans to be collected"));
    QLabel *scansNote = noteLabel(dialog, "scansNote");
    QVERIFY(scansNote);
    QCOMPARE(scansNote->text(), QString());

    typeScans(dialog->scans, typed);
    QCOMPARE(dialog->scans->value(), value);
    QCOMPARE(scansNote->text(), note);
    if (mode == Parent::Real)
        QCOMPARE(zqtest::card().nScans, value);

    // A number within the limit takes the note away.
    typeScans(dialog->scans, QStringLiteral("1000"));
    QCOMPARE(dialog->scans->value(), 1000);
    QCOMPARE(scansNote->text(), QString());
}

// Channels added with the scans above their new maximum bring the scans down, and say so.
void tst_daqconfig::scansLoweredByChannels()
{
    Parent parent(Parent::Real);
    auto *dialog = new Dialog(parent.window());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    typeScans(dialog->scans, QStringLiteral("16382"));
    QCOMPARE(dialog->scans->value(), 16382);
    QLabel *scansNote = noteLabel(dialog, "scansNote");
    QVERIFY(scansNote);
    QCOMPARE(scansNote->text(), QString());

    QTest::mouseClick(channelBox(dialog, 1), Qt::LeftButton);
    QCOMPARE(dialog->scans->value(), 8190);
    QCOMPARE(scansNote->text(), QStringLiteral("at most 8190 with 2 channels"));
    QTest::mouseClick(zqtest::button(dialog, QStringLiteral("Select All")), Qt::LeftButton);
    QTest::mouseClick(zqtest::button(dialog, QStringLiteral("Close")), Qt::LeftButton);
    QCOMPARE(dialog->scans->value(), 630);
    QCOMPARE(zqtest::card().nScans, 630);
    QCOMPARE(scansNote->text(), QStringLiteral("at most 630 with 26 channels"));
    QCOMPARE(dialog->scans->toolTip(),
             QStringLiteral("Select number of scans to be collected\n(at most 630 with 26 channels)"));
}

// Escape right after typing too many scans closes the dialog with the maximum, not with the
// digits before the last one.
void tst_daqconfig::scansAboveMaximumThenEscape()
{
    Parent parent(Parent::Real);
    auto *dialog = new Dialog(parent.window());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    for (int id = 1; id < 6; ++id)
        QTest::mouseClick(channelBox(dialog, id), Qt::LeftButton);
    dialog->scans->setFocus();
    dialog->scans->selectAll();
    QTest::keyClick(dialog->scans, Qt::Key_Backspace);
    QTest::keyClicks(dialog->scans, QStringLiteral("20000"));
    QTest::keyClick(dialog->scans, Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->scans->value(), 2730);
    QCOMPARE(zqtest::card().nScans, 2730);
    QCOMPARE(noteLabel(dialog, "scansNote")->text(), QStringLiteral("at most 2730 with 6 channels"));
}

void tst_daqconfig::timingNote_data()
{
    addModes();
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("scans");
    QTest::addColumn<QString>("note");
    const struct
    {
        const char *name;
        const char *interval;
        const char *scans;
        const char *note;
    } rows[] = {
        {"102.4 us, 100 scans", "1.024e-4", "100", "9765.625 Hz, 100 scans in 10.24 ms"},
        {"1.024 ms, 16382 scans", "1.024e-3", "16382", "976.5625 Hz, 16382 scans in 16.7752 s"},
        {"80 us, 1 scan", "8e-5", "1", "12500 Hz, 1 scan in 0.08 ms"},
        {"above the maximum, 3 scans", "0.03", "3", "38.14697 Hz, 3 scans in 78.6432 ms"},
    };
    for (const auto &row : rows) {
        QTest::addRow("demo, %s", row.name) << Parent::Demo << row.interval << row.scans << row.note;
        QTest::addRow("card, %s", row.name) << Parent::Real << row.interval << row.scans << row.note;
    }
}

// Beside the interval: the scan rate and the time the scans take, greyed with the interval when
// another trigger paces the scans.
void tst_daqconfig::timingNote()
{
    QFETCH(Parent::Mode, mode);
    QFETCH(QString, interval);
    QFETCH(QString, scans);
    QFETCH(QString, note);
    Parent parent(mode);
    auto *dialog = new Dialog(parent.window());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QLabel *freqNote = noteLabel(dialog, "freqNote");
    QVERIFY(freqNote);

    zqtest::type(dialog->freq, interval);
    typeScans(dialog->scans, scans);
    QCOMPARE(freqNote->text(), note);
    QVERIFY(freqNote->isEnabled());
    QVERIFY(zqtest::choose(dialog->itri, QStringLiteral("Software")));
    QVERIFY(!freqNote->isEnabled());
    QVERIFY(zqtest::choose(dialog->itri, QStringLiteral("Clock Divider")));
    QVERIFY(freqNote->isEnabled());
}

void tst_daqconfig::raisedIntervalNote_data()
{
    channelRule_data();
}

// Channels that raise the interval are told beside it, until the user sets an interval or the
// channels change without a raise.
void tst_daqconfig::raisedIntervalNote()
{
    QFETCH(Parent::Mode, mode);
    Parent parent(mode);
    auto *dialog = new Dialog(parent.window());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QLabel *freqNote = noteLabel(dialog, "freqNote");
    QVERIFY(freqNote);
    zqtest::type(dialog->freq, QStringLiteral("1e-9"));
    QCOMPARE(dialog->freq->doublevalue(), 5.12e-5);
    QCOMPARE(freqNote->text(), QStringLiteral("19531.25 Hz, 100 scans in 5.12 ms"));

    // 2 channels need 35 steps of 3.2 us.
    QTest::mouseClick(channelBox(dialog, 1), Qt::LeftButton);
    QCOMPARE(dialog->freq->doublevalue(), 1.12e-4);
    QCOMPARE(freqNote->text(), QStringLiteral("8928.571 Hz, 100 scans in 11.2 ms\n"
                                              "raised to the shortest for 2 channels"));
    QTest::mouseClick(zqtest::button(dialog, QStringLiteral("Select All")), Qt::LeftButton);
    QTest::mouseClick(zqtest::button(dialog, QStringLiteral("Close")), Qt::LeftButton);
    QCOMPARE(dialog->freq->doublevalue(), 1.4336e-3);
    QCOMPARE(freqNote->text(), QStringLiteral("697.5446 Hz, 100 scans in 143.36 ms\n"
                                              "raised to the shortest for 26 channels"));

    // Fewer channels leave the interval where it is, and the raise is no longer news.
    dialog->show();
    QTest::mouseClick(channelBox(dialog, 25), Qt::LeftButton);
    QCOMPARE(dialog->freq->doublevalue(), 1.4336e-3);
    QCOMPARE(freqNote->text(), QStringLiteral("697.5446 Hz, 100 scans in 143.36 ms"));
    QTest::mouseClick(channelBox(dialog, 25), Qt::LeftButton);
    QCOMPARE(freqNote->text(), QStringLiteral("697.5446 Hz, 100 scans in 143.36 ms"));

    // An interval the user sets ends the note too.
    QTest::mouseClick(channelBox(dialog, 25), Qt::LeftButton);
    zqtest::type(dialog->freq, QStringLiteral("1e-9"));
    QCOMPARE(dialog->freq->doublevalue(), 1.3312e-3);
    QCOMPARE(freqNote->text(), QStringLiteral("751.2019 Hz, 100 scans in 133.12 ms"));
    QTest::mouseClick(channelBox(dialog, 25), Qt::LeftButton);
    QCOMPARE(freqNote->text(), QStringLiteral("697.5446 Hz, 100 scans in 143.36 ms\n"
                                              "raised to the shortest for 26 channels"));
    zqtest::type(dialog->freq, QStringLiteral("2.048e-3"));
    QCOMPARE(freqNote->text(), QStringLiteral("488.2813 Hz, 100 scans in 204.8 ms"));
}

// The step is 1.6e-6 below 0.0065408, 2.56e-5 from there and 0.0065536 from 0.1046528 on.
// std::nextafter() gives the closest double under a boundary, which pins the boundary value itself
// to the upper range.
void tst_daqconfig::convTimeStep_data()
{
    QTest::addColumn<double>("convTime");
    QTest::addColumn<double>("step");
    QTest::newRow("minimum") << 5.12e-5 << 1.6e-6;
    QTest::newRow("just below 0.0065408") << std::nextafter(0.0065408, 0.0) << 1.6e-6;
    QTest::newRow("0.0065408") << 0.0065408 << 2.56e-5;
    QTest::newRow("above 0.0065408") << 0.0066 << 2.56e-5;
    QTest::newRow("just below 0.1046528") << std::nextafter(0.1046528, 0.0) << 2.56e-5;
    QTest::newRow("0.1046528") << 0.1046528 << 0.0065536;
    QTest::newRow("above 0.1046528") << 0.2 << 0.0065536;
    QTest::newRow("maximum") << 1.671168 << 0.0065536;
}

void tst_daqconfig::convTimeStep()
{
    QFETCH(double, convTime);
    QFETCH(double, step);
    Parent parent(Parent::Demo);
    auto *dialog = new Dialog(parent.window());
    // From the far end of the range first, so that every row changes the step.
    dialog->adel->setValue(convTime < 0.01 ? 1.0 : 5.12e-5);
    // 0.2, for example, is reached from 5.12e-5, so its step has to change from 1.6e-6 to
    // 0.0065536 and cannot be a leftover.
    dialog->adel->setValue(convTime);
    // QCOMPARE allows doubles a tiny relative difference and would not tell a boundary from its
    // neighbour. The step checked next does.
    QCOMPARE(dialog->adel->doublevalue(), convTime);
    QCOMPARE(zqtest::step(dialog->adel), step);
}

void tst_daqconfig::convTimeStepsDecimal_data()
{
    QTest::addColumn<int>("steps");
    QTest::newRow("1 step") << 1;
    QTest::newRow("25 steps") << 25;
    QTest::newRow("150 steps") << 150;
}

// A conversion time stepped up with the arrow key from the minimum sums its steps, one ulp off
// here and there (5.12e-5 + 1.6e-6 is 5.2799999999999996e-05). Written to the card, it is held and
// read back as the double nearest its decimal value.
void tst_daqconfig::convTimeStepsDecimal()
{
    QFETCH(int, steps);
    Parent parent(Parent::Real);
    auto *dialog = new Dialog(parent.window());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    zqtest::type(dialog->adel, QStringLiteral("5.12e-5"));
    for (int i = 0; i < steps; ++i)
        QTest::keyClick(dialog->adel, Qt::Key_Up);
    QTest::mouseClick(zqtest::button(dialog, QStringLiteral("Close")), Qt::LeftButton);
    const double expected = decimalSeconds(512 + 16 * steps);
    QCOMPARE(digits(zqtest::card().convTime), digits(expected));
    QCOMPARE(digits(dialog->adel->doublevalue()), digits(expected));
}

void tst_daqconfig::filterPresets_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<double>("convTime");
    QTest::addColumn<double>("step");
    // The bypass preset lies below the conversion time's minimum and is raised to it.
    QTest::newRow("Bypass") << "Bypass" << 5.12e-5 << 1.6e-6;
    // The steps follow the ranges of convTimeStep_data(): 0.0015104 is in the lowest, 0.0151552 in
    // the middle one and 0.1507328 in the highest.
    QTest::newRow("1 KHz") << "1 KHz" << 0.0015104 << 1.6e-6;
    QTest::newRow("100 Hz") << "100 Hz" << 0.0151552 << 2.56e-5;
    QTest::newRow("10 Hz") << "10 Hz" << 0.1507328 << 0.0065536;
}

// The filter is chosen in one dialog and the conversion time changes in the other, through a
// connection made here. QComboBox emits activated() only for a choice made by the user, so setting
// the index from code would not reach setAdel().
void tst_daqconfig::filterPresets()
{
    QFETCH(QString, filter);
    QFETCH(double, convTime);
    QFETCH(double, step);
    Parent parent(Parent::Demo);
    auto *frontEnd = new zq7260fp_feConfigWidget(parent.window());
    auto *dialog = new Dialog(parent.window());
    // As the main window wires the two dialogs.
    QObject::connect(frontEnd->filt, QOverload<int>::of(&QComboBox::activated), dialog, &Dialog::setAdel);
    // Far from all four presets and inside the range, so a choice that had no effect would be
    // noticed even for "Bypass", which ends at the minimum.
    dialog->adel->setValue(1.0);
    frontEnd->show();
    QVERIFY(QTest::qWaitForWindowExposed(frontEnd));
    QVERIFY(zqtest::choose(frontEnd->filt, filter));
    QCOMPARE(dialog->adel->doublevalue(), convTime);
    QCOMPARE(zqtest::step(dialog->adel), step);
}

// The scan interval can be edited only while the clock divider, source 0, starts the scans. The
// test leaves that source through the control and comes back to it through a read from the card.
void tst_daqconfig::itriEnablesScanInterval()
{
    Parent parent(Parent::Real);
    auto *dialog = new Dialog(parent.window());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QVERIFY(dialog->freq->isEnabled());

    zqsim::resetCallCounts();
    QVERIFY(zqtest::choose(dialog->itri, QStringLiteral("Software")));
    QVERIFY(!dialog->freq->isEnabled());
    QVERIFY(!dialog->freqLabel->isEnabled());
    // Taken to the card with the next write.
    QCOMPARE(zqsim::totalCallCount(), 0);
    QTest::mouseClick(zqtest::button(dialog, QStringLiteral("Close")), Qt::LeftButton);
    QCOMPARE(zqtest::card().itri, ViInt16(2));
    // Close also reads the settings back; the choice has to survive that.
    QCOMPARE(dialog->itri->currentIndex(), 2);

    // Read from the card: the scan interval follows the source, its label keeps its state.
    zqtest::editCard([](zqsim::CardState &c) { c.itri = 0; });
    dialog->getConfig();
    QCOMPARE(dialog->itri->currentIndex(), 0);
    QVERIFY(dialog->freq->isEnabled());
    QVERIFY(!dialog->freqLabel->isEnabled());
}

void tst_daqconfig::vrefNearestEntry_data()
{
    QTest::addColumn<double>("volts");
    QTest::addColumn<int>("index");
    QTest::newRow("0.046 V: 0.045 V") << 0.046 << 3;
    QTest::newRow("0 V: the first 0.0 V") << 0.0 << 0;
    QTest::newRow("-0.046 V: -0.045 V") << -0.046 << 8;
    QTest::newRow("4.4 V: 4.5 V") << 4.4 << 1;
    QTest::newRow("0.4 V: none within a tenth") << 0.4 << -1;
    QTest::newRow("2 V: none") << 2.0 << -1;
    QTest::newRow("NaN: none") << std::numeric_limits<double>::quiet_NaN() << -1;
}

void tst_daqconfig::vrefNearestEntry()
{
    QFETCH(double, volts);
    QFETCH(int, index);
    Parent parent(Parent::Real);
    auto *dialog = new Dialog(parent.window());
    QVERIFY(dialog->vrefCombo->isEnabled());
    QCOMPARE(dialog->vrefCombo->currentIndex(), 0);

    zqtest::editCard([volts](zqsim::CardState &c) { c.vrefOutput = volts; });
    // The output was changed behind the dialog's back, so only this read can move the selector
    // from index 0.
    dialog->getConfig();
    QCOMPARE(dialog->vrefCombo->currentIndex(), index);

    // Without an entry the next write leaves the card's output alone.
    zqsim::resetCallCounts();
    dialog->setConfig();
    // With no entry shown there is no voltage to write, and sending one would overwrite an output
    // that the list cannot express.
    QCOMPARE(zqsim::callCount("zq7260_setVoltRefOutput"), index < 0 ? 0 : 1);
    // NaN is not equal to itself, so that row needs the second condition.
    if (index < 0) {
        const double output = zqtest::card().vrefOutput;
        QVERIFY(output == volts || (std::isnan(output) && std::isnan(volts)));
    }
}

void tst_daqconfig::vrefWrite()
{
    Parent parent(Parent::Real);
    auto *dialog = new Dialog(parent.window());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QVERIFY(zqtest::choose(dialog->vrefCombo, QStringLiteral("-0.45000 V")));
    // Choosing an entry writes it at once; Close has not been pressed.
    QCOMPARE(zqtest::card().vrefOutput, -0.45);
    QCOMPARE(dialog->vrefCombo->currentIndex(), 7);

    // No reference list from the card: the selector is off and the environment is not asked.
    Dialog::vrefCount = 0;
    // The count is static and looked at while a dialog is built, so a second dialog is needed to
    // see the change. init() restores the count for the next test.
    auto *without = new Dialog(parent.window());
    QVERIFY(!without->vrefCombo->isEnabled());
    zqsim::resetCallCounts();
    without->setConfig();
    QCOMPARE(zqsim::callCount("viGetAttribute"), 0);
    QCOMPARE(zqsim::callCount("zq7260_getVoltRefOutput"), 0);
    // Only the reference part is left out; the rest of the settings is written as usual.
    QVERIFY(zqsim::callCount("zq7260_setChanPattern") == 1);
}

// The default table holds 0 V twice. The Down key walks through every entry, the second 0 V
// included, and each one is written to the card and stays chosen.
void tst_daqconfig::vrefEqualEntriesByKeys()
{
    Parent parent(Parent::Real);
    auto *dialog = new Dialog(parent.window());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCOMPARE(dialog->vrefCombo->currentIndex(), 0);
    for (int i = 1; i < dialog->vrefCombo->count(); ++i) {
        QTest::keyClick(dialog->vrefCombo, Qt::Key_Down);
        QCOMPARE(dialog->vrefCombo->currentIndex(), i);
        QCOMPARE(zqtest::card().vrefOutput, Dialog::vrefTable[i]);
    }
    // Up again past the second 0 V, and a read of the card keeps what is shown.
    for (int i = dialog->vrefCombo->count() - 2; i >= 0; --i) {
        QTest::keyClick(dialog->vrefCombo, Qt::Key_Up);
        QCOMPARE(dialog->vrefCombo->currentIndex(), i);
        dialog->getConfig();
        QCOMPARE(dialog->vrefCombo->currentIndex(), i);
    }
}

void tst_daqconfig::demoCallsNothing()
{
    Parent parent(Parent::Demo);
    zqsim::resetCallCounts();
    auto *frontEnd = new zq7260fp_feConfigWidget(parent.window());
    auto *dialog = new Dialog(parent.window());
    QObject::connect(frontEnd->filt, QOverload<int>::of(&QComboBox::activated), dialog, &Dialog::setAdel);
    QObject::connect(frontEnd, &zq7260fp_feConfigWidget::calibrated, dialog, &Dialog::setConfig);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));

    QTest::mouseClick(channelBox(dialog, 2), Qt::LeftButton);
    QTest::mouseClick(channelBox(dialog, 25), Qt::LeftButton);
    QCOMPARE(selection(dialog), (QVector<int>{0, 2, 25}));
    dialog->scans->setValue(250);
    zqtest::type(dialog->freq, QStringLiteral("1.0e-3"));
    QCOMPARE(dialog->freq->doublevalue(), 1.024e-3);
    QVERIFY(zqtest::choose(dialog->itri, QStringLiteral("Front Panel")));
    QVERIFY(zqtest::choose(dialog->vrefCombo, QStringLiteral("0.45000 V")));
    dialog->getConfig();
    QCOMPARE(selection(dialog), (QVector<int>{0, 2, 25}));
    QCOMPARE(dialog->vrefCombo->currentIndex(), 2);
    QCOMPARE(dialog->itri->currentIndex(), 3);
    QTest::mouseClick(zqtest::button(dialog, QStringLiteral("Select All")), Qt::LeftButton);
    QCOMPARE(dialog->selCount, 26);
    {
        // The one box: no channel is selected. The front-end dialog below is the test's own.
        zqtest::BoxAnswerer answerer;
        answerer.answer(QStringLiteral("OK"));
        QTest::mouseClick(zqtest::button(dialog, QStringLiteral("Clear All")), Qt::LeftButton);
        QTest::mouseClick(zqtest::button(dialog, QStringLiteral("Close")), Qt::LeftButton);
        QVERIFY(answerer.waitDone());
    }
    QCOMPARE(selection(dialog), QVector<int>{0});

    frontEnd->show();
    QVERIFY(QTest::qWaitForWindowExposed(frontEnd));
    QVERIFY(zqtest::choose(frontEnd->gain, QStringLiteral("   100")));
    QVERIFY(zqtest::choose(frontEnd->filt, QStringLiteral("10 Hz")));
    QCOMPARE(dialog->adel->doublevalue(), 0.1507328);
    frontEnd->otd->setValue(1);
    frontEnd->getConfig();
    QCOMPARE(frontEnd->gain->currentIndex(), 2);
    QCOMPARE(frontEnd->filt->currentIndex(), 3);
    QCOMPARE(frontEnd->otd->value(), 1);

    QCOMPARE(zqsim::totalCallCount(), 0);
}

ZQ_TEST_MAIN(tst_daqconfig)
#include "tst_daqconfig.moc"
