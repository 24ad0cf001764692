// The SCPI server over real loopback connections: the --listen argument, one client in control
// and the others busy, a controlling client that leaves, *OPC? waiting for an acquisition, and
// the limits (line length, connection count, silence). Every wait is bounded.
#include "zq7260_scpiData.h"
#include "zq7260_scpiServer.h"
#include "zqcheck.h"
#include "zqtest_scpiDemo.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// Runs a zq7260_scpiServer inside the test process and talks to it through QTcpSocket clients. A
// Fixture joins the server to an in-memory demo card; a test listens first, connects its clients
// next and then exchanges lines, mostly with query(). Server and clients live in the same thread,
// so waits for an answer go through QTest::qWaitFor, which keeps the event loop turning; a plain
// blocking wait would stop the server as well. The order of connecting matters, because the first
// client taken in controls the card.
constexpr int waitMs = 10000;

// The demo is declared before the server because the server is built from demo.table(); members
// are destroyed in reverse, so the demo outlives the server.
class Fixture
{
public:
    // Wires both directions by hand: a finished acquisition is reported to the server, which can
    // then answer a waiting *OPC?, and a departing controller makes the demo abort its run.
    Fixture()
        : server(demo.table())
    {
        server.setLog([this](const QString &line) { log << line; });
        QObject::connect(&demo, &zqtest_scpiDemo::completed, &server, &zq7260_scpiServer::operationsCompleted);
        QObject::connect(&server, &zq7260_scpiServer::controllerLeft, &demo, &zqtest_scpiDemo::abort);
    }

    // Port 0 asks the system for a free port. Call this before connectClient(), which reads the
    // chosen port from the server.
    [[nodiscard]] bool listen()
    {
        QString error;
        ZQ_VERIFY2(server.listen(QHostAddress::LocalHost, 0, &error), qPrintable(error));
        return true;
    }

    // A client connected and taken in by the server.
    [[nodiscard]] std::unique_ptr<QTcpSocket> connectClient()
    {
        // waitForConnected() returns when the system has made the connection, which can be before
        // the server has taken it in. Waiting for the count to go from, say, 1 to 2 makes the
        // order of clients certain, and with it who controls.
        const int before = server.connectionCount();
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, server.serverPort());
        ZQ_VERIFY(socket->waitForConnected(waitMs));
        ZQ_VERIFY(QTest::qWaitFor([&]() { return server.connectionCount() == before + 1; }, waitMs));
        return socket;
    }

    bool logHas(const QString &text) const
    {
        for (const QString &line : log) {
            if (line.contains(text))
                return true;
        }
        return false;
    }

    zqtest_scpiDemo demo;
    zq7260_scpiServer server;
    QStringList log;
};

// Sends a message and returns its response line without the newline.
[[nodiscard]] QByteArray query(QTcpSocket *socket, const QByteArray &message)
{
    // No earlier answer may still be unread, since it would be returned in place of this one. Not
    // suited to binary blocks, whose bytes may include a newline.
    socket->write(message + '\n');
    ZQ_VERIFY(QTest::qWaitFor([&]() { return socket->canReadLine(); }, waitMs));
    return socket->readLine().chopped(1);
}

// A socket leaves UnconnectedState as soon as connectToHost() is called, so this also works for a
// client that is dropped right after connecting.
[[nodiscard]] bool closedByServer(QTcpSocket *socket)
{
    ZQ_VERIFY(QTest::qWaitFor([&]() { return socket->state() == QAbstractSocket::UnconnectedState; }, waitMs));
    return true;
}

// Clients with and without control get this reply, so the tests also use it to show that a
// connection still works.
const QByteArray identity = "Zentrix,7260,DEMO0001,4.3.1";
const QByteArray busy = "-200,\"Execution error;another client controls the card\"";

} // namespace

// Qt Test runs the private slots in the order declared; listenArgument_data is not a test but
// supplies the rows of listenArgument.
class tst_scpiserver : public QObject
{
    Q_OBJECT

private slots:
    void listenArgument_data();
    void listenArgument();
    void listensWhereAsked();
    void listensOnIPv6Loopback();
    void secondClientIsBusy();
    void controllerLeavesDuringAcquisition();
    void opcWaitsForTheAcquisition();
    void answersEachQueryOnce();
    void errorsAreLogged();
    void unreadAnswersHoldTheClientBack();
    void opcSetsItsBitOnCompletion();
    void longLineClosesItsConnection();
    void longestLineIsTaken();
    void connectionLimit();
    void silentClientIsDisconnected();
};

