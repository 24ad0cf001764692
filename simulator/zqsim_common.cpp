// The common library over the simulated system: carrier information, error texts, revision and
// delay.
#include "zqsim_state.h"
#include "zqsim_texts.h"

#include <zq5500.h>
#include <zq7260.h>
#include <zq_records.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

using namespace zqsim;

namespace {

QString descriptorOf(const State &s, int resource)
{
    return s.system.resources[size_t(resource)].descriptor;
}

// The caller's side of the handle record: zeroed fields and the manager the resource was opened
// with. Empty when it holds.
QString handleFault(State &s, const zq5500_carrierHandle &handle, ViSession manager)
{
    // The fields are tested in byte order and the first one that isn't 0 is reported: with bytes 8
    // and 20 both set, the text names byte 8 and its value.
    if (handle.field8 != 0 || handle.field16 != 0 || handle.field20 != 0) {
        const int at = handle.field8 != 0 ? 8 : handle.field16 != 0 ? 16 : 20;
        const quint32 value = at == 8 ? handle.field8 : at == 16 ? handle.field16 : handle.field20;
        return QStringLiteral("the handle's field at byte %1 is %2, not 0").arg(at).arg(value);
    }
    // A session opened through a known manager accepts that manager alone. With VI_NULL there is
    // nothing to compare with, so the handle may name whichever session findSession knows as a
    // Manager.
    if (manager != VI_NULL ? handle.rm != manager
                           : !findSession(s, handle.rm) || findSession(s, handle.rm)->kind != Session::Manager)
        return QStringLiteral("the handle names session %1, not the resource manager the resource was opened with")
            .arg(handle.rm);
    return QString();
}

// Reached through the prepare pointer that zq5500_getCarrierInfo stores in the record. self is
// used only as a key into infos, not dereferenced, so a pointer that isn't registered there yields
// VI_ERROR_INV_OBJECT. It succeeds once per record, with the arguments (0, 1), while the
// resource's session is open.
ViStatus carrierPrepare(zq5500_carrierInfo *self, ViInt32 a, ViInt32 b)
{
    Call call(FnCarrierPrepare);
    if (call.failed())
        return zq7260_ERROR_SIM_SYSTEM;
    const auto it = call.s.infos.find(self);
    if (it == call.s.infos.end())
        return VI_ERROR_INV_OBJECT;
    InfoRecord &record = it->second;
    const QString name = QStringLiteral("the carrier operation of %1").arg(descriptorOf(call.s, record.resource));
    if (a != 0 || b != 1)
        return breach(call.s, QStringLiteral("%1 was called with (%2, %3), not (0, 1)").arg(name).arg(a).arg(b));
    if (record.prepared)
        return breach(call.s, QStringLiteral("%1 was called a second time").arg(name));
    if (record.sessionClosed)
        return breach(call.s, QStringLiteral("%1 was called after the resource's session was closed").arg(name));
    ViStatus status = VI_SUCCESS;
    if (carrierFault(call.s, record.resource, FnCarrierPrepare, &status))
        return status;
    // Set only after carrierFault has let the call through: a call that ended with its status
    // leaves prepared false, so the next one isn't refused as a second call.
    record.prepared = true;
    return VI_SUCCESS;
}

} // namespace

