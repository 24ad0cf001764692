// Auto Find over simulated systems, each against the floor of the same search without the panel's
// own bookkeeping, measured in the same run: the same library calls (find, open, carrier
// information, attributes, free, close) over the same resources, the network ones in parallel on
// the same number of pool threads, the others on this thread meanwhile.
//  - 300 network carriers of 1000 ms each (the bound is ceil(300 / 128) x 1000 ms); the progress
//    dialog must be up for the whole search;
//  - 1000 and 5000 network carriers that open at once: what is left is the cost of the search
//    itself, the panel's share of it (duplicates, sort, tree) against the libraries' share;
//  - 20 serial resources of 1350 ms in all beside 300 network carriers of 1000 ms (the bound is
//    max(1350, ceil(300 / 128) x 1000) ms).
// Prints "figure | value | floor | ratio" lines, the values in milliseconds (medians of several
// rounds for the searches without delays); the spread of the rounds goes to standard error.
#include "zq5500fp_fc.h"
#include "zq5500fp_fc_select.h"

#include "zqsim.h"
#include "zqtest_card.h"

#include "zq_searchRules.h"

#include <visa.h>
#include <zq5500.h>
#include <zq_records.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProgressDialog>
#include <QThreadPool>
#include <QTimer>
#include <QVector>
#include <QtConcurrent>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

void zq_initResources();

