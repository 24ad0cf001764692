// What a test expects of a measurement: a value within a tolerance, or none (NaN); and the verdict
// on what was measured, empty when it is what was expected. Shared by the measurements' tests of
// the analysis and of the statistics window.
#ifndef TESTS_DATA_EXPECTEDVALUE_H
#define TESTS_DATA_EXPECTEDVALUE_H

#include <QString>

#include <cmath>
#include <optional>

struct Expected
{
    double value;
    double tolerance;
};

inline QString verdict(const char *name, const std::optional<double> &got, const Expected &expected)
{
    if (std::isnan(expected.value))
        return got ? QStringLiteral("%1: %2, expected none").arg(QLatin1String(name)).arg(*got, 0, 'g', 12) : QString();
    if (!got)
        return QStringLiteral("%1: none, expected %2").arg(QLatin1String(name)).arg(expected.value, 0, 'g', 12);
    if (!(std::fabs(*got - expected.value) <= expected.tolerance))
        return QStringLiteral("%1: %2, expected %3 +- %4")
            .arg(QLatin1String(name))
            .arg(*got, 0, 'g', 12)
            .arg(expected.value, 0, 'g', 12)
            .arg(expected.tolerance);
    return QString();
}

#endif // TESTS_DATA_EXPECTEDVALUE_H
