// The descriptor entry dialog and the stored-descriptor file behind it.
#include "zq5500fp_fc_enteraddress.h"
#include "zq5500fp_fc_storedfile.h"

#include "boxanswerer.h"
#include "zqcheck.h"
#include "zqtest.h"
#include "zqtest_card.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

#include <cstdio>

#include <sys/stat.h>

// Expected wherever the file gives the first row no text for its first place. A file that has one,
// as in serialisedValues(), leads to a list without this address.
static const QString defaultDescriptor = QStringLiteral("TCPIP::192.168.2.100::INSTR");

// Qt Test calls the private slots as tests in the order they are declared, and a slot named like
// another plus _data supplies its rows. init() and cleanup() run around each test and each data
// row, so no stored file passes from one to the next. As Q_OBJECT stands in a source file, the
// .moc include at the end has to follow this class.
class tst_enteraddress : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstRun();
    void savedDescriptorComesFirst();
    void historyHoldsFiveWithoutRepeats();
    void emptyPlacesAreWritten();
    void storedCount_data();
    void storedCount();
    void storedCardNumber_data();
    void storedCardNumber();
    void fallbackFolder_data();
    void fallbackFolder();
    void multiCardRowsBeyondCount();
    void badFile_data();
    void badFile();
    void unwritableFolder();
    void valueWithCommas();
    void returnAccepts_data();
    void returnAccepts();
    void serialisedValues_data();
    void serialisedValues();
    void quotedLineEnds_data();
    void quotedLineEnds();
    void typedMarkersComeBack_data();
    void typedMarkersComeBack();
    void byteOrderMarkKept();
    void sizeLimit_data();
    void sizeLimit();
    void hostileFile_data();
    void hostileFile();

private:
    // Built from m_dir at each call, so it may be used only between init() and cleanup(); outside
    // them the pointer is null.
    QString iniFile() const { return m_dir->path() + QStringLiteral("/Tarvex/DefaultInstrDescr.ini"); }
    [[nodiscard]] bool writeIni(const QByteArray &content) const;
    // Answers "<absent>" for a key that is not in the file, which keeps it apart from a key stored
    // with an empty value.
    QString storedValue(const QString &key) const;

    // Held by pointer so that each run can have a new folder: deleting a QTemporaryDir removes the
    // folder with all that the test left in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_enteraddress::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Has to be set before a dialog is made: firstRun() finds the finished path in iniPath
    // straight after construction. encodeName() gives the bytes the file system uses for the name.
    qputenv("ALLUSERSPROFILE", QFile::encodeName(m_dir->path()));
}

void tst_enteraddress::cleanup()
{
    m_dir.reset();
}

// Returns a bool because QVERIFY ends in a plain return, which a function with a result cannot
// use. Callers wrap the call in QVERIFY, so a file that could not be prepared stops the test
// there.
bool tst_enteraddress::writeIni(const QByteArray &content) const
{
    ZQ_VERIFY(QDir().mkpath(m_dir->path() + QStringLiteral("/Tarvex")));
    QFile file(iniFile());
    ZQ_VERIFY(file.open(QIODevice::WriteOnly));
    // The text reaches the disk when the QFile goes out of scope and closes, so it is complete by
    // the time the caller makes its dialog.
    file.write(content);
    return true;
}

QString tst_enteraddress::storedValue(const QString &key) const
{
    // Reads through QSettings and not through the dialog, so a test can tell what was written from
    // what the dialog would show. A comparison with QString() passes only if the key is there and
    // empty. A value that the reader splits at commas into several items also comes out empty
    // here.
    QSettings settings(iniFile(), QSettings::IniFormat);
    return settings.value(key, QStringLiteral("<absent>")).toString();
}

// Types into a row as a user does: the descriptor replaces the box's text, the card number is
// picked with the arrow keys in the closed box.
[[nodiscard]] static bool fillRow(zq5500fp_fcEnterAddressFc *row, const QString &descriptor, int fcNumber)
{
    QLineEdit *edit = row->descriptorBox->lineEdit();
    // Selecting all and pressing Backspace clears the offered text first; without this the typed
    // descriptor would be added to it.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, descriptor);
    // Home goes to entry 0, "Select", so that the number of Down presses equals the wanted index
    // whatever was chosen before. For fcNumber 3 the box goes from 0 to 1, 2 and 3, which is "FC
    // 3". The box has nine entries, so fcNumber must lie between 0 and 8.
    QTest::keyClick(row->fcNumberBox, Qt::Key_Home);
    for (int i = 0; i < fcNumber; ++i)
        QTest::keyClick(row->fcNumberBox, Qt::Key_Down);
    // A key press that did not arrive, for example because the row is disabled, shows up here and
    // not later as a wrong stored number.
    ZQ_COMPARE(row->fcNumberBox->currentIndex(), fcNumber);
    return true;
}

// Searches the whole widget tree below the dialog and compares the text exactly, so a mnemonic
// sign in a label would count as part of it. The result is null if no button has the text.
static QPushButton *button(QWidget *dialog, const QString &text)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// One connection through a typed address: load, run the dialog, type, OK, save.
[[nodiscard]] static bool connectOnce(const QString &descriptor, int fcNumber, QStringList *descriptors = nullptr,
                                      QList<int> *numbers = nullptr)
{
    zqtest_card card;
    zq5500fp_fcEnterAddress dialog(&card);
    // Loading comes before exec(), as the dialog does not start with the stored entries by itself
    // in these tests. It also brings in the older history, which the save below has to keep behind
    // the new entry.
    dialog.loadDescriptors();
    zqtest::BoxAnswerer answerer;
    // exec() does not return until the dialog closes, so the input has to be arranged beforehand
    // and is carried out while the dialog's event loop runs.
    answerer.act([&](QWidget *w) {
        QCOMPARE(w, &dialog);
        QVERIFY(fillRow(dialog.rows[0], descriptor, fcNumber));
        QTest::mouseClick(button(&dialog, QStringLiteral("OK")), Qt::LeftButton);
    });
    ZQ_COMPARE(dialog.exec(), int(QDialog::Accepted));
    QStringList d;
    QList<int> n;
    // Saving is a separate step after the dialog has closed: it writes the file and hands back the
    // descriptors and card numbers of the rows in use. With the default card that is one row,
    // hence the lists of one entry.
    dialog.saveDescriptors(&d, &n);
    ZQ_COMPARE(d, QStringList(descriptor));
    ZQ_COMPARE(n, QList<int>({fcNumber}));
    // Both result pointers may be null; callers that only want the file written leave them out.
    if (descriptors)
        *descriptors = d;
    if (numbers)
        *numbers = n;
    return true;
}

