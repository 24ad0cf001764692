// Opens a driver session on a function card on a thread of its own, so that the window system stays
// answered while the open runs and the user can give up waiting for it. An open cannot be
// interrupted: one given up runs on by itself and closes the session it gets when it returns.
#ifndef FRAMEWORK_ZQ5500FP_FC_OPENER_H
#define FRAMEWORK_ZQ5500FP_FC_OPENER_H

#include <visa.h>

#include <QString>

#include <memory>

class QObject;
class zq5500fp_genFC;

class zq5500fp_fcOpener
{
public:
    // What an open gave: its status, the session (VI_NULL unless it succeeded) and, when it
    // failed, the text for the status.
    struct Outcome
    {
        ViStatus status = VI_ERROR_INV_RSRC_NAME;
        ViSession session = VI_NULL;
        QString errorText;
    };

    // Starts opening fcNumbers[0] of the carrier at descriptor through fc (fcNumbers holds the
    // card description's FcNumberCount entries, copied here). When the open returns, the queued
    // call wake is made to receiver's quit() on receiver's thread, unless the open was given up.
    zq5500fp_fcOpener(zq5500fp_genFC *fc, const QString &descriptor, const ViInt16 *fcNumbers, QObject *receiver);
    // Gives the open up if it has not returned.
    ~zq5500fp_fcOpener();
    zq5500fp_fcOpener(const zq5500fp_fcOpener &) = delete;
    zq5500fp_fcOpener &operator=(const zq5500fp_fcOpener &) = delete;

    bool finished() const;
    // The outcome once finished() is true.
    Outcome outcome() const;
    // Leaves a running open to itself: nothing is told when it returns, and a session it gets is
    // closed through the card description at once. False, with nothing given up, when the open
    // has returned already: its outcome is there to be taken.
    bool giveUp();

    // Opens given up that have not returned yet.
    static int runningGivenUp();
    // Called when the card description goes: opens of fc that return later close nothing
    // through it (the session goes with the process). Waits for a close through fc under way.
    static void forgetCard(const zq5500fp_genFC *fc);

    // The text for a failed status: the card description's, or the common library's when the
    // description has none. Taken on the thread of the failed call, as the driver keeps the
    // details of a failure for that thread.
    static QString errorText(const zq5500fp_genFC *fc, ViStatus status);

    struct Job;

private:
    std::shared_ptr<Job> m_job;
};

#endif // FRAMEWORK_ZQ5500FP_FC_OPENER_H
