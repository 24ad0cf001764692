// The simulated 7260: settings and their ranges, the timing grids, the acquisition state machine
// and pace, the acquired data, calibration, faults and forced states.
#include "simtest.h"

#include <zqtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QThread>

#include <cmath>
#include <functional>
#include <limits>

using zqtest::errorText;

namespace {

// Two cards share the carrier: function card 1 comes up with the default FIFO of 16384 values,
// function card 2 with one of 100, small enough to fill in a few scans. With timeScale 0 no test
// has to wait for an acquisition, because the first status query after the trigger finds it
// finished.
const QByteArray System = R"({"timeScale": 0, "resources": [
    {"descriptor": "VXI0::1::INSTR", "slot": 1,
     "carrier": {"model": 5500, "slots": ["0xC61E", {"code": "0xC61E", "fifoSize": 100}]}}]})";
// Each system a test loads for itself repeats this descriptor, so that the constant still finds
// its card; a new system text has to do the same.
const char *const Carrier = "VXI0::1::INSTR";

using Setter = std::function<ViStatus(ViSession)>;

} // namespace

// Lets a callable be a column of a data table, which addColumn and QFETCH need. The macro
// specializes a Qt template, so it has to stand at global scope, outside the unnamed namespace
// that holds the alias.
Q_DECLARE_METATYPE(Setter)

class tst_simcard : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and again before every row of its data table,
    // so no row sees the settings or the counters that another row left behind.
    void init();
    void cleanup();

    void powerOnAndReadBack();
    // Qt Test pairs a slot with its table by name: the slot ending in _data fills the rows, then
    // the slot without the suffix runs once for each of them. Renaming one of a pair without the
    // other cuts the link.
    void outOfRange_data();
    void outOfRange();
    void scanIntervalGrid_data();
    void scanIntervalGrid();
    void convTimeGrid_data();
    void convTimeGrid();
    void intervalAtStart_data();
    void intervalAtStart();
    void clockDividerRunsAtOnce();
    void triggerMovesWaitingToRunning();
    void stopKeepsScansSoFar();
    void realPace();
    void refusedWhileAcquiring();
    void fifoOverflow();
    void groupedData();
    void readNeverExceedsConfiguration();
    void readBadInput();
    void calibration();
    void faults_data();
    void faults();
    void transientFaults_data();
    void transientFaults();
    void statusNamesOfTheDocs();
    void forcedValues();
    void callCounts();
    void resetOnOpen();

private:
    // The session on function card 1 that init opens. Zero means that none is open. A test that
    // closes it must also set it to 0, since cleanup closes whatever is not zero.
    ViSession d_vi = 0;
};

void tst_simcard::init()
{
    zqsim::reset();
    SIM_LOAD(System);
    // The arguments after the descriptor are the function card number, counted from 1, the ID
    // query flag and the reset flag. The reset puts the card at its power-on settings, which
    // several tests rely on, for example a scan count of 100.
    QCOMPARE(zq7260_init(Carrier, 1, 1, 1, &d_vi), VI_SUCCESS);
}

// Besides closing the session, this makes a leaked session an error of the test that leaked it.
// Sessions held in a zqtest::Card are closed when the test function returns, which is before this
// runs.
void tst_simcard::cleanup()
{
    if (d_vi)
        zq7260_close(d_vi);
    // Cleared before the comparison, because a failing QCOMPARE returns from the function at once
    // and would otherwise leave a stale handle behind.
    d_vi = 0;
    QCOMPARE(zqsim::openSessionCount(), 0);
}

void tst_simcard::powerOnAndReadBack()
{
    ViInt16 gain = -1, filter = -1, otd = -1, source = -1;
    QCOMPARE(zq7260_getFEconf(d_vi, &gain, &filter, &otd), VI_SUCCESS);
    // The three start at -1, so a call that reported success without writing anything would give
    // -3 here instead of 0.
    QCOMPARE(gain + filter + otd, 0);

    // Three different values, so that a getter returning them in the wrong order is noticed.
    QCOMPARE(zq7260_setFEconf(d_vi, 3, 2, 1), VI_SUCCESS);
    // Bits 0, 2, 24 and 25, that is channels 1 and 3, the ground and the reference. Four
    // conversions of 0.0151552 s take about 0.0606 s, more than the interval set below. The
    // setters accept that, as only a start checks the settings against each other, and nothing is
    // started here.
    QCOMPARE(zq7260_setChanPattern(d_vi, 0x3000005), VI_SUCCESS);
    QCOMPARE(zq7260_setConvTime(d_vi, 0.0151552), VI_SUCCESS);
    QCOMPARE(zq7260_setScanInterval(d_vi, 0.0262144), VI_SUCCESS);
    QCOMPARE(zq7260_setNScans(d_vi, 630), VI_SUCCESS);
    QCOMPARE(zq7260_setITRI(d_vi, zq7260_ITRI_SRC_FP), VI_SUCCESS);
    QCOMPARE(zq7260_setOTRI(d_vi, zq7260_ON, zq7260_OFF, zq7260_ON), VI_SUCCESS);

    QCOMPARE(zq7260_getFEconf(d_vi, &gain, &filter, &otd), VI_SUCCESS);
    QCOMPARE(gain, ViInt16(3));
    QCOMPARE(filter, ViInt16(2));
    QCOMPARE(otd, ViInt16(1));
    ViUInt32 pattern = 0;
    QCOMPARE(zq7260_getChanPattern(d_vi, &pattern), VI_SUCCESS);
    QCOMPARE(pattern, ViUInt32(0x3000005));
    double seconds = 0;
    QCOMPARE(zq7260_getConvTime(d_vi, &seconds), VI_SUCCESS);
    // QCOMPARE allows doubles a tiny relative difference; convTimeGrid is where the read-back
    // conversion time is compared bit for bit.
    QCOMPARE(seconds, 0.0151552);
    QCOMPARE(zq7260_getScanInterval(d_vi, &seconds), VI_SUCCESS);
    QCOMPARE(seconds, 0.0262144);
    QCOMPARE(zq7260_getITRI(d_vi, &source), VI_SUCCESS);
    QCOMPARE(source, ViInt16(zq7260_ITRI_SRC_FP));
    ViInt32 fifo = 0;
    QCOMPARE(zq7260_getFIFOsize(d_vi, &fifo), VI_SUCCESS);
    QCOMPARE(fifo, 16384);

    // The scan count and the output triggers are looked up in the simulator's own state rather
    // than through a driver call. The three otri entries follow the argument order of
    // zq7260_setOTRI, so on, off, on gives 1, 0, 1.
    const zqsim::CardState card = zqsim::cardState(Carrier, 1);
    QCOMPARE(card.nScans, 630);
    QCOMPARE(card.otri[0], ViInt16(1));
    QCOMPARE(card.otri[1], ViInt16(0));
    QCOMPARE(card.otri[2], ViInt16(1));
    // The other card kept its own settings.
    QCOMPARE(zqsim::cardState(Carrier, 2).gain, ViInt16(0));
}

