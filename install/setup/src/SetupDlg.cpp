// The installer's dialog: construction, the start checks and the minimised picture.
#include "demosetup/SetupDlg.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "WynUtil.h"
#include "ZYXSettings.h"
#include "afx/shlobj.h"
#include "com/combase.h"
#include "demosetup/SetupResources.h"
#include "demosetup/SetupRoutines.h"
#include "setup/shell_link.h"

setupdemo::CWynLng* g_pSetupLanguage = nullptr;

namespace {

constexpr DWORD kLanguageVersion = 0x20000;
constexpr int kLanguageNameSize = 100;
constexpr DWORD kVersionNameSize = 30;
constexpr const char* kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr const char* kDefaultShellFolders =
    ".DEFAULT\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr const char* kQuickLaunchTail = "\\Microsoft\\Internet Explorer\\Quick Launch";

// A string value of the registry (260 bytes), or "" when the key or value cannot be read.
std::string RegistryText(HKEY root, const char* key, const char* name) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(root, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return "";
  char value[MAX_PATH] = {};
  DWORD size = sizeof value - 1, type = 0;
  const LONG result = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(k);
  return result == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ) ? std::string(value) : "";
}

std::string CommonAppData() {
  PIDLIST_ABSOLUTE list = nullptr;
  char path[MAX_PATH] = {};
  if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_COMMON_APPDATA, &list)) && !SHGetPathFromIDListA(list, path))
    path[0] = 0;
  CoTaskMemFree(list);
  return path;
}

// Appends a folder to the common application data path, with one backslash between them.
std::string BelowCommonAppData(const char* folder) {
  const std::string base = CommonAppData();
  if (base.empty()) return "";
  return base.back() == '\\' ? base + folder : base + "\\" + folder;
}

// The platform's formatting (at most 1024 characters) with the caller's arguments.
void Format(LPSTR out, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  wvsprintfA(out, format, args);
  va_end(args);
}

BOOL CALLBACK Relabel(HWND control, LPARAM) {
  char text[1024];
  const int id = GetDlgCtrlID(control);
  if (g_pSetupLanguage != nullptr && id > 0 && g_pSetupLanguage->GetText(static_cast<UINT>(id), text, sizeof text) > 0)
    SetWindowTextA(control, text);
  return TRUE;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSetupDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
END_MESSAGE_MAP()

CSetupDlg::CSetupDlg(const std::string& toolkitSettings, const std::string& settings)
    : CDialog(IDD_SETUP), m_ToolkitSettings(toolkitSettings), m_Settings(settings) {
  m_hIcon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_SETUP));
}

CSetupDlg::~CSetupDlg() {
  if (g_pSetupLanguage == m_pLng.get()) g_pSetupLanguage = nullptr;
}

std::string CSetupDlg::ToolkitSettingsPath() {
  const std::string folder = BelowCommonAppData("Orvit\\Zyx");
  return !folder.empty() && FolderExists(folder.c_str()) ? folder + "\\Orvit200.ini" : "Orvit200.ini";
}

std::string CSetupDlg::SettingsPath() {
  const std::string orvit = BelowCommonAppData("Orvit");
  if (orvit.empty()) return "zyxdemo.ini";
  const std::string folder = orvit + "\\ScanDemo";
  if (!FolderExists(folder.c_str())) CreateDirectoryA(folder.c_str(), nullptr);
  return FolderExists(folder.c_str()) ? folder + "\\ZYXDemo.ini" : "zyxdemo.ini";
}

std::string CSetupDlg::Setting(const char* section, const char* key, const char* defaultValue) const {
  char value[MAX_PATH] = {};
  ReadSettingString(section, key, defaultValue, value, sizeof value, m_Settings.c_str());
  return value;
}

std::string CSetupDlg::Text(UINT id) const {
  char text[MAX_PATH] = {};
  m_pLng->GetText(id, text, sizeof text);
  return text;
}

