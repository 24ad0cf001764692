// The connection workflow run by the function-card window's constructor: the first question, the
// search with none, one and several cards, demo mode, the typed address, the failing open, and
// every way of cancelling, each answered by clicking the real boxes and dialogs.
#include "zqtest_workflow.h"

#include "boxanswerer.h"
#include "zqsim.h"
#include "zqtest.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_fc_enteraddress.h"
#include "zq5500fp_fc_opener.h"
#include "zq5500fp_fc_select.h"
#include "zq7260fp_fc.h"
#include "zq_resources.h"

#include <zq5500.h>
#include <zq7260.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProgressDialog>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using zqconn::buttonsLeftToRight;
using zqconn::fillRow;
using zqconn::lxiCarrier;
using zqconn::PanelWindow;
using zqconn::plainResource;
using zqconn::pushButton;
using zqconn::systemText;
using zqconn::vxiCarrier;
using zqconn::WindowLog;

namespace {

// The questions and the selection dialog share this title, so the tests tell them apart by class
// name or text.
const QString Title = QStringLiteral("Zentrix 7260 SFP: Select Function Card");
const QString Question = QStringLiteral("How to connect to 7260 Function Card?");
const QString NoneFound = QStringLiteral("No 7260 Function Card found on your system.");
// The driver's or the library's error text follows directly after the last blank.
const QString Unavailable = QStringLiteral("Selected 7260 Function Card is unavailable.\nError: ");
const QString WarningTitle = QStringLiteral("Zentrix 7260 SFP Warning message");
const QString EnterOne = QStringLiteral("Please enter the resource descriptor and select the Function Card number.");

const QString Vxi3 = QStringLiteral("VXI0::3::INSTR");
const QString Vxi5 = QStringLiteral("VXI0::5::INSTR");
const QString Lxi = QStringLiteral("TCPIP0::192.168.2.60::inst0::INSTR");
// Card codes as the simulated system describes them; a 0 in a carrier's list is an empty position.
const char Card7260[] = "0xC61E";
const char OtherCard[] = "0xC41C";

// One 7260, as FC 2 of the VXI carrier in slot 5.
QJsonArray oneCard(const QJsonValue &card = QLatin1String(Card7260))
{
    // FC 1 is empty and the card sits in FC 2, so a mix-up of list index and card number would
    // show. A test can pass failingCard() instead of the plain code.
    return {plainResource(QStringLiteral("ASRL1::INSTR")), vxiCarrier(Vxi5, 5, {0, card})};
}

// A 7260 whose driver open answers status.
QJsonValue failingCard(ViStatus status)
{
    // A card is given either as its code or as an object with the code and a table of faults,
    // which maps a driver function to the status it answers.
    return QJsonObject{{"code", Card7260}, {"faults", QJsonObject{{"zq7260_init", status}}}};
}

// Two 7260: FC 1 of the VXI carrier in slot 3 (beside a card of another model) and FC 2 of an
// LXI carrier.
QJsonArray twoCards()
{
    // The two cards differ in card number as well as in carrier, so opening the wrong one shows in
    // both values.
    return {vxiCarrier(Vxi3, 3, {Card7260, OtherCard}),
            lxiCarrier(Lxi, QStringLiteral("192.168.2.60"), QStringLiteral("daq-rack-1"), QStringLiteral("inst0"),
                       {0, Card7260})};
}

// Carriers and resources, but no 7260.
QJsonArray noCard()
{
    // One carrier holds only another model and the other has two empty positions; the search must
    // pass over both, and over the serial resource.
    return {plainResource(QStringLiteral("ASRL1::INSTR")), vxiCarrier(Vxi3, 3, {OtherCard}),
            vxiCarrier(Vxi5, 5, {0, 0})};
}

// Joins two systems into one. The left array is a copy, so the caller's stays as it was.
// twoCards() | oneCard() offers a 7260 on three carriers: FC 1 in slot 3, FC 2 on the LXI carrier
// and FC 2 in slot 5.
QJsonArray operator|(QJsonArray a, const QJsonArray &b)
{
    for (const QJsonValue &v : b)
        a.append(v);
    return a;
}

bool load(const QJsonArray &resources)
{
    // Reports by return value so that the caller can wrap it in QVERIFY. A QVERIFY in here would
    // leave only this function and the test would go on with no system loaded.
    QString error;
    if (!zqsim::loadSystemFromText(systemText(resources), &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    return true;
}

// What a message box showed, and how it took Escape and the title-bar close.
struct BoxView
{
    bool seen = false;
    QString className;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString parentClass; // empty without a parent
    QStringList buttons; // left to right
    QString defaultButton;
    bool keepsEscape = false; // still open after Escape and a title-bar close
};

// EscapeAndClose is for boxes that must be answered with a button.
enum class Probe { None, EscapeAndClose };

// Answers the next box with button, after recording it; with EscapeAndClose it first presses
// Escape and closes the box through its title bar, which must leave it open.
void queueBox(zqtest::BoxAnswerer &answerer, BoxView *view, const QString &button, Probe probe = Probe::None)
{
    // The action runs later, from within the window's constructor, so it copies its arguments;
    // button may be a temporary that is gone by then. Only the pointer view is copied, so the
    // BoxView it points to must live until the constructor has returned.
    answerer.act([=](QWidget *w) {
        view->seen = true;
        view->className = QString::fromLatin1(w->metaObject()->className());
        view->title = w->windowTitle();
        if (const QWidget *parent = w->parentWidget())
            view->parentClass = QString::fromLatin1(parent->metaObject()->className());
        view->buttons = buttonsLeftToRight(w);
        // For another kind of window the text, icon and default button keep their initial values,
        // and className tells what came instead.
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            view->text = box->text();
            view->icon = box->icon();
            for (QPushButton *b : box->findChildren<QPushButton *>()) {
                // The "&" that marks the keyboard shortcut is removed, so the tests compare the
                // plain words.
                if (b->isDefault())
                    view->defaultButton = b->text().remove(QLatin1Char('&'));
            }
        }
        if (probe == Probe::EscapeAndClose) {
            // The probe comes before the real answer, while the box is still open and can show
            // whether it holds.
            QTest::keyClick(w, Qt::Key_Escape);
            // Noted between the two attempts, so that keepsEscape becomes true only if the box
            // withstood each of them.
            const bool afterEscape = w->isVisible();
            w->close();
            view->keepsEscape = afterEscape && w->isVisible();
            if (!w->isVisible())
                return; // already answered; the test sees keepsEscape false
        }
        // If the expected button is missing the window is closed instead, and the test's later
        // comparisons show what came.
        if (QPushButton *b = pushButton(w, button))
            b->click();
        else
            w->close();
    });
}

// What the entry dialog showed in its row when it opened.
struct EntryView
{
    bool seen = false;
    QString title;
    QString current;
    QStringList items;
    // currentIndex() is never below -1, so -2 means that the dialog wasn't read.
    int fcNumber = -2;
};

// Answers the next entry dialog: records it, types descriptor (a null text keeps the shown one)
// and card number, and clicks button.
void queueEntry(zqtest::BoxAnswerer &answerer, EntryView *view, const QString &descriptor, int fcNumber,
                const QString &button = QStringLiteral("OK"))
{
    // Copies its arguments for the same reason as queueBox(), so the view must outlive the
    // window's constructor here too. A null view means that the test has no interest in what the
    // dialog showed.
    answerer.act([=](QWidget *w) {
        auto *dialog = qobject_cast<zq5500fp_fcEnterAddress *>(w);
        // Another window in place of the entry dialog is closed, so that the constructor isn't
        // left waiting for an answer.
        if (!dialog) {
            w->close();
            return;
        }
        // Fills the first row only; severalTypedCards() has its own helper for two rows.
        zq5500fp_fcEnterAddressFc *row = dialog->rows[0];
        // Recorded before fillRow() changes the row, so the view holds what the dialog offered by
        // itself.
        if (view) {
            view->seen = true;
            view->title = dialog->windowTitle();
            view->current = row->descriptorBox->currentText();
            for (int i = 0; i < row->descriptorBox->count(); ++i)
                view->items.append(row->descriptorBox->itemText(i));
            // Entry 0 of this box is "Select", so from 1 on the index is the card number.
            view->fcNumber = row->fcNumberBox->currentIndex();
        }
        // With "Cancel" the row stays untouched, and the given descriptor and card number go
        // unused.
        if (button == QLatin1String("OK"))
            fillRow(row, descriptor, fcNumber);
        pushButton(dialog, button)->click();
    });
}

QImage iconImage(const QIcon &icon)
{
    // Rendered at one fixed size, since two QIcon objects can't be compared directly.
    return icon.pixmap(16, 16).toImage();
}

// The 7260 card description whose open waits until the test lets it go on, noting the thread it
// ran on.
class HeldOpenCard : public zq7260_fc
{
public:
    // Holds the calling thread until the test releases goOn, then passes the arguments on
    // unchanged, so that a real session is opened in the simulator. It must not run on the thread
    // that does the releasing, or the wait would never end.
    ViStatus open(const char *descriptor, const ViInt16 *fcNumbers, ViUInt16 flag1, ViUInt16 flag2,
                  ViSession *session) override
    {
        // Set before the wait, because the test's timer takes a non-null value as the sign that
        // the open has begun.
        openThread = QThread::currentThread();
        goOn.acquire();
        return zq7260_fc::open(descriptor, fcNumbers, flag1, flag2, session);
    }

    // Starts with no permits, so the first acquire() blocks until the test releases one.
    QSemaphore goOn;
    QThread *openThread = nullptr;
};

// The system of resources with every simulated wait taking its full time.
QByteArray realTimeSystem(const QJsonArray &resources)
{
    QJsonObject system = QJsonDocument::fromJson(systemText(resources)).object();
    system.insert(QStringLiteral("timeScale"), 1.0);
    return QJsonDocument(system).toJson(QJsonDocument::Compact);
}

// The VXI carrier in slot 5 with its 7260 as FC 2, taking openMs to open.
QJsonArray slowCard(int openMs)
{
    QJsonObject carrier = vxiCarrier(Vxi5, 5, {0, QLatin1String(Card7260)});
    carrier.insert(QStringLiteral("openDelayMs"), openMs);
    return {carrier};
}

// Gives up the "Connecting..." box as soon as it is up, by Escape or by its title-bar button,
// noting when.
class ConnectingGiveUp : public QObject
{
public:
    explicit ConnectingGiveUp(bool escape)
        : m_escape(escape)
    {
        m_watch.setInterval(10);
        connect(&m_watch, &QTimer::timeout, this, [this]() {
            auto *box = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
            if (m_clock.isValid() || !box || !box->isVisible()
                || !box->labelText().startsWith(QLatin1String("Connecting to ")))
                return;
            m_clock.start();
            if (m_escape)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->close();
        });
        m_watch.start();
    }

    bool gaveUp() const { return m_clock.isValid(); }
    qint64 sinceGivingUp() const { return m_clock.isValid() ? m_clock.elapsed() : -1; }

private:
    bool m_escape;
    QTimer m_watch;
    QElapsedTimer m_clock;
};

} // namespace

// Runs the window's constructor with the system in ZQTEST_SYSTEM and the answers in
// ZQTEST_ANSWERS ("|"-separated button texts, "<escape>" and "<close>"), printing every window
// shown. Returning from the constructor prints "window constructed".
ZQ_CHILD_SCENARIO(connectInChild)
{
    zq_initResources();
    zq5500fp_setModelText(QStringLiteral("7260"));
    QString error;
    if (!zqsim::loadSystemFromText(qgetenv("ZQTEST_SYSTEM"), &error)) {
        std::printf("unusable system: %s\n", qPrintable(error));
        return;
    }
    WindowLog log(true);
    zqtest::BoxAnswerer answerer;
    const QStringList answers = QString::fromUtf8(qgetenv("ZQTEST_ANSWERS")).split(QLatin1Char('|'));
    for (const QString &answer : answers) {
        if (answer == QLatin1String("<escape>"))
            answerer.escape();
        else if (answer == QLatin1String("<close>"))
            answerer.act([](QWidget *box) { box->close(); });
        else
            answerer.answer(answer);
    }
    // With ZQTEST_GIVE_UP set, the "Connecting..." box is given up by Escape as soon as it shows.
    std::unique_ptr<ConnectingGiveUp> giveUp;
    if (qEnvironmentVariableIsSet("ZQTEST_GIVE_UP"))
        giveUp = std::make_unique<ConnectingGiveUp>(true);
    zq7260_fc fc;
    PanelWindow window(&fc);
    std::printf("window constructed\n");
    std::fflush(stdout);
}

class tst_connectfc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void firstQuestion();
    void cancelEndsProcess_data();
    void cancelEndsProcess();
    void demoChosen();
    void oneCardOpensWithoutSelection();
    void severalCardsOkOpensSelected_data();
    void severalCardsOkOpensSelected();
    void noCardFoundTryAgainThenDemo();
    void noCardFoundDemo();
    void brokenSystemFileIsShown();
    void cardNumberLeftAtSelect();
    void typedDescriptorOpensAndIsRemembered_data();
    void typedDescriptorOpensAndIsRemembered();
    void badTypedDescriptor_data();
    void badTypedDescriptor();
    void entryCancelGoesBack();
    void failingOpen_data();
    void failingOpen();
    void severalTypedCards();
    void slowOpenShowsConnecting();
    void giveUpConnecting_data();
    void giveUpConnecting();
    void giveUpThenCancelEndsAtOnce();

private:
    // Reads one value of the 7260 group from the settings file in this test's folder.
    QString storedValue(const QString &key) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<WindowLog> m_log;
    // Passed to the windows by pointer; after the constructor its descriptor holds the address
    // that was used, which several tests compare.
    zq7260_fc m_fc;
};

