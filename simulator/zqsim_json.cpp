/*
 * Turns a JSON text into a tree of JsonValue nodes that remember their line and column. parseJson
 * hands the text to a Reader, whose parseValue looks at one byte to choose the method for that
 * kind of value; arrays and objects call parseValue again for their contents, one level deeper.
 * The methods share one cursor, a byte index and a line and column that advance moves together.
 * The first failure records its position and reason and returns false through all the callers,
 * after which parseJson copies the two out and empties the half-built tree.
 */
#include "zqsim_json.h"

#include <QHash>

namespace zqsim {

namespace {

// Nesting deeper than this is refused instead of risking the stack on a hostile file.
const int MaxDepth = 64;

// Good for one parse: nothing resets the cursor. It keeps a reference to the text, which must
// outlive it.
class Reader
{
public:
    explicit Reader(const QByteArray &text) : d_text(text) {}

    // Accepts exactly one value with blanks around it; "{} {}" fails at the second "{". Skipping
    // the byte-order mark moves the byte index alone, so the first character after it still counts
    // as column 1.
    bool parseDocument(JsonValue *out)
    {
        // A UTF-8 byte-order mark is allowed at the very start.
        if (d_text.startsWith("\xEF\xBB\xBF"))
            d_at = 3;
        skipSpace();
        if (atEnd())
            return fail("the file is empty (expected a JSON object)");
        if (!parseValue(out, 0))
            return false;
        skipSpace();
        if (!atEnd())
            return fail(QStringLiteral("unexpected %1 after the end of the JSON value").arg(describeHere()));
        return true;
    }

    JsonPos errorPos;
    QString error;

private:
    bool atEnd() const { return d_at >= d_text.size(); }
    // Gives '\0' at the end, so callers can compare the next byte without a bounds test. A real
    // zero byte looks the same, which is why parseString asks atEnd as well.
    char peek() const { return atEnd() ? '\0' : d_text.at(d_at); }

    // Advances one byte; columns count characters, so UTF-8 continuation bytes take no column.
    void advance()
    {
        // There is no bounds test here: callers must have seen a byte first.
        const unsigned char c = static_cast<unsigned char>(d_text.at(d_at));
        ++d_at;
        if (c == '\n') {
            ++d_pos.line;
            d_pos.column = 1;
        } else if ((c & 0xC0) != 0x80) {
            // A lead byte counts and the bytes after it do not: "é" is two bytes, so d_at grows by
            // 2 and the column by 1.
            ++d_pos.column;
        }
    }

    bool fail(const QString &reason)
    {
        return failAt(d_pos, reason);
    }

    // Returns false so that a caller can record the error and leave in one statement. Callers pass
    // the start of a token when the whole of it is wrong; fail uses the current position instead.
    bool failAt(const JsonPos &pos, const QString &reason)
    {
        errorPos = pos;
        error = reason;
        return false;
    }

    QString describeHere() const
    {
        if (atEnd())
            return QStringLiteral("end of file");
        const unsigned char c = static_cast<unsigned char>(peek());
        if (c >= 0x21 && c < 0x7F)
            return QStringLiteral("character '%1'").arg(QChar(c));
        return QStringLiteral("byte 0x%1").arg(c, 2, 16, QChar('0'));
    }

    void skipSpace()
    {
        while (!atEnd()) {
            const char c = peek();
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                break;
            advance();
        }
    }

    // Expects blanks to be skipped already, because the position recorded here is the value's.
    // depth is the number of lists and objects around it.
    bool parseValue(JsonValue *out, int depth)
    {
        out->pos = d_pos;
        switch (peek()) {
        case '{':
            return parseObject(out, depth);
        case '[':
            return parseArray(out, depth);
        case '"':
            out->type = JsonValue::String;
            return parseString(&out->text);
        case 't':
            out->type = JsonValue::Bool;
            out->boolean = true;
            return parseWord("true");
        case 'f':
            out->type = JsonValue::Bool;
            out->boolean = false;
            return parseWord("false");
        case 'n':
            out->type = JsonValue::Null;
            return parseWord("null");
        default:
            if (peek() == '-' || (peek() >= '0' && peek() <= '9'))
                return parseNumber(out);
            return fail(QStringLiteral("unexpected %1 (expected a JSON value)").arg(describeHere()));
        }
    }

    bool parseWord(const char *word)
    {
        const JsonPos start = d_pos;
        for (const char *w = word; *w; ++w) {
            if (peek() != *w)
                return failAt(start, QStringLiteral("unknown word (expected %1)").arg(QLatin1String(word)));
            advance();
        }
        // Without this test "nullable" would be taken as null and the error would point at the
        // rest of the word.
        if (isWordChar(peek()))
            return failAt(start, QStringLiteral("unknown word (expected %1)").arg(QLatin1String(word)));
        return true;
    }

