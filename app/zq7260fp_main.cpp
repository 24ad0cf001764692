// The panel's entry: application, card description, splash, main window, event loop, teardown.
#include "zq7260fp.h"
#include "zq7260fp_export.h"
#include "zq7260fp_fc.h"
#include "zq7260fp_startup.h"

#include "zq5500fp_app_messages.h"
#include "zq_resources.h"

#ifdef ZQ_WITH_SIMULATOR
#include <zqsim_check.h>
#endif

#include <QApplication>
#include <QSplashScreen>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// "--check-system FILE": checks a simulated-system file without starting the panel (no display
// is needed), printing OK or the one error line the panel would report; exit code 0 or 1.
int checkSystem(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s --check-system FILE\n", argv[0]);
        return 1;
    }
#ifdef ZQ_WITH_SIMULATOR
    QString error;
    if (!zqsim::checkSystemFile(QString::fromLocal8Bit(argv[2]), &error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    std::printf("OK\n");
    return 0;
#else
    std::fprintf(stderr, "%s: this build talks to real hardware: it has no simulated system to check\n", argv[0]);
    return 1;
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 2 && std::strcmp(argv[1], "--check-system") == 0)
        return checkSystem(argc, argv);

    // Saving or recording beyond a file-size limit is a failed write with its message.
    zq7260fp_export::ignoreFileSizeSignal();
    QApplication app(argc, argv);
    zq_initResources();

    zq7260_fc fc;
    zq5500fp_setModelText(fc.modelText());

    // "zq7260fp FILE" views a saved acquisition; the toolkit has taken its own options by now.
    QString file, usage;
    if (!zq7260fp_fileArgument(QCoreApplication::arguments(), &file, &usage)) {
        std::fprintf(stderr, "%s\n", usage.toLocal8Bit().constData());
        return 2;
    }

    auto splash = std::make_unique<QSplashScreen>(fc.splashPixmap());
    // Runs the connection workflow (which may end the process) and builds the panel; with a file,
    // in demo mode without the question.
    const std::unique_ptr<zq7260fp_App> window = zq7260fp_showMainWindow(&fc, splash.get(), file);

    app.exec(); // the exit code is 0 however the loop ends

    splash.reset();
    return 0;
}
