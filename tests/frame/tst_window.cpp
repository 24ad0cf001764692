// The common panel window: the acquisition buttons and their toggle table, userBreak(), the
// switches, the setters, the exit question and centring.
#include "boxanswerer.h"
#include "zqtest.h"

#include <zq5500fp_app.h>
#include <zq5500fp_app_messages.h>
#include <zq5500fp_app_util.h>
#include <zq5500fp_led.h>
#include <zq_resources.h>

#include <QAbstractButton>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QWhatsThis>

namespace {

// Opens the frame's widgets to the test, as the derived windows see them.
class Frame : public zq5500fp_app
{
public:
    using zq5500fp_app::aboutButton;
    using zq5500fp_app::aboutDialog;
    using zq5500fp_app::activeLed;
    using zq5500fp_app::autoscaleButton;
    using zq5500fp_app::autoscaleLabel;
    using zq5500fp_app::cardLabel;
    using zq5500fp_app::carrierLabel;
    using zq5500fp_app::carrierLogo;
    using zq5500fp_app::closeButton;
    using zq5500fp_app::demoLabel;
    using zq5500fp_app::headerLabel;
    using zq5500fp_app::helpButton;
    using zq5500fp_app::identButton;
    using zq5500fp_app::identLabel;
    using zq5500fp_app::layoutDone;
    using zq5500fp_app::resetButton;
    using zq5500fp_app::startButton;
    using zq5500fp_app::startContButton;
    using zq5500fp_app::workArea;
};

// A panel that installs its content from its own constructor, as the card panel does.
class Panel : public Frame
{
public:
    // The base constructor has finished before this body runs, so the frame's own layout is
    // already on the window and setLayout() here puts the grid into workArea.
    Panel()
    {
        // The grid has no parent yet. The label added to it gets a parent widget only when
        // setLayout() installs the grid, which is why the test can later find the label below
        // workArea.
        content = new QGridLayout;
        content->addWidget(new QLabel(QStringLiteral("plot")), 0, 0);
        setLayout(content);
    }
    QGridLayout *content;
};

// Every signal of the frame, counted.
struct Spies
{
    // A spy counts only from its construction on, so a test creates this object after its set-up
    // clicks to keep them out of the result. The window has to exist first.
    explicit Spies(zq5500fp_app *w)
        : autoscale(w, &zq5500fp_app::autoscaleToggled)
        , ident(w, &zq5500fp_app::identToggled)
        , startSingle(w, &zq5500fp_app::startSingle)
        , breakSingle(w, &zq5500fp_app::breakSingle)
        , startCont(w, &zq5500fp_app::startCont)
        , stopCont(w, &zq5500fp_app::stopCont)
        , reset(w, &zq5500fp_app::resetPressed)
    { }
    // Names of the signals emitted so far, one entry per emission.
    QStringList emitted() const
    {
        // Names are grouped in the order of this table, not in the order of emission. Two
        // startCont with one stopCont in between give startCont, startCont, stopCont, so expected
        // lists must follow the table.
        QStringList names;
        const QList<QPair<const char *, const QSignalSpy *>> all{
            {"autoscaleToggled", &autoscale}, {"identToggled", &ident},  {"startSingle", &startSingle},
            {"breakSingle", &breakSingle},    {"startCont", &startCont}, {"stopCont", &stopCont},
            {"resetPressed", &reset}};
        for (const auto &spy : all)
            for (int i = 0; i < spy.second->count(); ++i)
                names << QString::fromLatin1(spy.first);
        return names;
    }
    QSignalSpy autoscale, ident, startSingle, breakSingle, startCont, stopCont, reset;
};

// Renders an icon at a fixed small size so that two separately loaded QIcon objects can be
// compared by their pixels; their cache keys would differ even for the same picture.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(12, 12).toImage();
}

// Takes a resource path such as ":/stop.png", so the resources must have been registered by
// initTestCase() before.
QImage resourceIcon(const char *path)
{
    return iconImage(QIcon(QString::fromLatin1(path)));
}

// Qt::ReturnByValue selects the QLabel::pixmap() overload that returns a QPixmap instead of a
// pointer, so a label without a picture gives a null image rather than a null pointer.
QImage pictureOf(const QLabel *label)
{
    return label->pixmap(Qt::ReturnByValue).toImage();
}

