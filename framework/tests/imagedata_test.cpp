// The image-data triplets through DS_Entry: colour description, grey and RGB responses, JPEG
// tables, palettes, extended image information and the colour profile, by message and state, with
// and without a device that supports them; the round trips of what the application sets; and the
// application's records read and written only as far as they reach.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "fake_device.h"
#include "win32/errors.h"
#include "win32/registry.h"
#include "win32/root.h"
#include "win32/time.h"

using namespace Corvane;
using pelmo::test::FakeDataSource;
using pelmo::test::FakeDSM;

namespace {

// A DG_IMAGE DAT of the test source only: "a transfer" that enters state 7 and ends with
// TWRC_XFERDONE, as an image transfer does.
constexpr TW_UINT16 kFinishTransferDat = 0x01F0;
// A custom item that the source fills itself.
constexpr TW_UINT16 kCustomInfo = 0x8123;

// The fake device with the data operations a scanner may support, and a record of the extended
// image information hooks.
class ImageDataSource : public FakeDataSource {
 public:
  bool device = true;          // the colour, response, JPEG and profile operations are the device's
  bool offersPalette = false;  // TWPT_PALETTE among the pixel types
  bool barCodes = false;       // the device reads bar codes
  std::vector<std::string> hooks;

  TW_CIECOLOR cie{};
  CTWAINGrayResponse gray{}, grayDefault{};
  TW_RGBRESPONSE rgb{}, rgbDefault{};
  TW_JPEGCOMPRESSION jpeg{}, jpegDefault{};
  std::vector<BYTE> profile;
  std::string barCodeText = "4711";
  TW_UINT16 barCodeCountRc = TWRC_SUCCESS;

  void InitIPixelType(CTWAINEnumeration& list) override {
    FakeDataSource::InitIPixelType(list);
    if (offersPalette) list.AddValue(CTWAINOneValue(TWPT_PALETTE, TWTY_UINT16));
  }
  void InitIPixelFlavor(CTWAINEnumeration& list) override {
    list.RemoveAll();
    list.AddValue(CTWAINOneValue(TWPF_CHOCOLATE, TWTY_UINT16), true, true);
    list.AddValue(CTWAINOneValue(TWPF_VANILLA, TWTY_UINT16));
  }
  bool DispatchCustomImageMessage(TW_UINT16 msg, TW_MEMREF data) override {
    if (m_CurrentDAT != kFinishTransferDat) return FakeDataSource::DispatchCustomImageMessage(msg, data);
    SetTwainState(7);
    CORVANE_THROW_XFERDONE();
  }

  void GetCIEColor(TW_CIECOLOR& color) override {
    if (!device) return FakeDataSource::GetCIEColor(color);
    color = cie;
  }
  void ResetGrayResponse(CTWAINGrayResponse& response) override {
    if (!device) return FakeDataSource::ResetGrayResponse(response);
    gray = grayDefault;
    response = gray;
  }
  void SetGrayResponse(const CTWAINGrayResponse& response) override {
    if (!device) return FakeDataSource::SetGrayResponse(response);
    gray = response;
  }
  void ResetRGBResponse(TW_RGBRESPONSE& response) override {
    if (!device) return FakeDataSource::ResetRGBResponse(response);
    rgb = rgbDefault;
    response = rgb;
  }
  void SetRGBResponse(const TW_RGBRESPONSE& response) override {
    if (!device) return FakeDataSource::SetRGBResponse(response);
    rgb = response;
  }
  void GetJPEGCompression(TW_JPEGCOMPRESSION& compression) override {
    if (!device) return FakeDataSource::GetJPEGCompression(compression);
    compression = jpeg;
  }
  void GetDefaultJPEGCompression(TW_JPEGCOMPRESSION& compression) override {
    if (!device) return FakeDataSource::GetDefaultJPEGCompression(compression);
    compression = jpegDefault;
  }
  void ResetJPEGCompression(TW_JPEGCOMPRESSION& compression) override {
    if (!device) return FakeDataSource::ResetJPEGCompression(compression);
    jpeg = jpegDefault;
    compression = jpeg;
  }
  void SetJPEGCompression(const TW_JPEGCOMPRESSION& compression) override {
    if (!device) return FakeDataSource::SetJPEGCompression(compression);
    jpeg = compression;
  }
  // The profile goes out whole in a block of the manager's memory that the application owns.
  void GetICCProfile(TW_MEMORY& memory) override {
    if (!device) return FakeDataSource::GetICCProfile(memory);
    memory.Flags = TWMF_APPOWNS | TWMF_HANDLE;
    memory.Length = static_cast<TW_UINT32>(profile.size());
    memory.TheMem = nullptr;
    if (profile.empty()) return;
    TW_HANDLE handle = DSMAlloc(memory.Length);
    if (handle == nullptr) CORVANE_THROW_FAILURE(TWCC_LOWMEMORY);
    void* bytes = DSMLock(handle);
    std::memcpy(bytes, profile.data(), profile.size());
    DSMUnlock(handle);
    memory.TheMem = handle;
  }

