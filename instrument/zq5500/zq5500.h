// The common library of the card family: carriers (VXI and LXI motherboards), their function-card
// slots, error texts and a delay. Statuses follow the driver's convention (0 success, negative error).
#ifndef INSTRUMENT_ZQ5500_H
#define INSTRUMENT_ZQ5500_H

#include <visa.h>

#ifdef __cplusplus
extern "C" {
#endif

#define zq5500_ERROR_MESSAGE_BUFLEN 1024
#define zq5500_REVISION_BUFLEN 256

#define zq5500_ERROR_OFFSET ((ViStatus)(0xBFFC0900 - 0x100000000LL))
#define zq5500_ERROR_NOT_CARRIER (zq5500_ERROR_OFFSET + 1) /* the resource is not a carrier of the family */
#define zq5500_ERROR_NULL_POINTER (zq5500_ERROR_OFFSET + 2)
#define zq5500_ERROR_NOT_ALLOCATED (zq5500_ERROR_OFFSET + 3)  /* freeing a handle that holds nothing */
#define zq5500_ERROR_UNKNOWN_STATUS (zq5500_ERROR_OFFSET + 4) /* zq5500_errorMessage knows no text for it */

struct zq5500_carrierHandle; /* zq_records.h */

ViStatus zq5500_getLibRevision(ViChar revision[zq5500_REVISION_BUFLEN]);
/* On success the library writes the carrier-information object into handle->info; release it with
   zq5500_freeCarrierInfo before closing the resource session. */
ViStatus zq5500_getCarrierInfo(ViSession rsrc, struct zq5500_carrierHandle *handle);
ViStatus zq5500_freeCarrierInfo(struct zq5500_carrierHandle *handle);
ViStatus zq5500_errorMessage(ViStatus status, ViChar message[zq5500_ERROR_MESSAGE_BUFLEN]);
ViStatus zq5500_delay(ViReal64 milliseconds);

#ifdef __cplusplus
}
#endif

#endif // INSTRUMENT_ZQ5500_H
