// The VISA functions over the simulated system: resource managers, the resource search, resource
// sessions with their open delays and statuses, and the attributes of a session.
#include "zqsim_state.h"

#include <visa.h>
#include <zq7260.h>

#include <QRegularExpression>

#include <chrono>
#include <cstring>
#include <thread>

using namespace zqsim;

namespace {

// A fault for a call on a session, taken from where the session belongs.
bool sessionFault(State &s, const Session &session, Function fn, ViStatus *status)
{
    // A driver session is judged by its card and a resource session by its resource's carrier.
    // Managers and find lists belong to neither, so they break out of the switch to the
    // system-wide check.
    switch (session.kind) {
    case Session::Driver:
        return cardFault(sessionCard(s, session), fn, status);
    case Session::Resource:
        return carrierFault(s, session.resource, fn, status);
    case Session::Manager:
    case Session::FindList:
        break;
    }
    return systemFault(s, fn, status);
}

// The caller's buffer must hold VI_FIND_BUFLEN bytes, the bound given to the copy. When the
// attribute is absent the buffer is left untouched.
ViStatus writeText(void *attrState, bool present, const QString &text)
{
    if (!present)
        return VI_ERROR_NSUP_ATTR;
    copyText(static_cast<char *>(attrState), VI_FIND_BUFLEN, text.toUtf8());
    return VI_SUCCESS;
}

} // namespace