// Each row carries its own driver call, so one test body can check the refusals of all the
// setters. The second column is the beginning of the detail that the error text must give, cut
// short where the rest does not matter.
void tst_simcard::outOfRange_data()
{
    QTest::addColumn<Setter>("call");
    QTest::addColumn<QString>("parameter");
    // These two are captured by the lambdas below. Every ordered comparison with NaN is false, so
    // a range check written as "below the minimum or above the maximum" would let it pass;
    // infinity is caught by such a check.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    QTest::newRow("gain 4") << Setter([](ViSession vi) { return zq7260_setFEconf(vi, 4, 0, 0); })
                            << "gain (4; allowed 0 to 3)";
    QTest::newRow("gain -1") << Setter([](ViSession vi) { return zq7260_setFEconf(vi, -1, 0, 0); }) << "gain (-1;";
    QTest::newRow("filter 4") << Setter([](ViSession vi) { return zq7260_setFEconf(vi, 0, 4, 0); }) << "filter (4;";
    QTest::newRow("detection 2") << Setter([](ViSession vi) { return zq7260_setFEconf(vi, 0, 0, 2); })
                                 << "open-thermocouple detection";
    QTest::newRow("no channel") << Setter([](ViSession vi) { return zq7260_setChanPattern(vi, 0); })
                                << "channel pattern";
    // The pattern has 26 channels in bits 0 to 25, so bit 26, 0x4000000, is the first one that
    // stands for no channel.
    QTest::newRow("bit 26") << Setter([](ViSession vi) { return zq7260_setChanPattern(vi, 1u << 26); })
                            << "channel pattern (0x4000000;";
    // Half of the shortest conversion time, 5.12e-5 s. The next row lies above the longest one,
    // 1.671168 s.
    QTest::newRow("conversion too short")
        << Setter([](ViSession vi) { return zq7260_setConvTime(vi, 2.56e-5); }) << "conversion time";
    QTest::newRow("conversion too long") << Setter([](ViSession vi) { return zq7260_setConvTime(vi, 2.0); })
                                         << "conversion time";
    QTest::newRow("conversion NaN") << Setter([nan](ViSession vi) { return zq7260_setConvTime(vi, nan); })
                                    << "conversion time";
    // Just under the shortest interval of 5.12e-5 s, and the next row just over the longest of
    // 0.0262144 s. A value outside the range is refused, while one inside it but between grid
    // points is rounded up, as scanIntervalGrid shows.
    QTest::newRow("interval too short") << Setter([](ViSession vi) { return zq7260_setScanInterval(vi, 5e-5); })
                                        << "scan interval";
    QTest::newRow("interval too long") << Setter([](ViSession vi) { return zq7260_setScanInterval(vi, 0.03); })
                                       << "scan interval (0.03 s;";
    QTest::newRow("interval infinite") << Setter([inf](ViSession vi) { return zq7260_setScanInterval(vi, inf); })
                                       << "scan interval";
    QTest::newRow("no scans") << Setter([](ViSession vi) { return zq7260_setNScans(vi, 0); }) << "number of scans (0;";
    // The status query gives this same number as its count when no scans remain. As it cannot be
    // set as a scan count, the two meanings cannot be confused.
    QTest::newRow("too many scans") << Setter([](ViSession vi) { return zq7260_setNScans(vi, 65536); })
                                    << "number of scans";
    QTest::newRow("trigger source 4") << Setter([](ViSession vi) { return zq7260_setITRI(vi, 4); })
                                      << "input-trigger source";
    QTest::newRow("output trigger 2") << Setter([](ViSession vi) { return zq7260_setOTRI(vi, 0, 2, 0); })
                                      << "output trigger line 2";
    QTest::newRow("pulse 3") << Setter([](ViSession vi) { return zq7260_pulseITRI(vi, 3); }) << "trigger pulse";
    // The last argument of the status query has to be null, as the other tests pass it; any
    // pointer there is refused even though the two outputs before it are valid.
    QTest::newRow("reserved argument") << Setter([](ViSession vi) {
        ViInt32 s, c, r;
        return zq7260_getDAQstatus(vi, &s, &c, &r);
    }) << "reserved argument";
}

// Makes the row's call on a fresh card and checks three things in turn: the status with its
// detail, that the card's settings are unchanged, and that the detail does not outlive the next
// good call.
void tst_simcard::outOfRange()
{
    QFETCH(Setter, call);
    QFETCH(QString, parameter);
    // A copy taken before the call, to compare with a second one taken after it.
    const zqsim::CardState before = zqsim::cardState(Carrier, 1);
    QCOMPARE(call(d_vi), zq7260_ERROR_PARAMETER_RANGE);
    // The text has to be fetched before the next driver call that succeeds, since that call drops
    // the detail and leaves only the general sentence.
    const QString text = errorText(zq7260_ERROR_PARAMETER_RANGE);
    QVERIFY2(text.startsWith("Parameter out of range: " + parameter), qPrintable(text));

    // Nothing was changed by the refused call.
    const zqsim::CardState after = zqsim::cardState(Carrier, 1);
    QCOMPARE(after.gain, before.gain);
    QCOMPARE(after.filter, before.filter);
    QCOMPARE(after.otd, before.otd);
    QCOMPARE(after.pattern, before.pattern);
    QCOMPARE(after.convTime, before.convTime);
    QCOMPARE(after.scanInterval, before.scanInterval);
    QCOMPARE(after.nScans, before.nScans);
    QCOMPARE(after.itri, before.itri);

    // The detail belongs to that call only: a later successful call drops it.
    QCOMPARE(zq7260_setNScans(d_vi, 10), VI_SUCCESS);
    QCOMPARE(errorText(zq7260_ERROR_PARAMETER_RANGE), QString("Parameter out of range"));
}

// The grid has steps of 3.2e-6 s below 8.192e-4 s and of 1.024e-4 s from there on, and a value
// between two points goes up to the next. For example 1.0e-4 / 3.2e-6 is 31.25, which becomes 32
// steps or 1.024e-4 s, and 1.0e-3 / 1.024e-4 is about 9.77, which becomes 10 steps or 1.024e-3 s.
void tst_simcard::scanIntervalGrid_data()
{
    QTest::addColumn<double>("written");
    QTest::addColumn<double>("read");
    QTest::newRow("minimum") << 5.12e-5 << 5.12e-5;
    QTest::newRow("typed 1.0e-4") << 1.0e-4 << 1.024e-4;
    QTest::newRow("on the fine grid") << 6.08e-5 << 6.08e-5;
    // 8.19e-4 / 3.2e-6 is about 255.9, so it goes up to 256 fine steps. That is 8.192e-4 s, the
    // very point where the coarse grid begins, there 8 coarse steps.
    QTest::newRow("just below the coarse grid") << 8.19e-4 << 8.192e-4;
    QTest::newRow("typed 1.0e-3") << 1.0e-3 << 1.024e-3;
    QTest::newRow("on the coarse grid") << 1.024e-3 << 1.024e-3;
    QTest::newRow("maximum") << 0.0262144 << 0.0262144;
}

void tst_simcard::scanIntervalGrid()
{
    QFETCH(double, written);
    QFETCH(double, read);
    QCOMPARE(zq7260_setScanInterval(d_vi, written), VI_SUCCESS);
    double value = 0;
    QCOMPARE(zq7260_getScanInterval(d_vi, &value), VI_SUCCESS);
    QCOMPARE(value, read);
    // What the acquisition dialog computes for that value: ceil(x / step - 1e-10) * step.
    const double step = read < 8.192e-4 ? 3.2e-6 : 1.024e-4;
    // The small amount taken off before rounding up absorbs the error of the division. Should
    // 1.024e-4 / 3.2e-6 come out a hair above 32, a plain ceil would give 33 steps and move a
    // value that is already on the grid to 1.056e-4.
    QCOMPARE(value, std::ceil(read / step - 1e-10) * step);
    // A value read back is kept when written again.
    QCOMPARE(zq7260_setScanInterval(d_vi, value), VI_SUCCESS);
    double again = 0;
    QCOMPARE(zq7260_getScanInterval(d_vi, &again), VI_SUCCESS);
    QCOMPARE(again, value);
}

// Conversion times also round up, over three grids that grow coarser with the value. The rows sit
// on both sides of each change of grid, where a wrong limit or a wrong step would show first.
void tst_simcard::convTimeGrid_data()
{
    QTest::addColumn<double>("written");
    QTest::addColumn<double>("read");
    QTest::newRow("minimum") << 5.12e-5 << 5.12e-5;
    // The fine grid's next point above 5.12e-5 is 5.28e-5, so anything between the two reads back
    // as the latter.
    QTest::newRow("between fine steps") << 5.13e-5 << 5.28e-5;
    // Doubling a binary floating-point number is exact, so this product is the same double as the
    // literal 5.12e-5 and must be accepted as the minimum, not refused as a hair too short.
    QTest::newRow("10 kHz preset") << 2.56e-5 * 2 << 5.12e-5;
    QTest::newRow("1 KHz preset") << 0.0015104 << 0.0015104;
    QTest::newRow("end of the fine grid") << 0.0065408 << 0.0065408;
    // Only 1e-7 s more than the row before, yet the result is 0.0065536: past its end the fine
    // grid is not continued, and the next point belongs to the middle grid. The same jump follows
    // 0.1046528, where 0.1046529 becomes 0.1048576.
    QTest::newRow("past the fine grid") << 0.0065409 << 0.0065536;
    QTest::newRow("100 Hz preset") << 0.0151552 << 0.0151552;
    QTest::newRow("end of the middle grid") << 0.1046528 << 0.1046528;
    QTest::newRow("past the middle grid") << 0.1046529 << 0.1048576;
    QTest::newRow("10 Hz preset") << 0.1507328 << 0.1507328;
    QTest::newRow("maximum") << 1.671168 << 1.671168;
}

