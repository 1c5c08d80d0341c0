// The escape dispatcher: size rules per code, the raw command, caps, settings with the
// compression rule, the status record for every row of the status table, and the profiles.
#include <cstdio>
#include <cstring>

#include "DriverStrings.h"
#include "EscapeDispatcher.h"
#include "Escape/ScannerStatusTable.h"
#include "device_fixture.h"
#include "win32/errors.h"
#include "win32/memory.h"

namespace {

using Bytes = std::vector<uint8_t>;
const HMODULE kModule = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7A5000));

class FakeHandler : public IEscapeHandler {
 public:
  FakeHandler() { std::memset(&header, 0, sizeof header); }
  ~FakeHandler() override {
    if (identity.frontProfile) GlobalFree(identity.frontProfile);
  }
  const ScannerIdentity& Identity() const override { return identity; }
  bool SessionActive() const override { return active; }
  HRESULT StartScan() override {
    calls.push_back("start");
    return scanResult;
  }
  HRESULT StopScan(BYTE mode) override {
    calls.push_back("stop " + std::to_string(mode));
    return S_OK;
  }
  HRESULT GetImage(BYTE window, BYTE* buffer, DWORD* size) override {
    calls.push_back("image " + std::to_string(window) + " " + std::to_string(*size));
    *size = std::min<DWORD>(*size, 10);
    std::memset(buffer, 0xAB, *size);
    return S_OK;
  }
  const Escape::ImageHeaderBlock& ImageHeader() const override { return header; }

  ScannerIdentity identity;
  bool active = false;
  HRESULT scanResult = S_OK;
  Escape::ImageHeaderBlock header;
  std::vector<std::string> calls;
};

class EscapeTest : public ::testing::Test {
 protected:
  EscapeTest() : fixture_(kUsbPort) { win32::RegisterModuleResources(kModule, &DriverResources()); }
  ~EscapeTest() override { win32::RegisterModuleResources(kModule, nullptr); }
  void Lock() { ASSERT_TRUE(fixture_.Open()); }
  HRESULT Call(DWORD code, const Bytes& in, Bytes& out, DWORD* actual) {
    return dispatcher_.Escape(code, in.empty() ? nullptr : in.data(), static_cast<DWORD>(in.size()),
                              out.empty() ? nullptr : out.data(), static_cast<DWORD>(out.size()), actual);
  }
  Bytes Param(BYTE p) { return {0, 0, p}; }
  // The status record (escape 8, kind 0) after a check condition with this sense.
  Bytes StatusAfterSense(BYTE key, BYTE asc, BYTE ascq, DWORD* actual) {
    BYTE sense[18] = {0x70, 0, key, 0, 0, 0, 0, 10, 0, 0, 0, 0, asc, ascq};
    fixture_.device().SetKeptSense(sense);
    fixture_.device().SetLastResult(2);
    Bytes out(11 + 128, 0xEE);
    EXPECT_EQ(Call(8, Param(0), out, actual), S_OK);
    return out;
  }

  DeviceFixture fixture_;
  CScannerSettings settings_;
  FakeHandler handler_;
  CEscapeDispatcher dispatcher_{fixture_.device(), settings_, handler_, kModule};
};

struct SizeCase {
  const char* name;
  DWORD code;
  DWORD inSize;
  DWORD outSize;
  bool locked;
  bool active;
  HRESULT result;
  DWORD actual;
};

class EscapeSizes : public EscapeTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(EscapeSizes, FollowTheRules) {
  const SizeCase& c = GetParam();
  if (c.locked) Lock();
  handler_.active = c.active;
  Bytes in(c.inSize, 0), out(c.outSize, 0xEE);
  if (c.code == 4 && c.inSize >= 678) {
    // A settings block with one bilevel window.
    Bytes block(settings_.Data(), settings_.Data() + settings_.Size());
    block.resize(c.inSize, 0);
    in = block;
  }
  if (c.code == 1 && c.inSize >= 32) in[20] = 6;  // a TEST UNIT READY
  DWORD actual = 12345;
  EXPECT_EQ(Call(c.code, in, out, &actual), c.result);
  EXPECT_EQ(actual, c.actual);
}

constexpr HRESULT kActive = 776;

