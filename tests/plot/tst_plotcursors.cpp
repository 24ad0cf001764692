// The two cursors: placed with Shift+click and Ctrl+click on scans, dragged by their lines while
// the rubber band keeps every other press, their readout of t1, t2, Δt, 1/Δt and each channel's
// volts, removed by key, and kept across acquisitions while their times exist.
#include "zqtest_plot.h"

#include "zqsim.h"
#include "zqtest.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_digitCtrl.h"
#include "zq7260fp_plotCursors.h"
#include "zq7260fp_statisticsPanel.h"
#include "zq7260fp_plotTools.h"
#include "zq_resources.h"

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_plot_zoomer.h>
#include <qwt_scale_map.h>
#include <qwt_text.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>

namespace {

// A scan interval the dialog keeps for three channels.
constexpr double Interval = 2.048e-4;

} // namespace

class tst_plotcursors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void placeBothCursors();
    void readoutOfTheCursors();
    void dragACursorLine();
    void pressAwayFromTheLinesStillZooms();
    void noCursorWithoutScans();
    void removedByKeyAndMenu();
    void keptWhileTheirTimesExist();
    void samplesAxis();
    void secondsToSamples();

private:
    // Ch 1, Ch 5 and Gnd, 100 scans 0.2048 ms apart; returns false when the acquisition failed.
    bool acquireThree();
    QPoint pixelOfScan(int scan, double volts = 0.0) const;
    zq7260fp_plotCursors *cursors() const { return panel->plotTools->cursors(); }

    zq7260_fc fc;
    std::unique_ptr<zqtest::TestPanel> panel;
};

void tst_plotcursors::initTestCase()
{
    zq_initResources();
    zq5500fp_setModelText(fc.modelText());
}

void tst_plotcursors::init()
{
    QVERIFY(zqtest::loadOneCard());
    panel = zqtest::openShownDemoPanel(&fc);
    QVERIFY(panel);
}

void tst_plotcursors::cleanup()
{
    panel.reset();
    zqsim::reset();
}

bool tst_plotcursors::acquireThree()
{
    if (!zqtest::setUp(panel.get(), {0, 4, 24}, 100))
        return false;
    panel->daqPanel->freq->setValue(Interval);
    return panel->daqPanel->freq->doublevalue() == Interval && zqtest::acquire(panel.get())
           && panel->lastAcquisition().scans == 100 && panel->lastAcquisition().scanInterval == Interval;
}

QPoint tst_plotcursors::pixelOfScan(int scan, double volts) const
{
    return zqtest::canvasPoint(panel->plot, scan * Interval, volts);
}

void tst_plotcursors::placeBothCursors()
{
    QVERIFY(acquireThree());
    QWidget *canvas = panel->plot->canvas();
    QSignalSpy changed(cursors(), &zq7260fp_plotCursors::cursorsChanged);
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, pixelOfScan(20, 3.0));
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ControlModifier, pixelOfScan(70, -2.0));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(cursors()->scan(0), 20);
    QCOMPARE(cursors()->scan(1), 70);
    QCOMPARE(cursors()->x(0), 20 * Interval);
    QCOMPARE(cursors()->x(1), 70 * Interval);
    // The clicks placed cursors and zoomed nothing.
    QCOMPARE(panel->zoomer->zoomRectIndex(), 0u);

    // Each is a vertical line on its scan, drawn, and outside the automatic scales.
    for (int c = 0; c < 2; ++c) {
        const QwtPlotMarker *marker = cursors()->marker(c);
        QVERIFY(marker->isVisible());
        QCOMPARE(marker->plot(), panel->plot);
        QCOMPARE(marker->lineStyle(), QwtPlotMarker::VLine);
        QCOMPARE(marker->xValue(), cursors()->x(c));
        QVERIFY(!marker->testItemAttribute(QwtPlotItem::AutoScale));
    }
    QVERIFY(cursors()->marker(0)->label().text().contains("t1 = 4.0960 ms"));

    // Shift+click again moves cursor 1.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, pixelOfScan(35));
    QCOMPARE(cursors()->scan(0), 35);
    QCOMPARE(cursors()->scan(1), 70);
}

