// VISA resource descriptors and search expressions, as pure functions: the simulator matches a
// typed descriptor against the resources of its system with them, and the resource search
// matches its expression against their names.
#include "zqsim.h"
#include "zqsim_model.h"

#include <QRegularExpression>
#include <QStringList>

namespace zqsim {

namespace {

struct Keyword
{
    const char *name;
    ViUInt16 type;
};

// "GPIB-VXI" comes before "GPIB", which is a prefix of it.
const Keyword Keywords[] = {
    {"GPIB-VXI", VI_INTF_GPIB_VXI}, {"GPIB", VI_INTF_GPIB}, {"VXI", VI_INTF_VXI}, {"ASRL", VI_INTF_ASRL},
    {"TCPIP", VI_INTF_TCPIP},       {"USB", VI_INTF_USB},   {"PXI", VI_INTF_PXI},
};

// A last token found here is taken as the class and removed from the address; any other last token
// stays in the address and the class is INSTR.
const char *const ResourceClasses[] = {"INSTR", "SOCKET", "INTFC", "BACKPLANE", "MEMACC", "SERVANT", "RAW"};

bool isTokenChar(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' || u == '-'
           || u == '_' || u == ',' || u == '+';
}

bool isBracketHostChar(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F') || (u >= '0' && u <= '9') || u == ':' || u == '.'
           || u == '%';
}

// Splits at "::". An IPv6 address in brackets may contain "::" itself.
bool splitTokens(const QString &text, QStringList *tokens)
{
    // One token is read per round, then either the text ends or "::" must follow.
    // "TCPIP0::[fe80::1]::INSTR" gives "TCPIP0", "[fe80::1]" and "INSTR". On failure the list may
    // already hold the tokens before the error, so callers must drop it.
    int at = 0;
    const int n = text.size();
    for (;;) {
        QString token;
        if (at < n && text.at(at) == QLatin1Char('[')) {
            const int close = text.indexOf(QLatin1Char(']'), at);
            if (close < 0)
                return false;
            for (int i = at + 1; i < close; ++i) {
                if (!isBracketHostChar(text.at(i)))
                    return false;
            }
            // "[]" has passed the loop above without a character to check, so it is refused here.
            if (close == at + 1)
                return false;
            // The brackets stay part of the token, so a bracketed host never equals the same text
            // without them.
            token = text.mid(at, close - at + 1);
            at = close + 1;
        } else {
            const int start = at;
            while (at < n && isTokenChar(text.at(at)))
                ++at;
            token = text.mid(start, at - start);
        }
        // Catches an empty text, a leading "::", two separators in a row and a character that no
        // token may contain.
        if (token.isEmpty())
            return false;
        tokens->append(token);
        if (at == n)
            return true;
        if (at + 1 < n && text.at(at) == QLatin1Char(':') && text.at(at + 1) == QLatin1Char(':'))
            at += 2;
        else
            return false;
        if (at == n)
            return false; // a trailing "::"
    }
}

// A decimal number without sign, at most max.
bool parseDecimal(const QString &token, int max, int *value)
{
    // Nine digits at most, 999999999, fit an int, so the sum below cannot overflow before it is
    // compared with max. Leading zeros count towards the nine.
    if (token.isEmpty() || token.size() > 9)
        return false;
    int v = 0;
    for (const QChar c : token) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + (c.unicode() - '0');
    }
    if (v > max)
        return false;
    *value = v;
    return true;
}

// A USB vendor or model id: decimal or 0x hexadecimal, 16 bits.
bool parseId(const QString &token, int *value)
{
    // The hexadecimal form is limited to four digits, which keeps it within 16 bits. "0x1AB" and
    // "427" both give 427, so either spelling leads to the same key.
    if (token.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QString digits = token.mid(2);
        if (digits.isEmpty() || digits.size() > 4)
            return false;
        bool ok = false;
        const uint v = digits.toUInt(&ok, 16);
        // A sign is refused explicitly, as the number conversion may accept one.
        if (!ok || digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-')))
            return false;
        *value = int(v);
        return true;
    }
    return parseDecimal(token, 0xFFFF, value);
}

} // namespace

namespace {

// A decimal number, canonical, into parts; false when it is none or beyond max.
bool number(const QString &token, int max, QStringList *parts)
{
    // Going through an int drops leading zeros: "007" is appended as "7". Nothing is appended on
    // failure.
    int value = 0;
    if (!parseDecimal(token, max, &value))
        return false;
    *parts << QString::number(value);
    return true;
}

// A number after a fixed word, such as "SLOT3" in a PXI descriptor.
bool prefixedNumber(const QString &token, const char *word, int max, QStringList *parts)
{
    // The word is matched in any case but written back as given by the caller: "slot03" with the
    // word "SLOT" becomes "SLOT3".
    const QLatin1String w(word);
    if (!token.startsWith(w, Qt::CaseInsensitive))
        return false;
    int value = 0;
    if (!parseDecimal(token.mid(w.size()), max, &value))
        return false;
    *parts << QString::fromLatin1(word) + QString::number(value);
    return true;
}

// PXI's "bus-device[.function]" form.
bool pxiBusDevice(const QString &token, QStringList *parts)
{
    // A dash at position 0 would leave no bus number, so it is refused together with a missing
    // one.
    const int dash = token.indexOf(QLatin1Char('-'));
    if (dash <= 0)
        return false;
    const int dot = token.indexOf(QLatin1Char('.'), dash);
    int bus = 0, device = 0, function = 0;
    // For "4-12.3" the dash is at 1 and the dot at 4, so the device is the 4 - 1 - 1 = 2
    // characters "12". Without a dot the length -1 takes the rest of the token, and the function
    // stays 0: "4-12" becomes "4-12.0".
    if (!parseDecimal(token.left(dash), 255, &bus)
        || !parseDecimal(token.mid(dash + 1, dot < 0 ? -1 : dot - dash - 1), 31, &device)
        || (dot >= 0 && !parseDecimal(token.mid(dot + 1), 7, &function)))
        return false;
    *parts << QStringLiteral("%1-%2.%3").arg(bus).arg(device).arg(function);
    return true;
}

// The address parts of an INSTR resource, canonical: numbers as numbers, names upper case,
// defaults filled in.
bool instrParts(ViUInt16 type, const QStringList &tokens, QStringList *parts)
{
    const int count = tokens.size();
    switch (type) {
    case VI_INTF_VXI:
    case VI_INTF_GPIB_VXI:
        return count == 1 && number(tokens.at(0), 255, parts);
    case VI_INTF_GPIB:
        return (count == 1 || count == 2) && number(tokens.at(0), 30, parts)
               && (count == 1 || number(tokens.at(1), 30, parts));
    case VI_INTF_ASRL:
        return count == 0;
    case VI_INTF_TCPIP:
        if (count < 1 || count > 2)
            return false;
        *parts << tokens.at(0).toUpper() << (count == 2 ? tokens.at(1).toUpper() : QStringLiteral("INST0"));
        return true;
    case VI_INTF_USB:
        break;
    case VI_INTF_PXI:
        if (count == 1 && tokens.at(0).contains(QLatin1Char('-')))
            return pxiBusDevice(tokens.at(0), parts);
        if (count >= 2 && tokens.at(0).startsWith(QLatin1String("CHASSIS"), Qt::CaseInsensitive)) {
            if (count > 3 || !prefixedNumber(tokens.at(0), "CHASSIS", 65535, parts)
                || !prefixedNumber(tokens.at(1), "SLOT", 65535, parts))
                return false;
            if (count == 3)
                return prefixedNumber(tokens.at(2), "FUNC", 7, parts);
            *parts << QStringLiteral("FUNC0");
            return true;
        }
        if (count < 1 || count > 2 || !number(tokens.at(0), 31, parts))
            return false;
        return count == 2 ? number(tokens.at(1), 7, parts) : (*parts << QStringLiteral("0"), true);
    default:
        return false;
    }
    // USB: vendor, model, serial number and an optional interface number.
    int vendor = 0, model = 0;
    if (count < 3 || count > 4 || !parseId(tokens.at(0), &vendor) || !parseId(tokens.at(1), &model))
        return false;
    *parts << QString::number(vendor) << QString::number(model) << tokens.at(2).toUpper();
    return count == 3 || number(tokens.at(3), 255, parts);
}

// The address parts of a resource of another class; false when the interface has no such class.
bool classParts(ViUInt16 type, const QString &resourceClass, const QStringList &tokens, QStringList *parts)
{
    const int count = tokens.size();
    // The class was copied from ResourceClasses by parseDescriptor and so is in upper case
    // already; an exact comparison is enough.
    const auto is = [&](const char *c) { return resourceClass == QLatin1String(c); };
    switch (type) {
    case VI_INTF_VXI:
    case VI_INTF_GPIB_VXI:
        // SERVANT is accepted for VXI but not for GPIB-VXI, although both share this case.
        if (is("MEMACC") || (is("SERVANT") && type == VI_INTF_VXI))
            return count == 0;
        if (is("BACKPLANE")) // the mainframe's logical address, 0 when omitted
            return count == 0 ? (*parts << QStringLiteral("0"), true) : count == 1 && number(tokens.at(0), 255, parts);
        return false;
    case VI_INTF_GPIB:
        return (is("INTFC") || is("SERVANT")) && count == 0;
    case VI_INTF_TCPIP:
        if (!is("SOCKET") || count != 2)
            return false;
        *parts << tokens.at(0).toUpper();
        // A socket has no default port: host and port must both be given.
        return number(tokens.at(1), 65535, parts);
    case VI_INTF_USB:
        return is("RAW") && instrParts(VI_INTF_USB, tokens, parts);
    case VI_INTF_PXI:
        if (is("MEMACC"))
            return count == 0;
        return is("BACKPLANE") && count == 1 && number(tokens.at(0), 65535, parts);
    default:
        return false;
    }
}

} // namespace

bool parseDescriptor(const QString &text, Descriptor *out)
{
    if (text.isEmpty() || text.size() >= VI_FIND_BUFLEN)
        return false;
    QStringList tokens;
    if (!splitTokens(text, &tokens))
        return false;

    const QString first = tokens.takeFirst();
    const Keyword *keyword = nullptr;
    for (const Keyword &k : Keywords) {
        if (first.startsWith(QLatin1String(k.name), Qt::CaseInsensitive)) {
            keyword = &k;
            break;
        }
    }
    if (!keyword)
        return false;
    int board = 0;
    const QString boardText = first.mid(int(qstrlen(keyword->name)));
    if (!boardText.isEmpty() && !parseDecimal(boardText, 65535, &board))
        return false;
    // A serial resource is named by its port: its board number is not optional.
    if (boardText.isEmpty() && keyword->type == VI_INTF_ASRL)
        return false;

    QString resourceClass = QStringLiteral("INSTR");
    if (!tokens.isEmpty()) {
        for (const char *c : ResourceClasses) {
            if (tokens.last().compare(QLatin1String(c), Qt::CaseInsensitive) == 0) {
                resourceClass = QLatin1String(c);
                tokens.removeLast();
                break;
            }
        }
    }

    QStringList parts; // the canonical address tokens
    const bool ok = resourceClass == QLatin1String("INSTR") ? instrParts(keyword->type, tokens, &parts)
                                                            : classParts(keyword->type, resourceClass, tokens, &parts);
    if (!ok)
        return false;

    if (out) {
        out->interfaceType = keyword->type;
        out->board = board;
        out->resourceClass = resourceClass;
        out->device.clear();
        if (keyword->type == VI_INTF_TCPIP && resourceClass == QLatin1String("INSTR"))
            out->device = tokens.size() == 2 ? tokens.at(1) : QStringLiteral("inst0");
        QStringList all;
        all << QLatin1String(keyword->name) + QString::number(board);
        all << parts << resourceClass;
        out->key = all.join(QLatin1String("::"));
    }
    return true;
}

bool descriptorsMatch(const QString &a, const QString &b)
{
    // Keys are compared, not the texts. A text that does not parse matches nothing, not even
    // itself.
    Descriptor da, db;
    return parseDescriptor(a, &da) && parseDescriptor(b, &db) && da.key == db.key;
}

namespace {

// The character at *i: a surrogate pair is one character, and *i is left at its second half.
QString characterAt(const QString &text, int *i)
{
    if (text.at(*i).isHighSurrogate() && *i + 1 < text.size() && text.at(*i + 1).isLowSurrogate()) {
        ++*i;
        return text.mid(*i - 1, 2);
    }
    return QString(text.at(*i));
}

// Translates a VISA search expression into an anchored regular expression; false when malformed.
bool translateExpression(const QString &expression, QString *pattern)
{
    QString out;
    bool haveAtom = false; // whether a quantifier may follow
    // What was read last, for the places where an alternative may not be empty: the translated
    // text cannot tell, as it also ends in '|' after a quoted one.
    enum { Start, Open, Bar, Other } last = Start;
    int depth = 0;
    const int n = expression.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = expression.at(i);
        const auto previous = last;
        last = Other;
        switch (c.unicode()) {
        case '?':
            out += QLatin1Char('.');
            haveAtom = true;
            break;
        case '*':
        case '+':
            if (!haveAtom)
                return false;
            out += c;
            haveAtom = false;
            break;
        case '\\':
            if (i + 1 >= n)
                return false;
            ++i;
            out += QRegularExpression::escape(characterAt(expression, &i));
            haveAtom = true;
            break;
        case '[': {
            int j = i + 1;
            QString set = QStringLiteral("[");
            if (j < n && expression.at(j) == QLatin1Char('^')) {
                set += QLatin1Char('^');
                ++j;
            }
            const int firstMember = j;
            for (; j < n && expression.at(j) != QLatin1Char(']'); ++j) {
                const QChar m = expression.at(j);
                if (m == QLatin1Char('\\')) {
                    if (j + 1 >= n)
                        return false;
                    set += QLatin1Char('\\') + QString(expression.at(++j));
                } else if (m == QLatin1Char('-') && j > firstMember && j + 1 < n
                           && expression.at(j + 1) != QLatin1Char(']')) {
                    set += QLatin1Char('-');
                } else if (m == QLatin1Char('[') || m == QLatin1Char('^') || m == QLatin1Char('-')) {
                    set += QLatin1Char('\\') + QString(m);
                } else {
                    set += m;
                }
            }
            if (j >= n || j == firstMember)
                return false;
            set += QLatin1Char(']');
            out += set;
            i = j;
            haveAtom = true;
            break;
        }
        case ']':
            return false;
        case '(':
            ++depth;
            out += QLatin1String("(?:");
            haveAtom = false;
            last = Open;
            break;
        case ')':
            // "()" and "(a|)" hold an empty alternative, as "a|" does.
            if (depth == 0 || previous == Open || previous == Bar)
                return false;
            --depth;
            out += QLatin1Char(')');
            haveAtom = true;
            break;
        case '|':
            if (previous == Start || previous == Bar || previous == Open)
                return false;
            out += QLatin1Char('|');
            haveAtom = false;
            last = Bar;
            break;
        case '{':
        case '}':
            return false; // attribute filters are not supported
        default:
            if (c.unicode() < 0x20)
                return false;
            out += QRegularExpression::escape(characterAt(expression, &i));
            haveAtom = true;
            break;
        }
    }
    if (depth != 0 || last == Start || last == Bar)
        return false;
    *pattern = QLatin1String("\\A(?:") + out + QLatin1String(")\\z");
    return true;
}

} // namespace

bool compileExpression(const QString &expression, QRegularExpression *out)
{
    QString pattern;
    if (expression.size() >= VI_FIND_BUFLEN || !translateExpression(expression, &pattern))
        return false;
    *out = QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
    // Prepares the expression now, which pays off when one expression is matched against many
    // names.
    out->optimize();
    // Some errors are left to the engine, such as the reversed range "[z-a]", and show up here.
    return out->isValid();
}

int matchExpression(const QString &expression, const QString &name)
{
    // Three results: 1 for a match, 0 for none, -1 for an expression that does not compile. A
    // caller must not use the result as a plain truth value.
    QRegularExpression re;
    if (!compileExpression(expression, &re))
        return -1;
    return re.match(name).hasMatch() ? 1 : 0;
}

} // namespace zqsim
