// The rules around the generated families: JPEG quality names, the transfer count, the multifeed
// sensors, border detection with the crop flags, orientation rebuilding the frame, the tone values
// by window and pixel type, the duplex switch, and the reset of every capability.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "DataSource/CorvaneDataSource.h"
#include "Pelmo4700DataSource.h"
#include "caps_helpers.h"
#include "quenta_fixture.h"

namespace {

using Corvane::CTWAINArray;
using Corvane::CTWAINContainer;
using Corvane::CTWAINEnumeration;
using Corvane::CTWAINOneValue;
using namespace caps_test;  // items and their texts

// The device data source with every window's paper-size list open to the tests, and a count of
// the scan-mode refreshes.
class RuleSource : public CPelmo4700DataSource {
 public:
  // Every window's current paper size, written without the page-size rules.
  void UsePaperSize(TW_UINT16 size) {
    for (TW_UINT32 window = 0; window < m_CapISupportedSizes.Count(); ++window) {
      CTWAINEnumeration& sizes = m_CapISupportedSizes.Current(window);
      sizes.RemoveAll();
      sizes.AddValue(CTWAINOneValue(size, TWTY_UINT16), true, true);
    }
  }
  // A paper size with the orientation lists built for it.
  void StartWithPaperSize(TW_UINT16 size) {
    UsePaperSize(size);
    InitIOrientation();
  }
  TW_FRAME Frame(TW_UINT32 window) { return m_CapIFrames.Current(window).GetCurrentValue().GetFrame(); }
  void RefreshScanMode() override {
    ++refreshes;
    CPelmo4700DataSource::RefreshScanMode();
  }
  int refreshes = 0;
};

class Rules : public quenta_test::SourceFixture<RuleSource> {
 protected:
  void SetUp() override {
    Make();
    ASSERT_EQ(OpenDS(), TWRC_SUCCESS) << Condition();
    ASSERT_EQ(source_->GetWindowCount(), 4);  // the emulator: duplex, one sub-window per side
  }
  void TearDown() override { PelmoCaps::SetAllocator(nullptr); }
  std::string Get(TW_UINT16 cap, TW_UINT16 msg = MSG_GET) {
    return DescribeAnswer(
        cap, msg, [this](auto... message) { return Call(message...); }, [this] { return Condition(); });
  }
  TW_UINT16 Set(TW_UINT16 cap, const CTWAINContainer& value) {
    return SendSet(cap, value, [this](auto... message) { return Call(message...); });
  }
  TW_UINT16 SetOne(TW_UINT16 cap, const CTWAINOneValue& value) { return Set(cap, CTWAINContainer(value)); }
  int64_t Current(TW_UINT16 cap) {
    TW_CAPABILITY capability{cap, TWON_DONTCARE16, nullptr};
    EXPECT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &capability), TWRC_SUCCESS) << cap;
    const CTWAINContainer answer(capability);
    DSMFree(capability.hContainer);
    return answer.GetOneValue().GetInteger();
  }
  // The outcome of a direct call: 0, or the return code and condition of what it threw.
  static std::string Outcome(const std::function<void()>& operation) {
    try {
      operation();
    } catch (const Corvane::CTWAINCheckStatusException& e) {
      return "check status " + std::to_string(e.GetConditionCode());
    } catch (const Corvane::CTWAINFailureException& e) {
      return "failure " + std::to_string(e.GetConditionCode());
    }
    return "ok";
  }
  // Everything an application and the dialogs can read: every supported capability through
  // DS_Entry, the per-window families of every window and the custom families.
  std::string Dump() {
    std::string text;
    TW_CAPABILITY capability{CAP_SUPPORTEDCAPS, TWON_DONTCARE16, nullptr};
    EXPECT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &capability), TWRC_SUCCESS);
    const CTWAINArray ids = CTWAINContainer(capability).GetArray();
    DSMFree(capability.hContainer);
    for (TW_UINT32 i = 0; i < ids.GetSize(); ++i) {
      const TW_UINT16 id = static_cast<TW_UINT16>(ids.GetAt(i).GetValue());
      text += std::to_string(id) + " " + Get(id) + " " + Get(id, MSG_GETDEFAULT) + "\n";
    }
    auto& s = *source_;
    for (TW_UINT32 w = 0; w < s.GetWindowCount(); ++w) {
      for (const CTWAINContainer& c :
           {s.GetAvailableIOrientation(w), s.GetAvailableIAutomaticBorderDetection(w), s.GetAvailableIRotation(w),
            s.GetAvailableIAutomaticDeskew(w), s.GetAvailableIAutoBright(w), s.GetAvailablePelmo_CropWidth(w),
            s.GetAvailablePelmo_CropHeight(w), s.GetAvailablePelmo_Inverse(w), s.GetAvailablePelmo_ACD_Enable(w),
            s.GetAvailablePelmo_AdvWndEnable(w), s.GetAvailablePelmo_ACD_BWwindow(w), s.GetAvailablePelmo_BkgSatMode(w),
            s.GetAvailablePelmo_ACDcontent(w), s.GetAvailablePelmo_BkgSat(w), s.GetAvailableIXResolutionDPI(w),
            s.GetAvailableIPixelType(w)})
        text += Describe(c) + " ";
      for (TW_UINT32 p = 0; p < 3; ++p) {
        CTWAINContainer brightness, contrast;
        s.GetAvailableIBrightness(brightness, w, p);
        s.GetAvailableIContrast(contrast, w, p);
        text += Describe(brightness) + Describe(contrast) + std::to_string(s.GetCurrentIGamma(w, p)) + " ";
      }
      text += "\n";
    }
    for (const CTWAINContainer& c :
         {s.GetAvailablePelmo_EnableAdvancedFrames(), s.GetAvailablePelmo_AdvWndID(), s.GetAvailablePelmo_MFDaction(),
          CTWAINContainer(s.GetCurrentPelmo_MFDSensorEnable()), s.GetAvailablePelmo_DocMode(),
          s.GetAvailablePelmo_CamMode(), s.GetAvailablePelmo_CamGamma(), s.GetAvailablePelmo_CamBrightness(),
          s.GetAvailablePelmo_PrnFont(), s.GetAvailablePelmo_PrnVoffset_inches(),
          s.GetAvailablePelmo_HandleScannerErrors(), s.GetAvailablePelmo_DocIgnoreHole_inches(),
          s.GetAvailablePelmo_MFDignoreBySize_inches()})
      text += Describe(c) + "\n";
    return text;
  }
};

