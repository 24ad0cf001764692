// The 7260 card description: hardware codes, texts, and the driver operations against the
// simulated system.
#include "zq7260fp_fc.h"
#include "zqsim.h"
#include "zqtest.h"

#include <visa.h>
#include <zq7260.h>

#include <cstring>
#include <memory>

class tst_cardDescription : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void isSupportedOnlyForItsCode();
    void modelAndTexts();
    void driverRevision();
    void errorText_data();
    void errorText();
    void openKeepsCopiesAndOpens();
    void openPassesNumberAndFlags_data();
    void openPassesNumberAndFlags();
    void openCutsStoredDescriptorOnly();
    void openRefusesNullArguments_data();
    void openRefusesNullArguments();
};

namespace {

// A location record as the connection workflow hands it over: the card number first, then
// the rest of the selection.
std::unique_ptr<ViInt16[]> numbers(ViInt16 first)
{
    // The caller owns the array through the returned pointer and passes it on with get(), so it
    // has to outlive the call to open().
    std::unique_ptr<ViInt16[]> list(new ViInt16[zq5500fp_genFC::FcNumberCount]);
    for (int i = 0; i < zq5500fp_genFC::FcNumberCount; ++i)
        list[i] = ViInt16(1000 + i);
    // The other entries stay at 1001, 1002 and so on. As they all differ, a copy that drops or
    // shifts entries is caught by memcmp.
    list[0] = first;
    return list;
}

} // namespace

void tst_cardDescription::init()
{
    // The built-in default system: a 7260 in FC 1 of "VXI0::3::INSTR", another model in FC 2.
    zqsim::reset();
    // A fault in the default system is reported here and not as a puzzling failure in one of the
    // tests.
    QVERIFY(zqsim::systemError().isEmpty());
}

void tst_cardDescription::isSupportedOnlyForItsCode()
{
    const zq7260_fc fc;
    // The counter is an int because a 16-bit one would wrap from 0xFFFF to 0 and the loop would
    // never end.
    for (int code = 0; code <= 0xFFFF; ++code) {
        if (fc.isSupported(ViUInt16(code)) != (code == 0xC61E))
            QFAIL(qPrintable(QStringLiteral("isSupported(0x%1)").arg(code, 4, 16, QLatin1Char('0'))));
    }
}

void tst_cardDescription::modelAndTexts()
{
    const zq7260_fc fc;
    QCOMPARE(fc.model, 0x7260);
    QCOMPARE(fc.modelText(), QStringLiteral("7260"));
    QCOMPARE(fc.description(), QStringLiteral("24-Channel Enhanced ADC Function Card"));
    QCOMPARE(fc.version(), QStringLiteral("4.3.1.8450"));
    QVERIFY(!fc.copyright().isEmpty());
    QVERIFY(!fc.copyright().contains(QLatin1Char('\n')));
    // Until the first open() the stored descriptor is empty and the numbers are zero.
    QCOMPARE(fc.descriptor[0], '\0');
    for (const ViInt16 n : fc.fcNumber)
        QCOMPARE(n, ViInt16(0));
}

void tst_cardDescription::driverRevision()
{
    const zq7260_fc fc;
    // Starts out zeroed, so the check for a non-empty text below fails if the query writes
    // nothing.
    ViChar expected[zq7260_REVISION_BUFLEN] = {};
    zq7260_revision_query(VI_NULL, expected, nullptr);
    QVERIFY(expected[0] != '\0');
    // Compared with what the driver says at run time, so a changed revision text needs no change
    // here.
    QCOMPARE(fc.driverRevision(), QString::fromLocal8Bit(expected));
}

void tst_cardDescription::errorText_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("known");

    QTest::newRow("driver's own") << int(zq7260_ERROR_NO_CARD) << true;
    QTest::newRow("VISA's") << int(VI_ERROR_RSRC_NFOUND) << true;
    QTest::newRow("unknown") << 12345 << false;
}

