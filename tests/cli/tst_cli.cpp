// zq7260 as scripts run it: the real executable as a child process on the simulated system, its
// exit statuses, its messages, its data against the panel's CSV writer, and its interruption.
#include "zq7260_options.h"
#include "zq7260_run.h"
#include "zq7260fp_setup.h"
#include "zq7260fp_setupFile.h"

#include "zq7260fp_acquisitionControl.h"
#include "zq7260fp_cardSession.h"
#include "zq7260fp_daqRecord.h"
#include "zq7260fp_export.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <zq7260.h>
#include <zqsim.h>

#include <csignal>
#include <cstdio>

namespace {

// The status stays -1 when the child did not start, did not finish in time or crashed. An exit
// code is not negative, so -1 matches no expected status.
struct Outcome
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the executable to its end and collects both streams. The simulated system is passed in the
// environment, and is set even when it is empty: an empty value gives the default system, and a
// value from the shell that started the tests cannot change the results.
Outcome runCli(const QStringList &arguments, const QString &system = QString())
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZQ_SIM_SYSTEM"), system);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ZQ7260_PATH), arguments);
    Outcome outcome;
    // False after 60 s and also when the program could not be started. The second wait lets the
    // killed child end before the QProcess is destroyed.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return outcome;
    }
    // exitCode() means something only after a normal exit, so a crash is turned into -1.
    outcome.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.out = process.readAllStandardOutput();
    outcome.err = process.readAllStandardError();
    return outcome;
}

