// Decoding known pages and comparing them with djpeg, pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "jpeg_test_util.h"
#include "testsupport/tools.h"
#include "win32/files.h"

using namespace jpegtest;

namespace {

class JpegDecode : public ::testing::Test {
 protected:
  void SetUp() override { before_ = win32::GetHeapCounters(); }
  void TearDown() override {
    // Everything the tests got back was freed; nothing else may stay.
    EXPECT_EQ(win32::GetHeapCounters().globalBlocks, before_.globalBlocks);
  }
  std::string OutPath(const std::string& name) const { return (root_.path() / name).string(); }
  static void Free(HGLOBAL& h) {
    if (h != nullptr) h = GlobalFree(h);
  }
  // Decodes the bytes from a global block to a DIB and compares it with djpeg on `reference`.
  void ExpectMemoryDecodeMatches(const Bytes& bytes, const std::string& reference) {
    HGLOBAL jpeg = MakeGlobal(bytes);
    HGLOBAL dib = nullptr;
    EXPECT_TRUE(DecodeJpegMemoryToDib(jpeg, &dib, nullptr, nullptr, nullptr, message_)) << message_;
    if (dib != nullptr) {
      EXPECT_EQ(CountDifferences(ToImage(ParseDibHandle(dib), true, true), Djpeg("", reference)), 0u);
    }
    EXPECT_EQ(GlobalFlags(jpeg) & GMEM_LOCKCOUNT, 0u);  // the source unlocked it again
    Free(dib);
    Free(jpeg);
  }

  win32::ScopedSystemRoot root_;
  win32::HeapCounters before_{};
  char message_[512] = {};
};

JpegDecodeOptions RowOrder(bool flip, bool exchange) {
  JpegDecodeOptions o{};
  o.flags = JPEG_OPTION_ROW_ORDER;
  o.flipRows = flip;
  o.exchangeRedBlue = exchange;
  return o;
}

TEST_F(JpegDecode, ColourPageToDibWithoutOptionsIsBottomUpBgr) {
  for (const char* name : {"color_420.jpg", "color_444.jpg", "progressive.jpg"}) {
    SCOPED_TRACE(name);
    HGLOBAL dib = nullptr;
    ASSERT_TRUE(DecodeJpegFileToDib(FixturePath(name).c_str(), &dib, nullptr, nullptr, nullptr, message_)) << message_;
    Bitmap b = ParseDibHandle(dib);
    EXPECT_EQ(b.headerSize, 40u);
    EXPECT_EQ(b.width, 203);
    EXPECT_EQ(b.height, 157);
    EXPECT_EQ(b.planes, 1);
    EXPECT_EQ(b.bitCount, 24);
    EXPECT_EQ(b.compression, 0u);
    EXPECT_EQ(b.clrUsed, 0u);
    EXPECT_EQ(b.Stride(), 612u);  // 609 rounded up to a multiple of 4
    EXPECT_EQ(b.sizeImage, 612u * 157);
    EXPECT_EQ(GlobalSize(dib), 40u + 612 * 157);
    EXPECT_EQ(CountDifferences(ToImage(b, true, true), Djpeg("", FixturePath(name))), 0u);
    // The padding bytes at the end of each row are zero.
    for (int y = 0; y < b.height; ++y)
      for (uint32_t x = 609; x < 612; ++x) ASSERT_EQ(b.pixels[y * 612 + x], 0) << y;
    Free(dib);
  }
}

TEST_F(JpegDecode, RowOrderFlagsChooseLineAndChannelOrder) {
  struct Case {
    bool flip;
    bool exchange;
  } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
  Image reference = Djpeg("", FixturePath("color_420.jpg"));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flip " << c.flip << " exchange " << c.exchange);
    JpegDecodeOptions o = RowOrder(c.flip, c.exchange);
    HGLOBAL dib = nullptr;
    ASSERT_TRUE(DecodeJpegFileToDib(FixturePath("color_420.jpg").c_str(), &dib, &o, nullptr, nullptr, message_));
    EXPECT_EQ(CountDifferences(ToImage(ParseDibHandle(dib), c.flip, c.exchange), reference), 0u);
    Free(dib);
  }
}