void tst_simcard::convTimeGrid()
{
    QFETCH(double, written);
    QFETCH(double, read);
    QCOMPARE(zq7260_setConvTime(d_vi, written), VI_SUCCESS);
    double value = 0;
    QCOMPARE(zq7260_getConvTime(d_vi, &value), VI_SUCCESS);
    // Exactly: a value on the grid comes back as written, a value between its points as the
    // grid point a real card counts (0.0065409 reads 0.0065536, not one unit in the last place
    // below it).
    QVERIFY2(value == read, qPrintable(QString::number(value, 'g', 17)));
    // Writing back what was read must not move it. If rounding up took a grid point for a value
    // slightly above itself, each read and write would lengthen the time by a step.
    QCOMPARE(zq7260_setConvTime(d_vi, value), VI_SUCCESS);
    double again = 0;
    QCOMPARE(zq7260_getConvTime(d_vi, &again), VI_SUCCESS);
    QCOMPARE(again, value);
}

// There are two kinds of refusal: a scan that no interval of the clock divider could hold, and a
// scan that is merely longer than the interval chosen. The rows come in pairs on either side of
// each limit.
void tst_simcard::intervalAtStart_data()
{
    QTest::addColumn<ViUInt32>("pattern");
    QTest::addColumn<double>("convTime");
    QTest::addColumn<double>("interval");
    QTest::addColumn<QString>("refused"); // the detail, or empty when it starts

    // A scan converts each selected channel in turn and takes 8.2 us more.
    QTest::newRow("every channel at the longest conversion")
        << ViUInt32((1u << 26) - 1) << 1.671168 << 5.12e-5
        << "a scan of 26 channels (26 x 1.671168 s conversion time + 8.2e-06 s = 43.4503762 s) is longer than the "
           "longest scan interval of the "
           "clock divider (0.0262144 s): choose another trigger source, fewer channels or a shorter conversion time";
    QTest::newRow("one channel, a scan longer than the longest interval")
        << ViUInt32(1) << 0.0262144 << 0.0262144
        << "a scan of 1 channels (1 x 0.0262144 s conversion time + 8.2e-06 s = 0.0262226 s) is longer";
    // 0.0261888 + 0.0000082 = 0.026197 s, which still fits into 0.0262144 s. The row before needs
    // 0.0262226 s and just misses it.
    QTest::newRow("one channel, a scan as long as the longest interval")
        << ViUInt32(1) << 0.0261888 << 0.0262144 << QString();
    QTest::newRow("one channel at the shortest interval")
        << ViUInt32(1) << 5.12e-5 << 5.12e-5 << "scan interval (5.12e-05 s is shorter than a scan of 1 channels";
    // A scan takes 5.12e-5 + 8.2e-6 = 5.94e-5 s. The first grid point not below that is 19 x
    // 3.2e-6 = 6.08e-5 s, so this is the shortest interval that one channel can run at.
    QTest::newRow("one channel, just time enough") << ViUInt32(1) << 5.12e-5 << 6.08e-5 << QString();
    // The interval equals the 26 conversions exactly, 26 x 5.12e-5 = 1.3312e-3 s, and leaves
    // nothing for the extra 8.2 us. One coarse step more, 1.4336e-3 s in the next row, is enough.
    QTest::newRow("every channel, a step too short")
        << ViUInt32((1u << 26) - 1) << 5.12e-5 << 1.3312e-3 << "26 x 5.12e-05 s";
    QTest::newRow("every channel, just time enough") << ViUInt32((1u << 26) - 1) << 5.12e-5 << 1.4336e-3 << QString();
    // Pattern 0x5 has a gap at bit 1, so the row also shows that the selected channels count and
    // not the highest bit: two conversions and 8.2 us make 0.0020178 s, within 0.002048 s. With
    // 0x7 there are three conversions, about 0.0030 s, and the start is refused.
    QTest::newRow("two channels at 1 ms each") << ViUInt32(0x5) << 0.0010048 << 0.0020480 << QString();
    QTest::newRow("three channels at 1 ms each") << ViUInt32(0x7) << 0.0010048 << 0.0020480 << "3 x 0.0010048 s";
}

// Starts a card with the row's settings and the power-on trigger source. A row with no expected
// detail must start; any other must be refused with the card left idle and its start not counted.
void tst_simcard::intervalAtStart()
{
    QFETCH(ViUInt32, pattern);
    QFETCH(double, convTime);
    QFETCH(double, interval);
    QFETCH(QString, refused);
    // The setters take each value in its own range; the start checks that they fit together.
    QCOMPARE(zq7260_setChanPattern(d_vi, pattern), VI_SUCCESS);
    QCOMPARE(zq7260_setConvTime(d_vi, convTime), VI_SUCCESS);
    QCOMPARE(zq7260_setScanInterval(d_vi, interval), VI_SUCCESS);
    // Ten scans of at most 26 channels are 260 values, far from filling the FIFO, so a refusal can
    // only come from the timing.
    QCOMPARE(zq7260_setNScans(d_vi, 10), VI_SUCCESS);
    if (refused.isEmpty()) {
        QCOMPARE(zq7260_startDAQ(d_vi), VI_SUCCESS);
        QCOMPARE(zqsim::cardState(Carrier, 1).starts, 1);
        return;
    }
    QCOMPARE(zq7260_startDAQ(d_vi), zq7260_ERROR_PARAMETER_RANGE);
    const QString text = errorText(zq7260_ERROR_PARAMETER_RANGE);
    QVERIFY2(text.startsWith("Parameter out of range: ") && text.contains(refused), qPrintable(text));
    const zqsim::CardState card = zqsim::cardState(Carrier, 1);
    QCOMPARE(card.daqState, zq7260_DAQ_IDLE);
    QCOMPARE(card.starts, 0);
}

// With the clock divider as its source a card needs no trigger: the start itself takes it to
// running, past the waiting state that the other sources go through.
void tst_simcard::clockDividerRunsAtOnce()
{
    QCOMPARE(zq7260_setITRI(d_vi, zq7260_ITRI_SRC_INT), VI_SUCCESS);
    QCOMPARE(zq7260_setNScans(d_vi, 100), VI_SUCCESS);
    QCOMPARE(zq7260_startDAQ(d_vi), VI_SUCCESS);
    // Read from the simulator's state on purpose. A status query would complete the acquisition at
    // this time scale, and the running state would never be seen.
    QCOMPARE(zqsim::cardState(Carrier, 1).daqState, zq7260_DAQ_RUNNING);
    // With timeScale 0 every scan is done by the first status query.
    ViInt32 state = -1, count = -1;
    QCOMPARE(zq7260_getDAQstatus(d_vi, &state, &count, nullptr), VI_SUCCESS);
    QCOMPARE(state, zq7260_DAQ_IDLE);
    QCOMPARE(count, 65536); // none remain
    QCOMPARE(zqsim::cardState(Carrier, 1).scansAcquired, 100);
    // A pulse while idle changes nothing.
    QCOMPARE(zq7260_pulseITRI(d_vi, zq7260_ITRI_PULSE), VI_SUCCESS);
    QCOMPARE(zq7260_getDAQstatus(d_vi, &state, &count, nullptr), VI_SUCCESS);
    QCOMPARE(state, zq7260_DAQ_IDLE);
}

