/*
 * Shows and hides the entries of a Qwt legend and computes the height that a number of entries
 * takes at a given width. heightFor() rests on entrySize(), which measures sample entries once and
 * keeps the result until changeEvent() drops it for a new font or style. setBatched() holds the
 * entries' layout still while entries change, then lays them out in one go.
 */
#include "zq7260fp_plotlegend.h"

#include <qwt_legend_data.h>
#include <qwt_legend_label.h>
#include <qwt_plot_curve.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QSignalBlocker>

#include <algorithm>
#include <memory>

zq7260fp_plotLegend::zq7260fp_plotLegend(const QStringList &titles, QWidget *parent)
    : QwtLegend(parent), m_titles(titles)
{
}

QWidget *zq7260fp_plotLegend::createWidget(const QwtLegendData &data) const
{
    QWidget *entry = QwtLegend::createWidget(data);
    entry->setAutoFillBackground(true);
    return entry;
}

void zq7260fp_plotLegend::setEntriesShown(const QVariant &itemInfo, bool shown)
{
    for (QWidget *entry : legendWidgets(itemInfo)) {
        auto *label = qobject_cast<QwtLegendLabel *>(entry);
        if (label && shown) {
            // Unblocked, setChecked(false) would report the change to whatever listens to the
            // label, as a click does.
            const QSignalBlocker quiet(label);
            label->setChecked(false);
        }
        entry->setVisible(shown);
    }
}

void zq7260fp_plotLegend::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_entrySize = QSize(); // measured again
        // Posted, not sent: the parent lays itself out after this event is done, and the entries
        // are measured anew then.
        if (parentWidget())
            QCoreApplication::postEvent(parentWidget(), new QEvent(QEvent::LayoutRequest));
    }
    QwtLegend::changeEvent(event);
}

// The layout's enabled flag is the only record of a batch, so a repeated call changes nothing and
// batches do not nest: the first setBatched(false) ends them.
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
    // n entries take n * width + (n - 1) * spacing, solved here for n: with a room of 239, entries
    // 60 wide and a spacing of -1, 238 / 59 gives 4 columns. Ten entries then need (10 + 3) / 4 =
    // 3 rows.
    const int columns = std::max(1, (room + spacing) / std::max(1, entry.width() + spacing));
    const int count = std::max(1, entries);
    const int rows = (count + columns - 1) / columns;
    return frame + margins.top() + margins.bottom() + rows * entry.height() + (rows - 1) * spacing;
}
