// The plot as a picture, from the panel's "Save Picture..." with the real file and size dialogs:
// PNG, SVG and PDF files that decode and have the size chosen (the plot's size on screen to
// begin with); the format of the chosen filter when the name has no suffix; a suffix of no
// picture format refused; printing through the print dialog; copying to the clipboard.
#include "zqtest_save.h"

#include "boxanswerer.h"
#include "zqtest.h"

#include "zq7260fp_dataControls.h"
#include "zq7260fp_picture.h"
#include "zq7260fp_plotTools.h"
#include "zq7260fp_plotView.h"
#include "zq7260fp_pictureSizeDialog.h"

#include "zq5500fp_app_messages.h"
#include "zq_resources.h"

#include <qwt_plot.h>

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QPrinter>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A PDF's page size in points, from its MediaBox; empty when there is none.
QSizeF pdfPage(const QByteArray &pdf)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"))
                                          .match(QString::fromLatin1(pdf.constData(), pdf.size()));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// How many pixels of the image have the colour (opaque images only).
int pixelsOf(const QImage &image, const QColor &colour)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            n += qRgb(qRed(line[x]), qGreen(line[x]), qBlue(line[x])) == colour.rgb();
    }
    return n;
}

// The rows below the canvas (the last row holding the canvas's background), where the legend is:
// how many pixels of the colour they hold.
int pixelsBelowTheCanvas(const QImage &image, const QColor &colour)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb canvas = QColor(Qt::darkGray).darker(120).rgb();
    int below = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        if (std::count(line, line + rgb.width(), canvas) > 0)
            below = y + 1;
    }
    return pixelsOf(rgb.copy(0, below, rgb.width(), rgb.height() - below), colour);
}

// The legend's symbols of the four channels (positions 0 to 3) below the canvas: true when each
// colour is there.
bool showsSwatches(const QImage &image)
{
    bool all = true;
    for (const QColor &colour : {QColor(Qt::blue), QColor(Qt::magenta), QColor(Qt::yellow), QColor(Qt::red)}) {
        if (pixelsBelowTheCanvas(image, colour) == 0) {
            qWarning("no legend symbol of %s below the canvas", qPrintable(colour.name()));
            all = false;
        }
    }
    return all;
}

// The root element's attributes of an SVG file.
QXmlStreamAttributes svgRoot(const QByteArray &svg)
{
    QXmlStreamReader reader(svg);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("svg"))
            return reader.attributes();
    }
    return QXmlStreamAttributes();
}

// The texts of an SVG file's text elements.
QStringList svgTexts(const QByteArray &svg)
{
    QStringList texts;
    QXmlStreamReader reader(svg);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("text"))
            texts.append(reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed());
    }
    return texts;
}

} // namespace

class tst_pictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void savePicture_data();
    void savePicture();
    void formatOfFilter();
    void formatOfSuffix_data();
    void formatOfSuffix();
    void notAPictureSuffix();
    void sizeCancelled();
    void folderGone();
    void print();
    void printFails();
    void copyPicture();
    void hiddenChannelFaded();
    void drawingFails_data();
    void drawingFails();
    void printArea_data();
    void printArea();

private:
    // Save Picture with the file dialog answered by name (and filter, if given) and the size
    // dialog by size (or left as it opens); the size offered is returned in offered.
    void answerDialogs(const QString &path, const QString &filter, const QSize &size, QSize *offered);

    zq7260_fc fc;
    std::unique_ptr<zqtest::TestPanel> panel;
    QTemporaryDir dir;
    zqtest::BoxAnswerer *answerer = nullptr;
};

void tst_pictures::initTestCase()
{
    zq_initResources();
    zq5500fp_setModelText(fc.modelText());
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QVERIFY(dir.isValid());
}

void tst_pictures::init()
{
    panel = zqtest::openDemoPanel(&fc);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    QVERIFY(zqtest::selectChannels(panel.get(), {0, 1, 24, 25}));
    QVERIFY(zqtest::acquire(panel.get()));
    answerer = new zqtest::BoxAnswerer(panel.get());
}

void tst_pictures::cleanup()
{
    panel.reset();
}

