// The heap of the helper library. Its allocations count with the COM layer's task memory and
// strings for the failures tests inject (com::FailNextAllocations).
#pragma once

#include <cstddef>

namespace wialib::detail {
// malloc that fails when an injected failure is due; null for a failure.
void* Allocate(size_t bytes);
void Free(void* block);
}  // namespace wialib::detail
