// The HDF5 recording as a user's h5py reads it: every attribute and value bit for bit, the
// documentation's example as it is written, a kill -9 while recording, a file-size limit reached
// while recording, h5py reading while the file grows, and files that are not written through.
// Needs python3 with h5py (Debian's python3-h5py, which scripts/zq installs).
#include "zqtest_data.h"

#include "zq7260fp_export.h"
#include "zq7260fp_hdf5Recording.h"
#include "zq7260fp_daqRecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

namespace {

// When this variable is set, main records into the file it names instead of running the tests. So
// the program serves as its own child process, which can be killed or limited without harm to the
// test run.
const char ChildVariable[] = "ZQ_DATA_CHILD_FILE";

// The child: records acquisitions 1, 2, ... (ZQ_DATA_CHILD_COUNT of them, or until killed) of
// ZQ_DATA_CHILD_SIZE channels x scans into the file, telling "written n" after each. With
// ZQ_DATA_CHILD_FSIZE it runs under that file-size limit; with ZQ_DATA_CHILD_ACK it waits for
// the file ack-n in that folder after acquisition n.
int recordInChild(const QString &path)
{
    // An unset variable gives 0, which the loop below takes as no end: the child then records
    // until it is killed or a write fails.
    const int count = qEnvironmentVariableIntValue("ZQ_DATA_CHILD_COUNT");
    const QStringList size =
        qEnvironmentVariable("ZQ_DATA_CHILD_SIZE", QStringLiteral("26x630")).split(QLatin1Char('x'));
    const QString ack = qEnvironmentVariable("ZQ_DATA_CHILD_ACK");
    const qint64 limit = qEnvironmentVariable("ZQ_DATA_CHILD_FSIZE").toLongLong();
    // An unset limit converts to 0 and leaves the process without one. The signal has to be dealt
    // with before the limit is set: crossing it raises SIGXFSZ, whose default action ends the
    // process, and only with the signal ignored does the write fail with "File too large", which
    // can be reported.
    if (limit > 0) {
        zq7260fp_export::ignoreFileSizeSignal();
        const struct rlimit l = {rlim_t(limit), rlim_t(limit)};
        setrlimit(RLIMIT_FSIZE, &l);
    }
    const int channels = size.value(0).toInt();
    const int scans = size.value(1).toInt();
    zq7260fp_hdf5Recording recording;
    QString error;
    // A failure is told in the output and not by the exit code, which stays 0. The parent looks
    // for "error:" and can so tell a refused write from a crash.
    if (!recording.open(path, zqtest::dataAcquisition(1, channels, scans), QStringLiteral("scans: 630\n"), &error)) {
        std::printf("error: %s\n", qPrintable(error));
        return 0;
    }
    std::printf("open\n");
    // Output to a pipe is buffered in blocks, so without the flush the parent would wait for lines
    // that are still in this process, and a kill would lose them.
    std::fflush(stdout);
    for (int n = 1; count == 0 || n <= count; ++n) {
        // After a failed append the child returns without calling close.
        // fileSizeLimitDuringRecording reads the file afterwards like any closed one, so it also
        // checks that a failure leaves the file in order without the caller's help.
        if (!recording.append(zqtest::dataAcquisition(n, channels, scans), &error)) {
            std::printf("error: %s\n", qPrintable(error));
            return 0;
        }
        // Printed only after append has returned true. killDuringRecording relies on this order:
        // every number told must be readable after the kill, while an acquisition that is finished
        // but not yet told may be there as well.
        std::printf("written %d\n", n);
        std::fflush(stdout);
        if (!ack.isEmpty()) {
            const QString mark = QDir(ack).filePath(QStringLiteral("ack-%1").arg(n));
            // Waits at most 12000 x 5 ms, one minute, and then goes on without the mark, so a
            // reader that has died cannot hold up the child for good.
            for (int wait = 0; wait < 12000 && !QFileInfo::exists(mark); ++wait)
                QThread::msleep(5);
        }
    }
    std::printf(recording.close(&error) ? "closed\n" : "error: %s\n", qPrintable(error));
    return 0;
}

QProcessEnvironment childEnvironment(const QString &path)
{
    // The child needs the rest of the environment too, such as the paths to its libraries, so the
    // variable is added to a copy. This process itself never gets it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ChildVariable), path);
    return env;
}

// The last "written n" in a child's output; 0 when none.
int lastWritten(const QString &output)
{
    int last = 0;
    // With the multiline option the anchors hold at each line, so other lines such as "open" are
    // passed over. The numbers ascend, so the last match is the highest: "open", "written 1",
    // "written 2" gives 2.
    const QRegularExpression written(QStringLiteral("^written (\\d+)$"), QRegularExpression::MultilineOption);
    for (auto it = written.globalMatch(output); it.hasNext();)
        last = it.next().captured(1).toInt();
    return last;
}

// Empty when every acquisition 1..count of channels x scans in recording reads back exactly with
// its statistics rows; the acquisitions after count are not looked at.
QString compareRecording(const QJsonObject &recording, int count, int channels, int scans)
{
    const QJsonArray groups = recording.value(QLatin1String("acquisitions")).toArray();
    // Checked before the groups are taken by index, so that a short file is reported by its number
    // of acquisitions and not as a difference inside an empty object.
    if (groups.size() < count)
        return QStringLiteral("%1 acquisitions, fewer than %2").arg(groups.size()).arg(count);
    int row = 0;
    for (int n = 1; n <= count; ++n) {
        // The expected record is made anew from the same three arguments the child used. This
        // works only as long as zqtest::dataAcquisition gives the same values for the same
        // arguments in both processes.
        const zq7260fp_daqRecord r = zqtest::dataAcquisition(n, channels, scans);
        QString why = zqtest::compareAcquisition(groups.at(n - 1).toObject(), r, n);
        if (why.isEmpty())
            why = zqtest::compareStatistics(recording.value(QLatin1String("statistics")).toObject(), row, r, n);
        if (!why.isEmpty())
            return why;
        // The statistics hold one row per channel, one acquisition after the other, so the next
        // one starts as many rows further on as this one has channels: with 26 channels,
        // acquisition 3 starts at row 52.
        row += r.channelCount();
    }
    return QString();
}

} // namespace

