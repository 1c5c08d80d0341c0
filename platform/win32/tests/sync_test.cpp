#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "win32/errors.h"
#include "win32/root.h"
#include "win32/sync.h"
#include "win32/time.h"

namespace {

// A fresh root and a virtual clock; a wait that times out does not wait in real time at all
// unless a test asks for a grace.
class Sync : public ::testing::Test {
 protected:
  Sync() { win32::SetVirtualWaitGrace(0); }
  ~Sync() override { win32::SetVirtualWaitGrace(100); }
  uint64_t Now() { return clock_.clock().NowMs(); }

  win32::ScopedSystemRoot root_;
  win32::ScopedVirtualClock clock_;
};

TEST_F(Sync, TimeoutAdvancesVirtualTime) {
  HANDLE e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(e, nullptr);
  struct Case {
    DWORD timeout;
    uint64_t advance;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{5000, 5000}, Case{120000, 120000}}) {
    uint64_t before = Now();
    EXPECT_EQ(WaitForSingleObject(e, c.timeout), WAIT_TIMEOUT) << c.timeout;
    EXPECT_EQ(Now() - before, c.advance) << c.timeout;
  }
  EXPECT_EQ(clock_.clock().SleepCalls(), 0u);
  CloseHandle(e);
}

TEST_F(Sync, EventsAutoAndManualReset) {
  struct Case {
    BOOL manual;
    BOOL initial;
    DWORD first, second;  // two waits of 0 ms in a row
  };
  const Case cases[] = {
      {TRUE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0},
      {FALSE, TRUE, WAIT_OBJECT_0, WAIT_TIMEOUT},
      {TRUE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
      {FALSE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
  };
  for (const Case& c : cases) {
    HANDLE e = CreateEventW(nullptr, c.manual, c.initial, nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(WaitForSingleObject(e, 0), c.first) << c.manual << c.initial;
    EXPECT_EQ(WaitForSingleObject(e, 0), c.second) << c.manual << c.initial;
    ASSERT_TRUE(SetEvent(e));
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(e, 0), c.manual ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
    ASSERT_TRUE(SetEvent(e));
    ASSERT_TRUE(ResetEvent(e));
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(e));
  }
}

TEST_F(Sync, SignalFromAnotherThreadWithinTheGrace) {
  win32::SetVirtualWaitGrace(60000);
  HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  uint64_t before = Now();
  std::thread t([&] { SetEvent(e); });
  EXPECT_EQ(WaitForSingleObject(e, 3000), WAIT_OBJECT_0);
  t.join();
  EXPECT_EQ(Now(), before);
  CloseHandle(e);
}

TEST_F(Sync, WaitEndsWhenAnotherThreadMovesVirtualTimePastTheTimeout) {
  win32::SetVirtualWaitGrace(60000);
  HANDLE e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  uint64_t before = Now();
  std::atomic<bool> done{false};
  std::thread t([&] {
    while (!done) Sleep(100);
  });
  EXPECT_EQ(WaitForSingleObject(e, 5000), WAIT_TIMEOUT);
  done = true;
  t.join();
  EXPECT_GE(Now() - before, 5000u);
  CloseHandle(e);
}

TEST_F(Sync, InfiniteWaitReallyWaits) {
  HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  std::thread t([&] {
    Sleep(50000);
    SetEvent(e);
  });
  EXPECT_EQ(WaitForSingleObject(e, INFINITE), WAIT_OBJECT_0);
  t.join();
  CloseHandle(e);
}

TEST_F(Sync, WaitForAnyTakesTheLowestSignalledObject) {
  HANDLE a = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE b = CreateEventA(nullptr, FALSE, TRUE, nullptr);
  HANDLE c = CreateEventA(nullptr, FALSE, TRUE, nullptr);
  HANDLE all[] = {a, b, c};
  EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_OBJECT_0 + 2);
  EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_TIMEOUT);
  SetEvent(a);
  SetEvent(c);
  EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 1000), WAIT_OBJECT_0);
  for (HANDLE h : all) CloseHandle(h);
}

