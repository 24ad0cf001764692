#include "zq7260fp_scansBox.h"

namespace {

// Enough for any count a FIFO holds, and far from the end of a qint64.
constexpr int MaxDigits = 9;

} // namespace

zq7260fp_scansBox::zq7260fp_scansBox(QWidget *parent)
    : QSpinBox(parent)
{ }

qint64 zq7260fp_scansBox::typedNumber(const QString &text) const
{
    QString digits = text;
    if (digits.startsWith(prefix()))
        digits.remove(0, prefix().size());
    if (!suffix().isEmpty() && digits.endsWith(suffix()))
        digits.chop(suffix().size());
    digits = digits.trimmed();
    if (digits.isEmpty() || digits.size() > MaxDigits)
        return -1;
    qint64 number = 0;
    for (const QChar c : qAsConst(digits)) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        number = number * 10 + (c.unicode() - '0');
    }
    return number;
}

QValidator::State zq7260fp_scansBox::validate(QString &input, int &pos) const
{
    const QValidator::State state = QSpinBox::validate(input, pos);
    // A number above the maximum is refused by the spin box keystroke by keystroke; here it is
    // one that is not finished yet, which fixup() brings to the maximum.
    if (state == QValidator::Invalid && typedNumber(input) > maximum())
        return QValidator::Intermediate;
    return state;
}

void zq7260fp_scansBox::fixup(QString &input) const
{
    const qint64 typed = typedNumber(input);
    if (typed > maximum()) {
        input = prefix() + textFromValue(maximum()) + suffix();
        emit clampedToMaximum(typed);
        return;
    }
    QSpinBox::fixup(input);
}
