// The installer's tests: a fresh system root prepared as the machine's set-up prepares it (the
// shell's folders and link class, the imaging toolkit's settings file), a small medium in
// C:\Medium (the stand-in program with its version section as "ZYXDemo.exe" and "Dorpel.exe",
// default images with a "Desktop.INI", a language folder, and "Setup.INI"), the medium as current
// folder, and the program run in-process as the class library's WinMain would run it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "afxtest/fixture.h"
#include "demosetup/SetupApp.h"

namespace setuptest {

constexpr const char* kToolkitBin = "C:\\Program Files\\Orvit\\Zyx\\bin";
constexpr const char* kSettings = "C:\\ProgramData\\Orvit\\ScanDemo\\ZYXDemo.ini";
constexpr const char* kCommonPrograms = "C:\\ProgramData\\Start Menu\\Programs";
constexpr const char* kCommonDesktop = "C:\\Users\\Public\\Desktop";

struct Link {
  std::string target, folder, arguments, description;
};

class SetupTest : public afxtest::UiTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  static std::filesystem::path Host(const std::string& windowsPath);
  static void WriteText(const std::string& windowsPath, const std::string& text);
  static std::string ReadText(const std::string& windowsPath);
  static bool Exists(const std::string& windowsPath);
  // Every file below a folder with its bytes, by its path relative to the folder ('/' separated).
  static std::map<std::string, std::string> Tree(const std::string& windowsFolder);

  static void SetString(HKEY root, const std::string& key, const std::string& name, const std::string& value);
  static std::optional<std::string> String(HKEY root, const std::string& key, const std::string& name);
  static std::optional<DWORD> Number(HKEY root, const std::string& key, const std::string& name);
  static bool KeyExists(HKEY root, const std::string& key);
  // The link file loaded again through the shell link object.
  static std::optional<Link> LoadLink(const std::string& windowsPath);

  // Runs the program with the arguments (the command line is "Setup" and them); its exit code.
  int Run(const std::string& arguments);
  // The same with the dialog scripted: `action` runs with the dialog once it waits for the user.
  int RunDialog(const std::string& arguments, const std::function<void(HWND)>& action);
  static std::vector<std::string> MessageTexts();
  // The dialog of the last run, while it is alive (inside a scripted action).
  CSetupDlg* Dialog() const;

  std::string userLogin_;
};

}  // namespace setuptest
