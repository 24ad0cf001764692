// The simulator's shared state: the loaded system, the simulated cards, the open sessions and the
// call counts, all behind one lock. Every C entry point starts with a Call, which counts the call,
// takes the lock and loads the system on first use.
#ifndef SIMULATOR_ZQSIM_STATE_H
#define SIMULATOR_ZQSIM_STATE_H

#include "zqsim_model.h"
#include "zqsim_modelWaves.h"

#include <zq_records.h>
#include <zq7260.h>

#include <QHash>
#include <QMutex>
#include <QStringList>

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace zqsim {

// One simulated function card (of any model) in a carrier slot; only 7260s can be opened.
struct CardRuntime
{
    CardDesc desc;
    int resource = -1; // the first resource of its carrier, for the texts
    int fc = 0;

    ViUInt16 variant = 0;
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

    // The acquisition: its configuration is taken when it starts.
    ViInt32 daqState = zq7260_DAQ_IDLE;
    bool started = false; // an acquisition was started since the card was opened
    ViInt32 acqScans = 0;
    ViUInt32 acqPattern = 0;
    double acqInterval = 0.0;
    ViInt16 acqGain = 0;
    double acqVref = 0.0;
    ViInt32 acquired = 0;
    qint64 runStartNs = 0;
    quint32 noiseSeed = 0;        // the card's own, from the system's seed and its place
    quint32 acquisitionCount = 0; // acquisitions started since the system was loaded
    quint32 acqNoise = 0;         // the noise of this acquisition: the card's seed and its number

    int starts = 0;
    int pulses = 0;
    int calibrations = 0;
    ViInt16 calibratedGain = -1;
    ViInt16 calibratedFilter = -1;
    bool calibrating = false;

    // The model's sines of the last reads, kept for the next acquisition of the same set-up.
    std::unique_ptr<ModelWaves> modelWaves = std::make_unique<ModelWaves>();

    ViSession owner = 0;              // the driver session that holds the card
    std::map<int, qint64> faultCalls; // calls so far of each function that has a fault, up to its last failing one

    bool is7260() const { return desc.code == Code7260; }
    void powerOn();
    // Brings the scan count up to the present. With timeScale 0 every scan is done at once, at
    // the first status query after the acquisition began to run.
    void advance(double timeScale, bool statusQuery);
    // Ends an acquisition early; the scans so far are kept.
    void stopAcquisition(double timeScale);
};

// One carrier: every descriptor of it (an LXI carrier may be found under several) shares it.
// Empty slots and cards only given by their code cost their code alone.
struct CarrierRuntime
{
    int resource = -1; // the first resource that describes it
    ViUInt16 model = 0;
    std::vector<ViUInt16> codes;                 // slot 1 first
    std::vector<CardRuntime> cards;              // the slots with a 7260 or a card object, in slot order
    std::vector<std::pair<int, int>> faultCards; // (function, card): the first card that lists it

    CardRuntime *card(int fc);
};

// What a driver session hands out through VI_ATTR_USER_DATA.
struct DriverEnv
{
    zq7260_instrEnv env;
    zq7260_vrefInterface ifVref;
    ViInt32 count = 0;
    std::vector<double> values;
};

struct Session
{
    enum Kind { Manager, FindList, Resource, Driver };
    Kind kind = Manager;
    ViSession manager = 0; // FindList, Resource: the manager they came from
    int resource = -1;     // Resource, Driver
    int fc = 0;            // Driver
    QStringList pending;   // FindList: names still to hand out
    std::unique_ptr<DriverEnv> env;
};

// A carrier-information object handed out and not yet freed, and what the caller has done with it.
struct InfoRecord
{
    int resource = -1;
    ViSession session = 0; // the resource session it was taken on
    ViSession manager = 0; // the manager the handle named
    bool prepared = false;
    bool sessionClosed = false; // its session was closed before it was freed
};

struct State
{
    QMutex mutex;
    bool loaded = false;
    bool failed = false;
    QString error; // "<file>:<line>:<column>: <reason>"
    SystemDesc system;
    std::vector<CarrierRuntime> carriers;
    std::vector<int> carrierOf;                        // per resource: its carrier, or -1
    QHash<QString, int> resourceByKey;                 // canonical descriptor -> resource
    std::vector<std::pair<int, int>> systemFaultCards; // per function: (carrier, card) of the first card that lists it
    std::unordered_map<ViSession, std::unique_ptr<Session>> sessions;
    ViSession nextSession = 0x1000;
    std::map<zq5500_carrierInfo *, InfoRecord> infos;
    QStringList breaches; // calls that broke the carrier-information contract
    int activeOpens = 0;
    int maxOpens = 0;
    quint64 generation = 0; // changes when the system is replaced
};

State &state();

// Counts a call of fn and, unless it is an error-text call, forgets the thread's last detail.
void countCall(Function fn);
int calls(Function fn);
void clearCalls();

// The thread's explanation of the last failing call, shown by the error-text functions for that
// status only.
void setDetail(ViStatus status, const QString &detail);
QString detailFor(ViStatus status);
void clearDetail();

// With the lock held.
void ensureLoaded(State &s);
void installSystem(State &s, SystemDesc &&system);
void failSystem(State &s, const QString &error);
void dropSessions(State &s);
Session *findSession(State &s, ViSession vi);
ViSession addSession(State &s, std::unique_ptr<Session> session);
void closeSession(State &s, ViSession vi);
CardRuntime *sessionCard(State &s, const Session &session);
// The carrier of a resource, or nullptr when it is none.
CarrierRuntime *resourceCarrier(State &s, int resource);
int findResource(const State &s, const QString &descriptor);
CardRuntime *findCard(State &s, const QString &descriptor, int fc);
// Records a call that broke the carrier-information contract; returns the status it gets.
ViStatus breach(State &s, const QString &what);

// Faults: true when the call must return *status instead of working. A fault listed by a card
// applies to the calls made on that card; calls on a carrier resource take the fault from the
// first card of that carrier that lists the function, and calls on no carrier at all from the
// first card of the system that lists it.
bool cardFault(CardRuntime *card, Function fn, ViStatus *status);
bool carrierFault(State &s, int resource, Function fn, ViStatus *status);
bool systemFault(State &s, Function fn, ViStatus *status);

qint64 nowNs();

// A locked call: counts fn, takes the lock and loads the system.
class Call
{
public:
    explicit Call(Function fn);
    ~Call();
    Call(const Call &) = delete;
    Call &operator=(const Call &) = delete;

    State &s;
    bool failed() const { return s.failed; }
    // The card of a driver session, or false with the status to return (an unknown session, or a
    // fault of that card for this call).
    bool driverCard(ViSession vi, CardRuntime **card, ViStatus *status);
    void unlock();
    void relock();

private:
    Function d_fn;
    bool d_locked = true;
};

// Writes text into a caller's buffer of size bytes, cut on a character boundary, NUL-terminated.
void copyText(char *buffer, size_t size, const QByteArray &text);

} // namespace zqsim

#endif // SIMULATOR_ZQSIM_STATE_H
