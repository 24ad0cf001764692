// What a simulated 7260 acquires: the built-in model of every channel, the signals a system gives
// its channels (checked point by point against their formulas, through the gain's range), and
// files of samples replayed, the panel's own saved acquisitions among them.
#include "simtest.h"

#include <zqtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>

using zqtest::errorText;

namespace {

// Must stay equal to the descriptor written by oneCard(), since each zqtest::Card here is opened
// by this name.
const char *const Carrier = "VXI0::1::INSTR";
using Formula = std::function<double(double t)>;

// A system of one 7260 whose card object holds cardKeys (YAML flow style).
QByteArray oneCard(const QByteArray &cardKeys)
{
    return "timeScale: 0\nresources:\n  - descriptor: VXI0::1::INSTR\n    carrier:\n      model: 5500\n"
           "      slots:\n        - {code: 0xC61E, fifoSize: 1048576"
           + (cardKeys.isEmpty() ? QByteArray() : ", " + cardKeys) + "}\n";
}

// Acquires scans of the channels of pattern (by channel, as the panel reads them); empty when a
// call failed.
QVector<double> acquire(ViSession vi, ViUInt32 pattern, int gain, double interval, int scans)
{
    int channels = 0;
    for (int c = 0; c < 26; ++c)
        channels += (pattern >> c) & 1;
    ViInt32 state = 0, count = 0, read = 0;
    QVector<double> data(channels * scans);
    if (zq7260_setFEconf(vi, ViInt16(gain), 0, 0) != VI_SUCCESS || zq7260_setChanPattern(vi, pattern) != VI_SUCCESS
        || zq7260_setScanInterval(vi, interval) != VI_SUCCESS || zq7260_setNScans(vi, scans) != VI_SUCCESS
        || zq7260_startDAQ(vi) != VI_SUCCESS || zq7260_getDAQstatus(vi, &state, &count, nullptr) != VI_SUCCESS
        || zq7260_readAcquisition(vi, -1, zq7260_GROUP_BY_CHANNEL, nullptr, &read, data.data()) != VI_SUCCESS
        || read != scans)
        return QVector<double>();
    return data;
}

// The fraction of the current cycle, from 0 up to but not including 1. As floor rounds down, a
// negative phase wraps properly: part(-0.1) is 0.9, not -0.1.
double part(double cycles)
{
    return cycles - std::floor(cycles);
}

bool writeFile(const QString &path, const QByteArray &content)
{
    // The QFile closes when it goes out of scope, so the content is flushed before the simulator
    // opens the same path.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// An acquisition as the panel saves it: 6 scans of Ch 1, Ch 3, Gnd and Vref, 1.024 ms apart.
const QByteArray SavedAcquisition = "# Zentrix 7260 acquisition\n"
                                    "# scans: 6\n"
                                    "Time [s],Ch 1 [V],Ch 3 [V],Gnd [V],Vref [V]\n"
                                    "0,0.5,-1.25,1.0000000000000001e-06,4.5\n"
                                    "0.001024,0.51000000000000001,-1.2,0,4.5\n"
                                    "0.002048,0.52300000000000002,-1.1499999999999999,0,4.5\n"
                                    "0.0030720000000000001,-0.33333333333333331,3.0000000000000004,0,4.5\n"
                                    "0.004096,9.5,-9.9999999999999982,0,4.5\n"
                                    "0.0051200000000000004,12.5,1e-300,0,4.5\n";
// The samples of the Ch 1 column above, unclipped. The last one, 12.5, lies beyond the 10 V range
// on purpose, so that a replay shows whether it is limited.
const double Ch1[] = {0.5, 0.51, 0.523, -1.0 / 3.0, 9.5, 12.5};
// Values that lose digits easily: one just above 3, one just inside -10 V and one almost 0. They
// show whether the text is parsed to the very same double.
const double Ch3[] = {-1.25, -1.2, -1.15, 3.0000000000000004, -9.9999999999999982, 1e-300};

} // namespace

// Lets a std::function travel through a column of a Qt Test table. It has to stand at global scope
// and before the first addColumn<Formula>() or QFETCH of one.
Q_DECLARE_METATYPE(Formula)

class tst_simsignals : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every row of every test, so that no system or state of an earlier row is left
    // when the next one loads its own.
    void init() { zqsim::reset(); }
    // Runs once the test function has returned and its local Card is destroyed, so a session still
    // counted here was leaked.
    void cleanup() { QCOMPARE(zqsim::openSessionCount(), 0); }

    // First, while the most memory the process held is that of its start.
    void lineOfCommasCostsItsSize();

    void builtInModel_data();
    void builtInModel();
    void shapes_data();
    void shapes();
    void noise();
    void noiseSeededPerCard();
    void noiseIndependentBetweenChannels();
    void noiseStableWithinAcquisition();
    void stepsHonourPhase_data();
    void stepsHonourPhase();
    void paceFollowsTimeScale();
    void vrefIsTheOutputAtTheStart();
    void replaySavedAcquisition();
    void ownSignalsBeforeTheCardsReplay();
    void replayColumns_data();
    void replayColumns();
    void badSignal_data();
    void badSignal();
    void badReplayFile_data();
    void badReplayFile();
};

void tst_simsignals::builtInModel_data()
{
    // The code passed to zq7260_setFEconf, not the factor: code n stands for a gain of 10^n and
    // thus a range of 10 V / 10^n, from 10 V at 0 down to 10 mV at 3.
    QTest::addColumn<int>("gain");
    QTest::newRow("gain 1") << 0;
    QTest::newRow("gain 10") << 1;
    QTest::newRow("gain 100") << 2;
    QTest::newRow("gain 1000") << 3;
}

