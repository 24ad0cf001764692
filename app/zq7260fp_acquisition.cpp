// Acquisition control: start and stop on the continuous acquisition button, the input-trigger
// pulse, and the 100 ms poll that shows the card's state and count and, once the card is idle
// again, reads the scans and hands them to the plot. In demo mode the card is simulated.
#include "zq7260fp.h"

#include "zq7260fp_daqconfig.h"
#include "zq7260fp_datacontrols.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_digitCtrl.h"
#include "zq5500fp_led.h"

#include <zq7260.h>

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTimer>

#include <cmath>

const char *const zq7260fp_App::daqStateNames[StateNameCount] = {QT_TR_NOOP("Idle"), QT_TR_NOOP("Waiting for trigger"),
                                                                   QT_TR_NOOP("Running")};

int zq7260fp_App::demoScans = 0;

namespace {

// The card's count register reads 0x10000 when no scan remains to be acquired.
constexpr ViInt32 NoScansRemaining = 0x10000;

} // namespace

QString zq7260fp_App::stateName(int state)
{
    if (state >= 0 && state < StateNameCount)
        return tr(daqStateNames[state]);
    return tr("Unknown state %1").arg(state);
}

zq7260fp_daqRecord zq7260fp_App::recordFromDialog() const
{
    zq7260fp_daqRecord record;
    const int count = qBound(0, daqPanel->selCount, int(MaxCurves));
    for (int k = 0; k < count; ++k)
        record.channels.append(daqPanel->selList[k]);
    record.scansAsked = daqPanel->scans->value();
    record.triggerSource = daqPanel->itri->currentIndex();
    record.scanInterval = daqPanel->freq->doublevalue();
    record.conversionTime = daqPanel->adel->doublevalue();
    const int vrefIndex = daqPanel->vrefCombo->currentIndex();
    record.vref = vrefIndex >= 0 && vrefIndex < zq7260fp_daqConfigWidget::vrefCount
                          && vrefIndex < zq7260fp_daqConfigWidget::VrefTableSize
                      ? zq7260fp_daqConfigWidget::vrefTable[vrefIndex]
                      : 0.0;
    record.demo = d_demo != 0;
    record.cardNumber = d_fcNumber[0];
    return record;
}

void zq7260fp_App::startContDAQ()
{
    if (daqState != 0)
        return;
    acq = recordFromDialog();
    acq.sequence = ++acquisitionCount;
    acq.started = QDateTime::currentDateTime();
    if (d_demo) {
        daqState = 1;
    } else {
        // The card's state arrives with the first poll.
        ViStatus status = zq7260_setNScans(d_vi, daqPanel->scans->value());
        reportStatus(status, "zq7260_setNScans(d_vi, daqPanel->scans->value())");
        status = zq7260_startDAQ(d_vi);
        reportStatus(status, "zq7260_startDAQ(d_vi)");
    }
    feButton->setEnabled(false);
    daqButton->setEnabled(false);
    itriButton->setEnabled(true);
    if (!dataCtl->keepsPlot())
        removeCurves();
    pollTimer->start(PollIntervalMs);
    emit acquisitionStarted();
}

// The timer keeps running: the next poll finds the card idle and completes the acquisition with
// the scans acquired so far.
void zq7260fp_App::stopContDAQ()
{
    if (daqState == 0)
        return;
    if (d_demo) {
        daqState = 0;
    } else {
        const ViStatus status = zq7260_stopDAQ(d_vi);
        reportStatus(status, "zq7260_stopDAQ(d_vi)");
    }
    feButton->setEnabled(true);
    daqButton->setEnabled(true);
    itriButton->setEnabled(false);
}

void zq7260fp_App::pulseITRI()
{
    if (d_demo) {
        if (daqState == 1)
            daqState = 2;
    } else {
        const ViStatus status = zq7260_pulseITRI(d_vi, zq7260_ITRI_PULSE);
        reportStatus(status, "zq7260_pulseITRI(d_vi, zq7260_ITRI_PULSE)");
    }
}

void zq7260fp_App::timerCallback()
{
    // A report box of this tick runs a nested event loop in which the timer keeps firing; those
    // ticks are dropped, so a card that fails every query shows one box at a time.
    if (tickRunning)
        return;
    const QScopedValueRollback<bool> running(tickRunning, true);

    updateState();
    if (daqState != 0)
        return;
    completeAcquisition();
}

