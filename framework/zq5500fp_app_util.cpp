#include "zq5500fp_app_util.h"

#include <QGuiApplication>
#include <QIcon>
#include <QRect>
#include <QScreen>
#include <QWidget>

void centerWindow(QWidget *widget)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (!widget || screens.isEmpty())
        return;
    const QRect available = screens.at(0)->availableGeometry();
    const QSize size = widget->size();
    widget->move((available.width() - size.width()) / 2, (available.height() - size.height()) / 2);
}

QIcon zq5500fp_windowIcon()
{
    return QIcon(QStringLiteral(":/fp16.png"));
}
