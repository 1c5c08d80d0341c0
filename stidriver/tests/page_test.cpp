// The page pipeline against the scanner emulator: JPEG pages decoded to a DIB (compared with
// djpeg on the same JPEG bytes), bilevel pages encoded as CCITT group 4 (the strip decoded by
// libtiff equals the raw rows), pages shorter than their window, headers that lie about the
// page, bilevel data where JPEG was due, and the failures of each step.
#include <tiffio.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "DriverStatus.h"
#include "driver_fixture.h"
#include "testsupport/g4.h"
#include "testsupport/tools.h"
#include "win32/memory.h"

namespace {

using emulator::Fault;
using emulator::FaultKind;

// A page as the scanner itself sends it: the driver's SET WINDOW replayed on a second scanner
// with the same documents, the given sheet scanned, and the window's page read in pieces.
struct ScannerPage {
  Bytes header;  // big-endian fields
  Bytes data;
  uint16_t Be16(size_t at) const { return static_cast<uint16_t>(header[at] << 8 | header[at + 1]); }
};

ScannerPage PageFromScanner(const std::vector<emulator::CommandRecord>& driverCommands, BYTE window, int sheet = 1) {
  emulator::ScannerConfig config;
  config.sheets = static_cast<uint32_t>(sheet);
  emulator::Scanner scanner(config);
  auto run = [&](Bytes cdb, const Bytes& out = {}) { return scanner.Execute(emulator::Transport::Scsi, cdb, out); };
  for (const auto& c : driverCommands) {
    if (c.opcode() == 0x24) run(c.cdb, c.dataOut);
  }
  for (int i = 0; i < sheet; ++i) EXPECT_EQ(run({0x1B, 0, 0, 0, 1, 0}, {window}).status, emulator::kStatusGood);
  ScannerPage page;
  page.header = run({0x28, 0, 0x01, 0, 0, window, 0, 0, 241, 0}).data;
  for (int i = 0; i < 10000; ++i) {
    emulator::Reply r = run({0x28, 0, 0x00, 0, 0, window, 0x01, 0x00, 0x00, 0});
    page.data.insert(page.data.end(), r.data.begin(), r.data.end());
    if (r.status != emulator::kStatusGood) break;
  }
  return page;
}

// The rows of a group 4 strip, decoded by libtiff: the strip is wrapped in a TIFF file of the
// encoder's layout (min-is-white, as fax data is) and read back row by row ((width + 7) / 8 bytes
// each), as the scanner's bits (1 white).
Bytes DecodeG4(const Bytes& strip, uint32_t width, uint32_t lines, const std::filesystem::path& path) {
  EXPECT_TRUE(pelmo::test::WriteGroup4Tiff(path, strip, width, lines));
  TIFF* t = TIFFOpen(path.c_str(), "r");
  EXPECT_NE(t, nullptr);
  if (!t) return {};
  const size_t rowBytes = (width + 7) / 8;
  Bytes rows(rowBytes * lines);
  for (uint32_t y = 0; y < lines; ++y)
    if (TIFFReadScanline(t, &rows[y * rowBytes], y) < 0) {
      ADD_FAILURE() << "row " << y << " does not decode";
      break;
    }
  TIFFClose(t);
  for (uint8_t& b : rows) b = static_cast<uint8_t>(~b);
  return rows;
}

// Whether the decoded rows hold the first `width` pixels of the raw rows (32-bit aligned).
void ExpectRowsEqual(const Bytes& decoded, const Bytes& raw, uint32_t width, uint32_t lines) {
  const size_t rowBytes = (width + 7) / 8, stride = (width + 31) / 32 * 4;
  ASSERT_GE(decoded.size(), rowBytes * lines);
  ASSERT_GE(raw.size(), stride * lines);
  const uint8_t lastMask = static_cast<uint8_t>(0xFF << ((8 - width % 8) % 8));
  for (uint32_t y = 0; y < lines; ++y)
    for (size_t x = 0; x < rowBytes; ++x) {
      const uint8_t mask = x + 1 == rowBytes ? lastMask : 0xFF;
      ASSERT_EQ(decoded[y * rowBytes + x] & mask, raw[y * stride + x] & mask) << "row " << y << " byte " << x;
    }
}

// The decoded pixels of a JPEG file by djpeg: width, height, components and the rows.
struct Pnm {
  int width = 0, height = 0, components = 0;
  Bytes pixels;
};

Pnm Djpeg(const Bytes& jpeg, const std::filesystem::path& folder, const std::string& options) {
  Pnm pnm;
#ifdef DJPEG_PATH
  const auto in = folder / "page.jpg", out = folder / "page.pnm";
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()),
                                            static_cast<std::streamsize>(jpeg.size()));
  const std::string command = std::string(DJPEG_PATH) + " -pnm " + options + " -outfile " +
                              pelmo::test::ShellQuote(out.string()) + " " + pelmo::test::ShellQuote(in.string());
  EXPECT_EQ(pelmo::test::RunCommand(command).status, 0) << command;
  std::ifstream file(out, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  file >> magic >> pnm.width >> pnm.height >> maxValue;
  file.get();
  pnm.components = magic == "P6" ? 3 : 1;
  pnm.pixels.assign(std::istreambuf_iterator<char>(file), {});
  EXPECT_EQ(maxValue, 255);
#else
  (void)jpeg;
  (void)folder;
  (void)options;
#endif
  return pnm;
}

