// The SCPI server over the simulated card, in this process so that the simulator's test API sees
// the card: the real PyVISA acquires and its values are compared with the simulated signals and
// with the driver's own read of the same acquisition; the error queue of the card's commands; a
// controlling client that leaves in the middle of an acquisition; a second client while the first
// controls the card.
#include "zq7260_scpiInstrument.h"
#include "zq7260_scpiServer.h"

#include <zq7260.h>
#include <zqsim.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTcpSocket>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

const char *const Descriptor = "VXI0::5::INSTR";
constexpr int Fc = 1;
const char *const python = "/usr/bin/python3";

// One 7260 in FC 1 of a VXI carrier, in real time, with known signals on Ch 1 and Ch 2; faults as
// given (a JSON object's text).
bool loadCard(const QByteArray &faults = QByteArray())
{
    QByteArray text = R"({"timeScale": 1.0, "resources": [{"descriptor": "VXI0::5::INSTR", "slot": 5,
        "carrier": {"model": 5500, "slots": [{"code": "0xC61E", "signals": {
            "Ch 1": {"shape": "sine", "amplitude": 2, "frequency": 50},
            "Ch 2": {"shape": "dc", "offset": 1.5}})";
    if (!faults.isEmpty())
        text += ", \"faults\": " + faults;
    text += "}]}}]}";
    QString error;
    if (!zqsim::loadSystemFromText(text, &error)) {
        qWarning("simulated system: %s", qPrintable(error));
        return false;
    }
    return true;
}

// A client on its own socket; query answers one line.
class Client
{
public:
    bool connectTo(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        return m_socket.waitForConnected(10000);
    }
    bool send(const QByteArray &message)
    {
        m_socket.write(message + '\n');
        return QTest::qWaitFor([this]() { return m_socket.bytesToWrite() == 0; }, 10000);
    }
    // The answer without its newline; "(none)" when none came within 10 s.
    QByteArray query(const QByteArray &message) { return send(message) ? line() : QByteArray("(none)"); }
    // The next answer line.
    QByteArray line()
    {
        if (!QTest::qWaitFor([this]() { return m_socket.canReadLine(); }, 10000))
            return "(none)";
        return m_socket.readLine().chopped(1);
    }
    void close() { m_socket.abort(); }

private:
    QTcpSocket m_socket;
};

} // namespace

class tst_scpicard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pyvisaAcquisition();
    void settingsReadBack_data();
    void settingsReadBack();
    void cardErrors_data();
    void cardErrors();
    void driverFailure();
    void readFailure();
    void controllerLeavesMidAcquisition();
    void keepsCardSettings();
    void resetDuringAcquisition();
    void demoAcquisition();
    void secondClientBusy_data();
    void secondClientBusy();

private:
    // Opens the card and serves it on a free loopback port, the start-up configuration written
    // unless keep; false when that fails.
    bool serve(bool keep = false);

    ViSession vi = VI_NULL;
    std::unique_ptr<zq7260_scpiInstrument> instrument;
    std::unique_ptr<zq7260_scpiServer> server;
};

bool tst_scpicard::serve(bool keep)
{
    if (zq7260_init(Descriptor, Fc, VI_FALSE, VI_FALSE, &vi) != VI_SUCCESS)
        return false;
    zq7260_scpiInstrument::Identity identity;
    identity.descriptor = QString::fromLatin1(Descriptor);
    identity.cardNumber = Fc;
    identity.version = QStringLiteral("1.0");
    instrument = std::make_unique<zq7260_scpiInstrument>(vi, false, identity);
    if (keep)
        instrument->takeCardSettings();
    else
        instrument->reset();
    server = std::make_unique<zq7260_scpiServer>(instrument->table());
    server->setLog([](const QString &) {});
    connect(instrument.get(), &zq7260_scpiInstrument::completed, server.get(), &zq7260_scpiServer::operationsCompleted);
    connect(server.get(), &zq7260_scpiServer::controllerLeft, instrument.get(), &zq7260_scpiInstrument::abort);
    connect(instrument.get(), &zq7260_scpiInstrument::cardError, server.get(), &zq7260_scpiServer::cardError);
    QString error;
    return server->listen(QHostAddress::LocalHost, 0, &error);
}