class tst_hdf5recording : public QObject
{
    Q_OBJECT

private slots:
    void readsBackExactly_data();
    void readsBackExactly();
    void documentationExample();
    void refusesWhatIsNoFile_data();
    void refusesWhatIsNoFile();
    void saveWritesOneAcquisition();
    void killDuringRecording_data();
    void killDuringRecording();
    void fileSizeLimitDuringRecording_data();
    void fileSizeLimitDuringRecording();
    void readWhileRecording();
    void compressionLevels();
};

void tst_hdf5recording::readsBackExactly_data()
{
    QTest::addColumn<int>("triggerSource");
    QTest::addColumn<bool>("demo");
    QTest::addColumn<int>("compression");
    QTest::addColumn<QString>("setup");
    QTest::newRow("clock divider, card") << 0 << false << 0 << QStringLiteral("scans: 630\nchannels: [Ch 1, Gnd]\n");
    QTest::newRow("software trigger, demo") << 2 << true << 0 << QString();
    // The setup here has letters and signs outside ASCII, which come back right only if the text
    // is stored and read as UTF-8.
    QTest::newRow("compressed, setup in UTF-8")
        << 0 << false << 6 << QStringLiteral("# Prüfstand 3 — 10 µs\nreference: 2.5\n");
}

void tst_hdf5recording::readsBackExactly()
{
    QFETCH(int, triggerSource);
    QFETCH(bool, demo);
    QFETCH(int, compression);
    QFETCH(QString, setup);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("recording.h5"));
    QVector<zq7260fp_daqRecord> records;
    for (int n = 1; n <= 3; ++n) {
        // The records have 4, 5 and 6 channels and 100, 200 and 300 scans, so a shape or a row
        // offset taken from the wrong acquisition cannot match by chance.
        zq7260fp_daqRecord r = zqtest::dataAcquisition(n, 3 + n, 100 * n, triggerSource);
        r.demo = demo;
        records.append(r);
    }
    zq7260fp_hdf5Recording recording;
    QVERIFY(recording.setCompression(compression));
    QString error;
    QVERIFY2(recording.open(path, records.first(), setup, &error), qPrintable(error));
    for (const zq7260fp_daqRecord &r : qAsConst(records))
        QVERIFY2(recording.append(r, &error), qPrintable(error));
    QCOMPARE(recording.acquisitions(), 3);
    QVERIFY2(recording.close(&error), qPrintable(error));

    const QJsonObject file = zqtest::readRecording(path, false, &error);
    QVERIFY2(!file.isEmpty(), qPrintable(error));
    const QJsonObject root = file.value(QLatin1String("root")).toObject();
    QCOMPARE(root.value(QLatin1String("format")).toString(), QStringLiteral("zq7260 recording"));
    QCOMPARE(root.value(QLatin1String("format_version")).toObject().value(QLatin1String("int")).toInt(), 1);
    QCOMPARE(root.value(QLatin1String("card")).toString(), QStringLiteral("Zentrix 7260-AB"));
    QCOMPARE(root.value(QLatin1String("mode")).toString(), demo ? QStringLiteral("demo") : QStringLiteral("card"));
    QCOMPARE(root.value(QLatin1String("driver_revision")).toString(), records.first().driverRevision);
    QCOMPARE(root.value(QLatin1String("library_revision")).toString(), records.first().libRevision);
    QCOMPARE(root.value(QLatin1String("setup")).toString(), setup);
    // The number of attributes is checked with their values, so that one too many is noticed: the
    // seven above are in every recording, and only one from a card adds the descriptor and the
    // card number, which makes nine.
    if (demo) {
        QCOMPARE(root.size(), 7);
    } else {
        QCOMPARE(root.value(QLatin1String("descriptor")).toString(), QStringLiteral("VXI0::5::INSTR"));
        QCOMPARE(root.value(QLatin1String("card_number")).toObject().value(QLatin1String("int")).toInt(), 2);
        QCOMPARE(root.size(), 9);
    }
    QCOMPARE(file.value(QLatin1String("members")).toArray(),
             (QJsonArray{QStringLiteral("acquisitions"), QStringLiteral("statistics")}));

    const QJsonArray groups = file.value(QLatin1String("acquisitions")).toArray();
    QCOMPARE(groups.size(), 3);
    const QJsonObject statistics = file.value(QLatin1String("statistics")).toObject();
    // The null stands for h5py's None, a dimension without a limit. The table needs it to grow by
    // the rows of each appended acquisition.
    QCOMPARE(statistics.value(QLatin1String("maxshape")).toArray(), QJsonArray{QJsonValue()});
    QCOMPARE(statistics.value(QLatin1String("rows")).toArray().size(), 4 + 5 + 6);
    int row = 0;
    for (int n = 1; n <= 3; ++n) {
        const zq7260fp_daqRecord &r = records.at(n - 1);
        const QJsonObject group = groups.at(n - 1).toObject();
        const QString why = zqtest::compareAcquisition(group, r, n);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        // The rows are read from where this acquisition begins in the common table: 0, 4 and 9 for
        // the three records, 15 rows in all.
        const QString rows = zqtest::compareStatistics(statistics, row, r, n);
        QVERIFY2(rows.isEmpty(), qPrintable(rows));
        row += r.channelCount();
        const QJsonObject volts = group.value(QLatin1String("volts")).toObject();
        if (compression > 0) {
            QCOMPARE(volts.value(QLatin1String("compression")).toString(), QStringLiteral("gzip"));
            QCOMPARE(volts.value(QLatin1String("compression_opts")).toInt(), compression);
            QVERIFY(volts.value(QLatin1String("shuffle")).toBool());
        } else {
            // A key that is missing would give an undefined value, for which isNull is false. So
            // the check asks for the entry to be there and to be null, as for a dataset without a
            // filter.
            QVERIFY(volts.value(QLatin1String("compression")).isNull());
        }
        // Only the volts are compressed.
        if (group.contains(QLatin1String("time_s")))
            QVERIFY(group.value(QLatin1String("time_s")).toObject().value(QLatin1String("compression")).isNull());
    }
}

