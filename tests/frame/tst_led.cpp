// The lamp: minimum size, repainting only on change, toggling, the magenta rule and the two
// painted forms (plain disc below a font height of 10, bevelled lamp from 10).
#include "fontheight.h"
#include "zqtest.h"

#include <zq5500fp_led.h>

#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QtMath>

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget)
        : QObject(widget)
    {
        widget->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

const QColor Background(128, 128, 128); // lighter(150): 192 grey, darker(200): 64 grey
const QColor Foreground(255, 0, 0);     // a red outline is easy to tell from lamp and rim
const QColor OnColour(0, 255, 0);
const QColor OffColour(0, 0, 255);

bool isLightRim(QRgb p)
{
    return qRed(p) > 160 && qGreen(p) > 160 && qBlue(p) > 160;
}
bool isDarkRim(QRgb p)
{
    return qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100 && qAbs(qRed(p) - qBlue(p)) < 8;
}
bool isForeground(QRgb p)
{
    return qRed(p) > qGreen(p) + 60 && qRed(p) > qBlue(p) + 60;
}

struct Rendered
{
    QImage image;
    int h = 0;
    int x0 = 0;
};

// Renders a lamp of minimum size with the test colours and a font of the given height range.
Rendered render(int minHeight, int maxHeight, int value)
{
    Rendered r;
    bool ok = false;
    const QFont font = zqtest::fontWithHeight(minHeight, maxHeight, &ok);
    if (!ok)
        return r;
    zq5500fp_led led(QString(), OnColour, OffColour);
    QPalette palette = led.palette();
    palette.setColor(QPalette::Window, Background);
    palette.setColor(QPalette::WindowText, Foreground);
    led.setPalette(palette);
    led.setFont(font);
    led.setValue(value);
    led.resize(led.minimumSizeHint());
    r.image = led.grab().toImage().convertToFormat(QImage::Format_RGB32);
    r.h = QFontMetrics(font).height();
    r.x0 = 2; // at exactly the minimum width
    return r;
}

// The pixels along the ray from the lamp centre at angle degrees (counter-clockwise from
// 3 o'clock) between the radii from and to.
QList<QRgb> ray(const Rendered &r, double degrees, double from, double to)
{
    QList<QRgb> pixels;
    const double cx = r.x0 + r.h / 2.0;
    const double cy = r.h / 2.0;
    const double a = qDegreesToRadians(degrees);
    for (double d = from; d <= to; d += 0.25) {
        const int x = int(cx + d * qCos(a));
        const int y = int(cy - d * qSin(a));
        if (r.image.rect().contains(x, y))
            pixels.append(r.image.pixel(x, y));
    }
    return pixels;
}

bool anyOf(const QList<QRgb> &pixels, bool (*test)(QRgb))
{
    return std::any_of(pixels.begin(), pixels.end(), test);
}

} // namespace

class tst_led : public QObject
{
    Q_OBJECT

private slots:
    void minimumSize_data();
    void minimumSize();
    void repaintsOnlyOnChange();
    void setStateRepaintsOnce();
    void toggleValue();
    void offColour_data();
    void offColour();
    void plainDiscBelowTen_data();
    void plainDiscBelowTen();
    void bevelFromTen_data();
    void bevelFromTen();
    void narrowerThanMinimum();
    void looksFollowEveryChange();
    void resizedShowsItsSize_data();
    void resizedShowsItsSize();
};

void tst_led::minimumSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("empty, small") << QString() << 7;
    QTest::newRow("empty, large") << QString() << 21;
    QTest::newRow("Active") << QStringLiteral("Active") << 12;
    QTest::newRow("state name") << QStringLiteral("Waiting for trigger") << 17;
}