// ---- JPEG quality and transfer count --------------------------------------------------------------------

TEST_F(Rules, JpegQualityNamesAreNumbers) {
  struct Case {
    TW_INT16 value;
    int64_t stored;
  } cases[] = {{-1, 99}, {-2, 50}, {-3, 0}, {75, 75}};
  for (const auto& c : cases) {
    EXPECT_EQ(SetOne(ICAP_JPEGQUALITY, I16(c.value)), TWRC_SUCCESS) << c.value;
    EXPECT_EQ(Current(ICAP_JPEGQUALITY), c.stored) << c.value;
  }
  // A range: taken as the family takes ranges, then its current value as by one value. A range
  // whose current value is a name lies outside itself: refused, the quality unchanged.
  const auto range = [](int minimum, int maximum, int current) {
    Corvane::CTWAINRange r;
    r.Set(I16(static_cast<TW_INT16>(minimum)), I16(static_cast<TW_INT16>(maximum)), I16(1),
          I16(static_cast<TW_INT16>(current)), I16(static_cast<TW_INT16>(current)));
    r.SetItemType(TWTY_INT16);
    return CTWAINContainer(r);
  };
  EXPECT_EQ(Set(ICAP_JPEGQUALITY, range(10, 90, 40)), TWRC_SUCCESS);
  EXPECT_EQ(Current(ICAP_JPEGQUALITY), 40);
  EXPECT_EQ(Set(ICAP_JPEGQUALITY, range(0, 99, -2)), TWRC_CHECKSTATUS);
  EXPECT_EQ(Current(ICAP_JPEGQUALITY), 40);
}

TEST_F(Rules, TransferCountTakesTwoOnlyWithDuplex) {
  EXPECT_EQ(Current(CAP_DUPLEXENABLED), 1);
  struct Case {
    bool duplex;
    TW_INT16 count;
    TW_UINT16 rc;
    int64_t stored;
  } cases[] = {
      {true, 2, TWRC_SUCCESS, 2},       {true, 1, TWRC_SUCCESS, 1},      {true, -1, TWRC_SUCCESS, -1},
      {false, 2, TWRC_CHECKSTATUS, -1}, {false, 0, TWRC_FAILURE, -1},    {false, -2, TWRC_FAILURE, -1},
      {false, 3, TWRC_CHECKSTATUS, -1}, {true, 3, TWRC_CHECKSTATUS, -1},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(SetOne(CAP_DUPLEXENABLED, Bool(c.duplex)), TWRC_SUCCESS);
    EXPECT_EQ(SetOne(CAP_XFERCOUNT, I16(c.count)), c.rc) << c.count;
    if (c.rc != TWRC_SUCCESS) {
      EXPECT_EQ(Condition(), TWCC_BADVALUE) << c.count;
    }
    EXPECT_EQ(Current(CAP_XFERCOUNT), c.stored) << c.count;
  }
}

