// The setup file: its text read back to the same setup, every fault told in one line at its
// place with nothing taken, the setups of a saved CSV file and of an HDF5 recording, and the
// files that are not read (a FIFO, a folder, one too large).
#include "zq7260fp_daqRecord.h"
#include "zq7260fp_export.h"
#include "zq7260fp_hdf5Recording.h"
#include "zq7260fp_setup.h"
#include "zq7260fp_setupFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// A setup that sets every field away from its default.
zq7260fp_setup fullSetup()
{
    // Gain and filter are positions in the front end's lists (gain 2 is 100, filter 1 is "1 KHz"),
    // and channels are ids from 0: 0 is Ch 1, 23 is Ch 24, 24 is Gnd and 25 is Vref. The script in
    // pyyamlRoundTrip() asserts several of these values literally, so a change here has to be made
    // there too.
    zq7260fp_setup s;
    s.frontEnd.gain = 2;
    s.frontEnd.filter = 1;
    s.frontEnd.detection = true;
    s.acquisition.channels = {0, 2, 23, 24, 25};
    s.acquisition.scans = 250;
    s.acquisition.triggerSource = 2;
    s.acquisition.scanInterval = 0.0026624;
    s.acquisition.conversionTime = 0.0015104;
    s.acquisition.reference = -0.045;
    zq7260fp_setup::View view;
    view.hiddenChannels = {2, 25};
    view.autoscale = false;
    view.x = {0.001, 0.5};
    view.y = {-2.5, 7.25e-3};
    // One cursor set and one not, so that both a number and a null go through the file.
    // roundTrip() relies on the second staying unset.
    view.cursors = {0.0026624, std::nullopt};
    s.view = view;
    // An entry with nothing set: its key must survive the round trip too, as roundTrip() compares
    // the keys.
    s.channelSettings.insert(24, zq7260fp_setup::Channel());
    // Scaled channels: a sensor's unit, and one with a quote and a backslash, as the files keep them.
    s.channelSettings[0].scale = *zq7260fp_channelScale::make(100, -50, QStringLiteral("°C"));
    // make() is dereferenced unchecked, so its arguments must stay within the limits the "scaling"
    // rows of faults_data() show: a scale of size 1e-12 to 1e+12, an offset within 1e+15 either
    // way, a unit that is not empty and holds no comma.
    s.channelSettings[2].scale = *zq7260fp_channelScale::make(-2.5e-3, 1e-7, QStringLiteral("it's\\m"));
    return s;
}

const char *const validText = "version: 1\n"
                              "front_end:\n"
                              "  gain: 10\n"
                              "  filter: 1 KHz\n"
                              "  open_thermocouple_detection: off\n"
                              "acquisition:\n"
                              "  channels: [Ch 1, Ch 3]\n"
                              "  scans: 100\n"
                              "  trigger_source: Clock Divider\n"
                              "  scan_interval_s: 0.001024\n"
                              "  conversion_time_s: 5.12e-05\n"
                              "  reference_V: 0\n"
                              "  output_triggers: [off, off, off]\n"
                              "view:\n"
                              "  hidden_channels: []\n"
                              "  autoscale: on\n"
                              "  x_range: [0, 1]\n"
                              "  y_range: [-10, 10]\n"
                              "  cursors: [null, null]\n";

// validText with one line replaced (from: its start up to the line break).
QByteArray withLine(const char *from, const char *to)
{
    // The match starts at the indentation when from includes it, so to must bring the same
    // indentation. The line break stays, which keeps the numbers of the lines below. Only the
    // first match is replaced.
    QByteArray text(validText);
    const int at = text.indexOf(from);
    Q_ASSERT(at >= 0);
    const int end = text.indexOf('\n', at);
    text.replace(at, end - at, to);
    return text;
}

