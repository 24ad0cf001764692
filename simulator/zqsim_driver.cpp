// The card driver over the simulated system: sessions on a 7260 in a carrier slot, its settings,
// its acquisition and its error texts.
#include "zqsim_card.h"
#include "zqsim_state.h"
#include "zqsim_texts.h"

#include <zq5500.h>
#include <zq7260.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>

using namespace zqsim;

namespace {

const char *const InstrumentRevision = "1.2 (simulated)";

ViStatus outOfRange(const QString &detail)
{
    setDetail(zq7260_ERROR_PARAMETER_RANGE, detail);
    return zq7260_ERROR_PARAMETER_RANGE;
}

ViStatus rangeError(const char *name, long long value, long long min, long long max)
{
    return outOfRange(QStringLiteral("%1 (%2; allowed %3 to %4)").arg(QLatin1String(name)).arg(value).arg(min).arg(max));
}

ViStatus nullPointer(const char *name)
{
    setDetail(zq7260_ERROR_NULL_POINTER, QLatin1String(name));
    return zq7260_ERROR_NULL_POINTER;
}

// Settings that shape an acquisition cannot change while one is under way.
bool acquiring(State &s, CardRuntime &card, ViStatus *status)
{
    card.advance(s.system.timeScale, false);
    if (card.daqState != zq7260_DAQ_WAITING && card.daqState != zq7260_DAQ_RUNNING && !card.calibrating)
        return false;
    setDetail(zq7260_ERROR_DAQ_RUNNING, card.calibrating ? QStringLiteral("a calibration is under way")
                                                         : QStringLiteral("stop the acquisition first"));
    *status = zq7260_ERROR_DAQ_RUNNING;
    return true;
}

template <typename Work>
ViStatus onCard(Function fn, ViSession vi, Work &&work)
{
    Call call(fn);
    if (call.failed())
        return zq7260_ERROR_SIM_SYSTEM;
    CardRuntime *card = nullptr;
    ViStatus status = VI_SUCCESS;
    if (!call.driverCard(vi, &card, &status))
        return status;
    return work(call, *card);
}

QString where(const State &s, const CardRuntime &card)
{
    return QStringLiteral("FC %1 of %2").arg(card.fc).arg(s.system.resources[size_t(card.resource)].descriptor);
}

ViStatus setVoltRefOutput(void *libEnv, ViReal64 volts)
{
    const ViSession vi = ViSession(reinterpret_cast<std::uintptr_t>(libEnv));
    return onCard(FnSetVoltRefOutput, vi, [&](Call &, CardRuntime &card) -> ViStatus {
        for (const double v : card.desc.vref) {
            if (std::fabs(volts - v) <= 1e-9 * qMax(1.0, std::fabs(v))) {
                card.vrefOutput = v;
                return VI_SUCCESS;
            }
        }
        return outOfRange(QStringLiteral("reference voltage (%1 V is not one of the card's reference voltages)").arg(volts));
    });
}

ViStatus getVoltRefOutput(void *libEnv, ViReal64 *volts)
{
    const ViSession vi = ViSession(reinterpret_cast<std::uintptr_t>(libEnv));
    return onCard(FnGetVoltRefOutput, vi, [&](Call &, CardRuntime &card) -> ViStatus {
        if (!volts)
            return nullPointer("volts");
        *volts = card.vrefOutput;
        return VI_SUCCESS;
    });
}

std::unique_ptr<DriverEnv> makeEnv(ViSession vi, const CardRuntime &card)
{
    std::unique_ptr<DriverEnv> e(new DriverEnv);
    memset(&e->env, 0, sizeof e->env);
    memset(&e->ifVref, 0, sizeof e->ifVref);
    // The environment handle is the session number: a call through a stale environment then
    // finds no session instead of touching freed memory.
    e->env.head.libEnv = reinterpret_cast<void *>(std::uintptr_t(vi));
    e->env.head.modelVariant = card.variant;
    e->values.assign(card.desc.vref.cbegin(), card.desc.vref.cend());
    e->count = ViInt32(e->values.size());
    if (!e->values.empty()) {
        e->ifVref.count = &e->count;
        e->ifVref.values = e->values.data();
        e->ifVref.setVoltRefOutput = &setVoltRefOutput;
        e->ifVref.getVoltRefOutput = &getVoltRefOutput;
        e->env.head.ifVref = &e->ifVref;
    }
    return e;
}

} // namespace

