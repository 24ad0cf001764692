// The automatic search of zq5500fp_fcSelect: every VISA instrument resource is probed for a
// carrier of the family, and the tree shows interfaces, carriers and their function cards.
#include "zq5500fp_fc_select.h"

#include "zq5500fp_app_descriptor.h"
#include "zq5500fp_fc.h"
#include "zq5500fp_fc_resourceinfo.h"

#include <visa.h>
#include <zq5500.h>
#include <zq_records.h>

#include <QApplication>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QThreadPool>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QtConcurrent>

#include <algorithm>
#include <vector>

// Card models of the family: this card, two older single-width cards, the relay card and the
// group of digital I/O cards, whose low byte carries the channel configuration.
const zq5500fp_cardModelEntry zq5500fp_cardModelTable[zq5500fp_CARD_MODEL_COUNT] = {
    {0xC61E, 0xFFFF, 0x7260},
    {0xC41C, 0xFFFF, 0x7240},
    {0xC512, 0xFFFF, 0x7250},
    {0xC81A, 0xFFFF, 0x7280},
    {0xC900, 0xFF00, 0x7290},
};

ViUInt16 zq5500fp_cardModel(ViUInt16 rawCode)
{
    for (const zq5500fp_cardModelEntry &entry : zq5500fp_cardModelTable) {
        if ((rawCode & entry.mask) == entry.value)
            return entry.model;
    }
    return rawCode;
}

ViUInt16 zq5500fp_carrierModel(ViUInt16 reported)
{
    return reported == zq5500fp_CARRIER_MODEL_REPORTED ? zq5500fp_CARRIER_MODEL_SHOWN : reported;
}

bool rsrcLessThan(const resourceInfo_t &a, const resourceInfo_t &b)
{
    return descriptorLessThan(a.resource, b.resource);
}

static QString textOfBuffer(const char *buffer, int size)
{
    return QString::fromLatin1(buffer, int(qstrnlen(buffer, size_t(size))));
}

void getResourceInfo(getResourceInfo_params_t *params)
{
    if (!params || params->probed)
        return;
    resourceInfo_t info = params->info;

    ViSession vi = 0;
    const QByteArray name = info.resource.toLatin1();
    if (viOpen(params->rm, name.constData(), VI_NULL, 0, &vi) < 0)
        return;

    zq5500_carrierHandle handle = {};
    handle.rm = params->rm;
    if (zq5500_getCarrierInfo(vi, &handle) < 0) {
        viClose(vi);
        return;
    }
    const zq5500_carrierInfo *carrier = handle.info;
    if (!carrier || !carrier->data) {
        // Nothing to read: treat it like a resource that is not a carrier.
        zq5500_freeCarrierInfo(&handle);
        viClose(vi);
        return;
    }
    if (carrier->prepare)
        carrier->prepare(handle.info, 0, 1);
    const zq5500_carrierData *data = carrier->data;

    info.carrierModel = ViInt16(zq5500fp_carrierModel(data->model));
    const ViUInt16 carrierModel = ViUInt16(info.carrierModel);

    ViUInt16 interfaceType = 0;
    viGetAttribute(vi, VI_ATTR_INTF_TYPE, &interfaceType);
    if (interfaceType == VI_INTF_TCPIP) {
        char address[256] = {};
        viGetAttribute(vi, VI_ATTR_TCPIP_ADDR, address);
        address[sizeof address - 1] = '\0';
        info.address = textOfBuffer(address, int(sizeof address));
        info.carrierColumns.append(QStringLiteral("%1 - %2 LXI").arg(info.address).arg(carrierModel));
    } else {
        ViInt16 slot = 0;
        viGetAttribute(vi, VI_ATTR_SLOT, &slot);
        info.address.clear();
        info.carrierColumns.append(QStringLiteral("Slot %1 - %2 MB").arg(slot).arg(carrierModel));
    }

    // A slot count beyond what the carrier data holds reads only the codes that are there.
    const int slotCount = qBound(0, int(data->slotCount), zq5500_CARRIER_CODES);
    for (int i = 1; i <= slotCount; ++i) {
        const ViUInt16 code = data->codes[i - 1];
        if (code == 0)
            continue;
        info.cardRows.append({QStringLiteral("FC %1").arg(i),
                              QStringLiteral("%1").arg(zq5500fp_cardModel(code), 4, 16, QLatin1Char(' '))});
        info.cardNumbers.append(params->fc && params->fc->isSupported(code) ? i : 0);
    }

    params->info = info;
    zq5500_freeCarrierInfo(&handle);
    viClose(vi);
}

// Probes every record: the non-network ones at once on this thread, the network ones in parallel
// on the global pool behind a modal progress dialog.
static void probeAll(QList<resourceInfo_t> *resources, const zq5500fp_genFC *fc, ViSession rm, QWidget *dialog)
{
    std::vector<getResourceInfo_params_t> records(size_t(resources->size()));
    std::vector<getResourceInfo_params_t *> work;
    work.reserve(records.size());
    for (int i = 0; i < resources->size(); ++i) {
        records[size_t(i)].fc = fc;
        records[size_t(i)].rm = rm;
        records[size_t(i)].info = resources->at(i);
    }

    QThreadPool::globalInstance()->setMaxThreadCount(qMin(int(records.size()), 128));

    for (getResourceInfo_params_t &record : records) {
        if (!record.info.resource.toUpper().contains(QLatin1String("TCPIP"))) {
            getResourceInfo(&record);
            record.probed = true;
        }
        work.push_back(&record);
    }

    const QString model = fc ? fc->modelText() : QString();
    QProgressDialog progress(dialog);
    progress.setWindowTitle(QStringLiteral("Zentrix %1").arg(model));
    progress.setLabelText(QStringLiteral("Searching..."));
    progress.setCancelButton(nullptr);
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &progress, &QProgressDialog::reset);
    QObject::connect(&watcher, &QFutureWatcher<void>::progressRangeChanged, &progress, &QProgressDialog::setRange);
    QObject::connect(&watcher, &QFutureWatcher<void>::progressValueChanged, &progress, &QProgressDialog::setValue);

    QFuture<void> future = QtConcurrent::map(work, getResourceInfo);
    watcher.setFuture(future);
    progress.exec();
    future.waitForFinished();

    for (int i = 0; i < resources->size(); ++i)
        (*resources)[i] = records[size_t(i)].info;
}

