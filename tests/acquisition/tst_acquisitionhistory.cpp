// The history of a run's acquisitions without a widget: its bound in acquisitions and in bytes,
// the oldest going first, a record larger than the bytes refused, the reference pinned beyond
// both bounds until it is let go, and entries that keep copies of exactly their scans, so that
// the read buffer they came from may be written again.
#include "zq7260fp_acquisitionHistory.h"
#include "zq7260fp_daqRecord.h"

#include <QtTest>

#include <cstring>

namespace {

// An acquisition of scans scans of channels channels, numbered sequence, in a buffer of the
// card's full size as the acquisition control keeps them.
zq7260fp_daqRecord record(int sequence, int channels = 1, int scans = 100)
{
    zq7260fp_daqRecord r;
    for (int c = 0; c < channels; ++c)
        r.channels.append(c);
    r.scans = scans;
    r.sequence = sequence;
    r.values.reserve(zq7260fp_daqRecord::MaxValues);
    for (int i = 0; i < channels * scans; ++i)
        r.values.append(sequence + i / 1000.0);
    return r;
}

// True when both runs of n doubles hold the same bits (a NaN included, and -0 told from 0).
bool sameBits(const double *a, const double *b, int n)
{
    for (int i = 0; i < n; ++i) {
        quint64 x = 0;
        quint64 y = 0;
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        if (x != y)
            return false;
    }
    return true;
}

QList<int> sequences(const zq7260fp_acquisitionHistory &history)
{
    QList<int> list;
    for (int i = 0; i < history.count(); ++i)
        list.append(history.at(i).record.sequence);
    return list;
}

QList<int> range(int first, int last)
{
    QList<int> list;
    for (int s = first; s <= last; ++s)
        list.append(s);
    return list;
}

} // namespace

class tst_acquisitionhistory : public QObject
{
    Q_OBJECT

private slots:
    void bounds_data();
    void bounds();
    void defaults();
    void tooLargeIsNotKept();
    void referenceKeptBeyondTheBounds_data();
    void referenceKeptBeyondTheBounds();
    void entriesCopyTheirScans();
};

void tst_acquisitionhistory::bounds_data()
{
    QTest::addColumn<int>("maxCount");
    QTest::addColumn<int>("entriesInBytes"); // the byte bound as so many entries of 100 scans; 0: 4 MiB
    QTest::addColumn<int>("added");
    QTest::addColumn<QList<int>>("kept");
    QTest::newRow("fewer than the count") << 20 << 0 << 5 << range(1, 5);
    QTest::newRow("the count") << 20 << 0 << 20 << range(1, 20);
    QTest::newRow("beyond the count") << 20 << 0 << 25 << range(6, 25);
    QTest::newRow("the bytes first") << 20 << 3 << 10 << range(8, 10);
    QTest::newRow("the count first") << 2 << 5 << 10 << range(9, 10);
    QTest::newRow("one") << 1 << 0 << 3 << range(3, 3);
}

void tst_acquisitionhistory::bounds()
{
    QFETCH(int, maxCount);
    QFETCH(int, entriesInBytes);
    QFETCH(int, added);
    QFETCH(QList<int>, kept);
    // An entry's bytes once kept: its 100 scans, not the buffer's 16384 values.
    zq7260fp_acquisitionHistory probe;
    QVERIFY(probe.add(record(1), QStringLiteral("x")) != 0);
    const qint64 entry = probe.bytes();
    QVERIFY(entry < 100 * 8 + 4096);
    const qint64 maxBytes =
        entriesInBytes > 0 ? entry * entriesInBytes + entry / 2 : zq7260fp_acquisitionHistory::DefaultMaxBytes;

    zq7260fp_acquisitionHistory history(maxCount, maxBytes);
    for (int s = 1; s <= added; ++s) {
        QVERIFY(history.add(record(s), QStringLiteral("x")) != 0);
        QVERIFY(history.count() <= maxCount);
        QVERIFY(history.bytes() <= maxBytes);
    }
    QCOMPARE(sequences(history), kept);
    QCOMPARE(history.bytes(), entry * kept.size());
}

