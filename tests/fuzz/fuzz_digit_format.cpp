// Fuzzes the numeric control's construction formats and the take-over of typed text.
//
// Input: byte 0 chooses the kind (bits 0-1: 1 signed, 2 unsigned, otherwise floating), whether a
// real control is built (bit 2) and whether the text is typed key by key or inserted at once
// (bit 3); byte 1 is the bit width of an integer control ('0' + width); byte 2 picks a range; the
// rest is the construction format, a line feed, and the text given to the line edit before Return.
// Every input also goes through the widget-free functions for every row of its kind.
#include "zq5500fp_digitCtrl.h"
#include "zq5500fp_digitCtrl_format.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

using namespace zq5500fp_digitFormat;

namespace {

QApplication *application = nullptr;

void fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "%s: %s\n", what, qUtf8Printable(detail));
    std::abort();
}

// The control opens information boxes only for a misconfiguration that no construction format or
// typed text can cause. Should one open all the same, it is a finding, not something to wait on.
void failOnModalBox()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    const auto *box = qobject_cast<QMessageBox *>(modal);
    fail("a modal box opened", box ? box->text() : modal->metaObject()->className());
}

void checkText(const QString &text, const char *what)
{
    if (text.size() >= textSize)
        fail(what, QString::number(text.size()));
}

// A built printf format: '%', then at most a flag, width, precision and length, and the row's
// conversion last, all within the buffer.
void checkPrintfFormat(const PrintfFormat &f, const Row &row)
{
    const char *text = f.text();
    const size_t length = strnlen(text, textSize);
    if (length >= size_t(textSize))
        fail("the printf format is unterminated");
    if (f.isEmpty())
        return;
    if (text[0] != '%' || strchr(text + 1, '%') || text[length - 1] != row.conversion)
        fail("the printf format is not one conversion", QString::fromLatin1(text));
    for (size_t i = 1; i + 1 < length; ++i) {
        if (!strchr("+ -0123456789.l", text[i]))
            fail("the printf format holds a foreign character", QString::fromLatin1(text));
    }
}

void pureFunctions(const char *format, const QString &typed, int kind, int bitWidth)
{
    const bool integer = kind != Floating;
    const FormatParts parts = parse(format, integer);
    if (parts.width < -maxWidth || parts.width > maxWidth || parts.precision < -1 || parts.precision > maxPrecision)
        fail("the format's width or precision is out of bounds", QString::fromLatin1(format));

    double typedDouble = 0.0;
    readDouble(typed, &typedDouble);
    const double values[] = {0.0,
                             -1.0 / 3.0,
                             1e300,
                             -1e-300,
                             std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min(),
                             typedDouble};
    for (int r = 0; r < rowCount; ++r) {
        if (!rowAllowed(r, kind))
            continue;
        const Row &row = formatTable[r];
        const PrintfFormat f = PrintfFormat::build(parts, row, integer);
        checkPrintfFormat(f, row);
        if (integer) {
            const bool isSigned = kind == SignedInteger;
            const QRegularExpression re(inputPattern(isSigned, bitWidth, row.radix, parts.precision));
            if (row.radix >= 2 && !re.isValid())
                fail("the input pattern is not a valid expression", re.pattern());
            intXXL v;
            if (readInteger(typed, isSigned, row.radix, &v)) {
                const intXXL pattern = widthPattern(v, bitWidth, isSigned);
                checkText(formatInteger(f, pattern.low64()), "an integer text does not fit the buffer");
            }
            checkText(formatInteger(f, ~quint64(0)), "an integer text does not fit the buffer");
            checkText(formatInteger(f, quint64(1) << 63), "an integer text does not fit the buffer");
        } else {
            for (const double v : values) {
                const QString text = formatDouble(f, v);
                checkText(text, "a floating text does not fit the buffer");
                // Every finite value shows as a text that reads back as a number, short of one
                // that rounds up past the largest double.
                double back = 0.0;
                if (std::isfinite(v) && std::fabs(v) < 1e307 && !readDouble(text, &back))
                    fail("a floating text does not read back", text);
            }
        }
    }
}

struct Range
{
    double min;
    double max;
    double step;
};

const Range FloatingRanges[] = {
    {-1e6, 1e6, 0.5},
    {0.0, 10.0, 1.0},
    {-HUGE_VAL, HUGE_VAL, 1.0},
    {-std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), 1e300},
};

void pressReturn(QLineEdit *edit)
{
    QTest::keyClick(edit, Qt::Key_Return);
}

// Types text key by key: printable ASCII and the keys of Backspace, Tab and Return as QTest
// types them; other characters as key events of an unknown key carrying the character, as an
// input method delivers them.
void typeInto(QLineEdit *edit, const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u >= 0x20 && u < 0x7F) {
            QTest::keyClick(edit, char(u));
        } else if (u == '\b') {
            QTest::keyClick(edit, Qt::Key_Backspace);
        } else if (u == '\t') {
            QTest::keyClick(edit, Qt::Key_Tab);
        } else if (u == '\r' || u == '\n') {
            QTest::keyClick(edit, Qt::Key_Return);
        } else {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &release);
        }
    }
}

