// Capability initialisation: every capability's lists, default, current and range after opening
// the data source against emulated scanners of several set-ups, the initialisers against capability
// blocks from a table, and the fixed list of supported capabilities.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DataSource/CorvaneDataSource.h"
#include "Escape/EscapeRecords.h"
#include "Pelmo4700DataSource.h"
#include "caps_helpers.h"
#include "quenta_fixture.h"

namespace {

using Corvane::CTWAINArray;
using Corvane::CTWAINContainer;
using Corvane::CTWAINEnumeration;
using Corvane::CTWAINOneValue;
using Corvane::CTWAINRange;
namespace Caps = Escape::Caps;
using namespace caps_test;  // items and their texts

// The device data source with the scanner's block and the per-window paper-size and frame lists
// open to the tests.
class InitSource : public CPelmo4700DataSource {
 public:
  void SetScannerCap(size_t byte, BYTE value) { m_ScannerCaps[byte] = value; }
  // Every window's current paper size and window 0's current frame (the lists the orientation
  // reads), then the orientation lists built from them.
  void InitOrientationFor(TW_UINT16 size, float frameBottom) {
    for (TW_UINT32 window = 0; window < m_CapISupportedSizes.Count(); ++window) {
      CTWAINEnumeration& sizes = m_CapISupportedSizes.Current(window);
      sizes.RemoveAll();
      sizes.AddValue(CTWAINOneValue(size, TWTY_UINT16), true, true);
    }
    TW_FRAME frame;
    MakeFrame(frame, 0, 0, 8.5f, frameBottom);
    CTWAINEnumeration& frames = m_CapIFrames.Current(0);
    frames.RemoveAll();
    frames.AddValue(CTWAINOneValue(frame), true, true);
    InitIOrientation();
  }
  CTWAINArray PerSideCaps() const { return m_PerSideCaps; }
  TW_UINT32 PrinterIndex(TW_UINT32 printer) const { return m_PrinterIndex[printer]; }
};

class InitFixture : public quenta_test::SourceFixture<InitSource> {
 protected:
  void Open(const emulator::ScannerConfig& config) {
    Make(config);
    ASSERT_EQ(OpenDS(), TWRC_SUCCESS) << Condition();
  }
  // MSG_GET of a capability, described; the failure's condition when it fails.
  std::string Get(TW_UINT16 cap, TW_UINT16 msg = MSG_GET) {
    return DescribeAnswer(
        cap, msg, [this](auto... message) { return Call(message...); }, [this] { return Condition(); });
  }
  TW_UINT16 SetOne(TW_UINT16 cap, const CTWAINOneValue& value) {
    CTWAINContainer container(value);
    TW_CAPABILITY capability{cap, TWON_ONEVALUE, container.ToTWAINHandle()};
    const TW_UINT16 rc = Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
    DSMFree(capability.hContainer);
    return rc;
  }
  std::vector<int64_t> Supported() {
    TW_CAPABILITY capability{CAP_SUPPORTEDCAPS, TWON_DONTCARE16, nullptr};
    EXPECT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &capability), TWRC_SUCCESS);
    const CTWAINContainer answer(capability);
    DSMFree(capability.hContainer);
    std::vector<int64_t> ids;
    const CTWAINArray list = answer.GetArray();
    for (TW_UINT32 i = 0; i < list.GetSize(); ++i) ids.push_back(list.GetAt(i).GetInteger());
    return ids;
  }
};

// ---- opened against emulated scanners ----------------------------------------------------------------

struct ScannerSetup {
  const char* name;
  emulator::ScannerConfig config;
  int windows;               // the window count the open builds
  std::vector<int64_t> ids;  // the window ids in table order
};

ScannerSetup MakeSetup(const char* name, bool duplex, bool colour, BYTE windowCounts, BYTE sensors, bool front,
                       bool back, uint32_t frontProfile, uint32_t backProfile, int windows, std::vector<int64_t> ids) {
  ScannerSetup s{name, {}, windows, std::move(ids)};
  s.config.duplex = duplex;
  s.config.colour = colour;
  s.config.windowCounts = windowCounts;
  s.config.multifeedSensors = sensors;
  s.config.frontImprinter = front;
  s.config.backImprinter = back;
  s.config.frontProfileSize = frontProfile;
  s.config.backProfileSize = backProfile;
  return s;
}

