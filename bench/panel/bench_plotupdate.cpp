// The plot at the start and at the completion of an acquisition, as a user drives them, in demo
// mode and against a simulated card: the panel shown, its own 100 ms poll timer and the event loop
// running. In demo mode a round is a start, a tick that finds the acquisition waiting for its
// trigger, stop, and the tick that completes it with a full simulated set; against the card it is
// a start, the ticks while the card runs, and the tick that finds it done and reads the scans. A
// start is timed from the click until the last paint it caused (until the first tick), a
// completion from the beginning of the completing tick until the last paint it caused (nothing
// pending any more); both are counted in paints of the canvas, of the legend (frame and entries),
// of the scales and of the other controls. Every start and completion must paint the canvas, and
// the legend must be shown with one entry per curve after every completion; a round that painted
// nothing fails the benchmark. The controls' paints are set against the controls whose look the
// completion changed (text, state, enabled, shown, checked or geometry), each of which needs one.
//
// The floors are measured in the same run, round by round between the rounds of the flow, so
// that a machine that slows down or speeds up meanwhile moves both alike. They are measured on a
// second panel's plot: the same plot and canvas class, the window at the panel's size, the legend
// strip with room for as many entries, and plain Qwt curves of the same data that exist already,
// with their legend entries (the run checks that both canvases and legends have the same size):
//   plain        setSamples on every curve and one replot, until painted;
//   raw          setRawSamples over the same arrays, no polygon clipping and no polyline
//                splitting, one replot, until painted;
//   pixel bound  the same curves reduced to first/min/max/last per pixel column and drawn with
//                QPainter::drawPolyline into an image of the canvas size.
// The floor of a start is that plot hiding its curves, with one replot, until painted.
#include "benchpanel.h"

#include "zq7260fp_daqConfigWidget.h"
#include "zq7260fp_fc.h"
#include "zq7260fp_plotLegend.h"
#include "zq7260fp_plotWidget.h"

#include "zqsim.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_led.h"
#include "zq_resources.h"

#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <qwt_painter.h>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_scale_map.h>
#include <qwt_scale_widget.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPolygon>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Rounds = 21;                   // each takes the poll ticks of one acquisition, and every floor once
constexpr qint64 QuietNs = 20 * 1000 * 1000; // no paint for this long: nothing is pending

// A card whose acquisitions run at a fiftieth of their real time: 1 x 16382 runs for about three
// poll ticks, 26 x 630 for one or two, as a user sees the lamp and the count while it runs.
const char OneCard[] = R"({"timeScale": 0.02, "resources": [
    {"descriptor": "VXI0::5::INSTR", "slot": 5, "carrier": {"model": 5500, "slots": [0, "0xC61E"]}}]})";

struct Paints
{
    int canvas = 0;
    int legend = 0; // the legend's frame and everything in it
    int scales = 0;
    int other = 0;          // the controls beside the plot, and the plot's own widget
    QStringList otherNames; // which they were

    void keepMost(const Paints &p)
    {
        canvas = std::max(canvas, p.canvas);
        legend = std::max(legend, p.legend);
        scales = std::max(scales, p.scales);
        if (p.other > other)
            otherNames = p.otherNames;
        other = std::max(other, p.other);
    }
};

// What one window did from a mark on: its paints, and when the last paint or layout ended.
struct Interval
{
    qint64 beginNs = 0;
    qint64 lastWorkEndNs = -1;
    Paints paints;
    bool byMark = false; // begun by a mark, not by a tick

    double ms() const { return lastWorkEndNs < 0 ? 0.0 : (lastWorkEndNs - beginNs) / 1e6; }
};

// The look of every control of a window outside the plot, as far as a paint shows it.
using Looks = QHash<const QWidget *, QString>;

Looks looksOf(const QWidget *window, const QWidget *plot)
{
    Looks looks;
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        if (w == plot || plot->isAncestorOf(w) || !w->isVisible())
            continue;
        QString look = QStringLiteral("%1 %2 %3,%4 %5x%6 %7")
                           .arg(QString::fromLatin1(w->metaObject()->className()))
                           .arg(w->isEnabled())
                           .arg(w->x())
                           .arg(w->y())
                           .arg(w->width())
                           .arg(w->height())
                           .arg(w->hasFocus());
        if (const auto *label = qobject_cast<const QLabel *>(w))
            look += QLatin1Char(' ') + label->text();
        if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            look += QStringLiteral(" %1 %2 %3").arg(button->text()).arg(button->isChecked()).arg(button->isDown());
        if (const auto *lamp = qobject_cast<const zq5500fp_led *>(w))
            look += QStringLiteral(" %1 %2").arg(lamp->value()).arg(lamp->text());
        if (const auto *edit = qobject_cast<const QLineEdit *>(w))
            look += QLatin1Char(' ') + edit->text();
        looks.insert(w, look);
    }
    return looks;
}