// Nine values for three channels of three scans. Its channels, gain and filter differ from those
// of fullSetup(), which setupFromRecording() needs to tell the two sources apart. The start time
// has a fixed offset of one hour from UTC, so it does not depend on the time zone of the machine.
zq7260fp_daqRecord savedRecord()
{
    zq7260fp_daqRecord r;
    r.channels = {0, 5, 25};
    r.scansAsked = 3;
    r.scans = 3;
    r.triggerSource = 0;
    r.scanInterval = 0.001024;
    r.conversionTime = 5.12e-5;
    r.gain = 3;
    r.filter = 2;
    r.detection = true;
    r.vref = 4.5;
    r.demo = false;
    r.model = QStringLiteral("7260-AB");
    r.descriptor = QStringLiteral("VXI0::5::INSTR");
    r.cardNumber = 2;
    r.started = QDateTime(QDate(2026, 12, 18), QTime(21, 13, 11, 250), Qt::OffsetFromUTC, 3600);
    r.values = {0, 0.5, -1.25, 1, 2, 3, 4.5, 4.5, 4.5};
    return r;
}

} // namespace

// Lets a setup be a column of test data, which Qt Test keeps by its meta type. It has to stand
// outside the unnamed namespace and before the first addColumn or QFETCH of the type.
Q_DECLARE_METATYPE(zq7260fp_setup)

class tst_setupfile : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void validTextReads();
    void faults_data();
    void faults();
    void pyyamlRoundTrip();
    void setupFromCsv();
    void olderCsvIsRefused();
    void setupFromRecording();
    void filesNotRead_data();
    void filesNotRead();
    void savedFileReadsBack();
    void documentedExampleReads();
};

void tst_setupfile::roundTrip_data()
{
    QTest::addColumn<zq7260fp_setup>("setup");
    QTest::newRow("defaults") << zq7260fp_setup();
    QTest::newRow("every field set") << fullSetup();
    // What is optional is taken away: the view, the reference and the channel settings must come
    // back as absent, not as defaults filled in by the reader.
    zq7260fp_setup noView = fullSetup();
    noView.view.reset();
    noView.acquisition.reference.reset();
    noView.channelSettings.clear();
    QTest::newRow("no view, no reference") << noView;
    zq7260fp_setup all = fullSetup();
    all.acquisition.channels.clear();
    for (int id = 0; id < zq7260fp_card::ChannelCount; ++id)
        all.acquisition.channels.append(id);
    // The most the card holds with all 26 channels: 630 x 26 is 16380 values, the same total as
    // the 8190 scans with 2 channels named in the fault for too many scans.
    all.acquisition.scans = 630;
    QTest::newRow("all channels, most scans") << all;
}

void tst_setupfile::roundTrip()
{
    QFETCH(zq7260fp_setup, setup);
    const QByteArray text = zq7260fp_setupFile::yaml(setup);
    zq7260fp_setup read;
    QString error;
    QVERIFY2(zq7260fp_setupFile::parse(text, QStringLiteral("s.yaml"), &read, &error), qPrintable(error));
    // Equal texts alone do not prove a full round trip: a field that yaml() left out would be
    // missing from both. The comparisons below therefore look at single fields of the setup read.
    QCOMPARE(QString::fromUtf8(zq7260fp_setupFile::yaml(read)), QString::fromUtf8(text));
    QCOMPARE(read.acquisition.scanInterval, setup.acquisition.scanInterval);
    QCOMPARE(read.acquisition.channels, setup.acquisition.channels);
    QCOMPARE(read.view.has_value(), setup.view.has_value());
    if (setup.view) {
        QCOMPARE(read.view->y.max, setup.view->y.max);
        QCOMPARE(read.view->cursors[0], setup.view->cursors[0]);
        // Holds for the rows as they are; a new row whose view sets the second cursor would fail
        // here.
        QVERIFY(!read.view->cursors[1]);
    }
    // Comes before the loop because value() gives a default entry for a missing key, which would
    // make a lost channel without scaling look equal.
    QCOMPARE(read.channelSettings.keys(), setup.channelSettings.keys());
    for (auto it = setup.channelSettings.cbegin(); it != setup.channelSettings.cend(); ++it) {
        // The reference is to a member of the temporary that value() returns, which keeps the
        // whole temporary alive to the end of the loop body.
        const zq7260fp_channelScale &scale = read.channelSettings.value(it.key()).scale;
        QCOMPARE(scale.scale(), it.value().scale.scale());
        QCOMPARE(scale.offset(), it.value().scale.offset());
        QCOMPARE(scale.unit(), it.value().scale.unit());
    }
}

