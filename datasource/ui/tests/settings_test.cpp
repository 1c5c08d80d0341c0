// The settings dialog's shell as a scanning application meets it through DS_Entry: shown at
// enable, its buttons and keys telling the manager what the user wants, hidden when the
// application asks for no user interface, and an application that disables the source from
// inside its callback.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ui_fixture.h"

namespace quenta_ui_test {
namespace {

using Settings = SourceSession;

TEST_F(Settings, EnableWithUserInterfaceShowsTheShell) {
  OpenSource();
  ASSERT_EQ(Enable(true), TWRC_SUCCESS) << SourceCondition();
  HWND dialog = SettingsDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(afx::sim::Visible(dialog));
  EXPECT_EQ(GetParent(dialog) == app_ || GetWindow(dialog, GW_OWNER) == app_, true);
  EXPECT_EQ(afx::sim::Text(dialog, IDOK), "Scan");
  EXPECT_EQ(afx::sim::Text(dialog, IDCANCEL), "Cancel");
  EXPECT_EQ(afx::sim::Text(dialog, 9), "Help");
  EXPECT_EQ(afx::sim::Text(dialog, 11), "About");
  char cls[64] = {};
  GetClassNameA(GetDlgItem(dialog, 1045), cls, sizeof cls);
  EXPECT_STREQ(cls, "SysTreeView32");
  ExpectPicture(dialog, "settings_shell");
  ExpectDump(dialog, "settings_shell");
  EXPECT_TRUE(notices_.empty());
  EXPECT_EQ(Disable(), TWRC_SUCCESS);
  EXPECT_EQ(SettingsDialog(), nullptr);
}

// How the user ends the dialog, and what the manager is told. (Scan in a full session asks the
// data source to prepare the scan; it gives MSG_XFERREADY once the core prepares scans, and the
// framework's own tests check that path with a device that does.)
struct Ending {
  const char* name;
  bool uiOnly;
  std::function<void(HWND)> act;
  TW_UINT16 notice;
  bool throughQueue;  // input the application's loop offers to MSG_PROCESSEVENT
};

TEST_F(Settings, ButtonsKeysAndTheCloseBoxTellTheManager) {
  const Ending endings[] = {
      {"Cancel", false, [](HWND d) { afx::sim::Click(GetDlgItem(d, IDCANCEL)); }, MSG_CLOSEDSREQ, true},
      {"Escape", false,
       [](HWND d) {
         afx::sim::Focus(GetDlgItem(d, 1045));
         afx::sim::PressKey(VK_ESCAPE);
       },
       MSG_CLOSEDSREQ, true},
      {"close box", false, [](HWND d) { afx::sim::Close(d); }, MSG_CLOSEDSREQ, false},
      {"settings only: OK", true, [](HWND d) { afx::sim::Click(GetDlgItem(d, IDOK)); }, MSG_CLOSEDSOK, true},
      {"settings only: Enter", true,
       [](HWND d) {
         afx::sim::Focus(GetDlgItem(d, 1045));
         afx::sim::PressKey(VK_RETURN);
       },
       MSG_CLOSEDSOK, true},
  };
  OpenSource();
  for (const Ending& e : endings) {
    SCOPED_TRACE(e.name);
    notices_.clear();
    sourceEvents_ = 0;
    ASSERT_EQ(Enable(true, e.uiOnly), TWRC_SUCCESS) << SourceCondition();
    HWND dialog = SettingsDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(afx::sim::Text(dialog, IDOK), e.uiOnly ? "&OK" : "Scan");
    e.act(dialog);
    Pump();
    EXPECT_EQ(notices_, std::vector<TW_UINT16>{e.notice});
    if (e.throughQueue) {
      EXPECT_GT(sourceEvents_, 0);  // the source took the input in MSG_PROCESSEVENT
    }
    EXPECT_TRUE(afx::sim::Visible(dialog));  // the dialog stays until the application disables
    EXPECT_EQ(Disable(), TWRC_SUCCESS) << SourceCondition();
    EXPECT_EQ(SettingsDialog(), nullptr);
  }
}

TEST_F(Settings, WithoutUserInterfaceTheDialogIsHidden) {
  OpenSource();
  // The scan starts at once: no indicators (their error dialog would wait for an operator), and
  // the emulated scanner's letter page.
  auto setOne = [&](TW_UINT16 cap, TW_UINT16 type, const void* item, size_t size) {
    auto* container = static_cast<BYTE*>(std::calloc(1, 2 + size));
    std::memcpy(container, &type, 2);
    std::memcpy(container + 2, item, size);
    TW_CAPABILITY capability{cap, TWON_ONEVALUE, container};
    const TW_UINT16 rc = Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
    std::free(container);
    return rc;
  };
  const TW_UINT32 off = 0;
  ASSERT_EQ(setOne(CAP_INDICATORS, TWTY_BOOL, &off, sizeof off), TWRC_SUCCESS) << SourceCondition();
  TW_FRAME letter;
  MakeFrame(letter, 0, 0, 8.5f, 11);
  const TW_UINT16 rc = setOne(ICAP_FRAMES, TWTY_FRAME, &letter, sizeof letter);
  ASSERT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS) << SourceCondition();
  ASSERT_EQ(Enable(false), TWRC_SUCCESS) << SourceCondition();
  HWND dialog = SettingsDialog();
  ASSERT_NE(dialog, nullptr);  // it exists, hidden, during the scan
  EXPECT_FALSE(afx::sim::Visible(dialog));
  TW_PENDINGXFERS pending{};
  EXPECT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
}

TEST_F(Settings, AnApplicationMayDisableTheSourceInsideItsCallback) {
  OpenSource();
  struct Case {
    const char* name;
    bool uiOnly;
    UINT button;
    TW_UINT16 notice;
  };
  const Case cases[] = {
      {"Cancel", false, IDCANCEL, MSG_CLOSEDSREQ},
      {"OK", true, IDOK, MSG_CLOSEDSOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    notices_.clear();
    TW_UINT16 disabled = TWRC_FAILURE;
    onNotice_ = [&](TW_UINT16) { disabled = Disable(); };
    ASSERT_EQ(Enable(true, c.uiOnly), TWRC_SUCCESS) << SourceCondition();
    HWND dialog = SettingsDialog();
    ASSERT_NE(dialog, nullptr);
    afx::sim::Click(GetDlgItem(dialog, c.button));
    Pump();
    onNotice_ = nullptr;
    EXPECT_EQ(notices_, std::vector<TW_UINT16>{c.notice});
    EXPECT_EQ(disabled, TWRC_SUCCESS) << SourceCondition();
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(SettingsDialog(), nullptr);
  }
}

}  // namespace
}  // namespace quenta_ui_test
