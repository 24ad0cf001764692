/*
 * Draws the spectra of up to MaxCurves channels, with a peak marker for each and a readout under
 * the mouse. A slot k stands for the same channel in m_channels, m_curves, m_markers and the
 * analysis. showSpectrum() keeps a pointer to the analysis and hands the curves its arrays, and
 * applyVisibility() then settles which curves, markers and legend entries show. Peak and readout
 * texts are read from the analysis while painting, so it must stay alive, with its bins in place,
 * until the next showSpectrum() or showMessage().
 */
#include "zq7260fp_fftPlot.h"

#include "zq7260fp_daqRecord.h"
#include "zq7260fp_fftAnalysis.h"
#include "zq7260fp_plotCanvas.h"
#include "zq7260fp_plotCurve.h"
#include "zq7260fp_plotFormat.h"
#include "zq7260fp_plotWidget.h"

#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_marker.h>
#include <qwt_plot_textlabel.h>
#include <qwt_plot_zoomer.h>
#include <qwt_point_data.h>
#include <qwt_symbol.h>
#include <qwt_text.h>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

QwtText titleText(const QString &text)
{
    QwtText title(text);
    title.setFont(QFont(QStringLiteral("arial"), 10, QFont::Bold));
    return title;
}

// One channel's bins as the analysis holds them, without a copy: as arrays, which the curve
// reads directly (zq7260fp_plotCurve), against the plot's frequencies. The bounding rectangle runs
// from 0 Hz to the Nyquist frequency, and in dBV at most DbvRange below the highest bin; it is
// computed when the plot first asks for it.
class SpectrumData : public QwtCPointerData
{
public:
    SpectrumData(const double *frequencies, const double *values, size_t size, double nyquist, bool dbv)
        : QwtCPointerData(frequencies, values, size)
        , m_nyquist(nyquist)
        , m_dbv(dbv)
    {
        // A negative width marks the bounds as not computed yet; boundingRect() replaces it at the
        // first request.
        d_boundingRect = QRectF(0.0, 0.0, -1.0, -1.0);
    }

    QRectF boundingRect() const override
    {
        if (d_boundingRect.width() < 0.0)
            d_boundingRect = computeBounds();
        return d_boundingRect;
    }

private:
    QRectF computeBounds() const
    {
        const size_t n = size();
        // Without bins there is no v[0] to start from. The negative width also makes the plot
        // leave this curve out when it scales its axes.
        if (n == 0)
            return QRectF(0.0, 0.0, -1.0, -1.0);
        const double *v = yData();
        double low = v[0], high = v[0];
        for (size_t i = 1; i < n; ++i) {
            low = v[i] < low ? v[i] : low;
            high = v[i] > high ? v[i] : high;
        }
        // The limit keeps near-empty bins from stretching the dBV axis: with bins from -310 to -3
        // and a DbvRange of, say, 200, low becomes max(-310, -203) = -203. In volts the axis
        // starts at 0.
        low = m_dbv ? std::max(low, high - zq7260fp_fftPlot::DbvRange) : 0.0;
        return QRectF(0.0, low, m_nyquist, high - low);
    }

    double m_nyquist;
    bool m_dbv;
};

// The zoomer whose tracker is the readout: the frequency and the amplitude under the mouse.
class SpectrumZoomer : public QwtPlotZoomer
{
public:
    SpectrumZoomer(const zq7260fp_fftPlot *plot, QWidget *canvas)
        : QwtPlotZoomer(QwtPlot::xBottom, QwtPlot::yLeft, canvas, false)
        , m_plot(plot)
    {
        setTrackerMode(QwtPicker::AlwaysOn);
    }

protected:
    QwtText trackerTextF(const QPointF &pos) const override
    {
        QwtText text(m_plot->readoutText(pos));
        text.setColor(Qt::white);
        return text;
    }

private:
    const zq7260fp_fftPlot *m_plot;
};