void tst_led::minimumSize()
{
    QFETCH(QString, text);
    QFETCH(int, pixelSize);
    zq5500fp_led led(text, Qt::green, Qt::magenta);
    QFont font;
    font.setPixelSize(pixelSize);
    led.setFont(font);
    const QFontMetrics metrics(font);
    const int h = metrics.height();
    const int lampAndGaps = h + ((h + 1) >> 1) + 1;
    QCOMPARE(led.minimumSizeHint(), QSize(metrics.horizontalAdvance(text) + lampAndGaps, h + 2));
    if (text.isEmpty())
        QCOMPARE(led.minimumSizeHint().width(), lampAndGaps);
    QCOMPARE(led.sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    QCOMPARE(led.sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
}

void tst_led::repaintsOnlyOnChange()
{
    zq5500fp_led led(QStringLiteral("Idle"), Qt::green, Qt::magenta);
    led.show();
    QVERIFY(QTest::qWaitForWindowExposed(&led));
    QCoreApplication::processEvents();
    PaintCounter paints(&led);

    led.setValue(0);
    led.setText(QStringLiteral("Idle"));
    QCOMPARE(paints.count, 0);

    // The repaint is synchronous: counted before any event is processed.
    led.setValue(1);
    QCOMPARE(paints.count, 1);
    led.setValue(5); // a different integer, though it looks the same
    QCOMPARE(paints.count, 2);
    led.setValue(5);
    QCOMPARE(paints.count, 2);
    led.setText(QStringLiteral("Running"));
    QCOMPARE(paints.count, 3);
    QCOMPARE(led.text(), QStringLiteral("Running"));
    led.setText(QStringLiteral("Running"));
    QCOMPARE(paints.count, 3);
    QCoreApplication::processEvents();
    QCOMPARE(paints.count, 3);
}

// Value and text set together repaint once, at once, and only when either changes.
void tst_led::setStateRepaintsOnce()
{
    zq5500fp_led led(QStringLiteral("Idle"), Qt::green, Qt::magenta);
    led.show();
    QVERIFY(QTest::qWaitForWindowExposed(&led));
    QCoreApplication::processEvents();
    PaintCounter paints(&led);

    led.setState(0, QStringLiteral("Idle"));
    QCOMPARE(paints.count, 0);
    led.setState(1, QStringLiteral("Running"));
    QCOMPARE(paints.count, 1);
    QCOMPARE(led.value(), 1);
    QCOMPARE(led.text(), QStringLiteral("Running"));
    led.setState(1, QStringLiteral("Waiting for trigger"));
    QCOMPARE(paints.count, 2);
    led.setState(0, QStringLiteral("Waiting for trigger"));
    QCOMPARE(paints.count, 3);
    led.setState(0, QStringLiteral("Waiting for trigger"));
    QCoreApplication::processEvents();
    QCOMPARE(paints.count, 3);
}

void tst_led::toggleValue()
{
    zq5500fp_led led(QStringLiteral("Active"), Qt::green, Qt::magenta);
    led.show();
    QVERIFY(QTest::qWaitForWindowExposed(&led));
    QCoreApplication::processEvents();
    PaintCounter paints(&led);

    QCOMPARE(led.value(), 0);
    led.setValue(5);
    QCOMPARE(paints.count, 1);
    led.toggleValue();
    QCOMPARE(led.value(), 0);
    QCOMPARE(paints.count, 2);
    led.toggleValue();
    QCOMPARE(led.value(), 1);
    QCOMPARE(paints.count, 3);
}

void tst_led::offColour_data()
{
    QTest::addColumn<QColor>("given");
    QTest::addColumn<bool>("isBackground");
    QTest::newRow("magenta") << QColor(Qt::magenta) << true;
    QTest::newRow("magenta by value") << QColor(255, 0, 255) << true;
    QTest::newRow("near-magenta") << QColor(255, 0, 254) << false;
    QTest::newRow("dark red") << QColor(0x80, 0, 0) << false;
}

void tst_led::offColour()
{
    QFETCH(QColor, given);
    QFETCH(bool, isBackground);
    zq5500fp_led led(QStringLiteral("Active"), Qt::green, given);
    const QColor expected = isBackground ? led.palette().color(QPalette::Window) : given;
    QCOMPARE(led.offColor(), expected);
    QCOMPARE(led.onColor(), QColor(Qt::green));

    // The dark lamp's face is painted in that colour.
    QFont font;
    font.setPixelSize(24);
    led.setFont(font);
    led.resize(led.minimumSizeHint());
    const QImage image = led.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int h = QFontMetrics(font).height();
    QCOMPARE(QColor(image.pixel(2 + h / 2, h / 2)), expected);
}

void tst_led::plainDiscBelowTen_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QColor>("face");
    QTest::newRow("dark") << 0 << OffColour;
    QTest::newRow("lit") << 1 << OnColour;
    QTest::newRow("lit by 7") << 7 << OnColour;
}

void tst_led::plainDiscBelowTen()
{
    QFETCH(int, value);
    QFETCH(QColor, face);
    const Rendered r = render(7, 9, value);
    if (r.image.isNull())
        QSKIP("no font with a metrics height from 7 to 9");
    const int cy = r.h / 2;
    QCOMPARE(QColor(r.image.pixel(r.x0 + r.h / 2, cy)), face);
    // The fill reaches the outline: one pixel in from the left edge is already lamp colour.
    QCOMPARE(QColor(r.image.pixel(r.x0 + 1, cy)), face);
    // The outline is drawn in the foreground colour, and there is no light bevel.
    bool outline = false;
    for (int x = r.x0 - 1; x <= r.x0; ++x)
        outline = outline || isForeground(r.image.pixel(x, cy));
    QVERIFY(outline);
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.x0 + r.h + 1; ++x)
            QVERIFY2(!isLightRim(r.image.pixel(x, y)),
                     qPrintable(QStringLiteral("light pixel at %1,%2").arg(x).arg(y)));
}

