// The two-position switch: its value kept in 0..1, its emissions (none when nothing changed),
// dragging and the keyboard, and the slider as tall as both captions and the spacing.
#include "zqtest.h"

#include <zq5500fp_binSwitch.h>

#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

QSlider *sliderOf(zq5500fp_binSwitch *s)
{
    return s->findChild<QSlider *>();
}

// Builds the style option from the slider's public properties, because QSlider's own
// initStyleOption() is protected, and asks the style where it draws the handle. The rectangle is
// in slider coordinates and is meaningful once the slider has its final size.
QRect handleOf(QSlider *slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    option.upsideDown = !slider->invertedAppearance(); // vertical: the maximum is at the top
    option.direction = Qt::LeftToRight;
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function and each of its data rows, so
// every row works on a fresh window and a fresh switch.
class tst_binswitch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void setValue_data();
    void setValue();
    void draggingUpEmitsOnce();
    void keyboard();
    void sliderAsTallAsBothCaptions_data();
    void sliderAsTallAsBothCaptions();

private:
    zq5500fp_binSwitch *add(zq5500fp_binSwitch *s);
    std::unique_ptr<QWidget> window;
};

void tst_binswitch::init()
{
    window = std::make_unique<QWidget>();
    new QVBoxLayout(window.get());
}

// Deleting the window also deletes the switch that add() put into its layout, so no test deletes
// its switch.
void tst_binswitch::cleanup()
{
    window.reset();
}

zq5500fp_binSwitch *tst_binswitch::add(zq5500fp_binSwitch *s)
{
    window->layout()->addWidget(s); // the layout adopts the parentless switch
    return s;
}

// Each row gives the constructor's value, the value then set, the value expected afterwards and
// the list of values expected from valueChanged. An empty list means no signal at all.
void tst_binswitch::setValue_data()
{
    QTest::addColumn<int>("initial");
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("value");
    QTest::addColumn<QList<int>>("emitted");

    QTest::newRow("0 to 1") << 0 << 1 << 1 << QList<int>{1};
    QTest::newRow("1 to 0") << 1 << 0 << 0 << QList<int>{0};
    QTest::newRow("same 0") << 0 << 0 << 0 << QList<int>{};
    QTest::newRow("same 1") << 1 << 1 << 1 << QList<int>{};
    // 7 is limited to 1, which differs from the held 0, so 1 is emitted and not 7. In the next row
    // the limited value equals the held 1 and nothing is emitted.
    QTest::newRow("7 from 0") << 0 << 7 << 1 << QList<int>{1};
    QTest::newRow("7 from 1") << 1 << 7 << 1 << QList<int>{};
    QTest::newRow("negative from 1") << 1 << -3 << 0 << QList<int>{0};
    QTest::newRow("negative from 0") << 0 << -3 << 0 << QList<int>{};
    // The constructor has to limit its value too: if 7 were held, setting 1 would count as a
    // change and emit.
    QTest::newRow("initial 7 is kept as 1") << 7 << 1 << 1 << QList<int>{};
}

void tst_binswitch::setValue()
{
    QFETCH(int, initial);
    QFETCH(int, set);
    zq5500fp_binSwitch *s = add(new zq5500fp_binSwitch("On", "Off", initial));
    QCOMPARE(s->parentWidget(), window.get());
    // The spy is attached after construction, so the list holds just what setValue() emits.
    QSignalSpy spy(s, &zq5500fp_binSwitch::valueChanged);
    s->setValue(set);
    QTEST(s->value(), "value");
    // The inner slider is compared as well, since the switch and its slider could otherwise drift
    // apart unnoticed.
    QTEST(sliderOf(s)->value(), "value");
    QList<int> emitted;
    for (const QList<QVariant> &args : spy)
        emitted << args.at(0).toInt();
    QTEST(emitted, "emitted");
}

