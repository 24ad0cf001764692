// The panel's preferences: what one run leaves in the preference file and the next run starts
// with, in a new process each; a preference file that is missing, broken or hostile; a window
// place that lies on no screen.
#include "zq7260fp_dataControls.h"
#include "zq7260fp_plotTools.h"
#include "zq7260fp_plotView.h"
#include "zq7260fp_preferences.h"
#include "zq7260fp_windowPlace.h"

#include "boxanswerer.h"
#include "zqcheck.h"
#include "zqtest.h"
#include "zqtest_panel.h"

#include "zq5500fp_app_messages.h"
#include "zq_resources.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <sys/stat.h>

namespace {

const QString fileName = QStringLiteral("Tarvex/zq7260fp.ini");

QString rectText(const QRect &rect)
{
    return rect.isValid()
               ? QStringLiteral("%1,%2,%3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height())
               : QStringLiteral("none");
}

// The preferences a run found, one "name=value" line each, for the parent to compare.
void printPreferences(const zq7260fp_preferences &preferences)
{
    QStringList hidden;
    for (int id = 0; id < zq7260fp_card::ChannelCount; ++id) {
        if (preferences.hiddenChannels().contains(id))
            hidden.append(QString::number(id));
    }
    std::printf("window=%s maximized=%d\n", qPrintable(rectText(preferences.windowPlace())),
                int(preferences.windowMaximized()));
    std::printf("hidden=%s autoscale=%d statistics=%d\n", qPrintable(hidden.join(QLatin1Char(','))),
                int(preferences.autoscale()), int(preferences.statistics()));
    std::printf("restore=%d compression=%d setup=%s\n", int(preferences.restoreLastSetup()),
                preferences.recordingCompression(), preferences.lastSetup().toHex().constData());
    std::fflush(stdout);
}

std::unique_ptr<zqtest::TestPanel> startPanel(zq7260_fc *fc)
{
    zq5500fp_setModelText(fc->modelText());
    auto panel = zqtest::openDemoPanel(fc);
    panel->usePreferences(zq7260fp_preferences::defaultPath());
    panel->show();
    return panel;
}

// Closes the panel as the user does: the exit question answered Yes.
[[nodiscard]] bool closePanel(zqtest::TestPanel *panel)
{
    zqtest::BoxAnswerer answerer;
    answerer.answer(QStringLiteral("Yes"));
    ZQ_VERIFY(panel->close());
    ZQ_VERIFY(answerer.waitDone());
    ZQ_VERIFY(!panel->isVisible());
    return true;
}

} // namespace

// The first run: the user moves the window, hides channels 3 and Vref, turns autoscale off and the
// statistics on, moves the statistics window, chooses a folder of each kind and the start-up
// switch, and closes the panel. Each folder is FOLDER_<kind>.
ZQ_CHILD_SCENARIO(firstRun)
{
    zq_initResources();
    zq7260_fc fc;
    const auto panel = startPanel(&fc);
    if (!QTest::qWaitForWindowExposed(panel.get()))
        return;
    panel->move(124, 78);
    panel->resize(panel->width() + 10, panel->height() + 20);
    panel->plotTools->view()->setChannelVisible(2, false);
    panel->plotTools->view()->setChannelVisible(25, false);
    QTest::mouseClick(panel->autoscaleButton, Qt::LeftButton);
    QTest::mouseClick(panel->plotTools->statisticsSwitch(), Qt::LeftButton);
    QWidget *statistics = panel->plotTools->statisticsPanel();
    if (!statistics->isVisible())
        return;
    statistics->move(6, 42); // inside the screen however wide the table makes the window
    zq7260fp_dataControls *data = panel->dataControls();
    data->folderChosen(zq7260fp_preferences::Save, qEnvironmentVariable("FOLDER_Save"));
    data->folderChosen(zq7260fp_preferences::Record, qEnvironmentVariable("FOLDER_Record"));
    data->folderChosen(zq7260fp_preferences::Open, qEnvironmentVariable("FOLDER_Open"));
    data->folderChosen(zq7260fp_preferences::Setup, qEnvironmentVariable("FOLDER_Setup"));
    data->restoreSetupAction->trigger();
    panel->preferences()->setLastSetup("version: 1\n");
    panel->preferences()->setRecordingCompression(4);
    std::printf("placed=%s statisticsPlaced=%s\n", qPrintable(rectText(zq7260fp_windowPlace::of(panel.get()))),
                qPrintable(rectText(zq7260fp_windowPlace::of(statistics))));
    if (closePanel(panel.get()))
        std::printf("closed\n");
}

// The next run: what the panel shows once it is on the screen. The last setup the first run
// stored is no whole setup: the start tells so in one box, which is answered.
ZQ_CHILD_SCENARIO(nextRun)
{
    zq_initResources();
    zq7260_fc fc;
    zqtest::BoxAnswerer answerer;
    answerer.answer(QStringLiteral("OK"));
    const auto panel = startPanel(&fc);
    if (!answerer.waitDone())
        return;
    for (const zqtest::BoxAnswerer::Seen &box : answerer.seen)
        std::printf("box: %s\n", qPrintable(QString(box.text).replace(QLatin1Char('\n'), QLatin1Char('|'))));
    if (!QTest::qWaitForWindowExposed(panel.get()))
        return;
    QWidget *statistics = panel->plotTools->statisticsPanel();
    // The statistics window follows the panel onto the screen.
    if (!QTest::qWaitFor([statistics] { return statistics->isVisible(); }, 5000))
        return;
    std::printf("shown=%s statisticsShown=%s\n", qPrintable(rectText(zq7260fp_windowPlace::of(panel.get()))),
                qPrintable(rectText(zq7260fp_windowPlace::of(statistics))));
    QStringList hidden;
    for (int id : panel->plotTools->view()->hiddenChannels())
        hidden.append(QString::number(id));
    std::sort(hidden.begin(), hidden.end());
    std::printf("hiddenShown=%s autoscaleShown=%d statisticsSwitch=%d restoreShown=%d\n",
                qPrintable(hidden.join(QLatin1Char(','))), int(panel->autoscaleButton->isChecked()),
                int(panel->plotTools->statisticsSwitch()->isChecked()),
                int(panel->dataControls()->restoreSetupAction->isChecked()));
    for (const auto kind : {zq7260fp_preferences::Save, zq7260fp_preferences::Record, zq7260fp_preferences::Open,
                            zq7260fp_preferences::Setup})
        std::printf("folder%d=%s\n", int(kind), qPrintable(panel->dataControls()->folder(kind)));
    printPreferences(*panel->preferences());
}

// Reads the preferences at the default path, prints them, then changes one and reads again.
ZQ_CHILD_SCENARIO(readChangeRead)
{
    {
        const zq7260fp_preferences preferences(zq7260fp_preferences::defaultPath());
        std::printf("loaded\n");
        printPreferences(preferences);
    }
    {
        zq7260fp_preferences preferences(zq7260fp_preferences::defaultPath());
        preferences.setAutoscale(false);
        std::printf("changed writable=%d\n", int(preferences.isWritable()));
    }
    const zq7260fp_preferences preferences(zq7260fp_preferences::defaultPath());
    std::printf("again\n");
    printPreferences(preferences);
}

class tst_preferences : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void restoredInNewProcess();
    void hostileFile_data();
    void hostileFile();
    void badValues_data();
    void badValues();
    void unchangedValueWritesNothing();
    void otherKeysKept();
    void forOtherBranches();
    void fit_data();
    void fit();
    void placeOffEveryScreen();

private:
    QString path() const { return m_config->filePath(fileName); }
    [[nodiscard]] bool writeFile(const QByteArray &content) const;
    QProcessEnvironment environment() const;

