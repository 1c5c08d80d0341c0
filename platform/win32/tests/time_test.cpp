#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "win32/errors.h"
#include "win32/root.h"
#include "win32/time.h"

namespace {

class VirtualTime : public ::testing::Test {
 protected:
  win32::ScopedSystemRoot root_;
  win32::ScopedVirtualClock clock_;
};

TEST_F(VirtualTime, TenSecondRetryLoopRunsAtOnce) {
  auto realStart = std::chrono::steady_clock::now();
  DWORD start = GetTickCount();
  int tries = 0;
  while (GetTickCount() - start < 10000) {
    Sleep(10);
    ++tries;
  }
  auto real = std::chrono::steady_clock::now() - realStart;
  EXPECT_EQ(tries, 1000);
  EXPECT_EQ(clock_.clock().SleepCalls(), 1000u);
  EXPECT_EQ(clock_.clock().SleptMs(), 10000u);
  EXPECT_EQ(GetTickCount64() - start, 10000u);
  // A real clock would have taken ten seconds.
  EXPECT_LT(real, std::chrono::seconds(2));
}

TEST_F(VirtualTime, CountersFollowTheClock) {
  LARGE_INTEGER f{}, c1{}, c2{};
  ASSERT_TRUE(QueryPerformanceFrequency(&f));
  ASSERT_TRUE(QueryPerformanceCounter(&c1));
  ULONGLONG t1 = GetTickCount64();
  clock_.clock().Advance(250);
  ASSERT_TRUE(QueryPerformanceCounter(&c2));
  EXPECT_EQ(GetTickCount64() - t1, 250u);
  EXPECT_EQ((c2.QuadPart - c1.QuadPart) * 1000 / f.QuadPart, 250);
  // Advance is not a Sleep.
  EXPECT_EQ(clock_.clock().SleepCalls(), 0u);
  EXPECT_FALSE(QueryPerformanceCounter(nullptr));
  EXPECT_FALSE(QueryPerformanceFrequency(nullptr));
}

TEST_F(VirtualTime, TickCountWrapsAtThirtyTwoBits) {
  win32::VirtualClock clock(0xFFFFFFF0ull);
  win32::SetClock(&clock);
  DWORD before = GetTickCount();
  Sleep(0x20);
  EXPECT_EQ(GetTickCount() - before, 0x20u);
  EXPECT_EQ(GetTickCount64(), 0x100000010ull);
  win32::SetClock(&clock_.clock());
}

TEST_F(VirtualTime, LocalTimeAdvancesAcrossDaysAndLeapYears) {
  struct Case {
    SYSTEMTIME set;
    uint64_t advanceMs;
    SYSTEMTIME expected;  // with its day of the week
  };
  const Case cases[] = {
      {{2024, 2, 0, 28, 23, 59, 59, 500}, 600, {2024, 2, 4, 29, 0, 0, 0, 100}},
      {{2023, 2, 0, 28, 23, 59, 59, 999}, 1, {2023, 3, 3, 1, 0, 0, 0, 0}},
      {{1999, 12, 0, 31, 23, 59, 59, 0}, 1000, {2000, 1, 6, 1, 0, 0, 0, 0}},
      {{2100, 2, 0, 28, 12, 0, 0, 0}, 86400000, {2100, 3, 1, 1, 12, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    clock_.clock().SetLocalTime(c.set);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    EXPECT_EQ(now.wYear, c.set.wYear);
    EXPECT_EQ(now.wSecond, c.set.wSecond);
    clock_.clock().Advance(c.advanceMs);
    SYSTEMTIME local{}, utc{};
    GetLocalTime(&local);
    GetSystemTime(&utc);
    EXPECT_EQ(local.wYear, c.expected.wYear) << c.set.wYear;
    EXPECT_EQ(local.wMonth, c.expected.wMonth) << c.set.wYear;
    EXPECT_EQ(local.wDay, c.expected.wDay) << c.set.wYear;
    EXPECT_EQ(local.wDayOfWeek, c.expected.wDayOfWeek) << c.set.wYear;
    EXPECT_EQ(local.wHour, c.expected.wHour) << c.set.wYear;
    EXPECT_EQ(local.wMinute, c.expected.wMinute) << c.set.wYear;
    EXPECT_EQ(local.wSecond, c.expected.wSecond) << c.set.wYear;
    EXPECT_EQ(local.wMilliseconds, c.expected.wMilliseconds) << c.set.wYear;
    EXPECT_EQ(utc.wDay, local.wDay);
  }
}

TEST_F(VirtualTime, DefaultWallTimeIsFixed) {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  EXPECT_EQ(t.wYear, 2024);
  EXPECT_EQ(t.wMonth, 3);
  EXPECT_EQ(t.wDay, 1);
  EXPECT_EQ(t.wDayOfWeek, 5);  // a Friday
  EXPECT_EQ(t.wHour, 9);
}

TEST_F(VirtualTime, ScopedClocksNestAndRestore) {
  win32::Clock* outer = &win32::GetClock();
  EXPECT_EQ(outer, &clock_.clock());
  {
    win32::ScopedVirtualClock inner;
    EXPECT_EQ(&win32::GetClock(), &inner.clock());
    Sleep(5);
    EXPECT_EQ(inner.clock().SleepCalls(), 1u);
  }
  EXPECT_EQ(&win32::GetClock(), outer);
  EXPECT_EQ(clock_.clock().SleepCalls(), 0u);
}

TEST(RealTime, RealClockIsTheDefault) {
  win32::ScopedSystemRoot root;
  ASSERT_FALSE(win32::GetClock().IsVirtual());
  ULONGLONG a = GetTickCount64();
  Sleep(0);
  EXPECT_GE(GetTickCount64(), a);
  SYSTEMTIME t{};
  GetSystemTime(&t);
  EXPECT_GE(t.wYear, 2024);
  EXPECT_GE(t.wMonth, 1);
  EXPECT_LE(t.wMonth, 12);
  LARGE_INTEGER f{};
  ASSERT_TRUE(QueryPerformanceFrequency(&f));
  EXPECT_EQ(f.QuadPart, 1000000);
}

class FileTimes : public ::testing::Test {
 protected:
  win32::ScopedSystemRoot root_;
};

TEST_F(FileTimes, ConvertBothWays) {
  struct Case {
    SYSTEMTIME time;
    uint64_t ticks;
  };
  const Case cases[] = {
      {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
      {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ull},
      {{2000, 2, 2, 29, 12, 34, 56, 789}, 125963012967890000ull},
      {{2024, 3, 5, 1, 9, 0, 0, 0}, 133537572000000000ull},
  };
  for (const Case& c : cases) {
    FILETIME ft{};
    ASSERT_TRUE(SystemTimeToFileTime(&c.time, &ft)) << c.time.wYear;
    uint64_t ticks = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    EXPECT_EQ(ticks, c.ticks) << c.time.wYear;
    SYSTEMTIME back{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(0, std::memcmp(&back, &c.time, sizeof back)) << c.time.wYear;
  }
}

TEST_F(FileTimes, RejectInvalidInput) {
  const SYSTEMTIME bad[] = {
      {1600, 12, 0, 31, 0, 0, 0, 0}, {2023, 2, 0, 29, 0, 0, 0, 0}, {2024, 13, 0, 1, 0, 0, 0, 0},
      {2024, 0, 0, 1, 0, 0, 0, 0},   {2024, 4, 0, 31, 0, 0, 0, 0}, {2024, 1, 0, 1, 24, 0, 0, 0},
      {2024, 1, 0, 1, 0, 60, 0, 0},  {2024, 1, 0, 1, 0, 0, 60, 0}, {2024, 1, 0, 1, 0, 0, 0, 1000},
  };
  for (const SYSTEMTIME& t : bad) {
    FILETIME ft{};
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&t, &ft)) << t.wYear << "-" << t.wMonth << "-" << t.wDay;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  FILETIME huge{0, 0x80000000u};
  SYSTEMTIME out{};
  EXPECT_FALSE(FileTimeToSystemTime(&huge, &out));
  EXPECT_FALSE(SystemTimeToFileTime(nullptr, &huge));
  FILETIME last{0xFFFFFFFFu, 0x7FFFFFFFu};
  ASSERT_TRUE(FileTimeToSystemTime(&last, &out));
  EXPECT_EQ(out.wYear, 30828);
}

}  // namespace
