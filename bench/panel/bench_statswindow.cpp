// The statistics window shown beside the panel, against a simulated card: a completion and a step
// of a cursor drag with the window shown, against the same completion and the same drag step with
// it hidden, measured in turns in the same run on the same panel with the same data.
//
// A completion runs as a user has it: the start clicked from the event loop, the panel's own
// 100 ms poll timer ticking until the card is done; it is timed from the beginning of the
// completing tick until the last paint or layout it caused in the panel or in the statistics
// window ended (nothing pending any more). A drag step is one mouse move of cursor 1 (pressed with
// Shift on the canvas, the button held), delivered to the canvas from the top of the event loop
// as the window system's moves are, then timed through the event loop until the last paint or
// layout it caused. A shown round must paint the table and fill one row per channel; a hidden
// round must not paint it; every round must paint the canvas, and every drag step move the cursor
// to another scan. Otherwise the benchmark fails.
#include "benchpanel.h"

#include "zq7260fp_daqConfigWidget.h"
#include "zq7260fp_fc.h"
#include "zq7260fp_plotCursors.h"
#include "zq7260fp_statisticsPanel.h"
#include "zq7260fp_plotTools.h"

#include "zqsim.h"

#include "zq5500fp_app_messages.h"
#include "zq_resources.h"

#include <qwt_plot.h>
#include <qwt_scale_map.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Rounds = 9;                    // of each kind, shown and hidden in turn
constexpr int DragSteps = 30;                // mouse moves per drag round
constexpr int StepPixels = 4;                // between two moves of a drag
constexpr qint64 QuietNs = 20 * 1000 * 1000; // no paint for this long: nothing is pending

const char OneCard[] = R"({"timeScale": 0, "resources": [
    {"descriptor": "VXI0::5::INSTR", "slot": 5, "carrier": {"model": 5500, "slots": [0, "0xC61E"]}}]})";

// Watches the panel's window and the statistics window: every tick of the poll timer begins a
// new interval, and so does a mark; each interval keeps when its last paint or layout ended and
// how often the canvas and the table were painted.
class Watch : public EventWatcher
{
public:
    Watch(BenchPanel *panel, QWidget *statistics, QTableWidget *table)
        : m_panel(panel)
        , m_statistics(statistics)
        , m_table(table)
    { }

    void mark(qint64 ns)
    {
        beginNs = ns;
        endNs = -1;
        canvasPaints = 0;
        tablePaints = 0;
    }

    int begin(QObject *receiver, QEvent::Type type, qint64 ns) override
    {
        if (type == QEvent::Timer && receiver == m_panel->pollTimer) {
            mark(ns);
            ++ticks;
            return 0;
        }
        if ((type != QEvent::Paint && type != QEvent::UpdateRequest && type != QEvent::LayoutRequest)
            || !receiver->isWidgetType())
            return 0;
        auto *widget = static_cast<QWidget *>(receiver);
        const QWidget *window = widget->window();
        if (window != m_panel && window != m_statistics)
            return 0;
        if (type == QEvent::Paint) {
            if (widget == m_panel->plot->canvas())
                ++canvasPaints;
            else if (widget == m_table || m_table->isAncestorOf(widget))
                ++tablePaints;
        }
        return Work;
    }

    void end(int, qint64, qint64 ns) override
    {
        endNs = std::max(endNs, ns);
        lastWorkEndNs = std::max(lastWorkEndNs, ns);
    }

    double ms() const { return endNs < 0 ? 0.0 : (endNs - beginNs) / 1e6; }

    qint64 beginNs = 0;
    qint64 endNs = -1;
    qint64 lastWorkEndNs = -1;
    int canvasPaints = 0;
    int tablePaints = 0;
    int ticks = 0;

private:
    enum { Work = 1 };
    BenchPanel *m_panel;
    QWidget *m_statistics;
    QTableWidget *m_table;
};

// Processes events until neither window has done paint or layout work for QuietNs.
void waitQuiet(const BenchApplication &app, const Watch &watch)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const qint64 start = app.nowNs();
    while (app.nowNs() - std::max(start, watch.lastWorkEndNs) < QuietNs)
        QApplication::processEvents();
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

struct Times
{
    std::vector<double> shown;
    std::vector<double> hidden;
    std::vector<double> &of(bool windowShown) { return windowShown ? shown : hidden; }
};

class Bench
{
public:
    Bench(BenchApplication &app, BenchPanel *panel)
        : m_app(app)
        , m_panel(panel)
        , m_window(panel->plotTools->statisticsPanel())
        , m_watch(panel, m_window, panel->plotTools->table()->table())
    {
        m_app.setWatcher(&m_watch);
    }
    ~Bench() { m_app.setWatcher(nullptr); }

    bool configure(int channels, int scans)
    {
        zq7260fp_daqConfigWidget *dialog = m_panel->daqPanel;
        dialog->clrAllCh();
        const QList<QCheckBox *> boxes = dialog->findChildren<QCheckBox *>();
        for (int id = 0; id < channels; ++id) {
            const QString name = QString::fromLatin1(zq7260fp_daqConfigWidget::channelNames[id]);
            for (QCheckBox *box : boxes) {
                if (box->text() == name)
                    box->click();
            }
        }
        dialog->itri->setCurrentIndex(0); // the clock divider: the card runs at once
        dialog->scans->setValue(scans);
        dialog->setConfig();
        m_channels = channels;
        m_scans = scans;
        return dialog->selCount == channels && dialog->scans->value() == scans;
    }

