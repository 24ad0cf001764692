// The statistics per channel against values computed here from the same samples: over the whole
// acquisition, between the cursors, for one scan and for none; exact on a constant channel and on
// a channel of microvolts of noise at a few volts; computed once per completion or cursor move;
// the table's rows and their texts, its dashes, and its copy as tab-separated text; the window
// within the screen with every column and row in view or within reach of a scroll bar.
#include "zqtest_plot.h"

#include "boxanswerer.h"
#include "zqsim.h"
#include "zqtest.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_digitCtrl.h"
#include "zq7260fp_plotCursors.h"
#include "zq7260fp_plotFormat.h"
#include "zq7260fp_channelStatistics.h"
#include "zq7260fp_statisticsPanel.h"
#include "zq7260fp_plotTools.h"
#include "zq7260fp_plotView.h"
#include "zq_resources.h"

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>

#include <QAction>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScreen>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr int CopyRole = Qt::UserRole + 1;

// The statistics by their definitions, over y[first..last].
zq7260fp_channelStatistics expected(const QVector<double> &y, int first, int last)
{
    // Both ends belong to the range: scans 20 to 70 are 51 values, hence the + 1 here and the + 1
    // on the end iterators below. The caller must pass first <= last within y, since nothing is
    // clipped here.
    zq7260fp_channelStatistics s;
    s.count = last - first + 1;
    s.minimum = *std::min_element(y.begin() + first, y.begin() + last + 1);
    s.maximum = *std::max_element(y.begin() + first, y.begin() + last + 1);
    double sum = 0.0;
    double squares = 0.0;
    for (int i = first; i <= last; ++i) {
        sum += y.at(i);
        squares += y.at(i) * y.at(i);
    }
    s.mean = sum / s.count;
    s.rms = std::sqrt(squares / s.count);
    // The deviations need a second pass, as they are taken about the finished mean.
    double deviations = 0.0;
    for (int i = first; i <= last; ++i)
        deviations += (y.at(i) - s.mean) * (y.at(i) - s.mean);
    // Divides by the count, not the count less one, so a single scan gives 0 instead of 0 / 0. For
    // 1, -1, 3, 5 the mean is 2, the squared deviations add up to 20, and the result is sqrt(20 /
    // 4) = 2.2361.
    s.stdDev = std::sqrt(deviations / s.count);
    return s;
}

// Compares with a tolerance relative to the channel's scale: values near 0 (a mean of a whole
// sine period) are compared against the amplitude, not against themselves.
bool near(double actual, double wanted, double scale)
{
    // The scale has a floor of 1 V: a channel of millivolts is held to 1e-12 V, one reaching 5 V
    // to 5e-12 V. A NaN on either side compares false and so fails the check.
    return std::fabs(actual - wanted) <= 1e-12 * std::max(1.0, scale);
}

// What a cell's text says: "-123.46 mV" is -0.12346 told to within half of 0.00001 (its last
// digit), with 5 significant digits; "0 V" is zero. False when the text is not a number of volts.
struct Shown
{
    double value = 0.0;
    double step = 0.0; // one unit of the last digit; 0 for "0 V"
    int digits = 0;    // significant digits
};

// Takes a text apart into sign, whole digits, decimals and prefix, and puts the number together
// again in volts. On failure *shown is left as it was.
bool readShown(const QString &text, Shown *shown)
{
    // The one text without decimals that stands for an exact zero. Its step of 0 is the mark by
    // which showsValue() tells it from a rounded number such as "0.0000 pV".
    if (text == QLatin1String("0 V")) {
        *shown = Shown();
        return true;
    }
    // Anchored at both ends, with exactly one space before the unit. The groups are 1 the sign, 2
    // the whole digits, 3 the decimals and 4 the prefix; both 3 and 4 may be empty.
    static const QRegularExpression pattern(QString::fromUtf8("^(-?)(\\d+)(?:\\.(\\d+))? ([pn\u00B5mkMG]?)V$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    // The position in this string gives the power of ten, so the order matters and the space has
    // to stay at index 4: "p" at 0 gives (0 - 4) * 3 = -12, "m" at 3 gives -3, "G" at 7 gives 9.
    const QString prefixes = QString::fromUtf8("pn\u00B5m kMG"); // from pico, a space for none
    const QString prefix = match.captured(4);
    // An empty prefix needs its own case, because indexOf() finds an empty string at 0, which
    // would read plain volts as picovolts.
    const int exponent = prefix.isEmpty() ? 0 : (prefixes.indexOf(prefix) - 4) * 3;
    const QString whole = match.captured(2);
    const QString decimals = match.captured(3);
    const double scale = std::pow(10.0, exponent);
    // The added "." and "0" keep the number well formed when there are no decimals: "5" becomes
    // "5.0". For "-123.46 mV" it is -123.460 times 0.001.
    shown->value = (match.captured(1) + whole + "." + decimals + "0").toDouble() * scale;
    // Two decimals at milli give 0.01 * 0.001 = 0.00001 V for the last digit.
    shown->step = std::pow(10.0, -decimals.size()) * scale;
    // Leading zeros are not significant: "0.1235" becomes "01235" and then "1235", four digits.
    // The loop leaves the last character, so "0.0000" counts as one digit.
    QString digits = whole + decimals;
    while (digits.size() > 1 && digits.startsWith('0'))
        digits.remove(0, 1);
    shown->digits = digits.size();
    return true;
}

// A cell's text against the value it stands for: five significant digits rounded from value, or
// "0 V" for zero (and for a spread below a picovolt).
bool showsValue(const QString &text, double value, bool spread)
{
    Shown shown;
    if (!readShown(text, &shown)) {
        qWarning("not a value in volts: %s", qPrintable(text));
        return false;
    }
    // Only "0 V" has a step of 0. It is accepted for a true zero, while a tiny value that is not
    // one passes only as a spread; a minimum of 1e-17 V must be shown as "0.0000 pV".
    if (shown.step == 0.0) {
        if (value == 0.0 || (spread && std::fabs(value) < 1e-12))
            return true;
        qWarning("%s for %.17g", qPrintable(text), value);
        return false;
    }
    // At the smallest prefix a value may have fewer digits.
    const bool digitsRight = shown.digits == 5 || (std::fabs(value) < 1e-12 && shown.digits < 5);
    // Rounding to the last digit may be off by half a step, and the extra millionth of a step
    // absorbs the rounding of the doubles themselves. "2.3333 V" for 7 / 3 is off by 0.00003 with
    // a step of 0.0001, so it passes.
    if (!digitsRight || std::fabs(shown.value - value) > shown.step * (0.5 + 1e-6)) {
        qWarning("%s for %.17g", qPrintable(text), value);
        return false;
    }
    return true;
}

// The channels 0 to count - 1.
QList<int> firstChannels(int count)
{
    QList<int> ids;
    for (int id = 0; id < count; ++id)
        ids.append(id);
    return ids;
}

} // namespace

// Qt Test runs init() and cleanup() around each data row, so a test starts with a newly loaded
// card and a panel of its own. Tests with a _data partner fetch their columns by name and type
// with QFETCH; both must agree with addColumn().
class tst_plotstats : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void againstTheSamples_data();
    void againstTheSamples();
    void betweenTheCursors();
    void onASimulatedCard();
    void zeroScans();
    void rangesOfThePureFunction();
    void constantChannel_data();
    void constantChannel();
    void deviationOfANoisyChannel();
    void tableTexts_data();
    void tableTexts();
    void prefixOfTinyValues();
    void windowOnTheScreen_data();
    void windowOnTheScreen();
    void placement_data();
    void placement();
    void computedOncePerCompletionOrCursorMove();
    void hiddenChannelsLeaveTheTable();
    void copiedAsTabSeparatedText();
    void windowAndSwitch();

private:
    // The statistics the tools hold and the table shows against expected(), row by row.
    void compareAll(int first, int last);

    // Declared before the panel, which is opened with its address, so that it is destroyed after
    // the panel.
    zq7260_fc fc;
    // Made by init() and given up by cleanup(). Tests that need a panel on the simulated card
    // itself reset it and open another.
    std::unique_ptr<zqtest::TestPanel> panel;
};

