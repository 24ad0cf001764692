/*
 * Reads a setup from a YAML text, a saved CSV file's header or an HDF5 recording's attribute, and
 * writes one back as YAML. read() picks the format by suffix and first bytes and hands the text to
 * parse() or parseCsv(), which call readYaml() or readCsv() through run(). Those readers throw a
 * Fault at the first value they refuse, and run() turns it into one "name:line:column: reason"
 * message, so the caller's setup is replaced only when the whole text has passed. The keys that
 * yaml() writes must stay the ones readYaml() knows, or a saved setup could not be opened again.
 */
#include "zq7260fp_setupFile.h"

#include "zq7260fp_card.h"
#include "zq7260fp_daqGrid.h"
#include "zq7260fp_daqRecord.h"
#include "zq7260fp_export.h"

#include "zq_regularFile.h"

#include <hdf5.h>
#include <yaml-cpp/yaml.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace {

// A place in a text, both counted from 1.
struct Place
{
    // The default, 1:1, also serves for faults that concern the file as a whole, such as an empty
    // text or a file that cannot be opened.
    int line = 1;
    int column = 1;
};

// The first fault of a text, thrown by the readers below and caught where the text is read.
struct Fault
{
    Place place;
    QString reason;
};

// Ends the reading at once. The readers count on it not returning: they go on after a check as if
// the value were good, without an else.
[[noreturn]] void fail(Place place, const QString &reason)
{
    throw Fault{place, reason};
}

