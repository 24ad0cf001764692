// The automatic search of zq5500fp_fcSelect: every VISA instrument resource is probed for a
// carrier of the family, and the tree shows interfaces, carriers and their function cards.
#include "zq5500fp_fc_select.h"

#include "zq5500fp_app_descriptor.h"
#include "zq5500fp_app_util.h"
#include "zq5500fp_fc.h"
#include "zq5500fp_fc_opener.h"
#include "zq5500fp_fc_resourceinfo.h"

#include "zq_searchRules.h"

#include <visa.h>
#include <zq5500.h>
#include <zq5500_records.h>

#include <QApplication>
#include <QEventLoop>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSet>
#include <QThreadPool>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <bitset>
#include <memory>
#include <vector>

// Card models of the family: this card, two older single-width cards, the relay card and the
// group of digital I/O cards, whose low byte carries the channel configuration.
const zq5500fp_cardModelEntry zq5500fp_cardModelTable[zq5500fp_CARD_MODEL_COUNT] = {
    {0xC61E, 0xFFFF, 0x7260}, {0xC41C, 0xFFFF, 0x7240}, {0xC512, 0xFFFF, 0x7250},
    {0xC81A, 0xFFFF, 0x7280}, {0xC900, 0xFF00, 0x7290},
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

namespace {

// Owns one VISA session (a resource manager, a find list or a resource) and closes it when it
// goes, so that no way out of a function leaves a session open.
class ViSessionOwner
{
public:
    ViSessionOwner() = default;
    ~ViSessionOwner() { reset(); }
    ViSessionOwner(ViSessionOwner &&other) noexcept
        : m_session(other.m_session)
    {
        other.m_session = VI_NULL;
    }
    ViSessionOwner &operator=(ViSessionOwner &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_session = other.m_session;
            other.m_session = VI_NULL;
        }
        return *this;
    }
    ViSessionOwner(const ViSessionOwner &) = delete;
    ViSessionOwner &operator=(const ViSessionOwner &) = delete;

    ViSession get() const { return m_session; }
    // Where an opening call writes the new session; a session held before is closed first.
    ViSession *receive()
    {
        reset();
        return &m_session;
    }
    void reset()
    {
        if (m_session != VI_NULL)
            viClose(m_session);
        m_session = VI_NULL;
    }

private:
    ViSession m_session = VI_NULL;
};

} // namespace

void getResourceInfo(getResourceInfo_params_t *params)
{
    if (!params || params->probed)
        return;
    resourceInfo_t info = params->info;

    ViSessionOwner vi;
    const QByteArray name = info.resource.toLatin1();
    if (viOpen(params->rm, name.constData(), VI_NULL, zq_searchRules::ProbeOpenTimeout, vi.receive()) < 0)
        return;

    zq5500_carrierHandle handle = {};
    handle.rm = params->rm;
    if (zq5500_getCarrierInfo(vi.get(), &handle) < 0)
        return;
    const zq5500_carrierInfo *carrier = handle.info;
    if (!carrier || !carrier->data) {
        // Nothing to read: treat it like a resource that is not a carrier.
        zq5500_freeCarrierInfo(&handle);
        return;
    }
    if (carrier->prepare)
        carrier->prepare(handle.info, 0, 1);
    const zq5500_carrierData *data = carrier->data;

    info.carrierModel = ViInt16(zq5500fp_carrierModel(data->model));
    const ViUInt16 carrierModel = ViUInt16(info.carrierModel);

    ViUInt16 interfaceType = 0;
    viGetAttribute(vi.get(), VI_ATTR_INTF_TYPE, &interfaceType);
    if (interfaceType == VI_INTF_TCPIP) {
        char address[256] = {};
        viGetAttribute(vi.get(), VI_ATTR_TCPIP_ADDR, address);
        address[sizeof address - 1] = '\0';
        info.address = zq5500fp_bufferLatin1(address, sizeof address);
        info.carrierColumns.append(
            QCoreApplication::translate("zq5500fp_fcSelect", "%1 - %2 LXI").arg(info.address).arg(carrierModel));
    } else {
        ViInt16 slot = 0;
        viGetAttribute(vi.get(), VI_ATTR_SLOT, &slot);
        info.address.clear();
        info.carrierColumns.append(
            QCoreApplication::translate("zq5500fp_fcSelect", "Slot %1 - %2 MB").arg(slot).arg(carrierModel));
    }

    // A slot count beyond what the carrier data holds reads only the codes that are there.
    const int slotCount = qBound(0, int(data->slotCount), zq5500_CARRIER_CODES);
    for (int i = 1; i <= slotCount; ++i) {
        const ViUInt16 code = data->codes[i - 1];
        if (code == 0)
            continue;
        info.cardRows.append({QCoreApplication::translate("zq5500fp_fcSelect", "FC %1").arg(i),
                              QStringLiteral("%1").arg(zq5500fp_cardModel(code), 4, 16, QLatin1Char(' '))});
        info.cardNumbers.append(params->fc && params->fc->isSupported(code) ? i : 0);
    }

    params->info = info;
    // The carrier information goes before the session it was read through.
    zq5500_freeCarrierInfo(&handle);
}

