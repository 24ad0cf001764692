// The history of the run, opened files and the reference together, on the real panel in demo
// mode: an acquisition browsed with Alt+Left and Alt+Right is the one on show, saved by "Save
// Data..." and named in the window title, until a start returns to live data; an opened file (CSV
// or HDF5) stays in the history behind later live acquisitions; "Use File as Reference..." in the
// plot's menu pins a file read as "Open Data..." reads it, with its messages; the opened
// acquisition on show is pinned by "Use as Reference".
#include "zqtest_data.h"
#include "zqtest_save.h"

#include "boxanswerer.h"
#include "zqtest.h"

#include "zq7260fp_acquisitionHistory.h"
#include "zq7260fp_dataControls.h"
#include "zq7260fp_dataOpener.h"
#include "zq7260fp_export.h"
#include "zq7260fp_hdf5Recording.h"
#include "zq7260fp_historyControls.h"
#include "zq7260fp_plotTools.h"
#include "zq7260fp_plotView.h"
#include "zq7260fp_referenceCurves.h"

#include "zq5500fp_app_messages.h"
#include "zq_resources.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The acquisition saved at path as CSV or, by its suffix, as an HDF5 file; false with a warning.
bool saveFile(const QString &path, const zq7260fp_daqRecord &record)
{
    QString error;
    const bool saved = path.endsWith(QLatin1String(".h5"))
                           ? zq7260fp_hdf5Recording::save(path, record, QString(), 0, &error)
                           : zq7260fp_export::saveCsv(path, record, &error);
    if (!saved)
        qWarning("%s", qPrintable(error));
    return saved;
}

} // namespace

class tst_openhistory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void browsedIsShown();
    void openedStaysInHistory_data();
    void openedStaysInHistory();
    void fileAsReference_data();
    void fileAsReference();
    void openedAsReference();

private:
    void pressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    [[nodiscard]] bool acquireScans(int scans);
    zq7260fp_historyControls *history() const { return panel->historyControls(); }
    QAction *fileReferenceAction() const { return panel->dataOpener()->referenceAction; }

    zq7260_fc fc;
    QTemporaryDir home;
    std::unique_ptr<zqtest::TestPanel> panel;
    QString liveTitle;
};

void tst_openhistory::initTestCase()
{
    zq_initResources();
    zq5500fp_setModelText(fc.modelText());
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QVERIFY(home.isValid());
    qputenv("HOME", QFile::encodeName(home.path()));
}

void tst_openhistory::init()
{
    panel = zqtest::openDemoPanel(&fc);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    liveTitle = panel->windowTitle();
}

void tst_openhistory::cleanup()
{
    panel.reset();
}

void tst_openhistory::pressKey(int key, Qt::KeyboardModifiers modifiers)
{
    // A dialog closed before may still count as the active window offscreen.
    QApplication::setActiveWindow(panel.get());
    QVERIFY(QTest::qWaitForWindowActive(panel.get()));
    QTest::keyClick(panel.get(), Qt::Key(key), modifiers);
}

bool tst_openhistory::acquireScans(int scans)
{
    panel->daqPanel->scans->setValue(scans);
    return zqtest::acquire(panel.get());
}

