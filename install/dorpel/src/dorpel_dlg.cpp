// The remover's dialog: start checks, the removal in its steps, and the self-removing batch.
#include "dorpel/dorpel_dlg.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>

#include "WynFiles.h"
#include "WynUtil.h"
#include "ZYXSettings.h"
#include "dorpel/resources.h"
#include "setup/process.h"
#include "win32/windows.h"

namespace {

constexpr const char* kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr const char* kDefaultShellFolders = ".DEFAULT\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr const char* kDefaultTxt1 = "Orvit Scan Demo";
constexpr const char* kDefaultTxt2 = "Orvit Scan Demo Uninstall";
constexpr const char* kBatchName = "ZYXDemoU.BAT";
constexpr DWORD kLanguageVersion = 0x10000;

// A value of a shell folder key, empty when the key or the value cannot be read (260 bytes).
std::string ReadShellFolder(HKEY root, const char* key, const char* value) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(root, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return {};
  char buffer[MAX_PATH] = {};
  DWORD size = sizeof buffer, type = 0;
  const LONG r = RegQueryValueExA(k, value, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(k);
  if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
  buffer[MAX_PATH - 1] = 0;
  return buffer;
}

std::string CommonProgramsFolder() {
  std::string folder = ReadShellFolder(HKEY_LOCAL_MACHINE, kShellFolders, "Common Programs");
  return folder.empty() ? ReadShellFolder(HKEY_USERS, kDefaultShellFolders, "Programs") : folder;
}

std::string ReadSetting(const char* section, const char* key, const char* defaultValue, const char* file) {
  char value[MAX_PATH] = {};
  ReadSettingString(section, key, defaultValue, value, sizeof value, file);
  return value;
}

// A shortcut's name read back from the settings file serves only as a plain name (no folder part,
// no "." or ".."), so that a tampered file cannot aim the deletions elsewhere.
std::string PlainNameOr(const std::string& name, const char* defaultName) {
  const bool plain = !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos;
  return plain ? name : defaultName;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

bool SameFolder(const std::string& a, const std::string& b) {
  auto trimmed = [](std::string s) {
    while (s.size() > 1 && (s.back() == '\\' || s.back() == '/')) s.pop_back();
    return s;
  };
  return EqualNoCase(trimmed(a), trimmed(b));
}

bool FolderIsEmpty(const std::string& folder) {
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((folder + "\\*.*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return true;
  bool empty = true;
  do empty = std::strcmp(entry.cFileName, ".") == 0 || std::strcmp(entry.cFileName, "..") == 0;
  while (empty && FindNextFileA(find, &entry));
  FindClose(find);
  return empty;
}

// The common application data folder (empty when the shell cannot give it).
std::string CommonAppData() {
  char path[MAX_PATH] = {};
  return SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, path)) ? path : "";
}

// "<common app data>\Orvit<tail>": the backslash is left out when the folder ends with one.
std::string UnderCommonAppData(const std::string& appData, const char* tail) {
  return appData + (!appData.empty() && appData.back() == '\\' ? "" : "\\") + "Orvit" + tail;
}

void CopyPath(char (&out)[MAX_PATH], const std::string& text) {
  std::snprintf(out, sizeof out, "%s", text.c_str());
}

std::string BatchText(const std::string& folder, const std::string& batch) {
  const std::string exe = "\"" + folder + "\\Dorpel.exe\"";
  return ":delexe\r\n"
         "del " + exe + "\r\n"
         "if exist " + exe + " goto delexe\r\n"
         "cd \"" + folder + "\\..\"\r\n"
         "rmdir \"" + folder + "\"\r\n"
         "del \"" + batch + "\"\r\n";
}

}  // namespace

bool StartSelfRemoval(LPCSTR installFolder) {
  const std::string folder = installFolder;
  // Such a folder would break out of the batch's quoted paths.
  if (folder.find_first_of("\"\r\n") != std::string::npos) return false;
  const DWORD attributes = GetFileAttributesA(installFolder);
  if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesA(installFolder, attributes & ~FILE_ATTRIBUTE_READONLY);
  char temp[MAX_PATH] = {};
  const DWORD n = GetTempPathA(sizeof temp, temp);
  if (n == 0 || n >= sizeof temp) return false;
  const std::string batch = std::string(temp) + kBatchName;
  // Whatever lies at the name (a link planted there included) goes first, and the batch is then
  // created new, which never follows a link.
  DeleteFileA(batch.c_str());
  HANDLE file = CreateFileA(batch.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const std::string text = BatchText(folder, batch);
  DWORD written = 0;
  const BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  if (!ok || written != text.size()) return false;

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process{};
  std::string commandLine = batch;
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, IDLE_PRIORITY_CLASS | CREATE_SUSPENDED,
                      nullptr, nullptr, &startup, &process))
    return false;
  SetThreadPriority(process.hThread, THREAD_PRIORITY_IDLE);
  CloseHandle(process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  return true;
}

struct CDorpelDlg::Shortcuts {
  std::string txt1, txt2;
  std::string startMenu;  // the folder the start menu shortcuts lie in
  bool ownStartMenu = false;  // a start menu folder of the demo's own, which goes when empty
  std::string desktop;
  std::string quickLaunch;  // the quick launch shortcut, or empty
};

BEGIN_MESSAGE_MAP(CDorpelDlg, CDialog)
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
END_MESSAGE_MAP()

CDorpelDlg::CDorpelDlg(CWnd* parent) : CDialog(IDD_DORPEL, parent) {
  m_hIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_DORPEL));
  const std::string appData = CommonAppData();
  const std::string toolkit = UnderCommonAppData(appData, "\\Zyx");
  CopyPath(m_szToolkitIni, FolderExists(toolkit.c_str()) ? toolkit + "\\Orvit200.ini" : std::string("Orvit200.ini"));
  const std::string settings = UnderCommonAppData(appData, "\\ScanDemo");
  if (!FolderExists(settings.c_str())) CreateDirectoryA(settings.c_str(), nullptr);
  CopyPath(m_szSettingsFile, FolderExists(settings.c_str()) ? settings + "\\ZYXDemo.ini" : std::string("zyxdemo.ini"));
}

