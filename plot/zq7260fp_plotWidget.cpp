#include "zq7260fp_plotWidget.h"

#include "zq7260fp_plotCanvas.h"
#include "zq7260fp_plotLegend.h"

#include <QVBoxLayout>

#include <algorithm>

zq7260fp_plotWidget::zq7260fp_plotWidget(QWidget *parent)
    : QwtPlot(parent), m_strip(new QWidget(this))
{
    setCanvas(new zq7260fp_plotCanvas(this));
    auto *stripLayout = new QVBoxLayout(m_strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
}

void zq7260fp_plotWidget::setStripLegend(zq7260fp_plotLegend *legend)
{
    m_legend = legend;
    m_strip->layout()->addWidget(legend);
    connect(this, &QwtPlot::legendDataChanged, legend, &QwtLegend::updateLegend);
    updateLegend(); // the items attached so far
    updateLayout();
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