std::vector<ScannerSetup> Setups() {
  ScannerSetup plain = MakeSetup("simplex grey without JPEG, back imprinter, no sensor, no profiles", false, false,
                                 0x00, 0, false, true, 0, 0, 1, {0});
  plain.config.jpeg = false;
  return {
      MakeSetup("duplex colour, front imprinter, three sensors", true, true, 0x11, 3, true, false, 20000, 20000, 4,
                {0, 0x40, 1, 0x41}),
      plain,
      MakeSetup("duplex colour, no imprinter, one sensor, no back profile", true, true, 0x31, 1, false, false, 20000, 0,
                4, {0, 0x40, 1, 0x41}),
      MakeSetup("simplex colour, both imprinters, four windows", false, true, 0x30, 3, true, true, 20000, 0, 4,
                {0, 1, 2, 3}),
  };
}

TEST_F(InitFixture, EveryCapabilityAfterOpenFollowsTheScanner) {
  for (const ScannerSetup& s : Setups()) {
    SCOPED_TRACE(s.name);
    Open(s.config);
    const auto& c = s.config;
    ASSERT_EQ(source_->GetWindowCount(), s.windows);
    // The emulated scanner lists no resolution, no rotation, no dropout, no deskew and no switchable
    // feeding; its colour-profile bits are clear, JPEG (and so JFIF files) as the set-up says, and
    // its page is 10200/1200 inch wide as the block's bytes 78 to 81 read.
    const float width = static_cast<float>(Escape::Load<uint32_t>(source_->GetScannerCaps() + 78)) / 1200.0f;
    const bool embed = false;
    const std::vector<std::pair<TW_UINT16, std::string>> standard = {
        {ICAP_UNITS, E({0, 6})},
        {CAP_CAMERASIDE, c.duplex ? E({0, 1, 2}) : E({0, 1})},
        {ICAP_AUTOMATICBORDERDETECTION, E({0, 1}, 1)},
        {ICAP_AUTOMATICDESKEW, E({0})},
        {ICAP_UNDEFINEDIMAGESIZE, E({0, 1})},
        {ICAP_PIXELTYPE, c.colour ? E({0, 1, 2}) : E({0, 1})},
        // The emulated scanner lists 100 to 600 dpi; 200 is current and default.
        {ICAP_XRESOLUTION, E({Fix(100), Fix(150), Fix(200), Fix(240), Fix(300), Fix(400), Fix(480), Fix(500), Fix(600)}, 2)},
        {ICAP_YRESOLUTION, E({Fix(100), Fix(150), Fix(200), Fix(240), Fix(300), Fix(400), Fix(480), Fix(500), Fix(600)}, 2)},
        {ICAP_COMPRESSION, E({0})},
        {ICAP_ORIENTATION, E({0})},
        {ICAP_EXTIMAGEINFO, E({0, 1})},
        {CAP_INDICATORS, E({0, 1}, 1)},
        {CAP_FEEDERENABLED, E({1})},
        {CAP_DUPLEXENABLED, c.duplex ? E({0, 1}, 1) : E({0})},
        {CAP_AUTOFEED, E({1})},
        {ICAP_BITDEPTHREDUCTION, E({0})},
        {ICAP_TILES, E({0})},
        {ICAP_ROTATION, E({0})},
        {CAP_AUTOSCAN, E({1})},
        {ICAP_JPEGQUALITY, R(0, 99, 1, 29)},
        {ICAP_BRIGHTNESS, R(Fix(-1000), Fix(1000), Fix(1), 0)},
        {ICAP_CONTRAST, R(Fix(-1000), Fix(1000), Fix(1), Fix(400))},
        {ICAP_GAMMA, "O[" + std::to_string(Fix(1)) + "]"},
        {ICAP_ICCPROFILE, embed ? E({0, 2}, 1) : E({0})},
        {ICAP_AUTOBRIGHT, E({0, 1}, 1)},
        {CAP_PRINTER, E({0, 3}, c.frontImprinter ? 0 : 1)},
        {CAP_PRINTERINDEX, "O[1]"},
        {CAP_PRINTERMODE, E({0})},
        {ICAP_FILTER, A({3})},
        {ICAP_OVERSCAN, E({0, 4})},
        {ICAP_BITDEPTH, E({1})},
        {ICAP_PLANARCHUNKY, E({0})},
        {ICAP_IMAGEFILEFORMAT, c.jpeg ? E({2, 0, 6, 4}, 1) : E({2, 0, 6}, 1)},
        {ICAP_MINIMUMWIDTH, "O[" + std::to_string(CTWAINOneValue(1.7f).GetInteger()) + "]"},
        {ICAP_MINIMUMHEIGHT, "O[" + std::to_string(Fix(2.5)) + "]"},
        {ICAP_PHYSICALWIDTH, "O[" + std::to_string(CTWAINOneValue(width).GetInteger()) + "]"},
        {ICAP_PHYSICALHEIGHT, "O[" + std::to_string(Fix(40)) + "]"},
        {ICAP_MAXFRAMES, "O[" + std::to_string(std::min(c.windowCounts & 0x0F, c.windowCounts >> 4) + 1) + "]"},
    };
    for (const auto& [cap, expected] : standard) EXPECT_EQ(Get(cap), expected) << "capability 0x" << std::hex << cap;

    // The printers: each imprinter can be switched on when the scanner has it.
    for (const auto& [printer, present] : {std::pair<TW_UINT16, bool>{0, c.frontImprinter}, {3, c.backImprinter}}) {
      ASSERT_EQ(SetOne(CAP_PRINTER, U16(printer)), TWRC_SUCCESS);
      EXPECT_EQ(Get(CAP_PRINTERENABLED), present ? E({0, 1}) : E({0})) << "printer " << printer;
      EXPECT_EQ(Get(CAP_PRINTERINDEX), "O[1]") << "printer " << printer;
      EXPECT_EQ(Get(CAP_PRINTERSTRING, MSG_GETCURRENT), "E['' c0 d0]") << "printer " << printer;
    }
    // Grey and colour: their contrast starts at 0, their depth is theirs.
    ASSERT_EQ(SetOne(ICAP_PIXELTYPE, U16(TWPT_GRAY)), TWRC_SUCCESS);
    EXPECT_EQ(Get(ICAP_CONTRAST), R(Fix(-1000), Fix(1000), Fix(1), 0));
    EXPECT_EQ(Get(ICAP_BITDEPTH), E({8}));
    if (c.colour) {
      ASSERT_EQ(SetOne(ICAP_PIXELTYPE, U16(TWPT_RGB)), TWRC_SUCCESS);
      EXPECT_EQ(Get(ICAP_CONTRAST), R(Fix(-1000), Fix(1000), Fix(1), 0));
      EXPECT_EQ(Get(ICAP_BITDEPTH), E({24}));
    }

    // The custom capabilities, read through their families.
    const int sensors = c.multifeedSensors;
    const bool profiles = c.frontProfileSize != 0 && (!c.duplex || c.backProfileSize != 0);
    std::vector<int64_t> bw = {255};
    bw.insert(bw.end(), s.ids.begin(), s.ids.end());
    std::vector<int64_t> sensorList;
    if (sensors > 1) sensorList.push_back(0);
    sensorList.push_back(1);
    if (sensors > 2) sensorList.push_back(2);
    const std::vector<std::pair<const char*, std::function<CTWAINContainer()>>> reads = {
        {"advanced frames", [&] { return source_->GetAvailablePelmo_EnableAdvancedFrames(); }},
        {"crop width", [&] { return source_->GetAvailablePelmo_CropWidth(); }},
        {"crop height", [&] { return source_->GetAvailablePelmo_CropHeight(); }},
        {"inverse", [&] { return source_->GetAvailablePelmo_Inverse(); }},
        {"ACD black-and-white window", [&] { return source_->GetAvailablePelmo_ACD_BWwindow(); }},
        {"ACD content", [&] { return source_->GetAvailablePelmo_ACDcontent(); }},
        {"ACD small-object switch", [&] { return source_->GetAvailablePelmo_ACD_SmallObjEnable(); }},
        {"background saturation mode", [&] { return source_->GetAvailablePelmo_BkgSatMode(); }},
        {"background saturation", [&] { return source_->GetAvailablePelmo_BkgSat(); }},
        {"snap to white", [&] { return source_->GetAvailablePelmo_BkgSnapToWhite(); }},
        {"multifeed action", [&] { return source_->GetAvailablePelmo_MFDaction(); }},
        {"multifeed sensors", [&] { return CTWAINContainer(source_->GetAvailablePelmo_MFDSensorEnable()); }},
        {"multifeed sensors in use", [&] { return CTWAINContainer(source_->GetCurrentPelmo_MFDSensorEnable()); }},
        {"document mode", [&] { return source_->GetAvailablePelmo_DocMode(); }},
        {"camera mode", [&] { return source_->GetAvailablePelmo_CamMode(); }},
        {"camera gamma", [&] { return source_->GetAvailablePelmo_CamGamma(); }},
        {"camera brightness", [&] { return source_->GetAvailablePelmo_CamBrightness(); }},
        {"camera contrast", [&] { return source_->GetAvailablePelmo_CamContrast(); }},
        {"advanced window", [&] { return source_->GetAvailablePelmo_AdvWndEnable(); }},
        {"window ids", [&] { return source_->GetAvailablePelmo_AdvWndID(); }},
        {"scanner errors", [&] { return source_->GetAvailablePelmo_HandleScannerErrors(); }},
        {"out of paper", [&] { return source_->GetAvailablePelmo_HandleOutOfPaper(); }},
        {"dark document sensitivity", [&] { return source_->GetAvailablePelmo_DarkDocDetSens(); }},
        {"counter steps", [&] { return source_->GetAvailablePelmo_PrnCntStep(); }},
    };
    const std::vector<std::string> expected = {
        E({0, 1}),
        E({0, 1}, 1),
        E({0, 1}, 1),
        E({0, 1}),
        E(bw),
        R(0, 255, 1, 128),
        E({0}),
        E({0}),
        R(0, 255, 1, 128),
        E({0, 1}),
        sensors != 0 ? E({0, 1, 2}) : E({0}),
        A(sensorList),
        A(sensorList),
        E({0, 1, 2, 3}),
        profiles ? E({0, 2}) : E({0}),
        R(65536, 163831, 6553, 85195),
        R(0, 255, 1, 144),
        R(0, 255, 1, 133),
        E({0, 1}, 1),
        E(s.ids),
        E({0, 1}, 1),
        E({0, 1}),
        R(1, 5, 1, 1),
        // Bytes 140 and 141 of the emulator hold 0x0101: 257 steps, walked as far as 255.
        "",
    };
    for (size_t i = 0; i + 1 < reads.size(); ++i) EXPECT_EQ(Describe(reads[i].second()), expected[i]) << reads[i].first;
    const CTWAINEnumeration steps = source_->GetAvailablePelmo_PrnCntStep().GetEnumeration();
    EXPECT_EQ(steps.GetSize(), 255u);
    EXPECT_EQ(steps.GetCurrentValue().GetInteger(), 5);
    EXPECT_EQ(steps.GetAt(254).GetInteger(), 255);
    // The sub-windows start with the advanced switch off.
    for (int window = 1; window < s.windows; ++window)
      EXPECT_FALSE(source_->GetCurrentPelmo_AdvWndEnable(static_cast<TW_UINT32>(window))) << window;
    EXPECT_EQ(source_->PrinterIndex(0), 1u);
    EXPECT_EQ(source_->PrinterIndex(3), 1u);
    ASSERT_EQ(CloseDS(), TWRC_SUCCESS);
  }
}

