// The history of the run and the reference, on the real panel in demo mode and on a simulated
// card: the last 20 acquisitions kept with their set-ups, the bound stated to the user, a
// reference kept beyond it; Alt+Left and Alt+Right show a kept acquisition's points bit for bit
// in the plot, with the cursors and statistics on it, and a start returns to the live data; a
// reference with other channels than the acquisition shown, paired by name, dimmed behind it,
// and the volts at the cursors against it in the statistics, a dash where it has no such channel.
#include "zqtest_plot.h"

#include "zqcheck.h"
#include "zqsim.h"
#include "zqtest.h"

#include "zq5500fp_app_messages.h"
#include "zq7260fp_acquisitionHistory.h"
#include "zq7260fp_historyControls.h"
#include "zq7260fp_plotCursors.h"
#include "zq7260fp_plotFormat.h"
#include "zq7260fp_plotTools.h"
#include "zq7260fp_plotView.h"
#include "zq7260fp_plotWidget.h"
#include "zq7260fp_channelScale.h"
#include "zq7260fp_channelScales.h"
#include "zq7260fp_referenceCurves.h"
#include "zq7260fp_statisticsPanel.h"
#include "zq_resources.h"

#include <qwt_plot.h>
#include <qwt_plot_curve.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include <cmath>
#include <cstring>

namespace {

constexpr int CopyRole = Qt::UserRole + 1;

// The demo's volts of list position k of n channels at scan j of s.
double demoVolts(int k, int n, int j, int s)
{
    const double a = std::acos(0.0) * (4 * j) / s;
    return std::sin(a) * ((n - k) * 10.0) / n;
}

// True when both runs of n doubles hold the same bits (a NaN included, and -0 told from 0).
bool sameBits(const double *a, const double *b, int n)
{
    for (int i = 0; i < n; ++i) {
        quint64 x = 0;
        quint64 y = 0;
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        if (x != y)
            return false;
    }
    return true;
}

// The plot shows record: one curve per channel whose points are the record's, bit for bit.
bool showsRecord(zqtest::TestPanel *panel, const zq7260fp_daqRecord &record)
{
    const QList<QwtPlotCurve *> curves = panel->plotCurves();
    ZQ_COMPARE(curves.size(), record.channelCount());
    for (int k = 0; k < record.channelCount(); ++k) {
        const QVector<double> y = zqtest::yValues(curves.at(k));
        const QVector<double> x = zqtest::xValues(curves.at(k));
        ZQ_COMPARE(curves.at(k)->title().text(), zq7260fp_daqRecord::channelName(record.channels.at(k)));
        ZQ_COMPARE(y.size(), record.scans);
        ZQ_VERIFY(sameBits(y.constData(), record.channelValues(k), record.scans));
        QVector<double> wantedX(record.scans);
        for (int i = 0; i < record.scans; ++i)
            wantedX[i] = record.x(i);
        ZQ_COMPARE(x.size(), record.scans);
        ZQ_VERIFY(sameBits(x.constData(), wantedX.constData(), record.scans));
    }
    // The cursors and the statistics are those of the record.
    ZQ_COMPARE(panel->plotTools->cursors()->record().sequence, record.sequence);
    ZQ_COMPARE(panel->plotTools->statistics().size(), record.channelCount());
    return true;
}

} // namespace

class tst_plothistory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lastTwentyKept();
    void referenceKeptBeyondTwenty();
    void browsing_data();
    void browsing();
    void referenceOfOtherChannels();
    void referenceCleared();
    void referenceInChannelUnits();
    void referenceScan_data();
    void referenceScan();

private:
    [[nodiscard]] bool openCardPanel();
    // One whole acquisition: in demo mode stopped during the wait (a full set at once), on the
    // card polled until it completes.
    [[nodiscard]] bool acquireOnce();
    void browse(Qt::Key key) { QTest::keyClick(panel.get(), key, Qt::AltModifier); }
    zq7260fp_historyControls *history() const { return panel->historyControls(); }

    zq7260_fc fc;
    std::unique_ptr<zqtest::TestPanel> panel;
};

void tst_plothistory::initTestCase()
{
    zq_initResources();
    zq5500fp_setModelText(fc.modelText());
}

void tst_plothistory::init()
{
    QVERIFY(zqtest::loadOneCard());
    panel = zqtest::openShownDemoPanel(&fc);
    QVERIFY(panel);
}