  void BeginExtImageInfo(int count) override { hooks.push_back("Begin(" + std::to_string(count) + ")"); }
  void EndExtImageInfo() override { hooks.push_back("End"); }
  bool GetCustomExtImageInfo(TW_INFO& info) override {
    if (info.InfoID != kCustomInfo) return false;
    info.ItemType = TWTY_UINT16;
    info.NumItems = 1;
    info.ReturnCode = TWRC_SUCCESS;
    info.Item = 77;
    return true;
  }
  bool GetOtherExtImageInfo(TW_INFO& info) override {
    if (info.InfoID != TWEI_SPECKLESREMOVED || !barCodes) return false;
    info.ItemType = TWTY_UINT32;
    info.NumItems = 1;
    info.ReturnCode = TWRC_SUCCESS;
    info.Item = 12;
    return true;
  }
  TW_UINT32 GetInfoBarCodeX(TW_UINT32 n, TW_UINT16& rc) override {
    if (!barCodes) return FakeDataSource::GetInfoBarCodeX(n, rc);
    hooks.push_back("X(" + std::to_string(n) + ")");
    rc = TWRC_SUCCESS;
    return 0x80000000u + n;  // zero-extended into Item
  }
  std::string GetInfoBarCodeText(TW_UINT32 n, TW_UINT16& rc) override {
    if (!barCodes) return FakeDataSource::GetInfoBarCodeText(n, rc);
    hooks.push_back("Text(" + std::to_string(n) + ")");
    rc = TWRC_SUCCESS;
    return barCodeText;
  }
  TW_UINT32 GetInfoBarCodeRotation(TW_UINT32 n, TW_UINT16& rc) override {
    if (!barCodes) return FakeDataSource::GetInfoBarCodeRotation(n, rc);
    rc = TWRC_SUCCESS;
    return 0xFFFFFFFFu;  // sign-extended into Item
  }
  TW_UINT32 GetInfoBarCodeCount(TW_UINT16& rc) override {
    if (!barCodes) return FakeDataSource::GetInfoBarCodeCount(rc);
    rc = barCodeCountRc;
    return 3;
  }
};

// One application and the test source, talking through DS_Entry.
class ImageSession {
 public:
  FakeDSM dsm;
  ImageDataSource source;
  TW_IDENTITY app{};

