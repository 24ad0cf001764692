// The spectrum: known sines, generated and from the simulated card, read at their amplitude and
// frequency; 0 Hz and the Nyquist bin; dBV against the power; averaging; the settings; bad
// input; the plan cache, from several threads at once.
#include "simacquisition.h"
#include "zq7260fp_fftPlans.h"
#include "zq7260fp_fftAnalysis.h"

#include <QTest>

#include <cmath>
#include <thread>
#include <vector>

using Window = zq7260fp_fftAnalysis::Window;
using Scale = zq7260fp_fftAnalysis::Scale;
using Averaging = zq7260fp_fftAnalysis::Averaging;

Q_DECLARE_METATYPE(zq7260fp_fftAnalysis::Window)
Q_DECLARE_METATYPE(zq7260fp_fftAnalysis::Scale)
Q_DECLARE_METATYPE(zq7260fp_fftAnalysis::Averaging)

namespace {

std::vector<double> sine(int scans, double interval, double amplitude, double frequency, double offset = 0.0,
                         double phase = 0.3)
{
    std::vector<double> v(static_cast<size_t>(scans));
    for (int j = 0; j < scans; ++j)
        v[size_t(j)] = offset + amplitude * std::sin(2 * M_PI * frequency * j * interval + phase);
    return v;
}

zq7260fp_fftAnalysis::Settings settingsOf(Window window, Scale scale = Scale::DBV)
{
    zq7260fp_fftAnalysis::Settings s;
    s.window = window;
    s.scale = scale;
    return s;
}

double dbvOf(double amplitude)
{
    return 20 * std::log10(amplitude / std::sqrt(2.0));
}

} // namespace

class tst_fftanalysis : public QObject
{
    Q_OBJECT

private slots:
    void generatedSines_data();
    void generatedSines();
    void simulatedSines_data();
    void simulatedSines();
    void zeroAndNyquist();
    void lowSine_data();
    void lowSine();
    void decibelsOfPower();
    void averaging_data();
    void averaging();
    void newGeometryRestarts();
    void settings();
    void badInput_data();
    void badInput();
    void notFiniteChannel();
    void planCache();
    void quickPlanning();
    void threads();
};

void tst_fftanalysis::generatedSines_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<Scale>("scale");
    QTest::addColumn<double>("amplitude");
    QTest::addColumn<double>("bins"); // the sine's frequency in bins
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("rawDb");    // the highest bin's error in dB at most
    QTest::addColumn<double>("peakDb");   // the interpolated peak's
    QTest::addColumn<double>("peakBins"); // the interpolated frequency's, in bins
    // The flat top reads the amplitude within 0.1 dB wherever the sine lies between bins.
    QTest::newRow("flat top, on a bin") << Window::FlatTop << Scale::DBV << 2.0 << 100.0 << 0.0 << 0.1 << 0.01 << 0.01;
    QTest::newRow("flat top, a quarter off")
        << Window::FlatTop << Scale::DBV << 2.0 << 100.25 << 0.0 << 0.1 << 0.01 << 0.01;
    QTest::newRow("flat top, half way") << Window::FlatTop << Scale::DBV << 2.0 << 100.5 << 0.0 << 0.1 << 0.01 << 0.01;
    QTest::newRow("flat top, 0.37 off, offset 1 V")
        << Window::FlatTop << Scale::DBV << 0.01 << 37.37 << 1.0 << 0.1 << 0.01 << 0.01;
    QTest::newRow("flat top, V RMS") << Window::FlatTop << Scale::VRms << 5.0 << 211.8 << -2.0 << 0.1 << 0.01 << 0.01;
    QTest::newRow("flat top, near Nyquist")
        << Window::FlatTop << Scale::DBV << 1.0 << 480.3 << 0.0 << 0.1 << 0.01 << 0.01;
    // The other windows lose more between bins; the interpolation takes it back.
    QTest::newRow("rectangular, on a bin")
        << Window::Rectangular << Scale::DBV << 2.0 << 100.0 << 0.0 << 0.001 << 0.01 << 0.01;
    QTest::newRow("rectangular, half way")
        << Window::Rectangular << Scale::DBV << 2.0 << 100.5 << 0.0 << 4.0 << 0.05 << 0.01;
    QTest::newRow("Hann, 0.3 off") << Window::Hann << Scale::DBV << 2.0 << 100.3 << 0.5 << 1.5 << 0.01 << 0.01;
    QTest::newRow("Hamming, half way") << Window::Hamming << Scale::VRms << 2.0 << 100.5 << 0.0 << 1.9 << 0.01 << 0.01;
    QTest::newRow("Blackman-Harris, 0.4 off")
        << Window::BlackmanHarris << Scale::DBV << 2.0 << 60.4 << -3.0 << 0.9 << 0.01 << 0.01;
}

