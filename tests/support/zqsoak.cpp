/*
 * Runs the acquisition panel and the card search dialog many times against a simulated system and
 * gathers figures that show whether anything piles up from run to run. Each soak loads its system,
 * takes a census, opens its window, repeats one operation, and takes further censuses at the end
 * of the warm-up, after the last run and once the window is destroyed. Memory is sampled after
 * each run, outside the timed part. Two further functions time comparable driver and VISA calls
 * without any window. The object hooks, the global thread pool and the simulator are shared by the
 * whole process, so soaks must follow one another.
 */
#include "zqsoak.h"

#include "zqsim.h"
#include "zqtest_panel.h"
#include "zqtest_system.h"

#include "zq5500fp_fc_select.h"

#include <visa.h>
#include <zq5500.h>
#include <zq7260.h>
#include <zq_records.h>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_text.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <malloc.h>
#include <unistd.h>

// QtCore calls these hooks for every QObject built and destroyed (the interface debugging tools
// attach to); declared here because it lives in a private header.
extern quintptr Q_CORE_EXPORT qtHookData[];

namespace zqtest {

namespace {

// Positions in qtHookData. Only the slots up to RemoveQObjectHook are touched, so the table must
// hold at least five entries.
enum HookIndex { HookDataVersion = 0, HookDataSize = 1, AddQObjectHook = 3, RemoveQObjectHook = 4 };
using ObjectHook = void (*)(QObject *);

// Atomic because QObjects are also built and destroyed in other threads, each of which runs the
// hooks itself.
std::atomic<qint64> objectCount{0};
// The hooks found in the table at installation. They are called on from ours, so that a tool
// already attached keeps working.
ObjectHook previousAdd = nullptr;
ObjectHook previousRemove = nullptr;

// QObject's constructor calls this, so the derived parts of the object do not exist yet: the
// pointer may be counted and passed on, but not used as its final class.
void objectAdded(QObject *object)
{
    ++objectCount;
    if (previousAdd)
        previousAdd(object);
}

// Called from QObject's destructor, when the derived parts are already gone. An object built
// before the hooks were installed is subtracted here without ever having been added, so the count
// can fall below zero.
void objectRemoved(QObject *object)
{
    --objectCount;
    if (previousRemove)
        previousRemove(object);
}

void installObjectHooks()
{
    // Installing twice would save our own functions as the previous hooks, and each would then
    // call itself without end.
    static bool installed = false;
    if (installed)
        return;
    // Set before the check below, so that a QtCore without the hooks is warned about once and not
    // at each count.
    installed = true;
    // The highest index used is 4, so a table of size 4 is refused and one of size 5 accepted.
    if (qtHookData[HookDataVersion] < 1 || qtHookData[HookDataSize] <= RemoveQObjectHook) {
        qWarning("QtCore offers no object hooks: QObjects are not counted");
        return;
    }
    // The old hooks are saved before the slots are overwritten, since ours may be called as soon
    // as they stand in the table.
    previousAdd = reinterpret_cast<ObjectHook>(qtHookData[AddQObjectHook]);
    previousRemove = reinterpret_cast<ObjectHook>(qtHookData[RemoveQObjectHook]);
    qtHookData[AddQObjectHook] = reinterpret_cast<quintptr>(&objectAdded);
    qtHookData[RemoveQObjectHook] = reinterpret_cast<quintptr>(&objectRemoved);
}

// Processes events until done() holds or timeoutMs passed. Objects handed to deleteLater() are
// deleted on the way, as the application's own event loop does (the test runs outside any loop).
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents();
        // processEvents() leaves out deferred deletions when no event loop is running, so they
        // have to be sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Objects the event loop would delete on its next turn are deleted before counting, as the
// application's own loop would have done by then.
void flushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Closes any modal box a run opens (none should), noting its title and text.
class UnexpectedBoxes
{
public:
    explicit UnexpectedBoxes(QStringList *problems)
        : m_problems(problems)
    {
        // The timer also fires inside the nested event loop of a box's exec(), which is how a box
        // that blocks the run gets closed. The timer is a member, so no sweep comes after this
        // object is gone; the list of problems must outlive it.
        QObject::connect(&m_timer, &QTimer::timeout, [this]() { sweep(); });
        m_timer.start(20);
    }

private:
    void sweep()
    {
        QWidget *modal = QApplication::activeModalWidget();
        auto *dialog = qobject_cast<QDialog *>(modal);
        // Progress dialogs are left alone because a search may show one as part of its normal
        // work.
        if (!dialog || qobject_cast<QProgressDialog *>(dialog) || !dialog->isVisible())
            return;
        const auto *box = qobject_cast<QMessageBox *>(dialog);
        m_problems->append(QStringLiteral("unexpected box \"%1\": %2")
                               .arg(dialog->windowTitle(), box ? box->text() : QStringLiteral("(dialog)")));
        dialog->reject(); // never the "Yes" that ends the process
    }

