// The card panel as the panel tests see it: its members opened, started in demo mode or against
// a simulated system of one 7260, and the small steps of a user at the panel and its DAQ dialog.
#ifndef TESTS_SUPPORT_ZQTEST_PANEL_H
#define TESTS_SUPPORT_ZQTEST_PANEL_H

#include "zq7260fp.h"
#include "zq7260fp_daqConfigWidget.h"
#include "zq7260fp_demoSource.h"
#include "zq7260fp_fc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonObject>
#include <QList>
#include <QSpinBox>
#include <QString>
#include <QVector>

#include <memory>

class QwtPlot;
class QwtPlotCurve;

namespace zqtest {

class TestPanel : public zq7260fp_App
{
public:
    // Demo mode without the connection question.
    struct Demo
    { };
    TestPanel(zq5500fp_genFC *fc, Demo)
        : zq7260fp_App(fc, true)
    { }
    // The whole connection workflow; the test answers its boxes.
    explicit TestPanel(zq5500fp_genFC *fc)
        : zq7260fp_App(fc)
    { }

    using zq5500fp_app::aboutDialog;
    using zq5500fp_app::autoscaleButton;
    using zq5500fp_app::closeButton;
    using zq5500fp_app::helpButton;
    using zq5500fp_app::resetButton;
    using zq5500fp_app::startButton;
    using zq5500fp_app::startContButton;
    using zq5500fp_AppFC::d_demo;
    using zq5500fp_AppFC::d_vi;
    using zq7260fp_App::curves;
    using zq7260fp_App::daqBuf;
    using zq7260fp_App::daqButton;
    using zq7260fp_App::daqLed;
    using zq7260fp_App::daqPanel;
    using zq7260fp_App::daqState;
    using zq7260fp_App::feButton;
    using zq7260fp_App::itriButton;
    using zq7260fp_App::plot;
    using zq7260fp_App::plotTools;
    using zq7260fp_App::pollTimer;
    using zq7260fp_App::progressLabel;
    using zq7260fp_App::scansLabel;
    using zq7260fp_App::spectrumView;
    using zq7260fp_App::zoomer;

    static int simulatedScans() { return zq7260fp_demoSource::demoScans; }

    // The curves the plot now shows, in attachment order (curves kept for later acquisitions
    // stay attached, hidden).
    QList<QwtPlotCurve *> plotCurves() const;
    QString scansText() const;
};

} // namespace zqtest

namespace zqtest {

// Where the one simulated card sits.
extern const char *const CardDescriptor; // "VXI0::5::INSTR"
constexpr int CardFc = 2;

// A system with one VXI carrier holding one 7260 in FC 2; card adds keys to the card's record
// ("variant", "vref", "faults", ...). timeScale 0: everything simulated happens at once.
QByteArray oneCardSystem(const QJsonObject &card = QJsonObject());
bool loadOneCard(const QJsonObject &card = QJsonObject());
// The settings of the one card that a setup sets, as one comparable text: "gain 2 filter 0 otd 1
// pattern 2000014 conv 5.12e-05 interval 0.002048 scans 250 itri 0 otri 000 vref 0.45".
QString cardSettings();

// A panel connected through Auto Find to the one card; every box opened while it is built and
// not answered by extra is answered "No" (up to noAnswers of them).
std::unique_ptr<TestPanel> openPanel(zq7260_fc *fc, QStringList *boxTexts = nullptr, int noAnswers = 0);
std::unique_ptr<TestPanel> openDemoPanel(zq7260_fc *fc);

// The DAQ dialog as a user drives it: opened with "DAQ...", all cleared, the channels checked
// one by one, closed with "Close". False, the test failed, when a step did not work.
[[nodiscard]] bool selectChannels(TestPanel *panel, const QList<int> &ids);
// Input-trigger source by pressing the arrow keys in its combo box (0 "Clock Divider",
// 2 "Software"), taking effect on the card with the next write of the dialog. False, the test
// failed, when there is no such source or the keys do not reach it.
[[nodiscard]] bool selectTriggerSource(TestPanel *panel, int index);
// False, the test failed, when parent has no such button.
[[nodiscard]] bool clickButton(QWidget *parent, const QString &text);

// The canvas position (pixels) of a point in plot coordinates, and back.
QPoint canvasPoint(const QwtPlot *plot, double x, double y);
QPointF plotPoint(const QwtPlot *plot, const QPoint &pos);
// A mouse move (with buttons held) and a wheel turn on a widget, delivered as the window system
// would deliver them.
void moveMouse(QWidget *widget, const QPoint &pos, Qt::MouseButtons buttons = Qt::NoButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void turnWheel(QWidget *widget, const QPoint &pos, int angleDelta, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Press at from, move to to in steps, release: a drag with one button.
void drag(QWidget *widget, Qt::MouseButton button, const QPoint &from, const QPoint &to,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The y values of a curve and its x values.
QVector<double> yValues(const QwtPlotCurve *curve);
QVector<double> xValues(const QwtPlotCurve *curve);

} // namespace zqtest

#endif // TESTS_SUPPORT_ZQTEST_PANEL_H
