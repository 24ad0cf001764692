// The simulated-system file: what a valid file gives, in YAML and in JSON, and that every kind of
// mistake, hostile text or unreadable file is reported once, with its place, never hangs, and
// leaves a system on which every call fails with that text.
#include "simtest.h"

#include <zqtest.h>

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFuture>
#include <QThread>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <fcntl.h>
#include <sys/stat.h>

using zqtest::errorText;

namespace {

// A system of one VXI carrier whose card object holds cardKeys, as JSON.
QByteArray jsonCard(const QByteArray &cardKeys)
{
    // The card object is left open after "code": 1, so cardKeys must begin with a comma. It starts
    // at column 86, which is how the places in the rows are found: in ", \"fifo\": 2" the key
    // comes two characters later, at 1:88.
    return R"({"resources": [{"descriptor": "VXI0::1", "carrier": {"model": 1, "slots": [{"code": 1)" + cardKeys
           + "}]}}]}";
}

// The billion laughs: nine levels of ten aliases to the level below.
QByteArray billionLaughs()
{
    QByteArray text = "a0: &a0 [lol, lol, lol, lol, lol, lol, lol, lol, lol, lol]\n";
    for (int level = 1; level < 9; ++level) {
        const QByteArray below = "*a" + QByteArray::number(level - 1);
        text += "a" + QByteArray::number(level) + ": &a" + QByteArray::number(level) + " [" + below;
        // The first alias already stands after the bracket, so the loop starts at 1 and adds nine
        // more, each with its comma.
        for (int i = 1; i < 10; ++i)
            text += ", " + below;
        text += "]\n";
    }
    return text + "resources: *a8\n";
}

QByteArray readAll(const QString &path)
{
    // A file that cannot be opened gives an empty array. twins() refuses empty sources, so a
    // missing file fails the test there instead of being loaded as an empty text.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Loads a system text, or the file after an "@".
bool loadSource(const QByteArray &source, QString *error)
{
    // A YAML plain text cannot begin with "@", so the mark cannot be mistaken for the start of a
    // valid system.
    if (source.startsWith('@'))
        return zqsim::loadSystemFromFile(QString::fromUtf8(source.mid(1)), error);
    return zqsim::loadSystemFromText(source, error);
}

} // namespace

class tst_simfile : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() before each data row as well as before each test. The rows of badText()
    // need this: each leaves a failed system behind, and the next one begins by expecting no
    // system error.
    void init() { zqsim::reset(); }
    // The variable is removed before the reset, so that a system read afterwards would not come
    // from the path of a temporary file that is already gone.
    void cleanupTestCase()
    {
        qunsetenv("ZQ_SIM_SYSTEM");
        zqsim::reset();
    }

    void badText_data();
    void badText();
    void failedSystemRefusesEveryCall();
    void everyKeyIsRead();
    void yamlWithComments();
    void twins_data();
    void twins();
    void cardForms();
    void fileFromEnvironment_data();
    void fileFromEnvironment();
    void fileAtTheLimit();
    void defaultSystem();
    void exampleFilesLoad_data();
    void exampleFilesLoad();
};

