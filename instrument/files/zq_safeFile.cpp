#include "zq_safeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

zq_safeFile failed(zq_safeFile::Step step, const QString &reason, const QString &temporary = QString())
{
    zq_safeFile result;
    result.step = step;
    result.reason = reason;
    result.temporary = temporary;
    return result;
}

// A new file named path.XXXXXX, created exclusively with mode (less the umask).
int createBeside(const QString &path, mode_t mode, QString *name)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString suffix;
        for (int i = 0; i < 6; ++i)
            suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
        *name = path + QLatin1Char('.') + suffix;
        const int fd = ::open(QFile::encodeName(*name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

zq_safeFile zq_safeFile::write(const QString &path, const Filler &fill, Links links, int permissions)
{
    const QByteArray target = QFile::encodeName(path);
    int keptMode = -1;
    struct stat status;
    if (links == RefuseLinks && ::lstat(target.constData(), &status) == 0) {
        if (S_ISLNK(status.st_mode))
            return failed(Link, QString());
        if (!S_ISREG(status.st_mode))
            return failed(NotRegular, QString());
        keptMode = int(status.st_mode & 07777);
    }

    QString name;
    const int fd = createBeside(QFileInfo(path).absoluteFilePath(), permissions >= 0 ? mode_t(permissions) : 0666, &name);
    if (fd < 0)
        return failed(Create, systemText(errno));
    const QByteArray temporary = QFile::encodeName(name);
    const auto abandon = [&](Step step, const QString &reason) {
        ::close(fd);
        ::unlink(temporary.constData());
        return failed(step, reason, name);
    };

    {
        QFile file;
        if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            return abandon(Write, file.errorString());
        QString why;
        // A write that failed on the way fails the whole file, even when the filler went on.
        if (!fill(&file, &why) || !file.flush() || file.error() != QFileDevice::NoError)
            return abandon(Write, why.isEmpty() ? file.errorString() : why);
    }
    const int mode = keptMode >= 0 ? keptMode : permissions;
    if (::fsync(fd) != 0 || (mode >= 0 && ::fchmod(fd, mode_t(mode)) != 0))
        return abandon(Write, systemText(errno));
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return failed(Write, systemText(error), name);
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return failed(Replace, systemText(error), name);
    }
    zq_safeFile result;
    result.temporary = name;
    return result;
}