// The controls whose look differs, by their class.
QStringList changedControls(const Looks &before, const Looks &after)
{
    QStringList changed;
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        if (before.value(it.key()) != it.value())
            changed.append(QString::fromLatin1(it.key()->metaObject()->className()));
    }
    changed.sort();
    return changed;
}

// Watches one panel window. Every tick of its poll timer begins a new interval, and so does a
// mark. At each tick it notes the controls' looks, outside the interval's time.
class WindowWatch : public EventWatcher
{
public:
    explicit WindowWatch(const BenchApplication &app)
        : m_app(app)
    { }

    void watch(BenchPanel *panel)
    {
        m_window = panel;
        m_plot = panel->plot;
        m_legend = panel->plot->stripLegend();
        m_timer = panel->pollTimer;
    }

    void mark(qint64 ns)
    {
        previous = current;
        current = Interval();
        current.beginNs = ns;
        current.byMark = true;
    }

    int begin(QObject *receiver, QEvent::Type type, qint64) override
    {
        if (type == QEvent::Timer && receiver == m_timer) {
            lookBeforeTick = looksOf(m_window, m_plot);
            if (current.byMark)
                marked = current; // what a start did until the first tick
            mark(m_app.nowNs());
            current.byMark = false;
            ++ticks;
            return 0;
        }
        if ((type != QEvent::Paint && type != QEvent::UpdateRequest && type != QEvent::LayoutRequest)
            || !receiver->isWidgetType())
            return 0;
        auto *widget = static_cast<QWidget *>(receiver);
        if (widget->window() != m_window)
            return 0;
        if (type == QEvent::Paint) {
            if (widget == m_plot->canvas()) {
                ++current.paints.canvas;
            } else if (widget == m_legend || m_legend->isAncestorOf(widget)) {
                ++current.paints.legend;
            } else if (qobject_cast<QwtScaleWidget *>(widget)) {
                ++current.paints.scales;
            } else {
                ++current.paints.other;
                current.paints.otherNames.append(widget->objectName().isEmpty()
                                                     ? QString::fromLatin1(widget->metaObject()->className())
                                                     : widget->objectName());
            }
        }
        return Work;
    }

    void end(int, qint64, qint64 endNs) override
    {
        current.lastWorkEndNs = std::max(current.lastWorkEndNs, endNs);
        lastWorkEndNs = std::max(lastWorkEndNs, endNs);
    }

    Interval current;
    Interval previous; // the one the last mark or tick ended
    Interval marked;   // the last one begun by a mark and ended by a tick
    Looks lookBeforeTick;
    int ticks = 0;
    qint64 lastWorkEndNs = -1;

private:
    enum { Work = 1 };
    const BenchApplication &m_app;
    QWidget *m_window = nullptr;
    QwtPlot *m_plot = nullptr;
    QWidget *m_legend = nullptr;
    QTimer *m_timer = nullptr;
};

// Processes events until the watched window has done no paint or layout work for QuietNs.
void waitQuiet(const BenchApplication &app, const WindowWatch &watch)
{
    const qint64 start = app.nowNs();
    while (app.nowNs() - std::max(start, watch.lastWorkEndNs) < QuietNs)
        QApplication::processEvents();
}

void settle(const BenchApplication &app, const WindowWatch &watch)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    waitQuiet(app, watch);
}