void tst_scpicard::init()
{
    QVERIFY(loadCard());
}

void tst_scpicard::cleanup()
{
    server.reset();
    instrument.reset();
    if (vi != VI_NULL)
        zq7260_close(vi);
    vi = VI_NULL;
    zqsim::reset();
}

void tst_scpicard::pyvisaAcquisition()
{
    QVERIFY(serve());
    QProcess client;
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(QString::fromLatin1(python),
                 {QStringLiteral(ZQ_PYVISA_CARD_SCRIPT), QString::number(server->serverPort())});
    QVERIFY2(client.waitForStarted(10000), qPrintable(client.errorString()));
    // The server runs in this process's event loop while the client runs.
    QVERIFY(QTest::qWaitFor([&]() { return client.state() == QProcess::NotRunning; }, 60000));
    const QByteArray output = client.readAll();
    QVERIFY2(client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0, output.constData());
    const QList<QByteArray> lines = output.trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.last(), QByteArray("ok"));

    // The driver's own read of the same acquisition.
    QVector<double> card(3 * 200);
    ViInt32 scans = 0;
    QCOMPARE(zq7260_readAcquisition(vi, -1, zq7260_GROUP_BY_CHANNEL, nullptr, &scans, card.data()), VI_SUCCESS);
    QCOMPARE(scans, 200);
    const QJsonArray fetched = QJsonDocument::fromJson(lines.first()).array();
    QCOMPARE(fetched.size(), card.size());
    for (int i = 0; i < card.size(); ++i)
        QCOMPARE(fetched.at(i).toDouble(), card.at(i));
    QCOMPARE(zqsim::cardState(QString::fromLatin1(Descriptor), Fc).starts, 1);
}

void tst_scpicard::settingsReadBack_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("channels in ascending order")
        << QByteArray("CONF:CHAN (@26,3,1:2)") << QByteArray("CONF:CHAN?") << QByteArray("(@1,2,3,26)");
    QTest::newRow("interval on the coarse grid")
        << QByteArray("CONF:INT 1.0E-3") << QByteArray("CONF:INT?") << QByteArray("0.001024");
    QTest::newRow("interval on the fine grid")
        << QByteArray("CONF:INT 70 us") << QByteArray("CONF:INT?") << QByteArray("7.04e-05");
    QTest::newRow("interval MIN") << QByteArray("CONF:INT MIN") << QByteArray("CONF:INT?") << QByteArray("6.08e-05");
    QTest::newRow("interval MIN of 26 channels")
        << QByteArray("CONF:CHAN (@1:26);INT MIN") << QByteArray("CONF:INT?") << QByteArray("0.0014336");
    QTest::newRow("interval raised by the channels")
        << QByteArray("CONF:CHAN (@1:26)") << QByteArray("CONF:INT?") << QByteArray("0.0014336");
    QTest::newRow("interval raised by the conversion")
        << QByteArray("CONF:CONV 0.01") << QByteArray("CONF:INT?") << QByteArray("0.0100352");
    QTest::newRow("conversion as the card rounds it")
        << QByteArray("CONF:CONV 52us") << QByteArray("CONF:CONV?") << QByteArray("5.28e-05");
    QTest::newRow("trigger source") << QByteArray("CONF:TRIG:SOUR software") << QByteArray("CONF:TRIG:SOUR?")
                                    << QByteArray("SOFT");
    QTest::newRow("gain") << QByteArray("CONF:GAIN 100") << QByteArray("CONF:GAIN?") << QByteArray("100");
    QTest::newRow("filter") << QByteArray("CONF:FILT 2") << QByteArray("CONF:FILT?") << QByteArray("2");
    QTest::newRow("reference") << QByteArray("CONF:REF 4.5") << QByteArray("CONF:REF?") << QByteArray("4.5");
    QTest::newRow("scans") << QByteArray("CONF:SCAN 1638") << QByteArray("CONF:SCAN?") << QByteArray("1638");
}

