// The tools for reading the plot, wired together: the readout under the mouse, the two cursors,
// the view (wheel zoom, pan, zoom to fit, context menu, the legend that hides curves) and the
// statistics window with its switch. The panel makes one and calls it at a few points of the
// plot's life: when curves have been made, when a zoomer has been made.
#ifndef PLOT_ZQ7260FP_PLOTTOOLS_H
#define PLOT_ZQ7260FP_PLOTTOOLS_H

#include "zq7260fp_channelStatistics.h"
#include "zq7260fp_daqRecord.h"
#include "zq7260fp_measurements.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QVector>

class QAbstractButton;
class QAction;
class QLabel;
class QPushButton;
class QWidget;
class QwtLegend;
class QwtPlot;
class QwtPlotZoomer;
class zq7260fp_channelScaleDialog;
class zq7260fp_plotCursors;
class zq7260fp_plotReadout;
class zq7260fp_plotView;
class zq7260fp_statisticsPanel;

class zq7260fp_plotTools : public QObject
{
    Q_OBJECT

public:
    // window receives the tools' key actions (zoom to fit, statistics, copy, remove cursors).
    zq7260fp_plotTools(QwtPlot *plot, QwtLegend *legend, QAbstractButton *autoscaleSwitch, QWidget *window);

    // The curves of record have been made (before the replot that autoscales): hidden channels
    // stay hidden, the cursors move onto its scans, and the statistics are computed.
    void curvesCreated(const zq7260fp_daqRecord &record);
    // A zoomer has been made on the canvas.
    void zoomerCreated(QwtPlotZoomer *zoomer);

    // The statistics window (hidden until the switch shows it), and its switch with the switch's
    // caption, to go under the autoscale switch.
    QWidget *statisticsPanel() const;
    QPushButton *statisticsSwitch() const { return m_switch; }
    QLabel *statisticsSwitchLabel() const { return m_switchLabel; }

    zq7260fp_plotReadout *readout() const { return m_readout; }
    zq7260fp_plotCursors *cursors() const { return m_cursors; }
    zq7260fp_plotView *view() const { return m_view; }
    zq7260fp_statisticsPanel *table() const { return m_table; }

    QAction *zoomToFitAction() const { return m_zoomToFit; }
    QAction *removeCursorsAction() const { return m_removeCursors; }
    QAction *statisticsAction() const { return m_statistics; }
    QAction *copyAction() const { return m_copy; }

    // The statistics shown now, one per channel of the last record, and how often they were
    // computed (for the tests that hold them to once per completion or cursor move).
    const QVector<zq7260fp_channelStatistics> &statistics() const { return m_stats; }
    // The measurements over the same scans, one per channel, in the channels' units.
    const QVector<zq7260fp_measurements> &measurements() const { return m_measurements; }
    int computations() const { return m_computations; }

    // The channels' scaling: set from the legend's context menu ("Scaling of Ch 1..."), which
    // opens the scaling dialog, or from outside (a setup); scalesChanged() tells the panel,
    // which shows and keeps the acquisitions with it.
    const zq7260fp_channelScales &scales() const { return m_scales; }
    void setScales(const zq7260fp_channelScales &scales);
    // Opens the scaling dialog of a channel id, not modal; its OK sets the scaling.
    void editScale(int channel);
    // The scaling dialog while it is open.
    zq7260fp_channelScaleDialog *scaleDialog() const;
    QAction *scaleAction() const { return m_scale; }

    // "t1 = 1.0000 ms   t2 = 3.0000 ms   Δt = 2.0000 ms   1/Δt = 500.00 Hz" and the range of the
    // statistics, as the line above the table says it.
    QString summaryText() const;

signals:
    void scalesChanged(const zq7260fp_channelScales &scales);

private:
    void createActions(QWidget *window);
    void createSwitch();
    void measure();
    void showTable(bool show);
    void placeTable();

    QwtPlot *m_plot;
    zq7260fp_plotReadout *m_readout;
    zq7260fp_plotCursors *m_cursors;
    zq7260fp_plotView *m_view;
    zq7260fp_statisticsPanel *m_table;
    QPushButton *m_switch = nullptr;
    QLabel *m_switchLabel = nullptr;
    QAction *m_zoomToFit = nullptr;
    QAction *m_removeCursors = nullptr;
    QAction *m_statistics = nullptr;
    QAction *m_copy = nullptr;
    QAction *m_scale = nullptr;
    QPointer<zq7260fp_channelScaleDialog> m_scaleDialog;
    zq7260fp_channelScales m_scales;
    QVector<zq7260fp_channelStatistics> m_stats;
    QVector<zq7260fp_measurements> m_measurements;
    int m_computations = 0;
    bool m_tablePlaced = false;
};

#endif // PLOT_ZQ7260FP_PLOTTOOLS_H
