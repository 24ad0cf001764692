// The acquisition record on the panel: what the card reports back at the start, whatever the
// acquisition dialog was left showing and however it was closed; a failed read-back falls back to
// the dialog for that field alone; the card's identity; and the front-end dialog's filter preset
// and calibration reaching the acquisition set-up through the panel's own connections.
#include "zqtest_panel.h"

#include "boxanswerer.h"
#include "zqsim.h"
#include "zqtest.h"

#include "zq7260fp_feConfigWidget.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_digitCtrl.h"
#include "zq_resources.h"

#include <visa.h>
#include <zq5500.h>
#include <zq7260.h>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_text.h>

#include <QDateTime>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <functional>

namespace {

zqsim::CardState card()
{
    return zqsim::cardState(zqtest::CardDescriptor, zqtest::CardFc);
}

bool editCard(const std::function<void(zqsim::CardState &)> &edit)
{
    return zqsim::editCard(zqtest::CardDescriptor, zqtest::CardFc, edit);
}

zq7260fp_feConfigWidget *frontEnd(zqtest::TestPanel *panel)
{
    return panel->findChild<zq7260fp_feConfigWidget *>();
}

// Chooses a combo box entry with the arrow keys, as a user does; the box emits activated().
bool chooseByKeys(QComboBox *combo, int index)
{
    combo->setFocus();
    for (int guard = 0; combo->currentIndex() < index && guard < 10; ++guard)
        QTest::keyClick(combo, Qt::Key_Down);
    for (int guard = 0; combo->currentIndex() > index && guard < 10; ++guard)
        QTest::keyClick(combo, Qt::Key_Up);
    return combo->currentIndex() == index;
}

// The card's own acquisition, read once more straight from the driver: what it delivered.
QVector<double> cardData(ViSession vi, int channels, int *scans)
{
    QVector<double> data(channels * 16384);
    ViInt32 n = 0;
    if (zq7260_readAcquisition(vi, -1, zq7260_GROUP_BY_CHANNEL, nullptr, &n, data.data()) != VI_SUCCESS)
        return {};
    *scans = n;
    data.resize(n * channels);
    return data;
}

} // namespace

class tst_panelrecord : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void closingTheDialog_data();
    void closingTheDialog();
    void recordFromTheCard();
    void failedReadBack_data();
    void failedReadBack();
    void demoRecord();
    void filterPresetReachesTheCard();
    void filterDrivesTheConversionTime();
    void calibrationRewritesTheSetUp();

private:
    bool open(const QJsonObject &cardRecord = QJsonObject(), int noAnswers = 0);
    // Starts an acquisition and lets the poll complete it.
    bool acquire();

    zq7260_fc fc;
    std::unique_ptr<zqtest::TestPanel> panel;
    double savedVref[zq7260fp_daqConfigWidget::VrefTableSize];
    ViInt32 savedVrefCount = 0;
};

void tst_panelrecord::initTestCase()
{
    zq_initResources();
    zq5500fp_setModelText(fc.modelText());
    std::copy(std::begin(zq7260fp_daqConfigWidget::vrefTable), std::end(zq7260fp_daqConfigWidget::vrefTable),
              std::begin(savedVref));
    savedVrefCount = zq7260fp_daqConfigWidget::vrefCount;
}

void tst_panelrecord::cleanup()
{
    panel.reset();
    zqsim::reset();
    std::copy(std::begin(savedVref), std::end(savedVref), std::begin(zq7260fp_daqConfigWidget::vrefTable));
    zq7260fp_daqConfigWidget::vrefCount = savedVrefCount;
}

bool tst_panelrecord::open(const QJsonObject &cardRecord, int noAnswers)
{
    if (!zqtest::loadOneCard(cardRecord))
        return false;
    panel = zqtest::openPanel(&fc, nullptr, noAnswers);
    return panel && !panel->d_demo;
}

