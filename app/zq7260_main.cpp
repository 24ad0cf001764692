// zq7260: scripted acquisitions with the 7260 card, without a display. Serving the card to SCPI
// clients (--listen) is zq7260-listen's, a program of its own that this one becomes: so every
// other run, --version and --help among them, loads neither Qt Network nor what it brings.
#include "zq7260_listenLauncher.h"
#include "zq7260_options.h"
#include "zq7260_run.h"

#include "zq7260fp_export.h"

#include <QCoreApplication>

#include <cstdio>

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
    if (!options.parse(arguments, &error)) {
        const QByteArray line = zq7260_run::messageLine(arguments.contains(QStringLiteral("--json")), "error",
                                                        error + QStringLiteral(" (zq7260 --help tells the options)"));
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        return zq7260_run::Usage;
    }
    if (!options.listen.isEmpty() && !options.help && !options.version && !options.scan)
        return zq7260_listenLauncher::exec(argv, options.json); // returns only when it failed
    zq7260_run run(options, stdout, stderr);
    return run.exec();
}