// In rows with ok false the address and port are fillers: listenArgument returns before comparing
// them.
void tst_scpiserver::listenArgument_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");

    QTest::newRow("port") << "5026" << true << "127.0.0.1" << 5026;
    QTest::newRow("nothing") << "" << true << "127.0.0.1" << 5025;
    QTest::newRow("address and port") << "0.0.0.0:6000" << true << "0.0.0.0" << 6000;
    QTest::newRow("address") << "192.168.1.2" << true << "192.168.1.2" << 5025;
    QTest::newRow("localhost") << "localhost:7" << true << "127.0.0.1" << 7;
    QTest::newRow("IPv6 and port") << "[::1]:5025" << true << "::1" << 5025;
    QTest::newRow("IPv6 in brackets") << "[::1]" << true << "::1" << 5025;
    // Without brackets the whole text is the address, so the last 1 is not taken as a port.
    QTest::newRow("bare IPv6") << "::1" << true << "::1" << 5025;
    QTest::newRow("any port") << "127.0.0.1:0" << true << "127.0.0.1" << 0;
    QTest::newRow("host name") << "host.example:5025" << false << "" << 0;
    QTest::newRow("port too large") << "70000" << false << "" << 0;
    QTest::newRow("open bracket") << "[::1:5025" << false << "" << 0;
    QTest::newRow("no port after the colon") << "1.2.3.4:" << false << "" << 0;
    QTest::newRow("no address before the colon") << ":5025" << false << "" << 0;
    QTest::newRow("port not a number") << "127.0.0.1:x" << false << "" << 0;
    // A sign is refused although 5 itself would be a valid port.
    QTest::newRow("signed port") << "127.0.0.1:+5" << false << "" << 0;
    QTest::newRow("scoped address") << "[fe80::1%eth0]:1" << false << "" << 0;
}

void tst_scpiserver::listenArgument()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, address);
    QFETCH(int, port);
    QHostAddress a;
    // Starts at 1 so that the row expecting port 0 fails unless the parser really writes the port.
    quint16 p = 1;
    QString error;
    QCOMPARE(zq7260_scpiServer::parseListenArgument(text, &a, &p, &error), ok);
    if (!ok) {
        QVERIFY(!error.isEmpty());
        return;
    }
    QCOMPARE(a, QHostAddress(address));
    QCOMPARE(int(p), port);
}

void tst_scpiserver::listensWhereAsked()
{
    Fixture f;
    QVERIFY(f.listen());
    QCOMPARE(f.server.serverAddress(), QHostAddress(QHostAddress::LocalHost));
    QVERIFY(f.server.serverPort() != 0);
    QVERIFY(f.logHas(QStringLiteral("listening on 127.0.0.1:%1").arg(f.server.serverPort())));
    auto client = f.connectClient();
    QVERIFY(client);
    QCOMPARE(query(client.get(), "*IDN?"), identity);
    QVERIFY(f.logHas(QStringLiteral("connected, controls the card")));
    client->disconnectFromHost();
    QVERIFY(QTest::qWaitFor([&]() { return f.server.connectionCount() == 0; }, waitMs));
    QVERIFY(f.logHas(QStringLiteral(" disconnected")));
}

void tst_scpiserver::listensOnIPv6Loopback()
{
    Fixture f;
    QString error;
    if (!f.server.listen(QHostAddress::LocalHostIPv6, 0, &error))
        QSKIP(qPrintable(QStringLiteral("no IPv6 loopback here: ") + error));
    QVERIFY(f.logHas(QStringLiteral("listening on [::1]:%1").arg(f.server.serverPort())));
    // connectClient() goes to the IPv4 loopback, so this client is made by hand.
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHostIPv6, f.server.serverPort());
    QVERIFY(client.waitForConnected(waitMs));
    QCOMPARE(query(&client, "*IDN?"), identity);
    QVERIFY(f.logHas(QStringLiteral("[::1]:%1 connected, controls the card").arg(client.localPort())));
}