bool tst_panelrecord::acquire()
{
    QSignalSpy completed(panel.get(), &zq7260fp_App::acquisitionCompleted);
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    if (!panel->pollTimer->isActive())
        return false;
    panel->pollTimer->stop();
    // A demo acquisition stopped while it waits completes with a full simulated set.
    if (panel->d_demo)
        QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    else if (card().daqState == zq7260_DAQ_WAITING)
        QTest::mouseClick(panel->itriButton, Qt::LeftButton);
    panel->pollTimer->start();
    panel->timerCallback();
    return completed.count() == 1 && !panel->pollTimer->isActive();
}

void tst_panelrecord::closingTheDialog_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("closing");
    for (const char *change : {"Select All", "Clear All", "Software trigger"}) {
        for (const char *closing : {"Close", "Escape", "title bar"})
            QTest::addRow("%s, %s", change, closing) << change << closing;
    }
}

// However the dialog is closed, the card takes what it shows, and the next acquisition plots
// exactly the card's channels with the card's data.
void tst_panelrecord::closingTheDialog()
{
    QFETCH(QString, change);
    QFETCH(QString, closing);
    QVERIFY(open());
    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    zq7260fp_daqConfigWidget *dialog = panel->daqPanel;
    QVERIFY(dialog->isVisible());
    if (change == "Software trigger")
        QVERIFY(zqtest::selectTriggerSource(panel.get(), 2));
    else
        QVERIFY(zqtest::clickButton(dialog, change));

    zqtest::BoxAnswerer answerer;
    if (change == "Clear All")
        answerer.answer("OK");
    if (closing == "Close")
        QVERIFY(zqtest::clickButton(dialog, "Close"));
    else if (closing == "Escape")
        QTest::keyClick(dialog, Qt::Key_Escape);
    else
        QVERIFY(dialog->close());
    QVERIFY(answerer.waitDone());
    QVERIFY(!dialog->isVisible());
    if (change == "Clear All")
        QCOMPARE(answerer.seen.first().text, QString("At least one channel must be selected for Data Acquisition"));

    // Dialog and card agree.
    const ViUInt32 expectedPattern = change == "Select All" ? 0x3FFFFFF : 0x1;
    QCOMPARE(card().pattern, expectedPattern);
    QCOMPARE(card().itri, ViInt16(change == "Software trigger" ? zq7260_ITRI_SRC_SW : zq7260_ITRI_SRC_INT));
    QCOMPARE(card().nScans, dialog->scans->value());

    QVERIFY(acquire());
    const zq7260fp_daqRecord &record = panel->lastAcquisition();
    const QVector<int> channels = zq7260fp_daqRecord::channelsOfPattern(card().pattern);
    QCOMPARE(record.channels, channels);
    const QList<QwtPlotCurve *> curves = panel->plotCurves();
    QCOMPARE(curves.size(), channels.size());
    int scans = 0;
    const QVector<double> data = cardData(panel->d_vi, channels.size(), &scans);
    QCOMPARE(scans, card().nScans);
    QCOMPARE(record.scans, scans);
    for (int k = 0; k < channels.size(); ++k) {
        QCOMPARE(curves.at(k)->title().text(), zq7260fp_daqRecord::channelName(channels.at(k)));
        QCOMPARE(zqtest::yValues(curves.at(k)), data.mid(k * scans, scans));
    }
    QCOMPARE(panel->plot->axisTitle(QwtPlot::xBottom).text(),
             QString(change == "Software trigger" ? "Samples" : "Seconds"));
}

