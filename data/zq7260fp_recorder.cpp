/*
 * Takes acquisitions into a queue and writes them one at a time on a worker thread, as separate
 * CSV files or appended to one HDF5 file. The control path is a loop: record() queues and calls
 * writeNext(), which hands one entry to the worker, and finished() takes the result back and calls
 * writeNext() again. The worker functions are static and get what they need as arguments, so the
 * queue, the counters and the flags stay with the recorder's own thread. Each queued entry carries
 * its recording's number, folder and file, so a new recording can start while an earlier one is
 * still being written.
 */
#include "zq7260fp_recorder.h"

#include "zq7260fp_export.h"
#include "zq7260fp_hdf5Recording.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

// How many taken names are skipped before a recording gives up on a folder.
constexpr int MaxNameTries = 100000;

bool nameTaken(const QString &path)
{
    // exists() follows a link and is false for one whose target is missing, so isSymLink() is
    // needed to see that such a name is taken too.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Gives the file at from the name to, only if no file, folder or link has that name: 0, or the
// error (EEXIST when the name is taken). A file system without the exclusive rename gets a hard
// link, which fails just as well on a taken name, and the temporary name goes.
int publish(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // These errors mean that the kernel or the file system does not offer the exclusive rename;
    // any other one, EEXIST included, is the answer itself and goes back to the caller.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    if (::link(source.constData(), target.constData()) != 0)
        return errno;
    ::unlink(source.constData());
    return 0;
}

// A temporary file beside the final name, created new (never an existing file or link), with
// the permissions a new file gets.
bool createTemporary(QFile *file, const QDir &dir, const QString &finalName)
{
    for (int i = 0; i < 100; ++i) {
        file->setFileName(dir.filePath(QStringLiteral(".%1.%2.tmp")
                                           .arg(finalName)
                                           .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))));
        // NewOnly makes the open fail on an existing name, so a clash of random names leads to
        // another try rather than to an overwritten file.
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        // The open failed though nothing has that name, so the cause lies elsewhere, such as
        // permissions or a full disk, and another name would not help. The file keeps its error
        // for the caller.
        if (!nameTaken(file->fileName()))
            return false;
    }
    return false;
}

} // namespace

zq7260fp_recorder::zq7260fp_recorder(QObject *parent)
    : QObject(parent)
{
    // With one thread, two writes cannot overlap, and without an expiry the thread is kept between
    // acquisitions.
    m_thread.setMaxThreadCount(1);
    m_thread.setExpiryTimeout(-1);
    connect(&m_watcher, &QFutureWatcher<Outcome>::finished, this, &zq7260fp_recorder::finished);
}

zq7260fp_recorder::~zq7260fp_recorder()
{
    // From here finished() must not run on a recorder that is going away; the destructor waits for
    // the write itself and does the sequence bookkeeping by hand.
    m_watcher.disconnect(this);
    bool ok = true;
    if (m_writing) {
        m_watcher.waitForFinished();
        ok = m_watcher.result().ok;
        m_sequenceOf = m_writingRecording;
        m_sequence = m_watcher.result().sequence + 1;
    }
    // Writes the rest on the destroying thread, held or not, and ends at the first failure. The
    // sequence is carried along as in finished(): if the write on the way ended at number 7, the
    // next file of that recording starts its search at 8.
    while (ok && !m_pending.isEmpty()) {
        const Pending next = m_pending.dequeue();
        const Outcome outcome = write(next, firstSequence(next.recording));
        ok = outcome.ok;
        m_sequenceOf = next.recording;
        m_sequence = outcome.sequence + 1;
        if (!ok)
            qWarning("%s", qPrintable(outcome.error));
    }
    m_pending.clear();
    QString error;
    if (m_file && !m_file->close(&error))
        qWarning("%s", qPrintable(error));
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
    // Comes after the checks, so a refused start leaves a running recording as it was, and before
    // m_file is replaced, so the previous HDF5 file can still be closed here if nothing of it
    // waits.
    stop();
    m_mode = CsvFiles;
    m_folder = folder;
    m_filePath.clear();
    // Entries still queued for the previous recording hold their own reference to its file, which
    // lives on until they are done.
    m_file.reset();
    // The new number no longer matches m_sequenceOf, which makes firstSequence() begin again at 1.
    ++m_recordingId;
    m_written = 0;
    m_taken = 0;
    m_stop.start(folder);
    m_recording = true;
    return true;
}

