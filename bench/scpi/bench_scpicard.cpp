// The SCPI server over the simulated card as PyVISA sees it, against a bare server in the same
// run: FETCh? of the card's acquisition of 16384 values (channel 1, 16384 scans) and *IDN? round
// trips. The acquisition is made once, through the server's own commands, before the client
// starts; the bare server (bench_bareServer) answers the same bytes the server answered. The same
// PyVISA client as bench_scpi (bench_scpi.py card) reads both in alternating rounds and checks
// every value. Prints "figure | value | floor | ratio" lines.
#include "bench_bareServer.h"

#include "zq7260_scpiInstrument.h"
#include "zq7260_scpiServer.h"
#include "zq7260_scpiSession.h"

#include <zq7260.h>
#include <zqsim.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // One 7260 that acquires at once.
    const QByteArray system = R"({"timeScale": 0.0, "resources": [{"descriptor": "VXI0::5::INSTR", "slot": 5,
        "carrier": {"model": 5500, "slots": ["0xC61E"]}}]})";
    QString error;
    if (!zqsim::loadSystemFromText(system, &error)) {
        std::fprintf(stderr, "simulated system: %s\n", qPrintable(error));
        return 1;
    }
    ViSession vi = VI_NULL;
    if (zq7260_init("VXI0::5::INSTR", 1, VI_FALSE, VI_FALSE, &vi) != VI_SUCCESS) {
        std::fprintf(stderr, "the simulated card did not open\n");
        return 1;
    }
    int status = 1;
    {
        zq7260_scpiInstrument::Identity identity;
        identity.descriptor = QStringLiteral("VXI0::5::INSTR");
        identity.cardNumber = 1;
        identity.version = QStringLiteral("1.0");
        zq7260_scpiInstrument instrument(vi, false, identity);
        instrument.reset();

        // The acquisition through the card's commands, and the bytes of its answers.
        zq7260_scpiSession session(instrument.table());
        session.setControlsCard(true);
        session.execute("CONF:CHAN (@1);SCAN 16384;INT MIN;:INIT");
        QElapsedTimer waited;
        waited.start();
        while (instrument.isRunning() && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        session.execute("FETC?");
        const QByteArray block = session.takeOutput();
        session.execute("*IDN?;SYST:ERR?");
        const QByteArray answers = session.takeOutput();
        if (instrument.isRunning() || !block.startsWith("#6131072") || !answers.endsWith(";0,\"No error\"\n")) {
            std::fprintf(stderr, "the acquisition failed: %s\n", answers.constData());
        } else {
            zq7260_scpiServer server(instrument.table());
            if (!server.listen(QHostAddress::LocalHost, 0, &error)) {
                std::fprintf(stderr, "listen: %s\n", qPrintable(error));
            } else {
                bench_bareServer bare(block, answers.left(answers.indexOf(';')) + '\n');
                const quint16 barePort = bare.start();
                if (barePort == 0) {
                    std::fprintf(stderr, "the bare server did not start: %s\n", std::strerror(errno));
                } else {
                    QProcess client;
                    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                    QObject::connect(&client, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &app,
                                     [&app](int code, QProcess::ExitStatus exit) {
                                         app.exit(exit == QProcess::NormalExit && code == 0 ? 0 : 1);
                                     });
                    QObject::connect(&client, &QProcess::errorOccurred, &app,
                                     [&app, &client](QProcess::ProcessError e) {
                                         if (e == QProcess::FailedToStart) {
                                             std::fprintf(stderr, "python3: %s\n", qPrintable(client.errorString()));
                                             app.exit(1);
                                         }
                                     });
                    // The server answers in this process's event loop while the client runs.
                    client.start(QStringLiteral("/usr/bin/python3"),
                                 {QStringLiteral(ZQ_BENCH_SCRIPT), QString::number(server.serverPort()),
                                  QString::number(barePort), QStringLiteral("card")});
                    status = app.exec();
                    const QByteArray out = client.readAllStandardOutput();
                    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
                }
            }
        }
    }
    zq7260_close(vi);
    return status;
}
