// A sigrok session as sigrok-cli reads it: the channels under our names, the sample rate, and
// every value as the float32 we wrote, both as its CSV prints it and bit for bit as it saves the
// session again. Needs sigrok-cli (Debian's sigrok-cli, which scripts/zq installs).
#include "zqtest_data.h"

#include "zq7260fp_daqRecord.h"
#include "zq7260fp_sigrokSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>

namespace {

// Runs sigrok-cli; false with error when it does not run or fails.
bool sigrok(const QStringList &arguments, QByteArray *output, QString *error)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("sigrok-cli"));
    // If the tool is not on PATH, the tests fail with this text rather than being skipped, as
    // callers check the result with QVERIFY2.
    if (program.isEmpty()) {
        *error = QStringLiteral("sigrok-cli is not installed (scripts/zq install)");
        return false;
    }
    QProcess process;
    process.start(program, arguments);
    // Up to 10 s to start and 60 s to finish. On a timeout QProcess's destructor kills the child,
    // so it does not outlive this call.
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000)) {
        *error = QStringLiteral("sigrok-cli did not run");
        return false;
    }
    *output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QString::fromLocal8Bit(process.readAllStandardError());
        return false;
    }
    return true;
}

// An entry of the session at path, read back with python's zipfile (a reader of its own).
QByteArray zipEntry(const QString &path, const QString &name, QString *error)
{
    QByteArray output;
    // With -c, sys.argv[0] is "-c" itself, so path and name arrive as argv[1] and argv[2].
    // sys.stdout.buffer passes the bytes through untouched, where text output would encode them.
    const QString script = QStringLiteral("import sys, zipfile\n"
                                          "sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))\n");
    // Empty can mean a failure or an empty entry, so the callers check the size or the content.
    if (!zqtest::runPython({QStringLiteral("-c"), script, path, name}, &output, error))
        return QByteArray();
    return output;
}

// The float32 of value as sigrok-cli's CSV prints it (six significant digits).
QString printed(double value)
{
    char text[32];
    // Narrowing to float comes first, to lose what the session's float32 loses. -0.0 still gives
    // "-0", while three times the smallest double is too small for a float and gives "0".
    std::snprintf(text, sizeof text, "%g", double(float(value)));
    return QString::fromLatin1(text);
}

} // namespace

// Qt Test runs these slots in order, a test once for each row of the _data slot that shares its
// name. Files go into a QTemporaryDir, removed when the test returns.
class tst_sigroksession : public QObject
{
    Q_OBJECT

private slots:
    void sigrokReadsTheValues_data();
    void sigrokReadsTheValues();
    void metadata_data();
    void metadata();
    void refusesLinks();
};

// The channel counts reach different parts of dataAcquisition's list: 1 gives only id 25, 6 gives
// 2, 7, 12, 17, 24 and 25, and 26 gives ids 0 to 25 once each.
void tst_sigroksession::sigrokReadsTheValues_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("scans");
    QTest::newRow("1 x 2000") << 1 << 2000;
    QTest::newRow("6 x 300") << 6 << 300;
    QTest::newRow("26 x 630") << 26 << 630;
}

void tst_sigroksession::sigrokReadsTheValues()
{
    QFETCH(int, channels);
    QFETCH(int, scans);
    // The 3 fixes the scan interval at 512 + 10 * 3 = 542 ticks of 100 ns, which the sample rate
    // expected below depends on.
    const zq7260fp_daqRecord r = zqtest::dataAcquisition(3, channels, scans);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("session.sr"));
    QString error;
    QVERIFY2(zq7260fp_sigrokSession::save(path, r, &error), qPrintable(error));

    QByteArray output;
    QVERIFY2(sigrok({QStringLiteral("-i"), path, QStringLiteral("-O"), QStringLiteral("csv")}, &output, &error),
             qPrintable(error));
    const QStringList lines = QString::fromLatin1(output).split(QLatin1Char('\n'));
    QStringList names;
    for (const int id : r.channels)
        names.append(zq7260fp_daqRecord::channelName(id));
    QVERIFY2(
        lines.contains(QStringLiteral("; Channels (%1/%1): %2").arg(channels).arg(names.join(QStringLiteral(", ")))),
        output.left(400).constData());
    // 1 / 54.2 us = 18450.18 Hz, the nearest whole Hz.
    QVERIFY2(lines.contains(QStringLiteral("; Samplerate: 18.45 kHz")), output.left(400).constData());
    // The rows follow the units' header line.
    QStringList units;
    for (int k = 0; k < channels; ++k)
        units.append(QStringLiteral("V DC"));
    const int header = lines.indexOf(units.join(QLatin1Char(',')));
    QVERIFY2(header >= 0, output.left(400).constData());
    for (int j = 0; j < scans; ++j) {
        // value() gives an empty string past the end, so a missing row fails here on the cell
        // count, or with one channel on the comparison of its single empty cell.
        const QStringList cells = lines.value(header + 1 + j).split(QLatin1Char(','));
        QCOMPARE(cells.size(), channels);
        for (int k = 0; k < channels; ++k) {
            if (cells.at(k) != printed(r.channelValues(k)[j]))
                QFAIL(qPrintable(QStringLiteral("scan %1, channel %2: %3, not %4")
                                     .arg(j)
                                     .arg(k)
                                     .arg(cells.at(k), printed(r.channelValues(k)[j]))));
        }
    }
    QVERIFY(lines.value(header + 1 + scans).trimmed().isEmpty());

    // Saved again by sigrok-cli: the same float32 bits it read.
    const QString again = dir.filePath(QStringLiteral("again.sr"));
    QVERIFY2(
        sigrok({QStringLiteral("-i"), path, QStringLiteral("-O"), QStringLiteral("srzip"), QStringLiteral("-o"), again},
               &output, &error),
        qPrintable(error));
    for (int k = 0; k < channels; ++k) {
        // Entries count channels from 1, and all scans of a channel must be in this one entry at 4
        // bytes each: 630 scans make 2520 bytes.
        const QByteArray entry = zipEntry(again, QStringLiteral("analog-1-%1-1").arg(k + 1), &error);
        QVERIFY2(entry.size() == scans * 4, qPrintable(error));
        for (int j = 0; j < scans; ++j) {
            float read;
            std::memcpy(&read, entry.constData() + 4 * j, 4);
            const float written = float(r.channelValues(k)[j]);
            // The same bits, NaN and the sign of zero included: what a comparison of values cannot say.
            QVERIFY(std::memcmp(&read, &written, 4) == 0); // NOLINT(bugprone-suspicious-memory-comparison)
        }
    }
}

