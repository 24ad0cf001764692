// The CSV file without the panel: its exact text for a known acquisition, numbers that read back
// bit for bit in the C locale's form under any locale, the recorder's file names, and the files
// the writer refuses or cannot write: a missing folder, a name too long, a link, a folder that
// cannot be written, a full disk. None of them leaves a file behind.
#include "zqtest_save.h"

#include "zqtest.h"

#include "zq7260fp_dataControls.h"
#include "zq7260fp_export.h"
#include "zq7260fp_daqRecord.h"
#include "zq7260fp_recorder.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentRun>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <limits>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// The reference acquisition most tests start from. The values lie channel after channel: scan j of
// channel k is at k * scans + j, so the row of scan 1 holds values[1] = 0.5 and values[4] = -0.0.
zq7260fp_daqRecord twoChannels()
{
    zq7260fp_daqRecord r;
    // Channel numbers count from 0: 0 appears in the header as "Ch 1". 24 is the ground input,
    // "Gnd", and 25 is "Vref".
    r.channels = {0, 24};
    r.scansAsked = 3;
    // With source 0, the clock divider, the first column is time. demoAndSamples() sets 2,
    // software, and gets sample numbers instead.
    r.triggerSource = 0;
    r.scanInterval = 1.024e-3;
    r.conversionTime = 5.12e-5;
    r.gain = 1;
    r.filter = 2;
    r.vref = 4.5;
    r.demo = false;
    r.model = QStringLiteral("7260-AB");
    r.descriptor = QStringLiteral("VXI0::5::INSTR");
    r.cardNumber = 2;
    r.driverRevision = QStringLiteral("7260 driver 2.1");
    r.libRevision = QStringLiteral("5500 library 3.4");
    // A fixed offset of 3600 s gives "+01:00" in the file whatever the time zone of the machine
    // that runs the test.
    r.started = QDateTime(QDate(2026, 12, 18), QTime(21, 13, 11, 250), Qt::OffsetFromUTC, 3600);
    r.sequence = 1;
    // Must fit the list below: 2 channels of 3 scans make 6 values.
    r.scans = 3;
    r.values = {0.0, 0.5, -1.25, 1e-05, -0.0, 0.1};
    return r;
}

// The recording's acquisitions: channels channels of scans scans with values of every magnitude.
zq7260fp_daqRecord large(int channels, int scans)
{
    // Takes the descriptive fields from twoChannels() and replaces channels, scans and values
    // together, since these three have to agree in size.
    zq7260fp_daqRecord r = twoChannels();
    r.channels.clear();
    for (int k = 0; k < channels; ++k)
        r.channels.append(k);
    r.scans = scans;
    r.values.resize(channels * scans);
    // The exponent i % 7 - 3 runs from -3 to 3, and the sine gives long fractions of both signs.
    // Equal arguments give equal records, so a file can be compared with a record made earlier.
    for (int i = 0; i < r.values.size(); ++i)
        r.values[i] = std::sin(i * 0.37) * std::pow(10.0, i % 7 - 3);
    return r;
}

// Becomes another user when the tests run as root, whom folder permissions do not stop.
bool dropRoot()
{
    if (geteuid() != 0)
        return true;
    // The group goes first: once the user has changed, the process no longer has the right to
    // change its group. There is no way back to root, so this belongs in a child process.
    return setgid(65534) == 0 && setuid(65534) == 0;
}

// The parent test searches the child's output for these two lines, so their wording and the line
// break after the result must stay as the tests expect them.
void printResult(bool ok, const QString &error)
{
    std::printf("result: %s\nerror: %s\n", ok ? "ok" : "failed", qPrintable(error));
}

} // namespace

// The file size limit of a full disk: a write beyond it fails with EFBIG instead of a signal.
ZQ_CHILD_SCENARIO(saveUnderFileSizeLimit)
{
    zq7260fp_export::ignoreFileSizeSignal(); // as the panel's main does
    // 8192 bytes, far below what is written: 26 channels of 400 scans are 10400 values, and each
    // takes at least a digit and a separator.
    const rlimit limit{8192, 8192};
    // The limit holds for the whole process and every file it writes from here on, which is why
    // this runs in a child.
    setrlimit(RLIMIT_FSIZE, &limit);
    QString error;
    const bool ok = zq7260fp_export::saveCsv(qEnvironmentVariable("ZQ_SAVE_PATH"), large(26, 400), &error);
    printResult(ok, error);
}

ZQ_CHILD_SCENARIO(saveIntoReadOnlyFolder)
{
    // Without a result line the parent's check fails and prints this reason. Going on as root
    // would write the file despite the folder's permissions.
    if (!dropRoot()) {
        std::printf("could not drop root\n");
        return;
    }
    QString error;
    const bool ok = zq7260fp_export::saveCsv(qEnvironmentVariable("ZQ_SAVE_PATH"), twoChannels(), &error);
    printResult(ok, error);
}

