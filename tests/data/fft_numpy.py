# Computes the spectra that tst_fftnumpy wrote with numpy.fft and compares them: the samples,
# then for each window the powers, the dBV values and the highest bin of every channel. Prints
# the largest differences; exits with 1 and says where when one is beyond rounding.
import sys

import numpy as np

COEFFICIENTS = {
    "rectangular": [1.0],
    "hann": [0.5, 0.5],
    "hamming": [0.54, 0.46],
    "blackman-harris": [0.35875, 0.48829, 0.14128, 0.01168],
    "flat-top": [0.21557895, 0.41663158, 0.277263158, 0.083578947, 0.006947368],
}


def window(name, n):
    # Periodic: a period of n points.
    x = 2 * np.pi * np.arange(n) / n
    w = np.zeros(n)
    for i, a in enumerate(COEFFICIENTS[name]):
        w += (-1) ** i * a * np.cos(i * x)
    return w


def one_sided_power(samples, w):
    n = len(samples)
    spectrum = np.fft.rfft(samples * w)
    power = np.abs(spectrum) ** 2 / np.sum(w) ** 2
    last = len(power) - 1 if n % 2 == 0 else len(power)
    power[1:last] *= 2
    return power


# Just above each window's highest sidelobe, as a ratio of powers (none for the rectangular one).
SIDELOBES = {"rectangular": 0.0, "hann": 1e-3, "hamming": 1e-4, "blackman-harris": 3e-9, "flat-top": 3e-9}


def peak_bins(power, scans, name):
    """The bins that may be the peak: the highest local maximum above 0 Hz of the magnitudes (0 Hz
    and the Nyquist bin of an even size counting twice), or the highest bin when that maximum is
    under the window's sidelobes against it; bins level with it within rounding count too."""
    level = power.copy()
    level[0] *= 2
    if scans % 2 == 0:
        level[-1] *= 2
    last = len(level) - 1
    local = [k for k in range(1, len(level))
             if level[k] >= level[k - 1] and (k == last or level[k] >= level[k + 1])]
    top = float(level.max())
    highest = max((level[k] for k in local), default=-1.0)
    if highest < 0 or highest < top * SIDELOBES[name]:
        return {k for k in range(len(level)) if level[k] >= top * (1 - 1e-9)}
    return {k for k in local if level[k] >= highest * (1 - 1e-9)}


def main(path):
    with open(path) as f:
        lines = [line.split() for line in f if line.strip()]
    channels, scans = int(lines[0][0]), int(lines[0][1])
    samples = np.array([[float(v) for v in lines[1 + k]] for k in range(channels)])
    at = 1 + channels
    failures = []
    report = []
    while at < len(lines):
        name = lines[at][0]
        at += 1
        w = window(name, scans)
        worst_power = worst_db = 0.0
        for k in range(channels):
            power = np.array([float(v) for v in lines[at]])
            dbv = np.array([float(v) for v in lines[at + 1]])
            peak_bin = int(lines[at + 2][0])
            at += 3
            expected = one_sided_power(samples[k], w)
            if len(power) != len(expected):
                failures.append("%s, channel %d: %d bins, numpy has %d" % (name, k, len(power), len(expected)))
                continue
            scale = expected.max()
            dp = np.max(np.abs(power - expected)) / scale
            worst_power = max(worst_power, dp)
            if dp > 1e-12:
                failures.append("%s, channel %d: power differs by %g of the highest" % (name, k, dp))
            # dB where the bin is above the rounding of the transform.
            shown = expected > scale * 1e-12
            expected_db = 10 * np.log10(np.maximum(expected[shown], 1e-30))
            ddb = np.max(np.abs(dbv[shown] - expected_db))
            worst_db = max(worst_db, ddb)
            if ddb > 1e-6:
                failures.append("%s, channel %d: dBV differs by %g dB" % (name, k, ddb))
            expected_bins = peak_bins(expected, scans, name)
            if peak_bin not in expected_bins:
                failures.append("%s, channel %d: the peak is bin %d, numpy's %s" % (name, k, peak_bin, sorted(expected_bins)))
        report.append("%s: power within %.3g of the highest, dBV within %.3g dB" % (name, worst_power, worst_db))
    print("\n".join(report))
    if failures:
        print("\n".join(failures), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
