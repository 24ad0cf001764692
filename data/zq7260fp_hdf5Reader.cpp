/*
 * Reads recordings kept in HDF5 files, one acquisition at a time, into a zq7260fp_daqRecord.
 * open() checks the kind of file, its format and version, and lists the names under /acquisitions;
 * read() takes an index into that list, so it needs an open() that succeeded. Both share m_file,
 * m_path and m_names, which close() and the next open() reset. Attributes are read through one
 * helper that leaves its wording in a reason string, and the fail lambdas of open() and read()
 * wrap that string into the message for the caller. Structure, links and sizes are checked before
 * the values are read.
 */
#include "zq7260fp_hdf5Reader.h"

#include "zq7260fp_card.h"
#include "zq7260fp_channelScale.h"
#include "zq7260fp_daqRecord.h"
#include "zq7260fp_hdf5Id.h"
#include "zq7260fp_hdf5Recording.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QVector>

#include <hdf5.h>

#include <cerrno>
#include <cstring>
#include <type_traits>

#include <sys/stat.h>

static_assert(std::is_same<hid_t, int64_t>::value, "the header keeps HDF5's identifiers as int64_t");

namespace {

// Looks texts up under the reader's name, so the free functions and helper classes here share one
// translation context.
QString tr(const char *text)
{
    return QCoreApplication::translate("zq7260fp_hdf5Reader", text);
}

using Id = zq7260fp_hdf5Id;

// HDF5 prints its error stack to standard error by default; a refusal here says what was wrong
// in its own words instead. Restores what was set when it goes out of scope.
class QuietErrors
{
public:
    QuietErrors()
    {
        // The handler must be saved before it is switched off; the other way round, the null
        // handler would be what the destructor restores.
        H5Eget_auto2(H5E_DEFAULT, &m_function, &m_data);
        H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    }
    ~QuietErrors()
    {
        // Drops the errors collected meanwhile, so none of them is left on the stack for later
        // code.
        H5Eclear2(H5E_DEFAULT);
        H5Eset_auto2(H5E_DEFAULT, m_function, m_data);
    }
    QuietErrors(const QuietErrors &) = delete;
    QuietErrors &operator=(const QuietErrors &) = delete;

private:
    H5E_auto2_t m_function = nullptr;
    void *m_data = nullptr;
};

// The reading of one object's attributes, each failure worded with the object's path.
class Attributes
{
public:
    // Keeps the identifier and the reason pointer without owning them: both must outlive this
    // object, and the caller closes the HDF5 object.
    Attributes(hid_t object, const QString &objectPath, QString *reason)
        : m_object(object)
        , m_objectPath(objectPath)
        , m_reason(reason)
    { }

    // H5Aexists() is negative on failure, so an attribute that cannot be looked up counts as
    // absent.
    bool has(const char *name) const { return H5Aexists(m_object, name) > 0; }

    // Asks texts() for exactly one element, so a list of two is refused rather than cut to its
    // first.
    bool text(const char *name, QString *value) const
    {
        QStringList values;
        if (!texts(name, &values, true))
            return false;
        *value = values.value(0);
        return true;
    }

    // Reads strings of variable and of fixed length alike. The element count comes from the file
    // and is bounded before anything is allocated from it; an empty list passes unless scalar is
    // set.
    bool texts(const char *name, QStringList *values, bool scalar = false) const
    {
        const Id attribute(open(name), H5Aclose);
        if (!attribute.valid())
            return false;
        const Id type(H5Aget_type(attribute), H5Tclose);
        const Id space(H5Aget_space(attribute), H5Sclose);
        // A dataspace that cannot be had gives -1, which the test below turns away as a wrong
        // type.
        const hssize_t count = space.valid() ? H5Sget_simple_extent_npoints(space) : -1;
        if (!type.valid() || H5Tget_class(type) != H5T_STRING || count < 0 || (scalar && count != 1)
            || count > zq7260fp_card::ChannelCount * 4)
            return wrongType(name, scalar ? tr("a text") : tr("a list of texts"));
        values->clear();
        if (H5Tis_variable_str(type) > 0) {
            const Id memory(H5Tcopy(H5T_C_S1), H5Tclose);
            H5Tset_size(memory, H5T_VARIABLE);
            // HDF5 does not convert between character sets, so the memory type takes over the one
            // of the file's type; otherwise the read of a UTF-8 text into an ASCII type would
            // fail.
            H5Tset_cset(memory, H5Tget_cset(type));
            QVector<char *> pointers(int(count), nullptr);
            if (H5Aread(attribute, memory, pointers.data()) < 0)
                return unreadable(name);
            // The library may hand back a null pointer for a string never written; it is read as
            // an empty text.
            for (char *text : qAsConst(pointers))
                values->append(QString::fromUtf8(text ? text : ""));
            // The strings were allocated by the library during the read. They are given back only
            // here, after the loop has copied them into QStrings.
            H5Dvlen_reclaim(memory, space, H5P_DEFAULT, pointers.data());
            return true;
        }
        const size_t size = H5Tget_size(type);
        // The length of one text is the file's claim too: with at most 4096 bytes each and the
        // count bounded above, the buffer stays small.
        if (size == 0 || size > 4096)
            return wrongType(name, tr("a text"));
        QByteArray buffer(int(size * size_t(count)), '\0');
        if (H5Aread(attribute, type, buffer.data()) < 0)
            return unreadable(name);
        for (hssize_t i = 0; i < count; ++i) {
            const char *text = buffer.constData() + size_t(i) * size;
            // A fixed-length string may fill its whole field without a terminating zero, so the
            // search for the end stops at size: "mV" in a field of 8 gives 2, a full field gives
            // 8.
            values->append(QString::fromUtf8(text, int(strnlen(text, size))));
        }
        return true;
    }