// A text of the file in quotes, on one line: a line break or another control character is
// written as an escape, and a long text is cut with an ellipsis, so that a fault stays one line.
QString quoted(const QString &text)
{
    // Counted on the shown text, escapes included, so an escape that starts just below the limit
    // may carry the text a few characters past 60 before the ellipsis.
    constexpr int MaxShown = 60;
    QString shown;
    for (const QChar c : text) {
        if (shown.size() >= MaxShown) {
            shown += QChar(0x2026);
            break;
        }
        if (c == QLatin1Char('\n'))
            shown += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            shown += QLatin1String("\\r");
        else if (c == QLatin1Char('\t'))
            shown += QLatin1String("\\t");
        else if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

// The exporter's number format, used both for the figures in messages and for the values that
// yaml() writes.
QString number(double value)
{
    return zq7260fp_export::number(value);
}

// The table has no end mark, so count must be its exact length.
QStringList tableTexts(const char *const *table, int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts.append(QString::fromLatin1(table[i]));
    return texts;
}

// Joins the choices for a message: "1 KHz", "100 Hz", "10 Hz" become "1 KHz, 100 Hz or 10 Hz". One
// text stands alone, and an empty list gives an empty text, which also keeps last() from being
// called on it.
QString orList(const QStringList &texts)
{
    if (texts.size() < 2)
        return texts.join(QString());
    return texts.mid(0, texts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") + texts.last();
}

// The checks of the values, shared by the setup file and the CSV header: each returns why the
// value is refused, or nothing.

int channelId(const QString &name)
{
    // The match is exact, case and space included: "Ch 3" is found, "ch 3" and "Ch3" give -1,
    // which each caller must test before using the id.
    for (int id = 0; id < zq7260fp_card::ChannelCount; ++id) {
        if (name == QLatin1String(zq7260fp_card::channelNames[id]))
            return id;
    }
    return -1;
}

QString unknownChannel(const QString &name)
{
    // The range of names is spelled out in this text, so a change of the card's channel table has
    // to be made here too.
    return QStringLiteral("%1 is not a channel (Ch 1 .. Ch 24, Gnd, Vref)").arg(quoted(name));
}

int gainIndex(int factor)
{
    // Works on the factor, not the index: a file says 100, and its place in the table of 1, 10,
    // 100, 1000, which is 2, is what a setup keeps. Any other factor gives -1.
    const int *end = zq7260fp_card::gainFactors + zq7260fp_card::GainCount;
    const int *found = std::find(zq7260fp_card::gainFactors, end, factor);
    return found == end ? -1 : int(found - zq7260fp_card::gainFactors);
}

QString gainRefusal(const QString &text)
{
    // The factors are fixed words here, unlike the filter and trigger texts below, which are built
    // from the card's tables.
    return QStringLiteral("gain %1 is not one of the front end's: 1, 10, 100 or 1000").arg(text);
}

QString filterRefusal(const QString &text)
{
    return QStringLiteral("filter %1 is not one of the front end's: %2")
        .arg(quoted(text), orList(tableTexts(zq7260fp_card::filterNames, zq7260fp_card::FilterCount)));
}

QString triggerRefusal(const QString &text)
{
    return QStringLiteral("trigger source %1 is not one of the card's: %2")
        .arg(quoted(text), orList(tableTexts(zq7260fp_card::triggerSourceNames, zq7260fp_card::TriggerSourceCount)));
}

// The most scans the acquisition dialog allows for channels: the card's largest FIFO and the
// panel's read buffer.
int scanLimit(int channels)
{
    // Both bounds depend on the number of channels and the smaller one counts, so a reader must
    // know the channels before it can judge the scans.
    return qMin(zq7260fp_daqGrid::scansMaximum(16382, channels), zq7260fp_daqRecord::maxScans(channels));
}

QString scansRefusal(qint64 scans, int channels)
{
    // The count comes in as 64 bits and is compared before it is narrowed: a value that passes
    // lies in 1 .. limit, with limit an int, so the readers can cast it to int without loss.
    const int limit = scanLimit(channels);
    if (scans >= 1 && scans <= limit)
        return QString();
    return QStringLiteral("scans %1 is outside 1 .. %2, what the card holds with %3 channel%4")
        .arg(scans)
        .arg(limit)
        .arg(channels)
        .arg(channels == 1 ? QString() : QStringLiteral("s"));
}

QString timeRefusal(const char *what, double seconds, double minimum, double maximum)
{
    // Both ends belong to the range. Because the test asks for what is good, a NaN, which compares
    // false with everything, would be refused too.
    if (seconds >= minimum && seconds <= maximum)
        return QString();
    return QStringLiteral("%1 %2 s is outside %3 s .. %4 s")
        .arg(QLatin1String(what), number(seconds), number(minimum), number(maximum));
}

QString intervalRefusal(double seconds)
{
    return timeRefusal("scan interval", seconds, zq7260fp_daqGrid::ScanIntervalMin, zq7260fp_daqGrid::ScanIntervalMax);
}

QString conversionRefusal(double seconds)
{
    return timeRefusal("conversion time", seconds, zq7260fp_daqGrid::ConvTimeMin, zq7260fp_daqGrid::ConvTimeMax);
}

QString outputTriggerRefusal(int line)
{
    // The line is counted from 1, as the message shows it; both readers pass their index plus one.
    return QStringLiteral("output trigger %1 is on, but the panel keeps the output triggers off").arg(line);
}

// Where a text's byte at offset lies.
Place placeAt(const QByteArray &text, int offset)
{
    // Columns count characters, not bytes: the continuation bytes of a UTF-8 character (binary
    // 10xxxxxx) are skipped. In "x", line break, "é", "z", the byte of "z" is at offset 4; the two
    // bytes of "é" move the column once, so the place is 2:2.
    Place place;
    for (int i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++place.line;
            place.column = 1;
        } else if ((uchar(text[i]) & 0xC0) != 0x80) {
            ++place.column;
        }
    }
    return place;
}

// A text holds no NUL and no byte that is not UTF-8.
void checkText(const QByteArray &text)
{
    // Looked for on its own, because a NUL is valid UTF-8 and would pass the round trip below
    // unnoticed.
    const int nul = text.indexOf('\0');
    if (nul >= 0)
        fail(placeAt(text, nul), QStringLiteral("byte 0x00: this is not a text file"));
    // The conversion replaces what it cannot read: the round trip differs from there on.
    const QByteArray back = QString::fromUtf8(text).toUtf8();
    // For the bytes 61 62 FF the round trip gives 61 62 EF BF BD, the replacement character, so
    // the two first differ at offset 2 and the message names byte 0xff there.
    if (back != text) {
        int i = 0;
        while (i < text.size() && i < back.size() && text[i] == back[i])
            ++i;
        fail(placeAt(text, i), QStringLiteral("byte 0x%1 is not part of UTF-8 text (is this a text file?)")
                                   .arg(uint(uchar(text[i])), 2, 16, QLatin1Char('0')));
    }
}

// The setup file's reader, over yaml-cpp's tree.

Place placeOf(const YAML::Node &node)
{
    // yaml-cpp counts lines and columns from 0, a Place from 1. A node without a mark is reported
    // at 1:1.
    const YAML::Mark mark = node.Mark();
    return mark.is_null() ? Place{} : Place{mark.line + 1, mark.column + 1};
}

QString scalarText(const YAML::Node &node)
{
    return QString::fromStdString(node.Scalar());
}

// What a value is, for a refusal of its type.
QString kind(const YAML::Node &node)
{
    // A key written with no value after it is a null node, so "gain:" alone reads "gain must be a
    // whole number, not nothing".
    if (node.IsMap())
        return QStringLiteral("a map");
    if (node.IsSequence())
        return QStringLiteral("a list");
    if (node.IsNull())
        return QStringLiteral("nothing");
    return quoted(scalarText(node));
}

[[noreturn]] void wrongType(const YAML::Node &node, const QString &key, const QString &expected)
{
    // The place is that of the value, not of its key, so the message points at what has to be
    // changed.
    fail(placeOf(node), QStringLiteral("%1 must be %2, not %3").arg(key, expected, kind(node)));
}

// A map's keys are texts, each once, and known.
void checkKeys(const YAML::Node &map, const QStringList &known, const QString &what)
{
    // yaml-cpp keeps a repeated key as a second pair, and a lookup by name would quietly take just
    // one of them. The keys are therefore walked in the order of the file, and the second one is
    // refused.
    QStringList seen;
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (!it->first.IsScalar())
            fail(placeOf(it->first), QStringLiteral("a key in %1 must be a text").arg(what));
        const QString key = scalarText(it->first);
        if (seen.contains(key))
            fail(placeOf(it->first), QStringLiteral("key %1 appears twice in %2").arg(quoted(key), what));
        seen.append(key);
        // Unknown keys are refused instead of skipped, so a misspelt optional key such as
        // "reference_v" does not silently leave its value unset.
        if (!known.contains(key))
            fail(placeOf(it->first),
                 QStringLiteral("unknown key %1 in %2 (known keys: %3)")
                     .arg(quoted(key), what,
                          known.isEmpty() ? QStringLiteral("none") : known.join(QStringLiteral(", "))));
    }
}

YAML::Node required(const YAML::Node &map, const char *key, const QString &what)
{
    // A lookup of a missing key gives a node that tests false; reading a value from it would throw
    // yaml-cpp's own exception. The fault is placed at the start of the map, as the key itself has
    // no place.
    const YAML::Node node = map[key];
    if (!node)
        fail(placeOf(map), QStringLiteral("%1 has no key %2").arg(what, quoted(QLatin1String(key))));
    return node;
}

// Fetches one named part of the top level and checks its shape and keys before any value is read,
// so the section readers can look up keys without testing for a map again.
YAML::Node section(const YAML::Node &map, const char *key, const QStringList &known)
{
    const YAML::Node node = required(map, key, QStringLiteral("the setup"));
    if (!node.IsMap())
        wrongType(node, QLatin1String(key), QStringLiteral("a map"));
    checkKeys(node, known, QLatin1String(key));
    return node;
}

// A value written without quotes: quotes make a number or a switch a text.
bool plain(const YAML::Node &node)
{
    // yaml-cpp gives an unquoted scalar without a tag of its own the tag "?", and a quoted one
    // "!". So 100 passes as a number, while "100" in quotes is refused as a text.
    return node.IsScalar() && node.Tag() == "?";
}

qint64 integer(const YAML::Node &node, const QString &key)
{
    // Read as 64 bits so that a caller can judge a large number by its own range. A fraction such
    // as 1.5 does not decode and is refused as a wrong type.
    long long value = 0;
    if (!plain(node) || !YAML::convert<long long>::decode(node, value))
        wrongType(node, key, QStringLiteral("a whole number"));
    return value;
}

double real(const YAML::Node &node, const QString &key, const QString &what)
{
    double value = 0;
    // YAML has spellings for infinity and not-a-number that decode to a double without error, so
    // they are turned away here. Every number read through real() is therefore finite.
    if (!plain(node) || !YAML::convert<double>::decode(node, value) || !std::isfinite(value))
        wrongType(node, key, what);
    return value;
}

bool onOff(const YAML::Node &node, const QString &key)
{
    bool value = false;
    // yaml-cpp takes true/false and yes/no as well as on/off, so all of these are accepted, though
    // the message names just the pair that yaml() writes.
    if (!plain(node) || !YAML::convert<bool>::decode(node, value))
        wrongType(node, key, QStringLiteral("on or off"));
    return value;
}

QString name(const YAML::Node &node, const QString &key)
{
    // Quotes are allowed here, unlike for numbers and switches: Ch 1 and "Ch 1" mean the same
    // channel.
    if (!node.IsScalar())
        wrongType(node, key, QStringLiteral("a name"));
    return scalarText(node);
}

void checkList(const YAML::Node &node, const QString &key)
{
    if (!node.IsSequence())
        wrongType(node, key, QStringLiteral("a list"));
}

// Channel names, each once, in the order written.
QVector<int> channelList(const YAML::Node &node, const QString &key)
{
    // An empty list passes and gives no ids. That suits the hidden channels; the acquired channels
    // are tested for it by readAcquisition().
    checkList(node, key);
    QVector<int> ids;
    for (const YAML::Node &item : node) {
        const QString channel = name(item, key);
        const int id = channelId(channel);
        if (id < 0)
            fail(placeOf(item), unknownChannel(channel));
        // Compared by id after the name is resolved, and reported at the second mention.
        if (ids.contains(id))
            fail(placeOf(item), QStringLiteral("%1 appears twice in %2").arg(channel, key));
        ids.append(id);
    }
    return ids;
}

int tableIndex(const QString &value, const char *const *table, int count)
{
    for (int i = 0; i < count; ++i) {
        if (value == QLatin1String(table[i]))
            return i;
    }
    return -1;
}

zq7260fp_setup::FrontEnd readFrontEnd(const YAML::Node &map)
{
    zq7260fp_setup::FrontEnd frontEnd;
    const YAML::Node gain = required(map, "gain", QStringLiteral("front_end"));
    // The value is bounded before the cast to int, since a plain cast could wrap to a valid
    // factor: 4294967306 is 2^32 + 10 and would become 10. Here it becomes 1048576, which is no
    // gain, as -1 is none, and the message shows the text as written.
    frontEnd.gain = gainIndex(int(qBound<qint64>(-1, integer(gain, QStringLiteral("gain")), 1 << 20)));
    if (frontEnd.gain < 0)
        fail(placeOf(gain), gainRefusal(scalarText(gain)));
    const YAML::Node filter = required(map, "filter", QStringLiteral("front_end"));
    // The setup keeps the index, the file the name, so a file stays readable by a person and does
    // not depend on the order of the card's table.
    frontEnd.filter =
        tableIndex(name(filter, QStringLiteral("filter")), zq7260fp_card::filterNames, zq7260fp_card::FilterCount);
    if (frontEnd.filter < 0)
        fail(placeOf(filter), filterRefusal(scalarText(filter)));
    frontEnd.detection = onOff(required(map, "open_thermocouple_detection", QStringLiteral("front_end")),
                               QStringLiteral("open_thermocouple_detection"));
    return frontEnd;
}

zq7260fp_setup::Acquisition readAcquisition(const YAML::Node &map)
{
    const QString what = QStringLiteral("acquisition");
    zq7260fp_setup::Acquisition acquisition;
    const YAML::Node channels = required(map, "channels", what);
    acquisition.channels = channelList(channels, QStringLiteral("channels"));
    // Tested before the scans, whose limit is worked out for the number of channels.
    if (acquisition.channels.isEmpty())
        fail(placeOf(channels), QStringLiteral("channels: at least one channel must be selected"));
    // Out of order is refused, not sorted, so that the file shows the order the card really uses.
    // Equal neighbours cannot occur, as channelList() has refused duplicates. For [Ch 1, Ch 5, Ch
    // 3] the fault is placed at Ch 3 and says "Ch 3 after Ch 5".
    for (int k = 1; k < acquisition.channels.size(); ++k) {
        if (acquisition.channels[k] < acquisition.channels[k - 1])
            fail(placeOf(channels[k]), QStringLiteral("channels: %1 after %2; the card acquires its channels in "
                                                      "the order Ch 1 .. Ch 24, Gnd, Vref")
                                           .arg(zq7260fp_card::channelName(acquisition.channels[k]),
                                                zq7260fp_card::channelName(acquisition.channels[k - 1])));
    }
    const YAML::Node scans = required(map, "scans", what);
    const qint64 scanCount = integer(scans, QStringLiteral("scans"));
    // Needs the final channel list from above: the same count of scans can be fine for one channel
    // and too many for several.
    const QString scansWrong = scansRefusal(scanCount, acquisition.channels.size());
    if (!scansWrong.isEmpty())
        fail(placeOf(scans), scansWrong);
    acquisition.scans = int(scanCount);

    const YAML::Node trigger = required(map, "trigger_source", what);
    acquisition.triggerSource = tableIndex(name(trigger, QStringLiteral("trigger_source")),
                                           zq7260fp_card::triggerSourceNames, zq7260fp_card::TriggerSourceCount);
    if (acquisition.triggerSource < 0)
        fail(placeOf(trigger), triggerRefusal(scalarText(trigger)));

    const YAML::Node interval = required(map, "scan_interval_s", what);
    acquisition.scanInterval = real(interval, QStringLiteral("scan_interval_s"), QStringLiteral("a number of seconds"));
    if (!intervalRefusal(acquisition.scanInterval).isEmpty())
        fail(placeOf(interval), intervalRefusal(acquisition.scanInterval));
    const YAML::Node conversion = required(map, "conversion_time_s", what);
    acquisition.conversionTime =
        real(conversion, QStringLiteral("conversion_time_s"), QStringLiteral("a number of seconds"));
    if (!conversionRefusal(acquisition.conversionTime).isEmpty())
        fail(placeOf(conversion), conversionRefusal(acquisition.conversionTime));
    // The one key of this section that may be missing. The optional then stays empty, which means
    // that the reference output is left as it is, not that it is set to 0 V.
    if (const YAML::Node reference = map["reference_V"])
        acquisition.reference = real(reference, QStringLiteral("reference_V"), QStringLiteral("a number of volts"));

    const YAML::Node triggers = required(map, "output_triggers", what);
    checkList(triggers, QStringLiteral("output_triggers"));
    // The length is settled first, so each index in the loop below has an entry.
    if (triggers.size() != size_t(zq7260fp_setup::OutputTriggerCount))
        fail(placeOf(triggers), QStringLiteral("output_triggers must list the card's %1 lines, not %2")
                                    .arg(zq7260fp_setup::OutputTriggerCount)
                                    .arg(triggers.size()));
    for (int line = 0; line < zq7260fp_setup::OutputTriggerCount; ++line) {
        const YAML::Node item = triggers[line];
        acquisition.outputTriggers[size_t(line)] = onOff(item, QStringLiteral("output_triggers"));
        // Any line that is on ends the reading, so a setup that comes out of here has all of them
        // off. The list is still asked for, and "on" is named as a fault instead of being ignored.
        if (acquisition.outputTriggers[size_t(line)])
            fail(placeOf(item), outputTriggerRefusal(line + 1));
    }
    return acquisition;
}

zq7260fp_setup::Range readRange(const YAML::Node &node, const QString &key)
{
    checkList(node, key);
    if (node.size() != 2)
        fail(placeOf(node), QStringLiteral("%1 must be [from, to], two numbers").arg(key));
    zq7260fp_setup::Range range;
    range.min = real(node[0], key, QStringLiteral("a number"));
    range.max = real(node[1], key, QStringLiteral("a number"));
    // Equal ends are refused as well, since an axis needs some width: [0, 0] fails, [0, 1] passes.
    if (!(range.min < range.max))
        fail(placeOf(node), QStringLiteral("%1 must run from a lower to a higher value, not from %2 to %3")
                                .arg(key, number(range.min), number(range.max)));
    return range;
}

zq7260fp_setup::View readView(const YAML::Node &map)
{
    const QString what = QStringLiteral("view");
    zq7260fp_setup::View view;
    view.hiddenChannels = channelList(required(map, "hidden_channels", what), QStringLiteral("hidden_channels"));
    // The order has no meaning for hidden curves, so any order is accepted here, unlike for the
    // acquired channels, and brought to the ascending one that a View keeps.
    std::sort(view.hiddenChannels.begin(), view.hiddenChannels.end());
    view.autoscale = onOff(required(map, "autoscale", what), QStringLiteral("autoscale"));
    view.x = readRange(required(map, "x_range", what), QStringLiteral("x_range"));
    view.y = readRange(required(map, "y_range", what), QStringLiteral("y_range"));
    const YAML::Node cursors = required(map, "cursors", what);
    checkList(cursors, QStringLiteral("cursors"));
    // Both entries must be written, even when no cursor is placed: [null, null]. This also covers
    // the indexing in the loop.
    if (cursors.size() != view.cursors.size())
        fail(placeOf(cursors), QStringLiteral("cursors must be [cursor 1, cursor 2], each a number or null"));
    for (size_t c = 0; c < view.cursors.size(); ++c) {
        const YAML::Node item = cursors[c];
        // A null leaves the optional empty, which means not placed; 0 is a cursor at x = 0.
        if (!item.IsNull())
            view.cursors[c] = real(item, QStringLiteral("cursors"), QStringLiteral("a number or null"));
    }
    return view;
}

// By channel name, what a channel carries beyond taking part in the acquisition.
void readChannelSettings(const YAML::Node &map, zq7260fp_setup *setup)
{
    if (!map.IsMap())
        wrongType(map, QStringLiteral("channel_settings"), QStringLiteral("a map of channel names"));
    // With the card's names as the known keys, each key left is a real channel and occurs once.
    // The insert at the end relies on this: channelId() cannot give -1 there, and no entry
    // replaces another.
    checkKeys(map, tableTexts(zq7260fp_card::channelNames, zq7260fp_card::ChannelCount),
              QStringLiteral("channel_settings"));
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QString channel = scalarText(it->first);
        const YAML::Node entry = it->second;
        if (!entry.IsMap())
            wrongType(entry, channel, QStringLiteral("a map"));
        checkKeys(entry, {QStringLiteral("scale"), QStringLiteral("offset"), QStringLiteral("unit")},
                  QStringLiteral("the settings of %1").arg(channel));
        // The scaling's parts, each checked at its place; what is left out is volts as they are.
        const zq7260fp_channelScale volts;
        // Start from the default scaling, so an entry may name just some of the parts. An entry of
        // {} ends up as plain volts, which is how yaml() writes an identity scale.
        double scale = volts.scale();
        double offset = volts.offset();
        QString unit = volts.unit();
        // Fits a full sentence from channelScale into a message after the channel's name: the
        // closing full stop goes and the first letter becomes small, so "The unit is long." would
        // read "Ch 3: the unit is long". It ends in fail(), so it does not return to the checks
        // below.
        const auto refuse = [&channel](const YAML::Node &node, QString reason) {
            if (reason.endsWith(QLatin1Char('.')))
                reason.chop(1);
            fail(placeOf(node), QStringLiteral("%1: %2").arg(channel, reason.left(1).toLower() + reason.mid(1)));
        };
        if (const YAML::Node node = entry["scale"]) {
            scale = real(node, QStringLiteral("scale"), QStringLiteral("a number of units per volt"));
            // Checked with the other two parts at their defaults, so a refusal can only come from
            // this part and the fault can be placed at its node. Offset and unit are done the same
            // way.
            const QString wrong = zq7260fp_channelScale::check(scale, volts.offset(), volts.unit());
            if (!wrong.isEmpty())
                refuse(node, wrong);
        }
        if (const YAML::Node node = entry["offset"]) {
            offset = real(node, QStringLiteral("offset"), QStringLiteral("a number of units"));
            const QString wrong = zq7260fp_channelScale::check(volts.scale(), offset, volts.unit());
            if (!wrong.isEmpty())
                refuse(node, wrong);
        }
        if (const YAML::Node node = entry["unit"]) {
            if (!node.IsScalar())
                wrongType(node, QStringLiteral("unit"), QStringLiteral("a text"));
            // Taken as text whether quoted or not, so a unit that looks like a number is still a
            // unit.
            unit = scalarText(node);
            const QString wrong = zq7260fp_channelScale::check(volts.scale(), volts.offset(), unit);
            if (!wrong.isEmpty())
                refuse(node, wrong);
        }
        zq7260fp_setup::Channel settings;
        // The dereference counts on make() accepting parts that each passed check() next to the
        // defaults. A rule in channelScale that ties two parts together would need a check of its
        // own before this line.
        settings.scale = *zq7260fp_channelScale::make(scale, offset, unit);
        setup->channelSettings.insert(channelId(channel), settings);
    }
}

