// Sessions: opening resources and cards (delays, failures, many threads at once), the attributes
// and records they answer with, and what closed, unknown or null arguments get.
#include "simtest.h"

#include <zqtest.h>

#include <QElapsedTimer>
#include <QThreadPool>
#include <QtConcurrent>

#include <QThread>

#include <functional>

using zqtest::errorText;

namespace {

// Input and results of one probe in concurrentOpens. Each thread gets its own element, so no lock
// is needed. The status 1 and the slot count -1 are values that a successful probe replaces, so a
// step that was skipped shows in the comparison.
struct Probe
{
    QByteArray descriptor;
    ViStatus openStatus = 1;
    ViUInt16 interfaceType = 0;
    QByteArray address;
    ViInt32 slotCount = -1;
    ViUInt16 firstCode = 0;
};

// What the panel's search does for one network resource.
void probe(ViSession rm, Probe *p)
{
    ViSession vi = 0;
    p->openStatus = viOpen(rm, p->descriptor.constData(), VI_NULL, 0, &vi);
    // VISA errors are negative and warnings positive. A warning still comes with an open session,
    // so only a negative status ends the probe here; nothing is open then and nothing has to be
    // closed.
    if (p->openStatus < 0)
        return;
    viGetAttribute(vi, VI_ATTR_INTF_TYPE, &p->interfaceType);
    // The buffer starts out zeroed, so a resource that has no address leaves an empty text and not
    // whatever was on the stack.
    char address[VI_FIND_BUFLEN] = {};
    viGetAttribute(vi, VI_ATTR_TCPIP_ADDR, address);
    p->address = address;
    // The handle has to be zeroed apart from the manager: carrierContract shows that a nonzero
    // value in its other fields is refused, and so is a manager other than the one that opened the
    // resource.
    zq5500_carrierHandle handle = {};
    handle.rm = rm;
    if (zq5500_getCarrierInfo(vi, &handle) == VI_SUCCESS) {
        // The operation may be called once per object and with just these arguments, 0 and 1. A
        // second call or other values count as a breach of the contract.
        handle.info->prepare(handle.info, 0, 1);
        p->slotCount = handle.info->data->slotCount;
        p->firstCode = handle.info->data->codes[0];
        // The information must be freed while the resource's session is still open, so this comes
        // before viClose. In the opposite order the free is refused and the object stays
        // allocated.
        zq5500_freeCarrierInfo(&handle);
    }
    viClose(vi);
}

} // namespace

// Lets QVariant hold the function type, which the "call" column of carrierContract_data and its
// QFETCH need. The macro specialises a Qt template, so it has to stand outside the unnamed
// namespace and before the first use. ContractCall further down is another name for the same type.
Q_DECLARE_METATYPE(std::function<ViStatus(ViSession, ViSession, zq5500_carrierHandle *)>)

class tst_simsessions : public QObject
{
    Q_OBJECT

private slots:
    // Besides dropping sessions and settings, the reset brings back the default system. Tests
    // without a SIM_LOAD rely on its resources, such as VXI0::3::INSTR with two slots and the
    // carrier at 192.168.2.60.
    void init() { zqsim::reset(); }
    // Runs after each test and each row and catches carrier information that was not freed, even
    // in tests that are about something else.
    void cleanup() { QCOMPARE(zqsim::carrierInfoCount(), 0); }

    void openDelay();
    void openStatus_data();
    void openStatus();
    void concurrentOpens();
    void concurrentInitOfOneCard();
    void resourceAttributes_data();
    void resourceAttributes();
    void attributesVisaAlwaysAnswers_data();
    void attributesVisaAlwaysAnswers();
    void driverAttributes();
    void environment();
    void environmentWithoutReference();
    void carrierInfo();
    void carrierInfoBeyondTheRecord();
    void carrierInfoBadInput();
    void initFailures_data();
    void initFailures();
    void cardBusy();
    void openDelayFirst_data();
    void openDelayFirst();
    void sharedLxiCarrier();
    void carrierContract_data();
    void carrierContract();
    void calibrationOfAClosedSession();
    void closedSessions_data();
    void closedSessions();
    void longDescriptor();
};

// Times two ways to the same resource: a plain viOpen and the driver's open, which has to go
// through the carrier and so waits as well.
void tst_simsessions::openDelay()
{
    SIM_LOAD(R"({"resources": [{"descriptor": "TCPIP0::10.0.0.1::inst0::INSTR", "openDelayMs": 80,
                                "carrier": {"model": 1, "slots": ["0xC61E"]}}]})");
    ViSession rm = 0, vi = 0;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(viOpen(rm, "TCPIP::10.0.0.1", VI_NULL, 0, &vi), VI_SUCCESS);
    // The resource takes 80 ms to open. The limit is 75 so that the rounding of the timer cannot
    // fail the test, while an open without the delay still would.
    QVERIFY(timer.elapsed() >= 75);
    QCOMPARE(viClose(rm), VI_SUCCESS);

    // Opening the card opens its carrier, with the same delay.
    timer.restart();
    zqtest::Card card("TCPIP::10.0.0.1", 1);
    QCOMPARE(card.status, VI_SUCCESS);
    QVERIFY(timer.elapsed() >= 75);
}

// One status of each sign, because the two differ in their effect: an error gives no VISA session,
// a warning does.
void tst_simsessions::openStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("error") << int(VI_ERROR_TMO);
    QTest::newRow("warning") << int(VI_WARN_NSUP_ATTR_STATE);
}

void tst_simsessions::openStatus()
{
    QFETCH(int, status);
    SIM_LOAD(QStringLiteral(R"({"resources": [{"descriptor": "TCPIP0::10.0.0.1::inst0::INSTR", "openDelayMs": 20,
                                "openStatus": %1, "carrier": {"model": 1, "slots": ["0xC61E"]}}]})")
                 .arg(status)
                 .toUtf8());
    ViSession rm = 0, vi = 0;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    QElapsedTimer timer;
    timer.start();
    // The configured status has to come back unchanged from an open that otherwise finds its
    // resource.
    QCOMPARE(viOpen(rm, "TCPIP0::10.0.0.1::inst0::INSTR", VI_NULL, 0, &vi), ViStatus(status));
    QVERIFY(timer.elapsed() >= 15); // the status comes after the delay
    // A failed VISA open gives no session; a warning comes with one.
    QCOMPARE(vi != VI_NULL, status > 0);
    // With a warning two sessions are open, the manager and the resource; with an error it is just
    // the manager.
    QCOMPARE(zqsim::openSessionCount(), status > 0 ? 2 : 1);
    QCOMPARE(viClose(rm), VI_SUCCESS);

    // The driver passes the status on and leaves no session either way.
    ViSession card = 0;
    // Unlike viOpen, the driver gives no session for a warning either. It has to close what it
    // opened on the way, which the session count of 0 confirms.
    QCOMPARE(zq7260_init("TCPIP0::10.0.0.1::inst0::INSTR", 1, 1, 1, &card), ViStatus(status));
    QCOMPARE(card, ViSession(VI_NULL));
    QCOMPARE(zqsim::openSessionCount(), 0);
    // The card itself must be free again too, otherwise the next attempt to open it would find it
    // in use.
    QVERIFY(!zqsim::cardState("TCPIP0::10.0.0.1::inst0::INSTR", 1).sessionOpen);
}

