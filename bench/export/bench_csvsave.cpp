// Saving an acquisition as CSV, as "Save Data..." does once its dialog has closed: 26 channels of
// 630 scans and 1 channel of 16382 scans of a demo acquisition, through QSaveFile into a file,
// against a bare fprintf("%.17g") loop writing the same doubles in the same layout to a file in
// the same folder; beside it the strongest floor, the same text made with std::to_chars and
// written with one fwrite.
#include "benchpanel.h"

#include "zq7260fp_daqConfigWidget.h"
#include "zq7260fp_export.h"
#include "zq7260fp_fc.h"

#include "zq5500fp_app_messages.h"
#include "zq_resources.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <charconv>
#include <cstdio>
#include <vector>

namespace {

constexpr int Rounds = 21;

// One demo acquisition of channels x scans, completed as the user sees it.
zq7260fp_daqRecord acquisition(BenchPanel *panel, int channels, int scans)
{
    // The dialog as the user sets it: all channels, or channel 1 alone.
    panel->daqPanel->clrAllCh();
    if (channels == zq7260fp_daqConfigWidget::ChannelCount) {
        panel->daqPanel->selAllCh();
    } else {
        for (QCheckBox *box : panel->daqPanel->findChildren<QCheckBox *>()) {
            if (box->text() == QLatin1String("Ch 1"))
                box->click();
        }
    }
    panel->daqPanel->scans->setValue(scans);
    panel->startContButton->click();
    panel->pollTimer->stop();
    panel->startContButton->click(); // stopped during the wait: a full simulated set
    panel->timerCallback();
    QApplication::processEvents();
    return panel->lastAcquisition();
}

double saveMs(const zq7260fp_daqRecord &record, const QString &path)
{
    std::vector<double> times;
    for (int round = 0; round < Rounds; ++round) {
        QFile::remove(path);
        QElapsedTimer clock;
        clock.start();
        QString error;
        if (!zq7260fp_export::saveCsv(path, record, &error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    return bench::median(times);
}

// The same rows of the same doubles with fprintf, into a plain file.
double fprintfMs(const zq7260fp_daqRecord &record, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    std::vector<double> times;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        FILE *file = std::fopen(name.constData(), "w");
        if (!file)
            return 0;
        for (int j = 0; j < record.scans; ++j) {
            std::fprintf(file, "%.17g", record.x(j));
            for (int k = 0; k < record.channelCount(); ++k)
                std::fprintf(file, ",%.17g", record.values[k * record.scans + j]);
            std::fputc('\n', file);
        }
        std::fclose(file);
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    return bench::median(times);
}

// The same rows made with std::to_chars in one buffer, written with one fwrite.
double toCharsMs(const zq7260fp_daqRecord &record, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    std::vector<double> times;
    std::vector<char> text(size_t(record.scans) * size_t(record.channelCount() + 1) * 26 + 16);
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        char *p = text.data();
        char *const end = text.data() + text.size();
        for (int j = 0; j < record.scans; ++j) {
            p = std::to_chars(p, end, record.x(j)).ptr;
            for (int k = 0; k < record.channelCount(); ++k) {
                *p++ = ',';
                p = std::to_chars(p, end, record.values[k * record.scans + j]).ptr;
            }
            *p++ = '\n';
        }
        FILE *file = std::fopen(name.constData(), "w");
        if (!file)
            return 0;
        std::fwrite(text.data(), 1, size_t(p - text.data()), file);
        std::fclose(file);
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    return bench::median(times);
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
    QApplication::processEvents();

    struct Case { const char *figure; const char *strongest; int channels; int scans; };
    const Case cases[] = {
        {"CSV save, 26 channels x 630 scans (ms)", "CSV save vs to_chars + fwrite, 26 x 630", 26, 630},
        {"CSV save, 1 channel x 16382 scans (ms)", "CSV save vs to_chars + fwrite, 1 x 16382", 1, 16382}};
    for (const Case &c : cases) {
        const zq7260fp_daqRecord record = acquisition(&panel, c.channels, c.scans);
        if (record.scans != c.scans || record.channelCount() != c.channels) {
            std::fprintf(stderr, "the acquisition has %d x %d, not %d x %d\n", record.channelCount(), record.scans,
                         c.channels, c.scans);
            return 1;
        }
        const QString saved = dir.filePath("saved.csv");
        const QString bare = dir.filePath("bare.csv");
        saveMs(record, saved); // warm-up of the page cache and the allocator
        fprintfMs(record, bare);
        const double floor = fprintfMs(record, bare);
        const double strongest = toCharsMs(record, bare);
        const double value = saveMs(record, saved);
        bench::printFigure(c.figure, value, floor);
        bench::printFigure(c.strongest, value, strongest);
    }
    return 0;
}
