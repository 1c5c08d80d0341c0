// Shared between the handle table and the waits: one condition variable that every wait sleeps
// on, woken whenever any waitable object changes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace win32 {

struct WaitState {
  std::mutex lock;
  std::condition_variable changed;
  uint64_t generation = 0;
};
WaitState& GetWaitState();

}  // namespace win32
