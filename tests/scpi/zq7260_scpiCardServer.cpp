// The SCPI server over the card as `zq7260 --listen` runs it, for clients such as PyVISA against
// the simulated system (ZQ_SIM_SYSTEM): zq7260_scpiCardServer [--listen [ADDRESS:]PORT]
// [--demo] [--descriptor TEXT] [--fc N] [--keep]. Once listening it prints "port N" on standard
// output; SIGTERM ends it.
#include "zq7260_scpiCardServer.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QString listen = QStringLiteral("127.0.0.1:0");
    bool demo = false;
    QString descriptor = QStringLiteral("VXI0::3::INSTR");
    int fc = 1;
    zq7260_scpiCardServer::Options options;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--listen") && i + 1 < args.size()) {
            listen = args.at(++i);
        } else if (arg == QLatin1String("--demo")) {
            demo = true;
        } else if (arg == QLatin1String("--descriptor") && i + 1 < args.size()) {
            descriptor = args.at(++i);
        } else if (arg == QLatin1String("--fc") && i + 1 < args.size()) {
            bool ok = false;
            fc = args.at(++i).toInt(&ok);
            if (!ok || fc < 1 || fc > 8) {
                std::fprintf(stderr, "bad --fc\n");
                return 2;
            }
        } else if (arg == QLatin1String("--keep")) {
            options.keepConfiguration = true;
        } else {
            std::fprintf(stderr, "usage: %s [--listen [ADDRESS:]PORT] [--demo] [--descriptor TEXT] [--fc N] [--keep]\n",
                         argv[0]);
            return 2;
        }
    }
    QString error;
    if (!zq7260_scpiServer::parseListenArgument(listen, &options.address, &options.port, &error)) {
        std::fprintf(stderr, "--listen: %s\n", qUtf8Printable(error));
        return 2;
    }
    options.listening = [](quint16 port) {
        std::printf("port %u\n", unsigned(port));
        std::fflush(stdout);
    };
    return zq7260_runScpiServer(options, demo, descriptor, fc);
}
