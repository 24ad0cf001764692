// VISA resource descriptors and search expressions, as pure functions: the simulator matches a
// typed descriptor against the resources of its system with them, and the resource search
// matches its expression against their names.
#include "zqsim.h"

#include <QRegularExpression>
#include <QStringList>

namespace zqsim {

namespace {

struct Keyword {
    const char *name;
    ViUInt16 type;
};

// "GPIB-VXI" comes before "GPIB", which is a prefix of it.
const Keyword Keywords[] = {
    {"GPIB-VXI", VI_INTF_GPIB_VXI}, {"GPIB", VI_INTF_GPIB}, {"VXI", VI_INTF_VXI}, {"ASRL", VI_INTF_ASRL},
    {"TCPIP", VI_INTF_TCPIP},       {"USB", VI_INTF_USB},   {"PXI", VI_INTF_PXI},
};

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
            if (close == at + 1)
                return false;
            token = text.mid(at, close - at + 1);
            at = close + 1;
        } else {
            const int start = at;
            while (at < n && isTokenChar(text.at(at)))
                ++at;
            token = text.mid(start, at - start);
        }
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
    if (token.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QString digits = token.mid(2);
        if (digits.isEmpty() || digits.size() > 4)
            return false;
        bool ok = false;
        const uint v = digits.toUInt(&ok, 16);
        if (!ok || digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-')))
            return false;
        *value = int(v);
        return true;
    }
    return parseDecimal(token, 0xFFFF, value);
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
    const int count = tokens.size();
    int number = 0;
    if (resourceClass == QLatin1String("INSTR")) {
        switch (keyword->type) {
        case VI_INTF_VXI:
        case VI_INTF_GPIB_VXI:
            if (count != 1 || !parseDecimal(tokens.at(0), 255, &number))
                return false;
            parts << QString::number(number);
            break;
        case VI_INTF_GPIB:
            if (count < 1 || count > 2)
                return false;
            for (const QString &t : tokens) {
                if (!parseDecimal(t, 30, &number))
                    return false;
                parts << QString::number(number);
            }
            break;
        case VI_INTF_ASRL:
            if (count != 0)
                return false;
            break;
        case VI_INTF_TCPIP:
            if (count < 1 || count > 2)
                return false;
            parts << tokens.at(0).toUpper();
            parts << (count == 2 ? tokens.at(1).toUpper() : QStringLiteral("INST0"));
            break;
        case VI_INTF_USB: {
            if (count < 3 || count > 4)
                return false;
            int vendor = 0, model = 0;
            if (!parseId(tokens.at(0), &vendor) || !parseId(tokens.at(1), &model))
                return false;
            parts << QString::number(vendor) << QString::number(model) << tokens.at(2).toUpper();
            if (count == 4) {
                if (!parseDecimal(tokens.at(3), 255, &number))
                    return false;
                parts << QString::number(number);
            }
            break;
        }
        case VI_INTF_PXI: {
            if (count < 1 || count > 2)
                return false;
            int function = 0;
            if (!parseDecimal(tokens.at(0), 31, &number) || (count == 2 && !parseDecimal(tokens.at(1), 7, &function)))
                return false;
            parts << QString::number(number) << QString::number(function);
            break;
        }
        default:
            return false;
        }
    } else {
        for (const QString &t : tokens)
            parts << t.toUpper();
    }

    if (out) {
        out->interfaceType = keyword->type;
        out->board = board;
        out->resourceClass = resourceClass;
        QStringList all;
        all << QLatin1String(keyword->name) + QString::number(board);
        all << parts << resourceClass;
        out->key = all.join(QLatin1String("::"));
    }
    return true;
}

bool descriptorsMatch(const QString &a, const QString &b)
{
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
                } else if (m == QLatin1Char('-') && j > firstMember && j + 1 < n && expression.at(j + 1) != QLatin1Char(']')) {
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
            if (depth == 0 || previous == Open)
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

int matchExpression(const QString &expression, const QString &name)
{
    QString pattern;
    if (expression.size() >= VI_FIND_BUFLEN || !translateExpression(expression, &pattern))
        return -1;
    const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
    if (!re.isValid())
        return -1;
    return re.match(name).hasMatch() ? 1 : 0;
}

} // namespace zqsim
