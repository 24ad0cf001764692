// What the function-card window shows once the connection workflow has ended: the title, header,
// carrier logo, lamp and labels for a VXI card, an LXI carrier and demo mode; the About dialog;
// the session closed by the destructor; the exit question.
#include "zqtest_workflow.h"

#include "boxanswerer.h"
#include "zqsim.h"
#include "zqtest.h"

#include "zq5500fp_app_about.h"
#include "zq5500fp_app_messages.h"
#include "zq5500fp_led.h"
#include "zq7260fp_fc.h"
#include "zq_resources.h"

#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

using zqconn::PanelWindow;
using zqconn::pictureOf;

namespace {

// Builds the function-card window over a simulated instrument system, then compares what it shows
// and which driver calls it made. Each test describes a system as JSON; openWindow() loads it,
// queues the answer to the first question and constructs the window, whose constructor runs the
// whole connection workflow. init() and cleanup() reset the simulator, the settings directory and
// the window log around each test, so the exact call counts belong to that test alone. One card
// description, m_fc, is shared by all the windows.
const QString Title = QStringLiteral("Zentrix 7260 Soft Front Panel");
const QString Header =
    QStringLiteral("<html>Zentrix 7260<br><font size='2'>24-Channel Enhanced ADC Function Card</font></html>");
const QString VxiWhatsThis = QStringLiteral("Shows which VXI module is connected to the Soft Front Panel");
const QString LxiWhatsThis = QStringLiteral("Shows which LXI module is connected to the Soft Front Panel");
const QString CardWhatsThis = QStringLiteral("Shows which function card is connected to the Soft Front Panel");

// The VXI carrier has logical address 40 in VXI slot 5, so the label can only come from the slot.
const QString Vxi = QStringLiteral("VXI0::40::INSTR");
const QString Lxi = QStringLiteral("TCPIP0::192.168.2.60::inst0::INSTR");

// The serial resource is there to be passed over. The carrier's first position is empty and the
// card sits in the second, hence the "FC 2" expected below.
QJsonArray vxiSystem()
{
    return {zqconn::plainResource(QStringLiteral("ASRL1::INSTR")), zqconn::vxiCarrier(Vxi, 5, {0, "0xC61E"})};
}

// Only the second card is the one looked for, so "Auto Find" has a single match and opens it
// without a selection dialog.
QJsonArray lxiSystem(const QString &hostName, const QString &deviceName)
{
    return {zqconn::lxiCarrier(Lxi, QStringLiteral("192.168.2.60"), hostName, deviceName, {"0xC41C", "0xC61E"})};
}

// Works on images because QImage compares by pixels, while QPixmap has no equality operator. The
// path is a Qt resource, so zq_initResources() must have run.
QImage picture(const char *path)
{
    return QPixmap(QLatin1String(path)).toImage();
}

// QIcon cannot be compared directly, so both sides are rendered at the same size and compared as
// pixels.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage();
}

// The rows of the About dialog's group titled groupTitle, as "<label> <value>".
QStringList formRows(const QWidget *dialog, const QString &groupTitle)
{
    QStringList rows;
    for (const QGroupBox *group : dialog->findChildren<QGroupBox *>()) {
        const auto *form = qobject_cast<const QFormLayout *>(group->layout());
        // Groups with another title or without a form layout are skipped, so a missing group gives
        // an empty list and the caller's comparison fails.
        if (group->title() != groupTitle || !form)
            continue;
        for (int row = 0; row < form->rowCount(); ++row) {
            QString text;
            for (const QFormLayout::ItemRole role : {QFormLayout::LabelRole, QFormLayout::FieldRole}) {
                QLayoutItem *item = form->itemAt(row, role);
                const auto *label = item ? qobject_cast<const QLabel *>(item->widget()) : nullptr;
                text += (role == QFormLayout::FieldRole ? QStringLiteral(" ") : QString())
                        + (label ? label->text() : QStringLiteral("<none>"));
            }
            rows.append(text);
        }
    }
    return rows;
}

// Compares the label's source text, markup included, not the text as rendered.
bool hasLabel(const QWidget *dialog, const QString &text)
{
    for (const QLabel *label : dialog->findChildren<QLabel *>()) {
        if (label->text() == text)
            return true;
    }
    return false;
}

} // namespace

