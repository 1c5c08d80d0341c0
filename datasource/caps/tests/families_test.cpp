// The standard capability families through DS_Entry: single lists and ranges, per-window and
// per-pixel-type families, arrays, allocation failures, indexes outside a family, the trace, and
// the arrays across close and open.
#include "caps_fixture.h"

using namespace caps_test;  // the fixture and its helpers

class Families : public CapsFixture {};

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
  EXPECT_EQ(SetOne(ICAP_ROTATION, CTWAINOneValue(45.0f)),
            source_->GetAvailableIRotation().GetEnumeration().GetSize() > 1 ? TWRC_CHECKSTATUS : TWRC_FAILURE);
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

TEST_F(Families, PrinterIndexStartsAtOne) { EXPECT_EQ(Default(CAP_PRINTERINDEX), 1); }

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
