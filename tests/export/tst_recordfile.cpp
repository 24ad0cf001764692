// The data files of the panel that analysis tools read: "Save Data..." to an HDF5 file and to a
// sigrok session, read back with h5py and sigrok-cli, and a failed save with one message; and
// "Record..." into one HDF5 file: every repeated acquisition in it as h5py reads it, the status
// beside the switch, the stops after a set number of acquisitions and below the free-space floor
// with one message each, a link refused, the bound of the acquisitions waiting, closing while
// acquisitions wait, and the same layout as a recording written through the library.
// Needs python3 with h5py and sigrok-cli (scripts/zq installs them).
#include "zqtest_data.h"
#include "zqtest_save.h"

#include "boxanswerer.h"
#include "zqsim.h"
#include "zqtest.h"

#include "zq7260fp_dataControls.h"
#include "zq7260fp_hdf5Recording.h"
#include "zq7260fp_recordDialog.h"
#include "zq7260fp_recorder.h"
#include "zq7260fp_setup.h"
#include "zq7260fp_setupFile.h"

#include "zq5500fp_app_messages.h"
#include "zq_resources.h"

#include <zq7260.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// Runs sigrok-cli; false with error when it does not run or fails.
bool sigrok(const QStringList &arguments, QByteArray *output, QString *error)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("sigrok-cli"));
    if (program.isEmpty()) {
        *error = QStringLiteral("sigrok-cli is not installed (scripts/zq install)");
        return false;
    }
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000)) {
        *error = QStringLiteral("sigrok-cli did not run");
        return false;
    }
    *output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QString::fromLocal8Bit(process.readAllStandardError());
        return false;
    }
    return true;
}

// The float32 of value as sigrok-cli's CSV prints it (six significant digits).
QString printed(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(float(value)));
    return QString::fromLatin1(text);
}

// Empty when sigrok-cli reads the session at path as record's channels and values.
QString sigrokDifference(const QString &path, const zq7260fp_daqRecord &record)
{
    QByteArray output;
    QString error;
    if (!sigrok({QStringLiteral("-i"), path, QStringLiteral("-O"), QStringLiteral("csv")}, &output, &error))
        return error;
    const QStringList lines = QString::fromLatin1(output).split(QLatin1Char('\n'));
    QStringList names;
    QStringList units;
    for (const int id : record.channels) {
        names.append(zq7260fp_daqRecord::channelName(id));
        units.append(QStringLiteral("V DC"));
    }
    const int channels = record.channels.size();
    if (!lines.contains(QStringLiteral("; Channels (%1/%1): %2").arg(channels).arg(names.join(QStringLiteral(", ")))))
        return QStringLiteral("no channel line for %1 in %2").arg(names.join(QLatin1Char(',')), output.left(400));
    const int header = lines.indexOf(units.join(QLatin1Char(',')));
    if (header < 0)
        return QStringLiteral("no units line in %1").arg(QString::fromLatin1(output.left(400)));
    for (int j = 0; j < record.scans; ++j) {
        const QStringList cells = lines.value(header + 1 + j).split(QLatin1Char(','));
        if (cells.size() != channels)
            return QStringLiteral("scan %1: %2 cells").arg(j).arg(cells.size());
        for (int k = 0; k < channels; ++k) {
            if (cells.at(k) != printed(record.channelValues(k)[j]))
                return QStringLiteral("scan %1, channel %2: %3, not %4")
                    .arg(j)
                    .arg(k)
                    .arg(cells.at(k), printed(record.channelValues(k)[j]));
        }
    }
    if (!lines.value(header + 1 + record.scans).trimmed().isEmpty())
        return QStringLiteral("more rows than %1 scans").arg(record.scans);
    return QString();
}

