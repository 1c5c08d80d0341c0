// Native and memory transfers through DS_Entry with the fake device and the fake manager: the
// bitmap's header, stride, palette and row order, colour pixels blue-green-red, rows the device
// did not deliver, extra rows, pages whose length comes at the end, and memory strips.
#include <gtest/gtest.h>

#include <cstring>

#include "fake_device.h"
#include "pages.h"
#include "win32/memory.h"
#include "win32/root.h"
#include "win32/time.h"

using namespace Corvane;
using pelmo::test::Dib;
using pelmo::test::ExpectedRow;
using pelmo::test::PageSpec;
using pelmo::test::ScriptPage;
using pelmo::test::Session;

namespace {

class Transfers : public ::testing::Test {
 protected:
  win32::ScopedSystemRoot root;
  win32::ScopedVirtualClock clock;
};

// The native transfer of the prepared page; the bitmap is read back and its block freed.
Dib NativeTransfer(Session& s, TW_UINT16 expectedRc = TWRC_XFERDONE, std::vector<BYTE>* block = nullptr) {
  TW_HANDLE handle = reinterpret_cast<TW_HANDLE>(uintptr_t{1});
  EXPECT_EQ(s.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), expectedRc);
  if (expectedRc != TWRC_XFERDONE) {
    EXPECT_EQ(handle, nullptr);
    return Dib();
  }
  EXPECT_TRUE(s.dsm.Owns(handle));
  if (!s.dsm.Owns(handle)) return Dib();
  const size_t size = s.dsm.SizeOf(handle);
  const BYTE* data = static_cast<const BYTE*>(GlobalLock(handle));
  Dib dib = pelmo::test::ReadDib(data, size);
  if (block != nullptr) block->assign(data, data + size);
  GlobalUnlock(handle);
  s.dsm.Free(handle);
  return dib;
}

void ExpectRows(const Dib& dib, const PageSpec& page, TW_UINT32 delivered, BYTE fill) {
  for (int32_t y = 0; y < dib.height; ++y) {
    SCOPED_TRACE(testing::Message() << "line " << y);
    const BYTE* row = dib.Row(dib.height - 1 - y);
    std::vector<BYTE> expected =
        static_cast<TW_UINT32>(y) < delivered ? ExpectedRow(page, y, dib.stride) : std::vector<BYTE>(dib.stride, fill);
    ASSERT_EQ(std::vector<BYTE>(row, row + dib.stride), expected);
  }
}

