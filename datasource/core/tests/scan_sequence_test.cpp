// The scan sequence end to end: DS_Entry of the data source, the manager stand-in, the driver
// and the emulated scanner. Native, memory and file transfers of each pixel type, simplex and
// duplex, the pending transfers, the feeder running empty, a jam, cancel, the scanner gone; the
// pages checked at the emulator's colour patches and with outside tools.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Pelmo4700DataSource.h"
#include "afx/sim.h"
#include "afx/wingdi.h"
#include "emulator/scanner.h"
#include "quenta_fixture.h"
#include "testsupport/g4.h"
#include "testsupport/tools.h"
#include "win32/files.h"
#include "win32/memory.h"
#include "win32/registry.h"
#include "win32/root.h"
#include "win32/sync.h"

namespace {

namespace fs = std::filesystem;

struct Page {
  int width = 0, height = 0, bits = 0;
  std::vector<BYTE> rgb;  // top-down, three bytes a pixel
  BYTE r(int x, int y) const { return rgb[(static_cast<size_t>(y) * width + x) * 3]; }
  BYTE g(int x, int y) const { return rgb[(static_cast<size_t>(y) * width + x) * 3 + 1]; }
  BYTE b(int x, int y) const { return rgb[(static_cast<size_t>(y) * width + x) * 3 + 2]; }
};

// The device object noting the pixel flavour its transfers run under; its next `retries`
// transfers fail with the retry condition before reading, as when the operator asked for the page
// to be scanned again.
class FlavourSource : public CPelmo4700DataSource {
 public:
  std::vector<TW_UINT16> flavours;
  int retries = 0;
  bool Transfer(BYTE* buffer, TW_UINT32 size, TW_UINT32* count, TW_UINT16 compression) override {
    flavours.push_back(GetCurrentIPixelFlavor());
    if (retries > 0) {
      --retries;
      ThrowFailure(kRetryCondition, "scan_sequence_test", "Transfer", __LINE__);
    }
    return CPelmo4700DataSource::Transfer(buffer, size, count, compression);
  }
};

// A page of a PNM file (P5 grey or P6 colour, as djpeg writes them) as top-down RGB; width 0 when
// the text is no such file.
Page FromPnm(const std::string& pnm) {
  Page page;
  int maxval = 0;
  char kind = 0;
  int used = 0;
  if (std::sscanf(pnm.c_str(), "P%c %d %d %d%n", &kind, &page.width, &page.height, &maxval, &used) != 4 ||
      (kind != '5' && kind != '6') || maxval != 255 || page.width <= 0 || page.height <= 0) {
    return {};
  }
  const size_t samples = kind == '6' ? 3 : 1;
  const size_t pixels = static_cast<size_t>(page.width) * page.height;
  const size_t start = static_cast<size_t>(used) + 1;  // one white-space byte after the header
  if (pnm.size() < start + pixels * samples) return {};
  page.bits = kind == '6' ? 24 : 8;
  page.rgb.resize(pixels * 3);
  for (size_t i = 0; i < pixels; ++i)
    for (size_t k = 0; k < 3; ++k) page.rgb[i * 3 + k] = static_cast<BYTE>(pnm[start + i * samples + (samples == 3 ? k : 0)]);
  return page;
}

class ScanSequence : public quenta_test::SourceFixture<FlavourSource> {
 protected:
  // A scanner of `sheets` sheets, opened, without indicators, the letter page.
  void Start(uint32_t sheets, bool duplex, TW_UINT16 pixelType, TW_UINT16 mech, TW_INT16 count = -1) {
    emulator::ScannerConfig config;
    config.sheets = sheets;
    Make(config);
    ASSERT_EQ(OpenDS(), TWRC_SUCCESS) << Condition();
    SetOne(CAP_INDICATORS, TWTY_BOOL, 0);
    SetOne(CAP_DUPLEXENABLED, TWTY_BOOL, duplex ? 1 : 0);
    SetOne(ICAP_XFERMECH, TWTY_UINT16, mech);
    SetOne(ICAP_PIXELTYPE, TWTY_UINT16, pixelType);
    SetOne(CAP_XFERCOUNT, TWTY_INT16, static_cast<TW_UINT16>(count));
    TW_FRAME letter;
    MakeFrame(letter, 0, 0, 8.5f, 11);
    source_->SetIFrames(letter);
  }
  void SetOne(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 value) {
    TW_HANDLE handle = dsm_.EntryPoint().DSM_MemAllocate(8);
    auto* p = static_cast<BYTE*>(dsm_.EntryPoint().DSM_MemLock(handle));
    std::memcpy(p, &type, 2);
    std::memcpy(p + 2, &value, 4);
    dsm_.EntryPoint().DSM_MemUnlock(handle);
    TW_CAPABILITY capability{cap, TWON_ONEVALUE, handle};
    const TW_UINT16 rc = Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
    dsm_.EntryPoint().DSM_MemFree(handle);
    ASSERT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS) << "capability " << cap << " condition " << Condition();
  }
  TW_UINT16 Enable() {
    TW_USERINTERFACE ui{0, 0, nullptr};
    return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
  }
  TW_PENDINGXFERS EndXfer() {
    TW_PENDINGXFERS pending{};
    EXPECT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS) << Condition();
    return pending;
  }
  // Ends the job as an application does: the image in transfer ended, the rest reset, then
  // disable and close.
  void Finish() {
    TW_PENDINGXFERS pending{};
    if (source_->GetTwainState() == 7) Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    if (source_->GetTwainState() == 6) Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
    TW_USERINTERFACE ui{0, 0, nullptr};
    EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_EQ(CloseDS(), TWRC_SUCCESS);
  }
  // A native transfer as a page: the bitmap's rows read into top-down RGB.
  TW_UINT16 Native(Page* page) {
    TW_HANDLE dib = nullptr;
    const TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib);
    if (rc != TWRC_XFERDONE) return rc;
    const auto* p = static_cast<const BYTE*>(dsm_.EntryPoint().DSM_MemLock(dib));
    uint32_t header;
    int32_t width, height;
    uint16_t bits;
    uint32_t colours;
    std::memcpy(&header, p, 4);
    std::memcpy(&width, p + 4, 4);
    std::memcpy(&height, p + 8, 4);
    std::memcpy(&bits, p + 14, 2);
    std::memcpy(&colours, p + 32, 4);
    if (colours == 0 && bits <= 8) colours = 1u << bits;
    page->width = width;
    page->height = height < 0 ? -height : height;
    page->bits = bits;
    const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    const BYTE* rows = p + header + (bits <= 8 ? colours * 4 : 0);
    page->rgb.assign(static_cast<size_t>(width) * page->height * 3, 0);
    for (int y = 0; y < page->height; ++y) {
      const BYTE* row = rows + stride * (height > 0 ? page->height - 1 - y : y);
      for (int x = 0; x < width; ++x) {
        BYTE* out = &page->rgb[(static_cast<size_t>(y) * width + x) * 3];
        if (bits == 24) {
          out[0] = row[x * 3 + 2], out[1] = row[x * 3 + 1], out[2] = row[x * 3];
        } else {
          const int index = bits == 8 ? row[x] : (row[x / 8] >> (7 - x % 8)) & 1;
          const BYTE* colour = p + header + index * 4;
          out[0] = colour[2], out[1] = colour[1], out[2] = colour[0];
        }
      }
    }
    dsm_.EntryPoint().DSM_MemUnlock(dib);
    dsm_.EntryPoint().DSM_MemFree(dib);
    return rc;
  }
  // Every patch of the emulator's chart shows its colour (up to the JPEG loss) at `dpi`; on a grey
  // page, its brightness.
  static void ExpectPatches(const Page& page, int dpi, bool grey = false) {
    for (const emulator::ColourPatch& patch : emulator::ColourPatches()) {
      const int x = static_cast<int>(patch.centreX() * dpi / 1200), y = static_cast<int>(patch.centreY() * dpi / 1200);
      ASSERT_LT(x, page.width);
      ASSERT_LT(y, page.height);
      if (grey) {
        const int luma = (299 * patch.r + 587 * patch.g + 114 * patch.b) / 1000;
        EXPECT_NEAR(page.r(x, y), luma, 40) << patch.name;
        EXPECT_EQ(page.r(x, y), page.b(x, y)) << patch.name;
        continue;
      }
      EXPECT_NEAR(page.r(x, y), patch.r, 40) << patch.name;
      EXPECT_NEAR(page.g(x, y), patch.g, 40) << patch.name;
      EXPECT_NEAR(page.b(x, y), patch.b, 40) << patch.name;
    }
  }
  // A file transfer into `file` in `format`.
  TW_UINT16 FileXfer(const fs::path& file, TW_UINT16 format) {
    TW_SETUPFILEXFER setup{};
    std::snprintf(setup.FileName, sizeof setup.FileName, "%s", file.c_str());
    setup.Format = format;
    EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
    return Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
  }
  struct Strip {
    TW_UINT32 rows, bytesPerRow, written;
    TW_UINT16 compression;
  };
  // Memory strips of `size` bytes until the image is done, their bytes one after the other, each
  // strip noted.
  TW_UINT16 Strips(size_t size, std::string* bytes, std::vector<Strip>* strips = nullptr) {
    std::vector<BYTE> buffer(size);
    TW_UINT16 rc = TWRC_SUCCESS;
    for (int strip = 0; rc == TWRC_SUCCESS && strip < 100000; ++strip) {
      TW_IMAGEMEMXFER xfer{};
      xfer.Compression = TWON_DONTCARE16;
      xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
      xfer.Memory.Length = static_cast<TW_UINT32>(buffer.size());
      xfer.Memory.TheMem = buffer.data();
      rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
      if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) return rc;
      const Strip got{xfer.Rows, xfer.BytesPerRow, xfer.BytesWritten, xfer.Compression};  // the record is packed
      EXPECT_LE(got.written, buffer.size());
      bytes->append(reinterpret_cast<const char*>(buffer.data()), std::min<size_t>(got.written, buffer.size()));
      if (strips != nullptr) strips->push_back(got);
    }
    return rc;
  }
  int Dpi() {
    TW_IMAGEINFO info{};
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    return info.XResolution.Whole;
  }
  std::string Trace() { return quenta_test::ReadTrace(); }
};

