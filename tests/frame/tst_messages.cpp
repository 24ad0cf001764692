// The message boxes and the status report: titles, texts, buttons and icons, what No, Escape
// and Yes do, one box per failing call in order, and the driver's text bounded by its buffer.
#include "boxanswerer.h"
#include "zqtest.h"

#include <zq5500fp_app_messages.h>

#include <visa.h>
#include <zq5500.h>
#include <zq7260.h>
#include <zqsim.h>

#include <QAbstractButton>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Gives the text a test expects inside the brackets of a box, asked from the driver itself, so no
// wording is fixed in the tests. It is a driver call of its own, so it also adds to the
// simulator's call counts.
QString driverText(ViStatus status)
{
    // Zeroed first, so a driver call that writes nothing reads back as an empty string instead of
    // leftover stack bytes.
    char buffer[zq7260_ERROR_MESSAGE_BUFLEN] = {};
    zq7260_error_message(VI_NULL, status, buffer);
    // The length is searched for only within the buffer, so a text without a terminating zero
    // cannot make the conversion read past its end.
    return QString::fromLocal8Bit(buffer, int(qstrnlen(buffer, sizeof buffer)));
}

// The common library's counterpart of driverText(), for statuses the driver leaves without a text.
QString libraryText(ViStatus status)
{
    char buffer[zq5500_ERROR_MESSAGE_BUFLEN] = {};
    zq5500_errorMessage(status, buffer);
    return QString::fromLocal8Bit(buffer, int(qstrnlen(buffer, sizeof buffer)));
}

// Notes the box's icon and parent, then answers it with a button's text or, when empty, Escape.
void answerNoting(zqtest::BoxAnswerer &answerer, const QString &answer, QMessageBox::Icon *icon, QWidget **parent)
{
    // The action runs later, while the box is open, so the lambda keeps copies of the answer and
    // of the two pointers. The variables they point to belong to the caller and must still exist
    // when the box is shown.
    answerer.act([=](QWidget *box) {
        auto *messageBox = qobject_cast<QMessageBox *>(box);
        if (!messageBox)
            return;
        *icon = messageBox->icon();
        *parent = messageBox->parentWidget();
        if (answer.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        const QList<QAbstractButton *> buttons = messageBox->buttons();
        for (QAbstractButton *button : buttons) {
            // Button labels can carry a mnemonic mark, so "&Yes" is compared as "Yes". text()
            // returns a copy, so the label on the button stays as it is.
            if (button->text().remove(QLatin1Char('&')) == answer)
                button->click();
        }
    });
}

// VISA errors are negative and its completion codes positive. VI_SUCCESS_MAX_CNT is therefore
// reported as a warning despite its name; only zero, VI_SUCCESS, shows no box.
constexpr ViStatus ErrorStatus = VI_ERROR_TMO;
constexpr ViStatus WarningStatus = VI_SUCCESS_MAX_CNT;

} // namespace

// Run by yesEndsProcess() in a child process, because Yes ends the process that shows the box. The
// printed line can appear only if reportStatus() returns.
ZQ_CHILD_SCENARIO(yesInErrorBox)
{
    zq5500fp_setModelText(QStringLiteral("7260"));
    zqtest::BoxAnswerer answerer;
    answerer.answer(QStringLiteral("Yes"));
    reportStatus(ErrorStatus, "zq7260_stopDAQ(d_vi)");
    std::printf("carried on after Yes\n");
}

// The control case for yesInErrorBox: the same call answered with No must return, print its line
// and let the scenario run to its end.
ZQ_CHILD_SCENARIO(noInErrorBox)
{
    zq5500fp_setModelText(QStringLiteral("7260"));
    zqtest::BoxAnswerer answerer;
    answerer.answer(QStringLiteral("No"));
    reportStatus(ErrorStatus, "zq7260_stopDAQ(d_vi)");
    std::printf("carried on after No\n");
}

