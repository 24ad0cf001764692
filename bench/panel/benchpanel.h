// What the panel benchmarks share: the card panel with its members opened, started in demo mode
// or against a simulated card, and the printing of figures against their floors.
#ifndef BENCH_PANEL_BENCHPANEL_H
#define BENCH_PANEL_BENCHPANEL_H

#include "zq7260fp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>

#include <vector>

class QWidget;

class BenchPanel : public zq7260fp_App
{
public:
    struct Demo
    { };
    BenchPanel(zq5500fp_genFC *fc, Demo)
        : zq7260fp_App(fc, true)
    { }
    explicit BenchPanel(zq5500fp_genFC *fc)
        : zq7260fp_App(fc)
    { }

    using zq5500fp_app::startContButton;
    using zq7260fp_App::daqBuf;
    using zq7260fp_App::daqButton;
    using zq7260fp_App::daqLed;
    using zq7260fp_App::daqPanel;
    using zq7260fp_App::daqState;
    using zq7260fp_App::feButton;
    using zq7260fp_App::itriButton;
    using zq7260fp_App::plot;
    using zq7260fp_App::plotTools;
    using zq7260fp_App::pollTimer;
    using zq7260fp_App::removeCurves;
    using zq7260fp_App::scansLabel;
    using zq7260fp_App::updatePlot;
};

// The application of a benchmark that watches every event delivered. The watcher hears of each
// delivery when it begins, nested ones included, and classifies the receiver then; at the end it
// gets its class back with both times on one clock, without the receiver, which the event may
// have deleted. So a benchmark sees when a timer tick began and when the last paint it caused
// ended.
class EventWatcher
{
public:
    virtual ~EventWatcher() = default;
    // A class for the delivery; 0 for deliveries the watcher does not care about.
    virtual int begin(QObject *receiver, QEvent::Type type, qint64 ns) = 0;
    virtual void end(int what, qint64 beginNs, qint64 endNs) = 0;
};

class BenchApplication : public QApplication
{
public:
    BenchApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    void setWatcher(EventWatcher *watcher) { m_watcher = watcher; }
    qint64 nowNs() const { return m_clock.nsecsElapsed(); }

private:
    QElapsedTimer m_clock;
    EventWatcher *m_watcher = nullptr;
};

// Counts the paint events a widget receives, and notes when the first one came.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget, const QElapsedTimer *clock = nullptr);
    int count = 0;
    qint64 firstPaintNs = -1; // on clock

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const QElapsedTimer *m_clock;
};

namespace bench {

// Prints "figure | value | floor | ratio".
void printFigure(const char *figure, double value, double floor, int decimals = 3);
double median(std::vector<double> values);
// Clicks the button with that text in the next message box shown (the connection question).
void answerNextBox(const char *buttonText);
// Processes events until the counted widget has been painted at least once more than paints says.
void waitPainted(const PaintCounter &paints, int before);

} // namespace bench

#endif // BENCH_PANEL_BENCHPANEL_H
