// Reads a simulated-system description and checks every key, type and range, so that a typing
// mistake in a hand-written file is reported with its place instead of being ignored.
#include "zqsim_csv.h"
#include "zqsim_model.h"
#include "zqsim_texts.h"
#include "zqsim_yaml.h"

#include <zq5500.h>
#include <zq7260.h>

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace zqsim {

// Turns the YAML text of a simulated system into a SystemDesc, or into one line of error text.
// readSystem() calls readSystemText(), which parses the text and lets a Checker walk it from the
// root through resources, carriers and cards down to faults and signals. Replayed signals are only
// noted during that walk; once it has succeeded, resolveReplays() reads the files and puts the
// samples into the CardSignals that the cards already share. The Checker's methods return false at
// the first mistake and leave its text in error, and the caller's SystemDesc is written only when
// everything has passed.
const char *const DefaultLibRevision = "zq5500 common library 3.2.0 (simulated)";
const char *const DefaultDriverRevision = "zq7260 driver 4.3.1 (simulated)";

// The list is a function-local static, built on the first call, so that code running during static
// initialisation can already use it. The reference stays valid until the program ends.
const QVector<double> &CardDesc::defaultVref()
{
    static const QVector<double> values = {0.0, 4.5, 0.45, 0.045, 0.0045, 0.0, -4.5, -0.45, -0.045};
    return values;
}

namespace {

// Puts a key in double quotes for an error text, so that messages show it as it would stand in a
// JSON file.
QString key(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// A name's place in this table is the number functionIndex() returns and readFaults() files a
// fault under, so moving a name would put its faults on another function. The array has
// FunctionCount entries: one name too many does not compile, but one too few does, and leaves a
// null pointer at the end.
const char *const FunctionNames[FunctionCount] = {
    "viOpenDefaultRM",
    "viFindRsrc",
    "viFindNext",
    "viOpen",
    "viClose",
    "viGetAttribute",
    "zq7260_init",
    "zq7260_close",
    "zq7260_error_message",
    "zq7260_revision_query",
    "zq7260_setFEconf",
    "zq7260_getFEconf",
    "zq7260_setChanPattern",
    "zq7260_getChanPattern",
    "zq7260_setConvTime",
    "zq7260_getConvTime",
    "zq7260_setScanInterval",
    "zq7260_getScanInterval",
    "zq7260_setNScans",
    "zq7260_setITRI",
    "zq7260_getITRI",
    "zq7260_setOTRI",
    "zq7260_pulseITRI",
    "zq7260_startDAQ",
    "zq7260_stopDAQ",
    "zq7260_calibrate",
    "zq7260_getDAQstatus",
    "zq7260_readAcquisition",
    "zq7260_getFIFOsize",
    "zq7260_setVoltRefOutput",
    "zq7260_getVoltRefOutput",
    "zq5500_getLibRevision",
    "zq5500_getCarrierInfo",
    "zq5500_freeCarrierInfo",
    "zq5500_errorMessage",
    "zq5500_delay",
    "zq5500_carrierPrepare",
};

const double MaxOpenDelayMs = 3600000.0; // an hour
const double MaxTimeScale = 1000.0;
// Bound for amplitude, offset, noise and step levels alike; offset and levels may also be
// negative, down to -MaxVolts.
const double MaxVolts = 1000.0;
const double MaxFrequency = 1e6;
const double MaxPhase = 1e6;
const double MaxInterval = 3600.0;
// The shortest replay interval: a scan's time over it stays a finite, exact sample number.
const double MinInterval = 1e-9;
const int MaxLevels = 1024;

// What a node counts as for the checks and messages. Text covers quoted scalars and also plain
// ones that are neither a truth value nor a number.
enum class Kind { Null, Bool, Number, Text, List, Object };

// The words are chosen to fit both halves of the message in isKind(), as in "must be a number, not
// a list".
const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::Null:
        return "null";
    case Kind::Bool:
        return "true/false";
    case Kind::Number:
        return "a number";
    case Kind::Text:
        return "a text";
    case Kind::List:
        return "a list";
    case Kind::Object:
        return "an object";
    }
    // Reached only with a value outside the enum; the switch has no default, so a compiler can
    // warn when a new Kind is not handled.
    return "?";
}

// Moves *at past a run of ASCII digits and tells whether there was at least one. In "12.5" from 0
// it stops at 2 and returns true; at the end of the text it returns false and leaves *at alone.
bool isDigits(const std::string &s, size_t *at)
{
    const size_t from = *at;
    while (*at < s.size() && s[*at] >= '0' && s[*at] <= '9')
        ++*at;
    return *at > from;
}

// Whether a plain scalar is a number as YAML's core schema writes them: decimal (every JSON
// number among them), "0x" hexadecimal, and .inf and .nan.
bool isDecimal(const std::string &s)
{
    // Walks the text once with a single position. For "-1.5e3" it is 1 after the sign, 2 after the
    // whole part, 4 after the fraction and 6 after the exponent, which is the size, so the text is
    // a number.
    size_t at = 0;
    if (at < s.size() && (s[at] == '-' || s[at] == '+'))
        ++at;
    const bool whole = isDigits(s, &at);
    bool fraction = false;
    if (at < s.size() && s[at] == '.') {
        ++at;
        fraction = isDigits(s, &at);
    }
    // Digits on one side of the point are enough: "5." and ".5" pass, while "." and "-" alone do
    // not.
    if (!whole && !fraction)
        return false;
    if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
        ++at;
        if (at < s.size() && (s[at] == '-' || s[at] == '+'))
            ++at;
        if (!isDigits(s, &at))
            return false;
    }
    // Anything left over makes it a text: "1.2.3" stops at the second point and "10 V" at the
    // blank.
    return at == s.size();
}

// "0x" and 1 to 16 hexadecimal digits, without a sign. This only classifies: parseUnsigned() takes
// at most 12 digits, so a longer value still counts as a number here and is then reported as out
// of range by Checker::number().
bool isHex(const std::string &s)
{
    if (s.size() < 3 || s.size() > 18 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X'))
        return false;
    for (size_t i = 2; i < s.size(); ++i) {
        // The cast is needed because isxdigit() is undefined for negative values, which a byte
        // above 0x7F has where char is signed.
        if (!std::isxdigit(static_cast<unsigned char>(s[i])))
            return false;
    }
    return true;
}

// Only these exact spellings count, so ".Nan" is a text. They are numbers by kind, and the callers
// of number() must refuse them by their own range checks.
bool isSpecial(const std::string &s)
{
    static const char *const words[] = {".inf",  ".Inf",  ".INF",  "+.inf", "+.Inf", "+.INF",
                                        "-.inf", "-.Inf", "-.INF", ".nan",  ".NaN",  ".NAN"};
    for (const char *w : words) {
        if (s == w)
            return true;
    }
    return false;
}

// A hardware code, variant or status written as a text: decimal, or "0x" hexadecimal.
bool parseUnsigned(const QString &text, qint64 *out)
{
    QString digits = text;
    int base = 10;
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        digits = digits.mid(2);
        base = 16;
    }
    // Twelve digits cannot overflow: the largest hexadecimal value, 0xFFFFFFFFFFFF, is
    // 281474976710655, which fits a qint64 and is exact in a double. "0x" with nothing after it is
    // refused here too.
    if (digits.isEmpty() || digits.size() > 12)
        return false;
    for (const QChar c : digits) {
        // isDigit() is also true for digits of other scripts, hence the limit of 128. Testing each
        // character also keeps out the sign and the blanks that toLongLong() would accept.
        if (!(c.isDigit() && c.unicode() < 128) && !(base == 16 && QStringLiteral("abcdefABCDEF").contains(c)))
            return false;
    }
    bool ok = false;
    *out = digits.toLongLong(&ok, base);
    return ok;
}