TEST_F(JpegDecode, GreyJpegWithoutOptionsComesAsRgb) {
  HGLOBAL dib = nullptr;
  ASSERT_TRUE(DecodeJpegFileToDib(FixturePath("gray.jpg").c_str(), &dib, nullptr, nullptr, nullptr, message_));
  Bitmap b = ParseDibHandle(dib);
  EXPECT_EQ(b.bitCount, 24);
  EXPECT_EQ(CountDifferences(ToImage(b, true, true), Djpeg("-rgb", FixturePath("gray.jpg"))), 0u);
  Free(dib);
}

TEST_F(JpegDecode, GreyOutputHasAGreyPalette) {
  JpegDecodeOptions o{};
  o.flags = JPEG_OPTION_COLOR_SPACE | JPEG_OPTION_ROW_ORDER;
  o.outColorSpace = JCS_GRAYSCALE;
  o.flipRows = 1;
  o.exchangeRedBlue = 1;
  for (const char* name : {"gray.jpg", "color_420.jpg"}) {
    SCOPED_TRACE(name);
    HGLOBAL dib = nullptr;
    ASSERT_TRUE(DecodeJpegFileToDib(FixturePath(name).c_str(), &dib, &o, nullptr, nullptr, message_)) << message_;
    Bitmap b = ParseDibHandle(dib);
    EXPECT_EQ(b.bitCount, 8);
    ASSERT_EQ(b.clrUsed, 256u);
    for (uint32_t i = 0; i < 256; ++i) {
      const uint8_t* e = &b.palette[i * 4];
      ASSERT_TRUE(e[0] == i && e[1] == i && e[2] == i && e[3] == 0) << i;
    }
    EXPECT_EQ(b.Stride(), 204u);
    Image grey = ToImage(b, true, false);
    // Grey output is quantized to 256 levels, as djpeg does when asked for 256 colours.
    Image reference = Djpeg("-grayscale -colors 256", FixturePath(name));
    ASSERT_EQ(grey.pixels.size(), reference.pixels.size() * 3);
    size_t differences = 0;
    for (size_t i = 0; i < reference.pixels.size(); ++i) differences += grey.pixels[i * 3] != reference.pixels[i];
    EXPECT_EQ(differences, 0u);
    Free(dib);
  }
}

TEST_F(JpegDecode, GreyBmpFileHasPaletteOffsets) {
  JpegDecodeOptions o{};
  o.flags = JPEG_OPTION_COLOR_SPACE;
  o.outColorSpace = JCS_GRAYSCALE;
  std::string bmp = OutPath("page.bmp");
  ASSERT_TRUE(DecodeJpegFileToBmp(FixturePath("gray.jpg").c_str(), bmp.c_str(), &o, nullptr, nullptr, message_))
      << message_;
  BmpFile f = ParseBmpFile(bmp);
  EXPECT_EQ(f.offBits, 1078u);
  EXPECT_EQ(f.dib.clrUsed, 256u);
  EXPECT_EQ(f.dib.bitCount, 8);
  EXPECT_EQ(f.fileSize, 1078u + 204 * 157);
  EXPECT_EQ(std::filesystem::file_size(bmp), f.fileSize);
  // dots per centimetre: 118 x 100
  EXPECT_EQ(f.dib.xPelsPerMeter, 11800);
  Image reference = Djpeg("-grayscale -colors 256", FixturePath("gray.jpg"));
  Image ours = ToImage(f.dib, true, false);
  size_t differences = 0;
  for (size_t i = 0; i < reference.pixels.size(); ++i) differences += ours.pixels[i * 3] != reference.pixels[i];
  EXPECT_EQ(differences, 0u);
  EXPECT_EQ(pelmo::test::RunTool("identify -format '%w %h' " + pelmo::test::ShellQuote(bmp) + " 2>/dev/null"),
            "203 157");
}

