#include "zq7260fp_fftAnalysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// The cosine coefficients a0, a1, ... of each window: w[n] = a0 - a1 cos(2 pi n / N)
// + a2 cos(4 pi n / N) - ... over a period of N.
struct Coefficients
{
    int count;
    double a[5];
};

Coefficients coefficients(zq7260fp_fftAnalysis::Window window)
{
    using W = zq7260fp_fftAnalysis::Window;
    switch (window) {
    case W::Rectangular:
        return {1, {1.0}};
    case W::Hann:
        return {2, {0.5, 0.5}};
    case W::Hamming:
        return {2, {0.54, 0.46}};
    case W::BlackmanHarris:
        return {4, {0.35875, 0.48829, 0.14128, 0.01168}};
    // The usual 5-term flat top, coefficients summing to 1 (its peak). Its coherent gain a0 is
    // corrected as every window's is.
    case W::FlatTop:
        return {5, {0.21557895, 0.41663158, 0.277263158, 0.083578947, 0.006947368}};
    }
    return {1, {1.0}};
}

// Just above the window's highest sidelobe, as a ratio of powers: a local maximum weaker than this
// against the spectrum's highest bin may be a sidelobe of that bin's lobe rather than a sine.
double sidelobePower(zq7260fp_fftAnalysis::Window window)
{
    using W = zq7260fp_fftAnalysis::Window;
    switch (window) {
    case W::Rectangular:
        return 0.0; // a lobe of one bin: any local maximum above it is told from 0 Hz
    case W::Hann:
        return 1e-3; // -31.5 dB
    case W::Hamming:
        return 1e-4; // -42.7 dB
    case W::BlackmanHarris:
    case W::FlatTop:
        return 3e-9; // -92 dB and -93 dB
    }
    return 0.0;
}

// The transform of a window of K cosine terms near its centre, for sizes large against K: d bins
// from the centre it is sin(pi d) / pi times the sum over i = -(K-1)..K-1 of (-1)^i c_i / (d - i),
// with c_0 = a0 and c_i = a_|i| / 2 (each cosine term is a pair of shifted transforms of the
// rectangular window, sinc(d - i)). The exact transform of N points differs from it by about
// (pi K / N)^2 / 6 of its value: below 0.001 dB from 630 scans on, 0.01 dB from 200.
class WindowShape
{
public:
    explicit WindowShape(const Coefficients &c)
        : m_c(c)
    { }

    // |W(d)| / |W(0)| for d from 0 to 1/2.
    double response(double d) const
    {
        if (d < 1e-9)
            return 1.0;
        return std::fabs(std::sin(M_PI * d) / M_PI * sum(d)) / m_c.a[0];
    }

    // The ratio of the higher neighbour's magnitude to the highest one's for a sine d bins (0 to
    // 1/2) from its highest bin: |W(1 - d)| / |W(d)|; sin(pi (1 - d)) = sin(pi d) cancels. It rises
    // from c_1 / c_0 at d = 0 to 1 at d = 1/2 (for the rectangular window d / (1 - d)).
    double ratioAt(double d) const { return std::fabs(sum(1.0 - d) / sum(d)); }

private:
    double sum(double d) const
    {
        double s = m_c.a[0] / d;
        for (int i = 1; i < m_c.count; ++i) {
            const double c = (i % 2 ? -0.5 : 0.5) * m_c.a[i];
            s += c / (d - i) + c / (d + i);
        }
        return s;
    }
    Coefficients m_c;
};

// The offset d (0 to 1/2) of a sine from its highest bin, from the ratio of the higher
// neighbour's magnitude to the highest one's: the inverse of WindowShape::ratioAt. Each window's
// ratios at OffsetSteps + 1 offsets from 0 to 1/2 are tabled once; the ratio's interval in the
// table gives d by linear interpolation, within about a ten-thousandth of a bin, and one Newton
// step with the interval's slope takes it to far below a millionth of a bin. A peak costs a
// search of the table and one evaluation of the window's transform.
constexpr int OffsetSteps = 512;
constexpr int WindowCount = 5;

