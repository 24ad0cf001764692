// The compiled-in pictures: paths, real file formats, sizes, and the shapes the small icons must
// have.
#include "zq5500fp_app_util.h"
#include "zq_resources.h"
#include "zqtest.h"

#include <QFile>
#include <QImage>
#include <QPixmap>

class tst_images : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void formatAndSize_data();
    void formatAndSize();
    void missingPicture();
    void triangles_data();
    void triangles();
    void stopSquare();
    void helpPointer();
};

namespace {

struct Run
{
    int left;
    int length;
};

// The runs of opaque pixels in row y.
QVector<Run> opaqueRuns(const QImage &image, int y)
{
    QVector<Run> runs;
    for (int x = 0; x < image.width(); ++x) {
        if (qAlpha(image.pixel(x, y)) == 0)
            continue;
        if (!runs.isEmpty() && runs.last().left + runs.last().length == x)
            ++runs.last().length;
        else
            runs.append({x, 1});
    }
    return runs;
}

// Every pixel is either fully transparent or opaque in one of colours.
bool onlyColours(const QImage &image, const QVector<QRgb> &colours)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 0)
                continue;
            if (qAlpha(pixel) != 255 || !colours.contains(pixel | 0xff000000u))
                return false;
        }
    }
    return true;
}

// Empty when every channel of every pixel of actual is within tolerance of expected (same size
// and format assumed); otherwise the first pixel that is not, and how many are not.
QString pixelDifference(const QImage &actual, const QImage &expected, int tolerance)
{
    const auto within = [tolerance](int a, int b) { return qAbs(a - b) <= tolerance; };
    QPoint first(-1, -1);
    int count = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb a = actual.pixel(x, y);
            const QRgb e = expected.pixel(x, y);
            if (within(qAlpha(a), qAlpha(e)) && within(qRed(a), qRed(e)) && within(qGreen(a), qGreen(e))
                && within(qBlue(a), qBlue(e)))
                continue;
            if (count++ == 0)
                first = QPoint(x, y);
        }
    }
    if (count == 0)
        return QString();
    const auto hex = [](QRgb rgb) { return QStringLiteral("%1").arg(rgb, 8, 16, QLatin1Char('0')); };
    return QStringLiteral("%1 pixels differ by more than %2 per channel, the first at (%3, %4): %5, expected %6")
        .arg(count)
        .arg(tolerance)
        .arg(first.x())
        .arg(first.y())
        .arg(hex(actual.pixel(first)), hex(expected.pixel(first)));
}

} // namespace

void tst_images::initTestCase()
{
    zq_initResources();
}

void tst_images::formatAndSize_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("magic");
    QTest::addColumn<QSize>("size");

    const QByteArray bmp("BM");
    const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QTest::newRow("splash background") << ":/fp_splash.png" << png << QSize(520, 400);
    QTest::newRow("device picture") << ":/zq7260fp_splash.png" << png << QSize(452, 194);
    QTest::newRow("icon 16") << ":/zq7260fp16.bmp" << bmp << QSize(16, 16);
    QTest::newRow("icon 32") << ":/zq7260fp32.bmp" << bmp << QSize(32, 32);
    QTest::newRow("icon 48") << ":/zq7260fp48.bmp" << bmp << QSize(48, 48);
    QTest::newRow("common icon") << ":/fp16.png" << png << QSize(16, 16);
    QTest::newRow("maker logo") << ":/tarvex-logo.bmp" << bmp << QSize(86, 84);
    QTest::newRow("VXI logo") << ":/vxi-logo.bmp" << bmp << QSize(146, 84);
    QTest::newRow("LXI logo") << ":/lxi-logo.bmp" << bmp << QSize(121, 84);
    QTest::newRow("start") << ":/start.png" << png << QSize(12, 12);
    QTest::newRow("continuous start") << ":/startcont.png" << png << QSize(12, 12);
    QTest::newRow("stop") << ":/stop.png" << png << QSize(12, 12);
    QTest::newRow("help") << ":/help.png" << png << QSize(20, 17);
    QTest::newRow("About picture") << ":/about.png" << png << QSize(110, 345);
}

