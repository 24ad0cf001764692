// The front-end configuration dialog: gain, input filter and open-thermocouple detection, written
// to the card at every change, and the calibration of the ADC.
#ifndef APP_ZQ7260FP_FECONFIGWIDGET_H
#define APP_ZQ7260FP_FECONFIGWIDGET_H

#include "zq7260fp_cardSession.h"

#include <visa.h>

#include <QDialog>

class QComboBox;
class zq5500fp_AppFC;
class zq5500fp_binSwitch;

class zq7260fp_feConfigWidget : public QDialog
{
    Q_OBJECT

public:
    // Copies the session and the demo flag of parent; does not read the card.
    explicit zq7260fp_feConfigWidget(zq5500fp_AppFC *parent);

    QComboBox *gain;
    QComboBox *filt;
    zq5500fp_binSwitch *otd;

signals:
    void calibrated();

public slots:
    void setConfig();
    void getConfig();
    void calibrate();

private:
    ViSession d_vi;
    int d_demo;
    zq7260fp_cardSession m_card; // the driver calls on d_vi, each reported
};

#endif // APP_ZQ7260FP_FECONFIGWIDGET_H