// Each row gives a text, the place as line and column counted from 1, and a part of the message.
// badText() looks for the reason anywhere in the error, so a row may give just its beginning; the
// place has to match exactly. Changing a text therefore means counting its columns again.
void tst_simfile::badText_data()
{
    // The arrays may hold zero bytes and invalid UTF-8, which is why the text is a QByteArray
    // while the place and the reason are QStrings.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("reason");

    // Syntax, in both forms: the parser's own reason, at its place.
    QTest::newRow("empty") << QByteArray("  \n") << "2:1"
                           << "the file is empty";
    QTest::newRow("only comments") << QByteArray("# a rack\n\n  # to come\n") << "4:1"
                                   << "the file is empty";
    QTest::newRow("not an object") << QByteArray("[]") << "1:1"
                                   << "the system must be an object with \"resources\", not a list";
    QTest::newRow("a text") << QByteArray("resources = []") << "1:1"
                            << "the system must be an object with \"resources\", not a text";
    // The text has 15 characters, so the end the parser ran into is column 16.
    QTest::newRow("cut short") << QByteArray("{\"resources\": [") << "1:16"
                               << "syntax error: end of sequence flow not found";
    // The quote that is never closed takes the brackets after it into the text, so the fault shows
    // at the end, one past the 41 characters, and not at the quote in column 31.
    QTest::newRow("unterminated text") << QByteArray("{\"resources\": [{\"descriptor\": \"VXI0::1}]}") << "1:42"
                                       << "syntax error";
    QTest::newRow("second document") << QByteArray("{\"resources\": []} x") << "1:19"
                                     << "text after the end of the system";
    QTest::newRow("yaml: bad indentation") << QByteArray("resources:\n  - descriptor: VXI0::1\n slot: 3\n") << "3:2"
                                           << "syntax error";
    // A tab among the indentation is told as such, at the tab, with the parser's own reason after it.
    QTest::newRow("yaml: tab indentation") << QByteArray("resources:\n\t- descriptor: VXI0::1\n") << "2:1"
                                           << "a tab indents line 2: YAML indents with spaces only (syntax error: ";
    QTest::newRow("yaml: a tab after spaces")
        << QByteArray("resources:\n  - descriptor: VXI0::1\n  \tslot: 3\n") << "3:3"
        << "a tab indents line 3: YAML indents with spaces only (syntax error: ";
    QTest::newRow("yaml: a tab, after a comment")
        << QByteArray("# rack\nresources:\n  - descriptor: VXI0::1\n\tslot: 3\n") << "4:1"
        << "a tab indents line 4: YAML indents with spaces only (syntax error: illegal tab when looking for "
           "indentation)";
    QTest::newRow("yaml: end of sequence not found, from a tab")
        << QByteArray("resources:\n  - descriptor: VXI0::1\n    carrier:\n\t  model: 1\n") << "4:1"
        << "a tab indents line 4: YAML indents with spaces only (syntax error: end of sequence not found)";
    // A tab elsewhere is no indentation, and JSON may be indented with tabs.
    QTest::newRow("yaml: a tab inside a line")
        << QByteArray("resources:\n  - descriptor:\tVXI0::1\n slot: 3\n") << "3:2"
        << "syntax error";
    QTest::newRow("JSON indented with tabs, a comma missing")
        << QByteArray("{\n\t\"resources\": []\n\t\"timeScale\": 0\n}\n") << "3:2"
        << "syntax error";
    QTest::newRow("a comma after the system") << QByteArray("{\"resources\": []},") << "1:18"
                                              << "text after the end of the system";
    QTest::newRow("yaml: second document") << QByteArray("resources: []\n---\nresources: []\n") << "2:1"
                                           << "text after the end of the system";

    // Every rule of the format, in JSON: the place of the key or value at fault.
    QTest::newRow("duplicate key") << QByteArray("{\"resources\": [],\n \"resources\": []}") << "2:2"
                                   << "duplicate key \"resources\" (first at line 1)";
    // A missing key has no place of its own, so the object that lacks it is named by its opening
    // brace. Here that is 1:1; for a resource without descriptor it is 1:16, and for a card
    // without code 1:76.
    QTest::newRow("missing resources") << QByteArray("{}") << "1:1"
                                       << "missing key \"resources\"";
    QTest::newRow("unknown top key") << QByteArray("{\"resources\": [], \"timescale\": 0}") << "1:19"
                                     << "unknown key \"timescale\"";
    QTest::newRow("unknown resource key")
        << QByteArray("{\"resources\": [\n  {\"descriptor\": \"VXI0::1::INSTR\",\n   \"slto\": 1}]}") << "3:4"
        << "unknown key \"slto\"";
    QTest::newRow("unknown carrier key") << QByteArray(
        "{\"resources\": [{\"descriptor\": \"VXI0::1\", \"carrier\": {\"model\": 1, \"slots\": [], \"slot\": 1}}]}")
                                         << "1:79"
                                         << "unknown key \"slot\" in a carrier";
    QTest::newRow("unknown card key") << jsonCard(", \"fifo\": 2") << "1:88"
                                      << "unknown key \"fifo\" in a card";
    QTest::newRow("wrong type: resources") << QByteArray("{\"resources\": {}}") << "1:15"
                                           << "\"resources\" must be a list, not an object";
    QTest::newRow("wrong type: slot") << QByteArray("{\"resources\": [{\"descriptor\": \"VXI0::1\", \"slot\": \"3\"}]}")
                                      << "1:50"
                                      << "\"slot\" must be a number, not a text";
    QTest::newRow("wrong type: timeScale") << QByteArray("{\"timeScale\": true, \"resources\": []}") << "1:15"
                                           << "\"timeScale\" must be a number, not true/false";
    QTest::newRow("wrong type: vref") << jsonCard(", \"vref\": [1, \"2\"]") << "1:100"
                                      << "a reference voltage must be a number, not a text";
    QTest::newRow("wrong type: slot entry")
        << QByteArray("{\"resources\": [{\"descriptor\": \"VXI0::1\", \"carrier\": {\"model\": 1, \"slots\": [[]]}}]}")
        << "1:76"
        << "a slot must be";
    QTest::newRow("fraction") << QByteArray("{\"resources\": [{\"descriptor\": \"VXI0::1\", \"slot\": 3.5}]}") << "1:50"
                              << "whole number";
    QTest::newRow("missing descriptor") << QByteArray("{\"resources\": [{\"slot\": 3}]}") << "1:16"
                                        << "missing key \"descriptor\"";
    QTest::newRow("bad descriptor") << QByteArray("{\"resources\": [{\"descriptor\": \"VXI0::three::INSTR\"}]}")
                                    << "1:31"
                                    << "not a VISA resource descriptor";
    // Descriptors are compared by the resource they name and not by their spelling: "vxi::3"
    // differs in case, gives no board number and no class, and still is the same resource as
    // "VXI0::3::INSTR". The message quotes both as written, and the place is the second one.
    QTest::newRow("duplicate descriptor")
        << QByteArray("{\"resources\": [{\"descriptor\": \"VXI0::3::INSTR\"},\n {\"descriptor\": \"vxi::3\"}]}")
        << "2:17"
        << "duplicate descriptor \"vxi::3\" (the same resource as \"VXI0::3::INSTR\")";
    QTest::newRow("code beyond 16 bits: text") << QByteArray(
        "{\"resources\": [{\"descriptor\": \"VXI0::1\", \"carrier\": {\"model\": 1, \"slots\": [\"0x1C61E\"]}}]}")
                                               << "1:76"
                                               << "hardware code 0x1C61E is outside 16 bits";
    // 65536 is the first number that needs a 17th bit. The message repeats a code in the form the
    // file used, decimal here and hexadecimal in the row before.
    QTest::newRow("code beyond 16 bits: number") << QByteArray(
        "{\"resources\": [{\"descriptor\": \"VXI0::1\", \"carrier\": {\"model\": 1, \"slots\": [0, 65536]}}]}")
                                                 << "1:79"
                                                 << "hardware code 65536 is outside 16 bits";
    QTest::newRow("negative code") << QByteArray(
        "{\"resources\": [{\"descriptor\": \"VXI0::1\", \"carrier\": {\"model\": 1, \"slots\": [{\"code\": -1}]}}]}")
                                   << "1:85"
                                   << "\"code\" -1 is outside 16 bits";
    // Hexadecimal needs its 0x: without the prefix the text is not taken as a number, although all
    // its characters are hexadecimal digits.
    QTest::newRow("code not a number") << QByteArray(
        "{\"resources\": [{\"descriptor\": \"VXI0::1\", \"carrier\": {\"model\": 1, \"slots\": [\"C61E\"]}}]}")
                                       << "1:76"
                                       << "is not a number";
    QTest::newRow("missing code") << QByteArray(
        "{\"resources\": [{\"descriptor\": \"VXI0::1\", \"carrier\": {\"model\": 1, \"slots\": [{\"variant\": 1}]}}]}")
                                  << "1:76"
                                  << "missing key \"code\"";
    QTest::newRow("negative delay") << QByteArray(
        "{\"resources\": [{\"descriptor\": \"VXI0::1\", \"openDelayMs\": -5}]}")
                                    << "1:57"
                                    << "\"openDelayMs\" must not be negative";
    QTest::newRow("negative time scale") << QByteArray("{\"timeScale\": -1, \"resources\": []}") << "1:15"
                                         << "must not be negative";
    // A decimal status is a signed 32-bit number, so 3000000000 is past the top, 2147483647. The
    // bit pattern of an error status can be written in hexadecimal instead, as 0xBFFF0015 is in
    // other tests.
    QTest::newRow("status beyond 32 bits")
        << QByteArray("{\"resources\": [{\"descriptor\": \"VXI0::1\", \"openStatus\": 3000000000}]}") << "1:56"
        << "\"openStatus\" must be from";
    // Function names are compared with their case: the function is zq7260_startDAQ, and the "Daq"
    // here makes it unknown. The next row spells out the whole list in the message, in order, so a
    // function added to the list, renamed or moved changes that row too.
    QTest::newRow("unknown fault function") << jsonCard(", \"faults\": {\"zq7260_startDaq\": -1}") << "1:99"
                                            << "unknown function \"zq7260_startDaq\"";
    // The error names every function a fault can be given to.
    QTest::newRow("unknown fault function lists the names")
        << jsonCard(", \"faults\": {\"zq7260_startDaq\": -1}") << "1:99"
        << "unknown function \"zq7260_startDaq\" in \"faults\" (the functions: viOpenDefaultRM, viFindRsrc, "
           "viFindNext, viOpen, viClose, "
           "viGetAttribute, zq7260_init, zq7260_close, zq7260_error_message, zq7260_revision_query, zq7260_setFEconf, "
           "zq7260_getFEconf, "
           "zq7260_setChanPattern, zq7260_getChanPattern, zq7260_setConvTime, zq7260_getConvTime, "
           "zq7260_setScanInterval, "
           "zq7260_getScanInterval, zq7260_setNScans, zq7260_setITRI, zq7260_getITRI, zq7260_setOTRI, "
           "zq7260_pulseITRI, zq7260_startDAQ, "
           "zq7260_stopDAQ, zq7260_calibrate, zq7260_getDAQstatus, zq7260_readAcquisition, zq7260_getFIFOsize, "
           "zq7260_setVoltRefOutput, "
           "zq7260_getVoltRefOutput, zq5500_getLibRevision, zq5500_getCarrierInfo, zq5500_freeCarrierInfo, "
           "zq5500_errorMessage, "
           "zq5500_delay, zq5500_carrierPrepare)";
    // The status is a plain YAML text without quotes. It looks like a VISA name but is none, and
    // the message offers the real one, VI_ERROR_TMO, as an example.
    QTest::newRow("unknown status name")
        << QByteArray("resources: [{descriptor: VXI0::1, openStatus: VI_ERROR_TIMEOUT}]") << "1:47"
        << "\"openStatus\" \"VI_ERROR_TIMEOUT\" is not the name of a status (names such as VI_ERROR_TMO";
    QTest::newRow("status name in another case") << jsonCard(", \"faults\": {\"viClose\": \"vi_error_tmo\"}") << "1:110"
                                                 << "\"viClose\" \"vi_error_tmo\" is not the name of a status";
    // VI_ERROR_TMO stands here without quotes, which JSON does not allow but YAML's flow form
    // does. The error is the one about "times", at column 144, so the name before it was read
    // without complaint.
    QTest::newRow("negative times") << jsonCard(
        ", \"faults\": {\"viClose\": {\"status\": VI_ERROR_TMO, \"times\": -1}}")
                                    << "1:144"
                                    << "\"times\" must be from 0 to 2147483647";
    QTest::newRow("unknown key in a fault")
        << jsonCard(", \"faults\": {\"viClose\": {\"status\": -1, \"count\": 1}}") << "1:125"
        << "unknown key \"count\" in a fault (known keys: status, after, times)";
    QTest::newRow("fault without status") << jsonCard(", \"faults\": {\"viClose\": {\"after\": 1}}") << "1:110"
                                          << "missing key \"status\"";
    QTest::newRow("negative after") << jsonCard(", \"faults\": {\"viClose\": {\"status\": -1, \"after\": -2}}")
                                    << "1:134"
                                    << "\"after\" must be from 0";
    // 64 letters are one more than the 63 bytes allowed.
    QTest::newRow("revision too long") << QByteArray("{\"driverRevision\": \"" + QByteArray(64, 'r')
                                                     + "\", \"resources\": []}")
                                       << "1:20"
                                       << "longer than 63 bytes";
    // The accented letters take two bytes each, so the text of three characters has five bytes.
    // The key "x" is the 41st character but the 43rd byte; the place must be 1:41, the column an
    // editor shows.
    QTest::newRow("columns count characters")
        << QByteArray("{\"libRevision\": \"\xC3\xA9t\xC3\xA9\", \"resources\": [], \"x\": 1}") << "1:41"
        << "unknown key \"x\"";
    // The two descriptors differ, so this is no duplicate, but the shared address makes them one
    // carrier. One entry puts a 7260 in the first slot (50718 is 0xC61E) and the other leaves it
    // empty, so the carrier of the second entry, at 3:78, is refused.
    QTest::newRow("one LXI carrier described twice, differently")
        << QByteArray("{\"resources\": [\n"
                      " {\"descriptor\": \"TCPIP0::lab::INSTR\", \"address\": \"10.0.0.1\", \"carrier\": {\"model\": "
                      "1, \"slots\": [50718]}},\n"
                      " {\"descriptor\": \"TCPIP0::10.0.0.1::INSTR\", \"address\": \"10.0.0.1\", \"carrier\": "
                      "{\"model\": 1, \"slots\": [0]}}]}")
        << "3:78"
        << "\"carrier\" differs from the carrier of \"TCPIP0::lab::INSTR\" at the same address \"10.0.0.1\"";

    // The same rules in YAML, with the line and column of the key or value at fault.
    const QByteArray head = "# a rack\nresources:\n  - descriptor: VXI0::1::INSTR\n";
    // A carrier is an instrument: no other class of resource can be one.
    QTest::newRow("a carrier on a VXI memory window")
        << QByteArray("resources: [{descriptor: VXI0::MEMACC, carrier: {model: 1, slots: []}}]") << "1:49"
        << "\"VXI0::MEMACC\" is not an instrument (its class is MEMACC): only an INSTR resource can be a carrier";
    QTest::newRow("a carrier on a GPIB interface")
        << QByteArray("resources: [{descriptor: GPIB0::INTFC, carrier: {model: 1, slots: []}}]") << "1:49"
        << "\"GPIB0::INTFC\" is not an instrument (its class is INTFC)";
    QTest::newRow("a carrier on a socket")
        << QByteArray("resources: [{descriptor: \"TCPIP0::10.0.0.1::5025::SOCKET\", carrier: {model: 1, slots: []}}]")
        << "1:69"
        << "\"TCPIP0::10.0.0.1::5025::SOCKET\" is not an instrument (its class is SOCKET)";
    QTest::newRow("yaml: unknown key") << head + "    slto: 3\n"
                                       << "4:5"
                                       << "unknown key \"slto\" in a resource";
    QTest::newRow("yaml: wrong type") << head + "    slot: \"3\"\n"
                                      << "4:11"
                                      << "\"slot\" must be a number, not a text";
    QTest::newRow("yaml: out of range") << head + "    slot: 40000\n"
                                        << "4:11"
                                        << "\"slot\" must be from -32768 to 32767";
    // Every upper bound, just past it: numbers of a range, and whole numbers.
    QTest::newRow("yaml: slot just past its range") << head + "    slot: 32768\n"
                                                    << "4:11"
                                                    << "\"slot\" must be from -32768 to 32767";
    QTest::newRow("yaml: model just past its range") << head + "    carrier: {model: 65536, slots: []}\n"
                                                     << "4:22"
                                                     << "\"model\" must be from 0 to 65535";
    QTest::newRow("yaml: FIFO just past its range")
        << head + "    carrier: {model: 1, slots: [{code: 0xC61E, fifoSize: 2147483648}]}\n"
        << "4:58"
        << "\"fifoSize\" must be from 0 to 2147483647";
    QTest::newRow("yaml: after just past its range") << head
                                                            + "    carrier: {model: 1, slots: [{code: 0xC61E, faults: "
                                                              "{viClose: {status: -1, after: 2147483648}}}]}\n"
                                                     << "4:86"
                                                     << "\"after\" must be from 0 to 2147483647";
    // Half a millisecond past the limit: the fraction counts, so the value must be compared before
    // any rounding to a whole number.
    QTest::newRow("yaml: open delay past an hour") << head + "    openDelayMs: 3600000.5\n"
                                                   << "4:18"
                                                   << "\"openDelayMs\" must be at most 3600000 (an hour)";
    QTest::newRow("yaml: time scale past 1000") << QByteArray("timeScale: 1000.5\nresources: []\n") << "1:12"
                                                << "\"timeScale\" must be at most 1000";
    QTest::newRow("yaml: duplicate key") << head + "    slot: 3\n    slot: 4\n"
                                         << "5:5"
                                         << "duplicate key \"slot\" (first at line 4)";
    QTest::newRow("yaml: missing key") << head + "    carrier: {slots: []}\n"
                                       << "4:14"
                                       << "missing key \"model\" in a carrier";
    // YAML reads the code without quotes, and the message still shows 0x1C61E as written, not
    // 116254. The comment after the list has no effect on the place.
    QTest::newRow("yaml: plain hexadecimal beyond 16 bits")
        << head + "    carrier:\n      model: 1\n      slots: [0x1C61E]   # too long\n"
        << "6:15"
        << "hardware code 0x1C61E is outside 16 bits";
    // The question mark is YAML's explicit form of a key, which allows a list as a key. JSON has
    // no such thing, so this row exists in YAML alone.
    QTest::newRow("yaml: a key that is a list") << QByteArray("? [a]\n: 1\n") << "1:3"
                                                << "a key must be a text";
    QTest::newRow("yaml: tag") << QByteArray("timeScale: !!float 1\nresources: []\n") << "1:12"
                               << "tags such as \"tag:yaml.org,2002:float\" are not supported";
    // An anchor does not excuse a key: a helper value at the top of the file is refused as
    // unknown, even when it is there just to be referred to. Values to be shared have to be
    // anchored inside a known key.
    QTest::newRow("yaml: merge key") << QByteArray("base: &b {model: 1}\nresources: []\n") << "1:1"
                                     << "unknown key \"base\" in the system";
    // Hostile texts: what a mistaken or hostile file can cost is bounded, and told at its place.
    QTest::newRow("billion laughs") << billionLaughs() << "6:50"
                                    << "more than 1048576 values (aliases count as often as they are used)";
    // The anchor is already known while its own list is being read, so the alias at column 16
    // refers to a value that is not finished. Following it would never end.
    QTest::newRow("alias inside itself") << QByteArray("resources: &r [*r]\n") << "1:16"
                                         << "an alias inside the value it refers to";
    QTest::newRow("alias to nothing") << QByteArray("resources: *r\n") << "1:12"
                                      << "syntax error";
    // The limit is 64 levels, and each bracket is one level and one column, so the 65th bracket is
    // refused. The other 99935 must not cost any recursion.
    QTest::newRow("deep JSON lists") << QByteArray(100000, '[') + QByteArray(100000, ']') << "1:65"
                                     << "nested more than 64 levels deep";
    // Each level is six characters long, so the 65th brace is at column 64 * 6 + 1 = 385.
    QTest::newRow("deep JSON objects") << QByteArray("{\"a\": ").repeated(100000) + QByteArray(100000, '}') << "1:385"
                                       << "nested more than 64 levels deep";
    // Unclosed, every bracket could open a key as well: two levels each.
    QTest::newRow("deep and cut short") << QByteArray(100000, '[') << "1:33"
                                        << "nested more than 64 levels deep";
    // Two characters for each level put the 65th dash at column 64 * 2 + 1 = 129.
    QTest::newRow("deep YAML lists") << QByteArray("- ").repeated(100000) + "x\n"
                                     << "1:129"
                                     << "nested more than 64 levels deep";
    QByteArray deepBlock;
    for (int i = 0; i < 200; ++i)
        deepBlock += QByteArray(i, ' ') + "a:\n";
    QTest::newRow("deep YAML objects") << deepBlock << "65:65"
                                       << "nested more than 64 levels deep";
    // The second "x" is a duplicate, at column 10, but what follows it is still read and held to
    // the depth limit. The depth error is then the one reported.
    QTest::newRow("deep after a fault") << QByteArray("{\"x\": 1, \"x\": ") + QByteArray(100000, '[')
                                               + QByteArray(100000, ']')
                                        << "1:77"
                                        << "nested more than 64 levels deep";
    QTest::newRow("huge number") << QByteArray("{\"timeScale\": 1e999, \"resources\": []}") << "1:15"
                                 << "number out of range";
    QTest::newRow("number of 100000 digits") << "timeScale: " + QByteArray(100000, '9') + "\nresources: []\n"
                                             << "1:12"
                                             << "number out of range";
    // Unlike 1e999 above, 1e300 fits a double, so it gets as far as the range of "slot". The range
    // has to be checked on the double, since converting a value this large to an integer is
    // undefined in C++.
    QTest::newRow("huge whole number") << QByteArray(
        "{\"resources\": [{\"descriptor\": \"VXI0::1\", \"slot\": 1e300}]}")
                                       << "1:50"
                                       << "\"slot\" must be from -32768 to 32767";
    QTest::newRow("infinite time scale") << QByteArray("timeScale: .inf\nresources: []\n") << "1:12"
                                         << "\"timeScale\" must be at most 1000";
    // A NaN compares false with every number, so a test such as "value > 1000" would let it pass.
    // The row needs a check that accepts a value for being in range, not one that refuses it for
    // being outside.
    QTest::newRow("not a number") << QByteArray("timeScale: .nan\nresources: []\n") << "1:12"
                                  << "\"timeScale\" must be at most 1000";
    // The hexadecimal form takes any 32-bit pattern, but this one has 48 bits and must not be cut
    // down to its lower half.
    QTest::newRow("status of 64 bits") << QByteArray("resources: [{descriptor: VXI0::1, openStatus: 0xFFFFFFFFFFFF}]")
                                       << "1:47"
                                       << "is not a 32-bit status";
    // The literal is split after \x7f because the E that follows is a hexadecimal digit and would
    // become part of the escape. The length of 10 keeps the three zero bytes at the end.
    QTest::newRow("binary junk") << QByteArray("\x7f"
                                               "ELF\x02\x01\x01\0\0\0",
                                               10)
                                 << "1:1"
                                 << "control character 0x7f";
    QTest::newRow("bytes that are not UTF-8") << QByteArray("resources: []\nlibRevision: \xff\xfe\n") << "2:14"
                                              << "byte 0xff is not part of UTF-8 text";
    // UTF-8 holds each character in its shortest form, and no surrogate halves (those are UTF-16's).
    QTest::newRow("overlong UTF-8 of three bytes")
        << QByteArray("libRevision: a\xE0\x80\xAF\nresources: []\n") << "1:15"
        << "byte 0xe0 is not part of UTF-8 text";
    // Decoded without care, these four bytes would give U+20AC, whose shortest form has three
    // bytes. The first byte of the sequence is the one named, just after the 14 characters before
    // it.
    QTest::newRow("overlong UTF-8 of four bytes")
        << QByteArray("libRevision: a\xF0\x82\x82\xAC\nresources: []\n") << "1:15"
        << "byte 0xf0 is not part of UTF-8 text";
    // ED A0 80 would decode to U+D800, the first of the surrogates.
    QTest::newRow("a surrogate half in UTF-8") << QByteArray("libRevision: a\xED\xA0\x80\nresources: []\n") << "1:15"
                                               << "byte 0xed is not part of UTF-8 text";
    // ED BF BF would decode to U+DFFF, the last surrogate, so this row and the one before hold
    // both ends of the range. The letter before it is two bytes but one column, hence column 15
    // again.
    QTest::newRow("a low surrogate half in UTF-8")
        << QByteArray("libRevision: \xC3\xA9\xED\xBF\xBF\nresources: []\n") << "1:15"
        << "byte 0xed is not part of UTF-8 text";
    // These are the byte order mark of little-endian UTF-16 and two characters in that encoding.
    // The zero bytes need the explicit length of 6.
    QTest::newRow("UTF-16") << QByteArray("\xff\xfe{\0\"\0", 6) << "1:1"
                            << "byte 0xff is not part of UTF-8 text";
    QTest::newRow("NUL byte") << QByteArray("resources: []\0", 14) << "1:14"
                              << "control character 0x00";
    // The raw text holds no zero byte, just the escape for one, so a check of the bytes cannot
    // find it; the text has to be checked again once its escapes are resolved. The place is the
    // start of the whole text, column 17.
    QTest::newRow("NUL escape") << QByteArray("{\"libRevision\": \"a\\u0000b\", \"resources\": []}") << "1:17"
                                << "a text must not contain the character NUL";
    // The escape gives the descriptor a real line break. The message has to write it as an escape
    // again, because an error is one line; badText() checks that for all rows.
    QTest::newRow("a line break in a text shown")
        << QByteArray("{\"resources\": [{\"descriptor\": \"VXI0::1\\nVXI0::2\"}]}") << "1:31"
        << "\"VXI0::1\\nVXI0::2\" is not a VISA resource descriptor";
    // What a system may hold, so that what it costs stays bounded: slots per carrier, cards.
    QTest::newRow("more slots than a carrier has")
        << "{\"resources\": [{\"descriptor\": \"VXI0::1\", \"carrier\": {\"model\": 1, \"slots\": ["
               + QByteArray("0,").repeated(32767) + "0]}}]}"
        << "1:75"
        << "a carrier has at most 32767 slots";
    // The first two carriers hold 32767 cards each, the most a carrier can have, which makes
    // 65534. The third has three more, and its last one, at 4:67, is card 65537.
    QByteArray cards = "resources:\n";
    for (int i = 0; i < 3; ++i)
        cards += "- {descriptor: VXI0::" + QByteArray::number(i) + ", carrier: {model: 1, slots: ["
                 + QByteArray("50718, ").repeated(i < 2 ? 32766 : 2) + "50718]}}\n";
    QTest::newRow("more cards than a system holds")
        << cards << "4:67"
        << "more than 65536 cards in the system (7260s and cards written as objects)";
    // Spaces alone would give "the file is empty", at the end of the text. The place 1:1 and this
    // reason show that the size is checked before the text is parsed.
    QTest::newRow("larger than a file may be") << QByteArray(2 * 1024 * 1024 + 1, ' ') << "1:1"
                                               << "more than the 2 MiB a system may hold";
}

