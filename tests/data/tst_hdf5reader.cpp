// Reading HDF5 recordings back: a saved acquisition and a recording of several read back to the
// records written, bit for bit, and every malformed file (made from a good one with h5py) is
// refused with one message naming the file and the path inside it.
#include "zqtest_data.h"

#include "zq7260fp_daqRecord.h"
#include "zq7260fp_hdf5Reader.h"
#include "zq7260fp_hdf5Recording.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class tst_hdf5reader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void savedAcquisition_data();
    void savedAcquisition();
    void recording();
    void malformed_data();
    void malformed();

private:
    // Shared by all tests of the class: initTestCase fills it with the good file, the FIFO and the
    // broken files, and malformed opens them by name. It has to live as long as the test object,
    // since the folder goes with it.
    QTemporaryDir m_dir;
};

// Runs once before the other tests. When a check in it fails, Qt Test runs none of them, so a
// python without h5py shows up here as one failure and not as a failure in each row of malformed.
void tst_hdf5reader::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The good file the broken ones are made from: acquisition 1 of 6 channels x 200 scans.
    const QString good = m_dir.filePath(QStringLiteral("good.h5"));
    QString error;
    QVERIFY2(zq7260fp_hdf5Recording::save(good, zqtest::dataAcquisition(1), QString(), 0, &error), qPrintable(error));
    // A FIFO, which no reading may open: the links out of the file below lead to it.
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir.filePath(QStringLiteral("fifo.h5"))).constData(), 0600), 0);
    QByteArray output;
    // The script gets the good file and the folder to put its broken copies in. The names it gives
    // them have to match the first column of malformed_data, apart from missing.h5, which must not
    // exist, and fifo.h5, which is made above.
    QVERIFY2(zqtest::runPython({QStringLiteral(ZQ_TEST_DATA_DIR "/h5break.py"), good, m_dir.path()}, &output, &error),
             qPrintable(error));
}

void tst_hdf5reader::savedAcquisition_data()
{
    QTest::addColumn<int>("triggerSource");
    QTest::addColumn<bool>("demo");
    QTest::addColumn<int>("compression");
    QTest::newRow("card, clock divider") << 0 << false << 0;
    QTest::newRow("demo, software trigger") << 2 << true << 0;
    QTest::newRow("compressed") << 0 << false << 6;
}

void tst_hdf5reader::savedAcquisition()
{
    QFETCH(int, triggerSource);
    QFETCH(bool, demo);
    QFETCH(int, compression);
    zq7260fp_daqRecord written = zqtest::dataAcquisition(4, 5, 300, triggerSource);
    written.demo = demo;
    // A demo acquisition has no card behind it, so the record expected back must have no
    // descriptor either, or the comparison at the end would report a difference.
    if (demo)
        written.descriptor.clear();
    // Each row saves to the same name in the shared folder, so from the second row on the save
    // also has to replace the file of the row before.
    const QString path = m_dir.filePath(QStringLiteral("saved.h5"));
    QString error;
    QVERIFY2(zq7260fp_hdf5Recording::save(path, written, QString(), compression, &error), qPrintable(error));

    zq7260fp_hdf5Reader reader;
    QVERIFY2(reader.open(path, &error), qPrintable(error));
    // The record was made as number 4, but a saved file counts its acquisitions from 1, so the
    // only name in it is 000001.
    QCOMPARE(reader.acquisitions(), QStringList{QStringLiteral("000001")});
    zq7260fp_daqRecord read;
    QVERIFY2(reader.read(0, &read, &error), qPrintable(error));
    const QString difference = zqtest::recordDifference(read, written);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void tst_hdf5reader::recording()
{
    const QString path = m_dir.filePath(QStringLiteral("recording.h5"));
    QVector<zq7260fp_daqRecord> written;
    // The sizes differ on purpose: 3 channels x 100 scans, 4 x 200 and 5 x 300. A reader that
    // carried the shape of one acquisition over to the next would be found out.
    for (int n = 1; n <= 3; ++n)
        written.append(zqtest::dataAcquisition(n, 2 + n, 100 * n));
    zq7260fp_hdf5Recording recording;
    QString error;
    // Opening takes the first record but does not store it as an acquisition: the loop below
    // appends it again with the others, and the file ends with three acquisitions, not four.
    QVERIFY2(recording.open(path, written.first(), QString(), &error), qPrintable(error));
    for (const zq7260fp_daqRecord &record : qAsConst(written))
        QVERIFY2(recording.append(record, &error), qPrintable(error));
    QVERIFY(recording.close(&error));

    zq7260fp_hdf5Reader reader;
    QVERIFY2(reader.open(path, &error), qPrintable(error));
    QCOMPARE(reader.acquisitions(), (QStringList{"000001", "000002", "000003"}));
    // Read from the last to the first, so that no read can lean on the one before it. The index
    // counts from 0 while the sequence in the record counts from 1: index 2 gives sequence 3.
    for (int i = 2; i >= 0; --i) {
        zq7260fp_daqRecord read;
        QVERIFY2(reader.read(i, &read, &error), qPrintable(error));
        const QString difference = zqtest::recordDifference(read, written.at(i));
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("acquisition %1: ").arg(i + 1) + difference));
        QCOMPARE(read.sequence, i + 1);
    }
    // With three acquisitions the valid indexes are 0 to 2. Index 3 has to be refused with a
    // return value of false, and the record has to stay without data.
    zq7260fp_daqRecord read;
    QVERIFY(!reader.read(3, &read, &error));
    QVERIFY(!read.hasData());
}

