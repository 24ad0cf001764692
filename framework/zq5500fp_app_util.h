// Small helpers of the panel frame shared by its windows and dialogs.
#ifndef FRAMEWORK_ZQ5500FP_APP_UTIL_H
#define FRAMEWORK_ZQ5500FP_APP_UTIL_H

#include <cstddef>

class QIcon;
class QPixmap;
class QString;
class QWidget;

// Gives widget the same text as what's-this and as tool tip.
void zq5500fp_setHelp(QWidget *widget, const QString &text);

// The text that a driver or a library wrote into a buffer of size bytes: up to its first NUL and
// never past the buffer's end, even when the writer left it unterminated. The first decodes it in
// the local 8-bit encoding, the second as Latin-1 (the encoding of VISA resource names).
QString zq5500fp_bufferText(const char *buffer, std::size_t size);
QString zq5500fp_bufferLatin1(const char *buffer, std::size_t size);

// "Zentrix <model>", the name of a card of the family.
QString zq5500fp_cardName(const QString &model);

// The card's name followed by suffix, e.g. " SFP: Select Function Card": the title of the
// family's windows, dialogs and message boxes.
QString zq5500fp_windowTitle(const QString &model, const QString &suffix);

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
