// The plot update at the completion of an acquisition: 26 curves of 630 points (every channel at
// the most scans the dialog allows) and 1 curve of 16382 points. Each is the update from an
// empty plot (curves, legend entries, autoscale, new zoomer) until the plot has been painted,
// against the same plot whose curves and legend entries exist already and only get the same
// points with setSamples and one replot, painted the same way.
#include "benchpanel.h"

#include "zq7260fp_daqconfig.h"
#include "zq7260fp_fc.h"

#include "zq5500fp_app_messages.h"
#include "zq_resources.h"

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Rounds = 25;

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

// The dialog starts with channel 1 alone; all channels through its own slot.
void configure(BenchPanel *panel, int channels, int scans)
{
    if (channels == zq7260fp_daqConfigWidget::ChannelCount)
        panel->daqPanel->selAllCh();
    panel->daqPanel->scans->setValue(scans);
}

// One demo acquisition fills daqBuf; then, round after round, the curves go as at a start and
// the plot update at completion is timed until the plot has been painted. canvasPaints gets the
// most paint events of the canvas that one update caused.
double panelUpdateMs(BenchPanel *panel, int *canvasPaints)
{
    panel->startContButton->click();
    panel->pollTimer->stop();
    panel->startContButton->click(); // stop during the wait: a full simulated set
    panel->timerCallback();

    PaintCounter paints(panel->plot->canvas());
    std::vector<double> times;
    for (int round = 0; round < Rounds; ++round) {
        panel->removeCurves();
        settle(); // the acquisition takes a while: what the start posted is done
        const int before = paints.count;
        QElapsedTimer clock;
        clock.start();
        panel->updatePlot(panel->lastAcquisition());
        bench::waitPainted(paints, before);
        times.push_back(clock.nsecsElapsed() / 1e6);
        settle();
        *canvasPaints = std::max(*canvasPaints, paints.count - before);
    }
    return bench::median(times);
}

// The floor: a second panel's plot, looking the same, whose curves and legend entries exist
// already; only their points are replaced, then one replot.
double bareUpdateMs(BenchPanel *floorPanel, int channels, int scans)
{
    QwtPlot *plot = floorPanel->plot;
    std::vector<std::unique_ptr<QwtPlotCurve>> curves;
    for (int k = 0; k < channels; ++k) {
        curves.emplace_back(new QwtPlotCurve(QString::fromLatin1(zq7260fp_daqConfigWidget::channelNames[k])));
        curves.back()->setPen(zq7260fp_App::curveColours[k], 0.0, Qt::SolidLine);
        curves.back()->attach(plot);
    }
    std::vector<double> x(static_cast<size_t>(scans));
    std::vector<double> y(static_cast<size_t>(channels) * static_cast<size_t>(scans));
    for (int j = 0; j < scans; ++j) {
        x[size_t(j)] = j * 1.024e-4;
        const double sine = std::sin(std::acos(0.0) * (4 * j) / scans);
        for (int k = 0; k < channels; ++k)
            y[size_t(k) * size_t(scans) + size_t(j)] = sine * (channels - k) * 10.0 / channels;
    }
    for (int k = 0; k < channels; ++k)
        curves[size_t(k)]->setSamples(x.data(), y.data() + size_t(k) * size_t(scans), scans);
    plot->replot();
    QApplication::processEvents();

    PaintCounter paints(plot->canvas());
    std::vector<double> times;
    for (int round = 0; round < Rounds; ++round) {
        settle();
        const int before = paints.count;
        QElapsedTimer clock;
        clock.start();
        for (int k = 0; k < channels; ++k)
            curves[size_t(k)]->setSamples(x.data(), y.data() + size_t(k) * size_t(scans), scans);
        plot->replot();
        bench::waitPainted(paints, before);
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    return bench::median(times);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    zq_initResources();
    zq7260_fc fc;
    zq5500fp_setModelText(fc.modelText());

    BenchPanel panel(&fc, BenchPanel::Demo{});
    panel.show();
    BenchPanel floorPanel(&fc, BenchPanel::Demo{});
    floorPanel.show();
    QApplication::processEvents();

    struct Case { const char *figure; int channels; int scans; };
    const Case cases[] = {{"completion update, 1 curve x 16382 (ms)", 1, 16382},
                          {"completion update, 26 curves x 630 (ms)", 26, 630}};
    for (const Case &c : cases) {
        configure(&panel, c.channels, c.scans);
        int paints = 0;
        panelUpdateMs(&panel, &paints); // warm-up
        const double floor = bareUpdateMs(&floorPanel, c.channels, c.scans);
        paints = 0;
        const double value = panelUpdateMs(&panel, &paints);
        bench::printFigure(c.figure, value, floor);
        char figure[96];
        std::snprintf(figure, sizeof figure, "canvas paints per update, %d x %d", c.channels, c.scans);
        bench::printFigure(figure, paints, 1.0, 0);
    }
    return 0;
}
