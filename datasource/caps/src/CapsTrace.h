#pragma once
// The entry lines that the device's capability operations write to the trace: the operation's
// qualified name and up to two parameters in hexadecimal.
#include <cstdint>
#include <type_traits>

#include "Pelmo4700DataSource.h"

namespace PelmoCaps {

// A parameter as the trace shows it, truncated to a 32-bit integer (a negative one in two's
// complement); a float that no 32-bit integer holds, or not a number, shows as 0x80000000, as the
// processor's own conversion gives, instead of converting out of range.
template <class T>
unsigned TraceNumber(T value) {
  if constexpr (std::is_floating_point_v<T>) {
    if (!(value >= -2147483648.0 && value < 2147483648.0)) return 0x80000000u;
    return static_cast<unsigned>(static_cast<int32_t>(value));
  } else {
    return static_cast<unsigned>(value);
  }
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
