// Wheel zoom of the plot around the mouse position: the value under the mouse stays where it is.
// Forward zooms in, backward out; with Shift only the time axis, with Ctrl only the volts axis.
// Turning the wheel back at the same place returns to exactly the scales it came from.
#ifndef PLOT_ZQ7260FP_PLOTMAGNIFIER_H
#define PLOT_ZQ7260FP_PLOTMAGNIFIER_H

#include <qwt_plot_magnifier.h>

#include <QPoint>
#include <QVector>

class zq7260fp_plotMagnifier : public QwtPlotMagnifier
{
    Q_OBJECT

public:
    // Each wheel step (15 degrees) shows this share of the previous range.
    static constexpr double StepFactor = 0.8;

    explicit zq7260fp_plotMagnifier(QWidget *canvas);

    // One wheel step about pos, a canvas position: in (true) or out, on the time axis, the
    // volts axis or both.
    void step(const QPoint &pos, bool in, bool timeAxis = true, bool voltsAxis = true);

protected:
    void widgetWheelEvent(QWheelEvent *event) override;
    // Keys and mouse-button zoom are not used: only the wheel; rescale is about the last anchor.
    void rescale(double factor) override;

private:
    // The four bounds of both axes, as the scales are now.
    struct Scales
    {
        double x1, x2, y1, y2;
        bool operator==(const Scales &o) const { return x1 == o.x1 && x2 == o.x2 && y1 == o.y1 && y2 == o.y2; }
        bool operator!=(const Scales &o) const { return !(*this == o); }
    };
    // A step taken: where from, where to, about which pixel, which way, on which axes.
    struct Step
    {
        Scales before;
        Scales after;
        QPoint anchor;
        bool in;
        int axes;
    };
    static constexpr int MostSteps = 64;

    Scales scales() const;
    void setScales(const Scales &scales);
    double anchorPixel(int axis) const;

    QPoint m_anchor;
    int m_pendingDelta = 0; // eighths of a degree not yet a whole step (fine-grained wheels)
    QVector<Step> m_steps;
};

#endif // PLOT_ZQ7260FP_PLOTMAGNIFIER_H
