// The front-end dialog driven through its controls, in demo mode and against a simulated card:
// what it writes and reads, values no control holds, and the calibration with its wait window.
#include "zqtest_dialogs.h"

#include "boxanswerer.h"
#include "zqtest.h"

#include "zq7260fp_daqConfigWidget.h"
#include "zq7260fp_feConfigWidget.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_binSwitch.h"
#include "zq5500fp_digitCtrl.h"
#include "zq5500fp_fc_appfc.h"
#include "zq_resources.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>

using zqtest::Parent;
using Dialog = zq7260fp_feConfigWidget;

Q_DECLARE_METATYPE(Parent::Mode)

namespace {

// WaitWatcher recognises the wait window by this title alone, so it must match the dialog's text
// exactly. With a different title no event would pass the filter and shownOnce would stay false.
const QString WaitTitle = QStringLiteral("Zentrix 7260 SFP calibration");

QStringList entries(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// The order is gain index, filter index, switch value, the same as in onCard(), so that one vector
// can be compared with both the controls and the card.
QVector<int> shown(const Dialog *dialog)
{
    return {dialog->gain->currentIndex(), dialog->filt->currentIndex(), dialog->otd->value()};
}

// Asks the simulator for the card's state directly, so the result does not depend on what the
// dialog believes it has written.
QVector<int> onCard()
{
    const zqsim::CardState card = zqtest::card();
    return {card.gain, card.filter, card.otd};
}

// Watches the calibration's wait window: what it shows, and whether it was drawn before the card
// began to calibrate.
class WaitWatcher : public QObject
{
public:
    // The filter sits on the application because calibrate() makes the wait window itself and the
    // tests never get a pointer to it beforehand.
    WaitWatcher() { qApp->installEventFilter(this); }
    ~WaitWatcher() override { qApp->removeEventFilter(this); }

    bool shownOnce = false;
    bool modal = false;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    QString label;
    QImage icon;
    // -1 stands for "not seen yet". A 0 afterwards means the window was seen while the card had
    // not calibrated once.
    int calibrationsWhenShown = -1;
    int calibrationsWhenPainted = -1;
    // Becomes null when the window is destroyed. It is null as well if no window was ever seen, so
    // the tests check shownOnce along with it.
    QPointer<QWidget> window;

protected:
    // Returns false on each path: the watcher takes notes and lets the event go on to its
    // receiver, otherwise the wait window would not be shown or painted.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The application's filter also sees events for objects that are no widgets, for which the
        // cast gives null, and for child widgets such as the label, which isWindow() turns away.
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || !widget->isWindow() || widget->windowTitle() != WaitTitle)
            return false;
        // The details are copied at the first show, because the window is gone again by the time
        // calibrate() returns to the test.
        if (event->type() == QEvent::Show && !shownOnce) {
            shownOnce = true;
            window = widget;
            modal = widget->isModal();
            cursor = widget->cursor().shape();
            if (QLabel *text = widget->findChild<QLabel *>())
                label = text->text();
            // Rendered at 16 x 16, the size of the pixmap that calibration() sets as the dialog's
            // icon, so the two images can be compared.
            icon = widget->windowIcon().pixmap(16, 16).toImage();
            calibrationsWhenShown = zqtest::card().calibrations;
        } else if (event->type() == QEvent::Paint && calibrationsWhenPainted < 0) {
            // The first paint stores a count of 0 or more, which ends the "< 0" condition; later
            // paints, perhaps after the calibration, cannot replace it.
            calibrationsWhenPainted = zqtest::card().calibrations;
        }
        return false;
    }
};

} // namespace

class tst_feconfig : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void layout();
    void writes_data();
    void writes();
    void reads();
    void presetForAcquisition();
    void outsideValues_data();
    void outsideValues();
    void failures();
    void calibration();
    void calibrationFails();
    void demoCalibration();
    void demoCallsNothing();
};

void tst_feconfig::initTestCase()
{
    zq_initResources();
    zq5500fp_setModelText(QStringLiteral("7260"));
}

// Qt Test runs this before each test function and each data row, and skips the row if the check
// fails. Tests that need faults or another speed call load() again themselves.
void tst_feconfig::init()
{
    QVERIFY(zqtest::load());
}

