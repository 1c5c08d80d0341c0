// The scanner's job commands and pages: windows, sheets from the feeder, image data ended by
// end of medium, headers, JPEG pages, colour profiles, device strings, status flags and the
// settings the host sends.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "emulator/scanner.h"
#include "testsupport/tools.h"

namespace emulator {
namespace {

void Be16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}
void Be32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
uint16_t Be16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] << 8 | b[at + 1]); }
uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

struct WindowSpec {
  uint8_t number = 0;
  uint16_t dpi = 100;
  uint32_t width = 1200, length = 1200;  // 1 by 1 inch
  uint8_t composition = 0;
  uint8_t compression = 0;
  uint8_t byte60 = 0, byte61 = 0;
  bool reverse = false;
  uint8_t bits = 0;  // byte 26; 0 takes the usual depth of the composition
  uint16_t ydpi = 0;  // 0: the same as dpi
};

std::vector<uint8_t> Window(const WindowSpec& w) {
  std::vector<uint8_t> b(136, 0);
  b[0] = w.number;
  Be16(b, 2, w.dpi);
  Be16(b, 4, w.ydpi ? w.ydpi : w.dpi);
  Be32(b, 14, w.width);
  Be32(b, 18, w.length);
  b[25] = w.composition;
  b[26] = w.bits ? w.bits : w.composition == 0 ? 1 : w.composition == 2 ? 8 : 24;
  b[29] = w.reverse ? 0x80 : 0;
  b[32] = w.compression;
  b[33] = w.compression ? 7 : 0;
  b[60] = w.byte60;
  b[61] = w.byte61;
  return b;
}

class Host {
 public:
  explicit Host(ScannerConfig config = {}) : scanner(config) {}
  Reply Run(std::vector<uint8_t> cdb, std::vector<uint8_t> out = {}) { return scanner.Execute(Transport::Scsi, cdb, out); }
  uint8_t ModeSelect(uint8_t control) { return Run({0x15, 0x10, 0, 0, 9, 0}, {0, 0, 0, 0, 0x27, 3, 0, control, 0}).status; }
  uint8_t SetWindows(const std::vector<WindowSpec>& windows) {
    std::vector<uint8_t> data(8, 0);
    data[7] = 136;
    for (const auto& w : windows) {
      auto b = Window(w);
      data.insert(data.end(), b.begin(), b.end());
    }
    uint32_t n = static_cast<uint32_t>(data.size());
    return Run({0x24, 0, 0, 0, 0, 0, static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                static_cast<uint8_t>(n), 0},
               data)
        .status;
  }
  uint8_t Scan(std::vector<uint8_t> list) {
    return Run({0x1B, 0, 0, 0, static_cast<uint8_t>(list.size()), 0}, list).status;
  }
  Reply Read(uint8_t type, uint8_t qualifier, uint32_t length, uint8_t byte4 = 0) {
    return Run({0x28, 0, type, 0, byte4, qualifier, static_cast<uint8_t>(length >> 16),
                static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), 0});
  }
  // Reads a whole page in pieces; the last piece ends with end of medium.
  std::vector<uint8_t> ReadPage(uint8_t window, uint32_t piece = 65536, int* pieces = nullptr) {
    std::vector<uint8_t> page;
    for (int i = 0; i < 10000; ++i) {
      Reply r = Read(0x00, window, piece);
      page.insert(page.end(), r.data.begin(), r.data.end());
      if (pieces) *pieces = i + 1;
      if (r.status == kStatusCheckCondition) {
        Sense s = scanner.PendingSense();
        EXPECT_TRUE(s.endOfMedium && s.valid);
        EXPECT_EQ(s.information, piece - r.data.size());
        return page;
      }
      EXPECT_EQ(r.status, kStatusGood);
    }
    ADD_FAILURE() << "page never ended";
    return page;
  }
  Scanner scanner;
};

