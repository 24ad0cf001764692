// The widget-free part of the numeric control: reading construction formats, the printf formats
// built from them, the bounded texts, the integer input patterns and the reading of typed text.
#include "zqtest.h"

#include "intxxl_tostring.h"

#include <zq5500fp_digitCtrl_format.h>

#include <QtTest>

#include <cmath>
#include <limits>

using namespace zq5500fp_digitFormat;

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first, so a new test needs the pair under matching names. The rows made there reach the test
// through QFETCH, and QTEST compares a result with the column it names. Parsing comes first, since
// the tests of built formats and of formatted texts feed the result of parse() into
// PrintfFormat::build().
class tst_digitformat : public QObject
{
    Q_OBJECT

private slots:
    void parseFormat_data();
    void parseFormat();
    void builtFormatHoldsOneConversion_data();
    void builtFormatHoldsOneConversion();
    void textsFitTheBuffer_data();
    void textsFitTheBuffer();
    void inputPattern_data();
    void inputPattern();
    void readInteger_data();
    void readInteger();
};

// The rows fix how absent parts are reported: flag 0, width -1 and precision -1. The bool tells
// whether the control holds an integer, which decides the conversion when the text has no '%'.
void tst_digitformat::parseFormat_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("integer");
    QTest::addColumn<int>("flag");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("conversion");

    QTest::newRow("%.3e") << QByteArray("%.3e") << false << 0 << -1 << 3 << int('e');
    QTest::newRow("%+8.2f") << QByteArray("%+8.2f") << false << int('+') << 8 << 2 << int('f');
    QTest::newRow("% 5g") << QByteArray("% 5g") << false << int(' ') << 5 << -1 << int('g');
    // The minus is not reported as a flag; it makes the width negative, so "%-6.1E" gives flag 0
    // and width -6.
    QTest::newRow("left-justified") << QByteArray("%-6.1E") << false << 0 << -6 << 1 << int('E');
    // The first blank or plus after '%' is the flag, and further blanks are skipped: "%+  7x"
    // still has width 7.
    QTest::newRow("blanks before width") << QByteArray("%+  7x") << true << int('+') << 7 << -1 << int('x');
    QTest::newRow("dot without precision") << QByteArray("%.e") << false << 0 << -1 << -1 << int('e');
    // A negative precision counts as absent, as it does for printf, so the result is -1 and not
    // -3.
    QTest::newRow("negative precision") << QByteArray("%.-3e") << false << 0 << -1 << -1 << int('e');
    QTest::newRow("huge width and precision")
        << QByteArray("%999999.999999e") << false << 0 << maxWidth << maxPrecision << int('e');
    // The 23 digits do not fit an int, so the number must be limited while it is read; converting
    // first and cutting afterwards would overflow.
    QTest::newRow("width past int") << QByteArray("%99999999999999999999999d") << true << 0 << maxWidth << -1
                                    << int('d');
    // Length modifiers are not skipped: 'l' itself is reported as the conversion. That does no
    // harm to the built format, which takes its conversion from the table row.
    QTest::newRow("length modifier") << QByteArray("%5.2lf") << false << 0 << 5 << 2 << int('l');
    // A '%' with nothing behind it gives conversion 0, unlike a text without '%', which falls back
    // to 'g' or 'd'.
    QTest::newRow("percent only") << QByteArray("%") << true << 0 << -1 << -1 << 0;
    QTest::newRow("no percent, floating") << QByteArray("abc") << false << 0 << -1 << -1 << int('g');
    QTest::newRow("no percent, integer") << QByteArray("abc") << true << 0 << -1 << -1 << int('d');
    QTest::newRow("empty") << QByteArray("") << false << 0 << -1 << -1 << int('g');
    // Only 255 characters after '%' are read: the conversion behind them is never reached.
    QTest::newRow("longer than 255") << (QByteArray("%") + QByteArray(300, '7') + "e") << false << 0 << maxWidth << -1
                                     << 0;
    // 254 digits and the 'x' make exactly 255 characters after '%', so the conversion is the last
    // character still read.
    QTest::newRow("conversion at 255") << (QByteArray("%") + QByteArray(254, '1') + "x") << true << 0 << maxWidth << -1
                                       << int('x');
}

void tst_digitformat::parseFormat()
{
    QFETCH(QByteArray, format);
    QFETCH(bool, integer);
    const FormatParts parts = zq5500fp_digitFormat::parse(format.constData(), integer);
    // The characters are widened to int because QTEST needs the type of the column, and 0 stands
    // for "none".
    QTEST(int(parts.flagChar), "flag");
    QTEST(parts.width, "width");
    QTEST(parts.precision, "precision");
    QTEST(int(parts.conversion), "conversion");
}

