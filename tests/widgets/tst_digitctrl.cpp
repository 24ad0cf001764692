// The numeric control driven as a user drives it: formats and values to texts, typed texts to
// values, clamping, stepping and wrapping, the arrows, read-only, leaving the field, the format
// menu and button, the size rules and the information boxes.
#include "boxanswerer.h"
#include "zqcheck.h"
#include "zqtest.h"

#include "intxxl_tostring.h"

#include <zq5500fp_digitCtrl.h>
#include <zq5500fp_digitCtrl_pushButton.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// The data tables carry these as int, since a test data column needs a type known to Qt's
// meta-type system.
enum Kind { Floating = 0, Signed = 1, Unsigned = 2 };

// The real control, with its protected parts in reach of the tests.
class Probe : public zq5500fp_digitCtrl
{
public:
    using zq5500fp_digitCtrl::lineEdit;
    using zq5500fp_digitCtrl::stepEnabled;
    using zq5500fp_digitCtrl::zq5500fp_digitCtrl;

    QRect upArrow() const { return arrow(QStyle::SC_SpinBoxUp); }
    QRect downArrow() const { return arrow(QStyle::SC_SpinBoxDown); }
    // initStyleOption() is protected in the control. The copy returned here shows the state that
    // the style is given for painting, such as which arrows are enabled.
    QStyleOptionSpinBox styleOption() const
    {
        QStyleOptionSpinBox option;
        initStyleOption(&option);
        return option;
    }
    // The base class's own hint, on purpose: the control's is compared with it.
    QSize baseMinimumSizeHint() const
    {
        return QAbstractSpinBox::minimumSizeHint(); // NOLINT(bugprone-parent-virtual-call)
    }
    // A row the variable cannot take, as only a faulty caller could set it.
    void buildWithBase(int row)
    {
        // Writes the member directly and so goes round setBase(), which refuses an unsupported row
        // before any format is built.
        base = row;
        buildFormat();
    }

private:
    // Asks the style for the place of one arrow, in the control's coordinates. The answer follows
    // the present size, so it is to be taken after the window is laid out and not kept across a
    // resize.
    QRect arrow(QStyle::SubControl part) const
    {
        const QStyleOptionSpinBox option = styleOption();
        return style()->subControlRect(QStyle::CC_SpinBox, &option, part, this);
    }
};

// The signal is overloaded for double and qint64, so the wanted one has to be named. The caller
// owns the spy, and the tests hold it in a unique_ptr.
QSignalSpy *doubleSpy(zq5500fp_digitCtrl *c)
{
    return new QSignalSpy(c, QOverload<double>::of(&zq5500fp_digitCtrl::valueChanged));
}

QSignalSpy *intSpy(zq5500fp_digitCtrl *c)
{
    return new QSignalSpy(c, QOverload<qint64>::of(&zq5500fp_digitCtrl::valueChanged));
}

// Counts the losses of focus a widget is told of.
class FocusOutCounter : public QObject
{
public:
    // Counting starts with the installation of the filter, so losses of focus before that are not
    // included.
    explicit FocusOutCounter(QWidget *watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut)
            ++count;
        // False lets the event go on to the watched widget, which still has to react to the loss
        // of focus.
        return false;
    }
};

const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

} // namespace

// The rows of each _data() function feed the test function of the same name, with init() and
// cleanup() around every single row. Most tests build a control with make(), give it the focus
// with showAndFocus() where keys are involved, and then compare value, text and the number of
// signals. The private helpers return or take the control, so the fixture keeps no pointer to it.
class tst_digitctrl : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void menuOffersTheRowsOfTheKind_data();
    void menuOffersTheRowsOfTheKind();
    void formatChoosesTheBase_data();
    void formatChoosesTheBase();
    void floatingValueToText_data();
    void floatingValueToText();
    void integerValueToText_data();
    void integerValueToText();
    void typedFloatingText_data();
    void typedFloatingText();
    void typedIntegerText_data();
    void typedIntegerText();
    void typedThenStepped_data();
    void typedThenStepped();
    void widestIntegers_data();
    void widestIntegers();
    void clampingEmitsOnce_data();
    void clampingEmitsOnce();
    void nanAndInfinity();
    void floatingSteps_data();
    void floatingSteps();
    void integerSteps_data();
    void integerSteps();
    void upArrowDisabledAtMaximum();
    void readOnlyControl();
    void rangeAndStepRules();
    void leavingTheFieldTakesTheText_data();
    void leavingTheFieldTakesTheText();
    void halfTypedNumberRevertsOnLeaving();
    void untypedTextKeepsTheFullValue();
    void formatMenu();
    void formatButtonCycles();
    void slotClearKeepsTheValue();
    void sizeRules();
    void hugeConstructionFormats();
    void wrongTypeQuestions();
    void misconfiguredFormatBox();
    void unsupportedBaseBox();

private:
    Probe *make(int kind, int bitWidth, const QByteArray &format, double min = -1e308, double max = 1e308,
                double step = 1.0);
    [[nodiscard]] bool showAndFocus(QWidget *focus);
    void typeInto(Probe *c, const QString &text);
    void clickMenuItemWhenShown(const QString &text);

    std::unique_ptr<QWidget> window;
    QLineEdit *other = nullptr;
};

// The extra line edit gives the focus somewhere to go when a test leaves the control.
void tst_digitctrl::init()
{
    window = std::make_unique<QWidget>();
    new QVBoxLayout(window.get());
    other = new QLineEdit(window.get());
    window->layout()->addWidget(other);
}

// The window owns the line edit and the controls, so the pointer to the line edit is cleared once
// they are gone.
void tst_digitctrl::cleanup()
{
    window.reset();
    other = nullptr;
}

// Only the floating kind uses min and max. The integer kinds get the limits of an 80-bit number,
// which leaves the range to the control's bit width, and a step cut to a whole number. A test that
// needs a narrower integer range constructs its Probe itself. The window owns the result.
Probe *tst_digitctrl::make(int kind, int bitWidth, const QByteArray &format, double min, double max, double step)
{
    Probe *c;
    if (kind == Floating) {
        c = new Probe(min, max, step, format.constData(), window.get());
    } else {
        c = new Probe(kind == Signed ? zq5500fp_digitCtrl::SignedInteger : zq5500fp_digitCtrl::UnsignedInteger,
                      bitWidth, intXXL::minimum80(), intXXL::maximum80(), intXXL(qint64(step)), format.constData(),
                      window.get());
    }
    window->layout()->addWidget(c);
    return c;
}

// A widget has the keyboard focus only while its window is active, so activation is awaited before
// the focus is set. The result has to be checked by the caller, because keys sent without the
// focus would test something else.
bool tst_digitctrl::showAndFocus(QWidget *focus)
{
    window->show();
    QApplication::setActiveWindow(window.get());
    ZQ_VERIFY(QTest::qWaitForWindowActive(window.get()));
    focus->setFocus(Qt::OtherFocusReason);
    ZQ_VERIFY(QTest::qWaitFor([&]() { return focus->hasFocus(); }));
    return true;
}

