// The magnitude spectrum of each channel of equally spaced acquisitions, averaged over repeated
// acquisitions, with the highest peak of each channel.
//
// Each channel's scans are multiplied by the window and transformed by FFTW (real to complex, a
// plan per size from zq7260fp_fftPlans). The bins run from 0 Hz to the Nyquist frequency of the
// scan interval in steps of 1 / (scans x interval). Every window is used in its periodic form
// (w[n] for n = 0..N-1 of a period of N), the form of spectral analysis, whose sum is exactly N
// times its first coefficient.
//
// The amplitude is corrected for the window's coherent gain (the sum of the window), so a sine
// centred on a bin reads its own RMS value with every window: a sine of amplitude A reads A / sqrt 2
// V RMS, 20 log10(A / sqrt 2) dBV. The bins between 0 Hz and the Nyquist frequency carry the power
// of their negative twin as well (the one-sided spectrum); 0 Hz and the Nyquist bin of an even size
// have no twin. A sine between two bins reads low by the window's scalloping loss: up to 3.9 dB
// with the rectangular window, 1.4 dB with Hann, 1.8 dB with Hamming, 0.8 dB with Blackman-Harris
// and below 0.01 dB with the flat top, which is the window for reading amplitudes; the peak's
// interpolation (peak()) takes most of that loss back for the other windows.
//
// Averaging is of the power (V^2) of each bin, never of dB values, so noise averages to its true
// power and a steady sine keeps its amplitude.
#ifndef DATA_ZQ7260FP_FFTANALYSIS_H
#define DATA_ZQ7260FP_FFTANALYSIS_H

#include "zq7260fp_fftPlans.h"

#include <QCoreApplication>
#include <QString>

#include <vector>

class zq7260fp_fftAnalysis
{
    Q_DECLARE_TR_FUNCTIONS(zq7260fp_fftAnalysis)

public:
    enum class Window {
        Rectangular,
        Hann,           // 0.5 - 0.5 cos
        Hamming,        // 0.54 - 0.46 cos
        BlackmanHarris, // the 4-term window of sidelobes below -92 dB
        FlatTop,        // the 5-term flat top, for amplitudes
    };
    enum class Scale {
        DBV,  // dB re 1 V RMS
        VRms, // volts RMS
    };
    enum class Averaging {
        Off,         // each acquisition on its own
        Count,       // the mean power of the last count acquisitions
        Exponential, // power = power + weight x (new power - power), from the first acquisition on
    };

    struct Settings
    {
        Window window = Window::FlatTop;
        Scale scale = Scale::DBV;
        Averaging averaging = Averaging::Off;
        int count = 8;        // acquisitions of Averaging::Count, 1..MaxAverageCount
        double weight = 0.25; // of Averaging::Exponential, more than 0 and at most 1

        bool operator==(const Settings &other) const;
        bool operator!=(const Settings &other) const { return !(*this == other); }
    };

    // The highest peak of a channel, above the bins that 0 Hz leaks into (see peak()).
    struct Peak
    {
        bool valid = false;
        int bin = -1;         // the highest local maximum above 0 Hz
        double frequency = 0; // Hz, interpolated between bins
        double dbv = 0;       // interpolated amplitude, dB re 1 V RMS
        double rms = 0;       // the same in volts RMS
        // The amplitude in scale: dbv or rms.
        double value(Scale scale) const { return scale == Scale::DBV ? dbv : rms; }
    };

    static constexpr int MaxAverageCount = 256;
    // What Averaging::Count may keep: the powers of count acquisitions of every bin of every
    // channel (64 MiB of doubles).
    static constexpr qint64 MaxAveragedValues = qint64(1) << 23;
    // The lowest power shown, 1e-30 V^2 (-300 dBV): 0 V^2 has no dB value.
    static constexpr double MinPower = 1e-30;

    zq7260fp_fftAnalysis() = default;
    explicit zq7260fp_fftAnalysis(const Settings &settings);

    // Why settings cannot be used; empty when they can.
    static QString settingsError(const Settings &settings);
    // Sets the settings; false, with the reason in *error, for ones settingsError() refuses. A
    // change of window or averaging starts the averages again; a change of scale only converts
    // what is there.
    bool setSettings(const Settings &settings, QString *error = nullptr);
    const Settings &settings() const { return m_settings; }