TEST_F(JpegDecode, ColourBmpFileMatchesDjpeg) {
  std::string bmp = OutPath("colour.bmp");
  ASSERT_TRUE(DecodeJpegFileToBmp(FixturePath("color_444.jpg").c_str(), bmp.c_str(), nullptr, nullptr, nullptr,
                                  message_));
  BmpFile f = ParseBmpFile(bmp);
  EXPECT_EQ(f.offBits, 54u);
  EXPECT_EQ(f.fileSize, 54u + 612 * 157);
  EXPECT_EQ(CountDifferences(ToImage(f.dib, true, true), Djpeg("", FixturePath("color_444.jpg"))), 0u);
  // djpeg reads our BMP back as the same pixels.
  EXPECT_EQ(CountDifferences(Djpeg("", FixturePath("color_444.jpg")), ToImage(f.dib, true, true)), 0u);
}

TEST_F(JpegDecode, WindowsPathsLandInTheSystemRoot) {
  char temp[MAX_PATH] = {};
  ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
  std::string jpeg = std::string(temp) + "SCAN.JPG";
  std::string bmp = std::string(temp) + "Scan.bmp";
  std::filesystem::copy_file(FixturePath("color_420.jpg"), win32::MapPath(jpeg));
  ASSERT_TRUE(DecodeJpegFileToBmp("c:\\temp\\scan.jpg", bmp.c_str(), nullptr, nullptr, nullptr, message_))
      << message_;
  BmpFile f = ParseBmpFile(win32::MapPath(bmp));
  EXPECT_EQ(f.dib.width, 203);
  EXPECT_TRUE(win32::MapPath(bmp).string().starts_with(root_.path().string()));
}

TEST_F(JpegDecode, JfifDensityBecomesPixelsPerMetre) {
  HGLOBAL dib = nullptr;
  ASSERT_TRUE(DecodeJpegFileToDib(FixturePath("color_420.jpg").c_str(), &dib, nullptr, nullptr, nullptr, message_));
  Bitmap b = ParseDibHandle(dib);
  EXPECT_EQ(b.xPelsPerMeter, 11700);  // 300 dpi x 39
  EXPECT_EQ(b.yPelsPerMeter, 11700);
  Free(dib);
}

TEST_F(JpegDecode, MemoryInputEqualsFileInput) {
  ExpectMemoryDecodeMatches(ReadFileBytes(FixturePath("color_420.jpg")), FixturePath("color_420.jpg"));
}

TEST_F(JpegDecode, MemoryInputLargerThanOneRefill) {
  // A page whose JPEG passes 256 KiB: noise compresses badly.
  std::string ppm = OutPath("noise.ppm");
  std::string jpg = OutPath("noise.jpg");
  {
    Bytes image = {'P', '6', '\n', '6', '0', '0', ' ', '4', '0', '0', '\n', '2', '5', '5', '\n'};
    uint32_t seed = 1;
    for (int i = 0; i < 600 * 400 * 3; ++i) {
      seed = seed * 1103515245 + 12345;
      image.push_back(static_cast<uint8_t>(seed >> 16));
    }
    WriteFileBytes(ppm, image);
  }
  ASSERT_EQ(pelmo::test::RunCommand("cjpeg -quality 100 -sample 1x1 -outfile " + pelmo::test::ShellQuote(jpg) + " " +
                                    pelmo::test::ShellQuote(ppm))
                .status,
            0);
  Bytes bytes = ReadFileBytes(jpg);
  ASSERT_GT(bytes.size(), 0x40000u * 2);
  ExpectMemoryDecodeMatches(bytes, jpg);
}

TEST_F(JpegDecode, TruncatedMemoryInputEndsWithASuppliedMarker) {
  Bytes bytes = ReadFileBytes(FixturePath("color_420.jpg"));
  bytes.resize(bytes.size() * 2 / 3);
  std::string cut = OutPath("cut.jpg");
  WriteFileBytes(cut, bytes);
  // djpeg finishes a cut file the same way.
  ExpectMemoryDecodeMatches(bytes, cut);
}

