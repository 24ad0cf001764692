// The poll tick while recorded files are written: a simulated card repeats acquisitions of 26
// channels x 630 scans with recording to a folder on, the real poll timer ticking every
// millisecond so that ticks fall while the worker writes the last acquisition's file. The tick
// (from its timer event to the end of its slots) is compared with the same tick of a run without
// recording.
//
// Every tick of the recording run is set against the tick at the same place in the run without
// recording: the same acquisition of the run and the same tick of it, or its completing tick. The
// ticks of a recorded file are the completing tick that handed it over and the ticks that fell
// while it was written. The first file a process writes can cost more than the others (the
// worker thread, the folder and the file system's first allocations), so its slowest tick is
// reported apart, against the median of the same files' slowest ticks without recording. The
// steady state is the files after it: the median of their slowest ticks, and the median and 90th
// percentile of the ticks while they were written (not their one slowest tick, which a single
// preemption of the process decides). The run goes on until enough ticks have fallen while a
// file was written. A warm-up run without recording comes first, so that the first completions
// of the process fall into neither run; then six runs with recording, each followed by one
// without.
//
// With --hdf5 (or built as bench_recordtick_hdf5) the recording goes into one HDF5 file per run with recording instead,
// appended to on the recorder's thread: the "files" are then the acquisitions appended, the first one the one that
// creates the file.
#include "benchpanel.h"

#include "zq7260fp_dataControls.h"
#include "zq7260fp_daqConfigWidget.h"
#include "zq7260fp_fc.h"
#include "zq7260fp_recorder.h"

#include "zqsim.h"

#include "zq5500fp_app_messages.h"
#include "zq_resources.h"

#include <QApplication>
#include <QByteArray>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdio>
#include <vector>

namespace {

constexpr int WarmUpAcquisitions = 3;
constexpr int Pairs = 6;             // runs with recording, each followed by one without
constexpr int Acquisitions = 36;     // at least, with recording
constexpr int MaxAcquisitions = 900; // at most, while too few ticks fell during a write
constexpr int SteadyTicks = 150;     // ticks during the files after the first, at least

// An acquisition takes 630 x 1.024 ms x 0.05, about 32 ms.
const char OneCard[] = R"({"timeScale": 0.05, "resources": [
    {"descriptor": "VXI0::5::INSTR", "slot": 5, "carrier": {"model": 5500, "slots": [0, "0xC61E"]}}]})";

// Times each tick of a timer from its timer event to the end of the slots connected before it.
class TickClock : public QObject
{
public:
    explicit TickClock(QTimer *timer)
        : QObject(timer)
    {
        timer->installEventFilter(this);
        connect(timer, &QTimer::timeout, this, [this]() { ended(clock.nsecsElapsed() / 1e3); });
    }
    std::function<void(double us)> ended = [](double) {};
    std::function<void()> began = []() {};
    QElapsedTimer clock;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Timer) {
            began();
            clock.start();
        }
        return QObject::eventFilter(watched, event);
    }
};

// One tick: which acquisition of the run it belongs to and which tick of it it was (both from
// 1), its time, and which file of the run was being written when it began (from 1; 0 when none
// was). The completing tick of acquisition n hands over file n.
struct Tick
{
    int acquisition = 0;
    int index = 0;
    double us = 0;
    int write = 0;
    bool completing = false;
};

struct Run
{
    std::vector<Tick> ticks;
    int completed = 0;
};

