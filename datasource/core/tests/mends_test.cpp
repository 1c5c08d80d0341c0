// The still-image client and the open against a driver that lies: strings that run to the end of
// the capability block, a settings block that claims more windows than it holds, colour profile
// sizes beyond reason.
#include <gtest/gtest.h>

#include <memory>

#include "DataSource/CorvaneDataSource.h"
#include "Escape/EscapeRecords.h"
#include "Pelmo4700DSApp.h"
#include "Pelmo4700DataSource.h"
#include "scripted_driver.h"
#include "win32/root.h"

namespace {

using quenta_test::CapsBlock;
using quenta_test::CapsStrings;
using quenta_test::IccBlock;
using quenta_test::Script;
using quenta_test::SettingsBlock;

class LyingDriver : public ::testing::Test {
 protected:
  LyingDriver() {
    Script() = {};
    quenta_test::InstallScriptedScanner();
    Script().replies[Escape::GetScannerCaps] = {S_OK, CapsBlock(0x00, false, CapsStrings({u"PELMO", u"4700"})), -1};
    Script().replies[Escape::GetICC] = {S_OK, IccBlock(0, 0), -1};
    Script().replies[Escape::GetScannerSettings] = {S_OK, SettingsBlock(1, 1), -1};
    win32::RegisterModuleResources(GetModuleHandleA(nullptr), &QuentaResources());
  }
  ~LyingDriver() override { win32::RegisterModuleResources(GetModuleHandleA(nullptr), nullptr); }
  // MSG_OPENDS of a fresh data source from application 1.
  TW_UINT16 OpenDS(CPelmo4700DataSource& source) {
    EXPECT_TRUE(source.Initialize(GetModuleHandleA(nullptr)));
    app_.Id = 1;
    own_ = source.GetOwnIdentity();
    return source.DSEntry(&app_, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &own_);
  }
  TW_UINT16 CloseDS(CPelmo4700DataSource& source) {
    return source.DSEntry(&app_, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &own_);
  }
  TW_IDENTITY app_{}, own_{};
  win32::ScopedSystemRoot root_;
};

TEST_F(LyingDriver, CapabilityStringsAreReadOnlyInsideTheBlock) {
  struct Case {
    const char* name;
    std::vector<BYTE> strings;
    std::vector<std::string> expected;  // the first strings; the rest are empty
  };
  std::vector<BYTE> unterminated = CapsStrings({u"PELMO"});
  unterminated.resize(unterminated.size() - 2);  // no NUL at the end of the block
  std::vector<BYTE> odd = CapsStrings({u"AB"});
  odd.resize(3);  // half a character at the end
  const Case cases[] = {
      {"nine strings", CapsStrings({u"V", u"P", u"R", u"1", u"2", u"3", u"4", u"5", u"6"}),
       {"V", "P", "R", "1", "2", "3", "4", "5", "6"}},
      {"two strings", CapsStrings({u"PELMO", u"4700"}), {"PELMO", "4700"}},
      {"no NUL", unterminated, {"PELMO"}},
      {"odd count", odd, {"A"}},
      {"no strings area", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script().codes.clear();
    Script().outSizes.clear();
    Script().replies[Escape::GetScannerCaps] = {S_OK, CapsBlock(0x11, true, c.strings), -1};
    CSTIdevice device;
    ASSERT_EQ(device.Open(), S_OK);
    BYTE caps[381] = {};
    ScannerCapsStrings strings;
    ASSERT_EQ(device.GetScannerCaps(caps, strings), S_OK);
    EXPECT_EQ(caps[32], 0x11);
    for (size_t i = 0; i < strings.text.size(); ++i)
      EXPECT_EQ(strings.text[i], i < c.expected.size() ? c.expected[i] : "") << "string " << i;
    // The second read asks for the fixed part at least.
    ASSERT_EQ(Script().outSizes.size(), 2u);
    EXPECT_GE(Script().outSizes[1], 381u);
    EXPECT_EQ(device.GetLockState(), 1) << "locked and unlocked around the escapes";
  }
}

TEST_F(LyingDriver, ColourProfileSizesBeyondReasonAreRefused) {
  struct Case {
    uint32_t size;
    HRESULT expected;
  };
  const Case cases[] = {{0xFFFFFFFFu, E_OUTOFMEMORY}, {0xFFFFFFFAu, E_OUTOFMEMORY}, {(16u << 20) + 1, E_OUTOFMEMORY},
                        {0, S_OK},                   {100, S_OK}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    Script().replies[Escape::GetICC] = {S_OK, IccBlock(c.size, c.size <= 100 ? c.size : 0), -1};
    CSTIdevice device;
    ASSERT_EQ(device.Open(), S_OK);
    HGLOBAL profile = nullptr;
    EXPECT_EQ(device.GetICC(&profile, 1), c.expected);
    EXPECT_EQ(profile != nullptr, c.expected == S_OK);
    if (profile != nullptr) {
      EXPECT_EQ(GlobalSize(profile), c.size + 7u);
      GlobalFree(profile);
    }
  }
}

TEST_F(LyingDriver, OpenTakesOnlyTheWindowsTheSettingsBlockHolds) {
  // A simplex scanner with four windows; the probe says one window, the full read claims four.
  Script().replies[Escape::GetScannerCaps] = {S_OK, CapsBlock(0x30, false, CapsStrings({u"PELMO", u"4700"})), -1};
  Script().replies[Escape::GetScannerSettings] = {S_OK, SettingsBlock(1, 1), -1};
  std::vector<BYTE> claims = SettingsBlock(4, 4);
  for (int i = 0; i < 4; ++i) claims[678 + 136 * i + 2] = static_cast<BYTE>(100 + i);
  Script().later[Escape::GetScannerSettings] = {S_OK, claims, -1};
  CPelmo4700DataSource source;
  ASSERT_EQ(OpenDS(source), TWRC_SUCCESS);
  ASSERT_EQ(source.GetWindowCount(), 4);
  const BYTE* table = source.GetWindowTable();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(table[678 + 136 * i], i) << "window id " << i;
    EXPECT_EQ(table[678 + 136 * i + 2], 100) << "window " << i << " is the one window held, or its copy";
  }
  EXPECT_EQ(CloseDS(source), TWRC_SUCCESS);
}

TEST_F(LyingDriver, FailedEscapesAtOpenLeaveNothingBehind) {
  for (DWORD failing : {Escape::GetScannerCaps, Escape::GetICC, Escape::GetScannerSettings}) {
    SCOPED_TRACE(failing);
    quenta_test::EscapeReply saved = Script().replies[failing];
    Script().replies[failing].hr = E_FAIL;
    CPelmo4700DataSource source;
    EXPECT_EQ(OpenDS(source), TWRC_FAILURE);
    EXPECT_EQ(source.GetConditionCode(), TWCC_CHECKDEVICEONLINE);
    EXPECT_EQ(source.GetWindowTable(), nullptr);
    EXPECT_EQ(source.GetIccProfile(0), nullptr);
    EXPECT_FALSE(source.GetDevice().IsOpen());
    Script().replies[failing] = saved;
  }
}

}  // namespace
