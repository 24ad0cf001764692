// Texts of the values read off the plot: volts, seconds and hertz with the SI prefix of their
// magnitude (mV, ms, kHz), with as many digits as the reading can tell apart.
#ifndef PLOT_ZQ7260FP_PLOTFORMAT_H
#define PLOT_ZQ7260FP_PLOTFORMAT_H

#include <QString>

struct zq7260fp_plotFormat
{
    // The text shown for a value that is not available: an en dash.
    static QString dash();

    // value in unit, with the prefix that suits reference (the largest magnitude on the same
    // axis, so that every reading of an axis has the same prefix) and as many decimals as tell
    // resolution apart (a pixel's worth of the axis). "12.3 ms", "-2.35 V".
    static QString fixed(double value, const QString &unit, double reference, double resolution);

    // value in unit with the prefix of its own magnitude and digits significant digits:
    // "9.9951 V", "-123.46 mV", "450.05 Hz". Zero is "0 V"; a value that is not finite a dash.
    static QString significant(double value, const QString &unit, int digits = 5);

    // A spread (a standard deviation, a peak-to-peak) as significant() shows it, or "0 V" when
    // it lies below the display's resolution, the unit of its finest prefix (1 pV): what is left
    // there is the rounding of the arithmetic, not a spread of the values.
    static QString spread(double value, const QString &unit, int digits = 5);
    static double spreadResolution();

    // The exponent (a multiple of 3, -12 to 9) of the prefix for a magnitude, and its symbol.
    static int prefixExponent(double magnitude);
    static QString prefixSymbol(int exponent);
};

#endif // PLOT_ZQ7260FP_PLOTFORMAT_H