// The help text of the continuous button in its idle state. It is expected both on a fresh window
// and after a stop, when the button must have returned from its "Stops" text.
const char StartContHelp[] = "<html>Starts the repetitive data acquisition (or continuous data acquisition, when "
                             "file storage option is turned on)</html>";

} // namespace

// Qt Test runs initTestCase() first and then the private slots in declaration order, calling a
// slot once per row where a slot of the same name with "_data" exists. Each test builds its own
// windows, so button states do not carry over; the resources, the model text and the What's This
// mode are shared by the whole process.
class tst_window : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void frame();
    void acquisitionButtons_data();
    void acquisitionButtons();
    void enableStartAfterStop();
    void iconsLoadedOnce();
    void userBreak_data();
    void userBreak();
    void switches();
    void resetAndHelp();
    void setLayoutOnWindowThenWorkArea();
    void showAutoscale();
    void setDemoMode();
    void headerAndLogo();
    void labelTexts_data();
    void labelTexts();
    void exitQuestion_data();
    void exitQuestion();
    void centerWindowLargerThanScreen();
};

void tst_window::initTestCase()
{
    // Must come before the first window and the first resourceIcon() call, because the icons and
    // logos are read from ":/" paths.
    zq_initResources();
    // The model text is global to the frame and shows up again in the title of the box that
    // exitQuestion() checks.
    zq5500fp_setModelText(QStringLiteral("7260"));
}

void tst_window::frame()
{
    Frame w;
    QVERIFY(w.isWindow());
    QVERIFY(w.layoutDone);
    QVERIFY(!w.aboutDialog);
    // Not every Qt installation has the Plastique style, so the application's style is compared
    // only where the factory offers it. Names are compared without regard to case.
    if (QStyleFactory::keys().contains(QStringLiteral("Plastique"), Qt::CaseInsensitive))
        QCOMPARE(QApplication::style()->objectName().toLower(), QStringLiteral("plastique"));
    QCOMPARE(w.layout()->sizeConstraint(), QLayout::SetMinimumSize);
    QCOMPARE(w.headerLabel->styleSheet(),
             QStringLiteral("QLabel { background-color: #1a2c5e; color: #ffffff; font: bold 20px}"));
    QCOMPARE(w.headerLabel->alignment(), Qt::AlignCenter);
    QCOMPARE(w.activeLed->text(), QStringLiteral("Active"));
    // The lamp is dark until setDemoMode(false) is called; construction alone does not light it.
    QCOMPARE(w.activeLed->value(), 0);
    QCOMPARE(w.activeLed->onColor(), QColor(Qt::green));
    QCOMPARE(w.activeLed->whatsThis(),
             QStringLiteral("Green light means that the Soft Front Panel works\nin Real (not Demo) mode."));
    // The captions follow the checked state: autoscale starts checked and ON, identification
    // starts unchecked and OFF. switches() counts on these starting states.
    QCOMPARE(w.autoscaleButton->text(), QStringLiteral("ON"));
    QVERIFY(w.autoscaleButton->isChecked());
    QCOMPARE(w.identButton->text(), QStringLiteral("OFF"));
    QVERIFY(!w.identButton->isChecked());
    QCOMPARE(w.startContButton->whatsThis(), QString::fromLatin1(StartContHelp));
    QCOMPARE(w.startButton->toolTip(), QStringLiteral("Starts the single-shot data acquisition"));
    QCOMPARE(w.helpButton->whatsThis(), QStringLiteral("Show on-line help for Instrument Soft Front Panel components"));
    QCOMPARE(w.aboutButton->whatsThis(), QStringLiteral("Displays \"About\" panel"));
    QCOMPARE(w.closeButton->whatsThis(), QStringLiteral("Close main panel and terminates program"));
    QVERIFY(w.closeButton->toolTip().isEmpty());

    // Only "Reset Device" of the optional controls is visible at start.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // isVisible() is true only when the parents are shown too, so this check means something only
    // after the window is exposed. The casts give the labels and buttons one common type for the
    // list.
    for (QWidget *hidden : {static_cast<QWidget *>(w.autoscaleLabel), static_cast<QWidget *>(w.autoscaleButton),
                            static_cast<QWidget *>(w.identLabel), static_cast<QWidget *>(w.identButton),
                            static_cast<QWidget *>(w.startButton), static_cast<QWidget *>(w.startContButton)})
        QVERIFY(!hidden->isVisible());
    QVERIFY(w.resetButton->isVisible());
    QVERIFY(w.aboutButton->isVisible());
    QVERIFY(w.activeLed->isVisible());
}

