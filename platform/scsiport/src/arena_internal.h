// The low-memory arena: one mapping below 4 GB for the whole process, carved into blocks fenced
// by red zones (poisoned under AddressSanitizer, filled with a pattern otherwise).
#pragma once

#include <cstddef>
#include <cstdint>

namespace scsiport::arena {

// A zeroed block of bytes; its start is a multiple of align and, unless offsetInPage is SIZE_MAX,
// lies at that offset within a page. nullptr when the arena is full.
void* Acquire(size_t bytes, size_t align, size_t offsetInPage);
void Release(void* block);
bool FenceIntact(const void* block);

}  // namespace scsiport::arena
