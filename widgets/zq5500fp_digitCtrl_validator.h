// The validator of floating numeric controls: a number still being typed, an empty field or a
// number outside the range may stay in the field; it is judged when the field is left.
#ifndef WIDGETS_ZQ5500FP_DIGITCTRL_VALIDATOR_H
#define WIDGETS_ZQ5500FP_DIGITCTRL_VALIDATOR_H

#include <QDoubleValidator>

class zq5500fp_newDoubleValidator : public QDoubleValidator
{
    Q_OBJECT

public:
    zq5500fp_newDoubleValidator(double bottom, double top, int decimals, QObject *parent = nullptr);

    State validate(QString &text, int &position) const override;
};

#endif // WIDGETS_ZQ5500FP_DIGITCTRL_VALIDATOR_H
