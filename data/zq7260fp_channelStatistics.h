// Statistics of the volts of each channel of an acquisition over a range of its scans: minimum,
// maximum, peak-to-peak, mean, RMS and standard deviation. A value type computed from the
// acquisition record, without widgets, once per completion or cursor move.
#ifndef DATA_ZQ7260FP_CHANNELSTATISTICS_H
#define DATA_ZQ7260FP_CHANNELSTATISTICS_H

#include <QVector>

struct zq7260fp_daqRecord;

struct zq7260fp_channelStatistics
{
    int channel = -1; // channel id
    int count = 0;    // scans taken into account; 0: no statistics
    double minimum = 0.0;
    double maximum = 0.0;
    double mean = 0.0;
    double rms = 0.0;    // root of the mean square
    double stdDev = 0.0; // standard deviation about the mean, over the scans taken (divided by count)

    bool isValid() const { return count > 0; }
    double peakToPeak() const { return maximum - minimum; }

    // One entry per channel of record, in list order, over the scans first to last (both
    // included, in either order, clipped to the scans read). A record without scans, or a range
    // outside them, gives entries with count 0.
    static QVector<zq7260fp_channelStatistics> compute(const zq7260fp_daqRecord &record, int first, int last);
    // Over every scan of record.
    static QVector<zq7260fp_channelStatistics> compute(const zq7260fp_daqRecord &record);
    // Over count values.
    static zq7260fp_channelStatistics ofValues(const double *values, int count);
};

#endif // DATA_ZQ7260FP_CHANNELSTATISTICS_H
