// The automatic search: what the tree of interfaces, carriers and cards shows for simulated
// systems, and what the search hands back.
#include "zq5500fp_fc_resourceinfo.h"
#include "zq5500fp_fc_select.h"

#include <zq_records.h>

#include "boxanswerer.h"
#include "zqsim.h"
#include "zqtest.h"
#include "zqtest_card.h"
#include "zqtest_system.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <QTreeWidget>

using zqtest::lxiCarrier;
using zqtest::plainResource;
using zqtest::repeated;
using zqtest::systemText;
using zqtest::vxiCarrier;
using zqtest::withOpen;

// Runs zq5500fp_fcSelect::autoFind() against simulated systems and checks what it leaves behind. A
// test builds a system as JSON, hands it to the simulator, lets a fresh dialog search it and
// compares the tree, written out as lines of text, with the expected ones; the return value is the
// number of cards that can be chosen, and descriptor and fcNumber[0] name the last of them. Tests
// of timing look at the screen from a timer that fires while autoFind() is still running. The
// simulator and the thread pool are shared by the whole process, so init() and cleanup() separate
// the tests.
class tst_autofind : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void vxiAndLxiCarriers();
    void cardTable_data();
    void cardTable();
    void carrierWithoutCardsOfThisModel();
    void twoDescriptorsOfOneLxiCarrier();
    void oneCard();
    void noCard_data();
    void noCard();
    void openFailuresAndDelays();
    void progressWhileProbingNetwork();
    void progressFromFirstSerialProbe();
    void cancelEndsTheWait();
    void cancelDuringSlowSerialProbe();
    void threadCountFollowsResources_data();
    void threadCountFollowsResources();
    void slotCountBeyondRecord();
    void cardLimit();
    void exactlyTheCardLimit();
    void searchAgainStartsOver();
    void oddDescriptors();
    void networkTestIsCaseBlind();
    void correctedCarrierModel_data();
    void correctedCarrierModel();
    void gpibVxiBoards();
    void boardlessTcpipByAddress();
};

// Passes a system text to the simulator and prints why it was refused, since a QVERIFY around the
// call would show only that it was.
static bool load(const QByteArray &json)
{
    QString error;
    const bool ok = zqsim::loadSystemFromText(json, &error);
    if (!ok)
        qWarning("%s", qPrintable(error));
    return ok;
}

// Turns flags into text so that a whole tree can be compared as lines. A flag beyond the two named
// ones shows as other: an item left with Qt's default flags, which also allow dragging and
// dropping, would not match the expected lines.
static QString flagsText(Qt::ItemFlags flags)
{
    if (flags == Qt::NoItemFlags)
        return QStringLiteral("none");
    QStringList names;
    if (flags & Qt::ItemIsSelectable)
        names << QStringLiteral("selectable");
    if (flags & Qt::ItemIsEnabled)
        names << QStringLiteral("enabled");
    if (flags & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled))
        names << QStringLiteral("other");
    return names.join(QLatin1Char(','));
}

// One line per item: indentation by depth, both columns, the flags, for items with children
// whether they are expanded, for cards the status-tip data of both columns.
static void dump(const QTreeWidgetItem *item, int depth, QStringList *lines)
{
    // Two blanks per level, so a card at depth 2 is indented by four.
    QString line =
        QString(2 * depth, QLatin1Char(' ')) + item->text(0) + '|' + item->text(1) + '|' + flagsText(item->flags());
    // Depth 0 is an interface, 1 a carrier and 2 a card, which has no children to expand. For a
    // card the two data are its FC number, or 0 when it cannot be chosen, and the descriptor of
    // its carrier.
    if (depth < 2)
        line += item->isExpanded() ? QStringLiteral("|open") : QStringLiteral("|closed");
    else
        line += '|' + item->data(0, Qt::StatusTipRole).toString() + '|' + item->data(1, Qt::StatusTipRole).toString();
    // Interfaces and carriers must carry no such data. The marker is in no expected tree, so stray
    // data make the comparison fail.
    if (depth < 2 && (item->data(0, Qt::StatusTipRole).isValid() || item->data(1, Qt::StatusTipRole).isValid()))
        line += QStringLiteral("|data!");
    lines->append(line);
    for (int i = 0; i < item->childCount(); ++i)
        dump(item->child(i), depth + 1, lines);
}

static QStringList treeLines(const QTreeWidget *tree)
{
    QStringList lines;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        dump(tree->topLevelItem(i), 0, &lines);
    return lines;
}

// Counts the item itself and all below it, so a selectable interface or carrier would push the
// total past the number of cards.
static int countSelectable(const QTreeWidgetItem *item)
{
    int n = (item->flags() & Qt::ItemIsSelectable) ? 1 : 0;
    for (int i = 0; i < item->childCount(); ++i)
        n += countSelectable(item->child(i));
    return n;
}

static int countSelectable(const QTreeWidget *tree)
{
    int n = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        n += countSelectable(tree->topLevelItem(i));
    return n;
}

// Tests compare the simulator's call counts as absolute numbers, so nothing may be left over from
// the test before.
void tst_autofind::init()
{
    zqsim::reset();
}

