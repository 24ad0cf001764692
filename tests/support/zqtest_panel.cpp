#include "zqtest_panel.h"

#include "boxanswerer.h"
#include "zqcheck.h"
#include "zqsim.h"

#include "zq5500fp_led.h"
#include "zq7260fp_export.h"

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_scale_map.h>
#include <qwt_series_data.h>

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

namespace zqtest {

QList<QwtPlotCurve *> TestPanel::plotCurves() const
{
    // The curves of the acquisition shown, in list order, hidden ones included; curves kept for a
    // later acquisition are not among them.
    QList<QwtPlotCurve *> list;
    // Null entries are skipped, so callers can dereference every curve in the result.
    for (QwtPlotCurve *curve : curves) {
        if (curve)
            list.append(curve);
    }
    return list;
}

QString TestPanel::scansText() const
{
    return scansLabel->text();
}

const char *const CardDescriptor = "VXI0::5::INSTR";

QByteArray oneCardSystem(const QJsonObject &card)
{
    QJsonObject record = card;
    record.insert("code", "0xC61E");
    // The 0 fills the first slot entry, so the card comes second and is function card 2, matching
    // CardFc.
    const QJsonObject carrier{{"model", 5500}, {"slots", QJsonArray{0, record}}};
    const QJsonObject resource{{"descriptor", CardDescriptor}, {"slot", 5}, {"carrier", carrier}};
    return QJsonDocument(QJsonObject{{"timeScale", 0.0}, {"resources", QJsonArray{resource}}}).toJson();
}

bool loadOneCard(const QJsonObject &card)
{
    QString error;
    if (!zqsim::loadSystemFromText(oneCardSystem(card), &error)) {
        qWarning("simulated system: %s", qPrintable(error));
        return false;
    }
    return true;
}

QString cardSettings()
{
    const zqsim::CardState s = zqsim::cardState(CardDescriptor, CardFc);
    return QStringLiteral(
               "gain %1 filter %2 otd %3 pattern %4 conv %5 interval %6 scans %7 itri %8 otri %9%10%11 vref %12")
        .arg(s.gain)
        .arg(s.filter)
        .arg(s.otd)
        .arg(s.pattern, 0, 16)
        .arg(zq7260fp_export::number(s.convTime), zq7260fp_export::number(s.scanInterval))
        .arg(s.nScans)
        .arg(s.itri)
        .arg(s.otri[0])
        .arg(s.otri[1])
        .arg(s.otri[2])
        .arg(zq7260fp_export::number(s.vrefOutput));
}

// The answers are queued before the panel is built because its constructor runs the whole
// connection workflow and opens the boxes. They are used in order: "Auto Find" first, then the
// "No" answers.
std::unique_ptr<TestPanel> openPanel(zq7260_fc *fc, QStringList *boxTexts, int noAnswers)
{
    BoxAnswerer answerer;
    answerer.answer(QStringLiteral("Auto Find"));
    for (int i = 0; i < noAnswers; ++i)
        answerer.answer(QStringLiteral("No"));
    auto panel = std::make_unique<TestPanel>(fc);
    if (boxTexts) {
        // Entry 0 is the connection question, so copying starts at 1: with three boxes seen, the
        // texts of the last two are appended. Texts already in the caller's list stay there.
        for (int i = 1; i < answerer.seen.size(); ++i)
            boxTexts->append(answerer.seen.at(i).text);
    }
    return panel;
}

std::unique_ptr<TestPanel> openDemoPanel(zq7260_fc *fc)
{
    return std::make_unique<TestPanel>(fc, TestPanel::Demo{});
}

bool clickButton(QWidget *parent, const QString &text)
{
    for (QPushButton *button : parent->findChildren<QPushButton *>()) {
        if (button->text() == text) {
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        }
    }
    // Reached when no button has exactly this text. The macro records the failure and returns
    // false, which is why no return statement follows.
    ZQ_FAIL(qPrintable(QStringLiteral("no button \"%1\"").arg(text)));
}

// Clearing first makes each click check its box instead of toggling an earlier choice. An id given
// twice is clicked twice, which unchecks it again. A failed step returns at once and may leave the
// dialog open.
bool selectChannels(TestPanel *panel, const QList<int> &ids)
{
    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    ZQ_VERIFY(panel->daqPanel->isVisible());
    ZQ_VERIFY(clickButton(panel->daqPanel, QStringLiteral("Clear All")));
    for (int id : ids) {
        const QString name = QString::fromLatin1(zq7260fp_daqConfigWidget::channelNames[id]);
        bool found = false;
        for (QCheckBox *box : panel->daqPanel->findChildren<QCheckBox *>()) {
            if (box->text() == name) {
                QTest::mouseClick(box, Qt::LeftButton);
                found = true;
            }
        }
        ZQ_VERIFY2(found, qPrintable(name));
    }
    ZQ_VERIFY(clickButton(panel->daqPanel, QStringLiteral("Close")));
    ZQ_VERIFY(!panel->daqPanel->isVisible());
    return true;
}

bool selectTriggerSource(TestPanel *panel, int index)
{
    QComboBox *itri = panel->daqPanel->itri;
    ZQ_VERIFY2(index >= 0 && index < itri->count(), qPrintable(QStringLiteral("no trigger source %1").arg(index)));
    // Each key moves one entry: more presses than entries mean a key that did not move it.
    for (int presses = 0; itri->currentIndex() != index; ++presses) {
        ZQ_VERIFY2(presses < itri->count(),
                   qPrintable(QStringLiteral("the arrow keys did not reach trigger source %1 (at %2)")
                                  .arg(index)
                                  .arg(itri->currentIndex())));
        QTest::keyClick(itri, itri->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    }
    return true;
}

// Uses the present scales of the bottom and left axes, so a point must be computed again after
// zooming. Rounding to whole pixels means that plotPoint gives the value back to within about half
// a pixel.
QPoint canvasPoint(const QwtPlot *plot, double x, double y)
{
    return QPoint(qRound(plot->canvasMap(QwtPlot::xBottom).transform(x)),
                  qRound(plot->canvasMap(QwtPlot::yLeft).transform(y)));
}

QPointF plotPoint(const QwtPlot *plot, const QPoint &pos)
{
    return QPointF(plot->canvasMap(QwtPlot::xBottom).invTransform(pos.x()),
                   plot->canvasMap(QwtPlot::yLeft).invTransform(pos.y()));
}

void moveMouse(QWidget *widget, const QPoint &pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    // A move has no button that caused it, hence NoButton; the held ones go in buttons.
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, buttons, modifiers);
    QSpontaneKeyEvent::setSpontaneous(&move);
    // notify is called directly because sendEvent would clear the spontaneous flag set just
    // before.
    QApplication::instance()->notify(widget, &move);
}

void turnWheel(QWidget *widget, const QPoint &pos, int angleDelta, Qt::KeyboardModifiers modifiers)
{
    // The angle is in eighths of a degree, so 120 is one 15-degree step of a common wheel. The
    // pixel delta stays empty.
    QWheelEvent wheel(QPointF(pos), QPointF(widget->mapToGlobal(pos)), QPoint(), QPoint(0, angleDelta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::instance()->notify(widget, &wheel);
}

void drag(QWidget *widget, Qt::MouseButton button, const QPoint &from, const QPoint &to,
          Qt::KeyboardModifiers modifiers)
{
    QTest::mousePress(widget, button, modifiers, from);
    constexpr int Steps = 4;
    // From (10,10) to (50,30) the moves go to (20,15), (30,20), (40,25) and (50,30). The last one
    // lands exactly on the target, so the widget has seen the end position before the release.
    for (int i = 1; i <= Steps; ++i)
        moveMouse(widget, from + (to - from) * i / Steps, button, modifiers);
    QTest::mouseRelease(widget, button, modifiers, to);
}

// Samples are in curve order, so entry i here belongs to entry i of xValues. A curve without data
// gives an empty vector.
QVector<double> yValues(const QwtPlotCurve *curve)
{
    QVector<double> v;
    for (size_t i = 0; i < curve->dataSize(); ++i)
        v.append(curve->sample(int(i)).y());
    return v;
}

QVector<double> xValues(const QwtPlotCurve *curve)
{
    QVector<double> v;
    for (size_t i = 0; i < curve->dataSize(); ++i)
        v.append(curve->sample(int(i)).x());
    return v;
}

} // namespace zqtest