void tst_simsessions::concurrentOpens()
{
    // 128 network carriers that each take a while to open, probed on 128 threads as the search does.
    const int n = 128;
    QByteArray json = R"({"resources": [)";
    for (int i = 0; i < n; ++i) {
        json += QStringLiteral(
                    R"(%1{"descriptor": "TCPIP0::10.0.%2.%3::inst0::INSTR", "address": "10.0.%2.%3", "openDelayMs": 150,
                               "carrier": {"model": 5560, "slots": [%4]}})")
                    .arg(i ? "," : "")
                    .arg(i / 100)
                    .arg(i % 100)
                    .arg(i)
                    .toUtf8();
    }
    json += "]}";
    SIM_LOAD(json);

    ViSession rm = 0;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    // The vector has its full size before the threads start, so its elements do not move while the
    // threads write to them.
    QVector<Probe> probes(n);
    for (int i = 0; i < n; ++i)
        probes[i].descriptor = QStringLiteral("TCPIP::10.0.%1.%2").arg(i / 100).arg(i % 100).toLatin1();
    QThreadPool *pool = QThreadPool::globalInstance();
    // The global pool is shared with the rest of the process, so its limit is kept and put back
    // afterwards. Without the higher limit the pool would run about one probe per processor core
    // at a time.
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(n);
    // blockingMap returns once all the probes are done, so the results can be read below without
    // further synchronisation.
    QtConcurrent::blockingMap(probes, [rm](Probe &p) { probe(rm, &p); });
    pool->setMaxThreadCount(threads);

    // The opens overlapped, and every thread got its own resource's answers.
    qInfo("opens waiting at once: %d of %d", zqsim::maxOverlappingOpens(), n);
    // How many opens really overlap depends on the machine, so the test asks for no more than two
    // at once. The number reached is printed for information.
    QVERIFY(zqsim::maxOverlappingOpens() > 1);
    for (int i = 0; i < n; ++i) {
        QCOMPARE(probes[i].openStatus, VI_SUCCESS);
        QCOMPARE(probes[i].interfaceType, ViUInt16(VI_INTF_TCPIP));
        QCOMPARE(probes[i].address, QStringLiteral("10.0.%1.%2").arg(i / 100).arg(i % 100).toLatin1());
        QCOMPARE(probes[i].slotCount, 1);
        QCOMPARE(probes[i].firstCode, ViUInt16(i));
    }
    QCOMPARE(zqsim::callCount("viOpen"), n);
    // Counts one free per carrier, which shows that each probe got its carrier information and
    // went through to the end.
    QCOMPARE(zqsim::callCount("zq5500_freeCarrierInfo"), n);
    // The one session left is the manager; all 128 resource sessions were closed by their probes.
    QCOMPARE(zqsim::openSessionCount(), 1);
    QCOMPARE(viClose(rm), VI_SUCCESS);
}

// Sixteen threads open the same card at once, and exactly one may win. The delay of 50 ms keeps
// the calls in flight together, so that checking the card and taking it must act as one step in
// the simulator.
void tst_simsessions::concurrentInitOfOneCard()
{
    SIM_LOAD(R"({"resources": [{"descriptor": "TCPIP0::10.0.0.1::inst0::INSTR", "openDelayMs": 50,
                                "carrier": {"model": 1, "slots": ["0xC61E"]}}]})");
    QVector<ViStatus> statuses(16);
    QVector<ViSession> sessions(16);
    // blockingMap hands out elements and not positions, so it runs over a vector with the numbers
    // 0 to 15. Each call uses its number to write to its own place in the two result vectors.
    QVector<int> index(16);
    std::iota(index.begin(), index.end(), 0);
    // Raises the limit where it is below 16 but does not lower it, so that the calls do not have
    // to wait for each other in the pool's queue.
    QThreadPool::globalInstance()->setMaxThreadCount(qMax(16, QThreadPool::globalInstance()->maxThreadCount()));
    QtConcurrent::blockingMap(
        index, [&](int i) { statuses[i] = zq7260_init("TCPIP0::10.0.0.1::inst0::INSTR", 1, 1, 1, &sessions[i]); });
    QCOMPARE(statuses.count(VI_SUCCESS), 1);
    QCOMPARE(statuses.count(zq7260_ERROR_CARD_BUSY), 15);
    // The fifteen losers must leave nothing behind: the one session that counts is the winner's.
    QCOMPARE(zqsim::openSessionCount(), 1);
    const ViSession winner = sessions[statuses.indexOf(VI_SUCCESS)];
    QCOMPARE(zq7260_close(winner), VI_SUCCESS);
    QCOMPARE(zqsim::openSessionCount(), 0);
}

// Asks the resources of the default system. A row with an error status has an invalid QVariant as
// its value, which tells the test that there is nothing to compare.
void tst_simsessions::resourceAttributes_data()
{
    QTest::addColumn<QByteArray>("descriptor");
    QTest::addColumn<uint>("attribute");
    QTest::addColumn<int>("status");
    QTest::addColumn<QVariant>("value"); // int for numbers, QByteArray for texts

    const QByteArray vxi = "VXI0::3::INSTR", lxi = "TCPIP0::192.168.2.60::inst0::INSTR", serial = "ASRL1::INSTR";
    QTest::newRow("VXI slot") << vxi << uint(VI_ATTR_SLOT) << 0 << QVariant(3);
    QTest::newRow("VXI type") << vxi << uint(VI_ATTR_INTF_TYPE) << 0 << QVariant(VI_INTF_VXI);
    QTest::newRow("VXI name") << vxi << uint(VI_ATTR_RSRC_NAME) << 0 << QVariant(vxi);
    // An attribute that does not belong to the interface is answered as not supported, instead of
    // with an empty text or a zero. The LXI row for the slot checks the same from the other side.
    QTest::newRow("VXI has no address") << vxi << uint(VI_ATTR_TCPIP_ADDR) << int(VI_ERROR_NSUP_ATTR) << QVariant();
    QTest::newRow("LXI has no slot") << lxi << uint(VI_ATTR_SLOT) << int(VI_ERROR_NSUP_ATTR) << QVariant();
    QTest::newRow("LXI type") << lxi << uint(VI_ATTR_INTF_TYPE) << 0 << QVariant(VI_INTF_TCPIP);
    QTest::newRow("LXI address") << lxi << uint(VI_ATTR_TCPIP_ADDR) << 0 << QVariant(QByteArray("192.168.2.60"));
    QTest::newRow("LXI host name") << lxi << uint(VI_ATTR_TCPIP_HOSTNAME) << 0 << QVariant(QByteArray("daq-rack-1"));
    QTest::newRow("LXI device name") << lxi << uint(VI_ATTR_TCPIP_DEVICE_NAME) << 0 << QVariant(QByteArray("inst0"));
    QTest::newRow("serial type") << serial << uint(VI_ATTR_INTF_TYPE) << 0 << QVariant(VI_INTF_ASRL);
    QTest::newRow("serial board") << serial << uint(VI_ATTR_INTF_NUM) << 0 << QVariant(1);
    QTest::newRow("unknown attribute") << serial << uint(0x3FFF0199) << int(VI_ERROR_NSUP_ATTR) << QVariant();
}

void tst_simsessions::resourceAttributes()
{
    QFETCH(QByteArray, descriptor);
    QFETCH(uint, attribute);
    QFETCH(int, status);
    QFETCH(QVariant, value);

    ViSession rm = 0, vi = 0;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    QCOMPARE(viOpen(rm, descriptor.constData(), VI_NULL, 0, &vi), VI_SUCCESS);
    // One buffer serves both kinds of attribute: it is long enough for any text, and a number is
    // written to its first bytes.
    char buffer[VI_FIND_BUFLEN];
    memset(buffer, 0, sizeof buffer);
    QCOMPARE(viGetAttribute(vi, attribute, buffer), ViStatus(status));
    // The type of the expected value decides how the buffer is read: as text, as a 16-bit number,
    // or not at all when the row expects an error.
    if (value.type() == QVariant::ByteArray) {
        QCOMPARE(QByteArray(buffer), value.toByteArray());
    } else if (value.isValid()) {
        ViUInt16 word;
        // The bytes are copied because a char array need not be aligned for a 16-bit value;
        // reading it through a cast pointer would not be valid C++.
        memcpy(&word, buffer, sizeof word);
        QCOMPARE(int(word), value.toInt());
    }
    // Runs for each row, so a null buffer gives the parameter error even for an attribute that the
    // resource does not support.
    QCOMPARE(viGetAttribute(vi, attribute, nullptr), VI_ERROR_INV_PARAMETER);
    QCOMPARE(viClose(rm), VI_SUCCESS);
}