TEST_F(Sync, WaitForAllTakesNothingUntilEverythingIsSignalled) {
  HANDLE a = CreateEventA(nullptr, FALSE, TRUE, nullptr);
  HANDLE b = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE m = CreateMutexA(nullptr, FALSE, nullptr);
  HANDLE all[] = {a, b, m};
  uint64_t before = Now();
  EXPECT_EQ(WaitForMultipleObjects(3, all, TRUE, 700), WAIT_TIMEOUT);
  EXPECT_EQ(Now() - before, 700u);
  // Neither the signalled event nor the mutex was taken by the failed wait.
  std::thread([&] { EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0); ReleaseMutex(m); }).join();
  SetEvent(b);
  EXPECT_EQ(WaitForMultipleObjects(3, all, TRUE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(ReleaseMutex(m));
  for (HANDLE h : all) CloseHandle(h);
}

TEST_F(Sync, WaitRefusesBadArguments) {
  HANDLE e = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  HANDLE closed = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  CloseHandle(closed);
  std::vector<HANDLE> many(MAXIMUM_WAIT_OBJECTS + 1, e);
  struct Case {
    const char* name;
    DWORD count;
    const HANDLE* handles;
    BOOL all;
    DWORD error;
  };
  HANDLE twice[] = {e, e};
  HANDLE bad[] = {e, closed};
  HANDLE invented[] = {reinterpret_cast<HANDLE>(0x12345)};
  const Case cases[] = {
      {"no objects", 0, twice, FALSE, ERROR_INVALID_PARAMETER},
      {"too many", MAXIMUM_WAIT_OBJECTS + 1, many.data(), FALSE, ERROR_INVALID_PARAMETER},
      {"null array", 1, nullptr, FALSE, ERROR_INVALID_PARAMETER},
      {"closed handle", 2, bad, FALSE, ERROR_INVALID_HANDLE},
      {"invented handle", 1, invented, FALSE, ERROR_INVALID_HANDLE},
      {"same object twice for all", 2, twice, TRUE, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles, c.all, 0), WAIT_FAILED) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
  EXPECT_FALSE(SetEvent(closed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(e);
}

TEST_F(Sync, NamedEventsShareOneObject) {
  HANDLE a = CreateEventA(nullptr, TRUE, FALSE, "Scan done");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE b = CreateEventW(nullptr, TRUE, FALSE, u"Scan done");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_NE(a, b);
  SetEvent(a);
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
  // Names are case-sensitive, as Windows' object names are.
  HANDLE c = CreateEventA(nullptr, TRUE, FALSE, "scan done");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(WaitForSingleObject(c, 0), WAIT_TIMEOUT);
  // A mutex cannot take an event's name.
  EXPECT_EQ(CreateMutexA(nullptr, FALSE, "Scan done"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  for (HANDLE h : {a, b, c}) CloseHandle(h);
  // Once every handle is closed the name is free again.
  HANDLE d = CreateEventA(nullptr, TRUE, FALSE, "Scan done");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  CloseHandle(d);
}

TEST_F(Sync, MutexIsRecursiveForItsOwnerOnly) {
  HANDLE m = CreateMutexA(nullptr, TRUE, nullptr);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // owned twice now
  auto otherThreadWait = [&] {
    DWORD r = 0;
    std::thread([&] {
      r = WaitForSingleObject(m, 0);
      if (r == WAIT_OBJECT_0) ReleaseMutex(m);
    }).join();
    return r;
  };
  auto otherThreadRelease = [&] {
    BOOL ok = TRUE;
    DWORD error = 0;
    std::thread([&] {
      ok = ReleaseMutex(m);
      error = GetLastError();
    }).join();
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_NOT_OWNER));
  };
  EXPECT_EQ(otherThreadWait(), WAIT_TIMEOUT);
  otherThreadRelease();
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_EQ(otherThreadWait(), WAIT_TIMEOUT);
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_EQ(otherThreadWait(), WAIT_OBJECT_0);
  EXPECT_FALSE(ReleaseMutex(m));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  CloseHandle(m);
}

TEST_F(Sync, MutexPassesBetweenWaitingThreads) {
  HANDLE m = CreateMutexW(nullptr, FALSE, nullptr);
  LONG inside = 0;
  LONG maxInside = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      for (int k = 0; k < 200; ++k) {
        ASSERT_EQ(WaitForSingleObject(m, INFINITE), WAIT_OBJECT_0);
        LONG now = InterlockedIncrement(&inside);
        if (now > maxInside) InterlockedExchange(&maxInside, now);
        InterlockedDecrement(&inside);
        ASSERT_TRUE(ReleaseMutex(m));
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(maxInside, 1);
  CloseHandle(m);
}

TEST_F(Sync, NamedMutexInOneProcess) {
  SetLastError(1234);
  EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, "Global\\Pelmo4700 Scan named mutex"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  HANDLE a = CreateMutexA(nullptr, TRUE, "Global\\Pelmo4700 Scan named mutex");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // An existing mutex is only opened: the initial owner flag does not take it.
  HANDLE b = CreateMutexW(nullptr, TRUE, u"Global\\Pelmo4700 Scan named mutex");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  HANDLE c = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, u"Global\\Pelmo4700 Scan named mutex");
  ASSERT_NE(c, nullptr);
  DWORD other = 0;
  std::thread([&] { other = WaitForSingleObject(c, 0); }).join();
  EXPECT_EQ(other, WAIT_TIMEOUT);
  EXPECT_TRUE(ReleaseMutex(b));  // the same mutex, owned by this thread through a
  EXPECT_FALSE(ReleaseMutex(a));
  std::thread([&] {
    other = WaitForSingleObject(c, 0);
    ReleaseMutex(c);
  }).join();
  EXPECT_EQ(other, WAIT_OBJECT_0);
  for (HANDLE h : {a, b, c}) CloseHandle(h);
}

TEST_F(Sync, DuplicateHandleSharesTheObject) {
  size_t live = win32::LiveHandleCount();
  HANDLE e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE dup = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), e, GetCurrentProcess(), &dup, 0, FALSE, DUPLICATE_SAME_ACCESS));
  ASSERT_NE(dup, e);
  EXPECT_TRUE(CloseHandle(e));
  SetEvent(dup);
  EXPECT_EQ(WaitForSingleObject(dup, 0), WAIT_OBJECT_0);
  HANDLE moved = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), dup, GetCurrentProcess(), &moved, 0, FALSE,
                              DUPLICATE_SAME_ACCESS | DUPLICATE_CLOSE_SOURCE));
  EXPECT_FALSE(CloseHandle(dup));
  EXPECT_EQ(WaitForSingleObject(moved, 0), WAIT_OBJECT_0);
  HANDLE out = nullptr;
  EXPECT_FALSE(DuplicateHandle(GetCurrentProcess(), e, GetCurrentProcess(), &out, 0, FALSE, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(DuplicateHandle(reinterpret_cast<HANDLE>(0x44), moved, GetCurrentProcess(), &out, 0, FALSE, 0));
  EXPECT_TRUE(CloseHandle(moved));
  EXPECT_EQ(win32::LiveHandleCount(), live);
}

TEST_F(Sync, CriticalSectionSerialisesThreads) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  int64_t counter = 0;  // not atomic: only the section protects it
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      for (int k = 0; k < 20000; ++k) {
        EnterCriticalSection(&cs);
        EnterCriticalSection(&cs);  // recursive
        ++counter;
        LeaveCriticalSection(&cs);
        LeaveCriticalSection(&cs);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 80000);
  DeleteCriticalSection(&cs);
}

