// Descriptors and the resource search: which typed descriptors name the same resource, which
// texts are no descriptor at all, VISA search expressions, and the search with its count.
#include "simtest.h"

#include <zqtest.h>

// Checks how the simulator's VISA layer reads resource descriptors and search expressions, and
// what its resource search returns. The table-driven slots come in pairs: a _data method fills the
// rows, and Qt Test runs the slot of the same name once per row. Descriptor rows go through
// viOpen, and many also through the zqsim helpers, so that the parser and the public calls have to
// agree. init() resets the simulator before each row, and a test that needs particular resources
// loads its own system. The usual order is load, open the manager, open or search, close the
// manager.
class tst_simsearch : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and before each data row, so a row that fails
    // halfway with sessions open cannot disturb the session counts of the next one.
    void init() { zqsim::reset(); }

    void descriptorsMatch_data();
    void descriptorsMatch();
    void notDescriptors_data();
    void notDescriptors();
    void interfaceType_data();
    void interfaceType();
    void resourceClasses_data();
    void resourceClasses();
    void expression_data();
    void expression();
    void search();
    void searchEmptySystem();
    void searchBadInput();
};

void tst_simsearch::descriptorsMatch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<bool>("same");

    QTest::newRow("identical") << "VXI0::3::INSTR"
                               << "VXI0::3::INSTR" << true;
    // Two defaults are filled in here: a keyword without a number means board 0, and a missing
    // class means INSTR. So vxi::3 becomes VXI0::3::INSTR, and the case of the keyword does not
    // matter.
    QTest::newRow("board and class omitted") << "vxi::3"
                                             << "VXI0::3::INSTR" << true;
    // The address is compared by its value, so 03 equals 3. A plain text comparison would miss
    // this pair.
    QTest::newRow("leading zero, class case") << "VXI0::03::instr"
                                              << "VXI0::3::INSTR" << true;
    QTest::newRow("other board") << "VXI1::3::INSTR"
                                 << "VXI0::3::INSTR" << false;
    QTest::newRow("other address") << "VXI0::4::INSTR"
                                   << "VXI0::3::INSTR" << false;
    // The keyword contains a hyphen and starts with another keyword, so the parser has to take
    // GPIB-VXI as a whole. The two rows after this one check that it is confused with neither of
    // its halves.
    QTest::newRow("GPIB-VXI") << "gpib-vxi::3"
                              << "GPIB-VXI0::3::INSTR" << true;
    QTest::newRow("GPIB-VXI is not GPIB") << "GPIB-VXI0::3::INSTR"
                                          << "GPIB0::3::INSTR" << false;
    QTest::newRow("GPIB-VXI is not VXI") << "GPIB-VXI0::3::INSTR"
                                         << "VXI0::3::INSTR" << false;
    QTest::newRow("GPIB") << "GPIB::7"
                          << "GPIB0::7::INSTR" << true;
    // A secondary address of 0 is not a default that may be dropped: GPIB0::7::0 and GPIB0::7 are
    // two different resources.
    QTest::newRow("GPIB secondary") << "GPIB0::7::0::INSTR"
                                    << "GPIB0::7::INSTR" << false;
    // A LAN descriptor without a device name gets inst0, on top of the board number 0 that is
    // filled in for the bare TCPIP keyword.
    QTest::newRow("LAN device inst0 by default") << "TCPIP::192.168.2.60::INSTR"
                                                 << "TCPIP0::192.168.2.60::inst0::INSTR" << true;
    QTest::newRow("LAN keyword case") << "tcpip0::192.168.2.60"
                                      << "TCPIP0::192.168.2.60::inst0::INSTR" << true;
    // Only a missing device name becomes inst0. A name that is given, such as hislip0, stands as
    // it is, even though host and class are the same.
    QTest::newRow("hislip0 is a device name") << "TCPIP0::192.168.2.60::hislip0::INSTR"
                                              << "TCPIP0::192.168.2.60::inst0::INSTR" << false;
    QTest::newRow("hislip0 case") << "TCPIP0::192.168.2.60::HISLIP0"
                                  << "TCPIP::192.168.2.60::hislip0::INSTR" << true;
    QTest::newRow("host name case") << "TCPIP0::DAQ-RACK-1::INSTR"
                                    << "TCPIP0::daq-rack-1::inst0::INSTR" << true;
    QTest::newRow("names are not resolved") << "TCPIP0::daq-rack-1::INSTR"
                                            << "TCPIP0::192.168.2.60::inst0::INSTR" << false;
    // The brackets keep the double colon inside the IPv6 address from being read as a separator
    // between parts. Its hexadecimal letters compare in any case.
    QTest::newRow("IPv6 in brackets") << "TCPIP0::[fe80::1]::INSTR"
                                      << "TCPIP::[FE80::1]::inst0::INSTR" << true;
    QTest::newRow("socket is another class") << "TCPIP0::192.168.2.60::5025::SOCKET"
                                             << "TCPIP0::192.168.2.60::inst0::INSTR" << false;
    QTest::newRow("serial") << "ASRL1"
                            << "ASRL1::INSTR" << true;
    // Port 0 is accepted when it is written out. Leaving the number out is a different thing, and
    // notDescriptors_data lists ASRL alone as no descriptor.
    QTest::newRow("serial port 0") << "ASRL0"
                                   << "ASRL0::INSTR" << true;
    QTest::newRow("other serial port") << "ASRL1::INSTR"
                                       << "ASRL2::INSTR" << false;
    // The ids compare by value in either notation: 0x1234 is 4660 and 0x5678 is 22136. The serial
    // number is text and compares in any case, so SN1 equals sn1.
    QTest::newRow("USB ids hexadecimal or decimal") << "USB::0x1234::0x5678::SN1::INSTR"
                                                    << "USB0::4660::22136::sn1::INSTR" << true;
    QTest::newRow("PXI function 0 by default") << "PXI0::5"
                                               << "PXI0::5::0::INSTR" << true;
    // Here 2-5 is bus 2, device 5. Leading zeros do not count, and a missing function is 0, so 2-5
    // and 02-05.0 name the same device.
    QTest::newRow("PXI bus-device, function 0 by default") << "PXI0::2-5::INSTR"
                                                           << "PXI0::02-05.0::INSTR" << true;
    // The chassis and slot form has the same default as the other PXI forms: without a FUNC part
    // the function is 0.
    QTest::newRow("PXI chassis and slot") << "pxi0::chassis1::slot3"
                                          << "PXI0::CHASSIS1::SLOT3::FUNC0::INSTR" << true;
    // Other classes: their numbers compare as numbers, their names in any case.
    QTest::newRow("socket port as a number") << "TCPIP0::1.2.3.4::0999::SOCKET"
                                             << "TCPIP::1.2.3.4::999::SOCKET" << true;
    QTest::newRow("other socket port") << "TCPIP0::1.2.3.4::998::SOCKET"
                                       << "TCPIP0::1.2.3.4::999::SOCKET" << false;
    QTest::newRow("backplane address as a number") << "VXI0::01::BACKPLANE"
                                                   << "VXI::1::BACKPLANE" << true;
    QTest::newRow("backplane of mainframe 0 by default") << "VXI0::BACKPLANE"
                                                         << "VXI0::0::BACKPLANE" << true;
    QTest::newRow("interface of board 0") << "gpib::intfc"
                                          << "GPIB0::INTFC" << true;
    QTest::newRow("USB raw") << "USB0::0x1234::0x5678::SN1::RAW"
                             << "USB::4660::22136::sn1::raw" << true;
    QTest::newRow("USB raw is not INSTR") << "USB0::0x1234::0x5678::SN1::RAW"
                                          << "USB0::0x1234::0x5678::SN1::INSTR" << false;
}

