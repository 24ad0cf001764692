#include "zq7260fp_plotwidget.h"

#include "zq7260fp_plotcanvas.h"
#include "zq7260fp_plotlegend.h"

#include <algorithm>

zq7260fp_plotWidget::zq7260fp_plotWidget(QWidget *parent)
    : QwtPlot(parent)
{
    setCanvas(new zq7260fp_plotCanvas(this));
}

void zq7260fp_plotWidget::setStripLegend(zq7260fp_plotLegend *legend)
{
    m_legend = legend;
    legend->setParent(this);
    connect(this, &QwtPlot::legendDataChanged, legend, &QwtLegend::updateLegend);
    legend->show();
    updateLegend(); // the items attached so far
    updateLayout();
}

void zq7260fp_plotWidget::updateLayout()
{
    if (m_legend) {
        // The plot's layout works in the contents rectangle, so the margin keeps the strip free.
        const int strip = std::min(m_legend->fullHeight(width()), height() / 3);
        if (contentsMargins().bottom() != strip)
            setContentsMargins(0, 0, 0, strip);
        m_legend->setGeometry(0, height() - strip, width(), strip);
    }
    QwtPlot::updateLayout();
}
