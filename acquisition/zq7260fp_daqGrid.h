// The card's own timing grids, which the data-acquisition dialog applies: the scan interval in steps
// of 3.2 us below 819.2 us and of 102.4 us from there, and the conversion-time step that follows
// the conversion time. The card counts these times in ticks of 100 ns, so every grid point is a
// whole number of ticks; a grid point is computed as its ticks over TicksPerSecond, both exact in a
// double, so that the one rounding of the division gives the double nearest its decimal value
// (8e-5, not the 7.999999999999999e-05 that 25 x 3.2e-6 gives).
#ifndef ACQUISITION_ZQ7260FP_DAQGRID_H
#define ACQUISITION_ZQ7260FP_DAQGRID_H

#include <cmath>

namespace zq7260fp_daqGrid {

constexpr double ScanIntervalMin = 5.12e-5;
constexpr double ScanIntervalMax = 0.0262144;
constexpr double ScanIntervalFineStep = 3.2e-6;
constexpr double ScanIntervalCoarseStep = 1.024e-4;
constexpr double ScanIntervalCoarseFrom = 8.192e-4;
// What one scan costs beyond the conversion times of its channels.
constexpr double ScanOverhead = 8.2e-6;

// The grid in ticks of 100 ns.
constexpr double TicksPerSecond = 1e7;
constexpr double ScanIntervalMaxTicks = 262144;
constexpr double ScanIntervalFineTicks = 32;
constexpr double ScanIntervalCoarseTicks = 1024;

constexpr double ConvTimeMin = 5.12e-5;
constexpr double ConvTimeMax = 1.671168;
constexpr double ConvTimeFineStep = 1.6e-6;
constexpr double ConvTimeMediumStep = 2.56e-5;
constexpr double ConvTimeCoarseStep = 0.0065536;

// seconds in ticks when it is a whole number of them (within a millionth of a tick, what the
// grid's doubles leave), at most 2^31 so that any scan number times them is an exact integer in a
// double; 0 when it is not.
inline double wholeTicks(double seconds)
{
    const double ticks = seconds * TicksPerSecond;
    const double whole = std::round(ticks);
    if (!(whole >= 1 && whole <= 2147483648.0) || std::fabs(ticks - whole) > 1e-6)
        return 0;
    return whole;
}

// The grid step that applies at a scan interval of seconds, in seconds and in ticks.
double scanIntervalStep(double seconds);
double scanIntervalStepTicks(double seconds);
// The next grid point at or above seconds (a point already on the grid, within 1e-10 steps,
// stays), at most ScanIntervalMax; the double nearest the point's decimal value.
double snapScanInterval(double seconds);
// The shortest scan interval that leaves a scan of its conversions the time: the grid point at or
// above scanSeconds (and ScanIntervalMin) on the grid that scanSeconds falls in, at most
// ScanIntervalMax (also for a scanSeconds that is not a number).
double scanIntervalFor(double scanSeconds);
// The step of the conversion-time control at a conversion time of seconds: the coarse step from
// 0.1046528 s on, the medium step from 0.0065408 s on, the fine step below.
double convTimeStep(double seconds);

// The most scans the card's FIFO of fifoSize values holds for a number of channels: kept even,
// never below one scan.
int scansMaximum(int fifoSize, int channels);

} // namespace zq7260fp_daqGrid

#endif // ACQUISITION_ZQ7260FP_DAQGRID_H
