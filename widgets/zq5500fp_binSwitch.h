// zq5500fp_binSwitch: a two-position toggle switch, a short vertical slider with a caption beside
// each end. The upper position is 1, the lower 0; the value lives in the slider only.
#ifndef WIDGETS_ZQ5500FP_BINSWITCH_H
#define WIDGETS_ZQ5500FP_BINSWITCH_H

#include <QWidget>

class QGridLayout;
class QLabel;
class QSlider;

class zq5500fp_binSwitch : public QWidget
{
    Q_OBJECT

public:
    // Captions are 8-bit (Latin-1) texts. Usually created without a parent; the layout that
    // receives the switch adopts it.
    zq5500fp_binSwitch(const char *upperCaption, const char *lowerCaption, int initialValue, QWidget *parent = nullptr);

    int value() const;

signals:
    void valueChanged(int val);

public slots:
    void setValue(int val);

private:
    QGridLayout *grid;
    QLabel *topLabel;
    QLabel *bottomLabel;
    QSlider *slider;
};

#endif // WIDGETS_ZQ5500FP_BINSWITCH_H