// Keeps the order of the box, which is the order of the history: the latest descriptor comes
// first.
static QStringList items(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

// In a child process, with ALLUSERSPROFILE naming the base folder: loads the file, prints what
// the row shows, saves an entry and loads again. A file that hangs or crashes the reader ends
// the child, not the test.
ZQ_CHILD_SCENARIO(loadSaveLoad)
{
    zqtest_card card;
    zq5500fp_fcEnterAddress dialog(&card);
    dialog.loadDescriptors();
    // Each printed line is a word, the descriptors joined by ';', a '|' and the card index.
    // hostileFile() searches the output for these exact lines, so the format has to change in both
    // places.
    std::printf("loaded %s|%d\n", qPrintable(items(dialog.rows[0]->descriptorBox).join(QLatin1Char(';'))),
                dialog.rows[0]->fcNumberBox->currentIndex());
    // The values are set directly, because the dialog is never shown in this child and there is no
    // user input to imitate.
    dialog.rows[0]->descriptorBox->setEditText(QStringLiteral("VXI0::3::INSTR"));
    dialog.rows[0]->fcNumberBox->setCurrentIndex(2);
    QStringList descriptors;
    QList<int> numbers;
    dialog.saveDescriptors(&descriptors, &numbers);
    // value() with a default prints -1 if no number came back, where plain indexing into an empty
    // list would end the child and hide the reason.
    std::printf("saved %s|%d\n", qPrintable(descriptors.join(QLatin1Char(';'))), numbers.value(0, -1));
    // The second load uses the same dialog, so it also shows that loading replaces the items of
    // the box and does not append to them.
    dialog.loadDescriptors();
    std::printf("again %s|%d\n", qPrintable(items(dialog.rows[0]->descriptorBox).join(QLatin1Char(';'))),
                dialog.rows[0]->fcNumberBox->currentIndex());
}

void tst_enteraddress::firstRun()
{
    zqtest_card card;
    zq5500fp_fcEnterAddress dialog(&card);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Zentrix 7260 SFP: Enter Function Card Address"));
    QCOMPARE(QDir::fromNativeSeparators(dialog.iniPath), iniFile());
    QCOMPARE(dialog.group, QStringLiteral("7260"));
    // With the default card only the first row is created and the other pointers stay null, so
    // code that walks over rows must check them or stop after the first.
    QVERIFY(dialog.rows[0]);
    for (int i = 1; i < zq5500fp_fcEnterAddress::RowCount; ++i)
        QVERIFY(!dialog.rows[i]);

    dialog.loadDescriptors();
    dialog.show();
    // A child widget counts as not visible until its window is shown. Only after this wait does
    // the next check prove that the count box is hidden on purpose.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(!dialog.countBox->isVisible());
    // The count box exists in single-card mode too and takes part in loading, though the user does
    // not see it.
    QCOMPARE(dialog.countBox->currentIndex(), 0);
    QCOMPARE(items(dialog.rows[0]->descriptorBox), QStringList(defaultDescriptor));
    QCOMPARE(dialog.rows[0]->descriptorBox->currentText(), defaultDescriptor);
    QCOMPARE(dialog.rows[0]->fcNumberBox->currentText(), QStringLiteral("Select"));
    QVERIFY(dialog.rows[0]->isEnabled());
    QVERIFY(!QFile::exists(iniFile())); // loading writes nothing

    // The row as the user sees it.
    const QList<QLabel *> labels = dialog.rows[0]->findChildren<QLabel *>();
    QCOMPARE(labels.size(), 2);
    QCOMPARE(labels.at(0)->text(), QStringLiteral("Instrument Descriptor:"));
    QCOMPARE(labels.at(1)->text(), QStringLiteral("Function Card Number:"));
    QCOMPARE(items(dialog.rows[0]->fcNumberBox),
             QStringList({"Select", "FC 1", "FC 2", "FC 3", "FC 4", "FC 5", "FC 6", "FC 7", "FC 8"}));
    QVERIFY(dialog.rows[0]->descriptorBox->isEditable());
    QVERIFY(dialog.rows[0]->descriptorBox->toolTip().startsWith(QStringLiteral(
        "Enter the Instrument descriptor for the Function Card you want to connect to.<br>Examples:<br>")));
    QCOMPARE(dialog.rows[0]->fcNumberBox->toolTip(), QStringLiteral("Select the Function Card Number"));
    // Push buttons in a QDialog are autoDefault unless told otherwise, and such a button becomes
    // the default when it gets the focus. With this off for both, Return keeps meaning OK, which
    // returnAccepts() depends on.
    QVERIFY(!button(&dialog, QStringLiteral("OK"))->autoDefault());
    QVERIFY(!button(&dialog, QStringLiteral("Cancel"))->autoDefault());

    // OK without a card number still hands back what is in the row.
    QStringList descriptors;
    QList<int> numbers;
    // Saving creates the file, so this has to come after the check that loading alone wrote
    // nothing. Number 0 stands for "Select", the state in which no card was chosen.
    dialog.saveDescriptors(&descriptors, &numbers);
    QCOMPARE(descriptors, QStringList(defaultDescriptor));
    QCOMPARE(numbers, QList<int>({0}));
}

// Each connection runs with a new dialog, so whatever the next one offers has come through the
// file.
void tst_enteraddress::savedDescriptorComesFirst()
{
    QVERIFY(connectOnce(QStringLiteral("VXI0::1::INSTR"), 2));
    // A key is made of the section, the row and the place in the history, both counted from 1:
    // rows[0] with its first item is "7260/1.1.Descriptor". The card number and the count are
    // stored once per row and once per section.
    QCOMPARE(storedValue("7260/1.1.Descriptor"), QStringLiteral("VXI0::1::INSTR"));
    QCOMPARE(storedValue("7260/1.2.Descriptor"), defaultDescriptor);
    QCOMPARE(storedValue("7260/1.FC_Number"), QStringLiteral("2"));
    QCOMPARE(storedValue("7260/FC_Count"), QStringLiteral("1"));

    // The new address takes place 1 and pushes the others down: VXI0::1::INSTR goes from 1 to 2
    // and the default from 2 to 3. The card number has no history, so 1 replaces 2.
    QVERIFY(connectOnce(QStringLiteral("TCPIP::192.168.2.60::INSTR"), 1));

    zqtest_card card;
    zq5500fp_fcEnterAddress dialog(&card);
    dialog.loadDescriptors();
    QCOMPARE(items(dialog.rows[0]->descriptorBox),
             QStringList({"TCPIP::192.168.2.60::INSTR", "VXI0::1::INSTR", defaultDescriptor}));
    QCOMPARE(dialog.rows[0]->descriptorBox->currentText(), QStringLiteral("TCPIP::192.168.2.60::INSTR"));
    QCOMPARE(dialog.rows[0]->fcNumberBox->currentText(), QStringLiteral("FC 1"));
}

void tst_enteraddress::historyHoldsFiveWithoutRepeats()
{
    const QStringList typed = {"VXI0::1::INSTR", "VXI0::2::INSTR", "VXI0::3::INSTR", "VXI0::4::INSTR",
                               "VXI0::5::INSTR", "VXI0::6::INSTR", "VXI0::3::INSTR"};
    // After the sixth address the list is 6, 5, 4, 3, 2: the default and address 1 have dropped
    // off the end. Typing 3 again takes it out of the fourth place and puts it in front, which
    // gives 3, 6, 5, 4, 2 with nothing lost.
    for (const QString &descriptor : typed)
        QVERIFY(connectOnce(descriptor, 1));

    zqtest_card card;
    zq5500fp_fcEnterAddress dialog(&card);
    dialog.loadDescriptors();
    QCOMPARE(items(dialog.rows[0]->descriptorBox),
             QStringList({"VXI0::3::INSTR", "VXI0::6::INSTR", "VXI0::5::INSTR", "VXI0::4::INSTR", "VXI0::2::INSTR"}));

    // Taking an older entry from the list moves it to the front.
    zqtest::BoxAnswerer answerer;
    answerer.act([&](QWidget *) {
        QComboBox *box = dialog.rows[0]->descriptorBox;
        // Loading left the first item selected, so a single Down in the closed box reaches the
        // second one.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down); // the next item: VXI0::6::INSTR
        QCOMPARE(box->currentText(), QStringLiteral("VXI0::6::INSTR"));
        QTest::mouseClick(button(&dialog, QStringLiteral("OK")), Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QStringList descriptors;
    QList<int> numbers;
    dialog.saveDescriptors(&descriptors, &numbers);
    QCOMPARE(descriptors, QStringList("VXI0::6::INSTR"));
    // Address 6 moves from place 2 to place 1 and 3 moves down to 2; the places behind them do not
    // change.
    dialog.loadDescriptors();
    QCOMPARE(items(dialog.rows[0]->descriptorBox),
             QStringList({"VXI0::6::INSTR", "VXI0::3::INSTR", "VXI0::5::INSTR", "VXI0::4::INSTR", "VXI0::2::INSTR"}));
}

void tst_enteraddress::emptyPlacesAreWritten()
{
    // Place 2 is missing on purpose. The saved list closes the gap, so the address from place 3
    // ends up in place 2, and the typed address, equal to the one in place 1, is not stored twice.
    QVERIFY(writeIni("[7260]\n1.1.Descriptor=VXI0::9::INSTR\n1.3.Descriptor=VXI0::8::INSTR\n"));
    QVERIFY(connectOnce(QStringLiteral("VXI0::9::INSTR"), 4));

    QFile file(iniFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The raw bytes are compared, because the test is about the lines themselves: all five places
    // of the row have to be there, the unused ones with nothing after the '='.
    const QByteArray text = file.readAll();
    QVERIFY2(text.contains("1.1.Descriptor=VXI0::9::INSTR\n"), text.constData());
    QVERIFY2(text.contains("1.2.Descriptor=VXI0::8::INSTR\n"), text.constData());
    QVERIFY2(text.contains("1.3.Descriptor=\n"), text.constData());
    QVERIFY2(text.contains("1.4.Descriptor=\n"), text.constData());
    QVERIFY2(text.contains("1.5.Descriptor=\n"), text.constData());
    QVERIFY2(text.contains("1.FC_Number=4\n"), text.constData());
    QVERIFY2(text.contains("FC_Count=1\n"), text.constData());
    QVERIFY2(!text.contains("2.1.Descriptor"), text.constData()); // only the existing row
}

// The box index is the stored count less one, for counts 1 to 8. Anything else gives index 0, one
// card: 9 is not cut down to 8, and text that is no number is treated like 0.
void tst_enteraddress::storedCount_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("index");

    QTest::newRow("0") << QByteArray("0") << 0;
    QTest::newRow("9") << QByteArray("9") << 0;
    QTest::newRow("abc") << QByteArray("abc") << 0;
    QTest::newRow("-2") << QByteArray("-2") << 0;
    QTest::newRow("3") << QByteArray("3") << 2;
    QTest::newRow("8") << QByteArray("8") << 7;
}

void tst_enteraddress::storedCount()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, index);
    // The same count goes into both sections, since the multi-card and the single-card dialog each
    // read the section of their own card type.
    QVERIFY(writeIni("[5860]\nFC_Count=" + stored + "\n[7260]\nFC_Count=" + stored + "\n"));

    zqtest_card multi(0x5860);
    zq5500fp_fcEnterAddress dialog(&multi);
    dialog.loadDescriptors();
    QCOMPARE(dialog.countBox->currentIndex(), index);
    // A stored 3 gives index 2, so rows 0, 1 and 2 are enabled and the other five are not.
    for (int j = 0; j < zq5500fp_fcEnterAddress::RowCount; ++j)
        QCOMPARE(dialog.rows[j]->isEnabled(), j <= index);

    // In single-card mode one row is used, whatever the file says.
    zqtest_card single;
    zq5500fp_fcEnterAddress singleDialog(&single);
    singleDialog.loadDescriptors();
    // The stored count reaches the hidden box unchanged even here. The number of rows handed back
    // must therefore depend on the card's mode and not on this box alone.
    QCOMPARE(singleDialog.countBox->currentIndex(), index);
    QStringList descriptors;
    QList<int> numbers;
    singleDialog.saveDescriptors(&descriptors, &numbers);
    QCOMPARE(descriptors.size(), 1);
}

// Numbers 1 to 8 select their card; everything else falls back to "Select". 99 is not brought down
// to 8, as that would offer a card nobody had chosen.
void tst_enteraddress::storedCardNumber_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shown");

    QTest::newRow("3") << QByteArray("3") << QStringLiteral("FC 3");
    QTest::newRow("8") << QByteArray("8") << QStringLiteral("FC 8");
    QTest::newRow("0") << QByteArray("0") << QStringLiteral("Select");
    QTest::newRow("-5") << QByteArray("-5") << QStringLiteral("Select");
    QTest::newRow("99") << QByteArray("99") << QStringLiteral("Select");
    QTest::newRow("abc") << QByteArray("abc") << QStringLiteral("Select");
    QTest::newRow("empty") << QByteArray("") << QStringLiteral("Select");
}

void tst_enteraddress::storedCardNumber()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);
    QVERIFY(writeIni("[7260]\n1.1.Descriptor=VXI0::5::INSTR\n1.FC_Number=" + stored + "\n"));

    zqtest_card card;
    zq5500fp_fcEnterAddress dialog(&card);
    dialog.loadDescriptors();
    QCOMPARE(dialog.rows[0]->fcNumberBox->currentText(), shown);
    // A card number that cannot be used must not cost the user the descriptor stored beside it.
    QCOMPARE(dialog.rows[0]->descriptorBox->currentText(), QStringLiteral("VXI0::5::INSTR"));
}

