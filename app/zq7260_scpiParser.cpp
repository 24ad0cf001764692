/*
 * Splits one SCPI program message into units with their header path, query mark and parameters.
 * parse() moves a Reader over the text, and readUnit() leaves the elements to small functions that
 * consume what they recognise or return false with an SCPI error number in a Failure. The path
 * left by one unit is carried to the next, so that a header without a leading colon continues from
 * it. The first error ends the parse: the failing unit is the last in the result, behind the units
 * read before it.
 */
#include "zq7260_scpiParser.h"

#include <cmath>

namespace {

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The cast matters where char is signed: a byte from 0x80 up would be negative there and pass as
// white space.
bool isSpace(char c)
{
    // IEEE 488.2 white space: the ASCII control characters other than the newline, and the space.
    return static_cast<unsigned char>(c) <= 32 && c != '\n';
}

// A character no part of a message may hold outside a string: "Invalid character" rather than
// "Invalid separator".
bool isForeign(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x7F || u == '\n')
        return true;
    // $ is not in the list and gives -101, while ! is in it and gives -103 when it stands where a
    // separator belongs.
    return u > 32 && !isLetter(c) && !isDigit(c) && !QByteArray(",;:?*()\"'#@+-._!/").contains(c);
}

// Keeps a reference to the text, which therefore has to outlive the reader; parse() holds it in a
// local.
class Reader
{
public:
    explicit Reader(const QByteArray &message)
        : m_text(message)
    { }

    bool atEnd() const { return m_pos >= m_text.size(); }
    // Past the end this gives a zero byte, which is no letter, digit or quote, so loops over
    // letters and digits stop there without a test. A zero byte in the text looks the same, so the
    // end itself is told by atEnd().
    char peek(int ahead = 0) const { return m_pos + ahead < m_text.size() ? m_text.at(m_pos + ahead) : '\0'; }
    char take() { return m_text.at(m_pos++); }
    int pos() const { return m_pos; }
    void setPos(int pos) { m_pos = pos; }
    void skipSpace()
    {
        // The end is tested first because the zero byte that peek() gives there counts as white
        // space, and the loop would not stop.
        while (!atEnd() && isSpace(peek()))
            ++m_pos;
    }
    QByteArray mid(int from, int to) const { return m_text.mid(from, to - from); }

private:
    const QByteArray &m_text;
    int m_pos = 0;
};

struct Failure
{
    int code = 0;
    QByteArray detail;
};

// The error for the character at the reader's position where a separator or terminator belongs.
Failure separatorError(const Reader &r)
{
    if (isForeign(r.peek()))
        return {-101, QByteArray()};
    return {-103, QByteArray()};
}

// A mnemonic with its trailing digits as the suffix.
bool readNode(Reader &r, zq7260_scpiParser::Node *node, Failure *failure)
{
    if (!isLetter(r.peek())) {
        *failure = r.atEnd() || r.peek() == ';' ? Failure{-102, "a header ends with a colon"}
                   : isForeign(r.peek())        ? Failure{-101, QByteArray()}
                                                : Failure{-102, QByteArray()};
        return false;
    }
    const int begin = r.pos();
    while (!r.atEnd() && (isLetter(r.peek()) || isDigit(r.peek()) || r.peek() == '_'))
        r.take();
    QByteArray word = r.mid(begin, r.pos()).toUpper();
    // Counts digits at the end alone: CH12A3 becomes mnemonic CH12A with suffix 3. The word starts
    // with a letter, so the mnemonic cannot become empty.
    int digits = 0;
    while (digits < word.size() && isDigit(word.at(word.size() - 1 - digits)))
        ++digits;
    node->suffix = -1;
    if (digits > 0) {
        // Longer suffixes than any instrument numbers are out of range, not an overflow.
        const QByteArray number = word.right(digits);
        // Six digits fit an int. Seven or more, leading zeros included, give 1000000, one above
        // the largest suffix that can be read.
        bool ok = false;
        const int value = digits <= 6 ? number.toInt(&ok) : -1;
        node->suffix = ok ? value : 1000000;
        word.chop(digits);
    }
    node->mnemonic = word;
    return true;
}

