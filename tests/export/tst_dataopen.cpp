// Opening saved acquisitions in the panel: what the panel saved (CSV, HDF5, a recording of
// several) opens with Ctrl+O through the standard file dialog and is plotted bit for bit as it was
// acquired, with the statistics, and saves again to the same file; a recording is stepped through
// with PgUp, PgDn and the slider; the next acquisition takes the plot back to live data; a file
// dropped on the window opens, and a bad one is told in one box; the file named on the command
// line starts the panel in demo mode without the connection question.
#include "zqtest_data.h"
#include "zqtest_save.h"

#include "boxanswerer.h"
#include "zqtest.h"

#include "zq7260fp_dataControls.h"
#include "zq7260fp_dataOpener.h"
#include "zq7260fp_export.h"
#include "zq7260fp_plotTools.h"
#include "zq7260fp_recorder.h"
#include "zq7260fp_startup.h"

#include "zq5500fp_app_messages.h"
#include "zq_resources.h"

#include <qwt_plot_curve.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QSplashScreen>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// A file that cannot be opened comes back as an empty array, the same as an empty file, so callers
// compare the result with expected bytes. No text mode is set, so line endings are compared as
// they are stored.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Empty when the plot's curves are the record's channels, x and y, bit for bit.
QString plotDifference(const zq7260fp_plotWidget *plot, const zq7260fp_daqRecord &record)
{
    const zq7260fp_plotWidget::Curves curves = plot->curves();
    // The loop runs over every curve slot, not just the record's channels, so that a curve left
    // over from an earlier plot with more channels is noticed too.
    for (int k = 0; k < zq7260fp_plotWidget::MaxCurves; ++k) {
        const QwtPlotCurve *curve = curves[k];
        const bool inRecord = k < record.channelCount();
        if (!inRecord) {
            // Slots beyond the record may be null or hold a hidden curve; only a visible one
            // counts as a difference.
            if (curve && curve->isVisible())
                return QStringLiteral("curve %1 is shown beyond the record's channels").arg(k);
            continue;
        }
        if (!curve || !curve->isVisible())
            return QStringLiteral("no curve %1").arg(k);
        // The title ties slot k to channels[k]. Two channels that swapped places are reported here
        // before their values are looked at.
        if (curve->title().text() != zq7260fp_daqRecord::channelName(record.channels[k]))
            return QStringLiteral("curve %1 is titled %2").arg(k).arg(curve->title().text());
        const QVector<double> x = zqtest::xValues(curve);
        const QVector<double> y = zqtest::yValues(curve);
        // The sizes are settled before the loop below indexes x and y up to record.scans.
        if (x.size() != record.scans || y.size() != record.scans)
            return QStringLiteral("curve %1 has %2 points, the record %3 scans").arg(k).arg(y.size()).arg(record.scans);
        const double *values = record.channelValues(k);
        // Bits are compared because == on doubles is not strict enough: it takes 0.0 and -0.0 as
        // equal, and a NaN as different from itself.
        for (int j = 0; j < record.scans; ++j)
            if (!zqtest::sameBits(x[j], record.x(j)) || !zqtest::sameBits(y[j], values[j]))
                return QStringLiteral("curve %1 differs at scan %2").arg(k).arg(j);
    }
    return QString();
}

} // namespace

// The tests that use the shared panel begin with openDemo(), which makes the panel and notes its
// title; pressKey(), the dialog helpers and recordThree() dereference that panel and so need it
// first. cleanup() destroys it after each test. The command line tests leave it null and own their
// window themselves. Qt Test runs the private slots as tests, feeding each from the slot of the
// same name ending in _data if there is one; helpers belong in the plain private section.
class tst_dataopen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void roundTrip_data();
    void roundTrip();
    void recording();
    void commandLineProgramFiles();
    void otherProgram();
    void notWhileAcquiring();
    void dropped();
    void droppedBadFile();
    void commandLine();
    void commandLineBadFile();
    void fileArgument_data();
    void fileArgument();
    void twoFilesRefused();