    bool integer(const char *name, qint64 *value) const
    {
        const Id attribute(open(name), H5Aclose);
        if (!attribute.valid())
            return false;
        const Id type(H5Aget_type(attribute), H5Tclose);
        if (!scalarOf(attribute, type, H5T_INTEGER))
            return wrongType(name, tr("an integer"));
        // Read into an int64_t and then copied, as qint64 may be another type of the same width.
        // The caller's value stays untouched when the read fails.
        int64_t v = 0;
        if (H5Aread(attribute, H5T_NATIVE_INT64, &v) < 0)
            return unreadable(name);
        *value = v;
        return true;
    }

    bool number(const char *name, double *value) const
    {
        const Id attribute(open(name), H5Aclose);
        if (!attribute.valid())
            return false;
        const Id type(H5Aget_type(attribute), H5Tclose);
        // Integers are accepted as well, and HDF5 converts them during the read: a stored integer
        // 5 arrives as 5.0.
        if (!scalarOf(attribute, type, H5T_FLOAT) && !scalarOf(attribute, type, H5T_INTEGER))
            return wrongType(name, tr("a number"));
        if (H5Aread(attribute, H5T_NATIVE_DOUBLE, value) < 0)
            return unreadable(name);
        return true;
    }

    // A list of count numbers (float or integer).
    bool numbers(const char *name, int count, QVector<double> *values) const
    {
        const Id attribute(open(name), H5Aclose);
        if (!attribute.valid())
            return false;
        const Id type(H5Aget_type(attribute), H5Tclose);
        const Id space(H5Aget_space(attribute), H5Sclose);
        const H5T_class_t typeClass = type.valid() ? H5Tget_class(type) : H5T_NO_CLASS;
        // The length must match exactly, as the caller pairs the numbers with its channels by
        // position.
        if ((typeClass != H5T_FLOAT && typeClass != H5T_INTEGER) || !space.valid()
            || H5Sget_simple_extent_npoints(space) != count)
            return wrongType(name, tr("a list of %1 numbers").arg(count));
        values->resize(count);
        if (H5Aread(attribute, H5T_NATIVE_DOUBLE, values->data()) < 0)
            return unreadable(name);
        return true;
    }

    // Returns false in every case, so a check can end with "return fail(...)". It is public
    // because read() reports its own findings about an attribute the same way.
    bool fail(const QString &reason) const
    {
        *m_reason = reason;
        return false;
    }

private:
    // The caller takes over the identifier and closes it through an Id. On failure the reason is
    // already set and the result is negative, which Id leaves alone.
    hid_t open(const char *name) const
    {
        if (!has(name)) {
            fail(tr("%1: the attribute \"%2\" is missing").arg(m_objectPath, QLatin1String(name)));
            return -1;
        }
        const hid_t attribute = H5Aopen(m_object, name, H5P_DEFAULT);
        if (attribute < 0)
            unreadable(name);
        return attribute;
    }
    // Goes by the number of elements, not the rank: an array of one element passes as a scalar.
    static bool scalarOf(hid_t attribute, hid_t type, H5T_class_t typeClass)
    {
        const Id space(H5Aget_space(attribute), H5Sclose);
        return type >= 0 && H5Tget_class(type) == typeClass && space.valid()
               && H5Sget_simple_extent_npoints(space) == 1;
    }
    bool wrongType(const char *name, const QString &what) const
    {
        return fail(tr("%1: the attribute \"%2\" is not %3").arg(m_objectPath, QLatin1String(name), what));
    }
    bool unreadable(const char *name) const
    {
        return fail(tr("%1: the attribute \"%2\" cannot be read").arg(m_objectPath, QLatin1String(name)));
    }

