#include "zq7260fp_csvReader.h"

#include "zq7260fp_card.h"
#include "zq7260fp_channelScale.h"
#include "zq7260fp_daqRecord.h"

#include "zq_regularFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QMap>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <system_error>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("zq7260fp_csvReader", text);
}

// One line of the text without its line end ("\n" or "\r\n").
struct Line
{
    const char *begin = nullptr;
    const char *end = nullptr;
    bool empty() const { return begin == end; }
    QString text() const { return QString::fromUtf8(begin, int(end - begin)); }
};

class Lines
{
public:
    Lines(const char *begin, const char *end)
        : m_p(begin)
        , m_end(end)
    { }
    bool next(Line *line)
    {
        if (m_p == m_end)
            return false;
        const char *nl = static_cast<const char *>(std::memchr(m_p, '\n', size_t(m_end - m_p)));
        line->begin = m_p;
        line->end = nl ? nl : m_end;
        m_p = nl ? nl + 1 : m_end;
        if (line->end > line->begin && line->end[-1] == '\r')
            --line->end;
        ++m_number;
        return true;
    }
    int number() const { return m_number; }
    const char *rest() const { return m_p; }
    const char *end() const { return m_end; }
    // Nothing but blank lines follows.
    bool onlyBlankLeft() const
    {
        return std::all_of(m_p, m_end, [](char c) { return c == '\n' || c == '\r' || c == ' ' || c == '\t'; });
    }

private:
    const char *m_p;
    const char *m_end;
    int m_number = 0;
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A number at p, blanks around it allowed; the end of what it took, or null when there is none.
inline const char *readNumber(const char *p, const char *end, double *value)
{
    while (p < end && isBlank(*p))
        ++p;
    if (p < end && *p == '+')
        ++p;
    const std::from_chars_result result = std::from_chars(p, end, *value);
    if (result.ec != std::errc())
        return nullptr;
    p = result.ptr;
    while (p < end && isBlank(*p))
        ++p;
    return p;
}

// The cells of a header row: separated by commas, a cell in double quotes holding commas and its
// quotes doubled (as the panel writes a name with a comma). False for a quote left open.
bool headerCells(const Line &line, QStringList *cells)
{
    cells->clear();
    const char *p = line.begin;
    while (true) {
        QByteArray cell;
        while (p < line.end && isBlank(*p))
            ++p;
        if (p < line.end && *p == '"') {
            ++p;
            while (true) {
                if (p == line.end)
                    return false;
                if (*p == '"') {
                    if (p + 1 < line.end && p[1] == '"') {
                        cell += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                cell += *p++;
            }
            while (p < line.end && *p != ',')
                cell += *p++;
        } else {
            while (p < line.end && *p != ',')
                cell += *p++;
        }
        cells->append(QString::fromUtf8(cell).trimmed());
        if (p == line.end)
            return true;
        ++p; // the comma
    }
}

int channelId(const QString &name)
{
    for (int id = 0; id < zq7260fp_card::ChannelCount; ++id)
        if (name == QLatin1String(zq7260fp_card::channelNames[id]))
            return id;
    return -1;
}

int indexOf(const QString &text, int count, QString (*textOf)(int))
{
    for (int i = 0; i < count; ++i)
        if (text == textOf(i))
            return i;
    return -1;
}

const QString TimeColumn = QStringLiteral("Time [s]");
const QString SampleColumn = QStringLiteral("Sample");
const QString VoltSuffix = QStringLiteral(" [V]");

// The channel ids of the panel's header row ("Time [s]" or "Sample", then "<channel> [V]"), the
// last scaledColumns cells left out (the scaled columns, checked on their own); false when the
// row is not one.
bool panelColumns(const QStringList &cells, int scaledColumns, QVector<int> *ids)
{
    ids->clear();
    if (cells.size() < 2 + scaledColumns || (cells.first() != TimeColumn && cells.first() != SampleColumn))
        return false;
    for (int c = 1; c < cells.size() - scaledColumns; ++c) {
        const QString &cell = cells.at(c);
        const int id = cell.endsWith(VoltSuffix) ? channelId(cell.left(cell.size() - VoltSuffix.size())) : -1;
        if (id < 0 || ids->contains(id))
            return false;
        ids->append(id);
    }
    return true;
}

// The channel ids of another program's columns: a column named as one of the card's channels
// (with or without " [V]") is that channel, every other one the first channel not yet taken.
QVector<int> otherColumns(const QStringList &cells)
{
    QVector<int> ids(cells.size(), -1);
    QVector<bool> taken(zq7260fp_card::ChannelCount, false);
    for (int c = 0; c < cells.size(); ++c) {
        QString name = cells.at(c);
        if (name.endsWith(VoltSuffix))
            name.chop(VoltSuffix.size());
        const int id = channelId(name);
        if (id >= 0 && !taken[id]) {
            ids[c] = id;
            taken[id] = true;
        }
    }
    int next = 0;
    for (int &id : ids) {
        if (id >= 0)
            continue;
        while (taken[next])
            ++next;
        id = next;
        taken[next] = true;
    }
    return ids;
}

class Parser
{
public:
    Parser(const QByteArray &text, const QString &path, zq7260fp_daqRecord *record)
        : m_lines(text.constData(), text.constData() + text.size())
        , m_path(QDir::toNativeSeparators(path))
        , m_record(record)
    { }

    bool parse(QString *error);

private:
    bool fail(const QString &reason)
    {
        m_error = tr("The file %1 cannot be opened: line %2: %3.")
                      .arg(m_path)
                      .arg(m_line > 0 ? m_line : m_lines.number())
                      .arg(reason);
        return false;
    }
    bool headerField(const Line &line);
    bool scaleField(const QString &key, const QString &value);
    bool scaledColumns(const QStringList &cells);
    bool columns(const Line &line, bool *isData);
    bool rows(const Line *first);
    const char *row(const char *p, const char *end, int scan, qint64 capacity);
    // The end of the line at p, without its "\r".
    static const char *lineEnd(const char *p, const char *end)
    {
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *e = nl ? nl : end;
        return e > p && e[-1] == '\r' ? e - 1 : e;
    }
    bool badCell(const char *cell, const char *lineEnd, int column);

    Lines m_lines;
    QString m_path;
    zq7260fp_daqRecord *m_record;
    QString m_error;
    bool m_panelForm = false; // '#' lines came first
    bool m_xColumn = false;   // the first column is the panel's time or sample number
    bool m_timeColumn = false;
    bool m_triggerSet = false;
    bool m_intervalSet = false;
    int m_scansLine = 0; // the line of "# scans", 0 without one
    int m_line = 0;      // the line of the row being read, once the rows are read
    int m_scans = -1;
    int m_columns = 0;
    double m_x[2] = {0.0, 0.0}; // the first two times, for an interval no '#' line gave
    int m_channels = 0;         // the volts columns; the scaled columns after them are passed over
    // A scaled channel's "# <channel> scale [<unit>/V]" and "# <channel> offset [<unit>]" lines.
    struct ScaleLines
    {
        double scale = 0.0;
        double offset = 0.0;
        QString scaleUnit;
        QString offsetUnit;
        int line = 0; // the later of the two
        bool hasScale = false;
        bool hasOffset = false;
    };
    QMap<int, ScaleLines> m_scaleLines; // by channel id
    double *m_values = nullptr;
};

bool Parser::parse(QString *error)
{
    *m_record = zq7260fp_daqRecord();
    const bool done = [this] {
        Line line;
        bool header = false;
        while (m_lines.next(&line)) {
            // A byte-order mark, as some programs write one, is not part of the first cell.
            if (m_lines.number() == 1 && line.end - line.begin >= 3 && std::memcmp(line.begin, "\xEF\xBB\xBF", 3) == 0)
                line.begin += 3;
            if (line.empty() || *line.begin != '#') {
                header = true;
                break;
            }
            m_panelForm = true;
            if (!headerField(line))
                return false;
        }
        if (m_panelForm && (!header || (line.empty() && m_lines.onlyBlankLeft())))
            return fail(tr("there is no header row after the '#' lines"));
        if (!header || (line.empty() && m_lines.onlyBlankLeft())) {
            m_error = tr("The file %1 cannot be opened: it is empty.").arg(m_path);
            return false;
        }
        if (line.empty())
            return fail(tr("an empty line stands where the header row belongs"));
        bool isData = false;
        if (!columns(line, &isData))
            return false;
        return rows(isData ? &line : nullptr);
    }();
    if (!done) {
        *m_record = zq7260fp_daqRecord();
        if (error)
            *error = m_error;
    }
    return done;
}

bool Parser::headerField(const Line &line)
{
    const QString text = line.text().mid(1).trimmed();
    const int colon = text.indexOf(QLatin1String(": "));
    if (colon < 0)
        return true; // a remark: no setting
    const QString key = text.left(colon).trimmed();
    const QString value = text.mid(colon + 2).trimmed();
    zq7260fp_daqRecord &r = *m_record;

    const auto number = [&](double *out) {
        const QByteArray bytes = value.toLatin1();
        const char *end = bytes.constData() + bytes.size();
        const char *p = readNumber(bytes.constData(), end, out);
        if (!p || p != end || !std::isfinite(*out))
            return fail(tr("the %1 '%2' is not a number").arg(key, value));
        return true;
    };
    const auto integer = [&](int *out) {
        bool ok = false;
        const int n = value.toInt(&ok);
        if (!ok || n < 0)
            return fail(tr("the %1 '%2' is not a whole number").arg(key, value));
        *out = n;
        return true;
    };
    const auto named = [&](int count, QString (*textOf)(int), int *out) {
        const int index = indexOf(value, count, textOf);
        if (index < 0)
            return fail(tr("the %1 '%2' is none of the card's").arg(key, value));
        *out = index;
        return true;
    };

    if (key == QLatin1String("card")) {
        const QString maker = QStringLiteral("Zentrix ");
        r.model = value.startsWith(maker) ? value.mid(maker.size()) : value;
    } else if (key == QLatin1String("mode")) {
        r.demo = value == QLatin1String("demo");
    } else if (key == QLatin1String("descriptor")) {
        r.descriptor = value;
        r.demo = false;
    } else if (key == QLatin1String("card number")) {
        return integer(&r.cardNumber);
    } else if (key == QLatin1String("driver revision")) {
        r.driverRevision = value;
    } else if (key == QLatin1String("library revision")) {
        r.libRevision = value;
    } else if (key == QLatin1String("started")) {
        r.started = QDateTime::fromString(value, Qt::ISODateWithMs);
        if (!value.isEmpty() && !r.started.isValid())
            return fail(tr("the start '%1' is not a date and time").arg(value));
    } else if (key == QLatin1String("scans")) {
        m_scansLine = m_lines.number();
        return integer(&m_scans);
    } else if (key == QLatin1String("trigger source")) {
        m_triggerSet = true;
        return named(zq7260fp_card::TriggerSourceCount, zq7260fp_card::triggerSourceText, &r.triggerSource);
    } else if (key == QLatin1String("scan interval [s]")) {
        m_intervalSet = true;
        return number(&r.scanInterval);
    } else if (key == QLatin1String("conversion time [s]")) {
        return number(&r.conversionTime);
    } else if (key == QLatin1String("gain")) {
        return named(zq7260fp_card::GainCount, zq7260fp_card::gainText, &r.gain);
    } else if (key == QLatin1String("filter")) {
        return named(zq7260fp_card::FilterCount, zq7260fp_card::filterText, &r.filter);
    } else if (key == QLatin1String("reference [V]")) {
        return number(&r.vref);
    }
    return scaleField(key, value);
}

// "<channel> scale [<unit>/V]: <number>" and "<channel> offset [<unit>]: <number>", the
// scaling a scaled column was computed with; any other key is of a later panel, not needed here.
bool Parser::scaleField(const QString &key, const QString &value)
{
    if (!key.endsWith(QLatin1Char(']')))
        return true;
    const QString scaleMark = QStringLiteral(" scale [");
    const QString offsetMark = QStringLiteral(" offset [");
    const int scaleAt = key.lastIndexOf(scaleMark);
    const int offsetAt = key.lastIndexOf(offsetMark);
    const bool isScale = scaleAt > 0 && key.endsWith(QLatin1String("/V]"));
    if (!isScale && offsetAt <= 0)
        return true;
    const int at = isScale ? scaleAt : offsetAt;
    const int id = channelId(key.left(at));
    if (id < 0)
        return true;
    const int unitAt = at + (isScale ? scaleMark.size() : offsetMark.size());
    const QString unit = key.mid(unitAt, key.size() - unitAt - (isScale ? 3 : 1));
    const QByteArray bytes = value.toLatin1();
    const char *end = bytes.constData() + bytes.size();
    double number = 0.0;
    const char *p = readNumber(bytes.constData(), end, &number);
    if (!p || p != end || !std::isfinite(number))
        return fail(tr("the %1 '%2' is not a number").arg(key, value));
    ScaleLines &lines = m_scaleLines[id];
    if (isScale ? lines.hasScale : lines.hasOffset)
        return fail(tr("the %1 of %2 is given twice").arg(isScale ? tr("scale") : tr("offset"), key.left(at)));
    if (isScale) {
        lines.scale = number;
        lines.scaleUnit = unit;
        lines.hasScale = true;
    } else {
        lines.offset = number;
        lines.offsetUnit = unit;
        lines.hasOffset = true;
    }
    lines.line = m_lines.number();
    return true;
}

// The scaled columns at the end of the panel's header row: "<channel> [<unit>]" for each channel
// with scale and offset lines, in the order of the volts columns. The channels' scaling is
// restored from those lines; the columns' values are read as numbers and passed over, the volts
// being what the record keeps.
bool Parser::scaledColumns(const QStringList &cells)
{
    zq7260fp_daqRecord &r = *m_record;
    for (auto it = m_scaleLines.cbegin(); it != m_scaleLines.cend(); ++it) {
        const ScaleLines &lines = it.value();
        const QString name = zq7260fp_daqRecord::channelName(it.key());
        m_line = lines.line;
        if (!lines.hasScale || !lines.hasOffset)
            return fail(tr("%1 has a %2 line without its %3 line")
                            .arg(name, lines.hasScale ? tr("scale") : tr("offset"),
                                 lines.hasScale ? tr("offset") : tr("scale")));
        if (lines.scaleUnit != lines.offsetUnit)
            return fail(
                tr("the scale of %1 is in %2/V, its offset in %3").arg(name, lines.scaleUnit, lines.offsetUnit));
        if (!r.channels.contains(it.key()))
            return fail(tr("%1 has a scale but no column").arg(name));
        QString why;
        const std::optional<zq7260fp_channelScale> scale =
            zq7260fp_channelScale::make(lines.scale, lines.offset, lines.scaleUnit, &why);
        if (!scale) {
            if (why.endsWith(QLatin1Char('.')))
                why.chop(1);
            return fail(tr("the scaling of %1 cannot be used: %2").arg(name, why));
        }
        r.scales.set(it.key(), *scale);
    }
    m_line = 0;
    int column = 1 + r.channelCount();
    for (const int id : qAsConst(r.channels)) {
        if (!m_scaleLines.contains(id))
            continue;
        const QString expected = r.scales.of(id).label(zq7260fp_daqRecord::channelName(id));
        if (cells.at(column) != expected)
            return fail(tr("column %1 is \"%2\" where the scaled column \"%3\" belongs")
                            .arg(column + 1)
                            .arg(cells.at(column), expected));
        ++column;
    }
    return true;
}

bool Parser::columns(const Line &line, bool *isData)
{
    QStringList cells;
    if (!headerCells(line, &cells))
        return fail(tr("a quote of the header row is not closed"));
    QVector<int> ids;
    m_xColumn = panelColumns(cells, m_scaleLines.size(), &ids);
    if (m_xColumn) {
        m_timeColumn = cells.first() == TimeColumn;
        if (m_triggerSet && m_timeColumn != (m_record->triggerSource == 0))
            return fail(tr("the column '%1' does not go with the trigger source %2")
                            .arg(cells.first(), zq7260fp_card::triggerSourceText(m_record->triggerSource)));
        if (!m_triggerSet)
            m_record->triggerSource = m_timeColumn ? 0 : 2;
    } else {
        if (m_panelForm && !m_scaleLines.isEmpty())
            return fail(tr("the header row is not the panel's: \"Time [s]\" or \"Sample\", then \"<channel> [V]\" "
                           "for each channel, then \"<channel> [<unit>]\" for each scaled one"));
        if (m_panelForm)
            return fail(tr("the header row is not the panel's: \"Time [s]\" or \"Sample\", then \"<channel> [V]\" "
                           "for each channel"));
        // Another program's file, with a header row or straight away with numbers; its columns
        // are channels, its rows samples.
        *isData = std::all_of(cells.cbegin(), cells.cend(), [](const QString &cell) {
            const QByteArray bytes = cell.toLatin1();
            double value = 0.0;
            const char *end = bytes.constData() + bytes.size();
            return !cell.isEmpty() && readNumber(bytes.constData(), end, &value) == end;
        });
        if (cells.size() > zq7260fp_card::ChannelCount)
            return fail(tr("the file has %1 columns; the panel shows at most %2 channels")
                            .arg(cells.size())
                            .arg(zq7260fp_card::ChannelCount));
        ids = otherColumns(cells);
        m_record->triggerSource = 2; // samples, no time
    }
    m_record->channels = ids;
    m_columns = cells.size();
    m_channels = ids.size();
    return m_xColumn ? scaledColumns(cells) : true;
}

bool Parser::rows(const Line *first)
{
    zq7260fp_daqRecord &r = *m_record;
    const int channels = r.channelCount();
    // The rows are read straight from the text, each number's end telling the cell's end and the
    // line's, without finding the lines first.
    const char *p = first ? first->begin : m_lines.rest();
    const char *const end = m_lines.end();
    m_line = first ? m_lines.number() - 1 : m_lines.number();
    // Room for every row at once, by channel as the record holds them: a row takes two bytes a
    // column at least (a digit and a comma or the line end), so the text holds no more rows than
    // that, and no more than the values an acquisition may have. Left uninitialised: the pages
    // the rows do not reach are never touched.
    const qint64 mostValues = zq7260fp_csvReader::MaxValues;
    const qint64 capacity = std::min<qint64>((end - p) / (2 * m_columns) + 1, mostValues / channels);
    const std::unique_ptr<double[]> store(new double[size_t(capacity * channels)]);
    m_values = store.get();

    int scans = 0;
    while (p < end) {
        ++m_line;
        if (*p == '\n' || *p == '\r') {
            const char *lineEnd = *p == '\r' && p + 1 < end && p[1] == '\n' ? p + 2 : p + 1;
            if (*p == '\n' || lineEnd == p + 2 || lineEnd == end) {
                if (std::all_of(p, end, [](char c) { return c == '\n' || c == '\r' || c == ' ' || c == '\t'; }))
                    break;
                return fail(tr("the line is empty"));
            }
        }
        if (scans == capacity)
            return fail(tr("the file holds more than %1 values, more than the panel opens").arg(mostValues));
        p = row(p, end, scans++, capacity);
        if (!p)
            return false;
    }
    if (scans == 0)
        return fail(tr("no row of values follows the header row"));
    if (m_scansLine > 0 && m_scans != scans) {
        m_error = tr("The file %1 cannot be opened: line %2: it says %3 scans, and the file has %4.")
                      .arg(m_path)
                      .arg(m_scansLine)
                      .arg(m_scans)
                      .arg(scans);
        return false;
    }
    r.values.resize(scans * channels);
    for (int k = 0; k < channels; ++k)
        std::memcpy(r.values.data() + qint64(k) * scans, m_values + k * capacity, sizeof(double) * size_t(scans));
    m_values = nullptr;
    r.scans = scans;
    r.scansAsked = scans;
    if (m_timeColumn && !m_intervalSet && scans > 1)
        r.scanInterval = m_x[1] - m_x[0];
    return true;
}

// The row at p: its numbers kept as scan; where the next line begins, or null when the row is
// not one of the file's (m_error says why).
inline const char *Parser::row(const char *p, const char *end, int scan, qint64 capacity)
{
    const int first = m_xColumn ? 1 : 0;
    const char *const lineBegin = p;
    for (int c = 0; c < m_columns; ++c) {
        double value;
        const char *q = readNumber(p, end, &value);
        if (!q || !std::isfinite(value)) {
            badCell(p, lineEnd(p, end), c);
            return nullptr;
        }
        if (c >= first && c - first < m_channels)
            m_values[(c - first) * capacity + scan] = value;
        else if (scan < 2)
            m_x[scan] = value;
        const char next = q < end ? *q : '\n';
        if (next == ',') {
            if (c + 1 == m_columns) {
                const char *e = lineEnd(lineBegin, end);
                const int cells = 1 + int(std::count(lineBegin, e, ','));
                fail(tr("the row has %1 cells, the header row %2").arg(cells).arg(m_columns));
                return nullptr;
            }
            p = q + 1;
            continue;
        }
        const bool atLineEnd = next == '\n' || (next == '\r' && (q + 1 == end || q[1] == '\n'));
        if (!atLineEnd) {
            badCell(p, lineEnd(p, end), c);
            return nullptr;
        }
        if (c + 1 < m_columns) {
            fail(tr("the row has %1 cells, the header row %2").arg(c + 1).arg(m_columns));
            return nullptr;
        }
        if (q == end)
            return end;
        return q + (next == '\r' && q + 1 < end ? 2 : 1);
    }
    return end; // not reached: there is a column
}

bool Parser::badCell(const char *cell, const char *lineEnd, int column)
{
    const char *end = static_cast<const char *>(std::memchr(cell, ',', size_t(lineEnd - cell)));
    QString text = QString::fromUtf8(cell, int((end ? end : lineEnd) - cell)).trimmed();
    if (text.size() > 40)
        text = text.left(40) + QStringLiteral("...");
    if (text.isEmpty())
        return fail(tr("column %1 holds no number").arg(column + 1));
    return fail(tr("column %1: '%2' is not a finite number").arg(column + 1).arg(text));
}

QString typeText(zq_regularFile::Type type)
{
    switch (type) {
    case zq_regularFile::Folder:
        return tr("a folder");
    case zq_regularFile::Fifo:
        return tr("a FIFO");
    case zq_regularFile::Device:
        return tr("a device");
    case zq_regularFile::Socket:
        return tr("a socket");
    case zq_regularFile::File:
    case zq_regularFile::Other:
        break;
    }
    return tr("something else");
}

} // namespace

bool zq7260fp_csvReader::parse(const QByteArray &text, const QString &path, zq7260fp_daqRecord *record, QString *error)
{
    Parser parser(text, path, record);
    return parser.parse(error);
}

bool zq7260fp_csvReader::read(const QString &path, zq7260fp_daqRecord *record, QString *error)
{
    *record = zq7260fp_daqRecord();
    const zq_regularFile file = zq_regularFile::read(path, MaxFileBytes, zq_regularFile::FollowLinks);
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = tr("The file %1 cannot be opened: %2.").arg(QDir::toNativeSeparators(path), reason);
        return false;
    };
    switch (file.state) {
    case zq_regularFile::Read:
        return parse(file.content, path, record, error);
    case zq_regularFile::Missing:
        return fail(file.errorText());
    case zq_regularFile::Link:
        return fail(tr("it is a link"));
    case zq_regularFile::NotRegular:
        return fail(tr("it is %1, not a regular file").arg(typeText(file.type)));
    case zq_regularFile::TooLarge:
        return fail(tr("it is larger than %1 MiB").arg(MaxFileBytes >> 20));
    case zq_regularFile::Failed:
        break;
    }
    return fail(file.errorText());
}