// The second column splits the rows by the step that finds the fault. Opening checks the file
// itself, the format, its version and the group of acquisitions; what belongs to the card or to a
// single acquisition, even the missing attribute "card" of the root, is found only when the
// acquisition is read.
void tst_hdf5reader::malformed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("opens"); // the file opens, and reading acquisition 1 fails
    QTest::addColumn<QString>("expected");
    // The path of the acquisition inside the file, which starts the messages about its attributes
    // and, with /volts added, those about its dataset.
    const QString a = QStringLiteral("/acquisitions/000001");
    QTest::newRow("missing") << "missing.h5" << false << "No such file or directory.";
    QTest::newRow("FIFO") << "fifo.h5" << false << "it is a FIFO, not a regular file.";
    QTest::newRow("not HDF5") << "not-hdf5.h5" << false
                              << "it is not an HDF5 file, or the HDF5 library cannot read it.";
    QTest::newRow("no format") << "no-format.h5" << false << "/: the attribute \"format\" is missing.";
    QTest::newRow("other format") << "other-format.h5" << false
                                  << "/: the attribute \"format\" is \"some other recording\", not \"zq7260 "
                                     "recording\".";
    QTest::newRow("later version") << "later-version.h5" << false
                                   << "/: the format version 2 is not one this panel reads (it reads 1).";
    QTest::newRow("version as text") << "version-as-text.h5" << false
                                     << "/: the attribute \"format_version\" is not an integer.";
    QTest::newRow("no acquisitions") << "no-acquisitions.h5" << false << "/acquisitions is missing.";
    QTest::newRow("acquisitions a dataset") << "acquisitions-dataset.h5" << false << "/acquisitions is not a group.";
    QTest::newRow("no acquisition") << "no-acquisition.h5" << false << "/acquisitions holds no acquisition.";
    QTest::newRow("no card") << "no-card.h5" << true << "/: the attribute \"card\" is missing.";
    QTest::newRow("no scans") << "no-scans.h5" << true << a + ": the attribute \"scans\" is missing.";
    QTest::newRow("scans as text") << "scans-as-text.h5" << true << a + ": the attribute \"scans\" is not an integer.";
    QTest::newRow("no channels") << "no-channels.h5" << true << a + ": the attribute \"channels\" is missing.";
    QTest::newRow("unknown channel") << "unknown-channel.h5" << true
                                     << a
                                            + ": the attribute \"channels\" names \"Ch 99\", which is none of the "
                                              "card's channels.";
    QTest::newRow("unknown gain") << "unknown-gain.h5" << true
                                  << a + ": the attribute \"gain\" is \"3\", none of the card's.";
    // The good file has 6 channels, so each list with a value per channel needs 6 entries; the
    // messages below give that number, and they change if the size of the good file does.
    QTest::newRow("scale of 5 channels") << "scale-short.h5" << true
                                         << a + ": the attribute \"scale\" is not a list of 6 numbers.";
    QTest::newRow("scale of 0") << "scale-zero.h5" << true
                                << a + ": the scaling of Ch 6 cannot be used: The scale must be a number other than 0.";
    QTest::newRow("scale without offset") << "no-offset.h5" << true << a + ": the attribute \"offset\" is missing.";
    QTest::newRow("units of 2 channels") << "unit-short.h5" << true
                                         << a + ": the attribute \"unit\" has 2 texts for 6 channels.";
    QTest::newRow("unit with a bracket")
        << "unit-with-bracket.h5" << true
        << a
               + ": the scaling of Ch 11 cannot be used: The unit must not hold [: it would break the column titles of "
                 "saved files.";
    QTest::newRow("no volts") << "no-volts.h5" << true << a + "/volts is missing.";
    QTest::newRow("volts a group") << "volts-group.h5" << true << a + "/volts is not a dataset.";
    QTest::newRow("volts of integers") << "volts-int.h5" << true << a + "/volts is not float64.";
    QTest::newRow("volts of float32") << "volts-float32.h5" << true << a + "/volts is not float64.";
    // The shape is given as scans, then channels, so 200 scans of 6 channels are (200, 6). The
    // broken dataset lacks one channel, while the attributes still name all six.
    QTest::newRow("volts of another shape")
        << "volts-shape.h5" << true << a + "/volts has the shape (200, 5), where the attributes say (200, 6).";
    QTest::newRow("volts of one dimension")
        << "volts-1d.h5" << true << a + "/volts is not of two dimensions (scans, channels).";
    QTest::newRow("acquisitions in another file")
        << "acquisitions-external.h5" << false << "/acquisitions is a link out of the file.";
    // A link in place of the whole group of acquisitions is refused on opening, but a link in
    // place of one acquisition only when that one is read, hence true here and false in the row
    // above.
    QTest::newRow("acquisition in another file")
        << "acquisition-external.h5" << true << a + " is a link out of the file.";
    QTest::newRow("volts in another file")
        << "volts-external.h5" << true << a + "/volts keeps its values outside the file.";
    QTest::newRow("volts beyond the limit") << "volts-huge.h5" << true
                                            << a
                                                   + "/volts holds more than 16777216 values, more than the panel "
                                                     "opens.";
}

