// PNG files that the panel reads quickly at start-up. Qt's writer lets libpng choose a filter for
// every row, and undoing the Paeth and average filters is most of the time a reader spends on a
// picture of this size; with no filter the 520 x 400 splash reads in about half the time, while
// deflate still keeps the file near the size Qt's writer gives.
#include "imagegen.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>

#include <array>

namespace imagegen {

namespace {

const std::array<quint32, 256> &crcTable()
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

quint32 crc32(const QByteArray &bytes)
{
    quint32 c = 0xFFFFFFFFu;
    for (const char byte : bytes)
        c = crcTable()[(c ^ quint8(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void appendBigEndian(QByteArray *out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out->append(bytes, 4);
}

void appendChunk(QByteArray *out, const char *type, const QByteArray &data)
{
    appendBigEndian(out, quint32(data.size()));
    const QByteArray typed = QByteArray(type, 4) + data;
    out->append(typed);
    appendBigEndian(out, crc32(typed));
}

} // namespace

QByteArray unfilteredPng(const QImage &image)
{
    const bool alpha = image.hasAlphaChannel();
    const QImage rows = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int rowBytes = rows.width() * (alpha ? 4 : 3);

    QByteArray header;
    appendBigEndian(&header, quint32(rows.width()));
    appendBigEndian(&header, quint32(rows.height()));
    header.append(char(8));             // bits per sample
    header.append(char(alpha ? 6 : 2)); // RGBA or RGB
    header.append(3, char(0));          // deflate, adaptive filtering method, no interlace

    QByteArray raw;
    raw.reserve((rowBytes + 1) * rows.height());
    for (int y = 0; y < rows.height(); ++y) {
        raw.append(char(0)); // filter type None
        raw.append(reinterpret_cast<const char *>(rows.constScanLine(y)), rowBytes);
    }
    // qCompress gives a zlib stream behind a 4-byte length of its own.
    const QByteArray zlib = qCompress(raw, 9).mid(4);

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(&png, "IHDR", header);
    appendChunk(&png, "IDAT", zlib);
    appendChunk(&png, "IEND", QByteArray());
    return png;
}

} // namespace imagegen
