// The TIFF writer and the TIFF page transfer: the file layout, every page kind read back through
// libtiff (pixels compared) and checked by tiffinfo and tiffdump without warnings, the resolution
// tags, multi-page files linked at the close, pages that end early, are cancelled or cannot be
// written, and the writer's own checks.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fake_device.h"
#include "pages.h"
#include "win32/root.h"
#include "win32/time.h"

using namespace Corvane;
using pelmo::test::FileBytes;
using pelmo::test::HostPath;
using pelmo::test::PageSpec;
using pelmo::test::RunTool;
using pelmo::test::ScriptPage;
using pelmo::test::Session;
using pelmo::test::TempName;

namespace {

std::vector<std::string> g_libtiffMessages;

void CollectMessage(const char* module, const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof(text), format, args);
  g_libtiffMessages.push_back(std::string(module != nullptr ? module : "") + ": " + text);
}

class Tiff : public ::testing::Test {
 protected:
  void SetUp() override {
    g_libtiffMessages.clear();
    TIFFSetWarningHandler(CollectMessage);
    TIFFSetErrorHandler(CollectMessage);
  }
  // Opens a session for TIFF file transfers of the scripted pages into `name`.
  static void OpenForTiff(Session& s, const std::string& name, TW_UINT16 format = TWFF_TIFF) {
    s.source.script.moreFileFormats = {TWFF_TIFFMULTI};
    s.source.script.moreUnits = true;
    s.GoToState(4);
    s.source.SetIXferMech(TWSX_FILE);
    TW_SETUPFILEXFER setup{};
    std::strncpy(setup.FileName, name.c_str(), sizeof(setup.FileName) - 1);
    setup.Format = format;
    ASSERT_EQ(s.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
  }
  static void Scan(Session& s) {
    ASSERT_EQ(s.EnableDS(true), TWRC_SUCCESS);
    s.source.dialog->PressScan();
    ASSERT_EQ(s.source.GetTwainState(), 6);
  }
  static TW_UINT16 FileTransfer(Session& s) { return s.Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr); }
  // tiffinfo and tiffdump read the file without a warning or an error.
  static void ExpectCleanTools(const std::string& path) {
    const std::string info = RunTool("tiffinfo '" + path + "' 2>&1");
    EXPECT_EQ(info.find("arning"), std::string::npos) << info;
    EXPECT_EQ(info.find("rror"), std::string::npos) << info;
    const std::string dump = RunTool("tiffdump '" + path + "' 2>&1");
    EXPECT_EQ(dump.find("arning"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("rror"), std::string::npos) << dump;
  }
  win32::ScopedSystemRoot root;
  win32::ScopedVirtualClock clock;
};

// One directory as libtiff reads it, with its pixels decoded.
struct Page {
  uint32_t width = 0, length = 0, rowsPerStrip = 0;
  uint16_t bitsPerSample = 0, samples = 0, photometric = 0, compression = 0, planar = 0, unit = 0;
  float xResolution = 0, yResolution = 0;
  uint64_t stripOffset = 0, stripBytes = 0;
  uint16_t subsampleH = 0, subsampleV = 0;
  std::string dateTime, artist, make, model;
  std::vector<BYTE> pixels;  // decoded rows, packed as libtiff returns them (RGB for JPEG)
};

std::vector<Page> ReadTiff(const std::string& path) {
  std::vector<Page> pages;
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (tif == nullptr) {
    ADD_FAILURE() << "libtiff cannot open " << path;
    return pages;
  }
  do {
    Page p;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &p.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &p.length);
    TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &p.rowsPerStrip);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &p.bitsPerSample);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &p.samples);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &p.photometric);
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &p.compression);
    TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &p.planar);
    TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &p.unit);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &p.xResolution);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &p.yResolution);
    uint64_t* offsets = nullptr;
    uint64_t* counts = nullptr;
    if (TIFFGetField(tif, TIFFTAG_STRIPOFFSETS, &offsets) && offsets != nullptr) p.stripOffset = offsets[0];
    if (TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts) && counts != nullptr) p.stripBytes = counts[0];
    char* text = nullptr;
    if (TIFFGetField(tif, TIFFTAG_DATETIME, &text)) p.dateTime = text;
    if (TIFFGetField(tif, TIFFTAG_ARTIST, &text)) p.artist = text;
    if (TIFFGetField(tif, TIFFTAG_MAKE, &text)) p.make = text;
    if (TIFFGetField(tif, TIFFTAG_MODEL, &text)) p.model = text;
    if (p.compression == COMPRESSION_JPEG && p.photometric == PHOTOMETRIC_YCBCR) {
      TIFFGetFieldDefaulted(tif, TIFFTAG_YCBCRSUBSAMPLING, &p.subsampleH, &p.subsampleV);
      TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    const tmsize_t line = TIFFScanlineSize(tif);
    std::vector<BYTE> row(static_cast<size_t>(line));
    for (uint32_t y = 0; y < p.length; ++y) {
      if (TIFFReadScanline(tif, row.data(), y, 0) < 0) {
        ADD_FAILURE() << "row " << y << " unreadable";
        break;
      }
      p.pixels.insert(p.pixels.end(), row.begin(), row.end());
    }
    pages.push_back(p);
  } while (TIFFReadDirectory(tif));
  TIFFClose(tif);
  return pages;
}

