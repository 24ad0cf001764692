/*
 * Draws a Qwt plot into a PNG, SVG or PDF file or onto a printer. Saving picks the format from the
 * path's suffix, then has zq7260fp_export::saveFile supply the device that write draws to. The
 * file formats lay the plot out at the size the caller gives, while printing scales the plot's
 * size on the screen to the page. Functions that can fail return false, and accept a null error
 * pointer.
 */
#include "zq7260fp_picture.h"

#include "zq7260fp_export.h"

#include <qwt_plot.h>
#include <qwt_plot_renderer.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QIODevice>
#include <QImageWriter>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QStringList>
#include <QSvgGenerator>

namespace {

// There is no QObject here to supply a translation context, so it is named explicitly;
// translations are looked up under exactly this name.
QString tr(const char *text)
{
    return QCoreApplication::translate("zq7260fp_picture", text);
}

QStringList filters()
{
    return {tr("PNG image (*.png)"), tr("SVG drawing (*.svg)"), tr("PDF document (*.pdf)")};
}

// The size is in the painter's units, and the plot is laid out anew for it rather than copied from
// the screen.
void render(QwtPlot *plot, QPainter *painter, const QSize &size)
{
    QwtPlotRenderer renderer;
    renderer.render(plot, painter, QRectF(QPointF(0, 0), QSizeF(size)));
}

} // namespace

// Only what follows the last dot counts, in any case: "run.v2.SVG" gives Svg. For another suffix
// or none, format is left untouched.
bool zq7260fp_picture::formatOf(const QString &path, Format *format)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const Format f : {Png, Svg, Pdf}) {
        // Qualified, because the local variable hides the function of the same name.
        if (suffix == zq7260fp_picture::suffix(f)) {
            *format = f;
            return true;
        }
    }
    return false;
}

QString zq7260fp_picture::suffix(Format format)
{
    switch (format) {
    case Svg:
        return QStringLiteral("svg");
    case Pdf:
        return QStringLiteral("pdf");
    case Png:
        break;
    }
    return QStringLiteral("png");
}

QStringList zq7260fp_picture::fileFilters()
{
    return filters();
}

QImage zq7260fp_picture::image(QwtPlot *plot, const QSize &size)
{
    QImage picture(size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it must be filled before anything is drawn on it.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    render(plot, &painter, size);
    return picture;
}

bool zq7260fp_picture::write(QwtPlot *plot, Format format, const QSize &size, QIODevice *device, QString *error)
{
    switch (format) {
    case Png: {
        QImageWriter writer(device, QByteArrayLiteral("png"));
        if (writer.write(image(plot, size)))
            return true;
        if (error)
            *error = writer.errorString();
        return false;
    }
    case Svg: {
        QSvgGenerator generator;
        generator.setOutputDevice(device);
        generator.setSize(size);
        // The view box equals the size, so one drawing unit is one pixel of the picture.
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setResolution(Resolution);
        generator.setTitle(plot->windowTitle());
        // Declared after the generator, so that an early return destroys the painter before the
        // device it paints on.
        QPainter painter;
        if (!painter.begin(&generator)) {
            if (error)
                *error = device->errorString();
            return false;
        }
        render(plot, &painter, size);
        // The document is finished only when painting ends, so the result of end decides whether
        // the write succeeded.
        return painter.end();
    }
    case Pdf: {
        // One page of exactly the picture's size at the stated resolution, without margins.
        QPdfWriter writer(device);
        writer.setResolution(Resolution);
        // Pixels become points, 72 to the inch: at a resolution of 96, a width of 960 gives 960 *
        // 72 / 96 = 720 points, or ten inches. The writer has the same resolution, so the drawing
        // fills the page.
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(size) * 72.0 / Resolution, QPageSize::Point),
                                         QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error)
                *error = device->errorString();
            return false;
        }
        render(plot, &painter, size);
        return painter.end();
    }
    }
    // Reached only with a value that is none of the three formats.
    return false;
}

bool zq7260fp_picture::save(QwtPlot *plot, const QString &path, const QSize &size, QString *error)
{
    Format format = Png;
    // Checked before saveFile is called, so a path with an unknown suffix leaves an existing file
    // alone.
    if (!formatOf(path, &format)) {
        if (error)
            *error = tr("The file %1 was not written: pictures are saved as .png, .svg or .pdf files.").arg(path);
        return false;
    }
    return zq7260fp_export::saveFile(
        path,
        [&](QIODevice *device, QString *reason) {
            // A write that failed on the way makes QSaveFile's commit fail as well.
            return write(plot, format, size, device, reason);
        },
        error);
}

bool zq7260fp_picture::print(QwtPlot *plot, QPrinter *printer, QString *error)
{
    QPainter painter;
    if (!painter.begin(printer)) {
        if (error) {
            const QString where = printer->outputFileName().isEmpty() ? printer->printerName()
                                                                      : printer->outputFileName();
            *error = tr("The plot could not be printed on %1.").arg(where);
        }
        return false;
    }
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    QSizeF size = plot->size();
    // The largest size that fits the printable area undistorted: 800 x 600 on 4000 x 6000 pixels
    // grows five times to 4000 x 3000, placed at the top left.
    size.scale(page.size(), Qt::KeepAspectRatio);
    QwtPlotRenderer renderer;
    renderer.render(plot, &painter, QRectF(QPointF(0, 0), size));
    return painter.end();
}