private:
    bool openDemo();
    void pressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Ctrl+O with the file dialog answered by path; false if no open dialog was seen.
    bool openWithKeys(const QString &path, zqtest::BoxAnswerer &answerer);
    bool saveWithKeys(const QString &path, zqtest::BoxAnswerer &answerer);
    // The panel's record of three acquisitions recorded to one HDF5 file at path.
    bool recordThree(const QString &path, QVector<zq7260fp_daqRecord> *records);
    // accepted ends up false when the target already turns down the drag, in which case no drop is
    // sent.
    void drop(QWidget *target, const QString &path, bool *accepted);

    // One object serves all panels. It is declared before panel, so it is destroyed after it.
    zq7260_fc fc;
    QTemporaryDir home;
    std::unique_ptr<zqtest::TestPanel> panel;
    // The window title before a file is opened. With a file on show the title is expected to be
    // the file name, " - " and this text.
    QString liveTitle;
};

void tst_dataopen::initTestCase()
{
    zq_initResources();
    zq5500fp_setModelText(fc.modelText());
    // The tests need Qt's own dialog widgets: openWithKeys() looks for the class name QFileDialog,
    // and a dialog of the platform is not a widget that can be filled in from here.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QVERIFY(home.isValid());
    // Set before the first panel is made, so that code looking up HOME finds a temporary directory
    // rather than the home of whoever runs the tests.
    qputenv("HOME", QFile::encodeName(home.path()));
}

// Qt Test calls this after each test and each data row, failed ones included, so no panel is
// carried into the next. Resetting a null pointer does nothing, which suits the tests that never
// open the shared panel.
void tst_dataopen::cleanup()
{
    panel.reset();
}

bool tst_dataopen::openDemo()
{
    panel = zqtest::openDemoPanel(&fc);
    panel->show();
    // This has to be read before a file is opened, since opening one changes the title.
    liveTitle = panel->windowTitle();
    return QTest::qWaitForWindowExposed(panel.get());
}

// QVERIFY returns without a value, so this helper must stay void. If it fails here, the test is
// marked as failed but only this helper is left: the caller runs on.
void tst_dataopen::pressKey(int key, Qt::KeyboardModifiers modifiers)
{
    // A dialog closed before may still count as the active window offscreen.
    QApplication::setActiveWindow(panel.get());
    QVERIFY(QTest::qWaitForWindowActive(panel.get()));
    QTest::keyClick(panel.get(), Qt::Key(key), modifiers);
}

bool tst_dataopen::openWithKeys(const QString &path, zqtest::BoxAnswerer &answerer)
{
    // The answer is prepared before the key press, because a dialog run modally by the shortcut
    // would keep keyClick() from returning until something closes it.
    zqtest::answerFileDialog(answerer, path);
    pressKey(Qt::Key_O, Qt::ControlModifier);
    // The order matters: seen.last() must not be called on an empty list, so it is reached only
    // after waitDone() has succeeded. The title tells the open dialog from the save dialog, which
    // is answered in the same way.
    return answerer.waitDone() && answerer.seen.last().className == QLatin1String("QFileDialog")
           && answerer.seen.last().title == QLatin1String("Zentrix 7260 SFP Open Data");
}

bool tst_dataopen::saveWithKeys(const QString &path, zqtest::BoxAnswerer &answerer)
{
    zqtest::answerFileDialog(answerer, path);
    pressKey(Qt::Key_S, Qt::ControlModifier);
    return answerer.waitDone() && answerer.seen.last().title == QLatin1String("Zentrix 7260 SFP Save Data");
}

// Each file format is run with both trigger choices, and the channel lists differ in length and
// have gaps, so a reader that numbers channels by column instead of by name would be caught by the
// curve titles.
void tst_dataopen::roundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("channels");
    QTest::addColumn<int>("trigger");
    QTest::newRow("CSV, clock divider") << "acquisition.csv" << QList<int>{0, 2, 24, 25} << 0;
    QTest::newRow("CSV, software trigger") << "acquisition.csv" << QList<int>{5, 6, 23} << 2;
    QTest::newRow("HDF5, clock divider") << "acquisition.h5" << QList<int>{1, 7, 25} << 0;
    QTest::newRow("HDF5, software trigger") << "acquisition.h5" << QList<int>{3} << 2;
}

