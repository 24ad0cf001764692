// The card's timing grids: the scan-interval steps and the conversion-time steps.
#include "zq7260fp_daqGrid.h"

#include <QtGlobal>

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

int scansMaximum(int fifoSize, int channels)
{
    const int perChannel = fifoSize / (channels > 1 ? channels : 1);
    const int maximum = perChannel - perChannel % 2;
    return maximum > 1 ? maximum : 1;
}

} // namespace zq7260fp_daqGrid
