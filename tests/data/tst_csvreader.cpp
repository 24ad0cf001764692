// Reading CSV files back: what the panel writes reads back to the same record bit for bit (and
// writes out again to the same bytes), another program's file opens with its columns as
// channels, and every malformed file, and every path that is not a bounded regular file, is
// refused with one message naming the file and the line.
#include "zqtest_data.h"

#include "zq7260fp_csvReader.h"
#include "zq7260fp_daqRecord.h"
#include "zq7260fp_export.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

// Checks the CSV reader from three sides: records saved by the panel's own export must come back
// unchanged, tables from elsewhere must open as channels, and bad input must give one exact
// message. The data slots fill tables of rows, and Qt Test runs the matching slot once per row.
// Most slots go through a real file and read; otherProgram hands its bytes straight to parse. The
// slots that use the shared temporary folder work under different file names, so they do not
// depend on each other's order.
class tst_csvreader : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void otherProgram_data();
    void otherProgram();
    void writtenByPandas();
    void malformed_data();
    void malformed();
    void notBounded_data();
    void notBounded();

private:
    // One folder serves the whole run and is deleted with the test object. The files of roundTrip
    // and malformed are written anew for each row, while those of notBounded are made once and
    // kept.
    QTemporaryDir m_dir;
};

// The sizes go from a single scan to the full set of 26 channels, 26 * 630 = 16380 values; the
// trigger source is varied because it decides whether the file has a time column.
void tst_csvreader::roundTrip_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("scans");
    QTest::addColumn<int>("triggerSource");
    QTest::addColumn<bool>("demo");
    QTest::newRow("clock divider, 6 x 200") << 6 << 200 << 0 << false;
    QTest::newRow("software trigger") << 4 << 50 << 2 << false;
    QTest::newRow("demo mode") << 3 << 100 << 0 << true;
    QTest::newRow("one channel, 16382 scans") << 1 << 16382 << 0 << false;
    QTest::newRow("26 channels, 630 scans") << 26 << 630 << 1 << false;
    QTest::newRow("one scan") << 2 << 1 << 3 << false;
}

void tst_csvreader::roundTrip()
{
    QFETCH(int, channels);
    QFETCH(int, scans);
    QFETCH(int, triggerSource);
    QFETCH(bool, demo);
    zq7260fp_daqRecord written = zqtest::dataAcquisition(3, channels, scans, triggerSource);
    // The full-width row replaces the channel list by 0 to 25, so that each channel of the card,
    // Gnd and Vref included, has its name written and read once.
    if (channels == 26) {
        written.channels.clear();
        for (int id = 0; id < 26; ++id)
            written.channels.append(id);
    }
    written.demo = demo;
    // The demo row also covers a record without a descriptor, which must come back empty.
    if (demo)
        written.descriptor.clear();
    // The extremes of a double, besides the -0.0 and the subnormal the acquisition has.
    written.values[0] = std::nextafter(0.0, 1.0);
    // The one-scan row has only 2 * 1 = 2 values, so indices 3 and 4 would lie outside its data.
    if (written.values.size() > 4) {
        written.values[3] = -1.7976931348623157e308;
        // The sum is 0.30000000000000004, not 0.3: it needs 17 significant digits, so a writer
        // that rounds to fewer would be caught here.
        written.values[4] = 0.1 + 0.2;
    }
    const QString path = m_dir.filePath(QStringLiteral("roundtrip.csv"));
    QString error;
    QVERIFY2(zq7260fp_export::saveCsv(path, written, &error), qPrintable(error));

    zq7260fp_daqRecord read;
    QVERIFY2(zq7260fp_csvReader::read(path, &read, &error), qPrintable(error));
    // An empty text means the records agree; otherwise the text becomes the failure message and
    // says what differs.
    const QString difference = zqtest::recordDifference(read, written);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // A second check on the bytes: the record that was read must produce the same file again,
    // settings lines included.
    QCOMPARE(zq7260fp_export::csv(read), zq7260fp_export::csv(written));
}