// ---- multifeed sensors ----------------------------------------------------------------------------------

TEST_F(Rules, SensorsAreThoseTheScannerHas) {
  auto array = [](std::vector<TW_UINT8> sensors) {
    CTWAINArray list;
    for (TW_UINT8 s : sensors) list.Add(U8(s));
    return list;
  };
  auto inUse = [this] { return Describe(CTWAINContainer(source_->GetCurrentPelmo_MFDSensorEnable())); };
  ASSERT_EQ(Describe(CTWAINContainer(source_->GetAvailablePelmo_MFDSensorEnable())), "A[0,1,2]");
  struct Case {
    const char* name;
    std::vector<TW_UINT8> sensors;
    std::string outcome, current;
  } cases[] = {
      {"all of them", {2, 0, 1}, "ok", "A[2,0,1]"},
      {"an unknown sensor", {1, 5}, "check status 10", "A[1]"},
      {"a repeated sensor", {2, 2, 0}, "check status 10", "A[2,0]"},
      {"only unknown sensors", {7, 9}, "failure 10", "A[2,0]"},
      {"none: every sensor off", {}, "ok", "A[]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Outcome([&] { source_->SetPelmo_MFDSensorEnable(array(c.sensors)); }), c.outcome) << c.name;
    EXPECT_EQ(inUse(), c.current) << c.name;
  }
}

// ---- border detection and the crop flags ------------------------------------------------------------------

TEST_F(Rules, BorderDetectionAndCropFlagsKeepEachOtherConsistent) {
  auto state = [this] {
    return std::to_string(source_->GetCurrentIAutomaticBorderDetection()) +
           std::to_string(source_->GetCurrentPelmo_CropWidth()) + std::to_string(source_->GetCurrentPelmo_CropHeight());
  };
  ASSERT_EQ(state(), "111");
  // Both crop flags off: the second one, equal to the first, ends border detection.
  source_->SetPelmo_CropWidth(false);
  EXPECT_EQ(state(), "101");
  source_->SetPelmo_CropHeight(false);
  EXPECT_EQ(state(), "000");
  // Border detection on sets both crop flags.
  EXPECT_EQ(SetOne(ICAP_AUTOMATICBORDERDETECTION, Bool(true)), TWRC_SUCCESS);
  EXPECT_EQ(state(), "111");
  // Off by enumeration: both flags follow.
  CTWAINEnumeration off;
  off.AddValue(Bool(false), true, true);
  off.AddValue(Bool(true));
  EXPECT_EQ(Set(ICAP_AUTOMATICBORDERDETECTION, CTWAINContainer(off)), TWRC_SUCCESS);
  EXPECT_EQ(state(), "000");
  // Height on alone, then width on while height is on: border detection on; width off again
  // leaves it on.
  source_->SetPelmo_CropHeight(true);
  EXPECT_EQ(state(), "001");
  source_->SetPelmo_CropWidth(true);
  EXPECT_EQ(state(), "111");
  source_->SetPelmo_CropWidth(false);
  EXPECT_EQ(state(), "101");
  // The reset of border detection gives both crop flags its value.
  EXPECT_TRUE(source_->ResetIAutomaticBorderDetection());
  EXPECT_EQ(state(), "111");
}

TEST_F(Rules, CropEnumerationAppliesOnlyItsCurrentValue) {
  source_->SetPelmo_CropWidth(false);
  source_->SetPelmo_CropHeight(false);
  CTWAINEnumeration both;
  both.AddValue(Bool(false));
  both.AddValue(Bool(true), true, false);
  source_->SetPelmo_CropWidth(both);
  EXPECT_TRUE(source_->GetCurrentPelmo_CropWidth());
  EXPECT_EQ(Describe(source_->GetAvailablePelmo_CropWidth()), "E[0,1 c1 d1]");
  CTWAINEnumeration broken;
  broken.AddValue(Bool(false));
  broken.SetCurrentIndex(3);
  EXPECT_EQ(Outcome([&] { source_->SetPelmo_CropHeight(broken); }), "failure 10");
}

TEST_F(Rules, CropResetsEndBorderDetectionWhenTheFlagWasOnAlone) {
  auto state = [this] {
    return std::to_string(source_->GetCurrentIAutomaticBorderDetection()) +
           std::to_string(source_->GetCurrentPelmo_CropWidth()) + std::to_string(source_->GetCurrentPelmo_CropHeight());
  };
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::function<bool()> reset;
    bool result;
    std::string after;
  } cases[] = {
      // Width on alone: its reset ends border detection, which takes both flags with it.
      {"width on alone", [this] { source_->SetPelmo_CropHeight(false); },
       [this] { return source_->ResetPelmo_CropWidth(); }, true, "000"},
      {"height on alone",
       [this] {
         source_->SetPelmo_CropWidth(false);
         source_->SetPelmo_CropHeight(true);
       },
       [this] { return source_->ResetPelmo_CropHeight(); }, true, "000"},
      {"width off, height on", [this] { source_->SetPelmo_CropWidth(false); },
       [this] { return source_->ResetPelmo_CropWidth(); }, true, "111"},
      {"both on", [] {}, [this] { return source_->ResetPelmo_CropHeight(); }, true, "111"},
  };
  for (const auto& c : cases) {
    source_->ResetIAutomaticBorderDetection();
    ASSERT_EQ(state(), "111") << c.name;
    c.arrange();
    EXPECT_EQ(c.reset(), c.result) << c.name;
    EXPECT_EQ(state(), c.after) << c.name;
  }
}