void tst_dataopen::roundTrip()
{
    QFETCH(QString, name);
    QFETCH(QList<int>, channels);
    QFETCH(int, trigger);
    QVERIFY(openDemo());
    QVERIFY(zqtest::selectChannels(panel.get(), channels));
    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    QVERIFY(zqtest::selectTriggerSource(panel.get(), trigger));
    panel->daqPanel->scans->setValue(57);
    QVERIFY(zqtest::clickButton(panel->daqPanel, "Close"));
    QVERIFY(zqtest::acquire(panel.get()));
    // A copy, not a reference: the panel's last acquisition is replaced twice below, while this
    // one stays the yardstick.
    const zq7260fp_daqRecord acquired = panel->lastAcquisition();

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    zqtest::BoxAnswerer answerer;
    QVERIFY(saveWithKeys(path, answerer));
    // Another acquisition on show, so that what the plot shows next comes from the file.
    QVERIFY(zqtest::acquire(panel.get()));
    // The second acquisition must differ from the first in its first value or its start time. If
    // both were the same, the plot check below would pass even if the file had never been loaded.
    QVERIFY(!zqtest::sameBits(panel->lastAcquisition().values.value(0), acquired.values.value(0))
            || panel->lastAcquisition().started != acquired.started);

    QVERIFY(openWithKeys(path, answerer));
    QVERIFY(panel->showsOtherAcquisition());
    QCOMPARE(panel->windowTitle(), name + QStringLiteral(" - ") + liveTitle);
    QCOMPARE(plotDifference(panel->plot, acquired), QString());
    QCOMPARE(panel->plotTools->statistics().size(), acquired.channelCount());
    // Comparing the CSV text covers whatever the export writes besides the curves, which
    // plotDifference() does not look at.
    QCOMPARE(zq7260fp_export::csv(panel->shownAcquisition()), zq7260fp_export::csv(acquired));
    // The browser bar goes by the kind of file here, not by the count: it is shown for an HDF5
    // file holding a single acquisition and stays hidden for CSV.
    QCOMPARE(panel->dataOpener()->browser->isVisible(), name.endsWith(QLatin1String(".h5")));

    // Saved again from the plot, it is the same file.
    const QString again = dir.filePath(QStringLiteral("again.csv"));
    // The second save is CSV in the HDF5 rows as well, so there it also checks that nothing the
    // CSV needs was lost on the way through HDF5.
    QVERIFY(saveWithKeys(again, answerer));
    QCOMPARE(contents(again), zq7260fp_export::csv(acquired));

    // The card's next acquisition takes the plot and the title back.
    QVERIFY(zqtest::acquire(panel.get()));
    QVERIFY(!panel->showsOtherAcquisition());
    QCOMPARE(panel->windowTitle(), liveTitle);
    QVERIFY(!panel->dataOpener()->browser->isVisible());
    QCOMPARE(plotDifference(panel->plot, panel->lastAcquisition()), QString());
    // The one answerer has served all three dialogs, so this last check covers them together.
    QVERIFY(answerer.failures().isEmpty());
}