// Shows that the base text has no fault of its own, without which the rows of faults_data() would
// prove little. The file holds the gain and filter as shown to the user, 10 and "1 KHz", and the
// setup their positions, both 1.
void tst_setupfile::validTextReads()
{
    zq7260fp_setup setup;
    QString error;
    QVERIFY2(zq7260fp_setupFile::parse(validText, QStringLiteral("s.yaml"), &setup, &error), qPrintable(error));
    QCOMPARE(setup.frontEnd.gain, 1);
    QCOMPARE(setup.frontEnd.filter, 1);
    QCOMPARE(setup.acquisition.channels, QVector<int>({0, 2}));
    // A reference of 0 V is a value, not a missing one.
    QCOMPARE(setup.acquisition.reference, std::optional<double>(0.0));
    QVERIFY(setup.view && setup.view->autoscale);
}

// Each fault: the one line, at the fault's place; a file with a fault yields nothing.
void tst_setupfile::faults_data()
{
    // The expected line starts with the file's name, line and column, both counted from 1.
    // "version: 2" puts its value at column 10, after the eight characters of the key and its
    // colon and space.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("line");

    QTest::newRow("newer version") << withLine("version:", "version: 2")
                                   << "s.yaml:1:10: version 2 is newer than this panel reads (version 1)";
    QTest::newRow("no version") << withLine("version:", "# none") << "s.yaml:2:1: the setup has no key \"version\"";
    // A value with line breaks, or a long one, is quoted on one line.
    QTest::newRow("value with a line break")
        << withLine("  scans:", "  scans: \"1\\n2\"") << "s.yaml:8:10: scans must be a whole number, not \"1\\n2\"";
    // Of the 100 characters the message keeps 60 and ends them with an ellipsis (U+2026).
    QTest::newRow("long value") << withLine("  scans:", "  scans: " + QByteArray(100, 'x'))
                                << QString("s.yaml:8:10: scans must be a whole number, not \"%1%2\"")
                                       .arg(QString(60, QLatin1Char('x')), QChar(0x2026));
    // The misspelt line also leaves scans missing; the unknown key is what gets reported, as it
    // points at the slip.
    QTest::newRow("unknown key in a section")
        << withLine("  scans:", "  scnas: 100")
        << "s.yaml:8:3: unknown key \"scnas\" in acquisition (known keys: channels, scans, trigger_source, "
           "scan_interval_s, conversion_time_s, reference_V, output_triggers)";
    QTest::newRow("unknown section") << QByteArray(validText).append("extra: 1\n")
                                     << "s.yaml:20:1: unknown key \"extra\" in the setup (known keys: version, "
                                        "front_end, acquisition, view, channel_settings)";
    QTest::newRow("unknown key of a channel")
        << QByteArray(validText).append("channel_settings:\n  Ch 1: {gain: 2}\n")
        << "s.yaml:21:10: unknown key \"gain\" in the settings of Ch 1 (known keys: scale, offset, unit)";
    const auto scaled = [](const QByteArray &entry) {
        return QByteArray(validText).append("channel_settings:\n  Ch 1: {scale: 100, unit: V}\n  Ch 3: " + entry
                                            + "\n");
    };
    QTest::newRow("scaling: scale 0") << scaled("{scale: 0}")
                                      << "s.yaml:22:17: Ch 3: the scale must be a number other than 0";
    QTest::newRow("scaling: scale not a number")
        << scaled("{scale: x10}") << "s.yaml:22:17: scale must be a number of units per volt, not \"x10\"";
    QTest::newRow("scaling: scale too large")
        << scaled("{scale: 1e13}") << "s.yaml:22:17: Ch 3: the scale's size must be from 1e-12 to 1e+12 units per volt";
    QTest::newRow("scaling: offset quoted")
        << scaled("{scale: 2, offset: \"-50\"}") << "s.yaml:22:28: offset must be a number of units, not \"-50\"";
    QTest::newRow("scaling: offset too large")
        << scaled("{offset: -2e15}") << "s.yaml:22:18: Ch 3: the offset must be a number from -1e+15 to 1e+15";
    QTest::newRow("scaling: unit not text")
        << scaled("{scale: 2, unit: [degC]}") << "s.yaml:22:26: unit must be a text, not a list";
    QTest::newRow("scaling: unit empty") << scaled("{scale: 2, unit: ''}") << "s.yaml:22:26: Ch 3: the unit is empty";
    QTest::newRow("scaling: unit with a comma")
        << scaled("{scale: 2, unit: 'a,b'}")
        << "s.yaml:22:26: Ch 3: the unit must not hold ,: it would break the column titles of saved files";
    QTest::newRow("scaling: not a map") << scaled("100") << "s.yaml:22:9: Ch 3 must be a map, not \"100\"";
    QTest::newRow("key twice") << QByteArray(validText).replace("  scans: 100\n", "  scans: 100\n  scans: 200\n")
                               << "s.yaml:9:3: key \"scans\" appears twice in acquisition";
    QTest::newRow("wrong type: text for a number")
        << withLine("  scan_interval_s:", "  scan_interval_s: 1ms")
        << "s.yaml:10:20: scan_interval_s must be a number of seconds, not \"1ms\"";
    QTest::newRow("wrong type: quoted number")
        << withLine("  scans:", "  scans: \"100\"") << "s.yaml:8:10: scans must be a whole number, not \"100\"";
    // The tag makes the plain 100 a text, so it is refused just like the quoted one.
    QTest::newRow("wrong type: tagged number")
        << withLine("  scans:", "  scans: !!str 100") << "s.yaml:8:10: scans must be a whole number, not \"100\"";
    QTest::newRow("wrong type: list for a switch")
        << withLine("  open_thermocouple_detection:", "  open_thermocouple_detection: [on]")
        << "s.yaml:5:32: open_thermocouple_detection must be on or off, not a list";
    QTest::newRow("wrong type: section")
        << QByteArray(validText).left(QByteArray(validText).indexOf("view:")).append("view: on\n")
        << "s.yaml:14:7: view must be a map, not \"on\"";
    QTest::newRow("out of range: gain") << withLine("  gain:", "  gain: 800")
                                        << "s.yaml:3:9: gain 800 is not one of the front end's: 1, 10, 100 or 1000";
    // Names are matched with their case: the file's own spelling is "1 KHz".
    QTest::newRow("out of range: filter")
        << withLine("  filter:", "  filter: 1 kHz")
        << "s.yaml:4:11: filter \"1 kHz\" is not one of the front end's: Bypass, 1 KHz, 100 Hz or 10 Hz";
    QTest::newRow("out of range: channel") << withLine("  channels:", "  channels: [Ch 1, Ch 25]")
                                           << "s.yaml:7:20: \"Ch 25\" is not a channel (Ch 1 .. Ch 24, Gnd, Vref)";
    QTest::newRow("out of range: no channel")
        << withLine("  channels:", "  channels: []") << "s.yaml:7:13: channels: at least one channel must be selected";
    QTest::newRow("out of order: channels")
        << withLine("  channels:", "  channels: [Ch 3, Ch 1]")
        << "s.yaml:7:20: channels: Ch 1 after Ch 3; the card acquires its channels in the order Ch 1 .. Ch 24, "
           "Gnd, Vref";
    QTest::newRow("out of range: scans for the channels")
        << withLine("  scans:", "  scans: 8192")
        << "s.yaml:8:10: scans 8192 is outside 1 .. 8190, what the card holds with 2 channels";
    QTest::newRow("out of range: scan interval")
        << withLine("  scan_interval_s:", "  scan_interval_s: 0.03")
        << "s.yaml:10:20: scan interval 0.03 s is outside 5.12e-05 s .. 0.0262144 s";
    QTest::newRow("out of range: conversion time")
        << withLine("  conversion_time_s:", "  conversion_time_s: 2")
        << "s.yaml:11:22: conversion time 2 s is outside 5.12e-05 s .. 1.671168 s";
    QTest::newRow("out of range: trigger source")
        << withLine("  trigger_source:", "  trigger_source: External")
        << "s.yaml:9:19: trigger source \"External\" is not one of the card's: Clock Divider, Motherboard, "
           "Software or Front Panel";
    // A well-formed value that is still refused: the key is in the file, but only off is accepted
    // for all three. The place is that of the single trigger, counted from 1.
    QTest::newRow("out of range: output trigger on")
        << withLine("  output_triggers:", "  output_triggers: [off, on, off]")
        << "s.yaml:13:26: output trigger 2 is on, but the panel keeps the output triggers off";
    QTest::newRow("out of range: axis range")
        << withLine("  y_range:", "  y_range: [10, -10]")
        << "s.yaml:18:12: y_range must run from a lower to a higher value, not from 10 to -10";
    // YAML's own spelling of infinity, a valid float there, but not accepted as a voltage.
    QTest::newRow("not a number: infinity") << withLine("  reference_V:", "  reference_V: .inf")
                                            << "s.yaml:12:16: reference_V must be a number of volts, not \".inf\"";
    QTest::newRow("syntax") << withLine("  channels:", "  channels: [Ch 1, Ch 3")
                            << "s.yaml:8:8: syntax error: end of sequence flow not found";
    QTest::newRow("empty") << QByteArray("# nothing\n") << "s.yaml:1:1: the file is empty: it holds no setup";
    // Only the first bad byte is named, with its place.
    QTest::newRow("not text") << QByteArray("version: 1\n\xff\xfe\n")
                              << "s.yaml:2:1: byte 0xff is not part of UTF-8 text (is this a text file?)";
}