void tst_pictures::answerDialogs(const QString &path, const QString &filter, const QSize &size, QSize *offered)
{
    answerer->act([path, filter](QWidget *widget) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        QVERIFY(dialog);
        if (!filter.isEmpty())
            dialog->selectNameFilter(filter);
        zqtest::fillFileDialog(dialog, path);
    });
    answerer->act([size, offered](QWidget *widget) {
        auto *dialog = qobject_cast<zq7260fp_pictureSizeDialog *>(widget);
        QVERIFY(dialog);
        if (offered)
            *offered = dialog->pictureSize();
        if (size.isValid()) {
            for (auto pair : {qMakePair(dialog->widthBox, size.width()), qMakePair(dialog->heightBox, size.height())}) {
                pair.first->selectAll();
                QTest::keyClicks(pair.first, QString::number(pair.second));
            }
        }
        QVERIFY(zqtest::clickButton(dialog, "OK"));
    });
}

void tst_pictures::savePicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size"); // invalid: the size offered
    QTest::newRow("PNG, on-screen size") << "plot.png" << QSize();
    QTest::newRow("PNG, chosen size") << "plot.png" << QSize(1234, 321);
    QTest::newRow("PNG, upper-case suffix") << "plot.PNG" << QSize(500, 400);
    QTest::newRow("SVG, on-screen size") << "plot.svg" << QSize();
    QTest::newRow("SVG, chosen size") << "plot.svg" << QSize(640, 480);
    QTest::newRow("PDF, on-screen size") << "plot.pdf" << QSize();
    QTest::newRow("PDF, chosen size") << "plot.pdf" << QSize(1600, 900);
}

void tst_pictures::savePicture()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QString path = dir.filePath(name);
    QFile::remove(path);
    QSize offered;
    answerDialogs(path, QString(), size, &offered);
    panel->dataControls()->savePictureAction->trigger();
    QVERIFY(answerer->waitDone());
    QCOMPARE(answerer->seen.at(0).title, QString("Zentrix 7260 SFP Save Picture"));
    QCOMPARE(answerer->seen.at(1).title, QString("Zentrix 7260 SFP Picture Size"));
    QCOMPARE(offered, panel->plot->size());
    const QSize expected = size.isValid() ? size : offered;

    const QByteArray data = contents(path);
    if (name.endsWith(".png", Qt::CaseInsensitive)) {
        const QImage image = QImage::fromData(data, "PNG");
        QCOMPARE(image.size(), expected);
        // The canvas and the curves are in the picture, and the legend's symbols below them.
        QVERIFY(pixelsOf(image, QColor(Qt::darkGray).darker(120)) > expected.width() * expected.height() / 4);
        QVERIFY(pixelsOf(image, QColor(Qt::blue)) > 0);
        QVERIFY(showsSwatches(image));
    } else if (name.endsWith(".svg")) {
        QSvgRenderer svg(data);
        QVERIFY(svg.isValid());
        QCOMPARE(svg.defaultSize(), expected);
        QCOMPARE(svg.viewBox(), QRect(QPoint(0, 0), expected));
        // What any reader takes: a size in pixels and the view box of the same size.
        const QXmlStreamAttributes root = svgRoot(data);
        QCOMPARE(root.value("width").toString(), QString::number(expected.width()));
        QCOMPARE(root.value("height").toString(), QString::number(expected.height()));
        QCOMPARE(root.value("viewBox").toString(), QString("0 0 %1 %2").arg(expected.width()).arg(expected.height()));
        // Each channel's legend entry.
        const QStringList texts = svgTexts(data);
        for (const char *title : {"Ch 1", "Ch 2", "Gnd", "Vref"})
            QVERIFY2(texts.contains(title), qPrintable(texts.join(", ")));
    } else {
        QVERIFY(data.startsWith("%PDF-"));
        QVERIFY(data.trimmed().endsWith("%%EOF"));
        // A page of the picture's size at 96 pixels an inch, in points: in whole points, as Qt
        // writes the page, the nearest one (a picture of 282 pixels is 211.5 points: 212).
        const QSizeF page = pdfPage(data);
        QCOMPARE(page.width(), double(qRound(expected.width() * 0.75)));
        QCOMPARE(page.height(), double(qRound(expected.height() * 0.75)));
    }
}

