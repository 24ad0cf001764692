// The history of the panel's run and the reference, as the panel shows them: every completed
// acquisition is kept (zq7260fp_acquisitionHistory, at most 20 of them in at most 4 MiB, the
// reference beyond), Alt+Left and Alt+Right show an earlier or a later one in the plot with its
// readout, cursors and statistics, and a line below the scan counter says which one is shown.
// Starting an acquisition returns to live data. An acquisition of the history is shown through
// the panel (zq7260fp_App::showAcquisition), so that it is what is saved, printed and copied, and
// the window title names it; an opened file's acquisition joins the history as the newest entry.
// "Use as Reference" pins the acquisition shown:
// it is drawn dimmed behind the curves shown, and the statistics give the volts at the cursors
// against it; "Clear Reference" lets it go. The actions are the window's, and in the plot's menu.
#ifndef APP_ZQ7260FP_HISTORYCONTROLS_H
#define APP_ZQ7260FP_HISTORYCONTROLS_H

#include "zq7260fp_acquisitionHistory.h"
#include "zq7260fp_daqRecord.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QLabel;
class zq7260fp_App;
class zq7260fp_plotTools;
class zq7260fp_plotWidget;
class zq7260fp_referenceCurves;

class zq7260fp_historyControls : public QObject
{
    Q_OBJECT

public:
    // Shows a record in the plot as a completion does (readout, cursors and statistics follow),
    // with title, which names it.
    using Shower = std::function<void(const zq7260fp_daqRecord &record, const QString &title)>;

    zq7260fp_historyControls(zq7260fp_App *panel, zq7260fp_plotWidget *plot, zq7260fp_plotTools *tools, Shower show,
                             int maxCount = zq7260fp_acquisitionHistory::DefaultMaxCount,
                             qint64 maxBytes = zq7260fp_acquisitionHistory::DefaultMaxBytes);
    ~zq7260fp_historyControls() override;

    const zq7260fp_acquisitionHistory &history() const { return m_history; }
    zq7260fp_referenceCurves *referenceCurves() const { return m_referenceCurves; }
    // Below the scan counter: which acquisition of the history is shown, and the reference.
    QLabel *label() const { return m_label; }

    QAction *backAction() const { return m_back; }       // Alt+Left
    QAction *forwardAction() const { return m_forward; } // Alt+Right
    QAction *useAsReferenceAction() const { return m_useAsReference; }
    QAction *clearReferenceAction() const { return m_clearReference; }

    // True while an acquisition of the history is shown rather than the live data.
    bool isBrowsing() const { return m_browsing; }
    // The index in the history of the acquisition shown, -1 when it is not kept there.
    int shownIndex() const { return m_history.indexOf(m_shownId); }
    // The acquisition shown: the browsed or opened one, or the last completed one.
    const zq7260fp_daqRecord &shownRecord() const;

    // The memory the history takes and may take, as the tool tips state it.
    QString boundText() const;

    // An acquisition from elsewhere (an opened file): kept as the newest entry and shown, as a
    // browsed one is; one the history holds already with this title is shown where it is. False when it alone
    // takes more than the history's bytes: it is shown all the same, but not kept.
    bool addToHistory(const zq7260fp_daqRecord &record, const QString &title);
    // Pins record (found in the history, or kept beyond its bounds) as the reference.
    void setReference(const zq7260fp_daqRecord &record, const QString &title);
    // Puts action in the plot's menu after "Use as Reference" (another way to pin a reference).
    void addReferenceAction(QAction *action);

public slots:
    void back();
    void forward();
    void returnToLive();
    void useAsReference();
    void clearReference();

private:
    void acquisitionCompleted();
    void showEntry(int index);
    void referenceChanged();
    void updateLabel();
    void updateActions();
    bool acquisitionRuns() const;
    static QString acquisitionTitle(const zq7260fp_daqRecord &record);

    zq7260fp_App *m_panel;
    zq7260fp_plotTools *m_tools;
    Shower m_show;
    zq7260fp_acquisitionHistory m_history;
    zq7260fp_referenceCurves *m_referenceCurves;
    QLabel *m_label;
    QAction *m_back;
    QAction *m_forward;
    QAction *m_useAsReference;
    QAction *m_clearReference;
    quint64 m_shownId = 0;      // the history's entry shown; 0: none (nothing yet, or not kept)
    zq7260fp_daqRecord m_shown; // an acquisition shown that the history did not keep
    bool m_browsing = false;
};

#endif // APP_ZQ7260FP_HISTORYCONTROLS_H
