// The start as main runs it: the splash is up while the connection question is asked, the main
// window is centred on the desktop and shown, and the splash closes on it.
#include "zq7260fp.h"
#include "zq7260fp_fc.h"
#include "zq7260fp_startup.h"

#include "boxanswerer.h"

#include "zq5500fp_app_messages.h"
#include "zq_resources.h"

#include <QAbstractButton>
#include <QFile>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSplashScreen>
#include <QTemporaryDir>
#include <QTest>

class tst_mainwindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void splashThenCentredWindow();
};

void tst_mainwindow::initTestCase()
{
    zq_initResources();
}

void tst_mainwindow::splashThenCentredWindow()
{
    zq7260_fc fc;
    zq5500fp_setModelText(fc.modelText());
    QSplashScreen splash(fc.splashPixmap());
    QVERIFY(!splash.isVisible());

    zqtest::BoxAnswerer answerer;
    bool splashDuringQuestion = false;
    bool answered = false;
    answerer.act([&](QWidget *box) {
        splashDuringQuestion = splash.isVisible();
        for (QAbstractButton *button : box->findChildren<QAbstractButton *>()) {
            if (button->text().remove('&') == QLatin1String("Run In Demo Mode")) {
                answered = true;
                button->click();
                return;
            }
        }
        box->close();
    });
    const std::unique_ptr<zq7260fp_App> window = zq7260fp_showMainWindow(&fc, &splash);
    QVERIFY(answered);
    QVERIFY(splashDuringQuestion);
    QVERIFY(window->isDemo());
    QVERIFY(window->isVisible());

    const QRect available = QGuiApplication::screens().at(0)->availableGeometry();
    QCOMPARE(window->pos(),
             QPoint((available.width() - window->width()) / 2, (available.height() - window->height()) / 2));
    QVERIFY(available.width() > window->width() && available.height() > window->height());
    QTRY_VERIFY(!splash.isVisible());
}

// The offscreen desktop is exactly as large as the window; at half scale it is twice as wide and
// high as the window, so that a window that is not centred shows.
int main(int argc, char *argv[])
{
    qputenv("QT_SCALE_FACTOR", "0.5");
    // The window starts as at a first run: no preferences of the user's are read or written.
    const QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    tst_mainwindow tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_mainwindow.moc"
