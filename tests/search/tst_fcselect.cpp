// The card selection dialog: its look, and what double-click and OK accept on each kind of row.
#include "zq5500fp_fc_select.h"

#include "boxanswerer.h"
#include "zqcheck.h"
#include "zqsim.h"
#include "zqtest.h"
#include "zqtest_card.h"
#include "zqtest_system.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

using zqtest::lxiCarrier;
using zqtest::plainResource;
using zqtest::systemText;
using zqtest::vxiCarrier;

// The debug message dblClick() must print when it turns a row down. QTest::ignoreMessage compares
// the whole string, so the space before the line break has to stay, and a changed wording in the
// dialog needs the same change here.
static const char *const selectHint =
    "Select one available function card and then click \"OK\" \nor click \"Cancel\" to quit";

// Each test builds its own dialog on the stack around the shared m_card and fills it from the
// system that init() loaded. Its public widgets and result fields are then read directly. The
// members descriptor, fcNumber, fcCount and selection are what a caller would take from an
// accepted dialog, so the tests for refused rows check that these stay as they were.
class tst_fcselect : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dialogLook_data();
    void dialogLook();
    void doubleClickOnRowsThatAreNoCard_data();
    void doubleClickOnRowsThatAreNoCard();
    void doubleClickAcceptsCard();
    void doubleClickWithAnotherCurrentItem();
    void okWithoutSelection();
    void okOnRowsThatAreNoCard_data();
    void okOnRowsThatAreNoCard();
    void okAcceptsSelectedCard();
    void okAcceptsCardsOfTwoCarriers();
    void cancelRejects();

private:
    // The tree after a search, with: interface, carrier, card of this model, card of another.
    [[nodiscard]] bool fill(zq5500fp_fcSelect *dialog);
    QTreeWidgetItem *row(zq5500fp_fcSelect *dialog, const QString &kind);

    zqtest_card m_card;
};

void tst_fcselect::init()
{
    zqsim::reset();
    QString error;
    QVERIFY2(zqsim::loadSystemFromText(
                 systemText({
                     plainResource("ASRL1::INSTR"),
                     vxiCarrier("VXI0::3::INSTR", 3, 5500, {"0xC61E", "0xC41C"}),
                     vxiCarrier("VXI0::5::INSTR", 5, 5500, {0, "0xC61E"}),
                     lxiCarrier("TCPIP0::192.168.2.60::inst0::INSTR", "192.168.2.60", 5560, {0, "0xC61E"}),
                 }),
                 &error),
             qPrintable(error));
}

void tst_fcselect::cleanup()
{
    zqsim::reset();
}

// Returns a bool so that callers can wrap it in QVERIFY and stop before row() walks a tree that
// was not built. The loaded system has three carriers, each with one card that zqtest_card
// supports.
bool tst_fcselect::fill(zq5500fp_fcSelect *dialog)
{
    ZQ_COMPARE(dialog->autoFind(), 3);
    return true;
}

// Rows by kind: "interface" (ASRL1), "empty interface" (ASRL1 has no carrier), "carrier"
// (Slot 3), "card" (FC 1 of VXI0::3), "other card" (FC 2 of VXI0::3), "second card" (FC 2 of
// VXI0::5), "lxi card" (FC 2 of the LXI carrier).
QTreeWidgetItem *tst_fcselect::row(zq5500fp_fcSelect *dialog, const QString &kind)
{
    QTreeWidget *tree = dialog->tree;
    // The top-level rows do not follow the order of loading: the LXI carrier was loaded last, yet
    // its interface is row 1 and VXI is row 2. A further interface in init() may shift these
    // indexes.
    QTreeWidgetItem *tcpip = tree->topLevelItem(1);
    QTreeWidgetItem *vxi = tree->topLevelItem(2);
    if (kind == QLatin1String("empty interface"))
        return tree->topLevelItem(0);
    // This is the VXI row, the interface that has carriers below it.
    if (kind == QLatin1String("interface"))
        return vxi;
    if (kind == QLatin1String("carrier"))
        return vxi->child(0);
    if (kind == QLatin1String("card"))
        return vxi->child(0)->child(0);
    if (kind == QLatin1String("other card"))
        return vxi->child(0)->child(1);
    // Child 0 although the card is FC 2, because the empty first slot has no row.
    if (kind == QLatin1String("second card"))
        return vxi->child(1)->child(0);
    if (kind == QLatin1String("lxi card"))
        return tcpip->child(0)->child(0);
    return nullptr;
}

static QPoint centre(QTreeWidget *tree, QTreeWidgetItem *item)
{
    // Scrolling comes first because it also expands the parents of the item. An item under a
    // collapsed parent has no valid rectangle, and its centre would point at nothing. The result
    // is in viewport coordinates, so clicks must go to tree->viewport() and not to the tree.
    tree->scrollToItem(item);
    return tree->visualItemRect(item).center();
}