TEST(Job, SheetsComeFromTheFeederUntilItIsEmpty) {
  ScannerConfig c;
  c.sheets = 2;
  Host h(c);
  EXPECT_EQ(h.ModeSelect(0x20), kStatusGood);
  EXPECT_EQ(h.ModeSelect(0x80), kStatusGood);
  EXPECT_EQ(h.ModeSelect(0x40), kStatusGood);
  // Windows over the sheet label "<sheet>F" / "<sheet>B", 3 by 2 inches.
  ASSERT_EQ(h.SetWindows({{0x00, 100, 3600, 2400}, {0x40, 100, 3600, 2400}}), kStatusGood);
  EXPECT_EQ(h.Run({0x31, 1, 0, 0, 0, 0, 0, 0, 0, 0}).status, kStatusGood);
  EXPECT_EQ(h.scanner.SheetsInFeeder(), 1u);
  for (int sheet = 1; sheet <= 2; ++sheet) {
    ASSERT_EQ(h.Scan({0x00, 0x40}), kStatusGood) << sheet;
    auto front = h.ReadPage(0x00);
    auto back = h.ReadPage(0x40);
    EXPECT_EQ(front.size(), 40u * 200);  // 300 pixels in rows of 320 bits, 200 lines
    EXPECT_NE(front, back);
    EXPECT_EQ(Be32(h.Read(0x01, 0x00, 241).data, 63), static_cast<uint32_t>(sheet));
  }
  // After the last sheet of a job: end of job.
  EXPECT_EQ(h.Scan({0x00, 0x40}), kStatusCheckCondition);
  EXPECT_EQ(h.scanner.PendingSense(), sense::EndOfJob());
  // A new job with an empty feeder: paper empty.
  h.ModeSelect(0x80);
  h.ModeSelect(0x00);
  EXPECT_EQ(h.Run({0x31, 1, 0, 0, 0, 0, 0, 0, 0, 0}).status, kStatusCheckCondition);
  EXPECT_EQ(h.scanner.PendingSense(), sense::PaperEmpty());
  h.scanner.LoadSheets(1);
  EXPECT_EQ(h.Run({0x31, 1, 0, 0, 0, 0, 0, 0, 0, 0}).status, kStatusGood);
}

TEST(Job, CommandsOutOfOrderOrWithBadParametersAreRefused) {
  ScannerConfig c;
  c.duplex = false;
  Host h(c);
  EXPECT_EQ(h.Scan({0x00}), kStatusCheckCondition);  // no windows yet
  EXPECT_EQ(h.scanner.PendingSense(), sense::InvalidSequence());
  EXPECT_EQ(h.Read(0x00, 0x00, 100).status, kStatusCheckCondition);
  struct {
    const char* name;
    WindowSpec w;
  } bad[] = {{"back on simplex", {0x40}},
             {"resolution", {0, 20}},
             {"too wide", {0, 100, 14701}},
             {"composition", {0, 100, 1200, 1200, 3}},
             {"compression", {0, 100, 1200, 1200, 2, 0x03}}};
  for (const auto& b : bad) {
    EXPECT_EQ(h.SetWindows({b.w}), kStatusCheckCondition) << b.name;
    EXPECT_EQ(h.scanner.PendingSense(), sense::InvalidParameter()) << b.name;
  }
  EXPECT_EQ(h.SetWindows({{0}, {0}}), kStatusCheckCondition);  // the same window twice
  ASSERT_EQ(h.SetWindows({{0}}), kStatusGood);
  EXPECT_EQ(h.Scan({0x01}), kStatusCheckCondition);  // a window never set
  EXPECT_EQ(h.Run({0x15, 0x10, 0, 0, 9, 0}, {0, 0, 0, 0, 0x26, 3, 0, 0x40, 0}).status, kStatusCheckCondition);
}

TEST(Pages, PieceBoundaryAtTheEndGivesAnEmptyLastPiece) {
  Host h;
  ASSERT_EQ(h.SetWindows({{0, 100, 1200, 1200, 2}}), kStatusGood);  // 100 x 100 gray: 10000 bytes
  ASSERT_EQ(h.Scan({0}), kStatusGood);
  int pieces = 0;
  EXPECT_EQ(h.ReadPage(0, 5000, &pieces).size(), 10000u);
  EXPECT_EQ(pieces, 3);
}