// Tests queue their answers before the call under test, since a message box blocks its caller
// until it is closed. What was shown is then read from the answerer's seen list, and pending()
// tells how many answers were not used.
class tst_messages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void boxes_data();
    void boxes();
    void boxOverActiveWindow();
    void zeroStatusReportsNothing();
    void errorStatus_data();
    void errorStatus();
    void warningStatus();
    void yesEndsProcess_data();
    void yesEndsProcess();
    void oneBoxPerFailingCall();
    void callTextIsNotAFormat();
    void driverTextFillingTheBuffer();
    void libraryTextWhenDriverHasNone_data();
    void libraryTextWhenDriverHasNone();
};

void tst_messages::initTestCase()
{
    // The model text becomes part of every box title, as in "Zentrix 7260 SFP Error message".
    zq5500fp_setModelText(QStringLiteral("7260"));
    // Both statuses must have a driver text. Without one the box would show the library's text,
    // and the comparisons with driverText() in the tests below would not hold.
    QVERIFY(!driverText(ErrorStatus).isEmpty());
    QVERIFY(!driverText(WarningStatus).isEmpty());
}

void tst_messages::cleanup()
{
    zqsim::reset(); // back to the default system whatever a test loaded
}

void tst_messages::boxes_data()
{
    // Selects the function boxes() calls: 0 for showError(), 1 for showWarning(), 2 for
    // showInfo().
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // Listed in alphabetical order, because boxes() sorts the shown buttons before comparing.
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("icon");
    QTest::newRow("error, No") << 0 << "No"
                               << "Zentrix 7260 SFP Error message"
                               << "Card lost\nDo you want to exit?" << QStringList{"No", "Yes"}
                               << int(QMessageBox::Critical);
    // The null answer makes answerNoting() press Escape instead of clicking a button.
    QTest::newRow("error, Escape") << 0 << QString() << "Zentrix 7260 SFP Error message"
                                   << "Card lost\nDo you want to exit?" << QStringList{"No", "Yes"}
                                   << int(QMessageBox::Critical);
    QTest::newRow("warning") << 1 << "OK"
                             << "Zentrix 7260 SFP Warning message"
                             << "Card lost" << QStringList{"OK"} << int(QMessageBox::Warning);
    QTest::newRow("info") << 2 << "OK"
                          << "Zentrix 7260 SFP Info message"
                          << "Card lost" << QStringList{"OK"} << int(QMessageBox::Information);
}

void tst_messages::boxes()
{
    QFETCH(int, kind);
    QFETCH(QString, answer);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QStringList, buttons);
    QFETCH(int, icon);

    zqtest::BoxAnswerer answerer;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    QWidget *parent = nullptr;
    answerNoting(answerer, answer, &shownIcon, &parent);
    const QString message = QStringLiteral("Card lost");
    if (kind == 0)
        showError(message);
    else if (kind == 1)
        showWarning(message);
    else
        showInfo(message);

    // Returning here is the point: No and Escape let the caller carry on.
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.at(0).title, title);
    QCOMPARE(answerer.seen.at(0).text, text);
    // Sorted so that the order in which the buttons were recorded does not matter, only which ones
    // there are.
    QStringList shownButtons = answerer.seen.at(0).buttons;
    shownButtons.sort();
    QCOMPARE(shownButtons, buttons);
    QCOMPARE(int(shownIcon), icon);
    QVERIFY(!parent); // no window of the application is active: a free-standing box
}

// The counterpart of the parent check in boxes(): with an active window, the box must have that
// window as its parent.
void tst_messages::boxOverActiveWindow()
{
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    // Activation is asynchronous, so the box may be opened only once the window really is active;
    // otherwise it could come up without a parent.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    zqtest::BoxAnswerer answerer;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget *parent = nullptr;
    answerNoting(answerer, QStringLiteral("OK"), &icon, &parent);
    showInfo(QStringLiteral("over the window"));
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(parent, &window);
}

