// The format button of the numeric control: a left click is an ordinary click, a right click
// pops up the menu set with setPopupMenu().
#ifndef WIDGETS_ZQ5500FP_DIGITCTRL_PUSHBUTTON_H
#define WIDGETS_ZQ5500FP_DIGITCTRL_PUSHBUTTON_H

#include <QPushButton>

class QMenu;

class zq5500fp_newPushButton : public QPushButton
{
    Q_OBJECT

public:
    explicit zq5500fp_newPushButton(QWidget *parent = nullptr);

    void setPopupMenu(QMenu *menu) { m_menu = menu; }
    QMenu *popupMenu() const { return m_menu; }

protected:
    bool event(QEvent *event) override;

private:
    QMenu *m_menu = nullptr;
};

#endif // WIDGETS_ZQ5500FP_DIGITCTRL_PUSHBUTTON_H
