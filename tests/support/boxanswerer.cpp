#include "boxanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace zqtest {

namespace {

// How long a box that opened while an answer waits, and that the answer does not fit, may stay
// open before the answerer gives up: time for whatever else answers it (a sweeper of the test's
// own) and for a box still filling in its buttons.
constexpr int UnfittingGraceMs = 2000;

QString plainText(QString text)
{
    return text.remove(QLatin1Char('&'));
}

bool isBox(const QWidget *widget)
{
    return widget && widget->isVisible() && !qobject_cast<const QProgressDialog *>(widget);
}

BoxAnswerer::Seen record(const QWidget *box)
{
    BoxAnswerer::Seen seen;
    seen.title = box->windowTitle();
    seen.className = QString::fromLatin1(box->metaObject()->className());
    if (const auto *messageBox = qobject_cast<const QMessageBox *>(box)) {
        seen.text = messageBox->text();
        if (messageBox->defaultButton())
            seen.defaultButton = plainText(messageBox->defaultButton()->text());
    }
    const QList<QAbstractButton *> buttons = box->findChildren<QAbstractButton *>();
    for (const QAbstractButton *button : buttons) {
        if (!button->isVisible())
            continue;
        const QString text = plainText(button->text());
        seen.buttons.append(text);
        if (const auto *push = qobject_cast<const QPushButton *>(button)) {
            if (seen.defaultButton.isEmpty() && push->isDefault())
                seen.defaultButton = text;
        }
    }
    return seen;
}

void closeBox(QWidget *box)
{
    if (auto *dialog = qobject_cast<QDialog *>(box))
        dialog->reject(); // closes a message box without an Escape button too
    else
        box->close();
    // A box that refuses to be rejected or closed is hidden, which ends its exec() too.
    if (box->isVisible())
        box->hide();
}

// Fails the running test function with message; outside one it can only be said.
void fail(const QString &message)
{
    if (QTest::currentTestFunction())
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
    else
        qWarning("%s", qPrintable(message));
}

} // namespace

BoxAnswerer::BoxAnswerer(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(5);
    connect(m_timer, &QTimer::timeout, this, &BoxAnswerer::poll);
    m_timer->start();
    // A box already open belongs to the test that made the answerer.
    noteOpen();
}

BoxAnswerer::~BoxAnswerer() = default;

QString BoxAnswerer::describe(const Seen &box)
{
    QString line = QStringLiteral("%1 \"%2\"").arg(box.className, box.title);
    if (!box.text.isEmpty())
        line += QStringLiteral(" (%1)").arg(QString(box.text).replace(QLatin1Char('\n'), QLatin1String("\\n")));
    return line + QStringLiteral(" [%1]").arg(box.buttons.join(QLatin1String(", ")));
}

QString BoxAnswerer::Answer::describe() const
{
    if (escape)
        return QStringLiteral("Escape");
    if (action)
        return QStringLiteral("an action");
    return QStringLiteral("the button \"%1\"").arg(button);
}

void BoxAnswerer::answer(const QString &buttonText)
{
    Answer a;
    a.button = buttonText;
    enqueue(a);
}

void BoxAnswerer::escape()
{
    Answer a;
    a.escape = true;
    enqueue(a);
}

void BoxAnswerer::act(const std::function<void(QWidget *)> &action)
{
    Answer a;
    a.action = action;
    enqueue(a);
}

void BoxAnswerer::enqueue(const Answer &answer)
{
    if (m_queue.isEmpty())
        m_firstWaiting.start();
    noteOpen();
    m_queue.append(answer);
}

void BoxAnswerer::noteOpen()
{
    QWidget *open = QApplication::activeModalWidget();
    if (isBox(open) && !wasThere(open))
        m_alreadyThere.append(open);
}

void BoxAnswerer::leave(QWidget *dialog)
{
    if (dialog && !wasThere(dialog))
        m_alreadyThere.append(dialog);
}

bool BoxAnswerer::eventFilter(QObject *watched, QEvent *event)
{
    // The box answered last is left alone only until it closes: shown again, it is a new box.
    if (event->type() == QEvent::Hide && watched == m_lastAnswered) {
        watched->removeEventFilter(this);
        m_lastAnswered = nullptr;
    }
    return QObject::eventFilter(watched, event);
}

bool BoxAnswerer::wasThere(const QWidget *box) const
{
    for (const QPointer<QWidget> &there : m_alreadyThere) {
        if (there == box)
            return true;
    }
    return false;
}

QString BoxAnswerer::onScreen() const
{
    QStringList boxes;
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible())
        boxes.append(describe(record(modal)));
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (const QWidget *window : windows) {
        if (window != modal && window->isVisible() && qobject_cast<const QDialog *>(window))
            boxes.append(describe(record(window)));
    }
    return boxes.isEmpty() ? QStringLiteral("no box or dialog") : boxes.join(QLatin1String("; "));
}

