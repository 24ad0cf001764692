// A window's place (its frame's position and its size) as the preferences keep it, and where a
// stored place goes on the screens there are now: on the screen it overlaps most, moved and cut
// to lie inside that screen's available area; a place on no screen goes to the middle of the
// primary screen. A screen that was there when the place was stored may be gone.
#ifndef APP_ZQ7260FP_WINDOWPLACE_H
#define APP_ZQ7260FP_WINDOWPLACE_H

#include <QRect>
#include <QVector>

class QWidget;

class zq7260fp_windowPlace
{
public:
    // Where saved goes within the available areas of the screens (the primary first); saved
    // itself when there is no screen, a null rect when saved is not valid.
    static QRect fit(const QRect &saved, const QVector<QRect> &areas);
    // The available areas of the screens there are now, the primary first.
    static QVector<QRect> screenAreas();

    // The window's frame position and size.
    static QRect of(const QWidget *window);
    // Moves and resizes window to saved, fitted to the screens; nothing when saved is null.
    static void restore(QWidget *window, const QRect &saved);
};

#endif // APP_ZQ7260FP_WINDOWPLACE_H
