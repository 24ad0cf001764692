// The view of the plot: the legend hides and shows curves (for the same channel in later
// acquisitions too) and the automatic scales fit the visible ones; the wheel zooms about the mouse
// and back to the same scales; the middle button pans, the right button still zooms out; zoom to
// fit; the context menu off the canvas and from the keyboard; the range before any acquisition.
#include "zqtest_plot.h"

#include "zqsim.h"
#include "zqtest.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_digitCtrl.h"
#include "zq7260fp_plotTools.h"
#include "zq7260fp_plotView.h"
#include "zq_resources.h"

#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_zoomer.h>
#include <qwt_scale_div.h>
#include <qwt_scale_widget.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>

#include <cmath>

namespace {

// Closes the next context menu, noting the entries it offered.
class MenuWatcher : public QObject
{
public:
    explicit MenuWatcher(QObject *parent = nullptr)
        : QObject(parent)
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (const QAction *action : menu->actions())
                entries.append(action->text());
            ++opened;
            menu->close();
        });
        m_timer.start();
    }
    int opened = 0;
    QStringList entries;

private:
    QTimer m_timer;
};

bool sameScales(const QRectF &a, const QRectF &b)
{
    const auto same = [](double x, double y, double range) { return std::fabs(x - y) <= 1e-9 * range; };
    return same(a.left(), b.left(), b.width()) && same(a.right(), b.right(), b.width())
           && same(a.top(), b.top(), b.height()) && same(a.bottom(), b.bottom(), b.height());
}

QByteArray describe(const QRectF &r)
{
    return QStringLiteral("x %1..%2, y %3..%4").arg(r.left()).arg(r.right()).arg(r.top()).arg(r.bottom()).toLatin1();
}

} // namespace

class tst_plotview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rangeBeforeTheFirstAcquisition();
    void realCardRange();
    void legendHidesAndShows();
    void hiddenSurvivesTheNextAcquisition();
    void autoscaleFitsTheVisibleCurves();
    void wheelZoomAboutTheMouse_data();
    void wheelZoomAboutTheMouse();
    void middleButtonPans();
    void rightButtonStillZoomsOut();
    void zoomToFit_data();
    void zoomToFit();
    void contextMenu();
    void timeAxisFitsTheData_data();
    void timeAxisFitsTheData();

private:
    zq7260_fc fc;
    std::unique_ptr<zqtest::TestPanel> panel;
};

void tst_plotview::initTestCase()
{
    zq_initResources();
    zq5500fp_setModelText(fc.modelText());
}

void tst_plotview::init()
{
    QVERIFY(zqtest::loadOneCard());
    panel = zqtest::openShownDemoPanel(&fc);
    QVERIFY(panel);
}

void tst_plotview::cleanup()
{
    panel.reset();
    zqsim::reset();
}

// The demo's 100 scans 0.1024 ms apart swing within 10 V: that is the view before any acquisition,
// not Qwt's 0 to 1000, and the zoomer's base.
void tst_plotview::rangeBeforeTheFirstAcquisition()
{
    QVERIFY(panel->plotCurves().isEmpty());
    const QwtScaleDiv &x = panel->plot->axisScaleDiv(QwtPlot::xBottom);
    const QwtScaleDiv &y = panel->plot->axisScaleDiv(QwtPlot::yLeft);
    QCOMPARE(x.lowerBound(), 0.0);
    QCOMPARE(x.upperBound(), 99 * 1.024e-4);
    QCOMPARE(y.lowerBound(), -10.0);
    QCOMPARE(y.upperBound(), 10.0);
    QVERIFY(panel->plot->axisAutoScale(QwtPlot::xBottom));
    QVERIFY(panel->plot->axisAutoScale(QwtPlot::yLeft));
    QCOMPARE(panel->zoomer->zoomBase(), QRectF(0.0, -10.0, 99 * 1.024e-4, 20.0));
    QCOMPARE(panel->zoomer->zoomRectIndex(), 0u);
    // A zoom to fit without curves keeps it.
    panel->plotTools->view()->zoomToFit();
    QCOMPARE(panel->plot->axisScaleDiv(QwtPlot::yLeft).upperBound(), 10.0);
}

