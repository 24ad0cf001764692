// What the tests of the data files share: acquisitions made from their number alone (so a child
// process that writes them and the test that reads them agree), python3 with h5py run on a
// file, and the comparison of what h5py read with the acquisitions written.
#ifndef TESTS_DATA_ZQTEST_DATA_H
#define TESTS_DATA_ZQTEST_DATA_H

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

struct zq7260fp_daqRecord;

namespace zqtest {

// Acquisition number n of channels x scans: settings and values drawn from n, values at every
// magnitude with all their digits, -0.0 and a subnormal among them.
zq7260fp_daqRecord dataAcquisition(int n, int channels = 6, int scans = 200, int triggerSource = 0);

// The distribution's python3 (where python3-h5py is installed), before another one on the path.
QString python();
// Runs python with arguments; the standard output, or false with error holding the standard error.
bool runPython(const QStringList &arguments, QByteArray *output, QString *error, const QString &workingDir = QString());
// Everything h5py reads of the recording at path (tests/data/h5read.py), or an empty object with error.
QJsonObject readRecording(const QString &path, bool swmr, QString *error);

// Every bit the same.
bool sameBits(double a, double b);
// A hexadecimal float as python's float.hex() writes it.
double fromHex(const QString &hex);
// Empty when the group h5py read holds acquisition record, written as number, exactly.
QString compareAcquisition(const QJsonObject &group, const zq7260fp_daqRecord &record, int number);
// Empty when the statistics rows h5py read from firstRow on are those of record, written as number.
QString compareStatistics(const QJsonObject &statistics, int firstRow, const zq7260fp_daqRecord &record, int number);

// Empty when read holds what written held as a file keeps it: the card, the settings, the start
// and every value bit for bit (not the run's sequence number); else the first difference.
QString recordDifference(const zq7260fp_daqRecord &read, const zq7260fp_daqRecord &written);

} // namespace zqtest

#endif // TESTS_DATA_ZQTEST_DATA_H
