// An acquisition as a CSV file: '#' comment lines with what the card was set up with, a header
// row, then one row per scan. The numbers are written in their shortest form that reads back to
// the same double, with a decimal point whatever the desktop's locale, so pandas
// (read_csv(f, comment='#')), NumPy and a spreadsheet read the file as it is. Files are written
// through zq_safeFile: a failed write leaves no partial file under the final name.
#ifndef DATA_ZQ7260FP_EXPORT_H
#define DATA_ZQ7260FP_EXPORT_H

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QDateTime;
class QIODevice;
struct zq7260fp_daqRecord;

class zq7260fp_export
{
public:
    struct Field
    {
        QString key; // "card", "scans", "scan interval [s]", ...
        QString value;
    };

    // The comment lines' keys and values, in file order; a scaled channel adds "Ch 1 scale [°C/V]"
    // and "Ch 1 offset [°C]".
    static QVector<Field> headerFields(const zq7260fp_daqRecord &record);
    // "Time [s]" (clock divider) or "Sample", then "<channel name> [V]" in list order, then
    // "<channel name> [<unit>]" for each channel the record scales, in the same order: the volts
    // are always there as read, the scaled values beside them.
    static QStringList columnNames(const zq7260fp_daqRecord &record);
    // The whole file.
    static QByteArray csv(const zq7260fp_daqRecord &record);
    static QString csvText(const zq7260fp_daqRecord &record);
    // Writes the file's text to an open device; error says why when it fails.
    static bool writeCsv(QIODevice *device, const zq7260fp_daqRecord &record, QString *error);
    // Writes the file at path through QSaveFile; error names the file and the reason.
    static bool saveCsv(const QString &path, const zq7260fp_daqRecord &record, QString *error);

    // Writes all of data to device, continuing a write cut short so that a full disk fails with
    // its reason; error is the device's.
    static bool writeAll(QIODevice *device, const QByteArray &data, QString *error);
    // Writes a file at path through QSaveFile with what write puts into the device. Refuses a
    // path that is a link or anything but a regular file. error names the file and the reason.
    static bool saveFile(const QString &path, const std::function<bool(QIODevice *device, QString *error)> &write,
                         QString *error);

    // A write beyond the process's file-size limit (ulimit -f) then fails with its reason ("File
    // too large"), told as a full disk is, instead of ending the process with SIGXFSZ. Called
    // once at start-up.
    static void ignoreFileSizeSignal();

    // The shortest text that reads back to value, in the C locale ("0.001024", "-1.5e-07").
    static void appendNumber(QByteArray &out, double value);
    static QString number(double value);

    // The texts the dialogs show for the record's indices (zq7260fp_card's).
    static QString gainText(int index);
    static QString filterText(int index);
    static QString triggerSourceText(int index);
    // ISO 8601 with milliseconds and the offset from UTC: "2026-12-18T21:13:11.250+01:00"; empty
    // when invalid.
    static QString isoTime(const QDateTime &time);
    // "zq7260-20261218-211311" from the start of an acquisition.
    static QString baseName(const QDateTime &started);
};

#endif // DATA_ZQ7260FP_EXPORT_H
