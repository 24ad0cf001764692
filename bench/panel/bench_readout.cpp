// Reading the plot: one tracker update as the mouse moves over the canvas (the move delivered
// through the event loop until the tracker has been painted), with the panel's readout and its
// nearest-point search, against a second panel of the same look whose only tracker is a bare
// QwtPlotPicker, for 26 curves of 630 points and 1 curve of 16382 points. Beside it the
// nearest-point search alone against a search of every point, and the statistics of 26 x 630
// against one pass over the same values without the second pass about the mean.
#include "benchpanel.h"

#include "zq7260fp_daqConfigWidget.h"
#include "zq7260fp_fc.h"
#include "zq7260fp_plotLegend.h"
#include "zq7260fp_plotReadout.h"
#include "zq7260fp_channelStatistics.h"
#include "zq7260fp_plotTools.h"

#include "zq5500fp_app_messages.h"
#include "zq_resources.h"

#include <qwt_abstract_legend.h>
#include <qwt_legend.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_picker.h>
#include <qwt_scale_map.h>
#include <qwt_widget_overlay.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

constexpr int Moves = 300; // tracker updates per round
constexpr int Rounds = 5;  // rounds of each panel, taken in turn
constexpr int Searches = 2000;
constexpr int StatisticsRounds = 200;

// The dialog starts with channel 1 alone; all channels through its own slot (so the cases run
// with one channel first).
void configure(BenchPanel *panel, int channels, int scans)
{
    if (channels == zq7260fp_daqConfigWidget::ChannelCount)
        panel->daqPanel->selAllCh();
    panel->daqPanel->scans->setValue(scans);
}

// One demo acquisition through the real flow: started, stopped during the wait (a full set),
// completed by the poll slot, drawn.
bool acquire(BenchPanel *panel, int channels, int scans)
{
    panel->startContButton->click();
    panel->pollTimer->stop();
    panel->startContButton->click();
    panel->pollTimer->start();
    panel->timerCallback();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const QwtPlotItemList curves = panel->plot->itemList(QwtPlotItem::Rtti_PlotCurve);
    return curves.size() == channels && static_cast<const QwtPlotCurve *>(curves.first())->dataSize() == size_t(scans)
           && !panel->pollTimer->isActive();
}

// A path over the whole canvas, crossing the curves at many heights.
std::vector<QPoint> mousePath(const QWidget *canvas)
{
    const QRect area = canvas->contentsRect().adjusted(2, 2, -2, -2);
    std::vector<QPoint> path;
    path.reserve(Moves);
    for (int i = 0; i < Moves; ++i)
        path.emplace_back(area.left() + (i * 37) % area.width(), area.top() + (i * 23) % area.height());
    return path;
}

void sendMove(QWidget *canvas, const QPoint &pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, canvas->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
}

// The tracker's overlay, the visible one, once the first move has shown it.
QWidget *trackerOverlay(QWidget *canvas)
{
    for (QwtWidgetOverlay *overlay : canvas->findChildren<QwtWidgetOverlay *>()) {
        if (overlay->isVisible())
            return overlay;
    }
    return nullptr;
}

struct Tracker
{
    QWidget *canvas = nullptr;
    QWidget *overlay = nullptr;
    PaintCounter *paints = nullptr;
    std::vector<QPoint> path;
};

bool prepare(Tracker *tracker, QWidget *canvas)
{
    tracker->canvas = canvas;
    tracker->path = mousePath(canvas);
    sendMove(canvas, tracker->path.front());
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    tracker->overlay = trackerOverlay(canvas);
    if (!tracker->overlay)
        return false;
    tracker->paints = new PaintCounter(tracker->overlay);
    return true;
}

// The median time of one move until the tracker has been painted, in microseconds.
void round(Tracker *tracker, std::vector<double> *times)
{
    for (const QPoint &pos : tracker->path) {
        const int before = tracker->paints->count;
        QElapsedTimer clock;
        clock.start();
        sendMove(tracker->canvas, pos);
        bench::waitPainted(*tracker->paints, before);
        times->push_back(clock.nsecsElapsed() / 1e3);
    }
}

// Nearest-point search of every point: what the binary search saves.
double everyPointSearch(const QwtPlot *plot, const QPoint &pos)
{
    const QwtScaleMap xMap = plot->canvasMap(QwtPlot::xBottom);
    const QwtScaleMap yMap = plot->canvasMap(QwtPlot::yLeft);
    double best = std::numeric_limits<double>::infinity();
    for (const QwtPlotItem *item : plot->itemList(QwtPlotItem::Rtti_PlotCurve)) {
        const auto *curve = static_cast<const QwtPlotCurve *>(item);
        for (size_t i = 0; i < curve->dataSize(); ++i) {
            const QPointF p = curve->sample(int(i));
            best = std::min(best, std::hypot(xMap.transform(p.x()) - pos.x(), yMap.transform(p.y()) - pos.y()));
        }
    }
    return best;
}

template<typename Search>
double searchUs(const std::vector<QPoint> &path, Search search)
{
    volatile double sink = 0.0;
    std::vector<double> times;
    for (int r = 0; r < 5; ++r) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < Searches; ++i)
            sink = sink + search(path[size_t(i) % path.size()]);
        times.push_back(clock.nsecsElapsed() / 1e3 / Searches);
    }
    return bench::median(times);
}