TEST(Pages, HeaderCarriesTheGeometryBigEndian) {
  Host h;
  ASSERT_EQ(h.SetWindows({{0x00, 200, 2400, 1800, 0}}), kStatusGood);
  ASSERT_EQ(h.Scan({0}), kStatusGood);
  auto header = h.Read(0x01, 0x00, 241).data;
  ASSERT_EQ(header.size(), 241u);
  EXPECT_EQ(std::string(header.begin(), header.begin() + 4), "QXNI");
  EXPECT_EQ(Be16(header, 21), 416);  // 400 pixels in rows of 32-bit words
  EXPECT_EQ(Be16(header, 25), 400);
  EXPECT_EQ(Be16(header, 23), 300);
  EXPECT_EQ(Be16(header, 27), 300);
  EXPECT_EQ(Be16(header, 29), 200);
  EXPECT_EQ(Be16(header, 31), 200);
  EXPECT_EQ(header[41], 1);
  EXPECT_EQ(header[42], 1);
  EXPECT_EQ(h.ReadPage(0x00).size(), 416u / 8 * 300);
  // The wrong-header fault takes the signature away.
  Fault f;
  f.kind = FaultKind::WrongHeader;
  h.scanner.AddFault(f);
  auto wrong = h.Read(0x01, 0x00, 241).data;
  EXPECT_NE(std::string(wrong.begin(), wrong.begin() + 4), "QXNI");
  auto right = h.Read(0x01, 0x00, 241).data;
  EXPECT_EQ(std::string(right.begin(), right.begin() + 4), "QXNI");
  // The lying-header fault changes the geometry the header claims, not the page.
  Fault lie;
  lie.kind = FaultKind::LyingHeader;
  lie.dataType = 0x01;
  lie.headerPixels = 5000;
  lie.headerLines = 7;
  h.scanner.AddFault(lie);
  auto lying = h.Read(0x01, 0x00, 241).data;
  EXPECT_EQ(std::string(lying.begin(), lying.begin() + 4), "QXNI");
  EXPECT_EQ(Be16(lying, 21), 5000);
  EXPECT_EQ(Be16(lying, 25), 5000);
  EXPECT_EQ(Be16(lying, 23), 7);
  EXPECT_EQ(Be16(lying, 27), 7);
  EXPECT_EQ(Be32(lying, 55), 416u / 8 * 300);
}

TEST(Pages, TheSameSheetScannedAgainGivesTheSameBytes) {
  // Two scanners with the same documents: the second draws nothing new, the bytes are the same,
  // and the headers still count their own pages.
  std::vector<uint8_t> pages[2];
  std::vector<uint8_t> headers[2];
  for (int i = 0; i < 2; ++i) {
    Host h;
    ASSERT_EQ(h.SetWindows({{0, 150, 2400, 2400, 5, 0x81}}), kStatusGood);
    ASSERT_EQ(h.Scan({0}), kStatusGood);
    headers[i] = h.Read(0x01, 0x00, 241).data;
    pages[i] = h.ReadPage(0x00);
  }
  EXPECT_EQ(pages[0], pages[1]);
  EXPECT_EQ(headers[0], headers[1]);
  // Another sheet of the same scanner is another page.
  Host h;
  ASSERT_EQ(h.SetWindows({{0, 150, 2400, 2400, 5, 0x81}}), kStatusGood);
  ASSERT_EQ(h.Scan({0}), kStatusGood);
  h.ReadPage(0x00);
  ASSERT_EQ(h.Scan({0}), kStatusGood);
  EXPECT_NE(h.ReadPage(0x00), pages[0]);
}

// A scanner whose sheets all show one document: every sheet gives the first sheet's bytes, even
// a page too large for the cache of pages that differ, while the headers count the sheets.
TEST(Pages, OneDocumentOnEverySheetGivesTheSameBytes) {
  ScannerConfig config;
  config.sameDocument = true;
  Host h(config);
  // Colour at 300 dpi, 8.5 by 4 inches: 9 MB, more than the cache keeps of a page that differs.
  ASSERT_EQ(h.SetWindows({{0, 300, 10200, 4800, 5, 0}}), kStatusGood);
  std::vector<uint8_t> headers[2];
  std::shared_ptr<const std::vector<uint8_t>> drawn[2];
  const std::vector<uint8_t> cdb = {0x28, 0, 0x00, 0, 0, 0x00, 0x00, 0x10, 0x00, 0};  // 4096 bytes of the page
  for (int sheet = 0; sheet < 2; ++sheet) {
    ASSERT_EQ(h.Scan({0}), kStatusGood);
    headers[sheet] = h.Read(0x01, 0x00, 241).data;
    drawn[sheet] = h.scanner.Execute(Transport::Scsi, cdb, {}, 4096, true).page;
    h.ReadPage(0x00);
  }
  ASSERT_NE(drawn[0], nullptr);
  EXPECT_EQ(drawn[0]->size(), size_t{7652} * 1200) << "2550 colour pixels a row, padded to whole 32-bit words";
  EXPECT_EQ(drawn[0], drawn[1]) << "the second sheet is the page drawn for the first";
  EXPECT_EQ(Be16(headers[0], 19) + 1, Be16(headers[1], 19)) << "the second sheet is counted";
}

