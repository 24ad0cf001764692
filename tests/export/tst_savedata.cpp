// Saving the last acquisition as CSV from the panel, through the standard file dialog driven as a
// user does: the file read back holds every value of the acquisition and of the plot bit for bit,
// in demo mode, on a simulated card and on a desktop with a decimal comma; nothing to save before
// the first completion; saving while an acquisition runs saves the last completed one; the
// dialog's folder and name; a name typed without a suffix; names the system refuses.
#include "zqtest_save.h"

#include "boxanswerer.h"
#include "zqsim.h"
#include "zqtest.h"

#include "zq7260fp_dataControls.h"
#include "zq7260fp_dataOpener.h"
#include "zq7260fp_export.h"

#include "zq5500fp_app_messages.h"
#include "zq_resources.h"

#include <qwt_plot_curve.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <clocale>

namespace {

const QString SaveDataTitle = QStringLiteral("Zentrix 7260 SFP Save Data");

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_savedata : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void nothingToSaveYet();
    void roundTrip_data();
    void roundTrip();
    void saveWhileAcquiring();
    void dialogFolderAndName();
    void suffixAdded();
    void menuButton();
    void refusedNames_data();
    void refusedNames();

private:
    bool openDemo();
    // Ctrl+S on the panel, active again after any dialog before.
    void pressCtrlS();
    // Ctrl+S on the panel with the file dialog answered by path; false if no dialog was seen.
    bool saveWithKeys(const QString &path, zqtest::BoxAnswerer &answerer);

    zq7260_fc fc;
    QTemporaryDir home;
    std::unique_ptr<zqtest::TestPanel> panel;
};

void tst_savedata::initTestCase()
{
    zq_initResources();
    zq5500fp_setModelText(fc.modelText());
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QVERIFY(home.isValid());
    qputenv("HOME", QFile::encodeName(home.path()));
}

void tst_savedata::cleanup()
{
    panel.reset();
    zqsim::reset();
}

bool tst_savedata::openDemo()
{
    panel = zqtest::openDemoPanel(&fc);
    panel->show();
    return QTest::qWaitForWindowExposed(panel.get());
}

void tst_savedata::pressCtrlS()
{
    panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(panel.get()));
    QTest::keyClick(panel.get(), Qt::Key_S, Qt::ControlModifier);
}

bool tst_savedata::saveWithKeys(const QString &path, zqtest::BoxAnswerer &answerer)
{
    zqtest::answerFileDialog(answerer, path);
    pressCtrlS();
    if (!answerer.waitDone()) {
        qWarning("no file dialog answered (%d answers pending, active modal %s)", answerer.pending(),
                 QApplication::activeModalWidget() ? qPrintable(QApplication::activeModalWidget()->windowTitle())
                                                   : "none");
        return false;
    }
    return answerer.seen.last().className == QLatin1String("QFileDialog")
           && answerer.seen.last().title == SaveDataTitle;
}

void tst_savedata::nothingToSaveYet()
{
    QVERIFY(openDemo());
    zq7260fp_dataControls *data = panel->dataControls();
    // Every entry that saves is disabled; opening a saved acquisition, the setups' entries and the
    // start-up switch need no acquisition.
    QAction *const openAction = panel->dataOpener()->openAction;
    const QList<QAction *> always{openAction, data->saveSetupAction, data->openSetupAction, data->restoreSetupAction};
    for (QAction *action : always)
        QVERIFY2(data->saveMenu->actions().contains(action) && action->isEnabled(), qPrintable(action->text()));
    for (QAction *action : data->saveMenu->actions()) {
        if (!always.contains(action) && !action->isSeparator())
            QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
    }
    QVERIFY(data->restoreSetupAction->isCheckable());
    QVERIFY(!data->restoreSetupAction->isChecked());
    QVERIFY(data->saveButton->isEnabled());
    QSignalSpy triggered(data->saveDataAction, &QAction::triggered);
    pressCtrlS();
    QCOMPARE(triggered.count(), 0);
    QVERIFY(!QApplication::activeModalWidget());

    QVERIFY(zqtest::acquire(panel.get()));
    for (QAction *action : data->saveMenu->actions())
        QVERIFY2(action->isEnabled(), qPrintable(action->text()));
}

void tst_savedata::roundTrip_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QList<int>>("channels");
    QTest::addColumn<int>("trigger");
    QTest::addColumn<bool>("german");
    QTest::newRow("demo") << true << QList<int>{0, 2, 24, 25} << 0 << false;
    QTest::newRow("demo, decimal comma") << true << QList<int>{1, 7, 25} << 0 << true;
    QTest::newRow("simulated card, clock divider") << false << QList<int>{0, 3, 24, 25} << 0 << false;
    QTest::newRow("simulated card, software trigger") << false << QList<int>{5, 6, 23} << 2 << false;
    QTest::newRow("simulated card, decimal comma") << false << QList<int>{0, 1} << 0 << true;
}