void tst_pictures::formatOfFilter()
{
    answerDialogs(dir.filePath("by-filter"), "SVG drawing (*.svg)", QSize(300, 200), nullptr);
    panel->dataControls()->savePictureAction->trigger();
    QVERIFY(answerer->waitDone());
    QSvgRenderer svg(dir.filePath("by-filter.svg"));
    QVERIFY(svg.isValid());
    QCOMPARE(svg.defaultSize(), QSize(300, 200));
}

void tst_pictures::formatOfSuffix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format"); // -1: no picture format
    QTest::newRow("png") << "plot.png" << int(zq7260fp_picture::Png);
    QTest::newRow("PNG") << "plot.PNG" << int(zq7260fp_picture::Png);
    QTest::newRow("Svg") << "/data/run 3/plot.Svg" << int(zq7260fp_picture::Svg);
    QTest::newRow("PDF") << "plot.PDF" << int(zq7260fp_picture::Pdf);
    QTest::newRow("jpg") << "plot.jpg" << -1;
    QTest::newRow("no suffix") << "plot" << -1;
    QTest::newRow("png in the folder only") << "/data/x.png/plot" << -1;
}

// The suffix names the format whatever its case.
void tst_pictures::formatOfSuffix()
{
    QFETCH(QString, name);
    QFETCH(int, format);
    zq7260fp_picture::Format found = zq7260fp_picture::Svg;
    const bool known = zq7260fp_picture::formatOf(name, &found);
    QCOMPARE(known, format >= 0);
    if (known)
        QCOMPARE(int(found), format);
}

void tst_pictures::notAPictureSuffix()
{
    answerDialogs(dir.filePath("plot.jpg"), QString(), QSize(), nullptr);
    answerer->answer("OK");
    panel->dataControls()->savePictureAction->trigger();
    QVERIFY(answerer->waitDone());
    QCOMPARE(answerer->seen.last().text, QString("The file %1 could not be written: pictures are saved as .png, .svg "
                                                 "or .pdf files.")
                                             .arg(dir.filePath("plot.jpg")));
    QVERIFY(!QFile::exists(dir.filePath("plot.jpg")));
}

void tst_pictures::sizeCancelled()
{
    zqtest::answerFileDialog(*answerer, dir.filePath("cancelled.png"));
    answerer->answer("Cancel");
    panel->dataControls()->savePictureAction->trigger();
    QVERIFY(answerer->waitDone());
    QVERIFY(!QFile::exists(dir.filePath("cancelled.png")));
}

// The folder goes away between the file dialog and the size dialog: one message naming the
// file, and the panel goes on.
void tst_pictures::folderGone()
{
    QVERIFY(QDir(dir.path()).mkpath("gone"));
    const QString path = dir.filePath("gone/plot.png");
    zqtest::answerFileDialog(*answerer, path);
    answerer->act([this](QWidget *widget) {
        QVERIFY(QDir(dir.filePath("gone")).removeRecursively());
        QVERIFY(zqtest::clickButton(widget, "OK"));
    });
    answerer->answer("OK");
    panel->dataControls()->savePictureAction->trigger();
    QVERIFY(answerer->waitDone());
    QCOMPARE(answerer->seen.last().text,
             QString("The file %1 could not be written: No such file or directory.").arg(path));
    QVERIFY(!QFileInfo::exists(dir.filePath("gone")));
    QVERIFY(zqtest::acquire(panel.get()));
}

void tst_pictures::print()
{
    const QString path = dir.filePath("printed.pdf");
    QPrinter *printer = panel->dataControls()->printer();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    answerer->answer("Print");
    panel->dataControls()->printAction->trigger();
    QVERIFY(answerer->waitDone());
    QCOMPARE(answerer->seen.first().title, QString("Zentrix 7260 SFP Print"));
    const QByteArray pdf = contents(path);
    QVERIFY(pdf.startsWith("%PDF-"));
    QVERIFY(pdfPage(pdf).width() > 500); // a whole page, A4 or letter
}