// The read-only folder and the full disk are tried in child processes, because dropping root and
// lowering the file size limit would otherwise stay in force for the tests that follow.
class tst_csvformat : public QObject
{
    Q_OBJECT

private slots:
    void wholeFile();
    void demoAndSamples();
    void noScans();
    void numbersReadBack_data();
    void numbersReadBack();
    void decimalCommaLocale();
    void startTimes_data();
    void startTimes();
    void writeToDevice();

    void refused_data();
    void refused();
    void readOnlyFolder();
    void fullDisk();

    void recorderNames();
    void recorderNeverOverwrites();
    void recorderStopsAtFailure();
    void recordersShareFolder();
    void recorderWritesQueueWhenDestroyed();
    void recorderNumbersEachRecordingFromOne();
    void recorderQueueBounded();
    void recorderHasOwnThread();
    void recorderFolderShown_data();
    void recorderFolderShown();

    void textTables_data();
    void textTables();
    void commentValuesOnOneLine_data();
    void commentValuesOnOneLine();
};

// The format others read: comment lines, header, rows, nothing else.
void tst_csvformat::wholeFile()
{
    // Written out in full, so that any change to wording, order or number format shows. The third
    // row's time is 2 x 0.001024 = 0.002048; gain index 1 reads "10" and filter index 2 reads "100
    // Hz".
    const QString expected = QStringLiteral("# card: Zentrix 7260-AB\n"
                                            "# descriptor: VXI0::5::INSTR\n"
                                            "# card number: 2\n"
                                            "# driver revision: 7260 driver 2.1\n"
                                            "# library revision: 5500 library 3.4\n"
                                            "# started: 2026-12-18T21:13:11.250+01:00\n"
                                            "# scans: 3\n"
                                            "# trigger source: Clock Divider\n"
                                            "# scan interval [s]: 0.001024\n"
                                            "# conversion time [s]: 5.12e-05\n"
                                            "# gain: 10\n"
                                            "# filter: 100 Hz\n"
                                            "# reference [V]: 4.5\n"
                                            "# open-thermocouple detection: off\n"
                                            "# output triggers: off, off, off\n"
                                            "Time [s],Ch 1 [V],Gnd [V]\n"
                                            "0,0,1e-05\n"
                                            "0.001024,0.5,-0\n"
                                            "0.002048,-1.25,0.1\n");
    QCOMPARE(zq7260fp_export::csvText(twoChannels()), expected);
    // Parses the literal text and not the writer's output. This checks the parser on its own,
    // which the other tests rely on; an empty string means no difference.
    QCOMPARE(zqtest::differenceToRecord(zqtest::parseCsv(expected.toUtf8()), twoChannels()), QString());
}

void tst_csvformat::demoAndSamples()
{
    zq7260fp_daqRecord r = twoChannels();
    r.demo = true;
    r.descriptor.clear();
    r.model.clear();
    r.triggerSource = 2;
    // Not in ascending order on purpose: the columns must follow the record's order, so Vref comes
    // before Ch 4.
    r.channels = {25, 3};
    const zqtest::Csv csv = zqtest::parseCsv(zq7260fp_export::csv(r));
    QCOMPARE(zqtest::differenceToRecord(csv, r), QString());
    QCOMPARE(csv.comment("mode"), QString("demo"));
    // With an empty model the card line falls back to the plain name.
    QCOMPARE(csv.comment("card"), QString("Zentrix 7260"));
    QCOMPARE(csv.comment("trigger source"), QString("Software"));
    QCOMPARE(csv.header, QStringList({"Sample", "Vref [V]", "Ch 4 [V]"}));
    // A software trigger has no fixed interval, so the first column counts the scans 0, 1, 2.
    QCOMPARE(csv.columns.at(0), QVector<double>({0, 1, 2}));
}

// An acquisition without scans still gives a complete head: all comment lines and the header row,
// and nothing after it.
void tst_csvformat::noScans()
{
    zq7260fp_daqRecord r = twoChannels();
    r.scans = 0;
    r.values.clear();
    const QByteArray text = zq7260fp_export::csv(r);
    QVERIFY(text.endsWith("# reference [V]: 4.5\n# open-thermocouple detection: off\n# output triggers: off, off, off\n"
                          "Time [s],Ch 1 [V],Gnd [V]\n"));
    QCOMPARE(zqtest::differenceToRecord(zqtest::parseCsv(text), r), QString());
}

