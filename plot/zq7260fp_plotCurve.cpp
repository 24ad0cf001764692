#include "zq7260fp_plotCurve.h"

#include <qwt_painter.h>
#include <qwt_point_data.h>
#include <qwt_scale_map.h>
#include <qwt_series_data.h>

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRegion>
#include <QTransform>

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
    LineWriter(QPolygonF *line, int points, const QwtScaleMap &yMap)
        : m_yMap(yMap)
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
    LineReducer(LineWriter *line, double left, double right)
        : m_line(line)
        , m_left(left)
        , m_right(right)
    { }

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
        : QwtCPointerData(x.constData(), values.constData() + offset, size_t(size))
        , m_x(x)
        , m_values(values)
    { }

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

    const QVector<double> m_x; // keep the buffers that the pointers above point into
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
template<typename Beyond>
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

// The one-pixel line of the raster engine (a cosmetic pen without antialiasing), written into
// an image of 32-bit pixels, for a polyline whose points are whole pixels of the image: the same
// pixels as the engine draws, and the same dropout control and caps at the joins, but one store
// per pixel where the engine blends each one, so that the steep lines of noisy data cost a
// fraction. The steps are those of the engine: 26.6 fixed-point ends, a 16.16 slope, each line
// drawn along its longer axis, its last pixel left to the next line; a pixel that the next line
// would draw again is not drawn twice, a corner pixel that would be missing is added, and the
// ends of the polyline (and the start of a line that turns back) get half a pixel of cap. The
// panel's curve test holds its pictures against the engine's for the same lines.
class PixelLine
{
public:
    PixelLine(uint *pixels, int stride, const QRect &clip, uint colour, bool caps)
        : m_pixels(pixels)
        , m_stride(stride)
        , m_clip(clip)
        , m_colour(colour)
        , m_caps(caps)
    { }

    void polyline(const QPoint *points, int count)
    {
        QPoint from = points[0];
        int caps = m_caps ? CapBegin : 0;
        for (int i = 1; i < count; ++i) {
            const QPoint to = points[i];
            if (m_caps && i == count - 1)
                caps |= CapEnd;
            line(from, to, caps);
            from = to;
            caps = 0;
        }
    }

private:
    enum Caps { CapBegin = 1, CapEnd = 2 };
    enum Direction { NoDirection = 0, Down = 1, Up = 2, Right = 4, Left = 8, Vertical = 3, Horizontal = 12 };

    static int swapCaps(int caps) { return ((caps & CapBegin) << 1) | ((caps & CapEnd) >> 1); }
    static int slope(int along, int across) { return int((qint64(along) * 65536) / across); }