void tst_led::bevelFromTen_data()
{
    QTest::addColumn<int>("minHeight");
    QTest::addColumn<int>("maxHeight");
    QTest::addColumn<int>("value");
    QTest::addColumn<QColor>("face");
    QTest::newRow("height 10, dark") << 10 << 10 << 0 << OffColour;
    QTest::newRow("height 10, lit") << 10 << 10 << 1 << OnColour;
    QTest::newRow("large, dark") << 28 << 34 << 0 << OffColour;
    QTest::newRow("large, lit") << 28 << 34 << 1 << OnColour;
}

void tst_led::bevelFromTen()
{
    QFETCH(int, minHeight);
    QFETCH(int, maxHeight);
    QFETCH(int, value);
    QFETCH(QColor, face);
    const Rendered r = render(minHeight, maxHeight, value);
    if (r.image.isNull())
        QSKIP("no font with a metrics height in the range");
    const double radius = r.h / 2.0;
    QCOMPARE(QColor(r.image.pixel(r.x0 + r.h / 2, r.h / 2)), face);
    // The face is inset by 3: the pixel one in from the left edge belongs to the rim.
    QVERIFY(QColor(r.image.pixel(r.x0 + 1, r.h / 2)) != face);
    // Light upper-left half, dark lower-right half, outside the face.
    const QList<QRgb> upperLeft = ray(r, 135, radius - 2.25, radius - 0.25);
    const QList<QRgb> lowerRight = ray(r, 315, radius - 2.25, radius - 0.25);
    QVERIFY(anyOf(upperLeft, isLightRim));
    QVERIFY(!anyOf(upperLeft, isDarkRim));
    QVERIFY(anyOf(lowerRight, isDarkRim));
    QVERIFY(!anyOf(lowerRight, isLightRim));
    // No foreground outline anywhere around the lamp.
    for (int y = 0; y < r.image.height(); ++y)
        for (int x = 0; x < r.x0 + r.h + 1; ++x)
            QVERIFY2(!isForeground(r.image.pixel(x, y)),
                     qPrintable(QStringLiteral("outline pixel at %1,%2").arg(x).arg(y)));
}

void tst_led::narrowerThanMinimum()
{
    zq5500fp_led led(QStringLiteral("Waiting for trigger"), Qt::green, Qt::magenta);
    led.setValue(1);
    led.resize(3, led.minimumSizeHint().height());
    const QImage image = led.grab().toImage();
    QCOMPARE(image.size(), QSize(3, led.minimumSizeHint().height()));
}