void tst_setupfile::faults()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, line);
    // Starts from a full setup rather than a default one: a reader that cleared or partly filled
    // its target before finding the fault would change the text compared at the end.
    zq7260fp_setup setup = fullSetup();
    const QByteArray before = zq7260fp_setupFile::yaml(setup);
    QString error;
    QVERIFY(!zq7260fp_setupFile::parse(text, QStringLiteral("s.yaml"), &setup, &error));
    QCOMPARE(error, line);
    QVERIFY(!error.contains(QLatin1Char('\n')));
    QCOMPARE(zq7260fp_setupFile::yaml(setup), before); // nothing taken
}

// A script's YAML library takes a saved setup, and a setup it writes opens: PyYAML (Debian's
// python3-yaml) loads the panel's file, checks values a script would read, and dumps it again in
// its own style (sorted keys, false for off, escaped units), which the reader takes as the same
// setup.
void tst_setupfile::pyyamlRoundTrip()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString saved = dir.filePath(QStringLiteral("panel.yaml"));
    const QString dumped = dir.filePath(QStringLiteral("script.yaml"));
    QString error;
    QVERIFY2(zq7260fp_setupFile::save(saved, fullSetup(), &error), qPrintable(error));
    const char *const script =
        "import sys, yaml\n"
        "with open(sys.argv[1]) as f:\n"
        "    setup = yaml.safe_load(f)\n"
        "a = setup['acquisition']\n"
        "assert setup['version'] == 1, setup['version']\n"
        "assert a['channels'] == ['Ch 1', 'Ch 3', 'Ch 24', 'Gnd', 'Vref'], a['channels']\n"
        "assert a['scans'] == 250 and a['scan_interval_s'] == 0.0026624, a\n"
        "assert setup['view']['cursors'] == [0.0026624, None], setup['view']\n"
        "assert setup['channel_settings']['Ch 1']['unit'] == '\\u00b0C', setup['channel_settings']\n"
        "with open(sys.argv[2], 'w') as f:\n"
        "    yaml.safe_dump(setup, f)\n";
    QProcess python;
    // Puts a Python traceback, which goes to the error output, into the text shown when the script
    // fails.
    python.setProcessChannelMode(QProcess::MergedChannels);
    // With -c the script sees the first path after it as sys.argv[1], the file to read, and the
    // second as sys.argv[2], the file to write.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(script), saved, dumped});
    // False after 30 s, and also when the interpreter cannot be started.
    QVERIFY(python.waitForFinished(30000));
    const QByteArray output = python.readAll();
    // The exit code means something only after a normal exit, so that is checked first.
    QVERIFY2(python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0,
             (output + " (python3-yaml is installed by scripts/zq install)").constData());
    zq7260fp_setup read;
    QVERIFY2(zq7260fp_setupFile::read(dumped, &read, &error), qPrintable(error));
    QCOMPARE(zq7260fp_setupFile::yamlText(read), zq7260fp_setupFile::yamlText(fullSetup()));
}

