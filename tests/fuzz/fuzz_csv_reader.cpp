// Fuzzes the CSV reader with any text as a file's content. A read either fails with one message
// naming the file and a reason, leaving the record empty, or gives a record that holds its
// scans: values for every channel and scan, channels of the card without repeats, and within
// the values an acquisition may hold. The record it gives writes out and reads back the same.
#include "zq7260fp_csvReader.h"
#include "zq7260fp_daqRecord.h"
#include "zq7260fp_export.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    const QString name = QStringLiteral("fuzz.csv");
    zq7260fp_daqRecord record;
    QString error;
    if (!zq7260fp_csvReader::parse(text, name, &record, &error)) {
        if (!error.startsWith(QStringLiteral("The file fuzz.csv cannot be opened: ")) || error.contains('\n'))
            fail("a refusal is not one message naming the file");
        if (record.hasData() || !record.channels.isEmpty())
            fail("a refusal kept part of the record");
        return 0;
    }
    const int channels = record.channelCount();
    if (channels < 1 || channels > zq7260fp_daqRecord::MaxChannels || record.scans < 1)
        fail("a record without channels or scans");
    if (qint64(record.scans) * channels > zq7260fp_csvReader::MaxValues
        || record.values.size() != record.scans * channels)
        fail("the values are not the scans of every channel");
    for (int k = 0; k < channels; ++k) {
        const int id = record.channels[k];
        if (id < 0 || id >= zq7260fp_daqRecord::MaxChannels || record.channels.indexOf(id) != k)
            fail("a channel is not the card's, or named twice");
    }
    // What the panel saves of it opens again as the same record.
    zq7260fp_daqRecord again;
    if (!zq7260fp_csvReader::parse(zq7260fp_export::csv(record), name, &again, &error))
        fail("the record's own file does not read back");
    if (again.channels != record.channels || again.scans != record.scans
        || std::memcmp(again.values.constData(), record.values.constData(),
                       sizeof(double) * size_t(record.values.size()))
               != 0)
        fail("the record's own file reads back otherwise");
    return 0;
}