// A replayed file that a channel, or a whole card, asked for; resolved once the file is read.
struct ReplayRequest
{
    // Absolute and cleaned by resolve(), so that "a.csv" and "./a.csv" are one file in
    // resolveReplays() and are read once.
    QString path;
    int node = -1;            // where the file was named, for the errors about it
    bool allChannels = false; // the card's replay: every "Ch <n> [V]" column
    int column = 0;           // from 1; 0: by name
    QString columnName;
    double interval = 0.0; // 0: from the file's times, else one sample per scan
    // The same object the card holds; samples stored through it later reach the card without
    // looking the card up again.
    std::shared_ptr<CardSignals> channelSignals;
    // From 0, so "Ch 1" is 0. It stays -1 for a card's replay, where the column headers give the
    // channels.
    int channel = -1;
};

// Compares every value exactly, without a tolerance. Sample lists are equal when both point to the
// same list, which also covers both being null, or when their contents are equal.
bool sameSignal(const SignalDesc &a, const SignalDesc &b)
{
    const bool sameSamples = a.samples == b.samples || (a.samples && b.samples && *a.samples == *b.samples);
    return a.shape == b.shape && a.amplitude == b.amplitude && a.frequency == b.frequency && a.phase == b.phase
           && a.offset == b.offset && a.noise == b.noise && a.levels == b.levels && sameSamples
           && a.interval == b.interval;
}

// Compares two card descriptions field by field. The sizes of the fault maps and the presence of
// signals are compared first, because the loops below rely on both.
bool sameCard(const CardDesc &a, const CardDesc &b)
{
    if (a.fc != b.fc || a.code != b.code || a.variant != b.variant || a.fifoSize != b.fifoSize || a.vref != b.vref
        || a.faults.size() != b.faults.size() || bool(a.channelSignals) != bool(b.channelSignals))
        return false;
    // The sizes are equal here, so testing the end of one map is enough for both.
    for (auto i = a.faults.cbegin(), j = b.faults.cbegin(); i != a.faults.cend(); ++i, ++j) {
        if (i->first != j->first || i->second.status != j->second.status || i->second.after != j->second.after
            || i->second.times != j->second.times)
            return false;
    }
    // The null test on a serves for b as well, since the check above has made sure that both or
    // neither have signals.
    for (int c = 0; a.channelSignals && c < InputChannels; ++c) {
        if (!sameSignal(a.channelSignals->channels[c], b.channelSignals->channels[c]))
            return false;
    }
    return true;
}

// Compares the codes of all slots as well as the cards, since a slot with a plain code other than
// Code7260 has no CardDesc and shows up only in codes.
bool sameCarrier(const CarrierDesc &a, const CarrierDesc &b)
{
    if (a.model != b.model || a.codes != b.codes || a.cards.size() != b.cards.size())
        return false;
    for (size_t i = 0; i < a.cards.size(); ++i) {
        if (!sameCard(a.cards[i], b.cards[i]))
            return false;
    }
    return true;
}

// Walks one parsed document and fills the description structures from it. Nodes are passed as
// indices into the document. Each read method checks the kind of its node, then its keys, then the
// values; on false the output may be half filled and must be thrown away. Use one Checker for one
// system: the errors, the noted replays and the card count add up over the whole walk.
class Checker
{
public:
    Checker(const YamlDocument &doc, const QString &source, const QString &baseDir)
        : d_doc(doc)
        , d_source(source)
        , d_baseDir(baseDir)
    { }

    // Empty until something fails. It may hold line breaks from the text being read;
    // readSystemText() passes it through oneLine().
    QString error;
    // Filled by readSignal() and readReplay() in document order, and worked off by
    // resolveReplays().
    std::vector<ReplayRequest> replays;

    const YamlNode &at(int node) const { return d_doc.node(node); }
    // A negative result means that the map has no such key; the callers test for that before they
    // use the index.
    int member(int map, const char *name) const { return d_doc.member(map, name); }

    // Returns false in every case, so that a check can end with "return failAt(...)". The first
    // error stays: a later one does not replace it. The result reads like a compiler message, for
    // example "system.yaml:4:7: " and the reason.
    bool failAtPlace(const YamlPlace &place, const QString &reason)
    {
        if (error.isEmpty())
            error = QStringLiteral("%1:%2:%3: %4").arg(d_source).arg(place.line).arg(place.column).arg(reason);
        return false;
    }

    bool failAt(int node, const QString &reason) { return failAtPlace(d_doc.place(node), reason); }

    // Sorts a node into a Kind by its YAML type, and a scalar by its spelling.
    Kind kind(int node) const
    {
        const YamlNode &n = at(node);
        switch (n.type) {
        case YamlNode::Null:
            return Kind::Null;
        case YamlNode::Sequence:
            return Kind::List;
        case YamlNode::Map:
            return Kind::Object;
        case YamlNode::Scalar:
            break;
        }
        // Quotes decide: "5" in quotes is a text, a plain 5 is a number.
        if (!n.plain)
            return Kind::Text;
        static const char *const bools[] = {"true", "True", "TRUE", "false", "False", "FALSE"};
        for (const char *b : bools) {
            if (n.text == b)
                return Kind::Bool;
        }
        // What no pattern matches is a text, so a plain word such as sine needs no quotes.
        return isDecimal(n.text) || isHex(n.text) || isSpecial(n.text) ? Kind::Number : Kind::Text;
    }

    QString textOf(int node) const { return QString::fromStdString(at(node).text); }

    // Refuses keys not in the list, naming the ones allowed.
    bool onlyKeys(int map, const QStringList &allowed, const QString &what)
    {
        // A map keeps keys and values in turn in items: the key at i, its value at i + 1. Hence
        // the step of 2 here and in the other loops over maps.
        const YamlNode &m = at(map);
        for (size_t i = 0; i < m.items.size(); i += 2) {
            const QString name = textOf(m.items[i]);
            if (!allowed.contains(name))
                return failAt(m.items[i], QStringLiteral("unknown key \"%1\" in %2 (known keys: %3)")
                                              .arg(name, what, allowed.join(QLatin1String(", "))));
        }
        return true;
    }

    // The name opens the message, so callers pass a quoted key or a phrase such as "a resource".
    bool isKind(int node, Kind wanted, const QString &name)
    {
        const Kind k = kind(node);
        if (k == wanted)
            return true;
        return failAt(node, QStringLiteral("%1 must be %2, not %3")
                                .arg(name, QLatin1String(kindName(wanted)), QLatin1String(kindName(k))));
    }

