// The 7260 card panel: the main window with the configuration buttons, the input trigger, the
// acquisition status lamp and scan counter, and the plot of the last acquisition. It builds on the
// function-card window, which has connected to the card (or entered demo mode) before this
// class's constructor body runs.
#ifndef APP_ZQ7260FP_H
#define APP_ZQ7260FP_H

#include "zq5500fp_fc_appfc.h"
#include "zq7260fp_plotWidget.h"
#include "zq7260fp_record.h"

#include <visa.h>

#include <QColor>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QVector>

#include <memory>

class QAction;
class QBoxLayout;
class QGridLayout;
class QLabel;
class QPushButton;
class QTimer;
class QwtPlotZoomer;
class zq5500fp_led;
class zq7260fp_daqConfigWidget;
class zq7260fp_dataControls;
class zq7260fp_focusKeeper;
class zq7260fp_plotTools;
struct zq7260_instrEnv;

class zq7260fp_App : public zq5500fp_AppFC
{
    Q_OBJECT

public:
    static constexpr int MaxCurves = zq7260fp_plotWidget::MaxCurves; // one per entry of the selected-channel list
    static constexpr int DaqBufValues = 16384;    // doubles in daqBuf
    static constexpr int PollIntervalMs = 100;
    static constexpr int StateNameCount = 3;

    // "Idle", "Waiting for trigger", "Running", indexed by the acquisition state.
    static const char *const daqStateNames[StateNameCount];
    // Curve colours by position in the selected-channel list (not by channel id): the plot's.
    static const QColor (&curveColours)[MaxCurves];

    // Connects to the card (the connection workflow may end the process), then builds the panel.
    explicit zq7260fp_App(zq5500fp_genFC *fc);
    ~zq7260fp_App() override;

    // The lamp text for an acquisition state; states the card should never report say so.
    static QString stateName(int state);
    // The progress of an acquisition: "n of N scans", with the time left when it is known
    // (secondsLeft not negative).
    static QString progressText(int count, int asked, double secondsLeft);
    // Fills the shared reference table from the card's environment: at most as many values as the
    // table holds (a longer list is cut, with a line on standard error); none when the environment
    // has no reference interface, no count, no values or a negative count.
    static void takeVrefTable(const zq7260_instrEnv *instEnv);

    // The last completed acquisition with its scans; empty (no data) before the first completion.
    const zq7260fp_daqRecord &lastAcquisition() const { return lastAcq; }
    // Saving, printing, repeating and recording the acquisitions.
    zq7260fp_dataControls *dataControls() const { return dataCtl; }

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
    // "Reset Device": after the user's yes, the card takes the acquisition set-up the panel
    // writes at start again, and both configuration dialogs show what the card then holds; in
    // demo mode both dialogs go back to their initial values. Not while an acquisition runs.
    void resetDevice();

protected:
    // For tests and measurements: startInDemo skips the connection question.
    zq7260fp_App(zq5500fp_genFC *fc, bool startInDemo);
    // After the exit question: the files still to be recorded are written, or let go.
    void closeEvent(QCloseEvent *event) override;

    QPushButton *feButton;
    QPushButton *daqButton;
    QPushButton *itriButton;
    zq5500fp_led *daqLed;
    QLabel *scansLabel;
    QLabel *progressLabel;            // below the counter: "n of N scans", and the time left
    // The plot owns its curves, their legend and its zoomer; curves and zoomer here follow it.
    zq7260fp_plotWidget *plot = nullptr;
    zq7260fp_plotWidget::Curves curves; // the plot's curve of each list position, or null
    QwtPlotZoomer *zoomer = nullptr;    // the plot's zoomer of the moment
    zq7260fp_daqConfigWidget *daqPanel;
    QTimer *pollTimer;
    ViInt32 daqState;
    // The DaqBufValues volts the driver or the demo writes, grouped by channel: one of the two
    // buffers below, the one the last completed acquisition does not hold, so that keeping an
    // acquisition neither copies its values nor detaches them.
    double *daqBuf = nullptr;
    QVector<double> daqBufs[2];
    int daqBufIndex = 0;
    // The demo's sine over one period, for the scan count it was computed for.
    QVector<double> demoSines;
    zq7260fp_daqRecord acq;           // the acquisition under way, as set up at its start
    zq7260fp_daqRecord lastAcq;       // the last completed acquisition, with its scans
    int acquisitionCount = 0;         // acquisitions started in this run
    zq7260fp_dataControls *dataCtl = nullptr;
    zq7260fp_plotTools *plotTools = nullptr;     // readout, cursors, statistics, wheel zoom, pan, legend
    zq7260fp_focusKeeper *focusKeeper = nullptr; // the focus stays off buttons that are disabled