uint32_t U32(const std::vector<BYTE>& b, size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24; }
uint16_t U16(const std::vector<BYTE>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// The rows of an uncompressed page as TIFF holds them: byte-aligned rows of the packed width.
std::vector<BYTE> TiffRows(const PageSpec& page, BYTE fill) {
  const size_t rowBytes = (static_cast<size_t>(page.bitsPerPixel) * page.width + 7) / 8;
  std::vector<BYTE> rows;
  for (TW_INT32 y = 0; y < page.length; ++y)
    for (size_t i = 0; i < rowBytes; ++i)
      rows.push_back(static_cast<TW_UINT32>(y) < page.lines
                         ? (i < page.LineLength() ? pelmo::test::PatternByte(y, static_cast<TW_UINT32>(i)) : 0)
                         : fill);
  return rows;
}

TEST_F(Tiff, GreyPageLayout) {
  Session s;
  PageSpec spec{TWPT_GRAY, 8, 100, 50, 50};
  ScriptPage(s.source.script, spec);
  const std::string name = TempName("grey.tif");
  OpenForTiff(s, name);
  Scan(s);
  ASSERT_EQ(FileTransfer(s), TWRC_XFERDONE);
  EXPECT_FALSE(s.source.GetTIFFFile().IsOpen());  // a single page closes its file
  const std::string path = HostPath(name);
  std::vector<BYTE> bytes = FileBytes(path);
  ASSERT_GT(bytes.size(), 5250u);
  EXPECT_EQ(bytes[0], 'I');
  EXPECT_EQ(bytes[1], 'I');
  EXPECT_EQ(U16(bytes, 2), 42);
  EXPECT_EQ(U32(bytes, 4), 5008u);  // the directory right behind the 5000 data bytes
  EXPECT_EQ(std::vector<BYTE>(bytes.begin() + 8, bytes.begin() + 5008), TiffRows(spec, 0xFF));
  ASSERT_EQ(U16(bytes, 5008), 16);
  const uint16_t expectedTags[] = {256, 257, 258, 259, 262, 271, 272, 273, 277, 278, 279, 282, 283, 296, 306, 315};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(U16(bytes, 5010 + 12 * i), expectedTags[i]) << i;
  EXPECT_EQ(U32(bytes, 5010 + 16 * 12), 0u);  // no next directory; 198 bytes in all
  // XResolution: RATIONAL 200/1, the first value out of line, right behind the directory.
  const size_t xEntry = 5010 + 11 * 12;
  EXPECT_EQ(U16(bytes, xEntry + 2), 5);
  EXPECT_EQ(U32(bytes, xEntry + 8), 5206u);
  EXPECT_EQ(U32(bytes, 5206), 200u);
  EXPECT_EQ(U32(bytes, 5210), 1u);
  // Every out-of-line value starts on a word boundary.
  for (int i = 0; i < 16; ++i) {
    const size_t entry = 5010 + 12 * i;
    const uint16_t type = U16(bytes, entry + 2);
    const uint32_t count = U32(bytes, entry + 4);
    const uint32_t size = count * (type == 3 ? 2 : type == 4 ? 4 : type == 5 ? 8 : 1);
    if (size > 4) {
      EXPECT_EQ(U32(bytes, entry + 8) % 2, 0u) << expectedTags[i];
    }
  }

  std::vector<Page> pages = ReadTiff(path);
  ASSERT_EQ(pages.size(), 1u);
  const Page& p = pages[0];
  EXPECT_EQ(p.width, 100u);
  EXPECT_EQ(p.length, 50u);
  EXPECT_EQ(p.rowsPerStrip, 50u);
  EXPECT_EQ(p.bitsPerSample, 8);
  EXPECT_EQ(p.samples, 1);
  EXPECT_EQ(p.photometric, PHOTOMETRIC_MINISBLACK);
  EXPECT_EQ(p.compression, COMPRESSION_NONE);
  EXPECT_EQ(p.unit, RESUNIT_INCH);
  EXPECT_FLOAT_EQ(p.xResolution, 200);
  EXPECT_EQ(p.stripOffset, 8u);
  EXPECT_EQ(p.stripBytes, 5000u);
  EXPECT_EQ(p.artist, "Test Maker Test Scanner");
  EXPECT_EQ(p.make, "Test Maker");
  EXPECT_EQ(p.model, "Test Scanner");
  ASSERT_EQ(p.dateTime.size(), 19u);
  EXPECT_EQ(p.dateTime[4], ':');
  EXPECT_EQ(p.dateTime[10], ' ');
  EXPECT_EQ(p.pixels, TiffRows(spec, 0xFF));
  EXPECT_TRUE(g_libtiffMessages.empty()) << g_libtiffMessages.front();
  ExpectCleanTools(path);
}

TEST_F(Tiff, UncompressedPagesOfEveryKind) {
  struct Case {
    const char* name;
    PageSpec page;
    bool vanilla;
    uint16_t photometric;
  } cases[] = {
      {"bilevel 13 wide, ends early", {TWPT_BW, 1, 13, 9, 5}, false, PHOTOMETRIC_MINISBLACK},
      {"bilevel vanilla", {TWPT_BW, 1, 16, 4, 4}, true, PHOTOMETRIC_MINISWHITE},
      {"grey 7 wide, device rows of 8 bytes", {TWPT_GRAY, 8, 7, 5, 5, 8}, false, PHOTOMETRIC_MINISBLACK},
      {"colour 5 wide, odd data length", {TWPT_RGB, 24, 5, 3, 3}, false, PHOTOMETRIC_RGB},
      {"colour, more lines than the length", {TWPT_RGB, 24, 4, 3, 6}, false, PHOTOMETRIC_RGB},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_libtiffMessages.clear();
    Session s;
    s.source.script.bothFlavors = true;
    ScriptPage(s.source.script, c.page);
    const std::string name = TempName("page.tif");
    OpenForTiff(s, name);
    if (c.vanilla) s.source.SetIPixelFlavor(TWPF_VANILLA);
    Scan(s);
    ASSERT_EQ(FileTransfer(s), TWRC_XFERDONE);
    std::vector<Page> pages = ReadTiff(HostPath(name));
    ASSERT_EQ(pages.size(), 1u);
    const Page& p = pages[0];
    EXPECT_EQ(p.photometric, c.photometric);
    EXPECT_EQ(p.samples, c.page.pixelType == TWPT_RGB ? 3 : 1);
    EXPECT_EQ(p.bitsPerSample, c.page.pixelType == TWPT_RGB ? 8 : c.page.bitsPerPixel);
    if (c.page.pixelType == TWPT_RGB) {
      EXPECT_EQ(p.planar, PLANARCONFIG_CONTIG);
    }
    // Rows the device did not deliver are the pixel flavor's white; StripByteCounts counts them.
    PageSpec delivered = c.page;
    delivered.lineLength = c.page.LineLength();
    std::vector<BYTE> expected = TiffRows(delivered, c.vanilla ? 0x00 : 0xFF);
    EXPECT_EQ(p.stripBytes, expected.size());
    EXPECT_EQ(p.pixels, expected);
    EXPECT_TRUE(g_libtiffMessages.empty()) << g_libtiffMessages.front();
    ExpectCleanTools(HostPath(name));
  }
}

TEST_F(Tiff, ResolutionTagsAreTheScansResolution) {
  struct Case {
    TW_UINT16 units;
    float dpi;
    float written;
  } cases[] = {{TWUN_INCHES, 300, 300}, {TWUN_CENTIMETERS, 300, 300}, {TWUN_PIXELS, 100, 100}, {TWUN_INCHES, 299.9f, 299}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.units << " " << c.dpi);
    Session s;
    ScriptPage(s.source.script, PageSpec{TWPT_GRAY, 8, 10, 4, 4});
    const float dpi = c.dpi;
    if (dpi != 300 && dpi != 100) {
      auto describe = s.source.script.describe;
      s.source.script.describe = [describe, dpi](TW_IMAGEINFO& info) {
        describe(info);
        info.XResolution = info.YResolution = FloatToFIX32(dpi);
      };
    }
    const std::string name = TempName("res.tif");
    OpenForTiff(s, name);
    if (dpi == 300 || dpi == 100) {
      ASSERT_EQ(pelmo::test::Outcome([&] { s.source.SetIXResolution(dpi); }), pelmo::test::kAccepted);
      ASSERT_EQ(pelmo::test::Outcome([&] { s.source.SetIYResolution(dpi); }), pelmo::test::kAccepted);
    }
    ASSERT_EQ(pelmo::test::Outcome([&] { s.source.SetIUnits(c.units); }), pelmo::test::kAccepted);
    Scan(s);
    ASSERT_EQ(FileTransfer(s), TWRC_XFERDONE);
    std::vector<Page> pages = ReadTiff(HostPath(name));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].unit, RESUNIT_INCH);
    EXPECT_FLOAT_EQ(pages[0].xResolution, c.written);
    EXPECT_FLOAT_EQ(pages[0].yResolution, c.written);
  }
}