void tst_savedata::roundTrip()
{
    QFETCH(bool, demo);
    QFETCH(QList<int>, channels);
    QFETCH(int, trigger);
    QFETCH(bool, german);

    const QByteArray cBefore = std::setlocale(LC_ALL, nullptr);
    const QLocale before;
    if (german) {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        std::setlocale(LC_ALL, "de_DE.UTF-8"); // checked in the CSV tests; Qt's locale is German anyway
    }
    auto restore = qScopeGuard([&]() {
        std::setlocale(LC_ALL, cBefore.constData());
        QLocale::setDefault(before);
    });

    if (demo) {
        QVERIFY(openDemo());
    } else {
        QVERIFY(zqtest::loadOneCard(QJsonObject{{"variant", "0x4000"}}));
        panel = zqtest::openPanel(&fc);
        QVERIFY(!panel->d_demo);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    }
    QVERIFY(zqtest::selectChannels(panel.get(), channels));
    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    QVERIFY(zqtest::selectTriggerSource(panel.get(), trigger));
    panel->daqPanel->scans->setValue(73);
    QTest::keyClick(panel->daqPanel->vrefCombo, Qt::Key_Down);
    QVERIFY(zqtest::clickButton(panel->daqPanel, "Close"));
    QVERIFY(zqtest::acquire(panel.get()));
    QCOMPARE(panel->lastAcquisition().scans, 73);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("round trip.csv");
    zqtest::BoxAnswerer answerer;
    QVERIFY(saveWithKeys(path, answerer));
    QCOMPARE(zqtest::filesIn(dir.path()), QStringList{"round trip.csv"});

    const QByteArray text = contents(path);
    const zqtest::Csv csv = zqtest::parseCsv(text);
    QCOMPARE(zqtest::differenceToRecord(csv, panel->lastAcquisition()), QString());
    QCOMPARE(zqtest::differenceToPlot(csv, panel.get()), QString());
    QCOMPARE(csv.comment("scans"), QString("73"));
    QCOMPARE(csv.comment("mode"), demo ? QString("demo") : QString());
    if (!demo)
        QCOMPARE(csv.comment("card number"), QString::number(zqtest::CardFc));
    QCOMPARE(csv.header.first(), trigger == 0 ? QString("Time [s]") : QString("Sample"));
    // Decimal points only: every cell of a row is a number read in the C locale's form.
    QVERIFY(!text.contains(";"));
    if (german)
        QVERIFY(text.contains("."));
}

// The file holds the acquisition that had completed when the user asked, not the one running.
void tst_savedata::saveWhileAcquiring()
{
    QVERIFY(openDemo());
    panel->daqPanel->scans->setValue(30);
    QVERIFY(zqtest::acquire(panel.get()));
    const zq7260fp_daqRecord first = panel->lastAcquisition();
    panel->daqPanel->scans->setValue(60);
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->stop();
    QCOMPARE(panel->daqState, 1);

    zq7260fp_dataControls *data = panel->dataControls();
    QVERIFY(data->saveDataAction->isEnabled());
    QVERIFY(!data->savePictureAction->isEnabled()); // the plot is empty while it runs
    QVERIFY(!data->printAction->isEnabled());
    QVERIFY(!data->copyPictureAction->isEnabled());

    QTemporaryDir dir;
    const QString path = dir.filePath("during.csv");
    zqtest::BoxAnswerer answerer;
    QVERIFY(saveWithKeys(path, answerer));
    const zqtest::Csv csv = zqtest::readCsv(path);
    QCOMPARE(csv.comment("scans"), QString("30"));
    QCOMPARE(zqtest::differenceToRecord(csv, first), QString());
    QCOMPARE(panel->daqState, 1);
    QVERIFY(panel->startContButton->isChecked());
}

