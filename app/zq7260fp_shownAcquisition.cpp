// The card panel showing an acquisition that is not the live one: opened from a file, or kept
// from earlier in the run. It is plotted as a completed acquisition is, with the readout, cursors
// and statistics, and saved from there; the window title names it until the next start.
#include "zq7260fp.h"

bool zq7260fp_App::showAcquisition(const zq7260fp_daqRecord &record, const QString &title)
{
    if (m_acquisition->isRunning())
        return false;
    if (!m_showsOther)
        m_liveTitle = windowTitle();
    m_shown = record;
    m_showsOther = true;
    m_shownTitle = title;
    setWindowTitle(title.isEmpty() ? m_liveTitle : tr("%1 - %2").arg(title, m_liveTitle));
    updatePlot(m_shown);
    emit acquisitionShown();
    return true;
}

const zq7260fp_daqRecord &zq7260fp_App::shownAcquisition() const
{
    return m_showsOther ? m_shown : lastAcquisition();
}

void zq7260fp_App::showLiveTitle()
{
    if (!m_showsOther)
        return;
    m_showsOther = false;
    m_shown = zq7260fp_daqRecord();
    m_shownTitle.clear();
    setWindowTitle(m_liveTitle);
}
