// Runs a change of a plot with its automatic replot off, so that the plot draws once afterwards,
// when the caller replots, rather than once per step of the change. The plot's own setting comes
// back afterwards, so changes may nest.
#ifndef PLOT_ZQ7260FP_WITHOUTREPLOT_H
#define PLOT_ZQ7260FP_WITHOUTREPLOT_H

#include <qwt_plot.h>

template<typename Change>
void zq7260fp_withoutReplot(QwtPlot *plot, Change change)
{
    const bool autoReplot = plot->autoReplot();
    plot->setAutoReplot(false);
    change();
    plot->setAutoReplot(autoReplot);
}

#endif // PLOT_ZQ7260FP_WITHOUTREPLOT_H
