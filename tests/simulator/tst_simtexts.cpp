// Error and revision texts: which operation knows which status, what is left alone for unknown
// statuses, and that no text runs past the buffer its contract gives.
#include "simtest.h"

#include <zqtest.h>

#include <QSet>

#include <cstring>

namespace {

// A buffer with a guard area behind the part the callee may use.
struct Guarded
{
    // In the initialiser list `size` is the parameter, not the member, so the buffer does not
    // depend on the member declared after it. The '#' fill has two uses: behind `size` it is the
    // guard, and inside the usable part it shows what the callee never wrote.
    explicit Guarded(int size)
        : bytes(size + 64, '#')
        , size(size)
    { }
    char *data() { return bytes.data(); }
    // The guard starts at index `size`, so even a lone terminator written one byte too far is
    // noticed. Up to 64 bytes of overrun stay inside the allocation and can be reported as a test
    // failure.
    bool guardIntact() const { return bytes.mid(size) == QByteArray(64, '#'); }
    // The search for the terminator stops at `size`. A callee that fills 1024 bytes without
    // terminating them gives a text of 1024 bytes, where a correct one gives at most 1023, and the
    // guard never becomes part of the text.
    QByteArray text() const { return QByteArray(bytes.constData(), int(qstrnlen(bytes.constData(), uint(size)))); }
    QByteArray bytes;
    int size;
};

} // namespace

class tst_simtexts : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so a system loaded by one
    // test, or the error of a refused one, does not reach the next.
    void init() { zqsim::reset(); }

    void statusTexts_data();
    void statusTexts();
    void textsDiffer();
    void unknownStatus();
    void longTextsAreCut();
    void revisions();
    void attributeTextFillsItsBuffer();
};

// Each row gives a status, whether the driver and the library must know it, and words its text has
// to contain. A false flag is an expectation too: that operation must refuse the status.
void tst_simtexts::statusTexts_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("driver");
    QTest::addColumn<bool>("library");
    QTest::addColumn<QString>("words"); // something the text must say

    // Lets the rows read as "known to both". Such rows also make statusTexts() compare the two
    // texts with each other.
    const bool both = true;
    QTest::newRow("VI_SUCCESS") << int(VI_SUCCESS) << both << both << "success";
    QTest::newRow("VI_ERROR_SYSTEM_ERROR") << int(VI_ERROR_SYSTEM_ERROR) << both << both << "system error";
    QTest::newRow("VI_ERROR_INV_OBJECT") << int(VI_ERROR_INV_OBJECT) << both << both << "session";
    QTest::newRow("VI_ERROR_RSRC_LOCKED") << int(VI_ERROR_RSRC_LOCKED) << both << both << "locked";
    QTest::newRow("VI_ERROR_INV_EXPR") << int(VI_ERROR_INV_EXPR) << both << both << "search expression";
    QTest::newRow("VI_ERROR_RSRC_NFOUND") << int(VI_ERROR_RSRC_NFOUND) << both << both << "not found";
    QTest::newRow("VI_ERROR_INV_RSRC_NAME") << int(VI_ERROR_INV_RSRC_NAME) << both << both << "descriptor";
    QTest::newRow("VI_ERROR_INV_ACC_MODE") << int(VI_ERROR_INV_ACC_MODE) << both << both << "access mode";
    QTest::newRow("VI_ERROR_TMO") << int(VI_ERROR_TMO) << both << both << "Timeout";
    QTest::newRow("VI_ERROR_NSUP_ATTR") << int(VI_ERROR_NSUP_ATTR) << both << both << "attribute";
    QTest::newRow("VI_ERROR_ALLOC") << int(VI_ERROR_ALLOC) << both << both << "memory";
    QTest::newRow("VI_ERROR_NSUP_OPER") << int(VI_ERROR_NSUP_OPER) << both << both << "operation";
    QTest::newRow("VI_ERROR_RSRC_BUSY") << int(VI_ERROR_RSRC_BUSY) << both << both << "busy";
    QTest::newRow("VI_ERROR_INV_PARAMETER") << int(VI_ERROR_INV_PARAMETER) << both << both << "parameter";
    QTest::newRow("VI_ERROR_LIBRARY_NFOUND") << int(VI_ERROR_LIBRARY_NFOUND) << both << both << "library";
    QTest::newRow("VI_ERROR_CONN_LOST") << int(VI_ERROR_CONN_LOST) << both << both << "connection";
    QTest::newRow("VI_SUCCESS_MAX_CNT") << int(VI_SUCCESS_MAX_CNT) << both << both << "Completed";
    QTest::newRow("VI_WARN_NSUP_ATTR_STATE") << int(VI_WARN_NSUP_ATTR_STATE) << both << both << "attribute state";
    // From here on come the driver's own statuses, which the library must refuse.
    // zq7260_ERROR_SIM_SYSTEM is the exception among them: longTextsAreCut() asks both operations
    // for its text.
    QTest::newRow("zq7260_ERROR_PARAMETER_RANGE")
        << int(zq7260_ERROR_PARAMETER_RANGE) << true << false << "out of range";
    QTest::newRow("zq7260_ERROR_NO_CARD") << int(zq7260_ERROR_NO_CARD) << true << false << "No Zentrix 7260";
    QTest::newRow("zq7260_ERROR_CARD_BUSY") << int(zq7260_ERROR_CARD_BUSY) << true << false << "another session";
    QTest::newRow("zq7260_ERROR_NOT_STARTED") << int(zq7260_ERROR_NOT_STARTED) << true << false << "No acquisition";
    QTest::newRow("zq7260_ERROR_FIFO_OVERFLOW") << int(zq7260_ERROR_FIFO_OVERFLOW) << true << false << "FIFO";
    QTest::newRow("zq7260_ERROR_DAQ_RUNNING") << int(zq7260_ERROR_DAQ_RUNNING) << true << false << "running";
    QTest::newRow("zq7260_ERROR_SIM_SYSTEM") << int(zq7260_ERROR_SIM_SYSTEM) << both << both << "simulated system";
    QTest::newRow("zq7260_ERROR_NULL_POINTER") << int(zq7260_ERROR_NULL_POINTER) << true << false << "pointer";
    QTest::newRow("zq7260_WARN_VALUE_ADJUSTED") << int(zq7260_WARN_VALUE_ADJUSTED) << true << false << "grid";
    // The library's own statuses, which the driver must refuse.
    QTest::newRow("zq5500_ERROR_NOT_CARRIER") << int(zq5500_ERROR_NOT_CARRIER) << false << true << "not a carrier";
    QTest::newRow("zq5500_ERROR_NULL_POINTER") << int(zq5500_ERROR_NULL_POINTER) << false << true << "pointer";
    QTest::newRow("zq5500_ERROR_NOT_ALLOCATED")
        << int(zq5500_ERROR_NOT_ALLOCATED) << false << true << "nothing to release";
    // This status has a text of its own and asking for it succeeds. That differs from
    // unknownStatus(), where the same value is the result of asking for some other status.
    QTest::newRow("zq5500_ERROR_UNKNOWN_STATUS") << int(zq5500_ERROR_UNKNOWN_STATUS) << false << true << "No text";
}

