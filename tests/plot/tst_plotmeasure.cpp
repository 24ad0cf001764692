// The measurements in the statistics window against a simulated card's square, sine and steps and
// their formulas, with dashes where the signal does not allow one (fewer than two periods, between
// the cursors too), in the table and its copy; and the channels' scaling set in its dialog from
// the legend's context menu, driven as a user does, shown by the plot, its axis, readout and
// statistics, kept by the acquisition the files are written from.
#include "expectedvalue.h"
#include "zqtest_plot.h"

#include "zqsim.h"
#include "zqcheck.h"
#include "zqtest.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_digitCtrl.h"
#include "zq7260fp_channelScaleDialog.h"
#include "zq7260fp_channelStatistics.h"
#include "zq7260fp_daqConfigWidget.h"
#include "zq7260fp_measurements.h"
#include "zq7260fp_plotCursors.h"
#include "zq7260fp_plotReadout.h"
#include "zq7260fp_plotTools.h"
#include "zq7260fp_plotView.h"
#include "zq7260fp_statisticsPanel.h"
#include "zq_resources.h"

#include <qwt_legend_label.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_text.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include <cmath>
#include <optional>

namespace {

constexpr int CopyRole = Qt::UserRole + 1;
constexpr double Interval = 2.048e-4; // the scan interval of these acquisitions
constexpr int Scans = 2000;
// Five whole periods in the acquisition: 400 scans a period.
constexpr double Frequency = 5.0 / (Scans * Interval);

// Empty when the table's cell shows the measurement: its dash when there is none, otherwise a
// text with the number and the copy the number itself (times factor).
QString cellVerdict(const QTableWidget *table, int row, int column, const std::optional<double> &value,
                    double factor = 1.0)
{
    const QTableWidgetItem *item = table->item(row, column);
    if (!item)
        return QStringLiteral("column %1: no cell").arg(column);
    if (!value) {
        if (item->text() != zq7260fp_measurements::notAvailableText() || !item->data(CopyRole).toString().isEmpty())
            return QStringLiteral("column %1: \"%2\", expected a dash").arg(column).arg(item->text());
        return QString();
    }
    if (item->text() == zq7260fp_measurements::notAvailableText())
        return QStringLiteral("column %1: a dash, expected %2").arg(column).arg(*value);
    if (item->data(CopyRole).toDouble() != factor * *value)
        return QStringLiteral("column %1 copies %2, not %3")
            .arg(column)
            .arg(item->data(CopyRole).toDouble())
            .arg(*value);
    return QString();
}

} // namespace

Q_DECLARE_METATYPE(Expected)

class tst_plotmeasure : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void statisticsWindow_data();
    void statisticsWindow();
    void betweenTheCursors();
    void sampleAxis();
    void scalingDialog();
    void scalingDialogRefuses_data();
    void scalingDialogRefuses();

private:
    // A panel on the simulated card whose Ch 1 carries signal, with Ch 1 and Gnd acquired once:
    // Scans scans Interval apart on the clock divider.
    bool acquireSignal(const QJsonObject &signal);

    zq7260_fc fc;
    std::unique_ptr<zqtest::TestPanel> panel;
};

void tst_plotmeasure::initTestCase()
{
    zq_initResources();
    zq5500fp_setModelText(fc.modelText());
}

void tst_plotmeasure::cleanup()
{
    panel.reset();
    zqsim::reset();
}

bool tst_plotmeasure::acquireSignal(const QJsonObject &signal)
{
    ZQ_VERIFY(zqtest::loadOneCard(QJsonObject{{"signals", QJsonObject{{"Ch 1", signal}}}}));
    panel = zqtest::openPanel(&fc);
    ZQ_VERIFY(panel);
    panel->show();
    panel->activateWindow();
    ZQ_VERIFY(QTest::qWaitForWindowActive(panel.get()));
    ZQ_VERIFY(zqtest::selectChannels(panel.get(), {0, 24}));
    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    panel->daqPanel->scans->setValue(Scans);
    panel->daqPanel->freq->setValue(Interval);
    ZQ_VERIFY(zqtest::clickButton(panel->daqPanel, QStringLiteral("Close")));
    panel->activateWindow();
    ZQ_VERIFY(QTest::qWaitForWindowActive(panel.get()));
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->stop();
    for (int i = 0; i < 100 && panel->startContButton->isChecked(); ++i) {
        panel->pollTimer->start();
        panel->timerCallback();
    }
    const zq7260fp_daqRecord &record = panel->lastAcquisition();
    ZQ_VERIFY(!record.demo);
    ZQ_COMPARE(record.scans, Scans);
    ZQ_COMPARE(record.scanInterval, Interval);
    return true;
}