// The column "row" is an index into formatTable, so reordering that table breaks these rows: 0 is
// decimal, 3 upper-case hexadecimal, 4 octal, 5 binary, 6 to 8 are 'f', 'g' and 'e'.
void tst_digitformat::builtFormatHoldsOneConversion_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("printf");

    QTest::newRow("exponent") << QByteArray("%.3e") << 8 << QByteArray("%.3e");
    QTest::newRow("float, flag and width") << QByteArray("%+8.2f") << 6 << QByteArray("%+8.2f");
    QTest::newRow("cut") << QByteArray("%999999.999999e") << 8 << QByteArray("%255.247e");
    // An 'n' passed on to printf would make it write through a pointer argument; the row's 'g'
    // replaces it while width 5 and precision 2 are kept.
    QTest::newRow("the row's conversion, not the text's") << QByteArray("%5.2n") << 7 << QByteArray("%5.2g");
    QTest::newRow("decimal") << QByteArray("%+d") << 0 << QByteArray("%+lld");
    // The zero in "%08X" is read as part of the width and not as a flag, so it is gone from the
    // result. Integer rows get "ll", which means the argument must be a long long.
    QTest::newRow("hexadecimal upper") << QByteArray("%08X") << 3 << QByteArray("%8llX");
    QTest::newRow("octal with precision") << QByteArray("%.4o") << 4 << QByteArray("%.4llo");
    // An empty text means that there is no printf format for this row.
    QTest::newRow("binary has none") << QByteArray("%8b") << 5 << QByteArray("");
}

void tst_digitformat::builtFormatHoldsOneConversion()
{
    QFETCH(QByteArray, format);
    QFETCH(int, row);
    // Radix 0 marks the floating rows of the table.
    const bool integer = formatTable[row].radix != 0;
    const PrintfFormat built =
        PrintfFormat::build(zq5500fp_digitFormat::parse(format.constData(), integer), formatTable[row], integer);
    QTEST(QByteArray(built.text()), "printf");
    // A floating format never takes an integer row and the other way round.
    QVERIFY(PrintfFormat::build(FormatParts(), formatTable[row], !integer).isEmpty());
}

void tst_digitformat::textsFitTheBuffer_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("%.3e") << QByteArray("%.3e") << 0.00123 << QStringLiteral("1.230e-03");
    QTest::newRow("nan") << QByteArray("%.3e") << std::numeric_limits<double>::quiet_NaN() << QStringLiteral("nan");
    QTest::newRow("inf") << QByteArray("%.3e") << -std::numeric_limits<double>::infinity() << QStringLiteral("-inf");
    // "%f" of a huge number cannot fit 255 characters; it shows the exact short form instead
    // of a cut text that would read back as another number.
    QTest::newRow("%f of 1e300") << QByteArray("%.3f") << 1e300 << QStringLiteral("1.0000000000000001e+300");
    QTest::newRow("%f of -max") << QByteArray("%f") << -std::numeric_limits<double>::max()
                                << QStringLiteral("-1.7976931348623157e+308");
}

void tst_digitformat::textsFitTheBuffer()
{
    QFETCH(QByteArray, format);
    QFETCH(double, value);
    // Picks the table row that matches the format's last letter, because build() ignores the
    // letter in the text; only 'f' and 'e' formats fit here.
    const int row = format.endsWith('f') ? 6 : 8;
    const PrintfFormat built =
        PrintfFormat::build(zq5500fp_digitFormat::parse(format.constData(), false), formatTable[row], false);
    QTEST(formatDouble(built, value), "text");

    // The largest width and precision still fit, and the text reads back as the value.
    const PrintfFormat widest =
        PrintfFormat::build(zq5500fp_digitFormat::parse("%+999999.999999e", false), formatTable[8], false);
    // With precision 247, a sign, one digit, the point and an exponent such as "e+308" add 8
    // characters: 255 in all, the full width. -1/3 has the shorter "e-01" and gets one leading
    // blank, so readDouble() must accept padding too.
    for (const double v :
         {-std::numeric_limits<double>::max(), -1.0 / 3.0, std::numeric_limits<double>::denorm_min()}) {
        const QString text = formatDouble(widest, v);
        QCOMPARE(text.size(), maxWidth);
        double back = 0.0;
        QVERIFY(readDouble(text, &back));
        QCOMPARE(back, v);
    }
}

