// The stored-descriptor file on disk: read only when it is a regular file of bounded size, never
// through a link; values the settings reader would rebuild as serialised objects taken out
// before the reader sees them; written by replacing the file, never through a link.
#ifndef FRAMEWORK_ZQ5500FP_FC_STOREDFILE_H
#define FRAMEWORK_ZQ5500FP_FC_STOREDFILE_H

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The largest stored-descriptor file that is read: 1 MiB. The file of one card model holds at
// most 8 rows of 5 descriptors (a VISA descriptor has fewer than 256 characters), about 11 KiB,
// so the limit leaves room for some 90 models; a larger file is not one this panel wrote.
constexpr qint64 zq5500fp_STORED_FILE_LIMIT = 1 << 20;

struct zq5500fp_storedFile
{
    enum State {
        Missing,    // nothing at the path
        Read,       // a regular file of at most the limit: content holds it
        Refused,    // a link, a folder, a device, a pipe or a file beyond the limit
        Unreadable, // a file that could not be opened or read
    };

    State state = Missing;
    QByteArray content;
    QString reason; // why it was refused or could not be read
};

// Reads the file at path without following a link at the path itself, without waiting on a
// pipe or device, and without reading more than limit bytes.
zq5500fp_storedFile zq5500fp_readStoredFile(const QString &path, qint64 limit = zq5500fp_STORED_FILE_LIMIT);

// The INI text with every value that the settings reader would rebuild from a serialised form
// ("@Variant(...)" or "@DateTime(...)", also when escaped, quoted or one item of a list) made
// empty. Such values are never written by a panel; rebuilt, they can claim more memory than there
// is. Every other line is kept as it is, so the reader finds the same keys and values.
QByteArray zq5500fp_withoutSerialisedValues(const QByteArray &ini);

// Writes content to a new file in the folder of path and renames it over path, creating the
// folder when it is missing. A link at path is replaced, never written through; a new file is given
// permissions. Returns false with *error set (what failed, naming path) when the file could not be
// written.
bool zq5500fp_replaceFile(const QString &path, const QByteArray &content, QString *error, int permissions = 0644);

#endif // FRAMEWORK_ZQ5500FP_FC_STOREDFILE_H
