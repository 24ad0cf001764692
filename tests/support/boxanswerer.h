// Answers the modal boxes and dialogs that the code under test opens: it waits for
// QApplication::activeModalWidget(), records the title and text it shows, and clicks the button
// with the queued text (or presses Escape). Answers are taken in order, so nested boxes can be
// answered by queueing several.
//
// It gives up rather than leave a test hanging: when a box that no queued answer fits stays open
// (a box that opened after the answer was queued; a mistyped button text, an unexpected box), or
// a queued answer still waits after its deadline, it fails the running test with what was on
// screen (class, title, text, buttons), closes that box, and from then on closes every box that
// opens. When a check fails inside an act() action, the box it left open is closed.
#ifndef TESTS_SUPPORT_BOXANSWERER_H
#define TESTS_SUPPORT_BOXANSWERER_H

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QTimer;
class QWidget;

namespace zqtest {

class BoxAnswerer : public QObject
{
    Q_OBJECT

public:
    struct Seen
    {
        QString title;
        QString text;          // QMessageBox::text(), or empty for other dialogs
        QString className;     // the box's class, e.g. "QMessageBox"
        QStringList buttons;   // the texts of its visible buttons, mnemonics removed
        QString defaultButton; // the default button's text, if any
    };

    explicit BoxAnswerer(QObject *parent = nullptr);
    ~BoxAnswerer() override;

    // Click the button whose text (without '&') is buttonText in the next modal widget that has one.
    void answer(const QString &buttonText);
    // Press Escape in the next modal box or dialog (progress dialogs are skipped).
    void escape();
    // Run action on the next modal widget (not a progress dialog); it must close the widget itself.
    void act(const std::function<void(QWidget *)> &action);

    // How long the first queued answer may wait for its box before the answerer gives up
    // (20 s unless set), counted from when it was queued or the answer before it was given.
    void setDeadline(int ms) { m_deadlineMs = ms; }

    QList<Seen> seen;
    int pending() const { return m_queue.size(); }
    // What made the answerer give up or close a box, one line each; empty while all went well.
    const QStringList &failures() const { return m_failures; }
    // Processes events until every queued answer was given or timeoutMs passed. False, with a
    // warning naming the waiting answer and what is on screen, when one was not given or the
    // answerer gave up.
    bool waitDone(int timeoutMs = 5000);

    // A box as a line of text: class "title" (text) [buttons].
    static QString describe(const Seen &box);

private:
    struct Answer
    {
        QString button;
        bool escape = false;
        std::function<void(QWidget *)> action;
        QString describe() const;
    };

    void enqueue(const Answer &answer);
    void poll();
    void give(QWidget *box, const Answer &next, QAbstractButton *target, const Seen &record);
    void giveUp(const QString &reason);
    void closeUnanswered(QWidget *box, const QString &why);
    QString onScreen() const;
    bool wasThere(const QWidget *box) const;

    QList<Answer> m_queue;
    QTimer *m_timer;
    QPointer<QWidget> m_lastAnswered;
    // Boxes already open when an answer was queued: the test itself drives those, so they are
    // never taken for a box that no answer fits.
    QList<QPointer<QWidget>> m_alreadyThere;
    QPointer<QWidget> m_unfitting;
    QElapsedTimer m_unfittingSince;
    QElapsedTimer m_firstWaiting;
    int m_deadlineMs = 20000;
    int m_acting = 0;
    bool m_gaveUp = false;
    QStringList m_failures;
};

} // namespace zqtest

#endif // TESTS_SUPPORT_BOXANSWERER_H
