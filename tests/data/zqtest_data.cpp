/*
 * Makes repeatable acquisitions and checks what was stored or read back against them: the same
 * arguments give the same record, so a test can rebuild what it wrote. Recordings are read by
 * python: readRecording runs a script through runPython and parses the JSON it prints, in which
 * doubles travel as text that fromHex turns back. The comparing functions return an empty string
 * for a match and otherwise describe the first difference found. They match doubles by their bits
 * with sameBits, without a tolerance.
 */
#include "zqtest_data.h"

#include "zq7260fp_export.h"
#include "zq7260fp_channelStatistics.h"
#include "zq7260fp_daqRecord.h"
#include "zq7260fp_measurements.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTimeZone>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <random>

namespace zqtest {

zq7260fp_daqRecord dataAcquisition(int n, int channels, int scans, int triggerSource)
{
    zq7260fp_daqRecord r;
    // The last two channels are ids 24 and 25; the ones before them step by 5 through 0 to 23. As
    // 5 and 24 share no factor, ids repeat only past 26 channels. For n = 3 and 6 channels: 2, 7,
    // 12, 17, 24, 25. A single channel gets 25.
    for (int k = 0; k < channels; ++k)
        r.channels.append(k < channels - 2 ? (k * 5 + n - 1) % 24 : 24 + (k - (channels - 2)));
    r.scansAsked = scans;
    r.triggerSource = triggerSource;
    r.scanInterval = 1e-7 * (512 + 10 * n); // whole ticks of 100 ns
    r.conversionTime = 5.12e-5;
    // gain and filter are one apart modulo 4, so they never hold the same number and a mix-up of
    // the two shows: n = 3 gives 3 and 0.
    r.gain = n % 4;
    r.filter = (n + 1) % 4;
    r.vref = 0.5 * (n % 20);
    r.demo = false;
    r.model = QStringLiteral("7260-AB");
    r.descriptor = QStringLiteral("VXI0::5::INSTR");
    r.cardNumber = 2;
    r.driverRevision = QStringLiteral("ZQ7260 driver 4.3.1");
    r.libRevision = QStringLiteral("ZQ5500 library 2.0.7");
    // addSecs moves the time of day only and leaves the date: n = 3 gives 21:13:14.250. The
    // milliseconds and the hour's offset from UTC show up a reader that drops either.
    r.started = QDateTime(QDate(2026, 12, 18), QTime(21, 13, 11, 250).addSecs(n), QTimeZone(3600));
    r.sequence = n;
    r.scans = scans;
    std::mt19937_64 random(7260u + unsigned(n));
    std::uniform_real_distribution<double> volts(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-9, 1);
    r.values.resize(channels * scans);
    // A draw from -10 to 10 times a power from 1e-9 to 1e1 gives magnitudes from below 1e-9 up to
    // 100, so a text with a few fixed decimals would lose the small ones.
    for (int i = 0; i < r.values.size(); ++i)
        r.values[i] = volts(random) * std::pow(10.0, exponent(random));
    // Two values that are easily lost: -0.0 equals 0.0 in a plain comparison, and three times the
    // smallest double, about 1.5e-323, is subnormal. With fewer than three values there is no room
    // for them.
    if (r.values.size() > 2) {
        r.values[1] = -0.0;
        r.values[2] = std::numeric_limits<double>::denorm_min() * 3;
    }
    return r;
}

QString python()
{
    // The system's interpreter goes before whatever PATH finds first, because a distribution's
    // python3-h5py is installed for that one.
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
}

// output is set whenever the process ends in time, even with a failing exit; error is set only
// when this returns false. An empty workingDir leaves the test's own directory in force.
bool runPython(const QStringList &arguments, QByteArray *output, QString *error, const QString &workingDir)
{
    QProcess process;
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    process.start(python(), arguments);
    if (!process.waitForStarted(10000)) {
        *error = QStringLiteral("python3 does not start: install python3-h5py (scripts/zq install)");
        return false;
    }
    if (!process.waitForFinished(120000)) {
        // Waits for the killed process to end, so that QProcess is not destroyed while it still
        // runs.
        process.kill();
        process.waitForFinished();
        *error = QStringLiteral("python3 did not finish");
        return false;
    }
    *output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QString::fromUtf8(process.readAllStandardError());
        return false;
    }
    return true;
}

