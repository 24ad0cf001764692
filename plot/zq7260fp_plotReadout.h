// The readout that follows the mouse over the plot canvas: the time (or sample) and volts under
// the mouse, and the nearest point of the nearest visible curve with its channel name, in the
// tracker text of a picker that selects nothing.
#ifndef PLOT_ZQ7260FP_PLOTREADOUT_H
#define PLOT_ZQ7260FP_PLOTREADOUT_H

#include <qwt_plot_picker.h>
#include <qwt_text.h>

#include <QHash>
#include <QPointF>
#include <QString>

#include <memory>

class QwtPlot;
class QwtPlotCurve;

class zq7260fp_plotReadout : public QwtPlotPicker
{
    Q_OBJECT

public:
    // The point of a curve nearest to a canvas position, by distance on the screen, among the
    // points drawn on the canvas.
    struct NearestPoint
    {
        const QwtPlotCurve *curve = nullptr; // null: no visible curve has a point
        int index = -1;
        QPointF point;         // in plot coordinates
        double distance = 0.0; // in pixels
    };

    explicit zq7260fp_plotReadout(QWidget *canvas);
    ~zq7260fp_plotReadout() override;

    // Seconds on the bottom axis, or sample numbers.
    void setTimeAxis(bool seconds);
    bool timeAxis() const { return m_timeAxis; }
    // The unit of each curve by its title ("V" for a curve not named); the position under the
    // mouse is read in their unit when they share one, as a plain number otherwise. Set before
    // dataChanged().
    void setUnits(const QHash<QString, QString> &curveUnits);

    // The readout for a position on the canvas, in pixels: "t = 1.23 ms, 2.35 V" and, on a
    // second line, "Ch 3: t = 1.230 ms, 2.341 V" for the nearest point.
    QString readoutText(const QPoint &pos) const;

    // Every visible curve of the plot is searched through an index of its drawn points by pixel
    // column of the canvas (each column's points with their lowest and highest value, made once
    // for the data and the scales shown): the columns are visited outwards from the mouse while
    // one could still hold a nearer point, and a column's points are looked at only when its
    // extent could. The answer is exact, and a search never looks at more than every drawn
    // point once.
    NearestPoint nearestPoint(const QPoint &pos) const;

    // The text the tracker was last drawn with (it shows none while it gives way).
    QString shownText() const;

public slots:
    // Draws the readout anew where the mouse is, after the scales changed under it.
    void refresh();
    // The curves have new data, of the same size or not: the index and the text are made anew.
    // Whoever gives the curves new data calls it.
    void dataChanged();

protected:
    QwtText trackerText(const QPoint &pos) const override;
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    // What a readout depends on: the position, both axes' maps, the curves with their sizes and
    // visibility, and the generation of their data. Qwt asks for the tracker's text several
    // times per move (its size, its mask, its paint): the text is made once per key.
    struct Key
    {
        QPoint pos;
        double maps[8] = {};
        quint64 curves = 0;
        quint64 generation = 0;
        bool timeAxis = true;
        bool operator==(const Key &o) const;
    };
    Key keyFor(const QPoint &pos) const;

    // True while the readout gives way: a mouse button is held (zoom, pan, cursor drag) or
    // another picker of the canvas is selecting.
    bool isGivingWay() const;

    struct ColumnIndex;
    const ColumnIndex &columnIndex() const;

    bool m_timeAxis = true;
    QHash<QString, QString> m_units;
    QString m_axisUnit;
    Qt::MouseButtons m_buttons = Qt::NoButton;
    quint64 m_generation = 0; // counts the changes of data
    mutable std::unique_ptr<ColumnIndex> m_index;
    mutable Key m_cachedKey;
    mutable QwtText m_cachedText;
    mutable bool m_cached = false;
};

#endif // PLOT_ZQ7260FP_PLOTREADOUT_H
