/*
 * Carries one run from its options to an exit status. exec() answers help, version and scan at
 * once; otherwise it reads the setup file, opens the card and has configure() fill a record with
 * the settings in force. That record goes to showSettings() or to acquire(), which loops over
 * acquisitions and hands each to write(). Errors of the session and of the acquisition control
 * arrive by callback, and the first is kept in m_failedStatus until the code looks at it after a
 * group of calls. A status other than Done has already been told by fail(), so callers just pass
 * it on.
 */
#include "zq7260_run.h"

#include "zq7260_scan.h"

#include "zq7260fp_acquisitionControl.h"
#include "zq7260fp_card.h"
#include "zq7260fp_cardSession.h"
#include "zq7260fp_daqGrid.h"
#include "zq7260fp_daqRecord.h"
#include "zq7260fp_export.h"
#include "zq7260fp_hdf5Recording.h"
#include "zq7260fp_recorder.h"
#include "zq7260fp_setup.h"
#include "zq7260fp_setupFile.h"
#include "zq7260fp_recordingStop.h"

#include <visa.h>
#include <zq5500.h>
#include <zq7260.h>
#include <zq7260_records.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <cmath>
#include <csignal>

#include <unistd.h>

namespace {

// The type a signal handler may write. It is set but never cleared, so one stop request holds for
// the rest of the process.
volatile std::sig_atomic_t stopSignal = 0;

// A handler may do little more than set such a flag; stopping the card and writing messages is
// left to acquire(), which looks at it between its steps.
extern "C" void onStopSignal(int)
{
    stopSignal = 1;
}

// Stops at the first NUL or at the end of the buffer, so a text that fills the buffer without a
// terminator is not read beyond it.
QString bufferText(const char *buffer, std::size_t size)
{
    std::size_t n = 0;
    while (n < size && buffer[n] != '\0')
        ++n;
    return QString::fromLocal8Bit(buffer, int(n));
}

// Asks without a session, because openCard() and the search need a message when no card is open.
// When the driver has no text for the status the result is empty.
QString driverMessage(ViStatus status)
{
    ViChar message[zq7260_ERROR_MESSAGE_BUFLEN] = {};
    if (zq7260_error_message(VI_NULL, status, message) != VI_SUCCESS)
        return QString();
    return bufferText(message, sizeof message);
}

constexpr int SoftwareTrigger = 2; // zq7260fp_card::triggerSourceNames

QString seconds(double value)
{
    return zq7260fp_export::number(value);
}

} // namespace

const char *const zq7260_run::panelVersion = "4.3.1.8450";

zq7260_run::zq7260_run(const zq7260_options &options, FILE *out, FILE *err)
    : m_options(options)
    , m_out(out)
    , m_err(err)
    // The bar goes only to a terminal, and never among JSON lines.
    , m_progress(!options.quiet && !options.json && err && ::isatty(::fileno(err)) == 1)
{ }

zq7260_run::~zq7260_run() = default;

void zq7260_run::installSignalHandlers()
{
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
}

void zq7260_run::requestStop()
{
    stopSignal = 1;
}

bool zq7260_run::stopRequested()
{
    return stopSignal != 0;
}

