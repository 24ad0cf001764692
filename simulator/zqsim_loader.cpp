// Reads a simulated-system description and checks every key, type and range, so that a typing
// mistake in a hand-written file is reported with its place instead of being ignored.
#include "zqsim_json.h"
#include "zqsim_model.h"

#include <zq5500.h>
#include <zq7260.h>

#include <QHash>
#include <QStringList>

#include <cmath>

namespace zqsim {

const char *const DefaultLibRevision = "zq5500 common library 3.2.0 (simulated)";
const char *const DefaultDriverRevision = "zq7260 driver 4.3.1 (simulated)";

namespace {

QString key(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

const char *const FunctionNames[FunctionCount] = {
    "viOpenDefaultRM", "viFindRsrc", "viFindNext", "viOpen", "viClose", "viGetAttribute",
    "zq7260_init", "zq7260_close", "zq7260_error_message", "zq7260_revision_query", "zq7260_setFEconf",
    "zq7260_getFEconf", "zq7260_setChanPattern", "zq7260_getChanPattern", "zq7260_setConvTime",
    "zq7260_getConvTime", "zq7260_setScanInterval", "zq7260_getScanInterval", "zq7260_setNScans",
    "zq7260_setITRI", "zq7260_getITRI", "zq7260_setOTRI", "zq7260_pulseITRI", "zq7260_startDAQ",
    "zq7260_stopDAQ", "zq7260_calibrate", "zq7260_getDAQstatus", "zq7260_readAcquisition",
    "zq7260_getFIFOsize", "zq7260_setVoltRefOutput", "zq7260_getVoltRefOutput",
    "zq5500_getLibRevision", "zq5500_getCarrierInfo", "zq5500_freeCarrierInfo", "zq5500_errorMessage",
    "zq5500_delay", "zq5500_carrierPrepare",
};

const double MaxOpenDelayMs = 3600000.0; // an hour
const double MaxTimeScale = 1000.0;
const int MaxSlots = 32767;              // function-card numbers are 16-bit
const int MaxVref = 1024;

class Checker
{
public:
    explicit Checker(const QString &source) : d_source(source) {}

    QString error;

    bool failAt(const JsonPos &pos, const QString &reason)
    {
        if (error.isEmpty())
            error = QStringLiteral("%1:%2:%3: %4").arg(d_source).arg(pos.line).arg(pos.column).arg(reason);
        return false;
    }

    // Refuses keys not in the list, naming the ones allowed.
    bool onlyKeys(const JsonValue &object, const QStringList &allowed, const char *what)
    {
        for (const JsonValue::Member &m : object.members) {
            if (!allowed.contains(m.key))
                return failAt(m.keyPos, QStringLiteral("unknown key \"%1\" in %2 (known keys: %3)")
                                            .arg(m.key, QLatin1String(what), allowed.join(QLatin1String(", "))));
        }
        return true;
    }

    bool isType(const JsonValue &v, JsonValue::Type type, const QString &name)
    {
        if (v.type == type)
            return true;
        return failAt(v.pos, QStringLiteral("%1 must be %2, not %3")
                                 .arg(name, QLatin1String(JsonValue::typeName(type)), QLatin1String(JsonValue::typeName(v.type))));
    }

    bool integer(const JsonValue &v, const QString &name, double min, double max, qint64 *out)
    {
        if (!isType(v, JsonValue::Number, name))
            return false;
        if (!std::isfinite(v.number) || v.number != std::floor(v.number))
            return failAt(v.pos, QStringLiteral("%1 must be a whole number").arg(name));
        if (v.number < min || v.number > max)
            return failAt(v.pos, QStringLiteral("%1 must be from %2 to %3").arg(name).arg(qint64(min)).arg(qint64(max)));
        *out = qint64(v.number);
        return true;
    }

    bool text(const JsonValue &v, const QString &name, int maxLength, QString *out)
    {
        if (!isType(v, JsonValue::String, name))
            return false;
        if (v.text.toUtf8().size() > maxLength)
            return failAt(v.pos, QStringLiteral("%1 is longer than %2 bytes").arg(name).arg(maxLength));
        *out = v.text;
        return true;
    }

    // A 16-bit value written as a number or as a text in decimal or "0x" hexadecimal.
    bool word(const JsonValue &v, const QString &name, ViUInt16 *out)
    {
        qint64 value = 0;
        if (v.type == JsonValue::Number) {
            if (!std::isfinite(v.number) || v.number != std::floor(v.number))
                return failAt(v.pos, QStringLiteral("%1 must be a whole number").arg(name));
            if (v.number < 0 || v.number > 0xFFFF)
                return failAt(v.pos, QStringLiteral("%1 %2 is outside 16 bits (0 to 0xFFFF)").arg(name).arg(v.number, 0, 'g', 17));
            *out = ViUInt16(v.number);
            return true;
        }
        if (v.type != JsonValue::String)
            return failAt(v.pos, QStringLiteral("%1 must be a number or a text such as \"0xC61E\", not %2")
                                     .arg(name, QLatin1String(JsonValue::typeName(v.type))));
        if (!parseUnsigned(v.text, &value))
            return failAt(v.pos, QStringLiteral("%1 \"%2\" is not a number (write it as \"0xC61E\" or \"50718\")").arg(name, v.text));
        if (value > 0xFFFF)
            return failAt(v.pos, QStringLiteral("%1 %2 is outside 16 bits (0 to 0xFFFF)").arg(name, v.text));
        *out = ViUInt16(value);
        return true;
    }

    // A status: a signed 32-bit number, or a text in "0x" hexadecimal giving its 32 bits.
    bool status(const JsonValue &v, const QString &name, ViStatus *out)
    {
        if (v.type == JsonValue::String) {
            qint64 value = 0;
            if (!v.text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || !parseUnsigned(v.text, &value) || value > 0xFFFFFFFFLL)
                return failAt(v.pos, QStringLiteral("%1 \"%2\" is not a 32-bit status (write it as a number such as -1073807343 or as \"0xBFFF0011\")").arg(name, v.text));
            *out = ViStatus(value >= 0x80000000LL ? value - 0x100000000LL : value);
            return true;
        }
        qint64 value = 0;
        if (!integer(v, name, -2147483648.0, 2147483647.0, &value))
            return false;
        *out = ViStatus(value);
        return true;
    }

private:
    static bool parseUnsigned(const QString &text, qint64 *out)
    {
        QString digits = text;
        int base = 10;
        if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
            digits = digits.mid(2);
            base = 16;
        }
        if (digits.isEmpty() || digits.size() > 12)
            return false;
        for (const QChar c : digits) {
            if (!(c.isDigit() && c.unicode() < 128) && !(base == 16 && QStringLiteral("abcdefABCDEF").contains(c)))
                return false;
        }
        bool ok = false;
        *out = digits.toLongLong(&ok, base);
        return ok;
    }

    QString d_source;
};

bool readFaults(Checker &c, const JsonValue &v, CardDesc *card)
{
    if (!c.isType(v, JsonValue::Object, key("faults")))
        return false;
    for (const JsonValue::Member &m : v.members) {
        const int function = functionIndex(m.key);
        if (function < 0)
            return c.failAt(m.keyPos, QStringLiteral("unknown function \"%1\" in \"faults\" (a function of visa.h, zq7260.h or zq5500.h)").arg(m.key));
        FaultDesc fault;
        if (m.value.type == JsonValue::Object) {
            if (!c.onlyKeys(m.value, {QStringLiteral("status"), QStringLiteral("after")}, "a fault"))
                return false;
            const JsonValue *status = m.value.member(QStringLiteral("status"));
            if (!status)
                return c.failAt(m.value.pos, QStringLiteral("missing key \"status\" in the fault of %1").arg(m.key));
            if (!c.status(*status, key("status"), &fault.status))
                return false;
            if (const JsonValue *after = m.value.member(QStringLiteral("after"))) {
                qint64 n = 0;
                if (!c.integer(*after, key("after"), 0, 2147483647.0, &n))
                    return false;
                fault.after = int(n);
            }
        } else if (!c.status(m.value, key(m.key), &fault.status)) {
            return false;
        }
        card->faults[function] = fault;
    }
    return true;
}

bool readCard(Checker &c, const JsonValue &v, CardDesc *card)
{
    if (v.type == JsonValue::Null)
        return true;
    if (v.type == JsonValue::Number || v.type == JsonValue::String)
        return c.word(v, QStringLiteral("hardware code"), &card->code);
    if (v.type != JsonValue::Object)
        return c.failAt(v.pos, QStringLiteral("a slot must be 0, null, a hardware code or a card object, not %1").arg(QLatin1String(JsonValue::typeName(v.type))));
    if (!c.onlyKeys(v, {QStringLiteral("code"), QStringLiteral("variant"), QStringLiteral("fifoSize"), QStringLiteral("vref"), QStringLiteral("faults")}, "a card"))
        return false;
    const JsonValue *code = v.member(QStringLiteral("code"));
    if (!code)
        return c.failAt(v.pos, QStringLiteral("missing key \"code\" in a card"));
    if (!c.word(*code, key("code"), &card->code))
        return false;
    if (const JsonValue *variant = v.member(QStringLiteral("variant"))) {
        if (!c.word(*variant, key("variant"), &card->variant))
            return false;
    }
    if (const JsonValue *fifo = v.member(QStringLiteral("fifoSize"))) {
        qint64 n = 0;
        if (!c.integer(*fifo, key("fifoSize"), 0, 2147483647.0, &n))
            return false;
        card->fifoSize = ViInt32(n);
    }
    if (const JsonValue *vref = v.member(QStringLiteral("vref"))) {
        if (!c.isType(*vref, JsonValue::Array, key("vref")))
            return false;
        if (int(vref->items.size()) > MaxVref)
            return c.failAt(vref->pos, QStringLiteral("\"vref\" lists more than %1 voltages").arg(MaxVref));
        card->vref.clear();
        for (const JsonValue &item : vref->items) {
            if (!c.isType(item, JsonValue::Number, QStringLiteral("a reference voltage")))
                return false;
            if (!std::isfinite(item.number))
                return c.failAt(item.pos, QStringLiteral("reference voltage out of range"));
            card->vref.append(item.number);
        }
    }
    if (const JsonValue *faults = v.member(QStringLiteral("faults"))) {
        if (!readFaults(c, *faults, card))
            return false;
    }
    return true;
}

bool readCarrier(Checker &c, const JsonValue &v, CarrierDesc *carrier)
{
    if (!c.isType(v, JsonValue::Object, key("carrier")))
        return false;
    if (!c.onlyKeys(v, {QStringLiteral("model"), QStringLiteral("slots")}, "a carrier"))
        return false;
    const JsonValue *model = v.member(QStringLiteral("model"));
    if (!model)
        return c.failAt(v.pos, QStringLiteral("missing key \"model\" in a carrier"));
    qint64 n = 0;
    if (!c.integer(*model, key("model"), 0, 65535, &n))
        return false;
    carrier->model = ViUInt16(n);
    const JsonValue *cardSlots = v.member(QStringLiteral("slots"));
    if (!cardSlots)
        return c.failAt(v.pos, QStringLiteral("missing key \"slots\" in a carrier"));
    if (!c.isType(*cardSlots, JsonValue::Array, key("slots")))
        return false;
    if (int(cardSlots->items.size()) > MaxSlots)
        return c.failAt(cardSlots->pos, QStringLiteral("a carrier has at most %1 slots").arg(MaxSlots));
    for (const JsonValue &item : cardSlots->items) {
        CardDesc card;
        if (!readCard(c, item, &card))
            return false;
        carrier->cardSlots.push_back(std::move(card));
    }
    return true;
}

bool readResource(Checker &c, const JsonValue &v, ResourceDesc *r)
{
    if (!c.isType(v, JsonValue::Object, QStringLiteral("a resource")))
        return false;
    if (!c.onlyKeys(v, {QStringLiteral("descriptor"), QStringLiteral("slot"), QStringLiteral("address"), QStringLiteral("hostname"),
                        QStringLiteral("deviceName"), QStringLiteral("openDelayMs"), QStringLiteral("openStatus"), QStringLiteral("carrier")},
                    "a resource"))
        return false;
    const JsonValue *descriptor = v.member(QStringLiteral("descriptor"));
    if (!descriptor)
        return c.failAt(v.pos, QStringLiteral("missing key \"descriptor\" in a resource"));
    if (!c.isType(*descriptor, JsonValue::String, key("descriptor")))
        return false;
    r->descriptor = descriptor->text;
    if (!parseDescriptor(r->descriptor, &r->parsed))
        return c.failAt(descriptor->pos, QStringLiteral("\"%1\" is not a VISA resource descriptor").arg(r->descriptor));
    qint64 n = 0;
    if (const JsonValue *slot = v.member(QStringLiteral("slot"))) {
        if (!c.integer(*slot, key("slot"), -32768, 32767, &n))
            return false;
        r->hasSlot = true;
        r->slot = ViInt16(n);
    }
    const int textMax = VI_FIND_BUFLEN - 1;
    if (const JsonValue *t = v.member(QStringLiteral("address"))) {
        if (!c.text(*t, key("address"), textMax, &r->address))
            return false;
        r->hasAddress = true;
    }
    if (const JsonValue *t = v.member(QStringLiteral("hostname"))) {
        if (!c.text(*t, key("hostname"), textMax, &r->hostname))
            return false;
        r->hasHostname = true;
    }
    if (const JsonValue *t = v.member(QStringLiteral("deviceName"))) {
        if (!c.text(*t, key("deviceName"), textMax, &r->deviceName))
            return false;
        r->hasDeviceName = true;
    }
    if (const JsonValue *delay = v.member(QStringLiteral("openDelayMs"))) {
        if (!c.isType(*delay, JsonValue::Number, key("openDelayMs")))
            return false;
        if (delay->number < 0)
            return c.failAt(delay->pos, QStringLiteral("\"openDelayMs\" must not be negative"));
        if (!(delay->number <= MaxOpenDelayMs))
            return c.failAt(delay->pos, QStringLiteral("\"openDelayMs\" must be at most %1 (an hour)").arg(qint64(MaxOpenDelayMs)));
        r->openDelayMs = delay->number;
    }
    if (const JsonValue *status = v.member(QStringLiteral("openStatus"))) {
        if (!c.status(*status, key("openStatus"), &r->openStatus))
            return false;
    }
    if (const JsonValue *carrier = v.member(QStringLiteral("carrier"))) {
        if (!readCarrier(c, *carrier, &r->carrier))
            return false;
        r->isCarrier = true;
    }
    return true;
}

} // namespace

int functionIndex(const QString &name)
{
    for (int i = 0; i < FunctionCount; ++i) {
        if (name == QLatin1String(FunctionNames[i]))
            return i;
    }
    return -1;
}

const char *functionName(int index)
{
    return index >= 0 && index < FunctionCount ? FunctionNames[index] : "";
}

bool readSystem(const QByteArray &json, const QString &source, SystemDesc *out, QString *error)
{
    Checker c(source);
    JsonValue root;
    JsonPos pos;
    QString reason;
    if (!parseJson(json, &root, &pos, &reason)) {
        c.failAt(pos, reason);
        *error = c.error;
        return false;
    }
    SystemDesc system;
    system.libRevision = QLatin1String(DefaultLibRevision);
    system.driverRevision = QLatin1String(DefaultDriverRevision);
    const bool ok = [&]() {
        if (root.type != JsonValue::Object)
            return c.failAt(root.pos, QStringLiteral("the system must be a JSON object, not %1").arg(QLatin1String(JsonValue::typeName(root.type))));
        if (!c.onlyKeys(root, {QStringLiteral("libRevision"), QStringLiteral("driverRevision"), QStringLiteral("timeScale"), QStringLiteral("resources")}, "the system"))
            return false;
        if (const JsonValue *t = root.member(QStringLiteral("libRevision"))) {
            if (!c.text(*t, key("libRevision"), zq5500_REVISION_BUFLEN - 1, &system.libRevision))
                return false;
        }
        if (const JsonValue *t = root.member(QStringLiteral("driverRevision"))) {
            if (!c.text(*t, key("driverRevision"), zq7260_REVISION_BUFLEN - 1, &system.driverRevision))
                return false;
        }
        if (const JsonValue *scale = root.member(QStringLiteral("timeScale"))) {
            if (!c.isType(*scale, JsonValue::Number, key("timeScale")))
                return false;
            if (scale->number < 0)
                return c.failAt(scale->pos, QStringLiteral("\"timeScale\" must not be negative"));
            if (!(scale->number <= MaxTimeScale))
                return c.failAt(scale->pos, QStringLiteral("\"timeScale\" must be at most %1").arg(MaxTimeScale));
            system.timeScale = scale->number;
        }
        const JsonValue *resources = root.member(QStringLiteral("resources"));
        if (!resources)
            return c.failAt(root.pos, QStringLiteral("missing key \"resources\" (write \"resources\": [] for a system without resources)"));
        if (!c.isType(*resources, JsonValue::Array, key("resources")))
            return false;
        QHash<QString, int> seen; // canonical descriptor -> index
        for (const JsonValue &item : resources->items) {
            ResourceDesc r;
            if (!readResource(c, item, &r))
                return false;
            const auto it = seen.constFind(r.parsed.key);
            if (it != seen.constEnd()) {
                const QString &other = system.resources.at(size_t(it.value())).descriptor;
                const JsonValue *d = item.member(QStringLiteral("descriptor"));
                return c.failAt(d->pos, other == r.descriptor
                                            ? QStringLiteral("duplicate descriptor \"%1\"").arg(r.descriptor)
                                            : QStringLiteral("duplicate descriptor \"%1\" (the same resource as \"%2\")").arg(r.descriptor, other));
            }
            seen.insert(r.parsed.key, int(system.resources.size()));
            system.resources.push_back(std::move(r));
        }
        return true;
    }();
    if (!ok) {
        *error = c.error;
        return false;
    }
    *out = std::move(system);
    return true;
}

} // namespace zqsim
