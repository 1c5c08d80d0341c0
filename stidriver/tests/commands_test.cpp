// The command set against the scanner emulator: the CDB bytes and data each function sends,
// as the scanner recorded them, and the conversions of what comes back.
#include <cstring>
#include <functional>

#include "device_fixture.h"
#include "win32/memory.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct CommandCase {
  const char* name;
  std::function<DeviceResult(CScannerDevice&)> call;
  Bytes cdb;
  Bytes dataOut;
};

BYTE g_side[76];
BYTE g_multifeed[kMultifeedBlockSize];
BYTE g_windows[2 * kWindowRecordSize];

Bytes SideOnWire() {
  Bytes b(76, 0);
  b[0] = 1;
  b[12] = 0x12;  // uint16 0x1234 big-endian
  b[13] = 0x34;
  b[18] = 0x01;  // uint32 0x01020304
  b[19] = 0x02;
  b[20] = 0x03;
  b[21] = 0x04;
  b[72] = 0x05;
  b[73] = 0xDC;  // 1500
  b[4] = 2;
  return b;
}

void PrepareSide() {
  std::memset(g_side, 0, sizeof g_side);
  g_side[0] = 1;
  g_side[4] = 2;
  WORD w = 0x1234;
  std::memcpy(g_side + 12, &w, 2);
  DWORD d = 0x01020304;
  std::memcpy(g_side + 18, &d, 4);
  w = 1500;
  std::memcpy(g_side + 72, &w, 2);
}

void PrepareWindows() {
  std::memset(g_windows, 0, sizeof g_windows);
  for (int i = 0; i < 2; ++i) {
    BYTE* w = g_windows + kWindowRecordSize * i;
    w[0] = i ? 0x40 : 0x00;
    WORD res = 200;
    std::memcpy(w + 2, &res, 2);
    std::memcpy(w + 4, &res, 2);
    DWORD width = 2400, length = 1200;
    std::memcpy(w + 14, &width, 4);
    std::memcpy(w + 18, &length, 4);
    w[25] = 2;
    w[26] = 8;
    w[30] = 3;  // driver-owned bytes are sent as 0
    w[31] = 3;
    WORD v = 100;
    std::memcpy(w + 104, &v, 2);
  }
}

Bytes WindowsOnWire() {
  Bytes b(8 + 2 * 136, 0);
  b[7] = 136;
  for (int i = 0; i < 2; ++i) {
    uint8_t* w = &b[8 + 136 * i];
    w[0] = i ? 0x40 : 0x00;
    w[3] = 200;
    w[5] = 200;
    w[16] = 0x09;  // 2400
    w[17] = 0x60;
    w[20] = 0x04;  // 1200
    w[21] = 0xB0;
    w[25] = 2;
    w[26] = 8;
    w[105] = 100;
  }
  return b;
}

class Commands : public ::testing::TestWithParam<CommandCase> {};

TEST_P(Commands, SendTheirCdbAndData) {
  const CommandCase& c = GetParam();
  DeviceFixture f(kScsiPort);
  ASSERT_TRUE(f.Open());
  PrepareSide();
  PrepareWindows();
  c.call(f.device());
  auto records = f.Commands();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().cdb, c.cdb);
  EXPECT_EQ(records.back().dataOut, c.dataOut);
}

BYTE g_buffer[65536];

