/*
 * Runs the SCPI server for one card, or for the demo source, from opening the driver session to
 * closing it. The instrument supplies the command table the server works from, and Qt signals
 * carry completed operations, card errors and the controller's departure between the two. SIGINT
 * and SIGTERM reach the event loop as a byte through a socket pair, so that the loop returns
 * normally and the clean-up after it runs. Failures to open or to listen are printed to standard
 * error and returned as exit statuses.
 */
#include "zq7260_scpiCardServer.h"

#include "zq7260_scpiInstrument.h"

#include <visa.h>
#include <zq5500.h>
#include <zq7260.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>

#include <sys/socket.h>
#include <unistd.h>

#ifndef ZQ_SCPI_VERSION
#define ZQ_SCPI_VERSION "0"
#endif

namespace {

// The write end of the pipe the signal handler tells the event loop through.
int signalPipe[2] = {-1, -1};

// Qt must not be called from a signal handler, but write may be; the byte makes the notifier in
// run() fire, and the quit happens in the event loop.
extern "C" void endSignal(int)
{
    const char byte = 1;
    // Nothing more can be done in a signal handler when the write fails.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

QString driverMessage(ViStatus status)
{
    ViChar message[zq7260_ERROR_MESSAGE_BUFLEN] = {};
    // Without a usable text from the driver the status is shown in hexadecimal. The cast to
    // unsigned keeps a negative status to eight digits: -1 gives 0xffffffff.
    if (zq7260_error_message(VI_NULL, status, message) < VI_SUCCESS || message[0] == '\0')
        return QStringLiteral("status 0x%1").arg(quint32(status), 8, 16, QLatin1Char('0'));
    message[sizeof message - 1] = '\0';
    return QString::fromLocal8Bit(message);
}

} // namespace

int zq7260_scpiCardServer::run(const Options &options, bool demo, const QString &descriptor, int fcNumber)
{
    Q_ASSERT(QCoreApplication::instance());
    // Stays VI_NULL in demo mode, which is how the end of run() knows that there is nothing to
    // close.
    ViSession vi = VI_NULL;
    zq7260_scpiInstrument::Identity identity;
    identity.version = QStringLiteral(ZQ_SCPI_VERSION);
    identity.cardNumber = fcNumber;
    ViChar libRevision[zq5500_REVISION_BUFLEN] = {};
    zq5500_getLibRevision(libRevision);
    libRevision[sizeof libRevision - 1] = '\0';
    identity.libRevision = QString::fromLocal8Bit(libRevision);
    if (!demo) {
        const QByteArray resource = descriptor.toLatin1();
        const ViStatus status = zq7260_init(resource.constData(), ViInt16(fcNumber), VI_TRUE, VI_FALSE, &vi);
        if (status < VI_SUCCESS) {
            std::fprintf(stderr, "zq7260: cannot open FC %d of %s: %s\n", fcNumber, resource.constData(),
                         qUtf8Printable(driverMessage(status)));
            return OpenFailed;
        }
        identity.descriptor = descriptor;
        ViChar driverRevision[zq7260_REVISION_BUFLEN] = {};
        ViChar instrumentRevision[zq7260_REVISION_BUFLEN] = {};
        // The revision is for information: when the query does not succeed it stays empty and the
        // server starts all the same.
        if (zq7260_revision_query(vi, driverRevision, instrumentRevision) == VI_SUCCESS) {
            driverRevision[sizeof driverRevision - 1] = '\0';
            identity.driverRevision = QString::fromLocal8Bit(driverRevision);
        }
    }

    int exitStatus = Ended;
    {
        // This inner scope ends before zq7260_close, so the instrument never outlives its driver
        // session. The server is declared after the instrument whose table it was given, and is
        // therefore destroyed first.
        zq7260_scpiInstrument instrument(vi, demo, identity);
        if (options.keepConfiguration)
            instrument.takeCardSettings();
        else
            instrument.reset();
        zq7260_scpiServer server(instrument.table());
        // This is what lets a command held back by wait(), such as *OPC?, be run again.
        QObject::connect(&instrument, &zq7260_scpiInstrument::completed, &server,
                         &zq7260_scpiServer::operationsCompleted);
        QObject::connect(&server, &zq7260_scpiServer::controllerLeft, &instrument, &zq7260_scpiInstrument::abort);
        QObject::connect(&instrument, &zq7260_scpiInstrument::cardError, &server, &zq7260_scpiServer::cardError);
        server.setIdleTimeout(options.idleTimeoutMs);
        QString error;
        if (!server.listen(options.address, options.port, &error)) {
            std::fprintf(stderr, "zq7260: cannot listen on %s port %u: %s\n",
                         qUtf8Printable(options.address.toString()), unsigned(options.port), qUtf8Printable(error));
            exitStatus = ListenFailed;
        } else if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
            std::perror("zq7260: socketpair");
            exitStatus = ListenFailed;
        } else {
            // The byte is left unread, since the first activation already ends the loop. A signal
            // that comes before exec() is not lost either: its byte waits in the socket.
            QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
            QObject::connect(&notifier, &QSocketNotifier::activated, QCoreApplication::instance(),
                             &QCoreApplication::quit);
            struct sigaction action = {};
            action.sa_handler = endSignal;
            sigemptyset(&action.sa_mask);
            struct sigaction oldInt = {}, oldTerm = {};
            sigaction(SIGINT, &action, &oldInt);
            sigaction(SIGTERM, &action, &oldTerm);
            // Called once the signal handlers are in place, so a caller that ends the process as
            // soon as it knows the port still gets the orderly shutdown.
            if (options.listening)
                options.listening(server.serverPort());
            QCoreApplication::exec();
            // The old handlers come back before the sockets are closed; otherwise a late signal
            // would write to a closed descriptor, or to one reused for something else.
            sigaction(SIGINT, &oldInt, nullptr);
            sigaction(SIGTERM, &oldTerm, nullptr);
            ::close(signalPipe[0]);
            ::close(signalPipe[1]);
            signalPipe[0] = signalPipe[1] = -1;
            std::fprintf(stderr, "zq7260: server ended\n");
        }
        // An acquisition under way is stopped: the card is left idle.
        if (instrument.isRunning())
            instrument.abort();
    }
    if (vi != VI_NULL)
        zq7260_close(vi);
    return exitStatus;
}

int zq7260_runScpiServer(const zq7260_scpiCardServer::Options &options, bool demo, const QString &descriptor,
                         int fcNumber)
{
    return zq7260_scpiCardServer::run(options, demo, descriptor, fcNumber);
}