// The least statistics of every value cost: one pass per channel for the minimum, the maximum,
// the sum and the sum of squares, without the second pass about the mean.
double onePass(const double *values, int count)
{
    double minimum = values[0];
    double maximum = values[0];
    double sum = 0.0;
    double squares = 0.0;
    for (int i = 0; i < count; ++i) {
        minimum = std::min(minimum, values[i]);
        maximum = std::max(maximum, values[i]);
        sum += values[i];
        squares += values[i] * values[i];
    }
    return minimum + maximum + sum + std::sqrt(squares / count);
}

void statistics(const zq7260fp_daqRecord &record)
{
    std::vector<double> times;
    std::vector<double> floors;
    volatile double sink = 0.0;
    for (int r = 0; r < StatisticsRounds; ++r) {
        QElapsedTimer clock;
        clock.start();
        double all = 0.0;
        for (int k = 0; k < record.channelCount(); ++k)
            all += onePass(record.channelValues(k), record.scans);
        floors.push_back(clock.nsecsElapsed() / 1e3);
        sink = sink + all;

        clock.restart();
        const QVector<zq7260fp_channelStatistics> stats = zq7260fp_channelStatistics::compute(record);
        times.push_back(clock.nsecsElapsed() / 1e3);
        sink = sink + stats.first().rms;
    }
    char figure[96];
    std::snprintf(figure, sizeof figure, "statistics, %d x %d (us)", record.channelCount(), record.scans);
    bench::printFigure(figure, bench::median(times), bench::median(floors), 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    zq_initResources();
    zq7260_fc fc;
    zq5500fp_setModelText(fc.modelText());

    // The floor: the same panel without its readout, with a bare tracker in its place.
    BenchPanel panel(&fc, BenchPanel::Demo{});
    BenchPanel floorPanel(&fc, BenchPanel::Demo{});
    floorPanel.plotTools->readout()->setEnabled(false);
    auto *bare = new QwtPlotPicker(QwtPlot::xBottom, QwtPlot::yLeft, QwtPicker::NoRubberBand, QwtPicker::AlwaysOn,
                                   floorPanel.plot->canvas());
    bare->setTrackerPen(QPen(Qt::white));
    panel.show();
    floorPanel.show();
    QApplication::processEvents();

    struct Case
    {
        int channels;
        int scans;
    };
    const Case cases[] = {{1, 16382}, {26, 630}};
    int status = 0;
    for (const Case &c : cases) {
        for (BenchPanel *p : {&panel, &floorPanel})
            configure(p, c.channels, c.scans);
        if (!acquire(&panel, c.channels, c.scans) || !acquire(&floorPanel, c.channels, c.scans)) {
            std::fprintf(stderr, "the acquisition of %d x %d was not plotted\n", c.channels, c.scans);
            status = 1;
            continue;
        }
        // What the user has: the legend shown, the dialogs and the statistics window closed.
        if (!panel.plot->stripLegend()->isVisible() || panel.daqPanel->isVisible()
            || panel.plotTools->statisticsPanel()->isVisible())
            std::fprintf(stderr, "the panel is not as the user has it\n");

        Tracker readout;
        Tracker floor;
        if (!prepare(&readout, panel.plot->canvas()) || !prepare(&floor, floorPanel.plot->canvas())) {
            std::fprintf(stderr, "no tracker was shown\n");
            status = 1;
            continue;
        }
        std::vector<double> readoutTimes;
        std::vector<double> floorTimes;
        round(&readout, &readoutTimes); // warm-up
        round(&floor, &floorTimes);
        readoutTimes.clear();
        floorTimes.clear();
        PaintCounter canvasPaints(panel.plot->canvas());
        for (int r = 0; r < Rounds; ++r) {
            round(&readout, &readoutTimes);
            round(&floor, &floorTimes);
        }
        char figure[96];
        std::snprintf(figure, sizeof figure, "tracker update, %d x %d (us)", c.channels, c.scans);
        bench::printFigure(figure, bench::median(readoutTimes), bench::median(floorTimes), 1);
        std::snprintf(figure, sizeof figure, "canvas paints per tracker update, %d x %d", c.channels, c.scans);
        bench::printFigure(figure, double(canvasPaints.count) / double(readoutTimes.size()), 1.0, 2);

        const QwtPlot *plot = panel.plot;
        const zq7260fp_plotReadout *finder = panel.plotTools->readout();
        const double search =
            searchUs(readout.path, [finder](const QPoint &pos) { return finder->nearestPoint(pos).distance; });
        const double every = searchUs(readout.path, [plot](const QPoint &pos) { return everyPointSearch(plot, pos); });
        std::snprintf(figure, sizeof figure, "nearest-point search, %d x %d (us)", c.channels, c.scans);
        bench::printFigure(figure, search, every, 2);
        // The first search after new data makes the index of the drawn points by column; new data
        // also redraw the tracker once.
        zq7260fp_plotReadout *indexed = panel.plotTools->readout();
        const double first = searchUs(readout.path, [indexed](const QPoint &pos) {
            indexed->dataChanged();
            return indexed->nearestPoint(pos).distance;
        });
        std::snprintf(figure, sizeof figure, "new data: index, tracker and search, %d x %d (us)", c.channels, c.scans);
        bench::printFigure(figure, first, every, 2);

        if (c.channels == 26)
            statistics(panel.lastAcquisition());
    }
    return status;
}
