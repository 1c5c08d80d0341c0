// The install tool's tests: a fresh system root with the program's folder C:\Setup\ holding
// "Delvins.INI" and the files it names, the platform set to Windows 2000 or 98, and the program's
// start run in-process as the class library's WinMain would.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "afxtest/fixture.h"
#include "scsiinstall/install_app.h"

namespace scsitest {

struct RegValue {
  DWORD type = 0;
  std::vector<BYTE> data;
  bool operator==(const RegValue&) const = default;
};

class ScsiInstallTest : public afxtest::UiTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  static std::filesystem::path Host(const std::string& windowsPath);
  static void MakeFolder(const std::string& windowsPath);
  static void WriteText(const std::string& windowsPath, const std::string& text);
  static std::string ReadText(const std::string& windowsPath);
  static bool Exists(const std::string& windowsPath);
  static void WriteIni(const std::string& text) { WriteText("C:\\Setup\\Delvins.INI", text); }

  static void CreateKey(HKEY root, const std::string& path);
  static void SetValue(HKEY root, const std::string& path, const std::string& name, DWORD type, std::vector<BYTE> data);
  static void SetString(HKEY root, const std::string& path, const std::string& name, const std::string& text);
  static std::optional<RegValue> GetValue(HKEY root, const std::string& path, const std::string& name);
  static bool KeyExists(HKEY root, const std::string& path);

  // The program's start with the command line: InitInstance's answer. Silent runs end within it.
  BOOL Start(const std::string& commandLine = "");
  // The program's end: its exit code.
  int Finish();
  CInstallDlg* Dialog() const { return app_ ? app_->Dialog() : nullptr; }
  // The texts of the message boxes shown so far.
  static std::vector<std::string> MessageTexts();

  std::unique_ptr<CInstallApp> app_;
  std::string commandLine_;
};

}  // namespace scsitest