void tst_plotmeasure::statisticsWindow_data()
{
    QTest::addColumn<QJsonObject>("signal");
    QTest::addColumn<Expected>("frequency");
    QTest::addColumn<Expected>("duty");
    QTest::addColumn<Expected>("rise");
    QTest::addColumn<Expected>("fall");
    QTest::addColumn<Expected>("acRms");
    const double none = std::nan("");
    const double dt = Interval;
    // A sine of amplitude A over whole periods: 10 % to 90 % is -0.8 A to 0.8 A, asin(0.8) / (pi f);
    // AC RMS A / sqrt 2; half the period above its mean.
    const double sineRise = std::asin(0.8) / (M_PI * Frequency);
    QTest::newRow("sine 2 V") << QJsonObject{{"shape", "sine"}, {"amplitude", 2}, {"frequency", Frequency}}
                              << Expected{Frequency, 1e-6} << Expected{0.5, 1e-6} << Expected{sineRise, 1e-6}
                              << Expected{sineRise, 1e-6} << Expected{2 / std::sqrt(2.0), 1e-9};
    // A square of +-1 V about 0.5 V, its edges half a scan off the scans (0.45 degrees of 400
    // scans): each edge jumps within a scan, and 10 % to 90 % is 0.8 of it. AC RMS the amplitude.
    QTest::newRow("square 1 V, offset 0.5 V")
        << QJsonObject{{"shape", "square"},
                       {"amplitude", 1},
                       {"frequency", Frequency},
                       {"offset", 0.5},
                       {"phase", 0.45}}
        << Expected{Frequency, 1e-9} << Expected{0.5, 1e-9} << Expected{0.8 * dt, 1e-12} << Expected{0.8 * dt, 1e-12}
        << Expected{1, 1e-12};
    // Steps 0, 1, 2, 3 V of 100 scans each, half a scan off (1.8 degrees of a level): the rise from
    // 0.3 V to 2.7 V spans the two middle levels and 0.4 of a scan, the fall is one jump; half the
    // period above the mean (1.5 V); AC RMS sqrt(1.25).
    QTest::newRow("steps 0 1 2 3") << QJsonObject{{"shape", "steps"},
                                                  {"levels", QJsonArray{0, 1, 2, 3}},
                                                  {"frequency", 4 * Frequency},
                                                  {"phase", 1.8}}
                                   << Expected{Frequency, 1e-9} << Expected{0.5, dt} << Expected{200.4 * dt, 1e-9}
                                   << Expected{0.8 * dt, 1e-12} << Expected{std::sqrt(1.25), 1e-9};
    // One and a half periods: no frequency, period or duty cycle; its edges and AC RMS still. Over
    // 0 to 3 pi the sine's mean is 2 / (3 pi) and its mean square 1/2.
    const double mean = 2 / (3 * M_PI);
    QTest::newRow("sine, 1.5 periods") << QJsonObject{{"shape", "sine"},
                                                      {"amplitude", 1},
                                                      {"frequency", 0.3 * Frequency}}
                                       << Expected{none, 0} << Expected{none, 0}
                                       << Expected{std::asin(0.8) / (M_PI * 0.3 * Frequency), 1e-5}
                                       << Expected{std::asin(0.8) / (M_PI * 0.3 * Frequency), 1e-5}
                                       << Expected{std::sqrt(0.5 - mean * mean), 1e-4};
    // A constant: no period, no edge; its AC RMS 0.
    QTest::newRow("dc 1.5 V") << QJsonObject{{"shape", "dc"}, {"offset", 1.5}} << Expected{none, 0} << Expected{none, 0}
                              << Expected{none, 0} << Expected{none, 0} << Expected{0, 1e-12};
}

