// The spectrum of a completed acquisition, 26 channels of 630 scans and 1 channel of 16382 scans,
// through zq7260fp_fftAnalysis (window, transform, one-sided power, dBV or V RMS, the peak of each
// channel) against bare executions of the same FFTW plans on the same samples: the plan the
// spectrum takes from the cache, so the floor runs the very transform of the same flags. Both are
// timed in turn in every round, and each figure is the median of the rounds.
#include "zq7260fp_fftPlans.h"
#include "zq7260fp_fftAnalysis.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int Rounds = 301;

void printFigure(const char *figure, double value, double floor)
{
    std::printf("%s | %.3f | %.3f | %.2f\n", figure, value, floor, floor > 0 ? value / floor : 0.0);
    std::fflush(stdout);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// What the card's inputs deliver in the simulated system: channel k a sine of 10 (1 + 0.25 k) Hz
// and phase 0.7 k at 80 % of the 10 V range, with noise of 0.2 % of it, grouped by channel.
std::vector<double> acquisition(int channels, int scans, double interval)
{
    std::vector<double> values(size_t(channels) * size_t(scans));
    unsigned seed = 12345;
    for (int k = 0; k < channels; ++k) {
        for (int j = 0; j < scans; ++j) {
            seed = seed * 1664525u + 1013904223u;
            const double noise = (double(seed >> 8) / double(1u << 24) - 0.5) * 0.02;
            values[size_t(k) * size_t(scans) + size_t(j)] =
                8.0 * std::sin(2 * M_PI * 10.0 * (1.0 + 0.25 * k) * j * interval + 0.7 * k) + noise;
        }
    }
    return values;
}

struct Times
{
    double spectrum;
    double bare;
};

Times measure(zq7260fp_fftAnalysis::Scale scale, int channels, int scans, double interval)
{
    const std::vector<double> values = acquisition(channels, scans, interval);
    zq7260fp_fftAnalysis::Settings settings;
    settings.window = zq7260fp_fftAnalysis::Window::FlatTop;
    settings.scale = scale;
    zq7260fp_fftAnalysis spectrum(settings);
    QString error;
    if (!spectrum.add(values.data(), channels, scans, interval, &error)) { // plans the size
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return {0, 0};
    }
    // The floor: the samples in FFTW's aligned arrays, the same plan executed once per channel.
    const zq7260fp_fftPlans::Plan plan = zq7260fp_fftPlans::plan(scans);
    std::vector<zq7260fp_fftPlans::RealArray> in;
    for (int k = 0; k < channels; ++k) {
        in.push_back(zq7260fp_fftPlans::allocReal(scans));
        std::copy_n(values.data() + size_t(k) * size_t(scans), scans, in.back().get());
    }
    const zq7260fp_fftPlans::ComplexArray out = zq7260fp_fftPlans::allocComplex(scans / 2 + 1);
    std::vector<double> spectrumTimes, bareTimes;
    double check = 0.0;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        for (int k = 0; k < channels; ++k)
            fftw_execute_dft_r2c(plan.get(), in[size_t(k)].get(), out.get());
        bareTimes.push_back(clock.nsecsElapsed() / 1e3);
        check += out[1][0];
        clock.restart();
        spectrum.add(values.data(), channels, scans, interval);
        spectrumTimes.push_back(clock.nsecsElapsed() / 1e3);
        check += spectrum.peak(channels - 1).frequency;
    }
    // The state a user sees: every channel's spectrum there, with its peak at its sine.
    for (int k = 0; k < channels; ++k) {
        const zq7260fp_fftAnalysis::Peak peak = spectrum.peak(k);
        const double expected = 10.0 * (1.0 + 0.25 * k);
        if (!peak.valid || std::fabs(peak.frequency - expected) > spectrum.binWidth()) {
            std::fprintf(stderr, "channel %d: the peak is at %g Hz, not %g Hz\n", k, peak.frequency, expected);
            return {0, 0};
        }
    }
    std::fprintf(stderr, "%d x %d: %d plans made, checksum %g\n", channels, scans, zq7260fp_fftPlans::plannedCount(),
                 check);
    return {median(spectrumTimes), median(bareTimes)};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    struct Case
    {
        const char *figure;
        zq7260fp_fftAnalysis::Scale scale;
        int channels;
        int scans;
        double interval;
    };
    const Case cases[] = {
        {"Spectrum dBV, 26 x 630 vs bare FFTW (us)", zq7260fp_fftAnalysis::Scale::DBV, 26, 630, 1.6384e-3},
        {"Spectrum dBV, 1 x 16382 vs bare FFTW (us)", zq7260fp_fftAnalysis::Scale::DBV, 1, 16382, 1.024e-4},
        {"Spectrum V RMS, 26 x 630 vs bare FFTW (us)", zq7260fp_fftAnalysis::Scale::VRms, 26, 630, 1.6384e-3},
        {"Spectrum V RMS, 1 x 16382 vs bare FFTW (us)", zq7260fp_fftAnalysis::Scale::VRms, 1, 16382, 1.024e-4},
    };
    int status = 0;
    for (const Case &c : cases) {
        const Times t = measure(c.scale, c.channels, c.scans, c.interval);
        if (t.spectrum <= 0)
            status = 1;
        printFigure(c.figure, t.spectrum, t.bare);
    }
    return status;
}