    // One line, from its major axis's point of view: a is the major coordinate, b the minor one.
    // Returns with the pixels drawn and the last pixel noted.
    void line(QPoint p1, QPoint p2, int caps)
    {
        const bool vertical = std::abs(p2.x() - p1.x()) < std::abs(p2.y() - p1.y());
        if (!vertical && p1.x() == p2.x())
            return; // no length: nothing drawn, nothing noted
        int a1 = (vertical ? p1.y() : p1.x()) * 64;
        int b1 = (vertical ? p1.x() : p1.y()) * 64;
        int a2 = (vertical ? p2.y() : p2.x()) * 64;
        int b2 = (vertical ? p2.x() : p2.y()) * 64;
        Direction dir = vertical ? Down : Right;
        bool swapped = false;
        if (a1 > a2) {
            swapped = true;
            std::swap(a1, a2);
            std::swap(b1, b2);
            caps = swapCaps(caps);
            dir = vertical ? Up : Left;
        }
        const int inc = slope(b2 - b1, a2 - a1);
        int b = b1 * 1024;
        if ((m_lastDir ^ (vertical ? Vertical : Horizontal)) == dir) // turning back
            caps |= swapped ? CapEnd : CapBegin;
        if (caps & CapBegin) {
            a1 -= 32;
            b -= inc >> 1;
        }
        if (caps & CapEnd)
            a2 += 32;
        int a = (a1 + 32) >> 6;
        int as = (a2 + 32) >> 6;
        // A cap that rounded the start away from where the line before ended is taken back.
        if ((caps & CapBegin) && (vertical ? m_lastPixel.y() : m_lastPixel.x()) == a + 1)
            ++a;
        if (a == as)
            return;
        // The minor coordinate at the centre of the first pixel, rounded towards the end.
        b += (((a << 6) + (inc > 0 ? 32 : 0) - a1) * inc) >> 6;

        QPoint first = at(vertical, a, b >> 16);
        QPoint last = at(vertical, as - 1, (b + (as - a - 1) * inc) >> 16);
        if (swapped)
            std::swap(first, last);
        const bool axisAligned = std::abs(inc) < (1 << 14);
        if (m_lastPixel.x() >= 0) {
            if (first == m_lastPixel) {
                // drawn already by the line before
                if (swapped) {
                    --as;
                } else {
                    ++a;
                    b += inc;
                }
            } else if (m_lastDir != dir
                       && ((axisAligned && m_lastAxisAligned && m_lastPixel.x() != first.x()
                            && m_lastPixel.y() != first.y())
                           || std::abs(m_lastPixel.x() - first.x()) > 1 || std::abs(m_lastPixel.y() - first.y()) > 1)) {
                // the corner pixel between the two lines
                if (swapped) {
                    ++as;
                } else {
                    --a;
                    b -= inc;
                }
            }
        }
        m_lastDir = dir;
        m_lastAxisAligned = axisAligned;
        // At least one pixel, as the engine draws.
        const int count = std::max(1, as - a);
        if (vertical)
            run(a, b, inc, count, m_stride, 1);
        else
            run(a, b, inc, count, 1, m_stride);
        m_lastPixel = last;
    }

    static QPoint at(bool vertical, int a, int b) { return vertical ? QPoint(b, a) : QPoint(a, b); }

    // count pixels from major coordinate a on, the minor one b (16.16) rising by inc a pixel;
    // majorStep and minorStep are the distances in the image of one pixel along each.
    void run(int a, int b, int inc, int count, int majorStep, int minorStep)
    {
        const bool vertical = majorStep != 1;
        const int aLow = vertical ? m_clip.top() : m_clip.left();
        const int aHigh = vertical ? m_clip.bottom() : m_clip.right();
        const int bLow = vertical ? m_clip.left() : m_clip.top();
        const int bHigh = vertical ? m_clip.right() : m_clip.bottom();
        const int bFirst = b >> 16;
        const int bLast = (b + (count - 1) * inc) >> 16;
        if (a >= aLow && a + count - 1 <= aHigh && std::min(bFirst, bLast) >= bLow
            && std::max(bFirst, bLast) <= bHigh) {
            // All inside the clip: one store a pixel (the colour held in a local, which the
            // stores cannot change, so that it is not read again for each).
            const uint colour = m_colour;
            uint *major = m_pixels + qptrdiff(a) * majorStep;
            if (vertical && std::abs(inc) < (1 << 14)) {
                // A steep line: a few rows or more to a column, each column's rows one after
                // another, the end of each found from the slope (the first row whose minor
                // coordinate has left the column).
                int k = 0;
                while (k < count) {
                    const int column = b >> 16;
                    int end = count;
                    if (inc > 0) {
                        const qint64 need = (qint64(column + 1) << 16) - b;
                        end = std::min(count, k + int((need + inc - 1) / inc));
                    } else if (inc < 0) {
                        const qint64 need = qint64(b) - (qint64(column) << 16) + 1;
                        end = std::min(count, k + int((need - inc - 1) / -inc));
                    }
                    uint *pixel = major + column;
                    for (int r = k; r < end; ++r) {
                        *pixel = colour;
                        pixel += majorStep;
                    }
                    major += qptrdiff(end - k) * majorStep;
                    b += (end - k) * inc;
                    k = end;
                }
                return;
            }
            for (int k = 0; k < count; ++k) {
                major[qptrdiff(b >> 16) * minorStep] = colour;
                major += majorStep;
                b += inc;
            }
            return;
        }
        for (int k = 0; k < count; ++k, ++a, b += inc) {
            const int minor = b >> 16;
            if (a >= aLow && a <= aHigh && minor >= bLow && minor <= bHigh)
                m_pixels[qptrdiff(a) * majorStep + qptrdiff(minor) * minorStep] = m_colour;
        }
    }