void tst_enteraddress::fallbackFolder_data()
{
    // A variable that is set but empty has to count as not set; otherwise the path would begin at
    // the root of the file system.
    QTest::addColumn<bool>("unset");
    QTest::newRow("unset") << true;
    QTest::newRow("empty") << false;
}

void tst_enteraddress::fallbackFolder()
{
    QFETCH(bool, unset);
    if (unset)
        qunsetenv("ALLUSERSPROFILE");
    else
        qputenv("ALLUSERSPROFILE", "");
    // Kept so that the tests after this one run with the environment they had; ALLUSERSPROFILE
    // needs no such care, as init() sets it each time.
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    // Points the per-user data folder of the XDG standard into the temporary folder, so the
    // fallback never touches the real files of whoever runs the test.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->path() + QStringLiteral("/share")));

    {
        zqtest_card card;
        zq5500fp_fcEnterAddress dialog(&card);
        QCOMPARE(dialog.iniPath,
                 QDir::toNativeSeparators(m_dir->path() + QStringLiteral("/share/Tarvex/DefaultInstrDescr.ini")));
        dialog.loadDescriptors();
        QCOMPARE(dialog.rows[0]->descriptorBox->currentText(), defaultDescriptor);
    }
    QVERIFY(connectOnce(QStringLiteral("VXI0::2::INSTR"), 3));
    // iniFile() cannot be used here: it names the path below ALLUSERSPROFILE, while this file lies
    // one folder deeper, under share.
    QSettings written(m_dir->path() + QStringLiteral("/share/Tarvex/DefaultInstrDescr.ini"), QSettings::IniFormat);
    QCOMPARE(written.value("7260/1.1.Descriptor").toString(), QStringLiteral("VXI0::2::INSTR"));

    // qgetenv() gives a null array for a variable that was not set and an empty one for a variable
    // set to nothing, so each case can be put back as it was.
    if (savedDataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", savedDataHome);
}

void tst_enteraddress::multiCardRowsBeyondCount()
{
    zqtest_card card(0x5860);
    zq5500fp_fcEnterAddress dialog(&card);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Zentrix 5860 SFP: Enter Addresses of Function Cards"));
    for (int i = 0; i < zq5500fp_fcEnterAddress::RowCount; ++i)
        QVERIFY(dialog.rows[i]);
    dialog.loadDescriptors();

    zqtest::BoxAnswerer answerer;
    answerer.act([&](QWidget *) {
        QVERIFY(dialog.countBox->isVisible());
        // Typing a character in a closed combo box selects the entry that begins with it; "2" is
        // the second entry and so index 1.
        QTest::keyClicks(dialog.countBox, QStringLiteral("2"));
        QCOMPARE(dialog.countBox->currentIndex(), 1);
        QVERIFY(dialog.rows[1]->isEnabled());
        QVERIFY(!dialog.rows[2]->isEnabled());
        QVERIFY(fillRow(dialog.rows[0], QStringLiteral("VXI0::1::INSTR"), 1));
        // Two rows may hold the same descriptor with different card numbers. Repeats are removed
        // only within the history of one row, never across rows.
        QVERIFY(fillRow(dialog.rows[1], QStringLiteral("VXI0::1::INSTR"), 2));
        // A row beyond the count is disabled; what it holds is still remembered.
        dialog.rows[2]->setEnabled(true);
        // The row had to be enabled for a moment because a disabled widget ignores the keyboard.
        QVERIFY(fillRow(dialog.rows[2], QStringLiteral("VXI0::4::INSTR"), 5));
        dialog.rows[2]->setEnabled(false);
        QTest::mouseClick(button(&dialog, QStringLiteral("OK")), Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));

    QStringList descriptors;
    QList<int> numbers;
    dialog.saveDescriptors(&descriptors, &numbers);
    // Only the two rows within the count are handed back, although all eight are written to the
    // file, as the next checks show.
    QCOMPARE(descriptors, QStringList({"VXI0::1::INSTR", "VXI0::1::INSTR"}));
    QCOMPARE(numbers, QList<int>({1, 2}));
    QCOMPARE(storedValue("5860/FC_Count"), QStringLiteral("2"));
    QCOMPARE(storedValue("5860/3.1.Descriptor"), QStringLiteral("VXI0::4::INSTR"));
    QCOMPARE(storedValue("5860/3.FC_Number"), QStringLiteral("5"));
    // Row 8 was never filled, yet its key is present with an empty value; a missing key would read
    // as "<absent>" and fail.
    QCOMPARE(storedValue("5860/8.1.Descriptor"), QString());
    QCOMPARE(storedValue("5860/2.1.Descriptor"), QStringLiteral("VXI0::1::INSTR"));

    // A second dialog on the same card reads back what the first one wrote, the disabled third row
    // included.
    zq5500fp_fcEnterAddress again(&card);
    again.loadDescriptors();
    QCOMPARE(again.countBox->currentIndex(), 1);
    QVERIFY(!again.rows[2]->isEnabled());
    QCOMPARE(again.rows[2]->descriptorBox->currentText(), QStringLiteral("VXI0::4::INSTR"));
    QCOMPARE(again.rows[2]->fcNumberBox->currentIndex(), 5);
    QCOMPARE(again.rows[3]->descriptorBox->count(), 0); // only row 1 offers the default
}

void tst_enteraddress::badFile_data()
{
    QTest::addColumn<QByteArray>("content");

    QByteArray binary;
    // 7919 is odd, so the products run through all 256 byte values before they repeat, and 4096
    // bytes hold each value 16 times. The content is mixed but the same in every run, so a failure
    // can be repeated.
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 7919 + 13) % 256));
    QTest::newRow("binary") << binary;
    QTest::newRow("nul bytes") << QByteArray("[7260]\n1.1.Descriptor=VX\0I0::1::INSTR\n1.FC_Number=\0\0\n", 48);
    QTest::newRow("broken section") << QByteArray("[7260\n1.1.Descriptor\n=\n==\n[[]]\n1.FC_Number=2=3\nFC_Count");
    // The doubled backslashes put the escapes into the file as text, for instance a backslash and
    // a 0. It is the settings reader that turns them into bytes, and then into an object.
    QTest::newRow("serialised values") << QByteArray(
        "[7260]\n1.1.Descriptor=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x5QRect)\n"
        "1.FC_Number=@ByteArray(3)\nFC_Count=@Invalid()\n");
    // A serialised list that claims 2^31 - 1 entries: making room for them fails.
    QTest::newRow("serialised list beyond memory")
        << QByteArray("[7260]\n1.FC_Number=@Variant(\\0\\0\\0\\x31\\x7f\\xff\\xff\\xff)\n");
    // The file never spells out the marker: \x40 is the escape for '@', and a backslash before a
    // line break joins "Var" and "iant(". A search through the raw bytes would miss it, so a value
    // has to be decoded before it is judged.
    QTest::newRow("serialised list, escaped and continued")
        << QByteArray("[7260]\nFC_Count=\"\\x40Var\\\niant(\\0\\0\\0\\x31\\x7f\\xff\\xff\\xff)\"\n");
    // Twenty digits are too many even for a 64-bit integer, so the conversion fails; the result
    // must be the fallback and not some wrapped number.
    QTest::newRow("huge numbers") << QByteArray(
        "[7260]\n1.FC_Number=99999999999999999999\nFC_Count=-99999999999999999999\n");
    // One value of 1048576 characters on a single line.
    QTest::newRow("very long line") << QByteArray("[7260]\n1.1.Descriptor=") + QByteArray(1 << 20, 'x') + "\n";
}

