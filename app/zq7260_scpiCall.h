// One command being executed: what a handler reads its parameters through and answers through.
// Every reader checks its parameter, and on a bad one puts the error in the session's queue and
// returns false; the handler then returns without acting.
#ifndef APP_ZQ7260_SCPICALL_H
#define APP_ZQ7260_SCPICALL_H

#include "zq7260_scpiParser.h"

#include <QByteArray>
#include <QVector>

#include <initializer_list>

class zq7260_scpiSession;

class zq7260_scpiCall
{
public:
    // A numeric parameter's range, its default (DEF), and its unit ("S", "V", "HZ"; null: none).
    // MIN and MAX give the range's ends.
    struct Range
    {
        double min;
        double max;
        double def;
        const char *unit = nullptr;
    };

    zq7260_scpiCall(zq7260_scpiSession *session, const zq7260_scpiParser::Unit &unit, const QVector<int> &suffixes);

    zq7260_scpiSession *session() const { return m_session; }
    const zq7260_scpiParser::Unit &unit() const { return m_unit; }
    int parameterCount() const;
    // The numeric suffix of header node n (1 where none was written).
    int suffix(int node) const { return m_suffixes.value(node, 1); }

    [[nodiscard]] bool number(int i, const Range &range, double *value) const;
    // A number rounded to the nearest integer, in the range.
    [[nodiscard]] bool integer(int i, const Range &range, qint64 *value) const;
    // Character data matched against forms such as "REAL" or "ASCii" (short or long form): the
    // index of the form.
    [[nodiscard]] bool choice(int i, std::initializer_list<const char *> forms, int *index) const;
    [[nodiscard]] bool boolean(int i, bool *value) const;
    [[nodiscard]] bool channels(int i, QVector<int> *channels) const;
    [[nodiscard]] bool string(int i, QByteArray *text) const;

    // Response data of a query: text as it is sent.
    void reply(const QByteArray &text);
    // Values in the session's FORMat:DATA and FORMat:BORDer.
    void replyValues(const double *values, int count);
    void error(int code, const QByteArray &detail = QByteArray()) const;
    // The command cannot complete yet (*OPC? during an acquisition): the session stops here and
    // runs it again when the server is told that operations completed.
    void wait() { m_waiting = true; }
    bool isWaiting() const { return m_waiting; }
    const QByteArray &response() const { return m_response; }

    // Whether character data matches a form's short or long form (forms as in the table).
    static bool matches(const QByteArray &upper, const char *form);

private:
    zq7260_scpiSession *m_session;
    const zq7260_scpiParser::Unit &m_unit;
    QVector<int> m_suffixes;
    QByteArray m_response;
    bool m_waiting = false;
};

#endif // APP_ZQ7260_SCPICALL_H
