// When a recording stops by itself: after a number of acquisitions, after a duration, or when the
// free space where it writes falls below a floor. Each gives one message, the one the panel and
// the command line show. The decision is a function of what it is given, so it is tested without
// waiting or filling a disk; check() asks the clock and the file system.
#ifndef DATA_ZQ7260FP_RECORDINGSTOP_H
#define DATA_ZQ7260FP_RECORDINGSTOP_H

#include <QElapsedTimer>
#include <QString>

class zq7260fp_recordingStop
{
public:
    static constexpr qint64 DefaultFreeSpaceFloor = qint64(1) << 30; // 1 GiB

    // 0: no limit.
    void setMaxAcquisitions(int count) { m_maxAcquisitions = qMax(0, count); }
    int maxAcquisitions() const { return m_maxAcquisitions; }
    // In milliseconds; 0: no limit.
    void setMaxDuration(qint64 ms) { m_maxDurationMs = qMax<qint64>(0, ms); }
    qint64 maxDuration() const { return m_maxDurationMs; }
    // In bytes; 0: no floor.
    void setFreeSpaceFloor(qint64 bytes) { m_freeSpaceFloor = qMax<qint64>(0, bytes); }
    qint64 freeSpaceFloor() const { return m_freeSpaceFloor; }

    // Starts the duration's clock; path is the file or folder recorded to, whose file system's
    // free space is checked.
    void start(const QString &path);
    // The message why the recording stops once acquisitions have been written; empty while it
    // goes on. Asks the clock started by start() and the file system's free space.
    QString check(int acquisitions) const;

    // The same decision from the figures themselves; freeBytes < 0 when it is not known.
    QString decide(int acquisitions, qint64 elapsedMs, qint64 freeBytes) const;

    // "10 min", "1 h 30 min", "45 s", "1.5 s".
    static QString durationText(qint64 ms);
    // "812 MiB", "1 GiB", "3.5 GiB".
    static QString sizeText(qint64 bytes);

private:
    int m_maxAcquisitions = 0;
    qint64 m_maxDurationMs = 0;
    qint64 m_freeSpaceFloor = DefaultFreeSpaceFloor;
    QString m_path;
    QElapsedTimer m_clock;
};

#endif // DATA_ZQ7260FP_RECORDINGSTOP_H
