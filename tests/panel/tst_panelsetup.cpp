// Setups in the panel: a setup saved from the panel and opened in a new one puts the card and the
// plot's view back as they were; opening tells in one box every setting the card holds otherwise
// (a card that rounds, one that refuses, one without the FIFO or the reference asked); a faulty
// file changes nothing; a saved CSV file's setup; the demo's dialogs take a setup; the menu
// entries.
#include "zqtest_panel.h"

#include "boxanswerer.h"
#include "zqcheck.h"
#include "zqsim.h"
#include "zqtest.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_binSwitch.h"
#include "zq5500fp_digitCtrl.h"
#include "zq7260fp_channelScales.h"
#include "zq7260fp_dataControls.h"
#include "zq7260fp_export.h"
#include "zq7260fp_feConfigWidget.h"
#include "zq7260fp_plotCursors.h"
#include "zq7260fp_plotTools.h"
#include "zq7260fp_plotView.h"
#include "zq7260fp_setupControl.h"
#include "zq7260fp_setupFile.h"
#include "zq_resources.h"

#include <qwt_interval.h>

#include <QAction>
#include <QJsonArray>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QProcess>

namespace {

// The raw state, for the test that formats the settings itself. The other tests compare the
// one-line text of zqtest::cardSettings().
zqsim::CardState card()
{
    return zqsim::cardState(zqtest::CardDescriptor, zqtest::CardFc);
}

// Found by type among the panel's direct children, since no name is given; null if there is none.
zq7260fp_feConfigWidget *frontEnd(zqtest::TestPanel *panel)
{
    return panel->findChild<zq7260fp_feConfigWidget *>(QString(), Qt::FindDirectChildrenOnly);
}

// A setup file's text: the given acquisition lines in place of the defaults.
QByteArray setupText(const QByteArray &frontEnd, const QByteArray &acquisition)
{
    // Both arguments are whole lines, indented by two spaces and ending in a line break. The
    // acquisition comes last, so a line added to the result with the same indent still belongs to
    // that section; faultyFileChangesNothing() relies on this.
    return "version: 1\nfront_end:\n" + frontEnd + "acquisition:\n" + acquisition;
}

// On the card these are the first entries: gain 0, filter 0 and otd 0 in the settings text.
const QByteArray DefaultFrontEnd = "  gain: 1\n  filter: Bypass\n  open_thermocouple_detection: off\n";

// The times and the reference are passed as text, so a test decides how the number is spelled in
// the file. "Clock Divider" is the card's itri 0.
QByteArray acquisitionLines(const QByteArray &channels, int scans, const QByteArray &interval,
                            const QByteArray &conversion, const QByteArray &reference = "0")
{
    return "  channels: " + channels + "\n  scans: " + QByteArray::number(scans)
           + "\n  trigger_source: Clock Divider\n  scan_interval_s: " + interval + "\n  conversion_time_s: "
           + conversion + "\n  reference_V: " + reference + "\n  output_triggers: [off, off, off]\n";
}

} // namespace

class tst_panelsetup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void roundTrip();
    void differences_data();
    void differences();
    void faultyFileChangesNothing();
    void setupFromSavedCsv();
    void demoDialogsTakeIt();
    void menuEntries();
    void commandLineMatchesPanel();

private:
    // Opens path in the panel, answering the boxes in order (error reports first, then the one
    // box of differences); what the boxes showed goes to seen.
    [[nodiscard]] bool open(const QString &path, const QStringList &answers, QList<zqtest::BoxAnswerer::Seen> *seen);
    // One acquisition on the simulated card, to its completion.
    [[nodiscard]] bool acquire();

    // The panel is opened with its address, so it stands before the panel and outlives it.
    zq7260_fc fc;
    std::unique_ptr<zqtest::TestPanel> panel;
    // One directory for all tests of the run. The file names differ from test to test; the rows of
    // differences() share one name, and each row truncates the file before writing it.
    QTemporaryDir dir;
};

void tst_panelsetup::initTestCase()
{
    zq_initResources();
    zq5500fp_setModelText(fc.modelText());
    QVERIFY(dir.isValid());
}

void tst_panelsetup::cleanup()
{
    // The panel is destroyed first, while the simulated system it was opened on is still loaded.
    panel.reset();
    zqsim::reset();
}