CDorpelDlg::~CDorpelDlg() {
  if (dorpel::g_pLng == &m_Lng) dorpel::g_pLng = nullptr;
}

void CDorpelDlg::FindInstallFolder() {
  ReadSettingString("Install", "Folder", "", m_szInstallFolder, sizeof m_szInstallFolder, m_szSettingsFile);
  if (m_szInstallFolder[0] != 0) return;
  // The toolkit's "bin" folder: InstallDirectory, else Directory less its last seven characters.
  char folder[MAX_PATH] = {};
  GetPrivateProfileStringA("Defaults", "InstallDirectory", "", folder, sizeof folder, m_szToolkitIni);
  if (folder[0] == 0) {
    GetPrivateProfileStringA("Defaults", "Directory", "", folder, sizeof folder, m_szToolkitIni);
    const size_t n = std::strlen(folder);
    folder[n > 7 ? n - 7 : 0] = 0;
  }
  if (folder[0] != 0) CopyPath(m_szInstallFolder, std::string(folder) + "\\bin");
}

void CDorpelDlg::Relabel() {
  EnumChildWindows(
      m_hWnd,
      [](HWND child, LPARAM) -> BOOL {
        char text[1024];
        if (dorpel::g_pLng != nullptr && dorpel::g_pLng->GetText(static_cast<UINT>(::GetDlgCtrlID(child)), text, sizeof text) > 0)
          SetWindowTextA(child, text);
        return TRUE;
      },
      0);
}

BOOL CDorpelDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  FindInstallFolder();
  char language[100] = "English";
  char name[100] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SENGLANGUAGE, name, sizeof name) > 0)
    std::snprintf(language, sizeof language, "%s", name);
  m_Lng.Create(m_hWnd, m_szInstallFolder, language, kLanguageVersion);
  dorpel::g_pLng = &m_Lng;

  char title[100] = {};
  m_Lng.GetText(IDS_TITLE, title, sizeof title);
  char program[MAX_PATH] = {}, productVersion[64], fileVersion[64], shortVersion[64];
  GetModuleFileNameA(nullptr, program, sizeof program);
  GetFileVersionStrings(program, productVersion, fileVersion, shortVersion);
  SetWindowText((std::string(title) + " (" + fileVersion + ")").c_str());
  Relabel();
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);

  char own[1024] = {};
  GetDlgItemTextA(m_hWnd, IDC_FOLDER_TEXT, own, sizeof own);
  // A translated text is a format only when it takes what the built-in one takes.
  const std::string format = SameConversions(own, kFolderTextFormat) ? own : kFolderTextFormat;
  char text[2048];
  std::snprintf(text, sizeof text, format.c_str(), m_szInstallFolder);
  SetDlgItemTextA(m_hWnd, IDC_FOLDER_TEXT, text);

  if (!FolderExists(m_szInstallFolder)) {
    m_Lng.MessageBox(m_hWnd, IDS_NO_PROGRAM_FOLDER, MB_OK | MB_ICONEXCLAMATION, m_szInstallFolder);
    PostMessage(WM_COMMAND, IDCANCEL, 0);
  }
  if (!FileExists((std::string(m_szInstallFolder) + "\\ZYXDemo.exe").c_str())) {
    m_Lng.MessageBox(m_hWnd, IDS_NO_PROGRAM_FOLDER, MB_OK | MB_ICONEXCLAMATION, m_szInstallFolder);
    PostMessage(WM_COMMAND, IDCANCEL, 0);
  }
  return TRUE;
}

void CDorpelDlg::SetStatus(UINT id) {
  char text[1024] = {};
  if (id != 0) m_Lng.GetText(id, text, sizeof text);
  SetDlgItemTextA(m_hWnd, IDC_STATUS_LINE, text);
  ::UpdateWindow(::GetDlgItem(m_hWnd, IDC_STATUS_LINE));
}

