// A curve of acquired volts that draws at most four points per pixel column. At paint time, every
// run of consecutive points that fall into one pixel column is drawn as its first, lowest,
// highest and last point, in their order; every run of points beyond the same edge of the canvas
// as its first and last point. The line through all the points covers the same pixels: within a
// column it only runs up and down between those extremes, and beyond an edge it is not seen. So
// the picture is that of the full data at any zoom, while a drawing costs a few points per
// column of the canvas rather than one per scan. Fills, fitted curves and vector output are
// drawn by the library from every point.
#ifndef PLOT_ZQ7260FP_PLOTCURVE_H
#define PLOT_ZQ7260FP_PLOTCURVE_H

#include <qwt_plot_curve.h>

#include <QPoint>
#include <QPolygonF>
#include <QVector>

class zq7260fp_plotCurve : public QwtPlotCurve
{
public:
    explicit zq7260fp_plotCurve(const QString &title = QString());

    // The curve draws size points: x from the start of x, y from values at offset on. Both
    // buffers are shared, not copied; the curve keeps them as long as it draws them. When the
    // points do not fit the buffers, the curve draws none.
    void setPoints(const QVector<double> &x, const QVector<double> &values, int offset, int size);
    void clearPoints();

    // A curve kept for a later acquisition is out of use: hidden, and not one of the curves shown.
    bool isInUse() const { return m_inUse; }
    void setInUse(bool inUse) { m_inUse = inUse; }
    // A curve of the plot that belongs to the acquisition shown (any other kind of curve does).
    static bool isShownCurve(const QwtPlotItem *item);

protected:
    void drawLines(QPainter *painter, const QwtScaleMap &xMap, const QwtScaleMap &yMap, const QRectF &canvasRect,
                   int from, int to) const override;

private:
    mutable QPolygonF m_line;            // the reduced line of the last drawing, or its start; kept for its memory
    mutable QVector<QPoint> m_pixelLine; // the same in whole pixels, when drawn into an image; likewise
    bool m_inUse = false;
};

#endif // PLOT_ZQ7260FP_PLOTCURVE_H