// The longer transfer tests, a suite of their own so that CTest runs them beside the others.
class ScanTransfers : public ScanSequence {};

TEST_F(ScanSequence, ColourPageAt300DotsPerInchShowsTheChartsPatchesWhereTheyAre) {
  Start(1, false, TWPT_RGB, TWSX_NATIVE);
  // The scanner lists its optical resolutions, 100 to 600 dots per inch; 300 is taken as it is.
  TW_CAPABILITY capability{ICAP_XRESOLUTION, TWON_DONTCARE16, nullptr};
  ASSERT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &capability), TWRC_SUCCESS) << Condition();
  ASSERT_EQ(capability.ConType, TWON_ENUMERATION);
  const auto* list = static_cast<const TW_ENUMERATION*>(dsm_.EntryPoint().DSM_MemLock(capability.hContainer));
  std::vector<int> offered;
  for (TW_UINT32 i = 0; i < list->NumItems; ++i) {
    TW_FIX32 value;
    std::memcpy(&value, list->ItemList + i * sizeof value, sizeof value);
    offered.push_back(value.Whole);
  }
  dsm_.EntryPoint().DSM_MemUnlock(capability.hContainer);
  dsm_.EntryPoint().DSM_MemFree(capability.hContainer);
  EXPECT_EQ(offered, (std::vector<int>{100, 150, 200, 240, 300, 400, 480, 500, 600}));
  SetOne(ICAP_XRESOLUTION, TWTY_FIX32, 300);
  SetOne(ICAP_YRESOLUTION, TWTY_FIX32, 300);
  ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
  TW_IMAGEINFO info{};
  ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
  EXPECT_EQ(info.XResolution.Whole, 300);
  EXPECT_EQ(info.YResolution.Whole, 300);
  Page page;
  ASSERT_EQ(Native(&page), TWRC_XFERDONE) << Condition();
  EXPECT_EQ(page.width, 2552) << "8.5 inches at 300 dpi, grown to whole 32-bit words and groups of eight pixels";
  EXPECT_EQ(page.height, 3300);
  EXPECT_EQ(page.bits, 24);
  ExpectPatches(page, 300);
  EXPECT_EQ(EndXfer().Count, 0);
  Finish();
}

TEST_F(ScanSequence, NativeDuplexJobDeliversEverySideUntilTheFeederIsEmpty) {
  TraceOn();
  Start(2, true, TWPT_RGB, TWSX_NATIVE);
  ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
  EXPECT_EQ(source_->GetTwainState(), 6);
  int pages = 0;
  for (TW_PENDINGXFERS pending{1, 0}; pending.Count != 0 && pages < 10;) {
    TW_IMAGEINFO info{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    Page page;
    ASSERT_EQ(Native(&page), TWRC_XFERDONE) << Condition();
    ++pages;
    EXPECT_EQ(page.width, info.ImageWidth);
    EXPECT_EQ(page.height, info.ImageLength);
    EXPECT_EQ(page.bits, 24);
    ExpectPatches(page, info.XResolution.Whole);
    pending = EndXfer();
    if (pages < 4) {
      EXPECT_EQ(pending.Count, 0xFFFF);
    }
  }
  EXPECT_EQ(pages, 4) << "two sheets, two sides each";
  EXPECT_EQ(source_->GetTwainState(), 5) << "the empty feeder ends the scan";
  EXPECT_FALSE(source_->IsScanActive());
  // The scanner received one front and one back window.
  int setWindows = 0, scanned = -1;
  for (const emulator::CommandRecord& c : root_->scanner().Commands()) {
    if (c.opcode() == 0x24) ++setWindows;
    if (c.opcode() == 0x1B && scanned < 0) scanned = c.cdb[4];
  }
  EXPECT_GE(setWindows, 1);
  EXPECT_EQ(scanned, 2) << "the first scan names both windows";
  const std::string trace = Trace();
  EXPECT_GE(quenta_test::Count(trace, " CSTIdevice::Scan Param1=0x3\r\n"), 2u) << "each sheet is released";
  Finish();
  EXPECT_EQ(dsm_.LiveAllocations(), 0u);
}

TEST_F(ScanSequence, TransferCountCountsImagesNotSheets) {
  TraceOn();
  struct Case {
    TW_INT16 count;
    int images;
  } cases[] = {{2, 2}, {1, 1}, {-1, 6}};  // -1: every side of the three sheets
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    Start(3, true, TWPT_BW, TWSX_NATIVE, c.count);
    ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
    int images = 0;
    for (TW_PENDINGXFERS pending{1, 0}; pending.Count != 0 && images < 10;) {
      Page page;
      ASSERT_EQ(Native(&page), TWRC_XFERDONE) << Condition();
      ++images;
      pending = EndXfer();
      // Unlimited: the count stays 0xFFFF until the empty feeder ends the scan.
      const int expected = c.count == -1 ? (images < c.images ? 0xFFFF : 0) : c.count - images;
      EXPECT_EQ(pending.Count, expected);
    }
    EXPECT_EQ(images, c.images);
    EXPECT_EQ(source_->GetTwainState(), 5);
    const std::string trace = Trace();
    EXPECT_NE(trace.find(" CSTIdevice::Scan Param1=0x4\r\n"), std::string::npos) << "the scan is ended";
    Finish();
  }
}

