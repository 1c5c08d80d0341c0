// The installer's OK: keeping the first image folder, removing the older generation and the
// previous installation, and the installation itself with its copy, settings, registry and
// shortcuts.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "WynUtil.h"
#include "ZYXSettings.h"
#include "com/combase.h"
#include "demosetup/SetupDlg.h"
#include "demosetup/SetupResources.h"
#include "demosetup/SetupRoutines.h"
#include "setup/shell_link.h"

namespace {

using setupdemo::JoinPath;
using setupdemo::kMaxPath;

constexpr UINT kError = MB_OK | MB_ICONEXCLAMATION;
constexpr int kMaxCopyDepth = 32;
constexpr const char* kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// The face name "ＭＳ Ｐゴシック" in the Japanese code page.
constexpr const char kJapaneseFace[] = "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";

// The maker's contacts, set by the build.
#ifndef SETUP_HELP_LINK
#define SETUP_HELP_LINK "https://www.orvit.example/support"
#endif
#ifndef SETUP_HELP_TELEPHONE
#define SETUP_HELP_TELEPHONE "+1 555 0100"
#endif
#ifndef SETUP_PUBLISHER
#define SETUP_PUBLISHER "Orvit"
#endif
#ifndef SETUP_URL_INFO_ABOUT
#define SETUP_URL_INFO_ABOUT "https://www.orvit.example"
#endif

// Deletes the subkey with all its subkeys when the key opens with full access.
void DeleteSubkey(const char* key, const char* subkey) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) return;
  RegDeleteTreeA(k, subkey);
  RegCloseKey(k);
}

HKEY CreateKey(const std::string& path) {
  HKEY key = nullptr;
  return RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                         &key, nullptr) == ERROR_SUCCESS
             ? key
             : nullptr;
}

bool SetString(HKEY key, const char* name, const std::string& value) {
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

bool SetNumber(HKEY key, const char* name, DWORD value) {
  return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) == ERROR_SUCCESS;
}

// A name read back from the settings file counts only as a plain file name.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name.find_first_of("\\/:") == std::string::npos && name.find("..") == std::string::npos;
}

std::string KnownFolder(int csidl) {
  char path[MAX_PATH] = {};
  return SUCCEEDED(SHGetFolderPathA(nullptr, csidl, nullptr, 0, path)) ? path : "";
}

// Without a trailing backslash, for comparing folders.
std::string Trimmed(std::string path) {
  while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path;
}

}  // namespace

void CSetupDlg::OnOK() {
  ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), FALSE);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDCANCEL), FALSE);
  KeepImages();
  RemoveOlderGeneration();
  RemovePreviousInstall();
  Install();
}

void CSetupDlg::KeepImages() {
  std::string target;
  if (!JoinPath(m_InstallFolder, "Images\\00000001", &target)) return;
  std::string source = Setting("Install", "Folder", "") + "\\Images\\00000001";
  if (!FolderExists(source.c_str())) source = "C:\\Program Files\\Orvit\\ZYX Demo\\Images\\00000001";
  if (!FolderExists(source.c_str())) return;
  if (strncasecmp(source.c_str(), target.c_str(), target.size()) != 0) CopyFolder(source, target, m_hWnd);
}

void CSetupDlg::DeleteShellShortcut(const std::string& path) {
  m_pLng->DeleteFile(path.c_str());
  SHChangeNotify(SHCNE_DELETE, SHCNF_PATHA, path.c_str(), nullptr);
}

