// What the panel benchmarks share: the card panel with its members opened, started in demo mode
// or against a simulated card, and the printing of figures against their floors.
#ifndef BENCH_PANEL_BENCHPANEL_H
#define BENCH_PANEL_BENCHPANEL_H

#include "zq7260fp.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>

#include <vector>

class QWidget;

class BenchPanel : public zq7260fp_App
{
public:
    struct Demo {};
    BenchPanel(zq5500fp_genFC *fc, Demo) : zq7260fp_App(fc, true) {}
    explicit BenchPanel(zq5500fp_genFC *fc) : zq7260fp_App(fc) {}

    using zq7260fp_App::daqBuf;
    using zq7260fp_App::daqLed;
    using zq7260fp_App::daqPanel;
    using zq7260fp_App::daqState;
    using zq7260fp_App::plot;
    using zq7260fp_App::plotTools;
    using zq7260fp_App::pollTimer;
    using zq7260fp_App::removeCurves;
    using zq7260fp_App::updatePlot;
    using zq7260fp_App::scansLabel;
    using zq5500fp_app::startContButton;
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
