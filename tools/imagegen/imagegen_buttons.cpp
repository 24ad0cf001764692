// The small button icons. Their shapes are fixed pixel for pixel, so they are painted from pixel
// maps rather than from antialiased outlines.
#include "imagegen.h"
#include "imagegen_palette.h"

#include <QPainter>

namespace imagegen {

namespace {

// A right-pointing triangle of ten rows from row 2, widest (width pixels) at rows 6 and 7.
void drawTriangle(QPainter &p, int left, int width)
{
    for (int row = 0; row < 10; ++row) {
        const int fromEdge = row < 5 ? row : 9 - row; // 0 at the tips, 4 in the middle
        const int length = (width * (2 * fromEdge + 1) + 9) / 10;
        p.fillRect(left, 2 + row, length, 1, startGreen());
    }
}

} // namespace

QImage startIcon()
{
    QImage image(12, 12, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    drawTriangle(p, 2, 9);
    return image;
}

QImage startContIcon()
{
    QImage image(12, 12, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // A column apart, so that the two stay distinct at this size.
    drawTriangle(p, 0, 5);
    drawTriangle(p, 6, 5);
    return image;
}

QImage stopIcon()
{
    QImage image(12, 12, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.fillRect(1, 2, 10, 10, stopRed());
    return image;
}

QImage helpIcon()
{
    // A what's-this pointer: white arrow with a black outline, black question mark beside it.
    static const char *const rows[] = {
        "K                   ", "KK            KKKK  ", "KWK          KK  KK ", "KWWK         KK  KK ",
        "KWWWK            KK ", "KWWWWK          KK  ", "KWWWWWK        KK   ", "KWWWWWWK       KK   ",
        "KWWWWWWWK           ", "KWWWWWWWWK     KK   ", "KWWWWWKKKKK    KK   ", "KWWKWWK             ",
        "KWK KWWK            ", "KK  KWWK            ", "K    KWWK           ", "     KWWK           ",
        "      KK            ",
    };
    return pixelMap(rows, 20, 17, {{'K', QColor(Qt::black)}, {'W', white()}});
}

} // namespace imagegen
