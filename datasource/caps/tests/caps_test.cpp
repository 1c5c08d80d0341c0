// The device's capability families: the shared acceptance rules as one table of cases, and each
// kind through DS_Entry on a data source opened against the emulated scanner.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "DataSource/CorvaneDataSource.h"
#include "Escape/EscapeRecords.h"
#include "Pelmo4700DSApp.h"
#include "Pelmo4700DataSource.h"
#include "emulator/sense.h"
#include "fake_dsm.h"
#include "quenta_fixture.h"

namespace {

using Corvane::CTWAINContainer;
using Corvane::CTWAINEnumeration;
using Corvane::CTWAINOneValue;
using Corvane::CTWAINRange;
using PelmoCaps::Outcome;
namespace Caps = Escape::Caps;

CTWAINOneValue U16(TW_UINT16 v) { return CTWAINOneValue(v, TWTY_UINT16); }
CTWAINOneValue Bool(bool v) { return CTWAINOneValue(v ? 1u : 0u, TWTY_BOOL); }

CTWAINEnumeration List(std::vector<CTWAINOneValue> items, TW_UINT32 current = 0, TW_UINT32 defaultIndex = 0) {
  CTWAINEnumeration list;
  for (const auto& item : items) list.AddValue(item);
  list.SetCurrentIndex(current);
  list.SetDefaultIndex(defaultIndex);
  return list;
}

std::vector<int64_t> Values(const Corvane::CTWAINArray& list) {
  std::vector<int64_t> values;
  for (TW_UINT32 i = 0; i < list.GetSize(); ++i) values.push_back(list.GetAt(i).GetInteger());
  return values;
}

// ---- the acceptance rules ------------------------------------------------------------------------

TEST(AcceptanceRules, OneValueIntoAList) {
  struct Case {
    const char* name;
    CTWAINEnumeration current, defaults;
    CTWAINOneValue value;
    Outcome outcome;
    std::vector<int64_t> list;
    TW_UINT32 index;
  } cases[] = {
      {"exact member", List({U16(100), U16(200), U16(300)}), List({U16(100), U16(200), U16(300)}), U16(200),
       PelmoCaps::kAccepted, {100, 200, 300}, 1},
      {"tie goes to the earlier item", List({U16(100), U16(200), U16(300)}), List({U16(100), U16(200), U16(300)}),
       U16(150), PelmoCaps::kAdjusted, {100, 200, 300}, 0},
      {"tie in another order", List({U16(200), U16(100), U16(300)}), List({U16(200), U16(100), U16(300)}), U16(150),
       PelmoCaps::kAdjusted, {200, 100, 300}, 0},
      {"fixed-point tie", List({CTWAINOneValue(75.0f), CTWAINOneValue(100.0f)}),
       List({CTWAINOneValue(75.0f), CTWAINOneValue(100.0f)}), CTWAINOneValue(87.5f), PelmoCaps::kAdjusted,
       {75 * 65536, 100 * 65536}, 0},
      {"default list lends the value", List({Bool(false)}), List({Bool(false), Bool(true)}), Bool(true),
       PelmoCaps::kAccepted, {0, 1}, 1},
      {"outside the span and the defaults", List({U16(100), U16(200)}), List({U16(100), U16(200)}), U16(400),
       PelmoCaps::kRefused, {100, 200}, 0},
      {"another item type", List({U16(100), U16(200)}), List({U16(100), U16(200)}), CTWAINOneValue(150.0f),
       PelmoCaps::kRefused, {100, 200}, 0},
  };
  for (auto& c : cases) {
    EXPECT_EQ(PelmoCaps::SetListValue(c.current, c.defaults, c.value), c.outcome) << c.name;
    EXPECT_EQ(Values(c.current), c.list) << c.name;
    EXPECT_EQ(c.current.GetCurrentIndex(), c.index) << c.name;
  }
}

TEST(AcceptanceRules, EnumerationIntoAList) {
  const CTWAINEnumeration defaults = List({U16(1), U16(3), U16(5)});
  struct Case {
    const char* name;
    CTWAINEnumeration requested;
    Outcome outcome;
    std::vector<int64_t> list;
    TW_UINT32 current;
  } cases[] = {
      {"every item taken", List({U16(5), U16(1)}, 1, 0), PelmoCaps::kAccepted, {5, 1}, 1},
      {"some items taken", List({U16(3), U16(7)}), PelmoCaps::kAdjusted, {3}, 0},
      {"nothing taken", List({U16(7), U16(9)}), PelmoCaps::kRefused, {1, 3, 5}, 2},
      {"indexes outside the list", List({U16(3), U16(5)}, 4, 4), PelmoCaps::kRefused, {1, 3, 5}, 2},
  };
  for (auto& c : cases) {
    CTWAINEnumeration current = List({U16(1), U16(3), U16(5)}, 2, 1);
    EXPECT_EQ(PelmoCaps::SetListContainer(current, defaults, c.requested), c.outcome) << c.name;
    EXPECT_EQ(Values(current), c.list) << c.name;
    EXPECT_EQ(current.GetCurrentIndex(), c.current) << c.name;
  }
}

TEST(AcceptanceRules, OneValueIntoARange) {
  struct Case {
    float minimum, maximum, step, value;
    Outcome outcome;
    float current;
  } cases[] = {
      {0, 100, 10, 40, PelmoCaps::kAccepted, 40},  {0, 100, 10, 45, PelmoCaps::kAdjusted, 40},
      {0, 100, 10, 46, PelmoCaps::kAdjusted, 50},  {0, 100, 10, 100, PelmoCaps::kAccepted, 100},
      {0, 100, 10, 101, PelmoCaps::kRefused, 20},  {0, 100, 10, -1, PelmoCaps::kRefused, 20},
      // The grid's next member (100) lies past the maximum: the lower one is taken.
      {0, 98, 10, 97, PelmoCaps::kAdjusted, 90},
  };
  for (const auto& c : cases) {
    CTWAINRange range(c.minimum, c.maximum, c.step, 20, 20);
    EXPECT_EQ(PelmoCaps::SetRangeValue(range, CTWAINOneValue(c.value)), c.outcome) << c.value;
    EXPECT_FLOAT_EQ(range.GetCurrentValue().GetFloat(), c.current) << c.value;
  }
}

TEST(AcceptanceRules, RangeIntoARange) {
  const CTWAINRange defaults(0, 100, 10, 20, 20);
  CTWAINRange current = defaults;
  EXPECT_EQ(PelmoCaps::SetRangeContainer(current, defaults, CTWAINRange(10, 90, 10, 50, 50)), PelmoCaps::kAccepted);
  EXPECT_FLOAT_EQ(current.GetMinValue().GetFloat(), 10);
  EXPECT_FLOAT_EQ(current.GetMaxValue().GetFloat(), 90);
  EXPECT_FLOAT_EQ(current.GetCurrentValue().GetFloat(), 50);
  // 5 is not a member of the default range: not taken, the current range stays.
  EXPECT_EQ(PelmoCaps::SetRangeContainer(current, defaults, CTWAINRange(5, 95, 10, 55, 55)), PelmoCaps::kAdjusted);
  EXPECT_FLOAT_EQ(current.GetMinValue().GetFloat(), 10);
  EXPECT_FLOAT_EQ(current.GetCurrentValue().GetFloat(), 50);
}

TEST(AcceptanceRules, Gamma) {
  struct Case {
    float value;
    Outcome outcome;
    float stored;
  } cases[] = {
      {0.1f, PelmoCaps::kAccepted, 0.1f}, {10.0f, PelmoCaps::kAccepted, 10.0f}, {2.2f, PelmoCaps::kAccepted, 2.2f},
      {0.05f, PelmoCaps::kAdjusted, 0.1f}, {25.0f, PelmoCaps::kAdjusted, 10.0f},
      {std::numeric_limits<float>::quiet_NaN(), PelmoCaps::kAdjusted, 3.0f},
  };
  for (const auto& c : cases) {
    float stored = 3.0f;
    EXPECT_EQ(PelmoCaps::SetGammaValue(stored, c.value), c.outcome) << c.value;
    EXPECT_FLOAT_EQ(stored, c.stored) << c.value;
  }
}

// ---- the families through DS_Entry ---------------------------------------------------------------

// Allocations after the first `g_allocationsLeft` fail.
int g_allocationsLeft = 0;
void* FailingAllocator(std::size_t bytes) {
  if (g_allocationsLeft-- <= 0) return nullptr;
  return ::operator new(bytes, std::nothrow);
}

// The device data source, with a way to offer one more X resolution than the scanner has (every
// window's lists get it).
class TestSource : public CPelmo4700DataSource {
 public:
  void OfferXResolution(float dpi) {
    for (TW_UINT32 window = 0; window < m_CapIXResolution.Count(); ++window) {
      m_CapIXResolution.Default(window).AddValue(CTWAINOneValue(dpi));
      m_CapIXResolution.Current(window) = m_CapIXResolution.Default(window);
    }
  }
  const Corvane::CTWAINEnumeration& DefaultResolutions(TW_UINT32 window) { return m_CapIXResolution.Default(window); }
  // Every resolution bit set, and the lists built anew from them.
  void ScannerResolutions() {
    m_ScannerCaps[Caps::kResolutionsHigh] = 0x0F;
    m_ScannerCaps[Caps::kResolutionsLow] = 0xFF;
    InitIXResolution();
  }
  // Gives one camera side's filter arrays a value of their own.
  void SetSideFilter(TW_UINT32 side, TW_UINT16 filter) {
    m_CapIFilter[side].Default.RemoveAll();
    m_CapIFilter[side].Default.Add(CTWAINOneValue(filter, TWTY_UINT16));
    m_CapIFilter[side].Current = m_CapIFilter[side].Default;
  }
  // The printers and units that the device's own lists will offer.
  void OfferPrintersAndUnits() {
    m_PrinterDefault.RemoveAll();
    m_PrinterDefault.AddValue(CTWAINOneValue(TWPR_IMPRINTERTOPBEFORE, TWTY_UINT16), true, true);
    m_PrinterDefault.AddValue(CTWAINOneValue(PelmoCaps::TWPR_IMPRINTERBOTTOMAFTER, TWTY_UINT16));
    m_Printer = m_PrinterDefault;
    m_UnitsDefault.RemoveAll();
    m_UnitsDefault.AddValue(CTWAINOneValue(TWUN_INCHES, TWTY_UINT16), true, true);
    m_UnitsDefault.AddValue(CTWAINOneValue(TWUN_MILLIMETERS, TWTY_UINT16));
    m_Units = m_UnitsDefault;
  }
  // Printers 0 and 3 can be switched on and off, and are on.
  void OfferPrinterSwitches() {
    for (int printer : {0, 3}) {
      m_PrinterEnabledDefault[printer].RemoveAll();
      m_PrinterEnabledDefault[printer].AddValue(CTWAINOneValue(0u, TWTY_BOOL));
      m_PrinterEnabledDefault[printer].AddValue(CTWAINOneValue(1u, TWTY_BOOL), true, true);
      m_PrinterEnabled[printer] = m_PrinterEnabledDefault[printer];
    }
  }
  // A current printer and camera side that no family holds (the lists never offer them).
  void ForceOutsideIndexes() {
    m_Printer.RemoveAll();
    m_Printer.AddValue(CTWAINOneValue(8u, TWTY_UINT16), true, true);
    m_CapCameraSide.Current.RemoveAll();
    m_CapCameraSide.Current.AddValue(CTWAINOneValue(3u, TWTY_UINT16), true, true);
  }
  // A colour scanner with JPEG: the pixel-type and compression lists built anew, and JFIF files
  // among the file formats.
  void OfferColourAndJpeg() {
    m_ScannerCaps[Caps::kColour] |= 0x80;
    m_ScannerCaps[Caps::kJpeg] |= 0x20;
    InitIPixelType();
    InitICompression();
    const CTWAINOneValue jfif(TWFF_JFIF, TWTY_UINT16);
    if (!m_ImageFileFormatDefault.Contains(jfif)) m_ImageFileFormatDefault.AddValue(jfif);
    m_ImageFileFormat = m_ImageFileFormatDefault;
  }
  // Changes one byte of the scanner's capability block.
  void SetScannerCap(size_t byte, BYTE value) { m_ScannerCaps[byte] = value; }
  // The side the page in hand comes from (1 front, 2 back).
  void SetPageSide(TW_UINT32 side) { m_PageSide = side; }
  // The front profile's size field claims more than its block holds.
  void OverstateFrontProfile() {
    BYTE* block = static_cast<BYTE*>(m_hFrontIcc);
    Escape::Store<uint32_t>(block + 3, Escape::Load<uint32_t>(block + 3) + 1000);
  }
  // A window's current frame, in inches, with nothing following it.
  void SetWindowFrameInches(TW_UINT32 window, const TW_FRAME& frame) {
    m_CapIFrames.Current(window).RemoveAll();
    m_CapIFrames.Current(window).AddValue(CTWAINOneValue(frame), true, true);
  }
  // Counts the scan-mode refreshes and the moves of the application's values into the windows.
  void RefreshScanMode() override {
    ++refreshes;
    CPelmo4700DataSource::RefreshScanMode();
  }
  void TrnasferAPItoUImode() override {
    ++transfers;
    CPelmo4700DataSource::TrnasferAPItoUImode();
  }
  int refreshes = 0;
  int transfers = 0;
  // The sensors in use, as the multifeed rules would leave them.
  void UseSensors(std::initializer_list<TW_UINT8> sensors) {
    m_CapPelmo_MFDSensorEnable.Current.RemoveAll();
    for (TW_UINT8 sensor : sensors) m_CapPelmo_MFDSensorEnable.Current.Add(CTWAINOneValue(sensor, TWTY_UINT8));
  }
};

class Families : public quenta_test::SourceFixture<TestSource> {
 protected:
  void SetUp() override {
    Make();
    ASSERT_EQ(OpenDS(), TWRC_SUCCESS) << Condition();
    windows_ = source_->GetWindowCount();
    ASSERT_GE(windows_, 2u);
  }
  void TearDown() override { PelmoCaps::SetAllocator(nullptr); }
  // A message that answers a container; the return code goes to `rc`.
  CTWAINContainer Ask(TW_UINT16 msg, TW_UINT16 cap, TW_UINT16* rc = nullptr) {
    TW_CAPABILITY capability{cap, TWON_DONTCARE16, nullptr};
    TW_UINT16 result = Call(DG_CONTROL, DAT_CAPABILITY, msg, &capability);
    if (rc != nullptr) *rc = result;
    if (result != TWRC_SUCCESS) {
      if (rc == nullptr) ADD_FAILURE() << "capability " << cap << " message " << msg << " condition " << Condition();
      return CTWAINContainer();
    }
    CTWAINContainer answer(capability);
    DSMFree(capability.hContainer);
    return answer;
  }
  TW_UINT16 Set(TW_UINT16 cap, const CTWAINContainer& value) {
    TW_CAPABILITY capability{cap, static_cast<TW_UINT16>(value.GetKind()), value.ToTWAINHandle()};
    TW_UINT16 rc = Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
    DSMFree(capability.hContainer);
    return rc;
  }
  TW_UINT16 SetOne(TW_UINT16 cap, const CTWAINOneValue& value) { return Set(cap, CTWAINContainer(value)); }
  int64_t Current(TW_UINT16 cap) { return Ask(MSG_GETCURRENT, cap).GetOneValue().GetInteger(); }
  int64_t Default(TW_UINT16 cap) { return Ask(MSG_GETDEFAULT, cap).GetOneValue().GetInteger(); }