// The old text is removed by the program and the new one typed key by key, so the control's
// checking of input sees each character. The keys go to the control, which passes them to its
// field. An empty text leaves the field empty.
void tst_digitctrl::typeInto(Probe *c, const QString &text)
{
    c->lineEdit()->clear();
    QTest::keyClicks(c, text);
}

// Clicks the item of the popup menu that the next call opens.
void tst_digitctrl::clickMenuItemWhenShown(const QString &text)
{
    // An open popup menu runs its own event loop inside the call that opened it, so the click must
    // be arranged beforehand. The timer keeps firing in that loop and looks every 5 ms for a
    // visible menu.
    auto *poll = new QTimer(this);
    poll->setInterval(5);
    connect(poll, &QTimer::timeout, this, [poll, text] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        // Stopped before the click, so that events handled during the click cannot start a second
        // one. The timer is deleted later because this code runs from its own signal.
        poll->stop();
        poll->deleteLater();
        for (QAction *action : menu->actions()) {
            if (action->text() == text) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        }
        // Without a matching item the menu is closed, so the call that opened it returns and the
        // test fails in its comparisons and does not hang.
        menu->close();
    });
    poll->start();
}

// The signed and unsigned lists differ in their first row only, and the floating kind has no
// format button.
void tst_digitctrl::menuOffersTheRowsOfTheKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("buttonShown");

    QTest::newRow("floating") << int(Floating) << QStringList{"float", "general", "exponent", "Exponent"} << false;
    QTest::newRow("signed") << int(Signed)
                            << QStringList{"decimal", "hexadecimal", "hexadecimal upper", "octal", "binary"} << true;
    QTest::newRow("unsigned") << int(Unsigned)
                              << QStringList{"unsigned decimal", "hexadecimal", "hexadecimal upper", "octal", "binary"}
                              << true;
}

void tst_digitctrl::menuOffersTheRowsOfTheKind()
{
    QFETCH(int, kind);
    Probe *c = make(kind, 16, "%d");
    QStringList items;
    for (const QAction *action : c->formatMenu()->actions()) {
        QVERIFY(action->isCheckable());
        QVERIFY(!action->isChecked()); // only triggered actions carry a check mark
        items << action->text();
    }
    QTEST(items, "items");
    // A child of a hidden window never counts as visible, so the window is shown before the button
    // is checked.
    window->show();
    QTEST(c->formatButton()->isVisible(), "buttonShown");
}

// The base is a row number in one table shared by the kinds: 0 signed decimal, 1 unsigned decimal,
// 2 and 3 hexadecimal in small and capital letters, 4 octal, 5 binary, 6 to 9 float, general,
// exponent and Exponent. The printf column is the format the control builds for itself from the
// given one.
void tst_digitctrl::formatChoosesTheBase_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("base");
    QTest::addColumn<QByteArray>("printf");

    QTest::newRow("%.3e") << int(Floating) << QByteArray("%.3e") << 8 << QByteArray("%.3e");
    QTest::newRow("%E") << int(Floating) << QByteArray("%E") << 9 << QByteArray("%E");
    QTest::newRow("no '%' is general") << int(Floating) << QByteArray("volts") << 7 << QByteArray("%g");
    QTest::newRow("null format") << int(Floating) << QByteArray() << 7 << QByteArray("%g");
    // Width and precision survive while the conversion is replaced: "%8.2s" becomes "%8.2f".
    QTest::newRow("unknown conversion is the first row")
        << int(Floating) << QByteArray("%8.2s") << 6 << QByteArray("%8.2f");
    // In printf, %n writes through a pointer argument, and a number is passed here, so it must be
    // replaced before the format is used.
    QTest::newRow("%n never reaches printf") << int(Floating) << QByteArray("%n%n%n") << 6 << QByteArray("%f");
    // Integers are formatted as 64-bit numbers whatever the bit width, so the built format carries
    // the length modifier ll.
    QTest::newRow("signed %x") << int(Signed) << QByteArray("%x") << 2 << QByteArray("%llx");
    QTest::newRow("signed %+5d") << int(Signed) << QByteArray("%+5d") << 0 << QByteArray("%+5lld");
    // A conversion of the other signedness falls back to the decimal row of the control's own
    // kind.
    QTest::newRow("signed %u is decimal") << int(Signed) << QByteArray("%u") << 0 << QByteArray("%lld");
    QTest::newRow("unsigned %d is unsigned decimal") << int(Unsigned) << QByteArray("%d") << 1 << QByteArray("%llu");
    QTest::newRow("unsigned %.6o") << int(Unsigned) << QByteArray("%.6o") << 4 << QByteArray("%.6llo");
    QTest::newRow("integer without '%'") << int(Signed) << QByteArray("count") << 0 << QByteArray("%lld");
    // printf has no conversion for binary in this scheme, so the built format is empty and the
    // digits come from elsewhere.
    QTest::newRow("'%' alone is binary") << int(Signed) << QByteArray("%") << 5 << QByteArray("");
}

void tst_digitctrl::formatChoosesTheBase()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, format);
    Probe *c = make(kind, 16, format);
    QTEST(c->currentBase(), "base");
    QTEST(QByteArray(c->printfFormat()), "printf");
}

// The blanks in the expected texts count: "% 8.1f" pads 2.5 to eight characters on the left,
// "%-8.1f" on the right.
void tst_digitctrl::floatingValueToText_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("exponent") << QByteArray("%.3e") << 0.00123 << "1.230e-03";
    QTest::newRow("exponent, negative") << QByteArray("%.3e") << -0.5 << "-5.000e-01";
    QTest::newRow("Exponent") << QByteArray("%E") << 12345.678 << "1.234568E+04";
    QTest::newRow("float with +") << QByteArray("%+.2f") << 3.14159 << "+3.14";
    QTest::newRow("float with blank and width") << QByteArray("% 8.1f") << 2.5 << "     2.5";
    QTest::newRow("left-justified") << QByteArray("%-8.1f") << 2.5 << "2.5     ";
    QTest::newRow("general") << QByteArray("%g") << 0.0001 << "0.0001";
    QTest::newRow("no '%'") << QByteArray("abc") << 0.5 << "0.5";
    // The l is taken as an unknown conversion, which gives the float row with width 5 and
    // precision 2, hence one blank before 3.14.
    QTest::newRow("length modifier read as conversion") << QByteArray("%5.2lf") << 3.14159 << " 3.14";
    // With "%.3f" the number would need 301 digits, a point and three decimals, 305 characters in
    // all, more than the 255 of a text. The expected text has 17 significant digits instead,
    // enough to read the same double back.
    QTest::newRow("%f too long for the buffer") << QByteArray("%.3f") << 1e300 << "1.0000000000000001e+300";
}

void tst_digitctrl::floatingValueToText()
{
    QFETCH(QByteArray, format);
    QFETCH(double, value);
    Probe *c = make(Floating, 0, format);
    c->setValue(value);
    QTEST(c->text(), "text");
    // The text may be rounded, as 3.14159 to +3.14, but the value keeps its full precision.
    QCOMPARE(c->doublevalue(), value);
}

