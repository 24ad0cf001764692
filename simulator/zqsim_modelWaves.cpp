#include "zqsim_modelWaves.h"

#include "zqsim_card.h"

namespace zqsim {

const double *ModelWaves::wave(int channel, int scans, double scanInterval, double range)
{
    if (channel < 0 || channel >= InputChannels || scans < 0 || scans > MaxScans)
        return nullptr;
    Wave &w = m_waves[channel];
    if (w.scanInterval != scanInterval || w.range != range) {
        w.values.clear();
        w.scanInterval = scanInterval;
        w.range = range;
    }
    // Scan j's value depends on j alone, so a longer read extends what a shorter one left.
    for (int scan = int(w.values.size()); scan < scans; ++scan) {
        const double t = scan * scanInterval;
        w.values.push_back(modelValue(channel, t, range));
    }
    return w.values.data();
}

} // namespace zqsim