// For each of the three other sources the card waits after the start until a pulse comes, then
// runs and finishes like one on the clock divider.
void tst_simcard::triggerMovesWaitingToRunning()
{
    for (const ViInt16 source : {zq7260_ITRI_SRC_MB, zq7260_ITRI_SRC_SW, zq7260_ITRI_SRC_FP}) {
        QCOMPARE(zq7260_setITRI(d_vi, source), VI_SUCCESS);
        QCOMPARE(zq7260_setNScans(d_vi, 30), VI_SUCCESS);
        QCOMPARE(zq7260_startDAQ(d_vi), VI_SUCCESS);
        ViInt32 state = -1, count = -1;
        QCOMPARE(zq7260_getDAQstatus(d_vi, &state, &count, nullptr), VI_SUCCESS);
        QCOMPARE(state, zq7260_DAQ_WAITING);
        QCOMPARE(count, 30);
        QCOMPARE(zq7260_getDAQstatus(d_vi, &state, &count, nullptr), VI_SUCCESS);
        QCOMPARE(state, zq7260_DAQ_WAITING);                     // waits for the pulse, however often asked
        QCOMPARE(zq7260_pulseITRI(d_vi, zq7260_ON), VI_SUCCESS); // a level is no pulse
        // The driver call succeeded, so only the state tells that the level was not taken for a
        // trigger.
        QCOMPARE(zqsim::cardState(Carrier, 1).daqState, zq7260_DAQ_WAITING);
        QCOMPARE(zq7260_pulseITRI(d_vi, zq7260_ITRI_PULSE), VI_SUCCESS);
        QCOMPARE(zqsim::cardState(Carrier, 1).daqState, zq7260_DAQ_RUNNING);
        QCOMPARE(zq7260_getDAQstatus(d_vi, &state, &count, nullptr), VI_SUCCESS);
        QCOMPARE(state, zq7260_DAQ_IDLE);
        QCOMPARE(count, 65536);
        QCOMPARE(zq7260_stopDAQ(d_vi), VI_SUCCESS);
    }
    // One start for each source. The counter goes on from one acquisition to the next.
    QCOMPARE(zqsim::cardState(Carrier, 1).starts, 3);
}

// The card waits for a trigger that never comes, so the stop meets it before the first scan. The
// scan count is not set here; the 100 comes from the reset in init.
void tst_simcard::stopKeepsScansSoFar()
{
    QCOMPARE(zq7260_setITRI(d_vi, zq7260_ITRI_SRC_SW), VI_SUCCESS);
    QCOMPARE(zq7260_startDAQ(d_vi), VI_SUCCESS);
    QCOMPARE(zq7260_stopDAQ(d_vi), VI_SUCCESS);
    ViInt32 state = -1, count = -1;
    QCOMPARE(zq7260_getDAQstatus(d_vi, &state, &count, nullptr), VI_SUCCESS);
    QCOMPARE(state, zq7260_DAQ_IDLE);
    QCOMPARE(count, 100); // stopped before any scan: all of them still to acquire
    double data[16];
    ViInt32 scans = -1;
    // After a start, even one that acquired nothing, a read succeeds and reports 0 scans. On a
    // card that was never started the same read fails, as readBadInput shows. Nothing is written,
    // so 16 values are room enough.
    QCOMPARE(zq7260_readAcquisition(d_vi, -1, zq7260_GROUP_BY_CHANNEL, nullptr, &scans, data), VI_SUCCESS);
    QCOMPARE(scans, 0);
    QCOMPARE(zq7260_stopDAQ(d_vi), VI_SUCCESS); // stopping an idle card is harmless
}

// Checks the two things a time scale above zero brings: a count that falls while the card runs,
// and a stop that keeps the scans done so far. The bounds are loose because they depend on real
// time.
void tst_simcard::realPace()
{
    // A card that takes a quarter of a second per scan, stopped part of the way.
    SIM_LOAD(
        R"({"timeScale": 10, "resources": [{"descriptor": "VXI0::1::INSTR", "carrier": {"model": 1, "slots": ["0xC61E"]}}]})");
    zqtest::Card card(Carrier, 1);
    // With a time scale of 10 a scan takes about 0.26 s, so after the 700 ms below some two scans
    // are done, and all 100 would need about 26 s. The card is therefore still running when it is
    // asked.
    QCOMPARE(zq7260_setScanInterval(card.vi, 0.0262144), VI_SUCCESS);
    QCOMPARE(zq7260_setNScans(card.vi, 100), VI_SUCCESS);
    QCOMPARE(zq7260_startDAQ(card.vi), VI_SUCCESS);
    ViInt32 state = -1, count = -1, previous = 100;
    QThread::msleep(700);
    QCOMPARE(zq7260_getDAQstatus(card.vi, &state, &count, nullptr), VI_SUCCESS);
    QCOMPARE(state, zq7260_DAQ_RUNNING);
    QVERIFY2(count < 100 && count > 0, qPrintable(QString::number(count)));
    previous = count;
    QCOMPARE(zq7260_stopDAQ(card.vi), VI_SUCCESS);
    double data[100];
    ViInt32 scans = -1;
    QCOMPARE(zq7260_readAcquisition(card.vi, -1, zq7260_GROUP_BY_CHANNEL, nullptr, &scans, data), VI_SUCCESS);
    // At the query 100 - previous scans were done, and another may have finished before the stop
    // took hold, so that number is a lower bound and not the exact result.
    QVERIFY(scans >= 100 - previous && scans < 100);

    // A fast pace: the count only falls, and ends with the card idle and every scan acquired.
    SIM_LOAD(
        R"({"timeScale": 0.02, "resources": [{"descriptor": "VXI0::1::INSTR", "carrier": {"model": 1, "slots": ["0xC61E"]}}]})");
    zqtest::Card fast(Carrier, 1);
    QCOMPARE(zq7260_setNScans(fast.vi, 200), VI_SUCCESS);
    QCOMPARE(zq7260_startDAQ(fast.vi), VI_SUCCESS);
    previous = 200;
    for (;;) {
        QCOMPARE(zq7260_getDAQstatus(fast.vi, &state, &count, nullptr), VI_SUCCESS);
        // The idle state has to be tested before the count, because an idle card gives 65536,
        // which would break the rule that the count only falls.
        if (state == zq7260_DAQ_IDLE)
            break;
        QCOMPARE(state, zq7260_DAQ_RUNNING);
        QVERIFY(count <= previous && count > 0);
        previous = count;
        QThread::usleep(200);
    }
    QCOMPARE(count, 65536);
    QCOMPARE(zqsim::cardState(Carrier, 1).scansAcquired, 200);
}

// The software trigger source holds the card in the waiting state for the whole test, even at time
// scale 0. Waiting therefore counts as acquiring: a second start, changes to the scan count or the
// pattern, and a calibration are refused until the stop.
void tst_simcard::refusedWhileAcquiring()
{
    QCOMPARE(zq7260_setITRI(d_vi, zq7260_ITRI_SRC_SW), VI_SUCCESS);
    QCOMPARE(zq7260_startDAQ(d_vi), VI_SUCCESS);
    QCOMPARE(zq7260_startDAQ(d_vi), zq7260_ERROR_DAQ_RUNNING);
    QCOMPARE(zq7260_setNScans(d_vi, 5), zq7260_ERROR_DAQ_RUNNING);
    QCOMPARE(zq7260_setChanPattern(d_vi, 3), zq7260_ERROR_DAQ_RUNNING);
    QCOMPARE(zq7260_calibrate(d_vi), zq7260_ERROR_DAQ_RUNNING);
    QCOMPARE(errorText(zq7260_ERROR_DAQ_RUNNING),
             QString("Not allowed while an acquisition is running: stop the acquisition first"));
    QCOMPARE(zq7260_setOTRI(d_vi, 0, 0, 0), VI_SUCCESS); // the output triggers do not shape it
    QCOMPARE(zq7260_stopDAQ(d_vi), VI_SUCCESS);
    QCOMPARE(zq7260_setNScans(d_vi, 5), VI_SUCCESS);
}