bool zq7260fp_recorder::startFile(const QString &path, const QString &setup, QString *error)
{
    const QFileInfo info(path);
    const QFileInfo folder(info.absolutePath());
    QString why;
    // Tested first because isFile() follows links: a link to a regular file would pass the checks
    // below.
    if (info.isSymLink())
        why = tr("The file %1 is a link; a recording is not written through it.");
    else if (info.exists() && !info.isFile())
        why = tr("%1 is not a regular file.");
    else if (!folder.isDir())
        why = tr("The folder of %1 does not exist.");
    else if (!folder.isWritable())
        why = tr("The folder of %1 cannot be written.");
    if (!why.isEmpty()) {
        if (error)
            *error = why.arg(QDir::toNativeSeparators(path));
        return false;
    }
    stop();
    m_mode = Hdf5File;
    m_folder = info.absolutePath();
    m_filePath = info.absoluteFilePath();
    m_setup = setup;
    // Only the object is made here; the file on disk is opened by appendTo() on the worker, with
    // the first acquisition.
    m_file = std::make_shared<zq7260fp_hdf5Recording>();
    m_file->setCompression(m_compression);
    ++m_recordingId;
    m_written = 0;
    m_taken = 0;
    m_stop.start(m_filePath);
    m_recording = true;
    return true;
}

bool zq7260fp_recorder::setCompression(int level)
{
    if (level < 0 || level > zq7260fp_hdf5Recording::MaxCompression)
        return false;
    m_compression = level;
    return true;
}

void zq7260fp_recorder::setStopAfter(int acquisitions, qint64 ms)
{
    m_stop.setMaxAcquisitions(acquisitions);
    m_stop.setMaxDuration(ms);
}

void zq7260fp_recorder::stop()
{
    // Cleared before closeIfDone(), which leaves the present file open as long as the recording
    // runs.
    m_recording = false;
    closeIfDone(m_file);
}

void zq7260fp_recorder::closeIfDone(const std::shared_ptr<zq7260fp_hdf5Recording> &file)
{
    // While m_writing is set the worker may be using the file, so nothing is closed; finished()
    // calls again once the write is over.
    if (!file || m_writing || (file == m_file && m_recording))
        return;
    // An entry still queued for this file needs it open, so the close is left to the finished()
    // that follows the last of them.
    for (const Pending &pending : qAsConst(m_pending)) {
        if (pending.file == file)
            return;
    }
    if (!file->isOpen())
        return;
    QString error;
    if (!file->close(&error))
        emit failed(error);
}

qint64 zq7260fp_recorder::footprint(const zq7260fp_daqRecord &acquisition)
{
    // The scans' buffer as allocated (a kept acquisition shares the panel's full read buffer),
    // and the rest of the record.
    return qint64(acquisition.values.capacity()) * qint64(sizeof(double)) + qint64(sizeof(Pending)) + 1024;
}

void zq7260fp_recorder::record(const zq7260fp_daqRecord &acquisition)
{
    // An HDF5 recording holds acquisitions with scans; one stopped before its first scan has none.
    if (!m_recording || (m_mode == Hdf5File && acquisition.scans == 0))
        return;
    const qint64 bytes = footprint(acquisition);
    // The bound counts only when something is already queued or being written, so an idle recorder
    // takes even an acquisition larger than the whole limit. With a limit of 256 MiB and
    // acquisitions of about 100 MiB, two may be outstanding and the third, reaching about 300 MiB,
    // stops the recording.
    if (isBusy() && m_queuedBytes + bytes > m_queueLimit) {
        m_recording = false;
        const QString limit = QLocale::c().formattedDataSize(m_queueLimit, 0, QLocale::DataSizeIecFormat);
        if (m_mode == Hdf5File)
            emit failed(tr("The acquisitions are written more slowly than they complete: %1 acquisitions waiting to "
                           "be written fill the %2 the recording may take.\nRecording to the file has stopped; "
                           "those waiting are still written, this acquisition and the later ones are not recorded.")
                            .arg(waiting())
                            .arg(limit));
        else
            emit failed(tr("The files are written more slowly than the acquisitions complete: %1 acquisitions waiting "
                           "to be written fill the %2 the recording may take.\nRecording to the folder has stopped; "
                           "those waiting are still written, this acquisition and the later ones are not recorded.")
                            .arg(waiting())
                            .arg(limit));
        return;
    }
    // Shares the scans until either copy changes.
    m_pending.enqueue({m_folder, m_recordingId, acquisition, bytes, m_file, m_filePath, m_setup});
    // Counted until the write has ended, not just until it begins: writeNext() leaves the total
    // alone and finished() subtracts the bytes.
    m_queuedBytes += bytes;
    ++m_taken;
    // With a write on the way, finished() will fetch this entry; otherwise nothing else would
    // start it.
    if (!m_writing)
        writeNext();
    emit waitingChanged(waiting());
    // Checked once this acquisition is taken, so the last one of a set number is recorded.
    const QString why = m_stop.check(m_taken);
    if (!why.isEmpty()) {
        m_recording = false;
        closeIfDone(m_file);
        emit stopped(why);
    }
}