TEST_F(Tiff, JpegPages) {
  struct Case {
    const char* name;
    bool colour;
    const char* options;
    uint16_t h, v;
  } cases[] = {
      {"colour 4:2:0", true, "-quality 90", 2, 2},
      {"colour 4:4:4", true, "-quality 90 -sample 1x1", 1, 1},
      {"colour 4:2:2", true, "-quality 90 -sample 2x1", 2, 1},
      {"grey", false, "-quality 90", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_libtiffMessages.clear();
    Session s;
    const std::string folder = root.path().string();
    s.source.script.image = pelmo::test::CjpegPage(folder, 48, 32, c.colour, c.options);
    const bool colour = c.colour;
    s.source.script.describe = [colour](TW_IMAGEINFO& info) {
      info.Compression = TWCP_JPEG;
      info.PixelType = colour ? TWPT_RGB : TWPT_GRAY;
      info.SamplesPerPixel = colour ? 3 : 1;
      info.BitsPerPixel = colour ? 24 : 8;
      for (int i = 0; i < 3; ++i) info.BitsPerSample[i] = 8;
      info.ImageWidth = 48;
      info.ImageLength = 32;
    };
    s.source.script.maxChunk = 200;
    const std::string name = TempName("jpeg.tif");
    OpenForTiff(s, name);
    Scan(s);
    ASSERT_EQ(FileTransfer(s), TWRC_XFERDONE);
    std::vector<Page> pages = ReadTiff(HostPath(name));
    ASSERT_EQ(pages.size(), 1u);
    const Page& p = pages[0];
    EXPECT_EQ(p.compression, COMPRESSION_JPEG);
    EXPECT_EQ(p.photometric, colour ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_MINISBLACK);
    if (colour) {
      EXPECT_EQ(p.subsampleH, c.h);
      EXPECT_EQ(p.subsampleV, c.v);
      EXPECT_EQ(p.planar, PLANARCONFIG_CONTIG);
    }
    EXPECT_EQ(p.stripBytes, s.source.script.image.size());
    // The pixels libtiff decodes are djpeg's, give or take the colour conversion's rounding.
    std::vector<BYTE> reference = pelmo::test::DjpegPixels(folder + "/page.jpg");
    ASSERT_EQ(p.pixels.size(), reference.size());
    int worst = 0;
    for (size_t i = 0; i < reference.size(); ++i) worst = std::max(worst, std::abs(p.pixels[i] - reference[i]));
    EXPECT_LE(worst, colour ? 12 : 0);
    EXPECT_TRUE(g_libtiffMessages.empty()) << g_libtiffMessages.front();
    ExpectCleanTools(HostPath(name));
  }
}

// A bilevel page and its CCITT G4 data, encoded by libtiff.
struct G4Page {
  int width, height;
  std::vector<BYTE> packed;  // rows, 1 bit per pixel, 1 white (as the scanner sends bilevel data)
  std::vector<BYTE> g4;
};

G4Page MakeG4(const std::string& folder, int width, int height) {
  G4Page page{width, height, {}, {}};
  const int rowBytes = (width + 7) / 8;
  page.packed.assign(static_cast<size_t>(rowBytes) * height, 0xFF);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if ((y / 6 + x / 9) % 3 == 0) page.packed[static_cast<size_t>(y) * rowBytes + x / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
  // The bits past the width are zero, as the decoder gives them.
  if (width % 8 != 0)
    for (int y = 0; y < height; ++y) page.packed[static_cast<size_t>(y) * rowBytes + rowBytes - 1] &= static_cast<BYTE>(0xFF00 >> (width % 8));
  const std::string path = folder + "/g4.tif";
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFWriteEncodedStrip(tif, 0, page.packed.data(), static_cast<tmsize_t>(page.packed.size()));
  TIFFClose(tif);
  tif = TIFFOpen(path.c_str(), "r");
  uint64_t* counts = nullptr;
  TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts);
  page.g4.resize(static_cast<size_t>(counts[0]));
  TIFFReadRawStrip(tif, 0, page.g4.data(), static_cast<tmsize_t>(page.g4.size()));
  TIFFClose(tif);
  return page;
}

TEST_F(Tiff, G4PagesThreeToAMultiPageFile) {
  for (bool byCapability : {false, true}) {
    SCOPED_TRACE(byCapability ? "TWFF_TIFF with the multi-page capability" : "TWFF_TIFFMULTI");
    g_libtiffMessages.clear();
    Session s;
    s.source.script.pendingImages = 3;
    s.source.script.multipageTIFF = true;
    s.source.script.extraCaps = {CAP_TIFFMULTIPAGE};
    G4Page g4 = MakeG4(root.path().string(), 203, 97);
    s.source.script.image = g4.g4;
    s.source.script.describe = [&g4](TW_IMAGEINFO& info) {
      info.Compression = TWCP_GROUP4;
      info.PixelType = TWPT_BW;
      info.BitsPerPixel = 1;
      info.ImageWidth = g4.width;
      info.ImageLength = g4.height;
    };
    s.source.script.maxChunk = 700;
    const std::string name = TempName("multi.tif");
    OpenForTiff(s, name, byCapability ? TWFF_TIFF : TWFF_TIFFMULTI);
    if (byCapability) {
      CTWAINContainer on(CTWAINOneValue(1u, TWTY_BOOL));
      TW_CAPABILITY capability{CAP_TIFFMULTIPAGE, TWON_ONEVALUE, s.AppHandle(on)};
      ASSERT_EQ(s.Capability(MSG_SET, capability), TWRC_SUCCESS);
    }
    Scan(s);
    for (int pageNumber = 1; pageNumber <= 3; ++pageNumber) {
      SCOPED_TRACE(pageNumber);
      ASSERT_EQ(FileTransfer(s), TWRC_XFERDONE);
      EXPECT_TRUE(s.source.GetTIFFFile().IsOpen());
      ASSERT_EQ(s.EndXfer(), TWRC_SUCCESS);
      if (pageNumber == 3) break;
      // Naming the open file again (in other letters) goes on with it, untouched.
      const auto size = std::filesystem::file_size(HostPath(name));
      TW_SETUPFILEXFER again{};
      std::strncpy(again.FileName, name.c_str(), sizeof(again.FileName) - 1);
      for (char& ch : again.FileName) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      again.Format = byCapability ? TWFF_TIFF : TWFF_TIFFMULTI;
      ASSERT_EQ(s.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &again), TWRC_SUCCESS);
      EXPECT_EQ(std::filesystem::file_size(HostPath(name)), size);
    }
    // The last page ended the transfers: the file is closed and linked.
    EXPECT_EQ(s.source.GetTwainState(), 5);
    EXPECT_FALSE(s.source.GetTIFFFile().IsOpen());
    std::vector<BYTE> bytes = FileBytes(HostPath(name));
    const uint32_t first = U32(bytes, 4);
    const uint32_t second = U32(bytes, first + 2 + 12 * U16(bytes, first));
    const uint32_t third = U32(bytes, second + 2 + 12 * U16(bytes, second));
    EXPECT_EQ(U32(bytes, third + 2 + 12 * U16(bytes, third)), 0u);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    std::vector<Page> pages = ReadTiff(HostPath(name));
    ASSERT_EQ(pages.size(), 3u);
    for (size_t i = 0; i < pages.size(); ++i) {
      const Page& p = pages[i];
      EXPECT_EQ(p.compression, COMPRESSION_CCITTFAX4);
      EXPECT_EQ(p.width, 203u);
      EXPECT_EQ(p.length, 97u);
      EXPECT_EQ(p.pixels, g4.packed);
      EXPECT_EQ(p.stripBytes, g4.g4.size());
      if (i > 0) {
        EXPECT_GT(p.stripOffset, pages[i - 1].stripOffset + pages[i - 1].stripBytes);
      }
    }
    const std::string dump = RunTool("tiffdump '" + HostPath(name) + "' 2>&1");
    EXPECT_NE(dump.find("(293) LONG"), std::string::npos) << dump;  // T6Options
    EXPECT_TRUE(g_libtiffMessages.empty()) << g_libtiffMessages.front();
    ExpectCleanTools(HostPath(name));
  }
}