    QStringList *m_problems;
    QTimer m_timer;
};

// The memory after each run, of which the lowest of the last few counts: a single reading may
// catch a transient allocation of a few KiB that the next run gives back.
class MemorySamples
{
public:
    static constexpr int Window = 5;

    // Pending deletions are carried out first, so that objects already given up are not measured
    // as growth. Only the newest five samples are kept: after run 8 these are the ones of runs 4
    // to 8.
    void take()
    {
        flushDeferredDeletes();
        m_samples.append(memoryInUse());
        if (m_samples.size() > Window)
            m_samples.removeFirst();
    }
    Memory last() const { return m_samples.isEmpty() ? Memory() : m_samples.last(); }
    // Heap and resident size are minimised separately, so the two figures may come from different
    // runs. With no sample yet the result is a default Memory.
    Memory lowest() const
    {
        Memory low = last();
        for (const Memory &m : m_samples) {
            low.heapBytes = qMin(low.heapBytes, m.heapBytes);
            low.rssBytes = qMin(low.rssBytes, m.rssBytes);
        }
        return low;
    }

private:
    QVector<Memory> m_samples;
};

// Runs are counted from 0 in the code and from 1 in the text: run 0 is reported as "run 1".
// Nothing is added once the list holds 20 entries, so a fault that repeats in every run does not
// flood the report; entries made by UnexpectedBoxes count towards that limit.
void addProblem(Result *result, int run, const QString &what)
{
    if (result->problems.size() < 20)
        result->problems.append(QStringLiteral("run %1: %2").arg(run + 1).arg(what));
}

// A thread the pool has joined may still be on its way out of the kernel's list: the count is
// read until it has stayed the same for 50 ms (at most 2 s).
int settledThreadCount()
{
    QElapsedTimer clock;
    clock.start();
    int count = threadCount();
    int same = 0;
    while (same < 10 && clock.elapsed() < 2000) {
        QThread::msleep(5);
        const int now = threadCount();
        // Any change starts the count again: the loop ends after ten equal readings in a row, 5 ms
        // apart. If the count never settles, the last reading is returned after about 2 s.
        same = now == count ? same + 1 : 0;
        count = now;
    }
    return count;
}

// The part of the census that both soaks share. It has side effects, as it joins the pool and
// processes events, so it must not be called inside a stretch that is being timed.
Census commonCensus()
{
    // Idle pool threads live on for 30 s after a search; joined here so that only threads a run
    // left busy are counted.
    QThreadPool::globalInstance()->waitForDone();
    flushDeferredDeletes();
    Census census;
    census.insert(QStringLiteral("top-level widgets"), QApplication::topLevelWidgets().size());
    int visible = 0;
    for (const QWidget *widget : QApplication::topLevelWidgets())
        visible += widget->isVisible() ? 1 : 0;
    census.insert(QStringLiteral("visible windows"), visible);
    census.insert(QStringLiteral("simulator sessions"), zqsim::openSessionCount());
    census.insert(QStringLiteral("carrier records"), zqsim::carrierInfoCount());
    census.insert(QStringLiteral("QObjects"), liveObjects());
    census.insert(QStringLiteral("threads"), settledThreadCount());
    return census;
}

template<class T>
int visibleCount(const QList<T *> &widgets)
{
    int visible = 0;
    for (const T *widget : widgets)
        visible += widget->isVisible() ? 1 : 0;
    return visible;
}

// Adds what one panel holds. commonCensus() goes first, so that objects waiting for deletion are
// gone before the panel's children are counted. Curve points are summed over all curves, which
// shows data that grows inside a constant number of curves.
Census panelCensus(zqtest::TestPanel *panel)
{
    Census census = commonCensus();
    census.insert(QStringLiteral("plot items"), panel->plot->itemList().size());
    qint64 points = 0;
    const QList<QwtPlotCurve *> curves = panel->plotCurves();
    for (const QwtPlotCurve *curve : curves)
        points += qint64(curve->dataSize());
    census.insert(QStringLiteral("curves"), curves.size());
    census.insert(QStringLiteral("curve points"), points);
    census.insert(QStringLiteral("window children"), panel->findChildren<QObject *>().size());
    const QList<QDialog *> dialogs = panel->findChildren<QDialog *>();
    census.insert(QStringLiteral("dialogs"), dialogs.size());
    census.insert(QStringLiteral("visible dialogs"), visibleCount(dialogs));
    const QList<QTimer *> timers = panel->findChildren<QTimer *>();
    int active = 0;
    for (const QTimer *timer : timers)
        active += timer->isActive() ? 1 : 0;
    census.insert(QStringLiteral("timers"), timers.size());
    census.insert(QStringLiteral("active timers"), active);
    return census;
}

// Counts the item itself and everything below it: an item with two childless children gives 3.
int treeItemCount(const QTreeWidgetItem *item)
{
    int count = 1;
    for (int i = 0; i < item->childCount(); ++i)
        count += treeItemCount(item->child(i));
    return count;
}

// The invisible root is not an entry of the tree, hence the 1 taken off; an empty tree gives 0.
int treeItemCount(const QTreeWidget *tree)
{
    return treeItemCount(tree->invisibleRootItem()) - 1;
}

// Adds what the search dialog holds. The busy threads are read after commonCensus() has waited for
// the pool, so a count above 0 means that work was started again since.
Census selectCensus(zq5500fp_fcSelect *dialog)
{
    Census census = commonCensus();
    census.insert(QStringLiteral("tree items"), treeItemCount(dialog->tree));
    census.insert(QStringLiteral("dialog children"), dialog->findChildren<QObject *>().size());
    const QList<QProgressDialog *> progress = dialog->findChildren<QProgressDialog *>();
    census.insert(QStringLiteral("progress dialogs"), progress.size());
    census.insert(QStringLiteral("pool threads busy"), QThreadPool::globalInstance()->activeThreadCount());
    return census;
}

// The time of the runs after the warm-up, without the measuring in between.
class RunClock
{
public:
    void start()
    {
        // Starting again also drops the time excluded so far. The measuring done during the
        // warm-up therefore does not get subtracted from the runs that follow.
        m_timer.start();
        m_excludedNs = 0;
    }
    // Runs what measures, leaving its time out.
    void measure(const std::function<void()> &what)
    {
        QElapsedTimer aside;
        aside.start();
        what();
        m_excludedNs += aside.nsecsElapsed();
    }
    // Gives 0 as long as start() has not been called, as when a soak stops before its warm-up is
    // over.
    qint64 elapsed() const { return m_timer.isValid() ? m_timer.nsecsElapsed() - m_excludedNs : 0; }

private:
    QElapsedTimer m_timer;
    qint64 m_excludedNs = 0;
};

// 50 resources in an order of their own: 15 VXI carriers with a 7260 in FC 1 and a 7240 in FC 2,
// 15 LXI carriers with a 7260 in FC 2 and a digital card in FC 3, 10 serial ports, 10 GPIB
// instruments. 30 cards to select.
constexpr int SearchResources = 50;
// One card to select for each of the 30 carriers. soakAutoFind() expects this number from every
// search, so it must change along with searchSystem().
constexpr int SearchCards = 30;

QByteArray searchSystem()
{
    QJsonArray resources;
    for (int i = 0; i < SearchResources; ++i) {
        // Each block of ten resources gets its own three numbers, so that no name occurs twice.
        // For i = 12, n is 4 and the VXI carrier gets 4 + 2 = 6; the 15 carriers thus have the
        // numbers 1 to 15. Serial and GPIB resources use two of the three numbers, which leaves
        // gaps: 1, 2, 4, 5, 7 and so on.
        const int n = i / 10 * 3 + 1; // 1, 4, 7, ...
        switch (i % 10) {
        case 0:
        case 1:
        case 2:
            resources.append(zqtest::vxiCarrier(QStringLiteral("VXI0::%1::INSTR").arg(n + i % 10), n + i % 10, 5500,
                                                QJsonArray{"0xC61E", "0xC41C", 0}));
            break;
        case 3:
        case 4:
        case 5: {
            const QString address = QStringLiteral("10.7.0.%1").arg(n + i % 10 - 3);
            resources.append(
                zqtest::withOpen(zqtest::lxiCarrier(QStringLiteral("TCPIP0::%1::inst0::INSTR").arg(address), address,
                                                    5560, QJsonArray{0, "0xC61E", "0xC903"}),
                                 0.0));
            break;
        }
        case 6:
        case 7:
            resources.append(zqtest::plainResource(QStringLiteral("ASRL%1::INSTR").arg(n + i % 10 - 6)));
            break;
        default:
            resources.append(zqtest::plainResource(QStringLiteral("GPIB0::%1::INSTR").arg(n + i % 10 - 8)));
            break;
        }
    }
    return zqtest::systemText(resources, 0.0);
}

bool loadSystem(const QByteArray &text)
{
    QString error;
    if (!zqsim::loadSystemFromText(text, &error)) {
        qWarning("simulated system: %s", qPrintable(error));
        return false;
    }
    return true;
}

// One acquisition as a user makes it. Returns an empty text, or what went wrong.
QString acquireOnce(zqtest::TestPanel *panel, bool softwareTrigger)
{
    const QString trigger = softwareTrigger ? QStringLiteral("software trigger") : QStringLiteral("clock divider");
    // A checked button means an acquisition is still on, and the click below would then stop it
    // instead of starting one.
    if (panel->startContButton->isChecked() || !panel->startContButton->isEnabled())
        return QStringLiteral("the continuous button is not ready");
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    if (!panel->pollTimer->isActive())
        return QStringLiteral("no poll after the start");
    // The poll comes at once rather than after its 100 ms; everything else is the panel's own.
    panel->pollTimer->setInterval(0);
    if (softwareTrigger) {
        // The trigger may only be clicked once the panel has reported that it waits; the state
        // changes in the poll, so events must be processed until then.
        if (!waitUntil([panel]() { return panel->daqState == 1; }))
            return QStringLiteral("never waiting for the trigger");
        if (!panel->itriButton->isEnabled())
            return QStringLiteral("\"Input Trigger\" is disabled while waiting");
        QTest::mouseClick(panel->itriButton, Qt::LeftButton);
    }
    // The button coming up again is the sign that the acquisition has ended. The checks below rely
    // on it, as they look at the finished plot and counters.
    if (!waitUntil([panel]() { return !panel->startContButton->isChecked(); }))
        return QStringLiteral("the %1 acquisition never completed").arg(trigger);
    QCoreApplication::processEvents(); // the plot paints
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    if (panel->pollTimer->isActive())
        return QStringLiteral("the poll timer runs on");
    if (panel->scansText() != QLatin1String("100  scans acquired"))
        return QStringLiteral("scan counter says \"%1\"").arg(panel->scansText());
    const QList<QwtPlotCurve *> curves = panel->plotCurves();
    // One curve for each of the four channels that soakAcquisitions() selects; a curve kept from
    // the run before would make it five or more.
    if (curves.size() != 4)
        return QStringLiteral("%1 curves").arg(curves.size());
    for (const QwtPlotCurve *curve : curves) {
        if (curve->dataSize() != 100)
            return QStringLiteral("a curve of %1 points").arg(curve->dataSize());
    }
    const QString axis = panel->plot->axisTitle(QwtPlot::xBottom).text();
    // The axis tells which trigger was really in effect, so a setting that did not reach the
    // acquisition is noticed here.
    if (axis != (softwareTrigger ? QLatin1String("Samples") : QLatin1String("Seconds")))
        return QStringLiteral("x axis \"%1\" with the %2").arg(axis, trigger);
    return QString();
}

bool setTrigger(zqtest::TestPanel *panel, bool softwareTrigger)
{
    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    const bool selected = zqtest::selectTriggerSource(panel, softwareTrigger ? 2 : 0);
    // Closed whatever happened: an open modal dialog would hold every later step.
    return zqtest::clickButton(panel->daqPanel, QStringLiteral("Close")) && selected;
}

} // namespace

Memory memoryInUse()
{
    Memory memory;
    const struct mallinfo2 info = mallinfo2();
    // uordblks covers the blocks in use within the arenas and hblkhd the large ones that malloc
    // maps separately; without the second, a big buffer would not show.
    memory.heapBytes = qint64(info.uordblks) + qint64(info.hblkhd);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (statm.open(QIODevice::ReadOnly)) {
        // The second field is the resident size in pages: 1200 pages of 4096 bytes give 4915200
        // bytes. When the file cannot be read, rssBytes keeps its default.
        const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
        if (fields.size() > 1)
            memory.rssBytes = fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE);
    }
    return memory;
}

