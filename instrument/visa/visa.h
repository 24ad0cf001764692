// The subset of the VISA library that the panel uses: types, attributes, interface types and
// statuses with the values the VISA standard publishes, and the six functions it calls.
#ifndef INSTRUMENT_VISA_H
#define INSTRUMENT_VISA_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ViUInt32 and ViInt32 are 32 bits wide everywhere: the standard's unsigned long / long are 32 bits
   only on Windows and on 32-bit systems. */
#if defined(_WIN32)
typedef unsigned long ViUInt32;
typedef signed long ViInt32;
#else
typedef unsigned int ViUInt32;
typedef signed int ViInt32;
#endif
typedef unsigned short ViUInt16;
typedef signed short ViInt16;
typedef unsigned char ViUInt8;
typedef signed char ViInt8;
typedef char ViChar;
typedef unsigned char ViByte;
typedef ViUInt16 ViBoolean;
typedef double ViReal64;
typedef float ViReal32;

typedef ViInt32 ViStatus;
typedef ViUInt32 ViObject;
typedef ViObject ViSession;
typedef ViObject ViFindList;
typedef ViUInt32 ViAttr;
typedef ViUInt32 ViAccessMode;
typedef ViChar *ViString;
typedef const ViChar *ViConstString;
typedef ViString ViRsrc;
typedef ViConstString ViConstRsrc;
typedef void *ViAddr;

#ifdef __cplusplus
static_assert(sizeof(ViUInt32) == 4 && sizeof(ViInt32) == 4, "VISA 32-bit types must be 32 bits wide");
static_assert(sizeof(ViUInt16) == 2 && sizeof(ViInt16) == 2, "VISA 16-bit types must be 16 bits wide");
#endif

#define VI_SUCCESS 0
#define VI_NULL 0
#define VI_TRUE 1
#define VI_FALSE 0
#define VI_FIND_BUFLEN 256

/* Attributes */
#define VI_ATTR_USER_DATA_32 0x3FFF0007UL
#define VI_ATTR_USER_DATA_64 0x3FFF000AUL
#if defined(_WIN64) || defined(__LP64__) || defined(_LP64)
#define VI_ATTR_USER_DATA VI_ATTR_USER_DATA_64
#else
#define VI_ATTR_USER_DATA VI_ATTR_USER_DATA_32
#endif
#define VI_ATTR_RSRC_NAME 0xBFFF0002UL
#define VI_ATTR_SLOT 0x3FFF00E8UL
#define VI_ATTR_INTF_TYPE 0x3FFF0171UL
#define VI_ATTR_INTF_NUM 0x3FFF0176UL
#define VI_ATTR_TCPIP_ADDR 0xBFFF0195UL
#define VI_ATTR_TCPIP_HOSTNAME 0xBFFF0196UL
#define VI_ATTR_TCPIP_DEVICE_NAME 0xBFFF0199UL

/* Interface types (VI_ATTR_INTF_TYPE) */
#define VI_INTF_GPIB 1
#define VI_INTF_VXI 2
#define VI_INTF_GPIB_VXI 3
#define VI_INTF_ASRL 4
#define VI_INTF_PXI 5
#define VI_INTF_TCPIP 6
#define VI_INTF_USB 7

/* Errors are negative: written as signed values, since a bare 0xBFFF0011 is unsigned in C++. */
#define VI_ERROR_SYSTEM_ERROR ((ViStatus)(0xBFFF0000 - 0x100000000LL))
#define VI_ERROR_INV_OBJECT ((ViStatus)(0xBFFF000E - 0x100000000LL))
#define VI_ERROR_RSRC_LOCKED ((ViStatus)(0xBFFF000F - 0x100000000LL))
#define VI_ERROR_INV_EXPR ((ViStatus)(0xBFFF0010 - 0x100000000LL))
#define VI_ERROR_RSRC_NFOUND ((ViStatus)(0xBFFF0011 - 0x100000000LL))
#define VI_ERROR_INV_RSRC_NAME ((ViStatus)(0xBFFF0012 - 0x100000000LL))
#define VI_ERROR_INV_ACC_MODE ((ViStatus)(0xBFFF0013 - 0x100000000LL))
#define VI_ERROR_TMO ((ViStatus)(0xBFFF0015 - 0x100000000LL))
#define VI_ERROR_NSUP_ATTR ((ViStatus)(0xBFFF001D - 0x100000000LL))
#define VI_ERROR_ALLOC ((ViStatus)(0xBFFF003C - 0x100000000LL))
#define VI_ERROR_NSUP_OPER ((ViStatus)(0xBFFF0067 - 0x100000000LL))
#define VI_ERROR_RSRC_BUSY ((ViStatus)(0xBFFF0072 - 0x100000000LL))
#define VI_ERROR_INV_PARAMETER ((ViStatus)(0xBFFF0078 - 0x100000000LL))
#define VI_ERROR_LIBRARY_NFOUND ((ViStatus)(0xBFFF009E - 0x100000000LL))
#define VI_ERROR_CONN_LOST ((ViStatus)(0xBFFF00A6 - 0x100000000LL))

/* Warnings are positive. */
#define VI_SUCCESS_MAX_CNT ((ViStatus)0x3FFF0006)
#define VI_WARN_NSUP_ATTR_STATE ((ViStatus)0x3FFF0084)

ViStatus viOpenDefaultRM(ViSession *defaultRM);
/* retCnt counts every match, the one returned in desc included; desc holds VI_FIND_BUFLEN chars. */
ViStatus viFindRsrc(ViSession rm, ViConstString expr, ViFindList *findList, ViUInt32 *retCnt,
                    ViChar desc[VI_FIND_BUFLEN]);
ViStatus viFindNext(ViFindList findList, ViChar desc[VI_FIND_BUFLEN]);
ViStatus viOpen(ViSession rm, ViConstRsrc name, ViAccessMode mode, ViUInt32 timeout, ViSession *vi);
ViStatus viClose(ViObject object);
/* The text attributes (VI_ATTR_RSRC_NAME, VI_ATTR_TCPIP_*) need buffers of 256 characters. */
ViStatus viGetAttribute(ViObject object, ViAttr attribute, void *attrState);

#ifdef __cplusplus
}
#endif

#endif // INSTRUMENT_VISA_H