  TW_UINT32 windows_ = 0;
};

constexpr int64_t kFix(int whole) { return static_cast<int64_t>(whole) * 65536; }
// A TW_FIX32 value as the container reads it: whole part times 65536 plus the fraction.
int64_t kFixOf(float value) { return static_cast<int64_t>(value * 65536.0f + 0.5f); }

TEST_F(Families, SingleListAnswersEveryMessage) {
  CTWAINContainer available = Ask(MSG_GET, CAP_INDICATORS);
  ASSERT_EQ(available.GetKind(), static_cast<TW_UINT32>(TWON_ENUMERATION));
  EXPECT_EQ(Values(available.GetEnumeration()), (std::vector<int64_t>{0, 1}));
  EXPECT_EQ(Current(CAP_INDICATORS), 1);
  EXPECT_EQ(Default(CAP_INDICATORS), 1);
  EXPECT_EQ(SetOne(CAP_INDICATORS, Bool(false)), TWRC_SUCCESS);
  EXPECT_EQ(Current(CAP_INDICATORS), 0);
  // Constrained to FALSE, then TRUE comes back from the default list.
  EXPECT_EQ(Set(CAP_INDICATORS, CTWAINContainer(List({Bool(false)}))), TWRC_SUCCESS);
  EXPECT_EQ(Values(Ask(MSG_GET, CAP_INDICATORS).GetEnumeration()), (std::vector<int64_t>{0}));
  EXPECT_EQ(SetOne(CAP_INDICATORS, Bool(true)), TWRC_SUCCESS);
  EXPECT_EQ(Values(Ask(MSG_GET, CAP_INDICATORS).GetEnumeration()), (std::vector<int64_t>{0, 1}));
  EXPECT_EQ(Current(CAP_INDICATORS), 1);
  EXPECT_EQ(Set(CAP_INDICATORS, CTWAINContainer(List({U16(7)}))), TWRC_FAILURE);
  EXPECT_EQ(Condition(), TWCC_BADVALUE);
  EXPECT_EQ(Ask(MSG_RESET, CAP_INDICATORS).GetOneValue().GetInteger(), 1);
  EXPECT_EQ(Current(CAP_INDICATORS), 1);
  EXPECT_EQ(Ask(MSG_QUERYSUPPORT, CAP_INDICATORS).GetOneValue().GetValue(), 31u);
  // Extended image information may be set and reset on this device.
  EXPECT_EQ(Ask(MSG_QUERYSUPPORT, ICAP_EXTIMAGEINFO).GetOneValue().GetValue(), 31u);
  EXPECT_EQ(SetOne(ICAP_EXTIMAGEINFO, Bool(true)), TWRC_SUCCESS);
  EXPECT_EQ(Current(ICAP_EXTIMAGEINFO), 1);
  EXPECT_EQ(Ask(MSG_RESET, ICAP_EXTIMAGEINFO).GetOneValue().GetInteger(), 0);
}

TEST_F(Families, SingleRangeAnswersEveryMessage) {
  CTWAINContainer available = Ask(MSG_GET, ICAP_JPEGQUALITY);
  ASSERT_EQ(available.GetKind(), static_cast<TW_UINT32>(TWON_RANGE));
  EXPECT_EQ(available.GetRange().GetMaxValue().GetInteger(), 99);
  EXPECT_EQ(Current(ICAP_JPEGQUALITY), 29);
  EXPECT_EQ(Default(ICAP_JPEGQUALITY), 29);
  auto i16 = [](int v) { return CTWAINOneValue::FromInteger(v, TWTY_INT16); };
  EXPECT_EQ(SetOne(ICAP_JPEGQUALITY, i16(70)), TWRC_SUCCESS);
  EXPECT_EQ(Current(ICAP_JPEGQUALITY), 70);
  CTWAINRange tens;
  tens.SetItemType(TWTY_INT16);
  tens.Set(i16(10), i16(90), i16(10), i16(50), i16(50));
  EXPECT_EQ(Set(ICAP_JPEGQUALITY, CTWAINContainer(tens)), TWRC_SUCCESS);
  EXPECT_EQ(Current(ICAP_JPEGQUALITY), 50);
  EXPECT_EQ(SetOne(ICAP_JPEGQUALITY, i16(46)), TWRC_CHECKSTATUS);
  EXPECT_EQ(Condition(), TWCC_BADVALUE);
  EXPECT_EQ(Current(ICAP_JPEGQUALITY), 50);
  EXPECT_EQ(SetOne(ICAP_JPEGQUALITY, i16(95)), TWRC_FAILURE);
  EXPECT_EQ(Current(ICAP_JPEGQUALITY), 50);
  EXPECT_EQ(Ask(MSG_RESET, ICAP_JPEGQUALITY).GetOneValue().GetInteger(), 29);
  EXPECT_EQ(Ask(MSG_QUERYSUPPORT, ICAP_JPEGQUALITY).GetOneValue().GetValue(), 31u);
}

TEST_F(Families, PerWindowListsChangeWindowZeroOnly) {
  // Advanced frames are off: every set without a window reaches window 0, the others keep theirs.
  EXPECT_EQ(Values(Ask(MSG_GET, ICAP_AUTOBRIGHT).GetEnumeration()), (std::vector<int64_t>{0, 1}));
  EXPECT_EQ(Default(ICAP_AUTOBRIGHT), 1);
  EXPECT_EQ(SetOne(ICAP_AUTOBRIGHT, Bool(false)), TWRC_SUCCESS);
  EXPECT_EQ(Current(ICAP_AUTOBRIGHT), 0);
  EXPECT_FALSE(source_->GetCurrentIAutoBright(0u));
  for (TW_UINT32 w = 1; w < windows_; ++w) EXPECT_TRUE(source_->GetCurrentIAutoBright(w)) << w;
  EXPECT_EQ(Set(ICAP_AUTOBRIGHT, CTWAINContainer(List({Bool(false)}))), TWRC_SUCCESS);
  EXPECT_EQ(Values(CTWAINContainer(source_->GetAvailableIAutoBright(1u)).GetEnumeration()),
            (std::vector<int64_t>{0, 1}));
  EXPECT_EQ(Ask(MSG_RESET, ICAP_AUTOBRIGHT).GetOneValue().GetInteger(), 1);
  EXPECT_EQ(Values(Ask(MSG_GET, ICAP_AUTOBRIGHT).GetEnumeration()), (std::vector<int64_t>{0, 1}));
  EXPECT_EQ(Ask(MSG_QUERYSUPPORT, ICAP_AUTOBRIGHT).GetOneValue().GetValue(), 31u);

  // The deskew and the rotation follow the same rule.
  const bool deskew = source_->GetCurrentIAutomaticDeskew(1u);
  EXPECT_EQ(SetOne(ICAP_AUTOMATICDESKEW, Bool(false)), TWRC_SUCCESS);
  EXPECT_EQ(Current(ICAP_AUTOMATICDESKEW), 0);
  EXPECT_EQ(source_->GetCurrentIAutomaticDeskew(1u), deskew);
  source_->SetIRotation(0.0f, 1u);
  EXPECT_EQ(SetOne(ICAP_ROTATION, CTWAINOneValue(0.0f)), TWRC_SUCCESS);
  EXPECT_EQ(SetOne(ICAP_ROTATION, CTWAINOneValue(45.0f)), source_->GetAvailableIRotation().GetEnumeration().GetSize() > 1
                                                               ? TWRC_CHECKSTATUS
                                                               : TWRC_FAILURE);
  EXPECT_FLOAT_EQ(source_->GetCurrentIRotation(1u), 0.0f);
}

TEST_F(Families, PerWindowAndPixelTypeRanges) {
  CTWAINContainer available = Ask(MSG_GET, ICAP_BRIGHTNESS);
  ASSERT_EQ(available.GetKind(), static_cast<TW_UINT32>(TWON_RANGE));
  EXPECT_EQ(available.GetRange().GetMinValue().GetInteger(), kFix(-1000));
  EXPECT_EQ(Default(ICAP_CONTRAST), kFix(400));  // black and white starts at 400
  EXPECT_EQ(SetOne(ICAP_BRIGHTNESS, CTWAINOneValue(25.0f)), TWRC_SUCCESS);
  EXPECT_EQ(Current(ICAP_BRIGHTNESS), kFix(25));
  // Only window 0's black-and-white range changed.
  for (TW_UINT32 index = 1; index < 3 * windows_; ++index) EXPECT_FLOAT_EQ(source_->GetCurrentIBrightness(index), 0.0f);
  // An enumeration is refused by the framework and changes nothing.
  EXPECT_EQ(Set(ICAP_BRIGHTNESS, CTWAINContainer(List({CTWAINOneValue(5.0f)}))), TWRC_FAILURE);
  EXPECT_EQ(Current(ICAP_BRIGHTNESS), kFix(25));
  EXPECT_EQ(Set(ICAP_BRIGHTNESS, CTWAINContainer(CTWAINRange(-100, 100, 10, 20, 0))), TWRC_SUCCESS);
  EXPECT_EQ(Current(ICAP_BRIGHTNESS), kFix(20));
  EXPECT_EQ(SetOne(ICAP_BRIGHTNESS, CTWAINOneValue(200.0f)), TWRC_FAILURE);
  EXPECT_EQ(Ask(MSG_RESET, ICAP_BRIGHTNESS).GetOneValue().GetInteger(), 0);
  EXPECT_EQ(Ask(MSG_GET, ICAP_BRIGHTNESS).GetRange().GetMaxValue().GetInteger(), kFix(1000));
  EXPECT_EQ(Ask(MSG_QUERYSUPPORT, ICAP_CONTRAST).GetOneValue().GetValue(), 31u);
}

TEST_F(Families, GammaIsAOneValueClampedToItsBounds) {
  CTWAINContainer answer = Ask(MSG_GET, ICAP_GAMMA);
  EXPECT_EQ(answer.GetKind(), static_cast<TW_UINT32>(TWON_ONEVALUE));
  EXPECT_FLOAT_EQ(answer.GetOneValue().GetFloat(), 1.0f);
  EXPECT_EQ(SetOne(ICAP_GAMMA, CTWAINOneValue(2.5f)), TWRC_SUCCESS);
  EXPECT_EQ(SetOne(ICAP_GAMMA, CTWAINOneValue(25.0f)), TWRC_CHECKSTATUS);
  EXPECT_EQ(Condition(), TWCC_BADVALUE);
  EXPECT_EQ(Current(ICAP_GAMMA), kFix(10));
  source_->SetIGamma(3.0f, 4u);
  EXPECT_FLOAT_EQ(Ask(MSG_RESET, ICAP_GAMMA).GetOneValue().GetFloat(), 1.0f);
  EXPECT_FLOAT_EQ(source_->GetCurrentIGamma(), 1.0f);
  // The reset reached the current window and pixel type only.
  EXPECT_THROW(source_->SetIGamma(std::numeric_limits<float>::quiet_NaN(), 4u), Corvane::CTWAINCheckStatusException);
  EXPECT_EQ(Default(ICAP_GAMMA), kFix(1));
}

TEST_F(Families, YResolutionIsTheXResolution) {
  source_->OfferXResolution(333.0f);
  EXPECT_EQ(SetOne(ICAP_YRESOLUTION, CTWAINOneValue(333.0f)), TWRC_SUCCESS) << Condition();
  EXPECT_EQ(Current(ICAP_XRESOLUTION), kFix(333));
  EXPECT_EQ(Current(ICAP_YRESOLUTION), kFix(333));
  EXPECT_EQ(Values(Ask(MSG_GET, ICAP_YRESOLUTION).GetEnumeration()),
            Values(Ask(MSG_GET, ICAP_XRESOLUTION).GetEnumeration()));
  const int64_t reset = Ask(MSG_RESET, ICAP_YRESOLUTION).GetOneValue().GetInteger();
  EXPECT_EQ(Current(ICAP_XRESOLUTION), reset);
  EXPECT_EQ(Default(ICAP_YRESOLUTION), Default(ICAP_XRESOLUTION));
  EXPECT_NE(reset, kFix(333));
}

TEST_F(Families, PrinterIndexStartsAtOne) {
  EXPECT_EQ(Default(CAP_PRINTERINDEX), 1);
}

TEST_F(Families, ArrayFamiliesAndTheSingleList) {
  // The filters of the current camera side: every side starts with no filter.
  CTWAINContainer filter = Ask(MSG_GETCURRENT, ICAP_FILTER);
  EXPECT_EQ(filter.GetKind(), static_cast<TW_UINT32>(TWON_ARRAY));
  EXPECT_EQ(Values(filter.GetArray()), (std::vector<int64_t>{PelmoCaps::TWFT_NONE}));
  EXPECT_EQ(Values(Ask(MSG_GETDEFAULT, ICAP_FILTER).GetArray()), (std::vector<int64_t>{PelmoCaps::TWFT_NONE}));
  const std::vector<int64_t> offered = Values(Ask(MSG_GET, ICAP_FILTER).GetArray());
  ASSERT_FALSE(offered.empty());
  EXPECT_EQ(offered.front(), PelmoCaps::TWFT_NONE);
  EXPECT_EQ(Ask(MSG_RESET, ICAP_FILTER).GetKind(), static_cast<TW_UINT32>(TWON_ARRAY));
  EXPECT_EQ(Ask(MSG_QUERYSUPPORT, ICAP_FILTER).GetOneValue().GetValue(), 31u);
  // The camera side chooses which side's arrays answer.
  source_->SetSideFilter(1, PelmoCaps::TWFT_RED);
  source_->SetSideFilter(2, PelmoCaps::TWFT_BLUE);
  EXPECT_EQ(SetOne(CAP_CAMERASIDE, U16(TWCS_TOP)), TWRC_SUCCESS);
  EXPECT_EQ(Values(Ask(MSG_GETCURRENT, ICAP_FILTER).GetArray()), (std::vector<int64_t>{PelmoCaps::TWFT_RED}));
  EXPECT_EQ(SetOne(CAP_CAMERASIDE, U16(TWCS_BOTTOM)), TWRC_SUCCESS);
  EXPECT_EQ(Values(Ask(MSG_GETCURRENT, ICAP_FILTER).GetArray()), (std::vector<int64_t>{PelmoCaps::TWFT_BLUE}));
  EXPECT_EQ(Ask(MSG_RESET, CAP_CAMERASIDE).GetOneValue().GetInteger(), TWCS_BOTH);

  // The camera order: colour first on a colour scanner, then grey, then black and white. It is
  // no supported capability of this device, so only a direct initialisation fills it.
  TW_UINT16 rc = TWRC_SUCCESS;
  Ask(MSG_GET, CAP_CAMERAORDER, &rc);
  EXPECT_EQ(rc, TWRC_FAILURE);
  EXPECT_EQ(Condition(), TWCC_CAPUNSUPPORTED);
  source_->InitCameraOrder();
  EXPECT_EQ(Values(source_->GetAvailableCameraOrder()), (std::vector<int64_t>{TWPT_RGB, TWPT_GRAY, TWPT_BW}));
  EXPECT_EQ(Values(source_->ResetCameraOrder()), (std::vector<int64_t>{TWPT_RGB, TWPT_GRAY, TWPT_BW}));

  EXPECT_EQ(Ask(MSG_QUERYSUPPORT, ICAP_ICCPROFILE).GetOneValue().GetValue(), 31u);
  EXPECT_EQ(SetOne(ICAP_ICCPROFILE, U16(PelmoCaps::TWIC_NONE)), TWRC_SUCCESS);
  EXPECT_EQ(Current(ICAP_ICCPROFILE), PelmoCaps::TWIC_NONE);
  EXPECT_EQ(SetOne(ICAP_ICCPROFILE, U16(9)), TWRC_FAILURE);
  EXPECT_EQ(Condition(), TWCC_BADVALUE);
  EXPECT_EQ(Current(ICAP_ICCPROFILE), PelmoCaps::TWIC_NONE);
}

TEST_F(Families, AllocationFailureLeavesNoArrays) {
  EXPECT_TRUE(source_->AllocateIAutoBright(0));
  EXPECT_THROW(source_->GetCurrentIAutoBright(0u), Corvane::CTWAINFailureException);
  source_->DeallocateIAutoBright();
  source_->DeallocateIAutoBright();  // a second release does nothing
  g_allocationsLeft = 1;             // the default array comes, the current array does not
  PelmoCaps::SetAllocator(FailingAllocator);
  try {
    source_->AllocateIAutoBright(windows_);
    ADD_FAILURE() << "the allocation did not fail";
  } catch (const Corvane::CTWAINFailureException& failure) {
    EXPECT_EQ(failure.GetConditionCode(), static_cast<TW_UINT32>(TWCC_LOWMEMORY));
  }
  PelmoCaps::SetAllocator(nullptr);
  // Both arrays are gone: every window is now out of range.
  EXPECT_EQ(SetOne(ICAP_AUTOBRIGHT, Bool(true)), TWRC_FAILURE);
  EXPECT_EQ(Condition(), TWCC_BADVALUE);
  EXPECT_TRUE(source_->AllocateIAutoBright(windows_));
}

TEST_F(Families, IndexesOutsideTheFamilyAreRefused) {
  auto condition = [](auto operation) -> TW_UINT32 {
    try {
      operation();
    } catch (const Corvane::CTWAINFailureException& failure) {
      return failure.GetConditionCode();
    }
    return 0;
  };
  const TW_UINT32 n = windows_;
  EXPECT_EQ(condition([&] { source_->GetCurrentIAutoBright(n); }), static_cast<TW_UINT32>(TWCC_BADVALUE));
  EXPECT_EQ(condition([&] { source_->SetIOrientation_base(TWOR_PORTRAIT, n); }), static_cast<TW_UINT32>(TWCC_BADVALUE));
  EXPECT_EQ(condition([&] { source_->GetAvailableIBrightness(3 * n); }), static_cast<TW_UINT32>(TWCC_BADVALUE));
  EXPECT_EQ(condition([&] { source_->SetIContrast(1.0f, 3 * n); }), static_cast<TW_UINT32>(TWCC_BADVALUE));
  EXPECT_EQ(condition([&] { source_->SetIGamma(1.0f, 3 * n); }), static_cast<TW_UINT32>(TWCC_BADVALUE));
  EXPECT_EQ(condition([&] { source_->GetCurrentIBrightness(3 * n - 1); }), 0u);
}

TEST_F(Families, TraceNamesTheWindowLookupsAndTheFailingFamily) {
  TraceOn();
  auto trace = [] { return quenta_test::ReadTrace(); };
  const std::string lookup = " CPelmo4700DataSource::GetCurrentWndID\r\n";
  const size_t before = quenta_test::Count(trace(), lookup);
  EXPECT_EQ(SetOne(ICAP_AUTOBRIGHT, Bool(false)), TWRC_SUCCESS);
  EXPECT_EQ(quenta_test::Count(trace(), lookup), before + 1);
  EXPECT_EQ(SetOne(ICAP_OVERSCAN, U16(9)), TWRC_FAILURE);
  const std::string text = trace();
  EXPECT_NE(text.find("Corvane DS: Failure Exception, ConditionCode 10, File "), std::string::npos);
  // The file and line are those of the families' declaration in the class header.
  const std::string line = ", Line " + std::to_string(CPelmo4700DataSource::kFamiliesLine) + "\n";
  EXPECT_NE(text.find("Pelmo4700DataSource.h, Function CPelmo4700DataSource::SetOverScan" + line), std::string::npos)
      << text;
  EXPECT_EQ(SetOne(ICAP_JPEGQUALITY, CTWAINOneValue::FromInteger(150, TWTY_INT16)), TWRC_FAILURE);
  EXPECT_NE(trace().find("Function CPelmo4700DataSource::SetIJPEGQuality_base" + line), std::string::npos);
}

TEST_F(Families, CloseFreesThePerWindowArraysAndOpenBuildsThemAgain) {
  EXPECT_EQ(SetOne(ICAP_AUTOBRIGHT, Bool(false)), TWRC_SUCCESS);
  ASSERT_EQ(CloseDS(), TWRC_SUCCESS);
  EXPECT_THROW(source_->GetCurrentIAutoBright(0u), Corvane::CTWAINFailureException);
  EXPECT_THROW(source_->GetCurrentIGamma(), Corvane::CTWAINFailureException);
  ASSERT_EQ(OpenDS(), TWRC_SUCCESS) << Condition();
  EXPECT_EQ(Current(ICAP_AUTOBRIGHT), 1);
  EXPECT_FLOAT_EQ(source_->GetCurrentIGamma(), 1.0f);
}

// ---- the custom capabilities ------------------------------------------------------------------------

TW_UINT32 FailureCondition(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const Corvane::CTWAINFailureException& failure) {
    return failure.GetConditionCode();
  }
  return 0;
}

