// The readout under the mouse: the texts of the values, the time (or sample) and volts under the
// mouse, and the nearest point of the nearest visible curve, which must be the one a search of
// every point finds.
#include "zqtest_plot.h"

#include "zqsim.h"
#include "zqtest.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_digitCtrl.h"
#include "zq7260fp_dataControls.h"
#include "zq7260fp_plotFormat.h"
#include "zq7260fp_plotReadout.h"
#include "zq7260fp_plotTools.h"
#include "zq7260fp_plotView.h"
#include "zq_resources.h"

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_legend_label.h>
#include <qwt_plot_zoomer.h>
#include <qwt_scale_map.h>
#include <qwt_scale_widget.h>
#include <qwt_widget_overlay.h>

#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QToolTip>
#include <QHelpEvent>
#include <QVector>

#include <cmath>
#include <limits>

namespace {

// One line of the readout turned back into numbers. When the line has another form, ok stays false
// and the other fields keep their defaults, so the tests check ok before they use the rest.
struct Reading
{
    bool ok = false;
    QString name;
    double x = 0.0;
    double y = 0.0;
    // Digits after the decimal point as printed, counted before the prefix is scaled away: "2.560
    // ms" gives x = 0.00256 and decimalsX = 3. The tests derive the allowed rounding error from
    // them.
    int decimalsX = 0;
    int decimalsY = 0;
};

// "t = 2.560 ms, 10.000 V" or "Ch 1: t = 2.560 ms, 10.000 V" or "n = 25, 1.5 V" back to numbers,
// in seconds (or samples) and volts.
Reading parse(const QString &line)
{
    // Groups: 1 the curve's name, 2 the axis letter, 3 the x number, 4 its decimals, 5 its prefix,
    // 6 the volts, 7 their decimals, 8 their prefix. The pattern is anchored at both ends, so a
    // line with anything more or in another order does not match. Changing a group shifts the
    // numbers used below.
    static const QRegularExpression form(
        QStringLiteral("^(?:(.+): )?([tn]) = (-?[0-9]+(?:\\.([0-9]+))?)(?: (m|\u00b5)?s)?, "
                       "(-?[0-9]+(?:\\.([0-9]+))?) (m|\u00b5)?V$"));
    const QRegularExpressionMatch m = form.match(line);
    Reading r;
    if (!m.hasMatch())
        return r;
    // The pattern lets through only "m" or the micro sign, so what is neither "m" nor empty is
    // micro. A group that took no part in the match captures an empty string, so a sample number
    // is scaled by 1.
    const auto scale = [](const QString &prefix) {
        return prefix == QLatin1String("m") ? 1e-3 : prefix.isEmpty() ? 1.0 : 1e-6;
    };
    r.ok = true;
    r.name = m.captured(1);
    r.x = m.captured(3).toDouble() * scale(m.captured(5));
    // A whole number such as "25" leaves this group empty, which gives 0 decimals.
    r.decimalsX = m.captured(4).size();
    r.y = m.captured(6).toDouble() * scale(m.captured(8));
    r.decimalsY = m.captured(7).size();
    return r;
}

// The nearest point by distance on the screen, found the slow way: every point of every curve
// that is drawn within the canvas.
zq7260fp_plotReadout::NearestPoint everyPoint(const QwtPlot *plot, const QPoint &pos)
{
    const QwtScaleMap xMap = plot->canvasMap(QwtPlot::xBottom);
    const QwtScaleMap yMap = plot->canvasMap(QwtPlot::yLeft);
    const QRectF area(plot->canvas()->contentsRect());
    zq7260fp_plotReadout::NearestPoint best;
    best.distance = std::numeric_limits<double>::infinity();
    for (const QwtPlotItem *item : plot->itemList(QwtPlotItem::Rtti_PlotCurve)) {
        const auto *curve = static_cast<const QwtPlotCurve *>(item);
        if (!curve->isVisible())
            continue;
        for (size_t i = 0; i < curve->dataSize(); ++i) {
            const QPointF p = curve->sample(int(i));
            const QPointF pixel(xMap.transform(p.x()), yMap.transform(p.y()));
            if (!area.contains(pixel))
                continue;
            const double d = std::hypot(pixel.x() - pos.x(), pixel.y() - pos.y());
            if (d < best.distance) {
                best.curve = curve;
                best.index = int(i);
                best.point = p;
                best.distance = d;
            }
        }
    }
    return best;
}

// A plot of its own with a readout on its canvas, the canvas width wide and height high, its axes
// at the ranges given.
struct BarePlot
{
    BarePlot(const QSize &canvasSize, const QRectF &range)
    {
        plot.setAutoReplot(false);
        plot.setAxisScale(QwtPlot::xBottom, range.left(), range.right());
        plot.setAxisScale(QwtPlot::yLeft, range.top(), range.bottom());
        readout = new zq7260fp_plotReadout(plot.canvas());
        plot.resize(canvasSize + QSize(120, 80));
        plot.show();
        ok = QTest::qWaitForWindowExposed(&plot);
        const QSize now = plot.canvas()->contentsRect().size();
        plot.resize(plot.size() + canvasSize - now);
        plot.replot();
        QCoreApplication::processEvents();
        ok = ok && plot.canvas()->contentsRect().size() == canvasSize;
    }

