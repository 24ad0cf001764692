// What the preferences keep of setups, recordings and file dialogs from one panel to the next: the
// last setup saved, applied at the next start on the simulated card when "Restore the last setup
// at start" is on (each run in a new process); the recording's compression chosen in the Record
// dialog; the folders of "Open Data..." and of the setup files.
#include "zqtest_save.h"

#include "boxanswerer.h"
#include "zqcheck.h"
#include "zqsim.h"
#include "zqtest.h"
#include "zqtest_panel.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_digitCtrl.h"
#include "zq7260fp_channelScales.h"
#include "zq7260fp_dataControls.h"
#include "zq7260fp_dataOpener.h"
#include "zq7260fp_export.h"
#include "zq7260fp_feConfigWidget.h"
#include "zq7260fp_plotTools.h"
#include "zq7260fp_preferences.h"
#include "zq7260fp_recordDialog.h"
#include "zq7260fp_recorder.h"
#include "zq7260fp_setupControl.h"
#include "zq_resources.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// A panel on the simulated card, remembered in the preferences of $XDG_CONFIG_HOME.
std::unique_ptr<zqtest::TestPanel> startCardPanel(zq7260_fc *fc)
{
    zq_initResources();
    zq5500fp_setModelText(fc->modelText());
    if (!zqtest::loadOneCard())
        return nullptr;
    auto panel = zqtest::openPanel(fc);
    panel->usePreferences(zq7260fp_preferences::defaultPath());
    return panel;
}

QString valueOf(const QString &output, const QString &name)
{
    const QRegularExpression pattern(QStringLiteral("(?:^|\\n)%1=([^\\n]*)").arg(QRegularExpression::escape(name)));
    return pattern.match(output).captured(1);
}

} // namespace

// The first run: the card set up by hand, the scaling of Ch 2 set, the setup saved to
// $SETUP_FILE; the start-up switch turned on when $RESTORE is 1.
ZQ_CHILD_SCENARIO(saveRun)
{
    zq7260_fc fc;
    const auto panel = startCardPanel(&fc);
    if (!panel)
        return;
    std::printf("start=%s\n", qPrintable(zqtest::cardSettings()));
    if (!zqtest::selectChannels(panel.get(), {1, 3, 25}))
        return;
    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    panel->daqPanel->scans->setValue(300);
    panel->daqPanel->freq->setValue(4.096e-3);
    if (!zqtest::clickButton(panel->daqPanel, QStringLiteral("Close")))
        return;
    auto *fe = panel->findChild<zq7260fp_feConfigWidget *>(QString(), Qt::FindDirectChildrenOnly);
    fe->gain->setCurrentIndex(1);
    fe->setConfig(); // written as the dialog writes a choice
    zq7260fp_channelScales scales;
    scales.set(1, *zq7260fp_channelScale::make(20, 5, QStringLiteral("kPa")));
    panel->plotTools->setScales(scales);
    if (qEnvironmentVariable("RESTORE") == QLatin1String("1"))
        panel->dataControls()->restoreSetupAction->trigger();
    QString error;
    if (!panel->setupControl()->saveFile(qEnvironmentVariable("SETUP_FILE"), &error)) {
        std::printf("not saved: %s\n", qPrintable(error));
        return;
    }
    std::printf("saved=%s\n", qPrintable(zqtest::cardSettings()));
}

// The next run: what the card holds once the panel has started, and the boxes that opened.
ZQ_CHILD_SCENARIO(startRun)
{
    zq7260_fc fc;
    zqtest::BoxAnswerer answerer;
    // At most one box, answered; none is what a good stored setup gives.
    answerer.answer(QStringLiteral("OK"));
    answerer.setDeadline(1000);
    const auto panel = startCardPanel(&fc);
    if (!panel)
        return;
    answerer.waitDone(1500);
    for (const zqtest::BoxAnswerer::Seen &box : answerer.seen)
        std::printf("box: %s\n", qPrintable(QString(box.text).replace(QLatin1Char('\n'), QLatin1Char('|'))));
    std::printf("held=%s\n", qPrintable(zqtest::cardSettings()));
    std::printf("unit=%s\n", qPrintable(panel->plotTools->scales().of(1).unit()));
}

