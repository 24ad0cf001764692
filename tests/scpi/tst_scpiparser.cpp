// The SCPI parser and sessions without a network: how messages split into commands (short and
// long forms, case, compound headers, suffixes, numbers, channel lists, strings), what a session
// answers and which error it queues, the error queue and event status, and the data encodings.
#include "zq7260_scpiCommandTable.h"
#include "zq7260_scpiData.h"
#include "zq7260_scpiErrorQueue.h"
#include "zq7260_scpiParser.h"
#include "zq7260_scpiSession.h"
#include "zqtest_scpiDemo.h"

#include <QtEndian>
#include <QTest>

#include <cstring>

namespace {

// A unit as a short text: its path (suffixes after '#'), '?', then its parameters as
// N(number[,suffix]), C(character data), S(string) or L(channels); an error as E<number>.
QByteArray describe(const zq7260_scpiParser::Unit &u)
{
    // An error unit is reduced to its code, so the rows cannot check its path or parameters. The
    // code brings its own minus sign: -101 becomes E-101.
    if (u.error)
        return "E" + QByteArray::number(u.error);
    QByteArray text;
    for (int i = 0; i < u.path.size(); ++i) {
        if (i)
            text += ':';
        text += u.path.at(i).mnemonic;
        // A negative suffix means the header had none. OUTP2:STAT becomes OUTP#2:STAT, which sets
        // a parsed suffix apart from digits left in the mnemonic.
        if (u.path.at(i).suffix >= 0)
            text += '#' + QByteArray::number(u.path.at(i).suffix);
    }
    if (u.query)
        text += '?';
    for (int i = 0; i < u.parameters.size(); ++i) {
        const zq7260_scpiParser::Parameter &p = u.parameters.at(i);
        text += i ? "," : " ";
        switch (p.type) {
        case zq7260_scpiParser::Parameter::Number:
            // The suffix is shown beside the number because the parser does not apply it: 1.024ms
            // gives N(1.024,MS), not 0.001024. Scaling is checked in execute().
            text += "N(" + zq7260_scpiData::number(p.number) + (p.suffix.isEmpty() ? "" : "," + p.suffix) + ')';
            break;
        case zq7260_scpiParser::Parameter::Character:
            text += "C(" + p.text + ')';
            break;
        case zq7260_scpiParser::Parameter::String:
            text += "S(" + p.text + ')';
            break;
        // The channels are printed one by one, so a range shows up expanded and in the order the
        // parser produced: 4:2 as 4,3,2.
        case zq7260_scpiParser::Parameter::ChannelList: {
            text += "L(";
            for (int c = 0; c < p.channels.size(); ++c)
                text += (c ? "," : "") + QByteArray::number(p.channels.at(c));
            text += ')';
            break;
        }
        }
    }
    return text;
}

// An empty list gives an empty text, which is what the "empty" and "blank" rows expect.
QByteArray describe(const QVector<zq7260_scpiParser::Unit> &units)
{
    QByteArray text;
    for (int i = 0; i < units.size(); ++i)
        text += (i ? " ; " : "") + describe(units.at(i));
    return text;
}

// The codes of every error a session queued, in order.
QList<int> errorCodes(zq7260_scpiSession *session)
{
    QList<int> codes;
    // pop() removes the entry it returns, so the session's queue is empty afterwards. An entry
    // reads like -113,"Undefined header;FOO"; the part before the first comma is the code, and
    // commas in the detail do no harm.
    while (!session->errors().isEmpty())
        codes << session->errors().pop().split(',').first().toInt();
    return codes;
}

} // namespace

// Qt Test calls the slot with the _data ending first to build a table, then the slot of the plain
// name once per row. The class has no fields: the tests build their own objects, so no row depends
// on what an earlier one left behind.
class tst_scpiparser : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void execute_data();
    void execute();
    void errorQueue_data();
    void errorQueue();
    void encoding_data();
    void encoding();
};

