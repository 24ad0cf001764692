// What the user does to the view of the plot beyond the zoomer's rubber band: wheel zoom about
// the mouse, panning with the middle button, zoom to fit, the plot's context menu, and the
// legend whose items show or hide their curves. Hidden channels stay hidden in every later
// acquisition; the automatic scales fit the visible curves.
#ifndef PLOT_ZQ7260FP_PLOTVIEW_H
#define PLOT_ZQ7260FP_PLOTVIEW_H

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QVariant>

class QAbstractButton;
class QAction;
class QPoint;
class QWidget;
class QwtLegend;
class QwtPlot;
class QwtPlotCurve;
class QwtPlotPanner;
class QwtPlotZoomer;
class zq7260fp_plotMagnifier;
struct zq7260fp_daqRecord;

class zq7260fp_plotView : public QObject
{
    Q_OBJECT

public:
    // autoscaleSwitch: the switch whose state the axes return to after a zoom to fit.
    zq7260fp_plotView(QwtPlot *plot, QwtLegend *legend, QAbstractButton *autoscaleSwitch, QObject *parent = nullptr);

    // The range shown before the first acquisition: the card's input range of plus and minus
    // 10 V against 0 to 1 s; in demo mode the demo data's range for the dialog's set-up.
    static QRectF initialRange(const zq7260fp_daqRecord &setup, bool demo);
    // Shows range while no curve is there (the automatic scales fall back to it) and makes it
    // the zoomer's base.
    void showRange(const QRectF &range);

    // A zoomer was made: the middle button pans, so the zoomer leaves it (its default uses it
    // to zoom out one step, and with Shift in); the right button keeps zooming out.
    void zoomerCreated(QwtPlotZoomer *zoomer);

    // The curves of an acquisition are there: those of hidden channels are hidden and every
    // legend item shows its curve's state. Call before the replot that autoscales.
    void applyHiddenChannels();
    const QSet<int> &hiddenChannels() const { return m_hidden; }
    // Shows or hides the curve of a channel, as a click on its legend item does.
    void setChannelVisible(int channel, bool visible);

    // The entries of the plot's context menu.
    void setMenuActions(const QList<QAction *> &actions);
    // The entries added below them when the menu opens over a channel's legend entry; while it
    // is open, menuChannel() is that channel (-1 otherwise).
    void setChannelMenuActions(const QList<QAction *> &actions);
    int menuChannel() const { return m_menuChannel; }
    // The channel of the legend entry at a position of the legend, -1 when none is there.
    int legendChannelAt(const QPoint &legendPos) const;
    const QList<QAction *> &menuActions() const { return m_menuActions; }
    // Opens the context menu at a global position.
    void openMenu(const QPoint &globalPos);

    QwtPlotZoomer *zoomer() const;

    // The channel id whose name a curve carries, -1 when none does.
    static int channelOfCurve(const QwtPlotCurve *curve);

public slots:
    // Fits both axes to the visible curves now and makes that view the zoomer's base.
    void zoomToFit();

signals:
    void hiddenChannelsChanged(const QSet<int> &hidden);
    // The context menu is about to open: the actions' states can be brought up to date.
    void menuAboutToOpen();

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    void legendChecked(const QVariant &itemInfo, bool on);
    void syncLegendItem(const QVariant &itemInfo);
    void setCurveVisible(QwtPlotCurve *curve, bool visible);
    // After the visible curves changed: with automatic scales the view has moved, and the
    // zoomer's base moves with it.
    void rebaseZoomer();
    bool handleContextMenu(QWidget *widget, QEvent *event);

    QwtPlot *m_plot;
    QPointer<QwtLegend> m_legend;
    QPointer<QAbstractButton> m_autoscaleSwitch;
    zq7260fp_plotMagnifier *m_magnifier;
    QwtPlotPanner *m_panner;
    QPointer<QwtPlotZoomer> m_zoomer;
    QSet<int> m_hidden;
    QList<QAction *> m_menuActions;
    QList<QAction *> m_channelMenuActions;
    int m_menuChannel = -1;
};

#endif // PLOT_ZQ7260FP_PLOTVIEW_H
