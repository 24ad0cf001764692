// Checking a simulated-system file without loading it: what the panel's --check-system option
// runs, so that a rack file can be tried before the panel is started.
#ifndef SIMULATOR_ZQSIM_CHECK_H
#define SIMULATOR_ZQSIM_CHECK_H

#include <QString>

namespace zqsim {

// Reads and checks the file at path as ZQ_SIM_SYSTEM names it (replayed files among it, found
// next to it), leaving the simulated system as it is. On failure returns false and sets *error
// to the one line the panel would report ("<path>:<line>:<column>: <reason>").
bool checkSystemFile(const QString &path, QString *error);

} // namespace zqsim

#endif // SIMULATOR_ZQSIM_CHECK_H
