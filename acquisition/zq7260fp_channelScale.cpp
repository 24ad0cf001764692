/*
 * Tests, builds and applies a linear scaling of volts. check() stops at the first rule that is
 * broken and gives its text, and make() calls it before the private constructor, which tests
 * nothing itself. The other methods therefore use the members as they are.
 */
#include "zq7260fp_channelScale.h"

#include <cmath>

zq7260fp_channelScale::zq7260fp_channelScale(double scale, double offset, const QString &unit)
    : m_scale(scale)
    , m_offset(offset)
    , m_unit(unit)
{ }

QString zq7260fp_channelScale::check(double scale, double offset, const QString &unit)
{
    // Comes before the size test because a NaN compares false with both bounds and would pass
    // there.
    if (!std::isfinite(scale) || scale == 0.0)
        return tr("The scale must be a number other than 0.");
    if (std::fabs(scale) < MinScale || std::fabs(scale) > MaxScale)
        return tr("The scale's size must be from %1 to %2 units per volt.").arg(MinScale).arg(MaxScale);
    if (!std::isfinite(offset) || std::fabs(offset) > MaxOffset)
        return tr("The offset must be a number from %1 to %2.").arg(-MaxOffset).arg(MaxOffset);
    if (unit.isEmpty())
        return tr("The unit is empty.");
    if (unit.size() > MaxUnitLength)
        return tr("The unit has more than %1 characters.").arg(MaxUnitLength);
    if (unit.trimmed() != unit)
        return tr("The unit begins or ends with a space.");
    for (const QChar c : unit) {
        // The loop sees UTF-16 units, so a character above U+FFFF arrives as two surrogates and is
        // refused at the first.
        if (!c.isPrint() || c.isSurrogate())
            return tr("The unit holds a character that cannot be shown (U+%1).")
                .arg(c.unicode(), 4, 16, QLatin1Char('0'));
        if (QStringLiteral("[],;\"").contains(c))
            return tr("The unit must not hold %1: it would break the column titles of saved files.").arg(c);
    }
    return QString();
}

std::optional<zq7260fp_channelScale> zq7260fp_channelScale::make(double scale, double offset, const QString &unit,
                                                                 QString *error)
{
    const QString why = check(scale, offset, unit);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return std::nullopt;
    }
    return zq7260fp_channelScale(scale, offset, unit);
}

bool zq7260fp_channelScale::isIdentity() const
{
    // Compares the unit too: 1 unit per volt with offset 0 and unit "A" is not the identity.
    return *this == zq7260fp_channelScale();
}

void zq7260fp_channelScale::apply(const double *volts, int count, double *scaled) const
{
    // Each value is read before its own place is written, so scaling in place works; a count of 0
    // or less writes nothing. With scale 100 and offset -50, 0.75 V becomes 25.
    for (int j = 0; j < count; ++j)
        scaled[j] = m_scale * volts[j] + m_offset;
}

QString zq7260fp_channelScale::label(const QString &channelName) const
{
    return channelName + QStringLiteral(" [") + m_unit + QLatin1Char(']');
}

bool zq7260fp_channelScale::operator==(const zq7260fp_channelScale &other) const
{
    return m_scale == other.m_scale && m_offset == other.m_offset && m_unit == other.m_unit;
}
