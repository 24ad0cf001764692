// The 7260 card panel: the main window with the configuration buttons, the input trigger, the
// acquisition status lamp and scan counter, and the plot of the last acquisition. It builds on the
// function-card window, which has connected to the card (or entered demo mode) before this
// class's constructor body runs.
#ifndef APP_ZQ7260FP_H
#define APP_ZQ7260FP_H

#include "zq5500fp_fc_appfc.h"
#include "zq7260fp_record.h"

#include <visa.h>

#include <QColor>
#include <QString>

#include <memory>

class QLabel;
class QPushButton;
class QTimer;
class QwtPlot;
class QwtLegend;
class QwtPlotCurve;
class QwtPlotZoomer;
class zq5500fp_led;
class zq7260fp_daqConfigWidget;
class zq7260fp_plotCurve;
class zq7260fp_plotLegend;
class zq7260fp_plotWidget;
struct zq7260_instrEnv;

class zq7260fp_App : public zq5500fp_AppFC
{
    Q_OBJECT

public:
    static constexpr int MaxCurves = 26;          // one per entry of the selected-channel list
    static constexpr int DaqBufValues = 16384;    // doubles in daqBuf
    static constexpr int PollIntervalMs = 100;
    static constexpr int StateNameCount = 3;

    // "Idle", "Waiting for trigger", "Running", indexed by the acquisition state.
    static const char *const daqStateNames[StateNameCount];
    // Curve colours by position in the selected-channel list (not by channel id).
    static const QColor curveColours[MaxCurves];

    // Connects to the card (the connection workflow may end the process), then builds the panel.
    explicit zq7260fp_App(zq5500fp_genFC *fc);
    ~zq7260fp_App() override;

    // The lamp text for an acquisition state; states the card should never report say so.
    static QString stateName(int state);
    // Fills the shared reference table from the card's environment: at most as many values as the
    // table holds (a longer list is cut, with a line on standard error); none when the environment
    // has no reference interface, no count, no values or a negative count.
    static void takeVrefTable(const zq7260_instrEnv *instEnv);

    // The last completed acquisition with its scans; empty (no data) before the first completion.
    const zq7260fp_daqRecord &lastAcquisition() const { return lastAcq; }

signals:
    // An acquisition was started (the record of the acquisition under way is set) or completed
    // (lastAcquisition() holds it, and the plot shows it).
    void acquisitionStarted();
    void acquisitionCompleted();

public slots:
    void showDAQconfig();
    void timerCallback();
    void startContDAQ();
    void stopContDAQ();
    void pulseITRI();
    void asSlot(bool asOn);

protected:
    // For tests and measurements: startInDemo skips the connection question.
    zq7260fp_App(zq5500fp_genFC *fc, bool startInDemo);

    QPushButton *feButton;
    QPushButton *daqButton;
    QPushButton *itriButton;
    zq5500fp_led *daqLed;
    QLabel *scansLabel;
    QwtPlot *plot;
    QwtLegend *legend;                // the plot's legend, one checkable item per curve
    zq7260fp_plotWidget *plotWidget;  // the plot, as the panel's own kind of plot
    zq7260fp_plotLegend *stripLegend; // the legend, as the panel's own kind of legend
    QwtPlotCurve *curves[MaxCurves];
    // The curve objects behind the slots, one per list position, kept attached to the plot from
    // their first use on (hidden while their slot is empty), so that an acquisition does not
    // build curves and legend entries anew.
    zq7260fp_plotCurve *curvePool[MaxCurves];
    QwtPlotZoomer *zoomer;
    zq7260fp_daqConfigWidget *daqPanel;
    QTimer *pollTimer;
    ViInt32 daqState;
    std::unique_ptr<double[]> daqBuf; // DaqBufValues volts, grouped by channel
    zq7260fp_daqRecord acq;           // the acquisition under way, as set up at its start
    zq7260fp_daqRecord lastAcq;       // the last completed acquisition, with its scans
    int acquisitionCount = 0;         // acquisitions started in this run

    // Simulated scans of the running demo acquisition; process-wide, reset at each completion.
    static int demoScans;

    // The plot emptied at the start of an acquisition, and filled at its completion with scans
    // values per selected channel, grouped by channel.
    void removeCurves();
    void updatePlot(const zq7260fp_daqRecord &record);

private:
    void buildPanel();
    void writeDefaultConfiguration();

    // Plot
    void setupPlot();
    void setupAxes();
    void setupLegend();
    void setupCanvas();
    void createZoomer(bool doReplot);
    void setBottomAxis(const zq7260fp_daqRecord &record);
    static QVector<double> xValues(const zq7260fp_daqRecord &record);
    void addCurves(const zq7260fp_daqRecord &record);

    // Acquisition
    // What the acquisition about to start will be, from the acquisition dialog.
    zq7260fp_daqRecord recordFromDialog() const;
    void updateState();
    void completeAcquisition();
    int fillDemoData();
    int readAcquiredData();

    // True while a tick runs, report boxes included: ticks arriving meanwhile are dropped.
    bool tickRunning = false;
};

#endif // APP_ZQ7260FP_H
