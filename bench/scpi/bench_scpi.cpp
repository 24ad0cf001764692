// The SCPI server as PyVISA sees it, against bare servers in the same run: FETCh? of 16384
// float64 values (the demo table's), and *IDN? round trips. The floor is a bare blocking socket
// server in a thread of this process that answers every line at once with the same bytes: the
// block for a FETCh?, the identity otherwise. The same PyVISA client (bench_scpi.py, run by
// Debian's python3) reads both, in alternating rounds, and checks every value it reads.
// Prints "figure | value | floor | ratio" lines.
//
// The *IDN? figure depends on where the system runs the client and the servers: on separate
// cores a round trip is dominated by the wake-ups, which both servers pay; pinned to one core
// (taskset -c N) the event loop's own work shows.
#include "zq7260_scpiData.h"
#include "zq7260_scpiServer.h"
#include "zqtest_scpiDemo.h"

#include <QCoreApplication>
#include <QProcess>
#include <QVector>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// The bare server: one connection at a time, each line answered with fixed bytes.
class BareServer
{
public:
    BareServer(QByteArray block, QByteArray identity)
        : m_block(std::move(block))
        , m_identity(std::move(identity))
    { }

    ~BareServer()
    {
        m_stop = true;
        if (m_listener >= 0)
            ::shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }

    // The port listened on, or 0.
    quint16 start()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_listener < 0)
            return 0;
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t length = sizeof a;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_listener, 4) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&a), &length) != 0)
            return 0;
        m_thread = std::thread([this]() { run(); });
        return ntohs(a.sin_port);
    }

private:
    void run()
    {
        while (!m_stop) {
            const int c = ::accept(m_listener, nullptr, nullptr);
            if (c < 0)
                return;
            const int one = 1;
            ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            serve(c);
            ::close(c);
        }
    }

    void serve(int c)
    {
        QByteArray pending;
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            pending.append(buffer, int(n));
            int end;
            while ((end = pending.indexOf('\n')) >= 0) {
                const QByteArray &answer = pending.startsWith("FETC") ? m_block : m_identity;
                if (!sendAll(c, answer))
                    return;
                pending.remove(0, end + 1);
            }
        }
    }

    static bool sendAll(int c, const QByteArray &bytes)
    {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(c, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }

    const QByteArray m_block;
    const QByteArray m_identity;
    int m_listener = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    zqtest_scpiDemo demo;
    zq7260_scpiServer server(demo.table());
    QString error;
    if (!server.listen(QHostAddress::LocalHost, 0, &error)) {
        std::fprintf(stderr, "listen: %s\n", qPrintable(error));
        return 1;
    }

    // The same bytes as the server's answers.
    QVector<double> values(zqtest_scpiDemo::fetchCount);
    for (int i = 0; i < values.size(); ++i)
        values[i] = zqtest_scpiDemo::value(i);
    BareServer bare(
        zq7260_scpiData::encode(values.constData(), values.size(), zq7260_scpiData::Real64, zq7260_scpiData::Swapped)
            + '\n',
        "Zentrix,7260,DEMO0001,4.3.1\n");
    const quint16 barePort = bare.start();
    if (barePort == 0) {
        std::fprintf(stderr, "the bare server did not start: %s\n", std::strerror(errno));
        return 1;
    }

    QProcess client;
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&client, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &app,
                     [&app](int code, QProcess::ExitStatus status) {
                         app.exit(status == QProcess::NormalExit && code == 0 ? 0 : 1);
                     });
    QObject::connect(&client, &QProcess::errorOccurred, &app, [&app, &client](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            std::fprintf(stderr, "python3: %s\n", qPrintable(client.errorString()));
            app.exit(1);
        }
    });
    // The server answers in this process's event loop while the client runs.
    client.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(ZQ_BENCH_SCRIPT), QString::number(server.serverPort()), QString::number(barePort)});
    const int status = app.exec();
    const QByteArray out = client.readAllStandardOutput();
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return status;
}