// Compares each pair directly, then opens the typed text in a system that holds just the listed
// descriptor. The second half makes sure that viOpen follows the same rules as the helper.
void tst_simsearch::descriptorsMatch()
{
    QFETCH(QString, typed);
    QFETCH(QString, listed);
    QFETCH(bool, same);
    QCOMPARE(zqsim::descriptorsMatch(typed, listed), same);
    // The match has to be symmetric: a default must be filled in on whichever side leaves the part
    // out, so swapping the arguments may not change the answer.
    QCOMPARE(zqsim::descriptorsMatch(listed, typed), same);

    // And through viOpen: a typed descriptor opens the listed resource, or is not found.
    SIM_LOAD(QStringLiteral(R"({"timeScale": 0, "resources": [{"descriptor": "%1"}]})").arg(listed).toUtf8());
    ViSession rm = 0, vi = 0;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    QCOMPARE(viOpen(rm, typed.toLatin1().constData(), VI_NULL, 0, &vi), same ? VI_SUCCESS : VI_ERROR_RSRC_NFOUND);
    if (same) {
        char name[VI_FIND_BUFLEN];
        QCOMPARE(viGetAttribute(vi, VI_ATTR_RSRC_NAME, name), VI_SUCCESS);
        // The session reports the descriptor as the system lists it, not as it was typed: after
        // opening vxi::3 the name reads VXI0::3::INSTR.
        QCOMPARE(QString::fromLatin1(name), listed);
    } else {
        // The error text quotes the typed spelling, so that users recognise what they entered.
        QVERIFY(zqtest::errorText(VI_ERROR_RSRC_NFOUND).endsWith(typed + " is not in the simulated system"));
    }
    // Closing the manager also closes the resource session opened through it, which is why vi
    // needs no close of its own.
    QCOMPARE(viClose(rm), VI_SUCCESS);
}

