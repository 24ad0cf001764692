// Long runs through the real panel and the real card search, measuring what they leave behind:
// the memory in use and counts of every kind of object a run creates (curves, dialogs, timers,
// tree items, threads, simulator sessions, QObjects). Shared by the soak test, which runs briefly,
// and the soak benchmark, which runs the full length and prints the figures.
#ifndef TESTS_SUPPORT_ZQSOAK_H
#define TESTS_SUPPORT_ZQSOAK_H

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

namespace zqtest {

// Memory in use: the heap (malloc'ed and mmap'ed blocks in use, from mallinfo2) and the resident
// set (from /proc/self/statm), in bytes.
struct Memory
{
    qint64 heapBytes = 0;
    qint64 rssBytes = 0;
};
Memory memoryInUse();
int threadCount(); // threads of this process, from /proc/self/status

// glibc keeps a few freed blocks of each size per thread (its tcache) and counts them as in use,
// which makes the heap figure wander by up to some 200 KiB. Run with
// GLIBC_TUNABLES=glibc.malloc.tcache_count=0 (as CTest and the benchmark do) for exact counts.
constexpr char ExactHeapTunables[] = "glibc.malloc.tcache_count=0";
bool exactHeapCounts();
// How far the heap may wander after the warm-up without anything growing: 32 KiB with exact
// counts (a reading may catch a transient block, and Qt's queues keep the capacity of their
// longest length once reached), 256 KiB otherwise.
qint64 heapAllowance();

// QObjects alive in this process, counted from the first call on (through QtCore's object hooks,
// the ones debugging tools use). Counts are only meaningful as differences.
qint64 liveObjects();

// Named counts of what a run may leave behind; equal censuses mean nothing was left.
using Census = QMap<QString, qint64>;
// "name: a -> b" for every count that differs.
QStringList censusChanges(const Census &before, const Census &after);
QString censusText(const Census &census);

struct Result
{
    int runs = 0;
    int warmUp = 0;
    Memory atFirst;  // after the first run
    Memory atWarmUp; // after the warm-up runs
    Memory atEnd;    // after the last run
    Census censusAtWarmUp;
    Census censusAtEnd;
    Census censusAfterClose; // once the panel or dialog is gone (and before it was built)
    Census censusBeforeOpen;
    static constexpr int TraceEvery = 50;
    QVector<qint64> heapTrace; // the heap in use after every TraceEvery runs
    double msPerRun = 0.0;     // after the warm-up
    QStringList problems;      // runs that did not go as they should, the first few

    qint64 heapGrowth() const { return atEnd.heapBytes - atWarmUp.heapBytes; }
    qint64 rssGrowth() const { return atEnd.rssBytes - atWarmUp.rssBytes; }
    // Heap growth per run after the warm-up, in bytes.
    double heapGrowthPerRun() const;
};

// Counts from ZQ_SOAK_FULL: the brief count unless it is set to 1.
bool fullLength();

// Acquisitions on a panel connected through Auto Find to a simulated one-card system (timeScale
// 0): started with the continuous acquisition button, in blocks of ten on the clock divider and
// ten on the software trigger (set in the DAQ dialog, pulsed with "Input Trigger"), completed
// by the poll timer and plotted on the shown window.
Result soakAcquisitions(int runs, int warmUp);
// The same acquisitions made with the driver calls alone, no panel: the floor of the time per
// acquisition, in ms.
double driverAcquisitionMs(int runs);

// Auto Find over a system of 50 resources: VXI carriers, LXI carriers with no open delay, serial
// and GPIB resources that are no carriers; each run searches again in the same selection dialog.
Result soakAutoFind(int runs, int warmUp);
// The simulated system's share of one search: find, open, query and free every resource, in ms.
double systemSearchMs(int runs);

} // namespace zqtest

#endif // TESTS_SUPPORT_ZQSOAK_H
