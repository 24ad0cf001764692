/*
 * Relaxes QDoubleValidator by turning its Intermediate verdict into Acceptable.
 */
#include "zq5500fp_digitCtrl_validator.h"

zq5500fp_newDoubleValidator::zq5500fp_newDoubleValidator(double bottom, double top, int decimals, QObject *parent)
    : QDoubleValidator(bottom, top, decimals, parent)
{ }

QValidator::State zq5500fp_newDoubleValidator::validate(QString &text, int &position) const
{
    const State state = QDoubleValidator::validate(text, position);
    // QLineEdit emits returnPressed on Return only for Acceptable text; Invalid still rejects the
    // keystroke.
    return state == Intermediate ? Acceptable : state;
}
