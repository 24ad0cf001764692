// The plot of the last acquisition: its set-up, the curves' titles and colours by list position,
// seconds or samples on the bottom axis, empty acquisitions, and the zoom with and without the
// autoscale switch.
#include "zqtest_panel.h"

#include "zqcheck.h"
#include "zqsim.h"
#include "zqtest.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_digitCtrl.h"
#include "zq_resources.h"

#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_layout.h>
#include <qwt_plot_zoomer.h>
#include <qwt_scale_div.h>
#include <qwt_text.h>

#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

namespace {

QList<QWidget *> legendEntries(TestPanel *panel, QwtPlotCurve *curve)
{
    auto *legend = qobject_cast<QwtLegend *>(panel->plot->legend());
    return legend ? legend->legendWidgets(panel->plot->itemToInfo(curve)) : QList<QWidget *>();
}

// Entries of removed curves are hidden at once and deleted later.
int legendEntryCount(TestPanel *panel)
{
    int n = 0;
    for (const QwtLegendLabel *label : panel->plot->legend()->findChildren<QwtLegendLabel *>())
        n += label->isHidden() ? 0 : 1;
    return n;
}

} // namespace

class tst_panelplot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void setup();
    void titlesAndColours();
    void thirteenthCurveIsWhite();
    void curvesGoAtStart();
    void samplesAxis();
    void secondsAxis();
    void emptyAcquisitionKeepsLegend();
    void zoomSurvivesWithAutoscaleOff();
    void autoscaleSwitch();
    void completionScalesBothAxesAgain();

private:
    // One whole demo acquisition, stopped during the wait: a full simulated set at once.
    [[nodiscard]] bool acquire();

    zq7260_fc fc;
    std::unique_ptr<TestPanel> panel;
};

void tst_panelplot::initTestCase()
{
    zq_initResources();
    zq5500fp_setModelText(fc.modelText());
}

void tst_panelplot::init()
{
    QVERIFY(zqtest::loadOneCard());
    panel = zqtest::openDemoPanel(&fc);
}

void tst_panelplot::cleanup()
{
    panel.reset();
    zqsim::reset();
}

bool tst_panelplot::acquire()
{
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    ZQ_VERIFY(panel->startContButton->isChecked());
    panel->pollTimer->stop();
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->start();
    panel->timerCallback();
    ZQ_VERIFY(!panel->pollTimer->isActive());
    ZQ_VERIFY(panel->startContButton->isEnabled());
    return true;
}

void tst_panelplot::setup()
{
    QwtPlot *plot = panel->plot;
    QCOMPARE(plot->axisFont(QwtPlot::yLeft).family(), QString("courier"));
    QCOMPARE(plot->axisFont(QwtPlot::yLeft).pointSize(), 8);
    QCOMPARE(plot->axisFont(QwtPlot::xBottom).family(), QString("courier"));
    QCOMPARE(plot->axisFont(QwtPlot::xBottom).weight(), int(QFont::Normal));
    for (int axis : {int(QwtPlot::yLeft), int(QwtPlot::xBottom)}) {
        const QFont f = plot->axisTitle(axis).font();
        QCOMPARE(f.family(), QString("arial"));
        QCOMPARE(f.pointSize(), 10);
        QCOMPARE(f.weight(), int(QFont::Bold));
    }
    QCOMPARE(plot->axisTitle(QwtPlot::yLeft).text(), QString("Volts"));
    QCOMPARE(plot->axisTitle(QwtPlot::xBottom).text(), QString("Seconds"));
    QCOMPARE(plot->axisMaxMajor(QwtPlot::xBottom), 5);
    QVERIFY(plot->autoReplot());
    QVERIFY(plot->axisAutoScale(QwtPlot::xBottom));
    QVERIFY(plot->axisAutoScale(QwtPlot::yLeft));

    auto *legend = qobject_cast<QwtLegend *>(plot->legend());
    QVERIFY(legend);
    QCOMPARE(legend->frameStyle(), int(QFrame::Box | QFrame::Sunken));
    QCOMPARE(legend->defaultItemMode(), QwtLegendData::Checkable);
    QCOMPARE(plot->plotLayout()->legendPosition(), QwtPlot::BottomLegend);

    QCOMPARE(plot->canvasBackground().color(), QColor(Qt::darkGray).darker(120));
    QCOMPARE(plot->canvasBackground().style(), Qt::SolidPattern);

    const QwtPlotItemList grids = plot->itemList(QwtPlotItem::Rtti_PlotGrid);
    QCOMPARE(grids.size(), 1);
    auto *grid = static_cast<QwtPlotGrid *>(grids.first());
    QVERIFY(grid->xEnabled());
    QVERIFY(grid->xMinEnabled());
    QCOMPARE(grid->majorPen().style(), Qt::DotLine);
    QCOMPARE(grid->majorPen().widthF(), 0.0);
    QCOMPARE(grid->majorPen().color(), QColor(Qt::darkGray).darker(200));
    QCOMPARE(grid->minorPen().style(), Qt::DotLine);
    QCOMPARE(grid->minorPen().widthF(), 0.0);
    QCOMPARE(grid->minorPen().color(), QColor(Qt::darkGray).darker(200).darker(200));

    QVERIFY(panel->zoomer);
    QCOMPARE(panel->zoomer->parent(), plot->canvas());
    QCOMPARE(panel->zoomer->xAxis(), int(QwtPlot::xBottom));
    QCOMPARE(panel->zoomer->yAxis(), int(QwtPlot::yLeft));
    QCOMPARE(panel->zoomer->rubberBandPen().color(), QColor(Qt::white));
    QCOMPARE(panel->zoomer->trackerPen().color(), QColor(Qt::white));
    QCOMPARE(panel->zoomer->zoomRectIndex(), 0u);
    QVERIFY(plot->itemList(QwtPlotItem::Rtti_PlotCurve).isEmpty());
}

