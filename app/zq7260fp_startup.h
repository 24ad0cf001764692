// The panel's start as main runs it, between the card description and the event loop.
#ifndef APP_ZQ7260FP_STARTUP_H
#define APP_ZQ7260FP_STARTUP_H

#include <memory>

class QSplashScreen;
class zq7260_fc;
class zq7260fp_App;

// Shows splash, builds the main window over it (the connection workflow asks its questions then,
// and may end the process), centres the window on the desktop and shows it, and lets the splash
// close once the window is on the screen. The window is remembered in the user's preferences
// (zq7260fp_preferences::defaultPath), and takes its place from them when one is stored.
std::unique_ptr<zq7260fp_App> zq7260fp_showMainWindow(zq7260_fc *fc, QSplashScreen *splash);

#endif // APP_ZQ7260FP_STARTUP_H
