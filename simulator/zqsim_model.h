// What a simulated-system file describes, after it has been read and checked.
#ifndef SIMULATOR_ZQSIM_MODEL_H
#define SIMULATOR_ZQSIM_MODEL_H

#include "zqsim.h"

#include <visa.h>

#include <QByteArray>
#include <QString>
#include <QVector>

#include <map>
#include <memory>
#include <vector>

class QRegularExpression;

namespace zqsim {

// The raw hardware code by which a carrier reports a 7260.
const ViUInt16 Code7260 = 0xC61E;

// What the reader accepts, so that what a file can cost stays in proportion to it: a file of at
// most MaxFileBytes, at most MaxResources resources, MaxSlots slots per carrier, MaxCards cards
// described as objects or as 7260s in the whole system (empty slots and plain codes of other
// models cost two bytes each), and replayed samples from files of at most MaxReplayFileBytes,
// MaxReplaySamples in all.
const qint64 MaxFileBytes = 2 * 1024 * 1024;
const int MaxResources = 65536;
const int MaxSlots = 32767; // function-card numbers are 16-bit
const int MaxCards = 65536;
const int MaxVref = 1024;
const qint64 MaxReplayFileBytes = 64 * 1024 * 1024;
const qint64 MaxReplaySamples = 1 << 24;

// Input channels 0..23 ("Ch 1" to "Ch 24"), then the ground and the reference channel.
const int InputChannels = 24;
const int GroundChannel = 24;
const int ReferenceChannel = 25;

struct FaultDesc
{
    ViStatus status = 0;
    int after = 0;  // the first `after` calls work
    int times = -1; // then this many fail, and the later ones work again; -1: every later one fails
};

// What one input channel carries. Model is the built-in sine of every channel not named.
struct SignalDesc
{
    enum Shape { Model, Sine, Square, Triangle, Sawtooth, Dc, Steps, Noise, Replay };
    Shape shape = Model;
    double amplitude = 0.0;                             // volts
    double frequency = 0.0;                             // hertz; for Steps, levels per second
    double phase = 0.0;                                 // degrees
    double offset = 0.0;                                // volts
    double noise = 0.0;                                 // RMS volts of Gaussian noise added
    std::vector<double> levels;                         // Steps
    std::shared_ptr<const std::vector<double>> samples; // Replay, looped
    double interval = 0.0;                              // Replay: seconds per sample; 0: one per scan
};

struct CardSignals
{
    SignalDesc channels[InputChannels];
};

struct CardDesc
{
    int fc = 0; // the slot, from 1
    ViUInt16 code = 0;
    ViUInt16 variant = 0;
    ViInt32 fifoSize = 16384;
    QVector<double> vref = defaultVref();
    std::map<int, FaultDesc> faults;                   // by Function
    std::shared_ptr<const CardSignals> channelSignals; // null: every channel the built-in model

    static const QVector<double> &defaultVref();
};

struct CarrierDesc
{
    ViUInt16 model = 0;
    std::vector<ViUInt16> codes; // every slot, slot 1 first; 0 is empty
    std::vector<CardDesc> cards; // the slots that hold a 7260 or a card object, in slot order
};

struct ResourceDesc
{
    QString descriptor; // as written; what the search returns
    Descriptor parsed;
    bool hasSlot = false;
    bool slotUnreadable = false; // "slot: null": the read fails even where VISA would answer
    ViInt16 slot = 0;
    bool hasAddress = false, hasHostname = false, hasDeviceName = false;
    bool deviceNameUnreadable = false; // "deviceName: null": likewise
    QString address, hostname, deviceName;
    double openDelayMs = 0.0;
    ViStatus openStatus = 0;
    bool isCarrier = false;
    CarrierDesc carrier;
};

struct SystemDesc
{
    QString libRevision;
    QString driverRevision;
    double timeScale = 1.0;
    quint32 seed = 0; // of the noise of every card
    std::vector<ResourceDesc> resources;
};

// Reads and checks a system text (YAML, or JSON, which YAML reads as it is). Replayed files are
// found relative to baseDir. On failure returns false and sets error to
// "<source>:<line>:<column>: <reason>" (the place in the replayed file when the fault is there).
bool readSystem(const QByteArray &text, const QString &source, const QString &baseDir, SystemDesc *out, QString *error);
// Reads a regular file of at most maxBytes without ever blocking on it (a FIFO or a device is
// refused before it is opened, and a file swapped for one meanwhile is refused after).
bool readRegularFile(const QString &path, qint64 maxBytes, QByteArray *out, QString *reason);
// Reads the system file at path: "<path>:1:1: <reason>" when it cannot be read.
bool readSystemFile(const QString &path, SystemDesc *out, QString *error);

// The text with its line breaks and other control characters written as escapes, so that an
// error naming what a file holds stays one line.
QString oneLine(const QString &text);

// A search expression compiled to an anchored, case-insensitive regular expression; false when
// it is malformed.
bool compileExpression(const QString &expression, QRegularExpression *out);

// Every function of visa.h, zq7260.h and zq5500.h, and the two reference-output operations and
// the carrier operation that the records hand out: what calls are counted by and what a fault
// names.
enum Function {
    FnViOpenDefaultRM,
    FnViFindRsrc,
    FnViFindNext,
    FnViOpen,
    FnViClose,
    FnViGetAttribute,
    FnInit,
    FnClose,
    FnErrorMessage,
    FnRevisionQuery,
    FnSetFEconf,
    FnGetFEconf,
    FnSetChanPattern,
    FnGetChanPattern,
    FnSetConvTime,
    FnGetConvTime,
    FnSetScanInterval,
    FnGetScanInterval,
    FnSetNScans,
    FnSetITRI,
    FnGetITRI,
    FnSetOTRI,
    FnPulseITRI,
    FnStartDAQ,
    FnStopDAQ,
    FnCalibrate,
    FnGetDAQstatus,
    FnReadAcquisition,
    FnGetFIFOsize,
    FnSetVoltRefOutput,
    FnGetVoltRefOutput,
    FnGetLibRevision,
    FnGetCarrierInfo,
    FnFreeCarrierInfo,
    FnLibErrorMessage,
    FnDelay,
    FnCarrierPrepare,
    FunctionCount
};

// The index of a C function name, or -1.
int functionIndex(const QString &name);
const char *functionName(int index);

extern const char *const DefaultLibRevision;
extern const char *const DefaultDriverRevision;

} // namespace zqsim

#endif // SIMULATOR_ZQSIM_MODEL_H