    std::unique_ptr<QTemporaryDir> m_config;
};

void tst_preferences::init()
{
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
    QVERIFY(QDir(m_config->path()).mkpath(QStringLiteral("Tarvex")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
}

bool tst_preferences::writeFile(const QByteArray &content) const
{
    QFile file(path());
    ZQ_VERIFY(file.open(QIODevice::WriteOnly));
    ZQ_COMPARE(file.write(content), qint64(content.size()));
    return true;
}

QProcessEnvironment tst_preferences::environment() const
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config->path());
    return env;
}

static QString valueOf(const QString &output, const QString &name)
{
    const QRegularExpression pattern(QStringLiteral("(?:^|[\\n ])%1=(\\S*)").arg(QRegularExpression::escape(name)));
    return pattern.match(output).captured(1);
}

static int countLines(const QString &output, const QString &part)
{
    int n = 0;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (line.contains(part))
            ++n;
    }
    return n;
}

// One run changes the panel and closes it; a new process starts with all of it.
void tst_preferences::restoredInNewProcess()
{
    QProcessEnvironment env = environment();
    QTemporaryDir folders;
    const QStringList kinds = {QStringLiteral("Save"), QStringLiteral("Record"), QStringLiteral("Open"),
                               QStringLiteral("Setup")};
    for (const QString &kind : kinds) {
        QVERIFY(QDir(folders.path()).mkdir(kind));
        env.insert(QStringLiteral("FOLDER_") + kind, folders.filePath(kind));
    }

    const zqtest::ChildResult first = zqtest::runChild("firstRun", env, 30000);
    QVERIFY2(first.finished && !first.crashed, qPrintable(first.output));
    QCOMPARE(first.exitCode, zqtest::ChildReturned);
    QVERIFY2(first.output.contains(QStringLiteral("closed\n")), qPrintable(first.output));
    // The first run had no file: one line says so.
    QCOMPARE(countLines(first.output, QStringLiteral("No preferences in")), 1);
    const QString placed = valueOf(first.output, QStringLiteral("placed"));
    const QString statisticsPlaced = valueOf(first.output, QStringLiteral("statisticsPlaced"));
    QVERIFY2(placed.startsWith(QStringLiteral("124,78,")), qPrintable(first.output));
    QVERIFY2(statisticsPlaced.startsWith(QStringLiteral("6,42,")), qPrintable(first.output));
    QVERIFY(QFileInfo(path()).isFile());

    const zqtest::ChildResult next = zqtest::runChild("nextRun", env, 30000);
    QVERIFY2(next.finished && !next.crashed, qPrintable(next.output));
    QCOMPARE(next.exitCode, zqtest::ChildReturned);
    // The file was there and good: no line about it.
    QCOMPARE(countLines(next.output, QStringLiteral("preferences in ")), 0);
    QCOMPARE(valueOf(next.output, QStringLiteral("shown")), placed);
    QCOMPARE(valueOf(next.output, QStringLiteral("statisticsShown")), statisticsPlaced);
    QCOMPARE(valueOf(next.output, QStringLiteral("hiddenShown")), QStringLiteral("2,25"));
    QCOMPARE(valueOf(next.output, QStringLiteral("autoscaleShown")), QStringLiteral("0"));
    QCOMPARE(valueOf(next.output, QStringLiteral("statisticsSwitch")), QStringLiteral("1"));
    QCOMPARE(valueOf(next.output, QStringLiteral("restoreShown")), QStringLiteral("1"));
    for (int kind = 0; kind < kinds.size(); ++kind)
        QCOMPARE(valueOf(next.output, QStringLiteral("folder%1").arg(kind)),
                 QDir(folders.filePath(kinds.at(kind))).absolutePath());
    QCOMPARE(valueOf(next.output, QStringLiteral("compression")), QStringLiteral("4"));
    QCOMPARE(valueOf(next.output, QStringLiteral("setup")), QString::fromLatin1(QByteArray("version: 1\n").toHex()));
    // The restore switch on, the stored text was applied at start: its fault in one box.
    QCOMPARE(countLines(next.output, QStringLiteral("box: ")), 1);
    QVERIFY2(next.output.contains(QStringLiteral("box: The setup was not opened, and nothing was changed:||last "
                                                 "setup:1:1: the setup has no key \"front_end\"\n")),
             qPrintable(next.output));
}