INSTANTIATE_TEST_SUITE_P(
    Table, EscapeSizes,
    ::testing::Values(
        SizeCase{"unlocked_caps", 2, 0, 1000, false, false, E_FAIL, 0},
        SizeCase{"unlocked_status", 8, 3, 100, false, false, E_FAIL, 0},
        SizeCase{"code_0", 0, 3, 100, true, false, E_FAIL, 0},
        SizeCase{"code_10", 10, 3, 100, true, false, E_FAIL, 0},
        SizeCase{"raw_short_head", 1, 31, 16, true, false, E_INVALIDARG, 0},
        SizeCase{"raw_read_short_output", 1, 32, 15, true, false, E_INVALIDARG, 0},
        SizeCase{"raw_read", 1, 32, 16, true, false, S_OK, 16},
        SizeCase{"caps_short", 2, 0, 380, true, false, E_INVALIDARG, 0},
        SizeCase{"caps_fixed_part", 2, 0, 381, true, false, S_OK, 379},
        SizeCase{"settings_short", 3, 0, 813, true, false, E_INVALIDARG, 0},
        SizeCase{"settings", 3, 0, 814, true, false, S_OK, 814},
        SizeCase{"set_settings_short", 4, 813, 0, true, false, E_INVALIDARG, 0},
        SizeCase{"set_settings", 4, 814, 0, true, false, S_OK, 0},
        SizeCase{"set_settings_in_session", 4, 814, 0, true, true, kActive, 0},
        SizeCase{"scan_short", 5, 2, 0, true, false, E_INVALIDARG, 0},
        SizeCase{"scan", 5, 3, 0, true, false, S_OK, 0},
        SizeCase{"image_no_output", 6, 3, 0, true, false, E_INVALIDARG, 0},
        SizeCase{"image", 6, 3, 64, true, false, S_OK, 10},
        SizeCase{"header_short", 7, 0, 240, true, false, E_INVALIDARG, 0},
        SizeCase{"header", 7, 0, 241, true, false, S_OK, 241},
        SizeCase{"status_short_output", 8, 3, 12, true, false, E_INVALIDARG, 0},
        SizeCase{"status_short_input", 8, 2, 13, true, false, E_INVALIDARG, 0},
        SizeCase{"status_no_room_for_message", 8, 3, 13, true, false, S_OK, 11},
        SizeCase{"icc_short", 9, 3, 6, true, false, E_INVALIDARG, 0},
        SizeCase{"icc_none", 9, 3, 7, true, false, S_OK, 7}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(EscapeTest, SetSettingsDuringASessionIs776EvenWhenTooShortForItsWindows) {
  Lock();
  handler_.active = true;
  Bytes in(814, 0);
  in[677] = 5;  // five windows would need 1358 bytes
  Bytes out;
  EXPECT_EQ(Call(4, in, out, nullptr), kActive);
  handler_.active = false;
  EXPECT_EQ(Call(4, in, out, nullptr), E_INVALIDARG);
}

TEST_F(EscapeTest, RawCommandReadGivesTheDataAfterAWholeReply) {
  Lock();
  Bytes in(32, 0);
  in[2] = 0;  // read
  const BYTE cdb[6] = {0x12, 0, 0, 0, 0x60, 0};
  std::memcpy(&in[8], cdb, 6);
  in[20] = 6;
  in[28] = 96;
  Bytes out(16 + 96 + 4, 0xEE);
  DWORD actual = 0;
  ASSERT_EQ(Call(1, in, out, &actual), S_OK);
  EXPECT_EQ(actual, 16u + 96);
  Bytes head(out.begin(), out.begin() + 16);
  EXPECT_EQ(head, Bytes(16, 0));  // result 0, nothing stale
  EXPECT_EQ(std::string(out.begin() + 16 + 8, out.begin() + 16 + 16), "PELMO   ");
  EXPECT_EQ(fixture_.Commands().size(), 1u);
}

TEST_F(EscapeTest, RawCommandWriteReportsSeventeenWithinTheOutput) {
  Lock();
  Bytes in(32 + 9, 0);
  in[2] = 1;  // write
  const BYTE cdb[6] = {0x15, 0x10, 0, 0, 9, 0};
  std::memcpy(&in[8], cdb, 6);
  in[20] = 6;
  in[24] = 0xE8;  // 1000 ms
  in[25] = 0x03;
  in[28] = 9;
  const BYTE page[9] = {0, 0, 0, 0, 0x27, 3, 0, 0x20, 0};
  std::memcpy(&in[32], page, 9);
  for (DWORD size : {17u, 64u, 16u, 0u}) {
    Bytes out(size, 0xEE);
    DWORD actual = 0;
    ASSERT_EQ(Call(1, in, out, &actual), S_OK) << size;
    EXPECT_EQ(actual, size == 0 ? 0u : size == 16 ? 16u : 17u);
    if (size) {
      EXPECT_EQ(Bytes(out.begin(), out.begin() + 16), Bytes(16, 0));
    }
  }
  EXPECT_EQ(fixture_.Commands().back().dataOut, Bytes(page, page + 9));
  // A short reply buffer, or data beyond the input, is refused.
  Bytes small(8);
  EXPECT_EQ(Call(1, in, small, nullptr), E_INVALIDARG);
  in[28] = 10;
  Bytes out(17);
  EXPECT_EQ(Call(1, in, out, nullptr), E_INVALIDARG);
}

TEST_F(EscapeTest, RawCommandRefusesACdbLongerThanItsField) {
  Lock();
  for (bool usb : {true, false}) {
    SCOPED_TRACE(usb);
    Bytes in(32, 0);
    in[8] = 0x12;
    in[20] = 13;  // would reach into the length field
    Bytes out(64);
    EXPECT_EQ(Call(1, in, out, nullptr), E_INVALIDARG);
    in[20] = 16;
    EXPECT_EQ(Call(1, in, out, nullptr), E_INVALIDARG);
  }
  EXPECT_TRUE(fixture_.Commands().empty());
}

TEST_F(EscapeTest, RawCommandKeepsBusyAndCheckAsResultsAndFailsOnTransport) {
  Lock();
  Bytes in(32, 0);
  in[2] = 1;
  in[20] = 6;  // TEST UNIT READY
  Bytes out(17);
  DWORD actual = 0;
  fixture_.scanner().QueueBusy(2);
  ASSERT_EQ(Call(1, in, out, &actual), S_OK);
  EXPECT_EQ(Escape::Load<int32_t>(&out[8]), 8);  // sent once, no retry
  EXPECT_EQ(fixture_.Commands().size(), 1u);
  EXPECT_EQ(fixture_.device().LastResult(), 8);
  fixture_.scanner().ClearFaults();
  fixture_.scanner().QueueCheckCondition(emulator::sense::PaperJam());
  ASSERT_EQ(Call(1, in, out, &actual), S_OK);
  EXPECT_EQ(Escape::Load<int32_t>(&out[8]), 2);
  fixture_.scanner().Disconnect();
  EXPECT_EQ(Call(1, in, out, &actual), E_FAIL);
}

void FillIdentity(ScannerIdentity& id) {
  for (int i = 0; i < 64; ++i) id.pageD0[i] = static_cast<BYTE>(i);
  for (int i = 0; i < 56; ++i) id.pageF1[i] = static_cast<BYTE>(0x40 + i);
  for (int i = 0; i < 255; ++i) id.pageD4[i] = static_cast<BYTE>(0x80 + i);
  const char16_t* strings[9] = {u"PELMO", u"4700", u"1.02", u"2.14", u"QLT", u"SN1", u"A4", u"IMP", u"MF"};
  for (int i = 0; i < 9; ++i) id.strings[i] = strings[i];
}

TEST_F(EscapeTest, CapsGoldenBytesAndStringsThatFit) {
  Lock();
  FillIdentity(handler_.identity);
  // Strings need (6+5+5+5+4+4+3+4+3) characters = 39, 78 bytes.
  Bytes out(379 + 78 + 10, 0xEE);
  DWORD actual = 0;
  ASSERT_EQ(Call(2, {}, out, &actual), S_OK);
  EXPECT_EQ(actual, 379u + 78);
  EXPECT_EQ(Escape::Load<uint16_t>(&out[0]), 381);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[65], 63);
  EXPECT_EQ(out[66], 0x40);
  EXPECT_EQ(out[122], 0x80);
  EXPECT_EQ(out[376], static_cast<BYTE>(0x80 + 254));
  EXPECT_EQ(Escape::Load<uint16_t>(&out[377]), 78);
  EXPECT_EQ(out[379], 'P');
  EXPECT_EQ(out[380], 0);
  EXPECT_EQ(out[379 + 78], 0xEE);  // nothing written past the strings
  // Room for the first two strings and a part of the third: only two are copied.
  Bytes part(379 + 2 * 11 + 4, 0xEE);
  ASSERT_EQ(Call(2, {}, part, &actual), S_OK);
  EXPECT_EQ(actual, 379u + 22);
  EXPECT_EQ(Escape::Load<uint16_t>(&part[377]), 78);
  // Exactly 381 bytes: no string, size 379, the count still covers all nine.
  Bytes fixed(381, 0xEE);
  ASSERT_EQ(Call(2, {}, fixed, &actual), S_OK);
  EXPECT_EQ(actual, 379u);
  EXPECT_EQ(Escape::Load<uint16_t>(&fixed[377]), 78);
  EXPECT_EQ(fixed[379], 0xEE);
}

TEST_F(EscapeTest, CapsOfAnUnidentifiedInterfaceAreZeroAndEmpty) {
  Lock();
  Bytes out(400, 0xEE);
  DWORD actual = 0;
  ASSERT_EQ(Call(2, {}, out, &actual), S_OK);
  EXPECT_EQ(actual, 379u + 18);
  EXPECT_EQ(Bytes(out.begin() + 2, out.begin() + 377), Bytes(375, 0));
  EXPECT_EQ(Escape::Load<uint16_t>(&out[377]), 18);
  EXPECT_EQ(Bytes(out.begin() + 379, out.begin() + 397), Bytes(18, 0));
}

TEST_F(EscapeTest, DefaultSettingsGoldenBytes) {
  Lock();
  Bytes out(814, 0xEE);
  DWORD actual = 0;
  ASSERT_EQ(Call(3, {}, out, &actual), S_OK);
  ASSERT_EQ(actual, 814u);
  Bytes expected(814, 0);
  expected[2] = 1;  // sheet count 1
  expected[6] = 1;
  expected[8] = expected[9] = expected[10] = expected[11] = 1;
  expected[82] = 4;
  expected[84] = expected[85] = expected[86] = expected[87] = 1;
  expected[677] = 1;
  BYTE* w = &expected[678];
  w[2] = 100;
  w[4] = 100;
  w[14] = 0xC0;  // 10176
  w[15] = 0x27;
  w[18] = 0x90;  // 13200
  w[19] = 0x33;
  w[22] = 0x80;
  w[24] = 0x80;
  w[26] = 1;
  w[29] = 0x80;
  std::memcpy(w + 40, "QXNW", 4);
  w[65] = 0x80;
  w[66] = 0x80;
  w[71] = w[72] = w[73] = w[74] = 0x80;
  w[104] = 100;
  w[106] = 100;
  EXPECT_EQ(out, expected);
  ASSERT_EQ(settings_.DoneCount(), 1u);
  EXPECT_EQ(settings_.DoneTable()[0], 0);
}

TEST_F(EscapeTest, SettingsOfThreeWindowsIntoASmallOutputGiveTheHead) {
  Lock();
  Bytes block(Escape::SettingsBlockSize(3), 0);
  block[677] = 3;
  for (int i = 0; i < 3; ++i) block[678 + 136 * i] = static_cast<BYTE>(i);
  Bytes none;
  ASSERT_EQ(Call(4, block, none, nullptr), S_OK);
  ASSERT_EQ(settings_.DoneCount(), 3u);
  EXPECT_EQ(settings_.DoneTable()[2], 2);
  Bytes out(814, 0xEE);
  DWORD actual = 0;
  ASSERT_EQ(Call(3, {}, out, &actual), S_OK);
  EXPECT_EQ(actual, 678u);
  EXPECT_EQ(out[677], 3);
  EXPECT_EQ(out[678], 0xEE);
}

struct RuleCase {
  BYTE given;
  BYTE composition;
  WORD dpi;
  HRESULT result;
  BYTE sent;
  BYTE argument;
};

class CompressionRule : public EscapeTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(CompressionRule, DecidesWhatTheScannerGets) {
  const RuleCase& c = GetParam();
  Lock();
  Bytes block(settings_.Data(), settings_.Data() + settings_.Size());
  BYTE* w = &block[678];
  w[25] = c.composition;
  Escape::Store<uint16_t>(w + 2, c.dpi);
  w[32] = c.given;
  w[33] = 0;
  Bytes none;
  ASSERT_EQ(Call(4, block, none, nullptr), c.result);
  if (c.result != S_OK) {
    EXPECT_EQ(settings_.Window(0).composition, 0);  // the old block stays
    return;
  }
  EXPECT_EQ(settings_.Window(0).compression, c.sent);
  EXPECT_EQ(settings_.Window(0).requestedCompression, c.given);
  EXPECT_EQ(settings_.Window(0).compressionArgument, c.argument);
  Bytes out(814);
  ASSERT_EQ(Call(3, {}, out, nullptr), S_OK);
  EXPECT_EQ(out[678 + 32], c.given);  // the client reads back what it asked for
}

INSTANTIATE_TEST_SUITE_P(Table, CompressionRule,
                         ::testing::Values(RuleCase{0x03, 0, 300, S_OK, 0x00, 0}, RuleCase{0x03, 2, 300, E_INVALIDARG, 0, 0},
                                           RuleCase{0x03, 5, 300, E_INVALIDARG, 0, 0},
                                           RuleCase{0x81, 0, 300, S_OK, 0x00, 0}, RuleCase{0x82, 0, 600, S_OK, 0x00, 0},
                                           RuleCase{0x81, 2, 300, S_OK, 0x81, 0}, RuleCase{0x82, 5, 600, S_OK, 0x82, 0},
                                           RuleCase{0x00, 0, 300, S_OK, 0x00, 0}, RuleCase{0x00, 2, 400, S_OK, 0x81, 7},
                                           RuleCase{0x00, 5, 401, S_OK, 0x82, 7}, RuleCase{0x00, 2, 600, S_OK, 0x82, 7},
                                           RuleCase{0x05, 5, 300, S_OK, 0x05, 0}),
                         [](const auto& i) {
                           char name[48];
                           std::snprintf(name, sizeof name, "asked%02X_composition%u_%udpi", i.param.given,
                                         i.param.composition, i.param.dpi);
                           return std::string(name);
                         });

TEST_F(EscapeTest, SetSettingsOutOfMemoryKeepsTheOldBlock) {
  Lock();
  Bytes block(settings_.Data(), settings_.Data() + settings_.Size());
  block[678 + 25] = 2;
  win32::FailNextAllocations(1);
  Bytes none;
  EXPECT_EQ(Call(4, block, none, nullptr), E_OUTOFMEMORY);
  EXPECT_EQ(settings_.Window(0).composition, 0);
}

struct StatusExpectation {
  int32_t status;
  std::u16string message;
};

StatusExpectation ExpectedFor(int32_t code) {
  uint32_t id = Escape::ScannerStatusMessageId(code);
  for (const auto& t : Escape::ScannerStatusEnglishTexts)
    if (t.id == id) return {code, t.text};
  return {code, u""};
}

TEST_F(EscapeTest, StatusRecordForEveryRowOfTheTable) {
  Lock();
  for (const auto& row : Escape::ScannerStatusTable) {
    if (row.code == -1) break;
    SCOPED_TRACE(row.messageId);
    DWORD actual = 0;
    const Bytes out = StatusAfterSense(row.senseKey, row.asc, row.ascq, &actual);
    // Rows with key FFh never match a four-bit key; repeated sense rows give the first code.
    int32_t code = row.senseKey == 0xFF ? 17 : Escape::LookupScannerStatus(row.senseKey, row.asc, row.ascq);
    if (row.senseKey != 0xFF) {
      EXPECT_EQ(code, row.code);
    }
    StatusExpectation e = ExpectedFor(code);
    EXPECT_EQ(Escape::Load<uint16_t>(&out[0]), 13);
    EXPECT_EQ(Escape::Load<int32_t>(&out[2]), code);
    EXPECT_EQ(out[6], row.senseKey & 0x0F);
    EXPECT_EQ(out[7], row.asc);
    EXPECT_EQ(out[8], row.ascq);
    ASSERT_EQ(Escape::Load<uint16_t>(&out[9]), (e.message.size() + 1) * 2);
    EXPECT_EQ(actual, 11 + (e.message.size() + 1) * 2);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(&out[11]), e.message.size()), e.message);
  }
}