const std::vector<double> &ratioTable(zq7260fp_fftAnalysis::Window window)
{
    static const std::array<std::vector<double>, WindowCount> tables = [] {
        std::array<std::vector<double>, WindowCount> t;
        for (int w = 0; w < WindowCount; ++w) {
            const WindowShape shape(coefficients(zq7260fp_fftAnalysis::Window(w)));
            t[size_t(w)].resize(OffsetSteps + 1);
            for (int i = 0; i <= OffsetSteps; ++i)
                t[size_t(w)][size_t(i)] = shape.ratioAt(std::max(1e-9, 0.5 * i / OffsetSteps));
        }
        return t;
    }();
    return tables[size_t(window)];
}

double offsetOf(const WindowShape &shape, const std::vector<double> &table, double ratio)
{
    if (!(ratio > table.front()))
        return 0.0;
    if (!(ratio < table.back()))
        return 0.5;
    const int i = int(std::upper_bound(table.begin(), table.end(), ratio) - table.begin()) - 1;
    const double step = 0.5 / OffsetSteps;
    const double rise = table[size_t(i) + 1] - table[size_t(i)];
    double d = (i + (ratio - table[size_t(i)]) / rise) * step;
    d -= (shape.ratioAt(d) - ratio) * step / rise;
    return std::min(std::max(d, 0.0), 0.5);
}

// 10 log10(p) for a power p from MinPower to the largest double, within 2e-12 dB, in a form the
// compiler vectorises (the library's log10 is not, and on a spectrum of 630 points it costs
// three times the transform): p = m 2^k with m in [sqrt 1/2, sqrt 2), found on the bits alone,
// and ln m = 2 atanh s for s = (m - 1) / (m + 1), |s| < 0.172, from its series to s^13.
inline double decibels(double p)
{
    std::uint64_t bits;
    std::memcpy(&bits, &p, sizeof bits);
    // k + 1024 is the exponent field of p / sqrt(1/2), raised by one so that it stays positive
    // for every p from MinPower; the mantissa is p with k taken off its exponent.
    const std::uint64_t sqrtHalf = 0x3FE6A09E667F3BCDULL;
    const std::uint64_t bias = std::uint64_t(1024) << 52;
    const std::uint64_t field = (bits - sqrtHalf + bias) >> 52;
    const std::uint64_t mantissaBits = bits - (field << 52) + bias;
    double m;
    std::memcpy(&m, &mantissaBits, sizeof m);
    // The field as a double without an integer conversion: 2^52 + field, less 2^52.
    const std::uint64_t fieldBits = 0x4330000000000000ULL | field;
    double k;
    std::memcpy(&k, &fieldBits, sizeof k);
    k -= 4503599627370496.0 + 1024.0;
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    const double series =
        1.0 + s2 * (1.0 / 3 + s2 * (1.0 / 5 + s2 * (1.0 / 7 + s2 * (1.0 / 9 + s2 * (1.0 / 11 + s2 * (1.0 / 13))))));
    const double tenOverLn10 = 4.3429448190325182765; // 10 / ln 10
    const double tenLog10Of2 = 3.0102999566398119521; // 10 log10 2
    return tenLog10Of2 * k + tenOverLn10 * 2.0 * s * series;
}

// The loops over every sample and bin, which cost what the spectrum adds to the transform:
// each built for AVX-512 and AVX2 as well as for the baseline, the one the processor runs chosen
// when the program loads. Without contracted multiply-adds (-ffp-contract=off) every one gives
// the same values as the baseline, rounding for rounding.
#define ZQ_VECTOR_LOOP __attribute__((target_clones("avx512f", "avx2", "default")))

ZQ_VECTOR_LOOP void windowed(const double *__restrict samples, const double *__restrict w, double *__restrict in,
                             int count)
{
    for (int j = 0; j < count; ++j)
        in[j] = samples[j] * w[j];
}

// |x[k]|^2 times factor for k in [from, to).
ZQ_VECTOR_LOOP void powers(const fftw_complex *__restrict x, double *__restrict out, int from, int to, double factor)
{
    for (int k = from; k < to; ++k)
        out[k] = (x[k][0] * x[k][0] + x[k][1] * x[k][1]) * factor;
}

ZQ_VECTOR_LOOP void toRms(const double *__restrict p, double *__restrict v, int count)
{
    for (int k = 0; k < count; ++k)
        v[k] = std::sqrt(p[k]);
}

