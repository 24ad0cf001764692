/*
 * Turns values into text and typed text back into values for the numeric control. A construction
 * format is split by parse(), and build() joins its flag, width and precision with the conversion
 * of a table row; formatDouble() and formatInteger() then print with the result. In the other
 * direction, inputPattern() limits what can be typed and the read functions convert it, reporting
 * failure without touching the output. Printing switches the thread to the C numeric locale for
 * the duration of the call.
 */
#include "zq5500fp_digitCtrl_format.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale.h>

namespace zq5500fp_digitFormat {

// The row order is part of the interface: binaryRow names index 5, and the control stores the
// index as its base.
const Row formatTable[rowCount] = {
    {"decimal", "d", SignedInteger, 10, 'd'},
    {"unsigned decimal", "d", UnsignedInteger, 10, 'u'},
    {"hexadecimal", "h", SignedInteger | UnsignedInteger, 16, 'x'},
    {"hexadecimal upper", "H", SignedInteger | UnsignedInteger, 16, 'X'},
    {"octal", "o", SignedInteger | UnsignedInteger, 8, 'o'},
    {"binary", "b", SignedInteger | UnsignedInteger, 2, '\0'},
    {"float", "f", Floating, 0, 'f'},
    {"general", "g", Floating, 0, 'g'},
    {"exponent", "e", Floating, 0, 'e'},
    {"Exponent", "E", Floating, 0, 'E'},
};

bool rowAllowed(int row, int menuFlag)
{
    // The range test comes first because it guards the table access.
    return row >= 0 && row < rowCount && (menuFlag & formatTable[row].mask) == menuFlag;
}

namespace {

bool isBlank(char c)
{
    // A fixed list, since isspace() would depend on the locale and is undefined for negative char
    // values.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads a decimal integer the way sscanf's "%d%n" does (blanks, an optional sign, at least one
// digit) from at most avail characters, saturating at +-limit instead of overflowing.
bool readDecimal(const char *s, int avail, int limit, int *consumed, int *value)
{
    int i = 0;
    while (i < avail && isBlank(s[i]))
        ++i;
    bool negative = false;
    if (i < avail && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    // Without a digit nothing is reported as consumed, so the caller goes on from where it stood.
    if (i >= avail || s[i] < '0' || s[i] > '9')
        return false;
    int magnitude = 0;
    while (i < avail && s[i] >= '0' && s[i] <= '9') {
        // Once above the limit the value stops growing, but the digits are still consumed: with
        // limit 255, "99999" stops at 999 and is cut to 255.
        if (magnitude <= limit)
            magnitude = magnitude * 10 + (s[i] - '0');
        ++i;
    }
    if (magnitude > limit)
        magnitude = limit;
    *consumed = i;
    *value = negative ? -magnitude : magnitude;
    return true;
}

bool isFloatingConversion(char c)
{
    return c == 'f' || c == 'g' || c == 'e' || c == 'E';
}

bool isIntegerConversion(char c)
{
    return c == 'd' || c == 'u' || c == 'x' || c == 'X' || c == 'o';
}

// printf runs in the C numeric locale: the toolkit sets the user's locale at start, and a decimal
// comma would make every shown number unreadable for the conversion that takes it back.
class CNumericLocale
{
public:
    CNumericLocale()
        : m_previous(locale())
    { }
    ~CNumericLocale()
    {
        // Null means that no C locale could be created and nothing was switched, so there is
        // nothing to restore.
        if (m_previous)
            uselocale(m_previous);
    }
    CNumericLocale(const CNumericLocale &) = delete;
    CNumericLocale &operator=(const CNumericLocale &) = delete;

private:
    static locale_t locale()
    {
        // Created once, on first use, and then shared by later calls; uselocale() affects the
        // calling thread only.
        static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
        return c ? uselocale(c) : locale_t(nullptr);
    }
    locale_t m_previous;
};

} // namespace

// "%+-8.3e" gives flag '+', width -8, precision 3 and conversion 'e'. Parts that are absent keep
// their defaults.
FormatParts parse(const char *text, bool integerControl)
{
    FormatParts parts;
    if (!text || text[0] != '%') {
        parts.conversion = integerControl ? 'd' : 'g';
        return parts;
    }
    const char *rest = text + 1;
    // The bound keeps every later index inside the text, even when it is very long.
    const int avail = int(strnlen(rest, consideredLength));
    int i = 0;
    if (i < avail && (rest[i] == '+' || rest[i] == ' '))
        parts.flagChar = rest[i++];
    int consumed = 0;
    int number = 0;
    if (readDecimal(rest + i, avail - i, maxWidth, &consumed, &number)) {
        parts.width = number;
        i += consumed;
    }
    if (i < avail && rest[i] == '.') {
        ++i;
        if (readDecimal(rest + i, avail - i, maxPrecision, &consumed, &number)) {
            // printf takes a negative precision as absent; keep it so.
            parts.precision = number < 0 ? -1 : number;
            i += consumed;
        }
    }
    parts.conversion = i < avail ? rest[i] : '\0';
    return parts;
}

PrintfFormat PrintfFormat::build(const FormatParts &parts, const Row &row, bool integerControl)
{
    PrintfFormat f;
    const char c = row.conversion;
    // Text and conversion stay empty here, which isEmpty() reports and the format functions answer
    // with an empty string.
    if (integerControl ? !isIntegerConversion(c) : !isFloatingConversion(c))
        return f; // the binary row, or a row of the other kind: no printf conversion
    int n = 0;
    // The longest result, such as "%+-255.247lld", has 13 characters, so the unchecked writes stay
    // well inside the buffer.
    f.m_text[n++] = '%';
    if (parts.flagChar == '+' || parts.flagChar == ' ')
        f.m_text[n++] = parts.flagChar;
    if (parts.width != -1) {
        const int width = qBound(-maxWidth, parts.width, maxWidth);
        n += std::snprintf(f.m_text + n, size_t(textSize - n), "%d", width);
    }
    if (parts.precision >= 0) {
        const int precision = qMin(parts.precision, maxPrecision);
        n += std::snprintf(f.m_text + n, size_t(textSize - n), ".%d", precision);
    }
    // The length modifier must match the long long arguments that formatInteger() passes.
    if (integerControl) {
        f.m_text[n++] = 'l';
        f.m_text[n++] = 'l';
    }
    f.m_text[n++] = c;
    f.m_text[n] = '\0';
    f.m_conversion = c;
    f.m_integer = integerControl;
    return f;
}

QString formatDouble(const PrintfFormat &format, double v)
{
    // A format of the other kind would make printf read an argument of the wrong type, which is
    // undefined.
    if (format.isEmpty() || format.isInteger())
        return QString();
    char buffer[textSize];
    const CNumericLocale cLocale;
    int n = std::snprintf(buffer, sizeof buffer, format.text(), v);
    // snprintf returns the full length even when it cuts the text: 1e300 with "%.247f" needs 301 +
    // 1 + 247 = 549 characters, so the fallback is used.
    if (n < 0 || n >= int(sizeof buffer))
        n = std::snprintf(buffer, sizeof buffer, "%.17g", v);
    if (n < 0)
        buffer[0] = '\0';
    return QString::fromLatin1(buffer);
}

QString formatInteger(const PrintfFormat &format, quint64 bits)
{
    if (format.isEmpty() || !format.isInteger())
        return QString();
    char buffer[textSize];
    const CNumericLocale cLocale;
    int n;
    // With all 64 bits set, 'd' shows -1 and 'u' shows 18446744073709551615.
    if (format.conversion() == 'd')
        n = std::snprintf(buffer, sizeof buffer, format.text(), static_cast<long long>(bits));
    else
        n = std::snprintf(buffer, sizeof buffer, format.text(), static_cast<unsigned long long>(bits));
    if (n < 0)
        buffer[0] = '\0';
    return QString::fromLatin1(buffer);
}

intXXL widthMask(int bitWidth)
{
    // Width 8 gives 255. Width 80 relies on the full shift leaving 0, so that subtracting 1 sets
    // every bit.
    return (intXXL(1) << bitWidth) - intXXL(1);
}

intXXL signedMinimum(int bitWidth)
{
    // For width 8, the complement of 127 is -128: all bits from the sign bit upwards are set.
    return ~((intXXL(1) << (bitWidth - 1)) - intXXL(1));
}

intXXL widthPattern(const intXXL &v, int bitWidth, bool isSigned)
{
    if (!isSigned)
        return v & widthMask(bitWidth);
    // The sign bit is copied into all higher bits: 0xFF at width 8 becomes -1.
    if (v.bit(bitWidth - 1))
        return v | signedMinimum(bitWidth);
    return v;
}

QString inputPattern(bool isSigned, int bitWidth, int radix, int precision)
{
    if (radix < 2)
        return QString();
    // Counts the digits of the extreme value by repeated division: for signed 8 bits in decimal,
    // -128 goes to -12, -1 and 0, giving 3 digits and the pattern "[+-]?[0-9]{1,3}".
    int digits = 1;
    if (isSigned) {
        // The signed division of the most negative value keeps every digit of its magnitude.
        intXXL q = signedMinimum(bitWidth) / qint16(radix);
        while (!q.isZero()) {
            ++digits;
            q = q / qint16(radix);
        }
    } else {
        // Unsigned division: the largest value of an 80-bit variable is negative when signed.
        intXXL q = widthMask(bitWidth).unsignedDivide(quint16(radix));
        while (!q.isZero()) {
            ++digits;
            q = q.unsignedDivide(quint16(radix));
        }
    }
    // A precision of 0 still leaves room for one digit (a {1,0} pattern would admit nothing).
    const int longest = precision != -1 ? qMax(precision, 1) : digits;
    QString pattern;
    if (radix == 10)
        pattern += QLatin1String("[+-]?");
    pattern += QLatin1String("[0-");
    if (radix <= 10)
        pattern += QString::number(radix - 1);
    else
        pattern += QLatin1String("9a-fA-F");
    pattern += QLatin1String("]{1,") + QString::number(longest) + QLatin1Char('}');
    return pattern;
}

bool readDouble(const QString &text, double *v)
{
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (ok)
        *v = d;
    return ok;
}

bool readInteger(const QString &text, bool isSigned, int radix, intXXL *v)
{
    bool ok = false;
    if (isSigned && radix == 10) {
        const qint64 n = text.toLongLong(&ok, 10);
        if (ok)
            *v = intXXL(n);
        return ok;
    }
    // Radix 0, found in the floating rows, would let Qt guess the base from a prefix. The text is
    // trimmed first so that blanks cannot hide a minus sign.
    if (radix < 2 || text.trimmed().startsWith(QLatin1Char('-')))
        return false;
    const quint64 n = text.toULongLong(&ok, radix);
    // Sixteen 'f' digits become -1 in a signed control and 2^64 - 1 in an unsigned one.
    if (ok)
        *v = isSigned ? intXXL(qint64(n)) : intXXL::fromUnsigned(n);
    return ok;
}

} // namespace zq5500fp_digitFormat
