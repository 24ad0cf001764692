// The reference drawn behind the acquisition shown: one dimmed curve per channel that both have,
// paired by the channel's name, in the colour of the shown curve it pairs with. A channel of only
// one of them has no pair and no reference curve. The curves sit below the shown ones, take no
// part in the automatic scales, the legend, the readout or the cursors, and follow the shown
// channels' visibility. They share the reference record's scans and their own x values.
#ifndef PLOT_ZQ7260FP_REFERENCECURVES_H
#define PLOT_ZQ7260FP_REFERENCECURVES_H

#include "zq7260fp_daqRecord.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVector>

class QwtPlot;
class QwtPlotCurve;
class zq7260fp_plotCurve;

class zq7260fp_referenceCurves : public QObject
{
    Q_OBJECT

public:
    // The item type of a reference curve, so that nothing that looks for the shown curves takes
    // one of these for one.
    static constexpr int Rtti = 1000 + 7260;
    // Below the shown curves (the library's default for curves is 20), above the grid (10).
    static constexpr double Z = 15.0;

    explicit zq7260fp_referenceCurves(QwtPlot *plot, QObject *parent = nullptr);
    ~zq7260fp_referenceCurves() override;

    // The reference to draw; a record without channels clears it.
    void setReference(const zq7260fp_daqRecord &reference);
    void clear();
    bool hasReference() const { return m_reference.channelCount() > 0; }
    const zq7260fp_daqRecord &reference() const { return m_reference; }

    // The acquisition shown has new curves: the pairs are made again against its channels.
    void shownChanged(const zq7260fp_daqRecord &shown);
    // The shown channels whose curves are hidden: their reference curves are hidden too.
    void setHiddenChannels(const QSet<int> &hidden);

    // The reference curves now drawn, one per pair, in the shown record's list order.
    QList<QwtPlotCurve *> curves() const;
    // The position in the shown record's list of a reference channel (by name), -1 unpaired.
    static int pairedPosition(const zq7260fp_daqRecord &shown, int channel);
    // The dimmed colour of a shown curve's colour.
    static QColor dimmed(const QColor &colour);

private:
    void rebuild();

    QPointer<QwtPlot> m_plot;
    zq7260fp_daqRecord m_reference;
    zq7260fp_daqRecord m_shown;
    QSet<int> m_hidden;
    QVector<double> m_x;
    QVector<zq7260fp_plotCurve *> m_curves;
};

#endif // PLOT_ZQ7260FP_REFERENCECURVES_H
