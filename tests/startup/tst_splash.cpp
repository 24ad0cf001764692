// The splash composition: texts and their places, the device picture rules, and what the card
// description hands over. Device pictures of made-up models come from splash_test_images.qrc:
// 0x1234 has a full-size .bmp (blue device area, red elsewhere) and a valid green .png, 0x1235
// only a .png one column short, 0x1236 a .bmp one column short and a valid .png.
#include "zq5500fp_fc.h"
#include "zq5500fp_fc_splash.h"
#include "zqtest_card.h"
#include "zq7260fp_fc.h"
#include "zq_resources.h"
#include "zqtest.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

// Columns 67 to 519 and rows 38 to 236 of the 520 by 400 picture, since QRect's right() and
// bottom() are the last pixels inside. Text checks therefore start at row 237.
const QRect DeviceArea(67, 38, 453, 199);
const QRect PngArea(67, 43, 452, 194);
const QRgb Blue = qRgb(0x00, 0x00, 0xff);
const QRgb Green = qRgb(0x00, 0xff, 0x00);
// Expected word for word, line feed included, both for a picture of the wrong size and for a model
// with no picture.
const char WrongSizeLine[] =
    "The size of the image of the device, that is to be used in the splash screen, is not as required!!!\n";

// Converted to RGB32 like the result of splash(), because QImage's comparison calls images of
// different formats unequal even when their colours match.
QImage background()
{
    return QImage(QStringLiteral(":/fp_splash.png")).convertToFormat(QImage::Format_RGB32);
}

// Composes a whole splash without a card. Tests that need one text alone leave the others empty
// and compare two results, so the defaults must stay empty.
QImage splash(int model, bool hexModel, const QString &copyright = QString(), const QString &description = QString(),
              int margin = 20)
{
    return zq5500fp_splashLabel(1.0f, margin, model, hexModel, copyright, description)
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QFont boldFont(int pointSize)
{
    QFont font = QApplication::font();
    font.setWeight(QFont::Bold);
    font.setPointSize(pointSize);
    return font;
}

// The height depends on the installed font and the resolution, so the tests derive their
// rectangles from it instead of fixed numbers. The pixmap makes the metrics those of a pixmap as
// paint device.
int lineHeight(int pointSize)
{
    QPixmap device(1, 1);
    return QFontMetrics(boldFont(pointSize), &device).height();
}

// The smallest rectangle holding every pixel of image that differs from reference inside area.
QRect changedRect(const QImage &image, const QImage &reference, const QRect &area)
{
    // Starts null, and uniting a null rectangle with a pixel gives just that pixel. If nothing
    // differs it stays null, which callers detect with isValid().
    QRect changed;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixel(x, y) != reference.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
        }
    }
    return changed;
}

// Exact comparison, for text and opaque pictures. Both images must have the same format, as copy()
// keeps it.
bool sameArea(const QImage &a, const QImage &b, const QRect &area)
{
    return a.copy(area) == b.copy(area);
}

// Every channel of every pixel inside area at most one step apart: what two drawings of a
// semi-transparent picture agree on, since the rounding of premultiplication depends on the
// processor's vector instructions and differs between a QPixmap and a QImage source.
bool closeArea(const QImage &a, const QImage &b, const QRect &area)
{
    const auto close = [](int x, int y) { return qAbs(x - y) <= 1; };
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (!close(qRed(p), qRed(q)) || !close(qGreen(p), qGreen(q)) || !close(qBlue(p), qBlue(q)))
                return false;
        }
    }
    return true;
}

} // namespace

class tst_splash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void title_data();
    void title();
    void hexAndDecimalNameTheSamePicture();
    void textPlaces_data();
    void textPlaces();
    void descriptionWraps();
    void fullSizeBmpTakesPrecedence_data();
    void fullSizeBmpTakesPrecedence();
    void wrongSizeBmpFallsBackToPng();
    void wrongSizePngLeavesAreaEmpty();
    void standardOutput_data();
    void standardOutput();
    void functionCardReplacement_data();
    void functionCardReplacement();
    void cardSplash();
};

// Scenarios run in a child. From the marker on its standard error is discarded, so that what
// follows the marker in its output is standard output alone.
const char OutputMarker[] = "--- composing ---\n";

// The order matters: standard error goes first, then the resources are set up, and the marker
// comes last, so that nothing printed during the preparation counts as output of the composition.
// The flush puts the marker ahead of anything written past stdio's buffer.
static void startQuietly()
{
    std::freopen("/dev/null", "w", stderr);
    zq_initResources();
    std::fputs(OutputMarker, stdout);
    std::fflush(stdout);
}

