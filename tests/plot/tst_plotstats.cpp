// The statistics per channel against values computed here from the same samples: over the whole
// acquisition, between the cursors, for one scan and for none; computed once per completion or
// cursor move; the table's rows, its dashes, and its copy as tab-separated text.
#include "zqtest_plot.h"

#include "boxanswerer.h"
#include "zqsim.h"
#include "zqtest.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_digitCtrl.h"
#include "zq7260fp_plot_cursors.h"
#include "zq7260fp_plot_format.h"
#include "zq7260fp_plot_stats.h"
#include "zq7260fp_plot_statspanel.h"
#include "zq7260fp_plot_tools.h"
#include "zq7260fp_plot_view.h"
#include "zq_resources.h"

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// The item data role that holds a cell's exact number as text. It must be the role the statistics
// table writes; under another one data() returns nothing, which reads as an empty text and as 0.
constexpr int CopyRole = Qt::UserRole + 1;

// The statistics by their definitions, over y[first..last].
zq7260fp_channelStatistics expected(const QVector<double> &y, int first, int last)
{
    // Both ends belong to the range: scans 20 to 70 are 51 values. The range must lie inside y and
    // hold at least one value, because the sums are divided by the count.
    zq7260fp_channelStatistics s;
    s.count = last - first + 1;
    // The end of a standard range is exclusive, hence the + 1 to include the last scan.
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
    // A second pass, because the deviations need the finished mean.
    double deviations = 0.0;
    for (int i = first; i <= last; ++i)
        deviations += (y.at(i) - s.mean) * (y.at(i) - s.mean);
    // Divided by the count, not by the count less one. For 1, -1, 3 and 5 the mean is 2, the
    // squared deviations add up to 20, and the result is the square root of 5. A single value
    // gives 0 rather than a division by zero.
    s.stdDev = std::sqrt(deviations / s.count);
    return s;
}

// Compares with a tolerance relative to the channel's scale: values near 0 (a mean of a whole
// sine period) are compared against the amplitude, not against themselves.
bool near(double actual, double wanted, double scale)
{
    // For a channel that reaches 10 V the tolerance is 1e-11. The lower bound of 1 keeps it at
    // 1e-12 for a channel that is zero throughout, where a purely relative tolerance would be 0.
    return std::fabs(actual - wanted) <= 1e-12 * std::max(1.0, scale);
}

} // namespace

// Each test works through the panel as a user would, with clicks and keys, and then reads the
// tools' statistics and the table. Qt Test runs init() and cleanup() around every test and data
// row, so cursors and hidden channels start afresh.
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
    void computedOncePerCompletionOrCursorMove();
    void hiddenChannelsLeaveTheTable();
    void copiedAsTabSeparatedText();
    void windowAndSwitch();

private:
    // The statistics the tools hold and the table shows against expected(), row by row.
    void compareAll(int first, int last);

    // The panel holds on to this object's address from opening, so it is declared first and
    // destroyed last.
    zq7260_fc fc;
    std::unique_ptr<zqtest::TestPanel> panel;
};

void tst_plotstats::initTestCase()
{
    zq_initResources();
    zq5500fp_setModelText(fc.modelText());
}

void tst_plotstats::init()
{
    QVERIFY(zqtest::loadOneCard());
    panel = zqtest::openShownDemoPanel(&fc);
    QVERIFY(panel);
}

void tst_plotstats::cleanup()
{
    // The panel is destroyed before the simulated card is reset under it.
    panel.reset();
    zqsim::reset();
}

