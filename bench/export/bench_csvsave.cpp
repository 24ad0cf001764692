// Saving an acquisition as CSV, as "Save Data..." does once its dialog has closed: 26 channels of
// 630 scans and 1 channel of 16382 scans of a demo acquisition, through saveCsv into a file. The
// floors write the very bytes that saveCsv writes (checked in the run; a floor that writes other
// text fails the benchmark), made by the fastest bare means: the comment lines and the header row
// copied as they are, every number by std::to_chars into one buffer. Both floors write into the
// same folder:
//   fsync + rename  the buffer written to a temporary file with write(2), its data synced with
//                   fdatasync(2) and the file renamed over the final name, as a safe save must
//                   (QSaveFile syncs so too: a stronger sync here would flatter the save);
//   plain write     the buffer written with one fwrite to the final name, nothing synced: what a
//                   save costs that can lose the file.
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

#include <fcntl.h>
#include <unistd.h>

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

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

double saveMs(const zq7260fp_daqRecord &record, const QString &path)
{
    std::vector<double> times;
    for (int round = 0; round < Rounds; ++round) {
        QFile::remove(path);
        QElapsedTimer clock;
        clock.start();
        QString error;
        if (!zq7260fp_export::saveCsv(path, record, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return -1;
        }
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    return bench::median(times);
}

// The floors' text: the product's comment lines and header row as they are, then the rows made
// with std::to_chars.
class BareText
{
public:
    explicit BareText(const zq7260fp_daqRecord &record)
        : m_record(record)
    {
        // Everything up to the end of the first line that is not a comment: the header row.
        const QByteArray whole = zq7260fp_export::csv(record);
        int at = 0;
        while (at < whole.size() && whole.at(at) == '#')
            at = whole.indexOf('\n', at) + 1;
        m_head = whole.left(whole.indexOf('\n', at) + 1);
        m_text.resize(size_t(m_head.size()) + size_t(record.scans) * size_t(record.channelCount() + 1) * 25 + 16);
    }

    // Makes the text into the buffer; its length.
    size_t make()
    {
        char *p = m_text.data();
        char *const end = m_text.data() + m_text.size();
        std::copy(m_head.constBegin(), m_head.constEnd(), p);
        p += m_head.size();
        const int count = m_record.channelCount();
        for (int j = 0; j < m_record.scans; ++j) {
            p = std::to_chars(p, end, m_record.x(j)).ptr;
            for (int k = 0; k < count; ++k) {
                *p++ = ',';
                p = std::to_chars(p, end, m_record.values[k * m_record.scans + j]).ptr;
            }
            *p++ = '\n';
        }
        return size_t(p - m_text.data());
    }

    const char *data() const { return m_text.data(); }

private:
    const zq7260fp_daqRecord &m_record;
    QByteArray m_head;
    std::vector<char> m_text;
};

bool writeFd(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// The text written to a temporary file beside path, synced, and renamed to path.
double syncedMs(const zq7260fp_daqRecord &record, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const QByteArray temporary = name + ".tmp";
    BareText text(record);
    std::vector<double> times;
    for (int round = 0; round < Rounds; ++round) {
        QFile::remove(path);
        QElapsedTimer clock;
        clock.start();
        const size_t size = text.make();
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0)
            return -1;
        const bool written = writeFd(fd, text.data(), size) && ::fdatasync(fd) == 0;
        if (::close(fd) != 0 || !written || std::rename(temporary.constData(), name.constData()) != 0)
            return -1;
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    return bench::median(times);
}

// The text written with one fwrite straight to path, not synced.
double plainMs(const zq7260fp_daqRecord &record, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    BareText text(record);
    std::vector<double> times;
    for (int round = 0; round < Rounds; ++round) {
        QFile::remove(path);
        QElapsedTimer clock;
        clock.start();
        const size_t size = text.make();
        FILE *file = std::fopen(name.constData(), "w");
        if (!file)
            return -1;
        const bool written = std::fwrite(text.data(), 1, size, file) == size;
        if (std::fclose(file) != 0 || !written)
            return -1;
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

    struct Case
    {
        const char *synced;
        const char *plain;
        int channels;
        int scans;
    };
    const Case cases[] = {{"CSV save 26 x 630 (ms), same bytes + fdatasync + rename",
                           "CSV save 26 x 630 (ms), same bytes, plain write", 26, 630},
                          {"CSV save 1 x 16382 (ms), same bytes + fdatasync + rename",
                           "CSV save 1 x 16382 (ms), same bytes, plain write", 1, 16382}};
    for (const Case &c : cases) {
        const zq7260fp_daqRecord record = acquisition(&panel, c.channels, c.scans);
        if (record.scans != c.scans || record.channelCount() != c.channels) {
            std::fprintf(stderr, "the acquisition has %d x %d, not %d x %d\n", record.channelCount(), record.scans,
                         c.channels, c.scans);
            return 1;
        }
        const QString saved = dir.filePath("saved.csv");
        const QString synced = dir.filePath("synced.csv");
        const QString plain = dir.filePath("plain.csv");
        // Warm-up of the page cache and the allocator; then every floor must have written what
        // the save wrote, byte for byte.
        if (saveMs(record, saved) < 0 || syncedMs(record, synced) < 0 || plainMs(record, plain) < 0) {
            std::fprintf(stderr, "a file in %s could not be written\n", qPrintable(dir.path()));
            return 1;
        }
        const QByteArray product = readAll(saved);
        if (product.isEmpty() || readAll(synced) != product || readAll(plain) != product) {
            std::fprintf(stderr, "the floors of %d x %d do not write the bytes saveCsv writes\n", c.channels, c.scans);
            return 1;
        }
        std::fprintf(stderr, "%d x %d: %lld bytes written by each\n", c.channels, c.scans, qint64(product.size()));
        // Interleaved, so that a disk that slows down meanwhile moves all of them alike.
        std::vector<double> value, syncedFloor, plainFloor;
        for (int pass = 0; pass < 3; ++pass) {
            value.push_back(saveMs(record, saved));
            syncedFloor.push_back(syncedMs(record, synced));
            plainFloor.push_back(plainMs(record, plain));
        }
        bench::printFigure(c.synced, bench::median(value), bench::median(syncedFloor));
        bench::printFigure(c.plain, bench::median(value), bench::median(plainFloor));
    }
    return 0;
}