bool tst_dataopen::recordThree(const QString &path, QVector<zq7260fp_daqRecord> *records)
{
    zq7260fp_recorder *recorder = panel->dataControls()->recorder();
    QString error;
    // The error is printed and false returned because QVERIFY cannot be used in a function that
    // returns a value.
    if (!recorder->startFile(path, QString(), &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    for (int n = 0; n < 3; ++n) {
        // The acquisitions get 20, 30 and 40 scans. With different lengths, showing the wrong one
        // is caught by the point count alone.
        panel->daqPanel->scans->setValue(20 + 10 * n);
        if (!zqtest::acquire(panel.get()))
            return false;
        records->append(panel->lastAcquisition());
    }
    recorder->stop();
    // The recorder must be idle before its count is read here and before the caller opens the
    // file.
    recorder->waitIdle(-1);
    return recorder->writtenCount() == 3;
}

void tst_dataopen::recording()
{
    QVERIFY(openDemo());
    QVERIFY(zqtest::selectChannels(panel.get(), {0, 4, 25}));
    QVERIFY(zqtest::clickButton(panel->daqPanel, "Close"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.h5"));
    QVector<zq7260fp_daqRecord> records;
    QVERIFY(recordThree(path, &records));

    zqtest::BoxAnswerer answerer;
    QVERIFY(openWithKeys(path, answerer));
    zq7260fp_dataOpener *opener = panel->dataOpener();
    QCOMPARE(opener->acquisitions(), 3);
    QVERIFY(opener->browser->isVisible());
    // Label and slider count from 1, current() and records from 0. After one PgDn, current() is 1,
    // the slider stands at 2 and the label reads "Acquisition 2 of 3".
    QCOMPARE(opener->browserLabel->text(), QStringLiteral("Acquisition 1 of 3"));
    QCOMPARE(plotDifference(panel->plot, records[0]), QString());
    QCOMPARE(panel->windowTitle(), QStringLiteral("run.h5 - ") + liveTitle);

    pressKey(Qt::Key_PageDown);
    QCOMPARE(opener->current(), 1);
    QCOMPARE(opener->slider->value(), 2);
    QCOMPARE(opener->browserLabel->text(), QStringLiteral("Acquisition 2 of 3"));
    QCOMPARE(plotDifference(panel->plot, records[1]), QString());
    QCOMPARE(panel->plotTools->statistics().size(), 3);

    // Moving the slider by code must change the plot just as the keys do; value 3 is records[2].
    opener->slider->setValue(3);
    QCOMPARE(plotDifference(panel->plot, records[2]), QString());
    QVERIFY(!opener->nextAction->isEnabled());
    pressKey(Qt::Key_PageDown); // beyond the last: it stays
    QCOMPARE(opener->current(), 2);
    // Two steps back from index 2 reach index 0, where the previous action has to be disabled.
    pressKey(Qt::Key_PageUp);
    pressKey(Qt::Key_PageUp);
    QCOMPARE(opener->current(), 0);
    QCOMPARE(plotDifference(panel->plot, records[0]), QString());
    QVERIFY(!opener->previousAction->isEnabled());

    // The acquisition shown is what is saved.
    pressKey(Qt::Key_PageDown);
    const QString saved = dir.filePath(QStringLiteral("second.csv"));
    QVERIFY(saveWithKeys(saved, answerer));
    // The expected text is that of the second record, so a save that took the first acquisition of
    // the file or the last one acquired would fail.
    QCOMPARE(contents(saved), zq7260fp_export::csv(records[1]));
    QVERIFY(answerer.failures().isEmpty());
}

// What zq7260 writes opens too: its CSV file reads back to a record that writes the very same
// file, and each acquisition of its HDF5 recording is what h5py reads there, bit for bit; the
// plot shows them.
void tst_dataopen::commandLineProgramFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString csvPath = dir.filePath(QStringLiteral("cli.csv"));
    const QString h5Path = dir.filePath(QStringLiteral("cli.h5"));
    // True only if the program ends by itself within 60 seconds with exit code 0. A program that
    // could not be started gives false too, as waitForFinished() then fails.
    const auto run = [](const QStringList &arguments) {
        QProcess process;
        process.start(QStringLiteral(ZQ7260_EXE), arguments);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
               && process.exitCode() == 0;
    };
    QVERIFY(run({"--demo", "-c", "channels=1-3,Vref:scans=50:trigger=software", "-o", csvPath, "-q"}));
    QVERIFY(run({"--demo", "-c", "channels=2,Gnd:scans=40", "--acquisitions", "3", "-o", h5Path, "-q"}));

    QVERIFY(openDemo());
    QString error;
    QVERIFY2(panel->dataOpener()->open(csvPath, &error), qPrintable(error));
    QCOMPARE(zq7260fp_export::csv(panel->shownAcquisition()), contents(csvPath));
    // The command line counts channels from 1, the record from 0: "1-3" becomes 0, 1, 2, and Vref
    // is 25.
    QCOMPARE(panel->shownAcquisition().channels, (QVector<int>{0, 1, 2, 25}));
    QCOMPARE(plotDifference(panel->plot, panel->shownAcquisition()), QString());

    // The file is read a second time by a route apart from the panel's opener, so an error in the
    // opener cannot hide by being on both sides of the comparison.
    const QJsonObject file = zqtest::readRecording(h5Path, false, &error);
    QVERIFY2(!file.isEmpty(), qPrintable(error));
    const QJsonArray groups = file.value(QLatin1String("acquisitions")).toArray();
    QCOMPARE(groups.size(), 3);
    QVERIFY2(panel->dataOpener()->open(h5Path, &error), qPrintable(error));
    QCOMPARE(panel->dataOpener()->acquisitions(), 3);
    for (int i = 0; i < 3; ++i) {
        // Opening must show the first acquisition by itself, so showAcquisition() is called only
        // from the second on. The last argument of compareAcquisition() counts from 1, hence i +
        // 1.
        if (i > 0)
            QVERIFY(panel->dataOpener()->showAcquisition(i));
        const zq7260fp_daqRecord &shown = panel->shownAcquisition();
        const QString why = zqtest::compareAcquisition(groups.at(i).toObject(), shown, i + 1);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QCOMPARE(plotDifference(panel->plot, shown), QString());
    }
}

// A plain table with a header row and none of the panel's own details must open as well, each
// column becoming a curve.
void tst_dataopen::otherProgram()
{
    QVERIFY(openDemo());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logger.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // These decimals are exact in binary, so the comparisons below can ask for equality without
    // any rounding.
    file.write("pressure,temperature\n1.5,20.25\n1.75,20.5\n2,20.125\n");
    // Closing writes out the buffered text; before that the opener might find the file incomplete.
    file.close();
    QString error;
    QVERIFY2(panel->dataOpener()->open(path, &error), qPrintable(error));
    QCOMPARE(zqtest::yValues(panel->curves[0]), (QVector<double>{1.5, 1.75, 2}));
    QCOMPARE(zqtest::yValues(panel->curves[1]), (QVector<double>{20.25, 20.5, 20.125}));
    QCOMPARE(zqtest::xValues(panel->curves[1]), (QVector<double>{0, 1, 2})); // the row is the sample
    QCOMPARE(panel->windowTitle(), QStringLiteral("logger.csv - ") + liveTitle);
}

void tst_dataopen::notWhileAcquiring()
{
    QVERIFY(openDemo());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.csv"));
    QString error;
    // The file is a good one written by the panel's own export, so the refusal below can only come
    // from the running acquisition.
    QVERIFY(zq7260fp_export::saveCsv(path, zqtest::dataAcquisition(5, 4, 120), &error));
    panel->startContButton->click();
    QVERIFY(panel->acquisition().isRunning());
    QVERIFY(!panel->dataOpener()->open(path, &error));
    // The whole message is compared, with the path in the platform's separators, so a change to
    // its wording has to be made here too.
    QCOMPARE(error, QStringLiteral("The file %1 is not opened while an acquisition runs: stop it first.")
                        .arg(QDir::toNativeSeparators(path)));
    QVERIFY(!panel->showsOtherAcquisition());
    panel->startContButton->click();
}

void tst_dataopen::drop(QWidget *target, const QString &path, bool *accepted)
{
    // The events keep only a pointer to the data, so it lives here until both have been handled.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    *accepted = enter.isAccepted();
    // As in a real drag, a target that refuses the enter event never gets the drop.
    if (!*accepted)
        return;
    QDropEvent dropEvent(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropEvent);
    *accepted = dropEvent.isAccepted();
}

void tst_dataopen::dropped()
{
    QVERIFY(openDemo());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dropped.csv"));
    const zq7260fp_daqRecord record = zqtest::dataAcquisition(5, 4, 120);
    QString error;
    QVERIFY(zq7260fp_export::saveCsv(path, record, &error));
    // Without this property Qt does not offer drags to the window at all, so it is checked apart
    // from the handling of the events.
    QVERIFY(panel->acceptDrops());
    bool accepted = false;
    drop(panel.get(), path, &accepted);
    QVERIFY(accepted);
    QCOMPARE(plotDifference(panel->plot, record), QString());
    QCOMPARE(panel->windowTitle(), QStringLiteral("dropped.csv - ") + liveTitle);
}

void tst_dataopen::droppedBadFile()
{
    QVERIFY(openDemo());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("a,b\n1,2\n3\n");
    file.close();
    zqtest::BoxAnswerer answerer;
    // The answer is set before the drop, since a modal box opened by the drop handler would hold
    // up sendEvent() until it is closed.
    answerer.answer(QStringLiteral("OK"));
    bool accepted = false;
    drop(panel.get(), path, &accepted);
    QVERIFY(answerer.waitDone());
    // The drop counts as accepted although the file is bad: the fault is told in the box, not by
    // refusing the drop.
    QVERIFY(accepted);
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().text,
             QStringLiteral("The file %1 cannot be opened: line 3: the row has 1 cells, the header row 2.")
                 .arg(QDir::toNativeSeparators(path)));
    // A failed open must leave the panel on live data with its title unchanged.
    QVERIFY(!panel->showsOtherAcquisition());
    QCOMPARE(panel->windowTitle(), liveTitle);
}

void tst_dataopen::commandLine()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("viewed.csv"));
    const zq7260fp_daqRecord record = zqtest::dataAcquisition(5, 4, 120);
    QString error;
    QVERIFY(zq7260fp_export::saveCsv(path, record, &error));

    // Any box, the connection question among them, fails the test.
    zqtest::BoxAnswerer answerer;
    QSplashScreen splash(fc.splashPixmap());
    // The window belongs to this test, not to the shared panel. Being declared last, it is
    // destroyed before the splash screen and the answerer.
    const std::unique_ptr<zq7260fp_App> window = zq7260fp_showMainWindow(&fc, &splash, path);
    QVERIFY(answerer.failures().isEmpty());
    QVERIFY(answerer.seen.isEmpty());
    QVERIFY(window->isDemo());
    QVERIFY(window->isVisible());
    // Only the start of the title is compared, because liveTitle is set by openDemo(), which this
    // test does not call.
    QVERIFY(window->windowTitle().startsWith(QStringLiteral("viewed.csv - ")));
    const auto *plot = window->findChild<zq7260fp_plotWidget *>();
    QVERIFY(plot);
    QCOMPARE(plotDifference(plot, record), QString());
    // Data from a file can be saved at once, though this window has acquired nothing.
    QVERIFY(window->dataControls()->saveDataAction->isEnabled());
}