void tst_messages::zeroStatusReportsNothing()
{
    zqtest::BoxAnswerer answerer;
    answerer.escape(); // would close a box if one came
    zqsim::resetCallCounts();
    reportStatus(VI_SUCCESS, "zq7260_stopDAQ(d_vi)");
    // Runs the event loop for a moment, so that a box opened with a delay would still be noticed.
    QTest::qWait(50);
    QVERIFY(answerer.seen.isEmpty());
    // The queued Escape is still there, so no box used it up.
    QCOMPARE(answerer.pending(), 1);
    QCOMPARE(zqsim::callCount("zq7260_error_message"), 0);
    // A zero status must not reach the simulated driver at all, neither for a text nor for
    // anything else.
    QCOMPARE(zqsim::totalCallCount(), 0);
}

void tst_messages::errorStatus_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("No") << "No";
    QTest::newRow("Escape") << QString();
}

void tst_messages::errorStatus()
{
    QFETCH(QString, answer);
    zqtest::BoxAnswerer answerer;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget *parent = nullptr;
    answerNoting(answerer, answer, &icon, &parent);
    zqsim::resetCallCounts();
    reportStatus(ErrorStatus, "zq7260_stopDAQ(d_vi)");
    // Checked before driverText() is called below, since that call would raise the count to 2.
    QCOMPARE(zqsim::callCount("zq7260_error_message"), 1);
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.at(0).title, QStringLiteral("Zentrix 7260 SFP Error message"));
    QCOMPARE(answerer.seen.at(0).text, QStringLiteral("zq7260_stopDAQ(d_vi) failed due to [") + driverText(ErrorStatus)
                                           + QStringLiteral("]\nDo you want to exit?"));
    QCOMPARE(icon, QMessageBox::Critical);
}

// Unlike the error box, the warning shows only the status text, not the call that returned it, and
// offers nothing but OK.
void tst_messages::warningStatus()
{
    zqtest::BoxAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    reportStatus(WarningStatus, "zq7260_getDAQstatus(d_vi, &daqState, &cnt, NULL)");
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.at(0).title, QStringLiteral("Zentrix 7260 SFP Warning message"));
    QCOMPARE(answerer.seen.at(0).text, QStringLiteral("Warning: [") + driverText(WarningStatus) + QLatin1Char(']'));
    QCOMPARE(answerer.seen.at(0).buttons, QStringList{QStringLiteral("OK")});
}

void tst_messages::yesEndsProcess_data()
{
    QTest::addColumn<QByteArray>("scenario");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    // Exit code 0 is the application's own normal exit. A scenario that runs to its end gives
    // zqtest::ChildReturned instead, which is how the two rows are told apart.
    QTest::newRow("Yes") << QByteArray("yesInErrorBox") << 0 << QString();
    QTest::newRow("No") << QByteArray("noInErrorBox") << zqtest::ChildReturned << "carried on after No";
}

void tst_messages::yesEndsProcess()
{
    QFETCH(QByteArray, scenario);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    const zqtest::ChildResult result = zqtest::runChild(scenario.constData());
    QVERIFY(result.finished);
    QVERIFY(!result.crashed);
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY2(!result.output.contains(QStringLiteral("carried on after Yes")), qPrintable(result.output));
    if (!output.isEmpty())
        QVERIFY2(result.output.contains(output), qPrintable(result.output));
}

// Four calls but three answers: the zero status in third place must not take one. If it did show a
// box, that box would use the last No and leave none for the VI_ERROR_CONN_LOST box.
void tst_messages::oneBoxPerFailingCall()
{
    zqtest::BoxAnswerer answerer;
    answerer.answer(QStringLiteral("No"));
    answerer.answer(QStringLiteral("OK"));
    answerer.answer(QStringLiteral("No"));
    reportStatus(ErrorStatus, "zq7260_startDAQ(d_vi)");
    reportStatus(WarningStatus, "zq7260_getDAQstatus(d_vi, &daqState, &cnt, NULL)");
    reportStatus(VI_SUCCESS, "zq7260_readAcquisition(d_vi)");
    reportStatus(VI_ERROR_CONN_LOST, "zq7260_stopDAQ(d_vi)");
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.seen.size(), 3);
    QVERIFY(answerer.seen.at(0).text.startsWith(QStringLiteral("zq7260_startDAQ(d_vi) failed due to [")));
    QVERIFY(answerer.seen.at(1).text.startsWith(QStringLiteral("Warning: [")));
    QCOMPARE(answerer.seen.at(2).text, QStringLiteral("zq7260_stopDAQ(d_vi) failed due to [")
                                           + driverText(VI_ERROR_CONN_LOST)
                                           + QStringLiteral("]\nDo you want to exit?"));
}

