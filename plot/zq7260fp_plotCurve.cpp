#include "zq7260fp_plotCurve.h"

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

// Writes the reduced line from the start of a buffer of one point per point of the curve, which
// it never outgrows: a point goes into the line once at most, by its index. The buffer is never
// shortened, so that it is not filled anew at every drawing; count() is the length of the line.
class LineWriter
{
public:
    LineWriter(QPolygonF *line, int points, const QwtScaleMap &yMap) : m_yMap(yMap)
    {
        if (line->size() < points)
            line->resize(points);
        m_begin = m_out = line->data();
    }

    // The point of that index and value at x (a whole pixel), unless it has been taken; in a
    // column, a point where the one before lies is not taken again.
    void take(int index, double x, double value, bool inColumn)
    {
        if (index <= m_lastIndex)
            return;
        m_lastIndex = index;
        const QPointF p(x, roundToPixel(m_yMap.transform(value)));
        if (inColumn && m_out != m_begin && m_out[-1] == p)
            return;
        *m_out++ = p;
    }

    int count() const { return int(m_out - m_begin); }

private:
    const QwtScaleMap &m_yMap;
    QPointF *m_begin;
    QPointF *m_out;
    int m_lastIndex = -1; // of the last point that was taken for the line
};

// Collects the reduced line from the points in their order, one group at a time: a run of
// points in one pixel column, or a run of points beyond one side of the clip. A point is taken
// with its x in pixels (not rounded) and its y as a value; only the few points of a group that
// go into the line are mapped to pixels, the extremes found among the values (the map keeps
// their order, or reverses it).
class LineReducer
{
public:
    LineReducer(LineWriter *line, double left, double right) : m_line(line), m_left(left), m_right(right) {}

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
        const bool inColumn = m_side == 0;
        m_line->take(p.index, inColumn ? m_column : roundToPixel(p.x), p.y, inColumn);
    }

    LineWriter *m_line;
    const double m_left;
    const double m_right;
    int m_count = 0;
    int m_side = 0;
    double m_column = 0.0;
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
        measure();
        return d_boundingRect;
    }

    // Every x and y a number, and x never decreasing, as acquired data always is.
    bool isOrdered() const
    {
        measure();
        return m_ordered;
    }

private:
    // The extent and the order, in one pass over the points when first asked for.
    void measure() const
    {
        if (m_measured)
            return;
        m_measured = true;
        const size_t n = size();
        if (n == 0) {
            d_boundingRect = QRectF(1.0, 1.0, -2.0, -2.0); // invalid, as the library's for no points
            return;
        }
        const double *x = xData();
        const double *y = yData();
        double left = x[0], right = x[0], low = y[0], high = y[0];
        bool ordered = std::isfinite(x[0]) && std::isfinite(y[0]);
        for (size_t i = 1; i < n; ++i) {
            left = std::min(left, x[i]);
            right = std::max(right, x[i]);
            low = std::min(low, y[i]);
            high = std::max(high, y[i]);
            ordered = ordered && x[i] >= x[i - 1] && std::isfinite(x[i]) && std::isfinite(y[i]);
        }
        d_boundingRect = QRectF(left, low, right - left, high - low);
        m_ordered = ordered;
    }

    const QVector<double> m_x;      // keep the buffers that the pointers above point into
    const QVector<double> m_values;
    mutable bool m_measured = false;
    mutable bool m_ordered = false;
};

// A map that takes larger values to larger pixels, with no transformation between.
bool isRising(const QwtScaleMap &map)
{
    return !map.transformation() && map.s2() > map.s1() && map.p2() > map.p1()
        && std::isfinite((map.p2() - map.p1()) / (map.s2() - map.s1()));
}

// The first index from from to end (one past the last) at which beyond(i) holds; it holds at
// every later index too.
template <typename Beyond>
int firstBeyond(int from, int end, Beyond beyond)
{
    while (from < end) {
        const int middle = from + (end - from) / 2;
        if (beyond(middle))
            end = middle;
        else
            from = middle + 1;
    }
    return from;
}

// The same line as LineReducer makes, from points in x order on a rising map, whose pixels
// never decrease along the points: the points before the left edge, those of each pixel column
// and those after the right edge follow one another as runs. Each run is found whole, by the
// tests LineReducer makes point by point, and the edges by halving, so that a zoomed view costs
// what it shows.
void reduceOrdered(LineWriter *line, const QwtScaleMap &xMap, double left, double right, const double *x,
                   const double *y, int from, int to)
{
    const auto pixel = [&](int i) { return xMap.transform(x[i]); };
    const auto takeBeyond = [&](int i) { line->take(i, roundToPixel(pixel(i)), y[i], false); };

    const int shown = firstBeyond(from, to + 1, [&](int i) { return !(pixel(i) < left); });
    const int after = firstBeyond(shown, to + 1, [&](int i) { return pixel(i) > right; });
    if (shown > from) {
        takeBeyond(from);
        takeBeyond(shown - 1);
    }
    int run = 1; // the length of the last column's run, where the next one's end is looked for
    for (int i = shown; i < after;) {
        const double column = roundToPixel(pixel(i));
        const double next = column + 1.0; // where the next column begins, as a pixel + 0.5
        const auto beyond = [&](int k) { return !(pixel(k) + 0.5 < next); };
        // The run ends at the first index beyond the column, or at after: stepping on by the
        // last run's length until an index is beyond, then halving back.
        int low = i + 1; // every index before low is in the column
        int high = std::min(i + run, after);
        while (high < after && !beyond(high)) {
            low = high + 1;
            high = std::min(after, high + run);
        }
        const int end = (high == low || !beyond(high - 1)) ? high : firstBeyond(low, high, beyond);

        int lowest = i;
        int highest = i;
        double lowestY = y[i];
        double highestY = y[i];
        for (int k = i + 1; k < end; ++k) {
            const double v = y[k];
            if (v < lowestY) {
                lowestY = v;
                lowest = k;
            }
            if (v > highestY) {
                highestY = v;
                highest = k;
            }
        }
        for (const int k : {i, std::min(lowest, highest), std::max(lowest, highest), end - 1})
            line->take(k, column, y[k], true);
        run = end - i;
        i = end;
    }
    if (after <= to) {
        takeBeyond(after);
        takeBeyond(to);
    }
}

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
    const double left = canvasRect.left() - margin;
    const double right = canvasRect.right() + margin;
    LineWriter line(&m_line, to - from + 1, yMap);
    const auto *shared = dynamic_cast<const SharedPoints *>(data());
    if (shared && shared->isOrdered() && isRising(xMap)) {
        // The panel's curves, run by run.
        reduceOrdered(&line, xMap, left, right, shared->xData(), shared->yData(), from, to);
    } else {
        LineReducer reducer(&line, left, right);
        // A point that is not a number, or maps to none, has no place on the line and is left out.
        const auto take = [&](int i, double x, double y) {
            const double px = xMap.transform(x);
            if (std::isfinite(px) && std::isfinite(y))
                reducer.add(i, px, y);
        };
        // Points given as arrays are read from them directly.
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
    }
    // In one piece: the library splits long polylines for wide antialiased pens, which the
    // panel's one-pixel pens are not.
    painter->drawPolyline(m_line.constData(), line.count());
}
