// zq7260 against its floors, measured in the same run:
// - 100 acquisitions of 200 scans of 4 channels through the zq7260 process, into a folder of CSV
//   files, against the same driver calls (open, start-up configuration, settings, then per
//   acquisition the scans, start, status until idle, read and stop) and the same CSV files from a
//   bare loop in this process, on a simulated card that acquires at once (timeScale 0);
// - zq7260 --version as a whole process against a bare QCoreApplication program.
// Each figure is the best of five runs. Prints "figure | value | floor | ratio" lines.
#include "zq7260fp_daqRecord.h"
#include "zq7260fp_export.h"
#include "zq7260fp_recorder.h"

#include <visa.h>
#include <zq7260.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QVector>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Acquisitions = 100;
constexpr int Scans = 200;
constexpr int Channels = 4;

const char *const System = "timeScale: 0\n"
                           "resources:\n"
                           "  - {descriptor: \"VXI0::3::INSTR\", slot: 3, carrier: {model: 5500, slots: [0xC61E]}}\n";

// Milliseconds of one run of program with arguments; -1 when it fails.
double runProcess(const QString &program, const QStringList &arguments, const QString &system)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZQ_SIM_SYSTEM"), system);
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    return clock.nsecsElapsed() / 1e6;
}

// The same calls and files from a bare loop; milliseconds, or -1 when a call fails.
double bareLoop(const QString &folder)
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
            ok = zq7260_getDAQstatus(vi, &state, &count, NULL) == VI_SUCCESS;
        ViInt32 scans = 0;
        ok =
            ok
            && zq7260_readAcquisition(vi, -1, zq7260_GROUP_BY_CHANNEL, NULL, &scans, record.values.data()) == VI_SUCCESS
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

void row(const char *figure, double value, double floor)
{
    std::printf("%s | %.1f ms | %.1f ms | %.2f\n", figure, value, floor, floor > 0 ? value / floor : 0.0);
}

} // namespace

int main()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString system = dir.filePath(QStringLiteral("system.yaml"));
    QFile file(system);
    if (!file.open(QIODevice::WriteOnly) || file.write(System) < 0)
        return 1;
    file.close();
    qputenv("ZQ_SIM_SYSTEM", system.toLocal8Bit());

    double cli = 1e300, bare = 1e300, version = 1e300, bareVersion = 1e300;
    for (int round = 0; round < 5; ++round) {
        const QString cliFolder = dir.filePath(QStringLiteral("cli%1/").arg(round));
        const QString bareFolder = dir.filePath(QStringLiteral("bare%1").arg(round));
        QDir().mkpath(cliFolder);
        QDir().mkpath(bareFolder);
        const double c = runProcess(QStringLiteral(ZQ7260_PATH),
                                    {QStringLiteral("-d"), QStringLiteral("VXI0::3::INSTR"), QStringLiteral("-q"),
                                     QStringLiteral("-c"), QStringLiteral("channels=1-4:scans=%1").arg(Scans),
                                     QStringLiteral("--acquisitions"), QString::number(Acquisitions),
                                     QStringLiteral("-o"), cliFolder},
                                    system);
        const double b = bareLoop(bareFolder);
        // The state checked: both wrote every acquisition.
        if (c < 0 || b < 0 || QDir(cliFolder).entryList(QDir::Files).size() != Acquisitions
            || QDir(bareFolder).entryList(QDir::Files).size() != Acquisitions) {
            std::fprintf(stderr, "a run failed (cli %.1f, bare %.1f)\n", c, b);
            return 1;
        }
        cli = std::min(cli, c);
        bare = std::min(bare, b);
        const double v = runProcess(QStringLiteral(ZQ7260_PATH), {QStringLiteral("--version")}, system);
        const double f = runProcess(QStringLiteral(ZQ_BARE_PATH), {QStringLiteral("--version")}, system);
        if (v < 0 || f < 0)
            return 1;
        version = std::min(version, v);
        bareVersion = std::min(bareVersion, f);
    }
    row("zq7260: 100 acquisitions (200 scans x 4 channels) to CSV", cli, bare);
    row("zq7260 --version, whole process", version, bareVersion);
    return 0;
}
