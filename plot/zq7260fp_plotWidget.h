// The panel's plot, with its legend in a strip below the plot's own layout. The strip is as high
// as the legend needs for the entries it is told to make room for (at most a third of the plot,
// beyond which the legend scrolls), whatever the legend holds: entries going at the start of an
// acquisition and coming back at its completion never resize the canvas, which would lay out and
// paint the whole plot once more. Its canvas draws its frame clipped (zq7260fp_plotCanvas).
#ifndef PLOT_ZQ7260FP_PLOTWIDGET_H
#define PLOT_ZQ7260FP_PLOTWIDGET_H

#include <qwt_plot.h>

class zq7260fp_plotLegend;

class zq7260fp_plotWidget : public QwtPlot
{
    Q_OBJECT

public:
    explicit zq7260fp_plotWidget(QWidget *parent = nullptr);

    // The legend of this plot's items, placed in the strip, which owns it.
    void setStripLegend(zq7260fp_plotLegend *legend);
    // The strip's height from now on: the height of this many entries (at least one).
    void setLegendRoom(int entries);

    zq7260fp_plotLegend *stripLegend() const { return m_legend; }
    // The strip's height in a plot of this size, in the plot's pixels: what the legend needs for
    // the entries made room for at that width, at most a third of the height; 0 without a legend.
    int stripHeightFor(const QSize &size);

    void updateLayout() override;
    // Those of the plot's own layout, and the strip below.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    // Of a fixed size and with a layout of its own, the strip keeps the legend's changes from
    // the plot: a legend in a widget without a layout asks it for a new layout at every change
    // of its entries.
    QWidget *m_strip;
    zq7260fp_plotLegend *m_legend = nullptr;
    int m_room = 1;
};

#endif // PLOT_ZQ7260FP_PLOTWIDGET_H