// Every channel without a signal of its own: a sine of 10 Hz plus 2.5 Hz per channel, phase 0.7
// rad per channel, at 80 % of the range, with noise of at most 0.2 % of it; ground within 10 uV
// of 0 V, the reference within 10 uV of the reference output.
void tst_simsignals::builtInModel()
{
    QFETCH(int, gain);
    SIM_LOAD(oneCard(QByteArray()));
    zqtest::Card card(Carrier, 1);
    zq7260_instrEnv *env = nullptr;
    // The session's user data holds the driver's own environment, through which the test reaches
    // the reference source directly.
    QCOMPARE(viGetAttribute(card.vi, VI_ATTR_USER_DATA, &env), VI_SUCCESS);
    // A negative value well away from 0 V, so that the Vref channel cannot pass by reading ground
    // or by losing its sign.
    QCOMPARE(env->head.ifVref->setVoltRefOutput(env->head.libEnv, -0.45), VI_SUCCESS);
    const double range = 10.0 / std::pow(10.0, gain);
    // 1638.4 us shared by 26 channels leaves about 63 us for each conversion.
    const double interval = 1.6384e-3; // long enough for 26 conversions
    const int scans = 400;
    // The mask is 0x3FFFFFF, all 26 bits, so block k of the data is channel k + 1, block 24 is Gnd
    // and block 25 is Vref.
    const QVector<double> data = acquire(card.vi, (1u << 26) - 1, gain, interval, scans);
    QCOMPARE(data.size(), 26 * scans);
    for (int k = 0; k < 24; ++k) {
        double noiseSeen = 0;
        for (int j = 0; j < scans; ++j) {
            // The same time serves all the channels of a scan: signals are taken at the start of
            // the scan, not shifted by a channel's turn in it.
            const double t = j * interval;
            // For example Ch 5 (k = 4) at gain 10 runs at 20 Hz from a phase of 2.8 rad, with an
            // amplitude of 0.8 V.
            const double model = 0.8 * range * std::sin(2 * M_PI * 10.0 * (1 + 0.25 * k) * t + 0.7 * k);
            const double v = data[k * scans + j];
            // At gain 1 the bound is 0.02 V. The factor of 1 + 1e-9 only forgives rounding when
            // the noise reaches its limit.
            QVERIFY2(std::fabs(v - model) <= 0.002 * range * (1 + 1e-9),
                     qPrintable(QString("Ch %1 at scan %2: %3, the model %4").arg(k + 1).arg(j).arg(v).arg(model)));
            noiseSeen = qMax(noiseSeen, std::fabs(v - model));
        }
        // A quarter of the permitted noise must show up at least once in the 400 scans; without
        // this a model with no noise at all would pass.
        QVERIFY(noiseSeen > 0.0005 * range); // the noise is there
    }
    for (int j = 0; j < scans; ++j) {
        QVERIFY(std::fabs(data[24 * scans + j]) <= 1e-5);
        // The same 10 uV holds at every gain. At gain 1000 the range is only 10 mV, so -0.45 V
        // here also means that the gain's range does not clip the reference.
        QVERIFY(std::fabs(data[25 * scans + j] + 0.45) <= 1e-5);
    }
}

void tst_simsignals::shapes_data()
{
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<int>("gain");
    QTest::addColumn<Formula>("formula");

    const auto clip = [](double v, double range) { return qBound(-range, v, range); };
    QTest::newRow("sine, 2 V at 50 Hz") << QByteArray("{shape: sine, amplitude: 2, frequency: 50}") << 0
                                        << Formula([](double t) { return 2 * std::sin(2 * M_PI * 50 * t); });
    QTest::newRow("sine with phase and offset")
        << QByteArray("{shape: sine, amplitude: 0.5, frequency: 7, phase: 90, offset: -1}") << 0
        << Formula([](double t) { return -1 + 0.5 * std::sin(2 * M_PI * 7 * t + M_PI / 2); });
    QTest::newRow("square levels") << QByteArray("{shape: square, amplitude: 1, frequency: 10, offset: 0.5}") << 0
                                   << Formula([](double t) { return part(10 * t) < 0.5 ? 1.5 : -0.5; });
    QTest::newRow("triangle") << QByteArray("{shape: triangle, amplitude: 5, frequency: 2}") << 0
                              << Formula([](double t) { return 5 * (1 - 4 * std::fabs(part(2 * t) - 0.5)); });
    QTest::newRow("sawtooth") << QByteArray("{shape: sawtooth, amplitude: 3, frequency: 5, phase: -36}") << 0
                              << Formula([](double t) { return 3 * (2 * part(5 * t - 0.1) - 1); });
    QTest::newRow("dc") << QByteArray("{shape: dc, offset: 1.25}") << 0 << Formula([](double) { return 1.25; });
    QTest::newRow("steps") << QByteArray("{shape: steps, levels: [0, 1, 2.5, -3], frequency: 4}") << 0
                           << Formula([](double t) {
                                  const double levels[] = {0, 1, 2.5, -3};
                                  return levels[int(std::floor(4 * t)) % 4];
                              });
    // The gain's range clips what the input carries: +-0.1 V at gain 100.
    QTest::newRow("clipped at gain 100") << QByteArray("{shape: sine, amplitude: 2, frequency: 50}") << 2
                                         << Formula([clip](double t) {
                                                return clip(2 * std::sin(2 * M_PI * 50 * t), 0.1);
                                            });
    QTest::newRow("square clipped at gain 10") << QByteArray("{shape: square, amplitude: 3, frequency: 10}") << 1
                                               << Formula([](double t) { return part(10 * t) < 0.5 ? 1.0 : -1.0; });
    QTest::newRow("beyond the card's range")
        << QByteArray("{shape: dc, offset: -12}") << 0 << Formula([](double) { return -10.0; });
}

void tst_simsignals::shapes()
{
    QFETCH(QByteArray, signal);
    QFETCH(int, gain);
    QFETCH(Formula, formula);
    // The signal on Ch 2; Ch 1 and Ch 3 beside it keep the model.
    SIM_LOAD(oneCard("signals: {Ch 2: " + signal + "}"));
    zqtest::Card card(Carrier, 1);
    const double interval = 1.024e-3;
    const int scans = 2000;
    const QVector<double> data = acquire(card.vi, 0x7, gain, interval, scans);
    QCOMPARE(data.size(), 3 * scans);
    const double range = 10.0 / std::pow(10.0, gain);
    bool varies = false;
    for (int j = 0; j < scans; ++j) {
        const double t = j * interval;
        const double expected = formula(t);
        QVERIFY2(
            std::fabs(data[scans + j] - expected) <= 1e-12 * qMax(1.0, std::fabs(expected)),
            qPrintable(
                QString("scan %1: %2, expected %3").arg(j).arg(data[scans + j], 0, 'g', 17).arg(expected, 0, 'g', 17)));
        QVERIFY(std::fabs(data[j] - 0.8 * range * std::sin(2 * M_PI * 10 * t)) <= 0.002 * range * (1 + 1e-9));
        varies = varies || data[scans + j] != data[scans];
    }
    QCOMPARE(varies, !signal.contains("dc"));
}

