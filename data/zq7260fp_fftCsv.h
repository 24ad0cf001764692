// A spectrum as a CSV file, in the form of the acquisitions' files (zq7260fp_export): '#'
// comment lines with how it was computed, a header row "Frequency [Hz]" then "<channel> [<unit>]",
// and one row per bin from 0 Hz to the Nyquist frequency, the numbers in their shortest form that
// reads back to the same double. pandas (read_csv(f, comment='#')) and NumPy read it as it is.
#ifndef DATA_ZQ7260FP_FFTCSV_H
#define DATA_ZQ7260FP_FFTCSV_H

#include <QByteArray>
#include <QString>
#include <QVector>

class zq7260fp_fftCsv
{
public:
    struct Field
    {
        QString key; // "window", "scale", ...
        QString value;
    };
    struct Column
    {
        QString name;                   // "Ch 1 [dBV]"
        const double *values = nullptr; // bins values
    };

    QVector<Field> fields;
    int bins = 0;
    double binWidth = 0.0; // Hz
    QVector<Column> columns;

    // The whole file.
    QByteArray csv() const;
    // Writes the file at path through QSaveFile; error names the file and the reason.
    bool save(const QString &path, QString *error) const;
};

#endif // DATA_ZQ7260FP_FFTCSV_H