// These texts are malformed, which viOpen reports with another status than a well-formed
// descriptor that is simply not in the system.
void tst_simsearch::notDescriptors_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    // The board number and the class have defaults, but the address of a VXI instrument has none,
    // so the keyword alone names nothing.
    QTest::newRow("keyword alone") << "VXI";
    QTest::newRow("trailing separator") << "VXI0::";
    QTest::newRow("empty part") << "VXI0::::INSTR";
    QTest::newRow("no keyword") << "::3::INSTR";
    QTest::newRow("unknown interface") << "FOO0::1::INSTR";
    QTest::newRow("address not a number") << "VXI0::x::INSTR";
    QTest::newRow("too many parts") << "VXI0::3::4::INSTR";
    QTest::newRow("part after the class") << "VXI0::3::INSTR::X";
    // GPIB primary addresses run from 0 to 30, which makes 31 the first value to be refused.
    QTest::newRow("GPIB address beyond 30") << "GPIB0::31::INSTR";
    QTest::newRow("single colon") << "VXI0:3";
    QTest::newRow("leading blank") << " VXI0::3::INSTR";
    QTest::newRow("two descriptors") << "VXI0::3::INSTR,VXI0::4::INSTR";
    // Without the closing bracket there is no telling where the host ends, as the double colons in
    // the address look like separators.
    QTest::newRow("unclosed bracket") << "TCPIP0::[fe80::1::INSTR";
    // The length is exact: 8 characters of TCPIP0::, 234 of host name and 14 of ::inst0::INSTR
    // make 256, one more than a descriptor may have.
    QTest::newRow("256 characters") << "TCPIP0::" + QString(234, 'a') + "::inst0::INSTR";
    // Other interfaces take a missing number as board 0. A serial port has no such default,
    // because its number is the whole address.
    QTest::newRow("serial port without its number") << "ASRL::INSTR";
    QTest::newRow("serial alone") << "ASRL";
}

void tst_simsearch::notDescriptors()
{
    QFETCH(QString, text);
    QVERIFY(!zqsim::parseDescriptor(text));
    // The session variable starts at 99 so that a failed open which left it untouched would show;
    // the check below expects it to be set to VI_NULL.
    ViSession rm = 0, vi = 99;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    QCOMPARE(viOpen(rm, text.toLatin1().constData(), VI_NULL, 0, &vi), VI_ERROR_INV_RSRC_NAME);
    QCOMPARE(vi, ViSession(VI_NULL));
    // The driver's own open refuses the same texts with the same VISA status instead of turning it
    // into a status of its own.
    QCOMPARE(zq7260_init(text.toLatin1().constData(), 1, 1, 1, &vi), VI_ERROR_INV_RSRC_NAME);
    QCOMPARE(viClose(rm), VI_SUCCESS);
    // With the manager closed nothing may be left open, so the failed driver call must not have
    // kept a session either.
    QCOMPARE(zqsim::openSessionCount(), 0);
}

