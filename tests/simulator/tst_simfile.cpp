// The simulated-system file: what a valid file gives, and that every kind of mistake is reported
// once, with its place, and leaves a system on which every call fails with that text.
#include "simtest.h"

#include <zqtest.h>

#include <QTemporaryDir>

using simtest::errorText;

class tst_SimFile : public QObject
{
    Q_OBJECT

private slots:
    void init() { zqsim::reset(); }
    void cleanupTestCase()
    {
        qunsetenv("ZQ_SIM_SYSTEM");
        zqsim::reset();
    }

    void badText_data();
    void badText();
    void failedSystemRefusesEveryCall();
    void everyKeyIsRead();
    void cardForms();
    void fileFromEnvironment_data();
    void fileFromEnvironment();
    void defaultSystem();
    void exampleFileLoads();
};

void tst_SimFile::badText_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("reason");

    QTest::newRow("empty") << QByteArray("  \n") << "2:1" << "empty";
    QTest::newRow("not JSON") << QByteArray("resources = []") << "1:1" << "unexpected character 'r'";
    QTest::newRow("not an object") << QByteArray("[]") << "1:1" << "must be a JSON object";
    QTest::newRow("cut short") << QByteArray("{\"resources\": [") << "1:16" << "end of file";
    QTest::newRow("trailing comma") << QByteArray("{\"resources\": [],}") << "1:18" << "trailing comma";
    QTest::newRow("unterminated text") << QByteArray("{\"resources\": [{\"descriptor\": \"VXI0::1}]}") << "1:31" << "unterminated";
    QTest::newRow("after the end") << QByteArray("{\"resources\": []} x") << "1:19" << "after the end";
    QTest::newRow("duplicate key") << QByteArray("{\"resources\": [],\n \"resources\": []}") << "2:2" << "duplicate key \"resources\"";
    QTest::newRow("missing resources") << QByteArray("{}") << "1:1" << "missing key \"resources\"";
    QTest::newRow("unknown top key") << QByteArray("{\"resources\": [], \"timescale\": 0}") << "1:19" << "unknown key \"timescale\"";
    QTest::newRow("unknown resource key")
        << QByteArray("{\"resources\": [\n  {\"descriptor\": \"VXI0::1::INSTR\",\n   \"slto\": 1}]}") << "3:4" << "unknown key \"slto\"";
    QTest::newRow("unknown carrier key")
        << QByteArray("{\"resources\": [{\"descriptor\": \"VXI0::1\", \"carrier\": {\"model\": 1, \"slots\": [], \"slot\": 1}}]}")
        << "1:79" << "unknown key \"slot\" in a carrier";
    QTest::newRow("unknown card key")
        << QByteArray("{\"resources\": [{\"descriptor\": \"VXI0::1\", \"carrier\": {\"model\": 1, \"slots\": [{\"code\": 1, \"fifo\": 2}]}}]}")
        << "1:88" << "unknown key \"fifo\" in a card";
    QTest::newRow("wrong type: resources") << QByteArray("{\"resources\": {}}") << "1:15" << "\"resources\" must be a list, not an object";
    QTest::newRow("wrong type: slot") << QByteArray("{\"resources\": [{\"descriptor\": \"VXI0::1\", \"slot\": \"3\"}]}") << "1:50"
                                      << "\"slot\" must be a number, not a text";
    QTest::newRow("wrong type: timeScale") << QByteArray("{\"timeScale\": true, \"resources\": []}") << "1:15" << "\"timeScale\" must be a number";
    QTest::newRow("wrong type: vref") << QByteArray("{\"resources\": [{\"descriptor\": \"VXI0::1\", \"carrier\": {\"model\": 1, \"slots\": [{\"code\": 1, \"vref\": [1, \"2\"]}]}}]}")
                                      << "1:100" << "a reference voltage must be a number, not a text";
    QTest::newRow("wrong type: slot entry") << QByteArray("{\"resources\": [{\"descriptor\": \"VXI0::1\", \"carrier\": {\"model\": 1, \"slots\": [[]]}}]}")
                                            << "1:76" << "a slot must be";
    QTest::newRow("fraction") << QByteArray("{\"resources\": [{\"descriptor\": \"VXI0::1\", \"slot\": 3.5}]}") << "1:50" << "whole number";
    QTest::newRow("missing descriptor") << QByteArray("{\"resources\": [{\"slot\": 3}]}") << "1:16" << "missing key \"descriptor\"";
    QTest::newRow("bad descriptor") << QByteArray("{\"resources\": [{\"descriptor\": \"VXI0::three::INSTR\"}]}") << "1:31"
                                    << "not a VISA resource descriptor";
    QTest::newRow("duplicate descriptor")
        << QByteArray("{\"resources\": [{\"descriptor\": \"VXI0::3::INSTR\"},\n {\"descriptor\": \"vxi::3\"}]}") << "2:17"
        << "duplicate descriptor \"vxi::3\" (the same resource as \"VXI0::3::INSTR\")";
    QTest::newRow("code beyond 16 bits: text")
        << QByteArray("{\"resources\": [{\"descriptor\": \"VXI0::1\", \"carrier\": {\"model\": 1, \"slots\": [\"0x1C61E\"]}}]}") << "1:76"
        << "hardware code 0x1C61E is outside 16 bits";
    QTest::newRow("code beyond 16 bits: number")
        << QByteArray("{\"resources\": [{\"descriptor\": \"VXI0::1\", \"carrier\": {\"model\": 1, \"slots\": [0, 65536]}}]}") << "1:79"
        << "hardware code 65536 is outside 16 bits";
    QTest::newRow("negative code")
        << QByteArray("{\"resources\": [{\"descriptor\": \"VXI0::1\", \"carrier\": {\"model\": 1, \"slots\": [{\"code\": -1}]}}]}") << "1:85"
        << "\"code\" -1 is outside 16 bits";
    QTest::newRow("code not a number")
        << QByteArray("{\"resources\": [{\"descriptor\": \"VXI0::1\", \"carrier\": {\"model\": 1, \"slots\": [\"C61E\"]}}]}") << "1:76"
        << "is not a number";
    QTest::newRow("missing code")
        << QByteArray("{\"resources\": [{\"descriptor\": \"VXI0::1\", \"carrier\": {\"model\": 1, \"slots\": [{\"variant\": 1}]}}]}") << "1:76"
        << "missing key \"code\"";
    QTest::newRow("negative delay") << QByteArray("{\"resources\": [{\"descriptor\": \"VXI0::1\", \"openDelayMs\": -5}]}") << "1:57"
                                    << "\"openDelayMs\" must not be negative";
    QTest::newRow("negative time scale") << QByteArray("{\"timeScale\": -1, \"resources\": []}") << "1:15" << "must not be negative";
    QTest::newRow("status beyond 32 bits") << QByteArray("{\"resources\": [{\"descriptor\": \"VXI0::1\", \"openStatus\": 3000000000}]}")
                                           << "1:56" << "\"openStatus\" must be from";
    QTest::newRow("unknown fault function")
        << QByteArray("{\"resources\": [{\"descriptor\": \"VXI0::1\", \"carrier\": {\"model\": 1, \"slots\": [{\"code\": 1, \"faults\": {\"zq7260_startDaq\": -1}}]}}]}")
        << "1:99" << "unknown function \"zq7260_startDaq\"";
    QTest::newRow("fault without status")
        << QByteArray("{\"resources\": [{\"descriptor\": \"VXI0::1\", \"carrier\": {\"model\": 1, \"slots\": [{\"code\": 1, \"faults\": {\"viClose\": {\"after\": 1}}}]}}]}")
        << "1:110" << "missing key \"status\"";
    QTest::newRow("negative after")
        << QByteArray("{\"resources\": [{\"descriptor\": \"VXI0::1\", \"carrier\": {\"model\": 1, \"slots\": [{\"code\": 1, \"faults\": {\"viClose\": {\"status\": -1, \"after\": -2}}}]}}]}")
        << "1:134" << "\"after\" must be from 0";
    QTest::newRow("revision too long") << QByteArray("{\"driverRevision\": \"" + QByteArray(64, 'r') + "\", \"resources\": []}") << "1:20"
                                       << "longer than 63 bytes";
    QTest::newRow("columns count characters") << QByteArray("{\"libRevision\": \"\xC3\xA9t\xC3\xA9\", \"resources\": [], \"x\": 1}") << "1:41"
                                              << "unknown key \"x\"";
}