// Files that are no preference file of the panel's: each reads as the defaults at once, with one
// line on standard error; a change then replaces what is at the path by a regular file, never
// writing through a link.
void tst_preferences::hostileFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("line"); // the part of the one line that says why
    QTest::newRow("pipe") << "pipe"
                          << "it is not a regular file";
    QTest::newRow("link to a preference file") << "link to a preference file"
                                               << "it is a symbolic link";
    // A link to an endless source, as /dev/zero would be: a pipe of the test's own, so that a
    // write through the link would never reach a device of the machine.
    QTest::newRow("link to a pipe") << "link to a pipe"
                                    << "it is a symbolic link";
    QTest::newRow("link to nothing") << "link to nothing"
                                     << "it is a symbolic link";
    QTest::newRow("huge file") << "huge file"
                               << "it is larger than";
    QTest::newRow("folder") << "folder"
                            << "it is a folder";
    QTest::newRow("garbage") << "garbage"
                             << "not in the INI format";
}

void tst_preferences::hostileFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, line);
    const QString other = m_config->filePath(QStringLiteral("other.ini"));
    const QByteArray otherContent = "[Plot]\nautoscale=false\nhiddenChannels=\"1,2\"\n; the user's own file\n";
    const qint64 hugeSize = 1100LL * 1000 * 1000; // sparse: it takes no room on the disk

    if (kind == QLatin1String("pipe")) {
        QCOMPARE(mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
    } else if (kind == QLatin1String("link to a preference file")) {
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(otherContent), qint64(otherContent.size()));
        file.close();
        QVERIFY(QFile::link(other, path()));
    } else if (kind == QLatin1String("link to a pipe")) {
        QCOMPARE(mkfifo(QFile::encodeName(other).constData(), 0600), 0);
        QVERIFY(QFile::link(other, path()));
    } else if (kind == QLatin1String("link to nothing")) {
        QVERIFY(QFile::link(other, path()));
    } else if (kind == QLatin1String("huge file")) {
        QFile huge(path());
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(hugeSize));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path()));
    } else {
        static const char garbage[] = "\x7f"
                                      "ELF\x02\x01\x01\0\0\0\xff\xfe[Plot\nautoscale\x01\n";
        QVERIFY(writeFile(QByteArray(garbage, sizeof garbage - 1)));
    }

    const zqtest::ChildResult result = zqtest::runChild("readChangeRead", environment(), 20000);
    QVERIFY2(result.finished, qPrintable(result.output));
    QVERIFY2(!result.crashed, qPrintable(result.output));
    QCOMPARE(result.exitCode, zqtest::ChildReturned);
    const QString loaded = result.output.section(QStringLiteral("loaded\n"), 0, 0);
    const QString shown = result.output.section(QStringLiteral("loaded\n"), 1).section(QStringLiteral("changed"), 0, 0);
    // One line, naming the file and why; then the defaults.
    QCOMPARE(countLines(loaded, QStringLiteral("preferences in ")), 1);
    QVERIFY2(loaded.contains(QDir::toNativeSeparators(path())) && loaded.contains(line), qPrintable(loaded));
    QVERIFY2(shown.contains(QStringLiteral("window=none maximized=0\nhidden= autoscale=1 statistics=0\n"
                                           "restore=0 compression=0 setup=\n")),
             qPrintable(result.output));

    if (kind == QLatin1String("folder")) {
        // A folder is not replaced: the change says so, once, and is not written.
        QVERIFY2(result.output.contains(QStringLiteral("changed writable=0")), qPrintable(result.output));
        QVERIFY(QFileInfo(path()).isDir());
        return;
    }
    // The change replaced what was at the path with a regular file that holds it.
    QVERIFY2(result.output.contains(QStringLiteral("changed writable=1")), qPrintable(result.output));
    QVERIFY2(result.output.section(QStringLiteral("again\n"), 1).contains(QStringLiteral("autoscale=0")),
             qPrintable(result.output));
    const QFileInfo saved(path());
    QVERIFY(!saved.isSymLink());
    QVERIFY(saved.isFile());
    QVERIFY(saved.size() < 1000);
    // A new file is the user's alone.
    if (kind.startsWith(QLatin1String("link")))
        QCOMPARE(saved.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    if (kind == QLatin1String("link to a preference file")) {
        QFile file(other);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), otherContent);
    }
    if (kind == QLatin1String("link to nothing"))
        QVERIFY(!QFileInfo::exists(other));
    // The pipe stays a pipe: nothing was written through the link to it.
    if (kind == QLatin1String("link to a pipe")) {
        struct stat target = {};
        QCOMPARE(lstat(QFile::encodeName(other).constData(), &target), 0);
        QVERIFY(S_ISFIFO(target.st_mode));
    }
}