void tst_binswitch::draggingUpEmitsOnce()
{
    zq5500fp_binSwitch *s = add(new zq5500fp_binSwitch("On", "Off", 0));
    window->show();
    // The handle's position comes from the laid-out geometry, so the window has to be exposed
    // before it is asked for.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QSlider *slider = sliderOf(s);
    QSignalSpy spy(s, &zq5500fp_binSwitch::valueChanged);

    const QPoint grab = handleOf(slider).center();
    QVERIFY(grab.y() > slider->height() / 2); // value 0 is the lower end
    QTest::mousePress(slider, Qt::LeftButton, {}, grab);
    QCOMPARE(spy.count(), 0); // grabbing the handle is no change
    // The handle is dragged to the top in steps of two pixels. Many moves pass after the value has
    // turned to 1, and a signal for each move would show up in the count below. The events are
    // built by hand so that they carry the left button as held.
    for (int y = grab.y(); y >= 0; y -= 2) {
        const QPoint at(grab.x(), y);
        QMouseEvent move(QEvent::MouseMove, at, slider->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(grab.x(), 0));
    QCOMPARE(s->value(), 1);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 1);
}

// The first Up goes from 0 to 1 and emits, the second finds the maximum and does not, and Down
// goes back to 0 and emits: two signals for three keys.
void tst_binswitch::keyboard()
{
    zq5500fp_binSwitch *s = add(new zq5500fp_binSwitch("On", "Off", 0));
    QSlider *slider = sliderOf(s);
    QCOMPARE(slider->focusPolicy(), Qt::StrongFocus);
    QSignalSpy spy(s, &zq5500fp_binSwitch::valueChanged);
    QTest::keyClick(slider, Qt::Key_Up);
    QTest::keyClick(slider, Qt::Key_Up);
    QTest::keyClick(slider, Qt::Key_Down);
    QCOMPARE(s->value(), 0);
    QCOMPARE(spy.count(), 2);
}

// Captions of different heights tell the sum of both apart from, say, twice the upper one. The
// line breaks in the texts make one caption taller than the other.
void tst_binswitch::sliderAsTallAsBothCaptions_data()
{
    QTest::addColumn<QByteArray>("upper");
    QTest::addColumn<QByteArray>("lower");

    QTest::newRow("one line each") << QByteArray("On") << QByteArray("Off");
    QTest::newRow("taller upper caption") << QByteArray("On\nsecond\nthird") << QByteArray("Off");
    QTest::newRow("taller lower caption") << QByteArray("On") << QByteArray("Off\nsecond");
}

void tst_binswitch::sliderAsTallAsBothCaptions()
{
    QFETCH(QByteArray, upper);
    QFETCH(QByteArray, lower);
    zq5500fp_binSwitch *s = add(new zq5500fp_binSwitch(upper.constData(), lower.constData(), 0));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    auto *grid = qobject_cast<QGridLayout *>(s->layout());
    QVERIFY(grid);
    QLabel *top = nullptr;
    QLabel *bottom = nullptr;
    // The labels are told apart by their texts, so the two captions of a row must differ.
    for (QLabel *label : s->findChildren<QLabel *>()) {
        if (label->text() == QString::fromLatin1(upper))
            top = label;
        else if (label->text() == QString::fromLatin1(lower))
            bottom = label;
    }
    QVERIFY(top && bottom);
    QVERIFY(top->geometry().bottom() < bottom->geometry().top()); // upper caption above
    QSlider *slider = sliderOf(s);
    // With captions 45 and 15 pixels high and a spacing of 6, for example, the slider has to be 66
    // pixels high.
    QCOMPARE(slider->height(), top->height() + bottom->height() + grid->verticalSpacing());
    // Equal limits mean that the height is fixed and a layout cannot stretch the slider away from
    // the captions.
    QCOMPARE(slider->minimumHeight(), slider->maximumHeight());
    // The end positions sit level with the captions.
    QCOMPARE(slider->geometry().top(), top->geometry().top());
    QCOMPARE(slider->geometry().bottom(), bottom->geometry().bottom());
    // The slider stands to the left of the captions without overlapping them.
    QVERIFY(slider->geometry().right() < top->geometry().left());
    QCOMPARE(s->size(), s->sizeHint()); // fixed size
}

ZQ_TEST_MAIN(tst_binswitch)
#include "tst_binswitch.moc"
