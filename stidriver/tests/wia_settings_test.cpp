// The settings block the Feeder's properties translate to: its bytes for the worked values, and
// the translation through drvWriteItemProperties (WIA 1.0) and for the WIA 2.0 acquisition.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Escape/EscapeRecords.h"
#include "ScannerSettings.h"
#include "WiaSettings.h"
#include "wia_fixture.h"

namespace {

using Escape::Load;
using Bytes = std::vector<BYTE>;

constexpr size_t kWindow0 = 678;
constexpr size_t kWindow1 = 814;

WiaScanValues defaults() {
  WiaScanValues v;
  v.documentHandlingSelect = FEEDER;
  v.pages = 0;
  v.pixelsPerLine = 848;
  v.numberOfLines = 1100;
  v.threshold = 128;
  v.dataType = WIA_DATA_THRESHOLD;
  v.tymed = TYMED_CALLBACK;
  v.xResolution = 100;
  return v;
}

Bytes build(const WiaScanValues& v, bool singlePageFiles) {
  BYTE* block = nullptr;
  DWORD size = 0;
  EXPECT_EQ(BuildWiaSettingsBlock(v, singlePageFiles, &block, &size), S_OK);
  if (!block) return {};
  Bytes out(block, block + size);
  GlobalFree(block);
  return out;
}

// The window fields the translation writes.
struct WindowBytes {
  uint16_t resolution;
  uint32_t x, y, width, length;
  BYTE byte22, composition, bitsPerPixel, compression, argument, byte52, byte65, byte66;
};

struct SettingsCase {
  const char* name;
  WiaScanValues values;
  bool singlePageFiles;
  DWORD size;
  int32_t sheets;
  WindowBytes window;
};

WiaScanValues with(void (*change)(WiaScanValues&)) {
  WiaScanValues v = defaults();
  change(v);
  return v;
}

const WindowBytes kDefaultWindow = {100, 0, 0, 10176, 13200, 127, 0, 1, 0, 0, 0, 127, 127};

const SettingsCase kCases[] = {
    {"Defaults", defaults(), true, 814, -1, kDefaultWindow},
    {"PagesAreTheSheetCount", with([](WiaScanValues& v) { v.pages = 3; }), true, 814, 3, kDefaultWindow},
    {"Wia1FilesScanOneSheet", with([](WiaScanValues& v) { v.tymed = TYMED_FILE; }), true, 814, 1, kDefaultWindow},
    {"Wia1FilesScanOneSheetWhateverThePages", with([](WiaScanValues& v) { v.tymed = TYMED_FILE, v.pages = 5; }),
     true, 814, 1, kDefaultWindow},
    {"Wia2FilesScanEverySheet", with([](WiaScanValues& v) { v.tymed = TYMED_FILE; }), false, 814, -1, kDefaultWindow},
    {"DuplexHasTwoWindows", with([](WiaScanValues& v) { v.documentHandlingSelect = DUPLEX | FRONT_ONLY, v.pages = 2; }),
     false, 950, 2, kDefaultWindow},
    {"ThresholdAndScales",
     with([](WiaScanValues& v) { v.threshold = 0, v.brightness = 1000, v.contrast = -1000; }), true, 814, -1,
     {100, 0, 0, 10176, 13200, 255, 0, 1, 0, 0, 0, 255, 0}},
    {"HalfwayScales", with([](WiaScanValues& v) { v.threshold = 255, v.brightness = 500, v.contrast = -500; }), true,
     814, -1, {100, 0, 0, 10176, 13200, 0, 0, 1, 0, 0, 0, 191, 63}},
    {"PositionsInTwelveHundredths",
     with([](WiaScanValues& v) {
       v.xResolution = 300, v.xPosition = 300, v.yPosition = 150, v.pixelsPerLine = 2544, v.numberOfLines = 3300;
     }),
     true, 814, -1, {300, 1200, 600, 10176, 13200, 127, 0, 1, 0, 0, 0, 127, 127}},
    {"GreyUpTo400DpiIsJpeg81", with([](WiaScanValues& v) { v.dataType = WIA_DATA_GRAYSCALE, v.xResolution = 400; }),
     true, 814, -1, {400, 0, 0, 2544, 3300, 127, 2, 8, 0x81, 7, 1, 127, 127}},
    {"ColourAbove400DpiIsJpeg82", with([](WiaScanValues& v) { v.dataType = WIA_DATA_COLOR, v.xResolution = 500; }),
     true, 814, -1, {500, 0, 0, 2035, 2640, 127, 5, 8, 0x82, 7, 1, 127, 127}},
};

void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

class WiaSettingsBlock : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(WiaSettingsBlock, Bytes) {
  const SettingsCase& c = GetParam();
  Bytes b = build(c.values, c.singlePageFiles);
  ASSERT_EQ(b.size(), c.size);
  EXPECT_EQ(Load<uint16_t>(&b[0]), 814);
  EXPECT_EQ(Load<int32_t>(&b[2]), c.sheets);
  EXPECT_EQ(b[677], c.size == 950 ? 2 : 1);
  // The side blocks: front 1, 0, 1, 1, 1, 1, rest 0; the back the same with side code 4.
  Bytes side(76, 0);
  side[0] = 1;
  side[2] = side[3] = side[4] = side[5] = 1;
  EXPECT_EQ(Bytes(b.begin() + 6, b.begin() + 82), side);
  side[0] = 4;
  EXPECT_EQ(Bytes(b.begin() + 82, b.begin() + 158), side);
  // Imprinter texts and multifeed stay 0; the decode flags ask for blue, green, red pixels, the
  // order of a bitmap, with rows bottom-up.
  for (size_t i = 158; i < 677; ++i) ASSERT_EQ(b[i], i == 673 ? 0x02 : 0) << i;

