/*
 * Builds tool tip text that ends with its shortcut, for plain and rich text.
 */
#include "zq7260fp_withKey.h"

#include <QKeySequence>

QString zq7260fp_withKey(const QString &text, const QKeySequence &key)
{
    // NativeText spells the key the platform's way, so the suffix differs between systems.
    const QString suffix = QStringLiteral(" (%1)").arg(key.toString(QKeySequence::NativeText));
    const QString htmlEnd = QStringLiteral("</html>");
    if (text.endsWith(htmlEnd))
        return text.left(text.size() - htmlEnd.size()) + suffix + htmlEnd;
    return text + suffix;
}