// Reads the kernel's own count, which includes threads not started through Qt. The result is -1
// when it cannot be read.
int threadCount()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    }
    return -1;
}

// glibc reads this variable when the process starts, so it has to be set by whoever launches the
// test; setting it from within has no effect on the allocator.
bool exactHeapCounts()
{
    return qEnvironmentVariable("GLIBC_TUNABLES").contains(QLatin1String(ExactHeapTunables));
}

// The heap growth to put up with, in bytes: 32 KiB with the tunables in place and 256 KiB without
// them, where the readings are less exact.
qint64 heapAllowance()
{
    return exactHeapCounts() ? 32 * 1024 : 256 * 1024;
}

// The first call installs the hooks, and objects that exist by then are not included. Only the
// difference between two calls has a meaning, and the soaks call this before they load anything.
qint64 liveObjects()
{
    installObjectHooks();
    return objectCount.load();
}

QStringList censusChanges(const Census &before, const Census &after)
{
    QStringList changes;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        // An entry that is new in after is shown as coming from -1, which sets it apart from one
        // that was 0 before. Entries that did not change are left out, so equal censuses give an
        // empty list.
        const qint64 was = before.value(it.key(), -1);
        if (was != it.value())
            changes.append(QStringLiteral("%1: %2 -> %3").arg(it.key()).arg(was).arg(it.value()));
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key()))
            changes.append(QStringLiteral("%1: %2 -> (gone)").arg(it.key()).arg(it.value()));
    }
    return changes;
}