  ImageSession() {
    source.Initialize(nullptr);
    MakeIdentity(app, "App Maker", "App Family", "Image Application", 1, 0, TWLG_ENGLISH_USA, TWCY_USA, "", 2, 2,
                 DG_CONTROL | DG_IMAGE | DF_APP2);
    app.Id = 9;
    TW_ENTRYPOINT entry = dsm.EntryPoint();
    EXPECT_EQ(Control(DAT_ENTRYPOINT, MSG_SET, &entry), TWRC_SUCCESS);
  }
  TW_UINT16 Image(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    return source.DSEntry(&app, DG_IMAGE, dat, msg, data);
  }
  TW_UINT16 Control(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    return source.DSEntry(&app, DG_CONTROL, dat, msg, data);
  }
  TW_UINT16 Condition() {
    TW_STATUS status{0xFFFF, 0};
    EXPECT_EQ(Control(DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
    return status.ConditionCode;
  }
  // From state 3 to `state`, with `pixelType` current from state 4 on; state 7 is entered by a
  // transfer that has ended with TWRC_XFERDONE.
  void GoToState(TW_INT32 state, TW_UINT16 pixelType = TWPT_GRAY) {
    if (state >= 4) {
      TW_IDENTITY identity = source.GetOwnIdentity();
      identity.Id = 42;
      ASSERT_EQ(Control(DAT_IDENTITY, MSG_OPENDS, &identity), TWRC_SUCCESS);
      source.SetIPixelType(pixelType);
    }
    if (state >= 5) {
      TW_USERINTERFACE ui{1, 0, reinterpret_cast<TW_HANDLE>(uintptr_t{0x1234})};
      ASSERT_EQ(Control(DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    }
    if (state >= 6) source.dialog->PressScan();
    if (state >= 7) {
      ASSERT_EQ(Image(kFinishTransferDat, MSG_GET, nullptr), TWRC_XFERDONE);
      ASSERT_TRUE(source.IsTransferDone());
    }
    ASSERT_EQ(source.GetTwainState(), state);
  }
};

class ImageData : public ::testing::Test {
 protected:
  win32::ScopedSystemRoot root;
  win32::ScopedVirtualClock clock;
};

struct Outcome {
  TW_UINT16 rc;
  TW_UINT16 condition;
  bool operator==(const Outcome& o) const { return rc == o.rc && condition == o.condition; }
};
std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << "rc " << o.rc << " condition " << o.condition;
}
constexpr Outcome kDone{TWRC_SUCCESS, TWCC_SUCCESS};
constexpr Outcome kSequence{TWRC_FAILURE, TWCC_SEQERROR};
constexpr Outcome kProtocol{TWRC_FAILURE, TWCC_BADPROTOCOL};
constexpr Outcome kBadValue{TWRC_FAILURE, TWCC_BADVALUE};

Outcome Ask(ImageSession& s, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  TW_UINT16 rc = s.Image(dat, msg, data);
  return {rc, s.Condition()};
}

// A record big enough for any of the triplets' records (a whole 8-bit grey response included).
struct AnyRecord {
  alignas(8) BYTE bytes[2048] = {};
};

// Frees every handle an extended-information request handed to the application.
void FreeItemHandles(FakeDSM& dsm, const std::vector<TW_INFO>& infos) {
  for (const TW_INFO& info : infos) {
    auto handle = reinterpret_cast<TW_HANDLE>(info.Item);
    if (info.NumItems != 0 && dsm.Owns(handle)) dsm.Free(handle);
  }
}

// ---- messages by state ------------------------------------------------------------------------

struct Row {
  const char* name;
  TW_UINT16 dat;
  TW_UINT16 msg;
  TW_INT32 low, high;  // the states that accept it; 0 for a message the DAT refuses
};

// Every triplet in every state, with a device that supports them all and grey current.
TEST_F(ImageData, EachTripletByState) {
  const Row rows[] = {
      {"CIEColor/Get", DAT_CIECOLOR, MSG_GET, 4, 6},
      {"CIEColor/Set", DAT_CIECOLOR, MSG_SET, 0, 0},
      {"GrayResponse/Set", DAT_GRAYRESPONSE, MSG_SET, 4, 4},
      {"GrayResponse/Reset", DAT_GRAYRESPONSE, MSG_RESET, 4, 4},
      {"GrayResponse/Get", DAT_GRAYRESPONSE, MSG_GET, 0, 0},
      {"RGBResponse/Set", DAT_RGBRESPONSE, MSG_SET, 4, 4},
      {"RGBResponse/Reset", DAT_RGBRESPONSE, MSG_RESET, 4, 4},
      {"RGBResponse/Get", DAT_RGBRESPONSE, MSG_GET, 0, 0},
      {"JPEGCompression/Get", DAT_JPEGCOMPRESSION, MSG_GET, 4, 6},
      {"JPEGCompression/GetCurrent", DAT_JPEGCOMPRESSION, MSG_GETCURRENT, 4, 6},
      {"JPEGCompression/GetDefault", DAT_JPEGCOMPRESSION, MSG_GETDEFAULT, 4, 6},
      {"JPEGCompression/Set", DAT_JPEGCOMPRESSION, MSG_SET, 4, 4},
      {"JPEGCompression/Reset", DAT_JPEGCOMPRESSION, MSG_RESET, 4, 4},
      {"JPEGCompression/QuerySupport", DAT_JPEGCOMPRESSION, MSG_QUERYSUPPORT, 0, 0},
      {"Palette8/Get", DAT_PALETTE8, MSG_GET, 4, 6},
      {"Palette8/GetCurrent", DAT_PALETTE8, MSG_GETCURRENT, 4, 6},
      {"Palette8/GetDefault", DAT_PALETTE8, MSG_GETDEFAULT, 4, 6},
      {"Palette8/Set", DAT_PALETTE8, MSG_SET, 4, 4},
      {"Palette8/Reset", DAT_PALETTE8, MSG_RESET, 4, 4},
      {"Palette8/GetFirst", DAT_PALETTE8, MSG_GETFIRST, 0, 0},
      {"ExtImageInfo/Get", DAT_EXTIMAGEINFO, MSG_GET, 7, 7},
      {"ExtImageInfo/Set", DAT_EXTIMAGEINFO, MSG_SET, 0, 0},
      {"ICCProfile/Get", DAT_ICCPROFILE, MSG_GET, 6, 7},
      {"ICCProfile/Set", DAT_ICCPROFILE, MSG_SET, 0, 0},
  };
  for (TW_INT32 state = 3; state <= 7; ++state) {
    ImageSession s;
    s.source.profile = {1, 2, 3};
    s.GoToState(state);
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + " in state " + std::to_string(state));
      AnyRecord record;
      TW_MEMORY* memory = reinterpret_cast<TW_MEMORY*>(record.bytes);
      Outcome expected = row.low == 0 ? kProtocol : (state >= row.low && state <= row.high ? kDone : kSequence);
      // A source that is not open has no pixel type, so it has no palette to refuse by.
      if (row.dat == DAT_PALETTE8 && state == 3) expected = kSequence;
      EXPECT_EQ(Ask(s, row.dat, row.msg, record.bytes), expected);
      EXPECT_EQ(s.source.GetTwainState(), state);
      if (row.dat == DAT_ICCPROFILE && expected == kDone) s.dsm.Free(memory->TheMem);
    }
  }
}

// DAT_EXTIMAGEINFO answers only after a transfer has ended, for as long as state 7 lasts.
TEST_F(ImageData, ExtImageInfoOnlyAfterTransferDone) {
  ImageSession s;
  s.GoToState(6);
  struct {
    TW_UINT32 NumInfos = 1;
    TW_INFO Info[1] = {{TWEI_DOCUMENTNUMBER, 0, 0, 0, 0}};
  } request;
  EXPECT_EQ(Ask(s, DAT_EXTIMAGEINFO, MSG_GET, &request), kSequence);
  // In state 7 before the transfer has ended.
  s.source.SetTwainState(7);
  EXPECT_EQ(Ask(s, DAT_EXTIMAGEINFO, MSG_GET, &request), kSequence);
  EXPECT_EQ(request.Info[0].NumItems, 0);  // nothing was answered
  EXPECT_EQ(s.source.hooks, (std::vector<std::string>{"End", "End"}));
  s.source.hooks.clear();
  s.source.SetTwainState(6);
  ASSERT_EQ(s.Image(kFinishTransferDat, MSG_GET, nullptr), TWRC_XFERDONE);
  EXPECT_EQ(Ask(s, DAT_EXTIMAGEINFO, MSG_SET, &request), kProtocol);
  EXPECT_EQ(Ask(s, DAT_EXTIMAGEINFO, MSG_GET, &request), kDone);
  EXPECT_EQ(request.Info[0].ReturnCode, TWRC_SUCCESS);
  EXPECT_EQ(request.Info[0].NumItems, 1);
  EXPECT_EQ(s.source.hooks, (std::vector<std::string>{"End", "Begin(0)", "End"}));
  // The page ends: the next image is ready, but its transfer has not ended.
  TW_PENDINGXFERS pending{};
  ASSERT_EQ(s.Control(DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
  ASSERT_EQ(s.source.GetTwainState(), 6);
  s.source.SetTwainState(7);
  EXPECT_EQ(Ask(s, DAT_EXTIMAGEINFO, MSG_GET, &request), kSequence);
}

// Without a device that overrides them, the data operations are not supported; the grey response
// is refused by the pixel type before that.
TEST_F(ImageData, BaseOperationsAreUnsupported) {
  struct Case {
    const char* name;
    TW_INT32 state;
    TW_UINT16 pixelType;
    TW_UINT16 dat;
    TW_UINT16 msg;
    Outcome expected;
  };
  const Case cases[] = {
      {"CIEColor/Get", 4, TWPT_GRAY, DAT_CIECOLOR, MSG_GET, kProtocol},
      {"GrayResponse/Reset grey", 4, TWPT_GRAY, DAT_GRAYRESPONSE, MSG_RESET, kProtocol},
      {"GrayResponse/Reset black and white", 4, TWPT_BW, DAT_GRAYRESPONSE, MSG_RESET, kSequence},
      {"GrayResponse/Set colour", 4, TWPT_RGB, DAT_GRAYRESPONSE, MSG_SET, kSequence},
      {"RGBResponse/Set", 4, TWPT_RGB, DAT_RGBRESPONSE, MSG_SET, kProtocol},
      {"RGBResponse/Reset", 4, TWPT_RGB, DAT_RGBRESPONSE, MSG_RESET, kProtocol},
      {"JPEGCompression/Get", 5, TWPT_GRAY, DAT_JPEGCOMPRESSION, MSG_GET, kProtocol},
      {"JPEGCompression/Set", 4, TWPT_GRAY, DAT_JPEGCOMPRESSION, MSG_SET, kProtocol},
      {"ICCProfile/Get state 6", 6, TWPT_GRAY, DAT_ICCPROFILE, MSG_GET, kProtocol},
      {"ICCProfile/Get state 5", 5, TWPT_GRAY, DAT_ICCPROFILE, MSG_GET, kSequence},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageSession s;
    s.source.device = false;
    s.GoToState(c.state, c.pixelType);
    AnyRecord record;
    std::memset(record.bytes, 0xA5, sizeof(record.bytes));
    EXPECT_EQ(Ask(s, c.dat, c.msg, record.bytes), c.expected);
    EXPECT_EQ(record.bytes[0], 0xA5);  // a refused request leaves the application's record alone
    EXPECT_EQ(record.bytes[sizeof(record.bytes) - 1], 0xA5);
  }
}

TEST_F(ImageData, MissingRecordIsRefused) {
  ImageSession s;
  s.GoToState(4);
  for (TW_UINT16 dat : {DAT_CIECOLOR, DAT_GRAYRESPONSE, DAT_RGBRESPONSE, DAT_JPEGCOMPRESSION, DAT_PALETTE8}) {
    SCOPED_TRACE(dat);
    EXPECT_EQ(Ask(s, dat, dat == DAT_CIECOLOR ? MSG_GET : MSG_RESET, nullptr), kBadValue);
  }
  ImageSession t;
  t.GoToState(7);
  EXPECT_EQ(Ask(t, DAT_ICCPROFILE, MSG_GET, nullptr), kBadValue);
  EXPECT_EQ(Ask(t, DAT_EXTIMAGEINFO, MSG_GET, nullptr), kBadValue);
}

// ---- colour description and JPEG tables ---------------------------------------------------------

TEST_F(ImageData, CIEColorReachesTheApplicationWhole) {
  ImageSession s;
  s.source.cie.ColorSpace = TWPT_CIEXYZ;
  s.source.cie.VersionNumber = 1;
  s.source.cie.StageLMN.Mix[2][2] = FloatToFIX32(0.5f);
  s.source.cie.WhitePoint.Y = FloatToFIX32(1.0f);
  s.source.cie.Samples[0] = FloatToFIX32(2.25f);
  s.GoToState(5);
  TW_CIECOLOR color;
  std::memset(&color, 0xEE, sizeof(color));
  ASSERT_EQ(Ask(s, DAT_CIECOLOR, MSG_GET, &color), kDone);
  EXPECT_EQ(std::memcmp(&color, &s.source.cie, sizeof(color)), 0);
  EXPECT_FLOAT_EQ(FIX32ToFloat(color.Samples[0]), 2.25f);
}

TEST_F(ImageData, JPEGCompressionRoundTrip) {
  ImageSession s;
  s.source.jpegDefault.ColorSpace = TWPT_GRAY;
  s.source.jpegDefault.NumComponents = 1;
  s.GoToState(4);
  TW_JPEGCOMPRESSION mine{};
  mine.ColorSpace = TWPT_RGB;
  mine.SubSampling = 0x10110000;
  mine.NumComponents = 3;
  mine.RestartFrequency = 8;
  mine.QuantMap[2] = 1;
  mine.HuffmanMap[3] = 1;
  ASSERT_EQ(Ask(s, DAT_JPEGCOMPRESSION, MSG_SET, &mine), kDone);
  for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT}) {
    TW_JPEGCOMPRESSION got{};
    ASSERT_EQ(Ask(s, DAT_JPEGCOMPRESSION, msg, &got), kDone);
    EXPECT_EQ(std::memcmp(&got, &mine, sizeof(got)), 0);
  }
  TW_JPEGCOMPRESSION got{};
  ASSERT_EQ(Ask(s, DAT_JPEGCOMPRESSION, MSG_GETDEFAULT, &got), kDone);
  EXPECT_EQ(got.NumComponents, 1);
  ASSERT_EQ(Ask(s, DAT_JPEGCOMPRESSION, MSG_RESET, &got), kDone);
  EXPECT_EQ(got.ColorSpace, TWPT_GRAY);
  ASSERT_EQ(Ask(s, DAT_JPEGCOMPRESSION, MSG_GET, &got), kDone);
  EXPECT_EQ(got.NumComponents, 1);
}

// ---- responses --------------------------------------------------------------------------------

// The grey response holds one entry per grey level: 256 at 8 bits, 16 at 4 bits. Only the Index
// bytes reach the device, and only as many entries as the application's array holds are read or
// written (the arrays here are exactly that long, so a longer access is caught).
TEST_F(ImageData, GrayResponseRoundTripByBitDepth) {
  for (TW_UINT16 bitDepth : {8, 4}) {
    SCOPED_TRACE(bitDepth);
    ImageSession s;
    for (int i = 0; i < 256; ++i) s.source.grayDefault[i] = {static_cast<TW_UINT8>(i), 1, 2, 3};
    s.GoToState(4);
    s.source.SetIBitDepth(bitDepth);
    const size_t entries = size_t{1} << bitDepth;
    std::vector<TW_ELEMENT8> mine(entries);
    for (size_t i = 0; i < entries; ++i) mine[i] = {static_cast<TW_UINT8>(255 - i), 9, 9, 9};
    ASSERT_EQ(Ask(s, DAT_GRAYRESPONSE, MSG_SET, mine.data()), kDone);
    for (size_t i = 0; i < 256; ++i) {
      const TW_ELEMENT8& e = s.source.gray[i];
      EXPECT_EQ(size_t{e.Index}, i < entries ? 255 - i : 0) << i;
      EXPECT_EQ(e.Channel1 | e.Channel2 | e.Channel3, 0) << i;
    }
    std::vector<TW_ELEMENT8> reset(entries);
    ASSERT_EQ(Ask(s, DAT_GRAYRESPONSE, MSG_RESET, reset.data()), kDone);
    for (size_t i = 0; i < entries; ++i) {
      EXPECT_EQ(size_t{reset[i].Index}, i);
      EXPECT_EQ(reset[i].Channel3, 3);
    }
    EXPECT_EQ(size_t{s.source.gray[entries - 1].Index}, entries - 1);  // the device's own table is back
  }
}

TEST_F(ImageData, RGBResponseUsesTheFirstEntryOnly) {
  ImageSession s;
  s.source.rgbDefault.Response[0] = {7, 10, 20, 30};
  s.GoToState(4, TWPT_RGB);
  std::vector<TW_ELEMENT8> mine{{42, 1, 2, 3}};
  ASSERT_EQ(Ask(s, DAT_RGBRESPONSE, MSG_SET, mine.data()), kDone);
  EXPECT_EQ(s.source.rgb.Response[0].Index, 42);
  EXPECT_EQ(s.source.rgb.Response[0].Channel1 | s.source.rgb.Response[0].Channel2 | s.source.rgb.Response[0].Channel3,
            0);
  ASSERT_EQ(Ask(s, DAT_RGBRESPONSE, MSG_RESET, mine.data()), kDone);
  EXPECT_EQ(mine[0].Index, 7);
  EXPECT_EQ(mine[0].Channel3, 30);
}

// ---- palettes ---------------------------------------------------------------------------------

TEST_F(ImageData, PaletteRoundTripForBlackAndWhite) {
  ImageSession s;
  s.GoToState(4, TWPT_BW);
  TW_PALETTE8 palette{};
  ASSERT_EQ(Ask(s, DAT_PALETTE8, MSG_GET, &palette), kDone);
  EXPECT_EQ(palette.NumColors, 2);
  EXPECT_EQ(palette.PaletteType, TWPA_GRAY);
  EXPECT_EQ(palette.Colors[0].Channel1, 0);
  EXPECT_EQ(palette.Colors[1].Channel2, 255);

  TW_PALETTE8 mine{};
  mine.NumColors = 2;
  mine.PaletteType = TWPA_RGB;
  mine.Colors[0] = {0, 10, 20, 30};
  mine.Colors[1] = {1, 200, 210, 220};
  ASSERT_EQ(Ask(s, DAT_PALETTE8, MSG_SET, &mine), kDone);
  for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT}) {
    TW_PALETTE8 got{};
    ASSERT_EQ(Ask(s, DAT_PALETTE8, msg, &got), kDone);
    EXPECT_EQ(std::memcmp(&got, &mine, sizeof(got)), 0);
  }
  // The grey palette is a palette of its own.
  s.source.SetIPixelType(TWPT_GRAY);
  TW_PALETTE8 grey{};
  ASSERT_EQ(Ask(s, DAT_PALETTE8, MSG_GET, &grey), kDone);
  EXPECT_EQ(grey.NumColors, 256);
  EXPECT_EQ(grey.Colors[200].Channel2, 200);
  s.source.SetIPixelType(TWPT_BW);
  // The default stays the default; a reset makes it current again.
  TW_PALETTE8 got{};
  ASSERT_EQ(Ask(s, DAT_PALETTE8, MSG_GETDEFAULT, &got), kDone);
  EXPECT_EQ(got.Colors[1].Channel1, 255);
  ASSERT_EQ(Ask(s, DAT_PALETTE8, MSG_RESET, &got), kDone);
  EXPECT_EQ(got.Colors[1].Channel1, 255);
  ASSERT_EQ(Ask(s, DAT_PALETTE8, MSG_GET, &got), kDone);
  EXPECT_EQ(got.Colors[0].Channel1, 0);
  EXPECT_EQ(got.PaletteType, TWPA_GRAY);
}