TEST(CustomItems, ValuesAreReadInTheirWidth) {
  struct Case {
    TW_UINT32 raw;
    bool asBool;
    TW_UINT8 asByte;
  } cases[] = {{0, false, 0}, {1, true, 1}, {0x100, true, 0}, {0x10000, false, 0}, {0x1FF, true, 0xFF}};
  for (const auto& c : cases) {
    EXPECT_EQ(PelmoCaps::Item<bool>::Read(CTWAINOneValue(c.raw, TWTY_BOOL)), c.asBool) << c.raw;
    EXPECT_EQ(PelmoCaps::Item<TW_UINT8>::Read(CTWAINOneValue(c.raw, TWTY_UINT8)), c.asByte) << c.raw;
  }
}

TEST_F(Families, PerPrinterListsKeepEachPrinter) {
  source_->OfferPrintersAndUnits();
  source_->SetScannerCap(Caps::kImprinterFonts, 3);
  source_->InitPelmo_PrnFont();
  EXPECT_EQ(source_->GetCurrentPelmo_PrnFont(), 1);
  // CAP_PRINTER is chosen as the custom dispatch will find it.
  source_->SetPrinter(TW_UINT16{3});
  source_->SetPelmo_PrnFont(3);
  EXPECT_EQ(source_->GetCurrentPelmo_PrnFont(), 3);
  source_->SetPrinter(TW_UINT16{0});
  EXPECT_EQ(source_->GetCurrentPelmo_PrnFont(), 1);
  EXPECT_EQ(source_->ResetPelmo_PrnFont(), 1);
  source_->SetPrinter(TW_UINT16{3});
  EXPECT_EQ(source_->GetCurrentPelmo_PrnFont(), 3);

  // The rotation holds 270 in its 16 bits; the default moves to 90 when the scanner turns.
  source_->SetScannerCap(Caps::kImprintRotations, 0x0E);
  source_->InitPelmo_PrnRot();
  EXPECT_EQ(source_->GetDefaultPelmo_PrnRot(), 90);
  source_->SetPelmo_PrnRot(270);
  EXPECT_EQ(source_->GetCurrentPelmo_PrnRot(), 270);
  EXPECT_THROW(source_->SetPelmo_PrnRot(400), Corvane::CTWAINFailureException);
  EXPECT_EQ(source_->GetCurrentPelmo_PrnRot(), 270);
  EXPECT_EQ(source_->QuerySupportPelmo_PrnRot(), 31u);
}

TEST_F(Families, PerSideListsOnADirectCall) {
  source_->SetScannerCap(Caps::kCameraOptions, 0x01);
  source_->InitPelmo_CamInverse();
  // TWCS_BOTH is current: a direct call reaches element 0 alone.
  ASSERT_EQ(Current(CAP_CAMERASIDE), TWCS_BOTH);
  source_->SetPelmo_CamInverse(true);
  EXPECT_TRUE(source_->GetCurrentPelmo_CamInverse());
  const bool sides[] = {true, false, false};
  for (TW_UINT8 side = 0; side < 3; ++side)
    EXPECT_EQ(source_->GetCurrentPelmo_CamInverse(side), sides[side]) << int(side);
  ASSERT_EQ(SetOne(CAP_CAMERASIDE, U16(TWCS_TOP)), TWRC_SUCCESS);
  EXPECT_FALSE(source_->GetCurrentPelmo_CamInverse());
  EXPECT_EQ(Values(CTWAINContainer(source_->GetAvailablePelmo_CamInverse()).GetEnumeration()),
            (std::vector<int64_t>{0, 1}));
}

// The application constrains CAP_CAMERASIDE to both sides and the bottom one: the per-side
// capabilities still answer, each from the top side, and the application's list stays.
TEST_F(Families, PerSideAnswersOutlastTheApplicationsCameraSideList) {
  ASSERT_EQ(Set(CAP_CAMERASIDE, CTWAINContainer(List({U16(TWCS_BOTH), U16(TWCS_BOTTOM)}))), TWRC_SUCCESS)
      << Condition();
  ASSERT_EQ(Current(CAP_CAMERASIDE), TWCS_BOTH);
  for (TW_UINT16 cap : {TW_UINT16{ICAP_FILTER}, TW_UINT16{CAP_CAMERAENABLED}, TW_UINT16{0x8817}, TW_UINT16{0x8818},
                        TW_UINT16{0x8819}, TW_UINT16{0x881C}}) {
    SCOPED_TRACE(cap);
    for (TW_UINT16 msg : {TW_UINT16{MSG_GET}, TW_UINT16{MSG_GETCURRENT}}) {
      TW_UINT16 rc = 0;
      Ask(msg, cap, &rc);
      EXPECT_EQ(rc, TWRC_SUCCESS) << "message " << msg << " condition " << Condition();
    }
    EXPECT_EQ(Values(Ask(MSG_GET, CAP_CAMERASIDE).GetEnumeration()), (std::vector<int64_t>{TWCS_BOTH, TWCS_BOTTOM}));
    EXPECT_EQ(Current(CAP_CAMERASIDE), TWCS_BOTH);
  }
}

TEST_F(Families, OutOfPaperPairFollowsScannerErrorHandling) {
  ASSERT_TRUE(source_->GetCurrentPelmo_HandleScannerErrors());
  source_->SetPelmo_HandleOutOfPaper(true);
  EXPECT_TRUE(source_->GetCurrentPelmo_HandleOutOfPaper());
  source_->SetPelmo_HandleScannerErrors(false);
  EXPECT_FALSE(source_->GetCurrentPelmo_HandleOutOfPaper());
  // Pair 0 offers FALSE alone.
  EXPECT_EQ(FailureCondition([&] { source_->SetPelmo_HandleOutOfPaper(true); }), static_cast<TW_UINT32>(TWCC_BADVALUE));
  source_->SetPelmo_HandleScannerErrors(true);
  EXPECT_TRUE(source_->GetCurrentPelmo_HandleOutOfPaper());
  EXPECT_FALSE(source_->ResetPelmo_HandleOutOfPaper());
}

TEST_F(Families, PerWindowCustomFamiliesActOnTheCurrentWindow) {
  ASSERT_GE(windows_, 3u);
  ASSERT_FALSE(source_->GetCurrentPelmo_EnableAdvancedFrames());
  const TW_UINT8 third = source_->Window(2).number;
  source_->SetPelmo_AdvWndID(third);
  EXPECT_EQ(source_->GetCurrentPelmo_AdvWndID(), third);
  EXPECT_EQ(CTWAINContainer(source_->GetAvailablePelmo_AdvWndID()).GetEnumeration().GetCurrentIndex(), 2u);
  // Advanced frames are off: window 0 whatever the window id says.
  source_->SetPelmo_Inverse(true);
  EXPECT_TRUE(source_->GetCurrentPelmo_Inverse(0u));
  EXPECT_FALSE(source_->GetCurrentPelmo_Inverse(2u));
  EXPECT_EQ(FailureCondition([&] { source_->SetPelmo_AdvWndID(0xEE); }), static_cast<TW_UINT32>(TWCC_BADVALUE));
  EXPECT_EQ(source_->GetCurrentPelmo_AdvWndID(), third);
  EXPECT_EQ(source_->ResetPelmo_AdvWndID(), source_->GetDefaultPelmo_AdvWndID());

  // A reset reaches the current window only.
  source_->SetPelmo_BkgSat(5, 0u);
  source_->SetPelmo_BkgSat(7, 1u);
  EXPECT_EQ(source_->ResetPelmo_BkgSat(), 128);
  EXPECT_EQ(source_->GetCurrentPelmo_BkgSat(1u), 7);
  // Window 0 is the one whose advanced window is on by default.
  EXPECT_TRUE(source_->GetCurrentPelmo_AdvWndEnable(0u));
  EXPECT_FALSE(source_->GetCurrentPelmo_AdvWndEnable(1u));
}

TEST_F(Families, ByteRangesMoveOntoTheirGrid) {
  CTWAINRange evens;
  auto u8 = [](int v) { return CTWAINOneValue(static_cast<TW_UINT32>(v), TWTY_UINT8); };
  evens.Set(u8(0), u8(255), u8(2), u8(0), u8(0));
  evens.SetItemType(TWTY_UINT8);
  source_->SetPelmo_CamBrightness(evens);
  struct Case {
    TW_UINT8 value;
    bool adjusted;
    TW_UINT8 current;
  } cases[] = {{8, false, 8}, {7, true, 6}, {254, false, 254}};
  for (const auto& c : cases) {
    bool adjusted = false;
    try {
      source_->SetPelmo_CamBrightness(c.value);
    } catch (const Corvane::CTWAINCheckStatusException& status) {
      adjusted = true;
      EXPECT_EQ(status.GetConditionCode(), static_cast<TW_UINT32>(TWCC_BADVALUE));
    }
    EXPECT_EQ(adjusted, c.adjusted) << int(c.value);
    EXPECT_EQ(source_->GetCurrentPelmo_CamBrightness(), c.current) << int(c.value);
  }
  EXPECT_EQ(source_->ResetPelmo_CamBrightness(), 144);
  EXPECT_EQ(source_->GetDefaultPelmo_CamContrast(), 133);
  EXPECT_NEAR(source_->GetDefaultPelmo_CamGamma(), 1.3f, 0.001f);
  EXPECT_EQ(FailureCondition([&] { source_->SetPelmo_DarkDocDetSens(6); }), static_cast<TW_UINT32>(TWCC_BADVALUE));
}

TEST_F(Families, InchLengthsInTheCurrentUnits) {
  source_->OfferPrintersAndUnits();
  source_->SetPelmo_MFDignoreBySize_inches(1.0f);
  ASSERT_EQ(SetOne(ICAP_UNITS, U16(TWUN_MILLIMETERS)), TWRC_SUCCESS) << Condition();
  EXPECT_FLOAT_EQ(source_->GetCurrentPelmo_MFDignoreBySize(), 25.4f);
  EXPECT_FLOAT_EQ(source_->GetAvailablePelmo_MFDignoreBySize().GetRange().GetMinValue().GetFloat(), 25.4f);
  // 30 mm is 1.1811024 in, between two points of the inch grid (54/65536 from 1.0): the nearer
  // one, 1.0 + 220 steps, is taken with a check status.
  EXPECT_EQ(ConvertUnits(30.0f, TWUN_MILLIMETERS, TWUN_INCHES, 300.0f), 30.0f / 25.4f);
  EXPECT_THROW(source_->SetPelmo_MFDignoreBySize(30.0f), Corvane::CTWAINCheckStatusException);
  EXPECT_EQ(source_->GetAvailablePelmo_MFDignoreBySize_inches().GetRange().GetCurrentValue().GetInteger(),
            65536 + 220 * 54);
  EXPECT_FLOAT_EQ(source_->ResetPelmo_MFDignoreBySize(), 25.4f);
  ASSERT_EQ(SetOne(ICAP_UNITS, U16(TWUN_INCHES)), TWRC_SUCCESS);
  EXPECT_FLOAT_EQ(source_->GetCurrentPelmo_MFDignoreBySize(), 1.0f);
  // A range of other items is refused with the range error, units alike or not.
  CTWAINRange words;
  words.Set(U16(1), U16(2), U16(1), U16(1), U16(1));
  words.SetItemType(TWTY_UINT16);
  EXPECT_THROW(source_->SetPelmo_DocIgnoreHole(words), Corvane::CTWAINRangeException);
  EXPECT_FLOAT_EQ(source_->GetCurrentPelmo_PrnVoffset(), source_->GetCurrentPelmo_PrnVoffset_inches(0));
}

TEST_F(Families, SensorListsAndIndexReaders) {
  const std::vector<int64_t> defaults = Values(source_->GetDefaultPelmo_MFDSensorEnable());
  EXPECT_EQ(Values(source_->GetAvailablePelmo_MFDSensorEnable()), defaults);
  source_->UseSensors({2});
  EXPECT_EQ(Values(source_->GetCurrentPelmo_MFDSensorEnable()), (std::vector<int64_t>{2}));
  EXPECT_EQ(Values(source_->ResetPelmo_MFDSensorEnable()), defaults);
  EXPECT_EQ(Values(source_->GetCurrentPelmo_MFDSensorEnable()), defaults);

  // A side above 2 or a printer above 7 is refused before any access.
  const TW_UINT32 bad = TWCC_BADVALUE;
  EXPECT_EQ(FailureCondition([&] { source_->GetCurrentIFilter(3); }), bad);
  EXPECT_EQ(FailureCondition([&] { source_->GetAvailableIFilter(3); }), bad);
  EXPECT_EQ(FailureCondition([&] { source_->GetCurrentPelmo_CamInverse(3); }), bad);
  EXPECT_EQ(FailureCondition([&] { source_->GetCurrentPelmo_CamGamma(255); }), bad);
  EXPECT_EQ(FailureCondition([&] { source_->GetAvailablePelmo_CamGamma(3); }), bad);
  EXPECT_EQ(FailureCondition([&] { source_->GetCurrentPelmo_PrnVoffset_inches(8); }), bad);
  EXPECT_EQ(FailureCondition([&] { source_->GetCurrentPelmo_BkgSat(windows_); }), bad);
  EXPECT_EQ(FailureCondition([&] { source_->GetCurrentPelmo_CamGamma(2); }), 0u);
  EXPECT_EQ(FailureCondition([&] { source_->GetCurrentPelmo_PrnVoffset_inches(7); }), 0u);
  // So is a current printer or camera side outside them, in every operation of the family.
  source_->ForceOutsideIndexes();
  EXPECT_EQ(FailureCondition([&] { source_->GetCurrentPelmo_PrnFont(); }), bad);
  EXPECT_EQ(FailureCondition([&] { source_->SetPelmo_PrnRot(90); }), bad);
  EXPECT_EQ(FailureCondition([&] { source_->ResetPelmo_PrnVoffset_inches(); }), bad);
  EXPECT_EQ(FailureCondition([&] { source_->GetAvailablePelmo_CamInverse(); }), bad);
  EXPECT_EQ(FailureCondition([&] { source_->SetPelmo_CamBrightness(TW_UINT8{1}); }), bad);
  EXPECT_EQ(FailureCondition([&] { source_->GetDefaultPelmo_CamGamma(); }), bad);
}