void tst_SimFile::badText()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, place);
    QFETCH(QString, reason);

    // Checking alone leaves the system as it was.
    QString checked;
    QVERIFY(!zqsim::checkSystemText(json, &checked));
    QVERIFY(zqsim::systemError().isEmpty());

    QString error;
    QVERIFY(!zqsim::loadSystemFromText(json, &error));
    QCOMPARE(error, checked);
    QVERIFY2(error.startsWith("(text):" + place + ": "), qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY(!error.contains('\n'));
    QCOMPARE(zqsim::systemError(), error);
}

void tst_SimFile::failedSystemRefusesEveryCall()
{
    // The first resource is fine, the second is not: nothing of the file may be usable.
    QString error;
    QVERIFY(!zqsim::loadSystemFromText(R"({"resources": [
        {"descriptor": "VXI0::3::INSTR", "slot": 3, "carrier": {"model": 5500, "slots": ["0xC61E"]}},
        {"descriptor": "VXI0::4::INSTR", "openDelayMs": -1}]})", &error));
    QVERIFY(!zqsim::cardState("VXI0::3::INSTR", 1).exists);

    ViSession rm = 77, vi = 77;
    QCOMPARE(viOpenDefaultRM(&rm), zq7260_ERROR_SIM_SYSTEM);
    QCOMPARE(rm, ViSession(VI_NULL));
    QCOMPARE(zq7260_init("VXI0::3::INSTR", 1, 1, 1, &vi), zq7260_ERROR_SIM_SYSTEM);
    QCOMPARE(vi, ViSession(VI_NULL));
    QCOMPARE(zq7260_startDAQ(1), zq7260_ERROR_SIM_SYSTEM);
    QCOMPARE(zq5500_delay(1.0), zq7260_ERROR_SIM_SYSTEM);
    char revision[zq5500_REVISION_BUFLEN];
    memset(revision, 'x', sizeof revision);
    QCOMPARE(zq5500_getLibRevision(revision), zq7260_ERROR_SIM_SYSTEM);
    QCOMPARE(revision[0], '\0');

    // Both error-text operations still work, and say what is wrong and where.
    const QString expected = "The simulated system is unusable: " + error;
    QCOMPARE(simtest::driverText(zq7260_ERROR_SIM_SYSTEM), expected);
    QCOMPARE(simtest::libraryText(zq7260_ERROR_SIM_SYSTEM), expected);
    QVERIFY(expected.contains("(text):3:57: \"openDelayMs\" must not be negative"));

    // A good system replaces it completely.
    SIM_LOAD(R"({"resources": []})");
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    QCOMPARE(viClose(rm), VI_SUCCESS);
}

