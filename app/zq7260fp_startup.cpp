#include "zq7260fp_startup.h"

#include "zq7260fp.h"
#include "zq7260fp_fc.h"
#include "zq7260fp_preferences.h"

#include "zq5500fp_app_util.h"

#include <QSplashScreen>

std::unique_ptr<zq7260fp_App> zq7260fp_showMainWindow(zq7260_fc *fc, QSplashScreen *splash)
{
    splash->show();
    auto window = std::make_unique<zq7260fp_App>(fc);
    centerWindow(window.get());
    // Over the centred place: where the window was last, when that is on a screen.
    window->usePreferences(zq7260fp_preferences::defaultPath());
    window->show();
    splash->finish(window.get());
    return window;
}
