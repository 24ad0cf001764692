/*
 * Turns the path of a file, chosen in a dialog, dropped on the window or passed in by a caller,
 * into an acquisition record for the panel's history or its reference. isHdf5 picks the reader,
 * and readFile fetches the first record and, for HDF5, leaves the reader open. open keeps that
 * reader in m_recording, showAcquisition reads further records from it, and close drops it when
 * the card starts acquiring. m_current is the index within m_recording and is -1 without one;
 * after either changes, updateBrowser has to run so that the actions, label and slider agree with
 * them.
 */
#include "zq7260fp_dataOpener.h"

#include "zq7260fp.h"
#include "zq7260fp_csvReader.h"
#include "zq7260fp_daqRecord.h"
#include "zq7260fp_dataControls.h"
#include "zq7260fp_hdf5Reader.h"
#include "zq7260fp_historyControls.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_app_util.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QSignalBlocker>
#include <QSlider>
#include <QUrl>

namespace {

// Whether the file at path is an HDF5 file: its first bytes, read only from a regular file (a
// FIFO must not block the panel), or else its suffix.
bool isHdf5(const QString &path)
{
    // The content is tried first, so an HDF5 file with an unusual name is still recognised. A
    // missing or unreadable x.h5 falls through to the suffix and fails in the HDF5 reader instead
    // of being parsed as CSV.
    const QFileInfo info(path);
    if (info.isFile()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            char head[8];
            // read can return fewer than 8 bytes, or -1 on failure, so the count goes along to
            // tell how much of head is filled.
            if (zq7260fp_hdf5Reader::hasSignature(head, file.read(head, sizeof head)))
                return true;
        }
    }
    const QString suffix = info.suffix().toLower();
    return suffix == QLatin1String("h5") || suffix == QLatin1String("hdf5");
}

// The acquisition of the file at path (an HDF5 recording's first), with the recording left open in
// *recording when it is one.
bool readFile(const QString &path, zq7260fp_daqRecord *record, std::unique_ptr<zq7260fp_hdf5Reader> *recording,
              QString *error)
{
    // Emptied first, so that a null *recording after success means the file was read as CSV.
    recording->reset();
    if (!isHdf5(path))
        return zq7260fp_csvReader::read(path, record, error);
    // The reader stays local until both steps succeed; a failure destroys it on return.
    auto reader = std::make_unique<zq7260fp_hdf5Reader>();
    if (!reader->open(path, error) || !reader->read(0, record, error))
        return false;
    *recording = std::move(reader);
    return true;
}

} // namespace