void tst_plothistory::cleanup()
{
    panel.reset();
    zqsim::reset();
}

bool tst_plothistory::openCardPanel()
{
    panel.reset();
    ZQ_VERIFY(zqtest::loadOneCard());
    panel = zqtest::openPanel(&fc);
    ZQ_VERIFY(panel);
    panel->show();
    panel->activateWindow();
    ZQ_VERIFY(QTest::qWaitForWindowActive(panel.get()));
    return true;
}

bool tst_plothistory::acquireOnce()
{
    if (panel->d_demo)
        return zqtest::acquire(panel.get());
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->stop();
    for (int i = 0; i < 1000 && panel->startContButton->isChecked(); ++i) {
        panel->pollTimer->start();
        panel->timerCallback();
    }
    ZQ_VERIFY(!panel->pollTimer->isActive());
    ZQ_VERIFY(panel->lastAcquisition().hasData());
    return true;
}

// 22 acquisitions: the last 20 are kept, each with its set-up and scans; the bound is stated.
void tst_plothistory::lastTwentyKept()
{
    QVERIFY(zqtest::setUp(panel.get(), {0}, 10));
    QVector<zq7260fp_daqRecord> done;
    for (int n = 1; n <= 22; ++n) {
        panel->daqPanel->scans->setValue(10 + n);
        QVERIFY(acquireOnce());
        done.append(panel->lastAcquisition());
    }
    const zq7260fp_acquisitionHistory &kept = history()->history();
    QCOMPARE(kept.count(), 20);
    for (int i = 0; i < 20; ++i) {
        const zq7260fp_daqRecord &entry = kept.at(i).record;
        const zq7260fp_daqRecord &original = done.at(i + 2);
        QCOMPARE(entry.sequence, i + 3);
        QCOMPARE(entry.scans, 13 + i);
        QCOMPARE(entry.scansAsked, original.scansAsked);
        QCOMPARE(entry.scanInterval, original.scanInterval);
        QCOMPARE(entry.started, original.started);
        QCOMPARE(entry.values, original.values);
    }
    QVERIFY(kept.bytes() <= kept.maxBytes());
    const QString bound = history()->boundText();
    QVERIFY2(bound.contains("last 20 acquisitions") && bound.contains("4.0 MiB") && bound.contains("now 20 in"),
             qPrintable(bound));
    QVERIFY(history()->backAction()->toolTip().contains(bound));
    QVERIFY(history()->label()->toolTip().contains(bound));
}

// The reference pinned at the first acquisition stays through 21 more.
void tst_plothistory::referenceKeptBeyondTwenty()
{
    QVERIFY(acquireOnce());
    const zq7260fp_daqRecord first = panel->lastAcquisition();
    history()->useAsReferenceAction()->trigger();
    for (int n = 2; n <= 22; ++n)
        QVERIFY(acquireOnce());
    const zq7260fp_acquisitionHistory &kept = history()->history();
    QCOMPARE(kept.count(), 21);
    QCOMPARE(kept.referenceIndex(), 0);
    QCOMPARE(kept.reference()->record.sequence, 1);
    QCOMPARE(kept.reference()->record.values, first.values);
    QCOMPARE(kept.at(1).record.sequence, 3);
    QCOMPARE(kept.at(20).record.sequence, 22);
    QVERIFY(history()->label()->text().contains("Reference: Acquisition 1"));
}

void tst_plothistory::browsing_data()
{
    QTest::addColumn<bool>("card");
    QTest::newRow("demo") << false;
    QTest::newRow("simulated card") << true;
}

