// The panel's plot of an acquisition record: one curve per selected channel, titled with the
// channel's name and coloured by its position in the list, against seconds (internal clock) or
// samples, with the legend in a strip below and the zoomer on the canvas. It owns its items, as
// a QwtPlot does: the curves (kept from one acquisition to the next), the x values they share,
// the legend and the zoomer.
//
// The strip is as high as the legend needs for the entries it is told to make room for (at most
// a third of the plot, beyond which the legend scrolls), whatever the legend holds: entries going
// at the start of an acquisition and coming back at its completion never resize the canvas,
// which would lay out and paint the whole plot once more. Its canvas draws its frame clipped
// (zq7260fp_plotCanvas).
#ifndef PLOT_ZQ7260FP_PLOTWIDGET_H
#define PLOT_ZQ7260FP_PLOTWIDGET_H

#include "zq7260fp_daqRecord.h"

#include <qwt_plot.h>

#include <QColor>
#include <QVector>

#include <cstddef>
#include <iterator>

class QwtPlotCurve;
class QwtPlotZoomer;
class zq7260fp_plotCurve;
class zq7260fp_channelScales;
class zq7260fp_plotLegend;

class zq7260fp_plotWidget : public QwtPlot
{
    Q_OBJECT

public:
    static constexpr int MaxCurves = 26; // one per entry of the selected-channel list
    // Curve colours by position in the selected-channel list (not by channel id).
    static const QColor curveColours[MaxCurves];

    // The curves of the acquisition shown, by list position: slot k holds the curve of the k-th
    // channel of the record, or null. A view of the plot's curves, not a copy: it follows them.
    class Curves
    {
    public:
        class const_iterator
        {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = QwtPlotCurve *;
            using difference_type = std::ptrdiff_t;
            using pointer = void;
            using reference = QwtPlotCurve *;

            const_iterator(const Curves *curves, int slot)
                : m_curves(curves)
                , m_slot(slot)
            { }
            QwtPlotCurve *operator*() const { return (*m_curves)[m_slot]; }
            const_iterator &operator++()
            {
                ++m_slot;
                return *this;
            }
            bool operator==(const const_iterator &other) const { return m_slot == other.m_slot; }
            bool operator!=(const const_iterator &other) const { return m_slot != other.m_slot; }

        private:
            const Curves *m_curves;
            int m_slot;
        };

        Curves() = default;
        explicit Curves(const zq7260fp_plotWidget *plot)
            : m_plot(plot)
        { }
        // Null outside 0..MaxCurves-1 and before there is a plot.
        QwtPlotCurve *operator[](int slot) const;
        const_iterator begin() const { return const_iterator(this, 0); }
        const_iterator end() const { return const_iterator(this, MaxCurves); }

    private:
        const zq7260fp_plotWidget *m_plot = nullptr;
    };

    // Axes, titles, legend, canvas, grid and zoomer as the panel shows them before any
    // acquisition; automatic replot on.
    explicit zq7260fp_plotWidget(QWidget *parent = nullptr);

    Curves curves() const { return Curves(this); }
    // The zoomer of the canvas; replaced at a completion that rescales (zoomerCreated()).
    QwtPlotZoomer *zoomer() const { return m_zoomer; }
    // The legend of this plot's items, in the strip, which owns it.
    zq7260fp_plotLegend *stripLegend() const { return m_legend; }

    // The plot emptied at the start of an acquisition.
    void removeCurves();
    // The plot filled at its completion with the record's scans per channel. With rescale the
    // axes scale to the new data and a new zoomer takes that view as its base; without, the
    // scales, the zoomer and its history stay as they are.
    // The curves show each channel scaled into its unit (the record's scales), and the left axis
    // is titled with the units of the curves.
    void updatePlot(const zq7260fp_daqRecord &record, bool rescale);
    // The channels' scaling changed: the acquisition shown, if any, is shown anew with it, its
    // axes rescaled when they scale automatically.
    void setScales(const zq7260fp_channelScales &scales);

    // The strip's height from now on: the height of this many entries (at least one).
    void setLegendRoom(int entries);
    // The strip's height in a plot of this size, in the plot's pixels: what the legend needs for
    // the entries made room for at that width, at most a third of the height; 0 without a legend.
    int stripHeightFor(const QSize &size);

    void updateLayout() override;
    // Those of the plot's own layout, and the strip below.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A zoomer was made on the canvas (the old one, if any, is gone).
    void zoomerCreated(QwtPlotZoomer *zoomer);
    // The curves of record have been made, before the replot that autoscales them.
    void curvesCreated(const zq7260fp_daqRecord &record);

private:
    void setupAxes();
    void setupLegend();
    void setupCanvas();
    void createZoomer();
    void setBottomAxis(const zq7260fp_daqRecord &record);
    const QVector<double> &xValues(const zq7260fp_daqRecord &record);
    void addCurves(const zq7260fp_daqRecord &record);
    void setLeftAxis(const zq7260fp_daqRecord &record);

    // Of a fixed size and with a layout of its own, the strip keeps the legend's changes from
    // the plot: a legend in a widget without a layout asks it for a new layout at every change
    // of its entries.
    QWidget *m_strip;
    zq7260fp_plotLegend *m_legend = nullptr;
    int m_room = 1;
    QwtPlotZoomer *m_zoomer = nullptr;
    // The curve objects, one per list position, kept attached from their first use on (hidden,
    // and out of use, while their slot is empty), so that an acquisition does not build curves
    // and legend entries anew.
    zq7260fp_plotCurve *m_curvePool[MaxCurves] = {};
    // The x values the curves share, and what they were computed for: the next acquisition of
    // the same scans and timing shares them too, without computing or allocating them again.
    QVector<double> m_x;
    // The acquisition shown, in volts, while curves show it.
    zq7260fp_daqRecord m_shown;
    bool m_showing = false;
    bool m_xTime = false;
    double m_xInterval = 0.0;
};

#endif // PLOT_ZQ7260FP_PLOTWIDGET_H