extern "C" {

ViStatus zq5500_getLibRevision(ViChar revision[zq5500_REVISION_BUFLEN])
{
    Call call(FnGetLibRevision);
    if (!revision)
        return zq5500_ERROR_NULL_POINTER;
    // The null check has to come first, because this branch writes to the buffer as well. When
    // systemFault ends the call further down, the buffer is left as the caller passed it.
    if (call.failed()) {
        copyText(revision, zq5500_REVISION_BUFLEN, QByteArray());
        return zq7260_ERROR_SIM_SYSTEM;
    }
    ViStatus status = VI_SUCCESS;
    if (systemFault(call.s, FnGetLibRevision, &status))
        return status;
    copyText(revision, zq5500_REVISION_BUFLEN, call.s.system.libRevision.toUtf8());
    return VI_SUCCESS;
}

ViStatus zq5500_getCarrierInfo(ViSession rsrc, struct zq5500_carrierHandle *handle)
{
    Call call(FnGetCarrierInfo);
    if (!handle)
        return zq5500_ERROR_NULL_POINTER;
    if (call.failed())
        return zq7260_ERROR_SIM_SYSTEM;
    Session *session = findSession(call.s, rsrc);
    // Both resource and driver sessions lead to a carrier through their resource index; a manager
    // session has none to offer and is refused like an unknown one.
    if (!session || (session->kind != Session::Resource && session->kind != Session::Driver))
        return VI_ERROR_INV_OBJECT;
    const QString name = QStringLiteral("zq5500_getCarrierInfo on %1").arg(descriptorOf(call.s, session->resource));
    // The caller must clear info before the first call. zq5500_freeCarrierInfo clears it again on
    // success, so one handle can serve several get and free rounds.
    if (handle->info)
        return breach(call.s,
                      QStringLiteral("%1: the handle still holds carrier information (free it first)").arg(name));
    const QString fault = handleFault(call.s, *handle, session->manager);
    if (!fault.isEmpty())
        return breach(call.s, QStringLiteral("%1: %2").arg(name, fault));
    ViStatus status = VI_SUCCESS;
    if (carrierFault(call.s, session->resource, FnGetCarrierInfo, &status))
        return status;
    const CarrierRuntime *carrier = resourceCarrier(call.s, session->resource);
    if (!carrier) {
        setDetail(zq5500_ERROR_NOT_CARRIER, descriptorOf(call.s, session->resource));
        return zq5500_ERROR_NOT_CARRIER;
    }
    // Two allocations, so that a reader that runs past the end of the carrier data runs off the
    // end of its allocation, where memory checkers see it.
    std::unique_ptr<zq5500_carrierData> data(new zq5500_carrierData);
    // Zeroed first, so that the codes past the carrier's last slot read 0 when it has fewer than
    // zq5500_CARRIER_CODES.
    memset(data.get(), 0, sizeof *data);
    // The slot count is the carrier's real one, even beyond what the record can hold.
    data->slotCount = ViInt32(carrier->codes.size());
    data->model = carrier->model;
    for (size_t i = 0; i < carrier->codes.size() && i < size_t(zq5500_CARRIER_CODES); ++i)
        data->codes[i] = carrier->codes[i];
    std::unique_ptr<zq5500_carrierInfo> info(new zq5500_carrierInfo);
    memset(info.get(), 0, sizeof *info);
    info->data = data.release();
    info->prepare = &carrierPrepare;
    // The record ties the info's address to its resource, session and manager. handle->rm is kept
    // rather than session->manager, which may be VI_NULL, so the free is held to the very manager
    // named here.
    InfoRecord record;
    record.resource = session->resource;
    record.session = rsrc;
    record.manager = handle->rm;
    call.s.infos.emplace(info.get(), record);
    // From here the caller's handle is what refers to both allocations; they live until
    // zq5500_freeCarrierInfo deletes them.
    handle->info = info.release();
    return VI_SUCCESS;
}

ViStatus zq5500_freeCarrierInfo(struct zq5500_carrierHandle *handle)
{
    Call call(FnFreeCarrierInfo);
    if (!handle)
        return zq5500_ERROR_NULL_POINTER;
    if (call.failed())
        return zq7260_ERROR_SIM_SYSTEM;
    if (!handle->info)
        return zq5500_ERROR_NOT_ALLOCATED;
    // Looked up by address before anything behind the pointer is read, so a stale copy of a handle
    // isn't followed into freed memory.
    const auto it = call.s.infos.find(handle->info);
    if (it == call.s.infos.end())
        return zq5500_ERROR_NOT_ALLOCATED; // freed already, or never handed out
    const InfoRecord &record = it->second;
    const QString name = QStringLiteral("zq5500_freeCarrierInfo of %1").arg(descriptorOf(call.s, record.resource));
    const QString fault = handleFault(call.s, *handle, record.manager);
    if (!fault.isEmpty())
        return breach(call.s, QStringLiteral("%1: %2").arg(name, fault));
    // The information has to be freed before its session is closed. In the wrong order the call
    // ends here, with the record still in infos and handle->info still set.
    if (record.sessionClosed)
        return breach(call.s, QStringLiteral("%1: the resource's session was closed first").arg(name));
    ViStatus status = VI_SUCCESS;
    if (carrierFault(call.s, record.resource, FnFreeCarrierInfo, &status))
        return status;
    // The order matters: data is reached through the info, and the info through the map entry, so
    // the entry goes last. record refers into that entry and must not be used after the erase.
    // Clearing handle->info makes a repeated free return zq5500_ERROR_NOT_ALLOCATED.
    delete it->first->data;
    delete it->first;
    call.s.infos.erase(it);
    handle->info = nullptr;
    return VI_SUCCESS;
}

// Unlike the other calls, this one doesn't stop at call.failed(): it hands the system's error to
// statusText, so a status can still be turned into text when the system could not be used. For a
// status without a text, the buffer is filled and zq5500_ERROR_UNKNOWN_STATUS returned; if -1 had
// none, it would read "Unknown status -1 (0xFFFFFFFF)".
ViStatus zq5500_errorMessage(ViStatus status, ViChar message[zq5500_ERROR_MESSAGE_BUFLEN])
{
    Call call(FnLibErrorMessage);
    if (!message)
        return zq5500_ERROR_NULL_POINTER;
    ViStatus fault = VI_SUCCESS;
    if (systemFault(call.s, FnLibErrorMessage, &fault))
        return fault;
    QString text;
    if (!statusText(TextOwner::Library, status, call.s.error, &text)) {
        // Still a text the user can act on, with the number to look up.
        text =
            QStringLiteral("Unknown status %1 (0x%2)").arg(status).arg(QString::number(quint32(status), 16).toUpper());
        copyText(message, zq5500_ERROR_MESSAGE_BUFLEN, text.toUtf8());
        return zq5500_ERROR_UNKNOWN_STATUS;
    }
    copyText(message, zq5500_ERROR_MESSAGE_BUFLEN, text.toUtf8());
    return VI_SUCCESS;
}

ViStatus zq5500_delay(ViReal64 milliseconds)
{
    Call call(FnDelay);
    if (call.failed())
        return zq7260_ERROR_SIM_SYSTEM;
    ViStatus status = VI_SUCCESS;
    if (systemFault(call.s, FnDelay, &status))
        return status;
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
    // upper limit is one hour.
    if (!(milliseconds >= 0.0 && milliseconds <= 3600000.0))
        return VI_ERROR_INV_PARAMETER;
    // The scale is read before unlock, while the shared state is still held; sleeping after it
    // keeps a long delay from holding up other calls. For example, 250 ms at a scale of 0.1
    // becomes 25, a sleep of 25000 microseconds, and a scale of 0 returns at once.
    const double scaled = milliseconds * call.s.system.timeScale;
    call.unlock();
    if (scaled > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(qint64(scaled * 1000.0)));
    return VI_SUCCESS;
}

} // extern "C"