TEST_F(JpegDecode, AbbreviatedInputFromMemoryAndFiles) {
  auto [tables, data] = SplitTables(ReadFileBytes(FixturePath("color_444.jpg")));
  Image reference = Djpeg("", FixturePath("color_444.jpg"));
  {
    HGLOBAL t = MakeGlobal(tables);
    HGLOBAL d = MakeGlobal(data);
    JpegInput input{&t, &d};
    HGLOBAL dib = nullptr;
    ASSERT_TRUE(DecodeJpeg(&input, JPEG_INPUT_ABBREVIATED_MEMORY, &dib, JPEG_OUTPUT_DIB, nullptr, nullptr, nullptr,
                           nullptr, message_))
        << message_;
    EXPECT_EQ(CountDifferences(ToImage(ParseDibHandle(dib), true, true), reference), 0u);
    Free(dib);
    Free(t);
    Free(d);
  }
  {
    std::string t = OutPath("tables.jpg");
    std::string d = OutPath("data.jpg");
    WriteFileBytes(t, tables);
    WriteFileBytes(d, data);
    JpegInput input{t.c_str(), d.c_str()};
    HGLOBAL dib = nullptr;
    ASSERT_TRUE(DecodeJpeg(&input, JPEG_INPUT_ABBREVIATED_FILE, &dib, JPEG_OUTPUT_DIB, nullptr, nullptr, nullptr,
                           nullptr, message_))
        << message_;
    EXPECT_EQ(CountDifferences(ToImage(ParseDibHandle(dib), true, true), reference), 0u);
    Free(dib);
  }
}

TEST_F(JpegDecode, BarePixelRowsStayAsDecoded) {
  JpegDecodeOptions o = RowOrder(true, true);  // ignored for bare rows
  JpegImageInfo info{};
  HGLOBAL rows = nullptr;
  std::string path = FixturePath("color_420.jpg");
  JpegInput input{path.c_str(), nullptr};
  ASSERT_TRUE(DecodeJpeg(&input, JPEG_INPUT_FILE, &rows, JPEG_OUTPUT_PIXELS, &o, &info, nullptr, nullptr, message_))
      << message_;
  EXPECT_EQ(GlobalSize(rows), 612u * 157);
  Bitmap b;
  b.width = 203;
  b.height = 157;
  b.bitCount = 24;
  auto* p = static_cast<const uint8_t*>(GlobalLock(rows));
  b.pixels.assign(p, p + GlobalSize(rows));
  GlobalUnlock(rows);
  EXPECT_EQ(CountDifferences(ToImage(b, false, false), Djpeg("", path)), 0u);
  EXPECT_EQ(info.outputWidth, 203u);
  EXPECT_EQ(info.outputHeight, 157u);
  EXPECT_EQ(info.outputComponents, 3u);
  EXPECT_EQ(info.outColorSpace, static_cast<DWORD>(JCS_RGB));
  Free(rows);
}