ZQ_VECTOR_LOOP void toDecibels(const double *__restrict p, double *__restrict v, int count, double floor)
{
    for (int k = 0; k < count; ++k)
        v[k] = decibels(p[k] > floor ? p[k] : floor);
}

// The highest of p[from..to) and its first bin, in two passes: the highest with four maxima side
// by side, then where it is; one pass that carries the bin along waits on every comparison.
ZQ_VECTOR_LOOP double highestOf(const double *__restrict p, int from, int to, int *at)
{
    double hi[4] = {-1.0, -1.0, -1.0, -1.0};
    int k = from;
    for (; k + 4 <= to; k += 4) {
        for (int i = 0; i < 4; ++i)
            hi[i] = p[k + i] > hi[i] ? p[k + i] : hi[i];
    }
    for (; k < to; ++k)
        hi[0] = p[k] > hi[0] ? p[k] : hi[0];
    const double highest = std::max(std::max(hi[0], hi[1]), std::max(hi[2], hi[3]));
    int best = from;
    while (best < to && p[best] != highest)
        ++best;
    *at = best < to ? best : -1;
    return highest;
}

} // namespace

bool zq7260fp_fftAnalysis::Settings::operator==(const Settings &other) const
{
    return window == other.window && scale == other.scale && averaging == other.averaging && count == other.count
           && weight == other.weight;
}

zq7260fp_fftAnalysis::zq7260fp_fftAnalysis(const Settings &settings)
{
    setSettings(settings);
}

QString zq7260fp_fftAnalysis::settingsError(const Settings &settings)
{
    if (settings.averaging == Averaging::Count && (settings.count < 1 || settings.count > MaxAverageCount))
        return tr("Average over 1 to %1 acquisitions, not %2.").arg(MaxAverageCount).arg(settings.count);
    if (settings.averaging == Averaging::Exponential && !(settings.weight > 0.0 && settings.weight <= 1.0))
        return tr("The weight of the exponential average must be more than 0 and at most 1, not %1.")
            .arg(settings.weight);
    return QString();
}

bool zq7260fp_fftAnalysis::setSettings(const Settings &settings, QString *error)
{
    const QString why = settingsError(settings);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    Settings averagingOf = settings;
    averagingOf.scale = m_settings.scale;
    const bool restart = averagingOf != m_settings;
    const bool rescale = settings.scale != m_settings.scale;
    const bool newWindow = settings.window != m_settings.window;
    m_settings = settings;
    if (newWindow && m_scans > 0) {
        m_window = windowValues(m_settings.window, m_scans);
        m_windowSum = 0.0;
        for (double w : m_window)
            m_windowSum += w;
    }
    if (restart) {
        reset();
    } else if (rescale) {
        for (int k = 0; k < m_channels && m_averaged > 0; ++k)
            convert(k);
    }
    return true;
}

void zq7260fp_fftAnalysis::reset()
{
    m_averaged = 0;
    m_ringNext = 0;
    std::fill(m_sum.begin(), m_sum.end(), 0.0);
    std::fill(m_valid.begin(), m_valid.end(), char(0));
    std::fill(m_peaks.begin(), m_peaks.end(), Peak());
}