// Takes the first and last scan, both included, that the statistics should cover at this moment. A
// failed check returns from this function only: the calling test is marked as failed but goes on
// with its next line.
void tst_plotstats::compareAll(int first, int last)
{
    const zq7260fp_daqRecord &record = panel->lastAcquisition();
    const QVector<zq7260fp_channelStatistics> &stats = panel->plotTools->statistics();
    QCOMPARE(stats.size(), record.channelCount());
    const QTableWidget *table = panel->plotTools->table()->table();
    QCOMPARE(table->rowCount(), record.channelCount());
    // k is at once the channel's place in the record, its index in the statistics and its table
    // row. That holds only while no channel is hidden, since hidden ones have no row.
    for (int k = 0; k < record.channelCount(); ++k) {
        // The samples come from the plotted curve, so the statistics are checked against what the
        // user sees.
        const QVector<double> y = zqtest::yValues(zqtest::curveOf(panel.get(), record.channels.at(k)));
        QCOMPARE(y.size(), record.scans);
        const zq7260fp_channelStatistics want = expected(y, first, last);
        const zq7260fp_channelStatistics &got = stats.at(k);
        const double scale = std::max(std::fabs(want.minimum), std::fabs(want.maximum));
        QCOMPARE(got.channel, record.channels.at(k));
        QCOMPARE(got.count, want.count);
        // The extremes are samples themselves and are compared directly. The mean, RMS and
        // standard deviation depend on the order of the additions, so they go through near().
        QCOMPARE(got.minimum, want.minimum);
        QCOMPARE(got.maximum, want.maximum);
        QVERIFY2(near(got.mean, want.mean, scale), qPrintable(QString::number(got.mean - want.mean)));
        QVERIFY(near(got.rms, want.rms, scale));
        QVERIFY(near(got.stdDev, want.stdDev, scale));
        QCOMPARE(got.peakToPeak(), want.maximum - want.minimum);

        // The table shows them, and keeps the exact numbers for the copy.
        const auto cell = [&](int column) { return table->item(k, column)->data(CopyRole).toString().toDouble(); };
        QCOMPARE(table->item(k, 0)->text(), zq7260fp_daqRecord::channelName(record.channels.at(k)));
        // cell() reads the number kept for the copy, not the visible text, which is rounded to
        // five digits and would fail these comparisons.
        QCOMPARE(cell(zq7260fp_statisticsPanel::MinimumColumn), want.minimum);
        QCOMPARE(cell(zq7260fp_statisticsPanel::MaximumColumn), want.maximum);
        QVERIFY(near(cell(zq7260fp_statisticsPanel::PeakToPeakColumn), want.maximum - want.minimum, scale));
        QVERIFY(near(cell(zq7260fp_statisticsPanel::MeanColumn), want.mean, scale));
        QVERIFY(near(cell(zq7260fp_statisticsPanel::RmsColumn), want.rms, scale));
        QVERIFY(near(cell(zq7260fp_statisticsPanel::StdDevColumn), want.stdDev, scale));
        // The visible text is checked for this column alone, against the same formatting function.
        QCOMPARE(table->item(k, zq7260fp_statisticsPanel::MaximumColumn)->text(),
                 zq7260fp_plotFormat::significant(want.maximum, "V"));
    }
}

void tst_plotstats::againstTheSamples_data()
{
    QTest::addColumn<QList<int>>("channels");
    QTest::addColumn<int>("scans");
    QTest::newRow("five channels, 100 scans") << QList<int>{0, 4, 9, 24, 25} << 100;
    QTest::newRow("one scan") << QList<int>{0, 7, 25} << 1;
    QTest::newRow("two scans") << QList<int>{3} << 2;
    // Every channel id from 0 to 25, with 630 scans each: 16380 values.
    QList<int> all;
    for (int id = 0; id < 26; ++id)
        all.append(id);
    QTest::newRow("26 x 630") << all << 630;
}

void tst_plotstats::againstTheSamples()
{
    QFETCH(QList<int>, channels);
    QFETCH(int, scans);
    QVERIFY(zqtest::setUp(panel.get(), channels, scans));
    // Chosen before the acquisition, so that the samples are taken with it.
    QTest::keyClick(panel->daqPanel->vrefCombo, Qt::Key_Down); // 4.5 V on Vref
    QVERIFY(zqtest::acquire(panel.get()));
    QCOMPARE(panel->lastAcquisition().scans, scans);
    // No cursor is set, so the range is the whole acquisition.
    compareAll(0, scans - 1);
    if (scans == 1) {
        // One scan: its value is every statistic, with no spread.
        for (const zq7260fp_channelStatistics &s : panel->plotTools->statistics()) {
            QCOMPARE(s.count, 1);
            QCOMPARE(s.stdDev, 0.0);
            QCOMPARE(s.minimum, s.maximum);
            // The square root of a square loses the sign: a single scan of -2 V has a mean of -2
            // and an RMS of 2.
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
    // Ctrl and a click places cursor 2, Shift and a click places cursor 1; in the code they are
    // scan(1) and scan(0).
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ControlModifier, zqtest::canvasPoint(panel->plot, 70 * interval, 0));
    // One cursor: still the whole acquisition.
    compareAll(0, 99);
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, zqtest::canvasPoint(panel->plot, 20 * interval, 0));
    QCOMPARE(cursors->scan(0), 20);
    QCOMPARE(cursors->scan(1), 70);
    // With both cursors set the range runs from one to the other with both ends included, here 51
    // scans.
    compareAll(20, 70);
    // Both on one scan: that scan alone.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, zqtest::canvasPoint(panel->plot, 70 * interval, 0));
    compareAll(70, 70);
    QVERIFY(panel->plotTools->summaryText().startsWith("Scan 70 alone:"));
    // Removed: the whole acquisition again.
    QTest::keyClick(panel.get(), Qt::Key_Delete);
    compareAll(0, 99);
}