// Repeats acquisitions with the real timer at 1 ms and notes every tick, until at least
// acquisitions have completed and enough(ticks) holds, or the limit is reached.
template<typename Enough>
Run repeatRun(BenchPanel *panel, int acquisitions, int limitAcquisitions, Enough enough)
{
    Run run;
    zq7260fp_recorder *recorder = panel->dataControls()->recorder();
    Tick current;
    int index = 0;
    int written = 0;
    auto *tickClock = new TickClock(panel->pollTimer);
    tickClock->began = [&]() {
        current = Tick();
        current.acquisition = run.completed + 1;
        current.index = ++index;
        current.write = recorder->isBusy() ? written + 1 : 0;
    };
    tickClock->ended = [&](double us) {
        current.us = us;
        run.ticks.push_back(current);
    };
    const auto started = QObject::connect(panel, &zq7260fp_App::acquisitionStarted, panel, [&]() {
        panel->pollTimer->setInterval(1);
        index = 0;
    });
    const auto count = QObject::connect(panel, &zq7260fp_App::acquisitionCompleted, panel, [&]() {
        ++run.completed;
        current.completing = true;
    });
    const auto files = QObject::connect(recorder, &zq7260fp_recorder::written, panel, [&]() { ++written; });

    panel->dataControls()->repeatBox->setChecked(true);
    panel->startContButton->click();
    QElapsedTimer limit;
    limit.start();
    while ((run.completed < acquisitions || !enough(run.ticks)) && run.completed < limitAcquisitions
           && limit.elapsed() < 120000)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    panel->startContButton->click();
    while (panel->pollTimer->isActive() && limit.elapsed() < 130000)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    recorder->waitIdle();
    panel->dataControls()->repeatBox->setChecked(false);

    QObject::disconnect(started);
    QObject::disconnect(count);
    QObject::disconnect(files);
    delete tickClock;
    if (run.completed < acquisitions)
        std::fprintf(stderr, "only %d acquisitions completed\n", run.completed);
    return run;
}

// The times of the ticks that pass the test.
template<typename Test>
std::vector<double> times(const std::vector<Tick> &ticks, Test test)
{
    std::vector<double> v;
    for (const Tick &t : ticks) {
        if (test(t))
            v.push_back(t.us);
    }
    return v;
}

// The ticks of a recording run set against the ticks at the same places (the same acquisition of
// the run, the same tick of it, or its completing tick) of the run without recording: the first
// ticks of an acquisition do more (the counter and the lamp change), and the completing one most.
struct Matched
{
    std::vector<double> us;
    std::vector<double> plainUs;
};

class Places
{
public:
    explicit Places(const std::vector<Tick> &plain)
    {
        for (const Tick &t : plain)
            m_us.insert(key(t), t.us);
    }

    // The ticks that pass the test, each with its match; those without one are left out.
    template<typename Test>
    Matched match(const std::vector<Tick> &ticks, Test test) const
    {
        Matched m;
        for (const Tick &t : ticks) {
            const auto it = m_us.constFind(key(t));
            if (test(t) && it != m_us.constEnd()) {
                m.us.push_back(t.us);
                m.plainUs.push_back(it.value());
            }
        }
        return m;
    }

private:
    // A completing tick matches the completing tick of the same acquisition, wherever it fell.
    static qint64 key(const Tick &t) { return qint64(t.acquisition) << 32 | quint32(t.completing ? 0 : t.index); }
    QHash<qint64, double> m_us;
};

void add(Matched *to, const Matched &m)
{
    to->us.insert(to->us.end(), m.us.begin(), m.us.end());
    to->plainUs.insert(to->plainUs.end(), m.plainUs.begin(), m.plainUs.end());
}

// The ticks of one recorded file: the completing tick that handed it over, and the ticks that
// fell while it was written.
bool ofFile(const Tick &t, int file)
{
    return t.completing ? t.acquisition == file : t.write == file;
}

double maxOf(const std::vector<double> &v)
{
    return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
}

// The value below which the fraction p of the values lie (the nearest rank).
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const size_t rank = size_t(std::ceil(p * double(v.size())));
    return v[std::min(v.size() - 1, rank > 0 ? rank - 1 : 0)];
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
#ifdef ZQ_RECORD_HDF5
    bool hdf5 = true;
#else
    bool hdf5 = false;
