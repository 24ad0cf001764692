#include "zq7260fp_plotView.h"

#include "zq7260fp_plotCurve.h"

#include "zq7260fp_plotMagnifier.h"
#include "zq7260fp_daqRecord.h"
#include "zq7260fp_withoutReplot.h"

#include <qwt_legend.h>
#include <qwt_legend_data.h>
#include <qwt_legend_label.h>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_panner.h>
#include <qwt_plot_zoomer.h>
#include <qwt_scale_engine.h>
#include <qwt_text.h>

#include <QAbstractButton>
#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

#include <algorithm>

namespace {

constexpr double CardRangeVolts = 10.0;
constexpr double CardRangeSeconds = 1.0;

} // namespace

zq7260fp_plotView::zq7260fp_plotView(QwtPlot *plot, QwtLegend *legend, QAbstractButton *autoscaleSwitch,
                                     QObject *parent)
    : QObject(parent)
    , m_plot(plot)
    , m_legend(legend)
    , m_autoscaleSwitch(autoscaleSwitch)
{
    // The automatic time (or sample) axis runs from the first point to the last, with its ticks
    // within, rather than out to the next round step: 1.023 s of data fill the canvas, not two
    // thirds of 0 to 1.5 s.
    plot->axisScaleEngine(QwtPlot::xBottom)->setAttribute(QwtScaleEngine::Floating, true);

    m_magnifier = new zq7260fp_plotMagnifier(plot->canvas());
    m_panner = new QwtPlotPanner(plot->canvas());
    m_panner->setMouseButton(Qt::MiddleButton);
    for (int axis : {int(QwtPlot::yRight), int(QwtPlot::xTop)})
        m_panner->setAxisEnabled(axis, false);

    if (legend)
        connect(legend, &QwtLegend::checked, this,
                [this](const QVariant &itemInfo, bool on, int) { legendChecked(itemInfo, on); });
    // After the legend's own connection: its item exists by then.
    connect(plot, &QwtPlot::legendDataChanged, this,
            [this](const QVariant &itemInfo, const QList<QwtLegendData> &data) {
                if (!data.isEmpty()) // empty while the item goes
                    syncLegendItem(itemInfo);
            });

    plot->canvas()->installEventFilter(this);
    plot->installEventFilter(this);
    if (legend)
        legend->installEventFilter(this);
}

QRectF zq7260fp_plotView::initialRange(const zq7260fp_daqRecord &setup, bool demo)
{
    double right = CardRangeSeconds;
    if (demo) {
        right = setup.x(std::max(setup.scansAsked - 1, 1));
        if (!(right > 0.0))
            right = CardRangeSeconds;
    }
    return QRectF(0.0, -CardRangeVolts, right, 2 * CardRangeVolts);
}

void zq7260fp_plotView::showRange(const QRectF &range)
{
    zq7260fp_withoutReplot(m_plot, [&] {
        const bool autoscale = !m_autoscaleSwitch || m_autoscaleSwitch->isChecked();
        // While no curve is visible the automatic scales stay at the range set last.
        m_plot->setAxisScale(QwtPlot::xBottom, range.left(), range.right());
        m_plot->setAxisScale(QwtPlot::yLeft, range.top(), range.bottom());
        m_plot->setAxisAutoScale(QwtPlot::xBottom, autoscale);
        m_plot->setAxisAutoScale(QwtPlot::yLeft, autoscale);
        m_plot->updateAxes();
        if (m_zoomer)
            m_zoomer->setZoomBase(false);
    });
    if (m_plot->autoReplot())
        m_plot->replot();
}

QwtPlotZoomer *zq7260fp_plotView::zoomer() const
{
    return m_zoomer;
}

void zq7260fp_plotView::zoomerCreated(QwtPlotZoomer *zoomer)
{
    m_zoomer = zoomer;
    if (!zoomer)
        return;
    zoomer->setMousePattern(QwtEventPattern::MouseSelect3, Qt::NoButton);
    zoomer->setMousePattern(QwtEventPattern::MouseSelect6, Qt::NoButton);
}

void zq7260fp_plotView::zoomToFit()
{
    zq7260fp_withoutReplot(m_plot, [&] {
        m_plot->setAxisAutoScale(QwtPlot::xBottom, true);
        m_plot->setAxisAutoScale(QwtPlot::yLeft, true);
        m_plot->updateAxes();
        if (m_zoomer)
            m_zoomer->setZoomBase(false);
        // With the switch off the axes keep this view through the next acquisitions.
        const bool autoscale = !m_autoscaleSwitch || m_autoscaleSwitch->isChecked();
        m_plot->setAxisAutoScale(QwtPlot::xBottom, autoscale);
        m_plot->setAxisAutoScale(QwtPlot::yLeft, autoscale);
    });
    m_plot->replot();
}

int zq7260fp_plotView::channelOfCurve(const QwtPlotCurve *curve)
{
    if (!curve)
        return -1;
    const QString title = curve->title().text();
    for (int id = 0; id < zq7260fp_daqRecord::MaxChannels; ++id) {
        if (zq7260fp_daqRecord::channelName(id) == title)
            return id;
    }
    return -1;
}