// In hexadecimal and octal a negative number appears as its bit pattern in the control's width, so
// -1 is ff in 8 bits and 177777 in 16. In binary it appears as a minus sign and the magnitude.
void tst_digitctrl::integerValueToText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("bitWidth");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("base"); // -1: the format's
    QTest::addColumn<intXXL>("value");
    QTest::addColumn<QString>("text");

    const intXXL u64max = intXXL::fromUnsigned(std::numeric_limits<quint64>::max());
    QTest::newRow("decimal") << int(Signed) << 32 << QByteArray("%d") << -1 << intXXL(-42) << "-42";
    QTest::newRow("decimal with +") << int(Signed) << 32 << QByteArray("%+d") << -1 << intXXL(7) << "+7";
    QTest::newRow("no '%' is decimal") << int(Signed) << 32 << QByteArray("abc") << -1 << intXXL(7) << "7";
    QTest::newRow("64-bit minimum") << int(Signed) << 64 << QByteArray("%d") << -1
                                    << intXXL(std::numeric_limits<qint64>::min()) << "-9223372036854775808";
    QTest::newRow("signed 8 hex of -1") << int(Signed) << 8 << QByteArray("%x") << -1 << intXXL(-1) << "ff";
    QTest::newRow("signed 8 HEX of -128") << int(Signed) << 8 << QByteArray("%X") << -1 << intXXL(-128) << "80";
    QTest::newRow("signed 16 octal of -1") << int(Signed) << 16 << QByteArray("%o") << -1 << intXXL(-1) << "177777";
    // Texts are made from 64 bits, so an 80-bit -1 shows 16 digits and not 20.
    QTest::newRow("signed 80 hex of -1") << int(Signed) << 80 << QByteArray("%x") << -1 << intXXL(-1)
                                         << "ffffffffffffffff";
    QTest::newRow("binary, negative") << int(Signed) << 16 << QByteArray("%d") << 5 << intXXL(-5) << "-101";
    // The magnitude is 2 to the power of 63, a one and 63 zeros. It does not fit a signed 64-bit
    // number, so simply negating the value would not do.
    QTest::newRow("binary, 64-bit minimum")
        << int(Signed) << 64 << QByteArray("%d") << 5 << intXXL(std::numeric_limits<qint64>::min())
        << QStringLiteral("-1") + QString(63, QLatin1Char('0'));
    QTest::newRow("binary, positive") << int(Signed) << 16 << QByteArray("%d") << 5 << intXXL(5) << "101";
    QTest::newRow("unsigned binary") << int(Unsigned) << 8 << QByteArray("%u") << 5 << intXXL(255) << "11111111";
    // All 64 bits are set, which a signed 64-bit reading would turn into -1.
    QTest::newRow("unsigned 64 binary") << int(Unsigned) << 64 << QByteArray("%u") << 5 << u64max
                                        << QString(64, QLatin1Char('1'));
    QTest::newRow("unsigned hex with precision")
        << int(Unsigned) << 16 << QByteArray("%.4x") << -1 << intXXL(255) << "00ff";
    QTest::newRow("unsigned HEX with width")
        << int(Unsigned) << 16 << QByteArray("%8X") << -1 << intXXL(255) << "      FF";
    QTest::newRow("unsigned 64 maximum") << int(Unsigned) << 64 << QByteArray("%u") << -1 << u64max
                                         << "18446744073709551615";
}

void tst_digitctrl::integerValueToText()
{
    QFETCH(int, kind);
    QFETCH(int, bitWidth);
    QFETCH(QByteArray, format);
    QFETCH(int, base);
    QFETCH(intXXL, value);
    Probe *c = make(kind, bitWidth, format);
    // The binary rows need setBase(), since their "%d" or "%u" selects a decimal row. It comes
    // before setValue(), so the text is made in the final base.
    if (base >= 0)
        c->setBase(base);
    c->setValue(value);
    QCOMPARE(c->intvalue(), value);
    QTEST(c->text(), "text");
}

// The control holds 0 in a range from -10 to 10 with "%.3e". The second column is the text before
// Return, the others are the state after it.
void tst_digitctrl::typedFloatingText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shownWhileTyping");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("emissions");

    QTest::newRow("number") << "2.5e-3"
                            << "2.5e-3" << 0.0025 << "2.500e-03" << 1;
    QTest::newRow("integer") << "7"
                             << "7" << 7.0 << "7.000e+00" << 1;
    // The precision of the format limits the decimals that can be typed: the 5 is dropped on
    // entry, so the value is 1.234 and not a rounded 1.2345.
    QTest::newRow("fourth decimal refused") << "1.2345"
                                            << "1.234" << 1.234 << "1.234e+00" << 1;
    QTest::newRow("letters refused") << "x1"
                                     << "1" << 1.0 << "1.000e+00" << 1;
    // Typing checks the form and leaves the range alone, because a number outside may still be on
    // its way to a valid one. The clamp to 10 comes with Return.
    QTest::newRow("above the range is clamped") << "1e5"
                                                << "1e5" << 10.0 << "1.000e+01" << 1;
    QTest::newRow("below the range is clamped") << "-20"
                                                << "-20" << -10.0 << "-1.000e+01" << 1;
    // An unfinished number is allowed while typing but has no value, so Return restores the text
    // of the held 0 and emits nothing.
    QTest::newRow("lone minus reverts") << "-"
                                        << "-" << 0.0 << "0.000e+00" << 0;
    QTest::newRow("exponent without digits reverts") << "1.2e"
                                                     << "1.2e" << 0.0 << "0.000e+00" << 0;
    QTest::newRow("empty reverts") << ""
                                   << "" << 0.0 << "0.000e+00" << 0;
    // The typed 0 equals the held value, so just the text changes, to the full format.
    QTest::newRow("unchanged value") << "0"
                                     << "0" << 0.0 << "0.000e+00" << 0;
}

void tst_digitctrl::typedFloatingText()
{
    QFETCH(QString, typed);
    Probe *c = make(Floating, 0, "%.3e", -10.0, 10.0, 1.0);
    QVERIFY(showAndFocus(c));
    std::unique_ptr<QSignalSpy> changed(doubleSpy(c));
    QSignalSpy returned(c, &zq5500fp_digitCtrl::returnPressed);
    typeInto(c, typed);
    // Compared before Return, so refused characters show here, separate from any reformatting
    // afterwards.
    QTEST(c->text(), "shownWhileTyping");
    QCOMPARE(changed->count(), 0); // nothing is taken over while typing
    QTest::keyClick(c, Qt::Key_Return);
    QTEST(c->doublevalue(), "value");
    QTEST(c->text(), "text");
    QTEST(changed->count(), "emissions");
    // returnPressed() comes once in every row, also when the text was reverted or the value stayed
    // the same.
    QCOMPARE(returned.count(), 1);
}