QJsonObject readRecording(const QString &path, bool swmr, QString *error)
{
    QStringList arguments{QStringLiteral(ZQ_TEST_DATA_DIR "/h5read.py"), path};
    if (swmr)
        arguments.append(QStringLiteral("--swmr"));
    QByteArray output;
    if (!runPython(arguments, &output, error))
        return QJsonObject();
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(output, &parse);
    if (!document.isObject()) {
        *error = parse.errorString();
        return QJsonObject();
    }
    return document.object();
}

double fromHex(const QString &hex)
{
    // strtod reads C's hexadecimal form exactly, as in "0x1.8p+1" for 3, and also "nan" and
    // "-0x0p+0", so nothing is rounded on the way through JSON. Text that holds no number gives 0.
    return std::strtod(hex.toLatin1().constData(), nullptr);
}

namespace {

QString text(const QJsonObject &attrs, const char *key)
{
    return attrs.value(QLatin1String(key)).toString(QStringLiteral("(not a text)"));
}

// The type is checked besides the bits, so a number stored as float32 or as an integer fails even
// when its value is right.
bool isFloat(const QJsonValue &value, double expected)
{
    const QJsonObject o = value.toObject();
    return o.value(QLatin1String("type")).toString() == QLatin1String("float64")
           && sameBits(fromHex(o.value(QLatin1String("float")).toString()), expected);
}

bool isInteger(const QJsonValue &value, qint64 expected)
{
    const QJsonObject o = value.toObject();
    return o.value(QLatin1String("type")).toString() == QLatin1String("int64")
           && o.value(QLatin1String("int")).toVariant().toLongLong() == expected;
}

QString compareValues(const QJsonObject &dataset, const QVector<double> &expected, const QJsonArray &shape)
{
    if (dataset.value(QLatin1String("dtype")).toString() != QLatin1String("float64"))
        return QStringLiteral("dtype %1").arg(dataset.value(QLatin1String("dtype")).toString());
    if (dataset.value(QLatin1String("shape")).toArray() != shape)
        return QStringLiteral("shape %1")
            .arg(QString::fromUtf8(
                QJsonDocument(dataset.value(QLatin1String("shape")).toArray()).toJson(QJsonDocument::Compact)));
    if (dataset.value(QLatin1String("chunks")).toArray().isEmpty())
        return QStringLiteral("not chunked");
    const QJsonArray values = dataset.value(QLatin1String("values")).toArray();
    if (values.size() != expected.size())
        return QStringLiteral("%1 values, not %2").arg(values.size()).arg(expected.size());
    for (int i = 0; i < values.size(); ++i) {
        const double got = fromHex(values.at(i).toString());
        if (!sameBits(got, expected.at(i)))
            return QStringLiteral("value %1 is %2, not %3")
                .arg(i)
                .arg(zq7260fp_export::number(got), zq7260fp_export::number(expected.at(i)));
    }
    return QString();
}

} // namespace

