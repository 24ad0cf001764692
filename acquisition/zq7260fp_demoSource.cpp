#include "zq7260fp_demoSource.h"

#include "zq7260fp_card.h"
#include "zq7260fp_daqRecord.h"

#include <algorithm>
#include <cmath>

int zq7260fp_demoSource::demoScans = 0;

bool zq7260fp_demoSource::countScan(int scansAsked)
{
    ++demoScans;
    return demoScans >= scansAsked;
}

int zq7260fp_demoSource::fill(const zq7260fp_daqRecord &record, double *buffer)
{
    demoScans = 0;
    const int count = record.channelCount();
    // The dialog keeps scans x channels within the FIFO; the buffer is never trusted beyond that.
    const int scans = qBound(0, record.scansAsked, zq7260fp_daqRecord::maxScans(count));
    const double vref = record.vref;
    // The sine depends on the scan count only: it is computed again when the count changes.
    if (m_sines.size() != scans) {
        m_sines.resize(scans);
        for (int j = 0; j < scans; ++j)
            m_sines[j] = std::sin(std::acos(0.0) * (4 * j) / scans);
    }
    const double *sines = m_sines.constData();
    for (int k = 0; k < count; ++k) {
        const int channel = record.channels[k];
        double *values = buffer + qint64(k) * scans;
        if (channel == zq7260fp_card::GroundChannel) {
            std::fill(values, values + scans, 0.0);
        } else if (channel == zq7260fp_card::VrefChannel) {
            std::fill(values, values + scans, vref);
        } else {
            const double amplitude = (count - k) * 10.0;
            for (int j = 0; j < scans; ++j)
                values[j] = sines[j] * amplitude / count;
        }
    }
    return scans;
}
