/*
 * Runs the panel's controls for saving, printing, copying, repeating and recording acquisitions.
 * The panel's signals drive it: a start renumbers the run and decides which entries stay usable, a
 * completion enables them and hands the record to the recorder, and an opened acquisition enables
 * them without recording. Saving takes a copy of the record before its dialog opens, while
 * pictures and prints are drawn from the live plot. The repeat decision travels in m_continuing,
 * which must be set by repeatsAfterCompletion before the next start is signalled. Recording goes
 * from recordClicked to the recorder, whose signals come back to update the box and the status
 * text, and finishRecording settles what is still unwritten before the panel closes.
 */
#include "zq7260fp_dataControls.h"

#include "zq7260fp.h"
#include "zq7260fp_export.h"
#include "zq7260fp_hdf5Recording.h"
#include "zq7260fp_picture.h"
#include "zq7260fp_pictureSizeDialog.h"
#include "zq7260fp_recordDialog.h"
#include "zq7260fp_recorder.h"
#include "zq7260fp_setup.h"
#include "zq7260fp_setupFile.h"
#include "zq7260fp_sigrokSession.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_app_util.h"

#include <qwt_plot.h>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSignalBlocker>

// The recorder is created in the initializer list because buildSwitches already asks it, through
// setRecordHelp, whether it is recording. Until a folder has been chosen, the dialogs fall back to
// the home directory.
zq7260fp_dataControls::zq7260fp_dataControls(zq7260fp_App *panel, QwtPlot *plot)
    : QObject(panel)
    , m_panel(panel)
    , m_plot(plot)
    , m_recorder(new zq7260fp_recorder(this))
    , m_folder(QDir::homePath())
{
    // Both builders run before the connections below, since the connected slots use the check box,
    // the label and the menu entries without testing them for null.
    buildSwitches();
    buildActions();

    connect(panel, &zq7260fp_App::acquisitionStarted, this, &zq7260fp_dataControls::acquisitionStarted);
    connect(panel, &zq7260fp_App::acquisitionCompleted, this, &zq7260fp_dataControls::acquisitionCompleted);
    connect(panel, &zq7260fp_App::acquisitionShown, this, &zq7260fp_dataControls::acquisitionShown);
    // The button released ends a repeat, whether the user or the panel released it.
    connect(panel, &zq5500fp_app::stopCont, this, [this]() { m_continuing = false; });
    // Failed and stopped both end a recording and uncheck the box; written and waitingChanged only
    // refresh the status text.
    connect(m_recorder, &zq7260fp_recorder::failed, this, &zq7260fp_dataControls::recordFailed);
    connect(m_recorder, &zq7260fp_recorder::stopped, this, &zq7260fp_dataControls::recordStopped);
    connect(m_recorder, &zq7260fp_recorder::written, this, &zq7260fp_dataControls::showRecordStatus);
    connect(m_recorder, &zq7260fp_recorder::waitingChanged, this, &zq7260fp_dataControls::showRecordStatus);
}

// Defined here, where QPrinter is a complete type, as deleting the printer held by m_printer can
// require.
zq7260fp_dataControls::~zq7260fp_dataControls() = default;

// Adds an entry to saveMenu, which must exist by then, and uses one help text for What's This,
// tool tip and status tip. The entry starts disabled, so a caller whose entry needs no acquisition
// has to enable it.
QAction *zq7260fp_dataControls::addEntry(const QString &text, const QString &help)
{
    QAction *action = saveMenu->addAction(text);
    action->setWhatsThis(help);
    action->setToolTip(help);
    action->setStatusTip(help);
    action->setEnabled(false); // nothing to save before the first completion
    return action;
}

