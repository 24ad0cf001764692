#include "zq7260fp_channelStatistics.h"

#include "zq7260fp_daqRecord.h"

#include <algorithm>
#include <cmath>

namespace {

// A sum that keeps the low-order part each addition rounds away and adds it back at the end
// (Neumaier's form of compensated summation): the sum of 16382 equal values is their exact
// multiple rounded once, not 16382 roundings.
class CompensatedSum
{
public:
    void add(double value)
    {
        const double sum = m_sum + value;
        m_lost += std::fabs(m_sum) >= std::fabs(value) ? (m_sum - sum) + value : (value - sum) + m_sum;
        m_sum = sum;
    }
    double value() const { return m_sum + m_lost; }

private:
    double m_sum = 0.0;
    double m_lost = 0.0;
};

} // namespace

zq7260fp_channelStatistics zq7260fp_channelStatistics::ofValues(const double *values, int count)
{
    zq7260fp_channelStatistics s;
    if (!values || count <= 0)
        return s;
    s.count = count;
    // The first pass sums the differences from the first value: a constant channel sums zeros
    // and its mean is that value exactly, and a channel at a few volts with microvolts of noise
    // sums microvolts.
    const double shift = values[0];
    double minimum = values[0];
    double maximum = values[0];
    CompensatedSum shifted;
    for (int i = 0; i < count; ++i) {
        const double v = values[i];
        minimum = std::min(minimum, v);
        maximum = std::max(maximum, v);
        shifted.add(v - shift);
    }
    s.minimum = minimum;
    s.maximum = maximum;
    // Never outside the values, whatever the last rounding did.
    s.mean = std::clamp(shift + shifted.value() / count, minimum, maximum);

    // A second pass about the mean: the difference of the mean square and the squared mean
    // loses every digit on a channel that sits at a few volts with microvolts of noise. The sum
    // of the deviations themselves corrects for what the rounding of the mean left in them.
    CompensatedSum deviations;
    CompensatedSum squares;
    for (int i = 0; i < count; ++i) {
        const double d = values[i] - s.mean;
        deviations.add(d);
        squares.add(d * d);
    }
    const double offset = deviations.value();
    const double variance = std::max((squares.value() - offset * offset / count) / count, 0.0);
    s.stdDev = std::sqrt(variance);
    // The mean square is the squared mean plus the variance: two terms that never cancel. A
    // constant channel's RMS is its magnitude exactly, and no RMS exceeds the largest magnitude.
    s.rms = std::min(std::sqrt(s.mean * s.mean + variance), std::max(std::fabs(minimum), std::fabs(maximum)));
    return s;
}

QVector<zq7260fp_channelStatistics> zq7260fp_channelStatistics::compute(const zq7260fp_daqRecord &record, int first,
                                                                        int last)
{
    QVector<zq7260fp_channelStatistics> all;
    all.reserve(record.channelCount());
    const int scans = record.hasData() ? record.scans : 0;
    const int from = std::max(std::min(first, last), 0);
    const int to = std::min(std::max(first, last), scans - 1);
    for (int k = 0; k < record.channelCount(); ++k) {
        zq7260fp_channelStatistics s;
        if (from <= to)
            s = ofValues(record.channelValues(k) + from, to - from + 1);
        s.channel = record.channels.at(k);
        all.append(s);
    }
    return all;
}

QVector<zq7260fp_channelStatistics> zq7260fp_channelStatistics::compute(const zq7260fp_daqRecord &record)
{
    return compute(record, 0, record.scans - 1);
}
