// Building the card panel: what it shows in demo mode and against a simulated card, the default
// acquisition configuration it writes, the card's identity on the About dialog and the reference
// voltages taken from the driver's environment.
#include "zqtest_panel.h"

#include "boxanswerer.h"
#include "zqsim.h"
#include "zqtest.h"

#include "zq5500fp_app_about.h"
#include "zq5500fp_app_messages.h"
#include "zq5500fp_led.h"
#include "zq_resources.h"

#include <visa.h>
#include <zq7260.h>
#include <zq_records.h>

#include <qwt_plot.h>

#include <QDialog>
#include <QGroupBox>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

// The reference table as the program starts with it.
double builtInTable[zq7260fp_daqConfigWidget::VrefTableSize];
// Number of entries in use, kept beside the table because taking a card's voltages changes both,
// and restoring one without the other would leave them out of step.
ViInt32 builtInCount = 0;

// Texts of the labels at any depth below the widget, since findChildren() searches recursively.
// Callers use contains() on the list, which compares whole strings: "7260-AA" is not found in a
// label reading "7260-AA (DEMO)".
QStringList labelTexts(const QWidget *widget)
{
    QStringList texts;
    for (const QLabel *label : widget->findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

// An instrument environment put together by hand, for the cases a simulated card cannot show.
struct HandEnv
{
    // Value-initialised, so whatever the constructor does not set stays null or zero.
    zq7260_instrEnv env = {};
    zq7260_vrefInterface vref = {};
    // The interface holds the address of this member and of values, so a HandEnv must stay in
    // place while its env is in use; a copy would still point into the original.
    ViInt32 count = 0;
    double values[32] = {};

    // Entry i is 0.5 * (i + 1), so values[1] is 1.0 and values[19] is 10.0, the figures the tests
    // compare with. The count is stored unchecked so that a negative one can be passed on; one
    // above 32 would claim more values than the array has.
    explicit HandEnv(ViInt32 n)
    {
        count = n;
        for (int i = 0; i < 32; ++i)
            values[i] = 0.5 * (i + 1);
        vref.count = &count;
        vref.values = values;
        env.head.ifVref = &vref;
    }
};

} // namespace

// More reference voltages than the table holds: the first ones are taken and standard error says so.
ZQ_CHILD_SCENARIO(tooManyReferenceValues)
{
    // 25 exceeds the 20 the table holds but stays within the 32 values filled in. Entry 19, the
    // last one taken, must then be 0.5 * 20 = 10.0; otherwise the child leaves with exit code 1,
    // which the parent test tells apart from a normal return.
    HandEnv hand(25);
    zq7260fp_App::takeVrefTable(&hand.env);
    if (zq7260fp_daqConfigWidget::vrefCount != 20 || zq7260fp_daqConfigWidget::vrefTable[19] != 10.0)
        std::exit(1);
}

// The tests share two pieces of global state, the static reference table and the simulated card.
// Each test loads the card it needs, and cleanup() puts both back, so the tests do not depend on
// their order.
class tst_panelconstruct : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void demoPanel();
    void demoThroughTheQuestion();
    void realPanelWritesTheDefaults();
    void defaultCallsInOrder();
    void deviceModelFromVariant_data();
    void deviceModelFromVariant();
    void referenceTableFromEnvironment_data();
    void referenceTableFromEnvironment();
    void noEnvironmentKeepsTheTable();
    void referenceTableEdges();
    void tooManyReferenceValues();
    void dialogsOpenFromTheirButtons();

private:
    // Handed by address to the panels, which are locals of the test functions and so are gone
    // before this member is.
    zq7260_fc fc;
};

void tst_panelconstruct::initTestCase()
{
    zq_initResources();
    zq5500fp_setModelText(fc.modelText());
    // Saved before the first panel is built, because opening one on a card can replace the table.
    std::copy(std::begin(zq7260fp_daqConfigWidget::vrefTable), std::end(zq7260fp_daqConfigWidget::vrefTable),
              std::begin(builtInTable));
    builtInCount = zq7260fp_daqConfigWidget::vrefCount;
}

