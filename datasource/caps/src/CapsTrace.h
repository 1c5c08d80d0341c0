#pragma once
// The entry lines that the device's capability operations write to the trace: the operation's
// qualified name and up to two parameters in hexadecimal.
#include <cstdint>

#include "Pelmo4700DataSource.h"

namespace PelmoCaps {

// A float parameter as the trace writes it: truncated toward zero, a negative value as its 32-bit
// two's complement; 0 for a value no 32-bit number holds (NaN, infinities, huge values), whose
// conversion would be undefined.
inline unsigned TraceValue(float value) {
  if (!(value > -2147483648.0f && value < 4294967296.0f)) return 0;
  return value < 0 ? static_cast<unsigned>(static_cast<int32_t>(value)) : static_cast<unsigned>(value);
}

inline void TraceEntry(const char* name) {
  if (!IsDebugTraceOn()) return;
  if (IsDebugTimingOn()) DebugTraceTime();
  DebugTrace(" %s\r\n", name);
}

inline void TraceEntry(const char* name, unsigned param) {
  if (!IsDebugTraceOn()) return;
  if (IsDebugTimingOn()) DebugTraceTime();
  DebugTrace(" %s Param1=0x%X\r\n", name, param);
}

inline void TraceEntry(const char* name, unsigned param1, unsigned param2) {
  if (!IsDebugTraceOn()) return;
  if (IsDebugTimingOn()) DebugTraceTime();
  DebugTrace(" %s Param1=0x%X, Param2=0x%X\r\n", name, param1, param2);
}

// Three parameters: the second label repeats as the device's trace lines have always written it.
inline void TraceEntry(const char* name, unsigned param1, unsigned param2, unsigned param3) {
  if (!IsDebugTraceOn()) return;
  if (IsDebugTimingOn()) DebugTraceTime();
  DebugTrace(" %s Param1=0x%X, Param3=0x%X, Param3=0x%X\r\n", name, param1, param2, param3);
}

}  // namespace PelmoCaps