// Runs the same text through the check and through loading, which must agree to the letter. The
// error is then looked for in the two other places that carry it, systemError() and the error text
// of the driver.
void tst_simfile::badText()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, place);
    QFETCH(QString, reason);

    // Checking alone leaves the system as it was.
    QString checked;
    // init() has just reset the system, so an error found here could have come from the check
    // alone.
    QVERIFY(!zqsim::checkSystemText(text, &checked));
    QVERIFY(zqsim::systemError().isEmpty());

    QString error;
    QVERIFY(!zqsim::loadSystemFromText(text, &error));
    QCOMPARE(error, checked);
    // A text has no file name, so "(text)" stands where a path would. The colon and space after
    // the place keep 1:1 from matching 1:15.
    QVERIFY2(error.startsWith("(text):" + place + ": "), qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY(!error.contains('\n'));
    QCOMPARE(zqsim::systemError(), error);
    QCOMPARE(errorText(zq7260_ERROR_SIM_SYSTEM), "The simulated system is unusable: " + error);
}

void tst_simfile::failedSystemRefusesEveryCall()
{
    // The first resource is fine, the second is not: nothing of the file may be usable.
    QString error;
    // The fault is in the second resource on purpose. If resources were taken over one by one as
    // they are read, the card of the first would exist by the time the error is found.
    QVERIFY(!zqsim::loadSystemFromText(R"({"resources": [
        {"descriptor": "VXI0::3::INSTR", "slot": 3, "carrier": {"model": 5500, "slots": ["0xC61E"]}},
        {"descriptor": "VXI0::4::INSTR", "openDelayMs": -1}]})",
                                       &error));
    QVERIFY(!zqsim::cardState("VXI0::3::INSTR", 1).exists);
    QVERIFY(zqsim::systemDump().isEmpty());

    // 77 is no value a failed call may leave behind: the tests below see that both handles are set
    // to VI_NULL, and a start value of 0 would hide a call that does not write them.
    ViSession rm = 77, vi = 77;
    QCOMPARE(viOpenDefaultRM(&rm), zq7260_ERROR_SIM_SYSTEM);
    QCOMPARE(rm, ViSession(VI_NULL));
    QCOMPARE(zq7260_init("VXI0::3::INSTR", 1, 1, 1, &vi), zq7260_ERROR_SIM_SYSTEM);
    QCOMPARE(vi, ViSession(VI_NULL));
    // Session 1 was never opened, yet the answer is the failed system and not a bad session: the
    // state of the system is looked at before the handle is.
    QCOMPARE(zq7260_startDAQ(1), zq7260_ERROR_SIM_SYSTEM);
    QCOMPARE(zq5500_delay(1.0), zq7260_ERROR_SIM_SYSTEM);
    char revision[zq5500_REVISION_BUFLEN];
    // The buffer is filled so that the empty text checked below must have been written by the
    // failing call.
    memset(revision, 'x', sizeof revision);
    QCOMPARE(zq5500_getLibRevision(revision), zq7260_ERROR_SIM_SYSTEM);
    QCOMPARE(revision[0], '\0');

    // Both error-text operations still work, and say what is wrong and where.
    const QString expected = "The simulated system is unusable: " + error;
    QCOMPARE(zqtest::driverText(zq7260_ERROR_SIM_SYSTEM), expected);
    QCOMPARE(zqtest::libraryText(zq7260_ERROR_SIM_SYSTEM), expected);
    QVERIFY(expected.contains("(text):3:57: \"openDelayMs\" must not be negative"));

    // A good system replaces it completely.
    SIM_LOAD(R"({"resources": []})");
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    QCOMPARE(viClose(rm), VI_SUCCESS);
}