namespace {

// ---- Find ----

// Every instrument resource the resource manager finds, in the order of the search. *status is
// what the search answered.
QStringList findResources(ViSession manager, ViStatus *status)
{
    ViSessionOwner list;
    ViUInt32 count = 0;
    char found[VI_FIND_BUFLEN] = {};
    QStringList resources;
    *status = viFindRsrc(manager, zq_searchRules::ResourceExpression, list.receive(), &count, found);
    if (*status != VI_SUCCESS || count == 0)
        return resources;
    ViStatus next = VI_SUCCESS;
    do {
        found[VI_FIND_BUFLEN - 1] = '\0';
        resources.append(zq5500fp_bufferLatin1(found, VI_FIND_BUFLEN));
        --count;
        next = viFindNext(list.get(), found);
    } while (next == VI_SUCCESS && count != 0);
    return resources;
}

// ---- Probe ----

// The card description as the probing threads see it: only isSupported, answered from a table
// made from the real description before the search starts. Probes that a cancelled search leaves
// running use this copy, which the search state owns, so they outlive nothing they use.
class SupportTable : public zq5500fp_genFC
{
public:
    explicit SupportTable(const zq5500fp_genFC *fc)
        : zq5500fp_genFC(fc ? fc->model : 0)
    {
        for (int code = 0; fc && code <= 0xFFFF; ++code)
            m_supported[size_t(code)] = fc->isSupported(ViUInt16(code));
    }

    bool isSupported(ViUInt16 hardwareCode) const override { return m_supported[hardwareCode]; }
    QString description() const override { return QString(); }
    QString copyright() const override { return QString(); }
    QString version() const override { return QString(); }
    QString driverRevision() const override { return QString(); }
    QString errorText(ViStatus) const override { return QString(); }
    ViStatus open(const char *, const ViInt16 *, ViUInt16, ViUInt16, ViSession *) override
    {
        return VI_ERROR_NSUP_OPER;
    }
    ViStatus close(ViSession) override { return VI_ERROR_NSUP_OPER; }

private:
    std::bitset<0x10000> m_supported;
};

struct ProbeRecord
{
    getResourceInfo_params_t params;
    std::atomic<bool> done{false}; // set by the prober once params.info is final
};

// What one search shares with the threads that probe its resources. They hold it through a
// shared pointer: when a search is cancelled it leaves the records, the stand-in card
// description and the resource manager to the last probe that finishes.
struct SearchState
{
    SearchState(const QStringList &resources, const zq5500fp_genFC *fc, ViSession manager)
        : records(size_t(resources.size()))
        , card(std::make_unique<SupportTable>(fc))
    {
        for (int i = 0; i < resources.size(); ++i) {
            ProbeRecord &record = records[size_t(i)];
            record.params.fc = card.get();
            record.params.rm = manager;
            record.params.info.resource = resources.at(i);
            // Network resources wait longest: they are probed in parallel.
            if (record.params.info.resource.toUpper().contains(QLatin1String("TCPIP")))
                network.push_back(&record);
            else
                serial.push_back(&record);
        }
    }

