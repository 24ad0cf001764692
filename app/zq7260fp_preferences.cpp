/*
 * Loads the stored values into members once, at construction, and writes later changes back under
 * their keys. load() hands the file to a Reader, which fills a member only from a value it
 * accepts, so the initial values in the class stand for the rest. A setter returns if nothing
 * changes; otherwise it updates the member first and then passes just the keys concerned to
 * store(). After a failed write store() does nothing more, while the members keep following the
 * changes.
 */
#include "zq7260fp_preferences.h"

#include "zq5500fp_fc_storedsettings.h"

#include "zq7260fp_card.h"

#include <QDir>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>

namespace {

// Indexed by FolderKind, so the order must follow the enumeration; a swap would exchange the
// folders of two dialogs.
const char *const folderKeys[zq7260fp_preferences::FolderKindCount] = {"Folders/save", "Folders/record", "Folders/open",
                                                                       "Folders/setup"};
// The order x, y, width, height is fixed: place() takes the last two as extents, and the setters
// write by the same indexes.
const char *const windowKeys[4] = {"Window/x", "Window/y", "Window/width", "Window/height"};
const char *const statisticsKeys[4] = {"Statistics/x", "Statistics/y", "Statistics/width", "Statistics/height"};
const char windowMaximizedKey[] = "Window/maximized";
const char hiddenChannelsKey[] = "Plot/hiddenChannels";
const char autoscaleKey[] = "Plot/autoscale";
const char statisticsKey[] = "Plot/statistics";
const char restoreLastSetupKey[] = "Setup/restoreAtStart";
const char lastSetupKey[] = "Setup/last";
const char compressionKey[] = "Recording/compression";

// No window is larger than this on any screen; a larger size is not one the panel stored.
constexpr int MaxWindowExtent = 100000;

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// What a stored file holds, each value checked; the keys whose values are not understood are
// collected, for the one line that says so.
class Reader
{
public:
    explicit Reader(const zq5500fp_storedSettings &stored)
        : m_stored(stored)
    { }

    QStringList badKeys;

    bool has(const char *name) const { return m_stored.contains(key(name)); }

    // One text: a value written with commas comes back as a list, and is taken as one text.
    bool text(const char *name, QString *value)
    {
        if (!has(name))
            return false;
        const QVariant stored = m_stored.value(key(name));
        if (stored.userType() == QMetaType::QStringList)
            *value = stored.toStringList().join(QStringLiteral(", "));
        else if (stored.canConvert<QString>())
            *value = stored.toString();
        else
            return bad(name);
        return true;
    }

    // As in the other readers, *value is written only on success, so the caller's default survives
    // a false. A missing key is not reported as bad; a text such as "9x" or a number outside low
    // to high is.
    bool number(const char *name, int low, int high, int *value)
    {
        QString stored;
        if (!text(name, &stored))
            return false;
        bool ok = false;
        const int n = stored.trimmed().toInt(&ok);
        if (!ok || n < low || n > high)
            return bad(name);
        *value = n;
        return true;
    }

    // Capitals and surrounding blanks do not matter: " True" and "1" both switch on. Another word,
    // "yes" for one, is bad and leaves the default.
    bool flag(const char *name, bool *value)
    {
        QString stored;
        if (!text(name, &stored))
            return false;
        const QString word = stored.trimmed().toLower();
        if (word == QLatin1String("true") || word == QLatin1String("1"))
            *value = true;
        else if (word == QLatin1String("false") || word == QLatin1String("0"))
            *value = false;
        else
            return bad(name);
        return true;
    }

    // A place stored as four numbers; none unless all four are there and within range.
    bool place(const char *const (&names)[4], QRect *value)
    {
        int v[4] = {};
        bool complete = true;
        for (int i = 0; i < 4; ++i) {
            const bool extent = i >= 2;
            // number() stands before the && so that all four are read, and each bad one is
            // reported, even after one has failed. A position may be negative, as on a screen left
            // of the main one; an extent must be at least 1.
            complete = number(names[i], extent ? 1 : -MaxWindowExtent, MaxWindowExtent, &v[i]) && complete;
        }
        if (!complete)
            return false;
        *value = QRect(v[0], v[1], v[2], v[3]);
        return true;
    }

    bool folder(const char *name, QString *value)
    {
        QString stored;
        if (!text(name, &stored))
            return false;
        if (stored.isEmpty())
            return true; // written as none
        // A relative path would mean another folder whenever the program starts from another
        // directory.
        if (QDir::isRelativePath(stored))
            return bad(name);
        *value = QDir::cleanPath(stored);
        return true;
    }