// ---- the initialisers against capability blocks ----------------------------------------------------

// Each case writes bytes of the capability block, initialises the whole configuration again and
// reads one capability back.
TEST_F(InitFixture, InitialisersFollowTheCapabilityBlock) {
  Open({});
  DebugTraceTerm();  // many initialisations: without their trace lines
  auto res = [this] { return Describe(source_->GetAvailableIXResolutionDPI(0)); };
  auto custom = [](std::function<CTWAINContainer(InitSource&)> read) {
    return [read](InitSource& s) { return Describe(read(s)); };
  };
  struct Case {
    const char* name;
    std::vector<std::pair<size_t, BYTE>> bytes;
    std::function<std::string(InitSource&)> read;
    std::string expected;
  } cases[] = {
      {"no resolution bit: 200 alone",
       {{Caps::kResolutionsHigh, 0}, {Caps::kResolutionsLow, 0}},
       [&](InitSource&) { return res(); },
       E({Fix(200)})},
      {"100, 150 and 200: 200 current",
       {{Caps::kResolutionsHigh, 0}, {Caps::kResolutionsLow, 0x0E}},
       [&](InitSource&) { return res(); },
       E({Fix(100), Fix(150), Fix(200)}, 2)},
      {"75 and 100 only: the last one",
       {{Caps::kResolutionsHigh, 0}, {Caps::kResolutionsLow, 0x03}},
       [&](InitSource&) { return res(); },
       E({Fix(75), Fix(100)}, 1)},
      {"75, 100, 150 only: the last one",
       {{Caps::kResolutionsHigh, 0}, {Caps::kResolutionsLow, 0x07}},
       [&](InitSource&) { return res(); },
       E({Fix(75), Fix(100), Fix(150)}, 2)},
      {"300 and 600: the first one",
       {{Caps::kResolutionsHigh, 0x02}, {Caps::kResolutionsLow, 0x20}},
       [&](InitSource&) { return res(); },
       E({Fix(300), Fix(600)}, 0)},
      {"every resolution",
       {{Caps::kResolutionsHigh, 0x0F}, {Caps::kResolutionsLow, 0xFF}},
       [&](InitSource&) { return res(); },
       E({Fix(75), Fix(100), Fix(150), Fix(200), Fix(240), Fix(300), Fix(400), Fix(480), Fix(500), Fix(600), Fix(960),
          Fix(1200)},
         3)},
      {"deskew offered",
       {{Caps::kAutoDeskew, 0x80}},
       custom([](InitSource& s) { return s.GetAvailableIAutomaticDeskew(); }),
       E({0, 1}, 1)},
      {"rotations 90 and 270",
       {{Caps::kRotations, 0x05}},
       custom([](InitSource& s) { return s.GetAvailableIRotation(); }),
       E({0, Fix(90), Fix(270)})},
      {"red and blue dropout",
       {{Caps::kDropoutColours, 0xA0}},
       custom([](InitSource& s) { return s.GetAvailableIFilter(0); }),
       A({3, 0, 2})},
      {"JPEG in the scanner: JFIF files",
       {{Caps::kJpeg, 0x20}},
       custom([](InitSource& s) { return s.GetAvailableIImageFileFormat(); }),
       E({2, 0, 6, 4}, 1)},
      {"colour profiles attachable",
       {{Caps::kProfileOptions, 0x01}, {Caps::kColour, 0x80}},
       custom([](InitSource& s) { return s.GetAvailableICCProfile(); }),
       E({0, 2}, 1)},
      {"profiles attachable, grey scanner",
       {{Caps::kProfileOptions, 0x01}, {Caps::kColour, 0x00}},
       custom([](InitSource& s) { return s.GetAvailableICCProfile(); }),
       E({0})},
      {"camera mode 1",
       {{Caps::kCameraModes, 0x01}},
       custom([](InitSource& s) { return s.GetAvailablePelmo_CamMode(); }),
       E({0, 1, 2})},
      {"automatic feeding switchable",
       {{Caps::kAutoFeedSwitch, 0x08}},
       custom([](InitSource& s) { return s.GetAvailableAutoFeed(); }),
       E({0, 1}, 1)},
      {"hole of 0.5 inch",
       {{Caps::kCameraOptions, 0x02}, {Caps::kLargestHole, 5}},
       custom([](InitSource& s) { return s.GetAvailablePelmo_DocIgnoreHole_inches(); }),
       R(0, 32765, 6553, 0)},
      {"holes not ignored",
       {{Caps::kCameraOptions, 0x00}, {Caps::kLargestHole, 5}},
       custom([](InitSource& s) { return s.GetAvailablePelmo_DocIgnoreHole_inches(); }),
       R(0, 0, 6553, 0)},
      {"camera inversion",
       {{Caps::kCameraOptions, 0x01}},
       custom([](InitSource& s) { return s.GetAvailablePelmo_CamInverse(); }),
       E({0, 1})},
      {"very long documents",
       {{Caps::kVeryLong, 0x02}},
       custom([](InitSource& s) { return s.GetAvailablePelmo_DocVeryLong(); }),
       E({0, 1})},
      {"high skew",
       {{Caps::kHighSkew, 0x40}},
       custom([](InitSource& s) { return s.GetAvailablePelmo_DocHighSkew(); }),
       E({0, 1})},
      {"dark documents",
       {{Caps::kDarkDocument, 0x08}},
       custom([](InitSource& s) { return s.GetAvailablePelmo_DarkDocDetEnable(); }),
       E({0, 1})},
      {"ACD suppression needs both bits",
       {{Caps::kColourDetection, 0x80}},
       custom([](InitSource& s) { return s.GetAvailablePelmo_ACD_SuppressEnable(); }),
       E({0})},
      {"ACD suppression",
       {{Caps::kColourDetection, 0x90}},
       custom([](InitSource& s) { return s.GetAvailablePelmo_ACD_SuppressEnable(); }),
       E({0, 1})},
      {"saturation modes",
       {{Caps::kColourDetection, 0x40}},
       custom([](InitSource& s) { return s.GetAvailablePelmo_BkgSatMode(); }),
       E({0, 1, 2, 3})},
      {"4:2:2 sub-sampling",
       {{Caps::kProfileOptions, 0x80}},
       custom([](InitSource& s) { return s.GetAvailablePelmo_JpegSubSampling(); }),
       E({0, 1}, 1)},
      {"imprint rotations",
       {{Caps::kImprintRotations, 0x0E}},
       custom([](InitSource& s) { return s.GetAvailablePelmo_PrnRot(); }),
       E({0, 90, 180, 270}, 1)},
      {"counter switch",
       {{Caps::kImprinterCounter, 0x80}},
       custom([](InitSource& s) { return s.GetAvailablePelmo_PrnCntEnable(); }),
       E({0, 1})},
      {"no font",
       {{Caps::kImprinterFonts, 0}},
       custom([](InitSource& s) { return s.GetAvailablePelmo_PrnFont(); }),
       E({1})},
      {"five fonts",
       {{Caps::kImprinterFonts, 5}},
       custom([](InitSource& s) { return s.GetAvailablePelmo_PrnFont(); }),
       E({1, 2, 3, 4, 5})},
      {"five sizes, two spacings",
       {{Caps::kImprinterSizes, 5}, {Caps::kImprinterSpacings, 2}},
       [](InitSource& s) { return Describe(s.GetAvailablePelmo_PrnSize()) + Describe(s.GetAvailablePelmo_PrnSpace()); },
       E({1, 2, 3, 4, 5}) + E({1, 2})},
      {"four counter steps",
       {{Caps::kCounterSteps, 4}, {Caps::kCounterSteps + 1, 0}},
       custom([](InitSource& s) { return s.GetAvailablePelmo_PrnCntStep(); }),
       E({1, 2, 3, 4})},
      {"five counter steps",
       {{Caps::kCounterSteps, 5}, {Caps::kCounterSteps + 1, 0}},
       custom([](InitSource& s) { return s.GetAvailablePelmo_PrnCntStep(); }),
       E({1, 2, 3, 4, 5}, 4)},
      {"digits 3 to 6",
       {{Caps::kCounterDigitsMin, 3}, {Caps::kCounterDigitsMax, 6}},
       custom([](InitSource& s) { return s.GetAvailablePelmo_PrnCntMaxDig(); }),
       E({3, 4, 5, 6})},
      {"digits reversed: the smallest alone",
       {{Caps::kCounterDigitsMin, 7}, {Caps::kCounterDigitsMax, 4}},
       custom([](InitSource& s) { return s.GetAvailablePelmo_PrnCntMaxDig(); }),
       E({7})},
      {"no vertical offset",
       {{Caps::kImprintOffset, 0x00}},
       custom([](InitSource& s) { return s.GetAvailablePelmo_PrnVoffset_inches(); }),
       R(0, 0, 54, 0)},
      // 0.3 inch: the grid through the default gives 19710/65536; the offset starts there.
      {"vertical offset of 0.3 inch",
       {{Caps::kImprintOffset, 0x80}, {Caps::kImprintOffsetMax, 0x68}, {Caps::kImprintOffsetMax + 1, 0x01}},
       custom([](InitSource& s) { return s.GetAvailablePelmo_PrnVoffset_inches(); }),
       R(0, 19710, 54, 19710)},
      {"vertical offset of one inch",
       {{Caps::kImprintOffset, 0x80}, {Caps::kImprintOffsetMax, 0xB0}, {Caps::kImprintOffsetMax + 1, 0x04}},
       custom([](InitSource& s) { return s.GetAvailablePelmo_PrnVoffset_inches(); }),
       R(0, 65502, 54, 32778)},
      {"no front imprinter: printer 3",
       {{Caps::kImprinters, 0x10}},
       custom([](InitSource& s) { return s.GetAvailablePrinter(); }),
       E({0, 3}, 1)},
  };
  for (auto& c : cases) {
    for (const auto& [byte, value] : c.bytes) source_->SetScannerCap(byte, value);
    source_->InitConfiguration();
    EXPECT_EQ(c.read(*source_), c.expected) << c.name;
  }
}

