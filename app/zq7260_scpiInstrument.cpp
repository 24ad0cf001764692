/*
 * Answers the SCPI commands for one card by registering handlers on a command table and holding
 * the settings as members. A setting command checks its parameter, and then the member and,
 * outside demo mode, the card take the new value through the session of the acquisition control.
 * Driver failures arrive through a reporter callback that notes the first in m_failedStatus and
 * m_failedDetail, so a handler clears the status before its calls and asks callsFailed()
 * afterwards. INITiate starts the acquisition and the timer, poll() follows it to its end and
 * keeps the record, and FETCh? reads that record.
 */
#include "zq7260_scpiInstrument.h"

#include "zq7260_scpiCall.h"
#include "zq7260_scpiCommon.h"
#include "zq7260_scpiData.h"

#include "zq7260fp_acquisitionControl.h"
#include "zq7260fp_card.h"
#include "zq7260fp_cardSession.h"
#include "zq7260fp_daqGrid.h"
#include "zq7260fp_daqRecord.h"
#include "zq7260fp_export.h"

#include <zq7260.h>
#include <zq7260_records.h>

#include <QTimer>

#include <cmath>

namespace {

// Channels as SCPI numbers them: 1 to 24 the inputs, 25 the ground channel, 26 the reference.
constexpr int MaxChannel = zq7260fp_card::ChannelCount;

// Formats channel ids as a SCPI channel list. The ids count from 0 and the list from 1, so ids 0,
// 1 and 24 give (@1,2,25); no ids give (@).
QByteArray channelList(const QVector<int> &ids)
{
    QByteArray text = "(@";
    for (int i = 0; i < ids.size(); ++i)
        text += (i ? "," : "") + QByteArray::number(ids.at(i) + 1);
    return text + ')';
}

// The trigger sources by index, as CONFigure:TRIGger:SOURce names them.
const char *const triggerForms[zq7260fp_card::TriggerSourceCount] = {"CLOCk", "MOTHerboard", "SOFTware", "FRONt"};
const char *const triggerAnswers[zq7260fp_card::TriggerSourceCount] = {"CLOC", "MOTH", "SOFT", "FRON"};

// The shortest scan interval that leaves a scan its conversions, as the acquisition dialog bounds
// its interval control.
double shortestInterval(quint32 pattern, double conversion)
{
    // One scan is a conversion per selected channel plus a fixed overhead: 4 channels at 51.2 µs
    // take 204.8 µs before the overhead. scanIntervalFor() turns that into an interval, which is
    // then raised to ScanIntervalMin if it lies below.
    const double scan = qPopulationCount(pattern) * conversion + zq7260fp_daqGrid::ScanOverhead;
    const double shortest = zq7260fp_daqGrid::scanIntervalFor(scan);
    return std::isfinite(shortest) ? qMax(zq7260fp_daqGrid::ScanIntervalMin, shortest)
                                   : zq7260fp_daqGrid::ScanIntervalMax;
}

} // namespace

// The control is created in the body and not in the initialiser list, because its callbacks write
// m_failedStatus and m_failedDetail. These are declared after m_control and so would be
// initialised later than it.
zq7260_scpiInstrument::zq7260_scpiInstrument(ViSession vi, bool demo, const Identity &identity, QObject *parent)
    : QObject(parent)
    , m_vi(vi)
    , m_demo(demo)
    , m_identity(identity)
    , m_poll(new QTimer(this))
{
    // Keeps the first failure until the status is cleared, so later errors do not overwrite it.
    // VISA errors are negative; a positive status is a warning and is not noted.
    auto reporter = [this](ViStatus status, const char *callText) {
        if (status < VI_SUCCESS && m_failedStatus >= VI_SUCCESS) {
            m_failedStatus = status;
            // The function's name, then the driver's text: the queue keeps a detail short.
            QByteArray function(callText);
            // Cuts the call text at its parenthesis: zq7260_getConvTime(d_vi, &convTime) is
            // reported as zq7260_getConvTime.
            const int paren = function.indexOf('(');
            if (paren > 0)
                function.truncate(paren);
            m_failedDetail = function + ": " + driverText(status);
        }
    };
    // The panel's own warnings (a read refused) go to the same report.
    auto warner = [this](const QString &text) {
        // A warning has no driver status, so an error status is put in its place to make
        // callsFailed() and poll() see a failure. The client gets the text, not this status.
        if (m_failedStatus >= VI_SUCCESS) {
            m_failedStatus = VI_ERROR_INV_PARAMETER;
            m_failedDetail = text.toUtf8();
        }
    };
    m_control = std::make_unique<zq7260fp_acquisitionControl>(vi, demo, reporter, warner);
    // Without an environment the variant is unknown and the AA model is assumed, as the panel does.
    if (!demo) {
        const zq7260_instrEnv *environment = m_control->session().environment();
        m_failedStatus = VI_SUCCESS;
        if (environment && environment->head.modelVariant == zq7260_VARIANT_AB)
            m_model = QStringLiteral("7260-AB");
    }
    m_poll->setInterval(demo ? demoPollMs : pollMs);
    connect(m_poll, &QTimer::timeout, this, &zq7260_scpiInstrument::poll);
    addCommands();
}

