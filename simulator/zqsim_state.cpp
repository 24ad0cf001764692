#include "zqsim_state.h"

#include "zqsim_card.h"

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace zqsim {

namespace {

// Relaxed order is enough for these: they are plain tallies, and no other data is published
// through them.
std::atomic<int> g_calls[FunctionCount];

struct Detail
{
    ViStatus status = 0;
    QString text;
};
thread_local Detail t_detail;

// The timer starts at the first use, so times are nanoseconds since then and mean something only
// when compared with each other.
const QElapsedTimer &clock()
{
    static const QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

const char *const BuiltInSource = "(built-in system)";

} // namespace

State &state()
{
    static State s;
    return s;
}

// The error-text functions keep the detail, since they are the ones that go on to read it.
void countCall(Function fn)
{
    g_calls[fn].fetch_add(1, std::memory_order_relaxed);
    if (fn != FnErrorMessage && fn != FnLibErrorMessage)
        clearDetail();
}

int calls(Function fn)
{
    return g_calls[fn].load(std::memory_order_relaxed);
}

void clearCalls()
{
    for (std::atomic<int> &c : g_calls)
        c.store(0, std::memory_order_relaxed);
}

void setDetail(ViStatus status, const QString &detail)
{
    t_detail.status = status;
    t_detail.text = detail;
}

// A status other than the stored one gets an empty string, so an old explanation is not attached
// to a different error.
QString detailFor(ViStatus status)
{
    return t_detail.status == status ? t_detail.text : QString();
}

void clearDetail()
{
    t_detail.status = 0;
    t_detail.text.clear();
}

qint64 nowNs()
{
    return clock().nsecsElapsed();
}

// Clearing the map bypasses closeSession, so no breach is recorded and the card owners have to be
// reset here. Carrier-information pointers that callers still hold are dead afterwards.
void dropSessions(State &s)
{
    s.sessions.clear();
    for (const auto &entry : s.infos) {
        // The data block hangs off the information object, so it must go first.
        delete entry.first->data;
        delete entry.first;
    }
    s.infos.clear();
    for (CarrierRuntime &carrier : s.carriers) {
        for (CardRuntime &card : carrier.cards)
            card.owner = 0;
    }
}

CardRuntime *CarrierRuntime::card(int fc)
{
    const auto it =
        std::lower_bound(cards.begin(), cards.end(), fc, [](const CardRuntime &c, int n) { return c.fc < n; });
    return it != cards.end() && it->fc == fc ? &*it : nullptr;
}

namespace {

// nextSession is left alone, so a handle from the old system does not soon come back as a session
// of the new one.
void clearSystem(State &s)
{
    dropSessions(s);
    s.system = SystemDesc();
    s.carriers.clear();
    s.carrierOf.clear();
    s.resourceByKey.clear();
    // One entry per function, so that installSystem can index by function without a bounds check;
    // -1 means that no card lists it.
    s.systemFaultCards.assign(FunctionCount, {-1, -1});
    s.breaches.clear();
}

} // namespace

void installSystem(State &s, SystemDesc &&system)
{
    clearSystem(s);
    s.system = std::move(system);
    QHash<QString, int> byAddress; // LXI carriers found under several descriptors are one
    s.carrierOf.assign(s.system.resources.size(), -1);
    for (size_t r = 0; r < s.system.resources.size(); ++r) {
        ResourceDesc &res = s.system.resources[r];
        s.resourceByKey.insert(res.parsed.key, int(r));
        if (!res.isCarrier)
            continue;
        const QString address = res.hasAddress ? res.address.toLower() : QString();
        const auto shared = res.hasAddress ? byAddress.constFind(address) : byAddress.constEnd();
        if (shared != byAddress.constEnd()) {
            s.carrierOf[r] = shared.value();
            res.carrier = CarrierDesc(); // described alike under the first descriptor
            continue;
        }
        const int index = int(s.carriers.size());
        s.carrierOf[r] = index;
        if (res.hasAddress)
            byAddress.insert(address, index);
        s.carriers.emplace_back();
        CarrierRuntime &carrier = s.carriers.back();
        carrier.resource = int(r);
        carrier.model = res.carrier.model;
        carrier.codes = std::move(res.carrier.codes);
        carrier.cards.reserve(res.carrier.cards.size());
        for (CardDesc &desc : res.carrier.cards) {
            CardRuntime card;
            card.desc = std::move(desc);
            card.resource = int(r);
            card.fc = card.desc.fc;
            card.noiseSeed = cardNoiseSeed(s.system.seed, res.parsed.key, card.fc);
            card.powerOn();
            for (const auto &fault : card.desc.faults) {
                const auto listed = std::find_if(carrier.faultCards.cbegin(), carrier.faultCards.cend(),
                                                 [&](const std::pair<int, int> &f) { return f.first == fault.first; });
                if (listed == carrier.faultCards.cend())
                    carrier.faultCards.emplace_back(fault.first, int(carrier.cards.size()));
                if (s.systemFaultCards[size_t(fault.first)].first < 0)
                    s.systemFaultCards[size_t(fault.first)] = {index, int(carrier.cards.size())};
            }
            carrier.cards.push_back(std::move(card));
        }
        res.carrier = CarrierDesc();
    }
    s.loaded = true;
    s.failed = false;
    s.error.clear();
    ++s.generation;
}

// A failed system counts as loaded too, so that ensureLoaded does not read the same bad text again
// on each call.
void failSystem(State &s, const QString &error)
{
    clearSystem(s);
    s.loaded = true;
    s.failed = true;
    s.error = error;
    ++s.generation;
}

void ensureLoaded(State &s)
{
    if (s.loaded)
        return;
    const QString path = qEnvironmentVariable("ZQ_SIM_SYSTEM");
    SystemDesc system;
    QString error;
    const bool ok = path.isEmpty()
                        ? readSystem(defaultSystemText(), QLatin1String(BuiltInSource), QString(), &system, &error)
                        : readSystemFile(path, &system, &error);
    if (ok) {
        installSystem(s, std::move(system));
    } else {
        failSystem(s, error);
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
    }
}

Session *findSession(State &s, ViSession vi)
{
    const auto it = s.sessions.find(vi);
    return it == s.sessions.end() ? nullptr : it->second.get();
}

// Handles count upwards; after a wrap, VI_NULL and handles still in use are skipped.
ViSession addSession(State &s, std::unique_ptr<Session> session)
{
    ViSession vi = s.nextSession++;
    while (vi == VI_NULL || s.sessions.count(vi))
        vi = s.nextSession++;
    s.sessions.emplace(vi, std::move(session));
    return vi;
}

void closeSession(State &s, ViSession vi)
{
    const auto it = s.sessions.find(vi);
    if (it == s.sessions.end())
        return;
    // The session leaves the map first but lives on until the function returns, because the steps
    // below still read it.
    std::unique_ptr<Session> session = std::move(it->second);
    s.sessions.erase(it);
    if (session->kind == Session::Driver) {
        if (CardRuntime *card = sessionCard(s, *session)) {
            // A session that does not hold the card must not release it or stop its acquisition.
            if (card->owner == vi) {
                card->owner = 0;
                card->stopAcquisition(s.system.timeScale);
            }
        }
    } else if (session->kind == Session::Resource) {
        for (auto &info : s.infos) {
            // Marking the record keeps the breach from being recorded twice and leaves the object
            // itself to be freed by the caller.
            if (info.second.session == vi && !info.second.sessionClosed) {
                info.second.sessionClosed = true;
                breach(s, QStringLiteral("the session of %1 was closed before its carrier information was freed")
                              .arg(s.system.resources[size_t(session->resource)].descriptor));
            }
        }
    } else if (session->kind == Session::Manager) {
        // Closing a manager closes what was opened through it, as VISA does.
        std::vector<ViSession> children;
        // The handles are gathered first because each nested closeSession erases from the map
        // being walked. Sessions with manager 0 do not match, as addSession does not hand out
        // VI_NULL.
        for (const auto &entry : s.sessions) {
            if (entry.second->manager == vi)
                children.push_back(entry.first);
        }
        for (ViSession child : children)
            closeSession(s, child);
    }
}

// Accepts -1, so the result of findResource can be passed straight in.
CarrierRuntime *resourceCarrier(State &s, int resource)
{
    if (resource < 0 || size_t(resource) >= s.carrierOf.size() || s.carrierOf[size_t(resource)] < 0)
        return nullptr;
    return &s.carriers[size_t(s.carrierOf[size_t(resource)])];
}

CardRuntime *sessionCard(State &s, const Session &session)
{
    if (session.kind != Session::Driver)
        return nullptr;
    CarrierRuntime *carrier = resourceCarrier(s, session.resource);
    return carrier ? carrier->card(session.fc) : nullptr;
}

// The lookup goes by the parsed key, so spellings that parse to the same key find the same
// resource.
int findResource(const State &s, const QString &descriptor)
{
    Descriptor wanted;
    if (!parseDescriptor(descriptor, &wanted))
        return -1;
    return s.resourceByKey.value(wanted.key, -1);
}

CardRuntime *findCard(State &s, const QString &descriptor, int fc)
{
    CarrierRuntime *carrier = resourceCarrier(s, findResource(s, descriptor));
    CardRuntime *card = carrier ? carrier->card(fc) : nullptr;
    return card && card->is7260() ? card : nullptr;
}

// Besides recording the breach it sets this thread's detail, so the error-text functions can
// explain the returned status.
ViStatus breach(State &s, const QString &what)
{
    s.breaches << what;
    setDetail(VI_ERROR_INV_PARAMETER, what);
    return VI_ERROR_INV_PARAMETER;
}

bool cardFault(CardRuntime *card, Function fn, ViStatus *status)
{
    if (!card)
        return false;
    const auto it = card->desc.faults.find(fn);
    if (it == card->desc.faults.end())
        return false;
    const FaultDesc &fault = it->second;
    qint64 &n = card->faultCalls[fn];
    if (n < fault.after) {
        ++n;
        return false;
    }
    if (fault.times >= 0) {
        // A transient fault: it fails its count of times, and then the call works again.
        if (n >= qint64(fault.after) + fault.times)
            return false;
        ++n;
    }
    *status = fault.status;
    return true;
}

// The counter used is the card's own, so calls on the carrier and calls on that card use up the
// same allowance of working calls.
bool carrierFault(State &s, int resource, Function fn, ViStatus *status)
{
    CarrierRuntime *carrier = resourceCarrier(s, resource);
    if (!carrier)
        return false;
    for (const auto &f : carrier->faultCards) {
        if (f.first == fn)
            return cardFault(&carrier->cards[size_t(f.second)], fn, status);
    }
    return false;
}

bool systemFault(State &s, Function fn, ViStatus *status)
{
    // The table is empty until a system has been installed or has failed.
    if (size_t(fn) >= s.systemFaultCards.size())
        return false;
    const std::pair<int, int> at = s.systemFaultCards[size_t(fn)];
    if (at.first < 0)
        return false;
    return cardFault(&s.carriers[size_t(at.first)].cards[size_t(at.second)], fn, status);
}

Call::Call(Function fn)
    : s(state())
    , d_fn(fn)
{
    countCall(fn);
    s.mutex.lock();
    ensureLoaded(s);
}

Call::~Call()
{
    if (d_locked)
        s.mutex.unlock();
}

// Lets other threads in while this call waits. They may replace the system meanwhile, so after
// relock sessions and cards must be looked up again; a changed generation shows that it happened.
void Call::unlock()
{
    if (d_locked) {
        s.mutex.unlock();
        d_locked = false;
    }
}

void Call::relock()
{
    if (!d_locked) {
        s.mutex.lock();
        d_locked = true;
    }
}

// An unknown handle is refused before any fault is looked at, so it uses up none of the working
// calls. *card is set only on success.
bool Call::driverCard(ViSession vi, CardRuntime **card, ViStatus *status)
{
    Session *session = findSession(s, vi);
    CardRuntime *c = session ? sessionCard(s, *session) : nullptr;
    if (!c) {
        *status = VI_ERROR_INV_OBJECT;
        return false;
    }
    if (cardFault(c, d_fn, status))
        return false;
    *card = c;
    return true;
}

void copyText(char *buffer, size_t size, const QByteArray &text)
{
    if (!buffer || size == 0)
        return;
    size_t n = size_t(text.size());
    if (n > size - 1) {
        // Steps back while the first byte left out is a continuation byte. "5 µs" is five bytes;
        // with size 4, n starts at 3, inside the µ, and drops to 2, so "5 " is written.
        n = size - 1;
        // Do not cut a UTF-8 sequence in two.
        while (n > 0 && (static_cast<unsigned char>(text.at(int(n))) & 0xC0) == 0x80)
            --n;
    }
    memcpy(buffer, text.constData(), n);
    buffer[n] = '\0';
}

} // namespace zqsim