TEST_F(ScanSequence, MemoryTransfersGiveWholeLinesOfSmallBuffers) {
  Start(1, false, TWPT_RGB, TWSX_MEMORY);
  ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
  TW_IMAGEINFO info{};
  ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
  TW_SETUPMEMXFER setup{};
  ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
  const size_t line = static_cast<size_t>(info.ImageWidth) * 3;
  // The smallest buffer the source takes: twelve lines of this page.
  const size_t lines = setup.MinBufSize / line;
  std::string bytes;
  std::vector<Strip> strips;
  ASSERT_EQ(Strips(setup.MinBufSize, &bytes, &strips), TWRC_XFERDONE) << Condition();
  Page page;
  page.width = info.ImageWidth;
  page.height = info.ImageLength;
  page.rgb.assign(line * page.height, 0);
  size_t row = 0, offset = 0;
  for (size_t i = 0; i < strips.size(); ++i) {
    const Strip& strip = strips[i];
    if (i + 1 < strips.size()) {
      EXPECT_EQ(strip.rows, lines);
    }
    ASSERT_LE(row + strip.rows, static_cast<size_t>(page.height));
    ASSERT_LE(offset + size_t{strip.rows} * strip.bytesPerRow, bytes.size());
    for (TW_UINT32 r = 0; r < strip.rows; ++r)
      std::memcpy(&page.rgb[(row + r) * line], bytes.data() + offset + r * strip.bytesPerRow, line);
    row += strip.rows;
    offset += strip.written;
  }
  EXPECT_EQ(row, static_cast<size_t>(page.height));
  ExpectPatches(page, info.XResolution.Whole);
  Finish();
}

// A memory buffer that holds ten lines of the page (a colour page 2048 pixels wide: 6144-byte lines
// in the 65536-byte buffer): every strip brings exactly ten lines, the last one the rest, and the
// lines are the page's own (the chart's patches where they are).
TEST_F(ScanTransfers, TenLineBuffersBringTenLinesAStrip) {
  Start(1, false, TWPT_RGB, TWSX_MEMORY);
  SetOne(ICAP_XRESOLUTION, TWTY_FIX32, 300);
  SetOne(ICAP_YRESOLUTION, TWTY_FIX32, 300);
  TW_FRAME band;  // from 6.5 inches down, across the colour patches (8.1 to 8.9 inches)
  MakeFrame(band, 0, 6.5f, 2048.0f / 300, 9.013f);
  source_->SetIFrames(band);
  ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
  TW_IMAGEINFO info{};
  ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
  ASSERT_EQ(info.ImageWidth, 2048);
  ASSERT_GT(info.ImageLength % 10, 0) << "a last strip of fewer lines: " << info.ImageLength;
  std::string bytes;
  std::vector<Strip> strips;
  ASSERT_EQ(Strips(65536, &bytes, &strips), TWRC_XFERDONE) << Condition();
  ASSERT_EQ(strips.size(), static_cast<size_t>(info.ImageLength / 10 + 1));
  for (size_t i = 0; i + 1 < strips.size(); ++i) EXPECT_EQ(strips[i].rows, 10u) << "strip " << i;
  EXPECT_EQ(strips.back().rows, static_cast<TW_UINT32>(info.ImageLength % 10));
  ASSERT_EQ(bytes.size(), static_cast<size_t>(info.ImageLength) * 6144);
  Page page;
  page.width = 2048;
  page.height = info.ImageLength;
  page.rgb.assign(bytes.begin(), bytes.end());
  for (const emulator::ColourPatch& patch : emulator::ColourPatches()) {
    const int x = static_cast<int>(patch.centreX() * 300 / 1200), y = static_cast<int>((patch.centreY() - 7800) * 300 / 1200);
    if (x >= page.width) continue;  // the last patch lies beyond the band's right edge
    ASSERT_LT(y, page.height);
    EXPECT_NEAR(page.r(x, y), patch.r, 40) << patch.name;
    EXPECT_NEAR(page.g(x, y), patch.g, 40) << patch.name;
    EXPECT_NEAR(page.b(x, y), patch.b, 40) << patch.name;
  }
  EndXfer();
  Finish();
}

TEST_F(ScanSequence, FileTransfersWriteFilesThatOutsideToolsRead) {
  // 8.5 by 11 inches at 200 dpi: 1700 pixels a line, grown to whole 32-bit words (and groups of
  // sixteen grey or eight colour pixels).
  struct Case {
    TW_UINT16 type, format;
    const char* name;
    const char* expect;  // in identify's answer
    int width;
  } cases[] = {
      {TWPT_GRAY, TWFF_TIFF, "grey.tif", "8-bit Grayscale", 1712},
      {TWPT_RGB, TWFF_TIFF, "colour.tif", "sRGB", 1704},
      {TWPT_BW, TWFF_BMP, "bw.bmp", "1-bit", 1728},
      {TWPT_RGB, TWFF_BMP, "colour.bmp", "sRGB", 1704},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(1, false, c.type, TWSX_FILE);
    SetOne(ICAP_IMAGEFILEFORMAT, TWTY_UINT16, c.format);
    ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
    TW_SETUPFILEXFER setup{};
    const fs::path file = root_->path() / c.name;
    std::snprintf(setup.FileName, sizeof setup.FileName, "%s", file.c_str());
    setup.Format = c.format;
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE) << Condition();
    const std::string answer = pelmo::test::RunCommand("identify " + pelmo::test::ShellQuote(file.string())).output;
    EXPECT_NE(answer.find(c.expect), std::string::npos) << answer;
    EXPECT_NE(answer.find(std::to_string(c.width) + "x2200"), std::string::npos) << answer;
    if (c.format == TWFF_TIFF) {
      const std::string info = pelmo::test::RunCommand("tiffinfo " + pelmo::test::ShellQuote(file.string())).output;
      EXPECT_NE(info.find("Image Width: " + std::to_string(c.width) + " Image Length: 2200"), std::string::npos) << info;
    }
    EndXfer();
    Finish();
  }
}