zq7260fp_setup readYaml(const QByteArray &text)
{
    // Comes before the parser, so a binary file is named as such instead of giving an odd syntax
    // error.
    checkText(text);
    YAML::Node root;
    try {
        // Syntax errors are caught here to get their own wording. The size is passed along, so the
        // text need not end in a NUL.
        root = YAML::Load(std::string(text.constData(), size_t(text.size())));
    } catch (const YAML::ParserException &e) {
        fail(Place{e.mark.line + 1, e.mark.column + 1},
             QStringLiteral("syntax error: %1").arg(QString::fromStdString(e.msg)));
    }
    // A text that holds nothing but comments or blank lines also loads as a null node and ends
    // here.
    if (!root.IsDefined() || root.IsNull())
        fail(Place{}, QStringLiteral("the file is empty: it holds no setup"));
    if (!root.IsMap())
        fail(placeOf(root), QStringLiteral("a setup is a map of sections (version, front_end, acquisition, view)"));

    // The version first: a later layout may have keys that this one does not know.
    const YAML::Node version = required(root, "version", QStringLiteral("the setup"));
    const qint64 v = integer(version, QStringLiteral("version"));
    if (v > zq7260fp_setup::Version)
        fail(placeOf(version), QStringLiteral("version %1 is newer than this panel reads (version %2)")
                                   .arg(v)
                                   .arg(zq7260fp_setup::Version));
    if (v < 1)
        fail(placeOf(version), QStringLiteral("version %1 is not a setup's version (1 is)").arg(v));
    // Runs over the top level only; section() and readChannelSettings() check the keys further
    // down. A new section must be added to this list as well as read below.
    checkKeys(root,
              {QStringLiteral("version"), QStringLiteral("front_end"), QStringLiteral("acquisition"),
               QStringLiteral("view"), QStringLiteral("channel_settings")},
              QStringLiteral("the setup"));

    zq7260fp_setup setup;
    setup.frontEnd = readFrontEnd(
        section(root, "front_end",
                {QStringLiteral("gain"), QStringLiteral("filter"), QStringLiteral("open_thermocouple_detection")}));
    setup.acquisition =
        readAcquisition(section(root, "acquisition",
                                {QStringLiteral("channels"), QStringLiteral("scans"), QStringLiteral("trigger_source"),
                                 QStringLiteral("scan_interval_s"), QStringLiteral("conversion_time_s"),
                                 QStringLiteral("reference_V"), QStringLiteral("output_triggers")}));
    // A setup without a view is complete: the optional stays empty and the plot keeps its look.
    // Once the section is there, though, all of its keys are required.
    if (root["view"]) {
        setup.view =
            readView(section(root, "view",
                             {QStringLiteral("hidden_channels"), QStringLiteral("autoscale"), QStringLiteral("x_range"),
                              QStringLiteral("y_range"), QStringLiteral("cursors")}));
    }
    // Optional too. Without it the map stays empty and holdsChannelSettings keeps its default of
    // true, so the setup says that every channel is plain volts.
    if (const YAML::Node channels = root["channel_settings"])
        readChannelSettings(channels, &setup);
    return setup;
}

