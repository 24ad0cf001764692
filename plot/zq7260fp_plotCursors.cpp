/*
 * Keeps up to two markers on scans of the current record and turns canvas presses into placing or
 * dragging them. A press accepted by the event filter starts the base picker's drag; its append
 * and move callbacks convert the pointer position to an x value, snap it to a scan and refresh
 * both markers. A cursor's state is its scan index, -1 when unset, and its x value is looked up in
 * the stored record each time. Swapping the record therefore has to read the old x values first.
 */
#include "zq7260fp_plotCursors.h"

#include "zq7260fp_plotFormat.h"
#include "zq7260fp_withoutReplot.h"

#include <qwt_plot.h>
#include <qwt_picker_machine.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_map.h>
#include <qwt_scale_widget.h>
#include <qwt_text.h>

#include <QBrush>
#include <QColor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPen>
#include <QWidget>

#include <cmath>

namespace {

const QColor CursorColour(255, 200, 0);

} // namespace

zq7260fp_plotCursors::zq7260fp_plotCursors(QwtPlot *plot)
    : QwtPlotPicker(QwtPlot::xBottom, QwtPlot::yLeft, QwtPicker::NoRubberBand, QwtPicker::AlwaysOff, plot->canvas())
    , m_canvasCursor(plot->canvas()->cursor())
{
    // This machine begins and appends a point on the press, moves it with the mouse and ends on
    // release, so a single click already places a cursor.
    setStateMachine(new QwtPickerDragPointMachine);
    // Return would start a keyboard selection beside the zoomer's, and the arrow keys would move
    // the mouse pointer once more for every picker of the canvas.
    for (int key : {KeySelect1, KeySelect2, KeyLeft, KeyRight, KeyUp, KeyDown})
        setKeyPattern(KeyPatternCode(key), Qt::Key_unknown);

    for (int c = 0; c < Count; ++c) {
        auto *marker = new QwtPlotMarker;
        marker->setLineStyle(QwtPlotMarker::VLine);
        marker->setLinePen(CursorColour, 0.0, Qt::DashLine);
        // Cursors never widen the automatic scales.
        marker->setItemAttribute(QwtPlotItem::AutoScale, false);
        marker->setVisible(false);
        marker->attach(plot); // owned by the plot; curves are deleted at a start, markers stay
        m_markers[c] = marker;
    }
    // A zoom or a new scale can carry a line across the middle of the canvas, so the label sides
    // are chosen again.
    connect(plot->axisWidget(QwtPlot::xBottom), &QwtScaleWidget::scaleDivChanged, this,
            &zq7260fp_plotCursors::alignLabels);
    alignLabels();
}

// Cursor 1's label at the top, cursor 2's at the bottom, so that they do not cover each other;
// each on the side of its line where the canvas has more room.
void zq7260fp_plotCursors::alignLabels()
{
    const QwtScaleMap map = plot()->canvasMap(QwtPlot::xBottom);
    const double middle = (map.p1() + map.p2()) / 2;
    zq7260fp_withoutReplot(plot(), [&] {
        for (int c = 0; c < Count; ++c) {
            // The sides are compared in pixels: on a canvas running from 0 to 600, a line at 450
            // gets its label on the left, one at 200 on the right.
            const Qt::Alignment side = isSet(c) && map.transform(x(c)) > middle ? Qt::AlignLeft : Qt::AlignRight;
            const Qt::Alignment alignment = side | (c == 0 ? Qt::AlignTop : Qt::AlignBottom);
            if (m_markers[c]->labelAlignment() != alignment)
                m_markers[c]->setLabelAlignment(alignment);
        }
    });
}

bool zq7260fp_plotCursors::isSet(int cursor) const
{
    // An index out of range counts as not set, which lets the accessors below take any number.
    return cursor >= 0 && cursor < Count && m_scans[cursor] >= 0;
}

int zq7260fp_plotCursors::scan(int cursor) const
{
    return isSet(cursor) ? m_scans[cursor] : -1;
}

// Returns 0.0 for an unset cursor, which is also a valid position, so check isSet() first.
double zq7260fp_plotCursors::x(int cursor) const
{
    return isSet(cursor) ? m_record.x(m_scans[cursor]) : 0.0;
}

