// One page of the About dialog's hardware information: what it shows for one function card.
#ifndef FRAMEWORK_ZQ5500FP_APP_HWPAGE_H
#define FRAMEWORK_ZQ5500FP_APP_HWPAGE_H

#include <QString>

struct zq5500fp_hwPage
{
    QString driverRev; // instrument driver revision
    QString panelRev;  // soft front panel revision
    QString deviceModel;
    QString deviceRevision; // hardware revision
    QString serialNumber;
};

#endif // FRAMEWORK_ZQ5500FP_APP_HWPAGE_H
