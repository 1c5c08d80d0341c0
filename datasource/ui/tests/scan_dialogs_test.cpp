// The progress and error dialogs over the settings dialog of a source enabled with its user
// interface, made and driven as the data source drives them during a scan: the progress dialog
// with its caption, status line, pumping and cancel; the error dialog shown, updated, waited on
// and destroyed.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "ErrorDlg.h"
#include "IndicatorsDlg.h"
#include "LoadResString.h"
#include "Pelmo4700DSApp.h"
#include "Pelmo4700DataSource.h"
#include "SettingsDlg.h"
#include "afx/afxapp.h"
#include "ui_fixture.h"
#include "win32/modules.h"

namespace quenta_ui_test {
namespace {

constexpr int kStatusId = 1019;
constexpr int kAppNameId = 1124;

class ScanDialogs : public SourceSession {
 protected:
  void SetUp() override {
    win32::RegisterModuleResources(GetModuleHandleA(nullptr), &QuentaResources());
    OpenSource();
    ASSERT_EQ(Enable(true), TWRC_SUCCESS) << SourceCondition();
    settings_ = SettingsDialog();
    ASSERT_NE(settings_, nullptr);
    std::snprintf(app_identity_.ProductName, sizeof app_identity_.ProductName, "%s", "Dialog Test");
  }
  void TearDown() override { win32::RegisterModuleResources(GetModuleHandleA(nullptr), nullptr); }

  // The start of a scan: the dialog over the settings dialog, its caption, the first pumping and
  // the status of the first document.
  std::unique_ptr<CIndicatorsDlg> StartProgress(const TW_IDENTITY& app) {
    auto dialog = std::make_unique<CIndicatorsDlg>(app, CWnd::FromHandle(settings_));
    EXPECT_TRUE(dialog->Create(CIndicatorsDlg::IDD, CWnd::FromHandle(settings_)));
    std::string caption = LoadResString(10000) + " " + LoadResString(10001) + " " + "Plexaris 4700";
    dialog->SetWindowText(caption.c_str());
    dialog->ShowWindow(SW_SHOW);
    dialog->PumpMessages();
    char status[128];
    std::snprintf(status, sizeof status, LoadFormatString(10035).c_str(), 1);
    dialog->SetStatusText(status);
    return dialog;
  }

  // A key as the thread's queue brings it to the focused control while the data source pumps.
  static void KeyWhilePumping(CIndicatorsDlg& dialog, UINT message, WPARAM key, LPARAM bits) {
    HWND target = GetFocus() != nullptr ? GetFocus() : dialog.GetSafeHwnd();
    PostMessageA(target, message, key, bits);
    dialog.PumpMessages();
  }

  // Whether a click on the settings dialog's Cancel reaches it (the manager hears of it).
  bool SettingsTakesClicks() {
    notices_.clear();
    afx::sim::Click(GetDlgItem(settings_, IDCANCEL));
    Pump();
    bool took = !notices_.empty();
    notices_.clear();
    return took;
  }