    // A number; plain hexadecimal is its unsigned value.
    bool number(int node, const QString &name, double *out)
    {
        if (!isKind(node, Kind::Number, name))
            return false;
        const std::string &s = at(node).text;
        // Hexadecimal is taken before the decimal conversion, which does not read it. The unsigned
        // value means that 0xFFFFFFFF is 4294967295 and not -1.
        if (isHex(s)) {
            qint64 v = 0;
            if (!parseUnsigned(QString::fromStdString(s), &v))
                return failAt(node, QStringLiteral("%1 %2 is out of range").arg(name, textOf(node)));
            *out = double(v);
            return true;
        }
        // Infinities and NaN are handed on as such. Each caller has to refuse them, by a test with
        // isfinite() or by a comparison that NaN fails.
        if (isSpecial(s)) {
            *out = s.find("nan") != std::string::npos || s.find("NaN") != std::string::npos
                           || s.find("NAN") != std::string::npos
                       ? std::nan("")
                       : (s[0] == '-' ? -HUGE_VAL : HUGE_VAL);
            return true;
        }
        bool ok = false;
        *out = QByteArray::fromStdString(s).toDouble(&ok);
        // A number that is well formed but too large for a double, such as 1e999, ends here.
        if (!ok || !std::isfinite(*out))
            return failAt(node, QStringLiteral("number out of range"));
        return true;
    }

    // A finite number from min to max.
    bool within(int node, const QString &name, double min, double max, double *out)
    {
        if (!number(node, name, out))
            return false;
        // Written as a negated "inside" test because comparisons with NaN are false: "*out < min
        // || *out > max" would let NaN through. Both bounds are allowed.
        if (!(*out >= min && *out <= max))
            return failAt(node, QStringLiteral("%1 must be from %2 to %3").arg(name).arg(min).arg(max));
        return true;
    }

    // Decides by value and not by spelling: 1e3 and 5.0 are whole numbers, 2.5 is not. The bounds
    // are doubles, so they must be whole numbers a double holds exactly.
    bool integer(int node, const QString &name, double min, double max, qint64 *out)
    {
        double v = 0;
        if (!number(node, name, &v))
            return false;
        // Infinity equals its own floor, so it needs the separate test with isfinite().
        if (!std::isfinite(v) || v != std::floor(v))
            return failAt(node, QStringLiteral("%1 must be a whole number").arg(name));
        // Must come before the cast, because converting a double that is out of range for qint64
        // is undefined.
        if (v < min || v > max)
            return failAt(node, QStringLiteral("%1 must be from %2 to %3").arg(name).arg(qint64(min)).arg(qint64(max)));
        *out = qint64(v);
        return true;
    }

    bool text(int node, const QString &name, int maxLength, QString *out)
    {
        if (!isKind(node, Kind::Text, name))
            return false;
        // The limit counts UTF-8 bytes and not characters, as the callers derive it from the sizes
        // of C buffers: an "é" uses two of them.
        if (int(at(node).text.size()) > maxLength)
            return failAt(node, QStringLiteral("%1 is longer than %2 bytes").arg(name).arg(maxLength));
        *out = textOf(node);
        return true;
    }

    // A 16-bit value written as a number, or as a text in decimal or "0x" hexadecimal.
    bool word(int node, const QString &name, ViUInt16 *out)
    {
        const Kind k = kind(node);
        // A plain number goes through number(), which accepts decimal and hexadecimal, so 50718,
        // 0xC61E and 5.0718e4 all give the same word.
        if (k == Kind::Number) {
            double v = 0;
            if (!number(node, name, &v))
                return false;
            if (!std::isfinite(v) || v != std::floor(v))
                return failAt(node, QStringLiteral("%1 must be a whole number").arg(name));
            // Checked before the cast, which would otherwise drop the upper bits: 0x1C61E would
            // become 0xC61E.
            if (v < 0 || v > 0xFFFF)
                return failAt(node, QStringLiteral("%1 %2 is outside 16 bits (0 to 0xFFFF)").arg(name, textOf(node)));
            *out = ViUInt16(v);
            return true;
        }
        if (k != Kind::Text)
            return failAt(node, QStringLiteral("%1 must be a number or a text such as \"0xC61E\", not %2")
                                    .arg(name, QLatin1String(kindName(k))));
        // In a text the base comes from the prefix alone: "C61E" without "0x" is refused as not
        // decimal.
        qint64 value = 0;
        if (!parseUnsigned(textOf(node), &value))
            return failAt(node, QStringLiteral("%1 \"%2\" is not a number (write it as \"0xC61E\" or \"50718\")")
                                    .arg(name, textOf(node)));
        if (value > 0xFFFF)
            return failAt(node, QStringLiteral("%1 %2 is outside 16 bits (0 to 0xFFFF)").arg(name, textOf(node)));
        *out = ViUInt16(value);
        return true;
    }

    // A status: its C name (VI_ERROR_TMO), a signed 32-bit number, or "0x" hexadecimal (as a
    // text, or plain in YAML) giving its 32 bits.
    bool status(int node, const QString &name, ViStatus *out)
    {
        const Kind k = kind(node);
        // Any text that does not begin with "0x" is looked up as a name, so a decimal status has
        // to be written without quotes.
        if (k == Kind::Text && !textOf(node).startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
            if (statusByName(textOf(node), out))
                return true;
            return failAt(
                node,
                QStringLiteral(
                    "%1 \"%2\" is not the name of a status (names such as VI_ERROR_TMO and zq7260_ERROR_NO_CARD are "
                    "those of visa.h, zq7260.h and zq5500.h; or write a number such as -1073807339 or \"0xBFFF0015\")")
                    .arg(name, textOf(node)));
        }
        // Both hexadecimal forms are converted from their spelling. Through integer() a plain
        // 0xBFFF0015 would be refused, as its unsigned value is above 2147483647.
        if (k == Kind::Text || (k == Kind::Number && isHex(at(node).text))) {
            qint64 value = 0;
            const QString t = textOf(node);
            if (!t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || !parseUnsigned(t, &value)
                || value > 0xFFFFFFFFLL)
                return failAt(node, QStringLiteral("%1 \"%2\" is not a 32-bit status (write it as a number such as "
                                                   "-1073807343 or as \"0xBFFF0011\")")
                                        .arg(name, t));
            *out = ViStatus(value >= 0x80000000LL ? value - 0x100000000LL : value);
            return true;
        }
        qint64 value = 0;
        // Plain decimal numbers are signed and must fit 32 bits.
        if (!integer(node, name, -2147483648.0, 2147483647.0, &value))
            return false;
        *out = ViStatus(value);
        return true;
    }

    // A replay interval, checked for its range already: more than 0, and not below MinInterval.
    bool checkInterval(int node, double interval)
    {
        // 0 gets its own refusal because ReplayRequest uses 0 for "no interval given"; it would
        // silently mean the times of the file.
        if (interval <= 0)
            return failAt(node, QStringLiteral("\"interval\" must be more than 0 s"));
        if (interval < MinInterval)
            return failAt(node, QStringLiteral("\"interval\" must be at least %1 s (a nanosecond)").arg(MinInterval));
        return true;
    }

    // A relative path starts from the folder of the system file and not from the working
    // directory; an absolute path stays as it is, apart from the cleaning.
    QString resolve(const QString &path) const { return QDir::cleanPath(QDir(d_baseDir).absoluteFilePath(path)); }

