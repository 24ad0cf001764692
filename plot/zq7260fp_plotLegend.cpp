#include "zq7260fp_plotLegend.h"

#include <qwt_dyngrid_layout.h>
#include <qwt_legend_data.h>
#include <qwt_legend_label.h>
#include <qwt_painter.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_item.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QLayout>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Paints an entry from a picture of it: a completion shows every entry again, and the entry's
// own painting lays out its text twice. When its look has changed, the entry paints itself, and
// the picture is drawn anew by the entry once that paint is over (not within it: a widget does
// not paint while it paints).
class EntryPainter : public QObject
{
public:
    explicit EntryPainter(QwtLegendLabel *entry)
        : QObject(entry)
        , m_entry(entry)
    {
        entry->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A clickable entry is down only while pressed, which its look cannot tell.
        if (watched != m_entry || event->type() != QEvent::Paint || m_drawing
            || m_entry->itemMode() == QwtLegendData::Clickable)
            return false;
        if (m_picture.isNull() || !(lookNow() == m_look)) {
            if (!m_drawPending) {
                m_drawPending = true;
                QTimer::singleShot(0, this, [this]() { draw(); });
            }
            return false;
        }
        QPainter painter(m_entry);
        painter.drawPixmap(0, 0, m_picture);
        return true;
    }

private:
    // Everything the entry's picture depends on.
    struct Look
    {
        QString text;
        qint64 icon = 0;
        bool down = false;
        int mode = 0;
        bool enabled = true;
        QSize size;
        qreal ratio = 1.0;
        qint64 palette = 0;
        QFont font;
        const QStyle *style = nullptr;

        bool operator==(const Look &o) const
        {
            return text == o.text && icon == o.icon && down == o.down && mode == o.mode && enabled == o.enabled
                   && size == o.size && ratio == o.ratio && palette == o.palette && font == o.font && style == o.style;
        }
    };

    Look lookNow() const
    {
        Look look;
        look.text = m_entry->text().text();
        look.icon = m_entry->icon().cacheKey();
        look.down = m_entry->isChecked(); // down while checked
        look.mode = int(m_entry->itemMode());
        look.enabled = m_entry->isEnabled();
        look.size = m_entry->size();
        look.ratio = m_entry->devicePixelRatioF();
        look.palette = m_entry->palette().cacheKey();
        look.font = m_entry->font();
        look.style = m_entry->style();
        return look;
    }

    // The entry paints itself, background included, into the picture.
    void draw()
    {
        m_drawPending = false;
        m_look = lookNow();
        const qreal ratio = m_look.ratio;
        m_picture = QPixmap(m_entry->size() * ratio);
        m_picture.setDevicePixelRatio(ratio);
        m_picture.fill(m_entry->palette().color(m_entry->backgroundRole()));
        m_drawing = true;
        m_entry->render(&m_picture, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        m_drawing = false;
    }

    QwtLegendLabel *m_entry;
    QPixmap m_picture;
    Look m_look;
    bool m_drawing = false;
    bool m_drawPending = false;
};

} // namespace

zq7260fp_plotLegend::zq7260fp_plotLegend(const QStringList &titles, QWidget *parent)
    : QwtLegend(parent)
    , m_titles(titles)
{
    // Opaque, so that entries going at the start of an acquisition repaint only the widget
    // behind them, not the view and the frames around it as well.
    contentsWidget()->setAutoFillBackground(true);
}

QWidget *zq7260fp_plotLegend::createWidget(const QwtLegendData &data) const
{
    QWidget *entry = QwtLegend::createWidget(data);
    entry->setAutoFillBackground(true);
    if (auto *label = qobject_cast<QwtLegendLabel *>(entry))
        new EntryPainter(label); // owned by the entry
    return entry;
}

void zq7260fp_plotLegend::updateLegend(const QVariant &itemInfo, const QList<QwtLegendData> &data)
{
    QwtLegend::updateLegend(itemInfo, data);
    const QwtPlotItem *item = itemInfo.value<QwtPlotItem *>();
    if (!item)
        return;
    QList<QPointer<QWidget>> entries;
    for (QWidget *entry : legendWidgets(itemInfo))
        entries.append(entry);
    if (entries.isEmpty())
        m_entries.remove(item); // detached, or without entries
    else
        m_entries.insert(item, entries);
}

