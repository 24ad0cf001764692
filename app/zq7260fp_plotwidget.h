// The panel's plot, with its legend in a strip below the plot's own layout. The strip is as high
// as a full legend needs at the plot's width (at most a third of the plot, beyond which the
// legend scrolls), whatever the legend holds, so entries coming and going at every acquisition
// never resize the canvas, which would lay out and paint the whole plot once more.
#ifndef APP_ZQ7260FP_PLOTWIDGET_H
#define APP_ZQ7260FP_PLOTWIDGET_H

#include <qwt_plot.h>

class zq7260fp_plotLegend;

class zq7260fp_plotWidget : public QwtPlot
{
    Q_OBJECT

public:
    explicit zq7260fp_plotWidget(QWidget *parent = nullptr);

    // The legend of this plot's items, placed in the strip; the plot becomes its parent.
    void setStripLegend(zq7260fp_plotLegend *legend);

    void updateLayout() override;

private:
    zq7260fp_plotLegend *m_legend = nullptr;
};

#endif // APP_ZQ7260FP_PLOTWIDGET_H