    // Adds one acquisition: channels x scans values grouped by channel (values[k x scans + j] is
    // channel k at scan j), scans interval seconds apart. Another number of channels or scans or
    // another interval than the acquisitions before starts the averages again. False, with the
    // reason in *error and the spectrum left as it was, for fewer than 2 scans, no channel, an
    // interval that is not a positive number, more than zq7260fp_fftPlans::MaxSize scans or an
    // average too large to keep. A channel with samples that are not finite numbers has no
    // spectrum until its averages start again (isValid(k) false, its values NaN).
    bool add(const double *values, int channels, int scans, double interval, QString *error = nullptr);
    // Forgets the acquisitions added: no spectrum until the next add().
    void reset();
    // With quick planning on, a new size never waits for FFTW to measure its plan: the spectrum
    // runs an estimated plan until the measured one, made on a planning thread, is ready, and
    // takes it at the next add() (zq7260fp_fftPlans::quickPlan). Off at first: every size is
    // measured before its first spectrum.
    void setQuickPlanning(bool on) { m_quickPlanning = on; }
    // Whether the plan in use is the measured one.
    bool usesMeasuredPlan() const { return m_plan && m_measuredPlan; }

    int channelCount() const { return m_channels; }
    int scans() const { return m_scans; }
    double interval() const { return m_interval; }
    // Bins of each channel, scans / 2 + 1; 0 before an acquisition.
    int binCount() const { return m_bins; }
    // Hz from one bin to the next: 1 / (scans x interval).
    double binWidth() const { return m_binWidth; }
    double frequency(int bin) const { return bin * m_binWidth; }
    // The Nyquist frequency, 1 / (2 x interval): the end of the axis.
    double nyquist() const { return m_interval > 0 ? 0.5 / m_interval : 0.0; }
    // Acquisitions in the averages now (1 with averaging off; up to count with Count).
    int averagedCount() const { return m_averaged; }

    bool isValid(int channel) const;
    // binCount() values of a channel in the settings' scale; null outside the channels.
    const double *values(int channel) const;
    // binCount() powers (V^2 RMS) of a channel, averaged; null outside the channels.
    const double *power(int channel) const;
    // The highest bin from the window's first bin free of 0 Hz on: a window of K cosine terms
    // spreads a constant over bins 0..K-1 and no further (rectangular 1, Hann and Hamming 2,
    // Blackman-Harris 4, flat top 5), so the peak of a signal with an offset is its own. The
    // frequency and amplitude are refined with the window's own transform: the ratio of the
    // higher neighbour's magnitude to the highest one's gives the sine's offset from the bin,
    // and the window's response at that offset the amplitude the bin lost. For a sine alone the
    // frequency is within a hundredth of a bin and the amplitude within 0.01 dB with every
    // window (0.002 bins and 0.003 dB with the rectangular, which is the worst). Invalid for a
    // channel without spectrum or without any power.
    Peak peak(int channel) const;

    // The window of size points, periodic.
    static std::vector<double> windowValues(Window window, int size);
    static QString windowName(Window window);
    static QString scaleName(Scale scale);
    // The unit of a scale: "dBV" or "V".
    static QString scaleUnit(Scale scale);

private:
    bool prepare(int channels, int scans, double interval, QString *error);
    void transform(const double *samples, double *powerOut);
    void average(int channel, const double *powerNew);
    void convert(int channel);
    void findPeak(int channel);

    Settings m_settings;
    int m_channels = 0;
    int m_scans = 0;
    int m_bins = 0;
    double m_interval = 0.0;
    double m_binWidth = 0.0;
    int m_averaged = 0;

    zq7260fp_fftPlans::Plan m_plan;
    bool m_quickPlanning = false;
    bool m_measuredPlan = true;
    zq7260fp_fftPlans::RealArray m_in;
    zq7260fp_fftPlans::ComplexArray m_out;
    std::vector<double> m_window;
    double m_windowSum = 0.0;

    std::vector<double> m_power;   // channels x bins, averaged
    std::vector<double> m_values;  // channels x bins, in the scale
    std::vector<double> m_scratch; // one channel's power of the acquisition being added
    std::vector<char> m_valid;     // per channel
    std::vector<Peak> m_peaks;     // per channel

    // Averaging::Count: the last count powers of every channel in a ring, and their sum.
    std::vector<double> m_ring; // count x channels x bins
    std::vector<double> m_sum;  // channels x bins
    int m_ringNext = 0;         // the slot the next acquisition takes
};

#endif // DATA_ZQ7260FP_FFTANALYSIS_H
