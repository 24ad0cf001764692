// The acquisition record as plain data: how much the card may write at the read, when the read is
// refused, and how many scans of a read are trusted.
#include "zq7260fp_record.h"

#include "zqtest.h"

#include <QtTest>

// The rows of each _data method feed the test of the same name, which builds a record with
// record() and compares one answer of it with the expected value. No card, driver or window is
// involved, so the limits can be checked with exact numbers. The same 16384-value buffer limit is
// used for refusing a read and for trusting the scans it reports.
class tst_daqrecord : public QObject
{
    Q_OBJECT

private slots:
    void valuesToWrite_data();
    void valuesToWrite();
    void readRefusal_data();
    void readRefusal();
    void trustedScans_data();
    void trustedScans();
    void channelValues();
};

namespace {

// The channel ids run from 0 to channels - 1. A cardChannels of -1 stands for a pattern that could
// not be read back. The scans and values members stay untouched, so the record holds no data until
// a test fills them.
zq7260fp_daqRecord record(int channels, int scansAsked, int cardChannels, bool scansWritten = true)
{
    zq7260fp_daqRecord r;
    for (int id = 0; id < channels; ++id)
        r.channels.append(id);
    r.scansAsked = scansAsked;
    r.cardChannelCount = cardChannels;
    r.scansWritten = scansWritten;
    return r;
}

} // namespace

void tst_daqrecord::valuesToWrite_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("scans");
    QTest::addColumn<int>("cardChannels");
    QTest::addColumn<bool>("scansWritten");
    QTest::addColumn<qint64>("values");
    QTest::newRow("as the dialog") << 3 << 100 << 3 << true << qint64(300);
    // The card's 26 channels count here, not the one the panel knows: 16382 * 26 = 425932. The
    // product is formed in qint64 to match the 64-bit result.
    QTest::newRow("card has more channels") << 1 << 16382 << 26 << true << qint64(16382) * 26;
    // With the pattern unknown the largest case is assumed: 100 scans * 26 channels = 2600 values.
    QTest::newRow("pattern unknown: every channel") << 1 << 100 << -1 << true << qint64(2600);
    // Without a confirmed scan count no bound can be given, and -1 says so.
    QTest::newRow("scans unknown") << 1 << 100 << 1 << false << qint64(-1);
}

void tst_daqrecord::valuesToWrite()
{
    QFETCH(int, channels);
    QFETCH(int, scans);
    QFETCH(int, cardChannels);
    QFETCH(bool, scansWritten);
    QFETCH(qint64, values);
    QCOMPARE(record(channels, scans, cardChannels, scansWritten).valuesToWrite(), values);
}

void tst_daqrecord::readRefusal_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("scans");
    QTest::addColumn<int>("cardChannels");
    QTest::addColumn<bool>("scansWritten");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("fits") << 1 << 16382 << 1 << true << QString();
    // 2 * 8192 is exactly 16384, so the limit itself is still allowed; one more scan makes 16386
    // and is refused.
    QTest::newRow("fits exactly") << 2 << 8192 << 2 << true << QString();
    QTest::newRow("one value over")
        << 2 << 8193 << 2 << true
        << "The acquisition of 8193 scans of 2 channels does not fit the panel's buffer of 16384 values, so it is "
           "not read.";
    // 16382 * 26 values would not fit either, but the channel mismatch is the reason reported, so
    // it takes precedence over the size.
    QTest::newRow("card's 26 channels, dialog's one")
        << 1 << 16382 << 26 << true << "The card acquires 26 channels of which the panel knows 1, so the acquisition "
                                       "is not read.";
    // The worst case of 26 channels decides: 630 * 26 = 16380 fits, while 631 * 26 = 16406 in the
    // next row does not.
    QTest::newRow("pattern unknown, fits for every channel") << 1 << 630 << -1 << true << QString();
    QTest::newRow("pattern unknown, too many for every channel")
        << 1 << 631 << -1 << true
        << "The card's channels could not be read back, and 631 scans of up to 26 channels do not fit the panel's "
           "buffer of 16384 values, so the acquisition is not read.";
    QTest::newRow("scans not taken") << 1 << 100 << 1 << false
                                     << "The card did not take the number of scans, so how much it would deliver "
                                        "is not known and the acquisition is not read.";
    QTest::newRow("no channel") << 0 << 100 << 0 << true
                                << "The acquisition has no channel the panel knows, so it is not read.";
}

void tst_daqrecord::readRefusal()
{
    QFETCH(int, channels);
    QFETCH(int, scans);
    QFETCH(int, cardChannels);
    QFETCH(bool, scansWritten);
    QFETCH(QString, refusal);
    // An empty text means that the read may go ahead.
    QCOMPARE(record(channels, scans, cardChannels, scansWritten).readRefusal(16384), refusal);
}

void tst_daqrecord::trustedScans_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("scansAsked");
    QTest::addColumn<int>("reported");
    QTest::addColumn<int>("trusted");
    QTest::newRow("as asked") << 2 << 100 << 100 << 100;
    QTest::newRow("fewer") << 2 << 100 << 40 << 40;
    QTest::newRow("more than asked") << 2 << 100 << 5000 << 100;
    // Only whole scans count: 16384 / 26 gives 630, although 16382 were both asked for and
    // reported.
    QTest::newRow("more than the buffer") << 26 << 16382 << 16382 << 630;
    QTest::newRow("negative") << 2 << 100 << -7 << 0;
    QTest::newRow("no channel") << 0 << 100 << 100 << 0;
}

void tst_daqrecord::trustedScans()
{
    QFETCH(int, channels);
    QFETCH(int, scansAsked);
    QFETCH(int, reported);
    QFETCH(int, trusted);
    // The card's channel count is set equal to the panel's, so only the reported number and the
    // buffer limit the result.
    QCOMPARE(record(channels, scansAsked, channels).trustedScans(reported, 16384), trusted);
}

void tst_daqrecord::channelValues()
{
    zq7260fp_daqRecord r = record(2, 3, 2);
    QVERIFY(!r.hasData());
    QVERIFY(!r.channelValues(0));
    r.scans = 3;
    // The values are grouped by channel, not by scan: with 3 scans channel 1 starts at index 1 *
    // 3, which holds 4.
    r.values = {1, 2, 3, 4, 5, 6};
    QVERIFY(r.hasData());
    QCOMPARE(r.channelValues(1)[0], 4.0);
    // The index is a position in the channel list, here 0 or 1; outside it the result is a null
    // pointer.
    QVERIFY(!r.channelValues(2));
    QVERIFY(!r.channelValues(-1));
}

ZQ_TEST_MAIN(tst_daqrecord)
#include "tst_daqrecord.moc"
