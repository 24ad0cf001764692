// The plot of the last acquisition: its set-up, the curves' titles and colours by list position,
// seconds or samples on the bottom axis, empty acquisitions, the zoom with and without the
// autoscale switch, the legend below the canvas whose entries never resize it, and curves and
// entries kept from one acquisition to the next without anything of the old one showing.
#include "zqtest_panel.h"

#include "zqcheck.h"
#include "zqsim.h"
#include "zqtest.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_digitCtrl.h"
#include "zq7260fp_plotLegend.h"
#include "zq_resources.h"

#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_point_data.h>
#include <qwt_plot_zoomer.h>
#include <qwt_scale_div.h>
#include <qwt_text.h>

#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {

QList<QWidget *> legendEntries(zqtest::TestPanel *panel, QwtPlotCurve *curve)
{
    return panel->plot->stripLegend()->legendWidgets(panel->plot->itemToInfo(curve));
}

// The entries not hidden, in the legend's order.
QList<QwtLegendLabel *> shownEntries(zqtest::TestPanel *panel)
{
    QList<QwtLegendLabel *> shown;
    const QLayout *entries = panel->plot->stripLegend()->contentsWidget()->layout();
    for (int i = 0; entries && i < entries->count(); ++i) {
        auto *label = qobject_cast<QwtLegendLabel *>(entries->itemAt(i)->widget());
        if (label && !label->isHidden())
            shown.append(label);
    }
    return shown;
}

int legendEntryCount(zqtest::TestPanel *panel)
{
    return shownEntries(panel).size();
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
    void legendBelowCanvas();
    void nothingOfTheLastAcquisitionStays();
    void keptEntryIsUncheckedAgain();
    void curvesDrawFromTheRecord();

private:
    // One whole demo acquisition, stopped during the wait: a full simulated set at once.
    [[nodiscard]] bool acquire();

    zq7260_fc fc;
    std::unique_ptr<zqtest::TestPanel> panel;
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

    QwtLegend *legend = panel->plot->stripLegend();
    QVERIFY(legend);
    QCOMPARE(legend->frameStyle(), int(QFrame::Box | QFrame::Sunken));
    QCOMPARE(legend->defaultItemMode(), QwtLegendData::Checkable);
    QVERIFY(plot->isAncestorOf(legend));
    QVERIFY(!plot->legend()); // not in the plot's own layout, see legendBelowCanvas()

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
    QVERIFY(zqtest::selectTriggerSource(panel.get(), 3));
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
    QVERIFY(zqtest::selectTriggerSource(panel.get(), 0));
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
    QVERIFY(zqtest::selectTriggerSource(panel.get(), 2));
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

// The legend has a strip of its own below the canvas, as high as the entries of the last
// acquisition need: the canvas keeps its size while they go at a start and come back at the
// completion, and takes the room back when fewer rows are needed.
void tst_panelplot::legendBelowCanvas()
{
    // A window with room to spare: at its minimum height the window follows the minimum size of
    // the plot, whose axes Qwt measures again when the curves go.
    panel->resize(800, 800);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    QWidget *canvas = panel->plot->canvas();

    // All channels: the first curve swings over +-10 V, as the one channel of the last step.
    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    QVERIFY(zqtest::clickButton(panel->daqPanel, "Select All"));
    QVERIFY(zqtest::clickButton(panel->daqPanel, "Close"));
    QVERIFY(acquire());
    QCoreApplication::sendPostedEvents(); // layouts
    const QSize canvasSize = canvas->size();
    QVERIFY(canvasSize.height() > 100);
    QCOMPARE(legendEntryCount(panel.get()), 26);
    QVERIFY(panel->plot->stripLegend()->isVisible());
    const QRect legendInPlot(panel->plot->stripLegend()->mapTo(panel->plot, QPoint(0, 0)),
                             panel->plot->stripLegend()->size());
    QVERIFY(legendInPlot.top() > canvas->geometry().bottom());
    QVERIFY(panel->plot->rect().contains(legendInPlot));
    QVERIFY(!panel->plot->stripLegend()->verticalScrollBar()->isVisible());
    const QRect view = panel->plot->stripLegend()->contentsRect();
    for (QwtLegendLabel *entry : shownEntries(panel.get())) {
        const QRect inLegend(entry->mapTo(panel->plot->stripLegend(), QPoint(0, 0)), entry->size());
        QVERIFY2(view.contains(inLegend), qPrintable(entry->text().text()));
    }

    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->stop();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(legendEntryCount(panel.get()), 0);
    QCOMPARE(canvas->size(), canvasSize);
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->start();
    panel->timerCallback();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(legendEntryCount(panel.get()), 26);
    QCOMPARE(canvas->size(), canvasSize);

    QVERIFY(zqtest::selectChannels(panel.get(), {0}));
    QVERIFY(acquire());
    QCoreApplication::sendPostedEvents();
    QCOMPARE(legendEntryCount(panel.get()), 1);
    QCOMPARE(canvas->width(), canvasSize.width());
    QVERIFY(canvas->height() > canvasSize.height());
    const QSize oneRowCanvas = canvas->size();
    QVERIFY(acquire());
    QCoreApplication::sendPostedEvents();
    QCOMPARE(canvas->size(), oneRowCanvas);
}

// Curves and entries are kept for the next acquisition; what the user sees after a start is
// nothing, after the next completion only the new acquisition's curves and entries.
void tst_panelplot::nothingOfTheLastAcquisitionStays()
{
    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    QVERIFY(zqtest::clickButton(panel->daqPanel, "Select All"));
    QVERIFY(zqtest::clickButton(panel->daqPanel, "Close"));
    QVERIFY(acquire());
    QCOMPARE(panel->plotCurves().size(), 26);

    QVERIFY(zqtest::selectChannels(panel.get(), {3, 24}));
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->stop();
    QVERIFY(panel->plotCurves().isEmpty());
    QCOMPARE(legendEntryCount(panel.get()), 0);
    for (QwtPlotItem *item : panel->plot->itemList(QwtPlotItem::Rtti_PlotCurve))
        QCOMPARE(int(static_cast<QwtPlotCurve *>(item)->dataSize()), 0);
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->start();
    panel->timerCallback();

    const QList<QwtPlotCurve *> curves = panel->plotCurves();
    QCOMPARE(curves.size(), 2);
    QCOMPARE(panel->curves[0], curves.at(0));
    QCOMPARE(panel->curves[1], curves.at(1));
    QCOMPARE(panel->curves[2], nullptr);
    QCOMPARE(curves.at(0)->title().text(), QString("Ch 4"));
    QCOMPARE(curves.at(0)->pen().color(), QColor(Qt::blue));
    QCOMPARE(curves.at(1)->title().text(), QString("Gnd"));
    QCOMPARE(curves.at(1)->pen().color(), QColor(Qt::magenta));
    QCOMPARE(zqtest::yValues(curves.at(1)), QVector<double>(100, 0.0));
    const QList<QwtLegendLabel *> entries = shownEntries(panel.get());
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0)->text().text(), QString("Ch 4"));
    QCOMPARE(entries.at(1)->text().text(), QString("Gnd"));
    QVERIFY(panel->plot->axisScaleDiv(QwtPlot::yLeft).upperBound() <= 10.0); // no old curve in the scales
}