void tst_simcard::fifoOverflow()
{
    // 26 channels: 630 scans fit the 16384 values, 631 do not.
    QCOMPARE(zq7260_setChanPattern(d_vi, (1u << 26) - 1), VI_SUCCESS);
    // The longest interval gives the 26 conversions as much time as possible, so that the refusal
    // below comes from the FIFO and not from the timing check.
    QCOMPARE(zq7260_setScanInterval(d_vi, 0.0262144), VI_SUCCESS);
    QCOMPARE(zq7260_setNScans(d_vi, 631), VI_SUCCESS); // the setter takes any count in its range
    QCOMPARE(zq7260_startDAQ(d_vi), zq7260_ERROR_FIFO_OVERFLOW);
    QCOMPARE(errorText(zq7260_ERROR_FIFO_OVERFLOW),
             QString("The acquisition does not fit the FIFO: scans times selected channels exceed its size: "
                     "631 scans x 26 channels = 16406 values, the FIFO holds 16384"));
    QCOMPARE(zqsim::cardState(Carrier, 1).daqState, zq7260_DAQ_IDLE);
    QCOMPARE(zqsim::cardState(Carrier, 1).starts, 0);
    // 630 x 26 = 16380 values, 4 fewer than the FIFO holds.
    QCOMPARE(zq7260_setNScans(d_vi, 630), VI_SUCCESS);
    QCOMPARE(zq7260_startDAQ(d_vi), VI_SUCCESS);

    // The card with a FIFO of 100 values.
    zqtest::Card small(Carrier, 2);
    QCOMPARE(zq7260_setChanPattern(small.vi, 0x3), VI_SUCCESS);
    // 51 scans of two channels are 102 values, too many for this card. The 50 scans tried next are
    // exactly 100, so a FIFO filled to its last value is still accepted.
    QCOMPARE(zq7260_setNScans(small.vi, 51), VI_SUCCESS);
    QCOMPARE(zq7260_startDAQ(small.vi), zq7260_ERROR_FIFO_OVERFLOW);
    QCOMPARE(zq7260_setNScans(small.vi, 50), VI_SUCCESS);
    QCOMPARE(zq7260_startDAQ(small.vi), VI_SUCCESS);
}

// Acquires known inputs and reads them in both groupings. The selected channels come out in the
// order of their bits: channel 1, channel 6, ground, reference.
void tst_simcard::groupedData()
{
    // Channels 1 and 6, ground and reference; gain 10 (a range of 1 V); reference output 4.5 V.
    const ViUInt32 pattern = (1u << 0) | (1u << 5) | (1u << 24) | (1u << 25);
    zq7260_instrEnv *env = nullptr;
    // The driver keeps its environment structure in the session's user data. The reference output
    // is reached through the interface found there, not through a zq7260 function.
    QCOMPARE(viGetAttribute(d_vi, VI_ATTR_USER_DATA, &env), VI_SUCCESS);
    QCOMPARE(env->head.ifVref->setVoltRefOutput(env->head.libEnv, 4.5), VI_SUCCESS);
    QCOMPARE(zq7260_setFEconf(d_vi, 1, 0, 0), VI_SUCCESS);
    QCOMPARE(zq7260_setChanPattern(d_vi, pattern), VI_SUCCESS);
    QCOMPARE(zq7260_setNScans(d_vi, 40), VI_SUCCESS);
    QCOMPARE(zq7260_startDAQ(d_vi), VI_SUCCESS);
    ViInt32 state, count;
    // This query has to come before the reads: it is what completes the acquisition at time scale
    // 0.
    QCOMPARE(zq7260_getDAQstatus(d_vi, &state, &count, nullptr), VI_SUCCESS);

    QVector<double> byChannel(160), byScan(160);
    ViInt32 s1 = 0, s2 = 0;
    QCOMPARE(zq7260_readAcquisition(d_vi, -1, zq7260_GROUP_BY_CHANNEL, nullptr, &s1, byChannel.data()), VI_SUCCESS);
    // The second read returns the same scans, so reading does not use up what was acquired.
    QCOMPARE(zq7260_readAcquisition(d_vi, -1, zq7260_GROUP_BY_SCAN, nullptr, &s2, byScan.data()), VI_SUCCESS);
    QCOMPARE(s1, 40);
    QCOMPARE(s2, 40);
    const int S = 40, N = 4;
    double peak[2] = {0, 0};
    bool differ = false;
    for (int j = 0; j < S; ++j) {
        // By channel, all 40 scans of one channel lie together; by scan, the 4 channels of one
        // scan do. Channel 6 (k = 1) in scan 3 is thus element 1 x 40 + 3 = 43 of the first buffer
        // and 3 x 4 + 1 = 13 of the second.
        for (int k = 0; k < N; ++k)
            QCOMPARE(byChannel[k * S + j], byScan[j * N + k]);
        const double ch1 = byChannel[0 * S + j], ch6 = byChannel[1 * S + j];
        QVERIFY(std::fabs(ch1) <= 1.0 && std::fabs(ch6) <= 1.0);
        peak[0] = qMax(peak[0], std::fabs(ch1));
        peak[1] = qMax(peak[1], std::fabs(ch6));
        differ = differ || std::fabs(ch1 - ch6) > 0.01;
        QVERIFY(std::fabs(byChannel[2 * S + j]) < 1e-3);       // ground
        QVERIFY(std::fabs(byChannel[3 * S + j] - 4.5) < 1e-3); // reference
    }
    QVERIFY(peak[0] > 0.3 && peak[1] > 0.3); // a real swing in the gain's range
    QVERIFY(differ);                         // each channel its own signal

    // The first scans of a read limited to 10 are the same scans.
    QVector<double> first(40);
    QCOMPARE(zq7260_readAcquisition(d_vi, 10, zq7260_GROUP_BY_CHANNEL, nullptr, &s1, first.data()), VI_SUCCESS);
    QCOMPARE(s1, 10);
    // The shorter read packs its channels 10 values apart instead of 40, so the offset of a
    // channel depends on the scans read. Ground (k = 2) in scan 3 is element 23 here and element
    // 83 in the full read.
    for (int k = 0; k < N; ++k) {
        for (int j = 0; j < 10; ++j)
            QCOMPARE(first[k * 10 + j], byChannel[k * S + j]);
    }
}

void tst_simcard::readNeverExceedsConfiguration()
{
    QCOMPARE(zq7260_setChanPattern(d_vi, 0x7), VI_SUCCESS);
    QCOMPARE(zq7260_setNScans(d_vi, 50), VI_SUCCESS);
    QCOMPARE(zq7260_startDAQ(d_vi), VI_SUCCESS);
    ViInt32 state, count;
    QCOMPARE(zq7260_getDAQstatus(d_vi, &state, &count, nullptr), VI_SUCCESS);

    // Marks the elements that no read has touched. It lies far outside any voltage the card
    // delivers, so it cannot be mistaken for data.
    const double guard = -12345.0;
    QVector<double> buffer(1000, guard);
    ViInt32 scans = 0;
    QCOMPARE(zq7260_readAcquisition(d_vi, -1, zq7260_GROUP_BY_CHANNEL, nullptr, &scans, buffer.data()), VI_SUCCESS);
    QCOMPARE(scans, 50);
    // The first untouched element is number 150, so 50 scans of 3 channels were written from the
    // start of the buffer without a gap and nothing followed directly after them.
    QCOMPARE(buffer.indexOf(guard), 150);

    // After the settings shrink, a read still fits what is configured now.
    QCOMPARE(zq7260_setNScans(d_vi, 10), VI_SUCCESS);
    QCOMPARE(zq7260_setChanPattern(d_vi, 0x1), VI_SUCCESS);
    buffer.fill(guard);
    QCOMPARE(zq7260_readAcquisition(d_vi, -1, zq7260_GROUP_BY_CHANNEL, nullptr, &scans, buffer.data()), VI_SUCCESS);
    QCOMPARE(scans, 3); // 3 scans of the 3 channels acquired: 9 values of the 10 now allowed
    QCOMPARE(buffer.indexOf(guard), 9);
}

