#include "zqsim_card.h"

#include "zqsim_modelWaves.h"
#include "zqsim_state.h"

#include <cmath>

namespace zqsim {

namespace {

bool within(double seconds, double min, double max)
{
    // A relative tolerance so that the limits themselves, however computed, are accepted.
    return std::isfinite(seconds) && seconds >= min * (1 - 1e-9) && seconds <= max * (1 + 1e-9);
}

// The next grid point at or above seconds, for a step of stepTicks tenths of a microsecond (a
// point within a millionth of a step, as the caller's arithmetic leaves it, is that point), as
// the card counts it: whole ticks, read back as the double nearest their decimal value.
double snapToStep(double seconds, double stepTicks)
{
    const double steps = seconds * 1e7 / stepTicks;
    const double n = std::ceil(steps - 1e-6);
    return n * stepTicks / 1e7;
}

double clampTo(double v, double min, double max)
{
    return v > max ? max : v < min ? min : v;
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
    const double min = 5.12e-5, max = ScanIntervalMax;
    if (!within(seconds, min, max))
        return false;
    *snapped = clampTo(snapToStep(seconds, seconds < 8.192e-4 ? 32 : 1024), min, max);
    return true;
}

bool snapConvTime(double seconds, double *snapped)
{
    const double min = 5.12e-5, max = 1.671168;
    if (!within(seconds, min, max))
        return false;
    const double stepTicks = seconds <= 0.0065408 * (1 + 1e-12) ? 16 : seconds <= 0.1046528 * (1 + 1e-12) ? 256 : 65536;
    *snapped = clampTo(snapToStep(seconds, stepTicks), min, max);
    return true;
}

double gainRange(int gain)
{
    static const double ranges[4] = {10.0, 1.0, 0.1, 0.01};
    return ranges[gain < 0 || gain > 3 ? 0 : gain];
}

double modelValue(int channel, double t, double range)
{
    // Each input a sine of its own frequency and phase, at 80 % of the gain's range.
    const double frequency = 10.0 * (1.0 + 0.25 * channel);
    const double phase = 0.7 * channel;
    return 0.8 * range * std::sin(2 * M_PI * frequency * t + phase);
}

namespace {

// Gaussian noise of RMS 1, repeatable for a channel, scan and acquisition (Box-Muller).
double gaussian(int channel, int scan, quint32 acquisition)
{
    const double u1 =
        (double(mix(quint32(channel) * 0x85EBCA77U ^ mix(quint32(scan) * 2 + 1) ^ mix(acquisition + 0x27D4EB2FU)))
         + 1.0)
        / 4294967297.0;
    const double u2 =
        double(mix(quint32(channel) * 0xC2B2AE3DU ^ mix(quint32(scan) * 2 + 2) ^ mix(acquisition + 0x165667B1U)))
        / 4294967296.0;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2 * M_PI * u2);
}

double signalValue(const SignalDesc &signal, int channel, int scan, double t, quint32 acquisition)
{
    if (signal.shape == SignalDesc::Replay) {
        const std::vector<double> &samples = *signal.samples;
        // One sample per scan, or the sample that holds at time t; the file loops. The loader
        // keeps the interval at 1 ns or more, so that the sample number stays finite and exact;
        // whatever it is, the index stays within the samples.
        const double at = signal.interval > 0 ? std::floor(t / signal.interval + 1e-6) : double(scan);
        const double index = std::fmod(at, double(samples.size()));
        return samples[index >= 0 && index < double(samples.size()) ? size_t(index) : 0];
    }
    // The phase is the part of the period, from 0 to 1, at time t.
    const double cycles = signal.frequency * t + signal.phase / 360.0;
    const double p = cycles - std::floor(cycles);
    const double a = signal.amplitude;
    double v = 0.0;
    switch (signal.shape) {
    case SignalDesc::Sine:
        v = a * std::sin(2 * M_PI * p);
        break;
    case SignalDesc::Square:
        v = p < 0.5 ? a : -a;
        break;
    case SignalDesc::Triangle:
        v = a * (1.0 - 4.0 * std::fabs(p - 0.5));
        break;
    case SignalDesc::Sawtooth:
        v = a * (2.0 * p - 1.0);
        break;
    case SignalDesc::Steps: {
        // Each level held for one period, in turn.
        const long long n = (long long)signal.levels.size();
        const long long k = (long long)std::floor(cycles);
        v = signal.levels[size_t(((k % n) + n) % n)];
        break;
    }
    case SignalDesc::Dc:
    case SignalDesc::Noise:
    case SignalDesc::Model:
    case SignalDesc::Replay:
        break;
    }
    v += signal.offset;
    if (signal.noise > 0)
        v += signal.noise * gaussian(channel, scan, acquisition);
    return v;
}

} // namespace

double sampleValue(const CardSignals *channelSignals, int channel, int scan, double scanInterval, int gain, double vref,
                   quint32 acquisition)
{
    const double n = noise(channel, scan, acquisition);
    if (channel == GroundChannel)
        return 1e-5 * n;
    if (channel == ReferenceChannel)
        return vref + 1e-5 * n;
    const double range = gainRange(gain);
    const double t = scan * scanInterval;
    const SignalDesc *signal = channelSignals && channel < InputChannels ? &channelSignals->channels[channel] : nullptr;
    if (!signal || signal->shape == SignalDesc::Model)
        return modelValue(channel, t, range) + 0.002 * range * n;
    // What the input carries, read through the gain's range as a real card reads it.
    return clampTo(signalValue(*signal, channel, scan, t, acquisition), -range, range);
}

void sampleValues(const CardSignals *channelSignals, int channel, int scans, double scanInterval, int gain, double vref,
                  quint32 acquisition, ModelWaves *waves, double *out, qint64 stride)
{
    const SignalDesc *signal =
        channelSignals && channel >= 0 && channel < InputChannels ? &channelSignals->channels[channel] : nullptr;
    const bool model = channel >= 0 && channel < InputChannels && (!signal || signal->shape == SignalDesc::Model);
    const double range = gainRange(gain);
    const double *wave = model && waves ? waves->wave(channel, scans, scanInterval, range) : nullptr;
    if (!wave) {
        for (int j = 0; j < scans; ++j)
            out[j * stride] = sampleValue(channelSignals, channel, j, scanInterval, gain, vref, acquisition);
        return;
    }
    // sampleValue's model branch, with what does not change from scan to scan computed once:
    // the same operations in the same order, so the same values.
    const quint32 channelTerm = quint32(channel) * 0x9E3779B9U;
    const quint32 acquisitionTerm = mix(acquisition);
    const double noiseScale = 0.002 * range;
    for (int j = 0; j < scans; ++j) {
        const quint32 h = mix(channelTerm ^ mix(quint32(j) + 0x632BE5ABU) ^ acquisitionTerm);
        const double n = double(h) / 2147483647.5 - 1.0;
        out[j * stride] = wave[j] + noiseScale * n;
    }
}

quint32 cardNoiseSeed(quint32 systemSeed, const QString &carrierKey, int fc)
{
    // FNV-1a over the key's UTF-8: the same in every process, unlike a seeded hash.
    quint32 h = 2166136261U;
    for (const char c : carrierKey.toUtf8()) {
        h ^= quint8(c);
        h *= 16777619U;
    }
    return mix(mix(systemSeed + 0x3C6EF372U) ^ mix(h) ^ mix(quint32(fc) * 0x9E3779B9U));
}

quint32 acquisitionNoise(quint32 cardSeed, quint32 n)
{
    return mix(cardSeed ^ mix(n * 0x85EBCA77U + 0xA54FF53AU));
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