void tst_SimFile::everyKeyIsRead()
{
    SIM_LOAD(R"({
      "libRevision": "lib 9.9", "driverRevision": "drv 8.8", "timeScale": 0,
      "resources": [
        {"descriptor": "TCPIP0::10.0.0.5::hislip0::INSTR", "slot": 7, "address": "10.0.0.5", "hostname": "box",
         "deviceName": "hislip0", "openDelayMs": 5000, "openStatus": 1073676294,
         "carrier": {"model": 5561, "slots": [null, 0, {"code": "0xC61E", "variant": 16384, "fifoSize": 512,
                                                         "vref": [1.5, -2.5], "faults": {"zq7260_calibrate": "0xBFFF0015"}}]}}
      ]})");

    char text[zq5500_REVISION_BUFLEN];
    QCOMPARE(zq5500_getLibRevision(text), VI_SUCCESS);
    QCOMPARE(QByteArray(text), QByteArray("lib 9.9"));
    QCOMPARE(zq7260_revision_query(VI_NULL, text, nullptr), VI_SUCCESS);
    QCOMPARE(QByteArray(text), QByteArray("drv 8.8"));

    // timeScale 0 makes the 5 s open immediate; the warning status comes back with a session.
    ViSession rm = 0, vi = 0;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    QCOMPARE(viOpen(rm, "tcpip::10.0.0.5::HISLIP0", VI_NULL, 0, &vi), VI_SUCCESS_MAX_CNT);
    QVERIFY(vi != VI_NULL);
    ViInt16 slot = 0;
    QCOMPARE(viGetAttribute(vi, VI_ATTR_SLOT, &slot), VI_SUCCESS);
    QCOMPARE(slot, ViInt16(7));
    char host[VI_FIND_BUFLEN];
    QCOMPARE(viGetAttribute(vi, VI_ATTR_TCPIP_HOSTNAME, host), VI_SUCCESS);
    QCOMPARE(QByteArray(host), QByteArray("box"));
    QCOMPARE(viGetAttribute(vi, VI_ATTR_TCPIP_DEVICE_NAME, host), VI_SUCCESS);
    QCOMPARE(QByteArray(host), QByteArray("hislip0"));
    zq5500_carrierHandle handle = {};
    QCOMPARE(zq5500_getCarrierInfo(vi, &handle), VI_SUCCESS);
    QCOMPARE(handle.info->data->model, ViUInt16(5561));
    QCOMPARE(handle.info->data->slotCount, 3);
    QCOMPARE(handle.info->data->codes[0], ViUInt16(0));
    QCOMPARE(handle.info->data->codes[2], ViUInt16(0xC61E));
    QCOMPARE(zq5500_freeCarrierInfo(&handle), VI_SUCCESS);
    QCOMPARE(viClose(rm), VI_SUCCESS);

    const zqsim::CardState card = zqsim::cardState("TCPIP0::10.0.0.5::hislip0::INSTR", 3);
    QVERIFY(card.exists);
    QCOMPARE(card.variant, ViUInt16(0x4000));
    QCOMPARE(card.fifoSize, 512);
    QCOMPARE(card.vrefValues, QVector<double>({1.5, -2.5}));
    QCOMPARE(card.vrefOutput, 1.5);

    // The driver passes the warning of the resource open on, and then leaves no session open.
    ViSession card3 = 0;
    QCOMPARE(zq7260_init("TCPIP0::10.0.0.5::hislip0::INSTR", 3, 1, 1, &card3), VI_SUCCESS_MAX_CNT);
    QCOMPARE(card3, ViSession(VI_NULL));
    QCOMPARE(zqsim::openSessionCount(), 0);
}

