// "Reset Device": after the user's yes the card takes the panel's start-up acquisition set-up
// again and both configuration dialogs show what the card holds; in demo mode both dialogs go
// back to their initial values; no stays with what there is, and there is no reset while an
// acquisition runs.
#include "zqtest_panel.h"

#include "boxanswerer.h"
#include "zqcheck.h"
#include "zqsim.h"
#include "zqtest_dialogs.h"
#include "zqtest.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_binSwitch.h"
#include "zq5500fp_digitCtrl.h"
#include "zq7260fp_feConfigWidget.h"
#include "zq_resources.h"

#include <zq7260.h>

#include <QPushButton>
#include <QTimer>

namespace {

// The two questions are compared letter for letter with the text of the box, so a change of
// wording in the panel has to be made here as well. The line breaks count too.
const QString RealQuestion =
    QStringLiteral("Reset the card to the acquisition settings the panel starts with?\n\n"
                   "Internal trigger, 100 scans, 1.024 ms scan interval, channel 1 alone. The front-end settings "
                   "stay as they are. Both configuration dialogs then show what the card holds.");
const QString DemoQuestion = QStringLiteral("Reset the demo's settings to those the panel starts with?\n\n"
                                            "Both configuration dialogs go back to their initial values.");
const QString QuestionTitle = QStringLiteral("Zentrix 7260 SFP Reset Device");

// Returns the state by value, as a snapshot: to see what a later step did to the card, it has to
// be called again.
zqsim::CardState card()
{
    return zqsim::cardState(zqtest::CardDescriptor, zqtest::CardFc);
}

// The dialog has no name to look for, so it is found by its type among the panel's direct
// children. The result is null if there is none.
zq7260fp_feConfigWidget *frontEnd(zqtest::TestPanel *panel)
{
    return panel->findChild<zq7260fp_feConfigWidget *>(QString(), Qt::FindDirectChildrenOnly);
}

// The ids count from 0, so channel 3 is id 2. They stand in the order of the panel's own list, and
// the comparisons with {2, 4} check that order too.
QVector<int> selection(const zqtest::TestPanel *panel)
{
    QVector<int> ids;
    for (int i = 0; i < panel->daqPanel->selCount; ++i)
        ids.append(panel->daqPanel->selList[i]);
    return ids;
}

} // namespace

class tst_panelreset : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void realCard_data();
    void realCard();
    void demo_data();
    void demo();
    void notWhileAcquiring();

private:
    // Channels 3 and 5, the software trigger and 250 scans, set in the DAQ dialog.
    [[nodiscard]] bool changeAcquisition();
    // Presses "Reset Device" and answers the question; what the box showed goes to asked.
    [[nodiscard]] bool pressReset(const QString &answer, zqtest::BoxAnswerer::Seen *asked);

    // Declared before the panel, which is opened with its address. Members are destroyed in
    // reverse order, so the panel goes first.
    zq7260_fc fc;
    std::unique_ptr<zqtest::TestPanel> panel;
};

void tst_panelreset::initTestCase()
{
    zq_initResources();
    zq5500fp_setModelText(fc.modelText());
}

void tst_panelreset::cleanup()
{
    // The panel goes before the simulation is reset, so its destructor still runs with the
    // simulated system of the test in place.
    panel.reset();
    zqsim::reset();
}

// Returns a bool so that the calling test can stop at a failure with QVERIFY. QVERIFY itself
// leaves with a bare return, which does not compile in a function with a result; hence the ZQ_
// macros here.
bool tst_panelreset::changeAcquisition()
{
    ZQ_VERIFY(zqtest::selectChannels(panel.get(), {2, 4}));
    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    // Entry 2 of the trigger list. On a real card it arrives as itri 2, which realCard() checks
    // before the reset.
    ZQ_VERIFY(zqtest::selectTriggerSource(panel.get(), 2));
    panel->daqPanel->scans->setValue(250);
    ZQ_VERIFY(zqtest::clickButton(panel->daqPanel, QStringLiteral("Close")));
    ZQ_COMPARE(selection(panel.get()), (QVector<int>{2, 4}));
    return true;
}