TEST_F(Transfers, NativeBitmapsOfEveryDepth) {
  struct Case {
    const char* name;
    PageSpec page;
    uint32_t stride;
    std::vector<uint32_t> palette;
  } cases[] = {
      {"bilevel 13 wide", {TWPT_BW, 1, 13, 4, 4}, 4, {0x000000, 0xFFFFFF}},
      {"bilevel 33 wide", {TWPT_BW, 1, 33, 3, 3}, 8, {0x000000, 0xFFFFFF}},
      {"grey 5 wide", {TWPT_GRAY, 8, 5, 3, 3}, 8, {}},
      {"grey 4 bits 3 wide", {TWPT_GRAY, 4, 3, 2, 2}, 4, {}},
      {"colour 5 wide", {TWPT_RGB, 24, 5, 3, 3}, 16, {}},
      {"colour 1 wide", {TWPT_RGB, 24, 1, 4, 4}, 4, {}},
      {"colour 7 wide", {TWPT_RGB, 24, 7, 2, 2}, 24, {}},
      {"colour 70 wide", {TWPT_RGB, 24, 70, 3, 3}, 212, {}},
      {"colour 333 wide", {TWPT_RGB, 24, 333, 2, 2}, 1000, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    ScriptPage(s.source.script, c.page);
    s.GoToState(6);
    Dib dib = NativeTransfer(s);
    EXPECT_EQ(s.source.GetTwainState(), 7);
    EXPECT_EQ(dib.headerSize, 40u);
    EXPECT_EQ(dib.width, c.page.width);
    EXPECT_EQ(dib.height, c.page.length);  // positive: rows bottom-up
    EXPECT_EQ(dib.planes, 1);
    EXPECT_EQ(dib.bitCount, c.page.bitsPerPixel);
    EXPECT_EQ(dib.compression, 0u);
    EXPECT_EQ(dib.stride, c.stride);
    EXPECT_EQ(dib.sizeImage, c.stride * static_cast<uint32_t>(c.page.length));
    EXPECT_EQ(dib.xPelsPerMeter, 7874);  // 200 dots per inch
    EXPECT_EQ(dib.clrUsed, c.page.bitsPerPixel <= 8 ? 1u << c.page.bitsPerPixel : 0u);
    if (!c.palette.empty()) {
      EXPECT_EQ(dib.palette, c.palette);
    }
    if (c.page.pixelType == TWPT_GRAY) {
      ASSERT_EQ(dib.palette.size(), 1u << c.page.bitsPerPixel);
      EXPECT_EQ(dib.palette.front(), 0x000000u);
      EXPECT_EQ(dib.palette.back(), 0xFFFFFFu);
    }
    ExpectRows(dib, c.page, c.page.lines, 0xFF);
    EXPECT_EQ(s.EndXfer(), TWRC_SUCCESS);
  }
}

TEST_F(Transfers, NativeBitmapReadByImageMagick) {
  Session s;
  PageSpec page{TWPT_RGB, 24, 37, 11, 11};
  ScriptPage(s.source.script, page);
  s.GoToState(6);
  std::vector<BYTE> block;
  Dib dib = NativeTransfer(s, TWRC_XFERDONE, &block);
  const std::string path = (root.path() / "native.bmp").string();
  pelmo::test::WriteBmpFile(path, block.data(), block.size());
  EXPECT_EQ(pelmo::test::RunTool("identify -format '%w %h %[channels]' '" + path + "' 2>&1"), "37 11 srgb");
  // The top-left pixel as ImageMagick reads it is the device's first red, green and blue.
  EXPECT_EQ(pelmo::test::RunTool("convert '" + path + "' -format '%[pixel:p{0,0}]' info: 2>&1"),
            "srgb(" + std::to_string(pelmo::test::PatternByte(0, 0)) + "," +
                std::to_string(pelmo::test::PatternByte(0, 1)) + "," + std::to_string(pelmo::test::PatternByte(0, 2)) +
                ")");
}

TEST_F(Transfers, NativePalettesFollowThePixelFlavor) {
  struct Case {
    TW_INT16 pixelType;
    int bits;
    TW_UINT16 flavor;
    uint32_t first, second, last;
    BYTE fill;
  } cases[] = {
      {TWPT_GRAY, 8, TWPF_CHOCOLATE, 0x000000, 0x010101, 0xFFFFFF, 0xFF},
      {TWPT_GRAY, 8, TWPF_VANILLA, 0xFFFFFF, 0xFEFEFE, 0x000000, 0x00},
      {TWPT_BW, 1, TWPF_CHOCOLATE, 0x000000, 0xFFFFFF, 0xFFFFFF, 0xFF},
      {TWPT_BW, 1, TWPF_VANILLA, 0xFFFFFF, 0x000000, 0x000000, 0x00},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pixelType << " flavor " << c.flavor);
    Session s;
    s.source.script.bothFlavors = true;
    PageSpec page{c.pixelType, c.bits, 16, 6, 2};  // the device ends 4 lines early
    ScriptPage(s.source.script, page);
    s.GoToState(4);
    s.source.SetIPixelFlavor(c.flavor);
    ASSERT_EQ(s.EnableDS(true), TWRC_SUCCESS);
    s.source.dialog->PressScan();
    Dib dib = NativeTransfer(s);
    ASSERT_EQ(dib.palette.size(), c.bits == 1 ? 2u : 256u);
    EXPECT_EQ(dib.palette[0], c.first);
    EXPECT_EQ(dib.palette[1], c.second);
    EXPECT_EQ(dib.palette.back(), c.last);
    ExpectRows(dib, page, 2, c.fill);  // white made up in the pixel flavor's white
  }
}