    // The ids gather in a set of their own, so one bad item refuses the whole list and leaves
    // *value as it was. An empty text is valid and means that no channel is hidden.
    bool channels(const char *name, QSet<int> *value)
    {
        QString stored;
        if (!text(name, &stored))
            return false;
        QSet<int> ids;
        for (const QString &item : stored.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            // Trimmed because text() joins a list with a comma and a blank: "3,7" may arrive as
            // "3, 7".
            const int id = item.trimmed().toInt(&ok);
            if (!ok || id < 0 || id >= zq7260fp_card::ChannelCount)
                return bad(name);
            ids.insert(id);
        }
        *value = ids;
        return true;
    }

    // Does not go through text(): a value that comes back as a list is refused, not joined, since
    // joining could alter the content. A size of exactly limit still passes.
    bool bytes(const char *name, int limit, QByteArray *value)
    {
        if (!has(name))
            return false;
        const QVariant stored = m_stored.value(key(name));
        QByteArray data;
        if (stored.userType() == QMetaType::QByteArray)
            data = stored.toByteArray();
        else if (stored.userType() == QMetaType::QString)
            data = stored.toString().toUtf8();
        else
            return bad(name);
        if (data.size() > limit)
            return bad(name);
        *value = data;
        return true;
    }

private:
    // Returns false so that a reader can report the key and fail in one statement.
    bool bad(const char *name)
    {
        badKeys.append(key(name));
        return false;
    }

    // Held by reference: the settings must outlive the Reader, as the local in load() does.
    const zq5500fp_storedSettings &m_stored;
};

// A QSet has no fixed order; sorting makes the same channels give the same text, {7, 0, 12} always
// "0,7,12".
QString channelList(const QSet<int> &channels)
{
    QList<int> ids = channels.values();
    std::sort(ids.begin(), ids.end());
    QStringList items;
    for (int id : ids)
        items.append(QString::number(id));
    return items.join(QStringLiteral(","));
}

} // namespace

QString zq7260fp_preferences::defaultPath()
{
    // The generic location does not depend on the application's name, so the path stays the same
    // if that name changes.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        return QString();
    return QDir(base).filePath(QStringLiteral("Tarvex/zq7260fp.ini"));
}

zq7260fp_preferences::zq7260fp_preferences(const QString &path, QObject *parent)
    : QObject(parent)
    , m_path(path)
{
    load();
}

void zq7260fp_preferences::load()
{
    const QString shown = QDir::toNativeSeparators(m_path);
    if (m_path.isEmpty()) {
        // Makes store() return at once; the setters still work for this run.
        m_writable = false;
        qWarning("The panel's preferences have no configuration folder: the defaults are used and nothing is "
                 "remembered.");
        return;
    }
    const zq5500fp_storedSettings stored(m_path);
    switch (stored.state()) {
    case zq5500fp_storedFile::Missing:
        // Returning here or below leaves m_writable true, so a later change is still tried on the
        // file.
        qWarning("No preferences in %s yet: the defaults are used.", qPrintable(shown));
        return;
    case zq5500fp_storedFile::Refused:
    case zq5500fp_storedFile::Unreadable:
        qWarning("The preferences in %s are not read (%s): the defaults are used.", qPrintable(shown),
                 qPrintable(stored.reason()));
        return;
    case zq5500fp_storedFile::Read:
        break;
    }
    if (stored.hasFormatError()) {
        qWarning("The preferences in %s are not in the INI format: the defaults are used.", qPrintable(shown));
        return;
    }

    // The members are filled directly, not through the setters, so loading writes nothing back.
    // Each key stands alone: a bad one does not keep the others from being read.
    Reader read(stored);
    read.place(windowKeys, &m_windowPlace);
    read.flag(windowMaximizedKey, &m_windowMaximized);
    for (int kind = 0; kind < FolderKindCount; ++kind)
        read.folder(folderKeys[kind], &m_folders[kind]);
    read.channels(hiddenChannelsKey, &m_hiddenChannels);
    read.flag(autoscaleKey, &m_autoscale);
    read.flag(statisticsKey, &m_statistics);
    read.place(statisticsKeys, &m_statisticsPlace);
    read.flag(restoreLastSetupKey, &m_restoreLastSetup);
    read.bytes(lastSetupKey, LastSetupLimit, &m_lastSetup);
    read.number(compressionKey, 0, CompressionMax, &m_recordingCompression);
    if (!read.badKeys.isEmpty())
        qWarning("The preferences in %s hold values that are not understood, which keep their defaults: %s.",
                 qPrintable(shown), qPrintable(read.badKeys.join(QStringLiteral(", "))));
}