TEST_F(ImageData, DefaultPalettesFollowThePixelFlavor) {
  ImageSession s;
  s.GoToState(4, TWPT_GRAY);
  s.source.SetIPixelFlavor(TWPF_VANILLA);
  TW_PALETTE8 grey{};
  ASSERT_EQ(Ask(s, DAT_PALETTE8, MSG_GETDEFAULT, &grey), kDone);
  for (int i : {0, 1, 128, 255}) {
    EXPECT_EQ(grey.Colors[i].Channel1, 255 - i);
    EXPECT_EQ(grey.Colors[i].Channel3, 255 - i);
    EXPECT_EQ(grey.Colors[i].Index, 0);
  }
  s.source.SetIPixelType(TWPT_BW);
  TW_PALETTE8 bw{};
  ASSERT_EQ(Ask(s, DAT_PALETTE8, MSG_GETDEFAULT, &bw), kDone);
  EXPECT_EQ(bw.Colors[0].Channel1, 255);
  EXPECT_EQ(bw.Colors[1].Channel1, 0);
  EXPECT_EQ(bw.Colors[2].Channel1, 0);
}

TEST_F(ImageData, PaletteRefusals) {
  {
    SCOPED_TRACE("colour current, no palette images on offer");
    ImageSession s;
    s.GoToState(4, TWPT_RGB);
    TW_PALETTE8 palette{};
    EXPECT_EQ(Ask(s, DAT_PALETTE8, MSG_GET, &palette), kProtocol);
    EXPECT_EQ(Ask(s, DAT_PALETTE8, MSG_SET, &palette), kProtocol);
  }
  {
    SCOPED_TRACE("colour current, palette images on offer");
    ImageSession s;
    s.source.offersPalette = true;
    s.GoToState(4, TWPT_RGB);
    TW_PALETTE8 palette{};
    EXPECT_EQ(Ask(s, DAT_PALETTE8, MSG_GET, &palette), kSequence);
    EXPECT_EQ(Ask(s, DAT_PALETTE8, MSG_GETFIRST, &palette), kSequence);
    // Palette images current: the framework keeps no palette for them, so nothing is answered
    // and nothing is taken over.
    s.source.SetIPixelType(TWPT_PALETTE);
    EXPECT_EQ(Ask(s, DAT_PALETTE8, MSG_GET, &palette), kBadValue);
    EXPECT_EQ(Ask(s, DAT_PALETTE8, MSG_RESET, &palette), kBadValue);
    EXPECT_EQ(Ask(s, DAT_PALETTE8, MSG_SET, &palette), kBadValue);
    EXPECT_EQ(Ask(s, DAT_PALETTE8, MSG_GETFIRST, &palette), kProtocol);
  }
  {
    SCOPED_TRACE("more colours than a palette holds");
    ImageSession s;
    s.GoToState(4, TWPT_GRAY);
    TW_PALETTE8 mine{};
    mine.NumColors = 257;
    mine.Colors[5].Channel1 = 99;
    EXPECT_EQ(Ask(s, DAT_PALETTE8, MSG_SET, &mine), kBadValue);
    TW_PALETTE8 got{};
    ASSERT_EQ(Ask(s, DAT_PALETTE8, MSG_GET, &got), kDone);
    EXPECT_EQ(got.Colors[5].Channel1, 5);  // unchanged
    mine.NumColors = 256;
    EXPECT_EQ(Ask(s, DAT_PALETTE8, MSG_SET, &mine), kDone);
  }
}