bool BoxAnswerer::waitDone(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!m_queue.isEmpty() && !m_gaveUp && clock.elapsed() < timeoutMs)
        QTest::qWait(5);
    if (m_gaveUp) {
        qWarning("%s", qPrintable(m_failures.first()));
        return false;
    }
    if (!m_queue.isEmpty()) {
        qWarning("BoxAnswerer: %s was not given within %d ms (%d answers waiting); on screen: %s",
                 qPrintable(m_queue.first().describe()), timeoutMs, int(m_queue.size()), qPrintable(onScreen()));
        return false;
    }
    return true;
}

void BoxAnswerer::poll()
{
    QWidget *box = QApplication::activeModalWidget();
    if (!isBox(box))
        box = nullptr;
    if (m_gaveUp) {
        // The test has failed already: no box is left to block it.
        if (box && box != m_lastAnswered && !wasThere(box))
            closeUnanswered(box, QStringLiteral("closed after giving up"));
        return;
    }
    if (!m_queue.isEmpty() && m_firstWaiting.elapsed() > m_deadlineMs) {
        giveUp(QStringLiteral("%1 still waits after %2 ms").arg(m_queue.first().describe()).arg(m_deadlineMs));
        return;
    }
    // A box is answered once, and one the test drives itself is its own business.
    if (!box || box == m_lastAnswered || wasThere(box))
        return;
    if (m_queue.isEmpty()) {
        // Nothing will answer it: left open, it would hold the test until the suite's time-out.
        giveUp(QStringLiteral("a box opened with no answer queued for it"));
        return;
    }

    const Answer next = m_queue.first();
    const Seen seenBox = record(box);
    QAbstractButton *target = nullptr;
    if (!next.escape && !next.action) {
        const QList<QAbstractButton *> buttons = box->findChildren<QAbstractButton *>();
        for (QAbstractButton *button : buttons) {
            if (button->isVisible() && plainText(button->text()) == next.button) {
                target = button;
                break;
            }
        }
        if (!target) {
            // Not the box this answer is meant for (yet): it may still be filling in its buttons,
            // or the test's own sweeper may answer it.
            if (m_unfitting != box) {
                m_unfitting = box;
                m_unfittingSince.start();
            } else if (m_unfittingSince.elapsed() > UnfittingGraceMs) {
                giveUp(QStringLiteral("no queued answer fits the box that opened: %1 was queued").arg(next.describe()));
            }
            return;
        }
    }
    give(box, next, target, seenBox);
}

void BoxAnswerer::give(QWidget *box, const Answer &next, QAbstractButton *target, const Seen &seenBox)
{
    m_queue.removeFirst();
    m_firstWaiting.start();
    m_unfitting = nullptr;
    seen.append(seenBox);
    if (m_lastAnswered)
        m_lastAnswered->removeEventFilter(this);
    m_lastAnswered = box;
    box->installEventFilter(this);
    if (next.escape) {
        QTest::keyClick(box, Qt::Key_Escape);
    } else if (next.action) {
        const bool failedBefore = QTest::currentTestFailed();
        const QPointer<QWidget> acted(box);
        ++m_acting;
        next.action(box);
        --m_acting;
        if (!isBox(acted) || m_gaveUp)
            return;
        if (failedBefore || QTest::currentTestFailed()) {
            // A check that failed inside the action returned from it and left the box open.
            closeUnanswered(acted, QStringLiteral("closed after a check failed in the action on it"));
        } else {
            // An action that works closes its box; one still open would hold the test.
            giveUp(QStringLiteral("the action on it left the box open"), acted);
        }
    } else {
        target->click();
    }
}

void BoxAnswerer::closeUnanswered(QWidget *box, const QString &why)
{
    const QString line = QStringLiteral("BoxAnswerer: %1: %2").arg(why, describe(record(box)));
    m_failures.append(line);
    qWarning("%s", qPrintable(line));
    closeBox(box);
}

void BoxAnswerer::giveUp(const QString &reason, QWidget *box)
{
    QString message = QStringLiteral("BoxAnswerer gave up: %1; on screen: %2").arg(reason, onScreen());
    m_gaveUp = true;
    m_queue.clear();
    if (!box)
        box = QApplication::activeModalWidget();
    // Progress dialogs belong to the code under test and close themselves; a box being acted on
    // is the action's.
    if (isBox(box) && !(m_acting > 0 && box == m_lastAnswered)) {
        closeBox(box);
        message += QStringLiteral("; closed the first");
    }
    m_failures.append(message);
    fail(message);
}

} // namespace zqtest
