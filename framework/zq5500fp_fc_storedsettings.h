// An INI settings file kept by the stored-descriptor file's rules: read only when it is a regular
// file of bounded size and not a link, its serialised values taken out, and handed to the settings
// class as a private copy, so that the settings class never opens the file itself; written by
// merging the new values into what the file holds and replacing it, never through a link. The
// stored descriptors and the panel's preferences are both kept this way.
#ifndef FRAMEWORK_ZQ5500FP_FC_STOREDSETTINGS_H
#define FRAMEWORK_ZQ5500FP_FC_STOREDSETTINGS_H

#include "zq5500fp_fc_storedfile.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <memory>

class QSettings;
class QTemporaryDir;

class zq5500fp_storedSettings
{
public:
    using Values = QList<QPair<QString, QVariant>>; // keys ("group/key") and values, in writing order

    // Reads the file at path (at most limit bytes, never more than zq5500fp_STORED_FILE_LIMIT).
    explicit zq5500fp_storedSettings(const QString &path, qint64 limit = zq5500fp_STORED_FILE_LIMIT);
    ~zq5500fp_storedSettings();
    zq5500fp_storedSettings(const zq5500fp_storedSettings &) = delete;
    zq5500fp_storedSettings &operator=(const zq5500fp_storedSettings &) = delete;

    // What was found at the path, and why it was refused or could not be read.
    zq5500fp_storedFile::State state() const { return m_state; }
    QString reason() const { return m_reason; }
    // True when the settings class found lines it could not read in the file's text.
    bool hasFormatError() const { return m_formatError; }

    // The value of key ("group/key") in the file read, fallback when it is not there or nothing
    // was read.
    QVariant value(const QString &key, const QVariant &fallback = QVariant()) const;
    bool contains(const QString &key) const;

    // Writes values into the file at path, keeping every other entry it holds. A file that cannot
    // be read is left as it is; a file that was refused (a link, a pipe, a file beyond the limit)
    // is replaced. A new file is given permissions. False, with *error saying what and where,
    // when the file is not written.
    static bool store(const QString &path, const Values &values, QString *error, int permissions = 0644);

private:
    zq5500fp_storedFile::State m_state = zq5500fp_storedFile::Missing;
    QString m_reason;
    bool m_formatError = false;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QSettings> m_settings;
};

#endif // FRAMEWORK_ZQ5500FP_FC_STOREDSETTINGS_H
