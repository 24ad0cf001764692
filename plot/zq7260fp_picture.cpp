#include "zq7260fp_picture.h"

#include "zq7260fp_export.h"
#include "zq7260fp_plotLegend.h"
#include "zq7260fp_plotWidget.h"

#include <qwt_painter.h>
#include <qwt_plot.h>
#include <qwt_plot_renderer.h>

#include <QCoreApplication>
#include <QBuffer>
#include <QDir>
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

QString tr(const char *text)
{
    return QCoreApplication::translate("zq7260fp_picture", text);
}

QStringList filters()
{
    return {tr("PNG image (*.png)"), tr("SVG drawing (*.svg)"), tr("PDF document (*.pdf)")};
}

// The plot into rect of the painter's device. The panel's plot has its legend in a strip below
// the plot's own layout, which the library's renderer does not know of: the background is drawn
// over the whole rectangle, the plot above a strip as high as the legend would be on screen at
// this size, and the legend laid out in it as on screen. False when nothing could be drawn: no
// pixels to draw, a painter that is not painting, a plot of no size.
bool render(QwtPlot *plot, QPainter *painter, const QRectF &rect)
{
    if (rect.isEmpty() || !painter->isActive() || plot->size().isEmpty())
        return false;
    QwtPlotRenderer renderer;
    auto *widget = qobject_cast<zq7260fp_plotWidget *>(plot);
    zq7260fp_plotLegend *legend = widget ? widget->stripLegend() : nullptr;
    if (!legend) {
        renderer.render(plot, painter, rect);
        return true;
    }
    // The renderer lays out in the plot's pixels and scales them to the device's: so does the
    // strip.
    const double sx = double(painter->device()->logicalDpiX()) / plot->logicalDpiX();
    const double sy = double(painter->device()->logicalDpiY()) / plot->logicalDpiY();
    const QSizeF layout(rect.width() / sx, rect.height() / sy);
    const double strip = widget->stripHeightFor(QSize(qRound(layout.width()), qRound(layout.height())));

    QwtPainter::drawBackgound(painter, rect, plot);
    // Without its background the renderer keeps the whole rectangle for the plot's own layout,
    // rather than leaving the strip's height on screen free below it.
    renderer.setDiscardFlag(QwtPlotRenderer::DiscardBackground, true);
    renderer.render(plot, painter, QRectF(rect.topLeft(), QSizeF(rect.width(), rect.height() - strip * sy)));

    painter->save();
    painter->translate(rect.topLeft());
    painter->scale(sx, sy);
    legend->renderStrip(painter, QRectF(0.0, layout.height() - strip, layout.width(), strip));
    painter->restore();
    return true;
}

bool render(QwtPlot *plot, QPainter *painter, const QSize &size)
{
    return render(plot, painter, QRectF(QPointF(0, 0), QSizeF(size)));
}

} // namespace

bool zq7260fp_picture::formatOf(const QString &path, Format *format)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const Format f : {Png, Svg, Pdf}) {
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
    if (picture.isNull())
        return picture; // no pixels, or no memory for them
    picture.fill(Qt::white);
    QPainter painter(&picture);
    if (!render(plot, &painter, size))
        return QImage();
    return picture;
}

bool zq7260fp_picture::write(QwtPlot *plot, Format format, const QSize &size, QIODevice *device, QString *error)
{
    // Drawn into memory first: the file is then written in one go, and a disk that fills up on
    // the way is reported like any other failed write.
    QBuffer drawing;
    drawing.open(QIODevice::WriteOnly);
    const bool drawn = format == Svg   ? drawSvg(plot, size, &drawing)
                       : format == Pdf ? drawPdf(plot, size, &drawing)
                                       : drawPng(plot, size, &drawing);
    if (!drawn) {
        if (error)
            *error = tr("a picture of %1 x %2 pixels could not be drawn").arg(size.width()).arg(size.height());
        return false;
    }
    return zq7260fp_export::writeAll(device, drawing.data(), error);
}

bool zq7260fp_picture::drawPng(QwtPlot *plot, const QSize &size, QIODevice *device)
{
    const QImage picture = image(plot, size);
    return !picture.isNull() && QImageWriter(device, QByteArrayLiteral("png")).write(picture);
}

// The generator gives the size in millimetres, which readers turn into pixels at resolutions of
// their own; the file says pixels: width and height without a unit, the view box in the same units.
bool zq7260fp_picture::drawSvg(QwtPlot *plot, const QSize &size, QIODevice *device)
{
    QBuffer drawing;
    drawing.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&drawing);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setResolution(Resolution);
    generator.setTitle(plot->windowTitle());
    QPainter painter;
    if (!painter.begin(&generator))
        return false;
    const bool drawn = render(plot, &painter, size);
    if (!painter.end() || !drawn)
        return false;
    QByteArray text = drawing.data();
    const int svg = text.indexOf("<svg");
    if (svg < 0)
        return false;
    text.insert(svg + 4, QStringLiteral(" width=\"%1\" height=\"%2\"").arg(size.width()).arg(size.height()).toLatin1());
    return device->write(text) == text.size();
}

// One page of exactly the picture's size at the stated resolution, without margins.
bool zq7260fp_picture::drawPdf(QwtPlot *plot, const QSize &size, QIODevice *device)
{
    QPdfWriter writer(device);
    writer.setResolution(Resolution);
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(size) * 72.0 / Resolution, QPageSize::Point),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    const bool drawn = render(plot, &painter, size);
    return painter.end() && drawn;
}

bool zq7260fp_picture::save(QwtPlot *plot, const QString &path, const QSize &size, QString *error)
{
    Format format = Png;
    if (!formatOf(path, &format)) {
        if (error)
            *error = tr("The file %1 could not be written: pictures are saved as .png, .svg or .pdf files.")
                         .arg(QDir::toNativeSeparators(path));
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
    const auto fail = [&] {
        if (error) {
            const QString where =
                printer->outputFileName().isEmpty() ? printer->printerName() : printer->outputFileName();
            *error = tr("The plot could not be printed on %1.").arg(where);
        }
        return false;
    };
    QPainter painter;
    if (!painter.begin(printer))
        return fail();
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    const bool drawn = render(plot, &painter, printArea(plot->size(), page.size()));
    if (!painter.end() || !drawn)
        return fail();
    return true;
}

QRectF zq7260fp_picture::printArea(const QSizeF &picture, const QSizeF &page)
{
    if (picture.isEmpty() || page.isEmpty())
        return QRectF();
    QSizeF size = picture;
    size.scale(page, Qt::KeepAspectRatio);
    // From the top left of the printable area, where the printer's painter begins.
    return QRectF(QPointF(0, 0), size);
}
