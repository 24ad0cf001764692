#include "zq7260fp_referenceCurves.h"

#include "zq7260fp_channelScale.h"
#include "zq7260fp_plotCurve.h"
#include "zq7260fp_plotWidget.h"
#include "zq7260fp_withoutReplot.h"

#include <qwt_plot.h>

#include <QPen>

namespace {

// A kept curve of the plot's kind that no tool takes for a curve of the acquisition shown.
class ReferenceCurve : public zq7260fp_plotCurve
{
public:
    using zq7260fp_plotCurve::zq7260fp_plotCurve;
    int rtti() const override { return zq7260fp_referenceCurves::Rtti; }
};

} // namespace

zq7260fp_referenceCurves::zq7260fp_referenceCurves(QwtPlot *plot, QObject *parent)
    : QObject(parent)
    , m_plot(plot)
{ }

// The plot owns the attached curves: they go with it, or stay with it.
zq7260fp_referenceCurves::~zq7260fp_referenceCurves() = default;

void zq7260fp_referenceCurves::setReference(const zq7260fp_daqRecord &reference)
{
    m_reference = reference;
    const int scans = m_reference.hasData() ? m_reference.scans : 0;
    m_x = QVector<double>(scans);
    for (int i = 0; i < scans; ++i)
        m_x[i] = m_reference.x(i);
    rebuild();
}

void zq7260fp_referenceCurves::clear()
{
    setReference(zq7260fp_daqRecord());
}

void zq7260fp_referenceCurves::shownChanged(const zq7260fp_daqRecord &shown)
{
    // Only the channels and their scaling matter for the pairs; the scans stay with the record
    // the plot holds.
    if (shown.channels == m_shown.channels && shown.scales == m_shown.scales)
        return;
    m_shown.channels = shown.channels;
    m_shown.scales = shown.scales;
    rebuild();
}

void zq7260fp_referenceCurves::setHiddenChannels(const QSet<int> &hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    rebuild();
}

int zq7260fp_referenceCurves::pairedPosition(const zq7260fp_daqRecord &shown, int channel)
{
    const QString name = zq7260fp_daqRecord::channelName(channel);
    for (int k = 0; k < shown.channelCount(); ++k) {
        if (zq7260fp_daqRecord::channelName(shown.channels.at(k)) == name)
            return k;
    }
    return -1;
}

QColor zq7260fp_referenceCurves::dimmed(const QColor &colour)
{
    QColor dim = colour;
    dim.setAlpha(110);
    return dim;
}

QList<QwtPlotCurve *> zq7260fp_referenceCurves::curves() const
{
    QList<QwtPlotCurve *> list;
    for (zq7260fp_plotCurve *curve : m_curves)
        list.append(curve);
    return list;
}

void zq7260fp_referenceCurves::rebuild()
{
    if (!m_plot || (m_curves.isEmpty() && !hasReference()))
        return;
    zq7260fp_withoutReplot(m_plot, [&] {
        for (zq7260fp_plotCurve *curve : qAsConst(m_curves)) {
            curve->detach();
            delete curve;
        }
        m_curves.clear();
        const int scans = m_x.size();
        for (int r = 0; r < m_reference.channelCount(); ++r) {
            const int channel = m_reference.channels.at(r);
            const int k = pairedPosition(m_shown, channel);
            if (k < 0 || k >= zq7260fp_plotWidget::MaxCurves)
                continue;
            auto *curve = new ReferenceCurve(zq7260fp_daqRecord::channelName(channel));
            curve->setItemAttribute(QwtPlotItem::Legend, false);
            curve->setItemAttribute(QwtPlotItem::AutoScale, false);
            curve->setZ(Z);
            curve->setPen(dimmed(zq7260fp_plotWidget::curveColours[k]), 0.0, Qt::SolidLine);
            // The reference holds volts; it is drawn in the unit of the channel it pairs with.
            const zq7260fp_channelScale scale = m_shown.scales.of(m_shown.channels.at(k));
            if (scans > 0 && scale.isIdentity()) {
                curve->setPoints(m_x, m_reference.values, r * scans, scans);
            } else if (scans > 0) {
                QVector<double> scaled(scans);
                const double *volts = m_reference.channelValues(r);
                for (int i = 0; i < scans; ++i)
                    scaled[i] = scale.apply(volts[i]);
                curve->setPoints(m_x, scaled, 0, scans);
            }
            curve->setVisible(!m_hidden.contains(m_shown.channels.at(k)));
            curve->attach(m_plot); // the plot owns it while attached
            m_curves.append(curve);
        }
    });
    // Within a change of the plot that replots at its end, that replot draws them.
    if (m_plot->autoReplot())
        m_plot->replot();
}