// Δt and ΔV against the samples: t2 - t1 of the scans, and each channel's v[70] - v[20].
void tst_plotcursors::readoutOfTheCursors()
{
    QVERIFY(acquireThree());
    QWidget *canvas = panel->plot->canvas();
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, pixelOfScan(20));
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ControlModifier, pixelOfScan(70));

    const QChar delta(0x0394);
    const QString summary = panel->plotTools->summaryText();
    // 50 scans of 0.2048 ms: 10.24 ms, 97.65625 Hz.
    QVERIFY2(summary.contains("t1 = 4.0960 ms"), qPrintable(summary));
    QVERIFY2(summary.contains("t2 = 14.336 ms"), qPrintable(summary));
    QVERIFY2(summary.contains(QString("%1t = 10.240 ms").arg(delta)), qPrintable(summary));
    QVERIFY2(summary.contains(QString("1/%1t = 97.656 Hz").arg(delta)), qPrintable(summary));
    QVERIFY2(summary.startsWith("Scans 20 to 70 (51 scans):"), qPrintable(summary));
    QCOMPARE(panel->plotTools->table()->summaryLabel()->text(), summary);
    QVERIFY(cursors()->marker(1)->label().text().contains(QString("%1t = 10.240 ms").arg(delta)));

    const QTableWidget *table = panel->plotTools->table()->table();
    QCOMPARE(table->rowCount(), 3);
    const QList<int> channels{0, 4, 24};
    for (int row = 0; row < 3; ++row) {
        const QVector<double> y = zqtest::yValues(zqtest::curveOf(panel.get(), channels.at(row)));
        QCOMPARE(y.size(), 100);
        const auto cell = [&](int column) {
            return table->item(row, column)->data(Qt::UserRole + 1).toString().toDouble();
        };
        QCOMPARE(table->item(row, zq7260fp_statisticsPanel::ChannelColumn)->text(),
                 zq7260fp_daqRecord::channelName(channels.at(row)));
        QCOMPARE(cell(zq7260fp_statisticsPanel::Cursor1Column), y.at(20));
        QCOMPARE(cell(zq7260fp_statisticsPanel::Cursor2Column), y.at(70));
        QCOMPARE(cell(zq7260fp_statisticsPanel::DeltaColumn) + 1.0, (y.at(70) - y.at(20)) + 1.0);
    }

    // Cursor 2 before cursor 1: Δt is negative.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ControlModifier, pixelOfScan(10));
    QVERIFY(panel->plotTools->summaryText().contains(QString("%1t = -2.0480 ms").arg(delta)));
    QVERIFY(panel->plotTools->summaryText().startsWith("Scans 10 to 20 (11 scans):"));
}

// A press within a few pixels of a cursor line drags that cursor, not a rubber band.
void tst_plotcursors::dragACursorLine()
{
    QVERIFY(acquireThree());
    QWidget *canvas = panel->plot->canvas();
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, pixelOfScan(20));
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ControlModifier, pixelOfScan(70));
    const int computations = panel->plotTools->computations();

    // Hovering near the line offers the horizontal-resize pointer.
    zqtest::moveMouse(canvas, pixelOfScan(20) + QPoint(2, 0));
    QCOMPARE(canvas->cursor().shape(), Qt::SizeHorCursor);
    zqtest::moveMouse(canvas, pixelOfScan(45));
    QCOMPARE(canvas->cursor().shape(), Qt::CrossCursor);

    zqtest::drag(canvas, Qt::LeftButton, pixelOfScan(20, 4.0) + QPoint(2, 0), pixelOfScan(40, -4.0));
    QCOMPARE(cursors()->scan(0), 40);
    QCOMPARE(cursors()->scan(1), 70);
    QVERIFY(!cursors()->isActive());
    QCOMPARE(panel->zoomer->zoomRectIndex(), 0u);
    // The statistics follow every scan the cursor passed, and only those.
    QVERIFY(panel->plotTools->computations() > computations);
    QVERIFY(panel->plotTools->computations() <= computations + 20);
    QVERIFY(panel->plotTools->summaryText().startsWith("Scans 40 to 70 (31 scans):"));

    // Dragged past the last scan it stops there.
    zqtest::drag(canvas, Qt::LeftButton, pixelOfScan(70), canvas->contentsRect().topRight() + QPoint(-1, 5));
    QCOMPARE(cursors()->scan(1), 99);
}

// The zoomer built after a completion with autoscale still leaves the cursors their presses,
// and a press away from the lines is the zoomer's rubber band.
void tst_plotcursors::pressAwayFromTheLinesStillZooms()
{
    QVERIFY(acquireThree());
    QVERIFY(zqtest::acquire(panel.get())); // a second zoomer, made after the cursors' picker
    QWidget *canvas = panel->plot->canvas();
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, pixelOfScan(20));
    zqtest::drag(canvas, Qt::LeftButton, pixelOfScan(20) + QPoint(1, 0), pixelOfScan(30));
    QCOMPARE(cursors()->scan(0), 30);
    QCOMPARE(panel->zoomer->zoomRectIndex(), 0u);

    zqtest::drag(canvas, Qt::LeftButton, pixelOfScan(25, 5.0), pixelOfScan(80, -5.0));
    QCOMPARE(panel->zoomer->zoomRectIndex(), 1u);
    QCOMPARE(cursors()->scan(0), 30);
    // Zoomed in, the cursor line is elsewhere on the canvas, and still under the mouse's grip.
    const QPoint line = pixelOfScan(30);
    QVERIFY(canvas->contentsRect().contains(line));
    zqtest::drag(canvas, Qt::LeftButton, line, line + QPoint(30, 0));
    QVERIFY(cursors()->scan(0) > 30);
    QCOMPARE(panel->zoomer->zoomRectIndex(), 1u);
}

void tst_plotcursors::noCursorWithoutScans()
{
    QWidget *canvas = panel->plot->canvas();
    QSignalSpy changed(cursors(), &zq7260fp_plotCursors::cursorsChanged);
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, canvas->rect().center());
    QCOMPARE(changed.count(), 0);
    QVERIFY(!cursors()->isSet(0));
    QVERIFY(!cursors()->marker(0)->isVisible());
}

