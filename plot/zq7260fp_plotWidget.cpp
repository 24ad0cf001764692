// What a completion costs is one canvas paint and the paints of the new legend entries: the legend
// sits in a strip of its own, so its entries do not resize the canvas; curves and entries are
// kept from one acquisition to the next; the curves share the acquisition's own buffer instead of
// copying it, and draw at most four points per pixel column.
#include "zq7260fp_plotWidget.h"

#include "zq7260fp_plotCanvas.h"
#include "zq7260fp_plotCurve.h"
#include "zq7260fp_plotLegend.h"
#include "zq7260fp_daqRecord.h"
#include "zq7260fp_withoutReplot.h"

#include <qwt_legend_data.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_zoomer.h>
#include <qwt_text.h>

#include <QFont>
#include <QPen>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

const QColor zq7260fp_plotWidget::curveColours[MaxCurves] = {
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

// An axis title as the plot shows it.
QwtText titleText(const QString &text)
{
    QwtText title(text);
    title.setFont(QFont(QStringLiteral("arial"), 10, QFont::Bold));
    return title;
}

} // namespace

zq7260fp_plotWidget::zq7260fp_plotWidget(QWidget *parent)
    : QwtPlot(parent)
    , m_strip(new QWidget(this))
{
    setCanvas(new zq7260fp_plotCanvas(this));
    auto *stripLayout = new QVBoxLayout(m_strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);

    setupAxes();
    setAutoReplot(true);
    setupLegend();
    createZoomer();
    setupCanvas();
}

QwtPlotCurve *zq7260fp_plotWidget::Curves::operator[](int slot) const
{
    if (!m_plot || slot < 0 || slot >= MaxCurves)
        return nullptr;
    zq7260fp_plotCurve *curve = m_plot->m_curvePool[slot];
    return curve && curve->isInUse() ? curve : nullptr;
}

void zq7260fp_plotWidget::setupAxes()
{
    const QFont scaleFont(QStringLiteral("courier"), 8);
    setAxisFont(QwtPlot::yLeft, scaleFont);
    setAxisFont(QwtPlot::xBottom, scaleFont);
    setAxisTitle(QwtPlot::yLeft, titleText(tr("Volts")));
    setAxisTitle(QwtPlot::xBottom, titleText(tr("Seconds")));
    setAxisMaxMajor(QwtPlot::xBottom, 5);
}

// Below the canvas, in a strip as high as the entries of the last acquisition need. The items
// are checkable: an item is checked while its curve is shown (the plot tools).
void zq7260fp_plotWidget::setupLegend()
{
    QStringList titles;
    for (int id = 0; id < zq7260fp_daqRecord::MaxChannels; ++id)
        titles.append(zq7260fp_daqRecord::channelName(id));
    m_legend = new zq7260fp_plotLegend(titles);
    m_legend->setFrameStyle(QFrame::Box | QFrame::Sunken);
    m_legend->setDefaultItemMode(QwtLegendData::Checkable);
    m_strip->layout()->addWidget(m_legend);
    connect(this, &QwtPlot::legendDataChanged, m_legend, &QwtLegend::updateLegend);
    updateLegend(); // the items attached so far
    updateLayout();
}

void zq7260fp_plotWidget::setupCanvas()
{
    setCanvasBackground(QBrush(QColor(Qt::darkGray).darker(120)));

    auto *grid = new QwtPlotGrid;
    grid->enableXMin(true);
    const QColor major = QColor(Qt::darkGray).darker(200);
    grid->setMajorPen(major, 0.0, Qt::DotLine);
    grid->setMinorPen(major.darker(200), 0.0, Qt::DotLine);
    grid->attach(this);
}

// A zoomer takes the scales it finds as its zoom base, so it is built anew whenever the
// automatic scales have moved to new data. It is made after the replot that brought them up to
// date (before the first one, nothing is attached yet and the scales stay where they are; the
// first replot comes when the window is shown), so it does not replot itself.
void zq7260fp_plotWidget::createZoomer()
{
    delete m_zoomer;
    m_zoomer = new QwtPlotZoomer(QwtPlot::xBottom, QwtPlot::yLeft, canvas(), false);
    m_zoomer->setRubberBandPen(QPen(Qt::white));
    m_zoomer->setTrackerPen(QPen(Qt::white));
    emit zoomerCreated(m_zoomer);
}

// The curves of an acquisition stay attached to the plot, for the next acquisitions: hidden,
// without points and without their legend entries, they are not seen and take no part in the
// automatic scales. Their slots are empty, as the slots of deleted curves would be.
void zq7260fp_plotWidget::removeCurves()
{
    m_showing = false;
    m_shown = zq7260fp_daqRecord();
    // One replot and one legend layout for all of them rather than one per curve.
    const bool autoReplot = this->autoReplot();
    bool removed = false;
    zq7260fp_withoutReplot(this, [&] {
        m_legend->setBatched(true);
        for (int k = 0; k < MaxCurves; ++k) {
            zq7260fp_plotCurve *curve = m_curvePool[k];
            if (!curve || !curve->isInUse()) // the slot is empty
                continue;
            curve->setVisible(false);
            curve->setInUse(false);
            curve->clearPoints(); // lets go of the acquisition's buffer
            m_legend->setEntriesShown(itemToInfo(curve), false);
            removed = true;
        }
        m_legend->setBatched(false);
    });
    if (removed && autoReplot)
        replot();
}

