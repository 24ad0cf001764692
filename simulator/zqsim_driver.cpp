// The card driver over the simulated system: sessions on a 7260 in a carrier slot, its
// environment, error texts and revision.
#include "zqsim_driver.h"
#include "zqsim_texts.h"

#include <zq5500.h>
#include <zq7260.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>

using namespace zqsim;

namespace zqsim {

// Implements the driver's session calls over the simulated system, with the refusal helpers that
// other driver calls share. Opening goes from descriptor to resource, carrier, slot and card, and
// ends by recording the new session as the card's owner; later calls reach the card through that
// session. Refusals pair a status with a detail, which the error-text call can later draw on.
// Opening gives up the lock while it waits, so whatever it needs from the system is either copied
// before the wait or looked up again after it.
ViStatus outOfRange(const QString &detail)
{
    setDetail(zq7260_ERROR_PARAMETER_RANGE, detail);
    return zq7260_ERROR_PARAMETER_RANGE;
}

ViStatus rangeError(const char *name, long long value, long long min, long long max)
{
    return outOfRange(
        QStringLiteral("%1 (%2; allowed %3 to %4)").arg(QLatin1String(name)).arg(value).arg(min).arg(max));
}

ViStatus nullPointer(const char *name)
{
    setDetail(zq7260_ERROR_NULL_POINTER, QLatin1String(name));
    return zq7260_ERROR_NULL_POINTER;
}

bool acquiring(State &s, CardRuntime &card, ViStatus *status)
{
    // The state is tested only after advance has brought the card up to date, so that an
    // acquisition which has meanwhile ended does not block a setting. *status is written only when
    // the result is true.
    card.advance(s.system.timeScale, false);
    if (card.daqState != zq7260_DAQ_WAITING && card.daqState != zq7260_DAQ_RUNNING && !card.calibrating)
        return false;
    setDetail(zq7260_ERROR_DAQ_RUNNING, card.calibrating ? QStringLiteral("a calibration is under way")
                                                         : QStringLiteral("stop the acquisition first"));
    *status = zq7260_ERROR_DAQ_RUNNING;
    return true;
}

QString where(const State &s, const CardRuntime &card)
{
    return QStringLiteral("FC %1 of %2").arg(card.fc).arg(s.system.resources[size_t(card.resource)].descriptor);
}

} // namespace zqsim

namespace {

const char *const InstrumentRevision = "1.2 (simulated)";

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
        return outOfRange(
            QStringLiteral("reference voltage (%1 V is not one of the card's reference voltages)").arg(volts));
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
    // The structure holds pointers to its own members. It lives on the heap, so moving the
    // unique_ptr keeps them valid; copying the structure or resizing values would not.
    std::unique_ptr<DriverEnv> e(new DriverEnv);
    memset(&e->env, 0, sizeof e->env);
    memset(&e->ifVref, 0, sizeof e->ifVref);
    // The environment handle is the session number: a call through a stale environment then
    // finds no session instead of touching freed memory.
    e->env.head.libEnv = reinterpret_cast<void *>(std::uintptr_t(vi));
    e->env.head.modelVariant = card.variant;
    e->values.assign(card.desc.vref.cbegin(), card.desc.vref.cend());
    e->count = ViInt32(e->values.size());
    // A card without reference voltages keeps the null ifVref left by memset, which tells the
    // caller that there is no such interface.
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
    if (!descriptor || strnlen(descriptor, VI_FIND_BUFLEN) >= VI_FIND_BUFLEN
        || !parseDescriptor(QString::fromLatin1(descriptor)))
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

    // The driver opens the resource first, as over the network: its delay and status come before
    // anything is known of the carrier and its slots.
    const double delayMs = s.system.resources[size_t(resource)].openDelayMs * s.system.timeScale;
    const ViStatus openStatus = s.system.resources[size_t(resource)].openStatus;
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

    const ResourceDesc &r = s.system.resources[size_t(resource)];
    CarrierRuntime *carrier = resourceCarrier(s, resource);
    if (!carrier) {
        setDetail(zq5500_ERROR_NOT_CARRIER, r.descriptor);
        return zq5500_ERROR_NOT_CARRIER;
    }
    if (size_t(fcNumber) > carrier->codes.size()) {
        setDetail(zq7260_ERROR_NO_CARD, QStringLiteral("%1 has no FC %2 (it has %3 slots)")
                                            .arg(r.descriptor)
                                            .arg(fcNumber)
                                            .arg(carrier->codes.size()));
        return zq7260_ERROR_NO_CARD;
    }
    const ViUInt16 code = carrier->codes[size_t(fcNumber) - 1];
    CardRuntime *card = carrier->card(fcNumber);
    if (code != Code7260 || !card) {
        const QString slot = QStringLiteral("FC %1 of %2").arg(fcNumber).arg(r.descriptor);
        setDetail(zq7260_ERROR_NO_CARD, code == 0 ? QStringLiteral("%1 is empty").arg(slot)
                                                  : QStringLiteral("%1 holds a card of another model (code 0x%2)")
                                                        .arg(slot)
                                                        .arg(code, 4, 16, QLatin1Char('0')));
        return zq7260_ERROR_NO_CARD;
    }
    ViStatus status = VI_SUCCESS;
    if (cardFault(card, FnInit, &status))
        return status;
    if (card->owner) {
        // Whichever descriptor it was opened through: one carrier, one card, one session.
        setDetail(zq7260_ERROR_CARD_BUSY, QStringLiteral("FC %1 of %2").arg(fcNumber).arg(r.descriptor));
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
    // Returns without nullPointer, which would set a new detail while the caller is asking about
    // an earlier error.
    if (!message)
        return zq7260_ERROR_NULL_POINTER;
    ViStatus fault = VI_SUCCESS;
    // VI_NULL is allowed, for instance to get the text of a failed open. Only a fault set for the
    // whole system can then refuse the call.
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
        // Both buffers get an empty text, so a caller that ignores the status does not print
        // uninitialised memory.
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

} // extern "C"