// Qt Test runs this after each test function and each data row, also after a failed one. The
// test's local panel has been destroyed by then, so the simulator is not reset under an open
// session.
void tst_panelconstruct::cleanup()
{
    std::copy(std::begin(builtInTable), std::end(builtInTable), std::begin(zq7260fp_daqConfigWidget::vrefTable));
    zq7260fp_daqConfigWidget::vrefCount = builtInCount;
    zqsim::reset();
}

void tst_panelconstruct::demoPanel()
{
    // A card is present although demo mode does not need one: the call counts below then show that
    // the panel leaves it alone by choice, not for lack of a card.
    QVERIFY(zqtest::loadOneCard());
    zqsim::resetCallCounts();
    auto panel = zqtest::openDemoPanel(&fc);

    // Only the revisions for the About dialog are fetched.
    QCOMPARE(zqsim::totalCallCount(),
             zqsim::callCount("zq7260_revision_query") + zqsim::callCount("zq5500_getLibRevision"));
    QCOMPARE(panel->d_vi, ViSession(0));

    const QStringList about = labelTexts(panel->aboutDialog);
    QVERIFY(about.contains("72609482 (DEMO)"));
    QVERIFY(about.contains("1.2 (DEMO)"));
    QVERIFY(about.contains("7260-AA (DEMO)"));

    QCOMPARE(panel->scansText(), QString("0  scans acquired"));
    QCOMPARE(panel->scansLabel->alignment(), Qt::AlignCenter);
    QCOMPARE(panel->daqLed->text(), QString("Idle"));
    QCOMPARE(panel->daqLed->value(), 0);
    QCOMPARE(panel->daqLed->onColor(), QColor(Qt::green));
    // Dark is the window background (what magenta asks for), not magenta itself.
    QCOMPARE(panel->daqLed->offColor(), panel->daqLed->palette().color(QPalette::Window));
    QVERIFY(panel->daqLed->offColor() != QColor(Qt::magenta));
    QCOMPARE(panel->daqState, 0);
    QVERIFY(!panel->pollTimer->isActive());
    QVERIFY(panel->feButton->isEnabled());
    QVERIFY(panel->daqButton->isEnabled());
    QVERIFY(!panel->itriButton->isEnabled());
    QVERIFY(panel->plotCurves().isEmpty());
    // Curve objects appear only with acquired data, so each slot is still null while the buffer
    // already exists.
    QVERIFY(std::all_of(std::begin(panel->curves), std::end(panel->curves), [](auto *c) { return c == nullptr; }));
    QVERIFY(panel->daqBuf);

    QCOMPARE(panel->feButton->text(), QString("Front-End..."));
    QCOMPARE(panel->feButton->toolTip(), QString("Displays Front-End Configuration panel"));
    QCOMPARE(panel->daqButton->whatsThis(), QString("Displays DAQ Configuration panel"));
    QCOMPARE(panel->itriButton->text(), QString("Input Trigger"));
    QCOMPARE(panel->itriButton->whatsThis(), QString("Sends a pulse to Input Trigger signal line"));
    QCOMPARE(panel->itriButton->toolTip(), QString("Sends a pulse to Input Trigger signal line (F6)"));
    QCOMPARE(panel->daqLed->toolTip(), QString("Green light means that Data Acquisition is in progress"));
    QCOMPARE(panel->plot->whatsThis(), QString("Displays the data acquired from all selected channels"));
    QCOMPARE(panel->size(), QSize(800, 600));
    // isHidden() reports whether the widget itself was hidden, so it gives an answer even while
    // the panel is not on screen; isVisible() would also depend on the parents being shown.
    QVERIFY(!panel->startContButton->isHidden());
    QVERIFY(panel->startButton->isHidden());
    QVERIFY(!panel->autoscaleButton->isHidden());
    QCOMPARE(panel->windowTitle(), QString("Zentrix 7260 Soft Front Panel (demo)"));
    QVERIFY(!panel->windowIcon().isNull());
    QCOMPARE(panel->windowIcon().availableSizes().size(), 3);

    QStringList groups;
    for (const QGroupBox *box : panel->findChildren<QGroupBox *>())
        groups.append(box->title());
    QVERIFY(groups.contains("Config"));
    QVERIFY(groups.contains("DAQ Control"));
    QVERIFY(groups.contains("DAQ Status"));

    // Both configuration dialogs and the statistics window exist, hidden, with their titles.
    QStringList titles;
    for (const QDialog *dialog : panel->findChildren<QDialog *>()) {
        // The About dialog is left out, as the list below names only the other three.
        if (dialog == panel->aboutDialog)
            continue;
        QVERIFY(!dialog->isVisible());
        titles.append(dialog->windowTitle());
    }
    // findChildren() returns the dialogs in object tree order; sorting keeps the comparison
    // independent of the order in which they were created.
    titles.sort();
    QCOMPARE(titles, QStringList({"Zentrix 7260 SFP DAQ Configuration", "Zentrix 7260 SFP Front-End Cfg",
                                  "Zentrix 7260 SFP Statistics"}));
    // The reference table keeps its built-in values.
    QCOMPARE(zq7260fp_daqConfigWidget::vrefCount, builtInCount);
}