void tst_plotcursors::removedByKeyAndMenu()
{
    QVERIFY(acquireThree());
    QWidget *canvas = panel->plot->canvas();
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, pixelOfScan(20));
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ControlModifier, pixelOfScan(70));
    QSignalSpy changed(cursors(), &zq7260fp_plotCursors::cursorsChanged);
    QTest::keyClick(panel.get(), Qt::Key_Delete);
    QCOMPARE(changed.count(), 1);
    QVERIFY(!cursors()->isSet(0));
    QVERIFY(!cursors()->isSet(1));
    QVERIFY(!cursors()->marker(0)->isVisible());
    QVERIFY(!cursors()->marker(1)->isVisible());
    QVERIFY(panel->plotTools->summaryText().startsWith("All 100 scans:"));
    // Nothing left to remove: no signal.
    QTest::keyClick(panel.get(), Qt::Key_Delete);
    QCOMPARE(changed.count(), 1);

    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, pixelOfScan(20));
    panel->plotTools->removeCursorsAction()->trigger();
    QVERIFY(!cursors()->isSet(0));
}

void tst_plotcursors::keptWhileTheirTimesExist()
{
    QVERIFY(acquireThree());
    QWidget *canvas = panel->plot->canvas();
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, pixelOfScan(20));
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ControlModifier, pixelOfScan(70));

    // The same set-up: both stay, on the same scans; the curves were gone while it ran.
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->stop();
    QVERIFY(panel->plotCurves().isEmpty());
    QVERIFY(cursors()->marker(0)->plot() == panel->plot);
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->start();
    panel->timerCallback();
    QCOMPARE(cursors()->scan(0), 20);
    QCOMPARE(cursors()->scan(1), 70);

    // 50 scans end at 10.035 ms: cursor 2 at 14.336 ms has no scan left and goes.
    panel->daqPanel->scans->setValue(50);
    QVERIFY(zqtest::acquire(panel.get()));
    QCOMPARE(cursors()->scan(0), 20);
    QVERIFY(!cursors()->isSet(1));
    QVERIFY(!cursors()->marker(1)->isVisible());

    // A longer interval: cursor 1's 4.096 ms is scan 10 of 0.4096 ms.
    panel->daqPanel->freq->setValue(2 * Interval);
    QCOMPARE(panel->daqPanel->freq->doublevalue(), 2 * Interval);
    QVERIFY(zqtest::acquire(panel.get()));
    QCOMPARE(cursors()->scan(0), 10);
    QCOMPARE(cursors()->x(0), 10 * 2 * Interval);
}

// Samples on the x axis: the cursors read n1, n2 and Δn; a change to seconds removes them.
void tst_plotcursors::samplesAxis()
{
    QVERIFY(zqtest::setUp(panel.get(), {0}, 60, 2));
    QVERIFY(zqtest::acquire(panel.get()));
    QWidget *canvas = panel->plot->canvas();
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, zqtest::canvasPoint(panel->plot, 12.0, 0.0));
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ControlModifier, zqtest::canvasPoint(panel->plot, 42.0, 0.0));
    const QString summary = panel->plotTools->summaryText();
    QVERIFY2(summary.contains("n1 = 12"), qPrintable(summary));
    QVERIFY2(summary.contains("n2 = 42"), qPrintable(summary));
    QVERIFY2(summary.contains(QString("%1n = 30").arg(QChar(0x0394))), qPrintable(summary));

    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    QVERIFY(zqtest::selectTriggerSource(panel.get(), 0));
    QVERIFY(zqtest::clickButton(panel->daqPanel, "Close"));
    QVERIFY(zqtest::acquire(panel.get()));
    QVERIFY(!cursors()->isSet(0));
    QVERIFY(!cursors()->isSet(1));
}

// Cursors on seconds, then a trigger source that plots samples: 4.096 ms and 14.336 ms are no
// sample numbers, so both cursors go rather than jump to sample 0.
void tst_plotcursors::secondsToSamples()
{
    QVERIFY(acquireThree());
    QWidget *canvas = panel->plot->canvas();
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, pixelOfScan(20));
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ControlModifier, pixelOfScan(70));
    QVERIFY(cursors()->bothSet());

    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    QVERIFY(zqtest::selectTriggerSource(panel.get(), 2));
    QVERIFY(zqtest::clickButton(panel->daqPanel, "Close"));
    QVERIFY(zqtest::acquire(panel.get()));
    QVERIFY(!panel->lastAcquisition().timeAxis());
    QVERIFY(!cursors()->isSet(0));
    QVERIFY(!cursors()->isSet(1));
    QVERIFY(!cursors()->marker(0)->isVisible());
    QVERIFY(!cursors()->marker(1)->isVisible());
    QVERIFY2(!panel->plotTools->summaryText().contains("n1"), qPrintable(panel->plotTools->summaryText()));
}

ZQ_TEST_MAIN(tst_plotcursors)
#include "tst_plotcursors.moc"