class Pages : public ::testing::Test {
 protected:
  Pages() { f_.Open(); }
  void Start(const std::vector<WindowSpec>& windows, BYTE flags = 0, int32_t sheets = 1) {
    ASSERT_EQ(f_.SetSettings(SettingsBlock(sheets, windows, flags)), S_OK);
    ASSERT_EQ(f_.Scan(0), S_OK);
  }
  std::filesystem::path Folder() { return win32::SystemRoot(); }
  DriverFixture f_;
};

// A colour or gray window whose JPEG the driver decodes (the client asked for no compression).
WindowSpec Decoded(BYTE composition, WORD dpi = 150) {
  WindowSpec w;
  w.xres = w.yres = dpi;
  w.width = 2400;
  w.length = 1800;
  w.composition = composition;
  return w;
}

// A bilevel window the driver encodes as group 4, 8.5 by 11 inches at 100 dpi (850 pixels).
WindowSpec Group4() {
  WindowSpec w;
  w.width = 10200;
  w.length = 13200;
  w.compression = 3;
  return w;
}

struct JpegCase {
  const char* name;
  BYTE composition;
  BYTE flags;  // settings byte 673: bit 0 rows top-down, bit 1 blue-green-red
};

class JpegPages : public Pages, public ::testing::WithParamInterface<JpegCase> {};

