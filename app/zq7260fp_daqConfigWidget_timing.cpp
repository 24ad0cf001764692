// The data-acquisition dialog's timing: the channel rule with the limits it sets on scans and scan
// interval, the scan-interval grid with its write to the card, and the conversion-time step.
#include "zq7260fp_daqConfigWidget.h"

#include "zq7260fp_daqGrid.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_digitCtrl.h"

#include <zq7260.h>

#include <QCheckBox>
#include <QScopedValueRollback>
#include <QSignalBlocker>

#include <cmath>

using namespace zq7260fp_daqGrid;

namespace {

// How deep setFreqStep may re-enter itself through the value it sets. A card answers a value on
// its grid, which ends the chain after one more pass; one that keeps moving its answer does not.
constexpr int MaxFreqNesting = 4;

} // namespace

void zq7260fp_daqConfigWidget::updateFreq()
{
    rebuildSelection();
    if (selCount == 0) {
        showInfo(tr("At least one channel must be selected for Data Acquisition"));
        channelBoxes[0]->setChecked(true);
        rebuildSelection();
    }

    setScansMaximum(selCount);

    const double t = selCount * adel->doublevalue() + ScanOverhead;
    const double step = scanIntervalStep(t);
    const double m = scanIntervalFor(t);
    if (std::isfinite(m))
        d_freqMin = m;
    const double before = freq->doublevalue();
    {
        const QScopedValueRollback<bool> raising(d_raising, true);
        freq->setRange(d_freqMin, ScanIntervalMax, 0.0);
    }
    freq->setStep(step);
    // A raise is told beside the interval until the user sets it, or the channels change again.
    if (freq->doublevalue() > before)
        d_raiseChannels = selCount;
    else if (selCount != d_raiseChannels)
        d_raiseChannels = -1;
    updateNotes();
}

void zq7260fp_daqConfigWidget::setFreqStep(double value)
{
    // Not a number: nothing to put on the grid; the control and the card keep what they hold.
    if (std::isnan(value))
        return;
    // The user's own interval (typed, stepped, or read from the card) ends the note of a raise.
    if (!d_raising && d_freqNesting == 0)
        d_raiseChannels = -1;
    const double step = scanIntervalStep(value);
    double ival = qBound(d_freqMin, snapScanInterval(value), ScanIntervalMax);
    freq->setStep(step);

    if (d_freqNesting >= MaxFreqNesting) {
        const QSignalBlocker blocker(freq);
        freq->setValue(ival);
        return;
    }
    ++d_freqNesting;
    if (!d_demo) {
        m_card.writeScanInterval(ival);
        // After a read that is not taken the control keeps the value that was written.
        m_card.readScanInterval(&ival, "zq7260_getScanInterval(d_vi, &ival)");
    }
    freq->setValue(ival);
    --d_freqNesting;
}

void zq7260fp_daqConfigWidget::adelChanged(double value)
{
    adel->setStep(convTimeStep(value));
}

void zq7260fp_daqConfigWidget::setAdel(int filt)
{
    if (filt < 0 || filt >= FilterCount)
        return;
    adel->setValue(convTimeTable[filt]);
    // The preset goes to the card at once: the next "DAQ..." reads the card back into the dialog,
    // and the next acquisition runs with what the card holds.
    if (!d_demo)
        setConfig();
}
