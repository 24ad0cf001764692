#include "zqsim_state.h"

#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace zqsim {

namespace {

std::atomic<int> g_calls[FunctionCount];

struct Detail {
    ViStatus status = 0;
    QString text;
};
thread_local Detail t_detail;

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

void dropSessions(State &s)
{
    s.sessions.clear();
    for (const auto &entry : s.infos) {
        delete entry.first->data;
        delete entry.first;
    }
    s.infos.clear();
    for (std::vector<CardRuntime> &carrier : s.cards) {
        for (CardRuntime &card : carrier)
            card.owner = 0;
    }
}

void installSystem(State &s, SystemDesc &&system)
{
    dropSessions(s);
    s.system = std::move(system);
    s.cards.clear();
    for (size_t r = 0; r < s.system.resources.size(); ++r) {
        std::vector<CardRuntime> cardSlots;
        const ResourceDesc &res = s.system.resources[r];
        for (size_t i = 0; i < res.carrier.cardSlots.size(); ++i) {
            CardRuntime card;
            card.desc = res.carrier.cardSlots[i];
            card.resource = int(r);
            card.fc = int(i) + 1;
            card.powerOn();
            cardSlots.push_back(std::move(card));
        }
        s.cards.push_back(std::move(cardSlots));
    }
    s.loaded = true;
    s.failed = false;
    s.error.clear();
    ++s.generation;
}

void failSystem(State &s, const QString &error)
{
    dropSessions(s);
    s.system = SystemDesc();
    s.cards.clear();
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
    QByteArray text;
    QString source;
    if (path.isEmpty()) {
        text = defaultSystemText();
        source = QLatin1String(BuiltInSource);
    } else {
        source = path;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            failSystem(s, QStringLiteral("%1:1:1: cannot read the file: %2").arg(path, file.errorString()));
            std::fprintf(stderr, "%s\n", s.error.toLocal8Bit().constData());
            return;
        }
        text = file.readAll();
    }
    SystemDesc system;
    QString error;
    if (readSystem(text, source, &system, &error)) {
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
    std::unique_ptr<Session> session = std::move(it->second);
    s.sessions.erase(it);
    if (session->kind == Session::Driver) {
        if (CardRuntime *card = sessionCard(s, *session)) {
            if (card->owner == vi) {
                card->owner = 0;
                card->stopAcquisition(s.system.timeScale);
            }
        }
    } else if (session->kind == Session::Manager) {
        // Closing a manager closes what was opened through it, as VISA does.
        std::vector<ViSession> children;
        for (const auto &entry : s.sessions) {
            if (entry.second->manager == vi)
                children.push_back(entry.first);
        }
        for (ViSession child : children)
            s.sessions.erase(child);
    }
}

CardRuntime *sessionCard(State &s, const Session &session)
{
    if (session.kind != Session::Driver || session.resource < 0 || size_t(session.resource) >= s.cards.size())
        return nullptr;
    std::vector<CardRuntime> &cardSlots = s.cards[size_t(session.resource)];
    if (session.fc < 1 || size_t(session.fc) > cardSlots.size())
        return nullptr;
    return &cardSlots[size_t(session.fc) - 1];
}

int findResource(const State &s, const QString &descriptor)
{
    Descriptor wanted;
    if (!parseDescriptor(descriptor, &wanted))
        return -1;
    for (size_t i = 0; i < s.system.resources.size(); ++i) {
        if (s.system.resources[i].parsed.key == wanted.key)
            return int(i);
    }
    return -1;
}

CardRuntime *findCard(State &s, const QString &descriptor, int fc)
{
    const int r = findResource(s, descriptor);
    if (r < 0 || fc < 1 || size_t(fc) > s.cards[size_t(r)].size())
        return nullptr;
    CardRuntime *card = &s.cards[size_t(r)][size_t(fc) - 1];
    return card->is7260() ? card : nullptr;
}

bool cardFault(CardRuntime *card, Function fn, ViStatus *status)
{
    if (!card)
        return false;
    const auto it = card->desc.faults.find(fn);
    if (it == card->desc.faults.end())
        return false;
    int &n = card->faultCalls[fn];
    if (n < it->second.after) {
        ++n;
        return false;
    }
    *status = it->second.status;
    return true;
}

bool carrierFault(State &s, int resource, Function fn, ViStatus *status)
{
    if (resource < 0 || size_t(resource) >= s.cards.size())
        return false;
    for (CardRuntime &card : s.cards[size_t(resource)]) {
        if (card.desc.faults.count(fn))
            return cardFault(&card, fn, status);
    }
    return false;
}

bool systemFault(State &s, Function fn, ViStatus *status)
{
    for (size_t r = 0; r < s.cards.size(); ++r) {
        for (CardRuntime &card : s.cards[r]) {
            if (card.desc.faults.count(fn))
                return cardFault(&card, fn, status);
        }
    }
    return false;
}

Call::Call(Function fn) : s(state()), d_fn(fn)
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
        n = size - 1;
        // Do not cut a UTF-8 sequence in two.
        while (n > 0 && (static_cast<unsigned char>(text.at(int(n))) & 0xC0) == 0x80)
            --n;
    }
    memcpy(buffer, text.constData(), n);
    buffer[n] = '\0';
}

} // namespace zqsim