// A double-click as the window system delivers it: a click, then the double-click event.
static void doubleClick(QTreeWidget *tree, QTreeWidgetItem *item)
{
    const QPoint at = centre(tree, item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void tst_fcselect::dialogLook_data()
{
    QTest::addColumn<bool>("multi");
    QTest::newRow("single selection") << false;
    QTest::newRow("multi-selection") << true;
}

void tst_fcselect::dialogLook()
{
    QFETCH(bool, multi);
    zq5500fp_fcSelect dialog(&m_card, multi);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Zentrix 7260 SFP: Select Function Card"));
    QVERIFY(!dialog.parentWidget());
    QCOMPARE(dialog.okButton->text(), QStringLiteral("OK"));
    QCOMPARE(dialog.cancelButton->text(), QStringLiteral("Cancel"));
    QCOMPARE(dialog.tree->columnCount(), 2);
    QCOMPARE(dialog.tree->headerItem()->text(0), QStringLiteral("System"));
    QCOMPARE(dialog.tree->headerItem()->text(1), QStringLiteral("FC Model"));
    // The minimum size follows the font: with a line height of 16 pixels the tree must ask for 384
    // by 384. A fixed number here would fail on a machine with another font.
    const int line = QFontMetrics(dialog.font()).height();
    QCOMPARE(dialog.tree->minimumWidth(), 24 * line);
    QCOMPARE(dialog.tree->minimumHeight(), 24 * line);
    QCOMPARE(dialog.tree->selectionMode(),
             multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    // Before a search the result fields must be empty, so that a caller who cancels at once reads
    // no leftover card.
    QCOMPARE(dialog.session, ViSession(0));
    QCOMPARE(dialog.demo, 0);
    QVERIFY(dialog.descriptor.isEmpty());
    QCOMPARE(dialog.fc, static_cast<zq5500fp_genFC *>(&m_card));
    for (ViInt16 n : dialog.fcNumber)
        QCOMPARE(n, ViInt16(0));
    // Buttons at the bottom right, OK before Cancel.
    dialog.show();
    // The layout places the widgets when the dialog is shown, so the geometry below means nothing
    // before this point.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.okButton->geometry().top() > dialog.tree->geometry().bottom());
    QVERIFY(dialog.okButton->geometry().right() < dialog.cancelButton->geometry().left());
}

void tst_fcselect::doubleClickOnRowsThatAreNoCard_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("interface") << "interface";
    QTest::newRow("interface without carrier") << "empty interface";
    QTest::newRow("carrier") << "carrier";
    QTest::newRow("card of another model") << "other card";
}

void tst_fcselect::doubleClickOnRowsThatAreNoCard()
{
    QFETCH(QString, kind);
    zq5500fp_fcSelect dialog(&m_card, false);
    QVERIFY(fill(&dialog));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Markers set after fill(), so that whatever the search stored is replaced and a later change
    // can come from the double-click alone.
    dialog.descriptor = QStringLiteral("before");
    dialog.fcCount = 7;

    doubleClick(dialog.tree, row(&dialog, kind));
    QVERIFY(dialog.isVisible());
    // A dialog that has not finished also reports Rejected, so this line proves no acceptance,
    // while isVisible() proves it was not closed.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.descriptor, QStringLiteral("before"));
    QCOMPARE(dialog.fcCount, 7);
}

void tst_fcselect::doubleClickAcceptsCard()
{
    zq5500fp_fcSelect dialog(&m_card, false);
    QVERIFY(fill(&dialog));
    zqtest::BoxAnswerer answerer;
    // The action is handed over before exec(), which blocks until the dialog closes. The clicks
    // therefore run inside its event loop, and the second one has to end it.
    answerer.act([&](QWidget *) {
        doubleClick(dialog.tree, row(&dialog, "other card")); // disabled: nothing happens
        QVERIFY(dialog.isVisible());
        doubleClick(dialog.tree, row(&dialog, "lxi card"));
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(dialog.descriptor, QStringLiteral("TCPIP0::192.168.2.60::inst0::INSTR"));
    QCOMPARE(dialog.fcNumber[0], ViInt16(2));
    QCOMPARE(dialog.fcCount, 1);
}

// Calls dblClick() directly to get a state the mouse cannot easily make: the item passed in is a
// card, but the current item is its carrier. The two must agree before anything is accepted.
void tst_fcselect::doubleClickWithAnotherCurrentItem()
{
    zq5500fp_fcSelect dialog(&m_card, false);
    QVERIFY(fill(&dialog));
    dialog.descriptor = QStringLiteral("before");
    dialog.tree->setCurrentItem(row(&dialog, "carrier"));
    // Has to come before the call. The test also fails when the message does not arrive, so this
    // checks the hint as well as hiding it.
    QTest::ignoreMessage(QtDebugMsg, selectHint);
    dialog.dblClick(row(&dialog, "card"));
    QCOMPARE(dialog.descriptor, QStringLiteral("before"));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    // Nothing is taken for a missing item either.
    dialog.dblClick(nullptr);
    QCOMPARE(dialog.descriptor, QStringLiteral("before"));
}

void tst_fcselect::okWithoutSelection()
{
    zq5500fp_fcSelect dialog(&m_card, false);
    QVERIFY(fill(&dialog));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The search may already have left a descriptor, so the test compares with that value instead
    // of an empty string.
    const QString found = dialog.descriptor;
    dialog.fcCount = 5;
    QTest::mouseClick(dialog.okButton, Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.descriptor, found);
    QCOMPARE(dialog.fcCount, 5);
    QVERIFY(dialog.selection.isEmpty());
}

void tst_fcselect::okOnRowsThatAreNoCard_data()
{
    doubleClickOnRowsThatAreNoCard_data();
}

void tst_fcselect::okOnRowsThatAreNoCard()
{
    QFETCH(QString, kind);
    zq5500fp_fcSelect dialog(&m_card, false);
    QVERIFY(fill(&dialog));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QString found = dialog.descriptor;

    QTreeWidgetItem *item = row(&dialog, kind);
    QTest::mouseClick(dialog.tree->viewport(), Qt::LeftButton, Qt::NoModifier, centre(dialog.tree, item));
    // Clicking such a row selects nothing, so OK meets the same state as in okWithoutSelection().
    QVERIFY(dialog.tree->selectedItems().isEmpty());
    QTest::mouseClick(dialog.okButton, Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.descriptor, found);
}

void tst_fcselect::okAcceptsSelectedCard()
{
    zq5500fp_fcSelect dialog(&m_card, false);
    QVERIFY(fill(&dialog));
    zqtest::BoxAnswerer answerer;
    answerer.act([&](QWidget *) {
        QTest::mouseClick(dialog.tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          centre(dialog.tree, row(&dialog, "second card")));
        QTest::mouseClick(dialog.okButton, Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(dialog.descriptor, QStringLiteral("VXI0::5::INSTR"));
    QCOMPARE(dialog.fcNumber[0], ViInt16(2));
    QCOMPARE(dialog.fcCount, 1);
    QCOMPARE(dialog.selection, QList<QTreeWidgetItem *>({row(&dialog, "second card")}));
}

// Multi-selection across carriers: descriptors are joined with commas, and fcNumber[i] belongs to
// the i-th descriptor. With the LXI card first, the numbers are 2, 1; with the VXI card first,
// they are 1, 2.
void tst_fcselect::okAcceptsCardsOfTwoCarriers()
{
    zq5500fp_fcSelect dialog(&m_card, true);
    QVERIFY(fill(&dialog));
    zqtest::BoxAnswerer answerer;
    answerer.act([&](QWidget *) {
        QTest::mouseClick(dialog.tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          centre(dialog.tree, row(&dialog, "lxi card")));
        // Control adds to the selection; a plain click would replace the LXI card and leave one
        // card.
        QTest::mouseClick(dialog.tree->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          centre(dialog.tree, row(&dialog, "card")));
        QTest::mouseClick(dialog.okButton, Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(dialog.fcCount, 2);
    // In the order the tree reports the selection, the numbers in the same order.
    QCOMPARE(dialog.selection.size(), 2);
    QStringList expected;
    for (int i = 0; i < 2; ++i) {
        // Each card row carries its result in the StatusTipRole data: the FC number in column 0
        // and the carrier's descriptor in column 1.
        expected << dialog.selection.at(i)->data(1, Qt::StatusTipRole).toString();
        QCOMPARE(int(dialog.fcNumber[i]), dialog.selection.at(i)->data(0, Qt::StatusTipRole).toInt());
    }
    QCOMPARE(dialog.descriptor, expected.join(QLatin1Char(',')));
    // Compared as sets because the order of the selection is left to the tree. This also proves
    // that both carriers are there, which the loop above cannot show.
    QCOMPARE(QSet<QString>(expected.begin(), expected.end()),
             QSet<QString>({"TCPIP0::192.168.2.60::inst0::INSTR", "VXI0::3::INSTR"}));
}

void tst_fcselect::cancelRejects()
{
    zq5500fp_fcSelect dialog(&m_card, false);
    QVERIFY(fill(&dialog));
    {
        zqtest::BoxAnswerer answerer;
        answerer.answer(QStringLiteral("Cancel"));
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    }
    zqtest::BoxAnswerer escaper;
    escaper.escape();
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
}

ZQ_TEST_MAIN(tst_fcselect)
#include "tst_fcselect.moc"
