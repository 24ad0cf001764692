// The SCPI server of `zq7260 --listen`: a TCP server whose clients each get a session over one
// command table. Messages end with a newline. One client controls the card at a time: the first
// to connect, then, when it goes, the one connected longest; the others get a busy error
// (zq7260_scpiErrorQueue::busyError) for every command the table marks as changing the card.
//
// Limits: a line longer than maxLineLength bytes is an input buffer overrun (-363) and closes
// its connection; at most maxConnections clients at once (one more is closed at once); a client
// that sends nothing for the idle timeout (10 minutes unless set) is disconnected, though never
// while it waits for an operation (*OPC?). Connections, disconnections and errors are logged, to
// standard error unless a log function is set, and so are the first maxLoggedErrors SCPI errors of
// each connection.
#ifndef APP_ZQ7260_SCPISERVER_H
#define APP_ZQ7260_SCPISERVER_H

#include <QHostAddress>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QTcpServer;
class zq7260_scpiCommandTable;

class zq7260_scpiServer : public QObject
{
    Q_OBJECT

public:
    static constexpr int maxLineLength = 64 * 1024;
    static constexpr int maxConnections = 16;
    static constexpr int defaultIdleTimeoutMs = 10 * 60 * 1000;
    static constexpr quint16 defaultPort = 5025;
    // The SCPI errors of one connection that are logged; the rest are only queued.
    static constexpr int maxLoggedErrors = 100;

    // The table must outlive the server.
    explicit zq7260_scpiServer(const zq7260_scpiCommandTable *table, QObject *parent = nullptr);
    ~zq7260_scpiServer() override;

    // "[ADDRESS:]PORT", "ADDRESS", "[IPV6]:PORT" or "[IPV6]": the address defaults to 127.0.0.1
    // and the port to 5025; the address is a numeric IPv4 or IPv6 address or "localhost". Port 0
    // lets the system choose.
    static bool parseListenArgument(const QString &text, QHostAddress *address, quint16 *port, QString *error);

    bool listen(const QHostAddress &address, quint16 port, QString *error);
    QHostAddress serverAddress() const;
    quint16 serverPort() const;

    void setIdleTimeout(int milliseconds);
    void setLog(std::function<void(const QString &)> log);
    int connectionCount() const;

public slots:
    // Operations (an acquisition) completed: waiting *OPC? and *WAI go on, armed *OPC set
    // their bit.
    void operationsCompleted();
    // An error of the card outside any command (a driver call of the acquisition that failed):
    // queued for the client that controls the card.
    void cardError(int code, const QByteArray &detail);

signals:
    // The controlling client disconnected: the card is to be left idle.
    void controllerLeft();

private:
    struct Connection;

    void accept();
    void process(Connection *c);
    void processInput(Connection *c);
    void flush(Connection *c);
    void drop(Connection *c, const QString &why);
    void log(const QString &line) const;

    const zq7260_scpiCommandTable *m_table;
    QTcpServer *m_server;
    std::vector<std::unique_ptr<Connection>> m_connections; // oldest first
    int m_idleTimeoutMs = defaultIdleTimeoutMs;
    std::function<void(const QString &)> m_log;
};

#endif // APP_ZQ7260_SCPISERVER_H