void zq7260fp_plotView::applyHiddenChannels()
{
    for (QwtPlotItem *item : m_plot->itemList()) {
        auto *curve = dynamic_cast<QwtPlotCurve *>(item);
        if (!curve || !zq7260fp_plotCurve::isShownCurve(curve))
            continue;
        // With no channel hidden there is no title to look up: every curve is shown.
        const bool visible = m_hidden.isEmpty() || !m_hidden.contains(channelOfCurve(curve));
        curve->setVisible(visible);
        // A shown curve's entry is checked already (the plot shows the entries of its new curves
        // checked): this changes only the entries of hidden channels.
        syncLegendItem(m_plot->itemToInfo(curve));
    }
}

void zq7260fp_plotView::syncLegendItem(const QVariant &itemInfo)
{
    const QwtPlotItem *item = m_plot->infoToItem(itemInfo);
    if (!item || !m_legend)
        return;
    // A shown curve has its item checked; setChecked signals nothing.
    for (QWidget *widget : m_legend->legendWidgets(itemInfo)) {
        auto *label = qobject_cast<QwtLegendLabel *>(widget);
        if (label && label->itemMode() == QwtLegendData::Checkable)
            label->setChecked(item->isVisible());
    }
}

void zq7260fp_plotView::legendChecked(const QVariant &itemInfo, bool on)
{
    auto *curve = dynamic_cast<QwtPlotCurve *>(m_plot->infoToItem(itemInfo));
    const int channel = channelOfCurve(curve);
    if (channel < 0)
        return;
    if (on)
        m_hidden.remove(channel);
    else
        m_hidden.insert(channel);
    setCurveVisible(curve, on);
    emit hiddenChannelsChanged(m_hidden);
}

void zq7260fp_plotView::setChannelVisible(int channel, bool visible)
{
    if (channel < 0 || channel >= zq7260fp_daqRecord::MaxChannels || m_hidden.contains(channel) != visible)
        return;
    if (visible)
        m_hidden.remove(channel);
    else
        m_hidden.insert(channel);
    for (QwtPlotItem *item : m_plot->itemList()) {
        auto *curve = dynamic_cast<QwtPlotCurve *>(item);
        if (curve && zq7260fp_plotCurve::isShownCurve(curve) && channelOfCurve(curve) == channel) {
            setCurveVisible(curve, visible);
            syncLegendItem(m_plot->itemToInfo(curve));
        }
    }
    emit hiddenChannelsChanged(m_hidden);
}

void zq7260fp_plotView::setCurveVisible(QwtPlotCurve *curve, bool visible)
{
    if (curve->isVisible() == visible)
        return;
    zq7260fp_withoutReplot(m_plot, [&] { curve->setVisible(visible); });
    // The replot refits automatic scales to the curves now visible.
    m_plot->replot();
    rebaseZoomer();
}

void zq7260fp_plotView::rebaseZoomer()
{
    const bool automatic = m_plot->axisAutoScale(QwtPlot::xBottom) && m_plot->axisAutoScale(QwtPlot::yLeft);
    if (m_zoomer && automatic && m_zoomer->zoomRectIndex() == 0)
        m_zoomer->setZoomBase(false);
}

void zq7260fp_plotView::setMenuActions(const QList<QAction *> &actions)
{
    m_menuActions = actions;
}

void zq7260fp_plotView::setChannelMenuActions(const QList<QAction *> &actions)
{
    m_channelMenuActions = actions;
}

int zq7260fp_plotView::legendChannelAt(const QPoint &legendPos) const
{
    if (!m_legend)
        return -1;
    for (QWidget *widget = m_legend->childAt(legendPos); widget && widget != m_legend;
         widget = widget->parentWidget()) {
        const QVariant info = m_legend->itemInfo(widget);
        if (info.isValid())
            return channelOfCurve(dynamic_cast<const QwtPlotCurve *>(m_plot->infoToItem(info)));
    }
    return -1;
}

void zq7260fp_plotView::openMenu(const QPoint &globalPos)
{
    if (m_menuActions.isEmpty())
        return;
    emit menuAboutToOpen();
    QMenu menu(m_plot);
    menu.addActions(m_menuActions);
    if (m_menuChannel >= 0 && !m_channelMenuActions.isEmpty()) {
        menu.addSeparator();
        menu.addActions(m_channelMenuActions);
    }
    menu.exec(globalPos);
    m_menuChannel = -1;
}

bool zq7260fp_plotView::handleContextMenu(QWidget *widget, QEvent *event)
{
    if (event->type() == QEvent::ContextMenu) {
        const auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        // On the canvas the right button is the zoomer's zoom-out; the keyboard's menu key
        // still opens the menu there.
        // Over a channel's legend entry the menu also offers what concerns that channel.
        m_menuChannel = widget == m_legend ? legendChannelAt(menuEvent->pos()) : -1;
        if (widget != m_plot->canvas() || menuEvent->reason() != QContextMenuEvent::Mouse)
            openMenu(menuEvent->globalPos());
        m_menuChannel = -1;
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        // Shift+F10 is the menu key's twin; the menu key itself arrives as a context-menu event.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F10 && (key->modifiers() & Qt::KeyboardModifierMask) == Qt::ShiftModifier) {
            openMenu(widget->mapToGlobal(widget->rect().center()));
            return true;
        }
    }
    return false;
}

bool zq7260fp_plotView::eventFilter(QObject *object, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget && (event->type() == QEvent::ContextMenu || event->type() == QEvent::KeyPress))
        return handleContextMenu(widget, event);
    return QObject::eventFilter(object, event);
}