TEST_F(Transfers, NativeRowsTheDeviceGetsWrong) {
  // Ten lines short: the bottom ten rows are the fill byte.
  {
    Session s;
    PageSpec page{TWPT_GRAY, 8, 6, 14, 4};
    ScriptPage(s.source.script, page);
    s.GoToState(6);
    ExpectRows(NativeTransfer(s), page, 4, 0xFF);
  }
  // More lines than the length, one line a delivery: the extra lines are dropped.
  {
    Session s;
    PageSpec page{TWPT_RGB, 24, 5, 3, 7};
    ScriptPage(s.source.script, page);
    s.source.script.maxChunk = 22;
    s.GoToState(6);
    Dib dib = NativeTransfer(s);
    EXPECT_EQ(dib.height, 3);
    ExpectRows(dib, page, 3, 0xFF);
  }
  // Device lines longer than the bitmap's rows are cut, shorter ones padded with zero.
  for (TW_UINT32 lineLength : {40u, 9u}) {
    SCOPED_TRACE(lineLength);
    Session s;
    PageSpec page{TWPT_GRAY, 8, 16, 3, 3, lineLength};
    ScriptPage(s.source.script, page);
    s.GoToState(6);
    ExpectRows(NativeTransfer(s), page, 3, 0xFF);
  }
}

TEST_F(Transfers, NativeCancelAndFailureLeaveNothingBehind) {
  struct Case {
    int cancelAt, failAt;
    TW_UINT16 rc, condition;
  } cases[] = {{1, -1, TWRC_CANCEL, 0}, {-1, 0, TWRC_FAILURE, 0x8001}};
  for (const auto& c : cases) {
    Session s;
    PageSpec page{TWPT_GRAY, 8, 8, 40, 40};
    ScriptPage(s.source.script, page);
    s.source.script.maxChunk = 64;
    s.source.script.cancelAtCall = c.cancelAt;
    s.source.script.failAtCall = c.failAt;
    s.GoToState(6);
    const size_t live = s.dsm.LiveAllocations();
    NativeTransfer(s, c.rc);
    EXPECT_EQ(s.Condition(), c.condition);
    EXPECT_EQ(s.source.GetTwainState(), 6);
    EXPECT_EQ(s.dsm.LiveAllocations(), live);
  }
  // The manager has no memory for the bitmap.
  Session s;
  ScriptPage(s.source.script, PageSpec{});
  s.GoToState(6);
  s.dsm.FailNextAllocations(1);
  NativeTransfer(s, TWRC_FAILURE);
  EXPECT_EQ(s.Condition(), TWCC_LOWMEMORY);
  // A device that gives no line length.
  Session t;
  ScriptPage(t.source.script, PageSpec{});
  t.source.script.bytesPerLine = 0;
  t.GoToState(6);
  NativeTransfer(t, TWRC_FAILURE);
  EXPECT_EQ(t.Condition(), TWCC_BUMMER);
}

TEST_F(Transfers, NativePagesWhoseLengthComesAtTheEnd) {
  struct Case {
    const char* name;
    bool widthKnown;
    TW_INT32 reportedLength;  // what the device says at the end
    TW_UINT32 lines;
  } cases[] = {
      {"width known, odd height", true, -1, 5},
      {"width known, length told", true, 7, 5},
      {"width unknown", false, 5, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.source.script.extraCaps = {ICAP_UNDEFINEDIMAGESIZE};
    s.source.script.undefinedSize = true;
    PageSpec page{TWPT_RGB, 24, 5, -1, c.lines};
    ScriptPage(s.source.script, page);
    auto describe = s.source.script.describe;
    const bool widthKnown = c.widthKnown;
    s.source.script.describe = [describe, widthKnown](TW_IMAGEINFO& info) {
      describe(info);
      if (!widthKnown) info.ImageWidth = -1;
    };
    const TW_INT32 reported = c.reportedLength;
    s.source.script.describeAtEnd = [reported](TW_IMAGEINFO& info) {
      info.ImageWidth = 5;
      info.ImageLength = reported;
    };
    s.source.script.maxChunk = 15 * 2;  // two lines a delivery
    s.GoToState(6);
    ASSERT_EQ(+s.source.GetImageInfo().ImageLength, -1);
    Dib dib = NativeTransfer(s);
    const int32_t rows = c.reportedLength > 0 ? c.reportedLength : static_cast<int32_t>(c.lines);
    EXPECT_EQ(dib.width, 5);
    EXPECT_EQ(dib.height, rows);
    EXPECT_EQ(dib.sizeImage, 16u * rows);
    // Bottom-up, blue-green-red in every row, the middle one of an odd count included.
    ExpectRows(dib, page, c.lines, 0xFF);
  }
}

// ---- memory strips ---------------------------------------------------------------------------------

struct Strip {
  TW_IMAGEMEMXFER record;
  std::vector<BYTE> data;
};

// Memory strips of `length` bytes until the image is complete (or `limit` strips).
std::vector<Strip> MemoryTransfer(Session& s, TW_UINT32 length, TW_UINT16* lastRc = nullptr, int limit = 1000) {
  std::vector<Strip> strips;
  std::vector<BYTE> buffer(length);
  for (int i = 0; i < limit; ++i) {
    TW_IMAGEMEMXFER strip{};
    std::memset(buffer.data(), 0xEE, buffer.size());
    strip.Memory.Flags = 0x11;
    strip.Memory.Length = length;
    strip.Memory.TheMem = buffer.data();
    TW_UINT16 rc = s.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
    if (lastRc != nullptr) *lastRc = rc;
    if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) break;
    EXPECT_EQ(+strip.Memory.Flags, 0x11u);
    const TW_UINT32 written = strip.BytesWritten;
    strips.push_back({strip, std::vector<BYTE>(buffer.begin(), buffer.begin() + std::min(written, length))});
    if (rc == TWRC_XFERDONE) break;
  }
  return strips;
}

