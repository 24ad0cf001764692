// Answers the modal boxes and dialogs that the code under test opens: it waits for
// QApplication::activeModalWidget(), records the title and text it shows, and clicks the button
// with the queued text (or presses Escape). Answers are taken in order, so nested boxes can be
// answered by queueing several.
#ifndef TESTS_SUPPORT_BOXANSWERER_H
#define TESTS_SUPPORT_BOXANSWERER_H

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QTimer;
class QWidget;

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

    QList<Seen> seen;
    int pending() const { return m_queue.size(); }
    // Processes events until every queued answer was given or timeoutMs passed.
    bool waitDone(int timeoutMs = 5000);

private:
    void poll();

    struct Answer
    {
        QString button;
        bool escape = false;
        std::function<void(QWidget *)> action;
    };
    QList<Answer> m_queue;
    QTimer *m_timer;
    QPointer<QWidget> m_lastAnswered;
};

#endif // TESTS_SUPPORT_BOXANSWERER_H