// Needs no run object, so the two programs and the launcher can word their errors in the same way
// before one exists. The level appears only in JSON; there, compact output and escaped line breaks
// keep a message on one line.
QByteArray zq7260_run::messageLine(bool json, const char *level, const QString &message)
{
    if (!json)
        return (QStringLiteral("zq7260: ") + message).toLocal8Bit() + '\n';
    QJsonObject object;
    object.insert(QStringLiteral("level"), QString::fromLatin1(level));
    object.insert(QStringLiteral("message"), message);
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

void zq7260_run::showProgress(int count, int scans)
{
    if (!m_progress)
        return;
    constexpr int Width = 30;
    // 315 of 630 scans give 315 * 30 / 630 = 15 marks. qBound() holds a count beyond scans at the
    // full width, and no scans at all draw an empty bar instead of dividing by zero.
    const int filled = scans > 0 ? qBound(0, count * Width / scans, Width) : 0;
    // The carriage return draws over the previous bar, and the escape at the end erases what a
    // longer one left behind.
    const QByteArray bar = "\r[" + QByteArray(filled, '#') + QByteArray(Width - filled, '.') + "] "
                           + QByteArray::number(qMax(0, count)) + '/' + QByteArray::number(scans) + "\x1b[K";
    std::fwrite(bar.constData(), 1, size_t(bar.size()), m_err);
    std::fflush(m_err);
    m_progressShown = true;
}

void zq7260_run::clearProgress()
{
    // Messages call this first so that they start on a clean line. The flag keeps the escape codes
    // out of a stream on which no bar was drawn.
    if (!m_progressShown)
        return;
    std::fputs("\r\x1b[K", m_err);
    m_progressShown = false;
}

void zq7260_run::note(const QString &message)
{
    if (m_options.quiet)
        return;
    clearProgress();
    const QByteArray line = messageLine(m_options.json, "info", message);
    std::fwrite(line.constData(), 1, size_t(line.size()), m_err);
    std::fflush(m_err);
}

// Speaks even with -q, which silences only note() and the bar. It returns status unchanged, so a
// caller can report and leave in one statement.
int zq7260_run::fail(int status, const QString &message)
{
    clearProgress();
    const QByteArray line = messageLine(m_options.json, "error", message);
    std::fwrite(line.constData(), 1, size_t(line.size()), m_err);
    std::fflush(m_err);
    return status;
}

int zq7260_run::exec()
{
    if (m_options.help) {
        const QByteArray text = zq7260_options::helpText().toLocal8Bit();
        std::fwrite(text.constData(), 1, size_t(text.size()), m_out);
        return Done;
    }
    if (m_options.version) {
        ViChar driver[zq7260_REVISION_BUFLEN] = {};
        // Revisions are asked for without a session, so --version needs no card.
        zq7260_revision_query(VI_NULL, driver, nullptr);
        ViChar library[zq5500_REVISION_BUFLEN] = {};
        zq5500_getLibRevision(library);
        const QByteArray text = QStringLiteral("zq7260 %1\ndriver %2\nlibrary %3\n")
                                    .arg(QString::fromLatin1(panelVersion), bufferText(driver, sizeof driver),
                                         bufferText(library, sizeof library))
                                    .toLocal8Bit();
        std::fwrite(text.constData(), 1, size_t(text.size()), m_out);
        return Done;
    }

    if (m_options.scan) {
        int managerStatus = VI_SUCCESS;
        const QVector<zq7260_scan::Card> cards = zq7260_scan::find(&managerStatus);
        // VISA errors are negative and its warnings positive, so this comparison lets warnings
        // pass; openCard() and the callbacks test in the same way.
        if (managerStatus < VI_SUCCESS)
            return fail(NoCard, QStringLiteral("the search failed: %1").arg(driverMessage(managerStatus)));
        const QByteArray text = m_options.json ? zq7260_scan::json(cards) : zq7260_scan::text(cards);
        std::fwrite(text.constData(), 1, size_t(text.size()), m_out);
        // The count goes to the error stream, which leaves the output stream to the list alone, so
        // that JSON stays readable for a program.
        note(QStringLiteral("%1 card(s) found").arg(cards.size()));
        return Done;
    }

    // Comes before the card is opened, so a faulty setup file ends the run without resetting the
    // card.
    int status = readSetup();
    if (status != Done)
        return status;
    status = openCard();
    if (status != Done)
        return status;
    zq7260fp_daqRecord setup;
    status = configure(&setup);
    // From here on the card may be open, so the status is kept instead of returned at once: each
    // outcome has to pass the closing of the recording and of the session below.
    if (status == Done) {
        if (m_options.show)
            showSettings(setup);
        else
            status = acquire(setup);
    }
    // The recording holds every acquisition appended: closed whole, also after an interruption.
    if (m_recording) {
        QString error;
        // A failed close turns a good run into WriteFailed; a status from an earlier failure
        // stands.
        if (!m_recording->close(&error) && status == Done)
            status = fail(WriteFailed, error);
    }
    if (!m_options.demo)
        zq7260_close(m_vi);
    return status;
}

int zq7260_run::readSetup()
{
    if (m_options.setup.isEmpty())
        return Done;
    // Read into a local object and kept only on success. A null m_setup means "no setup file" to
    // settings() and configure().
    auto setup = std::make_unique<zq7260fp_setup>();
    QString error;
    // The file's fault is its own line, as the panel shows it: "file:line:column: reason".
    if (!zq7260fp_setupFile::read(m_options.setup, setup.get(), &error))
        return fail(Usage, error);
    m_setup = std::move(setup);
    return Done;
}

// Lays the values of -c over those of the setup file, one by one: scans=200 on the command line
// replaces the file's 100, while its channels stay. A value that neither gives stays empty, and
// configure() then leaves what the record holds. Compression is not carried along, since write()
// takes it straight from the options.
zq7260_options::Settings zq7260_run::settings() const
{
    zq7260_options::Settings s;
    if (m_setup) {
        const zq7260fp_setup::Acquisition &a = m_setup->acquisition;
        s.channels = a.channels;
        s.scans = a.scans;
        s.interval = a.scanInterval;
        s.conversion = a.conversionTime;
        s.trigger = a.triggerSource;
        s.gain = m_setup->frontEnd.gain;
        s.filter = m_setup->frontEnd.filter;
        s.detection = m_setup->frontEnd.detection;
        s.reference = a.reference;
    }
    const zq7260_options::Settings &c = m_options.settings;
    const auto over = [](auto &value, const auto &given) {
        if (given)
            value = given;
    };
    over(s.channels, c.channels);
    over(s.scans, c.scans);
    over(s.interval, c.interval);
    over(s.conversion, c.conversion);
    over(s.trigger, c.trigger);
    over(s.gain, c.gain);
    over(s.filter, c.filter);
    over(s.reference, c.reference);
    over(s.detection, c.detection);
    return s;
}

int zq7260_run::openCard()
{
    if (m_options.demo)
        return Done;
    const QByteArray descriptor = m_options.descriptor.toLatin1();
    ViSession vi = VI_NULL;
    // Opened as the panel opens it (identity query, reset) unless the card's settings are kept:
    // a reset would lose them.
    const ViUInt16 reset = m_options.keep ? 0 : 1;
    const ViStatus status = zq7260_init(descriptor.constData(), ViInt16(m_options.fcNumber), 1, reset, &vi);
    if (status < VI_SUCCESS) {
        return fail(NoCard, QStringLiteral("%1 fc=%2: the card could not be opened: %3")
                                .arg(m_options.descriptor)
                                .arg(m_options.fcNumber)
                                .arg(driverMessage(status)));
    }
    // Set only once the card is open; the calls in configure() and acquire() and the close in
    // exec() all work on this session.
    m_vi = vi;
    return Done;
}

// Fills setup in layers: start values, what the card holds, then the setup file and -c. The result
// is checked as a whole, because the limits on scans and interval depend on the channels and the
// conversion time together. The demo ends there; a card is written and read back, so that setup
// leaves with the values the card took.
int zq7260_run::configure(zq7260fp_daqRecord *setup)
{
    zq7260fp_daqRecord &record = *setup;
    record.demo = m_options.demo;
    record.cardNumber = m_options.demo ? 0 : m_options.fcNumber;
    {
        ViChar driver[zq7260_REVISION_BUFLEN] = {};
        zq7260_revision_query(VI_NULL, driver, nullptr);
        record.driverRevision = bufferText(driver, sizeof driver);
        ViChar library[zq5500_REVISION_BUFLEN] = {};
        zq5500_getLibRevision(library);
        record.libRevision = bufferText(library, sizeof library);
    }
    // The dialog's own start values; a card's are read back from it.
    record.channels = {0};
    record.scansAsked = zq7260fp_cardSession::StartScans;
    record.scanInterval = zq7260fp_cardSession::StartScanInterval;
    record.conversionTime = zq7260fp_daqGrid::ConvTimeMin;
    // The demo keeps this size; for a card it gives way to the size the driver reports, when that
    // is positive.
    int fifoSize = zq7260fp_daqRecord::MaxValues;
    int otd = 0;
    // The reference voltages offered: the demo's are the panel's own table, a card's come from the
    // driver's environment (at most the 20 the panel's table holds).
    QVector<double> references{0.0, 4.5, 0.45, 0.045, 0.0045, 0.0, -4.5, -0.45, -0.045};
    const zq7260_instrEnv *environment = nullptr;

    m_failedStatus = VI_SUCCESS;
    // Keeps the first error and the text of its call; later ones may merely follow from it and
    // would hide the cause. The calls below can therefore run in a row, with one look at
    // m_failedStatus after each group.
    const zq7260fp_cardSession session(m_vi, [this](ViStatus status, const char *callText) {
        if (status < VI_SUCCESS && m_failedStatus == VI_SUCCESS) {
            m_failedStatus = status;
            m_failedCall = QString::fromLatin1(callText);
        }
    });
    const auto failed = [this]() {
        return fail(CardFailed, QStringLiteral("%1 failed: %2").arg(m_failedCall, driverMessage(m_failedStatus)));
    };
    if (m_options.demo) {
        record.model = QStringLiteral("7260-AA (DEMO)");
    } else {
        char name[VI_FIND_BUFLEN] = {};
        // The name VISA has for the open session is recorded, since the one typed may be an alias;
        // the typed one serves when VISA gives none.
        if (viGetAttribute(m_vi, VI_ATTR_RSRC_NAME, name) == VI_SUCCESS && name[0] != '\0')
            record.descriptor = bufferText(name, sizeof name);
        else
            record.descriptor = m_options.descriptor;
        // Has to come before the reads below, so that they return the start configuration. With
        // --keep they return what the card was left with.
        if (!m_options.keep)
            session.writeStartConfiguration();
        environment = session.environment();
        references.clear();
        // A null at any step leaves references empty: a reference from -c is then refused, and one
        // from the setup file only gets a note.
        const zq7260_vrefInterface *ifVref = environment ? environment->head.ifVref : nullptr;
        if (ifVref && ifVref->count && ifVref->values) {
            for (ViInt32 i = 0; i < qMin<ViInt32>(*ifVref->count, 20); ++i)
                references.append(ifVref->values[i]);
        }
        session.readVrefOutput(environment, &record.vref);
        record.model = environment && environment->head.modelVariant == zq7260_VARIANT_AB ? QStringLiteral("7260-AB")
                                                                                          : QStringLiteral("7260-AA");
        ViInt32 fifo = 0;
        if (session.report(zq7260_getFIFOsize(m_vi, &fifo), "zq7260_getFIFOsize(d_vi, &d_fifoSize)") == VI_SUCCESS
            && fifo > 0)
            fifoSize = fifo;
        session.readSetup(record);
        // Set again after readSetup(), so that a run without a scans value asks for StartScans
        // whatever that read left here.
        record.scansAsked = zq7260fp_cardSession::StartScans;
        int gain = 0, filter = 0;
        session.readFrontEnd(&gain, &filter, &otd, "zq7260_getFEconf(d_vi, &gain, &filt, &otd)");
        if (m_failedStatus != VI_SUCCESS)
            return failed();
    }

    // A value of the setup file is applied as the panel applies it (a scan count beyond the card's
    // FIFO, an interval below the channel rule, a reference the card does not offer are told, and
    // what the card holds stays); one of -c is checked as before.
    const zq7260_options::Settings &given = m_options.settings;
    zq7260_options::Settings s = settings();
    if (s.channels)
        record.channels = *s.channels;
    if (s.scans)
        record.scansAsked = *s.scans;
    if (s.interval)
        record.scanInterval = *s.interval;
    if (s.conversion)
        record.conversionTime = *s.conversion;
    if (s.trigger)
        record.triggerSource = *s.trigger;
    if (s.gain)
        record.gain = *s.gain;
    if (s.filter)
        record.filter = *s.filter;
    // otd comes in as the card's own state, 0 for the demo, and changes only when the setup says
    // so.
    if (s.detection)
        otd = *s.detection ? 1 : 0;
    // contains() compares doubles exactly: the value has to be the very number in the table, not
    // one close to it. Only a reference that came from the setup file alone takes this milder way.
    if (s.reference && !given.reference && !references.contains(*s.reference)) {
        note(QStringLiteral("reference: %1 V is not one of the card's; the reference output stays as it is")
                 .arg(seconds(*s.reference)));
        // Emptied so that neither the check below nor the write to the card further down sees it,
        // and record.vref keeps what was there.
        s.reference.reset();
    }
    if (s.reference) {
        if (!references.contains(*s.reference)) {
            QStringList offered;
            for (const double v : references)
                offered.append(seconds(v));
            // The table may hold a voltage twice, as the demo's does with 0, and the message
            // should list it once.
            offered.removeDuplicates();
            return fail(Usage, offered.isEmpty() ? QStringLiteral("reference: the card has no reference output")
                                                 : QStringLiteral("reference: %1 V is not one of the card's (%2)")
                                                       .arg(seconds(*s.reference), offered.join(QStringLiteral(", "))));
        }
        record.vref = *s.reference;
    }

    // The dialog's checks: the conversion time's range, the scan limit of the FIFO and the
    // panel's buffer, and the shortest interval that leaves the channels their conversions.
    using namespace zq7260fp_daqGrid;
    const int n = record.channels.size();
    if (record.conversionTime < ConvTimeMin || record.conversionTime > ConvTimeMax) {
        return fail(Usage, QStringLiteral("conversion: %1 s is outside %2 s .. %3 s")
                               .arg(seconds(record.conversionTime), seconds(ConvTimeMin), seconds(ConvTimeMax)));
    }
    const int scanLimit = qMin(scansMaximum(fifoSize, n), zq7260fp_daqRecord::maxScans(n));
    // A count from the file may become too large only through other options, for example when -c
    // channels asks for more inputs than the file had. It is lowered then, while a count given by
    // -c itself goes on to the error below.
    if (record.scansAsked > scanLimit && !given.scans && m_setup) {
        note(QStringLiteral("scans: %1 is taken as %2, the most the card holds with %3 channel(s)")
                 .arg(record.scansAsked)
                 .arg(scanLimit)
                 .arg(n));
        record.scansAsked = scanLimit;
    }
    if (record.scansAsked > scanLimit) {
        return fail(Usage, QStringLiteral("scans: %1 is more than the card holds: at most %2 with %3 channel(s)")
                               .arg(record.scansAsked)
                               .arg(scanLimit)
                               .arg(n));
    }
    // The time the conversions of one scan take plus the overhead: 4 channels at 51.2us need
    // 204.8us before ScanOverhead is added. More channels or longer conversions therefore raise
    // the shortest interval.
    const double shortest = scanIntervalFor(n * record.conversionTime + ScanOverhead);
    if (record.scanInterval > ScanIntervalMax) {
        return fail(Usage, QStringLiteral("interval: %1 s is longer than the longest, %2 s")
                               .arg(seconds(record.scanInterval), seconds(ScanIntervalMax)));
    }
    // The factor forgives a difference in the last digits, so an interval equal to the shortest is
    // not refused for rounding. Only an interval from -c can fail here; one from the setup file or
    // the card is raised by the qMax() below.
    if (given.interval && record.timeAxis() && record.scanInterval < shortest * (1 - 1e-9)) {
        return fail(Usage, QStringLiteral("interval: %1 s is shorter than the %2 s that %3 channel(s) at %4 s "
                                          "conversion need")
                               .arg(seconds(record.scanInterval), seconds(shortest))
                               .arg(n)
                               .arg(seconds(record.conversionTime)));
    }
    // Put on the grid first and then held at the shortest or above, so the result leaves room for
    // the conversions also when the snapped value falls below it.
    const double snapped = qMax(shortest, snapScanInterval(record.scanInterval));
    // Told only when an interval was asked for; a start value or the card's own that many channels
    // push up changes without a note.
    if (s.interval && snapped != record.scanInterval)
        note(QStringLiteral("interval: %1 s is taken as %2 s (the card's grid)")
                 .arg(seconds(record.scanInterval), seconds(snapped)));
    record.scanInterval = snapped;
    record.cardChannelCount = n;
    record.detection = otd != 0;
    if (m_options.demo)
        return Done;

    // One bit for each channel id: inputs 1, 2 and 4 have ids 0, 1 and 3 and give 1 + 2 + 8 = 11.
    // Ids must stay below 32 to fit, and the order in which channels were given is not part of the
    // pattern.
    quint32 pattern = 0;
    for (const int id : record.channels)
        pattern |= quint32(1) << id;
    // The five values are written together, so even when a single one was asked for, the others go
    // along as the record holds them: read from the card or adjusted by the checks above.
    zq7260fp_cardSession::Configuration configuration;
    configuration.channelPattern = pattern;
    configuration.scans = record.scansAsked;
    configuration.scanInterval = record.scanInterval;
    configuration.conversionTime = record.conversionTime;
    configuration.triggerSource = record.triggerSource;
    // The dialog's writes, when -c set any of them: a run with --keep and nothing to set leaves
    // the card as it is.
    if (s.channels || s.scans || s.interval || s.conversion || s.trigger)
        session.writeConfiguration(configuration);
    // Gain, filter and detection also go in one write; what was not asked for is sent as it stands
    // in record and otd.
    if (s.gain || s.filter || s.detection)
        session.writeFrontEnd(record.gain, record.filter, otd);
    if (s.reference)
        session.writeVrefOutput(environment, record.vref);
    // One look for the whole group of writes: the callback has kept the first that failed.
    if (m_failedStatus != VI_SUCCESS)
        return failed();
    // What the card took: a value it rounded is told with the value it holds.
    const double askedInterval = record.scanInterval;
    const double askedConversion = record.conversionTime;
    // Overwrites the record's interval and conversion time, hence the two copies taken just
    // before. From here on the record tells what the card holds, and acquire() works and records
    // with that.
    session.readSetup(record);
    session.readVrefOutput(environment, &record.vref);
    if (m_failedStatus != VI_SUCCESS)
        return failed();
    // An exact comparison, so even a small rounding by the card is told, but only for a value that
    // was asked for.
    if (s.interval && record.scanInterval != askedInterval)
        note(QStringLiteral("interval: the card took %1 s").arg(seconds(record.scanInterval)));
    if (s.conversion && record.conversionTime != askedConversion)
        note(QStringLiteral("conversion: %1 s is taken as %2 s")
                 .arg(seconds(askedConversion), seconds(record.conversionTime)));
    return Done;
}

void zq7260_run::showSettings(const zq7260fp_daqRecord &record)
{
    QStringList channels;
    // The names -c takes: input numbers, Gnd, Vref.
    for (const int id : record.channels)
        channels.append(id < zq7260fp_card::GroundChannel ? QString::number(id + 1) : zq7260fp_card::channelName(id));
    // Collected first and written in one piece. The keys are those of -c except detection, which
    // only a setup file can set.
    QString text;
    text += QStringLiteral("channels=%1\n").arg(channels.join(QLatin1Char(',')));
    text += QStringLiteral("scans=%1\n").arg(record.scansAsked);
    text += QStringLiteral("trigger=%1\n").arg(zq7260fp_card::triggerSourceText(record.triggerSource));
    text += QStringLiteral("interval=%1s\n").arg(seconds(record.scanInterval));
    text += QStringLiteral("conversion=%1s\n").arg(seconds(record.conversionTime));
    text += QStringLiteral("gain=%1\n").arg(zq7260fp_card::gainText(record.gain));
    text += QStringLiteral("filter=%1\n").arg(zq7260fp_card::filterText(record.filter));
    text += QStringLiteral("reference=%1\n").arg(seconds(record.vref));
    text += QStringLiteral("detection=%1\n").arg(record.detection ? QStringLiteral("on") : QStringLiteral("off"));
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_out);
    std::fflush(m_out);
}

