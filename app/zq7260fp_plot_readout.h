// The readout that follows the mouse over the plot canvas: the time (or sample) and volts under
// the mouse, and the nearest point of the nearest visible curve with its channel name, in the
// tracker text of a picker that selects nothing.
#ifndef APP_ZQ7260FP_PLOT_READOUT_H
#define APP_ZQ7260FP_PLOT_READOUT_H

#include <qwt_plot_picker.h>
#include <qwt_text.h>

#include <QPointF>
#include <QString>

class QwtPlot;
class QwtPlotCurve;

class zq7260fp_plotReadout : public QwtPlotPicker
{
    Q_OBJECT

public:
    // The point of a curve nearest to a canvas position, by distance on the screen.
    struct NearestPoint
    {
        const QwtPlotCurve *curve = nullptr; // null: no visible curve has a point
        int index = -1;
        QPointF point;                      // in plot coordinates
        double distance = 0.0;              // in pixels
    };

    explicit zq7260fp_plotReadout(QWidget *canvas);

    // Seconds on the bottom axis, or sample numbers.
    void setTimeAxis(bool seconds);
    bool timeAxis() const { return m_timeAxis; }

    // The readout for a position on the canvas, in pixels: "t = 1.23 ms, 2.35 V" and, on a
    // second line, "Ch 3: t = 1.230 ms, 2.341 V" for the nearest point.
    QString readoutText(const QPoint &pos) const;

    // Every visible curve of plot is searched: each from the scan nearest in x (its x values
    // rise with the index, so a binary search finds it), then outwards while the horizontal
    // distance alone is below the best distance so far.
    static NearestPoint nearestPoint(const QwtPlot *plot, const QPoint &pos);

public slots:
    // Draws the readout anew where the mouse is, after the data or the scales changed under it.
    void refresh();

protected:
    QwtText trackerText(const QPoint &pos) const override;
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    // What a readout depends on: the position, both axes' maps and the curves with their data
    // and visibility. Qwt asks for the tracker's text several times per move (its size, its mask,
    // its paint): the text is made once per key.
    struct Key
    {
        QPoint pos;
        double maps[8] = {};
        quint64 curves = 0;
        bool timeAxis = true;
        bool operator==(const Key &o) const;
    };
    Key keyFor(const QPoint &pos) const;

    // True while the readout gives way: a mouse button is held (zoom, pan, cursor drag) or
    // another picker of the canvas is selecting.
    bool isGivingWay() const;

    bool m_timeAxis = true;
    Qt::MouseButtons m_buttons = Qt::NoButton;
    mutable Key m_cachedKey;
    mutable QwtText m_cachedText;
    mutable bool m_cached = false;
};

#endif // APP_ZQ7260FP_PLOT_READOUT_H