void zq7260fp_dataControls::buildActions()
{
    saveMenu = new QMenu(m_panel);
    // QMenu does not show the tool tips of its actions unless this is set.
    saveMenu->setToolTipsVisible(true);
    saveDataAction =
        addEntry(tr("Save Data..."),
                 tr("Saves the acquisition shown (the last completed one, or one opened) as a CSV file (one row per "
                    "scan, one column per channel, the settings in '#' lines), an "
                    "HDF5 file or a sigrok session, as its suffix says"));
    saveDataAction->setShortcut(QKeySequence::Save);
    // With this context the shortcut works while the panel's window is active, whichever of its
    // controls has the focus.
    saveDataAction->setShortcutContext(Qt::WindowShortcut);
    // On the window as well, so that Ctrl+S works with the menu closed.
    m_panel->addAction(saveDataAction);
    savePictureAction =
        addEntry(tr("Save Picture..."), tr("Saves the plot as it is shown as a PNG, SVG or PDF file of a chosen size"));
    printAction = addEntry(tr("Print..."), tr("Prints the plot as it is shown"));
    copyPictureAction =
        addEntry(tr("Copy Picture"), tr("Copies the plot as it is shown to the clipboard as a picture"));

    saveMenu->addSeparator();
    saveSetupAction = addEntry(tr("Save Setup..."), tr("Saves the front end, the acquisition settings and the plot's "
                                                       "view as a setup file (YAML)"));
    openSetupAction = addEntry(tr("Open Setup..."), tr("Writes a setup file's settings, or those a saved CSV or HDF5 "
                                                       "file was acquired with, to the card, and lists every one the "
                                                       "card holds otherwise"));
    // A setup consists of settings, not of acquired data, so these two do not wait for a
    // completion.
    saveSetupAction->setEnabled(true);
    openSetupAction->setEnabled(true);

    connect(saveDataAction, &QAction::triggered, this, &zq7260fp_dataControls::saveData);
    connect(savePictureAction, &QAction::triggered, this, &zq7260fp_dataControls::savePicture);
    connect(printAction, &QAction::triggered, this, &zq7260fp_dataControls::printPlot);
    connect(copyPictureAction, &QAction::triggered, this, &zq7260fp_dataControls::copyPicture);

    // The setups' entries and the start-up switch make one group.
    restoreSetupAction = saveMenu->addAction(tr("Restore the last setup at start"));
    // Made without addEntry, so it is enabled from the start. Its checked state is loaded and
    // stored once setPreferences has been called.
    restoreSetupAction->setCheckable(true);
    const QString restoreHelp = tr("When on, the panel applies the last setup saved or opened at its next start, "
                                   "after it has written its start-up settings to the card");
    restoreSetupAction->setWhatsThis(restoreHelp);
    restoreSetupAction->setToolTip(restoreHelp);
    restoreSetupAction->setStatusTip(restoreHelp);

    saveButton = new QPushButton(tr("Save..."));
    // The button does not take ownership of the menu; the panel owns it as its parent.
    saveButton->setMenu(saveMenu);
    zq5500fp_setHelp(saveButton,
                     tr("Saves the last completed acquisition as data or as a picture, prints or copies the plot"));
}

void zq7260fp_dataControls::buildSwitches()
{
    repeatBox = new QCheckBox(tr("Repeat"));
    zq5500fp_setHelp(repeatBox,
                     tr("When on, every completed acquisition is plotted and the next one starts with the same "
                        "settings, until the acquisition is stopped"));
    recordBox = new QCheckBox(tr("Record..."));
    recordStatus = new QLabel;
    // The text contains folder names, which automatic detection could take for rich text when they
    // hold characters such as '<'.
    recordStatus->setTextFormat(Qt::PlainText);
    recordStatus->setWordWrap(true);
    // The horizontal hint is ignored, so a long status text wraps within the width the layout
    // gives and does not widen the group.
    recordStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    recordStatus->hide();
    setRecordHelp();
    // Connected to clicked, not toggled: the setChecked(false) calls in this class then do not
    // come back into recordClicked, which would stop the recorder a second time.
    connect(recordBox, &QCheckBox::clicked, this, &zq7260fp_dataControls::recordClicked);
}

// Decides at a completion whether the next acquisition follows by itself: the button must still be
// down and Repeat checked. The answer is also kept in m_continuing, where acquisitionStarted finds
// it and so tells a repeat from a fresh start.
bool zq7260fp_dataControls::repeatsAfterCompletion(bool buttonPressed)
{
    m_continuing = buttonPressed && repeatBox->isChecked();
    return m_continuing;
}

// Tells what the box shows now, also in the middle of an acquisition; m_continuing instead holds
// the decision taken for the next start.
bool zq7260fp_dataControls::isRepeating() const
{
    return repeatBox->isChecked();
}

// With m_run at 3 and a count of 500 the text reads "acquisition 3" above "500 scans acquired".
QString zq7260fp_dataControls::counterText(int count) const
{
    // Two lines, as tall as the switches beside it, so the status group keeps its width.
    return tr("acquisition %1\n%2 scans acquired").arg(m_run).arg(count);
}

// Created at the first print and then kept, so that the print dialog opens with the choices made
// the last time.
QPrinter *zq7260fp_dataControls::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return m_printer.get();
}