void tst_panelconstruct::demoThroughTheQuestion()
{
    QVERIFY(zqtest::loadOneCard());
    zqsim::resetCallCounts();
    // Must exist before the panel: the question is asked while the constructor runs, so there is
    // no later point at which the test could answer it.
    zqtest::BoxAnswerer answerer;
    answerer.answer("Run In Demo Mode");
    zqtest::TestPanel panel(&fc);
    QCOMPARE(answerer.seen.size(), 1);
    QVERIFY(panel.d_demo);
    // Choosing demo mode at the question means that no session is even attempted, though a card is
    // there to be opened.
    QCOMPARE(zqsim::callCount("zq7260_init"), 0);
    QCOMPARE(zqsim::totalCallCount(),
             zqsim::callCount("zq7260_revision_query") + zqsim::callCount("zq5500_getLibRevision"));
    QVERIFY(labelTexts(panel.aboutDialog).contains("7260-AA (DEMO)"));
}

void tst_panelconstruct::realPanelWritesTheDefaults()
{
    QVERIFY(zqtest::loadOneCard());
    // Something else than the defaults on the card, so the panel's writes show.
    QVERIFY(zqsim::editCard(zqtest::CardDescriptor, zqtest::CardFc, [](zqsim::CardState &s) {
        // None of these may survive the start. Pattern 6, for instance, has bits 1 and 2 set and
        // must become 1, which is channel 0 alone.
        s.itri = 2;
        s.nScans = 50;
        s.scanInterval = 2.048e-3;
        s.pattern = 6;
    }));
    // Counted from here, so that the exact counts below cover just the construction of the panel.
    zqsim::resetCallCounts();
    auto panel = zqtest::openPanel(&fc);
    QVERIFY(!panel->d_demo);
    QVERIFY(panel->d_vi != 0);

    // A snapshot of the card; it does not follow later changes, which is why the state is fetched
    // again after the window is closed.
    const zqsim::CardState s = zqsim::cardState(zqtest::CardDescriptor, zqtest::CardFc);
    QVERIFY(s.sessionOpen);
    QCOMPARE(s.itri, ViInt16(zq7260_ITRI_SRC_INT));
    QCOMPARE(s.nScans, 100);
    QCOMPARE(s.scanInterval, 1.024e-3);
    QCOMPARE(s.pattern, ViUInt32(1));
    // The dialog built afterwards only reads these back.
    QCOMPARE(zqsim::callCount("zq7260_setITRI"), 1);
    QCOMPARE(zqsim::callCount("zq7260_setNScans"), 1);
    QCOMPARE(zqsim::callCount("zq7260_setChanPattern"), 1);
    QVERIFY(zqsim::callCount("zq7260_setScanInterval") >= 1);
    QCOMPARE(zqsim::callCount("zq7260_startDAQ"), 0);

    QVERIFY(labelTexts(panel->aboutDialog).contains("Not Available"));
    // Bit k of the pattern stands for channel k, so the default pattern 1 gives a list with the
    // single entry 0.
    QCOMPARE(panel->daqPanel->selCount, 1);
    QCOMPARE(panel->daqPanel->selList[0], 0);
    QCOMPARE(panel->daqPanel->scans->value(), 100);
    QCOMPARE(panel->daqPanel->itri->currentIndex(), 0);
    QCOMPARE(panel->scansText(), QString("0  scans acquired"));
    QCOMPARE(panel->daqLed->text(), QString("Idle"));

    // The session is closed with the window.
    panel.reset();
    QVERIFY(!zqsim::cardState(zqtest::CardDescriptor, zqtest::CardFc).sessionOpen);
}

