// How the settings dialog ends its work, through DS_Entry: Scan with no front window on, accepting
// the settings when enabled for settings only, and Cancel putting the settings back.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "afx/script.h"
#include "emulator/scanner.h"
#include "settings_support.h"
#include "testsupport/tools.h"
#include "twain/manager.h"
#include "win32/registry.h"

namespace quenta_ui_test {
namespace {

constexpr char kConfigurationKey[] = "SOFTWARE\\Selbrin Pelmo\\PELMO Scanner: Plexaris 4700\\1.0";

using SettingsEnding = SettingsSession;

// A DWORD of the stored configuration, -1 when it is missing.
int StoredValue(const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kConfigurationKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
  DWORD value = 0, type = 0, size = sizeof value;
  const LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS && type == REG_DWORD ? static_cast<int>(value) : -1;
}

class SettingsScan : public SettingsSession {
 protected:
  void Start(uint32_t sheets) { StartBmpScan(sheets); }
};

TEST_F(SettingsScan, ScanTransfersEverySheetWithTheProgressShown) {
  Start(2);
  HWND settings = SettingsDialog();
  afx::sim::Click(GetDlgItem(settings, IDOK));
  Pump();
  EXPECT_EQ(notices_, std::vector<TW_UINT16>{MSG_XFERREADY});
  HWND progress = ProgressDialog();
  ASSERT_NE(progress, nullptr);
  EXPECT_TRUE(afx::sim::Visible(progress));
  std::vector<std::filesystem::path> files;
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE("page " + std::to_string(n));
    std::filesystem::path file;
    ASSERT_EQ(TransferPage(n, &file), TWRC_XFERDONE) << SourceCondition();
    files.push_back(file);
    if (EndTransfer() == 0) break;
  }
  ASSERT_EQ(files.size(), 2u);
  for (const auto& file : files) {
    const std::string answer = pelmo::test::RunCommand("identify " + pelmo::test::ShellQuote(file.string())).output;
    EXPECT_NE(answer.find("BMP"), std::string::npos) << answer;
    EXPECT_NE(answer.find("1-bit"), std::string::npos) << answer;
  }
  EXPECT_EQ(ProgressDialog(), nullptr);
  EXPECT_TRUE(afx::sim::Enabled(settings));
  EXPECT_TRUE(afx::sim::Visible(settings));
}

// Scan into an empty feeder with a script as the user: the error dialog waits in its own loop, and
// the script's next line answers it (or, with the script used up, closes it); the scan ends
// without a page and the settings dialog takes input again.
TEST_F(SettingsScan, AScriptAnswersTheErrorOfAnEmptyFeeder) {
  struct Case {
    const char* name;
    const char* script;
    int lines;
  };
  const Case cases[] = {{"OK pressed", "click 1\n", 1}, {"script used up", "", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(0);
    HWND settings = SettingsDialog();
    ASSERT_NE(settings, nullptr);
    afx::script::Play(c.script);
    afx::sim::Click(GetDlgItem(settings, IDOK));
    afx::script::Stop();
    Pump();
    for (HWND top : afx::sim::TopLevelWindows())
      EXPECT_FALSE(afx::sim::Text(top) == "Scanner Error" && afx::sim::Visible(top));
    EXPECT_EQ(afx::script::LinesPlayed(), c.lines);
    EXPECT_TRUE(afx::script::Notes().empty());
    EXPECT_TRUE(notices_.empty());  // no page is ready
    EXPECT_TRUE(afx::sim::Enabled(settings));
    EXPECT_TRUE(afx::sim::Visible(settings));
    EXPECT_EQ(Disable(), TWRC_SUCCESS) << SourceCondition();
    CloseSession();
  }
}

// Scan in the dialog with every setting as the source opened (the largest page, nothing set by
// the application): every image of a duplex job reaches the application, the page as wide as
// the largest page at the default resolution.
TEST_F(SettingsScan, ScanWithTheDefaultsBringsEveryImage) {
  emulator::ScannerConfig config;
  config.sheets = 2;
  OpenSource(config);
  TW_CAPABILITY duplex{CAP_DUPLEXENABLED, TWON_DONTCARE16, nullptr};
  ASSERT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &duplex), TWRC_SUCCESS) << SourceCondition();
  const auto* one = static_cast<const TW_ONEVALUE*>(twain::DSM_MemLock(duplex.hContainer));
  const size_t images = config.sheets * ((one->Item & 0xFF) != 0 ? 2 : 1);
  twain::DSM_MemUnlock(duplex.hContainer);
  twain::DSM_MemFree(duplex.hContainer);
  ASSERT_EQ(Enable(true), TWRC_SUCCESS) << SourceCondition();
  notices_.clear();
  afx::sim::Click(GetDlgItem(SettingsDialog(), IDOK));
  Pump();
  ASSERT_EQ(notices_, std::vector<TW_UINT16>{MSG_XFERREADY});
  std::vector<int32_t> widths;
  for (TW_UINT16 count = 1; count != 0 && widths.size() < 2 * images;) {
    TW_HANDLE dib = nullptr;
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE) << SourceCondition();
    int32_t width = 0;
    std::memcpy(&width, static_cast<const BYTE*>(twain::DSM_MemLock(dib)) + 4, sizeof width);
    twain::DSM_MemUnlock(dib);
    twain::DSM_MemFree(dib);
    widths.push_back(width);
    count = EndTransfer();
  }
  EXPECT_EQ(widths.size(), images);
  for (int32_t width : widths) EXPECT_NEAR(width, 200 * 12.25, 32) << "12.25 inches at 200 dpi";
}