// Sines of 1000 scans 1 ms apart (bins of 1 Hz): the highest bin is the sine's within one bin,
// and its amplitude reads right.
void tst_fftanalysis::generatedSines()
{
    QFETCH(Window, window);
    QFETCH(Scale, scale);
    QFETCH(double, amplitude);
    QFETCH(double, bins);
    QFETCH(double, offset);
    QFETCH(double, rawDb);
    QFETCH(double, peakDb);
    QFETCH(double, peakBins);
    const int scans = 1000;
    const double interval = 1e-3;
    const double frequency = bins / (scans * interval);
    const std::vector<double> v = sine(scans, interval, amplitude, frequency, offset);
    zq7260fp_fftAnalysis spectrum(settingsOf(window, scale));
    QString error;
    QVERIFY2(spectrum.add(v.data(), 1, scans, interval, &error), qPrintable(error));
    QCOMPARE(spectrum.binCount(), 501);
    QCOMPARE(spectrum.binWidth(), 1.0);
    QCOMPARE(spectrum.frequency(spectrum.binCount() - 1), spectrum.nyquist());
    QVERIFY(spectrum.isValid(0));
    const zq7260fp_fftAnalysis::Peak peak = spectrum.peak(0);
    QVERIFY(peak.valid);
    QVERIFY2(std::fabs(spectrum.frequency(peak.bin) - frequency) <= spectrum.binWidth(),
             qPrintable(QString("highest bin at %1 Hz for %2 Hz").arg(spectrum.frequency(peak.bin)).arg(frequency)));
    const double shown = spectrum.values(0)[peak.bin];
    const double shownDb = scale == Scale::DBV ? shown : 20 * std::log10(shown);
    QVERIFY2(std::fabs(shownDb - dbvOf(amplitude)) <= rawDb,
             qPrintable(QString("the highest bin reads %1 dBV for %2 dBV").arg(shownDb).arg(dbvOf(amplitude))));
    QVERIFY2(std::fabs(peak.dbv - dbvOf(amplitude)) <= peakDb,
             qPrintable(QString("the peak reads %1 dBV for %2 dBV").arg(peak.dbv).arg(dbvOf(amplitude))));
    QVERIFY(std::fabs(20 * std::log10(peak.rms) - peak.dbv) < 1e-9);
    QCOMPARE(peak.value(scale), scale == Scale::DBV ? peak.dbv : peak.rms);
    QVERIFY2(std::fabs(peak.frequency - frequency) <= peakBins * spectrum.binWidth(),
             qPrintable(QString("the peak is at %1 Hz for %2 Hz").arg(peak.frequency).arg(frequency)));
}

