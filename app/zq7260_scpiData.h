// The encodings of FETCh? data. REAL,64 is an IEEE 488.2 definite-length block of float64 values,
// "#<digits><length><bytes>"; ASCii is the values as decimal numbers separated by commas, each
// with the fewest digits that read back as the same double. BORDer NORMal sends the most
// significant byte first, SWAPped the least significant first (little-endian): SWAPped is the
// default, so that PyVISA's query_binary_values(datatype='d', is_big_endian=False) reads it.
#ifndef APP_ZQ7260_SCPIDATA_H
#define APP_ZQ7260_SCPIDATA_H

#include <QByteArray>

class zq7260_scpiData
{
public:
    enum Format { Real64, Ascii };
    enum ByteOrder { Normal, Swapped };

    static QByteArray block(const QByteArray &bytes);
    // A value with the fewest digits that read back as the same double; SCPI's 9.91E+37 for
    // not-a-number and 9.9E+37 for infinity.
    static QByteArray number(double value);
    static QByteArray encode(const double *values, int count, Format format, ByteOrder order);
};

#endif // APP_ZQ7260_SCPIDATA_H
