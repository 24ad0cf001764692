// Acquisition control: start and stop on the continuous acquisition button, the input-trigger
// pulse, and the 100 ms poll that shows the card's state and count and, once the card is idle
// again, reads the scans and hands them to the plot. In demo mode the card is simulated.
#include "zq7260fp.h"

#include "zq7260fp_daqconfig.h"
#include "zq7260fp_datacontrols.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_led.h"

#include <zq7260.h>

#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>
#include <cmath>

const char *const zq7260fp_App::daqStateNames[StateNameCount] = {QT_TR_NOOP("Idle"), QT_TR_NOOP("Waiting for trigger"),
                                                                   QT_TR_NOOP("Running")};

int zq7260fp_App::demoScans = 0;

namespace {

// The card's count register reads 0x10000 when no scan remains to be acquired.
constexpr ViInt32 NoScansRemaining = 0x10000;

// The count keeps the room of the widest text it has shown. Otherwise each count that needs
// another width ("0  scans acquired" at a start, "630  scans acquired" at the completion) lays
// out the whole row of controls again: the group boxes beside it move by a few pixels, and the
// lamp, the trigger button and the switches all repaint with the count.
void showCount(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setMinimumWidth(std::max(label->minimumWidth(), label->sizeHint().width()));
}

} // namespace

QString zq7260fp_App::stateName(int state)
{
    if (state >= 0 && state < StateNameCount)
        return tr(daqStateNames[state]);
    return tr("Unknown state %1").arg(state);
}

QString zq7260fp_App::countText(int count) const
{
    return dataCtl->isRepeating() ? dataCtl->counterText(count) : tr("%1  scans acquired").arg(count);
}

QString zq7260fp_App::progressText(int count, int asked, double secondsLeft)
{
    const QString scans = tr("%1 of %2 scans").arg(count).arg(asked);
    if (!(secondsLeft >= 0) || !std::isfinite(secondsLeft))
        return scans;
    // Whole seconds, rounded up from whole milliseconds (so that 60 scans of 0.1 s say 6 s, not
    // 7): the line changes once a second at most.
    const double ms = std::round(qMin(secondsLeft, 1e12) * 1000.0);
    const qint64 seconds = (qint64(ms) + 999) / 1000;
    QString left;
    if (seconds < 60)
        left = tr("%1 s left").arg(seconds);
    else if (seconds < 3600)
        left = tr("%1 min %2 s left").arg(seconds / 60).arg(seconds % 60);
    else
        left = tr("%1 h %2 min left").arg(seconds / 3600).arg(seconds % 3600 / 60);
    return tr("%1, %2").arg(scans, left);
}

void zq7260fp_App::showProgress(int count)
{
    const int asked = acq.scansAsked;
    const int remaining = qMax(0, asked - count);
    double secondsLeft = -1.0;
    if (daqState == 2) {
        // The demo acquires one scan a tick whatever its set-up; a card with the clock divider
        // one scan an interval. Other sources acquire a scan per trigger: no time is known.
        if (d_demo)
            secondsLeft = remaining * (PollIntervalMs / 1000.0);
        else if (acq.timeAxis() && acq.scanInterval > 0)
            secondsLeft = remaining * acq.scanInterval;
    }
    const QString text = progressText(count, asked, secondsLeft);
    if (progressLabel->text() != text)
        showCount(progressLabel, text);
}

void zq7260fp_App::clearProgress()
{
    progressLabel->clear();
}

void zq7260fp_App::startContDAQ()
{
    if (acquiring)
        return;
    acquiring = true;
    stopRequested = false;
    cardSilent = false;
    callFailed = false;
    startFailed = false;
    acq = recordFromDialog();
    if (d_demo) {
        acq.started = QDateTime::currentDateTime();
        daqState = 1;
    } else {
        startCard(acq);
    }
    holdControls(true);
    // While repeating, the last completed acquisition stays plotted, with its count, until the
    // next one replaces it. Otherwise nothing of this acquisition is counted yet, and an earlier
    // count must not stand for it.
    if (!dataCtl->keepsPlot()) {
        removeCurves();
        showCount(scansLabel, countText(0));
    }
    showProgress(0);
    pollTimer->start(PollIntervalMs);
    emit acquisitionStarted();
}

// The timer keeps running: the next poll ends the acquisition, with the scans acquired so far when
// the card has stopped, and without reading when it has not or does not answer.
void zq7260fp_App::stopContDAQ()
{
    if (!acquiring || stopRequested)
        return;
    stopRequested = true;
    if (d_demo) {
        daqState = 0;
    } else {
        const ViStatus status = zq7260_stopDAQ(d_vi);
        reportCall(status, "zq7260_stopDAQ(d_vi)");
    }
    holdControls(false);
}

