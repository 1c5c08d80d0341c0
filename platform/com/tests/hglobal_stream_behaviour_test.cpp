// The stream over a global memory block.
#include <gtest/gtest.h>

#include <cstring>

#include "com/stream.h"
#include "win32/memory.h"
#include "win32/root.h"

namespace {

LARGE_INTEGER Offset(int64_t v) {
  LARGE_INTEGER l;
  l.QuadPart = v;
  return l;
}

TEST(HGlobalStreamBehaviour, WriteSeekReadStat) {
  win32::ScopedSystemRoot root;
  auto before = win32::GetHeapCounters();
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  ULONG done = 0;
  // Many small writes, as an encoder makes them.
  for (int i = 0; i < 1000; ++i) {
    uint8_t b[3] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 0x5A};
    ASSERT_EQ(stream->Write(b, 3, &done), S_OK);
    ASSERT_EQ(done, 3u);
  }
  STATSTG stat{};
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.type, STGTY_STREAM);
  EXPECT_EQ(stat.cbSize.QuadPart, 3000u);
  EXPECT_EQ(stat.pwcsName, nullptr);
  ULARGE_INTEGER position{};
  ASSERT_EQ(stream->Seek(Offset(-6), STREAM_SEEK_END, &position), S_OK);
  EXPECT_EQ(position.QuadPart, 2994u);
  uint8_t back[16] = {};
  ASSERT_EQ(stream->Read(back, sizeof(back), &done), S_OK);
  EXPECT_EQ(done, 6u);  // only what is there
  EXPECT_EQ(back[0], 998 & 0xFF);
  EXPECT_EQ(back[3], 999 & 0xFF);
  ASSERT_EQ(stream->Read(back, sizeof(back), &done), S_OK);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(stream->Seek(Offset(-1), STREAM_SEEK_SET, &position), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(stream->Seek(Offset(0), 7, &position), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(stream->Read(nullptr, 1, &done), STG_E_INVALIDPOINTER);
  // A write past the end leaves a gap that reads as part of the stream.
  ASSERT_EQ(stream->Seek(Offset(10), STREAM_SEEK_END, nullptr), S_OK);
  ASSERT_EQ(stream->Write("z", 1, nullptr), S_OK);
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_DEFAULT), S_OK);
  EXPECT_EQ(stat.cbSize.QuadPart, 3011u);
  ULARGE_INTEGER smaller;
  smaller.QuadPart = 100;
  ASSERT_EQ(stream->SetSize(smaller), S_OK);
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.cbSize.QuadPart, 100u);
  HGLOBAL block = nullptr;
  ASSERT_EQ(GetHGlobalFromStream(stream, &block), S_OK);
  EXPECT_GE(GlobalSize(block), 100u);
  // The last Release frees the block.
  EXPECT_EQ(stream->Release(), 0u);
  EXPECT_EQ(win32::GetHeapCounters().globalBlocks, before.globalBlocks);
}

TEST(HGlobalStreamBehaviour, OverACallersBlock) {
  win32::ScopedSystemRoot root;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 5);
  std::memcpy(GlobalLock(block), "hello", 5);
  GlobalUnlock(block);
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(block, FALSE, &stream), S_OK);
  char text[8] = {};
  ULONG done = 0;
  ASSERT_EQ(stream->Read(text, 8, &done), S_OK);
  EXPECT_EQ(done, 5u);
  EXPECT_STREQ(text, "hello");
  IUnknown* unknown = nullptr;
  ASSERT_EQ(stream->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  EXPECT_EQ(unknown->Release(), 1u);
  void* none = nullptr;
  EXPECT_EQ(stream->QueryInterface(GUID{1, 2, 3, {}}, &none), E_NOINTERFACE);
  HGLOBAL same = nullptr;
  ASSERT_EQ(GetHGlobalFromStream(stream, &same), S_OK);
  EXPECT_EQ(same, block);
  stream->Release();
  // Without deleteOnRelease the block stays the caller's.
  EXPECT_EQ(GlobalSize(block), 5u);
  GlobalFree(block);
  EXPECT_EQ(CreateStreamOnHGlobal(block, FALSE, &stream), E_INVALIDARG);  // freed handle
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, nullptr), E_INVALIDARG);
  EXPECT_EQ(GetHGlobalFromStream(nullptr, &same), E_INVALIDARG);
}

}  // namespace
