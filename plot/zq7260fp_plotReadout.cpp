#include "zq7260fp_plotReadout.h"

#include "zq7260fp_plotCurve.h"

#include "zq7260fp_plotFormat.h"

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
#include <QRect>
#include <QToolTip>
#include <QVector>
#include <QWidget>

#include <algorithm>
#include <iterator>
#include <cmath>
#include <limits>

namespace {

// A curve's points: read from the x and y arrays behind its series when it keeps them as arrays
// (setSamples and setRawSamples do), without a virtual call per point; through the series
// otherwise.
struct Points
{
    explicit Points(const QwtSeriesData<QPointF> &series)
        : data(series)
        , n(series.size())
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

    const QwtSeriesData<QPointF> &data;
    const size_t n;
    const double *x = nullptr;
    const double *y = nullptr;
};

// The curves whose points the readout names: those of the acquisition shown, visible, on the
// axes of the readout.
bool isSearched(const QwtPlotItem *item)
{
    return zq7260fp_plotCurve::isShownCurve(item) && item->isVisible() && item->xAxis() == QwtPlot::xBottom
           && item->yAxis() == QwtPlot::yLeft;
}

// The distance from p to the interval [low, high), zero within it.
double outside(double p, double low, double high)
{
    return p < low ? low - p : (p >= high ? p - high : 0.0);
}

} // namespace

// The drawn points of every searched curve by pixel column of the canvas, for one state of the
// data and of the scales: per curve and column the indices of its points drawn there and their
// lowest and highest value. A point is drawn when its pixel lies within the canvas's contents.
struct zq7260fp_plotReadout::ColumnIndex
{
    struct Column
    {
        int begin = 0; // into Curve::points
        int end = 0;
        double low = 0.0;
        double high = 0.0;
    };
    struct Curve
    {
        const QwtPlotCurve *curve = nullptr;
        QVector<Column> columns;
        QVector<int> points; // the indices of the drawn points, column by column
    };

    // What it was made for.
    quint64 generation = 0;
    double maps[8] = {};
    QRect area;
    QVector<quintptr> sources; // per curve: the curve and its size; new data are a new generation
    bool valid = false;

    QVector<Curve> curves;

    static QVector<quintptr> sourcesOf(const QwtPlot *plot)
    {
        QVector<quintptr> sources;
        for (const QwtPlotItem *item : plot->itemList()) {
            if (!isSearched(item))
                continue;
            const auto *curve = static_cast<const QwtPlotCurve *>(item);
            sources << quintptr(curve) << quintptr(curve->dataSize());
        }
        return sources;
    }

    static void mapsOf(const QwtPlot *plot, double *maps)
    {
        int m = 0;
        for (int axis : {int(QwtPlot::xBottom), int(QwtPlot::yLeft)}) {
            const QwtScaleMap map = plot->canvasMap(axis);
            maps[m++] = map.s1();
            maps[m++] = map.s2();
            maps[m++] = map.p1();
            maps[m++] = map.p2();
        }
    }

    bool isFor(const QwtPlot *plot, quint64 gen) const
    {
        if (!valid || gen != generation || plot->canvas()->contentsRect() != area)
            return false;
        double now[8];
        mapsOf(plot, now);
        return std::equal(std::begin(now), std::end(now), std::begin(maps)) && sourcesOf(plot) == sources;
    }

