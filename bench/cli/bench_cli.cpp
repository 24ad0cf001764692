// zq7260 against its floors, measured in the same run:
// - 100 acquisitions of 200 scans of 4 channels through the zq7260 process, into a folder of CSV
//   files, against the same driver calls (open, start-up configuration, settings, then per
//   acquisition the scans, start, status until idle, read and stop) and the same CSV files from a
//   bare loop (zq7260_bareLoop.h), on a simulated card that acquires at once (timeScale 0). The
//   floor is that loop as a whole process too, a program that links only the driver and the CSV
//   writer; the same loop in this process is printed beside it, without a program's start;
// - zq7260 --version as a whole process against a bare QCoreApplication program, in turns.
// Each figure is the best of nine runs. Prints "figure | value | floor | ratio" lines.
#include "zq7260_bareLoop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QVector>

#include <algorithm>
#include <cstdio>

namespace {

using bench::Acquisitions;
using bench::Scans;

// The best of so many runs: the files are synced, and a disk shared with other work answers
// unevenly.
constexpr int Rounds = 9;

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

    double cli = 1e300, bareProcess = 1e300, bare = 1e300, version = 1e300, bareVersion = 1e300;
    for (int round = 0; round < Rounds; ++round) {
        const QString cliFolder = dir.filePath(QStringLiteral("cli%1/").arg(round));
        const QString bareProcessFolder = dir.filePath(QStringLiteral("bareProcess%1").arg(round));
        const QString bareFolder = dir.filePath(QStringLiteral("bare%1").arg(round));
        const QStringList folders = {cliFolder, bareProcessFolder, bareFolder};
        for (const QString &folder : folders)
            QDir().mkpath(folder);
        // zq7260 and its floor in turns, each as often after the other.
        double c = -1, p = -1;
        const auto runCli = [&]() {
            c = runProcess(QStringLiteral(ZQ7260_PATH),
                           {QStringLiteral("-d"), QStringLiteral("VXI0::3::INSTR"), QStringLiteral("-q"),
                            QStringLiteral("-c"), QStringLiteral("channels=1-4:scans=%1").arg(Scans),
                            QStringLiteral("--acquisitions"), QString::number(Acquisitions), QStringLiteral("-o"),
                            cliFolder},
                           system);
        };
        const auto runBareProcess = [&]() {
            p = runProcess(QStringLiteral(ZQ_BARE_LOOP_PATH), {bareProcessFolder}, system);
        };
        if (round % 2 == 0) {
            runCli();
            runBareProcess();
        } else {
            runBareProcess();
            runCli();
        }
        const double b = bench::bareLoop(bareFolder);
        // The state checked: each wrote every acquisition.
        bool written = true;
        for (const QString &folder : folders)
            written = written && QDir(folder).entryList(QDir::Files).size() == Acquisitions;
        if (c < 0 || p < 0 || b < 0 || !written) {
            std::fprintf(stderr, "a run failed (cli %.1f, bare process %.1f, bare %.1f)\n", c, p, b);
            return 1;
        }
        cli = std::min(cli, c);
        bareProcess = std::min(bareProcess, p);
        bare = std::min(bare, b);
        // In turns, each as often after the other: the first program to start after the synced
        // files of the acquisitions finds the machine busier.
        for (int turn = 0; turn < 4; ++turn) {
            double v = -1, f = -1;
            const auto runVersion = [&]() {
                v = runProcess(QStringLiteral(ZQ7260_PATH), {QStringLiteral("--version")}, system);
            };
            const auto runBare = [&]() {
                f = runProcess(QStringLiteral(ZQ_BARE_PATH), {QStringLiteral("--version")}, system);
            };
            if (turn % 2 == 0) {
                runBare();
                runVersion();
            } else {
                runVersion();
                runBare();
            }
            if (v < 0 || f < 0)
                return 1;
            version = std::min(version, v);
            bareVersion = std::min(bareVersion, f);
        }
    }
    row("zq7260: 100 acquisitions (200 scans x 4 channels) to CSV", cli, bareProcess);
    // Beside it, the same loop in this process, which starts no program and loads nothing.
    row("zq7260: 100 acquisitions to CSV, bare loop in process", cli, bare);
    row("zq7260 --version, whole process", version, bareVersion);
    return 0;
}