bool tst_panelreset::pressReset(const QString &answer, zqtest::BoxAnswerer::Seen *asked)
{
    // isVisible() is true only once the window around the button is shown too, so the panel is
    // shown and exposed before the button is checked and clicked.
    panel->show();
    ZQ_VERIFY(QTest::qWaitForWindowExposed(panel.get()));
    ZQ_VERIFY(panel->resetButton->isVisible());
    ZQ_VERIFY(panel->resetButton->isEnabled());
    zqtest::BoxAnswerer answerer;
    // Queued before the click, because the question may open while the click is still being
    // handled.
    answerer.answer(answer);
    QTest::mouseClick(panel->resetButton, Qt::LeftButton);
    ZQ_VERIFY(answerer.waitDone());
    // Exactly one box: a second question or a report after the reset fails here. It also makes the
    // first() below valid.
    ZQ_COMPARE(answerer.seen.size(), 1);
    *asked = answerer.seen.first();
    return true;
}

void tst_panelreset::realCard_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("resets");
    QTest::newRow("yes") << "Yes" << true;
    QTest::newRow("no") << "No" << false;
}

void tst_panelreset::realCard()
{
    QFETCH(QString, answer);
    QFETCH(bool, resets);
    QVERIFY(zqtest::loadOneCard());
    panel = zqtest::openPanel(&fc);
    QVERIFY(!panel->d_demo);
    QVERIFY(changeAcquisition());
    // One bit for each channel id: ids 2 and 4 give 0x04 + 0x10 = 0x14.
    QCOMPARE(card().pattern, ViUInt32(0x14));
    QCOMPARE(card().nScans, 250);
    QCOMPARE(card().itri, ViInt16(2));
    // The front end as the card holds it, which the dialog has not read yet.
    zqsim::editCard(zqtest::CardDescriptor, zqtest::CardFc, [](zqsim::CardState &state) {
        state.gain = 2;
        state.filter = 1;
        state.otd = 1;
    });
    zq7260fp_feConfigWidget *fe = frontEnd(panel.get());
    QVERIFY(fe);
    // Still 0 while the card holds 2. A 2 in the dialog later on can therefore come only from a
    // read of the card, and a 0 after "No" shows that the dialog was left alone.
    QCOMPARE(fe->gain->currentIndex(), 0);
    // Counted after the set-up above, whose own writes would otherwise be taken for those of the
    // reset.
    const int scanIntervalWrites = zqsim::callCount("zq7260_setScanInterval");

    zqtest::BoxAnswerer::Seen asked;
    QVERIFY(pressReset(answer, &asked));
    QCOMPARE(asked.title, QuestionTitle);
    QCOMPARE(asked.text, RealQuestion);
    QCOMPARE(asked.defaultButton, QStringLiteral("No"));

    const zqsim::CardState state = card();
    if (!resets) {
        // The values alone would not show a reset that wrote and was then undone; the unchanged
        // count does.
        QCOMPARE(zqsim::callCount("zq7260_setScanInterval"), scanIntervalWrites);
        QCOMPARE(state.pattern, ViUInt32(0x14));
        QCOMPARE(state.nScans, 250);
        QCOMPARE(state.itri, ViInt16(2));
        QCOMPARE(selection(panel.get()), (QVector<int>{2, 4}));
        QCOMPARE(panel->daqPanel->itri->currentIndex(), 2);
        QCOMPARE(fe->gain->currentIndex(), 0);
        return;
    }
    // Bit 0 alone, which is channel 1.
    QCOMPARE(state.pattern, ViUInt32(1));
    QCOMPARE(state.nScans, 100);
    QCOMPARE(state.scanInterval, 1.024e-3);
    QCOMPARE(state.itri, ViInt16(zq7260_ITRI_SRC_INT));
    // Both dialogs read the card back.
    QCOMPARE(selection(panel.get()), QVector<int>{0});
    QCOMPARE(panel->daqPanel->itri->currentIndex(), 0);
    QVERIFY(panel->daqPanel->freq->isEnabled());
    QVERIFY(qFuzzyCompare(panel->daqPanel->freq->doublevalue(), 1.024e-3));
    // The values put into the card behind the dialog's back: the reset wrote no front-end defaults
    // over them, and the dialog now shows them.
    QCOMPARE(fe->gain->currentIndex(), 2);
    QCOMPARE(fe->filt->currentIndex(), 1);
    QCOMPARE(fe->otd->value(), 1);
    // The next acquisition runs with it: 100 scans of channel 1.
    QCOMPARE(panel->daqPanel->scans->value(), 100);
}