    bool readFaults(int node, CardDesc *card);
    bool readSignal(int node, const QString &channel, SignalDesc *signal);
    bool readSignals(int node, std::shared_ptr<CardSignals> *channelSignals);
    bool readReplay(int node, std::shared_ptr<CardSignals> *channelSignals);
    bool readCard(int node, int fc, CarrierDesc *carrier);
    bool readCarrier(int node, CarrierDesc *carrier);
    bool readResource(int node, ResourceDesc *r);
    // Has to succeed before resolveReplays() runs, which needs the requests it collects with their
    // channelSignals set.
    bool readSystem(SystemDesc *system);
    bool resolveReplays();

private:
    // Adds a card to its carrier and takes it over by move. The limit holds for the whole system
    // and not for one carrier.
    bool addCard(int node, CarrierDesc *carrier, CardDesc &&card)
    {
        // Counted before the test: card number MaxCards still passes and the next one fails.
        if (++d_cards > MaxCards)
            return failAt(
                node,
                QStringLiteral("more than %1 cards in the system (7260s and cards written as objects)").arg(MaxCards));
        carrier->cards.push_back(std::move(card));
        return true;
    }

    // Only a reference: the document must outlive the Checker, as it does in readSystemText().
    const YamlDocument &d_doc;
    QString d_source;
    QString d_baseDir;
    int d_cards = 0;
};

// Reads the map from function names to faults. A fault is either a bare status or an object with
// "status" and, if wanted, "after" and "times"; keys left out keep the presets of FaultDesc.
bool Checker::readFaults(int node, CardDesc *card)
{
    if (!isKind(node, Kind::Object, key(QStringLiteral("faults"))))
        return false;
    const YamlNode &m = at(node);
    for (size_t i = 0; i < m.items.size(); i += 2) {
        const QString name = textOf(m.items[i]);
        const int value = m.items[i + 1];
        const int function = functionIndex(name);
        if (function < 0) {
            // Lists every known name in the message, so that a misspelt function can be corrected
            // without looking it up.
            QStringList names;
            for (int f = 0; f < FunctionCount; ++f)
                names << QLatin1String(functionName(f));
            return failAt(m.items[i], QStringLiteral("unknown function \"%1\" in \"faults\" (the functions: %2)")
                                          .arg(name, names.join(QLatin1String(", "))));
        }
        FaultDesc fault;
        if (kind(value) == Kind::Object) {
            if (!onlyKeys(value, {QStringLiteral("status"), QStringLiteral("after"), QStringLiteral("times")},
                          QStringLiteral("a fault")))
                return false;
            const int status = member(value, "status");
            if (status < 0)
                return failAt(value, QStringLiteral("missing key \"status\" in the fault of %1").arg(name));
            // "this->" is needed: the local index status hides the method of the same name.
            if (!this->status(status, key(QStringLiteral("status")), &fault.status))
                return false;
            const int after = member(value, "after");
            if (after >= 0) {
                qint64 n = 0;
                if (!integer(after, key(QStringLiteral("after")), 0, 2147483647.0, &n))
                    return false;
                fault.after = int(n);
            }
            const int times = member(value, "times");
            if (times >= 0) {
                qint64 n = 0;
                if (!integer(times, key(QStringLiteral("times")), 0, 2147483647.0, &n))
                    return false;
                fault.times = int(n);
            }
        } else if (!this->status(value, key(name), &fault.status)) {
            return false;
        }
        card->faults[function] = fault;
    }
    return true;
}

// Reads one channel's signal, either a replayed column of a file or a computed shape. For a replay
// it appends exactly one request, still without channelSignals and channel, and the caller must
// fill these in.
bool Checker::readSignal(int node, const QString &channel, SignalDesc *signal)
{
    const QString what = QStringLiteral("the signal of \"%1\"").arg(channel);
    // The phrase opens the message here, so its first letter is made a capital; elsewhere it
    // stands inside a sentence.
    if (!isKind(node, Kind::Object, what.left(1).toUpper() + what.mid(1)))
        return false;
    // "replay" is looked for first and settles the form: a "shape" next to it is then refused as
    // an unknown key.
    const int replay = member(node, "replay");
    if (replay >= 0) {
        if (!onlyKeys(node, {QStringLiteral("replay"), QStringLiteral("column"), QStringLiteral("interval")},
                      QStringLiteral("a replayed signal")))
            return false;
        ReplayRequest request;
        QString path;
        if (!text(replay, key(QStringLiteral("replay")), 4096, &path))
            return false;
        request.path = resolve(path);
        request.node = replay;
        // The channel's own name is the column looked for, unless "column" gives a number or
        // another name.
        request.columnName = channel;
        const int column = member(node, "column");
        if (column >= 0) {
            if (kind(column) == Kind::Number) {
                qint64 n = 0;
                if (!integer(column, key(QStringLiteral("column")), 1, 65535, &n))
                    return false;
                request.column = int(n);
            } else if (!text(column, key(QStringLiteral("column")), 255, &request.columnName)) {
                return false;
            }
            // From here on an error about the column points at "column" and no longer at the file
            // name.
            request.node = column;
        }
        const int interval = member(node, "interval");
        if (interval >= 0) {
            if (!within(interval, key(QStringLiteral("interval")), 0, MaxInterval, &request.interval))
                return false;
            if (!checkInterval(interval, request.interval))
                return false;
        }
        // Marked now, although the samples come later: resolveReplays() has a card's replay skip
        // channels that are no longer Model, and this keeps the channel's own file in force
        // whatever the order of the files.
        signal->shape = SignalDesc::Replay;
        replays.push_back(request);
        return true;
    }

    const int shape = member(node, "shape");
    if (shape < 0)
        return failAt(node, QStringLiteral("missing key \"shape\" (or \"replay\") in %1").arg(what));
    // One row for each shape: its name, the keys it takes, and how many of them, counted from the
    // left, must be there. "steps" needs levels and frequency, "noise" needs noise, "dc" needs
    // none. A new key must also be read further down.
    static const struct
    {
        const char *name;
        SignalDesc::Shape shape;
        const char *keys; // beyond "shape", the first ones required
        int required;
    } shapes[] = {
        {"sine", SignalDesc::Sine, "amplitude frequency phase offset noise", 2},
        {"square", SignalDesc::Square, "amplitude frequency phase offset noise", 2},
        {"triangle", SignalDesc::Triangle, "amplitude frequency phase offset noise", 2},
        {"sawtooth", SignalDesc::Sawtooth, "amplitude frequency phase offset noise", 2},
        {"dc", SignalDesc::Dc, "offset noise", 0},
        {"steps", SignalDesc::Steps, "levels frequency phase offset noise", 2},
        {"noise", SignalDesc::Noise, "noise offset", 1},
    };
    QString shapeName;
    if (!text(shape, key(QStringLiteral("shape")), 255, &shapeName))
        return false;
    QStringList names;
    for (const auto &s : shapes)
        names << QLatin1String(s.name);
    // names is built in the order of the table, so its index is also the row of the shape.
    const int index = names.indexOf(shapeName);
    if (index < 0)
        return failAt(
            shape, QStringLiteral("unknown shape \"%1\" (shapes: %2)").arg(shapeName, names.join(QLatin1String(", "))));
    const auto &chosen = shapes[index];
    signal->shape = chosen.shape;
    const QStringList keys = QString::fromLatin1(chosen.keys).split(QLatin1Char(' '));
    // Refusing keys the shape does not take lets the code below try every key for every shape: a
    // "levels" in a sine has already failed here.
    if (!onlyKeys(node, QStringList{QStringLiteral("shape")} + keys, QStringLiteral("a %1 signal").arg(shapeName)))
        return false;
    // Missing keys are reported at the signal itself, as there is no key to point at.
    for (int k = 0; k < chosen.required; ++k) {
        if (member(node, keys.at(k).toLatin1().constData()) < 0)
            return failAt(node, QStringLiteral("missing key \"%1\" in %2").arg(keys.at(k), what));
    }
    // Each optional key is read only if it is there; otherwise the field keeps the preset of
    // SignalDesc.
    int n = -1;
    if ((n = member(node, "amplitude")) >= 0
        && !within(n, key(QStringLiteral("amplitude")), 0, MaxVolts, &signal->amplitude))
        return false;
    if ((n = member(node, "frequency")) >= 0) {
        if (!within(n, key(QStringLiteral("frequency")), 0, MaxFrequency, &signal->frequency))
            return false;
        // within() accepts its lower bound, so 0 Hz has to be refused separately.
        if (signal->frequency <= 0)
            return failAt(n, QStringLiteral("\"frequency\" must be more than 0 Hz"));
    }
    if ((n = member(node, "phase")) >= 0
        && !within(n, key(QStringLiteral("phase")), -MaxPhase, MaxPhase, &signal->phase))
        return false;
    if ((n = member(node, "offset")) >= 0
        && !within(n, key(QStringLiteral("offset")), -MaxVolts, MaxVolts, &signal->offset))
        return false;
    if ((n = member(node, "noise")) >= 0 && !within(n, key(QStringLiteral("noise")), 0, MaxVolts, &signal->noise))
        return false;
    if ((n = member(node, "levels")) >= 0) {
        if (!isKind(n, Kind::List, key(QStringLiteral("levels"))))
            return false;
        const YamlNode &list = at(n);
        // An empty list is refused, as a signal of steps needs at least one voltage.
        if (list.items.empty() || list.items.size() > size_t(MaxLevels))
            return failAt(n, QStringLiteral("\"levels\" lists 1 to %1 voltages").arg(MaxLevels));
        for (const int item : list.items) {
            double v = 0;
            if (!within(item, QStringLiteral("a level"), -MaxVolts, MaxVolts, &v))
                return false;
            signal->levels.push_back(v);
        }
    }
    return true;
}