void tst_window::acquisitionButtons_data()
{
    // One row is a button, a number of clicks on a fresh window, and the state expected
    // afterwards. An odd number of clicks leaves an acquisition running, an even number leaves it
    // stopped.
    QTest::addColumn<bool>("continuous");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("help");
    QTest::addColumn<bool>("startEnabled");
    QTest::addColumn<bool>("startContEnabled");
    QTest::addColumn<QStringList>("expected");
    // While a single shot runs, its own button stays enabled so that it can break the acquisition,
    // and the continuous button is locked.
    QTest::newRow("single: start") << false << 1 << ":/stop.png"
                                   << "Breaks the Single-Shot Data Acquisition" << true << false
                                   << QStringList{"startSingle"};
    // After a break by click both buttons are disabled; they come back only through enableStart(),
    // as enableStartAfterStop() shows.
    QTest::newRow("single: break") << false << 2 << ":/start.png"
                                   << "Starts the Single-Shot Data Acquisition" << false << false
                                   << QStringList{"startSingle", "breakSingle"};
    QTest::newRow("continuous: start") << true << 1 << ":/stop.png"
                                       << "Stops the Data Acquisition process" << false << true
                                       << QStringList{"startCont"};
    QTest::newRow("continuous: stop") << true << 2 << ":/startcont.png" << QString::fromLatin1(StartContHelp) << false
                                      << false << QStringList{"startCont", "stopCont"};
}

void tst_window::acquisitionButtons()
{
    QFETCH(bool, continuous);
    QFETCH(int, clicks);
    QFETCH(QString, icon);
    QFETCH(QString, help);
    QFETCH(bool, startEnabled);
    QFETCH(bool, startContEnabled);
    QFETCH(QStringList, expected);

    Frame w;
    // Both acquisition buttons are hidden by default, so they have to be shown explicitly before
    // they can be clicked.
    w.startButton->show();
    w.startContButton->show();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    Spies spies(&w);
    QPushButton *button = continuous ? w.startContButton : w.startButton;
    for (int i = 0; i < clicks; ++i)
        QTest::mouseClick(button, Qt::LeftButton);

    QCOMPARE(spies.emitted(), expected);
    // The rows use one or two clicks: one leaves the toggle down, the second releases it.
    QCOMPARE(button->isChecked(), clicks == 1);
    QCOMPARE(iconImage(button->icon()), resourceIcon(qPrintable(icon)));
    QCOMPARE(button->whatsThis(), help);
    QCOMPARE(button->toolTip(), help);
    QCOMPARE(w.startButton->isEnabled(), startEnabled);
    QCOMPARE(w.startContButton->isEnabled(), startContEnabled);
}

void tst_window::enableStartAfterStop()
{
    Frame w;
    w.startContButton->show();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.startContButton, Qt::LeftButton);
    // The second click stops the acquisition and leaves the start buttons locked, which is the
    // state enableStart() has to undo.
    QTest::mouseClick(w.startContButton, Qt::LeftButton);
    QVERIFY(!w.startContButton->isEnabled());
    // Created after the two clicks, so the empty list at the end speaks for enableStart() alone:
    // unlocking must not look like a start or stop to the listeners.
    Spies spies(&w);
    w.enableStart();
    QVERIFY(w.startButton->isEnabled());
    QVERIFY(w.startContButton->isEnabled());
    QVERIFY(spies.emitted().isEmpty());
}

// Every start and stop shows the same icon objects again: a new icon per toggle would leave one
// more pixmap in Qt's pixmap cache each time, growing the memory with every acquisition.
void tst_window::iconsLoadedOnce()
{
    Frame w;
    w.startButton->show();
    w.startContButton->show();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    for (QPushButton *button : {w.startContButton, w.startButton}) {
        // Copies of one QIcon share a cache key, while an icon loaded anew from the same file gets
        // another. Equal keys therefore prove that the same icon was set again, which a pixel
        // comparison could not.
        const qint64 startKey = button->icon().cacheKey();
        QTest::mouseClick(button, Qt::LeftButton);
        const qint64 stopKey = button->icon().cacheKey();
        QVERIFY(stopKey != startKey);
        // Each round begins with the acquisition running: a click stops it, enableStart() unlocks
        // the button and the next click starts it again, so the loop also ends in the running
        // state.
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(button->icon().cacheKey(), startKey);
            // A stop disables the button, and a disabled button ignores clicks, so the next start
            // needs this call.
            w.enableStart();
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(button->icon().cacheKey(), stopKey);
        }
        // Stops the last run and unlocks both buttons; otherwise the other button would still be
        // disabled when its turn comes.
        QTest::mouseClick(button, Qt::LeftButton);
        w.enableStart();
    }
    QVERIFY(w.startButton->icon().cacheKey() != w.startContButton->icon().cacheKey());
}