// A simulated system with one 7260 whose call fails after some calls.
QString faultySystem(const QDir &dir, const QString &faults)
{
    QString path = dir.filePath(QStringLiteral("rack.yaml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // The faults go into a YAML flow mapping as they are, such as "zq7260_getDAQstatus: {status:
    // VI_ERROR_TMO, after: 2}". An empty text gives {}, a card without faults, which showReadsBack
    // uses. The file must stay in place until the run that reads it is over, so the caller keeps
    // its temporary directory until then.
    file.write(QStringLiteral("resources:\n"
                              "  - descriptor: VXI0::5::INSTR\n"
                              "    slot: 5\n"
                              "    carrier:\n"
                              "      model: 5500\n"
                              "      slots:\n"
                              "        - code: 0xC61E\n"
                              "          faults: {%1}\n")
                   .arg(faults)
                   .toUtf8());
    return path;
}

// The start time's line of a CSV file.
QDateTime startedOf(const QByteArray &csv)
{
    // MultilineOption lets ^ and $ match at each line of the file and not just at its two ends.
    // With several acquisitions in the text the first start time is the one found.
    static const QRegularExpression line(QStringLiteral("^# started: (.*)$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(csv));
    // Without a match, or with a time that does not parse, the result is an invalid QDateTime; the
    // callers check isValid() before they compare.
    return match.hasMatch() ? QDateTime::fromString(match.captured(1), Qt::ISODateWithMs) : QDateTime();
}

} // namespace

// The tests run the program in two ways. runCli() and the QProcess tests start the executable,
// whose simulated card is new with each process; showInProcess() runs the same code here, on a
// card whose state lasts from one run to the next. Tests that use the simulator in this process
// set ZQ_SIM_SYSTEM with qputenv first.
class tst_cli : public QObject
{
    Q_OBJECT

private slots:
    void listenServesTheCard();
    void badValues_data();
    void badValues();
    void settingsParsed();
    void exitStatus_data();
    void exitStatus();
    void jsonLines_data();
    void jsonLines();
    void demoCsvIsTheSaveDataFile();
    void cardCsvIsTheSaveDataFile();
    void cardCsvHasTheSettings();
    void roundedValueReported();
    void showReadsBack();
    void keepSkipsTheStartConfiguration();
    void scan_data();
    void scan();
    void scanJson();
    void version();
    void progressBarOnlyOnATerminal();
    void folderGetsOneFileEach();
    void severalHdf5InOneRecording();
    void hdf5Compression_data();
    void hdf5Compression();
    void sizesParsed_data();
    void sizesParsed();
    void freeSpaceFloorStops_data();
    void freeSpaceFloorStops();
    void timeBoundsTheRun();
    void interruptStopsAndKeepsWholeFiles_data();
    void interruptStopsAndKeepsWholeFiles();
    void setupFileApplied_data();
    void setupFileApplied();
    void setupFileFaultIsUsage();
    void recordingHoldsTheSetup();
};

void tst_cli::badValues_data()
{
    // Each row is a command line and a part of the message it must give. The part names the faulty
    // value or the rule it breaks, so that a row cannot pass on the error of another option.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");
    const QString demo = QStringLiteral("--demo");
    QTest::newRow("no card") << QStringList{} << "no card";
    QTest::newRow("both") << QStringList{demo, "-d", "VXI0::3::INSTR"} << "exclude each other";
    QTest::newRow("unknown option") << QStringList{demo, "--frobnicate"} << "Unknown option 'frobnicate'";
    QTest::newRow("positional") << QStringList{demo, "extra"} << "unexpected argument \"extra\"";
    QTest::newRow("fc zero") << QStringList{"-d", "VXI0::3::INSTR:fc=0"} << "fc=0 is no function-card number";
    QTest::newRow("key=value") << QStringList{demo, "-c", "scans"} << "\"scans\" is not key=value";
    QTest::newRow("unknown key") << QStringList{demo, "-c", "speed=3"} << "unknown key \"speed\"";
    QTest::newRow("channel 25") << QStringList{demo, "-c", "channels=25"} << "\"25\" is no channel";
    QTest::newRow("channel twice") << QStringList{demo, "-c", "channels=1-3,2"} << "Ch 2 is given twice";
    QTest::newRow("backward range") << QStringList{demo, "-c", "channels=4-1"} << "\"4-1\" is no range";
    QTest::newRow("scans 0") << QStringList{demo, "-c", "scans=0"} << "\"0\" is not a number of scans";
    QTest::newRow("scans text") << QStringList{demo, "-c", "scans=many"} << "\"many\" is not a number of scans";
    QTest::newRow("interval unit") << QStringList{demo, "-c", "interval=3furlongs"} << "\"3furlongs\" is not a time";
    QTest::newRow("interval negative") << QStringList{demo, "-c", "interval=-1ms"} << "\"-1ms\" is not a time";
    QTest::newRow("gain 7") << QStringList{demo, "-c", "gain=7"} << "\"7\" is no gain";
    QTest::newRow("filter") << QStringList{demo, "-c", "filter=5hz"} << "\"5hz\" is no filter";
    QTest::newRow("trigger") << QStringList{demo, "-c", "trigger=moon"} << "\"moon\" is no source";
    QTest::newRow("reference text") << QStringList{demo, "-c", "reference=high"} << "\"high\" is not a voltage";
    QTest::newRow("reference not offered")
        << QStringList{"-d", "VXI0::3::INSTR", "-c", "reference=3"} << "3 V is not one of the card's (0, 4.5, 0.45,";
    QTest::newRow("acquisitions 0") << QStringList{demo, "--acquisitions", "0"} << "\"0\" is not a number from 1";
    QTest::newRow("time") << QStringList{demo, "--time", "soon"} << "\"soon\" is not a duration";
    QTest::newRow("two counts") << QStringList{demo, "--continuous", "--acquisitions", "2"} << "exclude each other";
    QTest::newRow("format") << QStringList{demo, "-O", "xls"} << "\"xls\" is no format";
    // There is no -o here, so the data would go to standard output, which is refused for HDF5
    // while CSV may go there.
    QTest::newRow("hdf5 to stdout") << QStringList{demo, "-O", "hdf5"} << "an HDF5 recording goes to a file";
    QTest::newRow("compression 10") << QStringList{demo, "-c", "compression=10", "-o", "a.h5"}
                                    << "compression: \"10\" is no deflate level";
    QTest::newRow("compression text") << QStringList{demo, "-c", "compression=best", "-o", "a.h5"}
                                      << "compression: \"best\" is no deflate level";
    QTest::newRow("compression of CSV") << QStringList{demo, "-c", "compression=6", "-o", "a.csv"}
                                        << "only an HDF5 recording is compressed";
    QTest::newRow("min-free") << QStringList{demo, "--min-free", "lots", "-o", "a.h5"}
                              << "--min-free: \"lots\" is not a size";
    QTest::newRow("min-free negative") << QStringList{demo, "--min-free", "-1GiB", "-o", "a.h5"}
                                       << "--min-free: \"-1GiB\" is not a size";
    // The rule is one of CSV: severalHdf5InOneRecording writes three acquisitions to one .h5 file.
    QTest::newRow("several to one file") << QStringList{demo, "--acquisitions", "2", "-o", "a.csv"} << "go to a folder";
    // The limit is on values, not scans: 16384 values shared by 2 channels leave 8192 scans, and
    // 8193 is the first number too many. With one channel it is 16385, as the card's row below has
    // it.
    QTest::newRow("scan limit") << QStringList{demo, "-c", "channels=1-2:scans=8193"}
                                << "at most 8192 with 2 channel(s)";
    // A scan must have time to convert all its channels: 24 channels at 1 ms need 24 ms, far more
    // than the 1 ms asked for. The least interval named in the message is a little longer than
    // that 24 ms.
    QTest::newRow("interval rule") << QStringList{demo, "-c", "channels=1-24:conversion=1ms:interval=1ms"}
                                   << "shorter than the 0.024064 s";
    QTest::newRow("interval too long") << QStringList{demo, "-c", "interval=1s"} << "longer than the longest";
    QTest::newRow("conversion too short") << QStringList{demo, "-c", "conversion=1us"} << "outside 5.12e-05 s";
    QTest::newRow("card scan limit") << QStringList{"-d", "VXI0::3::INSTR", "-c", "scans=16385"} << "at most 16384";
    QTest::newRow("listen port") << QStringList{demo, "--listen", "127.0.0.1:99999"} << "--listen: ";
    QTest::newRow("listen address") << QStringList{demo, "--listen", "nowhere:5025"} << "--listen: ";
    QTest::newRow("listen and -c") << QStringList{demo, "--listen", "0", "-c", "scans=10"}
                                   << "--listen: -c is a client's to ask";
    QTest::newRow("listen and -o") << QStringList{demo, "--listen", "0", "-o", "a.csv"}
                                   << "--listen: -o is a client's to ask";
}

void tst_cli::badValues()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    const Outcome outcome = runCli(arguments);
    // Bad input has a status of its own, apart from a missing card or a failed write, and leaves
    // standard output empty, so a script that redirects the data gets none of the message in it.
    QCOMPARE(outcome.status, int(zq7260_run::Usage));
    QVERIFY2(QString::fromLocal8Bit(outcome.err).contains(reason), outcome.err.constData());
    QVERIFY(outcome.out.isEmpty());
}

void tst_cli::settingsParsed()
{
    zq7260_options::Settings settings;
    QString error;
    QVERIFY2(zq7260_options::parseSettings(
                 QStringLiteral("channels=3-4,Gnd,1,Vref:scans=630:interval=1.024ms:conversion=51.2us:"
                                "trigger=software:gain=100:filter=1khz:reference=-0.045:compression=6"),
                 &settings, &error),
             qPrintable(error));
    // Names become channel numbers from 0: the range 3-4 gives 2 and 3, Gnd is 24, 1 is 0 and Vref
    // is 25. The order is the one written, not sorted, and it becomes the order of the columns.
    QCOMPARE(*settings.channels, (QVector<int>{2, 3, 24, 0, 25}));
    QCOMPARE(*settings.scans, 630);
    QCOMPARE(*settings.interval, 1.024e-3);
    QCOMPARE(*settings.conversion, 5.12e-5);
    QCOMPARE(*settings.trigger, 2);
    // Gain, filter and trigger are kept as indexes into the card's tables, not as their values:
    // gain 100 is index 2, after 1 and 10.
    QCOMPARE(*settings.gain, 2);
    QCOMPARE(*settings.filter, 1);
    QCOMPARE(*settings.reference, -0.045);
    QCOMPARE(*settings.compression, 6);
}

// The statuses are what scripts tell the outcomes apart by: 0 done, 2 bad usage, 3 no such card, 4
// a driver call that failed, 5 data that could not be written. A changed number breaks the
// scripts, so they stand here as numbers.
void tst_cli::exitStatus_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("faults");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("done") << QStringList{"--demo", "-c", "scans=3"} << QString() << 0 << QString();
    QTest::newRow("help") << QStringList{"--help"} << QString() << 0 << QString();
    QTest::newRow("usage") << QStringList{"--demo", "-c", "gain=3"} << QString() << 2 << "gain";
    QTest::newRow("no such card") << QStringList{"-d", "VXI0::9::INSTR"} << QString() << 3 << "VXI0::9::INSTR";
    QTest::newRow("no card in fc 2") << QStringList{"-d", "VXI0::3::INSTR:fc=2"} << QString() << 3 << "fc=2";
    QTest::newRow("start fails") << QStringList{"-d", "VXI0::5::INSTR"} << "zq7260_startDAQ: zq7260_ERROR_FIFO_OVERFLOW"
                                 << 4 << "zq7260_startDAQ(d_vi) failed: ";
    // The fault begins after two polls that succeed, so the failure comes in the middle of an
    // acquisition and not at its start.
    QTest::newRow("poll fails after 2") << QStringList{"-d", "VXI0::5::INSTR", "-c", "scans=400"}
                                        << "zq7260_getDAQstatus: {status: VI_ERROR_TMO, after: 2}" << 4
                                        << "zq7260_getDAQstatus(d_vi, &daqState, &cnt, NULL) failed: ";
    QTest::newRow("write fails") << QStringList{"--demo", "-c", "scans=2", "-o", "/nonexistent/zq/a.csv"} << QString()
                                 << 5 << "/nonexistent/zq/a.csv";
    // The slash at the end makes the path a folder, which has to exist already: it is not created,
    // and the status is that of a failed write.
    QTest::newRow("no folder") << QStringList{"--demo", "-c", "scans=2", "-o", "/nonexistent/zq/"} << QString() << 5
                               << "/nonexistent/zq/: no such folder";
}

void tst_cli::exitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, faults);
    QFETCH(int, status);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // With no faults the run gets an empty system and so the default one; otherwise the file lies
    // in dir, which lasts until the end of this function and so outlives the child.
    const QString system = faults.isEmpty() ? QString() : faultySystem(QDir(dir.path()), faults);
    const Outcome outcome = runCli(arguments, system);
    QCOMPARE(outcome.status, status);
    // An empty message is contained in any text, so the rows "done" and "help" check the status
    // alone.
    QVERIFY2(QString::fromLocal8Bit(outcome.err).contains(message), outcome.err.constData());
}