void tst_fftanalysis::simulatedSines_data()
{
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<double>("amplitude");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("interval");
    QTest::addColumn<int>("scans");
    QTest::newRow("2 V, 50 Hz") << QByteArray("{shape: sine, amplitude: 2, frequency: 50}") << 2.0 << 50.0 << 1.024e-3
                                << 1000;
    QTest::newRow("0.3 V, 123.4 Hz, offset 1 V")
        << QByteArray("{shape: sine, amplitude: 0.3, frequency: 123.4, offset: 1}") << 0.3 << 123.4 << 1.024e-3 << 630;
    QTest::newRow("5 V, 1 kHz, noise 10 mV")
        << QByteArray("{shape: sine, amplitude: 5, frequency: 1000, phase: 30, noise: 0.01}") << 5.0 << 1000.0
        << 1.024e-4 << 16382;
}

// The simulated card's known sines, through the driver as the panel reads them, with the flat
// top: the amplitude within 0.1 dB, the frequency within one bin.
void tst_fftanalysis::simulatedSines()
{
    QFETCH(QByteArray, signal);
    QFETCH(double, amplitude);
    QFETCH(double, frequency);
    QFETCH(double, interval);
    QFETCH(int, scans);
    QString error;
    const QVector<double> v = zqtest::simulatedChannel(signal, interval, scans, &error);
    QVERIFY2(v.size() == scans, qPrintable(error));
    zq7260fp_fftAnalysis spectrum(settingsOf(Window::FlatTop));
    QVERIFY2(spectrum.add(v.constData(), 1, scans, interval, &error), qPrintable(error));
    const zq7260fp_fftAnalysis::Peak peak = spectrum.peak(0);
    QVERIFY(peak.valid);
    QVERIFY2(std::fabs(spectrum.values(0)[peak.bin] - dbvOf(amplitude)) <= 0.1,
             qPrintable(QString("%1 dBV for %2 dBV").arg(spectrum.values(0)[peak.bin]).arg(dbvOf(amplitude))));
    QVERIFY2(std::fabs(peak.dbv - dbvOf(amplitude)) <= 0.1, qPrintable(QString::number(peak.dbv)));
    QVERIFY2(std::fabs(spectrum.frequency(peak.bin) - frequency) <= spectrum.binWidth(),
             qPrintable(QString("%1 Hz for %2 Hz").arg(spectrum.frequency(peak.bin)).arg(frequency)));
    QVERIFY2(std::fabs(peak.frequency - frequency) <= spectrum.binWidth(), qPrintable(QString::number(peak.frequency)));
}

// A constant reads its own value at 0 Hz, and the alternating +-b its b at the Nyquist bin (each
// without a negative twin); both are left out of the peak.
void tst_fftanalysis::zeroAndNyquist()
{
    const int scans = 64;
    std::vector<double> v(scans);
    for (int j = 0; j < scans; ++j)
        v[size_t(j)] = -1.5 + (j % 2 ? -0.25 : 0.25);
    zq7260fp_fftAnalysis spectrum(settingsOf(Window::Rectangular, Scale::VRms));
    QVERIFY(spectrum.add(v.data(), 1, scans, 0.5));
    QCOMPARE(spectrum.nyquist(), 1.0);
    QCOMPARE(spectrum.binCount(), 33);
    const double *values = spectrum.values(0);
    QVERIFY(std::fabs(values[0] - 1.5) < 1e-12);
    QVERIFY(std::fabs(values[32] - 0.25) < 1e-12);
    for (int k = 1; k < 32; ++k)
        QVERIFY(values[k] < 1e-12);
    QCOMPARE(spectrum.peak(0).bin, 32);
    QVERIFY(std::fabs(spectrum.peak(0).rms - 0.25) < 1e-9);
    // A window of 5 terms spreads 0 Hz over bins 0..4: a small sine beside a large offset is
    // still the peak.
    const std::vector<double> low = sine(1000, 1e-3, 0.01, 7.0, 3.0);
    zq7260fp_fftAnalysis flat(settingsOf(Window::FlatTop));
    QVERIFY(flat.add(low.data(), 1, 1000, 1e-3));
    QCOMPARE(flat.peak(0).bin, 7);
}

