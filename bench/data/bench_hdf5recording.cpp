// A long recording into one HDF5 file: 1000 acquisitions of 26 channels x 630 scans through
// zq7260fp_hdf5Recording (each made durable before the next), against fwrite of the same bytes
// (the volts and the times) with an fsync after each acquisition, the same durability, into a
// file in the same folder; beside it the weakest floor, the same bytes with one fsync at the end.
// The rounds alternate, so both see the same disk.
#include "zq7260fp_hdf5Recording.h"
#include "zq7260fp_daqRecord.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include <unistd.h>

namespace {

constexpr int Acquisitions = 1000;
constexpr int Channels = 26;
constexpr int Scans = 630;
constexpr int Rounds = 5;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

void printFigure(const char *figure, double value, double floor)
{
    std::printf("%s | %.3f | %.3f | %.2f\n", figure, value, floor, floor > 0 ? value / floor : 0.0);
    std::fflush(stdout);
}

// A few acquisitions as the card delivers them, cycled through the recording.
std::vector<zq7260fp_daqRecord> acquisitions()
{
    std::vector<zq7260fp_daqRecord> records;
    std::mt19937_64 random(7260);
    std::normal_distribution<double> noise(0.0, 1e-3);
    for (int i = 0; i < 8; ++i) {
        zq7260fp_daqRecord r;
        for (int id = 0; id < Channels; ++id)
            r.channels.append(id);
        r.scansAsked = r.scans = Scans;
        r.scanInterval = 1.024e-3;
        r.conversionTime = 5.12e-5;
        r.demo = false;
        r.model = QStringLiteral("7260-AB");
        r.descriptor = QStringLiteral("VXI0::5::INSTR");
        r.cardNumber = 2;
        r.started = QDateTime::currentDateTime();
        r.values.resize(Channels * Scans);
        for (int k = 0; k < Channels; ++k) {
            for (int j = 0; j < Scans; ++j)
                r.values[k * Scans + j] = std::sin(0.01 * j + k) * (k + 1) * 0.3 + noise(random);
        }
        records.push_back(r);
    }
    return records;
}

double recordingSeconds(const std::vector<zq7260fp_daqRecord> &records, const QString &path)
{
    QFile::remove(path);
    QElapsedTimer clock;
    clock.start();
    zq7260fp_hdf5Recording recording;
    QString error;
    bool ok = recording.open(path, records.front(), QString(), &error);
    for (int n = 0; ok && n < Acquisitions; ++n)
        ok = recording.append(records[size_t(n) % records.size()], &error);
    ok = ok && recording.close(&error);
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (!ok || recording.acquisitions() != Acquisitions) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return -1;
    }
    return seconds;
}

// The volts and times of each acquisition written with fwrite, each made durable with an fsync
// when eachDurable, else once at the end.
double fwriteSeconds(const std::vector<zq7260fp_daqRecord> &records, const QString &path, bool eachDurable)
{
    std::vector<std::vector<double>> bytes;
    for (const zq7260fp_daqRecord &r : records) {
        std::vector<double> block(r.values.begin(), r.values.end());
        for (int j = 0; j < Scans; ++j)
            block.push_back(r.x(j));
        bytes.push_back(block);
    }
    QFile::remove(path);
    QElapsedTimer clock;
    clock.start();
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return -1;
    for (int n = 0; n < Acquisitions; ++n) {
        const std::vector<double> &block = bytes[size_t(n) % bytes.size()];
        std::fwrite(block.data(), sizeof(double), block.size(), file);
        if (eachDurable) {
            std::fflush(file);
            ::fsync(fileno(file));
        }
    }
    std::fflush(file);
    ::fsync(fileno(file));
    std::fclose(file);
    return clock.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const std::vector<zq7260fp_daqRecord> records = acquisitions();
    const QString h5 = dir.filePath(QStringLiteral("recording.h5"));
    const QString bare = dir.filePath(QStringLiteral("bare.bin"));
    std::vector<double> recording, durable, once;
    for (int round = 0; round < Rounds; ++round) {
        recording.push_back(recordingSeconds(records, h5));
        durable.push_back(fwriteSeconds(records, bare, true));
        once.push_back(fwriteSeconds(records, bare, false));
        if (recording.back() < 0 || durable.back() < 0)
            return 1;
    }
    std::fprintf(stderr, "recording %lld bytes, fwrite %lld bytes\n", QFile(h5).size(), QFile(bare).size());
    const double value = median(recording);
    printFigure("HDF5 recording 1000x26x630 vs fsync each (s)", value, median(durable));
    printFigure("HDF5 recording 1000x26x630 vs one fsync (s)", value, median(once));
    return 0;
}