void zq7260fp_dataControls::acquisitionStarted()
{
    // Three acquisitions in one repeat count 1, 2, 3; a start the user makes afterwards counts 1
    // again.
    m_run = m_continuing ? m_run + 1 : 1;
    // A repeat keeps the last acquisition plotted; otherwise the plot is empty until the completion.
    // After an opened acquisition, only a completed one is left to save.
    m_hasData = m_panel->lastAcquisition().hasData();
    saveDataAction->setEnabled(m_hasData);
    // The data of the last acquisition can be saved while the plot is empty, so the picture
    // entries need the stricter condition.
    const bool plotted = m_continuing && m_hasData;
    for (QAction *action : {savePictureAction, printAction, copyPictureAction})
        action->setEnabled(plotted);
    // The decision holds for one start. Left set, it would make a later start by the user count as
    // a repeat.
    m_continuing = false;
}

void zq7260fp_dataControls::acquisitionCompleted()
{
    m_hasData = true;
    for (QAction *action : {saveDataAction, savePictureAction, printAction, copyPictureAction})
        action->setEnabled(true);
    // The recorder gets the last acquisition, not the shown one, which may be one opened from a
    // file.
    if (m_recorder->isRecording())
        m_recorder->record(m_panel->lastAcquisition());
}

// An opened acquisition is saved, printed and copied as a completed one is; it is not recorded.
void zq7260fp_dataControls::acquisitionShown()
{
    m_hasData = true;
    for (QAction *action : {saveDataAction, savePictureAction, printAction, copyPictureAction})
        action->setEnabled(true);
}

QString zq7260fp_dataControls::windowTitle(const QString &what) const
{
    return zq5500fp_windowTitle(zq5500fp_modelText(), tr(" SFP ") + what);
}

// The folder remembered for this kind is used only while it still exists as a directory;
// otherwise, or without preferences, the folder chosen last for either kind serves.
QString zq7260fp_dataControls::folder(zq7260fp_preferences::FolderKind kind) const
{
    const QString remembered = m_preferences ? m_preferences->folder(kind) : QString();
    return !remembered.isEmpty() && QFileInfo(remembered).isDir() ? remembered : m_folder;
}

// m_folder is shared by all kinds, so a folder chosen for recording also becomes the fallback for
// saving when none is remembered there.
void zq7260fp_dataControls::folderChosen(zq7260fp_preferences::FolderKind kind, const QString &folder)
{
    m_folder = folder;
    if (m_preferences)
        m_preferences->setFolder(kind, folder);
}

// Needs a non-null pointer and is meant to be called once, since each call adds a connection.
// Before it, the folders and the compression last only as long as this object.
void zq7260fp_dataControls::setPreferences(zq7260fp_preferences *preferences)
{
    m_preferences = preferences;
    {
        // Keeps the stored value from being reported as a change by the user while it is loaded
        // into the entry.
        const QSignalBlocker blocker(restoreSetupAction);
        restoreSetupAction->setChecked(preferences->restoreLastSetup());
    }
    connect(restoreSetupAction, &QAction::toggled, preferences, &zq7260fp_preferences::setRestoreLastSetup);
}

// Asks for a file name and returns it, or an empty string when the user cancels or declines to
// replace a file. The lists filters and suffixes belong together by index; a filter past the end
// of suffixes, such as "All files", adds no suffix.
QString zq7260fp_dataControls::askSaveName(zq7260fp_preferences::FolderKind kind, const QString &title,
                                           const QString &name, const QStringList &filters, const QStringList &suffixes,
                                           int *filterIndex)
{
    QString filter = filters.value(0);
    QString path = QFileDialog::getSaveFileName(m_panel, title, QDir(folder(kind)).filePath(name),
                                                filters.join(QStringLiteral(";;")), &filter);
    if (path.isEmpty())
        return QString();
    // Remembered as soon as a name is chosen, even if the replacement is declined below or the
    // saving fails.
    folderChosen(kind, QFileInfo(path).absolutePath());
    // A filter the dialog reports that is not in the list gives -1 and counts as the first one.
    const int index = qMax(0, filters.indexOf(filter));
    if (filterIndex)
        *filterIndex = index;
    // A typed "run" with the HDF5 filter becomes "run.h5". A typed "run.csv" keeps its suffix
    // under any filter, and saveData then writes CSV.
    const QString suffix = suffixes.value(index);
    if (!QFileInfo(path).suffix().isEmpty() || suffix.isEmpty())
        return path;
    // The dialog asked about replacing the name as typed, not about the one with the suffix.
    path += QLatin1Char('.') + suffix;
    // exists() follows a link and is false when its target is gone, so the link itself is tested
    // too.
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) {
        QMessageBox box(QMessageBox::Question, title,
                        tr("%1 already exists.\nDo you want to replace it?").arg(QDir::toNativeSeparators(path)),
                        QMessageBox::Yes | QMessageBox::No, m_panel);
        box.setDefaultButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes)
            return QString();
    }
    return path;
}