class tst_setupmemory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lastSetupAtStart_data();
    void lastSetupAtStart();
    void compressionRemembered();
    void foldersRemembered_data();
    void foldersRemembered();

private:
    QString preferencePath() const { return m_config->filePath(QStringLiteral("Tarvex/zq7260fp.ini")); }
    // A demo panel with the preferences of preferencePath(), on the screen.
    [[nodiscard]] bool openDemo();

    std::unique_ptr<QTemporaryDir> m_config;
    zq7260_fc fc;
    std::unique_ptr<zqtest::TestPanel> panel;
};

void tst_setupmemory::init()
{
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
    QVERIFY(QDir(m_config->path()).mkpath(QStringLiteral("Tarvex")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
    zq_initResources();
    zq5500fp_setModelText(fc.modelText());
}

void tst_setupmemory::cleanup()
{
    panel.reset();
    zqsim::reset();
}

bool tst_setupmemory::openDemo()
{
    panel = zqtest::openDemoPanel(&fc);
    panel->usePreferences(preferencePath());
    panel->show();
    return QTest::qWaitForWindowExposed(panel.get());
}

// A setup saved in one run is on the card after the next start when the switch is on; with the
// switch off the card keeps the start-up settings; a stored text with a fault applies nothing and
// says so in one box.
void tst_setupmemory::lastSetupAtStart_data()
{
    QTest::addColumn<QString>("restore");
    QTest::addColumn<QByteArray>("stored"); // written over the stored setup, when not empty
    QTest::addColumn<bool>("restored");
    QTest::addColumn<QString>("box");
    QTest::newRow("switch on") << "1" << QByteArray() << true << QString();
    QTest::newRow("switch off") << "0" << QByteArray() << false << QString();
    QTest::newRow("a stored setup with a fault")
        << "1" << QByteArray("version: 1\nfront_end: 3\n") << false
        << "The setup was not opened, and nothing was changed:||last setup:2:12: front_end must be a map, not \"3\"";
}

void tst_setupmemory::lastSetupAtStart()
{
    QFETCH(QString, restore);
    QFETCH(QByteArray, stored);
    QFETCH(bool, restored);
    QFETCH(QString, box);
    QProcessEnvironment env;
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config->path());
    env.insert(QStringLiteral("SETUP_FILE"), m_config->filePath(QStringLiteral("rig.yaml")));
    env.insert(QStringLiteral("RESTORE"), restore);

    const zqtest::ChildResult first = zqtest::runChild("saveRun", env, 30000);
    QVERIFY2(first.finished && !first.crashed, qPrintable(first.output));
    QCOMPARE(first.exitCode, zqtest::ChildReturned);
    const QString start = valueOf(first.output, QStringLiteral("start"));
    const QString saved = valueOf(first.output, QStringLiteral("saved"));
    QVERIFY2(!start.isEmpty() && !saved.isEmpty() && saved != start, qPrintable(first.output));
    {
        // The saved setup is what the preferences keep.
        QFile file(m_config->filePath(QStringLiteral("rig.yaml")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        zq7260fp_preferences preferences(preferencePath());
        QCOMPARE(preferences.lastSetup(), file.readAll());
        if (!stored.isEmpty())
            QVERIFY(preferences.setLastSetup(stored));
    }

    const zqtest::ChildResult next = zqtest::runChild("startRun", env, 30000);
    QVERIFY2(next.finished && !next.crashed, qPrintable(next.output));
    QCOMPARE(next.exitCode, zqtest::ChildReturned);
    QCOMPARE(valueOf(next.output, QStringLiteral("held")), restored ? saved : start);
    QCOMPARE(valueOf(next.output, QStringLiteral("unit")), restored ? QStringLiteral("kPa") : QStringLiteral("V"));
    const QStringList boxes = next.output.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^box: ")));
    QCOMPARE(boxes, box.isEmpty() ? QStringList() : QStringList{QStringLiteral("box: ") + box});
}

// The level chosen in one panel's Record dialog is the one the next panel's dialog offers.
void tst_setupmemory::compressionRemembered()
{
    QVERIFY(openDemo());
    {
        zqtest::BoxAnswerer answerer;
        answerer.act([](QWidget *widget) {
            auto *choice = qobject_cast<zq7260fp_recordDialog *>(widget);
            if (!choice) {
                widget->close();
                return;
            }
            choice->hdf5Button->setChecked(true);
            choice->compressionBox->setValue(6);
            choice->accept();
        });
        // The file is not chosen: nothing is recorded, the level is kept all the same.
        zqtest::cancelFileDialog(answerer);
        zqtest::clickCheckBox(panel->dataControls()->recordBox);
        QVERIFY(answerer.waitDone());
        QCOMPARE(answerer.failures(), QStringList());
        QVERIFY(!panel->dataControls()->recorder()->isRecording());
    }
    panel.reset();

    QVERIFY(openDemo());
    int offered = -1;
    zqtest::BoxAnswerer answerer;
    answerer.act([&offered](QWidget *widget) {
        if (auto *choice = qobject_cast<zq7260fp_recordDialog *>(widget))
            offered = choice->compression();
        widget->close();
    });
    zqtest::clickCheckBox(panel->dataControls()->recordBox);
    QVERIFY(answerer.waitDone());
    QCOMPARE(offered, 6);
    QCOMPARE(zq7260fp_preferences(preferencePath()).recordingCompression(), 6);
}

// A folder chosen in one panel's dialog is where the next panel's dialog of that kind opens.
void tst_setupmemory::foldersRemembered_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("Open Data") << "Open Data";
    QTest::newRow("Save Setup, then Open Setup") << "Setup";
}

void tst_setupmemory::foldersRemembered()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("chosen")));
    const QString chosen = QDir(dir.filePath(QStringLiteral("chosen"))).absolutePath();
    const bool openData = kind == QLatin1String("Open Data");
    const auto openDialog = [this, openData] {
        if (openData)
            panel->dataOpener()->openAction->trigger();
        else
            panel->setupControl()->openSetup();
    };

    QVERIFY(openDemo());
    {
        zqtest::BoxAnswerer answerer;
        if (openData) {
            const QString file = QDir(chosen).filePath(QStringLiteral("other.csv"));
            QFile csv(file);
            QVERIFY(csv.open(QIODevice::WriteOnly));
            QVERIFY(csv.write("time,volts\n0,1.5\n1,2.5\n") > 0);
            csv.close();
            zqtest::answerFileDialog(answerer, file);
            panel->dataOpener()->openAction->trigger();
        } else {
            zqtest::answerFileDialog(answerer, QDir(chosen).filePath(QStringLiteral("rig.yaml")));
            panel->setupControl()->saveSetup();
        }
        QVERIFY(answerer.waitDone());
        QCOMPARE(answerer.failures(), QStringList());
        QVERIFY(openData ? panel->showsOtherAcquisition() : QFile::exists(QDir(chosen).filePath("rig.yaml")));
    }
    panel.reset();

    QVERIFY(openDemo());
    QString seen;
    zqtest::BoxAnswerer answerer;
    answerer.act([&seen](QWidget *widget) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget))
            seen = dialog->directory().absolutePath();
        widget->close();
    });
    openDialog();
    QVERIFY(answerer.waitDone());
    QCOMPARE(seen, chosen);
}

ZQ_TEST_MAIN(tst_setupmemory)
#include "tst_setupmemory.moc"