void tst_simsignals::noise()
{
    // Noise of 0.1 V RMS alone, and 0.05 V RMS on a sine: the RMS found is the RMS given.
    SIM_LOAD(oneCard("signals: {Ch 1: {shape: noise, noise: 0.1, offset: 0.2}, "
                     "Ch 2: {shape: sine, amplitude: 1, frequency: 3, noise: 0.05}}"));
    zqtest::Card card(Carrier, 1);
    const double interval = 1.024e-3;
    const int scans = 20000;
    const QVector<double> data = acquire(card.vi, 0x3, 0, interval, scans);
    QCOMPARE(data.size(), 2 * scans);
    double sum = 0, square = 0, sineSquare = 0;
    for (int j = 0; j < scans; ++j) {
        sum += data[j] - 0.2;
        square += (data[j] - 0.2) * (data[j] - 0.2);
        const double d = data[scans + j] - std::sin(2 * M_PI * 3 * j * interval);
        sineSquare += d * d;
    }
    QVERIFY2(std::fabs(sum / scans) < 0.005, qPrintable(QString::number(sum / scans)));
    QVERIFY2(std::fabs(std::sqrt(square / scans) - 0.1) < 0.005,
             qPrintable(QString::number(std::sqrt(square / scans))));
    QVERIFY2(std::fabs(std::sqrt(sineSquare / scans) - 0.05) < 0.0025,
             qPrintable(QString::number(std::sqrt(sineSquare / scans))));
    // Repeatable for an acquisition, and new for the next one.
    const QVector<double> again = acquire(card.vi, 0x3, 0, interval, 100);
    QVERIFY(again.mid(0, 100) != data.mid(0, 100));
}

// The noise of a card's acquisitions depends on the system's seed, the card and how many
// acquisitions that card made since the system was loaded: not on what other cards did.
void tst_simsignals::noiseSeededPerCard()
{
    const auto system = [](const QByteArray &seed) {
        return seed
               + "timeScale: 0\nresources:\n  - descriptor: VXI0::1::INSTR\n    carrier:\n      model: 5500\n      "
                 "slots:\n"
                 "        - {code: 0xC61E, signals: {Ch 1: {shape: noise, noise: 1}}}\n"
                 "        - {code: 0xC61E, signals: {Ch 1: {shape: noise, noise: 1}}}\n";
    };
    const auto first = [](int fc) {
        zqtest::Card card(Carrier, ViInt16(fc));
        return acquire(card.vi, 0x1, 0, 1.024e-3, 200);
    };
    SIM_LOAD(system(QByteArray()));
    const QVector<double> alone = first(1);
    QCOMPARE(alone.size(), 200);
    const QVector<double> second = first(1);
    QVERIFY(second != alone); // the next acquisition has noise of its own

    // Loaded again, another card acquires first: card 1's first acquisition is the same.
    SIM_LOAD(system(QByteArray()));
    const QVector<double> other = first(2);
    QCOMPARE(other.size(), 200);
    QVERIFY(other != alone); // each card has noise of its own
    QCOMPARE(first(1), alone);

    // The reset goes back to the first acquisition too.
    zqsim::reset();
    SIM_LOAD(system(QByteArray()));
    QCOMPARE(first(1), alone);

    // A seed gives other noise, the same for the same seed; 0 is the default.
    SIM_LOAD(system("seed: 7\n"));
    const QVector<double> seven = first(1);
    QCOMPARE(seven.size(), 200);
    QVERIFY(seven != alone);
    SIM_LOAD(system("seed: 7\n"));
    QCOMPARE(first(1), seven);
    SIM_LOAD(system("seed: 0\n"));
    QCOMPARE(first(1), alone);

    QString error;
    QVERIFY(!zqsim::loadSystemFromText("seed: -1\nresources: []\n", &error));
    QCOMPARE(error, QString("(text):1:7: \"seed\" must be from 0 to 4294967295"));
    QVERIFY(!zqsim::loadSystemFromText("seed: 4294967296\nresources: []\n", &error));
    QCOMPARE(error, QString("(text):1:7: \"seed\" must be from 0 to 4294967295"));
    SIM_LOAD("seed: 4294967295\nresources: []\n");
}

// Two channels of the same noise, and the built-in model's noise of two channels, do not follow
// each other: their correlation is near 0.
void tst_simsignals::noiseIndependentBetweenChannels()
{
    SIM_LOAD(oneCard("signals: {Ch 1: {shape: noise, noise: 0.1}, Ch 2: {shape: noise, noise: 0.1}, "
                     "Ch 3: {shape: dc, offset: 0}}"));
    zqtest::Card card(Carrier, 1);
    const int scans = 20000;
    const double interval = 1.024e-3;
    // Ch 1, Ch 2; and Ch 4, Ch 5 of the model, without the sine.
    const QVector<double> data = acquire(card.vi, 0x1B, 0, interval, scans);
    QCOMPARE(data.size(), 4 * scans);
    const auto correlation = [&](int a, int b, const Formula &modelA, const Formula &modelB) {
        double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
        for (int j = 0; j < scans; ++j) {
            const double x = data[a * scans + j] - modelA(j * interval), y = data[b * scans + j] - modelB(j * interval);
            sa += x;
            sb += y;
            saa += x * x;
            sbb += y * y;
            sab += x * y;
        }
        const double cov = sab / scans - sa / scans * sb / scans;
        return cov / std::sqrt((saa / scans - sa / scans * sa / scans) * (sbb / scans - sb / scans * sb / scans));
    };
    const Formula none = [](double) { return 0.0; };
    const auto model = [](int k) {
        return Formula([k](double t) { return 8 * std::sin(2 * M_PI * 10 * (1 + 0.25 * k) * t + 0.7 * k); });
    };
    const double shaped = correlation(0, 1, none, none);
    QVERIFY2(std::fabs(shaped) < 0.03, qPrintable(QString::number(shaped)));
    const double models = correlation(2, 3, model(3), model(4));
    QVERIFY2(std::fabs(models) < 0.03, qPrintable(QString::number(models)));
}

