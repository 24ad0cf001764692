// Repeating acquisitions and recording them to a folder. Repeat: each completion is plotted and
// the next acquisition starts with the continuous button held, the counter says which one it is,
// stopping ends the current one as without repeat, and a failed read ends the repeat. Record:
// one file per completed acquisition with distinct names and the acquisition's contents, and
// each way a write can fail (the folder moved away, a folder that cannot be written, a full disk)
// stops the recording with one message and keeps every file written before, with no partial file.
#include "zqtest_save.h"

#include "boxanswerer.h"
#include "zqsim.h"
#include "zqtest.h"

#include "zq7260fp_dataControls.h"
#include "zq7260fp_export.h"
#include "zq7260fp_recorder.h"

#include "zq5500fp_app_messages.h"
#include "zq_resources.h"

#include <zq7260.h>

#include <qwt_plot_curve.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <cstdio>

#include <sys/resource.h>
#include <unistd.h>

namespace {

const QRegularExpression RecordName(QStringLiteral("^zq7260-(\\d{8}-\\d{6})-(\\d{4})\\.csv$"));

// Clicks "Record..", keeps one CSV file per acquisition in the choice that opens, and chooses
// folder in the dialog that follows.
bool startRecording(zqtest::TestPanel *panel, const QString &folder, zqtest::BoxAnswerer &answerer)
{
    answerer.answer(QStringLiteral("OK"));
    zqtest::answerFileDialog(answerer, folder);
    zqtest::clickCheckBox(panel->dataControls()->recordBox);
    return answerer.waitDone() && answerer.seen.last().title == QLatin1String("Zentrix 7260 SFP Record to Folder");
}

void printLine(const char *what, QString text)
{
    std::printf("%s: %s\n", what, qPrintable(text.replace(QLatin1Char('\n'), QLatin1String("\\n"))));
    std::fflush(stdout);
}

bool dropRoot()
{
    return geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0);
}