// The card's own data: three channels on the clock divider, the cursors on its scans.
void tst_plotstats::onASimulatedCard()
{
    // init() opened a demo panel. It is dropped and another is opened with openPanel(), so that
    // the samples come from the simulated card; record.demo confirms it below.
    panel.reset();
    QVERIFY(zqtest::loadOneCard());
    panel = zqtest::openPanel(&fc);
    QVERIFY(panel);
    panel->show();
    panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(panel.get()));
    QVERIFY(zqtest::setUp(panel.get(), {0, 1, 2}, 200));
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    // With the timer stopped, the loop decides when the card is polled, and the test does not wait
    // for real time.
    panel->pollTimer->stop();
    // Ends when the button springs back at completion, or after 100 polls, so an acquisition that
    // never completes fails the test instead of hanging it.
    for (int i = 0; i < 100 && panel->startContButton->isChecked(); ++i) {
        // Started before each poll, so that the inactive timer checked after the loop shows that
        // timerCallback() stopped it.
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
    // Cursor 1 is put to the right of cursor 2 on purpose: the range must still run from the lower
    // scan to the higher, 40 to 150.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, zqtest::canvasPoint(panel->plot, 150 * interval, 0));
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ControlModifier, zqtest::canvasPoint(panel->plot, 40 * interval, 0));
    QCOMPARE(panel->plotTools->cursors()->scan(0), 150);
    QCOMPARE(panel->plotTools->cursors()->scan(1), 40);
    compareAll(40, 150);
    const QTableWidget *table = panel->plotTools->table()->table();
    for (int k = 0; k < 3; ++k) {
        const QVector<double> y = zqtest::yValues(zqtest::curveOf(panel.get(), record.channels.at(k)));
        // The difference is cursor 2 less cursor 1, whichever comes first in time. With the
        // cursors at scans 40 and 150 the sign would be wrong if it went by position.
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
    // The first click starts the acquisition, and the one poll by hand leaves it in state 1. The
    // second click stops it before it has any scan, and the poll after that completes it.
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->stop();
    panel->timerCallback();
    QCOMPARE(panel->daqState, 1);
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->start();
    panel->timerCallback();
    QVERIFY(!panel->pollTimer->isActive());
    QCOMPARE(panel->lastAcquisition().scans, 0);
    // The channels still have their curves, though these hold no points.
    QCOMPARE(panel->plotCurves().size(), 3);

    // There is an entry per channel even without scans, so the indexes still match the channels.
    // Callers must ask isValid() before using the numbers.
    const QVector<zq7260fp_channelStatistics> &stats = panel->plotTools->statistics();
    QCOMPARE(stats.size(), 3);
    for (const zq7260fp_channelStatistics &s : stats)
        QVERIFY(!s.isValid());
    const QTableWidget *table = panel->plotTools->table()->table();
    QCOMPARE(table->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        // Starts at 1 because column 0 holds the channel's name. The dash is for the eye only: the
        // number kept for the copy is empty, so a pasted table has blank cells instead of text.
        for (int column = 1; column < zq7260fp_statisticsPanel::ColumnCount; ++column) {
            QCOMPARE(table->item(row, column)->text(), zq7260fp_plotFormat::dash());
            QVERIFY(table->item(row, column)->data(CopyRole).toString().isEmpty());
        }
    }
    QCOMPARE(panel->plotTools->summaryText(), QString("The last acquisition has no scans."));
    // No scan to stand on: no cursor, no crash; the readout has no point to name.
    QWidget *canvas = panel->plot->canvas();
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, canvas->rect().center());
    QVERIFY(!panel->plotTools->cursors()->isSet(0));
    zqtest::moveMouse(canvas, canvas->rect().center());
    QVERIFY(!panel->plotTools->summaryText().isEmpty());
    // The header and three rows, each ended by a line break.
    QCOMPARE(panel->plotTools->table()->tableText().count('\n'), 4);
}

