#include "fixture.h"

#include <fstream>
#include <sstream>

#include "afx/sim.h"
#include "afx/windows.h"
#include "scsiinstall/message_table.h"
#include "scsiinstall/resources.h"
#include "scsiinstall/setup_ini.h"
#include "setup/machine.h"
#include "win32/windows.h"

namespace scsitest {

void ScsiInstallTest::SetUp() {
  win32::RegisterModuleResources(GetModuleHandleA(nullptr), &ScsiInstallResources());
  win32::SetOsVersion(win32::OsWindows2000());
  MakeFolder("C:\\Setup");
  MakeFolder("C:\\Windows\\System32\\IOSubSys");
  SetupIni().Init("C:\\Setup\\");
}

void ScsiInstallTest::TearDown() {
  if (app_) Finish();
  SetupIni().Reset();
  MessageTable().Init(ANSI_CHARSET, 0x0409);
  setup::InstallModules(true, true);
  setup::SetAdministrator(true);
  setup::ResetToken();
  afx::SetScreenCharset(ANSI_CHARSET);
  win32::SetUserLocale(0x0409);
  win32::SetOsVersion(win32::OsWindows10());
  win32::RegisterModuleResources(GetModuleHandleA(nullptr), nullptr);
}

std::filesystem::path ScsiInstallTest::Host(const std::string& windowsPath) {
  return win32::MapPath(std::string_view(windowsPath));
}

void ScsiInstallTest::MakeFolder(const std::string& windowsPath) { std::filesystem::create_directories(Host(windowsPath)); }

void ScsiInstallTest::WriteText(const std::string& windowsPath, const std::string& text) {
  std::filesystem::create_directories(Host(windowsPath).parent_path());
  std::ofstream(Host(windowsPath), std::ios::binary | std::ios::trunc) << text;
}

std::string ScsiInstallTest::ReadText(const std::string& windowsPath) {
  std::ifstream in(Host(windowsPath), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool ScsiInstallTest::Exists(const std::string& windowsPath) { return std::filesystem::exists(Host(windowsPath)); }

void ScsiInstallTest::CreateKey(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
  RegCloseKey(key);
}

void ScsiInstallTest::SetValue(HKEY root, const std::string& path, const std::string& name, DWORD type,
                               std::vector<BYTE> data) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(key, name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
  RegCloseKey(key);
}

void ScsiInstallTest::SetString(HKEY root, const std::string& path, const std::string& name, const std::string& text) {
  std::vector<BYTE> bytes(text.begin(), text.end());
  bytes.push_back(0);
  SetValue(root, path, name, REG_SZ, bytes);
}

std::optional<RegValue> ScsiInstallTest::GetValue(HKEY root, const std::string& path, const std::string& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  RegValue v;
  DWORD size = 0;
  LONG r = RegQueryValueExA(key, name.c_str(), nullptr, &v.type, nullptr, &size);
  if (r == ERROR_SUCCESS) {
    v.data.resize(size);
    r = RegQueryValueExA(key, name.c_str(), nullptr, &v.type, v.data.data(), &size);
  }
  RegCloseKey(key);
  if (r != ERROR_SUCCESS) return std::nullopt;
  return v;
}

bool ScsiInstallTest::KeyExists(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

BOOL ScsiInstallTest::Start(const std::string& commandLine) {
  app_ = std::make_unique<CInstallApp>();
  commandLine_ = commandLine;
  AfxWinInit(GetModuleHandleA(nullptr), nullptr, commandLine_.data(), SW_SHOWNORMAL);
  BOOL started = app_->InitInstance();
  afx::sim::Pump();
  return started;
}

int ScsiInstallTest::Finish() {
  afx::sim::Pump();
  // The quit message that ended the program would end the next one's loops at once.
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  int code = app_->ExitInstance();
  app_.reset();
  return code;
}

std::vector<std::string> ScsiInstallTest::MessageTexts() {
  std::vector<std::string> texts;
  for (const auto& box : afx::sim::MessageBoxes()) texts.push_back(box.text);
  return texts;
}

}  // namespace scsitest