// The table shows what the tools measured, and that is what the formulas say.
void tst_plotmeasure::statisticsWindow()
{
    QFETCH(QJsonObject, signal);
    QFETCH(Expected, frequency);
    QFETCH(Expected, duty);
    QFETCH(Expected, rise);
    QFETCH(Expected, fall);
    QFETCH(Expected, acRms);
    QVERIFY(acquireSignal(signal));
    QTest::keyClick(panel.get(), Qt::Key_F8);
    QVERIFY(QTest::qWaitForWindowExposed(panel->plotTools->statisticsPanel()));

    const QVector<zq7260fp_measurements> &all = panel->plotTools->measurements();
    QCOMPARE(all.size(), 2);
    const zq7260fp_measurements &m = all.at(0);
    const Expected period =
        std::isnan(frequency.value)
            ? frequency
            : Expected{1 / frequency.value, frequency.tolerance / std::pow(frequency.value, 2) * 1.01};
    QStringList wrong;
    for (const QString &w : {verdict("frequency", m.frequency, frequency), verdict("period", m.period, period),
                             verdict("duty cycle", m.dutyCycle, duty), verdict("rise time", m.riseTime, rise),
                             verdict("fall time", m.fallTime, fall), verdict("AC RMS", m.acRms, acRms)}) {
        if (!w.isEmpty())
            wrong.append(w);
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));

    const QTableWidget *table = panel->plotTools->table()->table();
    QCOMPARE(table->rowCount(), 2);
    for (const QString &w : {cellVerdict(table, 0, zq7260fp_statisticsPanel::FrequencyColumn, m.frequency),
                             cellVerdict(table, 0, zq7260fp_statisticsPanel::PeriodColumn, m.period),
                             cellVerdict(table, 0, zq7260fp_statisticsPanel::DutyCycleColumn, m.dutyCycle, 100.0),
                             cellVerdict(table, 0, zq7260fp_statisticsPanel::RiseTimeColumn, m.riseTime),
                             cellVerdict(table, 0, zq7260fp_statisticsPanel::FallTimeColumn, m.fallTime),
                             cellVerdict(table, 0, zq7260fp_statisticsPanel::AcRmsColumn, m.acRms)}) {
        if (!w.isEmpty())
            wrong.append(w);
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    if (m.frequency) {
        QVERIFY(table->item(0, zq7260fp_statisticsPanel::FrequencyColumn)->text().endsWith("Hz"));
        QVERIFY(table->item(0, zq7260fp_statisticsPanel::PeriodColumn)->text().endsWith("s"));
        QVERIFY(table->item(0, zq7260fp_statisticsPanel::DutyCycleColumn)->text().endsWith("%"));
    }

    // The copy: the same numbers, empty fields for the dashes.
    const QStringList lines = panel->plotTools->table()->tableText().split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(0).endsWith("\tFrequency (Hz)\tPeriod (s)\tDuty cycle (%)\tRise time (s)\tFall time (s)\t"
                                 "AC RMS (V)"));
    const QStringList fields = lines.at(1).split('\t');
    QCOMPARE(fields.size(), int(zq7260fp_statisticsPanel::ColumnCount));
    const auto copied = [&](int column) -> std::optional<double> {
        if (fields.at(column).isEmpty())
            return std::nullopt;
        return fields.at(column).toDouble();
    };
    QCOMPARE(copied(zq7260fp_statisticsPanel::FrequencyColumn), m.frequency);
    QCOMPARE(copied(zq7260fp_statisticsPanel::PeriodColumn), m.period);
    QCOMPARE(copied(zq7260fp_statisticsPanel::RiseTimeColumn), m.riseTime);
    QCOMPARE(copied(zq7260fp_statisticsPanel::AcRmsColumn), m.acRms);
}

