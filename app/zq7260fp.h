// The 7260 card panel: the main window with the configuration buttons, the input trigger, the
// acquisition status lamp and scan counter, and the plot of the last acquisition. It builds on the
// function-card window, which has connected to the card (or entered demo mode) before this
// class's constructor body runs.
#ifndef APP_ZQ7260FP_H
#define APP_ZQ7260FP_H

#include "zq5500fp_fc_appfc.h"
#include "zq7260fp_acquisitionControl.h"
#include "zq7260fp_card.h"
#include "zq7260fp_daqRecord.h"
#include "zq7260fp_plotWidget.h"
#include "zq7260fp_setup.h"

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
class zq7260fp_dataOpener;
class zq7260fp_focusKeeper;
class zq7260fp_panelMemory;
class zq7260fp_historyControls;
class zq7260fp_plotTools;
class zq7260fp_preferences;
class zq7260fp_setupControl;
class zq7260fp_fftView;
struct zq7260_instrEnv;

class zq7260fp_App : public zq5500fp_AppFC
{
    Q_OBJECT

public:
    static constexpr int MaxCurves = zq7260fp_card::ChannelCount;        // one per entry of the selected-channel list
    static constexpr int DaqBufValues = zq7260fp_card::ReadBufferValues; // doubles in daqBuf
    static constexpr int PollIntervalMs = 100;
    static constexpr int StateNameCount = 3;

    // "Idle", "Waiting for trigger", "Running", indexed by the acquisition state.
    static const char *const daqStateNames[StateNameCount];
    // Curve colours by position in the selected-channel list (not by channel id): the plot's.
    static const QColor (&curveColours)[MaxCurves];

    // Connects to the card (the connection workflow may end the process), then builds the panel.
    explicit zq7260fp_App(zq5500fp_genFC *fc);
    // A viewer of the saved acquisitions in file: no connection question, demo mode, and the
    // file opened (a failure told in a warning box).
    zq7260fp_App(zq5500fp_genFC *fc, const QString &file);
    // A name in quotes would take the (fc, bool) constructor below: it must be a QString.
    zq7260fp_App(zq5500fp_genFC *fc, const char *file) = delete;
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
    const zq7260fp_daqRecord &lastAcquisition() const;
    // The acquisition's decisions, its card session and its records.
    const zq7260fp_acquisitionControl &acquisition() const { return *m_acquisition; }
    // Saving, printing, repeating and recording the acquisitions.
    zq7260fp_dataControls *dataControls() const { return dataCtl; }
    // From now on the panel is remembered in the preference file at path, after it has taken what
    // the file holds and, with "Restore the last setup at start" on, applied the last setup saved
    // or opened (call it before the panel is shown; once). The panel started by main does.
    void usePreferences(const QString &path);
    // The preferences in use; null until usePreferences.
    zq7260fp_preferences *preferences() const { return m_preferences; }
    // The history of the run's acquisitions and the reference.
    zq7260fp_historyControls *historyControls() const { return historyCtl; }
    // Opening saved acquisitions.
    zq7260fp_dataOpener *dataOpener() const { return m_opener; }

    // Shows record, an acquisition not of this run's live data (opened from a file, or kept from
    // earlier), in the plot with its readout, cursors and statistics, to be saved, printed and
    // copied as a completed one is; the window title names where it comes from (title, a file
    // name). False, nothing changed, while an acquisition runs. The next start of the card's
    // acquisition takes the plot and the title back to live data.
    bool showAcquisition(const zq7260fp_daqRecord &record, const QString &title);
    // Whether the plot shows such an acquisition, and its title.
    bool showsOtherAcquisition() const { return m_showsOther; }
    QString shownTitle() const { return m_shownTitle; }
    // The acquisition the plot shows: the one of showAcquisition, else the last completed one.
    const zq7260fp_daqRecord &shownAcquisition() const;
    // The setups: the one the panel holds now, saved and opened (setup files, saved data).
    zq7260fp_setupControl *setupControl() const { return setupCtl; }
    zq7260fp_setup currentSetup() const;

signals:
    // An acquisition was started (the record of the acquisition under way is set) or completed
    // (lastAcquisition() holds it, and the plot shows it).
    void acquisitionStarted();
    void acquisitionCompleted();
    // showAcquisition() has put an acquisition in the plot (shownAcquisition() holds it).
    void acquisitionShown();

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
    QLabel *progressLabel; // below the counter: "n of N scans", and the time left
    // The plot owns its curves, their legend and its zoomer; curves and zoomer here follow it.
    zq7260fp_plotWidget *plot = nullptr;
    zq7260fp_plotWidget::Curves curves; // the plot's curve of each list position, or null
    QwtPlotZoomer *zoomer = nullptr;    // the plot's zoomer of the moment
    zq7260fp_daqConfigWidget *daqPanel;
    QTimer *pollTimer;
    ViInt32 daqState;
    // The DaqBufValues volts the driver or the demo writes, grouped by channel: the acquisition
    // control's buffer that the last completed acquisition does not hold.
    double *daqBuf = nullptr;
    zq7260fp_dataControls *dataCtl = nullptr;
    zq7260fp_plotTools *plotTools = nullptr;     // readout, cursors, statistics, wheel zoom, pan, legend
    zq7260fp_focusKeeper *focusKeeper = nullptr; // the focus stays off buttons that are disabled
    zq7260fp_preferences *m_preferences = nullptr;
    zq7260fp_historyControls *historyCtl = nullptr;
    zq7260fp_setupControl *setupCtl = nullptr; // "Save Setup...", "Open Setup..."
    zq7260fp_fftView *spectrumView = nullptr;  // "Time | Spectrum", and the spectrum's view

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
    // The "Time | Spectrum" switch and the spectrum's settings above the plot, the spectrum's
    // plot beside the time plot in panelLayout, and "Save Spectrum..." in the "Save..." menu.
    void buildSpectrumView(QBoxLayout *panelLayout);
    // The window's keys, and the buttons' tool tips naming them.
    void setupShortcuts();
    QAction *addKey(const QString &text, const QList<QKeySequence> &keys);

    // Acquisition
    // What the acquisition about to start will be, from the acquisition dialog.
    zq7260fp_daqRecord recordFromDialog() const;
    // daqState and daqBuf as the acquisition control has them.
    void takeAcquisitionState()
    {
        daqState = m_acquisition->state();
        daqBuf = m_acquisition->buffer();
    }
    void holdControls(bool acquisitionRuns);
    void showState();
    void completeAcquisition();
    // The end of the panel's acquisition after the user's stop, when the card did not answer or
    // is still busy at the next poll: nothing is read.
    void endAfterStop();
    // The controls given back after an acquisition, the continuous button released.
    void releaseControls();
    // After a completion while repeating: the next acquisition, unless the button was released.
    void continueRepeat();
    QString countText(int count) const;
    // The progress line for count scans of the acquisition under way; the time left is shown
    // while the card runs and its pace is known (the clock divider, or the demo's).
    void showProgress(int count);
    void clearProgress();

    // The window's title with live data, and it with the title of the acquisition shown.
    void showLiveTitle();

    zq7260fp_daqRecord identity; // the card's identity, copied into every record
    zq7260fp_dataOpener *m_opener = nullptr;
    zq7260fp_daqRecord m_shown; // the acquisition of showAcquisition
    bool m_showsOther = false;
    QString m_shownTitle;
    QString m_liveTitle;
    std::unique_ptr<zq7260fp_acquisitionControl> m_acquisition;
    // True while a tick runs, report boxes included: ticks arriving meanwhile are dropped.
    bool tickRunning = false;
};

#endif // APP_ZQ7260FP_H
