// How zq7260 --listen becomes the server's program zq7260-listen: the server runs from the build
// tree's pair, the same process serving; a zq7260 without that program says where it looked and
// exits with the status of a server that could not start, as plain text or as a JSON line.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class tst_clilisten : public QObject
{
    Q_OBJECT

private slots:
    void withoutTheServerProgram_data();
    void withoutTheServerProgram();
    void serverIsTheSameProcess();
};

void tst_clilisten::withoutTheServerProgram_data()
{
    QTest::addColumn<bool>("json");
    QTest::newRow("text") << false;
    QTest::newRow("json") << true;
}

void tst_clilisten::withoutTheServerProgram()
{
    QFETCH(bool, json);
    // zq7260 alone, in a folder of its own: neither beside it nor in the libexec folder from
    // there is there a zq7260-listen.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString lone = QDir(dir.filePath(QStringLiteral("bin"))).filePath(QStringLiteral("zq7260"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("bin"))));
    QVERIFY(QFile::copy(QStringLiteral(ZQ7260_PATH), lone));
    QVERIFY(QFile::setPermissions(lone, QFile::permissions(lone) | QFileDevice::ExeOwner));

    QProcess process;
    QStringList arguments = {QStringLiteral("--demo"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")};
    if (json)
        arguments.append(QStringLiteral("--json"));
    process.start(lone, arguments);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 4);
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY(process.readAllStandardOutput().isEmpty());
    QString message = err.trimmed();
    if (json) {
        const QJsonObject line = QJsonDocument::fromJson(err.toUtf8()).object();
        QCOMPARE(line.value(QStringLiteral("level")).toString(), QStringLiteral("error"));
        message = line.value(QStringLiteral("message")).toString();
    } else {
        QVERIFY2(message.startsWith(QStringLiteral("zq7260: ")), qPrintable(err));
    }
    QVERIFY2(message.contains(QStringLiteral("--listen: cannot start the server program")), qPrintable(err));
    QVERIFY2(message.contains(QDir(dir.filePath(QStringLiteral("bin"))).filePath(QStringLiteral("zq7260-listen"))),
             qPrintable(err));
    QVERIFY2(message.contains(QStringLiteral("libexec/zq7260/zq7260-listen")), qPrintable(err));
}

// The process that zq7260 started is the one that listens: a signal to it ends the server.
void tst_clilisten::serverIsTheSameProcess()
{
    QProcess process;
    process.start(QStringLiteral(ZQ7260_PATH),
                  {QStringLiteral("--demo"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
    QVERIFY(process.waitForStarted());
    const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:[0-9]+"));
    QByteArray err;
    QElapsedTimer clock;
    clock.start();
    while (!listening.match(QString::fromLocal8Bit(err)).hasMatch() && clock.elapsed() < 30000) {
        process.waitForReadyRead(100);
        err += process.readAllStandardError();
    }
    QVERIFY2(listening.match(QString::fromLocal8Bit(err)).hasMatch(), err.constData());
    process.terminate();
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

QTEST_GUILESS_MAIN(tst_clilisten)
#include "tst_clilisten.moc"