// With all 26 channels: titles from the channel names, colours by list position.
void tst_panelplot::titlesAndColours()
{
    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    QVERIFY(zqtest::clickButton(panel->daqPanel, "Select All"));
    QVERIFY(zqtest::clickButton(panel->daqPanel, "Close"));
    QCOMPARE(panel->daqPanel->selCount, 26);
    QVERIFY(acquire());

    const QList<QwtPlotCurve *> curves = panel->plotCurves();
    QCOMPARE(curves.size(), 26);
    for (int k = 0; k < 26; ++k) {
        QwtPlotCurve *curve = curves.at(k);
        QCOMPARE(panel->curves[k], curve);
        QCOMPARE(curve->title().text(), QString::fromLatin1(zq7260fp_daqConfigWidget::channelNames[k]));
        QCOMPARE(curve->pen().color(), zq7260fp_App::curveColours[k]);
        QCOMPARE(curve->pen().style(), Qt::SolidLine);
        QCOMPARE(curve->pen().widthF(), 0.0);
        QCOMPARE(legendEntries(panel.get(), curve).size(), 1);
    }
    QCOMPARE(curves.at(24)->title().text(), QString("Gnd"));
    QCOMPARE(curves.at(25)->title().text(), QString("Vref"));
    QCOMPARE(curves.at(12)->pen().color(), QColor(Qt::white));
    QCOMPARE(curves.at(25)->pen().color(), QColor(Qt::white));
    QCOMPARE(curves.at(0)->pen().color(), QColor(Qt::blue));
    QCOMPARE(curves.at(13)->pen().color(), QColor(Qt::blue).lighter(150));
    QCOMPARE(curves.at(24)->pen().color(), QColor(Qt::yellow).lighter(175));

    // The legend's items are checkable, and checked while their curves are shown (a click hides
    // a curve: tests/plot).
    auto *label = qobject_cast<QwtLegendLabel *>(legendEntries(panel.get(), curves.at(3)).first());
    QVERIFY(label);
    QCOMPARE(label->itemMode(), QwtLegendData::Checkable);
    QVERIFY(label->isChecked());
    QVERIFY(curves.at(3)->isVisible());
    QVERIFY(curves.at(3)->plot() == panel->plot);
}

// Colours follow the position in the list, not the channel: the thirteenth curve is white.
void tst_panelplot::thirteenthCurveIsWhite()
{
    QVERIFY(zqtest::selectChannels(panel.get(), {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 22, 23}));
    QVERIFY(acquire());
    const QList<QwtPlotCurve *> curves = panel->plotCurves();
    QCOMPARE(curves.size(), 13);
    QCOMPARE(curves.at(12)->title().text(), QString("Ch 24"));
    QCOMPARE(curves.at(12)->pen().color(), QColor(Qt::white));
    QCOMPARE(curves.at(1)->title().text(), QString("Ch 4"));
    QCOMPARE(curves.at(1)->pen().color(), QColor(Qt::magenta));
    for (int k = 13; k < zq7260fp_App::MaxCurves; ++k)
        QCOMPARE(panel->curves[k], nullptr);
}

