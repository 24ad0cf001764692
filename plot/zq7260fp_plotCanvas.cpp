#include "zq7260fp_plotCanvas.h"

#include <qwt_plot.h>

#include <QPaintEvent>
#include <QPainter>

zq7260fp_plotCanvas::zq7260fp_plotCanvas(QwtPlot *plot)
    : QwtPlotCanvas(plot)
    , m_mark(1, 1)
{ }

void zq7260fp_plotCanvas::drawBorder(QPainter *painter)
{
    painter->save();
    painter->setClipRect(rect(), Qt::IntersectClip);
    QwtPlotCanvas::drawBorder(painter);
    painter->restore();
}

// The library's own case of a backing store that it fills with the canvas's plain background.
bool zq7260fp_plotCanvas::drawsOwnStore() const
{
    const QBrush background =
        autoFillBackground() ? palette().brush(backgroundRole()) : palette().brush(QPalette::Window);
    return testPaintAttribute(BackingStore) && backingStore() && !testAttribute(Qt::WA_StyledBackground)
           && borderRadius() <= 0.0 && devicePixelRatioF() == 1.0 && background.style() == Qt::SolidPattern
           && background.isOpaque() && !size().isEmpty();
}

// As the library paints its backing store, into the image instead.
void zq7260fp_plotCanvas::paintEvent(QPaintEvent *event)
{
    if (!drawsOwnStore()) {
        QwtPlotCanvas::paintEvent(event);
        return;
    }
    // The library empties its store to have the canvas drawn anew (a replot).
    auto *libraryStore = const_cast<QPixmap *>(backingStore());
    if (m_store.size() != size() || libraryStore->cacheKey() != m_mark.cacheKey()) {
        if (m_store.size() != size())
            m_store = QImage(size(), QImage::Format_RGB32);
        const QBrush background =
            autoFillBackground() ? palette().brush(backgroundRole()) : palette().brush(QPalette::Window);
        m_store.fill(background.color());
        QPainter store(&m_store);
        // The items clipped to the contents, as the library draws them without a background.
        store.save();
        store.setClipRect(contentsRect(), Qt::IntersectClip);
        if (plot())
            plot()->drawCanvas(&store);
        store.restore();
        if (frameWidth() > 0)
            drawBorder(&store);
        store.end();
        *libraryStore = m_mark;
    }
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawImage(0, 0, m_store);
    if (hasFocus() && focusIndicator() == CanvasFocusIndicator)
        drawFocusIndicator(&painter);
}