void tst_plotstats::rangesOfThePureFunction()
{
    zq7260fp_daqRecord record;
    // The values lie channel after channel: 1, -1, 3, 5 belong to channel 0 and 0, 0, 0, 2 to
    // channel 24.
    record.channels = {0, 24};
    record.scans = 4;
    record.values = {1.0, -1.0, 3.0, 5.0, 0.0, 0.0, 0.0, 2.0};
    // A range given backwards means the same scans, here 1 to 3: channel 0 has -1, 3 and 5 with
    // the sum 7, and channel 24 has 0, 0 and 2.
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
    // Clipped to scans 0 to 3. The squares add up to 36, so the RMS is the square root of 9.
    QCOMPARE(clipped.at(0).count, 4);
    QCOMPARE(clipped.at(0).rms, std::sqrt((1.0 + 1.0 + 9.0 + 25.0) / 4));
    // A range wholly past the last scan is empty. It must not be clipped onto scan 3.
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

void tst_plotstats::computedOncePerCompletionOrCursorMove()
{
    QVERIFY(zqtest::setUp(panel.get(), {0, 1}, 100));
    // Only differences are checked, because opening and setting up the panel may already have
    // counted.
    const int before = panel->plotTools->computations();
    QVERIFY(zqtest::acquire(panel.get()));
    QCOMPARE(panel->plotTools->computations(), before + 1);
    QVERIFY(zqtest::acquire(panel.get()));
    QCOMPARE(panel->plotTools->computations(), before + 2);

    // Repaints, mouse moves, zooms and hiding a curve compute nothing.
    QWidget *canvas = panel->plot->canvas();
    for (int i = 0; i < 20; ++i)
        zqtest::moveMouse(canvas, canvas->rect().center() + QPoint(i * 3, i));
    // 120 is one notch of a mouse wheel.
    zqtest::turnWheel(canvas, canvas->rect().center(), 120);
    panel->plot->replot();
    panel->plotTools->view()->setChannelVisible(1, false);
    panel->plotTools->view()->zoomToFit();
    QCOMPARE(panel->plotTools->computations(), before + 2);

    const double interval = panel->lastAcquisition().scanInterval;
    // The first cursor counts as a move even though the range stays the whole acquisition while it
    // stands alone.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, zqtest::canvasPoint(panel->plot, 30 * interval, 0));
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
    // The table is fetched anew for each check. The lookup is what fills the rows while the window
    // is hidden, so a kept pointer could show old ones.
    QCOMPARE(table()->rowCount(), 3);
    // Channel id 4 is "Ch 5". The rows below close up, so from here on a row number is no longer
    // the channel's place in the record.
    panel->plotTools->view()->setChannelVisible(4, false);
    QCOMPARE(table()->rowCount(), 2);
    QCOMPARE(table()->item(0, 0)->text(), QString("Ch 1"));
    QCOMPARE(table()->item(1, 0)->text(), QString("Gnd"));
    // Still hidden in the next acquisition's table, shown or not.
    QVERIFY(zqtest::acquire(panel.get()));
    // The choice belongs to the channel and not to one acquisition's curve, so new data does not
    // bring the row back.
    QCOMPARE(table()->rowCount(), 2);
    QTest::keyClick(panel.get(), Qt::Key_F8);
    QVERIFY(panel->plotTools->statisticsPanel()->isVisible());
    QCOMPARE(panel->plotTools->table()->table()->rowCount(), 2);
    // The row returns to its place between Ch 1 and Gnd, not to the end.
    panel->plotTools->view()->setChannelVisible(4, true);
    QCOMPARE(table()->rowCount(), 3);
    QCOMPARE(table()->item(1, 0)->text(), QString("Ch 5"));
}

void tst_plotstats::copiedAsTabSeparatedText()
{
    QVERIFY(zqtest::setUp(panel.get(), {0, 24}, 100));
    QVERIFY(zqtest::acquire(panel.get()));
    const double interval = panel->lastAcquisition().scanInterval;
    QWidget *canvas = panel->plot->canvas();
    // Only cursor 1 is set, so the columns for cursor 2 and the difference must stay empty in the
    // copy.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, zqtest::canvasPoint(panel->plot, 25 * interval, 0));

    // Cleared before each way of copying, so that a text left from the previous one cannot pass
    // the check.
    QApplication::clipboard()->clear();
    QTest::mouseClick(panel->plotTools->statisticsSwitch(), Qt::LeftButton);
    QVERIFY(panel->plotTools->statisticsPanel()->isVisible());
    QVERIFY(zqtest::clickButton(panel->plotTools->table(), "Copy"));
    const QString text = QApplication::clipboard()->text();
    QCOMPARE(text, panel->plotTools->table()->tableText());
    // Skipping empty parts drops what follows the last line break, leaving the header and two
    // channels.
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), QString("Channel\tAt cursor 1 (V)\tAt cursor 2 (V)\t%1V (V)\tMinimum (V)\tMaximum (V)\t"
                                  "Peak-to-peak (V)\tMean (V)\tRMS (V)\tStandard deviation (V)")
                              .arg(QChar(0x0394)));
    const QStringList ch1 = lines.at(1).split('\t');
    // Empty fields keep their tabs, so every column stays in its place when pasted. That is why
    // this split does not skip empty parts.
    QCOMPARE(ch1.size(), int(zq7260fp_statisticsPanel::ColumnCount));
    QCOMPARE(ch1.at(0), QString("Ch 1"));
    const QVector<double> y = zqtest::yValues(zqtest::curveOf(panel.get(), 0));
    // The copied number has to read back as the sample. The five digits shown in the table would
    // not be enough.
    QCOMPARE(ch1.at(1).toDouble(), y.at(25));
    QVERIFY(ch1.at(2).isEmpty()); // no cursor 2
    QVERIFY(ch1.at(3).isEmpty());
    // Field 5 is the maximum, after the name, the two cursors, the difference and the minimum.
    QCOMPARE(ch1.at(5).toDouble(), *std::max_element(y.begin(), y.end()));

    // Ctrl+C in the table, and Ctrl+C in the panel while the statistics are shown.
    QApplication::clipboard()->clear();
    QTableWidget *table = panel->plotTools->table()->table();
    // Once with the table as the receiver and once with the panel: both must give the same text as
    // the button.
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), text);
    QApplication::clipboard()->clear();
    QTest::keyClick(panel.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), text);
}