// The board column is the number written after the keyword, or 0 where it is left out, as in the
// GPIB-VXI row.
void tst_simsearch::interfaceType_data()
{
    QTest::addColumn<QString>("descriptor");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("board");
    QTest::newRow("VXI") << "VXI2::3::INSTR" << VI_INTF_VXI << 2;
    QTest::newRow("GPIB-VXI") << "GPIB-VXI::3::INSTR" << VI_INTF_GPIB_VXI << 0;
    QTest::newRow("GPIB") << "GPIB1::7::INSTR" << VI_INTF_GPIB << 1;
    QTest::newRow("ASRL") << "ASRL4::INSTR" << VI_INTF_ASRL << 4;
    QTest::newRow("TCPIP") << "TCPIP3::h::inst0::INSTR" << VI_INTF_TCPIP << 3;
    QTest::newRow("USB") << "USB0::1::2::s::INSTR" << VI_INTF_USB << 0;
    QTest::newRow("PXI") << "PXI7::1::INSTR" << VI_INTF_PXI << 7;
}

void tst_simsearch::interfaceType()
{
    QFETCH(QString, descriptor);
    QFETCH(int, type);
    QFETCH(int, board);
    SIM_LOAD(QStringLiteral(R"({"resources": [{"descriptor": "%1"}]})").arg(descriptor).toUtf8());
    ViSession rm = 0, vi = 0;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    QCOMPARE(viOpen(rm, descriptor.toLatin1().constData(), VI_NULL, 0, &vi), VI_SUCCESS);
    // Both attributes are 16-bit values, so the variable must have exactly that width for
    // viGetAttribute to write into. The results are cast to int because QCOMPARE needs the same
    // type on both sides.
    ViUInt16 value = 0;
    QCOMPARE(viGetAttribute(vi, VI_ATTR_INTF_TYPE, &value), VI_SUCCESS);
    QCOMPARE(int(value), type);
    QCOMPARE(viGetAttribute(vi, VI_ATTR_INTF_NUM, &value), VI_SUCCESS);
    QCOMPARE(int(value), board);
    QCOMPARE(viClose(rm), VI_SUCCESS);
}