// A channel's peak: a diamond in the channel's colour, with its frequency and amplitude beside it.
// The text is made when the marker is drawn, not at every acquisition.
class PeakMarker : public QwtPlotMarker
{
public:
    PeakMarker(const zq7260fp_fftPlot *plot, int slot)
        : m_plot(plot)
        , m_slot(slot)
        , m_font(QStringLiteral("courier"), 8)
    {
        const QColor colour = zq7260fp_plotWidget::curveColours[slot];
        setSymbol(new QwtSymbol(QwtSymbol::Diamond, QBrush(colour), QPen(Qt::white, 0.0), QSize(9, 9)));
        // Above the curves, below the message, which has 100.
        setZ(50.0);
    }

protected:
    // Above and to the right of the diamond, or where the canvas leaves room for it.
    void drawLabel(QPainter *painter, const QRectF &canvasRect, const QPointF &pos) const override
    {
        const QString text = m_plot->peakText(m_slot);
        if (text.isEmpty())
            return;
        // Plain text in the painter's own calls: the library's rich-text check and layout cost
        // more than the drawing.
        const QFontMetricsF metrics(m_font, painter->device());
        const QSizeF size = metrics.size(0, text);
        const double gap = 6.0;
        // Painter coordinates grow downwards, so subtracting the height puts the text above the
        // peak. For a 60 x 20 text at a peak at (395, 4) on a canvas 400 wide, the rectangle
        // starts at (401, -22); it passes the right and the top edge, so it flips to end at x =
        // 389 and to start at y = 10.
        QRectF rect(QPointF(pos.x() + gap, pos.y() - gap - size.height()), size);
        if (rect.right() > canvasRect.right())
            rect.moveRight(pos.x() - gap);
        if (rect.top() < canvasRect.top())
            rect.moveTop(pos.y() + gap);
        painter->save();
        painter->setFont(m_font);
        painter->setPen(zq7260fp_plotWidget::curveColours[m_slot]);
        painter->drawText(m_plot->placePeakLabel(rect), Qt::AlignLeft | Qt::AlignTop, text);
        painter->restore();
    }

private:
    const zq7260fp_fftPlot *m_plot;
    int m_slot;
    QFont m_font;
};

} // namespace

zq7260fp_fftPlot::zq7260fp_fftPlot(QWidget *parent)
    : QwtPlot(parent)
    , m_message(new QwtPlotTextLabel)
{
    // Comes before the background and the zoomer, which both work on the canvas that is set at the
    // time.
    setCanvas(new zq7260fp_plotCanvas(this));
    const QFont scaleFont(QStringLiteral("courier"), 8);
    setAxisFont(QwtPlot::yLeft, scaleFont);
    setAxisFont(QwtPlot::xBottom, scaleFont);
    setAxisTitle(QwtPlot::yLeft, titleText(zq7260fp_fftAnalysis::scaleName(zq7260fp_fftAnalysis::Scale::DBV)));
    setAxisTitle(QwtPlot::xBottom, titleText(tr("Hz")));
    setAxisMaxMajor(QwtPlot::xBottom, 5);
    setAxisScale(QwtPlot::xBottom, 0.0, 1.0);
    setAxisScale(QwtPlot::yLeft, -200.0, 20.0);

    m_legend = new QwtLegend;
    m_legend->setFrameStyle(QFrame::Box | QFrame::Sunken);
    m_legend->setDefaultItemMode(QwtLegendData::Checkable);
    insertLegend(m_legend, QwtPlot::BottomLegend);
    // A click has already toggled the label, but the curve changes only if the receiver of the
    // request calls setHiddenChannels(). Syncing afterwards puts the label back when it did not.
    connect(m_legend, &QwtLegend::checked, this, [this](const QVariant &itemInfo, bool on, int) {
        const QwtPlotItem *item = infoToItem(itemInfo);
        for (int k = 0; k < m_channels.size(); ++k) {
            if (item && item == m_curves[k]) {
                emit channelVisibilityRequested(m_channels[k], on);
                syncLegendItem(k); // as the channel is now, whatever became of the request
            }
        }
    });
    // An item made anew (a new acquisition's list) shows its curve's state.
    connect(this, &QwtPlot::legendDataChanged, this, [this](const QVariant &itemInfo) {
        // insertLegend() has connected the legend to this signal earlier, and slots run in the
        // order of connection, so the new label exists by now.
        for (int k = 0; k < m_channels.size(); ++k) {
            if (infoToItem(itemInfo) == m_curves[k])
                syncLegendItem(k);
        }
    });

    setCanvasBackground(QBrush(QColor(Qt::darkGray).darker(120)));
    auto *grid = new QwtPlotGrid;
    grid->enableXMin(true);
    const QColor major = QColor(Qt::darkGray).darker(200);
    grid->setMajorPen(major, 0.0, Qt::DotLine);
    grid->setMinorPen(major.darker(200), 0.0, Qt::DotLine);
    grid->attach(this);

    m_message->setZ(100.0);
    m_message->attach(this);

    m_zoomer = new SpectrumZoomer(this, canvas());
    m_zoomer->setRubberBandPen(QPen(Qt::white));
    m_zoomer->setTrackerPen(QPen(Qt::white));
    // Switched on last, so that the setup above does not replot; from here on a changed item or
    // axis does.
    setAutoReplot(true);
}

// The library's destructor detaches the items, which signals their legend data: the connections
// to this plot's own members go first.
zq7260fp_fftPlot::~zq7260fp_fftPlot()
{
    disconnect(this, nullptr, this, nullptr);
    // The line above covers the signals this plot sends to itself; the click handler hangs on a
    // signal of the legend. Both handlers use members that are gone when the base destructor runs.
    m_legend->disconnect(this);
}