  const BYTE* w = &b[kWindow0];
  const WindowBytes& e = c.window;
  EXPECT_EQ(w[0], 0);
  EXPECT_EQ(Load<uint16_t>(w + 2), e.resolution);
  EXPECT_EQ(Load<uint16_t>(w + 4), e.resolution);
  EXPECT_EQ(Load<uint32_t>(w + 6), e.x);
  EXPECT_EQ(Load<uint32_t>(w + 10), e.y);
  EXPECT_EQ(Load<uint32_t>(w + 14), e.width);
  EXPECT_EQ(Load<uint32_t>(w + 18), e.length);
  EXPECT_EQ(w[22], e.byte22);
  EXPECT_EQ(w[23], 0);
  EXPECT_EQ(w[24], 128);
  EXPECT_EQ(w[25], e.composition);
  EXPECT_EQ(w[26], e.bitsPerPixel);
  EXPECT_EQ(w[29], 0x80);
  EXPECT_EQ(w[30], 0);
  EXPECT_EQ(w[31], 0);
  EXPECT_EQ(w[32], e.compression);
  EXPECT_EQ(w[33], e.argument);
  EXPECT_EQ(std::memcmp(w + 40, "QXNW", 4), 0);
  EXPECT_EQ(w[52], e.byte52);
  EXPECT_EQ(w[64], 0);
  EXPECT_EQ(w[65], e.byte65);
  EXPECT_EQ(w[66], e.byte66);
  EXPECT_EQ(w[67], 0);
  EXPECT_EQ(Load<uint16_t>(w + 104), 100);
  EXPECT_EQ(Load<uint16_t>(w + 106), 100);
  // Every other byte of the window is 0.
  for (size_t i : {1, 27, 28, 34, 35, 36, 37, 38, 39, 44, 51, 53, 60, 61, 63, 68, 69, 75, 103, 108, 135})
    EXPECT_EQ(w[i], 0) << i;