// Expected units are written in the format of describe(). The parser knows no command table, so a
// made-up header such as X parses; whether a command exists is a matter for execute_data().
void tst_scpiparser::parse_data()
{
    // Column names and types have to match the QFETCH lines in parse(), which look them up by name
    // at run time.
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("units");

    QTest::newRow("empty") << QByteArray("") << QByteArray("");
    QTest::newRow("blank") << QByteArray("  \t") << QByteArray("");
    // Mnemonics come out in upper case, with the star of a common command kept as part of the
    // mnemonic.
    QTest::newRow("common query") << QByteArray("*idn?") << QByteArray("*IDN?");
    QTest::newRow("short forms, channel list")
        << QByteArray("CONF:CHAN (@1:4,25,26)") << QByteArray("CONF:CHAN L(1,2,3,4,25,26)");
    // A long form stays long here. Matching it with its short form happens later, in the session.
    QTest::newRow("long forms, mixed case")
        << QByteArray("CONFigure:CHANnels (@1)") << QByteArray("CONFIGURE:CHANNELS L(1)");
    QTest::newRow("falling range") << QByteArray("CONF:CHAN (@4:2, 7)") << QByteArray("CONF:CHAN L(4,3,2,7)");
    // An empty list is valid syntax and yields a list parameter without channels, not a missing
    // parameter.
    QTest::newRow("empty channel list") << QByteArray("CONF:CHAN (@)") << QByteArray("CONF:CHAN L()");
    QTest::newRow("leading colon") << QByteArray(":conf:scan 630") << QByteArray("CONF:SCAN N(630)");
    QTest::newRow("exponent") << QByteArray("CONF:INT 1.024E-3") << QByteArray("CONF:INT N(0.001024)");
    // Blanks around the exponent's E are allowed, so this must not be read as the number 1.024
    // with a suffix E.
    QTest::newRow("spaced exponent") << QByteArray("CONF:INT 1.024 e -3") << QByteArray("CONF:INT N(0.001024)");
    QTest::newRow("suffix") << QByteArray("CONF:INT 1.024ms") << QByteArray("CONF:INT N(1.024,MS)");
    QTest::newRow("spaced suffix") << QByteArray("CONF:INT 51.2 us") << QByteArray("CONF:INT N(51.2,US)");
    QTest::newRow("signs and points") << QByteArray("X -.5,+3.,7") << QByteArray("X N(-0.5),N(3),N(7)");
    // The digits are read in base 16, 8 and 2, with the base letter in either case: 2*16+10 = 42,
    // 1*8+7 = 15, 4+1 = 5.
    QTest::newRow("non-decimal") << QByteArray("*ESE #H2A,#q17,#B101") << QByteArray("*ESE N(42),N(15),N(5)");
    QTest::newRow("character data") << QByteArray("FORM:DATA real,64") << QByteArray("FORM:DATA C(REAL),N(64)");
    // A doubled quote inside a string stands for one quote, and a semicolon there does not end the
    // command. Unlike character data, strings keep their case.
    QTest::newRow("strings") << QByteArray("X 'it''s;ok',\"a\"\"b\"") << QByteArray("X S(it's;ok),S(a\"b)");
    QTest::newRow("header suffix") << QByteArray("OUTP2:STAT ON") << QByteArray("OUTP#2:STAT C(ON)");
    // After a semicolon the header continues from the previous path without its last node:
    // CONF:SCAN leaves CONF, so INT becomes CONF:INT.
    QTest::newRow("compound, relative") << QByteArray("CONF:SCAN 5;INT 1E-3")
                                        << QByteArray("CONF:SCAN N(5) ; CONF:INT N(0.001)");
    // A leading colon drops the inherited path; without it the second header would be
    // CONF:FORM:DATA.
    QTest::newRow("compound, to the root")
        << QByteArray("CONF:SCAN 5;:FORM:DATA ASC") << QByteArray("CONF:SCAN N(5) ; FORM:DATA C(ASC)");
    QTest::newRow("compound, deeper") << QByteArray("CONF:TRIG:SOUR EXT;LEV 2")
                                      << QByteArray("CONF:TRIG:SOUR C(EXT) ; CONF:TRIG:LEV N(2)");
    // A common command neither takes the inherited path nor resets it, so INT still continues from
    // CONF.
    QTest::newRow("common keeps the path")
        << QByteArray("CONF:SCAN 5;*CLS;INT 2") << QByteArray("CONF:SCAN N(5) ; *CLS ; CONF:INT N(2)");
    QTest::newRow("common first") << QByteArray("*IDN?;CONF:SCAN?") << QByteArray("*IDN? ; CONF:SCAN?");
    // A semicolon at the very end adds no unit, whereas two in a row are an error, as the "empty
    // command" row shows.
    QTest::newRow("trailing semicolon") << QByteArray("CONF:SCAN 5;") << QByteArray("CONF:SCAN N(5)");
    QTest::newRow("carriage return") << QByteArray("*IDN?\r") << QByteArray("*IDN?");

    QTest::newRow("invalid character in a header") << QByteArray("CONF$CHAN") << QByteArray("E-101");
    // The two bytes are one accented letter in UTF-8. Outside a string they are refused as invalid
    // characters.
    QTest::newRow("invalid character in data") << QByteArray("CONF:SCAN \xC3\xA9") << QByteArray("E-101");
    QTest::newRow("colon then nothing") << QByteArray("CONF:") << QByteArray("E-102");
    QTest::newRow("space in a header") << QByteArray("CONF: SCAN 5") << QByteArray("E-102");
    QTest::newRow("empty parameter") << QByteArray("CONF:SCAN 1,,2") << QByteArray("E-102");
    QTest::newRow("empty command") << QByteArray("*CLS;;*CLS") << QByteArray("*CLS ; E-102");
    // The E is taken as the start of an exponent and not as a suffix, hence a syntax error.
    QTest::newRow("exponent without digits") << QByteArray("CONF:SCAN 5E") << QByteArray("E-102");
    QTest::newRow("open channel list") << QByteArray("CONF:CHAN (@1:4") << QByteArray("E-102");
    QTest::newRow("expression") << QByteArray("CONF:CHAN (1+2)") << QByteArray("E-102");
    QTest::newRow("channel list of a non-integer") << QByteArray("CONF:CHAN (@1.5)") << QByteArray("E-103");
    QTest::newRow("comma after the header") << QByteArray("CONF:SCAN,5") << QByteArray("E-103");
    QTest::newRow("two numbers") << QByteArray("CONF:SCAN 5 6") << QByteArray("E-103");
    QTest::newRow("two points") << QByteArray("CONF:SCAN 1.5.3") << QByteArray("E-103");
    // A digit after # announces block data, here one length digit and then five bytes. The parser
    // recognises the form and refuses it as the wrong data type.
    QTest::newRow("block data") << QByteArray("X #15abcde") << QByteArray("E-104");
    QTest::newRow("open string") << QByteArray("X \"abc") << QByteArray("E-150");
    // The text is a well-formed number but exceeds the largest double, about 1.8E308, so it is a
    // range error and not a syntax error.
    QTest::newRow("number too large") << QByteArray("CONF:SCAN 1E999") << QByteArray("E-222");
    QTest::newRow("channel too large") << QByteArray("CONF:CHAN (@99999)") << QByteArray("E-222");
    // This limit is on how many channels a list holds, and has a code of its own; the row above
    // fails on the size of a single channel number.
    QTest::newRow("too many channels") << QByteArray("CONF:CHAN (@1:2000)") << QByteArray("E-223");
    QTest::newRow("suffix on a common command") << QByteArray("*IDN2?") << QByteArray("E-113");
    // Units before the error are kept, the error becomes the last unit, and the rest of the
    // message is not parsed.
    QTest::newRow("error ends the message") << QByteArray("*CLS;CONF$X;*IDN?") << QByteArray("*CLS ; E-101");
}