// Three acquisitions, the first browsed to: it is the acquisition on show, what Save Data
// writes, and the title names it; a start takes the title back.
void tst_openhistory::browsedIsShown()
{
    QVector<zq7260fp_daqRecord> done;
    for (const int scans : {30, 40, 50}) {
        QVERIFY(acquireScans(scans));
        done.append(panel->lastAcquisition());
    }
    pressKey(Qt::Key_Left, Qt::AltModifier);
    pressKey(Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(history()->shownIndex(), 0);
    QVERIFY(panel->showsOtherAcquisition());
    QCOMPARE(panel->shownAcquisition().sequence, done[0].sequence);
    QCOMPARE(panel->shownAcquisition().values, done[0].values);
    const QString title = history()->history().at(0).title;
    QVERIFY2(title.startsWith(QStringLiteral("Acquisition %1, ").arg(done[0].sequence)), qPrintable(title));
    QCOMPARE(panel->shownTitle(), title);
    QCOMPARE(panel->windowTitle(), title + QStringLiteral(" - ") + liveTitle);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("browsed.csv"));
    zqtest::BoxAnswerer answerer;
    zqtest::answerFileDialog(answerer, path);
    panel->dataControls()->saveDataAction->trigger();
    QVERIFY(answerer.waitDone());
    QCOMPARE(contents(path), zq7260fp_export::csv(done[0]));
    QVERIFY(answerer.failures().isEmpty());

    // Forward to the newest: that one, named.
    pressKey(Qt::Key_Right, Qt::AltModifier);
    pressKey(Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(panel->shownAcquisition().sequence, done[2].sequence);
    QCOMPARE(panel->windowTitle(), history()->history().at(2).title + QStringLiteral(" - ") + liveTitle);

    // The next acquisition returns to live data and its title.
    QVERIFY(acquireScans(20));
    QVERIFY(!panel->showsOtherAcquisition());
    QVERIFY(!history()->isBrowsing());
    QCOMPARE(panel->windowTitle(), liveTitle);
    QCOMPARE(panel->shownAcquisition().scans, 20);
}

void tst_openhistory::openedStaysInHistory_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("CSV") << "opened.csv";
    QTest::newRow("HDF5") << "opened.h5";
}

// One live acquisition, a file opened, two more live ones: Alt+Left twice reaches the file's.
void tst_openhistory::openedStaysInHistory()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const zq7260fp_daqRecord record = zqtest::dataAcquisition(5, 4, 120);
    QVERIFY(saveFile(path, record));

    QVERIFY(acquireScans(30));
    QString error;
    QVERIFY2(panel->dataOpener()->open(path, &error), qPrintable(error));
    QCOMPARE(history()->history().count(), 2);
    QCOMPARE(history()->label()->text(), QStringLiteral("History 2 of 2: ") + name);
    const QByteArray opened = zq7260fp_export::csv(panel->shownAcquisition());
    QVERIFY(acquireScans(40));
    QVERIFY(acquireScans(50));
    QVERIFY(!panel->showsOtherAcquisition());

    pressKey(Qt::Key_Left, Qt::AltModifier);
    pressKey(Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(history()->shownIndex(), 1);
    QCOMPARE(history()->label()->text(), QStringLiteral("History 2 of 4: ") + name);
    QCOMPARE(panel->windowTitle(), name + QStringLiteral(" - ") + liveTitle);
    QCOMPARE(zq7260fp_export::csv(panel->shownAcquisition()), opened);
    QCOMPARE(panel->shownAcquisition().values, record.values);
    QCOMPARE(zqtest::yValues(panel->plotCurves().at(0)),
             QVector<double>(record.channelValues(0), record.channelValues(0) + record.scans));
    // Opened again, it is shown where it is kept rather than kept twice.
    QVERIFY2(panel->dataOpener()->open(path, &error), qPrintable(error));
    QCOMPARE(history()->history().count(), 4);
    QCOMPARE(history()->shownIndex(), 1);
}

void tst_openhistory::fileAsReference_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("text"); // written as it is; empty: the acquisition saved
    QTest::newRow("CSV") << "reference.csv" << QByteArray();
    QTest::newRow("HDF5") << "reference.h5" << QByteArray();
    QTest::newRow("bad CSV") << "bad.csv" << QByteArray("a,b\n1,2\n3\n");
    QTest::newRow("not HDF5") << "bad.h5" << QByteArray("Time [s],Ch 1 [V]\n0,1\n");
}