// Reads the map from channel names to signals into the card's CardSignals, creating it if the card
// has none yet.
bool Checker::readSignals(int node, std::shared_ptr<CardSignals> *channelSignals)
{
    if (!isKind(node, Kind::Object, key(QStringLiteral("signals"))))
        return false;
    if (!*channelSignals)
        *channelSignals = std::make_shared<CardSignals>();
    const YamlNode &m = at(node);
    for (size_t i = 0; i < m.items.size(); i += 2) {
        const QString name = textOf(m.items[i]);
        int channel = -1;
        if (name.startsWith(QLatin1String("Ch "))) {
            bool ok = false;
            const int number = name.mid(3).toInt(&ok);
            // The number is written back and compared with the name, so that each channel has one
            // spelling: "Ch 7" gives channel 6, while "Ch 07" and "Ch +7" are refused although
            // toInt() reads 7.
            if (ok && number >= 1 && number <= InputChannels && name == QStringLiteral("Ch %1").arg(number))
                channel = number - 1;
        }
        // These two get a message of their own, because they are real channels of the card and
        // "unknown channel" would mislead.
        if (name == QLatin1String("Gnd") || name == QLatin1String("Vref"))
            return failAt(m.items[i], QStringLiteral("\"%1\" is the card's %2 channel: it carries no signal of its own")
                                          .arg(name, name == QLatin1String("Gnd") ? QStringLiteral("ground")
                                                                                  : QStringLiteral("reference")));
        if (channel < 0)
            return failAt(
                m.items[i],
                QStringLiteral("unknown channel \"%1\" in \"signals\" (the input channels are \"Ch 1\" to \"Ch 24\")")
                    .arg(name));
        if (!readSignal(m.items[i + 1], name, &(*channelSignals)->channels[channel]))
            return false;
        // readSignal() has just appended the request for this channel, so back() is the right one.
        // Nothing may be appended to replays in between.
        if ((*channelSignals)->channels[channel].shape == SignalDesc::Replay) {
            replays.back().channelSignals = *channelSignals;
            replays.back().channel = channel;
        }
    }
    return true;
}

// Reads a card's replay, which feeds its channels from one file, and notes one request for all of
// them. Which channels it covers is known only when the headers are read.
bool Checker::readReplay(int node, std::shared_ptr<CardSignals> *channelSignals)
{
    ReplayRequest request;
    request.allChannels = true;
    // In the short form the node itself is the file name; in the object form file moves on to the
    // value of "file". The code below then serves both.
    int file = node;
    if (kind(node) == Kind::Object) {
        if (!onlyKeys(node, {QStringLiteral("file"), QStringLiteral("interval")}, QStringLiteral("a card's replay")))
            return false;
        file = member(node, "file");
        if (file < 0)
            return failAt(node, QStringLiteral("missing key \"file\" in the card's replay"));
        const int interval = member(node, "interval");
        if (interval >= 0) {
            if (!within(interval, key(QStringLiteral("interval")), 0, MaxInterval, &request.interval))
                return false;
            if (!checkInterval(interval, request.interval))
                return false;
        }
    } else if (kind(node) != Kind::Text) {
        return failAt(
            node,
            QStringLiteral("\"replay\" must be the name of a file, or an object with \"file\" and \"interval\", not %1")
                .arg(QLatin1String(kindName(kind(node)))));
    }
    QString path;
    if (!text(file, key(QStringLiteral("file")), 4096, &path))
        return false;
    request.path = resolve(path);
    request.node = file;
    if (!*channelSignals)
        *channelSignals = std::make_shared<CardSignals>();
    // The request shares the holder that readSignals() may have filled, so resolveReplays() can
    // see which channels have a signal of their own.
    request.channelSignals = *channelSignals;
    replays.push_back(request);
    return true;
}

