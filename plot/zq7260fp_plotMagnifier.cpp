/*
 * Turns wheel motion into zoom steps that can be taken back exactly. widgetWheelEvent() gathers
 * the motion into whole steps and picks the axes; step() then either restores the scales
 * remembered from the last step or zooms further through rescale(). rescale() takes its fixed
 * point from m_anchor and its axes from the enabled flags, so step() sets both before calling it.
 * The history in m_steps counts only while the scales stay as the last step left them.
 */
#include "zq7260fp_plotMagnifier.h"

#include "zq7260fp_withoutReplot.h"

#include <qwt_plot.h>
#include <qwt_scale_div.h>
#include <qwt_scale_map.h>

#include <QWheelEvent>
#include <QWidget>

#include <cmath>
#include <cstdlib>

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
    const Qt::KeyboardModifiers modifiers = event->modifiers() & Qt::KeyboardModifierMask;
    bool timeAxis = true;
    bool voltsAxis = true;
    if (modifiers == Qt::ShiftModifier)
        voltsAxis = false;
    else if (modifiers == Qt::ControlModifier)
        timeAxis = false;
    else if (modifiers != Qt::NoModifier)
        return;
    constexpr int StepDelta = 120; // 15 degrees
    // What is left over waits for the next event: three events of 50 make 150, which is one step
    // and a rest of 30.
    m_pendingDelta += event->angleDelta().y();
    const QPoint pos = event->position().toPoint();
    while (std::abs(m_pendingDelta) >= StepDelta) {
        // Forward (positive) zooms in: a smaller range.
        const bool in = m_pendingDelta > 0;
        m_pendingDelta -= in ? StepDelta : -StepDelta;
        step(pos, in, timeAxis, voltsAxis);
    }
    event->accept();
}

void zq7260fp_plotMagnifier::step(const QPoint &pos, bool in, bool timeAxis, bool voltsAxis)
{
    if (!plot() || wheelFactor() <= 0.0)
        return;
    const int axes = (timeAxis ? 1 : 0) | (voltsAxis ? 2 : 0);
    const Scales now = scales();
    // Steps taken before count only while nothing else (the zoomer, the panner, new data) moved
    // the scales since, and while the mouse stands where they were taken.
    if (!m_steps.isEmpty()) {
        const Step &last = m_steps.last();
        // The exact comparison works because after was read back through scales() too. One
        // mismatch drops the whole history, as the older steps lead up to this one.
        if (last.after != now || last.anchor != pos || last.axes != axes)
            m_steps.clear();
    }
    if (!m_steps.isEmpty() && m_steps.last().in != in) {
        // The stored bounds are put back as they were; zooming by the inverse factor would bring
        // in rounding and the label correction of rescale().
        setScales(m_steps.last().before);
        m_steps.removeLast();
        return;
    }
    m_anchor = pos;
    setAxisEnabled(QwtPlot::xBottom, timeAxis);
    setAxisEnabled(QwtPlot::yLeft, voltsAxis);
    // A range of 10 becomes 8 going in, and 8 becomes 10 going out by 1 / 0.8 = 1.25.
    rescale(in ? wheelFactor() : 1.0 / wheelFactor());
    setAxisEnabled(QwtPlot::xBottom, true);
    setAxisEnabled(QwtPlot::yLeft, true);
    // The oldest step is forgotten at the limit; turning back past it zooms by the factor instead.
    if (m_steps.size() >= MostSteps)
        m_steps.removeFirst();
    m_steps.append({now, scales(), pos, in, axes});
}

zq7260fp_plotMagnifier::Scales zq7260fp_plotMagnifier::scales() const
{
    const QwtPlot *plt = plot();
    const QwtScaleDiv &x = plt->axisScaleDiv(QwtPlot::xBottom);
    const QwtScaleDiv &y = plt->axisScaleDiv(QwtPlot::yLeft);
    return {x.lowerBound(), x.upperBound(), y.lowerBound(), y.upperBound()};
}

void zq7260fp_plotMagnifier::setScales(const Scales &scales)
{
    QwtPlot *plt = plot();
    zq7260fp_withoutReplot(plt, [&] {
        plt->setAxisScale(QwtPlot::xBottom, scales.x1, scales.x2);
        plt->setAxisScale(QwtPlot::yLeft, scales.y1, scales.y2);
    });
    plt->replot();
}

void zq7260fp_plotMagnifier::rescale(double factor)
{
    QwtPlot *plt = plot();
    factor = std::fabs(factor);
    if (!plt || factor == 1.0 || factor == 0.0 || !std::isfinite(factor))
        return;
    const int axes[] = {QwtPlot::xBottom, QwtPlot::yLeft};
    double anchors[2] = {0.0, 0.0};
    bool zoomed[2] = {false, false};
    zq7260fp_withoutReplot(plt, [&] {
        for (int i = 0; i < 2; ++i) {
            const int axis = axes[i];
            if (!isAxisEnabled(axis))
                continue;
            // Read before the scales change: the new bounds and the correction further down both
            // refer to this value.
            anchors[i] = plt->canvasMap(axis).invTransform(anchorPixel(axis));
            const QwtScaleDiv &div = plt->axisScaleDiv(axis);
            // Bounds 0 and 10 about 2 with factor 0.8 become 0.4 and 8.4, and 2 still lies a fifth
            // of the way along.
            const double lower = anchors[i] + (div.lowerBound() - anchors[i]) * factor;
            const double upper = anchors[i] + (div.upperBound() - anchors[i]) * factor;
            // A range too small for double to tell its ends apart leaves this axis as it is; the
            // other may still zoom.
            if (!std::isfinite(lower) || !std::isfinite(upper) || lower == upper)
                continue;
            plt->setAxisScale(axis, lower, upper);
            zoomed[i] = true;
        }
        if (zoomed[0] || zoomed[1]) {
            plt->replot();
            // New tick labels may be wider or narrower, and the canvas moves with them: the scales
            // shift until the anchor is under the mouse again (the labels settle after a step or two).
            for (int pass = 0; pass < 2; ++pass) {
                bool shifted = false;
                for (int i = 0; i < 2; ++i) {
                    if (!zoomed[i])
                        continue;
                    const QwtScaleMap map = plt->canvasMap(axes[i]);
                    // If the pixel now shows 2.1 where 2 belongs, shift is 0.1 and both bounds go
                    // down by it, which keeps the range.
                    const double shift = map.invTransform(anchorPixel(axes[i])) - anchors[i];
                    if (std::fabs(map.transform(anchors[i]) - anchorPixel(axes[i])) < 0.01)
                        continue;
                    const QwtScaleDiv &div = plt->axisScaleDiv(axes[i]);
                    plt->setAxisScale(axes[i], div.lowerBound() - shift, div.upperBound() - shift);
                    shifted = true;
                }
                if (!shifted)
                    break;
                plt->replot();
            }
        }
    });
}

double zq7260fp_plotMagnifier::anchorPixel(int axis) const
{
    return axis == QwtPlot::xBottom ? m_anchor.x() : m_anchor.y();
}