void tst_enteraddress::badFile()
{
    QFETCH(QByteArray, content);
    QVERIFY(writeIni(content));

    zqtest_card card;
    zq5500fp_fcEnterAddress dialog(&card);
    dialog.loadDescriptors();
    // These limits hold for every row of data: at least one address is offered, never more than
    // the five places, and the card box has a selection, since -1 would mean none at all.
    QVERIFY(dialog.rows[0]->descriptorBox->count() >= 1);
    QVERIFY(dialog.rows[0]->descriptorBox->count() <= 5);
    QVERIFY(dialog.rows[0]->fcNumberBox->currentIndex() >= 0);
    QCOMPARE(dialog.countBox->currentIndex(), 0);

    // The user's entry is taken and written over the bad content.
    QVERIFY(fillRow(dialog.rows[0], QStringLiteral("VXI0::3::INSTR"), 2));
    QStringList descriptors;
    QList<int> numbers;
    dialog.saveDescriptors(&descriptors, &numbers);
    QCOMPARE(descriptors, QStringList("VXI0::3::INSTR"));
    QCOMPARE(numbers, QList<int>({2}));
}

void tst_enteraddress::unwritableFolder()
{
    // The folder of the file cannot be created: a plain file holds its name.
    QFile blocker(m_dir->path() + QStringLiteral("/Tarvex"));
    // A plain file in the place of the folder makes creating the folder fail for every user,
    // whereas missing write permission would not stop the superuser.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QStringList descriptors;
    QList<int> numbers;
    // Failing to store must not get in the way of connecting: the dialog still accepts, and the
    // entry still comes back from the save.
    QVERIFY(connectOnce(QStringLiteral("VXI0::1::INSTR"), 1, &descriptors, &numbers));
    QCOMPARE(descriptors, QStringList("VXI0::1::INSTR"));
    QCOMPARE(numbers, QList<int>({1}));

    zqtest_card card;
    zq5500fp_fcEnterAddress dialog(&card);
    dialog.loadDescriptors();
    // The default is offered again, which shows that the entry above was kept nowhere.
    QCOMPARE(dialog.rows[0]->descriptorBox->currentText(), defaultDescriptor);

    // A folder where the file should be: it can be neither read nor written.
    QVERIFY(blocker.remove());
    // Creates a folder that bears the name of the settings file. The blocking file has to be
    // removed first, as it holds the name of the parent folder.
    QVERIFY(QDir().mkpath(iniFile()));
    dialog.loadDescriptors();
    QCOMPARE(dialog.rows[0]->descriptorBox->currentText(), defaultDescriptor);
    QVERIFY(fillRow(dialog.rows[0], QStringLiteral("VXI0::2::INSTR"), 3));
    // The lists still hold the entry from the first half; the comparisons below pass only if
    // saving replaces their content and does not add to it.
    dialog.saveDescriptors(&descriptors, &numbers);
    QCOMPARE(descriptors, QStringList("VXI0::2::INSTR"));
    QCOMPARE(numbers, QList<int>({3}));
}

