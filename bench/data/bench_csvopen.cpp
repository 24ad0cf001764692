// Opening a CSV file as "Open Data..." does: zq7260fp_csvReader::read of a file the panel saved,
// 1 channel of 16382 scans and 26 channels of 630 scans, into an acquisition record whose values
// are checked against those written, bit for bit. The floor, in the same run on the same file:
// the file read whole with read(2) and every number of its rows parsed with a bare loop of
// std::from_chars into one array, nothing checked, nothing kept by channel.
#include "benchacquisition.h"
#include "zq7260fp_csvReader.h"
#include "zq7260fp_daqRecord.h"
#include "zq7260fp_export.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int Rounds = 41;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool sameValues(const zq7260fp_daqRecord &read, const zq7260fp_daqRecord &written)
{
    return read.channels == written.channels && read.scans == written.scans
           && read.values.size() == written.values.size()
           && std::memcmp(read.values.constData(), written.values.constData(),
                          sizeof(double) * size_t(written.values.size()))
                  == 0;
}

double openMs(const QString &path, const zq7260fp_daqRecord &written)
{
    std::vector<double> times;
    for (int round = 0; round < Rounds; ++round) {
        zq7260fp_daqRecord read;
        QString error;
        QElapsedTimer clock;
        clock.start();
        const bool ok = zq7260fp_csvReader::read(path, &read, &error);
        times.push_back(clock.nsecsElapsed() / 1e6);
        if (!ok || !sameValues(read, written)) {
            std::fprintf(stderr, "the file did not read back: %s\n", qPrintable(error));
            return -1;
        }
    }
    return median(times);
}

// The bare parse: the file read whole, the '#' lines and the header row skipped, then every
// number up to the end by std::from_chars, a comma or line end after each.
double floorMs(const QString &path, qint64 expectedNumbers)
{
    const QByteArray name = QFile::encodeName(path);
    std::vector<double> times;
    std::vector<char> text;
    std::vector<double> numbers;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        struct stat status;
        if (fd < 0 || ::fstat(fd, &status) != 0)
            return -1;
        text.resize(size_t(status.st_size));
        size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n <= 0)
                break;
            got += size_t(n);
        }
        ::close(fd);
        const char *p = text.data();
        const char *const end = p + got;
        while (p < end && *p == '#')
            p = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p))) + 1;
        p = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p))) + 1; // the header row
        numbers.clear();
        numbers.reserve(size_t(expectedNumbers));
        while (p < end) {
            double value;
            const std::from_chars_result result = std::from_chars(p, end, value);
            numbers.push_back(value);
            p = result.ptr + 1;
        }
        times.push_back(clock.nsecsElapsed() / 1e6);
        if (qint64(numbers.size()) != expectedNumbers) {
            std::fprintf(stderr, "the floor parsed %zu numbers, not %lld\n", numbers.size(), expectedNumbers);
            return -1;
        }
    }
    return median(times);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    int status = 0;
    for (const auto &size : {std::make_pair(1, 16382), std::make_pair(26, 630)}) {
        const zq7260fp_daqRecord written = benchAcquisition(size.first, size.second);
        const QString path = dir.filePath(QStringLiteral("open.csv"));
        QString error;
        if (!zq7260fp_export::saveCsv(path, written, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        const double open = openMs(path, written);
        const double floor = floorMs(path, qint64(size.second) * (size.first + 1));
        if (open < 0 || floor < 0) {
            status = 1;
            continue;
        }
        std::printf("open CSV %d x %d (%lld bytes) [ms] | %.3f | %.3f | %.2f\n", size.second, size.first,
                    QFile(path).size(), open, floor, open / floor);
    }
    return status;
}