QString censusText(const Census &census)
{
    QStringList parts;
    for (auto it = census.cbegin(); it != census.cend(); ++it)
        parts.append(QStringLiteral("%1 %2").arg(it.key()).arg(it.value()));
    return parts.join(QStringLiteral(", "));
}

double Result::heapGrowthPerRun() const
{
    const int measured = runs - warmUp;
    // Runs of the warm-up do not count: 110 runs with a warm-up of 10 divide the growth by 100.
    // When the warm-up takes up all runs the result is 0 instead of a division by zero.
    return measured > 0 ? double(heapGrowth()) / measured : 0.0;
}

bool fullLength()
{
    return qEnvironmentVariable("ZQ_SOAK_FULL") == QLatin1String("1");
}

Result soakAcquisitions(int runs, int warmUp)
{
    Result result;
    result.runs = runs;
    // Keeps the end of the warm-up within the loop, so that its readings are taken: a warm-up of 0
    // becomes 1, and one of 50 with 20 runs becomes 20, which leaves no measured runs.
    result.warmUp = qBound(1, warmUp, runs);
    liveObjects(); // counting starts here
    if (!zqtest::loadOneCard()) {
        result.problems.append(QStringLiteral("the one-card system does not load"));
        return result;
    }
    zq7260_fc fc;
    // Taken before the panel exists, to be compared with the census after it is closed. The block
    // below ends the panel's life between the two, while fc, which the panel points to, outlives
    // it.
    result.censusBeforeOpen = commonCensus();
    {
        std::unique_ptr<zqtest::TestPanel> panel = zqtest::openPanel(&fc);
        if (!panel || panel->d_demo) {
            result.problems.append(QStringLiteral("the panel did not connect to the simulated card"));
            return result;
        }
        panel->show();
        if (!QTest::qWaitForWindowExposed(panel.get()))
            result.problems.append(QStringLiteral("the panel was never shown"));
        if (!zqtest::selectChannels(panel.get(), {0, 3, 24, 25})) {
            result.problems.append(QStringLiteral("the channels could not be selected"));
            return result;
        }

        UnexpectedBoxes boxes(&result.problems);
        RunClock clock;
        MemorySamples samples;
        bool software = false;
        for (int run = 0; run < runs; ++run) {
            // Ten acquisitions on the clock divider, then ten on the software trigger, and so on.
            const bool wantSoftware = (run / 10) % 2 == 1;
            // The trigger dialog is opened only when the source changes, at runs 0, 10, 20 and so
            // on. Run 0 sets it as well, so that nothing depends on the panel's initial choice.
            if (run == 0 || wantSoftware != software) {
                if (!setTrigger(panel.get(), wantSoftware)) {
                    addProblem(&result, run, QStringLiteral("the trigger source could not be set"));
                    break;
                }
                software = wantSoftware;
            }
            const QString problem = acquireOnce(panel.get(), software);
            if (!problem.isEmpty())
                addProblem(&result, run, problem);
            clock.measure([&]() { samples.take(); });
            // lowest() looks back over up to five runs, so a single high reading does not show in
            // the trace.
            if ((run + 1) % Result::TraceEvery == 0)
                result.heapTrace.append(samples.lowest().heapBytes);
            if (run == 0)
                result.atFirst = samples.last();
            // The reference point for growth. The clock starts after the census, whose waiting for
            // threads would otherwise be charged to the measured runs.
            if (run == result.warmUp - 1) {
                result.atWarmUp = samples.lowest();
                result.censusAtWarmUp = panelCensus(panel.get());
                clock.start();
            }
        }
        // Read before the last census for the same reason: that one is not wrapped in measure().
        const qint64 elapsedNs = clock.elapsed();
        result.atEnd = samples.lowest();
        result.censusAtEnd = panelCensus(panel.get());
        const int measured = runs - result.warmUp;
        result.msPerRun = measured > 0 ? elapsedNs / 1e6 / measured : 0.0;
    }
    // The panel is destroyed by now, but the simulator is not yet reset, so sessions and carrier
    // records that the panel left behind still appear.
    result.censusAfterClose = commonCensus();
    zqsim::reset();
    return result;
}

