// The line edit of the numeric control: leaving it counts as pressing Return, so that typed text
// is taken over whenever the user moves on.
#ifndef WIDGETS_ZQ5500FP_DIGITCTRL_LINEEDIT_H
#define WIDGETS_ZQ5500FP_DIGITCTRL_LINEEDIT_H

#include <QLineEdit>

class zq5500fp_newPushButton;

class zq5500fp_newlineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit zq5500fp_newlineEdit(QWidget *parent = nullptr);

    // The control's format button, a child of this line edit.
    void setBaseButton(zq5500fp_newPushButton *button) { m_baseButton = button; }
    zq5500fp_newPushButton *baseButton() const { return m_baseButton; }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    zq5500fp_newPushButton *m_baseButton = nullptr;
};

#endif // WIDGETS_ZQ5500FP_DIGITCTRL_LINEEDIT_H
