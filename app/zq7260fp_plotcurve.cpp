#include "zq7260fp_plotcurve.h"

#include <qwt_painter.h>
#include <qwt_point_data.h>
#include <qwt_scale_map.h>
#include <qwt_series_data.h>

#include <QBrush>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The nearest whole pixel, as the library rounds (qRound), in doubles so that no value
// overflows; doubles from 2^52 on are whole already. Not a number stays one.
double roundToPixel(double v)
{
    const double t = v + 0.5;
    if (!(std::abs(t) < 4.5e15))
        return t;
    const double whole = double(qint64(t));
    return whole > t ? whole - 1.0 : whole;
}

// Collects the reduced line from the points in their order, one group at a time: a run of
// points in one pixel column, or a run of points beyond one side of the clip. A point is taken
// with its x in pixels (not rounded) and its y as a value; only the few points of a group that
// go into the line are mapped to pixels, the extremes found among the values (the map keeps
// their order, or reverses it).
class LineReducer
{
public:
    LineReducer(QPolygonF *line, const QwtScaleMap &yMap, double left, double right)
        : m_line(line), m_yMap(yMap), m_left(left), m_right(right)
    {
        m_line->clear();
    }

    void add(int index, double x, double y)
    {
        const int side = x < m_left ? -1 : (x > m_right ? 1 : 0);
        const double t = x + 0.5; // in this column while roundToPixel(x) is m_column
        if (m_count > 0 && side == m_side && (side != 0 || (t >= m_column && t < m_column + 1.0))) {
            if (y < m_low.y)
                m_low = {index, x, y};
            else if (y > m_high.y)
                m_high = {index, x, y};
            m_last = {index, x, y};
            ++m_count;
            return;
        }
        flush();
        m_side = side;
        m_column = roundToPixel(x);
        m_first = m_low = m_high = m_last = {index, x, y};
        m_count = 1;
    }

    // The last group goes into the line: its first point, its lowest and highest in their order,
    // its last point; a point already there (the first is the lowest, a flat run) once. Beyond
    // the clip, only the first and the last: the line between them is not seen either.
    void flush()
    {
        if (m_count == 0)
            return;
        append(m_first);
        if (m_side == 0) {
            const bool lowFirst = m_low.index < m_high.index;
            append(lowFirst ? m_low : m_high);
            append(lowFirst ? m_high : m_low);
        }
        append(m_last);
        m_count = 0;
    }

private:
    struct Point
    {
        int index;
        double x; // pixels
        double y; // value
    };

    void append(const Point &p)
    {
        if (p.index <= m_lastIndex)
            return;
        const double x = m_side == 0 ? m_column : roundToPixel(p.x);
        const double y = roundToPixel(m_yMap.transform(p.y));
        m_lastIndex = p.index;
        if (m_side == 0 && !m_line->isEmpty() && m_line->constLast() == QPointF(x, y))
            return;
        m_line->append(QPointF(x, y));
    }

    QPolygonF *m_line;
    const QwtScaleMap &m_yMap;
    const double m_left;
    const double m_right;
    int m_count = 0;
    int m_side = 0;
    double m_column = 0.0;
    int m_lastIndex = -1; // of the last point that was taken for the line
    Point m_first{0, 0, 0};
    Point m_low{0, 0, 0};
    Point m_high{0, 0, 0};
    Point m_last{0, 0, 0};
};

// Points read from two buffers that are shared, not copied: the curve holds on to them as long
// as it draws them. The extent is found in one pass over the values.
class SharedPoints : public QwtCPointerData
{
public:
    SharedPoints(const QVector<double> &x, const QVector<double> &values, int offset, int size)
        : QwtCPointerData(x.constData(), values.constData() + offset, size_t(size)), m_x(x), m_values(values)
    {
    }

    QRectF boundingRect() const override
    {
        if (d_boundingRect.width() < 0.0)
            d_boundingRect = extent();
        return d_boundingRect;
    }

private:
    QRectF extent() const
    {
        const size_t n = size();
        if (n == 0)
            return QRectF(1.0, 1.0, -2.0, -2.0); // invalid, as the library's for no points
        const double *x = xData();
        const double *y = yData();
        double left = x[0], right = x[0], low = y[0], high = y[0];
        for (size_t i = 1; i < n; ++i) {
            left = std::min(left, x[i]);
            right = std::max(right, x[i]);
            low = std::min(low, y[i]);
            high = std::max(high, y[i]);
        }
        return QRectF(left, low, right - left, high - low);
    }

    const QVector<double> m_x;      // keep the buffers that the pointers above point into
    const QVector<double> m_values;
};

} // namespace

zq7260fp_plotCurve::zq7260fp_plotCurve(const QString &title)
    : QwtPlotCurve(title)
{
}

void zq7260fp_plotCurve::setPoints(const QVector<double> &x, const QVector<double> &values, int offset, int size)
{
    const bool fits = offset >= 0 && size > 0 && size <= x.size() && qint64(offset) + size <= values.size();
    if (fits)
        setData(new SharedPoints(x, values, offset, size));
    else
        clearPoints();
}

bool zq7260fp_plotCurve::isShownCurve(const QwtPlotItem *item)
{
    if (!item || item->rtti() != QwtPlotItem::Rtti_PlotCurve)
        return false;
    const auto *kept = dynamic_cast<const zq7260fp_plotCurve *>(item);
    return !kept || kept->isInUse();
}

void zq7260fp_plotCurve::clearPoints()
{
    setData(new SharedPoints(QVector<double>(), QVector<double>(), 0, 0));
}

void zq7260fp_plotCurve::drawLines(QPainter *painter, const QwtScaleMap &xMap, const QwtScaleMap &yMap,
                                   const QRectF &canvasRect, int from, int to) const
{
    // Filled or fitted curves, and devices that do not round to pixels (vector output), are
    // drawn by the library from every point.
    if (from > to || brush().style() != Qt::NoBrush || testCurveAttribute(Fitted)
        || !QwtPainter::roundingAlignment(painter)) {
        QwtPlotCurve::drawLines(painter, xMap, yMap, canvasRect, from, to);
        return;
    }

    // Beyond the canvas and the width of the pen nothing is seen.
    const double margin = std::max(1.0, painter->pen().widthF()) + 1.0;
    LineReducer reducer(&m_line, yMap, canvasRect.left() - margin, canvasRect.right() + margin);
    // A point that is not a number, or maps to none, has no place on the line and is left out.
    const auto take = [&](int i, double x, double y) {
        const double px = xMap.transform(x);
        if (std::isfinite(px) && std::isfinite(y))
            reducer.add(i, px, y);
    };
    // Points given as arrays (the panel's curves) are read from them directly.
    if (const auto *arrays = dynamic_cast<const QwtCPointerData *>(data())) {
        const double *x = arrays->xData();
        const double *y = arrays->yData();
        for (int i = from; i <= to; ++i)
            take(i, x[i], y[i]);
    } else {
        const QwtSeriesData<QPointF> *points = data();
        for (int i = from; i <= to; ++i) {
            const QPointF p = points->sample(size_t(i));
            take(i, p.x(), p.y());
        }
    }
    reducer.flush();
    // In one piece: the library splits long polylines for wide antialiased pens, which the
    // panel's one-pixel pens are not.
    painter->drawPolyline(m_line);
}