TEST_F(Sync, CriticalSectionBelongsToItsOwner) {
  CRITICAL_SECTION cs;
  ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&cs, 4000));
  EnterCriticalSection(&cs);
  EXPECT_TRUE(TryEnterCriticalSection(&cs));
  BOOL other = TRUE;
  std::thread([&] {
    LeaveCriticalSection(&cs);  // not the owner: ignored
    other = TryEnterCriticalSection(&cs);
  }).join();
  EXPECT_FALSE(other);
  LeaveCriticalSection(&cs);
  LeaveCriticalSection(&cs);
  std::thread([&] {
    other = TryEnterCriticalSection(&cs);
    if (other) LeaveCriticalSection(&cs);
  }).join();
  EXPECT_TRUE(other);
  DeleteCriticalSection(&cs);
  EXPECT_EQ(cs.impl, nullptr);
}

TEST_F(Sync, InterlockedOperations) {
  LONG v = 5;
  EXPECT_EQ(InterlockedIncrement(&v), 6);
  EXPECT_EQ(InterlockedDecrement(&v), 5);
  EXPECT_EQ(InterlockedExchange(&v, 9), 5);
  EXPECT_EQ(InterlockedExchangeAdd(&v, -4), 9);
  EXPECT_EQ(v, 5);
  EXPECT_EQ(InterlockedCompareExchange(&v, 7, 4), 5);  // no match: unchanged
  EXPECT_EQ(v, 5);
  EXPECT_EQ(InterlockedCompareExchange(&v, 7, 5), 5);
  EXPECT_EQ(v, 7);
  LONG max = INT32_MAX;
  EXPECT_EQ(InterlockedIncrement(&max), INT32_MIN);

  LONG shared = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      for (int k = 0; k < 50000; ++k) InterlockedIncrement(&shared);
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(shared, 200000);
}

TEST_F(Sync, ProcessAndThreadIds) {
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
  DWORD main = GetCurrentThreadId();
  DWORD other = 0;
  std::thread([&] { other = GetCurrentThreadId(); }).join();
  EXPECT_NE(main, other);
  EXPECT_NE(other, 0u);
  EXPECT_EQ(GetCurrentProcess(), GetCurrentProcess());
}

}  // namespace