// Each setting's query reads the card back, and the card holds what the query answers.
void tst_scpicard::settingsReadBack()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, answer);
    QVERIFY(serve());
    Client client;
    QVERIFY(client.connectTo(server->serverPort()));
    QVERIFY(client.send(command));
    QCOMPARE(client.query(query), answer);
    QCOMPARE(client.query("SYST:ERR?"), QByteArray("0,\"No error\""));
    const zqsim::CardState card = zqsim::cardState(QString::fromLatin1(Descriptor), Fc);
    if (query == "CONF:INT?")
        QCOMPARE(card.scanInterval, answer.toDouble());
    if (query == "CONF:CONV?")
        QCOMPARE(card.convTime, answer.toDouble());
    if (query == "CONF:GAIN?")
        QCOMPARE(card.gain, ViInt16(2));
    if (query == "CONF:SCAN?")
        QCOMPARE(card.nScans, answer.toInt());
    if (query == "CONF:REF?")
        QCOMPARE(card.vrefOutput, answer.toDouble());
}

void tst_scpicard::cardErrors_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("error");
    QTest::newRow("channel 0") << QByteArray("CONF:CHAN (@0)")
                               << QByteArray("-222,\"Data out of range;0 is not a channel of 1 to 26\"");
    QTest::newRow("channel 27") << QByteArray("CONF:CHAN (@1,27)")
                                << QByteArray("-222,\"Data out of range;27 is not a channel of 1 to 26\"");
    QTest::newRow("channels too many for the scans")
        << QByteArray("CONF:CHAN (@1:26)")
        << QByteArray("-221,\"Settings conflict;1000 scans of 26 channels exceed 16384 values\"");
    QTest::newRow("channels not a list") << QByteArray("CONF:CHAN 1") << QByteArray("-104,\"Data type error");
    QTest::newRow("scans 0") << QByteArray("CONF:SCAN 0")
                             << QByteArray("-222,\"Data out of range;0 is not in 1 to 1638\"");
    QTest::newRow("scans beyond the buffer")
        << QByteArray("CONF:SCAN 1639") << QByteArray("-222,\"Data out of range;1639 is not in 1 to 1638\"");
    QTest::newRow("interval short for the conversions")
        << QByteArray("CONF:INT 500us")
        << QByteArray("-222,\"Data out of range;5e-04 is not in 0.0005216 to 0.0262144\"");
    QTest::newRow("interval long") << QByteArray("CONF:INT 1")
                                   << QByteArray("-222,\"Data out of range;1 is not in 0.0005216 to 0.0262144\"");
    QTest::newRow("conversions beyond the longest interval")
        << QByteArray("CONF:CONV 0.003")
        << QByteArray("-221,\"Settings conflict;the conversions of 10 channels exceed the longest scan interval\"");
    QTest::newRow("interval unit") << QByteArray("CONF:INT 1 V") << QByteArray("-131,\"Invalid suffix");
    QTest::newRow("conversion long") << QByteArray("CONF:CONV 2")
                                     << QByteArray("-222,\"Data out of range;2 is not in 5.12e-05 to 1.671168\"");
    QTest::newRow("trigger source") << QByteArray("CONF:TRIG:SOUR BUS") << QByteArray("-224,\"Illegal parameter value");
    QTest::newRow("gain 5") << QByteArray("CONF:GAIN 5")
                            << QByteArray("-222,\"Data out of range;5 is not a gain of 1, 10, 100 or 1000\"");
    QTest::newRow("gain 10000") << QByteArray("CONF:GAIN 10000")
                                << QByteArray("-222,\"Data out of range;10000 is not in 1 to 1000\"");
    QTest::newRow("filter 4") << QByteArray("CONF:FILT 4")
                              << QByteArray("-222,\"Data out of range;4 is not in 0 to 3\"");
    QTest::newRow("reference 11 V") << QByteArray("CONF:REF 11")
                                    << QByteArray("-222,\"Data out of range;11 is not in -10 to 10\"");
    QTest::newRow("reference not the card's")
        << QByteArray("CONF:REF 5")
        << QByteArray("-222,\"Data out of range;5 V is not one of 0, 4.5, 0.45, 0.045, 0.0045, -4.5,");
    QTest::newRow("fetch before an acquisition")
        << QByteArray("FETC?") << QByteArray("-230,\"Data corrupt or stale;no acquisition has completed\"");
    QTest::newRow("header before an acquisition")
        << QByteArray("FETC:HEAD?") << QByteArray("-230,\"Data corrupt or stale;no acquisition has completed\"");
    QTest::newRow("missing parameter") << QByteArray("CONF:SCAN") << QByteArray("-109,\"Missing parameter");
    QTest::newRow("file name") << QByteArray("MMEM:LOAD '/etc/passwd'") << QByteArray("-113,\"Undefined header");
}