void tst_simsessions::attributesVisaAlwaysAnswers_data()
{
    QTest::addColumn<QByteArray>("descriptor");
    QTest::addColumn<uint>("attribute");
    QTest::addColumn<int>("status");
    QTest::addColumn<QVariant>("value"); // int for the slot, QByteArray for texts

    // A VXI instrument has a slot, -1 when it is not known; a LAN instrument the device its
    // descriptor names, "inst0" when it names none, unless the file gives another.
    QTest::newRow("VXI carrier without a slot")
        << QByteArray("VXI0::4::INSTR") << uint(VI_ATTR_SLOT) << 0 << QVariant(-1);
    QTest::newRow("GPIB-VXI without a slot")
        << QByteArray("GPIB-VXI0::9::INSTR") << uint(VI_ATTR_SLOT) << 0 << QVariant(-1);
    QTest::newRow("VXI with its slot") << QByteArray("VXI0::5::INSTR") << uint(VI_ATTR_SLOT) << 0 << QVariant(12);
    QTest::newRow("GPIB has no slot") << QByteArray("GPIB0::7::INSTR") << uint(VI_ATTR_SLOT) << int(VI_ERROR_NSUP_ATTR)
                                      << QVariant();
    QTest::newRow("a VXI memory window has no slot")
        << QByteArray("VXI0::MEMACC") << uint(VI_ATTR_SLOT) << int(VI_ERROR_NSUP_ATTR) << QVariant();
    // The device name comes from the descriptor itself when the system says nothing else about it;
    // the resource in this row has no deviceName key.
    QTest::newRow("device named") << QByteArray("TCPIP0::10.0.0.5::hislip0::INSTR") << uint(VI_ATTR_TCPIP_DEVICE_NAME)
                                  << 0 << QVariant(QByteArray("hislip0"));
    QTest::newRow("device left out") << QByteArray("TCPIP0::10.0.0.6::INSTR") << uint(VI_ATTR_TCPIP_DEVICE_NAME) << 0
                                     << QVariant(QByteArray("inst0"));
    // The device has to be found behind the closing bracket: splitting at every double colon would
    // cut the host fe80::1 in two and shift the parts.
    QTest::newRow("device in brackets' host") << QByteArray("TCPIP0::[fe80::1]::inst2::INSTR")
                                              << uint(VI_ATTR_TCPIP_DEVICE_NAME) << 0 << QVariant(QByteArray("inst2"));
    // The file's deviceName wins over the descriptor: the latter says inst1, the answer is custom.
    QTest::newRow("device name of the file") << QByteArray("TCPIP0::10.0.0.7::inst1::INSTR")
                                             << uint(VI_ATTR_TCPIP_DEVICE_NAME) << 0 << QVariant(QByteArray("custom"));
    QTest::newRow("a socket has no device") << QByteArray("TCPIP0::10.0.0.8::5025::SOCKET")
                                            << uint(VI_ATTR_TCPIP_DEVICE_NAME) << int(VI_ERROR_NSUP_ATTR) << QVariant();
    // A fixture for a read that fails all the same: the key given as null.
    QTest::newRow("slot unreadable") << QByteArray("VXI0::6::INSTR") << uint(VI_ATTR_SLOT) << int(VI_ERROR_NSUP_ATTR)
                                     << QVariant();
    QTest::newRow("device name unreadable") << QByteArray("TCPIP0::10.0.0.9::INSTR") << uint(VI_ATTR_TCPIP_DEVICE_NAME)
                                            << int(VI_ERROR_NSUP_ATTR) << QVariant();
    QTest::newRow("VXI has no device") << QByteArray("VXI0::4::INSTR") << uint(VI_ATTR_TCPIP_DEVICE_NAME)
                                       << int(VI_ERROR_NSUP_ATTR) << QVariant();
}

void tst_simsessions::attributesVisaAlwaysAnswers()
{
    QFETCH(QByteArray, descriptor);
    QFETCH(uint, attribute);
    QFETCH(int, status);
    QFETCH(QVariant, value);
    // This system is written as YAML, while others in this file are JSON; the loader takes both. A
    // missing key and a key set to null differ here: without "slot" a VXI instrument answers -1,
    // with null the read fails.
    SIM_LOAD(R"(resources:
  - {descriptor: VXI0::4::INSTR, carrier: {model: 5500, slots: [0xC61E]}}
  - {descriptor: VXI0::5::INSTR, slot: 12}
  - {descriptor: GPIB-VXI0::9::INSTR}
  - {descriptor: GPIB0::7::INSTR}
  - {descriptor: VXI0::MEMACC}
  - {descriptor: "TCPIP0::10.0.0.5::hislip0::INSTR"}
  - {descriptor: "TCPIP0::10.0.0.6::INSTR"}
  - {descriptor: "TCPIP0::[fe80::1]::inst2::INSTR"}
  - {descriptor: "TCPIP0::10.0.0.7::inst1::INSTR", deviceName: custom}
  - {descriptor: "TCPIP0::10.0.0.8::5025::SOCKET"}
  - {descriptor: VXI0::6::INSTR, slot: null}
  - {descriptor: "TCPIP0::10.0.0.9::INSTR", deviceName: null}
)");
    ViSession rm = 0, vi = 0;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    QCOMPARE(viOpen(rm, descriptor.constData(), VI_NULL, 0, &vi), VI_SUCCESS);
    char buffer[VI_FIND_BUFLEN];
    memset(buffer, 0, sizeof buffer);
    QCOMPARE(viGetAttribute(vi, attribute, buffer), ViStatus(status));
    if (value.type() == QVariant::ByteArray) {
        QCOMPARE(QByteArray(buffer), value.toByteArray());
    } else if (value.isValid()) {
        // The slot is read as a signed number, because an unknown slot is -1; read as unsigned it
        // would come out as 65535.
        ViInt16 slot;
        memcpy(&slot, buffer, sizeof slot);
        QCOMPARE(int(slot), value.toInt());
    }
    QCOMPARE(viClose(rm), VI_SUCCESS);
    // The second half needs a card, and VXI0::4::INSTR is the one resource in this system that has
    // a carrier.
    if (descriptor != "VXI0::4::INSTR")
        return;
    // The driver session of a card in it answers alike.
    zqtest::Card card(descriptor.constData(), 1);
    QCOMPARE(card.status, VI_SUCCESS);
    memset(buffer, 0, sizeof buffer);
    QCOMPARE(viGetAttribute(card.vi, attribute, buffer), ViStatus(status));
    if (value.isValid() && value.type() != QVariant::ByteArray) {
        ViInt16 slot;
        memcpy(&slot, buffer, sizeof slot);
        QCOMPARE(int(slot), value.toInt());
    }
}