    QwtPlot plot;
    zq7260fp_plotReadout *readout = nullptr; // owned by the canvas
    bool ok = false;
};

// The overlay that shows a tracker: the only one shown while no rubber band is drawn.
const QwtWidgetOverlay *trackerOverlay(const QWidget *canvas)
{
    const QwtWidgetOverlay *shown = nullptr;
    for (const QwtWidgetOverlay *overlay : canvas->findChildren<QwtWidgetOverlay *>()) {
        if (overlay->isVisible()) {
            if (shown)
                return nullptr;
            shown = overlay;
        }
    }
    return shown;
}

// The tracker draws its text where its rectangle is; none while it shows nothing.
bool shown(const zq7260fp_plotReadout *readout)
{
    return !readout->trackerRect(readout->trackerFont()).isEmpty();
}

} // namespace

class tst_plotreadout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fixedText_data();
    void fixedText();
    void significantText_data();
    void significantText();
    void readoutAtAKnownPoint();
    void readoutOnTheSamplesAxis();
    void trackerFollowsTheMouse();
    void nearestPoint_data();
    void nearestPoint();
    void givesWayToTheRubberBand();
    void nearestPointFarAway();
    void notPastTheLastPoint();
    void hiddenCurveNotNamed();
    void newDataOfTheSameSize();
    void followsAZoom();
    void noToolTipOverTheReadout();

private:
    // Declared before the panel, which is opened with its address: members are destroyed in
    // reverse order, so fc outlives the panel.
    zq7260_fc fc;
    std::unique_ptr<zqtest::TestPanel> panel;
};

void tst_plotreadout::initTestCase()
{
    zq_initResources();
    zq5500fp_setModelText(fc.modelText());
}

void tst_plotreadout::init()
{
    // A check that fails in init() makes Qt Test skip the test function, so the tests can use the
    // panel without testing it for null.
    QVERIFY(zqtest::loadOneCard());
    panel = zqtest::openShownDemoPanel(&fc);
    QVERIFY(panel);
}

void tst_plotreadout::cleanup()
{
    // The panel goes first, so it no longer exists when the simulated card is reset.
    panel.reset();
    zqsim::reset();
}

void tst_plotreadout::fixedText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("reference");
    QTest::addColumn<double>("resolution");
    QTest::addColumn<QString>("text");
    const QString micro = QString(QChar(0x00B5));
    // The prefix comes from the reference and the decimals from the resolution. Here 0.1 s is 100
    // ms, so the unit is ms; the resolution of 0.14 ms asks for one decimal, and 12.3456 becomes
    // "12.3 ms".
    QTest::newRow("ms, a tenth") << 0.0123456 << "s" << 0.1 << 1.4e-4 << "12.3 ms";
    QTest::newRow("volts, hundredths") << -2.3456 << "V" << 10.0 << 0.05 << "-2.35 V";
    QTest::newRow("whole volts") << 7.4 << "V" << 10.0 << 1.0 << "7 V";
    // Rounded to hundredths this is zero, and the text must not keep the minus sign.
    QTest::newRow("negative zero") << -0.0004 << "V" << 10.0 << 0.01 << "0.00 V";
    QTest::newRow("microvolts") << 2.5e-5 << "V" << 5e-5 << 1e-7 << "25.0 " + micro + "V";
    // Without a unit there is no prefix and no space after the number. A resolution of 0.18 gives
    // one decimal.
    QTest::newRow("samples") << 25.04 << "" << 100.0 << 0.18 << "25.0";
    // By its own size the value would be printed in seconds. The reference of 2 ms decides, so
    // that the texts along one axis share a unit; 1e-5 s is 0.01 ms, hence two decimals.
    QTest::newRow("prefix of the reference") << 0.5 << "s" << 0.002 << 1e-5 << "500.00 ms";
    // A resolution of 0 says nothing about the digits, and the text then has three decimals.
    QTest::newRow("no resolution") << 1.23456 << "V" << 1.0 << 0.0 << "1.235 V";
}