void tst_dataopen::commandLineBadFile()
{
    QTemporaryDir dir;
    // The file is never created; the directory exists, so the name alone is what cannot be found.
    const QString path = dir.filePath(QStringLiteral("missing.csv"));
    zqtest::BoxAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    QSplashScreen splash(fc.splashPixmap());
    const std::unique_ptr<zq7260fp_App> window = zq7260fp_showMainWindow(&fc, &splash, path);
    QVERIFY(answerer.waitDone());
    // Exactly one box: the error is told once, and no connection question comes before or after
    // it.
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(
        answerer.seen.first().text,
        QStringLiteral("The file %1 cannot be opened: No such file or directory.").arg(QDir::toNativeSeparators(path)));
    QVERIFY(window->isDemo()); // the panel is there, without a card and without data
    QVERIFY(!window->showsOtherAcquisition());
}

void tst_dataopen::fileArgument_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("file");
    QTest::newRow("none") << QStringList{"zq7260fp"} << true << QString();
    QTest::newRow("a file") << QStringList{"zq7260fp", "run.h5"} << true << "run.h5";
    // An option is skipped without taking the next word as its value: a.csv after -x still counts
    // as the file.
    QTest::newRow("options let be") << QStringList{"zq7260fp", "-x", "a.csv", "--later"} << true << "a.csv";
    // After "--" a leading dash no longer marks an option, so -a.csv is a file name.
    QTest::newRow("a name like an option") << QStringList{"zq7260fp", "--", "-a.csv"} << true << "-a.csv";
    QTest::newRow("two files") << QStringList{"zq7260fp", "a.csv", "b.csv"} << false << QString();
}

