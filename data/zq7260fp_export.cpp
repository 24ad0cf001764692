/*
 * Turns an acquisition record into CSV text and puts that text into a device or a file.
 * headerFields and columnNames supply the lines ahead of the data and csv sets the rows below
 * them; writeCsv hands the finished bytes to writeAll, and saveCsv runs writeCsv inside saveFile,
 * which leaves replacing the file to zq_safeFile. No state is kept between calls. The columns are
 * laid out twice, by name in columnNames and by value in csv, so a change of their order or of the
 * test for a scaled channel belongs in both.
 */
#include "zq7260fp_export.h"

#include "zq7260fp_card.h"
#include "zq7260fp_daqRecord.h"

#include "zq_safeFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <charconv>
#include <csignal>
#include <cstdlib>

namespace {

// A comment value stays on its line.
QString oneLine(QString text)
{
    // A line break left in a value would start a line without '#', which a reader would take for
    // the header row or data.
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.trimmed();
}

// A header cell that holds a separator or a quote is quoted, doubling its quotes.
QString csvCell(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    // The inner quotes are doubled before the outer pair goes on, or that pair would be doubled
    // too: a "b", c becomes "a ""b"", c".
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A free function with the context spelled out, so that the messages of this code are all looked
// up under one name.
QString tr(const char *text)
{
    return QCoreApplication::translate("zq7260fp_export", text);
}

} // namespace

// The keys are literals outside translation because they are read back from the file; only values
// vary with the record.
QVector<zq7260fp_export::Field> zq7260fp_export::headerFields(const zq7260fp_daqRecord &record)
{
    QVector<Field> fields;
    const QString model = oneLine(record.model);
    // The family's name of a card, as the panel's titles have it (zq5500fp_cardName).
    fields.append(
        {QStringLiteral("card"), QStringLiteral("Zentrix %1").arg(model.isEmpty() ? QStringLiteral("7260") : model)});
    if (record.demo) {
        fields.append({QStringLiteral("mode"), QStringLiteral("demo")});
    } else {
        fields.append({QStringLiteral("descriptor"), oneLine(record.descriptor)});
        fields.append({QStringLiteral("card number"), QString::number(record.cardNumber)});
    }
    fields.append({QStringLiteral("driver revision"), oneLine(record.driverRevision)});
    fields.append({QStringLiteral("library revision"), oneLine(record.libRevision)});
    // An invalid start gives an empty value, but the line itself stays.
    fields.append({QStringLiteral("started"), isoTime(record.started)});
    fields.append({QStringLiteral("scans"), QString::number(record.scans)});
    fields.append({QStringLiteral("trigger source"), triggerSourceText(record.triggerSource)});
    fields.append({QStringLiteral("scan interval [s]"), number(record.scanInterval)});
    fields.append({QStringLiteral("conversion time [s]"), number(record.conversionTime)});
    fields.append({QStringLiteral("gain"), gainText(record.gain)});
    fields.append({QStringLiteral("filter"), filterText(record.filter)});
    fields.append({QStringLiteral("reference [V]"), number(record.vref)});
    // What else a setup needs (zq7260fp_setupFile reads a setup from these lines): the front
    // end's detection, and the output triggers, which the panel keeps off.
    fields.append({QStringLiteral("open-thermocouple detection"),
                   record.detection ? QStringLiteral("on") : QStringLiteral("off")});
    fields.append({QStringLiteral("output triggers"), QStringLiteral("off, off, off")});
    // Each scaled channel's scale and offset, which its scaled column was computed with.
    for (const int id : record.channels) {
        // An unscaled channel gets no lines here, just as it gets no scaled column in columnNames
        // and csv.
        const zq7260fp_channelScale scale = record.scales.of(id);
        if (scale.isIdentity())
            continue;
        const QString name = zq7260fp_daqRecord::channelName(id);
        fields.append({QStringLiteral("%1 scale [%2/V]").arg(name, scale.unit()), number(scale.scale())});
        fields.append({QStringLiteral("%1 offset [%2]").arg(name, scale.unit()), number(scale.offset())});
    }
    return fields;
}

QStringList zq7260fp_export::columnNames(const zq7260fp_daqRecord &record)
{
    QStringList names;
    names.append(record.timeAxis() ? QStringLiteral("Time [s]") : QStringLiteral("Sample"));
    for (const int id : record.channels)
        names.append(zq7260fp_daqRecord::channelName(id) + QStringLiteral(" [V]"));
    // A second pass, so that scaled names follow all the volts: with two channels of which the
    // second is scaled, the order is time, first volts, second volts, second scaled.
    for (const int id : record.channels) {
        const zq7260fp_channelScale scale = record.scales.of(id);
        if (!scale.isIdentity())
            names.append(scale.label(zq7260fp_daqRecord::channelName(id)));
    }
    return names;
}

QByteArray zq7260fp_export::csv(const zq7260fp_daqRecord &record)
{
    const int count = record.channelCount();
    // A record without data still gives the comment lines and the header row, with no rows below.
    const int scans = record.hasData() ? record.scans : 0;

    // The size is worked out in 64 bits and capped at 2^30 before it becomes an int: 1000 scans of
    // 3 channels reserve 1024 + 1000 * 4 * 25 = 101024 bytes. It is no limit, as the array grows
    // when the text is longer.
    QByteArray out;
    // About 24 characters a number at most: one allocation for the whole file.
    out.reserve(1024 + int(qMin<qint64>(qint64(scans) * (count + 1) * 25, 1 << 30)));
    for (const Field &field : headerFields(record)) {
        out += "# ";
        out += field.key.toUtf8();
        out += ": ";
        out += field.value.toUtf8();
        out += '\n';
    }
    QStringList cells;
    for (const QString &name : columnNames(record))
        cells.append(csvCell(name));
    out += cells.join(QLatin1Char(',')).toUtf8();
    out += '\n';

    // These pointers lead into the record's own values, so the record must not change until the
    // rows are written.
    QVector<const double *> columns;
    for (int k = 0; k < count && scans > 0; ++k)
        columns.append(record.channelValues(k));
    // The scaled columns after the volts, in the same order.
    QVector<const double *> scaledColumns;
    // Runs parallel to scaledColumns: entry s of both belongs to the same channel.
    QVector<zq7260fp_channelScale> scales;
    for (int k = 0; k < count && scans > 0; ++k) {
        const zq7260fp_channelScale scale = record.scales.of(record.channels.at(k));
        if (scale.isIdentity())
            continue;
        scaledColumns.append(record.channelValues(k));
        scales.append(scale);
    }
    for (int j = 0; j < scans; ++j) {
        appendNumber(out, record.x(j));
        for (const double *column : qAsConst(columns)) {
            out += ',';
            appendNumber(out, column[j]);
        }
        for (int s = 0; s < scaledColumns.size(); ++s) {
            out += ',';
            appendNumber(out, scales.at(s).apply(scaledColumns.at(s)[j]));
        }
        out += '\n';
    }
    return out;
}

QString zq7260fp_export::csvText(const zq7260fp_daqRecord &record)
{
    return QString::fromUtf8(csv(record));
}

// The whole text is built in memory before the first byte goes to the device.
bool zq7260fp_export::writeCsv(QIODevice *device, const zq7260fp_daqRecord &record, QString *error)
{
    return writeAll(device, csv(record), error);
}

bool zq7260fp_export::writeAll(QIODevice *device, const QByteArray &data, QString *error)
{
    qint64 written = 0;
    while (written < data.size()) {
        // If the device takes 4096 of 10000 bytes, the next call starts at offset 4096 with 5904
        // left.
        const qint64 n = device->write(data.constData() + written, data.size() - written);
        // Zero counts as failure as well as -1; otherwise a device that takes nothing would keep
        // the loop running forever.
        if (n <= 0)
            break;
        written += n;
    }
    if (written == data.size())
        return true;
    if (error)
        *error = device->errorString();
    return false;
}

bool zq7260fp_export::saveCsv(const QString &path, const zq7260fp_daqRecord &record, QString *error)
{
    // The writer's bare reason goes to the string it is handed, not to error, which saveFile fills
    // with the full sentence naming the file.
    return saveFile(
        path, [&record](QIODevice *device, QString *reason) { return writeCsv(device, record, reason); }, error);
}

bool zq7260fp_export::saveFile(const QString &path, const std::function<bool(QIODevice *device, QString *error)> &write,
                               QString *error)
{
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = tr("The file %1 could not be written: %2.").arg(QDir::toNativeSeparators(path), reason);
        return false;
    };
    // By the platform's rule (zq_safeFile): a new file renamed over the path.
    const zq_safeFile file = zq_safeFile::write(path, write, zq_safeFile::RefuseLinks);
    // Links and irregular files get a text of their own; the remaining failures share the reason
    // that zq_safeFile reports.
    switch (file.step) {
    case zq_safeFile::Done:
        return true;
    case zq_safeFile::Link:
        return fail(tr("it is a link, and files are not written through links"));
    case zq_safeFile::NotRegular:
        return fail(tr("it is not a regular file"));
    case zq_safeFile::Create:
    case zq_safeFile::Write:
    case zq_safeFile::Replace:
        break;
    }
    return fail(file.reason);
}

