// The panel's setups: the setup the panel holds now (both configuration dialogs and the plot's
// view), saved as a setup file, and a setup opened from a setup file, a CSV file or an HDF5
// recording the panel saved. Opening writes the setup to the card through the dialogs' own calls
// (in demo mode into the demo's dialogs), reads everything back, and lists every setting the card
// then holds otherwise than the setup asked in one box. A file with a fault applies nothing.
#ifndef APP_ZQ7260FP_SETUPCONTROL_H
#define APP_ZQ7260FP_SETUPCONTROL_H

#include "zq7260fp_setup.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QWidget;
class zq7260fp_daqConfigWidget;
class zq7260fp_dataControls;
class zq7260fp_feConfigWidget;
class zq7260fp_plotTools;
class zq7260fp_plotWidget;

class zq7260fp_setupControl : public QObject
{
    Q_OBJECT

public:
    // What a setup is taken from and applied to; the dialogs and the plot are the panel's.
    struct Parts
    {
        QWidget *panel = nullptr;
        zq7260fp_feConfigWidget *frontEnd = nullptr;
        zq7260fp_daqConfigWidget *acquisition = nullptr;
        zq7260fp_plotWidget *plot = nullptr;
        zq7260fp_plotTools *plotTools = nullptr;
        QAbstractButton *autoscale = nullptr;
        // The file dialogs' folders (the Setup kind), remembered with the panel's preferences.
        zq7260fp_dataControls *dataControls = nullptr;
        bool demo = true;
        // Whether an acquisition runs: no setup is opened meanwhile.
        std::function<bool()> running;
    };

    explicit zq7260fp_setupControl(const Parts &parts, QObject *parent = nullptr);

    // What the dialogs show (what the card took, as they read it back), the plot's view and the
    // channels' scaling.
    zq7260fp_setup currentSetup() const;
    QString currentSetupText() const;

    // Writes setup through the dialogs and reads everything back; returns each setting held
    // otherwise than asked, one line each ("Scan interval: asked 0.001 s, the card holds
    // 0.001024 s"). Shows no box of its own (the dialogs' status reports aside).
    QStringList apply(const zq7260fp_setup &setup);
    // apply, then the differences in one box that names source; false, with nothing applied and
    // a box saying why, while an acquisition runs.
    bool applyAndTell(const zq7260fp_setup &setup, const QString &source);
    // A setup file, a CSV file or an HDF5 recording, read and applied with applyAndTell; a fault
    // is told in one box, "file:line:column: reason", and nothing is applied. error gets that line.
    bool openFile(const QString &path, QString *error = nullptr);
    // A setup file's text (name for the messages; source for the box of differences, by
    // default name).
    bool applyText(const QByteArray &text, const QString &name, QString *error = nullptr,
                   const QString &source = QString());
    // The last setup saved or opened (setupUsed), as the panel applies it at start.
    bool applyLastSetup(const QByteArray &text, QString *error = nullptr);
    // The current setup as a setup file; error names the file and why.
    bool saveFile(const QString &path, QString *error);

    // The folder of a setup's file dialog: the data controls' of the Setup kind, else the last one
    // chosen in this run (the home folder first).
    QString folder() const;

    // "Asked %1, the card holds %2": the line of a difference.
    QString differenceLine(const QString &setting, const QString &asked, const QString &held) const;

public slots:
    // The file dialogs of "Save Setup..." and "Open Setup...".
    void saveSetup();
    void openSetup();

signals:
    // After a setup was applied (whatever the card did with it).
    void setupApplied();
    // A setup was saved or opened: its text as a setup file, to be applied again at a later start.
    void setupUsed(const QByteArray &yaml);

private:
    void applyFrontEnd(const zq7260fp_setup::FrontEnd &frontEnd);
    void applyAcquisition(const zq7260fp_setup::Acquisition &acquisition, QStringList *differences);
    void applyView(const zq7260fp_setup::View &view, QStringList *differences);
    void applyChannelSettings(const zq7260fp_setup &setup);
    void setFolder(const QString &folder);
    void compare(const zq7260fp_setup &asked, const zq7260fp_setup &held, QStringList *differences) const;
    bool refusedWhileRunning() const;
    void tellFault(const QString &line) const;
    QString title(const QString &what) const;

    Parts m_parts;
    QString m_folder;
};

#endif // APP_ZQ7260FP_SETUPCONTROL_H