void tst_simsessions::driverAttributes()
{
    // What the panel reads of a driver session to say what it is connected to.
    zqtest::Card vxi("VXI0::3::INSTR", 1);
    QCOMPARE(vxi.status, VI_SUCCESS);
    ViInt16 slot = 0;
    QCOMPARE(viGetAttribute(vxi.vi, VI_ATTR_SLOT, &slot), VI_SUCCESS);
    QCOMPARE(slot, ViInt16(3));

    zqtest::Card lxi("TCPIP::192.168.2.60", 2);
    QCOMPARE(lxi.status, VI_SUCCESS);
    // The carrier on the network has no slot to report. Code that describes a connection must
    // check this status before it uses the number, since the variable may still hold the value of
    // an earlier call.
    QVERIFY(viGetAttribute(lxi.vi, VI_ATTR_SLOT, &slot) < 0);
    char text[VI_FIND_BUFLEN];
    QCOMPARE(viGetAttribute(lxi.vi, VI_ATTR_TCPIP_DEVICE_NAME, text), VI_SUCCESS);
    QCOMPARE(QByteArray(text), QByteArray("inst0"));
    QCOMPARE(viGetAttribute(lxi.vi, VI_ATTR_TCPIP_HOSTNAME, text), VI_SUCCESS);
    QCOMPARE(QByteArray(text), QByteArray("daq-rack-1"));
    QCOMPARE(viGetAttribute(lxi.vi, VI_ATTR_RSRC_NAME, text), VI_SUCCESS);
    QCOMPARE(QByteArray(text), QByteArray("TCPIP0::192.168.2.60::inst0::INSTR"));
    QVERIFY(vxi.vi != lxi.vi);
}

void tst_simsessions::environment()
{
    zqtest::Card ab("TCPIP::192.168.2.60", 2);
    zqtest::Card aa("VXI0::3::INSTR", 1);
    zq7260_instrEnv *envAB = nullptr, *envAA = nullptr;
    // The attribute is itself a pointer, so the call gets the address of a pointer and fills it
    // in. What comes back is the driver's own structure for that session, which is why two
    // sessions must not share one.
    QCOMPARE(viGetAttribute(ab.vi, VI_ATTR_USER_DATA, &envAB), VI_SUCCESS);
    QCOMPARE(viGetAttribute(aa.vi, VI_ATTR_USER_DATA, &envAA), VI_SUCCESS);
    QVERIFY(envAB && envAA && envAB != envAA);
    QCOMPARE(envAB->head.modelVariant, ViUInt16(zq7260_VARIANT_AB));
    QCOMPARE(envAA->head.modelVariant, ViUInt16(0));

    const zq7260_vrefInterface *vref = envAA->head.ifVref;
    QVERIFY(vref && vref->count && vref->values);
    // The count is reached through a pointer as well, so it is dereferenced to find the end of the
    // array. The values are copied into a vector to compare them in one step.
    const QVector<double> listed(vref->values, vref->values + *vref->count);
    // The list keeps its order and its duplicates: 0.0 appears twice, so the position in the list
    // and the voltage are not interchangeable.
    QCOMPARE(listed, QVector<double>({0.0, 4.5, 0.45, 0.045, 0.0045, 0.0, -4.5, -0.45, -0.045}));

    // The two operations work on the card of that environment only.
    QCOMPARE(vref->setVoltRefOutput(envAA->head.libEnv, -0.45), VI_SUCCESS);
    double volts = 0;
    QCOMPARE(vref->getVoltRefOutput(envAA->head.libEnv, &volts), VI_SUCCESS);
    QCOMPARE(volts, -0.45);
    QCOMPARE(zqsim::cardState("VXI0::3::INSTR", 1).vrefOutput, -0.45);
    // The other card keeps its 0.0, so the output belongs to the card behind libEnv and is not
    // shared between sessions.
    QCOMPARE(zqsim::cardState("TCPIP::192.168.2.60", 2).vrefOutput, 0.0);
    QCOMPARE(vref->setVoltRefOutput(envAA->head.libEnv, 1.0), zq7260_ERROR_PARAMETER_RANGE);
    QVERIFY(errorText(zq7260_ERROR_PARAMETER_RANGE).startsWith("Parameter out of range: reference voltage"));
    QCOMPARE(vref->getVoltRefOutput(envAA->head.libEnv, nullptr), zq7260_ERROR_NULL_POINTER);

    // Through an environment kept past its session's close, the operations find no session.
    const zq7260_setVoltRefOutput_t set = vref->setVoltRefOutput;
    void *const libEnv = envAA->head.libEnv;
    QCOMPARE(zq7260_close(aa.vi), VI_SUCCESS);
    // The session was closed by hand, so its number is cleared and the Card object does not hold
    // on to a closed session.
    aa.vi = 0;
    QCOMPARE(set(libEnv, 4.5), VI_ERROR_INV_OBJECT);

    // A resource session has no environment.
    ViSession rm = 0, vi = 0;
    // Starts with an address that is not null, so the check below proves that the call wrote a
    // null pointer and did not just leave the variable alone.
    void *data = &rm;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    QCOMPARE(viOpen(rm, "VXI0::3::INSTR", VI_NULL, 0, &vi), VI_SUCCESS);
    QCOMPARE(viGetAttribute(vi, VI_ATTR_USER_DATA, &data), VI_SUCCESS);
    QCOMPARE(data, nullptr);
    QCOMPARE(viClose(rm), VI_SUCCESS);
}

// A card with an empty list of reference voltages has an environment, but its ifVref is null. Code
// that uses the reference has to test this pointer first.
void tst_simsessions::environmentWithoutReference()
{
    SIM_LOAD(R"({"resources": [{"descriptor": "VXI0::1::INSTR", "carrier": {"model": 1,
                                "slots": [{"code": "0xC61E", "vref": []}]}}]})");
    zqtest::Card card("VXI0::1::INSTR", 1);
    zq7260_instrEnv *env = nullptr;
    QCOMPARE(viGetAttribute(card.vi, VI_ATTR_USER_DATA, &env), VI_SUCCESS);
    QVERIFY(env);
    QCOMPARE(env->head.ifVref, nullptr);
}

// Follows one carrier information object through its life: get it, call its operation once, read
// the record, free it, and try to free it again.
void tst_simsessions::carrierInfo()
{
    ViSession rm = 0, vi = 0;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    QCOMPARE(viOpen(rm, "VXI0::3::INSTR", VI_NULL, 0, &vi), VI_SUCCESS);
    zq5500_carrierHandle handle = {};
    handle.rm = rm;
    QCOMPARE(zq5500_getCarrierInfo(vi, &handle), VI_SUCCESS);
    QCOMPARE(zqsim::carrierInfoCount(), 1);
    // A second copy of the pointer is kept, since the free clears the one in the handle. The last
    // part of the test puts the copy back to try a stale object.
    zq5500_carrierInfo *const info = handle.info;
    QVERIFY(info && info->data && info->prepare);
    QCOMPARE(info->prepare(info, 0, 1), VI_SUCCESS);
    QCOMPARE(info->data->slotCount, 2);
    QCOMPARE(info->data->model, ViUInt16(5500));
    QCOMPARE(info->data->codes[0], ViUInt16(0xC61E));
    QCOMPARE(info->data->codes[1], ViUInt16(0xC51A));

    QCOMPARE(zq5500_freeCarrierInfo(&handle), VI_SUCCESS);
    // Clearing the pointer is what lets a repeated free with the same handle be recognised: it
    // gets "not allocated" and does no harm.
    QCOMPARE(handle.info, nullptr);
    QCOMPARE(zq5500_freeCarrierInfo(&handle), zq5500_ERROR_NOT_ALLOCATED);
    handle.info = info; // a stale copy is refused, not freed twice
    QCOMPARE(zq5500_freeCarrierInfo(&handle), zq5500_ERROR_NOT_ALLOCATED);
    QCOMPARE(viClose(rm), VI_SUCCESS);
}