template<typename Done>
bool waitUntil(const BenchApplication &app, Done done)
{
    const qint64 start = app.nowNs();
    while (!done()) {
        if (app.nowNs() - start > 10000LL * 1000 * 1000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The legend entries the user sees; -1 while the legend itself is not shown.
int shownLegendEntries(const BenchPanel &panel)
{
    if (!panel.plot->stripLegend()->isVisible())
        return -1;
    int shown = 0;
    for (const QwtLegendLabel *label : panel.plot->stripLegend()->findChildren<QwtLegendLabel *>())
        shown += label->isVisible() ? 1 : 0;
    return shown;
}

// The dialog as a user leaves it: the first channels of its list checked, the scans set, the
// card set up so.
bool configure(BenchPanel *panel, int channels, int scans)
{
    zq7260fp_daqConfigWidget *dialog = panel->daqPanel;
    dialog->clrAllCh();
    const QList<QCheckBox *> boxes = dialog->findChildren<QCheckBox *>();
    for (int id = 0; id < channels; ++id) {
        const QString name = QString::fromLatin1(zq7260fp_daqConfigWidget::channelNames[id]);
        for (QCheckBox *box : boxes) {
            if (box->text() == name)
                box->click();
        }
    }
    dialog->scans->setValue(scans);
    dialog->setConfig();
    return dialog->selCount == channels && dialog->scans->value() == scans;
}

struct Flow
{
    std::vector<double> startMs;
    std::vector<double> completionMs;
    Paints startPaints; // the most of any round
    Paints completionPaints;
    QStringList changedControls; // the most of any completion
    int ticks = 0;               // the most ticks an acquisition took
    bool legendShown = true;     // after every completion, with one entry per curve
};

// A click as the user's comes: delivered by the event loop, so that what it deletes later is
// deleted when control returns there.
void clickFromEventLoop(QPushButton *button)
{
    QMetaObject::invokeMethod(
        button, [button]() { button->click(); }, Qt::QueuedConnection);
}

// One acquisition as a user makes it. In demo mode: start, the first tick (waiting), stop, the
// completing tick. Against the card: start, and the ticks until the completing one.
// Out of warm-up, a start or completion that painted no canvas fails (the very first start has
// no curves to take away).
bool flowRound(const BenchApplication &app, BenchPanel *panel, WindowWatch *watch, int channels, bool demo, bool warmUp,
               Flow *flow)
{
    settle(app, *watch);
    const int ticks = watch->ticks;
    watch->marked = Interval();
    watch->mark(app.nowNs());
    bool completed = false;
    const QMetaObject::Connection done =
        QObject::connect(panel, &zq7260fp_App::acquisitionCompleted, [&completed]() { completed = true; });
    clickFromEventLoop(panel->startContButton);
    bool ok = waitUntil(app, [&]() { return watch->ticks > ticks; });
    if (ok && demo && !completed) {
        clickFromEventLoop(panel->startContButton); // stopped while waiting: the next tick completes it
    }
    ok = ok && waitUntil(app, [&]() { return completed; });
    QObject::disconnect(done);
    if (!ok)
        return false;
    waitQuiet(app, *watch);
    const Interval started = watch->marked;     // ended by the first tick
    const Interval completion = watch->current; // began with the completing tick
    if (!warmUp && (started.paints.canvas < 1 || completion.paints.canvas < 1)) {
        std::fprintf(stderr, "a %s of %d channels painted no canvas\n",
                     started.paints.canvas < 1 ? "start" : "completion", channels);
        return false;
    }

    flow->startMs.push_back(started.ms());
    flow->completionMs.push_back(completion.ms());
    flow->startPaints.keepMost(started.paints);
    flow->completionPaints.keepMost(completion.paints);
    const QStringList changed = changedControls(watch->lookBeforeTick, looksOf(panel, panel->plot));
    if (changed.size() > flow->changedControls.size())
        flow->changedControls = changed;
    flow->ticks = std::max(flow->ticks, watch->ticks - ticks);
    flow->legendShown = flow->legendShown && shownLegendEntries(*panel) == channels;
    return true;
}

// The floors: plain Qwt curves of the same data on the second panel's plot, attached with their
// legend entries before anything is timed.
class FloorPlot
{
public:
    FloorPlot(const BenchApplication &app, BenchPanel *panel, WindowWatch *watch, const zq7260fp_daqRecord &record)
        : m_app(app)
        , m_panel(panel)
        , m_plot(panel->plot)
        , m_watch(watch)
        , m_record(record)
    {
        m_plot->setAutoReplot(false); // one replot per update, as the floor says
        const int scans = m_record.scans;
        for (int i = 0; i < scans; ++i)
            m_x.push_back(m_record.x(i));
        for (int k = 0; k < m_record.channelCount(); ++k) {
            auto curve = std::make_unique<QwtPlotCurve>(zq7260fp_daqRecord::channelName(m_record.channels[k]));
            curve->setPen(zq7260fp_App::curveColours[k], 0.0, Qt::SolidLine);
            curve->attach(m_plot);
            curve->setSamples(m_x.data(), m_record.channelValues(k), scans);
            m_curves.push_back(std::move(curve));
        }
        m_plot->replot();
        QApplication::processEvents();
    }

    ~FloorPlot()
    {
        m_curves.clear();
        m_plot->replot();
        QApplication::processEvents();
    }

    bool legendShown() const { return shownLegendEntries(*m_panel) == m_record.channelCount(); }
    const Paints &plainPaints() const { return m_plainPaints; }

    // One round of each floor; a floor that painted no canvas gives -1.
    double plainMs()
    {
        return timed(&m_plainPaints, [this]() {
            for (size_t k = 0; k < m_curves.size(); ++k)
                m_curves[k]->setSamples(m_x.data(), m_record.channelValues(int(k)), m_record.scans);
        });
    }

    double rawMs()
    {
        for (auto &curve : m_curves)
            curve->setPaintAttribute(QwtPlotCurve::ClipPolygons, false);
        QwtPainter::setPolylineSplitting(false);
        Paints paints;
        const double ms = timed(&paints, [this]() {
            for (size_t k = 0; k < m_curves.size(); ++k)
                m_curves[k]->setRawSamples(m_x.data(), m_record.channelValues(int(k)), m_record.scans);
        });
        QwtPainter::setPolylineSplitting(true);
        for (auto &curve : m_curves)
            curve->setPaintAttribute(QwtPlotCurve::ClipPolygons, true);
        return ms;
    }

    // An empty canvas: the curves hidden, one replot.
    double hiddenMs()
    {
        Paints paints;
        const double ms = timed(&paints, [this]() {
            for (auto &curve : m_curves)
                curve->setVisible(false);
        });
        for (auto &curve : m_curves)
            curve->setVisible(true);
        m_plot->replot();
        return ms;
    }

    double pixelBoundMs() const
    {
        const QwtScaleMap xMap = m_plot->canvasMap(QwtPlot::xBottom);
        const QwtScaleMap yMap = m_plot->canvasMap(QwtPlot::yLeft);
        QImage image(m_plot->canvas()->size(), QImage::Format_RGB32);
        const QColor background = m_plot->canvasBackground().color();
        QPolygon line;
        const qint64 start = m_app.nowNs();
        QPainter painter(&image);
        painter.fillRect(image.rect(), background);
        // As the canvas clips its painter: the raster engine's cosmetic lines are faster so.
        painter.setClipRect(image.rect());
        for (int k = 0; k < m_record.channelCount(); ++k) {
            reduceToColumns(xMap, yMap, m_record.channelValues(k), &line);
            painter.setPen(QPen(zq7260fp_App::curveColours[k], 0.0));
            painter.drawPolyline(line);
        }
        painter.end();
        return (m_app.nowNs() - start) / 1e6;
    }

private:
    template<typename Update>
    double timed(Paints *paints, Update update)
    {
        settle(m_app, *m_watch);
        m_watch->mark(m_app.nowNs());
        update();
        m_plot->replot();
        waitQuiet(m_app, *m_watch);
        if (m_watch->current.paints.canvas < 1)
            return -1;
        paints->keepMost(m_watch->current.paints);
        return m_watch->current.ms();
    }

    // The points of one curve in pixels, each run of points in one pixel column reduced to its
    // first, lowest, highest and last point in their order.
    void reduceToColumns(const QwtScaleMap &xMap, const QwtScaleMap &yMap, const double *y, QPolygon *line) const
    {
        line->clear();
        const int n = m_record.scans;
        int i = 0;
        while (i < n) {
            const int column = qRound(xMap.transform(m_x[size_t(i)]));
            struct At
            {
                int index;
                int y;
            } first{i, qRound(yMap.transform(y[i]))}, low = first, high = first, last = first;
            for (++i; i < n && qRound(xMap.transform(m_x[size_t(i)])) == column; ++i) {
                const At p{i, qRound(yMap.transform(y[i]))};
                if (p.y < low.y)
                    low = p;
                if (p.y > high.y)
                    high = p;
                last = p;
            }
            At points[4] = {first, low, high, last};
            std::sort(std::begin(points), std::end(points), [](const At &a, const At &b) { return a.index < b.index; });
            for (int p = 0; p < 4; ++p) {
                if (p == 0 || points[p].index != points[p - 1].index)
                    line->append(QPoint(column, points[p].y));
            }
        }
    }

    const BenchApplication &m_app;
    BenchPanel *m_panel;
    QwtPlot *m_plot;
    WindowWatch *m_watch;
    const zq7260fp_daqRecord m_record; // a copy keeps its values
    std::vector<double> m_x;
    std::vector<std::unique_ptr<QwtPlotCurve>> m_curves;
    Paints m_plainPaints;
};

// The floor's plot as the panel's: the window at its size, the legend strip with the same room.
// False, with the reason on standard error, when they still differ.
bool matchFloor(BenchPanel *panel, BenchPanel *floorPanel, int channels)
{
    floorPanel->plot->setLegendRoom(channels);
    floorPanel->resize(panel->size());
    QApplication::processEvents();
    const QSize canvas = panel->plot->canvas()->size();
    const QSize floorCanvas = floorPanel->plot->canvas()->size();
    const QSize legend = panel->plot->stripLegend()->size();
    const QSize floorLegend = floorPanel->plot->stripLegend()->size();
    std::fprintf(stderr,
                 "%d channels: window %dx%d, canvas %dx%d, legend %dx%d; floor's window %dx%d, canvas %dx%d, "
                 "legend %dx%d\n",
                 channels, panel->width(), panel->height(), canvas.width(), canvas.height(), legend.width(),
                 legend.height(), floorPanel->width(), floorPanel->height(), floorCanvas.width(), floorCanvas.height(),
                 floorLegend.width(), floorLegend.height());
    if (panel->size() != floorPanel->size() || canvas != floorCanvas || legend != floorLegend) {
        std::fprintf(stderr, "the floor's plot does not have the panel's sizes\n");
        return false;
    }
    return true;
}

void printCount(const char *what, const char *when, const char *mode, int channels, int scans, int value, double floor)
{
    char figure[96];
    std::snprintf(figure, sizeof figure, "%s paints per %s%s, %d x %d", what, when, mode, channels, scans);
    bench::printFigure(figure, value, floor, 0);
}

// One size: the flow on the panel, then the floors on the second panel, with the same data.
bool measure(BenchApplication &app, BenchPanel *panel, BenchPanel *floorPanel, WindowWatch *watch, bool demo,
             int channels, int scans)
{
    if (!configure(panel, channels, scans)) {
        std::fprintf(stderr, "the dialog does not take %d channels of %d scans\n", channels, scans);
        return false;
    }
    watch->watch(panel);
    Flow flow;
    for (int round = 0; round < 2; ++round) { // warm-up
        if (!flowRound(app, panel, watch, channels, demo, true, &flow))
            return false;
    }
    flow = Flow();
    const zq7260fp_daqRecord record = panel->lastAcquisition();
    if (record.scans != scans || record.channelCount() != channels) {
        std::fprintf(stderr, "the acquisition has %d x %d, not %d x %d\n", record.channelCount(), record.scans,
                     channels, scans);
        return false;
    }
    if (!matchFloor(panel, floorPanel, channels))
        return false;

    FloorPlot floor(app, floorPanel, watch, record);
    std::vector<double> plain, raw, pixel, hidden;
    for (int round = 0; round < Rounds; ++round) {
        watch->watch(panel);
        if (!flowRound(app, panel, watch, channels, demo, false, &flow)) {
            std::fprintf(stderr, "the acquisition of %d x %d did not complete\n", channels, scans);
            return false;
        }
        watch->watch(floorPanel);
        if (!floor.legendShown()) {
            std::fprintf(stderr, "the floor's legend is not shown with %d entries\n", channels);
            return false;
        }
        plain.push_back(floor.plainMs());
        raw.push_back(floor.rawMs());
        pixel.push_back(floor.pixelBoundMs());
        hidden.push_back(floor.hiddenMs());
        if (plain.back() < 0 || raw.back() < 0 || hidden.back() < 0) {
            std::fprintf(stderr, "a floor of %d x %d painted no canvas\n", channels, scans);
            return false;
        }
    }
    const Paints floorPaints = floor.plainPaints();
    if (!flow.legendShown) {
        std::fprintf(stderr, "the legend was not shown with %d entries after a completion\n", channels);
        return false;
    }
    const char *const mode = demo ? "" : ", card";
    std::fprintf(stderr,
                 "%d x %d%s: up to %d ticks an acquisition; at a completion the controls changed: %s; painted: %s\n",
                 channels, scans, mode, flow.ticks, qPrintable(flow.changedControls.join(QLatin1Char(' '))),
                 qPrintable(flow.completionPaints.otherNames.join(QLatin1Char(' '))));

    const double completion = bench::median(flow.completionMs);
    char figure[96];
    std::snprintf(figure, sizeof figure, "completion %d x %d%s (ms), plain floor", channels, scans, mode);
    bench::printFigure(figure, completion, bench::median(plain));
    std::snprintf(figure, sizeof figure, "completion %d x %d%s (ms), raw floor", channels, scans, mode);
    bench::printFigure(figure, completion, bench::median(raw));
    std::snprintf(figure, sizeof figure, "completion %d x %d%s (ms), pixel bound", channels, scans, mode);
    bench::printFigure(figure, completion, bench::median(pixel));
    std::snprintf(figure, sizeof figure, "start %d x %d%s (ms), hidden-curves floor", channels, scans, mode);
    bench::printFigure(figure, bench::median(flow.startMs), bench::median(hidden));
    printCount("canvas", "completion", mode, channels, scans, flow.completionPaints.canvas, floorPaints.canvas);
    printCount("legend", "completion", mode, channels, scans, flow.completionPaints.legend, channels);
    printCount("scale", "completion", mode, channels, scans, flow.completionPaints.scales, floorPaints.scales);
    // Each control whose look the completion changed needs one paint.
    printCount("control", "completion", mode, channels, scans, flow.completionPaints.other,
               flow.changedControls.size());
    printCount("canvas", "start", mode, channels, scans, flow.startPaints.canvas, 1);
    // Entries that go leave the widget behind them to paint; nothing else of the legend.
    printCount("legend", "start", mode, channels, scans, flow.startPaints.legend, 1);
    printCount("scale", "start", mode, channels, scans, flow.startPaints.scales, 0);
    return true;
}

struct Size
{
    int channels;
    int scans;
};

// Every size in one mode, on a panel and a floor panel of their own.
bool measureMode(BenchApplication &app, bool demo, zq7260_fc *fc, const std::vector<Size> &sizes)
{
    std::unique_ptr<BenchPanel> panel;
    if (demo) {
        panel = std::make_unique<BenchPanel>(fc, BenchPanel::Demo{});
    } else {
        bench::answerNextBox("Auto Find");
        panel = std::make_unique<BenchPanel>(fc);
    }
    panel->show();
    // The floor needs no card: its plot is drawn from the bench's own curves.
    BenchPanel floorPanel(fc, BenchPanel::Demo{});
    floorPanel.show();
    WindowWatch watch(app);
    watch.watch(panel.get());
    app.setWatcher(&watch);
    QApplication::processEvents();
    bool ok = true;
    for (const Size &size : sizes) {
        ok = measure(app, panel.get(), &floorPanel, &watch, demo, size.channels, size.scans);
        if (!ok)
            break;
    }
    app.setWatcher(nullptr);
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    BenchApplication app(argc, argv);
    zq_initResources();
    zq7260_fc fc;
    zq5500fp_setModelText(fc.modelText());

    std::vector<Size> sizes = {{1, 630}, {1, 2048}, {1, 8192}, {1, 16382}, {2, 630}, {6, 630}, {13, 630}, {26, 630}};
    // The simulated card's sizes: the two the panel is judged by.
    std::vector<Size> cardSizes = {{1, 16382}, {26, 630}};
    // Sizes given as CHANNELSxSCANS arguments replace both tables; --demo or --card measures one
    // mode alone.
    bool demo = true;
    bool card = true;
    std::vector<Size> given;
    for (const QString &argument : QCoreApplication::arguments().mid(1)) {
        const QStringList parts = argument.split(QLatin1Char('x'));
        if (argument == QLatin1String("--demo"))
            card = false;
        else if (argument == QLatin1String("--card"))
            demo = false;
        else if (parts.size() == 2)
            given.push_back({parts[0].toInt(), parts[1].toInt()});
    }
    if (!given.empty())
        sizes = cardSizes = given;
    if (demo && !measureMode(app, true, &fc, sizes))
        return 1;
    if (!card)
        return 0;
    QString error;
    if (!zqsim::loadSystemFromText(OneCard, &error)) {
        std::fprintf(stderr, "simulated system: %s\n", qPrintable(error));
        return 1;
    }
    return measureMode(app, false, &fc, cardSizes) ? 0 : 1;
}
