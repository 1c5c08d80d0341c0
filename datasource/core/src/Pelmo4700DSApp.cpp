// The application object: load and unload of the library, the language and the trace log.
#include "Pelmo4700DSApp.h"

#include <new>

#include "Pelmo4700DataSource.h"
#include "SettingsDlg.h"
#include "afx/commctrl.h"
#include "win32/files.h"
#include "win32/registry.h"
#include "win32/system.h"

CPelmo4700DataSource* g_pDataSource = nullptr;

namespace {

constexpr char kLanguageKey[] = "Software\\PELMO";
constexpr char kLogFile[] = "Pelmo4700.log";
constexpr char kLogPathValue[] = "DSLogFileName";

// At most three ASCII letters: anything else could name a file outside the library's folder.
bool IsLanguageAbbreviation(const std::string& text) {
  if (text.size() > 3) return false;
  for (char c : text)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

}  // namespace

CPelmo4700DSApp::CPelmo4700DSApp() : CWinApp(nullptr) {}

BOOL CPelmo4700DSApp::InitInstance() {
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  CWinApp::InitInstance();
  SetDataSourceUI(MakeDataSourceDialogs());
  if (g_pDataSource == nullptr) {
    g_pDataSource = new (std::nothrow) CPelmo4700DataSource;
    if (g_pDataSource == nullptr) return FALSE;
    if (!g_pDataSource->Initialize(AfxGetInstanceHandle())) return FALSE;
  }
  SelectLanguage();
  HMODULE strings = AfxGetResourceHandle();
  std::string key = LoadTWAINString(strings, IDS_MANUFACTURER) + "\\" + LoadTWAINString(strings, IDS_PRODUCT_FAMILY);
  DebugTraceInit(kLogFile, key.c_str(), kLogPathValue);
  return TRUE;
}

int CPelmo4700DSApp::ExitInstance() {
  if (g_pDataSource != nullptr) {
    g_pDataSource->Terminate();
    delete g_pDataSource;
    g_pDataSource = nullptr;
    DebugTraceTerm();
  }
  if (m_hLanguageLibrary != nullptr) {
    AfxSetResourceHandle(AfxGetInstanceHandle());
    FreeLibrary(m_hLanguageLibrary);
    m_hLanguageLibrary = nullptr;
  }
  return CWinApp::ExitInstance();
}

bool CPelmo4700DSApp::SelectLanguageName(std::string* abbreviation) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kLanguageKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    char value[260] = {};
    DWORD size = sizeof value, type = 0;
    LONG rc = RegQueryValueExA(key, "Language", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    const bool text = rc == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ) &&
                      (size == 0 || (size <= sizeof value && value[size - 1] == '\0'));
    if (text && IsLanguageAbbreviation(value)) {
      *abbreviation = value;
      return true;
    }
  }
  const LANGID language = GetUserDefaultUILanguage();
  const LCID locale = static_cast<LCID>((language & 0x3FF) | 0x400);
  char name[4] = {};
  if (GetLocaleInfoA(locale, LOCALE_SABBREVLANGNAME, name, sizeof name) == 0) return false;
  *abbreviation = name;
  if (*abbreviation == "CHT") *abbreviation = "CHS";
  return IsLanguageAbbreviation(*abbreviation);
}

void CPelmo4700DSApp::SelectLanguage() {
  std::string abbreviation;
  if (!SelectLanguageName(&abbreviation)) return;
  char path[MAX_PATH + 1] = {};
  DWORD length = GetModuleFileNameA(AfxGetInstanceHandle(), path, MAX_PATH);
  if (length == 0 || length > MAX_PATH) return;
  LoadResourceLibrary(std::string(path, length), abbreviation);
}

void CPelmo4700DSApp::LoadResourceLibrary(const std::string& libraryPath, const std::string& abbreviation) {
  size_t slash = libraryPath.find_last_of("\\/");
  if (slash == std::string::npos) return;
  std::string path = libraryPath.substr(0, slash + 1) + "PelmoRes" + abbreviation + ".dll";
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  m_hLanguageLibrary = LoadLibraryA(path.c_str());
  if (m_hLanguageLibrary != nullptr) AfxSetResourceHandle(m_hLanguageLibrary);
}