void tst_feconfig::layout()
{
    Parent parent(Parent::Real);
    // Counting starts after the parent is set up, so the zero expected below speaks for the
    // dialog's constructor alone.
    zqsim::resetCallCounts();
    auto *dialog = new Dialog(parent.window());
    // The card is not read when the dialog is built.
    QCOMPARE(zqsim::totalCallCount(), 0);
    QVERIFY(dialog->isModal());
    QVERIFY(!dialog->isVisible());

    auto *grid = qobject_cast<QGridLayout *>(dialog->layout());
    QVERIFY(grid);
    QCOMPARE(grid->verticalSpacing(), 10);
    // Every control is laid out in the dialog's grid (where is the screenshots' business).
    const auto inGrid = [grid](QWidget *w) { return w && grid->indexOf(w) >= 0; };
    // The leading spaces are part of the gain entries. The other tests choose entries by their
    // full text, so "   10" and "10" are not interchangeable.
    QCOMPARE(entries(dialog->gain), (QStringList{"   1", "   10", "   100", "   1000"}));
    QCOMPARE(entries(dialog->filt), (QStringList{"Bypass", "1 KHz", "100 Hz", "10 Hz"}));
    // The controls begin at their first entries and at off, since nothing has been read from the
    // card yet.
    QCOMPARE(shown(dialog), (QVector<int>{0, 0, 0}));
    QVERIFY(inGrid(dialog->gain));
    QVERIFY(inGrid(dialog->filt));
    QVERIFY(inGrid(dialog->otd));
    QCOMPARE(dialog->gain->toolTip(),
             QStringLiteral("Selects the Gain for the input signal\nPossible values are from 1 to 800"));
    QCOMPARE(dialog->otd->toolTip(), QStringLiteral("Switch On and Off the Open\n Thermocouple Detection circuitry"));
    QStringList captions;
    for (const QLabel *label : dialog->otd->findChildren<QLabel *>())
        captions << label->text();
    QCOMPARE(captions, (QStringList{"On", "Off"}));

    QPushButton *calibrate = zqtest::button(dialog, QStringLiteral("Calibrate"));
    QPushButton *close = zqtest::button(dialog, QStringLiteral("Close"));
    QVERIFY(calibrate && close);
    QVERIFY(inGrid(calibrate));
    QVERIFY(inGrid(close));
    QCOMPARE(close->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(close->toolTip(), QStringLiteral("Closes Window"));
    // In a QDialog, Enter presses an auto-default button. With both switched off, Enter in another
    // control neither starts a calibration nor closes the dialog.
    QVERIFY(!calibrate->autoDefault() && !close->autoDefault());

    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(zqsim::totalCallCount(), 0);
}

// The card column holds the expected gain index, filter index and switch value. "   1000" is the
// fourth entry and gives 3; "100 Hz" is the third filter and gives 2.
void tst_feconfig::writes_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QVector<int>>("card");
    // Indexes and the switch value reach the card, never the factors.
    QTest::newRow("gain 1000") << "gain"
                               << "   1000" << QVector<int>{3, 0, 0};
    QTest::newRow("gain 10") << "gain"
                             << "   10" << QVector<int>{1, 0, 0};
    QTest::newRow("100 Hz") << "filt"
                            << "100 Hz" << QVector<int>{0, 2, 0};
    QTest::newRow("10 Hz") << "filt"
                           << "10 Hz" << QVector<int>{0, 3, 0};
    // Choosing the entry that is already shown must still write once, so the write has to hang on
    // the user's choice and not on a change of the index.
    QTest::newRow("Bypass, unchanged") << "filt"
                                       << "Bypass" << QVector<int>{0, 0, 0};
    // The entry is empty because writes() moves the switch by key and does not look at it.
    QTest::newRow("detection on") << "otd"
                                  << "" << QVector<int>{0, 0, 1};
}

// One choice must lead to one write of all three values and one read back, after which card and
// controls agree.
void tst_feconfig::writes()
{
    QFETCH(QString, control);
    QFETCH(QString, entry);
    QFETCH(QVector<int>, card);
    Parent parent(Parent::Real);
    auto *dialog = new Dialog(parent.window());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // All three values are set to zero, because each write sends all three and the rows expect 0
    // for the two that were not chosen.
    zqtest::editCard([](zqsim::CardState &c) {
        c.gain = 0;
        c.filter = 0;
        c.otd = 0;
    });

    zqsim::resetCallCounts();
    if (control == QLatin1String("otd")) {
        QSlider *slider = dialog->otd->findChild<QSlider *>();
        slider->setFocus();
        // Up raises the slider by one step, from 0 (off) to 1 (on).
        QTest::keyClick(slider, Qt::Key_Up);
    } else {
        QVERIFY(zqtest::choose(control == QLatin1String("gain") ? dialog->gain : dialog->filt, entry));
    }
    QCOMPARE(zqsim::callCount("zq7260_setFEconf"), 1);
    QCOMPARE(zqsim::callCount("zq7260_getFEconf"), 1);
    QCOMPARE(onCard(), card);
    QCOMPARE(shown(dialog), card);
}