    hid_t m_object;
    QString m_objectPath;
    QString *m_reason;
};

// The comparison is exact, case included; -1 when no text matches.
int indexOf(const QString &text, int count, QString (*textOf)(int))
{
    for (int i = 0; i < count; ++i)
        if (text == textOf(i))
            return i;
    return -1;
}

QString typeText(mode_t mode)
{
    if (S_ISDIR(mode))
        return tr("a folder");
    if (S_ISFIFO(mode))
        return tr("a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return tr("a device");
    if (S_ISSOCK(mode))
        return tr("a socket");
    return tr("something else");
}

// Whether name in loc is a link within the file: the library follows an external link into another
// file, which could be anything, a FIFO among them.
bool hardLink(hid_t loc, const char *name)
{
    // Existence is asked first, as the link's info can only be had for a link that is there. Soft
    // links are refused along with external ones, since their path may itself lead through an
    // external link.
    H5L_info_t info;
    return H5Lexists(loc, name, H5P_DEFAULT) > 0 && H5Lget_info(loc, name, &info, H5P_DEFAULT) >= 0
           && info.type == H5L_TYPE_HARD;
}

// Whether the dataset's values are all in the file itself: not in external files, nor mapped from
// other datasets (a virtual dataset), both of which could lead anywhere.
bool storedInFile(hid_t dataset)
{
    // A failed count is negative, so comparing with 0 refuses it together with a dataset that has
    // external files.
    const Id properties(H5Dget_create_plist(dataset), H5Pclose);
    if (!properties.valid() || H5Pget_external_count(properties) != 0)
        return false;
    const H5D_layout_t layout = H5Pget_layout(properties);
    // Names the layouts accepted instead of the one refused, so an error value or a layout unknown
    // here is turned away too.
    return layout == H5D_CONTIGUOUS || layout == H5D_CHUNKED || layout == H5D_COMPACT;
}

} // namespace

zq7260fp_hdf5Reader::zq7260fp_hdf5Reader() = default;

zq7260fp_hdf5Reader::~zq7260fp_hdf5Reader()
{
    close();
}

// Can be called repeatedly: once m_file is -1 there is nothing to close, and with the names gone
// read() finds no index valid.
void zq7260fp_hdf5Reader::close()
{
    if (m_file >= 0)
        H5Fclose(m_file);
    m_file = -1;
    m_names.clear();
}

bool zq7260fp_hdf5Reader::hasSignature(const char *data, qint64 size)
{
    // The size is tested first, so data shorter than 8 bytes is never compared. The \x89 escape
    // ends at the H because that is no hexadecimal digit; a letter from A to F there would be
    // taken into it.
    return size >= 8 && std::memcmp(data, "\x89HDF\r\n\x1a\n", 8) == 0;
}

// Any failure leaves the reader closed, even when another file was open before. error may be null.
bool zq7260fp_hdf5Reader::open(const QString &path, QString *error)
{
    close();
    m_path = path;
    const QString file = QDir::toNativeSeparators(path);
    const auto fail = [&](const QString &reason) {
        close();
        if (error)
            *error = tr("The file %1 cannot be opened: %2.").arg(file, reason);
        return false;
    };
    // Only a regular file: the library's open of a FIFO would wait for a writer.
    struct stat status;
    // stat() follows symbolic links, so it is the target that must be a regular file.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return fail(qt_error_string(errno));
    if (!S_ISREG(status.st_mode))
        return fail(tr("it is %1, not a regular file").arg(typeText(status.st_mode)));

    // Set before the first H5Fopen(), whose failure is an expected case and should print nothing.
    const QuietErrors quiet;
    const QByteArray name = QFile::encodeName(path);
    // A recording being written, or one a crash ended, opens only for a reader of its mode; a
    // file of an older layout only without it.
    hid_t id = H5Fopen(name.constData(), H5F_ACC_RDONLY | H5F_ACC_SWMR_READ, H5P_DEFAULT);
    if (id < 0)
        id = H5Fopen(name.constData(), H5F_ACC_RDONLY, H5P_DEFAULT);
    if (id < 0)
        return fail(tr("it is not an HDF5 file, or the HDF5 library cannot read it"));
    // Stored before any further check, so that close() inside fail() releases the file on every
    // return below.
    m_file = id;

    QString reason;
    // The file's identifier stands for its root group here. The helper writes into reason, which
    // the returns below pass on.
    const Attributes root(m_file, QStringLiteral("/"), &reason);
    QString format;
    qint64 version = 0;
    if (!root.text("format", &format))
        return fail(reason);
    if (format != QLatin1String("zq7260 recording"))
        return fail(tr("/: the attribute \"format\" is \"%1\", not \"zq7260 recording\"").arg(format));
    if (!root.integer("format_version", &version))
        return fail(reason);
    if (version < 1 || version > zq7260fp_hdf5Recording::FormatVersion)
        return fail(tr("/: the format version %1 is not one this panel reads (it reads %2)")
                        .arg(version)
                        .arg(zq7260fp_hdf5Recording::FormatVersion));

    // Absence is tested apart from the kind of link, as hardLink() is false for both and the two
    // get different messages.
    if (H5Lexists(m_file, "acquisitions", H5P_DEFAULT) <= 0)
        return fail(tr("/acquisitions is missing"));
    if (!hardLink(m_file, "acquisitions"))
        return fail(tr("/acquisitions is a link out of the file"));
    H5O_info_t info;
    if (H5Oget_info_by_name(m_file, "acquisitions", &info, H5P_DEFAULT) < 0 || info.type != H5O_TYPE_GROUP)
        return fail(tr("/acquisitions is not a group"));
    const Id group(H5Gopen2(m_file, "acquisitions", H5P_DEFAULT), H5Gclose);
    H5G_info_t groupInfo;
    if (!group.valid() || H5Gget_info(group, &groupInfo) < 0)
        return fail(tr("/acquisitions cannot be read"));
    // Checked before the listing, so an overfull group is refused without going through its links.
    if (groupInfo.nlinks > hsize_t(MaxAcquisitions))
        return fail(tr("/acquisitions holds %1 acquisitions, more than the %2 the panel lists")
                        .arg(groupInfo.nlinks)
                        .arg(MaxAcquisitions));
    // In the order of their names, which is the order they were acquired in.
    const auto add = [](hid_t, const char *linkName, const H5L_info_t *, void *data) -> herr_t {
        // The lambda captures nothing, which lets it convert to the C callback HDF5 takes; the
        // list comes in through data. Returning 0 goes on to the next link.
        static_cast<QStringList *>(data)->append(QString::fromUtf8(linkName));
        return 0;
    };
    QStringList names;
    // Names are ordered as strings, so "10" would come before "9": numbers in them keep their
    // order only when padded to one width.
    if (H5Literate(group, H5_INDEX_NAME, H5_ITER_INC, nullptr, add, &names) < 0)
        return fail(tr("/acquisitions cannot be listed"));
    if (names.isEmpty())
        return fail(tr("/acquisitions holds no acquisition"));
    m_names = names;
    return true;
}

// index counts from 0 in the order open() listed. *record is reset at the start and filled only at
// the very end, so a failure leaves a default record, not a partly filled one.
bool zq7260fp_hdf5Reader::read(int index, zq7260fp_daqRecord *record, QString *error) const
{
    *record = zq7260fp_daqRecord();
    // value() gives an empty text for an index out of range, so the path can be built ahead of the
    // range check below.
    const QString groupPath = QStringLiteral("/acquisitions/") + m_names.value(index);
    QString reason;
    const auto fail = [&](const QString &why) {
        *record = zq7260fp_daqRecord();
        if (error)
            *error = tr("The file %1 cannot be opened: %2.").arg(QDir::toNativeSeparators(m_path), why);
        return false;
    };
    if (m_file < 0 || index < 0 || index >= m_names.size())
        return fail(tr("it holds no acquisition %1").arg(index + 1));
    const QuietErrors quiet;
    zq7260fp_daqRecord r;

    // The card, from the root.
    const Attributes root(m_file, QStringLiteral("/"), &reason);
    QString card, mode;
    // The chain stops at the first attribute that fails, so reason names that one.
    if (!root.text("card", &card) || !root.text("mode", &mode) || !root.text("driver_revision", &r.driverRevision)
        || !root.text("library_revision", &r.libRevision))
        return fail(reason);
    const QString maker = QStringLiteral("Zentrix ");
    // Takes the maker's name off the front; a text that does not start with it is kept whole.
    r.model = card.startsWith(maker) ? card.mid(maker.size()) : card;
    // Any other text counts as a real card, which then must also have its descriptor and number.
    r.demo = mode == QLatin1String("demo");
    if (!r.demo) {
        qint64 number = 0;
        if (!root.text("descriptor", &r.descriptor) || !root.integer("card_number", &number))
            return fail(reason);
        r.cardNumber = int(number);
    }

    // The acquisition's settings.
    const QByteArray groupName = groupPath.toUtf8();
    {
        const Id acquisitions(H5Gopen2(m_file, "acquisitions", H5P_DEFAULT), H5Gclose);
        // open() lists the names without looking at the kind of link, so each acquisition's link
        // is checked here before its path is followed.
        if (!acquisitions.valid() || !hardLink(acquisitions, m_names.at(index).toUtf8().constData()))
            return fail(tr("%1 is a link out of the file").arg(groupPath));
    }
    H5O_info_t info;
    if (H5Oget_info_by_name(m_file, groupName.constData(), &info, H5P_DEFAULT) < 0 || info.type != H5O_TYPE_GROUP)
        return fail(tr("%1 is not a group").arg(groupPath));
    const Id group(H5Gopen2(m_file, groupName.constData(), H5P_DEFAULT), H5Gclose);
    if (!group.valid())
        return fail(tr("%1 cannot be opened").arg(groupPath));
    const Attributes settings(group, groupPath, &reason);
    QString started, trigger, gain, filter;
    QStringList channels;
    qint64 scans = 0;
    if (!settings.text("started", &started) || !settings.integer("scans", &scans)
        || !settings.text("trigger_source", &trigger) || !settings.number("scan_interval_s", &r.scanInterval)
        || !settings.number("conversion_time_s", &r.conversionTime) || !settings.text("gain", &gain)
        || !settings.text("filter", &filter) || !settings.number("reference_V", &r.vref)
        || !settings.texts("channels", &channels))
        return fail(reason);
    r.started = QDateTime::fromString(started, Qt::ISODateWithMs);
    // Turns a stored text into the card's index for it. A text without a match leaves -1 in *out
    // and words the refusal through settings, so it lands in the same reason.
    const auto named = [&](const char *name, const QString &text, int count, QString (*textOf)(int), int *out) {
        *out = indexOf(text, count, textOf);
        return *out >= 0
               || settings.fail(tr("%1: the attribute \"%2\" is \"%3\", none of the card's")
                                    .arg(groupPath, QLatin1String(name), text));
    };
    if (!named("trigger_source", trigger, zq7260fp_card::TriggerSourceCount, zq7260fp_card::triggerSourceText,
               &r.triggerSource)
        || !named("gain", gain, zq7260fp_card::GainCount, zq7260fp_card::gainText, &r.gain)
        || !named("filter", filter, zq7260fp_card::FilterCount, zq7260fp_card::filterText, &r.filter))
        return fail(reason);
    if (channels.isEmpty())
        return fail(tr("%1: the attribute \"channels\" names no channel").arg(groupPath));
    // Maps names to channel ids in the file's order, which is also the order of the columns in the
    // volts. A repeated name is refused because the scaling is set by id, and one channel would
    // then have two.
    for (const QString &channel : qAsConst(channels)) {
        int id = -1;
        for (int k = 0; k < zq7260fp_card::ChannelCount && id < 0; ++k)
            if (channel == QLatin1String(zq7260fp_card::channelNames[k]))
                id = k;
        if (id < 0 || r.channels.contains(id))
            return fail(tr("%1: the attribute \"channels\" names \"%2\", which is %3")
                            .arg(groupPath, channel, id < 0 ? tr("none of the card's channels") : tr("named twice")));
        r.channels.append(id);
    }
    if (scans < 1)
        return fail(tr("%1: the attribute \"scans\" is %2, no scan").arg(groupPath).arg(scans));
    // Each channel's scaling, in list order; a recording of a panel before the scaling has none
    // of the three attributes, and its channels are volts.
    if (settings.has("scale") || settings.has("offset") || settings.has("unit")) {
        const int count = channels.size();
        QVector<double> scales, offsets;
        QStringList units;
        if (!settings.numbers("scale", count, &scales) || !settings.numbers("offset", count, &offsets)
            || !settings.texts("unit", &units))
            return fail(reason);
        // numbers() has checked its lengths itself, texts() has not; without this test units.at(k)
        // could run past the end.
        if (units.size() != count)
            return fail(tr("%1: the attribute \"unit\" has %2 texts for %3 channels")
                            .arg(groupPath)
                            .arg(units.size())
                            .arg(count));
        for (int k = 0; k < count; ++k) {
            QString why;
            const std::optional<zq7260fp_channelScale> scale =
                zq7260fp_channelScale::make(scales.at(k), offsets.at(k), units.at(k), &why);
            if (!scale) {
                // The reason goes into the middle of a sentence that ends with its own full stop.
                if (why.endsWith(QLatin1Char('.')))
                    why.chop(1);
                return fail(tr("%1: the scaling of %2 cannot be used: %3").arg(groupPath, channels.at(k), why));
            }
            // Set under the channel's id, not its position k in the list.
            r.scales.set(r.channels.at(k), *scale);
        }
    }

    // The volts: float64 (scans, channels), read whole and grouped by channel as the record holds
    // them.
    const QString voltsPath = groupPath + QStringLiteral("/volts");
    if (H5Lexists(group, "volts", H5P_DEFAULT) <= 0)
        return fail(tr("%1 is missing").arg(voltsPath));
    if (!hardLink(group, "volts"))
        return fail(tr("%1 is a link out of the file").arg(voltsPath));
    H5O_info_t voltsInfo;
    if (H5Oget_info_by_name(group, "volts", &voltsInfo, H5P_DEFAULT) < 0 || voltsInfo.type != H5O_TYPE_DATASET)
        return fail(tr("%1 is not a dataset").arg(voltsPath));
    const Id dataset(H5Dopen2(group, "volts", H5P_DEFAULT), H5Dclose);
    if (!dataset.valid())
        return fail(tr("%1 is not a dataset").arg(voltsPath));
    if (!storedInFile(dataset))
        return fail(tr("%1 keeps its values outside the file").arg(voltsPath));
    const Id type(H5Dget_type(dataset), H5Tclose);
    // Only class and size are tested; the byte order may be either, as H5Dread() converts to the
    // native double.
    if (!type.valid() || H5Tget_class(type) != H5T_FLOAT || H5Tget_size(type) != 8)
        return fail(tr("%1 is not float64").arg(voltsPath));
    const Id space(H5Dget_space(dataset), H5Sclose);
    hsize_t dims[2] = {0, 0};
    // The rank has to be known before the extents are fetched: dims has room for two, and a
    // dataset of three dimensions would write past it.
    if (!space.valid() || H5Sget_simple_extent_ndims(space) != 2
        || H5Sget_simple_extent_dims(space, dims, nullptr) != 2)
        return fail(tr("%1 is not of two dimensions (scans, channels)").arg(voltsPath));
    // scans is at least 1 and the channel list is not empty, so after this match neither dimension
    // is 0 and the division below is defined.
    if (dims[0] != hsize_t(scans) || dims[1] != hsize_t(channels.size()))
        return fail(tr("%1 has the shape (%2, %3), where the attributes say (%4, %5)")
                        .arg(voltsPath)
                        .arg(dims[0])
                        .arg(dims[1])
                        .arg(scans)
                        .arg(channels.size()));
    // Divides instead of multiplying, so that a huge claimed shape cannot overflow. With a limit
    // of 10 and 3 channels, 10 / 3 gives 3: 3 scans (9 values) pass, 4 scans (12 values) do not.
    if (qint64(dims[0]) > MaxValues / qint64(dims[1]))
        return fail(tr("%1 holds more than %2 values, more than the panel opens").arg(voltsPath).arg(MaxValues));
    const int count = int(dims[1]);
    const int rows = int(dims[0]);
    QVector<double> scanRows(rows * count);
    if (H5Dread(dataset, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, scanRows.data()) < 0)
        return fail(tr("%1 cannot be read").arg(voltsPath));
    r.values.resize(rows * count);
    double *out = r.values.data();
    const double *in = scanRows.constData();
    // Turns rows of scans into runs of channels. With 2 channels and 3 scans, a0 b0 a1 b1 a2 b2
    // becomes a0 a1 a2 b0 b1 b2: for k = 1, j = 0, out[3] takes in[1].
    for (int k = 0; k < count; ++k)
        for (int j = 0; j < rows; ++j)
            out[qint64(k) * rows + j] = in[qint64(j) * count + k];
    // The scans found in the file also stand as the number asked for, and the sequence number is
    // the place in the list counted from 1.
    r.scans = rows;
    r.scansAsked = rows;
    r.sequence = index + 1;
    *record = r;
    return true;
}