// Needs neither a session nor a table. Comparing texts lets a failure print both readings in full.
void tst_scpiparser::parse()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, units);
    QCOMPARE(describe(zq7260_scpiParser::parse(message)), units);
}

// The rows run on fresh sessions, so answers such as 630 scans are the defaults. The response is
// the whole output with its newline, and the errors are listed in queue order.
void tst_scpiparser::execute_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<QList<int>>("errors");
    const QList<int> none;

    QTest::newRow("identity") << QByteArray("*IDN?") << QByteArray("Zentrix,7260,DEMO0001,4.3.1\n") << none;
    // Answers to one message are joined by a semicolon and share a single newline at the end.
    QTest::newRow("two queries, one line")
        << QByteArray("*IDN?;*IDN?") << QByteArray("Zentrix,7260,DEMO0001,4.3.1;Zentrix,7260,DEMO0001,4.3.1\n") << none;
    QTest::newRow("short form, relative query") << QByteArray("conf:scan 100;scan?") << QByteArray("100\n") << none;
    QTest::newRow("long form, root query")
        << QByteArray("CONFigure:SCANs 200;:CONFIGURE:SCANS?") << QByteArray("200\n") << none;
    QTest::newRow("optional node") << QByteArray("SYST:ERR:NEXT?") << QByteArray("0,\"No error\"\n") << none;
    QTest::newRow("without the optional node") << QByteArray("syst:err?") << QByteArray("0,\"No error\"\n") << none;
    QTest::newRow("no response for a setting") << QByteArray("CONF:SCAN 5") << QByteArray() << none;
    // Only the exact short or the exact long form matches. CONFIG lies between CONF and CONFIGURE
    // and counts as undefined.
    QTest::newRow("between short and long") << QByteArray("CONFIG:SCAN 5") << QByteArray() << QList<int>{-113};
    QTest::newRow("longer than long") << QByteArray("CONF:SCANSS?") << QByteArray() << QList<int>{-113};
    QTest::newRow("shorter than short") << QByteArray("CONF:SCA?") << QByteArray() << QList<int>{-113};
    QTest::newRow("undefined") << QByteArray("CONF:FOO 1") << QByteArray() << QList<int>{-113};
    // The inherited path turns IDN? into CONF:IDN?, which does not exist.
    QTest::newRow("relative to the wrong path") << QByteArray("CONF:SCAN 5;IDN?") << QByteArray() << QList<int>{-113};
    // The setting and the query form of a header are separate: lacking the one that was asked for
    // gives the same error as an unknown header.
    QTest::newRow("query only") << QByteArray("*IDN") << QByteArray() << QList<int>{-113};
    QTest::newRow("no query form") << QByteArray("INIT?") << QByteArray() << QList<int>{-113};
    QTest::newRow("header suffix") << QByteArray("CONF2:SCAN?") << QByteArray() << QList<int>{-114};
    QTest::newRow("parameter not allowed") << QByteArray("CONF:SCAN 1,2") << QByteArray() << QList<int>{-108};
    QTest::newRow("parameter on a query") << QByteArray("CONF:SCAN? 5") << QByteArray() << QList<int>{-108};
    QTest::newRow("missing parameter") << QByteArray("CONF:SCAN") << QByteArray() << QList<int>{-109};
    // A command error (-1xx) ends the message: the answer already given stays, and *IDN? is not
    // run.
    QTest::newRow("command error drops the rest")
        << QByteArray("CONF:SCAN?;BAD;*IDN?") << QByteArray("630\n") << QList<int>{-113};
    // An execution error (-2xx) refuses only its own command. The old count of 630 stays in force,
    // and the query after it still answers.
    QTest::newRow("execution error goes on")
        << QByteArray("CONF:SCAN 0;SCAN?") << QByteArray("630\n") << QList<int>{-222};
    QTest::newRow("interval with a suffix") << QByteArray("CONF:INT 1.024 ms;INT?") << QByteArray("0.001024\n") << none;
    // The session scales to seconds: 51.2 US is 51.2E-6 s, read back as 5.12e-05.
    QTest::newRow("interval in microseconds") << QByteArray("CONF:INT 51.2US;INT?") << QByteArray("5.12e-05\n") << none;
    QTest::newRow("interval with an exponent")
        << QByteArray("CONF:INT 1.024E-3;INT?") << QByteArray("0.001024\n") << none;
    QTest::newRow("MIN") << QByteArray("CONF:INT MIN;INT?") << QByteArray("3.2e-06\n") << none;
    QTest::newRow("MAXimum") << QByteArray("CONF:INT maximum;INT?") << QByteArray("10\n") << none;
    // The interval is moved to 2 first, so that the answer shows DEF really setting a value.
    QTest::newRow("DEF") << QByteArray("CONF:INT 2;INT DEF;INT?") << QByteArray("0.001\n") << none;
    QTest::newRow("wrong unit") << QByteArray("CONF:INT 5 V") << QByteArray() << QList<int>{-131};
    QTest::newRow("unknown prefix") << QByteArray("CONF:INT 5 QS") << QByteArray() << QList<int>{-131};
    QTest::newRow("suffix not allowed") << QByteArray("CONF:SCAN 5 MS") << QByteArray() << QList<int>{-138};
    QTest::newRow("out of range") << QByteArray("CONF:INT 20") << QByteArray() << QList<int>{-222};
    // The range is checked after scaling: 20 KS is 20000 s, above the maximum of 10.
    QTest::newRow("out of range by its suffix") << QByteArray("CONF:INT 20 KS") << QByteArray() << QList<int>{-222};
    QTest::newRow("name for a number") << QByteArray("CONF:INT FOO") << QByteArray() << QList<int>{-104};
    QTest::newRow("number for a list") << QByteArray("CONF:CHAN 5") << QByteArray() << QList<int>{-104};
    QTest::newRow("channel list") << QByteArray("CONF:CHAN (@1:4,25,26);CHAN?") << QByteArray("(@1,2,3,4,25,26)\n")
                                  << none;
    // Channel 0 gets through the parser; the command itself refuses it.
    QTest::newRow("channel out of range") << QByteArray("CONF:CHAN (@0)") << QByteArray() << QList<int>{-222};
    QTest::newRow("illegal format") << QByteArray("FORM:DATA BIN") << QByteArray() << QList<int>{-224};
    QTest::newRow("illegal length") << QByteArray("FORM:DATA REAL,32") << QByteArray() << QList<int>{-224};
    QTest::newRow("format") << QByteArray("FORM ASC;FORM?") << QByteArray("ASC,0\n") << none;
    QTest::newRow("format, long") << QByteArray("FORMat:DATA ASCii;DATA?") << QByteArray("ASC,0\n") << none;
    QTest::newRow("default format") << QByteArray("FORM?;:FORM:BORD?") << QByteArray("REAL,64;SWAP\n") << none;
    QTest::newRow("byte order") << QByteArray("FORM:BORD NORM;BORD?") << QByteArray("NORM\n") << none;
    QTest::newRow("event enable") << QByteArray("*ESE 36;*ESE?") << QByteArray("36\n") << none;
    QTest::newRow("event enable out of range") << QByteArray("*ESE 256") << QByteArray() << QList<int>{-222};
    // Bit 6 (64) is the summary bit of the status byte and cannot enable itself: 255 - 64 = 191.
    QTest::newRow("service enable drops bit 6") << QByteArray("*SRE 255;*SRE?") << QByteArray("191\n") << none;
    // A new session starts with the power-on bit, 128. Reading the register clears it, so the
    // second answer is 0.
    QTest::newRow("power on") << QByteArray("*ESR?;*ESR?") << QByteArray("128;0\n") << none;
    // Without *CLS the power-on bit would still be set and the answer would be 129.
    QTest::newRow("operation complete") << QByteArray("*CLS;*OPC;*ESR?") << QByteArray("1\n") << none;
    QTest::newRow("opc query") << QByteArray("*OPC?") << QByteArray("1\n") << none;
    QTest::newRow("reset") << QByteArray("CONF:SCAN 7;:FORM ASC;*RST;CONF:SCAN?;:FORM?") << QByteArray("630;REAL,64\n")
                           << none;
    QTest::newRow("acquisition state") << QByteArray("STAT:ACQ?") << QByteArray("IDLE,630\n") << none;
}

