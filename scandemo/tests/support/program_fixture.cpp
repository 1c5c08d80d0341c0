#include "program_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "ZYXInfo.h"
#include "afx/script.h"
#include "devsetup.h"
#include "lumicore_rig.h"
#include "win32/registry.h"
#include "win32/system.h"

namespace scandemo::test {

namespace fs = std::filesystem;

namespace {

// The one watched application of a run.
WatchedApp* g_watched = nullptr;

LRESULT WatchView(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WatchedApp* app = g_watched;
  if (app == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  const LRESULT result = CallWindowProcA(app->viewProc_, hwnd, message, wParam, lParam);
  if (app->handled && app->view_ != nullptr && message != WM_NCDESTROY && message != WM_DESTROY)
    app->handled(app->view_, message, wParam, lParam);
  return result;
}

LRESULT WatchClose(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WatchedApp* app = g_watched;
  if (app == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  if (message == WM_CLOSE && app->closing && app->view_ != nullptr) {
    auto closing = std::move(app->closing);
    app->closing = nullptr;
    closing(app->view_);
  }
  if (message == WM_DESTROY) app->view_ = nullptr;
  return CallWindowProcA(app->frameProc_, hwnd, message, wParam, lParam);
}

}  // namespace

WatchedApp::WatchedApp() { g_watched = this; }

WatchedApp::~WatchedApp() {
  if (g_watched == this) g_watched = nullptr;
}

void WatchedApp::OnFileNew() {
  CZYXDemoApp::OnFileNew();
  auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
  view_ = frame != nullptr ? dynamic_cast<CZYXDemoView*>(frame->GetActiveView()) : nullptr;
  if (view_ != nullptr && view_->m_hWnd != nullptr) {
    viewProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(view_->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchView)));
    frameProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(frame->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchClose)));
  }
  if (started) started(frame, view_);
}

void ProgramTest::SetUp() {
  ScanDemoTest::SetUp();
  // The program's own frame is the only window of the run.
  DestroyWindow(owner_);
  owner_ = nullptr;
  std::string message;
  ASSERT_EQ(devsetup::InstallToolkit(&message), S_OK) << message;
  script_ = root_.path() / "run.script";
  // The folder of the settings file, as the program's first start leaves it.
  fs::create_directories(Host("C:\\ProgramData\\Orvit\\ScanDemo"));
  // The toolkit plays a scripted scanner (see Run).
  ASSERT_TRUE(lumicore::test::WriteScript(std::string("[Scanners]\n1=") + kScriptedScanner + "\n"));
}

void ProgramTest::TearDown() {
  win32::SetKnownFolderOverride(CSIDL_COMMON_APPDATA, nullptr);
  win32::SetCommandLine(nullptr);
  unsetenv("PELMO_UI_SCRIPT");
  ScanDemoTest::TearDown();
}

int ProgramTest::Run(WatchedApp&, const std::string& arguments, const std::string& script) {
  std::ofstream(script_, std::ios::trunc) << script;
  // A scanner selected at an earlier start, unless the test stored its own or none.
  char device[MAX_PATH] = {};
  if (storedScanner_ && GetPrivateProfileStringA("Scanner", "Device", "", device, sizeof device, kProgramSettings) == 0)
    WritePrivateProfileStringA("Scanner", "Device", kScriptedScanner, kProgramSettings);
  EXPECT_EQ(setenv("PELMO_UI_SCRIPT", script_.c_str(), 1), 0);
  const std::string line = std::string(kProgramLine) + (arguments.empty() ? "" : " " + arguments);
  win32::SetCommandLine(line.c_str());
  std::string args = arguments;
  const int code = AfxWinMain(GetModuleHandleA(nullptr), nullptr, args.data(), SW_SHOWNORMAL);
  unsetenv("PELMO_UI_SCRIPT");
  return code;
}

int ProgramTest::Run(const std::string& arguments, const std::string& script) {
  WatchedApp app;
  return Run(app, arguments, script);
}

bool ProgramTest::HasSource(const char* name) {
  HKEY key = nullptr;
  const std::u16string path = std::u16string(kZyxInfoSourcesKey) + u"\\" + win32::AnsiToWide(name);
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

void ProgramTest::SetInfoFault(const char* value, DWORD hr) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kZyxInfoKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&hr), sizeof hr);
  RegCloseKey(key);
}

}  // namespace scandemo::test