// Between the cursors over one period and a half of five: the period goes, the rest stays; the
// cursors removed, it comes back.
void tst_plotmeasure::betweenTheCursors()
{
    QVERIFY(acquireSignal(QJsonObject{{"shape", "sine"}, {"amplitude", 2}, {"frequency", Frequency}}));
    panel->plotTools->cursors()->place(0, 100 * Interval);
    panel->plotTools->cursors()->place(1, 700 * Interval);
    QCOMPARE(panel->plotTools->cursors()->scan(0), 100);
    QCOMPARE(panel->plotTools->cursors()->scan(1), 700);
    const zq7260fp_measurements between = panel->plotTools->measurements().at(0);
    QVERIFY(!between.frequency);
    QVERIFY(!between.period);
    QVERIFY(!between.dutyCycle);
    QVERIFY(between.riseTime);
    QVERIFY(between.acRms);
    const QTableWidget *table = panel->plotTools->table()->table();
    QCOMPARE(table->item(0, zq7260fp_statisticsPanel::FrequencyColumn)->text(),
             zq7260fp_measurements::notAvailableText());
    QTest::keyClick(panel.get(), Qt::Key_Delete);
    const zq7260fp_measurements whole = panel->plotTools->measurements().at(0);
    QVERIFY(whole.frequency);
    QVERIFY(std::fabs(*whole.frequency - Frequency) <= 1e-6);
    // The table is brought up to date when it is looked at.
    table = panel->plotTools->table()->table();
    QCOMPARE(table->item(0, zq7260fp_statisticsPanel::FrequencyColumn)->data(CopyRole).toDouble(), *whole.frequency);
}

// Without the clock divider the x axis counts samples: periods and edges in samples, the frequency
// per sample, in the table and in its copy's titles.
void tst_plotmeasure::sampleAxis()
{
    zq7260fp_daqRecord record;
    record.channels = {0};
    record.triggerSource = 2;
    record.scans = 100;
    for (int j = 0; j < record.scans; ++j)
        record.values.append((j / 10) % 2 ? -1.0 : 1.0); // a period of 20 samples, 5 of them
    const zq7260fp_measurements m = zq7260fp_measurements::measure(record.values.constData(), record.scans, 1.0);
    QVERIFY(m.period);
    QCOMPARE(*m.period, 20.0);
    zq7260fp_statisticsPanel window;
    window.setMeasurements(record, zq7260fp_channelStatistics::compute(record), -1, -1, QString(), {m});
    const QTableWidget *table = window.table();
    QCOMPARE(table->item(0, zq7260fp_statisticsPanel::PeriodColumn)->text(), QString("20 samples"));
    QCOMPARE(table->item(0, zq7260fp_statisticsPanel::FrequencyColumn)->text(), QString("0.05 per sample"));
    QCOMPARE(table->item(0, zq7260fp_statisticsPanel::DutyCycleColumn)->text(), QString("50.00 %"));
    QCOMPARE(table->item(0, zq7260fp_statisticsPanel::RiseTimeColumn)->text(), QString("0.8 samples"));
    const QString header = window.tableText().section('\n', 0, 0);
    QVERIFY2(header.endsWith("\tFrequency (1/sample)\tPeriod (samples)\tDuty cycle (%)\tRise time (samples)\t"
                             "Fall time (samples)\tAC RMS (V)"),
             qPrintable(header));
    // Each column is as wide as its text.
    const QFontMetrics metrics(table->font());
    for (int c = zq7260fp_statisticsPanel::FrequencyColumn; c < zq7260fp_statisticsPanel::ColumnCount; ++c)
        QVERIFY(table->columnWidth(c) >= metrics.horizontalAdvance(table->item(0, c)->text()));
}

