#include "zq5500fp_led.h"

#include <QBrush>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QRectF>

namespace {

// Angles in sixteenths of a degree, counter-clockwise from 3 o'clock.
constexpr int UpperLeftStart = 45 * 16;
constexpr int LowerRightStart = 225 * 16;
constexpr int HalfTurn = 180 * 16;
constexpr int FullTurn = 360 * 16;

// Below this font height the lamp is too small for a bevel and is drawn as a plain disc.
constexpr int BevelMinHeight = 10;

// Looks kept at once; a state lamp shows a handful.
constexpr int MaxLooks = 8;

QPen cosmeticPen(const QColor &color)
{
    return QPen(color, 0); // one pixel wide whatever the transformation
}

} // namespace

zq5500fp_led::zq5500fp_led(const QString &text, const QColor &onColor, const QColor &offColor, QWidget *parent)
    : QWidget(parent)
    , m_onColor(onColor)
    , m_offColor(offColor == QColor(Qt::magenta) ? palette().color(QPalette::Window) : offColor)
    , m_text(text)
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

zq5500fp_led::~zq5500fp_led() = default;

QSize zq5500fp_led::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    const int h = metrics.height();
    const int w = metrics.horizontalAdvance(m_text);
    return QSize(w + h + ((h + 1) >> 1) + 1, h + 2);
}

void zq5500fp_led::setValue(int value)
{
    if (value == m_value)
        return;
    m_value = value;
    repaint();
}

void zq5500fp_led::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    repaint();
}

void zq5500fp_led::setState(int value, const QString &text)
{
    if (value == m_value && text == m_text)
        return;
    m_value = value;
    m_text = text;
    repaint();
}

void zq5500fp_led::toggleValue()
{
    m_value = m_value == 0 ? 1 : 0;
    repaint();
}

void zq5500fp_led::paintEvent(QPaintEvent *)
{
    if (width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, lookPixmap());
}

void zq5500fp_led::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange
        || event->type() == QEvent::StyleChange)
        m_looks.clear();
    QWidget::changeEvent(event);
}

// The pixmap of the look shown now, drawn when it is not kept yet.
const QPixmap &zq5500fp_led::lookPixmap()
{
    const qreal ratio = devicePixelRatioF();
    if (m_lookSize != size() || m_lookRatio != ratio) {
        m_looks.clear();
        m_lookSize = size();
        m_lookRatio = ratio;
    }
    const bool lit = m_value != 0;
    for (const Look &look : qAsConst(m_looks)) {
        if (look.lit == lit && look.text == m_text)
            return look.pixmap;
    }
    if (m_looks.size() >= MaxLooks)
        m_looks.removeFirst();

    QPixmap pixmap(size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // What a painter on the widget starts with: background, pen and font from the widget.
    const QBrush background = palette().brush(backgroundRole());
    QPainter painter(&pixmap);
    painter.fillRect(rect(), background);
    painter.setBackground(background);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    paintLamp(&painter);
    painter.end();
    m_looks.append(Look{lit, m_text, pixmap});
    return m_looks.constLast().pixmap;
}

void zq5500fp_led::paintLamp(QPainter *painter) const
{
    // The painter starts with the widget's palette: window background and foreground pen.
    const QColor base = painter->background().color();
    const QColor light = base.lighter(150);
    const QColor dark = base.darker(200);
    const QColor lamp = m_value != 0 ? m_onColor : m_offColor;

    const int h = fontMetrics().height();
    // Centres lamp and text in a wider widget; the arithmetic shift floors a negative difference.
    const int x0 = ((width() - minimumSizeHint().width()) >> 1) + 2;

    painter->setRenderHint(QPainter::Antialiasing);
    painter->drawText(QPointF(x0 + h + (h >> 1), h - 1), m_text);

    if (h < BevelMinHeight) {
        painter->setBrush(lamp);
        painter->drawChord(QRectF(x0, 0, h, h), 0, FullTurn);
        return;
    }

    const QRectF outer(x0, 0, h, h);
    const QRectF inner(x0 + 2, 2, h - 4, h - 4);
    painter->setPen(cosmeticPen(light));
    painter->drawArc(outer, UpperLeftStart, HalfTurn);
    painter->drawArc(inner, UpperLeftStart, HalfTurn);
    painter->setPen(cosmeticPen(dark));
    painter->drawArc(outer, LowerRightStart, HalfTurn);
    painter->drawArc(inner, LowerRightStart, HalfTurn);
    // Clears the ring between the two bevel circles.
    painter->setPen(cosmeticPen(base));
    painter->drawArc(QRectF(x0 + 1, 1, h - 2, h - 2), 0, FullTurn);
    painter->setPen(cosmeticPen(lamp));
    painter->setBrush(lamp);
    painter->drawChord(QRectF(x0 + 3, 3, h - 6, h - 6), 0, FullTurn);
}