// In a child: a demo panel recording into a folder of its own; after one acquisition written,
// spoil (the folder made read-only, or a file-size limit as on a full disk) and acquire again.
void recordThenFail(bool readOnly)
{
    if (!dropRoot()) {
        printLine("error", "could not drop root");
        return;
    }
    zq_initResources();
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    zq7260_fc fc;
    zq5500fp_setModelText(fc.modelText());
    QTemporaryDir dir;
    dir.setAutoRemove(false);
    printLine("folder", dir.path());
    auto panel = zqtest::openDemoPanel(&fc);
    panel->show();
    zqtest::BoxAnswerer answerer;
    if (!startRecording(panel.get(), dir.path(), answerer)) {
        printLine("error", "the folder dialog was not answered");
        return;
    }
    panel->daqPanel->scans->setValue(10);
    if (!zqtest::acquire(panel.get()) || !panel->dataControls()->recorder()->waitIdle()) {
        printLine("error", "the first acquisition was not recorded");
        return;
    }
    if (readOnly) {
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    } else {
        zq7260fp_export::ignoreFileSizeSignal(); // as the panel's main does
        const rlimit limit{16384, 16384};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (!zqtest::selectChannels(panel.get(), {0, 1, 2, 3})) {
        printLine("error", "the channels could not be selected");
        return;
    }
    panel->daqPanel->scans->setValue(2000);
    answerer.answer("OK");
    if (!zqtest::acquire(panel.get()) || !panel->dataControls()->recorder()->waitIdle() || !answerer.waitDone()) {
        printLine("error", "the second acquisition did not end in a message");
        return;
    }
    for (const zqtest::BoxAnswerer::Seen &seen : answerer.seen)
        printLine("seen", seen.title + " | " + seen.text);
    printLine("recording", panel->dataControls()->recordBox->isChecked() ? "on" : "off");
    printLine("curves", QString::number(panel->plotCurves().size()));
    printLine("scans", QString::number(panel->lastAcquisition().scans));
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

ZQ_CHILD_SCENARIO(recordIntoReadOnlyFolder)
{
    recordThenFail(true);
}

ZQ_CHILD_SCENARIO(recordOntoFullDisk)
{
    recordThenFail(false);
}

ZQ_CHILD_SCENARIO(chooseReadOnlyFolder)
{
    if (!dropRoot())
        return;
    zq_initResources();
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    zq7260_fc fc;
    zq5500fp_setModelText(fc.modelText());
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    printLine("folder", dir.path());
    auto panel = zqtest::openDemoPanel(&fc);
    panel->show();
    zqtest::BoxAnswerer answerer;
    answerer.answer("OK");
    zqtest::answerFileDialog(answerer, dir.path());
    answerer.answer("OK");
    zqtest::clickCheckBox(panel->dataControls()->recordBox);
    answerer.waitDone();
    for (const zqtest::BoxAnswerer::Seen &seen : answerer.seen)
        printLine("seen", seen.title + " | " + seen.text);
    printLine("recording", panel->dataControls()->recordBox->isChecked() ? "on" : "off");
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

class tst_repeatrecord : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void repeatInDemoMode();
    void repeatOnSimulatedCard();
    void repeatSwitchedOff();
    void failedReadEndsRepeat();
    void failedCallEndsRepeat_data();
    void failedCallEndsRepeat();
    void refusedStartIsNoAcquisition();

    void recordDuringRepeat();
    void recordCancelled();
    void recordFolderMovedAway();
    void recordFailsInChild_data();
    void recordFailsInChild();
    void chooseReadOnlyFolder();
    void recordStatusBesideSwitch();
    void closeWhileFilesWait_data();
    void closeWhileFilesWait();

private:
    void openDemo();
    void openCard(const QJsonObject &card = QJsonObject());

    zq7260_fc fc;
    std::unique_ptr<zqtest::TestPanel> panel;
};

void tst_repeatrecord::initTestCase()
{
    zq_initResources();
    zq5500fp_setModelText(fc.modelText());
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void tst_repeatrecord::cleanup()
{
    panel.reset();
    zqsim::reset();
}

void tst_repeatrecord::openDemo()
{
    panel = zqtest::openDemoPanel(&fc);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
}

void tst_repeatrecord::openCard(const QJsonObject &card)
{
    QVERIFY(zqtest::loadOneCard(card));
    panel = zqtest::openPanel(&fc);
    QVERIFY(!panel->d_demo);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
}

// Each completion is plotted and the next acquisition waits for its trigger with the button
// still down and the configuration locked; the stop ends the one under way as without repeat.
void tst_repeatrecord::repeatInDemoMode()
{
    openDemo();
    panel->daqPanel->scans->setValue(5);
    zqtest::clickCheckBox(panel->dataControls()->repeatBox);
    QVERIFY(panel->dataControls()->repeatBox->isChecked());
    QSignalSpy started(panel.get(), &zq7260fp_App::acquisitionStarted);
    QSignalSpy stopped(panel.get(), &zq5500fp_app::stopCont);
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->stop();

    for (int n = 1; n <= 4; ++n) {
        panel->timerCallback();
        QCOMPARE(panel->scansText(), QString("acquisition %1\n0 scans acquired").arg(n));
        QVERIFY(zqtest::runCompletions(panel.get(), 1));
        QCOMPARE(panel->scansText(), QString("acquisition %1\n5 scans acquired").arg(n));
        QCOMPARE(started.count(), n + 1);
        QVERIFY(panel->startContButton->isChecked());
        QCOMPARE(panel->daqState, 1);
        QVERIFY(!panel->feButton->isEnabled());
        QVERIFY(!panel->daqButton->isEnabled());
        QVERIFY(panel->itriButton->isEnabled());
        // The completed acquisition stays plotted while the next one runs.
        QCOMPARE(panel->plotCurves().size(), 1);
        QCOMPARE(int(panel->plotCurves().first()->dataSize()), 5);
        QCOMPARE(panel->lastAcquisition().sequence, n);
        QVERIFY(panel->dataControls()->savePictureAction->isEnabled());
    }
    QCOMPARE(stopped.count(), 0);

    // Stopped while the fifth waits: the next tick completes it with a full set, and it is the last.
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    QCOMPARE(stopped.count(), 1);
    QSignalSpy completed(panel.get(), &zq7260fp_App::acquisitionCompleted);
    panel->pollTimer->start();
    panel->timerCallback();
    QCOMPARE(completed.count(), 1);
    QCOMPARE(started.count(), 5);
    QCOMPARE(panel->lastAcquisition().sequence, 5);
    QVERIFY(!panel->startContButton->isChecked());
    QVERIFY(panel->startContButton->isEnabled());
    QVERIFY(!panel->pollTimer->isActive());
    QVERIFY(panel->feButton->isEnabled());
    QVERIFY(!panel->itriButton->isEnabled());

    // A new start begins a new repeat, counted from 1.
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->stop();
    QCOMPARE(panel->plotCurves().size(), 0); // not a continuation: the plot is emptied as always
    panel->timerCallback();
    QCOMPARE(panel->scansText(), QString("acquisition 1\n0 scans acquired"));
}

// With the real poll timer: the card completes at every poll, and every start completes.
void tst_repeatrecord::repeatOnSimulatedCard()
{
    openCard();
    QVERIFY(zqtest::selectChannels(panel.get(), {0, 24}));
    zqtest::clickCheckBox(panel->dataControls()->repeatBox);
    QSignalSpy started(panel.get(), &zq7260fp_App::acquisitionStarted);
    QSignalSpy completed(panel.get(), &zq7260fp_App::acquisitionCompleted);
    zqsim::resetCallCounts();
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(completed.count() >= 4, 10000);
    QVERIFY(panel->startContButton->isChecked());
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!panel->pollTimer->isActive(), 5000);
    QCOMPARE(completed.count(), started.count());
    QCOMPARE(zqsim::callCount("zq7260_startDAQ"), started.count());
    QCOMPARE(zqsim::callCount("zq7260_readAcquisition"), completed.count());
    QCOMPARE(zqsim::cardState(zqtest::CardDescriptor, zqtest::CardFc).daqState, zq7260_DAQ_IDLE);
    QVERIFY(panel->startContButton->isEnabled());
    QVERIFY(panel->feButton->isEnabled());
    QCOMPARE(panel->plotCurves().size(), 2);
    // The last one was stopped at once: the counter shows what was read of it.
    QCOMPARE(panel->scansText(),
             QString("acquisition %1\n%2 scans acquired").arg(completed.count()).arg(panel->lastAcquisition().scans));
}

// Switched off during a repeat, the acquisition under way is the last, and the counter speaks
// as without repeat.
void tst_repeatrecord::repeatSwitchedOff()
{
    openDemo();
    panel->daqPanel->scans->setValue(3);
    zqtest::clickCheckBox(panel->dataControls()->repeatBox);
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->stop();
    QVERIFY(zqtest::runCompletions(panel.get(), 2));
    zqtest::clickCheckBox(panel->dataControls()->repeatBox);
    QVERIFY(zqtest::runCompletions(panel.get(), 1));
    QCOMPARE(panel->scansText(), QString("3  scans acquired"));
    QVERIFY(!panel->startContButton->isChecked());
    QVERIFY(!panel->pollTimer->isActive());
    QVERIFY(panel->feButton->isEnabled());
}

// A read that fails ends the repeat: the button is released, nothing is left running.
void tst_repeatrecord::failedReadEndsRepeat()
{
    openCard(QJsonObject{
        {"faults", QJsonObject{{"zq7260_readAcquisition", QJsonObject{{"status", -1074001000}, {"after", 2}}}}}});
    zqtest::clickCheckBox(panel->dataControls()->repeatBox);
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->stop();
    QVERIFY(zqtest::runCompletions(panel.get(), 2));
    QVERIFY(panel->startContButton->isChecked());
    zqtest::BoxAnswerer answerer;
    answerer.answer("No");
    panel->timerCallback();
    QVERIFY(answerer.waitDone());
    QVERIFY(answerer.seen.first().text.startsWith("zq7260_readAcquisition("));
    QVERIFY(!panel->startContButton->isChecked());
    QVERIFY(panel->startContButton->isEnabled());
    QVERIFY(!panel->pollTimer->isActive());
    QVERIFY(panel->feButton->isEnabled());
    QCOMPARE(panel->daqState, 0);
    QCOMPARE(panel->plotCurves().size(), 0);
}

void tst_repeatrecord::failedCallEndsRepeat_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("box"); // how the one report begins
    QTest::addColumn<int>("kept");    // acquisitions completed, plotted and recorded
    // Each call fails from the third acquisition on.
    const int error = int(VI_ERROR_TMO);
    const int warning = int(VI_SUCCESS_MAX_CNT);
    QTest::newRow("start fails") << "zq7260_startDAQ" << error << "zq7260_startDAQ(d_vi) failed due to [" << 2;
    QTest::newRow("stop fails") << "zq7260_stopDAQ" << error << "zq7260_stopDAQ(d_vi) failed due to [" << 3;
    QTest::newRow("stop warns") << "zq7260_stopDAQ" << warning << "Warning: [" << 3;
    QTest::newRow("channels not read back")
        << "zq7260_getChanPattern" << error << "zq7260_getChanPattern(d_vi, &pat) failed due to [" << 3;
    QTest::newRow("trigger source not read back")
        << "zq7260_getITRI" << error << "zq7260_getITRI(d_vi, &src) failed due to [" << 3;
    QTest::newRow("read warns") << "zq7260_readAcquisition" << warning << "Warning: [" << 2;
}

// Any driver call of a repeat that fails ends the repeat with its one report, instead of a report
// at every start. An acquisition whose start failed, or whose read gave nothing, is not counted,
// plotted or recorded; every acquisition before it is, once.
void tst_repeatrecord::failedCallEndsRepeat()
{
    QFETCH(QString, function);
    QFETCH(int, status);
    QFETCH(QString, box);
    QFETCH(int, kept);
    // The calls the panel makes while it opens, so that the fault hits the third acquisition.
    openCard();
    const int atOpen = zqsim::callCount(function.toLatin1().constData());
    QVERIFY(atOpen >= 0);
    panel.reset();
    openCard(QJsonObject{{"faults", QJsonObject{{function, QJsonObject{{"status", status}, {"after", atOpen + 2}}}}}});
    QTemporaryDir dir;
    zqtest::BoxAnswerer answerer;
    QVERIFY(startRecording(panel.get(), dir.path(), answerer));
    zqtest::clickCheckBox(panel->dataControls()->repeatBox);
    zqtest::Completions completions(panel.get());
    zqsim::resetCallCounts();

    answerer.answer(status < 0 ? "No" : "OK");
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    // Ticks well past the report: a repeat that went on would start again and report again.
    for (int i = 0; i < 40; ++i) {
        panel->pollTimer->stop();
        panel->timerCallback();
    }
    QVERIFY(answerer.waitDone());
    QCOMPARE(answerer.seen.size(), 3); // the record choice, the folder dialog, then the one report
    QVERIFY2(answerer.seen.last().text.startsWith(box), qPrintable(answerer.seen.last().text));
    QCOMPARE(zqsim::callCount("zq7260_startDAQ"), 3);
    QVERIFY(!panel->startContButton->isChecked());
    QVERIFY(panel->startContButton->isEnabled());
    QVERIFY(!panel->pollTimer->isActive());
    QVERIFY(panel->feButton->isEnabled());
    QVERIFY(!panel->itriButton->isEnabled());

    QCOMPARE(completions.records.size(), kept);
    for (int i = 0; i < kept; ++i) {
        QCOMPARE(completions.records.at(i).sequence, i + 1);
        QCOMPARE(completions.records.at(i).scans, 100);
    }
    QCOMPARE(panel->lastAcquisition().sequence, kept);
    QVERIFY(panel->dataControls()->recorder()->waitIdle());
    const QStringList files = zqtest::filesIn(dir.path());
    QCOMPARE(files.size(), kept);
    for (int i = 0; i < kept; ++i)
        QCOMPARE(zqtest::differenceToRecord(zqtest::readCsv(dir.filePath(files.at(i))), completions.records.at(i)),
                 QString());
    if (kept == 2) {
        // Nothing of the third is shown as if it were an acquisition.
        QCOMPARE(panel->scansText(), QString("No scans read"));
        QCOMPARE(panel->plotCurves().size(), 0);
    } else {
        QCOMPARE(panel->plotCurves().size(), 1);
        QCOMPARE(int(panel->plotCurves().first()->dataSize()), 100);
    }
}

// Without repeat, a start the card refused is reported once and is no acquisition: nothing is
// read, plotted, kept for saving or recorded, and the acquisition before stays the last one.
void tst_repeatrecord::refusedStartIsNoAcquisition()
{
    openCard();
    const int atOpen = zqsim::callCount("zq7260_startDAQ");
    panel.reset();
    openCard(QJsonObject{{"faults", QJsonObject{{"zq7260_startDAQ",
                                                 QJsonObject{{"status", int(VI_ERROR_TMO)}, {"after", atOpen + 1}}}}}});
    QTemporaryDir dir;
    zqtest::BoxAnswerer answerer;
    QVERIFY(startRecording(panel.get(), dir.path(), answerer));
    QVERIFY(zqtest::acquire(panel.get()));
    const zq7260fp_daqRecord first = panel->lastAcquisition();
    QCOMPARE(first.sequence, 1);

    QSignalSpy completed(panel.get(), &zq7260fp_App::acquisitionCompleted);
    zqsim::resetCallCounts();
    answerer.answer("No");
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    QVERIFY(answerer.waitDone());
    for (int i = 0; i < 5 && panel->pollTimer->isActive(); ++i) {
        panel->pollTimer->stop();
        panel->timerCallback();
    }
    QVERIFY(!panel->pollTimer->isActive());
    QCOMPARE(answerer.seen.size(), 3);
    QVERIFY(answerer.seen.last().text.startsWith("zq7260_startDAQ(d_vi) failed due to ["));
    QCOMPARE(completed.count(), 0);
    QCOMPARE(zqsim::callCount("zq7260_readAcquisition"), 0);
    QCOMPARE(panel->scansText(), QString("No scans read"));
    QCOMPARE(panel->plotCurves().size(), 0);
    QVERIFY(!panel->startContButton->isChecked());
    QCOMPARE(panel->lastAcquisition().sequence, 1);
    QCOMPARE(panel->lastAcquisition().started, first.started);
    QVERIFY(panel->dataControls()->recorder()->waitIdle());
    QCOMPARE(zqtest::filesIn(dir.path()).size(), 1);
}

// Repeat and record together, with the real timer: one file for each completed acquisition,
// numbered in order, holding that acquisition.
void tst_repeatrecord::recordDuringRepeat()
{
    openCard(QJsonObject{{"variant", "0x4000"}});
    QVERIFY(zqtest::selectChannels(panel.get(), {0, 3, 24, 25}));
    QTemporaryDir dir;
    zqtest::BoxAnswerer answerer;
    QVERIFY(startRecording(panel.get(), dir.path(), answerer));
    QVERIFY(panel->dataControls()->recorder()->isRecording());
    QVERIFY(panel->dataControls()->recordBox->toolTip().endsWith("Recording to " + dir.path()));
    zqtest::clickCheckBox(panel->dataControls()->repeatBox);
    zqtest::Completions completions(panel.get());
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(completions.records.size() >= 5, 10000);
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!panel->pollTimer->isActive(), 5000);
    QVERIFY(panel->dataControls()->recorder()->waitIdle());

    const QStringList files = zqtest::filesIn(dir.path());
    QCOMPARE(files.size(), completions.records.size());
    for (int i = 0; i < files.size(); ++i) {
        const QRegularExpressionMatch m = RecordName.match(files.at(i));
        QVERIFY2(m.hasMatch(), qPrintable(files.at(i)));
        QCOMPARE(m.captured(2).toInt(), i + 1);
        const zq7260fp_daqRecord &record = completions.records.at(i);
        QCOMPARE(m.captured(1), record.started.toString("yyyyMMdd-HHmmss"));
        QCOMPARE(zqtest::differenceToRecord(zqtest::readCsv(dir.filePath(files.at(i))), record), QString());
    }

    // Switched off: the next acquisition is not written.
    zqtest::clickCheckBox(panel->dataControls()->recordBox);
    QVERIFY(!panel->dataControls()->recorder()->isRecording());
    zqtest::clickCheckBox(panel->dataControls()->repeatBox);
    QVERIFY(zqtest::acquire(panel.get()));
    QVERIFY(panel->dataControls()->recorder()->waitIdle());
    QCOMPARE(zqtest::filesIn(dir.path()).size(), files.size());
}