// The order matters: the pool is drained first, because running probes still hold sessions, then
// the counts are checked, and the reset comes last so that it cannot hide a leak.
void tst_autofind::cleanup()
{
    // Probes a cancelled search left running finish first.
    QThreadPool::globalInstance()->waitForDone();
    // Every manager, find list, session and carrier record of the search was released.
    QCOMPARE(zqsim::openSessionCount(), 0);
    QCOMPARE(zqsim::carrierInfoCount(), 0);
    zqsim::reset();
}

// Shows the rules of the list in one system: interfaces are sorted by name, the position of a code
// plus one is the FC number, and code 0 is an empty position without a row. In slot 3 the second
// code is not in the table and shows as its hexadecimal digits, and the fourth is another model.
// The return value 2 therefore counts the two 7260 cards, not the four cards listed.
void tst_autofind::vxiAndLxiCarriers()
{
    QVERIFY(load(systemText({
        plainResource("GPIB0::7::INSTR"),
        vxiCarrier("VXI0::3::INSTR", 3, 5500, {"0xC61E", "0x1234", 0, "0xC41C"}),
        lxiCarrier("TCPIP0::192.168.2.60::inst0::INSTR", "192.168.2.60", 5560, {0, "0xC61E"}),
        plainResource("ASRL1::INSTR"),
    })));

    zqtest_card card;
    zq5500fp_fcSelect dialog(&card, false);
    QCOMPARE(dialog.autoFind(), 2);
    QCOMPARE(treeLines(dialog.tree), QStringList({
                                         "ASRL1||enabled|open",
                                         "GPIB0||enabled|open",
                                         "TCPIP0||enabled|open",
                                         "  192.168.2.60 - 5560 LXI||enabled|open",
                                         "    FC 2|7260|selectable,enabled|2|TCPIP0::192.168.2.60::inst0::INSTR",
                                         "VXI0||enabled|open",
                                         "  Slot 3 - 5500 MB||enabled|open",
                                         "    FC 1|7260|selectable,enabled|1|VXI0::3::INSTR",
                                         "    FC 2|1234|none|0|VXI0::3::INSTR",
                                         "    FC 4|7240|none|0|VXI0::3::INSTR",
                                     }));
    // The data are an integer and a text, as the selection reads them.
    const QTreeWidgetItem *cardItem = dialog.tree->topLevelItem(3)->child(0)->child(0);
    QCOMPARE(cardItem->data(0, Qt::StatusTipRole).userType(), int(QMetaType::Int));
    QCOMPARE(cardItem->data(1, Qt::StatusTipRole).userType(), int(QMetaType::QString));
    // The last selectable card in tree order is the one named by the outcome.
    QCOMPARE(dialog.descriptor, QStringLiteral("VXI0::3::INSTR"));
    QCOMPARE(dialog.fcNumber[0], ViInt16(1));
    // The search fills the dialog without showing it.
    QVERIFY(!dialog.isVisible());
    QVERIFY(dialog.tree->columnWidth(0) >= dialog.tree->fontMetrics().horizontalAdvance("  192.168.2.60 - 5560 LXI"));
}

// Pairs a code with the text shown for it; of these codes just 0xC61E gives a card that can be
// chosen.
void tst_autofind::cardTable_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("selectable");

    QTest::newRow("this card") << "0xC61E"
                               << "7260" << true;
    QTest::newRow("older card") << "0xC512"
                                << "7250" << false;
    QTest::newRow("relay card") << "0xC81A"
                                << "7280" << false;
    // This row and the next are the two ends of a range in which the low byte does not matter:
    // 0xC900 and 0xC9FF both give 7290.
    QTest::newRow("masked group, low end") << "0xC900"
                                           << "7290" << false;
    QTest::newRow("masked group, high end") << "0xC9FF"
                                            << "7290" << false;
    QTest::newRow("outside the table") << "0xC61F"
                                       << "c61f" << false;
    // A code outside the table is shown in lower-case hexadecimal, filled with blanks to four
    // places: 0x0ABC gives a blank and abc.
    QTest::newRow("blank-padded") << "0x0ABC"
                                  << " abc" << false;
    QTest::newRow("one digit") << "0x0001"
                               << "   1" << false;
}

void tst_autofind::cardTable()
{
    QFETCH(QString, code);
    QFETCH(QString, shown);
    QFETCH(bool, selectable);

    // The code stands third, after two empty positions, so its row must be FC 3 and the carrier's
    // only child.
    QVERIFY(load(systemText({vxiCarrier("VXI0::8::INSTR", 8, zq5500fp_CARRIER_MODEL_REPORTED, {0, 0, code})})));
    zqtest_card card;
    zq5500fp_fcSelect dialog(&card, false);
    QCOMPARE(dialog.autoFind(), selectable ? 1 : 0);
    const QTreeWidgetItem *carrierItem = dialog.tree->topLevelItem(0)->child(0);
    // The one carrier model the library reports under another number is shown under its own.
    QCOMPARE(carrierItem->text(0), QStringLiteral("Slot 8 - %1 MB").arg(zq5500fp_CARRIER_MODEL_SHOWN));
    QCOMPARE(carrierItem->childCount(), 1);
    QCOMPARE(carrierItem->child(0)->text(0), QStringLiteral("FC 3"));
    QCOMPARE(carrierItem->child(0)->text(1), shown);
    // A card that cannot be chosen holds 0 in place of its FC number; FC numbers start at 1, so
    // the two cannot be confused.
    QCOMPARE(carrierItem->child(0)->data(0, Qt::StatusTipRole).toInt(), selectable ? 3 : 0);
    QCOMPARE(bool(carrierItem->child(0)->flags() & Qt::ItemIsSelectable), selectable);
}