TEST(Pages, SharedImageDataIsTheSameBytesAndBoundsAsACopy) {
  // The ports take image data as a stretch of the drawn page; the host's limit and a short-data
  // fault cut it as they cut a copy, and the record counts what was handed out.
  Fault shortData;
  shortData.kind = FaultKind::ShortData;
  shortData.opcode = 0x28;
  shortData.dataType = 0x00;
  shortData.skip = 1;
  shortData.length = 700;
  std::vector<uint8_t> pieces[2];
  std::vector<uint32_t> sizes[2];
  for (int shared = 0; shared < 2; ++shared) {
    Host h;
    h.scanner.AddFault(shortData);
    ASSERT_EQ(h.SetWindows({{0, 100, 1200, 1200, 2}}), kStatusGood);  // 10000 bytes
    ASSERT_EQ(h.Scan({0}), kStatusGood);
    const std::vector<uint8_t> cdb = {0x28, 0, 0x00, 0, 0, 0x00, 0x00, 0x10, 0x00, 0};  // 4096 bytes asked
    for (uint32_t limit : {4096u, 1000u, 4096u, 4096u, 4096u}) {
      Reply r = h.scanner.Execute(Transport::Scsi, cdb, {}, limit, shared != 0);
      if (!shared) {
        EXPECT_EQ(r.page, nullptr);
      } else if (!r.In().empty()) {
        EXPECT_NE(r.page, nullptr);
      }
      pieces[shared].insert(pieces[shared].end(), r.In().begin(), r.In().end());
      sizes[shared].push_back(static_cast<uint32_t>(r.In().size()));
      EXPECT_EQ(h.scanner.Commands().back().dataIn, r.In().size());
    }
  }
  EXPECT_EQ(sizes[0], (std::vector<uint32_t>{4096, 700, 1808, 0, 0}));
  EXPECT_EQ(sizes[1], sizes[0]);
  EXPECT_EQ(pieces[1], pieces[0]);
}

TEST(Pages, LengthFromPaperAndTurnedWindows) {
  ScannerConfig c;
  c.paperLength = 1200 * 5;
  Host h(c);
  ASSERT_EQ(h.SetWindows({{0, 100, 2400, 9600, 2, 0, 0x40}, {1, 100, 2400, 1200, 2, 0, 0, 0x01}}), kStatusGood);
  ASSERT_EQ(h.Scan({0, 1}), kStatusGood);
  auto h0 = h.Read(0x01, 0, 241).data;
  EXPECT_EQ(Be16(h0, 23), 500);  // the paper ended at 5 inches
  auto h1 = h.Read(0x01, 1, 241).data;
  EXPECT_EQ(Be16(h1, 21), 100);  // turned: 1 inch across
  EXPECT_EQ(Be16(h1, 23), 200);
}

TEST(Pages, ATurnedWindowKeepsEachPaperAxisAtItsOwnResolution) {
  // 3 inches across at 200 dpi, 9 inches down at 400 dpi, sent turned a quarter: rows run down
  // the paper, 9 x 400 = 3600 pixels each, and the page has 3 x 200 = 600 of them.
  Host h;
  WindowSpec w{0, 200, 3600, 10800, 5};
  w.ydpi = 400;
  w.byte61 = 0x01;
  ASSERT_EQ(h.SetWindows({w}), kStatusGood);
  ASSERT_EQ(h.Scan({0}), kStatusGood);
  const std::vector<uint8_t> rgb = h.ReadPage(0);
  const auto header = h.Read(0x01, 0, 241).data;
  EXPECT_EQ(Be16(header, 21), 3600);
  EXPECT_EQ(Be16(header, 23), 600);
  EXPECT_EQ(Be16(header, 29), 400) << "the image's horizontal resolution is the paper's Y";
  EXPECT_EQ(Be16(header, 31), 200);
  ASSERT_EQ(rgb.size(), 3600u * 600 * 3);
  // The red patch: its centre across the paper is the row, down the paper the pixel.
  const ColourPatch& red = ColourPatches()[0];
  const size_t row = red.centreX() * 200 / 1200, pixel = red.centreY() * 400 / 1200;
  const uint8_t* p = &rgb[(row * 3600 + pixel) * 3];
  EXPECT_EQ(p[0], red.r);
  EXPECT_EQ(p[1], red.g);
  EXPECT_EQ(p[2], red.b);
}

