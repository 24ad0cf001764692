/*
 * Registers the commands that do not depend on the card, as small handlers that read and change
 * the session's status registers, error queue and data format. The few that need the card go
 * through the hooks, with a fallback when a hook is null. Commands that wait for an operation do
 * not block: they mark the call as waiting and are run again later, so they must change nothing
 * before they wait.
 */
#include "zq7260_scpiCommon.h"

#include "zq7260_scpiCall.h"
#include "zq7260_scpiCommandTable.h"
#include "zq7260_scpiSession.h"

void zq7260_scpiCommon::addTo(zq7260_scpiCommandTable *table, const Hooks &hooks)
{
    using T = zq7260_scpiCommandTable;
    // The hooks are captured by value, here and in the handlers below, since the handlers stay in
    // the table after addTo() has returned.
    const auto pending = [hooks]() { return hooks.operationPending && hooks.operationPending(); };
    // The enable masks are eight bits wide: *ESE 256 is refused with -222 and the old mask stays.
    const zq7260_scpiCall::Range byte = {0, 255, 0};

    table->add("*IDN?", T::NoFlags, 0, 0, [hooks](zq7260_scpiCall &c) {
        c.reply(hooks.identity ? hooks.identity() : QByteArray("Zentrix,7260,0,0"));
    });
    // The session's format is reset first, so the hook already finds the default format.
    table->add("*RST", T::ChangesCard, 0, 0, [hooks](zq7260_scpiCall &c) {
        c.session()->resetFormat();
        if (hooks.reset)
            hooks.reset(c);
    });
    table->add("*CLS", T::NoFlags, 0, 0, [](zq7260_scpiCall &c) { c.session()->clearStatus(); });
    table->add("*ESR?", T::NoFlags, 0, 0,
               [](zq7260_scpiCall &c) { c.reply(QByteArray::number(c.session()->takeEventStatus())); });
    table->add("*ESE", T::NoFlags, 1, 1, [byte](zq7260_scpiCall &c) {
        qint64 mask = 0;
        if (c.integer(0, byte, &mask))
            c.session()->setEventEnable(int(mask));
    });
    table->add("*ESE?", T::NoFlags, 0, 0,
               [](zq7260_scpiCall &c) { c.reply(QByteArray::number(c.session()->eventEnable())); });
    table->add("*SRE", T::NoFlags, 1, 1, [byte](zq7260_scpiCall &c) {
        qint64 mask = 0;
        if (c.integer(0, byte, &mask))
            c.session()->setServiceEnable(int(mask));
    });
    table->add("*SRE?", T::NoFlags, 0, 0,
               [](zq7260_scpiCall &c) { c.reply(QByteArray::number(c.session()->serviceEnable())); });
    table->add("*STB?", T::NoFlags, 0, 0,
               [](zq7260_scpiCall &c) { c.reply(QByteArray::number(c.session()->statusByte())); });
    // With nothing under way the event bit is set at once; otherwise the session is armed to do it
    // later, and the client can go on sending commands.
    table->add("*OPC", T::NoFlags, 0, 0, [pending](zq7260_scpiCall &c) {
        if (pending())
            c.session()->setOpcArmed(true);
        else
            c.session()->setEvent(zq7260_scpiSession::OperationComplete);
    });
    // While an operation is pending no reply is given. The handler then runs again from its start,
    // and answers 1 once nothing is pending.
    table->add("*OPC?", T::NoFlags, 0, 0, [pending](zq7260_scpiCall &c) {
        if (pending())
            c.wait();
        else
            c.reply("1");
    });
    table->add("*WAI", T::NoFlags, 0, 0, [pending](zq7260_scpiCall &c) {
        if (pending())
            c.wait();
    });
    // A fixed answer: no test is run, and 0 is what IEEE 488.2 defines as passed.
    table->add("*TST?", T::NoFlags, 0, 0, [](zq7260_scpiCall &c) { c.reply("0"); });

    table->add("SYSTem:ERRor[:NEXT]?", T::NoFlags, 0, 0,
               [](zq7260_scpiCall &c) { c.reply(c.session()->errors().pop()); });
    table->add("SYSTem:ERRor:COUNt?", T::NoFlags, 0, 0,
               [](zq7260_scpiCall &c) { c.reply(QByteArray::number(c.session()->errors().count())); });
    table->add("SYSTem:VERSion?", T::NoFlags, 0, 0, [](zq7260_scpiCall &c) { c.reply("1999.0"); });

    table->add("FORMat[:DATA]", T::NoFlags, 1, 2, [](zq7260_scpiCall &c) {
        int type = 0;
        if (!c.choice(0, {"REAL", "ASCii"}, &type))
            return;
        // The length defaults to the one value its type accepts, so REAL alone means REAL,64 and
        // ASC alone means ASC,0.
        qint64 length = type == 0 ? 64 : 0;
        if (c.parameterCount() > 1) {
            // The range is deliberately wider than what is accepted: REAL,32 passes here and gets
            // the more precise -224 below, instead of -222. DEF yields the type's own length.
            const zq7260_scpiCall::Range lengths = {0, 1e9, double(length)};
            if (!c.integer(1, lengths, &length))
                return;
        }
        if ((type == 0 && length != 64) || (type == 1 && length != 0)) {
            c.error(-224, type == 0 ? "REAL takes 64 only" : "ASCii takes no length");
            return;
        }
        c.session()->setDataFormat(type == 0 ? zq7260_scpiData::Real64 : zq7260_scpiData::Ascii);
    });
    // The answer can be sent back as the parameters of FORMat to restore the setting.
    table->add("FORMat[:DATA]?", T::NoFlags, 0, 0, [](zq7260_scpiCall &c) {
        c.reply(c.session()->dataFormat() == zq7260_scpiData::Real64 ? "REAL,64" : "ASC,0");
    });
    table->add("FORMat:BORDer", T::NoFlags, 1, 1, [](zq7260_scpiCall &c) {
        int order = 0;
        if (c.choice(0, {"NORMal", "SWAPped"}, &order))
            c.session()->setByteOrder(order == 0 ? zq7260_scpiData::Normal : zq7260_scpiData::Swapped);
    });
    table->add("FORMat:BORDer?", T::NoFlags, 0, 0, [](zq7260_scpiCall &c) {
        c.reply(c.session()->byteOrder() == zq7260_scpiData::Normal ? "NORM" : "SWAP");
    });
}