void tst_autofind::carrierWithoutCardsOfThisModel()
{
    QVERIFY(load(systemText({
        vxiCarrier("VXI0::4::INSTR", 4, 5500, {0, 0, 0, 0}),
        vxiCarrier("VXI0::5::INSTR", 5, 5500, {"0xC41C", 0, "0xC512"}),
        vxiCarrier("VXI0::6::INSTR", 6, 5500, {}),
    })));
    zqtest_card card;
    zq5500fp_fcSelect dialog(&card, false);
    // Set beforehand to show that a search without a usable card leaves the descriptor alone.
    dialog.descriptor = QStringLiteral("untouched");
    QCOMPARE(dialog.autoFind(), 0);
    // A carrier is expanded when it holds a card that can be chosen, so these three stay closed,
    // even slot 5 with its two cards of other models. Empty carriers still have a row, and the
    // interface above them is open regardless.
    QCOMPARE(treeLines(dialog.tree), QStringList({
                                         "VXI0||enabled|open",
                                         "  Slot 4 - 5500 MB||enabled|closed",
                                         "  Slot 5 - 5500 MB||enabled|closed",
                                         "    FC 1|7240|none|0|VXI0::5::INSTR",
                                         "    FC 3|7250|none|0|VXI0::5::INSTR",
                                         "  Slot 6 - 5500 MB||enabled|closed",
                                     }));
    QCOMPARE(dialog.descriptor, QStringLiteral("untouched"));
}

void tst_autofind::twoDescriptorsOfOneLxiCarrier()
{
    QVERIFY(load(systemText({
        lxiCarrier("TCPIP0::daq-rack-1::inst0::INSTR", "192.168.2.60", 5560, {"0xC61E"}),
        lxiCarrier("TCPIP0::192.168.2.50::inst0::INSTR", "192.168.2.50", 5560, {"0xC61E"}),
        lxiCarrier("TCPIP0::192.168.2.60::inst0::INSTR", "192.168.2.60", 5560, {"0xC61E"}),
    })));
    zqtest_card card;
    zq5500fp_fcSelect dialog(&card, false);
    QCOMPARE(dialog.autoFind(), 2);
    // Listed once, under the descriptor the search returned first; a host name sorts first.
    QCOMPARE(treeLines(dialog.tree), QStringList({
                                         "TCPIP0||enabled|open",
                                         "  192.168.2.60 - 5560 LXI||enabled|open",
                                         "    FC 1|7260|selectable,enabled|1|TCPIP0::daq-rack-1::inst0::INSTR",
                                         "  192.168.2.50 - 5560 LXI||enabled|open",
                                         "    FC 1|7260|selectable,enabled|1|TCPIP0::192.168.2.50::inst0::INSTR",
                                     }));
}

// With a single usable card the search must finish without asking: the third position of the LXI
// carrier gives FC 3, and the 7240 behind it does not count.
void tst_autofind::oneCard()
{
    QVERIFY(load(systemText({
        plainResource("ASRL1::INSTR"),
        lxiCarrier("TCPIP0::192.168.2.60::inst0::INSTR", "192.168.2.60", 5560, {0, 0, "0xC61E", "0xC41C"}),
    })));
    zqtest_card card;
    zq5500fp_fcSelect dialog(&card, false);
    zqtest::BoxAnswerer answerer; // nothing to answer: no box may stay open
    QCOMPARE(dialog.autoFind(), 1);
    QCOMPARE(dialog.descriptor, QStringLiteral("TCPIP0::192.168.2.60::inst0::INSTR"));
    QCOMPARE(dialog.fcNumber[0], ViInt16(3));
    QVERIFY(answerer.seen.isEmpty());
    QVERIFY(!dialog.isVisible());
}

void tst_autofind::noCard_data()
{
    QTest::addColumn<QByteArray>("system");
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<bool>("failed"); // the search itself could not run

    QTest::newRow("no resources") << systemText({}) << QStringList() << false;
    // Interfaces are listed even when nothing on them is a carrier.
    QTest::newRow("no carriers") << systemText(
        {plainResource("GPIB0::7::INSTR"), plainResource("USB0::0x1234::0x0001::SN1::INSTR")})
                                 << QStringList({"GPIB0||enabled|open", "USB0||enabled|open"}) << false;
    // The JSON breaks off inside the list, so the simulator refuses it and the search itself
    // fails, which is told apart from finding nothing.
    QTest::newRow("an unusable system") << QByteArray("{ \"resources\": [ ") << QStringList() << true;
}

void tst_autofind::noCard()
{
    QFETCH(QByteArray, system);
    QFETCH(QStringList, tree);
    QFETCH(bool, failed);
    QString error;
    // Called directly and not through load(), because one row is meant to be refused; its error
    // text is part of the message expected below.
    zqsim::loadSystemFromText(system, &error);

    zqtest_card card;
    zq5500fp_fcSelect dialog(&card, false);
    QCOMPARE(dialog.autoFind(), 0);
    QCOMPARE(treeLines(dialog.tree), tree);
    // Why the search could not run, in the common library's words (the card has no text of its
    // own), naming the line of the system text; nothing when it ran and found nothing.
    QCOMPARE(dialog.searchError(), failed ? QStringLiteral("The simulated system is unusable: ") + error : QString());
}