// Within one acquisition a scan reads the same however often and however far it is read.
void tst_simsignals::noiseStableWithinAcquisition()
{
    SIM_LOAD(oneCard(
        "signals: {Ch 1: {shape: noise, noise: 0.1}, Ch 2: {shape: sine, amplitude: 1, frequency: 3, noise: 0.05}}"));
    zqtest::Card card(Carrier, 1);
    const int scans = 1000;
    const QVector<double> all = acquire(card.vi, 0x7, 0, 1.024e-3, scans);
    QCOMPARE(all.size(), 3 * scans);
    QVector<double> again(3 * scans), part(3 * 100);
    ViInt32 read = 0;
    QCOMPARE(zq7260_readAcquisition(card.vi, -1, zq7260_GROUP_BY_CHANNEL, nullptr, &read, again.data()), VI_SUCCESS);
    QCOMPARE(read, scans);
    QCOMPARE(again, all);
    QCOMPARE(zq7260_readAcquisition(card.vi, 100, zq7260_GROUP_BY_SCAN, nullptr, &read, part.data()), VI_SUCCESS);
    QCOMPARE(read, 100);
    for (int j = 0; j < 100; ++j) {
        for (int k = 0; k < 3; ++k)
            QCOMPARE(part[j * 3 + k], all[k * scans + j]);
    }
}

void tst_simsignals::stepsHonourPhase_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("phase");
    QTest::addColumn<QVector<int>>("levels"); // the level index at t = 0, 0.25, 0.5, ... 1.75 s
    // Levels 0.5, 1.5, ... at 2 levels a second: p = 2 t + phase / 360, level floor(p) mod count.
    QTest::newRow("no phase") << 4 << 0.0 << QVector<int>({0, 0, 1, 1, 2, 2, 3, 3});
    QTest::newRow("half a level on") << 4 << 180.0 << QVector<int>({0, 1, 1, 2, 2, 3, 3, 0});
    QTest::newRow("one level on") << 4 << 360.0 << QVector<int>({1, 1, 2, 2, 3, 3, 0, 0});
    // A negative phase starts before the first level: in the last one.
    QTest::newRow("half a level back") << 4 << -180.0 << QVector<int>({3, 0, 0, 1, 1, 2, 2, 3});
    QTest::newRow("five levels back") << 4 << -1800.0 << QVector<int>({3, 3, 0, 0, 1, 1, 2, 2});
    QTest::newRow("three levels, half a level back") << 3 << -180.0 << QVector<int>({2, 0, 0, 1, 1, 2, 2, 0});
    QTest::newRow("three levels, two levels back") << 3 << -720.0 << QVector<int>({1, 1, 2, 2, 0, 0, 1, 1});
}

void tst_simsignals::stepsHonourPhase()
{
    QFETCH(int, count);
    QFETCH(double, phase);
    QFETCH(QVector<int>, levels);
    QByteArray list;
    for (int i = 0; i < count; ++i)
        list += (i ? ", " : "") + QByteArray::number(0.5 + i);
    SIM_LOAD(oneCard("signals: {Ch 1: {shape: steps, levels: [" + list
                     + "], frequency: 2, phase: " + QByteArray::number(phase) + "}}"));
    zqtest::Card card(Carrier, 1);
    // 0.0262144 s a scan: scan 0 at t = 0, then about every quarter second, a scan off the edges.
    const double interval = 0.0262144;
    const QVector<double> data = acquire(card.vi, 0x1, 0, interval, 80);
    QCOMPARE(data.size(), 80);
    for (int i = 0; i < levels.size(); ++i) {
        const int scan = i == 0 ? 0 : int(std::lround((0.25 * i + 0.05) / interval));
        QVERIFY2(data[scan] == 0.5 + levels[i],
                 qPrintable(QString("t = %1 s: %2").arg(scan * interval).arg(data[scan])));
    }
}

// Scans are paced by the interval times the time scale: at 1000 an interval of 0.0262144 s is
// 26 s long and none is done a tenth of a second after the start; at 0.001 a thousand of them
// take 26 ms and are done by then. (The waits are lower bounds; a scan takes at least that long.)
void tst_simsignals::paceFollowsTimeScale()
{
    const struct
    {
        QByteArray scale;
        ViInt32 state;
        ViInt32 remaining;
    } cases[] = {{"1000", zq7260_DAQ_RUNNING, 1000}, {"0.001", zq7260_DAQ_IDLE, 65536}};
    for (const auto &c : cases) {
        SIM_LOAD(oneCard(QByteArray()).replace("timeScale: 0", "timeScale: " + c.scale));
        zqtest::Card card(Carrier, 1);
        QCOMPARE(zq7260_setScanInterval(card.vi, 0.0262144), VI_SUCCESS);
        QCOMPARE(zq7260_setNScans(card.vi, 1000), VI_SUCCESS);
        QCOMPARE(zq7260_startDAQ(card.vi), VI_SUCCESS);
        QTest::qSleep(150);
        ViInt32 state = -1, count = -1;
        QCOMPARE(zq7260_getDAQstatus(card.vi, &state, &count, nullptr), VI_SUCCESS);
        QCOMPARE(state, c.state);
        QCOMPARE(count, c.remaining);
        QCOMPARE(zq7260_stopDAQ(card.vi), VI_SUCCESS);
    }
}