// An entry kept from the last acquisition comes back as a new one would: unchecked, with nothing
// told about it, and its curve shown.
void tst_panelplot::keptEntryIsUncheckedAgain()
{
    QVERIFY(zqtest::selectChannels(panel.get(), {0, 1}));
    QVERIFY(acquire());
    auto *entry = qobject_cast<QwtLegendLabel *>(legendEntries(panel.get(), panel->curves[0]).value(0));
    QVERIFY(entry);
    QVERIFY(entry->isChecked()); // checked while its curve is shown
    QTest::mouseClick(entry, Qt::LeftButton);
    QVERIFY(!entry->isChecked());
    QVERIFY(!panel->curves[0]->isVisible());

    // The next acquisition reuses the entry; the channel stays hidden, and nothing is signalled.
    QSignalSpy checked(panel->plot->stripLegend(), &QwtLegend::checked);
    QVERIFY(acquire());
    const QList<QWidget *> entries = legendEntries(panel.get(), panel->curves[0]);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first(), static_cast<QWidget *>(entry));
    QVERIFY(!entry->isChecked());
    QVERIFY(!entry->isHidden());
    QVERIFY(!panel->curves[0]->isVisible());
    QVERIFY(panel->curves[1]->isVisible());
    QCOMPARE(checked.count(), 0);
}

// The curves draw from the acquisition's own values, without a copy, and an acquisition of
// another size replaces what they draw from.
void tst_panelplot::curvesDrawFromTheRecord()
{
    QVERIFY(zqtest::selectChannels(panel.get(), {0, 2, 25}));
    panel->daqPanel->scans->setValue(300);
    QVERIFY(acquire());
    panel->daqPanel->scans->setValue(40);
    QVERIFY(acquire());
    const zq7260fp_daqRecord &record = panel->lastAcquisition();
    QCOMPARE(record.scans, 40);
    for (int k = 0; k < 3; ++k) {
        const auto *points = dynamic_cast<const QwtCPointerData *>(panel->curves[k]->data());
        QVERIFY(points);
        QCOMPARE(points->yData(), record.channelValues(k));
        QCOMPARE(int(points->size()), 40);
        const QVector<double> y = zqtest::yValues(panel->curves[k]);
        QCOMPARE(y, QVector<double>(record.channelValues(k), record.channelValues(k) + 40));
    }
    QCOMPARE(zqtest::xValues(panel->curves[2]).last(), record.x(39));
}

ZQ_TEST_MAIN(tst_panelplot)
#include "tst_panelplot.moc"