bool tst_panelsetup::open(const QString &path, const QStringList &answers, QList<zqtest::BoxAnswerer::Seen> *seen)
{
    // The answers are queued before the file is opened, as the boxes may come up inside
    // openFile(). With an empty list any box counts as a failure, which is how the tests state
    // that nothing differs.
    zqtest::BoxAnswerer answerer;
    for (const QString &answer : answers)
        answerer.answer(answer);
    QString error;
    panel->setupControl()->openFile(path, &error);
    ZQ_VERIFY(answerer.waitDone());
    ZQ_COMPARE(answerer.failures(), QStringList());
    *seen = answerer.seen;
    return true;
}

// Polls by calling the timer's callback directly, so the test does not depend on the timer's
// interval. The limit of 100 polls ends the loop if the acquisition never completes, and the check
// after it then fails.
bool tst_panelsetup::acquire()
{
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    ZQ_VERIFY(panel->pollTimer->isActive());
    for (int tick = 0; tick < 100 && panel->pollTimer->isActive(); ++tick)
        panel->timerCallback();
    ZQ_VERIFY(!panel->pollTimer->isActive());
    ZQ_VERIFY(panel->lastAcquisition().hasData());
    return true;
}

// Set up by hand in one panel, saved, opened in a new panel on a card reset to its start: the card
// and the view are as they were, and no box opens since nothing differs.
void tst_panelsetup::roundTrip()
{
    QVERIFY(zqtest::loadOneCard());
    panel = zqtest::openPanel(&fc);
    QVERIFY(!panel->d_demo);
    // Ids, not channel numbers: bits 2, 4 and 25 give 0x4 + 0x10 + 0x2000000, the pattern 2000014
    // in the settings text below.
    QVERIFY(zqtest::selectChannels(panel.get(), {2, 4, 25}));
    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    panel->daqPanel->scans->setValue(250);
    panel->daqPanel->freq->setValue(2.048e-3);
    panel->daqPanel->vrefCombo->setCurrentIndex(2);
    QVERIFY(zqtest::clickButton(panel->daqPanel, QStringLiteral("Close")));
    zq7260fp_feConfigWidget *fe = frontEnd(panel.get());
    fe->gain->setCurrentIndex(2);
    fe->otd->setValue(1); // written at once, with the gain
    // Done before the view is set up, so that the cursor has a record to be placed on.
    QVERIFY(acquire());
    // Id 4 is one of the three channels acquired. The setup has to keep it as selected but hidden,
    // which are two different things.
    panel->plotTools->view()->setChannelVisible(4, false);
    // A time that lies on a scan in both panels: 5 x 2.048 ms here, and 10 x 1.024 ms in the new
    // panel, which acquires with its start-up settings before the file is opened.
    panel->plotTools->cursors()->place(0, 0.01024);
    // Switched off before the range is set, so that the range chosen by hand is the one in force
    // when the setup is saved.
    panel->autoscaleButton->setChecked(false);
    // Two corners: x from 0 to 0.3, y from -1 to 2. The new panel's x axis is checked for the 0.3.
    panel->plotTools->view()->showRange(QRectF(QPointF(0, -1), QPointF(0.3, 2)));
    // Two channels scaled into their sensors' units.
    zq7260fp_channelScales scales;
    // make() gives a result that has to be dereferenced, so the numbers and the unit must be ones
    // it accepts. The negative offset here and the negative factor below check that signs survive
    // the file, the degree sign that the text keeps characters beyond ASCII.
    QVERIFY(scales.set(2, *zq7260fp_channelScale::make(100, -50, QStringLiteral("°C"))));
    QVERIFY(scales.set(25, *zq7260fp_channelScale::make(-0.25, 1.5, QStringLiteral("bar"))));
    panel->plotTools->setScales(scales);

    const QString saved = zqtest::cardSettings();
    // Spelled out in full to show that the changes made in the dialogs did reach the card: entry 2
    // of the reference list is 0.45 V, and the scan interval is the 2.048 ms set above.
    QCOMPARE(saved, QStringLiteral("gain 2 filter 0 otd 1 pattern 2000014 conv 5.12e-05 interval 0.002048 scans 250 "
                                   "itri 0 otri 000 vref 0.45"));
    const QString path = dir.filePath(QStringLiteral("roundtrip.yaml"));
    QString error;
    QVERIFY2(panel->setupControl()->saveFile(path, &error), qPrintable(error));
    // Kept for a comparison with the new panel's text, which covers the dialogs and the view in
    // one go. The channel with id 2 appears in it as Ch 3.
    const QString text = panel->setupControl()->currentSetupText();
    QVERIFY2(text.contains(QStringLiteral("channel_settings:\n  Ch 3: {scale: 100, offset: -50, unit: '°C'}")),
             qPrintable(text));

    // The old panel goes before the simulated system it uses. The card loaded afterwards starts
    // afresh, so nothing of the first set-up can linger in it.
    panel.reset();
    zqsim::reset();
    QVERIFY(zqtest::loadOneCard());
    panel = zqtest::openPanel(&fc);
    QVERIFY(acquire()); // a record for the cursor to stand on
    // Makes sure that the new card starts out different; otherwise the equality after opening
    // would prove nothing.
    QVERIFY(zqtest::cardSettings() != saved);
    QList<zqtest::BoxAnswerer::Seen> seen;
    QVERIFY(open(path, {}, &seen));
    QCOMPARE(seen.size(), 0);
    QCOMPARE(zqtest::cardSettings(), saved);
    // Saving again what was just opened gives the same text, so nothing is lost or changed on the
    // way through the file.
    QCOMPARE(panel->setupControl()->currentSetupText(), text);
    QCOMPARE(panel->plotTools->view()->hiddenChannels(), QSet<int>{4});
    QVERIFY(!panel->autoscaleButton->isChecked());
    QCOMPARE(panel->plot->axisInterval(QwtPlot::xBottom).maxValue(), 0.3);
    QCOMPARE(panel->plotTools->cursors()->x(0), 0.01024);
    // Cursor 1 was never placed, and opening the setup must not place it.
    QVERIFY(!panel->plotTools->cursors()->isSet(1));
    // The scaling went to the plot's tools and from there to the acquisitions the panel keeps.
    QVERIFY(panel->plotTools->scales() == scales);
    QVERIFY(panel->acquisition().scales() == scales);
}

