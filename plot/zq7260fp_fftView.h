// The switch between the plot's two views, "Time" and "Spectrum", and the spectrum view's
// settings beside it: the window, the scale (dBV or V RMS) and the averaging over repeated
// acquisitions (off, the last N acquisitions, or exponential). It keeps the spectrum
// (zq7260fp_fftAnalysis) of the last completed acquisition and shows it in its plot
// (zq7260fp_fftPlot) in place of the time plot.
//
// The spectrum is computed only while it is shown: an acquisition completed in the time view is
// transformed when the view is switched to the spectrum, and only the acquisitions shown enter
// the averages. The plot emptied at a start that does not continue a repeat begins the averages
// again, as does a new
// window, averaging, channel list, number of scans or scan interval. A new size never waits for
// FFTW to measure its plan (quick planning): the first spectra of a size run an estimated plan.
//
// The spectrum needs equally spaced scans: only with the clock divider as the input trigger.
// With any other trigger, or without scans, the canvas says why there is none.
#ifndef PLOT_ZQ7260FP_FFTVIEW_H
#define PLOT_ZQ7260FP_FFTVIEW_H

#include "zq7260fp_daqRecord.h"
#include "zq7260fp_fftAnalysis.h"
#include "zq7260fp_fftPlot.h"

#include <qwt_plot.h>

#include <QAbstractButton>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

class zq7260fp_fftView : public QWidget
{
    Q_OBJECT

public:
    // timePlot: the plot of the time view, hidden while the spectrum is shown. autoscaleSwitch:
    // while it is on, every spectrum shown rescales the axes to it. The view is the row of the
    // switch, with the window and the scale while the spectrum is shown; the spectrum's area (the
    // averaging above the spectrum's plot) is made without a parent, for the panel's layout to
    // adopt beside the time plot, whose place it takes.
    zq7260fp_fftView(QwtPlot *timePlot, QAbstractButton *autoscaleSwitch, QWidget *parent = nullptr);
    ~zq7260fp_fftView() override;

    QPushButton *timeButton;     // "Time"
    QPushButton *spectrumButton; // "Spectrum"
    QComboBox *windowBox;        // in zq7260fp_fftAnalysis::Window order
    QComboBox *scaleBox;         // "dBV", "V RMS"
    QComboBox *averagingBox;     // "Off", "N acquisitions", "Exponential"
    QSpinBox *countBox;          // N
    QDoubleSpinBox *weightBox;   // the exponential average's weight of a new acquisition
    QLabel *averagedLabel;       // "3 of 8 averaged"

    zq7260fp_fftPlot *spectrumPlot() const { return m_plot; }
    // The averaging's row above the spectrum's plot: what is shown in the time plot's place.
    QWidget *spectrumArea() const { return m_area; }
    bool isSpectrumShown() const { return m_shown; }
    // The plot of the view shown: what a picture or a print draws.
    QwtPlot *shownPlot() const;
    const zq7260fp_fftAnalysis &analysis() const { return m_analysis; }
    // Whether the spectrum plot shows a spectrum (it may say why there is none instead).
    bool hasSpectrum() const;

    // The spectrum of the last acquisition as a CSV file (zq7260fp_fftCsv): the shown
    // channels' values in the scale shown. Computed first when the time view is shown; false,
    // with the reason in *error, when there is no spectrum or the file cannot be written.
    bool saveCsv(const QString &path, QString *error);

public slots:
    void showSpectrumView(bool on);
    // The panel's acquisitions: the plot emptied at a start (unless a repeat goes on), which
    // begins the averages again, and filled at a completion.
    void clearSpectrum();
    void acquisitionCompleted(const zq7260fp_daqRecord &record);
    void setHiddenChannels(const QSet<int> &hidden);

signals:
    // The view shown changed: the spectrum (true) or the time plot.
    void viewChanged(bool spectrum);

private:
    void buildControls();
    zq7260fp_fftAnalysis::Settings settingsOfControls() const;
    void settingsChanged();
    // The count or the weight, as the averaging asks.
    void showAveragingControls();
    // Transforms the last acquisition when it has not been, and shows the spectrum or why there
    // is none.
    void computeSpectrum();
    void showAveraged();

    QPointer<QwtPlot> m_timePlot;
    QPointer<QAbstractButton> m_autoscaleSwitch;
    QPointer<QWidget> m_area; // deleted here while no layout has adopted it
    zq7260fp_fftPlot *m_plot; // in m_area
    QWidget *m_settings;
    zq7260fp_fftAnalysis m_analysis;
    zq7260fp_daqRecord m_record; // the last completed acquisition; shares its values
    bool m_hasRecord = false;
    bool m_pending = false; // m_record not yet transformed
    bool m_shown = false;
    QSet<int> m_hidden;
};

#endif // PLOT_ZQ7260FP_FFTVIEW_H
