/*
 * Keeps a session's errors in order of arrival and formats them as SCPI answers. Details are
 * cleaned and shortened when they are stored, and the standard text for the code is added when an
 * entry is read. The queue is bounded: its last place is reserved for the overflow entry, so a
 * client that never reads its errors cannot make it grow.
 */
#include "zq7260_scpiErrorQueue.h"

const char *zq7260_scpiErrorQueue::busyDetail()
{
    return "another client controls the card";
}

QByteArray zq7260_scpiErrorQueue::text(int code)
{
    switch (code) {
    case 0:
        return "No error";
    case -100:
        return "Command error";
    case -101:
        return "Invalid character";
    case -102:
        return "Syntax error";
    case -103:
        return "Invalid separator";
    case -104:
        return "Data type error";
    case -108:
        return "Parameter not allowed";
    case -109:
        return "Missing parameter";
    case -113:
        return "Undefined header";
    case -114:
        return "Header suffix out of range";
    case -131:
        return "Invalid suffix";
    case -138:
        return "Suffix not allowed";
    case -150:
        return "String data error";
    case -200:
        return "Execution error";
    case -221:
        return "Settings conflict";
    case -222:
        return "Data out of range";
    case -223:
        return "Too much data";
    case -224:
        return "Illegal parameter value";
    case -230:
        return "Data corrupt or stale";
    case -240:
        return "Hardware error";
    case -350:
        return "Queue overflow";
    case -363:
        return "Input buffer overrun";
    case -410:
        return "Query INTERRUPTED";
    default:
        return "Error";
    }
}

QByteArray zq7260_scpiErrorQueue::shown(const QByteArray &detail)
{
    // A detail may quote what a client sent: printable ASCII only, and short.
    QByteArray text = detail.left(80);
    // Bytes above 126 are replaced whether char is signed or not: as signed values they fall below
    // 32.
    for (char &c : text) {
        if (c < 32 || c > 126)
            c = '?';
    }
    if (detail.size() > text.size())
        text += "...";
    return text;
}

// Returns whether the error itself was stored. With a capacity of 3, two errors would be kept, the
// third replaced by -350 and the fourth dropped.
bool zq7260_scpiErrorQueue::push(int code, const QByteArray &detail)
{
    if (m_entries.size() >= capacity)
        return false; // the overflow entry stands for every error after it
    if (m_entries.size() == capacity - 1) {
        m_entries.append({-350, QByteArray()});
        return false;
    }
    m_entries.append({code, shown(detail)});
    return true;
}

// Removes the oldest entry. An empty queue is a normal answer with code 0, so a client can read
// until it sees 0.
QByteArray zq7260_scpiErrorQueue::pop()
{
    if (m_entries.isEmpty())
        return "0,\"No error\"";
    const Entry e = m_entries.takeFirst();
    return entry(e.code, e.detail);
}

// Code -224 with the detail abc gives -224,"Illegal parameter value;abc".
QByteArray zq7260_scpiErrorQueue::entry(int code, const QByteArray &detail)
{
    QByteArray message = text(code);
    if (!detail.isEmpty())
        message += ';' + detail;
    // A string response doubles its quotes.
    message.replace('"', "\"\"");
    return QByteArray::number(code) + ",\"" + message + '"';
}
