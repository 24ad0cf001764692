/*
 * Turns wheel movement into new scales for the bottom and left axes. The wheel handler picks the
 * axes from the modifier keys and the factor from the angle, zoomAbout stores the anchor, and
 * rescale computes both ranges around it. The enabled flags of the axes carry the choice from the
 * handler to rescale.
 */
#include "zq7260fp_plot_magnifier.h"

#include <qwt_plot.h>
#include <qwt_scale_div.h>
#include <qwt_scale_map.h>

#include <QWheelEvent>
#include <QWidget>

#include <cmath>

zq7260fp_plotMagnifier::zq7260fp_plotMagnifier(QWidget *canvas)
    : QwtPlotMagnifier(canvas)
{
    // The right button is the zoomer's, plus and minus are its zoom-stack keys.
    setMouseButton(Qt::NoButton);
    setZoomInKey(Qt::Key_unknown);
    setZoomOutKey(Qt::Key_unknown);
    setWheelFactor(StepFactor);
    for (int axis : {int(QwtPlot::yRight), int(QwtPlot::xTop)})
        setAxisEnabled(axis, false);
}

void zq7260fp_plotMagnifier::widgetWheelEvent(QWheelEvent *event)
{
    const int steps = event->angleDelta().y();
    if (steps == 0 || wheelFactor() <= 0.0)
        return;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & Qt::KeyboardModifierMask;
    bool xAxis = true;
    bool yAxis = true;
    // The modifiers must match exactly: Shift and Ctrl together zoom nothing, and the event is not
    // accepted here.
    if (modifiers == Qt::ShiftModifier)
        yAxis = false;
    else if (modifiers == Qt::ControlModifier)
        xAxis = false;
    else if (modifiers != Qt::NoModifier)
        return;
    // Forward (positive) zooms in: a smaller range.
    const double factor = std::pow(wheelFactor(), steps / 120.0);
    // Both flags go back on after the zoom, or a Shift or Ctrl step would limit later ones.
    setAxisEnabled(QwtPlot::xBottom, xAxis);
    setAxisEnabled(QwtPlot::yLeft, yAxis);
    zoomAbout(event->position().toPoint(), factor);
    setAxisEnabled(QwtPlot::xBottom, true);
    setAxisEnabled(QwtPlot::yLeft, true);
    event->accept();
}

void zq7260fp_plotMagnifier::zoomAbout(const QPoint &pos, double factor)
{
    m_anchor = pos;
    rescale(factor);
}

void zq7260fp_plotMagnifier::rescale(double factor)
{
    QwtPlot *plt = plot();
    factor = std::fabs(factor);
    if (!plt || factor == 1.0 || factor == 0.0 || !std::isfinite(factor))
        return;
    const bool autoReplot = plt->autoReplot();
    plt->setAutoReplot(false);
    bool changed = false;
    for (int axis : {int(QwtPlot::xBottom), int(QwtPlot::yLeft)}) {
        if (!isAxisEnabled(axis))
            continue;
        const QwtScaleMap map = plt->canvasMap(axis);
        const double anchor = map.invTransform(axis == QwtPlot::xBottom ? m_anchor.x() : m_anchor.y());
        const QwtScaleDiv &div = plt->axisScaleDiv(axis);
        // With a range of 0 to 10, the anchor at 4 and factor 0.8, the new range is 0.8 to 8.8: 4
        // still lies 40% along the axis.
        const double lower = anchor + (div.lowerBound() - anchor) * factor;
        const double upper = anchor + (div.upperBound() - anchor) * factor;
        // At the limits of double precision the range can collapse or overflow; that axis then
        // keeps its scale.
        if (!std::isfinite(lower) || !std::isfinite(upper) || lower == upper)
            continue;
        // This also ends autoscaling on the axis, so the replot keeps the zoomed range.
        plt->setAxisScale(axis, lower, upper);
        changed = true;
    }
    plt->setAutoReplot(autoReplot);
    if (changed)
        plt->replot();
}