void tst_plotreadout::fixedText()
{
    QFETCH(double, value);
    QFETCH(QString, unit);
    QFETCH(double, reference);
    QFETCH(double, resolution);
    QFETCH(QString, text);
    QCOMPARE(zq7260fp_plotFormat::fixed(value, unit, reference, resolution), text);
}

void tst_plotreadout::significantText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("text");
    QTest::newRow("volts") << 9.51056516 << "V"
                           << "9.5106 V";
    QTest::newRow("millivolts") << -0.12345678 << "V"
                                << "-123.46 mV";
    QTest::newRow("hertz") << 195.3125 << "Hz"
                           << "195.31 Hz";
    QTest::newRow("kilohertz") << 12345.0 << "Hz"
                               << "12.345 kHz";
    QTest::newRow("rounds up a prefix") << 0.9999996 << "V"
                                        << "1.0000 V";
    QTest::newRow("zero") << 0.0 << "V"
                          << "0 V";
    QTest::newRow("not a number") << std::nan("") << "V" << zq7260fp_plotFormat::dash();
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "V" << zq7260fp_plotFormat::dash();
}

void tst_plotreadout::significantText()
{
    QFETCH(double, value);
    QFETCH(QString, unit);
    QFETCH(QString, text);
    QCOMPARE(zq7260fp_plotFormat::significant(value, unit), text);
}

// Ch 1 alone swings to 10 V at scan 25 of 100; the mouse half a volt below that peak.
void tst_plotreadout::readoutAtAKnownPoint()
{
    QVERIFY(zqtest::setUp(panel.get(), {0}, 100));
    // Sets a scan interval of 0.1024 ms, which puts scan 25 at 2.56 ms. The check after the
    // acquisition makes sure the panel took the value as it is.
    panel->daqPanel->freq->setValue(1.024e-4);
    QVERIFY(zqtest::acquire(panel.get()));
    const double interval = panel->lastAcquisition().scanInterval;
    QCOMPARE(interval, 1.024e-4);

    QwtPlot *plot = panel->plot;
    const QPoint pos = zqtest::canvasPoint(plot, 25 * interval, 9.5);
    zqtest::moveMouse(plot->canvas(), pos);
    zq7260fp_plotReadout *readout = panel->plotTools->readout();
    QCOMPARE(readout->trackerPosition(), pos);
    const QStringList lines = readout->readoutText(pos).split('\n');
    QCOMPARE(lines.size(), 2);

    // The mouse: within the pixel it stands on, with the digits a pixel can tell.
    const Reading mouse = parse(lines.at(0));
    QVERIFY2(mouse.ok, qPrintable(lines.at(0)));
    QVERIFY(lines.at(0).startsWith("t = "));
    QVERIFY(lines.at(0).contains(" ms, "));
    // The mouse stands on a whole pixel, so the values under it need not be exactly 2.56 ms and
    // 9.5 V. The text is compared with the values of the pixel itself.
    const QPointF under = zqtest::plotPoint(plot, pos);
    const QwtScaleMap xMap = plot->canvasMap(QwtPlot::xBottom);
    const QwtScaleMap yMap = plot->canvasMap(QwtPlot::yLeft);
    // What one pixel covers in seconds and in volts. The text may differ from the exact position
    // by that much and no more.
    const double xPixel = std::fabs(xMap.sDist() / xMap.pDist());
    const double yPixel = std::fabs(yMap.sDist() / yMap.pDist());
    QVERIFY2(std::fabs(mouse.x - under.x()) <= xPixel, qPrintable(lines.at(0)));
    QVERIFY2(std::fabs(mouse.y - under.y()) <= yPixel, qPrintable(lines.at(0)));
    QVERIFY(std::pow(10.0, -mouse.decimalsY) <= yPixel * 10); // no more digits than a pixel tells

    // The nearest point: scan 25 of Ch 1, at 2.56 ms and 10 V.
    const Reading point = parse(lines.at(1));
    QVERIFY2(point.ok, qPrintable(lines.at(1)));
    QCOMPARE(point.name, QString("Ch 1"));
    // Half a step of the last printed digit. The time is printed in ms, hence the factor 1e-3:
    // with three decimals the error may be 0.0005 ms, or 5e-7 s. The volts below carry no prefix,
    // so they need no factor.
    QVERIFY(std::fabs(point.x - 25 * interval) <= 0.5e-3 * std::pow(10.0, -point.decimalsX));
    QVERIFY(std::fabs(point.y - 10.0) <= 0.5 * std::pow(10.0, -point.decimalsY));
}

