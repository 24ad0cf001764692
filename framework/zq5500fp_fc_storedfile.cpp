#include "zq5500fp_fc_storedfile.h"

#include "zq_regularFile.h"
#include "zq_safeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace {

// ---- Reading ----

zq5500fp_storedFile refused(const QString &reason)
{
    zq5500fp_storedFile file;
    file.state = zq5500fp_storedFile::Refused;
    file.reason = reason;
    return file;
}

QString largerThan(qint64 limit)
{
    return QCoreApplication::translate("zq5500fp_storedFile", "it is larger than %1 bytes").arg(limit);
}

// By the platform's rule (zq_regularFile), with no link followed at the path itself.
zq5500fp_storedFile readFile(const QString &path, qint64 limit)
{
    const zq_regularFile read = zq_regularFile::read(path, limit, zq_regularFile::RefuseLinks);
    zq5500fp_storedFile result;
    switch (read.state) {
    case zq_regularFile::Read:
        result.state = zq5500fp_storedFile::Read;
        result.content = read.content;
        return result;
    case zq_regularFile::Missing:
        return result; // nothing there, or not even its folder
    case zq_regularFile::Link:
        return refused(QCoreApplication::translate("zq5500fp_storedFile", "it is a symbolic link"));
    case zq_regularFile::NotRegular:
        return refused(read.type == zq_regularFile::Folder
                           ? QCoreApplication::translate("zq5500fp_storedFile", "it is a folder")
                           : QCoreApplication::translate("zq5500fp_storedFile", "it is not a regular file"));
    case zq_regularFile::TooLarge:
        return refused(largerThan(limit));
    case zq_regularFile::Failed:
        break;
    }
    result.state = zq5500fp_storedFile::Unreadable;
    result.reason = read.errorText();
    return result;
}

// ---- The settings reader's view of an INI text ----
//
// The settings reader splits the text into lines and, for each "key=value" line, turns the value
// into one text or a list of texts before it looks at what they hold. The two functions below
// split and unescape exactly as it does, so that the values it would rebuild from a serialised
// form are found wherever and however they are written.

bool isIniSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isIniSpecial(char c)
{
    return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\';
}

struct IniLine
{
    int start = 0;
    int length = 0;
    int equals = -1; // the first '=' outside quotes, -1 when there is none
};