TEST(Pages, ThePageShowsSheetAndSideAndTheSeedDecides) {
  auto scanOnce = [](uint32_t seed) {
    ScannerConfig c;
    c.seed = seed;
    Host h(c);
    EXPECT_EQ(h.SetWindows({{0, 100, 10200, 13200, 2}, {0x40, 100, 10200, 13200, 2}}), kStatusGood);
    EXPECT_EQ(h.Scan({0, 0x40}), kStatusGood);
    return std::make_pair(h.ReadPage(0), h.ReadPage(0x40));
  };
  auto [front, back] = scanOnce(1);
  ASSERT_EQ(front.size(), 852u * 1100) << "850 grey pixels a row, padded to whole 32-bit words";
  // The label "1F" / "1B" sits at 0.6 inch in dots of 0.15 inch: the '1' is ink on both sides ...
  auto at = [](const std::vector<uint8_t>& p, int x, int y) { return p[size_t(y) * 852 + x]; };
  EXPECT_LT(at(front, 97, 62), 64);  // the '1' stem
  EXPECT_LT(at(back, 97, 62), 64);
  EXPECT_GT(at(front, 5, 5), 200);  // paper
  // ... and the side letter differs: the 'F' has no lower right stroke, the 'B' has.
  EXPECT_GT(at(front, 217, 142), 200);
  EXPECT_LT(at(back, 217, 142), 64);
  EXPECT_EQ(scanOnce(1).first, front);
  EXPECT_NE(scanOnce(2).first, front);
}