TEST_F(Families, InitialValuesFollowTheScannerBlock) {
  source_->OfferPrintersAndUnits();
  auto range = [](const CTWAINContainer& c) {
    const CTWAINRange r = c.GetRange();
    return std::vector<int64_t>{r.GetMinValue().GetInteger(), r.GetMaxValue().GetInteger(),
                                r.GetStepValue().GetInteger(), r.GetDefaultValue().GetInteger()};
  };
  // The sensors offered, then the number of multifeed actions.
  auto sensors = [](TestSource& s) {
    s.InitPelmo_MFDSensorEnable();
    s.InitPelmo_MFDaction();
    s.ResetPelmo_MFDaction();
    auto v = Values(s.GetAvailablePelmo_MFDSensorEnable());
    v.push_back(static_cast<int64_t>(s.GetAvailablePelmo_MFDaction().GetEnumeration().GetSize()));
    return v;
  };
  struct Case {
    const char* name;
    std::vector<std::pair<size_t, BYTE>> bytes;
    std::function<std::vector<int64_t>(TestSource&)> read;
    std::vector<int64_t> expected;
  } cases[] = {
      {"step counter up to 10 starts on 5",
       {{Caps::kCounterSteps, 10}, {Caps::kCounterSteps + 1, 0}},
       [](TestSource& s) {
         s.InitPelmo_PrnCntStep();
         return std::vector<int64_t>{s.GetDefaultPelmo_PrnCntStep(), s.GetCurrentPelmo_PrnCntStep(),
                                     static_cast<int64_t>(s.GetAvailablePelmo_PrnCntStep().GetEnumeration().GetSize())};
       },
       {5, 5, 10}},
      {"step counter up to 3 starts on 1",
       {{Caps::kCounterSteps, 3}, {Caps::kCounterSteps + 1, 0}},
       [](TestSource& s) {
         s.InitPelmo_PrnCntStep();
         return std::vector<int64_t>{s.GetDefaultPelmo_PrnCntStep(), s.GetCurrentPelmo_PrnCntStep()};
       },
       {1, 1}},
      {"digits from 4 to 6",
       {{Caps::kCounterDigitsMin, 4}, {Caps::kCounterDigitsMax, 6}},
       [](TestSource& s) {
         s.InitPelmo_PrnCntMaxDig();
         return Values(s.GetAvailablePelmo_PrnCntMaxDig().GetEnumeration());
       },
       {4, 5, 6}},
      {"three multifeed sensors", {{Caps::kMultifeedSensors, 0x30}}, sensors, {0, 1, 2, 3}},
      {"one multifeed sensor", {{Caps::kMultifeedSensors, 0x10}}, sensors, {1, 3}},
      {"no multifeed sensor", {{Caps::kMultifeedSensors, 0x00}}, sensors, {1, 1}},
      {"hole of half an inch",
       {{Caps::kCameraOptions, 0x02}, {Caps::kLargestHole, 5}},
       [range](TestSource& s) {
         s.InitPelmo_DocIgnoreHole();
         s.ResetPelmo_DocIgnoreHole_inches();
         return range(s.GetAvailablePelmo_DocIgnoreHole_inches());
       },
       {0, 32765, 6553, 0}},
      {"imprinter reaching one inch",
       {{Caps::kImprintOffset, 0x80}, {Caps::kImprintOffsetMax, 0xB0}, {Caps::kImprintOffsetMax + 1, 0x04}},
       [range](TestSource& s) {
         s.InitPelmo_PrnVoffset();
         return range(s.GetAvailablePelmo_PrnVoffset_inches());
       },
       {0, 65502, 54, 32778}},
      {"gamma bounds on the default's grid",
       {},
       [range](TestSource& s) {
         s.InitPelmo_CamGamma();
         return range(s.GetAvailablePelmo_CamGamma());
       },
       {65536, 163831, 6553, 85195}},
      {"digits from a block that gives none",
       {{Caps::kCounterDigitsMin, 8}, {Caps::kCounterDigitsMax, 0}},
       [](TestSource& s) {
         s.InitPelmo_PrnCntMaxDig();
         return Values(s.GetAvailablePelmo_PrnCntMaxDig().GetEnumeration());
       },
       {8}},
      {"no font at all keeps font 1",
       {{Caps::kImprinterFonts, 0}},
       [](TestSource& s) {
         s.InitPelmo_PrnFont();
         return Values(s.GetAvailablePelmo_PrnFont().GetEnumeration());
       },
       {1}},
      {"multifeed size in inches",
       {},
       [range](TestSource& s) { return range(s.GetAvailablePelmo_MFDignoreBySize_inches()); },
       {65536, 25 * 65536 + 0x7FCE, 54, 65536}},
      {"sub-sampling 4:2:2 when offered",
       {{Caps::kProfileOptions, 0x80}},
       [](TestSource& s) {
         s.InitPelmo_JpegSubSampling();
         const auto offered = s.GetAvailablePelmo_JpegSubSampling().GetEnumeration().GetSize();
         return std::vector<int64_t>{s.GetCurrentPelmo_JpegSubSampling(), static_cast<int64_t>(offered)};
       },
       {1, 2}},
  };
  for (auto& c : cases) {
    for (const auto& [byte, value] : c.bytes) source_->SetScannerCap(byte, value);
    EXPECT_EQ(c.read(*source_), c.expected) << c.name;
  }
}

}  // namespace

// ---- scan windows and the advanced-frames switch -------------------------------------------------

class Windows : public Families {
 protected:
  TW_UINT8 WindowId(TW_UINT32 window) { return source_->Window(window).number; }
  TW_UINT32 AdvWndIndex() {
    return CTWAINContainer(source_->GetAvailablePelmo_AdvWndID()).GetEnumeration().GetCurrentIndex();
  }
};

TEST_F(Windows, CurrentWindowIsTheChosenWindowOnlyWithAdvancedFrames) {
  ASSERT_GE(windows_, 4u);
  const TW_UINT32 pixelType = source_->GetCurrentIPixelType();
  source_->SetPelmo_AdvWndID(WindowId(3));
  // Off: window 0 whatever the window id says, and the pixel-type index is the pixel type alone.
  EXPECT_EQ(source_->GetCurrentWndID(), 0u);
  EXPECT_EQ(source_->GetCurrentWndIDbyPixType(), pixelType);
  source_->SetPelmo_Inverse(true);
  EXPECT_TRUE(source_->GetCurrentPelmo_Inverse(0u));
  EXPECT_FALSE(source_->GetCurrentPelmo_Inverse(3u));

  source_->SetPelmo_EnableAdvancedFrames(true);
  // Switching advanced frames on moves the application's settings into the dialog's windows,
  // which start at window 0.
  EXPECT_EQ(source_->GetCurrentWndID(), 0u);
  source_->SetPelmo_AdvWndID(WindowId(3));
  EXPECT_EQ(source_->GetCurrentWndID(), 3u);
  EXPECT_EQ(source_->GetCurrentWndIDbyPixType(), 9u + pixelType);
  source_->SetPelmo_BkgSat(9, 0u);
  source_->SetPelmo_BkgSat(200);
  EXPECT_EQ(source_->GetCurrentPelmo_BkgSat(3u), 200);
  EXPECT_EQ(source_->GetCurrentPelmo_BkgSat(0u), 9);
}

TEST_F(Windows, MaximumFramesFollowTheWindowCountsAndTheSwitch) {
  struct Case {
    BYTE counts;
    bool advanced;
    int64_t frames;
  } cases[] = {
      {0x31, false, 2}, {0x31, true, 1}, {0x13, false, 2}, {0x00, false, 1}, {0x77, false, 8}, {0x77, true, 1},
  };
  for (const auto& c : cases) {
    source_->SetScannerCap(Caps::kWindowCounts, c.counts);
    source_->SetPelmo_EnableAdvancedFrames(c.advanced);
    EXPECT_EQ(Default(ICAP_MAXFRAMES), c.frames) << int(c.counts) << " " << c.advanced;
    EXPECT_EQ(Ask(MSG_RESET, ICAP_MAXFRAMES).GetOneValue().GetInteger(), c.frames) << int(c.counts);
    EXPECT_EQ(Current(ICAP_MAXFRAMES), c.frames) << int(c.counts);
  }
  // Each change of the switch sets the count to its new default.
  source_->SetScannerCap(Caps::kWindowCounts, 0x31);
  source_->SetPelmo_EnableAdvancedFrames(false);
  EXPECT_EQ(Current(ICAP_MAXFRAMES), 2);
  source_->SetPelmo_EnableAdvancedFrames(true);
  EXPECT_EQ(Current(ICAP_MAXFRAMES), 1);
  source_->SetPelmo_EnableAdvancedFramesUI(false);
  EXPECT_EQ(Current(ICAP_MAXFRAMES), 2);
  EXPECT_EQ(SetOne(ICAP_MAXFRAMES, U16(3)), TWRC_FAILURE);
}

TEST_F(Windows, OnlyAChangeOfTheSwitchHasConsequences) {
  const int refreshes = source_->refreshes;
  const int transfers = source_->transfers;
  source_->SetPelmo_EnableAdvancedFrames(true);
  EXPECT_EQ(source_->refreshes, refreshes + 1);
  EXPECT_EQ(source_->transfers, transfers + 1);
  source_->SetPelmo_EnableAdvancedFrames(true);
  source_->SetPelmo_EnableAdvancedFrames(List({Bool(true)}));
  EXPECT_EQ(source_->refreshes, refreshes + 1);
  EXPECT_EQ(source_->transfers, transfers + 1);
  // The dialogs' form neither moves values nor switches windows off.
  source_->SetPelmo_AdvWndID(WindowId(1));
  source_->SetPelmo_EnableAdvancedFramesUI(false);
  EXPECT_EQ(source_->refreshes, refreshes + 2);
  EXPECT_EQ(AdvWndIndex(), 1u);
  source_->SetPelmo_EnableAdvancedFramesUI(true);
  EXPECT_EQ(source_->transfers, transfers + 1);
  // The container form switches off with the consequences of the value form.
  source_->SetPelmo_EnableAdvancedFrames(List({Bool(false), Bool(true)}, 0, 0));
  EXPECT_FALSE(source_->GetCurrentPelmo_EnableAdvancedFrames());
  EXPECT_EQ(AdvWndIndex(), 0u);
  EXPECT_EQ(source_->refreshes, refreshes + 4);
}

TEST_F(Windows, SwitchingOffDisablesTheSubWindows) {
  for (bool duplex : {true, false}) {
    source_->SetScannerCap(Caps::kDuplex, duplex ? 0x40 : 0x00);  // with and without a back camera
    source_->SetScannerCap(Caps::kWindowCounts, 0x31);
    source_->SetPelmo_EnableAdvancedFrames(true);
    for (TW_UINT32 window = 0; window < windows_; ++window) source_->SetPelmo_AdvWndEnable(true, window);
    source_->SetPelmo_AdvWndID(WindowId(windows_ - 1));
    const int refreshes = source_->refreshes;
    EXPECT_FALSE(source_->ResetPelmo_EnableAdvancedFrames());
    EXPECT_EQ(source_->refreshes, refreshes + 1);
    const TW_UINT32 first = duplex ? 2 : 1;
    for (TW_UINT32 window = 0; window < windows_; ++window)
      EXPECT_EQ(source_->GetCurrentPelmo_AdvWndEnable(window), window < first) << duplex << " " << window;
    EXPECT_EQ(AdvWndIndex(), 0u);
    EXPECT_EQ(source_->GetCurrentWndID(), 0u);
    EXPECT_EQ(Current(ICAP_MAXFRAMES), 2);
    // A reset from FALSE changes nothing more.
    EXPECT_FALSE(source_->ResetPelmo_EnableAdvancedFrames());
    EXPECT_EQ(source_->refreshes, refreshes + 1);
  }
}

TEST_F(Windows, ASwitchListTakenInPartStillHasItsConsequences) {
  source_->SetScannerCap(Caps::kWindowCounts, 0x31);
  ASSERT_EQ(Ask(MSG_RESET, ICAP_MAXFRAMES).GetOneValue().GetInteger(), 2);
  const int refreshes = source_->refreshes;
  // A refused list changes nothing.
  EXPECT_THROW(source_->SetPelmo_EnableAdvancedFrames(List({U16(7)})), Corvane::CTWAINFailureException);
  EXPECT_EQ(source_->refreshes, refreshes);
  // TRUE is taken, 7 is not: the switch is on with its frame count, and the caller hears of the
  // change.
  EXPECT_ANY_THROW(source_->SetPelmo_EnableAdvancedFrames(List({Bool(true), U16(7)})));
  EXPECT_TRUE(source_->GetCurrentPelmo_EnableAdvancedFrames());
  EXPECT_EQ(source_->refreshes, refreshes + 1);
  EXPECT_EQ(Current(ICAP_MAXFRAMES), 1);
}

// ---- the X resolution per window --------------------------------------------------------------------

class Resolutions : public Windows {
 protected:
  std::vector<int64_t> Dpi(TW_UINT32 window) {
    return Values(CTWAINContainer(source_->GetAvailableIXResolutionDPI(window)).GetEnumeration());
  }
  std::vector<int64_t> DefaultDpi(TW_UINT32 window) {
    return Values(source_->DefaultResolutions(window));
  }
};

TEST_F(Resolutions, WindowZeroReachesItsBackSideAndTheSubWindows) {
  ASSERT_TRUE(source_->GetCurrentDuplexEnabled());
  ASSERT_EQ(windows_, 4u);
  // The emulated scanner's own list: its optical resolutions from 100 to 600 dpi.
  EXPECT_EQ(Dpi(0), (std::vector<int64_t>{kFix(100), kFix(150), kFix(200), kFix(240), kFix(300), kFix(400), kFix(480),
                                          kFix(500), kFix(600)}));
  source_->ScannerResolutions();
  const std::vector<int64_t> all = {kFix(75),  kFix(100), kFix(150), kFix(200), kFix(240), kFix(300),
                                    kFix(400), kFix(480), kFix(500), kFix(600), kFix(960), kFix(1200)};
  for (TW_UINT32 window = 0; window < windows_; ++window) {
    EXPECT_EQ(Dpi(window), all) << window;
    EXPECT_FLOAT_EQ(source_->GetCurrentIXResolutionDPI(window), 200.0f) << window;
  }
  // Window 2 at 100 and window 3 at 240, then window 0 at 300: the sub-windows keep 150 and more;
  // window 2 lands on the first of them, window 3 keeps its own.
  source_->SetIXResolutionDPI(100, 2);
  source_->SetIXResolutionDPI(240, 3);
  source_->SetIXResolutionDPI(300, 1);  // the back side is written through window 0
  const std::vector<int64_t> half = {kFix(150), kFix(200), kFix(240), kFix(300), kFix(400),
                                     kFix(480), kFix(500), kFix(600), kFix(960), kFix(1200)};
  EXPECT_FLOAT_EQ(source_->GetCurrentIXResolutionDPI(0), 300.0f);
  EXPECT_FLOAT_EQ(source_->GetCurrentIXResolutionDPI(1), 300.0f);
  EXPECT_EQ(Dpi(1), all);
  for (TW_UINT32 window : {2u, 3u}) {
    EXPECT_EQ(Dpi(window), half) << window;
    EXPECT_EQ(DefaultDpi(window), half) << window;
    EXPECT_FLOAT_EQ(source_->DefaultResolutions(window).GetDefaultValue().GetFloat(), 200.0f) << window;
  }
  EXPECT_FLOAT_EQ(source_->GetCurrentIXResolutionDPI(2), 150.0f);
  EXPECT_FLOAT_EQ(source_->GetCurrentIXResolutionDPI(3), 240.0f);
  // 301 halves to 150 as well (whole numbers, truncated); 1200 leaves 600 and more.
  source_->OfferXResolution(301);
  source_->SetIXResolutionDPI(301, 0);
  EXPECT_EQ(Dpi(2).front(), kFix(150));
  source_->SetIXResolutionDPI(1200, 0);
  EXPECT_EQ(Dpi(3), (std::vector<int64_t>{kFix(600), kFix(960), kFix(1200)}));
  EXPECT_FLOAT_EQ(source_->GetCurrentIXResolutionDPI(3), 600.0f);
  // A reset of window 0 brings back every window's own defaults.
  EXPECT_EQ(Ask(MSG_RESET, ICAP_XRESOLUTION).GetOneValue().GetInteger(), kFix(200));
  EXPECT_EQ(Dpi(1), Values(source_->DefaultResolutions(1)));
  EXPECT_EQ(Dpi(2).front(), kFix(100));
  // On a scanner without duplex window 1 is a sub-window of its own.
  source_->SetScannerCap(Caps::kDuplex, 0);
  source_->SetIXResolutionDPI(75, 1);
  source_->SetIXResolutionDPI(600, 0);
  EXPECT_EQ(Dpi(1).front(), kFix(300));
  EXPECT_FLOAT_EQ(source_->GetCurrentIXResolutionDPI(1), 300.0f);
}

