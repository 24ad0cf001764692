/*
 * Turns the argument list into checked fields of zq7260_options. parse() lets Qt split the
 * options, copies the flags, then settles the card, the listen case, the settings, the number of
 * acquisitions and the output format; this order matters, because later checks read fields that
 * earlier steps filled. The texts of -c go through parseSettings(), which passes channel lists to
 * parseChannels() and times to parseTime(). The first bad value ends the parse with false and one
 * message. Fields set before that keep their new values, so the object is meant for use only after
 * true.
 */
#include "zq7260_options.h"

#include "zq7260fp_card.h"
#include "zq7260fp_hdf5Recording.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QRegularExpression>

#include <cmath>

namespace {

QString lower(const QString &text)
{
    return text.trimmed().toLower();
}

// The index of text among names (compared without case, blanks and dashes); -1 when none.
int nameIndex(const QString &text, const char *const *names, int count)
{
    // Underscores are dropped as well, from both sides of the comparison: front-panel, Front Panel
    // and FRONT_PANEL are all the same name.
    const auto plain = [](const QString &s) {
        return s.toLower().remove(QLatin1Char(' ')).remove(QLatin1Char('-')).remove(QLatin1Char('_'));
    };
    const QString wanted = plain(text);
    for (int i = 0; i < count; ++i) {
        if (plain(QString::fromLatin1(names[i])) == wanted)
            return i;
    }
    return -1;
}

// Gives the zero-based id of a channel name, -1 for anything else. Input n has id n - 1, so "1"
// gives 0, and the ids of the inputs are those below GroundChannel. Blanks around the name and its
// case do not matter.
int channelId(const QString &name)
{
    const QString n = lower(name);
    if (n == QLatin1String("gnd"))
        return zq7260fp_card::GroundChannel;
    if (n == QLatin1String("vref"))
        return zq7260fp_card::VrefChannel;
    bool ok = false;
    const int number = n.toInt(&ok);
    return ok && number >= 1 && number <= zq7260fp_card::GroundChannel ? number - 1 : -1;
}

// Leaves *value alone on failure, so a default held there survives a bad text. A number too large
// for int fails in toInt() and is refused rather than wrapped.
bool parseCount(const QString &text, int minimum, int *value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < minimum)
        return false;
    *value = v;
    return true;
}

} // namespace

bool zq7260_options::parseTime(const QString &text, double *seconds)
{
    // The number carries no sign, so a negative time does not match, and it must end in a digit:
    // .5 and 1.5 pass, "5." does not. Units are case-sensitive here, unlike those of parseSize().
    // At most three exponent digits keep the toInt() below within range; a value too large for a
    // double is caught by the test after the conversion.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*([0-9]*\\.?[0-9]+)(?:[eE]([-+]?[0-9]{1,3}))?\\s*(s|ms|us|µs|ns|min|h)?\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    const QString unit = match.captured(3);
    // Stays 0 when the text has no exponent, so the units below can subtract from it in either
    // case.
    int exponent = match.captured(2).toInt();
    double factor = 1;
    if (unit == QLatin1String("ms"))
        exponent -= 3;
    else if (unit == QLatin1String("us") || unit == QStringLiteral("µs"))
        exponent -= 6;
    else if (unit == QLatin1String("ns"))
        exponent -= 9;
    else if (unit == QLatin1String("min"))
        factor = 60;
    else if (unit == QLatin1String("h"))
        factor = 3600;
    // The unit moves the decimal exponent, so that 1.024ms reads as the double nearest 0.001024.
    bool ok = false;
    // One conversion from text, so rounding happens once: 1.024ms is read as 1.024e-3 and 2e3us as
    // 2e-3. Only min and h multiply afterwards: 5min is 5e0 * 60 = 300.
    const double value = (match.captured(1) + QLatin1Char('e') + QString::number(exponent)).toDouble(&ok) * factor;
    if (!ok || !std::isfinite(value))
        return false;
    *seconds = value;
    return true;
}

