#include "zq7260fp_acquisitionControl.h"

#include "zq7260fp_card.h"

#include <QDateTime>

#include <utility>

zq7260fp_acquisitionControl::zq7260fp_acquisitionControl(ViSession vi, bool demo, Reporter reporter, Warner warner)
    : m_demo(demo)
    , m_session(vi, [this](ViStatus status, const char *callText) { reportCall(status, callText); })
    , m_reporter(std::move(reporter))
    , m_warner(std::move(warner))
{
    takeFreeBuffer();
}

bool zq7260fp_acquisitionControl::reportCall(ViStatus status, const char *callText)
{
    if (status != VI_SUCCESS)
        m_callFailed = true;
    if (m_reporter)
        m_reporter(status, callText);
    return status == VI_SUCCESS;
}

bool zq7260fp_acquisitionControl::start(const zq7260fp_daqRecord &setup)
{
    if (m_running)
        return false;
    m_running = true;
    m_stopRequested = false;
    m_cardSilent = false;
    m_callFailed = false;
    m_startFailed = false;
    m_current = setup;
    if (m_demo) {
        m_current.started = QDateTime::currentDateTime();
        m_state = Waiting;
    } else {
        startCard(m_current);
    }
    return true;
}

void zq7260fp_acquisitionControl::startCard(zq7260fp_daqRecord &record)
{
    // The card's state arrives with the first poll.
    const ViStatus scansStatus = m_session.writeScans(record.scansAsked);
    // A card that did not take the number keeps one of its own, which the panel cannot read.
    record.scansWritten = scansStatus == VI_SUCCESS;
    // The acquisition's start is when the card is armed, not when its trigger comes.
    record.started = QDateTime::currentDateTime();
    // A card that refused the start still holds the previous acquisition: nothing of it is read
    // back, and its completion reads nothing.
    m_startFailed = m_session.start() < VI_SUCCESS;
    if (!m_startFailed)
        m_session.readSetup(record);
}

// The card keeps the acquisition going until the next poll ends it, with the scans acquired so far
// when the card has stopped, and without reading when it has not or does not answer.
bool zq7260fp_acquisitionControl::stop()
{
    if (!m_running || m_stopRequested)
        return false;
    m_stopRequested = true;
    if (m_demo)
        m_state = Idle;
    else
        m_session.stop();
    return true;
}

void zq7260fp_acquisitionControl::pulseTrigger()
{
    if (m_demo) {
        if (m_state == Waiting)
            m_state = Running;
    } else {
        m_session.pulseTrigger();
    }
}

// A card that keeps failing the status query is reported once, not at every poll.
void zq7260fp_acquisitionControl::reportNoAnswer(ViStatus status)
{
    if (m_cardSilent)
        return;
    m_cardSilent = true;
    m_session.report(status, zq7260fp_cardSession::pollCallText);
}

void zq7260fp_acquisitionControl::end()
{
    m_running = false;
    m_stopRequested = false;
}

// An acquisition counts only when the card started it and its read worked or, with a warning, gave
// scans.
int zq7260fp_acquisitionControl::complete()
{
    end();
    if (m_startFailed) {
        // The card is stopped all the same, in case it started after all.
        m_session.stop();
        return -1;
    }
    takeFreeBuffer();
    return m_demo ? m_demoSource.fill(m_current, m_buffer) : readCard();
}

// Reads every scan grouped by channel and stops the acquisition. Returns the number of scans in
// the buffer, or -1 when the read failed or delivered nothing.
int zq7260fp_acquisitionControl::readCard()
{
    // The driver writes the card's scans times the card's channels: a read that could write more
    // than the buffer holds, or whose size is not known, is not made.
    constexpr int bufferValues = zq7260fp_card::ReadBufferValues;
    const QString refusal = m_current.readRefusal(bufferValues);
    ViInt32 scans = 0;
    ViStatus status = VI_SUCCESS;
    if (refusal.isEmpty()) {
        status = m_session.read(&scans, m_buffer);
    } else {
        m_callFailed = true;
        if (m_warner)
            m_warner(refusal);
    }
    m_session.stop();

    if (!refusal.isEmpty() || status < VI_SUCCESS)
        return -1;
    // A driver that reports more scans than were asked is not trusted past that.
    const int trusted = m_current.trustedScans(scans, bufferValues);
    // A warning without scans is a read that delivered nothing, not an acquisition of none (as a
    // card stopped before its trigger has).
    if (status != VI_SUCCESS && trusted == 0)
        return -1;
    return trusted;
}

bool zq7260fp_acquisitionControl::repeatGoesOn(bool buttonPressed, int scans) const
{
    return buttonPressed && !m_callFailed && scans >= 0;
}

// The record takes the buffer just written, cut to its scans; the buffer stays allocated at its
// full size, so that the next read into it does not allocate.
void zq7260fp_acquisitionControl::keep(int scans)
{
    QVector<double> &written = m_buffers[m_bufferIndex];
    Q_ASSERT(written.constData() == m_buffer);
    written.resize(int(qint64(scans) * m_current.channelCount()));
    m_current.scans = scans;
    m_current.values = written;
    m_current.sequence = ++m_count;
    m_current.scales = m_scales;
    m_last = m_current;
}

void zq7260fp_acquisitionControl::setScales(const zq7260fp_channelScales &scales)
{
    m_scales = scales;
    m_last.scales = scales;
}

// The buffer the last completed acquisition holds is left alone; the other one is written. A
// buffer still held elsewhere (a copy of an older record) detaches here, before it is written.
void zq7260fp_acquisitionControl::takeFreeBuffer()
{
    if (m_buffers[m_bufferIndex].isSharedWith(m_last.values) || m_buffers[m_bufferIndex].isSharedWith(m_current.values))
        m_bufferIndex = 1 - m_bufferIndex;
    QVector<double> &free = m_buffers[m_bufferIndex];
    if (free.size() != zq7260fp_card::ReadBufferValues)
        free.resize(zq7260fp_card::ReadBufferValues);
    m_buffer = free.data();
}