// A sine of one or two bins, within the flat top's lobe about 0 Hz: its peak is its own, within a
// bin, not a point on the lobe's flank.
void tst_fftanalysis::lowSine_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("bins"); // how near, in bins
    // At 1.5 bins the flat top cannot tell the sine's lobe from 0 Hz: the peak is the highest
    // bin, in that lobe, not a sidelobe further up.
    QTest::newRow("flat top, 15 Hz") << int(Window::FlatTop) << 15.0 << 0.0 << 2.0;
    QTest::newRow("flat top, 25 Hz") << int(Window::FlatTop) << 25.0 << 0.0 << 1.0;
    QTest::newRow("flat top, 25 Hz, offset 1 V") << int(Window::FlatTop) << 25.0 << 1.0 << 1.0;
    QTest::newRow("Blackman-Harris, 15 Hz") << int(Window::BlackmanHarris) << 15.0 << 0.0 << 1.5;
    QTest::newRow("Hann, 15 Hz") << int(Window::Hann) << 15.0 << 0.0 << 1.0;
}

void tst_fftanalysis::lowSine()
{
    QFETCH(int, window);
    QFETCH(double, frequency);
    QFETCH(double, offset);
    QFETCH(double, bins);
    // 100 scans at 1.024 ms: bins of 9.765625 Hz.
    const std::vector<double> v = sine(100, 1.024e-3, 8.0, frequency, offset);
    zq7260fp_fftAnalysis spectrum(settingsOf(Window(window)));
    QVERIFY(spectrum.add(v.data(), 1, 100, 1.024e-3));
    const zq7260fp_fftAnalysis::Peak peak = spectrum.peak(0);
    QVERIFY(peak.valid);
    QVERIFY2(std::fabs(peak.frequency - frequency) <= bins * 9.765625, qPrintable(QString::number(peak.frequency)));
}

void tst_fftanalysis::decibelsOfPower()
{
    const int scans = 4096;
    std::vector<double> v(scans);
    for (int j = 0; j < scans; ++j)
        v[size_t(j)] = std::sin(j * 0.37) + 1e-3 * std::cos(j * j * 0.1) + (j == 100 ? 1e-6 : 0.0);
    zq7260fp_fftAnalysis spectrum(settingsOf(Window::Hann));
    QVERIFY(spectrum.add(v.data(), 1, scans, 1e-4));
    double worst = 0;
    for (int k = 0; k < spectrum.binCount(); ++k) {
        const double expected = 10 * std::log10(std::max(spectrum.power(0)[k], zq7260fp_fftAnalysis::MinPower));
        worst = std::max(worst, std::fabs(spectrum.values(0)[k] - expected));
    }
    QVERIFY2(worst < 1e-9, qPrintable(QString::number(worst)));
    // Zeros read the floor.
    const std::vector<double> zeros(256, 0.0);
    QVERIFY(spectrum.add(zeros.data(), 1, 256, 1e-4));
    QVERIFY(std::fabs(spectrum.values(0)[3] - (-300.0)) < 1e-9);
    QVERIFY(!spectrum.peak(0).valid);
}

void tst_fftanalysis::averaging_data()
{
    QTest::addColumn<Averaging>("averaging");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("weight");
    QTest::newRow("off") << Averaging::Off << 1 << 1.0;
    QTest::newRow("over 3") << Averaging::Count << 3 << 1.0;
    QTest::newRow("over 1") << Averaging::Count << 1 << 1.0;
    QTest::newRow("over 4, more than added") << Averaging::Count << 4 << 1.0;
    QTest::newRow("exponential 0.25") << Averaging::Exponential << 1 << 0.25;
}

