/*
 * Opens the stored menu on context-menu events and leaves other events to QPushButton.
 */
#include "zq5500fp_digitCtrl_pushButton.h"

#include <QCursor>
#include <QEvent>
#include <QMenu>

zq5500fp_newPushButton::zq5500fp_newPushButton(QWidget *parent)
    : QPushButton(parent)
{ }

bool zq5500fp_newPushButton::event(QEvent *event)
{
    if (m_menu && event->type() == QEvent::ContextMenu) {
        event->accept();
        // Blocks in a nested event loop until the menu closes.
        m_menu->exec(QCursor::pos());
        return true;
    }
    return QPushButton::event(event);
}
