#include "zq7260_scpiServer.h"

#include "zq7260_scpiSession.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/types.h>
#endif

namespace {

// Output waiting to be sent beyond which a client's further messages wait: a client that sends
// queries without reading the answers does not fill the server's memory.
constexpr qint64 outputLimit = 8 * 1024 * 1024;

QString peerName(const QTcpSocket *socket)
{
    QHostAddress address = socket->peerAddress();
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4)
        address = QHostAddress(v4);
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
                             : address.toString();
    return host + QLatin1Char(':') + QString::number(socket->peerPort());
}

} // namespace

struct zq7260_scpiServer::Connection
{
    explicit Connection(const zq7260_scpiCommandTable *table)
        : session(table)
    { }

    QTcpSocket *socket = nullptr;
    QTimer *idle = nullptr;
    QElapsedTimer heard; // since the client last sent something or its wait ended
    zq7260_scpiSession session;
    QByteArray input;
    QString name;
    int loggedErrors = 0;
    bool dropped = false;
    bool processing = false; // in process(): a call from within it only asks for another round
    bool again = false;
};

zq7260_scpiServer::zq7260_scpiServer(const zq7260_scpiCommandTable *table, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_server(new QTcpServer(this))
{
    // Connections beyond the limit are taken and closed, so that the client learns at once.
    m_server->setMaxPendingConnections(maxConnections + 1);
    connect(m_server, &QTcpServer::newConnection, this, &zq7260_scpiServer::accept);
    connect(m_server, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        log(QStringLiteral("accepting a connection failed: %1").arg(m_server->errorString()));
    });
}

zq7260_scpiServer::~zq7260_scpiServer()
{
    for (const std::unique_ptr<Connection> &c : m_connections) {
        c->dropped = true;
        c->socket->disconnect(this);
    }
}

bool zq7260_scpiServer::parseListenArgument(const QString &text, QHostAddress *address, quint16 *port, QString *error)
{
    QString host;
    QString portText;
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('['))) {
        const int close = t.indexOf(QLatin1Char(']'));
        if (close < 0) {
            *error = QStringLiteral("\"%1\": an IPv6 address in brackets lacks its closing bracket").arg(text);
            return false;
        }
        host = t.mid(1, close - 1);
        const QString rest = t.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')) || rest.size() == 1) {
                *error = QStringLiteral("\"%1\": expected [ADDRESS]:PORT").arg(text);
                return false;
            }
            portText = rest.mid(1);
        }
    } else if (t.count(QLatin1Char(':')) == 1) {
        host = t.section(QLatin1Char(':'), 0, 0);
        portText = t.section(QLatin1Char(':'), 1);
        if (host.isEmpty() || portText.isEmpty()) {
            *error = QStringLiteral("\"%1\": expected [ADDRESS:]PORT").arg(text);
            return false;
        }
    } else if (!t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); })) {
        portText = t;
    } else {
        host = t; // a name, an IPv4 address, or a bare IPv6 address without a port
    }

    QHostAddress a(QHostAddress::LocalHost);
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        a = QHostAddress(QHostAddress::LocalHost);
    else if (!host.isEmpty() && !a.setAddress(host)) {
        *error = QStringLiteral("\"%1\" is not a numeric IP address").arg(host);
        return false;
    }
    if (!host.isEmpty() && host.contains(QLatin1Char('%'))) {
        *error = QStringLiteral("\"%1\": scoped addresses are not taken").arg(host);
        return false;
    }
    quint16 p = defaultPort;
    if (!portText.isEmpty()) {
        bool ok = std::all_of(portText.begin(), portText.end(), [](QChar c) { return c.isDigit(); });
        const uint value = ok ? portText.toUInt(&ok) : 0;
        if (!ok || value > 65535) {
            *error = QStringLiteral("\"%1\" is not a port number (0 to 65535)").arg(portText);
            return false;
        }
        p = quint16(value);
    }
    *address = a;
    *port = p;
    return true;
}

