/*
 * Reads a comma-separated sample file in two stages, so that only the columns asked for are
 * converted to numbers. Reading keeps the whole text in memory and notes where each line of
 * samples starts and ends; the first line that is neither blank nor a comment settles the column
 * count and whether there are headers. A column is then looked up by number or name, and the
 * resulting indices are passed on to extract its values. The later stages work on the text and row
 * offsets left by the last successful read, so that must come first. Errors in the file's content
 * are reported with path, line and column.
 */
#include "zqsim_csv.h"

#include "zqsim_model.h"
#include "zqsim_yaml.h"

#include <cmath>
#include <cstring>

namespace zqsim {

namespace {

const QLatin1String VoltUnit(" [V]");

// How many fields a line holds: one more than its commas.
qint64 fieldCount(const char *line, int length)
{
    // An empty line counts as one field, which agrees with what splitFields produces, so a count
    // taken here can stand in for the split.
    qint64 n = 1;
    for (const char *p = line, *end = line + length;
         (p = static_cast<const char *>(memchr(p, ',', size_t(end - p)))) != nullptr; ++p)
        ++n;
    return n;
}

// The fields of one line: start and length of each, blanks around them not counted.
void splitFields(const char *line, int length, std::vector<std::pair<int, int>> *fields)
{
    fields->clear();
    int start = 0;
    // Runs one step past the last character so that the final field is closed without a comma
    // after it: "a,,b" gives three fields, the middle one of length 0.
    for (int i = 0; i <= length; ++i) {
        if (i < length && line[i] != ',')
            continue;
        int a = start, b = i;
        while (a < b && (line[a] == ' ' || line[a] == '\t'))
            ++a;
        while (b > a && (line[b - 1] == ' ' || line[b - 1] == '\t'))
            --b;
        fields->emplace_back(a, b - a);
        start = i + 1;
    }
}

bool parseNumber(const char *text, int length, double *value)
{
    if (length == 0)
        return false;
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    }
    bool ok = false;
    *value = QByteArray(text, length).toDouble(&ok);
    // A number too large for a double, such as 1e999, is refused here although its characters are
    // all allowed.
    return ok && std::isfinite(*value);
}

} // namespace

// text must be the start of the line and offset a byte position in it. UTF-8 continuation bytes
// aren't counted: in "é,x" the x is at byte 3 but in column 3, not 4. The result is false in every
// case, so callers can return it directly.
bool CsvFile::fail(int line, const char *text, int offset, const QString &reason, QString *error) const
{
    int column = 1; // in characters
    for (int i = 0; i < offset; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++column;
    }
    *error = QStringLiteral("%1:%2:%3: %4").arg(d_path).arg(line).arg(column).arg(reason);
    return false;
}

// Rows are stored as offsets into d_text, so the text must stay unchanged as long as they are
// used. Beyond the first line, neither field counts nor numbers are checked here; values() does
// that.
bool CsvFile::read(const QString &path, qint64 maxRows, QString *error)
{
    d_path = path;
    d_headers.clear();
    d_rows.clear();
    d_columns = 0;
    QString reason;
    if (!readRegularFile(path, MaxReplayFileBytes, &d_text, &reason)) {
        *error = QStringLiteral("%1:1:1: %2").arg(path, reason);
        return false;
    }
    const int skip = d_text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const int bad = firstUnreadableByte(d_text, skip, &reason);
    if (bad >= 0) {
        const int line = 1 + d_text.left(bad).count('\n');
        // (lastIndexOf from -1 would search from the end.)
        const int lineStart = bad == 0 ? 0 : d_text.lastIndexOf('\n', bad - 1) + 1;
        if (static_cast<unsigned char>(d_text.at(bad)) >= 0x80)
            reason = QStringLiteral("the file is not UTF-8 text: %1").arg(reason);
        const int from = qMax(lineStart, skip); // a byte-order mark is no character of the line
        return fail(line, d_text.constData() + from, bad - from, reason, error);
    }
    std::vector<std::pair<int, int>> fields;
    bool headerSeen = false;
    int line = 0;
    // Blank and comment lines advance the line number too, so reported positions match the file. A
    // newline at the very end doesn't start another line.
    for (int at = skip; at < d_text.size();) {
        int end = d_text.indexOf('\n', at);
        if (end < 0)
            end = d_text.size();
        ++line;
        int length = end - at;
        // Drops the carriage return of a CRLF ending, which would otherwise make the last field
        // unreadable as a number.
        if (length > 0 && d_text.at(at + length - 1) == '\r')
            --length;
        const char *text = d_text.constData() + at;
        bool blank = true;
        for (int i = 0; blank && i < length; ++i)
            blank = text[i] == ' ' || text[i] == '\t';
        // A '#' marks a comment only as the very first character; after a blank it is part of the
        // data.
        if (!blank && text[0] != '#') {
            if (!headerSeen) {
                headerSeen = true;
                // Counted before they are split: a line of commas would cost far more than its size.
                if (fieldCount(text, length) > MaxColumns)
                    return fail(line, text, 0, QStringLiteral("more than %1 columns").arg(MaxColumns), error);
                splitFields(text, length, &fields);
                d_columns = int(fields.size());
                // One field that isn't a number makes the line a header: "0,1.5" is a row of
                // samples, "0,x" is a header, and so is "0,", because an empty field is no number.
                bool allNumbers = true;
                double v = 0;
                for (const auto &f : fields)
                    allNumbers = allNumbers && parseNumber(text + f.first, f.second, &v);
                if (!allNumbers) {
                    for (const auto &f : fields)
                        d_headers << QString::fromUtf8(text + f.first, f.second);
                } else {
                    d_rows.push_back(Row{at, length, line});
                }
            } else {
                if (qint64(d_rows.size()) >= maxRows)
                    return fail(
                        line, text, 0,
                        QStringLiteral("the replayed files hold more than %1 samples in all").arg(MaxReplaySamples),
                        error);
                d_rows.push_back(Row{at, length, line});
            }
        }
        at = end + 1;
    }
    if (d_rows.empty()) {
        *error = QStringLiteral("%1:%2:1: the file holds no samples (no line of values after the header)")
                     .arg(path)
                     .arg(qMax(line, 1));
        return false;
    }
    return true;
}

