// Two vertical cursors on the plot, each on a scan of the last acquisition: Shift+click places
// (or moves) cursor 1, Ctrl+click cursor 2, and a press on a cursor line drags it. The picker
// takes only those presses; every other one is left to the zoomer's rubber band.
#ifndef PLOT_ZQ7260FP_PLOTCURSORS_H
#define PLOT_ZQ7260FP_PLOTCURSORS_H

#include "zq7260fp_daqRecord.h"

#include <qwt_plot_picker.h>

#include <QCursor>

class QwtPlot;
class QwtPlotMarker;

class zq7260fp_plotCursors : public QwtPlotPicker
{
    Q_OBJECT

public:
    static constexpr int Count = 2;
    // Pixels either side of a cursor line within which a press drags it.
    static constexpr int GrabDistance = 4;

    explicit zq7260fp_plotCursors(QwtPlot *plot);

    // The acquisition the cursors stand on. A cursor stays while its x value lies within the
    // new record's scans on the same kind of axis, moved to the nearest of them; otherwise it
    // goes. Emits nothing: whoever hands in a record recomputes what depends on it.
    void setRecord(const zq7260fp_daqRecord &record);
    const zq7260fp_daqRecord &record() const { return m_record; }

    bool isSet(int cursor) const;
    bool bothSet() const { return isSet(0) && isSet(1); }
    // The scan a cursor stands on, -1 when it is not set, and its x value (seconds or sample).
    int scan(int cursor) const;
    double x(int cursor) const;
    // A cursor's text: "t1 = 1.0240 ms" (or "n1 = 10").
    QString positionText(int cursor) const;

    // Places (or moves) a cursor on the scan nearest x; nothing without scans.
    void place(int cursor, double x);
    const QwtPlotMarker *marker(int cursor) const;

public slots:
    void removeCursors();

signals:
    // A cursor was placed, moved to another scan or removed.
    void cursorsChanged();

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
    void append(const QPoint &pos) override;
    void move(const QPoint &pos) override;
    bool end(bool ok = true) override;

private:
    // The cursor a press takes (0 or 1), or -1 when the press is not the cursors'.
    int cursorForPress(const QMouseEvent &event) const;
    int cursorNear(int pixelX) const;
    int nearestScan(double x) const;
    void dragTo(const QPoint &pos);
    void updateMarkers();
    void alignLabels();
    void updatePointerShape(const QPoint &pos);

    zq7260fp_daqRecord m_record;
    QwtPlotMarker *m_markers[Count];
    int m_scans[Count] = {-1, -1};
    int m_dragged = -1;
    bool m_grabShape = false;
    QCursor m_canvasCursor;
};

#endif // PLOT_ZQ7260FP_PLOTCURSORS_H
