// The installer's reduced language manager and its deletion routines.
#include "demosetup/SetupLng.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "WynLng.h"
#include "WynUtil.h"
#include "demosetup/SetupResources.h"
#include "demosetup/SetupRoutines.h"
#include "wynlng_internal.h"

namespace setupdemo {
namespace {

constexpr const char* kSetupIni = ".\\Setup.INI";
constexpr int kTextSize = 1024;
constexpr DWORD kKeyListSize = 10240;
constexpr UINT kRetryCancel = MB_RETRYCANCEL | MB_ICONEXCLAMATION;

HINSTANCE Program() { return GetModuleHandleA(nullptr); }

bool IsLink(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace

CWynLng::CWynLng(HWND owner, LPCSTR language, DWORD version) : m_hOwner(owner), m_dwVersion(version) {
  char section[160];
  std::snprintf(section, sizeof section, "%s_%02u_%02u", language != nullptr ? language : "",
                static_cast<unsigned>(HIWORD(version)), static_cast<unsigned>(LOWORD(version)));
  LoadTexts(section);
}

CWynLng::~CWynLng() {
  while (m_pTexts != nullptr) {
    CWynLngText* next = m_pTexts->m_pNext;
    delete m_pTexts;
    m_pTexts = next;
  }
}

void CWynLng::LoadTexts(const std::string& section) {
  char text[kTextSize];
  GetPrivateProfileStringA(section.c_str(), "1", "", text, sizeof text, kSetupIni);
  if (text[0] == 0) {
    // The file is left holding the (empty) section, as the program always did.
    WritePrivateProfileStringA(section.c_str(), "Temp", "", kSetupIni);
    WritePrivateProfileStringA(section.c_str(), "Temp", nullptr, kSetupIni);
    return;
  }
  std::vector<char> keys(kKeyListSize);
  const DWORD n = GetPrivateProfileStringA(section.c_str(), nullptr, "", keys.data(), kKeyListSize, kSetupIni);
  for (DWORD at = 0; at < n && keys[at] != 0; at += static_cast<DWORD>(std::strlen(&keys[at]) + 1)) {
    const char* key = &keys[at];
    GetPrivateProfileStringA(section.c_str(), key, "", text, sizeof text, kSetupIni);
    m_pTexts = new CWynLngText(m_pTexts, static_cast<DWORD>(std::strtoul(key, nullptr, 10)), text);
  }
}

int CWynLng::GetText(UINT id, LPSTR buffer, int size) const {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = 0;
  if (m_pTexts == nullptr) return LoadStringA(Program(), id, buffer, size);
  for (const CWynLngText* t = m_pTexts; t != nullptr; t = t->m_pNext)
    if (t->m_dwId == id) return wynlng::CopyText(buffer, size, t->m_Text.c_str());
  return 0;
}

int CWynLng::GetFormat(UINT id, LPSTR buffer, int size) const {
  const int n = GetText(id, buffer, size);
  if (n == 0 || m_pTexts == nullptr) return n;
  std::vector<char> builtIn(static_cast<size_t>(size));
  LoadStringA(Program(), id, builtIn.data(), size);
  if (wynlng::Conversions(buffer) == wynlng::Conversions(builtIn.data())) return n;
  return wynlng::CopyText(buffer, size, builtIn.data());
}

int CWynLng::MessageBoxV(UINT id, UINT type, va_list args) const {
  char title[kTextSize], format[kTextSize], body[kTextSize + 1];
  GetText(IDS_TITLE, title, sizeof title);
  GetFormat(id, format, sizeof format);
  wvsprintfA(body, format, args);
  return ::MessageBoxA(m_hOwner, body, title, type);
}

int CWynLng::MessageBox(UINT id, UINT type, ...) const {
  va_list args;
  va_start(args, type);
  const int answer = MessageBoxV(id, type, args);
  va_end(args);
  return answer;
}

bool CWynLng::AskRetry(int* tries, UINT id, ...) const {
  va_list args;
  va_start(args, id);
  const int answer = MessageBoxV(id, kRetryCancel, args);
  va_end(args);
  return answer == IDRETRY && ++*tries <= kMaxRetries;
}

BOOL CWynLng::DeleteFile(LPCSTR path) const {
  const DWORD a = GetFileAttributesA(path);
  if (a == INVALID_FILE_ATTRIBUTES) return TRUE;
  ClearProtection(path);
  // A link to a folder goes as a folder does, a link to a file as a file.
  auto remove = [&] { return (a & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryA(path) : DeleteFileA(path); };
  int tries = 0;
  while (!remove())
    if (!AskRetry(&tries, IDS_CANNOT_DELETE_FILE, path, static_cast<int>(GetLastError()))) return FALSE;
  return TRUE;
}

BOOL CWynLng::RemoveFolder(LPCSTR path, BOOL silent) const {
  if (!FolderExists(path)) return TRUE;
  ClearProtection(path);
  int tries = 0;
  while (!RemoveDirectoryA(path)) {
    if (silent) return FALSE;
    if (!AskRetry(&tries, IDS_CANNOT_DELETE_FOLDER, path, static_cast<int>(GetLastError()))) return FALSE;
  }
  return TRUE;
}

BOOL CWynLng::DeleteFolderTree(LPCSTR folder, BOOL removeFolder, BOOL removeSubfolders) const {
  if (IsLink(GetFileAttributesA(folder))) return removeFolder && removeSubfolders ? DeleteFile(folder) : TRUE;
  // The entries are taken first, so that deleting them does not disturb the listing.
  for (const WIN32_FIND_DATAA& e : FolderEntries(folder)) {
    const std::string path = std::string(folder) + "\\" + e.cFileName;
    const bool folderEntry = (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    BOOL ok = TRUE;
    if (folderEntry && !IsLink(e.dwFileAttributes)) {
      ok = DeleteFolderTree(path.c_str(), removeSubfolders, removeSubfolders);
    } else if (folderEntry) {
      if (removeSubfolders) ok = DeleteFile(path.c_str());
    } else if (wynlng::CompareNoCase(e.cFileName, "Dorpel.exe") != 0) {
      ok = DeleteFile(path.c_str());
    }
    if (!ok) return FALSE;
  }
  return removeFolder && removeSubfolders ? RemoveFolder(folder, FALSE) : TRUE;
}

}  // namespace setupdemo
