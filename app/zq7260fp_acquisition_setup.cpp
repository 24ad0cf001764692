// What an acquisition is, taken when it starts: the card's identity, the acquisition dialog's
// settings in demo mode, and in real mode what the card reports back once it has been started.
#include "zq7260fp.h"

#include "zq7260fp_card.h"
#include "zq7260fp_daqConfigWidget.h"
#include "zq7260fp_feConfigWidget.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_app_util.h"
#include "zq5500fp_binSwitch.h"
#include "zq5500fp_digitCtrl.h"
#include "zq5500fp_fc.h"

#include <visa.h>
#include <zq5500.h>

#include <QComboBox>
#include <QDateTime>
#include <QSpinBox>
#include <QtGlobal>

void zq7260fp_App::readCardIdentity()
{
    identity.demo = d_demo != 0;
    identity.cardNumber = d_fcNumber[0];
    identity.driverRevision = d_fc->driverRevision();
    char libRevision[zq5500_REVISION_BUFLEN] = {};
    zq5500_getLibRevision(libRevision);
    libRevision[sizeof libRevision - 1] = '\0';
    identity.libRevision = QString::fromLocal8Bit(libRevision);
    if (d_demo) {
        identity.model = QStringLiteral("7260-AA (DEMO)");
        return;
    }

    // The session's own name for the resource; the descriptor the connection opened otherwise.
    char name[VI_FIND_BUFLEN] = {};
    const ViStatus status = viGetAttribute(d_vi, VI_ATTR_RSRC_NAME, name);
    reportStatus(status, "viGetAttribute(d_vi, VI_ATTR_RSRC_NAME, name)");
    name[sizeof name - 1] = '\0';
    if (status == VI_SUCCESS && name[0] != '\0') {
        identity.descriptor = QString::fromLatin1(name);
    } else {
        const char *opened = d_fc->descriptor;
        identity.descriptor = zq5500fp_bufferText(opened, zq5500fp_genFC::DescriptorSize);
    }
}

zq7260fp_daqRecord zq7260fp_App::recordFromDialog() const
{
    zq7260fp_daqRecord record = identity;
    const int count = qBound(0, daqPanel->selCount, int(zq7260fp_card::ChannelCount));
    for (int k = 0; k < count; ++k)
        record.channels.append(daqPanel->selList[k]);
    record.scansAsked = daqPanel->scans->value();
    record.triggerSource = daqPanel->itri->currentIndex();
    record.scanInterval = daqPanel->freq->doublevalue();
    record.conversionTime = daqPanel->adel->doublevalue();
    const int vrefIndex = daqPanel->vrefCombo->currentIndex();
    record.vref = vrefIndex >= 0 && vrefIndex < zq7260fp_daqConfigWidget::vrefCount
                          && vrefIndex < zq7260fp_daqConfigWidget::VrefTableSize
                      ? zq7260fp_daqConfigWidget::vrefTable[vrefIndex]
                      : 0.0;
    if (const auto *fePanel = findChild<zq7260fp_feConfigWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        record.gain = fePanel->gain->currentIndex();
        record.filter = fePanel->filt->currentIndex();
        record.detection = fePanel->otd->value() != 0;
    }
    // In demo mode the dialog is the card; in real mode only the card's read-back says how many
    // channels it writes.
    record.cardChannelCount = d_demo ? record.channels.size() : -1;
    return record;
}