void tst_cli::jsonLines_data()
{
    // The rows bring different kinds of message to standard error: the line per acquisition, the
    // note on a rounded value, a usage error and a card that is not there. With --json they must
    // all be objects.
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("acquisitions") << QStringList{"--demo", "-c", "scans=2", "--acquisitions", "3"};
    QTest::newRow("rounded") << QStringList{"-d", "VXI0::3::INSTR", "-c", "interval=1ms:scans=2"};
    QTest::newRow("usage") << QStringList{"--demo", "-c", "gain=3"};
    QTest::newRow("no card") << QStringList{"-d", "VXI0::9::INSTR"};
}

void tst_cli::jsonLines()
{
    QFETCH(QStringList, arguments);
    const Outcome outcome = runCli(arguments + QStringList{QStringLiteral("--json")});
    QVERIFY(outcome.status >= 0);
    // A text that ends in a newline splits into its lines and one empty piece: "a\nb\n" gives
    // three. The empty piece is required, as it proves the last line complete, and the loop stops
    // before it.
    const QList<QByteArray> lines = outcome.err.split('\n');
    QVERIFY(lines.size() >= 2);
    QVERIFY(lines.last().isEmpty());
    for (int i = 0; i + 1 < lines.size(); ++i) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(lines[i], &error);
        QVERIFY2(error.error == QJsonParseError::NoError && document.isObject(), lines[i].constData());
        QVERIFY(!document.object().value(QStringLiteral("message")).toString().isEmpty());
        QVERIFY(document.object().contains(QStringLiteral("level")));
    }
}

void tst_cli::demoCsvIsTheSaveDataFile()
{
    // The channels are out of order on purpose: the columns must follow the command line, as {1,
    // 25, 0} does in the record below.
    const Outcome outcome = runCli({QStringLiteral("--demo"), QStringLiteral("-c"),
                                    QStringLiteral("channels=2,Vref,1:scans=40:interval=0.2048ms")});
    QCOMPARE(outcome.status, 0);
    // The same acquisition of the demo, as the panel keeps it and its Save Data writes it.
    zq7260fp_acquisitionControl control(
        VI_NULL, true, [](ViStatus, const char *) {}, [](const QString &) {});
    zq7260fp_daqRecord setup;
    setup.demo = true;
    setup.model = QStringLiteral("7260-AA (DEMO)");
    setup.driverRevision = QStringLiteral("zq7260 driver 4.3.1 (simulated)");
    setup.libRevision = QStringLiteral("zq5500 common library 3.2.0 (simulated)");
    setup.channels = {1, 25, 0};
    setup.scansAsked = 40;
    setup.scanInterval = 2.048e-4;
    // The command line gives no conversion time, so this is the value the program takes by itself.
    // The comparison of the whole file fails if that default changes.
    setup.conversionTime = 5.12e-5;
    setup.cardChannelCount = 3;
    QVERIFY(control.start(setup));
    // The demo waits for its trigger after start(); without the pulse the loop below would not
    // reach Complete.
    control.pulseTrigger();
    while (control.next(control.poll()) != zq7260fp_acquisitionControl::Next::Complete) { }
    const int scans = control.complete();
    QCOMPARE(scans, 40);
    control.keep(scans);
    zq7260fp_daqRecord saved = control.last();
    // The two acquisitions ran at different times, so the start time is the one line that must
    // differ. It is taken over from the program's output, and the rest can then be compared byte
    // for byte.
    saved.started = startedOf(outcome.out);
    QVERIFY(saved.started.isValid());
    QCOMPARE(outcome.out, zq7260fp_export::csv(saved));
}

