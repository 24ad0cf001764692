// What keeps an acquisition beyond the screen: the "Data" group with the "Save..." menu (save the
// data as CSV, HDF5 or a sigrok session, save the plot as a picture, print it, copy it), and the
// "Repeat" and "Record..." switches beside the acquisition controls (recording to CSV files in a
// folder or to one HDF5 file). It follows the panel's acquisitions through its signals; the
// acquisition asks it at a completion whether to go on with the next one.
#ifndef APP_ZQ7260FP_DATACONTROLS_H
#define APP_ZQ7260FP_DATACONTROLS_H

#include "zq7260fp_preferences.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPrinter;
class QPushButton;
class QwtPlot;
class zq7260fp_App;
class zq7260fp_recorder;
struct zq7260fp_daqRecord;

class zq7260fp_dataControls : public QObject
{
    Q_OBJECT

public:
    // Builds the controls (not yet in a layout) for the panel and its plot.
    zq7260fp_dataControls(zq7260fp_App *panel, QwtPlot *plot);
    ~zq7260fp_dataControls() override;

    QPushButton *saveButton; // "Save...", opens saveMenu
    QMenu *saveMenu;
    QAction *saveDataAction; // "Save Data...", Ctrl+S on the whole window
    QAction *savePictureAction;
    QAction *printAction;
    QAction *copyPictureAction;
    QAction *restoreSetupAction; // "Restore the last setup at start", checkable, off by default
    QAction *saveSetupAction;    // "Save Setup...", "Open Setup...": the panel's setup control
    QAction *openSetupAction;
    QCheckBox *repeatBox; // "Repeat"
    QCheckBox *recordBox; // "Record..."
    QLabel *recordStatus; // below it: "Recording: 12 files in ~/runs" (or "12 acquisitions in
                          // ~/runs/x.h5"), and what still waits

    // At a completion: whether the next acquisition follows, which is so when the repeat switch
    // is on and the continuous-acquisition button (buttonPressed) is still down.
    bool repeatsAfterCompletion(bool buttonPressed);
    // At a start: whether it continues a repeat, in which case the last acquisition stays
    // plotted until the next one replaces it.
    bool keepsPlot() const { return m_continuing; }
    // The scan counter's text while the repeat switch is on: which acquisition of the repeat
    // this is, and its scans.
    bool isRepeating() const;
    QString counterText(int count) const;

    // The folder the file dialogs open in: the last one chosen in this run, the home folder first.
    QString folder() const { return m_folder; }
    // The folder a dialog of kind opens in: with preferences the last one of that kind, when it is
    // still there; otherwise folder(). folderChosen tells what the user chose in a dialog of kind.
    QString folder(zq7260fp_preferences::FolderKind kind) const;
    void folderChosen(zq7260fp_preferences::FolderKind kind, const QString &folder);
    // The preferences that keep the folders and the restore switch from run to run (none at first).
    void setPreferences(zq7260fp_preferences *preferences);
    zq7260fp_recorder *recorder() const { return m_recorder; }
    // The printer the print dialog sets up, kept for the next print.
    QPrinter *printer();

    // When the panel closes: no further acquisition is recorded, and while files are still to
    // be written a box says how many and where, and closes by itself when they are written;
    // its "Stop" lets the rest go unwritten.
    void finishRecording();
    // A folder as the status shows it: the home folder as "~".
    static QString shortFolder(const QString &folder);

    // The plot that pictures and prints draw: the view shown.
    void setPlot(QwtPlot *plot) { m_plot = plot; }
    // Asks for a file to save with the standard dialog; empty when the user cancels. A name
    // typed without a suffix gets the one of the chosen filter (suffixes in filter order).
    QString askSaveName(zq7260fp_preferences::FolderKind kind, const QString &title, const QString &name,
                        const QStringList &filters, const QStringList &suffixes, int *filterIndex = nullptr);
    QString windowTitle(const QString &what) const;

public slots:
    void saveData();
    void savePicture();
    void printPlot();
    void copyPicture();

private:
    void buildActions();
    void buildSwitches();
    QAction *addEntry(const QString &text, const QString &help);
    void acquisitionStarted();
    void acquisitionCompleted();
    void acquisitionShown();
    void recordClicked(bool on);
    void recordFailed(const QString &message);
    void recordStopped(const QString &message);
    // The folder of a recording of CSV files, or the HDF5 file.
    QString recordingPlace() const;
    void setRecordHelp();
    void showRecordStatus();
    // The setup an acquisition was made with, as a setup file's text for its HDF5 file.
    QString recordSetupText(const zq7260fp_daqRecord &record) const;

    zq7260fp_App *m_panel;
    QwtPlot *m_plot;
    zq7260fp_recorder *m_recorder;
    std::unique_ptr<QPrinter> m_printer;
    QString m_folder;
    zq7260fp_preferences *m_preferences = nullptr;
    bool m_continuing = false; // the next start continues a repeat
    bool m_hasData = false;    // an acquisition has completed
    int m_run = 0;             // which acquisition of the present repeat
};

#endif // APP_ZQ7260FP_DATACONTROLS_H