void tst_enteraddress::returnAccepts_data()
{
    QTest::addColumn<bool>("fromDescriptor"); // Return in the descriptor field, else in the card number
    QTest::addColumn<int>("key");
    // Qt reports the main key as Key_Return and the one on the keypad as Key_Enter, so both are
    // tried in both fields.
    QTest::newRow("Return in the descriptor field") << true << int(Qt::Key_Return);
    QTest::newRow("Enter in the descriptor field") << true << int(Qt::Key_Enter);
    QTest::newRow("Return in the card number") << false << int(Qt::Key_Return);
    QTest::newRow("Enter in the card number") << false << int(Qt::Key_Enter);
}

// OK is the dialog's default button: Return (or the keypad's Enter) accepts what was typed, from
// the descriptor field as from the card-number box.
void tst_enteraddress::returnAccepts()
{
    QFETCH(bool, fromDescriptor);
    QFETCH(int, key);
    zqtest_card card;
    zq5500fp_fcEnterAddress dialog(&card);
    dialog.loadDescriptors();
    QPushButton *ok = button(&dialog, QStringLiteral("OK"));
    QVERIFY(ok);
    QVERIFY(ok->isDefault());
    QVERIFY(!button(&dialog, QStringLiteral("Cancel"))->isDefault());

    zqtest::BoxAnswerer answerer;
    // Filled in by the handler and checked after exec(): a failed QVERIFY inside a lambda leaves
    // only the lambda, and the test would carry on.
    bool stayedOpen = false;
    bool hadFocus = false;
    answerer.act([&](QWidget *w) {
        QCOMPARE(w, &dialog);
        QVERIFY(fillRow(dialog.rows[0], QStringLiteral("VXI0::4::INSTR"), 3));
        QWidget *field = fromDescriptor ? static_cast<QWidget *>(dialog.rows[0]->descriptorBox->lineEdit())
                                        : dialog.rows[0]->fcNumberBox;
        // The dialog may not be the active window yet (a slow build): focus follows once it is.
        dialog.activateWindow();
        field->setFocus();
        // Waits up to five seconds for the focus. The outcome is kept in a variable, so that a
        // missing focus is reported as such and not as a key that did nothing.
        hadFocus = QTest::qWaitFor([field] { return field->hasFocus(); }, 5000);
        QTest::keyClick(field, Qt::Key(key));
        stayedOpen = dialog.isVisible();
        if (stayedOpen)
            dialog.reject(); // the key did nothing: end the run so that the test fails plainly
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(answerer.waitDone(0));
    QVERIFY(hadFocus);
    QVERIFY(!stayedOpen);
    QStringList descriptors;
    QList<int> numbers;
    dialog.saveDescriptors(&descriptors, &numbers);
    QCOMPARE(descriptors, QStringList("VXI0::4::INSTR"));
    QCOMPARE(numbers, QList<int>({3}));
    // Remembered once, first, before the address offered before.
    QCOMPARE(storedValue("7260/1.1.Descriptor"), QStringLiteral("VXI0::4::INSTR"));
    QCOMPARE(storedValue("7260/1.2.Descriptor"), defaultDescriptor);
    // Place 3 is written but empty. Had the accepted text been saved twice, or the default
    // repeated, something would stand here.
    QCOMPARE(storedValue("7260/1.3.Descriptor"), QString());
}

void tst_enteraddress::valueWithCommas()
{
    // In an INI file QSettings takes unquoted commas as separators of a list. A text with a comma
    // therefore comes back as one text only if it is stored in quotes.
    QVERIFY(connectOnce(QStringLiteral("VXI0::1::INSTR,VXI0::2::INSTR"), 1));
    zqtest_card card;
    zq5500fp_fcEnterAddress dialog(&card);
    dialog.loadDescriptors();
    QCOMPARE(dialog.rows[0]->descriptorBox->currentText(), QStringLiteral("VXI0::1::INSTR,VXI0::2::INSTR"));

    // Written by hand without quotes, the text still comes back whole.
    QVERIFY(writeIni("[7260]\n1.1.Descriptor=VXI0::1::INSTR, VXI0::2::INSTR\n"));
    zq5500fp_fcEnterAddress edited(&card);
    edited.loadDescriptors();
    QCOMPARE(edited.rows[0]->descriptorBox->currentText(), QStringLiteral("VXI0::1::INSTR, VXI0::2::INSTR"));
}

// A value is rebuilt as a serialised object only when it begins with "@Variant(" or "@DateTime("
// as the reader decodes it: only such a value reads as empty; every other entry of the file, in
// every section, is read and kept.
void tst_enteraddress::serialisedValues_data()
{
    QTest::addColumn<QByteArray>("value"); // the text after "1.2.Descriptor="
    QTest::addColumn<QString>("second");   // what the row offers second; empty: nothing
    QTest::addColumn<bool>("marked");      // the file begins with a UTF-8 byte-order mark

    const QByteArray beyondMemory = "@Variant(\\0\\0\\0\\x31\\x7f\\xff\\xff\\xff)";
    QTest::newRow("markers inside a descriptor")
        << QByteArray("VXI0::2::INSTR @Variant(x) @DateTime(y)") << "VXI0::2::INSTR @Variant(x) @DateTime(y)" << false;
    // The \x40 decodes to '@' in the middle of the text, which does not count as a beginning. The
    // expected text is put together around QChar(0), since a NUL inside a literal would be taken
    // for its end.
    QTest::newRow("escaped marker inside a descriptor")
        << QByteArray("VXI0::2::INSTR\\x40Variant(\\0)") << QStringLiteral("VXI0::2::INSTR@Variant(") + QChar(0) + ')'
        << false;
    QTest::newRow("a value beginning with a marker") << beyondMemory << QString() << false;
    QTest::newRow("date and time") << QByteArray("@DateTime(\\0\\0\\0\\x10)") << QString() << false;
    // Blanks before an unquoted value are not part of it, so the value still begins with the
    // marker. Inside quotes, two rows further down, the blank belongs to the text and the marker
    // no longer comes first.
    QTest::newRow("after blanks") << QByteArray("   ") + beyondMemory << QString() << false;
    QTest::newRow("quoted") << QByteArray("\"") + beyondMemory + "\"" << QString() << false;
    QTest::newRow("quoted with a blank first") << QByteArray("\" @Variant(x)\"") << " @Variant(x)" << false;
    QTest::newRow("escaped and continued")
        << QByteArray("\"\\x40Var\\\niant(\\0\\0\\0\\x31\\x7f\\xff\\xff\\xff)\"") << QString() << false;
    // Octal 100 is 64, the code of '@', so this is one more spelling of the same marker.
    QTest::newRow("octal escape") << QByteArray("\\100Variant(\\0\\0\\0\\x31\\x7f\\xff\\xff\\xff)") << QString()
                                  << false;
    // Each item of a list is decoded on its own, so a marker at the start of any item counts. The
    // whole value is then dropped, the harmless first item with it.
    QTest::newRow("one item of a list") << QByteArray("VXI0::2::INSTR, ") + beyondMemory << QString() << false;
    QTest::newRow("a quoted comma keeps one text")
        << QByteArray("\"VXI0::2::INSTR, @Variant(x)\"") << "VXI0::2::INSTR, @Variant(x)" << false;
    // QSettings doubles an '@' at the start of a text when it writes it and takes one off when it
    // reads, which is how a typed "@Variant(" can be told from an object.
    QTest::newRow("a doubled @ is a plain @") << QByteArray("@@Variant(x)") << "@Variant(x)" << false;
    // An unquoted ';' ends the value, so the marker after it is never decoded and the descriptor
    // before it stays.
    QTest::newRow("in a comment after the value")
        << QByteArray("VXI0::2::INSTR ;") + beyondMemory << "VXI0::2::INSTR" << false;
    // A file that begins with a byte-order mark has its values read as UTF-8, and a mark at the
    // start of a value is dropped; elsewhere the mark is three characters of the text.
    QTest::newRow("after a byte-order mark") << QByteArray("\xEF\xBB\xBF") + beyondMemory << QString() << true;
    QTest::newRow("after a byte-order mark, in a file without one")
        << QByteArray("\xEF\xBB\xBF@Variant(x)") << QString::fromLatin1("\xEF\xBB\xBF@Variant(x)") << false;
}

void tst_enteraddress::serialisedValues()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, second);
    QFETCH(bool, marked);
    const QByteArray beyondMemory = "@Variant(\\0\\0\\0\\x31\\x7f\\xff\\xff\\xff)";
    // The byte-order mark only counts as the very first bytes of the file. The other section has
    // an object of its own followed by ordinary entries, to show that removing a value leaves its
    // neighbours alone, also in a section this dialog does not use.
    QVERIFY(writeIni(QByteArray(marked ? "\xEF\xBB\xBF" : "") + "[5860]\n1.1.Descriptor=" + beyondMemory
                     + "\n1.2.Descriptor=VXI0::7::INSTR\nFC_Count=3\n"
                       "[7260]\n1.1.Descriptor=VXI0::1::INSTR\n1.2.Descriptor="
                     + value
                     + "\n"
                       "1.3.Descriptor=VXI0::3::INSTR\n1.FC_Number=4\n"));

    zqtest_card card;
    zq5500fp_fcEnterAddress dialog(&card);
    dialog.loadDescriptors();
    // A removed value leaves no blank item: the address from place 3 follows directly after the
    // one from place 1.
    QStringList expected{"VXI0::1::INSTR"};
    if (!second.isEmpty())
        expected << second;
    expected << "VXI0::3::INSTR";
    QCOMPARE(items(dialog.rows[0]->descriptorBox), expected);
    QCOMPARE(dialog.rows[0]->fcNumberBox->currentIndex(), 4);

    // Saved, the file keeps every other entry and holds no serialised value any more.
    QVERIFY(fillRow(dialog.rows[0], QStringLiteral("VXI0::9::INSTR"), 1));
    // Both result pointers may be null when only the writing matters.
    dialog.saveDescriptors(nullptr, nullptr);
    QFile file(iniFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    // Filtering the saved bytes again changes nothing, so no value in any section still begins
    // with a marker.
    QCOMPARE(zq5500fp_withoutSerialisedValues(saved), saved);
    QCOMPARE(storedValue("5860/1.2.Descriptor"), QStringLiteral("VXI0::7::INSTR"));
    QCOMPARE(storedValue("5860/FC_Count"), QStringLiteral("3"));
    // The key itself remains, with nothing after it; a removed line would read as "<absent>".
    QCOMPARE(storedValue("5860/1.1.Descriptor"), QString());
    zq5500fp_fcEnterAddress again(&card);
    again.loadDescriptors();
    // With the new address in front the list has three or four texts, which is within the five
    // places, so nothing drops off.
    expected.prepend(QStringLiteral("VXI0::9::INSTR"));
    QCOMPARE(items(again.rows[0]->descriptorBox), expected.mid(0, 5));
    QCOMPARE(again.rows[0]->fcNumberBox->currentIndex(), 1);
}

// Inside quotes a ';' or a line break does not end the line, for the settings reader as for the
// filter: a serialised item after such a quoted item is found and taken out.
void tst_enteraddress::quotedLineEnds_data()
{
    QTest::addColumn<QByteArray>("value");    // the text after "1.2.Descriptor="
    QTest::addColumn<QByteArray>("filtered"); // the file's text after the filter
    const QByteArray head = "[7260]\n1.2.Descriptor=";
    const QByteArray tail = "\n1.3.Descriptor=VXI0::3::INSTR\n";
    // The quoted ';' does not start a comment, so the item after it still belongs to the value. As
    // that item is an object, the whole value goes, "a;b" included, and only the key with its '='
    // is left.
    QTest::newRow("a quoted ';'") << QByteArray("\"a;b\", @Variant(x)") << head + tail;
    // The second ';' stands outside the quotes and does start a comment. The comment is kept,
    // while the blank before it goes with the value.
    QTest::newRow("a quoted ';' then a comment") << QByteArray("\"a;b\", @Variant(x) ;note") << head + ";note" + tail;
    QTest::newRow("a quoted line break") << QByteArray("\"a\nb\", @Variant(x)") << head + tail;
    QTest::newRow("a quoted ';' and line break") << QByteArray("\"a;\n;b\", @DateTime(y)") << head + tail;
}

void tst_enteraddress::quotedLineEnds()
{
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, filtered);
    const QByteArray ini = "[7260]\n1.2.Descriptor=" + value + "\n1.3.Descriptor=VXI0::3::INSTR\n";

    // The reader takes the whole value as one line: a list of two items, the second serialised.
    QVERIFY(writeIni(ini));
    {
        const QSettings settings(iniFile(), QSettings::IniFormat);
        // Checks the test data against QSettings itself: two items mean that the reader did not
        // stop at the quoted ';' or line break. Only then does the filter have to look past them
        // too.
        QCOMPARE(settings.value(QStringLiteral("7260/1.2.Descriptor")).toList().size(), 2);
        QCOMPARE(settings.value(QStringLiteral("7260/1.3.Descriptor")).toString(), QStringLiteral("VXI0::3::INSTR"));
    }

    QCOMPARE(zq5500fp_withoutSerialisedValues(ini), filtered);
    // The dialog offers what is left, the entry after it included.
    zqtest_card card;
    zq5500fp_fcEnterAddress dialog(&card);
    dialog.loadDescriptors();
    // Place 1 is not in the file, so the default takes it; place 2 was emptied and is skipped; the
    // address from place 3 follows.
    QCOMPARE(items(dialog.rows[0]->descriptorBox), QStringList({defaultDescriptor, "VXI0::3::INSTR"}));
}