void zq7260fp_fftPlot::showSpectrum(const zq7260fp_fftAnalysis *analysis, const QVector<int> &channels, bool rescale)
{
    // Off while curves, markers and axes change one by one, so that nothing is painted from a
    // half-updated state; the caller's setting is restored below.
    const bool replots = autoReplot();
    setAutoReplot(false);
    m_analysis = analysis;
    m_channels = channels.mid(0, MaxCurves);
    m_message->setText(QwtText());
    const QString unit = zq7260fp_fftAnalysis::scaleName(analysis->settings().scale);
    const bool dbv = analysis->settings().scale == zq7260fp_fftAnalysis::Scale::DBV;
    // The frequencies depend on the bin count and width alone, so they are kept while both stay
    // the same. A resize may move the array, which is harmless because the loop below gives every
    // existing curve new data before the replot.
    if (m_frequencies.size() != analysis->binCount() || m_binWidth != analysis->binWidth()) {
        m_binWidth = analysis->binWidth();
        m_frequencies.resize(analysis->binCount());
        for (int i = 0; i < m_frequencies.size(); ++i)
            m_frequencies[i] = analysis->frequency(i);
    }
    if (axisTitle(QwtPlot::yLeft).text() != unit)
        setAxisTitle(QwtPlot::yLeft, titleText(unit));
    for (int k = 0; k < MaxCurves; ++k) {
        const bool used = k < m_channels.size();
        // Skips just the slots that never had a curve. One that is merely unused now goes on to
        // get empty data, since its old data points into arrays that may no longer exist.
        if (!used && !m_curves[k])
            continue;
        if (!m_curves[k]) {
            auto *curve = new zq7260fp_plotCurve;
            curve->setInUse(true);
            // Stored before attach(), which signals legend data: the handler from the constructor
            // finds the curve through this array.
            m_curves[k] = curve;
            m_curves[k]->setPen(zq7260fp_plotWidget::curveColours[k], 0.0, Qt::SolidLine);
            m_curves[k]->setRenderHint(QwtPlotItem::RenderAntialiased, false);

            m_curves[k]->attach(this);
            m_markers[k] = new PeakMarker(this, k);
            m_markers[k]->attach(this);
        }
        // A channel without a valid spectrum gets no points but keeps its slot and its legend
        // entry.
        const bool valid = used && analysis->isValid(k);
        m_curves[k]->setData(new SpectrumData(m_frequencies.constData(), valid ? analysis->values(k) : nullptr,
                                              valid ? size_t(analysis->binCount()) : 0, analysis->nyquist(), dbv));
        if (used) {
            const QString title = zq7260fp_daqRecord::channelName(m_channels[k]);
            if (m_curves[k]->title().text() != title)
                m_curves[k]->setTitle(title);
            const zq7260fp_fftAnalysis::Peak peak = analysis->peak(k);
            // Without a valid peak the marker stays where it was; applyVisibility() hides it.
            if (peak.valid)
                m_markers[k]->setValue(peak.frequency, peak.value(analysis->settings().scale));
        }
        m_curves[k]->itemChanged();
    }
    applyVisibility();
    if (rescale) {
        const double nyquist = analysis->nyquist();
        // A Nyquist frequency of 0 would give an axis of no width, so 0 to 1 is used instead.
        setAxisScale(QwtPlot::xBottom, 0.0, nyquist > 0.0 ? nyquist : 1.0);
        setAxisAutoScale(QwtPlot::yLeft, true);
    }
    setAutoReplot(replots);
    replot(); // brings the axes up to date, once
    // Must follow the replot, which works out the automatic scale: the zoomer takes the axes as
    // they are now for its base and drops the earlier zoom steps. The argument false avoids a
    // second replot.
    if (rescale)
        m_zoomer->setZoomBase(false);
}

void zq7260fp_fftPlot::showMessage(const QString &text)
{
    QwtText message(text);
    message.setColor(Qt::white);
    message.setFont(QFont(QStringLiteral("arial"), 11, QFont::Bold));
    message.setRenderFlags(Qt::AlignCenter | Qt::TextWordWrap);
    message.setBackgroundBrush(QBrush(QColor(Qt::darkGray).darker(160)));
    const bool replots = autoReplot();
    setAutoReplot(false);
    m_message->setText(message);
    // With the pointer cleared here and the curves emptied below, nothing refers to the analysis
    // any more and the caller may delete it.
    m_analysis = nullptr;
    m_channels.clear();
    for (int k = 0; k < MaxCurves; ++k) {
        if (!m_curves[k])
            continue;
        m_curves[k]->setData(new SpectrumData(nullptr, nullptr, 0, 0.0, true));
        m_curves[k]->itemChanged();
    }
    applyVisibility();
    setAutoReplot(replots);
    replot();
}

