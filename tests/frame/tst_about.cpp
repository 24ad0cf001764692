// The About dialog: its rows with and without a library revision, the hardware pages and their
// paging buttons, and the crop of the picture.
#include "fontheight.h"
#include "zqtest.h"

#include <zq5500fp_app_about.h>
#include <zq_resources.h>

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace {

// Finds a group by its exact title. The result is null when no group has it or when its layout is
// not a form, so layout() checks both forms before using them.
QFormLayout *formOf(const zq5500fp_About &dialog, const QString &groupTitle)
{
    const QList<QGroupBox *> groups = dialog.findChildren<QGroupBox *>();
    for (QGroupBox *group : groups) {
        if (group->title() == groupTitle)
            return qobject_cast<QFormLayout *>(group->layout());
    }
    return nullptr;
}

// A missing item or a widget that is not a label becomes a marker text, so a comparison of rows
// fails with a readable difference instead of a null access.
QString textAt(QFormLayout *form, int row, QFormLayout::ItemRole role)
{
    QLayoutItem *item = form->itemAt(row, role);
    auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
    return label ? label->text() : QStringLiteral("<no label>");
}

// The form's rows as "label value" texts.
QStringList rows(QFormLayout *form)
{
    QStringList result;
    for (int row = 0; row < form->rowCount(); ++row)
        result << textAt(form, row, QFormLayout::LabelRole) + QLatin1Char(' ')
                      + textAt(form, row, QFormLayout::FieldRole);
    return result;
}

// Matches the whole caption, including the arrow characters, and returns null when there is none.
// Callers use the result directly, so a changed caption has to be changed in the tests too.
QPushButton *button(const zq5500fp_About &dialog, const QString &text)
{
    const QList<QPushButton *> buttons = dialog.findChildren<QPushButton *>();
    for (QPushButton *b : buttons) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Labels that show text have a null pixmap, so the first label with a picture is the one wanted.
QLabel *pictureLabel(const zq5500fp_About &dialog)
{
    const QList<QLabel *> labels = dialog.findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (!label->pixmap(Qt::ReturnByValue).isNull())
            return label;
    }
    return nullptr;
}

} // namespace

// The dialog is examined from outside, through its child widgets and their visible texts. A
// caption, group title or row order is therefore part of what these tests fix, and changing one in
// the dialog means changing it here.
class tst_about : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void layout_data();
    void layout();
    void singleCardHasNoPaging();
    void paging();
    void pageWithoutRevisionsKeepsShownTexts();
    void okHides();
    void pictureRows_data();
    void pictureRows();
    void pictureAtFontHeight14();
};

// Qt Test calls this once before the other tests; pictureAtFontHeight14() later looks for the
// picture under a resource path.
void tst_about::initTestCase()
{
    zq_initResources();
}

// A null array stands for "no revision given". The library row then disappears altogether and the
// other two move up, rather than a row with an empty value being left.
void tst_about::layout_data()
{
    QTest::addColumn<QByteArray>("libRev");
    QTest::addColumn<QStringList>("softwareRows");
    QTest::newRow("with library revision")
        << QByteArray("5.2.0")
        << QStringList{QStringLiteral("Zentrix Common Library: 5.2.0"), QStringLiteral("Instrument Driver: 3.1.7"),
                       QStringLiteral("Soft Front Panel: 4.3.1")};
    QTest::newRow("without library revision")
        << QByteArray()
        << QStringList{QStringLiteral("Instrument Driver: 3.1.7"), QStringLiteral("Soft Front Panel: 4.3.1")};
}

void tst_about::layout()
{
    QFETCH(QByteArray, libRev);
    QFETCH(QStringList, softwareRows);
    // The first argument is shown as the Soft Front Panel revision and the second as the
    // Instrument Driver's. The null case is passed on explicitly because constData() of a null
    // QByteArray points to an empty string and is not a null pointer.
    zq5500fp_About dialog("4.3.1", "3.1.7", "7260", "(c) Tarvex", nullptr,
                          libRev.isNull() ? nullptr : libRev.constData());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("About Zentrix 7260 Soft Front Panel"));

    QFormLayout *software = formOf(dialog, QStringLiteral("Software Revisions"));
    QFormLayout *hardware = formOf(dialog, QStringLiteral("Hardware Information"));
    QVERIFY(software);
    QVERIFY(hardware);
    QCOMPARE(rows(software), softwareRows);
    // No card has been added yet, so the hardware form starts without rows.
    QCOMPARE(hardware->rowCount(), 0);

    const QList<QLabel *> labels = dialog.findChildren<QLabel *>();
    QStringList texts;
    for (QLabel *label : labels)
        texts << label->text();
    QVERIFY(texts.contains(
        QStringLiteral("<font size='5' bold>Zentrix 7260 VXIplug&play Driver<br>Soft Front Panel Application</font>")));
    QVERIFY(texts.contains(QStringLiteral("(c) Tarvex")));

    // The dialog cannot be resized: it takes its layout's preferred size.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.layout()->sizeConstraint(), QLayout::SetFixedSize);
    // Equal minimum and maximum sizes leave the user nothing to resize; they are compared after
    // the dialog is shown, when its layout has been applied.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
}

