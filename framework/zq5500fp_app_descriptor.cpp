#include "zq5500fp_app_descriptor.h"

#include <QByteArray>

#include <limits>

#include <string.h>

namespace {

// The interface name is held like a VISA keyword buffer: at most 255 letters and a terminator.
// Longer runs of letters are cut there; the letters beyond the cut stay in the rest of the
// interface text, so two such names are still told apart.
constexpr int NameBufferSize = 256;

struct DescriptorKey
{
    char name[NameBufferSize]; // leading ASCII letters, upper-cased
    int board = 0;             // the number right after the name, 0 when there is none
    QString rest;              // what follows the board number up to the first ':', upper-cased
    int address[4] = {0, 0, 0, 0}; // TCPIP only: the IPv4 address after "::"
};

bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

QString asciiUpper(const QString &text)
{
    QString upper = text;
    for (QChar &c : upper) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return upper;
}

// Reads a signed decimal integer at *pos (an optional sign and at least one digit). Values beyond
// the 32-bit range saturate, so that every text gives one well-defined number.
bool readNumber(const QByteArray &text, int *pos, int *value)
{
    int p = *pos;
    bool negative = false;
    if (p < text.size() && (text.at(p) == '+' || text.at(p) == '-')) {
        negative = text.at(p) == '-';
        ++p;
    }
    if (p >= text.size() || !isDigit(text.at(p)))
        return false;
    qint64 magnitude = 0;
    const qint64 limit = qint64(std::numeric_limits<int>::max()) + 1;
    while (p < text.size() && isDigit(text.at(p))) {
        magnitude = qMin(limit, magnitude * 10 + (text.at(p) - '0'));
        ++p;
    }
    const qint64 signedValue = negative ? -magnitude : magnitude;
    *value = int(qBound<qint64>(std::numeric_limits<int>::min(), signedValue, std::numeric_limits<int>::max()));
    *pos = p;
    return true;
}

DescriptorKey keyOf(const QString &descriptor)
{
    DescriptorKey key;
    // The descriptor is read in its 8-bit form: one byte per character.
    const QByteArray text = descriptor.toLatin1();

    int pos = 0;
    while (pos < text.size() && pos < NameBufferSize - 1 && isAsciiLetter(text.at(pos))) {
        const char c = text.at(pos);
        key.name[pos] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
        ++pos;
    }
    key.name[pos] = '\0';

    const bool hasBoard = readNumber(text, &pos, &key.board);

    int colon = text.indexOf(':', pos);
    if (colon < 0)
        colon = text.size();
    key.rest = asciiUpper(descriptor.mid(pos, colon - pos));

    // A network address follows only a board number and "::"; reading stops at the first part
    // that does not fit, leaving the numbers not read at 0 (a host name gives four zeros).
    if (hasBoard && strcmp(key.name, "TCPIP") == 0 && text.mid(pos, 2) == "::") {
        int p = pos + 2;
        for (int i = 0; i < 4; ++i) {
            if (i > 0) {
                if (p >= text.size() || text.at(p) != '.')
                    break;
                ++p;
            }
            if (!readNumber(text, &p, &key.address[i]))
                break;
        }
    }
    return key;
}

// Interfaces whose descriptors are ordered by their board number only.
bool isBoardOnlyFamily(const char *name)
{
    static const char *const families[] = {"VXI", "GPIB", "SOCKET", "BACKPLANE", "PXI", "ASRL"};
    for (const char *family : families) {
        if (strcmp(name, family) == 0)
            return true;
    }
    return false;
}

// <0, 0, >0 as the interface boards of a and b compare.
int compareInterface(const DescriptorKey &a, const DescriptorKey &b)
{
    const int byName = strcmp(a.name, b.name);
    if (byName != 0)
        return byName;
    if (a.board != b.board)
        return a.board < b.board ? -1 : 1;
    return a.rest.compare(b.rest);
}

} // namespace

bool descriptorLessThan(QString a, QString b)
{
    const DescriptorKey keyA = keyOf(a);
    const DescriptorKey keyB = keyOf(b);

    const int byInterface = compareInterface(keyA, keyB);
    if (byInterface != 0)
        return byInterface < 0;

    if (strcmp(keyA.name, "TCPIP") == 0) {
        for (int i = 0; i < 4; ++i) {
            if (keyA.address[i] != keyB.address[i])
                return keyA.address[i] < keyB.address[i];
        }
        return false;
    }
    if (isBoardOnlyFamily(keyA.name))
        return false;
    return a < b;
}

bool descriptorSameInterface(const QString &a, const QString &b)
{
    return compareInterface(keyOf(a), keyOf(b)) == 0;
}