// Changes the card behind the dialog's back and checks that getConfig() brings the controls into
// line without altering the card.
void tst_feconfig::reads()
{
    Parent parent(Parent::Real);
    auto *dialog = new Dialog(parent.window());
    zqtest::editCard([](zqsim::CardState &c) {
        c.gain = 3;
        c.filter = 1;
        c.otd = 1;
    });
    QSignalSpy switched(dialog->otd, &zq5500fp_binSwitch::valueChanged);
    zqsim::resetCallCounts();
    dialog->getConfig();
    // Gain and filter moved too, yet there is just one write: setting a combo box from code does
    // not count as a user's choice, while the switch reports any change of its value.
    QCOMPARE(shown(dialog), (QVector<int>{3, 1, 1}));
    // The switch moved, so the values were written once more, as they are.
    QCOMPARE(switched.size(), 1);
    QCOMPARE(zqsim::callCount("zq7260_setFEconf"), 1);
    // The write set off by the switch takes its values from the controls, so gain and filter must
    // be set before the switch. In the other order it would send 0 and 0 and overwrite the card's
    // 3 and 1.
    QCOMPARE(onCard(), (QVector<int>{3, 1, 1}));

    // Reading again changes nothing and writes nothing.
    zqsim::resetCallCounts();
    dialog->getConfig();
    QCOMPARE(switched.size(), 1);
    QCOMPARE(zqsim::callCount("zq7260_setFEconf"), 0);
}

void tst_feconfig::presetForAcquisition()
{
    Parent parent(Parent::Real);
    auto *frontEnd = new Dialog(parent.window());
    auto *acquisition = new zq7260fp_daqConfigWidget(parent.window());
    // The filter's index goes straight to setAdel(). QOverload picks the int form of activated,
    // which Qt 5 also offers with a text. Choosing "100 Hz" therefore passes 2, for which a
    // conversion time of 0.0151552 s is expected.
    QObject::connect(frontEnd->filt, QOverload<int>::of(&QComboBox::activated), acquisition,
                     &zq7260fp_daqConfigWidget::setAdel);
    frontEnd->show();
    QVERIFY(QTest::qWaitForWindowExposed(frontEnd));
    QVERIFY(zqtest::choose(frontEnd->gain, QStringLiteral("   100")));
    QVERIFY(zqtest::choose(frontEnd->filt, QStringLiteral("100 Hz")));
    QCOMPARE(onCard(), (QVector<int>{2, 2, 0}));
    QCOMPARE(acquisition->adel->doublevalue(), 0.0151552);
    // The conversion time reaches the card at once, and the dialog shows what the card took.
    QCOMPARE(zqtest::card().convTime, 0.0151552);
    acquisition->getConfig();
    QCOMPARE(acquisition->adel->doublevalue(), 0.0151552);
}

// An index without an entry leaves the combo box where it was, while the switch goes to the nearer
// end of its range. Gain 7 thus keeps the earlier 2, and detection 5 becomes 1.
void tst_feconfig::outsideValues_data()
{
    QTest::addColumn<QVector<int>>("card");
    QTest::addColumn<QVector<int>>("shown");
    // Starting from gain 100, 1 KHz, detection off.
    QTest::newRow("gain 7") << QVector<int>{7, 3, 0} << QVector<int>{2, 3, 0};
    QTest::newRow("filter -1") << QVector<int>{0, -1, 0} << QVector<int>{0, 1, 0};
    QTest::newRow("detection 5") << QVector<int>{1, 2, 5} << QVector<int>{1, 2, 1};
    QTest::newRow("detection -2, gain -1, filter 4") << QVector<int>{-1, 4, -2} << QVector<int>{2, 1, 0};
    QTest::newRow("extremes") << QVector<int>{-32768, 32767, 32767} << QVector<int>{2, 1, 1};
}

