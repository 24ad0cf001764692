// The panel's keys: start and stop of the acquisition, the input trigger, the autoscale switch,
// what's-this help and closing, beside the plot's own (zoom to fit, statistics, copy, removing
// the cursors). Each is an action of the window, so it works wherever the focus is in it, and
// acts as a click on its button would; the buttons name their keys in their tool tips.
#include "zq7260fp.h"

#include "zq7260fp_plotTools.h"
#include "zq7260fp_withKey.h"

#include <QAction>
#include <QKeySequence>
#include <QPushButton>

namespace {

void setKeyTip(QWidget *widget, const QKeySequence &key)
{
    widget->setToolTip(zq7260fp_withKey(widget->whatsThis(), key));
}

} // namespace

QAction *zq7260fp_App::addKey(const QString &text, const QList<QKeySequence> &keys)
{
    auto *action = new QAction(text, this);
    action->setShortcuts(keys);
    addAction(action);
    return action;
}

void zq7260fp_App::setupShortcuts()
{
    const QKeySequence startKey(Qt::Key_F5);
    const QKeySequence triggerKey(Qt::Key_F6);
    const QKeySequence autoscaleKey(Qt::Key_F7);
    const QKeySequence helpKey(QKeySequence::WhatsThis); // Shift+F1
    const QKeySequence quitKey(Qt::CTRL + Qt::Key_Q);

    // A button that cannot be clicked now does not act on its key either.
    const auto clickIfEnabled = [](QAbstractButton *button) {
        if (button->isVisible() && button->isEnabled())
            button->click();
    };
    connect(addKey(tr("Start/Stop Acquisition"), {startKey}), &QAction::triggered, this,
            [this, clickIfEnabled] { clickIfEnabled(startContButton); });
    connect(addKey(tr("Input Trigger"), {triggerKey}), &QAction::triggered, this,
            [this, clickIfEnabled] { clickIfEnabled(itriButton); });
    connect(addKey(tr("Autoscale"), {autoscaleKey}), &QAction::triggered, this,
            [this, clickIfEnabled] { clickIfEnabled(autoscaleButton); });
    connect(addKey(tr("What's This?"), {helpKey, QKeySequence(Qt::Key_F1)}), &QAction::triggered, this,
            &zq5500fp_app::enterWIT);
    connect(addKey(tr("Close"), {quitKey}), &QAction::triggered, this, &QWidget::close);

    setKeyTip(itriButton, triggerKey);
    setKeyTip(autoscaleButton, autoscaleKey);
    setKeyTip(helpButton, helpKey);
    setKeyTip(closeButton, quitKey);
    setKeyTip(startContButton, startKey);
    // The frame sets the button's tool tip anew at every toggle; this runs after it.
    connect(startContButton, &QPushButton::toggled, this, [this, startKey] { setKeyTip(startContButton, startKey); });
}