void tst_SimFile::cardForms()
{
    SIM_LOAD(R"({"resources": [{"descriptor": "VXI0::1::INSTR", "carrier": {"model": 1,
        "slots": [0, null, 50718, "0xc61e", "50718", {"code": "0XC61E"}, "0x0000", {"code": 0}, 4660]}}]})");
    const ViUInt16 expected[] = {0, 0, 0xC61E, 0xC61E, 0xC61E, 0xC61E, 0, 0, 4660};
    ViSession rm = 0, vi = 0;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    QCOMPARE(viOpen(rm, "VXI0::1::INSTR", VI_NULL, 0, &vi), VI_SUCCESS);
    zq5500_carrierHandle handle = {};
    QCOMPARE(zq5500_getCarrierInfo(vi, &handle), VI_SUCCESS);
    QCOMPARE(handle.info->data->slotCount, 9);
    for (int i = 0; i < 9; ++i) {
        QCOMPARE(handle.info->data->codes[i], expected[i]);
        QCOMPARE(zqsim::cardState("VXI0::1::INSTR", i + 1).exists, expected[i] == 0xC61E);
    }
    QCOMPARE(zq5500_freeCarrierInfo(&handle), VI_SUCCESS);
    QCOMPARE(viClose(rm), VI_SUCCESS);
    // A card given by its code alone has the default reference voltages.
    QCOMPARE(zqsim::cardState("VXI0::1::INSTR", 3).vrefValues,
             QVector<double>({0.0, 4.5, 0.45, 0.045, 0.0045, 0.0, -4.5, -0.45, -0.045}));
}

