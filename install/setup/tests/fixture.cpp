#include "fixture.h"

#include <fstream>
#include <sstream>

#include "afx/sim.h"
#include "com/combase.h"
#include "demosetup/SetupResources.h"
#include "setup/shell_link.h"
#include "win32/windows.h"

namespace fs = std::filesystem;

// The test program stands in for Setup's own program file, whose version the title shows.
PELMO_PROGRAM_VERSION(
    "PELMOVER 1\n"
    "Language 0409\n"
    "CodePage 04B0\n"
    "FileVersion 2.0.1.3\n"
    "ProductVersion 2.0.1.0\n");

namespace setuptest {

void SetupTest::SetUp() {
  win32::RegisterModuleResources(GetModuleHandleA(nullptr), &SetupResources());
  ASSERT_TRUE(setup::RegisterShell());
  WriteText("C:\\ProgramData\\Orvit\\Zyx\\Orvit200.ini", "[Defaults]\r\nInstallDirectory=C:\\Program Files\\Orvit\\Zyx\r\n");
  fs::create_directories(Host(kToolkitBin));
  // The medium: programs are copies, never links, so that a running copy holds only its own file.
  fs::create_directories(Host("C:\\Medium\\Program"));
  fs::copy_file(SETUP_FIXTURE_PROGRAM, Host("C:\\Medium\\Program\\ZYXDemo.exe"));
  fs::copy_file(SETUP_FIXTURE_PROGRAM, Host("C:\\Medium\\Program\\Dorpel.exe"));
  WriteText("C:\\Medium\\Program\\Images\\Default\\00000001.INI", "[Image]\r\nPages=1\r\n");
  WriteText("C:\\Medium\\Program\\Images\\Default\\00000001.TIF", std::string("II*\0default page", 16));
  WriteText("C:\\Medium\\Program\\Images\\Desktop.INI", "[.ShellClassInfo]\r\nIconIndex=0\r\n");
  WriteText("C:\\Medium\\Program\\Lng0100\\Deutsch\\Strings.txt", "1,Datei\r\n");
  WriteText("C:\\Medium\\Program\\Help\\ZYXDemo.chm", "help");
  WriteText("C:\\Medium\\Setup.INI", "");
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\Medium"));
}

void SetupTest::TearDown() { win32::RegisterModuleResources(GetModuleHandleA(nullptr), nullptr); }

fs::path SetupTest::Host(const std::string& windowsPath) { return win32::MapPath(std::string_view(windowsPath)); }

void SetupTest::WriteText(const std::string& windowsPath, const std::string& text) {
  fs::create_directories(Host(windowsPath).parent_path());
  std::ofstream(Host(windowsPath), std::ios::binary | std::ios::trunc) << text;
}

std::string SetupTest::ReadText(const std::string& windowsPath) {
  std::ifstream in(Host(windowsPath), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool SetupTest::Exists(const std::string& windowsPath) { return fs::exists(Host(windowsPath)); }

std::map<std::string, std::string> SetupTest::Tree(const std::string& windowsFolder) {
  std::map<std::string, std::string> files;
  const fs::path folder = Host(windowsFolder);
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    files[fs::relative(it->path(), folder).generic_string()] = s.str();
  }
  return files;
}

void SetupTest::SetString(HKEY root, const std::string& key, const std::string& name, const std::string& value) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(k, name.empty() ? nullptr : name.c_str(), 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(value.c_str()), static_cast<DWORD>(value.size() + 1)),
            ERROR_SUCCESS);
  RegCloseKey(k);
}

std::optional<std::string> SetupTest::String(HKEY root, const std::string& key, const std::string& name) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return std::nullopt;
  char value[1024] = {};
  DWORD size = sizeof value, type = 0;
  const LONG r = RegQueryValueExA(k, name.empty() ? nullptr : name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(k);
  if (r != ERROR_SUCCESS || type != REG_SZ || size == 0 || value[size - 1] != 0) return std::nullopt;
  return std::string(value);
}

std::optional<DWORD> SetupTest::Number(HKEY root, const std::string& key, const std::string& name) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return std::nullopt;
  DWORD value = 0, size = sizeof value, type = 0;
  const LONG r = RegQueryValueExA(k, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(k);
  if (r != ERROR_SUCCESS || type != REG_DWORD) return std::nullopt;
  return value;
}

bool SetupTest::KeyExists(HKEY root, const std::string& key) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  RegCloseKey(k);
  return true;
}

std::optional<Link> SetupTest::LoadLink(const std::string& windowsPath) {
  if (!Exists(windowsPath)) return std::nullopt;
  const bool initialised = CoInitialize(nullptr) == S_OK;
  IShellLinkA* link = nullptr;
  std::optional<Link> result;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&link)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      if (file->Load(win32::AnsiToWide(windowsPath).c_str(), STGM_READ) == S_OK) {
        char text[1024];
        Link l;
        link->GetPath(text, sizeof text, nullptr, 0);
        l.target = text;
        link->GetWorkingDirectory(text, sizeof text);
        l.folder = text;
        link->GetArguments(text, sizeof text);
        l.arguments = text;
        link->GetDescription(text, sizeof text);
        l.description = text;
        result = l;
      }
      file->Release();
    }
    link->Release();
  }
  if (initialised) CoUninitialize();
  return result;
}

namespace {
CSetupApp* g_app = nullptr;
CSetupDlg* DialogOf(CSetupApp* app) {
  return app != nullptr ? dynamic_cast<CSetupDlg*>(app->m_pMainWnd) : nullptr;
}
}  // namespace

CSetupDlg* SetupTest::Dialog() const { return DialogOf(g_app); }

int SetupTest::Run(const std::string& arguments) {
  const std::string commandLine = "Setup" + (arguments.empty() ? "" : " " + arguments);
  win32::SetCommandLine(commandLine.c_str());
  CSetupApp app;
  g_app = &app;
  std::string line = arguments;
  AfxWinInit(GetModuleHandleA(nullptr), nullptr, line.data(), SW_SHOWNORMAL);
  app.InitInstance();
  afx::sim::Pump();
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  g_app = nullptr;
  return app.ExitInstance();
}

int SetupTest::RunDialog(const std::string& arguments, const std::function<void(HWND)>& action) {
  afx::sim::OnModal(action);
  return Run(arguments);
}

std::vector<std::string> SetupTest::MessageTexts() {
  std::vector<std::string> texts;
  for (const auto& box : afx::sim::MessageBoxes()) texts.push_back(box.text);
  return texts;
}

}  // namespace setuptest