TEST_F(JpegDecode, ImageInfoDescribesTheJpegAndKeepsMarkers) {
  JpegImageInfo info{};
  info.keepMarkers = 1;
  info.palette = GlobalAlloc(GHND, 16);  // left from an earlier call: freed by the decode
  JpegDecodeOptions o{};
  o.flags = JPEG_OPTION_COLOR_SPACE;
  o.outColorSpace = JCS_GRAYSCALE;
  std::string path = FixturePath("color_444.jpg");
  JpegInput input{path.c_str(), nullptr};
  HGLOBAL dib = nullptr;
  ASSERT_TRUE(DecodeJpeg(&input, JPEG_INPUT_FILE, &dib, JPEG_OUTPUT_DIB, &o, &info, nullptr, nullptr, message_))
      << message_;
  EXPECT_EQ(info.outputWidth, 203u);
  EXPECT_EQ(info.outputComponents, 1u);
  EXPECT_EQ(info.outColorSpace, static_cast<DWORD>(JCS_GRAYSCALE));
  EXPECT_EQ(info.hasPalette, 1u);
  EXPECT_EQ(info.paletteEntries, 256u);
  ASSERT_NE(info.palette, nullptr);
  EXPECT_EQ(GlobalSize(info.palette), 1024u);
  EXPECT_EQ(info.jpegColorSpace, static_cast<DWORD>(JCS_YCbCr));
  EXPECT_EQ(info.numComponents, 3u);
  EXPECT_EQ(info.restartInterval, 52u);  // two rows of 26 blocks
  EXPECT_EQ(info.sawJfifMarker, 1u);
  EXPECT_EQ(info.jfifMajorVersion, 1);
  EXPECT_EQ(info.sawAdobeMarker, 0u);
  // The markers: the JFIF APP0, then the comment.
  ASSERT_NE(info.markers, nullptr);
  Bytes markers(GlobalSize(info.markers));
  std::memcpy(markers.data(), GlobalLock(info.markers), markers.size());
  GlobalUnlock(info.markers);
  ASSERT_GE(markers.size(), 9u + 14 + 9 + 15);
  EXPECT_EQ(markers[0], JPEG_APP0);
  EXPECT_EQ(markers[1], 14);  // length in the stream, little-endian
  EXPECT_EQ(markers[5], 14);  // saved length
  EXPECT_EQ(std::memcmp(&markers[9], "JFIF", 5), 0);
  size_t second = 9 + 14;
  EXPECT_EQ(markers[second], JPEG_COM);
  EXPECT_EQ(markers[second + 5], 15);
  EXPECT_EQ(std::memcmp(&markers[second + 9], "Pelmo test page", 15), 0);
  Free(info.palette);
  Free(info.markers);
  Free(dib);
}

TEST_F(JpegDecode, QuantizedColourHasAPaletteOfTheColourMap) {
  JpegDecodeOptions o{};
  o.flags = JPEG_OPTION_QUANTIZE;
  o.quantizeColors = 1;
  o.desiredNumberOfColors = 16;
  o.twoPassQuantize = 1;
  o.ditherMode = JDITHER_FS;
  HGLOBAL dib = nullptr;
  ASSERT_TRUE(DecodeJpegFileToDib(FixturePath("color_420.jpg").c_str(), &dib, &o, nullptr, nullptr, message_))
      << message_;
  Bitmap b = ParseDibHandle(dib);
  EXPECT_EQ(b.bitCount, 8);
  EXPECT_EQ(b.clrUsed, 16u);
  EXPECT_EQ(CountDifferences(ToImage(b, true, true), Djpeg("-colors 16", FixturePath("color_420.jpg"))), 0u);
  Free(dib);
}

TEST_F(JpegDecode, ScaledOutputMatchesDjpeg) {
  JpegDecodeOptions o{};
  o.flags = JPEG_OPTION_SCALE | JPEG_OPTION_DCT_METHOD | JPEG_OPTION_FANCY_UPSAMPLING;
  o.scaleNum = 1;
  o.scaleDenom = 2;
  o.dctMethod = JDCT_IFAST;
  o.doFancyUpsampling = 0;
  HGLOBAL dib = nullptr;
  ASSERT_TRUE(DecodeJpegFileToDib(FixturePath("color_420.jpg").c_str(), &dib, &o, nullptr, nullptr, message_));
  Bitmap b = ParseDibHandle(dib);
  EXPECT_EQ(b.width, 102);
  EXPECT_EQ(b.height, 79);
  EXPECT_EQ(CountDifferences(ToImage(b, true, true),
                             Djpeg("-scale 1/2 -dct fast -nosmooth", FixturePath("color_420.jpg"))),
            0u);
  Free(dib);
}

