// Scan windows and the advanced-frames switch, and the X resolution of each window.
#include "caps_fixture.h"

using namespace caps_test;  // the fixture and its helpers

class Windows : public CapsFixture {};
class Resolutions : public CapsFixture {};

// ---- scan windows and the advanced-frames switch -------------------------------------------------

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
    float value;  // written in the units
    TW_UINT16 rc;
    float dpi;     // read back
    int64_t read;  // ICAP_XRESOLUTION's current value in the units
  } cases[] = {
      {TWUN_INCHES, 300, TWRC_SUCCESS, 300, kFix(300)},
      // Dots per millimetre: 300 dots per inch are 11.81 a millimetre.
      {TWUN_MILLIMETERS, 300 / 25.4f, TWRC_SUCCESS, 300, kFixOf(300 / 25.4f)},
      {TWUN_MILLIMETERS, 600 / 25.4f, TWRC_SUCCESS, 600, kFixOf(600 / 25.4f)},
      {TWUN_INCHES, 310, TWRC_CHECKSTATUS, 300, kFix(300)},              // the nearest member
      {TWUN_INCHES, 5000, TWRC_FAILURE, 300, kFix(300)},                 // outside the list: unchanged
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
      {"every item taken",
       CTWAINContainer(List({CTWAINOneValue(600.0f), CTWAINOneValue(300.0f)}, 1, 1)),
       TWRC_SUCCESS,
       {kFix(600), kFix(300)}},
      {"nothing taken", CTWAINContainer(List({CTWAINOneValue(333.0f)})), TWRC_FAILURE, {kFix(600), kFix(300)}},
      {"part taken",
       CTWAINContainer(List({CTWAINOneValue(300.0f), CTWAINOneValue(333.0f)})),
       TWRC_CHECKSTATUS,
       {kFix(300)}},
      {"a range on the scanner's grid",
       CTWAINContainer(CTWAINRange(100.0f, 200.0f, 50.0f, 200.0f, 200.0f)),
       TWRC_SUCCESS,
       {kFix(100), kFix(150), kFix(200)}},
      {"a range off the grid",
       CTWAINContainer(CTWAINRange(140.0f, 240.0f, 1.0f, 200.0f, 200.0f)),
       TWRC_CHECKSTATUS,
       {kFix(150), kFix(200), kFix(240)}},
      {"a range with no resolution",
       CTWAINContainer(CTWAINRange(1.0f, 50.0f, 1.0f, 20.0f, 20.0f)),
       TWRC_FAILURE,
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
      {TWSS_USLETTER, TWOR_PORTRAIT, 8.5, 11.0}, {TWSS_USLETTER, TWOR_ROT90, 8.5, 11.0},
      {TWSS_USLETTER, TWOR_ROT180, 8.5, 11.0},   {TWSS_USLETTER, TWOR_LANDSCAPE, 11.0, 8.5},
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
