// The floor of 100 acquisitions through zq7260: the same driver calls (open, start-up
// configuration, settings, then per acquisition the scans, start, status until idle, read and
// stop) and the same CSV files from a bare loop. Shared by the bare program and by bench_cli,
// which also runs it in its own process.
#ifndef BENCH_CLI_ZQ7260_BARELOOP_H
#define BENCH_CLI_ZQ7260_BARELOOP_H

#include "zq7260fp_daqRecord.h"
#include "zq7260fp_export.h"
#include "zq7260fp_recorder.h"

#include <visa.h>
#include <zq7260.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>

namespace bench {

constexpr int Acquisitions = 100;
constexpr int Scans = 200;
constexpr int Channels = 4;

// The same calls and files from a bare loop; milliseconds, or -1 when a call fails.
inline double bareLoop(const QString &folder)
{
    QElapsedTimer clock;
    clock.start();
    ViSession vi = VI_NULL;
    if (zq7260_init("VXI0::3::INSTR", 1, 1, 1, &vi) != VI_SUCCESS)
        return -1;
    bool ok = zq7260_setITRI(vi, zq7260_ITRI_SRC_INT) == VI_SUCCESS && zq7260_setNScans(vi, 100) == VI_SUCCESS
              && zq7260_setScanInterval(vi, 1.024e-3) == VI_SUCCESS && zq7260_setChanPattern(vi, 1) == VI_SUCCESS
              && zq7260_setChanPattern(vi, (1u << Channels) - 1) == VI_SUCCESS
              && zq7260_setNScans(vi, Scans) == VI_SUCCESS && zq7260_setScanInterval(vi, 1.024e-3) == VI_SUCCESS
              && zq7260_setConvTime(vi, 5.12e-5) == VI_SUCCESS && zq7260_setITRI(vi, 0) == VI_SUCCESS
              && zq7260_setOTRI(vi, zq7260_OFF, zq7260_OFF, zq7260_OFF) == VI_SUCCESS;
    zq7260fp_daqRecord record;
    record.channels = {0, 1, 2, 3};
    record.scansAsked = Scans;
    record.scanInterval = 1.024e-3;
    record.conversionTime = 5.12e-5;
    record.demo = false;
    record.values.resize(Scans * Channels);
    for (int k = 1; ok && k <= Acquisitions; ++k) {
        ok = zq7260_setNScans(vi, Scans) == VI_SUCCESS && zq7260_startDAQ(vi) == VI_SUCCESS;
        record.started = QDateTime::currentDateTime();
        ViInt32 state = 1, count = 0;
        while (ok && state != 0)
            ok = zq7260_getDAQstatus(vi, &state, &count, nullptr) == VI_SUCCESS;
        ViInt32 scans = 0;
        ok = ok
             && zq7260_readAcquisition(vi, -1, zq7260_GROUP_BY_CHANNEL, nullptr, &scans, record.values.data())
                    == VI_SUCCESS
             && zq7260_stopDAQ(vi) == VI_SUCCESS;
        record.scans = scans;
        record.sequence = k;
        QString error;
        ok = ok
             && zq7260fp_export::saveCsv(QDir(folder).filePath(zq7260fp_recorder::fileName(record.started, k)), record,
                                         &error);
    }
    zq7260_close(vi);
    return ok ? clock.nsecsElapsed() / 1e6 : -1;
}

} // namespace bench

#endif // BENCH_CLI_ZQ7260_BARELOOP_H
