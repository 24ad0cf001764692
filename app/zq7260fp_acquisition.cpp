// Acquisition control: start and stop on the continuous acquisition button, the input-trigger
// pulse, and the 100 ms poll that shows the card's state and count and, once the card is idle
// again, reads the scans and hands them to the plot. In demo mode the card is simulated.
#include "zq7260fp.h"

#include "zq7260fp_acquisitionControl.h"
#include "zq7260fp_countRoom.h"
#include "zq7260fp_daqConfigWidget.h"
#include "zq7260fp_dataControls.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_led.h"

#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>

#include <cmath>

const char *const zq7260fp_App::daqStateNames[StateNameCount] = {QT_TR_NOOP("Idle"), QT_TR_NOOP("Waiting for trigger"),
                                                                 QT_TR_NOOP("Running")};

namespace {

// The count keeps the room of the widest text it has shown. Otherwise each count that needs
// another width ("0  scans acquired" at a start, "630  scans acquired" at the completion) lays
// out the whole row of controls again: the group boxes beside it move by a few pixels, and the
// lamp, the trigger button and the switches all repaint with the count.
void showCount(QLabel *label, const QString &text)
{
    zq7260fp_countRoom::of(label)->show(text);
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
    QString scans = tr("%1 of %2 scans").arg(count).arg(asked);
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
    const zq7260fp_daqRecord &acq = m_acquisition->current();
    const int asked = acq.scansAsked;
    const int remaining = qMax(0, asked - count);
    double secondsLeft = -1.0;
    if (daqState == zq7260fp_acquisitionControl::Running) {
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
    if (!m_acquisition->start(recordFromDialog()))
        return;
    takeAcquisitionState();
    holdControls(true);
    showLiveTitle();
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

// The timer keeps running: the next poll ends the acquisition.
void zq7260fp_App::stopContDAQ()
{
    if (!m_acquisition->stop())
        return;
    takeAcquisitionState();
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
    m_acquisition->pulseTrigger();
    takeAcquisitionState();
}

void zq7260fp_App::timerCallback()
{
    // A report box runs a nested event loop in which the timer keeps firing. No tick runs while
    // any report box is open, whether this tick's own or another one's (a failed trigger pulse,
    // say): those ticks are dropped, so there is only ever one box, and the ticks go on after it.
    if (tickRunning || !m_acquisition->isRunning() || zq5500fp_openMessageBoxes() > 0)
        return;
    const QScopedValueRollback<bool> running(tickRunning, true);

    const zq7260fp_acquisitionControl::Answer answer = m_acquisition->poll();
    takeAcquisitionState();
    if (!answer.answered) {
        // The lamp says that the card does not answer until a query works again.
        daqLed->setText(tr("No answer"));
        m_acquisition->reportNoAnswer(answer.status);
    } else {
        if (answer.count >= 0) {
            showCount(scansLabel, countText(answer.count));
            showProgress(answer.count);
        }
        showState();
    }
    switch (m_acquisition->next(answer)) {
    case zq7260fp_acquisitionControl::Next::Wait:
        return;
    case zq7260fp_acquisitionControl::Next::EndAfterStop:
        endAfterStop();
        return;
    case zq7260fp_acquisitionControl::Next::Complete:
        completeAcquisition();
        return;
    }
}

void zq7260fp_App::showState()
{
    // Lamp and name repaint only when they change, and together in one repaint.
    daqLed->setState(daqState != 0 ? 1 : 0, stateName(daqState));
}

void zq7260fp_App::releaseControls()
{
    holdControls(false);
    userBreak(); // unchecks the continuous button; stopContDAQ() then finds no acquisition
}

// The lamp keeps what the card last said, and the start button is free again, to start or to stop
// once more.
void zq7260fp_App::endAfterStop()
{
    m_acquisition->end();
    pollTimer->stop();
    releaseControls();
    removeCurves();
    showCount(scansLabel, tr("No scans read"));
    clearProgress();
}

// An acquisition counts, is plotted and is kept (saved, recorded) only when the acquisition
// control read it; otherwise the last completed acquisition stays what it was. The controls stay
// held until it is known whether a repeat goes on.
void zq7260fp_App::completeAcquisition()
{
    pollTimer->stop();
    const int scans = m_acquisition->complete();
    takeAcquisitionState();
    const bool repeat =
        dataCtl->repeatsAfterCompletion(m_acquisition->repeatGoesOn(startContButton->isChecked(), scans));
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
    m_acquisition->keep(scans);
    updatePlot(m_acquisition->last());
    emit acquisitionCompleted();
    if (repeat)
        continueRepeat();
    else
        releaseControls();
}
