// The USB access library of the QLT module's tools. Its units are the USB scanner ports of the
// system (the platform's ports key lists them; "\\.\Usbscan0", "\\.\Usbscan1" ... in port order),
// each opened by unit number. Every command goes to the scanner as a 31-byte command block, the
// data and a 13-byte status block over the port's bulk pipes; after a check condition the library
// reads the scanner's sense data at once, for QXNUSB_GetLastSenseInfo.
//
// Faults for tests and for runs of the programs (each on when set by QXNUSB_SetFaults or by the
// DWORD value of that name under HKEY_LOCAL_MACHINE\SOFTWARE\Pelmo Platform\QXNqltUSB):
//   "FailOpenUnit"  1 + the number of a unit that does not open (0: none)
//   "FailInquiry"   non-zero: every inquiry fails
//   "FailSense"     non-zero: every sense read fails
#pragma once

#include "win32/types.h"

// Directions of QXNUSB_DoSCSICommand.
#define QXNUSB_DIR_NONE 0
#define QXNUSB_DIR_IN 1
#define QXNUSB_DIR_OUT 2

// The value of a unit that cannot be opened; a handle is never this nor 0.
#define QXNUSB_INVALID_HANDLE (-1)

inline constexpr char16_t kQxnUsbFaultKey[] = u"SOFTWARE\\Pelmo Platform\\QXNqltUSB";

struct QXNUSB_FAULTS {
  LONG failOpenUnit;  // 1 + the unit that does not open; 0 none
  BOOL failInquiry;
  BOOL failSense;
};

// The library marks its definitions for export.
#ifndef QXNUSB_API
#define QXNUSB_API
#endif

extern "C" {
// The number of USB scanner ports.
QXNUSB_API LONG QXNUSB_GetNumUnits(void);
// Opens a unit (from 0): its handle, or QXNUSB_INVALID_HANDLE.
QXNUSB_API LONG QXNUSB_OpenDevice(LONG unit);
// Standard INQUIRY data (at most 255 bytes, the rest of the buffer zero); non-zero on success.
QXNUSB_API LONG QXNUSB_Inquiry(LONG handle, BYTE* buffer, LONG length);
// Closes a unit; non-zero when the handle was open.
QXNUSB_API LONG QXNUSB_CloseDevice(LONG handle);
// One command: a command block of 1 to 12 bytes, `length` bytes of data in the direction given.
// Non-zero when the command completed with good status.
QXNUSB_API LONG QXNUSB_DoSCSICommand(LONG handle, const BYTE* cdb, LONG cdbLength, BYTE* data, DWORD length,
                                     LONG direction);
// The first `length` bytes (at most 18) of the fixed-format sense data of the handle's last
// failed command (zero when it left none); zero when the sense could not be read.
QXNUSB_API LONG QXNUSB_GetLastSenseInfo(LONG handle, BYTE* sense, LONG length);
// The faults set by a test (nullptr clears them); the registry's faults act as well.
QXNUSB_API void QXNUSB_SetFaults(const QXNUSB_FAULTS* faults);
}

using QXNUSB_GetNumUnitsFn = LONG (*)();
using QXNUSB_OpenDeviceFn = LONG (*)(LONG);
using QXNUSB_InquiryFn = LONG (*)(LONG, BYTE*, LONG);
using QXNUSB_CloseDeviceFn = LONG (*)(LONG);
using QXNUSB_DoSCSICommandFn = LONG (*)(LONG, const BYTE*, LONG, BYTE*, DWORD, LONG);
using QXNUSB_GetLastSenseInfoFn = LONG (*)(LONG, BYTE*, LONG);
using QXNUSB_SetFaultsFn = void (*)(const QXNUSB_FAULTS*);