// Reads one slot: null for an empty one, a bare hardware code, or a card object. fc is the slot's
// number from 1. The caller must have appended this slot's entry to carrier->codes, since the code
// is written to back().
bool Checker::readCard(int node, int fc, CarrierDesc *carrier)
{
    const Kind k = kind(node);
    if (k == Kind::Null)
        return true;
    CardDesc card;
    card.fc = fc;
    if (k == Kind::Number || k == Kind::Text) {
        if (!word(node, QStringLiteral("hardware code"), &card.code))
            return false;
        carrier->codes.back() = card.code;
        // A bare code other than Code7260 is kept only in codes. With Code7260 it becomes a card
        // with the presets of CardDesc.
        return card.code != Code7260 || addCard(node, carrier, std::move(card));
    }
    if (k != Kind::Object)
        return failAt(node, QStringLiteral("a slot must be 0, null, a hardware code or a card object, not %1")
                                .arg(QLatin1String(kindName(k))));
    if (!onlyKeys(node,
                  {QStringLiteral("code"), QStringLiteral("variant"), QStringLiteral("fifoSize"),
                   QStringLiteral("vref"), QStringLiteral("faults"), QStringLiteral("signals"),
                   QStringLiteral("replay")},
                  QStringLiteral("a card")))
        return false;
    const int code = member(node, "code");
    if (code < 0)
        return failAt(node, QStringLiteral("missing key \"code\" in a card"));
    if (!word(code, key(QStringLiteral("code")), &card.code))
        return false;
    // Unlike a bare code, a card object always gets a CardDesc, whatever its code is.
    carrier->codes.back() = card.code;
    int n = -1;
    if ((n = member(node, "variant")) >= 0 && !word(n, key(QStringLiteral("variant")), &card.variant))
        return false;
    if ((n = member(node, "fifoSize")) >= 0) {
        qint64 size = 0;
        if (!integer(n, key(QStringLiteral("fifoSize")), 0, 2147483647.0, &size))
            return false;
        card.fifoSize = ViInt32(size);
    }
    if ((n = member(node, "vref")) >= 0) {
        if (!isKind(n, Kind::List, key(QStringLiteral("vref"))))
            return false;
        const YamlNode &list = at(n);
        if (int(list.items.size()) > MaxVref)
            return failAt(n, QStringLiteral("\"vref\" lists more than %1 voltages").arg(MaxVref));
        // The list replaces the preset voltages as a whole and is not merged with them; an empty
        // list leaves none.
        card.vref.clear();
        for (const int item : list.items) {
            double v = 0;
            if (!number(item, QStringLiteral("a reference voltage"), &v))
                return false;
            // number() lets .inf and .nan through, and no range check follows that would stop
            // them.
            if (!std::isfinite(v))
                return failAt(item, QStringLiteral("reference voltage out of range"));
            card.vref.append(v);
        }
    }
    if ((n = member(node, "faults")) >= 0 && !readFaults(n, &card))
        return false;
    // One holder for "signals" and "replay". It stays null if the card has neither, and sameCard()
    // tells that apart from a card with signals.
    std::shared_ptr<CardSignals> channelSignals;
    if ((n = member(node, "signals")) >= 0 && !readSignals(n, &channelSignals))
        return false;
    if ((n = member(node, "replay")) >= 0 && !readReplay(n, &channelSignals))
        return false;
    card.channelSignals = channelSignals;
    return addCard(node, carrier, std::move(card));
}

// Reads the model and the slots. codes gets an entry for every slot listed, and cards only those
// that readCard() adds.
bool Checker::readCarrier(int node, CarrierDesc *carrier)
{
    if (!isKind(node, Kind::Object, key(QStringLiteral("carrier"))))
        return false;
    if (!onlyKeys(node, {QStringLiteral("model"), QStringLiteral("slots")}, QStringLiteral("a carrier")))
        return false;
    const int model = member(node, "model");
    if (model < 0)
        return failAt(node, QStringLiteral("missing key \"model\" in a carrier"));
    qint64 n = 0;
    if (!integer(model, key(QStringLiteral("model")), 0, 65535, &n))
        return false;
    carrier->model = ViUInt16(n);
    const int cardSlots = member(node, "slots");
    if (cardSlots < 0)
        return failAt(node, QStringLiteral("missing key \"slots\" in a carrier"));
    if (!isKind(cardSlots, Kind::List, key(QStringLiteral("slots"))))
        return false;
    const YamlNode &list = at(cardSlots);
    if (list.items.size() > size_t(MaxSlots))
        return failAt(cardSlots, QStringLiteral("a carrier has at most %1 slots").arg(MaxSlots));
    carrier->codes.reserve(list.items.size());
    for (size_t i = 0; i < list.items.size(); ++i) {
        // The 0 is what an empty slot keeps; readCard() overwrites it when there is a code. With
        // the slots null, "0xC61E", null the codes become 0, 50718, 0, and the middle slot has
        // number 2.
        carrier->codes.push_back(0);
        if (!readCard(list.items[i], int(i) + 1, carrier))
            return false;
    }
    return true;
}

// Reads one resource. Optional attributes have a flag next to the value, so that "not given" stays
// different from an empty text or a 0.
bool Checker::readResource(int node, ResourceDesc *r)
{
    if (!isKind(node, Kind::Object, QStringLiteral("a resource")))
        return false;
    if (!onlyKeys(node,
                  {QStringLiteral("descriptor"), QStringLiteral("slot"), QStringLiteral("address"),
                   QStringLiteral("hostname"), QStringLiteral("deviceName"), QStringLiteral("openDelayMs"),
                   QStringLiteral("openStatus"), QStringLiteral("carrier")},
                  QStringLiteral("a resource")))
        return false;
    const int descriptor = member(node, "descriptor");
    if (descriptor < 0)
        return failAt(node, QStringLiteral("missing key \"descriptor\" in a resource"));
    if (!isKind(descriptor, Kind::Text, key(QStringLiteral("descriptor"))))
        return false;
    r->descriptor = textOf(descriptor);
    if (!parseDescriptor(r->descriptor, &r->parsed))
        return failAt(descriptor, QStringLiteral("\"%1\" is not a VISA resource descriptor").arg(r->descriptor));
    int n = -1;
    qint64 value = 0;
    // "slot" has three states: left out, null for a slot that cannot be read, or a number. The
    // second test needs n >= 0, because a missing key also fails the first one. "deviceName" below
    // works the same way.
    if ((n = member(node, "slot")) >= 0 && kind(n) == Kind::Null) {
        r->slotUnreadable = true;
    } else if (n >= 0) {
        if (!integer(n, key(QStringLiteral("slot")), -32768, 32767, &value))
            return false;
        r->hasSlot = true;
        r->slot = ViInt16(value);
    }
    // One byte less than VI_FIND_BUFLEN, which leaves room for the terminating zero of a C string.
    const int textMax = VI_FIND_BUFLEN - 1;
    if ((n = member(node, "address")) >= 0) {
        if (!text(n, key(QStringLiteral("address")), textMax, &r->address))
            return false;
        r->hasAddress = true;
    }
    if ((n = member(node, "hostname")) >= 0) {
        if (!text(n, key(QStringLiteral("hostname")), textMax, &r->hostname))
            return false;
        r->hasHostname = true;
    }
    if ((n = member(node, "deviceName")) >= 0 && kind(n) == Kind::Null) {
        r->deviceNameUnreadable = true;
    } else if (n >= 0) {
        if (!text(n, key(QStringLiteral("deviceName")), textMax, &r->deviceName))
            return false;
        r->hasDeviceName = true;
    }
    if ((n = member(node, "openDelayMs")) >= 0) {
        if (!number(n, key(QStringLiteral("openDelayMs")), &r->openDelayMs))
            return false;
        if (r->openDelayMs < 0)
            return failAt(n, QStringLiteral("\"openDelayMs\" must not be negative"));
        // The negated form also refuses NaN, which passes the test for negative values, and
        // infinity.
        if (!(r->openDelayMs <= MaxOpenDelayMs))
            return failAt(n,
                          QStringLiteral("\"openDelayMs\" must be at most %1 (an hour)").arg(qint64(MaxOpenDelayMs)));
    }
    if ((n = member(node, "openStatus")) >= 0 && !status(n, key(QStringLiteral("openStatus")), &r->openStatus))
        return false;
    if ((n = member(node, "carrier")) >= 0) {
        // A carrier is an instrument: a memory window, an interface or a socket is none.
        if (r->parsed.resourceClass != QLatin1String("INSTR"))
            return failAt(
                n,
                QStringLiteral("\"%1\" is not an instrument (its class is %2): only an INSTR resource can be a carrier")
                    .arg(r->descriptor, r->parsed.resourceClass));
        if (!readCarrier(n, &r->carrier))
            return false;
        r->isCarrier = true;
    }
    return true;
}