  HWND settings_ = nullptr;
  TW_IDENTITY app_identity_{};
};

TEST_F(ScanDialogs, ProgressShowsTheScanAndTakesTheSettingsDialogsInput) {
  auto dialog = StartProgress(app_identity_);
  HWND hwnd = dialog->GetSafeHwnd();
  ASSERT_NE(hwnd, nullptr);
  EXPECT_TRUE(afx::sim::Visible(hwnd));
  EXPECT_EQ(afx::sim::Text(hwnd), "Selbrin Pelmo Document Imaging Plexaris 4700");
  EXPECT_EQ(afx::sim::Text(hwnd, kAppNameId), "Dialog Test");
  EXPECT_EQ(afx::sim::Text(hwnd, kStatusId), "Scanning document 1 to:");
  EXPECT_EQ(afx::sim::Text(hwnd, IDCANCEL), "&Cancel");
  // Centred on the settings dialog.
  RECT owner{}, own{};
  GetWindowRect(settings_, &owner);
  GetWindowRect(hwnd, &own);
  EXPECT_NEAR((own.left + own.right) / 2, (owner.left + owner.right) / 2, 1);
  EXPECT_NEAR((own.top + own.bottom) / 2, (owner.top + owner.bottom) / 2, 1);
  ExpectPicture(hwnd, "progress");
  ExpectDump(hwnd, "progress");

  EXPECT_FALSE(afx::sim::Enabled(settings_));
  EXPECT_FALSE(SettingsTakesClicks());
  dialog->DestroyWindow();
  dialog.reset();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_TRUE(afx::sim::Enabled(settings_));
  EXPECT_TRUE(SettingsTakesClicks());
}

TEST_F(ScanDialogs, ProgressWaitsForPaperBeforeTheFirstStatus) {
  CIndicatorsDlg dialog(app_identity_, CWnd::FromHandle(settings_));
  ASSERT_TRUE(dialog.Create(CIndicatorsDlg::IDD, CWnd::FromHandle(settings_)));
  EXPECT_EQ(afx::sim::Text(dialog.GetSafeHwnd(), kStatusId), "Waiting for paper...");
  dialog.DestroyWindow();
}

TEST_F(ScanDialogs, ApplicationNameIsReadWithinItsField) {
  TW_IDENTITY full{};
  std::memset(full.ProductName, 'N', sizeof full.ProductName);  // all 34 bytes, no zero
  std::memset(full.ProductFamily, 'F', sizeof full.ProductFamily);
  auto dialog = StartProgress(full);
  EXPECT_EQ(afx::sim::Text(dialog->GetSafeHwnd(), kAppNameId), std::string(sizeof full.ProductName, 'N'));
  dialog->DestroyWindow();
}

TEST_F(ScanDialogs, CancelByTheButtonEscapeAndAltCButNotByC) {
  struct Case {
    const char* name;
    std::function<void(CIndicatorsDlg&)> act;
    bool cancels;
  };
  const Case cases[] = {
      {"button", [](CIndicatorsDlg& d) { afx::sim::Click(GetDlgItem(d.GetSafeHwnd(), IDCANCEL)); }, true},
      {"Escape", [](CIndicatorsDlg& d) { KeyWhilePumping(d, WM_KEYDOWN, VK_ESCAPE, 1); }, true},
      {"Alt+C", [](CIndicatorsDlg& d) { KeyWhilePumping(d, WM_SYSKEYDOWN, 'C', 1 | (1 << 29)); }, true},
      {"C alone", [](CIndicatorsDlg& d) { KeyWhilePumping(d, WM_KEYDOWN, 'C', 1); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dialog = StartProgress(app_identity_);
    HWND hwnd = dialog->GetSafeHwnd();
    EXPECT_FALSE(dialog->m_bCancel);
    c.act(*dialog);
    EXPECT_EQ(dialog->m_bCancel, c.cancels);
    // The flag stays set and the dialog open through more pumping and status updates.
    dialog->PumpMessages();
    dialog->SetStatusText("Transfering document 1 to:");
    EXPECT_EQ(dialog->m_bCancel, c.cancels);
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_TRUE(afx::sim::Visible(hwnd));
    EXPECT_FALSE(afx::sim::Enabled(settings_));
    dialog->DestroyWindow();
    EXPECT_TRUE(afx::sim::Enabled(settings_));
  }
}

TEST_F(ScanDialogs, TheSameStatusTwiceSetsTheLineOnce) {
  auto dialog = StartProgress(app_identity_);
  HWND status = GetDlgItem(dialog->GetSafeHwnd(), kStatusId);
  afx::sim::Spy spy(status);
  dialog->SetStatusText("Transfering document 2 to:");
  dialog->SetStatusText("Transfering document 2 to:");
  EXPECT_EQ(spy.Only({WM_SETTEXT}).size(), 1u);
  dialog->SetStatusText("transfering document 2 to:");  // case counts
  EXPECT_EQ(spy.Only({WM_SETTEXT}).size(), 2u);
  EXPECT_EQ(afx::sim::Text(status), "transfering document 2 to:");
  dialog->DestroyWindow();
}

TEST_F(ScanDialogs, PumpingProcessesInputAndLeavesTheQuitForTheApplication) {
  auto dialog = StartProgress(app_identity_);
  PostMessageA(GetDlgItem(dialog->GetSafeHwnd(), IDCANCEL), BM_CLICK, 0, 0);
  PostQuitMessage(7);
  dialog->PumpMessages();
  EXPECT_TRUE(dialog->m_bCancel);  // the click before the quit was processed
  MSG msg{};
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 7u);
  dialog->DestroyWindow();
}

TEST_F(ScanDialogs, ErrorKeepsItsFirstCaptionAndUpdatesTextsInPlace) {
  CErrorDlg dialog(CWnd::FromHandle(settings_));
  dialog.ShowError("Paper Jam", "Clear the paper path", true);
  HWND hwnd = dialog.GetSafeHwnd();
  ASSERT_NE(hwnd, nullptr);
  EXPECT_TRUE(afx::sim::Visible(hwnd));
  EXPECT_EQ(afx::sim::Text(hwnd), "Scanner Error");
  EXPECT_EQ(afx::sim::Text(hwnd, 1101), "Paper Jam");
  EXPECT_EQ(afx::sim::Text(hwnd, 1102), "Clear the paper path");
  EXPECT_EQ(afx::sim::Text(hwnd, IDOK), "Cancel");
  LOGFONTA title{}, detail{};
  GetObjectA(reinterpret_cast<HFONT>(SendMessageA(GetDlgItem(hwnd, 1101), WM_GETFONT, 0, 0)), sizeof title, &title);
  GetObjectA(reinterpret_cast<HFONT>(SendMessageA(GetDlgItem(hwnd, 1102), WM_GETFONT, 0, 0)), sizeof detail, &detail);
  EXPECT_EQ(title.lfWeight, FW_BOLD);
  EXPECT_STREQ(title.lfFaceName, detail.lfFaceName);
  EXPECT_EQ(title.lfHeight, detail.lfHeight);
  ExpectPicture(hwnd, "error_cancel");
  ExpectDump(hwnd, "error_cancel");

  dialog.ShowError("Cover Open", "Close the scanner cover(s) to resume scanning", false);
  EXPECT_EQ(dialog.GetSafeHwnd(), hwnd);  // the same window
  EXPECT_EQ(afx::sim::Text(hwnd, 1101), "Cover Open");
  EXPECT_EQ(afx::sim::Text(hwnd, 1102), "Close the scanner cover(s) to resume scanning");
  EXPECT_EQ(afx::sim::Text(hwnd, IDOK), "Cancel");
  EXPECT_FALSE(afx::sim::Enabled(settings_));
  EXPECT_FALSE(SettingsTakesClicks());
  dialog.DestroyWindow();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_TRUE(afx::sim::Enabled(settings_));
  EXPECT_TRUE(SettingsTakesClicks());
}

// The user's answer arrives while the dialog waits: a timer of the application's window acts on
// the error dialog once the virtual clock has moved on.
std::function<void(HWND)> g_answer;
void CALLBACK AnswerTimer(HWND window, UINT, UINT_PTR id, DWORD) {
  KillTimer(window, id);
  for (HWND top : afx::sim::TopLevelWindows())
    if (afx::sim::Text(top) == "Scanner Error" && g_answer) g_answer(top);
}

TEST_F(ScanDialogs, WaitingEndsByTheButtonEscapeOrTheCloseBox) {
  struct Case {
    const char* name;
    std::function<void(HWND)> answer;
  };
  const Case cases[] = {
      {"button", [](HWND d) { afx::sim::Click(GetDlgItem(d, IDOK)); }},
      {"Escape", [](HWND d) { PostMessageA(GetDlgItem(d, IDOK), WM_KEYDOWN, VK_ESCAPE, 1); }},
      {"close box", [](HWND d) { afx::sim::Close(d); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_answer = c.answer;
    CErrorDlg dialog(CWnd::FromHandle(settings_));
    const DWORD start = GetTickCount();
    SetTimer(app_, 1, 500, AnswerTimer);
    dialog.ShowErrorAndWait("Scanner is busy", "");
    EXPECT_GE(GetTickCount() - start, 500u);
    HWND hwnd = dialog.GetSafeHwnd();
    ASSERT_NE(hwnd, nullptr);
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_FALSE(afx::sim::Visible(hwnd));
    EXPECT_EQ(afx::sim::Text(hwnd, IDOK), "OK");
    EXPECT_FALSE(afx::sim::Enabled(settings_));  // until the window is destroyed
    dialog.DestroyWindow();
    EXPECT_TRUE(afx::sim::Enabled(settings_));
  }
  g_answer = nullptr;
}

TEST_F(ScanDialogs, WaitingLeavesTheQuitForTheApplication) {
  CErrorDlg dialog(CWnd::FromHandle(settings_));
  PostQuitMessage(3);
  dialog.ShowErrorAndWait("Scanner is busy", "");
  MSG msg{};
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(ScanDialogs, ErrorPicture) {
  CErrorDlg dialog(CWnd::FromHandle(settings_));
  dialog.ShowError("Paper Jam", "Check the paper path and clear the jammed paper", false);
  ExpectPicture(dialog.GetSafeHwnd(), "error");
  ExpectDump(dialog.GetSafeHwnd(), "error");
}

TEST_F(ScanDialogs, AParentDestroyedFirstIsNotTouched) {
  HWND owner = CreateWindowExA(0, afxtest::RecordingClass(), "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                               200, nullptr, nullptr, nullptr, &rec);
  ASSERT_NE(owner, nullptr);
  auto progress = std::make_unique<CIndicatorsDlg>(app_identity_, CWnd::FromHandle(owner));
  ASSERT_TRUE(progress->Create(CIndicatorsDlg::IDD, CWnd::FromHandle(owner)));
  auto error = std::make_unique<CErrorDlg>(CWnd::FromHandle(owner));
  error->ShowError("Paper Jam", "", true);
  EXPECT_FALSE(afx::sim::Enabled(owner));
  DestroyWindow(owner);
  progress->DestroyWindow();
  progress.reset();
  error->DestroyWindow();
  error.reset();
  EXPECT_TRUE(afx::sim::Enabled(settings_));
}

// The dialogs as the data source's factory hands them to the core.
TEST_F(ScanDialogs, TheFactoryMakesTheRealDialogs) {
  auto factory = MakeDataSourceDialogs();
  CPelmo4700DataSource source;
  auto progress = factory->CreateProgressDialog(source, settings_);
  ASSERT_NE(progress, nullptr);
  HWND hwnd = static_cast<CIndicatorsDlgWindow&>(*progress).GetDialog()->GetSafeHwnd();
  ASSERT_NE(hwnd, nullptr);
  EXPECT_TRUE(afx::sim::Visible(hwnd));
  EXPECT_FALSE(afx::sim::Enabled(settings_));
  progress->SetTitle("Selbrin Pelmo Document Imaging 4700");
  EXPECT_EQ(afx::sim::Text(hwnd), "Selbrin Pelmo Document Imaging 4700");
  progress->SetStatusText("Transfering document 1 to:");
  EXPECT_EQ(afx::sim::Text(hwnd, kStatusId), "Transfering document 1 to:");
  EXPECT_FALSE(progress->IsCancelled());
  PostMessageA(GetDlgItem(hwnd, IDCANCEL), BM_CLICK, 0, 0);
  progress->PumpMessages();
  EXPECT_TRUE(progress->IsCancelled());
  progress.reset();  // the core lets it go at the end of the scan
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_TRUE(afx::sim::Enabled(settings_));

  auto error = factory->CreateErrorDialog(settings_);
  ASSERT_NE(error, nullptr);
  EXPECT_FALSE(error->IsVisible());
  error->ShowError("Paper Jam", "Clear the paper path", true);
  EXPECT_TRUE(error->IsVisible());
  HWND errorWindow = static_cast<CErrorDlgWindow&>(*error).GetDialog()->GetSafeHwnd();
  EXPECT_EQ(afx::sim::Text(errorWindow, IDOK), "Cancel");
  EXPECT_FALSE(afx::sim::Enabled(settings_));
  afx::sim::Click(GetDlgItem(errorWindow, IDOK));
  EXPECT_FALSE(error->IsVisible());  // the user's cancel
  EXPECT_FALSE(afx::sim::Enabled(settings_));
  error->DestroyWindow();
  EXPECT_FALSE(IsWindow(errorWindow));
  EXPECT_TRUE(afx::sim::Enabled(settings_));
  error.reset();
}

}  // namespace
}  // namespace quenta_ui_test
