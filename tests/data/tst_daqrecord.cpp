// The acquisition record as plain data: how much the card may write at the read, when the read is
// refused, how many scans of a read are trusted, and the time of each scan.
#include "zq7260fp_export.h"
#include "zq7260fp_daqRecord.h"

#include <QtTest>

#include <charconv>
#include <string>

// Builds acquisition records by hand, with no card attached, and compares what they compute with
// known results. The size and refusal cases are tables: Qt Test fills each one and then runs its
// check once per row on a freshly built record. They share a buffer of 16384 values and count 26
// channels per scan when the card's channel pattern is unknown. The time cases derive their
// expected values from whole ticks of 0.1 µs, so rounding in the record's own arithmetic cannot
// hide in the expectation.
class tst_daqrecord : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its table by name: the one ending in _data runs first. Renaming
    // one of a pair without the other breaks the link.
    void valuesToWrite_data();
    void valuesToWrite();
    void readRefusal_data();
    void readRefusal();
    void trustedScans_data();
    void trustedScans();
    void channelValues();
    void gridTimes();
    void timesOffTheGrid_data();
    void timesOffTheGrid();
};

namespace {

// The double nearest ticks tenths of a microsecond, and its decimal text, from the integer's digits.
std::string decimalText(qint64 ticks)
{
    // The digits stay an integer until they are parsed: 512 gives "512e-7", which is 51.2 µs.
    return std::to_string(ticks) + "e-7";
}

double decimalSeconds(qint64 ticks)
{
    const std::string text = decimalText(ticks);
    double value = 0;
    // Parsing rounds once, to the nearest double, whatever the locale. Multiplying by 1e-7 would
    // round twice, as 1e-7 itself has no exact double.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Channel ids run from 0 to channels - 1, and 0 channels leaves the list empty. A cardChannels of
// -1 stands for a channel pattern that is not known.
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
    // The count follows the card's 26 channels, not the one the record knows: 16382 x 26 = 425932.
    // The cast gives the cell the qint64 type its column declares.
    QTest::newRow("card has more channels") << 1 << 16382 << 26 << true << qint64(16382) * 26;
    QTest::newRow("pattern unknown: every channel") << 1 << 100 << -1 << true << qint64(2600);
    // Without a known number of scans there is no count to give, and -1 says so.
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
    // An empty text means the read may go ahead.
    QTest::newRow("fits") << 1 << 16382 << 1 << true << QString();
    // The limit is inclusive: 2 x 8192 is exactly 16384, while 8193 scans make 16386 values and
    // are refused.
    QTest::newRow("fits exactly") << 2 << 8192 << 2 << true << QString();
    QTest::newRow("one value over")
        << 2 << 8193 << 2 << true
        << "The acquisition of 8193 scans of 2 channels does not fit the panel's buffer of 16384 values, so it is "
           "not read.";
    // This read would also overflow the buffer, so the row fixes that the channel mismatch is the
    // reason reported.
    QTest::newRow("card's 26 channels, dialog's one")
        << 1 << 16382 << 26 << true
        << "The card acquires 26 channels of which the panel knows 1, so the acquisition "
           "is not read.";
    // Counted for 26 channels, 630 scans make 16380 values and fit; 631 make 16406 and do not.
    QTest::newRow("pattern unknown, fits for every channel") << 1 << 630 << -1 << true << QString();
    QTest::newRow("pattern unknown, too many for every channel")
        << 1 << 631 << -1 << true
        << "The card's channels could not be read back, and 631 scans of up to 26 channels do not fit the panel's "
           "buffer of 16384 values, so the acquisition is not read.";
    QTest::newRow("scans not taken") << 1 << 100 << 1 << false
                                     << "The card did not take the number of scans, so how much it would deliver "
                                        "is not known and the acquisition is not read.";
    // Zero channels make zero values, which would fit any buffer, so this needs a refusal of its
    // own.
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
    // The buffer holds 16384 / 26 = 630 whole scans, fewer than both the number asked and the
    // number reported.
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
    QCOMPARE(record(channels, scansAsked, channels).trustedScans(reported, 16384), trusted);
}

void tst_daqrecord::channelValues()
{
    zq7260fp_daqRecord r = record(2, 3, 2);
    QVERIFY(!r.hasData());
    QVERIFY(!r.channelValues(0));
    r.scans = 3;
    // Values lie channel after channel, not scan after scan: 1, 2, 3 belong to channel 0, and
    // channel 1 starts at index 1 x 3 with 4.
    r.values = {1, 2, 3, 4, 5, 6};
    QVERIFY(r.hasData());
    QCOMPARE(r.channelValues(1)[0], 4.0);
    QVERIFY(!r.channelValues(2));
    QVERIFY(!r.channelValues(-1));
}

// At every interval of the card's grid, the time of a scan is the double nearest scan x interval
// in decimal, and the CSV writes it as that decimal's shortest text.
void tst_daqrecord::gridTimes()
{
    QVector<qint64> grid;
    for (qint64 t = 512; t < 8192; t += 32)
        grid.append(t);
    // The first loop stops short of 8192, so no interval appears twice: 240 fine steps and 249
    // coarse ones make 489.
    for (qint64 t = 8192; t <= 262144; t += 1024)
        grid.append(t);
    QCOMPARE(grid.size(), 489);

    zq7260fp_daqRecord r;
    r.triggerSource = 0;
    // Mismatches are gathered instead of stopping at the first, so a failure shows how widespread
    // it is.
    QStringList wrong;
    int checked = 0;
    for (const qint64 ticks : grid) {
        r.scanInterval = decimalSeconds(ticks);
        for (const int scan : {0, 1, 2, 3, 5, 7, 10, 25, 99, 100, 1000, 4095, 8191, 16381}) {
            // The product is taken in 64-bit integers before any rounding. The largest, 16381 x
            // 262144 = 4294180864 ticks, would overflow a 32-bit int.
            const double expected = decimalSeconds(scan * ticks);
            const QString text = zq7260fp_export::number(r.x(scan));
            // The shortest text of a decimal of at most 10 digits, 7 of them below the second:
            // "0.00512", "5.12e-05", "429.4180864".
            if (QString::number(r.x(scan), 'g', 17) != QString::number(expected, 'g', 17) || text.toDouble() != expected
                || text.size() > 12)
                wrong << QStringLiteral("%1 x %2 ticks: %3 \"%4\"")
                             .arg(scan)
                             .arg(ticks)
                             .arg(QString::number(r.x(scan), 'g', 17), text);
            ++checked;
        }
    }
    QVERIFY2(
        wrong.isEmpty(),
        qPrintable(QStringLiteral("%1 of %2 times, first: %3").arg(wrong.size()).arg(checked).arg(wrong.value(0))));
    // The record still holds the last interval of the grid, 262144 ticks or 0.0262144 s.
    QCOMPARE(zq7260fp_export::number(r.x(100)), QStringLiteral("2.62144"));
    r.scanInterval = 5.12e-5;
    QCOMPARE(zq7260fp_export::number(r.x(100)), QStringLiteral("0.00512"));
}

void tst_daqrecord::timesOffTheGrid_data()
{
    QTest::addColumn<double>("interval");
    QTest::addColumn<int>("trigger");
    QTest::newRow("not whole ticks") << 1.23456789e-3 << 0;
    QTest::newRow("a tenth of a tick") << 1e-8 << 0;
    // 300 s is 3,000,000,000 ticks, more than a signed 32-bit integer holds.
    QTest::newRow("beyond 2^31 ticks") << 300.0 << 0;
    QTest::newRow("negative") << -1.024e-3 << 0;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0;
    QTest::newRow("samples") << 1.024e-3 << 2;
}

// An interval the grid does not have is multiplied as it is; without the clock divider the scan
// number is the x value.
void tst_daqrecord::timesOffTheGrid()
{
    QFETCH(double, interval);
    QFETCH(int, trigger);
    zq7260fp_daqRecord r;
    r.triggerSource = trigger;
    r.scanInterval = interval;
    for (const int scan : {0, 1, 3, 100, 16381}) {
        const double expected = trigger == 0 ? scan * interval : double(scan);
        // QCOMPARE on doubles allows a small relative difference; 17 digits tell any two different
        // finite doubles apart, and the text also lets NaN match NaN.
        QCOMPARE(QString::number(r.x(scan), 'g', 17), QString::number(expected, 'g', 17));
    }
}

// Runs without a GUI application, so no display is needed. The moc output is included below
// because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(tst_daqrecord)
#include "tst_daqrecord.moc"