void tst_csvformat::numbersReadBack_data()
{
    QTest::addColumn<double>("value");
    QTest::newRow("zero") << 0.0;
    // Compares equal to 0.0 in C++, so the sign has to be looked at separately; in the file it is
    // written "-0".
    QTest::newRow("negative zero") << -0.0;
    QTest::newRow("one tenth") << 0.1;
    QTest::newRow("one third") << 1.0 / 3.0;
    // A product carries rounding of its own, so the shortest text that reads back may be longer
    // than the decimal 2.24e-05.
    QTest::newRow("scan interval step") << 3.2e-6 * 7;
    // The double next to 0.3. With fewer than 17 significant digits it would read back as a
    // different number.
    QTest::newRow("17 digits") << 0.30000000000000004;
    QTest::newRow("large") << 123456789012345680.0;
    QTest::newRow("largest") << DBL_MAX;
    QTest::newRow("smallest normal") << -DBL_MIN;
    // The smallest positive double, where few significant bits are left and rounding to zero is
    // the danger.
    QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min();
    QTest::newRow("infinity") << -std::numeric_limits<double>::infinity();
}

void tst_csvformat::numbersReadBack()
{
    QFETCH(double, value);
    const QString text = zq7260fp_export::number(value);
    // Permits digits, one decimal point, an exponent with its sign, or inf. A decimal comma, group
    // separators, a capital E or blanks would fail.
    QVERIFY2(QRegularExpression(QStringLiteral("^-?([0-9]+(\\.[0-9]+)?(e[-+][0-9]+)?|inf)$")).match(text).hasMatch(),
             qPrintable(text));
    zq7260fp_daqRecord r = twoChannels();
    // The value is sent through both places where numbers are written: a cell of the first channel
    // and the reference voltage among the comment lines.
    r.values[1] = value;
    r.vref = value;
    QCOMPARE(zqtest::differenceToRecord(zqtest::parseCsv(zq7260fp_export::csv(r)), r), QString());
}

// A desktop with a decimal comma (C library and Qt's default locale both German) still gets
// decimal points, and the values read back.
void tst_csvformat::decimalCommaLocale()
{
    const QLocale before;
    // setlocale returns a pointer into storage that the next call may overwrite, so the name is
    // copied before the locale is changed.
    const QByteArray cBefore = std::setlocale(LC_ALL, nullptr);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Returns null when the locale is not installed and then leaves the C library's locale as it
    // was. Qt's own locale is German in either case.
    const bool cGerman = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    char check[16];
    // Taken while the German locale is in force, as proof that the C library really writes "0,5".
    // It is checked after the locale has been put back.
    std::snprintf(check, sizeof check, "%.1f", 0.5);
    const QString qtCheck = QLocale().toString(0.5);
    const zq7260fp_daqRecord r = twoChannels();
    const QString text = zq7260fp_export::csvText(r);
    // Both locales are put back before the first check, because a failing check leaves the
    // function at once and the later tests would run in German.
    std::setlocale(LC_ALL, cBefore.constData());
    QLocale::setDefault(before);

    QCOMPARE(qtCheck, QString("0,5"));
    QVERIFY(text.contains("0.001024,0.5,-0\n"));
    QVERIFY(text.contains("# scan interval [s]: 0.001024\n"));
    // In this record no cell ending in 0 stands before one beginning with 5, so "0,5" could come
    // just from a decimal comma.
    QVERIFY(!text.contains("0,5"));
    QCOMPARE(zqtest::differenceToRecord(zqtest::parseCsv(text.toUtf8()), r), QString());
    // The skip comes after the checks that hold with Qt's locale alone, so these still count where
    // the C locale is missing.
    if (!cGerman)
        QSKIP("the locale de_DE.UTF-8 is not installed (localedef -i de_DE -f UTF-8 de_DE.UTF-8); only Qt's "
              "locale was German");
    QCOMPARE(QByteArray(check), QByteArray("0,5"));
}

// Milliseconds always take three digits and the offset is written out, as "+00:00" for UTC rather
// than "Z". The western row's -(4 * 3600 + 1800) = -16200 s becomes "-04:30".
void tst_csvformat::startTimes_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("text");
    QTest::newRow("UTC") << QDateTime(QDate(2026, 12, 18), QTime(21, 13, 11), Qt::UTC)
                         << "2026-12-18T21:13:11.000+00:00";
    QTest::newRow("west") << QDateTime(QDate(2026, 7, 1), QTime(8, 0, 59, 999), Qt::OffsetFromUTC, -(4 * 3600 + 1800))
                          << "2026-07-01T08:00:59.999-04:30";
    // The offset must be the one valid on that date: Berlin is at +02:00 in July and +01:00 in
    // winter.
    QTest::newRow("zone with summer time")
        << QDateTime(QDate(2026, 7, 1), QTime(12, 0, 0, 7), QTimeZone("Europe/Berlin"))
        << "2026-07-01T12:00:00.007+02:00";
    // An invalid time gives an empty text, not a made-up date.
    QTest::newRow("invalid") << QDateTime() << "";
}