// Runs the python block from the documentation on a file recorded here. A change to the block, to
// the file format or to the sample data can each make this test fail, and they have to be changed
// together.
void tst_hdf5recording::documentationExample()
{
    QFile doc(QStringLiteral(ZQ_SOURCE_DIR "/docs/file-formats.md"));
    QVERIFY2(doc.open(QIODevice::ReadOnly), qPrintable(doc.errorString()));
    const QString text = QString::fromUtf8(doc.readAll());
    // Each search starts where the one before ended, and a failed one passes its -1 on. The single
    // check of end below therefore covers a missing introduction, a missing opening fence and a
    // missing closing one.
    const int intro = text.indexOf(QStringLiteral("h5py reads it"));
    const QString fence = QStringLiteral("```python\n");
    const int begin = intro < 0 ? -1 : text.indexOf(fence, intro);
    const int end = begin < 0 ? -1 : text.indexOf(QStringLiteral("```"), begin + fence.size());
    QVERIFY2(end > 0, "no python block after \"h5py reads it\" in docs/file-formats.md");
    const QString example = text.mid(begin + fence.size(), end - begin - fence.size());

    const zq7260fp_daqRecord first = zqtest::dataAcquisition(1, 5, 300);
    // The documentation has the file name written out, and it comes from the start time of the
    // first acquisition. If that time or the naming rule changes, the check below fails with the
    // text of the example before any python runs.
    const QString name = zq7260fp_export::baseName(first.started) + QStringLiteral(".h5");
    QVERIFY2(example.contains(QLatin1Char('"') + name + QLatin1Char('"')), qPrintable(example));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    zq7260fp_hdf5Recording recording;
    QString error;
    QVERIFY2(recording.open(dir.filePath(name), first, QString(), &error), qPrintable(error));
    QVERIFY2(recording.append(first, &error), qPrintable(error));
    QVERIFY2(recording.append(zqtest::dataAcquisition(2, 5, 300), &error), qPrintable(error));
    QVERIFY2(recording.close(&error), qPrintable(error));

    // The example as it is, then what it read.
    const QString script =
        example
        + QStringLiteral("\nimport json\n"
                         "print(json.dumps({'card': card, 'channels': channels,\n"
                         "    'volts': [[float(v).hex() for v in row] for row in volts],\n"
                         "    'ch1': [float(v).hex() for v in ch1], 't': [float(v).hex() for v in t],\n"
                         "    'stats': [[int(r['acquisition']), r['channel'].decode(), float(r['mean']).hex()] for r "
                         "in stats]}))\n");
    QByteArray output;
    // The lines added to the example use its own variables (card, channels, volts, ch1, t, stats),
    // so renaming one in the documentation breaks this script. The example names its file without
    // a folder, which is why the folder is handed over as the last argument.
    QVERIFY2(zqtest::runPython({QStringLiteral("-c"), script}, &output, &error, dir.path()), qPrintable(error));
    // What the example prints itself, one line per acquisition, then what it read.
    const QList<QByteArray> lines = output.trimmed().split('\n');
    // Two lines come from the example's own loop over the acquisitions and the third is the JSON
    // from the added lines. A further print in the documentation would change this number.
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines.at(0).startsWith("000001 2026-12-18T21:13:12.250+01:00 (300, 5)"), lines.at(0).constData());
    QVERIFY2(lines.at(1).startsWith("000002 2026-12-18T21:13:13.250+01:00 (300, 5)"), lines.at(1).constData());
    const QJsonObject read = QJsonDocument::fromJson(lines.last()).object();
    QCOMPARE(read.value(QLatin1String("card")).toString(), QStringLiteral("Zentrix 7260-AB"));
    QJsonArray channels;
    for (const int id : first.channels)
        channels.append(zq7260fp_daqRecord::channelName(id));
    QCOMPARE(read.value(QLatin1String("channels")).toArray(), channels);
    const QJsonArray volts = read.value(QLatin1String("volts")).toArray();
    QCOMPARE(volts.size(), first.scans);
    const int ch1 = first.channels.indexOf(0);
    QVERIFY(ch1 >= 0);
    // The file holds a row per scan with a column per channel, while the record gives the values
    // of one channel at a time, so the indexes swap: row j, column k against channelValues(k)[j].
    // The values travel as hexadecimal floats, which keep each bit.
    for (int j = 0; j < first.scans; ++j) {
        const QJsonArray row = volts.at(j).toArray();
        QCOMPARE(row.size(), first.channelCount());
        for (int k = 0; k < first.channelCount(); ++k)
            QVERIFY(zqtest::sameBits(zqtest::fromHex(row.at(k).toString()), first.channelValues(k)[j]));
        QVERIFY(zqtest::sameBits(zqtest::fromHex(read.value(QLatin1String("ch1")).toArray().at(j).toString()),
                                 first.channelValues(ch1)[j]));
        QVERIFY(
            zqtest::sameBits(zqtest::fromHex(read.value(QLatin1String("t")).toArray().at(j).toString()), first.x(j)));
    }
    // Two acquisitions of 5 channels give 10 rows of statistics.
    QCOMPARE(read.value(QLatin1String("stats")).toArray().size(), 10);
}

