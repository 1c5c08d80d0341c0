#include "wialib/Allocation.h"

#include <cstdlib>

#include "com/combase.h"

namespace wialib::detail {

void* Allocate(size_t bytes) {
  if (com::ConsumeInjectedFailure()) return nullptr;
  return std::malloc(bytes == 0 ? 1 : bytes);
}

void Free(void* block) { std::free(block); }

}  // namespace wialib::detail
