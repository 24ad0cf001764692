// What the panel knows of the 7260 card itself, in one place for every layer above it: its
// channels and their names, the read buffer's size, the texts of its gain, filter and
// input-trigger settings.
#ifndef ACQUISITION_ZQ7260FP_CARD_H
#define ACQUISITION_ZQ7260FP_CARD_H

#include <QString>

namespace zq7260fp_card {

// Channel ids 0..23 are the inputs "Ch 1".."Ch 24", 24 the ground channel, 25 the voltage
// reference; bit i of the card's channel pattern selects id i.
constexpr int ChannelCount = 26;
constexpr int GroundChannel = 24;
constexpr int VrefChannel = 25;
// The doubles the read of an acquisition may write: the panel's read buffer.
constexpr int ReadBufferValues = 16384;
constexpr int GainCount = 4;
constexpr int FilterCount = 4;
constexpr int TriggerSourceCount = 4;

// "Ch 1".."Ch 24", "Gnd", "Vref", indexed by channel id.
extern const char *const channelNames[ChannelCount];
// The gain factors 1, 10, 100, 1000 by gain index.
extern const int gainFactors[GainCount];
// "Bypass", "1 KHz", "100 Hz", "10 Hz" by filter index.
extern const char *const filterNames[FilterCount];
// "Clock Divider", "Motherboard", "Software", "Front Panel" by input-trigger source.
extern const char *const triggerSourceNames[TriggerSourceCount];

// The texts for an index of these tables; "unknown (7)" outside them. The gain is its factor.
QString channelName(int id);
QString gainText(int index);
QString filterText(int index);
QString triggerSourceText(int index);

} // namespace zq7260fp_card

#endif // ACQUISITION_ZQ7260FP_CARD_H
