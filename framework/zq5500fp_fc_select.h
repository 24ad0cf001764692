// The card selection dialog: a tree of interfaces, carriers and function cards from which the user
// picks one card of this model. The same object holds the connection outcome.
#ifndef FRAMEWORK_ZQ5500FP_FC_SELECT_H
#define FRAMEWORK_ZQ5500FP_FC_SELECT_H

#include "zq5500fp_fc.h"

#include <visa.h>

#include <QDialog>
#include <QList>
#include <QString>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class zq5500fp_fcEnterAddress;
class zq5500fp_genFC;
struct resourceInfo_t;

class zq5500fp_fcSelect : public QDialog
{
    Q_OBJECT

public:
    static constexpr int FcNumberCount = zq5500fp_genFC::FcNumberCount;

    zq5500fp_fcSelect(zq5500fp_genFC *fc, bool multiSelection);
    ~zq5500fp_fcSelect() override;

    // Searches every VISA resource for carriers of the family and fills the tree. Returns the
    // number of selectable cards (0 to 256); for each one it sets descriptor and fcNumber[0], so
    // after a return of 1 they name the single card found.
    virtual int autoFind();
    // Why the last search could not look for resources at all (no resource manager, a failing
    // search), in the words of the card's driver or the common library; empty when it could.
    QString searchError() const;

    // The connection workflow: asks how to connect, searches or takes a typed address, opens the
    // card. Returns 1 when a session is open or demo mode was chosen, 0 when the user cancelled.
    int connectFC();

public slots:
    void dblClick(QTreeWidgetItem *item);
    void okPressed();

public:
    QPushButton *okButton;
    QTreeWidget *tree;
    QPushButton *cancelButton;
    QList<QTreeWidgetItem *> selection; // the items selected when OK was last pressed

    // The connection outcome.
    QString descriptor;              // several descriptors are joined with ","
    ViInt16 fcNumber[FcNumberCount]; // the location record handed to open
    int demo;
    ViInt32 fcCount;
    ViSession session;
    zq5500fp_genFC *fc;

private:
    // Where a branch of the connection workflow leads: back to the first question, on to opening
    // the chosen cards, into demo mode, to the open session, or out without a card.
    enum class ConnectStep { Ask, Open, Demo, Connected, Cancel };

    // The branches of connectFC: a search, typed addresses, the open of what either chose.
    ConnectStep findCards(const QString &title);
    ConnectStep takeEnteredAddresses(zq5500fp_fcEnterAddress *enterAddress);
    ConnectStep openChosenCards(const QString &title);
    void enterDemoMode();

    // Builds the tree from the probed resources in sorted order and returns the number of
    // selectable cards; stops at the card limit, saying so when there are more.
    int fillTree(const QList<resourceInfo_t> &resources);

    QString lastSearchError;
};

#endif // FRAMEWORK_ZQ5500FP_FC_SELECT_H
