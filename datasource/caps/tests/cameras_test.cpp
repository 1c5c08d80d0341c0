// Pixel types by transfer and colour class, the camera streams, filters and order, and the colour
// profiles by the page's side.
#include "caps_fixture.h"

using namespace caps_test;  // the fixture and its helpers

class Cameras : public CapsFixture {};

class PixelTypes : public CapsFixture {
 protected:
  void SetUp() override {
    CapsFixture::SetUp();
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
    int pixelType;    // set first when not negative
    int compression;  // set next when not negative
    std::vector<int64_t> pixelTypes, compressions;
    int64_t currentPixelType, currentCompression;
  } cases[] = {
      {"native", TWSX_NATIVE, TWFF_TIFF, -1, -1, {TWPT_BW, TWPT_GRAY, TWPT_RGB}, {TWCP_NONE}, TWPT_BW, TWCP_NONE},
      {"memory, black and white",
       TWSX_MEMORY,
       TWFF_TIFF,
       -1,
       TWCP_GROUP4,
       {TWPT_BW, TWPT_GRAY, TWPT_RGB},
       {TWCP_NONE, TWCP_GROUP4},
       TWPT_BW,
       TWCP_GROUP4},
      {"memory, grey",
       TWSX_MEMORY,
       TWFF_TIFF,
       TWPT_GRAY,
       -1,
       {TWPT_BW, TWPT_GRAY, TWPT_RGB},
       {TWCP_NONE, TWCP_JPEG},
       TWPT_GRAY,
       TWCP_NONE},
      {"memory, colour takes JPEG",
       TWSX_MEMORY,
       TWFF_TIFF,
       TWPT_RGB,
       TWCP_JPEG,
       {TWPT_BW, TWPT_GRAY, TWPT_RGB},
       {TWCP_NONE, TWCP_JPEG},
       TWPT_RGB,
       TWCP_JPEG},
      {"memory, black and white keeps its own",
       TWSX_MEMORY,
       TWFF_TIFF,
       TWPT_BW,
       -1,
       {TWPT_BW, TWPT_GRAY, TWPT_RGB},
       {TWCP_NONE, TWCP_GROUP4},
       TWPT_BW,
       TWCP_GROUP4},
      {"JFIF file", TWSX_FILE, TWFF_JFIF, -1, -1, {TWPT_GRAY, TWPT_RGB}, {TWCP_JPEG}, TWPT_GRAY, TWCP_JPEG},
      {"JFIF file, colour",
       TWSX_FILE,
       TWFF_JFIF,
       TWPT_RGB,
       -1,
       {TWPT_GRAY, TWPT_RGB},
       {TWCP_JPEG},
       TWPT_RGB,
       TWCP_JPEG},
      {"BMP file", TWSX_FILE, TWFF_BMP, -1, -1, {TWPT_BW, TWPT_GRAY, TWPT_RGB}, {TWCP_NONE}, TWPT_BW, TWCP_NONE},
      {"TIFF file",
       TWSX_FILE,
       TWFF_TIFF,
       -1,
       -1,
       {TWPT_BW, TWPT_GRAY, TWPT_RGB},
       {TWCP_NONE, TWCP_GROUP4},
       TWPT_BW,
       TWCP_NONE},
      {"back to native",
       TWSX_NATIVE,
       TWFF_TIFF,
       -1,
       -1,
       {TWPT_BW, TWPT_GRAY, TWPT_RGB},
       {TWCP_NONE},
       TWPT_BW,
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

TEST_F(Cameras, FilterKeepsOneAvailableFilterPerSide) {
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

TEST_F(Cameras, CameraOrderAndTheSideSettings) {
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

class Profiles : public CapsFixture {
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