// Three acquisitions of different set-ups, browsed back and forth.
void tst_plothistory::browsing()
{
    QFETCH(bool, card);
    if (card)
        QVERIFY(openCardPanel());
    const QList<QList<int>> channels{{0}, {0, 1, 2}, {1, 3}};
    const QList<int> scans{50, 80, 30};
    QVector<zq7260fp_daqRecord> done;
    for (int n = 0; n < 3; ++n) {
        QVERIFY(zqtest::setUp(panel.get(), channels.at(n), scans.at(n)));
        QVERIFY(acquireOnce());
        done.append(panel->lastAcquisition());
        QVERIFY(!history()->isBrowsing());
        QVERIFY(history()->label()->isHidden());
    }
    const auto shows = [&](int n) -> bool {
        ZQ_VERIFY(history()->isBrowsing());
        ZQ_COMPARE(history()->shownIndex(), n);
        ZQ_VERIFY(showsRecord(panel.get(), done.at(n)));
        ZQ_VERIFY(!history()->label()->isHidden());
        ZQ_VERIFY(history()->label()->text().startsWith(
            QString("History %1 of 3: Acquisition %2, ").arg(n + 1).arg(done.at(n).sequence)));
        return true;
    };
    browse(Qt::Key_Left);
    QVERIFY(shows(1));
    browse(Qt::Key_Left);
    QVERIFY(shows(0));
    browse(Qt::Key_Left); // the oldest: stays
    QVERIFY(shows(0));
    // The cursors stand on the browsed acquisition's scans.
    QWidget *canvas = panel->plot->canvas();
    const double x = done.at(0).x(20);
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, zqtest::canvasPoint(panel->plot, x, 0));
    QCOMPARE(panel->plotTools->cursors()->scan(0), 20);
    const QTableWidget *table = panel->plotTools->table()->table();
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, zq7260fp_statisticsPanel::Cursor1Column)->data(CopyRole).toDouble(),
             done.at(0).channelValues(0)[20]);
    browse(Qt::Key_Right);
    QVERIFY(shows(1));
    browse(Qt::Key_Right);
    QVERIFY(shows(2));
    browse(Qt::Key_Right); // the newest: stays
    QVERIFY(shows(2));
    browse(Qt::Key_Left);
    QVERIFY(shows(1));

    // A start returns to the live data.
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    QVERIFY(!history()->isBrowsing());
    QVERIFY(history()->label()->isHidden());
    // Not while it runs.
    browse(Qt::Key_Left);
    QVERIFY(!history()->isBrowsing());
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->stop();
    for (int i = 0; i < 1000 && panel->acquisition().isRunning(); ++i) {
        panel->pollTimer->start();
        panel->timerCallback();
    }
    QVERIFY(!panel->acquisition().isRunning());
}