// Rows with an interface type must open and report that type and board. Rows with type 0 must be
// refused everywhere. A class is valid just for certain interfaces and with the right parts before
// it.
void tst_simsearch::resourceClasses_data()
{
    QTest::addColumn<QString>("descriptor");
    QTest::addColumn<int>("type"); // 0: not a descriptor
    QTest::addColumn<int>("board");

    // Each interface with its own classes and their parts.
    QTest::newRow("VXI memory access") << "VXI0::MEMACC" << VI_INTF_VXI << 0;
    QTest::newRow("VXI backplane") << "VXI1::2::BACKPLANE" << VI_INTF_VXI << 1;
    QTest::newRow("VXI backplane of mainframe 0") << "VXI0::BACKPLANE" << VI_INTF_VXI << 0;
    QTest::newRow("VXI servant") << "VXI0::SERVANT" << VI_INTF_VXI << 0;
    QTest::newRow("GPIB-VXI memory access") << "GPIB-VXI2::MEMACC" << VI_INTF_GPIB_VXI << 2;
    QTest::newRow("GPIB-VXI backplane") << "GPIB-VXI0::5::BACKPLANE" << VI_INTF_GPIB_VXI << 0;
    QTest::newRow("GPIB interface") << "GPIB0::INTFC" << VI_INTF_GPIB << 0;
    QTest::newRow("GPIB servant") << "GPIB3::SERVANT" << VI_INTF_GPIB << 3;
    QTest::newRow("TCPIP socket") << "TCPIP0::1.2.3.4::5025::SOCKET" << VI_INTF_TCPIP << 0;
    QTest::newRow("TCPIP socket, IPv6") << "TCPIP0::[fe80::1]::5025::SOCKET" << VI_INTF_TCPIP << 0;
    QTest::newRow("USB raw") << "USB0::0x1234::0x5678::SN1::RAW" << VI_INTF_USB << 0;
    // The USB interface number is an optional part between the serial number and the class; with
    // or without it the descriptor is valid.
    QTest::newRow("USB raw with its interface") << "USB0::0x1234::0x5678::SN1::2::RAW" << VI_INTF_USB << 0;
    QTest::newRow("PXI memory access") << "PXI0::MEMACC" << VI_INTF_PXI << 0;
    QTest::newRow("PXI backplane") << "PXI0::1::BACKPLANE" << VI_INTF_PXI << 0;
    // The rest is refused.
    QTest::newRow("serial socket") << "ASRL1::SOCKET" << 0 << 0;
    QTest::newRow("VXI raw") << "VXI0::3::RAW" << 0 << 0;
    QTest::newRow("GPIB interface with an address") << "GPIB0::7::INTFC" << 0 << 0;
    QTest::newRow("socket without host and port") << "TCPIP::SOCKET" << 0 << 0;
    QTest::newRow("socket without port") << "TCPIP0::1.2.3.4::SOCKET" << 0 << 0;
    // A port is a 16-bit number, so 65535 is the largest one and 65536 the first beyond it.
    QTest::newRow("socket port beyond 16 bits") << "TCPIP0::1.2.3.4::65536::SOCKET" << 0 << 0;
    QTest::newRow("socket port not a number") << "TCPIP0::1.2.3.4::http::SOCKET" << 0 << 0;
    QTest::newRow("VXI memory access with an address") << "VXI0::3::MEMACC" << 0 << 0;
    QTest::newRow("VXI backplane beyond 255") << "VXI0::256::BACKPLANE" << 0 << 0;
    QTest::newRow("GPIB-VXI servant") << "GPIB-VXI0::SERVANT" << 0 << 0;
    QTest::newRow("TCPIP interface") << "TCPIP0::INTFC" << 0 << 0;
    QTest::newRow("USB raw without a serial number") << "USB0::0x1234::0x5678::RAW" << 0 << 0;
    // VXI fills in mainframe 0 for a backplane without a number, but PXI has no such default for
    // the chassis, so this form is refused.
    QTest::newRow("PXI backplane without a chassis") << "PXI0::BACKPLANE" << 0 << 0;
    // A PCI function number has three bits, 0 to 7. In the next row the device number has five
    // bits, so 1-32 is bus 1 with a device one too high.
    QTest::newRow("PXI function beyond 7") << "PXI0::3::8::INSTR" << 0 << 0;
    QTest::newRow("PXI bus-device beyond 31") << "PXI0::1-32::INSTR" << 0 << 0;
}

void tst_simsearch::resourceClasses()
{
    QFETCH(QString, descriptor);
    QFETCH(int, type);
    QFETCH(int, board);
    const QByteArray system = QStringLiteral(R"({"resources": [{"descriptor": "%1"}]})").arg(descriptor).toUtf8();
    ViSession rm = 0, vi = 0;
    // The value 0 can mark the refused rows because the VISA interface types start at 1.
    if (type == 0) {
        QVERIFY(!zqsim::parseDescriptor(descriptor));
        QString error;
        // One malformed descriptor makes the whole load fail, and the message says why.
        QVERIFY(!zqsim::loadSystemFromText(system, &error));
        QVERIFY2(error.endsWith("is not a VISA resource descriptor"), qPrintable(error));
        // An empty but valid system is loaded after the failed one, so that the status of viOpen
        // depends on the text alone: a well-formed descriptor would get "not found" here instead.
        SIM_LOAD(R"({"resources": []})");
        QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
        QCOMPARE(viOpen(rm, descriptor.toLatin1().constData(), VI_NULL, 0, &vi), VI_ERROR_INV_RSRC_NAME);
        QCOMPARE(zq7260_init(descriptor.toLatin1().constData(), 1, 1, 1, &vi), VI_ERROR_INV_RSRC_NAME);
        QCOMPARE(viClose(rm), VI_SUCCESS);
        return;
    }
    SIM_LOAD(system);
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    QCOMPARE(viOpen(rm, descriptor.toLatin1().constData(), VI_NULL, 0, &vi), VI_SUCCESS);
    ViUInt16 value = 0;
    QCOMPARE(viGetAttribute(vi, VI_ATTR_INTF_TYPE, &value), VI_SUCCESS);
    QCOMPARE(int(value), type);
    QCOMPARE(viGetAttribute(vi, VI_ATTR_INTF_NUM, &value), VI_SUCCESS);
    QCOMPARE(int(value), board);
    // An instrument search never finds another class.
    char desc[VI_FIND_BUFLEN];
    QCOMPARE(viFindRsrc(rm, "?*INSTR", nullptr, nullptr, desc), VI_ERROR_RSRC_NFOUND);
    QCOMPARE(viClose(rm), VI_SUCCESS);
}

