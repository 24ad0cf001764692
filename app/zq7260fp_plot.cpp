// The plot of the last acquisition: one curve per selected channel, titled with the channel's name
// and coloured by its position in the list, against seconds (internal clock) or samples.
#include "zq7260fp.h"

#include "zq7260fp_plot_tools.h"

#include <qwt_legend.h>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_zoomer.h>
#include <qwt_text.h>

#include <QFont>
#include <QPen>
#include <QPushButton>

#include <algorithm>
#include <vector>

const QColor zq7260fp_App::curveColours[MaxCurves] = {
    QColor(Qt::blue),
    QColor(Qt::magenta),
    QColor(Qt::yellow),
    QColor(Qt::red),
    QColor(Qt::cyan),
    QColor(Qt::green),
    QColor(Qt::darkRed),
    QColor(Qt::darkGreen),
    QColor(Qt::darkBlue),
    QColor(Qt::darkCyan),
    QColor(Qt::darkMagenta),
    QColor(Qt::darkYellow),
    QColor(Qt::white),
    QColor(Qt::blue).lighter(150),
    QColor(Qt::green).lighter(150),
    QColor(Qt::red).lighter(150),
    QColor(Qt::cyan).lighter(150),
    QColor(Qt::magenta).lighter(150),
    QColor(Qt::yellow).lighter(150),
    QColor(Qt::red).lighter(175),
    QColor(Qt::green).lighter(175),
    QColor(Qt::blue).lighter(175),
    QColor(Qt::cyan).lighter(175),
    QColor(Qt::magenta).lighter(175),
    QColor(Qt::yellow).lighter(175),
    QColor(Qt::white),
};

namespace {

QwtText axisTitle(const QString &text)
{
    QwtText title(text);
    title.setFont(QFont(QStringLiteral("arial"), 10, QFont::Bold));
    return title;
}

} // namespace

void zq7260fp_App::setupPlot()
{
    plot = new QwtPlot; // the panel's layout adopts it

    const QFont scaleFont(QStringLiteral("courier"), 8);
    plot->setAxisFont(QwtPlot::yLeft, scaleFont);
    plot->setAxisFont(QwtPlot::xBottom, scaleFont);
    plot->setAxisTitle(QwtPlot::yLeft, axisTitle(tr("Volts")));
    plot->setAxisTitle(QwtPlot::xBottom, axisTitle(tr("Seconds")));
    plot->setAxisMaxMajor(QwtPlot::xBottom, 5);
    plot->setAutoReplot(true);

    // The items are checkable: an item is checked while its curve is shown (the plot tools).
    legend = new QwtLegend;
    legend->setFrameStyle(QFrame::Box | QFrame::Sunken);
    legend->setDefaultItemMode(QwtLegendData::Checkable);
    plot->insertLegend(legend, QwtPlot::BottomLegend);

    std::fill(std::begin(curves), std::end(curves), nullptr);
    zoomer = nullptr;
    // Nothing is attached yet, so a replot would leave the scales' ranges where they are; the
    // first one comes when the window is shown.
    createZoomer(false);

    plot->setCanvasBackground(QBrush(QColor(Qt::darkGray).darker(120)));

    auto *grid = new QwtPlotGrid;
    grid->enableXMin(true);
    const QColor major = QColor(Qt::darkGray).darker(200);
    grid->setMajorPen(major, 0.0, Qt::DotLine);
    grid->setMinorPen(major.darker(200), 0.0, Qt::DotLine);
    grid->attach(plot);
}

// A zoomer takes the scales it finds as its zoom base, so it is built anew whenever the
// automatic scales have moved to new data. doReplot lets it bring the scales up to date first.
void zq7260fp_App::createZoomer(bool doReplot)
{
    delete zoomer;
    zoomer = new QwtPlotZoomer(QwtPlot::xBottom, QwtPlot::yLeft, plot->canvas(), doReplot);
    zoomer->setRubberBandPen(QPen(Qt::white));
    zoomer->setTrackerPen(QPen(Qt::white));
    if (plotTools)
        plotTools->zoomerCreated(zoomer);
}

void zq7260fp_App::removeCurves()
{
    // One replot for all of them rather than one per curve.
    const bool autoReplot = plot->autoReplot();
    plot->setAutoReplot(false);
    bool removed = false;
    for (QwtPlotCurve *&curve : curves) {
        removed = removed || curve;
        delete curve; // detaches it from the plot and the legend
        curve = nullptr;
    }
    plot->setAutoReplot(autoReplot);
    if (removed && autoReplot)
        plot->replot();
}

void zq7260fp_App::updatePlot(const zq7260fp_daqRecord &record)
{
    const int count = std::clamp(record.channelCount(), 0, int(MaxCurves));
    const int scans = record.hasData() ? record.scans : 0;

    // The whole update is drawn by one replot at its end, not by one per change.
    const bool autoReplot = plot->autoReplot();
    plot->setAutoReplot(false);
    removeCurves();

    plot->setAxisTitle(QwtPlot::xBottom, axisTitle(record.timeAxis() ? tr("Seconds") : tr("Samples")));
    std::vector<double> x(size_t(scans), 0.0);
    for (int i = 0; i < scans; ++i)
        x[size_t(i)] = record.x(i);

    for (int k = 0; k < count; ++k) {
        curves[k] = new QwtPlotCurve(zq7260fp_daqRecord::channelName(record.channels[k]));
        curves[k]->setPen(curveColours[k], 0.0, Qt::SolidLine);
        curves[k]->attach(plot);
        if (scans > 0)
            curves[k]->setSamples(x.data(), record.channelValues(k), scans); // copies the points
    }
    // Hidden channels stay hidden, so that the automatic scales below fit the visible curves.
    if (plotTools)
        plotTools->curvesCreated(record);

    const bool rescale = autoscaleButton->isChecked();
    if (rescale) {
        plot->setAxisAutoScale(QwtPlot::xBottom, true);
        plot->setAxisAutoScale(QwtPlot::yLeft, true);
    }
    plot->setAutoReplot(autoReplot);
    plot->replot();
    // With the switch on, the zoom base of a new zoomer is the automatic view of the new data;
    // with it off, the zoomer and its history stay as they are.
    if (rescale)
        createZoomer(false);
}

void zq7260fp_App::asSlot(bool asOn)
{
    plot->setAxisAutoScale(QwtPlot::xBottom, asOn);
    plot->setAxisAutoScale(QwtPlot::yLeft, asOn);
}