bool readDigits(Reader &r)
{
    const int begin = r.pos();
    while (isDigit(r.peek()))
        r.take();
    return r.pos() > begin;
}

// Decimal numeric program data, then an optional suffix (units with a multiplier).
bool readNumber(Reader &r, zq7260_scpiParser::Parameter *p, Failure *failure)
{
    const int begin = r.pos();
    if (r.peek() == '+' || r.peek() == '-')
        r.take();
    // Digits may be missing on one side of the point: 5. and .5 pass, a lone point or sign does
    // not.
    const bool mantissa = readDigits(r);
    bool fraction = false;
    if (r.peek() == '.') {
        r.take();
        fraction = readDigits(r);
    }
    if (!mantissa && !fraction) {
        *failure = {-102, "not a number"};
        return false;
    }
    // An exponent, with white space allowed before the E.
    const int beforeExponent = r.pos();
    r.skipSpace();
    if (r.peek() == 'E' || r.peek() == 'e') {
        const int e = r.pos();
        r.take();
        r.skipSpace();
        if (r.peek() == '+' || r.peek() == '-')
            r.take();
        if (!readDigits(r)) {
            r.setPos(e);
            *failure = {-102, "an exponent without digits"};
            return false;
        }
    } else {
        r.setPos(beforeExponent);
    }
    QByteArray number = r.mid(begin, r.pos());
    number = number.replace(' ', QByteArray()).replace('\t', QByteArray());
    bool ok = false;
    p->type = zq7260_scpiParser::Parameter::Number;
    p->number = number.toDouble(&ok);
    p->text = number;
    if (!ok || !std::isfinite(p->number)) {
        *failure = {-222, "the number is too large"};
        return false;
    }
    // A suffix, with white space allowed before it.
    const int beforeSuffix = r.pos();
    r.skipSpace();
    // The suffix is stored in capitals and not applied: 5 ms gives the number 5 and the suffix MS.
    if (isLetter(r.peek())) {
        const int s = r.pos();
        while (isLetter(r.peek()) || r.peek() == '/')
            r.take();
        p->suffix = r.mid(s, r.pos()).toUpper();
    } else {
        r.setPos(beforeSuffix);
    }
    return true;
}

// Non-decimal numeric data: #H, #Q or #B and its digits.
bool readNonDecimal(Reader &r, zq7260_scpiParser::Parameter *p, Failure *failure)
{
    r.take(); // '#'
    // Clears the bit that sets lower case apart, so h and H match. A digit or the end of the text
    // matches no base and ends as -104.
    const char base = static_cast<char>(r.peek() & ~0x20);
    const int radix = base == 'H' ? 16 : base == 'Q' ? 8 : base == 'B' ? 2 : 0;
    if (radix == 0) {
        *failure = {-104, "block data is not accepted"};
        return false;
    }
    r.take();
    const int begin = r.pos();
    // Takes letters and digits beyond the base as well, so that #B102 fails as a whole instead of
    // being read as 10 with a stray 2.
    while (isLetter(r.peek()) || isDigit(r.peek()))
        r.take();
    bool ok = false;
    const QByteArray digits = r.mid(begin, r.pos());
    // 64 digits are a 64-bit value in binary; a longer run leaves ok false. #HFF gives the number
    // 255 and the text 255.
    const qulonglong value = digits.size() <= 64 ? digits.toULongLong(&ok, radix) : 0;
    if (!ok) {
        *failure = {-102, "bad non-decimal number"};
        return false;
    }
    p->type = zq7260_scpiParser::Parameter::Number;
    p->number = double(value);
    p->text = QByteArray::number(value);
    return true;
}