// No acquisition is started in this test, so the first read fails for that reason. The reads after
// it have a bad argument as well and report that instead: arguments are checked before the card's
// state.
void tst_simcard::readBadInput()
{
    double data[4];
    double stamps[4];
    ViInt32 scans = 0;
    QCOMPARE(zq7260_readAcquisition(d_vi, -1, zq7260_GROUP_BY_CHANNEL, nullptr, &scans, data),
             zq7260_ERROR_NOT_STARTED);
    QCOMPARE(errorText(zq7260_ERROR_NOT_STARTED),
             QString("No acquisition was started on the function card: FC 1 of VXI0::1::INSTR"));
    QCOMPARE(zq7260_readAcquisition(d_vi, -1, zq7260_GROUP_BY_CHANNEL, nullptr, nullptr, data),
             zq7260_ERROR_NULL_POINTER);
    QCOMPARE(zq7260_readAcquisition(d_vi, -1, zq7260_GROUP_BY_CHANNEL, nullptr, &scans, nullptr),
             zq7260_ERROR_NULL_POINTER);
    QCOMPARE(zq7260_readAcquisition(d_vi, -1, zq7260_GROUP_BY_CHANNEL, stamps, &scans, data),
             zq7260_ERROR_PARAMETER_RANGE);
    QCOMPARE(zq7260_readAcquisition(d_vi, -1, 2, nullptr, &scans, data), zq7260_ERROR_PARAMETER_RANGE);
    // -1 asks for all scans; no other negative number has a meaning.
    QCOMPARE(zq7260_readAcquisition(d_vi, -2, zq7260_GROUP_BY_CHANNEL, nullptr, &scans, data),
             zq7260_ERROR_PARAMETER_RANGE);
    ViInt32 state;
    QCOMPARE(zq7260_getDAQstatus(d_vi, &state, nullptr, nullptr), zq7260_ERROR_NULL_POINTER);
    ViInt16 g, f;
    QCOMPARE(zq7260_getFEconf(d_vi, &g, &f, nullptr), zq7260_ERROR_NULL_POINTER);
    QCOMPARE(zq7260_getFIFOsize(d_vi, nullptr), zq7260_ERROR_NULL_POINTER);
    QCOMPARE(zq7260_getScanInterval(d_vi, nullptr), zq7260_ERROR_NULL_POINTER);
    // These last two calls are given no session, yet the missing output pointer is what they
    // report.
    QCOMPARE(zq7260_revision_query(VI_NULL, nullptr, nullptr), zq7260_ERROR_NULL_POINTER);
    QCOMPARE(zq7260_error_message(VI_NULL, VI_SUCCESS, nullptr), zq7260_ERROR_NULL_POINTER);
}

