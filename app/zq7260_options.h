// The command line of zq7260: what to open, the settings to write (-c key=value[:key=value...],
// with units), how many acquisitions, and where their data go. Parsing checks every value on its
// own (a channel that exists, a gain the front end has, a time with a unit); the checks that need
// the card's other settings (the interval rule, the scan limit) are zq7260_run's.
#ifndef APP_ZQ7260_OPTIONS_H
#define APP_ZQ7260_OPTIONS_H

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class zq7260_options
{
public:
    enum class Format { Csv, Hdf5 };

    // The settings of -c, each only when given.
    struct Settings
    {
        std::optional<QVector<int>> channels; // channel ids, in the order given
        std::optional<int> scans;
        std::optional<double> interval;   // seconds
        std::optional<double> conversion; // seconds
        std::optional<int> trigger;       // input-trigger source index
        std::optional<int> gain;          // front-end gain index
        std::optional<int> filter;        // front-end filter index
        std::optional<double> reference;  // reference output, volts
        std::optional<bool> detection;    // open-thermocouple detection (a setup file's; -c has no key)
        std::optional<int> compression;   // deflate level of an HDF5 recording's volts, 0..9
    };

    QString descriptor; // empty with --demo
    int fcNumber = 1;
    bool demo = false;
    bool keep = false;
    bool show = false;
    bool quiet = false;
    bool json = false;
    bool help = false;
    bool version = false;
    bool scan = false;
    QString listen; // --listen [ADDRESS:]PORT; empty when not given
    bool continuous = false;
    int acquisitions = 1;
    double seconds = -1; // --time; -1 when not given
    QString output;      // -o; empty: standard output
    QString setup;       // --setup FILE: a setup file (or a saved CSV or HDF5 file), applied before -c
    // --min-free: the free space below which writing the acquisitions to files stops; 0: none.
    qint64 minFree = qint64(1) << 30;
    Format format = Format::Csv;
    Settings settings;

    // Parses arguments (without the program's name); false with error saying why.
    bool parse(const QStringList &arguments, QString *error);

    // -c's text into settings (merged with what they hold); false with error naming the value.
    static bool parseSettings(const QString &text, Settings *settings, QString *error);
    // "1.024ms", "51.2us", "2s", "0.5" (seconds); false when it is not a time.
    static bool parseTime(const QString &text, double *seconds);
    // "1GiB", "500MiB", "2G", "4096" (bytes); false when it is not a size.
    static bool parseSize(const QString &text, qint64 *bytes);
    // "1-4,Gnd,Vref": channel ids in the order given; false when a name is unknown or repeated.
    static bool parseChannels(const QString &text, QVector<int> *channels, QString *error);

    static QString helpText();
};

#endif // APP_ZQ7260_OPTIONS_H
