// The list of pictures and how they are written.
#include "imagegen.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImageWriter>
#include <QPainter>

#include <cstring>

namespace imagegen {

QFont pictureFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QImage pixelMap(const char *const rows[], int width, int height, const QVector<QPair<char, QColor>> &colours)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width && rows[y][x] != '\0'; ++x) {
            for (const auto &entry : colours) {
                if (entry.first == rows[y][x])
                    p.fillRect(x, y, 1, 1, entry.second);
            }
        }
    }
    return image;
}

QVector<Picture> resourcePictures()
{
    return {
        {QStringLiteral("fp_splash.png"), splashBackground()},
        {QStringLiteral("zq7260fp_splash.png"), cardPicture()},
        {QStringLiteral("zq7260fp16.bmp"), cardIcon(16)},
        {QStringLiteral("zq7260fp32.bmp"), cardIcon(32)},
        {QStringLiteral("zq7260fp48.bmp"), cardIcon(48)},
        {QStringLiteral("fp16.png"), familyIcon()},
        {QStringLiteral("tarvex-logo.bmp"), makerLogo()},
        {QStringLiteral("vxi-logo.bmp"), vxiLogo()},
        {QStringLiteral("lxi-logo.bmp"), lxiLogo()},
        {QStringLiteral("start.png"), startIcon()},
        {QStringLiteral("startcont.png"), startContIcon()},
        {QStringLiteral("stop.png"), stopIcon()},
        {QStringLiteral("help.png"), helpIcon()},
        {QStringLiteral("about.png"), aboutPicture()},
    };
}

QVector<Picture> desktopPictures()
{
    // The window icon again, as PNG files for the desktop's icon theme: the window sizes, and the
    // larger ones that menus, docks and software centres ask for (64 and up, drawn from the same
    // outlines as 32 and 48).
    QVector<Picture> pictures;
    for (const int size : {16, 32, 48, 64, 128, 256})
        pictures.append({QStringLiteral("zq7260fp-%1.png").arg(size), cardIcon(size)});
    return pictures;
}

namespace {

// A two-colour picture, stored with one bit a pixel to keep the test files small: colour 1 inside
// inner, colour 0 elsewhere.
QImage twoColour(const QSize &size, const QRect &inner, QRgb outside, QRgb inside)
{
    QImage image(size, QImage::Format_Mono);
    image.setColorTable({outside, inside});
    // fill() leaves the padding at the end of each line untouched; clear it all so that the
    // files come out the same every time.
    std::memset(image.bits(), 0, size_t(image.sizeInBytes()));
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x)
            image.setPixel(x, y, 1);
    }
    return image;
}

QImage plain(const QSize &size, QRgb colour)
{
    return twoColour(size, QRect(), colour, colour);
}

} // namespace

QVector<Picture> testPictures()
{
    const QRgb red = qRgb(0xff, 0x00, 0x00);
    const QRgb blue = qRgb(0x00, 0x00, 0xff);
    const QRgb green = qRgb(0x00, 0xff, 0x00);
    return {
        // Full-size .bmp next to a valid .png: only the .bmp's device area (blue) may show.
        {QStringLiteral("zq1234fp_splash.bmp"), twoColour(QSize(520, 400), QRect(67, 38, 453, 199), red, blue)},
        {QStringLiteral("zq1234fp_splash.png"), plain(QSize(452, 194), green)},
        // Only a .png one column short.
        {QStringLiteral("zq1235fp_splash.png"), plain(QSize(451, 194), green)},
        // A .bmp one column short, so the valid .png is used.
        {QStringLiteral("zq1236fp_splash.bmp"), plain(QSize(519, 400), red)},
        {QStringLiteral("zq1236fp_splash.png"), plain(QSize(452, 194), green)},
    };
}

bool writePictures(const QVector<Picture> &pictures, const QString &folder)
{
    if (!QDir().mkpath(folder)) {
        qWarning("cannot create %s", qPrintable(folder));
        return false;
    }
    for (const Picture &picture : pictures) {
        const QString path = QDir(folder).filePath(picture.name);
        const bool bmp = picture.name.endsWith(QLatin1String(".bmp"));
        // Pictures with a colour table are small palette files from Qt's writer.
        if (bmp || picture.image.colorCount() > 0) {
            QImageWriter writer(path, bmp ? "bmp" : "png");
            if (!writer.write(picture.image)) {
                qWarning("cannot write %s: %s", qPrintable(path), qPrintable(writer.errorString()));
                return false;
            }
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(unfilteredPng(picture.image)) < 0 || !file.flush()) {
            qWarning("cannot write %s: %s", qPrintable(path), qPrintable(file.errorString()));
            return false;
        }
    }
    return true;
}

} // namespace imagegen
