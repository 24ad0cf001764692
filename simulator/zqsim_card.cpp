#include "zqsim_card.h"

#include "zqsim_state.h"

#include <cmath>

namespace zqsim {

namespace {

// Ceiling to the grid, with a tolerance of a millionth of a step so that a value already on the
// grid (after rounding in the caller's arithmetic) stays where it is.
double ceilToStep(double seconds, double step)
{
    return std::ceil(seconds / step - 1e-6) * step;
}

bool within(double seconds, double min, double max)
{
    // A relative tolerance so that the limits themselves, however computed, are accepted.
    return std::isfinite(seconds) && seconds >= min * (1 - 1e-9) && seconds <= max * (1 + 1e-9);
}

quint32 mix(quint32 x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// A repeatable noise value in [-1, 1].
double noise(int channel, int scan, quint32 acquisition)
{
    const quint32 h = mix(quint32(channel) * 0x9E3779B9U ^ mix(quint32(scan) + 0x632BE5ABU) ^ mix(acquisition));
    return double(h) / 2147483647.5 - 1.0;
}

} // namespace

bool snapScanInterval(double seconds, double *snapped)
{
    const double min = 5.12e-5, max = 0.0262144;
    if (!within(seconds, min, max))
        return false;
    const double step = seconds < 8.192e-4 ? 3.2e-6 : 1.024e-4;
    double v = ceilToStep(seconds, step);
    if (v > max)
        v = max;
    if (v < min)
        v = min;
    *snapped = v;
    return true;
}

bool snapConvTime(double seconds, double *snapped)
{
    const double min = 5.12e-5, max = 1.671168;
    if (!within(seconds, min, max))
        return false;
    double v;
    if (seconds <= 0.0065408 * (1 + 1e-12))
        v = ceilToStep(seconds, 1.6e-6);
    else if (seconds <= 0.1046528 * (1 + 1e-12))
        v = ceilToStep(seconds, 2.56e-5);
    else
        v = ceilToStep(seconds, 0.0065536);
    if (v > max)
        v = max;
    if (v < min)
        v = min;
    *snapped = v;
    return true;
}

double gainRange(int gain)
{
    static const double ranges[4] = {10.0, 1.0, 0.1, 0.01};
    return ranges[gain < 0 || gain > 3 ? 0 : gain];
}

double sampleValue(int channel, int scan, double scanInterval, int gain, double vref, quint32 acquisition)
{
    const double n = noise(channel, scan, acquisition);
    if (channel == 24)
        return 1e-5 * n;
    if (channel == 25)
        return vref + 1e-5 * n;
    // Each input a sine of its own frequency and phase, at 80 % of the gain's range.
    const double range = gainRange(gain);
    const double frequency = 10.0 * (1.0 + 0.25 * channel);
    const double phase = 0.7 * channel;
    const double t = scan * scanInterval;
    return 0.8 * range * std::sin(2 * M_PI * frequency * t + phase) + 0.002 * range * n;
}

int channelCount(ViUInt32 pattern)
{
    int n = 0;
    for (int i = 0; i < 26; ++i) {
        if (pattern & (1u << i))
            ++n;
    }
    return n;
}

void CardRuntime::powerOn()
{
    variant = desc.variant;
    fifoSize = desc.fifoSize;
    gain = 0;
    filter = 0;
    otd = 0;
    pattern = 1;
    convTime = 5.12e-5;
    scanInterval = 1.024e-3;
    nScans = 100;
    itri = 0;
    otri[0] = otri[1] = otri[2] = 0;
    vrefOutput = desc.vref.isEmpty() ? 0.0 : desc.vref.first();
    daqState = 0;
    started = false;
    acquired = 0;
    acqScans = 0;
}

void CardRuntime::advance(double timeScale, bool statusQuery)
{
    if (daqState != zq7260_DAQ_RUNNING || !started)
        return;
    if (timeScale <= 0) {
        if (statusQuery) {
            acquired = acqScans;
            daqState = zq7260_DAQ_IDLE;
        }
        return;
    }
    const double period = acqInterval * timeScale;
    const double elapsed = double(nowNs() - runStartNs) * 1e-9;
    const double n = std::floor(elapsed / period);
    if (!(n < double(acqScans))) {
        acquired = acqScans;
        daqState = zq7260_DAQ_IDLE;
    } else {
        acquired = ViInt32(n);
    }
}

void CardRuntime::stopAcquisition(double timeScale)
{
    advance(timeScale, false);
    if (daqState == zq7260_DAQ_WAITING || daqState == zq7260_DAQ_RUNNING)
        daqState = zq7260_DAQ_IDLE;
}

} // namespace zqsim