void tst_connectfc::initTestCase()
{
    zq_initResources();
    zq5500fp_setModelText(QStringLiteral("7260"));
    // Cancel ends the process inside the constructor with exit code 0. A test that strays onto
    // that path must count as failed, which is why the wanted cancels run in a child process.
    zqconn::failOnExit(true);
}

void tst_connectfc::cleanupTestCase()
{
    zqconn::failOnExit(false);
}

void tst_connectfc::init()
{
    zqsim::reset();
    // A new folder for each test: remembered addresses change what the entry dialog offers, so
    // those of one test must not reach the next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Has to be set before the window is built, because the workflow reads and writes its
    // addresses during construction.
    qputenv("ALLUSERSPROFILE", QFile::encodeName(m_dir->path()));
    m_log = std::make_unique<WindowLog>();
}

void tst_connectfc::cleanup()
{
    qunsetenv("ZQ_SIM_SYSTEM");
    // Opens given up in a failed test end before the system goes.
    QTRY_COMPARE_WITH_TIMEOUT(zq5500fp_fcOpener::runningGivenUp(), 0, 30000);
    m_log.reset();
    zqsim::reset();
    m_dir.reset();
}

QString tst_connectfc::storedValue(const QString &key) const
{
    QSettings settings(m_dir->path() + QStringLiteral("/Tarvex/DefaultInstrDescr.ini"), QSettings::IniFormat);
    // "<absent>" keeps a missing key apart from one stored with empty text. badTypedDescriptor()
    // needs the difference, as its empty entry must be stored as an empty text.
    return settings.value(QStringLiteral("7260/") + key, QStringLiteral("<absent>")).toString();
}

