// The card driver of the Zentrix 7260 24-Channel Enhanced ADC Function Card: the functions,
// constants and statuses the panel uses. Every function takes the session first and returns a
// status: 0 success, negative error, positive warning.
#ifndef INSTRUMENT_ZQ7260_H
#define INSTRUMENT_ZQ7260_H

#include <visa.h>

#ifdef __cplusplus
extern "C" {
#endif

#define zq7260_ERROR_MESSAGE_BUFLEN 1024
#define zq7260_REVISION_BUFLEN 64

/* Input-trigger sources (zq7260_setITRI / zq7260_getITRI) */
#define zq7260_ITRI_SRC_INT 0 /* the card's clock divider */
#define zq7260_ITRI_SRC_MB 1  /* the motherboard's trigger line */
#define zq7260_ITRI_SRC_SW 2  /* software: zq7260_pulseITRI */
#define zq7260_ITRI_SRC_FP 3  /* the front-panel input */

#define zq7260_OFF 0
#define zq7260_ON 1
#define zq7260_ITRI_PULSE 2
#define zq7260_GROUP_BY_CHANNEL 0
#define zq7260_GROUP_BY_SCAN 1

/* Acquisition states (zq7260_getDAQstatus) */
#define zq7260_DAQ_IDLE 0
#define zq7260_DAQ_WAITING 1
#define zq7260_DAQ_RUNNING 2

/* The driver's own statuses, in the instrument-specific range that VISA leaves to drivers. */
#define zq7260_ERROR_OFFSET ((ViStatus)(0xBFFC0800 - 0x100000000LL))
#define zq7260_ERROR_PARAMETER_RANGE (zq7260_ERROR_OFFSET + 1) /* a parameter is out of range */
#define zq7260_ERROR_NO_CARD (zq7260_ERROR_OFFSET + 2)         /* no 7260 card in that slot */
#define zq7260_ERROR_CARD_BUSY (zq7260_ERROR_OFFSET + 3)       /* another session holds the card */
#define zq7260_ERROR_NOT_STARTED (zq7260_ERROR_OFFSET + 4)     /* no acquisition was started */
#define zq7260_ERROR_FIFO_OVERFLOW (zq7260_ERROR_OFFSET + 5)   /* scans x channels exceed the FIFO */
#define zq7260_ERROR_DAQ_RUNNING (zq7260_ERROR_OFFSET + 6)     /* not allowed while acquiring */
#define zq7260_ERROR_SIM_SYSTEM (zq7260_ERROR_OFFSET + 7)      /* the simulated-system file is unusable */
#define zq7260_ERROR_NULL_POINTER (zq7260_ERROR_OFFSET + 8)    /* a required pointer is null */
#define zq7260_WARN_OFFSET ((ViStatus)0x3FFC0800)
#define zq7260_WARN_VALUE_ADJUSTED (zq7260_WARN_OFFSET + 1) /* a value was moved onto the card's grid */

ViStatus zq7260_init(ViConstRsrc descriptor, ViInt16 fcNumber, ViUInt16 idQuery, ViUInt16 resetDevice, ViSession *vi);
ViStatus zq7260_close(ViSession vi);
/* Fills message (zq7260_ERROR_MESSAGE_BUFLEN bytes) with a NUL-terminated text; a non-zero result
   means the driver has no text for that status and left none. */
ViStatus zq7260_error_message(ViSession vi, ViStatus status, ViChar message[zq7260_ERROR_MESSAGE_BUFLEN]);
/* driverRevision holds zq7260_REVISION_BUFLEN bytes; instrumentRevision may be null, and when given
   holds as many. */
ViStatus zq7260_revision_query(ViSession vi, ViChar driverRevision[zq7260_REVISION_BUFLEN], ViChar *instrumentRevision);

ViStatus zq7260_setFEconf(ViSession vi, ViInt16 gain, ViInt16 filter, ViInt16 otd);
ViStatus zq7260_getFEconf(ViSession vi, ViInt16 *gain, ViInt16 *filter, ViInt16 *otd);
ViStatus zq7260_setChanPattern(ViSession vi, ViUInt32 pattern);
ViStatus zq7260_getChanPattern(ViSession vi, ViUInt32 *pattern);
ViStatus zq7260_setConvTime(ViSession vi, ViReal64 seconds);
ViStatus zq7260_getConvTime(ViSession vi, ViReal64 *seconds);
ViStatus zq7260_setScanInterval(ViSession vi, ViReal64 seconds);
ViStatus zq7260_getScanInterval(ViSession vi, ViReal64 *seconds);
ViStatus zq7260_setNScans(ViSession vi, ViInt32 scans);
ViStatus zq7260_setITRI(ViSession vi, ViInt16 source);
ViStatus zq7260_getITRI(ViSession vi, ViInt16 *source);
ViStatus zq7260_setOTRI(ViSession vi, ViInt16 line1, ViInt16 line2, ViInt16 line3);
ViStatus zq7260_pulseITRI(ViSession vi, ViInt16 pulse);
ViStatus zq7260_startDAQ(ViSession vi);
ViStatus zq7260_stopDAQ(ViSession vi);
ViStatus zq7260_calibrate(ViSession vi);
/* state: 0 idle, 1 waiting for trigger, 2 running; count: scans still to acquire (65536 when none
   remain). reserved must be null. */
ViStatus zq7260_getDAQstatus(ViSession vi, ViInt32 *state, ViInt32 *count, ViInt32 *reserved);
/* Reads the scans acquired so far (maxScans -1: all) into data, grouped by channel: the value of the
   k-th selected channel at scan j is data[k * scans + j]. Writes at most the configured scans times
   the selected channels. timeStamps must be null. */
ViStatus zq7260_readAcquisition(ViSession vi, ViInt32 maxScans, ViInt16 grouping, ViReal64 *timeStamps, ViInt32 *scans,
                                ViReal64 *data);
ViStatus zq7260_getFIFOsize(ViSession vi, ViInt32 *size);

#ifdef __cplusplus
}
#endif

#endif // INSTRUMENT_ZQ7260_H