// The CSV file's header: "# key: value" lines, then the column names.
zq7260fp_setup readCsv(const QByteArray &text)
{
    // The line number is kept next to the value, because the values are checked later, in an order
    // of their own, and a fault must still point at its line. Of two lines with the same key the
    // later one stays.
    QMap<QString, QPair<QString, int>> fields; // key: value, line
    int line = 0;
    int at = 0;
    QByteArray columns;
    while (at < text.size()) {
        // The last line may lack its line break; it then runs to the end of the text, and at = end
        // + 1 ends the loop.
        int end = text.indexOf('\n', at);
        if (end < 0)
            end = text.size();
        QByteArray row = text.mid(at, end - at);
        ++line;
        at = end + 1;
        if (row.endsWith('\r'))
            row.chop(1);
        // The first line without '#' is the row of column names. The loop stops there, so the
        // measured values below it are not looked at.
        if (!row.startsWith('#')) {
            columns = row;
            break;
        }
        checkText(row);
        const QString content = QString::fromUtf8(row.mid(1)).trimmed();
        // The first ": " divides key from value, so a value may hold another one. Trimming has
        // already turned "gain: " with nothing after it into "gain:", which is why an empty value
        // is recognised by the closing colon below. A '#' line of neither form is passed over.
        const int colon = content.indexOf(QLatin1String(": "));
        if (colon > 0)
            fields.insert(content.left(colon), {content.mid(colon + 2).trimmed(), line});
        else if (content.endsWith(QLatin1Char(':')))
            fields.insert(content.left(content.size() - 1), {QString(), line});
    }
    // Reached when the text ends within its '#' lines and also when the first line after them is
    // blank.
    if (columns.isEmpty())
        fail(Place{line + 1, 1}, QStringLiteral("the file has no column names after its '#' lines: it is not a CSV "
                                                "file the panel saved"));
    // The loop left line at the row of column names. It serves as the place for faults in a column
    // and for header lines that are missing, since those have no line of their own.
    const int columnsLine = line;
    if (!fields.contains(QStringLiteral("card")))
        fail(Place{1, 1}, QStringLiteral("the file has no \"# card:\" line: it is not a CSV file the panel saved"));

    // Every header line that is read goes through here, so a missing one is always a fault with
    // its key named; a CSV header has no optional entries among them.
    const auto field = [&](const char *key) {
        const QString name = QLatin1String(key);
        if (!fields.contains(name))
            fail(Place{columnsLine, 1},
                 QStringLiteral("the header has no \"# %1:\" line (a file of an older panel lacks it)").arg(name));
        return fields.value(name);
    };
    // Only the line of a value is known, so the column is given as 1.
    const auto valueAt = [](const QPair<QString, int> &f) { return Place{f.second, 1}; };
    const auto realField = [&](const char *key) {
        const QPair<QString, int> f = field(key);
        bool ok = false;
        // The C locale reads a decimal point whatever the user's language. The conversion also
        // accepts "inf" and "nan", hence the test for a finite value.
        const double value = QLocale::c().toDouble(f.first, &ok);
        if (!ok || !std::isfinite(value))
            fail(valueAt(f), QStringLiteral("%1 must be a number, not %2").arg(QLatin1String(key), quoted(f.first)));
        return value;
    };

    zq7260fp_setup setup;
    // Without this the empty channelSettings would say that each channel goes back to plain volts
    // when the setup is applied.
    setup.holdsChannelSettings = false;
    {
        const QPair<QString, int> f = field("gain");
        bool ok = false;
        // toInt() gives 0 and clears ok for a text or for a number beyond int, so no bounding is
        // needed here as it is in readFrontEnd().
        setup.frontEnd.gain = gainIndex(f.first.toInt(&ok));
        if (!ok || setup.frontEnd.gain < 0)
            fail(valueAt(f), gainRefusal(f.first));
    }
    {
        const QPair<QString, int> f = field("filter");
        setup.frontEnd.filter = tableIndex(f.first, zq7260fp_card::filterNames, zq7260fp_card::FilterCount);
        if (setup.frontEnd.filter < 0)
            fail(valueAt(f), filterRefusal(f.first));
    }
    {
        const QPair<QString, int> f = field("open-thermocouple detection");
        // Just these two words are known here, unlike in the YAML form, where yes and true pass
        // too.
        if (f.first != QLatin1String("on") && f.first != QLatin1String("off"))
            fail(valueAt(f),
                 QStringLiteral("open-thermocouple detection must be on or off, not %1").arg(quoted(f.first)));
        setup.frontEnd.detection = f.first == QLatin1String("on");
    }

    // The channels from the column names: "Time [s]" or "Sample", then "<channel> [<unit>]".
    const QList<QByteArray> cells = columns.split(',');
    // A new setup already holds channel id 0. Left in, it would join every setup read from a CSV
    // file, and a column for that channel would count as a duplicate.
    setup.acquisition.channels.clear();
    // Cell 0 is the time or sample column. Messages count columns from 1, so the cell at k = 1 is
    // called column 2.
    for (int k = 1; k < cells.size(); ++k) {
        QString cell = QString::fromUtf8(cells[k]).trimmed();
        // The last " [" is taken, so only the unit at the end is cut: "Ch 3 [bar]" leaves "Ch 3".
        // A cell without a unit is taken whole.
        const int bracket = cell.lastIndexOf(QLatin1String(" ["));
        if (bracket > 0)
            cell = cell.left(bracket);
        const int id = channelId(cell);
        if (id < 0)
            fail(Place{columnsLine, 1}, QStringLiteral("column %1: %2").arg(k + 1).arg(unknownChannel(cell)));
        if (setup.acquisition.channels.contains(id))
            fail(Place{columnsLine, 1}, QStringLiteral("column %1: %2 appears twice").arg(k + 1).arg(cell));
        setup.acquisition.channels.append(id);
    }
    if (setup.acquisition.channels.isEmpty())
        fail(Place{columnsLine, 1}, QStringLiteral("the file has no channel column"));
    // Columns in any order are accepted and brought to the card's order, where the YAML reader
    // would refuse them. This file describes data already taken, not an order asked for.
    std::sort(setup.acquisition.channels.begin(), setup.acquisition.channels.end());
    {
        const QPair<QString, int> f = field("scans");
        bool ok = false;
        const qint64 scans = f.first.toLongLong(&ok);
        if (!ok)
            fail(valueAt(f), QStringLiteral("scans must be a whole number, not %1").arg(quoted(f.first)));
        // Comes after the channels for their count, and applies the same limit as the YAML reader,
        // so both forms accept the same numbers of scans.
        const QString wrong = scansRefusal(scans, setup.acquisition.channels.size());
        if (!wrong.isEmpty())
            fail(valueAt(f), wrong);
        setup.acquisition.scans = int(scans);
    }
    {
        const QPair<QString, int> f = field("trigger source");
        setup.acquisition.triggerSource =
            tableIndex(f.first, zq7260fp_card::triggerSourceNames, zq7260fp_card::TriggerSourceCount);
        if (setup.acquisition.triggerSource < 0)
            fail(valueAt(f), triggerRefusal(f.first));
    }
    setup.acquisition.scanInterval = realField("scan interval [s]");
    if (!intervalRefusal(setup.acquisition.scanInterval).isEmpty())
        fail(valueAt(field("scan interval [s]")), intervalRefusal(setup.acquisition.scanInterval));
    setup.acquisition.conversionTime = realField("conversion time [s]");
    if (!conversionRefusal(setup.acquisition.conversionTime).isEmpty())
        fail(valueAt(field("conversion time [s]")), conversionRefusal(setup.acquisition.conversionTime));
    // Required here, while it may be missing in a YAML setup, so a setup from a CSV file always
    // asks for a reference value.
    setup.acquisition.reference = realField("reference [V]");
    {
        const QPair<QString, int> f = field("output triggers");
        const QStringList lines = f.first.split(QLatin1Char(','));
        if (lines.size() != zq7260fp_setup::OutputTriggerCount)
            fail(valueAt(f), QStringLiteral("output triggers must name the card's %1 lines, not %2")
                                 .arg(zq7260fp_setup::OutputTriggerCount)
                                 .arg(quoted(f.first)));
        // "on" is a known word that is refused for what it asks; any other word is refused as
        // unreadable. Nothing is stored, since outputTriggers starts with every line off and that
        // is the one state that passes.
        for (int k = 0; k < lines.size(); ++k) {
            const QString state = lines[k].trimmed();
            if (state == QLatin1String("on"))
                fail(valueAt(f), outputTriggerRefusal(k + 1));
            if (state != QLatin1String("off"))
                fail(valueAt(f),
                     QStringLiteral("output trigger %1 must be on or off, not %2").arg(k + 1).arg(quoted(state)));
        }
    }
    return setup;
}