zq7260fp_dataOpener::zq7260fp_dataOpener(zq7260fp_App *panel)
    : QObject(panel)
    , m_panel(panel)
{
    openAction = new QAction(tr("Open Data..."), this);
    const QString help = tr("Opens a saved acquisition: a CSV file of the panel or of another program (its columns "
                            "as channels), or an HDF5 recording, whose acquisitions PgUp and PgDn step through");
    openAction->setToolTip(help);
    openAction->setStatusTip(help);
    openAction->setWhatsThis(help);
    openAction->setShortcut(QKeySequence::Open);
    openAction->setShortcutContext(Qt::WindowShortcut);
    // Having this object as parent does not activate the shortcut; the action must also be added
    // to a widget of the window.
    panel->addAction(openAction);
    connect(openAction, &QAction::triggered, this, &zq7260fp_dataOpener::askAndOpen);

    referenceAction = new QAction(tr("Use File as Reference..."), this);
    const QString referenceHelp =
        tr("Pins a saved acquisition as the reference, drawn dimmed behind the curves and compared with them at the "
           "cursors: a CSV file, or the first acquisition of an HDF5 recording");
    referenceAction->setToolTip(referenceHelp);
    referenceAction->setStatusTip(referenceHelp);
    referenceAction->setWhatsThis(referenceHelp);
    panel->addAction(referenceAction);
    connect(referenceAction, &QAction::triggered, this, &zq7260fp_dataOpener::askAndUseAsReference);

    previousAction = new QAction(tr("Previous Acquisition"), this);
    previousAction->setShortcut(QKeySequence(Qt::Key_PageUp));
    nextAction = new QAction(tr("Next Acquisition"), this);
    nextAction->setShortcut(QKeySequence(Qt::Key_PageDown));
    // Both stay disabled until updateBrowser finds a neighbouring acquisition to step to.
    for (QAction *action : {previousAction, nextAction}) {
        action->setShortcutContext(Qt::WindowShortcut);
        action->setEnabled(false);
        panel->addAction(action);
    }
    connect(previousAction, &QAction::triggered, this, [this] { showAcquisition(m_current - 1); });
    connect(nextAction, &QAction::triggered, this, [this] { showAcquisition(m_current + 1); });

    // Created without a parent, so the code that places it in a layout gives it one. The label and
    // the slider become its children through the layout below.
    browser = new QWidget;
    browserLabel = new QLabel;
    slider = new QSlider(Qt::Horizontal);
    // The default page step of 10 would skip acquisitions.
    slider->setPageStep(1);
    zq5500fp_setHelp(slider, tr("Chooses the acquisition of the recording to show (PgUp, PgDn)"));
    auto *layout = new QHBoxLayout(browser);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browserLabel);
    layout->addWidget(slider, 1);
    browser->hide();
    // The slider counts from 1 and m_current from 0: value 3 with m_current 2 is the acquisition
    // already shown, and nothing is read.
    connect(slider, &QSlider::valueChanged, this, [this](int value) {
        if (value - 1 != m_current)
            showAcquisition(value - 1);
    });

    // A file dropped anywhere on the window.
    panel->setAcceptDrops(true);
    panel->installEventFilter(this);
    // The card's next acquisition takes the plot back: the recording is let go.
    connect(panel, &zq7260fp_App::acquisitionStarted, this, &zq7260fp_dataOpener::close);
}

// Defined here because destroying the unique_ptr needs the complete reader type, which the header
// only declares.
zq7260fp_dataOpener::~zq7260fp_dataOpener() = default;

bool zq7260fp_dataOpener::hasRecording() const
{
    return m_recording && m_recording->isOpen();
}

int zq7260fp_dataOpener::acquisitions() const
{
    return hasRecording() ? m_recording->acquisitions().size() : 0;
}

bool zq7260fp_dataOpener::open(const QString &path, QString *error)
{
    // Refused before anything changes, so the remembered folder and an open recording stay as they
    // are.
    if (m_panel->acquisition().isRunning()) {
        if (error)
            *error = tr("The file %1 is not opened while an acquisition runs: stop it first.")
                         .arg(QDir::toNativeSeparators(path));
        return false;
    }
    // Told before the file is read, so the folder counts as chosen even when reading fails.
    m_panel->dataControls()->folderChosen(zq7260fp_preferences::Open, QFileInfo(path).absolutePath());
    zq7260fp_daqRecord record;
    // Read into locals: on failure the recording already open and its position are kept.
    std::unique_ptr<zq7260fp_hdf5Reader> recording;
    if (!readFile(path, &record, &recording, error))
        return false;
    // For a CSV file this moves in a null pointer, which closes an earlier recording; m_current
    // becomes -1 and updateBrowser hides the browser.
    m_recording = std::move(recording);
    m_current = m_recording ? 0 : -1;
    m_panel->historyControls()->addToHistory(record, QFileInfo(path).fileName());
    updateBrowser();
    return true;
}

bool zq7260fp_dataOpener::useAsReference(const QString &path, QString *error)
{
    m_panel->dataControls()->folderChosen(zq7260fp_preferences::Open, QFileInfo(path).absolutePath());
    zq7260fp_daqRecord record;
    // Needed only for the call: the reader is closed on return, and m_recording and m_current are
    // left alone. Unlike open, this does not check for a running acquisition.
    std::unique_ptr<zq7260fp_hdf5Reader> recording;
    if (!readFile(path, &record, &recording, error))
        return false;
    m_panel->historyControls()->setReference(record, QFileInfo(path).fileName());
    return true;
}