void tst_plotreadout::readoutOnTheSamplesAxis()
{
    // Set up this way the acquisition has no time axis, which is checked below, and x counts
    // samples.
    QVERIFY(zqtest::setUp(panel.get(), {3, 24}, 40, 2));
    QVERIFY(zqtest::acquire(panel.get()));
    QVERIFY(!panel->lastAcquisition().timeAxis());
    QwtPlot *plot = panel->plot;
    // Just above the ground channel, at sample 30.
    const QPoint pos = zqtest::canvasPoint(plot, 30.0, 0.2);
    zqtest::moveMouse(plot->canvas(), pos);
    const QStringList lines = panel->plotTools->readout()->readoutText(pos).split('\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(0).startsWith("n = "), qPrintable(lines.at(0)));
    // The digits of the voltage are taken from the line itself, so this checks the name, the
    // sample number and the plain V. The value is checked after parsing.
    QCOMPARE(lines.at(1), QString("Gnd: n = 30, %1 V").arg(lines.at(1).section(", ", 1).section(' ', 0, 0)));
    const Reading point = parse(lines.at(1));
    QVERIFY2(point.ok, qPrintable(lines.at(1)));
    QCOMPARE(point.x, 30.0);
    QCOMPARE(point.y, 0.0);
}

// A move on the canvas shows the tracker there; leaving the canvas takes it away.
void tst_plotreadout::trackerFollowsTheMouse()
{
    QVERIFY(zqtest::acquire(panel.get()));
    zq7260fp_plotReadout *readout = panel->plotTools->readout();
    QWidget *canvas = panel->plot->canvas();
    const QPoint pos = canvas->rect().center();
    zqtest::moveMouse(canvas, pos);
    QVERIFY(shown(readout));
    // Sent straight to the canvas and handled before sendEvent() returns, so the test does not
    // depend on where the real pointer is.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(canvas, &leave);
    QVERIFY(!shown(readout));
    // QwtPicker uses (-1, -1) as the position of a tracker that is nowhere.
    QCOMPARE(readout->trackerPosition(), QPoint(-1, -1));
}

void tst_plotreadout::nearestPoint_data()
{
    QTest::addColumn<int>("scans");
    QTest::addColumn<QPointF>("where"); // share of the canvas width and height
    QTest::addColumn<bool>("hideFirst");
    QTest::addColumn<bool>("zoomIn");
    QTest::newRow("centre") << 630 << QPointF(0.5, 0.5) << false << false;
    QTest::newRow("top left corner") << 630 << QPointF(0.0, 0.0) << false << false;
    QTest::newRow("far above the curves") << 630 << QPointF(0.3, 0.01) << false << false;
    QTest::newRow("right edge") << 630 << QPointF(1.0, 0.7) << false << false;
    QTest::newRow("first curve hidden") << 630 << QPointF(0.25, 0.1) << true << false;
    QTest::newRow("zoomed in") << 630 << QPointF(0.6, 0.4) << false << true;
    // With few scans the points lie far apart in x, so the point nearest in x need not be the
    // nearest on the screen.
    QTest::newRow("few points") << 3 << QPointF(0.4, 0.6) << false << false;
    // Each curve has a single point, which must be found however far away the mouse is.
    QTest::newRow("one point") << 1 << QPointF(0.9, 0.2) << false << false;
}

// Five channels: the search's answer is the point every point's distance says is nearest.
void tst_plotreadout::nearestPoint()
{
    QFETCH(int, scans);
    QFETCH(QPointF, where);
    QFETCH(bool, hideFirst);
    QFETCH(bool, zoomIn);
    QVERIFY(zqtest::setUp(panel.get(), {0, 4, 9, 24, 25}, scans));
    QVERIFY(zqtest::acquire(panel.get()));
    QwtPlot *plot = panel->plot;
    if (hideFirst)
        panel->plotTools->view()->setChannelVisible(0, false);
    if (zoomIn) {
        const QRectF all = zqtest::scaleRect(panel.get());
        panel->zoomer->zoom(QRectF(all.left() + all.width() * 0.55, -3.0, all.width() * 0.1, 4.0));
    }
    const QRect area = plot->canvas()->contentsRect();
    const QPoint pos(area.left() + qRound(where.x() * (area.width() - 1)),
                     area.top() + qRound(where.y() * (area.height() - 1)));
    const auto found = panel->plotTools->readout()->nearestPoint(pos);
    const auto expected = everyPoint(plot, pos);
    QVERIFY(expected.curve);
    QVERIFY(found.curve);
    // Two points at the same distance would both be right: the distance is what must agree.
    QCOMPARE(found.distance, expected.distance);
    QCOMPARE(found.point, found.curve->sample(found.index));
    if (hideFirst)
        QVERIFY(found.curve != zqtest::curveOf(panel.get(), 0));
    const QString text = panel->plotTools->readout()->readoutText(pos);
    QVERIFY2(text.section('\n', 1).startsWith(found.curve->title().text() + ": "), qPrintable(text));
}

// While the rubber band is drawn the zoomer's own tracker shows; the readout is not drawn over it.
void tst_plotreadout::givesWayToTheRubberBand()
{
    QVERIFY(zqtest::acquire(panel.get()));
    QWidget *canvas = panel->plot->canvas();
    zq7260fp_plotReadout *readout = panel->plotTools->readout();
    const QPoint from = canvas->rect().center();
    zqtest::moveMouse(canvas, from);
    QVERIFY(shown(readout));
    // The press alone is not enough: the zoomer is checked after a move with the button held, when
    // a rubber band is being drawn.
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
    zqtest::moveMouse(canvas, from + QPoint(40, 30), Qt::LeftButton);
    QVERIFY(panel->zoomer->isActive());
    QVERIFY(!shown(readout));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, from + QPoint(40, 30));
    // Index 0 is the zoom stack's base, so 1 means that the drag was accepted as one zoom.
    QCOMPARE(panel->zoomer->zoomRectIndex(), 1u);
    // The position has to be given again after the release; this move brings the readout back.
    zqtest::moveMouse(canvas, from);
    QVERIFY(shown(readout));
}