class tst_connectedcard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void vxiCard();
    // Qt Test pairs this with lxiCarrier() by the "_data" suffix, so the two must be renamed
    // together; the same goes for the other pairs.
    void lxiCarrier_data();
    void lxiCarrier();
    void demoMode_data();
    void demoMode();
    void aboutDialog_data();
    void aboutDialog();
    void destructorClosesSession_data();
    void destructorClosesSession();
    void closeAsksFirst();

private:
    // Loads the system and builds the window, answering the first question with answer (none
    // for the start-in-demo flag).
    std::unique_ptr<PanelWindow> openWindow(const QJsonArray &system, const QString &answer);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<zqconn::WindowLog> m_log;
    // The windows are given a pointer to this, so it must outlive them; each test holds its window
    // in a local variable.
    zq7260_fc m_fc;
};

void tst_connectedcard::initTestCase()
{
    zq_initResources();
    zq5500fp_setModelText(QStringLiteral("7260"));
    zqconn::failOnExit(true);
}

void tst_connectedcard::cleanupTestCase()
{
    zqconn::failOnExit(false);
}

void tst_connectedcard::init()
{
    zqsim::reset();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Settings kept under this directory, such as remembered addresses, land in the temporary one,
    // so no test sees what another stored.
    qputenv("ALLUSERSPROFILE", QFile::encodeName(m_dir->path()));
    m_log = std::make_unique<zqconn::WindowLog>();
}

void tst_connectedcard::cleanup()
{
    // The test's own window is already destroyed here, so its destructor still found the simulated
    // system loaded.
    m_log.reset();
    zqsim::reset();
    m_dir.reset();
}

// Returns null when the system cannot be loaded or the questions did not go as expected, so
// callers must check the result before using it.
std::unique_ptr<PanelWindow> tst_connectedcard::openWindow(const QJsonArray &system, const QString &answer)
{
    QString error;
    if (!zqsim::loadSystemFromText(zqconn::systemText(system), &error)) {
        qWarning("%s", qPrintable(error));
        return nullptr;
    }
    zqtest::BoxAnswerer answerer;
    // Has to be queued before the window is built, because the constructor does not return until
    // the question is answered.
    if (!answer.isEmpty())
        answerer.answer(answer);
    // An empty answer doubles as the start-in-demo flag, in which case no question may appear.
    auto window = std::make_unique<PanelWindow>(&m_fc, answer.isEmpty());
    // With an answer, exactly one box must have appeared and used it up; with the flag, none. An
    // unexpected selection dialog or failure box therefore makes the test fail here.
    if (answerer.pending() != 0 || answerer.seen.size() != (answer.isEmpty() ? 0 : 1))
        return nullptr;
    return window;
}

void tst_connectedcard::vxiCard()
{
    const std::unique_ptr<PanelWindow> window = openWindow(vxiSystem(), QStringLiteral("Auto Find"));
    QVERIFY(window);

    QVERIFY(zqsim::cardState(Vxi, 2).sessionOpen);
    QCOMPARE(window->windowTitle(), Title);
    QCOMPARE(window->headerLabel->text(), Header);
    QCOMPARE(window->carrierLabel->text(), QStringLiteral("Slot 5"));
    QCOMPARE(window->carrierLabel->whatsThis(), VxiWhatsThis);
    QCOMPARE(window->cardLabel->text(), QStringLiteral("FC 2"));
    QCOMPARE(window->cardLabel->whatsThis(), CardWhatsThis);
    QCOMPARE(pictureOf(window->carrierLogo), picture(":/vxi-logo.bmp"));
    QCOMPARE(window->activeLed->value(), 1);
    // The window is never shown in this test, so isVisible() would be false whatever the label's
    // state; isHidden() reports the label's own setting.
    QVERIFY(window->demoLabel->isHidden());
    QVERIFY(!window->d_isLXI);
    QVERIFY(window->d_vi != 0);
}