extern "C" {

// The handle is set to VI_NULL before the first check that can fail on the state of the system, so
// a caller that ignores the status is left with a null session and not with an old value.
ViStatus viOpenDefaultRM(ViSession *defaultRM)
{
    Call call(FnViOpenDefaultRM);
    if (!defaultRM)
        return VI_ERROR_INV_PARAMETER;
    *defaultRM = VI_NULL;
    if (call.failed())
        return zq7260_ERROR_SIM_SYSTEM;
    ViStatus status = VI_SUCCESS;
    if (systemFault(call.s, FnViOpenDefaultRM, &status))
        return status;
    std::unique_ptr<Session> session(new Session);
    session->kind = Session::Manager;
    *defaultRM = addSession(call.s, std::move(session));
    return VI_SUCCESS;
}

// The whole search runs here: the first match goes to desc and the rest are queued in a find-list
// session for viFindNext. Matches keep the order of the system's resource list.
ViStatus viFindRsrc(ViSession rm, ViConstString expr, ViFindList *findList, ViUInt32 *retCnt,
                    ViChar desc[VI_FIND_BUFLEN])
{
    Call call(FnViFindRsrc);
    // Both outputs are optional and are cleared ahead of the failure returns below.
    if (findList)
        *findList = VI_NULL;
    if (retCnt)
        *retCnt = 0;
    if (call.failed())
        return zq7260_ERROR_SIM_SYSTEM;
    Session *manager = findSession(call.s, rm);
    if (!manager || manager->kind != Session::Manager)
        return VI_ERROR_INV_OBJECT;
    ViStatus status = VI_SUCCESS;
    if (systemFault(call.s, FnViFindRsrc, &status))
        return status;
    if (!desc)
        return VI_ERROR_INV_PARAMETER;
    // The bounded length check keeps an unterminated string from being read past VI_FIND_BUFLEN
    // bytes. The longest expression accepted has VI_FIND_BUFLEN - 1 characters.
    if (!expr || strnlen(expr, VI_FIND_BUFLEN) >= VI_FIND_BUFLEN)
        return VI_ERROR_INV_EXPR;
    const QString expression = QString::fromLatin1(expr);
    QRegularExpression matcher;
    if (!compileExpression(expression, &matcher)) {
        setDetail(VI_ERROR_INV_EXPR, QStringLiteral("\"%1\"").arg(expression));
        return VI_ERROR_INV_EXPR;
    }
    QStringList found;
    for (const ResourceDesc &r : call.s.system.resources) {
        if (matcher.match(r.descriptor).hasMatch())
            found << r.descriptor;
    }
    if (found.isEmpty()) {
        setDetail(VI_ERROR_RSRC_NFOUND, QStringLiteral("nothing matches \"%1\"").arg(expression));
        return VI_ERROR_RSRC_NFOUND;
    }
    copyText(desc, VI_FIND_BUFLEN, found.takeFirst().toLatin1());
    // The first match has already been taken out of found, so it is added back: with three matches
    // two remain and the count is 3.
    if (retCnt)
        *retCnt = ViUInt32(found.size() + 1);
    // A list is made even for a single match. Its queue is then empty, and the first viFindNext on
    // it answers VI_ERROR_RSRC_NFOUND.
    if (findList) {
        std::unique_ptr<Session> list(new Session);
        list->kind = Session::FindList;
        list->manager = rm;
        list->pending = found;
        *findList = addSession(call.s, std::move(list));
    }
    return VI_SUCCESS;
}

// Each successful call removes one descriptor from the list's queue. The fault and null checks
// come before the removal, so a failed call loses no entry.
ViStatus viFindNext(ViFindList findList, ViChar desc[VI_FIND_BUFLEN])
{
    Call call(FnViFindNext);
    if (call.failed())
        return zq7260_ERROR_SIM_SYSTEM;
    Session *list = findSession(call.s, findList);
    if (!list || list->kind != Session::FindList)
        return VI_ERROR_INV_OBJECT;
    ViStatus status = VI_SUCCESS;
    if (systemFault(call.s, FnViFindNext, &status))
        return status;
    if (!desc)
        return VI_ERROR_INV_PARAMETER;
    if (list->pending.isEmpty())
        return VI_ERROR_RSRC_NFOUND;
    copyText(desc, VI_FIND_BUFLEN, list->pending.takeFirst().toLatin1());
    return VI_SUCCESS;
}

// The open is done in three steps: checks under the lock, the delay without it, then a second
// round of checks, because the system and the manager may both have changed during the wait.
ViStatus viOpen(ViSession rm, ViConstRsrc name, ViAccessMode mode, ViUInt32 timeout, ViSession *vi)
{
    Q_UNUSED(timeout) // only lock waits use it, and nothing is ever locked here
    Call call(FnViOpen);
    if (!vi)
        return VI_ERROR_INV_PARAMETER;
    *vi = VI_NULL;
    if (call.failed())
        return zq7260_ERROR_SIM_SYSTEM;
    Session *manager = findSession(call.s, rm);
    if (!manager || manager->kind != Session::Manager)
        return VI_ERROR_INV_OBJECT;
    if (!name || strnlen(name, VI_FIND_BUFLEN) >= VI_FIND_BUFLEN || !parseDescriptor(QString::fromLatin1(name)))
        return VI_ERROR_INV_RSRC_NAME;
    // Only the three lowest bits are accepted: mode 5 passes, mode 8 is refused.
    if (mode & ~ViAccessMode(7))
        return VI_ERROR_INV_ACC_MODE;
    const QString descriptor = QString::fromLatin1(name);
    const int resource = findResource(call.s, descriptor);
    if (resource < 0) {
        setDetail(VI_ERROR_RSRC_NFOUND, QStringLiteral("%1 is not in the simulated system").arg(descriptor));
        return VI_ERROR_RSRC_NFOUND;
    }
    ViStatus status = VI_SUCCESS;
    // A carrier fault is returned before the delay and before this open is counted as active.
    if (carrierFault(call.s, resource, FnViOpen, &status))
        return status;

    // r is not to be used after the wait, since replacing the system can invalidate it. What is
    // needed later is copied first: the delay, the status and the generation.
    const ResourceDesc &r = call.s.system.resources[size_t(resource)];
    const double delayMs = r.openDelayMs * call.s.system.timeScale;
    const ViStatus openStatus = r.openStatus;
    const quint64 generation = call.s.generation;
    // The lock is not held while the open waits, so that opens of many resources overlap.
    ++call.s.activeOpens;
    // Keeps the highest number of opens under way at once; an open without a delay counts too.
    call.s.maxOpens = qMax(call.s.maxOpens, call.s.activeOpens);
    if (delayMs > 0) {
        call.unlock();
        // Milliseconds become whole microseconds: a delay of 25 ms at a time scale of 0.1 gives
        // 2.5 ms, a sleep of 2500 microseconds.
        std::this_thread::sleep_for(std::chrono::microseconds(qint64(delayMs * 1000.0)));
        call.relock();
    }
    // Counted down before the checks below, so that their early returns do not leave this open
    // counted.
    --call.s.activeOpens;
    if (call.s.generation != generation)
        return VI_ERROR_RSRC_NFOUND; // the system was replaced meanwhile
    // Only negative statuses are errors, and they are reported after the delay. A warning, which
    // is positive, still yields a session and is returned along with it.
    if (openStatus < 0)
        return openStatus;
    // The pointer found before the wait may be stale, so the manager is looked up again by its
    // handle.
    manager = findSession(call.s, rm);
    if (!manager || manager->kind != Session::Manager)
        return VI_ERROR_INV_OBJECT; // the manager was closed meanwhile
    std::unique_ptr<Session> session(new Session);
    session->kind = Session::Resource;
    session->manager = rm;
    session->resource = resource;
    *vi = addSession(call.s, std::move(session));
    return openStatus;
}

ViStatus viClose(ViObject object)
{
    Call call(FnViClose);
    if (call.failed())
        return zq7260_ERROR_SIM_SYSTEM;
    if (object == VI_NULL)
        return VI_WARN_NULL_OBJECT; // as the standard has it: nothing to close
    Session *session = findSession(call.s, object);
    if (!session)
        return VI_ERROR_INV_OBJECT;
    ViStatus status = VI_SUCCESS;
    // A fault returns before closeSession, so the session stays open and its handle can be closed
    // again later.
    if (sessionFault(call.s, *session, FnViClose, &status))
        return status;
    closeSession(call.s, object);
    return VI_SUCCESS;
}

// Numeric values are copied at the exact size of their VISA type, so attrState must point to a
// variable of that type; memcpy asks nothing of its alignment.
ViStatus viGetAttribute(ViObject object, ViAttr attribute, void *attrState)
{
    Call call(FnViGetAttribute);
    if (call.failed())
        return zq7260_ERROR_SIM_SYSTEM;
    Session *session = findSession(call.s, object);
    if (!session)
        return VI_ERROR_INV_OBJECT;
    ViStatus status = VI_SUCCESS;
    if (sessionFault(call.s, *session, FnViGetAttribute, &status))
        return status;
    if (!attrState)
        return VI_ERROR_INV_PARAMETER;
    // This must come before the lookup below: managers and find lists are given no resource index
    // here.
    if (session->kind != Session::Resource && session->kind != Session::Driver)
        return VI_ERROR_NSUP_ATTR;
    const ResourceDesc &r = call.s.system.resources[size_t(session->resource)];
    switch (attribute) {
    case VI_ATTR_USER_DATA: {
        void *data = session->env ? &session->env->env : nullptr;
        memcpy(attrState, &data, sizeof data);
        return VI_SUCCESS;
    }
    case VI_ATTR_RSRC_NAME:
        return writeText(attrState, true, r.descriptor);
    case VI_ATTR_INTF_TYPE: {
        const ViUInt16 type = r.parsed.interfaceType;
        memcpy(attrState, &type, sizeof type);
        return VI_SUCCESS;
    }
    case VI_ATTR_INTF_NUM: {
        const ViUInt16 board = ViUInt16(r.parsed.board);
        memcpy(attrState, &board, sizeof board);
        return VI_SUCCESS;
    }
    case VI_ATTR_SLOT: {
        // A VXI instrument always has the attribute: -1 when its slot is not known, as VISA
        // answers.
        const bool vxi = (r.parsed.interfaceType == VI_INTF_VXI || r.parsed.interfaceType == VI_INTF_GPIB_VXI)
                         && r.parsed.resourceClass == QLatin1String("INSTR");
        // An unreadable slot wins over a known one. With no slot known, a VXI INSTR resource
        // answers -1 and other resources answer VI_ERROR_NSUP_ATTR.
        if (r.slotUnreadable || (!r.hasSlot && !vxi))
            return VI_ERROR_NSUP_ATTR;
        const ViInt16 slot = r.hasSlot ? r.slot : ViInt16(-1);
        memcpy(attrState, &slot, sizeof slot);
        return VI_SUCCESS;
    }
    case VI_ATTR_TCPIP_ADDR:
        return writeText(attrState, r.hasAddress, r.address);
    case VI_ATTR_TCPIP_HOSTNAME:
        return writeText(attrState, r.hasHostname, r.hostname);
    // A device name set on the resource takes precedence over the one in the descriptor, and the
    // unreadable flag hides both.
    case VI_ATTR_TCPIP_DEVICE_NAME:
        // A LAN instrument's descriptor names its device ("inst0" when it is left out).
        return writeText(attrState, !r.deviceNameUnreadable && (r.hasDeviceName || !r.parsed.device.isEmpty()),
                         r.hasDeviceName ? r.deviceName : r.parsed.device);
    default:
        return VI_ERROR_NSUP_ATTR;
    }
}

} // extern "C"
