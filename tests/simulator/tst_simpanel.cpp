// The simulated system as strict as real hardware, seen through the real panel: a slow failing
// open takes its time in Enter Address, the conversion times of the card's grid keep the
// acquisition dialog's steps, and the search keeps the common library's carrier-information
// contract.
#include "zqtest_dialogs.h"
#include "zqtest_workflow.h"

#include "boxanswerer.h"
#include "zqtest.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_digitCtrl.h"
#include "zq5500fp_fc_enteraddress.h"
#include "zq5500fp_fc_select.h"
#include "zq7260fp_daqConfigWidget.h"
#include "zq7260fp_fc.h"
#include "zq_resources.h"

#include <zq7260.h>
#include <zqsim.h>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QSpinBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

class tst_simpanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void slowFailingOpenInEnterAddress();
    void gridValuesKeepTheDialogsStep_data();
    void gridValuesKeepTheDialogsStep();
    void filterPresetsStart_data();
    void filterPresetsStart();
    void searchKeepsTheCarrierContract();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_simpanel::initTestCase()
{
    zq_initResources();
    zq5500fp_setModelText(QStringLiteral("7260"));
}

void tst_simpanel::init()
{
    zqsim::reset();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("ALLUSERSPROFILE", QFile::encodeName(m_dir->path()));
}

void tst_simpanel::cleanup()
{
    zqsim::reset();
    m_dir.reset();
}

// An address where nothing answers: two seconds, then a time-out, whatever the slot typed (a
// twentieth of that with the time scale).
void tst_simpanel::slowFailingOpenInEnterAddress()
{
    QString error;
    QVERIFY2(zqsim::loadSystemFromText(R"(timeScale: 0.05
resources:
  - {descriptor: "TCPIP0::10.1.4.99::inst0::INSTR", openDelayMs: 2000, openStatus: 0xBFFF0015})",
                                       &error),
             qPrintable(error));
    zqtest::BoxAnswerer answerer;
    QElapsedTimer clock;
    qint64 typedAt = -1, failedAt = -1;
    QString failure;
    answerer.answer(QStringLiteral("Enter Address"));
    answerer.act([&](QWidget *w) {
        auto *dialog = qobject_cast<zq5500fp_fcEnterAddress *>(w);
        if (!dialog) {
            w->close();
            return;
        }
        zqconn::fillRow(dialog->rows[0], QStringLiteral("TCPIP::10.1.4.99::INSTR"), 1);
        clock.start();
        typedAt = 0;
        zqconn::pushButton(dialog, QStringLiteral("OK"))->click();
    });
    answerer.act([&](QWidget *w) {
        failedAt = clock.elapsed();
        if (auto *box = qobject_cast<QMessageBox *>(w))
            failure = box->text();
        zqconn::pushButton(w, QStringLiteral("Try Again"))->click();
    });
    answerer.answer(QStringLiteral("Run In Demo Mode"));
    zq7260_fc fc;
    zqconn::PanelWindow window(&fc);

    QCOMPARE(typedAt, qint64(0));
    QCOMPARE(
        failure,
        QString(
            "Selected 7260 Function Card is unavailable.\nError: Timeout: the operation did not complete in time."));
    QVERIFY2(failedAt >= 95 && failedAt < 1500, qPrintable(QString::number(failedAt)));
    QCOMPARE(zqsim::callCount("zq7260_init"), 1);
    QCOMPARE(window.d_demo, 1);
    QCOMPARE(zqsim::openSessionCount(), 0);
}

void tst_simpanel::gridValuesKeepTheDialogsStep_data()
{
    QTest::addColumn<double>("convTime");
    QTest::addColumn<double>("step");
    // The dialog steps by 1.6 us below 0.0065408 s, by 25.6 us from there and by 6.5536 ms from
    // 0.1046528 s: the card must read back exactly what was written at those points.
    QTest::newRow("end of the fine grid") << 0.0065408 << 2.56e-5;
    QTest::newRow("end of the middle grid") << 0.1046528 << 0.0065536;
    QTest::newRow("1 kHz preset") << 0.0015104 << 1.6e-6;
    QTest::newRow("100 Hz preset") << 0.0151552 << 2.56e-5;
    QTest::newRow("10 Hz preset") << 0.1507328 << 0.0065536;
}

void tst_simpanel::gridValuesKeepTheDialogsStep()
{
    QFETCH(double, convTime);
    QFETCH(double, step);
    QVERIFY(zqtest::load());
    zqtest::Parent parent(zqtest::Parent::Real);
    auto *dialog = new zq7260fp_daqConfigWidget(parent.window());
    dialog->adel->setValue(convTime);
    zqtest::BoxAnswerer answerer;
    dialog->setConfig(); // writes to the card and shows what it reads back
    QCOMPARE(answerer.seen.size(), 0);
    QCOMPARE(zqtest::card().convTime, convTime);
    QCOMPARE(dialog->adel->doublevalue(), convTime);
    QCOMPARE(zqtest::step(dialog->adel), step);
}