TEST_F(Tiff, CancelledPageOfAMultiPageFile) {
  Session s;
  s.source.script.pendingImages = 3;
  PageSpec spec{TWPT_GRAY, 8, 64, 40, 40};
  ScriptPage(s.source.script, spec);
  s.source.script.maxChunk = 640;
  const std::string name = TempName("cancel.tif");
  OpenForTiff(s, name, TWFF_TIFFMULTI);
  Scan(s);
  ASSERT_EQ(FileTransfer(s), TWRC_XFERDONE);
  ASSERT_EQ(s.EndXfer(), TWRC_SUCCESS);
  s.source.script.cancelAtCall = 2;  // the second page is cancelled half-way
  EXPECT_EQ(FileTransfer(s), TWRC_CANCEL);
  EXPECT_EQ(s.source.GetTwainState(), 6);
  EXPECT_EQ(s.source.GetTIFFFile().GetPageCount(), 1u);
  s.source.script.cancelAtCall = -1;
  ASSERT_EQ(FileTransfer(s), TWRC_XFERDONE);  // the same image again
  ASSERT_EQ(s.EndXfer(), TWRC_SUCCESS);
  ASSERT_EQ(FileTransfer(s), TWRC_XFERDONE);
  ASSERT_EQ(s.EndXfer(), TWRC_SUCCESS);
  EXPECT_EQ(s.source.GetTwainState(), 5);
  std::vector<Page> pages = ReadTiff(HostPath(name));
  ASSERT_EQ(pages.size(), 3u);
  // The cancelled page's bytes stay in the file between the first and the second page.
  EXPECT_GT(pages[1].stripOffset, pages[0].stripOffset + pages[0].stripBytes + 2 * 640);
  for (const Page& p : pages) EXPECT_EQ(p.pixels, TiffRows(spec, 0xFF));
  ExpectCleanTools(HostPath(name));
}