TEST_F(JpegDecode, TablesGivenByTheCallerAreUsed) {
  // The file's own tables, handed in as the caller's: the picture stays the same.
  std::string path = FixturePath("color_420.jpg");
  FILE* file = std::fopen(path.c_str(), "rb");
  jpeg_decompress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_decompress(&c);
  jpeg_stdio_src(&c, file);
  ASSERT_EQ(jpeg_read_header(&c, TRUE), JPEG_HEADER_OK);
  JQUANT_TBL quant[4];
  JHUFF_TBL ac[4];
  JHUFF_TBL dc[4];
  JpegDecodeOptions o{};
  o.flags = JPEG_OPTION_QUANT_TABLES | JPEG_OPTION_HUFF_TABLES;
  o.outputGamma = 1.0;
  for (int i = 0; i < 4; ++i) {
    int q = c.quant_tbl_ptrs[i] != nullptr ? i : 0;
    int h = c.ac_huff_tbl_ptrs[i] != nullptr ? i : 0;
    quant[i] = *c.quant_tbl_ptrs[q];
    ac[i] = *c.ac_huff_tbl_ptrs[h];
    dc[i] = *c.dc_huff_tbl_ptrs[h];
    o.quantTbls[i] = &quant[i];
    o.acHuffTbls[i] = &ac[i];
    o.dcHuffTbls[i] = &dc[i];
  }
  for (int i = 0; i < c.num_components; ++i) {
    o.quantTblNo[i] = c.comp_info[i].quant_tbl_no;
    o.acTblNo[i] = c.comp_info[i].ac_tbl_no;
    o.dcTblNo[i] = c.comp_info[i].dc_tbl_no;
  }
  jpeg_destroy_decompress(&c);
  std::fclose(file);
  HGLOBAL dib = nullptr;
  ASSERT_TRUE(DecodeJpegFileToDib(path.c_str(), &dib, &o, nullptr, nullptr, message_)) << message_;
  EXPECT_EQ(CountDifferences(ToImage(ParseDibHandle(dib), true, true), Djpeg("", path)), 0u);
  Free(dib);
  // Luminance read with the chroma table: a different picture, so the numbers took effect.
  o.quantTblNo[0] = 1;
  ASSERT_TRUE(DecodeJpegFileToDib(path.c_str(), &dib, &o, nullptr, nullptr, message_)) << message_;
  EXPECT_GT(CountDifferences(ToImage(ParseDibHandle(dib), true, true), Djpeg("", path)), 1000u);
  Free(dib);
}

int passes = 0;
int CountPass() { return ++passes; }
int percentSeen = -1;
// Within one output pass the percentage only grows.
int RecordProgress(int percent) {
  EXPECT_GE(percent, passes == 0 ? percentSeen : 0);
  EXPECT_LE(percent, 100);
  percentSeen = percent;
  return 1;
}

TEST_F(JpegDecode, ProgressiveWithPassCallbackShowsEveryScan) {
  JpegDecodeOptions o{};
  o.flags = JPEG_OPTION_FANCY_UPSAMPLING;
  o.doFancyUpsampling = 1;
  passes = 0;
  percentSeen = -1;
  HGLOBAL dib = nullptr;
  ASSERT_TRUE(DecodeJpegFileToDib(FixturePath("progressive.jpg").c_str(), &dib, &o, RecordProgress, CountPass,
                                  message_))
      << message_;
  EXPECT_GT(passes, 3);  // one per scan of the progressive file
  EXPECT_EQ(CountDifferences(ToImage(ParseDibHandle(dib), true, true), Djpeg("", FixturePath("progressive.jpg"))), 0u);
  Free(dib);
  // A baseline file has one scan: no buffered passes.
  passes = 0;
  ASSERT_TRUE(DecodeJpegFileToDib(FixturePath("color_420.jpg").c_str(), &dib, &o, nullptr, CountPass, message_));
  EXPECT_EQ(passes, 0);
  Free(dib);
}