INSTANTIATE_TEST_SUITE_P(
    Table, Commands,
    ::testing::Values(
        CommandCase{"test_unit_ready", [](CScannerDevice& d) { return d.TestUnitReady(); }, {0, 0, 0, 0, 0, 0}, {}},
        CommandCase{"request_sense", [](CScannerDevice& d) { return d.RequestSense(g_buffer); },
                    {0x03, 0, 0, 0, 0x12, 0}, {}},
        CommandCase{"inquiry", [](CScannerDevice& d) { return d.Inquiry(g_buffer); }, {0x12, 0, 0, 0, 0x60, 0}, {}},
        CommandCase{"pages",
                    [](CScannerDevice& d) {
                      DWORD n = 16;
                      return d.InquirySupportedPages(g_buffer, &n);
                    },
                    {0x12, 1, 0, 0, 0xFF, 0},
                    {}},
        CommandCase{"page_d0", [](CScannerDevice& d) { return d.InquiryPageD0(g_buffer); }, {0x12, 1, 0xD0, 0, 0x40, 0},
                    {}},
        CommandCase{"page_d4", [](CScannerDevice& d) { return d.InquiryPageD4(g_buffer); }, {0x12, 1, 0xD4, 0, 0xFF, 0},
                    {}},
        CommandCase{"page_f1", [](CScannerDevice& d) { return d.InquiryPageF1(g_buffer); }, {0x12, 1, 0xF1, 0, 0x40, 0},
                    {}},
        CommandCase{"clock",
                    [](CScannerDevice& d) {
                      SYSTEMTIME t{2026, 12, 4, 17, 9, 51, 7, 0};
                      BYTE block[7];
                      BuildClockBlock(t, block);
                      return d.SendClock(block);
                    },
                    {0x2A, 0, 0xAE, 0, 0, 1, 0, 0, 7, 0},
                    {26, 12, 17, 9, 51, 7, 4}},
        CommandCase{"status_flags", [](CScannerDevice& d) { return d.ReadStatusFlags(); },
                    {0x28, 0, 0xA4, 0, 0, 1, 0, 0, 0x20, 0}, {}},
        CommandCase{"load", [](CScannerDevice& d) { return d.LoadObject(); }, {0x31, 1, 0, 0, 0, 0, 0, 0, 0, 0}, {}},
        CommandCase{"imprinter_settings", [](CScannerDevice& d) { return d.SendImprinterSettings(g_side); },
                    {0x2A, 0, 0xEC, 0, 1, 0, 0, 0, 0x4C, 0}, SideOnWire()},
        CommandCase{"imprinter_text",
                    [](CScannerDevice& d) {
                      const BYTE text[] = {1, 0, 3, 0, 'A', 'B', 0, 0};
                      return d.SendImprinterText(text);
                    },
                    {0x2A, 0, 0xED, 0, 1, 0, 0, 0, 8, 0},
                    {1, 0, 3, 0, 'A', 'B', 0, 0}},
        CommandCase{"imprinter_text_empty",
                    [](CScannerDevice& d) {
                      const BYTE text[] = {4, 0, 0, 0, 0};
                      return d.SendImprinterText(text);
                    },
                    {0x2A, 0, 0xED, 0, 4, 0, 0, 0, 5, 0},
                    {4, 0, 0, 0, 0}},
        CommandCase{"multifeed",
                    [](CScannerDevice& d) {
                      BuildMultifeedBlock(0xFF, 300, 0x30, g_multifeed);
                      return d.SendMultifeedSettings(g_multifeed);
                    },
                    {0x2A, 0, 0xAE, 0, 0, 2, 0, 0, 26, 0},
                    {0xC6, 0, 0, 3, 0, 1, 0, 0, 0, 0, 0x01, 0x2C, 1, 0, 0, 0, 0, 0x01, 0x2C, 1, 0, 0, 0, 0, 0x01, 0x2C}},
        CommandCase{"profile_pieces",
                    [](CScannerDevice& d) {
                      HGLOBAL h = nullptr;
                      DWORD n = 0;
                      // The last command of the read is a piece of the back side.
                      DeviceResult r = d.ReadIccProfile(1, &h, &n);
                      GlobalFree(h);
                      return r;
                    },
                    {0x28, 0, 0xAF, 0, 0x80, 0, 0, 0x20, 0, 0},
                    {}},
        CommandCase{"device_string",
                    [](CScannerDevice& d) {
                      std::u16string s;
                      return d.ReadDeviceString(4, &s);
                    },
                    {0x28, 0, 0xAD, 0, 0, 4, 0, 0, 0xFF, 0},
                    {}},
        CommandCase{"image_header", [](CScannerDevice& d) { return d.ReadImageHeader(0x43, true, g_buffer); },
                    {0x28, 0, 0x01, 0, 0, 0x43, 0, 0, 0xF1, 0}, {}},
        CommandCase{"image",
                    [](CScannerDevice& d) {
                      DWORD n = 65536;
                      return d.ReadImage(2, true, g_buffer, &n);
                    },
                    {0x28, 0, 0x00, 0, 0, 0x42, 0x01, 0x00, 0x00, 0},
                    {}},
        CommandCase{"set_windows", [](CScannerDevice& d) { return d.SetWindows(g_windows, 2); },
                    {0x24, 0, 0, 0, 0, 0, 0, 0x01, 0x18, 0}, WindowsOnWire()},
        CommandCase{"scan",
                    [](CScannerDevice& d) {
                      const BYTE list[] = {0x00, 0x40, 0xFF};
                      return d.Scan(list, 3);
                    },
                    {0x1B, 0, 0, 0, 3, 0},
                    {0x00, 0x40, 0xFF}},
        CommandCase{"mode_select", [](CScannerDevice& d) { return d.ModeSelectControl(0x40); },
                    {0x15, 0x10, 0, 0, 9, 0}, {0, 0, 0, 0, 0x27, 3, 0, 0x40, 0}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(CommandSet, SideSettingsAreTurnedBigEndianInTheCallersBuffer) {
  DeviceFixture f(kUsbPort);
  ASSERT_TRUE(f.Open());
  PrepareSide();
  EXPECT_EQ(f.device().SendImprinterSettings(g_side), kDeviceGood);
  EXPECT_EQ(Bytes(g_side, g_side + 76), SideOnWire());
}

TEST(CommandSet, MultifeedWordsComeBackToHostOrder) {
  DeviceFixture f(kUsbPort);
  ASSERT_TRUE(f.Open());
  BuildMultifeedBlock(0x24, 0x0102, 0x30, g_multifeed);
  BYTE before[kMultifeedBlockSize];
  std::memcpy(before, g_multifeed, sizeof before);
  EXPECT_EQ(f.device().SendMultifeedSettings(g_multifeed), kDeviceGood);
  EXPECT_EQ(std::memcmp(before, g_multifeed, sizeof before), 0);
  // Sensor 0 off (bit 5 clear), sensor 1 on (bit 4), sensor 2 on (bit 3)? 0x24: bits 5 and 2.
  EXPECT_EQ(g_multifeed[5], 1);
  EXPECT_EQ(g_multifeed[12], 0);
  EXPECT_EQ(g_multifeed[0], 0x04);
}

TEST(CommandSet, MultifeedBlockHoldsEverySensorCountTheScannerCanAnnounce) {
  emulator::ScannerConfig c;
  c.multifeedSensors = 7;
  DeviceFixture f(kUsbPort, c);
  ASSERT_TRUE(f.Open());
  BYTE page[56];
  ASSERT_EQ(f.device().InquiryPageF1(page), kDeviceGood);
  BYTE block[kMultifeedBlockSize];
  BuildMultifeedBlock(0x38, 600, page[10], block);
  EXPECT_EQ(block[3], 7);
  EXPECT_EQ(f.device().SendMultifeedSettings(block), kDeviceGood);
  auto sent = f.Commands().back().dataOut;
  ASSERT_EQ(sent.size(), 5u + 7 * 7);
  // Sensors 3 to 6 carry no settings.
  for (size_t i = 5 + 7 * 3; i < sent.size(); ++i) EXPECT_EQ(sent[i], 0) << i;
}

TEST(CommandSet, PagesAreTurnedIntoHostOrder) {
  DeviceFixture f(kScsiPort);
  ASSERT_TRUE(f.Open());
  BYTE f1[56];
  ASSERT_EQ(f.device().InquiryPageF1(f1), kDeviceGood);
  DWORD width = 0, length = 0;
  std::memcpy(&width, f1 + 12, 4);
  std::memcpy(&length, f1 + 16, 4);
  EXPECT_EQ(width, 14700u);
  EXPECT_EQ(length, 48000u);
  BYTE d4[255];
  ASSERT_EQ(f.device().InquiryPageD4(d4), kDeviceGood);
  WORD v = 0;
  std::memcpy(&v, d4 + 34, 2);
  EXPECT_EQ(v, 600);
  BYTE pages[2] = {};
  DWORD capacity = 2;
  ASSERT_EQ(f.device().InquirySupportedPages(pages, &capacity), kDeviceGood);
  EXPECT_EQ(capacity, 4u);
  EXPECT_EQ(pages[1], 0xD0);
}

TEST(CommandSet, SupportedPagesStopAtWhatTheirBufferHolds) {
  // A page length byte of 255 claims more codes than the 255 bytes read can hold behind the head.
  emulator::ScannerConfig config;
  config.supportedPagesClaim = 255;
  DeviceFixture f(kUsbPort, config);
  ASSERT_TRUE(f.Open());
  BYTE pages[300];
  std::memset(pages, 0xEE, sizeof pages);
  DWORD capacity = sizeof pages;
  ASSERT_EQ(f.device().InquirySupportedPages(pages, &capacity), kDeviceGood);
  EXPECT_EQ(capacity, 251u);
  EXPECT_EQ(pages[1], 0xD0);
  EXPECT_EQ(pages[250], 0x00);
  for (size_t i = 251; i < sizeof pages; ++i) ASSERT_EQ(pages[i], 0xEE) << i;
  // A caller with less room gets what fits.
  std::memset(pages, 0xEE, sizeof pages);
  capacity = 3;
  ASSERT_EQ(f.device().InquirySupportedPages(pages, &capacity), kDeviceGood);
  EXPECT_EQ(capacity, 251u);
  EXPECT_EQ(pages[2], 0xD4);
  EXPECT_EQ(pages[3], 0xEE);
}

TEST(CommandSet, RequestSenseKeepsTheSenseAndConvertsTheInformation) {
  DeviceFixture f(kUsbPort);
  ASSERT_TRUE(f.Open());
  f.scanner().QueueCheckCondition(emulator::Sense::EndOfPage(0x01020304));
  EXPECT_EQ(f.device().TestUnitReady(), kDeviceCheckCondition);
  BYTE sense[18];
  ASSERT_EQ(f.device().RequestSense(sense), kDeviceGood);
  int32_t info = 0;
  std::memcpy(&info, sense + 3, 4);
  EXPECT_EQ(info, 0x01020304);
  EXPECT_EQ(f.device().KeptSense()[3], 0x01);  // the kept copy stays as the scanner sent it
  EXPECT_EQ(f.device().KeptSense()[2], 0x40);
}

TEST(CommandSet, StatusFlagsAddOneFlagOnly) {
  DeviceFixture f(kUsbPort);
  ASSERT_TRUE(f.Open());
  EXPECT_EQ(f.device().ReadStatusFlags(), 0x2000);  // paper in the feeder
  f.scanner().SetAttention(true);
  EXPECT_EQ(f.device().ReadStatusFlags(), 0x4000);  // both set: only 4000h
  f.scanner().QueueBusy(1000);
  EXPECT_EQ(f.device().ReadStatusFlags(), kDeviceBusy);
}

TEST(CommandSet, DeviceStringsAreConvertedFromTheAnsiCodePage) {
  emulator::ScannerConfig c;
  c.deviceStrings[0] = std::string("v\xE9rsion\x80");
  c.deviceStrings[1] = std::string(255, 'x');
  c.deviceStrings[2] = std::string("ab\0cd", 5);
  DeviceFixture f(kUsbPort, c);
  ASSERT_TRUE(f.Open());
  std::u16string s;
  ASSERT_EQ(f.device().ReadDeviceString(0, &s), kDeviceGood);
  EXPECT_EQ(s, u"v\u00e9rsion\u20ac");
  ASSERT_EQ(f.device().ReadDeviceString(1, &s), kDeviceGood);
  EXPECT_EQ(s.size(), 255u);
  ASSERT_EQ(f.device().ReadDeviceString(2, &s), kDeviceGood);
  EXPECT_EQ(s, u"ab");
  EXPECT_EQ(f.device().ReadDeviceString(9, &s), kDeviceCheckCondition);
  EXPECT_TRUE(s.empty());
}

struct ProfileCase {
  const char* name;
  uint32_t size;
  int side;
  DeviceResult result;
  int pieces;  // READ commands after the probe
};

class ProfileRead : public ::testing::TestWithParam<std::tuple<ProfileCase, bool>> {};

TEST_P(ProfileRead, LoopsUntilTheResidue) {
  const auto& [c, usb] = GetParam();
  emulator::ScannerConfig config;
  config.frontProfileSize = c.side == 0 ? c.size : 1000;
  config.backProfileSize = c.side == 1 ? c.size : 1000;
  DeviceFixture f(usb ? kUsbPort : kScsiPort, config);
  ASSERT_TRUE(f.Open());
  HGLOBAL block = nullptr;
  DWORD size = 0;
  EXPECT_EQ(f.device().ReadIccProfile(c.side, &block, &size), c.result);
  if (c.result == kDeviceGood) {
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(GlobalSize(block), std::max(size, kIccInitialBlockSize));
    auto* p = static_cast<BYTE*>(GlobalLock(block));
    EXPECT_EQ(p[0], static_cast<BYTE>(c.size >> 24));
    EXPECT_EQ(p[3], static_cast<BYTE>(c.size));
    GlobalUnlock(block);
    GlobalFree(block);
  } else {
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(size, 0u);
  }
  int reads = 0;
  for (const auto& r : f.Commands())
    if (r.cdb[0] == 0x28 && !(r.cdb[4] & 0x40)) ++reads;
  EXPECT_EQ(reads, c.pieces);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProfileRead,
    ::testing::Combine(::testing::Values(ProfileCase{"several_pieces", 20000, 0, kDeviceGood, 3},
                                         ProfileCase{"exactly_one_piece", 8184, 1, kDeviceGood, 1},
                                         ProfileCase{"larger_than_first_block", 60000, 0, kDeviceGood, 8},
                                         ProfileCase{"no_profile", 0, 0, kDeviceCheckCondition, 0},
                                         // 2050 full pieces and one of 16 bytes, or 17 past the cap.
                                         ProfileCase{"up_to_the_cap", kIccMaxProfileSize, 0, kDeviceGood, 2051},
                                         ProfileCase{"beyond_the_cap", kIccMaxProfileSize + 1, 1,
                                                     kDeviceTransportFailure, 2051}),
                       ::testing::Bool()),
    [](const auto& i) { return std::string(std::get<0>(i.param).name) + (std::get<1>(i.param) ? "_usb" : "_scsi"); });

TEST(CommandSet, ProfileResidueLargerThanThePieceIsClamped) {
  DeviceFixture f(kUsbPort);
  ASSERT_TRUE(f.Open());
  // The scanner claims a residue beyond the piece: nothing was read, the piece is too short.
  emulator::Fault f1;
  f1.kind = emulator::FaultKind::CheckCondition;
  f1.opcode = 0x28;
  f1.skip = 1;  // after the probe
  f1.sense = emulator::Sense::EndOfPage(100000);
  f.scanner().AddFault(f1);
  HGLOBAL block = nullptr;
  DWORD size = 0;
  EXPECT_EQ(f.device().ReadIccProfile(0, &block, &size), kDeviceTransportFailure);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(BytesBeforeResidue(8192, f.device().KeptSense()), 0u);
}

TEST(CommandSet, ImageHeaderFieldsAndPagesOverTheTransport) {
  DeviceFixture f(kUsbPort);
  ASSERT_TRUE(f.Open());
  PrepareWindows();
  ASSERT_EQ(f.device().ModeSelectControl(0x40), kDeviceGood);
  ASSERT_EQ(f.device().SetWindows(g_windows, 2), kDeviceGood);
  ASSERT_EQ(f.device().LoadObject(), kDeviceGood);
  const BYTE list[] = {0x00, 0x40};
  ASSERT_EQ(f.device().Scan(list, 2), kDeviceGood);
  for (BYTE window : {0x00, 0x40}) {
    DWORD total = 0;
    for (;;) {
      DWORD length = 65536;
      DeviceResult r = f.device().ReadImage(window, window & 0x40, g_buffer, &length);
      total += length;
      if (r == kDeviceCheckCondition) {
        BYTE sense[18];
        ASSERT_EQ(f.device().RequestSense(sense), kDeviceGood);
        EXPECT_TRUE(sense[2] & 0x40);
        break;
      }
      ASSERT_EQ(r, kDeviceGood);
    }
    EXPECT_EQ(total, 400u * 200);  // 2 by 1 inch of gray at 200 dpi
    BYTE header[241];
    ASSERT_EQ(f.device().ReadImageHeader(window & 0x3F, window & 0x40, header), kDeviceGood);
    EXPECT_EQ(std::memcmp(header, "QXNI", 4), 0);
    WORD pixels = 0, lines = 0, dpi = 0;
    std::memcpy(&pixels, header + 21, 2);
    std::memcpy(&lines, header + 23, 2);
    std::memcpy(&dpi, header + 29, 2);
    EXPECT_EQ(pixels, 400);
    EXPECT_EQ(lines, 200);
    EXPECT_EQ(dpi, 200);
    DWORD sheet = 0;
    std::memcpy(&sheet, header + 63, 4);
    EXPECT_EQ(sheet, 1u);
  }
}

TEST(CommandSet, NoBufferOrNoPortIsATransportFailure) {
  DeviceFixture f(kUsbPort);
  EXPECT_EQ(f.device().Inquiry(g_buffer), kDeviceTransportFailure);
  HGLOBAL h = nullptr;
  DWORD n = 0;
  EXPECT_EQ(f.device().ReadIccProfile(0, &h, &n), kDeviceTransportFailure);
  ASSERT_TRUE(f.Open());
  EXPECT_EQ(f.device().Inquiry(nullptr), kDeviceTransportFailure);
  EXPECT_EQ(f.device().ReadImageHeader(0, false, nullptr), kDeviceTransportFailure);
  EXPECT_TRUE(f.Commands().empty());
}

}  // namespace
