// What the plot tests share: a demo panel shown and active (keys reach its window, the canvas has
// its size), whole demo acquisitions, and the parts of the plot tools.
#ifndef TESTS_PLOT_ZQTEST_PLOT_H
#define TESTS_PLOT_ZQTEST_PLOT_H

#include "zqtest_panel.h"

#include <QRectF>
#include <QString>

#include <memory>

class QwtLegendLabel;

namespace zqtest {

// A demo panel, shown and the active window; null (with a warning) when it could not be activated.
std::unique_ptr<zqtest::TestPanel> openShownDemoPanel(zq7260_fc *fc);
// One whole demo acquisition, stopped during the wait: a full simulated set at once.
bool acquire(zqtest::TestPanel *panel);
// The demo set-up: channels, scans, and the trigger source (0 the clock divider, 2 software),
// made in the DAQ dialog; the panel is the active window again afterwards.
[[nodiscard]] bool setUp(zqtest::TestPanel *panel, const QList<int> &channels, int scans, int triggerSource = 0);
// The curve of a channel id, null when there is none.
QwtPlotCurve *curveOf(zqtest::TestPanel *panel, int channel);
// The legend item of a curve.
QwtLegendLabel *legendLabel(zqtest::TestPanel *panel, QwtPlotCurve *curve);
// The plot's scales now, as the zoomer's rectangles are (left, bottom volts, width, height).
QRectF scaleRect(const zqtest::TestPanel *panel);

} // namespace zqtest

#endif // TESTS_PLOT_ZQTEST_PLOT_H
