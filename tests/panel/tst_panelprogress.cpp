// The progress of an acquisition below the scan counter: "n of N scans" from the card's count,
// and the time left while the card runs at a known pace (the clock divider's scan interval, or
// the demo's one scan a tick); with a trigger source that acquires a scan per trigger, the count
// alone.
#include "zqtest_panel.h"

#include "zqcheck.h"
#include "zqsim.h"
#include "zqtest.h"
#include "zqtest_dialogs.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_digitCtrl.h"
#include "zq5500fp_led.h"
#include "zq_resources.h"

#include <zq7260.h>

#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <limits>

namespace {

zqsim::CardState card()
{
    return zqsim::cardState(zqtest::CardDescriptor, zqtest::CardFc);
}

} // namespace

class tst_panelprogress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void progressText_data();
    void progressText();
    void demoTicks();
    void realCard_data();
    void realCard();

private:
    QString progress() const { return panel->progressLabel->text(); }

    zq7260_fc fc;
    std::unique_ptr<zqtest::TestPanel> panel;
};

void tst_panelprogress::initTestCase()
{
    zq_initResources();
    zq5500fp_setModelText(fc.modelText());
}

void tst_panelprogress::cleanup()
{
    panel.reset();
    zqsim::reset();
}

void tst_panelprogress::progressText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("asked");
    QTest::addColumn<double>("secondsLeft");
    QTest::addColumn<QString>("text");
    QTest::newRow("time unknown") << 5 << 10 << -1.0 << "5 of 10 scans";
    QTest::newRow("not a number") << 3 << 9 << std::numeric_limits<double>::quiet_NaN() << "3 of 9 scans";
    QTest::newRow("seconds") << 40 << 100 << 6.0 << "40 of 100 scans, 6 s left";
    QTest::newRow("rounded up") << 1 << 100 << 9.9 << "1 of 100 scans, 10 s left";
    QTest::newRow("product a little above") << 40 << 100 << 60 * 0.1 << "40 of 100 scans, 6 s left";
    QTest::newRow("under a second") << 99 << 100 << 0.001024 << "99 of 100 scans, 1 s left";
    QTest::newRow("none left") << 100 << 100 << 0.0 << "100 of 100 scans, 0 s left";
    QTest::newRow("minutes") << 0 << 250 << 125.0 << "0 of 250 scans, 2 min 5 s left";
    QTest::newRow("hours") << 2 << 16382 << 7260.0 << "2 of 16382 scans, 2 h 1 min left";
    QTest::newRow("infinite") << 2 << 16382 << std::numeric_limits<double>::infinity() << "2 of 16382 scans";
}

void tst_panelprogress::progressText()
{
    QFETCH(int, count);
    QFETCH(int, asked);
    QFETCH(double, secondsLeft);
    QFETCH(QString, text);
    QCOMPARE(zqtest::TestPanel::progressText(count, asked, secondsLeft), text);
}

// The demo acquires one scan a tick once triggered: the time left counts down a tenth of a second
// a scan, below the counter that keeps its own text.
void tst_panelprogress::demoTicks()
{
    panel = zqtest::openDemoPanel(&fc);
    QCOMPARE(progress(), QString());
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->stop(); // the test ticks
    QCOMPARE(progress(), QStringLiteral("0 of 100 scans"));
    panel->timerCallback();
    QCOMPARE(panel->daqLed->text(), QStringLiteral("Waiting for trigger"));
    QCOMPARE(progress(), QStringLiteral("0 of 100 scans"));

    QTest::mouseClick(panel->itriButton, Qt::LeftButton);
    panel->timerCallback();
    QCOMPARE(progress(), QStringLiteral("1 of 100 scans, 10 s left"));
    for (int i = 1; i < 40; ++i)
        panel->timerCallback();
    QCOMPARE(panel->scansText(), QStringLiteral("40  scans acquired"));
    QCOMPARE(progress(), QStringLiteral("40 of 100 scans, 6 s left"));
    for (int i = 40; i < 99; ++i)
        panel->timerCallback();
    QCOMPARE(progress(), QStringLiteral("99 of 100 scans, 1 s left"));
    panel->timerCallback();
    QCOMPARE(panel->daqLed->text(), QStringLiteral("Idle"));
    QCOMPARE(progress(), QStringLiteral("100 of 100 scans"));
    QCOMPARE(panel->scansText(), QStringLiteral("100  scans acquired"));
    panel->timerCallback(); // the completion
    QCOMPARE(progress(), QStringLiteral("100 of 100 scans"));
    QVERIFY(!panel->progressLabel->whatsThis().isEmpty());
}

void tst_panelprogress::realCard_data()
{
    QTest::addColumn<int>("trigger");
    QTest::addColumn<QString>("running");
    QTest::newRow("clock divider") << 0 << "0 of 5000 scans, 2 min 12 s left";
    QTest::newRow("software") << 2 << "0 of 5000 scans";
}

// A card whose simulated time runs a thousand times slower than the test: its count stays at 0
// of 5000 scans while the test looks, 5000 intervals of 26.2144 ms (131.072 s) from the end.
void tst_panelprogress::realCard()
{
    QFETCH(int, trigger);
    QFETCH(QString, running);
    QJsonObject system = QJsonDocument::fromJson(zqtest::oneCardSystem()).object();
    system.insert(QStringLiteral("timeScale"), 1000.0);
    QString error;
    QVERIFY2(zqsim::loadSystemFromText(QJsonDocument(system).toJson(), &error), qPrintable(error));
    panel = zqtest::openPanel(&fc);
    QVERIFY(!panel->d_demo);

    QTest::mouseClick(panel->daqButton, Qt::LeftButton);
    QVERIFY(zqtest::selectTriggerSource(panel.get(), trigger));
    panel->daqPanel->scans->setValue(5000);
    // The longest interval; with the software trigger the card keeps it unused.
    panel->daqPanel->freq->setValue(0.0262144);
    QVERIFY(zqtest::clickButton(panel->daqPanel, QStringLiteral("Close")));
    QCOMPARE(card().scanInterval, 0.0262144);
    QCOMPARE(card().nScans, 5000);

    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->stop(); // the test ticks
    QCOMPARE(progress(), QStringLiteral("0 of 5000 scans"));
    if (trigger != 0) {
        panel->timerCallback();
        QCOMPARE(panel->daqLed->text(), QStringLiteral("Waiting for trigger"));
        QCOMPARE(progress(), QStringLiteral("0 of 5000 scans"));
        QTest::mouseClick(panel->itriButton, Qt::LeftButton);
    }
    panel->timerCallback();
    QCOMPARE(panel->daqLed->text(), QStringLiteral("Running"));
    QCOMPARE(progress(), running);
    QCOMPARE(panel->scansText(), QStringLiteral("0  scans acquired"));
}

ZQ_TEST_MAIN(tst_panelprogress)
#include "tst_panelprogress.moc"