// ---- colour profile ---------------------------------------------------------------------------

// The profile arrives whole, in a block of the manager's memory exactly as long as the profile,
// whatever the application's record held before.
TEST_F(ImageData, ICCProfileHandedOverWhole) {
  ImageSession s;
  for (size_t i = 0; i < 3000; ++i) s.source.profile.push_back(static_cast<BYTE>(i * 7));
  s.GoToState(6);
  TW_MEMORY memory{0xFFFFFFFF, 16, reinterpret_cast<TW_MEMREF>(uintptr_t{0xDEAD})};
  ASSERT_EQ(Ask(s, DAT_ICCPROFILE, MSG_GET, &memory), kDone);
  EXPECT_EQ(memory.Flags, TWMF_APPOWNS | TWMF_HANDLE);
  ASSERT_EQ(memory.Length, 3000u);
  ASSERT_TRUE(s.dsm.Owns(memory.TheMem));
  EXPECT_EQ(s.dsm.SizeOf(memory.TheMem), 3000u);
  TW_ENTRYPOINT entry = s.dsm.EntryPoint();
  const BYTE* bytes = static_cast<const BYTE*>(entry.DSM_MemLock(memory.TheMem));
  EXPECT_EQ(std::vector<BYTE>(bytes, bytes + memory.Length), s.source.profile);
  entry.DSM_MemUnlock(memory.TheMem);
  s.dsm.Free(memory.TheMem);
}

