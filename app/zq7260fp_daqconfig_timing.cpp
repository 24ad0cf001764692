// The data-acquisition dialog's timing: the channel rule with the limits it sets on scans and scan
// interval, the scan-interval grid with its write to the card, and the conversion-time step.
#include "zq7260fp_daqconfig.h"

#include "zq7260fp_daqconfig_grid.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_digitCtrl.h"

#include <zq7260.h>

#include <QCheckBox>
#include <QScopedValueRollback>
#include <QSignalBlocker>

#include <cmath>

namespace zq7260fp_daqGrid {

double scanIntervalStep(double seconds)
{
    return seconds < ScanIntervalCoarseFrom ? ScanIntervalFineStep : ScanIntervalCoarseStep;
}

double scanIntervalStepTicks(double seconds)
{
    return seconds < ScanIntervalCoarseFrom ? ScanIntervalFineTicks : ScanIntervalCoarseTicks;
}

double snapScanInterval(double seconds)
{
    // Whole steps times the ticks of a step, an exact integer in a double, bounded before the one
    // division that rounds. qMin takes the maximum for a NaN.
    const double stepTicks = scanIntervalStepTicks(seconds);
    const double ticks = std::ceil(seconds * TicksPerSecond / stepTicks - 1e-10) * stepTicks;
    return qMin(ticks, ScanIntervalMaxTicks) / TicksPerSecond;
}

double scanIntervalFor(double scanSeconds)
{
    const double stepTicks = scanIntervalStepTicks(scanSeconds);
    const double ticks = std::ceil(qMax(scanSeconds, ScanIntervalMin) * TicksPerSecond / stepTicks) * stepTicks;
    return qMin(ticks, ScanIntervalMaxTicks) / TicksPerSecond;
}

double convTimeStep(double seconds)
{
    // One unit in the last place below 0.1046528 and 0.0065408, so that those two values already
    // take the larger step.
    static const double coarseAbove = std::nextafter(0.1046528, 0.0);
    static const double mediumAbove = std::nextafter(0.0065408, 0.0);
    if (seconds > coarseAbove)
        return ConvTimeCoarseStep;
    if (seconds > mediumAbove)
        return ConvTimeMediumStep;
    return ConvTimeFineStep;
}

} // namespace zq7260fp_daqGrid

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
        reportStatus(zq7260_setScanInterval(d_vi, ival), "zq7260_setScanInterval(d_vi, ival)");
        double answer = ival;
        const ViStatus status = zq7260_getScanInterval(d_vi, &answer);
        reportStatus(status, "zq7260_getScanInterval(d_vi, &ival)");
        // After a failed read the control keeps the value that was written.
        if (status >= 0 && !std::isnan(answer))
            ival = answer;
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
