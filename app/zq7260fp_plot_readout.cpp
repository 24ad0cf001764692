#include "zq7260fp_plot_readout.h"

#include "zq7260fp_plotcurve.h"

#include "zq7260fp_plot_format.h"
#include "zq7260fp_record.h"

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_point_data.h>
#include <qwt_scale_map.h>
#include <qwt_series_data.h>
#include <qwt_text.h>

#include <QBrush>
#include <QHash>
#include <QColor>
#include <QMouseEvent>
#include <QPen>
#include <QVarLengthArray>
#include <QWidget>

#include <algorithm>
#include <iterator>
#include <cmath>
#include <limits>

namespace {

// A search never looks at more points than these on either side of the scan nearest in x, so a
// position far from every curve of many points costs a bounded time.
constexpr size_t MostPointsPerSide = 4096;

// A curve's points: read from the x and y arrays behind its series when it keeps them as arrays
// (setSamples and setRawSamples do), without a virtual call per point; through the series
// otherwise.
struct Points
{
    explicit Points(const QwtSeriesData<QPointF> &series) : data(series), n(series.size())
    {
        if (const auto *arrays = dynamic_cast<const QwtPointArrayData *>(&series)) {
            x = arrays->xData().constData();
            y = arrays->yData().constData();
        } else if (const auto *pointers = dynamic_cast<const QwtCPointerData *>(&series)) {
            x = pointers->xData();
            y = pointers->yData();
        }
    }

    QPointF at(size_t i) const { return x ? QPointF(x[i], y[i]) : data.sample(i); }
    double xAt(size_t i) const { return x ? x[i] : data.sample(i).x(); }

    // The first index whose x is not below value; n when there is none.
    size_t lowerBound(double value) const
    {
        size_t low = 0;
        size_t high = n;
        while (low < high) {
            const size_t middle = low + (high - low) / 2;
            if (xAt(middle) < value)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }

    const QwtSeriesData<QPointF> &data;
    const size_t n;
    const double *x = nullptr;
    const double *y = nullptr;
};

struct Search
{
    Search(const QwtScaleMap &x, const QwtScaleMap &y, const QPointF &p) : xMap(x), yMap(y), pos(p) {}

    const QwtScaleMap &xMap;
    const QwtScaleMap &yMap;
    QPointF pos;
    const QwtPlotCurve *bestCurve = nullptr;
    size_t bestIndex = 0;
    QPointF bestPoint;
    double bestSquare = std::numeric_limits<double>::infinity(); // squared pixels

    // Looks at point i; false once its horizontal distance alone cannot beat the best.
    bool visit(const QwtPlotCurve *curve, const Points &points, size_t i)
    {
        const QPointF p = points.at(i);
        const double dx = xMap.transform(p.x()) - pos.x();
        const double dxSquare = dx * dx;
        if (dxSquare >= bestSquare)
            return false;
        const double dy = yMap.transform(p.y()) - pos.y();
        const double square = dxSquare + dy * dy;
        if (square < bestSquare) {
            bestCurve = curve;
            bestIndex = i;
            bestPoint = p;
            bestSquare = square;
        }
        return true;
    }

