// Automatic measurements of one channel of an acquisition: frequency and period, duty cycle,
// rise and fall time and AC RMS. A value type computed from the channel's values, without
// widgets. A measurement the signal does not allow is empty, and is shown as "–".
//
// Frequency, period and duty cycle come from the crossings of the channel's mean, in time: a
// rising crossing counts once the signal has been below the mean by the hysteresis and then goes
// above it by the hysteresis, a falling one the other way round; the hysteresis is 5 % of the
// peak-to-peak value either side of the mean, so noise of up to about 2 % of it RMS rarely adds
// crossings. Each crossing's time is interpolated linearly between the two samples on either
// side of the mean. The period is the mean over the whole periods from the first rising crossing
// to the last, so it needs two whole periods (three rising crossings); the duty cycle is the part
// of those periods spent above the mean. Crossings in time, rather than the peak of the spectrum,
// measure any periodic shape, a square or a pulse train included, whose spectrum's highest peak
// need not be the fundamental, and give the duty cycle from the same crossings.
//
// Rise and fall time are from 10 % to 90 % of the way from the lowest to the highest value (and
// back), interpolated linearly between samples, averaged over every whole edge: an edge begins
// at the last crossing of its first level and ends at the first crossing of the other one. An
// edge faster than a scan reads as the part of the scan interval that the levels take, 0.8 of it.
//
// AC RMS is the root of the mean square of the values about their mean, over every value (their
// standard deviation over their count, not count - 1).
#ifndef DATA_ZQ7260FP_MEASUREMENTS_H
#define DATA_ZQ7260FP_MEASUREMENTS_H

#include <QCoreApplication>
#include <QString>

#include <optional>

struct zq7260fp_measurements
{
    Q_DECLARE_TR_FUNCTIONS(zq7260fp_measurements)

public:
    // In the x unit of the values (seconds, or samples with an interval of 1) and in the unit of
    // the values (volts, or the channel's scaled unit).
    std::optional<double> frequency; // 1 / period
    std::optional<double> period;
    std::optional<double> dutyCycle; // 0..1, the part of the period above the mean
    std::optional<double> riseTime;  // 10 % to 90 %
    std::optional<double> fallTime;  // 90 % to 10 %
    std::optional<double> acRms;
    int periods = 0; // whole periods measured
    int risingEdges = 0;
    int fallingEdges = 0;

    // The hysteresis either side of the mean, as a part of the peak-to-peak value.
    static constexpr double Hysteresis = 0.05;
    static constexpr int MinPeriods = 2;

    // The measurements of count values interval apart (interval > 0). Values that are not all
    // finite, fewer than 2 of them or a constant give no measurement but what they allow.
    static zq7260fp_measurements measure(const double *values, int count, double interval);

    // What stands for a measurement the signal does not allow: "–".
    static QString notAvailableText();
    // A measurement as text: the number with precision significant digits, or
    // notAvailableText() when it is empty.
    static QString text(const std::optional<double> &value, int precision = 6);
};

#endif // DATA_ZQ7260FP_MEASUREMENTS_H