void tst_panelsetup::differences_data()
{
    // The record holds what differs from the usual simulated card, and an empty one changes
    // nothing. The answers go to the boxes in order, so their number is also the number of boxes
    // expected. The last column is what the card must hold in the end.
    QTest::addColumn<QJsonObject>("cardRecord");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("settings");

    // The %1 stays in the text of each row until differences() puts the file's path in.
    const QString head = QStringLiteral("The card holds these settings otherwise than the setup %1 asks:\n\n");
    // Both times are moved to values the card can hold, 1 ms to 1.024 ms and 0.1 ms to 0.1008 ms,
    // and both appear in the same box. The box writes numbers in its own way: the file's 0.0001
    // reads 1e-04 there.
    QTest::newRow("a card that rounds")
        << QJsonObject() << setupText(DefaultFrontEnd, acquisitionLines("[Ch 1]", 100, "0.001", "0.0001"))
        << QStringList{"OK"}
        << head
               + "Scan interval: asked 0.001 s, the card holds 0.001024 s\n"
                 "Conversion time: asked 1e-04 s, the card holds 0.0001008 s"
        << "gain 0 filter 0 otd 0 pattern 1 conv 0.0001008 interval 0.001024 scans 100 itri 0 otri 000 vref 0";
    // The driver call for the front end fails, so gain and detection stay at their start values.
    // The acquisition part is still applied: pattern 3 is Ch 1 and Ch 2. The filter is not listed,
    // since the card already holds the Bypass that was asked.
    QTest::newRow("a card that refuses the front end")
        << QJsonObject{{"faults", QJsonObject{{"zq7260_setFEconf", "zq7260_ERROR_PARAMETER_RANGE"}}}}
        << setupText("  gain: 100\n  filter: Bypass\n  open_thermocouple_detection: on\n",
                     acquisitionLines("[Ch 1, Ch 2]", 100, "0.001024", "5.12e-05"))
        // The dialog reports the refused write, and again the write that its read-back of the
        // detection switch makes.
        << QStringList{"No", "No", "OK"}
        << head + "Gain: asked 100, the card holds 1\nOpen-thermocouple detection: asked on, the card holds off"
        << "gain 0 filter 0 otd 0 pattern 3 conv 5.12e-05 interval 0.001024 scans 100 itri 0 otri 000 vref 0";
    // The 5000 scans asked for one channel are cut to the 1000 this card's FIFO is given, and the
    // rest of the setup is taken as asked.
    QTest::newRow("a card with a smaller FIFO")
        << QJsonObject{{"fifoSize", 1000}}
        << setupText(DefaultFrontEnd, acquisitionLines("[Ch 1]", 5000, "0.001024", "5.12e-05")) << QStringList{"OK"}
        << head + "Scans: asked 5000, the card holds 1000"
        << "gain 0 filter 0 otd 0 pattern 1 conv 5.12e-05 interval 0.001024 scans 1000 itri 0 otri 000 vref 0";
    // No nearest value is chosen here: the card keeps its 0 V, and the box lists what is on offer
    // instead of a value held.
    QTest::newRow("a card without that reference")
        << QJsonObject{{"vref", QJsonArray{0.0, 1.0, 2.0}}}
        << setupText(DefaultFrontEnd, acquisitionLines("[Ch 1]", 100, "0.001024", "5.12e-05", "4.5"))
        << QStringList{"OK"} << head + "Reference: asked 4.5 V, which the card does not offer (0, 1, 2 V)"
        << "gain 0 filter 0 otd 0 pattern 1 conv 5.12e-05 interval 0.001024 scans 100 itri 0 otri 000 vref 0";
    // An empty list means no reference output at all, which is told in words of its own rather
    // than as an empty list of voltages.
    QTest::newRow("a card without a reference output")
        << QJsonObject{{"vref", QJsonArray()}}
        << setupText(DefaultFrontEnd, acquisitionLines("[Ch 1]", 100, "0.001024", "5.12e-05", "0.45"))
        << QStringList{"OK"} << head + "Reference: asked 0.45 V, the card has no reference output"
        << "gain 0 filter 0 otd 0 pattern 1 conv 5.12e-05 interval 0.001024 scans 100 itri 0 otri 000 vref 0";
}

