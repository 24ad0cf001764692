// The platform's rule for reading a file that a user or a setting names: only a regular file, of
// at most a given size, opened so that nothing can block (a FIFO or device at the path must not
// hang the caller) and read no further than the limit (a file that grows meanwhile, or a device
// such as /dev/zero, never makes it read more). Whether a link at the path is followed is the
// caller's choice. The outcome says what was found; each caller words its own message.
#ifndef INSTRUMENT_FILES_ZQ_REGULARFILE_H
#define INSTRUMENT_FILES_ZQ_REGULARFILE_H

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class zq_regularFile
{
public:
    enum Links { FollowLinks, RefuseLinks };
    enum State {
        Read,       // content holds the file
        Missing,    // nothing at the path, or not even its folder (error says which)
        Link,       // a symbolic link, with RefuseLinks
        NotRegular, // a folder, FIFO, device, socket or something else (type says which)
        TooLarge,   // more than the limit (size says how much was found)
        Failed,     // it could not be opened or read (error says why)
    };
    enum Type { File, Folder, Fifo, Device, Socket, Other };

    // Reads the file at path; never more than maxBytes bytes are taken.
    static zq_regularFile read(const QString &path, qint64 maxBytes, Links links);

    State state = Missing;
    QByteArray content;
    Type type = File;
    qint64 size = 0;
    int error = 0; // the system's error number for Missing and Failed
    // The system's text for error.
    QString errorText() const;
};

#endif // INSTRUMENT_FILES_ZQ_REGULARFILE_H