// No method is called on the label, so whatever is printed comes from building and destroying it.
// The model is read as hexadecimal, so 0x1235 names picture 1235.
static void composeQuietly(int model)
{
    startQuietly();
    const zq5500fp_splashLabel label(1.0f, 20, model, true, QStringLiteral("notice"), QStringLiteral("text"));
    Q_UNUSED(label);
}

// standardOutput_data() names the scenarios as strings, so a scenario renamed here must be renamed
// there too.
ZQ_CHILD_SCENARIO(composeWrongSizePng)
{
    composeQuietly(0x1235);
}
ZQ_CHILD_SCENARIO(composeFullSizeBmp)
{
    composeQuietly(0x1234);
}
ZQ_CHILD_SCENARIO(composeWrongSizeBmp)
{
    composeQuietly(0x1236);
}
ZQ_CHILD_SCENARIO(composeNoPicture)
{
    composeQuietly(0x0042);
}
// Goes through the card instead of composeQuietly(), so that the real card's model, texts and
// picture are what is composed.
ZQ_CHILD_SCENARIO(composeCard)
{
    startQuietly();
    const zq7260_fc fc;
    const QPixmap pixmap = fc.splashPixmap();
    Q_UNUSED(pixmap);
}

void tst_splash::initTestCase()
{
    zq_initResources();
    // The fixed coordinates in the other tests hold only for a background of this size.
    QCOMPARE(background().size(), QSize(520, 400));
}

void tst_splash::title_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<bool>("hexModel");
    QTest::addColumn<QString>("expected");

    QTest::newRow("7260 hex") << 0x7260 << true << "Zentrix 7260";
    QTest::newRow("7260 decimal") << 7260 << false << "Zentrix 7260";
    // 0x7260 is 29280, so a wrong hexModel shows in the title as another number.
    QTest::newRow("hex value printed decimal") << 0x7260 << false << "Zentrix 29280";
    // The number is right-aligned in four places: one separating blank, two of padding, then the
    // two digits. 0x12 in base 16 and 18 in base 10 both take this path.
    QTest::newRow("short hex padded") << 0x12 << true << "Zentrix   12";
    QTest::newRow("short decimal padded") << 18 << false << "Zentrix   18";
}

// The title in its rectangle, compared with the expected text drawn there by itself.
void tst_splash::title()
{
    QFETCH(int, model);
    QFETCH(bool, hexModel);
    QFETCH(QString, expected);

    const int h18 = lineHeight(18);
    // The column is the device area less the margin of 20 on both sides: 67 + 20 = 87 and 453 - 40
    // = 413. The title starts half a line below row 236.
    const QRect titleRect(87, 236 + h18 / 2, 413, h18);
    QImage reference = background();
    QPainter painter(&reference);
    painter.setFont(boldFont(18));
    painter.drawText(titleRect, Qt::AlignHCenter | Qt::AlignVCenter, expected);
    painter.end();

    const QImage image = splash(model, hexModel);
    // Without this check, a reference that also lacked the title would pass the comparison below.
    QVERIFY(changedRect(image, background(), titleRect).isValid());
    // Spans the full width from row 237 to the title's last row, so stray pixels beside the title
    // fail as well.
    QVERIFY(sameArea(image, reference, QRect(0, DeviceArea.bottom() + 1, 520, titleRect.bottom() + 1 - 237)));
}

void tst_splash::hexAndDecimalNameTheSamePicture()
{
    // 0x1234 in base 16 and 1234 in base 10 print alike, so they load the same pictures.
    const QImage hex = splash(0x1234, true, QStringLiteral("c"), QStringLiteral("d"));
    QCOMPARE(hex.pixel(DeviceArea.topLeft()), Blue);
    QCOMPARE(splash(1234, false, QStringLiteral("c"), QStringLiteral("d")), hex);
    // Shows that the equality above means something: another model gives another image.
    QVERIFY(splash(0x1235, true, QStringLiteral("c"), QStringLiteral("d")) != hex);
}

void tst_splash::textPlaces_data()
{
    QTest::addColumn<int>("margin");

    QTest::newRow("margin 20") << 20;
    QTest::newRow("margin 60") << 60;
}

