// The real PyVISA with pyvisa-py against the SCPI server: the server runs as its own process on a
// free loopback port, and Debian's python3 (with python3-pyvisa and python3-pyvisa-py, which
// scripts/zq installs) runs pyvisa_session.py against the server over the in-memory demo table,
// then the PyVISA session of docs/scpi-server.md as it is written against the server over the
// simulated card, on the port the server got; its output is the one the page shows.
#include "zqcheck.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Debian's interpreter: the first python3 on the path may be one without these modules.
const char *python = "/usr/bin/python3";

// Starts a server (the demo's unless told) on a free port; the port, or an empty string.
[[nodiscard]] QString startServer(QProcess *server, const QString &program = QStringLiteral(ZQ_SCPI_DEMO))
{
    server->setProcessChannelMode(QProcess::SeparateChannels);
    server->start(program, {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
    ZQ_VERIFY2(server->waitForStarted(10000), qPrintable(server->errorString()));
    ZQ_VERIFY(QTest::qWaitFor([&]() { return server->canReadLine() || server->state() != QProcess::Running; }, 10000));
    const QByteArray portLine = server->readLine().trimmed();
    ZQ_VERIFY2(portLine.startsWith("port "), portLine.constData());
    QString port = QString::fromLatin1(portLine.mid(5));
    ZQ_VERIFY(port.toInt() > 0);
    return port;
}

// Runs python3 with arguments; its output, or an empty array when it failed.
[[nodiscard]] QByteArray runPython(const QStringList &arguments)
{
    QProcess client;
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(QString::fromLatin1(python), arguments);
    ZQ_VERIFY2(client.waitForStarted(10000), qPrintable(client.errorString()));
    // The server runs in its own process: this one only waits.
    ZQ_VERIFY(client.waitForFinished(60000));
    QByteArray output = client.readAll();
    ZQ_VERIFY2(client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0, output.constData());
    return output;
}

[[nodiscard]] bool stopServer(QProcess *server)
{
    server->terminate();
    ZQ_VERIFY(server->waitForFinished(10000));
    const QByteArray log = server->readAllStandardError();
    ZQ_VERIFY2(log.contains("connected, controls the card") && log.contains(" disconnected"), log.constData());
    return true;
}

// The python block after "## A PyVISA session" in the server's page, and in output the indented
// lines after "It prints" that follow it; empty when there is none.
QString documentedSession(QString *error, QByteArray *output)
{
    QFile page(QStringLiteral(ZQ_SCPI_PAGE));
    if (!page.open(QIODevice::ReadOnly)) {
        *error = page.errorString();
        return QString();
    }
    const QString text = QString::fromUtf8(page.readAll());
    const int intro = text.indexOf(QStringLiteral("## A PyVISA session"));
    const QString fence = QStringLiteral("```python\n");
    const int begin = intro < 0 ? -1 : text.indexOf(fence, intro);
    const int end = begin < 0 ? -1 : text.indexOf(QStringLiteral("```"), begin + fence.size());
    if (end < 0) {
        *error = QStringLiteral("no python block after \"## A PyVISA session\"");
        return QString();
    }
    const int prints = text.indexOf(QStringLiteral("It prints\n\n"), end);
    if (prints < 0) {
        *error = QStringLiteral("no \"It prints\" after the python block");
        return QString();
    }
    output->clear();
    const QStringList lines = text.mid(prints + 11).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1String("    ")))
            break;
        *output += line.mid(4).toUtf8() + '\n';
    }
    return text.mid(begin + fence.size(), end - begin - fence.size());
}

} // namespace

class tst_scpipyvisa : public QObject
{
    Q_OBJECT

private slots:
    void pyvisaSession();
    void documentedSessionRuns();
};

void tst_scpipyvisa::pyvisaSession()
{
    QProcess server;
    const QString port = startServer(&server);
    QVERIFY(!port.isEmpty());
    const QByteArray output = runPython({QStringLiteral(ZQ_PYVISA_SCRIPT), port});
    QCOMPARE(output.trimmed().split('\n').last(), QByteArray("ok"));
    QVERIFY(stopServer(&server));
}

void tst_scpipyvisa::documentedSessionRuns()
{
    QString error;
    QByteArray expected;
    QString session = documentedSession(&error, &expected);
    QVERIFY2(!session.isEmpty(), qPrintable(error));
    QVERIFY(!expected.isEmpty());
    // The server over the card of the built-in simulated system.
    QProcess server;
    const QString port = startServer(&server, QStringLiteral(ZQ_SCPI_CARD_SERVER));
    QVERIFY(!port.isEmpty());
    const QString resource = QStringLiteral("TCPIP::127.0.0.1::5025::SOCKET");
    QVERIFY(session.contains(resource));
    session.replace(resource, QStringLiteral("TCPIP::127.0.0.1::%1::SOCKET").arg(port));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile script(dir.filePath(QStringLiteral("session.py")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    QVERIFY(script.write(session.toUtf8()) > 0);
    script.close();
    const QByteArray output = runPython({script.fileName()});
    QCOMPARE(output, expected);
    QVERIFY(stopServer(&server));
    // SIGTERM ends the server over the card in order: the session closed, status 0.
    QCOMPARE(server.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.exitCode(), 0);
}

QTEST_GUILESS_MAIN(tst_scpipyvisa)
#include "tst_scpipyvisa.moc"