void tst_plotstats::initTestCase()
{
    zq_initResources();
    zq5500fp_setModelText(fc.modelText());
}

void tst_plotstats::init()
{
    // A failure here makes Qt Test leave out the test function, so the tests may use the panel
    // without checking it again.
    QVERIFY(zqtest::loadOneCard());
    panel = zqtest::openShownDemoPanel(&fc);
    QVERIFY(panel);
}

void tst_plotstats::cleanup()
{
    // The panel goes first, while the simulation it was opened on is still as the test left it.
    panel.reset();
    zqsim::reset();
}

// Expects the rows in the order of the record's channels, so no channel may be hidden when it is
// called. A failing check returns from this method only; the calling test goes on, though it is
// recorded as failed.
void tst_plotstats::compareAll(int first, int last)
{
    const zq7260fp_daqRecord &record = panel->lastAcquisition();
    const QVector<zq7260fp_channelStatistics> &stats = panel->plotTools->statistics();
    QCOMPARE(stats.size(), record.channelCount());
    const QTableWidget *table = panel->plotTools->table()->table();
    QCOMPARE(table->rowCount(), record.channelCount());
    for (int k = 0; k < record.channelCount(); ++k) {
        // The reference values come from the curve that is drawn, so the plot, the statistics and
        // the table are held to the same samples. The size check also protects expected(), which
        // would otherwise run past the end of y.
        const QVector<double> y = zqtest::yValues(zqtest::curveOf(panel.get(), record.channels.at(k)));
        QCOMPARE(y.size(), record.scans);
        const zq7260fp_channelStatistics want = expected(y, first, last);
        const zq7260fp_channelStatistics &got = stats.at(k);
        // The largest magnitude in the range. A whole sine period of 5 V has a mean near 0, and
        // its rounding error is in proportion to the 5 V, not to the mean.
        const double scale = std::max(std::fabs(want.minimum), std::fabs(want.maximum));
        QCOMPARE(got.channel, record.channels.at(k));
        QCOMPARE(got.count, want.count);
        // Minimum and maximum are samples picked out, not sums, so they need no tolerance for
        // accumulated rounding. Mean, RMS and deviation depend on the way they are added up and go
        // through near().
        QCOMPARE(got.minimum, want.minimum);
        QCOMPARE(got.maximum, want.maximum);
        QVERIFY2(near(got.mean, want.mean, scale), qPrintable(QString::number(got.mean - want.mean)));
        QVERIFY(near(got.rms, want.rms, scale));
        QVERIFY(near(got.stdDev, want.stdDev, scale));
        QCOMPARE(got.peakToPeak(), want.maximum - want.minimum);

        // The table shows them, and keeps the exact numbers for the copy.
        const auto cell = [&](int column) { return table->item(k, column)->data(CopyRole).toString().toDouble(); };
        // Row k has to belong to channel k of the record; without this check equal values on two
        // channels could hide a mix-up of rows.
        QCOMPARE(table->item(k, 0)->text(), zq7260fp_daqRecord::channelName(record.channels.at(k)));
        QCOMPARE(cell(zq7260fp_statisticsPanel::MinimumColumn), want.minimum);
        QCOMPARE(cell(zq7260fp_statisticsPanel::MaximumColumn), want.maximum);
        QVERIFY(near(cell(zq7260fp_statisticsPanel::PeakToPeakColumn), want.maximum - want.minimum, scale));
        QVERIFY(near(cell(zq7260fp_statisticsPanel::MeanColumn), want.mean, scale));
        QVERIFY(near(cell(zq7260fp_statisticsPanel::RmsColumn), want.rms, scale));
        QVERIFY(near(cell(zq7260fp_statisticsPanel::StdDevColumn), want.stdDev, scale));
        // The texts shown tell those values to five significant digits.
        const auto shows = [&](int column, double value, bool spread = false) {
            // The lambda's spread flag is set for peak-to-peak and standard deviation alone, the
            // two that may read "0 V" for a remainder of rounding.
            return showsValue(table->item(k, column)->text(), value, spread);
        };
        QVERIFY(shows(zq7260fp_statisticsPanel::MinimumColumn, want.minimum));
        QVERIFY(shows(zq7260fp_statisticsPanel::MaximumColumn, want.maximum));
        QVERIFY(shows(zq7260fp_statisticsPanel::PeakToPeakColumn, want.maximum - want.minimum, true));
        // The text is held against the computed mean, not the expected one. The two may differ in
        // their last bits: where one is exactly 0 and the other 1e-17, the right texts are "0 V"
        // and "0.0000 pV".
        QVERIFY(shows(zq7260fp_statisticsPanel::MeanColumn, got.mean));
        QVERIFY(shows(zq7260fp_statisticsPanel::RmsColumn, got.rms));
        QVERIFY(shows(zq7260fp_statisticsPanel::StdDevColumn, got.stdDev, true));
    }
}

