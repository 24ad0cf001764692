// Reading the files the simulator is pointed at: only regular files of bounded size, opened so
// that nothing can block (a FIFO named by ZQ_SIM_SYSTEM must not hang the caller, which holds the
// simulator's lock) and read no further than the limit (a device such as /dev/zero never ends).
#include "zqsim_check.h"
#include "zqsim_model.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zqsim {

namespace {

QString sizeText(qint64 bytes)
{
    return bytes % (1024 * 1024) == 0 ? QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024)) : QStringLiteral("%1 bytes").arg(bytes);
}

QString notRegular(mode_t mode)
{
    const char *what = S_ISDIR(mode)                      ? "a folder"
                       : S_ISFIFO(mode)                   ? "a FIFO"
                       : S_ISCHR(mode) || S_ISBLK(mode)   ? "a device"
                       : S_ISSOCK(mode)                   ? "a socket"
                                                          : "something else";
    return QStringLiteral("cannot read the file: it is %1, not a regular file").arg(QLatin1String(what));
}

QString tooLarge(qint64 size, qint64 maxBytes)
{
    return QStringLiteral("cannot read the file: it holds %1 bytes, more than the %2 a file may hold").arg(size).arg(sizeText(maxBytes));
}

} // namespace

bool readRegularFile(const QString &path, qint64 maxBytes, QByteArray *out, QString *reason)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat before;
    if (path.isEmpty() || ::stat(name.constData(), &before) != 0) {
        *reason = QStringLiteral("cannot read the file: %1").arg(QString::fromLocal8Bit(std::strerror(path.isEmpty() ? ENOENT : errno)));
        return false;
    }
    if (!S_ISREG(before.st_mode)) {
        *reason = notRegular(before.st_mode);
        return false;
    }
    if (qint64(before.st_size) > maxBytes) {
        *reason = tooLarge(qint64(before.st_size), maxBytes);
        return false;
    }
    // Non-blocking, so that a file swapped for a FIFO after the check above cannot block either.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *reason = QStringLiteral("cannot read the file: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat opened;
    bool ok = ::fstat(fd, &opened) == 0;
    if (ok && !S_ISREG(opened.st_mode)) {
        *reason = notRegular(opened.st_mode);
        ok = false;
    }
    QByteArray data;
    if (ok) {
        // One byte more than allowed tells a file that grew meanwhile from one that fits.
        data.resize(int(qMin<qint64>(qint64(opened.st_size), maxBytes) + 1));
        qint64 got = 0;
        while (ok && got < data.size()) {
            const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                *reason = QStringLiteral("cannot read the file: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
                ok = false;
            } else if (n == 0) {
                break;
            } else {
                got += n;
                if (got > maxBytes) {
                    *reason = tooLarge(got, maxBytes);
                    ok = false;
                }
                if (ok && got == data.size())
                    data.resize(int(qMin<qint64>(qint64(data.size()) * 2, maxBytes + 1)));
            }
        }
        data.resize(int(got));
    }
    ::close(fd);
    if (ok)
        *out = data;
    return ok;
}

bool checkSystemFile(const QString &path, QString *error)
{
    SystemDesc system;
    return readSystemFile(path, &system, error);
}

bool readSystemFile(const QString &path, SystemDesc *out, QString *error)
{
    QByteArray text;
    QString reason;
    if (!readRegularFile(path, MaxFileBytes, &text, &reason)) {
        *error = oneLine(QStringLiteral("%1:1:1: %2").arg(path, reason));
        return false;
    }
    return readSystem(text, path, QFileInfo(path).absolutePath(), out, error);
}

} // namespace zqsim