    // The statistics window shown or hidden through its switch, as the user has it.
    bool showWindow(bool shown)
    {
        m_panel->plotTools->statisticsAction()->setChecked(shown);
        waitQuiet(m_app, m_watch);
        return m_window->isVisible() == shown && m_panel->isVisible();
    }

    bool completion(bool shown, Times *times)
    {
        if (!showWindow(shown))
            return fail("the statistics window is not as asked");
        const int ticks = m_watch.ticks;
        bool completed = false;
        const QMetaObject::Connection done =
            QObject::connect(m_panel, &zq7260fp_App::acquisitionCompleted, [&completed]() { completed = true; });
        QPushButton *start = m_panel->startContButton;
        QMetaObject::invokeMethod(
            start, [start]() { start->click(); }, Qt::QueuedConnection);
        const bool ok = waitUntil(m_app, [&]() { return completed; });
        QObject::disconnect(done);
        if (!ok || m_watch.ticks == ticks)
            return fail("the acquisition did not complete");
        waitQuiet(m_app, m_watch); // the interval began with the completing tick
        if (!checkRound(shown) || m_panel->lastAcquisition().scans != m_scans)
            return false;
        times->of(shown).push_back(m_watch.ms());
        return true;
    }

    // Cursor 2 on the first scan; cursor 1 pressed with Shift at a quarter of the canvas and
    // dragged to the right, one step of StepPixels at a time.
    bool drag(bool shown, Times *times)
    {
        if (!showWindow(shown))
            return fail("the statistics window is not as asked");
        QWidget *canvas = m_panel->plot->canvas();
        const QwtScaleMap map = m_panel->plot->canvasMap(QwtPlot::xBottom);
        zq7260fp_plotCursors *cursors = m_panel->plotTools->cursors();
        const int y = canvas->height() / 2;
        cursors->place(1, 0.0);
        QPoint pos(int(map.transform(m_panel->lastAcquisition().x(m_scans / 4))), y);
        send(canvas, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
        waitQuiet(m_app, m_watch);
        bool ok = cursors->bothSet();
        for (int step = 0; ok && step < DragSteps; ++step) {
            const int scan = cursors->scan(0);
            pos.rx() += StepPixels;
            m_watch.mark(m_app.nowNs());
            send(canvas, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
            waitQuiet(m_app, m_watch);
            if (cursors->scan(0) == scan)
                return fail("a drag step did not move the cursor");
            ok = checkRound(shown);
            times->of(shown).push_back(m_watch.ms());
        }
        send(canvas, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
        waitQuiet(m_app, m_watch);
        return ok;
    }

private:
    bool fail(const char *what) const
    {
        std::fprintf(stderr, "%d x %d: %s (canvas %d, table %d paints, %.3f ms)\n", m_channels, m_scans, what,
                     m_watch.canvasPaints, m_watch.tablePaints, m_watch.ms());
        return false;
    }

    // What the user sees after one completion or step: the canvas painted, and the table painted
    // with one row per channel when the window is shown, not painted when it is hidden.
    bool checkRound(bool shown) const
    {
        if (m_watch.canvasPaints == 0)
            return fail("the canvas was not painted");
        if (!shown)
            return m_watch.tablePaints == 0 || fail("the hidden table was painted");
        if (!m_window->isVisible() || m_watch.tablePaints == 0)
            return fail("the shown table was not painted");
        return m_panel->plotTools->table()->table()->rowCount() == m_channels || fail("the table lacks rows");
    }

    static void send(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
                     Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
    {
        QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, modifiers);
        QApplication::sendEvent(widget, &event);
    }

    BenchApplication &m_app;
    BenchPanel *m_panel;
    QWidget *m_window;
    Watch m_watch;
    int m_channels = 0;
    int m_scans = 0;
};

bool measure(Bench *bench, int channels, int scans)
{
    if (!bench->configure(channels, scans)) {
        std::fprintf(stderr, "the dialog does not take %d channels of %d scans\n", channels, scans);
        return false;
    }
    Times warmUp;
    for (const bool shown : {true, false}) {
        if (!bench->completion(shown, &warmUp) || !bench->drag(shown, &warmUp))
            return false;
    }
    Times completions;
    Times steps;
    for (int round = 0; round < Rounds; ++round) {
        // Which goes first alternates, so that neither always follows the other.
        for (const bool shown : {round % 2 == 0, round % 2 != 0}) {
            if (!bench->completion(shown, &completions) || !bench->drag(shown, &steps))
                return false;
        }
    }
    char figure[96];
    std::snprintf(figure, sizeof figure, "completion %d x %d, statistics shown (ms)", channels, scans);
    bench::printFigure(figure, bench::median(completions.shown), bench::median(completions.hidden));
    std::snprintf(figure, sizeof figure, "cursor drag step %d x %d, statistics shown (ms)", channels, scans);
    bench::printFigure(figure, bench::median(steps.shown), bench::median(steps.hidden));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    BenchApplication app(argc, argv);
    zq_initResources();
    zq7260_fc fc;
    zq5500fp_setModelText(fc.modelText());
    QString error;
    if (!zqsim::loadSystemFromText(OneCard, &error)) {
        std::fprintf(stderr, "simulated system: %s\n", qPrintable(error));
        return 1;
    }
    bench::answerNextBox("Auto Find");
    BenchPanel panel(&fc);
    panel.show();
    QApplication::processEvents();
    Bench bench(app, &panel);
    for (const auto &size : {std::make_pair(26, 630), std::make_pair(1, 16382)}) {
        if (!measure(&bench, size.first, size.second))
            return 1;
    }
    return 0;
}
