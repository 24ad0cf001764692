// The test-only interface of zqsim.h.
#include "zqsim.h"

#include "zqsim_model.h"
#include "zqsim_state.h"

#include <QDir>
#include <QMutexLocker>

namespace zqsim {

namespace {

// Installs a system that was read, or the error of one that was not.
bool install(bool ok, SystemDesc &&system, const QString &reason, QString *error)
{
    // The callers read the text before coming here, so the lock is held only for the exchange. A
    // failed read also replaces the running system, and with it the open sessions.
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

// Copies under the caller's lock, so that the result is one consistent moment. The code and the
// reference values come from the description, the rest from the running card.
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

bool loadSystemFromText(const QByteArray &text, QString *error)
{
    SystemDesc system;
    QString reason;
    // Replayed files named in the text are looked up from the current working directory.
    const bool ok = readSystem(text, QStringLiteral("(text)"), QDir::currentPath(), &system, &reason);
    return install(ok, std::move(system), reason, error);
}

bool checkSystemText(const QByteArray &text, QString *error)
{
    SystemDesc system;
    QString reason;
    // The description is dropped after the check; the installed system, its sessions and the
    // counts are not touched.
    const bool ok = readSystem(text, QStringLiteral("(text)"), QDir::currentPath(), &system, &reason);
    if (error)
        *error = reason;
    return ok;
}

bool loadSystemFromFile(const QString &path, QString *error)
{
    SystemDesc system;
    QString reason;
    const bool ok = readSystemFile(path, &system, &reason);
    return install(ok, std::move(system), reason, error);
}

void reset()
{
    State &s = state();
    {
        QMutexLocker lock(&s.mutex);
        failSystem(s, QString()); // drops everything, and then:
        // With loaded false again, the next call that needs a system reads ZQ_SIM_SYSTEM afresh,
        // so a test can change the variable and then reset.
        s.loaded = false;
        s.failed = false;
        s.error.clear();
        // Opens still under way are not forgotten: the maximum starts again from their number, not
        // from 0.
        s.maxOpens = s.activeOpens;
        ++s.generation;
    }
    // Counts and detail live outside the lock. The detail cleared is that of the calling thread;
    // other threads keep theirs until their next counted call.
    clearCalls();
    clearDetail();
}

QString systemError()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    // Asking for the error loads the system if need be. The result is empty when loading worked,
    // as installSystem clears the text.
    ensureLoaded(s);
    return s.error;
}

// A null or unknown name gives -1, which tells a misspelt function from one that was not called,
// which gives 0.
int callCount(const char *function)
{
    const int index = function ? functionIndex(QLatin1String(function)) : -1;
    return index < 0 ? -1 : calls(Function(index));
}

int totalCallCount()
{
    // The counters are read one after another, so calls made by other threads meanwhile may or may
    // not be included.
    int total = 0;
    for (int i = 0; i < FunctionCount; ++i)
        total += calls(Function(i));
    return total;
}

void resetCallCounts()
{
    clearCalls();
}

// Managers, find lists, resource and driver sessions all count. Asking does not load a system.
int openSessionCount()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    return int(s.sessions.size());
}

namespace {

// Seventeen significant digits bring a double back exactly, so two dumps differ whenever the
// values do; 0.1 appears as 0.10000000000000001.
QString number(double v)
{
    return QString::number(v, 'g', 17);
}

QString signalText(const SignalDesc &signal)
{
    static const char *const shapes[] = {"model", "sine",  "square", "triangle", "sawtooth",
                                         "dc",    "steps", "noise",  "replay"};
    QStringList levels;
    for (const double v : signal.levels)
        levels << number(v);
    QStringList samples;
    if (signal.samples) {
        for (const double v : *signal.samples)
            samples << number(v);
    }
    return QStringLiteral(
               "%1 amplitude=%2 frequency=%3 phase=%4 offset=%5 noise=%6 levels=[%7] samples=[%8] interval=%9")
        .arg(QLatin1String(shapes[signal.shape]), number(signal.amplitude), number(signal.frequency),
             number(signal.phase), number(signal.offset), number(signal.noise), levels.join(QLatin1Char(',')),
             samples.join(QLatin1Char(',')))
        .arg(number(signal.interval));
}

} // namespace

QStringList systemDump()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    ensureLoaded(s);
    QStringList lines;
    if (s.failed)
        return lines;
    lines << QStringLiteral("system libRevision=%1 driverRevision=%2 timeScale=%3 seed=%4")
                 .arg(s.system.libRevision, s.system.driverRevision, number(s.system.timeScale))
                 .arg(s.system.seed);
    for (size_t r = 0; r < s.system.resources.size(); ++r) {
        const ResourceDesc &res = s.system.resources[r];
        const auto optional = [](bool present, const QString &text) { return present ? text : QStringLiteral("-"); };
        lines << QStringLiteral("resource %1 key=%2 slot=%3 address=%4 hostname=%5 deviceName=%6 openDelayMs=%7 "
                                "openStatus=%8 carrier=%9")
                     .arg(res.descriptor, res.parsed.key, optional(res.hasSlot, QString::number(res.slot)),
                          optional(res.hasAddress, res.address), optional(res.hasHostname, res.hostname),
                          optional(res.hasDeviceName, res.deviceName), number(res.openDelayMs),
                          QString::number(res.openStatus))
                     .arg(s.carrierOf[r]);
    }
    for (size_t c = 0; c < s.carriers.size(); ++c) {
        const CarrierRuntime &carrier = s.carriers[c];
        QStringList codes;
        for (const ViUInt16 code : carrier.codes)
            codes << QString::number(code, 16);
        lines << QStringLiteral("carrier %1 model=%2 slots=[%3]")
                     .arg(c)
                     .arg(carrier.model)
                     .arg(codes.join(QLatin1Char(',')));
        for (const CardRuntime &card : carrier.cards) {
            QStringList vref, faults;
            for (const double v : card.desc.vref)
                vref << number(v);
            for (const auto &f : card.desc.faults)
                faults << QStringLiteral("%1:%2/%3/%4")
                              .arg(QLatin1String(functionName(f.first)))
                              .arg(f.second.status)
                              .arg(f.second.after)
                              .arg(f.second.times);
            lines << QStringLiteral("card %1/%2 code=%3 variant=%4 fifoSize=%5 vref=[%6] faults=[%7]")
                         .arg(c)
                         .arg(card.fc)
                         .arg(card.desc.code, 0, 16)
                         .arg(card.desc.variant, 0, 16)
                         .arg(card.desc.fifoSize)
                         .arg(vref.join(QLatin1Char(',')), faults.join(QLatin1Char(',')));
            for (int ch = 0; card.desc.channelSignals && ch < InputChannels; ++ch) {
                const SignalDesc &signal = card.desc.channelSignals->channels[ch];
                if (signal.shape != SignalDesc::Model)
                    lines << QStringLiteral("signal %1/%2 Ch %3 %4")
                                 .arg(c)
                                 .arg(card.fc)
                                 .arg(ch + 1)
                                 .arg(signalText(signal));
            }
        }
    }
    return lines;
}