void tst_simtexts::statusTexts()
{
    QFETCH(int, status);
    QFETCH(bool, driver);
    QFETCH(bool, library);
    QFETCH(QString, words);

    Guarded fromDriver(zq7260_ERROR_MESSAGE_BUFLEN);
    // Comparing the outcome with the flag tests both directions: a status that should be known but
    // is refused fails, and so does one that should be refused but is answered.
    QCOMPARE(zq7260_error_message(VI_NULL, status, fromDriver.data()) == VI_SUCCESS, driver);
    Guarded fromLibrary(zq5500_ERROR_MESSAGE_BUFLEN);
    QCOMPARE(zq5500_errorMessage(status, fromLibrary.data()) == VI_SUCCESS, library);
    // Each row sets at least one flag, so the chosen buffer is one that must have been filled.
    // When both are set the driver's is enough, because the last check demands equal texts.
    const Guarded &known = driver ? fromDriver : fromLibrary;
    QVERIFY2(QString::fromUtf8(known.text()).contains(words, Qt::CaseInsensitive), known.text().constData());
    // Both guards count in every row, also that of the operation which refused the status.
    QVERIFY(fromDriver.guardIntact() && fromLibrary.guardIntact());
    if (driver && library)
        QCOMPARE(fromDriver.text(), fromLibrary.text());
}

