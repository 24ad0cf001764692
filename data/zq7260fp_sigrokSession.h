// An acquisition as a sigrok session (.sr), which PulseView opens and sigrok-cli reads: a ZIP
// holding "version" (2), "metadata", an INI with the sample rate and one analog channel per
// channel under its name, and per channel n the entry "analog-1-<n>-1" with its volts as
// float32, little-endian. The archive is made in memory and written through QSaveFile, so a
// failed write leaves no partial file under the name, and it is never written through a link.
#ifndef DATA_ZQ7260FP_SIGROKSESSION_H
#define DATA_ZQ7260FP_SIGROKSESSION_H

#include <QByteArray>
#include <QString>

struct zq7260fp_daqRecord;

class zq7260fp_sigrokSession
{
public:
    // The "metadata" entry. The sample rate is a whole number of Hz in a session, the nearest one
    // to the scan interval's (977 Hz for 1.024 ms); it is left out with a trigger other than the
    // clock divider, whose scans come at no set rate.
    static QByteArray metadata(const zq7260fp_daqRecord &record);
    // The entry of the channel at list position k: its volts as float32, little-endian.
    static QByteArray analogEntry(const zq7260fp_daqRecord &record, int k);
    // The whole .sr file; empty, with error saying why, when the archive cannot be made.
    static QByteArray archive(const zq7260fp_daqRecord &record, QString *error);
    // Writes the file at path; error names the file and the reason.
    static bool save(const QString &path, const zq7260fp_daqRecord &record, QString *error);
};

#endif // DATA_ZQ7260FP_SIGROKSESSION_H