// Control belongs to the connection: the second client's changes are refused with an error in its
// own queue while its queries are answered, until the first client leaves.
void tst_scpiserver::secondClientIsBusy()
{
    Fixture f;
    QVERIFY(f.listen());
    auto first = f.connectClient();
    QVERIFY(first);
    auto second = f.connectClient();
    QVERIFY(second);
    // The second reads but does not change the card.
    QCOMPARE(query(second.get(), "CONF:SCAN 5;SCAN?"), QByteArray("630"));
    QCOMPARE(query(second.get(), "SYST:ERR?"), busy);
    // INIT and *RST are refused separately, which leaves two entries; the short ERR? is read under
    // the SYST node of the query before it.
    QCOMPARE(query(second.get(), "INIT;*RST;SYST:ERR?;ERR?"), busy + ';' + busy);
    QVERIFY(!f.demo.isRunning());
    QCOMPARE(f.demo.resets(), 0);
    // The data format is a setting of the connection, so a client without control may change it
    // and no error is queued.
    QCOMPARE(query(second.get(), "*IDN?;FORM ASC;FORM?;SYST:ERR?"), identity + ";ASC,0;0,\"No error\"");
    // The first controls.
    QCOMPARE(query(first.get(), "CONF:SCAN 7;SCAN?;:SYST:ERR?"), QByteArray("7;0,\"No error\""));
    QCOMPARE(query(first.get(), "FORM?"), QByteArray("REAL,64")); // each client has its own format
    // Until it goes.
    first->disconnectFromHost();
    QVERIFY(QTest::qWaitFor([&]() { return f.server.connectionCount() == 1; }, waitMs));
    QCOMPARE(query(second.get(), "CONF:SCAN 9;SCAN?;:SYST:ERR?"), QByteArray("9;0,\"No error\""));
}

void tst_scpiserver::controllerLeavesDuringAcquisition()
{
    Fixture f;
    QVERIFY(f.listen());
    // Ten minutes, far beyond the 10 s of waitMs: the run can end in time only by being aborted.
    f.demo.setAcquisitionMs(600000);
    QSignalSpy left(&f.server, &zq7260_scpiServer::controllerLeft);
    auto first = f.connectClient();
    QVERIFY(first);
    auto watcher = f.connectClient();
    QVERIFY(watcher);
    QCOMPARE(query(first.get(), "INIT;:STAT:ACQ?"), QByteArray("RUN,0"));
    // The watcher waits on the acquisition too; it is answered when the card goes idle.
    watcher->write("*OPC?\n");
    // Whether the server sees the *OPC? or the closed connection first, the answer is 1: either
    // the wait ends with the abort or the card is idle already.
    first->abort();
    QVERIFY(QTest::qWaitFor([&]() { return watcher->canReadLine(); }, waitMs));
    QCOMPARE(watcher->readLine(), QByteArray("1\n"));
    QCOMPARE(left.count(), 1);
    QVERIFY(!f.demo.isRunning());
    // The server goes on, and control passes on.
    QCOMPARE(query(watcher.get(), "STAT:ACQ?;:CONF:SCAN 11;SCAN?"), QByteArray("IDLE,630;11"));
    auto late = f.connectClient();
    QVERIFY(late);
    QCOMPARE(query(late.get(), "*IDN?"), identity);
}

void tst_scpiserver::opcWaitsForTheAcquisition()
{
    Fixture f;
    QVERIFY(f.listen());
    f.demo.setAcquisitionMs(300);
    auto client = f.connectClient();
    QVERIFY(client);
    auto other = f.connectClient();
    QVERIFY(other);
    // Both messages go out together. The second must stay behind the first, which is held at
    // *OPC?, so *IDN? is answered last.
    client->write("INIT;*OPC?;:STAT:ACQ?\n*IDN?\n");
    // Another client is answered meanwhile.
    QCOMPARE(query(other.get(), "STAT:ACQ?"), QByteArray("RUN,0"));
    QVERIFY(QTest::qWaitFor([&]() { return client->canReadLine(); }, waitMs));
    // The parts of one message share a line. STAT:ACQ? stands after *OPC?, so it already reports
    // IDLE,630 and not RUN,0.
    QCOMPARE(client->readLine(), QByteArray("1;IDLE,630\n"));
    QVERIFY(QTest::qWaitFor([&]() { return client->canReadLine(); }, waitMs));
    QCOMPARE(client->readLine(), identity + '\n');
}