void tst_about::singleCardHasNoPaging()
{
    zq5500fp_About dialog("4.3.1", "3.1.7", "7260", "notice", nullptr, "5.2.0");
    // The arguments are serial number, revision and model, while the form lists model, revision
    // and serial number. The two empty strings are the page's own software revisions, left out
    // here.
    dialog.addHardwareInfo(QStringLiteral("SN 1001"), QStringLiteral("B"), QStringLiteral("7260"), QString(),
                           QString());
    // isVisible() is false for every child of a hidden dialog, so the checks for hidden buttons
    // mean something only once it is shown.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(!button(dialog, QStringLiteral("< Previous"))->isVisible());
    QVERIFY(!button(dialog, QStringLiteral("Next >"))->isVisible());
    QCOMPARE(rows(formOf(dialog, QStringLiteral("Hardware Information"))),
             (QStringList{QStringLiteral("Device Model: 7260"), QStringLiteral("Revision: B"),
                          QStringLiteral("Serial Number: SN 1001")}));
}

void tst_about::paging()
{
    zq5500fp_About dialog("4.3.1", "3.1.7", "7260", "notice", nullptr, "5.2.0");
    // The dialog is shown before any card is added, so the paging buttons have to appear in a
    // window that is already open.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QPushButton *prev = button(dialog, QStringLiteral("< Previous"));
    QPushButton *next = button(dialog, QStringLiteral("Next >"));
    QFormLayout *hardware = formOf(dialog, QStringLiteral("Hardware Information"));
    const QStringList page0{QStringLiteral("Device Model: 7260"), QStringLiteral("Revision: A"),
                            QStringLiteral("Serial Number: 100")};
    const QStringList page1{QStringLiteral("Device Model: 7260 AB"), QStringLiteral("Revision: C"),
                            QStringLiteral("Serial Number: 200")};

    dialog.addHardwareInfo(QStringLiteral("100"), QStringLiteral("A"), QStringLiteral("7260"), QString(), QString());
    dialog.addHardwareInfo(QStringLiteral("200"), QStringLiteral("C"), QStringLiteral("7260 AB"), QString(), QString());
    QVERIFY(prev->isVisible());
    QVERIFY(next->isVisible());
    QVERIFY(!prev->isEnabled());
    QVERIFY(next->isEnabled());
    QCOMPARE(rows(hardware), page0); // adding keeps the page shown

    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(rows(hardware), page1);
    QVERIFY(!next->isEnabled());
    QVERIFY(prev->isEnabled());

    QTest::mouseClick(prev, Qt::LeftButton);
    QCOMPARE(rows(hardware), page0);
    QVERIFY(!prev->isEnabled());
    QVERIFY(next->isEnabled());

    // Past either end nothing changes, even when called directly.
    dialog.prev();
    QCOMPARE(rows(hardware), page0);
    // From page 0 the first call moves to page 1 and the second has nowhere to go, so page 1
    // stays.
    dialog.next();
    dialog.next();
    QCOMPARE(rows(hardware), page1);
    QVERIFY(!next->isEnabled());
}

