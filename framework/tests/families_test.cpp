// The base capability families: the two-list, single-list, range, array and one-value rules, the
// keyed pairs, the read-only answers, the palettes and InitConfiguration.
#include <gtest/gtest.h>

#include "fake_device.h"
#include "win32/root.h"
#include "win32/time.h"

using namespace Corvane;
using pelmo::test::FakeDataSource;
using pelmo::test::kAccepted;
using pelmo::test::kAdjusted;
using pelmo::test::kRefused;
using pelmo::test::Outcome;

namespace {

CTWAINOneValue U16(TW_UINT32 v) { return CTWAINOneValue(v, TWTY_UINT16); }

CTWAINEnumeration List16(std::initializer_list<TW_UINT32> values) {
  CTWAINEnumeration e;
  for (TW_UINT32 v : values) e.AddValue(U16(v));
  return e;
}

std::vector<TW_UINT32> Values(const CTWAINContainer& container) {
  std::vector<TW_UINT32> values;
  CTWAINArray list = container.GetArray();
  for (TW_UINT32 i = 0; i < list.GetSize(); ++i) values.push_back(list.GetAt(i).GetValue());
  return values;
}

// A device with more units and orientations than the framework's defaults, and printers.
class Device : public FakeDataSource {
 public:
  void InitIUnits(CTWAINEnumeration& list) override {
    list.RemoveAll();
    list.AddValue(U16(TWUN_INCHES), true, true);
    list.AddValue(U16(TWUN_CENTIMETERS));
    list.AddValue(U16(TWUN_PIXELS));
  }
  void InitIOrientation(CTWAINEnumeration& list) override {
    list.RemoveAll();
    for (TW_UINT16 v = 0; v < 3; ++v) list.AddValue(U16(v), v == 0, v == 0);
  }
  bool InitConfiguration() override {
    CTWAINDataSource::InitConfiguration();
    m_PrinterDefault.RemoveAll();
    for (TW_UINT16 p = 0; p < kPrinterCount; ++p) m_PrinterDefault.AddValue(U16(p), p == 0, p == 0);
    m_Printer = m_PrinterDefault;
    return true;
  }
};

class Families : public ::testing::Test {
 protected:
  void SetUp() override {
    device.Initialize(nullptr);
    ASSERT_TRUE(device.InitConfiguration());
  }

