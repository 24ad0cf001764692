/*
 * Turns the parsed parameters of one command into checked C++ values for its handler, and holds
 * what the handler answers. A reader looks up parameter i, tests that it is there and of the right
 * type, and writes its out argument once the checks have passed; otherwise it queues a SCPI error
 * in the session and returns false. Numbers with a unit go through the SI prefix table before the
 * range check, and integers build on the same path. The answer stays in the call until it is
 * fetched through response().
 */
#include "zq7260_scpiCall.h"

#include "zq7260_scpiParser.h"
#include "zq7260_scpiSession.h"

#include <algorithm>
#include <cmath>

namespace {

// The power of ten of an SI prefix as SCPI spells them (M is milli, MA mega).
bool exponentOf(const QByteArray &prefix, int *exponent)
{
    // The match is exact and in capitals. M stands for -3 here, so number() has to replace it for
    // MHZ and MOHM.
    static const struct
    {
        const char *name;
        int exponent;
    } prefixes[] = {{"", 0},   {"EX", 18}, {"PE", 15}, {"T", 12},  {"G", 9},   {"MA", 6}, {"K", 3},
                    {"M", -3}, {"U", -6},  {"N", -9},  {"P", -12}, {"F", -15}, {"A", -18}};
    for (const auto &p : prefixes) {
        if (prefix == p.name) {
            *exponent = p.exponent;
            return true;
        }
    }
    return false;
}

// A number as written with its power of ten moved by shift: exact, as 1.024 ms is 1.024E-3 s.
bool shifted(const QByteArray &text, int shift, double *value)
{
    // The shift is added to the written exponent instead of multiplying the value, which would
    // round a second time: 1.024 with shift -3 is read as 1.024e-3, and 5E3 with shift -3 as 5e0.
    QByteArray mantissa = text;
    int exponent = 0;
    // indexOf gives -1 for a letter that is absent, so the larger result is the exponent's
    // position, or -1 when there is none.
    const int e = std::max(text.indexOf('E'), text.indexOf('e'));
    bool ok = true;
    if (e >= 0) {
        mantissa = text.left(e);
        const QByteArray digits = text.mid(e + 1);
        // Nine characters fit an int whatever the digits; a longer exponent is refused, which
        // number() reports as -222.
        exponent = digits.size() <= 9 ? digits.toInt(&ok) : 0;
        ok = ok && digits.size() <= 9;
    }
    if (!ok)
        return false;
    *value = (mantissa + 'e' + QByteArray::number(qint64(exponent) + shift)).toDouble(&ok);
    // 1E308 with the prefix K would become 1e311, beyond a double, and is refused here.
    return ok && std::isfinite(*value);
}

} // namespace

// The unit is kept by reference and must outlive the call; the suffixes are copied.
zq7260_scpiCall::zq7260_scpiCall(zq7260_scpiSession *session, const zq7260_scpiParser::Unit &unit,
                                 const QVector<int> &suffixes)
    : m_session(session)
    , m_unit(unit)
    , m_suffixes(suffixes)
{ }

int zq7260_scpiCall::parameterCount() const
{
    return m_unit.parameters.size();
}

// The short form ends at the first small letter: MINimum accepts MIN and MINIMUM but not MINI. The
// comparison is case-sensitive, so upper must already be in capitals.
bool zq7260_scpiCall::matches(const QByteArray &upper, const char *form)
{
    const QByteArray f(form);
    int capitals = 0;
    while (capitals < f.size() && !(f.at(capitals) >= 'a' && f.at(capitals) <= 'z'))
        ++capitals;
    return upper == f.left(capitals) || upper == f.toUpper();
}