void tst_simpanel::filterPresetsStart_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("starts");
    // The clock divider counts scan intervals up to 0.0262144 s: a scan of the preset's conversion
    // time on every channel and 8.2 us must fit in it. Bypass leaves the shortest conversion time
    // (5.12e-5 s), so every count fits; "1 KHz" (0.0015104 s) fits 17 channels, "100 Hz"
    // (0.0151552 s) one, "10 Hz" (0.1507328 s) none. Every other source runs them all, back to
    // back.
    const char *const filters[] = {"Bypass", "1 KHz", "100 Hz", "10 Hz"};
    const int clocked[] = {26, 17, 1, 0};
    const struct
    {
        int index;
        const char *name;
    } sources[] = {{0, "Clock Divider"}, {1, "Motherboard"}, {2, "Software"}, {3, "Front Panel"}};
    for (int filter = 0; filter < 4; ++filter) {
        for (const int channels : {1, 2, 17, 18, 24, 26}) {
            for (const auto &source : sources) {
                if (source.index == 1 && channels != 26)
                    continue; // the motherboard and the front panel are alike: one count each
                if (source.index == 3 && channels != 1)
                    continue;
                QTest::addRow("%s, %d channels, %s", filters[filter], channels, source.name)
                    << filter << channels << source.index << (source.index != 0 || channels <= clocked[filter]);
            }
        }
    }
}

// Each filter preset of the dialogs with the fewest and the most channels that the clock divider
// can pace, through the real acquisition dialog: the card starts whenever the dialog's settings
// can run, and with a source other than the clock divider whatever the scan takes.
void tst_simpanel::filterPresetsStart()
{
    QFETCH(int, filter);
    QFETCH(int, channels);
    QFETCH(int, source);
    QFETCH(bool, starts);
    QVERIFY(zqtest::load());
    zqtest::Parent parent(zqtest::Parent::Real);
    QVERIFY(!parent.window()->isDemo());
    const ViSession vi = parent.window()->instrumentSession();
    auto *dialog = new zq7260fp_daqConfigWidget(parent.window());
    zqtest::BoxAnswerer answerer;
    dialog->scans->setValue(10);
    dialog->setAdel(filter);
    for (QCheckBox *box : dialog->findChildren<QCheckBox *>()) {
        const QString name = box->text();
        const int input = name.startsWith("Ch ") ? name.mid(3).toInt() : 0;
        box->setChecked(channels == 26 || (input >= 1 && input <= channels));
    }
    dialog->itri->setCurrentIndex(source);
    dialog->setConfig();
    QCOMPARE(answerer.seen.size(), 0);
    const zqsim::CardState card = zqtest::card();
    QCOMPARE(card.itri, ViInt16(source));
    int selected = 0;
    for (int c = 0; c < 26; ++c)
        selected += (card.pattern >> c) & 1;
    QCOMPARE(selected, channels);

    const ViStatus status = zq7260_startDAQ(vi);
    if (!starts) {
        QCOMPARE(status, zq7260_ERROR_PARAMETER_RANGE);
        char text[zq7260_ERROR_MESSAGE_BUFLEN] = {};
        QCOMPARE(zq7260_error_message(vi, status, text), VI_SUCCESS);
        QVERIFY2(QString(text).contains(QString("channels (%1 x ").arg(channels))
                     && QString(text).contains(
                         "is longer than the longest scan interval of the clock divider (0.0262144 s)"),
                 text);
        QCOMPARE(zqtest::card().starts, 0);
        return;
    }
    QCOMPARE(status, VI_SUCCESS);
    if (source != 0)
        QCOMPARE(zq7260_pulseITRI(vi, zq7260_ITRI_PULSE), VI_SUCCESS);
    ViInt32 state = -1, count = -1, read = 0;
    QCOMPARE(zq7260_getDAQstatus(vi, &state, &count, nullptr), VI_SUCCESS);
    QCOMPARE(state, zq7260_DAQ_IDLE);
    QVector<double> data(10 * channels);
    QCOMPARE(zq7260_readAcquisition(vi, -1, zq7260_GROUP_BY_CHANNEL, nullptr, &read, data.data()), VI_SUCCESS);
    QCOMPARE(read, 10);
}

// The search over carriers of every kind makes the common library's calls as the library asks
// for them: a zeroed handle naming the manager, the operation once with (0, 1), each object
// freed before its resource's session is closed.
void tst_simpanel::searchKeepsTheCarrierContract()
{
    QString error;
    QVERIFY2(zqsim::loadSystemFromText(R"(timeScale: 0
resources:
  - {descriptor: VXI0::3::INSTR, slot: 3, carrier: {model: 5500, slots: [0xC61E, 0xC51A]}}
  - {descriptor: TCPIP0::10.0.0.7::inst0::INSTR, address: 10.0.0.7, carrier: &lxi {model: 5560, slots: [0, 0xC61E]}}
  - {descriptor: TCPIP0::lab-lxi::inst0::INSTR, address: 10.0.0.7, carrier: *lxi}
  - {descriptor: TCPIP0::10.0.0.9::inst0::INSTR, openStatus: 0xBFFF0015}
  - {descriptor: ASRL1::INSTR}
  - {descriptor: GPIB0::7::INSTR, carrier: {model: 5500, slots: []}}
)",
                                       &error),
             qPrintable(error));
    zq7260_fc fc;
    zq5500fp_fcSelect dialog(&fc, false);
    QCOMPARE(dialog.autoFind(), 2);
    QCOMPARE(zqsim::contractBreaches(), QStringList());
    QCOMPARE(zqsim::callCount("zq5500_getCarrierInfo"), 5); // the serial port is none
    QCOMPARE(zqsim::callCount("zq5500_carrierPrepare"), 4);
    QCOMPARE(zqsim::callCount("zq5500_freeCarrierInfo"), 4);
    QCOMPARE(zqsim::carrierInfoCount(), 0);
    QCOMPARE(zqsim::openSessionCount(), 0);
}

ZQ_TEST_MAIN(tst_simpanel)
#include "tst_simpanel.moc"