// A value that is not understood keeps its default, the others are taken; one line names them.
void tst_preferences::badValues_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("named"); // the keys the line names; empty: no line
    QTest::newRow("all good") << QByteArray("[Window]\nx=-20\ny=30\nwidth=900\nheight=700\nmaximized=true\n"
                                            "[Plot]\nhiddenChannels=\"0,24,25\"\nautoscale=false\nstatistics=1\n"
                                            "[Setup]\nrestoreAtStart=true\n[Recording]\ncompression=9\n")
                              << "window=-20,30,900x700 maximized=1|hidden=0,24,25 autoscale=0 statistics=1|restore=1 "
                                 "compression=9"
                              << "";
    QTest::newRow("a channel beyond Vref")
        << QByteArray("[Plot]\nhiddenChannels=\"3,26\"\nautoscale=false\n")
        << "window=none maximized=0|hidden= autoscale=0 statistics=0|restore=0 compression=0"
        << "Plot/hiddenChannels";
    QTest::newRow("words for switches") << QByteArray("[Plot]\nautoscale=maybe\nstatistics=yes\n")
                                        << "window=none maximized=0|hidden= autoscale=1 statistics=0|restore=0 "
                                           "compression=0"
                                        << "Plot/autoscale, Plot/statistics";
    QTest::newRow("compression beyond 9") << QByteArray("[Recording]\ncompression=10\n[Setup]\nrestoreAtStart=1\n")
                                          << "window=none maximized=0|hidden= autoscale=1 statistics=0|restore=1 "
                                             "compression=0"
                                          << "Recording/compression";
    QTest::newRow("a window without height") << QByteArray("[Window]\nx=1\ny=2\nwidth=300\n")
                                             << "window=none maximized=0|hidden= autoscale=1 statistics=0|restore=0 "
                                                "compression=0"
                                             << "";
    QTest::newRow("a window of no size") << QByteArray("[Window]\nx=1\ny=2\nwidth=0\nheight=abc\n")
                                         << "window=none maximized=0|hidden= autoscale=1 statistics=0|restore=0 "
                                            "compression=0"
                                         << "Window/width, Window/height";
    QTest::newRow("a relative folder") << QByteArray("[Folders]\nsave=runs\nrecord=/tmp\n")
                                       << "window=none maximized=0|hidden= autoscale=1 statistics=0|restore=0 "
                                          "compression=0"
                                       << "Folders/save";
    QTest::newRow("a serialised value") << QByteArray("[Plot]\nautoscale=@Variant(\\0\\0\\0\\x1\\0)\nstatistics=true\n")
                                        << "window=none maximized=0|hidden= autoscale=1 statistics=1|restore=0 "
                                           "compression=0"
                                        << "Plot/autoscale";
}