// ---- orientation -----------------------------------------------------------------------------------------

TEST_F(Rules, LandscapeTransposesThePaperSizeFrame) {
  source_->StartWithPaperSize(TWSS_A4);
  ASSERT_EQ(Get(ICAP_ORIENTATION), "E[0,3 c0 d0]");
  EXPECT_EQ(SetOne(ICAP_ORIENTATION, U16(TWOR_LANDSCAPE)), TWRC_SUCCESS);
  TW_FRAME a4 = GetSupportedSizeFrame(TWSS_A4, TWUN_INCHES, 200, 200);
  EXPECT_EQ(Text(CTWAINOneValue(source_->Frame(0))),
            Text(CTWAINOneValue(TW_FRAME{a4.Top, a4.Left, a4.Bottom, a4.Right})));
  EXPECT_EQ(Current(ICAP_ORIENTATION), TWOR_LANDSCAPE);
  // Back to portrait: the A4 frame upright.
  EXPECT_EQ(SetOne(ICAP_ORIENTATION, U16(TWOR_PORTRAIT)), TWRC_SUCCESS);
  EXPECT_EQ(Text(CTWAINOneValue(source_->Frame(0))), Text(CTWAINOneValue(a4)));
  // Without a paper size the frame stays as it is.
  source_->UsePaperSize(TWSS_NONE);
  const std::string before = Text(CTWAINOneValue(source_->Frame(0)));
  EXPECT_EQ(SetOne(ICAP_ORIENTATION, U16(TWOR_LANDSCAPE)), TWRC_SUCCESS);
  EXPECT_EQ(Text(CTWAINOneValue(source_->Frame(0))), before);
  // A refused orientation changes nothing.
  EXPECT_EQ(SetOne(ICAP_ORIENTATION, U16(7)), TWRC_FAILURE);
  EXPECT_EQ(Current(ICAP_ORIENTATION), TWOR_LANDSCAPE);
}

TEST_F(Rules, WindowOneWithDuplexIsWindowZero) {
  source_->StartWithPaperSize(TWSS_A4);
  ASSERT_TRUE(source_->IsDuplexOn());
  source_->SetIOrientation(TWOR_LANDSCAPE, 1);
  EXPECT_EQ(source_->GetCurrentIOrientation(0u), TWOR_LANDSCAPE);
  EXPECT_EQ(source_->GetCurrentIOrientation(1u), TWOR_LANDSCAPE);
  // The reset of window 0 takes window 1 with it.
  EXPECT_EQ(source_->ResetIOrientation(), TWOR_PORTRAIT);
  EXPECT_EQ(source_->GetCurrentIOrientation(1u), TWOR_PORTRAIT);
  // Window 1 of a duplex scanner is window 0's back side whether or not the duplex switch is on.
  ASSERT_EQ(SetOne(CAP_DUPLEXENABLED, Bool(false)), TWRC_SUCCESS);
  source_->SetIOrientation(TWOR_LANDSCAPE, 1);
  EXPECT_EQ(source_->GetCurrentIOrientation(0u), TWOR_LANDSCAPE);
  EXPECT_EQ(source_->GetCurrentIOrientation(1u), TWOR_LANDSCAPE);
}