// Counts the block walks with more than 8 bits: 255 of a kind, a step count above 255.
TEST_F(InitFixture, ImprinterListsReachTheirEndWithoutWrapping) {
  Open({});
  DebugTraceTerm();
  struct Case {
    const char* name;
    std::vector<std::pair<size_t, BYTE>> bytes;
    std::function<CTWAINContainer(InitSource&)> read;
    TW_UINT32 size;
    int64_t first, last, current;
  } cases[] = {
      {"255 fonts",
       {{Caps::kImprinterFonts, 255}},
       [](InitSource& s) { return s.GetAvailablePelmo_PrnFont(); },
       255,
       1,
       255,
       1},
      {"300 counter steps",
       {{Caps::kCounterSteps, 0x2C}, {Caps::kCounterSteps + 1, 0x01}},
       [](InitSource& s) { return s.GetAvailablePelmo_PrnCntStep(); },
       255,
       1,
       255,
       5},
      {"255 counter steps",
       {{Caps::kCounterSteps, 0xFF}, {Caps::kCounterSteps + 1, 0x00}},
       [](InitSource& s) { return s.GetAvailablePelmo_PrnCntStep(); },
       255,
       1,
       255,
       5},
      {"digits 1 to 255",
       {{Caps::kCounterDigitsMin, 1}, {Caps::kCounterDigitsMax, 255}},
       [](InitSource& s) { return s.GetAvailablePelmo_PrnCntMaxDig(); },
       255,
       1,
       255,
       1},
  };
  for (auto& c : cases) {
    for (const auto& [byte, value] : c.bytes) source_->SetScannerCap(byte, value);
    source_->InitConfiguration();
    const CTWAINEnumeration list = c.read(*source_).GetEnumeration();
    ASSERT_EQ(list.GetSize(), c.size) << c.name;
    EXPECT_EQ(list.GetAt(0).GetInteger(), c.first) << c.name;
    EXPECT_EQ(list.GetAt(c.size - 1).GetInteger(), c.last) << c.name;
    EXPECT_EQ(list.GetCurrentValue().GetInteger(), c.current) << c.name;
  }
}