TEST_F(Resolutions, ValuesInTheCurrentUnits) {
  source_->ScannerResolutions();
  source_->OfferPrintersAndUnits();
  struct Case {
    TW_UINT16 units;
    float value;   // written in the units
    TW_UINT16 rc;
    float dpi;     // read back
    int64_t read;  // ICAP_XRESOLUTION's current value in the units
  } cases[] = {
      {TWUN_INCHES, 300, TWRC_SUCCESS, 300, kFix(300)},
      // Dots per millimetre: 300 dots per inch are 11.81 a millimetre.
      {TWUN_MILLIMETERS, 300 / 25.4f, TWRC_SUCCESS, 300, kFixOf(300 / 25.4f)},
      {TWUN_MILLIMETERS, 600 / 25.4f, TWRC_SUCCESS, 600, kFixOf(600 / 25.4f)},
      {TWUN_INCHES, 310, TWRC_CHECKSTATUS, 300, kFix(300)},  // the nearest member
      {TWUN_INCHES, 5000, TWRC_FAILURE, 300, kFix(300)},     // outside the list: unchanged
      {TWUN_MILLIMETERS, 7620, TWRC_FAILURE, 300, kFixOf(300 / 25.4f)},  // 300 dots per inch as a length
  };
  for (const auto& c : cases) {
    ASSERT_EQ(SetOne(ICAP_UNITS, U16(c.units)), TWRC_SUCCESS);
    EXPECT_EQ(SetOne(ICAP_XRESOLUTION, CTWAINOneValue(c.value)), c.rc) << c.value;
    EXPECT_FLOAT_EQ(source_->GetCurrentIXResolutionDPI(0), c.dpi) << c.value;
    EXPECT_NEAR(static_cast<double>(Current(ICAP_XRESOLUTION)), static_cast<double>(c.read), 2.0) << c.value;
    EXPECT_NEAR(static_cast<double>(Current(ICAP_YRESOLUTION)), static_cast<double>(c.read), 2.0) << c.value;
  }
  ASSERT_EQ(SetOne(ICAP_UNITS, U16(TWUN_MILLIMETERS)), TWRC_SUCCESS);
  EXPECT_NEAR(static_cast<double>(Default(ICAP_XRESOLUTION)), static_cast<double>(kFixOf(200 / 25.4f)), 2.0);
  EXPECT_NEAR(static_cast<double>(Ask(MSG_GET, ICAP_XRESOLUTION).GetEnumeration().GetAt(0).GetInteger()),
              static_cast<double>(kFixOf(75 / 25.4f)), 2.0);
}

TEST_F(Resolutions, ListsConstrainTheCurrentWindow) {
  source_->ScannerResolutions();
  ASSERT_GE(windows_, 3u);
  struct Case {
    const char* name;
    CTWAINContainer request;
    TW_UINT16 rc;
    std::vector<int64_t> window0;
  } cases[] = {
      {"every item taken", CTWAINContainer(List({CTWAINOneValue(600.0f), CTWAINOneValue(300.0f)}, 1, 1)),
       TWRC_SUCCESS, {kFix(600), kFix(300)}},
      {"nothing taken", CTWAINContainer(List({CTWAINOneValue(333.0f)})), TWRC_FAILURE, {kFix(600), kFix(300)}},
      {"part taken", CTWAINContainer(List({CTWAINOneValue(300.0f), CTWAINOneValue(333.0f)})), TWRC_CHECKSTATUS,
       {kFix(300)}},
      {"a range on the scanner's grid", CTWAINContainer(CTWAINRange(100.0f, 200.0f, 50.0f, 200.0f, 200.0f)),
       TWRC_SUCCESS, {kFix(100), kFix(150), kFix(200)}},
      {"a range off the grid", CTWAINContainer(CTWAINRange(140.0f, 240.0f, 1.0f, 200.0f, 200.0f)),
       TWRC_CHECKSTATUS, {kFix(150), kFix(200), kFix(240)}},
      {"a range with no resolution", CTWAINContainer(CTWAINRange(1.0f, 50.0f, 1.0f, 20.0f, 20.0f)), TWRC_FAILURE,
       {kFix(150), kFix(200), kFix(240)}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Set(ICAP_XRESOLUTION, c.request), c.rc) << c.name;
    EXPECT_EQ(Dpi(0), c.window0) << c.name;
    // Window 1 (the back side) follows window 0; the sub-window keeps half of it and more.
    EXPECT_EQ(Dpi(1), c.window0) << c.name;
    const int threshold = static_cast<int>(source_->GetCurrentIXResolutionDPI(0)) / 2;
    for (int64_t dpi : Dpi(2)) EXPECT_GE(dpi / 65536, threshold) << c.name;
  }
  // With advanced frames on, the current window's list alone changes.
  source_->SetPelmo_EnableAdvancedFrames(true);
  source_->SetPelmo_AdvWndID(WindowId(2));
  const std::vector<int64_t> window0 = Dpi(0);
  EXPECT_EQ(Set(ICAP_XRESOLUTION, CTWAINContainer(List({CTWAINOneValue(200.0f)}))), TWRC_SUCCESS);
  EXPECT_EQ(Dpi(2), (std::vector<int64_t>{kFix(200)}));
  EXPECT_EQ(Dpi(0), window0);
  EXPECT_EQ(Current(ICAP_XRESOLUTION), kFix(200));
}

TEST_F(Resolutions, PaperSizesAsFramesInInches) {
  auto fix = [](const TW_FIX32& value) { return value.Whole + value.Frac / 65536.0; };
  struct Case {
    TW_UINT16 size, orientation;
    double right, bottom;
  } cases[] = {
      {TWSS_USLETTER, TWOR_PORTRAIT, 8.5, 11.0},  {TWSS_USLETTER, TWOR_ROT90, 8.5, 11.0},
      {TWSS_USLETTER, TWOR_ROT180, 8.5, 11.0},    {TWSS_USLETTER, TWOR_LANDSCAPE, 11.0, 8.5},
      {TWSS_NONE, TWOR_LANDSCAPE, 0.0, 0.0},
  };
  // In millimetres too the frame comes in inches.
  source_->OfferPrintersAndUnits();
  ASSERT_EQ(SetOne(ICAP_UNITS, U16(TWUN_MILLIMETERS)), TWRC_SUCCESS);
  for (const auto& c : cases) {
    TW_FRAME frame{};
    frame.Left.Whole = 9;
    const TW_FRAME result = source_->SupportedSizesToFrame(frame, c.size, c.orientation);
    EXPECT_NEAR(fix(frame.Left), 0.0, 1e-4) << c.size << " " << c.orientation;
    EXPECT_NEAR(fix(frame.Top), 0.0, 1e-4) << c.size << " " << c.orientation;
    EXPECT_NEAR(fix(frame.Right), c.right, 1e-3) << c.size << " " << c.orientation;
    EXPECT_NEAR(fix(frame.Bottom), c.bottom, 1e-3) << c.size << " " << c.orientation;
    EXPECT_NEAR(fix(result.Bottom), c.bottom, 1e-3) << c.size << " " << c.orientation;
  }
}

TEST_F(Families, FilterKeepsOneAvailableFilterPerSide) {
  source_->SetScannerCap(Caps::kDropoutColours, 0xC0);  // red and green dropout
  source_->InitIFilter();
  const auto filters = [&] { return Values(Ask(MSG_GETCURRENT, ICAP_FILTER).GetArray()); };
  const auto arrayOf = [](std::initializer_list<TW_UINT16> items) {
    Corvane::CTWAINArray array;
    for (TW_UINT16 item : items) array.Add(CTWAINOneValue(item, TWTY_UINT16));
    return CTWAINContainer(array);
  };
  struct Case {
    const char* name;
    std::initializer_list<TW_UINT16> request;
    TW_UINT16 rc;
    std::vector<int64_t> current;
  } cases[] = {
      {"first of two stays", {PelmoCaps::TWFT_GREEN, PelmoCaps::TWFT_RED}, TWRC_SUCCESS, {PelmoCaps::TWFT_GREEN}},
      {"one", {PelmoCaps::TWFT_RED}, TWRC_SUCCESS, {PelmoCaps::TWFT_RED}},
      {"one not available", {PelmoCaps::TWFT_GREEN, PelmoCaps::TWFT_BLUE}, TWRC_CHECKSTATUS, {PelmoCaps::TWFT_RED}},
      {"empty", {}, TWRC_CHECKSTATUS, {PelmoCaps::TWFT_RED}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Set(ICAP_FILTER, arrayOf(c.request)), c.rc) << c.name;
    if (c.rc != TWRC_SUCCESS) {
      EXPECT_EQ(Condition(), TWCC_BADVALUE) << c.name;
    }
    EXPECT_EQ(filters(), c.current) << c.name;
  }
  // One value: the current side only; an unavailable filter changes nothing.
  EXPECT_EQ(SetOne(ICAP_FILTER, U16(PelmoCaps::TWFT_BLUE)), TWRC_CHECKSTATUS);
  EXPECT_EQ(filters(), (std::vector<int64_t>{PelmoCaps::TWFT_RED}));
  ASSERT_EQ(SetOne(CAP_CAMERASIDE, U16(TWCS_TOP)), TWRC_SUCCESS);
  EXPECT_EQ(SetOne(ICAP_FILTER, U16(PelmoCaps::TWFT_GREEN)), TWRC_SUCCESS);
  EXPECT_EQ(filters(), (std::vector<int64_t>{PelmoCaps::TWFT_GREEN}));
  // The filter depends on the camera: while both sides were current, the sets went to the top and
  // the bottom side, and the arrays of both sides together kept their start.
  EXPECT_EQ(Values(CTWAINContainer(source_->GetCurrentIFilter(0)).GetArray()),
            (std::vector<int64_t>{PelmoCaps::TWFT_NONE}));
  EXPECT_EQ(Values(CTWAINContainer(source_->GetCurrentIFilter(2)).GetArray()),
            (std::vector<int64_t>{PelmoCaps::TWFT_RED}));
  source_->SetIFilter(PelmoCaps::TWFT_NONE, 2);
  EXPECT_EQ(Values(CTWAINContainer(source_->GetCurrentIFilter(2)).GetArray()),
            (std::vector<int64_t>{PelmoCaps::TWFT_NONE}));
  EXPECT_EQ(filters(), (std::vector<int64_t>{PelmoCaps::TWFT_GREEN}));
}

TEST_F(Resolutions, NativeResolutionIsTheHighestInDotsPerInch) {
  // 75 to 600 dots per inch.
  source_->SetScannerCap(Caps::kResolutionsHigh, 0x03);
  source_->SetScannerCap(Caps::kResolutionsLow, 0xFF);
  source_->InitIXResolution();
  source_->OfferPrintersAndUnits();
  ASSERT_EQ(Values(source_->DefaultResolutions(0)).back(), kFix(600));
  EXPECT_EQ(Ask(MSG_QUERYSUPPORT, ICAP_XNATIVERESOLUTION).GetOneValue().GetValue(), 13u);
  EXPECT_EQ(Ask(MSG_QUERYSUPPORT, ICAP_YNATIVERESOLUTION).GetOneValue().GetValue(), 13u);
  TW_UINT16 rc = TWRC_SUCCESS;
  Ask(MSG_SET, ICAP_XNATIVERESOLUTION, &rc);
  EXPECT_EQ(rc, TWRC_FAILURE);
  for (TW_UINT16 units : {TWUN_INCHES, TWUN_MILLIMETERS}) {
    ASSERT_EQ(SetOne(ICAP_UNITS, U16(units)), TWRC_SUCCESS);
    EXPECT_EQ(Current(ICAP_XNATIVERESOLUTION), kFix(600)) << units;
    EXPECT_EQ(Default(ICAP_YNATIVERESOLUTION), kFix(600)) << units;
    EXPECT_EQ(Ask(MSG_GET, ICAP_XNATIVERESOLUTION).GetOneValue().GetInteger(), kFix(600)) << units;
  }
}

class PixelTypes : public Families {
 protected:
  void SetUp() override {
    Families::SetUp();
    source_->OfferColourAndJpeg();
  }
  // The transfer: mechanism and, for files, the format.
  void Transfer(TW_UINT16 mech, TW_UINT16 format = TWFF_TIFF) {
    ASSERT_EQ(SetOne(ICAP_XFERMECH, U16(mech)), TWRC_SUCCESS);
    if (mech == TWSX_FILE) {
      ASSERT_EQ(SetOne(ICAP_IMAGEFILEFORMAT, U16(format)), TWRC_SUCCESS);
    }
  }
  std::vector<int64_t> Offered(TW_UINT16 cap) { return Values(Ask(MSG_GET, cap).GetEnumeration()); }
};

TEST_F(PixelTypes, ListsFollowTheTransferAndTheColourClass) {
  struct Case {
    const char* name;
    TW_UINT16 mech, format;
    int pixelType;            // set first when not negative
    int compression;          // set next when not negative
    std::vector<int64_t> pixelTypes, compressions;
    int64_t currentPixelType, currentCompression;
  } cases[] = {
      {"native", TWSX_NATIVE, TWFF_TIFF, -1, -1, {TWPT_BW, TWPT_GRAY, TWPT_RGB}, {TWCP_NONE}, TWPT_BW, TWCP_NONE},
      {"memory, black and white", TWSX_MEMORY, TWFF_TIFF, -1, TWCP_GROUP4, {TWPT_BW, TWPT_GRAY, TWPT_RGB},
       {TWCP_NONE, TWCP_GROUP4}, TWPT_BW, TWCP_GROUP4},
      {"memory, grey", TWSX_MEMORY, TWFF_TIFF, TWPT_GRAY, -1, {TWPT_BW, TWPT_GRAY, TWPT_RGB}, {TWCP_NONE, TWCP_JPEG},
       TWPT_GRAY, TWCP_NONE},
      {"memory, colour takes JPEG", TWSX_MEMORY, TWFF_TIFF, TWPT_RGB, TWCP_JPEG, {TWPT_BW, TWPT_GRAY, TWPT_RGB},
       {TWCP_NONE, TWCP_JPEG}, TWPT_RGB, TWCP_JPEG},
      {"memory, black and white keeps its own", TWSX_MEMORY, TWFF_TIFF, TWPT_BW, -1, {TWPT_BW, TWPT_GRAY, TWPT_RGB},
       {TWCP_NONE, TWCP_GROUP4}, TWPT_BW, TWCP_GROUP4},
      {"JFIF file", TWSX_FILE, TWFF_JFIF, -1, -1, {TWPT_GRAY, TWPT_RGB}, {TWCP_JPEG}, TWPT_GRAY, TWCP_JPEG},
      {"JFIF file, colour", TWSX_FILE, TWFF_JFIF, TWPT_RGB, -1, {TWPT_GRAY, TWPT_RGB}, {TWCP_JPEG}, TWPT_RGB, TWCP_JPEG},
      {"BMP file", TWSX_FILE, TWFF_BMP, -1, -1, {TWPT_BW, TWPT_GRAY, TWPT_RGB}, {TWCP_NONE}, TWPT_BW, TWCP_NONE},
      {"TIFF file", TWSX_FILE, TWFF_TIFF, -1, -1, {TWPT_BW, TWPT_GRAY, TWPT_RGB}, {TWCP_NONE, TWCP_GROUP4}, TWPT_BW,
       TWCP_NONE},
      {"back to native", TWSX_NATIVE, TWFF_TIFF, -1, -1, {TWPT_BW, TWPT_GRAY, TWPT_RGB}, {TWCP_NONE}, TWPT_BW,
       TWCP_NONE},
  };
  for (const auto& c : cases) {
    Transfer(c.mech, c.format);
    if (c.pixelType >= 0) {
      EXPECT_EQ(SetOne(ICAP_PIXELTYPE, U16(static_cast<TW_UINT16>(c.pixelType))), TWRC_SUCCESS) << c.name;
    }
    if (c.compression >= 0) {
      EXPECT_EQ(SetOne(ICAP_COMPRESSION, U16(static_cast<TW_UINT16>(c.compression))), TWRC_SUCCESS) << c.name;
    }
    EXPECT_EQ(Offered(ICAP_PIXELTYPE), c.pixelTypes) << c.name;
    EXPECT_EQ(Offered(ICAP_COMPRESSION), c.compressions) << c.name;
    EXPECT_EQ(Current(ICAP_PIXELTYPE), c.currentPixelType) << c.name;
    EXPECT_EQ(Current(ICAP_COMPRESSION), c.currentCompression) << c.name;
  }
  // The image header's compression by pixel type: JFIF files are JPEG except in black and white.
  Transfer(TWSX_FILE, TWFF_JFIF);
  EXPECT_EQ(source_->GetCurrentICompression(TWPT_GRAY), TWCP_JPEG);
  EXPECT_EQ(source_->GetCurrentICompression(TWPT_BW), TWCP_NONE);
  Transfer(TWSX_MEMORY);
  EXPECT_EQ(source_->GetCurrentICompression(TWPT_BW), TWCP_GROUP4);
  EXPECT_EQ(source_->GetCurrentICompression(TWPT_RGB), TWCP_JPEG);
  // A compression the class does not have is refused and changes nothing.
  ASSERT_EQ(SetOne(ICAP_PIXELTYPE, U16(TWPT_BW)), TWRC_SUCCESS);
  EXPECT_EQ(SetOne(ICAP_COMPRESSION, U16(TWCP_JPEG)), TWRC_FAILURE);
  EXPECT_EQ(Condition(), TWCC_BADVALUE);
  EXPECT_EQ(Set(ICAP_COMPRESSION, CTWAINContainer(List({U16(TWCP_JPEG)}))), TWRC_FAILURE);
  EXPECT_EQ(Offered(ICAP_COMPRESSION), (std::vector<int64_t>{TWCP_NONE, TWCP_GROUP4}));
}

