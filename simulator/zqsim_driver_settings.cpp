// The simulated 7260's settings: front end, channels, timing grids, number of scans and triggers.
#include "zqsim_card.h"
#include "zqsim_driver.h"

#include <zq7260.h>

using namespace zqsim;

extern "C" {

// Keeps the simulated card's settings for the driver's C interface: a setter checks its arguments
// and stores them in the CardRuntime of the session, a getter copies them back out. Each function
// passes its function number, the session and a lambda to onIdleCard() or onCard(), which supply
// the card the lambda works on. Setters go through onIdleCard(), except zq7260_setOTRI(), which
// goes through onCard() as the getters do. A refused argument returns before anything is stored,
// so the card keeps its earlier settings.
ViStatus zq7260_setFEconf(ViSession vi, ViInt16 gain, ViInt16 filter, ViInt16 otd)
{
    return onIdleCard(FnSetFEconf, vi, [&](Call &, CardRuntime &card) -> ViStatus {
        if (gain < 0 || gain > 3)
            return rangeError("gain", gain, 0, 3);
        if (filter < 0 || filter > 3)
            return rangeError("filter", filter, 0, 3);
        if (otd < 0 || otd > 1)
            return rangeError("open-thermocouple detection", otd, 0, 1);
        // Stored only once all three have passed: with gain 2 and filter 5 the call fails on the
        // filter, and the card's gain is not changed.
        card.gain = gain;
        card.filter = filter;
        card.otd = otd;
        return VI_SUCCESS;
    });
}

ViStatus zq7260_getFEconf(ViSession vi, ViInt16 *gain, ViInt16 *filter, ViInt16 *otd)
{
    return onCard(FnGetFEconf, vi, [&](Call &, CardRuntime &card) -> ViStatus {
        // The pointers are tested before the first write, so a failed call fills none of them. The
        // error names the first null one in argument order.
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
    return onIdleCard(FnSetChanPattern, vi, [&](Call &, CardRuntime &card) -> ViStatus {
        // An empty pattern is refused as well as bits outside AllChannels: 0x5 (bits 0 and 2)
        // passes, 0x4000000 (bit 26) does not.
        if (pattern == 0 || (pattern & ~AllChannels))
            return outOfRange(
                QStringLiteral("channel pattern (0x%1; allowed bits 0 to 25, at least one set)").arg(pattern, 0, 16));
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
    return onIdleCard(FnSetConvTime, vi, [&](Call &, CardRuntime &card) -> ViStatus {
        double snapped = 0;
        // snapConvTime() both checks the range and picks the grid value. The snapped time is what
        // is stored, so zq7260_getConvTime() may return another value than the one asked for.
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
    return onIdleCard(FnSetScanInterval, vi, [&](Call &, CardRuntime &card) -> ViStatus {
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
    return onIdleCard(FnSetNScans, vi, [&](Call &, CardRuntime &card) -> ViStatus {
        if (scans < 1 || scans > MaxScans)
            return rangeError("number of scans", scans, 1, MaxScans);
        card.nScans = scans;
        return VI_SUCCESS;
    });
}

ViStatus zq7260_setITRI(ViSession vi, ViInt16 source)
{
    return onIdleCard(FnSetITRI, vi, [&](Call &, CardRuntime &card) -> ViStatus {
        // A range test is enough only while the source codes run without gaps from
        // zq7260_ITRI_SRC_INT to zq7260_ITRI_SRC_FP.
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
        // A second loop, so that a bad third line does not leave the first two already changed.
        for (int i = 0; i < 3; ++i)
            card.otri[i] = lines[i];
        return VI_SUCCESS;
    });
}

} // extern "C"