void tst_simtexts::textsDiffer()
{
    // VI_SUCCESS, zq5500_ERROR_NULL_POINTER and zq5500_ERROR_UNKNOWN_STATUS have rows in
    // statusTexts_data() but are not listed here, so nothing is demanded of their texts. A new
    // status with a text of its own has to be added by hand.
    const ViStatus statuses[] = {
        VI_ERROR_SYSTEM_ERROR,     VI_ERROR_INV_OBJECT,
        VI_ERROR_RSRC_LOCKED,      VI_ERROR_INV_EXPR,
        VI_ERROR_RSRC_NFOUND,      VI_ERROR_INV_RSRC_NAME,
        VI_ERROR_INV_ACC_MODE,     VI_ERROR_TMO,
        VI_ERROR_NSUP_ATTR,        VI_ERROR_ALLOC,
        VI_ERROR_NSUP_OPER,        VI_ERROR_RSRC_BUSY,
        VI_ERROR_INV_PARAMETER,    VI_ERROR_LIBRARY_NFOUND,
        VI_ERROR_CONN_LOST,        VI_SUCCESS_MAX_CNT,
        VI_WARN_NSUP_ATTR_STATE,   zq7260_ERROR_PARAMETER_RANGE,
        zq7260_ERROR_NO_CARD,      zq7260_ERROR_CARD_BUSY,
        zq7260_ERROR_NOT_STARTED,  zq7260_ERROR_FIFO_OVERFLOW,
        zq7260_ERROR_DAQ_RUNNING,  zq7260_ERROR_SIM_SYSTEM,
        zq7260_ERROR_NULL_POINTER, zq7260_WARN_VALUE_ADJUSTED,
        zq5500_ERROR_NOT_CARRIER,  zq5500_ERROR_NOT_ALLOCATED,
    };
    // Equal texts collapse into one entry of the set. With the 28 statuses listed, a single shared
    // text leaves 27 entries and the comparison below fails.
    QSet<QString> texts;
    for (const ViStatus status : statuses)
        texts.insert(zqtest::errorText(status));
    QCOMPARE(texts.size(), int(sizeof statuses / sizeof statuses[0]));
}

void tst_simtexts::unknownStatus()
{
    // The driver leaves the buffer as it was, so that the library is asked.
    Guarded buffer(zq7260_ERROR_MESSAGE_BUFLEN);
    QVERIFY(zq7260_error_message(VI_NULL, -1074001000, buffer.data()) != VI_SUCCESS);
    // The whole array is compared, guard included, so an empty text would fail as well: its
    // terminator would replace the first '#'.
    QCOMPARE(buffer.bytes, QByteArray(zq7260_ERROR_MESSAGE_BUFLEN + 64, '#'));
    // A positive number takes the range of warnings, the one before that of errors. The buffer can
    // be used again because the comparison above has just shown it unchanged.
    QVERIFY(zq7260_error_message(VI_NULL, 12345, buffer.data()) != VI_SUCCESS);
    QCOMPARE(buffer.bytes, QByteArray(zq7260_ERROR_MESSAGE_BUFLEN + 64, '#'));

    // The library reports that it has none, still writing the number for the user to look up.
    char text[zq5500_ERROR_MESSAGE_BUFLEN];
    QCOMPARE(zq5500_errorMessage(-1074001000, text), zq5500_ERROR_UNKNOWN_STATUS);
    // The hexadecimal form is the same 32 bits read as unsigned: 4294967296 - 1074001000 =
    // 3220966296, which is 0xBFFC0B98.
    QCOMPARE(QByteArray(text), QByteArray("Unknown status -1074001000 (0xBFFC0B98)"));
}

void tst_simtexts::longTextsAreCut()
{
    // A system error longer than the text buffers, in characters of two bytes each (a key of
    // 1000 bytes: YAML allows no longer one).
    const QByteArray longKey = QString(500, QChar(0xE9)).toUtf8();
    // Loading fails on the unknown key, and the failure remains as the system error that
    // zq7260_ERROR_SIM_SYSTEM reports below. The key is quoted in that error, which makes it long
    // enough to be cut.
    QVERIFY(!zqsim::loadSystemFromText("{\"resources\": [], \"" + longKey + "\": 1}"));
    // The driver and the library each have to cut the text, so both go through the same checks.
    for (const bool driver : {true, false}) {
        Guarded buffer(1024);
        const ViStatus status = driver ? zq7260_error_message(VI_NULL, zq7260_ERROR_SIM_SYSTEM, buffer.data())
                                       : zq5500_errorMessage(zq7260_ERROR_SIM_SYSTEM, buffer.data());
        QCOMPARE(status, VI_SUCCESS);
        QVERIFY(buffer.guardIntact());
        const QByteArray text = buffer.text();
        // One of the 1024 bytes is the terminator, which leaves 1023. If the last of them would be
        // the first half of a two-byte character, that byte has to go too, leaving 1022. Which of
        // the two applies depends on whether the number of single-byte characters before the key
        // is odd or even.
        QVERIFY(text.size() == 1023 || text.size() == 1022); // cut whole characters only
        // Decoding half a character yields the replacement character, so a cut in the middle of
        // one shows up here.
        QVERIFY(!QString::fromUtf8(text).contains(QChar::ReplacementCharacter));
        // The cut takes the end and keeps the place and kind of the error. Column 19 is the
        // opening quote of the long key, after the 18 characters of {"resources": [], and a space.
        QVERIFY(text.startsWith("The simulated system is unusable: (text):1:19: unknown key"));
    }
}

