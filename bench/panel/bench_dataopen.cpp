// Opening a saved CSV file in the panel as "Open Data..." does once its dialog has closed:
// zq7260fp_dataOpener::open of a file the panel saved, 1 channel of 16382 scans and 26 channels
// of 630 scans, read, plotted with the statistics and drawn (the plot's paint is waited for); the
// plot's points are checked against the values written. Two floors on the same file in the same
// run:
//   bare parse         the file read whole with read(2) and every number of its rows parsed by a
//                      bare loop of std::from_chars, nothing checked or kept by channel;
//   bare parse + plot  that, and the panel's plot of the same record (updatePlot, drawn), what
//                      showing any acquisition costs.
#include "benchacquisition.h"
#include "benchpanel.h"

#include "zq7260fp_dataOpener.h"
#include "zq7260fp_export.h"
#include "zq7260fp_fc.h"
#include "zq7260fp_plotWidget.h"

#include "zq5500fp_app_messages.h"
#include "zq_resources.h"

#include <qwt_plot_curve.h>
#include <qwt_series_data.h>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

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

constexpr int Rounds = 21;

// Every curve of the plot holds the record's values, bit for bit.
bool plotted(const BenchPanel &panel, const zq7260fp_daqRecord &record)
{
    const zq7260fp_plotWidget::Curves curves = panel.plot->curves();
    for (int k = 0; k < record.channelCount(); ++k) {
        const QwtPlotCurve *curve = curves[k];
        if (!curve || curve->dataSize() != size_t(record.scans))
            return false;
        const double *values = record.channelValues(k);
        for (int j = 0; j < record.scans; ++j) {
            const double y = curve->sample(j).y();
            quint64 shown, written;
            std::memcpy(&shown, &y, sizeof shown);
            std::memcpy(&written, values + j, sizeof written);
            if (shown != written)
                return false;
        }
    }
    return true;
}

// The bare parse of the file's rows; the numbers parsed, or -1.
qint64 bareParse(const QByteArray &name, std::vector<char> &text, std::vector<double> &numbers)
{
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
    p = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p))) + 1;
    numbers.clear();
    while (p < end) {
        double value;
        const std::from_chars_result result = std::from_chars(p, end, value);
        numbers.push_back(value);
        p = result.ptr + 1;
    }
    return qint64(numbers.size());
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    zq_initResources();
    zq7260_fc fc;
    zq5500fp_setModelText(fc.modelText());
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    BenchPanel panel(&fc, BenchPanel::Demo{});
    panel.show();
    PaintCounter paints(panel.plot->canvas());
    QApplication::processEvents();

    int status = 0;
    for (const auto &size : {std::make_pair(1, 16382), std::make_pair(26, 630)}) {
        const zq7260fp_daqRecord written = benchAcquisition(size.first, size.second);
        const QString path = dir.filePath(QStringLiteral("open-%1.csv").arg(size.first));
        QString error;
        if (!zq7260fp_export::saveCsv(path, written, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        const qint64 expected = qint64(size.second) * (size.first + 1);
        std::vector<double> open, parse, parsePlot;
        std::vector<char> text;
        std::vector<double> numbers;
        const QByteArray name = QFile::encodeName(path);
        for (int round = 0; round < Rounds; ++round) {
            int before = paints.count;
            QElapsedTimer clock;
            clock.start();
            const bool opened = panel.dataOpener()->open(path, &error);
            bench::waitPainted(paints, before);
            open.push_back(clock.nsecsElapsed() / 1e6);
            if (!opened || !plotted(panel, written)) {
                std::fprintf(stderr, "the file did not open as written: %s\n", qPrintable(error));
                return 1;
            }

            clock.restart();
            if (bareParse(name, text, numbers) != expected)
                return 1;
            parse.push_back(clock.nsecsElapsed() / 1e6);

            before = paints.count;
            clock.restart();
            if (bareParse(name, text, numbers) != expected)
                return 1;
            panel.updatePlot(written);
            bench::waitPainted(paints, before);
            parsePlot.push_back(clock.nsecsElapsed() / 1e6);
        }
        const QByteArray label = QByteArray::number(size.second) + " x " + QByteArray::number(size.first);
        bench::printFigure(("open CSV " + label + " in the panel vs bare parse [ms]").constData(), bench::median(open),
                           bench::median(parse));
        bench::printFigure(("open CSV " + label + " in the panel vs bare parse + plot [ms]").constData(),
                           bench::median(open), bench::median(parsePlot));
    }
    return status;
}