// Checks the root object and fills in the system. Texts, time scale and seed come first, then the
// resources one by one, each checked against those before it.
bool Checker::readSystem(SystemDesc *system)
{
    const int root = d_doc.root();
    // A negative root means that the text holds no node at all, so there is no node to report the
    // error at.
    if (root < 0) {
        // The end of the text: where the system was expected.
        return failAtPlace(
            d_doc.placeAt(INT_MAX),
            QStringLiteral("the file is empty: it holds no system (only blanks and comments, if anything)"));
    }
    if (kind(root) != Kind::Object)
        return failAt(root, QStringLiteral("the system must be an object with \"resources\", not %1")
                                .arg(QLatin1String(kindName(kind(root)))));
    if (!onlyKeys(root,
                  {QStringLiteral("libRevision"), QStringLiteral("driverRevision"), QStringLiteral("timeScale"),
                   QStringLiteral("seed"), QStringLiteral("resources")},
                  QStringLiteral("the system")))
        return false;
    int n = -1;
    if ((n = member(root, "libRevision")) >= 0
        && !text(n, key(QStringLiteral("libRevision")), zq5500_REVISION_BUFLEN - 1, &system->libRevision))
        return false;
    if ((n = member(root, "driverRevision")) >= 0
        && !text(n, key(QStringLiteral("driverRevision")), zq7260_REVISION_BUFLEN - 1, &system->driverRevision))
        return false;
    if ((n = member(root, "timeScale")) >= 0) {
        if (!number(n, key(QStringLiteral("timeScale")), &system->timeScale))
            return false;
        // 0 is allowed; only negative values are refused here, and the next test stops large ones
        // and NaN.
        if (system->timeScale < 0)
            return failAt(n, QStringLiteral("\"timeScale\" must not be negative"));
        if (!(system->timeScale <= MaxTimeScale))
            return failAt(n, QStringLiteral("\"timeScale\" must be at most %1").arg(MaxTimeScale));
    }
    if ((n = member(root, "seed")) >= 0) {
        qint64 seed = 0;
        if (!integer(n, key(QStringLiteral("seed")), 0, 4294967295.0, &seed))
            return false;
        system->seed = quint32(seed);
    }
    const int resources = member(root, "resources");
    if (resources < 0)
        return failAt(
            root, QStringLiteral("missing key \"resources\" (write \"resources\": [] for a system without resources)"));
    // An empty list passes: a system without resources is valid, but it has to be written out.
    if (!isKind(resources, Kind::List, key(QStringLiteral("resources"))))
        return false;
    const YamlNode &list = at(resources);
    if (list.items.size() > size_t(MaxResources))
        return failAt(resources, QStringLiteral("a system has at most %1 resources").arg(MaxResources));
    QHash<QString, int> seen;      // canonical descriptor -> index
    QHash<QString, int> addresses; // address of a carrier -> the first resource with it
    system->resources.reserve(list.items.size());
    for (const int item : list.items) {
        ResourceDesc r;
        if (!readResource(item, &r))
            return false;
        // Compared by the canonical key and not by the spelling, so two ways of writing one
        // descriptor count as duplicates; the message then names both.
        const auto it = seen.constFind(r.parsed.key);
        if (it != seen.constEnd()) {
            const QString &other = system->resources.at(size_t(it.value())).descriptor;
            return failAt(member(item, "descriptor"),
                          other == r.descriptor
                              ? QStringLiteral("duplicate descriptor \"%1\"").arg(r.descriptor)
                              : QStringLiteral("duplicate descriptor \"%1\" (the same resource as \"%2\")")
                                    .arg(r.descriptor, other));
        }
        if (r.isCarrier && r.hasAddress) {
            // One LXI carrier under several descriptors is one carrier: described alike each time.
            const QString address = r.address.toLower();
            const auto first = addresses.constFind(address);
            // Each further carrier is compared only with the first at its address. That is enough,
            // because those in between had to equal the first one too.
            if (first == addresses.constEnd()) {
                addresses.insert(address, int(system->resources.size()));
            } else if (!sameCarrier(system->resources.at(size_t(first.value())).carrier, r.carrier)) {
                const ResourceDesc &other = system->resources.at(size_t(first.value()));
                return failAt(
                    member(item, "carrier"),
                    QStringLiteral("\"carrier\" differs from the carrier of \"%1\" at the same address \"%2\": "
                                   "descriptors of one carrier describe it alike")
                        .arg(other.descriptor, other.address));
            }
        }
        // Must come before the push_back: the size is then the index r is about to get, and
        // r.parsed.key has not been moved away.
        seen.insert(r.parsed.key, int(system->resources.size()));
        system->resources.push_back(std::move(r));
    }
    return true;
}