// The expected rate is 1 / interval in whole Hz: 1 / 1.024 ms = 976.5625 becomes 977. With trigger
// source 3 the samplerate line must be absent, though the interval is the same as in the row
// before.
void tst_sigroksession::metadata_data()
{
    QTest::addColumn<int>("triggerSource");
    QTest::addColumn<double>("scanInterval");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("1.024 ms") << 0 << 1.024e-3
                              << QByteArray(
                                     "[device 1]\nsamplerate=977 Hz\ntotal analog=2\nanalog1=Ch 4\nanalog2=Vref\n");
    QTest::newRow("10 us") << 0 << 1e-5
                           << QByteArray(
                                  "[device 1]\nsamplerate=100000 Hz\ntotal analog=2\nanalog1=Ch 4\nanalog2=Vref\n");
    QTest::newRow("front panel trigger") << 3 << 1e-5
                                         << QByteArray("[device 1]\ntotal analog=2\nanalog1=Ch 4\nanalog2=Vref\n");
}

void tst_sigroksession::metadata()
{
    QFETCH(int, triggerSource);
    QFETCH(double, scanInterval);
    QFETCH(QByteArray, expected);
    zq7260fp_daqRecord r = zqtest::dataAcquisition(3, 2, 10, triggerSource);
    // Two ids replace the two the helper chose, so the count still fits the values it made. Id 3
    // is named "Ch 4" and id 25 "Vref".
    r.channels = {3, 25};
    r.scanInterval = scanInterval;
    QCOMPARE(zq7260fp_sigrokSession::metadata(r), expected);
    QString error;
    const QByteArray archive = zq7260fp_sigrokSession::archive(r, &error);
    QVERIFY2(!archive.isEmpty(), qPrintable(error));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("s.sr"));
    QVERIFY2(zq7260fp_sigrokSession::save(path, r, &error), qPrintable(error));
    QCOMPARE(zipEntry(path, QStringLiteral("version"), &error), QByteArray("2"));
    QCOMPARE(zipEntry(path, QStringLiteral("metadata"), &error), expected);
    QByteArray output;
    QVERIFY2(sigrok({QStringLiteral("-i"), path, QStringLiteral("--show")}, &output, &error), qPrintable(error));
    QVERIFY2(output.contains("Analog sample count: 10") || output.contains("Channels: 2"), output.constData());
}

void tst_sigroksession::refusesLinks()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("target"));
    const QString path = dir.filePath(QStringLiteral("link.sr"));
    // The target does not exist, so the link dangles. If save wrote through it, the target would
    // appear, which the last check on it rules out.
    QVERIFY(QFile::link(target, path));
    QString error;
    QVERIFY(!zq7260fp_sigrokSession::save(path, zqtest::dataAcquisition(1, 2, 10), &error));
    QVERIFY2(error.contains(QStringLiteral("it is a link")), qPrintable(error));
    QVERIFY(!QFileInfo::exists(target));
    zq7260fp_daqRecord empty = zqtest::dataAcquisition(1, 2, 10);
    // The values stay in the record, so the refusal has to come from the scan count of 0, and no
    // file may be left behind.
    empty.scans = 0;
    QVERIFY(!zq7260fp_sigrokSession::save(dir.filePath(QStringLiteral("empty.sr")), empty, &error));
    QVERIFY2(error.contains(QStringLiteral("the acquisition has no scans")), qPrintable(error));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("empty.sr"))));
}

// The .moc include has to be here because the Q_OBJECT class is defined in a source file, not a
// header.
QTEST_GUILESS_MAIN(tst_sigroksession)
#include "tst_sigroksession.moc"
