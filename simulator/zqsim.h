// Test-only interface of the simulated system: load a system from a text, go back to the
// configured one, count the calls made to VISA, the card driver and the common library, look at
// and force what a simulated 7260 holds, and the pure descriptor and search-expression matching.
// Nothing of the panel uses this header.
#ifndef SIMULATOR_ZQSIM_H
#define SIMULATOR_ZQSIM_H

#include <visa.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// The standard's warning for viClose(VI_NULL): there was nothing to close. The panel's visa.h
// declares only what the panel uses.
#ifndef VI_WARN_NULL_OBJECT
#define VI_WARN_NULL_OBJECT ((ViStatus)0x3FFF0082)
#endif

namespace zqsim {

// ---- The system ----

// Loads a system from a YAML or JSON text with the same reader, checks and limits as a file named
// by ZQ_SIM_SYSTEM (at most 2 MiB among them). Replayed files are found relative to the current
// folder. Every session is dropped first. On an error the
// system is left unusable (every call fails with zq7260_ERROR_SIM_SYSTEM), *error gets
// "(text):<line>:<column>: <reason>" and nothing is written to standard error.
bool loadSystemFromText(const QByteArray &text, QString *error = nullptr);
// The same for a file, read as ZQ_SIM_SYSTEM is; the error names the file.
bool loadSystemFromFile(const QString &path, QString *error = nullptr);
// Only checks a system text, leaving the simulated system as it is (for checkers and fuzzing).
bool checkSystemText(const QByteArray &text, QString *error = nullptr);
// Drops every session and carrier-information object and forgets the loaded system, so that the
// next call loads it again from ZQ_SIM_SYSTEM (or the built-in default system when that is unset
// or empty). Call counts and open statistics are cleared too.
void reset();
// The line reported for an unusable system ("<file>:<line>:<column>: <reason>"); empty when the
// system is usable. Loads the system if that has not happened yet.
QString systemError();
// The loaded system in a canonical form, one line for the system and for each resource, carrier,
// card and channel signal, with every value the file gave (for comparing systems written
// differently, such as a JSON file and its YAML twin). Empty when the system is unusable.
QStringList systemDump();
// The built-in default system as a YAML text.
QByteArray defaultSystemText();

// ---- Calls ----

// How often a function of visa.h, zq7260.h or zq5500.h (by its C name) was called since the last
// reset() or resetCallCounts(); -1 for a name that is none of them.
int callCount(const char *function);
// The sum over every function.
int totalCallCount();
void resetCallCounts();

// ---- Sessions ----

// Open sessions of every kind: resource managers, find lists, resource and driver sessions.
int openSessionCount();
// Carrier-information objects handed out and not yet freed.
int carrierInfoCount();
// The calls since the system was loaded that broke the common library's carrier-information
// contract, each refused with VI_ERROR_INV_PARAMETER: a handle whose fields are not zero or that
// names another resource manager, a handle that still holds an object, the carrier operation
// called with other arguments than (0, 1) or twice, a resource session closed before its
// carrier information was freed (and the free after that).
QStringList contractBreaches();
// The most opens (viOpen and zq7260_init) that were waiting for their open delay at one time.
int maxOverlappingOpens();
void resetOpenStatistics();

// ---- Cards ----

// What a simulated 7260 holds. Read with cardState, forced with editCard.
struct CardState
{
    bool exists = false;      // read only: a 7260 is at that place
    ViUInt16 code = 0;        // read only: the raw hardware code
    bool sessionOpen = false; // read only: a driver session holds the card
    ViUInt16 variant = 0;     // model-variant word of the next environment handed out
    ViInt32 fifoSize = 0;
    ViInt16 gain = 0;
    ViInt16 filter = 0;
    ViInt16 otd = 0;
    ViUInt32 pattern = 0;
    double convTime = 0.0;
    double scanInterval = 0.0;
    ViInt32 nScans = 0;
    ViInt16 itri = 0;
    ViInt16 otri[3] = {0, 0, 0};
    double vrefOutput = 0.0;
    QVector<double> vrefValues;  // read only: the selectable reference voltages
    ViInt32 daqState = 0;        // 0 idle, 1 waiting for trigger, 2 running (forced values are reported as they are)
    ViInt32 scansAcquired = 0;   // read only
    int starts = 0;              // read only: successful zq7260_startDAQ calls
    int pulses = 0;              // read only: trigger pulses received
    int calibrations = 0;        // read only: finished calibrations
    ViInt16 calibratedGain = -1; // read only: gain and filter of the last calibration (-1: none)
    ViInt16 calibratedFilter = -1;
};

// The state of the 7260 in slot fc of the carrier with that descriptor (matched as VISA matches
// descriptors); exists is false when there is no 7260 there.
CardState cardState(const QString &descriptor, int fc);
// Calls edit with the card's state and stores the writable fields back as they are, without any
// range check, so that getters can be made to return values a real card never would. Returns
// false when there is no 7260 there. edit must not call the simulator.
bool editCard(const QString &descriptor, int fc, const std::function<void(CardState &)> &edit);

// ---- Descriptors and search expressions (pure functions) ----

// A VISA resource descriptor taken apart. Two descriptors name the same resource when their keys
// are equal.
struct Descriptor
{
    ViUInt16 interfaceType = 0; // VI_INTF_*
    int board = 0;
    QString resourceClass; // "INSTR" when omitted
    QString device;        // a TCPIP INSTR's LAN device name as written, "inst0" when omitted
    QString key;           // canonical form: keywords upper case, defaults filled in
};

// Parses a descriptor as VISA does: keywords case-insensitive, board 0 when omitted, "::INSTR"
// optional, LAN device "inst0" when omitted, "GPIB-VXI" recognised before "GPIB". Returns false
// for a text that is not a descriptor (empty, 256 characters or more, malformed).
bool parseDescriptor(const QString &text, Descriptor *out = nullptr);
// True when both parse and name the same resource.
bool descriptorsMatch(const QString &a, const QString &b);
// Matches a whole resource name against a VISA search expression, case-insensitively: "?" is one
// character, "*" repeats what precedes it any number of times, "+" at least once, "[...]" and
// "[^...]" are character sets, "(...)" groups, "|" separates alternatives, "\" quotes the next
// character. Returns 1 for a match, 0 for none, -1 for a malformed expression.
int matchExpression(const QString &expression, const QString &name);

} // namespace zqsim

#endif // SIMULATOR_ZQSIM_H