// Builds the setup text that goes into an HDF5 file with the record.
QString zq7260fp_dataControls::recordSetupText(const zq7260fp_daqRecord &record) const
{
    // The acquisition's own settings, with the plot's view as it is now.
    zq7260fp_setup setup = zq7260fp_setup::fromRecord(record);
    setup.view = m_panel->currentSetup().view;
    return zq7260fp_setupFile::yamlText(setup);
}

void zq7260fp_dataControls::saveData()
{
    if (!m_hasData)
        return;
    // Taken now: acquisitions that complete while the dialog is open do not change what is saved.
    const zq7260fp_daqRecord record = m_panel->shownAcquisition();
    const QString path = askSaveName(
        zq7260fp_preferences::Save, windowTitle(tr("Save Data")),
        zq7260fp_export::baseName(record.started) + QStringLiteral(".csv"),
        {tr("CSV files (*.csv)"), tr("HDF5 files (*.h5)"), tr("sigrok sessions (*.sr)"), tr("All files (*)")},
        {QStringLiteral("csv"), QStringLiteral("h5"), QStringLiteral("sr")});
    if (path.isEmpty())
        return;
    // The suffix picks the format; any other is CSV.
    const QString suffix = QFileInfo(path).suffix().toLower();
    QString error;
    bool saved = false;
    // The record dates from before the dialog, but the view in the setup text is read here, after
    // it has closed.
    if (suffix == QLatin1String("h5"))
        saved = zq7260fp_hdf5Recording::save(path, record, recordSetupText(record), 0, &error);
    else if (suffix == QLatin1String("sr"))
        saved = zq7260fp_sigrokSession::save(path, record, &error);
    else
        saved = zq7260fp_export::saveCsv(path, record, &error);
    if (!saved)
        showWarning(error);
}

void zq7260fp_dataControls::savePicture()
{
    // The entry's state is tested instead of m_hasData, which can be true while a new acquisition
    // has left the plot empty.
    if (!savePictureAction->isEnabled())
        return;
    const QString name = zq7260fp_export::baseName(m_panel->shownAcquisition().started) + QStringLiteral(".png");
    QStringList suffixes;
    // The formats must stand in the order of fileFilters(), because askSaveName picks the suffix
    // by the index of the filter.
    for (const zq7260fp_picture::Format format : {zq7260fp_picture::Png, zq7260fp_picture::Svg, zq7260fp_picture::Pdf})
        suffixes.append(zq7260fp_picture::suffix(format));
    const QString path = askSaveName(zq7260fp_preferences::Save, windowTitle(tr("Save Picture")), name,
                                     zq7260fp_picture::fileFilters(), suffixes);
    if (path.isEmpty())
        return;
    zq7260fp_pictureSizeDialog sizeDialog(m_plot->size(), m_panel);
    if (sizeDialog.exec() != QDialog::Accepted)
        return;
    QString error;
    // Draws the plot as it is after both dialogs, so an acquisition plotted meanwhile is the one
    // in the picture, although the suggested name carries the earlier start time.
    if (!zq7260fp_picture::save(m_plot, path, sizeDialog.pictureSize(), &error))
        showWarning(error);
}

void zq7260fp_dataControls::printPlot()
{
    if (!printAction->isEnabled())
        return;
    // The dialog writes the user's choices into the same printer object that the plot is printed
    // on below.
    QPrintDialog dialog(printer(), m_panel);
    dialog.setWindowTitle(windowTitle(tr("Print")));
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    if (!zq7260fp_picture::print(m_plot, printer(), &error))
        showWarning(error);
}

void zq7260fp_dataControls::copyPicture()
{
    if (!copyPictureAction->isEnabled())
        return;
    QGuiApplication::clipboard()->setImage(zq7260fp_picture::image(m_plot, m_plot->size()));
}