TEST_F(Tiff, FilesThatCannotBeWritten) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  struct Case {
    const char* name;
    std::string path;
    TW_INT32 length;  // of the page: more than the writer gathers, or a few rows
    bool pageRead;
  } cases[] = {{"a folder", "", 4, false}, {"a full disk, large page", "/dev/full", 400, true},
               {"a full disk, small page", "/dev/full", 4, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    ScriptPage(s.source.script, PageSpec{TWPT_GRAY, 8, 400, c.length, static_cast<TW_UINT32>(c.length)});
    OpenForTiff(s, TempName("ok.tif"));
    TW_SETUPFILEXFER setup{};
    const std::string path = c.path.empty() ? root.path().string() : c.path;
    std::strncpy(setup.FileName, path.c_str(), sizeof(setup.FileName) - 1);
    setup.Format = TWFF_TIFF;
    s.source.SetSetupFileXfer(setup);
    Scan(s);
    const auto begun = std::count(s.source.calls.begin(), s.source.calls.end(), "BeginTransfer");
    EXPECT_EQ(FileTransfer(s), TWRC_FAILURE);
    EXPECT_EQ(s.Condition(), TWCC_FILEWRITEERROR);
    EXPECT_EQ(s.source.GetTwainState(), 6);
    EXPECT_EQ(std::count(s.source.calls.begin(), s.source.calls.end(), "BeginTransfer"), begun + (c.pageRead ? 1 : 0));
    EXPECT_FALSE(s.source.GetTIFFFile().IsOpen());
    EXPECT_EQ(s.source.GetTIFFFile().GetPageCount(), 0u);
  }
}