void tst_plotstats::againstTheSamples_data()
{
    QTest::addColumn<QList<int>>("channels");
    QTest::addColumn<int>("scans");
    // The ids are channel numbers from 0: 0 is shown as "Ch 1", 24 as "Gnd" and 25 as "Vref". The
    // lists mix inputs with these two so that a row's position differs from its channel number.
    QTest::newRow("five channels, 100 scans") << QList<int>{0, 4, 9, 24, 25} << 100;
    QTest::newRow("one scan") << QList<int>{0, 7, 25} << 1;
    QTest::newRow("two scans") << QList<int>{3} << 2;
    // Every channel from 0 to 25, with 26 * 630 = 16380 samples in one record.
    QTest::newRow("26 x 630") << firstChannels(26) << 630;
}

void tst_plotstats::againstTheSamples()
{
    QFETCH(QList<int>, channels);
    QFETCH(int, scans);
    QVERIFY(zqtest::setUp(panel.get(), channels, scans));
    QTest::keyClick(panel->daqPanel->vrefCombo, Qt::Key_Down); // 4.5 V on Vref
    QVERIFY(zqtest::acquire(panel.get()));
    QCOMPARE(panel->lastAcquisition().scans, scans);
    // Scans are numbered from 0, so the last of them is scans - 1.
    compareAll(0, scans - 1);
    if (scans == 1) {
        // One scan: its value is every statistic, with no spread.
        for (const zq7260fp_channelStatistics &s : panel->plotTools->statistics()) {
            QCOMPARE(s.count, 1);
            QCOMPARE(s.stdDev, 0.0);
            QCOMPARE(s.minimum, s.maximum);
            // Squaring loses the sign, so the RMS of a single negative value is its magnitude.
            QCOMPARE(s.rms, std::fabs(s.mean));
        }
        QVERIFY(panel->plotTools->summaryText().startsWith("The one scan:"));
    } else {
        QVERIFY(panel->plotTools->summaryText().startsWith(QString("All %1 scans:").arg(scans)));
    }
}

void tst_plotstats::betweenTheCursors()
{
    QVERIFY(zqtest::setUp(panel.get(), {0, 2, 24}, 100));
    QVERIFY(zqtest::acquire(panel.get()));
    zq7260fp_plotCursors *cursors = panel->plotTools->cursors();
    QWidget *canvas = panel->plot->canvas();
    const double interval = panel->lastAcquisition().scanInterval;
    // Ctrl and click places cursor 2, Shift and click cursor 1, as the checks on scan(1) and
    // scan(0) show. The point is given in plot coordinates, so scan 70 lies at 70 scan intervals.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ControlModifier, zqtest::canvasPoint(panel->plot, 70 * interval, 0));
    // One cursor: still the whole acquisition.
    compareAll(0, 99);
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, zqtest::canvasPoint(panel->plot, 20 * interval, 0));
    QCOMPARE(cursors->scan(0), 20);
    QCOMPARE(cursors->scan(1), 70);
    // Both cursor scans are included: 20 to 70 makes 51 scans.
    compareAll(20, 70);
    // Both on one scan: that scan alone.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, zqtest::canvasPoint(panel->plot, 70 * interval, 0));
    // The range shrinks to a single scan and not to an empty one, so the statistics stay valid
    // with a count of 1.
    compareAll(70, 70);
    QVERIFY(panel->plotTools->summaryText().startsWith("Scan 70 alone:"));
    // Removed: the whole acquisition again.
    QTest::keyClick(panel.get(), Qt::Key_Delete);
    compareAll(0, 99);
}

// The card's own data: three channels on the clock divider, the cursors on its scans.
void tst_plotstats::onASimulatedCard()
{
    // The panel from init() holds demo data. It is closed before the card is loaded again, and
    // openPanel() then gives one that acquires from the simulated card, which the check on
    // record.demo confirms.
    panel.reset();
    QVERIFY(zqtest::loadOneCard());
    panel = zqtest::openPanel(&fc);
    QVERIFY(panel);
    panel->show();
    panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(panel.get()));
    QVERIFY(zqtest::setUp(panel.get(), {0, 1, 2}, 200));
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    // With the timer stopped the test calls timerCallback() itself, so the polls don't depend on
    // how fast the event loop runs.
    panel->pollTimer->stop();
    // Bounded to 100 polls so that an acquisition that doesn't end fails instead of hanging. The
    // button springs back when the acquisition is done, which ends the loop.
    for (int i = 0; i < 100 && panel->startContButton->isChecked(); ++i) {
        // The timer is started before each poll so that the check after the loop means something:
        // it can be inactive only because the callback stopped it on completion.
        panel->pollTimer->start();
        panel->timerCallback();
    }
    QVERIFY(!panel->pollTimer->isActive());
    const zq7260fp_daqRecord &record = panel->lastAcquisition();
    QVERIFY(!record.demo);
    QCOMPARE(record.scans, 200);
    compareAll(0, 199);

    QWidget *canvas = panel->plot->canvas();
    const double interval = record.scanInterval;
    // Cursor 1 is put to the right of cursor 2 on purpose. The statistics must not care about the
    // order and cover scans 40 to 150, while the difference between the cursors keeps its sign.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, zqtest::canvasPoint(panel->plot, 150 * interval, 0));
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ControlModifier, zqtest::canvasPoint(panel->plot, 40 * interval, 0));
    QCOMPARE(panel->plotTools->cursors()->scan(0), 150);
    QCOMPARE(panel->plotTools->cursors()->scan(1), 40);
    compareAll(40, 150);
    const QTableWidget *table = panel->plotTools->table()->table();
    for (int k = 0; k < 3; ++k) {
        const QVector<double> y = zqtest::yValues(zqtest::curveOf(panel.get(), record.channels.at(k)));
        // The difference is cursor 2 less cursor 1, here the value at scan 40 less that at 150.
        // Swapping the two would turn the sign.
        QCOMPARE(table->item(k, zq7260fp_statisticsPanel::DeltaColumn)->data(CopyRole).toString().toDouble(),
                 y.at(40) - y.at(150));
    }
}

