// A still-image driver whose escapes answer from a script, registered in a fresh root in the
// place of the scanner's driver (its class id, one scan device), so that the data source's
// client meets any reply a driver could give: short, long, lying sizes, failures.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "win32/errors.h"
#include "win32/types.h"

namespace quenta_test {

struct EscapeReply {
  HRESULT hr = S_OK;
  std::vector<BYTE> data;  // copied into the caller's buffer as far as it reaches
  // The actual size reported; -1 reports the bytes copied.
  long long actual = -1;
};

struct DriverScript {
  std::map<DWORD, EscapeReply> replies;  // by escape code; a code without a reply answers E_FAIL
  std::map<DWORD, EscapeReply> later;    // from the second call of a code on, when given
  HRESULT lockResult = S_OK;
  // What the driver saw: the escape codes in order, with their output sizes.
  std::vector<DWORD> codes;
  std::vector<DWORD> outSizes;
  std::map<DWORD, std::vector<BYTE>> lastInput;  // the input of the last call of each code
  int locks = 0, unlocks = 0;
};

// The one script of the process, read by every scripted driver object.
DriverScript& Script();

// Registers the scripted driver module, its class and one scan device in the current root.
void InstallScriptedScanner();

// A capability block of `stringBytes` string bytes: the fixed part with the given window counts
// and duplex flag, then the strings area as given.
std::vector<BYTE> CapsBlock(BYTE windowCounts, bool duplex, const std::vector<BYTE>& strings);
// UTF-16 NUL-terminated strings as the capability block carries them.
std::vector<BYTE> CapsStrings(const std::vector<std::u16string>& strings);
// A settings block: the header with byte 677 = `claimed` and `held` windows of ids 0, 1, ...
std::vector<BYTE> SettingsBlock(BYTE claimed, size_t held);
// A colour profile record: the 7-byte header with `size`, then `bytes` bytes of profile.
std::vector<BYTE> IccBlock(uint32_t size, size_t bytes);

}  // namespace quenta_test
