#include "zqtest_plot.h"

#include "zqcheck.h"

#include "zq7260fp_plotLegend.h"
#include "zq7260fp_plotView.h"

#include "zq5500fp_digitCtrl.h"

#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_scale_div.h>

#include <QApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace zqtest {

std::unique_ptr<zqtest::TestPanel> openShownDemoPanel(zq7260_fc *fc)
{
    auto panel = openDemoPanel(fc);
    panel->show();
    panel->activateWindow();
    if (!QTest::qWaitForWindowActive(panel.get())) {
        qWarning("the panel did not become the active window");
        return nullptr;
    }
    return panel;
}

// The poll timer is halted between the two clicks so that no poll falls between start and stop.
// timerCallback() is then called directly, without waiting for a timeout. True means that the
// callback ended the run: the timer is inactive again and the start button enabled.
bool acquire(zqtest::TestPanel *panel)
{
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    if (!panel->startContButton->isChecked())
        return false;
    panel->pollTimer->stop();
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->start();
    panel->timerCallback();
    return !panel->pollTimer->isActive() && panel->startContButton->isEnabled();
}

bool setUp(zqtest::TestPanel *panel, const QList<int> &channels, int scans, int triggerSource)
{
    ZQ_VERIFY(selectChannels(panel, channels));
    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    ZQ_VERIFY(selectTriggerSource(panel, triggerSource));
    panel->daqPanel->scans->setValue(scans);
    ZQ_VERIFY(clickButton(panel->daqPanel, QStringLiteral("Close")));
    // The offscreen platform leaves the closed dialog the active window; a window manager would
    // give the activation back to the panel.
    if (panel->isVisible()) {
        panel->activateWindow();
        if (!QTest::qWaitForWindowActive(panel))
            qWarning("the panel did not become the active window again");
    }
    return true;
}

QwtPlotCurve *curveOf(zqtest::TestPanel *panel, int channel)
{
    for (QwtPlotCurve *curve : panel->plotCurves()) {
        if (zq7260fp_plotView::channelOfCurve(curve) == channel)
            return curve;
    }
    return nullptr;
}

QwtLegendLabel *legendLabel(zqtest::TestPanel *panel, QwtPlotCurve *curve)
{
    const QList<QWidget *> widgets = panel->plot->stripLegend()->legendWidgets(panel->plot->itemToInfo(curve));
    return widgets.isEmpty() ? nullptr : qobject_cast<QwtLegendLabel *>(widgets.first());
}

QRectF scaleRect(const zqtest::TestPanel *panel)
{
    const QwtScaleDiv &x = panel->plot->axisScaleDiv(QwtPlot::xBottom);
    const QwtScaleDiv &y = panel->plot->axisScaleDiv(QwtPlot::yLeft);
    return QRectF(x.lowerBound(), y.lowerBound(), x.range(), y.range());
}

} // namespace zqtest