bool zq7260fp_recorder::isBusy() const
{
    return m_writing || !m_pending.isEmpty();
}

int zq7260fp_recorder::waiting() const
{
    return m_pending.size() + (m_writing ? 1 : 0);
}

int zq7260fp_recorder::dropWaiting()
{
    const int dropped = m_pending.size();
    m_pending.clear();
    // The bytes of the write on the way stay counted because finished() will subtract them.
    m_queuedBytes = m_writing ? m_writingBytes : 0;
    if (dropped > 0)
        emit waitingChanged(waiting());
    return dropped;
}

void zq7260fp_recorder::setHeld(bool held)
{
    m_held = held;
    // No finished() is due when nothing is being written, so the release has to restart the chain
    // itself.
    if (!m_held && !m_writing)
        writeNext();
}

bool zq7260fp_recorder::waitIdle(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // The end of a write arrives as an event on this thread, so events must be processed for
    // isBusy() to change. Entries that are held back keep the loop going until the timeout.
    while (isBusy() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return !isBusy();
}

QString zq7260fp_recorder::fileName(const QDateTime &started, int sequence)
{
    // Padded to four digits, so 7 gives "-0007.csv", while 12345 keeps all five.
    return zq7260fp_export::baseName(started) + QStringLiteral("-%1.csv").arg(sequence, 4, 10, QLatin1Char('0'));
}

int zq7260fp_recorder::firstSequence(int recording) const
{
    // Each recording numbers its files from 1.
    return recording == m_sequenceOf ? m_sequence : 1;
}

zq7260fp_recorder::Outcome zq7260fp_recorder::writeFile(const QString &folder, const zq7260fp_daqRecord &acquisition,
                                                        int sequence)
{
    Outcome outcome;
    const QDir dir(folder);
    // The names seen taken are skipped at once; one taken meanwhile is found when the file is
    // given its name.
    int tries = 0;
    while (tries < MaxNameTries && nameTaken(dir.filePath(fileName(acquisition.started, sequence)))) {
        ++tries;
        ++sequence;
    }
    outcome.sequence = sequence;
    outcome.path = dir.filePath(fileName(acquisition.started, sequence));
    // Holds outcome by reference, so the message names the path tried last, even after the loop
    // below has moved on to another number.
    const auto fail = [&outcome](const QString &reason) {
        outcome.ok = false;
        outcome.error = tr("The file %1 could not be written: %2.").arg(QDir::toNativeSeparators(outcome.path), reason);
        return outcome;
    };
    if (tries >= MaxNameTries) {
        outcome.error = tr("Every file name for the acquisition in %1 is taken.").arg(QDir::toNativeSeparators(folder));
        return outcome;
    }

    QFile file;
    // The temporary file lies in the target folder because neither a rename nor a hard link can
    // cross file systems.
    if (!createTemporary(&file, dir, fileName(acquisition.started, sequence)))
        return fail(file.errorString());
    QString reason;
    // flush() must come before fsync(), which sees only what has left QFile's own buffer.
    bool written = zq7260fp_export::writeCsv(&file, acquisition, &reason) && file.flush();
    if (written && ::fsync(file.handle()) != 0) {
        reason = qt_error_string(errno);
        written = false;
    }
    if (!written) {
        // writeCsv() may have succeeded and flush() failed, in which case the reason is with the
        // file.
        if (reason.isEmpty())
            reason = file.errorString();
        file.close();
        file.remove();
        return fail(reason);
    }
    file.close();

    for (;;) {
        const int error = publish(file.fileName(), outcome.path);
        if (error == 0) {
            outcome.ok = true;
            return outcome;
        }
        // Only a taken name is worth another number, and the data need not be written again for
        // it: if 0003 was free in the search but is taken now, the same temporary file is offered
        // as 0004. tries goes on from the search above, so both together keep to MaxNameTries.
        if (error != EEXIST || ++tries >= MaxNameTries) {
            file.remove();
            return fail(qt_error_string(error));
        }
        outcome.sequence = ++sequence;
        outcome.path = dir.filePath(fileName(acquisition.started, sequence));
    }
}

zq7260fp_recorder::Outcome zq7260fp_recorder::appendTo(const std::shared_ptr<zq7260fp_hdf5Recording> &file,
                                                       const QString &path, const QString &setup,
                                                       const zq7260fp_daqRecord &acquisition)
{
    Outcome outcome;
    outcome.path = path;
    // Opens only a file that has no acquisitions yet. Opening one again after it was closed would
    // replace what it already holds.
    if (!file->isOpen() && file->acquisitions() == 0 && !file->open(path, acquisition, setup, &outcome.error))
        return outcome;
    if (!file->isOpen()) {
        // Closed after a failure: the recording has stopped.
        outcome.error = tr("The file %1 is closed.").arg(QDir::toNativeSeparators(path));
        return outcome;
    }
    outcome.ok = file->append(acquisition, &outcome.error);
    return outcome;
}

zq7260fp_recorder::Outcome zq7260fp_recorder::write(const Pending &pending, int sequence)
{
    // The entry decides the kind, not m_mode, which may already belong to a later recording.
    if (pending.file)
        return appendTo(pending.file, pending.filePath, pending.setup, pending.acquisition);
    return writeFile(pending.folder, pending.acquisition, sequence);
}

void zq7260fp_recorder::writeNext()
{
    if (m_pending.isEmpty() || m_held)
        return;
    const Pending next = m_pending.dequeue();
    // These members describe the entry on the worker and are set before it starts; finished()
    // relies on them to settle the byte count, the numbering and the file.
    m_writing = true;
    m_writingRecording = next.recording;
    m_writingBytes = next.bytes;
    m_writingFile = next.file;
    // The first number is worked out here, on the recorder's thread, so the worker reads no
    // members.
    m_watcher.setFuture(QtConcurrent::run(&m_thread, &zq7260fp_recorder::write, next, firstSequence(next.recording)));
}

void zq7260fp_recorder::finished()
{
    // Must be cleared before closeIfDone() and writeNext() below, since closeIfDone() does nothing
    // while it is set.
    m_writing = false;
    m_queuedBytes -= m_writingBytes;
    m_writingBytes = 0;
    const Outcome outcome = m_watcher.result();
    const std::shared_ptr<zq7260fp_hdf5Recording> file = std::move(m_writingFile);
    m_writingFile.reset();
    m_sequenceOf = m_writingRecording;
    m_sequence = outcome.sequence + 1;
    if (outcome.ok) {
        // A late write of an earlier recording is not counted for the present one.
        if (m_writingRecording == m_recordingId)
            ++m_written;
        emit written(outcome.path);
        closeIfDone(file);
        writeNext();
        emit waitingChanged(waiting());
        return;
    }
    // A failure in an earlier recording does not stop the one running now.
    if (m_writingRecording == m_recordingId)
        m_recording = false;
    // What waits behind the failed file in its folder is not written either.
    int dropped = 0;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        // Entries of other recordings stay queued and are still written.
        if (it->recording == m_writingRecording) {
            m_queuedBytes -= it->bytes;
            it = m_pending.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    // Follows the removal above, because an entry still queued for the file would keep it open.
    closeIfDone(file);
    QString message = file ? tr("The acquisition could not be recorded. %1\nRecording to the file has stopped; the "
                                "acquisition stays on screen and the acquisitions written before are kept in the file.")
                                 .arg(outcome.error)
                           : tr("The acquisition could not be recorded. %1\nRecording to the folder has stopped; the "
                                "acquisition stays on screen and the files written before are kept.")
                                 .arg(outcome.error);
    if (dropped == 1)
        message += tr("\n1 later acquisition waiting to be written was not recorded.");
    else if (dropped > 1)
        message += tr("\n%1 later acquisitions waiting to be written were not recorded.").arg(dropped);
    // Goes on with what other recordings have queued, before the failure is reported.
    writeNext();
    emit waitingChanged(waiting());
    emit failed(message);
}