// Rows written out with their codes and texts as the scanner's documentation gives them, so that
// a slip in the shared table (a code, a sense byte, a message) shows here.
TEST_F(EscapeTest, StatusRecordsOfNamedRows) {
  Lock();
  struct Row {
    BYTE key, asc, ascq;
    int32_t code;
    std::u16string message;
  };
  const Row rows[] = {
      {0x00, 0x00, 0x00, 0, u"No Sense (No error pending)"},
      {0x03, 0xD0, 0x01, 4, u"Paper Jam"},
      {0x03, 0xD0, 0x03, 6, u"Scanner Out of Paper"},
      {0x03, 0xD0, 0x06, 9, u"End of Job"},
      {0x04, 0xD0, 0x0B, 30, u"Optics Failure"},
      {0x05, 0x24, 0x00, 42, u"Invalid Setup (Not Capable of SelectedOperation)"},
      {0x05, 0xD0, 0x04, 43, u"Invalid Parameter"},
      {0x06, 0xD0, 0x01, 52, u"Power Reset"},
      {0x0B, 0xD0, 0x02, 55, u"Scan Aborted"},
      {0x07, 0x99, 0x99, 17, u"Unknown Error"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    DWORD actual = 0;
    const Bytes out = StatusAfterSense(row.key, row.asc, row.ascq, &actual);
    EXPECT_EQ(Escape::Load<int32_t>(&out[2]), row.code);
    EXPECT_EQ(out[6], row.key);
    EXPECT_EQ(out[7], row.asc);
    EXPECT_EQ(out[8], row.ascq);
    ASSERT_EQ(Escape::Load<uint16_t>(&out[9]), (row.message.size() + 1) * 2);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(&out[11]), row.message.size()), row.message);
    EXPECT_EQ(Escape::Load<uint16_t>(&out[11 + row.message.size() * 2]), 0) << "the text ends with its terminator";
  }
}