    // Outwards from start on both sides, while a point could still be nearer than the best.
    void scan(const QwtPlotCurve *curve, size_t start)
    {
        const Points points(*curve->data());
        for (size_t i = start, seen = 0; i < points.n && seen < MostPointsPerSide; ++i, ++seen) {
            if (!visit(curve, points, i))
                break;
        }
        for (size_t i = start, seen = 0; i-- > 0 && seen < MostPointsPerSide; ++seen) {
            if (!visit(curve, points, i))
                break;
        }
    }
};

// A curve to search, from the scan nearest the mouse in x.
struct Candidate
{
    const QwtPlotCurve *curve;
    size_t start;
    double square; // squared distance of its point at start
};

// The units per pixel of an axis and the largest magnitude on it.
double resolution(const QwtScaleMap &map)
{
    const double pixels = std::fabs(map.pDist());
    return pixels > 0.0 ? std::fabs(map.sDist()) / pixels : 0.0;
}

double reference(const QwtScaleMap &map)
{
    return std::max(std::fabs(map.s1()), std::fabs(map.s2()));
}

} // namespace

zq7260fp_plotReadout::zq7260fp_plotReadout(QWidget *canvas)
    : QwtPlotPicker(QwtPlot::xBottom, QwtPlot::yLeft, QwtPicker::NoRubberBand, QwtPicker::AlwaysOn, canvas)
{
    setTrackerPen(QPen(Qt::white));
    // The arrow keys would move the mouse pointer once more for every picker of the canvas;
    // the zoomer's do it once.
    for (int key : {KeyLeft, KeyRight, KeyUp, KeyDown})
        setKeyPattern(KeyPatternCode(key), Qt::Key_unknown);
}

void zq7260fp_plotReadout::setTimeAxis(bool seconds)
{
    m_timeAxis = seconds;
    m_cached = false;
}

zq7260fp_plotReadout::NearestPoint zq7260fp_plotReadout::nearestPoint(const QwtPlot *plot, const QPoint &pos)
{
    const QwtScaleMap xMap = plot->canvasMap(QwtPlot::xBottom);
    const QwtScaleMap yMap = plot->canvasMap(QwtPlot::yLeft);
    const double x = xMap.invTransform(pos.x());
    Search search{xMap, yMap, QPointF(pos)};

    // First the point of each curve at the mouse's x: the nearest of them bounds every later
    // scan, and the curves are scanned nearest first so that the bound is tight early.
    QVarLengthArray<Candidate, zq7260fp_daqRecord::MaxChannels> candidates;
    for (const QwtPlotItem *item : plot->itemList()) {
        if (!zq7260fp_plotCurve::isShownCurve(item) || !item->isVisible() || item->xAxis() != QwtPlot::xBottom
            || item->yAxis() != QwtPlot::yLeft)
            continue;
        const auto *curve = static_cast<const QwtPlotCurve *>(item);
        if (!curve->data() || curve->data()->size() == 0)
            continue;
        const Points points(*curve->data());
        const size_t start = std::min(points.lowerBound(x), points.n - 1);
        const QPointF p = points.at(start);
        const double dx = xMap.transform(p.x()) - pos.x();
        const double dy = yMap.transform(p.y()) - pos.y();
        candidates.append({curve, start, dx * dx + dy * dy});
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate &a, const Candidate &b) { return a.square < b.square; });
    for (const Candidate &candidate : candidates)
        search.scan(candidate.curve, candidate.start);

    NearestPoint nearest;
    if (!search.bestCurve)
        return nearest;
    nearest.curve = search.bestCurve;
    nearest.index = int(search.bestIndex);
    nearest.point = search.bestPoint;
    nearest.distance = std::sqrt(search.bestSquare);
    return nearest;
}

QString zq7260fp_plotReadout::readoutText(const QPoint &pos) const
{
    const QwtPlot *plt = plot();
    if (!plt)
        return QString();
    const QwtScaleMap xMap = plt->canvasMap(QwtPlot::xBottom);
    const QwtScaleMap yMap = plt->canvasMap(QwtPlot::yLeft);
    const double xStep = resolution(xMap);
    const double yStep = resolution(yMap);
    const QString volts = tr("V");
    const auto xText = [&](double x, bool point) {
        if (!m_timeAxis && point)
            return tr("n = %1").arg(qRound64(x));
        const QString unit = m_timeAxis ? tr("s") : QString();
        const QString number = zq7260fp_plotFormat::fixed(x, unit, reference(xMap), point ? xStep / 10 : xStep);
        return m_timeAxis ? tr("t = %1").arg(number) : tr("n = %1").arg(number);
    };

    const QString yText = zq7260fp_plotFormat::fixed(yMap.invTransform(pos.y()), volts, reference(yMap), yStep);
    QString text = tr("%1, %2").arg(xText(xMap.invTransform(pos.x()), false), yText);
    const NearestPoint nearest = nearestPoint(plt, pos);
    if (nearest.curve) {
        text += QLatin1Char('\n')
                + tr("%1: %2, %3")
                      .arg(nearest.curve->title().text(), xText(nearest.point.x(), true),
                           zq7260fp_plotFormat::fixed(nearest.point.y(), volts, reference(yMap), yStep / 10));
    }
    return text;
}