void zq7260fp_App::holdControls(bool acquisitionRuns)
{
    feButton->setEnabled(!acquisitionRuns);
    daqButton->setEnabled(!acquisitionRuns);
    // A reset would change the set-up under the running acquisition.
    resetButton->setEnabled(!acquisitionRuns);
    itriButton->setEnabled(acquisitionRuns);
}

void zq7260fp_App::pulseITRI()
{
    if (d_demo) {
        if (daqState == 1)
            daqState = 2;
    } else {
        const ViStatus status = zq7260_pulseITRI(d_vi, zq7260_ITRI_PULSE);
        reportCall(status, "zq7260_pulseITRI(d_vi, zq7260_ITRI_PULSE)");
    }
}

void zq7260fp_App::timerCallback()
{
    // A report box runs a nested event loop in which the timer keeps firing. No tick runs while
    // any report box is open, whether this tick's own or another one's (a failed trigger pulse,
    // say): those ticks are dropped, so there is only ever one box, and the ticks go on after it.
    if (tickRunning || !acquiring || zq5500fp_openMessageBoxes() > 0)
        return;
    const QScopedValueRollback<bool> running(tickRunning, true);

    const bool answered = updateState();
    if (stopRequested && (!answered || daqState != 0)) {
        endAfterStop();
        return;
    }
    if (!answered || daqState != 0)
        return;
    completeAcquisition();
}

bool zq7260fp_App::updateState()
{
    if (d_demo) {
        if (daqState == 2) {
            ++demoScans;
            if (demoScans >= acq.scansAsked)
                daqState = 0;
        }
        showCount(scansLabel, countText(demoScans));
        showProgress(demoScans);
        showState();
        return true;
    }

    // Only an answer that worked counts: a failed query leaves the panel's state and count as the
    // last answer had them (a state of 0 from it would complete an acquisition that never ran).
    ViInt32 state = daqState;
    ViInt32 cnt = 0;
    const ViStatus status = zq7260_getDAQstatus(d_vi, &state, &cnt, NULL);
    if (status != VI_SUCCESS) {
        showNoAnswer(status);
        return false;
    }
    cardSilent = false;
    daqState = state;
    if (cnt == NoScansRemaining)
        cnt = 0;
    // An idle card's count is not shown: a card that never started reads as one with no scan
    // left. The completion that follows shows what was read.
    if (daqState != 0) {
        showCount(scansLabel, countText(acq.scansAsked - cnt));
        showProgress(acq.scansAsked - cnt);
    }
    showState();
    return true;
}

void zq7260fp_App::showState()
{
    // Lamp and name repaint only when they change, and together in one repaint.
    daqLed->setState(daqState != 0 ? 1 : 0, stateName(daqState));
}

// A card that keeps failing the status query is reported once, not at every tick; the lamp says
// that it does not answer until a query works again.
void zq7260fp_App::showNoAnswer(ViStatus status)
{
    daqLed->setText(tr("No answer"));
    if (cardSilent)
        return;
    cardSilent = true;
    reportCall(status, "zq7260_getDAQstatus(d_vi, &daqState, &cnt, NULL)");
}

void zq7260fp_App::releaseControls()
{
    holdControls(false);
    userBreak(); // unchecks the continuous button; stopContDAQ() then finds no acquisition
}

void zq7260fp_App::endAcquisition(bool repeating)
{
    acquiring = false;
    stopRequested = false;
    pollTimer->stop();
    // While repeating, the controls stay as they are and the next acquisition follows the plot.
    if (!repeating)
        releaseControls();
}

// The user's stop ends the panel's acquisition at the first poll after it, whatever the card
// answers: a card that did not stop, or does not answer, is not waited for. The lamp keeps what
// the card last said, and the start button is free again, to start or to stop once more.
void zq7260fp_App::endAfterStop()
{
    endAcquisition();
    removeCurves();
    showCount(scansLabel, tr("No scans read"));
    clearProgress();
}

// An acquisition counts, is plotted and is kept (saved, recorded) only when the card started it
// and its read worked or, with a warning, gave scans; otherwise the last completed acquisition
// stays what it was. A repeat goes on only from an acquisition in which every driver call worked:
// a call that fails ends it with its one report, instead of failing again at every start.
void zq7260fp_App::completeAcquisition()
{
    // The controls stay held until it is known whether a repeat goes on.
    endAcquisition(true);
    int scans = -1;
    if (!startFailed) {
        takeFreeDaqBuf();
        scans = d_demo ? fillDemoData() : readAcquiredData();
    } else {
        // The card is stopped all the same, in case it started after all.
        reportCall(zq7260_stopDAQ(d_vi), "zq7260_stopDAQ(d_vi)");
    }
    const bool repeat = dataCtl->repeatsAfterCompletion(startContButton->isChecked() && !callFailed && scans >= 0);
    if (scans < 0) {
        removeCurves(); // nothing was read: no curve of an earlier acquisition stays
        showCount(scansLabel, tr("No scans read"));
        clearProgress();
        releaseControls(); // and a repeat ends
        return;
    }
    // What was read is the count; in demo mode the counter keeps the count of the last tick.
    if (!d_demo) {
        showCount(scansLabel, countText(scans));
        showProgress(scans);
    }
    keepAcquisition(scans);
    updatePlot(lastAcq);
    emit acquisitionCompleted();
    if (repeat)
        continueRepeat();
    else
        releaseControls();
}