// An HDF5 recording's "setup" attribute: the text, or why there is none.
bool readRecordingSetup(const QString &path, QByteArray *text, QString *reason)
{
    // HDF5 prints its own error stack on standard error unless told otherwise.
    H5E_auto2_t function = nullptr;
    void *data = nullptr;
    // The handler in place is kept so that it can be put back. There must be no early return
    // between here and the restore at the end, or HDF5's messages would stay off for the whole
    // program; that is why each failure only sets reason.
    H5Eget_auto2(H5E_DEFAULT, &function, &data);
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    const QByteArray name = QFile::encodeName(path);
    bool ok = false;
    // Opened for reading only, so the recording itself cannot be changed from here.
    const hid_t file = H5Fopen(name.constData(), H5F_ACC_RDONLY, H5P_DEFAULT);
    if (file < 0) {
        *reason = QStringLiteral("it is not an HDF5 file that can be read");
    } else if (H5Aexists(file, "setup") <= 0) {
        *reason = QStringLiteral("the recording holds no setup (no root attribute \"setup\")");
    } else {
        const hid_t attribute = H5Aopen(file, "setup", H5P_DEFAULT);
        // When the attribute did not open, type and space stay -1. The next test then gives one
        // reason for all these cases, and the closing calls skip what was never opened.
        const hid_t type = attribute >= 0 ? H5Aget_type(attribute) : -1;
        const hid_t space = attribute >= 0 ? H5Aget_space(attribute) : -1;
        // Accepts one string and nothing else: an array of strings has a simple extent, not a
        // scalar one, and is refused.
        if (type < 0 || space < 0 || H5Tget_class(type) != H5T_STRING
            || H5Sget_simple_extent_type(space) != H5S_SCALAR) {
            *reason = QStringLiteral("the recording's \"setup\" attribute is not one text");
        } else if (H5Tis_variable_str(type) > 0) {
            // HDF5 strings come in two kinds, read in different ways. For one of variable length
            // the library allocates the text and hands back a pointer, so the type in memory must
            // be of variable length as well.
            const hid_t memory = H5Tcopy(H5T_C_S1);
            H5Tset_size(memory, H5T_VARIABLE);
            // Taken from the stored type, because HDF5 does not convert a string between ASCII and
            // UTF-8 and the read would fail on a mismatch.
            H5Tset_cset(memory, H5Tget_cset(type));
            char *value = nullptr;
            if (H5Aread(attribute, memory, &value) >= 0 && value) {
                // Looks one byte past the limit to tell a full text from one too long: a text of
                // exactly MaxSetupBytes gives that length and passes, and any longer one gives
                // MaxSetupBytes + 1. The search goes no further, however long the text is.
                const size_t length = qstrnlen(value, size_t(zq7260fp_setupFile::MaxSetupBytes) + 1);
                ok = length <= size_t(zq7260fp_setupFile::MaxSetupBytes);
                if (ok)
                    *text = QByteArray(value, int(length));
                else
                    *reason = QStringLiteral("the recording's setup is longer than a setup file may be");
                // The text belongs to HDF5's allocator and must go back to it, not to free() or
                // delete. It has been copied into text by now.
                H5free_memory(value);
            } else {
                *reason = QStringLiteral("the recording's \"setup\" attribute could not be read");
            }
            H5Tclose(memory);
        } else {
            const size_t size = H5Tget_size(type);
            // A string of fixed length states its size in its type, so the limit is tested before
            // memory is set aside for it.
            if (size > size_t(zq7260fp_setupFile::MaxSetupBytes)) {
                *reason = QStringLiteral("the recording's setup is longer than a setup file may be");
            } else {
                QByteArray value(int(size), '\0');
                // Read with the stored type itself, so nothing is converted and exactly size bytes
                // are filled.
                ok = H5Aread(attribute, type, value.data()) >= 0;
                if (ok)
                    *text = value.left(int(qstrnlen(value.constData(), size)));
                else
                    *reason = QStringLiteral("the recording's \"setup\" attribute could not be read");
            }
        }
        // Each id is closed only if it was opened. HDF5 keeps a file open while objects in it are,
        // so these go before the file.
        if (space >= 0)
            H5Sclose(space);
        if (type >= 0)
            H5Tclose(type);
        if (attribute >= 0)
            H5Aclose(attribute);
    }
    if (file >= 0)
        H5Fclose(file);
    // Put back only after the last HDF5 call, so a failure on closing stays silent as well.
    H5Eset_auto2(H5E_DEFAULT, function, data);
    // readYaml() would refuse an empty text too, but as an empty file; here the message can name
    // the attribute. The text may be set although false is returned, so callers use it only on
    // true.
    if (ok && text->trimmed().isEmpty()) {
        *reason = QStringLiteral("the recording holds no setup (its \"setup\" attribute is empty)");
        ok = false;
    }
    return ok;
}

