// The editing parts of the numeric control on their own: the line edit that counts leaving as
// Return, the validator that lets unfinished numbers stand, and the button with its popup menu.
#include "zqcheck.h"
#include "zqtest.h"

#include <zq5500fp_digitCtrl_lineEdit.h>
#include <zq5500fp_digitCtrl_pushButton.h>
#include <zq5500fp_digitCtrl_validator.h>

#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Counts the losses of focus a widget is told of.
class FocusOutCounter : public QObject
{
public:
    explicit FocusOutCounter(QWidget *watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    // Returning false passes the event on. If the filter swallowed it, the edit would never learn
    // of the loss and there would be no signal to compare the count with.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut)
            ++count;
        return false;
    }
};

} // namespace

// QtTest calls init() and cleanup() around every test function and every data row, so each row
// starts with a fresh window holding two line edits.
class tst_digitedit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void focusInPutsTheCursorAtThree();
    void eachLossOfFocusIsReturn_data();
    void eachLossOfFocusIsReturn();
    void validatorLetsUnfinishedNumbersStand_data();
    void validatorLetsUnfinishedNumbersStand();
    void rightClickOpensTheMenu();
    void leftClickIsAnOrdinaryClick();
    void rightClickWithoutMenuIsOrdinary();

private:
    [[nodiscard]] bool showAndFocus(QWidget *focus);

    // The window owns both edits as child widgets. The plain pointers below dangle between
    // cleanup() and the next init().
    std::unique_ptr<QWidget> window;
    zq5500fp_newlineEdit *edit = nullptr;
    QLineEdit *other = nullptr;
};

void tst_digitedit::init()
{
    window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window.get());
    edit = new zq5500fp_newlineEdit(window.get());
    // Created after edit, so it also follows it in the tab order. The "tab" row relies on that.
    other = new QLineEdit(window.get());
    layout->addWidget(edit);
    layout->addWidget(other);
}

void tst_digitedit::cleanup()
{
    window.reset();
}

// QVERIFY leaves with a bare return, which a function returning bool cannot use. Callers therefore
// wrap the result in their own QVERIFY.
bool tst_digitedit::showAndFocus(QWidget *focus)
{
    window->show();
    // Keyboard focus exists only in an active window, so activation has to be reached before
    // setFocus() is checked.
    QApplication::setActiveWindow(window.get());
    ZQ_VERIFY(QTest::qWaitForWindowActive(window.get()));
    focus->setFocus(Qt::OtherFocusReason);
    ZQ_VERIFY(QTest::qWaitFor([&]() { return focus->hasFocus(); }));
    return true;
}

void tst_digitedit::focusInPutsTheCursorAtThree()
{
    edit->setText(QStringLiteral("1.234e+00"));
    // Starts away from 3, near the end of the nine characters, so the final position must come
    // from the focus change. Position 3 lies behind "1.2".
    edit->setCursorPosition(8);
    window->setTabOrder(other, edit);
    QVERIFY(showAndFocus(other));
    // A plain QLineEdit selects its whole text when Tab brings the focus, which would leave the
    // cursor at the end.
    QTest::keyClick(other, Qt::Key_Tab);
    QTRY_VERIFY(edit->hasFocus());
    QCOMPARE(edit->cursorPosition(), 3);
}

void tst_digitedit::eachLossOfFocusIsReturn_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Tab") << "tab";
    QTest::newRow("click elsewhere") << "click";
    QTest::newRow("popup menu") << "popup";
}

void tst_digitedit::eachLossOfFocusIsReturn()
{
    QFETCH(QString, how);
    QVERIFY(showAndFocus(edit));
    // Spy and counter start only once edit has the focus, so both see the same losses.
    QSignalSpy returned(edit, &QLineEdit::returnPressed);
    const FocusOutCounter focusOuts(edit);
    if (how == QLatin1String("tab")) {
        QTest::keyClick(edit, Qt::Key_Tab);
        QTRY_VERIFY(other->hasFocus());
    } else if (how == QLatin1String("click")) {
        QTest::mouseClick(other, Qt::LeftButton);
        QTRY_VERIFY(other->hasFocus());
    } else {
        QMenu menu(window.get());
        menu.addAction(QStringLiteral("item"));
        // popup() returns at once, unlike exec(), so the checks below run while the menu is open.
        menu.popup(edit->mapToGlobal(QPoint(0, 0)));
        QTRY_VERIFY(QApplication::activePopupWidget() == &menu);
        // Guards the comparison below, which would also pass with 0 against 0.
        QVERIFY(returned.count() >= 1);
        // Some platforms also move the window activation to the popup: a further loss.
        QCOMPARE(returned.count(), focusOuts.count);
        menu.close();
        return;
    }
    QCOMPARE(returned.count(), 1);
}

