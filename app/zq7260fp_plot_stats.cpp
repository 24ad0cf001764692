/*
 * Computes minimum, maximum, mean, RMS and standard deviation for each channel of a record, over a
 * range of scans or all of them. Both compute overloads end in ofValues, which reads one channel's
 * values as a contiguous array.
 */
#include "zq7260fp_plot_stats.h"

#include "zq7260fp_daqRecord.h"

#include <algorithm>
#include <cmath>

zq7260fp_channelStatistics zq7260fp_channelStatistics::ofValues(const double *values, int count)
{
    zq7260fp_channelStatistics s;
    if (!values || count <= 0)
        return s;
    s.count = count;
    double minimum = values[0];
    double maximum = values[0];
    double sum = 0.0;
    double sumOfSquares = 0.0;
    for (int i = 0; i < count; ++i) {
        const double v = values[i];
        minimum = std::min(minimum, v);
        maximum = std::max(maximum, v);
        sum += v;
        sumOfSquares += v * v;
    }
    s.minimum = minimum;
    s.maximum = maximum;
    s.mean = sum / count;
    s.rms = std::sqrt(sumOfSquares / count);
    // A second pass about the mean: the difference of the mean square and the squared mean
    // loses every digit on a channel that sits at a few volts with microvolts of noise.
    double deviations = 0.0;
    for (int i = 0; i < count; ++i) {
        const double d = values[i] - s.mean;
        deviations += d * d;
    }
    // Divides by count, not count - 1, so a single value gives 0. For 1 and 3 the mean is 2 and
    // the deviation 1.
    s.stdDev = std::sqrt(deviations / count);
    return s;
}

QVector<zq7260fp_channelStatistics> zq7260fp_channelStatistics::compute(const zq7260fp_daqRecord &record, int first,
                                                                        int last)
{
    QVector<zq7260fp_channelStatistics> all;
    all.reserve(record.channelCount());
    const int scans = record.hasData() ? record.scans : 0;
    // The ends may come in either order and both are included: 7 and 2 with 5 scans give scans 2
    // to 4. Without data, to is -1 and the range is empty.
    const int from = std::max(std::min(first, last), 0);
    const int to = std::min(std::max(first, last), scans - 1);
    for (int k = 0; k < record.channelCount(); ++k) {
        zq7260fp_channelStatistics s;
        if (from <= to)
            s = ofValues(record.channelValues(k) + from, to - from + 1);
        // Set even for an empty range, so the result keeps one entry per channel, in the record's
        // order.
        s.channel = record.channels.at(k);
        all.append(s);
    }
    return all;
}

QVector<zq7260fp_channelStatistics> zq7260fp_channelStatistics::compute(const zq7260fp_daqRecord &record)
{
    return compute(record, 0, record.scans - 1);
}
