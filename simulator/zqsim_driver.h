// What the driver's functions share: the checks every call on a card makes, and the details they
// leave for the error texts.
#ifndef SIMULATOR_ZQSIM_DRIVER_H
#define SIMULATOR_ZQSIM_DRIVER_H

#include "zqsim_state.h"

#include <zq7260.h>

namespace zqsim {

// Refuses with zq7260_ERROR_PARAMETER_RANGE; the detail names the parameter.
ViStatus outOfRange(const QString &detail);
ViStatus rangeError(const char *name, long long value, long long min, long long max);
ViStatus nullPointer(const char *name);
// Settings that shape an acquisition cannot change while one is under way: true, with the status
// to return, while the card waits, runs or calibrates.
bool acquiring(State &s, CardRuntime &card, ViStatus *status);
// "FC 2 of VXI0::3::INSTR"
QString where(const State &s, const CardRuntime &card);

// Runs work(call, card) for the card of a driver session, after the checks every such call makes.
template<typename Work>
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

// onCard for the settings that shape an acquisition: refused while the card acquires.
template<typename Work>
ViStatus onIdleCard(Function fn, ViSession vi, Work &&work)
{
    return onCard(fn, vi, [&](Call &call, CardRuntime &card) -> ViStatus {
        ViStatus status = VI_SUCCESS;
        if (acquiring(call.s, card, &status))
            return status;
        return work(call, card);
    });
}

} // namespace zqsim

#endif // SIMULATOR_ZQSIM_DRIVER_H
