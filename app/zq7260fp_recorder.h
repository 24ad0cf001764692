// Records acquisitions to a folder: each one handed over is written as a CSV file of its own,
// named by the date and time of its start and a sequence number ("zq7260-20261218-211311-0001.csv"),
// never over an existing file. The files are written one after the other on a thread of the
// global pool from a copy of the acquisition, so the poll goes on meanwhile. The first write that
// fails stops the recording and says which file and why.
#ifndef APP_ZQ7260FP_RECORDER_H
#define APP_ZQ7260FP_RECORDER_H

#include "zq7260fp_record.h"

#include <QFutureWatcher>
#include <QObject>
#include <QQueue>
#include <QString>

class zq7260fp_recorder : public QObject
{
    Q_OBJECT

public:
    explicit zq7260fp_recorder(QObject *parent = nullptr);
    // Writes what is still pending before it goes, so no acquisition handed over is lost.
    ~zq7260fp_recorder() override;

    // Starts recording into folder, numbering from 1; false (and error) when it is no folder
    // that can be written.
    bool start(const QString &folder, QString *error);
    // No further acquisition is taken; those handed over are still written.
    void stop();
    bool isRecording() const { return m_recording; }
    QString folder() const { return m_folder; }

    // Queues a copy of a completed acquisition while recording; nothing otherwise.
    void record(const zq7260fp_daqRecord &acquisition);
    // True while a file is written or waits to be.
    bool isBusy() const;
    // Processes events until every file handed over is written or has failed (tests, shutdown).
    bool waitIdle(int timeoutMs = 30000);

    // The file name for an acquisition started at started with a sequence number.
    static QString fileName(const QDateTime &started, int sequence);

signals:
    void written(const QString &path);
    // A write failed and the recording has stopped; message names the file and the reason.
    void failed(const QString &message);

private:
    struct Outcome
    {
        bool ok = false;
        QString path;
        QString error;
        int sequence = 0;
    };
    // Runs on the worker: picks the first free name from sequence on and writes the file.
    static Outcome writeFile(const QString &folder, const zq7260fp_daqRecord &acquisition, int sequence);

    void writeNext();
    void finished();

    bool m_recording = false;
    QString m_folder;
    int m_sequence = 1;
    struct Pending
    {
        QString folder; // the folder of the recording it was taken for
        zq7260fp_daqRecord acquisition;
    };
    QQueue<Pending> m_pending;
    bool m_writing = false; // a file is on the worker
    QFutureWatcher<Outcome> m_watcher;
};

#endif // APP_ZQ7260FP_RECORDER_H
