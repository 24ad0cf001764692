// Value, range, steps and text of the numeric control.
#include "zq5500fp_digitCtrl.h"

#include "zq5500fp_digitCtrl_lineEdit.h"
#include "zq5500fp_digitCtrl_messages.h"

#include <cmath>
#include <limits>

using namespace zq5500fp_digitFormat;

bool zq5500fp_digitCtrl::checkType() const
{
    return zq5500fp_digitCtrlAsk("Data type is wrong! Do you really want to continue?");
}

void zq5500fp_digitCtrl::setStepFlags(bool up, bool down)
{
    stepFlags = (up ? StepUpEnabled : 0) | (down ? StepDownEnabled : 0);
}

QAbstractSpinBox::StepEnabled zq5500fp_digitCtrl::stepEnabled() const
{
    return StepEnabled(stepFlags);
}

void zq5500fp_digitCtrl::setValue(double v)
{
    if (intMode == 1 && !checkType())
        return;
    const double old = value;
    const bool readOnly = edit->isReadOnly();
    value = v;
    if (intMode == 0 || checkType()) {
        if (value > maximum)
            value = maximum;
        else if (value < minimum)
            value = minimum;
    }
    setStepFlags(!readOnly && (maximum > value || wrapping()), !readOnly && (value > minimum || wrapping()));
    updateText();
    // A NaN on one side is a change; NaN after NaN is not, or every take-over of the text "nan"
    // would announce a new value.
    const bool changed = std::isnan(old) != std::isnan(value) || (!std::isnan(value) && value != old);
    if (changed)
        emit valueChanged(value);
}

void zq5500fp_digitCtrl::setValue(const intXXL &v)
{
    if (intMode == 0 && !checkType())
        return;
    const intXXL old = ivalue;
    const bool readOnly = edit->isReadOnly();
    ivalue = v;
    if (intMode == 1 || checkType()) {
        if (ivalue > imaximum)
            ivalue = imaximum;
        else if (ivalue < iminimum)
            ivalue = iminimum;
    }
    setStepFlags(!readOnly && (ivalue < imaximum || wrapping()), !readOnly && (ivalue > iminimum || wrapping()));
    updateText();
    if (ivalue != old)
        emit valueChanged(ivalue.toInt64());
}

void zq5500fp_digitCtrl::setValue(qint64 init)
{
    setValue(intXXL(init));
}

void zq5500fp_digitCtrl::applyIntegerRange(intXXL min, intXXL max, intXXL step)
{
    // What the variable holds, within what its 64-bit texts can show and read back.
    intXXL low;
    intXXL high;
    if (isSigned) {
        low = qMax(signedMinimum(bitWidth), intXXL(std::numeric_limits<qint64>::min()));
        high = qMin(~signedMinimum(bitWidth), intXXL(std::numeric_limits<qint64>::max()));
    } else {
        // Not the smaller of the two: the largest 80-bit value reads as -1 in the signed order.
        low = intXXL(0);
        high = bitWidth >= 64 ? intXXL::fromUnsigned(std::numeric_limits<quint64>::max()) : widthMask(bitWidth);
    }
    min = qBound(low, min, high);
    max = qBound(low, max, high);
    iminimum = qMin(min, max);
    imaximum = qMax(min, max);
    istepUp = istepDown = step.isNegative() ? -step : step;
    setValue(ivalue);
}

void zq5500fp_digitCtrl::setRange(double a, double b, double step)
{
    if (intMode == 1 && !checkType())
        return;
    minimum = qMin(a, b);
    maximum = qMax(a, b);
    if (step != 0.0) // a NaN step counts as not zero
        stepUp = stepDown = std::fabs(step);
    setValue(value);
}

void zq5500fp_digitCtrl::setStep(double s)
{
    if (intMode == 1 && !checkType())
        return;
    stepUp = stepDown = s;
}

void zq5500fp_digitCtrl::stepBy(int steps)
{
    if (isReadOnly())
        return;
    newText(); // typed text first, so that the step starts from it

    if (intMode == 0) {
        double v = steps > 0 ? value + steps * stepUp : value + steps * stepDown;
        if (wrapping()) {
            if (v > maximum)
                v = minimum;
            else if (v < minimum)
                v = maximum;
        }
        setValue(v);
        return;
    }

    // One step whatever the count. A step past the end of the 80 bits counts as past the range.
    intXXL v;
    bool over = false;
    bool under = false;
    if (steps > 0) {
        v = ivalue + qMax(istepUp, minStep);
        over = v < ivalue;
    } else {
        v = ivalue - qMax(istepDown, minStep);
        under = v > ivalue;
    }
    if (wrapping()) {
        if (over || v > imaximum)
            v = iminimum;
        else if (under || v < iminimum)
            v = imaximum;
    } else if (over) {
        v = imaximum;
    } else if (under) {
        v = iminimum;
    }
    setValue(v);
}

QString zq5500fp_digitCtrl::formatText() const
{
    if (intMode == 0)
        return formatDouble(format, value);
    const Row &row = formatTable[base];
    if (format.isEmpty()) {
        // Binary: printf has no conversion for it. Signed values show a sign and their
        // magnitude; unsigned ones all their bits.
        const qint64 low = ivalue.toInt64();
        if (isSigned && low < 0)
            return QLatin1Char('-') + QString::number(0 - quint64(low), row.radix);
        return QString::number(ivalue.low64(), row.radix);
    }
    if (isSigned && row.radix == 10)
        return formatInteger(format, ivalue.low64());
    return formatInteger(format, (ivalue & widthMask(bitWidth)).low64());
}

void zq5500fp_digitCtrl::updateText()
{
    edit->setUpdatesEnabled(false);
    edit->setText(formatText());
    edit->setUpdatesEnabled(true);
    edit->repaint();
    repaint();
}

void zq5500fp_digitCtrl::newText()
{
    const QString text = edit->text();
    // Text that still shows the current value was not typed: reading it back would round the
    // value to the digits the format shows (1.4336e-3 shown as "1.434e-03").
    if (text == formatText())
        return;
    if (intMode == 0) {
        double v = 0.0;
        if (readDouble(text, &v))
            setValue(v);
        else
            updateText();
        return;
    }
    const int radix = formatTable[base].radix;
    intXXL v;
    if (!readInteger(text, isSigned, radix, &v)) {
        updateText();
        return;
    }
    // A text in another radix is the variable's bit pattern: FF in a signed 8-bit control is -1.
    if (radix != 10)
        v = widthPattern(v, bitWidth, isSigned);
    setValue(v);
}

void zq5500fp_digitCtrl::slotClear(int)
{
    edit->clear();
}

void zq5500fp_digitCtrl::retPressed_slot()
{
    emit returnPressed();
}
