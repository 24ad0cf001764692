// Fuzzes the SCPI parser and a session over a table whose handlers read every kind of parameter.
//
// Input: byte 0 says whether the session controls the card (bit 0); the rest is messages
// separated by newlines, as a client sends them. Every message is parsed and executed; the
// parser's units must hold their invariants, every queued error must be one with a standard
// text, and every response must be one line.
#include "zq7260_scpiCall.h"
#include "zq7260_scpiCommandTable.h"
#include "zq7260_scpiCommon.h"
#include "zq7260_scpiErrorQueue.h"
#include "zq7260_scpiParser.h"
#include "zq7260_scpiSession.h"

#include <QByteArrayList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Aborts so that the fuzzing engine sees a broken rule as a crash and keeps the input that caused
// it.
void fail(const char *what, const QByteArray &detail = QByteArray())
{
    // A message can hold NUL bytes and %s stops at the first, so the printed detail may be shorter
    // than the message.
    std::fprintf(stderr, "%s: %s\n", what, detail.constData());
    std::abort();
}

zq7260_scpiCommandTable *makeTable()
{
    using T = zq7260_scpiCommandTable;
    auto *table = new T;
    zq7260_scpiCommon::addTo(table, {});
    table->add("CONFigure:INTerval", T::ChangesCard, 1, 1, [](zq7260_scpiCall &c) {
        double v = 0;
        // The range is tested negated so that NaN, for which both comparisons are false, fails
        // too; the form used for the integer below would let it pass.
        if (c.number(0, {3.2e-6, 10.0, 1e-3, "S"}, &v) && !(v >= 3.2e-6 && v <= 10.0))
            fail("a number left its range");
    });
    table->add("CONFigure:FREQuency", T::ChangesCard, 1, 1, [](zq7260_scpiCall &c) {
        double v = 0;
        (void)c.number(0, {0, 1e9, 1, "HZ"}, &v);
    });
    table->add("CONFigure:SCANs", T::ChangesCard, 1, 1, [](zq7260_scpiCall &c) {
        qint64 v = 0;
        if (c.integer(0, {1, 16382, 630}, &v) && (v < 1 || v > 16382))
            fail("an integer left its range");
    });
    table->add("CONFigure:CHANnels", T::ChangesCard, 1, 1, [](zq7260_scpiCall &c) {
        QVector<int> channels;
        if (c.channels(0, &channels) && channels.size() > zq7260_scpiParser::maxChannels)
            fail("a channel list grew past its limit");
    });
    table->add("OUTPut#4:STATe", T::ChangesCard, 1, 1, [](zq7260_scpiCall &c) {
        bool on = false;
        (void)c.boolean(0, &on);
        // Checked even when the parameter is refused, because the suffix comes from the header:
        // OUTPut5:STATe must never reach this handler.
        if (c.suffix(0) < 1 || c.suffix(0) > 4)
            fail("a header suffix left its range");
    });
    table->add("DISPlay:TEXT", T::NoFlags, 1, 1, [](zq7260_scpiCall &c) {
        QByteArray text;
        (void)c.string(0, &text);
    });
    table->add("FETCh[:DATA]?", T::NoFlags, 0, 1, [](zq7260_scpiCall &c) {
        // A positive, a negative, a tiny and a zero value; the count passed below must match this
        // array's length.
        const double values[] = {1.5, -2.0, 1e-300, 0.0};
        c.replyValues(values, 4);
    });
    return table;
}

void checkUnits(const QByteArray &message)
{
    const QVector<zq7260_scpiParser::Unit> units = zq7260_scpiParser::parse(message);
    for (int i = 0; i < units.size(); ++i) {
        const zq7260_scpiParser::Unit &u = units.at(i);
        // An error must end the list: of three units, only the one at index 2 may carry one.
        if (u.error && i != units.size() - 1)
            fail("a unit after an error", message);
        // Zero means no error. A code of -99 or any positive one fails at once; -100 and below
        // must also have a text other than the fallback "Error".
        if (u.error && (u.error > -100 || zq7260_scpiErrorQueue::text(u.error) == "Error"))
            fail("a parse error without a standard text", QByteArray::number(u.error));
        // The empty path is tested first because first() needs an element.
        if (!u.error && (u.path.isEmpty() || u.path.first().mnemonic.isEmpty()))
            fail("a unit without a header", message);
        if (!u.error && u.common && u.path.size() != 1)
            fail("a common command with a path", message);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Built on the first input and shared by all later ones; the session is new each time, so no
    // queued error carries over.
    static const zq7260_scpiCommandTable *table = makeTable();
    // Byte 0 must exist before it is read below.
    if (size < 1 || size > 8192)
        return 0;
    zq7260_scpiSession session(table);
    session.setControlsCard(data[0] & 1);
    const QByteArray input(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    // Empty pieces are kept: "A\n\nB" gives three messages, and an input of one byte still runs
    // one empty message.
    for (const QByteArray &message : input.split('\n')) {
        checkUnits(message);
        session.execute(message);
        if (session.isWaiting())
            fail("a session waits with no operation pending", message);
        const QByteArray out = session.takeOutput();
        if (!out.isEmpty() && !out.endsWith('\n'))
            fail("a response that is not a line", out);
        if (session.errors().count() > zq7260_scpiErrorQueue::capacity)
            fail("the error queue grew past its capacity");
    }
    // Drained only after the last message, so that errors can pile up against the capacity checked
    // above; each pop shortens the queue and so ends the loop.
    while (!session.errors().isEmpty()) {
        const QByteArray entry = session.errors().pop();
        // The code is what stands before the first comma, so an entry starting "-113," gives -113.
        const int code = entry.split(',').first().toInt();
        if (zq7260_scpiErrorQueue::text(code) == "Error")
            fail("an error without a standard text", entry);
    }
    return 0;
}