// Hexadecimal, octal and binary input is read as the bit pattern of the control's width, decimal
// input as a signed or unsigned number.
void tst_digitctrl::typedIntegerText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("bitWidth");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("base"); // -1: the format's
    QTest::addColumn<QString>("typed");
    QTest::addColumn<intXXL>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("FF is -1 in a signed 8-bit hex control")
        << int(Signed) << 8 << QByteArray("%x") << -1 << "FF" << intXXL(-1) << "ff";
    // Hexadecimal 80 is 128, which has the top bit of the 8 bits set and so stands for 128 - 256 =
    // -128.
    QTest::newRow("80 is the minimum") << int(Signed) << 8 << QByteArray("%x") << -1 << "80" << intXXL(-128) << "80";
    QTest::newRow("7f is the maximum") << int(Signed) << 8 << QByteArray("%X") << -1 << "7f" << intXXL(127) << "7F";
    // Eight bits need two hexadecimal digits at most, so the 3 is refused on entry and 0x12, which
    // is 18, remains.
    QTest::newRow("third hex digit refused")
        << int(Signed) << 8 << QByteArray("%x") << -1 << "123" << intXXL(0x12) << "12";
    QTest::newRow("signed decimal") << int(Signed) << 8 << QByteArray("%d") << -1 << "-128" << intXXL(-128) << "-128";
    // Three digits are allowed in decimal because -128 and 127 need them, so 300 can be typed and
    // is clamped on Return.
    QTest::newRow("out of range is clamped")
        << int(Signed) << 8 << QByteArray("%d") << -1 << "300" << intXXL(127) << "127";
    QTest::newRow("lone minus reverts") << int(Signed) << 8 << QByteArray("%d") << -1 << "-" << intXXL(0) << "0";
    QTest::newRow("unsigned octal") << int(Unsigned) << 16 << QByteArray("%o") << -1 << "177777" << intXXL(65535)
                                    << "177777";
    QTest::newRow("unsigned 64 maximum") << int(Unsigned) << 64 << QByteArray("%u") << -1 << "18446744073709551615"
                                         << intXXL::fromUnsigned(std::numeric_limits<quint64>::max())
                                         << "18446744073709551615";
    QTest::newRow("binary") << int(Signed) << 16 << QByteArray("%d") << 5 << "101" << intXXL(5) << "101";
    // The eight ones are taken as a bit pattern and give -1. The text then follows the rule for
    // negative binary numbers and becomes "-1", not the digits that were typed.
    QTest::newRow("binary bit pattern of -1")
        << int(Signed) << 8 << QByteArray("%d") << 5 << "11111111" << intXXL(-1) << "-1";
    // Neither 9 nor 8 is an octal digit, so the field stays empty and Return brings back the 0.
    QTest::newRow("digit of another radix refused")
        << int(Unsigned) << 8 << QByteArray("%o") << -1 << "98" << intXXL(0) << "0";
}

void tst_digitctrl::typedIntegerText()
{
    QFETCH(int, kind);
    QFETCH(int, bitWidth);
    QFETCH(QByteArray, format);
    QFETCH(int, base);
    QFETCH(QString, typed);
    Probe *c = make(kind, bitWidth, format);
    // The base is set before typing, because it decides which characters the field accepts.
    if (base >= 0)
        c->setBase(base);
    QVERIFY(showAndFocus(c));
    typeInto(c, typed);
    QTest::keyClick(c, Qt::Key_Return);
    QTEST(c->intvalue(), "value");
    QTEST(c->text(), "text");
}

// The key column holds an int that is cast back to Qt::Key. Page Up moves a floating control by
// ten steps, so 1.25 becomes 11.25 with a step of 1. The integer rows ignore the range given in
// the test, as make() does.
void tst_digitctrl::typedThenStepped_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("floating, up") << int(Floating) << QByteArray("%.3e") << "2.5" << int(Qt::Key_Up) << "3.500e+00";
    QTest::newRow("floating, down") << int(Floating) << QByteArray("%.3e") << "4" << int(Qt::Key_Down) << "3.000e+00";
    QTest::newRow("floating, page up") << int(Floating) << QByteArray("%g") << "1.25" << int(Qt::Key_PageUp) << "11.25";
    QTest::newRow("integer, up") << int(Signed) << QByteArray("%d") << "-7" << int(Qt::Key_Up) << "-6";
    // The step works on the value behind the digits: 1f is 31, and 30 shows as 1e.
    QTest::newRow("integer, down") << int(Signed) << QByteArray("%x") << "1f" << int(Qt::Key_Down) << "1e";
}

// A step right after typing starts from the typed number, not from the value before it.
void tst_digitctrl::typedThenStepped()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, format);
    QFETCH(QString, typed);
    QFETCH(int, key);
    Probe *c = make(kind, 32, format, -100.0, 100.0, 1.0);
    QVERIFY(showAndFocus(c));
    typeInto(c, typed);
    // No Return comes in between, so the step itself must take over the typed text. From the old
    // value 0, Up would show 1.000e+00 and not 3.500e+00 for the typed 2.5.
    QTest::keyClick(c, Qt::Key(key));
    QTEST(c->text(), "text");
}

void tst_digitctrl::widestIntegers_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("bitWidth");
    QTest::addColumn<intXXL>("lowest");
    QTest::addColumn<intXXL>("highest");
    QTest::addColumn<QString>("highestText"); // in hexadecimal
    const intXXL u64max = intXXL::fromUnsigned(std::numeric_limits<quint64>::max());
    const intXXL s64min(std::numeric_limits<qint64>::min());
    const intXXL s64max(std::numeric_limits<qint64>::max());
    // What a variable of the width holds, within what its 64-bit texts show and read back.
    QTest::newRow("signed 63") << int(Signed) << 63 << intXXL(-(qint64(1) << 62)) << intXXL((qint64(1) << 62) - 1)
                               << "3fffffffffffffff";
    // Above 64 bits the range stops growing, because a wider value could not be shown in its text
    // or typed back. The widths 64, 79 and 80 therefore share one expected range.
    for (int width : {64, 79, 80})
        QTest::addRow("signed %d", width) << int(Signed) << width << s64min << s64max << "7fffffffffffffff";
    QTest::newRow("unsigned 63") << int(Unsigned) << 63 << intXXL(0) << s64max << "7fffffffffffffff";
    for (int width : {64, 79, 80})
        QTest::addRow("unsigned %d", width) << int(Unsigned) << width << intXXL(0) << u64max << "ffffffffffffffff";
}

// The widest controls hold their whole range: set, stepped to and typed.
void tst_digitctrl::widestIntegers()
{
    QFETCH(int, kind);
    QFETCH(int, bitWidth);
    QFETCH(intXXL, lowest);
    QFETCH(intXXL, highest);
    QFETCH(QString, highestText);
    Probe *c = make(kind, bitWidth, "%x");

    // The largest 80-bit value lies above the range of every row and must be clamped to it. At the
    // top the stepping down remains as the only direction.
    c->setValue(intXXL::maximum80());
    QCOMPARE(c->intvalue(), highest);
    QCOMPARE(c->text(), highestText);
    QCOMPARE(c->stepEnabled(), QAbstractSpinBox::StepDownEnabled);
    c->setValue(intXXL::minimum80());
    QCOMPARE(c->intvalue(), lowest);
    QCOMPARE(c->stepEnabled(), QAbstractSpinBox::StepUpEnabled);

    // The first step reaches the maximum exactly. The second would pass it, where 64-bit
    // arithmetic could overflow, and must leave the value in place.
    c->setValue(highest - intXXL(1));
    c->stepBy(1);
    QCOMPARE(c->intvalue(), highest);
    c->stepBy(1);
    QCOMPARE(c->intvalue(), highest);
    c->setValue(intXXL(5));
    QCOMPARE(c->intvalue(), intXXL(5));

    QVERIFY(showAndFocus(c));
    // Typing the text of the maximum shows that the field accepts as many digits as it displays.
    // For the unsigned 64-bit row these are 16 times f.
    typeInto(c, highestText);
    QTest::keyClick(c, Qt::Key_Return);
    QCOMPARE(c->intvalue(), highest);
}