void tst_csvreader::otherProgram_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QVector<int>>("channels");
    QTest::addColumn<QVector<double>>("values"); // grouped by channel

    // The expected values are the columns laid end to end, not the rows: first 0.5, 1.5, 2.5, then
    // 20.25, -21, 0.001. A column called time is an ordinary channel here.
    QTest::newRow("header and numbers") << QByteArray("time,temp\n0.5,20.25\n1.5,-21\n2.5,1e-3\n") << QVector<int>{0, 1}
                                        << QVector<double>{0.5, 1.5, 2.5, 20.25, -21, 1e-3};
    // Column a takes the first free channel, 0, while the other two go to the channels they name,
    // 25 and 2. The channels stay in the order of the columns and are not sorted.
    QTest::newRow("a column named as a channel keeps it")
        << QByteArray("a,Vref [V],Ch 3\n1,2,3\n4,5,6\n") << QVector<int>{0, 25, 2} << QVector<double>{1, 4, 2, 5, 3, 6};
    // The byte-order mark must not become part of the first title, and blanks around a cell and a
    // leading plus sign must not spoil its number.
    QTest::newRow("CRLF, a byte-order mark, blanks, signs, no last line end")
        << QByteArray("\xEF\xBB\xBFx, y\r\n +1 , -2\r\n3,4") << QVector<int>{0, 1} << QVector<double>{1, 3, -2, 4};
    // A first row made of numbers is data and not a header, so both rows count. Empty lines at the
    // end are ignored, whereas one between rows is refused in malformed_data.
    QTest::newRow("numbers only") << QByteArray("1,2\n3,4\n\n\n") << QVector<int>{0, 1} << QVector<double>{1, 3, 2, 4};
    // A comma inside quotes does not split a cell and a doubled quote stands for one quote, so
    // this header has two cells, matching the two numbers below it.
    QTest::newRow("quoted header cells") << QByteArray("\"a, b\",\"say \"\"hi\"\"\"\n1,2\n") << QVector<int>{0, 1}
                                         << QVector<double>{1, 2};
}

void tst_csvreader::otherProgram()
{
    QFETCH(QByteArray, text);
    QFETCH(QVector<int>, channels);
    QFETCH(QVector<double>, values);
    zq7260fp_daqRecord read;
    QString error;
    QVERIFY2(zq7260fp_csvReader::parse(text, QStringLiteral("other.csv"), &read, &error), qPrintable(error));
    QCOMPARE(read.channels, channels);
    QCOMPARE(read.values, values);
    // The record holds channels times scans values, so the first row gives 6 / 2 = 3 scans.
    QCOMPARE(read.scans, values.size() / channels.size());
    QVERIFY(read.hasData());
    QVERIFY(!read.timeAxis()); // the row number is the sample
    // The first row of the table has 1.5 in its time column at this place, but the axis still
    // gives the row number, 1.
    QCOMPARE(read.x(1), 1.0);
}

// A file pandas writes (Debian's python3-pandas): a header row and every double as repr gives it;
// the reader takes the columns as channels with the very doubles that were written.
void tst_csvreader::writtenByPandas()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("pandas.csv"));
    // The script writes the table to the path it is given and prints the same doubles to standard
    // output in hexadecimal, one line per column. That output is the reference the reader is
    // compared with.
    const char *const script = "import sys, math\n"
                               "import pandas as pd\n"
                               "n = 500\n"
                               "t = [i / 3000.0 for i in range(n)]\n"
                               "df = pd.DataFrame({'temperature': [20 + math.sin(x) / 7 for x in t],\n"
                               "                   'Ch 3': [math.exp(-x) * 1e-5 for x in t]})\n"
                               "df.to_csv(sys.argv[1], index=False)\n"
                               "for column in df.columns:\n"
                               "    print(' '.join(v.hex() for v in df[column]))\n";
    QProcess python;
    // With -c, Python puts the arguments after the script into sys.argv from index 1, which is
    // where the script looks for the path.
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    // Waits for up to a minute; the result is also false if the interpreter cannot be started.
    QVERIFY(python.waitForFinished(60000));
    const QByteArray output = python.readAllStandardOutput();
    // A failed script would leave no usable file, so this stops the test first and shows Python's
    // own error text.
    QVERIFY2(python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0,
             (python.readAllStandardError() + " (python3-pandas is installed by scripts/zq install)").constData());
    zq7260fp_daqRecord read;
    QString error;
    QVERIFY2(zq7260fp_csvReader::read(path, &read, &error), qPrintable(error));
    // "temperature" is the first free channel, "Ch 3" keeps its name.
    QCOMPARE(read.channels, QVector<int>({0, 2}));
    QCOMPARE(read.scans, 500);
    // Without trimming, the line end after the last column would yield a third, empty entry and
    // the count below would be wrong.
    const QList<QByteArray> lines = output.trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    for (int k = 0; k < 2; ++k) {
        const QList<QByteArray> hex = lines.at(k).split(' ');
        // The count is checked before the loop, which indexes hex by scan.
        QCOMPARE(hex.size(), read.scans);
        for (int j = 0; j < read.scans; ++j) {
            // strtod understands the hexadecimal form, which holds a double exactly, so the
            // reference has no decimal rounding of its own.
            const double written = std::strtod(hex.at(j).constData(), nullptr);
            QCOMPARE(read.channelValues(k)[j], written);
        }
    }
}

