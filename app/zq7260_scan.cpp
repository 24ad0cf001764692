/*
 * Finds the zq7260 cards reachable through VISA and formats the list as text or JSON. A search
 * lists the resources, each is opened as a carrier whose slot codes are compared with the card
 * code, and each matching slot is then opened through the card's driver to learn its variant. The
 * resource manager session is shared by all probes, including those on other threads, so it stays
 * open until the last one has returned. The formatters work on the finished list alone and touch
 * no hardware.
 */
#include "zq7260_scan.h"

#include "zq_searchRules.h"

#include <visa.h>
#include <zq5500.h>
#include <zq5500_records.h>
#include <zq7260.h>
#include <zq7260_records.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <future>
#include <vector>

namespace {

constexpr ViUInt16 CardCode = 0xC61E;
// A carrier that reports 5511 is the 5512 the family's panels show.
constexpr ViUInt16 CarrierModelReported = 5511;
constexpr ViUInt16 CarrierModelShown = 5512;

// Stops at the first NUL or at size, whichever comes first, so a buffer filled to the end without
// a terminator is not read past.
QString latin1(const char *buffer, std::size_t size)
{
    std::size_t n = 0;
    while (n < size && buffer[n] != '\0')
        ++n;
    return QString::fromLatin1(buffer, int(n));
}

// An empty list stands for both a failed search and one without matches; the caller can't tell
// them apart.
QStringList findResources(ViSession manager)
{
    QStringList resources;
    ViSession list = VI_NULL;
    ViUInt32 count = 0;
    char found[VI_FIND_BUFLEN] = {};
    if (viFindRsrc(manager, zq_searchRules::ResourceExpression, &list, &count, found) != VI_SUCCESS || count == 0) {
        if (list != VI_NULL)
            viClose(list);
        return resources;
    }
    ViStatus next = VI_SUCCESS;
    // viFindRsrc has already put the first match in found, so each pass appends before it fetches
    // the next. With count 3 the passes append three names and leave count at 0, which ends the
    // loop whatever the last viFindNext returned.
    do {
        resources.append(latin1(found, sizeof found));
        --count;
        next = viFindNext(list, found);
    } while (next == VI_SUCCESS && count != 0);
    viClose(list);
    return resources;
}

// The model of the card in fc: its variant from the driver's environment, opened without a reset.
QString cardModel(const QString &descriptor, int fc)
{
    ViSession vi = VI_NULL;
    const QByteArray name = descriptor.toLatin1();
    if (zq7260_init(name.constData(), ViInt16(fc), 1, 0, &vi) < VI_SUCCESS)
        return QStringLiteral("7260");
    zq7260_instrEnv *environment = nullptr;
    // The environment is reached through the session's user data, so the variant is copied into
    // plain bools before zq7260_close; the pointer is not used afterwards.
    const bool known = viGetAttribute(vi, VI_ATTR_USER_DATA, &environment) >= VI_SUCCESS && environment;
    const bool ab = known && environment->head.modelVariant == zq7260_VARIANT_AB;
    zq7260_close(vi);
    return known ? (ab ? QStringLiteral("7260-AB") : QStringLiteral("7260-AA")) : QStringLiteral("7260");
}

// The cards of one resource; none when it is not a carrier of the family.
QVector<zq7260_scan::Card> probe(ViSession manager, const QString &resource)
{
    QVector<zq7260_scan::Card> cards;
    ViSession vi = VI_NULL;
    const QByteArray name = resource.toLatin1();
    if (viOpen(manager, name.constData(), VI_NULL, zq_searchRules::ProbeOpenTimeout, &vi) < VI_SUCCESS)
        return cards;
    zq5500_carrierHandle handle = {};
    handle.rm = manager;
    if (zq5500_getCarrierInfo(vi, &handle) < VI_SUCCESS) {
        viClose(vi);
        return cards;
    }
    const zq5500_carrierInfo *carrier = handle.info;
    if (carrier && carrier->data) {
        if (carrier->prepare)
            carrier->prepare(handle.info, 0, 1);
        const zq5500_carrierData *data = carrier->data;
        // Only the number shown is mapped: 5511 becomes 5512, any other model passes unchanged.
        const ViUInt16 model = data->model == CarrierModelReported ? CarrierModelShown : data->model;
        QString carrierText;
        ViUInt16 interfaceType = 0;
        viGetAttribute(vi, VI_ATTR_INTF_TYPE, &interfaceType);
        if (interfaceType == VI_INTF_TCPIP) {
            char address[256] = {};
            viGetAttribute(vi, VI_ATTR_TCPIP_ADDR, address);
            carrierText = QStringLiteral("%1 - %2 LXI").arg(latin1(address, sizeof address)).arg(model);
        } else {
            ViInt16 slot = 0;
            viGetAttribute(vi, VI_ATTR_SLOT, &slot);
            carrierText = QStringLiteral("Slot %1 - %2 MB").arg(slot).arg(model);
        }
        // The reported count is clamped to the size of the code table, so the loop can't index
        // beyond it. Card numbers start at 1 and the table at 0: a match in codes[2] is card
        // number 3.
        const int slotCount = qBound(0, int(data->slotCount), zq5500_CARRIER_CODES);
        for (int i = 1; i <= slotCount; ++i) {
            if (data->codes[i - 1] == CardCode)
                cards.append({resource, i, QString(), carrierText});
        }
    }
    // The carrier information goes before the session it was read through.
    zq5500_freeCarrierInfo(&handle);
    viClose(vi);
    // The models are filled in only now because cardModel opens the same resource in a session of
    // its own, after the probing session is closed.
    for (zq7260_scan::Card &card : cards)
        card.model = cardModel(card.descriptor, card.cardNumber);
    return cards;
}

} // namespace