// 20 of the panel's largest acquisitions fit the default bytes: the count is their bound.
void tst_acquisitionhistory::defaults()
{
    zq7260fp_acquisitionHistory history;
    QCOMPARE(history.maxCount(), 20);
    QCOMPARE(history.maxBytes(), qint64(4 * 1024 * 1024));
    for (int s = 1; s <= 22; ++s)
        QVERIFY(history.add(record(s, 1, zq7260fp_daqRecord::MaxValues), QStringLiteral("x")) != 0);
    QCOMPARE(sequences(history), range(3, 22));
    QVERIFY(history.bytes() <= history.maxBytes());
    QVERIFY(history.bytes() >= 20 * qint64(zq7260fp_daqRecord::MaxValues) * 8);
}

void tst_acquisitionhistory::tooLargeIsNotKept()
{
    zq7260fp_acquisitionHistory history(20, 64 * 1024);
    QVERIFY(history.add(record(1), QStringLiteral("small")) != 0);
    QCOMPARE(history.add(record(2, 1, 16384), QStringLiteral("large")), quint64(0));
    QCOMPARE(sequences(history), QList<int>{1});
    // As the reference it is kept all the same, beyond the bytes.
    history.setReference(record(3, 1, 16384), QStringLiteral("large"));
    QCOMPARE(sequences(history), (QList<int>{1, 3}));
    QVERIFY(history.bytes() > history.maxBytes());
    QVERIFY(history.boundedBytes() <= history.maxBytes());
    QCOMPARE(history.reference()->record.sequence, 3);
}

void tst_acquisitionhistory::referenceKeptBeyondTheBounds_data()
{
    QTest::addColumn<int>("maxCount");
    QTest::addColumn<int>("entriesInBytes");
    QTest::newRow("count") << 20 << 0;
    QTest::newRow("bytes") << 100 << 4;
}

void tst_acquisitionhistory::referenceKeptBeyondTheBounds()
{
    QFETCH(int, maxCount);
    QFETCH(int, entriesInBytes);
    zq7260fp_acquisitionHistory probe;
    probe.add(record(1), QStringLiteral("x"));
    const qint64 maxBytes = entriesInBytes > 0 ? probe.bytes() * entriesInBytes + probe.bytes() / 2
                                               : zq7260fp_acquisitionHistory::DefaultMaxBytes;
    const int bound = entriesInBytes > 0 ? entriesInBytes : maxCount;

    zq7260fp_acquisitionHistory history(maxCount, maxBytes);
    const quint64 first = history.add(record(1), QStringLiteral("first"));
    history.add(record(2), QStringLiteral("second"));
    QVERIFY(history.pin(first));
    const int last = bound + 10;
    for (int s = 3; s <= last; ++s)
        history.add(record(s), QStringLiteral("x"));
    QCOMPARE(history.count(), bound + 1);
    QCOMPARE(history.referenceIndex(), 0);
    QCOMPARE(history.reference()->title, QStringLiteral("first"));
    QCOMPARE(sequences(history), QList<int>{1} + range(last - bound + 1, last));
    QVERIFY(history.boundedBytes() <= maxBytes);

    // Let go, it is the oldest entry and goes at once.
    history.clearReference();
    QVERIFY(!history.reference());
    QCOMPARE(history.indexOf(first), -1);
    QCOMPARE(sequences(history), range(last - bound + 1, last));

    // A record already kept is pinned, not kept twice.
    const zq7260fp_daqRecord again = history.at(2).record;
    const quint64 id = history.at(2).id;
    QCOMPARE(history.setReference(again, QStringLiteral("again")), id);
    QCOMPARE(history.count(), bound);
    QCOMPARE(history.referenceIndex(), 2);
}

void tst_acquisitionhistory::entriesCopyTheirScans()
{
    zq7260fp_daqRecord read = record(7, 2, 50);
    zq7260fp_acquisitionHistory history;
    history.add(read, QStringLiteral("x"));
    const zq7260fp_daqRecord &kept = history.at(0).record;
    QCOMPARE(kept.values.size(), 100);
    QCOMPARE(kept.values.capacity(), 100);
    QVERIFY(!kept.values.isSharedWith(read.values));
    QVERIFY(sameBits(kept.values.constData(), read.values.constData(), 100));
    // The buffer written again by the next read leaves the entry as it was.
    const QVector<double> before = kept.values;
    read.values.data()[0] = -1.0;
    QVERIFY(sameBits(kept.values.constData(), before.constData(), 100));
    QCOMPARE(kept.channels, (QVector<int>{0, 1}));
    QCOMPARE(kept.scans, 50);
    QCOMPARE(kept.sequence, 7);
}

QTEST_APPLESS_MAIN(tst_acquisitionhistory)

#include "tst_acquisitionhistory.moc"