bool zq7260_options::parseSize(const QString &text, qint64 *bytes)
{
    // K, KB and KiB mean the same, as do the forms of m, g and t: the i changes nothing, and the
    // steps are of 1024 either way. A bare number or one with b is in bytes.
    static const QRegularExpression pattern(QStringLiteral("^\\s*([0-9]*\\.?[0-9]+)\\s*(?:(b)|([kmgt])(?:i?b)?)?\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    const QString unit = match.captured(3).toLower();
    // The position in "kmgt" plus one is the power of 1024: k gives 1, m gives 2. So 500MiB is 500
    // * 1024^2 = 524288000 bytes.
    const int power = unit.isEmpty() ? 0 : QStringLiteral("kmgt").indexOf(unit) + 1;
    // Fractions are allowed, 1.5k being 1536; what is left below a whole byte is cut off when the
    // value becomes a qint64.
    const double value = match.captured(1).toDouble() * std::pow(1024.0, power);
    // At most 2^62 bytes, far beyond any disk.
    if (!std::isfinite(value) || value > 4.6e18)
        return false;
    *bytes = qint64(value);
    return true;
}

bool zq7260_options::parseChannels(const QString &text, QVector<int> *channels, QString *error)
{
    // The ids gather here and reach *channels only when the whole list is good, so a failure
    // leaves the caller's list as it was.
    QVector<int> ids;
    // Repeats are looked for across the whole list, ranges included: 1-4,3 fails at the 3.
    const auto add = [&](int id) {
        if (ids.contains(id)) {
            *error = QStringLiteral("channels: %1 is given twice").arg(zq7260fp_card::channelName(id));
            return false;
        }
        ids.append(id);
        return true;
    };
    // Empty parts are kept by split(), so "1,,2" or a trailing comma fails in channelId() instead
    // of being skipped.
    for (const QString &part : text.split(QLatin1Char(','))) {
        const int dash = part.indexOf(QLatin1Char('-'));
        // A dash at the very start is not taken for a range: "-3" goes to channelId() whole and
        // fails there as a number below 1.
        if (dash > 0) {
            const int first = channelId(part.left(dash));
            const int last = channelId(part.mid(dash + 1));
            // Both ends have to be inputs in rising order, so 4-1 and 3-Gnd are refused; Gnd and
            // Vref can only be named singly. A range of one, 2-2, passes.
            if (first < 0 || last < 0 || first > last || last >= zq7260fp_card::GroundChannel) {
                *error = QStringLiteral("channels: \"%1\" is no range of inputs 1..24").arg(part);
                return false;
            }
            for (int id = first; id <= last; ++id) {
                if (!add(id))
                    return false;
            }
            continue;
        }
        const int id = channelId(part);
        if (id < 0) {
            *error = QStringLiteral("channels: \"%1\" is no channel (1..24, Gnd, Vref)").arg(part);
            return false;
        }
        if (!add(id))
            return false;
    }
    *channels = ids;
    return true;
}

bool zq7260_options::parseSettings(const QString &text, Settings *settings, QString *error)
{
    // Items take effect one by one from left to right, so of two equal keys the later wins, and a
    // failure leaves the items before it in settings. A colon separates items and therefore cannot
    // be part of a value.
    for (const QString &item : text.split(QLatin1Char(':'))) {
        const int equals = item.indexOf(QLatin1Char('='));
        // Covers a missing equals sign, a missing key and the empty item that a trailing colon
        // leaves.
        if (equals <= 0) {
            *error = QStringLiteral("-c: \"%1\" is not key=value").arg(item);
            return false;
        }
        const QString key = lower(item.left(equals));
        const QString value = item.mid(equals + 1).trimmed();
        if (key == QLatin1String("channels")) {
            QVector<int> ids;
            if (!parseChannels(value, &ids, error))
                return false;
            // Replaces the list as a whole instead of adding to it: channels=1 followed by
            // channels=2 leaves input 2 alone.
            settings->channels = ids;
        } else if (key == QLatin1String("scans")) {
            int scans = 0;
            if (!parseCount(value, 1, &scans)) {
                *error = QStringLiteral("scans: \"%1\" is not a number of scans from 1").arg(value);
                return false;
            }
            settings->scans = scans;
        } else if (key == QLatin1String("interval") || key == QLatin1String("conversion")) {
            double seconds = 0;
            // parseTime() accepts 0, which is no interval between scans or conversions, hence the
            // second test.
            if (!parseTime(value, &seconds) || seconds <= 0) {
                *error = QStringLiteral("%1: \"%2\" is not a time (for example 1.024ms, 51.2us)").arg(key, value);
                return false;
            }
            (key == QLatin1String("interval") ? settings->interval : settings->conversion) = seconds;
        } else if (key == QLatin1String("trigger")) {
            int index = nameIndex(value, zq7260fp_card::triggerSourceNames, zq7260fp_card::TriggerSourceCount);
            // The short name for the first source, accepted beside the names of the table.
            if (lower(value) == QLatin1String("clock"))
                index = 0;
            if (index < 0) {
                *error = QStringLiteral("trigger: \"%1\" is no source (clock, motherboard, software, front-panel)")
                             .arg(value);
                return false;
            }
            settings->trigger = index;
        } else if (key == QLatin1String("gain")) {
            int factor = 0;
            int index = -1;
            if (parseCount(value, 1, &factor)) {
                for (int i = 0; i < zq7260fp_card::GainCount; ++i) {
                    // What is stored is the position in gainFactors, not the factor: gain=100
                    // gives the index at which 100 stands. A factor missing from the table leaves
                    // -1.
                    if (zq7260fp_card::gainFactors[i] == factor)
                        index = i;
                }
            }
            if (index < 0) {
                *error = QStringLiteral("gain: \"%1\" is no gain of the front end (1, 10, 100, 1000)").arg(value);
                return false;
            }
            settings->gain = index;
        } else if (key == QLatin1String("filter")) {
            const int index = nameIndex(value, zq7260fp_card::filterNames, zq7260fp_card::FilterCount);
            if (index < 0) {
                *error = QStringLiteral("filter: \"%1\" is no filter (bypass, 1khz, 100hz, 10hz)").arg(value);
                return false;
            }
            settings->filter = index;
        } else if (key == QLatin1String("reference")) {
            QString volts = value;
            if (volts.endsWith(QLatin1Char('V'), Qt::CaseInsensitive))
                volts.chop(1);
            bool ok = false;
            const double v = volts.trimmed().toDouble(&ok);
            if (!ok || !std::isfinite(v)) {
                *error = QStringLiteral("reference: \"%1\" is not a voltage (for example 4.5 or -0.45V)").arg(value);
                return false;
            }
            // Any finite voltage passes here; whether the card offers it is decided in
            // zq7260_run::configure(), which has the table of its references.
            settings->reference = v;
        } else if (key == QLatin1String("compression")) {
            int level = -1;
            // Level 0 is stored like any other, so the optional tells "none asked" from "no
            // compression asked for".
            if (!parseCount(value, 0, &level) || level > zq7260fp_hdf5Recording::MaxCompression) {
                *error = QStringLiteral("compression: \"%1\" is no deflate level (0 for none, 1..9)").arg(value);
                return false;
            }
            settings->compression = level;
        } else {
            *error = QStringLiteral("-c: unknown key \"%1\" (channels, scans, interval, conversion, trigger, gain, "
                                    "filter, reference, compression)")
                         .arg(key);
            return false;
        }
    }
    return true;
}

bool zq7260_options::parse(const QStringList &arguments, QString *error)
{
    QCommandLineParser parser;
    // Makes -demo the same as --demo instead of a run of one-letter options. The price is that a
    // value cannot be glued to a one-letter option: it follows as the next argument or after an
    // equals sign.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption deviceOption(QStringLiteral("d"), QString(), QStringLiteral("descriptor"));
    const QCommandLineOption demoOption(QStringLiteral("demo"));
    const QCommandLineOption keepOption(QStringLiteral("keep"));
    const QCommandLineOption showOption(QStringLiteral("show"));
    const QCommandLineOption configOption(QStringLiteral("c"), QString(), QStringLiteral("settings"));
    const QCommandLineOption acquisitionsOption(QStringLiteral("acquisitions"), QString(), QStringLiteral("n"));
    const QCommandLineOption timeOption(QStringLiteral("time"), QString(), QStringLiteral("duration"));
    const QCommandLineOption minFreeOption(QStringLiteral("min-free"), QString(), QStringLiteral("size"));
    const QCommandLineOption continuousOption(QStringLiteral("continuous"));
    const QCommandLineOption outputOption(QStringLiteral("o"), QString(), QStringLiteral("file"));
    const QCommandLineOption formatOption(QStringLiteral("O"), QString(), QStringLiteral("format"));
    const QCommandLineOption quietOption(QStringLiteral("q"));
    const QCommandLineOption jsonOption(QStringLiteral("json"));
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption versionOption(QStringLiteral("version"));
    const QCommandLineOption scanOption(QStringLiteral("scan"));
    const QCommandLineOption listenOption(QStringLiteral("listen"), QString(), QStringLiteral("address"));
    const QCommandLineOption setupOption(QStringLiteral("setup"), QString(), QStringLiteral("file"));
    parser.addOptions({deviceOption, demoOption, keepOption, showOption, configOption, acquisitionsOption, timeOption,
                       continuousOption, outputOption, formatOption, quietOption, jsonOption, helpOption, versionOption,
                       scanOption, listenOption, setupOption, minFreeOption});
    // parse() returns false on an unknown option, where process() would end the program itself. It
    // skips the first entry as the program's name, so one is put in front of the arguments.
    if (!parser.parse(QStringList{QStringLiteral("zq7260")} + arguments)) {
        *error = parser.errorText();
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first());
        return false;
    }
    help = parser.isSet(helpOption);
    version = parser.isSet(versionOption);
    demo = parser.isSet(demoOption);
    keep = parser.isSet(keepOption);
    show = parser.isSet(showOption);
    quiet = parser.isSet(quietOption);
    json = parser.isSet(jsonOption);
    continuous = parser.isSet(continuousOption);
    scan = parser.isSet(scanOption);
    // These three need no card, so they leave before the checks that ask for one: --version alone
    // would otherwise fail for want of -d. Errors Qt found and stray arguments are still told
    // first.
    if (help || version || scan)
        return true;

    // values() keeps every repeat, while value() would quietly take the last, so a second -d can
    // be told as an error.
    const QStringList devices = parser.values(deviceOption);
    if (devices.size() > 1) {
        *error = QStringLiteral("-d: give one card");
        return false;
    }
    if (!devices.isEmpty()) {
        // The first group is greedy, so only a final :fc=N is split off and colons inside the
        // descriptor stay: ABC::INSTR:fc=2 gives ABC::INSTR and 2. Without the suffix the text is
        // the descriptor whole, and fcNumber keeps its 1.
        static const QRegularExpression fcSuffix(QStringLiteral("^(.*):fc=([0-9]+)$"));
        const QRegularExpressionMatch match = fcSuffix.match(devices.first());
        descriptor = match.hasMatch() ? match.captured(1) : devices.first();
        if (match.hasMatch() && (!parseCount(match.captured(2), 1, &fcNumber) || fcNumber > 8)) {
            *error = QStringLiteral("-d: fc=%1 is no function-card number (1..8)").arg(match.captured(2));
            return false;
        }
        if (descriptor.isEmpty()) {
            *error = QStringLiteral("-d: the descriptor is empty");
            return false;
        }
    }
    // Equal sides mean both sources or neither: true with a descriptor is one too many, false
    // without one is none. Exactly one source passes.
    if (demo == !descriptor.isEmpty()) {
        *error = demo ? QStringLiteral("--demo and -d exclude each other")
                      : QStringLiteral("no card: give -d DESCRIPTOR[:fc=N] or --demo");
        return false;
    }
    if (parser.isSet(listenOption)) {
        // The server takes its settings and acquisitions from its clients.
        listen = parser.value(listenOption);
        for (const QCommandLineOption *option : {&configOption, &acquisitionsOption, &timeOption, &continuousOption,
                                                 &outputOption, &formatOption, &showOption, &setupOption}) {
            // The message adds a second dash to names longer than one letter, so it reads -c but
            // --time.
            if (parser.isSet(*option)) {
                *error = QStringLiteral("--listen: -%1%2 is a client's to ask")
                             .arg(option->names().first().size() > 1 ? QStringLiteral("-") : QString(),
                                  option->names().first());
                return false;
            }
        }
        // The address itself is checked by zq7260-listen, the program that serves it.
        return true;
    }
    const QStringList setups = parser.values(setupOption);
    if (setups.size() > 1) {
        *error = QStringLiteral("--setup: give one setup file");
        return false;
    }
    if (!setups.isEmpty() && setups.first().isEmpty()) {
        *error = QStringLiteral("--setup: the file name is empty");
        return false;
    }
    // Empty when --setup was not given, which zq7260_run::readSetup() takes for no setup file.
    setup = setups.value(0);
    // Repeated -c options merge in the order given: the settings of the first stay unless a later
    // one names the same key.
    for (const QString &text : parser.values(configOption)) {
        if (!parseSettings(text, &settings, error))
            return false;
    }
    // Each way of saying how many acquisitions counts as one; none at all leaves acquisitions at
    // 1.
    const int howMany = int(parser.isSet(acquisitionsOption)) + int(parser.isSet(timeOption)) + int(continuous);
    if (howMany > 1) {
        *error = QStringLiteral("--acquisitions, --time and --continuous exclude each other");
        return false;
    }
    if (parser.isSet(acquisitionsOption) && !parseCount(parser.value(acquisitionsOption), 1, &acquisitions)) {
        *error = QStringLiteral("--acquisitions: \"%1\" is not a number from 1").arg(parser.value(acquisitionsOption));
        return false;
    }
    // A duration of 0 has to be refused: zq7260_run::acquire() takes seconds above 0 as the sign
    // that --time was given and would otherwise count acquisitions.
    if (parser.isSet(timeOption) && (!parseTime(parser.value(timeOption), &seconds) || seconds <= 0)) {
        *error =
            QStringLiteral("--time: \"%1\" is not a duration (for example 10s, 5min)").arg(parser.value(timeOption));
        return false;
    }
    if (parser.isSet(minFreeOption) && !parseSize(parser.value(minFreeOption), &minFree)) {
        *error = QStringLiteral("--min-free: \"%1\" is not a size (for example 1GiB, 500MiB, 0 for none)")
                     .arg(parser.value(minFreeOption));
        return false;
    }
    output = parser.value(outputOption);
    // The text after the last dot stands in for a missing -O: run.h5 gives h5. A name without a
    // dot is returned whole, and an empty output gives no known format, so both normally end as
    // CSV below.
    const QString formatText =
        lower(parser.isSet(formatOption) ? parser.value(formatOption) : output.section(QLatin1Char('.'), -1));
    if (formatText == QLatin1String("hdf5") || formatText == QLatin1String("h5")) {
        format = Format::Hdf5;
    } else if (formatText == QLatin1String("csv") || !parser.isSet(formatOption)) {
        // An unknown suffix is taken as CSV as long as -O is absent; an unknown format named by -O
        // itself goes to the error below.
        format = Format::Csv;
    } else {
        *error = QStringLiteral("-O: \"%1\" is no format (csv, hdf5)").arg(parser.value(formatOption));
        return false;
    }
    // An HDF5 recording is one file that zq7260_run::write() opens under this very name, so
    // neither standard output nor a folder will do.
    if (format == Format::Hdf5 && (output.isEmpty() || output.endsWith(QLatin1Char('/')))) {
        *error = QStringLiteral("-O hdf5: an HDF5 recording goes to a file: -o FILE.h5");
        return false;
    }
    // Asks whether a level was given, not how high it is, so compression=0 is refused with CSV
    // too.
    if (settings.compression && format != Format::Hdf5) {
        *error = QStringLiteral("compression: only an HDF5 recording is compressed: -o FILE.h5 or -O hdf5");
        return false;
    }
    // Each acquisition in CSV is saved as a file of its own, and under a single name the next
    // would take the place of the last. In a folder write() names them by start and sequence. One
    // acquisition, also an explicit --acquisitions 1, may go to a plain file.
    if (format == Format::Csv && !output.isEmpty() && !output.endsWith(QLatin1Char('/'))
        && (acquisitions > 1 || seconds > 0 || continuous)) {
        *error = QStringLiteral("-o %1: several acquisitions in CSV go to a folder: -o DIR/").arg(output);
        return false;
    }
    return true;
}

QString zq7260_options::helpText()
{
    // Nothing ties this text to the option list and keys above: what is added or changed in
    // parse() or parseSettings() has to be written here by hand.
    return QStringLiteral(
        "Usage: zq7260 (-d DESCRIPTOR[:fc=N] | --demo) [options]\n"
        "       zq7260 --scan [--json]\n"
        "       zq7260 (-d DESCRIPTOR[:fc=N] | --demo) [--keep] --listen [ADDRESS:]PORT\n"
        "Acquires with a Zentrix 7260 ADC function card and writes the data as the panel saves them.\n"
        "\n"
        "  --scan                 list every 7260 the search finds: descriptor, card number,\n"
        "                         model, carrier (--json: a JSON array)\n"
        "  -d DESCRIPTOR[:fc=N]   open the card N (1 when not given) of the carrier DESCRIPTOR\n"
        "  --demo                 use the demo source instead of a card\n"
        "  --keep                 keep the card's settings (no start-up configuration)\n"
        "  --show                 print the card's settings as read back, key=value, and exit\n"
        "  -c KEY=VALUE[:KEY=VALUE...]\n"
        "                         channels=1-4,Gnd,Vref  scans=630  interval=1.024ms\n"
        "                         conversion=51.2us  trigger=clock|motherboard|software|front-panel\n"
        "                         gain=1|10|100|1000  filter=bypass|1khz|100hz|10hz\n"
        "                         reference=4.5 (one of the card's reference voltages)\n"
        "                         compression=0..9 (an HDF5 recording's deflate level; 0, none,\n"
        "                         unless set)\n"
        "  --setup FILE           apply a setup file (or the setup of a CSV or HDF5 file the panel\n"
        "                         saved) as the panel opens it, before -c, whose values then\n"
        "                         override it\n"
        "  --acquisitions N       N acquisitions (1 when not given)\n"
        "  --time DURATION        acquisitions for DURATION (10s, 5min)\n"
        "  --continuous           acquisitions until SIGINT or SIGTERM\n"
        "  -o FILE                write to FILE (format by its suffix); DIR/ one file per acquisition\n"
        "  -O csv|hdf5            the format whatever the suffix; without -o, CSV on standard output;\n"
        "                         several acquisitions in HDF5 go into one recording file\n"
        "  --min-free SIZE        stop writing to files when the disk has less than SIZE free\n"
        "                         (1GiB unless set; 0: no floor)\n"
        "  --listen [ADDRESS:]PORT\n"
        "                         serve the card to SCPI clients such as PyVISA until SIGINT or\n"
        "                         SIGTERM: on 127.0.0.1 unless ADDRESS names another, port 5025 by\n"
        "                         default (see docs/scpi-server.md); exits 0, 3 when the card does\n"
        "                         not open, 4 when the address cannot be listened on\n"
        "  -q                     quiet: nothing on standard error but failures\n"
        "  --json                 every line on standard error is a JSON object\n"
        "  -h, --help             this text\n"
        "  --version              the panel's version and the driver's and library's revisions\n"
        "\n"
        "Exit status: 0 done, 2 usage (unknown option or bad value), 3 no such card or the\n"
        "connection failed, 4 the card or its driver failed, 5 a write failed or the disk's free\n"
        "space fell below --min-free, 130 interrupted.\n"
        "ZQ_SIM_SYSTEM names the simulated system, as for zq7260fp.\n");
}