// A simulated card stopped before its trigger: no scans, and no statistics, shown as dashes.
void tst_plotstats::zeroScans()
{
    panel.reset();
    QVERIFY(zqtest::loadOneCard());
    panel = zqtest::openPanel(&fc);
    QVERIFY(panel);
    panel->show();
    QVERIFY(zqtest::setUp(panel.get(), {2, 24, 25}, 100, 2));
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->stop();
    // One poll while the acquisition is under way; the state is then checked so that the next
    // click is known to stop a running acquisition and not to start one.
    panel->timerCallback();
    QCOMPARE(panel->daqState, 1);
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    // The stop takes effect in the poll after the click. The timer is started again first, so that
    // finding it inactive shows that this poll ended the acquisition.
    panel->pollTimer->start();
    panel->timerCallback();
    QVERIFY(!panel->pollTimer->isActive());
    QCOMPARE(panel->lastAcquisition().scans, 0);
    // The channels keep their curves even with no points, and likewise one entry each in the
    // statistics and one row each in the table.
    QCOMPARE(panel->plotCurves().size(), 3);

    const QVector<zq7260fp_channelStatistics> &stats = panel->plotTools->statistics();
    QCOMPARE(stats.size(), 3);
    for (const zq7260fp_channelStatistics &s : stats)
        QVERIFY(!s.isValid());
    const QTableWidget *table = panel->plotTools->table()->table();
    QCOMPARE(table->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        // Starts at 1, as column 0 holds the channel's name, which is there with or without scans.
        for (int column = 1; column < zq7260fp_statisticsPanel::ColumnCount; ++column) {
            QCOMPARE(table->item(row, column)->text(), zq7260fp_plotFormat::dash());
            // The dash is for the eye only. The copy's text stays empty, so a spreadsheet gets an
            // empty cell and not a character.
            QVERIFY(table->item(row, column)->data(CopyRole).toString().isEmpty());
        }
    }
    QCOMPARE(panel->plotTools->summaryText(), QString("The last acquisition has no scans."));
    // No scan to stand on: no cursor, no crash; the readout has no point to name.
    QWidget *canvas = panel->plot->canvas();
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, canvas->rect().center());
    // A click on the empty plot has no scan to snap to, so the cursor has to stay unset.
    QVERIFY(!panel->plotTools->cursors()->isSet(0));
    zqtest::moveMouse(canvas, canvas->rect().center());
    QVERIFY(!panel->plotTools->summaryText().isEmpty());
    // One line break ends each line: the headings and three channels.
    QCOMPARE(panel->plotTools->table()->tableText().count('\n'), 4);
}

void tst_plotstats::rangesOfThePureFunction()
{
    zq7260fp_daqRecord record;
    record.channels = {0, 24};
    record.scans = 4;
    // Channel after channel, not scan after scan: 1, -1, 3, 5 belong to channel 0 and 0, 0, 0, 2
    // to channel 24.
    record.values = {1.0, -1.0, 3.0, 5.0, 0.0, 0.0, 0.0, 2.0};
    // The ends may come in either order: 3 to 1 means scans 1 to 3. Channel 0 then has -1 + 3 + 5
    // = 7 over three scans, and channel 24 has 0 + 0 + 2 = 2.
    const auto reversed = zq7260fp_channelStatistics::compute(record, 3, 1);
    QCOMPARE(reversed.size(), 2);
    QCOMPARE(reversed.at(0).count, 3);
    QCOMPARE(reversed.at(0).minimum, -1.0);
    QCOMPARE(reversed.at(0).maximum, 5.0);
    QCOMPARE(reversed.at(0).mean, 7.0 / 3);
    QCOMPARE(reversed.at(1).channel, 24);
    QCOMPARE(reversed.at(1).mean, 2.0 / 3);
    // Clipped to the scans there are.
    const auto clipped = zq7260fp_channelStatistics::compute(record, -5, 50);
    // From -5 to 50 becomes 0 to 3, and the RMS is sqrt(36 / 4) = 3.
    QCOMPARE(clipped.at(0).count, 4);
    QCOMPARE(clipped.at(0).rms, std::sqrt((1.0 + 1.0 + 9.0 + 25.0) / 4));
    // A range wholly past the last scan, 3, is empty. It must not be clipped to that scan and
    // yield its value.
    const auto outside = zq7260fp_channelStatistics::compute(record, 7, 9);
    QVERIFY(!outside.at(0).isValid());
    // Values missing for the channels and scans claimed: no statistics, nothing read past them.
    record.values.resize(5);
    const auto missing = zq7260fp_channelStatistics::compute(record);
    QCOMPARE(missing.size(), 2);
    QVERIFY(!missing.at(0).isValid());
    QVERIFY(!missing.at(1).isValid());
    QVERIFY(!zq7260fp_channelStatistics::ofValues(nullptr, 3).isValid());
}

void tst_plotstats::constantChannel_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("count");
    // Most of these values have no exact binary form, so a plain sum gathers rounding error. Even
    // three times 0.1 adds up to 0.30000000000000004, and a third of that is no longer 0.1. The
    // negative values check the magnitude of the RMS.
    QTest::newRow("1.234567 V, 16382 scans") << 1.234567 << 16382;
    QTest::newRow("4.5 V, 16382 scans") << 4.5 << 16382;
    QTest::newRow("9.87654321 V, 16382 scans") << 9.87654321 << 16382;
    QTest::newRow("-0.0045 V, 630 scans") << -0.0045 << 630;
    QTest::newRow("0.1 V, 3 scans") << 0.1 << 3;
    QTest::newRow("-1e-3 V, 16382 scans") << -1e-3 << 16382;
}