void tst_autofind::openFailuresAndDelays()
{
    QVERIFY(load(systemText(
        {
            withOpen(vxiCarrier("VXI0::2::INSTR", 2, 5500, {"0xC61E"}), 5, VI_ERROR_TMO),
            withOpen(vxiCarrier("VXI0::3::INSTR", 3, 5500, {"0xC61E"}), 40),
            withOpen(lxiCarrier("TCPIP0::192.168.2.61::inst0::INSTR", "192.168.2.61", 5560, {"0xC61E"}), 40,
                     VI_ERROR_RSRC_NFOUND),
            withOpen(lxiCarrier("TCPIP0::192.168.2.62::inst0::INSTR", "192.168.2.62", 5560, {"0xC61E"}), 60),
            withOpen(plainResource("ASRL3::INSTR"), 20),
        },
        1.0)));
    zqtest_card card;
    zq5500fp_fcSelect dialog(&card, false);
    QCOMPARE(dialog.autoFind(), 2);
    QCOMPARE(treeLines(dialog.tree), QStringList({
                                         "ASRL3||enabled|open",
                                         "TCPIP0||enabled|open",
                                         "  192.168.2.62 - 5560 LXI||enabled|open",
                                         "    FC 1|7260|selectable,enabled|1|TCPIP0::192.168.2.62::inst0::INSTR",
                                         "VXI0||enabled|open",
                                         "  Slot 3 - 5500 MB||enabled|open",
                                         "    FC 1|7260|selectable,enabled|1|VXI0::3::INSTR",
                                     }));
}

// autoFind() returns when the search is over, so what is on screen meanwhile can only be seen from
// inside its event loop. A 5 ms timer looks for the modal dialog there and keeps the first
// sighting, which is checked afterwards.
void tst_autofind::progressWhileProbingNetwork()
{
    QVERIFY(load(systemText(
        {
            withOpen(plainResource("ASRL1::INSTR"), 150),
            withOpen(lxiCarrier("TCPIP0::192.168.2.60::inst0::INSTR", "192.168.2.60", 5560, {"0xC61E"}), 400),
        },
        1.0)));
    zqtest_card card;
    zq5500fp_fcSelect dialog(&card, false);

    // The starting values are ones the checks below reject, so a field that was never filled in
    // makes the test fail.
    struct Sight
    {
        qint64 at = -1;
        QString title, label;
        bool modal = false;
        bool cancelShown = true;
        QWidget *parent = nullptr;
    } sight;
    QElapsedTimer clock;
    QTimer watch;
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, [&]() {
        auto *progress = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        // The first sighting is kept: at is -1 until then and an elapsed time of 0 or more after
        // it.
        if (!progress || !progress->isVisible() || sight.at >= 0)
            return;
        sight.at = clock.elapsed();
        sight.title = progress->windowTitle();
        sight.label = progress->findChild<QLabel *>()->text();
        sight.modal = progress->isModal();
        // Cleared here because the loop below can only turn it to true, by finding a visible
        // button.
        sight.cancelShown = false;
        for (QPushButton *b : progress->findChildren<QPushButton *>())
            sight.cancelShown = sight.cancelShown || b->isVisible();
        sight.parent = progress->parentWidget();
    });
    watch.start();
    clock.start();
    QCOMPARE(dialog.autoFind(), 1);
    const qint64 total = clock.elapsed();
    watch.stop();

    QVERIFY2(sight.at >= 0, "no progress dialog was seen");
    QVERIFY(total >= 400); // the search waited for the network probe
    QCOMPARE(sight.title, QStringLiteral("Zentrix 7260"));
    QCOMPARE(sight.label, QStringLiteral("Searching..."));
    QVERIFY(sight.modal);
    QVERIFY(!sight.cancelShown);
    QCOMPARE(sight.parent, &dialog);
    QVERIFY(!QApplication::activeModalWidget()); // it closed itself
}

void tst_autofind::progressFromFirstSerialProbe()
{
    // Resources that are not network ones only, each taking 150 ms to open: they are probed one
    // after another off the GUI thread, and the dialog is up at every one of them, from the
    // first, which begins as soon as the search does.
    QVERIFY(load(systemText(
        {
            withOpen(vxiCarrier("VXI0::1::INSTR", 1, 5500, {"0xC61E"}), 150),
            withOpen(vxiCarrier("VXI0::2::INSTR", 2, 5500, {"0xC41C"}), 150),
            withOpen(plainResource("ASRL1::INSTR"), 150),
            withOpen(vxiCarrier("VXI0::3::INSTR", 3, 5500, {"0xC61E"}), 150),
        },
        1.0)));
    zqtest_card card;
    zq5500fp_fcSelect dialog(&card, false);

    QSet<int> opensSeen; // how many probes had begun, at each look while the search ran
    QStringList sights;  // what was on screen at those looks
    QTimer watch;
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, [&]() {
        // The count of viOpen calls tells which probe is running, since these are made one after
        // another: 2 means that the second has begun.
        const int opens = zqsim::callCount("viOpen");
        if (opens < 1)
            return;
        opensSeen.insert(opens);
        auto *progress = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        // A look without the dialog is recorded too, as none, so that a gap between two probes is
        // not passed over.
        sights.append(progress && progress->isVisible() ? progress->labelText() : QStringLiteral("none"));
    });
    watch.start();
    QCOMPARE(dialog.autoFind(), 2);
    watch.stop();
    // The window system was answered while each probe ran, and the dialog was up at each look.
    QCOMPARE(opensSeen, QSet<int>({1, 2, 3, 4}));
    // Holds only if no look gave another text. The list cannot be empty here, because the set just
    // compared was filled at the same looks.
    QCOMPARE(sights.count(QStringLiteral("Searching...")), sights.size());
    QVERIFY(!QApplication::activeModalWidget()); // closed at the end
}