void tst_simfile::everyKeyIsRead()
{
    // Every value differs from what the other tests get by default, so a key that is read but not
    // used shows up in one of the checks below. The card is the third entry, after null and 0,
    // which both mean an empty slot.
    SIM_LOAD(R"({
      "libRevision": "lib 9.9", "driverRevision": "drv 8.8", "timeScale": 0,
      "resources": [
        {"descriptor": "TCPIP0::10.0.0.5::hislip0::INSTR", "slot": 7, "address": "10.0.0.5", "hostname": "box",
         "deviceName": "hislip0", "openDelayMs": 5000, "openStatus": 1073676294,
         "carrier": {"model": 5561, "slots": [null, 0, {"code": "0xC61E", "variant": 16384, "fifoSize": 512,
                                                         "vref": [1.5, -2.5], "faults": {"zq7260_calibrate": "0xBFFF0015"}}]}}
      ]})");

    char text[zq5500_REVISION_BUFLEN];
    QCOMPARE(zq5500_getLibRevision(text), VI_SUCCESS);
    QCOMPARE(QByteArray(text), QByteArray("lib 9.9"));
    QCOMPARE(zq7260_revision_query(VI_NULL, text, nullptr), VI_SUCCESS);
    QCOMPARE(QByteArray(text), QByteArray("drv 8.8"));

    // timeScale 0 makes the 5 s open immediate; the warning status comes back with a session.
    ViSession rm = 0, vi = 0;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    // The name is spelled in another case, without board number and class, and must still find the
    // resource. 1073676294 in the file is 0x3FFF0006, which is VI_SUCCESS_MAX_CNT.
    QCOMPARE(viOpen(rm, "tcpip::10.0.0.5::HISLIP0", VI_NULL, 0, &vi), VI_SUCCESS_MAX_CNT);
    QVERIFY(vi != VI_NULL);
    ViInt16 slot = 0;
    QCOMPARE(viGetAttribute(vi, VI_ATTR_SLOT, &slot), VI_SUCCESS);
    QCOMPARE(slot, ViInt16(7));
    char host[VI_FIND_BUFLEN];
    QCOMPARE(viGetAttribute(vi, VI_ATTR_TCPIP_HOSTNAME, host), VI_SUCCESS);
    QCOMPARE(QByteArray(host), QByteArray("box"));
    QCOMPARE(viGetAttribute(vi, VI_ATTR_TCPIP_DEVICE_NAME, host), VI_SUCCESS);
    QCOMPARE(QByteArray(host), QByteArray("hislip0"));
    // The handle starts zeroed and is given the resource manager before the call. What the call
    // puts into it has to be handed back with zq5500_freeCarrierInfo() while the sessions are
    // still open.
    zq5500_carrierHandle handle = {};
    handle.rm = rm;
    QCOMPARE(zq5500_getCarrierInfo(vi, &handle), VI_SUCCESS);
    QCOMPARE(handle.info->data->model, ViUInt16(5561));
    QCOMPARE(handle.info->data->slotCount, 3);
    QCOMPARE(handle.info->data->codes[0], ViUInt16(0));
    // codes counts from 0, while cardState() and zq7260_init() count slots from 1: codes[2] is the
    // card they call 3.
    QCOMPARE(handle.info->data->codes[2], ViUInt16(0xC61E));
    QCOMPARE(zq5500_freeCarrierInfo(&handle), VI_SUCCESS);
    // Closing the resource manager closes the sessions opened through it, so vi needs no viClose()
    // of its own. The session count at the end of the test relies on this.
    QCOMPARE(viClose(rm), VI_SUCCESS);

    const zqsim::CardState card = zqsim::cardState("TCPIP0::10.0.0.5::hislip0::INSTR", 3);
    QVERIFY(card.exists);
    QCOMPARE(card.variant, ViUInt16(0x4000));
    QCOMPARE(card.fifoSize, 512);
    QCOMPARE(card.vrefValues, QVector<double>({1.5, -2.5}));
    // The output starts at the first of the reference voltages in the file.
    QCOMPARE(card.vrefOutput, 1.5);

    // The driver passes the warning of the resource open on, and then leaves no session open.
    ViSession card3 = 0;
    QCOMPARE(zq7260_init("TCPIP0::10.0.0.5::hislip0::INSTR", 3, 1, 1, &card3), VI_SUCCESS_MAX_CNT);
    QCOMPARE(card3, ViSession(VI_NULL));
    QCOMPARE(zqsim::openSessionCount(), 0);
}