// The switch and its key show the window; closing the window turns the switch off.
void tst_plotstats::windowAndSwitch()
{
    QPushButton *toggle = panel->plotTools->statisticsSwitch();
    QWidget *window = panel->plotTools->statisticsPanel();
    QVERIFY(!window->isVisible());
    QCOMPARE(toggle->text(), QString("OFF"));
    QVERIFY(!toggle->whatsThis().isEmpty());
    QVERIFY(toggle->toolTip().endsWith("(F8)"));
    // The copy action is enabled only while the statistics window is shown, and each change of
    // visibility below is checked with it or with the switch.
    QVERIFY(!panel->plotTools->copyAction()->isEnabled());
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(window->isVisible());
    // It is a window of its own, not a part laid out inside the panel.
    QVERIFY(window->isWindow());
    QCOMPARE(toggle->text(), QString("ON"));
    QVERIFY(panel->plotTools->copyAction()->isEnabled());
    QVERIFY(panel->plotTools->statisticsAction()->isChecked());
    // Closed directly and not through the switch, so the window has to report back for the switch
    // to follow.
    window->close();
    QVERIFY(!window->isVisible());
    QVERIFY(!toggle->isChecked());
    QCOMPARE(toggle->text(), QString("OFF"));
    QVERIFY(!panel->plotTools->copyAction()->isEnabled());
    // The key toggles from either state, and the window and the switch must agree after each
    // press.
    QTest::keyClick(panel.get(), Qt::Key_F8);
    QVERIFY(window->isVisible());
    QVERIFY(toggle->isChecked());
    QTest::keyClick(panel.get(), Qt::Key_F8);
    QVERIFY(!window->isVisible());
    QVERIFY(!toggle->isChecked());
}

// The output of moc is included after the class, because a class with Q_OBJECT is defined in this
// .cpp file.
ZQ_TEST_MAIN(tst_plotstats)
#include "tst_plotstats.moc"