void tst_plotview::realCardRange()
{
    panel.reset();
    QVERIFY(zqtest::loadOneCard());
    panel = zqtest::openPanel(&fc);
    QVERIFY(panel);
    const QwtScaleDiv &x = panel->plot->axisScaleDiv(QwtPlot::xBottom);
    const QwtScaleDiv &y = panel->plot->axisScaleDiv(QwtPlot::yLeft);
    QCOMPARE(x.lowerBound(), 0.0);
    QCOMPARE(x.upperBound(), 1.0);
    QCOMPARE(y.lowerBound(), -10.0);
    QCOMPARE(y.upperBound(), 10.0);
    QCOMPARE(panel->zoomer->zoomBase(), QRectF(0.0, -10.0, 1.0, 20.0));
}

void tst_plotview::legendHidesAndShows()
{
    QVERIFY(zqtest::setUp(panel.get(), {0, 2, 5}, 100));
    QVERIFY(zqtest::acquire(panel.get()));
    QwtPlotCurve *curve = zqtest::curveOf(panel.get(), 2);
    QVERIFY(curve);
    QwtLegendLabel *label = zqtest::legendLabel(panel.get(), curve);
    QVERIFY(label);
    QVERIFY(label->isChecked());
    QVERIFY(curve->isVisible());

    QSignalSpy hidden(panel->plotTools->view(), &zq7260fp_plotView::hiddenChannelsChanged);
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(hidden.count(), 1);
    QVERIFY(!curve->isVisible());
    QVERIFY(!label->isChecked());
    QVERIFY(label->isVisible()); // the item stays, to show the curve again
    QCOMPARE(panel->plotTools->view()->hiddenChannels(), QSet<int>{2});
    // The others are untouched.
    QVERIFY(zqtest::curveOf(panel.get(), 0)->isVisible());
    QVERIFY(zqtest::legendLabel(panel.get(), zqtest::curveOf(panel.get(), 0))->isChecked());

    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(hidden.count(), 2);
    QVERIFY(curve->isVisible());
    QVERIFY(label->isChecked());
    QVERIFY(panel->plotTools->view()->hiddenChannels().isEmpty());
}

// Hidden by channel id: Ch 3 stays hidden when it comes back at another position of the list,
// and a channel that is not in an acquisition keeps its state for the next one that has it.
void tst_plotview::hiddenSurvivesTheNextAcquisition()
{
    QVERIFY(zqtest::setUp(panel.get(), {0, 2, 5}, 100));
    QVERIFY(zqtest::acquire(panel.get()));
    QTest::mouseClick(zqtest::legendLabel(panel.get(), zqtest::curveOf(panel.get(), 2)), Qt::LeftButton);
    QVERIFY(zqtest::acquire(panel.get()));
    QwtPlotCurve *again = zqtest::curveOf(panel.get(), 2);
    QVERIFY(again);
    QVERIFY(!again->isVisible());
    QVERIFY(!zqtest::legendLabel(panel.get(), again)->isChecked());
    QVERIFY(zqtest::curveOf(panel.get(), 5)->isVisible());

    QVERIFY(zqtest::setUp(panel.get(), {0, 5}, 100));
    QVERIFY(zqtest::acquire(panel.get()));
    QVERIFY(!zqtest::curveOf(panel.get(), 2));
    QVERIFY(zqtest::setUp(panel.get(), {2, 3}, 100));
    QVERIFY(zqtest::acquire(panel.get()));
    QVERIFY(!zqtest::curveOf(panel.get(), 2)->isVisible());
    QVERIFY(zqtest::curveOf(panel.get(), 3)->isVisible());
    QCOMPARE(panel->plotCurves().first(), zqtest::curveOf(panel.get(), 2)); // now first in the list
}