void tst_simfile::yamlWithComments()
{
    // The line break after the first comment and all the indentation belong to the YAML text, so
    // this raw string cannot be indented to match the code around it.
    SIM_LOAD(R"(# The rack in room 3 -- comments anywhere a YAML file allows them.
timeScale: 0          # tests run without waiting
resources:
  # Mainframe A
  - descriptor: VXI0::3::INSTR   # a plain text, no quotes needed
    slot: 3
    carrier:
      model: 5500
      slots:
        - 0xC61E                  # FC 1: a 7260, its code in hexadecimal
        - ~                       # FC 2: empty
        - code: 0xC61E            # FC 3: a 7260 with a small FIFO
          fifoSize: 64
          vref: [0, 2.5]          # flow style inside block style
          faults:
            zq7260_startDAQ: {status: 0xBFFF0015, after: 1}
  - {descriptor: "GPIB0::7::INSTR"}   # JSON style is YAML too
)");
    const zqsim::CardState first = zqsim::cardState("VXI0::3::INSTR", 1);
    QVERIFY(first.exists);
    // This card is given by its code alone and gets the default FIFO of 16384; the third one
    // overrides it with 64.
    QCOMPARE(first.fifoSize, 16384);
    QVERIFY(!zqsim::cardState("VXI0::3::INSTR", 2).exists);
    const zqsim::CardState third = zqsim::cardState("VXI0::3::INSTR", 3);
    QCOMPARE(third.fifoSize, 64);
    QCOMPARE(third.vrefValues, QVector<double>({0.0, 2.5}));
    zqtest::Card card("VXI0::3::INSTR", 3);
    QCOMPARE(card.status, VI_SUCCESS);
    // 64 scans are as many as the small FIFO of this card has places.
    QCOMPARE(zq7260_setNScans(card.vi, 64), VI_SUCCESS);
    QCOMPARE(zq7260_startDAQ(card.vi), VI_SUCCESS);
    QCOMPARE(zq7260_stopDAQ(card.vi), VI_SUCCESS);
    // "after: 1" lets one call through and fails the next: the first start succeeds, the second
    // returns 0xBFFF0015, which is VI_ERROR_TMO. The stop between them ends the first acquisition,
    // so that the fault is the one thing in the way of the second start.
    QCOMPARE(zq7260_startDAQ(card.vi), VI_ERROR_TMO);
    ViSession rm = 0, vi = 0;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    // A resource without a carrier can still be opened; it just has no cards.
    QCOMPARE(viOpen(rm, "GPIB0::7::INSTR", VI_NULL, 0, &vi), VI_SUCCESS);
    QCOMPARE(viClose(rm), VI_SUCCESS);
}

