// The panel's preferences: what the user set in one run that the next run starts with (the
// window's place, the last folders of each kind of file dialog, the hidden channels, the autoscale
// and statistics switches, the statistics window's place, the last setup and whether it is
// restored at start, the recording's compression). An INI file in the user's configuration folder,
// kept by the stored-descriptor file's rules: read only when it is a regular file of bounded size
// and not a link; a file that is missing, broken or refused reads as the defaults with one line on
// standard error. Each change is written at once, into what the file holds then, by replacing the
// file; a value set to what it already is writes nothing, so defaults never overwrite the file.
#ifndef APP_ZQ7260FP_PREFERENCES_H
#define APP_ZQ7260FP_PREFERENCES_H

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QRect>
#include <QSet>
#include <QString>
#include <QVariant>

class zq7260fp_preferences : public QObject
{
    Q_OBJECT

public:
    // The kinds of file dialog whose last folder is remembered, each on its own.
    enum FolderKind {
        Save,   // saving data and pictures
        Record, // recording to a folder or an HDF5 file
        Open,   // opening data files
        Setup,  // saving and opening setup files
    };
    static constexpr int FolderKindCount = Setup + 1;
    static constexpr int CompressionMax = 9;
    // The largest last setup kept: a setup's YAML text takes a few KiB.
    static constexpr int LastSetupLimit = 256 * 1024;

    // <the user's configuration folder>/Tarvex/zq7260fp.ini (~/.config, or $XDG_CONFIG_HOME);
    // empty when the system names no such folder.
    static QString defaultPath();

    // Reads the file at path; an empty path keeps the defaults and writes nothing.
    explicit zq7260fp_preferences(const QString &path, QObject *parent = nullptr);

    QString path() const { return m_path; }
    // False after a write failed (its one line said what and where): the run's later changes are
    // not written.
    bool isWritable() const { return m_writable; }

    // The main window's frame position and size; null when none is stored.
    QRect windowPlace() const { return m_windowPlace; }
    bool windowMaximized() const { return m_windowMaximized; }
    void setWindowPlace(const QRect &place, bool maximized);

    // The last folder chosen in a dialog of kind; empty when none is stored.
    QString folder(FolderKind kind) const;
    void setFolder(FolderKind kind, const QString &folder);

    // Channel ids (0 to 25) whose curves are hidden; none by default.
    QSet<int> hiddenChannels() const { return m_hiddenChannels; }
    void setHiddenChannels(const QSet<int> &channels);

    // The autoscale switch (on by default) and the statistics switch (off by default).
    bool autoscale() const { return m_autoscale; }
    void setAutoscale(bool on);
    bool statistics() const { return m_statistics; }
    void setStatistics(bool on);
    // The statistics window's frame position and size; null when none is stored.
    QRect statisticsPlace() const { return m_statisticsPlace; }
    void setStatisticsPlace(const QRect &place);

    // "Restore the last setup at start": off by default.
    bool restoreLastSetup() const { return m_restoreLastSetup; }
    void setRestoreLastSetup(bool on);
    // The YAML text of the last setup saved or opened; empty when none is stored. A text beyond
    // LastSetupLimit is not kept: false.
    QByteArray lastSetup() const { return m_lastSetup; }
    bool setLastSetup(const QByteArray &yaml);
    // The compression of recordings: 0 off, 1 to 9 the level; 0 by default. A level beyond the
    // range is bounded to it.
    int recordingCompression() const { return m_recordingCompression; }
    void setRecordingCompression(int level);

private:
    using Values = QList<QPair<QString, QVariant>>;

    void load();
    void store(const Values &values);

    QString m_path;
    bool m_writable = true;
    QRect m_windowPlace;
    bool m_windowMaximized = false;
    QString m_folders[FolderKindCount];
    QSet<int> m_hiddenChannels;
    bool m_autoscale = true;
    bool m_statistics = false;
    QRect m_statisticsPlace;
    bool m_restoreLastSetup = false;
    QByteArray m_lastSetup;
    int m_recordingCompression = 0;
};

#endif // APP_ZQ7260FP_PREFERENCES_H
