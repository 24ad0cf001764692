// Typed views of the records that the card driver hands out. The panel reads these records only
// through the structures below; every offset that the panel relies on is checked at compile time
// (the layouts are those of the 64-bit libraries).
#ifndef INSTRUMENT_ZQ7260_RECORDS_H
#define INSTRUMENT_ZQ7260_RECORDS_H

#include <visa.h>

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Card driver: the instrument environment, read with viGetAttribute(vi, VI_ATTR_USER_DATA) ---- */

typedef ViStatus (*zq7260_setVoltRefOutput_t)(void *libEnv, ViReal64 volts);
typedef ViStatus (*zq7260_getVoltRefOutput_t)(void *libEnv, ViReal64 *volts);

/* The voltage-reference interface: the selectable reference voltages and their two operations. */
typedef struct zq7260_vrefInterface
{
    void *reserved0;                            /*  0 */
    const ViInt32 *count;                       /*  8: number of selectable voltages (null: none) */
    const ViReal64 *values;                     /* 16: the voltages, count entries */
    zq7260_setVoltRefOutput_t setVoltRefOutput; /* 24 */
    zq7260_getVoltRefOutput_t getVoltRefOutput; /* 32 */
} zq7260_vrefInterface;

typedef struct zq7260_instrEnvHead
{
    void *libEnv;                 /*   0: the common library's environment handle */
    ViByte reserved8[40];         /*   8 */
    zq7260_vrefInterface *ifVref; /*  48: null when the card has no reference output */
    ViByte reserved56[80];        /*  56 */
    ViUInt16 modelVariant;        /* 136: zq7260_VARIANT_AB for the AB variant */
    ViByte reserved138[6];        /* 138 */
} zq7260_instrEnvHead;

typedef struct zq7260_instrEnv
{
    zq7260_instrEnvHead head;
} zq7260_instrEnv;

#define zq7260_VARIANT_AB 0x4000

#ifdef __cplusplus
}

#if defined(__LP64__) || defined(_WIN64)
static_assert(offsetof(zq7260_vrefInterface, count) == 8, "ifVref count pointer at byte 8");
static_assert(offsetof(zq7260_vrefInterface, values) == 16, "ifVref values pointer at byte 16");
static_assert(offsetof(zq7260_vrefInterface, setVoltRefOutput) == 24, "setVoltRefOutput at byte 24");
static_assert(offsetof(zq7260_vrefInterface, getVoltRefOutput) == 32, "getVoltRefOutput at byte 32");
static_assert(offsetof(zq7260_instrEnvHead, libEnv) == 0, "libEnv at byte 0");
static_assert(offsetof(zq7260_instrEnvHead, ifVref) == 48, "ifVref at byte 48");
static_assert(offsetof(zq7260_instrEnvHead, modelVariant) == 136, "model-variant word at byte 136");
#endif
#endif

#endif // INSTRUMENT_ZQ7260_RECORDS_H
