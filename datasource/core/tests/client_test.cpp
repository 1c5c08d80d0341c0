// The still-image client's wrappers against the scripted driver: the settings block it sends for
// a choice of windows, the status it makes of the scanner's sense, the texts of status codes, and
// the lock around each escape.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Escape/EscapeRecords.h"
#include "Pelmo4700DSApp.h"
#include "STIdevice.h"
#include "scripted_driver.h"
#include "win32/root.h"

namespace {

using quenta_test::Script;

class Client : public ::testing::Test {
 protected:
  Client() {
    Script() = {};
    quenta_test::InstallScriptedScanner();
    win32::RegisterModuleResources(GetModuleHandleA(nullptr), &QuentaResources());
    EXPECT_EQ(device_.Open(), S_OK);
  }
  ~Client() override {
    device_.Close();
    win32::RegisterModuleResources(GetModuleHandleA(nullptr), nullptr);
  }
  win32::ScopedSystemRoot root_;
  CSTIdevice device_;
};

TEST_F(Client, SettingsGoOutWithTheFirstWindowOfEachSideTakingPart) {
  // Four windows of a duplex scanner: 0 and 2 front, 1 and 3 back.
  std::vector<BYTE> table = quenta_test::SettingsBlock(4, 4);
  const BYTE ids[4] = {0x00, 0x40, 0x01, 0x41};
  for (int i = 0; i < 4; ++i) table[678 + 136 * i] = ids[i];
  struct Case {
    std::vector<BYTE> enabled;
    std::vector<BYTE> sent;  // ids of the windows sent, in order
  };
  const Case cases[] = {
      {{0, 0, 1, 1}, {0x00, 0x40, 0x01, 0x41}},
      {{0, 0, 1, 0}, {0x00, 0x01}},
      {{0, 0, 0, 1}, {0x40, 0x41}},
      {{1, 1, 0, 0}, {0x00, 0x40}},
      {{0, 0, 0, 0}, {}},
  };
  Script().replies[Escape::SetScannerSettings] = {S_OK, {}, 0};
  for (const Case& c : cases) {
    ASSERT_EQ(device_.SetScannerSettings(table.data(), c.enabled.data()), S_OK);
    const std::vector<BYTE>& sent = Script().lastInput[Escape::SetScannerSettings];
    ASSERT_EQ(sent.size(), 678 + 136 * c.sent.size());
    EXPECT_EQ(sent[677], c.sent.size());
    for (size_t i = 0; i < c.sent.size(); ++i) EXPECT_EQ(sent[678 + 136 * i], c.sent[i]) << i;
  }
  // The driver's answer while its scan runs is passed on as it is.
  Script().replies[Escape::SetScannerSettings] = {Escape::kSessionActive, {}, 0};
  const BYTE all[4] = {1, 1, 1, 1};
  EXPECT_EQ(device_.SetScannerSettings(table.data(), all), Escape::kSessionActive);
}

TEST_F(Client, StatusComesFromTheSenseAndKeepsTheDriversFlags) {
  struct Case {
    HRESULT hr;
    BYTE key, asc, ascq;
    DWORD flags;
    DWORD status;
    const char* text;
  };
  const Case cases[] = {
      {S_OK, 0x03, 0xD0, 0x05, 0x1000, 0x1008, "Job Separator"},
      {S_OK, 0x03, 0xD0, 0x01, 0x0000, 4, "Paper Jam"},
      {S_OK, 0x0E, 0x77, 0x77, 0x0000, 17, "Unknown Error"},
      {S_OK, 0x00, 0x00, 0x00, 0x4000, 0x4000, "No Sense (No error pending)"},
      {MAKE_HRESULT_VALUE(0x80210006u), 0, 0, 0, 0, 1, "Scanner Busy"},
      {MAKE_HRESULT_VALUE(0x80210005u), 0, 0, 0, 0, 0x8001, "No Communication With Device"},
      {MAKE_HRESULT_VALUE(0x8021000Au), 0, 0, 0, 0, 0x8001, "No Communication With Device"},
      {E_FAIL, 0, 0, 0, 0, 0, "No Sense (No error pending)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<BYTE> reply(13, 0);
    reply[0] = 13;
    Escape::Store<uint32_t>(reply.data() + 2, 0x33 | c.flags);  // the driver's own code is not used
    reply[6] = c.key;
    reply[7] = c.asc;
    reply[8] = c.ascq;
    Script().replies[Escape::GetScannerStatus] = {c.hr, reply, -1};
    DWORD status = 0xFFFFFFFF;
    std::string text;
    EXPECT_EQ(device_.GetScannerStatus(2, &status, &text), c.hr);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(text, c.text);
    const std::vector<BYTE>& param = Script().lastInput[Escape::GetScannerStatus];
    ASSERT_EQ(param.size(), 3u);
    EXPECT_EQ(param[0], 3);
    EXPECT_EQ(param[2], 2);
  }
  EXPECT_EQ(device_.GetStatusText(0x2B), "Invalid Parameter");
  EXPECT_EQ(device_.GetStatusText(100), "Unknown Error");
  EXPECT_EQ(device_.GetStatusText(48), "Unknown Error");
  EXPECT_EQ(device_.GetStatusText(0x8003), "TWAIN driver generated an exception.");
}

TEST_F(Client, EachEscapeTakesTheLockUnlessTheClientHoldsIt) {
  Script().replies[Escape::Scan] = {S_OK, {}, 0};
  ASSERT_EQ(device_.Scan(0), S_OK);
  EXPECT_EQ(Script().locks, 1);
  EXPECT_EQ(Script().unlocks, 1);
  EXPECT_EQ(device_.GetLockState(), 1);

  ASSERT_EQ(device_.Lock(), S_OK);
  EXPECT_EQ(device_.GetLockState(), 2);
  ASSERT_EQ(device_.Scan(4), S_OK);
  EXPECT_EQ(Script().locks, 2);
  EXPECT_EQ(Script().unlocks, 1) << "the held lock stays";
  EXPECT_EQ(Script().lastInput[Escape::Scan][2], 4);
  ASSERT_EQ(device_.UnLock(), S_OK);

  // A lock held elsewhere fails the escape before it is sent.
  Script().lockResult = MAKE_HRESULT_VALUE(0x80070021u);
  const size_t sent = Script().codes.size();
  EXPECT_EQ(device_.Scan(0), MAKE_HRESULT_VALUE(0x80070021u));
  EXPECT_EQ(Script().codes.size(), sent);

  // Without a device every wrapper fails and the header flag is cleared.
  device_.Close();
  BYTE header[241] = {};
  BOOL valid = TRUE;
  EXPECT_EQ(device_.GetImageHeader(header, &valid), E_FAIL);
  EXPECT_FALSE(valid);
  EXPECT_EQ(device_.Lock(), E_FAIL);
}

TEST_F(Client, ImageHeaderIsValidOnlyWithItsSignature) {
  std::vector<BYTE> header(241, 0);
  Script().replies[Escape::GetImageHeader] = {S_OK, header, -1};
  BYTE buffer[241] = {};
  BOOL valid = TRUE;
  EXPECT_EQ(device_.GetImageHeader(buffer, &valid), S_OK);
  EXPECT_FALSE(valid);
  std::memcpy(header.data(), "QXNI", 4);
  Script().replies[Escape::GetImageHeader] = {S_OK, header, -1};
  EXPECT_EQ(device_.GetImageHeader(buffer, &valid), S_OK);
  EXPECT_TRUE(valid);
  EXPECT_EQ(Script().outSizes.back(), 241u);

  // An image read writes back what the driver delivered.
  Script().replies[Escape::GetImage] = {S_OK, std::vector<BYTE>(100, 7), -1};
  BYTE image[64] = {};
  DWORD count = sizeof image;
  EXPECT_EQ(device_.GetImage(0x40, image, &count), S_OK);
  EXPECT_EQ(count, 64u);
  EXPECT_EQ(Script().lastInput[Escape::GetImage][2], 0x40);
}

}  // namespace