#endif
    for (int i = 1; i < argc; ++i)
        hdf5 = hdf5 || QByteArray(argv[i]) == "--hdf5";
    // The figures' names: a file of its own per acquisition, or an acquisition appended.
    const auto label = [hdf5](const char *text) {
        if (!hdf5)
            return QByteArray(text);
        return QByteArray("HDF5 ")
               + QByteArray(text)
                     .replace("a file", "an acquisition")
                     .replace("files", "acquisitions")
                     .replace("file", "acquisition");
    };
    zq_initResources();
    zq7260_fc fc;
    zq5500fp_setModelText(fc.modelText());
    QString error;
    if (!zqsim::loadSystemFromText(OneCard, &error)) {
        std::fprintf(stderr, "simulated system: %s\n", qPrintable(error));
        return 1;
    }
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    bench::answerNextBox("Auto Find");
    BenchPanel panel(&fc);
    panel.show();
    QApplication::processEvents();
    panel.daqPanel->selAllCh();
    panel.daqPanel->scans->setValue(630);
    panel.daqPanel->setConfig();

    const auto always = [](const std::vector<Tick> &) { return true; };
    repeatRun(&panel, WarmUpAcquisitions, WarmUpAcquisitions, always);

    // Pairs of runs, one with recording and one without, in turn, so that a machine that slows
    // down or speeds up meanwhile moves both alike.
    Matched first, steady, firstWriting, completing;
    std::vector<double> slowest, slowestPlain, slowestPlainAll;
    int acquisitions = 0;
    int appended = 0;
    size_t ticks = 0;
    for (int pair = 0; pair < Pairs; ++pair) {
        zq7260fp_recorder *recorder = panel.dataControls()->recorder();
        const bool started =
            hdf5 ? recorder->startFile(dir.filePath(QStringLiteral("run-%1.h5").arg(pair + 1)), QString(), &error)
                 : recorder->start(dir.path(), &error);
        if (!started) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        // Until enough ticks have fallen while a file after the first was written.
        const Run recording =
            repeatRun(&panel, Acquisitions / Pairs, MaxAcquisitions / Pairs, [](const std::vector<Tick> &ticks) {
                return std::count_if(ticks.begin(), ticks.end(),
                                     [](const Tick &t) { return t.write > 1 && !t.completing; })
                       >= SteadyTicks / Pairs;
            });
        appended += recorder->writtenCount();
        recorder->stop();
        const Run plain = repeatRun(&panel, recording.completed, recording.completed, always);
        acquisitions += recording.completed;
        ticks += recording.ticks.size();

        const Places places(plain.ticks);
        // The first file of the process, and the files after it one by one (their slowest ticks).
        for (int file = 1; file <= recording.completed; ++file) {
            const Matched m = places.match(recording.ticks, [file](const Tick &t) { return ofFile(t, file); });
            if (m.us.empty())
                continue;
            slowestPlainAll.push_back(maxOf(m.plainUs));
            if (pair == 0 && file == 1) {
                first = m;
            } else {
                slowest.push_back(maxOf(m.us));
                slowestPlain.push_back(maxOf(m.plainUs));
            }
        }
        // The ticks that fell while a file after the first was written, the completing ones aside.
        const bool firstPair = pair == 0;
        const auto writing = [firstPair](int file) { return file > 1 || (file == 1 && !firstPair); };
        add(&steady, places.match(recording.ticks, [&](const Tick &t) { return writing(t.write) && !t.completing; }));
        if (firstPair)
            firstWriting = places.match(recording.ticks, [](const Tick &t) { return t.write == 1 && !t.completing; });
        add(&completing, places.match(recording.ticks, [](const Tick &t) { return t.completing; }));
    }
    const int files = hdf5 ? appended : QDir(dir.path()).entryList(QDir::Files).size();

    std::fprintf(stderr,
                 "%d acquisitions, %d %s; of %zu ticks, %zu fell while the first was written "
                 "and %zu while the others were; the first one's ticks (us):",
                 acquisitions, files, hdf5 ? "appended to the HDF5 files" : "files written", ticks,
                 firstWriting.us.size(), steady.us.size());
    for (const double us : first.us)
        std::fprintf(stderr, " %.1f", us);
    std::fprintf(stderr, "\n");
    if (int(steady.us.size()) < SteadyTicks || slowest.empty() || first.us.empty()) {
        std::fprintf(stderr, "too few ticks fell while a file was written\n");
        return 1;
    }
    // One file, so one slowest tick: against the typical slowest of the same ticks of a file
    // without recording, rather than against the one acquisition at its place.
    bench::printFigure(label("first recorded file, slowest tick (us)").constData(), maxOf(first.us),
                       bench::median(slowestPlainAll), 1);
    bench::printFigure(label("recorded files after it, slowest tick, median (us)").constData(), bench::median(slowest),
                       bench::median(slowestPlain), 1);
    bench::printFigure(label("poll tick while a file is written, median (us)").constData(), bench::median(steady.us),
                       bench::median(steady.plainUs), 1);
    bench::printFigure(label("poll tick while a file is written, 90% (us)").constData(), percentile(steady.us, 0.9),
                       percentile(steady.plainUs, 0.9), 1);
    bench::printFigure(label("completing tick, recording vs not (us)").constData(), bench::median(completing.us),
                       bench::median(completing.plainUs), 1);
    return files == acquisitions ? 0 : 1;
}
