// The panel's entry: application, card description, splash, then the panel's windows.
#include "zq7260fp_fc.h"

#include "zq5500fp_app_messages.h"
#include "zq_resources.h"

#include <QApplication>
#include <QSplashScreen>
#include <QTimer>

#include <memory>

namespace {

// How long the splash stays up while the panel has no main window of its own to finish on.
const int SplashOnlyMs = 2000;

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    zq_initResources();

    zq7260_fc fc;
    zq5500fp_setModelText(fc.modelText());

    std::unique_ptr<QSplashScreen> splash(new QSplashScreen(fc.splashPixmap()));
    splash->show();

    // The main window takes over here: it is built with &fc, centred, shown, and the splash
    // finishes on it. Until it exists the splash alone is shown for a moment.
    QTimer::singleShot(SplashOnlyMs, &app, &QCoreApplication::quit);

    app.exec();

    splash.reset();
    return 0;
}
