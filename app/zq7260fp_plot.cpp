// The plot of the last acquisition: one curve per selected channel, titled with the channel's name
// and coloured by its position in the list, against seconds (internal clock) or samples.
//
// What a completion costs is one canvas paint and the paints of the new legend entries: the legend
// sits in a strip of its own, so its entries do not resize the canvas; curves and entries are
// kept from one acquisition to the next; the curves share the acquisition's own buffer instead of
// copying it, and draw at most four points per pixel column.
#include "zq7260fp.h"

#include "zq7260fp_plotTools.h"
#include "zq7260fp_plotCurve.h"
#include "zq7260fp_plotLegend.h"
#include "zq7260fp_plotWidget.h"

#include <qwt_legend_data.h>
#include <qwt_plot.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_zoomer.h>
#include <qwt_text.h>

#include <QFont>
#include <QPen>
#include <QPushButton>
#include <QStringList>

#include <algorithm>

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
    plotWidget = new zq7260fp_plotWidget; // the panel's layout adopts it
    plot = plotWidget;
    setupAxes();
    plot->setAutoReplot(true);
    setupLegend();

    std::fill(std::begin(curves), std::end(curves), nullptr);
    std::fill(std::begin(curvePool), std::end(curvePool), nullptr);
    zoomer = nullptr;
    // Nothing is attached yet, so a replot would leave the scales' ranges where they are; the
    // first one comes when the window is shown.
    createZoomer(false);

    setupCanvas();
}

void zq7260fp_App::setupAxes()
{
    const QFont scaleFont(QStringLiteral("courier"), 8);
    plot->setAxisFont(QwtPlot::yLeft, scaleFont);
    plot->setAxisFont(QwtPlot::xBottom, scaleFont);
    plot->setAxisTitle(QwtPlot::yLeft, axisTitle(tr("Volts")));
    plot->setAxisTitle(QwtPlot::xBottom, axisTitle(tr("Seconds")));
    plot->setAxisMaxMajor(QwtPlot::xBottom, 5);
}

// Below the canvas, in a strip as high as the entries of the last acquisition need. The items
// are checkable: an item is checked while its curve is shown (the plot tools).
void zq7260fp_App::setupLegend()
{
    QStringList titles;
    for (int id = 0; id < zq7260fp_daqRecord::MaxChannels; ++id)
        titles.append(zq7260fp_daqRecord::channelName(id));
    stripLegend = new zq7260fp_plotLegend(titles);
    stripLegend->setFrameStyle(QFrame::Box | QFrame::Sunken);
    stripLegend->setDefaultItemMode(QwtLegendData::Checkable);
    plotWidget->setStripLegend(stripLegend);
    legend = stripLegend;
}

void zq7260fp_App::setupCanvas()
{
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

// The curves of an acquisition stay attached to the plot, for the next acquisitions: hidden,
// without points and without their legend entries, they are not seen and take no part in the
// automatic scales. Their slots are empty, as the slots of deleted curves would be.
void zq7260fp_App::removeCurves()
{
    // One replot and one legend layout for all of them rather than one per curve.
    const bool autoReplot = plot->autoReplot();
    plot->setAutoReplot(false);
    stripLegend->setBatched(true);
    bool removed = false;
    for (int k = 0; k < MaxCurves; ++k) {
        if (!curves[k])
            continue;
        zq7260fp_plotCurve *curve = curvePool[k]; // the one in the slot
        curve->setVisible(false);
        curve->setInUse(false);
        curve->clearPoints(); // lets go of the acquisition's buffer
        stripLegend->setEntriesShown(plot->itemToInfo(curve), false);
        curves[k] = nullptr;
        removed = true;
    }
    stripLegend->setBatched(false);
    plot->setAutoReplot(autoReplot);
    if (removed && autoReplot)
        plot->replot();
}

void zq7260fp_App::updatePlot(const zq7260fp_daqRecord &record)
{
    // The whole update is drawn by one replot at its end, not by one per change.
    const bool autoReplot = plot->autoReplot();
    plot->setAutoReplot(false);
    removeCurves();

    setBottomAxis(record);
    // The legend's strip changes only when an acquisition needs another number of rows.
    plotWidget->setLegendRoom(record.channelCount());
    stripLegend->setBatched(true);
    addCurves(record);
    stripLegend->setBatched(false);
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

void zq7260fp_App::setBottomAxis(const zq7260fp_daqRecord &record)
{
    // The plot lays itself out at every title set, changed or not.
    const QString title = record.timeAxis() ? tr("Seconds") : tr("Samples");
    if (plot->axisTitle(QwtPlot::xBottom).text() != title)
        plot->setAxisTitle(QwtPlot::xBottom, axisTitle(title));
}

// Seconds or samples, once for all curves, and kept for the next acquisitions that have the
// same.
const QVector<double> &zq7260fp_App::xValues(const zq7260fp_daqRecord &record)
{
    const int scans = record.hasData() ? record.scans : 0;
    const bool time = record.timeAxis();
    if (plotX.size() == scans && plotXTime == time && (!time || plotXInterval == record.scanInterval))
        return plotX;
    plotX = QVector<double>(scans); // curves that still hold the old values keep them
    for (int i = 0; i < scans; ++i)
        plotX[i] = record.x(i);
    plotXTime = time;
    plotXInterval = record.scanInterval;
    return plotX;
}

// One curve per list position, titled with its channel and coloured by its position. Curves are
// attached in position order when first needed, so the legend lists them by position, which is
// by channel id.
void zq7260fp_App::addCurves(const zq7260fp_daqRecord &record)
{
    const int count = std::clamp(record.channelCount(), 0, int(MaxCurves));
    const QVector<double> &x = xValues(record);
    const int scans = x.size();
    for (int k = 0; k < count; ++k) {
        if (!curvePool[k]) {
            curvePool[k] = new zq7260fp_plotCurve;
            curvePool[k]->setVisible(false);
            curvePool[k]->attach(plot); // the plot owns it from here
        }
        zq7260fp_plotCurve *curve = curvePool[k];
        curve->setTitle(zq7260fp_daqRecord::channelName(record.channels[k])); // the legend hears of changes only
        curve->setPen(curveColours[k], 0.0, Qt::SolidLine);
        if (scans > 0)
            curve->setPoints(x, record.values, k * scans, scans); // the record's buffer, shared
        else
            curve->clearPoints();
        curve->setInUse(true);
        curve->setVisible(true);
        stripLegend->setEntriesShown(plot->itemToInfo(curve), true);
        curves[k] = curve;
    }
}

void zq7260fp_App::asSlot(bool asOn)
{
    plot->setAxisAutoScale(QwtPlot::xBottom, asOn);
    plot->setAxisAutoScale(QwtPlot::yLeft, asOn);
}
