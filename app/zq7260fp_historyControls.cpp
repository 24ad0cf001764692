/*
 * Keeps track of which acquisition the plot shows, steps through the kept ones, and hands the
 * pinned reference to the plot's reference curves and the statistics table. Three members describe
 * what is shown: m_browsing tells history from live data, m_shownId names the history's entry (0
 * for none), and m_shown holds a copy while browsing. A completed acquisition joins the history
 * and becomes the entry shown, while an opened record or a step back or forward is drawn through
 * the m_show callback. After such a change updateLabel and updateActions must run, since their
 * texts state what the history holds now.
 */
#include "zq7260fp_historyControls.h"

#include "zq7260fp.h"
#include "zq7260fp_plotTools.h"
#include "zq7260fp_plotView.h"
#include "zq7260fp_plotWidget.h"
#include "zq7260fp_referenceCurves.h"
#include "zq7260fp_statisticsPanel.h"
#include "zq7260fp_withKey.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>

namespace {

QString sizeText(qint64 bytes)
{
    // Binary units with one decimal and the C locale's point, whatever the user's locale: 1536
    // bytes read "1.5 KiB".
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeIecFormat);
}

// The tool tip adds the action's key to the text, so the shortcut has to be set before this is
// called.
void setHelp(QAction *action, const QString &text)
{
    action->setWhatsThis(text);
    action->setStatusTip(text);
    action->setToolTip(zq7260fp_withKey(text, action->shortcut()));
}

} // namespace

zq7260fp_historyControls::zq7260fp_historyControls(zq7260fp_App *panel, zq7260fp_plotWidget *plot,
                                                   zq7260fp_plotTools *tools, Shower show, int maxCount,
                                                   qint64 maxBytes)
    : QObject(panel)
    , m_panel(panel)
    , m_tools(tools)
    , m_show(std::move(show))
    , m_history(maxCount, maxBytes)
    , m_referenceCurves(new zq7260fp_referenceCurves(plot, this))
    , m_label(new QLabel)
{
    m_label->setAlignment(Qt::AlignCenter);
    // Wrapped: a long title takes another line rather than widening the row of controls.
    m_label->setWordWrap(true);
    // Filled, so that nothing behind the label shows through its text.
    m_label->setAutoFillBackground(true);
    m_label->hide();

    m_back = new QAction(tr("Earlier Acquisition"), this);
    m_back->setShortcut(QKeySequence(Qt::ALT + Qt::Key_Left));
    m_forward = new QAction(tr("Later Acquisition"), this);
    m_forward->setShortcut(QKeySequence(Qt::ALT + Qt::Key_Right));
    m_useAsReference = new QAction(tr("Use as Reference"), this);
    m_clearReference = new QAction(tr("Clear Reference"), this);
    // An action's shortcut works only once a widget of the window holds the action; the menu alone
    // would not do while it is closed.
    for (QAction *action : {m_back, m_forward, m_useAsReference, m_clearReference})
        panel->addAction(action);
    connect(m_back, &QAction::triggered, this, &zq7260fp_historyControls::back);
    connect(m_forward, &QAction::triggered, this, &zq7260fp_historyControls::forward);
    connect(m_useAsReference, &QAction::triggered, this, &zq7260fp_historyControls::useAsReference);
    connect(m_clearReference, &QAction::triggered, this, &zq7260fp_historyControls::clearReference);

    // In the plot's menu, after what it holds.
    QList<QAction *> menu = tools->view()->menuActions();
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    menu << separator << m_back << m_forward << m_useAsReference << m_clearReference;
    tools->view()->setMenuActions(menu);

    // The start only resets the state here; the completion then files the new record, which the
    // panel must already return as its last acquisition when it emits the signal.
    connect(panel, &zq7260fp_App::acquisitionStarted, this, &zq7260fp_historyControls::returnToLive);
    connect(panel, &zq7260fp_App::acquisitionCompleted, this, &zq7260fp_historyControls::acquisitionCompleted);
    connect(plot, &zq7260fp_plotWidget::curvesCreated, m_referenceCurves, &zq7260fp_referenceCurves::shownChanged);
    connect(tools->view(), &zq7260fp_plotView::hiddenChannelsChanged, m_referenceCurves,
            &zq7260fp_referenceCurves::setHiddenChannels);
    // Last in the constructor: the help texts read the shortcuts set above, and updateActions asks
    // the panel for its last acquisition, so the panel must be able to answer by now.
    updateLabel();
    updateActions();
}

