// zq5500fp_digitCtrl: the family's numeric entry field. It shows one number, a double or an
// integer of up to 80 bits, as the text of a printf-style format, keeps it inside a range
// (optionally wrapping) and lets the user change the display format through a menu of "bases".
#ifndef WIDGETS_ZQ5500FP_DIGITCTRL_H
#define WIDGETS_ZQ5500FP_DIGITCTRL_H

#include "zq5500fp_digitCtrl_format.h"
#include "zq5500fp_digitCtrl_intXXL.h"

#include <QAbstractSpinBox>
#include <QFontMetrics>
#include <QRegularExpression>

#include <array>

class QAction;
class QActionGroup;
class QMenu;
class QRegularExpressionValidator;
class QValidator;
class zq5500fp_newDoubleValidator;
class zq5500fp_newPushButton;
class zq5500fp_newlineEdit;

class zq5500fp_digitCtrl : public QAbstractSpinBox
{
    Q_OBJECT

public:
    enum IntegerKind {
        SignedInteger = zq5500fp_digitFormat::SignedInteger,
        UnsignedInteger = zq5500fp_digitFormat::UnsignedInteger
    };

    // A floating control: range min..max (either order), step |step|, display format such as
    // "%.3e".
    zq5500fp_digitCtrl(double min, double max, double step, const char *format, QWidget *parent = nullptr);
    // An integer control of a signed or unsigned variable of bitWidth bits (1 to 80). The limits
    // are cut to what the variable holds and its texts carry (64 bits), then put in order; the
    // step is taken by its absolute value, and is at least 1.
    zq5500fp_digitCtrl(IntegerKind kind, int bitWidth, const intXXL &min, const intXXL &max, const intXXL &step,
                       const char *format, QWidget *parent = nullptr);
    ~zq5500fp_digitCtrl() override;

    void setRange(double a, double b, double step);
    void setStep(double s);
    void setBase(int index);

    double doublevalue() const { return value; }
    intXXL intvalue() const { return ivalue; }
    int currentBase() const { return base; }
    bool isIntegerControl() const { return intMode == 1; }
    // The printf format the value is shown with (empty in the binary row).
    const char *printfFormat() const { return format.text(); }
    QMenu *formatMenu() const { return baseMenu; }
    zq5500fp_newPushButton *formatButton() const { return baseButton; }

    void stepBy(int steps) override;
    QSize minimumSizeHint() const override;

public slots:
    // Set the value, clamped into the range; valueChanged() follows only when it changed (a NaN
    // after a number or the other way round is a change, NaN after NaN is not). Setting the other
    // kind of value asks first.
    void setValue(double v);
    void setValue(const intXXL &v);
    void setValue(qint64 init);
    void slotClear(int);
    void updateText();
    void newText();
    void setBase_slot();
    void menuClicked_slot(QAction *id);
    void retPressed_slot();

signals:
    void valueChanged(double);
    void valueChanged(qint64);
    void returnPressed();

protected:
    StepEnabled stepEnabled() const override;
    void resizeEvent(QResizeEvent *event) override;

    void buildFormat();
    QString formatText() const;

    // Kind of the variable; fixed at construction.
    int intMode = 0; // 0 floating, 1 integer
    int MenuFlag = zq5500fp_digitFormat::Floating;
    int bitWidth = 32;
    bool isSigned = true;

    double value = 0.0;
    double stepUp = 0.0;
    double stepDown = 0.0;
    double maximum = 0.0;
    double minimum = 0.0;

    intXXL ivalue;
    intXXL istepUp;
    intXXL istepDown;
    intXXL imaximum;
    intXXL iminimum;
    intXXL minStep = 1;

    zq5500fp_digitFormat::PrintfFormat format;
    zq5500fp_digitFormat::FormatParts formatParts; // flag, width and precision of the construction format

    int base = 0;

    // Menu bookkeeping: actions and rows by menu position, menu position by row (-1: none).
    int rowCount = zq5500fp_digitFormat::rowCount;
    std::array<QAction *, zq5500fp_digitFormat::rowCount> menuAction{};
    std::array<int, zq5500fp_digitFormat::rowCount> menuRow{};
    std::array<int, zq5500fp_digitFormat::rowCount> rowMenuPosition{};

    int stepFlags = 0;

    zq5500fp_newlineEdit *edit = nullptr;
    zq5500fp_newDoubleValidator *doubleValidator = nullptr;
    QRegularExpressionValidator *patternValidator = nullptr;
    QRegularExpression inputExpression;
    QMenu *baseMenu = nullptr;
    QActionGroup *baseGroup = nullptr;
    zq5500fp_newPushButton *baseButton = nullptr;
    const QFontMetrics metrics;

private:
    // Asks whether an operation of the other kind of value may go on.
    bool checkType() const;
    void setUp(QValidator *validator, const char *formatText);
    void parseFormat(const char *text);
    void applyIntegerRange(intXXL min, intXXL max, intXXL step);
    void setStepFlags(bool up, bool down);
    int menuActionCount() const;
};

#endif // WIDGETS_ZQ5500FP_DIGITCTRL_H
