// The numeric control's information boxes: empty title, Yes and No, over the active window.
#ifndef WIDGETS_ZQ5500FP_DIGITCTRL_MESSAGES_H
#define WIDGETS_ZQ5500FP_DIGITCTRL_MESSAGES_H

// Shows text and returns true when the user answered Yes.
bool zq5500fp_digitCtrlAsk(const char *text);

#endif // WIDGETS_ZQ5500FP_DIGITCTRL_MESSAGES_H
