/*
 * Adds cursor placement and a Return signal to QLineEdit's focus handling.
 */
#include "zq5500fp_digitCtrl_lineEdit.h"

zq5500fp_newlineEdit::zq5500fp_newlineEdit(QWidget *parent)
    : QLineEdit(parent)
{ }

void zq5500fp_newlineEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Must follow the base call, which may select all; this deselects.
    setCursorPosition(3);
}

void zq5500fp_newlineEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    emit returnPressed();
}