// The reference channel reads the reference output as it was when the acquisition started.
void tst_simsignals::vrefIsTheOutputAtTheStart()
{
    SIM_LOAD(oneCard(QByteArray()));
    zqtest::Card card(Carrier, 1);
    zq7260_instrEnv *env = nullptr;
    QCOMPARE(viGetAttribute(card.vi, VI_ATTR_USER_DATA, &env), VI_SUCCESS);
    QCOMPARE(env->head.ifVref->setVoltRefOutput(env->head.libEnv, 4.5), VI_SUCCESS);
    QCOMPARE(zq7260_setChanPattern(card.vi, 1u << 25), VI_SUCCESS);
    QCOMPARE(zq7260_setITRI(card.vi, zq7260_ITRI_SRC_SW), VI_SUCCESS);
    QCOMPARE(zq7260_setNScans(card.vi, 50), VI_SUCCESS);
    QCOMPARE(zq7260_startDAQ(card.vi), VI_SUCCESS);
    // Changed while it waits for its trigger and while it runs.
    QCOMPARE(env->head.ifVref->setVoltRefOutput(env->head.libEnv, -4.5), VI_SUCCESS);
    QCOMPARE(zq7260_pulseITRI(card.vi, zq7260_ITRI_PULSE), VI_SUCCESS);
    QCOMPARE(env->head.ifVref->setVoltRefOutput(env->head.libEnv, 0.45), VI_SUCCESS);
    ViInt32 state = -1, count = -1, read = 0;
    QCOMPARE(zq7260_getDAQstatus(card.vi, &state, &count, nullptr), VI_SUCCESS);
    QCOMPARE(state, zq7260_DAQ_IDLE);
    QVector<double> data(50);
    QCOMPARE(zq7260_readAcquisition(card.vi, -1, zq7260_GROUP_BY_CHANNEL, nullptr, &read, data.data()), VI_SUCCESS);
    QCOMPARE(read, 50);
    for (const double v : data)
        QVERIFY2(std::fabs(v - 4.5) <= 1e-5, qPrintable(QString::number(v)));
    double output = 0;
    QCOMPARE(env->head.ifVref->getVoltRefOutput(env->head.libEnv, &output), VI_SUCCESS);
    QCOMPARE(output, 0.45);
}

// A file the panel saved replays as it is: each "Ch <n> [V]" column drives channel n at the
// file's own pace, Gnd and Vref keep their meaning, and the channels not in it keep the model.
void tst_simsignals::replaySavedAcquisition()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("saved.csv");
    QVERIFY(writeFile(path, SavedAcquisition));
    // The key belongs to the card, not to one channel: the headers in the file decide which
    // channels it drives.
    SIM_LOAD(oneCard("replay: '" + path.toUtf8() + "'"));
    zqtest::Card card(Carrier, 1);
    zq7260_instrEnv *env = nullptr;
    QCOMPARE(viGetAttribute(card.vi, VI_ATTR_USER_DATA, &env), VI_SUCCESS);
    // Deliberately not the 4.5 V in the file's Vref column, so the check below tells the live
    // reference from a replayed one.
    QCOMPARE(env->head.ifVref->setVoltRefOutput(env->head.libEnv, 0.45), VI_SUCCESS);
    const int scans = 15; // more than the file: it loops
    // Blocks follow the bits in rising order: Ch 1, Ch 2, Ch 3, Gnd, Vref are blocks 0 to 4. Ch 2
    // is the one input the file has no column for.
    const ViUInt32 pattern = (1u << 0) | (1u << 1) | (1u << 2) | (1u << 24) | (1u << 25);
    const QVector<double> data = acquire(card.vi, pattern, 0, 1.024e-3, scans);
    QCOMPARE(data.size(), 5 * scans);
    for (int j = 0; j < scans; ++j) {
        QCOMPARE(data[0 * scans + j], qBound(-10.0, Ch1[j % 6], 10.0)); // exactly, clipped at 10 V
        // QCOMPARE compares doubles relative to their size, so a sample of 1e-300 that came back
        // as 0 would fail.
        QCOMPARE(data[2 * scans + j], Ch3[j % 6]);
        // The built-in model for k = 1 at the 10 V range: 8 V at 12.5 Hz from 0.7 rad, with noise
        // of up to 0.02 V.
        QVERIFY(std::fabs(data[1 * scans + j] - 8 * std::sin(2 * M_PI * 12.5 * j * 1.024e-3 + 0.7)) <= 0.02);
        QVERIFY(std::fabs(data[3 * scans + j]) <= 1e-5);
        QVERIFY(std::fabs(data[4 * scans + j] - 0.45) <= 1e-5);
    }
}

// A card's replay drives the channels of its file that have no signal of their own: a channel
// named in "signals" keeps its shape, or its own replayed file, whichever file is read first.
void tst_simsignals::ownSignalsBeforeTheCardsReplay()
{
    QTemporaryDir dir;
    const QString saved = dir.filePath("a-saved.csv"), own = dir.filePath("b-own.csv");
    QVERIFY(writeFile(saved, SavedAcquisition));
    QVERIFY(writeFile(own, "v\n7\n8\n"));
    for (const bool ownFirst : {false, true}) {
        const QByteArray ownSignal = "Ch 3: {replay: '" + own.toUtf8() + "', column: v}";
        SIM_LOAD(oneCard(
            (ownFirst
                 ? "signals: {" + ownSignal + ", Ch 1: {shape: dc, offset: 2}}, replay: '" + saved.toUtf8() + "'"
                 : "replay: '" + saved.toUtf8() + "', signals: {Ch 1: {shape: dc, offset: 2}, " + ownSignal + "}")));
        zqtest::Card card(Carrier, 1);
        const int scans = 6;
        const QVector<double> data = acquire(card.vi, 0x7, 0, 1.024e-3, scans);
        QCOMPARE(data.size(), 3 * scans);
        for (int j = 0; j < scans; ++j) {
            QCOMPARE(data[j], 2.0);                           // Ch 1: its dc, not the file's column
            QCOMPARE(data[2 * scans + j], j % 2 ? 8.0 : 7.0); // Ch 3: its own file, one sample a scan
        }
    }
}