void tst_digitctrl::clampingEmitsOnce_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("floating") << int(Floating);
    QTest::newRow("integer") << int(Signed);
}

void tst_digitctrl::clampingEmitsOnce()
{
    QFETCH(int, kind);
    Probe *c;
    // The integer control is constructed directly because make() would ignore the range from 0 to
    // 10. It needs no place in the layout, as the window owns it as its parent.
    if (kind == Floating)
        c = make(Floating, 0, "%g", 0.0, 10.0, 1.0);
    else
        c = new Probe(zq5500fp_digitCtrl::SignedInteger, 32, intXXL(0), intXXL(10), intXXL(1), "%d", window.get());
    // Both signals are watched for either kind, so that the one not expected can be checked to be
    // silent at the end.
    std::unique_ptr<QSignalSpy> doubles(doubleSpy(c));
    std::unique_ptr<QSignalSpy> ints(intSpy(c));
    QSignalSpy &spy = kind == Floating ? *doubles : *ints;
    // Picks the setValue() overload that fits the control. The other one would bring up the
    // question about a wrong data type, which nobody answers here.
    auto set = [c, kind](double v) {
        if (kind == Floating)
            c->setValue(v);
        else
            c->setValue(qint64(v));
    };

    set(20.0);
    // 20 is clamped to 10 and emitted once as 10, with no signal for the value before the clamp.
    QCOMPARE(c->text(), QStringLiteral("10"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toDouble(), 10.0);
    set(20.0); // clamps to the value it holds
    set(10.0);
    // Setting 20 again and then 10 both end at the held 10, so the count stays at one.
    QCOMPARE(spy.count(), 1);
    set(-5.0);
    QCOMPARE(c->text(), QStringLiteral("0"));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toDouble(), 0.0);
    // The other kind's signal never fires.
    QCOMPARE((kind == Floating ? *ints : *doubles).count(), 0);
}

void tst_digitctrl::nanAndInfinity()
{
    Probe *c = make(Floating, 0, "%.3e", -10.0, 10.0, 1.0);
    std::unique_ptr<QSignalSpy> changed(doubleSpy(c));

    c->setValue(notANumber);
    // NaN compares unequal to everything, itself included, so it needs std::isnan here. Plain
    // range checks are false for it as well, and it is kept and not clamped.
    QVERIFY(std::isnan(c->doublevalue()));
    QCOMPARE(c->text(), QStringLiteral("nan"));
    QCOMPARE(changed->count(), 1);
    // There is no neighbour to step to from NaN, so both arrows are off.
    QCOMPARE(c->stepEnabled(), QAbstractSpinBox::StepNone);

    // NaN after NaN is no change, neither set again nor taken over from the field's "nan".
    c->setValue(notANumber);
    c->newText();
    QCOMPARE(changed->count(), 1);

    c->setValue(1.0);
    QCOMPARE(changed->count(), 2);

    // Unlike NaN, infinity is ordered and is clamped like a number that is too large. The four
    // signals in all are NaN, 1, 10 and -10, which puts the 10 at index 2.
    c->setValue(infinity);
    QCOMPARE(c->doublevalue(), 10.0);
    c->setValue(-infinity);
    QCOMPARE(c->doublevalue(), -10.0);
    QCOMPARE(changed->count(), 4);
    QCOMPARE(changed->at(2).at(0).toDouble(), 10.0);
}

// Without wrapping a step past a limit ends on the limit. With wrapping it lands exactly on the
// opposite limit and the rest of the step is dropped: 9 + 3 gives 0 in the range from 0 to 10, not
// 2.
void tst_digitctrl::floatingSteps_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("step");
    QTest::addColumn<bool>("wrapping");
    QTest::addColumn<double>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<double>("value");

    QTest::newRow("up") << 0.0 << 10.0 << 3.0 << false << 1.0 << int(Qt::Key_Up) << 4.0;
    QTest::newRow("down") << 0.0 << 10.0 << 3.0 << false << 5.0 << int(Qt::Key_Down) << 2.0;
    QTest::newRow("up stops at the maximum") << 0.0 << 10.0 << 3.0 << false << 9.0 << int(Qt::Key_Up) << 10.0;
    QTest::newRow("down stops at the minimum") << 0.0 << 10.0 << 3.0 << false << 1.0 << int(Qt::Key_Down) << 0.0;
    QTest::newRow("wraps to exactly the minimum") << 0.0 << 10.0 << 3.0 << true << 9.0 << int(Qt::Key_Up) << 0.0;
    // Starting on the maximum, Up must still work when wrapping is on.
    QTest::newRow("wraps from the maximum") << 0.0 << 10.0 << 3.0 << true << 10.0 << int(Qt::Key_Up) << 0.0;
    QTest::newRow("wraps to exactly the maximum") << 0.0 << 10.0 << 3.0 << true << 1.0 << int(Qt::Key_Down) << 10.0;
    // Ten steps of 1.5 from 0 make 15.
    QTest::newRow("page up is ten steps") << 0.0 << 100.0 << 1.5 << false << 0.0 << int(Qt::Key_PageUp) << 15.0;
    // The constructor puts reversed limits in order, so 5 lies inside the range and Up leads to 6.
    QTest::newRow("min above max swaps") << 10.0 << 0.0 << 1.0 << false << 5.0 << int(Qt::Key_Up) << 6.0;
    // The constructor takes the size of a negative step, so Up still goes up, from 5 to 7.
    QTest::newRow("negative step by its size") << 0.0 << 10.0 << -2.0 << false << 5.0 << int(Qt::Key_Up) << 7.0;
}

void tst_digitctrl::floatingSteps()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, step);
    QFETCH(bool, wrapping);
    QFETCH(double, start);
    QFETCH(int, key);
    Probe *c = make(Floating, 0, "%g", min, max, step);
    // Set before the key is sent, since it decides whether a step past the limit stops or goes to
    // the other end.
    c->setWrapping(wrapping);
    c->setValue(start);
    QVERIFY(showAndFocus(c));
    QTest::keyClick(c, Qt::Key(key));
    QTEST(c->doublevalue(), "value");
}

// The expected values follow from 8 signed bits, which cut the constructor's range of -200 to 200
// down to -128 to 127, and from the size of its step, 5.
void tst_digitctrl::integerSteps_data()
{
    QTest::addColumn<bool>("wrapping");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<qint64>("value");

    QTest::newRow("up") << false << qint64(0) << int(Qt::Key_Up) << qint64(5);
    // Page Up is a single step for an integer control, unlike the ten of a floating one.
    QTest::newRow("page up is one step") << false << qint64(0) << int(Qt::Key_PageUp) << qint64(5);
    QTest::newRow("down stops at the minimum") << false << qint64(-126) << int(Qt::Key_Down) << qint64(-128);
    QTest::newRow("up stops at the maximum") << false << qint64(125) << int(Qt::Key_Up) << qint64(127);
    QTest::newRow("wraps to exactly the minimum") << true << qint64(125) << int(Qt::Key_Up) << qint64(-128);
    QTest::newRow("wraps to exactly the maximum") << true << qint64(-126) << int(Qt::Key_Down) << qint64(127);
}

