// Wheel zoom of the plot around the mouse position: the value under the mouse stays where it is.
// Forward zooms in, backward out; with Shift only the time axis, with Ctrl only the volts axis.
#ifndef APP_ZQ7260FP_PLOT_MAGNIFIER_H
#define APP_ZQ7260FP_PLOT_MAGNIFIER_H

#include <qwt_plot_magnifier.h>

#include <QPoint>

class zq7260fp_plotMagnifier : public QwtPlotMagnifier
{
    Q_OBJECT

public:
    // Each wheel step (15 degrees) shows this share of the previous range.
    static constexpr double StepFactor = 0.8;

    explicit zq7260fp_plotMagnifier(QWidget *canvas);

    // Zooms by factor (the new range over the old one) about pos, a canvas position; axes that
    // are not enabled for the magnifier keep their scales.
    void zoomAbout(const QPoint &pos, double factor);

protected:
    void widgetWheelEvent(QWheelEvent *event) override;
    // Keys and mouse-button zoom are not used: only the wheel; rescale is about the last anchor.
    void rescale(double factor) override;

private:
    QPoint m_anchor;
};

#endif // APP_ZQ7260FP_PLOT_MAGNIFIER_H