int zq7260_run::pollMicroseconds(const zq7260fp_daqRecord &record) const
{
    // The demo acquires one scan a poll: it is polled once a scan interval, so that it takes the
    // time a card would. A card is polled at the panel's period, or at a tenth of the whole
    // acquisition's time when that is shorter (at least every millisecond), so that a short
    // acquisition is not kept waiting for the next tick.
    if (m_options.demo)
        return qBound(1, int(record.scanInterval * 1e6), PollMs * 1000);
    // 10 scans of 1.024 ms last about 10240 us; if PollMs is longer than that, the wait is a
    // tenth, about 1024 us. 5 such scans would give 512 us and are held at 1000.
    const double acquisitionUs = record.scansAsked * record.scanInterval * 1e6;
    if (record.timeAxis() && acquisitionUs < PollMs * 1000)
        return qBound(1000, int(acquisitionUs / 10), PollMs * 1000);
    return PollMs * 1000;
}

// One turn of the outer loop is one acquisition: check the stop flag and the disk, start, trigger,
// poll until the control calls it complete, read the data and write them. The loop ends with Done
// when enough were made; each other way out returns the status of a failure or an interruption,
// and exec() does the closing.
int zq7260_run::acquire(const zq7260fp_daqRecord &setup)
{
    // configure() used the same field for its own calls, so it starts afresh here.
    m_failedStatus = VI_SUCCESS;
    zq7260fp_acquisitionControl control(
        m_vi, m_options.demo,
        [this](ViStatus status, const char *callText) {
            if (status < VI_SUCCESS && m_failedStatus == VI_SUCCESS) {
                m_failedStatus = status;
                m_failedCall = QString::fromLatin1(callText);
            }
        },
        [this](const QString &text) { note(text); });
    // Worked out once, since the acquisitions of a run share the same settings.
    const int wait = pollMicroseconds(setup);
    // Acquisitions written to files stop, as the panel's recording does, when the disk's free
    // space falls below the floor: checked before each acquisition, so the files keep every one
    // written whole.
    zq7260fp_recordingStop diskFloor;
    diskFloor.setFreeSpaceFloor(m_options.minFree);
    // Standard output has no path whose disk could be watched, so the floor is started only for
    // files: on the folder itself or on the file's absolute path.
    if (!m_options.output.isEmpty())
        diskFloor.start(m_options.output.endsWith(QLatin1Char('/')) ? m_options.output
                                                                    : QFileInfo(m_options.output).absoluteFilePath());
    QElapsedTimer clock;
    clock.start();
    for (int k = 0;; ++k) {
        // The clock is read only between acquisitions, so with --time 10s one that starts after
        // 9.9 s is still finished and written. Without --time, k counts from 0 and stops at the
        // number asked for.
        const bool more =
            m_options.continuous
            || (m_options.seconds > 0 ? clock.elapsed() < m_options.seconds * 1000 : k < m_options.acquisitions);
        if (!more)
            return Done;
        if (stopRequested())
            return fail(Interrupted, QStringLiteral("interrupted before acquisition %1").arg(k + 1));
        const QString full = diskFloor.check(k);
        if (!full.isEmpty())
            return fail(WriteFailed, full);
        control.start(setup);
        // The demo waits for its trigger whatever the source, as the panel's does; a card set to
        // the software trigger gets the pulse the panel's "ITRI" button gives. Other sources come
        // from outside.
        if (m_options.demo || setup.triggerSource == SoftwareTrigger)
            control.pulseTrigger();
        for (;;) {
            // The request goes to the control instead of leaving the loop: polling continues until
            // the control reports the end after a stop, or completion when the card was done
            // first.
            if (stopRequested() && control.isRunning())
                control.stop();
            const zq7260fp_acquisitionControl::Answer answer = control.poll();
            const zq7260fp_acquisitionControl::Next next = control.next(answer);
            // A negative count draws nothing, so the bar keeps its last state.
            if (answer.count >= 0)
                showProgress(answer.count, setup.scansAsked);
            if (next == zq7260fp_acquisitionControl::Next::EndAfterStop) {
                control.end();
                return fail(Interrupted, QStringLiteral("interrupted: the acquisition under way was stopped"));
            }
            if (next == zq7260fp_acquisitionControl::Next::Complete)
                break;
            // Tested after both endings, so a poll without an answer is a failure only when next()
            // called for neither of them.
            if (!answer.answered) {
                control.end();
                return fail(CardFailed, QStringLiteral("%1 failed: %2")
                                            .arg(QString::fromLatin1(zq7260fp_cardSession::pollCallText),
                                                 driverMessage(answer.status)));
            }
            QThread::usleep(ulong(wait));
        }
        const int scans = control.complete();
        // Two signs of failure: a driver error comes through the callback, while a negative count
        // may come without one and then gets the message of its own.
        if (m_failedStatus != VI_SUCCESS || scans < 0) {
            return fail(CardFailed,
                        m_failedStatus != VI_SUCCESS
                            ? QStringLiteral("%1 failed: %2").arg(m_failedCall, driverMessage(m_failedStatus))
                            : QStringLiteral("the acquisition read no scans"));
        }
        // Comes before the calls of last(), from which the writing and the note below take the
        // finished acquisition with its sequence.
        control.keep(scans);
        const int status = write(control.last());
        if (status != Done)
            return status;
        note(QStringLiteral("acquisition %1: %2 scans").arg(control.last().sequence).arg(scans));
        // A stop that came while the card finished: the acquisition is written whole, then the
        // run ends.
        if (stopRequested())
            return fail(Interrupted, QStringLiteral("interrupted: the acquisition under way was stopped and written"));
    }
}