void tst_csvformat::startTimes()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, text);
    QCOMPARE(zq7260fp_export::isoTime(time), text);
}

void tst_csvformat::writeToDevice()
{
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QString error;
    QVERIFY(zq7260fp_export::writeCsv(&buffer, twoChannels(), &error));
    QCOMPARE(buffer.data(), zq7260fp_export::csv(twoChannels()));

    QBuffer closed;
    // Has to be announced before the call that causes it. Qt Test also fails the test if the
    // warning does not come, so this shows that a write was really tried.
    QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): device not open");
    QVERIFY(!zq7260fp_export::writeCsv(&closed, twoChannels(), &error));
    QVERIFY(!error.isEmpty());
}

void tst_csvformat::refused_data()
{
    QTest::addColumn<QString>("name"); // in a fresh folder; "link" and "folder" are made first
    QTest::addColumn<QString>("reason");
    // The writer is not to create the missing folder; the system's own reason is passed on.
    QTest::newRow("missing folder") << "gone/a.csv"
                                    << "No such file or directory";
    // 304 characters with the ending, more than the 255 bytes that common Linux file systems allow
    // for a name.
    QTest::newRow("name too long") << QString(300, QLatin1Char('n')) + ".csv"
                                   << "File name too long";
    // The link points to an existing file, so a plain open would succeed and overwrite the target.
    // For this row and the next one the reason is the exporter's own text, not the system's.
    QTest::newRow("link") << "link"
                          << "it is a link, and files are not written through links";
    QTest::newRow("folder") << "folder"
                            << "it is not a regular file";
}

// Every row works in the same prepared folder: a file with known content, a link to it and a
// subfolder. After the refusal all of it must be unchanged.
void tst_csvformat::refused()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile target(dir.filePath("target.csv"));
    QVERIFY(target.open(QIODevice::WriteOnly));
    QCOMPARE(target.write("keep"), qint64(4));
    target.close();
    QVERIFY(QFile::link(target.fileName(), dir.filePath("link")));
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    // The listing is compared again after the attempt, which also catches a temporary file left
    // behind.
    const QStringList before = zqtest::filesIn(dir.path());

    const QString path = dir.filePath(name);
    QString error;
    QVERIFY(!zq7260fp_export::saveCsv(path, twoChannels(), &error));
    QCOMPARE(error, QString("The file %1 could not be written: %2.").arg(path, reason));
    QCOMPARE(zqtest::filesIn(dir.path()), before);
    // Read again from the target itself, since a write through the link would change this file and
    // leave the listing as it was.
    QVERIFY(target.open(QIODevice::ReadOnly));
    QCOMPARE(target.readAll(), QByteArray("keep"));
}

void tst_csvformat::readOnlyFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Nobody may write. Others may read and enter, because the child may run as another user, and
    // a temporary folder is otherwise open to its owner alone.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    const QString path = dir.filePath("a.csv");
    QProcessEnvironment env;
    env.insert("ZQ_SAVE_PATH", path);
    const zqtest::ChildResult child = zqtest::runChild("saveIntoReadOnlyFolder", env);
    // Write permission returns before the checks: a failing check would leave the function, and
    // QTemporaryDir could not remove its folder.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Tells a scenario that ran to its end from a child that crashed or was killed, whose output
    // would prove nothing.
    QVERIFY2(child.exitCode == zqtest::ChildReturned, qPrintable(child.output));
    QVERIFY2(child.output.contains("result: failed\n"), qPrintable(child.output));
    QVERIFY2(child.output.contains(QString("error: The file %1 could not be written: Permission denied.").arg(path)),
             qPrintable(child.output));
    QCOMPARE(zqtest::filesIn(dir.path()), QStringList());
}

// A disk that fills up while the file is written: the write fails, the temporary file goes, and
// no file appears under the name.
void tst_csvformat::fullDisk()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("big.csv");
    QProcessEnvironment env;
    env.insert("ZQ_SAVE_PATH", path);
    const zqtest::ChildResult child = zqtest::runChild("saveUnderFileSizeLimit", env);
    QVERIFY2(child.exitCode == zqtest::ChildReturned, qPrintable(child.output));
    QVERIFY2(child.output.contains("result: failed\n"), qPrintable(child.output));
    QVERIFY2(child.output.contains(QString("error: The file %1 could not be written: ").arg(path)),
             qPrintable(child.output));
    // The system's text for a file beyond the size limit. It shows that the write failed for the
    // intended reason and not because of the path.
    QVERIFY2(child.output.contains("File too large"), qPrintable(child.output));
    QCOMPARE(zqtest::filesIn(dir.path()), QStringList());
}

