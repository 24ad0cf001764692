// A long recording into one HDF5 file: 1000 acquisitions of 26 channels x 630 scans through
// zq7260fp_hdf5Recording, which makes each one durable before the next (the library's flush, then
// an fsync), against fwrite of the same bytes (the volts and the times) into a file in the same
// folder, in three forms of the floor:
// - an fsync after each acquisition: the same durability as the recording, which survives a
//   power cut or a crash of the system with every acquisition before the one being written;
// - an fflush after each acquisition: what survives a kill -9 of the process (the bytes are in
//   the system's page cache) but not a power cut;
// - one fsync at the end, the weakest.
// Every floor ends with an fsync, as the recording's close does. The rounds alternate, so all
// see the same disk. The recording syncs each acquisition because an HDF5 file's metadata is
// not journaled: after a power cut, writes the system had not put on the disk can leave the
// whole file unreadable, not only its last acquisition. The first figure is the comparison of
// like with like.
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

enum class Durability { SyncEach, FlushEach, SyncOnce };

// The volts and times of each acquisition written with fwrite, then made durable as durability
// says; an fsync at the end.
double fwriteSeconds(const std::vector<zq7260fp_daqRecord> &records, const QString &path, Durability durability)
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
    bool ok = true;
    for (int n = 0; n < Acquisitions; ++n) {
        const std::vector<double> &block = bytes[size_t(n) % bytes.size()];
        ok = std::fwrite(block.data(), sizeof(double), block.size(), file) == block.size() && ok;
        if (durability != Durability::SyncOnce)
            ok = std::fflush(file) == 0 && ok;
        if (durability == Durability::SyncEach)
            ok = ::fsync(fileno(file)) == 0 && ok;
    }
    ok = std::fflush(file) == 0 && ::fsync(fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    return ok ? clock.nsecsElapsed() / 1e9 : -1;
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
    std::vector<double> recording, synced, flushed, once;
    for (int round = 0; round < Rounds; ++round) {
        recording.push_back(recordingSeconds(records, h5));
        synced.push_back(fwriteSeconds(records, bare, Durability::SyncEach));
        flushed.push_back(fwriteSeconds(records, bare, Durability::FlushEach));
        once.push_back(fwriteSeconds(records, bare, Durability::SyncOnce));
        if (recording.back() < 0 || synced.back() < 0 || flushed.back() < 0 || once.back() < 0)
            return 1;
    }
    std::fprintf(stderr, "recording %lld bytes, fwrite %lld bytes\n", QFile(h5).size(), QFile(bare).size());
    const double value = median(recording);
    printFigure("HDF5 recording 1000x26x630 vs fwrite+fsync each, same durability (s; goal <= 1.3)", value,
                median(synced));
    printFigure("HDF5 recording 1000x26x630 vs fwrite+fflush each, kill -9 only (s)", value, median(flushed));
    printFigure("HDF5 recording 1000x26x630 vs fwrite, one fsync (s)", value, median(once));
    std::fprintf(stderr,
                 "The recording syncs every acquisition (it must survive a power cut, not only a kill -9), so the "
                 "first figure compares like with like; its extra time is the HDF5 library's work and the sync of "
                 "its metadata blocks, scattered over the file, beside the data.\n");
    return 0;
}