TEST_F(ScanSequence, GroupFourFilesAreWrittenWithVanillaPixels) {
  Start(1, false, TWPT_BW, TWSX_FILE);
  SetOne(ICAP_IMAGEFILEFORMAT, TWTY_UINT16, TWFF_TIFF);
  SetOne(ICAP_COMPRESSION, TWTY_UINT16, TWCP_GROUP4);
  ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
  TW_IMAGEINFO info{};
  ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
  EXPECT_EQ(info.Compression, TWCP_GROUP4);
  TW_SETUPFILEXFER setup{};
  const fs::path file = root_->path() / "g4.tif";
  std::snprintf(setup.FileName, sizeof setup.FileName, "%s", file.c_str());
  setup.Format = TWFF_TIFF;
  ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
  ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE) << Condition();
  ASSERT_FALSE(source_->flavours.empty());
  for (TW_UINT16 flavour : source_->flavours) EXPECT_EQ(flavour, TWPF_VANILLA);
  EXPECT_EQ(source_->GetCurrentIPixelFlavor(), TWPF_CHOCOLATE) << "chocolate again after the transfer";
  const std::string info2 = pelmo::test::RunCommand("tiffinfo " + pelmo::test::ShellQuote(file.string())).output;
  EXPECT_NE(info2.find("CCITT Group 4"), std::string::npos) << info2;
  EXPECT_NE(info2.find("Image Width: 1728 Image Length: 2200"), std::string::npos) << info2;
  EndXfer();
  Finish();
}

// Which pixels of a bilevel TIFF file are black, as libtiff decodes it under the file's own
// photometric; empty when libtiff cannot read it.
std::vector<bool> BlackPixels(const fs::path& file, uint32_t* width, uint32_t* height) {
  TIFF* tiff = TIFFOpen(file.c_str(), "r");
  if (tiff == nullptr) return {};
  uint16_t photometric = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
  std::vector<bool> black(size_t{*width} * *height);
  std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(tiff)));
  for (uint32_t y = 0; y < *height; ++y) {
    if (TIFFReadScanline(tiff, row.data(), y) < 0) {
      TIFFClose(tiff);
      return {};
    }
    for (uint32_t x = 0; x < *width; ++x) {
      const bool one = (row[x / 8] >> (7 - x % 8)) & 1;
      black[size_t{y} * *width + x] = photometric == PHOTOMETRIC_MINISWHITE ? one : !one;
    }
  }
  TIFFClose(tiff);
  return black;
}

// A group 4 page, as a file and as memory strips, decodes to exactly the native page of the same
// sheet: black where it is black.
TEST_F(ScanSequence, GroupFourPagesDecodeToTheNativePage) {
  Start(1, false, TWPT_BW, TWSX_NATIVE);
  ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
  Page native;
  ASSERT_EQ(Native(&native), TWRC_XFERDONE) << Condition();
  EndXfer();
  Finish();
  for (TW_UINT16 mech : {TWSX_FILE, TWSX_MEMORY}) {
    SCOPED_TRACE(mech == TWSX_FILE ? "file" : "memory strips");
    Start(1, false, TWPT_BW, mech);
    if (mech == TWSX_FILE) SetOne(ICAP_IMAGEFILEFORMAT, TWTY_UINT16, TWFF_TIFF);
    SetOne(ICAP_COMPRESSION, TWTY_UINT16, TWCP_GROUP4);
    ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
    const fs::path file = root_->path() / "g4.tif";
    TW_IMAGEINFO info{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    if (mech == TWSX_FILE) {
      ASSERT_EQ(FileXfer(file, TWFF_TIFF), TWRC_XFERDONE) << Condition();
    } else {
      std::string stream;
      ASSERT_EQ(Strips(65536, &stream), TWRC_XFERDONE) << Condition();
      ASSERT_TRUE(pelmo::test::WriteGroup4Tiff(
          file, std::span(reinterpret_cast<const uint8_t*>(stream.data()), stream.size()),
          static_cast<uint32_t>(info.ImageWidth), static_cast<uint32_t>(info.ImageLength)));
    }
    uint32_t width = 0, height = 0;
    const std::vector<bool> black = BlackPixels(file, &width, &height);
    ASSERT_EQ(width, static_cast<uint32_t>(native.width));
    ASSERT_EQ(height, static_cast<uint32_t>(native.height));
    ASSERT_EQ(black.size(), size_t{width} * height) << "libtiff decodes the page";
    size_t differ = 0, inked = 0;
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x) {
        const bool nativeBlack = native.r(static_cast<int>(x), static_cast<int>(y)) == 0;
        differ += black[size_t{y} * width + x] != nativeBlack;
        inked += nativeBlack;
      }
    EXPECT_EQ(differ, 0u) << "pixels that differ from the native page";
    EXPECT_GT(inked, 0u);
    EXPECT_LT(inked, size_t{width} * height / 2) << "a page of mostly white paper";
    EndXfer();
    Finish();
  }
}

TEST_F(ScanSequence, EmptyFeederAtTheFirstSheetFailsTheStart) {
  Start(0, false, TWPT_BW, TWSX_NATIVE);
  EXPECT_EQ(Enable(), TWRC_FAILURE);
  EXPECT_EQ(Condition(), TWCC_OPERATIONERROR);
  EXPECT_FALSE(source_->IsScanActive());
  EXPECT_EQ(source_->GetTwainState(), 4);
  EXPECT_EQ(CloseDS(), TWRC_SUCCESS);
}

TEST_F(ScanSequence, JamOnALaterSheetReachesTheApplicationAtItsTransfer) {
  Start(3, false, TWPT_BW, TWSX_NATIVE);
  emulator::Fault jam;
  jam.kind = emulator::FaultKind::CheckCondition;
  jam.opcode = 0x28;
  jam.page = 2;
  jam.sense = emulator::sense::PaperJam();
  root_->scanner().AddFault(jam);
  ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
  Page page;
  ASSERT_EQ(Native(&page), TWRC_XFERDONE);
  TW_PENDINGXFERS pending = EndXfer();
  EXPECT_NE(pending.Count, 0) << "the application goes on to the next image";
  EXPECT_EQ(source_->GetTwainState(), 6);
  EXPECT_EQ(Native(&page), TWRC_FAILURE);
  EXPECT_EQ(Condition(), TWCC_PAPERJAM);
  Finish();
}