bool zq7260fp_fftAnalysis::prepare(int channels, int scans, double interval, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (channels < 1)
        return fail(tr("There is no channel to transform."));
    if (scans < 2)
        return fail(tr("A spectrum needs at least 2 scans, not %1.").arg(scans));
    if (scans > zq7260fp_fftPlans::MaxSize)
        return fail(tr("A spectrum takes at most %1 scans, not %2.").arg(zq7260fp_fftPlans::MaxSize).arg(scans));
    if (!(interval > 0.0) || !std::isfinite(interval))
        return fail(tr("A spectrum needs equally spaced scans: the scan interval %1 s is not a positive number.")
                        .arg(interval));
    const int bins = scans / 2 + 1;
    const qint64 kept = qint64(m_settings.averaging == Averaging::Count ? m_settings.count : 1) * channels * bins;
    if (kept > MaxAveragedValues)
        return fail(
            tr("An average of %1 acquisitions of %2 channels of %3 scans is too large to keep; average over fewer.")
                .arg(m_settings.count)
                .arg(channels)
                .arg(scans));

    if (channels == m_channels && scans == m_scans && interval == m_interval && m_plan)
        return true;
    bool measured = m_measuredPlan;
    zq7260fp_fftPlans::Plan plan = m_plan;
    if (!m_plan || scans != m_scans) {
        measured = true;
        plan = m_quickPlanning ? zq7260fp_fftPlans::quickPlan(scans, &measured) : zq7260fp_fftPlans::plan(scans);
    }
    zq7260fp_fftPlans::RealArray in = zq7260fp_fftPlans::allocReal(scans);
    zq7260fp_fftPlans::ComplexArray out = zq7260fp_fftPlans::allocComplex(bins);
    if (!plan || !in || !out)
        return fail(tr("The transform of %1 scans cannot be prepared (out of memory).").arg(scans));

    if (scans != m_scans) {
        m_window = windowValues(m_settings.window, scans);
        m_windowSum = 0.0;
        for (double w : m_window)
            m_windowSum += w;
    }
    m_plan = std::move(plan);
    m_measuredPlan = measured;
    m_in = std::move(in);
    m_out = std::move(out);
    m_channels = channels;
    m_scans = scans;
    m_bins = bins;
    m_interval = interval;
    m_binWidth = 1.0 / (double(scans) * interval);
    const size_t all = size_t(channels) * size_t(bins);
    m_power.assign(all, 0.0);
    m_values.assign(all, 0.0);
    m_scratch.assign(size_t(bins), 0.0);
    m_valid.assign(size_t(channels), char(0));
    m_peaks.assign(size_t(channels), Peak());
    m_ring.clear();
    m_sum.clear();
    reset();
    return true;
}

bool zq7260fp_fftAnalysis::add(const double *values, int channels, int scans, double interval, QString *error)
{
    if (!values && channels > 0 && scans > 0) {
        if (error)
            *error = tr("There are no values to transform.");
        return false;
    }
    if (!prepare(channels, scans, interval, error))
        return false;
    // The measured plan, once the planning thread has made it, computes the same transform faster.
    if (!m_measuredPlan) {
        if (zq7260fp_fftPlans::Plan measured = zq7260fp_fftPlans::measuredIfReady(m_scans)) {
            m_plan = std::move(measured);
            m_measuredPlan = true;
        }
    }
    if (m_settings.averaging == Averaging::Count) {
        const size_t all = size_t(m_channels) * size_t(m_bins);
        if (m_ring.size() != size_t(m_settings.count) * all) {
            m_ring.assign(size_t(m_settings.count) * all, 0.0);
            m_sum.assign(all, 0.0);
            reset();
        }
    }
    const bool first = m_averaged == 0;
    for (int k = 0; k < m_channels; ++k) {
        const bool off = m_settings.averaging == Averaging::Off || first;
        double *const into = off ? m_power.data() + size_t(k) * size_t(m_bins) : m_scratch.data();
        transform(values + size_t(k) * size_t(m_scans), into);
        if (first)
            m_valid[size_t(k)] = char(std::isfinite(m_out[0][0]));
        if (!std::isfinite(m_out[0][0]))
            m_valid[size_t(k)] = 0;
        average(k, into);
    }
    if (m_settings.averaging == Averaging::Count) {
        m_ringNext = (m_ringNext + 1) % m_settings.count;
        m_averaged = std::min(m_averaged + 1, m_settings.count);
    } else {
        m_averaged = m_settings.averaging == Averaging::Off ? 1 : m_averaged + 1;
    }
    for (int k = 0; k < m_channels; ++k) {
        convert(k);
        findPeak(k);
    }
    return true;
}

