// Records acquisitions to a folder: each one handed over is written as a CSV file of its own,
// named by the date and time of its start and a sequence number ("zq7260-20261218-211311-0001.csv"),
// never over an existing file, even one that another program creates meanwhile: the file is
// written under a temporary name and then given its name only if that name is still free,
// otherwise the next number. The files are written one after the other on the recorder's own
// thread from a copy of the acquisition, so the poll goes on meanwhile. The acquisitions waiting
// to be written are bounded: when they would take more memory than the bound, the recording
// stops and says so, and those already taken are still written. The first write that fails
// stops the recording and says which file and why.
#ifndef DATA_ZQ7260FP_RECORDER_H
#define DATA_ZQ7260FP_RECORDER_H

#include "zq7260fp_daqRecord.h"

#include <QFutureWatcher>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QThreadPool>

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

    // Starts recording into folder, numbering from 1; false (and error) when it is no folder
    // that can be written.
    bool start(const QString &folder, QString *error);
    // No further acquisition is taken; those taken are still written.
    void stop();
    bool isRecording() const { return m_recording; }
    QString folder() const { return m_folder; }
    // Files written in the present (or last) recording.
    int writtenCount() const { return m_written; }

    // Queues a copy of a completed acquisition while recording; nothing otherwise.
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
        qint64 bytes; // what it is counted against the bound
    };
    // Runs on the worker: writes the file under a temporary name, then gives it the first free
    // name from sequence on.
    static Outcome writeFile(const QString &folder, const zq7260fp_daqRecord &acquisition, int sequence);
    static qint64 footprint(const zq7260fp_daqRecord &acquisition);

    void writeNext();
    void finished();
    // The sequence number the next file of recording begins its search at.
    int firstSequence(int recording) const;

    bool m_recording = false;
    QString m_folder;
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