void tst_simfile::twins_data()
{
    // Each row gives the same system twice. A source that starts with "@" is the path of a file,
    // and any other is the system text itself, as loadSource() tells them apart.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QByteArray>("yaml");
    QTest::newRow("the example") << QByteArray("@" ZQ_SOURCE_DIR "/examples/two-carriers.json")
                                 << QByteArray("@" ZQ_SOURCE_DIR "/examples/two-carriers.yaml");
    QTest::newRow("the built-in system") << readAll(ZQ_SOURCE_DIR
                                                    "/tests/fuzz/corpus/fuzz_sim_system/default-system.json")
                                         << zqsim::defaultSystemText();
    QTest::newRow("the signals example") << QByteArray("@" ZQ_SOURCE_DIR "/examples/signals.json")
                                         << QByteArray("@" ZQ_SOURCE_DIR "/examples/signals.yaml");
    QTest::newRow("the smoke test's system") << QByteArray("@" ZQ_SOURCE_DIR "/tests/smoke/one-card.json")
                                             << QByteArray("@" ZQ_SOURCE_DIR "/tests/smoke/one-card.yaml");
    // JSON has no hexadecimal numbers, so there they are texts, while YAML can write them plainly.
    // The pairs to match are 50718 and 0xC61E, "0x4000" and 16384, and "0xBFFF0015" and
    // -1073807339, the same 32 bits read as a signed number. The bare dash in YAML is the null of
    // the JSON list.
    QTest::newRow("codes, statuses and null")
        << QByteArray(R"({"resources": [{"descriptor": "PXI0::14::INSTR", "openStatus": "0xBFFF0011",
                          "carrier": {"model": 5500, "slots": [null, "50718", {"code": 50718, "variant": "0x4000",
                          "faults": {"viClose": {"status": "0xBFFF0015", "after": 2}}}]}}]})")
        << QByteArray(
               "resources:\n- descriptor: PXI0::14::INSTR\n  openStatus: 0xBFFF0011\n  carrier:\n    model: 5500\n"
               "    slots:\n    -\n    - \"50718\"\n    - code: 0xC61E\n      variant: 16384\n"
               "      faults: {viClose: {status: -1073807339, after: 2}}\n");
}