// Each row breaks one thing and expects the full message, so the line and column numbers are part
// of what is tested. Lines count from 1 and include the settings and the header row.
void tst_csvreader::malformed_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expected"); // after "The file <path> cannot be opened: "

    const QByteArray panel = "# card: Zentrix 7260-AB\n# scans: 2\n# trigger source: Clock Divider\n"
                             "# scan interval [s]: 0.001024\n";
    QTest::newRow("empty") << QByteArray() << "it is empty.";
    QTest::newRow("blank lines only") << QByteArray("\n\r\n\n") << "it is empty.";
    QTest::newRow("bad number") << QByteArray("a,b\n1,2\n3,x7\n") << "line 3: column 2: 'x7' is not a finite number.";
    QTest::newRow("number and text") << QByteArray("a,b\n1,2\n3,4x\n")
                                     << "line 3: column 2: '4x' is not a finite number.";
    QTest::newRow("not a number") << QByteArray("a\n1\nnan\n") << "line 3: column 1: 'nan' is not a finite number.";
    // The text is a well-formed number but overflows a double, so it is refused as not finite.
    QTest::newRow("out of range") << QByteArray("a\n1e999\n") << "line 2: column 1: '1e999' is not a finite number.";
    QTest::newRow("empty cell") << QByteArray("a,b\n1,\n") << "line 2: column 2 holds no number.";
    QTest::newRow("short row") << QByteArray("a,b,c\n1,2,3\n4,5\n") << "line 3: the row has 2 cells, the header row 3.";
    QTest::newRow("too many columns") << QByteArray("a,b\n1,2\n3,4,5,6\n")
                                      << "line 3: the row has 4 cells, the header row 2.";
    // Builds the titles c0 to c26, 27 columns and so one more than the card has channels. The
    // refusal comes at the header row, with no values needed.
    QByteArray wide = "c0";
    for (int c = 1; c < 27; ++c)
        wide += ",c" + QByteArray::number(c);
    QTest::newRow("more channels than the card") << wide + "\n"
                                                 << "line 1: the file has 27 columns; the panel shows at "
                                                    "most 26 channels.";
    QByteArray tall = "a\n";
    // Two bytes per row plus the header, reserved at once so that the text does not grow by
    // repeated copying. At about 32 MiB it stays under the 256 MiB limit on files, so the limit on
    // values is the one that is hit.
    tall.reserve(int(2 * zq7260fp_csvReader::MaxValues + 8));
    for (qint64 row = 0; row <= zq7260fp_csvReader::MaxValues; ++row)
        tall += "1\n";
    QTest::newRow("more values than an acquisition holds")
        << tall << "line 16777218: the file holds more than 16777216 values, more than the panel opens.";
    QTest::newRow("empty line between rows") << QByteArray("a\n1\n\n2\n") << "line 3: the line is empty.";
    QTest::newRow("header only") << QByteArray("a,b\n") << "line 1: no row of values follows the header row.";
    QTest::newRow("quote left open") << QByteArray("\"a,b\n1\n") << "line 1: a quote of the header row is not closed.";
    // The text ends after the settings, so the message names the last line there is.
    QTest::newRow("no header after the settings") << panel << "line 4: there is no header row after the '#' lines.";
    // The same x,y header would be accepted in a file without '#' lines; the settings mark the
    // file as the panel's and make its exact titles mandatory.
    QTest::newRow("header not the panel's") << panel + "x,y\n1,2\n"
                                            << "line 5: the header row is not the panel's: \"Time [s]\" or \"Sample\", "
                                               "then \"<channel> [V]\" for each channel.";
    QTest::newRow("unknown channel") << panel + "Time [s],Ch 30 [V]\n0,1\n0.001024,2\n"
                                     << "line 5: the header row is not the panel's: \"Time [s]\" or \"Sample\", then "
                                        "\"<channel> [V]\" for each channel.";
    QTest::newRow("bad setting") << QByteArray("# scan interval [s]: soon\nSample,Ch 1 [V]\n0,1\n")
                                 << "line 1: the scan interval [s] 'soon' is not a number.";
    QTest::newRow("unknown gain") << QByteArray("# gain: 3\nSample,Ch 1 [V]\n0,1\n")
                                  << "line 1: the gain '3' is none of the card's.";
    QTest::newRow("bad start") << QByteArray("# started: yesterday\nSample,Ch 1 [V]\n0,1\n")
                               << "line 1: the start 'yesterday' is not a date and time.";
    QTest::newRow("fewer scans than said") << panel + "Time [s],Ch 1 [V]\n0,1\n"
                                           << "line 2: it says 2 scans, and the file has 1.";
    // The Time title needs the clock divider as trigger source; with a software trigger there is
    // no fixed interval to compute times from.
    QTest::newRow("time with a trigger") << QByteArray("# trigger source: Software\nTime [s],Ch 1 [V]\n0,1\n")
                                         << "line 2: the column 'Time [s]' does not go with the trigger source "
                                            "Software.";
    // A scaled channel: its scale and offset lines, then its scaled column after the volts.
    const QByteArray amps = panel + "# Ch 1 scale [A/V]: 2\n# Ch 1 offset [A]: 0.5\n";
    // The third column follows from the scaling in amps: 2 * 1 + 0.5 = 2.5 and 2 * 2 + 0.5 = 4.5.
    const QByteArray scaledRows = "0,1,2.5\n0.001024,2,4.5\n";
    QTest::newRow("scale without offset") << panel + "# Ch 1 scale [A/V]: 2\nTime [s],Ch 1 [V],Ch 1 [A]\n" + scaledRows
                                          << "line 5: Ch 1 has a scale line without its offset line.";
    QTest::newRow("scale and offset in other units")
        << panel + "# Ch 1 scale [A/V]: 2\n# Ch 1 offset [mA]: 0\nTime [s],Ch 1 [V],Ch 1 [A]\n" + scaledRows
        << "line 6: the scale of Ch 1 is in A/V, its offset in mA.";
    QTest::newRow("scale given twice") << amps + "# Ch 1 scale [A/V]: 3\nTime [s],Ch 1 [V],Ch 1 [A]\n" + scaledRows
                                       << "line 7: the scale of Ch 1 is given twice.";
    // No header row or values follow: the bad number is reported at its own line, before those
    // could be missed.
    QTest::newRow("scale not a number") << panel + "# Ch 1 scale [A/V]: big\n"
                                        << "line 5: the Ch 1 scale [A/V] 'big' is not a number.";
    QTest::newRow("scale of 0")
        << panel + "# Ch 1 scale [A/V]: 0\n# Ch 1 offset [A]: 0\nTime [s],Ch 1 [V],Ch 1 [A]\n" + scaledRows
        << "line 6: the scaling of Ch 1 cannot be used: The scale must be a number other than 0.";
    // As soon as a channel is scaled, its second column is required, and the message describes the
    // longer header.
    QTest::newRow("scaled column missing")
        << amps + "Time [s],Ch 1 [V]\n0,1\n0.001024,2\n"
        << "line 7: the header row is not the panel's: \"Time [s]\" or \"Sample\", then \"<channel> [V]\" for each "
           "channel, then \"<channel> [<unit>]\" for each scaled one.";
    QTest::newRow("scaled column of another unit") << amps + "Time [s],Ch 1 [V],Ch 1 [mA]\n" + scaledRows
                                                   << "line 7: column 3 is \"Ch 1 [mA]\" where the scaled column "
                                                      "\"Ch 1 [A]\" belongs.";
    QTest::newRow("scale of a channel without a column")
        << panel + "# Ch 2 scale [A/V]: 2\n# Ch 2 offset [A]: 0.5\nTime [s],Ch 1 [V],Ch 2 [A]\n" + scaledRows
        << "line 6: Ch 2 has a scale but no column.";
    // The scaled column is checked as a number too, although the volts beside it are good.
    QTest::newRow("bad scaled value") << amps + "Time [s],Ch 1 [V],Ch 1 [A]\n0,1,2.5\n0.001024,2,x\n"
                                      << "line 9: column 3: 'x' is not a finite number.";
    QTest::newRow("bad volts in the panel's file") << panel + "Time [s],Ch 1 [V]\n0,1\n0.001024,--2\n"
                                                   << "line 7: column 2: '--2' is not a finite number.";
}