void tst_digitedit::validatorLetsUnfinishedNumbersStand_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");

    const int acceptable = QValidator::Acceptable;
    const int invalid = QValidator::Invalid;
    QTest::newRow("number") << "1.234e-05" << acceptable;
    QTest::newRow("empty") << "" << acceptable;
    QTest::newRow("lone minus") << "-" << acceptable;
    QTest::newRow("exponent without digits") << "1.2e" << acceptable;
    // 20 lies beyond the limit of 10 and still counts as acceptable, whereas a fourth decimal is
    // refused with three allowed.
    QTest::newRow("outside the range") << "20" << acceptable;
    QTest::newRow("fourth decimal") << "1.2345" << invalid;
    QTest::newRow("letters") << "1.2x" << invalid;
}

void tst_digitedit::validatorLetsUnfinishedNumbersStand()
{
    QFETCH(QString, text);
    zq5500fp_newDoubleValidator validator(-10.0, 10.0, 3);
    // Fixes the decimal point as '.', whatever locale the machine uses.
    validator.setLocale(QLocale::c());
    int position = text.size();
    QTEST(int(validator.validate(text, position)), "state");
}

void tst_digitedit::rightClickOpensTheMenu()
{
    zq5500fp_newPushButton button(window.get());
    // Declared after its parent, so it is destroyed first and detaches itself. In the reverse
    // order the button would delete an object on the stack.
    QMenu menu(&button);
    QAction *item = menu.addAction(QStringLiteral("octal"));
    button.setPopupMenu(&menu);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QSignalSpy clicked(&button, &QPushButton::clicked);
    QSignalSpy triggered(&menu, &QMenu::triggered);

    bool shown = false;
    // The zero timer fires only when an event loop runs. As shown is checked directly after
    // sendEvent(), the menu has to run its loop inside that call.
    QTimer::singleShot(0, &menu, [&] {
        shown = QApplication::activePopupWidget() == &menu;
        // Choosing the item closes the menu and lets sendEvent() return.
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(item).center());
    });
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(2, 2));
    // A new event counts as accepted, so this is cleared first to make the later check meaningful.
    rightClick.ignore();
    QVERIFY(QApplication::sendEvent(&button, &rightClick));
    QVERIFY(rightClick.isAccepted());
    QVERIFY(shown);
    QCOMPARE(triggered.count(), 1);
    QCOMPARE(clicked.count(), 0);
}

void tst_digitedit::leftClickIsAnOrdinaryClick()
{
    zq5500fp_newPushButton button(window.get());
    QMenu menu(&button);
    menu.addAction(QStringLiteral("octal"));
    button.setPopupMenu(&menu);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QSignalSpy clicked(&button, &QPushButton::clicked);
    // With QPushButton's own setMenu() a left click would open the menu; here it has to stay a
    // click.
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QVERIFY(!QApplication::activePopupWidget());
}

void tst_digitedit::rightClickWithoutMenuIsOrdinary()
{
    zq5500fp_newPushButton button(window.get());
    // A sibling in the same window serves as the yardstick: an unhandled context menu event
    // travels on to the same parent, so no fixed result is assumed.
    QPushButton plain(window.get());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QSignalSpy clicked(&button, &QPushButton::clicked);
    QContextMenuEvent ours(QContextMenuEvent::Mouse, QPoint(2, 2));
    QContextMenuEvent theirs(QContextMenuEvent::Mouse, QPoint(2, 2));
    const bool handled = QApplication::sendEvent(&button, &ours);
    QCOMPARE(handled, QApplication::sendEvent(&plain, &theirs));
    QCOMPARE(ours.isAccepted(), theirs.isAccepted());
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(clicked.count(), 0);
}

ZQ_TEST_MAIN(tst_digitedit)
#include "tst_digitedit.moc"