    std::vector<ProbeRecord> records;   // one per resource, in search order
    std::vector<ProbeRecord *> network; // probed in parallel on the pool
    std::vector<ProbeRecord *> serial;  // probed one after another on one pool thread meanwhile
    std::unique_ptr<SupportTable> card;
    ViSessionOwner manager; // held only by a cancelled search
};

// The modal "Searching..." dialog. Its bar counts finished probes; Escape or the title-bar button
// cancels the search.
class SearchProgress
{
public:
    SearchProgress(QWidget *parent, const QString &model, int probes)
        : m_dialog(parent)
    {
        m_dialog.setWindowTitle(zq5500fp_cardName(model));
        m_dialog.setLabelText(QCoreApplication::translate("zq5500fp_fcSelect", "Searching..."));
        m_dialog.setCancelButton(nullptr);
        m_dialog.setAutoReset(false);
        m_dialog.setAutoClose(false);
        m_dialog.setMinimumDuration(0);
        m_dialog.setRange(0, probes);
        m_dialog.setWindowModality(Qt::ApplicationModal);
        m_dialog.setToolTip(QCoreApplication::translate("zq5500fp_fcSelect",
                                                        "Escape stops the search and lists what was found so far."));
        m_dialog.setWhatsThis(QCoreApplication::translate(
            "zq5500fp_fcSelect", "The panel is asking every VISA resource whether it is a carrier of the family "
                                 "and which function cards it holds; network carriers are asked in parallel. "
                                 "Escape or the title-bar button stops the search: the resources that have "
                                 "answered are listed, the others finish in the background."));
        QObject::connect(&m_dialog, &QDialog::rejected, [this]() { cancel(); });
        QObject::connect(&m_dialog, &QProgressDialog::canceled, [this]() { cancel(); });
    }

    void show() { m_dialog.show(); }
    void setDone(int serialDone, int networkDone) { m_dialog.setValue(serialDone + networkDone); }
    bool cancelled() const { return m_cancelled; }
    // Runs the dialog until both runs of probes have finished or the user cancels.
    void waitFor(const QFutureWatcher<void> &serial, const QFutureWatcher<void> &network)
    {
        const auto quitWhenBoth = [&]() {
            if (serial.isFinished() && network.isFinished())
                m_loop.quit();
        };
        QObject::connect(&serial, &QFutureWatcherBase::finished, &m_loop, quitWhenBoth);
        QObject::connect(&network, &QFutureWatcherBase::finished, &m_loop, quitWhenBoth);
        if (!m_cancelled && !(serial.isFinished() && network.isFinished()))
            m_loop.exec();
    }

private:
    void cancel()
    {
        m_cancelled = true;
        m_loop.quit();
    }

