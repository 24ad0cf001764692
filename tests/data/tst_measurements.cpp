// The measurements of the simulated card's square, sine and steps against their formulas, and
// what the signal does not allow shown as "–".
#include "expectedvalue.h"
#include "simacquisition.h"
#include "zq7260fp_measurements.h"

#include <QTest>

#include <cmath>
#include <optional>
#include <vector>

Q_DECLARE_METATYPE(Expected)

class tst_measurements : public QObject
{
    Q_OBJECT

private slots:
    void simulated_data();
    void simulated();
    void notAvailable_data();
    void notAvailable();
    void text();
};

void tst_measurements::simulated_data()
{
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<double>("interval");
    QTest::addColumn<int>("scans");
    QTest::addColumn<Expected>("frequency");
    QTest::addColumn<Expected>("duty");
    QTest::addColumn<Expected>("rise");
    QTest::addColumn<Expected>("fall");
    QTest::addColumn<Expected>("acRms");

    // A sine of amplitude A and frequency f over whole periods, 500 scans a period: 10 % to 90 %
    // is -0.8 A to 0.8 A, asin(0.8) / (pi f); AC RMS A / sqrt 2; half the period above its mean.
    const double dt = 4e-4;
    const double sineRise = std::asin(0.8) / (M_PI * 5);
    QTest::newRow("sine 1 V, 5 Hz") << QByteArray("{shape: sine, amplitude: 1, frequency: 5}") << dt << 2000
                                    << Expected{5, 1e-6} << Expected{0.5, 1e-6} << Expected{sineRise, 1e-5}
                                    << Expected{sineRise, 1e-5} << Expected{1 / std::sqrt(2.0), 1e-9};
    QTest::newRow("sine 3 V, 5 Hz, offset -2 V, phase 40")
        << QByteArray("{shape: sine, amplitude: 3, frequency: 5, offset: -2, phase: 40}") << dt << 2000
        << Expected{5, 1e-6} << Expected{0.5, 1e-6} << Expected{sineRise, 1e-5} << Expected{sineRise, 1e-5}
        << Expected{3 / std::sqrt(2.0), 1e-8};
    // Noise of 2 % of the amplitude crosses the mean several times at each slow crossing: the
    // hysteresis counts one. The noise's extremes widen the 10 % and 90 % levels, so the edges
    // read a little longer.
    QTest::newRow("sine with noise") << QByteArray("{shape: sine, amplitude: 1, frequency: 5, noise: 0.02}") << dt
                                     << 2000 << Expected{5, 0.02} << Expected{0.5, 0.01} << Expected{sineRise, 0.012}
                                     << Expected{sineRise, 0.012} << Expected{1 / std::sqrt(2.0), 0.003};
    // A square of +-1 V about 0.5 V at 10 Hz, its edges half a scan off the scans: each edge
    // jumps within one scan, 10 % to 90 % is 0.8 of it; AC RMS the amplitude, duty one half.
    QTest::newRow("square 1 V, 10 Hz, offset 0.5 V")
        << QByteArray("{shape: square, amplitude: 1, frequency: 10, offset: 0.5, phase: 0.72}") << dt << 2000
        << Expected{10, 1e-9} << Expected{0.5, 1e-9} << Expected{0.8 * dt, 1e-12} << Expected{0.8 * dt, 1e-12}
        << Expected{1, 1e-12};
    // A square at the slowest interval, 19 scans a period, 8.2 periods: each crossing within the
    // scan of its jump, so the period within two scans over 7 periods (f^2 x 2 dt / 7) and the
    // duty cycle within a scan over the period.
    QTest::newRow("square 4 V, 2 Hz, 8.2 periods")
        << QByteArray("{shape: square, amplitude: 4, frequency: 2, phase: 1}") << 0.0262144 << 157 << Expected{2, 0.03}
        << Expected{0.5, 0.06} << Expected{0.8 * 0.0262144, 1e-12} << Expected{0.8 * 0.0262144, 1e-12}
        << Expected{4, 0.05};
    // Steps 0, 1, 2, 3 V of 0.25 s each: a period of 1 s whose rise from 0.3 V to 2.7 V spans the
    // two middle levels and 0.4 of a scan (0.3 of the first step and 0.7 of the last); the fall
    // from 3 V to 0 V is one jump. Above the mean (1.5 V) half the period; AC RMS sqrt(1.25).
    QTest::newRow("steps 0 1 2 3") << QByteArray("{shape: steps, levels: [0, 1, 2, 3], frequency: 4, phase: 0.288}")
                                   << dt << 7500 << Expected{1, 1e-9} << Expected{0.5, dt}
                                   << Expected{0.5 + 0.4 * dt, 1e-9} << Expected{0.8 * dt, 1e-12}
                                   << Expected{std::sqrt(1.25), 1e-9};
    // Steps 0, 0, 0, 1 V of 0.1 s: a pulse of a quarter of its period of 0.4 s, whose crossings
    // of the mean (0.25 V) lie a quarter into the scan of its rise and three quarters into that
    // of its fall, so it reads half a scan longer: (0.1 s + dt / 2) / 0.4 s. AC RMS of a value
    // that is 1 a quarter of the time, sqrt(1/4 x 3/4).
    QTest::newRow("steps 0 0 0 1") << QByteArray("{shape: steps, levels: [0, 0, 0, 1], frequency: 10, phase: 0.72}")
                                   << dt << 4000 << Expected{2.5, 1e-9} << Expected{(0.1 + dt / 2) / 0.4, 1e-9}
                                   << Expected{0.8 * dt, 1e-12} << Expected{0.8 * dt, 1e-12}
                                   << Expected{std::sqrt(0.1875), 1e-9};
}