// What a recording's layout is, without its values: the names of the root's attributes and
// members, and per acquisition its name, attributes' names and types, members, and datasets'
// type, shape and chunks; the statistics table's columns and types.
QJsonObject layout(const QJsonObject &recording)
{
    const auto attributes = [](const QJsonObject &attrs) {
        QJsonObject out;
        for (auto it = attrs.begin(); it != attrs.end(); ++it) {
            const QJsonValue v = it.value();
            out.insert(it.key(), v.isObject() ? v.toObject().value(QLatin1String("type")) : QJsonValue(v.type()));
        }
        return out;
    };
    QJsonArray groups;
    const QJsonArray acquisitions = recording.value(QLatin1String("acquisitions")).toArray();
    for (const QJsonValue value : acquisitions) {
        const QJsonObject group = value.toObject();
        QJsonObject entry{{"name", group.value(QLatin1String("name"))},
                          {"attrs", attributes(group.value(QLatin1String("attrs")).toObject())},
                          {"members", group.value(QLatin1String("members"))}};
        for (const char *name : {"volts", "time_s"}) {
            QJsonObject data = group.value(QLatin1String(name)).toObject();
            data.remove(QStringLiteral("values"));
            if (!data.isEmpty())
                entry.insert(QLatin1String(name), data);
        }
        groups.append(entry);
    }
    QJsonObject statistics = recording.value(QLatin1String("statistics")).toObject();
    statistics.remove(QStringLiteral("rows"));
    return {{"root", QJsonArray::fromStringList(recording.value(QLatin1String("root")).toObject().keys())},
            {"members", recording.value(QLatin1String("members"))},
            {"acquisitions", groups},
            {"statistics", statistics}};
}

} // namespace

class tst_recordfile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void saveData_data();
    void saveData();
    void saveDataFails_data();
    void saveDataFails();
    void recordChoiceCancelled();
    void recordRepeatToFile();
    void recordFileIsLink();
    void recordFileFallsBehind();
    void closeWhileAcquisitionsWait_data();
    void closeWhileAcquisitionsWait();
    void stopAfterAcquisitions_data();
    void stopAfterAcquisitions();
    void freeSpaceFloor();
    void sameLayoutAsLibrary();

private:
    void openDemo();
    // A simulated card, whose acquisitions complete with the real timer.
    void openCard();
    // Clicks "Record...", chooses one HDF5 file (or CSV files) and a number to stop after in the
    // choice, then path (a file or a folder) in the dialog that follows, then the boxes that
    // follow with then.
    bool startRecording(const QString &path, bool oneFile, int stopAfter, zqtest::BoxAnswerer &answerer,
                        const QStringList &then = {});
    // "Save Data..." answered with path, then the boxes that follow with then.
    bool saveAs(const QString &path, zqtest::BoxAnswerer &answerer, const QStringList &then = {});

    zq7260_fc fc;
    std::unique_ptr<zqtest::TestPanel> panel;
};

void tst_recordfile::initTestCase()
{
    zq_initResources();
    zq5500fp_setModelText(fc.modelText());
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void tst_recordfile::cleanup()
{
    panel.reset();
    zqsim::reset();
}

void tst_recordfile::openDemo()
{
    panel = zqtest::openDemoPanel(&fc);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
}

void tst_recordfile::openCard()
{
    QVERIFY(zqtest::loadOneCard(QJsonObject{{"variant", "0x4000"}}));
    panel = zqtest::openPanel(&fc);
    QVERIFY(!panel->d_demo);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
}

bool tst_recordfile::startRecording(const QString &path, bool oneFile, int stopAfter, zqtest::BoxAnswerer &answerer,
                                    const QStringList &then)
{
    const int before = answerer.seen.size();
    answerer.act([oneFile, stopAfter](QWidget *widget) {
        auto *choice = qobject_cast<zq7260fp_recordDialog *>(widget);
        if (!choice) {
            widget->close();
            return;
        }
        (oneFile ? choice->hdf5Button : choice->csvButton)->click();
        choice->acquisitionsBox->setValue(stopAfter);
        choice->accept();
    });
    zqtest::answerFileDialog(answerer, path);
    for (const QString &button : then)
        answerer.answer(button);
    zqtest::clickCheckBox(panel->dataControls()->recordBox);
    return answerer.waitDone() && answerer.seen.size() >= before + 2
           && answerer.seen.at(before).title == QLatin1String("Zentrix 7260 SFP Record")
           && answerer.seen.at(before + 1).title
                  == (oneFile ? QLatin1String("Zentrix 7260 SFP Record to File")
                              : QLatin1String("Zentrix 7260 SFP Record to Folder"));
}

bool tst_recordfile::saveAs(const QString &path, zqtest::BoxAnswerer &answerer, const QStringList &then)
{
    zqtest::answerFileDialog(answerer, path);
    for (const QString &button : then)
        answerer.answer(button);
    panel->dataControls()->saveDataAction->trigger();
    return answerer.waitDone() && answerer.seen.first().title == QLatin1String("Zentrix 7260 SFP Save Data");
}

void tst_recordfile::saveData_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("h5") << "saved.h5";
    QTest::newRow("sr") << "saved.sr";
    QTest::newRow("H5 upper case") << "saved.H5";
}