void tst_digitctrl::integerSteps()
{
    QFETCH(bool, wrapping);
    QFETCH(qint64, start);
    QFETCH(int, key);
    // A hexadecimal row: stepping past the sign bit of the 8 bits must not turn the value over.
    Probe *c =
        new Probe(zq5500fp_digitCtrl::SignedInteger, 8, intXXL(-200), intXXL(200), intXXL(-5), "%x", window.get());
    window->layout()->addWidget(c);
    // From 125 a step of 5 gives 130, whose 8-bit pattern 82 would read as -126. The rows demand
    // 127 without wrapping and -128 with it, so the limit has to be applied before the value is
    // seen as a bit pattern.
    c->setWrapping(wrapping);
    c->setValue(start);
    QVERIFY(showAndFocus(c));
    QTest::keyClick(c, Qt::Key(key));
    QFETCH(qint64, value);
    QCOMPARE(c->intvalue(), intXXL(value));
}

// From 8 a step of 4 would give 12 and ends at 10. The step down afterwards starts from that 10
// and gives 6, so no overshoot is remembered.
void tst_digitctrl::upArrowDisabledAtMaximum()
{
    Probe *c = make(Floating, 0, "%g", 0.0, 10.0, 4.0);
    c->setValue(8.0);
    QVERIFY(showAndFocus(c));
    std::unique_ptr<QSignalSpy> changed(doubleSpy(c));

    QTest::mouseClick(c, Qt::LeftButton, {}, c->upArrow().center());
    QCOMPARE(c->doublevalue(), 10.0);
    QCOMPARE(changed->count(), 1);
    QCOMPARE(c->stepEnabled(), QAbstractSpinBox::StepDownEnabled);
    // The style paints the arrows from this option, so it has to agree with stepEnabled() for the
    // arrow to look disabled.
    QCOMPARE(c->styleOption().stepEnabled, QAbstractSpinBox::StepDownEnabled);

    // Mouse, arrow key and Page Up are tried in turn at the maximum, and none of them may emit a
    // signal.
    QTest::mouseClick(c, Qt::LeftButton, {}, c->upArrow().center());
    QTest::keyClick(c, Qt::Key_Up);
    QTest::keyClick(c, Qt::Key_PageUp);
    QCOMPARE(c->doublevalue(), 10.0);
    QCOMPARE(changed->count(), 1);

    QTest::mouseClick(c, Qt::LeftButton, {}, c->downArrow().center());
    QCOMPARE(c->doublevalue(), 6.0);
    QCOMPARE(c->stepEnabled(), QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled);
}

void tst_digitctrl::readOnlyControl()
{
    Probe *c = make(Floating, 0, "%g", 0.0, 10.0, 1.0);
    c->setValue(5.0);
    c->setReadOnly(true);
    QVERIFY(showAndFocus(c));
    std::unique_ptr<QSignalSpy> changed(doubleSpy(c));

    // Read-only also blocks a step called by the program, not just the keys. setValue() is treated
    // separately below.
    c->stepBy(1);
    QTest::keyClick(c, Qt::Key_Down);
    QTest::keyClicks(c, "9");
    QTest::keyClick(c, Qt::Key_Return);
    QCOMPARE(c->doublevalue(), 5.0);
    QCOMPARE(changed->count(), 0);

    // A value set while read-only leaves no step direction.
    c->setValue(4.0);
    QCOMPARE(c->stepEnabled(), QAbstractSpinBox::StepNone);
    // Wrapping opens no direction in a read-only control either.
    c->setWrapping(true);
    c->setValue(3.0);
    QCOMPARE(c->stepEnabled(), QAbstractSpinBox::StepNone);
}

// The step given to setRange() and the one given to setStep() follow different rules: setRange()
// ignores zero and takes the size of a negative step, while setStep() keeps the sign.
void tst_digitctrl::rangeAndStepRules()
{
    Probe *c = make(Floating, 0, "%g", 0.0, 10.0, 2.0);
    c->setValue(5.0);
    c->setRange(0.0, 10.0, 0.0); // a zero step keeps the steps
    // The step is still the 2 of the constructor, so 5 becomes 7.
    c->stepBy(1);
    QCOMPARE(c->doublevalue(), 7.0);
    c->setStep(-1.0); // taken as it is: up goes down
    c->stepBy(1);
    QCOMPARE(c->doublevalue(), 6.0);

    std::unique_ptr<QSignalSpy> changed(doubleSpy(c));
    // The limits are swapped to 2 and 4, and the held 6 is clamped to 4 with one signal. The value
    // then sits on the maximum, so only down is enabled.
    c->setRange(4.0, 2.0, -0.5); // re-clamps, once
    QCOMPARE(c->doublevalue(), 4.0);
    QCOMPARE(changed->count(), 1);
    QCOMPARE(c->stepEnabled(), QAbstractSpinBox::StepDownEnabled);
    // The step counts as 0.5, so down gives 3.5. Had the sign been kept, as setStep() does, the
    // control would have tried to go up and stayed at 4.
    c->stepBy(-1);
    QCOMPARE(c->doublevalue(), 3.5);
}

void tst_digitctrl::leavingTheFieldTakesTheText_data()
{
    QTest::addColumn<bool>("byTab");
    QTest::newRow("Tab") << true;
    QTest::newRow("click elsewhere") << false;
}

void tst_digitctrl::leavingTheFieldTakesTheText()
{
    QFETCH(bool, byTab);
    Probe *c = make(Floating, 0, "%.3e", -10.0, 10.0, 1.0);
    // Makes the line edit the next stop after the control, so Tab leads there and not to some
    // other widget.
    window->setTabOrder(c, other);
    QVERIFY(showAndFocus(c));
    std::unique_ptr<QSignalSpy> changed(doubleSpy(c));
    QSignalSpy returned(c, &zq5500fp_digitCtrl::returnPressed);
    // Leaves the control in the way the row asks for and waits until the line edit really has the
    // focus, since what is checked next happens on the change of focus.
    auto leave = [this, c, byTab]() -> bool {
        if (byTab)
            QTest::keyClick(c, Qt::Key_Tab);
        else
            QTest::mouseClick(other, Qt::LeftButton);
        ZQ_VERIFY(QTest::qWaitFor([this]() { return other->hasFocus(); }));
        return true;
    };

    typeInto(c, "3.5");
    QVERIFY(leave());
    QCOMPARE(c->doublevalue(), 3.5);
    QCOMPARE(c->text(), QStringLiteral("3.500e+00"));
    QCOMPARE(changed->count(), 1);
    // Return was never pressed: the control emits returnPressed() on leaving the field too.
    QCOMPARE(returned.count(), 1);

    // Leaving again without a change: returnPressed() once more, no value change.
    c->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(c->hasFocus());
    QVERIFY(leave());
    QCOMPARE(returned.count(), 2);
    QCOMPARE(changed->count(), 1);
}