void tst_cli::cardCsvIsTheSaveDataFile()
{
    // runCli() below gives its child an empty value as well, so both processes simulate the same
    // default system and the two files can be equal.
    qputenv("ZQ_SIM_SYSTEM", QByteArray());
    const Outcome outcome = runCli({QStringLiteral("-d"), QStringLiteral("VXI0::3::INSTR"), QStringLiteral("-c"),
                                    QStringLiteral("channels=1-3,Vref:scans=50:interval=0.4096ms:gain=10")});
    QCOMPARE(outcome.status, 0);
    // The same acquisition on the same simulated card, as the panel makes and keeps it: the
    // start-up configuration, the dialog's and front end's writes, the start with the read-back,
    // the polls and the read.
    ViSession vi = VI_NULL;
    QCOMPARE(zq7260_init("VXI0::3::INSTR", 1, 1, 1, &vi), VI_SUCCESS);
    // A failed QVERIFY2 returns from the lambda only: the test is marked as failed but runs on to
    // its next own check. Warnings pass, since they are not below VI_SUCCESS.
    const auto failOnError = [](ViStatus status, const char *text) { QVERIFY2(status >= VI_SUCCESS, text); };
    zq7260fp_cardSession session(vi, failOnError);
    session.writeStartConfiguration();
    zq7260fp_cardSession::Configuration configuration;
    // The pattern of "1-3,Vref" with one bit per channel number: bits 0 to 2 are channels 1 to 3,
    // and bit 25 is the reference.
    configuration.channelPattern = 0x0200'0007;
    configuration.scans = 50;
    configuration.scanInterval = 4.096e-4;
    configuration.conversionTime = 5.12e-5;
    session.writeConfiguration(configuration);
    // The first argument is the gain as an index, so 1 is the gain of 10 that the command line
    // asks for.
    session.writeFrontEnd(1, 0, 0);
    // The channels, the interval and the conversion time are left out here: start() fills them in
    // from what it reads back from the card. The comparison with the file holds only if that
    // read-back is right.
    zq7260fp_daqRecord setup;
    setup.demo = false;
    setup.model = QStringLiteral("7260-AA");
    setup.descriptor = QStringLiteral("VXI0::3::INSTR");
    setup.cardNumber = 1;
    setup.driverRevision = QStringLiteral("zq7260 driver 4.3.1 (simulated)");
    setup.libRevision = QStringLiteral("zq5500 common library 3.2.0 (simulated)");
    setup.scansAsked = 50;
    {
        // The control lives in a block of its own so that it is destroyed before the session it
        // uses is closed.
        zq7260fp_acquisitionControl control(vi, false, failOnError, [](const QString &) {});
        QVERIFY(control.start(setup));
        // At 0.4096 ms a scan, 50 scans take some 20 ms, so the loop pauses for 5 ms between polls
        // and does not spin.
        while (control.next(control.poll()) != zq7260fp_acquisitionControl::Next::Complete)
            QTest::qWait(5);
        const int scans = control.complete();
        QCOMPARE(scans, 50);
        control.keep(scans);
        zq7260fp_daqRecord saved = control.last();
        saved.started = startedOf(outcome.out);
        QVERIFY(saved.started.isValid());
        QCOMPARE(outcome.out, zq7260fp_export::csv(saved));
    }
    zq7260_close(vi);
}

void tst_cli::cardCsvHasTheSettings()
{
    const Outcome outcome =
        runCli({QStringLiteral("-d"), QStringLiteral("TCPIP0::192.168.2.60::inst0::INSTR:fc=2"), QStringLiteral("-c"),
                QStringLiteral("channels=1-4,Gnd:scans=20:interval=0.3072ms:gain=10:filter=bypass")});
    QCOMPARE(outcome.status, 0);
    const QString text = QString::fromUtf8(outcome.out);
    QVERIFY2(text.contains(QLatin1String("# card: Zentrix 7260-AB\n")), outcome.out.constData());
    QVERIFY(text.contains(QLatin1String("# card number: 2\n")));
    QVERIFY(text.contains(QLatin1String("# scans: 20\n")));
    // 0.3072 ms is a value the card takes as it is, unlike the 1 ms of roundedValueReported, so
    // the header shows exactly what was asked for.
    QVERIFY(text.contains(QLatin1String("# scan interval [s]: 0.0003072\n")));
    QVERIFY(text.contains(QLatin1String("# gain: 10\n")));
    QVERIFY(text.contains(QLatin1String("Time [s],Ch 1 [V],Ch 2 [V],Ch 3 [V],Ch 4 [V],Gnd [V]\n")));
    // The header, the column names and one row per scan.
    QCOMPARE(text.count(QLatin1Char('\n')) - text.count(QLatin1Char('#')), 21);
}

void tst_cli::roundedValueReported()
{
    const Outcome outcome = runCli({QStringLiteral("-d"), QStringLiteral("VXI0::3::INSTR"), QStringLiteral("-c"),
                                    QStringLiteral("interval=1ms:scans=2")});
    QCOMPARE(outcome.status, 0);
    // The difference is told on standard error and does not fail the run, and the data's header
    // has the value the card used: 1.024 ms for the 1 ms asked for.
    QVERIFY2(outcome.err.contains("interval: 0.001 s is taken as 0.001024 s"), outcome.err.constData());
    QVERIFY(outcome.out.contains("# scan interval [s]: 0.001024\n"));
}

void tst_cli::showReadsBack()
{
    // What the card took, read back after the settings were written.
    QTemporaryDir dir;
    // No faults are wanted here, just a system with this one card in it.
    const QString system = faultySystem(QDir(dir.path()), QString());
    const QStringList set{
        QStringLiteral("-d"), QStringLiteral("VXI0::5::INSTR"), QStringLiteral("-c"),
        QStringLiteral("channels=2-3,Vref:scans=30:conversion=0.1ms:gain=100:filter=10hz:reference=-0.45V"),
        QStringLiteral("--show")};
    const Outcome shown = runCli(set, system);
    QCOMPARE(shown.status, 0);
    // The trigger and the interval were not given, so they show the start-up configuration: the
    // internal clock and 1.024 ms. The conversion time was asked for as 0.1 ms and comes back as
    // 0.1008 ms.
    QCOMPARE(shown.out, QByteArray("channels=2,3,Vref\nscans=30\ntrigger=Clock Divider\ninterval=0.001024s\n"
                                   "conversion=0.0001008s\ngain=100\nfilter=10 Hz\nreference=-0.45\ndetection=off\n"));
    // The conversion time the card rounded onto its grid is told with the value it took.
    QVERIFY2(shown.err.contains("conversion: 1e-04 s is taken as 0.0001008 s"), shown.err.constData());
}

// A run in this process, on the simulated card this process holds: what --show prints.
static QByteArray showInProcess(const QStringList &arguments, int *status)
{
    // On a parse error the message is returned in place of the output and status is left alone.
    // Callers set status to -1 beforehand, so the failed comparison shows the reason.
    zq7260_options options;
    QString error;
    if (!options.parse(arguments + QStringList{QStringLiteral("--show"), QStringLiteral("-q")}, &error))
        return error.toUtf8();
    // The run writes to the streams it is given, so temporary files stand in for the two standard
    // ones; std::tmpfile() deletes them when they are closed.
    FILE *out = std::tmpfile();
    FILE *err = std::tmpfile();
    if (!out || !err)
        return QByteArray();
    *status = zq7260_run(options, out, err).exec();
    // The stream was just written and stands at its end. C asks for a repositioning between
    // writing and reading, and rewind() does this as it goes back to the start.
    std::rewind(out);
    QByteArray text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;)
        text.append(buffer, int(n));
    std::fclose(out);
    std::fclose(err);
    return text;
}