    // Simulated scans of the running demo acquisition; process-wide, reset at each completion.
    static int demoScans;

    // The plot emptied at the start of an acquisition, and filled at its completion with scans
    // values per selected channel, grouped by channel; rescaled when the autoscale switch is on.
    void removeCurves();
    void updatePlot(const zq7260fp_daqRecord &record);

private:
    void buildPanel();
    void writeDefaultConfiguration();
    // Internal trigger, 100 scans, 1.024 ms scan interval, channel 1 alone.
    void writeStartConfiguration();
    void resetDemoDialogs();
    // The card's identity for every acquisition's record: model, descriptor, card number and the
    // software revisions, read once the card is connected.
    void readCardIdentity();
    // The "Save..." menu below the configuration buttons, the repeat and record switches below
    // the trigger.
    void buildDataControls(QGridLayout *config, QBoxLayout *daqControl);
    // The window's keys, and the buttons' tool tips naming them.
    void setupShortcuts();
    QAction *addKey(const QString &text, const QList<QKeySequence> &keys);

    // Acquisition
    // What the acquisition about to start will be, from the acquisition dialog.
    zq7260fp_daqRecord recordFromDialog() const;
    // Real mode: writes the scans of record and starts the card, then reads back how the card is
    // set up for the acquisition into record.
    void startCard(zq7260fp_daqRecord &record);
    void readBackSetup(zq7260fp_daqRecord &record);
    // Reports a failing driver call of the acquisition under way and notes it: an acquisition
    // in which a call failed is the last of a repeat. True when the call worked.
    bool reportCall(ViStatus status, const char *callText);
    void holdControls(bool acquisitionRuns);
    // Returns false when the card did not answer the status query.
    bool updateState();
    void showState();
    void showNoAnswer(ViStatus status);
    void completeAcquisition();
    // The end of the panel's acquisition after the user's stop, when the card did not answer or
    // is still busy at the next poll: nothing is read.
    void endAfterStop();
    // The timer stopped: the panel's acquisition is over. The controls are released unless the
    // acquisition repeats.
    void endAcquisition(bool repeating = false);
    void keepAcquisition(int scans);
    // Points daqBuf at DaqBufValues writable values that no kept acquisition shares.
    void takeFreeDaqBuf();
    // The controls given back after an acquisition, the continuous button released.
    void releaseControls();
    // After a completion while repeating: the next acquisition, unless the button was released.
    void continueRepeat();
    int fillDemoData();
    int readAcquiredData();
    QString countText(int count) const;
    // The progress line for count scans of the acquisition under way; the time left is shown
    // while the card runs and its pace is known (the clock divider, or the demo's).
    void showProgress(int count);
    void clearProgress();

    zq7260fp_daqRecord identity;      // the card's identity, copied into every record
    bool acquiring = false;           // from the start of an acquisition to its end
    bool stopRequested = false;       // the user stopped it: the next poll ends it
    bool cardSilent = false;          // a failed status query was reported; the next ones are not
    bool callFailed = false;          // a driver call of this acquisition failed: it is the last of a repeat
    bool startFailed = false;         // the card refused the start: nothing of it is read or kept
    // True while a tick runs, report boxes included: ticks arriving meanwhile are dropped.
    bool tickRunning = false;
};

#endif // APP_ZQ7260FP_H