// Every default write fails: the reports come one by one, in the order of the writes, each with
// the source form of its call.
void tst_panelconstruct::defaultCallsInOrder()
{
    const int tmo = VI_ERROR_TMO;
    // Each setter fails whenever it is called, while "after" lets one viGetAttribute call through,
    // so that the failure hits the query for the environment.
    const QJsonObject faults{{"zq7260_setITRI", tmo},
                             {"zq7260_setNScans", tmo},
                             {"zq7260_setScanInterval", tmo},
                             {"zq7260_setChanPattern", tmo},
                             // the first query is the frame's slot number
                             {"viGetAttribute", QJsonObject{{"status", tmo}, {"after", 1}}}};
    QVERIFY(zqtest::loadOneCard(QJsonObject{{"faults", faults}}));
    QStringList texts;
    auto panel = zqtest::openPanel(&fc, &texts, 30);
    // Checked before the loop because at() needs a valid index. It is a lower bound: further
    // reports may follow the five compared here.
    QVERIFY(texts.size() >= 5);
    const QStringList calls{"zq7260_setITRI(d_vi, zq7260_ITRI_SRC_INT)", "zq7260_setNScans(d_vi, 100)",
                            "zq7260_setScanInterval(d_vi, 1.024e-3)", "zq7260_setChanPattern(d_vi, 1)",
                            "viGetAttribute(d_vi, VI_ATTR_USER_DATA, &instEnv)"};
    // The call and the closing question are fixed; the error description between the brackets is
    // left open.
    for (int i = 0; i < calls.size(); ++i) {
        QVERIFY2(texts.at(i).startsWith(calls.at(i) + " failed due to ["), qPrintable(texts.at(i)));
        QVERIFY(texts.at(i).endsWith("]\nDo you want to exit?"));
    }
    // No environment: the AA model, and the reference table as it was.
    QVERIFY(labelTexts(panel->aboutDialog).contains("7260-AA"));
    QCOMPARE(zq7260fp_daqConfigWidget::vrefCount, builtInCount);
}

// Only the exact value 0x4000 gives the AB model. 0x4001 and 0xC000 also contain that bit, yet
// they must give AA, so a plain bit test in the panel would fail these rows.
void tst_panelconstruct::deviceModelFromVariant_data()
{
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QString>("model");
    QTest::newRow("AB") << "0x4000"
                        << "7260-AB";
    QTest::newRow("zero") << "0x0000"
                          << "7260-AA";
    QTest::newRow("AB and another bit") << "0x4001"
                                        << "7260-AA";
    QTest::newRow("high bits") << "0xC000"
                               << "7260-AA";
}