QString compareAcquisition(const QJsonObject &group, const zq7260fp_daqRecord &r, int number)
{
    // Six digits with leading zeros: 7 becomes "000007".
    const QString name = QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'));
    if (group.value(QLatin1String("name")).toString() != name)
        return QStringLiteral("group %1, not %2").arg(group.value(QLatin1String("name")).toString(), name);
    const QJsonObject a = group.value(QLatin1String("attrs")).toObject();
    const auto differs = [&](const char *key) {
        return QStringLiteral("%1: attribute %2").arg(name, QLatin1String(key));
    };
    if (text(a, "started") != zq7260fp_export::isoTime(r.started))
        return differs("started") + QLatin1String(" ") + text(a, "started");
    if (!isInteger(a.value(QLatin1String("scans")), r.scans))
        return differs("scans");
    if (text(a, "trigger_source") != zq7260fp_export::triggerSourceText(r.triggerSource))
        return differs("trigger_source");
    if (!isFloat(a.value(QLatin1String("scan_interval_s")), r.scanInterval))
        return differs("scan_interval_s");
    if (!isFloat(a.value(QLatin1String("conversion_time_s")), r.conversionTime))
        return differs("conversion_time_s");
    if (text(a, "gain") != zq7260fp_export::gainText(r.gain))
        return differs("gain");
    if (text(a, "filter") != zq7260fp_export::filterText(r.filter))
        return differs("filter");
    if (!isFloat(a.value(QLatin1String("reference_V")), r.vref))
        return differs("reference_V");
    QJsonArray channels;
    for (const int id : r.channels)
        channels.append(zq7260fp_daqRecord::channelName(id));
    if (a.value(QLatin1String("channels")).toArray() != channels)
        return differs("channels");
    // Each channel's scaling, in list order.
    const QJsonArray scales = a.value(QLatin1String("scale")).toArray();
    const QJsonArray offsets = a.value(QLatin1String("offset")).toArray();
    QJsonArray units;
    for (const int id : r.channels)
        units.append(r.scales.of(id).unit());
    // Checked before the loop, which looks only at the record's own channels and would pass over
    // extra entries.
    if (scales.size() != r.channelCount() || offsets.size() != r.channelCount())
        return differs("scale") + QLatin1String(" or offset: not one per channel");
    for (int k = 0; k < r.channelCount(); ++k) {
        const zq7260fp_channelScale scale = r.scales.of(r.channels.at(k));
        if (!isFloat(scales.at(k), scale.scale()))
            return differs("scale") + QStringLiteral(" of channel %1").arg(k);
        if (!isFloat(offsets.at(k), scale.offset()))
            return differs("offset") + QStringLiteral(" of channel %1").arg(k);
    }
    if (a.value(QLatin1String("unit")).toArray() != units)
        return differs("unit");
    // The twelve are those checked above, so an attribute too many is caught. Adding one to the
    // recording needs a check above and a higher count here.
    if (a.size() != 12)
        return QStringLiteral("%1: %2 attributes, not 12").arg(name).arg(a.size());

    // Scan by scan, with the channels of a scan side by side, to match the shape scans x channels.
    // With two channels, the value of channel 1 in scan 3 is at 3 * 2 + 1 = 7.
    QVector<double> rows;
    for (int j = 0; j < r.scans; ++j) {
        for (int k = 0; k < r.channelCount(); ++k)
            rows.append(r.channelValues(k)[j]);
    }
    QString why =
        compareValues(group.value(QLatin1String("volts")).toObject(), rows, QJsonArray{r.scans, r.channelCount()});
    if (!why.isEmpty())
        return name + QLatin1String(": volts: ") + why;
    const QJsonArray members = group.value(QLatin1String("members")).toArray();
    // time_s is expected only when the record has a time axis, and then holds r.x(j) for each
    // scan. The member lists compare in order, so an extra member or a swapped pair fails.
    if (r.timeAxis()) {
        QVector<double> times;
        for (int j = 0; j < r.scans; ++j)
            times.append(r.x(j));
        why = compareValues(group.value(QLatin1String("time_s")).toObject(), times, QJsonArray{r.scans});
        if (!why.isEmpty())
            return name + QLatin1String(": time_s: ") + why;
        if (members != QJsonArray{QStringLiteral("time_s"), QStringLiteral("volts")})
            return name + QLatin1String(": members");
    } else if (members != QJsonArray{QStringLiteral("volts")}) {
        return name + QLatin1String(": members besides volts without the clock divider");
    }
    return QString();
}

