// What the measurements add to the statistics a completion or a cursor step computes: the
// measurements (frequency, period, duty cycle, rise and fall time, AC RMS) of every channel of
// 26 x 630 and of 1 x 16382 scans, against the channels' statistics of the same acquisition
// computed in the same way, as the plot tools compute both. Both are timed in turn in every round;
// each figure is the median of the rounds. The outcome is checked: a sine of several periods per
// channel must measure a frequency within 1 % of its own, or the benchmark fails.
#include "zq7260fp_channelStatistics.h"
#include "zq7260fp_daqRecord.h"
#include "zq7260fp_measurements.h"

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

// Channel k a sine of 10 (1 + 0.25 k) Hz at 80 % of the 10 V range, with noise of 0.2 % of it.
zq7260fp_daqRecord acquisition(int channels, int scans, double interval)
{
    zq7260fp_daqRecord record;
    record.scanInterval = interval;
    record.scans = scans;
    record.values.resize(channels * scans);
    unsigned seed = 12345;
    for (int k = 0; k < channels; ++k) {
        record.channels.append(k);
        for (int j = 0; j < scans; ++j) {
            seed = seed * 1664525u + 1013904223u;
            const double noise = (double(seed >> 8) / double(1u << 24) - 0.5) * 0.02;
            record.values[k * scans + j] =
                8.0 * std::sin(2 * M_PI * 10.0 * (1.0 + 0.25 * k) * j * interval + 0.7 * k) + noise;
        }
    }
    return record;
}

bool run(const char *name, int channels, int scans, double interval)
{
    const zq7260fp_daqRecord record = acquisition(channels, scans, interval);
    std::vector<double> measured, floor;
    double sink = 0.0;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const QVector<zq7260fp_channelStatistics> statistics = zq7260fp_channelStatistics::compute(record);
        floor.push_back(timer.nsecsElapsed() / 1e6);
        sink += statistics.first().mean;

        timer.restart();
        QVector<zq7260fp_measurements> all;
        all.reserve(channels);
        for (int k = 0; k < channels; ++k)
            all.append(zq7260fp_measurements::measure(record.channelValues(k), scans, interval));
        measured.push_back(timer.nsecsElapsed() / 1e6);
        for (int k = 0; k < channels; ++k) {
            const double f = 10.0 * (1.0 + 0.25 * k);
            if (!all.at(k).frequency || std::fabs(*all.at(k).frequency - f) > 0.01 * f) {
                std::fprintf(stderr, "%s: channel %d measures no frequency of %g Hz\n", name, k, f);
                return false;
            }
        }
    }
    char figure[128];
    std::snprintf(figure, sizeof figure, "measurements %s, against the statistics (ms)", name);
    printFigure(figure, median(measured), median(floor));
    return sink == sink;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // 26 x 630 over about 0.33 s, 1 x 16382 over about 1.7 s: several periods of every sine.
    const bool ok = run("26 x 630", 26, 630, 5.12e-4) && run("1 x 16382", 1, 16382, 1.024e-4);
    return ok ? 0 : 1;
}