void tst_repeatrecord::recordCancelled()
{
    openDemo();
    zqtest::BoxAnswerer answerer;
    answerer.answer("OK");
    answerer.escape();
    zqtest::clickCheckBox(panel->dataControls()->recordBox);
    QVERIFY(answerer.waitDone());
    QCOMPARE(answerer.seen.last().className, QString("QFileDialog"));
    QVERIFY(!panel->dataControls()->recordBox->isChecked());
    QVERIFY(!panel->dataControls()->recorder()->isRecording());
}

// The folder moved away while recording: the write fails with one message naming the file and
// the reason, the recording stops, the acquisition stays on screen, the file written before is
// whole where the folder went, and the panel goes on.
void tst_repeatrecord::recordFolderMovedAway()
{
    openDemo();
    panel->daqPanel->scans->setValue(20);
    QTemporaryDir dir;
    const QString folder = dir.filePath("recording");
    QVERIFY(QDir().mkdir(folder));
    zqtest::BoxAnswerer answerer;
    QVERIFY(startRecording(panel.get(), folder, answerer));
    zqtest::Completions completions(panel.get());
    QVERIFY(zqtest::acquire(panel.get()));
    QVERIFY(panel->dataControls()->recorder()->waitIdle());
    QVERIFY(QDir().rename(folder, dir.filePath("moved")));

    answerer.answer("OK");
    QVERIFY(zqtest::acquire(panel.get()));
    QVERIFY(panel->dataControls()->recorder()->waitIdle());
    QVERIFY(answerer.waitDone());
    QCOMPARE(answerer.seen.size(), 3);
    const zqtest::BoxAnswerer::Seen box = answerer.seen.last();
    QCOMPARE(box.title, QString("Zentrix 7260 SFP Warning message"));
    const QString failedFile = QDir(folder).filePath(zq7260fp_recorder::fileName(completions.records.at(1).started, 2));
    QCOMPARE(box.text, QString("The acquisition could not be recorded. The file %1 could not be written: No such file "
                               "or directory.\nRecording to the folder has stopped; the acquisition stays on screen "
                               "and the files written before are kept.")
                           .arg(failedFile));
    QVERIFY(!panel->dataControls()->recordBox->isChecked());
    QCOMPARE(panel->plotCurves().size(), 1);
    QCOMPARE(int(panel->plotCurves().first()->dataSize()), 20);

    const QStringList kept = zqtest::filesIn(dir.filePath("moved"));
    QCOMPARE(kept.size(), 1);
    QCOMPARE(
        zqtest::differenceToRecord(zqtest::readCsv(dir.filePath("moved/" + kept.first())), completions.records.first()),
        QString());
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(zqtest::acquire(panel.get()));
    QCOMPARE(answerer.seen.size(), 3);
}

