/*
 * Builds a setup from an acquisition's record, so that its settings can be used again, and turns a
 * setup's channel list into the card's bit pattern.
 */
#include "zq7260fp_setup.h"

#include "zq7260fp_daqRecord.h"

#include <algorithm>

zq7260fp_setup zq7260fp_setup::fromRecord(const zq7260fp_daqRecord &record)
{
    zq7260fp_setup setup;
    setup.frontEnd.gain = record.gain;
    setup.frontEnd.filter = record.filter;
    setup.frontEnd.detection = record.detection;
    setup.acquisition.channels = record.channels;
    // A setup keeps its channels ascending, whatever order the record has.
    std::sort(setup.acquisition.channels.begin(), setup.acquisition.channels.end());
    setup.acquisition.scans = record.scansAsked;
    setup.acquisition.triggerSource = record.triggerSource;
    setup.acquisition.scanInterval = record.scanInterval;
    setup.acquisition.conversionTime = record.conversionTime;
    setup.acquisition.reference = record.vref;
    for (int id = 0; id < zq7260fp_card::ChannelCount; ++id) {
        // An identity scale gets no entry, since a missing channel already means plain volts.
        if (!record.scales.of(id).isIdentity())
            setup.channelSettings[id].scale = record.scales.of(id);
    }
    return setup;
}

quint32 zq7260fp_setup::channelPattern() const
{
    // Ids 0 and 3 give binary 1001, which is 9.
    quint32 pattern = 0;
    for (const int id : acquisition.channels) {
        if (id >= 0 && id < zq7260fp_card::ChannelCount)
            pattern |= quint32(1) << id;
    }
    return pattern;
}