TEST_F(SettingsScan, AltCDuringTheFirstPageCancels) {
  Start(2);
  afx::sim::Click(GetDlgItem(SettingsDialog(), IDOK));
  Pump();
  HWND progress = ProgressDialog();
  ASSERT_NE(progress, nullptr);
  HWND target = GetFocus() != nullptr ? GetFocus() : progress;
  PostMessageA(target, WM_SYSKEYDOWN, 'C', 1 | (1 << 29));
  std::filesystem::path file;
  const TW_UINT16 rc = TransferPage(1, &file);
  EXPECT_EQ(rc, TWRC_CANCEL) << SourceCondition();
  EXPECT_EQ(EndTransfer(), 0);
  EXPECT_EQ(ProgressDialog(), nullptr);
  EXPECT_TRUE(afx::sim::Enabled(SettingsDialog()));
}

TEST_F(SettingsEnding, ScanWithEveryFrontWindowOffAsksForOne) {
  struct Case {
    const char* name;
    bool uiOnly;
  };
  const Case cases[] = {{"scan", false}, {"settings only", true}};
  OpenSource();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(UseLetterFrame(), TWRC_SUCCESS) << SourceCondition();
    ASSERT_EQ(Enable(true, c.uiOnly), TWRC_SUCCESS) << SourceCondition();
    HWND dialog = SettingsDialog();
    ClickBox("Front Page");  // the only front window off
    notices_.clear();
    afx::sim::ClearMessageBoxes();
    afx::sim::Click(GetDlgItem(dialog, IDOK));
    Pump();
    ASSERT_EQ(afx::sim::MessageBoxes().size(), 1u);
    EXPECT_EQ(afx::sim::MessageBoxes()[0].text,
              "No scan window has been selected. Please, select at least one front window and try again.");
    EXPECT_EQ(afx::sim::MessageBoxes()[0].caption, "Error");
    EXPECT_EQ(afx::sim::MessageBoxes()[0].type & 0xF, static_cast<UINT>(MB_OK));
    EXPECT_TRUE(notices_.empty());
    EXPECT_TRUE(afx::sim::Visible(dialog));
    // With the window on again the same button ends the dialog's work.
    ClickBox("Front Page");
    afx::sim::Click(GetDlgItem(dialog, IDOK));
    Pump();
    EXPECT_EQ(notices_, std::vector<TW_UINT16>{c.uiOnly ? MSG_CLOSEDSOK : MSG_XFERREADY});
    TW_PENDINGXFERS pending{};
    if (!c.uiOnly) {
      EXPECT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
    }
    EXPECT_EQ(Disable(), TWRC_SUCCESS) << SourceCondition();
  }
}

TEST_F(SettingsEnding, SettingsOnlyOkStoresTheConfiguration) {
  OpenSource();
  ASSERT_EQ(Enable(true, true), TWRC_SUCCESS) << SourceCondition();
  HWND dialog = SettingsDialog();
  EXPECT_EQ(afx::sim::Text(dialog, IDOK), "&OK");
  ClickBox("Back Page");  // same as front -> off: simplex
  ASSERT_EQ(CurrentValue(CAP_DUPLEXENABLED), 0);
  notices_.clear();
  afx::sim::Click(GetDlgItem(dialog, IDOK));
  Pump();
  EXPECT_EQ(notices_, std::vector<TW_UINT16>{MSG_CLOSEDSOK});
  EXPECT_EQ(StoredValue("capDuplexEnabled"), 0);
  EXPECT_EQ(Disable(), TWRC_SUCCESS);
  EXPECT_EQ(CurrentValue(CAP_DUPLEXENABLED), 0);  // accepted: kept after the dialog
}

TEST_F(SettingsEnding, CancelPutsTheSettingsBack) {
  emulator::ScannerConfig both;
  both.backImprinter = true;
  OpenSource(both);
  ASSERT_EQ(SetValue(CAP_PRINTER, TWTY_UINT16, 3), TWRC_SUCCESS);
  ASSERT_EQ(Enable(true), TWRC_SUCCESS) << SourceCondition();
  ASSERT_EQ(CurrentValue(CAP_DUPLEXENABLED), 1);
  ASSERT_EQ(CurrentValue(CAP_PRINTERENABLED), 0);
  ClickBox("Back Page");  // 3 -> 1: simplex
  ClickBox("Back Page");  // 1 -> 2: advanced frames
  ClickBox("Back Imprinter Postscan");
  EXPECT_EQ(CurrentValue(0x8801), 1);
  EXPECT_EQ(CurrentValue(CAP_PRINTERENABLED), 1);
  notices_.clear();
  afx::sim::Click(GetDlgItem(SettingsDialog(), IDCANCEL));
  Pump();
  EXPECT_EQ(notices_, std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
  ASSERT_EQ(Disable(), TWRC_SUCCESS);
  EXPECT_EQ(CurrentValue(CAP_DUPLEXENABLED), 1);
  EXPECT_EQ(CurrentValue(0x8801), 0);
  EXPECT_EQ(PrinterEnabled(3), 0);
  // The dialog opens again as it was before.
  ASSERT_EQ(Enable(true), TWRC_SUCCESS) << SourceCondition();
  EXPECT_EQ(ItemImage(Item("Back Page")), 3);
  EXPECT_EQ(ItemImage(Item("Back Imprinter Postscan")), 1);
}

}  // namespace
}  // namespace quenta_ui_test
