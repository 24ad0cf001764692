// The SCPI server as PyVISA sees it, against bare servers in the same run: FETCh? of 16384
// float64 values (the demo table's), and *IDN? round trips. The floor is a bare blocking socket
// server in a thread of this process that answers every line at once with the same bytes: the
// block for a FETCh?, the identity otherwise. The same PyVISA client (bench_scpi.py, run by
// Debian's python3) reads both, in alternating rounds, and checks every value it reads.
// Prints "figure | value | floor | ratio" lines.
//
// The *IDN? figure depends on where the system runs the client and the servers: on separate
// cores a round trip is dominated by the wake-ups, which both servers pay; pinned to one core
// (taskset -c N) the event loop's own work shows.
#include "bench_bareServer.h"

#include "zq7260_scpiData.h"
#include "zq7260_scpiServer.h"
#include "zqtest_scpiDemo.h"

#include <QCoreApplication>
#include <QProcess>
#include <QVector>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    zqtest_scpiDemo demo;
    zq7260_scpiServer server(demo.table());
    QString error;
    if (!server.listen(QHostAddress::LocalHost, 0, &error)) {
        std::fprintf(stderr, "listen: %s\n", qPrintable(error));
        return 1;
    }

    // The same bytes as the server's answers.
    QVector<double> values(zqtest_scpiDemo::fetchCount);
    for (int i = 0; i < values.size(); ++i)
        values[i] = zqtest_scpiDemo::value(i);
    bench_bareServer bare(
        zq7260_scpiData::encode(values.constData(), values.size(), zq7260_scpiData::Real64, zq7260_scpiData::Swapped)
            + '\n',
        "Zentrix,7260,DEMO0001,4.3.1\n");
    const quint16 barePort = bare.start();
    if (barePort == 0) {
        std::fprintf(stderr, "the bare server did not start: %s\n", std::strerror(errno));
        return 1;
    }

    QProcess client;
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&client, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &app,
                     [&app](int code, QProcess::ExitStatus status) {
                         app.exit(status == QProcess::NormalExit && code == 0 ? 0 : 1);
                     });
    QObject::connect(&client, &QProcess::errorOccurred, &app, [&app, &client](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            std::fprintf(stderr, "python3: %s\n", qPrintable(client.errorString()));
            app.exit(1);
        }
    });
    // The server answers in this process's event loop while the client runs.
    client.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(ZQ_BENCH_SCRIPT), QString::number(server.serverPort()), QString::number(barePort)});
    const int status = app.exec();
    const QByteArray out = client.readAllStandardOutput();
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return status;
}