void tst_simsessions::carrierInfoBeyondTheRecord()
{
    // A carrier with more slots than the record holds reports its real count; the record itself
    // holds the first zq5500_CARRIER_CODES codes.
    QByteArray codes;
    // The codes are the numbers 1 to 130, so a code tells its place: codes[0] is 1, and the last
    // one in the record equals the record's length.
    for (int i = 1; i <= 130; ++i)
        codes += (i > 1 ? "," : "") + QByteArray::number(i);
    SIM_LOAD(R"({"resources": [{"descriptor": "VXI0::1::INSTR", "carrier": {"model": 9, "slots": [)" + codes + "]}}]}");
    ViSession rm = 0, vi = 0;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    QCOMPARE(viOpen(rm, "VXI0::1::INSTR", VI_NULL, 0, &vi), VI_SUCCESS);
    zq5500_carrierHandle handle = {};
    handle.rm = rm;
    QCOMPARE(zq5500_getCarrierInfo(vi, &handle), VI_SUCCESS);
    // The slot count may exceed the length of the codes array. A loop over the codes must
    // therefore stop at zq5500_CARRIER_CODES and not run up to slotCount.
    QCOMPARE(handle.info->data->slotCount, 130);
    QCOMPARE(handle.info->data->codes[0], ViUInt16(1));
    QCOMPARE(handle.info->data->codes[zq5500_CARRIER_CODES - 1], ViUInt16(zq5500_CARRIER_CODES));
    QCOMPARE(zq5500_freeCarrierInfo(&handle), VI_SUCCESS);
    QCOMPARE(viClose(rm), VI_SUCCESS);
}

void tst_simsessions::carrierInfoBadInput()
{
    ViSession rm = 0, serial = 0, vxi = 0;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    QCOMPARE(viOpen(rm, "ASRL1::INSTR", VI_NULL, 0, &serial), VI_SUCCESS);
    QCOMPARE(viOpen(rm, "VXI0::3::INSTR", VI_NULL, 0, &vxi), VI_SUCCESS);
    zq5500_carrierHandle handle = {};
    handle.rm = rm;
    QCOMPARE(zq5500_getCarrierInfo(serial, &handle), zq5500_ERROR_NOT_CARRIER);
    // After a failed call the handle holds no object, so there is nothing to free.
    QCOMPARE(handle.info, nullptr);
    // The driver has no text for the library's status; the library has, naming the resource.
    QCOMPARE(zqtest::driverText(zq5500_ERROR_NOT_CARRIER), QString());
    QCOMPARE(zqtest::libraryText(zq5500_ERROR_NOT_CARRIER),
             QString("The resource is not a carrier of the card family: ASRL1::INSTR"));
    QCOMPARE(zq5500_getCarrierInfo(vxi, nullptr), zq5500_ERROR_NULL_POINTER);
    QCOMPARE(zq5500_freeCarrierInfo(nullptr), zq5500_ERROR_NULL_POINTER);
    // A manager is an open session too, but not one of a resource, so it is refused like a closed
    // or unknown number.
    QCOMPARE(zq5500_getCarrierInfo(rm, &handle), VI_ERROR_INV_OBJECT);
    QCOMPARE(viClose(vxi), VI_SUCCESS);
    QCOMPARE(zq5500_getCarrierInfo(vxi, &handle), VI_ERROR_INV_OBJECT);
    QCOMPARE(viClose(rm), VI_SUCCESS);
    QCOMPARE(zqsim::openSessionCount(), 0);
}

// Each row names a reason why no card is opened. The status alone does not separate them, as three
// rows share zq7260_ERROR_NO_CARD, so the full text is compared too.
void tst_simsessions::initFailures_data()
{
    QTest::addColumn<QByteArray>("descriptor");
    QTest::addColumn<int>("fc");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");

    QTest::newRow("card of another model") << QByteArray("VXI0::3::INSTR") << 2 << int(zq7260_ERROR_NO_CARD)
                                           << "No Zentrix 7260 function card in that slot: FC 2 of VXI0::3::INSTR "
                                              "holds a card of another model (code 0xc51a)";
    QTest::newRow("empty slot")
        << QByteArray("TCPIP::192.168.2.60") << 1 << int(zq7260_ERROR_NO_CARD)
        << "No Zentrix 7260 function card in that slot: FC 1 of TCPIP0::192.168.2.60::inst0::INSTR is empty";
    QTest::newRow("beyond the slots")
        << QByteArray("VXI0::3::INSTR") << 3 << int(zq7260_ERROR_NO_CARD)
        << "No Zentrix 7260 function card in that slot: VXI0::3::INSTR has no FC 3 (it has 2 slots)";
    // Card numbers start at 1, and their upper end is the largest positive 16-bit number. Zero is
    // therefore an error of the argument and not an empty slot.
    QTest::newRow("card number 0") << QByteArray("VXI0::3::INSTR") << 0 << int(zq7260_ERROR_PARAMETER_RANGE)
                                   << "Parameter out of range: function-card number (0; allowed 1 to 32767)";
    QTest::newRow("not a carrier") << QByteArray("GPIB0::7::INSTR") << 1 << int(zq5500_ERROR_NOT_CARRIER)
                                   << "The resource is not a carrier of the card family: GPIB0::7::INSTR";
    QTest::newRow("not in the system")
        << QByteArray("VXI0::9::INSTR") << 1 << int(VI_ERROR_RSRC_NFOUND)
        << "Resource not found: no resource of the system matches: VXI0::9::INSTR is not in the simulated system";
    QTest::newRow("not a descriptor") << QByteArray("VXI0::") << 1 << int(VI_ERROR_INV_RSRC_NAME)
                                      << "Invalid resource descriptor: the text is not a VISA resource name.";
}

void tst_simsessions::initFailures()
{
    QFETCH(QByteArray, descriptor);
    QFETCH(int, fc);
    QFETCH(int, status);
    QFETCH(QString, text);
    // Starts with a value that is not null, so that the check for VI_NULL shows that the failed
    // call reset the output.
    ViSession vi = 99;
    QCOMPARE(zq7260_init(descriptor.constData(), ViInt16(fc), 1, 1, &vi), ViStatus(status));
    QCOMPARE(vi, ViSession(VI_NULL));
    QCOMPARE(errorText(status), text);
    QCOMPARE(zqsim::openSessionCount(), 0);
}

void tst_simsessions::cardBusy()
{
    zqtest::Card first("VXI0::3::INSTR", 1);
    QCOMPARE(first.status, VI_SUCCESS);
    QVERIFY(zqsim::cardState("VXI0::3::INSTR", 1).sessionOpen);
    // Another spelling of the same resource must lead to the same card; otherwise the lock could
    // be passed by typing vxi::3.
    zqtest::Card second("vxi::3", 1);
    QCOMPARE(second.status, zq7260_ERROR_CARD_BUSY);
    QCOMPARE(second.vi, ViSession(VI_NULL));
    QCOMPARE(errorText(zq7260_ERROR_CARD_BUSY),
             QString("The function card is in use by another session: FC 1 of VXI0::3::INSTR"));
    // Once closed, the card can be opened again, and a double close is refused.
    QCOMPARE(zq7260_close(first.vi), VI_SUCCESS);
    QCOMPARE(zq7260_close(first.vi), VI_ERROR_INV_OBJECT);
    // The number has just been refused as closed, so it is cleared before the Card object goes out
    // of scope.
    first.vi = 0;
    zqtest::Card third("VXI0::3::INSTR", 1);
    QCOMPARE(third.status, VI_SUCCESS);
    // The two null arguments give different statuses: a missing output is a null pointer error of
    // the driver, a missing descriptor an invalid VISA name.
    QCOMPARE(zq7260_init("VXI0::3::INSTR", 1, 1, 1, nullptr), zq7260_ERROR_NULL_POINTER);
    QCOMPARE(zq7260_init(nullptr, 1, 1, 1, &first.vi), VI_ERROR_INV_RSRC_NAME);
}

