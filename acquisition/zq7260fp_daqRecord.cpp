/*
 * Works out from a record's fields the x value of a scan, the place of a channel's values and the
 * limits of a read. readRefusal() belongs before the read and judges what the card may write;
 * trustedScans() follows it and limits the count the driver reported.
 */
#include "zq7260fp_daqRecord.h"

#include "zq7260fp_daqGrid.h"

double zq7260fp_daqRecord::scanIntervalTicks() const
{
    return zq7260fp_daqGrid::wholeTicks(scanInterval);
}

double zq7260fp_daqRecord::x(int scan) const
{
    if (!timeAxis())
        return double(scan);
    const double ticks = scanIntervalTicks();
    // An interval that is not whole ticks is multiplied as it is; 51.2 us is 512 ticks and takes
    // the division below.
    if (ticks == 0)
        return scan * scanInterval;
    return scan * ticks / zq7260fp_daqGrid::TicksPerSecond;
}

const double *zq7260fp_daqRecord::channelValues(int k) const
{
    if (k < 0 || k >= channels.size() || !hasData())
        return nullptr;
    return values.constData() + qint64(k) * scans;
}

QVector<int> zq7260fp_daqRecord::channelsOfPattern(quint32 pattern)
{
    QVector<int> ids;
    for (int id = 0; id < MaxChannels; ++id) {
        // Bits from MaxChannels up are dropped, so the list can be shorter than cardChannelCount.
        // Pattern 5 gives ids 0 and 2.
        if (pattern & (quint32(1) << id))
            ids.append(id);
    }
    return ids;
}

int zq7260fp_daqRecord::maxScans(int channelCount)
{
    return channelCount > 0 ? MaxValues / channelCount : 0;
}

qint64 zq7260fp_daqRecord::valuesToWrite() const
{
    if (!scansWritten || scansAsked < 0)
        return -1;
    const int perScan = cardChannelCount >= 0 ? cardChannelCount : MaxChannels;
    // Widened before the product, which could overflow an int.
    return qint64(scansAsked) * perScan;
}

QString zq7260fp_daqRecord::readRefusal(int bufferValues) const
{
    if (channels.isEmpty() || channels.size() > MaxChannels)
        return tr("The acquisition has no channel the panel knows, so it is not read.");
    // Must precede the size test: valuesToWrite() is -1 here and would pass as fitting.
    if (!scansWritten)
        return tr("The card did not take the number of scans, so how much it would deliver is not known and the "
                  "acquisition is not read.");
    // An unknown count (-1) skips this test; the size test then reckons with MaxChannels.
    if (cardChannelCount >= 0 && cardChannelCount != channels.size())
        return tr("The card acquires %1 channels of which the panel knows %2, so the acquisition is not read.")
            .arg(cardChannelCount)
            .arg(channels.size());
    if (valuesToWrite() > bufferValues) {
        if (cardChannelCount < 0)
            return tr("The card's channels could not be read back, and %1 scans of up to %2 channels do not fit the "
                      "panel's buffer of %3 values, so the acquisition is not read.")
                .arg(scansAsked)
                .arg(MaxChannels)
                .arg(bufferValues);
        return tr("The acquisition of %1 scans of %2 channels does not fit the panel's buffer of %3 values, so it is "
                  "not read.")
            .arg(scansAsked)
            .arg(cardChannelCount)
            .arg(bufferValues);
    }
    return QString();
}

int zq7260fp_daqRecord::trustedScans(int reported, int bufferValues) const
{
    const int count = channels.size();
    if (count <= 0 || bufferValues <= 0)
        return 0;
    // The division rounds down to whole scans: 1000 values for 3 channels allow 333, so 400
    // reported of 500 asked gives 333. A negative report gives 0.
    return qBound(0, reported, qMin(scansAsked, bufferValues / count));
}