QString readRefusal(const zq_regularFile &file, qint64 limit)
{
    // Gives an empty text for a file that was read, otherwise the words that read() puts after
    // "cannot read the file". The limit matters only for a file that is too large.
    switch (file.state) {
    case zq_regularFile::Read:
        return QString();
    case zq_regularFile::Missing:
    case zq_regularFile::Failed:
        return file.errorText();
    case zq_regularFile::Link:
        return QStringLiteral("it is a link");
    case zq_regularFile::NotRegular:
        switch (file.type) {
        case zq_regularFile::Folder:
            return QStringLiteral("it is a folder, not a regular file");
        case zq_regularFile::Fifo:
            return QStringLiteral("it is a FIFO, not a regular file");
        case zq_regularFile::Device:
            return QStringLiteral("it is a device, not a regular file");
        case zq_regularFile::Socket:
            return QStringLiteral("it is a socket, not a regular file");
        case zq_regularFile::File:
        case zq_regularFile::Other:
            break;
        }
        return QStringLiteral("it is not a regular file");
    case zq_regularFile::TooLarge:
        // Shifting by 20 turns bytes into MiB and drops any fraction, so limit should be a whole
        // number of MiB: 67108864 shows as 64.
        return QStringLiteral("it holds %1 bytes, more than the %2 MiB a setup may hold")
            .arg(file.size)
            .arg(limit >> 20);
    }
    return QString();
}