void tst_connectfc::firstQuestion()
{
    QVERIFY(load(oneCard()));
    zqtest::BoxAnswerer answerer;
    // What the box shows is kept in locals and compared after the constructor has returned. A
    // failing QCOMPARE inside the action would leave only the action, with the box still open and
    // the constructor waiting for it.
    QStringList actionButtons;
    QString defaultButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title, text;
    bool parentless = false, cancelIsStandard = false;
    QImage windowIcon;
    // Capturing by reference is enough here, since the action runs during the construction of
    // window below, while these locals exist.
    answerer.act([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box) {
            w->close();
            return;
        }
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        parentless = box->parentWidget() == nullptr;
        windowIcon = iconImage(box->windowIcon());
        // defaultButton() is null if the box has none; the text then stays empty and the
        // comparison fails.
        if (box->defaultButton())
            defaultButton = box->defaultButton()->text();
        // The three answers of the action role keep the order in which they were added; Cancel
        // is the toolkit's standard button, placed where the platform puts it.
        for (const QString &b : buttonsLeftToRight(box)) {
            QAbstractButton *button = pushButton(box, b);
            if (box->buttonRole(button) == QMessageBox::ActionRole)
                actionButtons.append(b);
            else if (box->standardButton(button) == QMessageBox::Cancel && b == QLatin1String("Cancel"))
                cancelIsStandard = true;
        }
        // Demo mode is the shortest way out of the workflow, as it neither searches nor opens a
        // card.
        pushButton(box, QStringLiteral("Run In Demo Mode"))->click();
    });
    PanelWindow window(&m_fc);

    QCOMPARE(title, Title);
    QCOMPARE(text, Question);
    QCOMPARE(icon, QMessageBox::Question);
    QVERIFY(parentless);
    QCOMPARE(windowIcon, iconImage(QIcon(QStringLiteral(":/fp16.png"))));
    QCOMPARE(actionButtons, (QStringList{"Auto Find", "Run In Demo Mode", "Enter Address"}));
    QVERIFY(cancelIsStandard);
    QCOMPARE(defaultButton, QStringLiteral("Auto Find"));
}

void tst_connectfc::cancelEndsProcess_data()
{
    QTest::addColumn<QByteArray>("system");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QStringList>("shown"); // in this order, among the windows shown

    const QString question = QStringLiteral("QMessageBox|") + Title + QLatin1Char('|') + Question;
    const QString none = QStringLiteral("QMessageBox|") + Title + QLatin1Char('|') + NoneFound;
    const QString selection = QStringLiteral("zq5500fp_fcSelect|") + Title;
    const QString failure = QStringLiteral("QMessageBox|") + Title + QLatin1Char('|')
                            + QString(Unavailable).replace(QLatin1Char('\n'), QLatin1String("\\n"));

    QTest::newRow("Cancel in the first question") << systemText(oneCard()) << "Cancel" << QStringList{question};
    QTest::newRow("Escape in the first question") << systemText(oneCard()) << "<escape>" << QStringList{question};
    QTest::newRow("first question closed") << systemText(oneCard()) << "<close>" << QStringList{question};
    QTest::newRow("Cancel after Try Again")
        << systemText(noCard()) << "Auto Find|Try Again|Cancel" << QStringList{question, none, question};
    QTest::newRow("Cancel in the empty-search question")
        << systemText(noCard()) << "Auto Find|Cancel" << QStringList{question, none};
    QTest::newRow("Cancel in the selection dialog")
        << systemText(twoCards()) << "Auto Find|Cancel" << QStringList{question, selection};
    QTest::newRow("Cancel after a failing open") << systemText(oneCard(failingCard(zq7260_WARN_VALUE_ADJUSTED)))
                                                 << "Auto Find|Cancel" << QStringList{question, failure};
}