void tst_panelconstruct::deviceModelFromVariant()
{
    QFETCH(QString, variant);
    QFETCH(QString, model);
    QVERIFY(zqtest::loadOneCard(QJsonObject{{"variant", variant}}));
    auto panel = zqtest::openPanel(&fc);
    const QStringList about = labelTexts(panel->aboutDialog);
    // The failure message lists the label texts found, which shows the model that was displayed
    // instead.
    QVERIFY2(about.contains(model), qPrintable(about.join(", ")));
    QVERIFY(about.contains("Not Available"));
}

void tst_panelconstruct::referenceTableFromEnvironment_data()
{
    QTest::addColumn<QJsonArray>("vref");
    QTest::addColumn<int>("count");
    QTest::newRow("three") << QJsonArray{1.5, -2.5, 0.25} << 3;
    QTest::newRow("none: no reference interface") << QJsonArray{} << 0;
    // Multiples of 0.125 are exact in binary, so the values pass through the card description
    // unchanged.
    QJsonArray twenty;
    for (int i = 0; i < 20; ++i)
        twenty.append(0.125 * i);
    QTest::newRow("exactly twenty") << twenty << 20;
    // The five extra values start at 100.0, far from the first twenty (0 to 2.375), so taking the
    // wrong end of the list would be noticed.
    QJsonArray many = twenty;
    for (int i = 0; i < 5; ++i)
        many.append(100.0 + i);
    QTest::newRow("twenty-five: the first twenty") << many << 20;
}

void tst_panelconstruct::referenceTableFromEnvironment()
{
    QFETCH(QJsonArray, vref);
    QFETCH(int, count);
    QVERIFY(zqtest::loadOneCard(QJsonObject{{"vref", vref}}));
    auto panel = zqtest::openPanel(&fc);
    // The cast gives both sides the same type, which QCOMPARE requires.
    QCOMPARE(int(zq7260fp_daqConfigWidget::vrefCount), count);
    for (int i = 0; i < count; ++i)
        QCOMPARE(zq7260fp_daqConfigWidget::vrefTable[i], vref.at(i).toDouble());
    // The dialog built after the table offers exactly these values.
    QCOMPARE(panel->daqPanel->vrefCombo->isEnabled(), count != 0);
}

// The card offers an AB variant and one voltage of 7.0, but the query leading to them fails. Had
// they been read, the model would be 7260-AB and the count 1; both must stay at their fallbacks.
void tst_panelconstruct::noEnvironmentKeepsTheTable()
{
    const QJsonObject faults{{"viGetAttribute", QJsonObject{{"status", int(VI_ERROR_TMO)}, {"after", 1}}}};
    QVERIFY(zqtest::loadOneCard(QJsonObject{{"faults", faults}, {"variant", "0x4000"}, {"vref", QJsonArray{7.0}}}));
    QStringList texts;
    auto panel = zqtest::openPanel(&fc, &texts, 30);
    // first() must not be called on an empty list, so this check has to come before it.
    QVERIFY(!texts.isEmpty());
    QVERIFY(texts.first().startsWith("viGetAttribute(d_vi, VI_ATTR_USER_DATA, &instEnv) failed due to ["));
    QVERIFY(labelTexts(panel->aboutDialog).contains("7260-AA"));
    QCOMPARE(zq7260fp_daqConfigWidget::vrefCount, builtInCount);
    QCOMPARE(zq7260fp_daqConfigWidget::vrefTable[1], builtInTable[1]);
}

