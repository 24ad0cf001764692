// The records of the card driver and of the common library together, for what sees both
// interfaces: the simulator, which implements them, and the tests.
#ifndef INSTRUMENT_ZQ_RECORDS_H
#define INSTRUMENT_ZQ_RECORDS_H

#include <zq5500_records.h>
#include <zq7260_records.h>

#endif // INSTRUMENT_ZQ_RECORDS_H
