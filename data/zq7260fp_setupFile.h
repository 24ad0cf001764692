// The setup file: a setup (zq7260fp_setup) as YAML, "version: 1" with the sections front_end,
// acquisition, view and channel_settings (see docs/setup-files.md). A setup is also read from
// the files the panel saves: a CSV file's '#' lines and an HDF5 recording's "setup" attribute.
// Reading checks every key and value against the dialogs' tables, grids and rules and stops at
// the first fault, told in one line "file:line:column: reason"; a file with a fault yields no
// setup. Files are read only when they are regular and bounded (zq_regularFile) and written
// through zq_safeFile.
#ifndef DATA_ZQ7260FP_SETUPFILE_H
#define DATA_ZQ7260FP_SETUPFILE_H

#include "zq7260fp_setup.h"

#include <QByteArray>
#include <QString>

class zq7260fp_setupFile
{
public:
    // The most a setup file (and a recording's setup text) may hold, and a CSV file the panel
    // saved (its header is read, the rows after it are not).
    static constexpr qint64 MaxSetupBytes = 1 << 20;
    static constexpr qint64 MaxCsvBytes = 64 << 20;

    // Reads the setup at path: an HDF5 recording (by its signature), a CSV file the panel saved
    // (its first line is a '#' line with the card) or a setup file. false with error's one line.
    static bool read(const QString &path, zq7260fp_setup *setup, QString *error);
    // A setup file's text; name goes before the place in error.
    static bool parse(const QByteArray &text, const QString &name, zq7260fp_setup *setup, QString *error);
    // The '#' lines and column header of a CSV file the panel saved.
    static bool parseCsv(const QByteArray &text, const QString &name, zq7260fp_setup *setup, QString *error);

    // The setup file's text, with comments that name the values each key takes.
    static QByteArray yaml(const zq7260fp_setup &setup);
    static QString yamlText(const zq7260fp_setup &setup) { return QString::fromUtf8(yaml(setup)); }
    // Writes the setup file at path; a link at the path is refused. error names the file and why.
    static bool save(const QString &path, const zq7260fp_setup &setup, QString *error);
};

#endif // DATA_ZQ7260FP_SETUPFILE_H