TEST(Pages, JpegPageDecodesToTheHeadersSize) {
  Host h;
  ASSERT_EQ(h.SetWindows({{0, 150, 3000, 2400, 5, 0x81}}), kStatusGood);
  ASSERT_EQ(h.Scan({0}), kStatusGood);
  auto header = h.Read(0x01, 0, 241).data;
  auto jpeg = h.ReadPage(0);
  ASSERT_GT(jpeg.size(), 100u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  EXPECT_EQ(header[42], 3);
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("pelmo_jpeg_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  { std::ofstream(dir / "page.jpg", std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()); }
  ASSERT_EQ(pelmo::test::RunCommand("djpeg -pnm -outfile " + pelmo::test::ShellQuote((dir / "page.pnm").string()) +
                                    " " + pelmo::test::ShellQuote((dir / "page.jpg").string()))
                .status,
            0);
  std::ifstream pnm(dir / "page.pnm");
  std::string magic;
  int width = 0, height = 0;
  pnm >> magic >> width >> height;
  EXPECT_EQ(magic, "P6");
  EXPECT_EQ(width, Be16(header, 21));
  EXPECT_EQ(height, Be16(header, 23));
  EXPECT_EQ(width, 375);
  EXPECT_EQ(height, 300);
  std::filesystem::remove_all(dir);
}

TEST(Pages, ColourWindowsGiveBitsPerSampleOrPerPixel) {
  for (uint8_t bits : {8, 24}) {
    Host h;
    WindowSpec w{0, 100, 1200, 1200, 5};
    w.bits = bits;
    ASSERT_EQ(h.SetWindows({w}), kStatusGood) << int{bits};
    ASSERT_EQ(h.Scan({0}), kStatusGood);
    EXPECT_EQ(h.ReadPage(0).size(), 100u * 100 * 3) << int{bits};
  }
  for (uint8_t bits : {1, 16}) {
    Host h;
    WindowSpec w{0, 100, 1200, 1200, 5};
    w.bits = bits;
    EXPECT_EQ(h.SetWindows({w}), kStatusCheckCondition) << int{bits};
  }
}

// The reverse-image bit inverts black-and-white data only; grey and colour samples ignore it.
TEST(Pages, ReverseImageActsOnBilevelDataOnly) {
  struct Case {
    uint8_t composition;
    bool inverted;
  };
  for (const Case& c : {Case{0, true}, Case{2, false}, Case{5, false}}) {
    auto scan = [&](bool reverse) {
      Host h;
      WindowSpec w{0, 100, 1200, 1200, c.composition};
      w.reverse = reverse;
      EXPECT_EQ(h.SetWindows({w}), kStatusGood);
      EXPECT_EQ(h.Scan({0}), kStatusGood);
      return h.ReadPage(0);
    };
    const std::vector<uint8_t> plain = scan(false), reversed = scan(true);
    ASSERT_EQ(plain.size(), reversed.size());
    ASSERT_FALSE(plain.empty());
    if (!c.inverted) {
      EXPECT_EQ(plain, reversed) << int{c.composition};
      continue;
    }
    for (size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(plain[i] ^ reversed[i], 0xFF) << "byte " << i;
  }
}

TEST(Pages, BilevelWindowAskingForJpegGetsRawBits) {
  Host h;
  ASSERT_EQ(h.SetWindows({{0, 100, 1200, 1200, 0, 0x81}}), kStatusGood);
  ASSERT_EQ(h.Scan({0}), kStatusGood);
  EXPECT_EQ(h.Read(0x01, 0, 241).data[41], 1);
  EXPECT_EQ(h.ReadPage(0).size(), 16u * 100);
}

TEST(Pages, PageFaultHitsTheGivenPage) {
  ScannerConfig c;
  c.sheets = 2;
  Host h(c);
  Fault jam;
  jam.kind = FaultKind::CheckCondition;
  jam.page = 3;
  jam.sense = sense::PaperJam();
  h.scanner.AddFault(jam);
  ASSERT_EQ(h.SetWindows({{0x00}, {0x40}}), kStatusGood);
  ASSERT_EQ(h.Scan({0, 0x40}), kStatusGood);
  h.ReadPage(0);
  h.ReadPage(0x40);
  ASSERT_EQ(h.Scan({0, 0x40}), kStatusGood);
  EXPECT_EQ(h.Read(0x00, 0x00, 100).status, kStatusCheckCondition);
  EXPECT_EQ(h.scanner.PendingSense(), sense::PaperJam());
}

TEST(Profile, ProbeThenPiecesEndedByResidue) {
  ScannerConfig c;
  c.frontProfileSize = 20000;
  c.backProfileSize = 8184;
  Host h(c);
  EXPECT_EQ(h.Read(0xAF, 0, 8192, 0x00).status, kStatusCheckCondition);  // pieces before a probe
  Reply probe = h.Read(0xAF, 0, 8, 0x40);
  ASSERT_EQ(probe.status, kStatusGood);
  EXPECT_EQ(Be32(probe.data, 0), 20000u);
  std::vector<uint8_t> profile;
  std::vector<uint32_t> sizes;
  for (int i = 0; i < 5; ++i) {
    Reply r = h.Read(0xAF, 0, 8192, 0x00);
    sizes.push_back(static_cast<uint32_t>(r.data.size()));
    profile.insert(profile.end(), r.data.begin() + 8, r.data.end());
    if (r.status == kStatusCheckCondition) {
      EXPECT_EQ(h.scanner.PendingSense().information, 8192 - r.data.size());
      break;
    }
  }
  EXPECT_EQ(sizes, (std::vector<uint32_t>{8192, 8192, 20000 - 2 * 8184 + 8}));
  EXPECT_EQ(profile.size(), 20000u);
  EXPECT_EQ(Be32(profile, 0), 20000u);
  EXPECT_EQ(std::string(profile.begin() + 36, profile.begin() + 40), "acsp");
  // A back profile of exactly one piece: check condition with residue 0 on the first piece.
  ASSERT_EQ(h.Read(0xAF, 0, 8, 0xC0).status, kStatusGood);
  Reply only = h.Read(0xAF, 0, 8192, 0x80);
  EXPECT_EQ(only.status, kStatusCheckCondition);
  EXPECT_EQ(only.data.size(), 8192u);
  EXPECT_EQ(h.scanner.PendingSense().information, 0u);
  EXPECT_TRUE(h.scanner.PendingSense().valid);
}

TEST(Profile, NoProfileRefusesTheProbe) {
  ScannerConfig c;
  c.duplex = false;
  c.frontProfileSize = 0;
  Host h(c);
  EXPECT_EQ(h.Read(0xAF, 0, 8, 0x40).status, kStatusCheckCondition);
  EXPECT_EQ(h.Read(0xAF, 0, 8, 0xC0).status, kStatusCheckCondition);
}

TEST(Reads, DeviceStringsAndStatusFlags) {
  ScannerConfig c;
  c.sheets = 0;
  Host h(c);
  for (uint8_t q = 0; q < 6; ++q) {
    auto d = h.Read(0xAD, q, 255).data;
    EXPECT_EQ(std::string(d.begin(), d.end()), c.deviceStrings[q]);
  }
  EXPECT_EQ(h.Read(0xAD, 6, 255).status, kStatusCheckCondition);
  auto flags = h.Read(0xA4, 1, 32).data;
  ASSERT_EQ(flags.size(), 32u);
  EXPECT_EQ(flags[4] & 0x80, 0);
  EXPECT_EQ(flags[10] & 0x80, 0);
  h.scanner.LoadSheets(3);
  h.scanner.SetAttention(true);
  flags = h.Read(0xA4, 1, 32).data;
  EXPECT_EQ(flags[4] & 0x80, 0x80);
  EXPECT_EQ(flags[10] & 0x80, 0x80);
}

struct SendCase {
  const char* name;
  std::vector<uint8_t> cdb;
  std::vector<uint8_t> data;
  uint8_t status;
};

class Sends : public ::testing::TestWithParam<SendCase> {};

TEST_P(Sends, AreCheckedByTheScanner) {
  Host h;
  EXPECT_EQ(h.Run(GetParam().cdb, GetParam().data).status, GetParam().status);
}

std::vector<uint8_t> Side(uint8_t code) {
  std::vector<uint8_t> b(76, 0);
  b[0] = code;
  return b;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Sends,
    ::testing::Values(
        SendCase{"clock", {0x2A, 0, 0xAE, 0, 0, 1, 0, 0, 7, 0}, {24, 6, 15, 13, 45, 30, 6}, kStatusGood},
        SendCase{"clock_bad_month", {0x2A, 0, 0xAE, 0, 0, 1, 0, 0, 7, 0}, {24, 13, 15, 13, 45, 30, 6},
                 kStatusCheckCondition},
        SendCase{"multifeed", {0x2A, 0, 0xAE, 0, 0, 2, 0, 0, 26, 0},
                 std::vector<uint8_t>{0x06, 0, 0, 3, 0, 1, 0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                 kStatusGood},
        SendCase{"multifeed_count_mismatch", {0x2A, 0, 0xAE, 0, 0, 2, 0, 0, 12, 0},
                 std::vector<uint8_t>{0x06, 0, 0, 3, 0, 1, 0, 0, 0, 0, 0, 100}, kStatusCheckCondition},
        SendCase{"imprinter_front", {0x2A, 0, 0xEC, 0, 1, 0, 0, 0, 0x4C, 0}, Side(1), kStatusGood},
        SendCase{"imprinter_side_mismatch", {0x2A, 0, 0xEC, 0, 1, 0, 0, 0, 0x4C, 0}, Side(4),
                 kStatusCheckCondition},
        SendCase{"imprinter_back_absent", {0x2A, 0, 0xEC, 0, 4, 0, 0, 0, 0x4C, 0}, Side(4), kStatusCheckCondition},
        SendCase{"text", {0x2A, 0, 0xED, 0, 1, 0, 0, 0, 8, 0}, {1, 0, 3, 0, 'A', 'B', 0, 0}, kStatusGood},
        SendCase{"text_empty", {0x2A, 0, 0xED, 0, 1, 0, 0, 0, 5, 0}, {1, 0, 0, 0, 0}, kStatusGood},
        SendCase{"text_length_mismatch", {0x2A, 0, 0xED, 0, 1, 0, 0, 0, 8, 0}, {1, 0, 4, 0, 'A', 'B', 0, 0},
                 kStatusCheckCondition}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace emulator