// The result is 1 for a match, 0 for no match and -1 for an expression that is itself invalid. The
// expression has to cover the whole name, from its first character to its last.
void tst_simsearch::expression_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("result");

    QTest::newRow("every INSTR") << "?*INSTR"
                                 << "VXI0::3::INSTR" << 1;
    QTest::newRow("case-insensitive") << "?*INSTR"
                                      << "vxi0::3::instr" << 1;
    QTest::newRow("whole name") << "?*INSTR"
                                << "TCPIP0::10.0.0.1::5025::SOCKET" << 0;
    QTest::newRow("prefix") << "VXI?*"
                            << "VXI0::3::INSTR" << 1;
    // The ?* runs over any characters, the hyphen included, so a search for GPIB instruments also
    // finds those behind GPIB-VXI. Callers that want plain GPIB have to tell them apart.
    QTest::newRow("GPIB prefix takes GPIB-VXI") << "GPIB?*INSTR"
                                                << "GPIB-VXI0::3::INSTR" << 1;
    QTest::newRow("literal") << "VXI0::3::INSTR"
                             << "VXI0::3::INSTR" << 1;
    QTest::newRow("literal is whole") << "VXI0::3::INST"
                                      << "VXI0::3::INSTR" << 0;
    QTest::newRow("question mark is one character") << "ASRL?::INSTR"
                                                    << "ASRL10::INSTR" << 0;
    // The star repeats the one character before it and is no wildcard by itself: AS*RL1 is an A,
    // any number of S, then RL1. ASSSRL1 fits with three of them.
    QTest::newRow("star repeats what precedes") << "AS*RL1::INSTR"
                                                << "ASSSRL1::INSTR" << 1;
    QTest::newRow("star allows none") << "AX*SRL1::INSTR"
                                      << "ASRL1::INSTR" << 1;
    QTest::newRow("plus needs one") << "AX+SRL1::INSTR"
                                    << "ASRL1::INSTR" << 0;
    QTest::newRow("alternatives") << "(GPIB|VXI)?*INSTR"
                                  << "VXI0::3::INSTR" << 1;
    QTest::newRow("alternatives miss") << "(GPIB|VXI)?*INSTR"
                                       << "ASRL1::INSTR" << 0;
    QTest::newRow("set") << "ASRL[0-9]::INSTR"
                         << "ASRL1::INSTR" << 1;
    QTest::newRow("negated set") << "ASRL[^0-9]::INSTR"
                                 << "ASRL1::INSTR" << 0;
    QTest::newRow("escape") << "VXI0\\:\\:3::INSTR"
                            << "VXI0::3::INSTR" << 1;
    QTest::newRow("dot is literal") << "TCPIP0::10.0.0.1::inst0::INSTR"
                                    << "TCPIP0::10a0b0c1::inst0::INSTR" << 0;
    // A repeat sign needs something before it to repeat, so *INSTR is an error and not a search
    // for names that end in INSTR; that is written ?*INSTR.
    QTest::newRow("star first") << "*INSTR"
                                << "VXI0::3::INSTR" << -1;
    QTest::newRow("empty") << ""
                           << "VXI0::3::INSTR" << -1;
    QTest::newRow("open set") << "ASRL[1"
                              << "ASRL1" << -1;
    QTest::newRow("empty set") << "ASRL[]"
                               << "ASRL1" << -1;
    QTest::newRow("open group") << "(VXI?*"
                                << "VXI0::3::INSTR" << -1;
    QTest::newRow("unopened group") << "VXI)"
                                    << "VXI)" << -1;
    QTest::newRow("double star") << "V**"
                                 << "V" << -1;
    QTest::newRow("trailing escape") << "VXI\\"
                                     << "VXI" << -1;
    // An alternative must not be empty, whether it stands last, first or inside a group. The rows
    // that follow go through these places one by one.
    QTest::newRow("empty alternative") << "VXI|"
                                       << "VXI" << -1;
    QTest::newRow("empty alternative in a group") << "(GPIB|)?*"
                                                  << "VXI0::3::INSTR" << -1;
    QTest::newRow("empty first alternative in a group") << "(|GPIB)?*"
                                                        << "VXI0::3::INSTR" << -1;
    QTest::newRow("empty group") << "VXI()0"
                                 << "VXI0" << -1;
    QTest::newRow("two bars") << "VXI||GPIB"
                              << "VXI" << -1;
    QTest::newRow("quoted bar last") << "VXI\\|"
                                     << "VXI|" << 1;
    // After the C++ escapes the expression is A\||B. The first bar is quoted and belongs to the
    // text, the second separates, so the alternatives are "A|" and "B".
    QTest::newRow("bar after a quoted bar") << "A\\||B"
                                            << "B" << 1;
    const QString beyond16 = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character in two halves
    // QString stores this character as two 16-bit units. The star must repeat both together;
    // repeating just the second half would not match the name, which has the character twice.
    QTest::newRow("character beyond 16 bits") << "ASRL" + beyond16 + "*"
                                              << "asrl" + beyond16 + beyond16 << 1;
    QTest::newRow("quoted character beyond 16 bits") << "ASRL\\" + beyond16 << "ASRL" + beyond16 << 1;
    // VISA allows an attribute condition in braces after the expression. The matcher answers it as
    // invalid rather than ignoring the condition and returning too many names.
    QTest::newRow("attribute filter") << "?*INSTR{VI_ATTR_SLOT==3}"
                                      << "VXI0::3::INSTR" << -1;
}