void CSetupDlg::RemoveOlderGeneration() {
  for (const std::string* desktop : {&m_UserDesktop, &m_CommonDesktop}) {
    if (desktop->empty()) continue;
    DeleteShellShortcut(*desktop + "\\ZYX Scan Demo.lnk");
    DeleteShellShortcut(*desktop + "\\ZYX Demo without Scanner.lnk");
  }
  const std::string quickBar = Setting("Install", "QuickBar", "");
  if (!quickBar.empty()) DeleteShellShortcut(quickBar + "\\ZYX Scan Demo.lnk");
  m_pLng->DeleteFile((m_CommonPrograms + "\\Orvit ZYX\\ZYX Scan Demo Uninstall.lnk").c_str());
  m_pLng->DeleteFile((m_CommonPrograms + "\\Orvit ZYX\\ZYX Scan Demo.lnk").c_str());
  m_pLng->RemoveFolder((m_CommonPrograms + "\\Orvit ZYX").c_str(), TRUE);
  const std::string programFiles = m_ProgramFiles.empty() ? "C:\\Program Files" : m_ProgramFiles;
  const std::string old = programFiles + "\\Orvit\\ZYX Demo";
  if (FolderExists(old.c_str())) {
    m_pLng->DeleteFolderTree(old.c_str(), FALSE, TRUE);
    m_pLng->DeleteFile((old + "\\Dorpel.exe").c_str());
    m_pLng->RemoveFolder(old.c_str(), FALSE);
    WriteSettingString("Install", "StartMenu", "", m_Settings.c_str());
  }
  m_pLng->RemoveFolder((m_CommonPrograms + "\\ZYX Scan Demo").c_str(), FALSE);
  DeleteSubkey("SOFTWARE\\Orvit", "ZYXDemo");
  DeleteSubkey("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App Paths", "zyxdemo.exe");
  DeleteSubkey(kUninstallKey, "ZYX Scan Demo");
}

bool CSetupDlg::IsInstallFolder(const std::string& folder) const {
  const std::string f = Trimmed(folder);
  if (f.size() <= 3 && f.find(':') != std::string::npos) return false;  // "C:" or "C:\"
  for (int csidl : {CSIDL_WINDOWS, CSIDL_SYSTEM, CSIDL_PROGRAM_FILES}) {
    const std::string system = Trimmed(KnownFolder(csidl));
    if (!system.empty() && strcasecmp(system.c_str(), f.c_str()) == 0) return false;
  }
  if (!m_ProgramFiles.empty() && strcasecmp(Trimmed(m_ProgramFiles).c_str(), f.c_str()) == 0) return false;
  return FileExists((f + "\\ZYXDemo.exe").c_str()) || FileExists((f + "\\Dorpel.exe").c_str());
}

void CSetupDlg::RemovePreviousInstall() {
  std::string txt1 = Setting("Install", "Txt1", "Orvit Scan Demo");
  std::string txt2 = Setting("Install", "Txt2", "Orvit Scan Demo Uninstall");
  if (!IsPlainName(txt1)) txt1 = "Orvit Scan Demo";
  if (!IsPlainName(txt2)) txt2 = "Orvit Scan Demo Uninstall";
  for (const std::string* desktop : {&m_UserDesktop, &m_CommonDesktop}) {
    if (desktop->empty()) continue;
    m_pLng->DeleteFile((*desktop + "\\" + txt1 + ".lnk").c_str());
    m_pLng->DeleteFile((*desktop + "\\" + txt2 + ".lnk").c_str());
  }
  const std::string quickBar = Setting("Install", "QuickBar", "");
  if (!quickBar.empty()) m_pLng->DeleteFile((quickBar + "\\Orvit Scan Demo.lnk").c_str());
  m_pLng->DeleteFolderTree((m_CommonPrograms + "\\Orvit Scan Demo").c_str(), TRUE, TRUE);

  const std::string old = Setting("Install", "Folder", m_InstallFolder.c_str());
  if (FolderExists(old.c_str()) && IsInstallFolder(old)) {
    const std::string defaults = old + "\\Images\\Default";
    m_pLng->DeleteFolderTree(defaults.c_str(), FALSE, FALSE);
    m_pLng->RemoveFolder(defaults.c_str(), TRUE);
    const std::string images = old + "\\Images";
    if (std::strncmp(old.c_str(), m_InstallFolder.c_str(), m_InstallFolder.size()) != 0) {
      m_pLng->DeleteFolderTree(images.c_str(), FALSE, TRUE);
      m_pLng->RemoveFolder(images.c_str(), TRUE);
    }
    m_pLng->RemoveFolder(images.c_str(), TRUE);
    const std::string languages = old + "\\Lng0100";
    m_pLng->DeleteFolderTree(languages.c_str(), FALSE, TRUE);
    m_pLng->RemoveFolder(languages.c_str(), m_bSilent ? TRUE : FALSE);
    m_pLng->DeleteFile((old + "\\Help\\ZYXDemo.chm").c_str());
    m_pLng->RemoveFolder((old + "\\Help").c_str(), TRUE);
    m_pLng->DeleteFile((old + "\\ZYXDemo.exe").c_str());
    m_pLng->DeleteFile((old + "\\Dorpel.exe").c_str());
  }
  DeleteSubkey("SOFTWARE\\Orvit", "Scan Demo");
  DeleteSubkey("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths", "zyxdemo.exe");
  DeleteSubkey(kUninstallKey, "Orvit Scan Demo");
}