// Defined here because destroying the unique_ptr needs the complete type of the control, which the
// class declaration has only as a forward declaration.
zq7260_scpiInstrument::~zq7260_scpiInstrument() = default;

bool zq7260_scpiInstrument::isRunning() const
{
    return m_control->isRunning();
}

// Falls back to the number when the driver gives no text. The unsigned cast gives the usual
// hexadecimal form: VI_ERROR_INV_PARAMETER, a negative number, becomes status 0xbfff0078.
QByteArray zq7260_scpiInstrument::driverText(ViStatus status) const
{
    ViChar message[zq7260_ERROR_MESSAGE_BUFLEN] = {};
    if (zq7260_error_message(m_vi, status, message) < VI_SUCCESS || message[0] == '\0')
        return "status 0x" + QByteArray::number(quint32(status), 16);
    message[sizeof message - 1] = '\0';
    return QByteArray(message);
}

// Turns the noted failure into one error of the command and clears it, so it is reported once. The
// caller must have cleared the status before its driver calls; otherwise an older failure would be
// charged to this command.
bool zq7260_scpiInstrument::callsFailed(zq7260_scpiCall &c)
{
    if (m_failedStatus >= VI_SUCCESS)
        return false;
    c.error(-240, m_failedDetail);
    m_failedStatus = VI_SUCCESS;
    m_failedDetail.clear();
    return true;
}

// Sends the five settings together from the members, so a handler updates its members before
// calling this, and the settings it did not touch are sent again as held.
bool zq7260_scpiInstrument::writeSettings(zq7260_scpiCall &c)
{
    if (m_demo)
        return true;
    m_failedStatus = VI_SUCCESS;
    zq7260fp_cardSession::Configuration configuration;
    configuration.channelPattern = m_pattern;
    configuration.scans = m_scans;
    configuration.scanInterval = m_interval;
    configuration.conversionTime = m_conversion;
    configuration.triggerSource = m_trigger;
    m_control->session().writeConfiguration(configuration);
    return !callsFailed(c);
}

bool zq7260_scpiInstrument::writeFrontEnd(zq7260_scpiCall &c)
{
    if (m_demo)
        return true;
    m_failedStatus = VI_SUCCESS;
    m_control->session().writeFrontEnd(m_gain, m_filter, 0);
    return !callsFailed(c);
}

// Brings card and members to the start-up state. Because the timer is stopped here, no later tick
// can end a running acquisition or announce it, so this method calls end() and emits completed()
// itself. FETCh? answers -230 afterwards until another acquisition has been kept.
void zq7260_scpiInstrument::reset()
{
    const bool running = m_control->isRunning();
    abort();
    if (running)
        m_control->end();
    m_poll->stop();
    m_pattern = zq7260fp_cardSession::StartChannelPattern;
    m_scans = zq7260fp_cardSession::StartScans;
    m_interval = zq7260fp_cardSession::StartScanInterval;
    m_trigger = 0;
    m_count = -1;
    m_hasLast = false;
    if (m_demo) {
        m_conversion = zq7260fp_daqGrid::ConvTimeMin;
        m_gain = 0;
        m_filter = 0;
        m_vref = 0.0;
    } else {
        const zq7260fp_cardSession &session = m_control->session();
        session.writeStartConfiguration();
        // What the start-up configuration leaves as it was: as the card holds it.
        session.readConversionTime(&m_conversion, "zq7260_getConvTime(d_vi, &convTime)");
        int otd = 0;
        session.readFrontEnd(&m_gain, &m_filter, &otd, "zq7260_getFEconf(d_vi, &gain, &filt, &otd)");
        session.readVrefOutput(session.environment(), &m_vref);
    }
    // Whoever waits for the acquisition that was stopped goes on.
    if (running)
        emit completed();
}