// ---- orientation from paper sizes and window 0's frame -------------------------------------------------

TEST_F(InitFixture, OrientationListsAreNeverEmpty) {
  Open({});  // duplex: two windows at least
  ASSERT_GE(source_->GetWindowCount(), 2);
  struct Case {
    const char* name;
    TW_UINT16 size;
    float frameBottom;  // window 0's frame
    std::string window0, window1;
  } cases[] = {
      {"no paper size: portrait", TWSS_NONE, 11, E({0}), E({0})},
      {"A4 in a long frame", TWSS_A4, 14, E({0, 3}), E({0, 3})},
      {"A3 is too long to lie down", TWSS_A3, 17, E({0}), E({0})},
      // Sub-windows: A4 is longer than window 0's 5 inches and wider lying down: portrait stays.
      {"A4 past a short window 0", TWSS_A4, 5, E({0, 3}), E({0})},
      // Letter is 11 inches long, 8.5 wide: lying down it fits 9 inches.
      {"letter below a 9-inch window 0", TWSS_USLETTER, 9, E({0, 3}), E({3})},
      {"A5 inside a 10-inch window 0", TWSS_A5, 10, E({0, 3}), E({0, 3})},
  };
  for (const auto& c : cases) {
    source_->InitOrientationFor(c.size, c.frameBottom);
    EXPECT_EQ(Describe(source_->GetAvailableIOrientation(0u)), c.window0) << c.name;
    EXPECT_EQ(Describe(source_->GetAvailableIOrientation(1u)), c.window1) << c.name;
  }
}

