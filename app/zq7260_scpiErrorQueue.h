// The SCPI error queue: errors in the order they happened, each with its standard number and text
// and an optional detail. It holds at most capacity entries; when it is full, the newest entry
// is replaced by -350 "Queue overflow", as SCPI asks, so that the oldest errors are kept.
#ifndef APP_ZQ7260_SCPIERRORQUEUE_H
#define APP_ZQ7260_SCPIERRORQUEUE_H

#include <QByteArray>
#include <QVector>

class zq7260_scpiErrorQueue
{
public:
    static constexpr int capacity = 32;

    // The device-specific error a client gets for a command that would change the card while
    // another client controls it: -200 "Execution error" with this detail.
    static constexpr int busyError = -200;
    static const char *busyDetail();

    // The standard text of an error number; "Error" for a number without one.
    static QByteArray text(int code);

    // False when the queue was full: the error is lost and -350 stands for it.
    bool push(int code, const QByteArray &detail = QByteArray());
    // An entry as SYSTem:ERRor? answers it: <code>,"<text>[;<detail>]".
    static QByteArray entry(int code, const QByteArray &detail);
    // A detail as the queue keeps it: printable ASCII, at most 80 characters of it.
    static QByteArray shown(const QByteArray &detail);

    // The oldest entry as SYSTem:ERRor? answers it and removes it: 0,"No error" when empty.
    QByteArray pop();
    int count() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    void clear() { m_entries.clear(); }

private:
    struct Entry
    {
        int code;
        QByteArray detail;
    };
    QVector<Entry> m_entries;
};

#endif // APP_ZQ7260_SCPIERRORQUEUE_H