  win32::ScopedSystemRoot root;
  win32::ScopedVirtualClock clock;
  Device device;
};

TEST_F(Families, TwoListValueSetter) {
  // The current list narrowed to inches: centimetres come back from the default list.
  EXPECT_EQ(Outcome([&] { device.SetIUnits(List16({TWUN_INCHES})); }), kAccepted);
  EXPECT_EQ(Values(device.GetAvailableIUnits()), (std::vector<TW_UINT32>{TWUN_INCHES}));
  EXPECT_EQ(Outcome([&] { device.SetIUnits(TWUN_CENTIMETERS); }), kAccepted);
  EXPECT_EQ(Values(device.GetAvailableIUnits()), (std::vector<TW_UINT32>{TWUN_INCHES, TWUN_CENTIMETERS}));
  EXPECT_EQ(device.GetCurrentIUnits(), TWUN_CENTIMETERS);
  EXPECT_EQ(Outcome([&] { device.SetIUnits(TWUN_MILLIMETERS); }), kRefused);
  EXPECT_EQ(device.GetCurrentIUnits(), TWUN_CENTIMETERS);

  // Current {0, 2}, default {0, 1, 2}: 1 is not added but the nearer (earlier) member chosen.
  EXPECT_EQ(Outcome([&] { device.SetIOrientation(List16({0, 2})); }), kAccepted);
  EXPECT_EQ(Outcome([&] { device.SetIOrientation(1); }), kAdjusted);
  EXPECT_EQ(device.GetCurrentIOrientation(), 0);
  EXPECT_EQ(Values(device.GetAvailableIOrientation()), (std::vector<TW_UINT32>{0, 2}));
}

TEST_F(Families, TwoListEnumerationSetterAndReset) {
  CTWAINEnumeration start = device.GetAvailableIUnits().GetEnumeration();
  EXPECT_EQ(Outcome([&] { device.SetIUnits(List16({TWUN_POINTS, TWUN_TWIPS})); }), kRefused);
  CTWAINEnumeration after = device.GetAvailableIUnits().GetEnumeration();
  EXPECT_EQ(Values(CTWAINContainer(after)), Values(CTWAINContainer(start)));
  EXPECT_EQ(after.GetCurrentIndex(), start.GetCurrentIndex());

  CTWAINEnumeration request = List16({TWUN_PIXELS, TWUN_POINTS});
  EXPECT_EQ(Outcome([&] { device.SetIUnits(request); }), kAdjusted);
  EXPECT_EQ(Values(device.GetAvailableIUnits()), (std::vector<TW_UINT32>{TWUN_PIXELS}));
  EXPECT_EQ(device.ResetIUnits(), TWUN_INCHES);
  CTWAINEnumeration reset = device.GetAvailableIUnits().GetEnumeration();
  EXPECT_EQ(Values(CTWAINContainer(reset)), (std::vector<TW_UINT32>{TWUN_INCHES, TWUN_CENTIMETERS, TWUN_PIXELS}));
  EXPECT_EQ(reset.GetDefaultIndex(), 0u);
}

TEST_F(Families, TruthValueWithOnlyFalse) {
  device.script.extraCaps = {CAP_THUMBNAILSENABLED};
  device.InitConfiguration();
  EXPECT_FALSE(device.GetCurrentThumbnailsEnabled());
  EXPECT_EQ(Outcome([&] { device.SetThumbnailsEnabled(true); }), kRefused);
  EXPECT_EQ(Outcome([&] { device.SetThumbnailsEnabled(false); }), kAccepted);
}

TEST_F(Families, SingleListFamilies) {
  EXPECT_EQ(Outcome([&] { device.SetJobControl(3); }), kRefused);
  EXPECT_EQ(device.GetCurrentJobControl(), TWJC_NONE);
  EXPECT_EQ(device.GetCurrentIBitOrder(), TWBO_MSBFIRST);
  EXPECT_EQ(Outcome([&] { device.SetIBitOrder(TWBO_LSBFIRST); }), kRefused);
  EXPECT_EQ(device.ResetIPixelFlavor(), TWPF_CHOCOLATE);
  EXPECT_EQ(device.QuerySupportJobControl(), 31u);
}

TEST_F(Families, TransferCount) {
  struct Case {
    TW_INT16 value;
    bool accepted;
  } cases[] = {{0, false}, {-2, false}, {-32768, false}, {-1, true}, {1, true}, {32767, true}};
  for (const auto& c : cases) {
    device.ResetXferCount();
    device.SetXferCount(7);
    auto outcome = Outcome([&] { device.SetXferCount(c.value); });
    EXPECT_EQ(outcome, c.accepted ? kAccepted : kRefused) << c.value;
    EXPECT_EQ(device.GetCurrentXferCount(), c.accepted ? c.value : 7) << c.value;
  }
  EXPECT_EQ(device.ResetXferCount(), -1);
}

TEST_F(Families, BatchBuffersRange) {
  device.SetMaxBatchBuffers(CTWAINRange(1, 50, 1, 10, 10));
  device.SetMaxBatchBuffers(100u);  // stored as it is
  EXPECT_EQ(device.GetCurrentMaxBatchBuffers(), 100u);
  EXPECT_EQ(device.GetAvailableMaxBatchBuffers().GetRange().GetItemType(), TWTY_UINT32);
  EXPECT_EQ(Outcome([&] { device.SetMaxBatchBuffers(CTWAINEnumeration()); }), kRefused);
  EXPECT_EQ(device.ResetMaxBatchBuffers(), 0u);  // the constructed default range
}

TEST_F(Families, PrinterFamiliesAreKeptPerPrinter) {
  EXPECT_EQ(device.GetDefaultPrinterSuffix(), "0000");
  device.SetPrinterSuffix("A-");
  device.SetPrinter(3);
  device.SetPrinterSuffix("B-");
  device.SetPrinterIndex(44);
  EXPECT_EQ(device.ResetPrinterSuffix(), "0000");
  device.SetPrinter(0);
  EXPECT_EQ(device.GetCurrentPrinterSuffix(), "A-");
  EXPECT_EQ(device.GetCurrentPrinterIndex(), 0u);
  device.SetPrinterString("printed text");
  CTWAINEnumeration text = device.GetCurrentPrinterString();
  EXPECT_EQ(text.GetCurrentValue().GetItemType(), TWTY_STR255);
  EXPECT_EQ(text.GetCurrentValue().GetString(), "printed text");
  device.SetPrinter(3);
  EXPECT_EQ(device.GetCurrentPrinterIndex(), 44u);
  EXPECT_TRUE(device.GetCurrentPrinterString().IsEmpty());
  // A printer with an empty enable list: reading it is a container error, not a crash.
  EXPECT_THROW(device.GetCurrentPrinterEnabled(), CTWAINException);
}

TEST_F(Families, ReadOnlyAnswers) {
  EXPECT_EQ(device.GetAuthor(), "Test Maker Test Scanner");
  EXPECT_EQ(device.QuerySupportAuthor(), 13u);
  EXPECT_EQ(Outcome([&] { device.SetAuthor("x"); }).second, TWCC_CAPBADOPERATION);
  EXPECT_TRUE(device.SupportsCustomDSData());
  EXPECT_EQ(device.GetDuplex(), TWDX_NONE);
  EXPECT_EQ(device.GetFeederAlignment(), TWFA_NONE);
  EXPECT_EQ(device.GetSupportedCaps().GetSize(), 26u);
  // Minimum width 1 inch, physical width 8.5 inches, in inches and in pixels at 300 dpi.
  EXPECT_FLOAT_EQ(device.GetIMinimumWidth(), 1.0f);
  EXPECT_FLOAT_EQ(device.GetIPhysicalHeight(), 14.0f);
  device.SetIXResolution(300.0f);  // in inches: in pixels only 1 can be set
  device.SetIUnits(TWUN_PIXELS);
  EXPECT_FLOAT_EQ(device.GetIMinimumWidth(), 300.0f);
  EXPECT_FLOAT_EQ(device.GetIPhysicalWidth(), 2550.0f);
  EXPECT_FLOAT_EQ(device.GetIMinimumHeight(), 400.0f);  // Y stays at 200 dpi
  EXPECT_FLOAT_EQ(device.GetCurrentIXResolutionDPI(), 300.0f);
  EXPECT_EQ(Outcome([&] { device.IsFeederLoaded(); }).second, TWCC_CAPUNSUPPORTED);
  EXPECT_EQ(Outcome([&] { device.QuerySupportRewindPage(); }).second, TWCC_CAPUNSUPPORTED);
}

TEST_F(Families, AuthorKeepsTheBlankOfAnEmptyProduct) {
  class Nameless : public Device {
   public:
    void InitIdentity(TW_IDENTITY& identity) override {
      MakeIdentity(identity, "M", "F", "", 1, 0, 13, 1, "", 2, 0, 3);
    }
  } nameless;
  nameless.Initialize(nullptr);
  EXPECT_EQ(nameless.GetAuthor(), "M ");
}

TEST_F(Families, InitConfigurationFillsTheDefaults) {
  EXPECT_EQ(Values(device.GetAvailableIXferMech()), (std::vector<TW_UINT32>{TWSX_NATIVE, TWSX_FILE, TWSX_MEMORY}));
  EXPECT_EQ(Values(device.GetAvailableIImageFileFormat()), (std::vector<TW_UINT32>{TWFF_BMP, TWFF_TIFF}));
  EXPECT_EQ(device.GetCurrentIImageFileFormat(), TWFF_BMP);
  for (TW_UINT16 mech : {TWSX_NATIVE, TWSX_FILE, TWSX_MEMORY}) {
    device.SetIXferMech(mech);
    EXPECT_EQ(device.GetCurrentICompression(), TWCP_NONE);
  }
  EXPECT_EQ(device.GetCurrentIPixelType(), TWPT_BW);
  EXPECT_EQ(device.GetCurrentIMaxFrames(), 1);
  EXPECT_EQ(device.GetCurrentXferCount(), -1);
  EXPECT_FALSE(device.GetCurrentTIFFMultipage());
  // Not listed: initialised (or not) but never reset, so their current lists stay empty.
  EXPECT_TRUE(device.GetAvailableIAutomaticDeskew().GetEnumeration().IsEmpty());
  EXPECT_TRUE(device.GetAvailableThumbnailsEnabled().GetEnumeration().IsEmpty());
  EXPECT_THROW(device.GetDefaultIAutomaticDeskew(), CTWAINArrayException);  // nothing in the default list
  // The device's memory set-up replaced the framework's.
  TW_SETUPMEMXFER memory = device.GetSetupMemXfer();
  EXPECT_EQ(+memory.Preferred, 1048576u);
  // The palettes of black and white and of grey.
  device.SetIPixelType(TWPT_BW);
  TW_PALETTE8 bw = device.GetPalette8();
  EXPECT_EQ(bw.Colors[1].Channel2, 255);
  EXPECT_EQ(bw.Colors[0].Channel1, 0);
  device.SetIPixelType(TWPT_GRAY);
  EXPECT_EQ(device.GetPalette8().Colors[77].Channel3, 77);
  device.SetIPixelType(TWPT_RGB);
  EXPECT_EQ(Outcome([&] { device.GetPalette8(); }), kRefused);
}

}  // namespace