// Tests the matcher without a session. searchBadInput shows how viFindRsrc reports an expression
// that yields -1 here: as VI_ERROR_INV_EXPR.
void tst_simsearch::expression()
{
    QFETCH(QString, expression);
    QFETCH(QString, name);
    QFETCH(int, result);
    QCOMPARE(zqsim::matchExpression(expression, name), result);
}

void tst_simsearch::search()
{
    // The socket stands second on purpose: a search for ?*INSTR has to skip it, in the count as
    // well as in the order of the names.
    SIM_LOAD(R"({"resources": [
        {"descriptor": "VXI0::3::INSTR"},
        {"descriptor": "TCPIP0::10.0.0.1::5025::SOCKET"},
        {"descriptor": "ASRL1::INSTR"},
        {"descriptor": "GPIB0::7::INSTR"}]})");
    ViSession rm = 0;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);

    // The count includes the name returned; the rest follow in the file's order.
    ViFindList list = 0;
    ViUInt32 count = 0;
    char desc[VI_FIND_BUFLEN];
    QCOMPARE(viFindRsrc(rm, "?*INSTR", &list, &count, desc), VI_SUCCESS);
    QCOMPARE(count, ViUInt32(3));
    QCOMPARE(QByteArray(desc), QByteArray("VXI0::3::INSTR"));
    QCOMPARE(viFindNext(list, desc), VI_SUCCESS);
    QCOMPARE(QByteArray(desc), QByteArray("ASRL1::INSTR"));
    QCOMPARE(viFindNext(list, desc), VI_SUCCESS);
    QCOMPARE(QByteArray(desc), QByteArray("GPIB0::7::INSTR"));
    // The count of 3 is used up by now: one name came from viFindRsrc and two from viFindNext. The
    // end of the list is reported as "not found".
    QCOMPARE(viFindNext(list, desc), VI_ERROR_RSRC_NFOUND);

    // A closed find list is an invalid object, and so is closing it twice.
    QCOMPARE(viClose(list), VI_SUCCESS);
    QCOMPARE(viFindNext(list, desc), VI_ERROR_INV_OBJECT);
    QCOMPARE(viClose(list), VI_ERROR_INV_OBJECT);

    // Without a find list and a count only the first name comes back.
    QCOMPARE(viFindRsrc(rm, "(GPIB|ASRL)?*", nullptr, nullptr, desc), VI_SUCCESS);
    // The order is that of the system, not that of the alternatives: ASRL1 is listed before
    // GPIB0::7, although GPIB comes first in the expression.
    QCOMPARE(QByteArray(desc), QByteArray("ASRL1::INSTR"));

    // Closing the manager closes its find lists.
    QCOMPARE(viFindRsrc(rm, "?*", &list, &count, desc), VI_SUCCESS);
    QCOMPARE(count, ViUInt32(4));
    // The two open sessions are the manager and the find list, as a find list counts as a session
    // until it is closed.
    QCOMPARE(zqsim::openSessionCount(), 2);
    QCOMPARE(viClose(rm), VI_SUCCESS);
    QCOMPARE(zqsim::openSessionCount(), 0);
    QCOMPARE(viFindNext(list, desc), VI_ERROR_INV_OBJECT);
}

