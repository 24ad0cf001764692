// The channels' scaling through every file "Save Data..." writes: the CSV keeps the volts columns
// bit for bit and adds the scaled columns, which read back as the plot's scaled values; the HDF5
// file keeps the volts and holds each channel's scale, offset and unit as h5py reads them; the
// sigrok session holds the volts as without a scaling. Both CSV and HDF5 files open again with
// the scaling restored: the volts bit for bit, the plot in the channels' units.
// Needs python3 with h5py (scripts/zq installs it).
#include "zqtest_data.h"
#include "zqtest_save.h"

#include "boxanswerer.h"
#include "zqsim.h"
#include "zqcheck.h"
#include "zqtest.h"

#include "zq7260fp_channelScales.h"
#include "zq7260fp_dataControls.h"
#include "zq7260fp_dataOpener.h"
#include "zq7260fp_plotTools.h"
#include "zq7260fp_sigrokSession.h"

#include "zq5500fp_app_messages.h"
#include "zq_resources.h"

#include <qwt_plot.h>
#include <qwt_plot_curve.h>

#include <QAction>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QVariantMap>

namespace {

const QString Celsius = QString::fromUtf8("\xc2\xb0"
                                          "C");

// The scaling of a row: per channel name, scale, offset and unit (the setup's plain form).
zq7260fp_channelScales scalesOf(const QVariantMap &map)
{
    QString error;
    const std::optional<zq7260fp_channelScales> scales = zq7260fp_channelScales::fromVariant(map, &error);
    if (!scales)
        qWarning("%s", qPrintable(error));
    return scales.value_or(zq7260fp_channelScales());
}

QVariantMap entry(double scale, double offset, const QString &unit)
{
    return QVariantMap{{"scale", scale}, {"offset", offset}, {"unit", unit}};
}

} // namespace

class tst_scalingfiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void csv_data();
    void csv();
    void hdf5_data();
    void hdf5();
    void sigrok();
    void opened_data();
    void opened();

private:
    void rows();
    // The scaling set, an acquisition made, "Save Data..." into path; the acquisition saved.
    bool saveScaled(const zq7260fp_channelScales &scales, const QString &path, zq7260fp_daqRecord *saved);

    zq7260_fc fc;
    std::unique_ptr<zqtest::TestPanel> panel;
};

void tst_scalingfiles::initTestCase()
{
    zq_initResources();
    zq5500fp_setModelText(fc.modelText());
}

void tst_scalingfiles::init()
{
    panel = zqtest::openDemoPanel(&fc);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    QVERIFY(zqtest::selectChannels(panel.get(), {0, 1, 5, 25}));
}

void tst_scalingfiles::cleanup()
{
    panel.reset();
    zqsim::reset();
}

void tst_scalingfiles::rows()
{
    QTest::addColumn<QVariantMap>("scaling");
    QTest::newRow("Ch 1 in degrees") << QVariantMap{{"Ch 1", entry(100, -50, Celsius)}};
    QTest::newRow("three units, one channel in volts") << QVariantMap{
        {"Ch 1", entry(0.5, 0, "A")}, {"Ch 2", entry(-2.5e3, 1e-3, "mbar")}, {"Vref", entry(1e-3, 0, "kV")}};
    QTest::newRow("none") << QVariantMap();
}

bool tst_scalingfiles::saveScaled(const zq7260fp_channelScales &scales, const QString &path, zq7260fp_daqRecord *saved)
{
    panel->plotTools->setScales(scales);
    ZQ_VERIFY(zqtest::acquire(panel.get()));
    *saved = panel->lastAcquisition();
    ZQ_VERIFY(saved->scales == scales);
    zqtest::BoxAnswerer answerer;
    zqtest::answerFileDialog(answerer, path);
    panel->dataControls()->saveDataAction->trigger();
    ZQ_VERIFY(answerer.waitDone());
    ZQ_COMPARE(answerer.seen.size(), 1);
    ZQ_VERIFY(QFileInfo(path).isFile());
    return true;
}

void tst_scalingfiles::csv_data()
{
    rows();
}

