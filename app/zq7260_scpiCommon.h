// The commands every session has whatever card it drives: IEEE 488.2's common commands, the
// error queue (SYSTem:ERRor?) and the data format (FORMat). What needs the card comes through
// hooks: the identity, *RST's card part, and whether operations are still under way (*OPC?,
// *OPC and *WAI wait for them).
#ifndef APP_ZQ7260_SCPICOMMON_H
#define APP_ZQ7260_SCPICOMMON_H

#include <QByteArray>

#include <functional>

class zq7260_scpiCall;
class zq7260_scpiCommandTable;

class zq7260_scpiCommon
{
public:
    struct Hooks
    {
        // *IDN?'s answer: "Zentrix,7260,<serial>,<version>".
        std::function<QByteArray()> identity;
        // *RST's card part; the session resets its own format. Null: nothing more.
        std::function<void(zq7260_scpiCall &)> reset;
        // Whether an operation (an acquisition) is under way. Null: never.
        std::function<bool()> operationPending;
    };

    static void addTo(zq7260_scpiCommandTable *table, const Hooks &hooks);
};

#endif // APP_ZQ7260_SCPICOMMON_H
