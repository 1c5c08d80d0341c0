// The custom capability families: per printer, per camera side, per window, byte ranges on their
// grid, lengths in the current units, the sensor lists, and the initial values from the scanner's
// block.
#include "caps_fixture.h"

using namespace caps_test;  // the fixture and its helpers

class CustomFamilies : public CapsFixture {};

TEST_F(CustomFamilies, PerPrinterListsKeepEachPrinter) {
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

TEST_F(CustomFamilies, PerSideListsOnADirectCall) {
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
TEST_F(CustomFamilies, PerSideAnswersOutlastTheApplicationsCameraSideList) {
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

TEST_F(CustomFamilies, OutOfPaperPairFollowsScannerErrorHandling) {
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

TEST_F(CustomFamilies, PerWindowCustomFamiliesActOnTheCurrentWindow) {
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

TEST_F(CustomFamilies, ByteRangesMoveOntoTheirGrid) {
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

TEST_F(CustomFamilies, InchLengthsInTheCurrentUnits) {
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

TEST_F(CustomFamilies, SensorListsAndIndexReaders) {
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

TEST_F(CustomFamilies, InitialValuesFollowTheScannerBlock) {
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
