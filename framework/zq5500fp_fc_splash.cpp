#include "zq5500fp_fc_splash.h"

#include "zq5500fp_app_util.h"
#include "zq5500fp_fc.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace {

// The background is 520 x 400; the device picture covers x 67 to 519, the texts start at y 236.
const int TextTop = 236;
const int PictureLeft = 67;
const QRect FullSizeDeviceArea(PictureLeft, 38, 453, 199);
const QSize FullSize(520, 400);
// Placed at x 67 and DeviceTop, a picture of this size covers y 43 to 236.
const QSize DeviceSize(452, 194);
const int DeviceTop = 43;

// The text is padded on the left with spaces to four characters. Model 22624 gives "5860" in
// hexadecimal form and "22624" in decimal.
QString modelNumber(int model, bool hexModel)
{
    return QStringLiteral("%1").arg(model, 4, hexModel ? 16 : 10, QLatin1Char(' '));
}

QFont boldFont(const QFont &base, int pointSize)
{
    QFont font(base);
    font.setWeight(QFont::Bold);
    font.setPointSize(pointSize);
    return font;
}

void drawDevicePicture(QPainter &painter, const QString &number)
{
    // A full-size picture under the .bmp name wins; only its device area is used.
    const QPixmap full = zq5500fp_picture(QStringLiteral(":/zq%1fp_splash.bmp").arg(number));
    // Sizes must match exactly; a null pixmap, being 0 x 0, fails this test too and leads on to
    // the .png picture.
    if (full.size() == FullSize) {
        painter.drawPixmap(FullSizeDeviceArea.topLeft(), full.copy(FullSizeDeviceArea));
        return;
    }
    const QPixmap device = zq5500fp_picture(QStringLiteral(":/zq%1fp_splash.png").arg(number));
    if (device.size() == DeviceSize) {
        painter.drawPixmap(PictureLeft, DeviceTop, device);
        return;
    }
    // Without a fitting picture the splash keeps its texts and the bare background.
    std::fputs("The size of the image of the device, that is to be used in the splash screen, is not as required!!!\n",
               stdout);
    std::fflush(stdout);
}

} // namespace

zq5500fp_splashLabel::zq5500fp_splashLabel(float scale, int margin, int model, bool hexModel, const QString &copyright,
                                           const QString &description)
    : QPixmap(zq5500fp_picture(QStringLiteral(":/fp_splash.png")))
{
    QPainter painter;
    if (isNull() || !painter.begin(this)) {
        qWarning("The splash background :/fp_splash.png is not available; zq_initResources() not called?");
        return;
    }

    const QFont titleFont = boldFont(painter.font(), int(scale * 18.0));
    const QFont descriptionFont = boldFont(painter.font(), int(scale * 12.0));
    const QFont noticeFont = boldFont(painter.font(), 8);
    const int h18 = QFontMetrics(titleFont, this).height();
    const int h8 = QFontMetrics(noticeFont, this).height();

    // The margin is taken off both sides of the device area: 20 gives texts from x 87, 413 wide.
    const int x = margin + 67;
    const int w = 453 - 2 * margin;
    const QString number = modelNumber(model, hexModel);

    painter.setFont(titleFont);
    painter.drawText(QRect(x, TextTop + h18 / 2, w, h18), Qt::AlignHCenter | Qt::AlignVCenter,
                     zq5500fp_cardName(number));

    painter.setFont(descriptionFont);
    painter.drawText(QRect(x, TextTop + 2 * h18, w, 164 - 2 * h18 - 3 * h8),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, description);

    painter.setFont(noticeFont);
    painter.drawText(QRect(x, 400 - 2 * h8, w, h8), Qt::AlignHCenter | Qt::AlignVCenter, copyright);

    drawDevicePicture(painter, number);
    painter.end();
}

zq5500fp_splashLabel::~zq5500fp_splashLabel() = default;

QPixmap zq5500fp_genFC::splashPixmap() const
{
    QString edited = description();
    // The space in the pattern leaves an "FC" at the very start of the description unchanged.
    edited.replace(QStringLiteral(" FC"), QStringLiteral(" Function Card"), Qt::CaseSensitive);
    const zq5500fp_splashLabel label(1.0f, 20, model, true, copyright(), edited);
    // Copies just the pixmap part of the label; the image data is shared, so it outlives the local
    // object.
    return QPixmap(label);
}