namespace {

void printFigure(const char *figure, double value, double floor)
{
    std::printf("%s | %.0f | %.0f | %.2f\n", figure, value, floor, floor > 0 ? value / floor : 0.0);
    std::fflush(stdout);
}

bool load(const QJsonArray &resources)
{
    QString error;
    const QByteArray text = QJsonDocument(QJsonObject{{"timeScale", 1.0}, {"resources", resources}}).toJson();
    if (!zqsim::loadSystemFromText(text, &error)) {
        std::fprintf(stderr, "system: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

// LXI carriers, each with a card of another model, so that no limit box is shown.
QJsonArray networkCarriers(int count, double openMs)
{
    QJsonArray resources;
    for (int i = 0; i < count; ++i) {
        const QString address = QStringLiteral("10.%1.%2.%3").arg(i / 40000).arg(i / 200 % 200).arg(i % 200 + 1);
        resources.append(QJsonObject{{"descriptor", QStringLiteral("TCPIP0::%1::inst0::INSTR").arg(address)},
                                     {"address", address},
                                     {"openDelayMs", openMs},
                                     {"carrier", QJsonObject{{"model", 5560}, {"slots", QJsonArray{"0xC41C"}}}}});
    }
    return resources;
}

// 20 serial resources of 20 to 115 ms each (1350 ms in all), the first of them a VXI carrier
// with this card, so that the search finds one card.
QJsonArray serialResources(double *sumMs)
{
    QJsonArray resources;
    double sum = 0.0;
    for (int i = 0; i < 20; ++i) {
        const double openMs = 20.0 + 5.0 * i;
        sum += openMs;
        QJsonObject resource{{"descriptor", QStringLiteral("ASRL%1::INSTR").arg(i + 1)}, {"openDelayMs", openMs}};
        if (i == 0) {
            resource = QJsonObject{{"descriptor", QStringLiteral("VXI0::1::INSTR")},
                                   {"slot", 1},
                                   {"openDelayMs", openMs},
                                   {"carrier", QJsonObject{{"model", 5500}, {"slots", QJsonArray{"0xC61E"}}}}};
        }
        resources.append(resource);
    }
    *sumMs = sum;
    return resources;
}

// ---- The floor: the search's library calls and nothing else ----

using Name = std::array<char, VI_FIND_BUFLEN>;

bool isNetwork(const Name &name)
{
    static const char keyword[] = "TCPIP";
    const size_t n = strnlen(name.data(), name.size());
    for (size_t i = 0; i + 5 <= n; ++i) {
        size_t k = 0;
        while (k < 5 && (name[i + k] & ~0x20) == keyword[k])
            ++k;
        if (k == 5)
            return true;
    }
    return false;
}

void bareProbe(ViSession rm, const Name &name)
{
    ViSession vi = 0;
    if (viOpen(rm, name.data(), VI_NULL, zq_searchRules::ProbeOpenTimeout, &vi) < 0)
        return;
    zq5500_carrierHandle handle = {};
    handle.rm = rm;
    if (zq5500_getCarrierInfo(vi, &handle) >= 0) {
        if (handle.info && handle.info->prepare)
            handle.info->prepare(handle.info, 0, 1);
        ViUInt16 interfaceType = 0;
        viGetAttribute(vi, VI_ATTR_INTF_TYPE, &interfaceType);
        if (interfaceType == VI_INTF_TCPIP) {
            char address[256] = {};
            viGetAttribute(vi, VI_ATTR_TCPIP_ADDR, address);
        } else {
            ViInt16 slot = 0;
            viGetAttribute(vi, VI_ATTR_SLOT, &slot);
        }
        zq5500_freeCarrierInfo(&handle);
    }
    viClose(vi);
}

qint64 bareSearchMs()
{
    QElapsedTimer clock;
    clock.start();
    ViSession rm = 0;
    if (viOpenDefaultRM(&rm) != VI_SUCCESS)
        return -1;
    ViFindList list = 0;
    ViUInt32 count = 0;
    Name found = {};
    std::vector<Name> serial;
    std::vector<Name> network;
    if (viFindRsrc(rm, zq_searchRules::ResourceExpression, &list, &count, found.data()) == VI_SUCCESS) {
        int total = 0;
        do {
            (isNetwork(found) ? network : serial).push_back(found);
            ++total;
        } while (--count != 0 && viFindNext(list, found.data()) == VI_SUCCESS);
        viClose(list);
        QThreadPool::globalInstance()->setMaxThreadCount(qMin(total, zq_searchRules::ParallelProbes));
        QFuture<void> parallel = QtConcurrent::map(network, [rm](const Name &name) { bareProbe(rm, name); });
        for (const Name &name : serial)
            bareProbe(rm, name);
        parallel.waitForFinished();
    }
    viClose(rm);
    return clock.elapsed();
}

// ---- The panel's search ----

struct Run
{
    qint64 ms = 0;
    int found = 0;
    qint64 progressShownMs = 0; // how long a visible progress dialog was seen
    qint64 firstSeenMs = -1;
};

Run runAutoFind(zqtest_card *card)
{
    zq5500fp_fcSelect dialog(card, false);
    Run run;
    QElapsedTimer clock;
    qint64 lastTick = -1;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&]() {
        const qint64 now = clock.elapsed();
        auto *progress = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        const bool shown = progress && progress->isVisible();
        if (shown && run.firstSeenMs < 0)
            run.firstSeenMs = now;
        if (shown && lastTick >= 0)
            run.progressShownMs += now - lastTick;
        lastTick = shown ? now : -1;
    });
    watch.start();
    clock.start();
    run.found = dialog.autoFind();
    run.ms = clock.elapsed();
    return run;
}

struct Case
{
    const char *figure;
    QJsonArray resources;
    double boundMs; // what the open delays alone allow; 0 when they are all zero
    int rounds;     // floor and search, one after the other; the medians are printed
};

qint64 median(QVector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// Loads the case's system, then runs the floor and the panel's search on it, round after round.
// The run returned is the one of median length. False when the system could not be loaded.
bool runCase(const Case &c, zqtest_card *card, Run *run, qint64 *floorMs)
{
    if (!load(c.resources))
        return false;
    QVector<qint64> floors;
    QVector<Run> runs;
    QVector<qint64> lengths;
    for (int round = 0; round < c.rounds; ++round) {
        floors.append(bareSearchMs());
        zqsim::resetOpenStatistics();
        runs.append(runAutoFind(card));
        lengths.append(runs.last().ms);
    }
    *floorMs = median(floors);
    const qint64 middle = median(lengths);
    *run = *std::find_if(runs.cbegin(), runs.cend(), [middle](const Run &r) { return r.ms == middle; });
    printFigure(c.figure, double(run->ms), double(*floorMs));
    std::sort(lengths.begin(), lengths.end());
    std::sort(floors.begin(), floors.end());
    std::fprintf(stderr,
                 "%s: %lld ms (floor %lld ms, bound %.0f ms, the panel's own %lld ms; %d rounds, search "
                 "%lld to %lld ms, floor %lld to %lld ms), %d selectable, progress first seen at %lld ms "
                 "and shown for %lld ms, most opens waiting at once %d\n",
                 c.figure, run->ms, *floorMs, c.boundMs, run->ms - *floorMs, c.rounds, lengths.first(), lengths.last(),
                 floors.first(), floors.last(), run->found, run->firstSeenMs, run->progressShownMs,
                 zqsim::maxOverlappingOpens());
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    zq_initResources();
    zqtest_card card;
    int status = 0;

    const double slowOpenMs = 1000.0;
    double serialSumMs = 0.0;
    QJsonArray mixed = serialResources(&serialSumMs);
    for (const QJsonValue resource : networkCarriers(300, slowOpenMs))
        mixed.append(resource);

    // The searches that wait for slow opens are governed by the delays and run once; those that
    // do not are short and scatter with the machine's load, so their medians are taken.
    const Case cases[] = {
        {"autofind_300_network_ms", networkCarriers(300, slowOpenMs), std::ceil(300 / 128.0) * slowOpenMs, 1},
        {"autofind_1000_network_no_delay_ms", networkCarriers(1000, 0.0), 0.0, 9},
        {"autofind_5000_network_no_delay_ms", networkCarriers(5000, 0.0), 0.0, 7},
        {"autofind_20_serial_300_network_ms", mixed, qMax(serialSumMs, std::ceil(300 / 128.0) * slowOpenMs), 1},
    };
    for (const Case &c : cases) {
        Run run;
        qint64 floorMs = 0;
        if (!runCase(c, &card, &run, &floorMs))
            return 1;
        // The progress dialog is up for the whole of a search that waits for slow opens.
        if (c.boundMs > 0) {
            const QByteArray figure = QByteArray(c.figure).replace("_ms", "_progress_shown_ms");
            printFigure(figure.constData(), double(run.progressShownMs), double(run.ms));
        }
        if (c.boundMs > 0 && run.ms > 1.5 * c.boundMs)
            status = 1;
    }
    return status;
}