void tst_scpicard::cardErrors()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, error);
    QVERIFY(serve());
    Client client;
    QVERIFY(client.connectTo(server->serverPort()));
    // 1000 scans of 10 channels, the most the buffer holds of ten being 1638.
    QCOMPARE(client.query("CONF:CHAN (@1:10);SCAN 1000;:SYST:ERR?"), QByteArray("0,\"No error\""));
    const zqsim::CardState before = zqsim::cardState(QString::fromLatin1(Descriptor), Fc);
    QVERIFY(client.send(command));
    const QByteArray entry = client.query("SYST:ERR?");
    QVERIFY2(entry.startsWith(error), entry.constData());
    QCOMPARE(client.query("SYST:ERR?"), QByteArray("0,\"No error\""));
    // The card keeps what it was set to.
    const zqsim::CardState after = zqsim::cardState(QString::fromLatin1(Descriptor), Fc);
    QCOMPARE(after.pattern, before.pattern);
    QCOMPARE(after.nScans, before.nScans);
    QCOMPARE(after.scanInterval, before.scanInterval);
    QCOMPARE(after.gain, before.gain);
    QCOMPARE(client.query("CONF:CHAN?;SCAN?"), QByteArray("(@1,2,3,4,5,6,7,8,9,10);1000"));
}

void tst_scpicard::driverFailure()
{
    QVERIFY(loadCard(R"({"zq7260_startDAQ": "zq7260_ERROR_FIFO_OVERFLOW", "zq7260_setFEconf": "VI_ERROR_TMO"})"));
    QVERIFY(serve());
    Client client;
    QVERIFY(client.connectTo(server->serverPort()));
    QVERIFY(client.send("INIT"));
    QByteArray entry = client.query("SYST:ERR?");
    QVERIFY2(entry.startsWith("-240,\"Hardware error;")
                 && entry.contains(";zq7260_startDAQ: The acquisition does not fit"),
             entry.constData());
    // The acquisition that did not start completes without data.
    QCOMPARE(client.query("*OPC?"), QByteArray("1"));
    QVERIFY(client.send("CONF:GAIN 10"));
    entry = client.query("SYST:ERR?");
    QVERIFY2(entry.startsWith("-240,\"Hardware error;") && entry.contains(";zq7260_setFEconf: "), entry.constData());
    QVERIFY(!entry.contains("status 0x"));
    QCOMPARE(client.query("FETC?;SYST:ERR?").right(53),
             QByteArray("-230,\"Data corrupt or stale;no acquisition has completed\"").right(53));
}

// A driver call of the acquisition that fails between commands goes to the controlling client.
void tst_scpicard::readFailure()
{
    QVERIFY(loadCard(R"({"zq7260_readAcquisition": "VI_ERROR_TMO"})"));
    QVERIFY(serve());
    Client controller;
    QVERIFY(controller.connectTo(server->serverPort()));
    Client other;
    QVERIFY(other.connectTo(server->serverPort()));
    QVERIFY(controller.send("CONF:SCAN 20;:INIT"));
    QCOMPARE(controller.query("*OPC?"), QByteArray("1"));
    const QByteArray entry = controller.query("SYST:ERR?");
    QVERIFY2(entry.startsWith("-240,\"Hardware error;zq7260_readAcquisition: "), entry.constData());
    QCOMPARE(other.query("SYST:ERR?"), QByteArray("0,\"No error\""));
    QCOMPARE(controller.query("STAT:ACQ?;:SYST:ERR?"), QByteArray("IDLE,0;0,\"No error\""));
}