// What the user typed is stored as typed and offered again, markers and all.
void tst_enteraddress::typedMarkersComeBack_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("leading @Variant(") << "@Variant(abc)";
    QTest::newRow("leading @DateTime(") << "@DateTime(1)";
    // The doubled backslash is one typed backslash followed by a 0. It must come back as these two
    // characters and not as a NUL.
    QTest::newRow("inside") << "VXI0::1::INSTR@Variant(\\0)";
    QTest::newRow("inside a list") << "VXI0::1::INSTR, @Variant(x), @DateTime(y)";
}

void tst_enteraddress::typedMarkersComeBack()
{
    QFETCH(QString, typed);
    QVERIFY(connectOnce(typed, 1));
    // The second connection loads the typed text and writes it again in place 2. The last dialog
    // therefore shows it after two trips through the file, where a marker escaped once too often
    // or too seldom would be visible.
    QVERIFY(connectOnce(QStringLiteral("VXI0::2::INSTR"), 2));
    zqtest_card card;
    zq5500fp_fcEnterAddress dialog(&card);
    dialog.loadDescriptors();
    QCOMPARE(items(dialog.rows[0]->descriptorBox), QStringList({"VXI0::2::INSTR", typed, defaultDescriptor}));
    QCOMPARE(dialog.rows[0]->fcNumberBox->currentIndex(), 2);
}

