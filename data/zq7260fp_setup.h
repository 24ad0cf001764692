// A setup of the panel: everything the two configuration dialogs write to the card, and how the
// plot shows an acquisition. A setup file keeps one (zq7260fp_setupFile); opening it writes it to
// the card through the dialogs and lists what the card then holds differently. Indices are the
// card's own (zq7260fp_card): gain and filter by index, channels and the trigger source by id.
#ifndef DATA_ZQ7260FP_SETUP_H
#define DATA_ZQ7260FP_SETUP_H

#include "zq7260fp_card.h"
#include "zq7260fp_channelScale.h"

#include <QMap>
#include <QVector>

#include <array>
#include <optional>

struct zq7260fp_daqRecord;

struct zq7260fp_setup
{
    // The layout of the file; a reader refuses a higher one.
    static constexpr int Version = 1;
    static constexpr int OutputTriggerCount = 3;

    struct FrontEnd
    {
        int gain = 0;           // index: factor 1, 10, 100, 1000
        int filter = 0;         // index: "Bypass", "1 KHz", "100 Hz", "10 Hz"
        bool detection = false; // open-thermocouple detection
    };

    struct Acquisition
    {
        QVector<int> channels{0}; // channel ids, ascending: the card's order
        int scans = 100;
        int triggerSource = 0;           // 0 is the clock divider
        double scanInterval = 1.024e-3;  // seconds
        double conversionTime = 5.12e-5; // seconds per channel
        std::optional<double> reference; // the reference output, volts; none: left as it is
        // The three output-trigger lines; the panel drives them off, so a setup asks for off.
        std::array<bool, OutputTriggerCount> outputTriggers{};
    };

    struct Range
    {
        double min = 0.0;
        double max = 0.0;
        bool operator==(const Range &other) const { return min == other.min && max == other.max; }
    };

    struct View
    {
        QVector<int> hiddenChannels; // channel ids whose curves are hidden, ascending
        bool autoscale = true;
        Range x{0.0, 1.0};    // the bottom axis (seconds or samples), when autoscale is off
        Range y{-10.0, 10.0}; // volts, when autoscale is off
        // Each cursor's x value (seconds, or a sample number), when it is placed.
        std::array<std::optional<double>, 2> cursors;
    };

    // What a setup holds for one channel beyond taking part in the acquisition, read and written
    // under the file's "channel_settings" by the channel's name: its scaling into a sensor's unit.
    struct Channel
    {
        zq7260fp_channelScale scale; // volts as they are unless set
        bool operator==(const Channel &other) const { return scale == other.scale; }
    };

    FrontEnd frontEnd;
    Acquisition acquisition;
    // A saved data file holds no view: the plot then stays as it is.
    std::optional<View> view;
    QMap<int, Channel> channelSettings; // by channel id; a channel not in it is volts as they are
    // False for a setup taken from a saved CSV file, whose header holds no scaling: applying it
    // leaves the channels' scaling as it is.
    bool holdsChannelSettings = true;

    // The setup an acquisition was made with: front end, channels, scans asked, trigger, times
    // and reference, the output triggers off, the channels' scaling; no view.
    static zq7260fp_setup fromRecord(const zq7260fp_daqRecord &record);
    // The card's channel pattern of the channels (bit i selects id i).
    quint32 channelPattern() const;
};

#endif // DATA_ZQ7260FP_SETUP_H
