// One run of zq7260: opens the card (or the demo), writes the start-up configuration and the
// settings of the command line after checking them as the acquisition dialog does, acquires
// through zq7260fp_acquisitionControl, polling as the panel does, and writes every acquisition as
// the panel's Save Data writes it. exec() returns the exit status.
#ifndef APP_ZQ7260_RUN_H
#define APP_ZQ7260_RUN_H

#include "zq7260_options.h"

#include <visa.h>

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <memory>
#include <optional>

class zq7260fp_hdf5Recording;
struct zq7260fp_daqRecord;
struct zq7260fp_setup;

class zq7260_run
{
public:
    enum Status { Done = 0, Usage = 2, NoCard = 3, CardFailed = 4, WriteFailed = 5, Interrupted = 130 };

    // The panel's version, as its About box shows it.
    static const char *const panelVersion;
    // The panel's poll period; shorter when an acquisition takes less.
    static constexpr int PollMs = 100;

    zq7260_run(const zq7260_options &options, FILE *out, FILE *err);
    ~zq7260_run();

    int exec();

    // SIGINT and SIGTERM ask the run under way to stop (async-signal-safe).
    static void installSignalHandlers();
    static void requestStop();
    static bool stopRequested();

    // A line for standard error: the text, or a JSON object with level and message (and fields).
    static QByteArray messageLine(bool json, const char *level, const QString &message);

private:
    // The setup of --setup, read before the card is opened; Usage with its line when it is faulty.
    int readSetup();
    // The settings to write: the setup's, then -c's over them.
    zq7260_options::Settings settings() const;
    int openCard();
    int configure(zq7260fp_daqRecord *setup);
    int acquire(const zq7260fp_daqRecord &setup);
    int write(const zq7260fp_daqRecord &record);
    void showSettings(const zq7260fp_daqRecord &record);
    void note(const QString &message);
    // The progress bar of the acquisition under way on a terminal's standard error.
    void showProgress(int count, int scans);
    void clearProgress();
    int fail(int status, const QString &message);
    int pollMicroseconds(const zq7260fp_daqRecord &record) const;

    const zq7260_options &m_options;
    FILE *m_out;
    FILE *m_err;
    const bool m_progress;
    bool m_progressShown = false;
    ViSession m_vi = VI_NULL;
    // The first driver call that failed, with its text and the driver's message.
    ViStatus m_failedStatus = VI_SUCCESS;
    QString m_failedCall;
    // The HDF5 recording every acquisition is appended to; open from the first one on.
    std::unique_ptr<zq7260fp_hdf5Recording> m_recording;
    // --setup's, when given.
    std::unique_ptr<zq7260fp_setup> m_setup;
};

#endif // APP_ZQ7260_RUN_H