// The number is padded to four digits but not cut: 1 becomes 0001 and 12345 keeps all five. The
// half second of the start time is dropped.
void tst_csvformat::recorderNames()
{
    const QDateTime started(QDate(2026, 12, 18), QTime(21, 13, 11, 500), Qt::LocalTime);
    QCOMPARE(zq7260fp_recorder::fileName(started, 1), QString("zq7260-20261218-211311-0001.csv"));
    QCOMPARE(zq7260fp_recorder::fileName(started, 12345), QString("zq7260-20261218-211311-12345.csv"));
}

// Names already taken, by a file or a dangling link, are skipped; nothing is written over.
void tst_csvformat::recorderNeverOverwrites()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const zq7260fp_daqRecord r = twoChannels();
    QFile taken(dir.filePath(zq7260fp_recorder::fileName(r.started, 1)));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.write("mine");
    taken.close();
    // A dangling link does not exist for QFileInfo::exists(), which follows links. A recorder that
    // looked for free names that way would take this one as free.
    QVERIFY(QFile::link(dir.filePath("nowhere"), dir.filePath(zq7260fp_recorder::fileName(r.started, 2))));

    zq7260fp_recorder recorder;
    QSignalSpy written(&recorder, &zq7260fp_recorder::written);
    QString error;
    QVERIFY(recorder.start(dir.path(), &error));
    recorder.record(r);
    recorder.record(r);
    QVERIFY(recorder.waitIdle());
    QCOMPARE(written.count(), 2);
    // Numbers 1 and 2 are taken, so the first acquisition gets 3 and the second goes on with 4.
    QCOMPARE(written.at(0).at(0).toString(), dir.filePath(zq7260fp_recorder::fileName(r.started, 3)));
    QCOMPARE(written.at(1).at(0).toString(), dir.filePath(zq7260fp_recorder::fileName(r.started, 4)));
    QVERIFY(taken.open(QIODevice::ReadOnly));
    QCOMPARE(taken.readAll(), QByteArray("mine"));
    QCOMPARE(zqtest::differenceToRecord(zqtest::readCsv(written.at(1).at(0).toString()), r), QString());
    // A write through the dangling link would have created this file.
    QVERIFY(!QFileInfo::exists(dir.filePath("nowhere")));
}

// A folder taken away while recording: the first write that fails stops the recording with one
// message, and what waited behind it is counted in the message.
void tst_csvformat::recorderStopsAtFailure()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath("rec");
    QVERIFY(QDir().mkdir(folder));
    zq7260fp_recorder recorder;
    QSignalSpy failed(&recorder, &zq7260fp_recorder::failed);
    QSignalSpy written(&recorder, &zq7260fp_recorder::written);
    QString error;
    QVERIFY(recorder.start(folder, &error));
    recorder.record(twoChannels());
    // The first file has to be complete before the folder is moved, so that it is found in "moved"
    // at the end.
    QVERIFY(recorder.waitIdle());
    QCOMPARE(written.count(), 1);
    // Renaming makes the path disappear while the file already written can still be checked.
    QVERIFY(QDir().rename(folder, dir.filePath("moved")));

    // Three acquisitions for the missing folder: the first one fails, and the two behind it are
    // those the message counts.
    recorder.record(twoChannels());
    recorder.record(twoChannels());
    recorder.record(twoChannels());
    QVERIFY(recorder.waitIdle());
    QVERIFY(!recorder.isRecording());
    QCOMPARE(failed.count(), 1);
    const QString message = failed.first().first().toString();
    // Number 1 was used before the folder moved, so the failing file is number 2.
    const QString path = QDir(folder).filePath(zq7260fp_recorder::fileName(twoChannels().started, 2));
    QVERIFY2(message.startsWith(
                 QString("The acquisition could not be recorded. The file %1 could not be written: ").arg(path)),
             qPrintable(message));
    QVERIFY2(message.contains("Recording to the folder has stopped"), qPrintable(message));
    QVERIFY2(message.contains("2 later acquisitions waiting to be written were not recorded."), qPrintable(message));
    // Once recording has stopped, an acquisition is ignored: it is not queued and gives no second
    // message.
    recorder.record(twoChannels());
    QVERIFY(!recorder.isBusy());
    QCOMPARE(zqtest::filesIn(dir.filePath("moved")),
             QStringList{zq7260fp_recorder::fileName(twoChannels().started, 1)});
    QCOMPARE(zqtest::differenceToRecord(
                 zqtest::readCsv(dir.filePath("moved/" + zq7260fp_recorder::fileName(twoChannels().started, 1))),
                 twoChannels()),
             QString());
}

