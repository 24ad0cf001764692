/*
 * Describes the 7260 to the code that works with cards through zq5500fp_genFC: which hardware
 * codes belong to it, the texts shown about it, and the driver calls that open and close a
 * session. open also stores the descriptor and card numbers in the base class; the other methods
 * keep no state.
 */
#include "zq7260fp_fc.h"

#include "zq5500fp_app_util.h"

#include <zq7260.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <cstring>

namespace {

// The hardware codes by which a carrier reports a 7260.
const ViUInt16 AcceptedCodes[] = {0xC61E};

} // namespace

// The number handed to the base is not a code isSupported accepts: 0x7260 gives false there,
// 0xC61E true.
zq7260_fc::zq7260_fc()
    : zq5500fp_genFC(0x7260)
{ }

bool zq7260_fc::isSupported(ViUInt16 hardwareCode) const
{
    for (const ViUInt16 code : AcceptedCodes) {
        if (code == hardwareCode)
            return true;
    }
    return false;
}

QString zq7260_fc::description() const
{
    return QCoreApplication::translate("zq7260_fc", "24-Channel Enhanced ADC Function Card");
}

QString zq7260_fc::copyright() const
{
    return QCoreApplication::translate("zq7260_fc", "Copyright (C) 2026 Tarvex. All rights reserved.");
}

QString zq7260_fc::version() const
{
    return QStringLiteral("4.3.1.8450");
}

QString zq7260_fc::driverRevision() const
{
    // Cleared first, so a driver that writes nothing gives the empty text; the status is not used.
    ViChar revision[zq7260_REVISION_BUFLEN] = {};
    zq7260_revision_query(VI_NULL, revision, nullptr);
    return zq5500fp_bufferText(revision, sizeof revision);
}

QString zq7260_fc::errorText(ViStatus status) const
{
    ViChar message[zq7260_ERROR_MESSAGE_BUFLEN] = {};
    // Any status but VI_SUCCESS, warnings included, gives the empty text.
    if (zq7260_error_message(VI_NULL, status, message) != VI_SUCCESS)
        return QString();
    return zq5500fp_bufferText(message, sizeof message);
}

ViStatus zq7260_fc::open(const char *descriptorText, const ViInt16 *fcNumbers, ViUInt16 flag1, ViUInt16 flag2,
                         ViSession *session)
{
    if (!descriptorText || !fcNumbers)
        return zq7260_ERROR_NULL_POINTER;
    std::strncpy(descriptor, descriptorText, DescriptorSize - 1);
    descriptor[DescriptorSize - 1] = '\0';
    // Copies the whole stored array, so fcNumbers must hold at least that many entries, though
    // only the first goes to the driver. Both copies remain even when zq7260_init fails.
    std::memcpy(fcNumber, fcNumbers, sizeof fcNumber);
    return zq7260_init(descriptorText, fcNumbers[0], flag1, flag2, session);
}

ViStatus zq7260_fc::close(ViSession session)
{
    return zq7260_close(session);
}