// The mean time of one acquisition through the driver alone, to set against the panel's msPerRun.
// Opening and closing the card are not timed. A result of 0 means that nothing was measured.
double driverAcquisitionMs(int runs)
{
    if (!zqtest::loadOneCard() || runs <= 0)
        return 0.0;
    ViSession vi = 0;
    // VISA errors are negative and warnings positive, so a warning does not count as failure.
    if (zq7260_init(zqtest::CardDescriptor, zqtest::CardFc, VI_FALSE, VI_FALSE, &vi) < VI_SUCCESS)
        return 0.0;
    zq7260_setITRI(vi, zq7260_ITRI_SRC_INT);
    // Bits 0, 3, 24 and 25 are set, the same four channels that soakAcquisitions() selects. With
    // 100 scans each, that makes the 400 values the buffer below has room for.
    zq7260_setChanPattern(vi, 0x3000009);
    std::vector<double> data(4 * 100);
    QElapsedTimer clock;
    clock.start();
    for (int run = 0; run < runs; ++run) {
        zq7260_setNScans(vi, 100);
        zq7260_startDAQ(vi);
        ViInt32 state = 0;
        ViInt32 count = 0;
        zq7260_getDAQstatus(vi, &state, &count, nullptr);
        ViInt32 scans = 0;
        zq7260_readAcquisition(vi, -1, zq7260_GROUP_BY_CHANNEL, nullptr, &scans, data.data());
        zq7260_stopDAQ(vi);
    }
    const double ms = clock.nsecsElapsed() / 1e6 / runs;
    zq7260_close(vi);
    zqsim::reset();
    return ms;
}

