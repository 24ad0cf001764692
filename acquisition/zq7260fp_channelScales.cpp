/*
 * Keeps scalings by channel id, applies them to a record and converts them to and from a map. The
 * list is either empty, meaning that every channel is volts, or has an entry for every channel of
 * the card; set() moves between the two states and of() hides the difference. scaledRecord() and
 * units() take the scalings from the record they are given. fromVariant() builds its result
 * through make() and set(), and gives nothing at the first entry that fails.
 */
#include "zq7260fp_channelScales.h"

#include "zq7260fp_card.h"
#include "zq7260fp_daqRecord.h"

#include <QMetaType>
#include <QVariant>

namespace {

// A number of the plain form: a JSON or YAML reader gives a double, an integer or a text.
std::optional<double> numberOf(const QVariant &value)
{
    // The type is tested first because QVariant would also convert others, such as a boolean to 1.
    switch (value.userType()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        // Reads the C locale: "0.5" is a number, "0,5" is not.
        const double number = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return number;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

zq7260fp_channelScale zq7260fp_channelScales::of(int channel) const
{
    // Also covers the empty list, where every id is past the end.
    if (channel < 0 || channel >= m_scales.size())
        return zq7260fp_channelScale();
    return m_scales.at(channel);
}

bool zq7260fp_channelScales::set(int channel, const zq7260fp_channelScale &scale)
{
    if (channel < 0 || channel >= zq7260fp_card::ChannelCount)
        return false;
    // The list gets its full size at the first scaling that is not plain volts, so that any valid
    // id can be indexed afterwards.
    if (m_scales.isEmpty()) {
        if (scale.isIdentity())
            return true;
        m_scales.resize(zq7260fp_card::ChannelCount);
    }
    m_scales[channel] = scale;
    // Setting the last scaled channel back to volts empties the list again.
    if (isIdentity())
        m_scales.clear();
    return true;
}

bool zq7260fp_channelScales::isIdentity() const
{
    for (const zq7260fp_channelScale &scale : m_scales) {
        if (!scale.isIdentity())
            return false;
    }
    return true;
}

zq7260fp_daqRecord zq7260fp_channelScales::scaledRecord(const zq7260fp_daqRecord &record)
{
    bool scaled = false;
    // Looks at the record's own channels only: a scaling set for a channel that was not acquired
    // causes no copy.
    for (const int id : record.channels)
        scaled = scaled || !record.scales.of(id).isIdentity();
    // Without data channelValues() gives null, which apply() must not be handed.
    if (!scaled || !record.hasData())
        return record;
    // The copy keeps its scales, so passing the result through here again would scale the values
    // twice.
    zq7260fp_daqRecord shown = record;
    const int scans = record.scans;
    QVector<double> values(int(qint64(scans) * record.channelCount()));
    // Both arrays hold one block of scans values per channel: with 1000 scans, the channel at k =
    // 2 starts at value 2000. The scaling is looked up by channel id, the block by list position.
    for (int k = 0; k < record.channelCount(); ++k)
        record.scales.of(record.channels.at(k))
            .apply(record.channelValues(k), scans, values.data() + qint64(k) * scans);
    shown.values = values;
    return shown;
}

QStringList zq7260fp_channelScales::units(const zq7260fp_daqRecord &record)
{
    QStringList units;
    for (const int id : record.channels)
        units.append(record.scales.of(id).unit());
    return units;
}

QVariantMap zq7260fp_channelScales::toVariant() const
{
    QVariantMap map;
    for (int id = 0; id < m_scales.size(); ++id) {
        const zq7260fp_channelScale &scale = m_scales.at(id);
        if (scale.isIdentity())
            continue;
        map.insert(zq7260fp_card::channelName(id), QVariantMap{{QStringLiteral("scale"), scale.scale()},
                                                               {QStringLiteral("offset"), scale.offset()},
                                                               {QStringLiteral("unit"), scale.unit()}});
    }
    return map;
}

std::optional<zq7260fp_channelScales> zq7260fp_channelScales::fromVariant(const QVariantMap &map, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    zq7260fp_channelScales scales;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // The name must match exactly; the search ends at the first id that has it, and -1 is left
        // when none does.
        int channel = -1;
        for (int id = 0; id < zq7260fp_card::ChannelCount && channel < 0; ++id) {
            if (zq7260fp_card::channelName(id) == it.key())
                channel = id;
        }
        if (channel < 0)
            return fail(tr("The scaling names no channel of the card: \"%1\".").arg(it.key()));
        if (it.value().userType() != QMetaType::QVariantMap)
            return fail(tr("The scaling of %1 is not a map of scale, offset and unit.").arg(it.key()));
        const QVariantMap entry = it.value().toMap();
        // An unknown key is refused, so that a misspelt "offset" is reported and not taken as a
        // missing one, which would mean 0.
        for (auto field = entry.cbegin(); field != entry.cend(); ++field) {
            if (field.key() != QLatin1String("scale") && field.key() != QLatin1String("offset")
                && field.key() != QLatin1String("unit"))
                return fail(tr("The scaling of %1 has an unknown entry \"%2\".").arg(it.key(), field.key()));
        }
        if (!entry.contains(QStringLiteral("scale")))
            return fail(tr("The scaling of %1 has no scale.").arg(it.key()));
        const std::optional<double> scale = numberOf(entry.value(QStringLiteral("scale")));
        if (!scale)
            return fail(tr("The scale of %1 is not a number.").arg(it.key()));
        // Only a missing offset becomes 0; one that is present but unreadable stays empty and is
        // refused below.
        const std::optional<double> offset =
            entry.contains(QStringLiteral("offset")) ? numberOf(entry.value(QStringLiteral("offset"))) : 0.0;
        if (!offset)
            return fail(tr("The offset of %1 is not a number.").arg(it.key()));
        const QVariant unitValue = entry.value(QStringLiteral("unit"), QStringLiteral("V"));
        if (unitValue.userType() != QMetaType::QString)
            return fail(tr("The unit of %1 is not text.").arg(it.key()));
        QString why;
        const std::optional<zq7260fp_channelScale> made =
            zq7260fp_channelScale::make(*scale, *offset, unitValue.toString(), &why);
        if (!made)
            return fail(tr("The scaling of %1: %2").arg(it.key(), why));
        // The channel was found among the card's ids, so set() cannot refuse it.
        scales.set(channel, *made);
    }
    return scales;
}

bool zq7260fp_channelScales::operator==(const zq7260fp_channelScales &other) const
{
    // Compares through of(), so the size of either list does not matter.
    for (int id = 0; id < zq7260fp_card::ChannelCount; ++id) {
        if (of(id) != other.of(id))
            return false;
    }
    return true;
}