// Two panels recording into one folder, started together: every acquisition handed to either
// is a file of its own, none written over by the other, each holding what was handed over.
void tst_csvformat::recordersShareFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    constexpr int PerRecorder = 60;
    zq7260fp_recorder first;
    zq7260fp_recorder second;
    QString error;
    QVERIFY(first.start(dir.path(), &error));
    QVERIFY(second.start(dir.path(), &error));
    QSignalSpy firstWritten(&first, &zq7260fp_recorder::written);
    QSignalSpy secondWritten(&second, &zq7260fp_recorder::written);
    // The same start time, so both take the same names; each its own reference voltage.
    zq7260fp_daqRecord a = large(26, 600);
    a.vref = 1.0;
    zq7260fp_daqRecord b = a;
    b.vref = 2.0;
    // Both recorders are held until their queues are full and then let go one right after the
    // other, so that they write at the same time and compete for names.
    first.setHeld(true);
    second.setHeld(true);
    for (int i = 0; i < PerRecorder; ++i) {
        first.record(a);
        second.record(b);
    }
    first.setHeld(false);
    second.setHeld(false);
    QVERIFY(first.waitIdle(60000));
    QVERIFY(second.waitIdle(60000));
    QCOMPARE(firstWritten.count(), PerRecorder);
    QCOMPARE(secondWritten.count(), PerRecorder);

    const QStringList files = zqtest::filesIn(dir.path());
    QCOMPARE(files.size(), 2 * PerRecorder); // no temporary file either
    QSet<QString> paths;
    // The reference voltage tells whose acquisition a file holds. 1.0 and 2.0 are written as "1"
    // and "2", the texts each recorder's files must carry.
    for (const auto &[spy, vref] : {qMakePair(&firstWritten, QString("1")), qMakePair(&secondWritten, QString("2"))}) {
        for (const QList<QVariant> &signal : qAsConst(*spy)) {
            const QString path = signal.first().toString();
            // A path reported twice, by one recorder or by both, would mean that one file had
            // replaced another.
            QVERIFY2(!paths.contains(path), qPrintable(path));
            paths.insert(path);
            const zqtest::Csv csv = zqtest::readCsv(path);
            QCOMPARE(csv.comment("reference [V]"), vref);
        }
    }
    // The loop looks at the reference voltage alone; the last file of each recorder is compared
    // value by value as well.
    QCOMPARE(zqtest::differenceToRecord(zqtest::readCsv(firstWritten.last().first().toString()), a), QString());
    QCOMPARE(zqtest::differenceToRecord(zqtest::readCsv(secondWritten.last().first().toString()), b), QString());
}

// A recorder that goes while acquisitions still wait writes them first.
void tst_csvformat::recorderWritesQueueWhenDestroyed()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const zq7260fp_daqRecord r = twoChannels();
    {
        zq7260fp_recorder recorder;
        QString error;
        QVERIFY(recorder.start(dir.path(), &error));
        // Held, so that all four acquisitions are still waiting when the block ends. The
        // recorder's destructor must write them in spite of the hold.
        recorder.setHeld(true);
        for (int i = 0; i < 4; ++i)
            recorder.record(r);
        QCOMPARE(recorder.waiting(), 4);
    }
    // The recorder is already destroyed here, so no waiting is needed: the files must exist once
    // the destructor has returned.
    const QStringList files = zqtest::filesIn(dir.path());
    QStringList expected;
    for (int i = 1; i <= 4; ++i)
        expected.append(zq7260fp_recorder::fileName(r.started, i));
    QCOMPARE(files, expected);
    for (const QString &file : files)
        QCOMPARE(zqtest::differenceToRecord(zqtest::readCsv(dir.filePath(file)), r), QString());
}

// Every recording numbers its files from 1, whether into another folder or the same one again
// (where the names taken are skipped).
void tst_csvformat::recorderNumbersEachRecordingFromOne()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("a"));
    QVERIFY(QDir(dir.path()).mkdir("b"));
    zq7260fp_daqRecord r = twoChannels();
    zq7260fp_recorder recorder;
    QSignalSpy written(&recorder, &zq7260fp_recorder::written);
    QString error;
    QVERIFY(recorder.start(dir.filePath("a"), &error));
    recorder.record(r);
    recorder.record(r);
    QVERIFY(recorder.waitIdle());
    QCOMPARE(recorder.writtenCount(), 2);
    recorder.stop();
    QVERIFY(recorder.start(dir.filePath("b"), &error));
    // Starting sets the count back to 0, although the recorder wrote two files into the other
    // folder.
    QCOMPARE(recorder.writtenCount(), 0);
    r.started = r.started.addSecs(1);
    recorder.record(r);
    QVERIFY(recorder.waitIdle());
    // The spy counts across both recordings and has seen 3, while writtenCount() below speaks for
    // the current recording and gives 1.
    QCOMPARE(written.count(), 3);
    QCOMPARE(written.last().first().toString(),
             QDir(dir.filePath("b")).filePath(zq7260fp_recorder::fileName(r.started, 1)));
    QCOMPARE(recorder.writtenCount(), 1);
}