// A constant channel: its value is its minimum, maximum, mean and (in magnitude) RMS, exactly,
// and it has no spread at all.
void tst_plotstats::constantChannel()
{
    QFETCH(double, value);
    QFETCH(int, count);
    const QVector<double> values(count, value);
    const zq7260fp_channelStatistics s = zq7260fp_channelStatistics::ofValues(values.constData(), count);
    QCOMPARE(s.count, count);
    QCOMPARE(s.minimum, value);
    QCOMPARE(s.maximum, value);
    // Compared with == because QCOMPARE on doubles lets a relative difference of about 1e-12 pass,
    // and the result has to be exact here. The message gives the difference with 17 digits, enough
    // to show a single last bit.
    QVERIFY2(s.mean == value, qPrintable(QString::number(s.mean - value, 'g', 17)));
    QVERIFY2(s.rms == std::fabs(value), qPrintable(QString::number(s.rms - std::fabs(value), 'g', 17)));
    QVERIFY2(s.stdDev == 0.0, qPrintable(QString::number(s.stdDev, 'g', 17)));
    QCOMPARE(s.peakToPeak(), 0.0);
}

// 4.5 V with microvolts of noise, against the deviation about the mean taken in long double: a
// mean square less the squared mean would keep about two digits of it.
void tst_plotstats::deviationOfANoisyChannel()
{
    constexpr int Count = 16382;
    // A repeatable pattern in place of random noise. 7919 leaves 80 on division by 201, which
    // shares no factor with it, so 201 steps in a row visit each remainder once and the noise runs
    // evenly from -1 to 1 microvolt. The first two samples lie 1 and 0.2 microvolts below 4.5 V.
    QVector<double> values(Count);
    for (int i = 0; i < Count; ++i)
        values[i] = 4.5 + 1e-6 * (((i * 7919) % 201) - 100) / 100.0;
    long double sum = 0.0L;
    for (const double v : values)
        sum += v;
    const long double mean = sum / Count;
    long double deviations = 0.0L;
    for (const double v : values)
        deviations += (v - mean) * (v - mean);
    const double stdDev = double(std::sqrt(deviations / Count));
    // The mean square is the squared mean plus the mean squared deviation, so the RMS needs no
    // third pass over the samples.
    const double rms = double(std::sqrt(mean * mean + deviations / Count));

    const zq7260fp_channelStatistics s = zq7260fp_channelStatistics::ofValues(values.constData(), Count);
    // The deviation is about 0.58 microvolts, so a relative 1e-9 allows an error of some 6e-16 V,
    // less than the spacing of doubles at 4.5 V.
    QVERIFY2(std::fabs(s.stdDev - stdDev) <= 1e-9 * stdDev,
             qPrintable(QString("%1 against %2").arg(s.stdDev, 0, 'g', 17).arg(stdDev, 0, 'g', 17)));
    // Doubles between 4 and 8 are 8.9e-16 apart, so the limit is about two such steps.
    QVERIFY(std::fabs(s.mean - double(mean)) <= 2e-15);
    QVERIFY(std::fabs(s.rms - rms) <= 2e-15);
    // Rounding can push a computed mean just outside the samples, or an RMS above the largest
    // magnitude. Neither may happen, however small the spread.
    QVERIFY(s.minimum <= s.mean && s.mean <= s.maximum);
    QVERIFY(s.rms <= std::max(std::fabs(s.minimum), std::fabs(s.maximum)));
}

void tst_plotstats::tableTexts_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<QVector<double>>("values");
    // A scan of -1 means that the cursor is not set.
    QTest::addColumn<int>("scan1");
    QTest::addColumn<int>("scan2");
    QTest::addColumn<QStringList>("texts"); // every column, as shown (no measurements given: dashes)
    const QString dash(QChar(0x2013));
    const QString micro(QChar(0x00B5));
    // The mean is 8 / 4 = 2, the RMS sqrt(36 / 4) = 3 and the deviation sqrt(5) = 2.2361. The
    // columns run from name, cursor 1, cursor 2 and difference through the six statistics to the
    // six measurements.
    QTest::newRow("volts") << 0 << QVector<double>{1.0, -1.0, 3.0, 5.0} << -1 << -1
                           << QStringList{"Ch 1",     dash,       dash,       dash,       "-1.0000 V", "5.0000 V",
                                          "6.0000 V", "2.0000 V", "3.0000 V", "2.2361 V", dash,        dash,
                                          dash,       dash,       dash,       dash};
    // Cursor 1 on scan 3 reads 5 and cursor 2 on scan 1 reads -1, so the difference is -6. The
    // statistics cover -1, 3, 5: the mean is 7 / 3 and the RMS sqrt(35 / 3) = 3.4157.
    QTest::newRow("between the cursors") << 25 << QVector<double>{1.0, -1.0, 3.0, 5.0} << 3 << 1
                                         << QStringList{"Vref",      "5.0000 V", "-1.0000 V", "-6.0000 V",
                                                        "-1.0000 V", "5.0000 V", "6.0000 V",  "2.3333 V",
                                                        "3.4157 V",  "2.4944 V", dash,        dash,
                                                        dash,        dash,       dash,        dash};
    // One cursor fills its own column but gives neither a difference nor a range, so the
    // statistics still cover both samples: a mean of 1 mV and a deviation of 3 mV.
    QTest::newRow("millivolts, one cursor")
        << 24 << QVector<double>{-0.002, 0.004} << 0 << -1
        << QStringList{"Gnd",       "-2.0000 mV", dash, dash, "-2.0000 mV", "4.0000 mV", "6.0000 mV", "1.0000 mV",
                       "3.1623 mV", "3.0000 mV",  dash, dash, dash,         dash,        dash,        dash};
    // Five significant digits, not a fixed number of decimals: 15.000 has three and 5.0000 has
    // four.
    QTest::newRow("microvolts") << 3 << QVector<double>{1.5e-5, 2.5e-5} << -1 << -1
                                << QStringList{"Ch 4",
                                               dash,
                                               dash,
                                               dash,
                                               "15.000 " + micro + "V",
                                               "25.000 " + micro + "V",
                                               "10.000 " + micro + "V",
                                               "20.000 " + micro + "V",
                                               "20.616 " + micro + "V",
                                               "5.0000 " + micro + "V",
                                               dash,
                                               dash,
                                               dash,
                                               dash,
                                               dash,
                                               dash};
    // The difference is 4.5 + 9.87654321 = 14.37654321, which takes one decimal less than the
    // values it comes from. The cursors span both samples, so it equals the peak-to-peak value.
    QTest::newRow("larger volts, both cursors")
        << 7 << QVector<double>{-9.87654321, 4.5} << 0 << 1
        << QStringList{"Ch 8",     "-9.8765 V", "4.5000 V", "14.377 V", "-9.8765 V", "4.5000 V",
                       "14.377 V", "-2.6883 V", "7.6745 V", "7.1883 V", dash,        dash,
                       dash,       dash,        dash,       dash};
    // A constant channel has no spread, and shows none.
    QTest::newRow("constant, 16382 scans")
        << 0 << QVector<double>(16382, 1.234567) << -1 << -1
        << QStringList{"Ch 1",     dash,  dash, dash, "1.2346 V", "1.2346 V", "0 V", "1.2346 V",
                       "1.2346 V", "0 V", dash, dash, dash,       dash,       dash,  dash};
    // Two values one unit of the last place apart: a spread of 2e-16 V is rounding, shown as 0.
    QTest::newRow("a spread below the resolution")
        << 0 << QVector<double>{1.0, 1.0 + std::ldexp(1.0, -52)} << -1 << -1
        << QStringList{"Ch 1",     dash,  dash, dash, "1.0000 V", "1.0000 V", "0 V", "1.0000 V",
                       "1.0000 V", "0 V", dash, dash, dash,       dash,       dash,  dash};
    // Below the smallest prefix: picovolts, never a prefix the table has not got.
    QTest::newRow("below a picovolt") << 24 << QVector<double>{-1.2e-17, 1.2e-17} << -1 << -1
                                      << QStringList{"Gnd", dash,  dash,        dash,  "0.0000 pV", "0.0000 pV",
                                                     "0 V", "0 V", "0.0000 pV", "0 V", dash,        dash,
                                                     dash,  dash,  dash,        dash};
    // At milli this would round to 1000.0 mV. The prefix has to be chosen with the rounding in
    // mind, so that it reads 1.0000 V. Both cursors are on the only scan, hence a difference of "0
    // V".
    QTest::newRow("rounds up to the next prefix")
        << 0 << QVector<double>{0.9999996} << 0 << 0
        << QStringList{"Ch 1",     "1.0000 V", "1.0000 V", "0 V", "1.0000 V", "1.0000 V", "0 V", "1.0000 V",
                       "1.0000 V", "0 V",      dash,       dash,  dash,       dash,       dash,  dash};
}