// The simulator notes the gain and filter in force at each calibration, here 2 and 3. The second
// part checks that waiting follows the time scale.
void tst_simcard::calibration()
{
    QCOMPARE(zq7260_setFEconf(d_vi, 2, 3, 0), VI_SUCCESS);
    QCOMPARE(zq7260_calibrate(d_vi), VI_SUCCESS);
    zqsim::CardState card = zqsim::cardState(Carrier, 1);
    QCOMPARE(card.calibrations, 1);
    QCOMPARE(card.calibratedGain, ViInt16(2));
    QCOMPARE(card.calibratedFilter, ViInt16(3));

    // About a second, times the time scale.
    SIM_LOAD(
        R"({"timeScale": 0.1, "resources": [{"descriptor": "VXI0::1::INSTR", "carrier": {"model": 1, "slots": ["0xC61E"]}}]})");
    zqtest::Card slow(Carrier, 1);
    // From below and from above: a tenth of the real wait, not the real wait.
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(zq7260_calibrate(slow.vi), VI_SUCCESS);
    // A second at time scale 0.1 is 100 ms. The lower bound leaves 5 ms for the timer's rounding,
    // and the upper one allows for a busy machine while staying below the full second that an
    // unscaled wait would take.
    QVERIFY2(timer.elapsed() >= 95 && timer.elapsed() < 800, qPrintable(QString::number(timer.elapsed())));
    timer.restart();
    // The delay is in milliseconds: 4000 x 0.1 = 400 ms, again checked from just below it up to a
    // limit short of the unscaled time.
    QCOMPARE(zq5500_delay(4000.0), VI_SUCCESS);
    QVERIFY2(timer.elapsed() >= 395 && timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(zq5500_delay(-1.0), VI_ERROR_INV_PARAMETER);
    QCOMPARE(zq5500_delay(std::numeric_limits<double>::quiet_NaN()), VI_ERROR_INV_PARAMETER);
}

// A fault is given either as a bare status, which every call then returns, or with the number of
// calls that work first. The rows go through the ways to write a status: a number, hexadecimal
// text and a name.
void tst_simcard::faults_data()
{
    QTest::addColumn<QByteArray>("faults");
    QTest::addColumn<Setter>("call");
    QTest::addColumn<int>("working"); // calls that work before the fault
    QTest::addColumn<int>("status");

    QTest::newRow("always") << QByteArray(R"({"zq7260_startDAQ": -1074001000})") << Setter([](ViSession vi) {
        // Ends the acquisition that an earlier call may have started. Without it a repeated start
        // would be refused because one is running, and the injected status would not be told apart
        // from that.
        zq7260_stopDAQ(vi);
        return zq7260_startDAQ(vi);
    }) << 0 << -1074001000;
    QTest::newRow("after 5 calls") << QByteArray(R"({"zq7260_getDAQstatus": {"status": -1073807194, "after": 5}})")
                                   << Setter([](ViSession vi) {
                                          ViInt32 s, c;
                                          return zq7260_getDAQstatus(vi, &s, &c, nullptr);
                                      })
                                   << 5 << int(VI_ERROR_CONN_LOST);
    // The text gives the 32 bits of the status. Taken as a signed number, 0xBFFF0015 is
    // -1073807339, which is VI_ERROR_TMO.
    QTest::newRow("status as text") << QByteArray(R"({"zq7260_setNScans": "0xBFFF0015"})")
                                    << Setter([](ViSession vi) { return zq7260_setNScans(vi, 5); }) << 0
                                    << int(VI_ERROR_TMO);
    // A status above zero is a warning and not an error. It is returned unchanged, just as a
    // failure would be.
    QTest::newRow("warning") << QByteArray(R"({"zq7260_getFIFOsize": {"status": "0x3FFC0801", "after": 1}})")
                             << Setter([](ViSession vi) {
                                    ViInt32 size;
                                    return zq7260_getFIFOsize(vi, &size);
                                })
                             << 1 << int(zq7260_WARN_VALUE_ADJUSTED);
    QTest::newRow("attribute of the card's session")
        << QByteArray(R"({"viGetAttribute": -1073807331})") << Setter([](ViSession vi) {
               void *env;
               return viGetAttribute(vi, VI_ATTR_USER_DATA, &env);
           })
        << 0 << int(VI_ERROR_NSUP_ATTR);
    // The faulted function is reached through the interface pointer in the driver's environment
    // and not by its name, so the fault has to work along that path too.
    QTest::newRow("reference output") << QByteArray(
        R"({"zq7260_getVoltRefOutput": {"status": -1073807360, "after": 2}})")
                                      << Setter([](ViSession vi) {
                                             zq7260_instrEnv *env = nullptr;
                                             viGetAttribute(vi, VI_ATTR_USER_DATA, &env);
                                             double volts;
                                             return env->head.ifVref->getVoltRefOutput(env->head.libEnv, &volts);
                                         })
                                      << 2 << int(VI_ERROR_SYSTEM_ERROR);
    // Calls on the carrier take the fault of a card in it; calls on no carrier that of any card.
    QTest::newRow("carrier information") << QByteArray(
        R"({"zq5500_getCarrierInfo": {"status": -1073807343, "after": 1}})")
                                         << Setter([](ViSession) {
                                                ViSession rm = 0, vi = 0;
                                                viOpenDefaultRM(&rm);
                                                viOpen(rm, Carrier, VI_NULL, 0, &vi);
                                                zq5500_carrierHandle handle = {};
                                                handle.rm = rm;
                                                const ViStatus status = zq5500_getCarrierInfo(vi, &handle);
                                                // The information is freed only if the call
                                                // delivered it. Closing the resource manager then
                                                // closes the carrier session opened through it, so
                                                // neither is left for cleanup to find.
                                                if (status == VI_SUCCESS)
                                                    zq5500_freeCarrierInfo(&handle);
                                                viClose(rm);
                                                return status;
                                            })
                                         << 1 << int(VI_ERROR_RSRC_NFOUND);
    QTest::newRow("resource search") << QByteArray(R"({"viFindRsrc": -1073807343})") << Setter([](ViSession) {
        ViSession rm = 0;
        viOpenDefaultRM(&rm);
        char desc[VI_FIND_BUFLEN];
        const ViStatus status = viFindRsrc(rm, "?*INSTR", nullptr, nullptr, desc);
        viClose(rm);
        return status;
    }) << 0 << int(VI_ERROR_RSRC_NFOUND);
    QTest::newRow("status by name") << QByteArray(R"({"zq7260_setNScans": "VI_ERROR_TMO"})")
                                    << Setter([](ViSession vi) { return zq7260_setNScans(vi, 5); }) << 0
                                    << int(VI_ERROR_TMO);
    QTest::newRow("driver status by name, after 2")
        << QByteArray(R"({"zq7260_startDAQ": {"status": "zq7260_ERROR_FIFO_OVERFLOW", "after": 2}})")
        << Setter([](ViSession vi) {
               zq7260_stopDAQ(vi);
               return zq7260_startDAQ(vi);
           })
        << 2 << int(zq7260_ERROR_FIFO_OVERFLOW);
    QTest::newRow("delay") << QByteArray(R"({"zq5500_delay": {"status": -1073807339, "after": 3}})")
                           << Setter([](ViSession) { return zq5500_delay(1.0); }) << 3 << int(VI_ERROR_TMO);
}

// Replaces the system with one whose card has the row's fault, makes the calls that must still
// work, then three more that must all fail, to show that the fault stays.
void tst_simcard::faults()
{
    QFETCH(QByteArray, faults);
    QFETCH(Setter, call);
    QFETCH(int, working);
    QFETCH(int, status);

    // The session is closed and cleared before the new system is loaded, so that a load that fails
    // does not leave cleanup a handle that is already closed.
    zq7260_close(d_vi);
    d_vi = 0;
    SIM_LOAD(R"({"timeScale": 0, "resources": [{"descriptor": "VXI0::1::INSTR", "carrier": {"model": 1,
             "slots": [{"code": "0xC61E", "faults": )"
             + faults + "}]}}]}");
    // Opening has to succeed with every one of the faults in place, even the one that fails
    // viGetAttribute on the card's session.
    QCOMPARE(zq7260_init(Carrier, 1, 1, 1, &d_vi), VI_SUCCESS);
    for (int i = 0; i < working; ++i) {
        const ViStatus s = call(d_vi);
        // Only the injected status is ruled out here; what the call returns otherwise is left
        // open.
        QVERIFY2(s != ViStatus(status), qPrintable(QString("call %1 already failed").arg(i + 1)));
    }
    for (int i = 0; i < 3; ++i)
        QCOMPARE(call(d_vi), ViStatus(status));
}

// The pattern string is the expected outcome call by call. With after 1 and times 3 it is one that
// works, three that fail, and then only working ones.
void tst_simcard::transientFaults_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<QString>("calls"); // per call: w works, f fails with the status

    QTest::newRow("twice, then it works") << QByteArray(R"({status: VI_ERROR_TMO, times: 2})") << "ffwwww";
    QTest::newRow("after one, three times") << QByteArray(R"({status: VI_ERROR_TMO, after: 1, times: 3})") << "wfffwww";
    // A count of 0 means that the fault never strikes, which differs from leaving the count out,
    // where it never ends.
    QTest::newRow("no times at all") << QByteArray(R"({status: VI_ERROR_TMO, times: 0})") << "wwww";
    QTest::newRow("without times, for ever") << QByteArray(R"({status: VI_ERROR_TMO, after: 2})") << "wwffffff";
}

// A transient fault fails its count of calls and then lets the call work again, as a time-out
// that a retry gets past.
void tst_simcard::transientFaults()
{
    QFETCH(QByteArray, fault);
    QFETCH(QString, calls);
    zq7260_close(d_vi);
    d_vi = 0;
    // This system is written in YAML with unquoted keys, unlike the JSON of the other tests, so
    // the line breaks and the two spaces of indentation are part of its syntax.
    SIM_LOAD("timeScale: 0\nresources:\n  - {descriptor: VXI0::1::INSTR, carrier: {model: 1, slots: [{code: 0xC61E, "
             "faults: {zq7260_setNScans: "
             + fault + "}}]}}\n");
    QCOMPARE(zq7260_init(Carrier, 1, 1, 1, &d_vi), VI_SUCCESS);
    for (int i = 0; i < calls.size(); ++i) {
        // Each call writes a different count, 10 for the first, 11 for the second and so on, so
        // the card's state tells which call was the last to take effect.
        const ViStatus status = zq7260_setNScans(d_vi, ViInt32(10 + i));
        QVERIFY2(status == (calls[i] == 'f' ? VI_ERROR_TMO : VI_SUCCESS),
                 qPrintable(QString("call %1: %2").arg(i + 1).arg(status)));
        // A failing call changes nothing; a working one sets the count.
        ViInt32 expected = 100;
        // Walks back to the latest call that worked. For "wfffwww" the fourth call still expects
        // 10, from the first one, and the fifth expects 14. If none has worked yet, as after the
        // first two calls of "ffwwww", the power-on count of 100 stays.
        for (int k = i; k >= 0; --k) {
            if (calls[k] == 'w') {
                expected = 10 + k;
                break;
            }
        }
        QCOMPARE(zqsim::cardState(Carrier, 1).nScans, expected);
    }
}

// The status names of the docs' table are the statuses of the headers, each as its number and
// its 32 bits, and a file may give each of them by name.
void tst_simcard::statusNamesOfTheDocs()
{
    QFile doc(ZQ_SOURCE_DIR "/docs/simulated-system.md");
    QVERIFY(doc.open(QIODevice::ReadOnly | QIODevice::Text));
    // Takes only table rows with a name, a decimal number and exactly eight upper-case hexadecimal
    // digits. A row written differently is skipped here and then shows up as missing in the
    // comparison of the maps.
    const QRegularExpression row(R"(^\| `(\w+)` \| (-?\d+) \| `0x([0-9A-F]{8})` \|$)");
    QMap<QString, qint64> table;
    while (!doc.atEnd()) {
        const QRegularExpressionMatch m = row.match(QString::fromUtf8(doc.readLine()).trimmed());
        if (m.hasMatch()) {
            // The digits are read as unsigned because error statuses have the top bit set and
            // would not fit a signed 32-bit number; the cast then gives the negative status that
            // the decimal column must show.
            QCOMPARE(qint64(ViStatus(m.captured(3).toUInt(nullptr, 16))), m.captured(2).toLongLong());
            table.insert(m.captured(1), m.captured(2).toLongLong());
        }
    }
    const QMap<QString, qint64> headers{
        {"VI_SUCCESS", VI_SUCCESS},
        {"VI_SUCCESS_MAX_CNT", VI_SUCCESS_MAX_CNT},
        {"VI_WARN_NSUP_ATTR_STATE", VI_WARN_NSUP_ATTR_STATE},
        {"VI_WARN_NULL_OBJECT", VI_WARN_NULL_OBJECT},
        {"VI_ERROR_SYSTEM_ERROR", VI_ERROR_SYSTEM_ERROR},
        {"VI_ERROR_INV_OBJECT", VI_ERROR_INV_OBJECT},
        {"VI_ERROR_RSRC_LOCKED", VI_ERROR_RSRC_LOCKED},
        {"VI_ERROR_INV_EXPR", VI_ERROR_INV_EXPR},
        {"VI_ERROR_RSRC_NFOUND", VI_ERROR_RSRC_NFOUND},
        {"VI_ERROR_INV_RSRC_NAME", VI_ERROR_INV_RSRC_NAME},
        {"VI_ERROR_INV_ACC_MODE", VI_ERROR_INV_ACC_MODE},
        {"VI_ERROR_TMO", VI_ERROR_TMO},
        {"VI_ERROR_NSUP_ATTR", VI_ERROR_NSUP_ATTR},
        {"VI_ERROR_ALLOC", VI_ERROR_ALLOC},
        {"VI_ERROR_NSUP_OPER", VI_ERROR_NSUP_OPER},
        {"VI_ERROR_RSRC_BUSY", VI_ERROR_RSRC_BUSY},
        {"VI_ERROR_INV_PARAMETER", VI_ERROR_INV_PARAMETER},
        {"VI_ERROR_LIBRARY_NFOUND", VI_ERROR_LIBRARY_NFOUND},
        {"VI_ERROR_CONN_LOST", VI_ERROR_CONN_LOST},
        {"zq7260_ERROR_PARAMETER_RANGE", zq7260_ERROR_PARAMETER_RANGE},
        {"zq7260_ERROR_NO_CARD", zq7260_ERROR_NO_CARD},
        {"zq7260_ERROR_CARD_BUSY", zq7260_ERROR_CARD_BUSY},
        {"zq7260_ERROR_NOT_STARTED", zq7260_ERROR_NOT_STARTED},
        {"zq7260_ERROR_FIFO_OVERFLOW", zq7260_ERROR_FIFO_OVERFLOW},
        {"zq7260_ERROR_DAQ_RUNNING", zq7260_ERROR_DAQ_RUNNING},
        {"zq7260_ERROR_SIM_SYSTEM", zq7260_ERROR_SIM_SYSTEM},
        {"zq7260_ERROR_NULL_POINTER", zq7260_ERROR_NULL_POINTER},
        {"zq7260_WARN_VALUE_ADJUSTED", zq7260_WARN_VALUE_ADJUSTED},
        {"zq5500_ERROR_NOT_CARRIER", zq5500_ERROR_NOT_CARRIER},
        {"zq5500_ERROR_NULL_POINTER", zq5500_ERROR_NULL_POINTER},
        {"zq5500_ERROR_NOT_ALLOCATED", zq5500_ERROR_NOT_ALLOCATED},
        {"zq5500_ERROR_UNKNOWN_STATUS", zq5500_ERROR_UNKNOWN_STATUS},
    };
    // Comparing whole maps works both ways: a status missing from the docs fails as well as one
    // that only the docs have. A new status has to be added to the table and to the list above.
    QCOMPARE(table, headers);
    zq7260_close(d_vi);
    d_vi = 0;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        // The status name itself goes into the system text, and opening the resource must then
        // return its number, warnings and VI_SUCCESS included.
        SIM_LOAD("resources: [{descriptor: VXI0::1::INSTR, openStatus: " + it.key().toLatin1() + "}]");
        ViSession rm = 0, vi = 0;
        QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
        QVERIFY2(viOpen(rm, Carrier, VI_NULL, 0, &vi) == ViStatus(it.value()), qPrintable(it.key()));
        QCOMPARE(viClose(rm), VI_SUCCESS);
    }
}