bool zq7260_scpiServer::listen(const QHostAddress &address, quint16 port, QString *error)
{
    if (!m_server->listen(address, port)) {
        *error = m_server->errorString();
        return false;
    }
    log(QStringLiteral("listening on %1:%2")
            .arg(address.protocol() == QAbstractSocket::IPv6Protocol
                     ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
                     : address.toString())
            .arg(m_server->serverPort()));
    return true;
}

QHostAddress zq7260_scpiServer::serverAddress() const
{
    return m_server->serverAddress();
}

quint16 zq7260_scpiServer::serverPort() const
{
    return m_server->serverPort();
}

void zq7260_scpiServer::setIdleTimeout(int milliseconds)
{
    m_idleTimeoutMs = milliseconds;
    for (const std::unique_ptr<Connection> &c : m_connections)
        c->idle->start(milliseconds);
}

void zq7260_scpiServer::setLog(std::function<void(const QString &)> log)
{
    m_log = std::move(log);
}

int zq7260_scpiServer::connectionCount() const
{
    return int(m_connections.size());
}

void zq7260_scpiServer::log(const QString &line) const
{
    if (m_log)
        m_log(line);
    else
        std::fprintf(stderr, "zq7260: %s\n", qUtf8Printable(line));
}

void zq7260_scpiServer::accept()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        if (int(m_connections.size()) >= maxConnections) {
            log(QStringLiteral("%1 refused: %2 connections already").arg(peerName(socket)).arg(maxConnections));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto owned = std::make_unique<Connection>(m_table);
        Connection *c = owned.get();
        c->socket = socket;
        c->name = peerName(socket);
        c->idle = new QTimer(socket);
        c->idle->setSingleShot(true);
        c->idle->setInterval(m_idleTimeoutMs);
        const bool controls = m_connections.empty();
        c->session.setControlsCard(controls);
        // The line limit holds without reading more of a line than it allows.
        socket->setReadBufferSize(2 * maxLineLength);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        c->session.setErrorObserver([this, c](const QByteArray &entry) {
            ++c->loggedErrors;
            if (c->loggedErrors <= maxLoggedErrors)
                log(QStringLiteral("%1: %2").arg(c->name, QString::fromLatin1(entry)));
            else if (c->loggedErrors == maxLoggedErrors + 1)
                log(QStringLiteral("%1: more errors, not logged").arg(c->name));
        });
        m_connections.push_back(std::move(owned));
        log(QStringLiteral("%1 connected%2")
                .arg(c->name, controls ? QStringLiteral(", controls the card") : QString()));

        connect(socket, &QTcpSocket::readyRead, this, [this, c]() { process(c); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, c]() {
            if (c->socket->bytesToWrite() < outputLimit / 2)
                process(c);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, c]() {
            process(c); // what the client sent before it went
            drop(c, QStringLiteral("disconnected"));
        });
        connect(socket, &QAbstractSocket::errorOccurred, this, [this, c](QAbstractSocket::SocketError e) {
            if (e != QAbstractSocket::RemoteHostClosedError)
                log(QStringLiteral("%1: %2").arg(c->name, c->socket->errorString()));
        });
        // The timer is not started again for every message, which would cost each round trip
        // more than the check when it fires: it looks at the time since the client was heard.
        connect(c->idle, &QTimer::timeout, this, [this, c]() {
            const qint64 left = m_idleTimeoutMs - c->heard.elapsed();
            if (c->session.isWaiting())
                c->idle->start(m_idleTimeoutMs);
            else if (left > 0)
                c->idle->start(int(left));
            else
                drop(c, QStringLiteral("silent for %1 s, disconnected").arg(m_idleTimeoutMs / 1000.0));
        });
        c->heard.start();
        c->idle->start();
        process(c);
    }
}

void zq7260_scpiServer::process(Connection *c)
{
    // Writing an answer may signal bytesWritten at once, which comes back here: the loop below
    // goes on instead.
    if (c->dropped || c->processing) {
        c->again = !c->dropped;
        return;
    }
    c->processing = true;
    do {
        c->again = false;
        processInput(c);
    } while (c->again && !c->dropped);
    c->processing = false;
}

