#include "zq7260fp_plotCanvas.h"

#include <QPainter>

zq7260fp_plotCanvas::zq7260fp_plotCanvas(QwtPlot *plot)
    : QwtPlotCanvas(plot)
{
}

void zq7260fp_plotCanvas::drawBorder(QPainter *painter)
{
    painter->save();
    painter->setClipRect(rect(), Qt::IntersectClip);
    QwtPlotCanvas::drawBorder(painter);
    painter->restore();
}