bool readString(Reader &r, zq7260_scpiParser::Parameter *p, Failure *failure)
{
    const char quote = r.take();
    p->type = zq7260_scpiParser::Parameter::String;
    while (!r.atEnd()) {
        const char c = r.take();
        if (c == quote) {
            // A doubled quote stands for one quote character and the string goes on; the other
            // kind of quote is plain text. Commas and semicolons in here separate nothing.
            if (r.peek() != quote)
                return true;
            r.take();
        }
        p->text += c;
    }
    *failure = {-150, "a string without its closing quote"};
    return false;
}

bool readChannel(Reader &r, int *channel, Failure *failure)
{
    r.skipSpace();
    const int begin = r.pos();
    if (!readDigits(r)) {
        *failure = {-102, "a channel list holds a non-integer"};
        return false;
    }
    const QByteArray digits = r.mid(begin, r.pos());
    bool ok = false;
    // The length is limited before the conversion, so it cannot overflow; 0 passes and is left for
    // the caller to judge.
    const int value = digits.size() <= 6 ? digits.toInt(&ok) : -1;
    if (!ok || value > zq7260_scpiParser::maxChannelNumber) {
        *failure = {-222, "a channel number is too large"};
        return false;
    }
    *channel = value;
    r.skipSpace();
    return true;
}

// (@1:4,25,26): single channels and ranges, a range going down when its first is the larger.
bool readChannelList(Reader &r, zq7260_scpiParser::Parameter *p, Failure *failure)
{
    r.take(); // '('
    if (r.peek() != '@') {
        *failure = {-102, "expressions are not accepted; a channel list starts with (@"};
        return false;
    }
    r.take();
    p->type = zq7260_scpiParser::Parameter::ChannelList;
    r.skipSpace();
    if (r.peek() == ')') {
        r.take();
        return true;
    }
    for (;;) {
        int first = 0;
        if (!readChannel(r, &first, failure))
            return false;
        int last = first;
        if (r.peek() == ':') {
            r.take();
            if (!readChannel(r, &last, failure))
                return false;
        }
        const int step = last >= first ? 1 : -1;
        // The range is counted before it is expanded, so a huge one is refused without filling the
        // list: 1:4 and 4:1 both count 3 + 1 = 4.
        if (p->channels.size() + (last - first) * step + 1 > zq7260_scpiParser::maxChannels) {
            *failure = {-223, "a channel list of more channels than allowed"};
            return false;
        }
        // Leaves after appending last, which serves both directions and a single channel, where
        // first equals last.
        for (int c = first;; c += step) {
            p->channels.append(c);
            if (c == last)
                break;
        }
        if (r.peek() == ',') {
            r.take();
            continue;
        }
        if (r.peek() == ')') {
            r.take();
            return true;
        }
        *failure = r.atEnd() ? Failure{-102, "a channel list without its closing parenthesis"} : separatorError(r);
        return false;
    }
}

bool readParameter(Reader &r, zq7260_scpiParser::Parameter *p, Failure *failure)
{
    // The first character alone decides the type. Words such as ON or MAX are stored in capitals
    // as Character data.
    const char c = r.peek();
    if (c == '"' || c == '\'')
        return readString(r, p, failure);
    if (c == '(')
        return readChannelList(r, p, failure);
    if (c == '#')
        return readNonDecimal(r, p, failure);
    if (isDigit(c) || c == '+' || c == '-' || c == '.')
        return readNumber(r, p, failure);
    if (isLetter(c)) {
        const int begin = r.pos();
        while (isLetter(r.peek()) || isDigit(r.peek()) || r.peek() == '_')
            r.take();
        p->type = zq7260_scpiParser::Parameter::Character;
        p->text = r.mid(begin, r.pos()).toUpper();
        return true;
    }
    if (r.atEnd() || c == ',' || c == ';')
        *failure = {-102, "an empty parameter"};
    else
        *failure = isForeign(c) ? Failure{-101, QByteArray()} : Failure{-102, QByteArray()};
    return false;
}

