#include "zq5500fp_app_util.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QPixmapCache>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QWidget>

void zq5500fp_setHelp(QWidget *widget, const QString &text)
{
    widget->setWhatsThis(text);
    widget->setToolTip(text);
}

QString zq5500fp_bufferText(const char *buffer, std::size_t size)
{
    return QString::fromLocal8Bit(buffer, int(qstrnlen(buffer, uint(size))));
}

QString zq5500fp_bufferLatin1(const char *buffer, std::size_t size)
{
    return QString::fromLatin1(buffer, int(qstrnlen(buffer, uint(size))));
}

QString zq5500fp_cardName(const QString &model)
{
    return QStringLiteral("Zentrix ") + model;
}

QString zq5500fp_windowTitle(const QString &model, const QString &suffix)
{
    return zq5500fp_cardName(model) + suffix;
}

void centerWindow(QWidget *widget)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (!widget || screens.isEmpty())
        return;
    const QRect available = screens.at(0)->availableGeometry();
    const QSize size = widget->size();
    widget->move((available.width() - size.width()) / 2, (available.height() - size.height()) / 2);
}

QPixmap zq5500fp_picture(const QString &name)
{
    QPixmap picture;
    if (QPixmapCache::find(name, &picture))
        return picture;
    // Told nothing of the format, Qt's reader first loads every installed image-format plugin
    // to ask whether it reads the file, several milliseconds of a cold start; our pictures are
    // PNG and BMP files, which Qt reads itself.
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return picture;
    QImageReader reader(&file, QFileInfo(name).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    picture = QPixmap::fromImage(reader.read());
    if (!picture.isNull())
        QPixmapCache::insert(name, picture);
    return picture;
}

QIcon zq5500fp_windowIcon()
{
    return QIcon(zq5500fp_picture(QStringLiteral(":/fp16.png")));
}
