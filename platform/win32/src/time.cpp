// The clock behind every time function: the real one, or a virtual one installed by tests.
#include "win32/time.h"

#include <sys/time.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

#include "win32/errors.h"
#include "win32/sync.h"

namespace {

constexpr uint64_t kTicksPerMs = 10000;  // FILETIME counts 100-nanosecond ticks
constexpr uint64_t kMsPerDay = 86400000;
// Days from 1601-01-01 (the FILETIME epoch) to 1970-01-01.
constexpr int64_t kEpochDays1601To1970 = 134774;

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t* y, unsigned* m, unsigned* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = static_cast<int64_t>(yoe) + era * 400 + (*m <= 2);
}

bool IsLeap(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned DaysInMonth(unsigned y, unsigned m) {
  static const unsigned days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

bool ValidSystemTime(const SYSTEMTIME& t) {
  return t.wYear >= 1601 && t.wYear <= 30827 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 &&
         t.wDay <= DaysInMonth(t.wYear, t.wMonth) && t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60 &&
         t.wMilliseconds < 1000;
}

// Milliseconds since 1601-01-01 of a valid SYSTEMTIME (the day of the week is ignored).
uint64_t MsSince1601(const SYSTEMTIME& t) {
  int64_t days = DaysFromCivil(t.wYear, t.wMonth, t.wDay) + kEpochDays1601To1970;
  return static_cast<uint64_t>(days) * kMsPerDay + t.wHour * 3600000ull + t.wMinute * 60000ull +
         t.wSecond * 1000ull + t.wMilliseconds;
}

SYSTEMTIME SystemTimeFromMs1601(uint64_t ms) {
  uint64_t days = ms / kMsPerDay;
  uint64_t rest = ms % kMsPerDay;
  int64_t y;
  unsigned m, d;
  CivilFromDays(static_cast<int64_t>(days) - kEpochDays1601To1970, &y, &m, &d);
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(y);
  t.wMonth = static_cast<WORD>(m);
  t.wDay = static_cast<WORD>(d);
  t.wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
  t.wHour = static_cast<WORD>(rest / 3600000);
  t.wMinute = static_cast<WORD>(rest / 60000 % 60);
  t.wSecond = static_cast<WORD>(rest / 1000 % 60);
  t.wMilliseconds = static_cast<WORD>(rest % 1000);
  return t;
}

SYSTEMTIME FromTm(const std::tm& tm, unsigned ms) {
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(tm.tm_year + 1900);
  t.wMonth = static_cast<WORD>(tm.tm_mon + 1);
  t.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  t.wDay = static_cast<WORD>(tm.tm_mday);
  t.wHour = static_cast<WORD>(tm.tm_hour);
  t.wMinute = static_cast<WORD>(tm.tm_min);
  t.wSecond = static_cast<WORD>(tm.tm_sec);
  t.wMilliseconds = static_cast<WORD>(ms);
  return t;
}

class RealClock : public win32::Clock {
 public:
  uint64_t NowMs() override { return NowUs() / 1000; }
  uint64_t NowUs() override {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
  }
  void SleepMs(uint32_t ms) override {
    if (ms == 0)
      std::this_thread::yield();
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  SYSTEMTIME LocalTime() override { return Wall(true); }
  SYSTEMTIME UtcTime() override { return Wall(false); }
  bool IsVirtual() const override { return false; }

 private:
  static SYSTEMTIME Wall(bool local) {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    if (local)
      localtime_r(&ts.tv_sec, &tm);
    else
      gmtime_r(&ts.tv_sec, &tm);
    return FromTm(tm, static_cast<unsigned>(ts.tv_nsec / 1000000));
  }
};

RealClock& realClock() {
  static RealClock* c = new RealClock;  // never destroyed: used until the very end
  return *c;
}

std::atomic<win32::Clock*>& currentClock() {
  static std::atomic<win32::Clock*> c{nullptr};
  return c;
}

}  // namespace

namespace win32 {

Clock& GetClock() {
  Clock* c = currentClock().load(std::memory_order_acquire);
  return c ? *c : realClock();
}

void SetClock(Clock* clock) { currentClock().store(clock, std::memory_order_release); }

struct VirtualClock::State {
  mutable std::mutex lock;
  uint64_t nowMs;
  uint64_t wallMs;     // ms since 1601 at nowMs
  uint64_t sleepCalls = 0;
  uint64_t sleptMs = 0;
};

VirtualClock::VirtualClock(uint64_t startMs) : state_(new State) {
  state_->nowMs = startMs;
  SYSTEMTIME start{2024, 3, 5, 1, 9, 0, 0, 0};
  state_->wallMs = MsSince1601(start);
}

VirtualClock::~VirtualClock() { delete state_; }

uint64_t VirtualClock::NowMs() {
  std::lock_guard<std::mutex> g(state_->lock);
  return state_->nowMs;
}

uint64_t VirtualClock::NowUs() { return NowMs() * 1000; }

void VirtualClock::SleepMs(uint32_t ms) {
  {
    std::lock_guard<std::mutex> g(state_->lock);
    ++state_->sleepCalls;
    state_->sleptMs += ms;
  }
  Advance(ms);
}

SYSTEMTIME VirtualClock::LocalTime() {
  std::lock_guard<std::mutex> g(state_->lock);
  return SystemTimeFromMs1601(state_->wallMs);
}

SYSTEMTIME VirtualClock::UtcTime() { return LocalTime(); }

void VirtualClock::Advance(uint64_t ms) {
  if (ms == 0) return;
  {
    std::lock_guard<std::mutex> g(state_->lock);
    state_->nowMs += ms;
    state_->wallMs += ms;
  }
  // Waits with a time-out on this clock look at the new time.
  NotifyWaiters();
}

void VirtualClock::SetLocalTime(const SYSTEMTIME& time) {
  if (!ValidSystemTime(time)) return;
  std::lock_guard<std::mutex> g(state_->lock);
  state_->wallMs = MsSince1601(time);
}

uint64_t VirtualClock::SleepCalls() const {
  std::lock_guard<std::mutex> g(state_->lock);
  return state_->sleepCalls;
}

uint64_t VirtualClock::SleptMs() const {
  std::lock_guard<std::mutex> g(state_->lock);
  return state_->sleptMs;
}

ScopedVirtualClock::ScopedVirtualClock() : previous_(currentClock().load()) { SetClock(&clock_); }

ScopedVirtualClock::~ScopedVirtualClock() { SetClock(previous_); }

}  // namespace win32

namespace {
std::atomic<win32::SleepHook> g_sleepHook{nullptr};
}  // namespace

void win32::SetSleepHook(SleepHook hook) { g_sleepHook.store(hook); }

void Sleep(DWORD milliseconds) {
  if (milliseconds != 0)
    if (win32::SleepHook hook = g_sleepHook.load()) hook(milliseconds);
  win32::GetClock().SleepMs(milliseconds);
}

DWORD GetTickCount() { return static_cast<DWORD>(win32::GetClock().NowMs()); }

ULONGLONG GetTickCount64() { return win32::GetClock().NowMs(); }

void GetLocalTime(LPSYSTEMTIME time) {
  if (time) *time = win32::GetClock().LocalTime();
}

void GetSystemTime(LPSYSTEMTIME time) {
  if (time) *time = win32::GetClock().UtcTime();
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  count->QuadPart = static_cast<LONGLONG>(win32::GetClock().NowUs());
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  frequency->QuadPart = 1000000;  // the counter counts microseconds
  return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* time, LPFILETIME fileTime) {
  if (!time || !fileTime || !ValidSystemTime(*time)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uint64_t ticks = MsSince1601(*time) * kTicksPerMs;
  fileTime->dwLowDateTime = static_cast<DWORD>(ticks);
  fileTime->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME time) {
  if (!fileTime || !time) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uint64_t ticks = (static_cast<uint64_t>(fileTime->dwHighDateTime) << 32) | fileTime->dwLowDateTime;
  // Windows refuses the upper half of the range (beyond the year 30828).
  if (ticks >= 0x8000000000000000ull) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *time = SystemTimeFromMs1601(ticks / kTicksPerMs);
  return TRUE;
}