    void build(const QwtPlot *plot, quint64 gen)
    {
        generation = gen;
        mapsOf(plot, maps);
        area = plot->canvas()->contentsRect();
        sources = sourcesOf(plot);
        valid = true;
        curves.clear();
        const QwtScaleMap xMap = plot->canvasMap(QwtPlot::xBottom);
        const QwtScaleMap yMap = plot->canvasMap(QwtPlot::yLeft);
        const int width = std::max(0, area.width());
        const double left = area.left();
        const double top = area.top();
        const double bottom = area.top() + double(area.height());
        QVector<int> column;
        for (const QwtPlotItem *item : plot->itemList()) {
            if (!isSearched(item))
                continue;
            Curve entry;
            entry.curve = static_cast<const QwtPlotCurve *>(item);
            entry.columns.resize(width);
            const QwtSeriesData<QPointF> *series = entry.curve->data();
            const Points points(*series);
            // The column of each point (-1: not drawn), then the points counted into their columns.
            column.fill(-1, int(std::min<size_t>(points.n, size_t(std::numeric_limits<int>::max()))));
            for (int i = 0; i < column.size(); ++i) {
                const QPointF p = points.at(size_t(i));
                const double px = xMap.transform(p.x()) - left;
                const double py = yMap.transform(p.y());
                if (!(px >= 0.0 && px < width && py >= top && py < bottom))
                    continue;
                const int c = std::min(int(px), width - 1);
                column[i] = c;
                Column &col = entry.columns[c];
                if (col.end == 0) {
                    col.low = col.high = p.y();
                } else {
                    col.low = std::min(col.low, p.y());
                    col.high = std::max(col.high, p.y());
                }
                ++col.end; // the count, for now
            }
            int offset = 0;
            for (Column &col : entry.columns) {
                col.begin = offset;
                offset += col.end;
                col.end = col.begin;
            }
            entry.points.resize(offset);
            for (int i = 0; i < column.size(); ++i) {
                if (column[i] >= 0)
                    entry.points[entry.columns[column[i]].end++] = i;
            }
            curves.append(entry);
        }
    }
};

namespace {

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
}

void zq7260fp_plotReadout::setUnits(const QHash<QString, QString> &curveUnits)
{
    m_units = curveUnits;
    m_axisUnit = tr("V");
    bool first = true;
    for (const QString &unit : curveUnits) {
        if (first)
            m_axisUnit = unit;
        else if (unit != m_axisUnit)
            m_axisUnit.clear();
        first = false;
    }
    m_cached = false;
}

zq7260fp_plotReadout::~zq7260fp_plotReadout() = default;

const zq7260fp_plotReadout::ColumnIndex &zq7260fp_plotReadout::columnIndex() const
{
    if (!m_index)
        m_index = std::make_unique<ColumnIndex>();
    const QwtPlot *plt = plot();
    if (plt && !m_index->isFor(plt, m_generation))
        m_index->build(plt, m_generation);
    return *m_index;
}

zq7260fp_plotReadout::NearestPoint zq7260fp_plotReadout::nearestPoint(const QPoint &pos) const
{
    NearestPoint nearest;
    const QwtPlot *plt = plot();
    if (!plt)
        return nearest;
    const ColumnIndex &index = columnIndex();
    const QwtScaleMap xMap = plt->canvasMap(QwtPlot::xBottom);
    const QwtScaleMap yMap = plt->canvasMap(QwtPlot::yLeft);
    const int width = std::max(0, index.area.width());
    if (width == 0 || index.curves.isEmpty())
        return nearest;
    const double left = index.area.left();
    const double px = pos.x();
    const double py = pos.y();

    double bestSquare = std::numeric_limits<double>::infinity();
    const ColumnIndex::Curve *bestCurve = nullptr;
    int bestIndex = -1;
    QPointF bestPoint;
    // Looks at one column of every curve; false once it lies too far sideways to hold a nearer point.
    const auto visit = [&](int c) {
        const double dx = outside(px, left + c, left + c + 1);
        if (dx * dx >= bestSquare)
            return false;
        for (const ColumnIndex::Curve &curve : index.curves) {
            const ColumnIndex::Column &col = curve.columns.at(c);
            if (col.begin == col.end)
                continue;
            const double y1 = yMap.transform(col.low);
            const double y2 = yMap.transform(col.high);
            const double dy = outside(py, std::min(y1, y2), std::max(y1, y2));
            if (dx * dx + dy * dy >= bestSquare)
                continue;
            const Points points(*curve.curve->data());
            for (int k = col.begin; k < col.end; ++k) {
                const int i = curve.points.at(k);
                const QPointF p = points.at(size_t(i));
                const double ex = xMap.transform(p.x()) - px;
                const double ey = yMap.transform(p.y()) - py;
                const double square = ex * ex + ey * ey;
                if (square < bestSquare) {
                    bestSquare = square;
                    bestCurve = &curve;
                    bestIndex = i;
                    bestPoint = p;
                }
            }
        }
        return true;
    };
    // Outwards from the mouse's column on both sides, each side until its columns lie too far.
    const int start = int(std::clamp(std::floor(px - left), 0.0, double(width - 1)));
    visit(start);
    bool leftOpen = true;
    bool rightOpen = true;
    for (int d = 1; leftOpen || rightOpen; ++d) {
        if (leftOpen)
            leftOpen = start - d >= 0 && visit(start - d);
        if (rightOpen)
            rightOpen = start + d < width && visit(start + d);
    }

    if (!bestCurve)
        return nearest;
    nearest.curve = bestCurve->curve;
    nearest.index = bestIndex;
    nearest.point = bestPoint;
    nearest.distance = std::sqrt(bestSquare);
    return nearest;
}