// Checks that the strips are whole rows, contiguous from the top, and returns the rows.
std::vector<std::vector<BYTE>> RowsOf(const std::vector<Strip>& strips, uint32_t bytesPerRow, TW_UINT32 columns) {
  std::vector<std::vector<BYTE>> rows;
  for (const Strip& strip : strips) {
    EXPECT_EQ(+strip.record.BytesPerRow, bytesPerRow);
    EXPECT_EQ(+strip.record.Columns, columns);
    EXPECT_EQ(+strip.record.XOffset, 0u);
    EXPECT_EQ(+strip.record.YOffset, rows.size());
    EXPECT_EQ(strip.record.Rows * bytesPerRow, +strip.record.BytesWritten);
    for (TW_UINT32 r = 0; r < strip.record.Rows; ++r)
      rows.emplace_back(strip.data.begin() + r * bytesPerRow, strip.data.begin() + (r + 1) * bytesPerRow);
  }
  return rows;
}

std::vector<BYTE> MemoryRow(const PageSpec& page, TW_UINT32 line, uint32_t bytesPerRow) {
  std::vector<BYTE> row(bytesPerRow, 0);
  for (uint32_t i = 0; i < page.LineLength(); ++i) row[i] = pelmo::test::PatternByte(line, i);
  return row;
}

