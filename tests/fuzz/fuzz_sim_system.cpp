// Fuzzes the simulated-system loader (YAML, and so JSON) with arbitrary bytes, then makes the first
// calls of a panel: a system that did not load must fail every call with the simulator's status
// and a text that names the reason in one line; one that loaded must answer the resource search
// and leave no session open. The seed corpus holds hostile texts: alias bombs, deep nesting, huge
// numbers, binary junk.
#include "zqsim.h"

#include <visa.h>
#include <zq5500.h>
#include <zq7260.h>

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Ends the process with abort, so the fuzzer records the input as a crash; code after a call to it
// can rely on the condition having held.
void fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "%s: %s\n", what, qUtf8Printable(detail));
    std::abort();
}

// Looks no further than size bytes, so a buffer without a terminator is reported rather than read
// past its end.
bool terminated(const char *buffer, size_t size)
{
    return memchr(buffer, '\0', size) != nullptr;
}

// The driver's and the library's texts for status: NUL-terminated within their buffers.
void checkTexts(ViStatus status)
{
    char message[zq7260_ERROR_MESSAGE_BUFLEN];
    // Filled with non-zero bytes first, so a terminator found afterwards was written by the call
    // and is not a zero left on the stack. The text is judged only when the call reports success.
    memset(message, 'x', sizeof message);
    if (zq7260_error_message(VI_NULL, status, message) == VI_SUCCESS && !terminated(message, sizeof message))
        fail("zq7260_error_message left its text unterminated");
    char libraryMessage[zq5500_ERROR_MESSAGE_BUFLEN];
    memset(libraryMessage, 'x', sizeof libraryMessage);
    if (zq5500_errorMessage(status, libraryMessage) == VI_SUCCESS && !terminated(libraryMessage, sizeof libraryMessage))
        fail("zq5500_errorMessage left its text unterminated");
}

void checkFailedSystem(const QString &error)
{
    // "(text):<line>:<column>: ", or the same for a file the text names for a channel to replay.
    static const QRegularExpression place(QStringLiteral("^.+:[0-9]+:[0-9]+: \\S"));
    // The pattern also wants a reason after the place: "(text):3:7: bad value" passes,
    // "(text):3:7: " alone does not.
    if (!place.match(error).hasMatch())
        fail("the error does not name its place", error);
    if (error.contains(QLatin1Char('\n')))
        fail("the error is more than one line", error);
    if (!zqsim::systemDump().isEmpty())
        fail("a system that did not load describes itself");
    if (zqsim::systemError() != error)
        fail("systemError differs from the load error", zqsim::systemError());

    // Starts as a non-null value, so VI_NULL afterwards proves that the failing call cleared it.
    // The list and count below start at 1 for the same reason.
    ViSession rm = 12345;
    if (viOpenDefaultRM(&rm) != zq7260_ERROR_SIM_SYSTEM || rm != VI_NULL)
        fail("viOpenDefaultRM worked on a system that did not load", error);
    ViFindList list = 1;
    ViUInt32 count = 1;
    char desc[VI_FIND_BUFLEN] = {};
    if (viFindRsrc(rm, "?*INSTR", &list, &count, desc) != zq7260_ERROR_SIM_SYSTEM || list != VI_NULL || count != 0)
        fail("viFindRsrc worked on a system that did not load", error);

    char message[zq7260_ERROR_MESSAGE_BUFLEN];
    if (zq7260_error_message(VI_NULL, zq7260_ERROR_SIM_SYSTEM, message) != VI_SUCCESS)
        fail("no text for the unusable system", error);
    // Has to come before the conversion below, which reads up to the terminator.
    if (!terminated(message, sizeof message))
        fail("the text of the unusable system is unterminated", error);
    const QString text = QString::fromUtf8(message);
    const QString expected = QStringLiteral("The simulated system is unusable: ") + error;
    // Sizes are compared in UTF-8 bytes, with one byte kept for the terminator: in a buffer of
    // 256, a reason line of 255 bytes must arrive whole, while one of 256 may be cut to a leading
    // part. A cut inside a multi-byte character fails too, as the broken character decodes to
    // something the expected text does not hold.
    if (expected.toUtf8().size() < zq7260_ERROR_MESSAGE_BUFLEN ? text != expected : !expected.startsWith(text))
        fail("the text of the unusable system does not give the reason", text);
    checkTexts(zq7260_ERROR_SIM_SYSTEM);
}

void checkLoadedSystem()
{
    if (zqsim::systemDump().isEmpty())
        fail("a system that loaded does not describe itself");
    ViSession rm = VI_NULL;
    const ViStatus opened = viOpenDefaultRM(&rm);
    checkTexts(opened);
    // A faulty viClose leaves its session open, as the file asked: only closes that worked count.
    bool closesFailed = false;
    if (opened == VI_SUCCESS) {
        ViFindList list = VI_NULL;
        ViUInt32 count = 0;
        char desc[VI_FIND_BUFLEN];
        memset(desc, 'x', sizeof desc);
        ViStatus status = viFindRsrc(rm, "?*INSTR", &list, &count, desc);
        checkTexts(status);
        if (status == VI_SUCCESS) {
            if (!terminated(desc, sizeof desc) || count == 0)
                fail("viFindRsrc gave no descriptor");
            for (ViUInt32 i = 1; i < count; ++i) {
                memset(desc, 'x', sizeof desc);
                status = viFindNext(list, desc);
                checkTexts(status);
                if (status == VI_SUCCESS && !terminated(desc, sizeof desc))
                    fail("viFindNext gave an unterminated descriptor");
            }
            closesFailed |= viClose(list) != VI_SUCCESS;
        }
        closesFailed |= viClose(rm) != VI_SUCCESS;
    }
    char revision[zq5500_REVISION_BUFLEN];
    memset(revision, 'x', sizeof revision);
    if (zq5500_getLibRevision(revision) == VI_SUCCESS && !terminated(revision, sizeof revision))
        fail("zq5500_getLibRevision gave an unterminated text");
    char driverRevision[zq7260_REVISION_BUFLEN];
    memset(driverRevision, 'x', sizeof driverRevision);
    if (zq7260_revision_query(VI_NULL, driverRevision, nullptr) == VI_SUCCESS
        && !terminated(driverRevision, sizeof driverRevision))
        fail("zq7260_revision_query gave an unterminated text");
    if (!closesFailed && zqsim::openSessionCount() != 0)
        fail("sessions left open", QString::number(zqsim::openSessionCount()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    // The size limit above keeps the cast to int lossless.
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    QString error;
    // The return value and the error text must agree: success leaves the text empty, and failure
    // has to fill it, since an empty one does not match the place pattern.
    if (zqsim::loadSystemFromText(text, &error)) {
        if (!error.isEmpty())
            fail("a system that loaded reports an error", error);
        checkLoadedSystem();
    } else {
        checkFailedSystem(error);
    }
    return 0;
}
