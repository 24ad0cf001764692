// Start-up in demo mode up to the main window's first paint, as main does it (splash, panel,
// centring, show, splash finishing on the window), against a bare window of the same size with
// a Qwt plot in it, shown the same way: once inside one process after a warm-up (the panel's own
// construction), and once as whole processes (what a user waits for).
#include "benchpanel.h"

#include "zq7260fp_fc.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_app_util.h"
#include "zq_resources.h"

#include <qwt_plot.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSplashScreen>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Rounds = 31;

// withSplash false leaves out the splash (composed from two PNG pictures and three bold fonts),
// which the floor does not have: what remains is the panel window's own cost.
double panelStartMs(zq7260_fc *fc, bool withSplash = true, void (*painted)() = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QSplashScreen> splash;
    if (withSplash) {
        splash = std::make_unique<QSplashScreen>(fc->splashPixmap());
        splash->show();
    }
    BenchPanel window(fc, BenchPanel::Demo{});
    PaintCounter paints(&window, &clock);
    centerWindow(&window);
    window.show();
    if (splash)
        splash->finish(&window); // returns once the window is exposed
    bench::waitPainted(paints, 0);
    if (painted)
        painted();
    return paints.firstPaintNs / 1e6;
}

double bareStartMs(void (*painted)() = nullptr)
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
    if (painted)
        painted();
    return paints.firstPaintNs / 1e6;
}

// The whole process, as a user starts it: this program again, in a mode that starts like the
// panel (or like the bare window) and writes a line at the first paint. The clock stops at that
// line, so neither window's teardown is counted.
constexpr int ProcessRounds = 15;

double processStartMs(const char *mode)
{
    QElapsedTimer clock;
    clock.start();
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode)});
    child.waitForReadyRead(30000);
    const double ms = clock.nsecsElapsed() / 1e6;
    child.waitForFinished(30000);
    return ms;
}

// In a child process: tells the parent that the window has been painted.
void reportPainted()
{
    std::fputs("painted\n", stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    zq_initResources();
    zq7260_fc fc;
    zq5500fp_setModelText(fc.modelText());

    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    if (mode == QLatin1String("--panel-process")) {
        panelStartMs(&fc, true, reportPainted);
        return 0;
    }
    if (mode == QLatin1String("--bare-process")) {
        bareStartMs(reportPainted);
        return 0;
    }

    // Warm-up: plugins, fonts and the style are loaded once per process.
    panelStartMs(&fc);
    bareStartMs();

    std::vector<double> panel, panelOnly, bare;
    for (int i = 0; i < Rounds; ++i) {
        bare.push_back(bareStartMs());
        panel.push_back(panelStartMs(&fc));
        panelOnly.push_back(panelStartMs(&fc, false));
    }
    bench::printFigure("start-up to main window painted, demo (ms)", bench::median(panel), bench::median(bare));
    bench::printFigure("main window alone (no splash) painted, demo (ms)", bench::median(panelOnly),
                       bench::median(bare));

    std::vector<double> panelProcess, bareProcess;
    for (int i = 0; i < ProcessRounds; ++i) {
        bareProcess.push_back(processStartMs("--bare-process"));
        panelProcess.push_back(processStartMs("--panel-process"));
    }
    bench::printFigure("process start to main window painted, demo (ms)", bench::median(panelProcess),
                       bench::median(bareProcess));
    return 0;
}