void tst_cli::keepSkipsTheStartConfiguration()
{
    qputenv("ZQ_SIM_SYSTEM", QByteArray());
    // The runs of this test have to share one process: the simulated card keeps its settings
    // between them, while each child of runCli() would start with a new card.
    const QStringList card{QStringLiteral("-d"), QStringLiteral("VXI0::3::INSTR")};
    int status = -1;
    QVERIFY(showInProcess(card + QStringList{QStringLiteral("-c"), QStringLiteral("channels=5-6:scans=50")}, &status)
                .startsWith("channels=5,6\n"));
    QCOMPARE(status, 0);
    // The card holds what the last run wrote: --keep finds it there.
    status = -1;
    // 13 is the length of "channels=5,6\n" with its newline, so a longer channel list such as
    // 5,6,7 would not pass.
    QCOMPARE(showInProcess(card + QStringList{QStringLiteral("--keep")}, &status).left(13),
             QByteArray("channels=5,6\n"));
    QCOMPARE(status, 0);
    // --keep writes nothing to the card.
    zqsim::resetCallCounts();
    status = -1;
    showInProcess(card + QStringList{QStringLiteral("--keep")}, &status);
    QCOMPARE(status, 0);
    // The four counts are added up: none is negative, so a sum of 0 means that none of the setters
    // was called.
    QCOMPARE(zqsim::callCount("zq7260_setChanPattern") + zqsim::callCount("zq7260_setNScans")
                 + zqsim::callCount("zq7260_setScanInterval") + zqsim::callCount("zq7260_setITRI"),
             0);
    // Without --keep the panel's start-up configuration comes first: channel 1 alone, with its
    // calls (and nothing else to write without -c).
    zqsim::resetCallCounts();
    status = -1;
    // The card still held channels 5 and 6 from the runs before, so channel 1 alone shows that the
    // start-up configuration was written over them.
    QCOMPARE(showInProcess(card, &status).left(11), QByteArray("channels=1\n"));
    QCOMPARE(status, 0);
    QCOMPARE(zqsim::callCount("zq7260_setChanPattern"), 1);
    QCOMPARE(zqsim::callCount("zq7260_setITRI"), 1);
    QCOMPARE(zqsim::callCount("zq7260_setNScans"), 1);
    QCOMPARE(zqsim::callCount("zq7260_setScanInterval"), 1);
}

void tst_cli::scan_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QByteArray>("listing");
    QTest::newRow("default system")
        << QString()
        << QByteArray("VXI0::3::INSTR\tfc=1\t7260-AA\tSlot 3 - 5500 MB\n"
                      "TCPIP0::192.168.2.60::inst0::INSTR\tfc=2\t7260-AB\t192.168.2.60 - 5560 LXI\n");
    // The second carrier of this file holds two cards. Each card has a line of its own, with the
    // same descriptor and its own function-card number.
    QTest::newRow("yaml rack") << QStringLiteral(ZQ_SOURCE_DIR "/examples/two-carriers.yaml")
                               << QByteArray("VXI0::5::INSTR\tfc=2\t7260-AA\tSlot 5 - 5500 MB\n"
                                             "TCPIP0::10.1.4.20::inst0::INSTR\tfc=1\t7260-AB\t10.1.4.20 - 5560 LXI\n"
                                             "TCPIP0::10.1.4.20::inst0::INSTR\tfc=2\t7260-AA\t10.1.4.20 - 5560 LXI\n");
}

void tst_cli::scan()
{
    QFETCH(QString, system);
    QFETCH(QByteArray, listing);
    const Outcome outcome = runCli({QStringLiteral("--scan")}, system);
    QCOMPARE(outcome.status, 0);
    QCOMPARE(outcome.out, listing);
}

void tst_cli::scanJson()
{
    const Outcome outcome = runCli({QStringLiteral("--scan"), QStringLiteral("--json")});
    QCOMPARE(outcome.status, 0);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(outcome.out, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    // With --json the list itself is data and goes to standard output as one array, in the order
    // of the plain listing; the messages stay on standard error.
    QVERIFY(document.isArray());
    QCOMPARE(document.array().size(), 2);
    const QJsonObject second = document.array().at(1).toObject();
    QCOMPARE(second.value(QStringLiteral("descriptor")).toString(),
             QStringLiteral("TCPIP0::192.168.2.60::inst0::INSTR"));
    QCOMPARE(second.value(QStringLiteral("cardNumber")).toInt(), 2);
    QCOMPARE(second.value(QStringLiteral("model")).toString(), QStringLiteral("7260-AB"));
    QCOMPARE(second.value(QStringLiteral("carrier")).toString(), QStringLiteral("192.168.2.60 - 5560 LXI"));
    // The whole of standard error must parse as one object, which also proves that there is
    // exactly one message.
    QVERIFY(QJsonDocument::fromJson(outcome.err.trimmed()).isObject());
}

void tst_cli::version()
{
    const Outcome outcome = runCli({QStringLiteral("--version")});
    QCOMPARE(outcome.status, 0);
    QCOMPARE(outcome.out, QByteArray("zq7260 4.3.1.8450\ndriver zq7260 driver 4.3.1 (simulated)\n"
                                     "library zq5500 common library 3.2.0 (simulated)\n"));
}

void tst_cli::folderGetsOneFileEach()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The slash added to the path asks for a folder of files; without it the path would name a
    // single file, which several CSV acquisitions may not share.
    const Outcome outcome = runCli({QStringLiteral("--demo"), QStringLiteral("-c"), QStringLiteral("scans=3"),
                                    QStringLiteral("--acquisitions"), QStringLiteral("3"), QStringLiteral("-o"),
                                    dir.path() + QLatin1Char('/')});
    QCOMPARE(outcome.status, 0);
    const QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 3);
    // The number at the end is filled up to four digits, such as -0001.csv, and the files sorted
    // by name must come in the order of the acquisitions.
    for (int i = 0; i < 3; ++i)
        QVERIFY2(files[i].endsWith(QStringLiteral("-%1.csv").arg(i + 1, 4, 10, QLatin1Char('0'))),
                 qPrintable(files[i]));
    QCOMPARE(outcome.err.count("scans\n"), 3);
}