void tst_preferences::badValues()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QFETCH(QString, named);
    QVERIFY(writeFile(content));
    if (!named.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("hold values that are not understood, "
                                                                             "which keep their defaults: %1\\.$")
                                                                  .arg(QRegularExpression::escape(named))));
    const zq7260fp_preferences preferences(zq7260fp_preferences::defaultPath());
    QStringList hidden;
    for (int id = 0; id < zq7260fp_card::ChannelCount; ++id) {
        if (preferences.hiddenChannels().contains(id))
            hidden.append(QString::number(id));
    }
    const QString seen = QStringLiteral("window=%1 maximized=%2|hidden=%3 autoscale=%4 statistics=%5|restore=%6 "
                                        "compression=%7")
                             .arg(rectText(preferences.windowPlace()))
                             .arg(int(preferences.windowMaximized()))
                             .arg(hidden.join(QLatin1Char(',')))
                             .arg(int(preferences.autoscale()))
                             .arg(int(preferences.statistics()))
                             .arg(int(preferences.restoreLastSetup()))
                             .arg(preferences.recordingCompression());
    QCOMPARE(seen, expected);
}

// Setting what the file holds writes nothing: the defaults never go over a saved file.
void tst_preferences::unchangedValueWritesNothing()
{
    const QByteArray content = "[Plot]\nautoscale=false\n; kept as the user wrote it\n";
    QVERIFY(writeFile(content));
    {
        zq7260fp_preferences preferences(zq7260fp_preferences::defaultPath());
        preferences.setAutoscale(false);
        preferences.setStatistics(false);
        preferences.setRestoreLastSetup(false);
        preferences.setRecordingCompression(0);
        preferences.setHiddenChannels({});
    }
    QFile file(path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
}

// A change keeps every other entry of the file, also one another run wrote meanwhile.
void tst_preferences::otherKeysKept()
{
    QVERIFY(writeFile("[Plot]\nautoscale=false\n[Other]\nkey=value\n"));
    zq7260fp_preferences preferences(zq7260fp_preferences::defaultPath());
    QVERIFY(writeFile("[Plot]\nautoscale=false\nstatistics=true\n[Other]\nkey=value\n"));
    preferences.setHiddenChannels({4, 1});
    const QSettings settings(path(), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("Other/key")).toString(), QStringLiteral("value"));
    QCOMPARE(settings.value(QStringLiteral("Plot/statistics")).toString(), QStringLiteral("true"));
    QCOMPARE(settings.value(QStringLiteral("Plot/hiddenChannels")).toString(), QStringLiteral("1,4"));
    QCOMPARE(settings.value(QStringLiteral("Plot/autoscale")).toString(), QStringLiteral("false"));
}