  if (c.size == 950) {
    EXPECT_EQ(b[kWindow1], 0x40);  // back side, window 0
    EXPECT_EQ(Bytes(b.begin() + kWindow1 + 1, b.end()), Bytes(b.begin() + kWindow0 + 1, b.begin() + kWindow1));
  }
}

INSTANTIATE_TEST_SUITE_P(WorkedValues, WiaSettingsBlock, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WiaSettingsBlockErrors, NoResolutionOrNoMemory) {
  BYTE* block = reinterpret_cast<BYTE*>(1);
  DWORD size = 7;
  WiaScanValues v = defaults();
  v.xResolution = 0;
  EXPECT_EQ(BuildWiaSettingsBlock(v, true, &block, &size), E_INVALIDARG);
  win32::FailNextAllocations(1);
  EXPECT_EQ(BuildWiaSettingsBlock(defaults(), true, &block, &size), E_OUTOFMEMORY);
  EXPECT_EQ(block, reinterpret_cast<BYTE*>(1));
  EXPECT_EQ(size, 7u);
}

TEST(WiaSettingsGeometry, BytesPerLineAndItemSize) {
  EXPECT_EQ(WiaBytesPerLine(848, 1, 1), 108);
  EXPECT_EQ(WiaBytesPerLine(850, 1, 1), 108);  // counted as 856 pixels
  EXPECT_EQ(WiaBytesPerLine(873, 1, 1), 112);
  EXPECT_EQ(WiaBytesPerLine(848, 1, 8), 848);
  EXPECT_EQ(WiaBytesPerLine(850, 1, 8), 852);
  EXPECT_EQ(WiaBytesPerLine(850, 3, 8), 2552);
  EXPECT_EQ(WiaItemSize(1100, 108, 1, TYMED_FILE), 118862);
  EXPECT_EQ(WiaItemSize(1100, 108, 1, TYMED_CALLBACK), 118848);
  EXPECT_EQ(WiaItemSize(1100, 848, 8, TYMED_FILE), 848 * 1100 + 1064 + 14);
  EXPECT_EQ(WiaItemSize(1100, 2544, 24, TYMED_CALLBACK), 2544 * 1100 + 40);
}

TEST(WiaSettingsBlockInstall, TheDriversSettingsTakeTheBlockAsItIs) {
  CScannerSettings settings;
  WiaScanValues v = defaults();
  v.documentHandlingSelect = FEEDER | DUPLEX;
  v.dataType = WIA_DATA_GRAYSCALE;
  BYTE* block = nullptr;
  DWORD size = 0;
  ASSERT_EQ(BuildWiaSettingsBlock(v, false, &block, &size), S_OK);
  // A short block is refused and stays the caller's.
  EXPECT_EQ(settings.Adopt(block, 900), E_INVALIDARG);
  win32::FailNextAllocations(1);
  EXPECT_EQ(settings.Adopt(block, size), E_OUTOFMEMORY);
  EXPECT_EQ(settings.WindowCount(), 1u);
  ASSERT_EQ(settings.Adopt(block, size), S_OK);
  EXPECT_EQ(settings.Data(), block);
  EXPECT_EQ(settings.Size(), 950u);
  ASSERT_EQ(settings.DoneCount(), 2u);
  EXPECT_EQ(settings.DoneTable()[0], 0x00);
  EXPECT_EQ(settings.DoneTable()[1], 0x40);
  // The window keeps the compression the translation chose.
  EXPECT_EQ(settings.Window(0).compression, 0x81);
  EXPECT_EQ(settings.Window(0).requestedCompression, 0);
}

class WiaTranslation : public WiaCoreFixture {
 protected:
  HRESULT writeItemProperties(wia::Item* item, LONG* error) {
    MINIDRV_TRANSFER_CONTEXT t{};
    return driver_->drvWriteItemProperties(item->Context(), 0, &t, error);
  }
};

TEST_F(WiaTranslation, Wia1WriteItemPropertiesReadsTheRootAndTheFeeder) {
  host_.wia2 = false;
  Open();
  ASSERT_EQ(root_->WriteLong(WIA_DPS_DOCUMENT_HANDLING_SELECT, FEEDER | DUPLEX), S_OK);
  ASSERT_EQ(root_->WriteLong(WIA_DPS_PAGES, 4), S_OK);
  ASSERT_EQ(feeder_->WriteLong(WIA_IPA_TYMED, TYMED_CALLBACK), S_OK);
  ASSERT_EQ(feeder_->WriteLong(WIA_IPS_XRES, 300), S_OK);
  ASSERT_EQ(feeder_->WriteLong(WIA_IPA_DATATYPE, WIA_DATA_GRAYSCALE), S_OK);
  ASSERT_EQ(feeder_->WriteLong(WIA_IPS_THRESHOLD, 100), S_OK);
  LONG error = -1;
  ASSERT_EQ(writeItemProperties(feeder_, &error), S_OK);
  EXPECT_EQ(error, 0);
  ASSERT_EQ(host_.installs, 1);
  const Bytes& b = host_.block;
  ASSERT_EQ(b.size(), 950u);
  EXPECT_EQ(Load<int32_t>(&b[2]), 4);
  EXPECT_EQ(b[677], 2);
  EXPECT_EQ(Load<uint16_t>(&b[kWindow0 + 2]), 300);
  EXPECT_EQ(Load<uint32_t>(&b[kWindow0 + 14]), 2544u * 4);
  EXPECT_EQ(Load<uint32_t>(&b[kWindow0 + 18]), 3300u * 4);
  EXPECT_EQ(b[kWindow0 + 22], 155);
  EXPECT_EQ(b[kWindow0 + 25], 2);
  EXPECT_EQ(b[kWindow0 + 32], 0x81);
  EXPECT_EQ(b[kWindow1], 0x40);
  EXPECT_EQ(core().PixelsPerLine(), 2544);
  EXPECT_EQ(core().NumberOfLines(), 3300);

  // A file transfer under WIA 1.0 scans one sheet.
  ASSERT_EQ(feeder_->WriteLong(WIA_IPA_TYMED, TYMED_FILE), S_OK);
  ASSERT_EQ(writeItemProperties(feeder_, &error), S_OK);
  EXPECT_EQ(Load<int32_t>(&host_.block[2]), 1);
}

TEST_F(WiaTranslation, Wia2TranslatesInTheAcquisitionOnly) {
  Open();
  ASSERT_EQ(feeder_->WriteLong(WIA_IPS_DOCUMENT_HANDLING_SELECT, DUPLEX | FRONT_ONLY), S_OK);
  ASSERT_EQ(feeder_->WriteLong(WIA_IPS_PAGES, 0), S_OK);
  ASSERT_EQ(feeder_->WriteLong(WIA_IPA_DATATYPE, WIA_DATA_COLOR), S_OK);
  LONG error = -1;
  ASSERT_EQ(writeItemProperties(feeder_, &error), S_OK);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(host_.installs, 0);

  ASSERT_EQ(core().TranslateItemSettings(feeder_->Context()), S_OK);
  ASSERT_EQ(host_.installs, 1);
  const Bytes& b = host_.block;
  ASSERT_EQ(b.size(), 950u);
  EXPECT_EQ(Load<int32_t>(&b[2]), -1);
  EXPECT_EQ(b[kWindow0 + 25], 5);
  EXPECT_EQ(b[kWindow0 + 32], 0x81);
  EXPECT_EQ(core().PixelsPerLine(), 848);
}

TEST_F(WiaTranslation, AFailedReadKeepsTheBlockInForce) {
  host_.wia2 = false;
  Open();
  // The root has none of the Feeder's settings: the read is short (S_FALSE), which still
  // clears the device error, and nothing is installed.
  LONG error = -1;
  EXPECT_EQ(writeItemProperties(root_, &error), S_FALSE);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(host_.installs, 0);
  // No memory for the block, or a host that cannot take it.
  win32::FailNextAllocations(1);
  error = -1;
  EXPECT_EQ(writeItemProperties(feeder_, &error), E_OUTOFMEMORY);
  EXPECT_EQ(error, -1);
  host_.installResult = E_OUTOFMEMORY;
  EXPECT_EQ(writeItemProperties(feeder_, &error), E_OUTOFMEMORY);
  EXPECT_EQ(host_.installs, 0);
  EXPECT_EQ(core().PixelsPerLine(), 0);
  BYTE notAnItem = 0;
  EXPECT_EQ(core().TranslateItemSettings(&notAnItem), E_INVALIDARG);
}

}  // namespace