void tst_panelreset::demo_data()
{
    realCard_data();
}

void tst_panelreset::demo()
{
    QFETCH(QString, answer);
    QFETCH(bool, resets);
    panel = zqtest::openDemoPanel(&fc);
    zq7260fp_daqConfigWidget *daq = panel->daqPanel;
    // Taken from the fresh dialog rather than written as numbers, so the test follows the demo's
    // initial values if they change.
    const double initialInterval = daq->freq->doublevalue();
    const double initialConversion = daq->adel->doublevalue();
    QVERIFY(changeAcquisition());
    // changeAcquisition() has closed the dialog, so it is opened once more for the reference and
    // the conversion time.
    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    daq->vrefCombo->setCurrentIndex(2);
    zqtest::type(daq->adel, QStringLiteral("1.0e-3"));
    QVERIFY(zqtest::clickButton(daq, QStringLiteral("Close")));
    // Had the typed value not been taken, the comparison with the initial value after the reset
    // would pass without proving anything.
    QVERIFY(daq->adel->doublevalue() != initialConversion);
    zq7260fp_feConfigWidget *fe = frontEnd(panel.get());
    fe->gain->setCurrentIndex(3);
    fe->filt->setCurrentIndex(2);
    fe->otd->setValue(1);
    // From here on, any call into the simulated driver counts. The total is checked as 0 for both
    // answers, so the demo's reset may not reach for a card.
    zqsim::resetCallCounts();

    zqtest::BoxAnswerer::Seen asked;
    QVERIFY(pressReset(answer, &asked));
    QCOMPARE(asked.title, QuestionTitle);
    QCOMPARE(asked.text, DemoQuestion);
    QCOMPARE(asked.defaultButton, QStringLiteral("No"));
    QCOMPARE(zqsim::totalCallCount(), 0);

    if (!resets) {
        QCOMPARE(selection(panel.get()), (QVector<int>{2, 4}));
        QCOMPARE(daq->scans->value(), 250);
        QCOMPARE(daq->itri->currentIndex(), 2);
        QCOMPARE(daq->vrefCombo->currentIndex(), 2);
        QCOMPARE(fe->gain->currentIndex(), 3);
        QCOMPARE(fe->otd->value(), 1);
        return;
    }
    QCOMPARE(selection(panel.get()), QVector<int>{0});
    QCOMPARE(daq->scans->value(), 100);
    QCOMPARE(daq->itri->currentIndex(), 0);
    QVERIFY(daq->freq->isEnabled());
    QCOMPARE(daq->freq->doublevalue(), initialInterval);
    QCOMPARE(daq->adel->doublevalue(), initialConversion);
    QCOMPARE(daq->vrefCombo->currentIndex(), 0);
    QCOMPARE(fe->gain->currentIndex(), 0);
    QCOMPARE(fe->filt->currentIndex(), 0);
    QCOMPARE(fe->otd->value(), 0);
}

// While an acquisition runs the button is disabled, and a press asks nothing (an answerer with no
// answer fails the test at any box).
void tst_panelreset::notWhileAcquiring()
{
    panel = zqtest::openDemoPanel(&fc);
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    QVERIFY(panel->pollTimer->isActive());
    QVERIFY(!panel->resetButton->isEnabled());
    {
        zqtest::BoxAnswerer answerer;
        // A click on a disabled button does nothing, so the signal is emitted directly to reach
        // the code behind the button.
        emit panel->resetPressed();
        // Lets the event loop run for a while, so that a box opened with a delay is seen as well.
        QTest::qWait(20);
        QVERIFY(answerer.failures().isEmpty());
    }
    QTest::mouseClick(panel->itriButton, Qt::LeftButton);
    QTest::mouseClick(panel->startContButton, Qt::LeftButton); // stop
    // The poll is called by hand instead of waiting for the timer; it is after this call that the
    // timer is expected to have stopped and the button to be enabled again.
    panel->timerCallback();
    QVERIFY(!panel->pollTimer->isActive());
    QVERIFY(panel->resetButton->isEnabled());
}

ZQ_TEST_MAIN(tst_panelreset)
#include "tst_panelreset.moc"
