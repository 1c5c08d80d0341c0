// Time through one injectable clock. The real clock sleeps; the virtual clock of the tests
// advances instantly, so a 10-second retry loop runs in microseconds.
#pragma once

#include "win32/types.h"

void Sleep(DWORD milliseconds);
DWORD GetTickCount();
ULONGLONG GetTickCount64();
void GetLocalTime(LPSYSTEMTIME time);
void GetSystemTime(LPSYSTEMTIME time);
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
BOOL SystemTimeToFileTime(const SYSTEMTIME* time, LPFILETIME fileTime);
BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME time);

namespace win32 {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start.
  virtual uint64_t NowMs() = 0;
  // Microseconds since the same start, for the performance counter; the default is NowMs's.
  virtual uint64_t NowUs() { return NowMs() * 1000; }
  virtual void SleepMs(uint32_t ms) = 0;
  virtual SYSTEMTIME LocalTime() = 0;
  virtual SYSTEMTIME UtcTime() = 0;
  // A virtual clock never blocks in real time for a timeout (see the waits in sync.h).
  virtual bool IsVirtual() const = 0;
};

Clock& GetClock();
// nullptr restores the real clock.
void SetClock(Clock* clock);

// Called on the sleeping thread at the start of every Sleep of a non-zero time: a loop that peeks
// at its messages and sleeps waits for input there, and the window layer plays a scripted user's
// next action at that wait. One hook per process; nullptr removes it.
using SleepHook = void (*)(DWORD milliseconds);
void SetSleepHook(SleepHook hook);

class VirtualClock : public Clock {
 public:
  explicit VirtualClock(uint64_t startMs = 1000000);
  VirtualClock(const VirtualClock&) = delete;
  VirtualClock& operator=(const VirtualClock&) = delete;
  uint64_t NowMs() override;
  uint64_t NowUs() override;
  void SleepMs(uint32_t ms) override;
  SYSTEMTIME LocalTime() override;
  SYSTEMTIME UtcTime() override;
  bool IsVirtual() const override { return true; }

  // Moves time forward (waits on this clock see it at once).
  void Advance(uint64_t ms);
  // The wall-clock time now, which then advances with the clock. The virtual clock's time zone
  // is UTC: LocalTime and UtcTime agree. Default 2024-03-01 09:00:00.000.
  void SetLocalTime(const SYSTEMTIME& time);
  // Number of SleepMs calls and their total, so that tests can assert on retry loops.
  uint64_t SleepCalls() const;
  uint64_t SleptMs() const;

 private:
  struct State;
  State* state_;
 public:
  ~VirtualClock() override;
};

// Installs a virtual clock for the lifetime of the object; the previous clock comes back after.
class ScopedVirtualClock {
 public:
  ScopedVirtualClock();
  ~ScopedVirtualClock();
  ScopedVirtualClock(const ScopedVirtualClock&) = delete;
  ScopedVirtualClock& operator=(const ScopedVirtualClock&) = delete;
  VirtualClock& clock() { return clock_; }

 private:
  VirtualClock clock_;
  Clock* previous_;
};

}  // namespace win32