TEST_F(EscapeTest, StatusTableShape) {
  EXPECT_EQ(Escape::LookupScannerStatus(0x05, 0xD0, 0x04), 43);
  EXPECT_EQ(Escape::LookupScannerStatus(0x06, 0xD0, 0x01), 52);
  EXPECT_EQ(Escape::LookupScannerStatus(0x03, 0xD0, 0x02), 5);
  EXPECT_EQ(Escape::LookupScannerStatus(0x03, 0x99, 0x99), 17);
  EXPECT_EQ(Escape::ScannerStatusMessageId(52), 352u);
  EXPECT_EQ(Escape::ScannerStatusMessageId(48), 317u);  // not in the table
  EXPECT_EQ(Escape::ScannerStatusMessageId(0x8002), 357u);
}

TEST_F(EscapeTest, StatusKindsAndFlags) {
  Lock();
  Bytes out(11 + 128, 0xEE);
  DWORD actual = 0;
  // Kind 0 after a busy command: status 1, "Scanner Busy".
  fixture_.scanner().QueueBusy(5000);
  EXPECT_EQ(fixture_.device().TestUnitReady(), kDeviceBusy);
  ASSERT_EQ(Call(8, Param(0), out, &actual), S_OK);
  EXPECT_EQ(Escape::Load<int32_t>(&out[2]), 1);
  EXPECT_EQ(Bytes(out.begin() + 6, out.begin() + 9), Bytes(3, 0));
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(&out[11]), 12), u"Scanner Busy");
  fixture_.scanner().ClearFaults();
  // Kind 1 asks the scanner: a jam it reports now.
  fixture_.scanner().QueueCheckCondition(emulator::sense::PaperJam());
  EXPECT_EQ(fixture_.device().TestUnitReady(), kDeviceCheckCondition);
  fixture_.device().SetLastResult(kDeviceCheckCondition | 0x1000);
  ASSERT_EQ(Call(8, Param(1), out, &actual), S_OK);
  EXPECT_EQ(Escape::Load<int32_t>(&out[2]), 0x1000 | 4);  // the end-of-page bit is kept
  EXPECT_EQ(out[6], 3);
  // Kind 2 adds the status flags of READ data type A4h: paper in the feeder.
  ASSERT_EQ(Call(8, Param(2), out, &actual), S_OK);
  EXPECT_EQ(Escape::Load<int32_t>(&out[2]), 0x2000);
  // Unknown sense: 17, "Unknown Error".
  BYTE sense[18] = {0x70, 0, 0x04, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x99, 0x01};
  fixture_.device().SetKeptSense(sense);
  fixture_.device().SetLastResult(2);
  ASSERT_EQ(Call(8, Param(0), out, &actual), S_OK);
  EXPECT_EQ(Escape::Load<int32_t>(&out[2]), 17);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(&out[11]), 13), u"Unknown Error");
  // A transport failure carries FF00h in the high byte.
  fixture_.device().SetLastResult(kDeviceTransportFailure);
  ASSERT_EQ(Call(8, Param(0), out, &actual), S_OK);
  EXPECT_EQ(Escape::Load<int32_t>(&out[2]), 0xFF00 | 17);
}

