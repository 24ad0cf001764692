/*
 * Gives access to a record's values by channel and translates channel ids, bit patterns and size
 * limits.
 */
#include "zq7260fp_record.h"

#include "zq7260fp_daqconfig.h"

const double *zq7260fp_daqRecord::channelValues(int k) const
{
    if (k < 0 || k >= channels.size() || !hasData())
        return nullptr;
    // Values lie channel after channel: with 1000 scans, k = 2 starts at 2000. k is a position in
    // channels, not an id.
    return values.constData() + qint64(k) * scans;
}

QString zq7260fp_daqRecord::channelName(int id)
{
    if (id >= 0 && id < zq7260fp_daqConfigWidget::ChannelCount)
        return QString::fromLatin1(zq7260fp_daqConfigWidget::channelNames[id]);
    return QString::number(id);
}

QVector<int> zq7260fp_daqRecord::channelsOfPattern(quint32 pattern)
{
    QVector<int> ids;
    for (int id = 0; id < MaxChannels; ++id) {
        if (pattern & (quint32(1) << id))
            ids.append(id);
    }
    return ids;
}

int zq7260fp_daqRecord::maxScans(int channelCount)
{
    // Rounded down, so channelCount times the result stays within MaxValues.
    return channelCount > 0 ? MaxValues / channelCount : 0;
}