bool zq7260fp_plotReadout::Key::operator==(const Key &o) const
{
    return pos == o.pos && std::equal(std::begin(maps), std::end(maps), std::begin(o.maps)) && curves == o.curves
           && timeAxis == o.timeAxis;
}

zq7260fp_plotReadout::Key zq7260fp_plotReadout::keyFor(const QPoint &pos) const
{
    Key key;
    key.pos = pos;
    key.timeAxis = m_timeAxis;
    const QwtPlot *plt = plot();
    if (!plt)
        return key;
    int m = 0;
    for (int axis : {int(QwtPlot::xBottom), int(QwtPlot::yLeft)}) {
        const QwtScaleMap map = plt->canvasMap(axis);
        key.maps[m++] = map.s1();
        key.maps[m++] = map.s2();
        key.maps[m++] = map.p1();
        key.maps[m++] = map.p2();
    }
    // The curves, their data (a new series is a new object) and sizes, their visibility and
    // titles, folded into one number.
    quint64 h = 1469598103934665603ull;
    const auto fold = [&h](quint64 v) { h = (h ^ v) * 1099511628211ull; };
    for (const QwtPlotItem *item : plt->itemList()) {
        if (item->rtti() != QwtPlotItem::Rtti_PlotCurve)
            continue;
        const auto *curve = static_cast<const QwtPlotCurve *>(item);
        fold(quint64(quintptr(curve)));
        fold(quint64(quintptr(curve->data())));
        fold(quint64(curve->dataSize()));
        fold(curve->isVisible() ? 1 : 2);
        fold(qHash(curve->title().text()));
    }
    key.curves = h;
    return key;
}

QwtText zq7260fp_plotReadout::trackerText(const QPoint &pos) const
{
    if (isGivingWay())
        return QwtText();
    const Key key = keyFor(pos);
    if (!m_cached || !(key == m_cachedKey)) {
        QwtText text(readoutText(pos));
        text.setRenderFlags(Qt::AlignLeft | Qt::AlignVCenter);
        // Readable over the curves and the grid.
        text.setBackgroundBrush(QBrush(QColor(0, 0, 0, 170)));
        text.setColor(Qt::white);
        // Laid out once here: every copy handed out carries the size with it.
        text.textSize(trackerFont());
        m_cachedText = text;
        m_cachedKey = key;
        m_cached = true;
    }
    return m_cachedText;
}

bool zq7260fp_plotReadout::isGivingWay() const
{
    if (m_buttons != Qt::NoButton)
        return true;
    const QWidget *canvas = parentWidget();
    if (!canvas)
        return false;
    for (const QwtPicker *picker : canvas->findChildren<QwtPicker *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (picker != this && picker->isActive())
            return true;
    }
    return false;
}

bool zq7260fp_plotReadout::eventFilter(QObject *object, QEvent *event)
{
    if (object == parentWidget()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            m_buttons = static_cast<QMouseEvent *>(event)->buttons();
            break;
        case QEvent::Enter:
            // A zoomer that is deleted gives the canvas back the mouse tracking it found when it
            // was made, which may be none: the readout needs it.
            parentWidget()->setMouseTracking(true);
            break;
        default:
            break;
        }
    }
    const bool filtered = QwtPlotPicker::eventFilter(object, event);
    const bool button = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease;
    if (object == parentWidget() && button)
        updateDisplay();
    return filtered;
}

void zq7260fp_plotReadout::refresh()
{
    m_cached = false;
    if (QWidget *canvas = parentWidget())
        canvas->setMouseTracking(true);
    updateDisplay();
}
