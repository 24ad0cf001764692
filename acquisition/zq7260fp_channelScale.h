// The scaling of a channel from volts to the quantity its sensor or probe measures: value =
// scale x volts + offset, in a unit, for example 100 °C/V, offset -50 °C, unit "°C". A value type
// that is always valid: the default is volts as they are (1 V/V, offset 0, unit "V"), and make()
// gives another only for a scale, offset and unit that check() accepts.
#ifndef ACQUISITION_ZQ7260FP_CHANNELSCALE_H
#define ACQUISITION_ZQ7260FP_CHANNELSCALE_H

#include <QCoreApplication>
#include <QString>

#include <optional>

class zq7260fp_channelScale
{
    Q_DECLARE_TR_FUNCTIONS(zq7260fp_channelScale)

public:
    // The unit's most characters.
    static constexpr int MaxUnitLength = 16;
    // The bounds of the scale's size and of the offset: the card's ±10 V scaled stays far from
    // the largest double, and its inverse (1 / scale) is a number.
    static constexpr double MinScale = 1e-12;
    static constexpr double MaxScale = 1e12;
    static constexpr double MaxOffset = 1e15;

    zq7260fp_channelScale() = default;

    // Why a scale, offset and unit cannot be used; empty when they can. The scale is a finite
    // number whose size is from MinScale to MaxScale, the offset a finite number of at most
    // MaxOffset either way, the unit 1 to MaxUnitLength printable characters without spaces at
    // its ends and without the characters that would break a column's title in a CSV file
    // ([ ] , ; ").
    static QString check(double scale, double offset, const QString &unit);
    // The scaling, or none with check()'s reason in *error.
    static std::optional<zq7260fp_channelScale> make(double scale, double offset, const QString &unit,
                                                     QString *error = nullptr);

    double scale() const { return m_scale; }   // unit per volt
    double offset() const { return m_offset; } // unit
    QString unit() const { return m_unit; }
    // Volts as they are: 1 V/V, offset 0, unit "V".
    bool isIdentity() const;

    double apply(double volts) const { return m_scale * volts + m_offset; }
    double invert(double value) const { return (value - m_offset) / m_scale; }
    // count volts into count scaled values (volts and scaled may be the same array).
    void apply(const double *volts, int count, double *scaled) const;
    // The column's or curve's title: "Ch 1 [°C]".
    QString label(const QString &channelName) const;

    bool operator==(const zq7260fp_channelScale &other) const;
    bool operator!=(const zq7260fp_channelScale &other) const { return !(*this == other); }

private:
    zq7260fp_channelScale(double scale, double offset, const QString &unit);

    double m_scale = 1.0;
    double m_offset = 0.0;
    QString m_unit = QStringLiteral("V");
};

#endif // ACQUISITION_ZQ7260FP_CHANNELSCALE_H