void tst_cardDescription::errorText()
{
    QFETCH(int, status);
    QFETCH(bool, known);

    const zq7260_fc fc;
    ViChar message[zq7260_ERROR_MESSAGE_BUFLEN] = {};
    // The driver is asked directly first. This checks the row's flag and supplies the text that
    // fc.errorText() must return.
    const ViStatus result = zq7260_error_message(VI_NULL, status, message);
    QCOMPARE(result == VI_SUCCESS, known);
    if (known) {
        QVERIFY(message[0] != '\0');
        QCOMPARE(fc.errorText(status), QString::fromLocal8Bit(message));
    } else {
        // For an unknown status the description gives an empty text and does not pass on a message
        // of its own.
        QCOMPARE(fc.errorText(status), QString());
    }
}

void tst_cardDescription::openKeepsCopiesAndOpens()
{
    zq7260_fc fc;
    const auto list = numbers(1);
    ViSession vi = 0;
    QCOMPARE(fc.open("VXI0::3::INSTR", list.get(), 1, 1, &vi), ViStatus(VI_SUCCESS));
    QVERIFY(vi != 0);
    QCOMPARE(QByteArray(fc.descriptor), QByteArray("VXI0::3::INSTR"));
    QCOMPARE(std::memcmp(fc.fcNumber, list.get(), sizeof fc.fcNumber), 0);
    // Closed before the second attempt, which uses the same carrier.
    QCOMPARE(fc.close(vi), ViStatus(VI_SUCCESS));

    // The copies follow the last call, also a failing one: FC 2 of that carrier holds another model.
    const auto other = numbers(2);
    ViSession second = 0;
    // VISA errors are negative and warnings positive, so this accepts any error but no warning.
    QVERIFY(fc.open("VXI0::3::INSTR", other.get(), 1, 1, &second) < 0);
    QCOMPARE(fc.fcNumber[0], ViInt16(2));
}

void tst_cardDescription::openPassesNumberAndFlags_data()
{
    QTest::addColumn<int>("fcNumber");
    QTest::addColumn<int>("flag1");
    QTest::addColumn<int>("flag2");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("textNames");

    QTest::newRow("the 7260") << 1 << 1 << 1 << int(VI_SUCCESS) << QString();
    QTest::newRow("flags 0 and 0") << 1 << 0 << 0 << int(VI_SUCCESS) << QString();
    QTest::newRow("another model") << 2 << 1 << 1 << int(zq7260_ERROR_NO_CARD) << "another model";
    // The value 2 is out of range for either flag. Giving it to one flag at a time, and looking
    // for that flag's name in the text, shows a swapped order, which the status alone would not.
    QTest::newRow("first flag is the ID query") << 1 << 2 << 1 << int(zq7260_ERROR_PARAMETER_RANGE) << "ID query flag";
    QTest::newRow("second flag is the reset") << 1 << 1 << 2 << int(zq7260_ERROR_PARAMETER_RANGE) << "reset flag";
}

void tst_cardDescription::openPassesNumberAndFlags()
{
    QFETCH(int, fcNumber);
    QFETCH(int, flag1);
    QFETCH(int, flag2);
    QFETCH(int, status);
    QFETCH(QString, textNames);

    zq7260_fc fc;
    const auto list = numbers(ViInt16(fcNumber));
    ViSession vi = 0;
    QCOMPARE(fc.open("VXI0::3::INSTR", list.get(), ViUInt16(flag1), ViUInt16(flag2), &vi), ViStatus(status));
    if (status == VI_SUCCESS) {
        // The card's state is read from the simulator, so the session is known to be on the
        // requested FC number, and close() is seen to release it.
        QVERIFY(zqsim::cardState(QStringLiteral("VXI0::3::INSTR"), fcNumber).sessionOpen);
        QCOMPARE(fc.close(vi), ViStatus(VI_SUCCESS));
        QVERIFY(!zqsim::cardState(QStringLiteral("VXI0::3::INSTR"), fcNumber).sessionOpen);
    } else {
        QVERIFY2(fc.errorText(status).contains(textNames), qPrintable(fc.errorText(status)));
    }
}