void tst_simsessions::openDelayFirst_data()
{
    QTest::addColumn<QByteArray>("resource"); // beyond its descriptor
    QTest::addColumn<int>("fc");
    QTest::addColumn<int>("status");

    // As over a network: the open takes its time and gives its status before anything is known
    // of the carrier and its slots.
    QTest::newRow("times out") << QByteArray(
        R"("openStatus": "0xBFFF0015", "carrier": {"model": 1, "slots": ["0xC61E"]})")
                               << 1 << int(VI_ERROR_TMO);
    // Two reasons to fail at once. The timeout has to win, because whether the resource is a
    // carrier is not known before it has been opened.
    QTest::newRow("not a carrier, and times out")
        << QByteArray(R"("openStatus": "0xBFFF0015")") << 1 << int(VI_ERROR_TMO);
    // A code of 0 marks an empty slot. As in the row before, the status of the open comes first
    // and the empty slot is not reported.
    QTest::newRow("an empty slot that times out")
        << QByteArray(R"("openStatus": "0xBFFF0015", "carrier": {"model": 1, "slots": [0]})") << 1 << int(VI_ERROR_TMO);
    QTest::newRow("not a carrier") << QByteArray() << 1 << int(zq5500_ERROR_NOT_CARRIER);
    QTest::newRow("an empty slot") << QByteArray(R"("carrier": {"model": 1, "slots": [0]})") << 1
                                   << int(zq7260_ERROR_NO_CARD);
    QTest::newRow("no such slot") << QByteArray(R"("carrier": {"model": 1, "slots": ["0xC61E"]})") << 2
                                  << int(zq7260_ERROR_NO_CARD);
    // The status is written as a decimal number here and as hexadecimal text in the other rows.
    // 1073676294 is 0x3FFF0006, which is VI_SUCCESS_MAX_CNT, a positive status.
    QTest::newRow("a warning") << QByteArray(
        R"("openStatus": 1073676294, "carrier": {"model": 1, "slots": ["0xC61E"]})")
                               << 1 << int(VI_SUCCESS_MAX_CNT);
    QTest::newRow("a card") << QByteArray(R"("carrier": {"model": 1, "slots": ["0xC61E"]})") << 1 << int(VI_SUCCESS);
}

void tst_simsessions::openDelayFirst()
{
    QFETCH(QByteArray, resource);
    QFETCH(int, fc);
    QFETCH(int, status);
    // 2 s to open, a tenth of it with the time scale: waited from below and from above.
    SIM_LOAD(R"({"timeScale": 0.1, "resources": [{"descriptor": "TCPIP0::10.0.0.1::inst0::INSTR", "openDelayMs": 2000)"
             + (resource.isEmpty() ? QByteArray() : ", " + resource) + "}]}");
    QElapsedTimer clock;
    clock.start();
    ViSession vi = 99;
    QCOMPARE(zq7260_init("TCPIP::10.0.0.1", ViInt16(fc), 1, 1, &vi), ViStatus(status));
    const qint64 ms = clock.elapsed();
    // The expected wait is 2000 ms times 0.1, which is 200 ms. The lower limit allows 5 ms for the
    // timer; the upper one lies below the full 2 s, so an open that ignored the time scale would
    // fail.
    QVERIFY2(ms >= 195 && ms < 1500, qPrintable(QString::number(ms)));
    // Just a plain success gives a card session. The row with the warning has to end without one,
    // like the errors.
    QCOMPARE(vi != VI_NULL, status == VI_SUCCESS);
    if (vi != VI_NULL)
        QCOMPARE(zq7260_close(vi), VI_SUCCESS);
    QCOMPARE(zqsim::openSessionCount(), 0);
}

// One LXI carrier found under two descriptors (its host name and its address) is one carrier:
// one card, one set of settings, one session at a time.
void tst_simsessions::sharedLxiCarrier()
{
    SIM_LOAD(R"(timeScale: 0
resources:
  - descriptor: TCPIP0::daq-rack-2::inst0::INSTR
    address: 10.0.0.7
    carrier: &rack {model: 5560, slots: [0, {code: 0xC61E, faults: {zq7260_setNScans: {status: 0xBFFF0015, after: 2}}}]}
  - descriptor: TCPIP0::10.0.0.7::inst0::INSTR
    address: 10.0.0.7
    carrier: *rack
  - descriptor: TCPIP0::10.0.0.8::inst0::INSTR
    address: 10.0.0.8
    carrier: *rack
)");
    const char *const byName = "TCPIP0::daq-rack-2::inst0::INSTR";
    const char *const byAddress = "TCPIP0::10.0.0.7::inst0::INSTR";
    zqtest::Card first(byName, 2);
    QCOMPARE(first.status, VI_SUCCESS);
    zqtest::Card second(byAddress, 2);
    QCOMPARE(second.status, zq7260_ERROR_CARD_BUSY);
    QCOMPARE(errorText(zq7260_ERROR_CARD_BUSY),
             QString("The function card is in use by another session: FC 2 of TCPIP0::10.0.0.7::inst0::INSTR"));
    // Another carrier that was described alike is a carrier of its own.
    zqtest::Card other("TCPIP0::10.0.0.8::inst0::INSTR", 2);
    QCOMPARE(other.status, VI_SUCCESS);

    QCOMPARE(zq7260_setFEconf(first.vi, 2, 1, 0), VI_SUCCESS);
    QCOMPARE(zq7260_setNScans(first.vi, 10), VI_SUCCESS);
    // The gain was set under the host name and is read back under the address, which shows that
    // both lead to one card. The third carrier below still has its gain of 0.
    QCOMPARE(zqsim::cardState(byAddress, 2).gain, ViInt16(2));
    QVERIFY(zqsim::cardState(byAddress, 2).sessionOpen);
    QCOMPARE(zqsim::cardState("TCPIP0::10.0.0.8::inst0::INSTR", 2).gain, ViInt16(0));

    // Closed under one name, it opens under the other with what it holds, and its fault counts
    // on: the third call fails.
    QCOMPARE(zq7260_close(first.vi), VI_SUCCESS);
    first.vi = 0;
    ViSession vi = 0;
    // The last argument is 0 here, where the first open of the card in this test goes through the
    // Card helper. The gain of 2 is expected to survive the close and this open.
    QCOMPARE(zq7260_init(byAddress, 2, 1, 0, &vi), VI_SUCCESS);
    // Hands the new session to the Card object whose own open had failed.
    second.vi = vi;
    ViInt16 gain = 0, filter = 0, otd = 0;
    QCOMPARE(zq7260_getFEconf(vi, &gain, &filter, &otd), VI_SUCCESS);
    QCOMPARE(gain, ViInt16(2));
    QCOMPARE(zq7260_setNScans(vi, 10), VI_SUCCESS);
    // The fault lets two calls pass and fails from the next one on. The first was made under the
    // host name, the second is the line above, so this third call times out although the session
    // is new.
    QCOMPARE(zq7260_setNScans(vi, 10), VI_ERROR_TMO);
    // The other carrier has the same fault in its description but counts its own calls; this is
    // its first, so it passes.
    QCOMPARE(zq7260_setNScans(other.vi, 10), VI_SUCCESS);
}

namespace {

using ContractCall = std::function<ViStatus(ViSession rm, ViSession vi, zq5500_carrierHandle *handle)>;

} // namespace