void tst_digitctrl::untypedTextKeepsTheFullValue()
{
    // The field shows fewer digits than the value has; leaving it or stepping must not put the
    // shown, rounded text back into the value.
    Probe *c = make(Floating, 0, "%.3e", 0.0, 1.0, 1.024e-4);
    c->setValue(1.4336e-3);
    // The value has five significant digits and the format shows four, so text and value differ by
    // 4e-7. QCOMPARE allows doubles a relative difference of about 1e-12, which is far too little
    // to hide that.
    QCOMPARE(c->text(), QStringLiteral("1.434e-03"));
    window->setTabOrder(c, other);
    QVERIFY(showAndFocus(c));
    std::unique_ptr<QSignalSpy> changed(doubleSpy(c));
    QTest::keyClick(c, Qt::Key_Tab);
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(c->doublevalue(), 1.4336e-3);
    QCOMPARE(changed->count(), 0);

    c->stepBy(1);
    // The sum is 1.536e-3. A step from the shown text would give 1.5364e-3.
    QCOMPARE(c->doublevalue(), 1.4336e-3 + 1.024e-4);
    QCOMPARE(changed->count(), 1);
}

void tst_digitctrl::halfTypedNumberRevertsOnLeaving()
{
    Probe *c = make(Floating, 0, "%.3e", -10.0, 10.0, 1.0);
    c->setValue(2.0);
    QVERIFY(showAndFocus(c));
    std::unique_ptr<QSignalSpy> changed(doubleSpy(c));
    // A lone minus may begin a negative number, so the field accepts it although it has no value
    // yet.
    typeInto(c, "-");
    QCOMPARE(c->text(), QStringLiteral("-")); // stays while the field is being edited
    other->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(other->hasFocus());
    // With no number to take over, leaving the field writes the held value back and emits nothing.
    QCOMPARE(c->text(), QStringLiteral("2.000e+00"));
    QCOMPARE(c->doublevalue(), 2.0);
    QCOMPARE(changed->count(), 0);
}

void tst_digitctrl::formatMenu()
{
    Probe *c = make(Signed, 16, "%d");
    QVERIFY(showAndFocus(c));
    std::unique_ptr<QSignalSpy> changed(intSpy(c));
    QSignalSpy returned(c, &zq5500fp_digitCtrl::returnPressed);

    // Typed in decimal, not taken over yet; the menu opening takes it in the old format.
    typeInto(c, "26");
    // Installed after typing, so it counts from the moment the menu is about to open.
    const FocusOutCounter focusOuts(c);
    clickMenuItemWhenShown(QStringLiteral("hexadecimal upper"));
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(2, 2));
    // The menu opens and is answered within this call, so the lines below already see the new
    // format.
    QVERIFY(QApplication::sendEvent(c->formatButton(), &rightClick));
    QVERIFY(rightClick.isAccepted());

    QCOMPARE(c->currentBase(), 3);
    // The decimal text had to be taken over before the base changed. Read in the new format, "26"
    // would have been hexadecimal and given 38.
    QCOMPARE(c->intvalue(), intXXL(26));
    QCOMPARE(c->text(), QStringLiteral("1A"));
    QCOMPARE(c->formatButton()->text(), QStringLiteral("H"));
    QCOMPARE(changed->count(), 1);
    // The menu opening took the focus (and, on some platforms, the activation of its window as
    // well): one returnPressed() for each loss.
    QVERIFY(focusOuts.count >= 1);
    QCOMPARE(returned.count(), focusOuts.count);
    const QList<QAction *> actions = c->formatMenu()->actions();
    // Index 2 in the menu is base 3, because the signed menu has no row for unsigned decimal. The
    // previous format never got a check mark, as it was set by the constructor.
    QVERIFY(actions.at(2)->isChecked());
    QVERIFY(!actions.at(0)->isChecked());
}

// Each click moves on to the next base that suits a signed integer. After binary (5) comes decimal
// (0), then hexadecimal (2): base 1 is for unsigned controls and 6 to 9 are for floating ones. The
// sixth entry repeats the first and proves that the circle closes.
void tst_digitctrl::formatButtonCycles()
{
    Probe *c = make(Signed, 8, "%x");
    c->setValue(qint64(-1));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    std::unique_ptr<QSignalSpy> changed(intSpy(c));

    const QStringList labels{"h", "H", "o", "b", "d", "h"};
    // One value in every notation: -1 is the bit pattern ff or 377 in 8 bits, but carries a sign
    // in binary and decimal.
    const QStringList texts{"ff", "FF", "377", "-1", "-1", "ff"};
    const int bases[] = {2, 3, 4, 5, 0, 2};
    for (int i = 0; i < labels.size(); ++i) {
        QCOMPARE(c->formatButton()->text(), labels.at(i));
        QCOMPARE(c->text(), texts.at(i));
        QCOMPARE(c->currentBase(), bases[i]);
        QTest::mouseClick(c->formatButton(), Qt::LeftButton);
    }
    QCOMPARE(c->intvalue(), intXXL(-1));
    // Changing the format alters the text only, so a listener to valueChanged hears nothing.
    QCOMPARE(changed->count(), 0);
}

// Clearing empties the field and leaves the value alone, and updateText() writes the text again
// from that value. Neither of them counts as a change.
void tst_digitctrl::slotClearKeepsTheValue()
{
    Probe *c = make(Floating, 0, "%g", 0.0, 10.0, 1.0);
    c->setValue(3.0);
    std::unique_ptr<QSignalSpy> changed(doubleSpy(c));
    c->slotClear(42);
    QCOMPARE(c->text(), QString());
    QCOMPARE(c->doublevalue(), 3.0);
    c->updateText();
    QCOMPARE(c->text(), QStringLiteral("3"));
    QCOMPARE(changed->count(), 0);
}

void tst_digitctrl::sizeRules()
{
    Probe *floating = make(Floating, 0, "%.3e", 0.0, 1.0, 0.1);
    Probe *integer = make(Unsigned, 16, "%x");
    const QFontMetrics fm(integer->font());
    // The width of one H is the unit for the format button and for the room kept free for it.
    const int w = fm.horizontalAdvance(QStringLiteral("H"));

    // The hints add room to the base class's: the width of "FF" for a floating control, and the
    // width of "FFFF" plus one H for an integer control, which has the format button.
    QCOMPARE(floating->minimumSizeHint(), floating->baseMinimumSizeHint() + QSize(fm.horizontalAdvance("FF"), 0));
    QCOMPARE(integer->minimumSizeHint(), integer->baseMinimumSizeHint() + QSize(fm.horizontalAdvance("FFFF") + w, 0));

    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The first width comes back at the end, so margins that grew with every resize would be
    // noticed.
    for (const int width : {160, 220, 160}) {
        floating->resize(width, floating->height());
        integer->resize(width, integer->height());
        const QMargins f = floating->lineEdit()->textMargins();
        QCOMPARE(f.left(), f.bottom());
        const QMargins i = integer->lineEdit()->textMargins();
        // The left margin keeps the digits clear of the button. With an H 8 pixels wide the button
        // reaches from -4 to 12, and the text starts after 8 + 4 = 12 pixels plus the common
        // margin.
        QCOMPARE(i.left(), w + w / 2 + i.bottom());
        // The button extends 10 pixels above and below the field, and half an H past its left
        // side.
        QCOMPARE(integer->formatButton()->geometry(), QRect(-(w / 2), -10, 2 * w, integer->lineEdit()->height() + 20));
    }
}