// The file holds the last acquisition exactly as the library writes it: h5py reads every value
// bit for bit, sigrok-cli every value as float32.
void tst_recordfile::saveData()
{
    QFETCH(QString, name);
    openDemo();
    QVERIFY(zqtest::acquire(panel.get()));
    const zq7260fp_daqRecord record = panel->lastAcquisition();
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    zqtest::BoxAnswerer answerer;
    QVERIFY(saveAs(path, answerer));
    QCOMPARE(answerer.seen.size(), 1);
    QVERIFY(QFileInfo(path).isFile());
    if (name.endsWith(QLatin1String(".sr"))) {
        QCOMPARE(sigrokDifference(path, record), QString());
        return;
    }
    QString error;
    const QJsonObject read = zqtest::readRecording(path, false, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QJsonArray groups = read.value("acquisitions").toArray();
    QCOMPARE(groups.size(), 1);
    QCOMPARE(zqtest::compareAcquisition(groups.first().toObject(), record, 1), QString());
    QCOMPARE(zqtest::compareStatistics(read.value("statistics").toObject(), 0, record, 1), QString());
    QCOMPARE(read.value("root").toObject().value("format").toString(), QString("zq7260 recording"));
    // The setup the acquisition was made with, with the plot's view: "Open Setup..." takes it.
    zq7260fp_setup setup;
    QVERIFY2(zq7260fp_setupFile::read(path, &setup, &error), qPrintable(error));
    zq7260fp_setup expected = zq7260fp_setup::fromRecord(record);
    expected.view = panel->currentSetup().view;
    QCOMPARE(zq7260fp_setupFile::yamlText(setup), zq7260fp_setupFile::yamlText(expected));
}

void tst_recordfile::saveDataFails_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("h5") << "x.h5";
    QTest::newRow("sr") << "x.sr";
}

// The name is a link to no file yet: not written through, one message naming the file, and
// nothing made where the link points.
void tst_recordfile::saveDataFails()
{
    QFETCH(QString, name);
    openDemo();
    QVERIFY(zqtest::acquire(panel.get()));
    QTemporaryDir dir;
    const QString target = dir.filePath("target");
    const QString path = dir.filePath(name);
    QVERIFY(QFile::link(target, path));
    zqtest::BoxAnswerer answerer;
    QVERIFY(saveAs(path, answerer, {"OK"}));
    QCOMPARE(answerer.seen.size(), 2);
    QCOMPARE(answerer.seen.last().title, QString("Zentrix 7260 SFP Warning message"));
    QVERIFY2(answerer.seen.last().text.contains(path), qPrintable(answerer.seen.last().text));
    QVERIFY(QFileInfo(path).isSymLink());
    QVERIFY(!QFileInfo::exists(target));
}

// The choice opens with CSV files and no limits; cancelled, nothing else is asked and nothing
// is recorded.
void tst_recordfile::recordChoiceCancelled()
{
    openDemo();
    zqtest::BoxAnswerer answerer;
    bool csvFirst = false;
    bool noLimits = false;
    answerer.act([&](QWidget *widget) {
        if (auto *choice = qobject_cast<zq7260fp_recordDialog *>(widget)) {
            csvFirst = choice->csvButton->isChecked() && !choice->oneFile();
            noLimits = choice->maxAcquisitions() == 0 && choice->maxDuration() == 0
                       && choice->acquisitionsBox->text() == QLatin1String("no limit");
        }
        widget->close();
    });
    zqtest::clickCheckBox(panel->dataControls()->recordBox);
    QVERIFY(answerer.waitDone());
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().title, QString("Zentrix 7260 SFP Record"));
    QVERIFY(csvFirst);
    QVERIFY(noLimits);
    QVERIFY(!panel->dataControls()->recordBox->isChecked());
    QVERIFY(!panel->dataControls()->recorder()->isRecording());
}