// Writes straight into the card's state, past the range checks of the setters, and expects the
// getters to pass the odd values on without correcting them.
void tst_simcard::forcedValues()
{
    // Values a real card would never report, for the panel's own checks.
    QVERIFY(zqsim::editCard(Carrier, 1, [](zqsim::CardState &card) {
        card.gain = 7;
        card.filter = -1;
        card.scanInterval = std::numeric_limits<double>::quiet_NaN();
        card.fifoSize = 0;
        card.daqState = 3;
        card.pattern = 0;
    }));
    // An unknown carrier is reported as false. The null edit function shows that it is not called
    // in that case.
    QVERIFY(!zqsim::editCard("VXI0::9::INSTR", 1, nullptr));
    ViInt16 gain, filter, otd;
    QCOMPARE(zq7260_getFEconf(d_vi, &gain, &filter, &otd), VI_SUCCESS);
    QCOMPARE(gain, ViInt16(7));
    QCOMPARE(filter, ViInt16(-1));
    double interval = 0;
    QCOMPARE(zq7260_getScanInterval(d_vi, &interval), VI_SUCCESS);
    // NaN is unequal even to itself, so it has to be tested with isnan and not by comparison.
    QVERIFY(std::isnan(interval));
    ViInt32 fifo = -1, state = -1, count = -1;
    QCOMPARE(zq7260_getFIFOsize(d_vi, &fifo), VI_SUCCESS);
    QCOMPARE(fifo, 0);
    QCOMPARE(zq7260_getDAQstatus(d_vi, &state, &count, nullptr), VI_SUCCESS);
    QCOMPARE(state, 3);
    ViUInt32 pattern = 1;
    QCOMPARE(zq7260_getChanPattern(d_vi, &pattern), VI_SUCCESS);
    QCOMPARE(pattern, ViUInt32(0));
    // Such a card refuses to start, naming what is wrong.
    QCOMPARE(zq7260_startDAQ(d_vi), zq7260_ERROR_PARAMETER_RANGE);
    QVERIFY(errorText(zq7260_ERROR_PARAMETER_RANGE).contains("channel pattern"));
    // The faulty values are put right one at a time to show the order of the checks in a start:
    // first the channel pattern, then the scan interval, and last the FIFO, where a size of 0
    // cannot hold even a single scan.
    zqsim::editCard(Carrier, 1, [](zqsim::CardState &card) {
        card.pattern = 1;
        card.daqState = 0;
    });
    QCOMPARE(zq7260_startDAQ(d_vi), zq7260_ERROR_PARAMETER_RANGE);
    QVERIFY(errorText(zq7260_ERROR_PARAMETER_RANGE).contains("scan interval"));
    zqsim::editCard(Carrier, 1, [](zqsim::CardState &card) { card.scanInterval = 1e-3; });
    QCOMPARE(zq7260_startDAQ(d_vi), zq7260_ERROR_FIFO_OVERFLOW);
}

// The opening in init has already made driver calls, so the counters are cleared first. Calls that
// need no session are counted too, while asking for a count adds nothing: two and one give the
// total of 3.
void tst_simcard::callCounts()
{
    zqsim::resetCallCounts();
    QCOMPARE(zqsim::totalCallCount(), 0);
    ViInt32 fifo;
    zq7260_getFIFOsize(d_vi, &fifo);
    zq7260_getFIFOsize(d_vi, &fifo);
    char text[zq7260_ERROR_MESSAGE_BUFLEN];
    zq7260_error_message(VI_NULL, VI_SUCCESS, text);
    QCOMPARE(zqsim::callCount("zq7260_getFIFOsize"), 2);
    QCOMPARE(zqsim::callCount("zq7260_error_message"), 1);
    QCOMPARE(zqsim::callCount("zq7260_startDAQ"), 0);
    QCOMPARE(zqsim::totalCallCount(), 3);
    // -1 tells an unknown function name from a known one that was not called, which gives 0. A
    // misspelt name in a test is therefore noticed.
    QCOMPARE(zqsim::callCount("zq7260_noSuchCall"), -1);
}

void tst_simcard::resetOnOpen()
{
    QCOMPARE(zq7260_setFEconf(d_vi, 3, 3, 1), VI_SUCCESS);
    QCOMPARE(zq7260_close(d_vi), VI_SUCCESS);
    // Cleared between the close and the next opening, so that cleanup has nothing to close if that
    // opening fails.
    d_vi = 0;
    // The card keeps its settings between sessions unless the open resets it.
    QCOMPARE(zq7260_init(Carrier, 1, 1, 0, &d_vi), VI_SUCCESS);
    QCOMPARE(zqsim::cardState(Carrier, 1).gain, ViInt16(3));
    QCOMPARE(zq7260_close(d_vi), VI_SUCCESS);
    QCOMPARE(zq7260_init(Carrier, 1, 1, 1, &d_vi), VI_SUCCESS);
    QCOMPARE(zqsim::cardState(Carrier, 1).gain, ViInt16(0));
    ViSession other = 0;
    // The flag must be 0 or 1 like the reset flag beside it, so 2 is refused. No session results
    // from it, which the count in cleanup confirms.
    QCOMPARE(zq7260_init(Carrier, 2, 2, 1, &other), zq7260_ERROR_PARAMETER_RANGE);
    QVERIFY(errorText(zq7260_ERROR_PARAMETER_RANGE).contains("ID query flag"));
}

// The class with Q_OBJECT is declared in a source file and not in a header, so the code that moc
// generates for it has to be included at the end, after the full declaration.
ZQ_TEST_MAIN(tst_simcard)
#include "tst_simcard.moc"