// The print dialog itself refuses a file in a folder that does not exist; a printer that cannot
// begin is still told apart from one that printed.
void tst_pictures::printFails()
{
    const QString path = dir.filePath("no such folder/printed.pdf");
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    QString error;
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    QVERIFY(!zq7260fp_picture::print(panel->plot, &printer, &error));
    QCOMPARE(error, QString("The plot could not be printed on %1.").arg(path));
}

void tst_pictures::copyPicture()
{
    QGuiApplication::clipboard()->clear();
    panel->dataControls()->copyPictureAction->trigger();
    const QImage image = QGuiApplication::clipboard()->image();
    QCOMPARE(image.size(), panel->plot->size());
    QVERIFY(pixelsOf(image, QColor(Qt::blue)) > 0);
    QVERIFY(showsSwatches(image));
}

// A hidden channel keeps its legend entry in the picture, as on screen, faded: its symbol is
// not of its curve's colour.
void tst_pictures::hiddenChannelFaded()
{
    panel->plotTools->view()->setChannelVisible(1, false); // Ch 2, magenta
    QGuiApplication::clipboard()->clear();
    panel->dataControls()->copyPictureAction->trigger();
    const QImage image = QGuiApplication::clipboard()->image();
    QCOMPARE(image.size(), panel->plot->size());
    for (const QColor &colour : {QColor(Qt::blue), QColor(Qt::yellow), QColor(Qt::red)})
        QVERIFY2(pixelsBelowTheCanvas(image, colour) > 0, qPrintable(colour.name()));
    QCOMPARE(pixelsBelowTheCanvas(image, QColor(Qt::magenta)), 0);
    QCOMPARE(pixelsOf(image, QColor(Qt::magenta)), 0); // nor its curve
}

void tst_pictures::drawingFails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("PNG, no pixels") << "empty.png" << QSize(0, 0);
    QTest::newRow("SVG, no pixels") << "empty.svg" << QSize(0, 0);
    QTest::newRow("PDF, no pixels") << "empty.pdf" << QSize(0, 0);
    QTest::newRow("PNG, no height") << "flat.png" << QSize(300, 0);
    QTest::newRow("SVG, negative") << "negative.svg" << QSize(-5, 100);
}

// A picture that cannot be drawn is told as such, and no file is left, neither under the name
// nor under a temporary one: an empty picture is never reported saved.
void tst_pictures::drawingFails()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QString path = dir.filePath(name);
    QFile::remove(path);
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    QString error;
    QVERIFY(!zq7260fp_picture::save(panel->plot, path, size, &error));
    QCOMPARE(error, QString("The file %1 could not be written: a picture of %2 x %3 pixels could not be drawn.")
                        .arg(path)
                        .arg(size.width())
                        .arg(size.height()));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);
}

void tst_pictures::printArea_data()
{
    QTest::addColumn<QSizeF>("picture");
    QTest::addColumn<QSizeF>("page");
    QTest::addColumn<QSizeF>("area");
    QTest::newRow("wide plot, portrait page") << QSizeF(800, 600) << QSizeF(4000, 6000) << QSizeF(4000, 3000);
    QTest::newRow("tall plot, landscape page")
        << QSizeF(600, 900) << QSizeF(6000, 4000) << QSizeF(4000 * 600 / 900.0, 4000);
    QTest::newRow("same shape") << QSizeF(500, 250) << QSizeF(3000, 1500) << QSizeF(3000, 1500);
    QTest::newRow("smaller page") << QSizeF(800, 735) << QSizeF(400, 400) << QSizeF(400, 400 * 735 / 800.0);
}

// The printout is the plot's shape, as large as the page allows, never stretched.
void tst_pictures::printArea()
{
    QFETCH(QSizeF, picture);
    QFETCH(QSizeF, page);
    QFETCH(QSizeF, area);
    const QRectF rect = zq7260fp_picture::printArea(picture, page);
    QCOMPARE(rect.topLeft(), QPointF(0, 0));
    QCOMPARE(rect.size(), area);
    QVERIFY(qFuzzyCompare(rect.width() / rect.height(), picture.width() / picture.height()));
}

ZQ_TEST_MAIN(tst_pictures)
#include "tst_pictures.moc"