// Every Cancel ends the process with exit code 0 inside the window's constructor, so no panel
// window is ever shown.
void tst_connectfc::cancelEndsProcess()
{
    QFETCH(QByteArray, system);
    QFETCH(QString, answers);
    QFETCH(QStringList, shown);

    // The system and the answers go through the environment because the child is a process of its
    // own and shares no memory with this one.
    QProcessEnvironment env;
    env.insert(QStringLiteral("ZQTEST_SYSTEM"), QString::fromUtf8(system));
    env.insert(QStringLiteral("ZQTEST_ANSWERS"), answers);
    const zqtest::ChildResult result = zqtest::runChild("connectInChild", env);
    // Checked first, since an exit code means something only for a process that ended by itself.
    // The child's output serves as the message, so a failure shows which windows came.
    QVERIFY2(result.finished && !result.crashed, qPrintable(result.output));
    QVERIFY2(result.exitCode == 0, qPrintable(QStringLiteral("exit code %1\n").arg(result.exitCode) + result.output));
    // If this line is missing, the constructor never returned, so the exit happened inside it.
    QVERIFY2(!result.output.contains(QLatin1String("window constructed")), qPrintable(result.output));
    QVERIFY2(!result.output.contains(QLatin1String("shown panel window")), qPrintable(result.output));
    int from = 0;
    for (const QString &window : shown) {
        // The search goes on behind the previous match. Without the step forward the second
        // question of the "Cancel after Try Again" row would be found at the place of the first,
        // and a question shown once would do for two.
        from = result.output.indexOf(QStringLiteral("shown ") + window, from);
        QVERIFY2(from >= 0, qPrintable(window + QStringLiteral("\nnot in\n") + result.output));
        ++from;
    }
}

void tst_connectfc::demoChosen()
{
    QVERIFY(load(oneCard()));
    zqtest::BoxAnswerer answerer;
    answerer.answer(QStringLiteral("Run In Demo Mode"));
    PanelWindow window(&m_fc);

    // Demo mode reports one card with number 1, although it has no session.
    QCOMPARE(window.d_demo, 1);
    QCOMPARE(window.d_vi, ViSession(0));
    QCOMPARE(window.d_fcNumber[0], 1);
    QCOMPARE(window.d_fcCount, 1);
    QCOMPARE(answerer.seen.size(), 1);
    // The choice must take effect at once, without even a search of the system.
    QCOMPARE(zqsim::callCount("viFindRsrc"), 0);
    QCOMPARE(zqsim::callCount("zq7260_init"), 0);
}

void tst_connectfc::oneCardOpensWithoutSelection()
{
    QVERIFY(load(oneCard()));
    zqtest::BoxAnswerer answerer;
    answerer.answer(QStringLiteral("Auto Find"));
    PanelWindow window(&m_fc);

    // With a single match there is nothing to choose, so the first question is the only window.
    QVERIFY(!m_log->wasShown(QStringLiteral("zq5500fp_fcSelect")));
    QCOMPARE(answerer.seen.size(), 1);
    QVERIFY(zqsim::cardState(Vxi5, 2).sessionOpen);
    QCOMPARE(window.d_demo, 0);
    QVERIFY(window.d_vi != 0);
    // The card sits in FC 2; a 1 would mean that the number was taken from its place in the list
    // of finds.
    QCOMPARE(window.d_fcNumber[0], 2);
    QCOMPARE(window.d_fcCount, 1);
    QCOMPARE(QString::fromLatin1(m_fc.descriptor), Vxi5);
    // One call in all: the search finds the card without opening it through the driver.
    QCOMPARE(zqsim::callCount("zq7260_init"), 1);
}

void tst_connectfc::severalCardsOkOpensSelected_data()
{
    // Each row also names the card that was not chosen, so the test can check that it stayed
    // closed.
    QTest::addColumn<QString>("descriptor");
    QTest::addColumn<int>("fcNumber");
    QTest::addColumn<QString>("other");
    QTest::addColumn<int>("otherFc");
    QTest::newRow("VXI card") << Vxi3 << 1 << Lxi << 2;
    QTest::newRow("LXI card") << Lxi << 2 << Vxi3 << 1;
}

void tst_connectfc::severalCardsOkOpensSelected()
{
    QFETCH(QString, descriptor);
    QFETCH(int, fcNumber);
    QFETCH(QString, other);
    QFETCH(int, otherFc);

    QVERIFY(load(twoCards()));
    zqtest::BoxAnswerer answerer;
    answerer.answer(QStringLiteral("Auto Find"));
    // Compared only after the constructor has returned; it stays false if the dialog never came or
    // the card wasn't in it.
    bool clicked = false;
    answerer.act([&](QWidget *w) {
        auto *dialog = qobject_cast<zq5500fp_fcSelect *>(w);
        if (!dialog) {
            w->close();
            return;
        }
        clicked = zqconn::clickCard(dialog, descriptor, fcNumber);
        // OK is clicked in any case, so that the workflow goes on and the constructor returns.
        QTest::mouseClick(dialog->okButton, Qt::LeftButton);
    });
    PanelWindow window(&m_fc);

    QVERIFY(clicked);
    QCOMPARE(answerer.seen.size(), 2);
    // Entry 0 is the first question, so entry 1 is the selection dialog.
    QCOMPARE(answerer.seen.at(1).className, QStringLiteral("zq5500fp_fcSelect"));
    QCOMPARE(answerer.seen.at(1).title, Title);
    QVERIFY(zqsim::cardState(descriptor, fcNumber).sessionOpen);
    // Shows that the click, and not the order in the list, decided which card was opened.
    QVERIFY(!zqsim::cardState(other, otherFc).sessionOpen);
    QCOMPARE(window.d_fcNumber[0], fcNumber);
    QCOMPARE(window.d_fcCount, 1);
    QCOMPARE(QString::fromLatin1(m_fc.descriptor), descriptor);
}

