// The panel's entry: application, card description, splash, main window, event loop, teardown.
#include "zq7260fp.h"
#include "zq7260fp_export.h"
#include "zq7260fp_fc.h"
#include "zq7260fp_startup.h"

#include "zq5500fp_app_messages.h"
#include "zq_resources.h"

#include <QApplication>
#include <QSplashScreen>

#include <memory>

int main(int argc, char *argv[])
{
    // Saving or recording beyond a file-size limit is a failed write with its message.
    zq7260fp_export::ignoreFileSizeSignal();
    QApplication app(argc, argv);
    zq_initResources();

    zq7260_fc fc;
    zq5500fp_setModelText(fc.modelText());

    auto splash = std::make_unique<QSplashScreen>(fc.splashPixmap());
    // Runs the connection workflow (which may end the process) and builds the panel.
    const std::unique_ptr<zq7260fp_App> window = zq7260fp_showMainWindow(&fc, splash.get());

    app.exec(); // the exit code is 0 however the loop ends

    splash.reset();
    return 0;
}
