// Draws the pictures compiled into the panel. Each function returns one picture at its final
// size; picture() maps a resource name to its drawing.
#ifndef TOOLS_IMAGEGEN_IMAGEGEN_H
#define TOOLS_IMAGEGEN_IMAGEGEN_H

#include <QColor>
#include <QImage>
#include <QPair>
#include <QString>
#include <QVector>

class QByteArray;
class QFont;
class QPainter;
class QPointF;

namespace imagegen {

struct Picture
{
    QString name; // file name inside resources/, also the resource path after ":/"
    QImage image;
};

// Every compiled-in picture, in the order of the resource file.
QVector<Picture> resourcePictures();
// Device pictures of made-up models for the splash tests (sizes right and wrong, .bmp and .png).
QVector<Picture> testPictures();
QVector<Picture> desktopPictures();

// Splash (imagegen_splash.cpp)
QImage splashBackground(); // 520 x 400; device area (67, 38) 453 x 199 left plain
QImage cardPicture();      // 452 x 194, the function card seen from above

// Window icons (imagegen_icons.cpp)
QImage cardIcon(int size); // 16, 32, 48 (and larger for the desktop): the card's own window icon
QImage familyIcon();       // 16 x 16 common window icon of the family's panels

// Small button icons (imagegen_buttons.cpp)
QImage startIcon();
QImage startContIcon();
QImage stopIcon();
QImage helpIcon();

// Logos and the About picture (imagegen_logos.cpp)
QImage makerLogo();    // 86 x 84
QImage vxiLogo();      // 146 x 84
QImage lxiLogo();      // 121 x 84
QImage aboutPicture(); // 110 x 345
// The maker's mark: a ring holding a "T" whose stem is a pulse, on a navy ground.
void drawMakerMark(QPainter &p, const QPointF &centre, double radius);

// Paints rows (height strings of width characters) pixel for pixel: each character that the
// table names gets its colour, every other one stays transparent.
QImage pixelMap(const char *const rows[], int width, int height, const QVector<QPair<char, QColor>> &colours);

// The family's sans-serif face at a pixel size, bold unless told otherwise.
QFont pictureFont(int pixelSize, bool bold = true);

// Writes pictures into folder, .bmp names as BMP and .png names as PNG; false on the first failure.
// PNG pictures without a colour table are written by unfilteredPng.
bool writePictures(const QVector<Picture> &pictures, const QString &folder);

// A PNG file of image, 8-bit RGB or RGBA (with an alpha channel), whose rows carry no filter
// (imagegen_png.cpp).
QByteArray unfilteredPng(const QImage &image);

// Previews of the compiled-in pictures as a user sees them (imagegen_preview.cpp).
QImage contactSheet();
QImage splashPreview();

} // namespace imagegen

#endif // TOOLS_IMAGEGEN_IMAGEGEN_H