// The table's texts against texts written out here, for one channel of known values.
void tst_plotstats::tableTexts()
{
    QFETCH(int, channel);
    QFETCH(QVector<double>, values);
    QFETCH(int, scan1);
    QFETCH(int, scan2);
    QFETCH(QStringList, texts);
    zq7260fp_daqRecord record;
    record.channels = {channel};
    record.scans = values.size();
    record.values = values;
    // Only two set cursors make a range; with one or none the whole record is taken.
    const auto statistics = scan1 >= 0 && scan2 >= 0 ? zq7260fp_channelStatistics::compute(record, scan1, scan2)
                                                     : zq7260fp_channelStatistics::compute(record);
    // A window with no panel behind it, so the texts depend on nothing but the record, the
    // statistics and the cursor scans handed to it.
    zq7260fp_statisticsPanel window;
    window.setMeasurements(record, statistics, scan1, scan2, QString());
    const QTableWidget *table = window.table();
    QCOMPARE(table->rowCount(), 1);
    QStringList shown;
    // Going through every column, and not only those of interest, also catches a column added or
    // moved without its text in the rows above.
    for (int c = 0; c < zq7260fp_statisticsPanel::ColumnCount; ++c)
        shown.append(table->item(0, c)->text());
    QCOMPARE(shown, texts);
}

// The prefix of a magnitude stays within the table's prefixes, pico to giga.
void tst_plotstats::prefixOfTinyValues()
{
    // The exponent is held between -12 and 9: 1.2e-17 stays at pico, and 2e13 stays at giga
    // although it is past 1000 GV. The sign plays no part.
    QCOMPARE(zq7260fp_plotFormat::prefixExponent(1.2e-17), -12);
    QCOMPARE(zq7260fp_plotFormat::prefixExponent(-3e-13), -12);
    QCOMPARE(zq7260fp_plotFormat::prefixExponent(4.5e-12), -12);
    QCOMPARE(zq7260fp_plotFormat::prefixExponent(2e13), 9);
    // At pico the decimals stop at four, so digits are lost instead: 1.2e-17 V is 0.000012 pV and
    // shows as zeros, and -0.12346 pV keeps only four significant digits.
    QCOMPARE(zq7260fp_plotFormat::significant(1.2e-17, "V"), QString("0.0000 pV"));
    QCOMPARE(zq7260fp_plotFormat::significant(-1.2346e-13, "V"), QString("-0.1235 pV"));
}

void tst_plotstats::windowOnTheScreen_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("pointSize"); // of the window's font; 0 leaves it
    QTest::newRow("one channel") << 1 << 0;
    QTest::newRow("26 channels") << 26 << 0;
    QTest::newRow("26 channels, a large font") << 26 << 20;
}