void tst_scpiparser::execute()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, response);
    QFETCH(QList<int>, errors);
    // The demo is declared before the session that uses its table, so it is destroyed after it.
    zqtest_scpiDemo demo;
    zq7260_scpiSession session(demo.table());
    // Without control of the card the setting rows would fail with -200, as the "busy" row of
    // errorQueue_data() shows.
    session.setControlsCard(true);
    session.execute(message);
    // A session still waiting would not have finished its message, and the output compared next
    // could be incomplete.
    QVERIFY(!session.isWaiting());
    QCOMPARE(session.takeOutput(), response);
    QCOMPARE(errorCodes(&session), errors);
}

// The event bits are 32 for a command error, 16 for an execution error and 8 for a device error. A
// status byte of 36 is 32 (an enabled event is set) plus 4 (the error queue is not empty).
void tst_scpiparser::errorQueue_data()
{
    QTest::addColumn<QByteArrayList>("messages");
    QTest::addColumn<bool>("controls");
    QTest::addColumn<QByteArrayList>("entries"); // SYSTem:ERRor? until "No error"
    QTest::addColumn<int>("esr");
    QTest::addColumn<int>("stb"); // before reading the queue, with *ESE 255

    QTest::newRow("none") << QByteArrayList() << true << QByteArrayList{"0,\"No error\""} << 0 << 0;
    QTest::newRow("command error") << QByteArrayList{"FOO"} << true
                                   << QByteArrayList{"-113,\"Undefined header;FOO\"", "0,\"No error\""} << 32 << 36;
    QTest::newRow("execution error") << QByteArrayList{"CONF:SCAN 0"} << true
                                     << QByteArrayList{"-222,\"Data out of range;0 is not in 1 to 16382\"",
                                                       "0,\"No error\""}
                                     << 16 << 36;
    // The detail depends on the error: the whole command for -108, only the offending suffix for
    // -131.
    QTest::newRow("in order") << QByteArrayList{"CONF:SCAN 1,2", "CONF:INT 5 V"} << true
                              << QByteArrayList{"-108,\"Parameter not allowed;CONF:SCAN 1,2\"",
                                                "-131,\"Invalid suffix;V\"", "0,\"No error\""}
                              << 32 << 36;
    // The entry is itself a quoted string, so a double quote in its detail has to be doubled.
    QTest::newRow("quotes doubled") << QByteArrayList{"X 'a\"b'"} << true
                                    << QByteArrayList{"-113,\"Undefined header;X 'a\"\"b'\"", "0,\"No error\""} << 32
                                    << 36;
    // A control character in the command is replaced by a question mark, which keeps the entry
    // printable.
    QTest::newRow("foreign bytes in the detail")
        << QByteArrayList{"FOO\x01"} << true << QByteArrayList{"-113,\"Undefined header;FOO?\"", "0,\"No error\""} << 32
        << 36;
    QTest::newRow("cleared") << QByteArrayList{"FOO", "CONF:SCAN 0", "*CLS"} << true << QByteArrayList{"0,\"No error\""}
                             << 0 << 0;
    QTest::newRow("busy") << QByteArrayList{"CONF:SCAN 5"} << false
                          << QByteArrayList{"-200,\"Execution error;another client controls the card\"",
                                            "0,\"No error\""}
                          << 16 << 36;
    QTest::newRow("busy for reset too") << QByteArrayList{"*RST"} << false
                                        << QByteArrayList{"-200,\"Execution error;another client controls the card\"",
                                                          "0,\"No error\""}
                                        << 16 << 36;
    // Queries and the data format work without control of the card; only commands such as
    // CONF:SCAN 5 and *RST are refused.
    QTest::newRow("reading is not busy") << QByteArrayList{"CONF:SCAN?", "FORM ASC"} << false
                                         << QByteArrayList{"0,\"No error\""} << 0 << 0;

    QByteArrayList many;
    QByteArrayList kept;
    // Eight more errors than the queue holds, numbered so that the entries show which ones
    // survived.
    for (int i = 0; i < zq7260_scpiErrorQueue::capacity + 8; ++i)
        many << "FOO" + QByteArray::number(i);
    // One place fewer than the capacity, because the last one goes to the overflow entry. New
    // errors are dropped, not the oldest.
    for (int i = 0; i < zq7260_scpiErrorQueue::capacity - 1; ++i)
        kept << "-113,\"Undefined header;FOO" + QByteArray::number(i) + '"';
    kept << "-350,\"Queue overflow\""
         << "0,\"No error\"";
    // The commands set 32 and the overflow adds 8, so the event register reads 40.
    QTest::newRow("overflow keeps the oldest") << many << true << kept << (32 | 8) << 36;
}

