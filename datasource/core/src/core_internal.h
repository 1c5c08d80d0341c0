// Shared inside the data source core: the entry line its operations write to the trace, the file
// name their failures report, and the failure itself (a member's ThrowFailure with that file,
// the operation's name and the line).
#pragma once

#include "DataSource/CorvaneTrace.h"

namespace quenta_detail {

// The name the core's failures and cancellations give as their file.
inline constexpr char kFile[] = "Pelmo4700DataSource";

// " name" on a line of its own while the trace is on.
inline void TraceEntry(const char* name) {
  if (IsDebugTraceOn()) DebugTrace(" %s\r\n", name);
}

}  // namespace quenta_detail

#define PELMO_FAIL(condition, function) ThrowFailure((condition), quenta_detail::kFile, (function), __LINE__)