void zq7260fp_preferences::store(const Values &values)
{
    if (!m_writable)
        return;
    QString error;
    if (zq5500fp_storedSettings::store(m_path, values, &error, 0600))
        return;
    // Ends writing for the rest of the run, so a lasting fault gives one warning and not one for
    // each change.
    m_writable = false;
    qWarning("The preferences are not written, and the changes of this run are not remembered: %s.", qPrintable(error));
}

void zq7260fp_preferences::setWindowPlace(const QRect &place, bool maximized)
{
    // An invalid rectangle (width or height below 1) drops the whole call, the maximized state
    // included.
    if (!place.isValid() || (place == m_windowPlace && maximized == m_windowMaximized))
        return;
    m_windowPlace = place;
    m_windowMaximized = maximized;
    // All four numbers are written together, even if one changed, because place() accepts them
    // only as a complete set.
    store({{key(windowKeys[0]), place.x()},
           {key(windowKeys[1]), place.y()},
           {key(windowKeys[2]), place.width()},
           {key(windowKeys[3]), place.height()},
           {key(windowMaximizedKey), maximized}});
}

QString zq7260fp_preferences::folder(FolderKind kind) const
{
    // A kind from a cast integer may be beyond the enumeration.
    const int index = int(kind);
    return index >= 0 && index < FolderKindCount ? m_folders[index] : QString();
}

void zq7260fp_preferences::setFolder(FolderKind kind, const QString &folder)
{
    const int index = int(kind);
    if (index < 0 || index >= FolderKindCount || folder.isEmpty())
        return;
    // Made absolute now, against the current directory, because the Reader refuses relative paths:
    // "data" chosen in /home/u is kept as /home/u/data. An empty folder was turned away above, so
    // it cannot erase the stored one.
    const QString absolute = QDir::cleanPath(QDir(folder).absolutePath());
    if (absolute == m_folders[index])
        return;
    m_folders[index] = absolute;
    store({{key(folderKeys[index]), absolute}});
}

void zq7260fp_preferences::setHiddenChannels(const QSet<int> &channels)
{
    // Ids outside the card's channels are dropped here: a single one in the file would make the
    // Reader refuse the whole list at the next start.
    QSet<int> ids;
    for (int id : channels) {
        if (id >= 0 && id < zq7260fp_card::ChannelCount)
            ids.insert(id);
    }
    if (ids == m_hiddenChannels)
        return;
    m_hiddenChannels = ids;
    store({{key(hiddenChannelsKey), channelList(ids)}});
}

void zq7260fp_preferences::setAutoscale(bool on)
{
    if (on == m_autoscale)
        return;
    m_autoscale = on;
    store({{key(autoscaleKey), on}});
}

void zq7260fp_preferences::setStatistics(bool on)
{
    if (on == m_statistics)
        return;
    m_statistics = on;
    store({{key(statisticsKey), on}});
}

void zq7260fp_preferences::setStatisticsPlace(const QRect &place)
{
    if (!place.isValid() || place == m_statisticsPlace)
        return;
    m_statisticsPlace = place;
    store({{key(statisticsKeys[0]), place.x()},
           {key(statisticsKeys[1]), place.y()},
           {key(statisticsKeys[2]), place.width()},
           {key(statisticsKeys[3]), place.height()}});
}

void zq7260fp_preferences::setRestoreLastSetup(bool on)
{
    if (on == m_restoreLastSetup)
        return;
    m_restoreLastSetup = on;
    store({{key(restoreLastSetupKey), on}});
}

// True means that the text is held in memory, also when it was there already or the write failed;
// isWritable() tells about the file. A text that is too long leaves the previous setup in place.
bool zq7260fp_preferences::setLastSetup(const QByteArray &yaml)
{
    if (yaml.size() > LastSetupLimit)
        return false;
    if (yaml == m_lastSetup)
        return true;
    m_lastSetup = yaml;
    store({{key(lastSetupKey), yaml}});
    return true;
}

void zq7260fp_preferences::setRecordingCompression(int level)
{
    // A level out of range is bounded here but refused when read: 12 set by a caller becomes 9,
    // while 12 in the file keeps the default.
    const int bounded = qBound(0, level, CompressionMax);
    if (bounded == m_recordingCompression)
        return;
    m_recordingCompression = bounded;
    store({{key(compressionKey), bounded}});
}