void tst_cli::progressBarOnlyOnATerminal()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList arguments{QStringLiteral("-d"), QStringLiteral("VXI0::3::INSTR"),
                                QStringLiteral("-c"), QStringLiteral("scans=300"),
                                QStringLiteral("-o"), dir.filePath(QStringLiteral("a.csv"))};
    // Not a terminal: the line per acquisition alone.
    const Outcome plain = runCli(arguments);
    QCOMPARE(plain.status, 0);
    // Compared as a whole: a single stray character of the bar would show, as it would in a
    // script's log.
    QCOMPARE(plain.err, QByteArray("zq7260: acquisition 1: 300 scans\n"));
    // A terminal, from script(1)'s pseudo-terminal: the bar, cleared before the line.
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    // The part without a terminal has been checked by now; only the rest needs script(1).
    if (script.isEmpty())
        QSKIP("script(1) is not installed (util-linux)");
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZQ_SIM_SYSTEM"), QString());
    process.setProcessEnvironment(environment);
    // With -c the command is one string for a shell, so no argument may contain a blank or a
    // character special to the shell. -e passes on the exit status of the program, which is
    // checked below, and the typescript goes to /dev/null. The pseudo-terminal carries both of the
    // program's streams, so the bar arrives on standard output.
    process.start(script, {QStringLiteral("-qec"), QStringLiteral(ZQ7260_PATH " ") + arguments.join(QLatin1Char(' ')),
                           QStringLiteral("/dev/null")});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    const QByteArray terminal = process.readAllStandardOutput();
    // The bar is drawn over itself: \r goes back to the start of the line and \x1b[K erases what a
    // longer text before it left behind. The 300 is the number of scans asked for.
    QVERIFY2(terminal.contains("\r[") && terminal.contains("/300\x1b[K"), terminal.constData());
    QVERIFY2(terminal.contains("\r\x1b[Kzq7260: acquisition 1: 300 scans"), terminal.constData());
}

void tst_cli::severalHdf5InOneRecording()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("night.h5"));
    const Outcome outcome =
        runCli({QStringLiteral("--demo"), QStringLiteral("-c"), QStringLiteral("scans=4:channels=1-2"),
                QStringLiteral("--acquisitions"), QStringLiteral("3"), QStringLiteral("-o"), path});
    QCOMPARE(outcome.status, 0);
    // Read back by h5py, as a user of the recording reads it.
    QProcess python;
    python.start(QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                       : QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, h5py\n"
                                 "f = h5py.File(sys.argv[1], 'r')\n"
                                 "print(sorted(f['acquisitions']), f['acquisitions/000003/volts'].shape)\n"),
                  path});
    QVERIFY(python.waitForFinished(30000));
    // A Python without h5py ends here with a failure, not a skip: the test needs it installed.
    QCOMPARE(python.exitCode(), 0);
    // The groups are numbered from 1 with six digits, so sorting the names gives the order of the
    // acquisitions. The shape is scans by channels, 4 by 2.
    QCOMPARE(python.readAllStandardOutput().trimmed(), QByteArray("['000001', '000002', '000003'] (4, 2)"));
}

void tst_cli::hdf5Compression_data()
{
    QTest::addColumn<QStringList>("settings");
    // What h5py prints for the filters of the data: the compression, its level and whether the
    // bytes are shuffled.
    QTest::addColumn<QByteArray>("filter");
    QTest::newRow("off unless set") << QStringList{} << QByteArray("None None False");
    // Level 0 leaves the data without a filter, the same as no setting; it does not store a
    // deflate filter at level 0.
    QTest::newRow("0") << QStringList{"-c", "compression=0"} << QByteArray("None None False");
    QTest::newRow("1") << QStringList{"-c", "compression=1"} << QByteArray("gzip 1 True");
    QTest::newRow("9, with other settings")
        << QStringList{"-c", "channels=1-3:compression=9"} << QByteArray("gzip 9 True");
}

// -c compression=N deflates every acquisition's volts of the recording at level N, chunked as
// without it; none unless set.
void tst_cli::hdf5Compression()
{
    QFETCH(QStringList, settings);
    QFETCH(QByteArray, filter);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("compressed.h5"));
    const Outcome outcome = runCli(QStringList{QStringLiteral("--demo"), QStringLiteral("--acquisitions"),
                                               QStringLiteral("2"), QStringLiteral("-o"), path}
                                   + settings);
    QCOMPARE(outcome.status, 0);
    QProcess python;
    python.start(QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                       : QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, h5py\n"
                                 "f = h5py.File(sys.argv[1], 'r')\n"
                                 "for g in f['acquisitions'].values():\n"
                                 "    v = g['volts']\n"
                                 "    print(v.compression, v.compression_opts, v.shuffle, v.chunks == v.shape)\n"),
                  path});
    QVERIFY(python.waitForFinished(30000));
    QCOMPARE(python.exitCode(), 0);
    // The last True of a line says that a dataset is one chunk of its full shape, with or without
    // compression. There are two lines because two acquisitions were recorded.
    QCOMPARE(python.readAllStandardOutput(), filter + " True\n" + filter + " True\n");
}

void tst_cli::sizesParsed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("bytes");
    QTest::newRow("GiB") << "1GiB" << (qint64(1) << 30);
    QTest::newRow("MiB, blank") << "500 MiB" << qint64(500) * (1 << 20);
    QTest::newRow("g") << "2g" << (qint64(2) << 30);
    // Units are powers of 1024 whatever way they are written: half a TB is 2 to the power of 39
    // bytes, not 500 000 000 000.
    QTest::newRow("fraction of a TiB") << "0.5TB" << (qint64(1) << 39);
    QTest::newRow("bytes") << "4096" << qint64(4096);
    QTest::newRow("B") << "12B" << qint64(12);
    QTest::newRow("none") << "0" << qint64(0);
}

void tst_cli::sizesParsed()
{
    QFETCH(QString, text);
    QFETCH(qint64, bytes);
    // Starts at a value no row expects, so the row for "0" proves that the result was written.
    qint64 parsed = -1;
    QVERIFY(zq7260_options::parseSize(text, &parsed));
    QCOMPARE(parsed, bytes);
}

void tst_cli::freeSpaceFloorStops_data()
{
    QTest::addColumn<QString>("output");
    QTest::newRow("HDF5 recording") << "run.h5";
    QTest::newRow("CSV files in a folder") << "runs/";
}

// Acquisitions written to files stop, with one message and status 5, when the disk has less
// free than --min-free; --min-free 0 sets no floor.
void tst_cli::freeSpaceFloorStops()
{
    QFETCH(QString, output);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder must be there before the run: a missing one ends with the same status 5, and the
    // test could pass for the wrong reason.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("runs")));
    const QString path = dir.filePath(output);
    const QStringList run{QStringLiteral("--demo"),
                          QStringLiteral("-c"),
                          QStringLiteral("scans=2"),
                          QStringLiteral("--acquisitions"),
                          QStringLiteral("3"),
                          QStringLiteral("-o"),
                          path};
    // More than any disk has free.
    const Outcome stopped = runCli(run + QStringList{QStringLiteral("--min-free"), QStringLiteral("1000000TiB")});
    QCOMPARE(stopped.status, int(zq7260_run::WriteFailed));
    // Three acquisitions were asked for and one message is given: the run ends at the first check
    // that finds too little space and does not go on to the next acquisition.
    QCOMPARE(stopped.err.count("The recording stopped: "), 1);
    // The size is told in GiB: 1000000 TiB times 1024 is 1024000000 GiB.
    QVERIFY2(stopped.err.contains(" less than the 1024000000 GiB it keeps free."), stopped.err.constData());
    // The floor is checked before the first acquisition is written, so not even that one is
    // reported.
    QVERIFY2(!stopped.err.contains("acquisition 1:"), stopped.err.constData());

    const Outcome unbounded = runCli(run + QStringList{QStringLiteral("--min-free"), QStringLiteral("0")});
    QCOMPARE(unbounded.status, 0);
    QCOMPARE(unbounded.err.count(" scans\n"), 3);
    QVERIFY(!unbounded.err.contains("The recording stopped"));
}

