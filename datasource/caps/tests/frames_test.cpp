// The frames of each window, page sizes and sub-windows, what a generic application may send for
// them, and the scanner's state and abilities.
#include "caps_fixture.h"

using namespace caps_test;  // the fixture and its helpers

// What a generic application may send, and what the scanner can do.
class FrameRequests : public CapsFixture {};
class ScannerState : public CapsFixture {};
// With the printers and units the device's own lists offer.
class Frames : public CapsFixture {
 protected:
  void SetUp() override {
    CapsFixture::SetUp();
    source_->OfferPrintersAndUnits();
  }
};
class PageSizes : public Frames {};

TEST_F(FrameRequests, SetRequestsAreTakenOnlyAsTheyStand) {
  struct Case {
    const char* name;
    TW_UINT16 cap;
    CTWAINOneValue request;
    TW_UINT16 rc, condition;
    CTWAINOneValue current;  // MSG_GETCURRENT afterwards
  };
  const TW_FRAME letter = FrameOf(0, 0, 8.5f, 11);
  const Case cases[] = {
      {.name = "pixel type as TW_FIX32",
       .cap = ICAP_PIXELTYPE,
       .request = CTWAINOneValue(2.0f),
       .rc = TWRC_FAILURE,
       .condition = TWCC_BADVALUE,
       .current = U16(TWPT_BW)},
      {.name = "pixel type as text",
       .cap = ICAP_PIXELTYPE,
       .request = CTWAINOneValue("2", TWTY_STR32),
       .rc = TWRC_FAILURE,
       .condition = TWCC_BADVALUE,
       .current = U16(TWPT_BW)},
      {.name = "pixel type",
       .cap = ICAP_PIXELTYPE,
       .request = U16(TWPT_RGB),
       .rc = TWRC_SUCCESS,
       .condition = 0,
       .current = U16(TWPT_RGB)},
      {.name = "duplex as text",
       .cap = CAP_DUPLEXENABLED,
       .request = CTWAINOneValue("1", TWTY_STR255),
       .rc = TWRC_FAILURE,
       .condition = TWCC_BADVALUE,
       .current = CTWAINOneValue(1u, TWTY_BOOL)},
      {.name = "inverted frame",
       .cap = ICAP_FRAMES,
       .request = CTWAINOneValue(FrameOf(2, 2, 1, 1)),
       .rc = TWRC_FAILURE,
       .condition = TWCC_BADVALUE,
       .current = CTWAINOneValue(letter)},
      {.name = "frame without width",
       .cap = ICAP_FRAMES,
       .request = CTWAINOneValue(FrameOf(1, 1, 1, 3)),
       .rc = TWRC_FAILURE,
       .condition = TWCC_BADVALUE,
       .current = CTWAINOneValue(letter)},
      {.name = "frame beyond the scanner",
       .cap = ICAP_FRAMES,
       .request = CTWAINOneValue(FrameOf(0, 0, 20, 50)),
       .rc = TWRC_SUCCESS,
       .condition = 0,
       .current = CTWAINOneValue(FrameOf(0, 0, 12.25f, 40))},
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
TEST_F(FrameRequests, ResolutionsRoundTripInEveryUnit) {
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

TEST_F(ScannerState, TheScannersStateAndAbilities) {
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