// A file that begins with a UTF-8 byte-order mark has its values read as UTF-8; saved, it keeps
// the mark, so that a descriptor beyond ASCII reads back as it was typed.
void tst_enteraddress::byteOrderMarkKept()
{
    // C3 A4 is the UTF-8 form of the letter U+00E4. Read as single-byte characters it would become
    // two wrong ones.
    QVERIFY(writeIni("\xEF\xBB\xBF[7260]\n1.1.Descriptor=TCPIP::d\xC3\xA4q-rack-1::INSTR\n"));
    const QString typed = QString::fromUtf8("TCPIP::d\u00e4q-rack-2::INSTR");
    {
        zqtest_card card;
        zq5500fp_fcEnterAddress dialog(&card);
        dialog.loadDescriptors();
        QCOMPARE(dialog.rows[0]->descriptorBox->currentText(), QString::fromUtf8("TCPIP::d\u00e4q-rack-1::INSTR"));
        dialog.rows[0]->descriptorBox->setEditText(typed); // the test keyboard types ASCII only
        dialog.saveDescriptors(nullptr, nullptr);
    }
    QFile file(iniFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    // Looks at the raw bytes, because a reader would not show whether the mark is still there.
    // Without it the same bytes would be read as separate characters the next time.
    QVERIFY(saved.startsWith("\xEF\xBB\xBF"));
    QVERIFY2(saved.contains(typed.toUtf8()), saved.constData());

    // Read as a new run reads it: from the bytes on the disk.
    const QSettings settings(iniFile(), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("7260/1.1.Descriptor")).toString(), typed);
    QCOMPARE(settings.value(QStringLiteral("7260/1.2.Descriptor")).toString(),
             QString::fromUtf8("TCPIP::d\u00e4q-rack-1::INSTR"));
}

