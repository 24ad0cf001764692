#include "zqsim_texts.h"

#include "zqsim_state.h"

#include <zq5500.h>
#include <zq7260.h>

namespace zqsim {

namespace {

struct Text
{
    ViStatus status;
    const char *text;
};

const Text VisaTexts[] = {
    {VI_SUCCESS, "Operation completed successfully."},
    {VI_ERROR_SYSTEM_ERROR, "VISA system error: the VISA library failed for a reason it could not identify."},
    {VI_ERROR_INV_OBJECT,
     "Invalid session: the session or object reference is not open (never opened, or already closed)."},
    {VI_ERROR_RSRC_LOCKED, "The resource is locked by another session, which keeps this one from accessing it."},
    {VI_ERROR_INV_EXPR, "Invalid search expression."},
    {VI_ERROR_RSRC_NFOUND, "Resource not found: no resource of the system matches."},
    {VI_ERROR_INV_RSRC_NAME, "Invalid resource descriptor: the text is not a VISA resource name."},
    {VI_ERROR_INV_ACC_MODE, "Invalid access mode."},
    {VI_ERROR_TMO, "Timeout: the operation did not complete in time."},
    {VI_ERROR_NSUP_ATTR, "The attribute is not supported by this resource."},
    {VI_ERROR_ALLOC, "Not enough memory (or system resources) to complete the operation."},
    {VI_ERROR_NSUP_OPER, "The operation is not supported by this session."},
    {VI_ERROR_RSRC_BUSY, "The resource is busy and cannot take this request now; try again later."},
    {VI_ERROR_INV_PARAMETER, "Invalid parameter: an argument of the call is not valid."},
    {VI_ERROR_LIBRARY_NFOUND, "A library that VISA needs could not be found or loaded."},
    {VI_ERROR_CONN_LOST, "The connection to the resource was lost."},
    {VI_SUCCESS_MAX_CNT, "Completed: the requested number of bytes was transferred, more may be available."},
    {VI_WARN_NSUP_ATTR_STATE, "Completed, but the attribute state is not supported by this resource."},
    {VI_WARN_NULL_OBJECT, "Completed: the object reference is VI_NULL, so there was nothing to close."},
};

const Text DriverTexts[] = {
    {zq7260_ERROR_PARAMETER_RANGE, "Parameter out of range"},
    {zq7260_ERROR_NO_CARD, "No Zentrix 7260 function card in that slot"},
    {zq7260_ERROR_CARD_BUSY, "The function card is in use by another session"},
    {zq7260_ERROR_NOT_STARTED, "No acquisition was started on the function card"},
    {zq7260_ERROR_FIFO_OVERFLOW,
     "The acquisition does not fit the FIFO: scans times selected channels exceed its size"},
    {zq7260_ERROR_DAQ_RUNNING, "Not allowed while an acquisition is running"},
    {zq7260_ERROR_SIM_SYSTEM, "The simulated system is unusable"},
    {zq7260_ERROR_NULL_POINTER, "A required pointer argument is null"},
    {zq7260_WARN_VALUE_ADJUSTED, "The value was moved onto the card's grid"},
};

const Text LibraryTexts[] = {
    {zq5500_ERROR_NOT_CARRIER, "The resource is not a carrier of the card family"},
    {zq5500_ERROR_NULL_POINTER, "A required pointer argument is null"},
    {zq5500_ERROR_NOT_ALLOCATED, "The carrier-information handle holds nothing to release"},
    {zq5500_ERROR_UNKNOWN_STATUS, "No text is known for the status"},
};

struct Name
{
    const char *name;
    ViStatus status;
};

#define ZQSIM_STATUS(name) \
    { \
#name, name \
    }
const Name StatusNames[] = {
    ZQSIM_STATUS(VI_SUCCESS),
    ZQSIM_STATUS(VI_SUCCESS_MAX_CNT),
    ZQSIM_STATUS(VI_WARN_NSUP_ATTR_STATE),
    ZQSIM_STATUS(VI_WARN_NULL_OBJECT),
    ZQSIM_STATUS(VI_ERROR_SYSTEM_ERROR),
    ZQSIM_STATUS(VI_ERROR_INV_OBJECT),
    ZQSIM_STATUS(VI_ERROR_RSRC_LOCKED),
    ZQSIM_STATUS(VI_ERROR_INV_EXPR),
    ZQSIM_STATUS(VI_ERROR_RSRC_NFOUND),
    ZQSIM_STATUS(VI_ERROR_INV_RSRC_NAME),
    ZQSIM_STATUS(VI_ERROR_INV_ACC_MODE),
    ZQSIM_STATUS(VI_ERROR_TMO),
    ZQSIM_STATUS(VI_ERROR_NSUP_ATTR),
    ZQSIM_STATUS(VI_ERROR_ALLOC),
    ZQSIM_STATUS(VI_ERROR_NSUP_OPER),
    ZQSIM_STATUS(VI_ERROR_RSRC_BUSY),
    ZQSIM_STATUS(VI_ERROR_INV_PARAMETER),
    ZQSIM_STATUS(VI_ERROR_LIBRARY_NFOUND),
    ZQSIM_STATUS(VI_ERROR_CONN_LOST),
    ZQSIM_STATUS(zq7260_ERROR_PARAMETER_RANGE),
    ZQSIM_STATUS(zq7260_ERROR_NO_CARD),
    ZQSIM_STATUS(zq7260_ERROR_CARD_BUSY),
    ZQSIM_STATUS(zq7260_ERROR_NOT_STARTED),
    ZQSIM_STATUS(zq7260_ERROR_FIFO_OVERFLOW),
    ZQSIM_STATUS(zq7260_ERROR_DAQ_RUNNING),
    ZQSIM_STATUS(zq7260_ERROR_SIM_SYSTEM),
    ZQSIM_STATUS(zq7260_ERROR_NULL_POINTER),
    ZQSIM_STATUS(zq7260_WARN_VALUE_ADJUSTED),
    ZQSIM_STATUS(zq5500_ERROR_NOT_CARRIER),
    ZQSIM_STATUS(zq5500_ERROR_NULL_POINTER),
    ZQSIM_STATUS(zq5500_ERROR_NOT_ALLOCATED),
    ZQSIM_STATUS(zq5500_ERROR_UNKNOWN_STATUS),
};
#undef ZQSIM_STATUS

template<size_t N>
const char *lookUp(const Text (&table)[N], ViStatus status)
{
    for (const Text &t : table) {
        if (t.status == status)
            return t.text;
    }
    return nullptr;
}

} // namespace

bool statusByName(const QString &name, ViStatus *status)
{
    for (const Name &n : StatusNames) {
        if (name == QLatin1String(n.name)) {
            *status = n.status;
            return true;
        }
    }
    return false;
}

bool statusText(TextOwner owner, ViStatus status, const QString &systemError, QString *text)
{
    const char *base = lookUp(VisaTexts, status);
    if (!base && owner == TextOwner::Driver)
        base = lookUp(DriverTexts, status);
    // The library answers for its own statuses and borrows a single row from the driver's table;
    // other statuses found only among the driver's end with false here.
    if (!base && owner == TextOwner::Library) {
        base = lookUp(LibraryTexts, status);
        // The simulated system's failure reaches the panel through either operation.
        if (!base && status == zq7260_ERROR_SIM_SYSTEM)
            base = lookUp(DriverTexts, status);
    }
    if (!base)
        return false;
    *text = QLatin1String(base);
    QString detail = status == zq7260_ERROR_SIM_SYSTEM ? systemError : detailFor(status);
    if (!detail.isEmpty()) {
        // A closing full stop would stand in front of the colon, so it goes first. "The operation
        // is not supported by this session." with the detail "X" becomes "The operation is not
        // supported by this session: X". Driver and library texts have no full stop and lose
        // nothing.
        if (text->endsWith(QLatin1Char('.')))
            text->chop(1);
        *text += QLatin1String(": ") + detail;
    }
    return true;
}

} // namespace zqsim