// Ch 1 swings 10 V, Ch 2 5 V: with Ch 1 hidden the volts axis fits 5 V, now and after the next
// completion, and the zoomer's base follows.
void tst_plotview::autoscaleFitsTheVisibleCurves()
{
    QVERIFY(zqtest::setUp(panel.get(), {0, 1}, 100));
    QVERIFY(zqtest::acquire(panel.get()));
    QVERIFY(panel->plot->axisScaleDiv(QwtPlot::yLeft).upperBound() >= 10.0);
    QTest::mouseClick(zqtest::legendLabel(panel.get(), zqtest::curveOf(panel.get(), 0)), Qt::LeftButton);
    const double upper = panel->plot->axisScaleDiv(QwtPlot::yLeft).upperBound();
    QVERIFY2(upper >= 5.0 && upper < 10.0, qPrintable(QString::number(upper)));
    QCOMPARE(panel->zoomer->zoomBase(), zqtest::scaleRect(panel.get()));
    QCOMPARE(panel->zoomer->zoomRectIndex(), 0u);

    QVERIFY(zqtest::acquire(panel.get()));
    QCOMPARE(panel->plot->axisScaleDiv(QwtPlot::yLeft).upperBound(), upper);
    QCOMPARE(panel->zoomer->zoomBase(), zqtest::scaleRect(panel.get()));

    // With the switch off the axes stay where they are when a curve comes back.
    QTest::mouseClick(panel->autoscaleButton, Qt::LeftButton);
    QTest::mouseClick(zqtest::legendLabel(panel.get(), zqtest::curveOf(panel.get(), 0)), Qt::LeftButton);
    QCOMPARE(panel->plot->axisScaleDiv(QwtPlot::yLeft).upperBound(), upper);
}

void tst_plotview::wheelZoomAboutTheMouse_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("xZooms");
    QTest::addColumn<bool>("yZooms");
    QTest::newRow("both axes") << int(Qt::NoModifier) << true << true;
    QTest::newRow("Shift: time only") << int(Qt::ShiftModifier) << true << false;
    QTest::newRow("Ctrl: volts only") << int(Qt::ControlModifier) << false << true;
}

// Forward zooms in about the value under the mouse; as many steps back return to the same scales.
void tst_plotview::wheelZoomAboutTheMouse()
{
    QFETCH(int, modifiers);
    QFETCH(bool, xZooms);
    QFETCH(bool, yZooms);
    QVERIFY(zqtest::acquire(panel.get()));
    QwtPlot *plot = panel->plot;
    QWidget *canvas = plot->canvas();
    const QRectF before = zqtest::scaleRect(panel.get());
    const QPoint pos(canvas->width() / 3, canvas->height() / 4);
    const QPointF under = zqtest::plotPoint(plot, pos);
    const auto mods = Qt::KeyboardModifiers(modifiers);

    zqtest::turnWheel(canvas, pos, 120, mods);
    const QRectF zoomed = zqtest::scaleRect(panel.get());
    const double f = 0.8;
    QVERIFY(std::fabs(zoomed.width() - (xZooms ? before.width() * f : before.width())) <= 1e-9 * before.width());
    QVERIFY(std::fabs(zoomed.height() - (yZooms ? before.height() * f : before.height())) <= 1e-9 * before.height());
    // The value under the mouse stayed under it, on the axes that zoomed (the canvas may move a
    // little along the other one as the labels change width).
    const QPointF stillUnder = zqtest::plotPoint(plot, pos);
    if (xZooms)
        QVERIFY(std::fabs(stillUnder.x() - under.x()) <= 1e-6 * before.width());
    if (yZooms)
        QVERIFY(std::fabs(stillUnder.y() - under.y()) <= 1e-6 * before.height());

    zqtest::turnWheel(canvas, pos, 120, mods);
    zqtest::turnWheel(canvas, pos, -240, mods);
    QVERIFY2(sameScales(zqtest::scaleRect(panel.get()), before),
             describe(zqtest::scaleRect(panel.get())) + " against " + describe(before));
    // The rubber band's zoom stack knows nothing of it.
    QCOMPARE(panel->zoomer->zoomRectIndex(), 0u);
}

// The middle button pans and leaves the zoomer's stack alone (its default used it to zoom out).
void tst_plotview::middleButtonPans()
{
    QVERIFY(zqtest::acquire(panel.get()));
    QWidget *canvas = panel->plot->canvas();
    const QPoint centre = canvas->rect().center();
    zqtest::drag(canvas, Qt::LeftButton, centre - QPoint(80, 60), centre + QPoint(80, 60));
    QCOMPARE(panel->zoomer->zoomRectIndex(), 1u);
    const QRectF zoomed = zqtest::scaleRect(panel.get());
    const QPointF start = zqtest::plotPoint(panel->plot, centre);

    zqtest::drag(canvas, Qt::MiddleButton, centre, centre + QPoint(50, -20));
    QCOMPARE(panel->zoomer->zoomRectIndex(), 1u);
    const QRectF panned = zqtest::scaleRect(panel.get());
    QVERIFY(std::fabs(panned.width() - zoomed.width()) <= 1e-9 * zoomed.width());
    QVERIFY(std::fabs(panned.height() - zoomed.height()) <= 1e-9 * zoomed.height());
    // What was at the centre is now 50 pixels right and 20 up.
    const QPointF moved = zqtest::plotPoint(panel->plot, centre + QPoint(50, -20));
    const double xPixel = zoomed.width() / canvas->contentsRect().width();
    const double yPixel = zoomed.height() / canvas->contentsRect().height();
    QVERIFY2(std::fabs(moved.x() - start.x()) <= 2 * xPixel, describe(panned));
    QVERIFY2(std::fabs(moved.y() - start.y()) <= 2 * yPixel, describe(panned));
}