// status, which may be null, receives only the result of opening the resource manager. A resource
// that fails to open or is no carrier merely adds no cards.
QVector<zq7260_scan::Card> zq7260_scan::find(int *status)
{
    QVector<Card> cards;
    ViSession manager = VI_NULL;
    const ViStatus opened = viOpenDefaultRM(&manager);
    if (status)
        *status = opened;
    if (opened < VI_SUCCESS)
        return cards;
    const QStringList resources = findResources(manager);
    // Network resources are probed in parallel, each may take its time to answer; the others one
    // after the other, as the search of the panel does.
    std::vector<std::future<QVector<Card>>> network;
    // order[k] is the resource index of the k-th future. With network resources at indexes 1 and
    // 3, order is {1, 3}, and the second future's cards go to found[3]. The result thus follows
    // the search order, not the order in which the probes finish.
    std::vector<int> order;
    QVector<QVector<Card>> found(resources.size());
    for (int i = 0; i < resources.size(); ++i) {
        if (resources[i].startsWith(QLatin1String("TCPIP"), Qt::CaseInsensitive)) {
            network.push_back(std::async(std::launch::async, probe, manager, resources[i]));
            order.push_back(i);
        }
    }
    for (int i = 0; i < resources.size(); ++i) {
        if (!resources[i].startsWith(QLatin1String("TCPIP"), Qt::CaseInsensitive))
            found[i] = probe(manager, resources[i]);
    }
    // get() blocks until that probe is done, so after this loop no thread uses the manager and it
    // can be closed.
    for (std::size_t k = 0; k < network.size(); ++k)
        found[order[k]] = network[k].get();
    viClose(manager);
    for (const QVector<Card> &some : found)
        cards += some;
    return cards;
}

// One line per card with tab-separated fields; no cards give an empty array, without a newline.
QByteArray zq7260_scan::text(const QVector<Card> &cards)
{
    QByteArray out;
    for (const Card &card : cards) {
        out += QStringLiteral("%1\tfc=%2\t%3\t%4\n")
                   .arg(card.descriptor)
                   .arg(card.cardNumber)
                   .arg(card.model, card.carrier)
                   .toUtf8();
    }
    return out;
}

// No cards give an empty JSON array and a newline, so the output always parses. QJsonObject sorts
// its keys, so the order of the inserts doesn't set the order in the output.
QByteArray zq7260_scan::json(const QVector<Card> &cards)
{
    QJsonArray array;
    for (const Card &card : cards) {
        QJsonObject object;
        object.insert(QStringLiteral("descriptor"), card.descriptor);
        object.insert(QStringLiteral("cardNumber"), card.cardNumber);
        object.insert(QStringLiteral("model"), card.model);
        object.insert(QStringLiteral("carrier"), card.carrier);
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact) + '\n';
}
