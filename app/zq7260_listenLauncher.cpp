/*
 * Turns the running process into the server program. candidates() gives two paths, and exec()
 * hands the first that is an executable file to execv. Control comes back only on failure, which
 * ends in one message on standard error and status 4.
 */
#include "zq7260_listenLauncher.h"

#include "zq7260_run.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

QStringList zq7260_listenLauncher::candidates()
{
    const QDir here(QCoreApplication::applicationDirPath());
    return {here.filePath(QStringLiteral("zq7260-listen")),
            QDir::cleanPath(here.filePath(QStringLiteral(ZQ7260_LISTEN_FROM_BIN "/zq7260-listen")))};
}

int zq7260_listenLauncher::exec(char *argv[], bool json)
{
    // The server's own status for a server that does not start.
    constexpr int NotStarted = 4;
    const QStringList paths = candidates();
    QString path;
    for (const QString &candidate : paths) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable()) {
            path = candidate;
            break;
        }
    }
    // The reason told when no candidate qualified; a failed execv puts its own errno in its place.
    int error = ENOENT;
    if (!path.isEmpty()) {
        const QByteArray program = QFile::encodeName(path);
        argv[0] = const_cast<char *>(program.constData());
        // A successful execv drops this process's memory, unwritten stdio buffers included, so
        // pending output has to leave first.
        std::fflush(stdout);
        std::fflush(stderr);
        ::execv(program.constData(), argv);
        error = errno;
    }
    const QString where = path.isEmpty() ? paths.join(QStringLiteral(" or ")) : path;
    const QByteArray line = zq7260_run::messageLine(json, "error",
                                                    QStringLiteral("--listen: cannot start the server program %1: %2")
                                                        .arg(where, QString::fromLocal8Bit(std::strerror(error))));
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    return NotStarted;
}
