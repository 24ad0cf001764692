/*
 * Asks a modal Yes/No question and blocks until it is answered.
 */
#include "zq5500fp_digitCtrl_messages.h"

#include <QApplication>
#include <QMessageBox>

bool zq5500fp_digitCtrlAsk(const char *text)
{
    const QMessageBox::StandardButton answer = QMessageBox::information(
        QApplication::activeWindow(), QString(), QString::fromLatin1(text), QMessageBox::Yes | QMessageBox::No);
    // Closing the box with Escape also gives false.
    return answer == QMessageBox::Yes;
}