void tst_connectedcard::lxiCarrier_data()
{
    QTest::addColumn<QString>("hostName");   // empty: the attribute cannot be read
    QTest::addColumn<QString>("deviceName"); // likewise
    QTest::addColumn<QString>("title");

    // The title depends on the host name alone: the rows without a device name but with a host
    // name still expect the suffix.
    const QString withHost = Title + QStringLiteral(": daq-rack-1");
    QTest::newRow("host and device name") << "daq-rack-1"
                                          << "inst0" << withHost;
    QTest::newRow("host name unreadable") << ""
                                          << "inst0" << Title;
    QTest::newRow("device name unreadable") << "daq-rack-1"
                                            << "" << withHost;
    QTest::newRow("neither readable") << ""
                                      << "" << Title;
}

// A session without a VXI slot belongs to a network carrier: the device name in the label, the
// host name in the title, the LXI logo in place of the VXI one.
void tst_connectedcard::lxiCarrier()
{
    QFETCH(QString, hostName);
    QFETCH(QString, deviceName);
    QFETCH(QString, title);

    const std::unique_ptr<PanelWindow> window =
        openWindow(lxiSystem(hostName, deviceName), QStringLiteral("Auto Find"));
    QVERIFY(window);

    QVERIFY(zqsim::cardState(Lxi, 2).sessionOpen);
    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(window->headerLabel->text(), Header);
    // With an unreadable device name the label is expected to be empty, with no substitute text.
    QCOMPARE(window->carrierLabel->text(), deviceName);
    QCOMPARE(window->carrierLabel->whatsThis(), LxiWhatsThis);
    QCOMPARE(window->cardLabel->text(), QStringLiteral("FC 2"));
    QCOMPARE(window->cardLabel->whatsThis(), CardWhatsThis);
    QCOMPARE(pictureOf(window->carrierLogo), picture(":/lxi-logo.bmp"));
    QCOMPARE(window->activeLed->value(), 1);
    QVERIFY(window->demoLabel->isHidden());
    QVERIFY(window->d_isLXI);
}

void tst_connectedcard::demoMode_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("chosen in the first question") << "Run In Demo Mode";
    // The empty answer makes openWindow() pass the flag and insist that no box was shown.
    QTest::newRow("start-in-demo flag") << "";
}

// Demo mode opens and closes no session and asks no session anything; only the driver's revision
// is fetched, for the About dialog.
void tst_connectedcard::demoMode()
{
    QFETCH(QString, answer);

    std::unique_ptr<PanelWindow> window = openWindow(vxiSystem(), answer);
    QVERIFY(window);

    QCOMPARE(window->d_demo, 1);
    QCOMPARE(window->d_vi, ViSession(0));
    QVERIFY(!window->d_isLXI);
    QCOMPARE(window->windowTitle(), Title + QStringLiteral(" (demo)"));
    QCOMPARE(window->headerLabel->text(), Header);
    QVERIFY(!window->demoLabel->isHidden());
    QCOMPARE(window->demoLabel->text(), QStringLiteral("DEMO"));
    QCOMPARE(window->carrierLabel->text(), QString());
    // With no carrier connected, the tooltip text and the logo are the VXI ones.
    QCOMPARE(window->carrierLabel->whatsThis(), VxiWhatsThis);
    QCOMPARE(window->cardLabel->text(), QString());
    QCOMPARE(window->cardLabel->whatsThis(), CardWhatsThis);
    QCOMPARE(pictureOf(window->carrierLogo), picture(":/vxi-logo.bmp"));
    QCOMPARE(window->activeLed->value(), 0);

    // Destroyed before counting, so that a close call made by the destructor would be included.
    window.reset();
    // The loaded system does contain a matching card, so zero means that demo mode did not try to
    // open it.
    QCOMPARE(zqsim::callCount("zq7260_init"), 0);
    QCOMPARE(zqsim::callCount("zq7260_close"), 0);
    QCOMPARE(zqsim::callCount("viGetAttribute"), 0);
    QCOMPARE(zqsim::callCount("zq7260_revision_query"), 1);
}

void tst_connectedcard::aboutDialog_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("connected") << "Auto Find";
    QTest::newRow("demo") << "Run In Demo Mode";
}

