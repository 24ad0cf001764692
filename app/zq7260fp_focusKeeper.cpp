#include "zq7260fp_focusKeeper.h"

#include <QApplication>
#include <QEvent>
#include <QScopedValueRollback>
#include <QWidget>

zq7260fp_focusKeeper::zq7260fp_focusKeeper(QWidget *window, QWidget *refuge)
    : QObject(window)
    , m_window(window)
    , m_refuge(refuge)
{
    connect(qApp, &QApplication::focusChanged, this, &zq7260fp_focusKeeper::focusChanged);
}

void zq7260fp_focusKeeper::moveFocus(QWidget *widget)
{
    const QScopedValueRollback<bool> moving(m_moving, true);
    widget->setFocus(Qt::OtherFocusReason);
}

void zq7260fp_focusKeeper::displace(QWidget *widget)
{
    forgetDisplaced();
    m_displaced = widget;
    widget->installEventFilter(this);
    m_refuge->installEventFilter(this);
    moveFocus(m_refuge);
}

void zq7260fp_focusKeeper::forgetDisplaced()
{
    if (m_displaced)
        m_displaced->removeEventFilter(this);
    if (m_refuge)
        m_refuge->removeEventFilter(this);
    m_displaced = nullptr;
}

void zq7260fp_focusKeeper::focusChanged(QWidget *old, QWidget *now)
{
    if (m_moving || !m_refuge)
        return;
    const bool oldHere = old && old->window() == m_window;
    const bool nowHere = now && now->window() == m_window;
    if (oldHere && !nowHere) {
        m_lastFocus = old;
        return;
    }
    if (!oldHere && nowHere) {
        // Back in the window: Qt gives the focus to the widget that holds it in the window, which
        // is another one when the one left was disabled in the meantime.
        QWidget *left = m_lastFocus;
        m_lastFocus = nullptr;
        if (!left || left == now || left->window() != m_window)
            return;
        if (left->isEnabled() && left->isVisible())
            moveFocus(left);
        else
            displace(left);
        return;
    }
    if (!oldHere || !nowHere)
        return;
    // A widget that loses the focus while it is disabled lost it to the disabling.
    if (!old->isEnabled() && old != m_refuge) {
        displace(old);
        return;
    }
    // The user moved the focus on: nothing waits any more.
    if (m_displaced && old == m_refuge && now != m_displaced)
        forgetDisplaced();
}

bool zq7260fp_focusKeeper::eventFilter(QObject *object, QEvent *event)
{
    // A click or a key in the refuge: the user works there now, and the focus stays.
    if (object == m_refuge && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)) {
        forgetDisplaced();
        return QObject::eventFilter(object, event);
    }
    if (event->type() == QEvent::EnabledChange && object == m_displaced && m_displaced->isEnabled()) {
        QWidget *widget = m_displaced;
        forgetDisplaced();
        // While the window is not active the focus it will have is its focus widget.
        const bool active = m_window->isActiveWindow();
        const bool waiting = m_refuge && (active ? m_refuge->hasFocus() : m_window->focusWidget() == m_refuge);
        if (waiting && widget->isVisible()) {
            moveFocus(widget);
            if (!active)
                m_lastFocus = widget;
        }
    }
    return QObject::eventFilter(object, event);
}