// Settings changed on the card behind the dialog's back: the record holds the card's.
void tst_panelrecord::recordFromTheCard()
{
    QVERIFY(open(QJsonObject{{"variant", "0x4000"}}));
    QVERIFY(editCard([](zqsim::CardState &s) {
        s.pattern = 0x2000006; // Ch 2, Ch 3, Vref
        s.convTime = 2.048e-4;
        s.scanInterval = 2.048e-3;
        s.gain = 2;
        s.filter = 1;
    }));
    QCOMPARE(panel->daqPanel->selCount, 1);
    const QDateTime before = QDateTime::currentDateTime();
    QVERIFY(acquire());

    const zq7260fp_daqRecord &record = panel->lastAcquisition();
    QCOMPARE(record.channels, (QVector<int>{1, 2, 25}));
    QCOMPARE(record.cardChannelCount, 3);
    QCOMPARE(record.scansAsked, 100);
    QCOMPARE(record.scans, 100);
    QCOMPARE(record.triggerSource, 0);
    QCOMPARE(record.scanInterval, 2.048e-3);
    QCOMPARE(record.conversionTime, 2.048e-4);
    QCOMPARE(record.gain, 2);
    QCOMPARE(record.filter, 1);
    QVERIFY(!record.demo);
    QCOMPARE(record.model, QString("7260-AB"));
    QCOMPARE(record.descriptor, QString(zqtest::CardDescriptor));
    QCOMPARE(record.cardNumber, zqtest::CardFc);
    QCOMPARE(record.driverRevision, fc.driverRevision());
    char libRevision[zq5500_REVISION_BUFLEN] = {};
    zq5500_getLibRevision(libRevision);
    QCOMPARE(record.libRevision, QString::fromLocal8Bit(libRevision));
    QVERIFY(!record.libRevision.isEmpty());
    QVERIFY(record.started >= before.addSecs(-1) && record.started <= QDateTime::currentDateTime());
    QCOMPARE(record.sequence, 1);
    QCOMPARE(zqtest::xValues(panel->plotCurves().first()).last(), 99 * 2.048e-3);
}

void tst_panelrecord::failedReadBack_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("callText");
    QTest::newRow("pattern") << "zq7260_getChanPattern"
                             << "zq7260_getChanPattern(d_vi, &pat)";
    QTest::newRow("trigger") << "zq7260_getITRI"
                             << "zq7260_getITRI(d_vi, &src)";
    QTest::newRow("scan interval") << "zq7260_getScanInterval"
                                   << "zq7260_getScanInterval(d_vi, &ival)";
    QTest::newRow("conversion time") << "zq7260_getConvTime"
                                     << "zq7260_getConvTime(d_vi, &convTime)";
    QTest::newRow("front end") << "zq7260_getFEconf"
                               << "zq7260_getFEconf(d_vi, &gain, &filt, &otd)";
}

// One read-back fails: it is reported, the dialog's value stands for that field, and every other
// field is still the card's.
void tst_panelrecord::failedReadBack()
{
    QFETCH(QString, function);
    QFETCH(QString, callText);
    QVERIFY(open(QJsonObject{{"faults", QJsonObject{{function, int(VI_ERROR_TMO)}}}}, 30));
    const zq7260fp_daqRecord dialog = [this] {
        zq7260fp_daqRecord r;
        r.channels = {panel->daqPanel->selList, panel->daqPanel->selList + panel->daqPanel->selCount};
        r.triggerSource = panel->daqPanel->itri->currentIndex();
        r.scanInterval = panel->daqPanel->freq->doublevalue();
        r.conversionTime = panel->daqPanel->adel->doublevalue();
        r.gain = frontEnd(panel.get())->gain->currentIndex();
        r.filter = frontEnd(panel.get())->filt->currentIndex();
        return r;
    }();
    QCOMPARE(dialog.channels, QVector<int>{0});
    // Behind the dialog's back the card holds other values for every field.
    QVERIFY(editCard([](zqsim::CardState &s) {
        s.pattern = 0x6;
        s.convTime = 2.048e-4;
        s.scanInterval = 2.048e-3;
        s.gain = 3;
        s.filter = 2;
    }));

    zqtest::BoxAnswerer answerer;
    answerer.answer("No");
    QVERIFY(acquire());
    QCOMPARE(answerer.seen.size(), 1);
    QVERIFY2(answerer.seen.first().text.startsWith(callText + " failed due to ["),
             qPrintable(answerer.seen.first().text));

    const zq7260fp_daqRecord &record = panel->lastAcquisition();
    QCOMPARE(record.channels, function == "zq7260_getChanPattern" ? dialog.channels : (QVector<int>{1, 2}));
    QCOMPARE(record.cardChannelCount, function == "zq7260_getChanPattern" ? -1 : 2);
    QCOMPARE(record.triggerSource, 0);
    QCOMPARE(record.scanInterval, function == "zq7260_getScanInterval" ? dialog.scanInterval : 2.048e-3);
    QCOMPARE(record.conversionTime, function == "zq7260_getConvTime" ? dialog.conversionTime : 2.048e-4);
    QCOMPARE(record.gain, function == "zq7260_getFEconf" ? dialog.gain : 3);
    QCOMPARE(record.filter, function == "zq7260_getFEconf" ? dialog.filter : 2);
    QCOMPARE(record.scans, 100);
}