void tst_repeatrecord::recordFailsInChild_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder made read-only") << "recordIntoReadOnlyFolder"
                                           << "Permission denied";
    QTest::newRow("disk full") << "recordOntoFullDisk"
                               << "File too large";
}

void tst_repeatrecord::recordFailsInChild()
{
    QFETCH(QString, scenario);
    QFETCH(QString, reason);
    const zqtest::ChildResult child = zqtest::runChild(scenario.toLatin1().constData(), QProcessEnvironment(), 60000);
    QVERIFY2(child.exitCode == zqtest::ChildReturned, qPrintable(child.output));
    const QRegularExpressionMatch folderLine =
        QRegularExpression("^folder: (.*)$", QRegularExpression::MultilineOption).match(child.output);
    QVERIFY2(folderLine.hasMatch(), qPrintable(child.output));
    const QString folder = folderLine.captured(1);
    auto removeFolder = qScopeGuard([&]() { QDir(folder).removeRecursively(); });
    QVERIFY2(!child.output.contains("error: "), qPrintable(child.output));

    const QStringList files = zqtest::filesIn(folder);
    QCOMPARE(files.size(), 1); // the first acquisition, and nothing of the second, not even a temporary file
    QVERIFY(RecordName.match(files.first()).hasMatch());
    const zqtest::Csv first = zqtest::readCsv(QDir(folder).filePath(files.first()));
    QCOMPARE(first.error, QString());
    QCOMPARE(first.comment("scans"), QString("10"));

    QStringList seen;
    for (const QString &line : child.output.split('\n')) {
        if (line.startsWith("seen: "))
            seen.append(line.mid(6));
    }
    QCOMPARE(seen.size(), 3); // the record choice, the folder dialog, then one message
    QVERIFY2(seen.last().startsWith("Zentrix 7260 SFP Warning message | The acquisition could not be recorded. The "
                                    "file "),
             qPrintable(seen.last()));
    QVERIFY2(
        seen.last().contains(QString(" could not be written: %1.\\nRecording to the folder has stopped").arg(reason)),
        qPrintable(seen.last()));
    QVERIFY2(QRegularExpression(QRegularExpression::escape(QDir(folder).filePath("zq7260-"))
                                + "\\d{8}-\\d{6}-0002\\.csv could")
                 .match(seen.last())
                 .hasMatch(),
             qPrintable(seen.last()));
    QVERIFY(child.output.contains("recording: off\n"));
    QVERIFY(child.output.contains("curves: 4\n"));
    QVERIFY(child.output.contains("scans: 2000\n"));
}