// The right button on the canvas zooms out to the base and opens no menu.
void tst_plotview::rightButtonStillZoomsOut()
{
    QVERIFY(zqtest::acquire(panel.get()));
    QWidget *canvas = panel->plot->canvas();
    const QRectF base = panel->zoomer->zoomBase();
    const QPoint centre = canvas->rect().center();
    zqtest::drag(canvas, Qt::LeftButton, centre - QPoint(80, 60), centre + QPoint(20, 10));
    zqtest::drag(canvas, Qt::LeftButton, centre - QPoint(40, 30), centre + QPoint(20, 10));
    QCOMPARE(panel->zoomer->zoomRectIndex(), 2u);
    MenuWatcher menus;
    QTest::mouseClick(canvas, Qt::RightButton, Qt::NoModifier, centre);
    QContextMenuEvent click(QContextMenuEvent::Mouse, centre, canvas->mapToGlobal(centre));
    QApplication::sendEvent(canvas, &click);
    QTest::qWait(30);
    QCOMPARE(menus.opened, 0);
    QCOMPARE(panel->zoomer->zoomRectIndex(), 0u);
    QCOMPARE(zqtest::scaleRect(panel.get()), base);
    // The middle button releases no zoom step either.
    zqtest::drag(canvas, Qt::LeftButton, centre - QPoint(80, 60), centre + QPoint(20, 10));
    QTest::mouseClick(canvas, Qt::MiddleButton, Qt::NoModifier, centre);
    QTest::mouseClick(canvas, Qt::MiddleButton, Qt::ShiftModifier, centre);
    QCOMPARE(panel->zoomer->zoomRectIndex(), 1u);
}

void tst_plotview::zoomToFit_data()
{
    QTest::addColumn<bool>("autoscale");
    QTest::newRow("autoscale on") << true;
    QTest::newRow("autoscale off") << false;
}

// After a zoom and a pan, zoom to fit shows the visible curves whole and starts the zoomer's
// stack there; the axes go back to the switch's state.
void tst_plotview::zoomToFit()
{
    QFETCH(bool, autoscale);
    QVERIFY(zqtest::acquire(panel.get()));
    const QRectF fitted = zqtest::scaleRect(panel.get());
    if (!autoscale)
        QTest::mouseClick(panel->autoscaleButton, Qt::LeftButton);
    QWidget *canvas = panel->plot->canvas();
    const QPoint centre = canvas->rect().center();
    zqtest::drag(canvas, Qt::LeftButton, centre - QPoint(80, 60), centre + QPoint(20, 10));
    zqtest::drag(canvas, Qt::MiddleButton, centre, centre + QPoint(50, 10));
    zqtest::turnWheel(canvas, centre, 240);
    QVERIFY(!sameScales(zqtest::scaleRect(panel.get()), fitted));

    QTest::keyClick(panel.get(), Qt::Key_0, Qt::ControlModifier);
    QVERIFY2(sameScales(zqtest::scaleRect(panel.get()), fitted), describe(zqtest::scaleRect(panel.get())));
    QCOMPARE(panel->zoomer->zoomRectIndex(), 0u);
    QCOMPARE(panel->zoomer->zoomBase(), zqtest::scaleRect(panel.get()));
    QCOMPARE(panel->plot->axisAutoScale(QwtPlot::xBottom), autoscale);
    QCOMPARE(panel->plot->axisAutoScale(QwtPlot::yLeft), autoscale);
}