void tst_simtexts::revisions()
{
    // Both texts must come back whole. With the terminator they need 64 and 256 bytes, and the
    // guards show whether that byte still lies inside the buffer.
    const QByteArray driver(63, 'd'), library(255, 'l');
    SIM_LOAD("{\"driverRevision\": \"" + driver + "\", \"libRevision\": \"" + library
             + "\", \"resources\": ["
               "{\"descriptor\": \"VXI0::1::INSTR\", \"carrier\": {\"model\": 1, \"slots\": [\"0xC61E\"]}}]}");
    Guarded d(zq7260_REVISION_BUFLEN), instrument(zq7260_REVISION_BUFLEN);
    QCOMPARE(zq7260_revision_query(VI_NULL, d.data(), instrument.data()), VI_SUCCESS);
    QCOMPARE(d.text(), driver);
    QVERIFY(d.guardIntact());
    // An empty text means that a terminator was written. An untouched buffer would read as a run
    // of '#'.
    QCOMPARE(instrument.text(), QByteArray()); // no instrument without a session
    zqtest::Card card("VXI0::1::INSTR", 1);
    QCOMPARE(zq7260_revision_query(card.vi, d.data(), instrument.data()), VI_SUCCESS);
    // The loaded system sets only the driver and library revisions, so the instrument's stays at
    // its own value.
    QCOMPARE(instrument.text(), QByteArray("1.2 (simulated)"));
    Guarded l(zq5500_REVISION_BUFLEN);
    QCOMPARE(zq5500_getLibRevision(l.data()), VI_SUCCESS);
    QCOMPARE(l.text(), library);
    QVERIFY(l.guardIntact());

    // The defaults.
    zqsim::reset();
    // The instrument buffer may be null when only the driver's revision is wanted. `d` still holds
    // the 63 letters from above, so the next line also shows that the shorter text is terminated.
    QCOMPARE(zq7260_revision_query(VI_NULL, d.data(), nullptr), VI_SUCCESS);
    QCOMPARE(d.text(), QByteArray("zq7260 driver 4.3.1 (simulated)"));
    QCOMPARE(zq5500_getLibRevision(l.data()), VI_SUCCESS);
    QCOMPARE(l.text(), QByteArray("zq5500 common library 3.2.0 (simulated)"));
}

void tst_simtexts::attributeTextFillsItsBuffer()
{
    // VI_FIND_BUFLEN is 256, so 255 characters and the terminator fill the buffer exactly.
    const QByteArray address(255, 'a');
    SIM_LOAD("{\"resources\": [{\"descriptor\": \"TCPIP0::h::inst0::INSTR\", \"address\": \"" + address + "\"}]}");
    ViSession rm = 0, vi = 0;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    QCOMPARE(viOpen(rm, "TCPIP0::h::inst0::INSTR", VI_NULL, 0, &vi), VI_SUCCESS);
    Guarded buffer(VI_FIND_BUFLEN);
    QCOMPARE(viGetAttribute(vi, VI_ATTR_TCPIP_ADDR, buffer.data()), VI_SUCCESS);
    QCOMPARE(buffer.text(), address);
    // Index 255 is the last byte the callee may use; the guard begins at 256.
    QCOMPARE(buffer.bytes.at(255), '\0');
    QVERIFY(buffer.guardIntact());
    // Closing the resource manager session also closes the sessions opened through it, so `vi`
    // needs no call of its own.
    QCOMPARE(viClose(rm), VI_SUCCESS);

    // One character more is refused when the system is loaded, so an address that does not fit
    // never gets as far as viGetAttribute().
    QVERIFY(!zqsim::loadSystemFromText("{\"resources\": [{\"descriptor\": \"TCPIP0::h::inst0::INSTR\", \"address\": \""
                                       + address + "a\"}]}"));
    QVERIFY(zqsim::systemError().contains("\"address\" is longer than 255 bytes"));
}

ZQ_TEST_MAIN(tst_simtexts)
#include "tst_simtexts.moc"