// "Try Again" searches again from the first question, which again offers "Auto Find" as its
// default: Return runs the search. Escape and the title-bar close do nothing in the empty-search
// question.
void tst_connectfc::noCardFoundTryAgainThenDemo()
{
    QVERIFY(load(noCard()));
    zqtest::BoxAnswerer answerer;
    BoxView none, again, noneAgain;
    // Return presses the default button, so the search starts only if "Auto Find" is the default.
    answerer.act([](QWidget *w) { QTest::keyClick(w, Qt::Key_Return); });
    queueBox(answerer, &none, QStringLiteral("Try Again"), Probe::EscapeAndClose);
    // The second time the question is recorded first and then answered with Return again, which
    // proves the default by its effect as well as by its flag.
    answerer.act([&](QWidget *w) {
        again.seen = true;
        again.text = qobject_cast<QMessageBox *>(w) ? qobject_cast<QMessageBox *>(w)->text() : QString();
        if (QPushButton *autoFind = pushButton(w, QStringLiteral("Auto Find"))) {
            if (autoFind->isDefault())
                again.defaultButton = QStringLiteral("Auto Find");
        }
        QTest::keyClick(w, Qt::Key_Return);
    });
    queueBox(answerer, &noneAgain, QStringLiteral("Run In Demo Mode"));
    PanelWindow window(&m_fc);

    QCOMPARE(none.className, QStringLiteral("QMessageBox"));
    QCOMPARE(none.title, Title);
    QCOMPARE(none.text, NoneFound);
    QCOMPARE(none.icon, QMessageBox::Question);
    // The box belongs to the selection dialog although that dialog never appears, as the last
    // check of this test shows.
    QCOMPARE(none.parentClass, QStringLiteral("zq5500fp_fcSelect"));
    QCOMPARE(none.buttons, (QStringList{"Try Again", "Run In Demo Mode", "Cancel"}));
    QCOMPARE(none.defaultButton, QStringLiteral("Try Again"));
    // A question that must be answered: neither Escape nor closing may count as a choice.
    QVERIFY(none.keepsEscape);
    QCOMPARE(again.text, Question);
    QCOMPARE(again.defaultButton, QStringLiteral("Auto Find"));
    QCOMPARE(noneAgain.text, NoneFound);
    // One call for each search: the first one and the one after "Try Again".
    QCOMPARE(zqsim::callCount("viFindRsrc"), 2);

    QCOMPARE(window.d_demo, 1);
    QCOMPARE(window.d_vi, ViSession(0));
    QCOMPARE(zqsim::callCount("zq7260_init"), 0);
    QVERIFY(!m_log->wasShown(QStringLiteral("zq5500fp_fcSelect")));
}

void tst_connectfc::noCardFoundDemo()
{
    QVERIFY(load(noCard()));
    zqtest::BoxAnswerer answerer;
    answerer.answer(QStringLiteral("Auto Find"));
    answerer.answer(QStringLiteral("Run In Demo Mode"));
    PanelWindow window(&m_fc);

    QCOMPARE(answerer.seen.size(), 2);
    QCOMPARE(answerer.seen.at(1).text, NoneFound);
    QCOMPARE(window.d_demo, 1);
    // The same values as when demo mode is chosen in the first question.
    QCOMPARE(window.d_fcNumber[0], 1);
    QCOMPARE(window.d_fcCount, 1);
    QCOMPARE(zqsim::callCount("zq7260_init"), 0);
}

// A simulated-system file that cannot be used: the empty-search question says why, with the
// line the simulator gives for the file, under its own text.
void tst_connectfc::brokenSystemFileIsShown()
{
    const QString path = m_dir->path() + QStringLiteral("/rack.yaml");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A mistyped key that reads as markup: the box must show it as it is.
    file.write("resources:\n  - descriptor: VXI0::3::INSTR\n    <b>slot</b>: 3\n");
    file.close();
    qputenv("ZQ_SIM_SYSTEM", QFile::encodeName(path));
    zqsim::reset();
    const QString line = zqsim::systemError();
    QVERIFY2(line.startsWith(path + QStringLiteral(":3:")) && line.contains(QLatin1String("<b>slot</b>")),
             qPrintable(line));

    zqtest::BoxAnswerer answerer;
    answerer.answer(QStringLiteral("Auto Find"));
    QString text, informative;
    Qt::TextFormat format = Qt::AutoText;
    QStringList buttons;
    answerer.act([&](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            text = box->text();
            informative = box->informativeText();
            if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
                format = label->textFormat();
        }
        buttons = buttonsLeftToRight(w);
        if (QPushButton *demo = pushButton(w, QStringLiteral("Run In Demo Mode")))
            demo->click();
        else
            w->close();
    });
    PanelWindow window(&m_fc);

    QCOMPARE(text, NoneFound);
    QCOMPARE(informative, QStringLiteral("Error: The simulated system is unusable: ") + line);
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(buttons, (QStringList{"Try Again", "Run In Demo Mode", "Cancel"}));
    QCOMPARE(window.d_demo, 1);
}

// The card number left at "Select": the warning, then the entry dialog again with what was typed.
void tst_connectfc::cardNumberLeftAtSelect()
{
    QVERIFY(load(oneCard()));
    zqtest::BoxAnswerer answerer;
    EntryView firstEntry, secondEntry;
    BoxView warning;
    answerer.answer(QStringLiteral("Enter Address"));
    // Card number 0 is the "Select" entry, so the descriptor is filled in but no card is chosen.
    queueEntry(answerer, &firstEntry, Vxi5, 0);
    queueBox(answerer, &warning, QStringLiteral("OK"));
    // The null descriptor keeps the text the dialog shows, so the open succeeds only if the first
    // entry was carried over.
    queueEntry(answerer, &secondEntry, QString(), 2);
    PanelWindow window(&m_fc);

    QCOMPARE(firstEntry.title, QStringLiteral("Zentrix 7260 SFP: Enter Function Card Address"));
    // No address is stored yet in the fresh folder, so the dialog offers its default.
    QCOMPARE(firstEntry.current, QStringLiteral("TCPIP::192.168.2.100::INSTR"));
    QCOMPARE(firstEntry.fcNumber, 0);
    QCOMPARE(warning.title, WarningTitle);
    QCOMPARE(warning.text, EnterOne);
    QCOMPARE(warning.icon, QMessageBox::Warning);
    QCOMPARE(secondEntry.current, Vxi5);
    // The typed address moves to the front and the default stays behind it.
    QCOMPARE(secondEntry.items, (QStringList{Vxi5, "TCPIP::192.168.2.100::INSTR"}));
    QCOMPARE(secondEntry.fcNumber, 0);

    QVERIFY(zqsim::cardState(Vxi5, 2).sessionOpen);
    QCOMPARE(window.d_fcNumber[0], 2);
    QCOMPARE(window.d_fcCount, 1);
    // Written under the card's place in the entry and the address's place in its list: 1.1 is the
    // newest address of the first card.
    QCOMPARE(storedValue(QStringLiteral("1.1.Descriptor")), Vxi5);
    QCOMPARE(storedValue(QStringLiteral("1.FC_Number")), QStringLiteral("2"));
}

