// What the automatic search learns about one VISA resource, the unit of its parallel probing, and
// the tables that turn the codes a carrier reports into the model numbers shown.
#ifndef FRAMEWORK_ZQ5500FP_FC_RESOURCEINFO_H
#define FRAMEWORK_ZQ5500FP_FC_RESOURCEINFO_H

#include "zq5500fp_fc.h"

#include <visa.h>

#include <QList>
#include <QString>
#include <QStringList>

class zq5500fp_genFC;

struct resourceInfo_t
{
    QString resource;            // the descriptor as the resource search returned it
    QStringList carrierColumns;  // the carrier row's texts; empty when no carrier was recognised
    ViInt16 carrierModel = 0;    // the carrier's model number as shown
    QList<QStringList> cardRows; // one per occupied slot: "FC n" and the card's model
    QList<ViInt32> cardNumbers;  // parallel to cardRows: the slot number for this model, else 0
    QString address;             // network address of an LXI carrier, else empty
};

struct getResourceInfo_params_t
{
    const zq5500fp_genFC *fc = nullptr; // for isSupported
    ViSession rm = 0;                   // the search's resource manager, shared by all records
    resourceInfo_t info;
    bool probed = false; // already probed on the GUI thread
};

// Probes one resource: opens it, asks the common library for its carrier information and fills
// params->info. Runs on the GUI thread or on a pool thread; touches only its own record.
void getResourceInfo(getResourceInfo_params_t *params);

bool rsrcLessThan(const resourceInfo_t &a, const resourceInfo_t &b);

// The card models of the family by the raw hardware code a carrier reports for a slot. An entry
// matches when (code & mask) == value.
struct zq5500fp_cardModelEntry
{
    ViUInt16 value;
    ViUInt16 mask;
    ViUInt16 model;
};

constexpr int zq5500fp_CARD_MODEL_COUNT = 5;
extern const zq5500fp_cardModelEntry zq5500fp_cardModelTable[zq5500fp_CARD_MODEL_COUNT];

// The model number shown for a raw code: from the table, or the code itself when it is not there.
ViUInt16 zq5500fp_cardModel(ViUInt16 rawCode);

// One carrier model is reported by the common library under the number of its predecessor board;
// it is shown under its own number.
constexpr ViUInt16 zq5500fp_CARRIER_MODEL_REPORTED = 5511;
constexpr ViUInt16 zq5500fp_CARRIER_MODEL_SHOWN = 5512;

ViUInt16 zq5500fp_carrierModel(ViUInt16 reported);

// The most selectable cards the selection tree offers.
constexpr int zq5500fp_CARD_LIMIT = zq5500fp_genFC::FcNumberCount;

#endif // FRAMEWORK_ZQ5500FP_FC_RESOURCEINFO_H