void tst_hdf5recording::refusesWhatIsNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("link") << QStringLiteral("link")
                          << QStringLiteral("it is a link, and files are not written through links");
    QTest::newRow("dangling link") << QStringLiteral("dangling")
                                   << QStringLiteral("it is a link, and files are not written through links");
    QTest::newRow("folder") << QStringLiteral("folder") << QStringLiteral("it is not a regular file");
}

void tst_hdf5recording::refusesWhatIsNoFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("target.h5"));
    const QString path = dir.filePath(QStringLiteral("recording.h5"));
    if (kind == QLatin1String("link")) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept");
        file.close();
    }
    // A dangling link points to the same target as the plain one, only that the target was not
    // created above. A program that wrote through it would create the target, which the end of the
    // test looks for.
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("recording.h5")));
    else
        QVERIFY(QFile::link(target, path));

    const zq7260fp_daqRecord r = zqtest::dataAcquisition(1, 2, 10);
    zq7260fp_hdf5Recording recording;
    QString error;
    QVERIFY(!recording.open(path, r, QString(), &error));
    QCOMPARE(error,
             QStringLiteral("The recording %1 could not be written: %2.").arg(QDir::toNativeSeparators(path), reason));
    QVERIFY(!recording.isOpen());
    // Cleared, because save has to give the same message as open did, and a text left over from
    // the first call would pass the comparison without it.
    error.clear();
    QVERIFY(!zq7260fp_hdf5Recording::save(path, r, QString(), 0, &error));
    QCOMPARE(error,
             QStringLiteral("The recording %1 could not be written: %2.").arg(QDir::toNativeSeparators(path), reason));
    if (kind == QLatin1String("link")) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("kept"));
    } else if (kind == QLatin1String("dangling")) {
        QVERIFY(!QFileInfo::exists(target));
    }
    // QDir::Files lists a link to an existing file, but neither a folder nor a dangling link, so
    // only the first kind gives 2. Hidden files are counted too, so that a temporary file left
    // behind would show.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).size(),
             kind == QLatin1String("link") ? 2 : 0); // the target and the link, nothing besides
}

