#include <gtest/gtest.h>

#include <cstring>

#include "win32/errors.h"
#include "win32/memory.h"

namespace {

TEST(GlobalMemory, MovableBlockCountsLocks) {
  auto before = win32::GetHeapCounters();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 100);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 100u);
  auto* p = static_cast<BYTE*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(p[i], 0);
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
  EXPECT_TRUE(GlobalUnlock(h));
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED_VALUE));
  EXPECT_EQ(win32::GetHeapCounters().globalBlocks, before.globalBlocks + 1);
  EXPECT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(win32::GetHeapCounters().globalBlocks, before.globalBlocks);
}

TEST(GlobalMemory, FixedHandleIsItsPointer) {
  HGLOBAL h = GlobalAlloc(GPTR, 16);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalLock(h), h);
  EXPECT_EQ(GlobalHandle(h), h);
  EXPECT_EQ(GlobalSize(h), 16u);
  EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, ReallocGrowthIsZeroFilledAndKeepsData) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
  auto* p = static_cast<BYTE*>(GlobalLock(h));
  std::memcpy(p, "abcd", 4);
  GlobalUnlock(h);
  HGLOBAL h2 = GlobalReAlloc(h, 4096, GMEM_MOVEABLE);
  ASSERT_EQ(h2, h);
  p = static_cast<BYTE*>(GlobalLock(h2));
  EXPECT_EQ(std::memcmp(p, "abcd", 4), 0);
  for (int i = 4; i < 4096; ++i) ASSERT_EQ(p[i], 0) << i;
  GlobalUnlock(h2);
  EXPECT_EQ(GlobalSize(h2), 4096u);
  GlobalFree(h2);
}

TEST(GlobalMemory, BadAndFreedHandlesReportInvalidHandle) {
  HGLOBAL h = GlobalAlloc(GHND, 8);
  GlobalFree(h);
  int local = 0;
  struct Case {
    const char* name;
    HGLOBAL handle;
  } cases[] = {{"freed", h}, {"stack address", &local}, {"garbage", reinterpret_cast<HGLOBAL>(0x1234)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    EXPECT_EQ(GlobalLock(c.handle), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalSize(c.handle), 0u);
    EXPECT_EQ(GlobalFree(c.handle), c.handle);
    EXPECT_EQ(GlobalReAlloc(c.handle, 10, GMEM_MOVEABLE), nullptr);
    EXPECT_EQ(GlobalFlags(c.handle), GMEM_INVALID_HANDLE);
  }
}

TEST(GlobalMemory, LocalAndGlobalHandlesDoNotMix) {
  HLOCAL l = LocalAlloc(LHND, 8);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(GlobalLock(l), nullptr);
  EXPECT_NE(LocalLock(l), nullptr);
  LocalUnlock(l);
  EXPECT_EQ(LocalFree(l), nullptr);
}

TEST(GlobalMemory, InjectedFailureReturnsNullWithError) {
  win32::FailNextAllocations(1);
  EXPECT_EQ(GlobalAlloc(GHND, 8), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  HGLOBAL h = GlobalAlloc(GHND, 8);
  EXPECT_NE(h, nullptr);
  GlobalFree(h);
}

TEST(GlobalMemory, LockedMovableBlockGrowsOnlyWhenAllowedToMove) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 8);
  GlobalLock(h);
  EXPECT_EQ(GlobalReAlloc(h, 1 << 20, 0), nullptr);
  EXPECT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE), h);
  GlobalUnlock(h);
  EXPECT_EQ(GlobalReAlloc(h, 1 << 21, 0), h);
  GlobalFree(h);
}

}  // namespace
