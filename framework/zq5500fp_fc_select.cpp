/*
 * Lets the user pick function cards from a tree and turns the pick into a descriptor and card
 * numbers in the dialog's members. Each selectable tree item carries its data under StatusTipRole:
 * the card number in column 0, the descriptor in column 1. Double click and OK both read these,
 * fill the members and only then accept, so the caller finds them set once the dialog closes. The
 * tree starts empty, and no session is opened here.
 */
#include "zq5500fp_fc_select.h"

#include "zq5500fp_app_util.h"
#include "zq5500fp_fc.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

static const char *const selectHint =
    "Select one available function card and then click \"OK\" \nor click \"Cancel\" to quit";

// Accepts null, so the result of currentItem() can be passed in unchecked.
static bool isSelectable(const QTreeWidgetItem *item)
{
    return item && (item->flags() & Qt::ItemIsSelectable);
}

zq5500fp_fcSelect::zq5500fp_fcSelect(zq5500fp_genFC *cardDescription, bool multiSelection)
    : QDialog(nullptr)
    , okButton(new QPushButton(tr("OK"), this))
    , tree(new QTreeWidget(this))
    , cancelButton(new QPushButton(tr("Cancel"), this))
    , fcNumber()
    , demo(false)
    , fcCount(0)
    , session(0)
    , fc(cardDescription)
{
    const QFontMetrics metrics(font());

    setWindowTitle(zq5500fp_windowTitle(fc ? fc->modelText() : QString(), tr(" SFP: Select Function Card")));
    setWindowIcon(zq5500fp_windowIcon());

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tree);
    layout->addLayout(buttons);

    tree->setColumnCount(2);
    tree->setHeaderLabels({tr("System"), tr("FC Model")});
    tree->setMinimumWidth(24 * metrics.height());
    tree->setMinimumHeight(24 * metrics.height());
    // Otherwise the tree keeps its default of one selected item.
    if (multiSelection)
        tree->setSelectionMode(QAbstractItemView::ExtendedSelection);

    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(okButton, &QPushButton::clicked, this, &zq5500fp_fcSelect::okPressed);
    connect(tree, &QTreeWidget::itemDoubleClicked, this, &zq5500fp_fcSelect::dblClick);

    adjustSize();
}

zq5500fp_fcSelect::~zq5500fp_fcSelect() = default;

void zq5500fp_fcSelect::dblClick(QTreeWidgetItem *item)
{
    if (!isSelectable(item))
        return;
    // The data comes from the tree's current item, not from the one passed in, so that item is
    // checked as well.
    QTreeWidgetItem *current = tree->currentItem();
    if (!isSelectable(current)) {
        qDebug("%s", selectHint);
        return;
    }
    fcNumber[0] = ViInt16(current->data(0, Qt::StatusTipRole).toInt());
    descriptor = current->data(1, Qt::StatusTipRole).toString();
    fcCount = 1;
    accept();
}

void zq5500fp_fcSelect::okPressed()
{
    const QList<QTreeWidgetItem *> selected = tree->selectedItems();
    if (selected.isEmpty())
        return;
    // The location record holds at most FcNumberCount cards.
    if (selected.size() > FcNumberCount) {
        qDebug("%s", selectHint);
        return;
    }

    // These pointers belong to the tree's items and are valid only as long as those items exist.
    selection = selected;
    fcCount = ViInt32(selection.size());
    descriptor.clear();
    // Two cards with descriptors A and B give "A,B", with their numbers in fcNumber[0] and
    // fcNumber[1]. Entries from fcCount on keep their old values. An unselectable item ends the
    // loop before accept(), so the dialog stays open.
    for (int i = 0; i < selection.size(); ++i) {
        const QTreeWidgetItem *item = selection.at(i);
        if (!isSelectable(item)) {
            qDebug("%s", selectHint);
            return;
        }
        fcNumber[i] = ViInt16(item->data(0, Qt::StatusTipRole).toInt());
        descriptor += item->data(1, Qt::StatusTipRole).toString();
        if (i == selection.size() - 1)
            accept();
        else
            descriptor += QLatin1Char(',');
    }
}