void tst_setupfile::setupFromCsv()
{
    const zq7260fp_daqRecord record = savedRecord();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.csv"));
    QString error;
    QVERIFY2(zq7260fp_export::saveCsv(path, record, &error), qPrintable(error));
    zq7260fp_setup setup;
    QVERIFY2(zq7260fp_setupFile::read(path, &setup, &error), qPrintable(error));
    // The file must give the same setup as the record in memory does, which ties the CSV header to
    // fromRecord(). The checks after it guard against both being wrong in the same way.
    QCOMPARE(QString::fromUtf8(zq7260fp_setupFile::yaml(setup)),
             QString::fromUtf8(zq7260fp_setupFile::yaml(zq7260fp_setup::fromRecord(record))));
    QVERIFY(setup.frontEnd.detection);
    QCOMPARE(setup.acquisition.channels, QVector<int>({0, 5, 25}));
    QCOMPARE(setup.acquisition.reference, std::optional<double>(4.5));
    QVERIFY(!setup.view); // a CSV file holds no view
}

void tst_setupfile::olderCsvIsRefused()
{
    QByteArray text = zq7260fp_export::csv(savedRecord());
    // If the header's wording changes, nothing is removed here, the text stays complete, and the
    // test fails because parseCsv() accepts it.
    text.replace("# open-thermocouple detection: on\n", "");
    zq7260fp_setup setup;
    QString error;
    QVERIFY(!zq7260fp_setupFile::parseCsv(text, QStringLiteral("old.csv"), &setup, &error));
    QCOMPARE(error, QStringLiteral("old.csv:15:1: the header has no \"# open-thermocouple detection:\" line (a file "
                                   "of an older panel lacks it)"));
}

