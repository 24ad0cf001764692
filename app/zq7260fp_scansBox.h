// The spin box of the number of scans: a number typed above its maximum is taken as the maximum
// (and said so) instead of losing the keystroke that went past it, so that 20000 typed with a
// maximum of 2730 becomes 2730, not 2000.
#ifndef APP_ZQ7260FP_SCANSBOX_H
#define APP_ZQ7260FP_SCANSBOX_H

#include <QSpinBox>

class zq7260fp_scansBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit zq7260fp_scansBox(QWidget *parent = nullptr);

    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

signals:
    // A typed number was above the maximum and became the maximum.
    void clampedToMaximum(qint64 typed) const;

private:
    // The whole number that text shows, prefix and suffix aside, when it is one of at most
    // MaxDigits digits; -1 otherwise.
    qint64 typedNumber(const QString &text) const;
};

#endif // APP_ZQ7260FP_SCANSBOX_H