// A positive number takes precedence and name is then ignored; column 3 becomes index 2.
int CsvFile::find(int number, const QString &name, QString *reason) const
{
    if (number > 0) {
        if (number <= d_columns)
            return number - 1;
        *reason = QStringLiteral("%1 has no column %2 (it has %3)").arg(d_path).arg(number).arg(d_columns);
        return -1;
    }
    if (d_headers.isEmpty()) {
        *reason = QStringLiteral("%1 has no header line, so its columns are chosen by number").arg(d_path);
        return -1;
    }
    // The first match from the left wins, so of two columns with the same name the second can be
    // reached only by number. A header "A [V]" answers to both "A" and "A [V]".
    for (int i = 0; i < d_headers.size(); ++i) {
        const QString &h = d_headers.at(i);
        if (h == name || (h.endsWith(VoltUnit) && h.chopped(VoltUnit.size()) == name))
            return i;
    }
    *reason = QStringLiteral("%1 has no column \"%2\" (its columns: %3)")
                  .arg(d_path, name, d_headers.join(QLatin1String(", ")));
    return -1;
}

// The indices must lie within the column count, as find() returns them; an index given twice
// yields its column twice. On failure *out holds the rows converted so far and should not be used.
bool CsvFile::values(const std::vector<int> &indices, std::vector<std::vector<double>> *out, QString *error) const
{
    out->assign(indices.size(), std::vector<double>());
    for (std::vector<double> &column : *out)
        column.reserve(d_rows.size());
    std::vector<std::pair<int, int>> fields;
    for (const Row &row : d_rows) {
        const char *text = d_text.constData() + row.start;
        // Counted before they are split, so that a line of many commas costs nothing.
        const qint64 count = fieldCount(text, row.length);
        // Besides reporting uneven lines, this guarantees that the field looked up below exists
        // for each valid index.
        if (count != d_columns)
            return fail(row.line, text, 0,
                        QStringLiteral("a line of %1 values where the %2 has %3")
                            .arg(count)
                            .arg(d_headers.isEmpty() ? QStringLiteral("first line") : QStringLiteral("header"))
                            .arg(d_columns),
                        error);
        splitFields(text, row.length, &fields);
        for (size_t k = 0; k < indices.size(); ++k) {
            const auto &f = fields[size_t(indices[k])];
            double v = 0;
            if (!parseNumber(text + f.first, f.second, &v)) {
                // At most 40 bytes of the field are quoted, so a huge field doesn't swell the
                // message.
                const QString shown = QString::fromUtf8(text + f.first, qMin(f.second, 40));
                return fail(row.line, text, f.first,
                            QStringLiteral("\"%1\" is not a finite number (column %2)").arg(shown).arg(indices[k] + 1),
                            error);
            }
            (*out)[k].push_back(v);
        }
    }
    return true;
}

} // namespace zqsim