void tst_setupfile::setupFromRecording()
{
    // The setup stored with the recording disagrees with the record on purpose: channels 0, 2, 23,
    // 24, 25 against 0, 5, 25. The comparison passes only if the setup comes from the stored text
    // and is not rebuilt from the record.
    zq7260fp_setup written = fullSetup();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rec.h5"));
    QString error;
    QVERIFY2(zq7260fp_hdf5Recording::save(path, savedRecord(), zq7260fp_setupFile::yamlText(written), 0, &error),
             qPrintable(error));
    zq7260fp_setup setup;
    QVERIFY2(zq7260fp_setupFile::read(path, &setup, &error), qPrintable(error));
    QCOMPARE(zq7260fp_setupFile::yamlText(setup), zq7260fp_setupFile::yamlText(written));

    const QString empty = dir.filePath(QStringLiteral("empty.h5"));
    QVERIFY2(zq7260fp_hdf5Recording::save(empty, savedRecord(), QString(), 0, &error), qPrintable(error));
    // A recording without a setup is refused, though its record could supply most of one.
    QVERIFY(!zq7260fp_setupFile::read(empty, &setup, &error));
    QCOMPARE(error, QDir::toNativeSeparators(empty)
                        + QStringLiteral(":1:1: cannot read the file: the recording holds no setup (its \"setup\" "
                                         "attribute is empty)"));
}