    QProgressDialog m_dialog;
    QEventLoop m_loop;
    bool m_cancelled = false;
};

// Probes every resource off this thread, behind the progress dialog, which is up from the first
// probe to the last: the network ones in parallel on the global pool, the others one after
// another on one pool thread, started first. This thread only runs the dialog, so Escape takes
// effect at once: a cancelled search ends with the resources probed so far, and the probes still
// running finish in the background. In search order.
QList<resourceInfo_t> probeResources(const QStringList &resources, const zq5500fp_genFC *fc, ViSessionOwner manager,
                                     QWidget *parent)
{
    auto state = std::make_shared<SearchState>(resources, fc, manager.get());
    QThreadPool *const pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(qMin(resources.size(), zq_searchRules::ParallelProbes));

    SearchProgress progress(parent, fc ? fc->modelText() : QString(), resources.size());
    int serialDone = 0;
    int networkDone = 0;

    QFutureInterface<void> serialRun;
    serialRun.setProgressRange(0, int(state->serial.size()));
    serialRun.reportStarted();
    QFutureWatcher<void> serialWatcher;
    QObject::connect(&serialWatcher, &QFutureWatcherBase::progressValueChanged, [&](int value) {
        serialDone = value;
        progress.setDone(serialDone, networkDone);
    });
    serialWatcher.setFuture(serialRun.future());
    if (state->serial.empty()) {
        serialRun.reportFinished();
    } else {
        pool->start([state, serialRun]() mutable {
            int done = 0;
            for (ProbeRecord *record : state->serial) {
                if (serialRun.isCanceled())
                    break;
                getResourceInfo(&record->params);
                record->params.probed = true;
                record->done.store(true, std::memory_order_release);
                serialRun.setProgressValue(++done);
            }
            serialRun.reportFinished();
        });
    }

    QFutureWatcher<void> networkWatcher;
    QObject::connect(&networkWatcher, &QFutureWatcherBase::progressValueChanged, [&](int value) {
        networkDone = value;
        progress.setDone(serialDone, networkDone);
    });
    const auto probe = [state](ProbeRecord *record) {
        getResourceInfo(&record->params);
        record->done.store(true, std::memory_order_release);
    };
    networkWatcher.setFuture(QtConcurrent::map(state->network, probe));

    progress.show();
    progress.waitFor(serialWatcher, networkWatcher);

    if (progress.cancelled()) {
        // No probe starts any more; those running keep the manager open until they finish.
        serialRun.cancel();
        networkWatcher.future().cancel();
        state->manager = std::move(manager);
    } else {
        serialWatcher.waitForFinished();
        networkWatcher.waitForFinished();
    }

    QList<resourceInfo_t> probed;
    probed.reserve(resources.size());
    for (const ProbeRecord &record : state->records) {
        if (record.done.load(std::memory_order_acquire))
            probed.append(record.params.info);
    }
    return probed;
}

// ---- Drop duplicates ----

// The same LXI carrier found under two descriptors is kept once, under the first.
QList<resourceInfo_t> withoutDuplicateCarriers(const QList<resourceInfo_t> &resources)
{
    QList<resourceInfo_t> kept;
    kept.reserve(resources.size());
    QSet<QString> addresses;
    addresses.reserve(resources.size());
    for (const resourceInfo_t &info : resources) {
        if (!info.address.isEmpty()) {
            if (addresses.contains(info.address))
                continue;
            addresses.insert(info.address);
        }
        kept.append(info);
    }
    return kept;
}

// ---- Fill the tree ----

// Whether any entry from (entry, card) on holds a selectable card.
bool moreSelectable(const QList<resourceInfo_t> &resources, int entry, int card)
{
    for (int e = entry; e < resources.size(); ++e) {
        const QList<ViInt32> &numbers = resources.at(e).cardNumbers;
        for (int c = (e == entry ? card : 0); c < numbers.size(); ++c) {
            if (numbers.at(c) != 0)
                return true;
        }
    }
    return false;
}

void showCardLimit(const QString &model)
{
    QMessageBox box(
        QMessageBox::Question,
        zq5500fp_windowTitle(model, QCoreApplication::translate("zq5500fp_fcSelect", " SFP: Select Function Card")),
        QCoreApplication::translate("zq5500fp_fcSelect",
                                    "Found more Function Cards than supported by this panel. "
                                    "Only first %1 are available.\n"
                                    "Please contact Tarvex's support if you need support for more cards.")
            .arg(zq5500fp_CARD_LIMIT),
        QMessageBox::NoButton, QApplication::activeWindow());
    box.addButton(QCoreApplication::translate("zq5500fp_fcSelect", "Continue"), QMessageBox::AcceptRole);
    box.exec();
}

} // namespace

int zq5500fp_fcSelect::fillTree(const QList<resourceInfo_t> &resources)
{
    const QString model = fc ? fc->modelText() : QString();
    int selectable = 0;
    QTreeWidgetItem *interfaceItem = nullptr;
    QString previousResource;
    for (int e = 0; e < resources.size(); ++e) {
        const resourceInfo_t &info = resources.at(e);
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
            if (selectable == zq5500fp_CARD_LIMIT && moreSelectable(resources, e, i + 1)) {
                showCardLimit(model);
                carrierItem->setExpanded(true);
                return selectable;
            }
        }
        if (carrierSelectable > 0)
            carrierItem->setExpanded(true);
    }
    return selectable;
}

int zq5500fp_fcSelect::autoFind()
{
    tree->clear();
    lastSearchError.clear();
    ViSessionOwner manager;
    const ViStatus opened = viOpenDefaultRM(manager.receive());
    if (opened != VI_SUCCESS) {
        lastSearchError = zq5500fp_fcOpener::errorText(fc, opened);
        return 0;
    }
    ViStatus searched = VI_SUCCESS;
    const QStringList found = findResources(manager.get(), &searched);
    if (found.isEmpty()) {
        // No resource at all is an answer, not a failure.
        if (searched != VI_SUCCESS && searched != VI_ERROR_RSRC_NFOUND)
            lastSearchError = zq5500fp_fcOpener::errorText(fc, searched);
        return 0;
    }

    QList<resourceInfo_t> resources = withoutDuplicateCarriers(probeResources(found, fc, std::move(manager), this));
    std::stable_sort(resources.begin(), resources.end(), rsrcLessThan);
    const int selectable = fillTree(resources);
    tree->resizeColumnToContents(0);
    tree->resizeColumnToContents(1);
    return selectable;
}

QString zq5500fp_fcSelect::searchError() const
{
    return lastSearchError;
}
