/*
 * Turns the command line into at most one file name, then builds and shows the main window for it.
 * An empty name means no file was given, and it selects the constructor that takes only the card
 * description.
 */
#include "zq7260fp_startup.h"

#include "zq7260fp.h"
#include "zq7260fp_fc.h"
#include "zq7260fp_preferences.h"

#include "zq5500fp_app_util.h"

#include <QSplashScreen>

std::unique_ptr<zq7260fp_App> zq7260fp_showMainWindow(zq7260_fc *fc, QSplashScreen *splash, const QString &file)
{
    splash->show();
    auto window = file.isEmpty() ? std::make_unique<zq7260fp_App>(fc) : std::make_unique<zq7260fp_App>(fc, file);
    centerWindow(window.get());
    // Over the centred place: where the window was last, when that is on a screen.
    window->usePreferences(zq7260fp_preferences::defaultPath());
    window->show();
    splash->finish(window.get());
    return window;
}

bool zq7260fp_fileArgument(const QStringList &arguments, QString *file, QString *usage)
{
    file->clear();
    QStringList files;
    bool options = true;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // Only the first "--" is dropped; a later one counts as a file, as does a lone "-". So "-x
        // -- -a.csv" gives the single file "-a.csv".
        if (options && argument == QLatin1String("--"))
            options = false;
        else if (!options || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-"))
            files.append(argument);
    }
    if (files.size() > 1) {
        *usage = QStringLiteral("usage: %1 [toolkit options] [FILE]\n"
                                "FILE: a saved acquisition (CSV or HDF5) to view, without a card")
                     .arg(arguments.value(0, QStringLiteral("zq7260fp")));
        return false;
    }
    *file = files.value(0);
    return true;
}
