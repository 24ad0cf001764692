// The floor of the SCPI benchmarks: a bare blocking socket server in a thread of the benchmark's
// process, one connection at a time, that answers every line at once with fixed bytes: the block
// for a line starting with FETC, the identity otherwise.
#ifndef BENCH_SCPI_BENCH_BARESERVER_H
#define BENCH_SCPI_BENCH_BARESERVER_H

#include <QByteArray>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

// The bare server: one connection at a time, each line answered with fixed bytes.
class bench_bareServer
{
public:
    bench_bareServer(QByteArray block, QByteArray identity)
        : m_block(std::move(block))
        , m_identity(std::move(identity))
    { }

    ~bench_bareServer()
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

#endif // BENCH_SCPI_BENCH_BARESERVER_H