// firstRow is where this acquisition's rows begin, and channel k is at firstRow + k: with 6
// channels and a firstRow of 6 the rows are 6 to 11. Rows after those are allowed, as the size
// check asks only for enough.
QString compareStatistics(const QJsonObject &statistics, int firstRow, const zq7260fp_daqRecord &r, int number)
{
    const QJsonArray names{QStringLiteral("acquisition"), QStringLiteral("channel"),   QStringLiteral("min"),
                           QStringLiteral("max"),         QStringLiteral("mean"),      QStringLiteral("rms"),
                           QStringLiteral("std"),         QStringLiteral("frequency"), QStringLiteral("period"),
                           QStringLiteral("duty_cycle"),  QStringLiteral("rise_time"), QStringLiteral("fall_time"),
                           QStringLiteral("ac_rms")};
    if (statistics.value(QLatin1String("names")).toArray() != names)
        return QStringLiteral("statistics columns");
    const QJsonArray rows = statistics.value(QLatin1String("rows")).toArray();
    const QVector<zq7260fp_channelStatistics> expected = zq7260fp_channelStatistics::compute(r);
    if (rows.size() < firstRow + expected.size())
        return QStringLiteral("%1 statistics rows, fewer than %2").arg(rows.size()).arg(firstRow + expected.size());
    for (int k = 0; k < expected.size(); ++k) {
        const QJsonArray row = rows.at(firstRow + k).toArray();
        const zq7260fp_channelStatistics &s = expected.at(k);
        // Columns go by their position in names above: 2 is min, 6 is std, 12 is ac_rms.
        // Reordering that list means changing the numbers used here.
        const auto number_ = [&](int column) {
            return fromHex(row.at(column).toObject().value(QLatin1String("float")).toString());
        };
        const bool same = row.at(0).toObject().value(QLatin1String("int")).toInt() == number
                          && row.at(1).toObject().value(QLatin1String("bytes")).toString()
                                 == zq7260fp_daqRecord::channelName(r.channels.at(k))
                          && sameBits(number_(2), s.minimum) && sameBits(number_(3), s.maximum)
                          && sameBits(number_(4), s.mean) && sameBits(number_(5), s.rms)
                          && sameBits(number_(6), s.stdDev);
        // The measurements of the volts, in seconds with the clock divider and samples otherwise,
        // NaN where there is none.
        const zq7260fp_measurements m =
            zq7260fp_measurements::measure(r.channelValues(k), r.scans, r.timeAxis() ? r.scanInterval : 1.0);
        // NaN differs from itself under ==, but sameBits accepts it when its bits agree with this
        // quiet NaN, so a missing measurement is checked like the others.
        const auto orNaN = [](const std::optional<double> &v) {
            return v ? *v : std::numeric_limits<double>::quiet_NaN();
        };
        const bool measured = sameBits(number_(7), orNaN(m.frequency)) && sameBits(number_(8), orNaN(m.period))
                              && sameBits(number_(9), orNaN(m.dutyCycle)) && sameBits(number_(10), orNaN(m.riseTime))
                              && sameBits(number_(11), orNaN(m.fallTime)) && sameBits(number_(12), orNaN(m.acRms));
        if (!same || !measured)
            return QStringLiteral("statistics row %1 (acquisition %2, channel %3): %4")
                .arg(firstRow + k)
                .arg(number)
                .arg(k)
                .arg(QString::fromUtf8(QJsonDocument(row).toJson(QJsonDocument::Compact)));
    }
    return QString();
}

// The arguments are not interchangeable: the scan check below treats the record read back
// differently from the one written. sequence and scales are not compared.
QString recordDifference(const zq7260fp_daqRecord &read, const zq7260fp_daqRecord &written)
{
    const auto differs = [](const char *what, const QString &a, const QString &b) {
        return QStringLiteral("%1: read %2, written %3").arg(QLatin1String(what), a, b);
    };
    // Seventeen significant digits tell any two different finite doubles apart, so a difference in
    // the last bit still shows in the message.
    const auto number = [](double v) { return QString::number(v, 'g', 17); };
    if (read.channels != written.channels)
        return QStringLiteral("channels differ");
    if (read.triggerSource != written.triggerSource)
        return differs("trigger source", QString::number(read.triggerSource), QString::number(written.triggerSource));
    if (!sameBits(read.scanInterval, written.scanInterval))
        return differs("scan interval", number(read.scanInterval), number(written.scanInterval));
    if (!sameBits(read.conversionTime, written.conversionTime))
        return differs("conversion time", number(read.conversionTime), number(written.conversionTime));
    if (read.gain != written.gain || read.filter != written.filter)
        return QStringLiteral("gain or filter differ");
    if (!sameBits(read.vref, written.vref))
        return differs("reference", number(read.vref), number(written.vref));
    if (read.demo != written.demo || read.model != written.model || read.driverRevision != written.driverRevision
        || read.libRevision != written.libRevision)
        return differs("card", read.model, written.model);
    if (!read.demo && (read.descriptor != written.descriptor || read.cardNumber != written.cardNumber))
        return differs("descriptor", read.descriptor, written.descriptor);
    // QDateTime compares moments, so 21:13 at +01:00 equals 20:13 UTC; the offset needs its own
    // check.
    if (read.started != written.started || read.started.offsetFromUtc() != written.started.offsetFromUtc())
        return differs("start", read.started.toString(Qt::ISODateWithMs), written.started.toString(Qt::ISODateWithMs));
    // The read record's scansAsked is held to the scans written, not to the number once asked for:
    // with 1000 asked and 400 taken, both must read 400.
    if (read.scans != written.scans || read.scansAsked != written.scans)
        return differs("scans", QString::number(read.scans), QString::number(written.scans));
    if (read.values.size() != written.values.size())
        return differs("values", QString::number(read.values.size()), QString::number(written.values.size()));
    for (int i = 0; i < read.values.size(); ++i)
        if (!sameBits(read.values[i], written.values[i]))
            return differs("value", number(read.values[i]), number(written.values[i]))
                   + QStringLiteral(" at %1").arg(i);
    return QString();
}

} // namespace zqtest