// Handles a click by the user. The box is already checked when this runs, so every way out without
// a running recording has to uncheck it. Switching off stops the recorder, while acquisitions
// already handed over may still be waiting, which the status text goes on showing.
void zq7260fp_dataControls::recordClicked(bool on)
{
    if (!on) {
        m_recorder->stop();
        setRecordHelp();
        showRecordStatus();
        return;
    }
    zq7260fp_recordDialog choice(m_panel);
    // The compression last chosen is offered again, from the preferences when there are some.
    choice.setCompression(m_preferences ? m_preferences->recordingCompression() : m_recorder->compression());
    if (choice.exec() != QDialog::Accepted) {
        recordBox->setChecked(false);
        return;
    }
    // The limits and the compression are handed over before the recorder starts, so they hold from
    // its first acquisition.
    m_recorder->setStopAfter(choice.maxAcquisitions(), choice.maxDuration());
    m_recorder->setCompression(choice.compression());
    if (m_preferences)
        m_preferences->setRecordingCompression(choice.compression());
    QString error;
    bool started = false;
    if (choice.oneFile()) {
        const QString path =
            askSaveName(zq7260fp_preferences::Record, windowTitle(tr("Record to File")),
                        zq7260fp_export::baseName(QDateTime::currentDateTime()) + QStringLiteral(".h5"),
                        {tr("HDF5 files (*.h5)"), tr("All files (*)")}, {QStringLiteral("h5")});
        // The setup the recording starts with, as its setup attribute.
        started = !path.isEmpty()
                  && m_recorder->startFile(path, zq7260fp_setupFile::yamlText(m_panel->currentSetup()), &error);
    } else {
        // The local variable hides the method of the same name even in its own initializer, hence
        // this->. Unlike a file name from askSaveName, the folder is remembered only once the
        // recording has started.
        const QString folder = QFileDialog::getExistingDirectory(m_panel, windowTitle(tr("Record to Folder")),
                                                                 this->folder(zq7260fp_preferences::Record));
        started = !folder.isEmpty() && m_recorder->start(folder, &error);
        if (started)
            folderChosen(zq7260fp_preferences::Record, folder);
    }
    // A cancelled dialog leaves error empty and ends quietly; a start that failed with a message
    // shows it.
    if (!started) {
        recordBox->setChecked(false);
        if (!error.isEmpty())
            showWarning(error);
        return;
    }
    setRecordHelp();
    showRecordStatus();
}

void zq7260fp_dataControls::recordFailed(const QString &message)
{
    // The controls are brought up to date before the message, so they do not show a running
    // recording behind it.
    recordBox->setChecked(false);
    setRecordHelp();
    showRecordStatus();
    showWarning(message);
}

void zq7260fp_dataControls::recordStopped(const QString &message)
{
    recordBox->setChecked(false);
    setRecordHelp();
    showRecordStatus();
    // This box runs its own event loop until it is closed, and acquisitions can go on meanwhile,
    // so it comes last.
    QMessageBox::information(m_panel, windowTitle(tr("Record")), message);
}