void tst_measurements::simulated()
{
    QFETCH(QByteArray, signal);
    QFETCH(double, interval);
    QFETCH(int, scans);
    QFETCH(Expected, frequency);
    QFETCH(Expected, duty);
    QFETCH(Expected, rise);
    QFETCH(Expected, fall);
    QFETCH(Expected, acRms);
    QString error;
    const QVector<double> v = zqtest::simulatedChannel(signal, interval, scans, &error);
    QVERIFY2(v.size() == scans, qPrintable(error));
    const zq7260fp_measurements m = zq7260fp_measurements::measure(v.constData(), scans, interval);
    const Expected period{1 / frequency.value, frequency.tolerance / (frequency.value * frequency.value) * 1.01};
    QStringList wrong;
    for (const QString &w : {verdict("frequency", m.frequency, frequency), verdict("period", m.period, period),
                             verdict("duty cycle", m.dutyCycle, duty), verdict("rise time", m.riseTime, rise),
                             verdict("fall time", m.fallTime, fall), verdict("AC RMS", m.acRms, acRms)}) {
        if (!w.isEmpty())
            wrong.append(w);
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    QVERIFY(m.periods >= zq7260fp_measurements::MinPeriods);
    QCOMPARE(*m.frequency, 1 / *m.period);
}

void tst_measurements::notAvailable_data()
{
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<double>("interval");
    QTest::addColumn<bool>("periodic"); // frequency, period and duty cycle
    QTest::addColumn<bool>("edges");    // rise and fall time
    QTest::addColumn<bool>("rms");

    QVector<double> oneAndHalf;
    for (int j = 0; j < 300; ++j)
        oneAndHalf.append(std::sin(2 * M_PI * 1.5 * j / 300.0 + 0.1));
    QVector<double> threePeriods; // 3.2 periods: three rising crossings
    for (int j = 0; j < 640; ++j)
        threePeriods.append(std::sin(2 * M_PI * 3.2 * j / 640.0 + 0.1));
    QVector<double> withNaN = threePeriods;
    withNaN[123] = qQNaN();
    QVector<double> withInf = threePeriods;
    withInf[7] = -qInf();
    QVector<double> oneStep(100, 0.0);
    for (int j = 50; j < 100; ++j)
        oneStep[j] = 1.0;
    QTest::newRow("fewer than two periods") << oneAndHalf << 1e-3 << false << true << true;
    QTest::newRow("two whole periods") << threePeriods << 1e-3 << true << true << true;
    QTest::newRow("one step: a rise, no fall") << oneStep << 1e-3 << false << true << true;
    QTest::newRow("constant") << QVector<double>(100, 2.5) << 1e-3 << false << false << true;
    QTest::newRow("one value") << QVector<double>{1.0} << 1e-3 << false << false << false;
    QTest::newRow("none") << QVector<double>() << 1e-3 << false << false << false;
    QTest::newRow("a value not a number") << withNaN << 1e-3 << false << false << false;
    QTest::newRow("a value infinite") << withInf << 1e-3 << false << false << false;
    QTest::newRow("values beyond the sum of doubles")
        << QVector<double>{1e308, 1.7e308, -1e308, 1.7e308} << 1e-3 << false << false << false;
    QTest::newRow("interval 0") << threePeriods << 0.0 << false << false << false;
    QTest::newRow("interval NaN") << threePeriods << qQNaN() << false << false << false;
}

void tst_measurements::notAvailable()
{
    QFETCH(QVector<double>, values);
    QFETCH(double, interval);
    QFETCH(bool, periodic);
    QFETCH(bool, edges);
    QFETCH(bool, rms);
    const zq7260fp_measurements m = zq7260fp_measurements::measure(values.constData(), values.size(), interval);
    QCOMPARE(bool(m.frequency), periodic);
    QCOMPARE(bool(m.period), periodic);
    QCOMPARE(bool(m.dutyCycle), periodic);
    QCOMPARE(bool(m.riseTime), edges);
    QCOMPARE(bool(m.acRms), rms);
    if (QByteArray(QTest::currentDataTag()).startsWith("one step")) {
        QCOMPARE(m.risingEdges, 1);
        QCOMPARE(bool(m.fallTime), false);
    } else {
        QCOMPARE(bool(m.fallTime), edges);
    }
    if (periodic)
        QVERIFY(std::fabs(*m.frequency - 5.0) < 1e-3); // 3.2 periods in 0.64 s
    if (QByteArray(QTest::currentDataTag()) == "constant")
        QCOMPARE(*m.acRms, 0.0);
}

// A measurement as text, and "–" for none.
void tst_measurements::text()
{
    QCOMPARE(zq7260fp_measurements::notAvailableText(), QString::fromUtf8("\xe2\x80\x93"));
    QCOMPARE(zq7260fp_measurements::text(std::nullopt), QString::fromUtf8("\xe2\x80\x93"));
    QCOMPARE(zq7260fp_measurements::text(0.0123456789), QStringLiteral("0.0123457"));
    QCOMPARE(zq7260fp_measurements::text(50.0, 3), QStringLiteral("50"));
    QCOMPARE(zq7260fp_measurements::measure(nullptr, 10, 1e-3).acRms.has_value(), false);
}

QTEST_GUILESS_MAIN(tst_measurements)
#include "tst_measurements.moc"