void tst_cli::timeBoundsTheRun()
{
    const Outcome outcome = runCli({QStringLiteral("--demo"), QStringLiteral("-c"), QStringLiteral("scans=2"),
                                    QStringLiteral("--time"), QStringLiteral("200ms")});
    QCOMPARE(outcome.status, 0);
    const int acquisitions = outcome.err.count("scans\n");
    // How many acquisitions fit into 200 ms depends on the machine, so only the least number is
    // fixed. The lines on standard error must then agree with the files on standard output,
    // counted by their headers.
    QVERIFY(acquisitions >= 1);
    QCOMPARE(outcome.out.count("# started: "), acquisitions);
}

void tst_cli::interruptStopsAndKeepsWholeFiles_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

void tst_cli::interruptStopsAndKeepsWholeFiles()
{
    QFETCH(int, signal);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Started by hand and not with runCli(), which returns only when the child has ended: the
    // signal has to reach it while it runs.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZQ_SIM_SYSTEM"), QString());
    process.setProcessEnvironment(environment);
    // An acquisition lasts 200 times 1.024 ms, about 205 ms, which leaves time to signal in the
    // middle of the second one.
    process.start(QStringLiteral(ZQ7260_PATH),
                  {QStringLiteral("-d"), QStringLiteral("VXI0::3::INSTR"), QStringLiteral("-c"),
                   QStringLiteral("scans=200:interval=1.024ms"), QStringLiteral("--continuous"), QStringLiteral("-o"),
                   dir.path() + QLatin1Char('/')});
    QVERIFY(process.waitForStarted());
    // One acquisition written, the next under way: then the signal.
    QByteArray err;
    // The loop also ends when the child does, so a run that fails early is shown by the next check
    // with its messages and does not hang the test.
    while (!err.contains("acquisition 1:") && process.state() == QProcess::Running) {
        process.waitForReadyRead(1000);
        err += process.readAllStandardError();
    }
    QVERIFY2(err.contains("acquisition 1:"), err.constData());
    // Some scans into the next one, most times; a stop before its first scan leaves no file of it.
    QTest::qWait(30);
    ::kill(pid_t(process.processId()), signal);
    QVERIFY(process.waitForFinished(30000));
    // A normal exit shows that the program handled the signal and ended by itself; a process
    // killed by it would be reported as a crash.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), int(zq7260_run::Interrupted));
    err += process.readAllStandardError();
    QVERIFY2(err.contains("interrupted"), err.constData());
    // Every file there is a whole acquisition (the one under way with the scans it had when it
    // was stopped, the last, unless it had none); nothing half written is left, no temporary file
    // either.
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QVERIFY(!files.isEmpty());
    // One file only when the stop came before the next acquisition had a scan, as the run says.
    if (files.size() == 1)
        QVERIFY2(err.contains("interrupted before acquisition 2")
                     || err.contains("interrupted: the acquisition under way was stopped\n"),
                 err.constData());
    // Sorted by name the files are in the order of the acquisitions, so the interrupted one can
    // only be the last.
    for (int i = 0; i < files.size(); ++i) {
        const QString &name = files[i];
        QVERIFY2(name.endsWith(QLatin1String(".csv")), qPrintable(name));
        QFile file(QDir(dir.path()).filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray csv = file.readAll();
        QVERIFY(csv.endsWith('\n'));
        // The rows of data are the lines less the header lines, which have one # each, and less
        // the line of column names: 200 scans with a header of n lines have 201 + n newlines.
        const int rows = csv.count('\n') - csv.count('#') - 1;
        // Files before the last must be full. The last may be full too, when the signal came just
        // as its acquisition was done, but a file without any row must not exist.
        if (i + 1 < files.size())
            QCOMPARE(rows, 200);
        else
            QVERIFY(rows >= 1 && rows <= 200);
    }
    // The card was stopped: it starts at once for the next run.
    const Outcome next = runCli(
        {QStringLiteral("-d"), QStringLiteral("VXI0::3::INSTR"), QStringLiteral("-c"), QStringLiteral("scans=2")});
    // A second process opens the same descriptor and acquires, with a status of 0.
    QCOMPARE(next.status, 0);
}

// --listen serves the card to SCPI clients until SIGTERM: a client asks who it is and acquires.
void tst_cli::listenServesTheCard()
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZQ_SIM_SYSTEM"), QString());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ZQ7260_PATH), {QStringLiteral("-d"), QStringLiteral("VXI0::3::INSTR"),
                                                QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
    QVERIFY(process.waitForStarted());
    // The server says where it listens: port 0 lets the system choose.
    QByteArray err;
    // The port is captured from the message, as it is known to nobody before the server runs; the
    // fixed address shows that it listens where it was told to.
    const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:([0-9]+)"));
    QRegularExpressionMatch match;
    // Waits in steps of 100 ms, about 10 s in all, and gives up at once when the server has ended.
    // The text is collected first and then matched as a whole, since a line may arrive in pieces.
    for (int i = 0; i < 100 && process.state() == QProcess::Running; ++i) {
        match = listening.match(QString::fromLocal8Bit(err));
        if (match.hasMatch())
            break;
        process.waitForReadyRead(100);
        err += process.readAllStandardError();
    }
    QVERIFY2(match.hasMatch(), err.constData());
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, quint16(match.captured(1).toUInt()));
    QVERIFY(client.waitForConnected(5000));
    // Sends one query and gathers the answer until its newline, which may take several reads. If
    // nothing comes in some 10 s the answer is empty and the caller's check fails.
    const auto ask = [&client](const QByteArray &query) {
        client.write(query + '\n');
        QByteArray answer;
        for (int i = 0; i < 100 && !answer.endsWith('\n'); ++i) {
            client.waitForReadyRead(100);
            answer += client.readAll();
        }
        return answer.trimmed();
    };
    QVERIFY2(ask("*IDN?").startsWith("Zentrix,7260,"), err.constData());
    // Three commands in one line: the colon after each semicolon starts again at the root of the
    // SCPI command tree, where INIT would otherwise be looked for beneath CONF. None of them
    // answers, so their success is checked by the queries that follow.
    client.write("CONF:CHAN (@1,2);:CONF:SCAN 50;:INIT\n");
    // *OPC? answers 1 when the operations under way are complete, so it holds the client until the
    // acquisition is over. Only then must the state asked for next be IDLE.
    QCOMPARE(ask("*OPC?"), QByteArray("1"));
    QVERIFY(ask("STAT:ACQ?").startsWith("IDLE"));
    // An empty error queue shows that the commands above, which give no answer, were accepted.
    QCOMPARE(ask("SYST:ERR?"), QByteArray("0,\"No error\""));
    client.disconnectFromHost();
    ::kill(pid_t(process.processId()), SIGTERM);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // A signal is the usual way to end the server, so the status is 0, where an acquisition cut
    // short by the same signal ends with Interrupted.
    QCOMPARE(process.exitCode(), 0);
}