void CSetupDlg::Install() {
  char current[MAX_PATH] = {};
  GetCurrentDir(current, sizeof current);
  const std::string source = std::string(current) + "\\Program";
  std::string startMenu = Setting("Install", "StartMenu", "");
  if (startMenu.empty() || !FolderExists(startMenu.c_str())) {
    startMenu = m_CommonPrograms + "\\Orvit Lumicore";
    if (!FolderExists(startMenu.c_str())) startMenu = m_CommonPrograms + "\\Orvit ZYX";
    if (!FolderExists(startMenu.c_str())) startMenu = m_CommonPrograms + "\\Orvit Scan Demo";
  }
  const std::string txt1 = Text(IDS_SHORTCUT_NAME), txt2 = Text(IDS_REMOVER_NAME);
  const std::string d1 = Text(IDS_SHORTCUT_DESCRIPTION), d2 = Text(IDS_REMOVER_DESCRIPTION);
  if (InstallFiles(source)) {
    ::SetDlgItemTextA(m_hWnd, IDC_STATUS, Text(IDS_UPDATING_REGISTRY).c_str());
    WriteSettings(startMenu, txt1, txt2);
    if (!WriteRegistry()) {
      m_pLng->MessageBox(IDS_INSTALL_FAILED, kError);
    } else {
      ::SetDlgItemTextA(m_hWnd, IDC_STATUS, Text(IDS_UPDATING_SHORTCUTS).c_str());
      const HRESULT com = CoInitialize(nullptr);
      if (com == S_OK || com == S_FALSE) {
        if (MakeShortcuts(startMenu, txt1, txt2, d1, d2)) {
          ::SetDlgItemTextA(m_hWnd, IDC_STATUS, "");
          if (!m_bSilent) m_pLng->MessageBox(IDS_COMPLETE, MB_OK);
          m_bCompleted = true;
          EndDialog(IDOK);
        }
        CoUninitialize();
      }
    }
  }
  ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), TRUE);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDCANCEL), TRUE);
  // A silent run has nobody to press Cancel after a failure: it ends as Cancel would end it.
  if (m_bSilent && IsWindow(m_hWnd) && !m_bCompleted) EndDialog(IDCANCEL);
}

bool CSetupDlg::InstallFiles(const std::string& source) {
  if (!CreateFolderPath(m_InstallFolder) || !FolderExists(m_InstallFolder.c_str())) {
    m_pLng->MessageBox(IDS_CANNOT_CREATE_FOLDER, kError, m_InstallFolder.c_str(), -1);
    return false;
  }
  HWND status = ::GetDlgItem(m_hWnd, IDC_STATUS);
  std::string first, defaults;
  bool ok = JoinPath(m_InstallFolder, "Images\\00000001", &first) &&
            JoinPath(m_InstallFolder, "Images\\Default", &defaults) && CopyFolder(source, m_InstallFolder, status);
  if (ok && !FileExists((first + "\\00000001.ini").c_str())) ok = CopyFolder(defaults, first, status);
  if (!ok) m_pLng->MessageBox(IDS_INSTALL_FAILED, kError);
  return ok;
}