// Repeat and record into one file with the real timer: h5py reads each completed acquisition,
// in order, bit for bit; the status counts acquisitions and names the file.
void tst_recordfile::recordRepeatToFile()
{
    openCard();
    QTemporaryDir dir;
    const QString path = dir.filePath("run.h5");
    zqtest::BoxAnswerer answerer;
    QVERIFY(startRecording(path, true, 0, answerer));
    zq7260fp_recorder *recorder = panel->dataControls()->recorder();
    QVERIFY(recorder->isRecording());
    QCOMPARE(recorder->mode(), zq7260fp_recorder::Hdf5File);
    // The file's name shortened in the middle; the tool tip names it whole.
    QLabel *status = panel->dataControls()->recordStatus;
    QVERIFY2(status->text().startsWith("Recording: 0 acquisitions in /"), qPrintable(status->text()));
    QVERIFY2(status->text().endsWith("/run.h5"), qPrintable(status->text()));
    QCOMPARE(status->toolTip(), path);
    zqtest::clickCheckBox(panel->dataControls()->repeatBox);
    zqtest::Completions completions(panel.get());
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(completions.records.size() >= 3, 10000);
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!panel->pollTimer->isActive(), 5000);
    QVERIFY(recorder->waitIdle());
    // The acquisition the stop ended may have no scans: nothing of it is recorded.
    if (completions.records.last().scans == 0)
        completions.records.removeLast();
    const int count = completions.records.size();
    QCOMPARE(recorder->writtenCount(), count);
    QVERIFY2(status->text().startsWith(QString("Recording: %1 acquisitions in /").arg(count)),
             qPrintable(status->text()));

    // Read while still recording, then after the switch closed the file.
    QString error;
    QJsonObject read = zqtest::readRecording(path, true, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(read.value("acquisitions").toArray().size(), count);
    zqtest::clickCheckBox(panel->dataControls()->recordBox);
    QVERIFY(!recorder->isRecording());
    // The setup the recording started with, as its setup attribute.
    zq7260fp_setup setup;
    QVERIFY2(zq7260fp_setupFile::read(path, &setup, &error), qPrintable(error));
    // The plot's view has moved with the acquisitions since: the settings are compared.
    zq7260fp_setup now = panel->currentSetup();
    setup.view.reset();
    now.view.reset();
    QCOMPARE(zq7260fp_setupFile::yamlText(setup), zq7260fp_setupFile::yamlText(now));
    read = zqtest::readRecording(path, false, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QJsonArray groups = read.value("acquisitions").toArray();
    QCOMPARE(groups.size(), count);
    int firstRow = 0;
    for (int i = 0; i < count; ++i) {
        QCOMPARE(zqtest::compareAcquisition(groups.at(i).toObject(), completions.records.at(i), i + 1), QString());
        QCOMPARE(
            zqtest::compareStatistics(read.value("statistics").toObject(), firstRow, completions.records.at(i), i + 1),
            QString());
        firstRow += completions.records.at(i).channels.size();
    }
    QCOMPARE(answerer.seen.size(), 2);
}

// A recording file that is a link: refused with one message, nothing written where it points.
void tst_recordfile::recordFileIsLink()
{
    openDemo();
    QTemporaryDir dir;
    const QString target = dir.filePath("target.h5");
    const QString path = dir.filePath("link.h5");
    QVERIFY(QFile::link(target, path));
    zqtest::BoxAnswerer answerer;
    QVERIFY(startRecording(path, true, 0, answerer, {"OK"}));
    QCOMPARE(answerer.seen.size(), 3);
    QCOMPARE(answerer.seen.last().title, QString("Zentrix 7260 SFP Warning message"));
    QCOMPARE(answerer.seen.last().text,
             QString("The file %1 is a link; a recording is not written through it.").arg(path));
    QVERIFY(!panel->dataControls()->recordBox->isChecked());
    QVERIFY(!panel->dataControls()->recorder()->isRecording());
    QVERIFY(zqtest::acquire(panel.get()));
    QVERIFY(QFileInfo(path).isSymLink());
    QVERIFY(!QFileInfo::exists(target));
}

// The acquisitions waiting to be appended fill the bound: one message, and those taken are
// still written.
void tst_recordfile::recordFileFallsBehind()
{
    openDemo();
    QTemporaryDir dir;
    const QString path = dir.filePath("behind.h5");
    zqtest::BoxAnswerer answerer;
    QVERIFY(startRecording(path, true, 0, answerer));
    zq7260fp_recorder *recorder = panel->dataControls()->recorder();
    recorder->setHeld(true);
    recorder->setQueueLimit(1);
    answerer.answer("OK");
    QVERIFY(zqtest::acquire(panel.get()));
    QVERIFY(zqtest::acquire(panel.get()));
    QVERIFY(answerer.waitDone());
    QCOMPARE(answerer.seen.size(), 3);
    QVERIFY2(answerer.seen.last().text.startsWith("The acquisitions are written more slowly than they complete: 1 "
                                                  "acquisitions waiting to be written fill the 1 bytes"),
             qPrintable(answerer.seen.last().text));
    QVERIFY(answerer.seen.last().text.contains("Recording to the file has stopped"));
    QVERIFY(!panel->dataControls()->recordBox->isChecked());
    recorder->setHeld(false);
    QVERIFY(recorder->waitIdle());
    QString error;
    const QJsonObject read = zqtest::readRecording(path, false, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(read.value("acquisitions").toArray().size(), 1);
}

void tst_recordfile::closeWhileAcquisitionsWait_data()
{
    QTest::addColumn<bool>("stop");
    QTest::newRow("wait") << false;
    QTest::newRow("stop") << true;
}

// Closing while acquisitions are still to be appended says how many and to which file: the
// panel closes once they are in it, or at once with "Stop", which leaves them out.
void tst_recordfile::closeWhileAcquisitionsWait()
{
    QFETCH(bool, stop);
    openDemo();
    QTemporaryDir dir;
    const QString path = dir.filePath("closing.h5");
    zqtest::BoxAnswerer answerer;
    QVERIFY(startRecording(path, true, 0, answerer));
    zq7260fp_recorder *recorder = panel->dataControls()->recorder();
    recorder->setHeld(true);
    for (int i = 0; i < 3; ++i)
        QVERIFY(zqtest::acquire(panel.get()));
    QCOMPARE(recorder->waiting(), 3);

    answerer.answer("Yes");
    bool closedByItself = false;
    if (stop)
        answerer.answer("Stop");
    else
        answerer.act([recorder, &closedByItself](QWidget *box) {
            recorder->setHeld(false);
            closedByItself = QTest::qWaitFor([box] { return !box->isVisible(); }, 10000);
        });
    QVERIFY(panel->close());
    QVERIFY(answerer.waitDone());
    QCOMPARE(closedByItself, !stop);
    QCOMPARE(answerer.seen.size(), 4);
    QCOMPARE(answerer.seen.at(3).title, QString("Zentrix 7260 SFP Record"));
    QCOMPARE(answerer.seen.at(3).text, QString("3 recorded acquisitions are still to be written to %1.").arg(path));
    QVERIFY(!recorder->isBusy());
    if (stop) {
        QVERIFY(!QFileInfo::exists(path));
        return;
    }
    QString error;
    const QJsonObject read = zqtest::readRecording(path, false, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(read.value("acquisitions").toArray().size(), 3);
}

void tst_recordfile::stopAfterAcquisitions_data()
{
    QTest::addColumn<bool>("oneFile");
    QTest::newRow("hdf5") << true;
    QTest::newRow("csv") << false;
}

// Set to stop after 3: with repeat, 3 acquisitions are recorded, one message says so, the switch
// goes off and the acquisitions go on unrecorded.
void tst_recordfile::stopAfterAcquisitions()
{
    QFETCH(bool, oneFile);
    openCard();
    QTemporaryDir dir;
    const QString path = oneFile ? dir.filePath("three.h5") : dir.path();
    zqtest::BoxAnswerer answerer;
    QVERIFY(startRecording(path, oneFile, 3, answerer));
    answerer.answer("OK");
    zqtest::clickCheckBox(panel->dataControls()->repeatBox);
    zqtest::Completions completions(panel.get());
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    QVERIFY(answerer.waitDone(10000));
    QTRY_VERIFY_WITH_TIMEOUT(completions.records.size() >= 5, 10000);
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!panel->pollTimer->isActive(), 5000);
    zq7260fp_recorder *recorder = panel->dataControls()->recorder();
    QVERIFY(recorder->waitIdle());

    QCOMPARE(answerer.seen.size(), 3);
    QCOMPARE(answerer.seen.last().title, QString("Zentrix 7260 SFP Record"));
    QCOMPARE(answerer.seen.last().text, QString("The recording stopped after 3 acquisitions, as set."));
    QVERIFY(!panel->dataControls()->recordBox->isChecked());
    QVERIFY(!recorder->isRecording());
    QCOMPARE(recorder->writtenCount(), 3);
    if (!oneFile) {
        QCOMPARE(zqtest::filesIn(dir.path()).size(), 3);
        return;
    }
    QString error;
    const QJsonObject read = zqtest::readRecording(path, false, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QJsonArray groups = read.value("acquisitions").toArray();
    QCOMPARE(groups.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(zqtest::compareAcquisition(groups.at(i).toObject(), completions.records.at(i), i + 1), QString());
}

// A floor above the free space: the first acquisition is written, then one message says how
// much is free and the floor, and no further acquisition is recorded.
void tst_recordfile::freeSpaceFloor()
{
    openDemo();
    QTemporaryDir dir;
    const QString path = dir.filePath("floor.h5");
    zq7260fp_recorder *recorder = panel->dataControls()->recorder();
    QCOMPARE(recorder->stopRule().freeSpaceFloor(), qint64(1) << 30);
    recorder->setFreeSpaceFloor(qint64(1) << 50);
    zqtest::BoxAnswerer answerer;
    QVERIFY(startRecording(path, true, 0, answerer));
    answerer.answer("OK");
    QVERIFY(zqtest::acquire(panel.get()));
    QVERIFY(answerer.waitDone());
    QVERIFY(zqtest::acquire(panel.get()));
    QVERIFY(recorder->waitIdle());
    QCOMPARE(answerer.seen.size(), 3);
    QCOMPARE(answerer.seen.last().title, QString("Zentrix 7260 SFP Record"));
    QVERIFY2(answerer.seen.last().text.startsWith("The recording stopped: "), qPrintable(answerer.seen.last().text));
    QVERIFY2(answerer.seen.last().text.endsWith(
                 QString(" free on the disk of %1, less than the 1048576 GiB it keeps free.").arg(path)),
             qPrintable(answerer.seen.last().text));
    QVERIFY(!panel->dataControls()->recordBox->isChecked());
    QCOMPARE(recorder->writtenCount(), 1);
    QString error;
    const QJsonObject read = zqtest::readRecording(path, false, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(read.value("acquisitions").toArray().size(), 1);
}

// The panel's recording and one written through the library from the same acquisitions: the
// same groups, attributes, datasets' types, shapes and chunks, and statistics columns.
void tst_recordfile::sameLayoutAsLibrary()
{
    openDemo();
    QTemporaryDir dir;
    const QString path = dir.filePath("panel.h5");
    zqtest::BoxAnswerer answerer;
    QVERIFY(startRecording(path, true, 0, answerer));
    zqtest::Completions completions(panel.get());
    QVERIFY(zqtest::acquire(panel.get()));
    QVERIFY(zqtest::acquire(panel.get()));
    QVERIFY(panel->dataControls()->recorder()->waitIdle());
    zqtest::clickCheckBox(panel->dataControls()->recordBox);

    QString error;
    const QJsonObject fromPanel = zqtest::readRecording(path, false, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The panel's setup at the start of the recording, which the library is handed as the panel hands it.
    const QString setup = fromPanel.value("root").toObject().value("setup").toString();
    QVERIFY(setup.startsWith(QStringLiteral("# A setup of the Zentrix 7260")));
    const QString libraryPath = dir.filePath("library.h5");
    zq7260fp_hdf5Recording library;
    QVERIFY2(library.open(libraryPath, completions.records.first(), setup, &error), qPrintable(error));
    for (const zq7260fp_daqRecord &record : qAsConst(completions.records))
        QVERIFY2(library.append(record, &error), qPrintable(error));
    QVERIFY2(library.close(&error), qPrintable(error));

    const QJsonObject fromLibrary = zqtest::readRecording(libraryPath, false, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(fromPanel.value("acquisitions").toArray().size(), 2);
    QCOMPARE(layout(fromPanel), layout(fromLibrary));
    QCOMPARE(fromPanel.value("root"), fromLibrary.value("root"));
}

QTEST_MAIN(tst_recordfile)
#include "tst_recordfile.moc"
