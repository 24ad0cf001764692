// The plot's legend: checkable entries, one per curve. It tells the height that a number of
// entries needs, so that it can be given a box of that height that does not change while
// entries come and go. The entries paint their own background, so a new one repaints only
// itself. Entries can be hidden and shown again, for curves that are kept between acquisitions.
#ifndef PLOT_ZQ7260FP_PLOTLEGEND_H
#define PLOT_ZQ7260FP_PLOTLEGEND_H

#include <qwt_legend.h>

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QStringList>
#include <QVariant>

class QPainter;
class QwtPlotItem;

class zq7260fp_plotLegend : public QwtLegend
{
    Q_OBJECT

public:
    // titles are all the entries there may be (the longest sets the room per entry).
    explicit zq7260fp_plotLegend(const QStringList &titles, QWidget *parent = nullptr);

    // The height that this many entries need at this width, frame included.
    int heightFor(int entries, int width);

    // Entries that come or go while batched are laid out once, when the batch ends; otherwise
    // every entry shown lays out all the others again.
    void setBatched(bool batched);
    // Shows or hides the entries of a plot item; shown again, they are checked or not as told,
    // without a signal (unchecked, as new ones are, unless told otherwise).
    void setEntriesShown(const QVariant &itemInfo, bool shown, bool checked = false);

    // Draws the legend into rect (in the legend's own pixels) as it would be laid out on screen at
    // that size: its frame, its background and the entries shown, each with its symbol and title;
    // the entries of hidden curves (unchecked) faded. Entries beyond the rect are left out, as
    // the legend on screen would scroll to them. For pictures and printouts of the plot.
    void renderStrip(QPainter *painter, const QRectF &rect) const;

public slots:
    void updateLegend(const QVariant &itemInfo, const QList<QwtLegendData> &data) override;

protected:
    QWidget *createWidget(const QwtLegendData &data) const override;
    void changeEvent(QEvent *event) override;

private:
    QSize entrySize();
    // The entries of a plot item, as legendWidgets() finds them by comparing its item with every
    // other item's in turn, which costs each completion of 26 curves about 700 comparisons.
    QList<QWidget *> entriesOf(const QVariant &itemInfo) const;

    QStringList m_titles;
    QSize m_entrySize; // measured when first needed, and again when the font or style change
    QHash<const QwtPlotItem *, QList<QPointer<QWidget>>> m_entries; // as updateLegend() left them
};

#endif // PLOT_ZQ7260FP_PLOTLEGEND_H