void tst_feconfig::outsideValues()
{
    QFETCH(QVector<int>, card);
    QFETCH(QVector<int>, shown);
    Parent parent(Parent::Real);
    auto *dialog = new Dialog(parent.window());
    zqtest::editCard([](zqsim::CardState &c) {
        c.gain = 2;
        c.filter = 1;
        c.otd = 0;
    });
    // The first read puts the controls at known, valid values, so that the second read shows which
    // of them were kept.
    dialog->getConfig();
    // The row's variable shown hides the function of that name, so the function is called through
    // the global scope.
    QCOMPARE(::shown(dialog), (QVector<int>{2, 1, 0}));

    zqtest::editCard([card](zqsim::CardState &c) {
        c.gain = ViInt16(card[0]);
        c.filter = ViInt16(card[1]);
        c.otd = ViInt16(card[2]);
    });
    // No answer is prepared, because no message box is expected; one that appears would be counted
    // in seen.
    zqtest::BoxAnswerer answerer;
    dialog->getConfig();
    QCOMPARE(::shown(dialog), shown);
    // What goes back to the card is what the controls show, and the card takes it.
    dialog->setConfig();
    QCOMPARE(answerer.seen.size(), 0);
    QCOMPARE(onCard(), shown);
}

void tst_feconfig::failures()
{
    QVERIFY(zqtest::load(QJsonObject{
        {"faults", zqtest::faults({"zq7260_setFEconf", "zq7260_getFEconf"}, [](const QString &) { return 0; })}}));
    Parent parent(Parent::Real);
    auto *dialog = new Dialog(parent.window());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // The card gets values unlike those in the controls. If the failed read were used after all,
    // the last check would find 3, 3, 1 in place of 0, 1, 0.
    zqtest::editCard([](zqsim::CardState &c) {
        c.gain = 3;
        c.filter = 3;
        c.otd = 1;
    });

    zqtest::BoxAnswerer answerer;
    // More answers than the two boxes expected, so that an unexpected one is closed too and shows
    // up in the count rather than holding up the test.
    for (int i = 0; i < 5; ++i)
        answerer.answer(QStringLiteral("No"));
    QVERIFY(zqtest::choose(dialog->filt, QStringLiteral("1 KHz")));
    // Gives a further box time to appear before the boxes are counted.
    QTest::qWait(50);
    QCOMPARE(answerer.seen.size(), 2);
    // The write fails first and the read is still tried. Each message quotes its call with the
    // arguments, so the expected texts depend on the names used in the dialog.
    QVERIFY(answerer.seen.at(0).text.startsWith(
        zqtest::failurePrefix("zq7260_setFEconf(d_vi, gain->currentIndex(), filt->currentIndex(), otd->value())")));
    QVERIFY(
        answerer.seen.at(1).text.startsWith(zqtest::failurePrefix("zq7260_getFEconf(d_vi, &d_gain, &d_filt, &d_otd)")));
    // After a failed read the controls keep what the user chose.
    QCOMPARE(shown(dialog), (QVector<int>{0, 1, 0}));
}

void tst_feconfig::calibration()
{
    Parent parent(Parent::Real);
    auto *dialog = new Dialog(parent.window());
    QPixmap iconPixmap(16, 16);
    iconPixmap.fill(Qt::darkCyan);
    dialog->setWindowIcon(QIcon(iconPixmap));
    auto *acquisition = new zq7260fp_daqConfigWidget(parent.window());
    // The end of the calibration makes the acquisition dialog write its settings again; the call
    // counts at the end of the test check this chain.
    QObject::connect(dialog, &Dialog::calibrated, acquisition, &zq7260fp_daqConfigWidget::setConfig);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QVERIFY(zqtest::choose(dialog->gain, QStringLiteral("   10")));
    QVERIFY(zqtest::choose(dialog->filt, QStringLiteral("10 Hz")));

    WaitWatcher watcher;
    QSignalSpy calibrated(dialog, &Dialog::calibrated);
    zqsim::resetCallCounts();
    // The whole calibration runs inside this click, so everything can be checked right after it
    // without waiting.
    QTest::mouseClick(zqtest::button(dialog, QStringLiteral("Calibrate")), Qt::LeftButton);

    QVERIFY(watcher.shownOnce);
    QVERIFY(watcher.modal);
    QCOMPARE(watcher.cursor, Qt::BusyCursor);
    QCOMPARE(watcher.label, QStringLiteral("Calibration in progress, please wait..."));
    // Images in different pixel formats do not compare equal, so the expected icon is converted to
    // the format of the captured one first.
    QCOMPARE(watcher.icon, iconPixmap.toImage().convertToFormat(watcher.icon.format()));
    // Drawn before the card was busy.
    QCOMPARE(watcher.calibrationsWhenShown, 0);
    QCOMPARE(watcher.calibrationsWhenPainted, 0);
    QVERIFY(!watcher.window);

    QCOMPARE(calibrated.size(), 1);
    QCOMPARE(zqsim::callCount("zq7260_calibrate"), 1);
    QCOMPARE(zqsim::callCount("zq5500_delay"), 1);
    const zqsim::CardState card = zqtest::card();
    QCOMPARE(card.calibrations, 1);
    // The card calibrated with the indexes chosen above: 1 for "   10" and 3 for "10 Hz".
    QCOMPARE(card.calibratedGain, ViInt16(1));
    QCOMPARE(card.calibratedFilter, ViInt16(3));
    // The acquisition dialog wrote its whole configuration once more.
    QCOMPARE(zqsim::callCount("zq7260_setChanPattern"), 1);
    QCOMPARE(zqsim::callCount("zq7260_setOTRI"), 1);
}

