// The decisions of the panel's acquisition, without its widgets and timer: starting and stopping
// the card (or the demo), what a poll's answer means (the state and the count shown, an
// acquisition that goes on, ends after the user's stop, or completes), the read at completion,
// the record kept, and whether a repeat goes on. The panel drives it from its poll timer and shows
// what it says. Every driver call is reported through the reporter given; a driver call that
// fails makes the acquisition the last of a repeat.
#ifndef ACQUISITION_ZQ7260FP_ACQUISITIONCONTROL_H
#define ACQUISITION_ZQ7260FP_ACQUISITIONCONTROL_H

#include "zq7260fp_cardSession.h"
#include "zq7260fp_daqRecord.h"
#include "zq7260fp_demoSource.h"

#include <visa.h>

#include <QString>
#include <QVector>

#include <functional>

class zq7260fp_acquisitionControl
{
public:
    using Reporter = zq7260fp_cardSession::Reporter;
    // A warning of the panel's own (a read refused), as its warning box shows it.
    using Warner = std::function<void(const QString &text)>;

    // The acquisition states the card reports.
    enum State : ViInt32 { Idle = 0, Waiting = 1, Running = 2 };

    // What a poll found.
    struct Answer
    {
        bool answered = true; // false: the card did not answer the status query
        ViStatus status = VI_SUCCESS;
        int count = -1; // scans acquired to show; -1: none to show (an idle card's)
    };
    // What follows a poll.
    enum class Next { Wait, EndAfterStop, Complete };

    zq7260fp_acquisitionControl(ViSession vi, bool demo, Reporter reporter, Warner warner);

    const zq7260fp_cardSession &session() const { return m_session; }
    bool isDemo() const { return m_demo; }
    ViInt32 state() const { return m_state; }
    // From the start of an acquisition to its end.
    bool isRunning() const { return m_running; }
    // The acquisition under way, as set up at its start; the last completed one with its scans.
    const zq7260fp_daqRecord &current() const { return m_current; }
    const zq7260fp_daqRecord &last() const { return m_last; }
    // The channels' scaling that the acquisitions kept from now on carry, and the last one too.
    void setScales(const zq7260fp_channelScales &scales);
    const zq7260fp_channelScales &scales() const { return m_scales; }
    // The ReadBufferValues doubles the next read writes: never those of a kept acquisition.
    double *buffer() const { return m_buffer; }

    // Starts an acquisition of setup (the demo waits for its trigger); false when one runs.
    bool start(const zq7260fp_daqRecord &setup);
    // The user's stop: the next poll ends the acquisition. False when there is none to stop.
    bool stop();
    // The input-trigger pulse; in demo mode a waiting acquisition then runs.
    void pulseTrigger();

    // One poll: the card's state and count (in demo mode one more simulated scan while running).
    // Inline: it runs at every tick of the poll timer.
    Answer poll()
    {
        Answer answer;
        if (m_demo) {
            if (m_state == Running && zq7260fp_demoSource::countScan(m_current.scansAsked))
                m_state = Idle;
            answer.count = zq7260fp_demoSource::demoScans;
            return answer;
        }
        // Only an answer that worked counts: a failed query leaves the state and count as the last
        // answer had them (a state of 0 from it would complete an acquisition that never ran).
        ViInt32 state = m_state;
        ViInt32 remaining = 0;
        answer.status = m_session.poll(&state, &remaining, false);
        if (answer.status != VI_SUCCESS) {
            answer.answered = false;
            return answer;
        }
        m_cardSilent = false;
        m_state = state;
        // An idle card's count is not shown: a card that never started reads as one with no scan
        // left. The completion that follows shows what was read.
        if (m_state != Idle)
            answer.count = m_current.scansAsked - remaining;
        return answer;
    }
    // Reports a status query that failed, once until a query works again.
    void reportNoAnswer(ViStatus status);
    // The user's stop ends the acquisition at the first poll after it, whatever the card answers:
    // a card that did not stop, or does not answer, is not waited for.
    Next next(const Answer &answer) const
    {
        const bool busy = !answer.answered || m_state != Idle;
        if (m_stopRequested && busy)
            return Next::EndAfterStop;
        return busy ? Next::Wait : Next::Complete;
    }

    // The acquisition is over without a read (after a stop, or before a completion).
    void end();
    // The completion: ends the acquisition and reads its scans (the demo's data in demo mode).
    // Returns the scans in buffer(), or -1 when nothing was read (a refused start, a failed or
    // empty read): then it is no acquisition.
    int complete();
    // Whether a repeat goes on after a completion that read scans (-1: none): only while the
    // button is pressed and every driver call of the acquisition worked.
    bool repeatGoesOn(bool buttonPressed, int scans) const;
    // Keeps the completed acquisition with its scans as last(); it counts from 1.
    void keep(int scans);

private:
    bool reportCall(ViStatus status, const char *callText);
    void startCard(zq7260fp_daqRecord &record);
    int readCard();
    void takeFreeBuffer();

    bool m_demo;
    zq7260fp_cardSession m_session;
    Reporter m_reporter;
    Warner m_warner;
    zq7260fp_demoSource m_demoSource;
    ViInt32 m_state = Idle;
    bool m_running = false;
    bool m_stopRequested = false; // the user stopped it: the next poll ends it
    bool m_cardSilent = false;    // a failed status query was reported; the next ones are not
    bool m_callFailed = false;    // a driver call of this acquisition failed: it is the last of a repeat
    bool m_startFailed = false;   // the card refused the start: nothing of it is read or kept
    zq7260fp_daqRecord m_current;
    zq7260fp_daqRecord m_last;
    zq7260fp_channelScales m_scales;
    int m_count = 0; // acquisitions completed in this run
    // The two buffers: the one the last completed acquisition does not hold is written, so that
    // keeping an acquisition neither copies its values nor detaches them.
    QVector<double> m_buffers[2];
    int m_bufferIndex = 0;
    double *m_buffer = nullptr;
};

#endif // ACQUISITION_ZQ7260FP_ACQUISITIONCONTROL_H