void tst_simsignals::replayColumns_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<double>("interval"); // the acquisition's
    QTest::addColumn<QVector<double>>("read");

    QTest::newRow("by header") << SavedAcquisition << QByteArray("{replay: %F, column: \"Ch 3 [V]\"}") << 1.024e-3
                               << QVector<double>(
                                      {-1.25, -1.2, -1.15, 3.0000000000000004, -9.9999999999999982, 1e-300, -1.25});
    QTest::newRow("by header without its unit")
        << SavedAcquisition << QByteArray("{replay: %F, column: Ch 1}") << 1.024e-3
        << QVector<double>({0.5, 0.51, 0.523, -1.0 / 3.0, 9.5, 10, 0.5});
    QTest::newRow("by the channel's own name")
        << QByteArray("Time [s],Ch 2 [V]\n0,1\n0.001024,2\n0.002048,3\n") << QByteArray("{replay: %F}") << 1.024e-3
        << QVector<double>({1, 2, 3, 1, 2, 3, 1});
    QTest::newRow("by number") << SavedAcquisition << QByteArray("{replay: %F, column: 3}") << 1.024e-3
                               << QVector<double>(
                                      {-1.25, -1.2, -1.15, 3.0000000000000004, -9.9999999999999982, 1e-300, -1.25});
    QTest::newRow("the time column") << SavedAcquisition << QByteArray("{replay: %F, column: 1}") << 1.024e-3
                                     << QVector<double>({0, 0.001024, 0.002048, 0.0030720000000000001, 0.004096,
                                                         0.0051200000000000004, 0});
    // At the file's pace: acquired twice as fast, each sample is read twice.
    QTest::newRow("faster than the file")
        << SavedAcquisition << QByteArray("{replay: %F, column: Ch 3}") << 5.12e-4
        << QVector<double>({-1.25, -1.25, -1.2, -1.2, -1.15, -1.15, 3.0000000000000004});
    QTest::newRow("a pace of its own") << SavedAcquisition
                                       << QByteArray("{replay: %F, column: Ch 3, interval: 0.003072}") << 1.024e-3
                                       << QVector<double>({-1.25, -1.25, -1.25, -1.2, -1.2, -1.2, -1.15});
    // External trigger: samples, not times; one per scan.
    QTest::newRow("samples, not times") << QByteArray("# saved\nSample,Ch 2 [V]\n0,1.5\n1,-2.5\n2,0.25\n")
                                        << QByteArray("{replay: %F}") << 0.0262144
                                        << QVector<double>({1.5, -2.5, 0.25, 1.5, -2.5, 0.25, 1.5});
    QTest::newRow("no header") << QByteArray("0.1\n0.2\n0.3\n0.4\n") << QByteArray("{replay: %F, column: 1}")
                               << 1.024e-3 << QVector<double>({0.1, 0.2, 0.3, 0.4, 0.1, 0.2, 0.3});
    QTest::newRow("blanks, CRLF and comments")
        << QByteArray("# a\r\nv , w\r\n 1 , 2 \r\n\r\n# b\r\n3,4\r\n") << QByteArray("{replay: %F, column: w}")
        << 1.024e-3 << QVector<double>({2, 4, 2, 4, 2, 4, 2});
}

void tst_simsignals::replayColumns()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, signal);
    QFETCH(double, interval);
    QFETCH(QVector<double>, read);
    QTemporaryDir dir;
    const QString path = dir.filePath("samples.csv");
    QVERIFY(writeFile(path, file));
    // On Ch 2, named relative to the current folder.
    const QString folder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    QString loadError;
    const bool loaded =
        zqsim::loadSystemFromText(oneCard("signals: {Ch 2: " + signal.replace("%F", "samples.csv") + "}"), &loadError);
    QVERIFY(QDir::setCurrent(folder));
    QVERIFY2(loaded, qPrintable(loadError));
    zqtest::Card card(Carrier, 1);
    const QVector<double> data = acquire(card.vi, 0x2, 0, interval, read.size());
    QCOMPARE(data.size(), read.size());
    for (int j = 0; j < read.size(); ++j)
        QVERIFY2(
            data[j] == read[j],
            qPrintable(QString("scan %1: %2, expected %3").arg(j).arg(data[j], 0, 'g', 17).arg(read[j], 0, 'g', 17)));
}