// Returns a copy, so the caller can look through it without the lock. Loading a system or
// resetting empties the list.
QStringList contractBreaches()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    return s.breaches;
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
    // With two opens still under way the new maximum starts at 2, since those two already overlap.
    s.maxOpens = s.activeOpens;
}

CardState cardState(const QString &descriptor, int fc)
{
    CardState out;
    State &s = state();
    QMutexLocker lock(&s.mutex);
    ensureLoaded(s);
    if (CardRuntime *card = findCard(s, descriptor, fc)) {
        // Brings the scan count up to date first, so that the copy shows the present. Passing
        // false says that this is no status query: with time scale 0, looking at a card must not
        // be what completes its scans.
        card->advance(s.system.timeScale, false);
        fill(*card, &out);
    }
    return out;
}

// Works in three steps: copy the card, let edit change the copy without the lock, then write it
// back under the lock. As the mutex is free during edit, the callback may itself call functions of
// this interface.
bool editCard(const QString &descriptor, int fc, const std::function<void(CardState &)> &edit)
{
    CardState copy = cardState(descriptor, fc);
    if (!copy.exists)
        return false;
    if (edit)
        edit(copy);
    State &s = state();
    QMutexLocker lock(&s.mutex);
    // The card is looked up again because the system may have been replaced while edit ran; a
    // pointer from before could be dangling.
    CardRuntime *card = findCard(s, descriptor, fc);
    if (!card)
        return false;
    // Only these fields are written back, without range checks. Changes to the code, the reference
    // values, the scan count or the call statistics in the copy have no effect.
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
    // Sets the bare state; the start time and the configuration taken for the acquisition stay as
    // they were.
    card->daqState = copy.daqState;
    return true;
}

} // namespace zqsim
