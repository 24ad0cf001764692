#include "boxanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

static QString plainText(QString text)
{
    return text.remove(QLatin1Char('&'));
}

BoxAnswerer::BoxAnswerer(QObject *parent)
    : QObject(parent), m_timer(new QTimer(this))
{
    m_timer->setInterval(5);
    connect(m_timer, &QTimer::timeout, this, &BoxAnswerer::poll);
    m_timer->start();
}

BoxAnswerer::~BoxAnswerer() = default;

void BoxAnswerer::answer(const QString &buttonText)
{
    Answer a;
    a.button = buttonText;
    m_queue.append(a);
}

void BoxAnswerer::escape()
{
    Answer a;
    a.escape = true;
    m_queue.append(a);
}

void BoxAnswerer::act(const std::function<void(QWidget *)> &action)
{
    Answer a;
    a.action = action;
    m_queue.append(a);
}

bool BoxAnswerer::waitDone(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!m_queue.isEmpty() && clock.elapsed() < timeoutMs)
        QTest::qWait(5);
    return m_queue.isEmpty();
}

void BoxAnswerer::poll()
{
    if (m_queue.isEmpty())
        return;
    QWidget *box = QApplication::activeModalWidget();
    if (!box || !box->isVisible() || qobject_cast<QProgressDialog *>(box))
        return;
    // A box is answered once; wait for the next one while it is still closing.
    if (box == m_lastAnswered)
        return;

    const Answer next = m_queue.first();
    QAbstractButton *target = nullptr;
    Seen record;
    record.title = box->windowTitle();
    record.className = QString::fromLatin1(box->metaObject()->className());
    if (auto *messageBox = qobject_cast<QMessageBox *>(box)) {
        record.text = messageBox->text();
        if (messageBox->defaultButton())
            record.defaultButton = plainText(messageBox->defaultButton()->text());
    }
    const QList<QAbstractButton *> buttons = box->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (!button->isVisible())
            continue;
        const QString text = plainText(button->text());
        record.buttons.append(text);
        if (auto *push = qobject_cast<QPushButton *>(button)) {
            if (record.defaultButton.isEmpty() && push->isDefault())
                record.defaultButton = text;
        }
        if (!next.escape && !next.action && !target && text == next.button)
            target = button;
    }
    if (!next.escape && !next.action && !target)
        return; // not the box this answer is meant for (yet)

    m_queue.removeFirst();
    seen.append(record);
    m_lastAnswered = box;
    if (next.escape)
        QTest::keyClick(box, Qt::Key_Escape);
    else if (next.action)
        next.action(box);
    else
        target->click();
}