void tst_simsignals::badSignal_data()
{
    QTest::addColumn<QByteArray>("cardKeys");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("reason");
    // oneCard's card object starts on line 7, its keys at column 46.
    QTest::newRow("unknown channel") << QByteArray("signals: {Ch 25: {shape: dc}}") << "7:55"
                                     << "unknown channel \"Ch 25\" in \"signals\"";
    QTest::newRow("channel with a leading zero") << QByteArray("signals: {Ch 01: {shape: dc}}") << "7:55"
                                                 << "unknown channel \"Ch 01\"";
    QTest::newRow("ground") << QByteArray("signals: {Gnd: {shape: dc}}") << "7:55"
                            << "\"Gnd\" is the card's ground channel: it carries no signal of its own";
    QTest::newRow("reference") << QByteArray("signals: {Vref: {shape: dc}}") << "7:55"
                               << "\"Vref\" is the card's reference channel";
    QTest::newRow("unknown shape")
        << QByteArray("signals: {Ch 1: {shape: sinus}}") << "7:69"
        << "unknown shape \"sinus\" (shapes: sine, square, triangle, sawtooth, dc, steps, noise)";
    QTest::newRow("no shape") << QByteArray("signals: {Ch 1: {amplitude: 1}}") << "7:61"
                              << "missing key \"shape\" (or \"replay\") in the signal of \"Ch 1\"";
    QTest::newRow("missing frequency") << QByteArray("signals: {Ch 1: {shape: sine, amplitude: 1}}") << "7:61"
                                       << "missing key \"frequency\" in the signal of \"Ch 1\"";
    QTest::newRow("key of another shape")
        << QByteArray("signals: {Ch 1: {shape: dc, amplitude: 1}}") << "7:73"
        << "unknown key \"amplitude\" in a dc signal (known keys: shape, offset, noise)";
    QTest::newRow("negative amplitude") << QByteArray("signals: {Ch 1: {shape: sine, amplitude: -1, frequency: 1}}")
                                        << "7:86"
                                        << "\"amplitude\" must be from 0 to 1000";
    QTest::newRow("zero frequency") << QByteArray("signals: {Ch 1: {shape: square, amplitude: 1, frequency: 0}}")
                                    << "7:102"
                                    << "\"frequency\" must be more than 0 Hz";
    QTest::newRow("no levels") << QByteArray("signals: {Ch 1: {shape: steps, levels: [], frequency: 1}}") << "7:84"
                               << "\"levels\" lists 1 to 1024 voltages";
    QTest::newRow("noise without its RMS") << QByteArray("signals: {Ch 1: {shape: noise}}") << "7:61"
                                           << "missing key \"noise\"";
    QTest::newRow("shape and replay")
        << QByteArray("signals: {Ch 1: {shape: dc, replay: x.csv}}") << "7:62"
        << "unknown key \"shape\" in a replayed signal (known keys: replay, column, interval)";
    // Every upper bound of a signal, just past it.
    QTest::newRow("amplitude past 1000 V")
        << QByteArray("signals: {Ch 1: {shape: sine, amplitude: 1000.5, frequency: 1}}") << "7:86"
        << "\"amplitude\" must be from 0 to 1000";
    QTest::newRow("frequency past 1 MHz")
        << QByteArray("signals: {Ch 1: {shape: sine, amplitude: 1, frequency: 1000001}}") << "7:100"
        << "\"frequency\" must be from 0 to 1e+06";
    QTest::newRow("phase past its range")
        << QByteArray("signals: {Ch 1: {shape: sine, amplitude: 1, frequency: 1, phase: 1000001}}") << "7:110"
        << "\"phase\" must be from -1e+06 to 1e+06";
    QTest::newRow("offset past 1000 V") << QByteArray("signals: {Ch 1: {shape: dc, offset: 1000.5}}") << "7:81"
                                        << "\"offset\" must be from -1000 to 1000";
    QTest::newRow("noise past 1000 V") << QByteArray("signals: {Ch 1: {shape: noise, noise: 1000.5}}") << "7:83"
                                       << "\"noise\" must be from 0 to 1000";
    QTest::newRow("a level past 1000 V") << QByteArray(
        "signals: {Ch 1: {shape: steps, levels: [0, 1000.5], frequency: 1}}")
                                         << "7:88"
                                         << "a level must be from -1000 to 1000";
    QTest::newRow("replay interval past an hour")
        << QByteArray("signals: {Ch 1: {replay: x.csv, interval: 3600.5}}") << "7:87"
        << "\"interval\" must be from 0 to 3600";
    QTest::newRow("column past 65535") << QByteArray("signals: {Ch 1: {replay: x.csv, column: 65536}}") << "7:85"
                                       << "\"column\" must be from 1 to 65535";
    QTest::newRow("replay interval of 0") << QByteArray("signals: {Ch 1: {replay: x.csv, interval: 0}}") << "7:87"
                                          << "\"interval\" must be more than 0 s";
    QTest::newRow("replay interval in the denormal range")
        << QByteArray("signals: {Ch 1: {replay: x.csv, interval: 5e-324}}") << "7:87"
        << "\"interval\" must be at least 1e-09 s (a nanosecond)";
    QTest::newRow("card replay interval below a nanosecond")
        << QByteArray("replay: {file: x.csv, interval: 9.9e-10}") << "7:77"
        << "\"interval\" must be at least 1e-09 s (a nanosecond)";
    QTest::newRow("card replay of a number") << QByteArray("replay: 3") << "7:53"
                                             << "\"replay\" must be the name of a file";
}