// ---- tone by window and pixel type ------------------------------------------------------------------------

TEST_F(Rules, ToneByWindowAndPixelType) {
  source_->SetIBrightness(250, 2, 1);
  EXPECT_FLOAT_EQ(source_->GetCurrentIBrightness(7u), 250);
  for (TW_UINT32 i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(source_->GetCurrentIBrightness(i), i == 7 ? 250 : 0) << i;
  source_->SetIContrast(-300, 1, 0);
  EXPECT_FLOAT_EQ(source_->GetCurrentIContrast(3u), -300);
  CTWAINContainer range;
  source_->GetAvailableIContrast(range, 1, 0);
  EXPECT_EQ(range.GetRange().GetCurrentValue().GetFloat(), -300);
  source_->GetAvailableIBrightness(range, 2, 1);
  EXPECT_EQ(range.GetRange().GetCurrentValue().GetFloat(), 250);
  // Gamma is held to 0.1 .. 10 with a check status, for its own window and pixel type only.
  EXPECT_EQ(Outcome([&] { source_->SetIGamma(25, 1, 2); }), "check status 10");
  EXPECT_FLOAT_EQ(source_->GetCurrentIGamma(1, 2), 10);
  EXPECT_EQ(Outcome([&] { source_->SetIGamma(0.01f, 3, 0); }), "check status 10");
  EXPECT_FLOAT_EQ(source_->GetCurrentIGamma(3, 0), 0.1f);
  EXPECT_EQ(Outcome([&] { source_->SetIGamma(2.2f, 0, 0); }), "ok");
  EXPECT_FLOAT_EQ(source_->GetCurrentIGamma(0, 0), 2.2f);
  EXPECT_FLOAT_EQ(source_->GetCurrentIGamma(0, 1), 1);
  // Past the last window: refused.
  EXPECT_EQ(Outcome([&] { source_->SetIBrightness(1, 4, 0); }), "failure 10");
  EXPECT_EQ(Outcome([&] { source_->GetCurrentIGamma(4, 0); }), "failure 10");
}

// ---- duplex --------------------------------------------------------------------------------------------------

TEST_F(Rules, DuplexChangesRederiveTheScanMode) {
  const int before = source_->refreshes;
  EXPECT_EQ(SetOne(CAP_DUPLEXENABLED, Bool(false)), TWRC_SUCCESS);
  EXPECT_EQ(source_->refreshes, before + 1);
  CTWAINEnumeration on;
  on.AddValue(Bool(true), true, true);
  EXPECT_EQ(Set(CAP_DUPLEXENABLED, CTWAINContainer(on)), TWRC_SUCCESS);
  EXPECT_EQ(source_->refreshes, before + 2);
  EXPECT_TRUE(source_->ResetDuplexEnabled());
  EXPECT_EQ(source_->refreshes, before + 3);
  // A refused value refreshes nothing.
  EXPECT_EQ(Set(CAP_DUPLEXENABLED, CTWAINContainer(CTWAINEnumeration())), TWRC_FAILURE);
  EXPECT_EQ(source_->refreshes, before + 3);
}

// ---- reset of everything -----------------------------------------------------------------------------------

TEST_F(Rules, ResetAllGivesEveryCapabilityItsValueAfterOpen) {
  DebugTraceTerm();  // many capability messages: without their trace lines
  const std::string opened = Dump();
  // Many changes, through DS_Entry and through the dialogs' operations.
  EXPECT_EQ(SetOne(ICAP_PIXELTYPE, U16(TWPT_GRAY)), TWRC_SUCCESS);
  EXPECT_EQ(SetOne(ICAP_JPEGQUALITY, I16(-1)), TWRC_SUCCESS);
  EXPECT_EQ(SetOne(ICAP_AUTOMATICBORDERDETECTION, Bool(false)), TWRC_SUCCESS);
  EXPECT_EQ(SetOne(CAP_INDICATORS, Bool(false)), TWRC_SUCCESS);
  EXPECT_EQ(SetOne(CAP_XFERCOUNT, I16(2)), TWRC_SUCCESS);
  EXPECT_EQ(SetOne(ICAP_UNITS, U16(TWUN_MILLIMETERS)), TWRC_SUCCESS);
  EXPECT_EQ(SetOne(CAP_PRINTER, U16(3)), TWRC_SUCCESS);
  EXPECT_EQ(SetOne(ICAP_CONTRAST, CTWAINOneValue(100.0f)), TWRC_SUCCESS);
  source_->SetIBrightness(300, 3, 2);
  source_->SetIGamma(3, 2, 1);
  source_->SetPelmo_AdvWndEnable(true, 2);
  source_->SetPelmo_BkgSat(TW_UINT8{9}, 3);
  source_->SetPelmo_MFDSensorEnable(CTWAINArray());
  source_->SetPelmo_CamBrightness(TW_UINT8{10});
  source_->SetPelmo_EnableAdvancedFrames(true);
  source_->SetPelmo_AdvWndID(TW_UINT8{1});
  EXPECT_EQ(SetOne(CAP_DUPLEXENABLED, Bool(false)), TWRC_SUCCESS);
  ASSERT_NE(Dump(), opened);

  source_->ResetAllCapabilities();
  EXPECT_EQ(Dump(), opened);
  EXPECT_FALSE(source_->GetCurrentPelmo_EnableAdvancedFrames());
  // Closing and opening again rebuilds the arrays.
  ASSERT_EQ(CloseDS(), TWRC_SUCCESS);
  ASSERT_EQ(OpenDS(), TWRC_SUCCESS);
  EXPECT_EQ(Dump(), opened);
}

// MSG_RESETALL through DS_Entry resets every supported capability the application could reach,
// the page sizes, frames, cameras and custom capabilities among them, then initialises them all.
TEST_F(Rules, ResetAllThroughTheEntryPoint) {
  DebugTraceTerm();  // many capability messages: without their trace lines
  const std::string opened = Dump();
  EXPECT_EQ(SetOne(ICAP_SUPPORTEDSIZES, U16(TWSS_A4)), TWRC_SUCCESS);
  EXPECT_EQ(SetOne(ICAP_ORIENTATION, U16(TWOR_LANDSCAPE)), TWRC_SUCCESS);
  EXPECT_EQ(SetOne(ICAP_PIXELTYPE, U16(TWPT_RGB)), TWRC_SUCCESS);
  EXPECT_EQ(SetOne(CAP_CAMERASIDE, U16(TWCS_TOP)), TWRC_SUCCESS);
  EXPECT_EQ(SetOne(CAP_CAMERAENABLED, Bool(true)), TWRC_SUCCESS);
  EXPECT_EQ(SetOne(0x8803, Bool(false)), TWRC_SUCCESS);  // the crop height switch
  source_->SetPrinterString("BACK", 3);
  source_->SetIMaxFrames(1);
  ASSERT_NE(Dump(), opened);
  EXPECT_TRUE(source_->GetCurrentCameraEnabled(TWCS_TOP, TWPT_RGB));

  TW_CAPABILITY all{CAP_SUPPORTEDCAPS, TWON_DONTCARE16, nullptr};
  ASSERT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_RESETALL, &all), TWRC_SUCCESS) << Condition();
  EXPECT_EQ(Dump(), opened);
  EXPECT_FALSE(source_->GetCurrentCameraEnabled(TWCS_TOP, TWPT_RGB));
  EXPECT_EQ(Current(ICAP_ORIENTATION), TWOR_PORTRAIT);
  // Any other capability than CAP_SUPPORTEDCAPS is refused.
  TW_CAPABILITY other{ICAP_PIXELTYPE, TWON_DONTCARE16, nullptr};
  EXPECT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_RESETALL, &other), TWRC_FAILURE);
  EXPECT_EQ(Condition(), TWCC_BADVALUE);
}

