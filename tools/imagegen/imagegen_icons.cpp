// Window icons: the card's own (16, 32, 48 pixels, stored as BMP, so without transparency) and the
// family's common one.
#include "imagegen.h"
#include "imagegen_palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace imagegen {

namespace {

// One period and a half of a sine across rect.
QPainterPath wave(const QRectF &rect)
{
    QPainterPath path;
    const int steps = 48;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        const QPointF point(rect.left() + t * rect.width(),
                            rect.center().y() - 0.5 * rect.height() * qSin(t * 3.0 * M_PI));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    return path;
}

} // namespace

QImage cardIcon(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(navy());
    QPainter p(&image);

    if (size <= 16) {
        // Too small for outlines: drawn on the pixel grid. A trace above a card edge with a chip
        // and gold fingers.
        p.end();
        static const char *const rows[] = {
            "                ", "                ", "  WW        WW  ", " W  W      W  W ",
            "     W    W     ", "     W    W     ", "      W  W      ", "       WW       ",
            "                ", "                ", " LLLLLLLLLLLLLL ", " LLLLLCCCCLLLLL ",
            " LLLLLCCCCLLLLL ", " LALALALALALALL ", "  A A A A A A   ", "                ",
        };
        const QImage map =
            pixelMap(rows, 16, 16, {{'W', white()}, {'L', navyLight()}, {'C', chipBlack()}, {'A', accent()}});
        QPainter over(&image);
        over.drawImage(0, 0, map);
        return image;
    }

    const double u = size / 48.0;
    p.setRenderHint(QPainter::Antialiasing);
    // The card: a board with a chip, gold fingers along its lower edge.
    const QRectF board(4 * u, 27 * u, 40 * u, 14 * u);
    p.setPen(Qt::NoPen);
    p.setBrush(navyLight());
    p.drawRoundedRect(board, 2 * u, 2 * u);
    p.setBrush(chipBlack());
    p.drawRect(QRectF(18 * u, 29.5 * u, 12 * u, 7 * u));
    p.setBrush(accent());
    for (int i = 0; i < 9; ++i)
        p.drawRect(QRectF((7 + i * 4) * u, 41 * u, 2 * u, 4 * u));
    // The signal it digitises.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(white(), 2.6 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(wave(QRectF(5 * u, 5 * u, 38 * u, 16 * u)));
    // Sample points on the trace, in the accent colour.
    p.setPen(Qt::NoPen);
    p.setBrush(accent());
    for (int i = 1; i < 6; ++i) {
        const double t = i / 6.0;
        p.drawEllipse(QPointF(5 * u + t * 38 * u, 13 * u - 8 * u * qSin(t * 3.0 * M_PI)), 2.2 * u, 2.2 * u);
    }
    return image;
}

QImage familyIcon()
{
    // A small front panel: navy case, white display with a trace, an amber and a grey knob and a
    // slot.
    static const char *const rows[] = {
        "                ", " NNNNNNNNNNNNNN ", "NNNNNNNNNNNNNNNN", "NNWWWWWWWWWWWWNN",
        "NNWNNWWWWWWNNWNN", "NNNWWNWWWWNWWNNN", "NNWWWWNWWNWWWWNN", "NNWWWWWNNWWWWWNN",
        "NNWWWWWWWWWWWWNN", "NNNNNNNNNNNNNNNN", "NNNAANNNSNNNNNNN", "NNAAAANSSSNSSSNN",
        "NNAAAANNSNNNNNNN", "NNNAANNNNNNNNNNN", " NNNNNNNNNNNNNN ", "                ",
    };
    return pixelMap(rows, 16, 16, {{'N', navy()}, {'W', white()}, {'A', accent()}, {'S', steelLight()}});
}

} // namespace imagegen
