// Small helpers of the panel frame shared by its windows and dialogs.
#ifndef FRAMEWORK_ZQ5500FP_APP_UTIL_H
#define FRAMEWORK_ZQ5500FP_APP_UTIL_H

class QIcon;
class QPixmap;
class QString;
class QWidget;

// Moves widget so that it is centred in the available area of the first screen. The offsets of
// that area are not added, so a window larger than the area gets negative coordinates.
void centerWindow(QWidget *widget);

// A compiled-in picture (":/name.png" or ":/name.bmp"), read by the decoder that its suffix names;
// null when there is no such picture or it cannot be read. Pictures read once are kept in the
// pixmap cache, as QPixmap(name) keeps them.
QPixmap zq5500fp_picture(const QString &name);

// The common 16 x 16 window icon of the family's panels and connection dialogs.
QIcon zq5500fp_windowIcon();

#endif // FRAMEWORK_ZQ5500FP_APP_UTIL_H