void tst_messages::callTextIsNotAFormat()
{
    zqtest::BoxAnswerer answerer;
    answerer.answer(QStringLiteral("No"));
    // The call text holds printf conversions that must appear unchanged. Used as a format string,
    // they would be expanded from arguments nobody passed, and %n would even write through one.
    reportStatus(ErrorStatus, "zq7260_setName(d_vi, \"%s%n%d\")");
    QCOMPARE(answerer.seen.size(), 1);
    QVERIFY(answerer.seen.at(0).text.startsWith(QStringLiteral("zq7260_setName(d_vi, \"%s%n%d\") failed due to [")));
}

// A driver text as long as the buffer, or longer, is shown as far as the buffer holds it. The
// simulator names the file of an unusable system in its text, so a long file name makes one.
void tst_messages::driverTextFillingTheBuffer()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.path();
    // Each turn adds 201 characters, a slash and 200 letters, until the path alone is at least
    // twice as long as the driver's buffer.
    while (path.size() < 2 * zq7260_ERROR_MESSAGE_BUFLEN)
        path += QLatin1Char('/') + QString(200, QLatin1Char('d'));
    path += QStringLiteral("/system.json");
    // None of the added directories exist, so loading must fail. The simulator stays unusable
    // until cleanup() resets it, which happens even when a check below fails.
    QVERIFY(!zqsim::loadSystemFromFile(path));

    const QString full = QStringLiteral("The simulated system is unusable");
    const QString shownByDriver = driverText(zq7260_ERROR_SIM_SYSTEM);
    // Counted in bytes of the local encoding, as the buffer is: a full buffer holds its length
    // minus one, the last byte being the terminating zero.
    QCOMPARE(shownByDriver.toLocal8Bit().size(), zq7260_ERROR_MESSAGE_BUFLEN - 1);
    QVERIFY(shownByDriver.startsWith(full));

    zqtest::BoxAnswerer answerer;
    answerer.answer(QStringLiteral("No"));
    reportStatus(zq7260_ERROR_SIM_SYSTEM, "zq7260_stopDAQ(d_vi)");
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.at(0).text, QStringLiteral("zq7260_stopDAQ(d_vi) failed due to [") + shownByDriver
                                           + QStringLiteral("]\nDo you want to exit?"));
}

// A status the driver has no text for is shown with the common library's text: one only the
// library knows, and one neither knows (the library still names it).
void tst_messages::libraryTextWhenDriverHasNone_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("library status") << int(zq5500_ERROR_NOT_CARRIER) << "No"
                                    << "zq7260_stopDAQ(d_vi) failed due to ["
                                    << "]\nDo you want to exit?";
    // The sign alone decides the kind of box for a status nobody knows: -1 gives the error box
    // with its exit question, 1 in the next row the warning box with OK.
    QTest::newRow("unknown error") << -1 << "No"
                                   << "zq7260_stopDAQ(d_vi) failed due to ["
                                   << "]\nDo you want to exit?";
    QTest::newRow("unknown warning") << 1 << "OK"
                                     << "Warning: ["
                                     << "]";
}

void tst_messages::libraryTextWhenDriverHasNone()
{
    QFETCH(int, status);
    QFETCH(QString, answer);
    QFETCH(QString, before);
    QFETCH(QString, after);
    // Makes sure the row really tests the fallback: the driver has no text for this status, while
    // the library has one. An empty library text would let a box with empty brackets pass.
    QVERIFY(driverText(status).isEmpty());
    const QString fromLibrary = libraryText(status);
    QVERIFY(!fromLibrary.isEmpty());

    zqtest::BoxAnswerer answerer;
    answerer.answer(answer);
    reportStatus(status, "zq7260_stopDAQ(d_vi)");
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.at(0).text, before + fromLibrary + after);
}

ZQ_TEST_MAIN(tst_messages)
#include "tst_messages.moc"