// The dialog opens in the home folder with a name of the acquisition's start, then in the folder
// last saved to; cancelling writes nothing.
void tst_savedata::dialogFolderAndName()
{
    QVERIFY(openDemo());
    QVERIFY(zqtest::acquire(panel.get()));
    QString folderSeen;
    QString nameSeen;
    zqtest::BoxAnswerer answerer;
    answerer.act([&](QWidget *widget) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        QVERIFY(dialog);
        folderSeen = dialog->directory().absolutePath();
        nameSeen = dialog->findChild<QLineEdit *>("fileNameEdit")->text();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    pressCtrlS();
    QVERIFY(answerer.waitDone());
    QCOMPARE(folderSeen, QDir(home.path()).absolutePath());
    QCOMPARE(nameSeen, zq7260fp_export::baseName(panel->lastAcquisition().started) + ".csv");
    QVERIFY(nameSeen.contains(QRegularExpression("^zq7260-\\d{8}-\\d{6}\\.csv$")));
    QCOMPARE(zqtest::filesIn(home.path()), QStringList());

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    QVERIFY(saveWithKeys(dir.filePath("sub/one.csv"), answerer));
    QCOMPARE(panel->dataControls()->folder(), QDir(dir.filePath("sub")).absolutePath());
    answerer.act([&](QWidget *widget) {
        folderSeen = qobject_cast<QFileDialog *>(widget)->directory().absolutePath();
        QTest::keyClick(widget, Qt::Key_Escape);
    });
    pressCtrlS();
    QVERIFY(answerer.waitDone());
    QCOMPARE(folderSeen, QDir(dir.filePath("sub")).absolutePath());
}

// "name" becomes "name.csv"; the dialog did not ask about that name, so the panel does.
void tst_savedata::suffixAdded()
{
    QVERIFY(openDemo());
    QVERIFY(zqtest::acquire(panel.get()));
    QTemporaryDir dir;
    zqtest::BoxAnswerer answerer;
    QVERIFY(saveWithKeys(dir.filePath("name"), answerer));
    QCOMPARE(zqtest::filesIn(dir.path()), QStringList{"name.csv"});
    QFile file(dir.filePath("name.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("earlier");
    file.close();

    zqtest::answerFileDialog(answerer, dir.filePath("name"));
    answerer.answer("No");
    pressCtrlS();
    QVERIFY(answerer.waitDone());
    QCOMPARE(answerer.seen.last().text,
             QString("%1 already exists.\nDo you want to replace it?").arg(dir.filePath("name.csv")));
    QCOMPARE(answerer.seen.last().defaultButton, QString("No"));
    QCOMPARE(contents(dir.filePath("name.csv")), QByteArray("earlier"));

    zqtest::answerFileDialog(answerer, dir.filePath("name"));
    answerer.answer("Yes");
    pressCtrlS();
    QVERIFY(answerer.waitDone());
    QCOMPARE(zqtest::differenceToRecord(zqtest::readCsv(dir.filePath("name.csv")), panel->lastAcquisition()),
             QString());
}

// The "Save..." button opens its menu; "Save Data..." in it saves.
void tst_savedata::menuButton()
{
    QVERIFY(openDemo());
    QVERIFY(zqtest::acquire(panel.get()));
    QTemporaryDir dir;
    zqtest::BoxAnswerer answerer;
    zqtest::answerFileDialog(answerer, dir.filePath("menu.csv"));
    QStringList entries;
    QTimer::singleShot(0, this, [&]() {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        for (QAction *action : menu->actions())
            entries.append(action->text()
                           + (action->shortcut().isEmpty() ? QString() : "\t" + action->shortcut().toString()));
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseClick(panel->dataControls()->saveButton, Qt::LeftButton);
    QVERIFY(answerer.waitDone());
    QCOMPARE(entries, QStringList({"Save Data...	Ctrl+S", "Save Picture...", "Print...", "Copy Picture",
                                   "Save Spectrum...", "", "Open Data...	Ctrl+O", "", "Save Setup...",
                                   "Open Setup...", "Restore the last setup at start"}));
    QCOMPARE(zqtest::differenceToRecord(zqtest::readCsv(dir.filePath("menu.csv")), panel->lastAcquisition()),
             QString());
}

void tst_savedata::refusedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("link") << "link.csv"
                          << "it is a link, and files are not written through links";
    QTest::newRow("folder gone") << "gone/a.csv"
                                 << "No such file or directory";
}

// One message naming the file and the reason; nothing written, the panel goes on. (A name longer
// than the file system takes is refused by the dialog itself; the writer's own refusal is
// tested with the CSV format.)
void tst_savedata::refusedNames()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QVERIFY(openDemo());
    QVERIFY(zqtest::acquire(panel.get()));
    QTemporaryDir dir;
    QVERIFY(QFile::link(dir.filePath("target.csv"), dir.filePath("link.csv")));
    QVERIFY(QDir(dir.path()).mkdir("gone"));
    const QStringList before = zqtest::filesIn(dir.path());

    zqtest::BoxAnswerer answerer;
    zqtest::answerFileDialog(answerer, dir.filePath(name));
    answerer.answer("OK");
    // The folder goes away while the dialog is open.
    QTimer::singleShot(0, this, [&]() {
        if (name == "gone/a.csv")
            QDir(dir.filePath("gone")).removeRecursively();
    });
    pressCtrlS();
    QVERIFY(answerer.waitDone());
    const zqtest::BoxAnswerer::Seen box = answerer.seen.last();
    QCOMPARE(box.title, QString("Zentrix 7260 SFP Warning message"));
    QCOMPARE(box.text, QString("The file %1 could not be written: %2.").arg(dir.filePath(name), reason));
    QCOMPARE(zqtest::filesIn(dir.path()), before);
    QVERIFY(!QFileInfo::exists(dir.filePath("target.csv")));
    QVERIFY(zqtest::acquire(panel.get()));
}

ZQ_TEST_MAIN(tst_savedata)
#include "tst_savedata.moc"