// Acquisitions of a sine on a bin at amplitudes 1..7 V: its bin's power is the last one's, the
// mean of the last count, or the exponential average from the first on.
void tst_fftanalysis::averaging()
{
    QFETCH(Averaging, averaging);
    QFETCH(int, count);
    QFETCH(double, weight);
    zq7260fp_fftAnalysis::Settings settings = settingsOf(Window::Rectangular, Scale::VRms);
    settings.averaging = averaging;
    settings.count = count;
    settings.weight = weight;
    zq7260fp_fftAnalysis spectrum(settings);
    const int scans = 256;
    const int added = 7;
    std::vector<double> powers;
    double exponential = 0;
    for (int a = 1; a <= added; ++a) {
        const std::vector<double> v = sine(scans, 1e-3, a, 10 / (scans * 1e-3));
        QVERIFY(spectrum.add(v.data(), 1, scans, 1e-3));
        const double power = a * a / 2.0;
        powers.push_back(power);
        exponential = a == 1 ? power : exponential + weight * (power - exponential);
        double expected = power;
        int averaged = 1;
        if (averaging == Averaging::Count) {
            averaged = std::min(a, count);
            expected = 0;
            for (int i = a - averaged; i < a; ++i)
                expected += powers[size_t(i)];
            expected /= averaged;
        } else if (averaging == Averaging::Exponential) {
            expected = exponential;
            averaged = a;
        }
        QCOMPARE(spectrum.averagedCount(), averaged);
        QVERIFY2(std::fabs(spectrum.power(0)[10] - expected) <= 1e-9 * expected,
                 qPrintable(QString("acquisition %1: %2 V^2 for %3").arg(a).arg(spectrum.power(0)[10]).arg(expected)));
        QVERIFY(std::fabs(spectrum.values(0)[10] - std::sqrt(expected)) <= 1e-9 * expected);
    }
}

// Another size or interval starts the averages again.
void tst_fftanalysis::newGeometryRestarts()
{
    zq7260fp_fftAnalysis::Settings settings = settingsOf(Window::Hann);
    settings.averaging = Averaging::Count;
    settings.count = 5;
    zq7260fp_fftAnalysis spectrum(settings);
    const std::vector<double> v = sine(512, 1e-3, 1, 50);
    QVERIFY(spectrum.add(v.data(), 1, 512, 1e-3));
    QVERIFY(spectrum.add(v.data(), 1, 512, 1e-3));
    QCOMPARE(spectrum.averagedCount(), 2);
    QVERIFY(spectrum.add(v.data(), 1, 500, 1e-3));
    QCOMPARE(spectrum.averagedCount(), 1);
    QCOMPARE(spectrum.binCount(), 251);
    QVERIFY(spectrum.add(v.data(), 1, 500, 2e-3));
    QCOMPARE(spectrum.averagedCount(), 1);
    QCOMPARE(spectrum.nyquist(), 250.0);
    QVERIFY(spectrum.add(v.data(), 2, 256, 2e-3));
    QCOMPARE(spectrum.averagedCount(), 1);
    QCOMPARE(spectrum.channelCount(), 2);
}