void tst_scpicard::controllerLeavesMidAcquisition()
{
    QVERIFY(serve());
    const QString descriptor = QString::fromLatin1(Descriptor);
    Client controller;
    QVERIFY(controller.connectTo(server->serverPort()));
    Client other;
    QVERIFY(other.connectTo(server->serverPort()));
    // 5000 scans of 1.024 ms: about 5 s, cut short.
    QVERIFY(controller.send("CONF:SCAN 5000;:INIT"));
    QVERIFY(QTest::qWaitFor([&]() { return zqsim::cardState(descriptor, Fc).daqState == 2; }, 10000));
    QVERIFY(other.query("STAT:ACQ?").startsWith("RUN,"));
    zqsim::resetCallCounts();
    controller.close();
    QVERIFY(QTest::qWaitFor([&]() { return !instrument->isRunning(); }, 10000));
    const zqsim::CardState card = zqsim::cardState(descriptor, Fc);
    QCOMPARE(card.daqState, 0);
    QVERIFY(card.scansAcquired < 5000);
    // Stopped as the panel's stop does it: the scans acquired up to the stop may be kept.
    QVERIFY(zqsim::callCount("zq7260_stopDAQ") >= 1);
    QCOMPARE(zqsim::callCount("zq7260_startDAQ"), 0);
    const QByteArray state = other.query("STAT:ACQ?");
    QVERIFY2(state.startsWith("IDLE,") && state.mid(5).toInt() < 5000, state.constData());
    // The server goes on: the other client now controls the card and acquires.
    QVERIFY(other.send("CONF:SCAN 20;:INIT"));
    QCOMPARE(other.query("*OPC?;STAT:ACQ?;:SYST:ERR?"), QByteArray("1;IDLE,20;0,\"No error\""));
    QCOMPARE(server->connectionCount(), 1);
}

// A server that keeps the card's settings writes them back as the card held them.
void tst_scpicard::keepsCardSettings()
{
    const QString descriptor = QString::fromLatin1(Descriptor);
    QVERIFY(zqsim::editCard(descriptor, Fc, [](zqsim::CardState &card) {
        card.pattern = 0x6;
        card.scanInterval = 2.048e-3;
        card.convTime = 1.024e-4;
        card.itri = 2;
        card.gain = 1;
    }));
    QVERIFY(serve(true));
    Client client;
    QVERIFY(client.connectTo(server->serverPort()));
    QVERIFY(client.send("CONF:SCAN 50;FILT 1"));
    QCOMPARE(client.query("CONF:CHAN?;SCAN?;INT?;CONV?;TRIG:SOUR?;:CONF:GAIN?;FILT?;:SYST:ERR?"),
             QByteArray("(@2,3);50;0.002048;0.0001024;SOFT;10;1;0,\"No error\""));
}

// *RST stops an acquisition under way, clears the last one, and whoever waits for it goes on.
void tst_scpicard::resetDuringAcquisition()
{
    QVERIFY(serve());
    const QString descriptor = QString::fromLatin1(Descriptor);
    Client controller;
    QVERIFY(controller.connectTo(server->serverPort()));
    Client other;
    QVERIFY(other.connectTo(server->serverPort()));
    QVERIFY(controller.send("CONF:SCAN 20;:INIT"));
    QCOMPARE(controller.query("*OPC?;:STAT:ACQ?"), QByteArray("1;IDLE,20"));
    QVERIFY(controller.send("CONF:SCAN 5000;:INIT"));
    QVERIFY(QTest::qWaitFor([&]() { return zqsim::cardState(descriptor, Fc).daqState == 2; }, 10000));
    QVERIFY(other.send("*OPC?"));
    QVERIFY(controller.send("*RST"));
    QCOMPARE(other.line(), QByteArray("1"));
    QCOMPARE(other.query("STAT:ACQ?"), QByteArray("IDLE,0"));
    QCOMPARE(zqsim::cardState(descriptor, Fc).daqState, 0);
    QCOMPARE(controller.query("CONF:SCAN?;CHAN?;:FETC?;:SYST:ERR?"),
             QByteArray("100;(@1);-230,\"Data corrupt or stale;no acquisition has completed\""));
}

