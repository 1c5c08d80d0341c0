// The program ZYXDemo run through its entry point (AfxWinMain with its application object) with a
// script as $PELMO_UI_SCRIPT names it, in the scan demo's fixture with the imaging toolkit
// installed. A watched application lets the test look at the frame and the view once the shell
// command made them, after each message the view handled, and when the frame is asked to close.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "MainFrm.h"
#include "ZYXDemo.h"
#include "ZYXDemoView.h"
#include "scandemo_fixture.h"

namespace scandemo::test {

constexpr const char* kProgramLine = "\"C:\\Orvit\\ZYX Demo\\ZYXDemo.exe\"";
// The scanner of the toolkit's script that every program test starts with, connected at the start.
constexpr const char* kScriptedScanner = "Plexaris 4700";
// The settings file of a standard machine, where the toolkit made "\Orvit".
constexpr const char* kProgramSettings = "C:\\ProgramData\\Orvit\\ScanDemo\\ZYXDemo.ini";

class WatchedApp : public CZYXDemoApp {
 public:
  WatchedApp();
  ~WatchedApp() override;

  // Once the shell command made the frame and the view (before the placement is restored).
  std::function<void(CMainFrame*, CZYXDemoView*)> started;
  // After each message the view's window procedure handled.
  std::function<void(CZYXDemoView*, UINT message, WPARAM wParam, LPARAM lParam)> handled;
  // When the frame gets WM_CLOSE, before it closes.
  std::function<void(CZYXDemoView*)> closing;

  void OnFileNew() override;

  CZYXDemoView* view_ = nullptr;
  WNDPROC viewProc_ = nullptr;
  WNDPROC frameProc_ = nullptr;
};

class ProgramTest : public ScanDemoTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the program (whose application object is made already) with the arguments and the
  // script; its exit code. The toolkit plays the scanner kScriptedScanner of its script.
  int Run(WatchedApp& application, const std::string& arguments, const std::string& script);
  int Run(const std::string& arguments = "", const std::string& script = "");

  static bool HasSource(const char* name);
  static void SetInfoFault(const char* value, DWORD hr);

  std::filesystem::path script_;
  // Whether each run starts with the scripted scanner stored as the selected one ([Scanner]
  // Device), so that the program connects it without asking, when the settings name none.
  bool storedScanner_ = true;
};

}  // namespace scandemo::test