void tst_scalingfiles::csv()
{
    QFETCH(QVariantMap, scaling);
    const zq7260fp_channelScales scales = scalesOf(scaling);
    QTemporaryDir dir;
    const QString path = dir.filePath("scaled.csv");
    zq7260fp_daqRecord record;
    QVERIFY(saveScaled(scales, path, &record));
    const zqtest::Csv csv = zqtest::readCsv(path);
    QVERIFY2(csv.error.isEmpty(), qPrintable(csv.error));

    // The volts columns as ever, then one scaled column per scaled channel.
    QStringList header{"Time [s]"};
    QList<int> scaled;
    for (int k = 0; k < record.channelCount(); ++k) {
        header.append(zq7260fp_daqRecord::channelName(record.channels.at(k)) + " [V]");
        if (!scales.of(record.channels.at(k)).isIdentity())
            scaled.append(k);
    }
    QCOMPARE(scaled.size(), scaling.size());
    for (const int k : scaled) {
        const zq7260fp_channelScale scale = scales.of(record.channels.at(k));
        header.append(zq7260fp_daqRecord::channelName(record.channels.at(k)) + " [" + scale.unit() + "]");
    }
    QCOMPARE(csv.header, header);
    for (int k = 0; k < record.channelCount(); ++k) {
        for (int j = 0; j < record.scans; ++j)
            QVERIFY(zqtest::sameBits(csv.columns.at(k + 1).at(j), record.channelValues(k)[j]));
    }
    for (int s = 0; s < scaled.size(); ++s) {
        const int k = scaled.at(s);
        const int channel = record.channels.at(k);
        const zq7260fp_channelScale scale = scales.of(channel);
        const QString name = zq7260fp_daqRecord::channelName(channel);
        QCOMPARE(csv.comment(QString("%1 scale [%2/V]").arg(name, scale.unit())).toDouble(), scale.scale());
        QCOMPARE(csv.comment(QString("%1 offset [%2]").arg(name, scale.unit())).toDouble(), scale.offset());
        // The scaled values read back as the plot shows them, bit for bit.
        const QVector<double> &column = csv.columns.at(1 + record.channelCount() + s);
        const QVector<double> plotted = zqtest::yValues(panel->plotCurves().at(k));
        QCOMPARE(column.size(), record.scans);
        for (int j = 0; j < record.scans; ++j) {
            QVERIFY(zqtest::sameBits(column.at(j), scale.scale() * record.channelValues(k)[j] + scale.offset()));
            QVERIFY(zqtest::sameBits(column.at(j), plotted.at(j)));
        }
    }
    if (scaling.isEmpty())
        QCOMPARE(zqtest::differenceToRecord(csv, record), QString());
}

void tst_scalingfiles::hdf5_data()
{
    rows();
}