Result soakAutoFind(int runs, int warmUp)
{
    Result result;
    result.runs = runs;
    result.warmUp = qBound(1, warmUp, runs);
    liveObjects();
    if (!loadSystem(searchSystem())) {
        result.problems.append(QStringLiteral("the search system does not load"));
        return result;
    }
    zq7260_fc fc;
    QThreadPool::globalInstance()->waitForDone();
    result.censusBeforeOpen = commonCensus();
    {
        zq5500fp_fcSelect dialog(&fc, false);
        UnexpectedBoxes boxes(&result.problems);
        RunClock clock;
        MemorySamples samples;
        int firstItems = -1;
        // Taken after the pool has been joined, so idle threads of an earlier search do not raise
        // the limit used in the loop.
        const int threadsBefore = threadCount();
        for (int run = 0; run < runs; ++run) {
            const int found = dialog.autoFind();
            if (found != SearchCards)
                addProblem(&result, run, QStringLiteral("%1 cards found").arg(found));
            const int items = treeItemCount(dialog.tree);
            if (firstItems < 0)
                firstItems = items;
            // A search must replace the entries of the one before; were they added instead, the
            // count would grow with each run.
            if (items != firstItems)
                addProblem(&result, run,
                           QStringLiteral("%1 tree items, %2 at the first search").arg(items).arg(firstItems));
            // UnexpectedBoxes passes over progress dialogs, but here one counts too: after
            // autoFind() has returned, none may be left on screen.
            if (QApplication::activeModalWidget())
                addProblem(&result, run, QStringLiteral("a modal window stays open"));
            if (zqsim::openSessionCount() != 0 || zqsim::carrierInfoCount() != 0)
                addProblem(&result, run,
                           QStringLiteral("%1 sessions and %2 carrier records left open")
                               .arg(zqsim::openSessionCount())
                               .arg(zqsim::carrierInfoCount()));
            // At most one pool thread per resource is ever started.
            const int threads = threadCount();
            // The limit allows for idle threads kept by the pool: with 5 threads before, up to 55
            // pass. Threads that pile up over the runs go beyond it sooner or later.
            if (threads > threadsBefore + SearchResources)
                addProblem(&result, run, QStringLiteral("%1 threads, %2 before").arg(threads).arg(threadsBefore));
            clock.measure([&]() { samples.take(); });
            if ((run + 1) % Result::TraceEvery == 0)
                result.heapTrace.append(samples.lowest().heapBytes);
            if (run == 0)
                result.atFirst = samples.last();
            if (run == result.warmUp - 1) {
                result.atWarmUp = samples.lowest();
                result.censusAtWarmUp = selectCensus(&dialog);
                clock.start();
            }
        }
        const qint64 elapsedNs = clock.elapsed();
        result.atEnd = samples.lowest();
        result.censusAtEnd = selectCensus(&dialog);
        const int measured = runs - result.warmUp;
        result.msPerRun = measured > 0 ? elapsedNs / 1e6 / measured : 0.0;
    }
    // The dialog is gone at this point; any work it left in the pool is finished before the
    // closing census.
    QThreadPool::globalInstance()->waitForDone();
    result.censusAfterClose = commonCensus();
    zqsim::reset();
    return result;
}