void tst_hdf5recording::saveWritesOneAcquisition()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("saved.h5"));
    {
        // The inner block ends the life of this QFile, which writes out and closes the old
        // contents before the save below replaces them.
        QFile old(path); // a file there is replaced
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    const zq7260fp_daqRecord r = zqtest::dataAcquisition(4, 26, 630);
    QString error;
    QVERIFY2(zq7260fp_hdf5Recording::save(path, r, QStringLiteral("a: 1\n"), 0, &error), qPrintable(error));
    // Only the saved file may be left in the folder. Hidden entries are included, so a temporary
    // file that was not cleaned up makes this fail.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("saved.h5")});
    const QJsonObject file = zqtest::readRecording(path, false, &error);
    QVERIFY2(!file.isEmpty(), qPrintable(error));
    QCOMPARE(file.value(QLatin1String("acquisitions")).toArray().size(), 1);
    // The record was made as number 4, yet it is compared as acquisition 1, and its statistics
    // from row 0: a saved file has its own numbering, which starts anew.
    const QString why =
        zqtest::compareAcquisition(file.value(QLatin1String("acquisitions")).toArray().at(0).toObject(), r, 1);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    const QString rows = zqtest::compareStatistics(file.value(QLatin1String("statistics")).toObject(), 0, r, 1);
    QVERIFY2(rows.isEmpty(), qPrintable(rows));

    // A folder that is not there: the message names the file and the reason.
    const QString refused = dir.filePath(QStringLiteral("gone/other.h5"));
    QVERIFY(!zq7260fp_hdf5Recording::save(refused, r, QString(), 0, &error));
    QCOMPARE(error, QStringLiteral("The recording %1 could not be written: No such file or directory.")
                        .arg(QDir::toNativeSeparators(refused)));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
}