const QwtPlotMarker *zq7260fp_plotCursors::marker(int cursor) const
{
    return cursor >= 0 && cursor < Count ? m_markers[cursor] : nullptr;
}

QString zq7260fp_plotCursors::positionText(int cursor) const
{
    if (!isSet(cursor))
        return QString();
    if (!m_record.timeAxis())
        return tr("n%1 = %2").arg(cursor + 1).arg(m_scans[cursor]);
    return tr("t%1 = %2").arg(cursor + 1).arg(zq7260fp_plotFormat::significant(x(cursor), tr("s")));
}

int zq7260fp_plotCursors::nearestScan(double x) const
{
    const int scans = m_record.hasData() ? m_record.scans : 0;
    if (scans <= 0 || !std::isfinite(x))
        return -1;
    double position = x;
    // Without a positive scan interval there is nothing to divide by, and every x falls on scan 0.
    if (m_record.timeAxis())
        position = m_record.scanInterval > 0.0 ? x / m_record.scanInterval : 0.0;
    // Bounded while still a double, so a huge x cannot overflow the int. With 5 scans, position
    // 2.6 gives 3 and position 40 gives 4.
    return int(qBound(0.0, std::round(position), double(scans - 1)));
}

void zq7260fp_plotCursors::place(int cursor, double x)
{
    if (cursor < 0 || cursor >= Count)
        return;
    const int scan = nearestScan(x);
    // Pointer moves within one scan end here, without a replot or a signal.
    if (scan < 0 || scan == m_scans[cursor])
        return;
    m_scans[cursor] = scan;
    updateMarkers();
    emit cursorsChanged();
}

void zq7260fp_plotCursors::removeCursors()
{
    if (!isSet(0) && !isSet(1))
        return;
    m_scans[0] = m_scans[1] = -1;
    updateMarkers();
    emit cursorsChanged();
}

void zq7260fp_plotCursors::setRecord(const zq7260fp_daqRecord &record)
{
    const bool sameAxis = record.timeAxis() == m_record.timeAxis();
    // x() reads m_record, so the old positions must be taken before the new record replaces it.
    double wanted[Count];
    for (int c = 0; c < Count; ++c)
        wanted[c] = x(c);
    const bool wasSet[Count] = {isSet(0), isSet(1)};
    m_record = record;
    const int scans = record.hasData() ? record.scans : 0;
    // Half a scan either side of the first and the last still belongs to them.
    const double halfStep = record.timeAxis() ? record.scanInterval / 2 : 0.5;
    for (int c = 0; c < Count; ++c) {
        m_scans[c] = -1;
        if (!wasSet[c] || !sameAxis || scans <= 0)
            continue;
        // With five scans from 0 to 0.8 s at 0.2 s, the limit is 0.9 s: a cursor at 0.85 s moves
        // to the last scan, one at 1.0 s goes.
        if (wanted[c] >= record.x(0) - halfStep && wanted[c] <= record.x(scans - 1) + halfStep)
            m_scans[c] = nearestScan(wanted[c]);
    }
    updateMarkers();
}

void zq7260fp_plotCursors::updateMarkers()
{
    zq7260fp_withoutReplot(plot(), [&] {
        for (int c = 0; c < Count; ++c) {
            QwtPlotMarker *marker = m_markers[c];
            marker->setVisible(isSet(c));
            if (!isSet(c))
                continue;
            marker->setXValue(x(c));
            QString label = tr("%1: %2").arg(c + 1).arg(positionText(c));
            // Only cursor 2's label carries the difference, negative when it stands left of cursor
            // 1. Moving cursor 1 changes it too, hence both labels are rebuilt each time.
            if (c == 1 && bothSet() && m_record.timeAxis())
                label +=
                    tr(", %1t = %2").arg(QChar(0x0394)).arg(zq7260fp_plotFormat::significant(x(1) - x(0), tr("s")));
            else if (c == 1 && bothSet())
                label += tr(", %1n = %2").arg(QChar(0x0394)).arg(m_scans[1] - m_scans[0]);
            QwtText text(label);
            text.setColor(CursorColour);
            text.setBackgroundBrush(QBrush(QColor(0, 0, 0, 170)));
            marker->setLabel(text);
        }
        alignLabels();
    });
    // One replot after both markers are up to date.
    if (plot()->autoReplot())
        plot()->replot();
}

