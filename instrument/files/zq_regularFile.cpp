#include "zq_regularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

zq_regularFile::Type typeOf(mode_t mode)
{
    if (S_ISREG(mode))
        return zq_regularFile::File;
    if (S_ISDIR(mode))
        return zq_regularFile::Folder;
    if (S_ISFIFO(mode))
        return zq_regularFile::Fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return zq_regularFile::Device;
    if (S_ISSOCK(mode))
        return zq_regularFile::Socket;
    return zq_regularFile::Other;
}

zq_regularFile outcome(zq_regularFile::State state, int error = 0)
{
    zq_regularFile file;
    file.state = state;
    file.error = error;
    return file;
}

zq_regularFile notRegular(mode_t mode)
{
    zq_regularFile file = outcome(zq_regularFile::NotRegular);
    file.type = typeOf(mode);
    return file;
}

zq_regularFile tooLarge(qint64 size)
{
    zq_regularFile file = outcome(zq_regularFile::TooLarge);
    file.size = size;
    return file;
}

// Closes a file descriptor on every way out.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    { }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

QString zq_regularFile::errorText() const
{
    return QString::fromLocal8Bit(std::strerror(error));
}

zq_regularFile zq_regularFile::read(const QString &path, qint64 maxBytes, Links links)
{
    if (path.isEmpty())
        return outcome(Missing, ENOENT);
    const QByteArray name = QFile::encodeName(path);
    // What is at the path is looked at before it is opened, so that no FIFO or device is opened.
    struct stat before;
    const int looked = links == FollowLinks ? ::stat(name.constData(), &before) : ::lstat(name.constData(), &before);
    if (looked != 0) {
        const int error = errno;
        return outcome(error == ENOENT || error == ENOTDIR ? Missing : Failed, error);
    }
    if (S_ISLNK(before.st_mode))
        return outcome(Link);
    if (!S_ISREG(before.st_mode))
        return notRegular(before.st_mode);
    if (qint64(before.st_size) > maxBytes)
        return tooLarge(qint64(before.st_size));

    // Non-blocking, and without following a link when links are refused, so that a file swapped
    // for a FIFO or a link after the look above cannot block or lead elsewhere either.
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (links == RefuseLinks)
        flags |= O_NOFOLLOW;
    const Descriptor file(::open(name.constData(), flags));
    if (file.fd() < 0) {
        const int error = errno;
        if (error == ELOOP && links == RefuseLinks)
            return outcome(Link);
        return outcome(error == ENOENT || error == ENOTDIR ? Missing : Failed, error);
    }
    struct stat opened;
    if (::fstat(file.fd(), &opened) != 0)
        return outcome(Failed, errno);
    if (!S_ISREG(opened.st_mode))
        return notRegular(opened.st_mode);

    // One byte more than allowed tells a file that grew meanwhile from one that fits.
    QByteArray data;
    data.resize(int(qMin<qint64>(qMax<qint64>(qint64(opened.st_size), 0), maxBytes) + 1));
    qint64 got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(file.fd(), data.data() + got, size_t(data.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return outcome(Failed, errno);
        if (n == 0)
            break;
        got += n;
        if (got > maxBytes)
            return tooLarge(got);
        if (got == data.size())
            data.resize(int(qMin<qint64>(qint64(data.size()) * 2, maxBytes + 1)));
    }
    data.resize(int(got));
    zq_regularFile result = outcome(Read);
    result.content = data;
    result.size = got;
    return result;
}