TEST_F(ScanSequence, CancelThenReopenScansAgain) {
  Start(3, true, TWPT_GRAY, TWSX_NATIVE);
  ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
  TW_PENDINGXFERS pending{};
  ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
  EXPECT_EQ(pending.Count, 0);
  EXPECT_FALSE(source_->IsScanActive());
  Finish();
  ASSERT_EQ(OpenDS(), TWRC_SUCCESS);
  SetOne(CAP_INDICATORS, TWTY_BOOL, 0);
  TW_FRAME letter;
  MakeFrame(letter, 0, 0, 8.5f, 11);
  source_->SetIFrames(letter);
  ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
  Page page;
  EXPECT_EQ(Native(&page), TWRC_XFERDONE);
  Finish();
}

TEST_F(ScanSequence, ScannerGoneMidJobFailsTheNextTransfer) {
  Start(3, false, TWPT_GRAY, TWSX_NATIVE);
  ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
  Page page;
  ASSERT_EQ(Native(&page), TWRC_XFERDONE);
  root_->scanner().Disconnect();
  const TW_PENDINGXFERS pending = EndXfer();
  EXPECT_NE(pending.Count, 0);
  EXPECT_EQ(Native(&page), TWRC_FAILURE);
  EXPECT_EQ(Condition(), TWCC_CHECKDEVICEONLINE);
  EXPECT_FALSE(source_->IsScanActive());
  root_->scanner().Reconnect();
  Finish();
}

TEST_F(ScanSequence, ImageHeadersNoLineCanCarryAreRefused) {
  Start(1, false, TWPT_GRAY, TWSX_NATIVE);
  BYTE header[241] = {};
  const struct {
    BYTE bits, samples;
    uint16_t width;
  } bad[] = {{4, 1, 100}, {8, 2, 100}, {8, 1, 0}};
  for (const auto& b : bad) {
    header[41] = b.bits;
    header[42] = b.samples;
    std::memcpy(header + 21, &b.width, 2);
    TW_IMAGEINFO info{};
    EXPECT_THROW(source_->UpdateImageHeader(header, info, 0), Corvane::CTWAINFailureException);
  }
  EXPECT_EQ(CloseDS(), TWRC_SUCCESS);
}