// Shown, the window lies within the screen's available area, every column is wide enough for its
// title and its texts, and every column and row is in view or scrolled into it.
void tst_plotstats::windowOnTheScreen()
{
    QFETCH(int, channels);
    QFETCH(int, pointSize);
    QVERIFY(zqtest::setUp(panel.get(), firstChannels(channels), 100));
    QVERIFY(zqtest::acquire(panel.get()));
    QWidget *window = panel->plotTools->statisticsPanel();
    // Set before the window is first shown, so that its size and column widths have to be worked
    // out for this font.
    if (pointSize > 0) {
        QFont font = window->font();
        font.setPointSize(pointSize);
        window->setFont(font);
    }
    QTest::keyClick(panel.get(), Qt::Key_F8);
    // The frame's geometry can be relied on only once the window system has shown the window.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QRect area = window->screen()->availableGeometry();
    // The frame takes in the title bar and borders, which have to be on the screen as well as the
    // contents.
    const QRect frame = window->frameGeometry();
    QVERIFY2(area.contains(frame), qPrintable(QString("%1,%2 %3x%4 outside %5x%6")
                                                  .arg(frame.x())
                                                  .arg(frame.y())
                                                  .arg(frame.width())
                                                  .arg(frame.height())
                                                  .arg(area.width())
                                                  .arg(area.height())));

    QTableWidget *table = panel->plotTools->table()->table();
    QCOMPARE(table->rowCount(), channels);
    const QAbstractItemModel *model = table->model();
    const QAbstractItemView *view = table; // where the width its cells need is public
    for (int c = 0; c < zq7260fp_statisticsPanel::ColumnCount; ++c) {
        QVERIFY(!table->isColumnHidden(c));
        // The first check is for the title in the header, the second for the widest cell below it;
        // either can be the wider one.
        QVERIFY2(table->columnWidth(c) >= table->horizontalHeader()->sectionSizeHint(c),
                 qPrintable(QString::number(c)));
        QVERIFY2(table->columnWidth(c) >= view->sizeHintForColumn(c), qPrintable(QString::number(c)));
        // Scrolls as a user would, then measures from the viewport's left edge: the column must
        // start at 0 or later and end within the width. A column wider than the viewport fails,
        // since it could not be seen whole.
        table->scrollTo(model->index(channels - 1, c));
        const int x = table->columnViewportPosition(c);
        QVERIFY2(x >= 0 && x + table->columnWidth(c) <= table->viewport()->width(),
                 qPrintable(QString("column %1 at %2 of %3 in %4")
                                .arg(c)
                                .arg(x)
                                .arg(table->columnWidth(c))
                                .arg(table->viewport()->width())));
    }
    // The same for the height of each row, so the last row can't be left half hidden under the
    // scroll bar.
    for (int r = 0; r < channels; ++r) {
        table->scrollTo(model->index(r, 0));
        const int y = table->rowViewportPosition(r);
        QVERIFY2(y >= 0 && y + table->rowHeight(r) <= table->viewport()->height(), qPrintable(QString::number(r)));
    }
}

void tst_plotstats::placement_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("mainFrame");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("placed");
    const QRect screen(0, 0, 1280, 1024);
    // The main window ends at x = 100 + 600 = 700, and 700 + 500 = 1200 fits in 1280. The tops are
    // level.
    QTest::newRow("room on the right") << QSize(500, 600) << QRect(100, 100, 600, 700) << screen
                                       << QRect(700, 100, 500, 600);
    // The main window ends at 1200 and leaves 80 on the right, so the window goes left to 600 -
    // 500 = 100.
    QTest::newRow("room on the left only")
        << QSize(500, 600) << QRect(600, 100, 600, 700) << screen << QRect(100, 100, 500, 600);
    // Full width leaves no side. Below, 400 + 600 = 1000 fits in 1024; in the next row the space
    // is above instead, at 624 - 600 = 24.
    QTest::newRow("room below only") << QSize(500, 600) << QRect(0, 0, 1280, 400) << screen << QRect(0, 400, 500, 600);
    QTest::newRow("room above only") << QSize(500, 600) << QRect(0, 624, 1280, 400) << screen << QRect(0, 24, 500, 600);
    // The main window leaves 200 on the left and 180 on the right, so the window goes to the left
    // edge and overlaps it. The next row leaves 100 and 280, and the window ends at the right
    // edge: 1280 - 500 = 780.
    QTest::newRow("no room: over the main window, on the roomier side")
        << QSize(500, 600) << QRect(200, 50, 900, 900) << screen << QRect(0, 50, 500, 600);
    QTest::newRow("no room, the main window to the left")
        << QSize(500, 600) << QRect(100, 50, 900, 900) << screen << QRect(780, 50, 500, 600);
    // The height is cut from 1200 to the 1024 there are, and the top is at 0.
    QTest::newRow("taller than the screen")
        << QSize(500, 1200) << QRect(100, 0, 600, 700) << screen << QRect(700, 0, 500, 1024);
    // The width is cut to 1280, which leaves no room at either side; below the main window 600 +
    // 300 = 900 still fits.
    QTest::newRow("wider than the screen")
        << QSize(1500, 300) << QRect(100, 100, 600, 500) << screen << QRect(0, 600, 1280, 300);
    // A second screen to the right of the first, with a panel along its top.
    QTest::newRow("an area of its own") << QSize(400, 800) << QRect(1300, 40, 500, 500) << QRect(1280, 30, 1024, 738)
                                        << QRect(1800, 30, 400, 738);
}

// Beside the main window where the screen has room for the window, always within the screen.
void tst_plotstats::placement()
{
    QFETCH(QSize, size);
    QFETCH(QRect, mainFrame);
    QFETCH(QRect, area);
    QFETCH(QRect, placed);
    // A function of three sizes and positions alone, so screens can be tried that the machine
    // running the test doesn't have.
    const QRect rect = zq7260fp_statisticsPanel::placement(size, mainFrame, area);
    QCOMPARE(rect, placed);
    QVERIFY(area.contains(rect));
}

void tst_plotstats::computedOncePerCompletionOrCursorMove()
{
    QVERIFY(zqtest::setUp(panel.get(), {0, 1}, 100));
    // Read after setting up, so that only the steps from here on are counted.
    const int before = panel->plotTools->computations();
    QVERIFY(zqtest::acquire(panel.get()));
    QCOMPARE(panel->plotTools->computations(), before + 1);
    QVERIFY(zqtest::acquire(panel.get()));
    QCOMPARE(panel->plotTools->computations(), before + 2);

    // Repaints, mouse moves, zooms and hiding a curve compute nothing.
    QWidget *canvas = panel->plot->canvas();
    for (int i = 0; i < 20; ++i)
        zqtest::moveMouse(canvas, canvas->rect().center() + QPoint(i * 3, i));
    zqtest::turnWheel(canvas, canvas->rect().center(), 120);
    panel->plot->replot();
    // Hiding a channel changes the table's rows, but the statistics held for it stay and are not
    // worked out again.
    panel->plotTools->view()->setChannelVisible(1, false);
    panel->plotTools->view()->zoomToFit();
    QCOMPARE(panel->plotTools->computations(), before + 2);

    const double interval = panel->lastAcquisition().scanInterval;
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, zqtest::canvasPoint(panel->plot, 30 * interval, 0));
    // A first cursor counts as a move although the range is still the whole acquisition.
    QCOMPARE(panel->plotTools->computations(), before + 3);
    // The same scan again is no move.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, zqtest::canvasPoint(panel->plot, 30 * interval, 0));
    QCOMPARE(panel->plotTools->computations(), before + 3);
}