void tst_autofind::cancelEndsTheWait()
{
    // A VXI carrier that answers at once beside network carriers that take 2 s each, more than
    // the pool has threads for.
    const int networkCarriers = 200;
    const double networkOpenMs = 2000;
    QJsonArray resources{vxiCarrier("VXI0::3::INSTR", 3, 5500, {"0xC61E"})};
    for (int i = 0; i < networkCarriers; ++i) {
        const QString address = QStringLiteral("10.0.%1.%2").arg(i / 200).arg(i % 200 + 1);
        resources.append(
            withOpen(lxiCarrier(QStringLiteral("TCPIP0::%1::inst0::INSTR").arg(address), address, 5560, {"0xC61E"}),
                     networkOpenMs));
    }
    QVERIFY(load(systemText(resources, 1.0)));
    zqtest_card card;
    zq5500fp_fcSelect dialog(&card, false);

    // Escape once the VXI carrier is probed and a network probe is under way.
    bool escaped = false;
    QTimer watch;
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, [&]() {
        auto *progress = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        // Waits for both halves: a value of at least 1 means that the VXI carrier is done, and a
        // second viOpen that a network probe has started. Any earlier, there would be no card to
        // keep or no probe to leave behind.
        if (escaped || !progress || !progress->isVisible() || progress->value() < 1 || zqsim::callCount("viOpen") < 2)
            return;
        escaped = true;
        QTest::keyClick(progress, Qt::Key_Escape);
    });
    watch.start();
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(dialog.autoFind(), 1);
    const qint64 waited = clock.elapsed();
    watch.stop();
    QVERIFY(escaped);
    // It did not wait for any network probe: what was found is the VXI carrier alone.
    QVERIFY2(waited < qint64(networkOpenMs), qPrintable(QString::number(waited)));
    // The network carriers leave no trace, not even a TCPIP0 row, as none of them had answered.
    QCOMPARE(treeLines(dialog.tree), QStringList({
                                         "VXI0||enabled|open",
                                         "  Slot 3 - 5500 MB||enabled|open",
                                         "    FC 1|7260|selectable,enabled|1|VXI0::3::INSTR",
                                     }));
    QCOMPARE(dialog.descriptor, QStringLiteral("VXI0::3::INSTR"));
    QVERIFY(!QApplication::activeModalWidget());

    // The probes still running keep the resource manager; the last one to finish closes it, and
    // no probe starts after the cancel.
    QVERIFY(zqsim::openSessionCount() > 0);
    // Lets the abandoned probes run out; after that not one session or carrier record may be left.
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(zqsim::openSessionCount(), 0);
    QCOMPARE(zqsim::carrierInfoCount(), 0);
    // One open for the VXI carrier and at most one for each pool thread. With 128 threads that is
    // 129, while 201 would mean that the queued probes had gone on after the cancel.
    QVERIFY2(zqsim::callCount("viOpen") <= 1 + QThreadPool::globalInstance()->maxThreadCount(),
             qPrintable(QString::number(zqsim::callCount("viOpen"))));
}

// A VXI carrier that takes 6 s to open does not hold the window: Escape half a second into the
// search ends it at once with what was found, and the probe finishes in the background.
void tst_autofind::cancelDuringSlowSerialProbe()
{
    // Far above the 2 s allowed after Escape, so a return in time cannot be due to the probe
    // having ended by itself.
    const int slowOpenMs = 6000;
    QVERIFY(load(systemText(
        {
            vxiCarrier("VXI0::1::INSTR", 1, 5500, {"0xC61E"}),
            withOpen(vxiCarrier("VXI0::3::INSTR", 3, 5500, {"0xC61E"}), slowOpenMs),
        },
        1.0)));
    zqtest_card card;
    zq5500fp_fcSelect dialog(&card, false);

    QElapsedTimer clock;
    qint64 escapedAt = -1;
    QTimer watch;
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, [&]() {
        auto *progress = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        // Half a second in and with the second viOpen begun, the first carrier is done and the
        // slow one is being opened. The test of escapedAt, which is -1 until then, keeps Escape
        // from being sent twice.
        if (escapedAt >= 0 || !progress || !progress->isVisible() || clock.elapsed() < 500
            || zqsim::callCount("viOpen") < 2)
            return;
        escapedAt = clock.elapsed();
        QTest::keyClick(progress, Qt::Key_Escape);
    });
    watch.start();
    clock.start();
    QCOMPARE(dialog.autoFind(), 1);
    const qint64 returnedAt = clock.elapsed();
    watch.stop();

    QVERIFY(escapedAt >= 0);
    // The slow probe still runs and holds the resource manager: the search did not wait for it.
    QVERIFY(zqsim::openSessionCount() > 0);
    // Two limits: a prompt return after Escape, and a return before the slow probe could have
    // finished. On failure both times are printed.
    QVERIFY2(returnedAt - escapedAt < 2000 && returnedAt < slowOpenMs,
             qPrintable(QStringLiteral("Escape at %1 ms, returned at %2 ms").arg(escapedAt).arg(returnedAt)));
    // The carrier in slot 3 does not appear, since its probe had not finished when the search
    // ended.
    QCOMPARE(treeLines(dialog.tree), QStringList({
                                         "VXI0||enabled|open",
                                         "  Slot 1 - 5500 MB||enabled|open",
                                         "    FC 1|7260|selectable,enabled|1|VXI0::1::INSTR",
                                     }));
    QVERIFY(!QApplication::activeModalWidget());
    // The probe ends by itself and releases all it took (cleanup checks the counts).
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(zqsim::openSessionCount(), 0);
}