void tst_panelplot::curvesGoAtStart()
{
    QVERIFY(zqtest::selectChannels(panel.get(), {0, 1}));
    QVERIFY(acquire());
    QCOMPARE(panel->plotCurves().size(), 2);
    QCOMPARE(legendEntryCount(panel.get()), 2);
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->stop();
    QVERIFY(panel->plotCurves().isEmpty());
    QCOMPARE(legendEntryCount(panel.get()), 0);
    QVERIFY(std::all_of(std::begin(panel->curves), std::end(panel->curves), [](auto *c) { return c == nullptr; }));
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->start();
    panel->timerCallback();
    QCOMPARE(panel->plotCurves().size(), 2);
}

void tst_panelplot::samplesAxis()
{
    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    zqtest::selectTriggerSource(panel.get(), 3);
    panel->daqPanel->scans->setValue(37);
    QVERIFY(zqtest::clickButton(panel->daqPanel, "Close"));
    QVERIFY(acquire());
    QCOMPARE(panel->plot->axisTitle(QwtPlot::xBottom).text(), QString("Samples"));
    QCOMPARE(panel->plot->axisTitle(QwtPlot::xBottom).font().weight(), int(QFont::Bold));
    const QVector<double> x = zqtest::xValues(panel->plotCurves().first());
    QCOMPARE(x.size(), 37);
    for (int i = 0; i < 37; ++i)
        QCOMPARE(x.at(i), double(i));
    QCOMPARE(panel->plot->axisScaleDiv(QwtPlot::xBottom).lowerBound(), 0.0);
    QVERIFY(panel->plot->axisScaleDiv(QwtPlot::xBottom).upperBound() >= 36.0);

    // Back to the internal clock: seconds again.
    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    zqtest::selectTriggerSource(panel.get(), 0);
    QVERIFY(zqtest::clickButton(panel->daqPanel, "Close"));
    QVERIFY(acquire());
    QCOMPARE(panel->plot->axisTitle(QwtPlot::xBottom).text(), QString("Seconds"));
}

void tst_panelplot::secondsAxis()
{
    panel->daqPanel->freq->setValue(1.024e-3);
    QCOMPARE(panel->daqPanel->freq->doublevalue(), 1.024e-3);
    QVERIFY(acquire());
    QCOMPARE(panel->plot->axisTitle(QwtPlot::xBottom).text(), QString("Seconds"));
    const QVector<double> x = zqtest::xValues(panel->plotCurves().first());
    QCOMPARE(x.size(), 100);
    QCOMPARE(x.first(), 0.0);
    QCOMPARE(x.last(), 99 * 1.024e-3);
    QVERIFY(panel->plot->axisScaleDiv(QwtPlot::xBottom).upperBound() >= 99 * 1.024e-3);
}

// A card stopped before its trigger has acquired nothing: the curves are there, empty, and so
// are their legend entries.
void tst_panelplot::emptyAcquisitionKeepsLegend()
{
    panel.reset();
    QVERIFY(zqtest::loadOneCard());
    panel = zqtest::openPanel(&fc);
    QVERIFY(zqtest::selectChannels(panel.get(), {2, 24, 25}));
    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    zqtest::selectTriggerSource(panel.get(), 2);
    QVERIFY(zqtest::clickButton(panel->daqPanel, "Close"));
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->stop();
    panel->timerCallback();
    QCOMPARE(panel->daqState, 1);
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->start();
    panel->timerCallback();
    QVERIFY(!panel->pollTimer->isActive());
    const QList<QwtPlotCurve *> curves = panel->plotCurves();
    QCOMPARE(curves.size(), 3);
    for (QwtPlotCurve *curve : curves) {
        QCOMPARE(int(curve->dataSize()), 0);
        QCOMPARE(legendEntries(panel.get(), curve).size(), 1);
    }
    QCOMPARE(panel->plot->axisTitle(QwtPlot::xBottom).text(), QString("Samples"));
}