// Writes the row's bytes to a file and reads that, so the message includes the path as a user
// would see it.
void tst_csvreader::malformed()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);
    const QString path = m_dir.filePath(QStringLiteral("bad.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), qint64(text.size()));
    // Closing flushes the buffered bytes; until then the reader might find only part of the text.
    file.close();

    // The record starts out filled on purpose: only then do the two checks at the end show that a
    // failed read clears it, and not merely that it was empty before.
    zq7260fp_daqRecord read = zqtest::dataAcquisition(1);
    QString error;
    QVERIFY(!zq7260fp_csvReader::read(path, &read, &error));
    // The path is filled in before the expected text is appended, so a percent sign in that text
    // could not be taken for a placeholder.
    QCOMPARE(error, QStringLiteral("The file %1 cannot be opened: ").arg(QDir::toNativeSeparators(path)) + expected);
    QVERIFY(!read.hasData()); // nothing half read is kept
    QVERIFY(read.channels.isEmpty());
}

void tst_csvreader::notBounded_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // This reason is the operating system's own error text, hence the capital letter.
    QTest::newRow("missing") << "missing.csv"
                             << "No such file or directory.";
    QTest::newRow("folder") << "folder.csv"
                            << "it is a folder, not a regular file.";
    QTest::newRow("FIFO") << "fifo.csv"
                          << "it is a FIFO, not a regular file.";
    QTest::newRow("too large") << "huge.csv"
                               << "it is larger than 256 MiB.";
    // Links are followed and judged by their target: the link itself is tiny, but the file behind
    // it is over the limit.
    QTest::newRow("link to a huge file") << "link.csv"
                                         << "it is larger than 256 MiB.";
    QTest::newRow("link to a FIFO") << "fifolink.csv"
                                    << "it is a FIFO, not a regular file.";
}