void zq7260fp_export::ignoreFileSizeSignal()
{
    // This holds for the whole process, and programs it starts inherit it.
    std::signal(SIGXFSZ, SIG_IGN);
}

void zq7260fp_export::appendNumber(QByteArray &out, double value)
{
    // std::to_chars gives the shortest form that reads back to the same double, always in the C
    // locale; 32 characters hold any double.
    char buffer[32];
    // to_chars writes no terminating zero, so the length comes from result.ptr. 0.1 gives "0.1",
    // and values that are not finite give words such as "nan" or "inf".
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, int(result.ptr - buffer));
}

QString zq7260fp_export::number(double value)
{
    QByteArray text;
    appendNumber(text, value);
    return QString::fromLatin1(text);
}

QString zq7260fp_export::gainText(int index)
{
    return zq7260fp_card::gainText(index);
}

QString zq7260fp_export::filterText(int index)
{
    return zq7260fp_card::filterText(index);
}

QString zq7260fp_export::triggerSourceText(int index)
{
    return zq7260fp_card::triggerSourceText(index);
}

QString zq7260fp_export::isoTime(const QDateTime &time)
{
    if (!time.isValid())
        return QString();
    const int offset = time.offsetFromUtc();
    // The sign is dropped before dividing, or both parts would come out negative: -12600 s gives
    // 210 minutes, written as "-03:30".
    const int minutes = std::abs(offset) / 60;
    return QLocale::c().toString(time, QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
           + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
           + QStringLiteral("%1:%2")
                 .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                 .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString zq7260fp_export::baseName(const QDateTime &started)
{
    // The name resolves whole seconds, so two acquisitions started within the same second get the
    // same one.
    const QDateTime time = started.isValid() ? started : QDateTime::currentDateTime();
    return QStringLiteral("zq7260-") + QLocale::c().toString(time, QStringLiteral("yyyyMMdd-HHmmss"));
}
