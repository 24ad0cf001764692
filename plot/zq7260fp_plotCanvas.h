// The plot's canvas: the library's canvas with its sunken frame, drawn with the painter clipped
// to the canvas. The raster engine draws the frame's lines along the edges of the canvas's
// backing store about twenty times faster with a clip than without one, and the frame is drawn
// anew at every replot.
#ifndef PLOT_ZQ7260FP_PLOTCANVAS_H
#define PLOT_ZQ7260FP_PLOTCANVAS_H

#include <qwt_plot_canvas.h>

class zq7260fp_plotCanvas : public QwtPlotCanvas
{
    Q_OBJECT

public:
    explicit zq7260fp_plotCanvas(QwtPlot *plot = nullptr);

protected:
    void drawBorder(QPainter *painter) override;
};

#endif // PLOT_ZQ7260FP_PLOTCANVAS_H
