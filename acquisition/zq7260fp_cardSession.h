// The panel's calls to the card driver on one open session: the configurations it writes, the
// acquisition's start, poll, read and stop, the input-trigger pulse, and the read-back of the
// card's settings. Every call's status goes with the call's text to the reporter, which the panel
// turns into its reports; the texts are the source form of the calls as the reports quote them.
// A value read back is taken only by the one rule of readBackTaken.
#ifndef ACQUISITION_ZQ7260FP_CARDSESSION_H
#define ACQUISITION_ZQ7260FP_CARDSESSION_H

#include <visa.h>
#include <zq7260.h>

#include <QtGlobal>

#include <functional>

struct zq7260_instrEnv;
struct zq7260fp_daqRecord;

class zq7260fp_cardSession
{
public:
    using Reporter = std::function<void(ViStatus status, const char *callText)>;

    // The set-up the panel writes at start and on "Reset Device".
    static constexpr int StartScans = 100;
    static constexpr double StartScanInterval = 1.024e-3;
    static constexpr quint32 StartChannelPattern = 1; // channel 1 alone

    // What the acquisition dialog writes.
    struct Configuration
    {
        quint32 channelPattern = 0;
        int scans = 0;
        double scanInterval = 0.0;
        double conversionTime = 0.0;
        int triggerSource = 0;
    };

    zq7260fp_cardSession(ViSession vi, Reporter reporter);

    // The one rule for a setting read back from the card: its value is taken only when the read
    // succeeded (status VI_SUCCESS, not a warning) and, for a time, it is a number (not NaN). A
    // warning may come with outputs the driver did not fill, and NaN passes every range check;
    // either leaves the caller's value as it was. A time taken (an infinite one too) is then
    // bounded to the card's range by whoever shows or keeps it: the dialog's controls, the
    // record's read-back.
    static bool readBackTaken(ViStatus status) { return status == VI_SUCCESS; }
    static bool readBackTaken(ViStatus status, double value);

    ViSession session() const { return m_vi; }
    // Hands status and callText to the reporter; returns status.
    ViStatus report(ViStatus status, const char *callText) const;

    // Internal trigger, StartScans scans, StartScanInterval, StartChannelPattern.
    void writeStartConfiguration() const;
    // Channels, scans, scan interval, conversion time, input trigger, and the output triggers off.
    void writeConfiguration(const Configuration &configuration) const;
    ViStatus writeScanInterval(double seconds) const;
    ViStatus writeFrontEnd(int gain, int filter, int otd) const;

    // The acquisition: the scans written, then the start; the status of the start.
    ViStatus writeScans(int scans) const;
    ViStatus start() const;
    ViStatus stop() const;
    ViStatus pulseTrigger() const;
    // The card's state and its count of scans still to acquire (0 when the register reads that
    // none remains). With report false the status is the caller's to report (pollCallText).
    // Inline: it runs at every tick of the poll timer.
    ViStatus poll(ViInt32 *state, ViInt32 *remaining, bool reportIt) const
    {
        ViInt32 cnt = 0;
        const ViStatus status = zq7260_getDAQstatus(m_vi, state, &cnt, nullptr);
        // The card's count register reads 0x10000 when no scan remains to be acquired.
        *remaining = cnt == 0x10000 ? 0 : cnt;
        if (reportIt)
            report(status, pollCallText);
        return status;
    }
    static const char *const pollCallText;
    // Every scan, grouped by channel, into buffer; scans becomes the number read. The caller
    // bounds what buffer must hold (zq7260fp_daqRecord::readRefusal).
    ViStatus read(ViInt32 *scans, double *buffer) const;

    // The card's settings. Each returns true and sets its output when the read is taken; otherwise
    // the output keeps what it held. callText names the variable the caller's report shows.
    bool readChannelPattern(quint32 *pattern) const;
    bool readTriggerSource(int *source) const;
    bool readScanInterval(double *seconds, const char *callText) const;
    bool readConversionTime(double *seconds, const char *callText) const;
    bool readFrontEnd(int *gain, int *filter, int *otd, const char *callText) const;
    // How the card is set up for the acquisition record was started with: channels (and the
    // channels the card writes), trigger source, scan interval, conversion time, gain, filter and
    // open-thermocouple detection.
    void readSetup(zq7260fp_daqRecord &record) const;

    // The driver's instrument environment of the session (model variant, reference interface);
    // null when the query fails. A warning still hands it out.
    const zq7260_instrEnv *environment() const;
    // The reference output through environment: false, with nothing called, when it offers no
    // such operation; otherwise whether the call worked (reads: whether the value is taken).
    bool writeVrefOutput(const zq7260_instrEnv *environment, double volts) const;
    bool readVrefOutput(const zq7260_instrEnv *environment, double *volts) const;

private:
    ViSession m_vi;
    Reporter m_reporter;
};

#endif // ACQUISITION_ZQ7260FP_CARDSESSION_H