// A reset whose initialisation runs out of memory leaves the families without arrays: every
// capability message then fails or answers cleanly, and a later reset or close restores order.
TEST_F(Rules, ResetAllWithoutMemoryLeavesCapabilitiesFailingCleanly) {
  DebugTraceTerm();  // many capability messages: without their trace lines
  TW_CAPABILITY capability{CAP_SUPPORTEDCAPS, TWON_DONTCARE16, nullptr};
  ASSERT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &capability), TWRC_SUCCESS);
  const CTWAINArray ids = CTWAINContainer(capability).GetArray();
  DSMFree(capability.hContainer);
  // The allocations left, and a capability whose arrays the initialisation no longer reached.
  struct Case {
    int left;
    TW_UINT16 absent;
  } cases[] = {{0, ICAP_AUTOMATICBORDERDETECTION},
               {1, ICAP_AUTOMATICBORDERDETECTION},
               {5, ICAP_ORIENTATION},
               {20, ICAP_ROTATION}};
  for (const auto& c : cases) {
    PelmoCaps::SetAllocator(FailingAllocator);
    g_allocationsLeft = c.left;
    EXPECT_EQ(Outcome([&] { source_->ResetAllCapabilities(); }), "failure 2") << c.left;
    PelmoCaps::SetAllocator(nullptr);
    for (TW_UINT32 i = 0; i < ids.GetSize(); ++i) {
      const TW_UINT16 id = static_cast<TW_UINT16>(ids.GetAt(i).GetValue());
      Get(id);
      Get(id, MSG_RESET);
      SetOne(id, U16(1));
    }
    EXPECT_EQ(Get(c.absent), "fails 10") << c.left;
    if (c.left < 18) {
      EXPECT_EQ(Outcome([&] { source_->SetIOrientation(TWOR_PORTRAIT, 1); }), "failure 10") << c.left;
      EXPECT_EQ(Outcome([&] { source_->SetPelmo_CropWidth(true); }), "failure 10") << c.left;
    }
  }
  source_->ResetAllCapabilities();
  EXPECT_EQ(Get(ICAP_ORIENTATION), "E[0 c0 d0]");
  ASSERT_EQ(CloseDS(), TWRC_SUCCESS);
  ASSERT_EQ(OpenDS(), TWRC_SUCCESS);
  EXPECT_EQ(Get(ICAP_AUTOBRIGHT), "E[0,1 c1 d1]");
}

