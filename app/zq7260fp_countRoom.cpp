/*
 * Sets a label's text and raises its minimum width to fit, remembering measured texts to skip the
 * size hint next time.
 */
#include "zq7260fp_countRoom.h"

#include <QEvent>
#include <QLabel>

#include <algorithm>

zq7260fp_countRoom::zq7260fp_countRoom(QLabel *label)
    : QObject(label)
    , m_label(label)
{
    label->installEventFilter(this);
}

zq7260fp_countRoom *zq7260fp_countRoom::of(QLabel *label)
{
    auto *room = label->findChild<zq7260fp_countRoom *>(QString(), Qt::FindDirectChildrenOnly);
    // The constructor makes the room a child of the label, so the next lookup finds it.
    return room ? room : new zq7260fp_countRoom(label);
}

void zq7260fp_countRoom::show(const QString &text)
{
    m_label->setText(text);
    if (m_measured.contains(text))
        return;
    if (m_measured.size() >= MaxTexts)
        m_measured.clear();
    // The hint is for the text just set; the maximum keeps the room from shrinking.
    m_label->setMinimumWidth(std::max(m_label->minimumWidth(), m_label->sizeHint().width()));
    m_measured.insert(text);
}

bool zq7260fp_countRoom::eventFilter(QObject *watched, QEvent *event)
{
    // Another font or style gives each text another width.
    if (watched == m_label && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        m_measured.clear();
    // The base returns false, so the label still handles the event.
    return QObject::eventFilter(watched, event);
}