    static bool isWordChar(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    bool parseNumber(JsonValue *out)
    {
        const JsonPos start = d_pos;
        const int begin = d_at;
        if (peek() == '-')
            advance();
        // A leading zero must stand alone before the point or exponent: "0" and "0.5" pass, "012"
        // is refused.
        if (peek() == '0') {
            advance();
            if (isDigit(peek()))
                return failAt(start, QStringLiteral("a number must not start with 0 (write hexadecimal codes as texts, such as \"0xC61E\")"));
        } else if (isDigit(peek())) {
            while (isDigit(peek()))
                advance();
        } else {
            return failAt(start, QStringLiteral("malformed number"));
        }
        if (peek() == '.') {
            advance();
            if (!isDigit(peek()))
                return failAt(start, QStringLiteral("malformed number (digits must follow the decimal point)"));
            while (isDigit(peek()))
                advance();
        }
        if (peek() == 'e' || peek() == 'E') {
            advance();
            if (peek() == '+' || peek() == '-')
                advance();
            if (!isDigit(peek()))
                return failAt(start, QStringLiteral("malformed number (digits must follow the exponent)"));
            while (isDigit(peek()))
                advance();
        }
        // Catches what the grammar above stops at: "0xC61E" ends after its 0 with the x next, and
        // "1.2.3" ends at the second point.
        if (isWordChar(peek()) || peek() == '.')
            return failAt(start, QStringLiteral("malformed number (write hexadecimal codes as texts, such as \"0xC61E\")"));
        bool ok = false;
        // QByteArray::toDouble ignores the locale, unlike strtod.
        const double value = d_text.mid(begin, d_at - begin).toDouble(&ok);
        // The form has been checked by now, so what fails here is the size, such as 1e999.
        if (!ok)
            return failAt(start, QStringLiteral("number out of range"));
        out->type = JsonValue::Number;
        out->number = value;
        return true;
    }

    bool parseHex4(uint *value)
    {
        *value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = peek();
            uint digit;
            if (c >= '0' && c <= '9')
                digit = uint(c - '0');
            else if (c >= 'a' && c <= 'f')
                digit = uint(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                digit = uint(c - 'A' + 10);
            else
                return fail(QStringLiteral("malformed \\u escape (four hexadecimal digits expected)"));
            *value = *value * 16 + digit;
            advance();
        }
        return true;
    }

    bool parseString(QString *out)
    {
        const JsonPos start = d_pos;
        advance(); // the opening quote
        // Collects UTF-8 bytes and converts them once at the end, so a character of several bytes
        // is never converted in parts.
        QByteArray bytes;
        for (;;) {
            if (atEnd())
                return failAt(start, QStringLiteral("unterminated text (missing closing \")"));
            const unsigned char c = static_cast<unsigned char>(peek());
            if (c == '"') {
                advance();
                break;
            }
            // c is unsigned, so the bytes of UTF-8 characters, 0x80 and above, do not count as
            // control characters.
            if (c < 0x20)
                return fail(c == '\n' ? QStringLiteral("unterminated text (missing closing \" before the end of the line)")
                                      : QStringLiteral("control character in a text (write it as an escape)"));
            if (c != '\\') {
                bytes.append(char(c));
                advance();
                continue;
            }
            const JsonPos escapePos = d_pos;
            advance();
            const char e = peek();
            // Tested after peek because a backslash as the last byte gives e = '\0'; advance must
            // not run then.
            if (atEnd())
                return failAt(start, QStringLiteral("unterminated text (missing closing \")"));
            advance();
            switch (e) {
            case '"': bytes.append('"'); break;
            case '\\': bytes.append('\\'); break;
            case '/': bytes.append('/'); break;
            case 'b': bytes.append('\b'); break;
            case 'f': bytes.append('\f'); break;
            case 'n': bytes.append('\n'); break;
            case 'r': bytes.append('\r'); break;
            case 't': bytes.append('\t'); break;
            case 'u': {
                uint code;
                if (!parseHex4(&code))
                    return false;
                if (code >= 0xD800 && code <= 0xDBFF) {
                    uint low = 0;
                    if (peek() != '\\')
                        return failAt(escapePos, QStringLiteral("unpaired surrogate in a \\u escape"));
                    advance();
                    if (peek() != 'u')
                        return failAt(escapePos, QStringLiteral("unpaired surrogate in a \\u escape"));
                    advance();
                    if (!parseHex4(&low))
                        return false;
                    if (low < 0xDC00 || low > 0xDFFF)
                        return failAt(escapePos, QStringLiteral("unpaired surrogate in a \\u escape"));
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code <= 0xDFFF) {
                    return failAt(escapePos, QStringLiteral("unpaired surrogate in a \\u escape"));
                }
                if (code == 0)
                    return failAt(escapePos, QStringLiteral("a text must not contain \\u0000"));
                const char32_t ch = char32_t(code);
                bytes.append(QString::fromUcs4(&ch, 1).toUtf8());
                break;
            }
            default:
                return failAt(escapePos, QStringLiteral("unknown escape in a text"));
            }
        }
        *out = QString::fromUtf8(bytes);
        return true;
    }

    bool parseArray(JsonValue *out, int depth)
    {
        // The outermost value has depth 0, so 64 levels of lists and objects pass and the 65th is
        // refused.
        if (depth >= MaxDepth)
            return fail(QStringLiteral("nested too deeply"));
        out->type = JsonValue::Array;
        advance(); // [
        skipSpace();
        if (peek() == ']') {
            advance();
            return true;
        }
        for (;;) {
            skipSpace();
            // The element is parsed in place; deeper calls add to its own lists and not to this
            // one, so the reference stays valid.
            out->items.emplace_back();
            if (!parseValue(&out->items.back(), depth + 1))
                return false;
            skipSpace();
            if (peek() == ',') {
                advance();
                skipSpace();
                // Looked for here to name the mistake; parseValue would just report an unexpected
                // character.
                if (peek() == ']')
                    return fail(QStringLiteral("trailing comma before ']'"));
                continue;
            }
            if (peek() == ']') {
                advance();
                return true;
            }
            return fail(QStringLiteral("unexpected %1 (expected ',' or ']')").arg(describeHere()));
        }
    }

    bool parseObject(JsonValue *out, int depth)
    {
        if (depth >= MaxDepth)
            return fail(QStringLiteral("nested too deeply"));
        out->type = JsonValue::Object;
        QHash<QString, int> seen; // key -> line of its first use
        advance(); // {
        skipSpace();
        if (peek() == '}') {
            advance();
            return true;
        }
        for (;;) {
            skipSpace();
            if (peek() != '"')
                return fail(QStringLiteral("unexpected %1 (expected a key in double quotes)").arg(describeHere()));
            JsonValue::Member member;
            member.keyPos = d_pos;
            if (!parseString(&member.key))
                return false;
            const auto seenAt = seen.constFind(member.key);
            if (seenAt != seen.constEnd())
                return failAt(member.keyPos, QStringLiteral("duplicate key \"%1\" (first at line %2)").arg(member.key).arg(seenAt.value()));
            seen.insert(member.key, member.keyPos.line);
            skipSpace();
            if (peek() != ':')
                return fail(QStringLiteral("unexpected %1 (expected ':' after the key)").arg(describeHere()));
            advance();
            skipSpace();
            if (!parseValue(&member.value, depth + 1))
                return false;
            out->members.push_back(std::move(member));
            skipSpace();
            if (peek() == ',') {
                advance();
                skipSpace();
                if (peek() == '}')
                    return fail(QStringLiteral("trailing comma before '}'"));
                continue;
            }
            if (peek() == '}') {
                advance();
                return true;
            }
            return fail(QStringLiteral("unexpected %1 (expected ',' or '}')").arg(describeHere()));
        }
    }

    const QByteArray &d_text;
    int d_at = 0;
    JsonPos d_pos;
};

} // namespace

// Searches in file order and returns null if the key is missing, or if the value is no object,
// since members is then empty. The pointer is into this value and lasts no longer than it.
const JsonValue *JsonValue::member(const QString &key) const
{
    for (const Member &m : members) {
        if (m.key == key)
            return &m.value;
    }
    return nullptr;
}

const char *JsonValue::typeName(Type type)
{
    switch (type) {
    case Null: return "null";
    case Bool: return "true/false";
    case Number: return "a number";
    case String: return "a text";
    case Array: return "a list";
    case Object: return "an object";
    }
    return "?";
}

// errorPos and error are written on failure only; out is reset first, and again on failure, so a
// caller never sees part of a tree.
bool parseJson(const QByteArray &text, JsonValue *out, JsonPos *errorPos, QString *error)
{
    Reader reader(text);
    *out = JsonValue();
    if (reader.parseDocument(out))
        return true;
    *errorPos = reader.errorPos;
    *error = reader.error;
    *out = JsonValue();
    return false;
}

} // namespace zqsim
