// The acquisitions the benchmarks of opening saved data write and read: channels x scans of volts
// at every magnitude, with all their digits, as a card gives them, the same in every run.
#ifndef BENCH_DATA_BENCHACQUISITION_H
#define BENCH_DATA_BENCHACQUISITION_H

#include "zq7260fp_daqRecord.h"

#include <QDateTime>
#include <QString>

#include <cmath>
#include <random>

inline zq7260fp_daqRecord benchAcquisition(int channels, int scans)
{
    zq7260fp_daqRecord r;
    for (int k = 0; k < channels; ++k)
        r.channels.append(k);
    r.scansAsked = scans;
    r.scans = scans;
    r.scanInterval = 1.024e-3;
    r.conversionTime = 5.12e-5;
    r.model = QStringLiteral("7260-AB");
    r.started = QDateTime::currentDateTime();
    std::mt19937_64 random(7260);
    std::uniform_real_distribution<double> volts(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-6, 0);
    r.values.resize(channels * scans);
    for (double &v : r.values)
        v = volts(random) * std::pow(10.0, exponent(random));
    return r;
}

#endif // BENCH_DATA_BENCHACQUISITION_H
