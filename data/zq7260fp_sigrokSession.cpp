/*
 * Turns an acquisition record into the bytes of a sigrok session archive and writes them to disk.
 * archive() collects the text of metadata() and one analogEntry() per channel, packs them with
 * libzip into a memory source and reads that back as a byte array. save() runs this inside the
 * callback it hands to the export helper. Channel numbers start at 1 in both the metadata keys and
 * the entry names, and the two must stay in step.
 */
#include "zq7260fp_sigrokSession.h"

#include "zq7260fp_export.h"
#include "zq7260fp_daqRecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QIODevice>
#include <QVector>
#include <QtEndian>

#include <zip.h>

#include <cmath>
#include <cstdio>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("zq7260fp_sigrokSession", text);
}

// Copies the text before zip_error_fini(), which frees what zip_error_strerror() points to; the
// caller's error is used up afterwards.
QString zipReason(zip_error_t *error)
{
    QString text = QString::fromLocal8Bit(zip_error_strerror(error));
    zip_error_fini(error);
    return text;
}

} // namespace

QByteArray zq7260fp_sigrokSession::metadata(const zq7260fp_daqRecord &record)
{
    QByteArray out = "[device 1]\n";
    if (record.timeAxis() && record.scanInterval > 0) {
        const double rate = std::round(1.0 / record.scanInterval);
        // An interval of 4 s gives 0.25, rounds to 0 and is raised to 1 Hz. Format 'f' keeps large
        // rates as plain digits: 1000000, not 1e+06.
        out += "samplerate=" + QByteArray::number(qMax(1.0, rate), 'f', 0) + " Hz\n";
    }
    out += "total analog=" + QByteArray::number(record.channelCount()) + '\n';
    for (int k = 0; k < record.channelCount(); ++k)
        out += "analog" + QByteArray::number(k + 1) + '='
               + zq7260fp_daqRecord::channelName(record.channels.at(k)).toUtf8() + '\n';
    return out;
}

QByteArray zq7260fp_sigrokSession::analogEntry(const zq7260fp_daqRecord &record, int k)
{
    const double *const values = record.channelValues(k);
    if (!values)
        return QByteArray();
    // Four bytes per scan, so 1000 scans give 4000; the loop fills them all, which is why the
    // array can start uninitialized.
    QByteArray out(record.scans * int(sizeof(float)), Qt::Uninitialized);
    char *p = out.data();
    for (int j = 0; j < record.scans; ++j, p += sizeof(float))
        qToLittleEndian(float(values[j]), p);
    return out;
}

QByteArray zq7260fp_sigrokSession::archive(const zq7260fp_daqRecord &record, QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return QByteArray();
    };
    if (!record.hasData())
        return fail(tr("the acquisition has no scans"));

    // The entries' bytes stay alive until the archive is closed, which reads them.
    QVector<QByteArray> entries;
    QVector<QByteArray> names;
    entries.append(QByteArrayLiteral("2"));
    names.append(QByteArrayLiteral("version"));
    entries.append(metadata(record));
    names.append(QByteArrayLiteral("metadata"));
    for (int k = 0; k < record.channelCount(); ++k) {
        entries.append(analogEntry(record, k));
        names.append("analog-1-" + QByteArray::number(k + 1) + "-1");
    }

    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t *const buffer = zip_source_buffer_create(nullptr, 0, 0, &zipError);
    if (!buffer)
        return fail(zipReason(&zipError));
    zip_source_keep(buffer); // read back after zip_close, which would free it otherwise
    zip_t *const zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &zipError);
    if (!zip) {
        zip_source_free(buffer);
        return fail(zipReason(&zipError));
    }
    zip_error_fini(&zipError);
    for (int i = 0; i < entries.size(); ++i) {
        zip_source_t *const source =
            zip_source_buffer(zip, entries.at(i).constData(), zip_uint64_t(entries.at(i).size()), 0);
        if (!source || zip_file_add(zip, names.at(i).constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            const QString reason = QString::fromLocal8Bit(zip_strerror(zip));
            // libzip takes over a source only when zip_file_add() succeeds, so here it is still
            // ours to free; freeing null does nothing.
            zip_source_free(source);
            zip_discard(zip);
            zip_source_free(buffer);
            return fail(reason);
        }
    }
    // A failed zip_close() leaves the archive open, so its message is copied before zip_discard()
    // frees it.
    if (zip_close(zip) < 0) {
        const QString reason = QString::fromLocal8Bit(zip_strerror(zip));
        zip_discard(zip);
        zip_source_free(buffer);
        return fail(reason);
    }

    QByteArray out;
    zip_stat_t stat;
    zip_stat_init(&stat);
    // zip_source_open() comes last in the chain, so the close below always pairs with an open that
    // succeeded.
    bool ok = zip_source_stat(buffer, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) && zip_source_open(buffer) == 0;
    if (ok) {
        out.resize(int(stat.size));
        ok = zip_source_read(buffer, out.data(), stat.size) == zip_int64_t(stat.size);
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    if (!ok)
        return fail(tr("the archive could not be read back from memory"));
    return out;
}

bool zq7260fp_sigrokSession::save(const QString &path, const zq7260fp_daqRecord &record, QString *error)
{
    return zq7260fp_export::saveFile(
        path,
        [&record](QIODevice *device, QString *reason) {
            const QByteArray data = archive(record, reason);
            // A finished archive holds at least the version and metadata entries, so empty data
            // can only mean failure.
            return !data.isEmpty() && zq7260fp_export::writeAll(device, data, reason);
        },
        error);
}