void zq7260fp_App::updateState()
{
    int count = 0;
    if (d_demo) {
        if (daqState == 2) {
            ++demoScans;
            if (demoScans >= acq.scansAsked)
                daqState = 0;
        }
        count = demoScans;
    } else {
        ViInt32 cnt = 0;
        const ViStatus status = zq7260_getDAQstatus(d_vi, &daqState, &cnt, NULL);
        reportStatus(status, "zq7260_getDAQstatus(d_vi, &daqState, &cnt, NULL)");
        if (cnt == NoScansRemaining)
            cnt = 0;
        count = acq.scansAsked - cnt;
    }
    scansLabel->setText(dataCtl->isRepeating() ? dataCtl->counterText(count) : tr("%1  scans acquired").arg(count));
    // Both repaint only when they change.
    daqLed->setValue(daqState != 0 ? 1 : 0);
    daqLed->setText(stateName(daqState));
}

void zq7260fp_App::releaseControls()
{
    feButton->setEnabled(true);
    daqButton->setEnabled(true);
    itriButton->setEnabled(false);
    userBreak(); // unchecks the continuous button; stopContDAQ() then finds the card idle
}

void zq7260fp_App::completeAcquisition()
{
    // While repeating, the controls stay as they are and the next acquisition follows the plot.
    const bool repeat = dataCtl->repeatsAfterCompletion(startContButton->isChecked());
    if (!repeat)
        releaseControls();
    pollTimer->stop();

    const int scans = d_demo ? fillDemoData() : readAcquiredData();
    if (scans < 0) {
        removeCurves(); // nothing was read: no curve of an earlier acquisition stays
        if (repeat)
            releaseControls(); // and a repeat ends
        return;
    }
    acq.scans = scans;
    acq.values = QVector<double>(daqBuf.get(), daqBuf.get() + qint64(scans) * acq.channelCount());
    lastAcq = acq;
    updatePlot(lastAcq);
    emit acquisitionCompleted();
    if (repeat)
        continueRepeat();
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
    double *buf = daqBuf.get();
    for (int j = 0; j < scans; ++j) {
        const double a = std::acos(0.0) * (4 * j) / scans;
        const double sine = std::sin(a);
        for (int k = 0; k < count; ++k) {
            const int channel = acq.channels[k];
            double value;
            if (channel == zq7260fp_daqConfigWidget::GroundChannel)
                value = 0.0;
            else if (channel == zq7260fp_daqConfigWidget::VrefChannel)
                value = vref;
            else
                value = sine * ((count - k) * 10.0) / count;
            buf[k * scans + j] = value;
        }
    }
    return scans;
}

// Reads every scan grouped by channel and stops the acquisition. Returns the number of scans in
// daqBuf, or -1 when nothing was read.
int zq7260fp_App::readAcquiredData()
{
    const int count = acq.channelCount();
    const int configured = acq.scansAsked;
    // The driver writes at most the configured scans times the selected channels; a read that
    // could write more than the buffer holds is not made.
    const bool fits = count > 0 && count <= MaxCurves && configured >= 0
                      && qint64(configured) * count <= DaqBufValues;
    ViInt32 scans = 0;
    ViStatus status = VI_SUCCESS;
    if (fits) {
        status = zq7260_readAcquisition(d_vi, -1, zq7260_GROUP_BY_CHANNEL, NULL, &scans, daqBuf.get());
        reportStatus(status, "zq7260_readAcquisition(d_vi, -1, zq7260_GROUP_BY_CHANNEL, NULL, &scans, daqBuf)");
    } else {
        showWarning(tr("The acquisition of %1 scans of %2 channels does not fit the panel's buffer of %3 values, "
                       "so it is not read.")
                        .arg(configured)
                        .arg(count)
                        .arg(DaqBufValues));
    }
    const ViStatus stopStatus = zq7260_stopDAQ(d_vi);
    reportStatus(stopStatus, "zq7260_stopDAQ(d_vi)");

    if (!fits || status < VI_SUCCESS)
        return -1;
    // A driver that reports more scans than were configured is not trusted past that.
    return qBound(0, int(scans), qMin(configured, DaqBufValues / count));
}
