// Reading the files the simulator is pointed at by the platform's rule (zq_regularFile): only
// regular files of bounded size, opened so that nothing can block (a FIFO named by ZQ_SIM_SYSTEM
// must not hang the caller, which holds the simulator's lock) and read no further than the limit.
#include "zqsim_check.h"
#include "zqsim_model.h"

#include "zq_regularFile.h"

#include <QFileInfo>

namespace zqsim {

namespace {

QString sizeText(qint64 bytes)
{
    return bytes % (1024 * 1024) == 0 ? QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024))
                                      : QStringLiteral("%1 bytes").arg(bytes);
}

QString notRegular(zq_regularFile::Type type)
{
    const char *what = type == zq_regularFile::Folder   ? "a folder"
                       : type == zq_regularFile::Fifo   ? "a FIFO"
                       : type == zq_regularFile::Device ? "a device"
                       : type == zq_regularFile::Socket ? "a socket"
                                                        : "something else";
    return QStringLiteral("cannot read the file: it is %1, not a regular file").arg(QLatin1String(what));
}

QString tooLarge(qint64 size, qint64 maxBytes)
{
    return QStringLiteral("cannot read the file: it holds %1 bytes, more than the %2 a file may hold")
        .arg(size)
        .arg(sizeText(maxBytes));
}

} // namespace

bool readRegularFile(const QString &path, qint64 maxBytes, QByteArray *out, QString *reason)
{
    const zq_regularFile file = zq_regularFile::read(path, maxBytes, zq_regularFile::FollowLinks);
    switch (file.state) {
    case zq_regularFile::Read:
        *out = file.content;
        return true;
    case zq_regularFile::NotRegular:
        *reason = notRegular(file.type);
        return false;
    case zq_regularFile::TooLarge:
        *reason = tooLarge(file.size, maxBytes);
        return false;
    case zq_regularFile::Missing:
    case zq_regularFile::Link:
    case zq_regularFile::Failed:
        break;
    }
    *reason = QStringLiteral("cannot read the file: %1").arg(file.errorText());
    return false;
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