void CSetupDlg::WriteSettings(const std::string& startMenu, const std::string& txt1, const std::string& txt2) {
  const char* file = m_Settings.c_str();
  WriteSettingString("Screen", "Language", m_LanguageName.c_str(), file);
  if (m_LanguageName == "Japanese") {
    WriteSettingString("Screen", "Font", (std::string("-12,0,0,400,0,0,0,128,1,2,1,34,") + kJapaneseFace).c_str(), file);
    WriteSettingString("Screen", "FontImage", (std::string("-20,0,0,400,0,0,0,128,3,2,1,34,") + kJapaneseFace).c_str(),
                       file);
  }
  WriteSettingString("Install", "Folder", m_InstallFolder.c_str(), file);
  WriteSettingString("Install", "StartMenu", startMenu.c_str(), file);
  WriteSettingString("Install", "Desktop", m_CommonDesktop.c_str(), file);
  WriteSettingString("Install", "QuickBar", m_QuickLaunch.c_str(), file);
  WriteSettingString("Install", "Txt1", txt1.c_str(), file);
  WriteSettingString("Install", "Txt2", txt2.c_str(), file);
  WritePrivateProfileStringA("Scanner", "Device", nullptr, file);
}

// Every key and value must be written: without them the remover cannot find what to remove.
bool CSetupDlg::WriteRegistry() {
  bool ok = true;
  if (HKEY version = CreateKey("SOFTWARE\\Orvit\\Scan Demo\\" + m_VersionToInstall)) {
    RegCloseKey(version);
  } else {
    ok = false;
  }
  if (HKEY paths = CreateKey("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\ZYXDemo.exe")) {
    ok = SetString(paths, nullptr, m_InstallFolder + "\\ZYXDemo.exe") && ok;
    ok = SetString(paths, "Path", m_InstallFolder) && ok;
    RegCloseKey(paths);
  } else {
    ok = false;
  }
  if (HKEY uninstall = CreateKey(std::string(kUninstallKey) + "\\Orvit Scan Demo")) {
    ok = SetString(uninstall, "DisplayName", "Orvit Scan Demo") && ok;
    ok = SetString(uninstall, "DisplayVersion", m_VersionToInstall) && ok;
    ok = SetString(uninstall, "HelpLink", SETUP_HELP_LINK) && ok;
    ok = SetString(uninstall, "HelpTelephone", SETUP_HELP_TELEPHONE) && ok;
    ok = SetString(uninstall, "InstalLocation", m_InstallFolder) && ok;
    ok = SetString(uninstall, "Publisher", SETUP_PUBLISHER) && ok;
    ok = SetString(uninstall, "UninstallString", m_InstallFolder + "\\Dorpel.exe") && ok;
    ok = SetString(uninstall, "URLInfoAbout", SETUP_URL_INFO_ABOUT) && ok;
    ok = SetNumber(uninstall, "VersionMajor", m_dwMajor) && ok;
    ok = SetNumber(uninstall, "VersionMinor", m_dwMinor) && ok;
    RegCloseKey(uninstall);
  } else {
    ok = false;
  }
  return ok;
}

bool CSetupDlg::MakeShortcuts(const std::string& startMenu, const std::string& txt1, const std::string& txt2,
                              const std::string& d1, const std::string& d2) {
  CreateDirectoryA(startMenu.c_str(), nullptr);
  if (!FolderExists(startMenu.c_str())) {
    m_pLng->MessageBox(IDS_CANNOT_CREATE_FOLDER, kError, startMenu.c_str(), -1);
    return false;
  }
  const std::string demo = m_InstallFolder + "\\ZYXDemo.exe", remover = m_InstallFolder + "\\Dorpel.exe";
  struct Shortcut {
    std::string folder, name, target, description;
    bool wanted;
  };
  const Shortcut shortcuts[] = {
      {m_CommonDesktop, txt1, demo, d1, m_bDesktop},
      {startMenu, txt1, demo, d1, true},
      {startMenu, txt2, remover, d2, true},
      {m_QuickLaunch, txt1, demo, d1, !m_QuickLaunch.empty()},
  };
  for (const Shortcut& s : shortcuts) {
    if (!s.wanted) continue;
    if (!CreateShortcut(s.folder + "\\" + s.name + ".lnk", s.target, s.description)) {
      m_pLng->MessageBox(IDS_CANNOT_CREATE_SHORTCUT, kError, s.target.c_str());
      return false;
    }
  }
  return true;
}