TEST_F(ImageData, ICCProfileEmptyOrWithoutMemory) {
  ImageSession s;
  s.GoToState(7);
  TW_MEMORY memory{0, 99, reinterpret_cast<TW_MEMREF>(uintptr_t{0xDEAD})};
  ASSERT_EQ(Ask(s, DAT_ICCPROFILE, MSG_GET, &memory), kDone);
  EXPECT_EQ(memory.Length, 0u);
  EXPECT_EQ(memory.TheMem, nullptr);
  // No memory: the application's record stays as it was.
  s.source.profile.assign(100, 1);
  s.dsm.FailNextAllocations(1);
  TW_MEMORY before{5, 6, nullptr};
  memory = before;
  EXPECT_EQ(Ask(s, DAT_ICCPROFILE, MSG_GET, &memory), (Outcome{TWRC_FAILURE, TWCC_LOWMEMORY}));
  EXPECT_EQ(std::memcmp(&memory, &before, sizeof(memory)), 0);
  EXPECT_EQ(s.dsm.LiveAllocations(), 0u);
}

// ---- extended image information ---------------------------------------------------------------

// The application's request, exactly as long as its NumInfos says.
class Request {
 public:
  explicit Request(const std::vector<TW_UINT16>& ids) : m_Bytes(4 + 16 * ids.size()) {
    TW_UINT32 count = static_cast<TW_UINT32>(ids.size());
    std::memcpy(m_Bytes.data(), &count, 4);
    for (size_t i = 0; i < ids.size(); ++i) Set(i, TW_INFO{ids[i], 0, 0, 0, 0});
  }
  TW_MEMREF Data() { return m_Bytes.data(); }
  TW_INFO Get(size_t i) const {
    TW_INFO info;
    std::memcpy(&info, m_Bytes.data() + 4 + 16 * i, sizeof(info));
    return info;
  }
  void Set(size_t i, const TW_INFO& info) { std::memcpy(m_Bytes.data() + 4 + 16 * i, &info, sizeof(info)); }
  std::vector<TW_INFO> All() const {
    std::vector<TW_INFO> all;
    for (size_t i = 0; i < (m_Bytes.size() - 4) / 16; ++i) all.push_back(Get(i));
    return all;
  }
  std::string Text(FakeDSM& dsm, size_t i) const {
    auto handle = reinterpret_cast<TW_HANDLE>(Get(i).Item);
    EXPECT_EQ(dsm.SizeOf(handle), 256u);
    TW_ENTRYPOINT entry = dsm.EntryPoint();
    const char* text = static_cast<const char*>(entry.DSM_MemLock(handle));
    std::string result(text, strnlen(text, 256));
    entry.DSM_MemUnlock(handle);
    return result;
  }

 private:
  std::vector<BYTE> m_Bytes;
};