// The legend's context menu on Ch 1 opens its dialog; 100 °C/V with -50 °C shows Ch 1 in °C in
// the plot, on its axis, in the readout and in the statistics, and the acquisition kept (which
// the files are written from) carries the scaling with its volts unchanged. "Volts" puts it back.
void tst_plotmeasure::scalingDialog()
{
    panel = zqtest::openShownDemoPanel(&fc);
    QVERIFY(panel);
    QVERIFY(zqtest::setUp(panel.get(), {0, 24}, 100));
    QVERIFY(zqtest::acquire(panel.get()));
    const zq7260fp_daqRecord volts = panel->lastAcquisition();
    const QVector<double> before = zqtest::yValues(zqtest::curveOf(panel.get(), 0));
    QCOMPARE(panel->plot->axisTitle(QwtPlot::yLeft).text(), QString("Volts"));

    // A right click on Ch 1's legend entry: its menu offers the scaling, which opens the dialog.
    QStringList entries;
    QTimer driver;
    driver.setInterval(5);
    connect(&driver, &QTimer::timeout, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions()) {
            entries.append(action->text());
            if (action->text() == "Scaling of Ch 1...") {
                menu->close();
                action->trigger();
                return;
            }
        }
        menu->close();
    });
    driver.start();
    QWidget *item = zqtest::legendLabel(panel.get(), zqtest::curveOf(panel.get(), 0));
    QVERIFY(item);
    const QPoint at = item->rect().center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, item->mapToGlobal(at));
    QApplication::sendEvent(item, &click);
    driver.stop();
    QVERIFY2(entries.contains("Scaling of Ch 1..."), qPrintable(entries.join(", ")));
    zq7260fp_channelScaleDialog *dialog = panel->plotTools->scaleDialog();
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCOMPARE(dialog->windowTitle(), QString("Scaling of Ch 1"));
    QCOMPARE(dialog->scaleEdit->text(), QString("1"));
    QCOMPARE(dialog->unitEdit->text(), QString("V"));

    const QString celsius = QString::fromUtf8("\xc2\xb0"
                                              "C");
    for (QLineEdit *edit : {dialog->scaleEdit, dialog->offsetEdit, dialog->unitEdit}) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
    }
    QTest::keyClicks(dialog->scaleEdit, "100");
    QTest::keyClicks(dialog->offsetEdit, "-50");
    QTest::keyClicks(dialog->unitEdit, celsius);
    QVERIFY(dialog->okButton->isEnabled());
    QTest::mouseClick(dialog->okButton, Qt::LeftButton);
    QTRY_VERIFY(!panel->plotTools->scaleDialog());

    // The plot: Ch 1 in °C, Gnd in volts, the axis naming both.
    const zq7260fp_channelScale scale = panel->plotTools->scales().of(0);
    QCOMPARE(scale.scale(), 100.0);
    QCOMPARE(scale.offset(), -50.0);
    QCOMPARE(scale.unit(), celsius);
    const QVector<double> after = zqtest::yValues(zqtest::curveOf(panel.get(), 0));
    QCOMPARE(after.size(), before.size());
    for (int j = 0; j < after.size(); ++j)
        QCOMPARE(after.at(j), 100.0 * before.at(j) - 50.0);
    QCOMPARE(zqtest::yValues(zqtest::curveOf(panel.get(), 24)), volts.values.mid(100, 100));
    QCOMPARE(panel->plot->axisTitle(QwtPlot::yLeft).text(), celsius + ", V");

    // The acquisition kept: the scaling with the volts as read.
    const zq7260fp_daqRecord &kept = panel->lastAcquisition();
    QCOMPARE(kept.scales.of(0), scale);
    QVERIFY(kept.scales.of(24).isIdentity());
    QCOMPARE(kept.values, volts.values);

    // The statistics of Ch 1 in °C, of Gnd in volts; the copy names each row's unit.
    const QTableWidget *table = panel->plotTools->table()->table();
    const zq7260fp_channelStatistics &s = panel->plotTools->statistics().at(0);
    QVERIFY(std::fabs(s.mean - (100.0 * zq7260fp_channelStatistics::compute(volts).at(0).mean - 50.0)) <= 1e-9);
    QVERIFY2(table->item(0, zq7260fp_statisticsPanel::MeanColumn)->text().endsWith(celsius),
             qPrintable(table->item(0, zq7260fp_statisticsPanel::MeanColumn)->text()));
    QVERIFY(table->item(0, zq7260fp_statisticsPanel::AcRmsColumn)->text().endsWith(celsius));
    QVERIFY(table->item(1, zq7260fp_statisticsPanel::MeanColumn)->text().endsWith(" V"));
    QCOMPARE(table->item(0, zq7260fp_statisticsPanel::MeanColumn)->data(CopyRole).toDouble(), s.mean);
    const QStringList lines = panel->plotTools->table()->tableText().split('\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.at(0).startsWith("Channel\tAt cursor 1\t") && lines.at(0).endsWith("\tAC RMS\tUnit"),
             qPrintable(lines.at(0)));
    QVERIFY(lines.at(1).endsWith("\t" + celsius));
    QVERIFY(lines.at(2).endsWith("\tV"));

    // The readout names the unit of the nearest curve's point.
    QWidget *canvas = panel->plot->canvas();
    const QPoint onCh1 =
        zqtest::canvasPoint(panel->plot, zqtest::xValues(zqtest::curveOf(panel.get(), 0)).at(50), after.at(50));
    const QString readout = panel->plotTools->readout()->readoutText(onCh1);
    QVERIFY2(readout.section('\n', 1).startsWith("Ch 1:") && readout.endsWith(celsius), qPrintable(readout));
    Q_UNUSED(canvas)

    // The next acquisition carries it too.
    QVERIFY(zqtest::acquire(panel.get()));
    QCOMPARE(panel->lastAcquisition().scales.of(0), scale);
    QCOMPARE(panel->plot->axisTitle(QwtPlot::yLeft).text(), celsius + ", V");

    // "Volts" in the dialog puts volts back.
    panel->plotTools->editScale(0);
    dialog = panel->plotTools->scaleDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->unitEdit->text(), celsius);
    QTest::mouseClick(dialog->voltsButton, Qt::LeftButton);
    QCOMPARE(dialog->scaleEdit->text(), QString("1"));
    QTest::mouseClick(dialog->okButton, Qt::LeftButton);
    QTRY_VERIFY(!panel->plotTools->scaleDialog());
    QVERIFY(panel->plotTools->scales().isIdentity());
    QVERIFY(panel->lastAcquisition().scales.isIdentity());
    QCOMPARE(panel->plot->axisTitle(QwtPlot::yLeft).text(), QString("Volts"));
    QCOMPARE(zqtest::yValues(zqtest::curveOf(panel.get(), 0)), panel->lastAcquisition().values.mid(0, 100));
}

