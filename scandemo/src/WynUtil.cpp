// Locale formatting, metrics, file tests, dialog helpers and the wildcard matcher.
#include "WynUtil.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "afx/afxdisp.h"

BOOL RelayToChildren(HWND child, LPARAM relayMessage) {
  const auto* m = reinterpret_cast<const RelayMessage*>(relayMessage);
  SendMessageA(child, m->message, m->wParam, m->lParam);
  return TRUE;
}

void FormatDecimal(LPSTR out, double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%3.2f", value);
  char separator[8] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, sizeof separator) > 1) {
    std::string s = text;
    const size_t point = s.find('.');
    if (point != std::string::npos) s.replace(point, 1, separator);
    std::snprintf(out, 64, "%s", s.c_str());
    return;
  }
  std::snprintf(out, 64, "%s", text);
}

void FormatThousands(LPSTR out, unsigned long value) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%lu", value);
  char separator[8] = {}, grouping[16] = {};
  const bool haveSeparator = GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, separator, sizeof separator) > 1;
  GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SGROUPING, grouping, sizeof grouping);
  const int group = std::atoi(grouping);
  std::string s = digits;
  if (haveSeparator && group > 0)
    for (int at = static_cast<int>(s.size()) - group; at > 0; at -= group)
      s.insert(static_cast<size_t>(at), separator);
  std::snprintf(out, 64, "%s", s.c_str());
}

namespace {
RECT WorkArea() {
  RECT r{0, 0, 0, 0};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}
}  // namespace

int GetWorkAreaLeft() { return WorkArea().left; }
int GetWorkAreaTop() { return WorkArea().top; }
int GetWorkAreaRight() { return WorkArea().right; }
int GetWorkAreaBottom() { return WorkArea().bottom; }
int GetWorkAreaWidth() { return WorkArea().right - WorkArea().left; }
int GetWorkAreaHeight() { return WorkArea().bottom - WorkArea().top; }

int GetTextWidth(HDC hdc, LPCSTR text, int length) {
  SIZE size{0, 0};
  GetTextExtentPoint32A(hdc, text, length < 0 ? static_cast<int>(std::strlen(text)) : length, &size);
  return size.cx;
}

BOOL HasManyColors() {
  HDC screen = GetDC(nullptr);
  const int colors = GetDeviceCaps(screen, NUMCOLORS);
  ReleaseDC(nullptr, screen);
  return colors == -1;
}

BOOL IsWindowShownAndEnabled(HWND window) { return IsWindowVisible(window) && IsWindowEnabled(window); }

BOOL FileExists(LPCSTR path) {
  const DWORD a = GetFileAttributesA(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

BOOL FolderExists(LPCSTR path) {
  const DWORD a = GetFileAttributesA(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

void ClearReadOnly(LPCSTR path) {
  const DWORD a = GetFileAttributesA(path);
  if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesA(path, a & ~FILE_ATTRIBUTE_READONLY);
}

BOOL PointInRect(int x, int y, int left, int top, int right, int bottom) {
  return left <= x && x < right && top <= y && y < bottom;
}

void GetCurrentDir(LPSTR buffer, DWORD size) {
  if (buffer == nullptr || size == 0) return;
  buffer[0] = 0;
  DWORD n = GetCurrentDirectoryA(size, buffer);
  if (n == 0 || n >= size) {
    buffer[0] = 0;
    return;
  }
  if (n > 0 && buffer[n - 1] == '\\') buffer[n - 1] = 0;
}

WORD GetDispatchErrorCode(const CException* exception) {
  const auto* dispatch = dynamic_cast<const COleDispatchException*>(exception);
  if (dispatch == nullptr) return 0;
  // A control reports its error number either as its own code or in the low 16 bits of a status.
  return dispatch->m_wCode != 0 ? dispatch->m_wCode : static_cast<WORD>(dispatch->m_scError & 0xFFFF);
}

BOOL GetFileVersionStrings(LPCSTR file, LPSTR productVersion, LPSTR fileVersion, LPSTR shortProductVersion) {
  constexpr DWORD kLimit = 20480;
  productVersion[0] = fileVersion[0] = shortProductVersion[0] = 0;
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(file, &handle);
  if (size == 0 || size > kLimit) return FALSE;
  std::string block(size, '\0');
  if (!GetFileVersionInfoA(file, handle, size, block.data())) return FALSE;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), "\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO)) return FALSE;
  const auto* info = static_cast<const VS_FIXEDFILEINFO*>(value);
  std::snprintf(productVersion, 64, "%u.%u.%u", info->dwProductVersionMS >> 16, info->dwProductVersionMS & 0xFFFF,
                info->dwProductVersionLS >> 16);
  std::snprintf(fileVersion, 64, "%u.%u.%u", info->dwFileVersionMS >> 16, info->dwFileVersionMS & 0xFFFF,
                info->dwFileVersionLS >> 16);
  std::snprintf(shortProductVersion, 64, "%u.%u", info->dwProductVersionMS >> 16, info->dwProductVersionMS & 0xFFFF);
  return TRUE;
}

BOOL IsButtonOn(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

int GetSelectedRadio(HWND dialog, int firstId, int count) {
  for (int i = count - 1; i >= 1; --i)
    if (IsButtonOn(dialog, firstId + i)) return i;
  return 0;
}

int FindMnemonic(LPSTR text, BOOL remove) {
  char* amp = std::strchr(text, '&');
  if (amp == nullptr) return -1;
  const int at = static_cast<int>(amp - text);
  if (remove) std::memmove(amp, amp + 1, std::strlen(amp + 1) + 1);
  return at;
}

void SwapInts(int* a, int* b) {
  const int t = *a;
  *a = *b;
  *b = t;
}

void DeleteGdiObject(HGDIOBJ* object) {
  if (*object != nullptr) DeleteObject(*object);
  *object = nullptr;
}

BOOL WildcardMatch(LPCSTR pattern, LPCSTR text) {
  // Backtracks to the last '*' only: linear in practice, never recursive.
  const char *p = pattern, *t = text, *star = nullptr, *resume = nullptr;
  while (*t != 0) {
    if (*p == '?' || (*p != '*' && *p != 0 && *p == *t)) {
      ++p;
      ++t;
    } else if (*p == '*') {
      star = p++;
      resume = t;
    } else if (star != nullptr) {
      p = star + 1;
      t = ++resume;
    } else {
      return FALSE;
    }
  }
  while (*p == '*') ++p;
  return *p == 0;
}

void ListFiles(LPCSTR pattern, void* context, ListFilesCallback callback) {
  const char* cut = std::strrchr(pattern, '\\');
  const char* namePattern = cut != nullptr ? cut + 1 : pattern;
  const std::string folder = cut != nullptr ? std::string(pattern, static_cast<size_t>(cut - pattern) + 1) : "";
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((folder + "*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (WildcardMatch(namePattern, entry.cFileName) && !callback(context, entry)) break;
  } while (FindNextFileA(find, &entry));
  FindClose(find);
}
