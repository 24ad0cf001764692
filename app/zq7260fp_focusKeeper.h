// Keeps the keyboard focus where the user left it while the panel enables and disables its
// buttons. Qt moves the focus off a button that is disabled to the next one in the tab chain,
// where a stray Space then acts (the autoscale switch, "Reset Device"). Here the focus waits in a
// harmless place instead, and goes back to the button once it is enabled again, unless the user
// has put the focus elsewhere or worked in that place meanwhile. The same holds when the button is disabled while the
// window is not active: the focus is put right when the window is active again.
#ifndef APP_ZQ7260FP_FOCUSKEEPER_H
#define APP_ZQ7260FP_FOCUSKEEPER_H

#include <QObject>
#include <QPointer>

class QWidget;

class zq7260fp_focusKeeper : public QObject
{
    Q_OBJECT

public:
    // window: the top-level window watched; refuge: where the focus waits (it must take focus).
    zq7260fp_focusKeeper(QWidget *window, QWidget *refuge);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    void focusChanged(QWidget *old, QWidget *now);
    void displace(QWidget *widget);
    void forgetDisplaced();
    void moveFocus(QWidget *widget);

    QWidget *m_window;
    QPointer<QWidget> m_refuge;
    QPointer<QWidget> m_displaced;
    QPointer<QWidget> m_lastFocus; // the window's focus when it lost the active state
    bool m_moving = false;
};

#endif // APP_ZQ7260FP_FOCUSKEEPER_H