void tst_setupfile::filesNotRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("FIFO") << "fifo"
                          << "it is a FIFO, not a regular file";
    QTest::newRow("folder") << "folder"
                            << "it is a folder, not a regular file";
    QTest::newRow("too large") << "large"
                               << "it holds 2097152 bytes, more than the 1 MiB a setup may hold";
    QTest::newRow("missing") << "missing"
                             << "No such file or directory";
}

void tst_setupfile::filesNotRead()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("setup.yaml"));
    if (kind == QLatin1String("fifo")) {
        // Opening a FIFO to read waits for a writer, and none comes here: a reader that opened the
        // path before looking at its kind would hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("setup.yaml")));
    } else if (kind == QLatin1String("large")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 2 << 20 is 2097152 bytes, twice the limit. The file is closed at the end of this block,
        // before it is read.
        QVERIFY(file.resize(2 << 20));
    }
    zq7260fp_setup setup;
    QString error;
    QVERIFY(!zq7260fp_setupFile::read(path, &setup, &error));
    // Faults of the file as a whole have no place in it, so they are given as 1:1. For "missing"
    // nothing was created, and the reason is the system's own text for that error.
    QCOMPARE(error, QDir::toNativeSeparators(path) + QStringLiteral(":1:1: cannot read the file: ") + reason);
}

void tst_setupfile::savedFileReadsBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.yaml"));
    QString error;
    QVERIFY2(zq7260fp_setupFile::save(path, fullSetup(), &error), qPrintable(error));
    zq7260fp_setup setup;
    QVERIFY2(zq7260fp_setupFile::read(path, &setup, &error), qPrintable(error));
    QCOMPARE(zq7260fp_setupFile::yamlText(setup), zq7260fp_setupFile::yamlText(fullSetup()));
    // Never written through a link.
    const QString link = dir.filePath(QStringLiteral("link.yaml"));
    QVERIFY(QFile::link(path, link));
    // The link leads to a regular file that could be written, so the refusal is due to the link
    // alone.
    QVERIFY(!zq7260fp_setupFile::save(link, zq7260fp_setup(), &error));
    QVERIFY2(error.contains(QStringLiteral("link")), qPrintable(error));
}

// The example of docs/setup-files.md is a setup the panel reads, and writes back as it is shown.
void tst_setupfile::documentedExampleReads()
{
    // The build defines ZQ_SOURCE_DIR as a string literal, joined here with the rest of the path.
    QFile doc(QStringLiteral(ZQ_SOURCE_DIR "/docs/setup-files.md"));
    QVERIFY(doc.open(QIODevice::ReadOnly));
    const QByteArray text = doc.readAll();
    const int start = text.indexOf("```yaml\n");
    QVERIFY(start >= 0);
    const int end = text.indexOf("```\n", start + 8);
    // 8 is the length of the opening fence with its line break. With the fence at byte 200 and the
    // closing one at 700, the example is the 492 bytes from 208. Only the first YAML block of the
    // page is taken.
    const QByteArray example = text.mid(start + 8, end - start - 8);
    zq7260fp_setup setup;
    QString error;
    QVERIFY2(zq7260fp_setupFile::parse(example, QStringLiteral("setup-files.md"), &setup, &error), qPrintable(error));
    // Compared character by character, so a change to the key order, number format or layout that
    // yaml() writes needs the same change in the document.
    QCOMPARE(QString::fromUtf8(zq7260fp_setupFile::yaml(setup)), QString::fromUtf8(example));
}

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(tst_setupfile)
#include "tst_setupfile.moc"
