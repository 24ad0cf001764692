// A round two-state lamp with a bevelled rim and a one-line text to its right.
//
// The lamp paints every pixel of its rectangle, on the window background of its palette, so
// that its immediate repaint does not repaint the widget behind it. Each look (lit or dark,
// with its text) is drawn once into a pixmap and copied from there when it comes back: a state
// lamp changes at every start and end of an acquisition.
#ifndef WIDGETS_ZQ5500FP_LED_H
#define WIDGETS_ZQ5500FP_LED_H

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QVector>
#include <QWidget>

class QPainter;

class zq5500fp_led : public QWidget
{
    Q_OBJECT

public:
    // An off colour of Qt::magenta asks for a dark lamp in the window background colour.
    zq5500fp_led(const QString &text, const QColor &onColor, const QColor &offColor, QWidget *parent = nullptr);
    ~zq5500fp_led() override;

    QSize minimumSizeHint() const override;

    // Both repaint at once, and only when the value or text really changes: callers set them on
    // every poll tick.
    void setValue(int value);
    void setText(const QString &text);
    // Both at once, in one repaint when either changes: a state shown as lamp and name changes
    // both together.
    void setState(int value, const QString &text);

    int value() const { return m_value; }
    QString text() const { return m_text; }
    QColor onColor() const { return m_onColor; }
    QColor offColor() const { return m_offColor; }

public slots:
    void toggleValue();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Look
    {
        bool lit;
        QString text;
        QPixmap pixmap;
    };

    const QPixmap &lookPixmap();
    void paintLamp(QPainter *painter) const;

    QVector<Look> m_looks; // of the size and device pixel ratio below
    QSize m_lookSize;
    qreal m_lookRatio = 0.0;
    int m_value = 0; // 0 is dark, anything else lit
    QColor m_onColor;
    QColor m_offColor;
    QString m_text;
};

#endif // WIDGETS_ZQ5500FP_LED_H