// Reads the files noted in replays and hands their columns to the channels. The requests are
// grouped by file, so that each file is read once and channels replaying the same column share one
// list of samples. For each file it finds the columns wanted, loads them together, works out the
// interval and then fills the signals.
bool Checker::resolveReplays()
{
    // Samples of all files so far; MaxReplaySamples limits the whole system and not a single file.
    qint64 samples = 0;
    QHash<QString, std::vector<size_t>> byFile;
    // Keeps the paths in the order of their first use. A QHash has no fixed order, so going
    // through byFile would make it a matter of chance which of two bad files is reported.
    QStringList files;
    for (size_t i = 0; i < replays.size(); ++i) {
        if (!byFile.contains(replays[i].path))
            files << replays[i].path;
        byFile[replays[i].path].push_back(i);
    }
    // Matches the whole header, without leading zeros: "Ch 24 [V]" is taken, "Ch 25 [V]" and "Ch
    // 05 [V]" are not.
    const QRegularExpression channelColumn(QStringLiteral("^Ch ([1-9]|1[0-9]|2[0-4]) \\[V\\]$"));
    for (const QString &path : files) {
        CsvFile file;
        QString reason;
        // The reader is given what is left of the total. On failure its reason becomes the error
        // as it stands, without a place in the system file.
        if (!file.read(path, MaxReplaySamples - samples, &reason)) {
            if (error.isEmpty())
                error = reason;
            return false;
        }
        // Only a first column with exactly this header counts as times; it is column 0 below.
        const bool timed = !file.headers().isEmpty() && file.headers().first() == QLatin1String("Time [s]");
        // Which columns each request takes, as (channel, column index) pairs.
        std::vector<std::vector<std::pair<int, int>>> taken;
        // The distinct columns to load from this file, in the order first asked for. The position
        // in wanted is also the position in values and shared.
        std::vector<int> wanted;
        bool needTime = false;
        for (const size_t r : byFile.value(path)) {
            ReplayRequest &request = replays[r];
            std::vector<std::pair<int, int>> columns;
            if (request.allChannels) {
                for (int i = 0; i < file.headers().size(); ++i) {
                    const QRegularExpressionMatch m = channelColumn.match(file.headers().at(i));
                    // The channel number in the header counts from 1 and the index from 0: "Ch 3
                    // [V]" gives channel 2.
                    if (m.hasMatch())
                        columns.emplace_back(m.captured(1).toInt() - 1, i);
                }
                if (columns.empty())
                    return failAt(
                        request.node,
                        QStringLiteral("%1 has no channel columns (\"Ch 1 [V]\" to \"Ch 24 [V]\")").arg(path));
            } else {
                const int index = file.find(request.column, request.columnName, &reason);
                if (index < 0)
                    return failAt(request.node, reason);
                columns.emplace_back(request.channel, index);
            }
            for (const auto &c : columns) {
                // A column asked for twice is loaded and counted once.
                if (std::find(wanted.begin(), wanted.end(), c.second) == wanted.end())
                    wanted.push_back(c.second);
            }
            // The times are loaded only if some request has no interval of its own, since they
            // count towards the sample limit as well.
            needTime = needTime || (request.interval <= 0 && timed);
            taken.push_back(columns);
        }
        // A channel may already have asked for column 0 itself; then it is not added again.
        if (needTime && std::find(wanted.begin(), wanted.end(), 0) == wanted.end())
            wanted.push_back(0);
        // Counted before the values are loaded, so that too large a total fails without taking the
        // memory for it: 3 columns of 1000 rows add 3000.
        samples += qint64(wanted.size()) * file.rowCount();
        if (samples > MaxReplaySamples)
            return failAt(replays[byFile.value(path).front()].node,
                          QStringLiteral("the replayed files hold more than %1 samples in all").arg(MaxReplaySamples));
        std::vector<std::vector<double>> values;
        if (!file.values(wanted, &values, &reason)) {
            if (error.isEmpty())
                error = reason;
            return false;
        }
        std::vector<std::shared_ptr<const std::vector<double>>> shared;
        shared.reserve(values.size());
        // Moves each column into a shared, constant list, so that several channels can refer to it
        // without a copy.
        for (std::vector<double> &v : values)
            shared.push_back(std::make_shared<const std::vector<double>>(std::move(v)));
        // The column must be one of wanted. For any other, find() returns the end and the index
        // lies outside shared.
        auto samplesOf = [&](int column) {
            return shared[size_t(std::find(wanted.begin(), wanted.end(), column) - wanted.begin())];
        };
        // Stays 0 if the file has no usable times or fewer than two rows, and then means one
        // sample per scan.
        double fileInterval = 0.0;
        if (needTime && file.rowCount() >= 2) {
            const std::vector<double> &times = *samplesOf(0);
            // Only the first two times count: 0.0 and 0.5 give an interval of 0.5 s, whatever the
            // later rows say.
            fileInterval = times[1] - times[0];
            // Negated so that a NaN among the times is refused as well as equal or falling ones.
            if (!(fileInterval > 0))
                return failAt(replays[byFile.value(path).front()].node,
                              QStringLiteral("%1: the times of the first two samples do not increase (give the sample "
                                             "interval with \"interval\")")
                                  .arg(path));
            if (fileInterval < MinInterval)
                return failAt(replays[byFile.value(path).front()].node,
                              QStringLiteral("%1: the times of the first two samples are less than %2 s (a nanosecond) "
                                             "apart (give the sample interval with \"interval\")")
                                  .arg(path)
                                  .arg(MinInterval));
        }
        // value() returns a copy, which this reference keeps alive to the end of the loop body.
        // The requests stand in the order in which taken was filled, so k fits both.
        const std::vector<size_t> &requests = byFile.value(path);
        for (size_t k = 0; k < requests.size(); ++k) {
            const ReplayRequest &request = replays[requests[k]];
            for (const auto &c : taken[k]) {
                SignalDesc &signal = request.channelSignals->channels[c.first];
                // A card's replay leaves the channels that have a signal of their own alone.
                if (request.allChannels && signal.shape != SignalDesc::Model)
                    continue;
                // This also settles a header that occurs twice in a card's replay: the first
                // column sets Replay, and the second then finds the channel no longer Model.
                signal.shape = SignalDesc::Replay;
                signal.samples = samplesOf(c.second);
                // An interval given in the system file wins over the times of the replayed file.
                signal.interval = request.interval > 0 ? request.interval : fileInterval;
            }
        }
    }
    return true;
}

} // namespace

QString oneLine(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\n')
            out += QLatin1String("\\n");
        else if (u == '\r')
            out += QLatin1String("\\r");
        else if (u == '\t')
            out += QLatin1String("\\t");
        else if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// Compares exactly, with case, and returns -1 for an unknown name. The search is linear, which is
// enough for a table this short.
int functionIndex(const QString &name)
{
    for (int i = 0; i < FunctionCount; ++i) {
        if (name == QLatin1String(FunctionNames[i]))
            return i;
    }
    return -1;
}

// Gives an empty string, and never null, for an index outside the table, so the result can go
// straight into a message.
const char *functionName(int index)
{
    return index >= 0 && index < FunctionCount ? FunctionNames[index] : "";
}

namespace {

// Does the reading for readSystem(): size check, parsing, walk, replayed files. It is a function
// of its own so that the document and the Checker are destroyed on return, before the caller gives
// memory back.
bool readSystemText(const QByteArray &text, const QString &source, const QString &baseDir, SystemDesc *out,
                    QString *error)
{
    // A text is held to the limit of a file too: the parser's memory grows with it.
    if (text.size() > MaxFileBytes) {
        *error = QStringLiteral("%1:1:1: the text holds %2 bytes, more than the %3 MiB a system may hold")
                     .arg(source)
                     .arg(text.size())
                     .arg(MaxFileBytes / (1024 * 1024));
        return false;
    }
    YamlDocument doc;
    QString reason;
    YamlPlace place;
    // Parser errors are put into the same form as those of the Checker, source, line and column,
    // so that callers see one format.
    if (!doc.parse(text, &reason, &place)) {
        *error = oneLine(QStringLiteral("%1:%2:%3: %4").arg(source).arg(place.line).arg(place.column).arg(reason));
        return false;
    }
    Checker c(doc, source, baseDir);
    SystemDesc system;
    // Set before the walk, so that "libRevision" and "driverRevision" overwrite them only when
    // given.
    system.libRevision = QLatin1String(DefaultLibRevision);
    system.driverRevision = QLatin1String(DefaultDriverRevision);
    // The order matters: the files are opened only when the whole description has passed, and a
    // typing mistake is reported without reading any of them.
    if (!c.readSystem(&system) || !c.resolveReplays()) {
        *error = oneLine(c.error);
        return false;
    }
    *out = std::move(system);
    return true;
}

} // namespace

// Reads a system from a text; source is the name used in errors and baseDir the folder that
// relative replay paths start from. On failure *out is left as it was and *error holds one line.
bool readSystem(const QByteArray &text, const QString &source, const QString &baseDir, SystemDesc *out, QString *error)
{
    // The result is kept in a variable so that the trimming below runs after a failure too; by
    // then the parser's memory has been freed.
    const bool ok = readSystemText(text, source, baseDir, out, error);
#ifdef __GLIBC__
    // The parser's memory, most of it in small pieces, goes back to the system instead of
    // staying with the process for as long as it runs.
    malloc_trim(0);
#endif
    return ok;
}

} // namespace zqsim
