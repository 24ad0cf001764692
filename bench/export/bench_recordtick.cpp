// The poll tick while recorded files are written: a simulated card repeats acquisitions of 26
// channels x 630 scans with recording to a folder on, the real poll timer ticking every
// millisecond so that ticks fall while the worker writes the last acquisition's file. The tick
// (from its timer event to the end of its slots) against an empty slot on a timer of its own,
// and against the ticks at the same places of their acquisitions in a run without recording; and
// the completing tick with recording against the completing tick without.
#include "benchpanel.h"

#include "zq7260fp_dataControls.h"
#include "zq7260fp_daqConfigWidget.h"
#include "zq7260fp_fc.h"
#include "zq7260fp_recorder.h"

#include "zqsim.h"

#include "zq5500fp_app_messages.h"
#include "zq_resources.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <vector>

namespace {

constexpr int Acquisitions = 30;
constexpr int EmptyTicks = 3000;

// An acquisition takes 630 x 1.024 ms x 0.05, about 32 ms.
const char OneCard[] = R"({"timeScale": 0.05, "resources": [
    {"descriptor": "VXI0::5::INSTR", "slot": 5, "carrier": {"model": 5500, "slots": [0, "0xC61E"]}}]})";

// Times each tick of a timer from its timer event to the end of the slots connected before it.
class TickClock : public QObject
{
public:
    explicit TickClock(QTimer *timer) : QObject(timer)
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

// One tick: which tick of its acquisition it was (from 1), its time, and whether a file was
// being written when it began.
struct Tick
{
    int index = 0;
    double us = 0;
    bool writing = false;
    bool completing = false;
};

// Repeats Acquisitions acquisitions with the real timer at 1 ms and notes every tick.
std::vector<Tick> repeatRun(BenchPanel *panel)
{
    std::vector<Tick> ticks;
    zq7260fp_recorder *recorder = panel->dataControls()->recorder();
    Tick current;
    int index = 0;
    int completed = 0;
    auto *tickClock = new TickClock(panel->pollTimer);
    tickClock->began = [&]() {
        current = Tick();
        current.index = ++index;
        current.writing = recorder->isBusy();
        current.completing = false;
    };
    tickClock->ended = [&](double us) {
        current.us = us;
        ticks.push_back(current);
    };
    const auto started = QObject::connect(panel, &zq7260fp_App::acquisitionStarted, panel, [&]() {
        panel->pollTimer->setInterval(1);
        index = 0;
    });
    const auto count = QObject::connect(panel, &zq7260fp_App::acquisitionCompleted, panel, [&]() {
        ++completed;
        current.completing = true;
    });

    panel->dataControls()->repeatBox->setChecked(true);
    panel->startContButton->click();
    QElapsedTimer limit;
    limit.start();
    while (completed < Acquisitions && limit.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    panel->startContButton->click();
    while (panel->pollTimer->isActive() && limit.elapsed() < 70000)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    recorder->waitIdle();
    panel->dataControls()->repeatBox->setChecked(false);

    QObject::disconnect(started);
    QObject::disconnect(count);
    delete tickClock;
    if (completed < Acquisitions)
        std::fprintf(stderr, "only %d acquisitions completed\n", completed);
    return ticks;
}

// The times of the ticks that pass the test.
template <typename Test>
std::vector<double> times(const std::vector<Tick> &ticks, Test test)
{
    std::vector<double> v;
    for (const Tick &t : ticks) {
        if (test(t))
            v.push_back(t.us);
    }
    return v;
}

// An empty slot on a timer of its own, timed the same way.
double emptySlotUs()
{
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, &timer, []() {});
    std::vector<double> times;
    auto *tickClock = new TickClock(&timer);
    tickClock->ended = [&](double us) { times.push_back(us); };
    timer.start();
    while (int(times.size()) < EmptyTicks)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    timer.stop();
    return bench::median(times);
}

double maxOf(const std::vector<double> &v)
{
    return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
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

    if (!panel.dataControls()->recorder()->start(dir.path(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const std::vector<Tick> recording = repeatRun(&panel);
    panel.dataControls()->recorder()->stop();
    const int files = QDir(dir.path()).entryList(QDir::Files).size();
    const std::vector<Tick> plain = repeatRun(&panel);
    const double empty = emptySlotUs();

    // The ticks that fell while a file was written, and the ticks at the same places of their
    // acquisitions in the run without recording: the first ticks of an acquisition do more
    // (the counter and the lamp change), so they are compared with their likes.
    const std::vector<double> writing = times(recording, [](const Tick &t) { return t.writing && !t.completing; });
    std::vector<bool> places(1024, false);
    for (const Tick &t : recording) {
        if (t.writing && !t.completing && t.index < int(places.size()))
            places[size_t(t.index)] = true;
    }
    const std::vector<double> samePlaces = times(plain, [&](const Tick &t) {
        return !t.completing && t.index < int(places.size()) && places[size_t(t.index)];
    });
    const std::vector<double> completingRecording = times(recording, [](const Tick &t) { return t.completing; });
    const std::vector<double> completingPlain = times(plain, [](const Tick &t) { return t.completing; });

    std::fprintf(stderr, "%d files written; %zu of %zu ticks fell while a file was written, at ticks", files,
                 writing.size(), recording.size());
    for (size_t i = 0; i < places.size(); ++i) {
        if (places[i])
            std::fprintf(stderr, " %zu", i);
    }
    std::fprintf(stderr, " of their acquisitions\n");
    if (writing.empty())
        std::fprintf(stderr, "no tick fell while a file was written\n");
    bench::printFigure("poll tick while a file is written (us)", bench::median(writing), empty, 1);
    bench::printFigure("poll tick while a file is written, vs no recording (us)", bench::median(writing),
                       bench::median(samePlaces), 1);
    // Against the slowest of the same ticks without recording, measured in this run.
    bench::printFigure("poll tick while a file is written, slowest (us)", maxOf(writing), maxOf(samePlaces), 1);
    bench::printFigure("completing tick, recording vs not (us)", bench::median(completingRecording),
                       bench::median(completingPlain), 1);
    return files >= Acquisitions ? 0 : 1;
}