// The next line from *pos on, as the reader takes it: leading blanks and comment lines (';')
// skipped; a backslash escapes the next character, so it continues a line across its end; a
// quoted part runs on across line ends; outside quotes a ';' ends the line. False at the end.
bool nextIniLine(const QByteArray &data, int *pos, IniLine *line)
{
    const int size = data.size();
    bool inQuotes = false;
    line->equals = -1;
    int start = *pos;
    while (start < size && isIniSpace(data.at(start)))
        ++start;

    int i = start;
    while (i < size) {
        char c = data.at(i);
        while (!isIniSpecial(c)) {
            if (++i == size)
                goto done;
            c = data.at(i);
        }
        ++i;
        if (c == '=') {
            if (!inQuotes && line->equals == -1)
                line->equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                goto done;
            }
        } else if (c == '\\') {
            if (i < size) {
                const char escaped = data.at(i++);
                if (i < size) {
                    const char next = data.at(i);
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else { // ';'
            if (i == start + 1) {
                while (i < size && data.at(i) != '\n' && data.at(i) != '\r')
                    ++i;
                while (i < size && isIniSpace(data.at(i)))
                    ++i;
                start = i;
            } else if (!inQuotes) {
                --i;
                goto done;
            }
        }
    }
done:
    *pos = i;
    line->start = start;
    line->length = i - start;
    return line->length > 0;
}

int digitValue(char c, int base)
{
    int value = 99;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

void chopTrailingBlanks(QString *text, int limit)
{
    int n = text->size();
    while (n > limit && (text->at(n - 1) == QLatin1Char(' ') || text->at(n - 1) == QLatin1Char('\t')))
        --n;
    text->truncate(n);
}

// The texts of the value data[from, to): one text, or the items of a list when it holds commas
// outside quotes. Quotes only delimit; escapes are decoded (a hexadecimal or octal escape takes
// as many digits as follow, its character is their low 16 bits; an unknown escape is dropped);
// blanks around the items are dropped, except inside quotes. In a file that begins with a UTF-8
// byte-order mark the reader decodes the plain runs between escapes, quotes and commas as UTF-8
// one by one, and each run loses a byte-order mark at its start. Only the start of each text is
// needed here, so the runs are otherwise taken byte by byte.
QStringList valueTexts(const QByteArray &data, int from, int to, bool utf8)
{
    QStringList items;
    bool inQuotes = false;
    bool quoted = false;
    QString text;
    int chopLimit = 0;
    int i = from;
    auto skipBlanks = [&]() {
        while (i < to && (data.at(i) == ' ' || data.at(i) == '\t'))
            ++i;
        chopLimit = text.size();
    };

    skipBlanks();
    while (i < to) {
        const char c = data.at(i);
        if (c == '\\') {
            ++i;
            if (i >= to)
                break;
            const char e = data.at(i++);
            static const char simple[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                             {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                             {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
            bool done = false;
            for (const auto &pair : simple) {
                if (e == pair[0]) {
                    text += QLatin1Char(pair[1]);
                    done = true;
                    break;
                }
            }
            if (!done) {
                const int base = e == 'x' ? 16 : digitValue(e, 8) >= 0 ? 8 : 0;
                if (base == 16 && i >= to)
                    break;
                if (base != 0 && (base == 8 || digitValue(data.at(i), 16) >= 0)) {
                    quint32 value = base == 8 ? quint32(digitValue(e, 8)) : 0;
                    while (i < to && digitValue(data.at(i), base) >= 0)
                        value = (value * quint32(base) + quint32(digitValue(data.at(i++), base))) & 0xFFFFFFu;
                    text += QChar(ushort(value & 0xFFFF));
                } else if (e == '\n' || e == '\r') {
                    // A continued line: the line end is dropped.
                    if (i < to && (data.at(i) == '\n' || data.at(i) == '\r') && data.at(i) != e)
                        ++i;
                }
            }
            chopLimit = text.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipBlanks();
        } else if (c == ',' && !inQuotes) {
            if (!quoted)
                chopTrailingBlanks(&text, chopLimit);
            items.append(text);
            text.clear();
            quoted = false;
            ++i;
            skipBlanks();
        } else {
            int j = i + 1;
            while (j < to && data.at(j) != '\\' && data.at(j) != '"' && data.at(j) != ',')
                ++j;
            const int mark = utf8 && data.mid(i, qMin(3, j - i)) == "\xEF\xBB\xBF" ? 3 : 0;
            text += QString::fromLatin1(data.constData() + i + mark, j - i - mark);
            i = j;
        }
    }
    if (!quoted)
        chopTrailingBlanks(&text, chopLimit);
    items.append(text);
    return items;
}

bool isSerialised(const QString &text)
{
    return text.startsWith(QLatin1String("@Variant(")) || text.startsWith(QLatin1String("@DateTime("));
}

// ---- Writing ----

} // namespace

zq5500fp_storedFile zq5500fp_readStoredFile(const QString &path, qint64 limit)
{
    return readFile(path, qBound<qint64>(0, limit, zq5500fp_STORED_FILE_LIMIT));
}

QByteArray zq5500fp_withoutSerialisedValues(const QByteArray &ini)
{
    // After a leading UTF-8 byte-order mark the reader takes the values as UTF-8.
    const bool utf8 = ini.startsWith("\xEF\xBB\xBF");
    int pos = utf8 ? 3 : 0;
    QByteArray result;
    int copied = 0;
    IniLine line;
    while (nextIniLine(ini, &pos, &line)) {
        // Section headers and lines without '=' hold no value.
        if (line.equals < 0 || ini.at(line.start) == '[')
            continue;
        const int valueStart = line.equals + 1;
        const int lineEnd = line.start + line.length;
        const QStringList texts = valueTexts(ini, valueStart, lineEnd, utf8);
        if (std::none_of(texts.cbegin(), texts.cend(), isSerialised))
            continue;
        // The key stays, with an empty value; the line's end (or the comment after it) too.
        result += ini.mid(copied, valueStart - copied);
        copied = lineEnd;
    }
    if (copied == 0)
        return ini;
    result += ini.mid(copied);
    return result;
}

bool zq5500fp_replaceFile(const QString &path, const QByteArray &content, QString *error, int permissions)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QCoreApplication::translate("zq5500fp_storedFile", "cannot create the folder %1")
                         .arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // A new file beside the old one (QSaveFile), written in full and then renamed over the path,
    // so the path never holds a half-written file; a link at the path is removed first and
    // replaced, never written through.
    const zq_safeFile file = zq_safeFile::write(
        path, [&content](QIODevice *device, QString *) { return device->write(content) == content.size(); },
        zq_safeFile::ReplaceLinks, permissions);
    switch (file.step) {
    case zq_safeFile::Done:
        return true;
    case zq_safeFile::Create:
        if (error)
            *error = QCoreApplication::translate("zq5500fp_storedFile", "cannot create a file in %1: %2")
                         .arg(QDir::toNativeSeparators(folder), file.reason);
        return false;
    case zq_safeFile::Write:
        if (error)
            *error = QCoreApplication::translate("zq5500fp_storedFile", "cannot write %1: %2")
                         .arg(QDir::toNativeSeparators(file.temporary), file.reason);
        return false;
    case zq_safeFile::Link:
    case zq_safeFile::NotRegular:
    case zq_safeFile::Replace:
        break;
    }
    if (error)
        *error = QCoreApplication::translate("zq5500fp_storedFile", "cannot replace %1: %2").arg(shown, file.reason);
    return false;
}