void tst_simsignals::badSignal()
{
    QFETCH(QByteArray, cardKeys);
    QFETCH(QString, place);
    QFETCH(QString, reason);
    QString error;
    QVERIFY(!zqsim::loadSystemFromText(oneCard(cardKeys), &error));
    // The closing ": " makes the column match whole, so that 7:6 could not pass for 7:61.
    QVERIFY2(error.startsWith("(text):" + place + ": "), qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
}

void tst_simsignals::badReplayFile_data()
{
    QTest::addColumn<QByteArray>("file"); // "<fifo>", "<sparse>": not written as a file
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QString>("error"); // F is the file's path

    QTest::newRow("missing file") << QByteArray("<none>") << QByteArray("{replay: %F}")
                                  << "%F:1:1: cannot read the file: No such file or directory";
    QTest::newRow("FIFO") << QByteArray("<fifo>") << QByteArray("{replay: %F}")
                          << "%F:1:1: cannot read the file: it is a FIFO, not a regular file";
    QTest::newRow("larger than 64 MiB")
        << QByteArray("<sparse>") << QByteArray("{replay: %F}")
        << "%F:1:1: cannot read the file: it holds 67108865 bytes, more than the 64 MiB a file may hold";
    QTest::newRow("no such column")
        << SavedAcquisition << QByteArray("{replay: %F, column: Ch 9}")
        << "(text):7:85: %F has no column \"Ch 9\" (its columns: Time [s], Ch 1 [V], Ch 3 [V], Gnd [V], Vref [V])";
    QTest::newRow("column beyond the last")
        << SavedAcquisition << QByteArray("{replay: %F, column: 6}") << "(text):7:85: %F has no column 6 (it has 5)";
    QTest::newRow("named column without a header")
        << QByteArray("1\n2\n") << QByteArray("{replay: %F, column: a}")
        << "(text):7:85: %F has no header line, so its columns are chosen by number";
    QTest::newRow("not a number") << QByteArray("a,b\n1,2\n3,x4\n") << QByteArray("{replay: %F, column: b}")
                                  << "%F:3:3: \"x4\" is not a finite number (column 2)";
    QTest::newRow("not a finite number") << QByteArray("a\nnan\n") << QByteArray("{replay: %F, column: a}")
                                         << "%F:2:1: \"nan\" is not a finite number (column 1)";
    QTest::newRow("beyond a double") << QByteArray("a\n1e999\n") << QByteArray("{replay: %F, column: a}")
                                     << "%F:2:1: \"1e999\" is not a finite number (column 1)";
    QTest::newRow("a value missing") << QByteArray("a,b,c\n1,2,3\n4,5\n") << QByteArray("{replay: %F, column: a}")
                                     << "%F:3:1: a line of 2 values where the header has 3";
    QTest::newRow("header only") << QByteArray("# x\nTime [s],Ch 1 [V]\n") << QByteArray("{replay: %F}")
                                 << "%F:2:1: the file holds no samples (no line of values after the header)";
    QTest::newRow("times that do not increase")
        << QByteArray("Time [s],Ch 2 [V]\n0,1\n0,2\n") << QByteArray("{replay: %F}")
        << "(text):7:70: %F: the times of the first two samples do not increase (give the sample interval with "
           "\"interval\")";
    QTest::newRow("times in the denormal range")
        << QByteArray("Time [s],Ch 2 [V]\n0,1\n5e-324,2\n") << QByteArray("{replay: %F}")
        << "(text):7:70: %F: the times of the first two samples are less than 1e-09 s (a nanosecond) apart "
           "(give the sample interval with \"interval\")";
    // What a file may hold, counted while it is read: columns as the header is split, lines of
    // samples as they are found.
    QTest::newRow("more than 65535 columns")
        << "Ch 2" + QByteArray(",a").repeated(65535) + "\n1" + QByteArray(",1").repeated(65535) + "\n"
        << QByteArray("{replay: %F}") << "%F:1:1: more than 65535 columns";
    QTest::newRow("65535 columns") << "Ch 2" + QByteArray(",a").repeated(65534) + "\n1"
                                          + QByteArray(",1").repeated(65534) + "\n2" + QByteArray(",1").repeated(65535)
                                          + "\n"
                                   << QByteArray("{replay: %F}")
                                   << "%F:3:1: a line of 65536 values where the header has 65535";
    QTest::newRow("more lines of samples than may be replayed")
        << QByteArray("0\n").repeated(16777217) << QByteArray("{replay: %F, column: 1}")
        << "%F:16777217:1: the replayed files hold more than 16777216 samples in all";
    // A file that is not UTF-8, at its place in the line: at the start of the file, after a
    // byte-order mark, further on.
    QTest::newRow("not UTF-8 at the start")
        << QByteArray("\xff\xfe"
                      "a\n1\n")
        << QByteArray("{replay: %F, column: 1}")
        << "%F:1:1: the file is not UTF-8 text: byte 0xff is not part of UTF-8 text (is this a text file?)";
    QTest::newRow("not UTF-8 after a byte-order mark")
        << QByteArray("\xEF\xBB\xBF\xc3\xa9\xe9t\xe9\n1\n") << QByteArray("{replay: %F, column: 1}")
        << "%F:1:2: the file is not UTF-8 text: byte 0xe9 is not part of UTF-8 text (is this a text file?)";
    QTest::newRow("not UTF-8 in a later line")
        << QByteArray("a,b\n1,\xc3\xa9\x80\n") << QByteArray("{replay: %F, column: 1}")
        << "%F:2:4: the file is not UTF-8 text: byte 0x80 is not part of UTF-8 text (is this a text file?)";
    QTest::newRow("binary junk") << QByteArray("a\n1\x01\n", 5) << QByteArray("{replay: %F, column: 1}")
                                 << "%F:2:2: control character 0x01 (a text holds none but tabs and line breaks)";
    QTest::newRow("a card's replay without channel columns")
        << QByteArray("x,y\n1,2\n") << QByteArray("<card>")
        << "(text):7:53: %F has no channel columns (\"Ch 1 [V]\" to \"Ch 24 [V]\")";
}

void tst_simsignals::badReplayFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, signal);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath("s.csv");
    if (file == "<fifo>") {
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (file == "<sparse>") {
        QFile sparse(path);
        QVERIFY(sparse.open(QIODevice::WriteOnly));
        // One byte over the limit. Resizing sets the length without writing the content, so the
        // row stays quick and usually takes little disk space.
        QVERIFY(sparse.resize(64LL * 1024 * 1024 + 1));
    } else if (file != "<none>") {
        QVERIFY(writeFile(path, file));
    }
    // Named relative to the current folder, so that the places in the system text stay put.
    const QByteArray keys = signal == "<card>" ? QByteArray("replay: %F") : "signals: {Ch 2: " + signal + "}";
    const QString folder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    QString reason;
    // Replaced in a copy, because QByteArray::replace changes the array it is called on and keys
    // is const.
    const bool loaded = zqsim::loadSystemFromText(oneCard(QByteArray(keys).replace("%F", "s.csv")), &reason);
    QVERIFY(QDir::setCurrent(folder));
    QVERIFY(!loaded);
    // The whole message is compared. It names the file by its full path, although the system text
    // gave only the relative name.
    QCOMPARE(reason, QString(error).replace("%F", path));
    // The driver's text for this error code carries the reason of the failed load, so a program
    // that sees only the code can still report it.
    QCOMPARE(errorText(zq7260_ERROR_SIM_SYSTEM), "The simulated system is unusable: " + reason);
}

// A line of 32 million commas (a 32 MiB file) is refused without splitting it into 32 million
// fields: the most memory the process ever held grows by about the file, not by 8 bytes a comma.
void tst_simsignals::lineOfCommasCostsItsSize()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s.csv");
    QVERIFY(writeFile(path, "a\n" + QByteArray(32 * 1024 * 1024, ',') + "\n"));
    struct rusage before = {};
    QCOMPARE(getrusage(RUSAGE_SELF, &before), 0);
    QString reason;
    QVERIFY(
        !zqsim::loadSystemFromText(oneCard("signals: {Ch 2: {replay: '" + path.toUtf8() + "', column: 1}}"), &reason));
    QCOMPARE(reason, path + ":2:1: a line of 33554433 values where the header has 1");
    struct rusage after = {};
    QCOMPARE(getrusage(RUSAGE_SELF, &after), 0);
    const long grownMiB = (after.ru_maxrss - before.ru_maxrss) / 1024;
    QVERIFY2(grownMiB < 150, qPrintable(QString("%1 MiB").arg(grownMiB)));
}

ZQ_TEST_MAIN(tst_simsignals)
#include "tst_simsignals.moc"