// The preferences the setup files and the recordings use: stored, read back, bounded.
void tst_preferences::forOtherBranches()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^No preferences in .* yet")));
    {
        zq7260fp_preferences preferences(zq7260fp_preferences::defaultPath());
        QVERIFY(!preferences.restoreLastSetup());
        QVERIFY(preferences.lastSetup().isEmpty());
        QCOMPARE(preferences.recordingCompression(), 0);
        preferences.setRestoreLastSetup(true);
        const QByteArray yaml = "version: 1\nfrontEnd:\n  gain: 10\n  label: \"a, b = c; d\"\n\xc3\xa4\n";
        QVERIFY(preferences.setLastSetup(yaml));
        QVERIFY(!preferences.setLastSetup(QByteArray(zq7260fp_preferences::LastSetupLimit + 1, 'x')));
        QCOMPARE(preferences.lastSetup(), yaml);
        preferences.setRecordingCompression(12);
        QCOMPARE(preferences.recordingCompression(), 9);
        preferences.setRecordingCompression(-1);
        QCOMPARE(preferences.recordingCompression(), 0);
        preferences.setRecordingCompression(6);
    }
    const zq7260fp_preferences again(zq7260fp_preferences::defaultPath());
    QVERIFY(again.restoreLastSetup());
    QCOMPARE(again.lastSetup(), QByteArray("version: 1\nfrontEnd:\n  gain: 10\n  label: \"a, b = c; d\"\n\xc3\xa4\n"));
    QCOMPARE(again.recordingCompression(), 6);
}