void tst_scpiserver::errorsAreLogged()
{
    Fixture f;
    QVERIFY(f.listen());
    auto client = f.connectClient();
    QVERIFY(client);
    const QString name = QStringLiteral("127.0.0.1:%1: ").arg(client->localPort());
    QCOMPARE(query(client.get(), "CONF:SCAN 0;SCAN?"), QByteArray("630"));
    QVERIFY(f.logHas(name + QStringLiteral("-222,\"Data out of range;0 is not in 1 to 16382\"")));
    // A client that sends nothing but errors does not flood the log.
    for (int i = 0; i < 2 * zq7260_scpiServer::maxLoggedErrors; ++i)
        client->write("FOO\x01\n");
    // Messages of one client are handled in order, so this answer shows that all the FOO lines
    // have been dealt with and the log can be counted.
    QCOMPARE(query(client.get(), "*IDN?"), identity);
    // The refused CONF:SCAN 0 has used one place of the allowance. If the limit were 10, 20 FOO
    // lines would be sent and 9 logged, then the single closing line. The control character is
    // logged as a question mark.
    QCOMPARE(f.log.filter(name + QStringLiteral("-113,\"Undefined header;FOO?\"")).size(),
             zq7260_scpiServer::maxLoggedErrors - 1);
    QCOMPARE(f.log.filter(name + QStringLiteral("more errors, not logged")).size(), 1);
}

void tst_scpiserver::answersEachQueryOnce()
{
    Fixture f;
    QVERIFY(f.listen());
    auto client = f.connectClient();
    QVERIFY(client);
    QVector<double> values(zqtest_scpiDemo::fetchCount);
    for (int i = 0; i < values.size(); ++i)
        values[i] = zqtest_scpiDemo::value(i);
    const QByteArray block =
        zq7260_scpiData::encode(values.constData(), values.size(), zq7260_scpiData::Real64, zq7260_scpiData::Swapped);
    // Each answer once and in order, however the block leaves the server.
    const QByteArray expected = block + '\n' + identity + '\n';
    for (int round = 0; round < 5; ++round) {
        client->write("FETC?\n*IDN?\n");
        QByteArray received;
        // The block is binary and may hold newline bytes, so the answer is gathered by length.
        // Waiting for at least the expected size lets surplus bytes show in the next comparison.
        QVERIFY(QTest::qWaitFor(
            [&]() {
                received += client->readAll();
                return received.size() >= expected.size();
            },
            waitMs));
        QCOMPARE(received.size(), expected.size());
        QVERIFY(received == expected);
        // An answer sent twice and arriving late would be read here in place of the identity.
        QCOMPARE(query(client.get(), "*IDN?"), identity);
    }
}

void tst_scpiserver::unreadAnswersHoldTheClientBack()
{
    Fixture f;
    QVERIFY(f.listen());
    auto client = f.connectClient();
    QVERIFY(client);
    QVector<double> values(zqtest_scpiDemo::fetchCount);
    for (int i = 0; i < values.size(); ++i)
        values[i] = zqtest_scpiDemo::value(i);
    const QByteArray answer =
        zq7260_scpiData::encode(values.constData(), values.size(), zq7260_scpiData::Real64, zq7260_scpiData::Swapped)
        + '\n';
    // More answers than the server keeps waiting, to a client that does not read for a while:
    // the server stops taking its messages, then goes on as the client reads.
    const int count = 150;
    // With a full 64 KB buffer Qt stops reading the socket, so TCP flow control makes the answers
    // pile up on the server's side.
    client->setReadBufferSize(64 * 1024);
    for (int i = 0; i < count; ++i)
        client->write("FETC?\n");
    client->write("*IDN?\n");
    QTest::qWait(300);
    client->setReadBufferSize(0);
    const qint64 total = qint64(count) * answer.size() + identity.size() + 1;
    QByteArray received;
    QVERIFY(QTest::qWaitFor(
        [&]() {
            received += client->readAll();
            return received.size() >= total;
        },
        4 * waitMs));
    QCOMPARE(qint64(received.size()), total);
    for (int i = 0; i < count; ++i)
        QVERIFY2(received.mid(i * answer.size(), answer.size()) == answer, qPrintable(QString::number(i)));
    QCOMPARE(received.right(identity.size() + 1), identity + '\n');
}

