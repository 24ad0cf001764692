/*
 * Wraps the driver calls on one session so that each status passes through report() with the
 * call's text before anything is decided from it. Writes return that status, reduce it to a
 * success flag, or leave it to the reporter alone. Reads of settings work on local copies and
 * assign the caller's variables only once readBackTaken() accepts the result; readSetup() builds
 * on them to replace a record's settings one by one. The object itself holds just the session
 * handle and the reporter.
 */
#include "zq7260fp_cardSession.h"

#include "zq7260fp_card.h"
#include "zq7260fp_daqGrid.h"
#include "zq7260fp_daqRecord.h"

#include <zq7260.h>
#include <zq7260_records.h>

#include <cmath>
#include <utility>

// Shared with callers that poll with reporting off and report a failure later themselves, so both
// paths quote the same text.
const char *const zq7260fp_cardSession::pollCallText = "zq7260_getDAQstatus(d_vi, &daqState, &cnt, NULL)";

zq7260fp_cardSession::zq7260fp_cardSession(ViSession vi, Reporter reporter)
    : m_vi(vi)
    , m_reporter(std::move(reporter))
{ }

bool zq7260fp_cardSession::readBackTaken(ViStatus status, double value)
{
    return readBackTaken(status) && !std::isnan(value);
}

// Handing the status back unchanged lets a driver call be wrapped in place. The reporter is tested
// because calling an empty std::function throws.
ViStatus zq7260fp_cardSession::report(ViStatus status, const char *callText) const
{
    if (m_reporter)
        m_reporter(status, callText);
    return status;
}

// Each write is made even when an earlier one failed. No status is returned, so the reporter is
// the only place a failure shows.
void zq7260fp_cardSession::writeStartConfiguration() const
{
    report(zq7260_setITRI(m_vi, zq7260_ITRI_SRC_INT), "zq7260_setITRI(d_vi, zq7260_ITRI_SRC_INT)");
    report(zq7260_setNScans(m_vi, StartScans), "zq7260_setNScans(d_vi, 100)");
    report(zq7260_setScanInterval(m_vi, StartScanInterval), "zq7260_setScanInterval(d_vi, 1.024e-3)");
    report(zq7260_setChanPattern(m_vi, StartChannelPattern), "zq7260_setChanPattern(d_vi, 1)");
}

// As with the start configuration, a refused setting does not hold back the ones after it.
void zq7260fp_cardSession::writeConfiguration(const Configuration &c) const
{
    report(zq7260_setChanPattern(m_vi, c.channelPattern), "zq7260_setChanPattern(d_vi, pat)");
    report(zq7260_setNScans(m_vi, c.scans), "zq7260_setNScans(d_vi, scans->value())");
    report(zq7260_setScanInterval(m_vi, c.scanInterval), "zq7260_setScanInterval(d_vi, freq->doublevalue())");
    report(zq7260_setConvTime(m_vi, c.conversionTime), "zq7260_setConvTime(d_vi, adel->doublevalue())");
    report(zq7260_setITRI(m_vi, ViInt16(c.triggerSource)), "zq7260_setITRI(d_vi, itri->currentIndex())");
    report(zq7260_setOTRI(m_vi, zq7260_OFF, zq7260_OFF, zq7260_OFF),
           "zq7260_setOTRI(d_vi, zq7260_OFF, zq7260_OFF, zq7260_OFF)");
}

ViStatus zq7260fp_cardSession::writeScanInterval(double seconds) const
{
    return report(zq7260_setScanInterval(m_vi, seconds), "zq7260_setScanInterval(d_vi, ival)");
}

ViStatus zq7260fp_cardSession::writeFrontEnd(int gain, int filter, int otd) const
{
    return report(zq7260_setFEconf(m_vi, ViInt16(gain), ViInt16(filter), ViInt16(otd)),
                  "zq7260_setFEconf(d_vi, gain->currentIndex(), filt->currentIndex(), otd->value())");
}

ViStatus zq7260fp_cardSession::writeScans(int scans) const
{
    return report(zq7260_setNScans(m_vi, scans), "zq7260_setNScans(d_vi, daqPanel->scans->value())");
}

// The acquisition control takes only a negative status as a refusal, so a start that gives a
// warning still counts as started.
ViStatus zq7260fp_cardSession::start() const
{
    return report(zq7260_startDAQ(m_vi), "zq7260_startDAQ(d_vi)");
}

ViStatus zq7260fp_cardSession::stop() const
{
    return report(zq7260_stopDAQ(m_vi), "zq7260_stopDAQ(d_vi)");
}

ViStatus zq7260fp_cardSession::pulseTrigger() const
{
    return report(zq7260_pulseITRI(m_vi, zq7260_ITRI_PULSE), "zq7260_pulseITRI(d_vi, zq7260_ITRI_PULSE)");
}

ViStatus zq7260fp_cardSession::read(ViInt32 *scans, double *buffer) const
{
    // No buffer size is passed to the driver, which is why the caller has to settle beforehand
    // that the scans fit.
    return report(zq7260_readAcquisition(m_vi, -1, zq7260_GROUP_BY_CHANNEL, nullptr, scans, buffer),
                  "zq7260_readAcquisition(d_vi, -1, zq7260_GROUP_BY_CHANNEL, NULL, &scans, daqBuf)");
}

bool zq7260fp_cardSession::readChannelPattern(quint32 *pattern) const
{
    // The driver writes into a local of its own type, so a read that is not taken cannot disturb
    // the caller's pattern.
    ViUInt32 pat = *pattern;
    if (!readBackTaken(report(zq7260_getChanPattern(m_vi, &pat), "zq7260_getChanPattern(d_vi, &pat)")))
        return false;
    *pattern = pat;
    return true;
}