// Each row carries a function that makes one call, right or wrong, and a part of the message the
// simulator must record for it. The functions run later, inside carrierContract, on the sessions
// and the handle opened there.
void tst_simsessions::carrierContract_data()
{
    QTest::addColumn<ContractCall>("call");
    QTest::addColumn<QString>("breach"); // empty: the contract is kept
    QTest::addColumn<bool>("freed");     // whether the object can still be freed afterwards

    // Each call is made on a handle from zq5500_getCarrierInfo that the test frees afterwards.
    QTest::newRow("kept") << ContractCall([](ViSession, ViSession, zq5500_carrierHandle *h) {
        return h->info->prepare(h->info, 0, 1);
    }) << QString() << true;
    QTest::newRow("a field at byte 8") << ContractCall([](ViSession rm, ViSession vi, zq5500_carrierHandle *) {
        // The wrong call uses a handle of its own and leaves the test's handle alone, so its
        // object can still be freed afterwards. The other rows with a handle named "other" do the
        // same.
        zq5500_carrierHandle other = {};
        other.rm = rm;
        other.field8 = 1;
        return zq5500_getCarrierInfo(vi, &other);
    }) << "zq5500_getCarrierInfo on VXI0::3::INSTR: the handle's field at byte 8 is 1, not 0"
                                       << true;
    QTest::newRow("a field at byte 16") << ContractCall([](ViSession rm, ViSession vi, zq5500_carrierHandle *) {
        zq5500_carrierHandle other = {};
        other.rm = rm;
        other.field16 = 7;
        return zq5500_getCarrierInfo(vi, &other);
    }) << "the handle's field at byte 16 is 7, not 0"
                                        << true;
    QTest::newRow("a field at byte 20") << ContractCall([](ViSession rm, ViSession vi, zq5500_carrierHandle *) {
        zq5500_carrierHandle other = {};
        other.rm = rm;
        other.field20 = 2;
        return zq5500_getCarrierInfo(vi, &other);
    }) << "the handle's field at byte 20 is 2, not 0"
                                        << true;
    QTest::newRow("no manager") << ContractCall([](ViSession, ViSession vi, zq5500_carrierHandle *) {
        // The handle is zeroed and left like that, so its manager is session 0.
        zq5500_carrierHandle other = {};
        return zq5500_getCarrierInfo(vi, &other);
    }) << "the handle names session 0, not the resource manager the resource was opened with"
                                << true;
    QTest::newRow("another manager") << ContractCall([](ViSession, ViSession vi, zq5500_carrierHandle *) {
        ViSession rm2 = 0; // left open: the test's reset drops it
        viOpenDefaultRM(&rm2);
        zq5500_carrierHandle other = {};
        other.rm = rm2;
        return zq5500_getCarrierInfo(vi, &other);
    }) << "not the resource manager the resource was opened with"
                                     << true;
    QTest::newRow("a handle that holds an object")
        << ContractCall([](ViSession, ViSession vi, zq5500_carrierHandle *h) { return zq5500_getCarrierInfo(vi, h); })
        << "the handle still holds carrier information (free it first)" << true;
    QTest::newRow("the operation with other arguments")
        << ContractCall([](ViSession, ViSession, zq5500_carrierHandle *h) { return h->info->prepare(h->info, 1, 0); })
        << "the carrier operation of VXI0::3::INSTR was called with (1, 0), not (0, 1)" << true;
    QTest::newRow("the operation twice") << ContractCall([](ViSession, ViSession, zq5500_carrierHandle *h) {
        // This first call is allowed, and its status is not looked at. The breach is the second
        // one, whose status the row returns.
        h->info->prepare(h->info, 0, 1);
        return h->info->prepare(h->info, 0, 1);
    }) << "the carrier operation of VXI0::3::INSTR was called a second time"
                                         << true;
    QTest::newRow("freed under another manager") << ContractCall([](ViSession, ViSession, zq5500_carrierHandle *h) {
        // The manager is changed in a copy, so the test's own handle stays valid and can free the
        // object once this call has been refused.
        zq5500_carrierHandle copy = *h;
        copy.rm = 0;
        return zq5500_freeCarrierInfo(&copy);
    }) << "zq5500_freeCarrierInfo of VXI0::3::INSTR: the handle names session 0"
                                                 << true;
    // As the search would break it: the free comes after the resource's session was closed.
    QTest::newRow("freed after the close") << ContractCall([](ViSession, ViSession vi, zq5500_carrierHandle *h) {
        // Closing the session takes away the condition for the free. From here on the object
        // cannot be freed through the handle, and the row says so with false in its last column.
        viClose(vi);
        return zq5500_freeCarrierInfo(h);
    }) << "the session of VXI0::3::INSTR was closed before its carrier information was freed"
                                           << false;
}

void tst_simsessions::carrierContract()
{
    QFETCH(ContractCall, call);
    QFETCH(QString, breach);
    ViSession rm = 0, vi = 0;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    QCOMPARE(viOpen(rm, "VXI0::3::INSTR", VI_NULL, 0, &vi), VI_SUCCESS);
    zq5500_carrierHandle handle = {};
    handle.rm = rm;
    QCOMPARE(zq5500_getCarrierInfo(vi, &handle), VI_SUCCESS);
    // Remembers the object so that it can be put back into the handle after the call, whatever the
    // call did to the handle.
    zq5500_carrierInfo *const info = handle.info;

    const ViStatus status = call(rm, vi, &handle);
    // All breaches share one status. Which rule was broken can be told just from the recorded
    // message.
    QCOMPARE(status, breach.isEmpty() ? VI_SUCCESS : VI_ERROR_INV_PARAMETER);
    const QStringList breaches = zqsim::contractBreaches();
    if (breach.isEmpty()) {
        QVERIFY(breaches.isEmpty());
    } else {
        // The row gives a part of the message, so it is searched for in the first breach; on
        // failure all recorded breaches are printed.
        QVERIFY2(!breaches.isEmpty() && breaches.first().contains(breach), qPrintable(breaches.join('\n')));
        // The text for the status ends with the most recent breach, so callers see the reason
        // without asking the simulator.
        QVERIFY(errorText(VI_ERROR_INV_PARAMETER).endsWith(breaches.last()));
    }
    // A refused call leaves the handle's object as it was; after the close it is never freed.
    QFETCH(bool, freed);
    handle.info = info;
    // A refused call must not use up the object, so the proper free still works. In the row that
    // closed the session first this free is refused too, and one object remains counted.
    QCOMPARE(zq5500_freeCarrierInfo(&handle), freed ? VI_SUCCESS : VI_ERROR_INV_PARAMETER);
    QCOMPARE(zqsim::carrierInfoCount(), freed ? 0 : 1);
    QCOMPARE(viClose(rm), VI_SUCCESS);
    // Must run here and not be left to init(): cleanup() comes first and expects no carrier
    // information, while the row that was freed after the close still has one.
    zqsim::reset(); // frees what was refused
}

// A session closed while its card calibrates leaves the card usable once the calibration ends.
void tst_simsessions::calibrationOfAClosedSession()
{
    // The time scale shortens the calibration to a fifth but leaves it some duration, since the
    // test has to close the session while it is running.
    SIM_LOAD(
        R"({"timeScale": 0.2, "resources": [{"descriptor": "VXI0::1::INSTR", "carrier": {"model": 1, "slots": ["0xC61E"]}}]})");
    ViSession vi = 0;
    QCOMPARE(zq7260_init("VXI0::1::INSTR", 1, 1, 1, &vi), VI_SUCCESS);
    // The calibration blocks its caller until it ends, so it runs on another thread while this one
    // goes on using the session.
    QFuture<ViStatus> calibration = QtConcurrent::run([vi] { return zq7260_calibrate(vi); });
    // Waits until the calibration has really begun, which shows when a setting is refused. The
    // check for a finished calibration ends the loop if it is over before that was seen; otherwise
    // the test could hang.
    while (zq7260_setNScans(vi, 5) != zq7260_ERROR_DAQ_RUNNING && !calibration.isFinished())
        QThread::msleep(1);
    QCOMPARE(errorText(zq7260_ERROR_DAQ_RUNNING),
             QString("Not allowed while an acquisition is running: a calibration is under way"));
    QCOMPARE(zq7260_close(vi), VI_SUCCESS);
    // result() waits for the other thread, so the calibration has ended when the card is opened
    // again. Its own session is gone by then, which it reports as an invalid object.
    QCOMPARE(calibration.result(), VI_ERROR_INV_OBJECT);
    zqtest::Card again("VXI0::1::INSTR", 1);
    QCOMPARE(again.status, VI_SUCCESS);
    // Settings are accepted again, so the state that refused them during the calibration was
    // cleared, even though the session that started it no longer exists.
    QCOMPARE(zq7260_setNScans(again.vi, 5), VI_SUCCESS);
    QCOMPARE(zq7260_setFEconf(again.vi, 1, 1, 0), VI_SUCCESS);
}