// 16382 scans of +1 V and then -1 V, 1.024 s on a canvas 555 pixels wide: with the mouse at
// (0.821 s, +1 V) the nearest point is the last scan at +1 V, about 175 pixels and 5000 scans
// away, not a point of the -1 V level below.
void tst_plotreadout::nearestPointFarAway()
{
    constexpr int Scans = 16382;
    constexpr double Interval = 6.25e-5;
    QVector<double> x(Scans);
    QVector<double> y(Scans);
    for (int i = 0; i < Scans; ++i) {
        x[i] = i * Interval;
        y[i] = i < 8000 ? 1.0 : -1.0;
    }
    BarePlot bare(QSize(555, 400), QRectF(0.0, -1.2, (Scans - 1) * Interval, 2.4));
    QVERIFY(bare.ok);
    auto *curve = new QwtPlotCurve(QStringLiteral("Ch 1"));
    curve->setSamples(x, y);
    curve->attach(&bare.plot);
    bare.plot.replot();

    const QPoint pos = zqtest::canvasPoint(&bare.plot, 0.821, 1.0);
    const auto found = bare.readout->nearestPoint(pos);
    const auto expected = everyPoint(&bare.plot, pos);
    QCOMPARE(expected.index, 7999);
    QVERIFY2(expected.distance > 170 && expected.distance < 180, qPrintable(QString::number(expected.distance)));
    QCOMPARE(found.curve, curve);
    QCOMPARE(found.index, expected.index);
    QCOMPARE(found.distance, expected.distance);

    // Everywhere on the canvas the search agrees with every point's distance.
    const QRect area = bare.plot.canvas()->contentsRect();
    for (int px = area.left(); px <= area.right(); px += 37) {
        for (int py = area.top(); py <= area.bottom(); py += 41) {
            const auto a = bare.readout->nearestPoint(QPoint(px, py));
            const auto b = everyPoint(&bare.plot, QPoint(px, py));
            QVERIFY2(qFuzzyCompare(a.distance, b.distance),
                     qPrintable(QString("%1 %2: %3 against %4").arg(px).arg(py).arg(a.distance).arg(b.distance)));
        }
    }
}

