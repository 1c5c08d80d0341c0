// The installer's routines that need no dialog.
#include "demosetup/SetupRoutines.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace setupdemo {
namespace {

constexpr DWORD kMaxVersionBlock = 20480;

bool EndOrBlank(const char* line, size_t at, size_t length) { return at >= length || line[at] == ' '; }

// The folder of a P switch whose letter stands at `letter`.
std::string FolderAfter(const char* line, size_t letter, size_t length) {
  size_t at = letter + 1;
  if (at < length && line[at] == ' ') ++at;
  if (at < length && line[at] == '"') {
    const char* start = line + at + 1;
    const char* end = static_cast<const char*>(std::memchr(start, '"', length - at - 1));
    return end != nullptr ? std::string(start, end) : std::string(start, line + length);
  }
  const char* start = line + at;
  const char* end = static_cast<const char*>(std::memchr(start, ' ', length - at));
  return end != nullptr ? std::string(start, end) : std::string(start, line + length);
}

}  // namespace

Switches ScanCommandLine(const char* line) {
  Switches s;
  if (line == nullptr) return s;
  const size_t length = std::strlen(line);
  for (size_t i = length; i-- > 1;) {
    if ((line[i] != '-' && line[i] != '/') || line[i - 1] != ' ' || i + 1 >= length) continue;
    const size_t letter = i + 1;
    switch (std::toupper(static_cast<unsigned char>(line[letter]))) {
      case 'N':
        if (EndOrBlank(line, letter + 1, length)) s.desktop = false;
        break;
      case 'S':
        if (EndOrBlank(line, letter + 1, length)) s.silent = true;
        break;
      case 'P':
        s.folderGiven = true;
        s.folder = FolderAfter(line, letter, length);
        break;
      default:
        break;
    }
  }
  return s;
}

int CompareVersions(const char* a, const char* b) {
  for (;;) {
    char* restA = nullptr;
    char* restB = nullptr;
    const unsigned long x = std::strtoul(a, &restA, 10), y = std::strtoul(b, &restB, 10);
    if (x < y) return -1;
    if (x > y) return 1;
    // A further part is a dot right after the number.
    const bool moreA = *restA == '.', moreB = *restB == '.';
    if (!moreA) return moreB ? -1 : 0;
    if (!moreB) return 1;
    a = restA + 1;
    b = restB + 1;
  }
}

BOOL GetVersionText(LPCSTR file, LPSTR fileVersion, LPSTR productVersion, DWORD* productMajor, DWORD* productMinor) {
  fileVersion[0] = productVersion[0] = 0;
  *productMajor = *productMinor = 0;
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(file, &handle);
  if (size == 0 || size > kMaxVersionBlock) return FALSE;
  std::vector<BYTE> block(kMaxVersionBlock);
  if (!GetFileVersionInfoA(file, handle, kMaxVersionBlock, block.data())) return FALSE;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&fixed), &length) || fixed == nullptr ||
      length < sizeof(VS_FIXEDFILEINFO))
    return FALSE;
  std::snprintf(productVersion, 64, "%u.%u.%u", HIWORD(fixed->dwProductVersionMS), LOWORD(fixed->dwProductVersionMS),
                HIWORD(fixed->dwProductVersionLS));
  std::snprintf(fileVersion, 64, "%u.%u.%u", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                HIWORD(fixed->dwFileVersionLS));
  *productMajor = HIWORD(fixed->dwProductVersionMS);
  *productMinor = LOWORD(fixed->dwProductVersionMS);
  return TRUE;
}

BOOL IsFileLocked(LPCSTR path) {
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return FALSE;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

std::vector<WIN32_FIND_DATAA> FolderEntries(const std::string& folder) {
  std::vector<WIN32_FIND_DATAA> entries;
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((folder + "\\*.*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return entries;
  do {
    if (std::strcmp(entry.cFileName, ".") != 0 && std::strcmp(entry.cFileName, "..") != 0) entries.push_back(entry);
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  return entries;
}

void ClearProtection(LPCSTR path) {
  const DWORD a = GetFileAttributesA(path);
  if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_REPARSE_POINT)) return;
  if (a & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY))
    SetFileAttributesA(path, a & ~(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
}

bool JoinPath(const std::string& a, const std::string& b, std::string* out) {
  if (a.size() + 1 + b.size() > kMaxPath) return false;
  *out = a + "\\" + b;
  return true;
}

}  // namespace setupdemo