// Calls takeVrefTable() directly, without a panel. The table is static, so each step starts from
// what the previous one left, and the order of the steps matters.
void tst_panelconstruct::referenceTableEdges()
{
    // A negative count offers nothing.
    HandEnv negative(-3);
    zq7260fp_App::takeVrefTable(&negative.env);
    QCOMPARE(zq7260fp_daqConfigWidget::vrefCount, 0);

    // Besides being a case of its own, this environment serves below to set the count back to 2.
    HandEnv two(2);
    zq7260fp_App::takeVrefTable(&two.env);
    QCOMPARE(zq7260fp_daqConfigWidget::vrefCount, 2);
    QCOMPARE(zq7260fp_daqConfigWidget::vrefTable[1], 1.0);

    // An interface without a count, or without values, offers nothing either.
    HandEnv noCount(4);
    noCount.vref.count = nullptr;
    zq7260fp_App::takeVrefTable(&noCount.env);
    QCOMPARE(zq7260fp_daqConfigWidget::vrefCount, 0);
    HandEnv noValues(4);
    noValues.vref.values = nullptr;
    // Refills the table first; otherwise the 0 expected next could simply be left over from the
    // step before.
    zq7260fp_App::takeVrefTable(&two.env);
    zq7260fp_App::takeVrefTable(&noValues.env);
    QCOMPARE(zq7260fp_daqConfigWidget::vrefCount, 0);
    HandEnv noInterface(4);
    noInterface.env.head.ifVref = nullptr;
    zq7260fp_App::takeVrefTable(&two.env);
    zq7260fp_App::takeVrefTable(&noInterface.env);
    QCOMPARE(zq7260fp_daqConfigWidget::vrefCount, 0);

    // No environment at all leaves the table alone.
    zq7260fp_App::takeVrefTable(&two.env);
    // A null environment differs from one lacking the interface: the latter empties the table,
    // while this one must keep the 2 entries just taken.
    zq7260fp_App::takeVrefTable(nullptr);
    QCOMPARE(zq7260fp_daqConfigWidget::vrefCount, 2);
}

// Runs the scenario of the same name in a child process, where its output can be captured.
// ChildReturned means that the scenario's own check of the table passed too.
void tst_panelconstruct::tooManyReferenceValues()
{
    const zqtest::ChildResult r = zqtest::runChild("tooManyReferenceValues");
    QCOMPARE(r.exitCode, zqtest::ChildReturned);
    QVERIFY2(r.output.contains("The card offers 25 reference voltages; the panel uses the first 20.\n"),
             qPrintable(r.output));
}

// "DAQ..." reads the card into its dialog before showing it; "Front-End..." shows the dialog as
// it was left.
void tst_panelconstruct::dialogsOpenFromTheirButtons()
{
    QVERIFY(zqtest::loadOneCard());
    auto panel = zqtest::openPanel(&fc);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    // Changed behind the panel's back: its dialog still holds channel 0 alone. 0x5 has bits 0 and
    // 2 set, so a fresh read must give two channels, the second being 2.
    QVERIFY(zqsim::editCard(zqtest::CardDescriptor, zqtest::CardFc, [](zqsim::CardState &s) { s.pattern = 0x5; }));
    zqsim::resetCallCounts();
    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    // Checked straight after the click, so the dialog has to open without blocking although it is
    // modal.
    QVERIFY(panel->daqPanel->isVisible());
    QCOMPARE(zqsim::callCount("zq7260_getChanPattern"), 1);
    QCOMPARE(panel->daqPanel->selCount, 2);
    QCOMPARE(panel->daqPanel->selList[1], 2);
    QVERIFY(panel->daqPanel->isModal());
    // Closed before the next button is tried, since a modal dialog blocks input to the other
    // windows.
    QVERIFY(zqtest::clickButton(panel->daqPanel, "Close"));

    zqsim::resetCallCounts();
    QTest::mouseClick(panel->feButton, Qt::LeftButton);
    // Looked up by its title among the panel's child dialogs; the null check below keeps a changed
    // title from ending in a crash.
    QDialog *fe = nullptr;
    for (QDialog *d : panel->findChildren<QDialog *>()) {
        if (d->windowTitle() == "Zentrix 7260 SFP Front-End Cfg")
            fe = d;
    }
    QVERIFY(fe);
    QVERIFY(fe->isVisible());
    QVERIFY(fe->isModal());
    // No read of the front-end settings may happen on opening, in contrast to the one pattern read
    // of the DAQ dialog.
    QCOMPARE(zqsim::callCount("zq7260_getFEconf"), 0);
    fe->hide();
}

ZQ_TEST_MAIN(tst_panelconstruct)
#include "tst_panelconstruct.moc"