void tst_panelrecord::demoRecord()
{
    QVERIFY(zqtest::loadOneCard());
    panel = zqtest::openDemoPanel(&fc);
    QVERIFY(zqtest::selectChannels(panel.get(), {3, 24}));
    QVERIFY(acquire());
    const zq7260fp_daqRecord &record = panel->lastAcquisition();
    QVERIFY(record.demo);
    QCOMPARE(record.model, QString("7260-AA (DEMO)"));
    QVERIFY(record.descriptor.isEmpty());
    QCOMPARE(record.channels, (QVector<int>{3, 24}));
    QCOMPARE(record.cardChannelCount, 2);
    QCOMPARE(record.scans, 100);
    QCOMPARE(record.values.size(), 200);
}

// The front-end filter's conversion-time preset is on the card at once: the next "DAQ..." shows
// it, and the next acquisition runs with it.
void tst_panelrecord::filterPresetReachesTheCard()
{
    QVERIFY(open());
    QTest::mouseClick(panel->feButton, Qt::LeftButton);
    zq7260fp_feConfigWidget *fe = frontEnd(panel.get());
    QVERIFY(fe->isVisible());
    QVERIFY(chooseByKeys(fe->filt, 2)); // "100 Hz": one channel fits the longest scan interval
    QCOMPARE(card().filter, ViInt16(2));
    QCOMPARE(card().convTime, 0.0151552);
    QVERIFY(zqtest::clickButton(fe, "Close"));

    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    QCOMPARE(panel->daqPanel->adel->doublevalue(), 0.0151552);
    QVERIFY(zqtest::clickButton(panel->daqPanel, "Close"));
    QCOMPARE(card().convTime, 0.0151552);

    QVERIFY(acquire());
    QCOMPARE(panel->lastAcquisition().conversionTime, 0.0151552);
    QCOMPARE(panel->lastAcquisition().filter, 2);
}

// The panel's own wiring: the filter selector drives the acquisition dialog's conversion time.
void tst_panelrecord::filterDrivesTheConversionTime()
{
    QVERIFY(zqtest::loadOneCard());
    panel = zqtest::openDemoPanel(&fc);
    QTest::mouseClick(panel->feButton, Qt::LeftButton);
    zq7260fp_feConfigWidget *fe = frontEnd(panel.get());
    QVERIFY(chooseByKeys(fe->filt, 2)); // "100 Hz"
    QCOMPARE(panel->daqPanel->adel->doublevalue(), 0.0151552);
    QVERIFY(chooseByKeys(fe->filt, 1)); // "1 KHz"
    QCOMPARE(panel->daqPanel->adel->doublevalue(), 0.0015104);
}

// The panel's own wiring: a calibration makes the acquisition dialog write its whole set-up.
void tst_panelrecord::calibrationRewritesTheSetUp()
{
    QVERIFY(open());
    QVERIFY(editCard([](zqsim::CardState &s) {
        s.pattern = 0x6;
        s.otri[0] = 1;
    }));
    QTest::mouseClick(panel->feButton, Qt::LeftButton);
    zqsim::resetCallCounts();
    QVERIFY(zqtest::clickButton(frontEnd(panel.get()), "Calibrate"));
    QCOMPARE(zqsim::callCount("zq7260_calibrate"), 1);
    QCOMPARE(zqsim::callCount("zq7260_setChanPattern"), 1);
    QCOMPARE(zqsim::callCount("zq7260_setOTRI"), 1);
    // What the dialog showed is on the card again.
    QCOMPARE(card().pattern, ViUInt32(0x1));
    QCOMPARE(card().otri[0], ViInt16(0));
}

ZQ_TEST_MAIN(tst_panelrecord)
#include "tst_panelrecord.moc"
