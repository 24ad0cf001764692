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

ViStatus carrierPrepare(zq5500_carrierInfo *self, ViInt32 a, ViInt32 b)
{
    Q_UNUSED(a)
    Q_UNUSED(b)
    Call call(FnCarrierPrepare);
    if (call.failed())
        return zq7260_ERROR_SIM_SYSTEM;
    const auto it = call.s.infos.find(self);
    if (it == call.s.infos.end())
        return VI_ERROR_INV_OBJECT;
    ViStatus status = VI_SUCCESS;
    if (carrierFault(call.s, it->second, FnCarrierPrepare, &status))
        return status;
    return VI_SUCCESS;
}

} // namespace

extern "C" {

ViStatus zq5500_getLibRevision(ViChar revision[zq5500_REVISION_BUFLEN])
{
    Call call(FnGetLibRevision);
    if (!revision)
        return zq5500_ERROR_NULL_POINTER;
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
    if (!session || (session->kind != Session::Resource && session->kind != Session::Driver))
        return VI_ERROR_INV_OBJECT;
    ViStatus status = VI_SUCCESS;
    if (carrierFault(call.s, session->resource, FnGetCarrierInfo, &status))
        return status;
    const ResourceDesc &r = call.s.system.resources[size_t(session->resource)];
    if (!r.isCarrier) {
        setDetail(zq5500_ERROR_NOT_CARRIER, r.descriptor);
        return zq5500_ERROR_NOT_CARRIER;
    }
    // Two allocations, so that a reader that runs past the end of the carrier data runs off the
    // end of its allocation, where memory checkers see it.
    std::unique_ptr<zq5500_carrierData> data(new zq5500_carrierData);
    memset(data.get(), 0, sizeof *data);
    // The slot count is the carrier's real one, even beyond what the record can hold.
    data->slotCount = ViInt32(r.carrier.cardSlots.size());
    data->model = r.carrier.model;
    for (size_t i = 0; i < r.carrier.cardSlots.size() && i < size_t(zq5500_CARRIER_CODES); ++i)
        data->codes[i] = r.carrier.cardSlots[i].code;
    std::unique_ptr<zq5500_carrierInfo> info(new zq5500_carrierInfo);
    memset(info.get(), 0, sizeof *info);
    info->data = data.release();
    info->prepare = &carrierPrepare;
    call.s.infos.emplace(info.get(), session->resource);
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
    const auto it = call.s.infos.find(handle->info);
    if (it == call.s.infos.end())
        return zq5500_ERROR_NOT_ALLOCATED; // freed already, or never handed out
    ViStatus status = VI_SUCCESS;
    if (carrierFault(call.s, it->second, FnFreeCarrierInfo, &status))
        return status;
    delete it->first->data;
    delete it->first;
    call.s.infos.erase(it);
    handle->info = nullptr;
    return VI_SUCCESS;
}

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
        text = QStringLiteral("Unknown status %1 (0x%2)").arg(status).arg(QString::number(quint32(status), 16).toUpper());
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
    if (!(milliseconds >= 0.0 && milliseconds <= 3600000.0))
        return VI_ERROR_INV_PARAMETER;
    const double scaled = milliseconds * call.s.system.timeScale;
    call.unlock();
    if (scaled > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(qint64(scaled * 1000.0)));
    return VI_SUCCESS;
}

} // extern "C"