// A reference of Ch 1..Ch 3 against an acquisition of Ch 2..Ch 4: Ch 2 and Ch 3 pair, by name,
// in the colours of the shown curves they pair with, dimmed, behind them; the statistics give
// the volts at the cursors less the reference's, computed here from the demo's formula, and a
// dash for Ch 4, which the reference lacks.
void tst_plothistory::referenceOfOtherChannels()
{
    constexpr int S = 100;
    QVERIFY(zqtest::setUp(panel.get(), {0, 1, 2}, S));
    QVERIFY(acquireOnce());
    history()->useAsReferenceAction()->trigger();
    QVERIFY(history()->clearReferenceAction()->isEnabled());
    QVERIFY(zqtest::setUp(panel.get(), {1, 2, 3}, S));
    QVERIFY(acquireOnce());

    const QList<QwtPlotCurve *> live = panel->plotCurves();
    QCOMPARE(live.size(), 3);
    const QList<QwtPlotCurve *> reference = history()->referenceCurves()->curves();
    QCOMPARE(reference.size(), 2);
    QCOMPARE(reference.at(0)->title().text(), QString("Ch 2"));
    QCOMPARE(reference.at(1)->title().text(), QString("Ch 3"));
    for (int r = 0; r < 2; ++r) {
        QwtPlotCurve *curve = reference.at(r);
        QCOMPARE(curve->pen().color(), zq7260fp_referenceCurves::dimmed(live.at(r)->pen().color()));
        QVERIFY(curve->pen().color().alpha() < 255);
        QVERIFY(curve->z() < live.at(r)->z());
        QVERIFY(curve->plot() == panel->plot);
        QVERIFY(curve->isVisible());
        QVERIFY(!curve->testItemAttribute(QwtPlotItem::Legend));
        QVERIFY(!curve->testItemAttribute(QwtPlotItem::AutoScale));
        // The reference's own points: Ch 2 was list position 1 of 3, Ch 3 position 2.
        const QVector<double> y = zqtest::yValues(curve);
        QCOMPARE(y.size(), S);
        for (int j = 0; j < S; ++j)
            QCOMPARE(y.at(j), demoVolts(r + 1, 3, j, S));
    }
    // Not among the curves the readout, the legend and the cursors look at.
    for (QwtPlotItem *item : panel->plot->itemList(QwtPlotItem::Rtti_PlotCurve))
        QVERIFY(!reference.contains(static_cast<QwtPlotCurve *>(item)));

    QWidget *canvas = panel->plot->canvas();
    const zq7260fp_daqRecord &shown = panel->lastAcquisition();
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, zqtest::canvasPoint(panel->plot, shown.x(10), 0));
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ControlModifier, zqtest::canvasPoint(panel->plot, shown.x(60), 0));
    QCOMPARE(panel->plotTools->cursors()->scan(0), 10);
    QCOMPARE(panel->plotTools->cursors()->scan(1), 60);
    const QTableWidget *table = panel->plotTools->table()->table();
    QVERIFY(!table->isColumnHidden(zq7260fp_statisticsPanel::ReferenceDelta1Column));
    QVERIFY(!table->isColumnHidden(zq7260fp_statisticsPanel::ReferenceDelta2Column));
    QCOMPARE(table->rowCount(), 3);
    const int cursorScans[2] = {10, 60};
    for (int c = 0; c < 2; ++c) {
        const int column = zq7260fp_statisticsPanel::ReferenceDelta1Column + c;
        const int j = cursorScans[c];
        // Ch 2: live position 0, reference position 1; Ch 3: live 1, reference 2.
        const double ch2 = demoVolts(0, 3, j, S) - demoVolts(1, 3, j, S);
        const double ch3 = demoVolts(1, 3, j, S) - demoVolts(2, 3, j, S);
        QCOMPARE(table->item(0, column)->data(CopyRole).toDouble(), ch2);
        QCOMPARE(table->item(1, column)->data(CopyRole).toDouble(), ch3);
        QCOMPARE(table->item(0, column)->text(), zq7260fp_plotFormat::significant(ch2, "V"));
        QCOMPARE(table->item(2, zq7260fp_statisticsPanel::ChannelColumn)->text(), QString("Ch 4"));
        QCOMPARE(table->item(2, column)->text(), zq7260fp_plotFormat::dash());
        QVERIFY(table->item(2, column)->data(CopyRole).toString().isEmpty());
    }
    // Worked by hand at scan 10 of 100: a = pi/2 * 40/100 = 0.2 pi, sin a = 0.587785...; Ch 2 is
    // 10 V against 20/3 V of amplitude, a difference of 10/3 sin a = 1.959284 V.
    QVERIFY(std::fabs(table->item(0, zq7260fp_statisticsPanel::ReferenceDelta1Column)->data(CopyRole).toDouble()
                      - 1.9592841)
            < 1e-6);
    const QString copied = panel->plotTools->table()->tableText();
    QVERIFY(copied.section('\n', 0, 0).endsWith(QString("\t%1V against reference at cursor 2 (V)").arg(QChar(0x0394))));

    // Hiding Ch 3 in the legend hides its reference curve too.
    panel->plotTools->view()->setChannelVisible(2, false);
    QVERIFY(!history()->referenceCurves()->curves().at(1)->isVisible());
    QVERIFY(history()->referenceCurves()->curves().at(0)->isVisible());
}

void tst_plothistory::referenceCleared()
{
    QVERIFY(acquireOnce());
    QVERIFY(!history()->clearReferenceAction()->isEnabled());
    history()->useAsReferenceAction()->trigger();
    QCOMPARE(history()->referenceCurves()->curves().size(), 1);
    const QTableWidget *table = panel->plotTools->table()->table();
    QVERIFY(!table->isColumnHidden(zq7260fp_statisticsPanel::ReferenceDelta1Column));
    history()->clearReferenceAction()->trigger();
    QVERIFY(history()->referenceCurves()->curves().isEmpty());
    QVERIFY(table->isColumnHidden(zq7260fp_statisticsPanel::ReferenceDelta1Column));
    QVERIFY(table->isColumnHidden(zq7260fp_statisticsPanel::ReferenceDelta2Column));
    QVERIFY(!history()->clearReferenceAction()->isEnabled());
    QVERIFY(history()->label()->isHidden());
}