// The mouse right of the last point, where a point lies in the arrays behind the curve beyond
// its size: the last point of the curve is named, nothing beyond it.
void tst_plotreadout::notPastTheLastPoint()
{
    const double x[] = {0.0, 0.25, 0.5, 0.75, 1.0, 1.5};
    const double y[] = {0.0, 0.1, 0.2, 0.1, 0.0, 0.5};
    BarePlot bare(QSize(400, 300), QRectF(0.0, -1.0, 2.0, 2.0));
    QVERIFY(bare.ok);
    auto *curve = new QwtPlotCurve(QStringLiteral("Ch 2"));
    curve->setRawSamples(x, y, 5); // the sixth point is not the curve's
    curve->attach(&bare.plot);
    bare.plot.replot();

    const QPoint pos = zqtest::canvasPoint(&bare.plot, 1.5, 0.5);
    const auto found = bare.readout->nearestPoint(pos);
    QCOMPARE(found.curve, curve);
    QCOMPARE(found.index, 4);
    QCOMPARE(found.point, QPointF(1.0, 0.0));
    const QStringList lines = bare.readout->readoutText(pos).split('\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(1).startsWith("Ch 2: t = 1.0"), qPrintable(lines.at(1)));
}

// The mouse rests on a point of Ch 1; hiding Ch 1 through its legend item makes the readout name
// the other channel, without a move of the mouse and without a change of the scales.
void tst_plotreadout::hiddenCurveNotNamed()
{
    QVERIFY(zqtest::setUp(panel.get(), {0, 4}, 100));
    QVERIFY(zqtest::acquire(panel.get()));
    panel->autoscaleButton->click();
    QVERIFY(!panel->autoscaleButton->isChecked());
    QwtPlot *plot = panel->plot;
    QwtPlotCurve *first = zqtest::curveOf(panel.get(), 0);
    QVERIFY(first);
    const QPoint pos = zqtest::canvasPoint(plot, first->sample(25).x(), first->sample(25).y());
    zqtest::moveMouse(plot->canvas(), pos);
    QCoreApplication::processEvents();
    zq7260fp_plotReadout *readout = panel->plotTools->readout();
    QVERIFY2(readout->shownText().section('\n', 1).startsWith("Ch 1: "), qPrintable(readout->shownText()));

    const QRectF scales = zqtest::scaleRect(panel.get());
    QTest::mouseClick(zqtest::legendLabel(panel.get(), first), Qt::LeftButton);
    QVERIFY(!first->isVisible());
    QCoreApplication::processEvents();
    QCOMPARE(zqtest::scaleRect(panel.get()), scales);
    QCOMPARE(readout->nearestPoint(pos).curve, zqtest::curveOf(panel.get(), 4));
    QVERIFY2(readout->shownText().section('\n', 1).startsWith("Ch 5: "), qPrintable(readout->shownText()));
    QCOMPARE(readout->shownText(), readout->readoutText(pos));
}

// The mouse rests on the reference channel at 0 V while Repeat keeps the plot from one
// acquisition to the next; the next acquisition has as many scans at 4.5 V, above the scales (the
// switch is off): its points are not drawn, so the readout names none.
void tst_plotreadout::newDataOfTheSameSize()
{
    QVERIFY(zqtest::setUp(panel.get(), {25}, 100));
    QVERIFY(zqtest::acquire(panel.get()));
    panel->autoscaleButton->click();
    QVERIFY(!panel->autoscaleButton->isChecked());
    QwtPlot *plot = panel->plot;
    plot->setAxisScale(QwtPlot::yLeft, -1.0, 1.0);
    QwtPlotCurve *vref = zqtest::curveOf(panel.get(), 25);
    QVERIFY(vref);
    QCOMPARE(vref->sample(50).y(), 0.0);
    const QPoint pos = zqtest::canvasPoint(plot, vref->sample(50).x(), 0.0);
    zqtest::moveMouse(plot->canvas(), pos);
    QCoreApplication::processEvents();
    zq7260fp_plotReadout *readout = panel->plotTools->readout();
    QVERIFY2(readout->shownText().section('\n', 1).startsWith("Vref: "), qPrintable(readout->shownText()));

    const QRectF scales = zqtest::scaleRect(panel.get());
    panel->dataControls()->repeatBox->click();
    QVERIFY(panel->dataControls()->repeatBox->isChecked());
    QSignalSpy completed(panel.get(), &zq7260fp_App::acquisitionCompleted);
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->stop();
    QTest::keyClick(panel->daqPanel->vrefCombo, Qt::Key_Down); // 4.5 V from the next acquisition on
    for (int i = 0; i < 100000 && completed.count() < 2; ++i) {
        if (panel->daqState == 1 && panel->itriButton->isEnabled())
            QTest::mouseClick(panel->itriButton, Qt::LeftButton); // demo mode waits for its trigger
        panel->timerCallback();
        panel->pollTimer->stop();
    }
    QCOMPARE(completed.count(), 2);
    QCOMPARE(panel->lastAcquisition().scans, 100);
    QCOMPARE(zqtest::curveOf(panel.get(), 25), vref);
    QCOMPARE(vref->sample(50).y(), 4.5);
    QCoreApplication::processEvents();
    QCOMPARE(zqtest::scaleRect(panel.get()), scales);
    QCOMPARE(readout->nearestPoint(pos).curve, nullptr);
    QCOMPARE(readout->shownText(), readout->readoutText(pos));
    QVERIFY2(!readout->shownText().contains("Vref: "), qPrintable(readout->shownText()));

    panel->dataControls()->repeatBox->click();
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->timerCallback();
}

// A zoom under the resting mouse: the readout shows the values of the new scales.
void tst_plotreadout::followsAZoom()
{
    QVERIFY(zqtest::acquire(panel.get()));
    QWidget *canvas = panel->plot->canvas();
    const QPoint pos = canvas->rect().center();
    zqtest::moveMouse(canvas, pos);
    QCoreApplication::processEvents();
    zq7260fp_plotReadout *readout = panel->plotTools->readout();
    const QString old = readout->shownText();
    QVERIFY(!old.isEmpty());

    const QRectF all = zqtest::scaleRect(panel.get());
    panel->zoomer->zoom(QRectF(all.left(), all.top(), all.width() / 3, all.height() / 3));
    QCoreApplication::processEvents();
    QVERIFY(zqtest::scaleRect(panel.get()) != all);
    QVERIFY2(readout->shownText() != old, qPrintable(old));
    QCOMPARE(readout->shownText(), readout->readoutText(pos));
    // Drawn whole: the tracker's overlay shows the rectangle of the new text.
    const QwtWidgetOverlay *overlay = trackerOverlay(canvas);
    QVERIFY(overlay);
    QCOMPARE(overlay->mask().boundingRect(), readout->trackerRect(readout->trackerFont()));
}

// The mouse resting on the canvas asks for a tool tip: the plot's would cover the readout, so none
// is shown while the readout is; its text is still the help of what's-this.
void tst_plotreadout::noToolTipOverTheReadout()
{
    QVERIFY(zqtest::acquire(panel.get()));
    QWidget *canvas = panel->plot->canvas();
    zq7260fp_plotReadout *readout = panel->plotTools->readout();
    const QString help = QStringLiteral("Displays the data acquired from all selected channels");
    QVERIFY(panel->plot->toolTip().isEmpty() || panel->plot->toolTip() == help);
    QVERIFY(canvas->whatsThis().startsWith(help));

    const QPoint pos = canvas->rect().center();
    zqtest::moveMouse(canvas, pos);
    QVERIFY(shown(readout));
    QHelpEvent ask(QEvent::ToolTip, pos, canvas->mapToGlobal(pos));
    QApplication::sendEvent(canvas, &ask);
    QVERIFY(!QToolTip::isVisible());

    // Beside the canvas, on an axis, there is no readout to cover.
    QWidget *axis = panel->plot->axisWidget(QwtPlot::xBottom);
    QHelpEvent beside(QEvent::ToolTip, axis->rect().center(), axis->mapToGlobal(axis->rect().center()));
    QApplication::sendEvent(axis, &beside);
    QCOMPARE(QToolTip::isVisible(), !panel->plot->toolTip().isEmpty());
    QToolTip::hideText();
}

// The class has Q_OBJECT and is defined in a .cpp file, so the output of moc is included here,
// after the class.
ZQ_TEST_MAIN(tst_plotreadout)
#include "tst_plotreadout.moc"
