// One acquisition as the card was set up for it, and the scans it delivered. It is filled when the
// acquisition starts, from what the card reports back (in demo mode from the acquisition dialog),
// and completed with the scans read. The poll, the read, the plot and everything that keeps or
// measures the data take the acquisition from here, never from the dialog's widgets, so what is
// shown is what the card acquired even when the dialog has been changed since.
#ifndef ACQUISITION_ZQ7260FP_DAQRECORD_H
#define ACQUISITION_ZQ7260FP_DAQRECORD_H

#include "zq7260fp_card.h"
#include "zq7260fp_channelScales.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <QVector>

struct zq7260fp_daqRecord
{
    Q_DECLARE_TR_FUNCTIONS(zq7260fp_daqRecord)

public:
    static constexpr int MaxChannels = zq7260fp_card::ChannelCount;   // ids 0..23 inputs, 24 ground, 25 reference
    static constexpr int MaxValues = zq7260fp_card::ReadBufferValues; // what the panel's read buffer holds

    // Set up at the start.
    QVector<int> channels;       // channel ids in list order, as the card reads them out
    int scansAsked = 0;          // scans the card was told to acquire
    int triggerSource = 0;       // input-trigger source; 0 is the card's clock divider
    double scanInterval = 0.0;   // seconds between scans (used with the clock divider)
    double conversionTime = 0.0; // seconds per channel
    int gain = 0;                // front-end gain index
    int filter = 0;              // front-end filter index
    bool detection = false;      // front-end open-thermocouple detection
    double vref = 0.0;           // reference output, volts
    bool demo = true;
    QString model;      // "7260-AA", "7260-AB"
    QString descriptor; // the carrier's descriptor; empty in demo mode
    int cardNumber = 0; // function-card number in the carrier
    QString driverRevision;
    QString libRevision;
    QDateTime started; // local time with its offset from UTC
    int sequence = 0;  // which completed acquisition of this run, from 1

    // What bounds the card's write at the read. A card writes scans times the channels of its own
    // pattern, whatever the dialog showed.
    int cardChannelCount = -1; // channels in the card's pattern (all 32 bits); -1 when it could not be read
    bool scansWritten = true;  // false when the card did not take scansAsked: its own number is unknown

    // Filled at completion.
    int scans = 0;          // scans read, per channel
    QVector<double> values; // scans values per channel, grouped by channel in list order

    // The scaling of the channels into their sensors' units, as the panel had it at completion
    // or set since; values stay the volts read, and the files write both.
    zq7260fp_channelScales scales;

    int channelCount() const { return channels.size(); }
    // Seconds on the x axis with the clock divider, sample numbers with any other trigger.
    bool timeAxis() const { return triggerSource == 0; }
    // The x value of a scan: its time from the first scan, or its sample number. The plot, its
    // cursors and statistics and the saved files all take it from here. An interval of whole
    // ticks of the card's 100 ns clock, as every interval of its grid is, gives the time as scan
    // times ticks over the ticks per second: the double nearest the decimal time (0.00512 for
    // scan 100 of 51.2 us, where 100 x 5.12e-5 gives 0.0051199999999999996).
    double x(int scan) const;
    // The scan interval in ticks of 100 ns when it is a whole number of them; 0 when it is not.
    double scanIntervalTicks() const;
    // The scans of the channel at list position k; null outside the list.
    const double *channelValues(int k) const;
    // True once scans have been read and kept.
    bool hasData() const { return scans > 0 && values.size() >= qint64(scans) * channels.size(); }

    // The most values the card may write at the read: scansAsked times its channels, or times all
    // MaxChannels when its pattern is not known; -1 when its number of scans is not known.
    qint64 valuesToWrite() const;
    // Why the read into a buffer of bufferValues doubles must not be made; empty when it may.
    QString readRefusal(int bufferValues) const;
    // The scans of a read for which the driver reported reported scans: never more than were
    // asked, nor more than the buffer holds for the channels.
    int trustedScans(int reported, int bufferValues) const;

    // The display name of a channel id: "Ch 1".."Ch 24", "Gnd", "Vref"; the number itself outside.
    static QString channelName(int id) { return zq7260fp_card::channelName(id); }
    // The selected channel ids of a channel pattern (bit i selects id i), ascending.
    static QVector<int> channelsOfPattern(quint32 pattern);
    // The most scans the panel's buffer holds for a number of channels (0 for none).
    static int maxScans(int channelCount);
};

#endif // ACQUISITION_ZQ7260FP_DAQRECORD_H