// Loads both forms one after the other and compares what the simulator made of them, not the
// texts. The first dump has to be taken before the second load, which replaces the system.
void tst_simfile::twins()
{
    QFETCH(QByteArray, json);
    QFETCH(QByteArray, yaml);
    QVERIFY(!json.isEmpty() && !yaml.isEmpty());
    QString error;
    QVERIFY2(loadSource(json, &error), qPrintable(error));
    const QStringList fromJson = zqsim::systemDump();
    QVERIFY2(loadSource(yaml, &error), qPrintable(error));
    const QStringList fromYaml = zqsim::systemDump();
    // Two dumps without content would be equal as well, so a minimum of three lines makes sure
    // there is something to compare.
    QVERIFY(fromJson.size() >= 3);
    QCOMPARE(fromYaml, fromJson);
}

// Goes through the ways to write a slot, all in one carrier: number, null, text in decimal or
// hexadecimal with either case of the prefix, and object. The codes the library reports are
// compared with the cards the simulator holds.
void tst_simfile::cardForms()
{
    SIM_LOAD(R"({"resources": [{"descriptor": "VXI0::1::INSTR", "carrier": {"model": 1,
        "slots": [0, null, 50718, "0xc61e", "50718", {"code": "0XC61E"}, "0x0000", {"code": 0}, 4660]}}]})");
    // 4660 is 0x1234, the code of some other card: the carrier reports it, but no 7260 is
    // simulated in that slot. 0 and null both read as an empty slot.
    const ViUInt16 expected[] = {0, 0, 0xC61E, 0xC61E, 0xC61E, 0xC61E, 0, 0, 4660};
    ViSession rm = 0, vi = 0;
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    QCOMPARE(viOpen(rm, "VXI0::1::INSTR", VI_NULL, 0, &vi), VI_SUCCESS);
    zq5500_carrierHandle handle = {};
    handle.rm = rm;
    QCOMPARE(zq5500_getCarrierInfo(vi, &handle), VI_SUCCESS);
    QCOMPARE(handle.info->data->slotCount, 9);
    for (int i = 0; i < 9; ++i) {
        QCOMPARE(handle.info->data->codes[i], expected[i]);
        // The array index starts at 0 and the slot number at 1. A simulated card must exist
        // exactly where the code is 0xC61E.
        QCOMPARE(zqsim::cardState("VXI0::1::INSTR", i + 1).exists, expected[i] == 0xC61E);
    }
    QCOMPARE(zq5500_freeCarrierInfo(&handle), VI_SUCCESS);
    QCOMPARE(viClose(rm), VI_SUCCESS);
    // A card given by its code alone has the default reference voltages.
    QCOMPARE(zqsim::cardState("VXI0::1::INSTR", 3).vrefValues,
             QVector<double>({0.0, 4.5, 0.45, 0.045, 0.0045, 0.0, -4.5, -0.45, -0.045}));
}

// What exists at the path is chosen by kind; content matters for "file" alone. A kind that starts
// with a slash is used as the path itself. Apart from the rows with a readable file, the place is
// 1:1, since nothing was read that could have a line.
void tst_simfile::fileFromEnvironment_data()
{
    QTest::addColumn<QString>("kind"); // what ZQ_SIM_SYSTEM names
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << "none" << QByteArray() << "1:1"
                                  << "cannot read the file: No such file or directory";
    QTest::newRow("unknown key") << "file" << QByteArray("{\n  \"resources\": [],\n  \"timeScael\": 0\n}\n") << "3:3"
                                 << "unknown key \"timeScael\"";
    QTest::newRow("unknown key, YAML") << "file" << QByteArray("# rack\nresources: []\ntimeScael: 0\n") << "3:1"
                                       << "unknown key \"timeScael\"";
    QTest::newRow("not YAML") << "file" << QByteArray("<system/>") << "1:1"
                              << "the system must be an object with \"resources\", not a text";
    QTest::newRow("empty file") << "file" << QByteArray() << "1:1"
                                << "the file is empty";
    QTest::newRow("folder") << "folder" << QByteArray() << "1:1"
                            << "cannot read the file: it is a folder, not a regular file";
    // Opening a FIFO for reading normally blocks until a writer comes, so the kind of file has to
    // be found out without such an open.
    QTest::newRow("FIFO") << "fifo" << QByteArray() << "1:1"
                          << "cannot read the file: it is a FIFO, not a regular file";
    // /dev/zero never ends and reports no useful size, so a reader that trusted the size or read
    // to the end would not stop.
    QTest::newRow("device") << "/dev/zero" << QByteArray() << "1:1"
                            << "cannot read the file: it is a device, not a regular file";
    // The link is followed and its target judged: the message says device, not link.
    QTest::newRow("link to a device") << "link" << QByteArray() << "1:1"
                                      << "cannot read the file: it is a device, not a regular file";
    QTest::newRow("sparse 3 GB file")
        << "sparse" << QByteArray() << "1:1"
        << "cannot read the file: it holds 3221225472 bytes, more than the 2 MiB a file may hold";
    // The content is one long comment and would be reported as an empty file if it were parsed.
    // The exact count, 2 * 1024 * 1024 + 1 = 2097153, shows the limit itself is still allowed.
    QTest::newRow("one byte too large")
        << "file" << QByteArray(2 * 1024 * 1024 + 1, '#') << "1:1"
        << "cannot read the file: it holds 2097153 bytes, more than the 2 MiB a file may hold";
}

