// A tool tip that names the key of its action or button, for the panel and the plot tools alike.
#ifndef PLOT_ZQ7260FP_WITHKEY_H
#define PLOT_ZQ7260FP_WITHKEY_H

#include <QString>

class QKeySequence;

// The key in parentheses after the text; inside the closing tag of a rich-text one.
QString zq7260fp_withKey(const QString &text, const QKeySequence &key);

#endif // PLOT_ZQ7260FP_WITHKEY_H
