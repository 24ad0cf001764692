// The simulated 7260's acquisition: start, trigger, pace, stop, read, calibration and FIFO.
#include "zqsim_card.h"
#include "zqsim_driver.h"

#include <zq7260.h>

#include <chrono>
#include <thread>

using namespace zqsim;

extern "C" {

// Runs the simulated acquisition from start to read. Starting checks the configured settings
// together and copies them into the acq fields, which the later calls use, so a setting changed
// afterwards does not alter samples already taken. With the internal trigger the run begins at
// once; otherwise the card waits for a pulse. No thread produces data: status and read first
// advance the card to the present, and read computes the samples on demand. Calibration is the one
// call here that releases the lock while it waits.
ViStatus zq7260_pulseITRI(ViSession vi, ViInt16 pulse)
{
    return onCard(FnPulseITRI, vi, [&](Call &, CardRuntime &card) -> ViStatus {
        if (pulse < zq7260_OFF || pulse > zq7260_ITRI_PULSE)
            return rangeError("trigger pulse", pulse, zq7260_OFF, zq7260_ITRI_PULSE);
        if (pulse != zq7260_ITRI_PULSE)
            return VI_SUCCESS; // a level, not an edge: nothing starts
        // Counted even when no acquisition is waiting; such a pulse has no other effect and is not
        // kept for a later start.
        ++card.pulses;
        // The simulated system has no motherboard or front-panel trigger lines; the pulse stands in
        // for whichever source was chosen.
        if (card.daqState == zq7260_DAQ_WAITING) {
            card.daqState = zq7260_DAQ_RUNNING;
            // The run is timed from the pulse, not from the start call, so time spent waiting
            // yields no scans.
            card.runStartNs = nowNs();
        }
        return VI_SUCCESS;
    });
}

ViStatus zq7260_startDAQ(ViSession vi)
{
    return onIdleCard(FnStartDAQ, vi, [&](Call &, CardRuntime &card) -> ViStatus {
        if (card.pattern == 0 || (card.pattern & ~AllChannels))
            return outOfRange(QStringLiteral("channel pattern (0x%1; allowed bits 0 to 25, at least one set)")
                                  .arg(card.pattern, 0, 16));
        if (card.nScans < 1 || card.nScans > MaxScans)
            return rangeError("number of scans", card.nScans, 1, MaxScans);
        double interval = 0;
        if (!snapScanInterval(card.scanInterval, &interval))
            return outOfRange(QStringLiteral("scan interval (%1 s)").arg(card.scanInterval));
        const int channels = channelCount(card.pattern);
        const qint64 values = qint64(card.nScans) * channels;
        if (values > card.fifoSize) {
            setDetail(zq7260_ERROR_FIFO_OVERFLOW,
                      QStringLiteral("%1 scans x %2 channels = %3 values, the FIFO holds %4")
                          .arg(card.nScans)
                          .arg(channels)
                          .arg(values)
                          .arg(card.fifoSize));
            return zq7260_ERROR_FIFO_OVERFLOW;
        }
        // A scan converts every selected channel in turn. The clock divider starts one scan per
        // interval, so the interval must leave a scan its time; a scan longer than the longest
        // interval cannot be paced by the clock at all. Every other source paces the scans at the
        // interval, or back to back when a scan takes longer.
        const double scan = channels * card.convTime + ScanOverhead;
        const bool clocked = card.itri == zq7260_ITRI_SRC_INT;
        if (clocked && !(scan <= ScanIntervalMax * (1 + 1e-9)))
            return outOfRange(
                QStringLiteral(
                    "a scan of %1 channels (%1 x %2 s conversion time + %3 s = %4 s) is longer than the longest scan "
                    "interval of the clock divider (%5 s): choose another trigger source, fewer channels or a shorter "
                    "conversion time")
                    .arg(channels)
                    .arg(card.convTime, 0, 'g', 12)
                    .arg(ScanOverhead)
                    .arg(scan, 0, 'g', 12)
                    .arg(ScanIntervalMax));
        if (clocked && !(interval >= scan * (1 - 1e-9)))
            return outOfRange(QStringLiteral("scan interval (%1 s is shorter than a scan of %2 channels: %2 x %3 s "
                                             "conversion time + %4 s = %5 s)")
                                  .arg(interval, 0, 'g', 12)
                                  .arg(channels)
                                  .arg(card.convTime, 0, 'g', 12)
                                  .arg(ScanOverhead)
                                  .arg(scan, 0, 'g', 12));
        card.started = true;
        card.acqScans = card.nScans;
        card.acqPattern = card.pattern;
        card.acqInterval = clocked ? interval : qMax(interval, scan);
        card.acqGain = card.gain;
        card.acqVref = card.vrefOutput;
        card.acquired = 0;
        card.acqNoise = acquisitionNoise(card.noiseSeed, ++card.acquisitionCount);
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
    // The lock is released during the wait, so the card pointer obtained here has to be confirmed
    // before it is used again.
    Call call(FnCalibrate);
    if (call.failed())
        return zq7260_ERROR_SIM_SYSTEM;
    CardRuntime *card = nullptr;
    ViStatus status = VI_SUCCESS;
    if (!call.driverCard(vi, &card, &status))
        return status;
    if (acquiring(call.s, *card, &status))
        return status;
    // Taken before the wait: the calibration is recorded for the settings it began with.
    const ViInt16 gain = card->gain, filter = card->filter;
    // One second, scaled: 50 ms at a time scale of 0.05. At 0 the wait is skipped and the lock is
    // held throughout.
    const double delayMs = 1000.0 * call.s.system.timeScale;
    if (delayMs > 0) {
        const quint64 generation = call.s.generation;
        // Set before unlocking, so that calls made meanwhile find the card busy through acquiring;
        // a second calibration is refused that way.
        card->calibrating = true;
        call.unlock();
        std::this_thread::sleep_for(std::chrono::microseconds(qint64(delayMs * 1000.0)));
        call.relock();
        // Must come before any use of card, which would point into the replaced system.
        if (call.s.generation != generation)
            return VI_ERROR_INV_OBJECT; // the system was replaced, and the card with it
        // The calibration is over whether or not its session is still open.
        card->calibrating = false;
        // The session may have been closed during the wait. The calibration is then not recorded,
        // though the card is free again.
        Session *session = findSession(call.s, vi);
        if (!session || sessionCard(call.s, *session) != card)
            return VI_ERROR_INV_OBJECT;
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
        // With 100 scans started and 40 acquired the count is 60. Before any start it is 0,
        // reported as 65536 just like a finished acquisition, so callers need the state as well.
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
        const bool byChannel = grouping == zq7260_GROUP_BY_CHANNEL;
        for (int k = 0; k < count; ++k) {
            sampleValues(card.desc.channelSignals.get(), channels[k], n, card.acqInterval, card.acqGain, card.acqVref,
                         card.acqNoise, card.modelWaves.get(), byChannel ? data + qint64(k) * n : data + k,
                         byChannel ? 1 : count);
        }
        *scans = n;
        return VI_SUCCESS;
    });
}

ViStatus zq7260_getFIFOsize(ViSession vi, ViInt32 *size)
{
    // The size counts values, not scans: starting compares scans times channels with it.
    return onCard(FnGetFIFOsize, vi, [&](Call &, CardRuntime &card) -> ViStatus {
        if (!size)
            return nullPointer("size");
        *size = card.fifoSize;
        return VI_SUCCESS;
    });
}

} // extern "C"