void zq7260_scpiInstrument::takeCardSettings()
{
    if (m_demo)
        return;
    // The record starts out with the held values, so a field that readSetup() leaves alone comes
    // back as it was.
    zq7260fp_daqRecord record;
    record.channels = zq7260fp_daqRecord::channelsOfPattern(m_pattern);
    record.triggerSource = m_trigger;
    record.scanInterval = m_interval;
    record.conversionTime = m_conversion;
    record.gain = m_gain;
    record.filter = m_filter;
    m_control->session().readSetup(record);
    m_pattern = 0;
    for (const int id : qAsConst(record.channels))
        m_pattern |= quint32(1) << id;
    m_trigger = record.triggerSource;
    m_interval = record.scanInterval;
    m_conversion = record.conversionTime;
    m_gain = record.gain;
    m_filter = record.filter;
    // The scans are not read back: as many as the channels leave room for, at most the panel's.
    m_scans = qMin(int(zq7260fp_cardSession::StartScans),
                   zq7260fp_daqRecord::maxScans(qMax(1, int(qPopulationCount(m_pattern)))));
}

void zq7260_scpiInstrument::abort()
{
    m_control->stop();
}

// Runs between commands, so there is no command to put an error on, and failures go out by signal.
// cardError() is emitted before completed(), so a listener learns of the failure before it takes
// the operation as finished.
void zq7260_scpiInstrument::poll()
{
    m_failedStatus = VI_SUCCESS;
    pollOnce();
    if (m_failedStatus < VI_SUCCESS) {
        // The detail is copied and the state cleared before the signal, since a directly connected
        // slot may run further driver calls that note failures of their own.
        const QByteArray detail = m_failedDetail;
        m_failedStatus = VI_SUCCESS;
        m_failedDetail.clear();
        emit cardError(-240, detail);
    }
    // pollOnce() stops the timer when the acquisition has ended and leaves it running while it
    // waits, so this holds on the tick that ended it.
    if (!m_control->isRunning() && !m_poll->isActive())
        emit completed();
}

// Does one step of the acquisition: ask the card, note the count, and let the control decide what
// follows. Wait returns with the timer running; the two endings leave the switch and stop it.
void zq7260_scpiInstrument::pollOnce()
{
    const zq7260fp_acquisitionControl::Answer answer = m_control->poll();
    if (!answer.answered)
        m_control->reportNoAnswer(answer.status);
    if (answer.count >= 0)
        m_count = answer.count;
    switch (m_control->next(answer)) {
    case zq7260fp_acquisitionControl::Next::Wait:
        return;
    case zq7260fp_acquisitionControl::Next::EndAfterStop:
        m_control->end();
        break;
    case zq7260fp_acquisitionControl::Next::Complete: {
        const int scans = m_control->complete();
        if (scans > 0) {
            m_control->keep(scans);
            m_hasLast = true;
        }
        break;
    }
    }
    m_poll->stop();
    m_count = -1;
}