// Acquisitions that complete faster than they are written fill the bound: the recording stops
// with one message, and everything taken before is still written.
void tst_csvformat::recorderQueueBounded()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    zq7260fp_recorder recorder;
    // The default bound is 256 MiB: 256 shifted left by 20 bits.
    QCOMPARE(recorder.queueLimit(), qint64(256) << 20);
    QSignalSpy failed(&recorder, &zq7260fp_recorder::failed);
    QSignalSpy waiting(&recorder, &zq7260fp_recorder::waitingChanged);
    QString error;
    QVERIFY(recorder.start(dir.path(), &error));
    zq7260fp_daqRecord r = large(8, 2048);
    // Gives back spare capacity, so each record holds 8 x 2048 = 16384 values of 8 bytes, 131072
    // bytes.
    r.values.squeeze(); // the whole read buffer, as the panel keeps an acquisition
    // Room for five records and 8192 bytes for what is counted besides the values: 5 x 131072 +
    // 8192 = 663552 bytes, the 648 KiB of the message. A sixth record does not fit.
    recorder.setQueueLimit(5 * 16384 * 8 + 8192);
    recorder.setHeld(true);
    // Five are queued, the sixth meets the bound and stops the recording, and the other six are
    // ignored without a further message.
    for (int i = 0; i < 12; ++i)
        recorder.record(r);
    QCOMPARE(recorder.waiting(), 5);
    QVERIFY(recorder.queuedBytes() <= recorder.queueLimit());
    QVERIFY(!recorder.isRecording());
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(),
             QString("The files are written more slowly than the acquisitions complete: 5 acquisitions waiting to be "
                     "written fill the 648 KiB the recording may take.\nRecording to the folder has stopped; those "
                     "waiting are still written, this acquisition and the later ones are not recorded."));
    QCOMPARE(waiting.last().first().toInt(), 5);
    // The recording has already stopped, but the five that were taken must still be written once
    // the hold ends.
    recorder.setHeld(false);
    QVERIFY(recorder.waitIdle());
    QCOMPARE(zqtest::filesIn(dir.path()).size(), 5);
    QCOMPARE(waiting.last().first().toInt(), 0);
    QCOMPARE(recorder.queuedBytes(), qint64(0));
    QCOMPARE(failed.count(), 1);
}

// The files are written on the recorder's own thread: work that holds every thread of the
// global pool (Auto Find's probes of carriers that do not answer) does not hold them up.
void tst_csvformat::recorderHasOwnThread()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QThreadPool *pool = QThreadPool::globalInstance();
    // Both semaphores are used by reference in the pool's threads, so they must outlive the
    // blockers.
    QSemaphore release;
    QSemaphore running;
    const int threads = pool->maxThreadCount();
    QList<QFuture<void>> blockers;
    // One blocker for each thread the pool may have; each reports that it runs and then waits to
    // be released.
    for (int i = 0; i < threads; ++i) {
        blockers.append(QtConcurrent::run(pool, [&]() {
            running.release();
            release.acquire();
        }));
    }
    // Waits until all blockers really run. With one still queued, a pool thread might be free and
    // the test would prove nothing.
    QVERIFY(running.tryAcquire(threads, 10000));
    // If a check fails before the release below, this frees the pool's threads and waits for them,
    // so that none is left blocked on a semaphore that no longer exists.
    auto unblock = qScopeGuard([&]() {
        release.release(threads);
        for (QFuture<void> &f : blockers)
            f.waitForFinished();
    });
    zq7260fp_recorder recorder;
    QString error;
    QVERIFY(recorder.start(dir.path(), &error));
    recorder.record(twoChannels());
    // The result is kept and not checked yet, so that the pool is released first whatever the
    // outcome.
    const bool idle = recorder.waitIdle(20000);
    // The release is done by hand from here, and the guard must not do it a second time.
    unblock.dismiss();
    release.release(threads);
    for (QFuture<void> &f : blockers)
        f.waitForFinished();
    // If the first wait ran out, the recorder can finish now that the pool is free, and the
    // failure is then reported with nothing still running.
    recorder.waitIdle();
    QVERIFY(idle);
    QCOMPARE(zqtest::filesIn(dir.path()).size(), 1);
}