void tst_connectfc::typedDescriptorOpensAndIsRemembered_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("fcNumber");
    QTest::addColumn<QString>("opened");
    QTest::newRow("VXI, as listed") << Vxi5 << 2 << Vxi5;
    // Board number, ending and capitals are left out; the simulated system still matches the full
    // name.
    QTest::newRow("VXI, short and lower case") << "vxi::5" << 2 << Vxi5;
    QTest::newRow("LXI by address, default board and device") << "TCPIP::192.168.2.60::INSTR" << 2 << Lxi;
}

void tst_connectfc::typedDescriptorOpensAndIsRemembered()
{
    QFETCH(QString, typed);
    QFETCH(int, fcNumber);
    QFETCH(QString, opened);

    // With all three 7260 cards present, a descriptor matched wrongly could open another card and
    // not just fail.
    QVERIFY(load(twoCards() | oneCard()));
    zqtest::BoxAnswerer answerer;
    answerer.answer(QStringLiteral("Enter Address"));
    queueEntry(answerer, nullptr, typed, fcNumber);
    PanelWindow window(&m_fc);

    QCOMPARE(answerer.seen.size(), 2);
    QVERIFY(zqsim::cardState(opened, fcNumber).sessionOpen);
    // The descriptor is kept as it was typed, not in the full form of the card it opened; the
    // stored value below follows the same rule.
    QCOMPARE(QString::fromLatin1(m_fc.descriptor), typed);
    QCOMPARE(window.d_fcNumber[0], fcNumber);
    QCOMPARE(window.d_fcCount, 1);
    QCOMPARE(window.d_demo, 0);
    QCOMPARE(storedValue(QStringLiteral("1.1.Descriptor")), typed);
    // The new address goes in front and pushes the default to second place.
    QCOMPARE(storedValue(QStringLiteral("1.2.Descriptor")), QStringLiteral("TCPIP::192.168.2.100::INSTR"));
    QCOMPARE(storedValue(QStringLiteral("1.FC_Number")), QString::number(fcNumber));
    QCOMPARE(storedValue(QStringLiteral("FC_Count")), QStringLiteral("1"));
}

void tst_connectfc::badTypedDescriptor_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("fcNumber");
    QTest::addColumn<QString>("warning"); // or empty
    QTest::addColumn<QString>("error");   // the text in the open-failure question, or empty
    QTest::addColumn<int>("initCalls");

    const QString invalidName = QStringLiteral("Invalid resource descriptor: the text is not a VISA resource name.");
    QTest::newRow("empty") << "" << 1 << EnterOne << QString() << 0;
    QTest::newRow("empty, card number left at Select") << "" << 0 << EnterOne << QString() << 0;
    QTest::newRow("blanks only") << "   " << 1 << QString() << invalidName << 1;
    QTest::newRow("malformed") << "VXI0::::INSTR" << 1 << QString() << invalidName << 1;
    QTest::newRow("not a descriptor") << "my card" << 1 << QString() << invalidName << 1;
    QTest::newRow("absent") << "VXI0::9::INSTR" << 1 << QString()
                            << "Resource not found: no resource of the system matches: VXI0::9::INSTR is not in "
                               "the simulated system"
                            << 1;
    QTest::newRow("empty slot") << Vxi5 << 1 << QString()
                                << "No Zentrix 7260 function card in that slot: FC 1 of VXI0::5::INSTR is empty" << 1;
    // The driver has no text for the common library's status: the library's own text is shown.
    QTest::newRow("not a carrier") << "ASRL1::INSTR" << 1 << QString()
                                   << "The resource is not a carrier of the card family: ASRL1::INSTR" << 1;
    // Latin-1 cannot carry it, so it never reaches the driver in an altered form.
    QTest::newRow("outside Latin-1") << QString::fromUtf8("VXI0::5::INSTR\u20ac") << 2 << QString() << invalidName << 0;
    QTest::newRow("outside Latin-1, host name")
        << QString::fromUtf8("TCPIP::\u0394aq-rack::INSTR") << 2 << QString() << invalidName << 0;
}

// A typed entry that cannot be opened ends in a warning (and the entry dialog again) or in the
// open-failure question with the driver's text; the workflow goes on to demo mode here, and the
// entry is remembered all the same.
void tst_connectfc::badTypedDescriptor()
{
    QFETCH(QString, typed);
    QFETCH(int, fcNumber);
    QFETCH(QString, warning);
    QFETCH(QString, error);
    QFETCH(int, initCalls);

    QVERIFY(load(oneCard()));
    zqtest::BoxAnswerer answerer;
    BoxView warningBox, failure, question;
    EntryView reopened;
    answerer.answer(QStringLiteral("Enter Address"));
    queueEntry(answerer, nullptr, typed, fcNumber);
    // The two outcomes show different windows, so the queue is built to match. After a warning
    // come the entry dialog again and its Cancel; after a failed open comes the failure question
    // with "Try Again". Both lead back to the first question, answered below.
    if (!warning.isEmpty()) {
        queueBox(answerer, &warningBox, QStringLiteral("OK"));
        queueEntry(answerer, &reopened, QString(), 0, QStringLiteral("Cancel"));
    } else {
        queueBox(answerer, &failure, QStringLiteral("Try Again"));
    }
    queueBox(answerer, &question, QStringLiteral("Run In Demo Mode"));
    PanelWindow window(&m_fc);

    if (!warning.isEmpty()) {
        QCOMPARE(warningBox.title, WarningTitle);
        QCOMPARE(warningBox.text, warning);
        // An empty first descriptor comes back as the default address in its place.
        QCOMPARE(reopened.current, typed.isEmpty() ? QStringLiteral("TCPIP::192.168.2.100::INSTR") : typed);
        // The warning must not reset the card number that was chosen.
        QCOMPARE(reopened.fcNumber, fcNumber);
    } else {
        QCOMPARE(failure.title, Title);
        QCOMPARE(failure.text, Unavailable + error);
    }
    QCOMPARE(question.text, Question);
    QCOMPARE(question.defaultButton, QStringLiteral("Auto Find"));
    QCOMPARE(window.d_demo, 1);
    // Tells entries refused before the driver from those the driver refused itself.
    QCOMPARE(zqsim::callCount("zq7260_init"), initCalls);
    QCOMPARE(zqsim::openSessionCount(), 0);
    // Stored when OK was clicked, before it was known whether the entry would work. For the empty
    // rows the key must exist with an empty text, as storedValue() gives "<absent>" for a missing
    // one.
    QCOMPARE(storedValue(QStringLiteral("1.1.Descriptor")), typed);
}

