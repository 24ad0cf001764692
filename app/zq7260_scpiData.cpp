/*
 * Writes doubles as text or as a binary block for a response. Both number texts and blocks are
 * built in memory and returned whole, and an empty list gives empty text or the block #10.
 */
#include "zq7260_scpiData.h"

#include <QtEndian>

#include <charconv>
#include <cmath>
#include <cstring>

// The digit after '#' counts the digits of the length: two doubles are 16 bytes, so the block
// starts with #216.
QByteArray zq7260_scpiData::block(const QByteArray &bytes)
{
    const QByteArray length = QByteArray::number(bytes.size());
    QByteArray out;
    out.reserve(2 + length.size() + bytes.size());
    out += '#';
    out += char('0' + length.size());
    out += length;
    out += bytes;
    return out;
}

QByteArray zq7260_scpiData::number(double value)
{
    if (std::isnan(value))
        return "9.91E+37";
    if (std::isinf(value))
        return value > 0 ? "9.9E+37" : "-9.9E+37";
    char text[32];
    // The shortest form of a double takes at most 24 characters, so the buffer cannot run out.
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    return QByteArray(text, int(r.ptr - text));
}

QByteArray zq7260_scpiData::encode(const double *values, int count, Format format, ByteOrder order)
{
    if (format == Ascii) {
        QByteArray out;
        out.reserve(count * 12);
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                out += ',';
            out += number(values[i]);
        }
        return out;
    }
    QByteArray bytes;
    bytes.reserve(count * int(sizeof(double)));
    for (int i = 0; i < count; ++i) {
        quint64 bits;
        std::memcpy(&bits, &values[i], sizeof bits);
        bits = order == Normal ? qToBigEndian(bits) : qToLittleEndian(bits);
        bytes.append(reinterpret_cast<const char *>(&bits), int(sizeof bits));
    }
    return block(bytes);
}
