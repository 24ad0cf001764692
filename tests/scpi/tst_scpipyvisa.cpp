// The real PyVISA with pyvisa-py against the SCPI server over the in-memory demo table: the
// server runs as its own process on a free loopback port, and Debian's python3 (with
// python3-pyvisa and python3-pyvisa-py, which scripts/zq installs) runs pyvisa_session.py.
#include <QProcess>
#include <QTest>

namespace {

// Debian's interpreter: the first python3 on the path may be one without these modules.
const char *python = "/usr/bin/python3";

} // namespace

class tst_scpipyvisa : public QObject
{
    Q_OBJECT

private slots:
    void pyvisaSession();
};

void tst_scpipyvisa::pyvisaSession()
{
    QProcess server;
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.start(QStringLiteral(ZQ_SCPI_DEMO), {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
    QVERIFY2(server.waitForStarted(10000), qPrintable(server.errorString()));
    QVERIFY(QTest::qWaitFor([&]() { return server.canReadLine() || server.state() != QProcess::Running; }, 10000));
    const QByteArray portLine = server.readLine().trimmed();
    QVERIFY2(portLine.startsWith("port "), portLine.constData());
    const QString port = QString::fromLatin1(portLine.mid(5));
    QVERIFY(port.toInt() > 0);

    QProcess client;
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(QString::fromLatin1(python), {QStringLiteral(ZQ_PYVISA_SCRIPT), port});
    QVERIFY2(client.waitForStarted(10000), qPrintable(client.errorString()));
    // The server runs in its own process: this one only waits.
    QVERIFY(client.waitForFinished(60000));
    const QByteArray output = client.readAll();
    QVERIFY2(client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0, output.constData());
    QCOMPARE(output.trimmed().split('\n').last(), QByteArray("ok"));

    server.terminate();
    QVERIFY(server.waitForFinished(10000));
    const QByteArray log = server.readAllStandardError();
    QVERIFY2(log.contains("connected, controls the card") && log.contains(" disconnected"), log.constData());
}

QTEST_GUILESS_MAIN(tst_scpipyvisa)
#include "tst_scpipyvisa.moc"