TEST_F(Tiff, WriterChecks) {
  // Numbers are truncated toward zero and kept in the field's width; other types are refused.
  CTIFFTag tag(700, kTIFFShort);
  tag.SetShort(70000);
  EXPECT_EQ(tag.GetCount(), 1u);
  EXPECT_TRUE(tag.Fits());
  EXPECT_THROW(CTIFFTagValue(7, 1.0), CTIFFTagValueException);
  EXPECT_THROW(CTIFFTagValue(10, 1.0), CTIFFTagValueException);
  EXPECT_THROW(CTIFFTagValue(kTIFFAscii, 1.0), CTIFFTagValueException);
  EXPECT_EQ(CTIFFTagValue(kTIFFDouble, 2.5).GetSize(), 8u);
  EXPECT_THROW(tag.AddValue(CTIFFTagValue(kTIFFLong, 1)), CTIFFTagValueException);
  tag.SetAscii("abc");
  EXPECT_EQ(tag.GetCount(), 4u);
  EXPECT_TRUE(tag.Fits());
  tag.SetAscii("abcd");
  EXPECT_FALSE(tag.Fits());
  TTIFFImageFileDirectory directory(TWCP_GROUP4);
  EXPECT_THROW(directory.GetTag(256, false), TTIFFIFDException);
  EXPECT_EQ(directory.GetTag(259, false).GetValues().size(), 1u);
  EXPECT_EQ(directory.GetSize(), 2u + 12 + 4);
  EXPECT_EQ(TIFFCompression(TWCP_PACKBITS), 32773);
  EXPECT_EQ(TIFFCompression(TWCP_GROUP32D), 3);
  EXPECT_EQ(TIFFCompression(TWCP_LZW), 5);
  EXPECT_EQ(TIFFCompression(99), 1);

  // A file with values of every width, written and read back by libtiff.
  const std::string path = (root.path() / "writer.tif").string();
  CTIFFFile file;
  file.Open(path);
  ASSERT_TRUE(file.IsOpen());
  TTIFFImage& page = file.AddImage(TWCP_NONE);
  page.BeginStrip();
  const BYTE data[7] = {0, 40, 80, 120, 160, 200, 240};
  page.AddStripData(data, 7);
  page.GetTag(256, true).SetLong(7);
  page.GetTag(257, true).SetLong(1);
  page.GetTag(278, true).SetLong(1);
  page.AddBitsPerSample(8);
  page.GetTag(262, true).SetShort(1);
  page.GetTag(282, true).SetRational(72, 1);
  page.GetTag(283, true).SetRational(72, 1);
  page.GetTag(305, true).SetAscii("x");
  page.Finish();
  EXPECT_EQ(page.GetOffset() % 2, 0u);  // 8 + 7 bytes: a zero byte before the directory
  EXPECT_TRUE(file.RemoveLastImage());
  EXPECT_FALSE(file.RemoveLastImage());
  TTIFFImage& kept = file.AddImage(TWCP_NONE);
  kept.BeginStrip();
  kept.AddStripData(data, 7);
  kept.GetTag(256, true).SetLong(7);
  kept.GetTag(257, true).SetLong(1);
  kept.GetTag(278, true).SetLong(1);
  kept.AddBitsPerSample(8);
  kept.GetTag(262, true).SetShort(1);
  kept.Finish();
  file.Close();
  EXPECT_FALSE(file.Failed());
  std::vector<Page> pages = ReadTiff(path);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].pixels, std::vector<BYTE>(data, data + 7));
  EXPECT_TRUE(g_libtiffMessages.empty()) << g_libtiffMessages.front();
}

}  // namespace
