// The spectrum view's plot: each shown channel's magnitude spectrum of a zq7260fp_fftAnalysis, in
// dBV or V RMS against Hz from 0 to the Nyquist frequency of the scan interval, with a marker on
// each channel's highest peak and its frequency and amplitude beside it, the curves titled and
// coloured as in the time plot, a legend below whose items show or hide the channels, and a zoomer whose tracker reads
// Hz and the scale's unit under the mouse. Without a spectrum the canvas says why (showMessage()). The curves draw as
// the time plot's do, at most four points per pixel column (zq7260fp_plotCurve).
//
// The curves read the analysis's bins where they are, without a copy, against the frequencies of
// the bins, which they share: after every add() to the analysis, showSpectrum() is called again
// before the next paint.
#ifndef PLOT_ZQ7260FP_FFTPLOT_H
#define PLOT_ZQ7260FP_FFTPLOT_H

#include <qwt_plot.h>

#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QVector>

class QwtLegend;
class QwtPlotCurve;
class QwtPlotMarker;
class QwtPlotTextLabel;
class QwtPlotZoomer;
class zq7260fp_fftAnalysis;

class zq7260fp_fftPlot : public QwtPlot
{
    Q_OBJECT

public:
    static constexpr int MaxCurves = 26; // one per entry of the selected-channel list
    // How far below the highest bin shown the dBV axis reaches at most: the transform's rounding
    // lies some 300 dB down, and would squeeze every signal into the top of the canvas.
    static constexpr double DbvRange = 200.0;

    explicit zq7260fp_fftPlot(QWidget *parent = nullptr);
    ~zq7260fp_fftPlot() override;

    // Shows the spectrum of analysis, whose channel k is the channel id channels[k]; the curves
    // of hidden channels are hidden. With rescale the axes fit the spectrum (0 Hz to the Nyquist
    // frequency) and the zoomer takes that view as its base; without, a zoom stays as it is.
    void showSpectrum(const zq7260fp_fftAnalysis *analysis, const QVector<int> &channels, bool rescale);
    // Hides the curves, and says text in the middle of the canvas: why there is no spectrum.
    void showMessage(const QString &text);
    // The text shown instead of a spectrum; empty while a spectrum is shown.
    QString message() const;
    void setHiddenChannels(const QSet<int> &hidden);
    // The legend below the canvas; an item is checked while its channel is shown, and a click on it
    // asks for the channel to be shown or hidden (channelVisibilityRequested()).
    QwtLegend *spectrumLegend() const { return m_legend; }

    // The curve and peak marker of list position k; null outside the positions shown.
    QwtPlotCurve *curve(int k) const;
    QwtPlotMarker *peakMarker(int k) const;
    // The channel ids of the list shown.
    const QVector<int> &channels() const { return m_channels; }
    QwtPlotZoomer *zoomer() const { return m_zoomer; }

    // What the readout shows at a point of the plot: "1.2345 kHz, -20.12 dBV".
    QString readoutText(const QPointF &point) const;
    // The text beside a peak, made when its marker is drawn: "50.000 Hz\n-3.01 dBV".
    QString peakText(int k) const;

    // Where a peak's label goes in the drawing under way: where it wants to be, or below the labels
    // already drawn that it would cover.
    QRectF placePeakLabel(const QRectF &wanted) const;

signals:
    // The user checked or unchecked a channel's legend item.
    void channelVisibilityRequested(int channel, bool visible);

protected:
    void drawItems(QPainter *painter, const QRectF &canvasRect,
                   const QwtScaleMap maps[QwtPlot::axisCnt]) const override;

private:
    void applyVisibility();
    void syncLegendItem(int k);

    const zq7260fp_fftAnalysis *m_analysis = nullptr;
    QVector<int> m_channels;
    QSet<int> m_hidden;
    QwtPlotCurve *m_curves[MaxCurves] = {};
    QwtPlotMarker *m_markers[MaxCurves] = {};
    QwtPlotTextLabel *m_message;
    QwtLegend *m_legend;
    mutable QVector<QRectF> m_labelRects; // the peaks' labels of the drawing under way
    QVector<double> m_frequencies;        // of the bins shown, which the curves share
    double m_binWidth = 0.0;
    QwtPlotZoomer *m_zoomer;
};

#endif // PLOT_ZQ7260FP_FFTPLOT_H
