/*
 * Decides whether a running recording must end and words the reason as one message. check()
 * gathers the elapsed time and the free space and hands them to decide(), which holds the rules
 * and reads neither clock nor disk. Without start() there is no clock or path, and only the
 * acquisition count can stop a recording.
 */
#include "zq7260fp_recordingStop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("zq7260fp_recordingStop", text);
}

// Below 10 with one decimal, which a whole number drops ("1.5", "2"), then whole ("812").
QString amount(double value)
{
    const QLocale c = QLocale::c();
    // From 9.95 on, one decimal would round to "10.0", so the whole form takes over: 9.94 gives
    // "9.9", 9.96 gives "10".
    if (value < 9.95) {
        const QString text = c.toString(value, 'f', 1);
        return text.endsWith(QLatin1String(".0")) ? text.chopped(2) : text;
    }
    return c.toString(value, 'f', 0);
}

} // namespace

void zq7260fp_recordingStop::start(const QString &path)
{
    m_path = path;
    m_clock.start();
}

QString zq7260fp_recordingStop::check(int acquisitions) const
{
    // -1 tells decide() that the free space is unknown, so a failed query does not stop a
    // recording.
    qint64 freeBytes = -1;
    if (m_freeSpaceFloor > 0 && !m_path.isEmpty()) {
        const QFileInfo info(m_path);
        // The folder of a file, or the folder itself.
        const QStorageInfo storage(info.isDir() ? m_path : info.absolutePath());
        if (storage.isValid() && storage.isReady())
            freeBytes = storage.bytesAvailable();
    }
    return decide(acquisitions, m_clock.isValid() ? m_clock.elapsed() : 0, freeBytes);
}

QString zq7260fp_recordingStop::decide(int acquisitions, qint64 elapsedMs, qint64 freeBytes) const
{
    // The first limit reached gives the message: count, then duration, then disk.
    if (m_maxAcquisitions > 0 && acquisitions >= m_maxAcquisitions)
        return acquisitions == 1 ? tr("The recording stopped after 1 acquisition, as set.")
                                 : tr("The recording stopped after %1 acquisitions, as set.").arg(acquisitions);
    if (m_maxDurationMs > 0 && elapsedMs >= m_maxDurationMs)
        return tr("The recording stopped after %1, as set.").arg(durationText(m_maxDurationMs));
    // Free space exactly at the floor still goes on.
    if (m_freeSpaceFloor > 0 && freeBytes >= 0 && freeBytes < m_freeSpaceFloor)
        return tr("The recording stopped: %1 free on the disk of %2, less than the %3 it keeps free.")
            .arg(sizeText(freeBytes), QDir::toNativeSeparators(m_path), sizeText(m_freeSpaceFloor));
    return QString();
}

QString zq7260fp_recordingStop::durationText(qint64 ms)
{
    if (ms < 60 * 1000) {
        if (ms % 1000 == 0)
            return QStringLiteral("%1 s").arg(ms / 1000);
        // Six digits hold any value below a minute: 59999 ms gives "59.999 s".
        return QStringLiteral("%1 s").arg(QLocale::c().toString(ms / 1000.0, 'g', 6));
    }
    const qint64 seconds = ms / 1000;
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 % 60;
    const qint64 rest = seconds % 60;
    // Zero parts are left out: 5400000 ms is 1 h, 30 min and 0 s, so "1 h 30 min".
    QStringList parts;
    if (hours > 0)
        parts.append(QStringLiteral("%1 h").arg(hours));
    if (minutes > 0)
        parts.append(QStringLiteral("%1 min").arg(minutes));
    if (rest > 0)
        parts.append(QStringLiteral("%1 s").arg(rest));
    return parts.join(QLatin1Char(' '));
}

QString zq7260fp_recordingStop::sizeText(qint64 bytes)
{
    const qint64 mib = qint64(1) << 20;
    const qint64 gib = qint64(1) << 30;
    if (bytes >= gib)
        return QStringLiteral("%1 GiB").arg(amount(double(bytes) / gib));
    if (bytes >= mib)
        return QStringLiteral("%1 MiB").arg(amount(double(bytes) / mib));
    if (bytes >= 1024)
        return QStringLiteral("%1 KiB").arg(amount(double(bytes) / 1024));
    return QStringLiteral("%1 bytes").arg(bytes);
}
