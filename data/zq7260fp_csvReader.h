// An acquisition read back from a CSV file: one the panel or zq7260 saved ('#' lines with the
// card and its settings, a header row "Time [s]" or "Sample" and "<channel> [V]", one row per
// scan, and for a scaled channel its scale and offset lines and its scaled column "<channel>
// [<unit>]" after the volts, the scaling restored and the scaled values passed over), or one of
// another program (a header row and numbers, every column a channel and the row number the
// sample). The volts are read exactly as the file has them: the panel writes the
// shortest text of each double, and std::from_chars reads it back to the same double.
//
// A file is read only when it is a regular file (a link to one is followed) of at most
// MaxFileBytes, and an acquisition holds at most MaxValues values. Every refusal is one message
// naming the file and, for its content, the line.
#ifndef DATA_ZQ7260FP_CSVREADER_H
#define DATA_ZQ7260FP_CSVREADER_H

#include <QByteArray>
#include <QString>
#include <QtGlobal>

struct zq7260fp_daqRecord;

class zq7260fp_csvReader
{
public:
    static constexpr qint64 MaxFileBytes = qint64(256) << 20; // 256 MiB
    // Values of one acquisition (volts, all channels): 128 MiB of doubles.
    static constexpr qint64 MaxValues = qint64(1) << 24;

    // Reads the file at path into record (replaced whole, also on failure). error names the file
    // and the reason, with the line for a fault in its content.
    static bool read(const QString &path, zq7260fp_daqRecord *record, QString *error);
    // Reads text, the content of the file named path, into record.
    static bool parse(const QByteArray &text, const QString &path, zq7260fp_daqRecord *record, QString *error);
};

#endif // DATA_ZQ7260FP_CSVREADER_H