TEST_F(Rules, DeallocationFreesEveryWindowArrayOnce) {
  source_->DeallocateCaps();
  source_->DeallocateCaps();
  for (const auto& read :
       std::vector<std::function<void()>>{[this] { source_->GetCurrentIOrientation(0u); },
                                          [this] { source_->GetCurrentIRotation(0u); },
                                          [this] { source_->GetCurrentIAutomaticBorderDetection(0u); },
                                          [this] { source_->GetCurrentIBrightness(0u); },
                                          [this] { source_->GetCurrentIContrast(0u); },
                                          [this] { source_->GetCurrentIAutomaticDeskew(0u); },
                                          [this] { source_->GetCurrentIGamma(0, 0); },
                                          [this] { source_->GetCurrentIAutoBright(0u); },
                                          [this] { source_->GetCurrentPelmo_ACD_SmallObjEnable(0u); },
                                          [this] { source_->GetCurrentPelmo_ACD_SuppressEnable(0u); },
                                          [this] { source_->GetCurrentPelmo_BkgSnapToWhite(0u); },
                                          [this] { source_->GetCurrentPelmo_Inverse(0u); },
                                          [this] { source_->GetCurrentPelmo_ACD_Enable(0u); },
                                          [this] { source_->GetCurrentPelmo_CropHeight(0u); },
                                          [this] { source_->GetCurrentPelmo_CropWidth(0u); },
                                          [this] { source_->GetCurrentPelmo_AdvWndEnable(0u); },
                                          [this] { source_->GetCurrentPelmo_ACD_BWwindow(0u); },
                                          [this] { source_->GetCurrentPelmo_BkgSatMode(0u); },
                                          [this] { source_->GetCurrentPelmo_ACDcontent(0u); },
                                          [this] { source_->GetCurrentPelmo_ACDsmallObj(0u); },
                                          [this] { source_->GetCurrentPelmo_ACDsuppress(0u); },
                                          [this] { source_->GetCurrentPelmo_BkgSat(0u); },
                                          [this] { source_->GetCurrentIPixelType(0u); },
                                          [this] { source_->GetCurrentIXResolutionDPI(0u); },
                                          [this] { source_->GetCurrentICompression(TW_UINT16{TWPT_BW}); }})
    EXPECT_EQ(Outcome(read), "failure 10");
}

}  // namespace
