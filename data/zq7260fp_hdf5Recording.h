// A recording as one HDF5 file: the card and the setup as attributes of the root, one group per
// acquisition (/acquisitions/000001 and on) with its settings as attributes and its volts (and
// times with the clock divider) as chunked datasets, and /statistics, a table of one row per
// acquisition and channel. docs/file-formats.md describes the layout.
//
// The file is written in HDF5's single-writer/multiple-reader mode: after each acquisition the
// library's metadata is flushed and the file synced to disk, so a crash or a kill loses at most
// the acquisition being written, and h5py opened with swmr=True reads the file while it grows. A
// recording is written under its final name as it grows (it is appended to, not replaced), so it
// is never written through a link or into anything but a regular file. Before an acquisition is
// written its space is reserved in the file, so a full disk or a file-size limit refuses the
// acquisition whole and leaves the file as it was after the one before.
//
// Not thread-bound, but one object is used from one thread at a time (the recorder's worker).
#ifndef DATA_ZQ7260FP_HDF5RECORDING_H
#define DATA_ZQ7260FP_HDF5RECORDING_H

#include <QString>

#include <cstdint>

struct zq7260fp_daqRecord;

class zq7260fp_hdf5Recording
{
public:
    static constexpr int FormatVersion = 1;
    static constexpr int MaxCompression = 9;

    zq7260fp_hdf5Recording();
    ~zq7260fp_hdf5Recording(); // closes the file
    zq7260fp_hdf5Recording(const zq7260fp_hdf5Recording &) = delete;
    zq7260fp_hdf5Recording &operator=(const zq7260fp_hdf5Recording &) = delete;

    // The deflate level of the volts datasets written from then on: 0 (the default) writes them
    // uncompressed, 1 to 9 compresses (with the shuffle filter), more slowly than writing. False
    // for a level outside 0 to 9, which leaves the level as it was.
    bool setCompression(int level);
    int compression() const { return m_compression; }

    // Creates the file at path with the card of card (its model, descriptor, card number and
    // revisions; the acquisition settings are not used) and the setup's YAML text (may be empty)
    // as the root's attributes. An existing regular file there is replaced; a link or anything
    // but a regular file is refused. error names the file and the reason.
    bool open(const QString &path, const zq7260fp_daqRecord &card, const QString &setup, QString *error);
    // Writes one acquisition with scans as the next group and its statistics rows, then makes the
    // file durable. A failure closes the file, which then holds every acquisition written before;
    // error names the file, the acquisition and the reason.
    bool append(const zq7260fp_daqRecord &record, QString *error);
    // Closes the file (also after a failure: then true, and error untouched). False when closing
    // fails, error saying why.
    bool close(QString *error = nullptr);

    bool isOpen() const { return m_file >= 0; }
    QString path() const { return m_path; }
    // Acquisitions written to the file.
    int acquisitions() const { return m_acquisitions; }

    // One acquisition as a whole file, written under a temporary name in the same folder and
    // renamed when complete (a failed write leaves nothing under path); path must not be a link.
    static bool save(const QString &path, const zq7260fp_daqRecord &record, const QString &setup, int compression,
                     QString *error);
    // The group name of acquisition n: "000001" for 1.
    static QString groupName(int acquisition);

private:
    bool create(const QString &path, const zq7260fp_daqRecord &card, const QString &setup, QString *reason);
    bool writeAcquisition(const zq7260fp_daqRecord &record, QString *reason);
    bool reserve(qint64 bytes, QString *reason);
    bool makeDurable(QString *reason);
    void abandon();

    int64_t m_file = -1;       // hid_t of the open file
    int64_t m_statistics = -1; // hid_t of /statistics
    int64_t m_acquisitionsGroup = -1;
    int m_compression = 0;
    int m_acquisitions = 0;
    qint64 m_statisticsRows = 0;
    QString m_path;
};

#endif // DATA_ZQ7260FP_HDF5RECORDING_H
