// The simulated system's search and opens, as the panel's Auto Find makes them, over 300, 1000 and
// 5000 network carriers that answer at once: the search, then for each resource the open, the
// carrier information, its operation and free, and the close. The floor of each size is the
// smallest size's time scaled up in proportion, so a ratio near 1 says the cost per resource stays
// the same (a look-up that searched the list would give a ratio growing with the size).
// Prints "figure | value | floor | ratio" lines.
#include "zqsim.h"

#include <visa.h>
#include <zq5500.h>
#include <zq_records.h>

#include <QByteArray>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QByteArray systemOf(int carriers)
{
    QByteArray text = "timeScale: 0\nresources:\n";
    for (int i = 0; i < carriers; ++i) {
        const QByteArray address = "10." + QByteArray::number(i / 65536) + "." + QByteArray::number(i / 256 % 256) + "."
                                   + QByteArray::number(i % 256);
        text += "  - {descriptor: \"TCPIP0::" + address + "::inst0::INSTR\", address: " + address
                + ", carrier: {model: 5560, slots: [0, 0xC61E]}}\n";
    }
    return text;
}

// One search with every resource probed; the number probed, or -1.
int searchAndProbe()
{
    ViSession rm = 0;
    if (viOpenDefaultRM(&rm) != VI_SUCCESS)
        return -1;
    ViFindList list = 0;
    ViUInt32 count = 0;
    char name[VI_FIND_BUFLEN];
    std::vector<QByteArray> names;
    ViStatus status = viFindRsrc(rm, "?*INSTR", &list, &count, name);
    while (status == VI_SUCCESS) {
        names.emplace_back(name);
        if (names.size() >= count)
            break;
        status = viFindNext(list, name);
    }
    int probed = 0;
    for (const QByteArray &n : names) {
        ViSession vi = 0;
        if (viOpen(rm, n.constData(), VI_NULL, 0, &vi) != VI_SUCCESS)
            continue;
        zq5500_carrierHandle handle = {};
        handle.rm = rm;
        if (zq5500_getCarrierInfo(vi, &handle) == VI_SUCCESS) {
            handle.info->prepare(handle.info, 0, 1);
            probed += handle.info->data->slotCount > 0;
            zq5500_freeCarrierInfo(&handle);
        }
        viClose(vi);
    }
    viClose(list);
    viClose(rm);
    return probed;
}

// The median of several runs, in microseconds.
double medianUs(int carriers)
{
    QString error;
    if (!zqsim::loadSystemFromText(systemOf(carriers), &error)) {
        std::fprintf(stderr, "system: %s\n", qPrintable(error));
        return -1;
    }
    std::vector<double> runs;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer clock;
        clock.start();
        if (searchAndProbe() != carriers)
            return -1;
        runs.push_back(clock.nsecsElapsed() / 1e3);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

} // namespace

int main()
{
    const int sizes[] = {300, 1000, 5000};
    const double base = medianUs(sizes[0]);
    if (base <= 0)
        return 1;
    for (const int n : sizes) {
        const double us = n == sizes[0] ? base : medianUs(n);
        if (us <= 0)
            return 1;
        const double floor = base * n / sizes[0];
        std::printf("simulated search, %d carriers opened (us) | %.0f | %.0f | %.2f\n", n, us, floor, us / floor);
        std::fflush(stdout);
    }
    return 0;
}
