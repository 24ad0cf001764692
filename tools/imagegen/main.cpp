// zq_imagegen: draws the pictures compiled into the panel, and renders previews of them.
//
//   zq_imagegen --out <folder>          every compiled-in picture (resources/)
//   zq_imagegen --test-images <folder>  the device pictures of the splash tests (tests/startup/images/)
//   zq_imagegen --preview <folder>      splash.png and sheet.png from the pictures built into this
//                                       program, as the panel shows them
#include "imagegen.h"
#include "zq_resources.h"

#include <QApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>

namespace {

int usage()
{
    std::fputs("usage: zq_imagegen [--out <folder>] [--test-images <folder>] [--desktop-icons <folder>] [--preview "
               "<folder>]\n",
               stderr);
    return 2;
}

bool writePreviews(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    const QString splash = QDir(folder).filePath(QStringLiteral("splash.png"));
    const QString sheet = QDir(folder).filePath(QStringLiteral("sheet.png"));
    if (!imagegen::splashPreview().save(splash, "png") || !imagegen::contactSheet().save(sheet, "png")) {
        std::fprintf(stderr, "cannot write the previews into %s\n", qPrintable(folder));
        return false;
    }
    std::printf("%s\n%s\n", qPrintable(splash), qPrintable(sheet));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    zq_initResources();

    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.size() % 2 != 0)
        return usage();
    for (int i = 0; i < args.size(); i += 2) {
        const QString &option = args.at(i);
        const QString &folder = args.at(i + 1);
        bool ok = false;
        if (option == QLatin1String("--out"))
            ok = imagegen::writePictures(imagegen::resourcePictures(), folder);
        else if (option == QLatin1String("--test-images"))
            ok = imagegen::writePictures(imagegen::testPictures(), folder);
        else if (option == QLatin1String("--desktop-icons"))
            ok = imagegen::writePictures(imagegen::desktopPictures(), folder);
        else if (option == QLatin1String("--preview"))
            ok = writePreviews(folder);
        else
            return usage();
        if (!ok)
            return 1;
    }
    return 0;
}