QString zq7260fp_plotReadout::shownText() const
{
    return m_cached ? m_cachedText.text() : QString();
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
    const QString volts = m_units.isEmpty() ? tr("V") : m_axisUnit;
    const auto xText = [&](double x, bool point) {
        if (!m_timeAxis && point)
            return tr("n = %1").arg(qRound64(x));
        const QString unit = m_timeAxis ? tr("s") : QString();
        const QString number = zq7260fp_plotFormat::fixed(x, unit, reference(xMap), point ? xStep / 10 : xStep);
        return m_timeAxis ? tr("t = %1").arg(number) : tr("n = %1").arg(number);
    };

    const QString yText = zq7260fp_plotFormat::fixed(yMap.invTransform(pos.y()), volts, reference(yMap), yStep);
    QString text = tr("%1, %2").arg(xText(xMap.invTransform(pos.x()), false), yText);
    const NearestPoint nearest = nearestPoint(pos);
    if (nearest.curve) {
        text += QLatin1Char('\n')
                + tr("%1: %2, %3")
                      .arg(nearest.curve->title().text(), xText(nearest.point.x(), true),
                           zq7260fp_plotFormat::fixed(nearest.point.y(),
                                                      m_units.value(nearest.curve->title().text(), tr("V")),
                                                      reference(yMap), yStep / 10));
    }
    return text;
}

bool zq7260fp_plotReadout::Key::operator==(const Key &o) const
{
    return pos == o.pos && std::equal(std::begin(maps), std::end(maps), std::begin(o.maps)) && curves == o.curves
           && generation == o.generation && timeAxis == o.timeAxis;
}

zq7260fp_plotReadout::Key zq7260fp_plotReadout::keyFor(const QPoint &pos) const
{
    Key key;
    key.pos = pos;
    key.timeAxis = m_timeAxis;
    key.generation = m_generation;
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
    // The curves, their sizes, their visibility and titles, folded into one number; new data
    // are a new generation.
    quint64 h = 1469598103934665603ull;
    const auto fold = [&h](quint64 v) { h = (h ^ v) * 1099511628211ull; };
    for (const QwtPlotItem *item : plt->itemList()) {
        if (item->rtti() != QwtPlotItem::Rtti_PlotCurve)
            continue;
        const auto *curve = static_cast<const QwtPlotCurve *>(item);
        fold(quint64(quintptr(curve)));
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
        case QEvent::ToolTip:
            // The plot's tool tip would cover the readout; its text stays the what's-this help.
            if (isEnabled() && !trackerRect(trackerFont()).isEmpty()) {
                QToolTip::hideText();
                event->accept();
                return true;
            }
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

void zq7260fp_plotReadout::dataChanged()
{
    ++m_generation;
    refresh();
}

void zq7260fp_plotReadout::refresh()
{
    m_cached = false;
    if (QWidget *canvas = parentWidget())
        canvas->setMouseTracking(true);
    updateDisplay();
}
