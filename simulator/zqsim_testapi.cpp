// The test-only interface of zqsim.h.
#include "zqsim.h"

#include "zqsim_model.h"
#include "zqsim_state.h"

#include <QFile>
#include <QMutexLocker>

namespace zqsim {

namespace {

bool load(const QByteArray &json, const QString &source, QString *error)
{
    SystemDesc system;
    QString reason;
    const bool ok = readSystem(json, source, &system, &reason);
    State &s = state();
    QMutexLocker lock(&s.mutex);
    if (ok)
        installSystem(s, std::move(system));
    else
        failSystem(s, reason);
    if (error)
        *error = reason;
    return ok;
}

void fill(const CardRuntime &card, CardState *out)
{
    out->exists = true;
    out->code = card.desc.code;
    out->sessionOpen = card.owner != 0;
    out->variant = card.variant;
    out->fifoSize = card.fifoSize;
    out->gain = card.gain;
    out->filter = card.filter;
    out->otd = card.otd;
    out->pattern = card.pattern;
    out->convTime = card.convTime;
    out->scanInterval = card.scanInterval;
    out->nScans = card.nScans;
    out->itri = card.itri;
    for (int i = 0; i < 3; ++i)
        out->otri[i] = card.otri[i];
    out->vrefOutput = card.vrefOutput;
    out->vrefValues = card.desc.vref;
    out->daqState = card.daqState;
    out->scansAcquired = card.acquired;
    out->starts = card.starts;
    out->pulses = card.pulses;
    out->calibrations = card.calibrations;
    out->calibratedGain = card.calibratedGain;
    out->calibratedFilter = card.calibratedFilter;
}

} // namespace

bool loadSystemFromText(const QByteArray &json, QString *error)
{
    return load(json, QStringLiteral("(text)"), error);
}

bool checkSystemText(const QByteArray &json, QString *error)
{
    SystemDesc system;
    QString reason;
    const bool ok = readSystem(json, QStringLiteral("(text)"), &system, &reason);
    if (error)
        *error = reason;
    return ok;
}

bool loadSystemFromFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString reason = QStringLiteral("%1:1:1: cannot read the file: %2").arg(path, file.errorString());
        State &s = state();
        QMutexLocker lock(&s.mutex);
        failSystem(s, reason);
        if (error)
            *error = reason;
        return false;
    }
    return load(file.readAll(), path, error);
}

void reset()
{
    State &s = state();
    {
        QMutexLocker lock(&s.mutex);
        dropSessions(s);
        s.system = SystemDesc();
        s.cards.clear();
        s.loaded = false;
        s.failed = false;
        s.error.clear();
        s.maxOpens = s.activeOpens;
        ++s.generation;
    }
    clearCalls();
    clearDetail();
}

QString systemError()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    ensureLoaded(s);
    return s.error;
}

int callCount(const char *function)
{
    const int index = function ? functionIndex(QLatin1String(function)) : -1;
    return index < 0 ? -1 : calls(Function(index));
}

int totalCallCount()
{
    int total = 0;
    for (int i = 0; i < FunctionCount; ++i)
        total += calls(Function(i));
    return total;
}

void resetCallCounts()
{
    clearCalls();
}

int openSessionCount()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    return int(s.sessions.size());
}

int carrierInfoCount()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    return int(s.infos.size());
}

int maxOverlappingOpens()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    return s.maxOpens;
}

void resetOpenStatistics()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    s.maxOpens = s.activeOpens;
}

CardState cardState(const QString &descriptor, int fc)
{
    CardState out;
    State &s = state();
    QMutexLocker lock(&s.mutex);
    ensureLoaded(s);
    if (CardRuntime *card = findCard(s, descriptor, fc)) {
        card->advance(s.system.timeScale, false);
        fill(*card, &out);
    }
    return out;
}

bool editCard(const QString &descriptor, int fc, const std::function<void(CardState &)> &edit)
{
    CardState copy = cardState(descriptor, fc);
    if (!copy.exists)
        return false;
    if (edit)
        edit(copy);
    State &s = state();
    QMutexLocker lock(&s.mutex);
    CardRuntime *card = findCard(s, descriptor, fc);
    if (!card)
        return false;
    card->variant = copy.variant;
    card->fifoSize = copy.fifoSize;
    card->gain = copy.gain;
    card->filter = copy.filter;
    card->otd = copy.otd;
    card->pattern = copy.pattern;
    card->convTime = copy.convTime;
    card->scanInterval = copy.scanInterval;
    card->nScans = copy.nScans;
    card->itri = copy.itri;
    for (int i = 0; i < 3; ++i)
        card->otri[i] = copy.otri[i];
    card->vrefOutput = copy.vrefOutput;
    card->daqState = copy.daqState;
    return true;
}

} // namespace zqsim