TEST_F(PixelTypes, BackSideFollowsWindowZero) {
  ASSERT_TRUE(source_->GetCurrentDuplexEnabled());
  ASSERT_GE(windows_, 3u);
  source_->SetIPixelType(TWPT_RGB, 1);
  EXPECT_EQ(source_->GetCurrentIPixelType(0), TWPT_RGB);
  EXPECT_EQ(source_->GetCurrentIPixelType(1), TWPT_RGB);
  EXPECT_EQ(source_->GetCurrentIPixelType(2), TWPT_BW);
  EXPECT_EQ(Current(ICAP_PIXELTYPE), TWPT_RGB);
  // A list taken in part: what remains is kept, window 1 follows, and the caller hears of it.
  EXPECT_EQ(Set(ICAP_PIXELTYPE, CTWAINContainer(List({U16(TWPT_GRAY), U16(7)}))), TWRC_CHECKSTATUS);
  EXPECT_EQ(Offered(ICAP_PIXELTYPE), (std::vector<int64_t>{TWPT_GRAY}));
  EXPECT_EQ(source_->GetCurrentIPixelType(1), TWPT_GRAY);
  EXPECT_EQ(Set(ICAP_PIXELTYPE, CTWAINContainer(List({U16(7)}))), TWRC_FAILURE);
  EXPECT_EQ(Offered(ICAP_PIXELTYPE), (std::vector<int64_t>{TWPT_GRAY}));
  // A reset brings back both windows' own lists.
  EXPECT_EQ(Ask(MSG_RESET, ICAP_PIXELTYPE).GetOneValue().GetInteger(), TWPT_BW);
  EXPECT_EQ(source_->GetCurrentIPixelType(1), TWPT_BW);
  EXPECT_EQ(Default(ICAP_PIXELTYPE), TWPT_BW);
  // On a scanner without duplex window 1 is a window of its own.
  source_->SetScannerCap(Caps::kDuplex, 0);
  source_->SetIPixelType(TWPT_GRAY, 1);
  EXPECT_EQ(source_->GetCurrentIPixelType(1), TWPT_GRAY);
  EXPECT_EQ(source_->GetCurrentIPixelType(0), TWPT_BW);
}

TEST_F(PixelTypes, CompressionResetLeavesTheFileLists) {
  Transfer(TWSX_FILE, TWFF_TIFF);
  ASSERT_EQ(SetOne(ICAP_COMPRESSION, U16(TWCP_GROUP4)), TWRC_SUCCESS);
  Transfer(TWSX_FILE, TWFF_BMP);
  EXPECT_EQ(Ask(MSG_RESET, ICAP_COMPRESSION).GetOneValue().GetInteger(), TWCP_NONE);
  EXPECT_EQ(Offered(ICAP_COMPRESSION), (std::vector<int64_t>{TWCP_NONE}));
  EXPECT_EQ(Default(ICAP_COMPRESSION), TWCP_NONE);
  // The file mechanism's own lists went back to their defaults.
  Transfer(TWSX_FILE, TWFF_TIFF);
  EXPECT_EQ(Current(ICAP_COMPRESSION), TWCP_NONE);
  Transfer(TWSX_FILE, TWFF_JFIF);
  EXPECT_EQ(Ask(MSG_RESET, ICAP_COMPRESSION).GetOneValue().GetInteger(), TWCP_JPEG);
}

// ---- the frames per window -----------------------------------------------------------------------------

TW_FRAME FrameOf(float left, float top, float right, float bottom) {
  TW_FRAME frame{};
  MakeFrame(frame, left, top, right, bottom);
  return frame;
}

double Inches(const TW_FIX32& value) { return value.Whole + value.Frac / 65536.0; }

// The four edges of a frame, for comparisons at a tolerance.
std::vector<double> Edges(const TW_FRAME& frame) {
  return {Inches(frame.Left), Inches(frame.Top), Inches(frame.Right), Inches(frame.Bottom)};
}

// What a generic application may send in MSG_SET: values of another item type are refused, not
// read as some other value; a frame without area is refused and the current frame kept; a frame
// beyond the scanner's reach is clamped to it.
TEST_F(Families, SetRequestsAreTakenOnlyAsTheyStand) {
  struct Case {
    const char* name;
    TW_UINT16 cap;
    CTWAINOneValue request;
    TW_UINT16 rc, condition;
    CTWAINOneValue current;  // MSG_GETCURRENT afterwards
  };
  const TW_FRAME letter = FrameOf(0, 0, 8.5f, 11);
  const Case cases[] = {
      {.name = "pixel type as TW_FIX32", .cap = ICAP_PIXELTYPE, .request = CTWAINOneValue(2.0f),
       .rc = TWRC_FAILURE, .condition = TWCC_BADVALUE, .current = U16(TWPT_BW)},
      {.name = "pixel type as text", .cap = ICAP_PIXELTYPE, .request = CTWAINOneValue("2", TWTY_STR32),
       .rc = TWRC_FAILURE, .condition = TWCC_BADVALUE, .current = U16(TWPT_BW)},
      {.name = "pixel type", .cap = ICAP_PIXELTYPE, .request = U16(TWPT_RGB), .rc = TWRC_SUCCESS, .condition = 0,
       .current = U16(TWPT_RGB)},
      {.name = "duplex as text", .cap = CAP_DUPLEXENABLED, .request = CTWAINOneValue("1", TWTY_STR255),
       .rc = TWRC_FAILURE, .condition = TWCC_BADVALUE, .current = CTWAINOneValue(1u, TWTY_BOOL)},
      {.name = "inverted frame", .cap = ICAP_FRAMES, .request = CTWAINOneValue(FrameOf(2, 2, 1, 1)),
       .rc = TWRC_FAILURE, .condition = TWCC_BADVALUE, .current = CTWAINOneValue(letter)},
      {.name = "frame without width", .cap = ICAP_FRAMES, .request = CTWAINOneValue(FrameOf(1, 1, 1, 3)),
       .rc = TWRC_FAILURE, .condition = TWCC_BADVALUE, .current = CTWAINOneValue(letter)},
      {.name = "frame beyond the scanner", .cap = ICAP_FRAMES, .request = CTWAINOneValue(FrameOf(0, 0, 20, 50)),
       .rc = TWRC_SUCCESS, .condition = 0, .current = CTWAINOneValue(FrameOf(0, 0, 12.25f, 40))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Set(ICAP_PIXELTYPE, CTWAINContainer(U16(TWPT_BW))), TWRC_SUCCESS);
    ASSERT_EQ(Set(ICAP_FRAMES, CTWAINContainer(CTWAINOneValue(letter))), TWRC_SUCCESS);
    EXPECT_EQ(SetOne(c.cap, c.request), c.rc);
    EXPECT_EQ(Condition(), c.condition);
    const CTWAINOneValue current = Ask(MSG_GETCURRENT, c.cap).GetOneValue();
    if (c.cap == ICAP_FRAMES) {
      const std::vector<double> got = Edges(current.GetFrame()), want = Edges(c.current.GetFrame());
      for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 0.01) << "edge " << i;
    } else {
      EXPECT_EQ(current.GetInteger(), c.current.GetInteger());
    }
  }
}

// Every resolution offered, read in each unit the source offers and set again in that unit,
// selects the same dots per inch: a resolution is dots per unit (11.81 a millimetre at 300 dpi).
TEST_F(Families, ResolutionsRoundTripInEveryUnit) {
  const CTWAINEnumeration units = Ask(MSG_GET, ICAP_UNITS).GetEnumeration();
  ASSERT_GE(units.GetSize(), 2u);
  for (TW_UINT32 u = 0; u < units.GetSize(); ++u) {
    const TW_UINT16 unit = units.GetAt(u).GetUInt16();
    SCOPED_TRACE(unit);
    ASSERT_EQ(SetOne(ICAP_UNITS, U16(unit)), TWRC_SUCCESS);
    const CTWAINEnumeration inches = source_->GetAvailableIXResolutionDPI(0).GetEnumeration();
    const CTWAINEnumeration offered = Ask(MSG_GET, ICAP_XRESOLUTION).GetEnumeration();
    ASSERT_EQ(offered.GetSize(), inches.GetSize());
    for (TW_UINT32 i = 0; i < offered.GetSize(); ++i) {
      const float dpi = inches.GetAt(i).GetFloat();
      EXPECT_NEAR(offered.GetAt(i).GetFloat(), unit == TWUN_MILLIMETERS ? dpi / 25.4f : dpi, 0.001f);
      EXPECT_EQ(SetOne(ICAP_XRESOLUTION, offered.GetAt(i)), TWRC_SUCCESS) << dpi;
      EXPECT_FLOAT_EQ(source_->GetCurrentIXResolutionDPI(0), dpi);
      const CTWAINOneValue read = Ask(MSG_GETCURRENT, ICAP_XRESOLUTION).GetOneValue();
      EXPECT_EQ(read.GetInteger(), offered.GetAt(i).GetInteger()) << dpi;
    }
  }
}

MATCHER_P(EdgesNear, expected, "") {
  const std::vector<double> actual = Edges(arg);
  for (size_t i = 0; i < 4; ++i)
    if (std::fabs(actual[i] - expected[i]) > 2e-3) return false;
  return true;
}

class Frames : public Resolutions {
 protected:
  void SetUp() override {
    Resolutions::SetUp();
    source_->OfferPrintersAndUnits();
  }
  TW_FRAME CurrentInches(TW_UINT32 window) {
    return CTWAINContainer(source_->GetAvailableIFramesInches(window)).GetEnumeration().GetCurrentValue().GetFrame();
  }
  std::vector<std::vector<double>> ListInches(TW_UINT32 window) {
    std::vector<std::vector<double>> frames;
    const CTWAINEnumeration list = CTWAINContainer(source_->GetAvailableIFramesInches(window)).GetEnumeration();
    for (TW_UINT32 i = 0; i < list.GetSize(); ++i) frames.push_back(Edges(list.GetAt(i).GetFrame()));
    return frames;
  }
  TW_FRAME CurrentFrame() { return Ask(MSG_GETCURRENT, ICAP_FRAMES).GetOneValue().GetFrame(); }
  float PhysicalWidth() { return source_->ConvertFromCurrentUnitsX(source_->GetIPhysicalWidth(), TWUN_INCHES); }
};

TEST_F(Frames, EachWindowKeepsItsFramesInInches) {
  ASSERT_TRUE(source_->GetCurrentDuplexEnabled());
  ASSERT_EQ(windows_, 4u);
  struct Case {
    bool advanced;
    TW_UINT32 chosen;  // the window Pelmo_AdvWndID names
    TW_UINT16 units;
    std::vector<TW_UINT32> changed;  // the windows that take the frame
    int64_t resolution;              // ICAP_XRESOLUTION read in the units
  } cases[] = {
      {false, 3, TWUN_INCHES, {0, 1}, kFix(200)},  // off: window 0, and its back side follows
      {false, 2, TWUN_MILLIMETERS, {0, 1}, kFixOf(200 / 25.4f)},
      {true, 2, TWUN_INCHES, {2}, kFix(200)},  // on: the chosen window alone
      {true, 3, TWUN_MILLIMETERS, {3}, kFixOf(200 / 25.4f)},
      {true, 0, TWUN_MILLIMETERS, {0, 1}, kFixOf(200 / 25.4f)},
  };
  const double scale[] = {1.0, 0, 0, 0, 0, 0, 25.4};
  float left = 0.5f;
  for (const auto& c : cases) {
    source_->SetPelmo_EnableAdvancedFrames(c.advanced);
    source_->SetPelmo_AdvWndID(WindowId(c.chosen));
    ASSERT_EQ(SetOne(ICAP_UNITS, U16(c.units)), TWRC_SUCCESS);
    std::vector<std::vector<double>> before;
    for (TW_UINT32 w = 0; w < windows_; ++w) before.push_back(Edges(CurrentInches(w)));
    const float k = static_cast<float>(scale[c.units]);
    const TW_FRAME frame = FrameOf(left * k, 1.0f * k, 6.0f * k, 9.0f * k);
    EXPECT_EQ(SetOne(ICAP_FRAMES, CTWAINOneValue(frame)), TWRC_SUCCESS) << c.chosen << " " << c.units;
    for (TW_UINT32 w = 0; w < windows_; ++w) {
      const bool changed = std::find(c.changed.begin(), c.changed.end(), w) != c.changed.end();
      if (changed)
        EXPECT_THAT(CurrentInches(w), EdgesNear(std::vector<double>{left, 1.0, 6.0, 9.0})) << c.chosen << " " << w;
      else if (c.changed.front() == 0)  // the sub-windows are cut to window 0's length
        EXPECT_LE(Edges(CurrentInches(w))[3], 9.0 + 1e-3) << c.chosen << " " << w;
      else
        EXPECT_EQ(Edges(CurrentInches(w)), before[w]) << c.chosen << " " << w;
    }
    // Read back in the units, with the window's resolution in the units.
    EXPECT_THAT(CurrentFrame(), EdgesNear(std::vector<double>{left * k, 1.0 * k, 6.0 * k, 9.0 * k})) << c.chosen;
    EXPECT_EQ(Ask(MSG_GET, ICAP_FRAMES).GetEnumeration().GetSize(), 1u);
    EXPECT_NEAR(static_cast<double>(Current(ICAP_XRESOLUTION)), static_cast<double>(c.resolution), 2.0);
    left += 0.25f;
  }
}

TEST_F(Frames, ListsAreCutToTheMaximumAndClampedToTheScanner) {
  source_->SetScannerCap(Caps::kWindowCounts, 0x31);
  ASSERT_EQ(Ask(MSG_RESET, ICAP_MAXFRAMES).GetOneValue().GetInteger(), 2);
  const float width = PhysicalWidth();
  ASSERT_GT(width, 6.0f);
  // Three frames with two allowed: the first two are kept; the current index past them names the
  // last one kept.
  const CTWAINEnumeration three = List(
      {CTWAINOneValue(FrameOf(0, 0, 4, 5)), CTWAINOneValue(FrameOf(1, 1, 5, 6)), CTWAINOneValue(FrameOf(2, 2, 6, 7))},
      2, 0);
  EXPECT_EQ(Set(ICAP_FRAMES, CTWAINContainer(three)), TWRC_CHECKSTATUS);
  EXPECT_EQ(Condition(), TWCC_BADVALUE);
  EXPECT_EQ(ListInches(0), (std::vector<std::vector<double>>{{0, 0, 4, 5}, {1, 1, 5, 6}}));
  CTWAINEnumeration stored = Ask(MSG_GET, ICAP_FRAMES).GetEnumeration();
  EXPECT_EQ(stored.GetCurrentIndex(), 1u);
  EXPECT_EQ(stored.GetDefaultIndex(), 0u);
  EXPECT_THAT(CurrentFrame(), EdgesNear(std::vector<double>{1, 1, 5, 6}));
  EXPECT_EQ(ListInches(1), ListInches(0));  // the back side follows
  // Two frames within the maximum: taken silently.
  EXPECT_EQ(Set(ICAP_FRAMES, CTWAINContainer(List(
                                 {CTWAINOneValue(FrameOf(0, 0, 4, 5)), CTWAINOneValue(FrameOf(0, 6, 4, 11))}, 1, 1))),
            TWRC_SUCCESS);
  // A lower maximum cuts the list; the current frame moves onto the last one kept.
  source_->SetPelmo_EnableAdvancedFrames(true);
  EXPECT_EQ(ListInches(0), (std::vector<std::vector<double>>{{0, 0, 4, 5}}));
  source_->SetPelmo_EnableAdvancedFrames(false);

  // A frame beyond the scan area: clamped, reported through a list, silent as one value.
  const std::vector<double> clamped = {0, 0, width, 40};
  EXPECT_EQ(Set(ICAP_FRAMES, CTWAINContainer(List({CTWAINOneValue(FrameOf(0, 0, 30, 50))}))), TWRC_CHECKSTATUS);
  EXPECT_THAT(CurrentInches(0), EdgesNear(clamped));
  EXPECT_EQ(SetOne(ICAP_FRAMES, CTWAINOneValue(FrameOf(0, 0, 4, 5))), TWRC_SUCCESS);
  EXPECT_EQ(SetOne(ICAP_FRAMES, CTWAINOneValue(FrameOf(0, 0, 30, 50))), TWRC_SUCCESS);
  EXPECT_THAT(CurrentInches(0), EdgesNear(clamped));
  // A list with no frame, or with another item type, changes nothing.
  EXPECT_EQ(Set(ICAP_FRAMES, CTWAINContainer(CTWAINEnumeration())), TWRC_FAILURE);
  EXPECT_EQ(Set(ICAP_FRAMES, CTWAINContainer(List({U16(3)}))), TWRC_FAILURE);
  EXPECT_EQ(Condition(), TWCC_BADVALUE);
  EXPECT_THAT(CurrentInches(0), EdgesNear(clamped));
}