// One channel's windowed transform, as power of the one-sided spectrum in V^2 RMS.
void zq7260fp_fftAnalysis::transform(const double *samples, double *powerOut)
{
    double *const in = m_in.get();
    windowed(samples, m_window.data(), in, m_scans);
    fftw_execute_dft_r2c(m_plan.get(), in, m_out.get());
    // |X[k]| / sum(w) is half the amplitude of a sine at bin k; its RMS is sqrt 2 times that.
    // So the power is 2 |X[k]|^2 / sum(w)^2 between 0 Hz and the Nyquist frequency, and
    // |X[k]|^2 / sum(w)^2 at 0 Hz and at the Nyquist bin of an even size.
    const fftw_complex *const x = m_out.get();
    const double edge = 1.0 / (m_windowSum * m_windowSum);
    const double inner = 2.0 * edge;
    const int last = m_scans % 2 == 0 ? m_bins - 1 : m_bins;
    powerOut[0] = (x[0][0] * x[0][0] + x[0][1] * x[0][1]) * edge;
    powers(x, powerOut, 1, last, inner);
    if (last < m_bins)
        powerOut[last] = (x[last][0] * x[last][0] + x[last][1] * x[last][1]) * edge;
}

void zq7260fp_fftAnalysis::average(int channel, const double *powerNew)
{
    const size_t bins = size_t(m_bins);
    double *const avg = m_power.data() + size_t(channel) * bins;
    switch (m_settings.averaging) {
    case Averaging::Off:
        break; // transformed into avg already
    case Averaging::Exponential:
        if (m_averaged > 0) {
            const double w = m_settings.weight;
            for (size_t k = 0; k < bins; ++k)
                avg[k] += w * (powerNew[k] - avg[k]);
        }
        break;
    case Averaging::Count: {
        // The slot of the oldest acquisition takes the new one; the sum follows. When the ring
        // has come round, the sum is added up again from the slots, so that rounding does not
        // build up over a long run.
        const size_t all = size_t(m_channels) * bins;
        double *const slot = m_ring.data() + size_t(m_ringNext) * all + size_t(channel) * bins;
        double *const sum = m_sum.data() + size_t(channel) * bins;
        const bool full = m_averaged >= m_settings.count;
        if (m_ringNext == m_settings.count - 1 && full) {
            std::copy(powerNew, powerNew + bins, slot);
            std::fill(sum, sum + bins, 0.0);
            for (int s = 0; s < m_settings.count; ++s) {
                const double *const p = m_ring.data() + size_t(s) * all + size_t(channel) * bins;
                for (size_t k = 0; k < bins; ++k)
                    sum[k] += p[k];
            }
        } else {
            for (size_t k = 0; k < bins; ++k) {
                sum[k] += powerNew[k] - (full ? slot[k] : 0.0);
                slot[k] = powerNew[k];
            }
        }
        const int n = std::min(m_averaged + 1, m_settings.count);
        const double scale = 1.0 / n;
        for (size_t k = 0; k < bins; ++k)
            avg[k] = std::max(sum[k] * scale, 0.0);
        break;
    }
    }
}

// The averaged power of a channel in the settings' scale.
void zq7260fp_fftAnalysis::convert(int channel)
{
    const size_t bins = size_t(m_bins);
    const double *const p = m_power.data() + size_t(channel) * bins;
    double *const v = m_values.data() + size_t(channel) * bins;
    if (!m_valid[size_t(channel)]) {
        std::fill(v, v + bins, std::numeric_limits<double>::quiet_NaN());
        return;
    }
    if (m_settings.scale == Scale::VRms)
        toRms(p, v, m_bins);
    else
        toDecibels(p, v, m_bins, MinPower);
}