void realControl(const char *format, const QString &typed, int kind, int bitWidth, int rangeIndex, bool typeKeys)
{
    std::unique_ptr<zq5500fp_digitCtrl> control;
    const Range &floatRange = FloatingRanges[rangeIndex % int(sizeof FloatingRanges / sizeof FloatingRanges[0])];
    intXXL intMin;
    intXXL intMax;
    if (kind == Floating) {
        control.reset(new zq5500fp_digitCtrl(floatRange.min, floatRange.max, floatRange.step, format));
    } else {
        const bool isSigned = kind == SignedInteger;
        intXXL min = isSigned ? intXXL::minimum80() : intXXL(0);
        intXXL max = intXXL::maximum80();
        switch (rangeIndex % 3) {
        case 1:
            min = 0;
            max = 100;
            break;
        case 2:
            min = isSigned ? intXXL(-5) : intXXL(3);
            max = 5;
            break;
        }
        control.reset(
            new zq5500fp_digitCtrl(isSigned ? zq5500fp_digitCtrl::SignedInteger : zq5500fp_digitCtrl::UnsignedInteger,
                                   bitWidth, min, max, intXXL(1), format));
        // The limits as the control keeps them: cut to what the variable holds and its 64-bit
        // texts carry, then in order.
        const intXXL low =
            isSigned ? qMax(signedMinimum(bitWidth), intXXL(std::numeric_limits<qint64>::min())) : intXXL(0);
        const intXXL high = isSigned ? qMin(~signedMinimum(bitWidth), intXXL(std::numeric_limits<qint64>::max()))
                            : bitWidth >= 64 ? intXXL::fromUnsigned(std::numeric_limits<quint64>::max())
                                             : widthMask(bitWidth);
        intMin = qMin(qBound(low, min, high), qBound(low, max, high));
        intMax = qMax(qBound(low, min, high), qBound(low, max, high));
    }
    zq5500fp_digitCtrl &c = *control;
    auto *edit = c.findChild<QLineEdit *>();
    if (!edit)
        fail("the control has no line edit");
    checkText(edit->text(), "the first text does not fit the buffer");

    edit->selectAll();
    if (typeKeys)
        typeInto(edit, typed);
    else
        edit->insert(typed);
    pressReturn(edit);
    failOnModalBox();

    // The value stays in the range, whatever was typed.
    if (c.isIntegerControl()) {
        if (c.intvalue() < intMin || c.intvalue() > intMax)
            fail("the integer value left the range", QString::number(c.intvalue().toInt64()));
    } else if (c.doublevalue() > floatRange.max || c.doublevalue() < floatRange.min) {
        fail("the value left the range", QString::number(c.doublevalue(), 'g', 17));
    }
    checkText(edit->text(), "the shown text does not fit the buffer");

    // Taking over what is shown settles: after a few rounds the shown text reads back as the
    // value it shows, and Return announces nothing.
    for (int i = 0; i < 3; ++i)
        pressReturn(edit);
    QSignalSpy doubles(&c, QOverload<double>::of(&zq5500fp_digitCtrl::valueChanged));
    QSignalSpy integers(&c, QOverload<qint64>::of(&zq5500fp_digitCtrl::valueChanged));
    const QString settled = edit->text();
    pressReturn(edit);
    if (!doubles.isEmpty() || !integers.isEmpty())
        fail("taking over the shown text changed the value", settled + QStringLiteral(" -> ") + edit->text());
    failOnModalBox();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application = new QApplication(*argc, *argv);
    // Runs inside any modal box's event loop, the only event loop these inputs could start.
    auto *guard = new QTimer(application);
    QObject::connect(guard, &QTimer::timeout, failOnModalBox);
    guard->start(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3 || size > 1024)
        return 0;
    const int flags = data[0];
    const int kind = (flags & 3) == 1 ? SignedInteger : (flags & 3) == 2 ? UnsignedInteger : Floating;
    const bool buildControl = flags & 4;
    const bool typeKeys = flags & 8;
    const int bitWidth = qBound(1, int(data[1]) - '0', int(intXXL::bitCount));
    const int rangeIndex = data[2];

    const QByteArray rest(reinterpret_cast<const char *>(data) + 3, int(size - 3));
    const int split = rest.indexOf('\n');
    // The format as the control gets it: a NUL-terminated text.
    const QByteArray format = split < 0 ? rest : rest.left(split);
    const QString typed = split < 0 ? QString() : QString::fromUtf8(rest.mid(split + 1));

    pureFunctions(format.constData(), typed, kind, bitWidth);
    if (buildControl)
        realControl(format.constData(), typed, kind, bitWidth, rangeIndex, typeKeys && typed.size() <= 64);
    return 0;
}