namespace {

// The values are chosen to interact: two channels at 1.5104 ms need 3.0208 ms for a scan, more
// than the 2 ms interval written here. setupFileApplied has the interval that comes of it, with
// both channels and with one.
const QByteArray CliSetup = "version: 1\n"
                            "front_end: {gain: 10, filter: 1 KHz, open_thermocouple_detection: on}\n"
                            "acquisition:\n"
                            "  channels: [Ch 2, Ch 3]\n"
                            "  scans: 300\n"
                            "  trigger_source: Software\n"
                            "  scan_interval_s: 0.002\n"
                            "  conversion_time_s: 0.0015104\n"
                            "  reference_V: 0.45\n"
                            "  output_triggers: [off, off, off]\n";

} // namespace

// --setup writes the setup as the panel opens it; -c's values override it.
void tst_cli::setupFileApplied_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QByteArray>("shown");
    // The interval is not the 2 ms of the file: two conversions of 1.5104 ms take 3.0208 ms, and
    // the card's next value above that is 3.072 ms.
    QTest::newRow("the setup") << QStringList{}
                               << QByteArray("channels=2,3\nscans=300\ntrigger=Software\ninterval=0.003072s\n"
                                             "conversion=0.0015104s\ngain=10\nfilter=1 KHz\nreference=0.45\n"
                                             "detection=on\n");
    // With channel 5 alone one conversion of 1.5104 ms fits into the 2 ms of the file, so that
    // interval counts again and is rounded to 2.048 ms. What -c does not name, such as the filter
    // and the reference, stays as the setup has it.
    QTest::newRow("-c over it") << QStringList{"-c", "scans=50:gain=1:channels=5"}
                                << QByteArray("channels=5\nscans=50\ntrigger=Software\ninterval=0.002048s\n"
                                              "conversion=0.0015104s\ngain=1\nfilter=1 KHz\nreference=0.45\n"
                                              "detection=on\n");
}

void tst_cli::setupFileApplied()
{
    QFETCH(QStringList, extra);
    QFETCH(QByteArray, shown);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("setup.yaml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(CliSetup);
    // QFile buffers what is written; the close puts it on the disk before the run opens the file
    // by its path.
    file.close();
    qputenv("ZQ_SIM_SYSTEM", QByteArray());
    int status = -1;
    QCOMPARE(showInProcess(QStringList{"-d", "VXI0::3::INSTR", "--setup", path} + extra, &status), shown);
    QCOMPARE(status, 0);
}

// A faulty setup file is bad input: its one line, the usage status, nothing written anywhere.
void tst_cli::setupFileFaultIsUsage()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("setup.yaml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Changes one character of a setup that is otherwise good, so the version is the only thing to
    // complain about.
    file.write(QByteArray(CliSetup).replace("version: 1", "version: 2"));
    file.close();
    const Outcome outcome = runCli({"--demo", "--setup", path});
    QCOMPARE(outcome.status, int(zq7260_run::Usage));
    QCOMPARE(QString::fromLocal8Bit(outcome.err),
             QStringLiteral("zq7260: ") + path
                 + QStringLiteral(":1:10: version 2 is newer than this panel reads (version 1)\n"));
    QVERIFY(outcome.out.isEmpty());
    // A file that cannot be read has no position of its own and is reported at 1:1, in the same
    // form and with the same status.
    const Outcome missing = runCli({"--demo", "--setup", dir.filePath(QStringLiteral("none.yaml"))});
    QCOMPARE(missing.status, int(zq7260_run::Usage));
    QVERIFY2(missing.err.contains("none.yaml:1:1: cannot read the file: No such file or directory"),
             missing.err.constData());
}

// An HDF5 recording keeps the setup it was acquired with, which "Open Setup..." takes from it.
void tst_cli::recordingHoldsTheSetup()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("setup.yaml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(CliSetup);
    file.close();
    const QString recording = dir.filePath(QStringLiteral("run.h5"));
    // The scans are overridden here, so the file and the run differ: the recording has to hold the
    // 20 of the run and not the 300 of the file.
    const Outcome outcome = runCli({"--demo", "--setup", path, "-c", "scans=20", "-o", recording, "-q"});
    QCOMPARE(outcome.status, 0);
    zq7260fp_setup setup;
    QString error;
    // The same reader takes a setup file and a recording; here it is given the .h5 file.
    QVERIFY2(zq7260fp_setupFile::read(recording, &setup, &error), qPrintable(error));
    QCOMPARE(setup.acquisition.channels, QVector<int>({1, 2}));
    QCOMPARE(setup.acquisition.scans, 20);
    QCOMPARE(setup.acquisition.triggerSource, 2);
    // The interval in use, raised for two channels as in setupFileApplied, and not the 0.002
    // written in the setup file.
    QCOMPARE(setup.acquisition.scanInterval, 0.003072);
    QCOMPARE(setup.acquisition.conversionTime, 0.0015104);
    QCOMPARE(setup.frontEnd.gain, 1);
    QCOMPARE(setup.frontEnd.filter, 1);
    QVERIFY(setup.frontEnd.detection);
    // Compared as an optional, so a recording without a reference fails here and is not read as
    // some number.
    QCOMPARE(setup.acquisition.reference, std::optional<double>(0.45));
}

// The main function makes a QCoreApplication, with no GUI, so the tests run without a display; the
// processes, the socket and the waits of the tests work with it.
QTEST_GUILESS_MAIN(tst_cli)
#include "tst_cli.moc"
