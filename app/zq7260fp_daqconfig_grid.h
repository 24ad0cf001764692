// The card's timing grids as the data-acquisition dialog applies them: the scan interval in steps
// of 3.2 us below 819.2 us and of 102.4 us from there, and the conversion-time step that follows
// the conversion time.
#ifndef APP_ZQ7260FP_DAQCONFIG_GRID_H
#define APP_ZQ7260FP_DAQCONFIG_GRID_H

namespace zq7260fp_daqGrid {

constexpr double ScanIntervalMin = 5.12e-5;
constexpr double ScanIntervalMax = 0.0262144;
constexpr double ScanIntervalFineStep = 3.2e-6;
constexpr double ScanIntervalCoarseStep = 1.024e-4;
constexpr double ScanIntervalCoarseFrom = 8.192e-4;
// What one scan costs beyond the conversion times of its channels.
constexpr double ScanOverhead = 8.2e-6;

constexpr double ConvTimeMin = 5.12e-5;
constexpr double ConvTimeMax = 1.671168;
constexpr double ConvTimeFineStep = 1.6e-6;
constexpr double ConvTimeMediumStep = 2.56e-5;
constexpr double ConvTimeCoarseStep = 0.0065536;

// The grid step that applies at a scan interval of seconds.
double scanIntervalStep(double seconds);
// The next grid point at or above seconds (a point already on the grid, within 1e-10 steps,
// stays), at most ScanIntervalMax.
double snapScanInterval(double seconds);
// The step of the conversion-time control at a conversion time of seconds: the coarse step from
// 0.1046528 s on, the medium step from 0.0065408 s on, the fine step below.
double convTimeStep(double seconds);

} // namespace zq7260fp_daqGrid

#endif // APP_ZQ7260FP_DAQCONFIG_GRID_H
