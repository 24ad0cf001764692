#include "zq_safeFile.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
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

// A POSIX mode (0644) as Qt's permissions, the owner's bits as the user's too, as QFileInfo
// reports them for the file's owner.
QFileDevice::Permissions permissionsOf(int mode)
{
    static const struct
    {
        int bit;
        QFileDevice::Permissions permissions;
    } bits[] = {
        {S_IRUSR, QFileDevice::ReadOwner | QFileDevice::ReadUser},
        {S_IWUSR, QFileDevice::WriteOwner | QFileDevice::WriteUser},
        {S_IXUSR, QFileDevice::ExeOwner | QFileDevice::ExeUser},
        {S_IRGRP, QFileDevice::ReadGroup},
        {S_IWGRP, QFileDevice::WriteGroup},
        {S_IXGRP, QFileDevice::ExeGroup},
        {S_IROTH, QFileDevice::ReadOther},
        {S_IWOTH, QFileDevice::WriteOther},
        {S_IXOTH, QFileDevice::ExeOther},
    };
    QFileDevice::Permissions result;
    for (const auto &bit : bits) {
        if (mode & bit.bit)
            result |= bit.permissions;
    }
    return result;
}

} // namespace

zq_safeFile zq_safeFile::write(const QString &path, const Filler &fill, Links links, int permissions)
{
    // QSaveFile follows a link at the path and writes the link's target, so a link is dealt with
    // here first: refused, or removed so that the new file takes its place.
    const QByteArray target = QFile::encodeName(path);
    bool exists = false;
    struct stat status;
    if (::lstat(target.constData(), &status) == 0) {
        exists = true;
        if (links == RefuseLinks) {
            if (S_ISLNK(status.st_mode))
                return failed(Link, QString());
            if (!S_ISREG(status.st_mode))
                return failed(NotRegular, QString());
        } else if (S_ISLNK(status.st_mode)) {
            // Between this unlink (or the check above) and QSaveFile's open, a link put at the
            // path by someone else would still be followed: a small window, open only to a
            // program that may write in the folder anyway.
            if (::unlink(target.constData()) != 0)
                return failed(Replace, systemText(errno));
            exists = false;
        } else if (S_ISDIR(status.st_mode)) {
            // No file is renamed over a folder (QSaveFile would only say it is one).
            return failed(Replace, systemText(EISDIR));
        }
    }

    // A failed write is never turned into a write straight into the path.
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return failed(Create, file.errorString());
    // QSaveFile keeps its temporary name to itself: a message names the file being written.
    const auto abandon = [&](const QString &reason) {
        file.cancelWriting(); // the commit then removes the temporary file
        file.commit();
        return failed(Write, reason, path);
    };
    QString why;
    // A write that failed on the way fails the whole file, even when the filler went on.
    if (!fill(&file, &why) || !file.flush() || file.error() != QFileDevice::NoError)
        return abandon(why.isEmpty() ? file.errorString() : why);
    // An existing file keeps its permissions (QSaveFile copies them); a new one gets those asked
    // for, else QSaveFile's 0666 less the umask.
    if (!exists && permissions >= 0 && !file.setPermissions(permissionsOf(permissions)))
        return abandon(file.errorString());
    // QSaveFile syncs too but ignores a failure: a disk that fills up only when the data goes
    // out is a failed write.
    if (::fsync(file.handle()) != 0)
        return abandon(systemText(errno));
    if (!file.commit())
        return failed(Replace, file.errorString(), path);
    zq_safeFile result;
    result.temporary = path;
    return result;
}
