// The SCPI state of one client: its error queue, the IEEE 488.2 status bytes, its data format and
// whether it controls the card. It executes the client's messages against a command table and
// collects the responses; a message with queries gets one response line, its answers separated
// by ';'. A command error (-1xx) drops the rest of its message, as IEEE 488.2 asks.
#ifndef APP_ZQ7260_SCPISESSION_H
#define APP_ZQ7260_SCPISESSION_H

#include "zq7260_scpiData.h"
#include "zq7260_scpiErrorQueue.h"
#include "zq7260_scpiParser.h"

#include <QByteArray>
#include <QVector>

#include <functional>

class zq7260_scpiCommandTable;

class zq7260_scpiSession
{
public:
    // Standard event status register bits.
    enum EventBit {
        OperationComplete = 0x01,
        QueryError = 0x04,
        DeviceError = 0x08,
        ExecutionError = 0x10,
        CommandError = 0x20,
        PowerOn = 0x80,
    };
    // Status byte bits.
    enum StatusBit { ErrorAvailable = 0x04, MessageAvailable = 0x10, EventSummary = 0x20, RequestService = 0x40 };

    explicit zq7260_scpiSession(const zq7260_scpiCommandTable *table);

    // Executes one message; its response, if any, is added to the output. Does nothing more
    // while the session waits (see isWaiting).
    void execute(const QByteArray &message);
    // A command waits for operations to complete (*OPC?): the message stops there.
    bool isWaiting() const { return m_waiting; }
    // Runs the waiting command again and, when it completes, the rest of its message.
    void resume();
    QByteArray takeOutput();
    bool hasOutput() const { return !m_output.isEmpty(); }

    zq7260_scpiErrorQueue &errors() { return m_errors; }
    // Queues an error and sets its event bit.
    void error(int code, const QByteArray &detail = QByteArray());
    // Told every error as its queue entry reads, for the server's log.
    void setErrorObserver(std::function<void(const QByteArray &entry)> observer)
    {
        m_errorObserver = std::move(observer);
    }

    int eventStatus() const { return m_esr; }
    int takeEventStatus();
    void setEvent(int bits) { m_esr |= bits; }
    int eventEnable() const { return m_ese; }
    void setEventEnable(int mask) { m_ese = mask & 0xFF; }
    int serviceEnable() const { return m_sre; }
    void setServiceEnable(int mask) { m_sre = mask & 0xBF; }
    int statusByte() const;
    // *CLS: the error queue and the event status; an armed *OPC is cancelled.
    void clearStatus();
    bool isOpcArmed() const { return m_opcArmed; }
    void setOpcArmed(bool armed) { m_opcArmed = armed; }
    // Called when the server learns that operations completed: an armed *OPC sets its bit.
    void operationsCompleted();

    bool controlsCard() const { return m_controlsCard; }
    void setControlsCard(bool controls) { m_controlsCard = controls; }

    zq7260_scpiData::Format dataFormat() const { return m_format; }
    void setDataFormat(zq7260_scpiData::Format format) { m_format = format; }
    zq7260_scpiData::ByteOrder byteOrder() const { return m_order; }
    void setByteOrder(zq7260_scpiData::ByteOrder order) { m_order = order; }
    // *RST's part in the session: the data format's defaults.
    void resetFormat();

private:
    void run();

    const zq7260_scpiCommandTable *m_table;
    zq7260_scpiErrorQueue m_errors;
    std::function<void(const QByteArray &)> m_errorObserver;
    int m_esr = PowerOn;
    int m_ese = 0;
    int m_sre = 0;
    bool m_opcArmed = false;
    bool m_controlsCard = false;
    zq7260_scpiData::Format m_format = zq7260_scpiData::Real64;
    zq7260_scpiData::ByteOrder m_order = zq7260_scpiData::Swapped;

    // The message under way: its units, the next to run, and its answers so far.
    QVector<zq7260_scpiParser::Unit> m_units;
    int m_next = 0;
    bool m_waiting = false;
    bool m_running = false;
    QVector<QByteArray> m_answers;
    QByteArray m_output;
};

#endif // APP_ZQ7260_SCPISESSION_H
