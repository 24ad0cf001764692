/*
 * Builds a spectrum's CSV text whole in memory and then writes it. csv() puts out the comment
 * lines, the header row and the bins from the public fields; save() takes that text and hands it
 * to the exporter's file routine. Errors come only from the writing.
 */
#include "zq7260fp_fftCsv.h"

#include "zq7260fp_export.h"

#include <QIODevice>
#include <QStringList>

namespace {

QString csvCell(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair goes on: a"b becomes "a""b".
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A comment line keeps to one line whatever its value holds.
QString oneLine(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

QByteArray zq7260fp_fftCsv::csv() const
{
    QByteArray out;
    // Counted in 64 bits and capped at 1 GiB, so the int cast holds: 8192 bins with 2 columns
    // reserve 1024 + 8192 * 3 * 25 = 615424 bytes.
    out.reserve(1024 + int(qMin<qint64>(qint64(bins) * (columns.size() + 1) * 25, 1 << 30)));
    for (const Field &field : fields) {
        out += "# ";
        out += oneLine(field.key).toUtf8();
        out += ": ";
        out += oneLine(field.value).toUtf8();
        out += '\n';
    }
    QStringList cells{QStringLiteral("Frequency [Hz]")};
    for (const Column &column : columns)
        cells.append(csvCell(column.name));
    out += cells.join(QLatin1Char(',')).toUtf8();
    out += '\n';
    for (int k = 0; k < bins; ++k) {
        zq7260fp_export::appendNumber(out, k * binWidth);
        for (const Column &column : columns) {
            out += ',';
            // A column without values keeps its comma, so rows stay equally wide.
            if (column.values)
                zq7260fp_export::appendNumber(out, column.values[k]);
        }
        out += '\n';
    }
    return out;
}

bool zq7260fp_fftCsv::save(const QString &path, QString *error) const
{
    const QByteArray text = csv();
    return zq7260fp_export::saveFile(
        path, [&text](QIODevice *device, QString *reason) { return zq7260fp_export::writeAll(device, text, reason); },
        error);
}
