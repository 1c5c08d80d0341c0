// The ASPI layer's library "WnAspi32.dll" as its callers see it, and the control code its driver
// "DaZuze32.sys" answers on its device "\\.\DaZuze32".
#pragma once

#include "win32/types.h"

// Status codes (the high byte of GetASPI32SupportInfo's low word).
#define SS_COMP 0x01u
#define SS_INVALID_CMD 0x80u
#define SS_INVALID_HA 0x81u
#define SS_FAILED_INIT 0xE4u
#define SS_NO_ADAPTERS 0xE8u

// The library's exports, found with GetProcAddress.
// Low word: the status in the high byte, the number of host adapters in the low byte. Without
// the driver running the layer is not there (SS_FAILED_INIT).
using GetASPI32SupportInfoFunction = DWORD (*)();
// One request block; the stand-in knows no host adapters, so every request gives SS_INVALID_HA,
// or SS_FAILED_INIT without the driver.
using SendASPI32CommandFunction = DWORD (*)(LPVOID requestBlock);

namespace aspi {

// The driver's device answers this control with its version (a DWORD).
constexpr DWORD kIoctlDriverVersion = 0x0004E000u;
constexpr DWORD kDriverVersion = 0x00040060u;

}  // namespace aspi