void tst_digitctrl::hugeConstructionFormats()
{
    // Width and precision are cut to what fits the 255 characters of a text.
    Probe *c = make(Floating, 0, "%999999.999999e");
    // A sign, one digit, the point, 247 decimals and an exponent of up to five characters such as
    // e-308 make 255 characters, so 247 is the largest precision that fits.
    QCOMPARE(QByteArray(c->printfFormat()), QByteArray("%255.247e"));
    c->setValue(-1.0 / 3.0);
    // This number has a shorter exponent, e-01, and takes 254 characters. The width of 255 adds
    // one blank.
    QCOMPARE(c->text().size(), 255);
    // What is shown is what is kept: taking the text back changes nothing.
    std::unique_ptr<QSignalSpy> changed(doubleSpy(c));
    c->newText();
    QCOMPARE(changed->count(), 0);

    // Of a format longer than 255 characters only the first 255 after '%' are read.
    Probe *longer = make(Floating, 0, QByteArray("%") + QByteArray(300, '9') + "e");
    // The 255 characters read are all nines, so the e behind them is not reached. With no
    // conversion found the float row applies, and the huge width is cut to 255.
    QCOMPARE(QByteArray(longer->printfFormat()), QByteArray("%255f"));
    longer->setValue(-0.25);
    // The number itself takes 9 characters, which leaves 246 blanks before it.
    QCOMPARE(longer->text(), QString(255 - 9, QLatin1Char(' ')) + QStringLiteral("-0.250000"));

    Probe *i = make(Signed, 64, "%999999.999999x");
    i->setValue(qint64(-1));
    // The precision demands 247 digits, of which 16 are the f's of the 64-bit pattern and 231 are
    // leading zeros. Eight blanks fill up the width of 255.
    QCOMPARE(i->text(), QString(255 - 247, QLatin1Char(' ')) + QString(247 - 16, QLatin1Char('0'))
                            + QString(16, QLatin1Char('f')));
}

// Calling the overload of the other type asks before it does anything, and a second question asks
// about the clamp. The answers must be queued before the call, because the box holds up the caller
// until it is closed.
void tst_digitctrl::wrongTypeQuestions()
{
    const QString question = QStringLiteral("Data type is wrong! Do you really want to continue?");
    Probe *floating = make(Floating, 0, "%g", 0.0, 10.0, 1.0);
    std::unique_ptr<QSignalSpy> ints(intSpy(floating));

    {
        // Each block has its own answerer, so the list of seen boxes starts empty every time.
        zqtest::BoxAnswerer answerer;
        answerer.answer("No");
        floating->setValue(qint64(5));
        QVERIFY(answerer.waitDone());
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen[0].title, QString());
        QCOMPARE(answerer.seen[0].text, question);
        QStringList buttons = answerer.seen[0].buttons;
        // The order of the buttons in a box depends on the platform's style, so they are sorted
        // before the comparison.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"No", "Yes"}));
        QCOMPARE(ints->count(), 0);
    }
    {
        // Yes to go on, No to the clamp: the value is stored unclamped.
        zqtest::BoxAnswerer answerer;
        answerer.answer("Yes");
        answerer.answer("No");
        floating->setValue(qint64(5));
        QVERIFY(answerer.waitDone());
        QCOMPARE(answerer.seen.size(), 2);
        QCOMPARE(answerer.seen[1].text, question);
        // The one signal comes from the second block: after No in the first block nothing was
        // stored or emitted.
        QCOMPARE(ints->count(), 1);
        QCOMPARE(floating->intvalue(), intXXL(5));
    }

    Probe *integer = make(Signed, 16, "%d");
    std::unique_ptr<QSignalSpy> doubles(doubleSpy(integer));
    {
        zqtest::BoxAnswerer answerer;
        answerer.answer("No");
        integer->setValue(2.5);
        // The first answer was used up by the call before, so this one is for the box of
        // setStep(), which asks the same question for a step of the wrong type.
        answerer.answer("No");
        integer->setStep(3.0);
        QVERIFY(answerer.waitDone());
        QCOMPARE(answerer.seen.size(), 2);
        QCOMPARE(answerer.seen[1].text, question);
        QCOMPARE(doubles->count(), 0);
        QCOMPARE(integer->text(), QStringLiteral("0"));
    }
}

void tst_digitctrl::misconfiguredFormatBox()
{
    Probe *c = make(Signed, 16, "%x");
    c->setValue(qint64(255));
    zqtest::BoxAnswerer answerer;
    answerer.answer("Yes");
    // The test goes through the Probe because setBase() would turn this row away before the format
    // is built.
    c->buildWithBase(1); // unsigned decimal in a signed control
    QVERIFY(answerer.waitDone());
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen[0].title, QString());
    QCOMPARE(answerer.seen[0].text, QStringLiteral("missconfiguration! signed variable and conversion flag for only "
                                                   "unsigned variable (or swapd)"));
    // The format built earlier for base 2 is still in use, although the member now says 1.
    QCOMPARE(QByteArray(c->printfFormat()), QByteArray("%llx")); // the format stays
}

// The refused base writes its diagnostic line to standard output: run it in a child.
ZQ_CHILD_SCENARIO(unsupportedBaseScenario)
{
    zq5500fp_digitCtrl c(0.0, 1.0, 0.1, "%.3e");
    zqtest::BoxAnswerer answerer;
    // One answer for each setBase() call below. Yes and No are both tried, and the base stays the
    // same after either.
    answerer.answer("Yes");
    answerer.answer("No");
    // Base 0 exists but belongs to signed integers, and 12 is no row of the table. A floating
    // control has to refuse both.
    c.setBase(0);
    c.setBase(12);
    const QString text = QStringLiteral("try missconfigure: non supported new base");
    const bool ok = answerer.waitDone() && answerer.seen.size() == 2 && answerer.seen[0].text == text
                    && answerer.seen[1].text == text && answerer.seen[0].title.isEmpty() && c.currentBase() == 8
                    && c.text() == QLatin1String("0.000e+00");
    // The result reaches the parent as an exit code. Without this exit the scenario simply
    // returns, which the parent expects to see as ChildReturned.
    if (!ok)
        std::exit(1);
}

void tst_digitctrl::unsupportedBaseBox()
{
    const zqtest::ChildResult result = zqtest::runChild("unsupportedBaseScenario");
    // The exit code means something only when the child ended by itself, so this is checked first.
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, zqtest::ChildReturned);
    // The child's whole output is the failure message, since the box checks inside the child leave
    // no other trace here.
    QVERIFY2(result.output.contains("base:0, flag:0x1, MenuFlag:0x4\n"), qPrintable(result.output));
    QVERIFY2(result.output.contains("base:12, flag:0x0, MenuFlag:0x4\n"), qPrintable(result.output));
}

ZQ_TEST_MAIN(tst_digitctrl)
#include "tst_digitctrl.moc"
