// Answers the modal boxes and dialogs that the code under test opens: it waits for
// QApplication::activeModalWidget(), records the title and text it shows, and clicks the button
// with the queued text (or presses Escape). Answers are taken in order, so nested boxes can be
// answered by queueing several.
//
// It never leaves a box open for the test to hang on. While it lives, a box that opens with no
// answer queued for it fails the running test at once, naming the box (class, title, text,
// buttons), and is closed; so is a box that an act() action left open, and a box that no queued
// answer fits (a mistyped button text, a box the test did not expect) once it has stayed open a
// moment, and the box on screen when a queued answer still waits after its deadline. From the
// first failure on it closes every box that opens.
//
// Boxes open when the answerer is made or an answer is queued, and dialogs handed to leave(), are
// the test's own: it drives them itself.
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
class QEvent;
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
    // A dialog that the test opens and drives itself (a configuration dialog shown by a button):
    // the answerer leaves it alone whenever it is open.
    void leave(QWidget *dialog);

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
    // Fails the test with reason and what is on screen, and closes box (the modal box when null).
    void giveUp(const QString &reason, QWidget *box = nullptr);
    void closeUnanswered(QWidget *box, const QString &why);
    QString onScreen() const;
    bool wasThere(const QWidget *box) const;
    void noteOpen();
    bool eventFilter(QObject *watched, QEvent *event) override;

    QList<Answer> m_queue;
    QTimer *m_timer;
    QPointer<QWidget> m_lastAnswered;
    // Boxes already open when the answerer was made or an answer was queued, and the dialogs
    // handed to leave(): the test itself drives those, so they are never answered or closed.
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