// Off, the switch leaves a zoom and its zoomer alone across acquisitions; on, every completion
// rescales to the new data and starts a new zoomer there.
void tst_panelplot::zoomSurvivesWithAutoscaleOff()
{
    panel->daqPanel->freq->setValue(1.024e-3);
    QVERIFY(acquire());
    QPointer<QwtPlotZoomer> first = panel->zoomer;
    const QRectF base = first->zoomBase();
    QVERIFY(base.right() >= 99 * 1.024e-3);
    const QRectF zoomed(0.02, -2.0, 0.03, 4.0);
    first->zoom(zoomed);
    QCOMPARE(first->zoomRectIndex(), 1u);

    QSignalSpy toggled(panel.get(), &zq5500fp_app::autoscaleToggled);
    QTest::mouseClick(panel->autoscaleButton, Qt::LeftButton);
    QCOMPARE(toggled.count(), 1);
    QVERIFY(!panel->plot->axisAutoScale(QwtPlot::xBottom));
    QVERIFY(!panel->plot->axisAutoScale(QwtPlot::yLeft));

    panel->daqPanel->scans->setValue(50);
    QVERIFY(acquire());
    QVERIFY(first);
    QCOMPARE(panel->zoomer, first.data());
    QCOMPARE(first->zoomRectIndex(), 1u);
    QCOMPARE(panel->plot->axisScaleDiv(QwtPlot::xBottom).lowerBound(), zoomed.left());
    QCOMPARE(panel->plot->axisScaleDiv(QwtPlot::xBottom).upperBound(), zoomed.right());
    QCOMPARE(panel->plot->axisScaleDiv(QwtPlot::yLeft).lowerBound(), zoomed.top());
    QCOMPARE(panel->plot->axisScaleDiv(QwtPlot::yLeft).upperBound(), zoomed.bottom());

    // On again: the next completion starts over on the new data.
    QTest::mouseClick(panel->autoscaleButton, Qt::LeftButton);
    QVERIFY(panel->plot->axisAutoScale(QwtPlot::xBottom));
    QVERIFY(acquire());
    QVERIFY(!first); // replaced
    QVERIFY(panel->zoomer);
    QCOMPARE(panel->zoomer->parent(), panel->plot->canvas());
    QCOMPARE(panel->zoomer->zoomRectIndex(), 0u);
    QCOMPARE(panel->zoomer->rubberBandPen().color(), QColor(Qt::white));
    const QwtScaleDiv &x = panel->plot->axisScaleDiv(QwtPlot::xBottom);
    QCOMPARE(x.lowerBound(), 0.0);
    QVERIFY(x.upperBound() >= 49 * 1.024e-3);
    QCOMPARE(panel->zoomer->zoomBase().right(), x.upperBound());

    // A zoom made now is reset by the next completion.
    panel->zoomer->zoom(QRectF(0.0, -1.0, 0.01, 2.0));
    QVERIFY(acquire());
    QCOMPARE(panel->zoomer->zoomRectIndex(), 0u);
    QVERIFY(panel->plot->axisScaleDiv(QwtPlot::xBottom).upperBound() >= 49 * 1.024e-3);
}

void tst_panelplot::autoscaleSwitch()
{
    panel->asSlot(false);
    QVERIFY(!panel->plot->axisAutoScale(QwtPlot::xBottom));
    QVERIFY(!panel->plot->axisAutoScale(QwtPlot::yLeft));
    panel->asSlot(true);
    QVERIFY(panel->plot->axisAutoScale(QwtPlot::xBottom));
    QVERIFY(panel->plot->axisAutoScale(QwtPlot::yLeft));
    // The switch's own toggling drives the slot.
    QTest::mouseClick(panel->autoscaleButton, Qt::LeftButton);
    QCOMPARE(panel->autoscaleButton->text(), QString("OFF"));
    QVERIFY(!panel->plot->axisAutoScale(QwtPlot::yLeft));
}

// A zoom leaves both axes on fixed scales; with the switch on, the next completion puts both back
// on automatic scaling, so the view is the new data's.
void tst_panelplot::completionScalesBothAxesAgain()
{
    QVERIFY(acquire());
    QVERIFY(panel->autoscaleButton->isChecked());
    panel->zoomer->zoom(QRectF(10.0, -1.0, 20.0, 2.0));
    QVERIFY(!panel->plot->axisAutoScale(QwtPlot::xBottom));
    QVERIFY(!panel->plot->axisAutoScale(QwtPlot::yLeft));

    QVERIFY(acquire());
    QVERIFY(panel->plot->axisAutoScale(QwtPlot::xBottom));
    QVERIFY(panel->plot->axisAutoScale(QwtPlot::yLeft));
    // One channel of demo data swings between -10 V and +10 V.
    QVERIFY(panel->plot->axisScaleDiv(QwtPlot::yLeft).lowerBound() <= -9.9);
    QVERIFY(panel->plot->axisScaleDiv(QwtPlot::yLeft).upperBound() >= 9.9);
}

ZQ_TEST_MAIN(tst_panelplot)
#include "tst_panelplot.moc"