void tst_csvreader::notBounded()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const QDir dir(m_dir.path());
    // The folder is made first and serves as the sign that the files exist. Whichever row runs
    // first creates them all, so a single row can also be run by itself.
    if (!dir.exists(QStringLiteral("folder.csv"))) {
        QVERIFY(dir.mkdir(QStringLiteral("folder.csv")));
        // mkfifo is a POSIX call and takes bytes, so the name is converted to the file system's
        // encoding; 0600 lets only the owner read and write.
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo.csv"))).constData(), 0600), 0);
        // Sparse: one byte more than the limit takes no room on the disk.
        QFile huge(dir.filePath(QStringLiteral("huge.csv")));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(zq7260fp_csvReader::MaxFileBytes + 1));
        huge.close();
        // On Unix, QFile::link makes a symbolic link, with the existing file as first argument and
        // the new name as second.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("huge.csv")), dir.filePath(QStringLiteral("link.csv"))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("fifo.csv")), dir.filePath(QStringLiteral("fifolink.csv"))));
    }
    const QString path = dir.filePath(name);
    zq7260fp_daqRecord read;
    QString error;
    QVERIFY(!zq7260fp_csvReader::read(path, &read, &error)); // returns: a FIFO does not block it
    QCOMPARE(error, QStringLiteral("The file %1 cannot be opened: ").arg(QDir::toNativeSeparators(path)) + expected);
}

// Runs the slots with a QCoreApplication, so no display is needed. The moc file is included after
// it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_csvreader)
#include "tst_csvreader.moc"
