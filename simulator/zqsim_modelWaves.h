#ifndef SIMULATOR_ZQSIM_MODELWAVES_H
#define SIMULATOR_ZQSIM_MODELWAVES_H

#include "zqsim_model.h"

#include <vector>

namespace zqsim {

// The built-in model's waves without their noise, as a card read them last: an acquisition of the
// same scan interval and gain as an earlier one takes its sines from here instead of computing
// each again, and only adds its own noise. Each value is modelValue's, computed the same way, so
// that a read gives the same values with or without it.
class ModelWaves
{
public:
    // The most scans kept of one channel: the panel's whole read buffer.
    static constexpr int MaxScans = 16384;

    // modelValue(channel, j * scanInterval, range) for j from 0 to scans - 1, of an input channel;
    // null when more scans are asked than are kept.
    const double *wave(int channel, int scans, double scanInterval, double range);

private:
    struct Wave
    {
        double scanInterval = 0.0;
        double range = 0.0;
        std::vector<double> values;
    };
    Wave m_waves[InputChannels];
};

} // namespace zqsim

#endif // SIMULATOR_ZQSIM_MODELWAVES_H