void zq7260fp_plotWidget::updatePlot(const zq7260fp_daqRecord &volts, bool rescale)
{
    // The curves, the cursors and the statistics take the values in the channels' units.
    const zq7260fp_daqRecord record = zq7260fp_channelScales::scaledRecord(volts);
    // The whole update is drawn by one replot at its end, not by one per change.
    zq7260fp_withoutReplot(this, [&] {
        removeCurves();
        m_shown = volts;
        m_showing = true;

        setBottomAxis(record);
        setLeftAxis(record);
        // The legend's strip changes only when an acquisition needs another number of rows.
        setLegendRoom(record.channelCount());
        m_legend->setBatched(true);
        addCurves(record);
        m_legend->setBatched(false);
        // Hidden channels stay hidden, so that the automatic scales below fit the visible curves.
        emit curvesCreated(record);

        if (rescale) {
            setAxisAutoScale(QwtPlot::xBottom, true);
            setAxisAutoScale(QwtPlot::yLeft, true);
        }
    });
    replot();
    // With the switch on, the zoom base of a new zoomer is the automatic view of the new data;
    // with it off, the zoomer and its history stay as they are.
    if (rescale)
        createZoomer();
}

void zq7260fp_plotWidget::setScales(const zq7260fp_channelScales &scales)
{
    if (!m_showing || m_shown.scales == scales)
        return;
    zq7260fp_daqRecord record = m_shown;
    record.scales = scales;
    updatePlot(record, axisAutoScale(QwtPlot::yLeft));
}

// "Volts" while every curve is in volts; otherwise the units of the curves, each once.
void zq7260fp_plotWidget::setLeftAxis(const zq7260fp_daqRecord &record)
{
    QStringList units = zq7260fp_channelScales::units(record);
    units.removeDuplicates();
    const QString title =
        units.isEmpty() || units == QStringList{QStringLiteral("V")} ? tr("Volts") : units.join(QStringLiteral(", "));
    if (axisTitle(QwtPlot::yLeft).text() != title)
        setAxisTitle(QwtPlot::yLeft, titleText(title));
}

void zq7260fp_plotWidget::setBottomAxis(const zq7260fp_daqRecord &record)
{
    // The plot lays itself out at every title set, changed or not.
    const QString title = record.timeAxis() ? tr("Seconds") : tr("Samples");
    if (axisTitle(QwtPlot::xBottom).text() != title)
        setAxisTitle(QwtPlot::xBottom, titleText(title));
}

// Seconds or samples, once for all curves, and kept for the next acquisitions that have the
// same.
const QVector<double> &zq7260fp_plotWidget::xValues(const zq7260fp_daqRecord &record)
{
    const int scans = record.hasData() ? record.scans : 0;
    const bool time = record.timeAxis();
    if (m_x.size() == scans && m_xTime == time && (!time || m_xInterval == record.scanInterval))
        return m_x;
    m_x = QVector<double>(scans); // curves that still hold the old values keep them
    for (int i = 0; i < scans; ++i)
        m_x[i] = record.x(i);
    m_xTime = time;
    m_xInterval = record.scanInterval;
    return m_x;
}

// One curve per list position, titled with its channel and coloured by its position. Curves are
// attached in position order when first needed, so the legend lists them by position, which is
// by channel id.
void zq7260fp_plotWidget::addCurves(const zq7260fp_daqRecord &record)
{
    const int count = std::clamp(record.channelCount(), 0, int(MaxCurves));
    const QVector<double> &x = xValues(record);
    const int scans = x.size();
    for (int k = 0; k < count; ++k) {
        if (!m_curvePool[k]) {
            m_curvePool[k] = new zq7260fp_plotCurve;
            m_curvePool[k]->setVisible(false);
            m_curvePool[k]->attach(this); // the plot owns it from here
        }
        zq7260fp_plotCurve *curve = m_curvePool[k];
        // Set only when changed (the legend hears of changes only): the library's setters build
        // a title and a pen to compare, which costs more at each completion than the compare.
        const QString title = zq7260fp_daqRecord::channelName(record.channels[k]);
        if (curve->title().text() != title)
            curve->setTitle(title);
        const QPen &pen = curve->pen();
        if (pen.color() != curveColours[k] || pen.widthF() != 0.0 || pen.style() != Qt::SolidLine)
            curve->setPen(curveColours[k], 0.0, Qt::SolidLine);
        if (scans > 0)
            curve->setPoints(x, record.values, k * scans, scans); // the record's buffer, shared
        else
            curve->clearPoints();
        curve->setInUse(true); // the curve of slot k from here
        curve->setVisible(true);
        // Checked as its curve is shown: the plot tools then touch only the entries of channels
        // the user hid, instead of checking every entry again after it came back unchecked.
        m_legend->setEntriesShown(itemToInfo(curve), true, true);
    }
}

void zq7260fp_plotWidget::setLegendRoom(int entries)
{
    m_room = std::max(1, entries);
    if (m_legend && stripHeightFor(size()) != m_strip->height())
        updateLayout();
}

int zq7260fp_plotWidget::stripHeightFor(const QSize &size)
{
    if (!m_legend)
        return 0;
    return std::max(0, std::min(m_legend->heightFor(m_room, size.width()), size.height() / 3));
}

void zq7260fp_plotWidget::updateLayout()
{
    if (m_legend) {
        // The plot's layout works in the contents rectangle, so the margin keeps the strip free.
        const int strip = stripHeightFor(size());
        if (contentsMargins().bottom() != strip)
            setContentsMargins(0, 0, 0, strip);
        m_strip->setFixedSize(width(), strip);
        m_strip->move(0, height() - strip);
    }
    QwtPlot::updateLayout();
}

QSize zq7260fp_plotWidget::sizeHint() const
{
    return QwtPlot::sizeHint() + QSize(0, m_strip->height());
}

QSize zq7260fp_plotWidget::minimumSizeHint() const
{
    return QwtPlot::minimumSizeHint() + QSize(0, m_strip->height());
}