void tst_scpiserver::opcSetsItsBitOnCompletion()
{
    Fixture f;
    QVERIFY(f.listen());
    f.demo.setAcquisitionMs(200);
    auto client = f.connectClient();
    QVERIFY(client);
    // *OPC does not wait as *OPC? does: it sets bit 0 of the event status register when the run
    // ends. The 200 ms run is still going, so *ESR? gives 0.
    QCOMPARE(query(client.get(), "*CLS;INIT;*OPC;*ESR?"), QByteArray("0"));
    QVERIFY(QTest::qWaitFor([&]() { return !f.demo.isRunning(); }, waitMs));
    // Reading the register clears it, hence 1 and then 0.
    QCOMPARE(query(client.get(), "*ESR?;*ESR?"), QByteArray("1;0"));
    // *WAI holds the commands after it until the acquisition is done.
    QCOMPARE(query(client.get(), "INIT;*WAI;:STAT:ACQ?"), QByteArray("IDLE,630"));
}

void tst_scpiserver::longLineClosesItsConnection()
{
    Fixture f;
    QVERIFY(f.listen());
    auto good = f.connectClient();
    QVERIFY(good);
    auto bad = f.connectClient();
    QVERIFY(bad);
    const QByteArray line = "SYST:ERR? " + QByteArray(1024 * 1024, 'A') + '\n';
    bad->write(line);
    QVERIFY(closedByServer(bad.get()));
    QVERIFY(f.logHas(QStringLiteral("-363,\"Input buffer overrun\"")));
    QCOMPARE(f.server.connectionCount(), 1);
    QCOMPARE(query(good.get(), "*IDN?"), identity);
    auto next = f.connectClient();
    QVERIFY(next);
    QCOMPARE(query(next.get(), "*IDN?"), identity);
}

void tst_scpiserver::longestLineIsTaken()
{
    Fixture f;
    QVERIFY(f.listen());
    auto client = f.connectClient();
    QVERIFY(client);
    // A line of exactly the limit, blanks after the query.
    QByteArray line = "*IDN?";
    // Pads to the limit without the newline that query() adds, so the newline does not count. One
    // blank more, below, is over the limit and closes the connection.
    line += QByteArray(zq7260_scpiServer::maxLineLength - line.size(), ' ');
    QCOMPARE(query(client.get(), line), identity);
    client->write(line + " \n");
    QVERIFY(closedByServer(client.get()));
}

void tst_scpiserver::connectionLimit()
{
    Fixture f;
    QVERIFY(f.listen());
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < zq7260_scpiServer::maxConnections; ++i) {
        clients.push_back(f.connectClient());
        QVERIFY(clients.back());
    }
    // connectClient() would wait for the count to rise, which does not happen for a refused
    // client, so this socket connects by hand.
    auto extra = std::make_unique<QTcpSocket>();
    extra->connectToHost(QHostAddress::LocalHost, f.server.serverPort());
    QVERIFY(closedByServer(extra.get()));
    QVERIFY(f.logHas(QStringLiteral("refused: 16 connections already")));
    QCOMPARE(f.server.connectionCount(), zq7260_scpiServer::maxConnections);
    for (const auto &c : clients)
        QCOMPARE(query(c.get(), "*IDN?"), identity);
    clients.front()->disconnectFromHost();
    QVERIFY(
        QTest::qWaitFor([&]() { return f.server.connectionCount() == zq7260_scpiServer::maxConnections - 1; }, waitMs));
    auto again = f.connectClient();
    QVERIFY(again);
    QCOMPARE(query(again.get(), "*IDN?"), identity);
}

void tst_scpiserver::silentClientIsDisconnected()
{
    Fixture f;
    QVERIFY(f.listen());
    QCOMPARE(zq7260_scpiServer::defaultIdleTimeoutMs, 600000);
    f.server.setIdleTimeout(200);
    auto silent = f.connectClient();
    QVERIFY(silent);
    QVERIFY(closedByServer(silent.get()));
    QVERIFY(f.logHas(QStringLiteral("silent for 0.2 s, disconnected")));
    // A client waiting on an acquisition is not silent.
    f.demo.setAcquisitionMs(1000);
    // The run of 1000 ms is five times the idle limit of 200 ms, so the answer can arrive only if
    // waiting on *OPC? does not count as silence.
    auto waiting = f.connectClient();
    QVERIFY(waiting);
    waiting->write("INIT;*OPC?\n");
    QVERIFY(QTest::qWaitFor([&]() { return waiting->canReadLine(); }, waitMs));
    QCOMPARE(waiting->readLine(), QByteArray("1\n"));
}

// The guiless main makes a QCoreApplication, which gives sockets and timers their event loop
// without needing a display.
QTEST_GUILESS_MAIN(tst_scpiserver)
#include "tst_scpiserver.moc"
