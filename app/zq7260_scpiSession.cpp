/*
 * Runs the messages of one client and keeps its status registers, error queue and output. A
 * message is parsed into units, and each is matched to a command, checked and handed to its
 * handler; the answers gather until the message ends and then become one output line. A handler
 * that has to wait suspends the message, and the server continues it through resume() once
 * operations complete. Errors from any of these steps pass through error(), which feeds both the
 * queue and the event status bits.
 */
#include "zq7260_scpiSession.h"

#include "zq7260_scpiCall.h"
#include "zq7260_scpiCommandTable.h"

zq7260_scpiSession::zq7260_scpiSession(const zq7260_scpiCommandTable *table)
    : m_table(table)
{ }

void zq7260_scpiSession::execute(const QByteArray &message)
{
    // A message given during a wait is dropped, not queued, so the caller has to hold it back
    // until the wait ends.
    if (isWaiting())
        return;
    if (m_running)
        return; // a handler cannot send a message
    m_units = zq7260_scpiParser::parse(message);
    m_answers.clear();
    m_next = 0;
    run();
}

void zq7260_scpiSession::resume()
{
    // Operations may complete in a handler of this very session: its message goes on by itself.
    if (!m_waiting || m_running)
        return;
    m_waiting = false;
    run();
}

void zq7260_scpiSession::run()
{
    m_running = true;
    for (int i = m_next; i < m_units.size(); ++i) {
        const zq7260_scpiParser::Unit &unit = m_units.at(i);
        if (unit.error) {
            error(unit.error, unit.errorDetail.isEmpty() ? unit.text : unit.errorDetail + "; " + unit.text);
            break;
        }
        const zq7260_scpiCommandTable::Match match = m_table->find(unit);
        if (!match.command) {
            error(match.error, match.detail.isEmpty() ? unit.text : match.detail + "; " + unit.text);
            break;
        }
        const zq7260_scpiCommandTable::Command &command = *match.command;
        if (unit.parameters.size() > command.maxParameters) {
            error(-108, unit.text);
            break;
        }
        if (unit.parameters.size() < command.minParameters) {
            error(-109, unit.text);
            break;
        }
        // Unlike the errors above, a busy error skips just this unit: the rest of the message
        // still runs.
        if ((command.flags & zq7260_scpiCommandTable::ChangesCard) && !m_controlsCard) {
            error(zq7260_scpiErrorQueue::busyError, zq7260_scpiErrorQueue::busyDetail());
            continue;
        }
        zq7260_scpiCall call(this, unit, match.suffixes);
        command.handler(call);
        if (call.isWaiting()) {
            // The index stays on the waiting unit, so resume() calls its handler again with a new
            // call object. Units before it do not run twice, and their answers stay in m_answers.
            m_next = i;
            m_waiting = true;
            m_running = false;
            return;
        }
        // A query that failed answers nothing.
        if (unit.query && !call.response().isEmpty())
            m_answers.append(call.response());
    }
    m_running = false;
    m_next = 0;
    m_units.clear();
    // Answers given before an error ended the message are still sent. Answers 1 and 2 become "1;2"
    // and a newline; with no answers, not even the newline is written.
    if (!m_answers.isEmpty()) {
        for (int a = 0; a < m_answers.size(); ++a) {
            if (a > 0)
                m_output += ';';
            m_output += m_answers.at(a);
        }
        m_output += '\n';
        m_answers.clear();
    }
}

QByteArray zq7260_scpiSession::takeOutput()
{
    QByteArray out;
    out.swap(m_output);
    return out;
}

void zq7260_scpiSession::error(int code, const QByteArray &detail)
{
    if (m_errorObserver)
        m_errorObserver(zq7260_scpiErrorQueue::entry(code, zq7260_scpiErrorQueue::shown(detail)));
    if (!m_errors.push(code, detail))
        m_esr |= DeviceError; // the queue overflowed
    // For example, -109 sets CommandError, while -363 and positive codes fall through to
    // DeviceError.
    if (code <= -100 && code > -200)
        m_esr |= CommandError;
    else if (code <= -200 && code > -300)
        m_esr |= ExecutionError;
    else if (code <= -400 && code > -500)
        m_esr |= QueryError;
    else if (code != 0)
        m_esr |= DeviceError;
}

int zq7260_scpiSession::takeEventStatus()
{
    const int esr = m_esr;
    m_esr = 0;
    return esr;
}

int zq7260_scpiSession::statusByte() const
{
    int stb = 0;
    if (!m_errors.isEmpty())
        stb |= ErrorAvailable;
    if (m_esr & m_ese)
        stb |= EventSummary;
    // Comes last, as it summarizes the bits set above under the enable mask.
    if (stb & m_sre)
        stb |= RequestService;
    return stb;
}

void zq7260_scpiSession::clearStatus()
{
    m_errors.clear();
    m_esr = 0;
    m_opcArmed = false;
}

void zq7260_scpiSession::operationsCompleted()
{
    if (m_opcArmed) {
        m_esr |= OperationComplete;
        m_opcArmed = false;
    }
}

void zq7260_scpiSession::resetFormat()
{
    m_format = zq7260_scpiData::Real64;
    m_order = zq7260_scpiData::Swapped;
}