// The file is read up to its documented size and no further.
void tst_enteraddress::sizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("shown");
    // Both sizes are taken from the constant, so the test still meets the exact border if the
    // limit is changed.
    QTest::newRow("at the limit") << zq5500fp_STORED_FILE_LIMIT << "VXI0::7::INSTR";
    QTest::newRow("one byte beyond") << zq5500fp_STORED_FILE_LIMIT + 1 << defaultDescriptor;
}

void tst_enteraddress::sizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(QString, shown);
    // The last character begins a comment line that takes up the filling, so the size changes but
    // the entries do not.
    QByteArray content = "[7260]\n1.1.Descriptor=VXI0::7::INSTR\n;";
    // The text so far has 38 bytes and the line break needs one more, so size - 39 fillers bring
    // the file to exactly the wanted size.
    content += QByteArray(int(size) - content.size() - 1, 'x') + "\n";
    QCOMPARE(qint64(content.size()), size);
    QVERIFY(writeIni(content));
    zqtest_card card;
    zq5500fp_fcEnterAddress dialog(&card);
    dialog.loadDescriptors();
    // One byte too many and the file is not used at all: the default appears, though the entry at
    // its start could have been read.
    QCOMPARE(dialog.rows[0]->descriptorBox->currentText(), shown);
}

// Files that are no settings file of the panel's: a pipe, links to a device and to large or
// foreign files, a large file. Each reads as the defaults at once, and saving replaces what is at
// the path by a regular file of the entries, never writing through a link.
void tst_enteraddress::hostileFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("pipe") << "pipe";
    QTest::newRow("link to /dev/zero") << "link to /dev/zero";
    QTest::newRow("link to a large file") << "link to a large file";
    QTest::newRow("link to a settings file") << "link to a settings file";
    QTest::newRow("link to nothing") << "link to nothing";
    QTest::newRow("large file") << "large file";
}

void tst_enteraddress::hostileFile()
{
    QFETCH(QString, kind);
    QVERIFY(QDir().mkpath(m_dir->path() + QStringLiteral("/Tarvex")));
    const QString path = iniFile();
    const QString other = m_dir->path() + QStringLiteral("/other");
    // Its descriptor and card number differ from both the defaults and the child's own entry, so
    // the printed lines would show it if the link were followed.
    const QByteArray otherContent = "[7260]\n1.1.Descriptor=VXI0::5::INSTR\n1.FC_Number=5\n; the user's own file\n";
    const qint64 largeSize = 1100LL * 1000 * 1000; // sparse: it takes no room on the disk

    if (kind == QLatin1String("pipe")) {
        // Opening a pipe for reading normally blocks until something opens it for writing, which
        // nothing does here; a plain open in the dialog would never return.
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("link to /dev/zero")) {
        // Reading this device yields zeros without end, so a reader that waits for the end of the
        // file would go on until memory runs out.
        QVERIFY(QFileInfo(QStringLiteral("/dev/zero")).exists());
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == QLatin1String("link to a large file") || kind == QLatin1String("large file")) {
        // The same large file either stands at the settings path itself or beside it with a link
        // pointing to it.
        QFile large(kind == QLatin1String("large file") ? path : other);
        QVERIFY(large.open(QIODevice::WriteOnly));
        QVERIFY(large.resize(largeSize));
        large.close();
        if (kind != QLatin1String("large file"))
            QVERIFY(QFile::link(other, path));
    } else if (kind == QLatin1String("link to a settings file")) {
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(otherContent), qint64(otherContent.size()));
        file.close();
        QVERIFY(QFile::link(other, path));
    } else {
        // The link names a file that does not exist. Writing through it would create that file,
        // which the last check rules out.
        QVERIFY(QFile::link(other, path));
    }

    QProcessEnvironment env;
    env.insert(QStringLiteral("ALLUSERSPROFILE"), m_dir->path());
    const zqtest::ChildResult result = zqtest::runChild("loadSaveLoad", env, 20000);
    // The output is passed along as the failure message, since it is the only trace of how far the
    // child got.
    QVERIFY2(result.finished, qPrintable(result.output));
    QVERIFY2(!result.crashed, qPrintable(result.output));
    QCOMPARE(result.exitCode, zqtest::ChildReturned);
    // A link is not followed, not even to a settings file: another account may have planted it.
    QVERIFY2(result.output.contains(QStringLiteral("loaded ") + defaultDescriptor + QStringLiteral("|0\n")),
             qPrintable(result.output));
    QVERIFY2(result.output.contains(QStringLiteral("saved VXI0::3::INSTR|2\n")), qPrintable(result.output));
    QVERIFY2(
        result.output.contains(QStringLiteral("again VXI0::3::INSTR;") + defaultDescriptor + QStringLiteral("|2\n")),
        qPrintable(result.output));

    // The path now holds a regular file; what a link named is as it was.
    const QFileInfo saved(path);
    // Has to be asked separately: isFile() and size() look at what a link points to, so a link
    // that was left in place could pass the two checks that follow.
    QVERIFY(!saved.isSymLink());
    QVERIFY(saved.isFile());
    // The few entries take well under 1000 bytes, so this shows that the large file was replaced
    // and not merely overwritten at its start.
    QVERIFY(saved.size() < 1000);
    if (kind == QLatin1String("link to a large file"))
        QCOMPARE(QFileInfo(other).size(), largeSize);
    if (kind == QLatin1String("link to a settings file")) {
        QFile file(other);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compared byte for byte with its closing comment, since even a harmless rewrite through
        // the link would count as a change.
        QCOMPARE(file.readAll(), otherContent);
    }
    if (kind == QLatin1String("link to nothing"))
        QVERIFY(!QFileInfo::exists(other));
}

ZQ_TEST_MAIN(tst_enteraddress)
#include "tst_enteraddress.moc"
