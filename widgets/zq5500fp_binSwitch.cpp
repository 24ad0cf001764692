/*
 * Lays out a slider beside two stacked captions and forwards its value and change signal, so every
 * read and write ends at the one slider.
 */
#include "zq5500fp_binSwitch.h"

#include <QGridLayout>
#include <QLabel>
#include <QSlider>

zq5500fp_binSwitch::zq5500fp_binSwitch(const char *upperCaption, const char *lowerCaption, int initialValue,
                                       QWidget *parent)
    : QWidget(parent)
    , grid(new QGridLayout(this))
{
    grid->setSizeConstraint(QLayout::SetFixedSize);

    topLabel = new QLabel(QString::fromLatin1(upperCaption), this);
    // Sized at once, because the slider height below adds both label heights before the layout has
    // run.
    topLabel->adjustSize();
    grid->addWidget(topLabel, 0, 1, Qt::AlignLeft | Qt::AlignTop);

    bottomLabel = new QLabel(QString::fromLatin1(lowerCaption), this);
    bottomLabel->adjustSize();
    grid->addWidget(bottomLabel, 1, 1, Qt::AlignLeft | Qt::AlignBottom);

    slider = new QSlider(Qt::Vertical, this);
    // The minimum stays at Qt's default 0, and QSlider clamps: an initial value of 5 becomes 1,
    // and -3 becomes 0.
    slider->setMaximum(1);
    slider->setFocusPolicy(Qt::StrongFocus);
    slider->setValue(initialValue);
    // The two end positions sit level with the two captions.
    slider->setFixedHeight(topLabel->height() + bottomLabel->height() + qMax(0, grid->verticalSpacing()));
    grid->addWidget(slider, 0, 0, 2, 1, Qt::AlignRight | Qt::AlignVCenter);

    // Connected after the initial value, so that construction emits nothing.
    connect(slider, &QSlider::valueChanged, this, &zq5500fp_binSwitch::valueChanged);
}

int zq5500fp_binSwitch::value() const
{
    return slider->value();
}

void zq5500fp_binSwitch::setValue(int val)
{
    slider->setValue(val);
}