// What the framework's own getters answer.
TEST_F(ImageData, ExtImageInfoFromTheFrameworkGetters) {
  ImageSession s;
  s.GoToState(7);
  Request request({TWEI_DOCUMENTNUMBER, TWEI_PAGENUMBER, TWEI_FRAMENUMBER, TWEI_PAGESIDE, TWEI_PIXELFLAVOR,
                   TWEI_CAMERA, TWEI_FRAME, TWEI_BARCODEX, TWEI_BARCODETEXT, TWEI_PATCHCODE, TWEI_BARCODEROTATION,
                   TWEI_SPECKLESREMOVED, TWEI_BARCODECOUNT});
  TW_INFO speckles = request.Get(11);
  speckles.ItemType = TWTY_INT16;
  speckles.Item = 0x5555;
  request.Set(11, speckles);
  ASSERT_EQ(Ask(s, DAT_EXTIMAGEINFO, MSG_GET, request.Data()), kDone);

  struct Expect {
    TW_UINT16 itemType, numItems, rc;
    TW_UINTPTR item;
  };
  const Expect scalars[] = {
      {TWTY_UINT32, 1, TWRC_SUCCESS, 1},  // document number
      {TWTY_UINT32, 1, TWRC_SUCCESS, 1},  // page number
      {TWTY_UINT32, 1, TWRC_SUCCESS, 1},  // frame number
      {TWTY_UINT32, 1, TWRC_SUCCESS, 0},  // page side, left to the device
      {TWTY_UINT32, 1, TWRC_SUCCESS, TWPF_CHOCOLATE},
  };
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    TW_INFO info = request.Get(i);
    EXPECT_EQ(info.ItemType, scalars[i].itemType);
    EXPECT_EQ(info.NumItems, scalars[i].numItems);
    EXPECT_EQ(info.ReturnCode, scalars[i].rc);
    EXPECT_EQ(info.Item, scalars[i].item);
  }
  TW_INFO camera = request.Get(5);
  EXPECT_EQ(camera.ItemType, TWTY_STR255);
  EXPECT_EQ(camera.ReturnCode, TWRC_SUCCESS);
  EXPECT_EQ(request.Text(s.dsm, 5), "Camera_Bottom");
  TW_INFO frame = request.Get(6);
  EXPECT_EQ(frame.ItemType, TWTY_FRAME);
  auto frameHandle = reinterpret_cast<TW_HANDLE>(frame.Item);
  ASSERT_EQ(s.dsm.SizeOf(frameHandle), sizeof(TW_FRAME));
  TW_FRAME current = s.source.GetCurrentIFrame();
  TW_ENTRYPOINT entry = s.dsm.EntryPoint();
  EXPECT_EQ(std::memcmp(entry.DSM_MemLock(frameHandle), &current, sizeof(current)), 0);
  entry.DSM_MemUnlock(frameHandle);
  // Bar codes and patch codes are not read by the framework: nothing is answered and no handle
  // is left behind.
  for (size_t i : {7, 8, 9, 10}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(request.Get(i).ReturnCode, TWRC_INFONOTSUPPORTED);
    EXPECT_EQ(request.Get(i).NumItems, 0);
    EXPECT_EQ(request.Get(i).Item, 0u);
  }
  EXPECT_EQ(request.Get(8).ItemType, TWTY_STR255);
  // An item without a getter keeps what the application put there.
  TW_INFO other = request.Get(11);
  EXPECT_EQ(other.ReturnCode, TWRC_INFONOTSUPPORTED);
  EXPECT_EQ(other.NumItems, 0);
  EXPECT_EQ(other.ItemType, TWTY_INT16);
  EXPECT_EQ(other.Item, 0x5555u);
  // The bar-code count stays answered even though unsupported.
  TW_INFO count = request.Get(12);
  EXPECT_EQ(count.ItemType, TWTY_UINT32);
  EXPECT_EQ(count.NumItems, 1);
  EXPECT_EQ(count.ReturnCode, TWRC_INFONOTSUPPORTED);
  EXPECT_EQ(count.Item, 0u);
  EXPECT_EQ(s.dsm.LiveAllocations(), 2u);  // the camera text and the frame, now the application's
  FreeItemHandles(s.dsm, request.All());
}

// The n-th entry of a bar-code item asks for bar code n, each id counted on its own.
TEST_F(ImageData, ExtImageInfoBarCodeIndexing) {
  ImageSession s;
  s.source.barCodes = true;
  s.GoToState(7);
  Request request({TWEI_BARCODEX, TWEI_BARCODETEXT, TWEI_BARCODEX, TWEI_BARCODEROTATION, kCustomInfo,
                   TWEI_SPECKLESREMOVED});
  ASSERT_EQ(Ask(s, DAT_EXTIMAGEINFO, MSG_GET, request.Data()), kDone);
  EXPECT_EQ(s.source.hooks, (std::vector<std::string>{"Begin(2)", "X(1)", "Text(1)", "X(2)", "End"}));
  EXPECT_EQ(request.Get(0).Item, 0x80000001u);  // zero-extended
  EXPECT_EQ(request.Get(2).Item, 0x80000002u);
  EXPECT_EQ(request.Text(s.dsm, 1), "4711");
  EXPECT_EQ(request.Get(3).Item, ~TW_UINTPTR{0});  // sign-extended
  TW_INFO custom = request.Get(4);
  EXPECT_EQ(custom.ItemType, TWTY_UINT16);
  EXPECT_EQ(custom.Item, 77u);
  TW_INFO speckles = request.Get(5);
  EXPECT_EQ(speckles.ReturnCode, TWRC_SUCCESS);
  EXPECT_EQ(speckles.Item, 12u);
  FreeItemHandles(s.dsm, request.All());
}

// The application's own bar-code count in its TWEI_BARCODECOUNT entry raises the number of bar
// codes announced to the device, up to the limit of a request; only the last such entry is
// answered.
TEST_F(ImageData, ExtImageInfoBarCodeCount) {
  struct Case {
    TW_UINTPTR hint;
    const char* begin;
  };
  const Case cases[] = {
      {5, "Begin(5)"},
      {0xFFFFFFFF, "Begin(1)"},                  // negative as a 32-bit number: the entries decide
      {0x1234567800000000ull, "Begin(1)"},      // only the low 32 bits count
      {0x7FFFFFFF, "Begin(4096)"},               // no more bar codes than a request can hold
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.begin);
    ImageSession s;
    s.source.barCodes = true;
    s.source.barCodeCountRc = TWRC_INFONOTSUPPORTED;
    s.GoToState(7);
    Request request({TWEI_BARCODECOUNT, TWEI_BARCODEX, TWEI_BARCODECOUNT});
    TW_INFO first{TWEI_BARCODECOUNT, TWTY_INT8, 4, 5, 6};
    request.Set(0, first);
    TW_INFO last = request.Get(2);
    last.Item = c.hint;
    request.Set(2, last);
    ASSERT_EQ(Ask(s, DAT_EXTIMAGEINFO, MSG_GET, request.Data()), kDone);
    ASSERT_FALSE(s.source.hooks.empty());
    EXPECT_EQ(s.source.hooks.front(), c.begin);
    EXPECT_EQ(std::memcmp(&first, &request.All()[0], sizeof(first)), 0);  // the earlier entry is untouched
    TW_INFO count = request.Get(2);
    EXPECT_EQ(count.ItemType, TWTY_UINT32);
    EXPECT_EQ(count.NumItems, 1);
    EXPECT_EQ(count.ReturnCode, TWRC_INFONOTSUPPORTED);
    EXPECT_EQ(count.Item, 3u);
  }
}