void tst_preferences::fit_data()
{
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<QVector<QRect>>("areas");
    QTest::addColumn<QRect>("expected");
    const QRect primary(0, 0, 1920, 1040);
    const QRect second(1920, 0, 1280, 1000);
    QTest::newRow("on the screen") << QRect(100, 50, 800, 600) << QVector<QRect>{primary} << QRect(100, 50, 800, 600);
    QTest::newRow("over the right edge") << QRect(1500, 50, 800, 600) << QVector<QRect>{primary}
                                         << QRect(1120, 50, 800, 600);
    QTest::newRow("above the top") << QRect(100, -300, 800, 600) << QVector<QRect>{primary} << QRect(100, 0, 800, 600);
    QTest::newRow("larger than the screen") << QRect(-50, -50, 3000, 2000) << QVector<QRect>{primary} << primary;
    QTest::newRow("off every screen") << QRect(50000, 50000, 800, 600) << QVector<QRect>{primary, second}
                                      << QRect(560, 220, 800, 600);
    QTest::newRow("on the second screen")
        << QRect(2000, 100, 800, 600) << QVector<QRect>{primary, second} << QRect(2000, 100, 800, 600);
    QTest::newRow("on a second screen that is gone")
        << QRect(2000, 100, 800, 600) << QVector<QRect>{primary} << QRect(560, 220, 800, 600);
    QTest::newRow("mostly on the second screen")
        << QRect(1800, 900, 800, 600) << QVector<QRect>{primary, second} << QRect(1920, 400, 800, 600);
    QTest::newRow("a panel below the taskbar")
        << QRect(0, 1000, 800, 600) << QVector<QRect>{QRect(0, 40, 1920, 1040)} << QRect(0, 480, 800, 600);
    QTest::newRow("no place") << QRect() << QVector<QRect>{primary} << QRect();
}

void tst_preferences::fit()
{
    QFETCH(QRect, saved);
    QFETCH(QVector<QRect>, areas);
    QFETCH(QRect, expected);
    QCOMPARE(zq7260fp_windowPlace::fit(saved, areas), expected);
}

// A place stored on a screen that is not there: the panel and the statistics window come up on
// the screen, inside its available area.
void tst_preferences::placeOffEveryScreen()
{
    QVERIFY(writeFile("[Window]\nx=50000\ny=-40000\nwidth=900\nheight=700\n"
                      "[Statistics]\nx=-9000\ny=20\nwidth=300\nheight=200\n[Plot]\nstatistics=true\n"));
    zq_initResources();
    zq7260_fc fc;
    const auto panel = startPanel(&fc);
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    QWidget *statistics = panel->plotTools->statisticsPanel();
    QTRY_VERIFY(statistics->isVisible());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QWidget *window :
         {static_cast<const QWidget *>(panel.get()), static_cast<const QWidget *>(statistics)}) {
        const QRect placed = zq7260fp_windowPlace::of(window);
        QVERIFY2(area.contains(placed), qPrintable(rectText(placed) + QStringLiteral(" in ") + rectText(area)));
    }
    // The size stored is kept where the screen has room for it, in the middle of the screen.
    QCOMPARE(zq7260fp_windowPlace::of(panel.get()),
             QRect(area.x() + (area.width() - 900) / 2, area.y() + (area.height() - 700) / 2, 900, 700));
}

// The offscreen desktop is as large as the panel; at half scale it is twice as wide and high, so
// that a place can be kept or moved on it (places in even numbers, whole device pixels). As
// ZQ_TEST_MAIN does otherwise.
int main(int argc, char *argv[])
{
    qputenv("QT_SCALE_FACTOR", "0.5");
    QApplication app(argc, argv);
    int childExit = 0;
    if (zqtest::runScenarioIfChild(&childExit))
        return childExit;
    tst_preferences tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_preferences.moc"