// Shortens a path for display by writing the home directory as "~". With the home /home/lab,
// /home/lab/data becomes ~/data, while /home/lab2 stays whole because the separator is part of the
// comparison.
QString zq7260fp_dataControls::shortFolder(const QString &folder)
{
    const QString path = QDir::cleanPath(folder);
    const QString home = QDir::cleanPath(QDir::homePath());
    if (path == home)
        return QStringLiteral("~");
    if (home != QLatin1String("/") && path.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + QDir::toNativeSeparators(path.mid(home.size()));
    return QDir::toNativeSeparators(path);
}

// While recording: how many files it has written and where; and while the files are written
// more slowly than the acquisitions complete, how many still wait, also once it has stopped.
void zq7260fp_dataControls::showRecordStatus()
{
    const int written = m_recorder->writtenCount();
    const int waiting = m_recorder->waiting();
    QStringList lines;
    if (m_recorder->isRecording()) {
        const bool oneFile = m_recorder->mode() == zq7260fp_recorder::Hdf5File;
        QString files;
        if (oneFile)
            files = written == 1 ? tr("1 acquisition") : tr("%1 acquisitions").arg(written);
        else
            files = written == 1 ? tr("1 file") : tr("%1 files").arg(written);
        // A long folder is shortened in its middle, so that the controls keep their width; the
        // tool tip names it whole.
        const QFontMetrics metrics(recordStatus->font());
        // Limited to the width of 18 average characters in the label's font.
        const QString folder = metrics.elidedText(shortFolder(oneFile ? m_recorder->filePath() : m_recorder->folder()),
                                                  Qt::ElideMiddle, 18 * metrics.averageCharWidth());
        // Both values are put in by one call, so a folder name that itself contains "%1" or "%2"
        // is left as it is.
        lines.append(tr("Recording: %1 in %2").arg(files, folder));
    }
    // While recording, a single waiting acquisition is not mentioned, but two are; once recording
    // has stopped, even one is, since it is still unwritten.
    if (waiting > 0 && (waiting > 1 || !m_recorder->isRecording()))
        lines.append(tr("%1 waiting").arg(waiting));
    const QString text = lines.join(QLatin1Char('\n'));
    // The signals can come often; an unchanged text is not set again, which spares the layout
    // needless work.
    if (recordStatus->text() != text)
        recordStatus->setText(text);
    recordStatus->setToolTip(m_recorder->isRecording() ? QDir::toNativeSeparators(recordingPlace()) : QString());
    recordStatus->setVisible(!text.isEmpty());
}

// Ends the recording for good before the panel closes. It returns at once when nothing is left to
// write; otherwise a box counts down until the recorder is idle or the user chooses Stop, and the
// call then blocks until the recorder is idle.
void zq7260fp_dataControls::finishRecording()
{
    m_recorder->stop();
    recordBox->setChecked(false);
    showRecordStatus();
    if (!m_recorder->isBusy())
        return;
    const bool oneFile = m_recorder->mode() == zq7260fp_recorder::Hdf5File;
    const QString folder = shortFolder(recordingPlace());
    // Asks for the number at each call, so the box can follow it; the folder and the mode are
    // captured once.
    const auto text = [this, folder, oneFile]() {
        const int waiting = m_recorder->waiting();
        if (oneFile)
            return waiting == 1
                       ? tr("1 recorded acquisition is still to be written to %1.").arg(folder)
                       : tr("%1 recorded acquisitions are still to be written to %2.").arg(waiting).arg(folder);
        return waiting == 1 ? tr("1 recorded file is still to be written to %1.").arg(folder)
                            : tr("%1 recorded files are still to be written to %2.").arg(waiting).arg(folder);
    };
    QMessageBox box(QMessageBox::Information, windowTitle(tr("Record")), text(), QMessageBox::NoButton, m_panel);
    box.setInformativeText(tr("The panel closes when they are written. Stop leaves them unwritten."));
    QPushButton *stopButton = box.addButton(tr("Stop"), QMessageBox::RejectRole);
    // As the box's only button it also answers Escape and the closing of the box, so both count as
    // Stop.
    box.setDefaultButton(stopButton);
    box.setWindowModality(Qt::ApplicationModal);
    // The function refers to local variables, and accept() ends the exec() below without any
    // button having been clicked.
    const QMetaObject::Connection update = connect(m_recorder, &zq7260fp_recorder::waitingChanged, &box, [&]() {
        if (m_recorder->isBusy())
            box.setText(text());
        else
            box.accept();
    });
    // Written while the box was being built.
    if (m_recorder->isBusy())
        box.exec();
    // Cut before the waiting ones are dropped, so that a change in their number no longer reaches
    // the finished box.
    disconnect(update);
    // No button counts as clicked when the box was accepted by the recorder's signal or not shown
    // at all, and nothing is dropped then.
    if (box.clickedButton() == stopButton)
        m_recorder->dropWaiting();
    // The file on the way is finished; what was let go is not written.
    m_recorder->waitIdle(-1);
}

// Has to be called after each start and stop, because the text names the place only while a
// recording runs.
void zq7260fp_dataControls::setRecordHelp()
{
    QString text = tr("When on, every completed acquisition is written to a new CSV file in a chosen folder, named by "
                      "the date and time of its start and a sequence number, or appended to one HDF5 file");
    if (m_recorder->isRecording())
        text += tr("\nRecording to %1").arg(QDir::toNativeSeparators(recordingPlace()));
    zq5500fp_setHelp(recordBox, text);
}

// The one HDF5 file or the folder of the CSV files, by the recorder's mode; finishRecording also
// uses it after the recorder has been stopped.
QString zq7260fp_dataControls::recordingPlace() const
{
    return m_recorder->mode() == zq7260fp_recorder::Hdf5File ? m_recorder->filePath() : m_recorder->folder();
}