// Without a precision, the digit count is that of the largest value of the bit width: 32 bits need
// 10 decimal, 11 octal or 8 hexadecimal digits. Only radix 10 admits a sign, whether the control
// is signed or not.
void tst_digitformat::inputPattern_data()
{
    QTest::addColumn<bool>("isSigned");
    QTest::addColumn<int>("bitWidth");
    QTest::addColumn<int>("radix");
    QTest::addColumn<int>("precision");
    QTest::addColumn<QString>("pattern");

    QTest::newRow("signed 32 decimal") << true << 32 << 10 << -1 << QStringLiteral("[+-]?[0-9]{1,10}");
    QTest::newRow("unsigned 16 hexadecimal") << false << 16 << 16 << -1 << QStringLiteral("[0-9a-fA-F]{1,4}");
    QTest::newRow("unsigned 32 octal") << false << 32 << 8 << -1 << QStringLiteral("[0-7]{1,11}");
    QTest::newRow("unsigned 8 binary") << false << 8 << 2 << -1 << QStringLiteral("[0-1]{1,8}");
    QTest::newRow("unsigned decimal admits a sign") << false << 8 << 10 << -1 << QStringLiteral("[+-]?[0-9]{1,3}");
    QTest::newRow("signed 8 hexadecimal") << true << 8 << 16 << -1 << QStringLiteral("[0-9a-fA-F]{1,2}");
    QTest::newRow("precision") << true << 32 << 16 << 3 << QStringLiteral("[0-9a-fA-F]{1,3}");
    // The count never drops below one digit, so precision 0 gives {1,1}.
    QTest::newRow("precision 0") << true << 32 << 16 << 0 << QStringLiteral("[0-9a-fA-F]{1,1}");
    QTest::newRow("signed 80 hexadecimal") << true << 80 << 16 << -1 << QStringLiteral("[0-9a-fA-F]{1,20}");
    // 2^80 is about 1.2e24, hence 25 digits.
    QTest::newRow("unsigned 80 decimal") << false << 80 << 10 << -1 << QStringLiteral("[+-]?[0-9]{1,25}");
}

void tst_digitformat::inputPattern()
{
    QFETCH(bool, isSigned);
    QFETCH(int, bitWidth);
    QFETCH(int, radix);
    QFETCH(int, precision);
    QTEST(zq5500fp_digitFormat::inputPattern(isSigned, bitWidth, radix, precision), "pattern");
}

void tst_digitformat::readInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isSigned");
    QTest::addColumn<int>("radix");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<intXXL>("value");

    QTest::newRow("signed decimal") << "-42" << true << 10 << true << intXXL(-42);
    QTest::newRow("blanks of a width") << "     ff" << true << 16 << true << intXXL(255);
    QTest::newRow("2^63 and more in a signed control is negative")
        << "ffffffffffffffff" << true << 16 << true << intXXL(-1);
    QTest::newRow("2^63 and more in an unsigned control stays positive")
        << "18446744073709551615" << false << 10 << true << intXXL::fromUnsigned(std::numeric_limits<quint64>::max());
    // A minus is accepted in radix 10 only, even when the control is signed.
    QTest::newRow("minus in another radix") << "-1" << true << 2 << false << intXXL();
    // 24 digits exceed the largest unsigned 64-bit value, which has 20; the text is refused, not
    // cut. The value column of refused rows is never compared.
    QTest::newRow("past 64 bits") << "123456789012345678901234" << false << 10 << false << intXXL();
    QTest::newRow("empty") << "" << true << 10 << false << intXXL();
    QTest::newRow("lone sign") << "-" << true << 10 << false << intXXL();
    QTest::newRow("digit of another radix") << "9" << false << 8 << false << intXXL();
}

void tst_digitformat::readInteger()
{
    QFETCH(QString, text);
    QFETCH(bool, isSigned);
    QFETCH(int, radix);
    // A start value that no row expects, so that a write on failure is noticed.
    intXXL v(12345);
    const bool ok = zq5500fp_digitFormat::readInteger(text, isSigned, radix, &v);
    QTEST(ok, "ok");
    if (ok)
        QTEST(v, "value");
    else
        QCOMPARE(v, intXXL(12345)); // untouched
}

// Q_OBJECT is used in a .cpp, so the moc output has to be included here, after the class it refers
// to.
ZQ_TEST_MAIN(tst_digitformat)
#include "tst_digitformat.moc"
