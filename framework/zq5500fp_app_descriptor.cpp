#include "zq5500fp_app_descriptor.h"

#include <QStringView>

#include <limits>

#include <string.h>

namespace {

// The interface name is held like a VISA keyword buffer: at most 255 letters and a terminator.
// Longer runs of letters are cut there; the letters beyond the cut stay in the rest of the
// interface text, so two such names are still told apart.
constexpr int NameBufferSize = 256;

// A descriptor taken apart without copying it (the sort calls this for every comparison).
struct DescriptorKey
{
    char name[NameBufferSize];     // leading ASCII letters, upper-cased
    int board = 0;                 // the number right after the name, 0 when there is none
    QStringView rest;              // what follows the board number up to the first ':'
    int address[4] = {0, 0, 0, 0}; // TCPIP only: the IPv4 address after "::"
};

bool isAsciiLetter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

ushort asciiUpper(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') ? ushort(u - 'a' + 'A') : u;
}

// Plain order of two texts with ASCII letters compared in upper case.
int compareAsciiUpper(QStringView a, QStringView b)
{
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const ushort ca = asciiUpper(a.at(i));
        const ushort cb = asciiUpper(b.at(i));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Reads a signed decimal integer at *pos (an optional sign and at least one digit). Values beyond
// the 32-bit range saturate, so that every text gives one well-defined number.
bool readNumber(QStringView text, int *pos, int *value)
{
    int p = *pos;
    bool negative = false;
    if (p < text.size() && (text.at(p) == QLatin1Char('+') || text.at(p) == QLatin1Char('-'))) {
        negative = text.at(p) == QLatin1Char('-');
        ++p;
    }
    if (p >= text.size() || !isDigit(text.at(p)))
        return false;
    qint64 magnitude = 0;
    const qint64 limit = qint64(std::numeric_limits<int>::max()) + 1;
    while (p < text.size() && isDigit(text.at(p))) {
        magnitude = qMin(limit, magnitude * 10 + (text.at(p).unicode() - '0'));
        ++p;
    }
    const qint64 signedValue = negative ? -magnitude : magnitude;
    *value = int(qBound<qint64>(std::numeric_limits<int>::min(), signedValue, std::numeric_limits<int>::max()));
    *pos = p;
    return true;
}

// The GPIB-VXI interface: its name holds a hyphen, the only one among the VISA interfaces.
constexpr char GpibVxiName[] = "GPIB-VXI";

void keyOf(QStringView text, DescriptorKey *key)
{
    int pos = 0;
    while (pos < text.size() && pos < NameBufferSize - 1 && isAsciiLetter(text.at(pos))) {
        key->name[pos] = char(asciiUpper(text.at(pos)));
        ++pos;
    }
    key->name[pos] = '\0';
    // "GPIB" followed by "-VXI" is the one interface name "GPIB-VXI", so that its board number is
    // read and compared as the other interfaces' are.
    if (strcmp(key->name, "GPIB") == 0 && compareAsciiUpper(text.mid(pos, 4), QStringView(u"-VXI")) == 0) {
        memcpy(key->name, GpibVxiName, sizeof GpibVxiName);
        pos += 4;
    }

    readNumber(text, &pos, &key->board);

    int colon = pos;
    while (colon < text.size() && text.at(colon) != QLatin1Char(':'))
        ++colon;
    key->rest = text.mid(pos, colon - pos);

    // A network address follows the board number (or the name when the board is left out) and
    // "::"; reading stops at the first part that does not fit, leaving the numbers not read at 0
    // (a host name gives four zeros).
    if (strcmp(key->name, "TCPIP") == 0 && text.mid(pos, 2) == QLatin1String("::")) {
        int p = pos + 2;
        for (int i = 0; i < 4; ++i) {
            if (i > 0) {
                if (p >= text.size() || text.at(p) != QLatin1Char('.'))
                    break;
                ++p;
            }
            if (!readNumber(text, &p, &key->address[i]))
                break;
        }
    }
}

// Interfaces whose descriptors are ordered by their board number only.
bool isBoardOnlyFamily(const char *name)
{
    static const char *const families[] = {"VXI", "GPIB", GpibVxiName, "SOCKET", "BACKPLANE", "PXI", "ASRL"};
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
    return compareAsciiUpper(a.rest, b.rest);
}

} // namespace

bool descriptorLessThan(const QString &a, const QString &b)
{
    DescriptorKey keyA;
    DescriptorKey keyB;
    keyOf(a, &keyA);
    keyOf(b, &keyB);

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
    DescriptorKey keyA;
    DescriptorKey keyB;
    keyOf(a, &keyA);
    keyOf(b, &keyB);
    return compareInterface(keyA, keyB) == 0;
}