// Each text lies inside its own rectangle of the column, centred in it.
void tst_splash::textPlaces()
{
    QFETCH(int, margin);

    const int h18 = lineHeight(18);
    const int h8 = lineHeight(8);
    const int x = margin + 67;
    // A margin of 60 gives x = 127 and w = 333, which proves that the column follows the margin
    // and not fixed numbers.
    const int w = 453 - 2 * margin;
    const QRect titleRect(x, 236 + h18 / 2, w, h18);
    // 164 is the 400 rows less 236. The rectangle ends at 400 - 3 * h8, one small line above the
    // notice, which itself leaves one small line free at the bottom.
    const QRect descriptionRect(x, 236 + 2 * h18, w, 164 - 2 * h18 - 3 * h8);
    const QRect noticeRect(x, 400 - 2 * h8, w, h8);
    const QRect textBand(0, DeviceArea.bottom() + 1, 520, 400 - DeviceArea.bottom() - 1);

    // Model 0x0042 has no picture. The three images differ by one text at a time, so comparing
    // with this one isolates the notice or the description.
    const QImage empty = splash(0x0042, true, QString(), QString(), margin);
    const QImage notice = splash(0x0042, true, QStringLiteral("Notice"), QString(), margin);
    const QImage described = splash(0x0042, true, QString(), QStringLiteral("Short"), margin);

    const QRect title = changedRect(empty, background(), textBand);
    QVERIFY(titleRect.contains(title));
    // Compares the blank columns left and right of the drawn pixels. Two pixels are allowed
    // because glyphs need not fill their advance width evenly and halves are rounded.
    QVERIFY(qAbs((title.left() - x) - (x + w - 1 - title.right())) <= 2);

    const QRect noticeText = changedRect(notice, empty, textBand);
    QVERIFY(noticeText.isValid());
    QVERIFY(noticeRect.contains(noticeText));
    QVERIFY(qAbs((noticeText.left() - x) - (x + w - 1 - noticeText.right())) <= 2);

    const QRect descriptionText = changedRect(described, empty, textBand);
    QVERIFY(descriptionText.isValid());
    QVERIFY(descriptionRect.contains(descriptionText));
    QVERIFY(qAbs((descriptionText.left() - x) - (x + w - 1 - descriptionText.right())) <= 2);
    // Half a line leaves room for the blank above the letters, while text centred in the tall
    // rectangle would start lower.
    QVERIFY2(descriptionText.top() - descriptionRect.top() < lineHeight(12) / 2, "aligned to the top");
}

void tst_splash::descriptionWraps()
{
    const QString longText = QStringLiteral("Twenty-four differential input channels with programmable gain, "
                                            "input filters and open thermocouple detection");
    const QImage empty = splash(0x0042, true);
    const QImage described = splash(0x0042, true, QString(), longText);
    const QRect text = changedRect(described, empty, QRect(0, 237, 520, 163));
    // Columns 87 to 499 are the text column for the default margin of 20.
    QVERIFY(text.left() >= 87);
    QVERIFY(text.right() <= 499);
    // The pixels of a single line span about one line height at most, so this height needs wrapped
    // text. The 4 allows for blank rows above the first and below the last line.
    QVERIFY2(text.height() > 2 * lineHeight(12) - 4, "several lines");
}

void tst_splash::fullSizeBmpTakesPrecedence_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("inside");

    QTest::newRow("top left of device area") << DeviceArea.topLeft() << true;
    // Row 40 lies in the device area but above row 43, where a .png would begin.
    QTest::newRow("above the .png area") << QPoint(300, 40) << true;
    QTest::newRow("middle") << QPoint(300, 140) << true;
    QTest::newRow("bottom right") << DeviceArea.bottomRight() << true;
    // This and the next three points lie just outside the area or in the picture's corner. The
    // .bmp is red there, so a .bmp drawn whole would show.
    QTest::newRow("left of the area") << QPoint(66, 100) << false;
    QTest::newRow("above the area") << QPoint(300, 37) << false;
    QTest::newRow("below the area") << QPoint(300, 237) << false;
    QTest::newRow("corner of the picture") << QPoint(0, 0) << false;
}

// Only the .bmp's device area shows, and the .png under the same model is not drawn.
void tst_splash::fullSizeBmpTakesPrecedence()
{
    QFETCH(QPoint, point);
    QFETCH(bool, inside);

    const QImage image = splash(0x1234, true);
    if (inside)
        QCOMPARE(image.pixel(point), Blue);
    else
        QCOMPARE(image.pixel(point), background().pixel(point));
}

