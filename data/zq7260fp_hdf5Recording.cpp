#include "zq7260fp_hdf5Recording.h"

#include "zq7260fp_export.h"
#include "zq7260fp_channelStatistics.h"
#include "zq7260fp_daqRecord.h"
#include "zq7260fp_hdf5Id.h"
#include "zq7260fp_measurements.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QVector>
#include <QtConcurrent/QtConcurrentRun>

#include <hdf5.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

static_assert(std::is_same<hid_t, int64_t>::value, "the header keeps HDF5's identifiers as int64_t");

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("zq7260fp_hdf5Recording", text);
}

using Id = zq7260fp_hdf5Id;

// The reason of a failure on an HDF5 error stack: the system's text for the errno of a failed
// read or write ("No space left on device"), else the innermost description.
QString stackReason(hid_t stack)
{
    struct Walk
    {
        int error = 0;
        QString innermost;
    } walk;
    const auto visit = [](unsigned, const H5E_error2_t *entry, void *data) -> herr_t {
        Walk *const w = static_cast<Walk *>(data);
        if (!entry->desc)
            return 0;
        if (w->innermost.isEmpty())
            w->innermost = QString::fromUtf8(entry->desc);
        const char *const at = std::strstr(entry->desc, "errno = ");
        if (at && w->error == 0)
            w->error = std::atoi(at + 8);
        return 0;
    };
    H5Ewalk2(stack, H5E_WALK_UPWARD, visit, &walk);
    if (walk.error > 0)
        return qt_error_string(walk.error);
    return walk.innermost;
}

// The reason of the first failure since QuietErrors was set up on this thread. The identifiers
// closed on the way out of a failed write clear the error stack, so it is taken as it fails.
thread_local QString t_firstReason;

// HDF5 prints its error stack to standard error by default; the reason goes into the messages
// instead. Restores what was set when it goes out of scope.
class QuietErrors
{
public:
    QuietErrors()
    {
        H5Eget_auto2(H5E_DEFAULT, &m_function, &m_data);
        H5Eset_auto2(H5E_DEFAULT, &QuietErrors::capture, nullptr);
        t_firstReason.clear();
    }
    ~QuietErrors() { H5Eset_auto2(H5E_DEFAULT, m_function, m_data); }
    QuietErrors(const QuietErrors &) = delete;
    QuietErrors &operator=(const QuietErrors &) = delete;

private:
    static herr_t capture(hid_t stack, void *)
    {
        if (t_firstReason.isEmpty())
            t_firstReason = stackReason(stack);
        return 0;
    }

    H5E_auto2_t m_function = nullptr;
    void *m_data = nullptr;
};

// The reason of the first failure since QuietErrors was set up. Clears the error stack.
QString hdf5Reason()
{
    QString reason = t_firstReason;
    if (reason.isEmpty())
        reason = stackReason(H5E_DEFAULT);
    H5Eclear2(H5E_DEFAULT);
    t_firstReason.clear();
    return reason.isEmpty() ? tr("the HDF5 library reported an error") : reason;
}

hid_t newTextType()
{
    const hid_t type = H5Tcopy(H5T_C_S1);
    if (type >= 0 && (H5Tset_size(type, H5T_VARIABLE) < 0 || H5Tset_cset(type, H5T_CSET_UTF8) < 0)) {
        H5Tclose(type);
        return -1;
    }
    return type;
}