void tst_dataopen::fileArgument()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, ok);
    QFETCH(QString, file);
    // The preset text shows that the function always writes its result: with no file, and also
    // when two are refused, found must come back empty rather than "unset".
    QString found = QStringLiteral("unset"), usage;
    QCOMPARE(zq7260fp_fileArgument(arguments, &found, &usage), ok);
    QCOMPARE(found, file);
    // The usage text is filled exactly when the arguments are refused.
    QCOMPARE(usage.isEmpty(), ok);
}

// The program itself, with the toolkit's option taken by the toolkit: two files are refused at
// once, before any window, with the usage line and exit status 2.
void tst_dataopen::twoFilesRefused()
{
    QProcess process;
    // The word offscreen has no dash, so it would count as a file name if the toolkit had not
    // removed it together with -platform.
    process.start(QStringLiteral(ZQ7260FP_EXE), {QStringLiteral("-platform"), QStringLiteral("offscreen"),
                                                 QStringLiteral("a.csv"), QStringLiteral("b.csv")});
    // A program that went on to open its window would still be running after 30 seconds and fail
    // here.
    QVERIFY(process.waitForFinished(30000));
    // Checked before the exit code, which means something only after a normal exit.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 2);
    QVERIFY2(process.readAllStandardError().contains("[toolkit options] [FILE]"), "no usage line");
}

// The test class is declared in a .cpp file, so the moc output has to be included here, after the
// class definition.
ZQ_TEST_MAIN(tst_dataopen)
#include "tst_dataopen.moc"