// "Use File as Reference..." follows "Use as Reference" in the plot's menu; the file picked in its
// dialog is read as Open Data reads it, and pinned; the plot keeps the live acquisition. A file
// that cannot be read is told in one box with Open Data's message.
void tst_openhistory::fileAsReference()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    const QList<QAction *> menu = panel->plotTools->view()->menuActions();
    const int at = menu.indexOf(history()->useAsReferenceAction());
    QVERIFY(at >= 0);
    QCOMPARE(menu.value(at + 1), fileReferenceAction());
    QCOMPARE(fileReferenceAction()->text(), QStringLiteral("Use File as Reference..."));
    QVERIFY(panel->actions().contains(fileReferenceAction()));

    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    // The reference's Gnd and Vref pair with the live acquisition's.
    const zq7260fp_daqRecord record = zqtest::dataAcquisition(3, 2, 100);
    if (text.isEmpty()) {
        QVERIFY(saveFile(path, record));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QVERIFY(zqtest::selectChannels(panel.get(), {0, 24, 25}));
    QVERIFY(acquireScans(100));
    const zq7260fp_daqRecord live = panel->lastAcquisition();
    // The message Open Data gives, from a panel of its own (opening changes what it shows).
    QString openError;
    const bool opens = zqtest::openDemoPanel(&fc)->dataOpener()->open(path, &openError);
    QCOMPARE(opens, text.isEmpty());

    zqtest::BoxAnswerer answerer;
    zqtest::answerFileDialog(answerer, path);
    if (!opens)
        answerer.answer(QStringLiteral("OK"));
    fileReferenceAction()->trigger();
    QVERIFY(answerer.waitDone());
    QVERIFY(answerer.failures().isEmpty());
    QCOMPARE(answerer.seen.first().title, QStringLiteral("Zentrix 7260 SFP Use File as Reference"));
    QVERIFY(!panel->showsOtherAcquisition());
    QCOMPARE(panel->shownAcquisition().values, live.values);
    if (!opens) {
        QCOMPARE(answerer.seen.size(), 2);
        QCOMPARE(answerer.seen.last().text, openError);
        QVERIFY(history()->history().reference() == nullptr);
        QVERIFY(history()->referenceCurves()->curves().isEmpty());
        return;
    }
    QCOMPARE(answerer.seen.size(), 1);
    const zq7260fp_acquisitionHistory::Entry *reference = history()->history().reference();
    QVERIFY(reference);
    QCOMPARE(reference->title, name);
    QCOMPARE(reference->record.channels, record.channels);
    QCOMPARE(reference->record.values, record.values);
    QCOMPARE(history()->label()->text(), QStringLiteral("Reference: ") + name);
    QCOMPARE(history()->referenceCurves()->curves().size(), 2);
    QVERIFY(history()->clearReferenceAction()->isEnabled());
}

// An opened acquisition on show is what "Use as Reference" pins, named by its file.
void tst_openhistory::openedAsReference()
{
    QVERIFY(zqtest::selectChannels(panel.get(), {1, 4, 24}));
    QVERIFY(acquireScans(30));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("opened.csv"));
    const zq7260fp_daqRecord record = zqtest::dataAcquisition(5, 4, 120);
    QVERIFY(saveFile(path, record));
    QString error;
    QVERIFY2(panel->dataOpener()->open(path, &error), qPrintable(error));
    QVERIFY(history()->useAsReferenceAction()->isEnabled());
    history()->useAsReferenceAction()->trigger();
    const zq7260fp_acquisitionHistory::Entry *reference = history()->history().reference();
    QVERIFY(reference);
    QCOMPARE(reference->title, QStringLiteral("opened.csv"));
    QCOMPARE(reference->record.values, record.values);
    QVERIFY(history()->label()->text().endsWith(QStringLiteral("Reference: opened.csv")));
    // The next live acquisition is drawn against it: its Ch 5 and Gnd pair with the file's.
    QVERIFY(acquireScans(120));
    QCOMPARE(record.channels.mid(0, 3), (QVector<int>{4, 9, 24}));
    QCOMPARE(history()->referenceCurves()->curves().size(), 2);
    QCOMPARE(history()->history().reference()->title, QStringLiteral("opened.csv"));
}

QTEST_MAIN(tst_openhistory)
#include "tst_openhistory.moc"
