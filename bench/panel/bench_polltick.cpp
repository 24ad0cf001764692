// One poll tick in which nothing changed: the acquisition waits for its trigger, so the state
// and the count stay as they are. Its time, in demo mode and against a simulated card, against a
// millisecond; and the paint events of the status lamp and the scan counter over many such
// ticks, which must be none, against a lamp repainted on every tick.
#include "benchpanel.h"

#include "zq7260fp_daqconfig.h"
#include "zq7260fp_fc.h"

#include "zqsim.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_led.h"
#include "zq_resources.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {

constexpr int Ticks = 2000;

const char OneCard[] = R"({"timeScale": 0, "resources": [
    {"descriptor": "VXI0::5::INSTR", "slot": 5, "carrier": {"model": 5500, "slots": [0, "0xC61E"]}}]})";

struct Result
{
    double tickUs = 0;
    int lampPaints = 0;
    int labelPaints = 0;
};

// Starts an acquisition that waits for its trigger, lets the first tick show that, then times
// the ticks that follow.
Result idleTicks(BenchPanel *panel)
{
    panel->show();
    QApplication::processEvents();
    panel->startContButton->click();
    panel->pollTimer->stop();
    panel->timerCallback();
    QApplication::processEvents();

    PaintCounter lamp(panel->daqLed);
    PaintCounter label(panel->scansLabel);
    std::vector<double> times;
    times.reserve(Ticks);
    for (int i = 0; i < Ticks; ++i) {
        QElapsedTimer clock;
        clock.start();
        panel->timerCallback();
        times.push_back(clock.nsecsElapsed() / 1e3);
        if (i % 100 == 0)
            QApplication::processEvents(); // any update requested would be painted here
    }
    QApplication::processEvents();
    Result r;
    r.tickUs = bench::median(times);
    r.lampPaints = lamp.count;
    r.labelPaints = label.count;
    if (panel->daqState != 1)
        std::fprintf(stderr, "the acquisition did not wait (state %d)\n", int(panel->daqState));
    panel->startContButton->click();
    panel->pollTimer->start();
    panel->timerCallback();
    return r;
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
    QApplication app(argc, argv);
    zq_initResources();
    zq7260_fc fc;
    zq5500fp_setModelText(fc.modelText());

    Result demo;
    int floorPaints = 0;
    {
        BenchPanel panel(&fc, BenchPanel::Demo{});
        demo = idleTicks(&panel);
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
        real = idleTicks(&panel);
    }

    bench::printFigure("idle poll tick, demo (us)", demo.tickUs, 1000.0);
    bench::printFigure("idle poll tick, simulated card (us)", real.tickUs, 1000.0);
    char figure[96];
    std::snprintf(figure, sizeof figure, "lamp paints in %d idle ticks", 2 * Ticks);
    bench::printFigure(figure, demo.lampPaints + real.lampPaints, 2.0 * floorPaints, 0);
    std::snprintf(figure, sizeof figure, "counter paints in %d idle ticks", 2 * Ticks);
    bench::printFigure(figure, demo.labelPaints + real.labelPaints, 2.0 * floorPaints, 0);
    return demo.lampPaints + real.lampPaints == 0 ? 0 : 1;
}