bool writeTexts(hid_t object, const char *name, const QStringList &values, bool scalar)
{
    QVector<QByteArray> utf8;
    QVector<const char *> pointers;
    for (const QString &value : values)
        utf8.append(value.toUtf8());
    for (const QByteArray &text : qAsConst(utf8))
        pointers.append(text.constData());
    const Id type(newTextType(), H5Tclose);
    const hsize_t count = hsize_t(pointers.size());
    const Id space(scalar ? H5Screate(H5S_SCALAR) : H5Screate_simple(1, &count, nullptr), H5Sclose);
    if (!type.valid() || !space.valid())
        return false;
    const Id attribute(H5Acreate2(object, name, type, space, H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
    return attribute.valid() && H5Awrite(attribute, type, pointers.constData()) >= 0;
}

bool writeText(hid_t object, const char *name, const QString &value)
{
    return writeTexts(object, name, QStringList{value}, true);
}

bool writeScalar(hid_t object, const char *name, hid_t fileType, hid_t memoryType, const void *value)
{
    const Id space(H5Screate(H5S_SCALAR), H5Sclose);
    if (!space.valid())
        return false;
    const Id attribute(H5Acreate2(object, name, fileType, space, H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
    return attribute.valid() && H5Awrite(attribute, memoryType, value) >= 0;
}

bool writeInteger(hid_t object, const char *name, qint64 value)
{
    const int64_t v = value;
    return writeScalar(object, name, H5T_STD_I64LE, H5T_NATIVE_INT64, &v);
}

bool writeDouble(hid_t object, const char *name, double value)
{
    return writeScalar(object, name, H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, &value);
}

// An attribute of one number per channel.
bool writeDoubleArray(hid_t object, const char *name, const QVector<double> &values)
{
    const hsize_t count = hsize_t(values.size());
    const Id space(H5Screate_simple(1, &count, nullptr), H5Sclose);
    if (!space.valid())
        return false;
    const Id attribute(H5Acreate2(object, name, H5T_IEEE_F64LE, space, H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
    return attribute.valid() && H5Awrite(attribute, H5T_NATIVE_DOUBLE, values.constData()) >= 0;
}

// A dataset of doubles written whole, chunked as one chunk, deflated at level when it is not 0.
bool writeDoubles(hid_t group, const char *name, int rank, const hsize_t *dims, const double *values, int level)
{
    const Id space(H5Screate_simple(rank, dims, nullptr), H5Sclose);
    const Id properties(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
    if (!space.valid() || !properties.valid() || H5Pset_chunk(properties, rank, dims) < 0)
        return false;
    if (level > 0 && (H5Pset_shuffle(properties) < 0 || H5Pset_deflate(properties, unsigned(level)) < 0))
        return false;
    const Id dataset(H5Dcreate2(group, name, H5T_IEEE_F64LE, space, H5P_DEFAULT, properties, H5P_DEFAULT), H5Dclose);
    // Flushed at once, so that its data and metadata are written before the rows that tell a
    // reader the acquisition is complete.
    return dataset.valid() && H5Dwrite(dataset, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, values) >= 0
           && H5Dflush(dataset) >= 0;
}

// One row of /statistics as it is held in memory.
struct StatisticsRow
{
    int32_t acquisition;
    char channel[8];
    double minimum;
    double maximum;
    double mean;
    double rms;
    double stdDev;
    // The measurements, NaN where the signal does not allow one.
    double frequency;
    double period;
    double dutyCycle;
    double riseTime;
    double fallTime;
    double acRms;
};

constexpr size_t ChannelNameSize = sizeof(StatisticsRow::channel);
constexpr hsize_t StatisticsChunkRows = 256;

hid_t newStatisticsType()
{
    const hid_t type = H5Tcreate(H5T_COMPOUND, sizeof(StatisticsRow));
    const Id name(H5Tcopy(H5T_C_S1), H5Tclose);
    if (type < 0 || !name.valid())
        return -1;
    bool ok = H5Tset_size(name, ChannelNameSize) >= 0 && H5Tset_strpad(name, H5T_STR_NULLPAD) >= 0;
    ok = ok && H5Tinsert(type, "acquisition", HOFFSET(StatisticsRow, acquisition), H5T_NATIVE_INT32) >= 0;
    ok = ok && H5Tinsert(type, "channel", HOFFSET(StatisticsRow, channel), name) >= 0;
    ok = ok && H5Tinsert(type, "min", HOFFSET(StatisticsRow, minimum), H5T_NATIVE_DOUBLE) >= 0;
    ok = ok && H5Tinsert(type, "max", HOFFSET(StatisticsRow, maximum), H5T_NATIVE_DOUBLE) >= 0;
    ok = ok && H5Tinsert(type, "mean", HOFFSET(StatisticsRow, mean), H5T_NATIVE_DOUBLE) >= 0;
    ok = ok && H5Tinsert(type, "rms", HOFFSET(StatisticsRow, rms), H5T_NATIVE_DOUBLE) >= 0;
    ok = ok && H5Tinsert(type, "std", HOFFSET(StatisticsRow, stdDev), H5T_NATIVE_DOUBLE) >= 0;
    ok = ok && H5Tinsert(type, "frequency", HOFFSET(StatisticsRow, frequency), H5T_NATIVE_DOUBLE) >= 0;
    ok = ok && H5Tinsert(type, "period", HOFFSET(StatisticsRow, period), H5T_NATIVE_DOUBLE) >= 0;
    ok = ok && H5Tinsert(type, "duty_cycle", HOFFSET(StatisticsRow, dutyCycle), H5T_NATIVE_DOUBLE) >= 0;
    ok = ok && H5Tinsert(type, "rise_time", HOFFSET(StatisticsRow, riseTime), H5T_NATIVE_DOUBLE) >= 0;
    ok = ok && H5Tinsert(type, "fall_time", HOFFSET(StatisticsRow, fallTime), H5T_NATIVE_DOUBLE) >= 0;
    ok = ok && H5Tinsert(type, "ac_rms", HOFFSET(StatisticsRow, acRms), H5T_NATIVE_DOUBLE) >= 0;
    if (!ok) {
        H5Tclose(type);
        return -1;
    }
    return type;
}

QString headerValue(const QVector<zq7260fp_export::Field> &fields, const char *key)
{
    for (const zq7260fp_export::Field &field : fields) {
        if (field.key == QLatin1String(key))
            return field.value;
    }
    return QString();
}

// The rows of /statistics of acquisition number of record, one per channel in list order.
QVector<StatisticsRow> statisticsRows(const zq7260fp_daqRecord &record, int number)
{
    const int scans = record.scans;
    const QVector<zq7260fp_channelStatistics> statistics = zq7260fp_channelStatistics::compute(record);
    // Seconds with the clock divider, samples otherwise.
    const double interval = record.timeAxis() ? record.scanInterval : 1.0;
    QVector<StatisticsRow> rows;
    for (int k = 0; k < statistics.size(); ++k) {
        const zq7260fp_channelStatistics &s = statistics.at(k);
        StatisticsRow row{};
        row.acquisition = number;
        const QByteArray channel =
            zq7260fp_daqRecord::channelName(record.channels.at(k)).toLatin1().left(int(ChannelNameSize));
        std::memcpy(row.channel, channel.constData(), size_t(channel.size()));
        row.minimum = s.minimum;
        row.maximum = s.maximum;
        row.mean = s.mean;
        row.rms = s.rms;
        row.stdDev = s.stdDev;
        const zq7260fp_measurements m = zq7260fp_measurements::measure(record.channelValues(k), scans, interval);
        const auto orNaN = [](const std::optional<double> &value) {
            return value ? *value : std::numeric_limits<double>::quiet_NaN();
        };
        row.frequency = orNaN(m.frequency);
        row.period = orNaN(m.period);
        row.dutyCycle = orNaN(m.dutyCycle);
        row.riseTime = orNaN(m.riseTime);
        row.fallTime = orNaN(m.fallTime);
        row.acRms = orNaN(m.acRms);
        rows.append(row);
    }
    return rows;
}

// Waits for a computation on another thread when it goes out of scope, so that it never
// outlives the data it reads.
template<typename T>
class Joined
{
public:
    explicit Joined(QFuture<T> future)
        : m_future(std::move(future))
    { }
    ~Joined() { m_future.waitForFinished(); }
    Joined(const Joined &) = delete;
    Joined &operator=(const Joined &) = delete;
    T result() { return m_future.result(); }

private:
    QFuture<T> m_future;
};

// A path's refusal before it is written: a link, or anything but a regular file; empty when it
// may be written.
QString refusal(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return tr("it is a link, and files are not written through links");
    if (info.exists() && !info.isFile())
        return tr("it is not a regular file");
    return QString();
}

QString failure(const QString &path, const QString &reason)
{
    return tr("The recording %1 could not be written: %2.").arg(QDir::toNativeSeparators(path), reason);
}

// Syncs a closed file's last writes (its superblock) to disk.
void syncClosed(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

zq7260fp_hdf5Recording::zq7260fp_hdf5Recording() = default;

zq7260fp_hdf5Recording::~zq7260fp_hdf5Recording()
{
    close();
}

bool zq7260fp_hdf5Recording::setCompression(int level)
{
    if (level < 0 || level > MaxCompression)
        return false;
    m_compression = level;
    return true;
}

QString zq7260fp_hdf5Recording::groupName(int acquisition)
{
    return QStringLiteral("%1").arg(acquisition, 6, 10, QLatin1Char('0'));
}

bool zq7260fp_hdf5Recording::open(const QString &path, const zq7260fp_daqRecord &card, const QString &setup,
                                  QString *error)
{
    // A file whose close failed (its last flush could not be written) stays in the library's
    // tables, and the library's own clean-up at exit would then crash on it: the recording closes
    // its files itself, so that clean-up is left out. Asked before anything else of the library.
    static const bool noCleanUpAtExit = H5dont_atexit() >= 0;
    Q_UNUSED(noCleanUpAtExit)
    close();
    m_path = path;
    m_acquisitions = 0;
    m_statisticsRows = 0;
    QString reason = refusal(path);
    if (reason.isEmpty() && QFileInfo::exists(path) && !QFile::remove(path))
        reason = tr("the file there could not be replaced");
    if (reason.isEmpty()) {
        const QuietErrors quiet;
        if (create(path, card, setup, &reason))
            return true;
        abandon();
    }
    if (error)
        *error = failure(path, reason);
    return false;
}

bool zq7260fp_hdf5Recording::create(const QString &path, const zq7260fp_daqRecord &card, const QString &setup,
                                    QString *reason)
{
    // The latest file format: checksummed metadata, which the single-writer mode needs.
    const Id access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
    // An acquisition's objects leave the metadata cache when they are closed: a flush then costs
    // what the acquisition wrote, not everything the recording holds.
    if (!access.valid() || H5Pset_libver_bounds(access, H5F_LIBVER_LATEST, H5F_LIBVER_LATEST) < 0
        || H5Pset_evict_on_close(access, true) < 0) {
        *reason = hdf5Reason();
        return false;
    }
    // Exclusive: a link put there meanwhile is not followed, a file put there not truncated.
    m_file = H5Fcreate(QFile::encodeName(path).constData(), H5F_ACC_EXCL, H5P_DEFAULT, access);
    if (m_file < 0) {
        *reason = hdf5Reason();
        return false;
    }

    const QVector<zq7260fp_export::Field> fields = zq7260fp_export::headerFields(card);
    bool ok = writeText(m_file, "format", QStringLiteral("zq7260 recording"));
    ok = ok && writeInteger(m_file, "format_version", FormatVersion);
    ok = ok && writeText(m_file, "card", headerValue(fields, "card"));
    ok = ok && writeText(m_file, "mode", card.demo ? QStringLiteral("demo") : QStringLiteral("card"));
    if (!card.demo) {
        ok = ok && writeText(m_file, "descriptor", headerValue(fields, "descriptor"));
        ok = ok && writeInteger(m_file, "card_number", card.cardNumber);
    }
    ok = ok && writeText(m_file, "driver_revision", headerValue(fields, "driver revision"));
    ok = ok && writeText(m_file, "library_revision", headerValue(fields, "library revision"));
    ok = ok && writeText(m_file, "setup", setup);
    if (ok) {
        // Groups listed in the order they were made, which is their number's order also past
        // 999999.
        const Id properties(H5Pcreate(H5P_GROUP_CREATE), H5Pclose);
        ok = properties.valid()
             && H5Pset_link_creation_order(properties, H5P_CRT_ORDER_TRACKED | H5P_CRT_ORDER_INDEXED) >= 0;
        const Id group(ok ? H5Gcreate2(m_file, "acquisitions", H5P_DEFAULT, properties, H5P_DEFAULT) : -1, H5Gclose);
        ok = group.valid();
    }
    if (ok) {
        const Id type(newStatisticsType(), H5Tclose);
        const hsize_t none = 0;
        const hsize_t unlimited = H5S_UNLIMITED;
        const Id space(H5Screate_simple(1, &none, &unlimited), H5Sclose);
        const Id properties(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
        ok = type.valid() && space.valid() && properties.valid()
             && H5Pset_chunk(properties, 1, &StatisticsChunkRows) >= 0;
        const Id table(ok ? H5Dcreate2(m_file, "statistics", type, space, H5P_DEFAULT, properties, H5P_DEFAULT) : -1,
                       H5Dclose);
        ok = table.valid();
    }
    // From here on the file is only appended to, and readers may open it while it grows.
    ok = ok && H5Fflush(m_file, H5F_SCOPE_GLOBAL) >= 0 && H5Fstart_swmr_write(m_file) >= 0;
    if (ok) {
        m_acquisitionsGroup = H5Gopen2(m_file, "acquisitions", H5P_DEFAULT);
        m_statistics = H5Dopen2(m_file, "statistics", H5P_DEFAULT);
        ok = m_acquisitionsGroup >= 0 && m_statistics >= 0;
    }
    if (!ok || !makeDurable(reason)) {
        if (!ok)
            *reason = hdf5Reason();
        return false;
    }
    return true;
}

bool zq7260fp_hdf5Recording::append(const zq7260fp_daqRecord &record, QString *error)
{
    const int number = m_acquisitions + 1;
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = tr("The recording %1 could not be written at acquisition %2: %3.")
                         .arg(QDir::toNativeSeparators(m_path))
                         .arg(number)
                         .arg(reason);
        return false;
    };
    if (!isOpen())
        return fail(tr("the file is not open"));
    if (!record.hasData())
        return fail(tr("the acquisition has no scans"));
    const QuietErrors quiet;
    QString reason;
    if (!writeAcquisition(record, &reason)) {
        abandon();
        return fail(reason);
    }
    m_acquisitions = number;
    return true;
}

bool zq7260fp_hdf5Recording::writeAcquisition(const zq7260fp_daqRecord &record, QString *reason)
{
    const int number = m_acquisitions + 1;
    const int channels = record.channelCount();
    const int scans = record.scans;
    const qint64 values = qint64(scans) * channels;
    // The data, the times, a new chunk of the table and the metadata (about 5 KiB an acquisition),
    // with room to spare: a full disk refuses the acquisition before any of it is written.
    if (!reserve((values + scans) * qint64(sizeof(double)) * 101 / 100
                     + qint64(StatisticsChunkRows * sizeof(StatisticsRow)) + 16 * 1024,
                 reason))
        return false;

    // The statistics and measurements, on another thread while the data is written: they take
    // about as long as writing the acquisition.
    Joined<QVector<StatisticsRow>> rowsComputing(QtConcurrent::run(statisticsRows, std::cref(record), number));

    const QByteArray name = groupName(number).toLatin1();
    // The group's attributes go where HDF5 puts them by default: kept in the object header past 8
    // of them, they grow it into continuation chunks, which HDF5 1.10's SWMR writing fails on
    // ("slist not empty") once the channels' scaling attributes are there too.
    const Id group(H5Gcreate2(m_acquisitionsGroup, name.constData(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose);
    QStringList channelNames;
    for (const int id : record.channels)
        channelNames.append(zq7260fp_daqRecord::channelName(id));
    bool ok = group.valid();
    ok = ok && writeText(group, "started", zq7260fp_export::isoTime(record.started));
    ok = ok && writeInteger(group, "scans", scans);
    ok = ok && writeText(group, "trigger_source", zq7260fp_export::triggerSourceText(record.triggerSource));
    ok = ok && writeDouble(group, "scan_interval_s", record.scanInterval);
    ok = ok && writeDouble(group, "conversion_time_s", record.conversionTime);
    ok = ok && writeText(group, "gain", zq7260fp_export::gainText(record.gain));
    ok = ok && writeText(group, "filter", zq7260fp_export::filterText(record.filter));
    ok = ok && writeDouble(group, "reference_V", record.vref);
    ok = ok && writeTexts(group, "channels", channelNames, false);
    // Each channel's scaling, in list order: value = scale x volts + offset, in unit.
    QVector<double> scales;
    QVector<double> offsets;
    QStringList units;
    for (const int id : record.channels) {
        const zq7260fp_channelScale scale = record.scales.of(id);
        scales.append(scale.scale());
        offsets.append(scale.offset());
        units.append(scale.unit());
    }
    ok = ok && writeDoubleArray(group, "scale", scales);
    ok = ok && writeDoubleArray(group, "offset", offsets);
    ok = ok && writeTexts(group, "unit", units, false);
    if (ok) {
        // The record keeps each channel's scans together; the file has a row per scan.
        QVector<double> rows(static_cast<int>(values));
        for (int k = 0; k < channels; ++k) {
            const double *const column = record.channelValues(k);
            for (int j = 0; j < scans; ++j)
                rows[j * channels + k] = column[j];
        }
        const hsize_t dims[2] = {hsize_t(scans), hsize_t(channels)};
        ok = writeDoubles(group, "volts", 2, dims, rows.constData(), m_compression);
    }
    if (ok && record.timeAxis()) {
        QVector<double> times(scans);
        for (int j = 0; j < scans; ++j)
            times[j] = record.x(j);
        const hsize_t dims[1] = {hsize_t(scans)};
        // Scans numbers only, which compressing saves little of.
        ok = writeDoubles(group, "time_s", 1, dims, times.constData(), 0);
    }
    ok = ok && H5Gflush(group) >= 0 && H5Gflush(m_acquisitionsGroup) >= 0;

    // The table's rows come last: a reader takes an acquisition with rows as complete.
    if (ok) {
        const QVector<StatisticsRow> rows = rowsComputing.result();
        const hsize_t start = hsize_t(m_statisticsRows);
        const hsize_t count = hsize_t(rows.size());
        const hsize_t extent = start + count;
        const Id type(newStatisticsType(), H5Tclose);
        ok = type.valid() && H5Dset_extent(m_statistics, &extent) >= 0;
        const Id fileSpace(ok ? H5Dget_space(m_statistics) : -1, H5Sclose);
        const Id memorySpace(H5Screate_simple(1, &count, nullptr), H5Sclose);
        ok = ok && fileSpace.valid() && memorySpace.valid()
             && H5Sselect_hyperslab(fileSpace, H5S_SELECT_SET, &start, nullptr, &count, nullptr) >= 0
             && H5Dwrite(m_statistics, type, memorySpace, fileSpace, H5P_DEFAULT, rows.constData()) >= 0
             && H5Dflush(m_statistics) >= 0;
        if (ok)
            m_statisticsRows = qint64(extent);
    }
    if (!ok) {
        *reason = hdf5Reason();
        return false;
    }
    return makeDurable(reason);
}

bool zq7260fp_hdf5Recording::reserve(qint64 bytes, QString *reason)
{
    void *handle = nullptr;
    if (H5Fget_vfd_handle(m_file, H5P_DEFAULT, &handle) < 0 || !handle) {
        *reason = hdf5Reason();
        return false;
    }
    const int fd = *static_cast<const int *>(handle);
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        *reason = qt_error_string(errno);
        return false;
    }
    // A file-size limit (ulimit -f) is not seen by a reservation that keeps the size.
    struct rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        && quint64(status.st_size) + quint64(bytes) > quint64(limit.rlim_cur)) {
        *reason = qt_error_string(EFBIG);
        return false;
    }
    // The blocks past the end, which the writes then fill without asking for more.
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, status.st_size, bytes) != 0) {
        const int e = errno;
        if (e != EOPNOTSUPP && e != ENOSYS) {
            *reason = qt_error_string(e);
            return false;
        }
    }
    return true;
}

bool zq7260fp_hdf5Recording::makeDurable(QString *reason)
{
    if (H5Fflush(m_file, H5F_SCOPE_GLOBAL) < 0) {
        *reason = hdf5Reason();
        return false;
    }
    void *handle = nullptr;
    if (H5Fget_vfd_handle(m_file, H5P_DEFAULT, &handle) < 0 || !handle) {
        *reason = hdf5Reason();
        return false;
    }
    if (::fsync(*static_cast<const int *>(handle)) != 0) {
        *reason = qt_error_string(errno);
        return false;
    }
    return true;
}

void zq7260fp_hdf5Recording::abandon()
{
    const QuietErrors quiet;
    if (m_statistics >= 0)
        H5Dclose(m_statistics);
    if (m_acquisitionsGroup >= 0)
        H5Gclose(m_acquisitionsGroup);
    if (m_file >= 0)
        H5Fclose(m_file);
    H5Eclear2(H5E_DEFAULT);
    m_statistics = m_acquisitionsGroup = m_file = -1;
}

bool zq7260fp_hdf5Recording::close(QString *error)
{
    if (!isOpen())
        return true;
    const QuietErrors quiet;
    bool ok = true;
    if (m_statistics >= 0)
        ok = H5Dclose(m_statistics) >= 0 && ok;
    if (m_acquisitionsGroup >= 0)
        ok = H5Gclose(m_acquisitionsGroup) >= 0 && ok;
    ok = H5Fclose(m_file) >= 0 && ok;
    m_statistics = m_acquisitionsGroup = m_file = -1;
    const QString reason = ok ? QString() : hdf5Reason();
    syncClosed(m_path);
    if (!ok && error)
        *error = failure(m_path, reason);
    return ok;
}

bool zq7260fp_hdf5Recording::save(const QString &path, const zq7260fp_daqRecord &record, const QString &setup,
                                  int compression, QString *error)
{
    const QString refused = refusal(path);
    if (!refused.isEmpty()) {
        if (error)
            *error = failure(path, refused);
        return false;
    }
    const QFileInfo info(path);
    const QString temporary =
        info.dir().filePath(QStringLiteral(".%1.%2.tmp")
                                .arg(info.fileName())
                                .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
    zq7260fp_hdf5Recording file;
    file.setCompression(compression);
    QString reason;
    bool ok = file.open(temporary, record, setup, &reason) && file.append(record, &reason) && file.close(&reason);
    if (ok && std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        reason = failure(path, qt_error_string(errno));
        ok = false;
    }
    if (!ok) {
        file.close();
        QFile::remove(temporary);
        if (error)
            *error = reason.replace(QDir::toNativeSeparators(temporary), QDir::toNativeSeparators(path));
    }
    return ok;
}
