#include "zq7260fp_measurements.h"

#include <cmath>
#include <limits>

namespace {

// Where a level is crossed between scan j - 1 (value a) and scan j (value b), in x units.
double crossingAt(int j, double a, double b, double level, double interval)
{
    return (double(j - 1) + (level - a) / (b - a)) * interval;
}

enum class State { Unknown, Low, High };

// The crossings of the mean with hysteresis: the periods from the first rising crossing to the
// last, and the time spent above the mean in them.
void periodsOf(const double *v, int count, double interval, double mean, double hysteresis, zq7260fp_measurements *m)
{
    const double upper = mean + hysteresis;
    const double lower = mean - hysteresis;
    State state = State::Unknown;
    double up = 0.0, down = 0.0; // the last crossings of the mean each way
    double firstRising = 0.0, lastRising = 0.0, risingAt = 0.0;
    int rising = 0;
    double high = 0.0;        // above the mean in the whole periods so far
    double pendingHigh = 0.0; // in the period begun at the last rising crossing
    bool fallen = false;      // that period's falling crossing has come
    for (int j = 0; j < count; ++j) {
        const double b = v[j];
        if (j > 0) {
            const double a = v[j - 1];
            if (a < mean && b >= mean)
                up = crossingAt(j, a, b, mean, interval);
            else if (a >= mean && b < mean)
                down = crossingAt(j, a, b, mean, interval);
        }
        switch (state) {
        case State::Unknown:
            state = b < lower ? State::Low : b > upper ? State::High : State::Unknown;
            break;
        case State::Low:
            if (b > upper) {
                state = State::High;
                if (rising == 0)
                    firstRising = up;
                else if (fallen)
                    high += pendingHigh;
                lastRising = risingAt = up;
                ++rising;
                fallen = false;
            }
            break;
        case State::High:
            if (b < lower) {
                state = State::Low;
                if (rising > 0) {
                    pendingHigh = down - risingAt;
                    fallen = true;
                }
            }
            break;
        }
    }
    m->periods = rising > 0 ? rising - 1 : 0;
    if (m->periods < zq7260fp_measurements::MinPeriods)
        return;
    const double span = lastRising - firstRising;
    if (!(span > 0.0))
        return;
    m->period = span / m->periods;
    m->frequency = 1.0 / *m->period;
    m->dutyCycle = high / span;
}

// The edges from 10 % to 90 % of the way between low and high, and back.
void edgesOf(const double *v, int count, double interval, double low, double high, zq7260fp_measurements *m)
{
    const double l10 = low + 0.1 * (high - low);
    const double l90 = low + 0.9 * (high - low);
    State state = State::Unknown;
    double up10 = 0.0, down90 = 0.0;
    double rises = 0.0, falls = 0.0;
    for (int j = 0; j < count; ++j) {
        const double b = v[j];
        const double a = j > 0 ? v[j - 1] : b;
        if (j > 0 && a < l10 && b >= l10)
            up10 = crossingAt(j, a, b, l10, interval);
        if (j > 0 && a > l90 && b <= l90)
            down90 = crossingAt(j, a, b, l90, interval);
        switch (state) {
        case State::Unknown:
            state = b < l10 ? State::Low : b > l90 ? State::High : State::Unknown;
            break;
        case State::Low:
            // The first sample above 90 %: the one before it was at or below 90 %, or the state
            // would be High.
            if (b > l90) {
                rises += crossingAt(j, a, b, l90, interval) - up10;
                ++m->risingEdges;
                state = State::High;
            }
            break;
        case State::High:
            if (b < l10) {
                falls += crossingAt(j, a, b, l10, interval) - down90;
                ++m->fallingEdges;
                state = State::Low;
            }
            break;
        }
    }
    if (m->risingEdges > 0)
        m->riseTime = rises / m->risingEdges;
    if (m->fallingEdges > 0)
        m->fallTime = falls / m->fallingEdges;
}

} // namespace

zq7260fp_measurements zq7260fp_measurements::measure(const double *values, int count, double interval)
{
    zq7260fp_measurements m;
    if (!values || count < 2 || !(interval > 0.0) || !std::isfinite(interval))
        return m;
    double sum = 0.0;
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (int j = 0; j < count; ++j) {
        const double v = values[j];
        if (!std::isfinite(v))
            return m;
        sum += v;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    const double mean = sum / count;
    double squares = 0.0;
    for (int j = 0; j < count; ++j) {
        const double d = values[j] - mean;
        squares += d * d;
    }
    // Values near the largest double may add up beyond it: then nothing is measured.
    if (!std::isfinite(mean) || !std::isfinite(squares))
        return m;
    m.acRms = std::sqrt(squares / count);
    // A constant, or one whose steps are the rounding of its value, has no edges nor periods.
    const double peakToPeak = high - low;
    if (!(peakToPeak > 1e-12 * std::max(std::fabs(low), std::fabs(high))) || !std::isfinite(peakToPeak))
        return m;
    periodsOf(values, count, interval, mean, Hysteresis * peakToPeak, &m);
    edgesOf(values, count, interval, low, high, &m);
    return m;
}

QString zq7260fp_measurements::notAvailableText()
{
    return QString(QChar(0x2013));
}

QString zq7260fp_measurements::text(const std::optional<double> &value, int precision)
{
    return value ? QString::number(*value, 'g', precision) : notAvailableText();
}
