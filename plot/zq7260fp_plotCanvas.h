// The plot's canvas: the library's canvas with its sunken frame, drawn with the painter clipped
// to the canvas. The raster engine draws the frame's lines along the edges of the canvas's
// backing store about twenty times faster with a clip than without one, and the frame is drawn
// anew at every replot.
//
// Its backing store is an image rather than the library's pixmap, so that the panel's curves can
// write their one-pixel lines straight into it (see zq7260fp_plotCurve), which is several times
// faster than the paint engine's line stepping for the steep lines of noisy data. Whatever the
// library would draw differently (style sheets, rounded borders, scaled screens, no backing
// store) is left to it.
#ifndef PLOT_ZQ7260FP_PLOTCANVAS_H
#define PLOT_ZQ7260FP_PLOTCANVAS_H

#include <qwt_plot_canvas.h>

#include <QImage>
#include <QPixmap>

class zq7260fp_plotCanvas : public QwtPlotCanvas
{
    Q_OBJECT

public:
    explicit zq7260fp_plotCanvas(QwtPlot *plot = nullptr);

protected:
    void drawBorder(QPainter *painter) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool drawsOwnStore() const;

    QImage m_store;
    // Put in the library's backing store when the image is drawn: while it is still there, the
    // library has not invalidated its store (a replot), and the image is up to date.
    QPixmap m_mark;
};

#endif // PLOT_ZQ7260FP_PLOTCANVAS_H