void tst_connectedcard::aboutDialog()
{
    QFETCH(QString, answer);

    const std::unique_ptr<PanelWindow> window = openWindow(vxiSystem(), answer);
    QVERIFY(window);
    zq5500fp_About *about = window->aboutDialog;
    QVERIFY(about);

    // As the dialog's parent, the window also deletes it, so the pointer is valid only while the
    // window lives.
    QCOMPARE(about->parentWidget(), window.get());
    QCOMPARE(about->windowTitle(), QStringLiteral("About Zentrix 7260 Soft Front Panel"));
    QCOMPARE(iconImage(about->windowIcon()), iconImage(QIcon(QStringLiteral(":/fp16.png"))));
    // The row order counts too. The expected label ends in a colon, and formRows() adds the space
    // before the value.
    QCOMPARE(formRows(about, QStringLiteral("Software Revisions")),
             (QStringList{QStringLiteral("Zentrix Common Library: ") + QLatin1String(zqconn::LibRevision),
                          QStringLiteral("Instrument Driver: ") + QLatin1String(zqconn::DriverRevision),
                          QStringLiteral("Soft Front Panel: 4.3.1.8450")}));
    QVERIFY(hasLabel(
        about,
        QStringLiteral("<font size='5' bold>Zentrix 7260 VXIplug&play Driver<br>Soft Front Panel Application</font>")));
    QVERIFY(hasLabel(about, m_fc.copyright()));

    QVERIFY(!about->isVisible());
    window->show();
    QTest::mouseClick(window->aboutButton, Qt::LeftButton);
    QVERIFY(about->isVisible());
    // The dialog must leave the window usable. If the button ran it with exec(), the click above
    // would not return until it was closed.
    QVERIFY(!about->isModal());
}

void tst_connectedcard::destructorClosesSession_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("closes");
    QTest::newRow("connected") << "Auto Find" << 1;
    QTest::newRow("demo") << "Run In Demo Mode" << 0;
}

void tst_connectedcard::destructorClosesSession()
{
    QFETCH(QString, answer);
    QFETCH(int, closes);

    std::unique_ptr<PanelWindow> window = openWindow(vxiSystem(), answer);
    QVERIFY(window);
    // Zero at this point means that any close counted afterwards comes from the destructor.
    QCOMPARE(zqsim::callCount("zq7260_close"), 0);

    window.reset();
    QCOMPARE(zqsim::callCount("zq7260_close"), closes);
    QVERIFY(!zqsim::cardState(Vxi, 2).sessionOpen);
    // Counts sessions over the whole system, so one left open on anything other than this card is
    // noticed too.
    QCOMPARE(zqsim::openSessionCount(), 0);
}

// Closing the window goes through the common window's exit question; the session stays open
// until the window is destroyed.
void tst_connectedcard::closeAsksFirst()
{
    const std::unique_ptr<PanelWindow> window = openWindow(vxiSystem(), QStringLiteral("Auto Find"));
    QVERIFY(window);
    window->show();
    // The window must really be on screen, or the visibility checks after each close() would prove
    // nothing.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    zqtest::BoxAnswerer answerer;
    // Queued first because close() asks the question itself and returns only after it is answered.
    // "No" makes close() return false.
    answerer.answer(QStringLiteral("No"));
    QVERIFY(!window->close());
    QVERIFY(window->isVisible());
    answerer.answer(QStringLiteral("Yes"));
    QVERIFY(window->close());
    QVERIFY(!window->isVisible());

    // Only the two exit questions count; the first question was taken by the separate answerer
    // inside openWindow().
    QCOMPARE(answerer.seen.size(), 2);
    QCOMPARE(answerer.seen.at(0).title, QStringLiteral("Zentrix 7260 SFP"));
    QCOMPARE(answerer.seen.at(0).text, QStringLiteral("Do you really want to exit?"));
    // Closing merely hides the window, which the unique_ptr still owns. The session ends when the
    // window is destroyed on leaving this function.
    QVERIFY(zqsim::cardState(Vxi, 2).sessionOpen);
    QCOMPARE(zqsim::callCount("zq7260_close"), 0);
}

ZQ_TEST_MAIN(tst_connectedcard)
#include "tst_connectedcard.moc"