TEST_F(Transfers, MemoryStripsOfEveryDepth) {
  struct Case {
    const char* name;
    PageSpec page;
    TW_UINT32 length;  // of the application's buffers
    uint32_t bytesPerRow;
  } cases[] = {
      {"bilevel 13 wide", {TWPT_BW, 1, 13, 9, 9}, 8, 4},
      {"grey 5 wide", {TWPT_GRAY, 8, 5, 9, 9}, 20, 8},
      {"colour 5 wide", {TWPT_RGB, 24, 5, 10, 10}, 40, 16},
      {"colour 1 wide", {TWPT_RGB, 24, 1, 10, 10}, 16, 4},
      {"colour 8 wide", {TWPT_RGB, 24, 8, 10, 10}, 50, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    ScriptPage(s.source.script, c.page);
    s.source.script.memorySetup = {4, 64, 64};
    s.GoToState(6);
    s.source.SetIXferMech(TWSX_MEMORY);
    TW_IMAGEINFO info{};
    ASSERT_EQ(s.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    // Rows as long as the image description's width and depth make them, rounded to 4 bytes.
    EXPECT_EQ(c.bytesPerRow, static_cast<uint32_t>((info.BitsPerPixel * info.ImageWidth + 31) / 32 * 4));
    TW_UINT16 rc = 0;
    std::vector<Strip> strips = MemoryTransfer(s, c.length, &rc);
    EXPECT_EQ(rc, TWRC_XFERDONE);
    EXPECT_GT(strips.size(), 1u);
    std::vector<std::vector<BYTE>> rows = RowsOf(strips, c.bytesPerRow, c.page.width);
    ASSERT_EQ(rows.size(), static_cast<size_t>(c.page.length));
    for (TW_UINT32 y = 0; y < rows.size(); ++y) EXPECT_EQ(rows[y], MemoryRow(c.page, y, c.bytesPerRow)) << y;
    EXPECT_EQ(s.source.GetStripCounter(), strips.size());
    EXPECT_EQ(s.source.GetTwainState(), 7);
  }
}

TEST_F(Transfers, MemoryRowsTheDeviceGetsWrong) {
  struct Case {
    const char* name;
    TW_UINT32 lines;  // the device delivers; the image has 12
    size_t rows;      // the strips carry
    size_t madeUp;
  } cases[] = {{"ten rows early", 2, 12, 10}, {"one row early", 11, 11, 0}, {"four rows more", 16, 12, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    PageSpec page{TWPT_GRAY, 8, 8, 12, c.lines};
    ScriptPage(s.source.script, page);
    s.source.script.memorySetup = {8, 64, 64};
    s.GoToState(6);
    s.source.SetIXferMech(TWSX_MEMORY);
    TW_UINT16 rc = 0;
    std::vector<std::vector<BYTE>> rows = RowsOf(MemoryTransfer(s, 24, &rc), 8, 8);
    EXPECT_EQ(rc, TWRC_XFERDONE);
    ASSERT_EQ(rows.size(), c.rows);
    for (size_t y = 0; y < rows.size(); ++y) {
      std::vector<BYTE> expected = y < c.rows - c.madeUp ? MemoryRow(page, static_cast<TW_UINT32>(y), 8)
                                                         : std::vector<BYTE>(8, 0xFF);
      EXPECT_EQ(rows[y], expected) << y;
    }
    if (c.lines > 12) {
      EXPECT_GT(s.source.TransferCalls(), 4);  // the four strips, then the rest drained
    }
  }
}

TEST_F(Transfers, MemoryBuffersAndTheirLimits) {
  Session s;
  PageSpec page{TWPT_GRAY, 8, 8, 12, 12};
  ScriptPage(s.source.script, page);
  s.source.script.memorySetup = {16, 32, 32};
  s.GoToState(6);
  s.source.SetIXferMech(TWSX_MEMORY);
  TW_SETUPMEMXFER setup{};
  ASSERT_EQ(s.Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
  EXPECT_EQ(+setup.MinBufSize, 16u);
  EXPECT_EQ(+setup.Preferred, 32u);
  // Below the minimum: refused before the transfer starts.
  std::vector<BYTE> buffer(100);
  TW_IMAGEMEMXFER strip{};
  strip.Memory.Length = 8;
  strip.Memory.TheMem = buffer.data();
  EXPECT_EQ(s.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip), TWRC_FAILURE);
  EXPECT_EQ(s.Condition(), TWCC_BADVALUE);
  EXPECT_EQ(s.source.GetTwainState(), 6);
  // Above the maximum: served with the maximum, which the application sees.
  strip.Memory.Length = 100;
  ASSERT_EQ(s.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip), TWRC_SUCCESS);
  EXPECT_EQ(+strip.Memory.Length, 32u);
  EXPECT_EQ(+strip.Rows, 4u);
  EXPECT_EQ(s.source.GetTwainState(), 7);
  // No memory to write into.
  strip.Memory.TheMem = nullptr;
  EXPECT_EQ(s.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip), TWRC_FAILURE);
  EXPECT_EQ(s.Condition(), TWCC_BADVALUE);
  // A buffer that cannot hold one row of a wide page.
  Session t;
  ScriptPage(t.source.script, PageSpec{TWPT_RGB, 24, 40, 2, 2});
  t.source.script.memorySetup = {16, 64, 64};
  t.GoToState(6);
  t.source.SetIXferMech(TWSX_MEMORY);
  TW_UINT16 rc = 0;
  MemoryTransfer(t, 64, &rc);
  EXPECT_EQ(rc, TWRC_FAILURE);
  EXPECT_EQ(t.Condition(), TWCC_BADVALUE);
}

TEST_F(Transfers, MemoryPageWhoseLengthComesAtTheEnd) {
  Session s;
  s.source.script.extraCaps = {ICAP_UNDEFINEDIMAGESIZE};
  s.source.script.undefinedSize = true;
  PageSpec page{TWPT_RGB, 24, 5, -1, 9};
  ScriptPage(s.source.script, page);
  auto describe = s.source.script.describe;
  s.source.script.describe = [describe](TW_IMAGEINFO& info) {
    describe(info);
    info.ImageWidth = -1;
  };
  s.source.script.memorySetup = {16, 64, 64};
  s.GoToState(6);
  s.source.SetIXferMech(TWSX_MEMORY);
  TW_UINT16 rc = 0;
  std::vector<Strip> strips = MemoryTransfer(s, 48, &rc);
  EXPECT_EQ(rc, TWRC_XFERDONE);
  // Columns from the line length and depth; rows as they come, nothing made up.
  std::vector<std::vector<BYTE>> rows = RowsOf(strips, 16, 5);
  ASSERT_EQ(rows.size(), 9u);
  for (TW_UINT32 y = 0; y < 9; ++y) EXPECT_EQ(rows[y], MemoryRow(page, y, 16)) << y;
}

TEST_F(Transfers, MemoryCompressedStream) {
  Session s;
  s.source.script.image.resize(150);
  for (size_t i = 0; i < 150; ++i) s.source.script.image[i] = static_cast<BYTE>(i * 3);
  s.source.script.describe = [](TW_IMAGEINFO& info) {
    info.Compression = TWCP_JPEG;
    info.ImageWidth = 20;
  };
  s.source.script.memorySetup = {16, 64, 64};
  s.GoToState(6);
  s.source.SetIXferMech(TWSX_MEMORY);
  TW_UINT16 rc = 0;
  std::vector<Strip> strips = MemoryTransfer(s, 64, &rc);
  EXPECT_EQ(rc, TWRC_XFERDONE);
  ASSERT_EQ(strips.size(), 3u);
  std::vector<BYTE> stream;
  for (const Strip& strip : strips) {
    EXPECT_EQ(+strip.record.Compression, TWCP_JPEG);
    EXPECT_EQ(+strip.record.Rows, 0xFFFFFFFFu);
    EXPECT_EQ(+strip.record.YOffset, 0xFFFFFFFFu);
    EXPECT_EQ(+strip.record.Columns, 20u);
    stream.insert(stream.end(), strip.data.begin(), strip.data.end());
  }
  EXPECT_EQ(stream, s.source.script.image);
}

TEST_F(Transfers, ImageTripletsByState) {
  struct Case {
    TW_UINT16 dat;
    std::vector<TW_INT32> states;
  } cases[] = {{DAT_IMAGEINFO, {6, 7}}, {DAT_IMAGENATIVEXFER, {6}}, {DAT_IMAGEMEMXFER, {6, 7}}};
  for (const auto& c : cases) {
    for (TW_INT32 state : {4, 5, 6, 7}) {
      SCOPED_TRACE(testing::Message() << "dat " << c.dat << " state " << state);
      Session s;
      ScriptPage(s.source.script, PageSpec{});
      s.source.script.memorySetup = {16, 64, 64};
      s.GoToState(state);
      s.source.SetIXferMech(c.dat == DAT_IMAGEMEMXFER ? TWSX_MEMORY : TWSX_NATIVE);
      BYTE record[64] = {};
      std::vector<BYTE> buffer(64);
      if (c.dat == DAT_IMAGEMEMXFER) {
        auto* strip = reinterpret_cast<TW_IMAGEMEMXFER*>(record);
        strip->Memory.Length = 64;
        strip->Memory.TheMem = buffer.data();
      }
      const bool allowed = std::find(c.states.begin(), c.states.end(), state) != c.states.end();
      TW_UINT16 rc = s.Call(DG_IMAGE, c.dat, MSG_GET, record);
      if (!allowed) {
        EXPECT_EQ(rc, TWRC_FAILURE);
        EXPECT_EQ(s.Condition(), TWCC_SEQERROR);
      } else {
        EXPECT_NE(rc, TWRC_FAILURE);
      }
      if (rc == TWRC_XFERDONE && c.dat == DAT_IMAGENATIVEXFER) {
        TW_HANDLE handle;
        std::memcpy(&handle, record, sizeof(handle));
        s.dsm.Free(handle);
      }
      EXPECT_EQ(s.Call(DG_IMAGE, c.dat, MSG_SET, record), TWRC_FAILURE);
      EXPECT_EQ(s.Condition(), TWCC_BADPROTOCOL);
    }
  }
}

}  // namespace