void zq7260_scpiServer::processInput(Connection *c)
{
    for (;;) {
        // What arrived, while the messages not yet run hold less than two lines' limit: a client
        // sending while its session waits is held back by the socket, not by the server's memory.
        const qint64 room = 2 * maxLineLength - c->input.size();
        const QByteArray arrived = room > 0 ? c->socket->read(room) : QByteArray();
        if (!arrived.isEmpty()) {
            c->input += arrived;
            c->heard.start();
        }
        while (!c->session.isWaiting() && c->socket->bytesToWrite() < outputLimit) {
            const int end = c->input.indexOf('\n');
            if (end < 0 || end > maxLineLength)
                break;
            const QByteArray message = c->input.left(end);
            c->input.remove(0, end + 1);
            c->session.execute(message);
            flush(c);
            if (c->dropped)
                return;
        }
        const int lineEnd = c->input.indexOf('\n');
        if ((lineEnd < 0 ? c->input.size() : lineEnd) > maxLineLength) {
            drop(c, QStringLiteral("-363,\"Input buffer overrun\": a line longer than %1 bytes, connection closed")
                        .arg(maxLineLength));
            return;
        }
        if (c->session.isWaiting())
            return;
        if (arrived.isEmpty() || c->socket->bytesToWrite() >= outputLimit)
            return;
    }
}

void zq7260_scpiServer::flush(Connection *c)
{
    if (!c->session.hasOutput())
        return;
    QByteArray output = c->session.takeOutput();
#ifdef Q_OS_UNIX
    // With nothing queued before it, the answer goes to the socket at once, as much as it takes
    // without waiting. A write through the socket's buffer switches its write notification on and
    // off, and each switch wakes the event loop once more: that costs a short round trip (*IDN?)
    // a fifth of its time. What the socket does not take is queued as before, after everything
    // sent, and a failure is left to the queued write to find and report.
    if (c->socket->bytesToWrite() == 0) {
        const ssize_t sent = ::send(int(c->socket->socketDescriptor()), output.constData(), size_t(output.size()),
                                    MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent == output.size())
            return;
        if (sent > 0)
            output.remove(0, int(sent));
    }
#endif
    c->socket->write(output);
    // At once, not on the next turn of the event loop: a round trip is as short as it can be.
    c->socket->flush();
}

void zq7260_scpiServer::drop(Connection *c, const QString &why)
{
    if (c->dropped)
        return;
    c->dropped = true;
    c->idle->stop();
    log(QStringLiteral("%1 %2").arg(c->name, why));
    const bool controlled = c->session.controlsCard();
    QTcpSocket *socket = c->socket;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    const auto it = std::find_if(m_connections.begin(), m_connections.end(),
                                 [c](const std::unique_ptr<Connection> &p) { return p.get() == c; });
    // The connection goes with its socket, once this call's callers are done with both.
    std::shared_ptr<Connection> gone(std::move(*it));
    m_connections.erase(it);
    connect(socket, &QObject::destroyed, [gone]() {});
    if (controlled) {
        emit controllerLeft();
        if (!m_connections.empty()) {
            Connection *next = m_connections.front().get();
            next->session.setControlsCard(true);
            log(QStringLiteral("%1 controls the card").arg(next->name));
        }
    }
}

void zq7260_scpiServer::cardError(int code, const QByteArray &detail)
{
    for (const std::unique_ptr<Connection> &c : m_connections) {
        if (!c->dropped && c->session.controlsCard()) {
            c->session.error(code, detail);
            return;
        }
    }
    log(QStringLiteral("card error with no client in control: %1 %2").arg(code).arg(QString::fromUtf8(detail)));
}

void zq7260_scpiServer::operationsCompleted()
{
    // A write may end a connection; the connections live on until their sockets go.
    std::vector<Connection *> all;
    for (const std::unique_ptr<Connection> &c : m_connections)
        all.push_back(c.get());
    for (Connection *c : all) {
        if (c->dropped)
            continue;
        c->session.operationsCompleted();
        if (c->session.isWaiting()) {
            c->session.resume();
            flush(c);
            if (!c->dropped && !c->session.isWaiting())
                c->heard.start();
        }
        // Messages that arrived meanwhile, once this call is done.
        if (!c->dropped)
            QTimer::singleShot(0, c->socket, [this, c]() { process(c); });
    }
}
