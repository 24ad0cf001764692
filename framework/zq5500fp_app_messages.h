// The family's message boxes and the status report that every caller of the card driver uses.
#ifndef FRAMEWORK_ZQ5500FP_APP_MESSAGES_H
#define FRAMEWORK_ZQ5500FP_APP_MESSAGES_H

#include <visa.h>

#include <QString>

// The card's model text ("7260") used in every box title; set once at start-up from the card
// description.
void zq5500fp_setModelText(const QString &modelText);
QString zq5500fp_modelText();

// Error box with the question "Do you want to exit?": Yes ends the process with exit code 0.
void showError(const QString &text);
void showWarning(const QString &text);
void showInfo(const QString &text);

// How many of the boxes above are open at this moment, nested ones included. Code that runs from
// a timer checks it so that it opens no box of its own over one that waits for the user.
int zq5500fp_openMessageBoxes();

// Reports a non-zero status of the call whose source form is callText: an error box for a
// negative status, a warning box for a positive one, nothing for 0. The caller then carries on.
void reportStatus(ViStatus status, const char *callText);

#endif // FRAMEWORK_ZQ5500FP_APP_MESSAGES_H