TEST_P(JpegPages, DecodeAsDjpegDoes) {
#ifndef DJPEG_PATH
  GTEST_SKIP() << "djpeg is not installed";
#endif
  const JpegCase& c = GetParam();
  Start({Decoded(c.composition)}, c.flags);
  HRESULT last = E_FAIL;
  const Bytes pixels = f_.ReadImage(0, 10000, &last);
  EXPECT_EQ(last, S_OK);
  const Escape::ImageHeaderBlock header = f_.Header();
  const uint16_t width = header.pixelsPerLine, lines = header.lines;
  EXPECT_EQ(width, 300);
  EXPECT_EQ(lines, 225);
  const uint16_t width2 = header.pixelsPerLine2, lines2 = header.lines2;
  EXPECT_EQ(width2, width);
  EXPECT_EQ(lines2, lines);

  // The scanner sent JPEG: the same bytes through djpeg.
  const ScannerPage page = PageFromScanner(f_.Commands(), 0);
  ASSERT_EQ(page.data[0], 0xFF);
  ASSERT_EQ(page.data[1], 0xD8);
  // Gray pages come as the indices of a 256-level gray palette, as djpeg quantizes them.
  const Pnm pnm = Djpeg(page.data, Folder(), c.composition == 5 ? "" : "-colors 256");
  ASSERT_EQ(pnm.width, width);
  ASSERT_EQ(pnm.height, lines);
  const int components = c.composition == 5 ? 3 : 1;
  ASSERT_EQ(pnm.components, components);
  const size_t rowBytes = size_t{width} * components, stride = (rowBytes + 3) / 4 * 4;
  ASSERT_EQ(pixels.size(), stride * lines);
  const bool topDown = c.flags & 1, bgr = c.flags & 2;
  for (int y = 0; y < lines; ++y) {
    const uint8_t* ours = &pixels[(topDown ? y : lines - 1 - y) * stride];
    const uint8_t* theirs = &pnm.pixels[y * rowBytes];
    for (int x = 0; x < width; ++x)
      for (int k = 0; k < components; ++k) {
        const int from = bgr && components == 3 ? 2 - k : k;
        ASSERT_EQ(ours[x * components + from], theirs[x * components + k]) << "row " << y << " pixel " << x;
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Orders, JpegPages,
                         ::testing::Values(JpegCase{"colour_bottom_up_rgb", 5, 0}, JpegCase{"colour_top_down_bgr", 5, 3},
                                           JpegCase{"colour_top_down_rgb", 5, 1}, JpegCase{"gray_bottom_up", 2, 0},
                                           JpegCase{"gray_top_down", 2, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pages, AHeldPageOfWholePiecesEndsWithAnEmptyPiece) {
  // 200 by 100 colour pixels in rows of 600 bytes: ten pieces of 6000 bytes, then an empty one;
  // a page decoded whole (bottom-up) or as it goes out (top-down) alike.
  for (BYTE flags : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "flags " << int{flags});
    WindowSpec w = Decoded(5, 100);
    w.length = 1200;
    Start({w}, flags);
    Bytes piece;
    for (int i = 0; i < 10; ++i) {
      ASSERT_EQ(f_.Piece(0, 6000, &piece), S_OK);
      ASSERT_EQ(piece.size(), 6000u);
      EXPECT_EQ(f_.driver().SessionState(), kSessionDelivering);
    }
    EXPECT_EQ(f_.Piece(0, 6000, &piece), S_OK);
    EXPECT_TRUE(piece.empty());
    EXPECT_EQ(f_.driver().SessionState(), kSessionIdle);
    EXPECT_FALSE(DriverTestAccess::PageInHand(f_.driver()));
  }
}

TEST_F(Pages, AStopDuringATopDownPageLetsItGo) {
  // The page decoded as it goes out is dropped by a stop halfway; the next sheet's page comes
  // whole.
  WindowSpec w = Decoded(5, 100);
  w.length = 1200;
  Start({w}, 1, 2);
  Bytes first;
  ASSERT_EQ(f_.Piece(0, 6000, &first), S_OK);
  EXPECT_TRUE(DriverTestAccess::PageInHand(f_.driver()));
  EXPECT_EQ(f_.Scan(3), S_OK);
  EXPECT_FALSE(DriverTestAccess::PageInHand(f_.driver()));
  EXPECT_EQ(f_.driver().SessionState(), kSessionStarted);
  HRESULT last = E_FAIL;
  EXPECT_EQ(f_.ReadImage(0, 4096, &last).size(), 60000u);
  EXPECT_EQ(last, S_OK);
  EXPECT_FALSE(DriverTestAccess::PageInHand(f_.driver()));
  EXPECT_EQ(f_.driver().SessionState(), kSessionStarted);  // the stopped sheet was not delivered
}

TEST_F(Pages, AJpegThatDoesNotDecodeFailsThePage) {
  // Of the scanner's first 64 KB only the start-of-image marker arrives: what comes is no image.
  Start({Decoded(5, 300)});
  Fault lost = ReadFault(FaultKind::ShortData, 0x00);
  lost.length = 2;
  f_.scanner().AddFault(lost);
  Bytes piece;
  EXPECT_EQ(f_.Piece(0, 4096, &piece), E_UNEXPECTED);
  EXPECT_TRUE(piece.empty());
}

TEST_F(Pages, GroupFourPagesDecodeToTheRawRows) {
  struct Case {
    BYTE cropping;
    uint32_t width;  // delivered: the padded rows, or the page's own width by the line-width rule
  };
  for (const Case& c : {Case{0x00, 864}, Case{0x10, 850}}) {
    f_.scanner().LoadSheets(1);
    f_.scanner().ClearCommands();
    WindowSpec w = Group4();
    w.cropping = c.cropping;
    Start({w});
    HRESULT last = E_FAIL;
    const Bytes strip = f_.ReadImage(0, 65536, &last);
    EXPECT_EQ(last, S_OK);
    const Escape::ImageHeaderBlock header = f_.Header();
    const uint16_t width = header.pixelsPerLine, lines = header.lines;
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(lines, 1100);
    const ScannerPage page = PageFromScanner(f_.Commands(), 0, header.word19);
    ASSERT_EQ(page.Be16(21), 864);
    ASSERT_EQ(page.Be16(25), 850);
    // Text-like pages compress well.
    EXPECT_LT(strip.size(), page.data.size() / 4);
    ExpectRowsEqual(DecodeG4(strip, width, lines, Folder() / "page.tif"), page.data, width, lines);
  }
}

TEST_F(Pages, LinesComeFromTheYResolution) {
  // 100 by 200 dpi: the page has twice as many lines as it has pixels per inch across.
  WindowSpec w = Group4();
  w.length = 6000;  // 5 inches
  w.yres = 200;
  Start({w});
  const Bytes strip = f_.ReadImage(0);
  const Escape::ImageHeaderBlock header = f_.Header();
  const uint16_t width = header.pixelsPerLine, lines = header.lines;
  EXPECT_EQ(lines, 1000);
  const ScannerPage page = PageFromScanner(f_.Commands(), 0);
  EXPECT_EQ(page.Be16(23), 1000);
  ExpectRowsEqual(DecodeG4(strip, width, lines, Folder() / "page.tif"), page.data, width, lines);
}

TEST_F(Pages, ATurnedWindowTakesEachPaperAxisAtItsResolution) {
  // 3 inches across the paper at 200 dpi and 1 inch down it at 400 dpi, turned a quarter: rows of
  // 1 x 400 = 400 pixels (416 with their padding to 32-bit words), 3 x 200 = 600 of them.
  WindowSpec w = Group4();
  w.width = 3600;
  w.length = 1200;
  w.xres = 200;
  w.yres = 400;
  w.deskewRotation = 0x01;
  Start({w});
  HRESULT last = E_FAIL;
  const Bytes strip = f_.ReadImage(0, 65536, &last);
  EXPECT_EQ(last, S_OK);
  const Escape::ImageHeaderBlock header = f_.Header();
  const uint16_t width = header.pixelsPerLine, lines = header.lines;
  EXPECT_EQ(width, 416);
  EXPECT_EQ(lines, 600);
  const ScannerPage page = PageFromScanner(f_.Commands(), 0);
  EXPECT_EQ(page.Be16(25), 400);
  EXPECT_EQ(page.Be16(23), 600);
  ASSERT_EQ(page.data.size(), 416u / 8 * 600);
  ExpectRowsEqual(DecodeG4(strip, width, lines, Folder() / "page.tif"), page.data, width, lines);
}

struct PaddingCase {
  BYTE reverse;  // window byte 29
  BYTE documentFlags;
  uint8_t fill;
};

class Padding : public Pages, public ::testing::WithParamInterface<PaddingCase> {};

TEST_P(Padding, FillsTheLinesAShortPageLacks) {
  const PaddingCase& c = GetParam();
  WindowSpec w = Group4();
  w.reverse = c.reverse;
  w.documentFlags = c.documentFlags;
  Start({w});
  // The first READ of the page delivers 1000 of its 65536 bytes: the page comes 64536 bytes short.
  Fault lost = ReadFault(FaultKind::ShortData, 0x00);
  lost.length = 1000;
  f_.scanner().AddFault(lost);
  const Bytes strip = f_.ReadImage(0);
  const Escape::ImageHeaderBlock header = f_.Header();
  const uint16_t width = header.pixelsPerLine, lines = header.lines;
  ASSERT_EQ(width, 864);
  ASSERT_EQ(lines, 1100);
  const Bytes rows = DecodeG4(strip, width, lines, Folder() / "page.tif");
  const size_t rowBytes = 108, stride = 108;
  const size_t firstPadded = (stride * 1100 - 64536 + stride - 1) / stride;
  for (size_t y = firstPadded; y < lines; ++y)
    for (size_t x = 0; x < rowBytes; ++x) ASSERT_EQ(rows[y * rowBytes + x], c.fill) << "row " << y;
}

INSTANTIATE_TEST_SUITE_P(ReverseImageRule, Padding,
                         ::testing::Values(PaddingCase{0x00, 0, 0xFF}, PaddingCase{0x80, 0, 0x00},
                                           PaddingCase{0x00, 1, 0x00}, PaddingCase{0x80, 1, 0xFF}),
                         [](const auto& i) {
                           return std::string(i.param.reverse ? "reversed" : "plain") + "_flags" +
                                  std::to_string(i.param.documentFlags);
                         });

struct LyingCase {
  const char* name;
  uint16_t pixels, lines;
};

class LyingHeaders : public Pages, public ::testing::WithParamInterface<LyingCase> {};

TEST_P(LyingHeaders, NeverLeadPastThePage) {
  // The window takes its line count from the header, which claims another geometry than the
  // rows the scanner sent: the page is cut or padded to what the header says, no further.
  const LyingCase& c = GetParam();
  WindowSpec w = Group4();
  w.cropping = 0x40;
  Start({w});
  Fault lie = ReadFault(FaultKind::LyingHeader, 0x01);
  lie.headerPixels = c.pixels;
  lie.headerLines = c.lines;
  f_.scanner().AddFault(lie);
  HRESULT last = E_FAIL;
  const Bytes strip = f_.ReadImage(0, 65536, &last);
  EXPECT_EQ(last, S_OK);
  const Escape::ImageHeaderBlock header = f_.Header();
  const uint16_t width = header.pixelsPerLine, lines = header.lines;
  EXPECT_EQ(width, c.pixels);
  EXPECT_EQ(lines, c.lines);
  const Bytes rows = DecodeG4(strip, width, lines, Folder() / "page.tif");
  EXPECT_EQ(rows.size(), size_t{(c.pixels + 7u) / 8} * c.lines);
}

INSTANTIATE_TEST_SUITE_P(Claims, LyingHeaders,
                         ::testing::Values(LyingCase{"narrow_and_short", 300, 7}, LyingCase{"wide_and_short", 5000, 7},
                                           LyingCase{"wide_and_long", 5000, 3000}, LyingCase{"one_pixel", 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pages, AHeaderOfNoPixelsFailsTheEncoding) {
  Start({Group4()});
  Fault lie = ReadFault(FaultKind::LyingHeader, 0x01);
  lie.headerPixels = 0;
  lie.headerLines = 0;
  f_.scanner().AddFault(lie);
  Bytes piece;
  EXPECT_EQ(f_.Piece(0, 4096, &piece), E_OUTOFMEMORY);
  EXPECT_TRUE(piece.empty());
  EXPECT_EQ(f_.driver().SessionState(), kSessionPageDue);
}

TEST_F(Pages, APageWhoseHeaderCannotBeReadIsDropped) {
  Start({Group4()});
  Fault f = ReadFault(FaultKind::CheckCondition, 0x01);
  f.sense = emulator::sense::InvalidSequence();
  f_.scanner().AddFault(f);
  Bytes piece;
  // The header's failure, not a success with no data.
  EXPECT_EQ(f_.Piece(0, 4096, &piece), DriverStatus::kInvalidCommand);
  EXPECT_TRUE(piece.empty());
  EXPECT_EQ(f_.driver().SessionState(), kSessionPageDue);
}

TEST_F(Pages, StreamedBilevelPagesSwitchToGroupFour) {
  // The client asked for group 4 in byte 31 and byte 75 bit 7 of a raw window.
  WindowSpec w = Group4();
  w.compression = 0;
  w.client31 = 3;
  w.colourDetection = 0x80;
  Start({w});
  Bytes first;
  ASSERT_EQ(f_.Piece(0, 256, &first), S_OK);
  ASSERT_EQ(first.size(), 256u);
  const Bytes rest = f_.ReadImage(0, 256);
  Bytes strip = first;
  strip.insert(strip.end(), rest.begin(), rest.end());
  const Escape::ImageHeaderBlock header = f_.Header();
  const uint16_t width = header.pixelsPerLine, lines = header.lines;
  const ScannerPage page = PageFromScanner(f_.Commands(), 0);
  EXPECT_LT(strip.size(), page.data.size() / 4);
  ExpectRowsEqual(DecodeG4(strip, width, lines, Folder() / "page.tif"), page.data, width, lines);
}

TEST_F(Pages, BilevelDataWhereJpegWasDueIsPassedOnRaw) {
  // A bilevel window that the scanner was asked to compress (a settings block made without the
  // escape's compression rule) sends raw rows: they are delivered as they are.
  ASSERT_EQ(f_.SetSettings(SettingsBlock(1, {Group4()})), S_OK);
  auto* block = const_cast<BYTE*>(DriverTestAccess::Settings(f_.driver()).Data());
  auto& window = *reinterpret_cast<Escape::ScanWindowRecord*>(block + Escape::kSettingsHeadSize);
  window.requestedCompression = 0;
  window.compression = 0x81;
  ASSERT_EQ(PageFormOf(window), PageForm::Jpeg);
  ASSERT_EQ(f_.Scan(0), S_OK);
  const Bytes raw = f_.ReadImage(0);
  const ScannerPage page = PageFromScanner(f_.Commands(), 0);
  EXPECT_EQ(raw, page.data);
}

TEST_F(Pages, OutOfMemoryFailsThePageAndTheNextRequestReadsItAgain) {
  const auto before = win32::GetHeapCounters().globalBlocks;
  Start({Group4()});
  win32::FailNextAllocations(1);
  Bytes piece;
  EXPECT_EQ(f_.Piece(0, 4096, &piece), E_OUTOFMEMORY);
  EXPECT_TRUE(piece.empty());
  HRESULT last = E_FAIL;
  EXPECT_FALSE(f_.ReadImage(0, 65536, &last).empty());
  EXPECT_EQ(last, S_OK);
  EXPECT_EQ(f_.driver().SessionState(), kSessionIdle);
  EXPECT_EQ(win32::GetHeapCounters().globalBlocks, before);
}

TEST_F(Pages, EncodeG4RefusesRowsItDoesNotHave) {
  Bytes bits(8 * 10, 0x0F);
  HGLOBAL out = nullptr;
  DWORD count = 0;
  EXPECT_EQ(f_.driver().EncodeG4(bits.data(), 79, 64, 10, &out, &count), E_INVALIDARG);
  EXPECT_EQ(f_.driver().EncodeG4(bits.data(), 80, 0, 10, &out, &count), E_INVALIDARG);
  EXPECT_EQ(f_.driver().EncodeG4(bits.data(), 80, 64, 0, &out, &count), E_INVALIDARG);
  EXPECT_EQ(out, nullptr);
  ASSERT_EQ(f_.driver().EncodeG4(bits.data(), 80, 64, 10, &out, &count), S_OK);
  Bytes strip(count);
  std::memcpy(strip.data(), GlobalLock(out), count);
  GlobalUnlock(out);
  GlobalFree(out);
  ExpectRowsEqual(DecodeG4(strip, 64, 10, Folder() / "bits.tif"), bits, 64, 10);
}

}  // namespace

namespace {

TEST(LastPiece, TheResidueIsClampedAndNeverBeatsTheBytesReceived) {
  struct Case {
    bool valid;
    int32_t residue;
    DWORD asked, received, bytes;
  };
  const Case cases[] = {
      {true, 100, 1000, 900, 900},     // as it should be
      {true, 100, 1000, 1000, 900},    // the residue says less came than moved
      {true, 0, 1000, 400, 400},       // the device claims more than it moved
      {true, 5000, 1000, 0, 0},        // a residue beyond the request
      {true, -5, 1000, 1000, 1000},    // a negative residue
      {false, 300, 1000, 640, 640},    // no valid residue: what came
  };
  for (const Case& c : cases) {
    BYTE sense[kSenseSize] = {};
    sense[0] = c.valid ? 0xF0 : 0x70;
    sense[2] = 0x40;
    std::memcpy(sense + 3, &c.residue, 4);  // host order, as REQUEST SENSE leaves it
    EXPECT_EQ(BytesOfLastPiece(c.asked, c.received, sense), c.bytes) << c.residue << " " << c.received;
  }
}

}  // namespace