void tst_connectfc::entryCancelGoesBack()
{
    QVERIFY(load(oneCard()));
    zqtest::BoxAnswerer answerer;
    EntryView entry;
    BoxView question;
    answerer.answer(QStringLiteral("Enter Address"));
    queueEntry(answerer, &entry, QString(), 0, QStringLiteral("Cancel"));
    // Going on with "Auto Find" shows that the workflow is still usable after the cancelled entry.
    queueBox(answerer, &question, QStringLiteral("Auto Find"));
    PanelWindow window(&m_fc);

    QVERIFY(entry.seen);
    QCOMPARE(question.title, Title);
    QCOMPARE(question.text, Question);
    QCOMPARE(question.defaultButton, QStringLiteral("Auto Find"));
    // The card was found by the search, since nothing was typed.
    QVERIFY(zqsim::cardState(Vxi5, 2).sessionOpen);
    // Cancel writes nothing.
    QVERIFY(!QFile::exists(m_dir->path() + QStringLiteral("/Tarvex/DefaultInstrDescr.ini")));
}

void tst_connectfc::failingOpen_data()
{
    QTest::addColumn<QJsonValue>("card");
    QTest::addColumn<QString>("message");

    // A warning from the driver's open is a failure like any other.
    QTest::newRow("warning status")
        << failingCard(zq7260_WARN_VALUE_ADJUSTED)
        << "Selected 7260 Function Card is unavailable.\nError: The value was moved onto the card's grid";
    // A status the driver has no text for gets the common library's text.
    QTest::newRow("status only the library knows") << failingCard(zq5500_ERROR_NOT_ALLOCATED)
                                                   << "Selected 7260 Function Card is unavailable.\nError: "
                                                      "The carrier-information handle holds nothing to release";
}

void tst_connectfc::failingOpen()
{
    QFETCH(QJsonValue, card);
    QFETCH(QString, message);

    // The faulty card sits at the same place as the good one of the other tests, so the search
    // finds it and only the open fails.
    QVERIFY(load(oneCard(card)));
    zqtest::BoxAnswerer answerer;
    BoxView failure, question;
    answerer.answer(QStringLiteral("Auto Find"));
    queueBox(answerer, &failure, QStringLiteral("Try Again"), Probe::EscapeAndClose);
    queueBox(answerer, &question, QStringLiteral("Run In Demo Mode"));
    PanelWindow window(&m_fc);

    QCOMPARE(failure.title, Title);
    QCOMPARE(failure.text, message);
    QCOMPARE(failure.icon, QMessageBox::Question);
    QCOMPARE(failure.parentClass, QStringLiteral("zq5500fp_fcSelect"));
    // This question has no demo button, unlike the one after an empty search; demo mode is reached
    // through "Try Again" and the first question.
    QCOMPARE(failure.buttons, (QStringList{"Try Again", "Cancel"}));
    QCOMPARE(failure.defaultButton, QStringLiteral("Try Again"));
    QVERIFY(failure.keepsEscape);
    QCOMPARE(question.text, Question);
    QCOMPARE(question.defaultButton, QStringLiteral("Auto Find"));
    QCOMPARE(window.d_demo, 1);
    QCOMPARE(window.d_vi, ViSession(0));
    // Even a warning status must not leave a session behind.
    QVERIFY(!zqsim::cardState(Vxi5, 2).sessionOpen);
    // "Try Again" goes back to the first question and doesn't repeat the open by itself.
    QCOMPARE(zqsim::callCount("zq7260_init"), 1);
}

// A model driven as several cards at once: the plural warning, the descriptors joined with ","
// and the card numbers in row order, and the plural failure text.
void tst_connectfc::severalTypedCards()
{
    QVERIFY(load(twoCards() | oneCard()));
    zq7260_fc multiCard;
    multiCard.model = 0x5860;
    const QString title = QStringLiteral("Zentrix 5860 SFP: Select Function Card");
    zqtest::BoxAnswerer answerer;
    BoxView warning, failure, question;
    auto fill = [](QWidget *w, int secondFc) {
        auto *dialog = qobject_cast<zq5500fp_fcEnterAddress *>(w);
        if (!dialog) {
            w->close();
            return;
        }
        dialog->countBox->setCurrentIndex(1);
        fillRow(dialog->rows[0], Vxi3, 1);
        fillRow(dialog->rows[1], Vxi5, secondFc);
        pushButton(dialog, QStringLiteral("OK"))->click();
    };
    answerer.answer(QStringLiteral("Enter Address"));
    answerer.act([&](QWidget *w) { fill(w, 0); });
    queueBox(answerer, &warning, QStringLiteral("OK"));
    answerer.act([&](QWidget *w) { fill(w, 2); });
    queueBox(answerer, &failure, QStringLiteral("Try Again"));
    queueBox(answerer, &question, QStringLiteral("Run In Demo Mode"));
    PanelWindow window(&multiCard);

    QCOMPARE(warning.text,
             QStringLiteral("Please enter the resource descriptors and select the Function Card numbers."));
    QCOMPARE(failure.title, title);
    QVERIFY(
        failure.text.startsWith(QStringLiteral("At least one selected 5860 Function Card is unavailable.\nError: ")));
    QCOMPARE(question.title, title);
    QCOMPARE(question.text, QStringLiteral("How to connect to 5860 Function Card?"));
    QCOMPARE(QString::fromLatin1(multiCard.descriptor), Vxi3 + QLatin1Char(',') + Vxi5);
    QCOMPARE(multiCard.fcNumber[0], ViInt16(1));
    QCOMPARE(multiCard.fcNumber[1], ViInt16(2));
    QCOMPARE(window.d_demo, 1);
}