bool zq7260fp_cardSession::readTriggerSource(int *source) const
{
    ViInt16 src = ViInt16(*source);
    if (!readBackTaken(report(zq7260_getITRI(m_vi, &src), "zq7260_getITRI(d_vi, &src)")))
        return false;
    *source = src;
    return true;
}

bool zq7260fp_cardSession::readScanInterval(double *seconds, const char *callText) const
{
    double ival = *seconds;
    // The call needs a statement of its own: as an argument beside ival, it might be evaluated
    // after ival had already been copied.
    const ViStatus status = report(zq7260_getScanInterval(m_vi, &ival), callText);
    if (!readBackTaken(status, ival))
        return false;
    *seconds = ival;
    return true;
}

bool zq7260fp_cardSession::readConversionTime(double *seconds, const char *callText) const
{
    double convTime = *seconds;
    const ViStatus status = report(zq7260_getConvTime(m_vi, &convTime), callText);
    if (!readBackTaken(status, convTime))
        return false;
    *seconds = convTime;
    return true;
}

bool zq7260fp_cardSession::readFrontEnd(int *gain, int *filter, int *otd, const char *callText) const
{
    // One status covers all three values, so they are taken together or not at all.
    ViInt16 g = ViInt16(*gain), f = ViInt16(*filter), o = ViInt16(*otd);
    if (!readBackTaken(report(zq7260_getFEconf(m_vi, &g, &f, &o), callText)))
        return false;
    *gain = g;
    *filter = f;
    *otd = o;
    return true;
}

// Each setting the card reports replaces the dialog's; a read that is not taken leaves the
// dialog's value for that field alone.
void zq7260fp_cardSession::readSetup(zq7260fp_daqRecord &record) const
{
    quint32 pat = 0;
    if (readChannelPattern(&pat)) {
        record.channels = zq7260fp_daqRecord::channelsOfPattern(pat);
        // Counts the set bits: pattern 0x5 selects ids 0 and 2 and gives 2, so 100 scans make the
        // driver write 200 values.
        record.cardChannelCount = qPopulationCount(pat);
    } else {
        record.cardChannelCount = -1; // the read then has to allow for every channel
    }
    int src = 0;
    if (readTriggerSource(&src))
        record.triggerSource = src;
    // A time taken is bounded to the card's range, as the acquisition dialog's controls bound it.
    double ival = 0.0;
    // NaN has been refused by now, so the bounds compare real values; a positive infinite interval
    // becomes ScanIntervalMax.
    if (readScanInterval(&ival, "zq7260_getScanInterval(d_vi, &ival)"))
        record.scanInterval = qBound(zq7260fp_daqGrid::ScanIntervalMin, ival, zq7260fp_daqGrid::ScanIntervalMax);
    double convTime = 0.0;
    if (readConversionTime(&convTime, "zq7260_getConvTime(d_vi, &convTime)"))
        record.conversionTime = qBound(zq7260fp_daqGrid::ConvTimeMin, convTime, zq7260fp_daqGrid::ConvTimeMax);
    int gain = 0, filt = 0, otd = 0;
    if (readFrontEnd(&gain, &filt, &otd, "zq7260_getFEconf(d_vi, &gain, &filt, &otd)")) {
        record.gain = gain;
        record.filter = filt;
        record.detection = otd != 0;
    }
}

const zq7260_instrEnv *zq7260fp_cardSession::environment() const
{
    // Starts as null, so a warning that leaves the pointer unset still returns null, which the
    // reference calls below check for.
    zq7260_instrEnv *instEnv = nullptr;
    const ViStatus status =
        report(viGetAttribute(m_vi, VI_ATTR_USER_DATA, &instEnv), "viGetAttribute(d_vi, VI_ATTR_USER_DATA, &instEnv)");
    // VISA errors are negative and warnings positive, so this test is looser than readBackTaken().
    return status < VI_SUCCESS ? nullptr : instEnv;
}

bool zq7260fp_cardSession::writeVrefOutput(const zq7260_instrEnv *instEnv, double voltRef) const
{
    // Tested from the outside in, since each pointer must be valid before the next is followed.
    // Nothing is reported when the operation is absent.
    if (!instEnv || !instEnv->head.ifVref || !instEnv->head.ifVref->setVoltRefOutput)
        return false;
    // A warning returns false as well, though the driver may have set the output.
    return report(instEnv->head.ifVref->setVoltRefOutput(instEnv->head.libEnv, voltRef),
                  "instEnv->head.ifVref->setVoltRefOutput(instEnv->head.libEnv, voltRef )")
           == VI_SUCCESS;
}

bool zq7260fp_cardSession::readVrefOutput(const zq7260_instrEnv *instEnv, double *volts) const
{
    if (!instEnv || !instEnv->head.ifVref || !instEnv->head.ifVref->getVoltRefOutput)
        return false;
    // A copy again, so that the caller's voltage changes only after the status has been accepted.
    double voltRef = *volts;
    const ViStatus status = report(instEnv->head.ifVref->getVoltRefOutput(instEnv->head.libEnv, &voltRef),
                                   "instEnv->head.ifVref->getVoltRefOutput(instEnv->head.libEnv, &voltRef)");
    // A value that is not a number is taken: it selects no table entry.
    if (!readBackTaken(status))
        return false;
    *volts = voltRef;
    return true;
}