TEST_F(Frames, BackSideIsWrittenThroughWindowZero) {
  ASSERT_TRUE(source_->GetCurrentDuplexEnabled());
  ASSERT_THAT(CurrentInches(2), EdgesNear(std::vector<double>{0, 0, 12.25, 17}));
  source_->SetIFrames(FrameOf(1, 2, 4, 6), 1);
  EXPECT_THAT(CurrentInches(0), EdgesNear(std::vector<double>{1, 2, 4, 6}));
  EXPECT_THAT(CurrentInches(1), EdgesNear(std::vector<double>{1, 2, 4, 6}));
  // The sub-window keeps its frame, cut to window 0's length.
  EXPECT_THAT(CurrentInches(2), EdgesNear(std::vector<double>{0, 0, 12.25, 6}));
  // A sub-window takes a frame of its own; the resolution used is the current window's.
  ASSERT_EQ(SetOne(ICAP_UNITS, U16(TWUN_MILLIMETERS)), TWRC_SUCCESS);
  source_->SetIFrames(FrameOf(25.4f, 50.8f, 101.6f, 152.4f), 2);
  EXPECT_THAT(CurrentInches(2), EdgesNear(std::vector<double>{1, 2, 4, 6}));
  EXPECT_THAT(source_->GetCurrentIFrame(2u), EdgesNear(std::vector<double>{25.4, 50.8, 101.6, 152.4}));
  // On a scanner without duplex window 1 is a window of its own.
  source_->SetScannerCap(Caps::kDuplex, 0);
  source_->SetIFrames(FrameOf(0, 0, 50.8f, 76.2f), 1);
  EXPECT_THAT(CurrentInches(1), EdgesNear(std::vector<double>{0, 0, 2, 3}));
  EXPECT_THAT(CurrentInches(0), EdgesNear(std::vector<double>{1, 2, 4, 6}));
}

TEST_F(Frames, MillimetresAndTheReset) {
  EXPECT_EQ(SetOne(ICAP_FRAMES, CTWAINOneValue(FrameOf(0, 0, 8.5f, 11.0f))), TWRC_SUCCESS);
  ASSERT_EQ(SetOne(ICAP_UNITS, U16(TWUN_MILLIMETERS)), TWRC_SUCCESS);
  EXPECT_THAT(CurrentFrame(), EdgesNear(std::vector<double>{0, 0, 215.9, 279.4}));
  EXPECT_THAT(Ask(MSG_GET, ICAP_FRAMES).GetEnumeration().GetCurrentValue().GetFrame(),
              EdgesNear(std::vector<double>{0, 0, 215.9, 279.4}));
  // The reset brings back the window's default frame, window 1's own with it.
  const TW_FRAME initial = Ask(MSG_GETDEFAULT, ICAP_FRAMES).GetOneValue().GetFrame();
  const TW_FRAME reset = Ask(MSG_RESET, ICAP_FRAMES).GetOneValue().GetFrame();
  EXPECT_EQ(Edges(reset), Edges(initial));
  EXPECT_EQ(Edges(CurrentFrame()), Edges(initial));
  EXPECT_EQ(Edges(source_->GetCurrentIFrame(1u)), Edges(initial));
  EXPECT_GT(Inches(initial.Bottom), 100.0);  // a whole page, in millimetres
}

// ---- page sizes, sub-windows and the scanner's state -------------------------------------------------

class PageSizes : public Frames {
 protected:
  std::vector<int64_t> Orientations(TW_UINT32 window) {
    return Values(CTWAINContainer(source_->GetAvailableIOrientation(window)).GetEnumeration());
  }
  std::vector<int64_t> Sizes(TW_UINT32 window) {
    return Values(CTWAINContainer(source_->GetAvailableISupportedSizes(window)).GetEnumeration());
  }
  bool Offers(TW_UINT32 window, TW_UINT16 size) {
    const std::vector<int64_t> sizes = Sizes(window);
    return std::find(sizes.begin(), sizes.end(), size) != sizes.end();
  }
};

TEST_F(PageSizes, ASizeGivesTheWindowItsOrientationsAndFrame) {
  ASSERT_TRUE(source_->GetCurrentDuplexEnabled());
  // The initial size is the device's 12.25 x 17 inches, upright only.
  EXPECT_EQ(Current(ICAP_SUPPORTEDSIZES), 0x8801);
  EXPECT_THAT(CurrentInches(0), EdgesNear(std::vector<double>{0, 0, 12.25, 17}));
  struct Case {
    TW_UINT16 size;
    std::vector<int64_t> orientations;
    std::vector<double> frame;
  } cases[] = {
      {TWSS_A4, {TWOR_PORTRAIT, TWOR_LANDSCAPE}, {0, 0, 8.268, 11.693}},
      {0x8802, {TWOR_PORTRAIT}, {0, 0, 12.25, 40}},  // turned it would be 40 inches wide
      {TWSS_USLETTER, {TWOR_PORTRAIT, TWOR_LANDSCAPE}, {0, 0, 8.5, 11}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SetOne(ICAP_SUPPORTEDSIZES, U16(c.size)), TWRC_SUCCESS) << c.size;
    EXPECT_EQ(Current(ICAP_SUPPORTEDSIZES), c.size);
    EXPECT_EQ(Orientations(0), c.orientations) << c.size;
    EXPECT_THAT(CurrentInches(0), EdgesNear(c.frame)) << c.size;
    // The back side takes the same size and frame.
    EXPECT_EQ(source_->GetCurrentISupportedSizes(1u), c.size);
    EXPECT_THAT(CurrentInches(1), EdgesNear(c.frame)) << c.size;
  }
  // A frame of the application's own: no size, upright only.
  EXPECT_EQ(SetOne(ICAP_FRAMES, CTWAINOneValue(FrameOf(0, 0, 4, 6))), TWRC_SUCCESS);
  EXPECT_EQ(Current(ICAP_SUPPORTEDSIZES), TWSS_NONE);
  EXPECT_EQ(source_->GetCurrentISupportedSizes(1u), TWSS_NONE);
  EXPECT_EQ(Current(ICAP_ORIENTATION), TWOR_PORTRAIT);
  EXPECT_EQ(Orientations(0), (std::vector<int64_t>{TWOR_PORTRAIT}));
  // Through window 1 with duplex: window 0 is written and window 1 follows.
  source_->SetISupportedSizes(TWSS_A5, 1);
  EXPECT_EQ(source_->GetCurrentISupportedSizes(0u), TWSS_A5);
  EXPECT_EQ(source_->GetCurrentISupportedSizes(1u), TWSS_A5);
  EXPECT_EQ(ListInches(1), ListInches(0));
  // A size offered nowhere is refused and changes nothing; so is an id the device lacks.
  EXPECT_EQ(SetOne(ICAP_SUPPORTEDSIZES, U16(TWSS_4A0)), TWRC_FAILURE);
  EXPECT_EQ(Condition(), TWCC_BADVALUE);
  EXPECT_EQ(Current(ICAP_SUPPORTEDSIZES), TWSS_A5);
  EXPECT_THROW(source_->GetCustomSupportedSizeFrame(0x8803, TWUN_INCHES, 300, 300), Corvane::CTWAINFailureException);
  // In millimetres the device's sizes come in millimetres.
  EXPECT_THAT(source_->GetCustomSupportedSizeFrame(0x8802, TWUN_MILLIMETERS, 300, 300),
              EdgesNear(std::vector<double>{0, 0, 311.15, 1016}));
}

TEST_F(PageSizes, ListsAndTheReset) {
  EXPECT_EQ(Set(ICAP_SUPPORTEDSIZES, CTWAINContainer(List({U16(TWSS_USLETTER), U16(TWSS_A4)}, 1, 0))), TWRC_SUCCESS);
  EXPECT_EQ(Values(Ask(MSG_GET, ICAP_SUPPORTEDSIZES).GetEnumeration()), (std::vector<int64_t>{TWSS_USLETTER, TWSS_A4}));
  EXPECT_EQ(Current(ICAP_SUPPORTEDSIZES), TWSS_A4);
  EXPECT_THAT(CurrentInches(0), EdgesNear(std::vector<double>{0, 0, 8.268, 11.693}));
  EXPECT_EQ(Set(ICAP_SUPPORTEDSIZES, CTWAINContainer(List({U16(TWSS_USLETTER), U16(0x7777)}))), TWRC_CHECKSTATUS);
  EXPECT_EQ(Current(ICAP_SUPPORTEDSIZES), TWSS_USLETTER);
  EXPECT_EQ(Set(ICAP_SUPPORTEDSIZES, CTWAINContainer(List({U16(0x7777)}))), TWRC_FAILURE);
  EXPECT_EQ(Values(Ask(MSG_GET, ICAP_SUPPORTEDSIZES).GetEnumeration()), (std::vector<int64_t>{TWSS_USLETTER}));
  EXPECT_EQ(Ask(MSG_RESET, ICAP_SUPPORTEDSIZES).GetOneValue().GetInteger(), 0x8801);
  EXPECT_THAT(CurrentInches(0), EdgesNear(std::vector<double>{0, 0, 12.25, 17}));
  EXPECT_EQ(Default(ICAP_SUPPORTEDSIZES), 0x8801);
  EXPECT_EQ(Ask(MSG_QUERYSUPPORT, ICAP_SUPPORTEDSIZES).GetOneValue().GetValue(), 31u);
}

TEST_F(PageSizes, SubWindowsAreCutToWindowZerosFrame) {
  ASSERT_TRUE(source_->GetCurrentDuplexEnabled());
  ASSERT_EQ(windows_, 4u);
  // Window 2 without a size, with a frame ending at 14 inches; window 3 with one from 12 to 14.
  source_->SetIFrames(FrameOf(1, 2, 5, 14), 2);
  source_->SetIFrames(FrameOf(1, 12, 5, 14), 3);
  ASSERT_EQ(source_->GetCurrentISupportedSizes(2u), TWSS_NONE);
  // Window 0 becomes 11 inches long.
  EXPECT_EQ(SetOne(ICAP_FRAMES, CTWAINOneValue(FrameOf(0, 0.5f, 8.5f, 11))), TWRC_SUCCESS);
  for (TW_UINT32 w : {2u, 3u}) {
    // Letter and A4 fit turned; legal is too wide turned and too long upright; so are the
    // device's own sizes.
    EXPECT_TRUE(Offers(w, TWSS_USLETTER)) << w;
    EXPECT_TRUE(Offers(w, TWSS_A4)) << w;
    EXPECT_TRUE(Offers(w, TWSS_NONE)) << w;
    EXPECT_FALSE(Offers(w, TWSS_USLEGAL)) << w;
    EXPECT_FALSE(Offers(w, 0x8801)) << w;
    EXPECT_FALSE(Offers(w, 0x8802)) << w;
    EXPECT_EQ(Sizes(w).back(), TWSS_NONE) << w;
    EXPECT_EQ(source_->GetCurrentISupportedSizes(w), TWSS_NONE) << w;
  }
  // The frames are cut to 11 inches; the one that began below that moves up to window 0's top.
  EXPECT_THAT(CurrentInches(2), EdgesNear(std::vector<double>{1, 2, 5, 11}));
  EXPECT_THAT(CurrentInches(3), EdgesNear(std::vector<double>{1, 0.5, 5, 11}));
  // A sub-window takes a size that fits, upright and turned as window 0's length allows.
  source_->SetISupportedSizes(TWSS_USLETTER, 2);
  EXPECT_EQ(Orientations(2), (std::vector<int64_t>{TWOR_PORTRAIT, TWOR_LANDSCAPE}));
  source_->SetISupportedSizes(TWSS_A5, 3);
  EXPECT_EQ(Orientations(3), (std::vector<int64_t>{TWOR_PORTRAIT, TWOR_LANDSCAPE}));
  // Window 0 shortened again: letter no longer fits the sub-window upright... nor turned below 8.5.
  EXPECT_EQ(SetOne(ICAP_FRAMES, CTWAINOneValue(FrameOf(0, 0, 8.5f, 8))), TWRC_SUCCESS);
  EXPECT_FALSE(Offers(2, TWSS_USLETTER));
  EXPECT_EQ(source_->GetCurrentISupportedSizes(2u), TWSS_NONE);
  EXPECT_EQ(source_->GetCurrentISupportedSizes(3u), TWSS_A5);
  EXPECT_EQ(Orientations(3), (std::vector<int64_t>{TWOR_LANDSCAPE}));
}

TEST_F(PageSizes, ASizeThatFitsNowhereIsRefused) {
  source_->SetISupportedSizes(TWSS_A4, 2);
  const std::vector<int64_t> orientations = Orientations(2);
  const std::vector<std::vector<double>> frames = ListInches(2);
  // Window 0's frame shortened behind the sub-windows' back: A3 (11.69 x 16.54) now fits window
  // 2 in neither way.
  source_->SetWindowFrameInches(0, FrameOf(0, 0, 8.5f, 5));
  try {
    source_->SetISupportedSizes(TWSS_A3, 2);
    ADD_FAILURE() << "taken";
  } catch (const Corvane::CTWAINFailureException& failure) {
    EXPECT_EQ(failure.GetConditionCode(), static_cast<TW_UINT32>(TWCC_BADVALUE));
  }
  EXPECT_EQ(source_->GetCurrentISupportedSizes(2u), TWSS_A4);
  EXPECT_EQ(Orientations(2), orientations);
  EXPECT_EQ(ListInches(2), frames);
}

TEST_F(PixelTypes, SubWindowsOfferBlackAndWhiteAndWindowZerosType) {
  ASSERT_GE(windows_, 4u);
  const auto types = [&](TW_UINT32 w) {
    return Values(CTWAINContainer(source_->GetAvailableIPixelType(w)).GetEnumeration());
  };
  source_->SetIPixelType(TWPT_GRAY, 0);
  EXPECT_EQ(types(2), (std::vector<int64_t>{TWPT_BW, TWPT_GRAY}));
  source_->SetIPixelType(TWPT_GRAY, 2);
  source_->SetIPixelType(TWPT_BW, 3);
  source_->SetIPixelType(TWPT_RGB, 0);
  for (TW_UINT32 w : {2u, 3u}) {
    EXPECT_EQ(types(w), (std::vector<int64_t>{TWPT_BW, TWPT_RGB})) << w;
    EXPECT_EQ(source_->GetCurrentIPixelType(w), TWPT_BW) << w;  // grey is gone: the first type
  }
  source_->SetIPixelType(TWPT_RGB, 3);
  source_->SetIPixelType(TWPT_BW, 0);
  EXPECT_EQ(types(3), (std::vector<int64_t>{TWPT_BW}));
  // JFIF files offer no black and white: the sub-windows offer window 0's type alone.
  Transfer(TWSX_FILE, TWFF_JFIF);
  ASSERT_EQ(SetOne(ICAP_PIXELTYPE, U16(TWPT_RGB)), TWRC_SUCCESS);
  EXPECT_EQ(types(2), (std::vector<int64_t>{TWPT_RGB}));
}

TEST_F(Families, TheScannersStateAndAbilities) {
  EXPECT_EQ(Current(CAP_DUPLEX), PelmoCaps::TWDX_1PASSDUPLEX);
  source_->SetScannerCap(Caps::kDuplex, 0);
  EXPECT_EQ(Current(CAP_DUPLEX), TWDX_NONE);
  EXPECT_EQ(Current(CAP_PAPERDETECTABLE), 1);
  EXPECT_EQ(Ask(MSG_QUERYSUPPORT, CAP_PAPERDETECTABLE).GetOneValue().GetValue(), 13u);
  EXPECT_EQ(Ask(MSG_QUERYSUPPORT, CAP_FEEDERLOADED).GetOneValue().GetValue(), 13u);
  source_->SetScannerCap(Caps::kImprintTimeDate, 0x34);
  source_->SetScannerCap(Caps::kImprintTimeDate + 1, 0x12);
  EXPECT_EQ(source_->GetPelmo_PrnTimeDate(), 0x1234);

  // With paper, and out of paper.
  EXPECT_EQ(Current(CAP_FEEDERLOADED), 1);
  root_->scanner().QueueCheckCondition(emulator::sense::PaperEmpty());
  EXPECT_EQ(Current(CAP_FEEDERLOADED), 0);
  EXPECT_EQ(Current(CAP_FEEDERLOADED), 1);

  // Online while the scanner answers; offline once it is gone, the client left as it was.
  EXPECT_EQ(Current(CAP_DEVICEONLINE), 1);
  const BYTE lock = source_->GetDevice().GetLockState();
  root_->scanner().Disconnect();
  EXPECT_EQ(Current(CAP_DEVICEONLINE), 0);
  EXPECT_TRUE(source_->GetDevice().IsOpen());
  EXPECT_EQ(source_->GetDevice().GetLockState(), lock);
  TW_UINT16 rc = TWRC_SUCCESS;
  Ask(MSG_GETCURRENT, CAP_FEEDERLOADED, &rc);
  EXPECT_EQ(rc, TWRC_FAILURE);
  root_->scanner().Reconnect();
  EXPECT_EQ(Current(CAP_DEVICEONLINE), 1);
}

// ---- cameras and colour profiles ---------------------------------------------------------------------