// Puts one kind of object at the path, names it in ZQ_SIM_SYSTEM and lets the first VISA call read
// it. That call must return in time with the system error, and the report on standard error must
// be the line the other interfaces give.
void tst_simfile::fileFromEnvironment()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(QString, place);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QString path = dir.filePath("system.yaml");
    if (kind == "file") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), qint64(content.size()));
    } else if (kind == "folder") {
        QVERIFY(QDir(dir.path()).mkdir("system.yaml"));
    } else if (kind == "fifo") {
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "link") {
        QVERIFY(QFile::link("/dev/zero", path));
    } else if (kind == "sparse") {
        // Resizing without writing gives a file of 3221225472 bytes that takes hardly any disk
        // space where the file system supports sparse files.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(3LL * 1024 * 1024 * 1024));
    } else if (kind.startsWith('/')) {
        path = kind;
    }
    // The variable must be set before the reset: the system is read from it by the first call that
    // follows, which is the one on the other thread.
    qputenv("ZQ_SIM_SYSTEM", QFile::encodeName(path));
    zqsim::reset();

    // On a separate thread, so that a reader that blocks fails the test instead of hanging it.
    zqtest::StderrCapture capture;
    QFuture<ViStatus> opened = QtConcurrent::run([] {
        ViSession rm = 0;
        return viOpenDefaultRM(&rm);
    });
    QElapsedTimer clock;
    clock.start();
    // A normal read ends within a few milliseconds; the limit of ten seconds is there for a reader
    // that blocks.
    while (!opened.isFinished() && clock.elapsed() < 10000)
        QThread::msleep(5);
    const bool finished = opened.isFinished();
    if (!finished && kind == "fifo") {
        // Give a reader blocked on the FIFO a writer and an end, so that its thread can end.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        // With O_NONBLOCK the open fails at once when no reader has the FIFO open, where a plain
        // open would itself block. Opening it releases a waiting reader, and closing it gives that
        // reader the end of the file.
        if (fd >= 0)
            ::close(fd);
    }
    // finished was noted before this wait, so a late end still counts as blocked. The wait comes
    // before the checks because they return from the test on failure, which would remove the
    // folder under a thread still using it.
    opened.waitForFinished();
    QVERIFY2(finished, "reading the file blocked");
    QCOMPARE(opened.result(), zq7260_ERROR_SIM_SYSTEM);
    ViSession vi = 0;
    QCOMPARE(zq7260_init("VXI0::3::INSTR", 1, 1, 1, &vi), zq7260_ERROR_SIM_SYSTEM);
    const QString text = errorText(zq7260_ERROR_SIM_SYSTEM);
    // The capture ends after three calls have met the failed system, so the single line break
    // checked next proves that the later two did not report it again.
    const QByteArray written = capture.finish();

    // One line, once, naming the file, the place and the reason.
    QCOMPARE(written.count('\n'), 1);
    QVERIFY2(written.startsWith((path + ":" + place + ": ").toLocal8Bit()), written.constData());
    QVERIFY2(written.contains(reason.toUtf8()), written.constData());
    QVERIFY(text.contains(QString::fromLocal8Bit(written.trimmed())));

    // The test interface reads a file the same way.
    QString error;
    // The error returned here has no line break at its end, which is why the captured line is
    // trimmed before the two are compared.
    QVERIFY(!zqsim::loadSystemFromFile(path, &error));
    QCOMPARE(error, QString::fromLocal8Bit(written.trimmed()));
}

void tst_simfile::fileAtTheLimit()
{
    // The largest file there may be: 2 MiB, here mostly comment.
    QTemporaryDir dir;
    const QString path = dir.filePath("system.yaml");
    const QByteArray system = "resources:\n  - descriptor: VXI0::3::INSTR\n    carrier: {model: 1, slots: [0xC61E]}\n";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(system);
    // One line is 2 + 1021 + 1 = 1024 bytes, so the loop gets near the limit in few writes.
    const QByteArray line = "# " + QByteArray(1021, 'x') + '\n';
    while (file.size() + line.size() <= 2 * 1024 * 1024)
        file.write(line);
    // The system takes 83 bytes and 2047 whole lines fit after it, which leaves 941 bytes. They
    // become 940 "#" and a line break, still a comment, and the file is exactly 2097152 bytes
    // long.
    file.write(QByteArray(2 * 1024 * 1024 - file.size() - 1, '#') + '\n');
    QCOMPARE(file.size(), qint64(2 * 1024 * 1024));
    // Closing writes out what is still buffered, so that the loader, which opens the file on its
    // own, sees all of it.
    file.close();
    QString error;
    QVERIFY2(zqsim::loadSystemFromFile(path, &error), qPrintable(error));
    QVERIFY(zqsim::cardState("VXI0::3::INSTR", 1).exists);
}

void tst_simfile::defaultSystem()
{
    // In a full run the variable still holds the path from the last row of fileFromEnvironment(),
    // and init() does not clear it. It has to go before the reset to have an effect on the system
    // read next.
    qunsetenv("ZQ_SIM_SYSTEM");
    zqsim::reset();
    QVERIFY(zqsim::systemError().isEmpty());
    QVERIFY(zqsim::cardState("VXI0::3::INSTR", 1).exists);
    QVERIFY(!zqsim::cardState("VXI0::3::INSTR", 2).exists);
    QCOMPARE(zqsim::cardState("TCPIP0::192.168.2.60::inst0::INSTR", 2).variant, ViUInt16(zq7260_VARIANT_AB));
    QVERIFY(!zqsim::cardState("TCPIP0::192.168.2.60::inst0::INSTR", 1).exists);

    // An empty variable means the default system too.
    qputenv("ZQ_SIM_SYSTEM", "");
    zqsim::reset();
    QVERIFY(zqsim::systemError().isEmpty());
    // The short form finds the same carrier as "VXI0::3::INSTR" above, so cardState() too goes by
    // the resource and not by the spelling.
    QVERIFY(zqsim::cardState("vxi::3", 1).exists);
}

void tst_simfile::exampleFilesLoad_data()
{
    QTest::addColumn<QString>("file");
    // The expression matches descriptors that end in INSTR, so resources of other classes in a
    // file are not in this number. Adding an instrument to an example means changing its count in
    // both forms.
    QTest::addColumn<int>("found"); // by "?*INSTR"
    QTest::newRow("two carriers, JSON") << "two-carriers.json" << 4;
    QTest::newRow("two carriers, YAML") << "two-carriers.yaml" << 4;
    QTest::newRow("signals, YAML") << "signals.yaml" << 1;
    QTest::newRow("signals, JSON") << "signals.json" << 1;
}

void tst_simfile::exampleFilesLoad()
{
    QFETCH(QString, file);
    QFETCH(int, found);
    QString error;
    QVERIFY2(zqsim::loadSystemFromFile(ZQ_SOURCE_DIR "/examples/" + file, &error), qPrintable(error));
    ViSession rm = 0, list = 0;
    ViUInt32 count = 0;
    char desc[VI_FIND_BUFLEN];
    QCOMPARE(viOpenDefaultRM(&rm), VI_SUCCESS);
    // count receives the number of all matches, while desc holds the first one. The find list is
    // not closed by itself; it goes with the resource manager below.
    QCOMPARE(viFindRsrc(rm, "?*INSTR", &list, &count, desc), VI_SUCCESS);
    QCOMPARE(int(count), found);
    QCOMPARE(viClose(rm), VI_SUCCESS);
}

ZQ_TEST_MAIN(tst_simfile)
#include "tst_simfile.moc"