void tst_hdf5reader::malformed()
{
    QFETCH(QString, name);
    QFETCH(bool, opens);
    QFETCH(QString, expected);
    const QString path = m_dir.filePath(name);
    // The whole message is compared, not a part of it: for the first row it is this prefix with
    // the path of missing.h5, followed by "No such file or directory." The path is in native form,
    // as the reader gives it.
    const QString prefix = QStringLiteral("The file %1 cannot be opened: ").arg(QDir::toNativeSeparators(path));
    zq7260fp_hdf5Reader reader;
    QString error;
    // A refused opening must leave the reader closed and without any names of acquisitions. There
    // is nothing to read then, so the test ends here for these rows.
    if (!opens) {
        QVERIFY(!reader.open(path, &error));
        QCOMPARE(error, prefix + expected);
        QVERIFY(!reader.isOpen());
        QVERIFY(reader.acquisitions().isEmpty());
        return;
    }
    QVERIFY2(reader.open(path, &error), qPrintable(error));
    // The record starts out full, so the last check means something: a failed read has to empty
    // it, and data of an earlier acquisition cannot be taken for that of the broken file.
    zq7260fp_daqRecord read = zqtest::dataAcquisition(2);
    QVERIFY(!reader.read(0, &read, &error));
    QCOMPARE(error, prefix + expected);
    QVERIFY(!read.hasData());
}

QTEST_GUILESS_MAIN(tst_hdf5reader)
#include "tst_hdf5reader.moc"
