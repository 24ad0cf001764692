// The panel's --check-system option: the real executable checks a simulated-system file without
// a display and without starting the panel, printing OK or the one line the panel would report.
#include "simtest.h"

#include <zqtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

// exitCode keeps two failures apart from a panel that ran to its end: -1 stays when the process
// did not start or did not finish in time, -2 marks a crash. Neither equals the 0 or 1 the tests
// expect, so both fail the comparison.
struct Run
{
    int exitCode = -1;
    QByteArray out, err;
};

// Runs the panel with arguments, without any display to connect to.
Run runPanel(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb"); // a GUI would fail to start here
    // A system named in the shell that runs the tests must not reach the panel, or it could stand
    // in for the file given as an argument.
    env.remove("ZQ_SIM_SYSTEM");
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ZQ7260FP_EXE), arguments);
    Run run;
    // waitForFinished() also returns false when the process could not be started. After kill() a
    // second wait lets the process end, so that QProcess is not destroyed while it still runs.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    // The destructor flushes and closes the file on return, so the panel, a separate process,
    // finds the whole content.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

class tst_simcheck : public QObject
{
    Q_OBJECT

private slots:
    void checkSystem_data();
    void checkSystem();
    void usage();
};

void tst_simcheck::checkSystem_data()
{
    QTest::addColumn<QByteArray>("content"); // "<none>": no file; "@name": a file of examples/
    QTest::addColumn<bool>("ok");

    QTest::newRow("the example rack") << QByteArray("@two-carriers.yaml") << true;
    QTest::newRow("the signals example, replaying a file beside it") << QByteArray("@signals.yaml") << true;
    QTest::newRow("a system of one card")
        << QByteArray("resources:\n  - {descriptor: VXI0::1::INSTR, carrier: {model: 1, slots: [0xC61E]}}\n") << true;
    QTest::newRow("an unknown key") << QByteArray("# rack\nresources: []\ntimeScael: 0\n") << false;
    QTest::newRow("a replayed file that is not there")
        << QByteArray("resources:\n  - {descriptor: VXI0::1::INSTR, carrier: {model: 1, "
                      "slots: [{code: 0xC61E, replay: gone.csv}]}}\n")
        << false;
    // The explicit length keeps the zero byte and the one after it; read as a C string the content
    // would end after two bytes.
    QTest::newRow("not text") << QByteArray("\xff\xfe\x00\x01", 4) << false;
    QTest::newRow("no such file") << QByteArray("<none>") << false;
}

void tst_simcheck::checkSystem()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, ok);
    QTemporaryDir dir;
    QString path = dir.filePath("rack.yaml");
    if (content.startsWith('@'))
        path = QStringLiteral(ZQ_SOURCE_DIR "/examples/") + QString::fromUtf8(content.mid(1));
    else if (content != "<none>")
        QVERIFY(writeFile(path, content));
    // What the panel would report for the file, read as ZQ_SIM_SYSTEM names it.
    QString expected;
    // Loading the same path in the test process gives the exact line to expect, for a missing file
    // too. reset() then drops what was loaded.
    const bool loads = zqsim::loadSystemFromFile(path, &expected);
    zqsim::reset();
    QCOMPARE(loads, ok);

    const Run run = runPanel({"--check-system", path});
    QCOMPARE(run.exitCode, ok ? 0 : 1);
    if (ok) {
        QCOMPARE(run.out, QByteArray("OK\n"));
        QCOMPARE(run.err, QByteArray());
    } else {
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(QString::fromLocal8Bit(run.err), expected + "\n");
    }
}

void tst_simcheck::usage()
{
    for (const QStringList &arguments :
         {QStringList{"--check-system"}, QStringList{"--check-system", "a.yaml", "b.yaml"}}) {
        // No file and two files end alike: exit code 1, the usage on standard error and nothing on
        // standard output.
        const Run run = runPanel(arguments);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.contains("usage: ") && run.err.contains(" --check-system FILE\n"), run.err.constData());
    }
}

ZQ_TEST_MAIN(tst_simcheck)
#include "tst_simcheck.moc"