void zq7260fp_fftAnalysis::findPeak(int channel)
{
    Peak peak;
    const size_t bins = size_t(m_bins);
    const double *const p = m_power.data() + size_t(channel) * bins;
    if (!m_valid[size_t(channel)]) {
        m_peaks[size_t(channel)] = peak;
        return;
    }
    // The peak is the highest local maximum of the magnitudes above 0 Hz (0 Hz and the Nyquist bin
    // of an even size hold half the power of the others, so theirs count twice): a window's lobe
    // about 0 Hz falls from bin 0 and has none, while a sine as low as a bin or two keeps its own,
    // where a search that skipped the lobe's bins would mark a point on the lobe's flank.
    const int last = m_scans % 2 == 0 ? m_bins - 1 : -1;
    const auto level = [p, last](int k) { return k == 0 || k == last ? 2.0 * p[k] : p[k]; };
    // A local maximum under the window's sidelobes against the highest bin (a sine too low to be
    // told from 0 Hz, whose lobe holds the highest bin) is no peak: the highest bin is.
    // The highest bin above 0 Hz is the highest local maximum at once; only when 0 Hz is highest
    // are the others looked through one by one.
    const int inner = last > 0 ? last : m_bins;
    int top = -1;
    double highest = highestOf(p, 1, inner, &top);
    if (last > 0 && level(last) > highest) {
        top = last;
        highest = level(last);
    }
    bool finite = std::isfinite(highest) && std::isfinite(p[0]);
    int best = top;
    if (finite && level(0) > highest) {
        best = -1;
        highest = -1.0;
        for (int k = 1; k < m_bins; ++k) {
            const double here = level(k);
            if (here > highest && here >= level(k - 1) && (k + 1 == m_bins || here >= level(k + 1))) {
                highest = here;
                best = k;
            }
        }
        if (best < 0 || highest < level(0) * sidelobePower(m_settings.window)) {
            best = 0;
            highest = level(0);
        }
    }
    // A power that overflowed (samples near the largest double) is no spectrum either.
    if (!finite) {
        m_valid[size_t(channel)] = 0;
        convert(channel);
    }
    // A channel of zeros has no peak.
    if (!finite || best < 0 || !(highest > MinPower)) {
        m_peaks[size_t(channel)] = peak;
        return;
    }
    const auto magnitude = [p, last](int k) { return std::sqrt(k == 0 || k == last ? 2.0 * p[k] : p[k]); };
    const double centre = magnitude(best);
    const double left = best > 0 ? magnitude(best - 1) : 0.0;
    const double right = best + 1 < m_bins ? magnitude(best + 1) : 0.0;
    const int side = right >= left ? 1 : -1;
    const WindowShape shape(coefficients(m_settings.window));
    const double d = offsetOf(shape, ratioTable(m_settings.window), std::max(left, right) / centre);
    peak.valid = true;
    peak.bin = best;
    peak.frequency = (best + side * d) * m_binWidth;
    peak.rms = std::sqrt(p[best]) / shape.response(d);
    peak.dbv = 20.0 * std::log10(peak.rms);
    m_peaks[size_t(channel)] = peak;
}

bool zq7260fp_fftAnalysis::isValid(int channel) const
{
    return channel >= 0 && channel < m_channels && m_averaged > 0 && m_valid[size_t(channel)];
}

const double *zq7260fp_fftAnalysis::values(int channel) const
{
    if (channel < 0 || channel >= m_channels || m_averaged == 0)
        return nullptr;
    return m_values.data() + size_t(channel) * size_t(m_bins);
}

const double *zq7260fp_fftAnalysis::power(int channel) const
{
    if (channel < 0 || channel >= m_channels || m_averaged == 0)
        return nullptr;
    return m_power.data() + size_t(channel) * size_t(m_bins);
}

zq7260fp_fftAnalysis::Peak zq7260fp_fftAnalysis::peak(int channel) const
{
    if (!isValid(channel))
        return Peak();
    return m_peaks[size_t(channel)];
}

std::vector<double> zq7260fp_fftAnalysis::windowValues(Window window, int size)
{
    std::vector<double> w(size_t(std::max(size, 0)));
    const Coefficients c = coefficients(window);
    for (int n = 0; n < size; ++n) {
        double v = c.a[0];
        double sign = -1.0;
        for (int i = 1; i < c.count; ++i) {
            v += sign * c.a[i] * std::cos(2.0 * M_PI * double(i) * double(n) / double(size));
            sign = -sign;
        }
        w[size_t(n)] = v;
    }
    return w;
}

QString zq7260fp_fftAnalysis::windowName(Window window)
{
    switch (window) {
    case Window::Rectangular:
        return tr("Rectangular");
    case Window::Hann:
        return tr("Hann");
    case Window::Hamming:
        return tr("Hamming");
    case Window::BlackmanHarris:
        return tr("Blackman-Harris");
    case Window::FlatTop:
        return tr("Flat top");
    }
    return QString();
}

QString zq7260fp_fftAnalysis::scaleName(Scale scale)
{
    return scale == Scale::DBV ? tr("dBV") : tr("V RMS");
}

QString zq7260fp_fftAnalysis::scaleUnit(Scale scale)
{
    return scale == Scale::DBV ? QStringLiteral("dBV") : QStringLiteral("V");
}