TEST_F(PixelTypes, ColourTakesTheGreyStreamsAway) {
  const auto offered = [&](TW_UINT16 side) {
    EXPECT_EQ(SetOne(CAP_CAMERASIDE, U16(side)), TWRC_SUCCESS);
    return Values(Ask(MSG_GET, CAP_CAMERAENABLED).GetEnumeration());
  };
  const std::vector<int64_t> both = {0, 1}, falseOnly = {0};
  ASSERT_EQ(SetOne(ICAP_PIXELTYPE, U16(TWPT_RGB)), TWRC_SUCCESS);
  ASSERT_EQ(SetOne(CAP_CAMERASIDE, U16(TWCS_TOP)), TWRC_SUCCESS);
  const int refreshes = source_->refreshes;
  EXPECT_EQ(SetOne(CAP_CAMERAENABLED, Bool(true)), TWRC_SUCCESS);
  EXPECT_GT(source_->refreshes, refreshes);
  EXPECT_EQ(Current(CAP_CAMERAENABLED), 1);
  EXPECT_TRUE(source_->GetCurrentCameraEnabled(TWCS_TOP, TWPT_RGB));
  ASSERT_EQ(SetOne(ICAP_PIXELTYPE, U16(TWPT_GRAY)), TWRC_SUCCESS);
  EXPECT_EQ(offered(TWCS_TOP), falseOnly);
  EXPECT_EQ(offered(TWCS_BOTTOM), falseOnly);
  // The stream of both sides keeps both values; a message with both sides current is answered
  // for the top side, as CAP_CAMERAENABLED is in the camera-dependent list.
  EXPECT_EQ(offered(TWCS_BOTH), falseOnly);
  EXPECT_EQ(Values(source_->GetAvailableCameraEnabled().GetEnumeration()), both);
  EXPECT_EQ(SetOne(CAP_CAMERASIDE, U16(TWCS_TOP)), TWRC_SUCCESS);
  EXPECT_EQ(SetOne(CAP_CAMERAENABLED, Bool(true)), TWRC_FAILURE);
  // Lists against the locked grey stream: taken in part, and not at all.
  EXPECT_EQ(Set(CAP_CAMERAENABLED, CTWAINContainer(List({Bool(false), Bool(true)}))), TWRC_CHECKSTATUS);
  EXPECT_EQ(Values(Ask(MSG_GET, CAP_CAMERAENABLED).GetEnumeration()), falseOnly);
  EXPECT_EQ(Set(CAP_CAMERAENABLED, CTWAINContainer(List({Bool(true)}))), TWRC_FAILURE);
  EXPECT_EQ(Values(Ask(MSG_GET, CAP_CAMERAENABLED).GetEnumeration()), falseOnly);
  EXPECT_EQ(Ask(MSG_RESET, CAP_CAMERAENABLED).GetOneValue().GetInteger(), 0);
  EXPECT_EQ(offered(TWCS_TOP), falseOnly);
  // Colour off again, on the bottom side this time: both values come back, FALSE current.
  source_->SetCameraEnabled(false, TWCS_BOTTOM, TWPT_RGB);
  EXPECT_EQ(offered(TWCS_TOP), both);
  EXPECT_EQ(offered(TWCS_BOTTOM), both);
  EXPECT_EQ(Current(CAP_CAMERAENABLED), 0);
  // A grey stream set TRUE, then colour off where grey was never taken: grey keeps its value.
  EXPECT_EQ(SetOne(CAP_CAMERAENABLED, Bool(true)), TWRC_SUCCESS);
  source_->SetCameraEnabled(false, TWCS_TOP, TWPT_RGB);
  EXPECT_TRUE(source_->GetCurrentCameraEnabled(TWCS_BOTTOM, TWPT_GRAY));
  // A list taken whole.
  EXPECT_EQ(Set(CAP_CAMERAENABLED, CTWAINContainer(List({Bool(true)}))), TWRC_SUCCESS);
  EXPECT_EQ(Values(Ask(MSG_GET, CAP_CAMERAENABLED).GetEnumeration()), (std::vector<int64_t>{1}));
  // A colour list taken whole applies the rule with its current value.
  ASSERT_EQ(SetOne(ICAP_PIXELTYPE, U16(TWPT_RGB)), TWRC_SUCCESS);
  EXPECT_EQ(Set(CAP_CAMERAENABLED, CTWAINContainer(List({Bool(false), Bool(true)}, 1, 0))), TWRC_SUCCESS);
  EXPECT_EQ(offered(TWCS_BOTTOM), both);  // the bottom colour stream is its own
  ASSERT_EQ(SetOne(CAP_CAMERASIDE, U16(TWCS_TOP)), TWRC_SUCCESS);
  ASSERT_EQ(SetOne(ICAP_PIXELTYPE, U16(TWPT_GRAY)), TWRC_SUCCESS);
  EXPECT_EQ(Values(Ask(MSG_GET, CAP_CAMERAENABLED).GetEnumeration()), falseOnly);
  EXPECT_EQ(Ask(MSG_QUERYSUPPORT, CAP_CAMERAENABLED).GetOneValue().GetValue(), 31u);
  EXPECT_THROW(source_->SetCameraEnabled(true, 3, TWPT_GRAY), Corvane::CTWAINFailureException);
}

TEST_F(Families, CameraOrderAndTheSideSettings) {
  const auto arrayOf = [](std::initializer_list<TW_UINT16> items) {
    Corvane::CTWAINArray array;
    for (TW_UINT16 item : items) array.Add(CTWAINOneValue(item, TWTY_UINT16));
    return CTWAINContainer(array);
  };
  // CAP_CAMERAORDER is not in the supported list: the open leaves it uninitialised and an
  // application's message on it fails. The setter's rule is shown on the arrays built directly.
  TW_UINT16 rc = TWRC_SUCCESS;
  Ask(MSG_GETCURRENT, CAP_CAMERAORDER, &rc);
  EXPECT_EQ(rc, TWRC_FAILURE);
  source_->InitCameraOrder();
  source_->ResetCameraOrder();
  const auto current = [&] { return Values(source_->GetCurrentCameraOrder()); };
  // A pixel type named twice is kept once.
  try {
    source_->SetCameraOrder(arrayOf({TWPT_GRAY, TWPT_GRAY, TWPT_BW}).GetArray());
    ADD_FAILURE() << "no check status";
  } catch (const Corvane::CTWAINCheckStatusException& status) {
    EXPECT_EQ(status.GetConditionCode(), static_cast<TW_UINT32>(TWCC_BADVALUE));
  }
  EXPECT_EQ(current(), (std::vector<int64_t>{TWPT_GRAY, TWPT_BW}));
  EXPECT_THROW(source_->SetCameraOrder(arrayOf({TWPT_GRAY, 9}).GetArray()), Corvane::CTWAINCheckStatusException);
  EXPECT_EQ(current(), (std::vector<int64_t>{TWPT_GRAY}));
  source_->SetCameraOrder(arrayOf({TWPT_BW, TWPT_RGB}).GetArray());
  EXPECT_THROW(source_->SetCameraOrder(arrayOf({9}).GetArray()), Corvane::CTWAINFailureException);
  EXPECT_EQ(current(), (std::vector<int64_t>{TWPT_BW, TWPT_RGB}));

  // By side, whatever side is current.
  const float onTheGrid = 1.0f + 10 * 6553 / 65536.0f;  // ten steps above the minimum
  source_->SetPelmo_CamGamma(onTheGrid, 2);
  EXPECT_FLOAT_EQ(source_->GetCurrentPelmo_CamGamma(2), onTheGrid);
  EXPECT_NEAR(source_->GetCurrentPelmo_CamGamma(0), 1.3f, 1e-3);
  EXPECT_THROW(source_->SetPelmo_CamGamma(2.05f, 1), Corvane::CTWAINCheckStatusException);
  EXPECT_THROW(source_->SetPelmo_CamGamma(3.0f, 1), Corvane::CTWAINFailureException);
  source_->SetPelmo_CamBrightness(10, 1);
  source_->SetPelmo_CamContrast(20, 1);
  ASSERT_EQ(SetOne(CAP_CAMERASIDE, U16(TWCS_TOP)), TWRC_SUCCESS);
  EXPECT_EQ(source_->GetCurrentPelmo_CamBrightness(), 10);
  EXPECT_EQ(source_->GetCurrentPelmo_CamContrast(), 20);
  source_->SetPelmo_CamInverse(false, 2);
  EXPECT_THROW(source_->SetPelmo_CamInverse(true, 3), Corvane::CTWAINFailureException);
}

class Profiles : public Families {
 protected:
  // A transfer in hand: DAT_ICCPROFILE answers in states 6 and 7.
  TW_UINT16 AskProfile(TW_UINT32 side, TW_MEMORY& profile) {
    source_->SetPageSide(side);
    source_->SetTwainState(6);
    profile = TW_MEMORY{0, 99, nullptr};
    const TW_UINT16 rc = Call(DG_IMAGE, DAT_ICCPROFILE, MSG_GET, &profile);
    source_->SetTwainState(4);
    return rc;
  }
  // The profile the data source read from the scanner at open: the bytes after its header.
  std::string Held(int side) {
    const BYTE* block = static_cast<const BYTE*>(source_->GetIccProfile(side));
    return std::string(reinterpret_cast<const char*>(block) + 7, GlobalSize(source_->GetIccProfile(side)) - 7);
  }
};

TEST_F(Profiles, ThePagesSideChoosesTheProfile) {
  for (TW_UINT32 side : {static_cast<TW_UINT32>(TWCS_TOP), static_cast<TW_UINT32>(TWCS_BOTTOM)}) {
    TW_MEMORY profile{};
    ASSERT_EQ(AskProfile(side, profile), TWRC_SUCCESS) << Condition();
    EXPECT_EQ(profile.Flags, TWMF_DSOWNS);
    ASSERT_EQ(profile.Length, root_->scanner().config().frontProfileSize);
    ASSERT_NE(profile.TheMem, nullptr);
    const std::string bytes(static_cast<const char*>(DSMLock(profile.TheMem)), profile.Length);
    DSMUnlock(profile.TheMem);
    // The scanner's own profile: its size in the first four bytes, and the profile signature.
    EXPECT_EQ(bytes, Held(side == TWCS_TOP ? 0 : 1).substr(0, profile.Length));
    EXPECT_EQ(static_cast<unsigned char>(bytes[2]), (profile.Length >> 8) & 0xFF);
    EXPECT_EQ(bytes.substr(36, 4), "acsp");
    DSMFree(profile.TheMem);
  }
  TW_MEMORY front{}, back{};
  ASSERT_EQ(AskProfile(TWCS_TOP, front), TWRC_SUCCESS);
  ASSERT_EQ(AskProfile(TWCS_BOTTOM, back), TWRC_SUCCESS);
  EXPECT_NE(std::memcmp(DSMLock(front.TheMem), DSMLock(back.TheMem), front.Length), 0);
  DSMUnlock(front.TheMem);
  DSMUnlock(back.TheMem);
  DSMFree(front.TheMem);
  DSMFree(back.TheMem);
  // Without memory from the manager: low memory, and no block is left behind.
  const size_t live = dsm_.LiveAllocations();
  dsm_.FailNextAllocations(1);
  TW_MEMORY profile{};
  EXPECT_EQ(AskProfile(TWCS_TOP, profile), TWRC_FAILURE);
  EXPECT_EQ(Condition(), TWCC_LOWMEMORY);
  EXPECT_EQ(dsm_.LiveAllocations(), live);
  // A size field beyond the block: only what the block holds goes out.
  source_->OverstateFrontProfile();
  ASSERT_EQ(AskProfile(TWCS_TOP, profile), TWRC_SUCCESS);
  EXPECT_EQ(profile.Length, root_->scanner().config().frontProfileSize);
  DSMFree(profile.TheMem);
}

TEST_F(Profiles, AScannerWithoutProfilesAnswersAnEmptyOne) {
  emulator::ScannerConfig config;
  config.duplex = false;
  config.frontProfileSize = 0;
  Make(config);
  ASSERT_EQ(OpenDS(), TWRC_SUCCESS) << Condition();
  for (TW_UINT32 side : {static_cast<TW_UINT32>(TWCS_TOP), static_cast<TW_UINT32>(TWCS_BOTTOM)}) {
    TW_MEMORY profile{};
    EXPECT_EQ(AskProfile(side, profile), TWRC_SUCCESS) << side;
    EXPECT_EQ(profile.Length, 0u) << side;
    EXPECT_EQ(profile.TheMem, nullptr) << side;
  }
}

// ---- the imprinters by printer number ---------------------------------------------------------------

TEST_F(Families, PrinterSettersReachTheirPrinterOnly) {
  source_->OfferPrintersAndUnits();
  source_->OfferPrinterSwitches();
  ASSERT_EQ(source_->GetCurrentPrinter(), TWPR_IMPRINTERTOPBEFORE);
  // Printer 3 gets every setting; printer 0, the current one, keeps its own.
  source_->SetScannerCap(Caps::kImprinterFonts, 3);
  source_->SetScannerCap(Caps::kImprinterCounter, 0x80);
  source_->InitPelmo_PrnFont();
  source_->InitPelmo_PrnCntEnable();
  source_->SetPelmo_PrnFont(2, 3);
  source_->SetPelmo_PrnCntEnable(true, 3);
  source_->SetPelmo_PrnRot(0, 3);
  source_->SetPelmo_PrnSize(1, 3);
  source_->SetPelmo_PrnSpace(1, 3);
  source_->SetPelmo_PrnCntStep(1, 3);
  source_->SetPelmo_PrnCntMaxDig(source_->GetCurrentPelmo_PrnCntMaxDig(), 3);
  source_->SetPrinterEnabled(false, 3);
  source_->SetPrinterIndex(77, 3);
  source_->SetPrinterString(std::string(300, 'x'), 3);
  EXPECT_EQ(source_->GetCurrentPelmo_PrnFont(), 1);
  EXPECT_FALSE(source_->GetCurrentPelmo_PrnCntEnable());
  EXPECT_EQ(source_->GetCurrentPrinterIndex(), 1u);
  EXPECT_TRUE(source_->GetCurrentPrinterEnabled());
  source_->SetPrinter(PelmoCaps::TWPR_IMPRINTERBOTTOMAFTER);
  EXPECT_EQ(source_->GetCurrentPelmo_PrnFont(), 2);
  EXPECT_TRUE(source_->GetCurrentPelmo_PrnCntEnable());
  EXPECT_EQ(source_->GetCurrentPrinterIndex(), 77u);
  EXPECT_FALSE(source_->GetCurrentPrinterEnabled());
  // The text replaced what was there; readers take its first 255 characters.
  const CTWAINEnumeration strings = source_->GetCurrentPrinterString();
  ASSERT_EQ(strings.GetSize(), 1u);
  EXPECT_EQ(strings.GetCurrentIndex(), 0u);
  EXPECT_EQ(strings.GetDefaultIndex(), 0u);
  EXPECT_EQ(strings.GetCurrentValue().GetString(), std::string(255, 'x'));
  // A value offered nowhere, and a printer beyond the eight.
  EXPECT_THROW(source_->SetPelmo_PrnFont(9, 3), Corvane::CTWAINFailureException);
  EXPECT_THROW(source_->SetPelmo_PrnRot(45, 3), Corvane::CTWAINFailureException);
  EXPECT_EQ(source_->GetCurrentPelmo_PrnFont(), 2);
  const auto condition = [](const std::function<void()>& operation) { return FailureCondition(operation); };
  EXPECT_EQ(condition([&] { source_->SetPelmo_PrnFont(1, 8); }), static_cast<TW_UINT32>(TWCC_BADVALUE));
  EXPECT_EQ(condition([&] { source_->SetPrinterString("abc", 8); }), static_cast<TW_UINT32>(TWCC_BADVALUE));
  EXPECT_EQ(condition([&] { source_->SetPrinterIndex(1, 200); }), static_cast<TW_UINT32>(TWCC_BADVALUE));
  EXPECT_EQ(condition([&] { source_->SetPrinterEnabled(true, 8); }), static_cast<TW_UINT32>(TWCC_BADVALUE));
  EXPECT_EQ(condition([&] { source_->SetPelmo_PrnVoffset(0.0f, 8); }), static_cast<TW_UINT32>(TWCC_BADVALUE));
}

TEST_F(Families, VerticalOffsetInTheCurrentUnits) {
  source_->OfferPrintersAndUnits();
  source_->SetScannerCap(Caps::kImprintOffset, 0x80);
  source_->SetScannerCap(Caps::kImprintOffsetMax, 0x60);  // 2400/1200: two inches
  source_->SetScannerCap(Caps::kImprintOffsetMax + 1, 0x09);
  source_->InitPelmo_PrnVoffset();
  // One inch lies between two members of the grid: the nearer one, reported.
  EXPECT_THROW(source_->SetPelmo_PrnVoffset(1.0f, 3), Corvane::CTWAINCheckStatusException);
  const float inInches = source_->GetCurrentPelmo_PrnVoffset_inches(3);
  EXPECT_NEAR(inInches, 1.0f, 54.0f / 65536);
  source_->SetPelmo_PrnVoffset(0.0f, 3);
  EXPECT_EQ(source_->GetCurrentPelmo_PrnVoffset_inches(3), 0.0f);
  ASSERT_EQ(SetOne(ICAP_UNITS, U16(TWUN_MILLIMETERS)), TWRC_SUCCESS);
  EXPECT_THROW(source_->SetPelmo_PrnVoffset(25.4f, 3), Corvane::CTWAINCheckStatusException);
  EXPECT_FLOAT_EQ(source_->GetCurrentPelmo_PrnVoffset_inches(3), inInches);
  EXPECT_THROW(source_->SetPelmo_PrnVoffset(100.0f, 3), Corvane::CTWAINFailureException);
  EXPECT_FLOAT_EQ(source_->GetCurrentPelmo_PrnVoffset_inches(3), inInches);
  EXPECT_NE(source_->GetCurrentPelmo_PrnVoffset_inches(0), inInches);
}
