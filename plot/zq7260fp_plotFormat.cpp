/*
 * Turns readings into text by scaling them to a power of a thousand, rounding them and appending
 * the matching prefix and unit. The axis form takes its prefix from a reference magnitude and its
 * decimals from a resolution, while the significant-digit form derives both from the value itself.
 * Spreads take the second path once tiny ones have been shown as zero. No state is kept between
 * calls.
 */
#include "zq7260fp_plotFormat.h"

#include <QChar>

#include <algorithm>
#include <cmath>

namespace {

// Both bounds are multiples of 3 with a case in prefixSymbol(); an exponent without one would
// scale the number yet show no prefix.
constexpr int SmallestExponent = -12;
constexpr int LargestExponent = 9;
constexpr int MostDecimals = 9;

QString withUnit(const QString &number, int exponent, const QString &unit)
{
    const QString symbol = zq7260fp_plotFormat::prefixSymbol(exponent) + unit;
    return symbol.isEmpty() ? number : number + QLatin1Char(' ') + symbol;
}

// A rounding that ends at zero is shown as 0, never as -0.
QString number(double value, int decimals)
{
    const double step = std::pow(10.0, -decimals);
    if (std::fabs(value) < step / 2)
        value = 0.0;
    return QString::number(value, 'f', decimals);
}

} // namespace

QString zq7260fp_plotFormat::dash()
{
    return QString(QChar(0x2013));
}

int zq7260fp_plotFormat::prefixExponent(double magnitude)
{
    magnitude = std::fabs(magnitude);
    // Zero has no finite logarithm to convert to int, so it gets no prefix.
    if (!std::isfinite(magnitude) || magnitude == 0.0)
        return 0;
    // floor, not truncation, keeps small values right: 0.0123 gives -1.91 / 3 = -0.64, hence -1
    // and exponent -3.
    const int exponent = int(std::floor(std::log10(magnitude) / 3.0)) * 3;
    return std::clamp(exponent, SmallestExponent, LargestExponent);
}

QString zq7260fp_plotFormat::prefixSymbol(int exponent)
{
    switch (exponent) {
    case -12:
        return QStringLiteral("p");
    case -9:
        return QStringLiteral("n");
    case -6:
        return QString(QChar(0x00B5)); // micro sign
    case -3:
        return QStringLiteral("m");
    case 3:
        return QStringLiteral("k");
    case 6:
        return QStringLiteral("M");
    case 9:
        return QStringLiteral("G");
    default:
        return QString();
    }
}

QString zq7260fp_plotFormat::fixed(double value, const QString &unit, double reference, double resolution)
{
    if (!std::isfinite(value))
        return dash();
    const int exponent = prefixExponent(reference);
    const double scale = std::pow(10.0, exponent);
    const double step = std::fabs(resolution) / scale;
    int decimals = 3;
    // A step of 0.02 gives 1.7, hence 2 decimals. The 1e-9 stops rounding error in the logarithm
    // from adding a decimal at exact powers of ten. An unusable step leaves 3.
    if (std::isfinite(step) && step > 0.0)
        decimals = std::clamp(int(std::ceil(-std::log10(step) - 1e-9)), 0, MostDecimals);
    return withUnit(number(value / scale, decimals), exponent, unit);
}

QString zq7260fp_plotFormat::significant(double value, const QString &unit, int digits)
{
    if (!std::isfinite(value))
        return dash();
    if (value == 0.0)
        return withUnit(QStringLiteral("0"), 0, unit);
    digits = std::max(digits, 1);
    int exponent = prefixExponent(value);
    for (;;) {
        const double mantissa = value / std::pow(10.0, exponent);
        // At least one: after a move to the next prefix the mantissa is just below 1.
        const int integerDigits = std::max(int(std::floor(std::log10(std::fabs(mantissa)))) + 1, 1);
        // With 5 digits, -123.456 has 3 before the point and keeps 2 decimals.
        const int decimals = std::clamp(digits - integerDigits, 0, MostDecimals);
        const double step = std::pow(10.0, -decimals);
        const double rounded = std::round(mantissa / step) * step;
        // 999.996 rounds to 1000: shown as 1.0000 of the next prefix.
        if (std::fabs(rounded) >= 1000.0 && exponent < LargestExponent) {
            // The exponent only rises, so the loop ends; at the largest prefix, 1000 or more stays
            // as it is.
            exponent += 3;
            continue;
        }
        return withUnit(number(mantissa, decimals), exponent, unit);
    }
}

double zq7260fp_plotFormat::spreadResolution()
{
    return std::pow(10.0, SmallestExponent);
}

QString zq7260fp_plotFormat::spread(double value, const QString &unit, int digits)
{
    if (std::isfinite(value) && std::fabs(value) < spreadResolution())
        return withUnit(QStringLiteral("0"), 0, unit);
    return significant(value, unit, digits);
}