// The demo's signals: one sine period over the acquisition on each input, amplitudes nested by
// list position (10 V times the channels left over the channels), 0 V on ground, the reference on Vref.
void tst_scpicard::demoAcquisition()
{
    zq7260_scpiInstrument demo(VI_NULL, true, zq7260_scpiInstrument::Identity());
    demo.reset();
    zq7260_scpiServer demoServer(demo.table());
    demoServer.setLog([](const QString &) {});
    connect(&demo, &zq7260_scpiInstrument::completed, &demoServer, &zq7260_scpiServer::operationsCompleted);
    QString error;
    QVERIFY2(demoServer.listen(QHostAddress::LocalHost, 0, &error), qPrintable(error));
    zqsim::resetCallCounts();
    Client client;
    QVERIFY(client.connectTo(demoServer.serverPort()));
    QVERIFY(client.query("*IDN?").startsWith("Zentrix,7260,DEMO,"));
    QVERIFY(client.send("CONF:CHAN (@1,2,25,26);SCAN 50;REF 2.5;:FORM:DATA ASC;:INIT"));
    QCOMPARE(client.query("*OPC?;:STAT:ACQ?;:CONF:REF?"), QByteArray("1;IDLE,50;2.5"));
    const QList<QByteArray> fields = client.query("FETC?").split(',');
    QCOMPARE(fields.size(), 4 * 50);
    for (int j = 0; j < 50; ++j) {
        const double sine = std::sin(2 * M_PI * j / 50);
        QVERIFY(std::fabs(fields.at(j).toDouble() - sine * 40.0 / 4) < 1e-12);
        QVERIFY(std::fabs(fields.at(50 + j).toDouble() - sine * 30.0 / 4) < 1e-12);
        QCOMPARE(fields.at(100 + j).toDouble(), 0.0);
        QCOMPARE(fields.at(150 + j).toDouble(), 2.5);
    }
    QCOMPARE(client.query("SYST:ERR?"), QByteArray("0,\"No error\""));
    // *RST: the start-up configuration, as the panel's demo starts.
    QVERIFY(client.send("CONF:GAIN 100;FILT 2;CONV 1ms;*RST"));
    QCOMPARE(client.query("CONF:CHAN?;SCAN?;INT?;CONV?;GAIN?;FILT?;REF?"),
             QByteArray("(@1);100;0.001024;5.12e-05;1;0;0"));
    // The demo calls no driver.
    QCOMPARE(zqsim::totalCallCount(), 0);
}

void tst_scpicard::secondClientBusy_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("CONF:SCAN") << QByteArray("CONF:SCAN 10");
    QTest::newRow("CONF:CHAN") << QByteArray("CONF:CHAN (@2)");
    QTest::newRow("CONF:GAIN") << QByteArray("CONF:GAIN 10");
    QTest::newRow("INIT") << QByteArray("INIT");
    QTest::newRow("*TRG") << QByteArray("*TRG");
    QTest::newRow("ABOR") << QByteArray("ABOR");
    QTest::newRow("*RST") << QByteArray("*RST");
}

void tst_scpicard::secondClientBusy()
{
    QFETCH(QByteArray, command);
    QVERIFY(serve());
    Client first;
    QVERIFY(first.connectTo(server->serverPort()));
    QCOMPARE(first.query("CONF:SCAN 30;SCAN?"), QByteArray("30"));
    Client second;
    QVERIFY(second.connectTo(server->serverPort()));
    zqsim::resetCallCounts();
    QVERIFY(second.send(command));
    QCOMPARE(second.query("SYST:ERR?"), QByteArray("-200,\"Execution error;another client controls the card\""));
    QCOMPARE(zqsim::totalCallCount(), 0);
    // It reads what the first set.
    QCOMPARE(second.query("CONF:SCAN?;:STAT:ACQ?"), QByteArray("30;IDLE,0"));
    QCOMPARE(zqsim::cardState(QString::fromLatin1(Descriptor), Fc).starts, 0);
    // Once the first has gone, the second controls the card.
    first.close();
    QVERIFY(QTest::qWaitFor([&]() { return server->connectionCount() == 1; }, 10000));
    QVERIFY(second.send(command));
    QCOMPARE(second.query("SYST:ERR?"), QByteArray("0,\"No error\""));
}

QTEST_GUILESS_MAIN(tst_scpicard)
#include "tst_scpicard.moc"