// A folder that cannot be written is refused when it is chosen.
void tst_repeatrecord::chooseReadOnlyFolder()
{
    const zqtest::ChildResult child = zqtest::runChild("chooseReadOnlyFolder");
    QVERIFY2(child.exitCode == zqtest::ChildReturned, qPrintable(child.output));
    const QString folder =
        QRegularExpression("^folder: (.*)$", QRegularExpression::MultilineOption).match(child.output).captured(1);
    QVERIFY2(child.output.contains(
                 QString("seen: Zentrix 7260 SFP Warning message | The folder %1 cannot be written.\n").arg(folder)),
             qPrintable(child.output));
    QVERIFY(child.output.contains("recording: off\n"));
}

// Below the switch: the files written and the folder while recording, and the files still to
// be written while the recording is behind.
void tst_repeatrecord::recordStatusBesideSwitch()
{
    openDemo();
    panel->daqPanel->scans->setValue(4);
    QLabel *status = panel->dataControls()->recordStatus;
    QVERIFY(!status->isVisible());
    QTemporaryDir dir(QDir::tempPath() + "/zqr-XXXXXX"); // short enough to be shown whole
    zqtest::BoxAnswerer answerer;
    const int widthBefore = panel->width();
    QVERIFY(startRecording(panel.get(), dir.path(), answerer));

    QVERIFY(status->isVisible());
    QCOMPARE(status->text(), QString("Recording: 0 files in %1").arg(dir.path()));
    QCOMPARE(status->toolTip(), dir.path());
    zq7260fp_recorder *recorder = panel->dataControls()->recorder();
    QVERIFY(zqtest::acquire(panel.get()));
    QVERIFY(recorder->waitIdle());
    QCOMPARE(status->text(), QString("Recording: 1 file in %1").arg(dir.path()));

    recorder->setHeld(true);
    for (int i = 0; i < 3; ++i)
        QVERIFY(zqtest::acquire(panel.get()));
    QCOMPARE(status->text(), QString("Recording: 1 file in %1\n3 waiting").arg(dir.path()));
    // Switched off while behind: what waits is still written, and still shown.
    zqtest::clickCheckBox(panel->dataControls()->recordBox);
    QCOMPARE(status->text(), QString("3 waiting"));
    recorder->setHeld(false);
    QVERIFY(recorder->waitIdle());
    QCOMPARE(zqtest::filesIn(dir.path()).size(), 4);
    QVERIFY(!status->isVisible());
    QCOMPARE(status->text(), QString());

    // A long folder is shortened in its middle; the tool tip names it whole.
    const QString deep = dir.filePath(QString(40, 'a') + "/" + QString(40, 'b') + "/end");
    QVERIFY(QDir().mkpath(deep));
    QVERIFY(startRecording(panel.get(), deep, answerer));
    QVERIFY2(status->text().startsWith("Recording: 0 files in /"), qPrintable(status->text()));
    QVERIFY2(status->text().endsWith("b/end"), qPrintable(status->text()));
    QVERIFY2(status->text().contains(QChar(0x2026)), qPrintable(status->text()));
    QCOMPARE(status->toolTip(), deep);
    // Wrapped in the column below the switch: the panel keeps its width.
    QCOMPARE(panel->width(), widthBefore);
}