// ---- the supported capabilities ----------------------------------------------------------------------

TEST_F(InitFixture, SupportedCapabilitiesAreTheFixedList) {
  std::vector<int64_t> expected = {0x100F, 0x1017, 0x1005, 0x100E, 0x0001, 0x112B, 0x111C, 0x0100, 0x1114, 0x110C,
                                   0x111A, 0x1130, 0x1131, 0x1110, 0x1112, 0x1111, 0x111F, 0x0101, 0x1120, 0x1122,
                                   0x0102, 0x0103, 0x1118, 0x1119, 0x1007, 0x1010, 0x1034, 0x1036, 0x1015, 0x1012,
                                   0x1013, 0x1014, 0x1002, 0x1003, 0x100B, 0x100D, 0x1026, 0x1027, 0x1028, 0x1029,
                                   0x102A, 0x1150, 0x1100, 0x1151, 0x112C, 0x1101, 0x1103, 0x112F, 0x1108, 0x1155,
                                   0x1153, 0x1106, 0x1149, 0x1121, 0x111B, 0x112D, 0x1116, 0x1117};
  for (int id = 0x8801; id <= 0x882D; ++id)
    if (id != 0x8815) expected.push_back(id);
  ASSERT_EQ(expected.size(), 102u);
  Open({});
  EXPECT_EQ(Supported(), expected);
  // A second open builds the same list, and so does a second run of the operation.
  ASSERT_EQ(CloseDS(), TWRC_SUCCESS);
  ASSERT_EQ(OpenDS(), TWRC_SUCCESS);
  EXPECT_EQ(Supported(), expected);
  CTWAINArray list;
  source_->InitSupportedCaps(list);
  source_->InitSupportedCaps(list);
  std::vector<int64_t> twice;
  for (TW_UINT32 i = 0; i < list.GetSize(); ++i) twice.push_back(list.GetAt(i).GetInteger());
  EXPECT_EQ(twice, expected);
}

TEST_F(InitFixture, CameraDependentCapabilitiesAreListed) {
  Open({});
  EXPECT_EQ(Items(source_->PerSideCaps()), "4150,4358,34840,34841,34839,34844");
  // A second initialisation adds none twice.
  source_->InitConfiguration();
  EXPECT_EQ(source_->PerSideCaps().GetSize(), 6u);
}

TEST_F(InitFixture, InitialisationIsTraced) {
  TraceOn();
  Open({});
  const std::string trace = root_->Trace();
  for (const char* name :
       {" CPelmo4700DataSource::InitConfiguration\r\n", " CPelmo4700DataSource::InitSupportedCaps\r\n",
        " CPelmo4700DataSource::InitPrinterIndex\r\n", " CPelmo4700DataSource::InitIUnits\r\n",
        " CPelmo4700DataSource::InitPrinters\r\n", " CPelmo4700DataSource::InitIOrientation\r\n"})
    EXPECT_NE(trace.find(name), std::string::npos) << name;
  EXPECT_EQ(trace.find("InitPelmo_DarkDocDetSens"), std::string::npos);
}

}  // namespace