// The menu opens on the axes and the legend with the right button, and from the keyboard on the
// canvas; its entries act.
void tst_plotview::contextMenu()
{
    QVERIFY(zqtest::acquire(panel.get()));
    QwtPlot *plot = panel->plot;
    const QStringList entries{
        "Zoom to Fit",         "Remove Cursors",    "Statistics",       "Copy Statistics",          "",
        "Earlier Acquisition", "Later Acquisition", "Use as Reference", "Use File as Reference...", "Clear Reference"};
    {
        MenuWatcher menus;
        QWidget *axis = plot->axisWidget(QwtPlot::yLeft);
        const QPoint at = axis->rect().center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, axis->mapToGlobal(at));
        QApplication::sendEvent(axis, &click);
        QCOMPARE(menus.opened, 1);
        QCOMPARE(menus.entries, entries);
    }
    {
        MenuWatcher menus;
        QWidget *item = zqtest::legendLabel(panel.get(), panel->plotCurves().first());
        const QPoint at = item->rect().center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, item->mapToGlobal(at));
        QApplication::sendEvent(item, &click);
        QCOMPARE(menus.opened, 1);
        QVERIFY(zqtest::curveOf(panel.get(), 0)->isVisible()); // a right click hides nothing
    }
    {
        MenuWatcher menus;
        QWidget *canvas = plot->canvas();
        canvas->setFocus();
        QTest::keyClick(canvas, Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(menus.opened, 1);
        // The menu key arrives as a context-menu event from the keyboard.
        QContextMenuEvent key(QContextMenuEvent::Keyboard, canvas->rect().center(),
                              canvas->mapToGlobal(canvas->rect().center()));
        QApplication::sendEvent(canvas, &key);
        QCOMPARE(menus.opened, 2);
    }
    // "Remove Cursors" is offered only when there are cursors.
    QVERIFY(!panel->plotTools->removeCursorsAction()->isEnabled());
    const double interval = panel->lastAcquisition().scanInterval;
    QTest::mouseClick(plot->canvas(), Qt::LeftButton, Qt::ShiftModifier, zqtest::canvasPoint(plot, 10 * interval, 0));
    {
        MenuWatcher menus;
        QTest::keyClick(plot->canvas(), Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(menus.opened, 1);
    }
    QVERIFY(panel->plotTools->removeCursorsAction()->isEnabled());
}

void tst_plotview::timeAxisFitsTheData_data()
{
    QTest::addColumn<int>("triggerSource"); // 0 the clock divider (seconds), 2 software (samples)
    QTest::addColumn<bool>("autoscale");    // off: Zoom to Fit after a zoom
    QTest::newRow("seconds, autoscale") << 0 << true;
    QTest::newRow("seconds, zoom to fit") << 0 << false;
    QTest::newRow("samples, autoscale") << 2 << true;
    QTest::newRow("samples, zoom to fit") << 2 << false;
}

// 1000 scans 1.024 ms apart are 1.023 s of data: the time axis runs from 0 to 1.023 s, not to
// 1.5 s, with every major tick within; on samples from 0 to 999.
void tst_plotview::timeAxisFitsTheData()
{
    QFETCH(int, triggerSource);
    QFETCH(bool, autoscale);
    QVERIFY(zqtest::setUp(panel.get(), {0}, 1000, triggerSource));
    panel->daqPanel->freq->setValue(1.024e-3);
    if (!autoscale)
        QTest::mouseClick(panel->autoscaleButton, Qt::LeftButton);
    QVERIFY(zqtest::acquire(panel.get()));
    const zq7260fp_daqRecord &record = panel->lastAcquisition();
    QCOMPARE(record.scans, 1000);
    const double last = record.x(999);
    QCOMPARE(last, triggerSource == 0 ? 999 * 1.024e-3 : 999.0);
    if (!autoscale) {
        const QRectF all = zqtest::scaleRect(panel.get());
        panel->zoomer->zoom(QRectF(all.left() + all.width() / 4, all.top(), all.width() / 4, all.height()));
        QVERIFY(zqtest::scaleRect(panel.get()).right() < last);
        QTest::keyClick(panel.get(), Qt::Key_0, Qt::ControlModifier);
    }
    const QwtScaleDiv &x = panel->plot->axisScaleDiv(QwtPlot::xBottom);
    QCOMPARE(x.lowerBound(), 0.0);
    QCOMPARE(x.upperBound(), last);
    const QList<double> ticks = x.ticks(QwtScaleDiv::MajorTick);
    QVERIFY(ticks.size() >= 3);
    for (const double tick : ticks)
        QVERIFY2(tick >= 0.0 && tick <= last, qPrintable(QString::number(tick)));
}

ZQ_TEST_MAIN(tst_plotview)
#include "tst_plotview.moc"