bool CSetupDlg::CreateShortcut(const std::string& shortcut, const std::string& target, const std::string& description) {
  if (shortcut.size() > kMaxPath || target.size() > kMaxPath) return false;
  const size_t cut = shortcut.rfind('\\');
  if (cut != std::string::npos) CreateFolderPath(shortcut.substr(0, cut));
  IShellLinkA* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&link))))
    return false;
  const size_t slash = target.rfind('\\');
  link->SetPath(target.c_str());
  link->SetWorkingDirectory(slash == std::string::npos ? "" : target.substr(0, slash).c_str());
  link->SetArguments("");
  link->SetDescription(description.c_str());
  IPersistFile* file = nullptr;
  HRESULT hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
  if (SUCCEEDED(hr)) {
    WCHAR wide[MAX_PATH] = {};
    MultiByteToWideChar(CP_ACP, 0, shortcut.c_str(), -1, wide, MAX_PATH);
    hr = file->Save(wide, TRUE);
    file->Release();
  }
  link->Release();
  return hr == S_OK;
}

bool CSetupDlg::CreateFolderPath(const std::string& path) {
  for (size_t at = 0; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '\\') continue;
    const std::string folder = path.substr(0, at);
    // The drive and the empty start of a rooted path are no folders to make.
    if (folder.empty() || folder.back() == ':') continue;
    CreateDirectoryA(folder.c_str(), nullptr);
    int tries = 0;
    while (!FolderExists(folder.c_str())) {
      if (!m_pLng->AskRetry(&tries, IDS_CANNOT_CREATE_FOLDER, folder.c_str(), static_cast<int>(GetLastError())))
        return false;
      CreateDirectoryA(folder.c_str(), nullptr);
    }
  }
  return true;
}

bool CSetupDlg::CopyFolder(const std::string& source, const std::string& destination, HWND status) {
  if (!FolderExists(source.c_str())) return true;
  CreateFolderPath(destination);
  return FolderExists(destination.c_str()) && CopyFolderTree(source, destination, status, 0);
}

bool CSetupDlg::CopyFolderTree(const std::string& source, const std::string& destination, HWND status, int depth) {
  // A tree deeper than any medium holds is a loop of links: it is not followed further.
  if (depth > kMaxCopyDepth) return false;
  for (const WIN32_FIND_DATAA& e : setupdemo::FolderEntries(source)) {
    const std::string from = source + "\\" + e.cFileName;
    std::string to;
    if (!JoinPath(destination, e.cFileName, &to)) {
      m_pLng->MessageBox(IDS_CANNOT_CREATE_FOLDER, kError, (destination + "\\" + e.cFileName).c_str(), -1);
      return false;
    }
    if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      int tries = 0;
      while (!CreateDirectoryA(to.c_str(), nullptr) && !FolderExists(to.c_str()))
        if (!m_pLng->AskRetry(&tries, IDS_CANNOT_CREATE_FOLDER, to.c_str(), static_cast<int>(GetLastError())))
          return false;
      if (!CopyFolderTree(from, to, status, depth + 1)) return false;
      continue;
    }
    if (status != nullptr) ::SetWindowTextA(status, to.c_str());
    setupdemo::ClearProtection(to.c_str());
    int tries = 0;
    while (!CopyFileA(from.c_str(), to.c_str(), FALSE))
      if (!m_pLng->AskRetry(&tries, IDS_CANNOT_COPY_FILE, from.c_str(), to.c_str(), static_cast<int>(GetLastError())))
        return false;
    setupdemo::ClearProtection(to.c_str());
    if (strcasecmp(e.cFileName, "Desktop.INI") == 0) {
      SetFileAttributesA(to.c_str(), FILE_ATTRIBUTE_HIDDEN);
      SetFileAttributesA(destination.c_str(), FILE_ATTRIBUTE_READONLY);
    }
  }
  return true;
}