void tst_plotstats::hiddenChannelsLeaveTheTable()
{
    QVERIFY(zqtest::setUp(panel.get(), {0, 4, 24}, 50));
    QVERIFY(zqtest::acquire(panel.get()));
    // The rows as the window shows them (filled when looked at while it is hidden).
    const auto table = [this] { return panel->plotTools->table()->table(); };
    QCOMPARE(table()->rowCount(), 3);
    // Channel ids, not rows: id 4 is "Ch 5", the middle row.
    panel->plotTools->view()->setChannelVisible(4, false);
    QCOMPARE(table()->rowCount(), 2);
    QCOMPARE(table()->item(0, 0)->text(), QString("Ch 1"));
    QCOMPARE(table()->item(1, 0)->text(), QString("Gnd"));
    // Still hidden in the next acquisition's table, shown or not.
    QVERIFY(zqtest::acquire(panel.get()));
    // Visibility belongs to the channel and outlives the acquisition, so a new record must not
    // bring the row back.
    QCOMPARE(table()->rowCount(), 2);
    QTest::keyClick(panel.get(), Qt::Key_F8);
    QVERIFY(panel->plotTools->statisticsPanel()->isVisible());
    QCOMPARE(panel->plotTools->table()->table()->rowCount(), 2);
    panel->plotTools->view()->setChannelVisible(4, true);
    QCOMPARE(table()->rowCount(), 3);
    // The channel returns to its place in the record's order and is not added at the end.
    QCOMPARE(table()->item(1, 0)->text(), QString("Ch 5"));
}

void tst_plotstats::copiedAsTabSeparatedText()
{
    QVERIFY(zqtest::setUp(panel.get(), {0, 24}, 100));
    QVERIFY(zqtest::acquire(panel.get()));
    const double interval = panel->lastAcquisition().scanInterval;
    QWidget *canvas = panel->plot->canvas();
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, zqtest::canvasPoint(panel->plot, 25 * interval, 0));

    // Emptied before each copy, so that text left from an earlier one can't pass for the result.
    QApplication::clipboard()->clear();
    QTest::mouseClick(panel->plotTools->statisticsSwitch(), Qt::LeftButton);
    QVERIFY(panel->plotTools->statisticsPanel()->isVisible());
    QVERIFY(zqtest::clickButton(panel->plotTools->table(), "Copy"));
    const QString text = QApplication::clipboard()->text();
    QCOMPARE(text, panel->plotTools->table()->tableText());
    // The text ends with a line break, which would otherwise add an empty fourth part to the
    // headings and two channels.
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    // The units stand in the headings and carry no prefix, so the cells below are plain numbers in
    // volts, seconds or hertz. The placeholder stands for the capital delta; the percent sign of
    // the duty cycle has no digit after it and is left alone by arg().
    QCOMPARE(lines.at(0), QString("Channel\tAt cursor 1 (V)\tAt cursor 2 (V)\t%1V (V)\tMinimum (V)\tMaximum (V)\t"
                                  "Peak-to-peak (V)\tMean (V)\tRMS (V)\tStandard deviation (V)\tFrequency (Hz)\t"
                                  "Period (s)\tDuty cycle (%)\tRise time (s)\tFall time (s)\tAC RMS (V)")
                              .arg(QChar(0x0394)));
    const QStringList ch1 = lines.at(1).split('\t');
    // Split without dropping empty parts: a value that is missing keeps its tab, so the later
    // columns stay under their headings.
    QCOMPARE(ch1.size(), int(zq7260fp_statisticsPanel::ColumnCount));
    QCOMPARE(ch1.at(0), QString("Ch 1"));
    const QVector<double> y = zqtest::yValues(zqtest::curveOf(panel.get(), 0));
    // The copy carries the sample itself and not the five digits shown in the cell.
    QCOMPARE(ch1.at(1).toDouble(), y.at(25));
    QVERIFY(ch1.at(2).isEmpty()); // no cursor 2
    QVERIFY(ch1.at(3).isEmpty());
    QCOMPARE(ch1.at(5).toDouble(), *std::max_element(y.begin(), y.end()));

    // Ctrl+C in the table, and Ctrl+C in the panel while the statistics are shown.
    QApplication::clipboard()->clear();
    QTableWidget *table = panel->plotTools->table()->table();
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), text);
    QApplication::clipboard()->clear();
    QTest::keyClick(panel.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), text);
}

// The switch and its key show the window; closing the window turns the switch off.
void tst_plotstats::windowAndSwitch()
{
    // The switch, its action, the window and the copy action have to agree after each step,
    // whichever of them started the change.
    QPushButton *toggle = panel->plotTools->statisticsSwitch();
    QWidget *window = panel->plotTools->statisticsPanel();
    QVERIFY(!window->isVisible());
    QCOMPARE(toggle->text(), QString("OFF"));
    QVERIFY(!toggle->whatsThis().isEmpty());
    QVERIFY(toggle->toolTip().endsWith("(F8)"));
    // Copying is off while the window is hidden, and the shortcut in the panel works through the
    // same state.
    QVERIFY(!panel->plotTools->copyAction()->isEnabled());
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(window->isVisible());
    QVERIFY(window->isWindow());
    QCOMPARE(toggle->text(), QString("ON"));
    QVERIFY(panel->plotTools->copyAction()->isEnabled());
    QVERIFY(panel->plotTools->statisticsAction()->isChecked());
    // Closes the window directly, as its title bar would, so the change has to find its way back
    // to the switch.
    window->close();
    QVERIFY(!window->isVisible());
    QVERIFY(!toggle->isChecked());
    QCOMPARE(toggle->text(), QString("OFF"));
    QVERIFY(!panel->plotTools->copyAction()->isEnabled());
    // The key turns the window on and off again, so it is pressed twice and both directions are
    // checked.
    QTest::keyClick(panel.get(), Qt::Key_F8);
    QVERIFY(window->isVisible());
    QVERIFY(toggle->isChecked());
    QTest::keyClick(panel.get(), Qt::Key_F8);
    QVERIFY(!window->isVisible());
    QVERIFY(!toggle->isChecked());
}

ZQ_TEST_MAIN(tst_plotstats)
#include "tst_plotstats.moc"
