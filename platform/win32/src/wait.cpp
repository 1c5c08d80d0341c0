// WaitForSingleObject and WaitForMultipleObjects over every waitable kernel object. A wait sleeps
// on the one shared condition that objects signal when they change; objects shared with other
// processes (named mutexes) are looked at again every few milliseconds. Time-outs run on the
// injectable clock; on a virtual clock a wait gives other threads a short real grace to signal,
// then moves the virtual clock on by the time-out.
#include <atomic>
#include <chrono>
#include <vector>

#include "handles_internal.h"
#include "sync_internal.h"
#include "win32/errors.h"
#include "win32/time.h"

namespace {

using Objects = std::vector<std::shared_ptr<win32::KernelObject>>;
using RealClock = std::chrono::steady_clock;

constexpr auto kCrossProcessPoll = std::chrono::milliseconds(2);

std::atomic<uint32_t> virtualGraceMs{100};

// Waits take objects one at a time, so that a wait for all objects sees a consistent picture.
std::mutex& acquireLock() {
  static std::mutex* m = new std::mutex;
  return *m;
}

// Takes the object a wait is satisfied by: its index, or -1.
int TryTake(const Objects& objects, bool all, bool* abandoned) {
  std::lock_guard<std::mutex> g(acquireLock());
  if (!all) {
    for (size_t i = 0; i < objects.size(); ++i)
      if (objects[i]->TryAcquire(abandoned)) return static_cast<int>(i);
    return -1;
  }
  for (const auto& o : objects)
    if (!o->Waitable()) return -1;
  int abandonedIndex = -1;
  for (size_t i = 0; i < objects.size(); ++i) {
    bool ab = false;
    if (!objects[i]->TryAcquire(&ab)) {
      // Another process took a named mutex in between: give back what was taken.
      for (size_t k = 0; k < i; ++k)
        if (auto s = std::dynamic_pointer_cast<win32::SyncObject>(objects[k])) s->Undo();
      return -1;
    }
    if (ab && abandonedIndex < 0) abandonedIndex = static_cast<int>(i);
  }
  if (abandonedIndex >= 0) {
    *abandoned = true;
    return abandonedIndex;
  }
  return 0;
}

uint64_t Generation() {
  win32::WaitState& w = win32::GetWaitState();
  std::lock_guard<std::mutex> g(w.lock);
  return w.generation;
}

// Sleeps until an object changes or `until` passes.
void SleepUntilChange(uint64_t generation, RealClock::time_point until) {
  win32::WaitState& w = win32::GetWaitState();
  std::unique_lock<std::mutex> g(w.lock);
  w.changed.wait_until(g, until, [&] { return w.generation != generation; });
}

DWORD Wait(const Objects& objects, bool all, DWORD milliseconds) {
  bool poll = false;
  for (const auto& o : objects) {
    auto s = std::dynamic_pointer_cast<win32::SyncObject>(o);
    if (s && s->CrossProcess()) poll = true;
  }
  win32::Clock& clock = win32::GetClock();
  const bool infinite = milliseconds == INFINITE;
  const bool isVirtual = clock.IsVirtual();
  const uint64_t start = clock.NowMs();
  const auto realStart = RealClock::now();
  const auto grace = std::chrono::milliseconds(virtualGraceMs.load());
  for (;;) {
    uint64_t generation = Generation();
    bool abandoned = false;
    int index = TryTake(objects, all, &abandoned);
    if (index >= 0) return (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + static_cast<DWORD>(index);
    if (milliseconds == 0) return WAIT_TIMEOUT;

    auto realNow = RealClock::now();
    auto until = RealClock::time_point::max();
    if (!infinite) {
      uint64_t elapsed = clock.NowMs() - start;
      if (elapsed >= milliseconds) return WAIT_TIMEOUT;
      if (isVirtual) {
        if (realNow - realStart >= grace) {
          // Nobody signalled in the grace: the whole time-out passes on the virtual clock.
          if (auto* v = dynamic_cast<win32::VirtualClock*>(&clock)) v->Advance(milliseconds - elapsed);
          return WAIT_TIMEOUT;
        }
        until = realStart + grace;
      } else {
        until = realNow + std::chrono::milliseconds(milliseconds - elapsed);
      }
    }
    if (poll) until = std::min(until, realNow + kCrossProcessPoll);
    SleepUntilChange(generation, until);
  }
}

}  // namespace

namespace win32 {

void SetVirtualWaitGrace(uint32_t realMs) { virtualGraceMs.store(realMs); }

}  // namespace win32

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  Objects objects;
  for (DWORD i = 0; i < count; ++i) {
    auto object = win32::LookupHandle(handles[i]);
    if (!object) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    // Waiting for all of the same object twice is refused, as Windows does.
    if (waitAll)
      for (const auto& o : objects)
        if (o == object) {
          SetLastError(ERROR_INVALID_PARAMETER);
          return WAIT_FAILED;
        }
    objects.push_back(std::move(object));
  }
  return Wait(objects, waitAll != 0, milliseconds);
}