void tst_window::userBreak_data()
{
    QTest::addColumn<QString>("running");
    QTest::addColumn<QStringList>("expected");
    // With nothing running, userBreak() must stay silent; the other rows expect just the stop
    // signal that belongs to the running button.
    QTest::newRow("nothing running") << QString() << QStringList();
    QTest::newRow("continuous running") << "continuous" << QStringList{"stopCont"};
    QTest::newRow("single running") << "single" << QStringList{"breakSingle"};
}

void tst_window::userBreak()
{
    QFETCH(QString, running);
    QFETCH(QStringList, expected);
    Frame w;
    w.startButton->show();
    w.startContButton->show();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    if (running == QLatin1String("continuous"))
        QTest::mouseClick(w.startContButton, Qt::LeftButton);
    else if (running == QLatin1String("single"))
        QTest::mouseClick(w.startButton, Qt::LeftButton);

    // The spies begin after the start click, so startCont or startSingle does not appear among the
    // expected signals.
    Spies spies(&w);
    w.userBreak();
    QCOMPARE(spies.emitted(), expected);
    QVERIFY(!w.startButton->isChecked());
    QVERIFY(!w.startContButton->isChecked());
    // Unlike a stop by click, userBreak() leaves both buttons enabled with no call of
    // enableStart().
    QVERIFY(w.startButton->isEnabled());
    QVERIFY(w.startContButton->isEnabled());
    QCOMPARE(iconImage(w.startContButton->icon()), resourceIcon(":/startcont.png"));
    QCOMPARE(iconImage(w.startButton->icon()), resourceIcon(":/start.png"));
}

void tst_window::switches()
{
    Frame w;
    w.showAutoscale(true);
    w.identLabel->show();
    w.identButton->show();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSignalSpy autoscale(&w, &zq5500fp_app::autoscaleToggled);
    QSignalSpy ident(&w, &zq5500fp_app::identToggled);

    // Autoscale starts ON, so the first click switches it off and the signal carries false; the
    // second click brings back ON and true.
    QTest::mouseClick(w.autoscaleButton, Qt::LeftButton);
    QCOMPARE(w.autoscaleButton->text(), QStringLiteral("OFF"));
    QCOMPARE(autoscale.count(), 1);
    QCOMPARE(autoscale.at(0).at(0).toBool(), false);
    QTest::mouseClick(w.autoscaleButton, Qt::LeftButton);
    QCOMPARE(w.autoscaleButton->text(), QStringLiteral("ON"));
    QCOMPARE(autoscale.count(), 2);
    QCOMPARE(autoscale.at(1).at(0).toBool(), true);

    QTest::mouseClick(w.identButton, Qt::LeftButton);
    QCOMPARE(w.identButton->text(), QStringLiteral("ON"));
    QCOMPARE(ident.count(), 1);
    QCOMPARE(ident.at(0).at(0).toBool(), true);
    // Toggling identification must not be reported as a change of autoscale, so this count stays
    // at 2.
    QCOMPARE(autoscale.count(), 2);
}

void tst_window::resetAndHelp()
{
    Frame w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    Spies spies(&w);
    QTest::mouseClick(w.resetButton, Qt::LeftButton);
    QCOMPARE(spies.emitted(), QStringList{"resetPressed"});

    QVERIFY(!QWhatsThis::inWhatsThisMode());
    QTest::mouseClick(w.helpButton, Qt::LeftButton);
    QVERIFY(QWhatsThis::inWhatsThisMode());
    // What's This mode belongs to the whole application. Left active, it would catch the clicks of
    // the tests that follow.
    QWhatsThis::leaveWhatsThisMode();
    // The list still holds only the earlier reset, so the help button emitted none of the spied
    // signals.
    QCOMPARE(spies.emitted(), QStringList{"resetPressed"});
}