// The mean time of a plain search through VISA, one resource after another, as a measure for
// autoFind(). Loading the system is not timed, and 0 means that nothing was measured.
double systemSearchMs(int runs)
{
    if (!loadSystem(searchSystem()) || runs <= 0)
        return 0.0;
    QElapsedTimer clock;
    clock.start();
    for (int run = 0; run < runs; ++run) {
        ViSession rm = 0;
        viOpenDefaultRM(&rm);
        ViFindList list = 0;
        ViUInt32 count = 0;
        char name[VI_FIND_BUFLEN] = {};
        ViStatus status = viFindRsrc(rm, "?*INSTR", &list, &count, name);
        // viFindRsrc() already delivers the first name, so viFindNext() is called once less than
        // there are resources: 49 times for 50. If nothing is found, the status is an error and
        // the loop is skipped.
        while (status == VI_SUCCESS && count > 0) {
            ViSession vi = 0;
            if (viOpen(rm, name, VI_NULL, 0, &vi) == VI_SUCCESS) {
                zq5500_carrierHandle handle = {};
                handle.rm = rm;
                // The carrier information is freed only if it was obtained, and before the session
                // it was read through is closed. A resource that yields none is simply closed.
                if (zq5500_getCarrierInfo(vi, &handle) == VI_SUCCESS)
                    zq5500_freeCarrierInfo(&handle);
                viClose(vi);
            }
            if (--count > 0)
                status = viFindNext(list, name);
        }
        viClose(list);
        viClose(rm);
    }
    const double ms = clock.nsecsElapsed() / 1e6 / runs;
    zqsim::reset();
    return ms;
}

} // namespace zqtest