int zq7260fp_plotCursors::cursorNear(int pixelX) const
{
    const QwtScaleMap map = plot()->canvasMap(QwtPlot::xBottom);
    int nearest = -1;
    // The half pixel allows for lines at fractional positions.
    double best = GrabDistance + 0.5;
    for (int c = 0; c < Count; ++c) {
        if (!isSet(c))
            continue;
        const double d = std::fabs(map.transform(x(c)) - pixelX);
        // On a tie the later cursor wins, so with both on one scan a plain press takes cursor 2.
        if (d <= best) {
            best = d;
            nearest = c;
        }
    }
    return nearest;
}

int zq7260fp_plotCursors::cursorForPress(const QMouseEvent &event) const
{
    if (event.button() != Qt::LeftButton || !m_record.hasData())
        return -1;
    // Modifiers must match exactly: Shift and Ctrl together take no cursor. With one of them the
    // press counts anywhere on the canvas, without a modifier only near a line.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & Qt::KeyboardModifierMask;
    if (modifiers == Qt::ShiftModifier)
        return 0;
    if (modifiers == Qt::ControlModifier)
        return 1;
    if (modifiers == Qt::NoModifier)
        return cursorNear(event.pos().x());
    return -1;
}

bool zq7260fp_plotCursors::eventFilter(QObject *object, QEvent *event)
{
    QWidget *canvas = parentWidget();
    if (object == canvas && event->type() == QEvent::MouseButtonPress) {
        auto *press = static_cast<QMouseEvent *>(event);
        const int cursor = cursorForPress(*press);
        if (cursor < 0)
            return false; // the zoomer's
        // A picker that saw the press before this one (a zoomer made later) gives it up, as on
        // its abort key.
        for (QwtPicker *picker : canvas->findChildren<QwtPicker *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (picker != this && picker->isActive()) {
                QKeyEvent abort(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                picker->eventFilter(canvas, &abort);
            }
        }
        // Set before the base class sees the press, because its filter calls append() at once, and
        // that needs to know which cursor to move.
        m_dragged = cursor;
        // The state machine starts only on a press matching this pattern, so it is set to whatever
        // button and modifiers were just accepted.
        setMousePattern(MouseSelect1, press->button(), press->modifiers() & Qt::KeyboardModifierMask);
        QwtPlotPicker::eventFilter(object, event);
        // Consumes the press, so filters installed earlier and the canvas itself do not act on it.
        return true;
    }
    // During a drag the pointer shape stays as it is, even when the pointer runs ahead of the
    // line.
    if (object == canvas && event->type() == QEvent::MouseMove && !isActive())
        updatePointerShape(static_cast<QMouseEvent *>(event)->pos());
    return QwtPlotPicker::eventFilter(object, event);
}

void zq7260fp_plotCursors::updatePointerShape(const QPoint &pos)
{
    const bool grab = cursorNear(pos.x()) >= 0;
    // The shape is set only when it changes, not at every mouse move.
    if (grab == m_grabShape)
        return;
    m_grabShape = grab;
    if (grab)
        parentWidget()->setCursor(Qt::SizeHorCursor);
    else
        parentWidget()->setCursor(m_canvasCursor);
}

void zq7260fp_plotCursors::dragTo(const QPoint &pos)
{
    // The pixel is converted with the current scales, and place() snaps it to a scan, so positions
    // beyond the data stop at the first or last one.
    if (m_dragged >= 0)
        place(m_dragged, invTransform(pos).x());
}

void zq7260fp_plotCursors::append(const QPoint &pos)
{
    QwtPlotPicker::append(pos);
    dragTo(pos);
}

void zq7260fp_plotCursors::move(const QPoint &pos)
{
    QwtPlotPicker::move(pos);
    dragTo(pos);
}

bool zq7260fp_plotCursors::end(bool ok)
{
    const bool accepted = QwtPlotPicker::end(ok);
    // Cleared whether or not the selection was accepted; the cursor stays where the drag left it.
    m_dragged = -1;
    return accepted;
}
