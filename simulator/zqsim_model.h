// What a simulated-system file describes, after it has been read and checked.
#ifndef SIMULATOR_ZQSIM_MODEL_H
#define SIMULATOR_ZQSIM_MODEL_H

#include "zqsim.h"

#include <visa.h>

#include <QByteArray>
#include <QString>
#include <QVector>

#include <map>
#include <vector>

namespace zqsim {

// The raw hardware code by which a carrier reports a 7260.
const ViUInt16 Code7260 = 0xC61E;

struct FaultDesc {
    ViStatus status = 0;
    int after = 0; // the first `after` calls work
};

struct CardDesc {
    ViUInt16 code = 0;             // 0: empty slot
    ViUInt16 variant = 0;
    ViInt32 fifoSize = 16384;
    QVector<double> vref = {0.0, 4.5, 0.45, 0.045, 0.0045, 0.0, -4.5, -0.45, -0.045};
    std::map<int, FaultDesc> faults; // by Function
};

struct CarrierDesc {
    ViUInt16 model = 0;
    std::vector<CardDesc> cardSlots;   // slot 1 first
};

struct ResourceDesc {
    QString descriptor;            // as written; what the search returns
    Descriptor parsed;
    bool hasSlot = false;
    ViInt16 slot = 0;
    bool hasAddress = false, hasHostname = false, hasDeviceName = false;
    QString address, hostname, deviceName;
    double openDelayMs = 0.0;
    ViStatus openStatus = 0;
    bool isCarrier = false;
    CarrierDesc carrier;
};

struct SystemDesc {
    QString libRevision;
    QString driverRevision;
    double timeScale = 1.0;
    std::vector<ResourceDesc> resources;
};

// Reads and checks a system. On failure returns false and sets error to
// "<source>:<line>:<column>: <reason>".
bool readSystem(const QByteArray &json, const QString &source, SystemDesc *out, QString *error);

// Every function of visa.h, zq7260.h and zq5500.h, and the two reference-output operations and
// the carrier operation that the records hand out: what calls are counted by and what a fault
// names.
enum Function {
    FnViOpenDefaultRM, FnViFindRsrc, FnViFindNext, FnViOpen, FnViClose, FnViGetAttribute,
    FnInit, FnClose, FnErrorMessage, FnRevisionQuery, FnSetFEconf, FnGetFEconf, FnSetChanPattern,
    FnGetChanPattern, FnSetConvTime, FnGetConvTime, FnSetScanInterval, FnGetScanInterval, FnSetNScans,
    FnSetITRI, FnGetITRI, FnSetOTRI, FnPulseITRI, FnStartDAQ, FnStopDAQ, FnCalibrate, FnGetDAQstatus,
    FnReadAcquisition, FnGetFIFOsize, FnSetVoltRefOutput, FnGetVoltRefOutput,
    FnGetLibRevision, FnGetCarrierInfo, FnFreeCarrierInfo, FnLibErrorMessage, FnDelay, FnCarrierPrepare,
    FunctionCount
};

// The index of a C function name, or -1.
int functionIndex(const QString &name);
const char *functionName(int index);

extern const char *const DefaultLibRevision;
extern const char *const DefaultDriverRevision;

} // namespace zqsim

#endif // SIMULATOR_ZQSIM_MODEL_H