// One unit from the reader's position to its ';' or the end. base is the path the compound rule
// makes a header without a leading colon relative to; it is updated for the next unit.
bool readUnit(Reader &r, zq7260_scpiParser::Unit *unit, QVector<zq7260_scpiParser::Node> *base, Failure *failure)
{
    r.skipSpace();
    // A common command leaves base alone, so in CONF:GAIN 1;*OPC;FILT 0 the last header still
    // means CONF:FILT.
    if (r.peek() == '*') {
        r.take();
        unit->common = true;
        zq7260_scpiParser::Node node;
        if (!readNode(r, &node, failure))
            return false;
        if (node.suffix >= 0) {
            *failure = {-113, QByteArray()};
            return false;
        }
        node.mnemonic.prepend('*');
        unit->path = {node};
    } else {
        const bool absolute = r.peek() == ':';
        if (absolute)
            r.take();
        QVector<zq7260_scpiParser::Node> nodes;
        for (;;) {
            zq7260_scpiParser::Node node;
            if (!readNode(r, &node, failure))
                return false;
            nodes.append(node);
            if (r.peek() != ':')
                break;
            r.take();
        }
        unit->path = absolute ? nodes : *base + nodes;
        *base = unit->path;
        // Dropping the last node leaves the path for the next unit: after CONF:TRIG:SOUR CLOC a
        // following SOUR? means CONF:TRIG:SOUR?. After :ABOR the base is empty.
        base->removeLast();
    }
    // The mark has to follow the header directly; after white space it would be read as a
    // parameter and fail with -102.
    if (r.peek() == '?') {
        r.take();
        unit->query = true;
    }
    if (r.atEnd() || r.peek() == ';')
        return true;
    if (!isSpace(r.peek())) {
        *failure = separatorError(r);
        return false;
    }
    r.skipSpace();
    if (r.atEnd() || r.peek() == ';')
        return true;
    for (;;) {
        // A fresh parameter on each pass, since readers append to its text and channels.
        zq7260_scpiParser::Parameter p;
        if (!readParameter(r, &p, failure))
            return false;
        unit->parameters.append(p);
        r.skipSpace();
        if (r.atEnd() || r.peek() == ';')
            return true;
        if (r.peek() != ',') {
            *failure = separatorError(r);
            return false;
        }
        r.take();
        r.skipSpace();
    }
}

} // namespace

QVector<zq7260_scpiParser::Unit> zq7260_scpiParser::parse(const QByteArray &message)
{
    QByteArray text = message;
    // A carriage return before the newline is part of the terminator as many clients send it.
    if (text.endsWith('\r'))
        text.chop(1);
    Reader r(text);
    QVector<zq7260_scpiParser::Unit> units;
    QVector<zq7260_scpiParser::Node> base;
    r.skipSpace();
    if (r.atEnd())
        return units;
    for (;;) {
        const int begin = r.pos();
        zq7260_scpiParser::Unit unit;
        Failure failure;
        const bool ok = readUnit(r, &unit, &base, &failure);
        if (!ok) {
            unit.error = failure.code;
            unit.errorDetail = failure.detail;
            // The unit as far as it goes, for the detail of the error.
            while (!r.atEnd() && r.peek() != ';')
                r.take();
            unit.text = r.mid(begin, r.pos()).trimmed();
            units.append(unit);
            return units;
        }
        unit.text = r.mid(begin, r.pos()).trimmed();
        units.append(unit);
        if (r.atEnd())
            return units;
        // readUnit() succeeds only at the end or in front of a ';', so this takes the ';'.
        r.take(); // ';'
        r.skipSpace();
        if (r.atEnd())
            return units; // a trailing ';' ends the message
        if (r.peek() == ';') {
            zq7260_scpiParser::Unit empty;
            empty.error = -102;
            empty.errorDetail = "an empty command";
            units.append(empty);
            return units;
        }
    }
}