int zq5500fp_fcSelect::autoFind()
{
    tree->clear();
    QList<resourceInfo_t> resources;
    int selectable = 0;

    ViSession rm = 0;
    if (viOpenDefaultRM(&rm) != VI_SUCCESS) {
        viClose(rm);
        return 0;
    }

    ViFindList findList = 0;
    ViUInt32 count = 0;
    char found[VI_FIND_BUFLEN] = {};
    if (viFindRsrc(rm, "?*INSTR", &findList, &count, found) != VI_SUCCESS) {
        viClose(rm);
        return 0;
    }
    if (count == 0) {
        viClose(findList);
        viClose(rm);
        return 0;
    }

    ViStatus status = VI_SUCCESS;
    do {
        resourceInfo_t info;
        found[VI_FIND_BUFLEN - 1] = '\0';
        info.resource = textOfBuffer(found, VI_FIND_BUFLEN);
        resources.append(info);
        --count;
        status = viFindNext(findList, found);
    } while (status == VI_SUCCESS && count != 0);

    probeAll(&resources, fc, rm, this);

    // The same LXI carrier found under two descriptors is listed once, under the first.
    QList<resourceInfo_t> kept;
    QStringList keptAddresses;
    for (const resourceInfo_t &info : qAsConst(resources)) {
        if (!info.address.isEmpty()) {
            if (keptAddresses.contains(info.address))
                continue;
            keptAddresses.append(info.address);
        }
        kept.append(info);
    }

    std::stable_sort(kept.begin(), kept.end(), rsrcLessThan);

    // Whether any entry from (entry, card) on holds a selectable card.
    auto moreSelectable = [&kept](int entry, int card) {
        for (int e = entry; e < kept.size(); ++e) {
            const QList<ViInt32> &numbers = kept.at(e).cardNumbers;
            for (int c = (e == entry ? card : 0); c < numbers.size(); ++c) {
                if (numbers.at(c) != 0)
                    return true;
            }
        }
        return false;
    };

    const QString model = fc ? fc->modelText() : QString();
    QTreeWidgetItem *interfaceItem = nullptr;
    QString previousResource;
    bool limitReached = false;
    for (int e = 0; e < kept.size() && !limitReached; ++e) {
        const resourceInfo_t &info = kept.at(e);
        if (!interfaceItem || !descriptorSameInterface(previousResource, info.resource)) {
            const int colon = info.resource.indexOf(QLatin1Char(':'));
            interfaceItem = new QTreeWidgetItem(QStringList(colon < 0 ? info.resource : info.resource.left(colon)));
            interfaceItem->setFlags(Qt::ItemIsEnabled);
            tree->addTopLevelItem(interfaceItem);
            interfaceItem->setExpanded(true);
        }
        previousResource = info.resource;

        if (info.carrierColumns.isEmpty())
            continue;

        auto *carrierItem = new QTreeWidgetItem(interfaceItem, info.carrierColumns);
        carrierItem->setFlags(Qt::ItemIsEnabled);
        int carrierSelectable = 0;
        const int rows = qMin(info.cardRows.size(), info.cardNumbers.size());
        for (int i = 0; i < rows; ++i) {
            const ViInt32 number = info.cardNumbers.at(i);
            auto *cardItem = new QTreeWidgetItem(carrierItem, info.cardRows.at(i));
            cardItem->setData(0, Qt::StatusTipRole, int(number));
            cardItem->setData(1, Qt::StatusTipRole, info.resource);
            if (number == 0) {
                cardItem->setFlags(Qt::NoItemFlags);
                continue;
            }
            descriptor = info.resource;
            fcNumber[0] = ViInt16(number);
            ++selectable;
            ++carrierSelectable;
            cardItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);

            // The tree offers at most the card limit; say so only when there are more.
            if (selectable == zq5500fp_CARD_LIMIT && moreSelectable(e, i + 1)) {
                QMessageBox box(QMessageBox::Question, QStringLiteral("Zentrix ") + model
                                    + QStringLiteral(" SFP: Select Function Card"),
                                QStringLiteral("Found more Function Cards than supported by this VodoZevodEvura. "
                                               "Only first %1 are available.\n"
                                               "Please contact Tarvex's support if you need support for more cards.")
                                    .arg(zq5500fp_CARD_LIMIT),
                                QMessageBox::NoButton, QApplication::activeWindow());
                box.addButton(QStringLiteral("Continue"), QMessageBox::AcceptRole);
                box.exec();
                carrierItem->setExpanded(true);
                limitReached = true;
                break;
            }
        }
        if (!limitReached && carrierSelectable > 0)
            carrierItem->setExpanded(true);
    }

    tree->resizeColumnToContents(0);
    tree->resizeColumnToContents(1);
    viClose(findList);
    viClose(rm);
    return selectable;
}
