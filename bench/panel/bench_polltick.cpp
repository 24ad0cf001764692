// One poll tick in which nothing changed: the acquisition waits for its trigger, so the state
// and the count stay as they are. The ticks come from the panel's own poll timer through the
// event loop (at a shorter interval, so that many of them fit into a short run), each timed from
// the delivery of its timer event to the end of it, in demo mode and against a simulated card.
// The floor is the same timer delivering its ticks to an empty slot instead. Beside, the paint
// events of the status lamp and the scan counter over all those ticks, which must be none,
// against a lamp repainted on every tick.
#include "benchpanel.h"

#include "zq7260fp_daqConfigWidget.h"
#include "zq7260fp_fc.h"

#include "zqsim.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_led.h"
#include "zq_resources.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {

constexpr int Ticks = 2000;

const char OneCard[] = R"({"timeScale": 0, "resources": [
    {"descriptor": "VXI0::5::INSTR", "slot": 5, "carrier": {"model": 5500, "slots": [0, "0xC61E"]}}]})";

// Times the ticks of one timer and counts the paints of two widgets.
class TickWatch : public EventWatcher
{
public:
    TickWatch(QTimer *timer, QWidget *lamp, QWidget *counter)
        : m_timer(timer)
        , m_lamp(lamp)
        , m_counter(counter)
    { }

    int begin(QObject *receiver, QEvent::Type type, qint64) override
    {
        if (type == QEvent::Timer && receiver == m_timer)
            return Tick;
        if (type == QEvent::Paint) {
            lampPaints += receiver == m_lamp ? 1 : 0;
            counterPaints += receiver == m_counter ? 1 : 0;
        }
        return 0;
    }

    void end(int what, qint64 beginNs, qint64 endNs) override
    {
        if (what == Tick)
            tickUs.push_back((endNs - beginNs) / 1e3);
    }

    std::vector<double> tickUs;
    int lampPaints = 0;
    int counterPaints = 0;

private:
    enum { Tick = 1 };
    QTimer *m_timer;
    QWidget *m_lamp;
    QWidget *m_counter;
};

struct Result
{
    double tickUs = 0;      // the panel's poll
    double emptyTickUs = 0; // the same timer, an empty slot
    int lampPaints = 0;
    int counterPaints = 0;
};

// Runs the event loop until the watch has seen that many more ticks.
bool runTicks(const TickWatch &watch, int ticks)
{
    const size_t until = watch.tickUs.size() + size_t(ticks);
    QElapsedTimer clock;
    clock.start();
    while (watch.tickUs.size() < until) {
        if (clock.elapsed() > 60000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Starts an acquisition that waits for its trigger, lets the first tick show that, then times
// the ticks that follow, and as many of the same timer delivered to an empty slot.
bool idleTicks(BenchApplication *app, BenchPanel *panel, Result *r)
{
    panel->show();
    QApplication::processEvents();
    panel->startContButton->click();
    panel->pollTimer->setInterval(0); // the panel's timer, ticking as fast as the loop allows
    TickWatch watch(panel->pollTimer, panel->daqLed, panel->scansLabel);
    app->setWatcher(&watch);
    bool ok = runTicks(watch, 10); // the lamp and the counter show the wait
    watch.tickUs.clear();
    watch.lampPaints = 0;
    watch.counterPaints = 0;

    ok = ok && runTicks(watch, Ticks);
    r->tickUs = bench::median(watch.tickUs);
    r->lampPaints = watch.lampPaints;
    r->counterPaints = watch.counterPaints;
    if (panel->daqState != 1) {
        std::fprintf(stderr, "the acquisition did not wait (state %d)\n", int(panel->daqState));
        ok = false;
    }

    // The floor: the same timer and event loop, an empty slot.
    QObject::disconnect(panel->pollTimer, &QTimer::timeout, panel, &zq7260fp_App::timerCallback);
    QObject receiver;
    QObject::connect(panel->pollTimer, &QTimer::timeout, &receiver, []() {});
    watch.tickUs.clear();
    ok = ok && runTicks(watch, Ticks);
    r->emptyTickUs = bench::median(watch.tickUs);
    QObject::disconnect(panel->pollTimer, &QTimer::timeout, &receiver, nullptr);
    QObject::connect(panel->pollTimer, &QTimer::timeout, panel, &zq7260fp_App::timerCallback);
    app->setWatcher(nullptr);

    panel->pollTimer->setInterval(zq7260fp_App::PollIntervalMs);
    panel->startContButton->click();
    panel->timerCallback();
    return ok;
}

// What a lamp repainted on every tick would cost in paint events.
int repaintedLamp(zq5500fp_led *lamp)
{
    PaintCounter paints(lamp);
    for (int i = 0; i < Ticks; ++i)
        lamp->repaint();
    return paints.count;
}

} // namespace

int main(int argc, char *argv[])
{
    BenchApplication app(argc, argv);
    zq_initResources();
    zq7260_fc fc;
    zq5500fp_setModelText(fc.modelText());

    Result demo;
    int floorPaints = 0;
    {
        BenchPanel panel(&fc, BenchPanel::Demo{});
        if (!idleTicks(&app, &panel, &demo))
            return 1;
        floorPaints = repaintedLamp(panel.daqLed);
    }

    Result real;
    QString error;
    if (!zqsim::loadSystemFromText(OneCard, &error)) {
        std::fprintf(stderr, "simulated system: %s\n", qPrintable(error));
        return 1;
    }
    {
        bench::answerNextBox("Auto Find");
        BenchPanel panel(&fc);
        // Waiting for a software trigger: the card stays in state 1.
        panel.daqPanel->itri->setCurrentIndex(2);
        panel.daqPanel->setConfig();
        if (!idleTicks(&app, &panel, &real))
            return 1;
    }

    bench::printFigure("idle poll tick, demo (us)", demo.tickUs, demo.emptyTickUs);
    bench::printFigure("idle poll tick, simulated card (us)", real.tickUs, real.emptyTickUs);
    char figure[96];
    std::snprintf(figure, sizeof figure, "lamp paints in %d idle ticks", 2 * Ticks);
    bench::printFigure(figure, demo.lampPaints + real.lampPaints, 2.0 * floorPaints, 0);
    std::snprintf(figure, sizeof figure, "counter paints in %d idle ticks", 2 * Ticks);
    bench::printFigure(figure, demo.counterPaints + real.counterPaints, 2.0 * floorPaints, 0);
    return demo.lampPaints + real.lampPaints == 0 ? 0 : 1;
}