// JPEG pages in grey and colour: JFIF files, and the JPEG stream of memory strips. djpeg decodes
// each to the size the source announced, in its depth, with the chart's patches where they are;
// identify reads the resolution.
TEST_F(ScanTransfers, JpegFilesAndStripsCarryThePageInGreyAndColour) {
  struct Case {
    const char* name;
    TW_UINT16 type, mech;
  } cases[] = {
      {"grey JFIF file", TWPT_GRAY, TWSX_FILE},
      {"colour JFIF file", TWPT_RGB, TWSX_FILE},
      {"grey JPEG strips", TWPT_GRAY, TWSX_MEMORY},
      {"colour JPEG strips", TWPT_RGB, TWSX_MEMORY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(1, false, c.type, c.mech);
    if (c.mech == TWSX_FILE) {
      // JFIF files keep pixel types of their own (no black and white): the type is set for them.
      SetOne(ICAP_IMAGEFILEFORMAT, TWTY_UINT16, TWFF_JFIF);
      SetOne(ICAP_PIXELTYPE, TWTY_UINT16, c.type);
    } else {
      SetOne(ICAP_COMPRESSION, TWTY_UINT16, TWCP_JPEG);
    }
    SetOne(ICAP_XRESOLUTION, TWTY_FIX32, 150);
    SetOne(ICAP_YRESOLUTION, TWTY_FIX32, 150);
    ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
    TW_IMAGEINFO info{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(info.Compression, TWCP_JPEG);
    EXPECT_EQ(info.PixelType, c.type);
    const fs::path file = root_->path() / "page.jpg";
    if (c.mech == TWSX_FILE) {
      ASSERT_EQ(FileXfer(file, TWFF_JFIF), TWRC_XFERDONE) << Condition();
    } else {
      std::string stream;
      std::vector<Strip> strips;
      ASSERT_EQ(Strips(65536, &stream, &strips), TWRC_XFERDONE) << Condition();
      for (const Strip& strip : strips) EXPECT_EQ(strip.compression, TWCP_JPEG);
      ASSERT_GE(stream.size(), 4u);
      EXPECT_EQ(static_cast<BYTE>(stream[0]), 0xFF);
      EXPECT_EQ(static_cast<BYTE>(stream[1]), 0xD8) << "the strips begin a JPEG stream";
      std::ofstream(file, std::ios::binary) << stream;
    }
    const pelmo::test::ToolRun decoded = pelmo::test::RunCommand("djpeg -pnm " + pelmo::test::ShellQuote(file.string()));
    ASSERT_EQ(decoded.status, 0);
    const Page page = FromPnm(decoded.output);
    EXPECT_EQ(page.width, info.ImageWidth);
    EXPECT_EQ(page.height, info.ImageLength);
    EXPECT_GT(page.width, 1200) << "8.5 inches at 150 dpi";
    EXPECT_EQ(page.bits, c.type == TWPT_RGB ? 24 : 8);
    if (page.width > 0) ExpectPatches(page, 150, c.type == TWPT_GRAY);
    const std::string identify =
        pelmo::test::RunTool("identify -format '%x %y %z %[colorspace]' " + pelmo::test::ShellQuote(file.string()));
    EXPECT_EQ(identify.rfind("150", 0), 0u) << identify;
    EXPECT_NE(identify.find(c.type == TWPT_RGB ? "8 sRGB" : "8 Gray"), std::string::npos) << identify;
    EndXfer();
    Finish();
  }
}

// A 150 dpi page written to a file in each unit the source offers: ICAP_XRESOLUTION reads in dots
// per unit (5.91 a millimetre), the image description says the scanner's dots per inch, and the file
// (TIFF, BMP, JFIF) carries 150 dots per inch whatever the units were.
TEST_F(ScanTransfers, FilesCarryTheScansDotsPerInchInEveryUnit) {
  struct Case {
    const char* name;
    TW_UINT16 units;
    float perInch;  // one inch in the units
    TW_UINT16 type, format;
  } cases[] = {
      {"inches, TIFF", TWUN_INCHES, 1, TWPT_BW, TWFF_TIFF},
      {"millimetres, TIFF", TWUN_MILLIMETERS, 25.4f, TWPT_BW, TWFF_TIFF},
      {"millimetres, grey TIFF", TWUN_MILLIMETERS, 25.4f, TWPT_GRAY, TWFF_TIFF},
      {"inches, BMP", TWUN_INCHES, 1, TWPT_BW, TWFF_BMP},
      {"millimetres, BMP", TWUN_MILLIMETERS, 25.4f, TWPT_BW, TWFF_BMP},
      {"inches, JFIF", TWUN_INCHES, 1, TWPT_GRAY, TWFF_JFIF},
      {"millimetres, JFIF", TWUN_MILLIMETERS, 25.4f, TWPT_GRAY, TWFF_JFIF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(1, false, c.type, TWSX_FILE);
    SetOne(ICAP_IMAGEFILEFORMAT, TWTY_UINT16, c.format);
    SetOne(ICAP_PIXELTYPE, TWTY_UINT16, c.type);
    SetOne(ICAP_UNITS, TWTY_UINT16, c.units);
    TW_UINT32 resolution;  // a TW_FIX32's bytes
    const TW_FIX32 density = FloatToFIX32(150 / c.perInch);
    std::memcpy(&resolution, &density, sizeof resolution);
    SetOne(ICAP_XRESOLUTION, TWTY_FIX32, resolution);
    SetOne(ICAP_YRESOLUTION, TWTY_FIX32, resolution);
    EXPECT_EQ(source_->GetCurrentIXResolutionDPI(), 150.0f);
    EXPECT_NEAR(source_->GetCurrentIXResolution(), 150 / c.perInch, 0.01f);
    ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
    TW_IMAGEINFO info{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(info.XResolution.Whole, 150);
    EXPECT_EQ(info.YResolution.Whole, 150);
    const fs::path file = root_->path() / (c.format == TWFF_TIFF ? "page.tif" : c.format == TWFF_BMP ? "page.bmp" : "page.jpg");
    ASSERT_EQ(FileXfer(file, c.format), TWRC_XFERDONE) << Condition();
    if (c.format == TWFF_TIFF) {
      const std::string tiff = pelmo::test::RunCommand("tiffinfo " + pelmo::test::ShellQuote(file.string())).output;
      EXPECT_NE(tiff.find("Resolution: 150, 150 pixels/inch"), std::string::npos) << tiff;
    }
    // identify answers in the file's own units: dots per inch, or dots per centimetre for a BMP
    // (its pixels per metre).
    const std::string identify =
        pelmo::test::RunTool("identify -format '%x %y %U' " + pelmo::test::ShellQuote(file.string()));
    if (c.format == TWFF_BMP) {
      float x = 0, y = 0;
      ASSERT_EQ(std::sscanf(identify.c_str(), "%f %f", &x, &y), 2) << identify;
      EXPECT_NEAR(x, 150 / 2.54f, 0.02f) << identify;
      EXPECT_NEAR(y, 150 / 2.54f, 0.02f) << identify;
      EXPECT_NE(identify.find("PixelsPerCentimeter"), std::string::npos) << identify;
    } else {
      EXPECT_EQ(identify.rfind("150 150 PixelsPerInch", 0), 0u) << identify;
    }
    EndXfer();
    Finish();
  }
}

// Every side of two duplex sheets goes into one multi-page TIFF file.
TEST_F(ScanTransfers, MultiPageTiffHoldsEverySideOfTheJob) {
  Start(2, true, TWPT_GRAY, TWSX_FILE);
  SetOne(ICAP_IMAGEFILEFORMAT, TWTY_UINT16, TWFF_TIFFMULTI);
  ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
  const fs::path file = root_->path() / "job.tif";
  int images = 0;
  for (TW_PENDINGXFERS pending{1, 0}; pending.Count != 0 && images < 10;) {
    ASSERT_EQ(FileXfer(file, TWFF_TIFFMULTI), TWRC_XFERDONE) << Condition();
    ++images;
    pending = EndXfer();
  }
  EXPECT_EQ(images, 4);
  Finish();
  const std::string info = pelmo::test::RunCommand("tiffinfo " + pelmo::test::ShellQuote(file.string())).output;
  EXPECT_EQ(quenta_test::Count(info, "TIFF Directory at offset"), 4u) << info;
  EXPECT_EQ(quenta_test::Count(info, "Image Width: 1712 Image Length: 2200"), 4u) << info;
  EXPECT_EQ(quenta_test::Count(info, "Bits/Sample: 8"), 4u) << info;
}

// A page the operator asked to have scanned again: the native and the file transfer repeat it, and
// the application receives the page once, whole, with nothing of the failed attempts left in the
// manager's memory.
TEST_F(ScanTransfers, RetriedPagesAreTransferredAgain) {
  struct Case {
    const char* name;
    TW_UINT16 mech;
    int retries;
  } cases[] = {{"native, once", TWSX_NATIVE, 1}, {"native, twice", TWSX_NATIVE, 2}, {"TIFF file, once", TWSX_FILE, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(1, false, TWPT_RGB, c.mech);
    SetOne(ICAP_IMAGEFILEFORMAT, TWTY_UINT16, TWFF_TIFF);
    SetOne(ICAP_XRESOLUTION, TWTY_FIX32, 100);
    SetOne(ICAP_YRESOLUTION, TWTY_FIX32, 100);
    ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
    source_->flavours.clear();
    source_->retries = c.retries;
    const fs::path file = root_->path() / "retried.tif";
    Page page;
    if (c.mech == TWSX_NATIVE) {
      ASSERT_EQ(Native(&page), TWRC_XFERDONE) << Condition();
      EXPECT_EQ(page.width, 856);
      EXPECT_EQ(page.height, 1100);
      ExpectPatches(page, 100);
    } else {
      ASSERT_EQ(FileXfer(file, TWFF_TIFF), TWRC_XFERDONE) << Condition();
      const std::string info = pelmo::test::RunCommand("tiffinfo " + pelmo::test::ShellQuote(file.string())).output;
      EXPECT_NE(info.find("Image Width: 856 Image Length: 1100"), std::string::npos) << info;
    }
    EXPECT_EQ(source_->retries, 0);
    EXPECT_GT(source_->flavours.size(), static_cast<size_t>(c.retries)) << "the transfer ran again after each retry";
    EXPECT_EQ(dsm_.LiveAllocations(), 0u);
    EndXfer();
    Finish();
  }
}

// A long job leaves nothing behind page after page: the same heap blocks and bytes, kernel handles,
// registry keys, GDI objects, windows and manager allocations after the 100th sheet as after the
// 5th (small bilevel pages keep the job short).
TEST_F(ScanTransfers, HundredSheetsLeaveNothingBehind) {
  constexpr int kSheets = 100, kWarm = 5;
  Start(kSheets, false, TWPT_BW, TWSX_NATIVE);
  SetOne(ICAP_XRESOLUTION, TWTY_FIX32, 100);
  SetOne(ICAP_YRESOLUTION, TWTY_FIX32, 100);
  TW_FRAME corner;
  MakeFrame(corner, 0, 0, 2, 1);
  source_->SetIFrames(corner);
  ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
  // What the layers count, by name.
  auto take = [&] {
    const win32::HeapCounters heap = win32::GetHeapCounters();
    return std::vector<std::pair<const char*, size_t>>{
        {"global heap blocks", heap.globalBlocks},   {"global heap bytes", heap.globalBytes},
        {"local heap blocks", heap.localBlocks},     {"kernel handles", win32::LiveHandleCount()},
        {"registry keys", win32::OpenRegistryKeyCount()}, {"GDI objects", afx::LiveGdiObjects()},
        {"top-level windows", afx::sim::TopLevelWindows().size()}, {"manager allocations", dsm_.LiveAllocations()}};
  };
  std::vector<std::pair<const char*, size_t>> warm;
  int pages = 0;
  for (TW_PENDINGXFERS pending{1, 0}; pending.Count != 0 && pages < kSheets + 5;) {
    TW_HANDLE dib = nullptr;
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE) << "page " << pages + 1 << " "
                                                                               << Condition();
    dsm_.EntryPoint().DSM_MemFree(dib);
    ++pages;
    if (pages == kWarm) warm = take();
    if (pages == kSheets) {
      const auto last = take();
      ASSERT_EQ(last.size(), warm.size());
      for (size_t i = 0; i < last.size(); ++i) EXPECT_EQ(last[i].second, warm[i].second) << last[i].first;
    }
    pending = EndXfer();
  }
  EXPECT_EQ(pages, kSheets);
  EXPECT_EQ(source_->GetTwainState(), 5);
  Finish();
  EXPECT_EQ(dsm_.LiveAllocations(), 0u);
}


// ---- a generic application ---------------------------------------------------------------------

// The source as an application that knows nothing of this scanner meets it: it opens the source,
// sets at most the transfer mechanism, pixel type, resolution, count and duplex, enables without
// the dialog and transfers until the count is 0. Every image that reaches it is kept as its bytes
// (the bitmap of a native transfer, the strips of a memory transfer), to be compared with a
// reference scan of the same sheets.
class GenericApplication : public ScanSequence {
 protected:
  static constexpr uint32_t kSheets = 2;
  // A grey duplex job of two sheets at 100 dots per inch in the default frame.
  void OpenJob(TW_UINT16 mech) {
    emulator::ScannerConfig config;
    config.sheets = kSheets;
    Make(config);
    ASSERT_EQ(OpenDS(), TWRC_SUCCESS) << Condition();
    SetOne(ICAP_XFERMECH, TWTY_UINT16, mech);
    SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY);
    SetOne(ICAP_XRESOLUTION, TWTY_FIX32, 100);
    SetOne(ICAP_YRESOLUTION, TWTY_FIX32, 100);
    SetOne(CAP_XFERCOUNT, TWTY_INT16, static_cast<TW_UINT16>(-1));
    SetOne(CAP_DUPLEXENABLED, TWTY_BOOL, 1);
    mech_ = mech;
  }
  // The image in hand, whole: the bitmap, or every strip. The image information the source gave
  // before the transfer describes it.
  TW_UINT16 TakeImage(std::string* bytes) {
    TW_IMAGEINFO info{};
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    if (mech_ == TWSX_MEMORY) return Strips(strip_, bytes);
    TW_HANDLE dib = nullptr;
    const TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib);
    if (rc != TWRC_XFERDONE) return rc;
    const auto* p = static_cast<const char*>(dsm_.EntryPoint().DSM_MemLock(dib));
    int32_t width, height;
    std::memcpy(&width, p + 4, 4);
    std::memcpy(&height, p + 8, 4);
    EXPECT_EQ(width, info.ImageWidth);
    EXPECT_EQ(height < 0 ? -height : height, info.ImageLength);
    bytes->assign(p, static_cast<size_t>(GlobalSize(dib)));
    dsm_.EntryPoint().DSM_MemUnlock(dib);
    dsm_.EntryPoint().DSM_MemFree(dib);
    return rc;
  }
  // Enables without the dialog; the size of memory strips is the source's preferred one.
  TW_UINT16 EnableJob() {
    TW_SETUPMEMXFER setup{};
    EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    strip_ = setup.Preferred;
    return Enable();
  }
  // One memory strip of the image in hand, its bytes appended.
  TW_UINT16 OneStrip(std::string* bytes) {
    std::vector<BYTE> buffer(strip_);
    TW_IMAGEMEMXFER xfer{};
    xfer.Compression = TWON_DONTCARE16;
    xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    xfer.Memory.Length = static_cast<TW_UINT32>(buffer.size());
    xfer.Memory.TheMem = buffer.data();
    const TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
    const TW_UINT32 written = xfer.BytesWritten;
    bytes->append(reinterpret_cast<const char*>(buffer.data()), std::min<size_t>(written, buffer.size()));
    return rc;
  }
  TW_UINT16 EndXferRc(TW_PENDINGXFERS* pending) { return Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, pending); }
  TW_UINT16 Disable() {
    TW_USERINTERFACE ui{0, 0, nullptr};
    return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
  }
  // Every image of the job, taken one after the other.
  std::vector<std::string> Reference(TW_UINT16 mech) {
    OpenJob(mech);
    EXPECT_EQ(EnableJob(), TWRC_SUCCESS) << Condition();
    std::vector<std::string> images;
    for (TW_PENDINGXFERS pending{1, 0}; pending.Count != 0 && images.size() < 2 * kSheets + 2;) {
      std::string bytes;
      EXPECT_EQ(TakeImage(&bytes), TWRC_XFERDONE) << Condition();
      images.push_back(std::move(bytes));
      EXPECT_EQ(EndXferRc(&pending), TWRC_SUCCESS) << Condition();
    }
    Finish();
    return images;
  }
  // The file of a file transfer that the application did not name.
  static fs::path DefaultFile() {
    char temp[MAX_PATH] = {};
    GetTempPathA(sizeof temp, temp);
    return win32::MapPath(std::string(temp) + "TWAIN.BMP");
  }
  TW_UINT16 mech_ = TWSX_NATIVE;
  size_t strip_ = 0;
};

TEST_F(GenericApplication, SkippedAbortedAndRefusedStepsLoseNoOtherImage) {
  enum class Step {
    Take,          // the image in hand, whole, then MSG_ENDXFER
    Skip,          // MSG_ENDXFER in state 6: the image in hand is not wanted
    Abort,         // one memory strip, then MSG_ENDXFER
    DisableIn6,    // MSG_DISABLEDS in state 6: refused, nothing changes
    DisableIn7,    // one memory strip, MSG_DISABLEDS refused, then the rest of the image
    WrongMessage,  // the transfer message of another mechanism: refused, the image kept
  };
  struct Case {
    const char* name;
    TW_UINT16 mech;
    std::vector<Step> steps;  // then images are taken until the count is 0
    std::vector<size_t> images;  // the reference images that reach the application, in order
  };
  using enum Step;
  const Case cases[] = {
      {.name = "skip the second", .mech = TWSX_NATIVE, .steps = {Take, Skip}, .images = {0, 2, 3}},
      {.name = "skip both sides of the first sheet", .mech = TWSX_NATIVE, .steps = {Skip, Skip}, .images = {2, 3}},
      {.name = "skip the last", .mech = TWSX_MEMORY, .steps = {Take, Take, Take, Skip}, .images = {0, 1, 2}},
      {.name = "abort the second", .mech = TWSX_MEMORY, .steps = {Take, Abort}, .images = {0, 2, 3}},
      {.name = "abort the last", .mech = TWSX_MEMORY, .steps = {Take, Take, Take, Abort}, .images = {0, 1, 2}},
      {.name = "disable in state 6", .mech = TWSX_NATIVE, .steps = {Take, DisableIn6}, .images = {0, 1, 2, 3}},
      {.name = "disable in state 7", .mech = TWSX_MEMORY, .steps = {DisableIn7}, .images = {0, 1, 2, 3}},
      {.name = "file message under native", .mech = TWSX_NATIVE, .steps = {WrongMessage}, .images = {0, 1, 2, 3}},
      {.name = "native message under memory", .mech = TWSX_MEMORY, .steps = {Take, WrongMessage}, .images = {0, 1, 2, 3}},
  };
  const std::vector<std::string> native = Reference(TWSX_NATIVE), memory = Reference(TWSX_MEMORY);
  ASSERT_EQ(native.size(), 2 * kSheets);
  ASSERT_EQ(memory.size(), 2 * kSheets);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string>& reference = c.mech == TWSX_NATIVE ? native : memory;
    OpenJob(c.mech);
    ASSERT_EQ(EnableJob(), TWRC_SUCCESS) << Condition();
    std::vector<std::string> delivered;
    TW_PENDINGXFERS pending{1, 0};
    for (size_t i = 0; pending.Count != 0 && i < c.steps.size() + 2 * kSheets + 2; ++i) {
      const Step step = i < c.steps.size() ? c.steps[i] : Take;
      SCOPED_TRACE("step " + std::to_string(i));
      ASSERT_EQ(source_->GetTwainState(), 6);
      std::string bytes;
      switch (step) {
        case Take:
          ASSERT_EQ(TakeImage(&bytes), TWRC_XFERDONE) << Condition();
          delivered.push_back(std::move(bytes));
          break;
        case Skip:
          break;
        case Abort:
          ASSERT_EQ(OneStrip(&bytes), TWRC_SUCCESS) << Condition();
          ASSERT_EQ(source_->GetTwainState(), 7);
          break;
        case DisableIn6:
        case DisableIn7: {
          if (step == DisableIn7) {
            ASSERT_EQ(OneStrip(&bytes), TWRC_SUCCESS) << Condition();
          }
          const TW_INT32 state = source_->GetTwainState();
          EXPECT_EQ(Disable(), TWRC_FAILURE);
          EXPECT_EQ(Condition(), TWCC_SEQERROR);
          EXPECT_EQ(source_->GetTwainState(), state) << "a refused disable changes nothing";
          if (step == DisableIn7) {
            ASSERT_EQ(Strips(strip_, &bytes), TWRC_XFERDONE) << Condition();
            delivered.push_back(std::move(bytes));
            break;
          }
          continue;  // the image in hand is taken next
        }
        case WrongMessage: {
          if (c.mech == TWSX_NATIVE) {
            EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_FAILURE);
          } else {
            TW_HANDLE dib = nullptr;
            EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_FAILURE);
            EXPECT_EQ(dib, nullptr);
          }
          EXPECT_EQ(Condition(), TWCC_SEQERROR);
          EXPECT_EQ(source_->GetTwainState(), 6);
          EXPECT_FALSE(fs::exists(DefaultFile())) << "no file is written";
          continue;
        }
      }
      ASSERT_EQ(EndXferRc(&pending), TWRC_SUCCESS) << Condition();
      if (pending.Count != 0) {
        // The next image is prepared and described.
        EXPECT_EQ(source_->GetTwainState(), 6);
        TW_IMAGEINFO info{};
        EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << Condition();
        EXPECT_EQ(info.PixelType, TWPT_GRAY);
        EXPECT_GT(info.ImageWidth, 0);
      }
    }
    EXPECT_EQ(pending.Count, 0);
    EXPECT_EQ(source_->GetTwainState(), 5);
    ASSERT_EQ(delivered.size(), c.images.size());
    for (size_t i = 0; i < delivered.size(); ++i)
      EXPECT_TRUE(delivered[i] == reference[c.images[i]]) << "image " << i << " is not reference image " << c.images[i];
    Finish();
  }
}