// Settings out of range are refused with the reason; a new scale converts what is there, a new
// window or averaging starts again.
void tst_fftanalysis::settings()
{
    zq7260fp_fftAnalysis::Settings bad;
    bad.averaging = Averaging::Count;
    bad.count = 0;
    QString error;
    zq7260fp_fftAnalysis spectrum;
    QVERIFY(!spectrum.setSettings(bad, &error));
    QCOMPARE(error, QStringLiteral("Average over 1 to 256 acquisitions, not 0."));
    bad.count = 257;
    QVERIFY(!spectrum.setSettings(bad));
    bad = zq7260fp_fftAnalysis::Settings();
    bad.averaging = Averaging::Exponential;
    bad.weight = 0;
    QVERIFY(!spectrum.setSettings(bad, &error));
    QCOMPARE(error, QStringLiteral("The weight of the exponential average must be more than 0 and at most 1, not 0."));
    bad.weight = qQNaN();
    QVERIFY(!spectrum.setSettings(bad));
    QCOMPARE(spectrum.settings(), zq7260fp_fftAnalysis::Settings());

    zq7260fp_fftAnalysis::Settings s;
    s.averaging = Averaging::Exponential;
    QVERIFY(spectrum.setSettings(s));
    const std::vector<double> v = sine(1000, 1e-3, 2, 100);
    QVERIFY(spectrum.add(v.data(), 1, 1000, 1e-3));
    QVERIFY(spectrum.add(v.data(), 1, 1000, 1e-3));
    const double db = spectrum.values(0)[100];
    s.scale = Scale::VRms;
    QVERIFY(spectrum.setSettings(s));
    QCOMPARE(spectrum.averagedCount(), 2);
    QVERIFY(std::fabs(20 * std::log10(spectrum.values(0)[100]) - db) < 1e-9);
    s.window = Window::Hann;
    QVERIFY(spectrum.setSettings(s));
    QCOMPARE(spectrum.averagedCount(), 0);
    QVERIFY(!spectrum.values(0));
    QVERIFY(!spectrum.peak(0).valid);
    QVERIFY(spectrum.add(v.data(), 1, 1000, 1e-3));
    QVERIFY(std::fabs(spectrum.values(0)[100] - std::sqrt(2.0)) < 1e-9); // Hann on the bin, corrected
}

void tst_fftanalysis::badInput_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("scans");
    QTest::addColumn<double>("interval");
    QTest::addColumn<int>("averageOver");
    QTest::addColumn<QString>("error");
    QTest::newRow("no channel") << 0 << 100 << 1e-3 << 1 << "There is no channel to transform.";
    QTest::newRow("one scan") << 1 << 1 << 1e-3 << 1 << "A spectrum needs at least 2 scans, not 1.";
    QTest::newRow("interval 0")
        << 1 << 100 << 0.0 << 1
        << "A spectrum needs equally spaced scans: the scan interval 0 s is not a positive number.";
    QTest::newRow("interval negative")
        << 1 << 100 << -1e-3 << 1
        << "A spectrum needs equally spaced scans: the scan interval -0.001 s is not a positive number.";
    QTest::newRow("interval NaN")
        << 1 << 100 << qQNaN() << 1
        << "A spectrum needs equally spaced scans: the scan interval nan s is not a positive number.";
    QTest::newRow("interval infinite")
        << 1 << 100 << qInf() << 1
        << "A spectrum needs equally spaced scans: the scan interval inf s is not a positive number.";
    QTest::newRow("too many scans") << 1 << zq7260fp_fftPlans::MaxSize + 1 << 1e-3 << 1
                                    << "A spectrum takes at most 4194304 scans, not 4194305.";
    QTest::newRow("too large an average")
        << 26 << 20000 << 1e-3 << 256
        << "An average of 256 acquisitions of 26 channels of 20000 scans is too large to keep; average over fewer.";
}

// Refused with the reason, the spectrum before kept as it was.
void tst_fftanalysis::badInput()
{
    QFETCH(int, channels);
    QFETCH(int, scans);
    QFETCH(double, interval);
    QFETCH(int, averageOver);
    QFETCH(QString, error);
    zq7260fp_fftAnalysis::Settings s;
    s.averaging = averageOver > 1 ? Averaging::Count : Averaging::Off;
    s.count = averageOver;
    zq7260fp_fftAnalysis spectrum(s);
    const std::vector<double> good = sine(100, 1e-3, 1, 200);
    QVERIFY(spectrum.add(good.data(), 1, 100, 1e-3));
    const double before = spectrum.values(0)[20];
    std::vector<double> values(size_t(std::max(channels, 1)) * size_t(std::min(std::max(scans, 1), 100000)), 0.5);
    QString why;
    QVERIFY(!spectrum.add(values.data(), channels, scans, interval, &why));
    QCOMPARE(why, error);
    QCOMPARE(spectrum.scans(), 100);
    QCOMPARE(spectrum.values(0)[20], before);
    QVERIFY(!spectrum.add(nullptr, 1, 100, 1e-3, &why));
    QCOMPARE(why, QStringLiteral("There are no values to transform."));
}

