// The spectrum view at a completion, in demo mode, with the panel's own 100 ms poll timer and the
// event loop running, for 26 x 630 and 1 x 16382:
//   - the spectrum of the completed acquisition through the view's own path (the record's scans
//     windowed and transformed with the view's plan, its bins converted, each channel's peak found
//     and marked, the curves and axes brought up to date; the window hidden, so that nothing is
//     painted) against bare executions of the same FFTW plan on the same samples in FFTW's arrays:
//     the transform alone;
//   - a completion with the spectrum shown against one with the time plot shown, each timed from
//     the beginning of the completing tick until the last paint of the canvas shown; every
//     completion must paint that canvas and the spectrum must be there, with a peak per channel;
//   - the first switch to the spectrum for a new size, which plans FFTW's transform of that size
//     quickly (estimated) while the measured plan is made on a thread of its own, against the
//     time that measurement takes (it would otherwise stall the switch).
// Shown and hidden rounds alternate, so that a machine that slows down moves both alike.
#include "benchpanel.h"

#include "zq7260fp_daqConfigWidget.h"
#include "zq7260fp_fc.h"
#include "zq7260fp_fftPlans.h"
#include "zq7260fp_fftPlot.h"
#include "zq7260fp_fftView.h"

#include "zq5500fp_app_messages.h"
#include "zq_resources.h"

#include <qwt_plot_marker.h>

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Rounds = 15;
constexpr int ComputeRounds = 201;
constexpr qint64 QuietNs = 20 * 1000 * 1000;

class SpectrumPanel : public BenchPanel
{
public:
    using BenchPanel::BenchPanel;
    using zq7260fp_App::spectrumView;
};

// The beginning of every tick of the poll timer, and the end of every paint of either canvas.
class Watch : public EventWatcher
{
public:
    explicit Watch(SpectrumPanel *panel)
        : m_panel(panel)
    { }

    int begin(QObject *receiver, QEvent::Type type, qint64 ns) override
    {
        if (type == QEvent::Timer && receiver == m_panel->pollTimer) {
            lastTickNs = ns;
            ++ticks;
            return 0;
        }
        if (type == QEvent::Paint
            && (receiver == m_panel->plot->canvas() || receiver == m_panel->spectrumView->spectrumPlot()->canvas()))
            return receiver == m_panel->plot->canvas() ? TimeCanvas : SpectrumCanvas;
        if (type == QEvent::Paint || type == QEvent::LayoutRequest || type == QEvent::UpdateRequest)
            return Other;
        return 0;
    }

    void end(int what, qint64, qint64 endNs) override
    {
        lastWorkNs = std::max(lastWorkNs, endNs);
        if (what == TimeCanvas)
            lastTimePaintNs = endNs;
        if (what == SpectrumCanvas)
            lastSpectrumPaintNs = endNs;
    }

    enum { TimeCanvas = 1, SpectrumCanvas, Other };
    qint64 lastTickNs = -1;
    qint64 lastWorkNs = -1;
    qint64 lastTimePaintNs = -1;
    qint64 lastSpectrumPaintNs = -1;
    int ticks = 0;

private:
    SpectrumPanel *m_panel;
};