void tst_images::formatAndSize()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, magic);
    QFETCH(QSize, size);

    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    QCOMPARE(file.read(magic.size()), magic);
    const QImage image(path);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), size);

    // The panel's own reader, which names the decoder, reads the same pixels. A picture with
    // transparency is held premultiplied, and how premultiplication rounds depends on the
    // processor's vector instructions: such pictures are compared premultiplied, one step per
    // channel apart at most. Opaque pictures are not converted and must match exactly.
    const QImage panelImage = zq5500fp_picture(path).toImage();
    QCOMPARE(panelImage.size(), image.size());
    QCOMPARE(panelImage.hasAlphaChannel(), image.hasAlphaChannel());
    const QString difference = image.hasAlphaChannel()
                                   ? pixelDifference(panelImage.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                                                     image.convertToFormat(QImage::Format_ARGB32_Premultiplied), 1)
                                   : pixelDifference(panelImage.convertToFormat(QImage::Format_ARGB32),
                                                     image.convertToFormat(QImage::Format_ARGB32), 0);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// A picture that is not compiled in reads as null, quietly: the splash asks for a .bmp device
// picture first that this card does not have.
void tst_images::missingPicture()
{
    static int messages;
    messages = 0;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) { ++messages; });
    const bool bmpNull = zq5500fp_picture(QStringLiteral(":/zq7260fp_splash.bmp")).isNull();
    const bool pngNull = zq5500fp_picture(QStringLiteral(":/no-such-picture.png")).isNull();
    qInstallMessageHandler(previous);
    QVERIFY(bmpNull);
    QVERIFY(pngNull);
    QCOMPARE(messages, 0);
}

void tst_images::triangles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("count");

    QTest::newRow("start") << ":/start.png" << 1;
    QTest::newRow("continuous start") << ":/startcont.png" << 2;
}

// Right-pointing triangles of #008000: in every row each triangle is one run from a common left
// edge, growing to the middle rows and shrinking again, symmetric about the middle.
void tst_images::triangles()
{
    QFETCH(QString, path);
    QFETCH(int, count);

    const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(onlyColours(image, {qRgb(0x00, 0x80, 0x00)}));

    QVector<QVector<Run>> rows;
    for (int y = 0; y < image.height(); ++y) {
        const QVector<Run> runs = opaqueRuns(image, y);
        if (!runs.isEmpty())
            rows.append(runs);
    }
    QVERIFY(rows.size() >= 7);
    for (int t = 0; t < count; ++t) {
        const int n = rows.size();
        int widest = 0;
        for (int r = 0; r < n; ++r) {
            QCOMPARE(rows.at(r).size(), count);
            QCOMPARE(rows.at(r).at(t).left, rows.first().at(t).left);
            QCOMPARE(rows.at(r).at(t).length, rows.at(n - 1 - r).at(t).length);
            widest = qMax(widest, rows.at(r).at(t).length);
        }
        QCOMPARE(rows.first().at(t).length, 1);
        QCOMPARE(rows.at(n / 2).at(t).length, widest);
        for (int r = 1; r <= (n - 1) / 2; ++r)
            QVERIFY(rows.at(r).at(t).length > rows.at(r - 1).at(t).length);
        QVERIFY(widest >= 4);
    }
}

void tst_images::stopSquare()
{
    const QImage image = QImage(QStringLiteral(":/stop.png")).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(onlyColours(image, {qRgb(0x80, 0x00, 0x00)}));
    for (int y = 0; y < 12; ++y) {
        const QVector<Run> runs = opaqueRuns(image, y);
        if (y < 2) {
            QVERIFY(runs.isEmpty());
            continue;
        }
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.first().length, 10); // rows 2 to 11: ten rows, so ten columns
        QCOMPARE(runs.first().left, opaqueRuns(image, 2).first().left);
    }
}

// A white arrow outlined in black (no white pixel touches transparency or the edge), and a black
// question mark to its right.
void tst_images::helpPointer()
{
    const QImage image = QImage(QStringLiteral(":/help.png")).convertToFormat(QImage::Format_ARGB32);
    const QRgb black = qRgb(0, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    QVERIFY(onlyColours(image, {black, white}));

    int whiteCount = 0;
    int rightmostWhite = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != white)
                continue;
            ++whiteCount;
            rightmostWhite = qMax(rightmostWhite, x);
            for (const QPoint &n : {QPoint(x - 1, y), QPoint(x + 1, y), QPoint(x, y - 1), QPoint(x, y + 1)}) {
                QVERIFY2(image.rect().contains(n), "white pixel on the edge");
                QVERIFY2(qAlpha(image.pixel(n)) == 255, "white pixel without outline");
            }
        }
    }
    QVERIFY(whiteCount >= 20);
    QCOMPARE(image.pixel(0, 0), black); // the arrow's tip, top left

    int questionMark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = rightmostWhite + 3; x < image.width(); ++x)
            questionMark += image.pixel(x, y) == black;
    }
    QVERIFY(questionMark >= 12);
}

ZQ_TEST_MAIN(tst_images)
#include "tst_images.moc"