// A channel with a sample that is not a number has no spectrum nor peak; the others have theirs.
void tst_fftanalysis::notFiniteChannel()
{
    const int scans = 500;
    std::vector<double> v = sine(scans, 1e-3, 1, 100);
    const std::vector<double> second = sine(scans, 1e-3, 1, 100);
    v.insert(v.end(), second.begin(), second.end());
    v[size_t(scans) + 17] = qInf();
    zq7260fp_fftAnalysis spectrum;
    QVERIFY(spectrum.add(v.data(), 2, scans, 1e-3));
    QVERIFY(spectrum.isValid(0));
    QVERIFY(spectrum.peak(0).valid);
    QVERIFY(!spectrum.isValid(1));
    QVERIFY(!spectrum.peak(1).valid);
    QVERIFY(std::isnan(spectrum.values(1)[50]));
    v[size_t(scans) + 17] = qQNaN();
    QVERIFY(spectrum.add(v.data(), 2, scans, 1e-3));
    QVERIFY(!spectrum.isValid(1));
    QVERIFY(!spectrum.isValid(2));
    QVERIFY(!spectrum.values(2));
}

// A plan is made once per size and shared; sizes out of range have none.
void tst_fftanalysis::planCache()
{
    const int before = zq7260fp_fftPlans::plannedCount();
    const zq7260fp_fftPlans::Plan a = zq7260fp_fftPlans::plan(626);
    QVERIFY(a);
    QCOMPARE(zq7260fp_fftPlans::plan(626), a);
    QCOMPARE(zq7260fp_fftPlans::plannedCount(), before + 1);
    zq7260fp_fftAnalysis spectrum;
    const std::vector<double> v(626 * 3, 1.0);
    QVERIFY(spectrum.add(v.data(), 3, 626, 1e-3));
    QVERIFY(spectrum.add(v.data(), 3, 626, 1e-3));
    QCOMPARE(zq7260fp_fftPlans::plannedCount(), before + 1);
    QVERIFY(!zq7260fp_fftPlans::plan(1));
    QVERIFY(!zq7260fp_fftPlans::plan(zq7260fp_fftPlans::MaxSize + 1));
    // Beyond MaxPlans sizes the oldest go, while a spectrum holding one still computes with it.
    for (int size = 2; size < 2 + zq7260fp_fftPlans::MaxPlans; ++size)
        QVERIFY(zq7260fp_fftPlans::plan(size));
    QCOMPARE(zq7260fp_fftPlans::cachedCount(), zq7260fp_fftPlans::MaxPlans);
    QVERIFY(spectrum.add(v.data(), 3, 626, 1e-3));
    QVERIFY(std::fabs(spectrum.values(0)[0]) < 1e-9); // 1 V at 0 Hz, flat top: 0 dBV
}