extern "C" {

ViStatus zq7260_init(ViConstRsrc descriptor, ViInt16 fcNumber, ViUInt16 idQuery, ViUInt16 resetDevice, ViSession *vi)
{
    Call call(FnInit);
    if (!vi)
        return nullPointer("session");
    *vi = VI_NULL;
    if (call.failed())
        return zq7260_ERROR_SIM_SYSTEM;
    State &s = call.s;
    if (!descriptor || strnlen(descriptor, VI_FIND_BUFLEN) >= VI_FIND_BUFLEN || !parseDescriptor(QString::fromLatin1(descriptor)))
        return VI_ERROR_INV_RSRC_NAME;
    const QString name = QString::fromLatin1(descriptor);
    const int resource = findResource(s, name);
    if (resource < 0) {
        setDetail(VI_ERROR_RSRC_NFOUND, QStringLiteral("%1 is not in the simulated system").arg(name));
        return VI_ERROR_RSRC_NFOUND;
    }
    if (idQuery > 1)
        return rangeError("ID query flag", idQuery, 0, 1);
    if (resetDevice > 1)
        return rangeError("reset flag", resetDevice, 0, 1);
    if (fcNumber < 1)
        return rangeError("function-card number", fcNumber, 1, 32767);
    const ResourceDesc &r = s.system.resources[size_t(resource)];
    if (!r.isCarrier) {
        setDetail(zq5500_ERROR_NOT_CARRIER, r.descriptor);
        return zq5500_ERROR_NOT_CARRIER;
    }
    std::vector<CardRuntime> &cardSlots = s.cards[size_t(resource)];
    if (size_t(fcNumber) > cardSlots.size()) {
        setDetail(zq7260_ERROR_NO_CARD, QStringLiteral("%1 has no FC %2 (it has %3 slots)").arg(r.descriptor).arg(fcNumber).arg(cardSlots.size()));
        return zq7260_ERROR_NO_CARD;
    }
    CardRuntime *card = &cardSlots[size_t(fcNumber) - 1];
    if (!card->is7260()) {
        setDetail(zq7260_ERROR_NO_CARD, card->desc.code == 0
                      ? QStringLiteral("%1 is empty").arg(where(s, *card))
                      : QStringLiteral("%1 holds a card of another model (code 0x%2)").arg(where(s, *card)).arg(card->desc.code, 4, 16, QLatin1Char('0')));
        return zq7260_ERROR_NO_CARD;
    }
    ViStatus status = VI_SUCCESS;
    if (cardFault(card, FnInit, &status))
        return status;
    if (card->owner) {
        setDetail(zq7260_ERROR_CARD_BUSY, where(s, *card));
        return zq7260_ERROR_CARD_BUSY;
    }

    const double delayMs = r.openDelayMs * s.system.timeScale;
    const ViStatus openStatus = r.openStatus;
    const quint64 generation = s.generation;
    ++s.activeOpens;
    s.maxOpens = qMax(s.maxOpens, s.activeOpens);
    if (delayMs > 0) {
        call.unlock();
        std::this_thread::sleep_for(std::chrono::microseconds(qint64(delayMs * 1000.0)));
        call.relock();
    }
    --s.activeOpens;
    if (s.generation != generation)
        return VI_ERROR_RSRC_NFOUND; // the system was replaced meanwhile
    // A driver leaves no session open when it reports anything but success.
    if (openStatus != VI_SUCCESS)
        return openStatus;
    card = &s.cards[size_t(resource)][size_t(fcNumber) - 1];
    if (card->owner) {
        setDetail(zq7260_ERROR_CARD_BUSY, where(s, *card));
        return zq7260_ERROR_CARD_BUSY;
    }
    if (resetDevice) {
        card->stopAcquisition(s.system.timeScale);
        card->powerOn();
    }
    std::unique_ptr<Session> session(new Session);
    session->kind = Session::Driver;
    session->resource = resource;
    session->fc = fcNumber;
    Session *raw = session.get();
    const ViSession id = addSession(s, std::move(session));
    raw->env = makeEnv(id, *card);
    card->owner = id;
    *vi = id;
    return VI_SUCCESS;
}

ViStatus zq7260_close(ViSession vi)
{
    return onCard(FnClose, vi, [&](Call &call, CardRuntime &) -> ViStatus {
        closeSession(call.s, vi);
        return VI_SUCCESS;
    });
}

ViStatus zq7260_error_message(ViSession vi, ViStatus status, ViChar message[zq7260_ERROR_MESSAGE_BUFLEN])
{
    Call call(FnErrorMessage);
    if (!message)
        return zq7260_ERROR_NULL_POINTER;
    ViStatus fault = VI_SUCCESS;
    if (vi != VI_NULL) {
        CardRuntime *card = nullptr;
        if (!call.driverCard(vi, &card, &fault))
            return fault;
    } else if (systemFault(call.s, FnErrorMessage, &fault)) {
        return fault;
    }
    QString text;
    if (!statusText(TextOwner::Driver, status, call.s.error, &text))
        return VI_ERROR_INV_PARAMETER; // no text for that status; the buffer is left as it was
    copyText(message, zq7260_ERROR_MESSAGE_BUFLEN, text.toUtf8());
    return VI_SUCCESS;
}

ViStatus zq7260_revision_query(ViSession vi, ViChar driverRevision[zq7260_REVISION_BUFLEN], ViChar *instrumentRevision)
{
    Call call(FnRevisionQuery);
    if (!driverRevision)
        return zq7260_ERROR_NULL_POINTER;
    if (call.failed()) {
        copyText(driverRevision, zq7260_REVISION_BUFLEN, QByteArray());
        copyText(instrumentRevision, zq7260_REVISION_BUFLEN, QByteArray());
        return zq7260_ERROR_SIM_SYSTEM;
    }
    ViStatus status = VI_SUCCESS;
    if (vi != VI_NULL) {
        CardRuntime *card = nullptr;
        if (!call.driverCard(vi, &card, &status))
            return status;
    } else if (systemFault(call.s, FnRevisionQuery, &status)) {
        return status;
    }
    copyText(driverRevision, zq7260_REVISION_BUFLEN, call.s.system.driverRevision.toUtf8());
    // The instrument's own revision needs a session on it; its buffer is taken to be as large.
    copyText(instrumentRevision, zq7260_REVISION_BUFLEN, vi != VI_NULL ? QByteArray(InstrumentRevision) : QByteArray());
    return VI_SUCCESS;
}

ViStatus zq7260_setFEconf(ViSession vi, ViInt16 gain, ViInt16 filter, ViInt16 otd)
{
    return onCard(FnSetFEconf, vi, [&](Call &call, CardRuntime &card) -> ViStatus {
        ViStatus status;
        if (acquiring(call.s, card, &status))
            return status;
        if (gain < 0 || gain > 3)
            return rangeError("gain", gain, 0, 3);
        if (filter < 0 || filter > 3)
            return rangeError("filter", filter, 0, 3);
        if (otd < 0 || otd > 1)
            return rangeError("open-thermocouple detection", otd, 0, 1);
        card.gain = gain;
        card.filter = filter;
        card.otd = otd;
        return VI_SUCCESS;
    });
}

ViStatus zq7260_getFEconf(ViSession vi, ViInt16 *gain, ViInt16 *filter, ViInt16 *otd)
{
    return onCard(FnGetFEconf, vi, [&](Call &, CardRuntime &card) -> ViStatus {
        if (!gain || !filter || !otd)
            return nullPointer(!gain ? "gain" : !filter ? "filter" : "open-thermocouple detection");
        *gain = card.gain;
        *filter = card.filter;
        *otd = card.otd;
        return VI_SUCCESS;
    });
}

ViStatus zq7260_setChanPattern(ViSession vi, ViUInt32 pattern)
{
    return onCard(FnSetChanPattern, vi, [&](Call &call, CardRuntime &card) -> ViStatus {
        ViStatus status;
        if (acquiring(call.s, card, &status))
            return status;
        if (pattern == 0 || (pattern & ~AllChannels))
            return outOfRange(QStringLiteral("channel pattern (0x%1; allowed bits 0 to 25, at least one set)").arg(pattern, 0, 16));
        card.pattern = pattern;
        return VI_SUCCESS;
    });
}

ViStatus zq7260_getChanPattern(ViSession vi, ViUInt32 *pattern)
{
    return onCard(FnGetChanPattern, vi, [&](Call &, CardRuntime &card) -> ViStatus {
        if (!pattern)
            return nullPointer("pattern");
        *pattern = card.pattern;
        return VI_SUCCESS;
    });
}

ViStatus zq7260_setConvTime(ViSession vi, ViReal64 seconds)
{
    return onCard(FnSetConvTime, vi, [&](Call &call, CardRuntime &card) -> ViStatus {
        ViStatus status;
        if (acquiring(call.s, card, &status))
            return status;
        double snapped = 0;
        if (!snapConvTime(seconds, &snapped))
            return outOfRange(QStringLiteral("conversion time (%1 s; allowed 5.12e-05 to 1.671168 s)").arg(seconds));
        card.convTime = snapped;
        return VI_SUCCESS;
    });
}

ViStatus zq7260_getConvTime(ViSession vi, ViReal64 *seconds)
{
    return onCard(FnGetConvTime, vi, [&](Call &, CardRuntime &card) -> ViStatus {
        if (!seconds)
            return nullPointer("seconds");
        *seconds = card.convTime;
        return VI_SUCCESS;
    });
}

ViStatus zq7260_setScanInterval(ViSession vi, ViReal64 seconds)
{
    return onCard(FnSetScanInterval, vi, [&](Call &call, CardRuntime &card) -> ViStatus {
        ViStatus status;
        if (acquiring(call.s, card, &status))
            return status;
        double snapped = 0;
        if (!snapScanInterval(seconds, &snapped))
            return outOfRange(QStringLiteral("scan interval (%1 s; allowed 5.12e-05 to 0.0262144 s)").arg(seconds));
        card.scanInterval = snapped;
        return VI_SUCCESS;
    });
}

ViStatus zq7260_getScanInterval(ViSession vi, ViReal64 *seconds)
{
    return onCard(FnGetScanInterval, vi, [&](Call &, CardRuntime &card) -> ViStatus {
        if (!seconds)
            return nullPointer("seconds");
        *seconds = card.scanInterval;
        return VI_SUCCESS;
    });
}

ViStatus zq7260_setNScans(ViSession vi, ViInt32 scans)
{
    return onCard(FnSetNScans, vi, [&](Call &call, CardRuntime &card) -> ViStatus {
        ViStatus status;
        if (acquiring(call.s, card, &status))
            return status;
        if (scans < 1 || scans > MaxScans)
            return rangeError("number of scans", scans, 1, MaxScans);
        card.nScans = scans;
        return VI_SUCCESS;
    });
}

ViStatus zq7260_setITRI(ViSession vi, ViInt16 source)
{
    return onCard(FnSetITRI, vi, [&](Call &call, CardRuntime &card) -> ViStatus {
        ViStatus status;
        if (acquiring(call.s, card, &status))
            return status;
        if (source < zq7260_ITRI_SRC_INT || source > zq7260_ITRI_SRC_FP)
            return rangeError("input-trigger source", source, zq7260_ITRI_SRC_INT, zq7260_ITRI_SRC_FP);
        card.itri = source;
        return VI_SUCCESS;
    });
}

ViStatus zq7260_getITRI(ViSession vi, ViInt16 *source)
{
    return onCard(FnGetITRI, vi, [&](Call &, CardRuntime &card) -> ViStatus {
        if (!source)
            return nullPointer("source");
        *source = card.itri;
        return VI_SUCCESS;
    });
}

ViStatus zq7260_setOTRI(ViSession vi, ViInt16 line1, ViInt16 line2, ViInt16 line3)
{
    return onCard(FnSetOTRI, vi, [&](Call &, CardRuntime &card) -> ViStatus {
        const ViInt16 lines[3] = {line1, line2, line3};
        static const char *const names[3] = {"output trigger line 1", "output trigger line 2", "output trigger line 3"};
        for (int i = 0; i < 3; ++i) {
            if (lines[i] != zq7260_OFF && lines[i] != zq7260_ON)
                return rangeError(names[i], lines[i], zq7260_OFF, zq7260_ON);
        }
        for (int i = 0; i < 3; ++i)
            card.otri[i] = lines[i];
        return VI_SUCCESS;
    });
}

ViStatus zq7260_pulseITRI(ViSession vi, ViInt16 pulse)
{
    return onCard(FnPulseITRI, vi, [&](Call &, CardRuntime &card) -> ViStatus {
        if (pulse < zq7260_OFF || pulse > zq7260_ITRI_PULSE)
            return rangeError("trigger pulse", pulse, zq7260_OFF, zq7260_ITRI_PULSE);
        if (pulse != zq7260_ITRI_PULSE)
            return VI_SUCCESS; // a level, not an edge: nothing starts
        ++card.pulses;
        // The simulated system has no motherboard or front-panel trigger lines; the pulse stands in
        // for whichever source was chosen.
        if (card.daqState == zq7260_DAQ_WAITING) {
            card.daqState = zq7260_DAQ_RUNNING;
            card.runStartNs = nowNs();
        }
        return VI_SUCCESS;
    });
}

ViStatus zq7260_startDAQ(ViSession vi)
{
    return onCard(FnStartDAQ, vi, [&](Call &call, CardRuntime &card) -> ViStatus {
        ViStatus status;
        if (acquiring(call.s, card, &status))
            return status;
        if (card.pattern == 0 || (card.pattern & ~AllChannels))
            return outOfRange(QStringLiteral("channel pattern (0x%1; allowed bits 0 to 25, at least one set)").arg(card.pattern, 0, 16));
        if (card.nScans < 1 || card.nScans > MaxScans)
            return rangeError("number of scans", card.nScans, 1, MaxScans);
        double interval = 0;
        if (!snapScanInterval(card.scanInterval, &interval))
            return outOfRange(QStringLiteral("scan interval (%1 s)").arg(card.scanInterval));
        const int channels = channelCount(card.pattern);
        const qint64 values = qint64(card.nScans) * channels;
        if (values > card.fifoSize) {
            setDetail(zq7260_ERROR_FIFO_OVERFLOW, QStringLiteral("%1 scans x %2 channels = %3 values, the FIFO holds %4")
                                                      .arg(card.nScans).arg(channels).arg(values).arg(card.fifoSize));
            return zq7260_ERROR_FIFO_OVERFLOW;
        }
        card.started = true;
        card.acqScans = card.nScans;
        card.acqPattern = card.pattern;
        card.acqInterval = interval;
        card.acqGain = card.gain;
        card.acqVref = card.vrefOutput;
        card.acquired = 0;
        card.acqNumber = ++call.s.acquisitions;
        ++card.starts;
        if (card.itri == zq7260_ITRI_SRC_INT) {
            card.daqState = zq7260_DAQ_RUNNING;
            card.runStartNs = nowNs();
        } else {
            card.daqState = zq7260_DAQ_WAITING;
        }
        return VI_SUCCESS;
    });
}

ViStatus zq7260_stopDAQ(ViSession vi)
{
    return onCard(FnStopDAQ, vi, [&](Call &call, CardRuntime &card) -> ViStatus {
        card.stopAcquisition(call.s.system.timeScale);
        return VI_SUCCESS;
    });
}

ViStatus zq7260_calibrate(ViSession vi)
{
    Call call(FnCalibrate);
    if (call.failed())
        return zq7260_ERROR_SIM_SYSTEM;
    CardRuntime *card = nullptr;
    ViStatus status = VI_SUCCESS;
    if (!call.driverCard(vi, &card, &status))
        return status;
    if (acquiring(call.s, *card, &status))
        return status;
    const ViInt16 gain = card->gain, filter = card->filter;
    const double delayMs = 1000.0 * call.s.system.timeScale;
    if (delayMs > 0) {
        card->calibrating = true;
        call.unlock();
        std::this_thread::sleep_for(std::chrono::microseconds(qint64(delayMs * 1000.0)));
        call.relock();
        // The session may have been closed, or the system replaced, meanwhile.
        Session *session = findSession(call.s, vi);
        card = session ? sessionCard(call.s, *session) : nullptr;
        if (!card)
            return VI_ERROR_INV_OBJECT;
        card->calibrating = false;
    }
    ++card->calibrations;
    card->calibratedGain = gain;
    card->calibratedFilter = filter;
    return VI_SUCCESS;
}

ViStatus zq7260_getDAQstatus(ViSession vi, ViInt32 *state, ViInt32 *count, ViInt32 *reserved)
{
    return onCard(FnGetDAQstatus, vi, [&](Call &call, CardRuntime &card) -> ViStatus {
        if (!state || !count)
            return nullPointer(!state ? "state" : "count");
        if (reserved)
            return outOfRange(QStringLiteral("reserved argument (must be null)"));
        card.advance(call.s.system.timeScale, true);
        *state = card.daqState;
        const ViInt32 remaining = card.started ? card.acqScans - card.acquired : 0;
        // The card's counter reads 0x10000 when no scan remains.
        *count = remaining > 0 ? remaining : 65536;
        return VI_SUCCESS;
    });
}

ViStatus zq7260_readAcquisition(ViSession vi, ViInt32 maxScans, ViInt16 grouping, ViReal64 *timeStamps, ViInt32 *scans,
                                ViReal64 *data)
{
    return onCard(FnReadAcquisition, vi, [&](Call &call, CardRuntime &card) -> ViStatus {
        if (!scans || !data)
            return nullPointer(!scans ? "scans" : "data");
        if (timeStamps)
            return outOfRange(QStringLiteral("time stamps (must be null)"));
        if (grouping != zq7260_GROUP_BY_CHANNEL && grouping != zq7260_GROUP_BY_SCAN)
            return rangeError("grouping", grouping, zq7260_GROUP_BY_CHANNEL, zq7260_GROUP_BY_SCAN);
        if (maxScans < -1)
            return rangeError("maximum number of scans", maxScans, -1, MaxScans);
        card.advance(call.s.system.timeScale, false);
        if (!card.started) {
            setDetail(zq7260_ERROR_NOT_STARTED, where(call.s, card));
            return zq7260_ERROR_NOT_STARTED;
        }
        ViInt32 n = qBound(0, card.acquired, card.acqScans);
        if (maxScans >= 0 && maxScans < n)
            n = maxScans;
        int channels[26];
        int count = 0;
        for (int c = 0; c < 26; ++c) {
            if (card.acqPattern & (1u << c))
                channels[count++] = c;
        }
        // The caller sizes its buffer by what it configured: never write more than the scans times
        // the channels set now, even when they were changed after the acquisition.
        const qint64 limit = qint64(qMax(card.nScans, 0)) * channelCount(card.pattern);
        if (count > 0 && qint64(n) * count > limit)
            n = ViInt32(limit / count);
        for (int k = 0; k < count; ++k) {
            for (int j = 0; j < n; ++j) {
                const double v = sampleValue(channels[k], j, card.acqInterval, card.acqGain, card.acqVref, card.acqNumber);
                const qint64 at = grouping == zq7260_GROUP_BY_CHANNEL ? qint64(k) * n + j : qint64(j) * count + k;
                data[at] = v;
            }
        }
        *scans = n;
        return VI_SUCCESS;
    });
}

ViStatus zq7260_getFIFOsize(ViSession vi, ViInt32 *size)
{
    return onCard(FnGetFIFOsize, vi, [&](Call &, CardRuntime &card) -> ViStatus {
        if (!size)
            return nullPointer("size");
        *size = card.fifoSize;
        return VI_SUCCESS;
    });
}

} // extern "C"