void tst_simsearch::searchEmptySystem()
{
    SIM_LOAD(R"({"resources": []})");
    ViSession rm = 0;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    // The outputs start with values that the call must replace: a search without a result sets the
    // count to 0 and the list to VI_NULL, so a caller has nothing to close.
    ViFindList list = 77;
    ViUInt32 count = 77;
    char desc[VI_FIND_BUFLEN] = "untouched";
    QCOMPARE(viFindRsrc(rm, "?*INSTR", &list, &count, desc), VI_ERROR_RSRC_NFOUND);
    QCOMPARE(count, ViUInt32(0));
    QCOMPARE(list, ViFindList(VI_NULL));
    QCOMPARE(viClose(rm), VI_SUCCESS);
    QCOMPARE(zqsim::openSessionCount(), 0);
}

void tst_simsearch::searchBadInput()
{
    ViSession rm = 0;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    ViFindList list = 0;
    ViUInt32 count = 0;
    char desc[VI_FIND_BUFLEN];
    QCOMPARE(viFindRsrc(rm, "*INSTR", &list, &count, desc), VI_ERROR_INV_EXPR);
    QCOMPARE(viFindRsrc(rm, nullptr, &list, &count, desc), VI_ERROR_INV_EXPR);
    // The buffer for the first name is required, unlike the find list and the count, which
    // search() leaves out without an error.
    QCOMPARE(viFindRsrc(rm, "?*INSTR", &list, &count, nullptr), VI_ERROR_INV_PARAMETER);
    // The manager's number plus 1000 was not handed out by any open, so it stands for an unknown
    // session.
    QCOMPARE(viFindRsrc(rm + 1000, "?*INSTR", &list, &count, desc), VI_ERROR_INV_OBJECT);
    QCOMPARE(viFindNext(rm, desc), VI_ERROR_INV_OBJECT); // a manager is not a find list
    QCOMPARE(viOpenDefaultRM(nullptr), VI_ERROR_INV_PARAMETER);
    QCOMPARE(viClose(rm), VI_SUCCESS);
    QCOMPARE(viClose(rm), VI_ERROR_INV_OBJECT);
    QCOMPARE(viFindRsrc(rm, "?*INSTR", &list, &count, desc), VI_ERROR_INV_OBJECT);
    QCOMPARE(zqsim::openSessionCount(), 0);
}

// The class with Q_OBJECT is defined in a .cpp file, so the .moc file has to be included after it;
// without it the meta-object code would be missing when the test is linked.
ZQ_TEST_MAIN(tst_simsearch)
#include "tst_simsearch.moc"