void tst_cardDescription::openCutsStoredDescriptorOnly()
{
    // A descriptor far longer than the stored copy: the copy keeps its first 2047 characters, and
    // the driver is called once, with the caller's whole text (which it refuses as too long, as
    // it refuses the same text given to it directly).
    zq7260_fc fc;
    QByteArray whole(3000, 'x');
    // Replaces 14 characters by 14, so the length stays at 3000.
    whole.replace(0, 14, "VXI0::3::INSTR");
    // Marks the cut: index 2046 holds the last of the 2047 characters kept and index 2047 the
    // first one dropped.
    whole[2046] = 'A';
    whole[2047] = 'B';
    const auto list = numbers(1);
    ViSession vi = 0;
    zqsim::resetCallCounts();
    const ViStatus status = fc.open(whole.constData(), list.get(), 1, 1, &vi);
    // Has to be read before the direct zq7260_init() below, which would raise the count to 2.
    QCOMPARE(zqsim::callCount("zq7260_init"), 1);
    QCOMPARE(std::strlen(fc.descriptor), size_t(zq5500fp_genFC::DescriptorSize - 1));
    QCOMPARE(QByteArray(fc.descriptor), whole.left(zq5500fp_genFC::DescriptorSize - 1));
    QCOMPARE(fc.descriptor[2046], 'A');
    QCOMPARE(std::memcmp(fc.fcNumber, list.get(), sizeof fc.fcNumber), 0);

    ViSession direct = 0;
    // The same text, number and flags as in the call through `fc`, so equal results show that the
    // driver received the uncut descriptor.
    QCOMPARE(status, zq7260_init(whole.constData(), 1, 1, 1, &direct));
    QCOMPARE(status, ViStatus(VI_ERROR_INV_RSRC_NAME));

    // Exactly 2047 characters fit whole.
    const QByteArray fits = whole.left(zq5500fp_genFC::DescriptorSize - 1);
    // The result is ignored, as only the stored copy matters here.
    fc.open(fits.constData(), list.get(), 1, 1, &vi);
    QCOMPARE(QByteArray(fc.descriptor), fits);
}

void tst_cardDescription::openRefusesNullArguments_data()
{
    QTest::addColumn<bool>("nullDescriptor");
    QTest::addColumn<bool>("nullNumbers");

    QTest::newRow("descriptor") << true << false;
    QTest::newRow("numbers") << false << true;
    QTest::newRow("both") << true << true;
}

void tst_cardDescription::openRefusesNullArguments()
{
    QFETCH(bool, nullDescriptor);
    QFETCH(bool, nullNumbers);

    zq7260_fc fc;
    const auto first = numbers(1);
    ViSession vi = 0;
    // A successful call first, so that the stored copies hold known values which the refused call
    // could spoil.
    QCOMPARE(fc.open("VXI0::3::INSTR", first.get(), 1, 1, &vi), ViStatus(VI_SUCCESS));
    QCOMPARE(fc.close(vi), ViStatus(VI_SUCCESS));
    // Without this the successful open() above would still be counted and the check for 0 calls
    // would fail.
    zqsim::resetCallCounts();

    // The number 7 and the GPIB descriptor both differ from what is stored. In the rows with one
    // null argument, storing the other, valid one would therefore be noticed.
    const auto list = numbers(7);
    ViSession untouched = 0;
    QCOMPARE(
        fc.open(nullDescriptor ? nullptr : "GPIB0::7::INSTR", nullNumbers ? nullptr : list.get(), 1, 1, &untouched),
        ViStatus(zq7260_ERROR_NULL_POINTER));
    QCOMPARE(untouched, ViSession(0));
    // Zero is expected only because the first session was closed above.
    QCOMPARE(zqsim::openSessionCount(), 0);
    QCOMPARE(zqsim::callCount("zq7260_init"), 0);
    // Nothing of the refused call is kept.
    QCOMPARE(QByteArray(fc.descriptor), QByteArray("VXI0::3::INSTR"));
    QCOMPARE(fc.fcNumber[0], ViInt16(1));
}

ZQ_TEST_MAIN(tst_cardDescription)
#include "tst_cardDescription.moc"