// MIN, MAX and DEF hand out the range's own figures without a range check, so a Range needs a
// usable default.
bool zq7260_scpiCall::number(int i, const Range &range, double *value) const
{
    if (i >= m_unit.parameters.size()) {
        error(-109, m_unit.text);
        return false;
    }
    const zq7260_scpiParser::Parameter &p = m_unit.parameters.at(i);
    if (p.type == zq7260_scpiParser::Parameter::Character) {
        if (matches(p.text, "MINimum"))
            *value = range.min;
        else if (matches(p.text, "MAXimum"))
            *value = range.max;
        else if (matches(p.text, "DEFault"))
            *value = range.def;
        else {
            error(-104, "a number, MIN, MAX or DEF; " + p.text);
            return false;
        }
        return true;
    }
    if (p.type != zq7260_scpiParser::Parameter::Number) {
        error(-104, "a number; " + m_unit.text);
        return false;
    }
    // Without a suffix the parser's value counts as being in range.unit already.
    double v = p.number;
    if (!p.suffix.isEmpty()) {
        if (!range.unit) {
            error(-138, p.suffix);
            return false;
        }
        const QByteArray unit(range.unit);
        if (!p.suffix.endsWith(unit)) {
            error(-131, p.suffix);
            return false;
        }
        // 2 MHZ with the unit HZ leaves the prefix M, found as -3 and then set to 6, which gives
        // 2e6. 2 MS with the unit S leaves M too, but keeps -3 and gives 0.002.
        const QByteArray prefix = p.suffix.left(p.suffix.size() - unit.size());
        int shift = 0;
        if (!exponentOf(prefix, &shift)) {
            error(-131, p.suffix);
            return false;
        }
        // Mega before hertz and ohms is also written M (MHZ, MOHM), as SCPI allows.
        if (prefix == "M" && (unit == "HZ" || unit == "OHM"))
            shift = 6;
        if (!shifted(p.text, shift, &v)) {
            error(-222, p.text + p.suffix);
            return false;
        }
    }
    // Negating the whole test also refuses a not-a-number, for which both comparisons are false.
    // The ends of the range are allowed.
    if (!(v >= range.min && v <= range.max)) {
        error(-222, zq7260_scpiData::number(v) + " is not in " + zq7260_scpiData::number(range.min) + " to "
                        + zq7260_scpiData::number(range.max));
        return false;
    }
    *value = v;
    return true;
}

// The range is tested before rounding: for 0 to 255, 254.5 gives 255, but 255.4 is refused with
// -222. Halves round away from zero.
bool zq7260_scpiCall::integer(int i, const Range &range, qint64 *value) const
{
    double v = 0.0;
    if (!number(i, range, &v))
        return false;
    *value = qint64(std::llround(v));
    return true;
}

// The index is the position in forms, so a handler's tests depend on the order of its list.
bool zq7260_scpiCall::choice(int i, std::initializer_list<const char *> forms, int *index) const
{
    if (i >= m_unit.parameters.size()) {
        error(-109, m_unit.text);
        return false;
    }
    const zq7260_scpiParser::Parameter &p = m_unit.parameters.at(i);
    if (p.type != zq7260_scpiParser::Parameter::Character) {
        error(-104, "a name; " + m_unit.text);
        return false;
    }
    int n = 0;
    for (const char *form : forms) {
        if (matches(p.text, form)) {
            *index = n;
            return true;
        }
        ++n;
    }
    error(-224, p.text);
    return false;
}

// A number is rounded first: 0.4 is off, 0.5 and -1 are on. A missing parameter or one of another
// type goes on to choice(), which queues the error.
bool zq7260_scpiCall::boolean(int i, bool *value) const
{
    if (i < m_unit.parameters.size() && m_unit.parameters.at(i).type == zq7260_scpiParser::Parameter::Number) {
        const zq7260_scpiParser::Parameter &p = m_unit.parameters.at(i);
        if (!p.suffix.isEmpty()) {
            error(-138, p.suffix);
            return false;
        }
        *value = std::lround(p.number) != 0;
        return true;
    }
    int index = 0;
    if (!choice(i, {"OFF", "ON"}, &index))
        return false;
    *value = index == 1;
    return true;
}

bool zq7260_scpiCall::channels(int i, QVector<int> *channels) const
{
    if (i >= m_unit.parameters.size()) {
        error(-109, m_unit.text);
        return false;
    }
    const zq7260_scpiParser::Parameter &p = m_unit.parameters.at(i);
    if (p.type != zq7260_scpiParser::Parameter::ChannelList) {
        error(-104, "a channel list (@...); " + m_unit.text);
        return false;
    }
    *channels = p.channels;
    return true;
}

bool zq7260_scpiCall::string(int i, QByteArray *text) const
{
    if (i >= m_unit.parameters.size()) {
        error(-109, m_unit.text);
        return false;
    }
    const zq7260_scpiParser::Parameter &p = m_unit.parameters.at(i);
    if (p.type != zq7260_scpiParser::Parameter::String) {
        error(-104, "a quoted string; " + m_unit.text);
        return false;
    }
    *text = p.text;
    return true;
}

void zq7260_scpiCall::reply(const QByteArray &text)
{
    m_response = text;
}

// Encodes at once, in the format the session has now, and replaces an earlier reply.
void zq7260_scpiCall::replyValues(const double *values, int count)
{
    m_response = zq7260_scpiData::encode(values, count, m_session->dataFormat(), m_session->byteOrder());
}

void zq7260_scpiCall::error(int code, const QByteArray &detail) const
{
    m_session->error(code, detail);
}