// A quick plan never waits for FFTW to measure: the first for a size is an estimated plan, and
// the measured one, made on the planning thread, is the plan of the size from then on. A spectrum
// with quick planning computes the same values, and takes the measured plan at its next add.
void tst_fftanalysis::quickPlanning()
{
    const int size = 2474; // planned by no other test
    bool measured = true;
    const zq7260fp_fftPlans::Plan quick = zq7260fp_fftPlans::quickPlan(size, &measured);
    QVERIFY(quick);
    QVERIFY(!measured);
    zq7260fp_fftPlans::waitMeasured();
    const zq7260fp_fftPlans::Plan ready = zq7260fp_fftPlans::measuredIfReady(size);
    QVERIFY(ready);
    QVERIFY(ready != quick);
    QCOMPARE(zq7260fp_fftPlans::quickPlan(size, &measured), ready);
    QVERIFY(measured);
    QCOMPARE(zq7260fp_fftPlans::plan(size), ready);
    QVERIFY(!zq7260fp_fftPlans::quickPlan(1));
    QVERIFY(!zq7260fp_fftPlans::measuredIfReady(1));

    const int scans = 2498; // likewise
    std::vector<double> v(size_t(scans) * 2);
    for (int j = 0; j < scans; ++j) {
        v[size_t(j)] = 3.0 * std::sin(2 * M_PI * 0.0371 * j);
        v[size_t(scans) + size_t(j)] = 0.2 * std::cos(2 * M_PI * 0.2113 * j) + 0.5;
    }
    zq7260fp_fftAnalysis quickSpectrum;
    quickSpectrum.setQuickPlanning(true);
    QVERIFY(quickSpectrum.add(v.data(), 2, scans, 1e-3));
    zq7260fp_fftPlans::waitMeasured();
    QVERIFY(zq7260fp_fftPlans::measuredIfReady(scans));
    zq7260fp_fftAnalysis measuredSpectrum;
    QVERIFY(measuredSpectrum.add(v.data(), 2, scans, 1e-3));
    QVERIFY(measuredSpectrum.usesMeasuredPlan());
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < 2; ++k) {
            const double *a = quickSpectrum.power(k);
            const double *b = measuredSpectrum.power(k);
            double worst = 0.0, highest = 0.0;
            for (int i = 0; i < quickSpectrum.binCount(); ++i) {
                worst = std::max(worst, std::fabs(a[i] - b[i]));
                highest = std::max(highest, b[i]);
            }
            QVERIFY2(worst <= 1e-12 * highest, qPrintable(QString::number(worst / highest)));
        }
        QVERIFY(quickSpectrum.add(v.data(), 2, scans, 1e-3));
        QVERIFY(quickSpectrum.usesMeasuredPlan());
    }
}

// Spectra on eight threads at once, each planning sizes the others plan too: the results are
// those of one thread (to rounding: a plan planned again may take another way).
void tst_fftanalysis::threads()
{
    const int threads = 8;
    const int sizes = 12;
    std::vector<std::vector<double>> results(threads * sizes);
    std::vector<std::thread> running;
    running.reserve(threads);
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([t, &results]() {
            zq7260fp_fftAnalysis spectrum;
            for (int i = 0; i < sizes; ++i) {
                const int scans = 700 + 2 * ((i + t) % sizes);
                const std::vector<double> v = sine(scans, 1e-3, 1, 123.4);
                spectrum.add(v.data(), 1, scans, 1e-3);
                results[size_t(t) * sizes + size_t((i + t) % sizes)].assign(spectrum.power(0),
                                                                            spectrum.power(0) + spectrum.binCount());
            }
        });
    }
    for (std::thread &t : running)
        t.join();
    for (int i = 0; i < sizes; ++i) {
        const int scans = 700 + 2 * i;
        const std::vector<double> v = sine(scans, 1e-3, 1, 123.4);
        zq7260fp_fftAnalysis alone;
        QVERIFY(alone.add(v.data(), 1, scans, 1e-3));
        const std::vector<double> expected(alone.power(0), alone.power(0) + alone.binCount());
        for (int t = 0; t < threads; ++t) {
            const std::vector<double> &got = results[size_t(t) * sizes + size_t(i)];
            QCOMPARE(got.size(), expected.size());
            for (size_t k = 0; k < got.size(); ++k)
                QVERIFY2(std::fabs(got[k] - expected[k]) <= 1e-20 + 1e-9 * expected[k],
                         qPrintable(QString("thread %1, size %2, bin %3").arg(t).arg(scans).arg(k)));
        }
    }
}

QTEST_GUILESS_MAIN(tst_fftanalysis)
#include "tst_fftanalysis.moc"
