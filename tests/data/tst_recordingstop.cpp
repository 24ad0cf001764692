// When a recording stops by itself: after N acquisitions, after a duration, when the free space
// falls below its floor, each with its one message, and not before.
#include "zq7260fp_recordingStop.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

// Checks the choice of stop message apart from the clock and the disk: decide() gets the
// acquisitions, elapsed time and free bytes as plain numbers, so each limit can be put exactly on
// its edge. The texts for durations and sizes are checked by themselves. Only checkAsksTheDisk()
// goes through check(), which takes the acquisition count alone and has to find the time and free
// space itself. An empty string means the recording goes on.
class tst_recordingstop : public QObject
{
    Q_OBJECT

private slots:
    void decide_data();
    void decide();
    void texts_data();
    void texts();
    void checkAsksTheDisk();
};

// A limit of 0 is off. Count and duration stop on reaching the limit (600000 of 600000 ms stops,
// 599999 does not), while the floor stops only below it. The qint64 casts are needed, as Qt Test
// wants the exact type of the column.
void tst_recordingstop::decide_data()
{
    QTest::addColumn<int>("maxAcquisitions");
    QTest::addColumn<qint64>("maxDurationMs");
    QTest::addColumn<qint64>("floor");
    QTest::addColumn<int>("acquisitions");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<qint64>("freeBytes");
    QTest::addColumn<QString>("message");
    const qint64 gib = qint64(1) << 30;
    QTest::newRow("no limit") << 0 << qint64(0) << qint64(0) << 100000 << qint64(1e9) << qint64(0) << QString();
    QTest::newRow("one before the count") << 10 << qint64(0) << gib << 9 << qint64(0) << 2 * gib << QString();
    QTest::newRow("the count") << 10 << qint64(0) << gib << 10 << qint64(0) << 2 * gib
                               << QStringLiteral("The recording stopped after 10 acquisitions, as set.");
    QTest::newRow("one acquisition") << 1 << qint64(0) << gib << 1 << qint64(0) << 2 * gib
                                     << QStringLiteral("The recording stopped after 1 acquisition, as set.");
    QTest::newRow("before the duration") << 0 << qint64(600000) << gib << 5 << qint64(599999) << 2 * gib << QString();
    QTest::newRow("the duration") << 0 << qint64(600000) << gib << 5 << qint64(600000) << 2 * gib
                                  << QStringLiteral("The recording stopped after 10 min, as set.");
    QTest::newRow("at the floor") << 0 << qint64(0) << gib << 5 << qint64(0) << gib << QString();
    // One byte under 1 GiB is 1023.999999 MiB: the unit is picked before rounding, hence "1024
    // MiB".
    QTest::newRow("below the floor") << 0 << qint64(0) << gib << 5 << qint64(0) << gib - 1
                                     << QStringLiteral(
                                            "The recording stopped: 1024 MiB free on the disk of /data/run.h5, "
                                            "less than the 1 GiB it keeps free.");
    // A negative free space means unknown and must not count as below the floor.
    QTest::newRow("free space unknown") << 0 << qint64(0) << gib << 5 << qint64(0) << qint64(-1) << QString();
    // All three limits are passed here; only the count's message may come.
    QTest::newRow("count before the others") << 5 << qint64(1000) << gib << 5 << qint64(5000) << qint64(0)
                                             << QStringLiteral("The recording stopped after 5 acquisitions, as set.");
}

void tst_recordingstop::decide()
{
    QFETCH(int, maxAcquisitions);
    QFETCH(qint64, maxDurationMs);
    QFETCH(qint64, floor);
    QFETCH(int, acquisitions);
    QFETCH(qint64, elapsedMs);
    QFETCH(qint64, freeBytes);
    QFETCH(QString, message);
    zq7260fp_recordingStop stop;
    // Read before the setter below replaces it, so this is the default floor.
    QCOMPARE(stop.freeSpaceFloor(), qint64(1) << 30);
    stop.setMaxAcquisitions(maxAcquisitions);
    stop.setMaxDuration(maxDurationMs);
    stop.setFreeSpaceFloor(floor);
    stop.start(QStringLiteral("/data/run.h5"));
    QCOMPARE(stop.decide(acquisitions, elapsedMs, freeBytes), message);
}

void tst_recordingstop::texts_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("size");
    QTest::newRow("small") << qint64(1500) << QStringLiteral("1.5 s") << QStringLiteral("1.5 KiB");
    QTest::newRow("45") << qint64(45000) << QStringLiteral("45 s") << QStringLiteral("44 KiB");
    QTest::newRow("90 min") << qint64(5400000) << QStringLiteral("1 h 30 min") << QStringLiteral("5.1 MiB");
    // 851443712 ms is 236 h, 30 min and 43.712 s; the fraction is dropped, not rounded.
    QTest::newRow("812 MiB") << qint64(812) * 1024 * 1024 << QStringLiteral("236 h 30 min 43 s")
                             << QStringLiteral("812 MiB");
    // Without the parentheses the row would take 1 and 30 as two values.
    QTest::newRow("1 GiB") << (qint64(1) << 30) << QStringLiteral("298 h 15 min 41 s") << QStringLiteral("1 GiB");
}

void tst_recordingstop::texts()
{
    QFETCH(qint64, value);
    QFETCH(QString, duration);
    QFETCH(QString, size);
    QCOMPARE(zq7260fp_recordingStop::durationText(value), duration);
    QCOMPARE(zq7260fp_recordingStop::sizeText(value), size);
}

void tst_recordingstop::checkAsksTheDisk()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("run.h5"));
    zq7260fp_recordingStop stop;
    stop.setMaxDuration(3600 * 1000);
    stop.start(path);
    // The default floor of 1 GiB applies here, so a temporary disk known to have less free fails
    // the test. run.h5 is never created.
    QCOMPARE(stop.check(3), QString());
    // A floor above any disk's free space stops at once, naming what is free.
    stop.setFreeSpaceFloor(qint64(1) << 62);
    // The floor was raised after start(), so check() must use the current one. 2^62 bytes are 2^32
    // GiB, the 4294967296 in the message.
    const QString message = stop.check(3);
    QVERIFY2(message.startsWith(QStringLiteral("The recording stopped: ")), qPrintable(message));
    QVERIFY2(message.endsWith(
                 QStringLiteral(" free on the disk of %1, less than the 4294967296 GiB it keeps free.").arg(path)),
             qPrintable(message));
}

QTEST_GUILESS_MAIN(tst_recordingstop)
#include "tst_recordingstop.moc"
