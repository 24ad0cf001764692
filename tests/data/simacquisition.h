// One channel of a simulated 7260 that carries a known signal: the system is loaded with the
// signal on Ch 1, and Ch 1 alone is acquired at gain 1 (±10 V) through the card driver, as the
// panel reads it.
#ifndef TESTS_DATA_SIMACQUISITION_H
#define TESTS_DATA_SIMACQUISITION_H

#include <zqsim.h>

#include <visa.h>
#include <zq7260.h>

#include <QByteArray>
#include <QString>
#include <QVector>

namespace zqtest {

// scans of Ch 1 interval seconds apart, carrying signal (a YAML flow mapping such as
// "{shape: sine, amplitude: 2, frequency: 50}"); empty, with the reason in *error, when the
// system does not load or a call fails.
inline QVector<double> simulatedChannel(const QByteArray &signal, double interval, int scans, QString *error)
{
    const QByteArray system =
        "timeScale: 0\nresources:\n  - descriptor: VXI0::1::INSTR\n    carrier:\n      model: 5500\n"
        "      slots:\n        - {code: 0xC61E, fifoSize: 1048576, signals: {Ch 1: "
        + signal + "}}\n";
    if (!zqsim::loadSystemFromText(system, error))
        return QVector<double>();
    ViSession vi = 0;
    ViStatus status = zq7260_init("VXI0::1::INSTR", 1, 1, 1, &vi);
    QVector<double> data(scans);
    ViInt32 state = 0, count = 0, read = 0;
    if (status == VI_SUCCESS)
        status = zq7260_setFEconf(vi, 0, 0, 0);
    if (status == VI_SUCCESS)
        status = zq7260_setChanPattern(vi, 1);
    if (status == VI_SUCCESS)
        status = zq7260_setConvTime(vi, 5.12e-5);
    if (status == VI_SUCCESS)
        status = zq7260_setScanInterval(vi, interval);
    if (status == VI_SUCCESS)
        status = zq7260_setNScans(vi, scans);
    if (status == VI_SUCCESS)
        status = zq7260_startDAQ(vi);
    if (status == VI_SUCCESS)
        status = zq7260_getDAQstatus(vi, &state, &count, nullptr);
    if (status == VI_SUCCESS)
        status = zq7260_readAcquisition(vi, -1, zq7260_GROUP_BY_CHANNEL, nullptr, &read, data.data());
    if (vi)
        zq7260_close(vi);
    if (status != VI_SUCCESS || read != scans) {
        if (error)
            *error = QStringLiteral("the simulated acquisition failed: status %1, %2 of %3 scans")
                         .arg(status)
                         .arg(read)
                         .arg(scans);
        return QVector<double>();
    }
    return data;
}

} // namespace zqtest

#endif // TESTS_DATA_SIMACQUISITION_H