// The record takes the buffer just written, cut to its scans; the buffer stays allocated at its
// full size, so that the next read into it does not allocate.
void zq7260fp_App::keepAcquisition(int scans)
{
    QVector<double> &written = daqBufs[daqBufIndex];
    Q_ASSERT(written.constData() == daqBuf);
    written.resize(int(qint64(scans) * acq.channelCount()));
    acq.scans = scans;
    acq.values = written;
    acq.sequence = ++acquisitionCount;
    lastAcq = acq;
}

// The buffer the last completed acquisition holds is left alone; the other one is written. A
// buffer still held elsewhere (a copy of an older record) detaches here, before it is written.
void zq7260fp_App::takeFreeDaqBuf()
{
    if (daqBufs[daqBufIndex].isSharedWith(lastAcq.values) || daqBufs[daqBufIndex].isSharedWith(acq.values))
        daqBufIndex = 1 - daqBufIndex;
    QVector<double> &free = daqBufs[daqBufIndex];
    if (free.size() != DaqBufValues)
        free.resize(DaqBufValues);
    daqBuf = free.data();
}

// One full sine period per input channel, amplitudes nested by list position; ground flat at 0 V
// and the reference channel flat at the selected reference voltage.
int zq7260fp_App::fillDemoData()
{
    demoScans = 0;
    const int count = acq.channelCount();
    // The dialog keeps scans x channels within the FIFO; the buffer is never trusted beyond that.
    const int scans = qBound(0, acq.scansAsked, zq7260fp_daqRecord::maxScans(count));
    const double vref = acq.vref;
    // The sine depends on the scan count only: it is computed again when the count changes.
    if (demoSines.size() != scans) {
        demoSines.resize(scans);
        for (int j = 0; j < scans; ++j)
            demoSines[j] = std::sin(std::acos(0.0) * (4 * j) / scans);
    }
    const double *sines = demoSines.constData();
    double *buf = daqBuf;
    for (int k = 0; k < count; ++k) {
        const int channel = acq.channels[k];
        double *values = buf + qint64(k) * scans;
        if (channel == zq7260fp_daqConfigWidget::GroundChannel) {
            std::fill(values, values + scans, 0.0);
        } else if (channel == zq7260fp_daqConfigWidget::VrefChannel) {
            std::fill(values, values + scans, vref);
        } else {
            const double amplitude = (count - k) * 10.0;
            for (int j = 0; j < scans; ++j)
                values[j] = sines[j] * amplitude / count;
        }
    }
    return scans;
}

// Reads every scan grouped by channel and stops the acquisition. Returns the number of scans in
// daqBuf, or -1 when the read failed or delivered nothing.
int zq7260fp_App::readAcquiredData()
{
    // The driver writes the card's scans times the card's channels: a read that could write more
    // than the buffer holds, or whose size is not known, is not made.
    const QString refusal = acq.readRefusal(DaqBufValues);
    ViInt32 scans = 0;
    ViStatus status = VI_SUCCESS;
    if (refusal.isEmpty()) {
        status = zq7260_readAcquisition(d_vi, -1, zq7260_GROUP_BY_CHANNEL, NULL, &scans, daqBuf);
        reportCall(status, "zq7260_readAcquisition(d_vi, -1, zq7260_GROUP_BY_CHANNEL, NULL, &scans, daqBuf)");
    } else {
        callFailed = true;
        showWarning(refusal);
    }
    const ViStatus stopStatus = zq7260_stopDAQ(d_vi);
    reportCall(stopStatus, "zq7260_stopDAQ(d_vi)");

    if (!refusal.isEmpty() || status < VI_SUCCESS)
        return -1;
    // A driver that reports more scans than were asked is not trusted past that.
    const int trusted = acq.trustedScans(scans, DaqBufValues);
    // A warning without scans is a read that delivered nothing, not an acquisition of none (as a
    // card stopped before its trigger has).
    if (status != VI_SUCCESS && trusted == 0)
        return -1;
    return trusted;
}
