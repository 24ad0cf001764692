// The maker's logo, the two carrier word marks of the header row, and the About picture.
#include "imagegen.h"
#include "imagegen_palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace imagegen {

// Paints the maker's round mark and builds four opaque pictures around it or beside it: the
// maker's logo, two carrier word marks and the tall About picture. drawMakerMark works on the
// caller's painter, takes its measures from the radius and puts the painter's state back, so
// makerLogo and aboutPicture carry on with their own settings after it. The carrier logos differ
// only in the width and texts they hand to wordMark. Each picture is built up in layers, so the
// order of the drawing calls decides what covers what.
void drawMakerMark(QPainter &p, const QPointF &centre, double radius)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(white(), radius * 0.13));
    p.drawEllipse(centre, radius, radius);
    const double r = radius;
    p.setPen(Qt::NoPen);
    p.setBrush(white());
    p.drawRect(QRectF(centre.x() - 0.52 * r, centre.y() - 0.52 * r, 1.04 * r, 0.22 * r));
    QPainterPath pulse;
    pulse.moveTo(centre.x() - 0.62 * r, centre.y() + 0.48 * r);
    pulse.lineTo(centre.x() - 0.11 * r, centre.y() + 0.48 * r);
    pulse.lineTo(centre.x() - 0.11 * r, centre.y() - 0.30 * r);
    pulse.lineTo(centre.x() + 0.11 * r, centre.y() - 0.30 * r);
    pulse.lineTo(centre.x() + 0.11 * r, centre.y() + 0.48 * r);
    pulse.lineTo(centre.x() + 0.62 * r, centre.y() + 0.48 * r);
    // Drawn after the bar so that it lies on top: the pulse's upper edge is at 0.30 r plus half
    // the 0.16 r pen, 0.38 r above the centre, and overlaps the bar, which ends at 0.30 r.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(accent(), 0.16 * r, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.drawPath(pulse);
    p.restore();
}

namespace {

// A carrier word mark: bold italic letters over an accent bar, centred on navy.
QImage wordMark(int width, const QString &word, const QString &caption)
{
    QImage image(width, 84, QImage::Format_RGB32);
    image.fill(navy());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QFont letters = pictureFont(44);
    letters.setItalic(true);
    letters.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    p.setFont(letters);
    p.setPen(white());
    const QRect letterBox(0, 6, width, 50);
    p.drawText(letterBox, Qt::AlignCenter, word);

    // Measured while the large font is still set; after the switch to the small one the bar would
    // get the wrong length.
    const QRectF used = p.boundingRect(letterBox, Qt::AlignCenter, word);
    QPainterPath bar;
    const double left = used.left() + 2;
    const double right = used.right() - 4;
    // The top edge sits 4 pixels further right than the bottom one, to lean with the italics.
    // Letters from 30 to 116 give a bottom edge from 32 to 112 and a top edge from 36 to 116.
    bar.moveTo(left + 4, 56);
    bar.lineTo(right + 4, 56);
    bar.lineTo(right, 61);
    bar.lineTo(left, 61);
    bar.closeSubpath();
    p.fillPath(bar, accent());

    QFont small = pictureFont(9);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    p.setFont(small);
    p.setPen(steelLight());
    p.drawText(QRect(0, 64, width, 14), Qt::AlignCenter, caption);
    return image;
}

} // namespace

QImage makerLogo()
{
    QImage image(86, 84, QImage::Format_RGB32);
    image.fill(navy());
    QPainter p(&image);
    drawMakerMark(p, QPointF(43, 31), 21);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont word = pictureFont(13);
    word.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
    p.setFont(word);
    p.setPen(white());
    p.drawText(QRect(0, 58, 86, 18), Qt::AlignCenter, QStringLiteral("TARVEX"));
    return image;
}

QImage vxiLogo()
{
    return wordMark(146, QStringLiteral("VXI"), QStringLiteral("MODULAR CARRIER"));
}

QImage lxiLogo()
{
    return wordMark(121, QStringLiteral("LXI"), QStringLiteral("LAN CARRIER"));
}

QImage aboutPicture()
{
    const int w = 110;
    const int h = 345;
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient back(0, 0, 0, h);
    back.setColorAt(0.0, navyDark());
    back.setColorAt(1.0, navy());
    // Covers every pixel, which a new QImage leaves undefined, so no fill() is needed.
    p.fillRect(image.rect(), back);

    // A graticule, major lines every 22 pixels with small ticks on the centre line.
    p.setPen(QPen(navyLight(), 1));
    for (int x = 11; x < w; x += 22)
        p.drawLine(x, 0, x, h);
    // Counted up from the last row, so the grid stays fixed to the bottom edge if the height
    // changes.
    for (int y = h - 1; y > 0; y -= 22)
        p.drawLine(0, y, w, y);
    p.setPen(QPen(steelDark(), 1));
    for (int y = h - 1; y > 0; y -= 4)
        p.drawLine(53, y, 57, y);

    // The acquired signal, running upwards: a sine whose amplitude grows towards the bottom, where
    // the dialog always shows the picture.
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath trace;
    for (int y = 0; y <= h; ++y) {
        const double t = double(y) / h;
        const double amplitude = 8.0 + 30.0 * t;
        // One period is 66 pixels, three grid squares, around the grid line at x = 55. The
        // amplitude ends at 38, so the curve stays between 17 and 93.
        const double x = 55.0 + amplitude * qSin(y * 2.0 * M_PI / 66.0);
        if (y == 0)
            trace.moveTo(x, y);
        else
            trace.lineTo(x, y);
    }
    // A wide translucent stroke first, as a glow under the thin solid one.
    p.setPen(QPen(QColor(0xe8, 0xa3, 0x17, 70), 5.0));
    p.drawPath(trace);
    p.setPen(QPen(accent(), 1.8));
    p.drawPath(trace);

    // Sample points where the converter takes its readings.
    p.setPen(Qt::NoPen);
    p.setBrush(white());
    for (int y = 11; y < h; y += 11) {
        const double t = double(y) / h;
        const double amplitude = 8.0 + 30.0 * t;
        // Repeats the trace's formula and must change with it, or the dots leave the curve. A step
        // of 11 gives six dots a period.
        p.drawEllipse(QPointF(55.0 + amplitude * qSin(y * 2.0 * M_PI / 66.0), y), 1.8, 1.8);
    }

    // The maker's mark and the model near the bottom.
    p.fillRect(QRect(0, h - 86, w, 86), QColor(0x10, 0x1c, 0x3e, 200));
    p.fillRect(QRect(0, h - 87, w, 2), accent());
    drawMakerMark(p, QPointF(w / 2.0, h - 56), 17);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont number = pictureFont(18);
    number.setLetterSpacing(QFont::AbsoluteSpacing, 2.0);
    p.setFont(number);
    p.setPen(white());
    p.drawText(QRect(0, h - 32, w, 26), Qt::AlignCenter, QStringLiteral("7260"));
    return image;
}

} // namespace imagegen