// One thread per network resource up to 128: with 200 resources the other 72 wait for a free
// thread.
void tst_autofind::threadCountFollowsResources_data()
{
    QTest::addColumn<int>("resources");
    QTest::addColumn<int>("threads");
    QTest::newRow("3") << 3 << 3;
    QTest::newRow("128") << 128 << 128;
    QTest::newRow("200") << 200 << 128;
}

void tst_autofind::threadCountFollowsResources()
{
    QFETCH(int, resources);
    QFETCH(int, threads);
    QJsonArray list;
    for (int i = 0; i < resources; ++i)
        list.append(plainResource(QStringLiteral("TCPIP0::10.0.%1.%2::inst0::INSTR").arg(i / 256).arg(i % 256)));
    QVERIFY(load(systemText(list)));
    zqtest_card card;
    zq5500fp_fcSelect dialog(&card, false);
    QCOMPARE(dialog.autoFind(), 0);
    // The search sizes the application's global pool, and the setting stays after it returns.
    QCOMPARE(QThreadPool::globalInstance()->maxThreadCount(), threads);
    // A resource is opened once, the ones that had to wait for a thread included.
    QCOMPARE(zqsim::callCount("viOpen"), resources);
}

void tst_autofind::slotCountBeyondRecord()
{
    // The carrier data hold the codes of the first slotCodes only; a carrier that reports more slotCodes
    // shows the cards of those.
    QJsonArray slotCodes = repeated(0, zq5500_CARRIER_CODES - 1);
    // This card takes the last position the record has room for; the five added after it lie
    // beyond and must not be listed. Of six cards, one is found.
    slotCodes.append("0xC61E");
    for (int i = 0; i < 5; ++i)
        slotCodes.append("0xC61E");
    QVERIFY(load(systemText({vxiCarrier("VXI0::3::INSTR", 3, 5500, slotCodes)})));
    zqtest_card card;
    zq5500fp_fcSelect dialog(&card, false);
    QCOMPARE(dialog.autoFind(), 1);
    const QTreeWidgetItem *carrierItem = dialog.tree->topLevelItem(0)->child(0);
    QCOMPARE(carrierItem->childCount(), 1);
    QCOMPARE(carrierItem->child(0)->text(0), QStringLiteral("FC %1").arg(zq5500_CARRIER_CODES));
}

// The carriers hold 301 cards. The tree takes 100 from each of the first two and 56 from the
// third, which makes 256; the other 44 of the third and the one on VXI1 are dropped.
void tst_autofind::cardLimit()
{
    QVERIFY(load(systemText({
        vxiCarrier("VXI0::1::INSTR", 1, 5500, repeated("0xC61E", 100)),
        vxiCarrier("VXI0::2::INSTR", 2, 5500, repeated("0xC61E", 100)),
        vxiCarrier("VXI0::3::INSTR", 3, 5500, repeated("0xC61E", 100)),
        vxiCarrier("VXI1::1::INSTR", 1, 5500, repeated("0xC61E", 1)),
    })));
    zqtest_card card;
    zq5500fp_fcSelect dialog(&card, false);
    zqtest::BoxAnswerer answerer;
    // The answer is prepared before the search, because the message box opens inside autoFind(),
    // which goes on when the box is closed.
    answerer.answer(QStringLiteral("Continue"));
    QCOMPARE(dialog.autoFind(), zq5500fp_CARD_LIMIT);
    QVERIFY(answerer.waitDone(0));
    QCOMPARE(answerer.seen.size(), 1);
    const zqtest::BoxAnswerer::Seen &box = answerer.seen.first();
    QCOMPARE(box.title, QStringLiteral("Zentrix 7260 SFP: Select Function Card"));
    QCOMPARE(box.text,
             QStringLiteral("Found more Function Cards than supported by this panel. Only first 256 are "
                            "available.\nPlease contact Tarvex's support if you need support for more cards."));
    QCOMPARE(box.buttons, QStringList("Continue"));

    // The first 256 in sorted order: the rest are not listed.
    QCOMPARE(countSelectable(dialog.tree), 256);
    // VXI1 has no row at all: its carrier comes after the limit was reached.
    QCOMPARE(dialog.tree->topLevelItemCount(), 1);
    const QTreeWidgetItem *vxi0 = dialog.tree->topLevelItem(0);
    QCOMPARE(vxi0->childCount(), 3);
    QCOMPARE(vxi0->child(2)->childCount(), 56);
    QVERIFY(vxi0->child(2)->isExpanded());
    QCOMPARE(vxi0->child(2)->child(55)->text(0), QStringLiteral("FC 56"));
    QCOMPARE(dialog.descriptor, QStringLiteral("VXI0::3::INSTR"));
    // The outcome names the last card that can be chosen, which is the 256th and not the last one
    // present.
    QCOMPARE(dialog.fcNumber[0], ViInt16(56));
}