zq7260fp_historyControls::~zq7260fp_historyControls() = default;

// The reference is taken off the count because it does not use up the bound: with five entries,
// one of them the reference, the text says "now 4".
QString zq7260fp_historyControls::boundText() const
{
    return tr("The panel keeps the last %1 acquisitions of this run, in at most %2 (now %3 in %4); the reference "
              "is kept beyond both.")
        .arg(m_history.maxCount())
        .arg(sizeText(m_history.maxBytes()))
        .arg(m_history.count() - (m_history.reference() ? 1 : 0))
        .arg(sizeText(m_history.boundedBytes()));
}

// A record with sequence 7 whose start time is 14:03:09 is titled "Acquisition 7, 14:03:09".
// addToHistory compares titles as well as records, so a change of this format changes what counts
// as the same entry.
QString zq7260fp_historyControls::acquisitionTitle(const zq7260fp_daqRecord &record)
{
    return tr("Acquisition %1, %2").arg(record.sequence).arg(QLocale::c().toString(record.started.time(), "HH:mm:ss"));
}

// The history's own entry comes first; without one it is the copy in m_shown while browsing,
// otherwise the panel's last acquisition. The result is a reference into one of these, so use it
// before the history or the state changes.
const zq7260fp_daqRecord &zq7260fp_historyControls::shownRecord() const
{
    const int index = shownIndex();
    if (index >= 0)
        return m_history.at(index).record;
    return m_browsing ? m_shown : m_panel->lastAcquisition();
}

bool zq7260fp_historyControls::acquisitionRuns() const
{
    return m_panel->acquisition().isRunning();
}

void zq7260fp_historyControls::acquisitionCompleted()
{
    const zq7260fp_daqRecord &record = m_panel->lastAcquisition();
    // The id is 0 when the history did not keep the record. shownRecord then falls through to the
    // panel's last acquisition, because m_browsing is false.
    m_shownId = m_history.add(record, acquisitionTitle(record));
    m_shown = zq7260fp_daqRecord();
    m_browsing = false;
    updateLabel();
    updateActions();
}

bool zq7260fp_historyControls::addToHistory(const zq7260fp_daqRecord &record, const QString &title)
{
    // Stepping back to an acquisition of a recording shown before, or opening a file again; the
    // same acquisition kept under another title (the live one, saved and opened) is kept anew.
    const int kept = m_history.indexOfRecord(record);
    // Both record and title must match. The entry found keeps its position, so later steps go on
    // from there rather than from the newest end.
    if (kept >= 0 && m_history.at(kept).title == title) {
        showEntry(kept);
        return true;
    }
    const quint64 id = m_history.add(record, title);
    m_browsing = true;
    m_shownId = id;
    // m_shown is filled whether or not the record was kept, so shownRecord has something to return
    // even with id 0. It is set before m_show, which gets the copy and not the caller's object.
    m_shown = id ? m_history.at(m_history.indexOf(id)).record : record;
    m_show(m_shown, title);
    updateLabel();
    updateActions();
    return id != 0;
}

// An index outside the history is ignored, and back and forward rely on this at the two ends: a
// step from index 0 asks for -1, a step from the last of three asks for 3, and both leave the plot
// as it is.
void zq7260fp_historyControls::showEntry(int index)
{
    if (index < 0 || index >= m_history.count())
        return;
    m_browsing = true;
    m_shownId = m_history.at(index).id;
    // Kept here too: the history may let go of it (a reference cleared) while it is shown.
    m_shown = m_history.at(index).record;
    m_show(m_shown, m_history.at(index).title);
    updateLabel();
    updateActions();
}

// Not while an acquisition runs: its completion is what the plot shows next.
void zq7260fp_historyControls::back()
{
    if (acquisitionRuns() || m_history.count() == 0)
        return;
    const int index = shownIndex();
    // With no entry shown, as after a run that was started while browsing and did not complete,
    // the first step goes to the newest entry. Otherwise it goes one earlier, from index 2 to 1.
    showEntry(index < 0 ? m_history.count() - 1 : index - 1);
}

void zq7260fp_historyControls::forward()
{
    if (acquisitionRuns())
        return;
    // Without an entry shown there is nothing later to step to, so unlike back this does nothing.
    const int index = shownIndex();
    if (index >= 0)
        showEntry(index + 1);
}

