// Task memory and the allocation-failure switch shared with the BSTR functions.
#include <cstdlib>

#include "com/combase.h"

#include <mutex>

namespace {
std::mutex injectionLock;
int succeedFirst = 0;
int failNext = 0;
}  // namespace

namespace com {

void FailNextAllocations(int count, int after) {
  std::lock_guard<std::mutex> g(injectionLock);
  failNext = count < 0 ? 0 : count;
  succeedFirst = after < 0 || failNext == 0 ? 0 : after;
}

bool ConsumeInjectedFailure() {
  std::lock_guard<std::mutex> g(injectionLock);
  if (failNext == 0) return false;
  if (succeedFirst > 0) {
    --succeedFirst;
    return false;
  }
  --failNext;
  return true;
}

}  // namespace com

LPVOID CoTaskMemAlloc(SIZE_T bytes) {
  if (com::ConsumeInjectedFailure()) return nullptr;
  return std::malloc(bytes == 0 ? 1 : bytes);
}

LPVOID CoTaskMemRealloc(LPVOID block, SIZE_T bytes) {
  if (com::ConsumeInjectedFailure()) return nullptr;
  return std::realloc(block, bytes == 0 ? 1 : bytes);
}

void CoTaskMemFree(LPVOID block) { std::free(block); }