TEST_F(ImageData, ExtImageInfoLongTextIsCut) {
  for (size_t length : {255, 256, 300}) {
    SCOPED_TRACE(length);
    ImageSession s;
    s.source.barCodes = true;
    s.source.barCodeText = std::string(length, 'B');
    s.GoToState(7);
    Request request({TWEI_BARCODETEXT});
    ASSERT_EQ(Ask(s, DAT_EXTIMAGEINFO, MSG_GET, request.Data()), kDone);
    EXPECT_EQ(request.Text(s.dsm, 0), std::string(255, 'B'));
    FreeItemHandles(s.dsm, request.All());
  }
}

// An allocator over the fake manager's that gives out only a set number of blocks.
int g_BlocksLeft = 0;
DSM_MEMALLOCATE g_Allocate = nullptr;
TW_HANDLE RationedAllocate(TW_UINT32 size) { return g_BlocksLeft-- > 0 ? g_Allocate(size) : nullptr; }

// No memory for an item: the request fails at once; the entries answered before keep their
// values and handles, the later ones stay as they were.
TEST_F(ImageData, ExtImageInfoWithoutMemory) {
  ImageSession s;
  TW_ENTRYPOINT entry = s.dsm.EntryPoint();
  g_Allocate = entry.DSM_MemAllocate;
  entry.DSM_MemAllocate = &RationedAllocate;
  ASSERT_EQ(s.Control(DAT_ENTRYPOINT, MSG_SET, &entry), TWRC_SUCCESS);
  s.GoToState(7);
  s.source.hooks.clear();
  g_BlocksLeft = 1;
  Request request({TWEI_CAMERA, TWEI_DOCUMENTNUMBER, TWEI_FRAME, TWEI_PAGENUMBER});
  EXPECT_EQ(Ask(s, DAT_EXTIMAGEINFO, MSG_GET, request.Data()), (Outcome{TWRC_FAILURE, TWCC_LOWMEMORY}));
  EXPECT_EQ(request.Text(s.dsm, 0), "Camera_Bottom");  // answered before memory ran out
  EXPECT_EQ(request.Get(1).NumItems, 1);
  EXPECT_EQ(request.Get(1).Item, 1u);
  EXPECT_EQ(request.Get(2).NumItems, 0);  // the frame found no memory
  EXPECT_EQ(request.Get(2).ItemType, 0);
  EXPECT_EQ(request.Get(3).NumItems, 0);  // never reached
  EXPECT_EQ(s.source.hooks, (std::vector<std::string>{"Begin(0)"}));  // left at once
  EXPECT_EQ(s.dsm.LiveAllocations(), 1u);  // the camera text, now the application's
  FreeItemHandles(s.dsm, request.All());
}

// With the trace on, every refusal names the dispatcher that refused, even from inside its
// helpers.
TEST_F(ImageData, FailureTraceNamesTheDispatcher) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Trace\\Image", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  DWORD on = 1;
  RegSetValueExA(key, "DEBUG", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), 4);
  RegCloseKey(key);
  DebugTraceInit("trace.log", "Trace\\Image", "Path");
  {
    ImageSession s;
    s.GoToState(7);
    s.dsm.FailNextAllocations(1);
    Request request({TWEI_CAMERA});
    EXPECT_EQ(Ask(s, DAT_EXTIMAGEINFO, MSG_GET, request.Data()), (Outcome{TWRC_FAILURE, TWCC_LOWMEMORY}));
    TW_PALETTE8 palette{};
    EXPECT_EQ(Ask(s, DAT_PALETTE8, MSG_SET, &palette), kSequence);
  }
  std::ifstream in(win32::MapPath(GetDebugTracePath()), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  DebugTraceTerm();
  const std::string log = text.str();
  for (const char* line :
       {"ConditionCode 2, File [^,]*extimageinfo\\.cpp, Function Corvane::CTWAINDataSource::DispatchExtImageInfoMessage,",
        "ConditionCode 11, File [^,]*imagedata\\.cpp, Function Corvane::CTWAINDataSource::DispatchPalette8Message,"}) {
    EXPECT_TRUE(std::regex_search(log, std::regex(std::string("Corvane DS: Failure Exception, ") + line + " Line [0-9]+\n")))
        << line << "\n" << log;
  }
}

// The application's count is checked before any entry is read.
TEST_F(ImageData, ExtImageInfoCountIsBounded) {
  ImageSession s;
  s.GoToState(7);
  Request empty({});
  EXPECT_EQ(Ask(s, DAT_EXTIMAGEINFO, MSG_GET, empty.Data()), kDone);
  // A count far beyond the record: refused without reading a single entry.
  struct {
    TW_UINT32 NumInfos = 0xFFFFFFF0;
    TW_INFO Info[1] = {{TWEI_CAMERA, 0, 0, 0, 0}};
  } garbage;
  EXPECT_EQ(Ask(s, DAT_EXTIMAGEINFO, MSG_GET, &garbage), kBadValue);
  EXPECT_EQ(garbage.Info[0].NumItems, 0);
  garbage.NumInfos = kMaxExtImageInfos + 1;
  EXPECT_EQ(Ask(s, DAT_EXTIMAGEINFO, MSG_GET, &garbage), kBadValue);
  // The largest request is answered.
  std::vector<TW_UINT16> ids(kMaxExtImageInfos, TWEI_BARCODEY);
  ids.back() = TWEI_PAGENUMBER;
  Request largest(ids);
  ASSERT_EQ(Ask(s, DAT_EXTIMAGEINFO, MSG_GET, largest.Data()), kDone);
  EXPECT_EQ(largest.Get(kMaxExtImageInfos - 1).ReturnCode, TWRC_SUCCESS);
  EXPECT_EQ(largest.Get(kMaxExtImageInfos - 2).ReturnCode, TWRC_INFONOTSUPPORTED);
}

}  // namespace
