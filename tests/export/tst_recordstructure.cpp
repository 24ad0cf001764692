// The HDF5 recording as the panel's "Record..." and the command line zq7260 write it: the
// compression chosen in the Record dialog (its box follows the choice of one HDF5 file, is offered
// again at the next recording, and deflates the volts, which h5py reads back bit for bit), and one
// structure for both writers: a recording of the same settings through the panel and through
// `zq7260 --demo -o FILE.h5` has the same groups, datasets, attribute names and types, and the
// same values of the settings' attributes.
// Needs python3 with h5py (scripts/zq installs it).
#include "zqtest_data.h"
#include "zqtest_save.h"

#include "boxanswerer.h"
#include "zqsim.h"
#include "zqtest.h"

#include "zq7260fp_card.h"
#include "zq7260fp_dataControls.h"
#include "zq7260fp_recordDialog.h"
#include "zq7260fp_recorder.h"

#include "zq5500fp_app_messages.h"
#include "zq_resources.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

namespace {

// An attribute's type as h5py gave it: the NumPy type of a number, else "text" or "texts".
QJsonValue attributeType(const QJsonValue &value)
{
    if (value.isObject())
        return value.toObject().value(QLatin1String("type"));
    if (value.isArray())
        return QStringLiteral("texts");
    return value.isString() ? QStringLiteral("text") : QStringLiteral("other");
}

QJsonObject attributeTypes(const QJsonObject &attributes)
{
    QJsonObject types;
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
        types.insert(it.key(), attributeType(it.value()));
    return types;
}

// A recording's structure as h5py read it (zqtest::readRecording), without its values: the
// root's attributes (names and types) and members; per acquisition its name, members, attributes'
// names and types and its datasets' type, shape, chunks and filters; the statistics table's
// columns, their types and its growth. settings gets each acquisition's attributes but `started`
// with their values.
QJsonObject structure(const QJsonObject &recording, QJsonArray *settings)
{
    QJsonArray groups;
    const QJsonArray acquisitions = recording.value(QLatin1String("acquisitions")).toArray();
    for (const QJsonValue &value : acquisitions) {
        const QJsonObject group = value.toObject();
        const QJsonObject attributes = group.value(QLatin1String("attrs")).toObject();
        QJsonObject entry{{"name", group.value(QLatin1String("name"))},
                          {"members", group.value(QLatin1String("members"))},
                          {"attrs", attributeTypes(attributes)}};
        for (const char *name : {"volts", "time_s"}) {
            QJsonObject dataset = group.value(QLatin1String(name)).toObject();
            dataset.remove(QStringLiteral("values"));
            if (!dataset.isEmpty())
                entry.insert(QLatin1String(name), dataset);
        }
        groups.append(entry);
        QJsonObject values = attributes;
        values.remove(QStringLiteral("started"));
        settings->append(values);
    }
    QJsonObject statistics = recording.value(QLatin1String("statistics")).toObject();
    statistics.remove(QStringLiteral("rows"));
    return {{"root", attributeTypes(recording.value(QLatin1String("root")).toObject())},
            {"members", recording.value(QLatin1String("members"))},
            {"acquisitions", groups},
            {"statistics", statistics}};
}

// The section of a setup's YAML text that begins with the line head, up to the next section.
QString setupPart(const QString &setup, const QString &head)
{
    const int from = setup.indexOf(QLatin1Char('\n') + head);
    if (from < 0)
        return QString();
    int to = from + 1;
    for (;;) {
        to = setup.indexOf(QLatin1Char('\n'), to);
        if (to < 0 || to + 1 >= setup.size() || !setup.at(to + 1).isSpace())
            break;
        ++to;
    }
    return setup.mid(from + 1, to < 0 ? -1 : to - from - 1);
}

// The settings of record as zq7260's -c takes them, every time with all its digits.
QString settingsOf(const zq7260fp_daqRecord &record)
{
    QStringList channels;
    for (const int id : record.channels)
        channels.append(id < zq7260fp_card::GroundChannel ? QString::number(id + 1)
                                                          : zq7260fp_daqRecord::channelName(id));
    const auto exact = [](double value) { return QString::number(value, 'g', 17); };
    return QStringLiteral("channels=%1:scans=%2:interval=%3s:conversion=%4s:trigger=%5:gain=%6:filter=%7:reference=%8")
        .arg(channels.join(QLatin1Char(',')))
        .arg(record.scansAsked)
        .arg(exact(record.scanInterval), exact(record.conversionTime),
             QString::fromLatin1(zq7260fp_card::triggerSourceNames[record.triggerSource]))
        .arg(zq7260fp_card::gainFactors[record.gain])
        .arg(QString::fromLatin1(zq7260fp_card::filterNames[record.filter]), exact(record.vref));
}

// Runs zq7260 with arguments; its exit status, or -1 when it did not finish (error says why).
int runCli(const QStringList &arguments, QString *error)
{
    QProcess process;
    process.start(QStringLiteral(ZQ7260_PATH), arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        *error = QStringLiteral("zq7260 did not finish");
        return -1;
    }
    *error = QString::fromLocal8Bit(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

class tst_recordstructure : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void compressionFollowsTheChoice();
    void compressionRecorded_data();
    void compressionRecorded();
    void panelAndCommandLineAlike_data();
    void panelAndCommandLineAlike();

private:
    // Opens the demo panel and shows it; false when it is not shown.
    bool openDemo();
    // Clicks "Record...", chooses one HDF5 file with compression (-1: the box left as offered),
    // then path; offered gets the level the box offered.
    bool recordToFile(const QString &path, int compression, zqtest::BoxAnswerer &answerer, int *offered = nullptr);
    // Records acquisitions of the demo panel into path with compression.
    bool recordInPanel(const QString &path, int acquisitions, int compression, QList<zq7260fp_daqRecord> *records);

    zq7260_fc fc;
    std::unique_ptr<zqtest::TestPanel> panel;
};

void tst_recordstructure::initTestCase()
{
    zq_initResources();
    zq5500fp_setModelText(fc.modelText());
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void tst_recordstructure::cleanup()
{
    panel.reset();
    zqsim::reset();
}

bool tst_recordstructure::openDemo()
{
    panel = zqtest::openDemoPanel(&fc);
    panel->show();
    return QTest::qWaitForWindowExposed(panel.get());
}

bool tst_recordstructure::recordToFile(const QString &path, int compression, zqtest::BoxAnswerer &answerer,
                                       int *offered)
{
    answerer.act([compression, offered](QWidget *widget) {
        auto *choice = qobject_cast<zq7260fp_recordDialog *>(widget);
        if (!choice) {
            widget->close();
            return;
        }
        choice->hdf5Button->click();
        if (offered)
            *offered = choice->compressionBox->value();
        if (compression >= 0)
            choice->compressionBox->setValue(compression);
        choice->accept();
    });
    zqtest::answerFileDialog(answerer, path);
    zqtest::clickCheckBox(panel->dataControls()->recordBox);
    return answerer.waitDone() && panel->dataControls()->recorder()->isRecording();
}

bool tst_recordstructure::recordInPanel(const QString &path, int acquisitions, int compression,
                                        QList<zq7260fp_daqRecord> *records)
{
    zqtest::BoxAnswerer answerer;
    if (!recordToFile(path, compression, answerer))
        return false;
    zqtest::Completions completions(panel.get());
    for (int n = 0; n < acquisitions; ++n) {
        if (!zqtest::acquire(panel.get()))
            return false;
    }
    zqtest::clickCheckBox(panel->dataControls()->recordBox);
    *records = completions.records;
    return panel->dataControls()->recorder()->waitIdle() && !panel->dataControls()->recorder()->isBusy();
}

// The box is enabled only with one HDF5 file chosen, is off unless set, bounds what it is given,
// and keeps its level whichever is chosen.
void tst_recordstructure::compressionFollowsTheChoice()
{
    zq7260fp_recordDialog dialog;
    QVERIFY(dialog.csvButton->isChecked());
    QVERIFY(!dialog.compressionBox->isEnabled());
    QCOMPARE(dialog.compression(), 0);
    QCOMPARE(dialog.compressionBox->text(), QStringLiteral("off"));
    dialog.hdf5Button->click();
    QVERIFY(dialog.compressionBox->isEnabled());
    dialog.setCompression(12);
    QCOMPARE(dialog.compression(), 9);
    dialog.setCompression(-3);
    QCOMPARE(dialog.compression(), 0);
    dialog.setCompression(4);
    dialog.csvButton->click();
    QVERIFY(!dialog.compressionBox->isEnabled());
    QCOMPARE(dialog.compression(), 4);
}

void tst_recordstructure::compressionRecorded_data()
{
    QTest::addColumn<int>("compression");
    QTest::newRow("off") << 0;
    QTest::newRow("1") << 1;
    QTest::newRow("9") << 9;
}

// The level chosen deflates every recorded acquisition's volts, which h5py reads back bit for
// bit; the next "Record..." offers the level again.
void tst_recordstructure::compressionRecorded()
{
    QFETCH(int, compression);
    QVERIFY(openDemo());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("compressed.h5"));
    QList<zq7260fp_daqRecord> records;
    QVERIFY(recordInPanel(path, 2, compression, &records));
    QCOMPARE(records.size(), 2);

    QString error;
    const QJsonObject file = zqtest::readRecording(path, false, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QJsonArray groups = file.value(QLatin1String("acquisitions")).toArray();
    QCOMPARE(groups.size(), 2);
    for (int n = 1; n <= 2; ++n) {
        const QJsonObject group = groups.at(n - 1).toObject();
        const QString why = zqtest::compareAcquisition(group, records.at(n - 1), n);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        const QJsonObject volts = group.value(QLatin1String("volts")).toObject();
        if (compression > 0) {
            QCOMPARE(volts.value(QLatin1String("compression")).toString(), QStringLiteral("gzip"));
            QCOMPARE(volts.value(QLatin1String("compression_opts")).toInt(), compression);
            QVERIFY(volts.value(QLatin1String("shuffle")).toBool());
        } else {
            QVERIFY(volts.value(QLatin1String("compression")).isNull());
        }
        QCOMPARE(volts.value(QLatin1String("chunks")), volts.value(QLatin1String("shape")));
    }

    zqtest::BoxAnswerer answerer;
    int offered = -1;
    QVERIFY(recordToFile(dir.filePath(QStringLiteral("next.h5")), -1, answerer, &offered));
    QCOMPARE(offered, compression);
    QCOMPARE(panel->dataControls()->recorder()->compression(), compression);
    zqtest::clickCheckBox(panel->dataControls()->recordBox);
}

void tst_recordstructure::panelAndCommandLineAlike_data()
{
    QTest::addColumn<int>("compression");
    QTest::newRow("uncompressed") << 0;
    QTest::newRow("compressed") << 6;
}

// Two acquisitions of the demo recorded through the panel and through zq7260 --demo given the
// panel's settings with -c (the two demos start from different scan intervals): h5py finds the same structure, the same
// root attributes, and the same values of every acquisition's settings.
void tst_recordstructure::panelAndCommandLineAlike()
{
    QFETCH(int, compression);
    QVERIFY(openDemo());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString panelPath = dir.filePath(QStringLiteral("panel.h5"));
    QList<zq7260fp_daqRecord> records;
    QVERIFY(recordInPanel(panelPath, 2, compression, &records));
    QCOMPARE(records.size(), 2);

    const QString cliPath = dir.filePath(QStringLiteral("cli.h5"));
    QString error;
    QStringList arguments{QStringLiteral("--demo"), QStringLiteral("-q"), QStringLiteral("--acquisitions"),
                          QStringLiteral("2"),      QStringLiteral("-o"), cliPath};
    arguments << QStringLiteral("-c") << settingsOf(records.first());
    if (compression > 0)
        arguments << QStringLiteral("-c") << QStringLiteral("compression=%1").arg(compression);
    QCOMPARE(runCli(arguments, &error), 0);

    const QJsonObject fromPanel = zqtest::readRecording(panelPath, false, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QJsonObject fromCli = zqtest::readRecording(cliPath, false, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QJsonArray panelSettings;
    QJsonArray cliSettings;
    const QJsonObject panelStructure = structure(fromPanel, &panelSettings);
    const QJsonObject cliStructure = structure(fromCli, &cliSettings);
    QCOMPARE(panelStructure.value("acquisitions").toArray().size(), 2);
    QCOMPARE(panelStructure.value("root").toObject().size(), 7);
    QCOMPARE(panelSettings.first().toObject().size(), 11); // with the scaling: scale, offset, unit
    QCOMPARE(cliStructure, panelStructure);
    // The same root attributes; the setup each wrote holds the same settings but the panel's also
    // its view (hidden channels, axes, cursors), which the command line has none of.
    QJsonObject cliRoot = fromCli.value("root").toObject();
    QJsonObject panelRoot = fromPanel.value("root").toObject();
    const QString cliSetup = cliRoot.take("setup").toString();
    const QString panelSetup = panelRoot.take("setup").toString();
    QVERIFY2(cliSetup.contains("\nversion: 1\n"), qPrintable(cliSetup));
    QVERIFY2(panelSetup.contains("\nversion: 1\n"), qPrintable(panelSetup));
    QVERIFY(setupPart(cliSetup, "acquisition:").contains("scans:"));
    QCOMPARE(setupPart(cliSetup, "acquisition:"), setupPart(panelSetup, "acquisition:"));
    QCOMPARE(cliRoot, panelRoot);
    QCOMPARE(cliSettings, panelSettings);
}

QTEST_MAIN(tst_recordstructure)
#include "tst_recordstructure.moc"