// 256 cards are not too many: the message is for the 257th. The 7240 in slot 4 cannot be chosen,
// so it is listed without counting towards the limit.
void tst_autofind::exactlyTheCardLimit()
{
    QVERIFY(load(systemText({
        vxiCarrier("VXI0::1::INSTR", 1, 5500, repeated("0xC61E", 100)),
        vxiCarrier("VXI0::2::INSTR", 2, 5500, repeated("0xC61E", 100)),
        vxiCarrier("VXI0::3::INSTR", 3, 5500, repeated("0xC61E", 56)),
        vxiCarrier("VXI0::4::INSTR", 4, 5500, {"0xC41C"}),
    })));
    zqtest_card card;
    zq5500fp_fcSelect dialog(&card, false);
    zqtest::BoxAnswerer answerer;
    QCOMPARE(dialog.autoFind(), zq5500fp_CARD_LIMIT);
    QVERIFY(answerer.seen.isEmpty()); // not more than the tree can offer: nothing to say
    QCOMPARE(dialog.tree->topLevelItem(0)->childCount(), 4);
    QCOMPARE(dialog.tree->topLevelItem(0)->child(3)->childCount(), 1);
}

// The second search must empty the tree before filling it; otherwise the VXI0 row would appear
// twice.
void tst_autofind::searchAgainStartsOver()
{
    QVERIFY(load(systemText({vxiCarrier("VXI0::3::INSTR", 3, 5500, {"0xC61E"})})));
    zqtest_card card;
    zq5500fp_fcSelect dialog(&card, false);
    QCOMPARE(dialog.autoFind(), 1);
    QCOMPARE(dialog.autoFind(), 1);
    QCOMPARE(treeLines(dialog.tree), QStringList({
                                         "VXI0||enabled|open",
                                         "  Slot 3 - 5500 MB||enabled|open",
                                         "    FC 1|7260|selectable,enabled|1|VXI0::3::INSTR",
                                     }));
}

void tst_autofind::oddDescriptors()
{
    // Lower-case keywords, a board number left out and GPIB-VXI next to GPIB: each interface
    // board gets one node, under the text of its first descriptor.
    QVERIFY(load(systemText({
        plainResource("GPIB0::7::INSTR"),
        vxiCarrier("GPIB-VXI0::3::INSTR", 3, 5500, {"0xC61E"}),
        plainResource("GPIB0::9::INSTR"),
        lxiCarrier("tcpip0::192.168.2.61::inst0::INSTR", "192.168.2.61", 5560, {"0xC61E"}),
        lxiCarrier("TCPIP0::192.168.2.60::inst0::INSTR", "192.168.2.60", 5560, {"0xC61E"}),
        lxiCarrier("TCPIP0::192.168.2.62::inst0::INSTR", "192.168.2.62", 5560, {"0xC61E"}),
        plainResource("TCPIP::daq-rack-1::INSTR"),
    })));
    zqtest_card card;
    zq5500fp_fcSelect dialog(&card, false);
    QCOMPARE(dialog.autoFind(), 4);
    QStringList nodes;
    for (int i = 0; i < dialog.tree->topLevelItemCount(); ++i)
        nodes << dialog.tree->topLevelItem(i)->text(0);
    // GPIB-VXI0 is an interface of its own beside GPIB0. The TCPIP node is named without a board
    // number because the host name daq-rack-1 sorts before the addresses, and that descriptor
    // leaves the number out.
    QCOMPARE(nodes, QStringList({"GPIB0", "GPIB-VXI0", "TCPIP"}));
    // The plain TCPIP resource gives the node its name but no row below it.
    QCOMPARE(dialog.tree->topLevelItem(2)->childCount(), 3);
}

// Network resources are told apart by their interface name in any case: lower- and mixed-case
// ones are probed in parallel too, not one after another on the GUI thread.
void tst_autofind::networkTestIsCaseBlind()
{
    QVERIFY(load(systemText(
        {
            withOpen(lxiCarrier("tcpip0::192.168.2.60::inst0::INSTR", "192.168.2.60", 5560, {"0xC61E"}), 300),
            withOpen(lxiCarrier("Tcpip0::192.168.2.61::inst0::INSTR", "192.168.2.61", 5560, {"0xC61E"}), 300),
        },
        1.0)));
    zqsim::resetOpenStatistics();
    zqtest_card card;
    zq5500fp_fcSelect dialog(&card, false);
    QCOMPARE(dialog.autoFind(), 2);
    // Two opens of 300 ms were under way at the same time; probing one after another would give 1.
    QCOMPARE(zqsim::maxOverlappingOpens(), 2);
}

