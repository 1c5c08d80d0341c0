#include "scandemo_fixture.h"

#include <fstream>
#include <sstream>

#include "ZYXResources.h"
#include "win32/root.h"

namespace scandemo::test {

namespace fs = std::filesystem;

namespace {

// English's own flag pictures serve as every language's flags.
std::string FlagFile(int kind) {
  HMODULE program = GetModuleHandleA(nullptr);
  HRSRC r = FindResourceA(program, MAKEINTRESOURCEA(IDB_FLAG_16SMALL + kind), MAKEINTRESOURCEA(RT_BITMAP));
  const auto* picture = static_cast<const afx::BitmapResource*>(LockResource(LoadResource(program, r)));
  return std::string(reinterpret_cast<const char*>(picture->bmp), picture->bmpSize);
}

}  // namespace

void ScanDemoTest::SetUp() {
  RegisterScanDemoResources();
  fs::create_directories(Host(kProgramFolder));
  ASSERT_TRUE(SetCurrentDirectoryA(kProgramFolder));
  owner_ = afxtest::MakeRecordingParent(&rec, 640, 480);
  afx::sim::ClearMessageBoxes();
}

void ScanDemoTest::TearDown() {
  for (DWORD type : {LOCALE_SDECIMAL, LOCALE_STHOUSAND, LOCALE_SGROUPING}) win32::SetUserLocaleOverride(type, nullptr);
  win32::SetUserLocale(0x0409);
  win32::RegisterModuleResources(GetModuleHandleA(nullptr), nullptr);
}

fs::path ScanDemoTest::Host(const std::string& windowsPath) { return win32::MapPath(std::string_view(windowsPath)); }

void ScanDemoTest::WriteFile(const std::string& windowsPath, const std::string& bytes) {
  const fs::path path = Host(windowsPath);
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ScanDemoTest::ReadFile(const std::string& windowsPath) {
  std::ifstream in(Host(windowsPath), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void ScanDemoTest::MakeLanguage(const LanguageFolder& folder) {
  const std::string base = std::string(kProgramFolder) + "\\Lng0100\\" + folder.name;
  fs::create_directories(Host(base));
  if (folder.withFile) {
    std::string text;
    int written = 0;
    for (const std::string& line : folder.extra) {
      text += line + "\r\n";
      ++written;
    }
    if (folder.withLine129) {
      text += "129," + folder.menuText + "\r\n";
      ++written;
    }
    // Filler texts with ids no part uses.
    for (int id = 5000; written < folder.lines; ++id, ++written) text += std::to_string(id) + ",Text " + std::to_string(id) + "\r\n";
    WriteFile(base + "\\Strings.txt", text);
  }
  const char* names[4] = {"16Small", "256Small", "16Large", "256Large"};
  for (int kind = 0; kind < 4; ++kind) {
    const bool many = kind == 1 || kind == 3;
    if (many ? folder.with256ColourFlags : folder.with16ColourFlags)
      WriteFile(base + "\\" + names[kind] + ".bmp", FlagFile(kind));
  }
}

std::vector<std::string> ScanDemoTest::Messages() {
  std::vector<std::string> out;
  for (const auto& m : afx::sim::MessageBoxes()) out.push_back(m.caption + ": " + m.text);
  return out;
}

}  // namespace scandemo::test