// The order of the reads matters. *STB? comes before the queue is emptied, which would clear its
// 4, and before *ESR?, which would clear its 32.
void tst_scpiparser::errorQueue()
{
    QFETCH(QByteArrayList, messages);
    QFETCH(bool, controls);
    QFETCH(QByteArrayList, entries);
    QFETCH(int, esr);
    QFETCH(int, stb);
    zqtest_scpiDemo demo;
    zq7260_scpiSession session(demo.table());
    session.setControlsCard(controls);
    // *CLS removes the power-on event, which would otherwise add 128 to the register; *ESE 255
    // lets any event reach the status byte.
    session.execute("*CLS;*ESE 255");
    for (const QByteArray &m : messages)
        session.execute(m);
    // Drops the answers of the row's messages, such as the one to CONF:SCAN?, so that the next
    // output holds the status byte alone.
    session.takeOutput();
    session.execute("*STB?");
    QCOMPARE(session.takeOutput(), QByteArray::number(stb) + '\n');
    QByteArrayList read;
    // The bound makes a queue that does not run empty fail the comparison below instead of hanging
    // the test.
    for (int i = 0; i < 2 * zq7260_scpiErrorQueue::capacity; ++i) {
        session.execute("SYST:ERR?");
        read << session.takeOutput().chopped(1);
        // Error codes are negative and start with a minus sign, so only "No error" matches. It is
        // already in the list, which is why the expected entries end with it.
        if (read.last().startsWith("0,"))
            break;
    }
    QCOMPARE(read, entries);
    // Reading the error queue must leave the event register alone, so the first answer still has
    // the bits; the second shows that *ESR? cleared them.
    session.execute("*ESR?;*ESR?");
    QCOMPARE(session.takeOutput(), QByteArray::number(esr) + ";0\n");
}

