// The scaling of every channel of the card, by channel id: each channel's volts as they are unless
// it has been given a scale, an offset and a unit (zq7260fp_channelScale). The acquisition record
// carries the scaling in effect, so that the plot, its statistics and the saved files show the
// scaled values beside the volts, which the record keeps as they were read.
//
// Its plain form, for a setup file: a map from channel name to a map of "scale", "offset" and
// "unit", holding only the channels that are not volts as they are:
//     {"Ch 1": {"scale": 100, "offset": -50, "unit": "°C"}}
#ifndef ACQUISITION_ZQ7260FP_CHANNELSCALES_H
#define ACQUISITION_ZQ7260FP_CHANNELSCALES_H

#include "zq7260fp_channelScale.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

#include <optional>

struct zq7260fp_daqRecord;

class zq7260fp_channelScales
{
    Q_DECLARE_TR_FUNCTIONS(zq7260fp_channelScales)

public:
    zq7260fp_channelScales() = default;

    // The scaling of a channel id; volts as they are for an id outside the card's channels.
    zq7260fp_channelScale of(int channel) const;
    // Sets the scaling of a channel id; false (nothing changed) for an id outside the card's.
    bool set(int channel, const zq7260fp_channelScale &scale);
    // Every channel is volts as they are.
    bool isIdentity() const;

    // The record with its values scaled into its channels' units (its scales kept, to tell the
    // units): what the plot shows. The record itself when every channel of it is in volts.
    static zq7260fp_daqRecord scaledRecord(const zq7260fp_daqRecord &record);
    // The unit of each channel of the record, in list order.
    static QStringList units(const zq7260fp_daqRecord &record);

    // The plain form: only the channels that are scaled, by channel name.
    QVariantMap toVariant() const;
    // The scaling of a plain form, or none with the reason in *error: an unknown channel name, an
    // entry that is not a map, a scale or offset that is not a number, a unit that is not text, or
    // a scaling that zq7260fp_channelScale::check refuses. A missing "offset" is 0 and a missing
    // "unit" is "V"; "scale" must be there.
    static std::optional<zq7260fp_channelScales> fromVariant(const QVariantMap &map, QString *error = nullptr);

    bool operator==(const zq7260fp_channelScales &other) const;
    bool operator!=(const zq7260fp_channelScales &other) const { return !(*this == other); }

private:
    QVector<zq7260fp_channelScale> m_scales; // empty while every channel is volts as they are
};

#endif // ACQUISITION_ZQ7260FP_CHANNELSCALES_H
