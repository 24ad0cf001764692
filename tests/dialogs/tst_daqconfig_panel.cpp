// The data-acquisition dialog inside the panel: the reference voltages the card offers, and the
// scan interval chosen in the dialog as the acquisition's time column in the plot and the saved
// file.
#include "zqtest_dialogs.h"
#include "zqtest_panel.h"

#include "boxanswerer.h"
#include "zqtest.h"

#include "zq7260fp_daqConfigWidget.h"
#include "zq7260fp_export.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_digitCtrl.h"
#include "zq_resources.h"

#include <QComboBox>
#include <QJsonArray>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <charconv>
#include <string>

using Dialog = zq7260fp_daqConfigWidget;

namespace {

QString digits(double value)
{
    return QString::number(value, 'g', 17);
}

// The double nearest ticks tenths of a microsecond, read from its decimal text.
double decimalSeconds(qint64 ticks)
{
    const std::string text = std::to_string(ticks) + "e-7";
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Runs the poll until the acquisition started with the continuous button completes.
bool acquire(zqtest::TestPanel *panel)
{
    QSignalSpy completed(panel, &zq7260fp_App::acquisitionCompleted);
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    if (!panel->pollTimer->isActive())
        return false;
    // The ticks one after the other, without waiting for the timer; an acquisition waiting for
    // its trigger (as the demo's does) gets the input trigger.
    for (int i = 0; i < 100000 && completed.isEmpty(); ++i) {
        if (panel->daqState == 1 && panel->itriButton->isEnabled())
            QTest::mouseClick(panel->itriButton, Qt::LeftButton);
        panel->pollTimer->stop();
        panel->timerCallback();
    }
    panel->pollTimer->stop();
    return !completed.isEmpty();
}

} // namespace

class tst_daqconfig_panel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void vrefCloseEntries();
    void timeColumn_data();
    void timeColumn();

private:
    zq7260_fc fc;
    zqtest::SavedVrefTable savedVref;
};

void tst_daqconfig_panel::initTestCase()
{
    zq_initResources();
    zq5500fp_setModelText(QStringLiteral("7260"));
    savedVref.save();
}

void tst_daqconfig_panel::init()
{
    savedVref.restore();
}

// A card whose reference voltages lie within a tenth of each other: each one chosen is the one
// written to the card, shown, and kept by the next reading of the card.
void tst_daqconfig_panel::vrefCloseEntries()
{
    const QJsonArray volts{1.0, 1.05, 2.0, 2.1, -0.5};
    QVERIFY(zqtest::loadOneCard(QJsonObject{{"vref", volts}}));
    std::unique_ptr<zqtest::TestPanel> panel = zqtest::openPanel(&fc);
    QVERIFY(!panel->d_demo);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    QCOMPARE(Dialog::vrefCount, 5);

    const QStringList texts{"1.00000 V", "1.05000 V", "2.00000 V", "2.10000 V", "-0.50000 V"};
    for (const int i : {1, 3, 0, 2, 4, 1}) {
        QTest::mouseClick(panel->daqButton, Qt::LeftButton);
        Dialog *dialog = panel->daqPanel;
        QVERIFY(dialog->isVisible());
        QVERIFY(zqtest::choose(dialog->vrefCombo, texts.at(i)));
        QCOMPARE(dialog->vrefCombo->currentText(), texts.at(i));
        QVERIFY(zqtest::clickButton(dialog, QStringLiteral("Close")));
        QVERIFY(!dialog->isVisible());
        const zqsim::CardState card = zqsim::cardState(QString::fromLatin1(zqtest::CardDescriptor), zqtest::CardFc);
        QCOMPARE(card.vrefOutput, volts.at(i).toDouble());
        QCOMPARE(dialog->vrefCombo->currentIndex(), i);
    }
}

void tst_daqconfig_panel::timeColumn_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("ticks");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("row80");
    QTest::newRow("demo, 64 us") << true << "6.4e-5" << qint64(640) << "6.4e-05"
                                 << "0.00512";
    QTest::newRow("card, 64 us") << false << "6.4e-5" << qint64(640) << "6.4e-05"
                                 << "0.00512";
    QTest::newRow("card, 80 us") << false << "8e-5" << qint64(800) << "8e-05"
                                 << "0.0064";
    QTest::newRow("card, 1.4336 ms") << false << "14.336e-4" << qint64(14336) << "0.0014336"
                                     << "0.114688";
}

// The scan interval typed in the dialog gives time values that are the doubles nearest scan x
// interval in decimal: in the record, on the plot's curves and in the CSV text, bit for bit the same.
void tst_daqconfig_panel::timeColumn()
{
    QFETCH(bool, demo);
    QFETCH(QString, typed);
    QFETCH(qint64, ticks);
    QFETCH(QString, header);
    QFETCH(QString, row80);
    std::unique_ptr<zqtest::TestPanel> panel;
    if (demo) {
        panel = zqtest::openDemoPanel(&fc);
    } else {
        QVERIFY(zqtest::loadOneCard());
        panel = zqtest::openPanel(&fc);
        QVERIFY(!panel->d_demo);
    }
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));

    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    zqtest::type(panel->daqPanel->freq, typed);
    QVERIFY(zqtest::clickButton(panel->daqPanel, QStringLiteral("Close")));
    QVERIFY(acquire(panel.get()));

    const zq7260fp_daqRecord &record = panel->lastAcquisition();
    QCOMPARE(record.scans, 100);
    QCOMPARE(digits(record.scanInterval), digits(decimalSeconds(ticks)));
    const QList<QwtPlotCurve *> curves = panel->plotCurves();
    QVERIFY(!curves.isEmpty());
    const QVector<double> x = zqtest::xValues(curves.first());
    QCOMPARE(x.size(), 100);

    const QStringList lines = QString::fromUtf8(zq7260fp_export::csv(record)).split(QLatin1Char('\n'));
    QVERIFY(lines.contains(QStringLiteral("# scan interval [s]: ") + header));
    const int first = lines.indexOf(QStringLiteral("Time [s],Ch 1 [V]")) + 1;
    QVERIFY(first > 0);
    QStringList wrong;
    for (int j = 0; j < 100; ++j) {
        const double expected = decimalSeconds(j * ticks);
        const QString cell = lines.value(first + j).section(QLatin1Char(','), 0, 0);
        if (digits(record.x(j)) != digits(expected) || digits(x.at(j)) != digits(expected)
            || digits(cell.toDouble()) != digits(expected) || cell.size() > 12)
            wrong << QStringLiteral("scan %1: record %2, plot %3, file \"%4\", expected %5")
                         .arg(j)
                         .arg(digits(record.x(j)), digits(x.at(j)), cell, digits(expected));
    }
    QVERIFY2(wrong.isEmpty(),
             qPrintable(QStringLiteral("%1 of 100 times, first: %2").arg(wrong.size()).arg(wrong.value(0))));
    QCOMPARE(lines.value(first + 80).section(QLatin1Char(','), 0, 0), row80);
}

ZQ_TEST_MAIN(tst_daqconfig_panel)
#include "tst_daqconfig_panel.moc"