void tst_window::setLayoutOnWindowThenWorkArea()
{
    Panel w;
    // The constructor's own layout went onto the window, the panel's content into the work area.
    QVERIFY(w.layout());
    QVERIFY(w.layout() != w.content);
    QCOMPARE(w.workArea->layout(), w.content);
    // Installing a layout makes its widgets children of the widget that owns it, so the label has
    // to be below workArea now.
    QVERIFY(w.workArea->isAncestorOf(w.content->itemAtPosition(0, 0)->widget()));

    Frame plain;
    // Kept for the comparison at the end: a later setLayout() from outside must fill workArea and
    // leave the window's own layout in place.
    QLayout *frameLayout = plain.layout();
    QVERIFY(!plain.workArea->layout());
    // Created without a parent; the widget it is installed on takes ownership, so nothing deletes
    // it here.
    auto *later = new QVBoxLayout;
    plain.setLayout(later);
    QCOMPARE(plain.workArea->layout(), later);
    QCOMPARE(plain.layout(), frameLayout);
}

void tst_window::showAutoscale()
{
    Frame w;
    // A size different from 800 by 600, so that a resize by showAutoscale() can be noticed.
    w.resize(500, 450);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QSize before = w.size();

    // The controls are hidden already; hiding them again must not touch the window's size.
    w.showAutoscale(false);
    QVERIFY(!w.autoscaleLabel->isVisible());
    QVERIFY(!w.autoscaleButton->isVisible());
    QCOMPARE(w.size(), before);

    w.showAutoscale(true);
    QVERIFY(w.autoscaleLabel->isVisible());
    QVERIFY(w.autoscaleButton->isVisible());
    QCOMPARE(w.size(), QSize(800, 600));

    // Showing the controls enlarged the window to 800 by 600. Hiding them must keep whatever size
    // the user has chosen since, here 700 by 550.
    w.resize(700, 550);
    w.showAutoscale(false);
    QVERIFY(!w.autoscaleButton->isVisible());
    QCOMPARE(w.size(), QSize(700, 550));
}

// Demo mode darkens the lamp and puts "DEMO" into the header, right of its text.
void tst_window::setDemoMode()
{
    Frame w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.demoLabel->isVisible());
    // Real mode lights the lamp, which was dark after construction, and leaves the mark hidden.
    w.setDemoMode(false);
    QCOMPARE(w.activeLed->value(), 1);
    QVERIFY(!w.demoLabel->isVisible());
    w.setDemoMode(true);
    QCOMPARE(w.activeLed->value(), 0);
    QVERIFY(w.demoLabel->isVisible());
    QCOMPARE(w.demoLabel->text(), QStringLiteral("DEMO"));
    QVERIFY(!w.demoLabel->whatsThis().isEmpty());
    QApplication::processEvents(); // the header row lays out the mark
    // QRect::right() is the last column inside the rectangle, so the mark begins directly after
    // the header text: a header from 0 with width 300 ends at 299, and the mark starts at 300.
    QCOMPARE(w.demoLabel->geometry().left(), w.headerLabel->geometry().right() + 1);
    QVERIFY(w.demoLabel->geometry().right() < w.carrierLogo->geometry().left());
    w.setDemoMode(false);
    QVERIFY(!w.demoLabel->isVisible());
}

void tst_window::headerAndLogo()
{
    Frame w;
    const QString header = QStringLiteral("<html>Zentrix 7260<br><font size='2'>24-Channel Enhanced ADC</font></html>");
    w.setHeaderText(header);
    QCOMPARE(w.headerLabel->text(), header);

    const QImage vxi = QPixmap(QStringLiteral(":/vxi-logo.bmp")).toImage();
    const QImage lxi = QPixmap(QStringLiteral(":/lxi-logo.bmp")).toImage();
    QCOMPARE(pictureOf(w.carrierLogo), vxi);
    // A new window already carries the VXI logo, so passing false changes nothing; true replaces
    // the picture.
    w.setLxiLogo(false);
    QCOMPARE(pictureOf(w.carrierLogo), vxi);
    w.setLxiLogo(true);
    QCOMPARE(pictureOf(w.carrierLogo), lxi);
    if (!vxi.isNull())
        QCOMPARE(vxi.size(), QSize(146, 84));
}

void tst_window::labelTexts_data()
{
    QTest::addColumn<bool>("card");
    QTest::newRow("carrier") << false;
    QTest::newRow("card") << true;
}