void tst_hdf5recording::killDuringRecording_data()
{
    QTest::addColumn<int>("killAfter");
    QTest::newRow("after 1") << 1;
    QTest::newRow("after 4") << 4;
    QTest::newRow("after 9") << 9;
}

void tst_hdf5recording::killDuringRecording()
{
    QFETCH(int, killAfter);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("killed.h5"));
    QProcess child;
    child.setProcessEnvironment(childEnvironment(path));
    // Without a count and a size in its environment the child records 26 channels x 630 scans
    // without end, so it can only stop by the kill or by an error.
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForStarted(10000));
    // Killed as soon as it has told of acquisition killAfter, while it writes the next one.
    QString output;
    // An error ends the loop as well, for the child then writes no more and the number would never
    // be reached. The check after the kill reports it with the whole output.
    while (lastWritten(output) < killAfter && !output.contains(QLatin1String("error:"))) {
        QVERIFY2(child.waitForReadyRead(30000), qPrintable(output));
        output += QString::fromLocal8Bit(child.readAllStandardOutput());
    }
    child.kill();
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    // The child may have told of more acquisitions between the last read and the kill. Those lines
    // are still to be fetched, and written then counts them, so the file is held to everything
    // that was told, which can be more than killAfter.
    output += QString::fromLocal8Bit(child.readAllStandardOutput());
    QVERIFY2(!output.contains(QLatin1String("error:")), qPrintable(output));
    const int written = lastWritten(output);
    QVERIFY(written >= killAfter);

    QString error;
    // The killed recording was never closed, hence true here, where the tests that read a closed
    // file pass false.
    const QJsonObject file = zqtest::readRecording(path, true, &error);
    QVERIFY2(!file.isEmpty(), qPrintable(error));
    const QString why = compareRecording(file, written, 26, 630);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    // Besides them at most the one being written, told or not.
    QVERIFY(file.value(QLatin1String("acquisitions")).toArray().size() <= written + 2);

    // The documentation's way to the complete acquisitions of a crashed recording, as written.
    QFile doc(QStringLiteral(ZQ_SOURCE_DIR "/docs/file-formats.md"));
    QVERIFY2(doc.open(QIODevice::ReadOnly), qPrintable(doc.errorString()));
    const QString text = QString::fromUtf8(doc.readAll());
    const QString fence = QStringLiteral("  ```python\n");
    // The fence is searched with its two spaces, as the block is indented in the documentation. If
    // the phrase before it is missing, the inner search gives -1, the outer one then starts at the
    // last character and finds nothing, and the check of end fails.
    const int begin = text.indexOf(fence, text.indexOf(QStringLiteral("complete ones by their rows")));
    const int end = begin < 0 ? -1 : text.indexOf(QStringLiteral("  ```"), begin + fence.size());
    QVERIFY2(end > 0, "no python block after \"complete ones by their rows\" in docs/file-formats.md");
    QString snippet;
    // Takes the two spaces of indentation off each line, since python refuses a block whose first
    // line is indented. Shorter lines become empty ones.
    for (const QString &line : text.mid(begin + fence.size(), end - begin - fence.size()).split(QLatin1Char('\n')))
        snippet += line.mid(2) + QLatin1Char('\n');
    QByteArray printed;
    QString failure;
    QVERIFY2(
        zqtest::runPython(
            {QStringLiteral("-c"),
             QStringLiteral("import sys\nimport h5py\nf = h5py.File(sys.argv[1], 'r', swmr=True)\n") + snippet, path},
            &printed, &failure, dir.path()),
        qPrintable(failure));
    const QList<QByteArray> complete = printed.trimmed().split('\n');
    // The snippet prints a line per complete acquisition. There may be one more than was told, if
    // the kill came after the last write was complete but before its line was out.
    QVERIFY2(complete.size() >= written && complete.size() <= written + 1, printed.constData());
    QVERIFY2(complete.first().startsWith("000001 "), printed.constData());
}