void waitQuiet(const BenchApplication &app, const Watch &watch)
{
    const qint64 start = app.nowNs();
    while (app.nowNs() - std::max(start, watch.lastWorkNs) < QuietNs)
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

bool configure(SpectrumPanel *panel, int channels, int scans)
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

// One demo acquisition as a user drives it: start, a tick waiting for the trigger, stop, and the
// tick that completes it. The completion's time, until the last paint of the canvas shown; -1
// when it did not complete or painted no canvas.
double completion(BenchApplication &app, SpectrumPanel *panel, Watch *watch)
{
    const int sequence = panel->lastAcquisition().sequence;
    panel->startContButton->click();
    const int ticks = watch->ticks;
    if (!waitUntil(app, [&]() { return watch->ticks > ticks; }))
        return -1;
    panel->startContButton->click();
    if (!waitUntil(app, [&]() { return panel->lastAcquisition().sequence != sequence; }))
        return -1;
    waitQuiet(app, *watch);
    const bool spectrum = panel->spectrumView->isSpectrumShown();
    const qint64 painted = spectrum ? watch->lastSpectrumPaintNs : watch->lastTimePaintNs;
    if (painted < watch->lastTickNs)
        return -1;
    return (painted - watch->lastTickNs) / 1e6;
}

// The spectrum there, with a peak marked for every channel that has one.
bool spectrumShown(SpectrumPanel *panel, int channels)
{
    zq7260fp_fftPlot *plot = panel->spectrumView->spectrumPlot();
    if (!plot->message().isEmpty() || plot->channels().size() != channels) {
        std::fprintf(stderr, "the spectrum plot says: %s\n", qPrintable(plot->message()));
        return false;
    }
    // Every channel with a peak has its marker (the ground channel's zeros have none).
    int marked = 0;
    for (int k = 0; k < channels; ++k) {
        const bool peak = panel->spectrumView->analysis().peak(k).valid;
        if (!plot->peakMarker(k) || plot->peakMarker(k)->isVisible() != peak) {
            std::fprintf(stderr, "the peak marker of list position %d is wrong\n", k);
            return false;
        }
        marked += peak ? 1 : 0;
    }
    return marked > 0;
}

bool measure(BenchApplication &app, SpectrumPanel *panel, int channels, int scans)
{
    if (!configure(panel, channels, scans)) {
        std::fprintf(stderr, "the dialog does not take %d channels of %d scans\n", channels, scans);
        return false;
    }
    Watch watch(panel);
    app.setWatcher(&watch);
    zq7260fp_fftView *view = panel->spectrumView;
    view->showSpectrumView(false);
    // The first completion of the size in the time view, then the first switch to the spectrum.
    if (completion(app, panel, &watch) < 0)
        return false;
    const qint64 switchStart = app.nowNs();
    view->showSpectrumView(true);
    const qint64 switched = app.nowNs();
    zq7260fp_fftPlans::waitMeasured();
    const qint64 measured = app.nowNs();
    waitQuiet(app, watch);
    if (!spectrumShown(panel, channels)) {
        std::fprintf(stderr, "the first switch to the spectrum of %d x %d shows none\n", channels, scans);
        return false;
    }

    std::vector<double> shown, hidden;
    for (int round = 0; round < 2 * Rounds + 2; ++round) {
        const bool spectrum = round % 2 == 0;
        view->showSpectrumView(spectrum);
        waitQuiet(app, watch);
        const double ms = completion(app, panel, &watch);
        if (ms < 0 || (spectrum && !spectrumShown(panel, channels))) {
            std::fprintf(stderr, "a completion of %d x %d with the %s shown painted nothing or lacks the spectrum\n",
                         channels, scans, spectrum ? "spectrum" : "time plot");
            return false;
        }
        if (round >= 2)
            (spectrum ? shown : hidden).push_back(ms);
    }
    app.setWatcher(nullptr);

    // The view's path at a completion, the window hidden: nothing painted.
    view->showSpectrumView(true);
    panel->hide();
    QApplication::processEvents();
    const zq7260fp_daqRecord record = panel->lastAcquisition();
    view->acquisitionCompleted(record);
    if (!view->analysis().usesMeasuredPlan()) {
        std::fprintf(stderr, "the spectrum of %d x %d does not run the measured plan\n", channels, scans);
        return false;
    }
    const zq7260fp_fftPlans::Plan plan = zq7260fp_fftPlans::plan(scans);
    std::vector<zq7260fp_fftPlans::RealArray> in;
    for (int k = 0; k < channels; ++k) {
        in.push_back(zq7260fp_fftPlans::allocReal(scans));
        std::copy_n(record.channelValues(k), scans, in.back().get());
    }
    const zq7260fp_fftPlans::ComplexArray out = zq7260fp_fftPlans::allocComplex(scans / 2 + 1);
    std::vector<double> path, bare;
    double check = 0.0;
    for (int round = 0; round < ComputeRounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        for (int k = 0; k < channels; ++k)
            fftw_execute_dft_r2c(plan.get(), in[size_t(k)].get(), out.get());
        bare.push_back(clock.nsecsElapsed() / 1e3);
        check += out[1][0];
        clock.restart();
        view->acquisitionCompleted(record);
        path.push_back(clock.nsecsElapsed() / 1e3);
    }
    if (!spectrumShown(panel, channels))
        return false;
    std::fprintf(stderr, "%d x %d: checksum %g, %d plans made\n", channels, scans, check,
                 zq7260fp_fftPlans::plannedCount());
    panel->show();
    QApplication::processEvents();

    char figure[96];
    std::snprintf(figure, sizeof figure, "spectrum view %d x %d at completion vs bare FFTW (us)", channels, scans);
    bench::printFigure(figure, bench::median(path), bench::median(bare));
    std::snprintf(figure, sizeof figure, "completion %d x %d, spectrum vs time plot shown (ms)", channels, scans);
    bench::printFigure(figure, bench::median(shown), bench::median(hidden));
    std::snprintf(figure, sizeof figure, "first switch to spectrum %d x %d vs measuring its plan (ms)", channels,
                  scans);
    bench::printFigure(figure, (switched - switchStart) / 1e6, (measured - switchStart) / 1e6);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    BenchApplication app(argc, argv);
    zq_initResources();
    zq7260_fc fc;
    zq5500fp_setModelText(fc.modelText());
    SpectrumPanel panel(&fc, BenchPanel::Demo{});
    panel.resize(900, 700);
    panel.show();
    QApplication::processEvents();
    for (const auto &size : {std::pair<int, int>{26, 630}, std::pair<int, int>{1, 16382}}) {
        if (!measure(app, &panel, size.first, size.second))
            return 1;
    }
    return 0;
}