// The control's text formatted with one value: the language's text when it fits the built-in
// text's conversions, else the built-in text.
void CSetupDlg::SetFormattedText(int control, UINT textId, const std::string& value) {
  if (value.empty()) {
    ::SetDlgItemTextA(m_hWnd, control, "");
    return;
  }
  char format[1024] = {};
  if (m_pLng->GetFormat(textId, format, sizeof format) == 0)
    LoadStringA(GetModuleHandleA(nullptr), textId, format, sizeof format);
  char text[1025] = {};
  Format(text, format, value.c_str());
  ::SetDlgItemTextA(m_hWnd, control, text);
}

BOOL CSetupDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // 1. The language and its texts.
  char language[kLanguageNameSize] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SENGLANGUAGE, language, sizeof language) > 0)
    m_LanguageName = language;
  m_pLng = std::make_unique<setupdemo::CWynLng>(m_hWnd, m_LanguageName.c_str(), kLanguageVersion);
  g_pSetupLanguage = m_pLng.get();
  // 2. Title and captions, then the installer's own file version in the title.
  std::string title = Text(IDS_TITLE);
  if (!title.empty()) SetWindowTextA(m_hWnd, title.c_str());
  EnumChildWindows(m_hWnd, Relabel, 0);
  char self[MAX_PATH] = {}, fileVersion[64], productVersion[64];
  DWORD major = 0, minor = 0;
  GetModuleFileNameA(nullptr, self, sizeof self);
  setupdemo::GetVersionText(self, fileVersion, productVersion, &major, &minor);
  char caption[1024] = {};
  GetWindowTextA(m_hWnd, caption, sizeof caption);
  SetWindowTextA(m_hWnd, (std::string(caption) + " (" + fileVersion + ")").c_str());
  // 3. Icons.
  SendMessageA(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  SendMessageA(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
  // 4. The installed version, 5. the version to install.
  ReadInstalledVersion();
  SetFormattedText(IDC_STATUS, IDS_INSTALLED_LINE, m_InstalledVersion);
  setupdemo::GetVersionText(".\\Program\\ZYXDemo.exe", fileVersion, productVersion, &m_dwMajor, &m_dwMinor);
  m_VersionToInstall = productVersion;
  SetFormattedText(IDC_INSTALL_LINE, IDS_INSTALL_LINE, m_VersionToInstall);
  // 6. The toolkit, 7. the command line.
  const bool toolkitFound = FindToolkitFolder();
  m_bSilent = false;
  const setupdemo::Switches switches = setupdemo::ScanCommandLine(GetCommandLineA());
  m_bSilent = switches.silent;
  m_bDesktop = switches.desktop;
  if (switches.folderGiven) {
    // A folder that does not fit the field is refused rather than cut to another folder.
    if (switches.folder.size() > setupdemo::kMaxPath) {
      m_pLng->MessageBox(IDS_CANNOT_CREATE_FOLDER, MB_OK | MB_ICONEXCLAMATION, switches.folder.c_str(), -1);
      EndDialog(IDCANCEL);
      return TRUE;
    }
    m_InstallFolder = switches.folder;
  }
  // 8. A running demo, 9. a missing toolkit.
  if (IsDemoRunning()) {
    if (!m_bSilent) m_pLng->MessageBox(IDS_DEMO_RUNNING, MB_OK);
    EndDialog(IDCANCEL);
    return TRUE;
  }
  if (!toolkitFound) {
    if (!m_bSilent) m_pLng->MessageBox(IDS_NO_RUNTIME, MB_OK);
    EndDialog(IDCANCEL);
    return TRUE;
  }
  // 10. The folder, and a newer installed version.
  ::SetDlgItemTextA(m_hWnd, IDC_FOLDER, m_InstallFolder.c_str());
  const bool newer = setupdemo::CompareVersions(m_InstalledVersion.c_str(), m_VersionToInstall.c_str()) > 0;
  if (m_bSilent) {
    if (newer) {
      EndDialog(IDOK);
      return TRUE;
    }
    PostMessageA(m_hWnd, WM_COMMAND, IDOK, 0);
  } else if (newer) {
    m_pLng->MessageBox(IDS_NEWER_INSTALLED, MB_OK);
  }
  // 11. The shell folders.
  ReadShellFolders();
  return TRUE;
}

void CSetupDlg::ReadInstalledVersion() {
  m_InstalledVersion.clear();
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvit\\ZYXDemo", 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  char name[kVersionNameSize] = {};
  for (DWORD index = 0;; ++index) {
    DWORD size = kVersionNameSize;
    if (RegEnumKeyExA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
  }
  RegCloseKey(key);
  name[kVersionNameSize - 1] = 0;
  m_InstalledVersion = name;
}

bool CSetupDlg::FindToolkitFolder() {
  char value[MAX_PATH] = {};
  GetPrivateProfileStringA("Defaults", "InstallDirectory", "", value, sizeof value, m_ToolkitSettings.c_str());
  std::string folder = value;
  if (folder.empty()) {
    if (GetPrivateProfileStringA("Defaults", "Directory", "", value, sizeof value, m_ToolkitSettings.c_str()) == 0)
      return false;
    // The value names the toolkit's "\bin\..." subfolder: its last seven characters go.
    folder = value;
    folder = folder.size() > 7 ? folder.substr(0, folder.size() - 7) : "";
    if (folder.empty()) return false;
  }
  std::string bin;
  if (!setupdemo::JoinPath(folder, "bin", &bin)) return false;
  m_InstallFolder = bin;
  return true;
}

bool CSetupDlg::IsDemoRunning() const {
  const std::string programFiles = [] {
    const std::string p = RegistryText(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir");
    return p.empty() ? std::string("C:\\Program Files") : p;
  }();
  const std::string candidates[] = {
      programFiles + "\\Orvit\\ZYX Demo\\ZYXDemo.exe",
      Setting("Install", "Folder", "C:\\Program Files\\Orvit\\Lumcor\\BIN") + "\\ZYXDemo.exe",
      m_InstallFolder + "\\ZYXDemo.exe",
  };
  for (const std::string& path : candidates)
    if (setupdemo::IsFileLocked(path.c_str())) return true;
  return false;
}

void CSetupDlg::ReadShellFolders() {
  m_ProgramFiles = RegistryText(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir");
  m_CommonPrograms = RegistryText(HKEY_LOCAL_MACHINE, kShellFolders, "Common Programs");
  if (m_CommonPrograms.empty()) m_CommonPrograms = RegistryText(HKEY_USERS, kDefaultShellFolders, "Programs");
  m_CommonDesktop = RegistryText(HKEY_LOCAL_MACHINE, kShellFolders, "Common Desktop");
  if (m_CommonDesktop.empty()) m_CommonDesktop = RegistryText(HKEY_USERS, kDefaultShellFolders, "Desktop");
  m_UserDesktop = RegistryText(HKEY_CURRENT_USER, kShellFolders, "Desktop");
  const std::string appData = RegistryText(HKEY_CURRENT_USER, kShellFolders, "AppData");
  m_QuickLaunch.clear();
  if (!appData.empty()) {
    m_QuickLaunch = appData + kQuickLaunchTail;
  } else if (const size_t cut = m_UserDesktop.rfind('\\'); cut != std::string::npos) {
    m_QuickLaunch = m_UserDesktop.substr(0, cut) + "\\Application Data" + kQuickLaunchTail;
  }
  // Without either value the quick launch shortcut is left out.
  if (m_QuickLaunch.size() > setupdemo::kMaxPath) m_QuickLaunch.clear();
}

void CSetupDlg::OnPaint() {
  if (!::IsIconic(m_hWnd)) {
    Default();
    return;
  }
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_hWnd, &paint);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  const int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
  DrawIcon(dc, (client.right - cx + 1) / 2, (client.bottom - cy + 1) / 2, m_hIcon);
  EndPaint(m_hWnd, &paint);
}

HCURSOR CSetupDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }
