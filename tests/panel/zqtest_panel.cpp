/*
 * Helpers for tests that drive the panel through its own widgets. A test first loads a simulated
 * system with one card, then opens a panel on it or in demo form, sets channels and trigger source
 * by mouse and key, and reads the result back from the plot's visible curves. The order matters
 * for openPanel, whose message boxes are answered only while the panel is being constructed.
 */
#include "zqtest_panel.h"

#include "boxanswerer.h"
#include "zqsim.h"

#include "zq5500fp_led.h"

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_series_data.h>

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTest>

// Hidden curves are left out. The cast is sound because itemList is asked for Rtti_PlotCurve items
// alone.
QList<QwtPlotCurve *> TestPanel::plotCurves() const
{
    QList<QwtPlotCurve *> list;
    for (QwtPlotItem *item : plot->itemList(QwtPlotItem::Rtti_PlotCurve)) {
        if (item->isVisible())
            list.append(static_cast<QwtPlotCurve *>(item));
    }
    return list;
}

QString TestPanel::scansText() const
{
    return scansLabel->text();
}

namespace zqtest {

const char *const CardDescriptor = "VXI0::5::INSTR";

QByteArray oneCardSystem(const QJsonObject &card)
{
    QJsonObject record = card;
    // Works on a copy, so the caller's card keeps its fields; a "code" already given there is
    // replaced in the copy.
    record.insert("code", "0xC61E");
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

std::unique_ptr<TestPanel> openPanel(zq7260_fc *fc, QStringList *boxTexts, int noAnswers)
{
    BoxAnswerer answerer;
    answerer.answer(QStringLiteral("Auto Find"));
    for (int i = 0; i < noAnswers; ++i)
        answerer.answer(QStringLiteral("No"));
    auto panel = std::make_unique<TestPanel>(fc);
    if (boxTexts) {
        // Starts at 1 to skip the box answered with "Auto Find"; with one box or none seen,
        // nothing is appended.
        for (int i = 1; i < answerer.seen.size(); ++i)
            boxTexts->append(answerer.seen.at(i).text);
    }
    return panel;
}

std::unique_ptr<TestPanel> openDemoPanel(zq7260_fc *fc)
{
    return std::make_unique<TestPanel>(fc, TestPanel::Demo{});
}

void clickButton(QWidget *parent, const QString &text)
{
    for (QPushButton *button : parent->findChildren<QPushButton *>()) {
        if (button->text() == text) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no button \"%1\"").arg(text)));
}

// Each id is an index into channelNames, and the box is found by its label. An id listed twice
// clicks its box twice, which unchecks it again.
void selectChannels(TestPanel *panel, const QList<int> &ids)
{
    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    QVERIFY(panel->daqPanel->isVisible());
    clickButton(panel->daqPanel, QStringLiteral("Clear All"));
    for (int id : ids) {
        const QString name = QString::fromLatin1(zq7260fp_daqConfigWidget::channelNames[id]);
        bool found = false;
        for (QCheckBox *box : panel->daqPanel->findChildren<QCheckBox *>()) {
            if (box->text() == name) {
                QTest::mouseClick(box, Qt::LeftButton);
                found = true;
            }
        }
        QVERIFY2(found, qPrintable(name));
    }
    clickButton(panel->daqPanel, QStringLiteral("Close"));
    QVERIFY(!panel->daqPanel->isVisible());
}

// Steps one entry per key press, so going from 0 to 2 takes two Down keys. The index must be an
// entry the keys can reach, as the loops end only there.
void selectTriggerSource(TestPanel *panel, int index)
{
    QComboBox *itri = panel->daqPanel->itri;
    while (itri->currentIndex() < index)
        QTest::keyClick(itri, Qt::Key_Down);
    while (itri->currentIndex() > index)
        QTest::keyClick(itri, Qt::Key_Up);
}

// Entry i belongs to the same sample as entry i of xValues; a curve without data gives an empty
// vector.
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
