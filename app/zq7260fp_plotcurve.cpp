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

struct Sample
{
    int index;
    double x; // pixels, rounded
    double y;
};

// Collects the reduced line: one group at a time, either the run of points in one pixel column
// or the run of points beyond one edge of the clip.
class LineReducer
{
public:
    LineReducer(QPolygonF *line, double left, double right)
        : m_line(line), m_left(left), m_right(right)
    {
        m_line->clear();
    }

    void add(const Sample &s)
    {
        const int side = s.x < m_left ? -1 : (s.x > m_right ? 1 : 0);
        if (m_count > 0 && side == m_side && (side != 0 || s.x == m_first.x)) {
            extend(s);
            return;
        }
        flush();
        m_side = side;
        m_first = m_low = m_high = m_last = s;
        m_count = 1;
    }

    // The last group goes into the line: its first point, its lowest and highest in their order,
    // its last point; a point already there (the first is the lowest, a flat run) once.
    void flush()
    {
        if (m_count == 0)
            return;
        append(m_first);
        if (m_side == 0) {
            const bool lowFirst = m_low.index < m_high.index;
            const Sample &earlier = lowFirst ? m_low : m_high;
            const Sample &later = lowFirst ? m_high : m_low;
            appendInColumn(earlier);
            appendInColumn(later);
        }
        appendInColumn(m_last);
        m_count = 0;
    }

private:
    void extend(const Sample &s)
    {
        if (s.y < m_low.y)
            m_low = s;
        if (s.y > m_high.y)
            m_high = s;
        m_last = s;
        ++m_count;
    }

    void append(const Sample &s)
    {
        m_line->append(QPointF(s.x, s.y));
        m_lastIndex = s.index;
    }

    // Within the group: a point that would repeat the last one is left out.
    void appendInColumn(const Sample &s)
    {
        if (s.index > m_lastIndex && (m_side != 0 || s.y != m_line->constLast().y()))
            append(s);
    }

    QPolygonF *m_line;
    const double m_left;
    const double m_right;
    int m_count = 0;
    int m_side = 0;
    int m_lastIndex = -1; // of the last point in the line
    Sample m_first{0, 0, 0};
    Sample m_low{0, 0, 0};
    Sample m_high{0, 0, 0};
    Sample m_last{0, 0, 0};
};

// Points in two arrays of their owner, whose extent is found in one pass over the arrays.
class ArrayPoints : public QwtCPointerData
{
public:
    using QwtCPointerData::QwtCPointerData;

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
};

} // namespace

zq7260fp_plotCurve::zq7260fp_plotCurve(const QString &title)
    : QwtPlotCurve(title)
{
}

void zq7260fp_plotCurve::setArrays(const double *x, const double *y, int size)
{
    setData(new ArrayPoints(x, y, size_t(std::max(0, size))));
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
    LineReducer reducer(&m_line, canvasRect.left() - margin, canvasRect.right() + margin);
    // Rounded to pixels as the library rounds (qRound), in doubles, so that no value overflows;
    // a point that is not a number has no place on the line and is left out.
    const auto pixel = [&](int i, double x, double y) {
        const double px = std::floor(xMap.transform(x) + 0.5);
        const double py = std::floor(yMap.transform(y) + 0.5);
        if (std::isfinite(px) && std::isfinite(py))
            reducer.add({i, px, py});
    };
    // Points given as arrays (the panel's curves) are read from them directly.
    if (const auto *arrays = dynamic_cast<const QwtCPointerData *>(data())) {
        const double *x = arrays->xData();
        const double *y = arrays->yData();
        for (int i = from; i <= to; ++i)
            pixel(i, x[i], y[i]);
    } else {
        const QwtSeriesData<QPointF> *points = data();
        for (int i = from; i <= to; ++i) {
            const QPointF p = points->sample(size_t(i));
            pixel(i, p.x(), p.y());
        }
    }
    reducer.flush();
    // In one piece: the library splits long polylines for wide antialiased pens, which the
    // panel's one-pixel pens are not.
    painter->drawPolyline(m_line);
}