namespace {

// Every driver function on a session, with harmless arguments.
const QMap<QString, std::function<ViStatus(ViSession)>> &driverCalls()
{
    // The arguments are valid and not null, so that a refused call can be put down to its session.
    // They are static because the functions in the map outlive this call and use them without a
    // capture.
    static double d = 0;
    static ViInt16 a = 0, b = 0, c = 0;
    static ViInt32 x = 0, y = 0;
    static ViUInt32 p = 0;
    // At 8 bytes each these values take 128 KiB, which is better kept in static storage than on a
    // thread's stack.
    static double buffer[16384];
    static char text[zq7260_REVISION_BUFLEN];
    static const QMap<QString, std::function<ViStatus(ViSession)>> calls = {
        {"zq7260_close", [](ViSession vi) { return zq7260_close(vi); }},
        {"zq7260_revision_query", [](ViSession vi) { return zq7260_revision_query(vi, text, nullptr); }},
        {"zq7260_setFEconf", [](ViSession vi) { return zq7260_setFEconf(vi, 0, 0, 0); }},
        {"zq7260_getFEconf", [](ViSession vi) { return zq7260_getFEconf(vi, &a, &b, &c); }},
        {"zq7260_setChanPattern", [](ViSession vi) { return zq7260_setChanPattern(vi, 1); }},
        {"zq7260_getChanPattern", [](ViSession vi) { return zq7260_getChanPattern(vi, &p); }},
        {"zq7260_setConvTime", [](ViSession vi) { return zq7260_setConvTime(vi, 5.12e-5); }},
        {"zq7260_getConvTime", [](ViSession vi) { return zq7260_getConvTime(vi, &d); }},
        {"zq7260_setScanInterval", [](ViSession vi) { return zq7260_setScanInterval(vi, 1.024e-3); }},
        {"zq7260_getScanInterval", [](ViSession vi) { return zq7260_getScanInterval(vi, &d); }},
        {"zq7260_setNScans", [](ViSession vi) { return zq7260_setNScans(vi, 10); }},
        {"zq7260_setITRI", [](ViSession vi) { return zq7260_setITRI(vi, 0); }},
        {"zq7260_getITRI", [](ViSession vi) { return zq7260_getITRI(vi, &a); }},
        {"zq7260_setOTRI", [](ViSession vi) { return zq7260_setOTRI(vi, 0, 0, 0); }},
        {"zq7260_pulseITRI", [](ViSession vi) { return zq7260_pulseITRI(vi, zq7260_ITRI_PULSE); }},
        {"zq7260_startDAQ", [](ViSession vi) { return zq7260_startDAQ(vi); }},
        {"zq7260_stopDAQ", [](ViSession vi) { return zq7260_stopDAQ(vi); }},
        {"zq7260_calibrate", [](ViSession vi) { return zq7260_calibrate(vi); }},
        {"zq7260_getDAQstatus", [](ViSession vi) { return zq7260_getDAQstatus(vi, &x, &y, nullptr); }},
        {"zq7260_readAcquisition", [](ViSession vi) { return zq7260_readAcquisition(vi, -1, 0, nullptr, &x, buffer); }},
        {"zq7260_getFIFOsize", [](ViSession vi) { return zq7260_getFIFOsize(vi, &x); }},
        {"viGetAttribute", [](ViSession vi) { return viGetAttribute(vi, VI_ATTR_INTF_TYPE, &a); }},
        {"viClose", [](ViSession vi) { return viClose(vi); }},
    };
    return calls;
}

} // namespace

void tst_simsessions::closedSessions_data()
{
    QTest::addColumn<QString>("function");
    // The rows come from the keys of the map, so a function added to driverCalls() is tested
    // without a change here.
    for (const QString &name : driverCalls().keys())
        QTest::newRow(qPrintable(name)) << name;
}

void tst_simsessions::closedSessions()
{
    QFETCH(QString, function);
    const auto call = driverCalls().value(function);
    ViSession vi = 0;
    QCOMPARE(zq7260_init("VXI0::3::INSTR", 1, 1, 1, &vi), VI_SUCCESS);
    ViSession rm = 0;
    // The manager is opened while the card session still exists, so the two numbers differ. It
    // later serves as an open session of the wrong kind.
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    QCOMPARE(zq7260_close(vi), VI_SUCCESS);

    QCOMPARE(call(vi), VI_ERROR_INV_OBJECT);        // closed
    QCOMPARE(call(vi + 7777), VI_ERROR_INV_OBJECT); // never opened
    if (function == "viClose")                      // closing VI_NULL closes nothing, as the standard has it
        QCOMPARE(call(VI_NULL), VI_WARN_NULL_OBJECT);
    else if (function != "zq7260_revision_query") // session 0 asks for the driver's own revision
        QCOMPARE(call(VI_NULL), VI_ERROR_INV_OBJECT);
    // Leaves out viClose and viGetAttribute. viClose accepts a manager and would close it here,
    // and then the close at the end of the test would fail.
    if (function.startsWith("zq7260_")) // a resource manager is no card
        QCOMPARE(call(rm), VI_ERROR_INV_OBJECT);
    QCOMPARE(viClose(rm), VI_SUCCESS);
}

void tst_simsessions::longDescriptor()
{
    // 255 characters is still a descriptor (just not in the system); 256 is none.
    const QByteArray host255 = QByteArray(255 - 22, 'h');
    const QByteArray d255 = "TCPIP0::" + host255 + "::inst0::INSTR";
    QCOMPARE(d255.size(), 255);
    ViSession rm = 0, vi = 0;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    QCOMPARE(viOpen(rm, d255.constData(), VI_NULL, 0, &vi), VI_ERROR_RSRC_NFOUND);
    // One more letter in the host name gives 256 characters. The status changes from "not found"
    // to "invalid name", which places the limit exactly between the two lengths.
    const QByteArray d256 = "TCPIP0::h" + host255 + "::inst0::INSTR";
    QCOMPARE(viOpen(rm, d256.constData(), VI_NULL, 0, &vi), VI_ERROR_INV_RSRC_NAME);
    // A text without its terminating NUL within 256 characters is not read past.
    QByteArray unterminated(4096, 'A');
    QCOMPARE(viOpen(rm, unterminated.constData(), VI_NULL, 0, &vi), VI_ERROR_INV_RSRC_NAME);
    QCOMPARE(viOpen(rm, nullptr, VI_NULL, 0, &vi), VI_ERROR_INV_RSRC_NAME);
    QCOMPARE(viOpen(rm, "VXI0::3::INSTR", VI_NULL, 0, nullptr), VI_ERROR_INV_PARAMETER);
    // The resource exists and would open with VI_NULL as the access mode, so the refusal is due to
    // the mode alone.
    QCOMPARE(viOpen(rm, "VXI0::3::INSTR", 0x100, 0, &vi), VI_ERROR_INV_ACC_MODE);
    QCOMPARE(viClose(rm), VI_SUCCESS);
    QCOMPARE(zqsim::openSessionCount(), 0);
}

ZQ_TEST_MAIN(tst_simsessions)
#include "tst_simsessions.moc"
