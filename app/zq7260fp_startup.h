// The panel's start as main runs it, between the card description and the event loop.
#ifndef APP_ZQ7260FP_STARTUP_H
#define APP_ZQ7260FP_STARTUP_H

#include <QString>
#include <QStringList>

#include <memory>

class QSplashScreen;
class zq7260_fc;
class zq7260fp_App;

// Shows splash, builds the main window over it (the connection workflow asks its questions then,
// and may end the process), centres the window on the desktop and shows it, and lets the splash
// close once the window is on the screen. The window is remembered in the user's preferences
// (zq7260fp_preferences::defaultPath), and takes its place from them when one is stored.
// With a file, the panel asks no connection question: it starts in demo mode and shows the file's
// acquisition, the window title naming the file.
std::unique_ptr<zq7260fp_App> zq7260fp_showMainWindow(zq7260_fc *fc, QSplashScreen *splash,
                                                      const QString &file = QString());

// The file named on the command line, from the arguments the toolkit left (the program first):
// the one argument that is not an option ("--" ends the options); options are let be as before.
// False, with usage saying how to call the panel, for more than one file.
bool zq7260fp_fileArgument(const QStringList &arguments, QString *file, QString *usage);

#endif // APP_ZQ7260FP_STARTUP_H
