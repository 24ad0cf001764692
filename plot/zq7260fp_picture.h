// The plot as a picture, drawn by QwtPlotRenderer as it is on screen (the zoom as shown, the
// legend below it laid out as on screen, the titles) at a chosen size: a PNG image, an SVG drawing or a PDF page,
// written through QSaveFile; the same drawing on a printer or as an image for the clipboard.
#ifndef PLOT_ZQ7260FP_PICTURE_H
#define PLOT_ZQ7260FP_PICTURE_H

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

class QIODevice;
class QPrinter;
class QwtPlot;

class zq7260fp_picture
{
public:
    enum Format { Png, Svg, Pdf };
    // Pixels per inch of a picture's size in the SVG and PDF files.
    static constexpr int Resolution = 96;
    static constexpr int MinSide = 16;
    static constexpr int MaxSide = 8000;

    // The format a file name asks for by its suffix; false for any other suffix.
    static bool formatOf(const QString &path, Format *format);
    static QString suffix(Format format);
    // "PNG image (*.png)", "SVG drawing (*.svg)", "PDF document (*.pdf)", in Format order.
    static QStringList fileFilters();

    // The plot drawn into an image of size pixels on white.
    static QImage image(QwtPlot *plot, const QSize &size);
    // The plot drawn in format into an open device, size pixels large.
    static bool write(QwtPlot *plot, Format format, const QSize &size, QIODevice *device, QString *error);
    // The plot saved at path in the format of its suffix; error names the file and the reason.
    static bool save(QwtPlot *plot, const QString &path, const QSize &size, QString *error);
    // The plot on the printer's page, as large as fits at the plot's aspect ratio.
    static bool print(QwtPlot *plot, QPrinter *printer, QString *error);
    // Where a picture of that size goes on a page of that size (both in the printer's pixels):
    // as large as fits, at the picture's aspect ratio, from the top left.
    static QRectF printArea(const QSizeF &picture, const QSizeF &page);

private:
    static bool drawPng(QwtPlot *plot, const QSize &size, QIODevice *device);
    static bool drawSvg(QwtPlot *plot, const QSize &size, QIODevice *device);
    static bool drawPdf(QwtPlot *plot, const QSize &size, QIODevice *device);
};

#endif // PLOT_ZQ7260FP_PICTURE_H