QString located(const QString &name, const Place &place, const QString &reason)
{
    // The form many editors and compilers use for a place, which lets a tool jump to it:
    // "bench.yaml:4:9: ...".
    return QStringLiteral("%1:%2:%3: %4").arg(name).arg(place.line).arg(place.column).arg(reason);
}

// The one place where exceptions stop: nothing of Fault or yaml-cpp leaves this function, only
// true or false. The setup is assigned after the reader has returned, so on a failure the caller's
// setup is untouched. error may be null when the caller needs no reason.
bool run(const std::function<zq7260fp_setup()> &reader, const QString &name, zq7260fp_setup *setup, QString *error)
{
    try {
        *setup = reader();
        return true;
    } catch (const Fault &fault) {
        if (error)
            *error = located(name, fault.place, fault.reason);
    } catch (const YAML::Exception &e) {
        // For what yaml-cpp throws outside the syntax errors that readYaml() words itself. Its
        // marks count from 0, hence the + 1.
        if (error)
            *error = located(name, Place{e.mark.line + 1, e.mark.column + 1}, QString::fromStdString(e.msg));
    }
    return false;
}

QString onOffText(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

QString channelNames(const QVector<int> &ids)
{
    // Written as a YAML list that channelList() reads back: ids 0 and 2 become "[Ch 1, Ch 3]", and
    // no ids become "[]".
    QStringList names;
    for (const int id : ids)
        names.append(zq7260fp_card::channelName(id));
    return QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

bool zq7260fp_setupFile::parse(const QByteArray &text, const QString &name, zq7260fp_setup *setup, QString *error)
{
    // The text is captured by reference, which holds because run() calls the reader before it
    // returns.
    return run([&text]() { return readYaml(text); }, name, setup, error);
}

bool zq7260fp_setupFile::parseCsv(const QByteArray &text, const QString &name, zq7260fp_setup *setup, QString *error)
{
    return run([&text]() { return readCsv(text); }, name, setup, error);
}

bool zq7260fp_setupFile::read(const QString &path, zq7260fp_setup *setup, QString *error)
{
    const QString name = QDir::toNativeSeparators(path);
    // For a file that gives no text to read; a fault within a text comes from parse() or
    // parseCsv() with its own place. It returns false so that a check can end with "return
    // refuse(...)".
    const auto refuse = [&](const QString &reason) {
        if (error)
            *error = located(name, Place{}, QStringLiteral("cannot read the file: %1").arg(reason));
        return false;
    };
    // A recording is not read whole: its suffix says what it is, and HDF5 reads its attribute.
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The suffix alone decides, in any case: run.H5 goes this way. An HDF5 file under another name
    // is taken as text and refused by checkText() or the parser.
    if (suffix == QLatin1String("h5") || suffix == QLatin1String("hdf5")) {
        // Only a regular file is handed to HDF5 (a limit of 0 bytes reads nothing of it).
        const zq_regularFile file = zq_regularFile::read(path, 0, zq_regularFile::FollowLinks);
        // With a limit of 0 bytes both states mean a regular file: TooLarge is the normal answer
        // for one that holds something. A link is followed, and a folder, FIFO or device is
        // refused before HDF5 could block on it.
        if (file.state != zq_regularFile::Read && file.state != zq_regularFile::TooLarge)
            return refuse(readRefusal(file, MaxSetupBytes));
        QByteArray text;
        QString reason;
        if (!readRecordingSetup(path, &text, &reason))
            return refuse(reason);
        // Line and column in a message then count within the attribute's text, though the name
        // shown is the recording's.
        return parse(text, name, setup, error);
    }
    // A CSV file the panel saved begins with its card; anything else is read as a setup file.
    const zq_regularFile file = zq_regularFile::read(path, MaxCsvBytes, zq_regularFile::FollowLinks);
    // The larger CSV limit applies at first, since only the content tells which of the two kinds
    // it is. The limit for setups follows once a CSV file is ruled out.
    if (file.state != zq_regularFile::Read)
        return refuse(readRefusal(file, file.state == zq_regularFile::TooLarge ? MaxCsvBytes : MaxSetupBytes));
    // The test is on the very first bytes, so the card line must stay the first one a CSV file is
    // saved with. A file from yaml() begins with "# A setup" and cannot be mistaken for one.
    if (file.content.startsWith("# card:"))
        return parseCsv(file.content, name, setup, error);
    if (file.size > MaxSetupBytes)
        return refuse(QStringLiteral("it holds %1 bytes, more than the 1 MiB a setup may hold").arg(file.size));
    return parse(file.content, name, setup, error);
}

QByteArray zq7260fp_setupFile::yaml(const zq7260fp_setup &setup)
{
    // Writes what readYaml() accepts, by hand instead of through yaml-cpp's emitter, so that each
    // line can carry a comment on its choices. Values are written as they stand and not checked: a
    // setup that breaks a rule of the reader gives a file that the reader refuses.
    const zq7260fp_setup::FrontEnd &fe = setup.frontEnd;
    const zq7260fp_setup::Acquisition &a = setup.acquisition;
    QString out;
    const auto line = [&out](const QString &text, const QString &comment = QString()) {
        out += text;
        // Lines the comments up: "  gain: 10" has 10 characters and gets 30 spaces, so '#' is the
        // 41st. A text of 40 or more still gets one space, without which YAML would take the '#'
        // as part of the value.
        if (!comment.isEmpty())
            out += QString(qMax(1, 40 - text.size()), QLatin1Char(' ')) + QStringLiteral("# ") + comment;
        out += QLatin1Char('\n');
    };
    line(QStringLiteral("# A setup of the Zentrix 7260 soft front panel (docs/setup-files.md)."));
    line(QStringLiteral("version: %1").arg(zq7260fp_setup::Version));
    line(QStringLiteral("front_end:"));
    // The setup holds an index but the file must show the factor, since readFrontEnd() looks the
    // number up among the factors.
    line(QStringLiteral("  gain: %1").arg(zq7260fp_card::gainText(fe.gain)), QStringLiteral("1, 10, 100 or 1000"));
    line(QStringLiteral("  filter: %1").arg(zq7260fp_card::filterText(fe.filter)),
         QStringLiteral("Bypass, 1 KHz, 100 Hz or 10 Hz"));
    line(QStringLiteral("  open_thermocouple_detection: %1").arg(onOffText(fe.detection)), QStringLiteral("on or off"));
    line(QStringLiteral("acquisition:"));
    line(QStringLiteral("  channels: %1").arg(channelNames(a.channels)), QStringLiteral("Ch 1 .. Ch 24, Gnd, Vref"));
    line(QStringLiteral("  scans: %1").arg(a.scans));
    line(QStringLiteral("  trigger_source: %1").arg(zq7260fp_card::triggerSourceText(a.triggerSource)),
         QStringLiteral("Clock Divider, Motherboard, Software or Front Panel"));
    line(QStringLiteral("  scan_interval_s: %1").arg(number(a.scanInterval)), QStringLiteral("seconds"));
    line(QStringLiteral("  conversion_time_s: %1").arg(number(a.conversionTime)),
         QStringLiteral("seconds per channel"));
    // No line at all when there is no reference, as the reader takes a missing key, not null, for
    // "left as it is".
    if (a.reference)
        line(QStringLiteral("  reference_V: %1").arg(number(*a.reference)), QStringLiteral("one of the card's"));
    QStringList triggers;
    for (const bool on : a.outputTriggers)
        triggers.append(onOffText(on));
    line(QStringLiteral("  output_triggers: [%1]").arg(triggers.join(QStringLiteral(", "))),
         QStringLiteral("the panel keeps them off"));
    // The whole section is left out without a view, matching the reader, which asks for every key
    // once "view:" is there.
    if (setup.view) {
        const zq7260fp_setup::View &v = *setup.view;
        line(QStringLiteral("view:"));
        line(QStringLiteral("  hidden_channels: %1").arg(channelNames(v.hiddenChannels)));
        line(QStringLiteral("  autoscale: %1").arg(onOffText(v.autoscale)),
             QStringLiteral("on: the ranges below are not used"));
        line(QStringLiteral("  x_range: [%1, %2]").arg(number(v.x.min), number(v.x.max)),
             QStringLiteral("seconds, or samples"));
        line(QStringLiteral("  y_range: [%1, %2]").arg(number(v.y.min), number(v.y.max)), QStringLiteral("volts"));
        // Both cursors are always listed, an unplaced one as null, because readView() insists on
        // two entries.
        QStringList cursors;
        for (const std::optional<double> &cursor : v.cursors)
            cursors.append(cursor ? number(*cursor) : QStringLiteral("null"));
        line(QStringLiteral("  cursors: [%1]").arg(cursors.join(QStringLiteral(", "))),
             QStringLiteral("x of cursor 1 and 2, null when not placed"));
    }
    if (!setup.channelSettings.isEmpty()) {
        line(QStringLiteral("channel_settings:"));
        for (auto it = setup.channelSettings.cbegin(); it != setup.channelSettings.cend(); ++it) {
            const zq7260fp_channelScale &scale = it.value().scale;
            const QString name = zq7260fp_card::channelName(it.key());
            // A channel that is present but plain keeps its entry as an empty map, so it is still
            // in channelSettings after a save and a read.
            if (scale.isIdentity()) {
                line(QStringLiteral("  %1: {}").arg(name));
                continue;
            }
            // In single quotes, where only a quote is doubled: a unit may hold any other character.
            QString unit = scale.unit();
            // A unit a'b is written 'a''b' and reads back as a'b.
            unit.replace(QLatin1Char('\''), QStringLiteral("''"));
            // All four texts go in with a single arg() call, which does not look for place marks
            // in what it has inserted. A unit that contains "%1" therefore stays as it is.
            line(QStringLiteral("  %1: {scale: %2, offset: %3, unit: '%4'}")
                     .arg(name, number(scale.scale()), number(scale.offset()), unit),
                 QStringLiteral("value = scale x volts + offset"));
        }
    }
    return out.toUtf8();
}

bool zq7260fp_setupFile::save(const QString &path, const zq7260fp_setup &setup, QString *error)
{
    // The text is complete before saveFile() is called, so the writer has nothing left to work out
    // while the file is open. The lambda refers to this local text and must not be kept after
    // saveFile() returns.
    const QByteArray text = yaml(setup);
    return zq7260fp_export::saveFile(
        path, [&text](QIODevice *device, QString *reason) { return zq7260fp_export::writeAll(device, text, reason); },
        error);
}