// A failed calibration must end like a successful one for the rest of the panel: the window closes
// and calibrated is sent once.
void tst_feconfig::calibrationFails()
{
    QVERIFY(
        zqtest::load(QJsonObject{{"faults", zqtest::faults({"zq7260_calibrate"}, [](const QString &) { return 0; })}}));
    Parent parent(Parent::Real);
    auto *dialog = new Dialog(parent.window());
    WaitWatcher watcher;
    QSignalSpy calibrated(dialog, &Dialog::calibrated);
    zqtest::BoxAnswerer answerer;
    answerer.answer(QStringLiteral("No"));
    dialog->calibrate();
    QVERIFY(answerer.waitDone());
    QCOMPARE(answerer.seen.size(), 1);
    QVERIFY(answerer.seen.first().text.startsWith(zqtest::failurePrefix("zq7260_calibrate(d_vi)")));
    // The wait window still closes and the end is still announced.
    QVERIFY(watcher.shownOnce);
    QVERIFY(!watcher.window);
    QCOMPARE(calibrated.size(), 1);
    QCOMPARE(zqtest::card().calibrations, 0);
}

void tst_feconfig::demoCalibration()
{
    // Real time: the demo stands in for the card with a four-second wait.
    QVERIFY(zqtest::load(QJsonObject(), 1.0));
    Parent parent(Parent::Demo);
    auto *dialog = new Dialog(parent.window());
    WaitWatcher watcher;
    QSignalSpy calibrated(dialog, &Dialog::calibrated);
    zqsim::resetCallCounts();
    QElapsedTimer clock;
    clock.start();
    dialog->calibrate();
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(elapsed >= 4000, qPrintable(QString::number(elapsed)));
    QVERIFY(watcher.shownOnce);
    QCOMPARE(watcher.label, QStringLiteral("Calibration in progress, please wait..."));
    QVERIFY(!watcher.window);
    QCOMPARE(calibrated.size(), 1);
    // One delay more than with a card, where the calibration itself takes the time. The total of 2
    // shows that these delays are the sole library calls in demo mode.
    QCOMPARE(zqsim::callCount("zq5500_delay"), 2);
    QCOMPARE(zqsim::totalCallCount(), 2);
}

// Goes through choosing, switching, reading and writing in demo mode, and expects no library call
// from any of them.
void tst_feconfig::demoCallsNothing()
{
    Parent parent(Parent::Demo);
    zqsim::resetCallCounts();
    auto *dialog = new Dialog(parent.window());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QVERIFY(zqtest::choose(dialog->gain, QStringLiteral("   1000")));
    QVERIFY(zqtest::choose(dialog->filt, QStringLiteral("1 KHz")));
    QSlider *slider = dialog->otd->findChild<QSlider *>();
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Up);
    dialog->getConfig();
    dialog->setConfig();
    // The controls keep what the user chose.
    QCOMPARE(shown(dialog), (QVector<int>{3, 1, 1}));
    QCOMPARE(zqsim::totalCallCount(), 0);
}

ZQ_TEST_MAIN(tst_feconfig)
#include "tst_feconfig.moc"
