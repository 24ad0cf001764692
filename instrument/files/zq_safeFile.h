// The platform's rule for writing a file: the content goes through QSaveFile, into a new file
// beside the path that is written in full and synced, and only then renamed over the path, so
// that the path never holds a half-written file and a failed write leaves no file behind. A link
// at the path is refused, or removed and replaced by the new file, as the caller asks; never
// written through. The failure says which step failed and why; each caller words its own
// message.
#ifndef INSTRUMENT_FILES_ZQ_SAFEFILE_H
#define INSTRUMENT_FILES_ZQ_SAFEFILE_H

#include <QString>

#include <functional>

class QIODevice;

class zq_safeFile
{
public:
    enum Links {
        RefuseLinks,  // a link, or anything but a regular file, at the path is not written
        ReplaceLinks, // whatever is at the path is replaced by the new file
    };
    enum Step {
        Done,       // written
        Link,       // a link at the path, with RefuseLinks
        NotRegular, // a folder, device, ... at the path, with RefuseLinks
        Create,     // the new file could not be made beside the path
        Write,      // writing or syncing it failed
        Replace,    // renaming it over the path failed
    };
    // The content writer: fills the device; on failure false, with why when it knows.
    using Filler = std::function<bool(QIODevice *device, QString *why)>;

    // Writes path with what fill puts into the device. A new file is given permissions (e.g.
    // 0644) when it is not negative, else 0666 less the umask; a file already at the path keeps
    // its permissions.
    static zq_safeFile write(const QString &path, const Filler &fill, Links links, int permissions = -1);

    Step step = Done;
    QString reason;    // the system's or the filler's text for a failure
    QString temporary; // the file being written, for a message about it (QSaveFile does not
                       // tell its temporary name): the path
    bool ok() const { return step == Done; }
};

#endif // INSTRUMENT_FILES_ZQ_SAFEFILE_H