// 5511 is shown as 5512 for both kinds of carrier, and the other numbers pass unchanged. The rows
// begin with the two blanks that dump() puts before a carrier.
void tst_autofind::correctedCarrierModel_data()
{
    QTest::addColumn<bool>("lxi");
    QTest::addColumn<int>("reported");
    QTest::addColumn<QString>("row");
    QTest::newRow("LXI, reported as its predecessor") << true << 5511 << "  192.168.2.60 - 5512 LXI";
    QTest::newRow("LXI, its own number") << true << 5512 << "  192.168.2.60 - 5512 LXI";
    QTest::newRow("LXI, another model") << true << 5560 << "  192.168.2.60 - 5560 LXI";
    QTest::newRow("VXI, reported as its predecessor") << false << 5511 << "  Slot 3 - 5512 MB";
    QTest::newRow("VXI, another model") << false << 5500 << "  Slot 3 - 5500 MB";
}

// One carrier model is reported by the library under its predecessor's number; the row shows its
// own.
void tst_autofind::correctedCarrierModel()
{
    QFETCH(bool, lxi);
    QFETCH(int, reported);
    QFETCH(QString, row);
    const QJsonObject carrier =
        lxi ? lxiCarrier("TCPIP0::192.168.2.60::inst0::INSTR", "192.168.2.60", reported, {"0xC61E"})
            : vxiCarrier("VXI0::3::INSTR", 3, reported, {"0xC61E"});
    QVERIFY(load(systemText({carrier})));
    zqtest_card card;
    zq5500fp_fcSelect dialog(&card, false);
    QCOMPARE(dialog.autoFind(), 1);
    const QStringList lines = treeLines(dialog.tree);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(1), row + "||enabled|open");
}

void tst_autofind::gpibVxiBoards()
{
    // A board left out is board 0, and boards follow one another by number.
    QVERIFY(load(systemText({
        vxiCarrier("GPIB-VXI10::1::INSTR", 1, 5500, {"0xC61E"}),
        vxiCarrier("GPIB-VXI::1::INSTR", 2, 5500, {"0xC61E"}),
        vxiCarrier("GPIB-VXI2::1::INSTR", 3, 5500, {"0xC61E"}),
        vxiCarrier("GPIB-VXI0::2::INSTR", 4, 5500, {"0xC61E"}),
    })));
    zqtest_card card;
    zq5500fp_fcSelect dialog(&card, false);
    QCOMPARE(dialog.autoFind(), 4);
    // The boards are in order of number: as text, 10 would come before 2. The board left out and
    // board 0 share one node, named after its first descriptor. The slot in a row is the one the
    // carrier reports, not the address in the descriptor: GPIB-VXI::1 is in slot 2.
    QCOMPARE(treeLines(dialog.tree), QStringList({
                                         "GPIB-VXI||enabled|open",
                                         "  Slot 2 - 5500 MB||enabled|open",
                                         "    FC 1|7260|selectable,enabled|1|GPIB-VXI::1::INSTR",
                                         "  Slot 4 - 5500 MB||enabled|open",
                                         "    FC 1|7260|selectable,enabled|1|GPIB-VXI0::2::INSTR",
                                         "GPIB-VXI2||enabled|open",
                                         "  Slot 3 - 5500 MB||enabled|open",
                                         "    FC 1|7260|selectable,enabled|1|GPIB-VXI2::1::INSTR",
                                         "GPIB-VXI10||enabled|open",
                                         "  Slot 1 - 5500 MB||enabled|open",
                                         "    FC 1|7260|selectable,enabled|1|GPIB-VXI10::1::INSTR",
                                     }));
}

void tst_autofind::boardlessTcpipByAddress()
{
    QVERIFY(load(systemText({
        lxiCarrier("TCPIP::10.0.0.9::INSTR", "10.0.0.9", 5560, {"0xC61E"}),
        lxiCarrier("TCPIP0::10.0.0.10::inst0::INSTR", "10.0.0.10", 5560, {"0xC61E"}),
        lxiCarrier("TCPIP0::10.0.0.1::inst0::INSTR", "10.0.0.1", 5560, {"0xC61E"}),
    })));
    zqtest_card card;
    zq5500fp_fcSelect dialog(&card, false);
    QCOMPARE(dialog.autoFind(), 3);
    QCOMPARE(treeLines(dialog.tree), QStringList({
                                         "TCPIP0||enabled|open",
                                         "  10.0.0.1 - 5560 LXI||enabled|open",
                                         "    FC 1|7260|selectable,enabled|1|TCPIP0::10.0.0.1::inst0::INSTR",
                                         "  10.0.0.9 - 5560 LXI||enabled|open",
                                         "    FC 1|7260|selectable,enabled|1|TCPIP::10.0.0.9::INSTR",
                                         "  10.0.0.10 - 5560 LXI||enabled|open",
                                         "    FC 1|7260|selectable,enabled|1|TCPIP0::10.0.0.10::inst0::INSTR",
                                     }));
}

ZQ_TEST_MAIN(tst_autofind)
#include "tst_autofind.moc"