void tst_panelsetup::differences()
{
    QFETCH(QJsonObject, cardRecord);
    QFETCH(QByteArray, text);
    QFETCH(QStringList, answers);
    QFETCH(QString, box);
    QFETCH(QString, settings);
    // The card's record is loaded before the panel opens, so the panel meets the limits and faults
    // of the row from its start.
    QVERIFY(zqtest::loadOneCard(cardRecord));
    panel = zqtest::openPanel(&fc);
    const QString path = dir.filePath(QStringLiteral("differences.yaml"));
    {
        // The block closes the file, so the whole text is on disk before the panel reads it. The
        // other tests write their files in the same way.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    QList<zqtest::BoxAnswerer::Seen> seen;
    QVERIFY(open(path, answers, &seen));
    // Each row expects at least one box, so this also makes the last() below valid. The box of
    // differences comes after the reports of errors.
    QCOMPARE(seen.size(), answers.size());
    // One box lists every difference.
    QCOMPARE(seen.last().title, QStringLiteral("Zentrix 7260 SFP Open Setup"));
    // The box shows the path with the platform's own separators, so the expected text has to be
    // converted too.
    QCOMPARE(seen.last().text, box.arg(QDir::toNativeSeparators(path)));
    QCOMPARE(zqtest::cardSettings(), settings);
}

void tst_panelsetup::faultyFileChangesNothing()
{
    QVERIFY(zqtest::loadOneCard());
    panel = zqtest::openPanel(&fc);
    // Three snapshots for "nothing changed": the card's settings, what the dialogs would save, and
    // the number of channel writes. The last one also catches a write that puts the same value
    // back.
    const QString before = zqtest::cardSettings();
    const QString dialogs = panel->setupControl()->currentSetupText();
    const int writes = zqsim::callCount("zq7260_setChanPattern");
    const QString path = dir.filePath(QStringLiteral("faulty.yaml"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(setupText("  gain: 1\n  filter: Bypass\n  open_thermocouple_detection: off\n",
                             acquisitionLines("[Ch 1, Ch 2]", 100, "0.001024", "5.12e-05"))
                   + "  colour: red\n");
    }
    QList<zqtest::BoxAnswerer::Seen> seen;
    QVERIFY(open(path, {"OK"}, &seen));
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.first().text, QStringLiteral("The setup was not opened, and nothing was changed:\n\n%1:14:3: unknown "
                                               "key \"colour\" in acquisition (known keys: channels, scans, "
                                               "trigger_source, scan_interval_s, conversion_time_s, reference_V, "
                                               "output_triggers)")
                                    .arg(QDir::toNativeSeparators(path)));
    QCOMPARE(zqsim::callCount("zq7260_setChanPattern"), writes);
    QCOMPARE(zqtest::cardSettings(), before);
    QCOMPARE(panel->setupControl()->currentSetupText(), dialogs);
}

// The settings a saved CSV file was acquired with come back from its '#' lines.
void tst_panelsetup::setupFromSavedCsv()
{
    QVERIFY(zqtest::loadOneCard());
    panel = zqtest::openPanel(&fc);
    // Channels, gain and detection are moved away from their start values, as only a changed
    // setting can show that it came back from the file.
    QVERIFY(zqtest::selectChannels(panel.get(), {0, 7}));
    zq7260fp_feConfigWidget *fe = frontEnd(panel.get());
    fe->gain->setCurrentIndex(1);
    fe->otd->setValue(1);
    QVERIFY(acquire());
    const QString path = dir.filePath(QStringLiteral("saved.csv"));
    QString error;
    // The file is written from the acquisition, not from the dialogs, so its settings are those
    // the data was taken with.
    QVERIFY2(zq7260fp_export::saveCsv(path, panel->lastAcquisition(), &error), qPrintable(error));
    const QString saved = zqtest::cardSettings();

    panel.reset();
    zqsim::reset();
    QVERIFY(zqtest::loadOneCard());
    panel = zqtest::openPanel(&fc);
    // The fresh card must differ first, or the comparison after opening would hold without the
    // file.
    QVERIFY(zqtest::cardSettings() != saved);
    QList<zqtest::BoxAnswerer::Seen> seen;
    // The same call that opens a setup file takes the CSV file. No answers are queued, so a box
    // would fail the test.
    QVERIFY(open(path, {}, &seen));
    QCOMPARE(seen.size(), 0);
    QCOMPARE(zqtest::cardSettings(), saved);
    // The dialog must follow as well, not just the card.
    QCOMPARE(frontEnd(panel.get())->otd->value(), 1);
}

// In demo mode the demo's dialogs take the setup; what they hold otherwise is told as the demo's.
void tst_panelsetup::demoDialogsTakeIt()
{
    panel = zqtest::openDemoPanel(&fc);
    const QString path = dir.filePath(QStringLiteral("demo.yaml"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Two channels of 1.5104 ms need 3.0208 ms, more than the 1 ms asked, so the demo raises
        // the interval to 3.072 ms. The other values can be held as asked, and the box therefore
        // names the interval alone.
        file.write(setupText("  gain: 1000\n  filter: 10 Hz\n  open_thermocouple_detection: on\n",
                             acquisitionLines("[Ch 2, Gnd]", 300, "0.001", "0.0015104", "-4.5")));
    }
    QList<zqtest::BoxAnswerer::Seen> seen;
    QVERIFY(open(path, {"OK"}, &seen));
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.first().text, QStringLiteral("The demo holds these settings otherwise than the setup %1 asks:\n\n"
                                               "Scan interval: asked 0.001 s, the demo holds 0.003072 s")
                                    .arg(QDir::toNativeSeparators(path)));
    // Gain and filter are held as positions in their lists: 1000 is entry 3 and 10 Hz is entry 3.
    // The channels are ids: Ch 2 is 1 and Gnd is 24.
    const zq7260fp_setup held = panel->currentSetup();
    QCOMPARE(held.frontEnd.gain, 3);
    QCOMPARE(held.frontEnd.filter, 3);
    QVERIFY(held.frontEnd.detection);
    QCOMPARE(held.acquisition.channels, QVector<int>({1, 24}));
    QCOMPARE(held.acquisition.scans, 300);
    QCOMPARE(held.acquisition.conversionTime, 0.0015104);
    QCOMPARE(held.acquisition.reference, std::optional<double>(-4.5));
    // The next acquisition takes it.
    QCOMPARE(panel->daqPanel->selCount, 2);
}

void tst_panelsetup::menuEntries()
{
    panel = zqtest::openDemoPanel(&fc);
    QStringList texts;
    // The entries are compared by their visible text, dots included. If one is absent, the message
    // prints the texts the menu does have.
    for (QAction *action : panel->dataControls()->saveMenu->actions())
        texts.append(action->text());
    QVERIFY2(texts.contains(QStringLiteral("Save Setup...")), qPrintable(texts.join(',')));
    QVERIFY(texts.contains(QStringLiteral("Open Setup...")));
    // Enabled before any acquisition: a setup needs no data.
    QVERIFY(panel->dataControls()->saveSetupAction->isEnabled());
    QVERIFY(panel->dataControls()->openSetupAction->isEnabled());
}

// zq7260 --setup on the same simulated system reads back what the card holds after the panel
// opened the same file: the card's settings as --show prints them.
void tst_panelsetup::commandLineMatchesPanel()
{
    const QString path = dir.filePath(QStringLiteral("both.yaml"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(setupText("  gain: 100\n  filter: 100 Hz\n  open_thermocouple_detection: on\n",
                             acquisitionLines("[Ch 4, Ch 9, Vref]", 400, "0.001", "0.0015104", "-0.45")));
    }
    // The command-line program runs in a process of its own and cannot see the system loaded in
    // this test, so it gets a description of that system as a file.
    const QString system = dir.filePath(QStringLiteral("system.json"));
    {
        QFile file(system);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(zqtest::oneCardSystem());
    }
    QVERIFY(zqtest::loadOneCard());
    panel = zqtest::openPanel(&fc);
    QList<zqtest::BoxAnswerer::Seen> seen;
    // Three conversions of 1.5104 ms take 4.5312 ms, so the 1 ms asked becomes 4.608 ms. That is
    // the one difference to confirm.
    QVERIFY(open(path, {"OK"}, &seen)); // the interval is raised for three channels of 1.5 ms
    const zqsim::CardState s = card();
    QStringList channels;
    // Walks the pattern bit by bit, so the channels come out in rising order. Ids below the ground
    // channel are printed as numbers counted from 1, so id 3 gives 4; the others are printed by
    // name, such as Vref.
    for (int id = 0; id < zq7260fp_card::ChannelCount; ++id) {
        if (s.pattern & (1u << id))
            channels.append(id < zq7260fp_card::GroundChannel ? QString::number(id + 1)
                                                              : zq7260fp_card::channelName(id));
    }
    // The two single arg() calls fill %1 and %2; the last call takes seven strings for %3 to %9 in
    // one pass. The s behind %4 and %5 is the unit and not part of the placeholder.
    const QString byPanel = QStringLiteral("channels=%1\nscans=%2\ntrigger=%3\ninterval=%4s\nconversion=%5s\n"
                                           "gain=%6\nfilter=%7\nreference=%8\ndetection=%9\n")
                                .arg(channels.join(QLatin1Char(',')))
                                .arg(s.nScans)
                                .arg(zq7260fp_card::triggerSourceText(s.itri), zq7260fp_export::number(s.scanInterval),
                                     zq7260fp_export::number(s.convTime), zq7260fp_card::gainText(s.gain),
                                     zq7260fp_card::filterText(s.filter), zq7260fp_export::number(s.vrefOutput),
                                     s.otd ? QStringLiteral("on") : QStringLiteral("off"));
    // Checked against fixed text before the program runs, so a mistake in the formatting above
    // shows up here and not as a difference between panel and program.
    QCOMPARE(byPanel, QStringLiteral("channels=4,9,Vref\nscans=400\ntrigger=Clock Divider\ninterval=0.004608s\n"
                                     "conversion=0.0015104s\ngain=100\nfilter=100 Hz\nreference=-0.45\n"
                                     "detection=on\n"));

    QProcess process;
    // Starts from this process's environment and adds one variable, so that the program still
    // finds whatever it needs from the usual one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZQ_SIM_SYSTEM"), system);
    process.setProcessEnvironment(environment);
    // The program's path is a macro that must be a string literal. The arguments go over as a
    // list, so a path with spaces needs no quoting.
    process.start(QStringLiteral(ZQ7260_PATH), {QStringLiteral("-d"), QStringLiteral("VXI0::5::INSTR:fc=2"),
                                                QStringLiteral("--setup"), path, QStringLiteral("--show")});
    // Waits at most 60 s; a program that could not be started also fails here.
    QVERIFY(process.waitForFinished(60000));
    // The exit code is 0 although the card holds a longer interval than the file asks for.
    QCOMPARE(process.exitCode(), 0);
    // The whole output has to match, line breaks included, so an extra line on standard output
    // fails the test as well.
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()), byPanel);
}

ZQ_TEST_MAIN(tst_panelsetup)
#include "tst_panelsetup.moc"