void zq7260_scpiInstrument::addCommands()
{
    using T = zq7260_scpiCommandTable;
    zq7260_scpiCommon::Hooks hooks;
    hooks.identity = [this]() {
        // The card reports no serial number: its function-card number in the carrier stands for it.
        QByteArray serial = m_demo ? QByteArray("DEMO") : QByteArray("FC") + QByteArray::number(m_identity.cardNumber);
        // The identity is four fields parted by commas, so a comma in the version would add a
        // fifth: 1,2 becomes 1 2.
        QByteArray version = m_identity.version.toLatin1();
        version.replace(',', ' ');
        return "Zentrix,7260," + serial + ',' + version;
    };
    hooks.reset = [this](zq7260_scpiCall &c) {
        m_failedStatus = VI_SUCCESS;
        reset();
        callsFailed(c);
    };
    hooks.operationPending = [this]() { return m_control->isRunning(); };
    zq7260_scpiCommon::addTo(&m_table, hooks);

    m_table.add("CONFigure:CHANnels", T::ChangesCard, 1, 1, [this](zq7260_scpiCall &c) {
        QVector<int> channels;
        if (!c.channels(0, &channels))
            return;
        // Built in a local, so a bad channel or too many values leave the held pattern as it was.
        // A channel named twice sets the same bit: (@1,1,3) gives 1 + 4 = 5.
        quint32 pattern = 0;
        for (const int ch : channels) {
            if (ch < 1 || ch > MaxChannel) {
                c.error(-222, QByteArray::number(ch) + " is not a channel of 1 to " + QByteArray::number(MaxChannel));
                return;
            }
            pattern |= quint32(1) << (ch - 1);
        }
        // Counts the bits, not the list, so repeated channels weigh once. The product below is
        // taken in 64 bits to keep it from overflowing an int.
        const int count = int(qPopulationCount(pattern));
        // The read buffer holds the scans of every channel.
        if (qint64(count) * m_scans > zq7260fp_daqRecord::MaxValues) {
            c.error(-221, QByteArray::number(m_scans) + " scans of " + QByteArray::number(count) + " channels exceed "
                              + QByteArray::number(zq7260fp_daqRecord::MaxValues) + " values");
            return;
        }
        // Set before the interval is worked out, which depends on it. An interval that is long
        // enough stays, so dropping channels does not shorten it again.
        m_pattern = pattern;
        // More channels take longer: the interval is raised as the dialog raises it.
        m_interval = qMax(m_interval, shortestInterval(m_pattern, m_conversion));
        writeSettings(c);
    });
    m_table.add("CONFigure:CHANnels?", T::NoFlags, 0, 0, [this](zq7260_scpiCall &c) {
        quint32 pattern = m_pattern;
        if (!m_demo) {
            m_failedStatus = VI_SUCCESS;
            m_control->session().readChannelPattern(&pattern);
            if (callsFailed(c))
                return;
        }
        c.reply(channelList(zq7260fp_daqRecord::channelsOfPattern(pattern)));
    });
    m_table.add("CONFigure:SCANs", T::ChangesCard, 1, 1, [this](zq7260_scpiCall &c) {
        // The limit follows the channels selected now, so a client near it has to lower the
        // channels before it raises the scans, and the other way round. The qMax keeps the channel
        // count passed on at 1 or more.
        const int most = zq7260fp_daqRecord::maxScans(qMax(1, int(qPopulationCount(m_pattern))));
        qint64 scans = 0;
        if (!c.integer(0, {1, double(most), double(zq7260fp_cardSession::StartScans)}, &scans))
            return;
        m_scans = int(scans);
        writeSettings(c);
    });
    // The card does not read its scan count back: the value written.
    m_table.add("CONFigure:SCANs?", T::NoFlags, 0, 0,
                [this](zq7260_scpiCall &c) { c.reply(QByteArray::number(m_scans)); });
    m_table.add("CONFigure:INTerval", T::ChangesCard, 1, 1, [this](zq7260_scpiCall &c) {
        double seconds = 0;
        // From the shortest interval the channels' conversions leave.
        if (!c.number(0,
                      {shortestInterval(m_pattern, m_conversion), zq7260fp_daqGrid::ScanIntervalMax,
                       zq7260fp_cardSession::StartScanInterval, "S"},
                      &seconds))
            return;
        // The card's grid, as the dialog applies it.
        m_interval = zq7260fp_daqGrid::snapScanInterval(seconds);
        writeSettings(c);
    });
    m_table.add("CONFigure:INTerval?", T::NoFlags, 0, 0, [this](zq7260_scpiCall &c) {
        double seconds = m_interval;
        if (!m_demo) {
            m_failedStatus = VI_SUCCESS;
            m_control->session().readScanInterval(&seconds, "zq7260_getScanInterval(d_vi, &ival)");
            if (callsFailed(c))
                return;
        }
        c.reply(zq7260_scpiData::number(seconds));
    });
    m_table.add("CONFigure:CONVersion", T::ChangesCard, 1, 1, [this](zq7260_scpiCall &c) {
        double seconds = 0;
        if (!c.number(
                0, {zq7260fp_daqGrid::ConvTimeMin, zq7260fp_daqGrid::ConvTimeMax, zq7260fp_daqGrid::ConvTimeMin, "S"},
                &seconds))
            return;
        // The channels' conversions must fit the interval, which is at most ScanIntervalMax.
        const double scan = qPopulationCount(m_pattern) * seconds + zq7260fp_daqGrid::ScanOverhead;
        if (scan > zq7260fp_daqGrid::ScanIntervalMax) {
            c.error(-221, "the conversions of " + QByteArray::number(qPopulationCount(m_pattern))
                              + " channels exceed the longest scan interval");
            return;
        }
        m_conversion = seconds;
        if (!writeSettings(c))
            return;
        // The card keeps the conversion time on its own grid: the value it holds, from which the
        // interval is raised as the dialog raises it.
        if (!m_demo)
            m_control->session().readConversionTime(&m_conversion, "zq7260_getConvTime(d_vi, &convTime)");
        // With 4 channels, going from 51.2 to 102.4 µs lifts the conversions of a scan from 204.8
        // to 409.6 µs. An interval still long enough is left alone, and then no second write is
        // made.
        const double shortest = shortestInterval(m_pattern, m_conversion);
        if (m_interval < shortest) {
            m_interval = shortest;
            writeSettings(c);
        }
    });
    m_table.add("CONFigure:CONVersion?", T::NoFlags, 0, 0, [this](zq7260_scpiCall &c) {
        double seconds = m_conversion;
        if (!m_demo) {
            m_failedStatus = VI_SUCCESS;
            m_control->session().readConversionTime(&seconds, "zq7260_getConvTime(d_vi, &convTime)");
            if (callsFailed(c))
                return;
        }
        c.reply(zq7260_scpiData::number(seconds));
    });
    m_table.add("CONFigure:TRIGger:SOURce", T::ChangesCard, 1, 1, [this](zq7260_scpiCall &c) {
        int index = 0;
        if (!c.choice(0, {triggerForms[0], triggerForms[1], triggerForms[2], triggerForms[3]}, &index))
            return;
        m_trigger = index;
        writeSettings(c);
    });
    m_table.add("CONFigure:TRIGger:SOURce?", T::NoFlags, 0, 0, [this](zq7260_scpiCall &c) {
        int source = m_trigger;
        if (!m_demo) {
            m_failedStatus = VI_SUCCESS;
            m_control->session().readTriggerSource(&source);
            if (callsFailed(c))
                return;
        }
        if (source < 0 || source >= zq7260fp_card::TriggerSourceCount) {
            c.error(-230, "the card reads trigger source " + QByteArray::number(source));
            return;
        }
        c.reply(triggerAnswers[source]);
    });
    m_table.add("CONFigure:GAIN", T::ChangesCard, 1, 1, [this](zq7260_scpiCall &c) {
        qint64 factor = 0;
        if (!c.integer(0, {1, 1000, 1}, &factor))
            return;
        // The setting is held as an index into gainFactors, not as the factor. 50 passes the range
        // above but is not a gain on offer, so it ends as -222.
        int index = -1;
        for (int i = 0; i < zq7260fp_card::GainCount; ++i) {
            if (zq7260fp_card::gainFactors[i] == factor)
                index = i;
        }
        if (index < 0) {
            c.error(-222, QByteArray::number(factor) + " is not a gain of 1, 10, 100 or 1000");
            return;
        }
        m_gain = index;
        writeFrontEnd(c);
    });
    m_table.add("CONFigure:GAIN?", T::NoFlags, 0, 0, [this](zq7260_scpiCall &c) {
        int gain = m_gain, filter = m_filter, otd = 0;
        if (!m_demo) {
            m_failedStatus = VI_SUCCESS;
            m_control->session().readFrontEnd(&gain, &filter, &otd, "zq7260_getFEconf(d_vi, &gain, &filt, &otd)");
            if (callsFailed(c))
                return;
        }
        if (gain < 0 || gain >= zq7260fp_card::GainCount) {
            c.error(-230, "the card reads gain index " + QByteArray::number(gain));
            return;
        }
        c.reply(QByteArray::number(zq7260fp_card::gainFactors[gain]));
    });
    // The filter by its index: 0 bypass, 1 1 kHz, 2 100 Hz, 3 10 Hz.
    m_table.add("CONFigure:FILTer", T::ChangesCard, 1, 1, [this](zq7260_scpiCall &c) {
        qint64 index = 0;
        if (!c.integer(0, {0, double(zq7260fp_card::FilterCount - 1), 0}, &index))
            return;
        m_filter = int(index);
        writeFrontEnd(c);
    });
    m_table.add("CONFigure:FILTer?", T::NoFlags, 0, 0, [this](zq7260_scpiCall &c) {
        int gain = m_gain, filter = m_filter, otd = 0;
        if (!m_demo) {
            m_failedStatus = VI_SUCCESS;
            m_control->session().readFrontEnd(&gain, &filter, &otd, "zq7260_getFEconf(d_vi, &gain, &filt, &otd)");
            if (callsFailed(c))
                return;
        }
        c.reply(QByteArray::number(filter));
    });
    // The reference output in volts: one of the card's reference voltages, through its reference
    // interface.
    m_table.add("CONFigure:REFerence", T::ChangesCard, 1, 1, [this](zq7260_scpiCall &c) {
        double volts = 0;
        if (!c.number(0, {-10.0, 10.0, 0.0, "V"}, &volts))
            return;
        if (!m_demo) {
            m_failedStatus = VI_SUCCESS;
            const zq7260fp_cardSession &session = m_control->session();
            const zq7260_instrEnv *environment = session.environment();
            if (callsFailed(c))
                return;
            // The environment may be null, so the interface, its count and its values are tested
            // in turn before the table is read.
            const zq7260_vrefInterface *vref = environment ? environment->head.ifVref : nullptr;
            if (!vref || !vref->count || !vref->values) {
                c.error(-200, "the card offers no reference output");
                return;
            }
            // The driver's table, read within a bound whatever count it reports.
            const int count = qBound(0, int(*vref->count), 1024);
            // Collects the distinct values for the error text. The space before and the comma
            // after mark off an entry, so that 5 is not taken as present because 2.5 is. The list
            // covers the values read whenever none matches, as the loop stops early on a match
            // alone.
            QByteArray offered;
            bool found = false;
            for (int i = 0; i < count && !found; ++i) {
                const double v = vref->values[i];
                // The tolerance is 1e-9 V up to 1 V and relative above that, 1e-8 V at 10 V, so
                // small rounding differences do not prevent a match.
                found = std::fabs(volts - v) <= 1e-9 * qMax(1.0, std::fabs(v));
                if (!offered.contains(' ' + zq7260_scpiData::number(v) + ','))
                    offered += ' ' + zq7260_scpiData::number(v) + ',';
            }
            if (!found) {
                offered.chop(1);
                c.error(-222, zq7260_scpiData::number(volts) + " V is not one of" + offered);
                return;
            }
            if (!session.writeVrefOutput(environment, volts)) {
                callsFailed(c);
                return;
            }
        }
        // Reached after the card has taken the voltage, so a refused one does not get into the
        // record that INITiate makes up. In demo mode a value within the range is taken without a
        // table.
        m_vref = volts;
    });
    m_table.add("CONFigure:REFerence?", T::NoFlags, 0, 0, [this](zq7260_scpiCall &c) {
        double volts = m_vref;
        if (!m_demo) {
            m_failedStatus = VI_SUCCESS;
            const zq7260fp_cardSession &session = m_control->session();
            const zq7260_instrEnv *environment = session.environment();
            if (callsFailed(c))
                return;
            // False has two outcomes: a failed call is reported by callsFailed(), and without one
            // the card is said to have no reference output. The nested test keeps one command from
            // queueing both errors.
            if (!session.readVrefOutput(environment, &volts)) {
                if (!callsFailed(c))
                    c.error(-200, "the card offers no reference output");
                return;
            }
        }
        c.reply(zq7260_scpiData::number(volts));
    });

    m_table.add("INITiate[:IMMediate]", T::ChangesCard, 0, 0, [this](zq7260_scpiCall &c) {
        if (m_control->isRunning()) {
            c.error(-200, "an acquisition is under way");
            return;
        }
        zq7260fp_daqRecord setup;
        setup.demo = m_demo;
        setup.model = m_demo ? QStringLiteral("7260-AA (DEMO)") : m_model;
        setup.libRevision = m_identity.libRevision;
        setup.descriptor = m_identity.descriptor;
        setup.cardNumber = m_identity.cardNumber;
        setup.driverRevision = m_identity.driverRevision;
        setup.channels = zq7260fp_daqRecord::channelsOfPattern(m_pattern);
        setup.scansAsked = m_scans;
        setup.triggerSource = m_trigger;
        setup.scanInterval = m_interval;
        setup.conversionTime = m_conversion;
        setup.gain = m_gain;
        setup.filter = m_filter;
        setup.vref = m_vref;
        setup.cardChannelCount = m_demo ? setup.channels.size() : -1;
        m_failedStatus = VI_SUCCESS;
        m_control->start(setup);
        // The demo waits for its trigger; the card's clock divider starts the scans by itself.
        if (m_demo && m_trigger == 0)
            m_control->pulseTrigger();
        // The command returns while the acquisition runs; from here the timer carries it. The
        // count leaves -1, its value between acquisitions.
        m_count = 0;
        m_poll->start();
        callsFailed(c);
    });
    // Returns without waiting for the end: STATus:ACQuisition? can still answer WAIT or RUN until
    // a poll has seen the stop, and completed() follows from there.
    m_table.add("ABORt", T::ChangesCard, 0, 0, [this](zq7260_scpiCall &c) {
        m_failedStatus = VI_SUCCESS;
        abort();
        callsFailed(c);
    });
    m_table.add("*TRG", T::ChangesCard, 0, 0, [this](zq7260_scpiCall &c) {
        m_failedStatus = VI_SUCCESS;
        m_control->pulseTrigger();
        callsFailed(c);
    });
    m_table.add("STATus:ACQuisition?", T::NoFlags, 0, 0, [this](zq7260_scpiCall &c) {
        if (!m_control->isRunning()) {
            c.reply("IDLE," + QByteArray::number(m_hasLast ? m_control->last().scans : 0));
            return;
        }
        const QByteArray state = m_control->state() == zq7260fp_acquisitionControl::Waiting ? "WAIT" : "RUN";
        c.reply(state + ',' + QByteArray::number(qMax(0, m_count)));
    });
    m_table.add("FETCh[:DATA]?", T::NoFlags, 0, 1, [this](zq7260_scpiCall &c) {
        if (!m_hasLast) {
            c.error(-230, "no acquisition has completed");
            return;
        }
        const zq7260fp_daqRecord &last = m_control->last();
        QVector<int> positions;
        if (c.parameterCount() > 0) {
            QVector<int> channels;
            if (!c.channels(0, &channels))
                return;
            for (const int ch : channels) {
                // k is the channel's place in the record, not its number: in a record of channels
                // 2, 5 and 7 the ids are 1, 4 and 6, and channel 5 is at k = 1.
                const int k = last.channels.indexOf(ch - 1);
                if (k < 0) {
                    c.error(-222, "channel " + QByteArray::number(ch) + " is not in the acquisition "
                                      + channelList(last.channels));
                    return;
                }
                positions.append(k);
            }
        }
        if (positions.isEmpty()) {
            c.replyValues(last.values.constData(), last.scans * last.channelCount());
            return;
        }
        QVector<double> values;
        // The answer is grouped by channel, the scans of the first requested channel and then
        // those of the next: 3 channels of 100 scans make 300 values.
        values.reserve(positions.size() * last.scans);
        for (const int k : positions)
            std::copy_n(last.channelValues(k), last.scans, std::back_inserter(values));
        c.replyValues(values.constData(), values.size());
    });
    m_table.add("FETCh:HEADer?", T::NoFlags, 0, 0, [this](zq7260_scpiCall &c) {
        if (!m_hasLast) {
            c.error(-230, "no acquisition has completed");
            return;
        }
        // The CSV's comment lines as key=value lines in a definite-length block: their values may
        // hold any character but the newline, which would end the response.
        QByteArray text;
        // The text is finished before block() is called, because a definite-length block states
        // its size ahead of its data. Keys and values are joined as UTF-8, so that size is one of
        // bytes, not of characters.
        for (const zq7260fp_export::Field &field : zq7260fp_export::headerFields(m_control->last()))
            text += field.key.toUtf8() + '=' + field.value.toUtf8() + '\n';
        c.reply(zq7260_scpiData::block(text));
    });
}
