// zq7260-listen: zq7260 --listen, the SCPI server over the card. zq7260 becomes this program
// (the same process, arguments and environment) when it is to serve, so that only a server
// loads Qt Network. Its options are zq7260's, and so are its messages and exit statuses.
#include "zq7260_options.h"
#include "zq7260_run.h"
#include "zq7260_scpiCardServer.h"
#include "zq7260_scpiServer.h"

#include "zq7260fp_export.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

int usage(bool json, const QString &error)
{
    const QByteArray line =
        zq7260_run::messageLine(json, "error", error + QStringLiteral(" (zq7260 --help tells the options)"));
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    return zq7260_run::Usage;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zq7260"));
    zq7260fp_export::ignoreFileSizeSignal();
    zq7260_run::installSignalHandlers();

    zq7260_options options;
    QString error;
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    if (!options.parse(arguments, &error))
        return usage(arguments.contains(QStringLiteral("--json")), error);
    if (!options.listen.isEmpty() && !options.help && !options.version && !options.scan) {
        zq7260_scpiCardServer::Options server;
        QString why;
        if (!zq7260_scpiServer::parseListenArgument(options.listen, &server.address, &server.port, &why))
            return usage(arguments.contains(QStringLiteral("--json")), QStringLiteral("--listen: %1").arg(why));
        server.keepConfiguration = options.keep;
        return zq7260_runScpiServer(server, options.demo, options.descriptor, options.fcNumber);
    }
    zq7260_run run(options, stdout, stderr);
    return run.exec();
}
