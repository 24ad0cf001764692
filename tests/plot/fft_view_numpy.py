# Computes with numpy.fft the spectrum of an acquisition the panel saved as CSV, as the panel's
# saved spectrum CSV says it was computed (its window and scale), and compares the two: every
# bin's frequency, and every shown channel's values. Exits with 1, saying where, when they differ
# beyond rounding.
import sys

import numpy as np

COEFFICIENTS = {
    "Rectangular": [1.0],
    "Hann": [0.5, 0.5],
    "Hamming": [0.54, 0.46],
    "Blackman-Harris": [0.35875, 0.48829, 0.14128, 0.01168],
    "Flat top": [0.21557895, 0.41663158, 0.277263158, 0.083578947, 0.006947368],
}


def read_csv(path):
    fields = {}
    rows = []
    header = None
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("# "):
                key, _, value = line[2:].partition(": ")
                fields[key] = value
            elif header is None:
                header = line.split(",")
            elif line:
                rows.append([float(v) for v in line.split(",")])
    return fields, header, np.array(rows)


def window(name, n):
    x = 2 * np.pi * np.arange(n) / n
    w = np.zeros(n)
    for i, a in enumerate(COEFFICIENTS[name]):
        w += (-1) ** i * a * np.cos(i * x)
    return w


def main(data_path, spectrum_path):
    _, data_header, data = read_csv(data_path)
    fields, header, spectrum = read_csv(spectrum_path)
    failures = []
    n = data.shape[0]
    if int(fields["scans"]) != n:
        failures.append("the spectrum is of %s scans, the data has %d" % (fields["scans"], n))
    interval = data[1, 0] - data[0, 0]
    freq = np.fft.rfftfreq(n, float(fields["scan interval [s]"]))
    if spectrum.shape[0] != len(freq):
        failures.append("%d bins, numpy has %d" % (spectrum.shape[0], len(freq)))
        print("\n".join(failures), file=sys.stderr)
        return 1
    if np.max(np.abs(spectrum[:, 0] - freq)) > 1e-9 * freq[-1]:
        failures.append("the frequencies differ")
    if abs(interval - float(fields["scan interval [s]"])) > 1e-12:
        failures.append("the data's times are %g s apart, the spectrum says %s" % (interval, fields["scan interval [s]"]))
    w = window(fields["window"], n)
    dbv = fields["scale"] == "dBV"
    report = []
    for c, name in enumerate(header[1:], start=1):
        channel = name.rsplit(" [", 1)[0]
        column = data_header.index(channel + " [V]")
        power = np.abs(np.fft.rfft(data[:, column] * w)) ** 2 / np.sum(w) ** 2
        last = len(power) - 1 if n % 2 == 0 else len(power)
        power[1:last] *= 2
        if dbv:
            shown = power > power.max() * 1e-12
            expected = 10 * np.log10(power[shown])
            got = spectrum[shown, c]
            worst = np.max(np.abs(got - expected))
            report.append("%s: dBV within %.3g dB" % (name, worst))
            if worst > 1e-6:
                failures.append("%s differs by %g dB" % (name, worst))
        else:
            expected = np.sqrt(power)
            worst = np.max(np.abs(spectrum[:, c] - expected)) / expected.max()
            report.append("%s: V RMS within %.3g of the highest" % (name, worst))
            if worst > 1e-9:
                failures.append("%s differs by %g of the highest" % (name, worst))
    print("\n".join(report))
    if failures:
        print("\n".join(failures), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
