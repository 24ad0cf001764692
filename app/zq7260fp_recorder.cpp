/*
 * Writes queued acquisitions one file at a time. record appends to m_pending, writeNext hands the
 * oldest entry to a pool thread, and finished takes the outcome back through the event loop and
 * starts the next. m_writing marks the write in progress, and each outcome carries the number it
 * used, from which m_sequence moves on.
 */
#include "zq7260fp_recorder.h"

#include "zq7260fp_export.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// How many taken names are skipped before a recording gives up on a folder.
constexpr int MaxNameTries = 100000;

} // namespace

zq7260fp_recorder::zq7260fp_recorder(QObject *parent)
    : QObject(parent)
{
    connect(&m_watcher, &QFutureWatcher<Outcome>::finished, this, &zq7260fp_recorder::finished);
}

zq7260fp_recorder::~zq7260fp_recorder()
{
    // Disconnected first, so that finished neither emits signals nor starts another write while
    // the object is being destroyed.
    m_watcher.disconnect(this);
    bool ok = true;
    if (m_writing) {
        m_watcher.waitForFinished();
        ok = m_watcher.result().ok;
        m_sequence = m_watcher.result().sequence + 1;
    }
    // What is still queued is written directly on the destroying thread, since no event loop is
    // needed for that; the first failure ends the loop.
    while (ok && !m_pending.isEmpty()) {
        const Pending next = m_pending.dequeue();
        const Outcome outcome = writeFile(next.folder, next.acquisition, m_sequence);
        ok = outcome.ok;
        m_sequence = outcome.sequence + 1;
        if (!ok)
            qWarning("%s", qPrintable(outcome.error));
    }
}

bool zq7260fp_recorder::start(const QString &folder, QString *error)
{
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isWritable()) {
        if (error) {
            *error = info.isDir() ? tr("The folder %1 cannot be written.").arg(QDir::toNativeSeparators(folder))
                                  : tr("The folder %1 does not exist.").arg(QDir::toNativeSeparators(folder));
        }
        return false;
    }
    m_folder = folder;
    // Numbering from 1 again in a folder already in use replaces nothing, because writeFile steps
    // past taken names.
    m_sequence = 1;
    m_recording = true;
    return true;
}

void zq7260fp_recorder::stop()
{
    m_recording = false;
}

void zq7260fp_recorder::record(const zq7260fp_daqRecord &acquisition)
{
    if (!m_recording)
        return;
    // The folder is stored with the acquisition, so a later start with another folder does not
    // redirect it.
    m_pending.enqueue({m_folder, acquisition}); // shares the scans until either copy changes
    if (!m_writing)
        writeNext();
}

bool zq7260fp_recorder::isBusy() const
{
    return m_writing || !m_pending.isEmpty();
}

bool zq7260fp_recorder::waitIdle(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Events have to be processed here: m_writing is cleared in finished, which the event loop
    // delivers, so a plain blocking wait would not see the queue drain.
    while (isBusy() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return !isBusy();
}

QString zq7260fp_recorder::fileName(const QDateTime &started, int sequence)
{
    // Pads to four digits: 7 gives "-0007.csv", while 12345 keeps all five.
    return zq7260fp_export::baseName(started) + QStringLiteral("-%1.csv").arg(sequence, 4, 10, QLatin1Char('0'));
}

zq7260fp_recorder::Outcome zq7260fp_recorder::writeFile(const QString &folder, const zq7260fp_daqRecord &acquisition,
                                                        int sequence)
{
    Outcome outcome;
    const QDir dir(folder);
    // A name that is taken, by a file or by a link to nothing, is never written over: the next
    // number is tried.
    for (int i = 0; i < MaxNameTries; ++i, ++sequence) {
        const QString path = dir.filePath(fileName(acquisition.started, sequence));
        const QFileInfo info(path);
        // exists() follows links and is false for a dangling one, hence the second test.
        if (info.exists() || info.isSymLink())
            continue;
        outcome.path = path;
        // If 3 is asked for but 3 and 4 are taken, 5 is reported back and the next acquisition
        // starts at 6.
        outcome.sequence = sequence;
        outcome.ok = zq7260fp_export::saveCsv(path, acquisition, &outcome.error);
        return outcome;
    }
    outcome.sequence = sequence;
    outcome.error = tr("Every file name for the acquisition in %1 is taken.").arg(QDir::toNativeSeparators(folder));
    return outcome;
}

void zq7260fp_recorder::writeNext()
{
    if (m_pending.isEmpty())
        return;
    const Pending next = m_pending.dequeue();
    m_writing = true;
    // run keeps its own copies of the arguments, and writeFile is static, so the worker touches no
    // member of the recorder.
    m_watcher.setFuture(QtConcurrent::run(&zq7260fp_recorder::writeFile, next.folder, next.acquisition, m_sequence));
}

void zq7260fp_recorder::finished()
{
    m_writing = false;
    const Outcome outcome = m_watcher.result();
    m_sequence = outcome.sequence + 1;
    if (outcome.ok) {
        emit written(outcome.path);
        writeNext();
        return;
    }
    m_recording = false;
    // Counted before the queue is cleared, as the message reports the number.
    const int dropped = m_pending.size();
    m_pending.clear();
    QString message = tr("The acquisition could not be recorded. %1\nRecording to the folder has stopped; the "
                         "acquisition stays on screen and the files written before are kept.")
                          .arg(outcome.error);
    if (dropped == 1)
        message += tr("\n1 later acquisition waiting to be written was not recorded.");
    else if (dropped > 1)
        message += tr("\n%1 later acquisitions waiting to be written were not recorded.").arg(dropped);
    // Emitted last, so a slot already finds the recording stopped and the queue empty.
    emit failed(message);
}