void tst_scpiparser::encoding_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("order");
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<QByteArray>("expected");

    // 0.1 has no exact binary form, so it fills the low bytes of the double and must still print
    // as 0.1 in text.
    const QVector<double> values = {1.5, -2.0, 0.1};
    QByteArray little;
    QByteArray big;
    // Builds the expected bytes without the encoder under test. The Qt conversions give the same
    // order on any host, so the rows hold on little- and big-endian machines.
    for (const double v : values) {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToLittleEndian(bits, b);
        little.append(b, 8);
        qToBigEndian(bits, b);
        big.append(b, 8);
    }
    // In #224 the 2 says that two length digits follow, and 24 is the length in bytes: 3 values of
    // 8 bytes. Swapped means the low byte first.
    QTest::newRow("REAL,64 swapped") << int(zq7260_scpiData::Real64) << int(zq7260_scpiData::Swapped) << values
                                     << "#224" + little;
    QTest::newRow("REAL,64 normal") << int(zq7260_scpiData::Real64) << int(zq7260_scpiData::Normal) << values
                                    << "#224" + big;
    // No values still give a complete block header: one length digit, and a length of 0.
    QTest::newRow("no values") << int(zq7260_scpiData::Real64) << int(zq7260_scpiData::Swapped) << QVector<double>()
                               << QByteArray("#10");
    QTest::newRow("ASCii") << int(zq7260_scpiData::Ascii) << int(zq7260_scpiData::Swapped) << values
                           << QByteArray("1.5,-2,0.1");
    // Text has no form for NaN and the infinities, so fixed large numbers take their place. 1e-300
    // shows that a tiny value is not rounded to zero.
    QTest::newRow("ASCii stand-ins") << int(zq7260_scpiData::Ascii) << int(zq7260_scpiData::Swapped)
                                     << QVector<double>{qQNaN(), qInf(), -qInf(), 1e-300}
                                     << QByteArray("9.91E+37,9.9E+37,-9.9E+37,1e-300");
}

// The format and byte order travel through the table as plain ints and are cast back to their
// enums for the call.
void tst_scpiparser::encoding()
{
    QFETCH(int, format);
    QFETCH(int, order);
    QFETCH(QVector<double>, values);
    QFETCH(QByteArray, expected);
    QCOMPARE(zq7260_scpiData::encode(values.constData(), values.size(), zq7260_scpiData::Format(format),
                                     zq7260_scpiData::ByteOrder(order)),
             expected);
    // The block header of a whole fetch: six digits of length.
    const QVector<double> fetch(zqtest_scpiDemo::fetchCount);
    // 131072 bytes are 16384 values of 8 bytes, so this check is tied to fetchCount and breaks if
    // that changes. It does not depend on the row.
    QVERIFY(zq7260_scpiData::encode(fetch.constData(), fetch.size(), zq7260_scpiData::Real64, zq7260_scpiData::Swapped)
                .startsWith("#6131072"));
}

// Supplies a main() with a core application and no GUI, so the test runs without a display. The
// moc file is included below because the Q_OBJECT class is defined in this source and not in a
// header.
QTEST_GUILESS_MAIN(tst_scpiparser)
#include "tst_scpiparser.moc"
