// The measurement window beside the panel: the cursors' times and, for every visible channel, its
// volts at each cursor, their difference, and the statistics of the scans between the cursors
// (of the whole acquisition while not both are set). Copied as tab-separated text. A window of
// its own, not modal, so that the plot keeps its room in the panel and the table its columns.
// The columns are as wide as the widest text a value can take, measured once per font or style
// change, never per value: a completion or a cursor drag step only rewrites the cells' texts.
#ifndef PLOT_ZQ7260FP_STATISTICSPANEL_H
#define PLOT_ZQ7260FP_STATISTICSPANEL_H

#include "zq7260fp_channelStatistics.h"
#include "zq7260fp_daqRecord.h"
#include "zq7260fp_measurements.h"

#include <QSet>
#include <QString>
#include <QVariant>
#include <QDialog>
#include <QRect>
#include <QSize>
#include <QVector>

class QLabel;
class QPushButton;
class QTableWidget;

class zq7260fp_statisticsPanel : public QDialog
{
    Q_OBJECT

public:
    enum Column {
        ChannelColumn,
        Cursor1Column,
        Cursor2Column,
        DeltaColumn,
        MinimumColumn,
        MaximumColumn,
        PeakToPeakColumn,
        MeanColumn,
        RmsColumn,
        StdDevColumn,
        FrequencyColumn,
        PeriodColumn,
        DutyCycleColumn,
        RiseTimeColumn,
        FallTimeColumn,
        AcRmsColumn,
        ColumnCount, // the columns always shown
        // Against the reference, shown only while there is one: the volts at each cursor less
        // the reference's volts of the same channel at the same time (or sample).
        ReferenceDelta1Column = ColumnCount,
        ReferenceDelta2Column,
        AllColumnCount
    };

    explicit zq7260fp_statisticsPanel(QWidget *parent = nullptr);

    // What the table shows: the record (its values in the channels' units, which its scales
    // name), its statistics and measurements (one entry per channel in list order; a channel
    // without is shown with dashes), the scans of the two cursors (-1: not set) and the line that
    // says over what they were taken.
    void setMeasurements(const zq7260fp_daqRecord &record, const QVector<zq7260fp_channelStatistics> &statistics,
                         int scan1, int scan2, const QString &summary,
                         const QVector<zq7260fp_measurements> &measurements = {});
    // The reference the cursors' volts are compared with; a record without channels clears it.
    void setReference(const zq7260fp_daqRecord &reference);
    bool hasReference() const { return m_reference.channelCount() > 0; }
    // The reference's scan at the time (or sample) of scan of shown, -1 when the reference has
    // none there or counts on another axis (seconds against samples).
    static int referenceScan(const zq7260fp_daqRecord &shown, int scan, const zq7260fp_daqRecord &reference);
    // The channel ids whose curves are hidden: their rows are left out.
    void setHiddenChannels(const QSet<int> &hidden);

    // The table as tab-separated lines: a header, then one line per row; values, seconds and
    // hertz as plain numbers (the duty cycle in per cent), a value that is not available as an
    // empty field. The titles name the units: "Minimum (V)", or the unit every row shares; when
    // the rows' units differ, the titles of the channels' values name none and a last column
    // "Unit" gives each row's. Without the clock divider, times are in samples.
    QString tableText() const;
    // The table, its rows brought up to date first: they are filled only when the window is
    // shown or looked at, not at every completion while it is hidden.
    QTableWidget *table() const;
    QLabel *summaryLabel() const { return m_summary; }

    // Sized to show every row and column within the screen of window, and placed beside window
    // where the screen has room for it (right, then left, then below, then above), otherwise
    // overlapping it as little as the screen allows.
    void placeBeside(const QWidget *window);
    // Where a window of frameSize goes beside mainFrame within area (all frame geometries).
    static QRect placement(const QSize &frameSize, const QRect &mainFrame, const QRect &area);

public slots:
    void copyToClipboard();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The columns' widths from the fonts: the widest title or value text of each, for the units
    // and the kind of x axis of the record shown.
    void fitColumns();
    // The units whose texts the columns are as wide as, and the kind of x axis.
    QString fittedKey() const;
    QStringList copyTitles() const;
    // The size that shows every row and column, bounded by the screen, kept within it.
    void fitToScreen();
    // The size that shows the whole table, or as much of it as room holds with its scroll bars.
    QSize sizeWithin(const QSize &room) const;
    void rebuildRows();
    void rowsChanged();
    // True when the text shown changed (a new cell is a change).
    bool setCell(int row, int column, const QString &text, const QVariant &copy);

    QLabel *m_summary;
    QTableWidget *m_table;
    QPushButton *m_copyButton;
    zq7260fp_daqRecord m_record;
    zq7260fp_daqRecord m_reference;
    QVector<zq7260fp_channelStatistics> m_statistics;
    QVector<zq7260fp_measurements> m_measurements;
    QString m_fittedFor;
    int m_scans[2] = {-1, -1};
    QSet<int> m_hidden;
    bool m_rowsStale = false;
};

#endif // PLOT_ZQ7260FP_STATISTICSPANEL_H
