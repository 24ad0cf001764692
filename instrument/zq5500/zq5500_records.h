// Typed views of the records that the common library hands out. The panel reads these records
// only through the structures below; every offset that the panel relies on is checked at compile
// time (the layouts are those of the 64-bit libraries).
#ifndef INSTRUMENT_ZQ5500_RECORDS_H
#define INSTRUMENT_ZQ5500_RECORDS_H

#include <visa.h>

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Common library: carrier information (zq5500_getCarrierInfo) ---- */

#define zq5500_CARRIER_CODES 125 /* slot codes the carrier data can hold */

/* The carrier data: the slot count, the carrier model and one raw hardware code per slot. */
typedef struct zq5500_carrierData
{
    ViByte reserved0[256];                /*   0 */
    ViInt32 slotCount;                    /* 256: may exceed zq5500_CARRIER_CODES; read no more */
    ViUInt16 model;                       /* 260 */
    ViUInt16 codes[zq5500_CARRIER_CODES]; /* 262: slot 1 first; 0 is an empty slot */
} zq5500_carrierData;

struct zq5500_carrierInfo;
typedef ViStatus (*zq5500_carrierPrepare_t)(struct zq5500_carrierInfo *self, ViInt32 a, ViInt32 b);

/* The carrier-information object that zq5500_getCarrierInfo writes into the handle. */
typedef struct zq5500_carrierInfo
{
    zq5500_carrierData *data;        /*  0 */
    ViByte reserved8[56];            /*  8 */
    zq5500_carrierPrepare_t prepare; /* 64: called once with (object, 0, 1) before reading */
} zq5500_carrierInfo;

/* The caller's handle record, passed by address to zq5500_getCarrierInfo and zq5500_freeCarrierInfo. */
typedef struct zq5500_carrierHandle
{
    zq5500_carrierInfo *info; /*  0: written by the library */
    ViUInt16 field8;          /*  8: set to 0 */
    ViSession rm;             /* 12: the resource-manager session */
    ViUInt32 field16;         /* 16: set to 0 */
    ViUInt16 field20;         /* 20: set to 0 */
} zq5500_carrierHandle;

#ifdef __cplusplus
}

#if defined(__LP64__) || defined(_WIN64)
static_assert(offsetof(zq5500_carrierInfo, data) == 0, "carrier data pointer at byte 0");
static_assert(offsetof(zq5500_carrierInfo, prepare) == 64, "carrier operation at byte 64");
static_assert(offsetof(zq5500_carrierData, slotCount) == 256, "slot count at byte 256");
static_assert(offsetof(zq5500_carrierData, model) == 260, "carrier model at byte 260");
static_assert(offsetof(zq5500_carrierData, codes) == 262, "slot codes from byte 262");
static_assert(sizeof(zq5500_carrierData) == 512, "carrier data is 512 bytes");
static_assert(offsetof(zq5500_carrierHandle, info) == 0, "handle: object pointer at byte 0");
static_assert(offsetof(zq5500_carrierHandle, field8) == 8, "handle: 16-bit field at byte 8");
static_assert(offsetof(zq5500_carrierHandle, rm) == 12, "handle: manager session at byte 12");
static_assert(offsetof(zq5500_carrierHandle, field16) == 16, "handle: 32-bit field at byte 16");
static_assert(offsetof(zq5500_carrierHandle, field20) == 20, "handle: 16-bit field at byte 20");
#endif
#endif

#endif // INSTRUMENT_ZQ5500_RECORDS_H
