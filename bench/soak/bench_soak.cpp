// 1000 acquisitions through the panel on a simulated card and 200 Auto Find runs over 50
// simulated resources, after warm-ups of 20 each: how much the heap and the resident set grew,
// what was left behind, and the time of a run against the simulator's own share of it.
// Prints "figure | value | floor | ratio" lines; the details go to standard error. Fails when
// anything was left behind or the heap grew.
#include "zqsoak.h"

#include "zq5500fp_app_messages.h"
#include "zq7260fp_fc.h"
#include "zq_resources.h"

#include <QApplication>
#include <QByteArray>
#include <QTest>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

void printFigure(const char *figure, double value, double floor, int decimals = 0)
{
    if (floor > 0)
        std::printf("%s | %.*f | %.*f | %.2f\n", figure, decimals, value, decimals, floor, value / floor);
    else
        std::printf("%s | %.*f | 0 | -\n", figure, decimals, value);
    std::fflush(stdout);
}

void describe(const char *what, const zqtest::Result &result)
{
    std::fprintf(stderr, "%s: %d runs, %d of warm-up, %.3f ms per run\n", what, result.runs, result.warmUp,
                 result.msPerRun);
    std::fprintf(stderr,
                 "  heap %lld / %lld / %lld bytes (first run / warm-up / end), resident %lld / %lld / %lld KiB\n",
                 result.atFirst.heapBytes, result.atWarmUp.heapBytes, result.atEnd.heapBytes,
                 result.atFirst.rssBytes / 1024, result.atWarmUp.rssBytes / 1024, result.atEnd.rssBytes / 1024);
    std::fprintf(stderr, "  at the end: %s\n", qPrintable(zqtest::censusText(result.censusAtEnd)));
    for (const QString &problem : result.problems)
        std::fprintf(stderr, "  problem: %s\n", qPrintable(problem));
}

// Everything that must hold after a soak; says what does not.
bool sound(const char *what, const zqtest::Result &result)
{
    bool ok = result.problems.isEmpty();
    for (const QString &change : zqtest::censusChanges(result.censusAtWarmUp, result.censusAtEnd)) {
        std::fprintf(stderr, "%s: left behind: %s\n", what, qPrintable(change));
        ok = false;
    }
    if (result.heapGrowth() > zqtest::heapAllowance()) {
        std::fprintf(stderr, "%s: the heap grew by %lld bytes\n", what, result.heapGrowth());
        ok = false;
    }
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    // Exact heap figures need glibc's per-thread cache off, which only the environment at start
    // can do: the benchmark starts itself again with it.
    if (!zqtest::exactHeapCounts()) {
        QByteArray tunables = qgetenv("GLIBC_TUNABLES");
        tunables += (tunables.isEmpty() ? "" : ":") + QByteArray(zqtest::ExactHeapTunables);
        qputenv("GLIBC_TUNABLES", tunables);
        execv("/proc/self/exe", argv);
        std::fprintf(stderr, "cannot restart with GLIBC_TUNABLES=%s; heap figures are approximate\n",
                     tunables.constData());
    }
    QApplication app(argc, argv);
    zq_initResources();
    zq5500fp_setModelText(zq7260_fc().modelText());
    const int acquisitions = 1000;
    const int searches = 200;
    const int warmUp = 20;

    const zqtest::Result acq = zqtest::soakAcquisitions(acquisitions, warmUp);
    const double driverMs = zqtest::driverAcquisitionMs(acquisitions);
    describe("acquisitions", acq);
    const qint64 acqLeft = zqtest::censusChanges(acq.censusAtWarmUp, acq.censusAtEnd).size();
    printFigure("soak_1000_acq_heap_growth_kb", acq.heapGrowth() / 1024.0, 0, 1);
    printFigure("soak_acq_heap_growth_per_acq_bytes", acq.heapGrowthPerRun(), 0, 1);
    printFigure("soak_1000_acq_rss_growth_kb", acq.rssGrowth() / 1024.0, 0);
    printFigure("soak_1000_acq_leftover_kinds", double(acqLeft), 0);
    printFigure("soak_acq_us", acq.msPerRun * 1000.0, driverMs * 1000.0);

    const zqtest::Result find = zqtest::soakAutoFind(searches, warmUp);
    const double systemMs = zqtest::systemSearchMs(searches);
    describe("Auto Find", find);
    const qint64 findLeft = zqtest::censusChanges(find.censusAtWarmUp, find.censusAtEnd).size();
    printFigure("soak_200_autofind_heap_growth_kb", find.heapGrowth() / 1024.0, 0, 1);
    printFigure("soak_autofind_heap_growth_per_run_bytes", find.heapGrowthPerRun(), 0, 1);
    printFigure("soak_200_autofind_rss_growth_kb", find.rssGrowth() / 1024.0, 0);
    printFigure("soak_200_autofind_leftover_kinds", double(findLeft), 0);
    printFigure("soak_autofind_50_resources_us", find.msPerRun * 1000.0, systemMs * 1000.0);

    // A helper of the panel tests that failed says so through QtTest.
    const bool helpersOk = !QTest::currentTestFailed();
    if (!helpersOk)
        std::fprintf(stderr, "a panel test helper failed\n");
    const bool ok = sound("acquisitions", acq) && sound("Auto Find", find) && helpersOk;
    return ok ? 0 : 1;
}
