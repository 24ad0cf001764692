// The small dialog that sets one channel's scaling, opened from the legend's context menu: a scale
// in units per volt, an offset in the unit and the unit itself, for example 100 °C/V, offset -50 °C,
// unit "°C". It says at once why what is typed cannot be used, and "OK" takes only a scaling that
// can. "Volts" puts back volts as they are.
#ifndef PLOT_ZQ7260FP_CHANNELSCALEDIALOG_H
#define PLOT_ZQ7260FP_CHANNELSCALEDIALOG_H

#include "zq7260fp_channelScale.h"

#include <QDialog>
#include <QString>

#include <optional>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

class zq7260fp_channelScaleDialog : public QDialog
{
    Q_OBJECT

public:
    // For the channel of that name, showing its present scaling.
    zq7260fp_channelScaleDialog(const QString &channelName, const zq7260fp_channelScale &scale,
                                QWidget *parent = nullptr);

    // The scaling typed, or none when it cannot be used (message() says why).
    std::optional<zq7260fp_channelScale> scale() const;
    QString message() const;
    QString channelName() const { return m_channelName; }

    // A number as typed: in the desktop's locale or with a decimal point, an exponent allowed.
    static std::optional<double> parseNumber(const QString &text);

    QLineEdit *scaleEdit;
    QLineEdit *offsetEdit;
    QLineEdit *unitEdit;
    QPushButton *voltsButton; // "Volts": 1 V/V, offset 0, unit "V"
    QPushButton *okButton;
    QPushButton *cancelButton;

private:
    void showScale(const zq7260fp_channelScale &scale);
    void check();

    QString m_channelName;
    QLabel *m_scaleUnit;
    QLabel *m_offsetUnit;
    QLabel *m_message;
    QDialogButtonBox *m_buttons;
};

#endif // PLOT_ZQ7260FP_CHANNELSCALEDIALOG_H