void tst_plotmeasure::scalingDialogRefuses_data()
{
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("message");
    QTest::newRow("scale 0") << "0"
                             << "0"
                             << "V"
                             << "The scale must be a number other than 0.";
    QTest::newRow("scale not a number") << "abc"
                                        << "0"
                                        << "V"
                                        << "The scale is not a number.";
    QTest::newRow("offset not a number") << "1"
                                         << "1e"
                                         << "V"
                                         << "The offset is not a number.";
    QTest::newRow("no unit") << "1"
                             << "0"
                             << ""
                             << "The unit is empty.";
    QTest::newRow("a bracket in the unit")
        << "1"
        << "0"
        << "m]"
        << "The unit must not hold ]: it would break the column titles of saved files.";
}

// What cannot be used says why, and OK takes nothing.
void tst_plotmeasure::scalingDialogRefuses()
{
    QFETCH(QString, scale);
    QFETCH(QString, offset);
    QFETCH(QString, unit);
    QFETCH(QString, message);
    panel = zqtest::openShownDemoPanel(&fc);
    QVERIFY(panel);
    QVERIFY(zqtest::acquire(panel.get()));
    panel->plotTools->editScale(0);
    zq7260fp_channelScaleDialog *dialog = panel->plotTools->scaleDialog();
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    dialog->scaleEdit->setText(scale);
    dialog->offsetEdit->setText(offset);
    dialog->unitEdit->setText(unit);
    QCOMPARE(dialog->message(), message);
    QVERIFY(!dialog->okButton->isEnabled());
    QTest::keyClick(dialog->unitEdit, Qt::Key_Return);
    QVERIFY(dialog->isVisible());
    QTest::mouseClick(dialog->cancelButton, Qt::LeftButton);
    QTRY_VERIFY(!panel->plotTools->scaleDialog());
    QVERIFY(panel->plotTools->scales().isIdentity());
}

QTEST_MAIN(tst_plotmeasure)
#include "tst_plotmeasure.moc"