void tst_hdf5recording::fileSizeLimitDuringRecording_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("expectedWritten");
    // With the first acquisition of 26 x 630 the file takes about 162 KiB, then about 138 KiB
    // more an acquisition: each limit leaves too little room for the next one.
    QTest::newRow("before the first") << qint64(64 * 1024) << 0;
    // By these sizes the file has about 300 KiB after two acquisitions and would need about 438
    // KiB for the third, so 400 KiB allows two. The volts alone take 26 x 630 x 8 bytes, 131040,
    // of each step.
    QTest::newRow("in the third") << qint64(400 * 1024) << 2;
    // Seven acquisitions come to about 162 + 6 x 138 = 990 KiB and eight to about 1128 KiB. The
    // limit of 1100000 bytes is about 1074 KiB and lies between them. A format that takes more
    // room per acquisition moves these numbers.
    QTest::newRow("in the eighth") << qint64(1100 * 1000) << 7;
}

void tst_hdf5recording::fileSizeLimitDuringRecording()
{
    QFETCH(qint64, limit);
    QFETCH(int, expectedWritten);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("limited.h5"));
    QProcess child;
    QProcessEnvironment env = childEnvironment(path);
    env.insert(QStringLiteral("ZQ_DATA_CHILD_FSIZE"), QString::number(limit));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    // No count is set, so the child ends only because a write meets the limit. If the limit had no
    // effect, it would record on until this wait gives up after a minute.
    QVERIFY(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
    // A normal exit shows that the process outlived the limit: the signal did not end it, and the
    // failed write came back as an error it could print.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const int written = lastWritten(output);
    QCOMPARE(written, expectedWritten);
    // One message, naming the file, the acquisition and the reason.
    QCOMPARE(output.count(QLatin1String("error:")), 1);
    // The acquisition that failed is the one after the last told: with two written, the message
    // has to name acquisition 3. With none written it names acquisition 1, so opening the file
    // still succeeds under the smallest limit.
    const QString message =
        QStringLiteral("error: The recording %1 could not be written at acquisition %2: File too large.")
            .arg(QDir::toNativeSeparators(path))
            .arg(written + 1);
    QVERIFY2(output.contains(message + QLatin1Char('\n')), qPrintable(output));
    QVERIFY(QFileInfo(path).size() <= limit);

    // Closed after the failure: readable without the reader's mode, every acquisition before it
    // exactly, and none besides.
    QString error;
    const QJsonObject file = zqtest::readRecording(path, false, &error);
    QVERIFY2(!file.isEmpty(), qPrintable(error));
    const QString why = compareRecording(file, written, 26, 630);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    // compareRecording looks only at the first acquisitions, up to the number given, so the exact
    // counts are checked here: no group and no statistics row of the failed acquisition may
    // remain.
    QCOMPARE(file.value(QLatin1String("acquisitions")).toArray().size(), written);
    QCOMPARE(file.value(QLatin1String("statistics")).toObject().value(QLatin1String("rows")).toArray().size(),
             26 * written);
}

