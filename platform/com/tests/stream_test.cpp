#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "com/stream.h"
#include "win32/memory.h"

namespace {

using com::MakeLargeInteger;
using com::MakeULargeInteger;

uint64_t streamSize(IStream* s) {
  STATSTG st;
  EXPECT_EQ(s->Stat(&st, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(st.type, STGTY_STREAM);
  return st.cbSize.QuadPart;
}

uint64_t seek(IStream* s, LONGLONG move, DWORD origin) {
  ULARGE_INTEGER pos{};
  EXPECT_EQ(s->Seek(MakeLargeInteger(move), origin, &pos), S_OK);
  return pos.QuadPart;
}

TEST(HGlobalStream, WritesGrowTheBlockAndReadBack) {
  IStream* s = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
  std::vector<BYTE> data(70000);
  std::iota(data.begin(), data.end(), 0);
  // Many small appends, as the driver writes a page in pieces after seeking to the end.
  for (size_t at = 0; at < data.size(); at += 1000) {
    seek(s, 0, STREAM_SEEK_END);
    ULONG written = 0;
    ULONG n = static_cast<ULONG>(std::min<size_t>(1000, data.size() - at));
    ASSERT_EQ(s->Write(data.data() + at, n, &written), S_OK);
    EXPECT_EQ(written, n);
  }
  EXPECT_EQ(streamSize(s), data.size());
  EXPECT_EQ(seek(s, 0, STREAM_SEEK_SET), 0u);
  std::vector<BYTE> back(data.size() + 10);
  ULONG read = 0;
  EXPECT_EQ(s->Read(back.data(), static_cast<ULONG>(back.size()), &read), S_OK);
  EXPECT_EQ(read, data.size());
  EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));
  EXPECT_EQ(s->Read(back.data(), 10, &read), S_OK);
  EXPECT_EQ(read, 0u);

  HGLOBAL h = nullptr;
  ASSERT_EQ(GetHGlobalFromStream(s, &h), S_OK);
  EXPECT_GE(GlobalSize(h), data.size());
  auto* p = static_cast<BYTE*>(GlobalLock(h));
  EXPECT_EQ(std::memcmp(p, data.data(), data.size()), 0);
  GlobalUnlock(h);
  auto before = win32::GetHeapCounters().globalBlocks;
  EXPECT_EQ(s->Release(), 0u);
  EXPECT_EQ(win32::GetHeapCounters().globalBlocks, before - 1);  // freed on release
}

TEST(HGlobalStream, StartsOverTheCallersBlockAndLeavesIt) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
  std::memcpy(GlobalLock(h), "QXNI", 4);
  GlobalUnlock(h);
  IStream* s = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(h, FALSE, &s), S_OK);
  EXPECT_EQ(streamSize(s), 4u);
  char text[4];
  ULONG read = 0;
  EXPECT_EQ(s->Read(text, 4, &read), S_OK);
  EXPECT_EQ(std::memcmp(text, "QXNI", 4), 0);
  s->Release();
  EXPECT_EQ(GlobalSize(h), 4u);  // still the caller's
  GlobalFree(h);
}

TEST(HGlobalStream, WriteBeyondTheEndFillsTheGapWithZeros) {
  IStream* s = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
  ASSERT_EQ(s->Write("abcdef", 6, nullptr), S_OK);
  ASSERT_EQ(s->SetSize(MakeULargeInteger(2)), S_OK);
  EXPECT_EQ(streamSize(s), 2u);
  seek(s, 8, STREAM_SEEK_SET);
  ASSERT_EQ(s->Write("z", 1, nullptr), S_OK);
  EXPECT_EQ(streamSize(s), 9u);
  char back[9];
  seek(s, 0, STREAM_SEEK_SET);
  ULONG read = 0;
  s->Read(back, 9, &read);
  EXPECT_EQ(std::memcmp(back, "ab\0\0\0\0\0\0z", 9), 0);  // the cut bytes do not come back
  s->Release();
}

TEST(HGlobalStream, SeekRefusesPositionsBeforeTheStartAndUnknownOrigins) {
  IStream* s = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
  s->Write("abc", 3, nullptr);
  ULARGE_INTEGER pos{};
  EXPECT_EQ(s->Seek(MakeLargeInteger(-4), STREAM_SEEK_END, &pos), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(s->Seek(MakeLargeInteger(0), 7, &pos), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(s->Seek(MakeLargeInteger(INT64_MAX), STREAM_SEEK_CUR, &pos), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(seek(s, 0, STREAM_SEEK_CUR), 3u);  // unchanged by the refused seeks
  EXPECT_EQ(seek(s, -1, STREAM_SEEK_CUR), 2u);
  EXPECT_EQ(s->Write(nullptr, 1, nullptr), STG_E_INVALIDPOINTER);
  EXPECT_EQ(s->LockRegion(MakeULargeInteger(0), MakeULargeInteger(1), LOCK_WRITE), STG_E_INVALIDFUNCTION);
  s->Release();
}

TEST(HGlobalStream, ClonesShareTheDataWithTheirOwnPosition) {
  IStream* s = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
  s->Write("0123456789", 10, nullptr);
  seek(s, 4, STREAM_SEEK_SET);
  IStream* clone = nullptr;
  ASSERT_EQ(s->Clone(&clone), S_OK);
  s->Release();  // the block lives on with the clone
  char c = 0;
  clone->Read(&c, 1, nullptr);
  EXPECT_EQ(c, '4');
  clone->Write("X", 1, nullptr);
  IStream* target = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &target), S_OK);
  seek(clone, 0, STREAM_SEEK_SET);
  ULARGE_INTEGER read{}, written{};
  ASSERT_EQ(clone->CopyTo(target, MakeULargeInteger(100), &read, &written), S_OK);
  EXPECT_EQ(read.QuadPart, 10u);
  EXPECT_EQ(written.QuadPart, 10u);
  HGLOBAL h = nullptr;
  ASSERT_EQ(GetHGlobalFromStream(target, &h), S_OK);
  EXPECT_EQ(std::memcmp(GlobalLock(h), "01234X6789", 10), 0);
  GlobalUnlock(h);
  target->Release();
  clone->Release();
}

// A stream of someone else's, which GetHGlobalFromStream must refuse.
struct ForeignStream : IStream {
  HRESULT QueryInterface(REFIID iid, void** object) override {
    *object = (iid == IID_IUnknown || iid == IID_IStream) ? this : nullptr;
    return *object ? S_OK : E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
  HRESULT Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
  HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT Commit(DWORD) override { return E_NOTIMPL; }
  HRESULT Revert() override { return E_NOTIMPL; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  HRESULT Clone(IStream**) override { return E_NOTIMPL; }
};

TEST(HGlobalStream, BadArgumentsAreRefused) {
  ForeignStream foreign;
  HGLOBAL h = reinterpret_cast<HGLOBAL>(1);
  EXPECT_EQ(GetHGlobalFromStream(&foreign, &h), E_INVALIDARG);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(GetHGlobalFromStream(nullptr, &h), E_INVALIDARG);
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, nullptr), E_INVALIDARG);
  IStream* s = nullptr;
  HGLOBAL freed = GlobalAlloc(GMEM_MOVEABLE, 8);
  GlobalFree(freed);
  EXPECT_EQ(CreateStreamOnHGlobal(freed, FALSE, &s), E_INVALIDARG);
  EXPECT_EQ(s, nullptr);
  win32::FailNextAllocations(1);
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), E_OUTOFMEMORY);
}

}  // namespace