void tst_window::labelTexts()
{
    QFETCH(bool, card);
    Frame w;
    QLabel *label = card ? w.cardLabel : w.carrierLabel;
    // Sends the same calls to the card or the carrier setter, so both labels are held to one set
    // of rules.
    auto set = [&](const QString &text, const QString &whatsThis) {
        if (card)
            w.setCardText(text, whatsThis);
        else
            w.setCarrierText(text, whatsThis);
    };
    set(QStringLiteral("Slot 3"), QStringLiteral("Shows which VXI module is connected to the Soft Front Panel"));
    QCOMPARE(label->text(), QStringLiteral("Slot 3"));
    QCOMPARE(label->whatsThis(), QStringLiteral("Shows which VXI module is connected to the Soft Front Panel"));
    set(QStringLiteral("inst0"), QString());
    // An empty help text keeps the previous one, so a caller can update the text alone.
    QCOMPARE(label->text(), QStringLiteral("inst0"));
    QCOMPARE(label->whatsThis(), QStringLiteral("Shows which VXI module is connected to the Soft Front Panel"));
    set(QString(), QStringLiteral("other"));
    // The text has no such exception: an empty one clears the label, while the new help text
    // replaces the old.
    QCOMPARE(label->text(), QString());
    QCOMPARE(label->whatsThis(), QStringLiteral("other"));
}

void tst_window::exitQuestion_data()
{
    QTest::addColumn<QString>("answer"); // a button's text, or empty for Escape
    QTest::addColumn<bool>("closed");
    QTest::newRow("Yes") << "Yes" << true;
    QTest::newRow("No") << "No" << false;
    QTest::newRow("Escape") << QString() << false;
}

void tst_window::exitQuestion()
{
    QFETCH(QString, answer);
    QFETCH(bool, closed);
    Frame w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);

    // The box is answered through its real buttons (or Escape) after its icon was noted.
    zqtest::BoxAnswerer answerer;
    // The icon is noted while the box is open, because the checks run after it has been answered
    // and closed.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Registered before the click on the close button, since the question may run its own event
    // loop inside that click. The lambda uses the test's local variables by reference, so they
    // must live until waitDone() returns.
    answerer.act([&](QWidget *box) {
        auto *messageBox = qobject_cast<QMessageBox *>(box);
        // A failing QVERIFY records the failure but returns only from this lambda, not from the
        // test function.
        QVERIFY(messageBox);
        icon = messageBox->icon();
        if (answer.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        const QList<QAbstractButton *> buttons = messageBox->buttons();
        for (QAbstractButton *button : buttons) {
            // Button texts may carry a mnemonic mark: "&Yes" is compared as "Yes". The mark is
            // removed from a copy, so the button keeps its text.
            if (button->text().remove(QLatin1Char('&')) == answer)
                button->click();
        }
    });
    QTest::mouseClick(w.closeButton, Qt::LeftButton);
    // The record in answerer.seen is read only after this wait has succeeded.
    QVERIFY(answerer.waitDone());

    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.at(0).title, QStringLiteral("Zentrix 7260 SFP"));
    QCOMPARE(answerer.seen.at(0).text, QStringLiteral("Do you really want to exit?"));
    QCOMPARE(answerer.seen.at(0).buttons.size(), 2);
    QVERIFY(answerer.seen.at(0).buttons.contains(QStringLiteral("Yes")));
    QVERIFY(answerer.seen.at(0).buttons.contains(QStringLiteral("No")));
    QCOMPARE(icon, QMessageBox::Question);
    // Yes must close the window; No and Escape both leave it open.
    QCOMPARE(w.isVisible(), !closed);
}

void tst_window::centerWindowLargerThanScreen()
{
    const QRect available = QGuiApplication::screens().at(0)->availableGeometry();
    QWidget big;
    // Larger than the screen in both directions. The odd excess of 301 also pins the rounding:
    // integer division cuts toward zero, so x is -150, and the 200 extra rows give y = -100.
    big.resize(available.width() + 301, available.height() + 200);
    centerWindow(&big);
    QCOMPARE(big.pos(), QPoint(-301 / 2, -100));
    // Negative positions are intended: the window stays centred with its edges outside the screen
    // instead of being moved to 0.
    QVERIFY(big.x() < 0 && big.y() < 0);

    QWidget small;
    small.resize(101, 51);
    centerWindow(&small);
    // The ordinary case with the same rounding: on an area of 1000 by 700 the position would be
    // 899 / 2 = 449 and 649 / 2 = 324.
    QCOMPARE(small.pos(), QPoint((available.width() - 101) / 2, (available.height() - 51) / 2));
}

ZQ_TEST_MAIN(tst_window)
#include "tst_window.moc"
