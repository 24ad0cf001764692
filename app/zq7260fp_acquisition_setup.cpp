// What an acquisition is, taken when it starts: the card's identity, the acquisition dialog's
// settings in demo mode, and in real mode what the card reports back once it has been started.
#include "zq7260fp.h"

#include "zq7260fp_daqconfig.h"
#include "zq7260fp_feconfig.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_app_util.h"
#include "zq5500fp_digitCtrl.h"
#include "zq5500fp_fc.h"

#include <visa.h>
#include <zq5500.h>
#include <zq7260.h>

#include <QComboBox>
#include <QDateTime>
#include <QSpinBox>
#include <QtGlobal>

#include <cmath>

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
        identity.descriptor =
            zq5500fp_bufferText(opened, zq5500fp_genFC::DescriptorSize);
    }
}

zq7260fp_daqRecord zq7260fp_App::recordFromDialog() const
{
    zq7260fp_daqRecord record = identity;
    const int count = qBound(0, daqPanel->selCount, int(MaxCurves));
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
    }
    // In demo mode the dialog is the card; in real mode only the card's read-back says how many
    // channels it writes.
    record.cardChannelCount = d_demo ? record.channels.size() : -1;
    return record;
}

bool zq7260fp_App::reportCall(ViStatus status, const char *callText)
{
    if (status != VI_SUCCESS)
        callFailed = true;
    reportStatus(status, callText);
    return status == VI_SUCCESS;
}

void zq7260fp_App::startCard(zq7260fp_daqRecord &record)
{
    // The card's state arrives with the first poll.
    ViStatus status = zq7260_setNScans(d_vi, record.scansAsked);
    reportCall(status, "zq7260_setNScans(d_vi, daqPanel->scans->value())");
    // A card that did not take the number keeps one of its own, which the panel cannot read.
    record.scansWritten = status == VI_SUCCESS;
    // The acquisition's start is when the card is armed, not when its trigger comes.
    record.started = QDateTime::currentDateTime();
    status = zq7260_startDAQ(d_vi);
    reportCall(status, "zq7260_startDAQ(d_vi)");
    // A card that refused the start still holds the previous acquisition: nothing of it is read
    // back, and its completion reads nothing.
    startFailed = status < VI_SUCCESS;
    if (!startFailed)
        readBackSetup(record);
}

// Each setting the card reports replaces the dialog's; a read that fails is reported and leaves
// the dialog's value for that field alone. Only a read that succeeded counts: a warning may come
// with outputs the driver did not fill.
void zq7260fp_App::readBackSetup(zq7260fp_daqRecord &record)
{
    ViUInt32 pat = 0;
    if (reportCall(zq7260_getChanPattern(d_vi, &pat), "zq7260_getChanPattern(d_vi, &pat)")) {
        record.channels = zq7260fp_daqRecord::channelsOfPattern(pat);
        record.cardChannelCount = qPopulationCount(pat);
    } else {
        record.cardChannelCount = -1; // the read then has to allow for every channel
    }

    ViInt16 src = 0;
    if (reportCall(zq7260_getITRI(d_vi, &src), "zq7260_getITRI(d_vi, &src)"))
        record.triggerSource = src;

    double ival = 0.0;
    if (reportCall(zq7260_getScanInterval(d_vi, &ival), "zq7260_getScanInterval(d_vi, &ival)") && std::isfinite(ival))
        record.scanInterval = ival;

    double convTime = 0.0;
    if (reportCall(zq7260_getConvTime(d_vi, &convTime), "zq7260_getConvTime(d_vi, &convTime)")
        && std::isfinite(convTime))
        record.conversionTime = convTime;

    ViInt16 gain = 0, filt = 0, otd = 0;
    if (reportCall(zq7260_getFEconf(d_vi, &gain, &filt, &otd), "zq7260_getFEconf(d_vi, &gain, &filt, &otd)")) {
        record.gain = gain;
        record.filter = filt;
    }
}