// Draws nothing itself; it only lets go of the browsed record and its entry. When live data is
// shown already, m_shownId stays on the last completed acquisition, so that back still steps from
// there.
void zq7260fp_historyControls::returnToLive()
{
    if (!m_browsing)
        return;
    m_browsing = false;
    m_shown = zq7260fp_daqRecord();
    m_shownId = 0;
    updateLabel();
    updateActions();
}

void zq7260fp_historyControls::useAsReference()
{
    // An entry of the history is pinned where it is. Only when there is none, or the pin fails, is
    // the shown record handed over with a title: the panel's while browsing, one made from the
    // record for live data.
    if (m_shownId != 0 && m_history.pin(m_shownId)) {
        referenceChanged();
        return;
    }
    const zq7260fp_daqRecord &record = shownRecord();
    // A record without channels means that nothing has been acquired yet, and leaves the present
    // reference alone.
    if (record.channelCount() > 0)
        setReference(record, m_browsing ? m_panel->shownTitle() : acquisitionTitle(record));
}

void zq7260fp_historyControls::addReferenceAction(QAction *action)
{
    // This list is a copy, so the view sees the new action only through setMenuActions. With "Use
    // as Reference" at index 4 the action goes in at 5, ahead of one added by an earlier call; if
    // it is not found, the action goes to the end.
    QList<QAction *> menu = m_tools->view()->menuActions();
    const int at = menu.indexOf(m_useAsReference);
    menu.insert(at < 0 ? menu.size() : at + 1, action);
    m_tools->view()->setMenuActions(menu);
}

void zq7260fp_historyControls::setReference(const zq7260fp_daqRecord &record, const QString &title)
{
    m_history.setReference(record, title);
    referenceChanged();
}

void zq7260fp_historyControls::clearReference()
{
    m_history.clearReference();
    referenceChanged();
}

// Every change of the reference ends here, so that curves, table, label and actions agree. Without
// a reference an empty record is passed on, which clears the first two.
void zq7260fp_historyControls::referenceChanged()
{
    const zq7260fp_acquisitionHistory::Entry *reference = m_history.reference();
    const zq7260fp_daqRecord record = reference ? reference->record : zq7260fp_daqRecord();
    m_referenceCurves->setReference(record);
    m_tools->table()->setReference(record);
    updateLabel();
    updateActions();
}

void zq7260fp_historyControls::updateLabel()
{
    QStringList lines;
    if (m_browsing) {
        const int index = shownIndex();
        // Counted from 1 for the reader: index 0 of three entries reads "History 1 of 3". The
        // title is filled in last, so that a "%1" inside it is not taken for a place marker.
        if (index >= 0)
            lines.append(
                tr("History %1 of %2: %3").arg(index + 1).arg(m_history.count()).arg(m_history.at(index).title));
        else
            lines.append(tr("Not kept in the history"));
    }
    if (const zq7260fp_acquisitionHistory::Entry *reference = m_history.reference())
        lines.append(tr("Reference: %1").arg(reference->title));
    const QString text = lines.join(QLatin1Char('\n'));
    if (m_label->text() != text)
        m_label->setText(text);
    // With live data and no reference there is no text, and the hidden label takes no room in the
    // layout.
    m_label->setVisible(!text.isEmpty());
    const QString help = tr("Which acquisition of the history the plot shows (Alt+Left and Alt+Right browse it; "
                            "starting an acquisition returns to the live data), and the reference. ")
                         + boundText();
    m_label->setWhatsThis(help);
    m_label->setToolTip(help);
}

// Run after every change of the history and not only of the entry shown, because the help texts
// quote its present count and size.
void zq7260fp_historyControls::updateActions()
{
    const QString bound = boundText();
    setHelp(m_back, tr("Shows the acquisition before the one shown. ") + bound);
    setHelp(m_forward, tr("Shows the acquisition after the one shown. ") + bound);
    setHelp(m_useAsReference, tr("Pins the acquisition shown as the reference: drawn dimmed behind the curves, "
                                 "paired with them by channel, and compared with them at the cursors in the "
                                 "statistics. It is kept beyond the history's bounds."));
    setHelp(m_clearReference, tr("Removes the reference from the plot and the statistics."));
    m_useAsReference->setEnabled(shownRecord().channelCount() > 0);
    m_clearReference->setEnabled(m_history.reference() != nullptr);
}
