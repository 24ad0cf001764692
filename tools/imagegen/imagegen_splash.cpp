// The splash background and the card's device picture.
#include "imagegen.h"
#include "imagegen_palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace imagegen {

namespace {

// The area the splash code fills with the device picture, and the top of its text band.
const QRect DeviceArea(67, 38, 453, 199);
// The first row below DeviceArea: 38 + 199 = 237.
const int TextBandTop = 237;

// A vertical oscilloscope-like trace in the left band of the splash.
void drawSideTrace(QPainter &p, const QRect &band)
{
    // The pen and render hints set here are undone at the end, so the caller's painter comes back
    // unchanged.
    p.save();
    p.setPen(QPen(navyLight(), 1));
    // Grid lines are drawn before antialiasing is switched on, which keeps them one sharp pixel
    // wide.
    for (int x = band.left() + 11; x < band.right(); x += 11)
        p.drawLine(x, band.top(), x, band.bottom());
    for (int y = band.top() + 11; y < band.bottom(); y += 11)
        p.drawLine(band.left(), y, band.right(), y);

    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath trace;
    const double cx = band.center().x() + 0.5;
    // One point per pixel row, with t running from 0 to just under 1 over four and a half periods.
    // The limit of the swing grows from 6 * exp(-1.2), about 1.8 pixels, at the top towards 22 at
    // the bottom, so around the centre at 32.5 the curve stays inside the 66-pixel band.
    for (int y = band.top(); y <= band.bottom(); ++y) {
        const double t = double(y - band.top()) / band.height();
        const double envelope = 6.0 + 16.0 * t;
        const double x = cx + envelope * qSin(t * 9.0 * M_PI) * qExp(-1.2 * (1.0 - t));
        if (y == band.top())
            trace.moveTo(x, y);
        else
            trace.lineTo(x, y);
    }
    p.setPen(QPen(accent(), 1.6));
    p.drawPath(trace);
    p.restore();
}

// Expects a painter on the 520-pixel-wide splash. It leaves antialiasing switched on; the fills
// that splashBackground() makes afterwards lie on whole pixels and keep sharp edges.
void drawTopBand(QPainter &p)
{
    p.fillRect(0, 0, 520, DeviceArea.top(), navy());
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QFont word = pictureFont(15);
    word.setLetterSpacing(QFont::AbsoluteSpacing, 3.0);
    p.setFont(word);
    p.setPen(white());
    p.drawText(QRect(DeviceArea.left() + 14, 0, 200, DeviceArea.top()), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("TARVEX"));

    QFont tag = pictureFont(12, false);
    tag.setItalic(true);
    p.setFont(tag);
    p.setPen(steelLight());
    // The box ends at 260 + 246 = 506, leaving 14 pixels to the right border, the same inset as
    // the word on the left has from the device area.
    p.drawText(QRect(260, 0, 246, DeviceArea.top()), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Soft Front Panel"));

    // Covers rows 35 to 37, the last three of the band; the mark below is therefore centred in the
    // 35 rows above it.
    p.fillRect(0, DeviceArea.top() - 3, 520, 3, accent());
    drawMakerMark(p, QPointF(DeviceArea.left() / 2.0, (DeviceArea.top() - 3) / 2.0), 12);
}

} // namespace

QImage splashBackground()
{
    QImage image(520, 400, QImage::Format_RGB32);
    image.fill(white());
    QPainter p(&image);

    const QRect leftBand(0, 0, DeviceArea.left(), 400);
    p.fillRect(leftBand, navy());
    // The trace gets rows 38 to 398 of the left band, starting where the top band ends.
    drawSideTrace(p, leftBand.adjusted(0, DeviceArea.top(), -1, -1));
    drawTopBand(p);

    // The device area stays plain: a quiet light field the card picture sits on.
    QLinearGradient field(0, DeviceArea.top(), 0, DeviceArea.bottom());
    field.setColorAt(0.0, QColor(0xf7, 0xf9, 0xfb));
    field.setColorAt(1.0, QColor(0xe6, 0xeb, 0xf1));
    p.fillRect(DeviceArea, field);

    // Rule between the picture and the text band, and a thin foot.
    p.fillRect(DeviceArea.left(), TextBandTop, DeviceArea.width(), 1, steel());
    // The foot fills rows 396 to 399 with the accent line on row 395, so rows 238 to 394 beside
    // the left band stay white for the text.
    p.fillRect(DeviceArea.left(), 396, DeviceArea.width(), 4, navy());
    p.fillRect(DeviceArea.left(), 395, DeviceArea.width(), 1, accent());
    return image;
}

namespace {

// body excludes the pins, which stick out 4 pixels further: the 62-pixel ADC at x = 114 reaches
// from 110 to 180. Without fourSides the pins sit on the top and bottom edges, whatever the shape
// of the body. An empty label draws no text.
void drawChip(QPainter &p, const QRectF &body, int pinsPerSide, bool fourSides, const QString &label)
{
    p.save();
    // Pins are drawn without smoothing so that such narrow bars stay crisp; it is switched back on
    // for the rounded body.
    p.setRenderHint(QPainter::Antialiasing, false);
    const double pinLength = 4.0;
    const double pinWidth = 1.6;
    p.setPen(Qt::NoPen);
    p.setBrush(steelLight());
    // fixed is the coordinate of the body edge, from and to the span along it, and dir tells
    // whether the pin points to smaller (-1) or larger (+1) coordinates.
    auto pinRow = [&](bool horizontal, double fixed, double from, double to, double dir) {
        for (int i = 0; i < pinsPerSide; ++i) {
            // Centres each pin in its equal share of the span. For the ADC's top row, 116 to 174
            // in ten shares of 5.8, the first pin is centred at 118.9.
            const double pos = from + (to - from) * (i + 0.5) / pinsPerSide;
            if (horizontal)
                p.drawRect(QRectF(pos - pinWidth / 2, dir < 0 ? fixed - pinLength : fixed, pinWidth, pinLength));
            else
                p.drawRect(QRectF(dir < 0 ? fixed - pinLength : fixed, pos - pinWidth / 2, pinLength, pinWidth));
        }
    };
    pinRow(true, body.top(), body.left() + 2, body.right() - 2, -1);
    pinRow(true, body.bottom(), body.left() + 2, body.right() - 2, +1);
    if (fourSides) {
        pinRow(false, body.left(), body.top() + 2, body.bottom() - 2, -1);
        pinRow(false, body.right(), body.top() + 2, body.bottom() - 2, +1);
    }
    p.setRenderHint(QPainter::Antialiasing);
    // The body comes after the pins, so its outline covers their inner ends.
    p.setBrush(chipBlack());
    p.setPen(QPen(QColor(0x3a, 0x40, 0x4a), 1));
    p.drawRoundedRect(body, 1.5, 1.5);
    p.setBrush(QColor(0x50, 0x57, 0x62));
    p.setPen(Qt::NoPen);
    // The shorter side decides: the 44 x 50 chip gets the 4.0 dot, an 18 x 28 one the 2.6 dot.
    const double dot = qMin(body.width(), body.height()) > 30 ? 4.0 : 2.6;
    p.drawEllipse(QRectF(body.left() + 3, body.top() + 3, dot, dot));
    if (!label.isEmpty()) {
        p.setPen(steel());
        p.setFont(pictureFont(body.height() > 30 ? 9 : 7, false));
        p.drawText(body, Qt::AlignCenter, label);
    }
    p.restore();
}

void drawPassive(QPainter &p, const QRectF &r, bool capacitor)
{
    p.save();
    p.setPen(Qt::NoPen);
    if (capacitor) {
        p.setBrush(QColor(0xc8, 0x9a, 0x5a));
        p.drawRect(r);
    } else {
        p.setBrush(chipBlack());
        p.drawRect(r);
    }
    p.setBrush(steelLight());
    const bool across = r.width() >= r.height();
    // Each end cap takes 22 % of the long side and is painted over the body: on a 7 x 4 part about
    // 1.5 pixels at either end, leaving some 3.9 of body colour.
    const double end = (across ? r.width() : r.height()) * 0.22;
    if (across) {
        p.drawRect(QRectF(r.left(), r.top(), end, r.height()));
        p.drawRect(QRectF(r.right() - end, r.top(), end, r.height()));
    } else {
        p.drawRect(QRectF(r.left(), r.top(), r.width(), end));
        p.drawRect(QRectF(r.left(), r.bottom() - end, r.width(), end));
    }
    p.restore();
}

// points must not be empty, since first() needs an element. Pen and brush come from the caller,
// and the brush must be off or the bent path would be filled as an area.
void drawTrace(QPainter &p, const QVector<QPointF> &points)
{
    QPainterPath path;
    path.moveTo(points.first());
    for (int i = 1; i < points.size(); ++i)
        path.lineTo(points.at(i));
    p.drawPath(path);
}

} // namespace

QImage cardPicture()
{
    // The premultiplied format suits QPainter's blending of the translucent shadow and outline;
    // the result is converted to plain ARGB32 at the end.
    QImage image(452, 194, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The half-pixel offsets centre the one-pixel outline on a pixel row or column, so its
    // straight edges stay sharp.
    const QRectF board(30.5, 14.5, 392, 160);

    // Soft shadow under the board.
    for (int i = 6; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        // Six faint layers, largest first, overlap towards the middle: the outer rim has one layer
        // of about 4 % opacity, the inside all six, together about 21 %.
        p.setBrush(QColor(0x1a, 0x2c, 0x5e, 10));
        p.drawRoundedRect(board.translated(3, 4).adjusted(-i, -i, i, i), 6 + i, 6 + i);
    }

    // Board, solder mask and silk-screen outline.
    const QColor mask(0x24, 0x3f, 0x7a);
    p.setBrush(mask);
    p.setPen(QPen(navyDark(), 1));
    p.drawRoundedRect(board, 6, 6);
    // Stays off for the copper traces that follow, which are open paths and must not be filled.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xff, 0xff, 0xff, 120), 1));
    p.drawRoundedRect(board.adjusted(5, 5, -5, -5), 3, 3);

    // Copper traces under the mask.
    p.setPen(QPen(QColor(0x3b, 0x5c, 0xa0), 1.4));
    // Fans in from the front connector: 14 pixels apart at x = 388 (y from 44 to 142), 3 apart at
    // x = 318 (y from 84 to 105). The connector and chips are drawn later and cover what they
    // overlap.
    for (int i = 0; i < 8; ++i) {
        const double y = 44 + i * 14;
        drawTrace(
            p, {QPointF(388, y), QPointF(360, y), QPointF(352, 96 + (i - 4) * 3.0), QPointF(318, 96 + (i - 4) * 3.0)});
    }
    for (int i = 0; i < 6; ++i) {
        const double y = 70 + i * 9;
        drawTrace(p, {QPointF(178, y), QPointF(214, y)});
        drawTrace(p, {QPointF(262, y), QPointF(296, y)});
    }
    // The same idea on the carrier side, from a spacing of 12 pixels down to 7 just before the
    // ADC.
    for (int i = 0; i < 10; ++i) {
        const double y = 34 + i * 12;
        drawTrace(p, {QPointF(56, y), QPointF(80, y), QPointF(92, 60 + i * 7.0), QPointF(112, 60 + i * 7.0)});
    }

    // Mounting holes, plated.
    for (const QPointF &c : {QPointF(44, 28), QPointF(409, 28), QPointF(44, 161), QPointF(409, 161)}) {
        p.setPen(Qt::NoPen);
        p.setBrush(accent());
        p.drawEllipse(c, 6.5, 6.5);
        // The light disc on top of the amber one leaves a ring 3 pixels wide as the plating.
        p.setBrush(QColor(0xf0, 0xf3, 0xf7));
        p.drawEllipse(c, 3.5, 3.5);
    }

    // Carrier connector on the left edge: a steel shell with two rows of contacts.
    const QRectF carrier(16, 40, 26, 110);
    p.setPen(QPen(steelDark(), 1));
    p.setBrush(steel());
    p.drawRoundedRect(carrier, 2, 2);
    p.setBrush(steelLight());
    p.setPen(Qt::NoPen);
    p.drawRect(carrier.adjusted(4, 4, -4, -4));
    p.setBrush(chipBlack());
    // The last pair starts at 48 + 15 * 6.2 = 141 and ends at 144, still inside the light plate,
    // which ends at 146. Another row would run over it.
    for (int i = 0; i < 16; ++i) {
        const double y = carrier.top() + 8 + i * 6.2;
        p.drawRect(QRectF(carrier.left() + 8, y, 3, 3));
        p.drawRect(QRectF(carrier.left() + 15, y, 3, 3));
    }

    // Front input connector on the right edge.
    const QRectF front(392, 42, 44, 106);
    p.setPen(QPen(steelDark(), 1));
    p.setBrush(steel());
    p.drawRoundedRect(front, 3, 3);
    QPainterPath shell;
    // The shell tapers outwards: 86 pixels high on its left side, 74 on its right.
    shell.moveTo(front.left() + 10, front.top() + 10);
    shell.lineTo(front.right() - 6, front.top() + 16);
    shell.lineTo(front.right() - 6, front.bottom() - 16);
    shell.lineTo(front.left() + 10, front.bottom() - 10);
    shell.closeSubpath();
    p.setBrush(QColor(0x5f, 0x6b, 0x7c));
    p.drawPath(shell);
    p.setPen(Qt::NoPen);
    p.setBrush(accent());
    // Two staggered columns of 13 and 12 contacts: the second is shifted by 3.2, half the spacing,
    // so its contacts sit between those of the first.
    for (int i = 0; i < 13; ++i) {
        const double y = front.top() + 13 + i * 6.4;
        p.drawEllipse(QPointF(front.left() + 18, y), 1.5, 1.5);
        if (i < 12)
            p.drawEllipse(QPointF(front.left() + 28, y + 3.2), 1.5, 1.5);
    }
    for (const double y : {front.top() + 5.0, front.bottom() - 5.0}) {
        p.setBrush(steelLight());
        p.drawEllipse(QPointF(front.center().x() + 2, y), 2.5, 2.5);
    }

    // The converter, its controller, the input multiplexers and a reference.
    drawChip(p, QRectF(114, 52, 62, 62), 10, true, QStringLiteral("ADC"));
    drawChip(p, QRectF(216, 58, 44, 50), 7, true, QString());
    drawChip(p, QRectF(300, 40, 18, 28), 5, false, QString());
    drawChip(p, QRectF(300, 82, 18, 28), 5, false, QString());
    drawChip(p, QRectF(300, 124, 18, 28), 5, false, QString());
    drawChip(p, QRectF(64, 132, 26, 16), 4, false, QString());

    // Crystal.
    p.setPen(QPen(steelDark(), 1));
    p.setBrush(steelLight());
    p.drawRoundedRect(QRectF(226, 124, 24, 11), 5, 5);

    // Decoupling capacitors and resistors.
    for (int i = 0; i < 5; ++i)
        drawPassive(p, QRectF(120 + i * 12, 122, 7, 4), i % 2 == 0);
    for (int i = 0; i < 4; ++i)
        drawPassive(p, QRectF(218 + i * 11, 40, 6, 4), true);
    for (int i = 0; i < 6; ++i)
        drawPassive(p, QRectF(340, 38 + i * 20, 8, 4), false);
    for (int i = 0; i < 3; ++i)
        drawPassive(p, QRectF(96, 30 + i * 8, 7, 4), true);

    // Status lamp near the front.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3c, 0xc8, 0x50));
    p.drawRoundedRect(QRectF(372, 160, 8, 5), 1, 1);

    // Silk-screen.
    p.setPen(white());
    QFont number = pictureFont(30);
    number.setLetterSpacing(QFont::AbsoluteSpacing, 2.0);
    p.setFont(number);
    p.drawText(QRectF(104, 136, 180, 36), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("7260"));
    QFont small = pictureFont(8);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    p.setFont(small);
    p.drawText(QRectF(206, 144, 130, 12), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("24-CH ADC"));
    p.drawText(QRectF(206, 155, 130, 12), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("TARVEX  REV C"));
    QFont refdes = pictureFont(7, false);
    p.setFont(refdes);
    // A point, unlike the rectangles above, sets the text's baseline. U1, U2 and U3 stand 4 pixels
    // above their chip bodies, level with the tips of the top pins.
    p.drawText(QPointF(114, 48), QStringLiteral("U1"));
    p.drawText(QPointF(216, 54), QStringLiteral("U2"));
    p.drawText(QPointF(300, 36), QStringLiteral("U3"));
    p.drawText(QPointF(254, 133), QStringLiteral("Y1"));
    p.drawText(QPointF(16, 36), QStringLiteral("J1"));
    p.drawText(QPointF(378, 52), QStringLiteral("J2"));
    // Painting must be finished before the image is read for conversion.
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace imagegen