void tst_hdf5recording::readWhileRecording()
{
    // The recording waits after each acquisition until the reader has read it, so every read
    // below happens while the file is open for writing and growing.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("growing.h5"));
    constexpr int Count = 5;
    QProcess child;
    QProcessEnvironment env = childEnvironment(path);
    env.insert(QStringLiteral("ZQ_DATA_CHILD_COUNT"), QString::number(Count));
    env.insert(QStringLiteral("ZQ_DATA_CHILD_SIZE"), QStringLiteral("4x50"));
    // The test folder also serves for the marks: the child waits there for ack-1, ack-2 and so on,
    // and the script below gets the same folder to put them in. Both have to agree on these names.
    env.insert(QStringLiteral("ZQ_DATA_CHILD_ACK"), dir.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForStarted(10000));

    QByteArray output;
    QString error;
    // The result is kept and checked only after the child has ended, so that a failure message can
    // show what both processes said and the child is not left running.
    const bool read = zqtest::runPython(
        {QStringLiteral(ZQ_TEST_DATA_DIR "/h5follow.py"), path, QString::number(Count), dir.path()}, &output, &error);
    QVERIFY(child.waitForFinished(60000));
    const QString childOutput = QString::fromLocal8Bit(child.readAllStandardOutput());
    QVERIFY2(read, qPrintable(error + childOutput));
    QVERIFY2(childOutput.endsWith(QLatin1String("closed\n")), qPrintable(childOutput));

    // One line per acquisition, as h5py read it while the file was open for writing.
    const QList<QByteArray> lines = output.trimmed().split('\n');
    QCOMPARE(lines.size(), Count);
    for (int n = 1; n <= Count; ++n) {
        const QJsonObject seen = QJsonDocument::fromJson(lines.at(n - 1)).object();
        // Each acquisition adds a row for each of its 4 channels, so the reader must see 4 rows
        // after the first and 20 after the fifth. More or fewer would mean that it saw the file
        // out of step with the writer.
        QCOMPARE(seen.value(QLatin1String("statistics_rows")).toInt(), 4 * n);
        const QString why = zqtest::compareAcquisition(seen.value(QLatin1String("group")).toObject(),
                                                       zqtest::dataAcquisition(n, 4, 50), n);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }
}

void tst_hdf5recording::compressionLevels()
{
    zq7260fp_hdf5Recording recording;
    QCOMPARE(recording.compression(), 0);
    QVERIFY(recording.setCompression(9));
    QCOMPARE(recording.compression(), 9);
    // The levels go from 0, no compression, to 9. A value just outside either end is refused and
    // leaves the level set before, which is why 9 is still expected after both calls.
    QVERIFY(!recording.setCompression(10));
    QVERIFY(!recording.setCompression(-1));
    QCOMPARE(recording.compression(), 9);
    QVERIFY(recording.setCompression(0));
    QCOMPARE(recording.compression(), 0);
}

int main(int argc, char *argv[])
{
    // Needed in both roles: the tests ask it for the path of this program to start the child from.
    QCoreApplication app(argc, argv);
    const QString child = qEnvironmentVariable(ChildVariable);
    // Decided before any test is set up. Otherwise each child would run the whole test again and
    // start children of its own.
    if (!child.isEmpty())
        return recordInChild(child);
    tst_hdf5recording test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hdf5recording.moc"
