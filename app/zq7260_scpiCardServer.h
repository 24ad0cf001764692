// `zq7260 --listen [ADDRESS:]PORT`: the SCPI server over the card (or the demo source) until the
// process is told to end (SIGINT or SIGTERM). It opens the card's session, writes the panel's
// start-up configuration unless told to keep the card's, serves the clients and closes the
// session again.
#ifndef APP_ZQ7260_SCPICARDSERVER_H
#define APP_ZQ7260_SCPICARDSERVER_H

#include "zq7260_scpiServer.h"

#include <QHostAddress>
#include <QString>

#include <functional>

class zq7260_scpiCardServer
{
public:
    // The exit statuses of run.
    enum ExitStatus { Ended = 0, OpenFailed = 3, ListenFailed = 4 };

    struct Options
    {
        QHostAddress address = QHostAddress(QHostAddress::LocalHost);
        quint16 port = zq7260_scpiServer::defaultPort;
        int idleTimeoutMs = zq7260_scpiServer::defaultIdleTimeoutMs;
        // The card's settings as it holds them, instead of the start-up configuration.
        bool keepConfiguration = false;
        // Told the port once the server listens (port 0 lets the system choose).
        std::function<void(quint16 port)> listening;
    };

    // Runs the server; needs a QCoreApplication (or one of its subclasses). Errors go to
    // standard error. Returns an ExitStatus.
    static int run(const Options &options, bool demo, const QString &descriptor, int fcNumber);
};

// The command line's entry: zq7260_scpiCardServer::run.
int zq7260_runScpiServer(const zq7260_scpiCardServer::Options &options, bool demo, const QString &descriptor,
                         int fcNumber);

#endif // APP_ZQ7260_SCPICARDSERVER_H
