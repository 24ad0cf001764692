// The spectrum against numpy.fft on the same samples: for every window the powers, the dBV
// values and the highest bin of each channel, computed by fft_numpy.py with the
// distribution's python3 and numpy (Debian's python3-numpy, which scripts/zq installs).
#include "zq7260fp_fftAnalysis.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <cmath>
#include <vector>

using Window = zq7260fp_fftAnalysis::Window;

namespace {

QString number(double v)
{
    // Seventeen significant digits are enough for any finite double to be read back as the same
    // double, so the text file adds no rounding of its own to what python compares.
    return QString::number(v, 'g', 17);
}

// Sines of each channel's own frequencies, off their bins, with an offset and a little noise of
// a fixed sequence, grouped by channel.
std::vector<double> samples(int channels, int scans, double interval)
{
    // Channel by channel, scan j of channel k lies at k * scans + j: with 1000 scans, scan 5 of
    // channel 2 is element 2005. The test writes its text file by the same rule, and add() gets
    // the block as it is.
    std::vector<double> v(size_t(channels) * size_t(scans));
    unsigned seed = 2027;
    for (int k = 0; k < channels; ++k) {
        for (int j = 0; j < scans; ++j) {
            // Unsigned arithmetic wraps modulo 2^32 by definition, so each run gets the same
            // noise. The shift by 8 leaves 24 bits, the division brings them into 0 to just under
            // 1, and the noise stays within 0.0005 of zero.
            seed = seed * 1664525u + 1013904223u;
            const double t = j * interval;
            // Channel 1, for example, has the offset 0.2, the amplitude 3 and the frequency 48.4
            // Hz. At 1000 scans of 1 ms the bins are 1 Hz apart, so its sine falls between bins 48
            // and 49 and spreads over its neighbours differently for each window.
            v[size_t(k) * size_t(scans) + size_t(j)] =
                0.3 * k - 0.1 + (2.0 + k) * std::sin(2 * M_PI * (37.3 + 11.1 * k) * t)
                + 0.05 * std::cos(2 * M_PI * 211.7 * t + k) + 1e-3 * (double(seed >> 8) / double(1u << 24) - 0.5);
        }
    }
    return v;
}

} // namespace

class tst_fftnumpy : public QObject
{
    Q_OBJECT

private slots:
    void againstNumpy_data();
    void againstNumpy();
};

void tst_fftnumpy::againstNumpy_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("scans");
    QTest::addColumn<double>("interval");
    // No length here is a power of two: 999 is odd, and 16382 is twice the prime 8191, so a
    // transform that handled only short factors would fail here.
    QTest::newRow("3 channels of 1000 scans") << 3 << 1000 << 1e-3;
    QTest::newRow("2 channels of 999 scans") << 2 << 999 << 1.024e-3;
    QTest::newRow("26 channels of 630 scans") << 26 << 630 << 1.6384e-3;
    QTest::newRow("1 channel of 16382 scans") << 1 << 16382 << 1.024e-4;
}

void tst_fftnumpy::againstNumpy()
{
    QFETCH(int, channels);
    QFETCH(int, scans);
    QFETCH(double, interval);
    const std::vector<double> v = samples(channels, scans, interval);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("spectra.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream out(&file);
    // The script has to read the file in the order written here: the two sizes, a line of samples
    // per channel, then for each window its name and, per channel, a line of powers, a line of dBV
    // values and the highest bin.
    out << channels << ' ' << scans << '\n';
    for (int k = 0; k < channels; ++k) {
        for (int j = 0; j < scans; ++j)
            out << number(v[size_t(k) * size_t(scans) + size_t(j)]) << (j + 1 < scans ? ' ' : '\n');
    }
    const struct
    {
        Window window;
        const char *name;
    } windows[] = {{Window::Rectangular, "rectangular"},
                   {Window::Hann, "hann"},
                   {Window::Hamming, "hamming"},
                   {Window::BlackmanHarris, "blackman-harris"},
                   {Window::FlatTop, "flat-top"}};
    for (const auto &w : windows) {
        zq7260fp_fftAnalysis::Settings settings;
        settings.window = w.window;
        zq7260fp_fftAnalysis spectrum(settings);
        QString error;
        QVERIFY2(spectrum.add(v.data(), channels, scans, interval, &error), qPrintable(error));
        out << w.name << '\n';
        for (int k = 0; k < channels; ++k) {
            QVERIFY(spectrum.isValid(k));
            for (int b = 0; b < spectrum.binCount(); ++b)
                out << number(spectrum.power(k)[b]) << (b + 1 < spectrum.binCount() ? ' ' : '\n');
            for (int b = 0; b < spectrum.binCount(); ++b)
                out << number(spectrum.values(k)[b]) << (b + 1 < spectrum.binCount() ? ' ' : '\n');
            out << spectrum.peak(k).bin << '\n';
        }
    }
    // The stream buffers its text, so a failed write may show in its status only after the flush.
    // The file is closed before python starts, or the script could read a file that lacks its end.
    out.flush();
    QCOMPARE(out.status(), QTextStream::Ok);
    file.close();

    QProcess python;
    // The distribution's python, where python3-numpy is installed, before another one on the path.
    const QString program = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                  : QStringLiteral("python3");
    python.start(program, {QStringLiteral(ZQ_TEST_SOURCE_DIR "/fft_numpy.py"), path});
    QVERIFY2(python.waitForStarted(10000), "python3 does not start: install python3 (scripts/zq install)");
    QVERIFY(python.waitForFinished(120000));
    const QString output = QString::fromUtf8(python.readAllStandardOutput());
    const QString errors = QString::fromUtf8(python.readAllStandardError());
    qInfo().noquote() << output.trimmed();
    // The script gives its verdict by its exit code, which means something only after a normal
    // exit, hence both conditions. What it wrote to its error output goes into the failure
    // message.
    QVERIFY2(python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0,
             qPrintable(
                 QStringLiteral("the spectra differ from numpy's (python3-numpy is installed by scripts/zq install):\n")
                 + errors));
}

QTEST_GUILESS_MAIN(tst_fftnumpy)
#include "tst_fftnumpy.moc"