int zq7260_run::write(const zq7260fp_daqRecord &record)
{
    QString error;
    if (m_options.output.isEmpty()) {
        const QByteArray csv = zq7260fp_export::csv(record);
        // fwrite() may merely fill the stream's buffer, so a full disk or a closed pipe can show
        // first in fflush(); the data count as written only when both succeed.
        if (std::fwrite(csv.constData(), 1, size_t(csv.size()), m_out) != size_t(csv.size()) || std::fflush(m_out) != 0)
            return fail(WriteFailed, QStringLiteral("standard output: the data could not be written"));
        return Done;
    }
    if (m_options.format == zq7260_options::Format::Hdf5) {
        // The file is opened with the first finished acquisition, because open() takes its record
        // and the setup made from it. A run that fails earlier creates no recording. Later calls
        // find m_recording set and only append; exec() closes it.
        if (!m_recording) {
            m_recording = std::make_unique<zq7260fp_hdf5Recording>();
            // The setup the recording was made with, as the panel's recordings hold it.
            const QString setup = zq7260fp_setupFile::yamlText(zq7260fp_setup::fromRecord(record));
            // Asks whether a level was given, so an explicit 0 is passed on as well; without one
            // the recording keeps its own default.
            if (m_options.settings.compression)
                m_recording->setCompression(*m_options.settings.compression);
            if (!m_recording->open(m_options.output, record, setup, &error))
                return fail(WriteFailed, error);
        }
        // Also reached by the acquisition that opened the file: open() is not counted as having
        // stored it.
        if (!m_recording->append(record, &error))
            return fail(WriteFailed, error);
        return Done;
    }
    QString path = m_options.output;
    if (path.endsWith(QLatin1Char('/'))) {
        // The folder has to exist already; it is not created, and a missing one ends the run at
        // its first acquisition.
        if (!QFileInfo(path).isDir())
            return fail(WriteFailed, QStringLiteral("%1: no such folder").arg(path));
        // The name is built from the start and the sequence of the acquisition, which tells the
        // files of one run apart.
        path = QDir(path).filePath(zq7260fp_recorder::fileName(record.started, record.sequence));
    }
    if (!zq7260fp_export::saveCsv(path, record, &error))
        return fail(WriteFailed, error);
    return Done;
}