// A page added without revisions keeps the software texts shown at that moment. Page 0 thus stores
// 3.1.7 and 4.3.1, page 1 brings 3.2.0 and 4.4.0, and page 2, added while page 1 is shown, stores
// page 1's texts.
void tst_about::pageWithoutRevisionsKeepsShownTexts()
{
    zq5500fp_About dialog("4.3.1", "3.1.7", "7260", "notice", nullptr, nullptr);
    QFormLayout *software = formOf(dialog, QStringLiteral("Software Revisions"));
    const QStringList constructed{QStringLiteral("Instrument Driver: 3.1.7"),
                                  QStringLiteral("Soft Front Panel: 4.3.1")};
    const QStringList own{QStringLiteral("Instrument Driver: 3.2.0"), QStringLiteral("Soft Front Panel: 4.4.0")};

    // The first page is shown without its revisions; the second carries its own.
    dialog.addHardwareInfo(QStringLiteral("100"), QStringLiteral("A"), QStringLiteral("7260 (DEMO)"), QString(),
                           QString());
    dialog.addHardwareInfo(QStringLiteral("200"), QStringLiteral("B"), QStringLiteral("7260"), QStringLiteral("3.2.0"),
                           QStringLiteral("4.4.0"));
    QCOMPARE(rows(software), constructed);
    dialog.next();
    QCOMPARE(rows(software), own);
    dialog.prev();
    QCOMPARE(rows(software), constructed);

    // A third page added while the second page's texts are shown stores those.
    dialog.next();
    dialog.addHardwareInfo(QStringLiteral("300"), QStringLiteral("C"), QStringLiteral("7260"), QString(), QString());
    // Going back to page 0 first puts other texts on screen, so what page 2 shows later must come
    // from what it stored and not from texts merely left standing.
    dialog.prev();
    QCOMPARE(rows(software), constructed);
    dialog.next();
    dialog.next();
    QCOMPARE(rows(software), own);
    // Pages 1 and 2 have the same software texts, so the serial number in row 2 proves that page 2
    // was reached.
    QCOMPARE(textAt(formOf(dialog, QStringLiteral("Hardware Information")), 2, QFormLayout::FieldRole),
             QStringLiteral("300"));
}

void tst_about::okHides()
{
    QWidget parent;
    // The parent owns the dialog and deletes it at the end of the test. QPointer turns null if the
    // dialog is deleted earlier, so the check after the click tells hiding from deletion.
    QPointer<zq5500fp_About> dialog = new zq5500fp_About("4.3.1", "3.1.7", "7260", "notice", &parent, "5.2.0");
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QVERIFY(!dialog->isModal());
    QTest::mouseClick(button(*dialog, QStringLiteral("OK")), Qt::LeftButton);
    QVERIFY(dialog);
    QVERIFY(!dialog->isVisible());
}

// Nineteen lines are wanted, limited to the picture's 345 rows but never fewer than eight lines.
// Height 14 gives 19 * 14 = 266; height 20 would give 380 and is cut to 345; height 44 is cut to
// 345 too, then raised to 8 * 44 = 352, more than the picture has; height 5 gives 95.
void tst_about::pictureRows_data()
{
    QTest::addColumn<int>("fontHeight");
    QTest::addColumn<int>("rows");
    QTest::newRow("14: 19 lines") << 14 << 266;
    QTest::newRow("20: the whole picture") << 20 << 345;
    QTest::newRow("44: at least 8 lines") << 44 << 352;
    QTest::newRow("5: 19 lines") << 5 << 95;
}

void tst_about::pictureRows()
{
    QFETCH(int, fontHeight);
    QFETCH(int, rows);
    QCOMPARE(zq5500fp_About::pictureRows(fontHeight, 345), rows);
}

void tst_about::pictureAtFontHeight14()
{
    const QPixmap picture(QStringLiteral(":/about.png"));
    // A build without the picture skips this test instead of failing it.
    if (picture.isNull())
        QSKIP("the About picture is not compiled in");
    QCOMPARE(picture.size(), QSize(110, 345));

    bool ok = false;
    // Both bounds are 14 because the expected crop of 266 rows holds for that height alone.
    const QFont font = zqtest::fontWithHeight(14, 14, &ok);
    if (!ok)
        QSKIP("no font with a metrics height of 14");
    // The dialog takes the application font when it is built (and follows it afterwards).
    struct FontGuard
    {
        QFont previous = QApplication::font();
        // A failed check returns from the function at once, so the destructor restores the font on
        // every way out. The guard is declared before the dialog, so the dialog is destroyed
        // first.
        ~FontGuard() { QApplication::setFont(previous); }
    } guard;
    QApplication::setFont(font);
    zq5500fp_About dialog("4.3.1", "3.1.7", "7260", "notice", nullptr, "5.2.0");
    // The application font need not be the one a widget ends up with, so the height is confirmed
    // before sizes are compared.
    QCOMPARE(dialog.fontMetrics().height(), 14);

    QLabel *label = pictureLabel(dialog);
    QVERIFY(label);
    const QImage shown = label->pixmap(Qt::ReturnByValue).toImage();
    QCOMPARE(shown.size(), QSize(110, 266));
    // The crop keeps the bottom of the picture: 345 - 266 = 79 rows are dropped from the top and
    // the full width of 110 remains.
    QCOMPARE(shown, picture.toImage().copy(0, 345 - 266, 110, 266));
}

ZQ_TEST_MAIN(tst_about)
#include "tst_about.moc"