void tst_splash::wrongSizeBmpFallsBackToPng()
{
    const QImage image = splash(0x1236, true);
    QCOMPARE(image.pixel(PngArea.topLeft()), Green);
    QCOMPARE(image.pixel(PngArea.bottomRight()), Green);
    const QImage back = background();
    // One point just past each side of the .png area: above, left, right and below. The first and
    // third still lie in the device area, where a drawn .bmp would show.
    for (const QPoint &outside : {QPoint(67, 42), QPoint(66, 43), QPoint(519, 100), QPoint(300, 237)})
        QCOMPARE(image.pixel(outside), back.pixel(outside));
}

void tst_splash::wrongSizePngLeavesAreaEmpty()
{
    // 0x1235 has a .png one column short and 0x0042 has none; both must leave the background
    // untouched.
    QVERIFY(sameArea(splash(0x1235, true), background(), DeviceArea));
    QVERIFY(sameArea(splash(0x0042, true), background(), DeviceArea));
}

void tst_splash::standardOutput_data()
{
    QTest::addColumn<QByteArray>("scenario");
    QTest::addColumn<QString>("expected");

    QTest::newRow("wrong-size .png") << QByteArray("composeWrongSizePng") << QString::fromLatin1(WrongSizeLine);
    QTest::newRow("no picture") << QByteArray("composeNoPicture") << QString::fromLatin1(WrongSizeLine);
    QTest::newRow("full-size .bmp") << QByteArray("composeFullSizeBmp") << QString();
    // A .bmp of the wrong size is passed over silently as long as the .png fits.
    QTest::newRow("wrong-size .bmp, valid .png") << QByteArray("composeWrongSizeBmp") << QString();
    QTest::newRow("the 7260's own picture") << QByteArray("composeCard") << QString();
}

void tst_splash::standardOutput()
{
    QFETCH(QByteArray, scenario);
    QFETCH(QString, expected);

    const zqtest::ChildResult child = zqtest::runChild(scenario.constData());
    QVERIFY(child.finished);
    QCOMPARE(child.exitCode, zqtest::ChildReturned);
    const int marker = child.output.indexOf(QLatin1String(OutputMarker));
    QVERIFY(marker >= 0);
    // Cuts the output right after the marker, so an empty expectation means that composing printed
    // nothing at all.
    QCOMPARE(child.output.mid(marker + int(qstrlen(OutputMarker))), expected);
}

void tst_splash::functionCardReplacement_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("shown");

    QTest::newRow("one") << "Thermocouple FC"
                         << "Thermocouple Function Card";
    QTest::newRow("every one") << "Relay FC and Mux FC"
                               << "Relay Function Card and Mux Function Card";
    // What is replaced is a blank followed by FC, in capitals, whatever comes after it. FC at the
    // very start has no blank before it and stays.
    QTest::newRow("inside a word") << "Test FCX"
                                   << "Test Function CardX";
    QTest::newRow("no blank before") << "FC Card"
                                     << "FC Card";
    QTest::newRow("lower case") << "Test fc"
                                << "Test fc";
}

void tst_splash::functionCardReplacement()
{
    QFETCH(QString, description);
    QFETCH(QString, shown);

    const zqtest_card card(0x1234, description, QStringLiteral("Notice"));
    const QImage image = card.splashPixmap().toImage().convertToFormat(QImage::Format_RGB32);
    // The expected image gets the replaced text directly, so the test also fixes that the card's
    // model is printed in hexadecimal with a margin of 20.
    QCOMPARE(image, splash(0x1234, true, QStringLiteral("Notice"), shown));
    // Rules out that both texts happen to draw alike, which would let a missing replacement pass.
    if (shown != description)
        QVERIFY(image != splash(0x1234, true, QStringLiteral("Notice"), description));
}

void tst_splash::cardSplash()
{
    const zq7260_fc fc;
    const QImage image = fc.splashPixmap().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.size(), QSize(520, 400));
    // This card's description has no " FC": shown as it is.
    QCOMPARE(image, splash(0x7260, true, fc.copyright(), fc.description()));

    QImage device = QImage(QStringLiteral(":/zq7260fp_splash.png"));
    QImage expected = background();
    QPainter painter(&expected);
    painter.drawImage(PngArea.topLeft(), device);
    painter.end();
    // The .png is drawn here from a QImage, so an exact match cannot be expected. The second check
    // makes sure that the tolerance does not accept an empty device area.
    QVERIFY(closeArea(image, expected, DeviceArea));
    QVERIFY(!closeArea(image, background(), DeviceArea));
}

ZQ_TEST_MAIN(tst_splash)
#include "tst_splash.moc"
