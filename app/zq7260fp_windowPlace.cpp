/*
 * Puts a stored window rectangle back on the present screens. Restoring runs the same pure
 * geometry twice, first to choose the size, then to place the size the window really took.
 */
#include "zq7260fp_windowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QRect zq7260fp_windowPlace::fit(const QRect &saved, const QVector<QRect> &areas)
{
    if (!saved.isValid())
        return QRect();
    int best = -1;
    qint64 bestOverlap = 0;
    for (int i = 0; i < areas.size(); ++i) {
        const QRect overlap = areas.at(i).intersected(saved);
        const qint64 size = overlap.isValid() ? qint64(overlap.width()) * overlap.height() : 0;
        // Strictly greater, so a tie keeps the earlier area and zero overlap leaves best at -1.
        if (size > bestOverlap) {
            best = i;
            bestOverlap = size;
        }
    }
    if (areas.isEmpty() || !areas.first().isValid())
        return saved;
    const bool onNoScreen = best < 0;
    const QRect area = areas.at(onNoScreen ? 0 : best);
    // Cutting the size first keeps the upper bounds below from falling under the lower ones, as
    // qBound requires. In an area from 0 to 1920, a 400 wide window saved at x 1800 moves to 1520.
    const QSize size = saved.size().boundedTo(area.size());
    if (onNoScreen)
        return QRect(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2,
                     size.width(), size.height());
    const int x = qBound(area.left(), saved.x(), area.left() + area.width() - size.width());
    const int y = qBound(area.top(), saved.y(), area.top() + area.height() - size.height());
    return QRect(QPoint(x, y), size);
}

QVector<QRect> zq7260fp_windowPlace::screenAreas()
{
    QVector<QRect> areas;
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (primary)
        areas.append(primary->availableGeometry());
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (screen != primary)
            areas.append(screen->availableGeometry());
    }
    return areas;
}

QRect zq7260fp_windowPlace::of(const QWidget *window)
{
    // pos() includes the frame and size() does not, matching the move() and resize() in restore.
    return QRect(window->pos(), window->size());
}

void zq7260fp_windowPlace::restore(QWidget *window, const QRect &saved)
{
    const QVector<QRect> areas = screenAreas();
    const QRect place = fit(saved, areas);
    if (!place.isValid())
        return;
    window->resize(place.size());
    // The window's smallest size may be larger than the place: it is kept inside as far as it fits.
    window->move(fit(QRect(place.topLeft(), window->size()), areas).topLeft());
}
