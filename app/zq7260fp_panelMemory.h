// What of the panel the preferences remember, wired both ways: at start the panel takes the
// window's place (fitted to the screens there are), the hidden channels, the autoscale and
// statistics switches, the statistics window's place and the file dialogs' folders from them; from
// then on every change of these goes to them, the places when their windows are hidden (the
// panel's when it closes).
#ifndef APP_ZQ7260FP_PANELMEMORY_H
#define APP_ZQ7260FP_PANELMEMORY_H

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QWidget;
class zq7260fp_dataControls;
class zq7260fp_plotTools;
class zq7260fp_preferences;

class zq7260fp_panelMemory : public QObject
{
    Q_OBJECT

public:
    // Restores the panel (not yet shown) from preferences and follows it from then on.
    zq7260fp_panelMemory(QWidget *panel, zq7260fp_preferences *preferences, QAbstractButton *autoscaleSwitch,
                         zq7260fp_plotTools *plotTools, zq7260fp_dataControls *dataControls);

    // Stores the panel's place, and the statistics window's when it has been shown.
    void storePlaces();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restore(QAbstractButton *autoscaleSwitch);
    void showStatisticsIfRemembered();

    // The panel's children, of which this is one: gone one by one when the panel is destroyed.
    QWidget *m_panel;
    QPointer<zq7260fp_preferences> m_preferences;
    QPointer<zq7260fp_plotTools> m_plotTools;
    QPointer<QWidget> m_statisticsWindow;
    bool m_panelShown = false;
    bool m_statisticsShown = false;
};

#endif // APP_ZQ7260FP_PANELMEMORY_H