void tst_SimFile::fileFromEnvironment_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no such file
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << QByteArray() << "1:1" << "cannot read the file";
    QTest::newRow("unknown key") << QByteArray("{\n  \"resources\": [],\n  \"timeScael\": 0\n}\n") << "3:3" << "unknown key \"timeScael\"";
    QTest::newRow("not JSON") << QByteArray("<system/>") << "1:1" << "unexpected character '<'";
}

void tst_SimFile::fileFromEnvironment()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, place);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString path = dir.filePath("system.json");
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    qputenv("ZQ_SIM_SYSTEM", path.toLocal8Bit());
    zqsim::reset();

    simtest::StderrCapture capture;
    ViSession rm = 0;
    QCOMPARE(viOpenDefaultRM(&rm), zq7260_ERROR_SIM_SYSTEM);
    ViSession vi = 0;
    QCOMPARE(zq7260_init("VXI0::3::INSTR", 1, 1, 1, &vi), zq7260_ERROR_SIM_SYSTEM);
    const QString text = errorText(zq7260_ERROR_SIM_SYSTEM);
    const QByteArray written = capture.finish();

    // One line, once, naming the file, the place and the reason.
    QCOMPARE(written.count('\n'), 1);
    QVERIFY2(written.startsWith((path + ":" + place + ": ").toLocal8Bit()), written.constData());
    QVERIFY2(written.contains(reason.toUtf8()), written.constData());
    QVERIFY(text.contains(QString::fromLocal8Bit(written.trimmed())));
}

void tst_SimFile::defaultSystem()
{
    qunsetenv("ZQ_SIM_SYSTEM");
    zqsim::reset();
    QVERIFY(zqsim::systemError().isEmpty());
    QVERIFY(zqsim::cardState("VXI0::3::INSTR", 1).exists);
    QVERIFY(!zqsim::cardState("VXI0::3::INSTR", 2).exists);
    QCOMPARE(zqsim::cardState("TCPIP0::192.168.2.60::inst0::INSTR", 2).variant, ViUInt16(zq7260_VARIANT_AB));
    QVERIFY(!zqsim::cardState("TCPIP0::192.168.2.60::inst0::INSTR", 1).exists);

    // An empty variable means the default system too.
    qputenv("ZQ_SIM_SYSTEM", "");
    zqsim::reset();
    QVERIFY(zqsim::systemError().isEmpty());
    QVERIFY(zqsim::cardState("vxi::3", 1).exists);
}

void tst_SimFile::exampleFileLoads()
{
    QString error;
    QVERIFY2(zqsim::loadSystemFromFile(ZQ_SOURCE_DIR "/examples/two-carriers.json", &error), qPrintable(error));
    ViSession rm = 0, list = 0;
    ViUInt32 count = 0;
    char desc[VI_FIND_BUFLEN];
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    QCOMPARE(viFindRsrc(rm, "?*INSTR", &list, &count, desc), VI_SUCCESS);
    QVERIFY(count >= 2);
    QCOMPARE(viClose(rm), VI_SUCCESS);
}

ZQ_TEST_MAIN(tst_SimFile)
#include "tst_simfile.moc"