// An open that takes long runs beside the window system: the busy cursor at once, then a box
// that says what is being opened and stays until the open returns (unless the user gives up,
// below); the session is the one the driver opened.
void tst_connectfc::slowOpenShowsConnecting()
{
    QVERIFY(load(oneCard()));
    zqtest::BoxAnswerer answerer;
    answerer.answer(QStringLiteral("Enter Address"));
    queueEntry(answerer, nullptr, Vxi5, 2);

    HeldOpenCard card;
    struct Sight
    {
        bool seen = false;
        QString title, label;
        bool modal = false;
        bool buttonShown = true;
        bool busyCursor = false;
        int ticks = 0; // timer ticks while the open was held: the window system was answered
    } sight;
    QElapsedTimer held;
    QTimer watch;
    watch.setInterval(10);
    connect(&watch, &QTimer::timeout, [&]() {
        if (!card.openThread)
            return;
        if (!held.isValid())
            held.start();
        ++sight.ticks;
        auto *box = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        if (!sight.seen && box && box->isVisible()) {
            sight.seen = true;
            sight.title = box->windowTitle();
            sight.label = box->labelText();
            sight.modal = box->isModal();
            sight.buttonShown = false;
            for (QPushButton *b : box->findChildren<QPushButton *>())
                sight.buttonShown = sight.buttonShown || b->isVisible();
            sight.busyCursor =
                QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        }
        // Let the open go on once the box was looked at (or, failing that, after 10 s).
        if ((sight.seen || held.elapsed() > 10000) && card.goOn.available() == 0)
            card.goOn.release();
    });
    watch.start();
    PanelWindow window(&card);
    watch.stop();

    QVERIFY(card.openThread && card.openThread != QThread::currentThread());
    QVERIFY(sight.seen);
    QCOMPARE(sight.title, Title);
    QCOMPARE(sight.label, QStringLiteral("Connecting to VXI0::5::INSTR..."));
    QVERIFY(sight.modal);
    QVERIFY(!sight.buttonShown);
    QVERIFY(sight.busyCursor);
    QVERIFY(sight.ticks >= 2);
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(zqsim::cardState(Vxi5, 2).sessionOpen);
    QVERIFY(window.d_vi != 0);
    QCOMPARE(window.d_fcNumber[0], 2);
    QCOMPARE(window.d_demo, 0);
}

void tst_connectfc::giveUpConnecting_data()
{
    QTest::addColumn<bool>("escape");
    QTest::addColumn<bool>("windowGoesFirst");
    QTest::newRow("Escape") << true << false;
    QTest::newRow("title-bar button") << false << false;
    QTest::newRow("Escape, the window gone before the open returns") << true << true;
}

// An open that lasts 4 s can be given up by Escape or the title-bar button: the first question
// comes back at once, and the session that the open still gets is closed when it returns, also
// when the window has gone by then.
void tst_connectfc::giveUpConnecting()
{
    QFETCH(bool, escape);
    QFETCH(bool, windowGoesFirst);
    const int openMs = 4000;
    QString error;
    QVERIFY2(zqsim::loadSystemFromText(realTimeSystem(slowCard(openMs)), &error), qPrintable(error));

    zqtest::BoxAnswerer answerer;
    answerer.answer(QStringLiteral("Enter Address"));
    queueEntry(answerer, nullptr, Vxi5, 2);
    BoxView question;
    qint64 questionAfter = -1;
    const ConnectingGiveUp giveUp(escape);
    answerer.act([&](QWidget *w) {
        questionAfter = giveUp.sinceGivingUp();
        question.text = qobject_cast<QMessageBox *>(w) ? qobject_cast<QMessageBox *>(w)->text() : QString();
        question.seen = true;
        if (QPushButton *demo = pushButton(w, QStringLiteral("Run In Demo Mode")))
            demo->click();
        else
            w->close();
    });
    auto window = std::make_unique<PanelWindow>(&m_fc);

    QVERIFY(giveUp.gaveUp());
    QVERIFY(question.seen);
    QCOMPARE(question.text, Question);
    // At once, not when the open returns.
    QVERIFY2(questionAfter >= 0 && questionAfter < 2000, qPrintable(QString::number(questionAfter)));
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(window->d_demo, 1);
    QCOMPARE(window->d_vi, ViSession(0));
    QCOMPARE(zq5500fp_fcOpener::runningGivenUp(), 1);
    if (windowGoesFirst)
        window.reset();

    // When the open returns, its session is closed through the card description, and nothing
    // else is left open.
    QTRY_COMPARE_WITH_TIMEOUT(zq5500fp_fcOpener::runningGivenUp(), 0, openMs + 10000);
    QCOMPARE(zqsim::callCount("zq7260_init"), 1);
    QCOMPARE(zqsim::callCount("zq7260_close"), 1);
    QVERIFY(!zqsim::cardState(Vxi5, 2).sessionOpen);
    QCOMPARE(zqsim::openSessionCount(), 0);
}

// Giving up an open that lasts a minute and then cancelling ends the process at once with exit
// code 0: nothing waits for the open.
void tst_connectfc::giveUpThenCancelEndsAtOnce()
{
    QVERIFY(QDir().mkpath(m_dir->path() + QStringLiteral("/Tarvex")));
    QFile ini(m_dir->path() + QStringLiteral("/Tarvex/DefaultInstrDescr.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[7260]\n1.1.Descriptor=VXI0::5::INSTR\n1.FC_Number=2\n");
    ini.close();

    QProcessEnvironment env;
    env.insert(QStringLiteral("ZQTEST_SYSTEM"), QString::fromUtf8(realTimeSystem(slowCard(60000))));
    env.insert(QStringLiteral("ZQTEST_ANSWERS"), QStringLiteral("Enter Address|OK|Cancel"));
    env.insert(QStringLiteral("ZQTEST_GIVE_UP"), QStringLiteral("1"));
    env.insert(QStringLiteral("ALLUSERSPROFILE"), m_dir->path());
    const zqtest::ChildResult result = zqtest::runChild("connectInChild", env, 30000);
    QVERIFY2(result.finished && !result.crashed, qPrintable(result.output));
    QVERIFY2(result.exitCode == 0, qPrintable(QStringLiteral("exit code %1\n").arg(result.exitCode) + result.output));
    QVERIFY2(!result.output.contains(QLatin1String("window constructed")), qPrintable(result.output));
    const QString question = QStringLiteral("shown QMessageBox|") + Title + QLatin1Char('|') + Question;
    QVERIFY2(result.output.count(question) == 2, qPrintable(result.output));
}

ZQ_TEST_MAIN(tst_connectfc)
#include "tst_connectfc.moc"