CDorpelDlg::Shortcuts CDorpelDlg::ReadShortcuts() const {
  Shortcuts s;
  s.txt1 = PlainNameOr(ReadSetting("Install", "Txt1", kDefaultTxt1, m_szSettingsFile), kDefaultTxt1);
  s.txt2 = PlainNameOr(ReadSetting("Install", "Txt2", kDefaultTxt2, m_szSettingsFile), kDefaultTxt2);
  const std::string commonPrograms = CommonProgramsFolder();
  s.startMenu = ReadSetting("Install", "StartMenu", "", m_szSettingsFile);
  // Only a start menu folder of the demo's own below the common programs folder is ever removed.
  s.ownStartMenu = !s.startMenu.empty() && !SameFolder(s.startMenu, commonPrograms);
  if (s.startMenu.empty()) s.startMenu = commonPrograms;
  s.desktop = ReadSetting("Install", "Desktop", "", m_szSettingsFile);
  if (s.desktop.empty()) s.desktop = ReadShellFolder(HKEY_LOCAL_MACHINE, kShellFolders, "Common Desktop");
  const std::string quickBar = ReadSetting("Install", "QuickBar", "", m_szSettingsFile);
  if (!quickBar.empty()) s.quickLaunch = quickBar + "\\" + s.txt1 + ".lnk";
  return s;
}

void CDorpelDlg::RemoveRegistryKeys() const {
  struct Key {
    const char* parent;
    const char* child;
  } const keys[] = {
      {"SOFTWARE\\Orvit", "Scan Demo"},
      {"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths", "ZYXDemo.exe"},
      {"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", "Orvit Scan Demo"},
  };
  for (const Key& k : keys) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, k.parent, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
      continue;
    RegDeleteTreeA(key, k.child);
    RegCloseKey(key);
  }
}

bool CDorpelDlg::RemoveShortcuts(const Shortcuts& s) {
  const wynfiles::Ask ask = m_Lng.Ask(m_hWnd);
  bool ok = true;
  for (const std::string& name : {s.txt1, std::string(kDefaultTxt1), s.txt2})
    ok = wynfiles::DeleteFile(ask, (s.startMenu + "\\" + name + ".lnk").c_str(), FALSE) && ok;
  if (s.ownStartMenu && FolderIsEmpty(s.startMenu)) ok = wynfiles::RemoveFolder(ask, s.startMenu.c_str(), FALSE, FALSE) && ok;
  ok = wynfiles::DeleteFile(ask, (s.desktop + "\\" + s.txt1 + ".lnk").c_str(), FALSE) && ok;
  ok = wynfiles::DeleteFile(ask, (s.desktop + "\\Orvit Scan Demo without Scanner.lnk").c_str(), FALSE) && ok;
  if (!s.quickLaunch.empty()) ok = wynfiles::DeleteFile(ask, s.quickLaunch.c_str(), FALSE) && ok;
  return ok;
}

bool CDorpelDlg::RemoveProgramFiles() {
  const wynfiles::Ask ask = m_Lng.Ask(m_hWnd);
  const std::string folder = m_szInstallFolder;
  bool ok = true;
  for (const char* sub : {"\\Lng0100", "\\Images"}) {
    const std::string path = folder + sub;
    ok = wynfiles::DeleteFolderTree(ask, path.c_str(), FALSE, TRUE) && ok;
    ok = wynfiles::RemoveFolder(ask, path.c_str(), FALSE, FALSE) && ok;
  }
  ok = wynfiles::DeleteFile(ask, (folder + "\\Help\\ZYXDemo.chm").c_str(), FALSE) && ok;
  wynfiles::RemoveFolder(ask, (folder + "\\Help").c_str(), FALSE, TRUE);
  ok = wynfiles::DeleteFile(ask, (folder + "\\ZYXDemo.exe").c_str(), FALSE) && ok;
  return ok;
}

void CDorpelDlg::OnOK() {
  const Shortcuts shortcuts = ReadShortcuts();
  if (!FolderExists(m_szInstallFolder)) {
    m_Lng.MessageBox(m_hWnd, IDS_NO_PROGRAM_FOLDER, MB_OK | MB_ICONEXCLAMATION, m_szInstallFolder);
    return;
  }
  SetStatus(IDS_REMOVING_REGISTRY);
  RemoveRegistryKeys();
  SetStatus(IDS_REMOVING_SHORTCUTS);
  bool ok = RemoveShortcuts(shortcuts);
  SetStatus(IDS_REMOVING_FILES);
  ok = RemoveProgramFiles() && ok;
  if (ok) ok = wynfiles::DeleteFile(m_Lng.Ask(m_hWnd), m_szSettingsFile, FALSE) != FALSE;
  SetStatus(0);
  if (ok) {
    m_Lng.MessageBox(m_hWnd, IDS_COMPLETE, MB_OK | MB_ICONINFORMATION);
    m_Outcome = Outcome::Removed;
    StartSelfRemoval(m_szInstallFolder);
  } else {
    m_Lng.MessageBox(m_hWnd, IDS_FAILED, MB_OK | MB_ICONEXCLAMATION);
    m_Outcome = Outcome::Failed;
  }
  EndDialog(IDOK);
}

void CDorpelDlg::OnPaint() {
  if (!AfxPaintMinimizedIcon(this, m_hIcon)) CDialog::OnPaint();
}

HCURSOR CDorpelDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }
