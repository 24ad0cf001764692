// Auto Find over simulated systems whose resources are slow to open:
//  - 300 network carriers of 1000 ms each, probed in parallel by at most 128 threads, against the
//    ideal ceil(300 / 128) x 1000 ms; the progress dialog must be up for the whole parallel part;
//  - 20 serial resources probed one after another, against the sum of their open times.
// Prints "figure | value | floor | ratio" lines.
#include "zq5500fp_fc.h"
#include "zq5500fp_fc_select.h"

#include "zqsim.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProgressDialog>
#include <QTimer>

#include <cmath>
#include <cstdio>

void zq_initResources();

namespace {

class BenchCard : public zq5500fp_genFC
{
public:
    BenchCard() : zq5500fp_genFC(0x7260) {}
    bool isSupported(ViUInt16 code) const override { return code == 0xC61E; }
    QString description() const override { return QString(); }
    QString copyright() const override { return QString(); }
    QString version() const override { return QString(); }
    QString driverRevision() const override { return QString(); }
    QString errorText(ViStatus) const override { return QString(); }
    ViStatus open(const char *, const ViInt16 *, ViUInt16, ViUInt16, ViSession *) override { return VI_ERROR_NSUP_OPER; }
    ViStatus close(ViSession) override { return VI_SUCCESS; }
};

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

struct Run
{
    qint64 ms = 0;
    int found = 0;
    qint64 progressShownMs = 0; // how long a visible progress dialog was seen
    qint64 firstSeenMs = -1;
};

Run runAutoFind(BenchCard *card)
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

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    zq_initResources();
    BenchCard card;
    int status = 0;

    // 300 LXI carriers, each with a card of another model, so that no limit box is shown.
    {
        const int carriers = 300;
        const double openMs = 1000.0;
        QJsonArray resources;
        for (int i = 0; i < carriers; ++i) {
            const QString address = QStringLiteral("10.1.%1.%2").arg(i / 200).arg(i % 200 + 1);
            resources.append(QJsonObject{{"descriptor", QStringLiteral("TCPIP0::%1::inst0::INSTR").arg(address)},
                                         {"address", address},
                                         {"openDelayMs", openMs},
                                         {"carrier", QJsonObject{{"model", 5560}, {"slots", QJsonArray{"0xC41C"}}}}});
        }
        if (!load(resources))
            return 1;
        zqsim::resetOpenStatistics();
        const Run run = runAutoFind(&card);
        const double ideal = std::ceil(carriers / 128.0) * openMs;
        printFigure("autofind_300_lxi_ms", double(run.ms), ideal);
        // The dialog is up from the end of the (empty) serial part to the end of the parallel one.
        printFigure("autofind_300_lxi_progress_shown_ms", double(run.progressShownMs), ideal);
        std::fprintf(stderr, "300 LXI: %lld ms, %d selectable, progress first seen at %lld ms, "
                             "most opens waiting at once %d\n",
                     run.ms, run.found, run.firstSeenMs, zqsim::maxOverlappingOpens());
        if (run.ms > 1.15 * ideal)
            status = 1;
    }

    // 20 serial resources of 20 to 115 ms each, one of them a carrier with this card.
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
        if (!load(resources))
            return 1;
        const Run run = runAutoFind(&card);
        printFigure("autofind_20_serial_ms", double(run.ms), sum);
        std::fprintf(stderr, "20 serial: %lld ms, %d selectable\n", run.ms, run.found);
    }
    return status;
}