// h5py reads the volts bit for bit and each channel's scale, offset and unit.
void tst_scalingfiles::hdf5()
{
    QFETCH(QVariantMap, scaling);
    const zq7260fp_channelScales scales = scalesOf(scaling);
    QTemporaryDir dir;
    const QString path = dir.filePath("scaled.h5");
    zq7260fp_daqRecord record;
    QVERIFY(saveScaled(scales, path, &record));
    QString error;
    const QJsonObject read = zqtest::readRecording(path, false, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QJsonArray groups = read.value("acquisitions").toArray();
    QCOMPARE(groups.size(), 1);
    QCOMPARE(zqtest::compareAcquisition(groups.first().toObject(), record, 1), QString());
    QCOMPARE(zqtest::compareStatistics(read.value("statistics").toObject(), 0, record, 1), QString());
    // The units as texts, in the order of the channels.
    const QJsonObject attrs = groups.first().toObject().value("attrs").toObject();
    const QJsonArray units = attrs.value("unit").toArray();
    QCOMPARE(units.size(), record.channelCount());
    for (int k = 0; k < record.channelCount(); ++k) {
        const QString name = zq7260fp_daqRecord::channelName(record.channels.at(k));
        const QString unit = scaling.contains(name) ? scaling.value(name).toMap().value("unit").toString() : "V";
        QCOMPARE(units.at(k).toString(), unit);
    }
}

// A session carries the volts only: the same entries as without a scaling.
void tst_scalingfiles::sigrok()
{
    const zq7260fp_channelScales scales = scalesOf(QVariantMap{{"Ch 1", entry(100, -50, Celsius)}});
    QTemporaryDir dir;
    zq7260fp_daqRecord record;
    QVERIFY(saveScaled(scales, dir.filePath("scaled.sr"), &record));
    zq7260fp_daqRecord volts = record;
    volts.scales = zq7260fp_channelScales();
    QCOMPARE(zq7260fp_sigrokSession::metadata(record), zq7260fp_sigrokSession::metadata(volts));
    for (int k = 0; k < record.channelCount(); ++k)
        QCOMPARE(zq7260fp_sigrokSession::analogEntry(record, k), zq7260fp_sigrokSession::analogEntry(volts, k));
}

void tst_scalingfiles::opened_data()
{
    QTest::addColumn<QVariantMap>("scaling");
    QTest::addColumn<QString>("suffix");
    const QVariantMap rows{{"Ch 1 in degrees", QVariantMap{{"Ch 1", entry(100, -50, Celsius)}}},
                           {"three units", QVariantMap{{"Ch 1", entry(0.5, 0, "A")},
                                                       {"Ch 2", entry(-2.5e3, 1e-3, "mbar")},
                                                       {"Vref", entry(1e-3, 0, "kV")}}},
                           // A scaled column titled as the volts column is: the scale lines tell them apart.
                           {"a probe in volts", QVariantMap{{"Ch 6", entry(10, 0, "V")}}},
                           {"none", QVariantMap()}};
    for (const QString &suffix : {QStringLiteral("csv"), QStringLiteral("h5")})
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            QTest::newRow(qPrintable(QString("%1, %2").arg(suffix, it.key()))) << it.value().toMap() << suffix;
}

// Saved scaled, then the scaling changed back to volts, then the file opened: the acquisition
// shown has the file's scaling, its volts are the saved ones bit for bit, and the plot shows
// scale x volts + offset with the units on its axis.
void tst_scalingfiles::opened()
{
    QFETCH(QVariantMap, scaling);
    QFETCH(QString, suffix);
    const zq7260fp_channelScales scales = scalesOf(scaling);
    QCOMPARE(scales.isIdentity(), scaling.isEmpty());
    QTemporaryDir dir;
    const QString path = dir.filePath("scaled." + suffix);
    zq7260fp_daqRecord record;
    QVERIFY(saveScaled(scales, path, &record));
    panel->plotTools->setScales(zq7260fp_channelScales());

    QString error;
    QVERIFY2(panel->dataOpener()->open(path, &error), qPrintable(error));
    const zq7260fp_daqRecord &shown = panel->shownAcquisition();
    QVERIFY(panel->showsOtherAcquisition());
    QVERIFY(shown.scales == scales);
    QCOMPARE(shown.channels, record.channels);
    QCOMPARE(shown.scans, record.scans);
    for (int k = 0; k < record.channelCount(); ++k)
        for (int j = 0; j < record.scans; ++j)
            QVERIFY(zqtest::sameBits(shown.channelValues(k)[j], record.channelValues(k)[j]));
    const QList<QwtPlotCurve *> curves = panel->plotCurves();
    QCOMPARE(curves.size(), record.channelCount());
    QStringList units;
    for (int k = 0; k < record.channelCount(); ++k) {
        const zq7260fp_channelScale scale = scales.of(record.channels.at(k));
        const QVector<double> y = zqtest::yValues(curves.at(k));
        QCOMPARE(y.size(), record.scans);
        for (int j = 0; j < record.scans; ++j)
            QVERIFY(zqtest::sameBits(y.at(j), scale.apply(record.channelValues(k)[j])));
        if (!units.contains(scale.unit()))
            units.append(scale.unit());
    }
    const QString axis = panel->plot->axisTitle(QwtPlot::yLeft).text();
    if (units == QStringList{"V"})
        QCOMPARE(axis, QString("Volts"));
    else
        QCOMPARE(axis, units.join(", "));
}

QTEST_MAIN(tst_scalingfiles)
#include "tst_scalingfiles.moc"