TEST_F(EscapeTest, StatusMessageEmptyWithoutAStringTable) {
  Lock();
  win32::RegisterModuleResources(kModule, nullptr);
  Bytes out(64, 0xEE);
  DWORD actual = 0;
  ASSERT_EQ(Call(8, Param(0), out, &actual), S_OK);
  EXPECT_EQ(Escape::Load<uint16_t>(&out[9]), 2);
  EXPECT_EQ(actual, 13u);
}

TEST_F(EscapeTest, IccProfileHeadThenProfileWhenItFits) {
  Lock();
  handler_.identity.frontProfile = GlobalAlloc(GMEM_MOVEABLE, 100);
  handler_.identity.frontProfileSize = 100;
  auto* p = static_cast<BYTE*>(GlobalLock(handler_.identity.frontProfile));
  for (int i = 0; i < 100; ++i) p[i] = static_cast<BYTE>(i);
  GlobalUnlock(handler_.identity.frontProfile);
  Bytes out(107, 0xEE);
  DWORD actual = 0;
  ASSERT_EQ(Call(9, Param(0), out, &actual), S_OK);
  EXPECT_EQ(actual, 107u);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 7), (Bytes{8, 0, 0, 100, 0, 0, 0}));
  EXPECT_EQ(out[106], 99);
  // One byte short: the head alone, to learn the size.
  Bytes shorter(106, 0xEE);
  ASSERT_EQ(Call(9, Param(0), shorter, &actual), S_OK);
  EXPECT_EQ(actual, 7u);
  EXPECT_EQ(shorter[7], 0xEE);
  // The back side of a simplex scanner: size 0.
  ASSERT_EQ(Call(9, Param(1), out, &actual), S_OK);
  EXPECT_EQ(actual, 7u);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 7), (Bytes{8, 0, 1, 0, 0, 0, 0}));
}

TEST_F(EscapeTest, ScanImageAndHeaderGoToTheHandler) {
  Lock();
  Bytes none, out(64);
  DWORD actual = 0;
  EXPECT_EQ(Call(5, Param(0), none, nullptr), S_OK);
  EXPECT_EQ(Call(5, Param(4), none, nullptr), S_OK);
  ASSERT_EQ(Call(6, Param(0x41), out, &actual), S_OK);
  EXPECT_EQ(actual, 10u);
  EXPECT_EQ(out[9], 0xAB);
  EXPECT_EQ(handler_.calls, (std::vector<std::string>{"start", "stop 4", "image 65 64"}));
  handler_.scanResult = kActive;
  EXPECT_EQ(Call(5, Param(0), none, nullptr), kActive);
  std::memcpy(handler_.header.signature, "QXNI", 4);
  handler_.header.pixelsPerLine = 0x1234;
  Bytes header(241);
  ASSERT_EQ(Call(7, {}, header, &actual), S_OK);
  EXPECT_EQ(std::string(header.begin(), header.begin() + 4), "QXNI");
  EXPECT_EQ(header[21], 0x34);
  EXPECT_EQ(header[22], 0x12);
}

}  // namespace
