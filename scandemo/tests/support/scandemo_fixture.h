// The scan demo's test fixture: a fresh system root with the program's resources registered, the
// program's folder "C:\Orvit\ZYX Demo" as the current directory, a top-level window as owner of
// dialogs and message boxes, the user's locale back to English afterwards; and builders of
// language folders ("Lng0100\<name>" with "Strings.txt" and the flag pictures).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "afxtest/fixture.h"

namespace scandemo::test {

// The Windows path of the program's folder, the current directory of every test.
constexpr const char* kProgramFolder = "C:\\Orvit\\ZYX Demo";

// A language folder's content.
struct LanguageFolder {
  std::string name{};               // the folder's name
  std::string menuText{};           // line 129
  int lines = 317;                  // the file's line count, line 129 included unless dropped
  bool withLine129 = true;
  bool with16ColourFlags = true;    // 16Small.bmp and 16Large.bmp
  bool with256ColourFlags = true;   // 256Small.bmp and 256Large.bmp
  bool withFile = true;             // Strings.txt
  std::vector<std::string> extra{};  // lines written first, counted in `lines`
};

class ScanDemoTest : public afxtest::UiTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The host path of a Windows path.
  static std::filesystem::path Host(const std::string& windowsPath);
  static void WriteFile(const std::string& windowsPath, const std::string& bytes);
  static std::string ReadFile(const std::string& windowsPath);
  // Makes "Lng0100\<name>" in the program's folder.
  static void MakeLanguage(const LanguageFolder& folder);
  // The texts of the message boxes shown so far, as "caption: text".
  static std::vector<std::string> Messages();

  HWND owner_ = nullptr;
};

}  // namespace scandemo::test