TEST_F(JpegDecode, RowReaderHandsOutTheRowsOfTheBitmapTopDown) {
  // The rows, read in batches of every size, are the bitmap's rows from the top, in each
  // channel order and as grey palette indices.
  struct Case {
    const char* file;
    bool exchange;
    bool grey;
  } cases[] = {{"color_420.jpg", false, false},
               {"color_444.jpg", true, false},
               {"progressive.jpg", false, false},
               {"gray.jpg", false, true},
               {"color_420.jpg", true, true}};
  for (const Case& c : cases) {
    JpegDecodeOptions o = RowOrder(true, c.exchange);  // the row order is not the reader's
    if (c.grey) {
      o.flags |= JPEG_OPTION_COLOR_SPACE;
      o.outColorSpace = JCS_GRAYSCALE;
    }
    HGLOBAL jpeg = MakeGlobal(ReadFileBytes(FixturePath(c.file)));
    HGLOBAL dib = nullptr;
    ASSERT_TRUE(DecodeJpegMemoryToDib(jpeg, &dib, &o, nullptr, nullptr, message_)) << message_;
    const Bitmap b = ParseDibHandle(dib);
    for (DWORD batch : {1u, 7u, 16u, 17u, 157u}) {
      SCOPED_TRACE(testing::Message() << c.file << " exchange " << c.exchange << " grey " << c.grey << " batch "
                                      << batch);
      JpegRowLayout layout{};
      JpegRowReader* reader = OpenJpegRowReader(jpeg, &o, &layout, message_);
      ASSERT_NE(reader, nullptr) << message_;
      EXPECT_EQ(layout.width, 203u);
      EXPECT_EQ(layout.height, 157u);
      EXPECT_EQ(layout.components, c.grey ? 1u : 3u);
      ASSERT_EQ(layout.stride, b.Stride());
      Bytes rows(size_t{layout.stride} * layout.height, 0xAA);
      for (DWORD y = 0; y < layout.height; y += batch) {
        const DWORD n = std::min(batch, layout.height - y);
        ASSERT_TRUE(ReadJpegRows(reader, rows.data() + size_t{y} * layout.stride, n, message_)) << message_;
      }
      for (DWORD y = 0; y < layout.height; ++y)
        ASSERT_EQ(std::memcmp(&rows[size_t{y} * layout.stride], &b.pixels[size_t{layout.height - 1 - y} * layout.stride],
                              layout.stride),
                  0)
            << "row " << y;
      // The image has no more rows: asking for one fails, and the reader then only closes.
      uint8_t past[1024];
      EXPECT_FALSE(ReadJpegRows(reader, past, 1, message_));
      EXPECT_FALSE(ReadJpegRows(reader, past, 0, message_));
      CloseJpegRowReader(reader);
    }
    EXPECT_EQ(GlobalFlags(jpeg) & GMEM_LOCKCOUNT, 0u);
    Free(dib);
    Free(jpeg);
  }
}

TEST_F(JpegDecode, RowReaderRefusesWhatIsNoJpeg) {
  HGLOBAL junk = MakeGlobal(Bytes{0xFF, 0xD8, 0x00, 0x01, 0x02});
  JpegRowLayout layout{1, 1, 1, 1};
  EXPECT_EQ(OpenJpegRowReader(junk, nullptr, &layout, message_), nullptr);
  EXPECT_NE(std::string(message_), "");
  EXPECT_EQ(layout.height, 0u);
  EXPECT_EQ(OpenJpegRowReader(junk, nullptr, nullptr, message_), nullptr);
  EXPECT_FALSE(ReadJpegRows(nullptr, nullptr, 1, message_));
  CloseJpegRowReader(nullptr);
  Free(junk);
}

TEST_F(JpegDecode, ProgressReachesTheEnd) {
  percentSeen = -1;
  passes = 0;
  HGLOBAL dib = nullptr;
  ASSERT_TRUE(DecodeJpegFileToDib(FixturePath("color_420.jpg").c_str(), &dib, nullptr, RecordProgress, nullptr,
                                  message_));
  EXPECT_EQ(percentSeen, 100);
  Free(dib);
}

}  // namespace