// A scaled channel shows its reference in its own unit: the curve and the differences at the
// cursors take the reference's volts through the channel's scaling.
void tst_plothistory::referenceInChannelUnits()
{
    constexpr int S = 100;
    QVERIFY(zqtest::setUp(panel.get(), {0}, S));
    QVERIFY(acquireOnce());
    history()->useAsReferenceAction()->trigger();
    const auto celsius = zq7260fp_channelScale::make(100.0, -50.0, QStringLiteral("\u00b0C"));
    QVERIFY(celsius.has_value());
    zq7260fp_channelScales scales;
    QVERIFY(scales.set(0, *celsius));
    panel->plotTools->setScales(scales);
    QVERIFY(acquireOnce());

    const QList<QwtPlotCurve *> reference = history()->referenceCurves()->curves();
    QCOMPARE(reference.size(), 1);
    const QVector<double> y = zqtest::yValues(reference.at(0));
    QCOMPARE(y.size(), S);
    for (int j = 0; j < S; ++j)
        QCOMPARE(y.at(j), celsius->apply(demoVolts(0, 1, j, S)));

    QWidget *canvas = panel->plot->canvas();
    const zq7260fp_daqRecord &shown = panel->lastAcquisition();
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, zqtest::canvasPoint(panel->plot, shown.x(10), 0));
    QCOMPARE(panel->plotTools->cursors()->scan(0), 10);
    const QTableWidget *table = panel->plotTools->table()->table();
    // The same demo volts twice: the difference in degrees is 0, not the offset.
    const double live = celsius->apply(demoVolts(0, 1, 10, S));
    QCOMPARE(table->item(0, zq7260fp_statisticsPanel::ReferenceDelta1Column)->data(CopyRole).toDouble(),
             live - celsius->apply(demoVolts(0, 1, 10, S)));
}

void tst_plothistory::referenceScan_data()
{
    QTest::addColumn<int>("shownTrigger"); // 0 the clock divider (seconds), 2 software (samples)
    QTest::addColumn<double>("shownInterval");
    QTest::addColumn<int>("referenceTrigger");
    QTest::addColumn<double>("referenceInterval");
    QTest::addColumn<int>("referenceScans");
    QTest::addColumn<int>("scan");
    QTest::addColumn<int>("expected");
    QTest::newRow("same timing") << 0 << 1.024e-3 << 0 << 1.024e-3 << 100 << 37 << 37;
    QTest::newRow("reference twice as slow") << 0 << 1.024e-3 << 0 << 2.048e-3 << 100 << 38 << 19;
    QTest::newRow("between two of the reference") << 0 << 1.024e-3 << 0 << 3.072e-3 << 100 << 4 << 1;
    QTest::newRow("reference twice as fast") << 0 << 51.2e-6 << 0 << 25.6e-6 << 100 << 40 << 80;
    QTest::newRow("beyond the reference") << 0 << 1.024e-3 << 0 << 1.024e-3 << 30 << 30 << -1;
    QTest::newRow("last of the reference") << 0 << 1.024e-3 << 0 << 1.024e-3 << 30 << 29 << 29;
    QTest::newRow("samples") << 2 << 1.024e-3 << 2 << 5e-3 << 100 << 99 << 99;
    QTest::newRow("seconds against samples") << 0 << 1.024e-3 << 2 << 1.024e-3 << 100 << 5 << -1;
    QTest::newRow("no cursor") << 0 << 1.024e-3 << 0 << 1.024e-3 << 100 << -1 << -1;
    QTest::newRow("reference without scans") << 0 << 1.024e-3 << 0 << 1.024e-3 << 0 << 0 << -1;
}

// The reference's scan at a cursor is the one at the cursor's time (the nearest), or sample.
void tst_plothistory::referenceScan()
{
    QFETCH(int, shownTrigger);
    QFETCH(double, shownInterval);
    QFETCH(int, referenceTrigger);
    QFETCH(double, referenceInterval);
    QFETCH(int, referenceScans);
    QFETCH(int, scan);
    QFETCH(int, expected);
    zq7260fp_daqRecord shown;
    shown.channels = {0};
    shown.triggerSource = shownTrigger;
    shown.scanInterval = shownInterval;
    shown.scans = 100;
    shown.values = QVector<double>(100, 1.0);
    zq7260fp_daqRecord reference;
    reference.channels = {0};
    reference.triggerSource = referenceTrigger;
    reference.scanInterval = referenceInterval;
    reference.scans = referenceScans;
    reference.values = QVector<double>(referenceScans, 2.0);
    QCOMPARE(zq7260fp_statisticsPanel::referenceScan(shown, scan, reference), expected);
}

QTEST_MAIN(tst_plothistory)

#include "tst_plothistory.moc"