    uint *const m_pixels;
    const int m_stride; // in pixels
    const QRect m_clip;
    const uint m_colour;
    const bool m_caps;
    int m_lastDir = NoDirection;
    bool m_lastAxisAligned = false;
    QPoint m_lastPixel{-1, -1};
};

// Draws the line into the painter's image when the raster engine would draw it with its one-
// pixel cosmetic line: an opaque solid pen one pixel wide, no antialiasing, plain composition, an
// image of 32-bit pixels painted at whole-pixel offsets, a clip of one rectangle at most, and
// every point a whole pixel inside the image (the engine clips lines that leave it in its own
// way). False, with nothing drawn, otherwise.
bool drawIntoImage(QPainter *painter, const QPointF *line, int count, QVector<QPoint> *points)
{
    if (count < 2 || count > 0xffff || !painter->device() || painter->device()->devType() != QInternal::Image)
        return false;
    auto *image = static_cast<QImage *>(painter->device());
    const QPen &pen = painter->pen();
    const QTransform &transform = painter->deviceTransform();
    if ((image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied)
        || !image->isDetached() || image->width() >= 16384 || image->height() >= 16384
        || painter->renderHints() & (QPainter::Antialiasing | QPainter::Qt4CompatiblePainting)
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver || painter->opacity() != 1.0
        || pen.style() != Qt::SolidLine || pen.brush().style() != Qt::SolidPattern || pen.color().alpha() != 255
        || !(pen.widthF() == 0.0 || pen.widthF() == 1.0) || transform.type() > QTransform::TxTranslate
        || transform.dx() != std::floor(transform.dx()) || transform.dy() != std::floor(transform.dy()))
        return false;
    const int dx = int(transform.dx());
    const int dy = int(transform.dy());
    QRect clip = image->rect();
    if (painter->hasClipping()) {
        const QRegion region = painter->clipRegion();
        if (region.rectCount() != 1)
            return false;
        clip &= region.boundingRect().translated(dx, dy);
    }
    // The first point again at the end makes the engine close the line: left to it.
    if (line[0] == line[count - 1])
        return false;
    points->resize(count);
    for (int i = 0; i < count; ++i) {
        const double x = line[i].x() + dx;
        const double y = line[i].y() + dy;
        if (!(x >= 0 && x < image->width() && y >= 0 && y < image->height()) || x != std::floor(x)
            || y != std::floor(y))
            return false;
        (*points)[i] = QPoint(int(x), int(y));
    }
    if (clip.isEmpty())
        return true;
    PixelLine pixels(reinterpret_cast<uint *>(image->bits()), image->bytesPerLine() / 4, clip, pen.color().rgba(),
                     pen.capStyle() != Qt::FlatCap);
    pixels.polyline(points->constData(), count);
    return true;
}

} // namespace

zq7260fp_plotCurve::zq7260fp_plotCurve(const QString &title)
    : QwtPlotCurve(title)
{ }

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
    // Straight into the canvas's image where the paint engine would draw the same pixels;
    // otherwise in one piece: the library splits long polylines for wide antialiased pens, which
    // the panel's one-pixel pens are not.
    if (!drawIntoImage(painter, m_line.constData(), line.count(), &m_pixelLine))
        painter->drawPolyline(m_line.constData(), line.count());
}