void tst_repeatrecord::closeWhileFilesWait_data()
{
    QTest::addColumn<bool>("stop");
    QTest::newRow("wait") << false;
    QTest::newRow("stop") << true;
}

// Closing while files are still to be written says how many and where: the panel closes once
// they are written, or at once with "Stop", which lets them go unwritten.
void tst_repeatrecord::closeWhileFilesWait()
{
    QFETCH(bool, stop);
    openDemo();
    panel->daqPanel->scans->setValue(4);
    QTemporaryDir dir;
    zqtest::BoxAnswerer answerer;
    QVERIFY(startRecording(panel.get(), dir.path(), answerer));
    zq7260fp_recorder *recorder = panel->dataControls()->recorder();
    recorder->setHeld(true);
    for (int i = 0; i < 3; ++i)
        QVERIFY(zqtest::acquire(panel.get()));
    QCOMPARE(recorder->waiting(), 3);

    answerer.answer("Yes");
    QString shown;
    bool closedByItself = false;
    if (stop) {
        answerer.answer("Stop");
    } else {
        // Waited for: the files are written meanwhile, and the box goes by itself.
        answerer.act([&](QWidget *box) {
            shown = box->findChild<QLabel *>("qt_msgbox_label")->text();
            recorder->setHeld(false);
            closedByItself = QTest::qWaitFor([box] { return !box->isVisible(); }, 10000);
        });
    }
    QVERIFY(panel->close());
    QVERIFY(answerer.waitDone());
    QCOMPARE(closedByItself, !stop);
    QCOMPARE(answerer.seen.size(), 4);
    QCOMPARE(answerer.seen.at(2).text, QString("Do you really want to exit?"));
    const zqtest::BoxAnswerer::Seen box = answerer.seen.at(3);
    QCOMPARE(box.title, QString("Zentrix 7260 SFP Record"));
    QCOMPARE(box.text, QString("3 recorded files are still to be written to %1.").arg(dir.path()));
    QCOMPARE(box.buttons, QStringList{"Stop"});
    QVERIFY(!panel->isVisible());
    QVERIFY(!recorder->isBusy());
    QVERIFY(!recorder->isRecording());
    QCOMPARE(zqtest::filesIn(dir.path()).size(), stop ? 0 : 3);
    QVERIFY(!QApplication::activeModalWidget());
}

ZQ_TEST_MAIN(tst_repeatrecord)
#include "tst_repeatrecord.moc"