// The lamp keeps the pictures of its looks: each change of value, text, size, palette or font
// shows the look it asks for, and a look shown again is the one shown before.
void tst_led::looksFollowEveryChange()
{
    zq5500fp_led led(QStringLiteral("Idle"), OnColour, OffColour);
    QFont font;
    font.setPixelSize(20);
    led.setFont(font);
    led.resize(led.minimumSizeHint() + QSize(40, 0));
    const auto picture = [&led]() { return led.grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const int h = QFontMetrics(font).height();
    const QPoint face(((led.width() - led.minimumSizeHint().width()) >> 1) + 2 + h / 2, h / 2);

    const QImage dark = picture();
    QCOMPARE(QColor(dark.pixel(face)), OffColour);
    led.setValue(1);
    const QImage lit = picture();
    QCOMPARE(QColor(lit.pixel(face)), OnColour);
    led.setValue(0);
    QCOMPARE(picture(), dark);
    led.setText(QStringLiteral("Acquiring"));
    QVERIFY(picture() != dark);
    led.setText(QStringLiteral("Idle"));
    QCOMPARE(picture(), dark);

    // Every pixel is painted, in the window colour of the lamp's palette around lamp and text.
    QPalette palette = led.palette();
    palette.setColor(QPalette::Window, Background);
    led.setPalette(palette);
    const QImage grey = picture();
    QCOMPARE(QColor(grey.pixel(grey.width() - 1, grey.height() - 1)), Background);
    QVERIFY(led.testAttribute(Qt::WA_OpaquePaintEvent));

    font.setPixelSize(8);
    led.setFont(font);
    const int small = QFontMetrics(font).height();
    const QImage smaller = picture();
    QCOMPARE(QColor(smaller.pixel(((led.width() - led.minimumSizeHint().width()) >> 1) + 2 + small / 2, small / 2)),
             OffColour);
    QVERIFY(smaller != grey);

    led.resize(led.width() + 10, led.height());
    QCOMPARE(picture().size(), led.size());
}

void tst_led::resizedShowsItsSize_data()
{
    QTest::addColumn<QSize>("change");
    QTest::addColumn<int>("value");
    QTest::newRow("wider, dark") << QSize(40, 0) << 0;
    QTest::newRow("wider, lit") << QSize(40, 0) << 1;
    QTest::newRow("narrower") << QSize(-30, 0) << 0;
    QTest::newRow("taller") << QSize(0, 12) << 1;
}

// A lamp whose size changes shows the picture of its new size, as a lamp made at that size does,
// not the one it kept from before: a lamp widened by its layout centres its face anew.
void tst_led::resizedShowsItsSize()
{
    QFETCH(QSize, change);
    QFETCH(int, value);
    QFont font;
    font.setPixelSize(20);
    const auto make = [&font, value](zq5500fp_led *led) {
        QPalette palette = led->palette();
        palette.setColor(QPalette::Window, Background);
        palette.setColor(QPalette::WindowText, Foreground);
        led->setPalette(palette);
        led->setFont(font);
        led->setValue(value);
    };
    const auto picture = [](zq5500fp_led *led) { return led->grab().toImage().convertToFormat(QImage::Format_RGB32); };

    zq5500fp_led led(QStringLiteral("Running"), OnColour, OffColour);
    make(&led);
    const QSize before = led.minimumSizeHint() + QSize(40, 0);
    led.resize(before);
    const QImage first = picture(&led);
    led.resize(before + change);
    const QImage resized = picture(&led);

    zq5500fp_led fresh(QStringLiteral("Running"), OnColour, OffColour);
    make(&fresh);
    fresh.resize(before + change);
    const QImage expected = picture(&fresh);
    QCOMPARE(resized.size(), expected.size());
    QVERIFY(resized != first);
    QVERIFY(resized == expected);
    // The face where the new width puts it.
    const int h = QFontMetrics(font).height();
    const QPoint face(((led.width() - led.minimumSizeHint().width()) >> 1) + 2 + h / 2, h / 2);
    QCOMPARE(QColor(resized.pixel(face)), value ? OnColour : OffColour);
}

ZQ_TEST_MAIN(tst_led)
#include "tst_led.moc"