// Open, set nothing, enable: the default frame (the largest page, 12.25 by 17 inches) is scanned,
// every image of the job, the paper where it lies and the scanner's backing around it; the same
// after MSG_RESETALL. The paper's part of each page equals, pixel for pixel, a scan of the same
// sheets in the letter frame that our own hosts set.
TEST_F(GenericApplication, DefaultSettingsScanEveryImageOfTheJob) {
  constexpr uint32_t kJobSheets = 2;
  auto open = [&] {
    emulator::ScannerConfig config;
    config.sheets = kJobSheets;
    Make(config);
    ASSERT_EQ(OpenDS(), TWRC_SUCCESS) << Condition();
  };
  auto scan = [&](std::vector<Page>* pages) {
    ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
    for (TW_PENDINGXFERS pending{1, 0}; pending.Count != 0 && pages->size() < 2 * kJobSheets + 2;) {
      Page page;
      ASSERT_EQ(Native(&page), TWRC_XFERDONE) << Condition();
      pages->push_back(std::move(page));
      ASSERT_EQ(EndXferRc(&pending), TWRC_SUCCESS) << Condition();
    }
    EXPECT_EQ(source_->GetTwainState(), 5);
  };
  std::vector<Page> letter;
  open();
  const int dpi = static_cast<int>(source_->GetCurrentIXResolution());
  const size_t images = kJobSheets * (source_->IsDuplexEnabled() ? 2 : 1);
  TW_FRAME frame;
  MakeFrame(frame, 0, 0, 8.5f, 11);
  source_->SetIFrames(frame);
  scan(&letter);
  Finish();
  ASSERT_EQ(letter.size(), images);
  for (bool resetAll : {false, true}) {
    SCOPED_TRACE(resetAll ? "after MSG_RESETALL" : "as opened");
    open();
    if (resetAll) {
      TW_CAPABILITY capability{CAP_SUPPORTEDCAPS, TWON_DONTCARE16, nullptr};
      ASSERT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_RESETALL, &capability), TWRC_SUCCESS) << Condition();
    }
    std::vector<Page> pages;
    scan(&pages);
    Finish();
    ASSERT_EQ(pages.size(), images);
    for (size_t i = 0; i < images; ++i) {
      SCOPED_TRACE("image " + std::to_string(i));
      const Page& page = pages[i];
      const Page& paper = letter[i];
      EXPECT_LE(page.width, dpi * 1225 / 100);
      EXPECT_GT(page.width, dpi * 1225 / 100 - 32) << "the largest width, in whole 32-bit words at most";
      EXPECT_EQ(page.height, dpi * 17);
      ASSERT_GE(page.width, paper.width);
      ASSERT_GE(page.height, paper.height);
      size_t differ = 0;
      for (int y = 0; y < paper.height; ++y)
        differ += std::memcmp(&page.rgb[static_cast<size_t>(y) * page.width * 3],
                              &paper.rgb[static_cast<size_t>(y) * paper.width * 3], static_cast<size_t>(paper.width) * 3) != 0;
      EXPECT_EQ(differ, 0u) << "rows of the paper that differ from the letter scan";
      // Right of the paper and below it, the scanner's dark backing.
      const int right = dpi * 86 / 10, below = dpi * 112 / 10;
      size_t light = 0;
      for (int y = 0; y < page.height; y += 7)
        for (int x = y < below ? right : 0; x < page.width; x += 5) light += page.r(x, y) >= 0x80;
      EXPECT_EQ(light, 0u) << "light pixels outside the paper";
    }
  }
}

}  // namespace
