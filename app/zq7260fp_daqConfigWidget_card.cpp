// The data-acquisition dialog and the card: writing every setting, reading them back, and the
// voltage-reference output reached through the driver's instrument environment.
#include "zq7260fp_daqConfigWidget.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_digitCtrl.h"

#include <zq7260.h>
#include <zq7260_records.h>

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include <cmath>

void zq7260fp_daqConfigWidget::setConfig()
{
    updateFreq();
    const ViUInt32 pat = boxPattern();
    if (d_demo) {
        rebuildSelection();
        updateFreq();
        return;
    }

    zq7260fp_cardSession::Configuration configuration;
    configuration.channelPattern = pat;
    configuration.scans = scans->value();
    configuration.scanInterval = freq->doublevalue();
    configuration.conversionTime = adel->doublevalue();
    configuration.triggerSource = itri->currentIndex();
    m_card.writeConfiguration(configuration);

    if (vrefCombo->isEnabled()) {
        const zq7260_instrEnv *instEnv = m_card.environment();
        const int index = vrefCombo->currentIndex();
        // Without an environment, or with no table entry shown, the output stays as it is.
        if (index >= 0 && index < usableVrefCount())
            m_card.writeVrefOutput(instEnv, vrefTable[index]);
    }

    getConfig();
}

void zq7260fp_daqConfigWidget::getConfig()
{
    if (d_demo) {
        rebuildSelection();
        return;
    }

    // A read that is not taken (zq7260fp_cardSession::readBackTaken) leaves its control as it was.
    quint32 pat = boxPattern();
    m_card.readChannelPattern(&pat);
    // Bits 26 to 31 name no channel and are ignored.
    for (int id = 0; id < ChannelCount; ++id)
        channelBoxes[id]->setChecked((pat >> id) & 1u);
    rebuildSelection();

    double convTime = adel->doublevalue();
    if (m_card.readConversionTime(&convTime, "zq7260_getConvTime(d_vi, &d_adel)"))
        adel->setValue(convTime);

    double interval = freq->doublevalue();
    if (m_card.readScanInterval(&interval, "zq7260_getScanInterval(d_vi, &d_ival)"))
        freq->setValue(interval);

    int src = itri->currentIndex();
    // A source the combo has no entry for leaves the entry shown.
    if (m_card.readTriggerSource(&src) && src >= 0 && src < itri->count())
        itri->setCurrentIndex(src);
    freq->setEnabled(itri->currentIndex() == 0);
    updateNotes();

    if (vrefCombo->isEnabled()) {
        double voltRef = 0.0;
        // An output that is not a number selects no entry (vrefIndex).
        if (m_card.readVrefOutput(m_card.environment(), &voltRef))
            vrefCombo->setCurrentIndex(vrefIndex(voltRef, vrefCombo->currentIndex()));
    }
}

int zq7260fp_daqConfigWidget::vrefIndex(double volts, int shown)
{
    // The entry that holds the output exactly: the one shown when it does, so that of two equal
    // entries (the table's two 0 V) the one the user chose stays chosen, else the first. Only
    // when none holds it, the first entry within a tenth of the output; none (the index past the
    // table, which leaves the combo without a current entry) when no entry is that close.
    const int count = usableVrefCount();
    if (shown >= 0 && shown < count && vrefTable[shown] == volts)
        return shown;
    for (int i = 0; i < count; ++i) {
        if (vrefTable[i] == volts)
            return i;
    }
    for (int i = 0; i < count; ++i) {
        if (std::fabs(volts - vrefTable[i]) <= std::fabs(volts / 10))
            return i;
    }
    return count;
}
