/*
 * Carries the panel's settings from the preferences into the window once, then writes later
 * changes back. The constructor restores first and connects afterwards; from then on signals store
 * the switches and hidden channels, and an event filter on the panel and the statistics window
 * stores their places when they hide. Two flags mark the first show of each window, because the
 * statistics window is opened and placed only then. The guarded pointers are checked before use,
 * since events still arrive while the panel's children are being destroyed.
 */
#include "zq7260fp_panelMemory.h"

#include "zq7260fp_dataControls.h"
#include "zq7260fp_plotTools.h"
#include "zq7260fp_plotView.h"
#include "zq7260fp_preferences.h"
#include "zq7260fp_windowPlace.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QTimer>
#include <QWidget>

zq7260fp_panelMemory::zq7260fp_panelMemory(QWidget *panel, zq7260fp_preferences *preferences,
                                           QAbstractButton *autoscaleSwitch, zq7260fp_plotTools *plotTools,
                                           zq7260fp_dataControls *dataControls)
    : QObject(panel)
    , m_panel(panel)
    , m_preferences(preferences)
    , m_plotTools(plotTools)
    , m_statisticsWindow(plotTools->statisticsPanel())
{
    // Before the connections below: with channels 1 and 3 remembered as hidden, hiding channel 1
    // would otherwise report a change and overwrite the stored set before channel 3 had its turn.
    restore(autoscaleSwitch);
    dataControls->setPreferences(preferences);

    connect(plotTools->view(), &zq7260fp_plotView::hiddenChannelsChanged, preferences,
            &zq7260fp_preferences::setHiddenChannels);
    connect(autoscaleSwitch, &QAbstractButton::toggled, preferences, &zq7260fp_preferences::setAutoscale);
    connect(plotTools->statisticsAction(), &QAction::toggled, preferences, &zq7260fp_preferences::setStatistics);
    panel->installEventFilter(this);
    m_statisticsWindow->installEventFilter(this);
}

void zq7260fp_panelMemory::restore(QAbstractButton *autoscaleSwitch)
{
    // No valid place means none was stored, and the window keeps its default one. The maximized
    // state is added after the place, so that there is a normal place to return to.
    if (m_preferences->windowPlace().isValid())
        zq7260fp_windowPlace::restore(m_panel, m_preferences->windowPlace());
    if (m_preferences->windowMaximized())
        m_panel->setWindowState(m_panel->windowState() | Qt::WindowMaximized);
    for (const int channel : m_preferences->hiddenChannels())
        m_plotTools->view()->setChannelVisible(channel, false);
    autoscaleSwitch->setChecked(m_preferences->autoscale());
    // The statistics window follows the panel onto the screen.
    if (m_panel->isVisible())
        showStatisticsIfRemembered();
}

void zq7260fp_panelMemory::showStatisticsIfRemembered()
{
    // Also reached from a timer, by which time the preferences or the plot tools may be gone,
    // hence the checks.
    m_panelShown = true;
    if (m_preferences && m_plotTools && m_preferences->statistics())
        m_plotTools->statisticsAction()->setChecked(true);
}

// Also called from outside the event filter, so it takes the statistics window's place only while
// that is visible; a hidden one had its place stored when it was hidden.
void zq7260fp_panelMemory::storePlaces()
{
    if (!m_preferences)
        return;
    const bool maximized = m_panel->isMaximized();
    // A maximized window would report the whole screen, so the place stored earlier is kept beside
    // the maximized flag. If there is none, the window's normal geometry serves.
    QRect place = maximized ? m_preferences->windowPlace() : zq7260fp_windowPlace::of(m_panel);
    if (!place.isValid())
        place = m_panel->normalGeometry();
    m_preferences->setWindowPlace(place, maximized);
    if (m_statisticsShown && m_statisticsWindow && m_statisticsWindow->isVisible())
        m_preferences->setStatisticsPlace(zq7260fp_windowPlace::of(m_statisticsWindow));
}

// Only watches: every path ends in QObject::eventFilter, which returns false, so the windows still
// get their events.
bool zq7260fp_panelMemory::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_preferences || !m_plotTools || !m_statisticsWindow)
        return QObject::eventFilter(watched, event);
    if (watched == m_panel) {
        if (event->type() == QEvent::Show && !m_panelShown) {
            // Once the panel is on the screen, so that the statistics window is placed beside it.
            QTimer::singleShot(0, this, &zq7260fp_panelMemory::showStatisticsIfRemembered);
            // Set here and not only in the delayed call, so that a second show before the timer
            // fires does not queue another one.
            m_panelShown = true;
        } else if (event->type() == QEvent::Hide) {
            storePlaces();
        }
    } else if (watched == m_statisticsWindow) {
        if (event->type() == QEvent::Show && !m_statisticsShown) {
            // Shown the first time: where it was last, rather than beside the panel.
            m_statisticsShown = true;
            zq7260fp_windowPlace::restore(m_statisticsWindow, m_preferences->statisticsPlace());
        } else if (event->type() == QEvent::Hide && m_statisticsShown) {
            m_preferences->setStatisticsPlace(zq7260fp_windowPlace::of(m_statisticsWindow));
        }
    }
    return QObject::eventFilter(watched, event);
}