void tst_csvformat::recorderFolderShown_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("shown");
    const QString home = QDir::homePath();
    QTest::newRow("home") << home << "~";
    QTest::newRow("below home") << home + "/runs/day 1"
                                << "~/runs/day 1";
    // The slash at the end is dropped, so both spellings of a folder look the same.
    QTest::newRow("below home, trailing slash") << home + "/runs/"
                                                << "~/runs";
    // The home path is a prefix of this text but not a parent folder. The abbreviation must
    // compare whole path parts, or this would become "~x/runs".
    QTest::newRow("name starting like home") << home + "x/runs" << home + "x/runs";
    QTest::newRow("elsewhere") << "/srv/data"
                               << "/srv/data";
}

void tst_csvformat::recorderFolderShown()
{
    QFETCH(QString, folder);
    QFETCH(QString, shown);
    QCOMPARE(zq7260fp_dataControls::shortFolder(folder), shown);
}

// Gain, filter and trigger source each have four texts, so one index serves all three: 3 is the
// last valid one, and 4 and -1 lie just outside.
void tst_csvformat::textTables_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("gain");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("trigger");
    QTest::newRow("first") << 0 << "1"
                           << "Bypass"
                           << "Clock Divider";
    QTest::newRow("last") << 3 << "1000"
                          << "10 Hz"
                          << "Front Panel";
    QTest::newRow("one past the end") << 4 << "unknown (4)"
                                      << "unknown (4)"
                                      << "unknown (4)";
    QTest::newRow("negative") << -1 << "unknown (-1)"
                              << "unknown (-1)"
                              << "unknown (-1)";
}

// An index the card should never report is named as such, never read past the texts.
void tst_csvformat::textTables()
{
    QFETCH(int, index);
    QFETCH(QString, gain);
    QFETCH(QString, filter);
    QFETCH(QString, trigger);
    QCOMPARE(zq7260fp_export::gainText(index), gain);
    QCOMPARE(zq7260fp_export::filterText(index), filter);
    QCOMPARE(zq7260fp_export::triggerSourceText(index), trigger);
    zq7260fp_daqRecord r = twoChannels();
    // The same index also goes through a whole file, where an unknown value must neither break the
    // comment lines nor keep the file from being written.
    r.gain = index;
    r.filter = index;
    r.triggerSource = index;
    const zqtest::Csv csv = zqtest::parseCsv(zq7260fp_export::csv(r));
    QCOMPARE(csv.comment("gain"), gain);
    QCOMPARE(csv.comment("filter"), filter);
    QCOMPARE(csv.comment("trigger source"), trigger);
}

void tst_csvformat::commentValuesOnOneLine_data()
{
    QTest::addColumn<QString>("revision");
    QTest::addColumn<QString>("written");
    QTest::newRow("line feed") << "7260 driver 2.1\nbuild 7"
                               << "7260 driver 2.1 build 7";
    // The carriage return and the line feed each become a space, hence two spaces in the middle;
    // those at the end are trimmed away.
    QTest::newRow("carriage return and line feed") << "2.1\r\nbuild 7\r\n"
                                                   << "2.1  build 7";
    QTest::newRow("carriage return") << "2.1\rbuild 7"
                                     << "2.1 build 7";
}

// A text from the card or a library with a line break stays on its '#' line: the file's header
// row and rows are still where a reader looks for them.
void tst_csvformat::commentValuesOnOneLine()
{
    QFETCH(QString, revision);
    QFETCH(QString, written);
    zq7260fp_daqRecord r = twoChannels();
    r.driverRevision = revision;
    r.libRevision = revision;
    r.descriptor = "VXI0::5::INSTR\n";
    const QByteArray text = zq7260fp_export::csv(r);
    // The line breaks before and after are part of the searched text, so the two lines must follow
    // each other directly with nothing in between.
    QVERIFY2(text.contains(("\n# driver revision: " + written + "\n# library revision: " + written + "\n").toUtf8()),
             text.constData());
    QVERIFY(text.contains("\n# descriptor: VXI0::5::INSTR\n# card number: 2\n"));
    const zqtest::Csv csv = zqtest::parseCsv(text);
    QCOMPARE(csv.error, QString());
    // The same 15 comment lines that wholeFile() spells out. A line break let through would change
    // the count or leave a line without '#'.
    QCOMPARE(csv.comments.size(), 15);
    QCOMPARE(csv.header, QStringList({"Time [s]", "Ch 1 [V]", "Gnd [V]"}));
    // Column 0 is the time, so column 1 holds the first channel, which shows that the rows are
    // still read from the right place.
    QCOMPARE(csv.columns.at(1), QVector<double>({0.0, 0.5, -1.25}));
}

ZQ_TEST_MAIN(tst_csvformat)
#include "tst_csvformat.moc"
