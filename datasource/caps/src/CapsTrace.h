#pragma once
// The entry lines that the device's capability operations write to the trace: the operation's
// qualified name and up to two parameters in hexadecimal.
#include "Pelmo4700DataSource.h"

namespace PelmoCaps {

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
