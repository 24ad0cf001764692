// A recording read back from an HDF5 file the panel or zq7260 wrote (docs/file-formats.md): its
// acquisitions listed from /acquisitions, and one of them read with the card of the root's
// attributes and its own settings into a record, the volts exactly as the file holds them.
//
// A file is opened only when it is a regular file (a link to one is followed) that the root's
// "format" attribute names as a recording of a format version this reader knows. An acquisition
// is read only when its volts are float64 of shape (scans, channels), as its attributes say, of
// at most MaxValues values. The file is opened read-only in single-writer/multiple-reader mode
// when it allows that, so a recording still being written, or one ended by a crash, opens too.
// Every refusal is one message naming the file and the path inside it.
#ifndef DATA_ZQ7260FP_HDF5READER_H
#define DATA_ZQ7260FP_HDF5READER_H

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdint>

struct zq7260fp_daqRecord;

class zq7260fp_hdf5Reader
{
public:
    // Values of one acquisition's volts: 128 MiB of doubles.
    static constexpr qint64 MaxValues = qint64(1) << 24;
    // Acquisitions listed from one file.
    static constexpr int MaxAcquisitions = 1000000;

    zq7260fp_hdf5Reader();
    ~zq7260fp_hdf5Reader(); // closes the file
    zq7260fp_hdf5Reader(const zq7260fp_hdf5Reader &) = delete;
    zq7260fp_hdf5Reader &operator=(const zq7260fp_hdf5Reader &) = delete;

    // Opens the recording at path and lists its acquisitions (a file already open is closed
    // first). error names the file and the reason.
    bool open(const QString &path, QString *error);
    void close();
    bool isOpen() const { return m_file >= 0; }
    QString path() const { return m_path; }

    // The acquisitions' group names under /acquisitions, in the file's order ("000001", ...).
    QStringList acquisitions() const { return m_names; }
    // Reads acquisition index (of acquisitions()) into record, replaced whole, also on failure.
    // error names the file, the path in it and the reason.
    bool read(int index, zq7260fp_daqRecord *record, QString *error) const;

    // Whether data starts with HDF5's signature.
    static bool hasSignature(const char *data, qint64 size);

private:
    int64_t m_file = -1; // hid_t of the open file
    QString m_path;
    QStringList m_names;
};

#endif // DATA_ZQ7260FP_HDF5READER_H
