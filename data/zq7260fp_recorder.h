// Records acquisitions to a folder: each one handed over is written as a CSV file of its own,
// named by the date and time of its start and a sequence number ("zq7260-20261218-211311-0001.csv"),
// never over an existing file, even one that another program creates meanwhile: the file is
// written under a temporary name and then given its name only if that name is still free,
// otherwise the next number. The files are written one after the other on the recorder's own
// thread from a copy of the acquisition, so the poll goes on meanwhile. The acquisitions waiting
// to be written are bounded: when they would take more memory than the bound, the recording
// stops and says so, and those already taken are still written. The first write that fails
// stops the recording and says which file and why.
//
// A recording may instead go into one HDF5 file (zq7260fp_hdf5Recording), appended to on the
// same thread acquisition by acquisition, made durable after each, and closed once the recording
// has stopped and its last acquisition is written. Either kind stops by itself after a number of
// acquisitions, after a duration, or when the free disk space falls below a floor
// (zq7260fp_recordingStop), with one message.
#ifndef DATA_ZQ7260FP_RECORDER_H
#define DATA_ZQ7260FP_RECORDER_H

#include "zq7260fp_daqRecord.h"
#include "zq7260fp_recordingStop.h"

#include <QFutureWatcher>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QThreadPool>

#include <memory>

class zq7260fp_hdf5Recording;

class zq7260fp_recorder : public QObject
{
    Q_OBJECT

public:
    // The most memory the acquisitions waiting to be written take before the recording stops.
    static constexpr qint64 DefaultQueueLimit = qint64(256) << 20;

    explicit zq7260fp_recorder(QObject *parent = nullptr);
    // Writes what is still waiting before it goes, so no acquisition taken is lost, unless
    // dropWaiting() let them go.
    ~zq7260fp_recorder() override;

    enum Mode { CsvFiles, Hdf5File };

    // Starts recording into folder, numbering from 1; false (and error) when it is no folder
    // that can be written.
    bool start(const QString &folder, QString *error);
    // Starts recording into the HDF5 file at path, created (or replaced) at the first
    // acquisition with setup (a setup file's YAML text, may be empty) among its attributes; false
    // (and error) when path is a link or no file can be made in its folder.
    bool startFile(const QString &path, const QString &setup, QString *error);
    Mode mode() const { return m_mode; }
    // The deflate level of the volts of the next HDF5 recordings (zq7260fp_hdf5Recording): 0, the
    // default, writes them uncompressed. False for a level outside 0 to 9, which keeps the level.
    bool setCompression(int level);
    int compression() const { return m_compression; }
    // The HDF5 file of the present (or last) recording; empty for CSV files.
    QString filePath() const { return m_filePath; }

    // When the next recordings stop by themselves: after acquisitions (0: no limit), after ms
    // (0: no limit); kept until set again.
    void setStopAfter(int acquisitions, qint64 ms);
    // The free space below which a recording stops (0: none; 1 GiB unless set).
    void setFreeSpaceFloor(qint64 bytes) { m_stop.setFreeSpaceFloor(bytes); }
    const zq7260fp_recordingStop &stopRule() const { return m_stop; }
    // No further acquisition is taken; those taken are still written.
    void stop();
    bool isRecording() const { return m_recording; }
    QString folder() const { return m_folder; }
    // Files (or acquisitions of the HDF5 file) written in the present (or last) recording.
    int writtenCount() const { return m_written; }

    // Queues a copy of a completed acquisition while recording; nothing otherwise, nor an
    // acquisition without scans into an HDF5 file (which holds none).
    void record(const zq7260fp_daqRecord &acquisition);
    // True while a file is written or waits to be.
    bool isBusy() const;
    // Files still to be written: the one on the way and those waiting.
    int waiting() const;
    // The memory the acquisitions still to be written take, as counted against the bound.
    qint64 queuedBytes() const { return m_queuedBytes; }
    void setQueueLimit(qint64 bytes) { m_queueLimit = bytes; }
    qint64 queueLimit() const { return m_queueLimit; }
    // Lets the acquisitions waiting go unwritten; the file on the way is finished. Returns how
    // many were let go.
    int dropWaiting();
    // While held, no further file is begun (the one on the way is finished): for tests and
    // measurements of a recording that falls behind.
    void setHeld(bool held);
    // Processes events until every file handed over is written or has failed (tests, shutdown).
    bool waitIdle(int timeoutMs = 30000);

    // The file name for an acquisition started at started with a sequence number.
    static QString fileName(const QDateTime &started, int sequence);

signals:
    void written(const QString &path);
    // The recording has stopped: a write failed, or the acquisitions waiting filled the bound.
    // message says why (which file and the reason, or how many wait).
    void failed(const QString &message);
    // The recording has stopped by itself as set (zq7260fp_recordingStop's message); those
    // taken are still written.
    void stopped(const QString &message);
    // The number of files still to be written changed.
    void waitingChanged(int waiting);

private:
    struct Outcome
    {
        bool ok = false;
        QString path;
        QString error;
        int sequence = 0;
    };
    struct Pending
    {
        QString folder; // the folder of the recording it was taken for
        int recording;  // which recording of this recorder it was taken for
        zq7260fp_daqRecord acquisition;
        qint64 bytes;                                 // what it is counted against the bound
        std::shared_ptr<zq7260fp_hdf5Recording> file; // the HDF5 recording; null for CSV files
        QString filePath;
        QString setup;
    };
    // Runs on the worker: writes the file under a temporary name, then gives it the first free
    // name from sequence on.
    static Outcome writeFile(const QString &folder, const zq7260fp_daqRecord &acquisition, int sequence);
    // Runs on the worker: creates the HDF5 file at its first acquisition, then appends.
    static Outcome appendTo(const std::shared_ptr<zq7260fp_hdf5Recording> &file, const QString &path,
                            const QString &setup, const zq7260fp_daqRecord &acquisition);
    static Outcome write(const Pending &pending, int sequence);
    // Closes the HDF5 file of a recording that has stopped once nothing of it waits (never
    // while the worker writes).
    void closeIfDone(const std::shared_ptr<zq7260fp_hdf5Recording> &file);
    static qint64 footprint(const zq7260fp_daqRecord &acquisition);

    void writeNext();
    void finished();
    // The sequence number the next file of recording begins its search at.
    int firstSequence(int recording) const;

    bool m_recording = false;
    Mode m_mode = CsvFiles;
    QString m_folder;
    QString m_filePath;
    QString m_setup;
    int m_compression = 0;
    std::shared_ptr<zq7260fp_hdf5Recording> m_file; // of the present recording in Hdf5File mode
    std::shared_ptr<zq7260fp_hdf5Recording> m_writingFile;
    zq7260fp_recordingStop m_stop;
    int m_taken = 0;       // acquisitions taken in the present recording
    int m_recordingId = 0; // counts the recordings started
    int m_sequenceOf = 0;  // the recording that m_sequence numbers
    int m_sequence = 1;
    int m_written = 0;
    QQueue<Pending> m_pending;
    qint64 m_queuedBytes = 0;  // of those waiting and the one on the way
    qint64 m_writingBytes = 0; // of the one on the way
    qint64 m_queueLimit = DefaultQueueLimit;
    bool m_held = false;
    bool m_writing = false; // a file is on the worker
    int m_writingRecording = 0;
    QThreadPool m_thread; // one thread of the recorder's own
    QFutureWatcher<Outcome> m_watcher;
};

#endif // DATA_ZQ7260FP_RECORDER_H
