// The texts of the statuses: VISA's, the card driver's and the common library's.
#ifndef SIMULATOR_ZQSIM_TEXTS_H
#define SIMULATOR_ZQSIM_TEXTS_H

#include <visa.h>

#include <QString>

namespace zqsim {

enum class TextOwner { Driver, Library };

// The text of a status as the driver's or the library's error-message operation gives it,
// followed by the thread's detail of the last failing call or, for the simulated-system error,
// the reason the system is unusable. False when that operation has no text for the status.
bool statusText(TextOwner owner, ViStatus status, const QString &systemError, QString *text);

// A status by its C name (VI_ERROR_TMO, zq7260_ERROR_PARAMETER_RANGE, ...): every status of
// visa.h, zq7260.h and zq5500.h. False for a name that is none of them.
bool statusByName(const QString &name, ViStatus *status);

} // namespace zqsim

#endif // SIMULATOR_ZQSIM_TEXTS_H