void zq7260fp_dataOpener::askAndUseAsReference()
{
    const QString path = askFile(tr(" SFP Use File as Reference"));
    if (path.isEmpty())
        return;
    QString error;
    if (!useAsReference(path, &error))
        showWarning(error);
}

bool zq7260fp_dataOpener::openFile(const QString &path)
{
    QString error;
    if (open(path, &error))
        return true;
    showWarning(error);
    return false;
}

QString zq7260fp_dataOpener::askFile(const QString &title)
{
    return QFileDialog::getOpenFileName(
        m_panel, zq5500fp_windowTitle(zq5500fp_modelText(), title),
        m_panel->dataControls()->folder(zq7260fp_preferences::Open),
        tr("Saved acquisitions (*.csv *.h5 *.hdf5);;CSV files (*.csv);;HDF5 files (*.h5 *.hdf5);;All files (*)"));
}

void zq7260fp_dataOpener::askAndOpen()
{
    const QString path = askFile(tr(" SFP Open Data"));
    if (!path.isEmpty())
        openFile(path);
}

bool zq7260fp_dataOpener::showAcquisition(int index)
{
    // False also covers an index out of range and the acquisition already shown, both without a
    // warning, so it does not by itself mean that a read failed.
    if (!hasRecording() || index < 0 || index >= acquisitions() || index == m_current)
        return false;
    zq7260fp_daqRecord record;
    QString error;
    if (!m_recording->read(index, &record, &error)) {
        showWarning(error);
        updateBrowser(); // the slider back on the one shown
        return false;
    }
    // Moved only after a successful read, so m_current keeps naming the acquisition on show.
    m_current = index;
    m_panel->historyControls()->addToHistory(record, QFileInfo(m_recording->path()).fileName());
    updateBrowser();
    return true;
}

void zq7260fp_dataOpener::close()
{
    // With nothing open this changes nothing, so it can run at any acquisition start.
    m_recording.reset();
    m_current = -1;
    updateBrowser();
}

void zq7260fp_dataOpener::updateBrowser()
{
    const int count = acquisitions();
    // With 3 acquisitions and m_current 2, previous is enabled and next is not, as 2 + 1 is not
    // below 3. A recording with one acquisition shows the browser with both actions and the slider
    // disabled.
    previousAction->setEnabled(count > 1 && m_current > 0);
    nextAction->setEnabled(count > 1 && m_current + 1 < count);
    browser->setVisible(count > 0);
    if (count == 0)
        return;
    browserLabel->setText(tr("Acquisition %1 of %2").arg(m_current + 1).arg(count));
    // Setting the range can clamp the old value and emit valueChanged. Going from acquisition 10
    // of 10 to a new recording of 3, setRange would move the slider to 3 and load index 2 instead
    // of the first.
    const QSignalBlocker blocker(slider);
    slider->setRange(1, count);
    slider->setValue(m_current + 1);
    slider->setEnabled(count > 1);
}

QString zq7260fp_dataOpener::draggedFile(const QEvent *event)
{
    // Valid only for drag enter, drag move and drop events, whose classes all derive from
    // QDropEvent.
    const QMimeData *data = static_cast<const QDropEvent *>(event)->mimeData();
    // Two files at once, or a web address, give the empty string and so are not taken.
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().first().isLocalFile())
        return QString();
    return data->urls().first().toLocalFile();
}

bool zq7260fp_dataOpener::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_panel)
        return false;
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // Refusing during the drag lets the cursor show it; open checks again, since an
        // acquisition can start before the drop.
        if (draggedFile(event).isEmpty() || m_panel->acquisition().isRunning())
            drag->ignore();
        else
            drag->acceptProposedAction();
        // Consumed even when ignored, so the panel's own drag handlers do not see the event.
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        const QString path = draggedFile(event);
        // Not one local file: the event goes on to the panel's normal handling.
        if (path.isEmpty())
            return false;
        drop->acceptProposedAction();
        openFile(path);
        return true;
    }
    return false;
}
