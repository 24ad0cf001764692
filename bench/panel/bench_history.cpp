// What the history costs a completion: keeping the completed acquisition in a full history of 20
// (which copies exactly its scans out of the read buffer and lets go of the oldest entry), for
// the panel's largest acquisitions (16384 scans of one channel, 630 scans of 26 channels), in the
// read buffer of the card's full size as the acquisition control hands it over. The floor is the
// least a kept copy costs, measured in the same run on the same record: a QVector<double> of the
// same values, allocated, copied with memcpy, and freed again. Each add is checked: 20 entries, the newest
// holding the record's values.
#include "zq7260fp_acquisitionHistory.h"
#include "zq7260fp_daqRecord.h"

#include <QElapsedTimer>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

zq7260fp_daqRecord largest(int channels, int scans)
{
    zq7260fp_daqRecord record;
    for (int c = 0; c < channels; ++c)
        record.channels.append(c);
    record.scansAsked = scans;
    record.scans = scans;
    QVector<double> buffer(zq7260fp_daqRecord::MaxValues);
    for (int i = 0; i < buffer.size(); ++i)
        buffer[i] = std::sin(i * 0.001) * 10.0;
    buffer.resize(channels * scans); // the read buffer keeps its full capacity
    record.values = buffer;
    return record;
}

bool measure(const char *figure, int channels, int scans)
{
    constexpr int Rounds = 2000;
    zq7260fp_daqRecord record = largest(channels, scans);
    zq7260fp_acquisitionHistory history;
    for (int s = 1; s <= history.maxCount(); ++s) {
        record.sequence = s;
        history.add(record, QStringLiteral("Acquisition"));
    }
    std::vector<double> adds;
    std::vector<double> floors;
    QElapsedTimer clock;
    double sink = 0.0;
    for (int round = 0; round < Rounds; ++round) {
        record.sequence = history.maxCount() + 1 + round;
        clock.start();
        const quint64 id = history.add(record, QStringLiteral("Acquisition"));
        adds.push_back(clock.nsecsElapsed() / 1000.0);
        if (id == 0 || history.count() != history.maxCount()
            || history.at(history.count() - 1).record.values != record.values) {
            std::fprintf(stderr, "%s: the history did not keep the acquisition\n", figure);
            return false;
        }

        clock.start();
        {
            const size_t n = size_t(record.values.size());
            std::unique_ptr<double[]> copy(new double[n]);
            std::memcpy(copy.get(), record.values.constData(), n * sizeof(double));
            sink += copy[n - 1];
        }
        floors.push_back(clock.nsecsElapsed() / 1000.0);
    }
    std::printf("%s | %.3f | %.3f | %.2f\n", figure, median(adds), median(floors), median(adds) / median(floors));
    std::fprintf(stderr, "(%g)\n", sink);
    return true;
}

} // namespace

int main()
{
    const bool ok = measure("history add, 16384 x 1, us", 1, 16384) && measure("history add, 630 x 26, us", 26, 630);
    return ok ? 0 : 1;
}