QString zq7260fp_fftPlot::message() const
{
    return m_message->text().text();
}

void zq7260fp_fftPlot::setHiddenChannels(const QSet<int> &hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    applyVisibility();
}

void zq7260fp_fftPlot::applyVisibility()
{
    // A used slot has a legend entry even when hidden, so that it can be switched on again; the
    // marker needs a shown curve and a valid peak. With channels 3 and 7 and 7 hidden, slot 0 is
    // drawn, slot 1 has just an unchecked entry, and a curve left in slot 2 loses its entry.
    for (int k = 0; k < MaxCurves; ++k) {
        if (!m_curves[k])
            continue;
        const bool used = k < m_channels.size();
        const bool shown = used && !m_hidden.contains(m_channels[k]);
        if (m_curves[k]->testItemAttribute(QwtPlotItem::Legend) != used)
            m_curves[k]->setItemAttribute(QwtPlotItem::Legend, used);
        if (m_curves[k]->isVisible() != shown) {
            m_curves[k]->setVisible(shown);
            syncLegendItem(k);
        }
        const bool marked = shown && m_analysis && m_analysis->peak(k).valid;
        if (m_markers[k]->isVisible() != marked)
            m_markers[k]->setVisible(marked);
    }
}

void zq7260fp_fftPlot::syncLegendItem(int k)
{
    if (!m_curves[k])
        return;
    // setChecked() on a legend label sends no checked signal, so this does not come back as a new
    // request.
    for (QWidget *widget : m_legend->legendWidgets(itemToInfo(m_curves[k]))) {
        if (auto *label = qobject_cast<QwtLegendLabel *>(widget))
            label->setChecked(m_curves[k]->isVisible());
    }
}

void zq7260fp_fftPlot::drawItems(QPainter *painter, const QRectF &canvasRect,
                                 const QwtScaleMap maps[QwtPlot::axisCnt]) const
{
    // The rectangles count for one painting pass. Left over from the last one, they would push the
    // labels further down at each repaint.
    m_labelRects.clear();
    QwtPlot::drawItems(painter, canvasRect, maps);
}

QRectF zq7260fp_fftPlot::placePeakLabel(const QRectF &wanted) const
{
    // Moves the label down until a full pass over the placed ones finds no overlap, since a move
    // can run into one checked before. With labels at 5 to 25 and 26 to 46, one 20 high wanted at
    // 10 goes to 26, then to 47. It ends because each move goes down past a label for good.
    QRectF rect = wanted;
    for (bool moved = true; moved;) {
        moved = false;
        for (const QRectF &taken : qAsConst(m_labelRects)) {
            if (taken.intersects(rect)) {
                rect.moveTop(taken.bottom() + 1.0);
                moved = true;
            }
        }
    }
    m_labelRects.append(rect);
    return rect;
}

QwtPlotCurve *zq7260fp_fftPlot::curve(int k) const
{
    // A slot beyond the present channels gives null, even if a curve from an earlier, longer list
    // still exists there.
    return k >= 0 && k < m_channels.size() ? m_curves[k] : nullptr;
}

QwtPlotMarker *zq7260fp_fftPlot::peakMarker(int k) const
{
    return k >= 0 && k < m_channels.size() ? m_markers[k] : nullptr;
}

QString zq7260fp_fftPlot::readoutText(const QPointF &point) const
{
    const zq7260fp_fftAnalysis::Scale scale =
        m_analysis ? m_analysis->settings().scale : zq7260fp_fftAnalysis::Scale::DBV;
    const QString frequency = zq7260fp_plotFormat::significant(point.x(), tr("Hz"));
    if (scale == zq7260fp_fftAnalysis::Scale::DBV)
        return tr("%1, %2 dBV").arg(frequency, QString::number(point.y(), 'f', 2));
    return tr("%1, %2 RMS").arg(frequency, zq7260fp_plotFormat::significant(point.y(), QStringLiteral("V")));
}

QString zq7260fp_fftPlot::peakText(int k) const
{
    // An empty text tells PeakMarker::drawLabel() to draw nothing and to reserve no place.
    if (!m_analysis || k < 0 || k >= m_channels.size())
        return QString();
    const zq7260fp_fftAnalysis::Peak peak = m_analysis->peak(k);
    if (!peak.valid)
        return QString();
    const QString frequency = zq7260fp_plotFormat::significant(peak.frequency, tr("Hz"), 6);
    if (m_analysis->settings().scale == zq7260fp_fftAnalysis::Scale::DBV)
        return tr("%1\n%2 dBV").arg(frequency, QString::number(peak.dbv, 'f', 2));
    return tr("%1\n%2 RMS").arg(frequency, zq7260fp_plotFormat::significant(peak.rms, QStringLiteral("V")));
}
