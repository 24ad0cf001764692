#include "zq5500fp_fc_storedsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

QString translated(const char *text)
{
    return QCoreApplication::translate("zq5500fp_storedSettings", text);
}

// A private copy of an INI text, in a folder of its own that only this user can open, for the
// settings class to read and write: it never sees the file itself, so it neither follows a link
// there nor reads more than was checked.
class SettingsCopy
{
public:
    explicit SettingsCopy(const QByteArray &content)
        : m_folder(std::make_unique<QTemporaryDir>())
    {
        if (!m_folder->isValid())
            return;
        QFile file(path());
        m_valid = file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }

    bool isValid() const { return m_valid; }
    QString path() const { return m_folder->filePath(QStringLiteral("settings.ini")); }
    std::unique_ptr<QTemporaryDir> takeFolder() { return std::move(m_folder); }

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    bool m_valid = false;
};

// What the settings class may be given of the file: its text with every serialised value made
// empty, or nothing when it is missing, refused or unreadable.
QByteArray readableContent(const zq5500fp_storedFile &file)
{
    return file.state == zq5500fp_storedFile::Read ? zq5500fp_withoutSerialisedValues(file.content) : QByteArray();
}

} // namespace

zq5500fp_storedSettings::zq5500fp_storedSettings(const QString &path, qint64 limit)
{
    const zq5500fp_storedFile file = zq5500fp_readStoredFile(path, limit);
    m_state = file.state;
    m_reason = file.reason;
    const QByteArray content = readableContent(file);
    if (content.isEmpty())
        return;
    SettingsCopy copy(content);
    if (!copy.isValid())
        return;
    m_settings = std::make_unique<QSettings>(copy.path(), QSettings::IniFormat);
    // The settings class reads the file at its first question, and only then knows its status.
    m_settings->allKeys();
    m_formatError = m_settings->status() == QSettings::FormatError;
    m_folder = copy.takeFolder();
}

zq5500fp_storedSettings::~zq5500fp_storedSettings() = default;

QVariant zq5500fp_storedSettings::value(const QString &key, const QVariant &fallback) const
{
    return m_settings ? m_settings->value(key, fallback) : fallback;
}

bool zq5500fp_storedSettings::contains(const QString &key) const
{
    return m_settings && m_settings->contains(key);
}

bool zq5500fp_storedSettings::store(const QString &path, const Values &values, QString *error, int permissions)
{
    QString why;
    if (!error)
        error = &why;
    const QString shown = QDir::toNativeSeparators(path);
    const zq5500fp_storedFile file = zq5500fp_readStoredFile(path);
    if (file.state == zq5500fp_storedFile::Unreadable) {
        // Its other entries cannot be kept: it is left as it is.
        *error = translated("%1 cannot be read (%2)").arg(shown, file.reason);
        return false;
    }
    const QByteArray base = readableContent(file);
    const SettingsCopy copy(base);
    if (!copy.isValid()) {
        *error = translated("no temporary file for %1").arg(shown);
        return false;
    }
    {
        QSettings settings(copy.path(), QSettings::IniFormat);
        for (const auto &value : values)
            settings.setValue(value.first, value.second);
        settings.sync();
        // A format error is the old text's: what could be read of it is kept, the rest dropped.
        if (settings.status() == QSettings::AccessError) {
            *error = translated("the entries for %1 cannot be formed").arg(shown);
            return false;
        }
    }
    zq5500fp_storedFile written = zq5500fp_readStoredFile(copy.path());
    // The settings class reads a file that begins with a UTF-8 byte-order mark as UTF-8 and
    // writes it back in UTF-8 without the mark, which the next run would read as Latin-1: the
    // mark is kept, so the file reads back as it was written.
    const QByteArray mark("\xEF\xBB\xBF");
    if (base.startsWith(mark) && !written.content.startsWith(mark))
        written.content.prepend(mark);
    if (written.state != zq5500fp_storedFile::Read || written.content.size() > zq5500fp_STORED_FILE_LIMIT) {
        // A file that would not be read again is not written.
        *error = translated("the entries for %1 would exceed %2 bytes").arg(shown).arg(zq5500fp_STORED_FILE_LIMIT);
        return false;
    }
    return zq5500fp_replaceFile(path, written.content, error, permissions);
}
