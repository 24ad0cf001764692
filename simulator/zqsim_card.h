// The behaviour of a simulated 7260: its setting ranges and timing grids, the acquisition pace
// and the data it acquires.
#ifndef SIMULATOR_ZQSIM_CARD_H
#define SIMULATOR_ZQSIM_CARD_H

#include <visa.h>

#include <QString>
#include <QtGlobal>

namespace zqsim {

struct CardSignals;

// The scan interval's grid: steps of 3.2e-6 s below 8.192e-4 s and of 1.024e-4 s from there,
// within 5.12e-5 to 0.0262144 s. Returns false when seconds lies outside that range; otherwise
// *snapped is the next grid point at or above it: seconds itself when it is on the grid already,
// else the grid point as the card counts it (in units of 0.1 us, so that 1.0e-3 becomes exactly
// 1.024e-3).
bool snapScanInterval(double seconds, double *snapped);
// The conversion time's grid: steps of 1.6e-6 s up to 0.0065408 s, 2.56e-5 s up to 0.1046528 s
// and 0.0065536 s above, within 5.12e-5 to 1.671168 s; snapped as the scan interval is.
bool snapConvTime(double seconds, double *snapped);
// What one scan costs beyond the conversion times of its channels: the shortest scan interval of
// n channels is n conversion times and this.
const double ScanOverhead = 8.2e-6;
// The longest scan interval the clock divider counts.
const double ScanIntervalMax = 0.0262144;

// The input range in volts for a gain index (0..3: gains 1, 10, 100, 1000).
double gainRange(int gain);

// The built-in model of input channel (0..23) at time t, for a gain range, without its noise.
double modelValue(int channel, double t, double range);
// The value a channel (0..23 inputs, 24 ground, 25 reference) reads at one scan of an
// acquisition: its signal (the built-in model without one), clipped to the gain's range.
double sampleValue(const CardSignals *channelSignals, int channel, int scan, double scanInterval, int gain, double vref,
                   quint32 acquisition);

class ModelWaves;
// sampleValue of scans 0 to scans - 1 of one channel, into out[j * stride]; the built-in model's
// sines are taken from waves (and kept there) when it is given and holds so many scans.
void sampleValues(const CardSignals *channelSignals, int channel, int scans, double scanInterval, int gain, double vref,
                  quint32 acquisition, ModelWaves *waves, double *out, qint64 stride);

int channelCount(ViUInt32 pattern);

// The noise seed of a card: from the system's seed, the canonical descriptor of its carrier and
// its slot, so that it does not depend on what other cards do or where the carrier is listed.
quint32 cardNoiseSeed(quint32 systemSeed, const QString &carrierKey, int fc);
// The noise of a card's acquisition number n (from 1, counted since the system was loaded).
quint32 acquisitionNoise(quint32 cardSeed, quint32 n);

const ViUInt32 AllChannels = (1u << 26) - 1;
const ViInt32 MaxScans = 65535;

} // namespace zqsim

#endif // SIMULATOR_ZQSIM_CARD_H
