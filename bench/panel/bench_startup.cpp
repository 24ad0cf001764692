// Start-up in demo mode up to the main window's first paint, as main does it (splash, panel,
// centring, show, splash finishing on the window), against a bare window of the same size with
// a Qwt plot in it, shown the same way.
#include "benchpanel.h"

#include "zq7260fp_fc.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_app_util.h"
#include "zq_resources.h"

#include <qwt_plot.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSplashScreen>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace {

constexpr int Rounds = 15;

double panelStartMs(zq7260_fc *fc)
{
    QElapsedTimer clock;
    clock.start();
    auto splash = std::make_unique<QSplashScreen>(fc->splashPixmap());
    splash->show();
    BenchPanel window(fc, BenchPanel::Demo{});
    PaintCounter paints(&window, &clock);
    centerWindow(&window);
    window.show();
    splash->finish(&window); // returns once the window is exposed
    bench::waitPainted(paints, 0);
    return paints.firstPaintNs / 1e6;
}

double bareStartMs()
{
    QElapsedTimer clock;
    clock.start();
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QwtPlot);
    window.resize(800, 600);
    PaintCounter paints(&window, &clock);
    window.show();
    bench::waitPainted(paints, 0);
    return paints.firstPaintNs / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    zq_initResources();
    zq7260_fc fc;
    zq5500fp_setModelText(fc.modelText());

    // Warm-up: plugins, fonts and the style are loaded once per process.
    panelStartMs(&fc);
    bareStartMs();

    std::vector<double> panel, bare;
    for (int i = 0; i < Rounds; ++i) {
        bare.push_back(bareStartMs());
        panel.push_back(panelStartMs(&fc));
    }
    bench::printFigure("start-up to main window painted, demo (ms)", bench::median(panel), bench::median(bare));
    return 0;
}
