#include "zq7260fp_plot_readout.h"

#include "zq7260fp_plot_format.h"

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_scale_map.h>
#include <qwt_series_data.h>
#include <qwt_text.h>

#include <QBrush>
#include <QColor>
#include <QMouseEvent>
#include <QPen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A search never looks at more points than these on either side of the scan nearest in x, so a
// position far from every curve of many points costs a bounded time.
constexpr size_t MostPointsPerSide = 4096;

// The first index whose x is not below x; size when there is none.
size_t lowerBound(const QwtSeriesData<QPointF> &data, double x)
{
    size_t low = 0;
    size_t high = data.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (data.sample(middle).x() < x)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

struct Search
{
    const QwtScaleMap &xMap;
    const QwtScaleMap &yMap;
    QPointF pos;
    zq7260fp_plotReadout::NearestPoint best;

    // Looks at point i; false once its horizontal distance alone cannot beat the best.
    bool visit(const QwtPlotCurve *curve, const QwtSeriesData<QPointF> &data, size_t i)
    {
        const QPointF p = data.sample(i);
        const double dx = std::fabs(xMap.transform(p.x()) - pos.x());
        if (dx >= best.distance)
            return false;
        const double d = std::hypot(dx, yMap.transform(p.y()) - pos.y());
        if (d < best.distance) {
            best.curve = curve;
            best.index = int(i);
            best.point = p;
            best.distance = d;
        }
        return true;
    }

    void search(const QwtPlotCurve *curve)
    {
        const QwtSeriesData<QPointF> *data = curve->data();
        const size_t n = data ? data->size() : 0;
        if (n == 0)
            return;
        const size_t start = std::min(lowerBound(*data, xMap.invTransform(pos.x())), n - 1);
        for (size_t i = start, seen = 0; i < n && seen < MostPointsPerSide; ++i, ++seen) {
            if (!visit(curve, *data, i))
                break;
        }
        for (size_t i = start, seen = 0; i-- > 0 && seen < MostPointsPerSide; ++seen) {
            if (!visit(curve, *data, i))
                break;
        }
    }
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
}

zq7260fp_plotReadout::NearestPoint zq7260fp_plotReadout::nearestPoint(const QwtPlot *plot, const QPoint &pos)
{
    const QwtScaleMap xMap = plot->canvasMap(QwtPlot::xBottom);
    const QwtScaleMap yMap = plot->canvasMap(QwtPlot::yLeft);
    Search search{xMap, yMap, QPointF(pos), {}};
    search.best.distance = std::numeric_limits<double>::infinity();
    for (const QwtPlotItem *item : plot->itemList()) {
        const auto *curve = dynamic_cast<const QwtPlotCurve *>(item);
        if (curve && curve->isVisible() && curve->xAxis() == QwtPlot::xBottom && curve->yAxis() == QwtPlot::yLeft)
            search.search(curve);
    }
    if (!search.best.curve)
        return {};
    return search.best;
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
        const QString number =
            zq7260fp_plotFormat::fixed(x, m_timeAxis ? tr("s") : QString(), reference(xMap), point ? xStep / 10 : xStep);
        return m_timeAxis ? tr("t = %1").arg(number) : tr("n = %1").arg(number);
    };

    QString text = tr("%1, %2").arg(xText(xMap.invTransform(pos.x()), false),
                                    zq7260fp_plotFormat::fixed(yMap.invTransform(pos.y()), volts, reference(yMap), yStep));
    const NearestPoint nearest = nearestPoint(plt, pos);
    if (nearest.curve) {
        text += QLatin1Char('\n')
                + tr("%1: %2, %3")
                      .arg(nearest.curve->title().text(), xText(nearest.point.x(), true),
                           zq7260fp_plotFormat::fixed(nearest.point.y(), volts, reference(yMap), yStep / 10));
    }
    return text;
}

QwtText zq7260fp_plotReadout::trackerText(const QPoint &pos) const
{
    if (isGivingWay())
        return QwtText();
    QwtText text(readoutText(pos));
    text.setRenderFlags(Qt::AlignLeft | Qt::AlignVCenter);
    // Readable over the curves and the grid.
    text.setBackgroundBrush(QBrush(QColor(0, 0, 0, 170)));
    text.setColor(Qt::white);
    return text;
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
    if (QWidget *canvas = parentWidget())
        canvas->setMouseTracking(true);
    updateDisplay();
}