QList<QWidget *> zq7260fp_plotLegend::entriesOf(const QVariant &itemInfo) const
{
    const QwtPlotItem *item = itemInfo.value<QwtPlotItem *>();
    const auto found = item ? m_entries.constFind(item) : m_entries.constEnd();
    if (found == m_entries.constEnd())
        return legendWidgets(itemInfo);
    QList<QWidget *> entries;
    for (const QPointer<QWidget> &entry : *found) {
        if (entry)
            entries.append(entry);
    }
    return entries;
}

void zq7260fp_plotLegend::setEntriesShown(const QVariant &itemInfo, bool shown, bool checked)
{
    for (QWidget *entry : entriesOf(itemInfo)) {
        auto *label = qobject_cast<QwtLegendLabel *>(entry);
        if (label && shown) {
            const QSignalBlocker quiet(label);
            label->setChecked(checked);
        }
        entry->setVisible(shown);
    }
}

void zq7260fp_plotLegend::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_entrySize = QSize(); // measured again
        if (parentWidget())
            QCoreApplication::postEvent(parentWidget(), new QEvent(QEvent::LayoutRequest));
    }
    QwtLegend::changeEvent(event);
}

void zq7260fp_plotLegend::setBatched(bool batched)
{
    QLayout *grid = contentsWidget()->layout();
    if (!grid || grid->isEnabled() != batched)
        return;
    grid->setEnabled(!batched);
    if (!batched)
        grid->activate();
}

// The entry of a curve of each title, built and filled as the legend does it for the plot's
// curves.
QSize zq7260fp_plotLegend::entrySize()
{
    if (m_entrySize.isValid())
        return m_entrySize;
    QSize size(0, 0);
    for (const QString &title : m_titles) {
        const QwtPlotCurve curve(title);
        const QwtLegendData data = curve.legendData().value(0);
        const std::unique_ptr<QWidget> entry(QwtLegend::createWidget(data));
        entry->setFont(contentsWidget()->font()); // what the entries inherit there
        updateWidget(entry.get(), data);
        size = size.expandedTo(entry->sizeHint());
    }
    m_entrySize = size;
    return size;
}

int zq7260fp_plotLegend::heightFor(int entries, int width)
{
    const QSize entry = entrySize();
    const QLayout *grid = contentsWidget()->layout();
    const QMargins margins = grid ? grid->contentsMargins() : QMargins();
    // As the entries' layout counts it: its spacing may be -1 (unset), which overlaps the entries
    // by a pixel.
    const int spacing = grid ? grid->spacing() : 0;
    const int frame = 2 * frameWidth();
    const int room = width - frame - margins.left() - margins.right();
    const int columns = std::max(1, (room + spacing) / std::max(1, entry.width() + spacing));
    const int count = std::max(1, entries);
    const int rows = (count + columns - 1) / columns;
    return frame + margins.top() + margins.bottom() + rows * entry.height() + (rows - 1) * spacing;
}

void zq7260fp_plotLegend::renderStrip(QPainter *painter, const QRectF &rect) const
{
    painter->save();
    // The strip's background and frame, as the legend's frame draws them.
    painter->fillRect(rect, palette().brush(backgroundRole()));
    QwtPainter::drawFrame(painter, rect, palette(), foregroundRole(), frameWidth(), midLineWidth(), frameStyle());

    const auto *grid = qobject_cast<const QwtDynGridLayout *>(contentsWidget()->layout());
    if (grid && grid->count() > 0) {
        // The entries' grid for the width inside the frame, as the entries' own layout makes it
        // on screen: entries that are hidden keep their places at the end, with no size.
        const QMargins margins = contentsMargins();
        const QRect inside(int(std::ceil(rect.left())) + margins.left(), int(std::ceil(rect.top())) + margins.top(),
                           int(std::floor(rect.width())) - margins.left() - margins.right(),
                           int(std::floor(rect.height())) - margins.top() - margins.bottom());
        const QList<QRect> places = grid->layoutItems(inside, grid->columnsForWidth(inside.width()));
        painter->setClipRect(inside, Qt::IntersectClip);
        for (int i = 0; i < grid->count() && i < places.size(); ++i) {
            const QWidget *entry = grid->itemAt(i) ? grid->itemAt(i)->widget() : nullptr;
            const QRect place = places.at(i);
            if (!entry || entry->isHidden() || place.isEmpty() || !inside.contains(place))
                continue;
            const auto *label = qobject_cast<const QwtLegendLabel *>(entry);
            painter->save();
            if (label && label->itemMode() == QwtLegendData::Checkable && !label->isChecked())
                painter->setOpacity(0.4); // its curve is hidden
            renderItem(painter, entry, place, false);
            painter->restore();
        }
    }
    painter->restore();
}
