// A SCPI server over the in-memory demo table (zqtest_scpiDemo), for clients such as PyVISA
// before the card is bound: zq7260_scpiDemo [--listen [ADDRESS:]PORT] [--idle-timeout MS].
// Once listening it prints "port N" on standard output.
#include "zq7260_scpiServer.h"
#include "zqtest_scpiDemo.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

// Reads the options, joins a demo table to a server through two signals and runs the event loop. A
// finished acquisition is passed from the demo to the server, and the loss of the controlling
// client back to the demo, which then aborts its run. The exit status is 2 for bad arguments and 3
// when the server cannot listen.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QString listen = QStringLiteral("127.0.0.1:0");
    int idleMs = zq7260_scpiServer::defaultIdleTimeoutMs;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        // An option given last without its value fails the size test and ends in the usage
        // message.
        if (args.at(i) == QLatin1String("--listen") && i + 1 < args.size()) {
            listen = args.at(++i);
        } else if (args.at(i) == QLatin1String("--idle-timeout") && i + 1 < args.size()) {
            bool ok = false;
            idleMs = args.at(++i).toInt(&ok);
            if (!ok || idleMs <= 0) {
                std::fprintf(stderr, "bad --idle-timeout\n");
                return 2;
            }
        } else {
            std::fprintf(stderr, "usage: %s [--listen [ADDRESS:]PORT] [--idle-timeout MS]\n", argv[0]);
            return 2;
        }
    }
    QHostAddress address;
    quint16 port = 0;
    QString error;
    if (!zq7260_scpiServer::parseListenArgument(listen, &address, &port, &error)) {
        std::fprintf(stderr, "--listen: %s\n", qUtf8Printable(error));
        return 2;
    }
    zqtest_scpiDemo demo;
    zq7260_scpiServer server(demo.table());
    QObject::connect(&demo, &zqtest_scpiDemo::completed, &server, &zq7260_scpiServer::operationsCompleted);
    QObject::connect(&server, &zq7260_scpiServer::controllerLeft, &demo, &zqtest_scpiDemo::abort);
    server.setIdleTimeout(idleMs);
    if (!server.listen(address, port, &error)) {
        std::fprintf(stderr, "cannot listen on %s: %s\n", qUtf8Printable(listen), qUtf8Printable(error));
        return 3;
    }
    std::printf("port %u\n", unsigned(server.serverPort()));
    // Output to a pipe is buffered, so without the flush a parent process waiting for the port
    // line would not get it while the server runs.
    std::fflush(stdout);
    return app.exec();
}
