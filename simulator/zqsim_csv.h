// A file of samples for a simulated channel to replay: comma-separated values in the C locale,
// lines starting with '#' are comments, and the first other line is a header of column names
// unless every field of it is a number. The panel's own saved acquisitions are such files
// ("Time [s]" or "Sample", then "<channel> [V]" per channel).
#ifndef SIMULATOR_ZQSIM_CSV_H
#define SIMULATOR_ZQSIM_CSV_H

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace zqsim {

class CsvFile
{
public:
    // Reads a regular file of at most MaxReplayFileBytes, of UTF-8 text, with at most MaxColumns
    // columns and maxRows lines of samples (each is counted as it is found, so that a file of
    // many short lines costs no more than that). On failure *error is
    // "<path>:<line>:<column>: <reason>".
    bool read(const QString &path, qint64 maxRows, QString *error);

    static const int MaxColumns = 65535;

    const QString &path() const { return d_path; }
    // The column names; empty when the file has no header.
    const QStringList &headers() const { return d_headers; }
    int columnCount() const { return d_columns; }
    int rowCount() const { return int(d_rows.size()); }

    // The index of a column given by its number (from 1) or, when number is 0, by its name: the
    // header itself or the header without its " [V]" unit. -1 with the reason when there is none.
    int find(int number, const QString &name, QString *reason) const;
    // The samples of the columns at indices, one list per index in that order.
    bool values(const std::vector<int> &indices, std::vector<std::vector<double>> *out, QString *error) const;

private:
    struct Row
    {
        int start;
        int length;
        int line; // from 1
    };

    bool fail(int line, const char *text, int offset, const QString &reason, QString *error) const;

    QString d_path;
    QByteArray d_text;
    QStringList d_headers;
    int d_columns = 0;
    std::vector<Row> d_rows;
};

} // namespace zqsim

#endif // SIMULATOR_ZQSIM_CSV_H
