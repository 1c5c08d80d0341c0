// Private profile files, read whole and written whole through a temporary file beside them.
#include "win32/profile.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files_internal.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/root.h"

namespace fs = std::filesystem;

namespace {

// A carriage return inside a line (a file with lone ones, or one before trailing blanks) is a blank
// too: what is written back ends its lines with CR LF, so a CR kept in a name or value would not
// read back the same.
constexpr const char* kBlanks = " \t\r";

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(kBlanks);
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(kBlanks);
  return s.substr(b, e - b + 1);
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 0x20);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 0x20);
    if (x != y) return false;
  }
  return true;
}

// A bare file name lies in the Windows folder.
fs::path FilePath(LPCSTR fileName) {
  std::string name = fileName;
  if (name.find_first_of("\\/:") == std::string::npos) {
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    name = std::string(windows) + "\\" + name;
  }
  return win32::MapPath(name);
}

struct ProfileFile {
  std::vector<std::string> lines;  // without their line ends
  bool crlf = true;
  bool exists = false;
};

ProfileFile Read(const fs::path& path) {
  ProfileFile f;
  std::ifstream in(path, std::ios::binary);
  if (!in) return f;
  f.exists = true;
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  f.crlf = text.find('\n') == std::string::npos || text.find("\r\n") != std::string::npos;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    f.lines.push_back(line);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return f;
}

// The section's name when the line is a section header.
bool IsHeader(const std::string& line, std::string* name) {
  std::string t = Trim(line);
  if (t.empty() || t[0] != '[') return false;
  size_t close = t.find(']');
  *name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
  return true;
}

// The lines [first, last) of the section's body; false when the file has no such section.
bool FindSection(const ProfileFile& f, const std::string& section, size_t* header, size_t* first, size_t* last) {
  std::string name;
  for (size_t i = 0; i < f.lines.size(); ++i) {
    if (!IsHeader(f.lines[i], &name) || !SameName(name, section)) continue;
    *header = i;
    *first = i + 1;
    size_t j = i + 1;
    while (j < f.lines.size() && !IsHeader(f.lines[j], &name)) ++j;
    *last = j;
    return true;
  }
  return false;
}

void SplitEntry(const std::string& line, std::string* key, std::string* value) {
  size_t eq = line.find('=');
  *key = Trim(line.substr(0, eq));
  *value = eq == std::string::npos ? std::string() : Trim(line.substr(eq + 1));
  if (value->size() >= 2 && (value->front() == '"' || value->front() == '\'') && value->back() == value->front())
    *value = value->substr(1, value->size() - 2);
}

// Copies a list of texts, each ended by a NUL, and a final NUL; size - 2 when it is cut.
DWORD CopyList(const std::vector<std::string>& items, LPSTR buffer, DWORD size) {
  if (buffer == nullptr || size == 0) return 0;
  if (size == 1) {
    buffer[0] = 0;
    return 0;
  }
  DWORD at = 0;
  for (const std::string& item : items) {
    if (at + item.size() + 1 > size - 1) {
      // Whatever still fits of the item, then the two NULs.
      DWORD room = size - 2 - at;
      std::memcpy(buffer + at, item.data(), room);
      buffer[size - 2] = 0;
      buffer[size - 1] = 0;
      return size - 2;
    }
    std::memcpy(buffer + at, item.data(), item.size());
    at += static_cast<DWORD>(item.size());
    buffer[at++] = 0;
  }
  buffer[at] = 0;
  return at == 0 ? 0 : at;
}

DWORD CopyValue(const std::string& value, LPSTR buffer, DWORD size) {
  if (buffer == nullptr || size == 0) return 0;
  size_t n = std::min<size_t>(value.size(), size - 1);
  std::memcpy(buffer, value.data(), n);
  buffer[n] = 0;
  return static_cast<DWORD>(n);
}

BOOL Write(const fs::path& path, const ProfileFile& f) {
  // A read-only file stays as it is, as on Windows.
  struct stat st {};
  if (f.exists && stat(path.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) return win32::detail::Fail(ERROR_ACCESS_DENIED);
  const char* end = f.crlf ? "\r\n" : "\n";
  std::string text;
  for (const std::string& line : f.lines) text += line + end;
  fs::path temp = path;
  temp += ".pelmo-new";
  FILE* out = std::fopen(temp.c_str(), "wb");
  if (out == nullptr) return win32::detail::FailErrno(errno, temp);
  bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  int error = errno;
  ok = std::fclose(out) == 0 && ok;
  if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
    if (ok) error = errno;
    std::remove(temp.c_str());
    return win32::detail::FailErrno(error, path);
  }
  return TRUE;
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName) {
  if (fileName == nullptr || buffer == nullptr || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const ProfileFile f = Read(FilePath(fileName));
  if (!f.exists) SetLastError(ERROR_FILE_NOT_FOUND);
  std::string name;
  if (section == nullptr) {
    std::vector<std::string> names;
    for (const std::string& line : f.lines)
      if (IsHeader(line, &name)) names.push_back(name);
    return CopyList(names, buffer, size);
  }
  size_t header = 0, first = 0, last = 0;
  bool found = FindSection(f, section, &header, &first, &last);
  if (key == nullptr) {
    std::vector<std::string> keys;
    std::string k, v;
    for (size_t i = first; found && i < last; ++i) {
      if (Trim(f.lines[i]).empty()) continue;
      SplitEntry(f.lines[i], &k, &v);
      keys.push_back(k);
    }
    return CopyList(keys, buffer, size);
  }
  std::string k, v;
  for (size_t i = first; found && i < last; ++i) {
    if (Trim(f.lines[i]).empty()) continue;
    SplitEntry(f.lines[i], &k, &v);
    if (SameName(k, key)) return CopyValue(v, buffer, size);
  }
  std::string fallback = defaultValue != nullptr ? defaultValue : "";
  size_t keep = fallback.find_last_not_of(' ');
  fallback = keep == std::string::npos ? std::string() : fallback.substr(0, keep + 1);
  return CopyValue(fallback, buffer, size);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
  char text[64] = {};
  if (GetPrivateProfileStringA(section, key, "", text, sizeof text, fileName) == 0)
    return static_cast<UINT>(defaultValue);
  return static_cast<UINT>(std::strtol(text, nullptr, 10));
}

DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName) {
  if (section == nullptr || fileName == nullptr || buffer == nullptr || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const ProfileFile f = Read(FilePath(fileName));
  if (!f.exists) SetLastError(ERROR_FILE_NOT_FOUND);
  std::vector<std::string> entries;
  size_t header = 0, first = 0, last = 0;
  if (FindSection(f, section, &header, &first, &last))
    for (size_t i = first; i < last; ++i) {
      std::string t = Trim(f.lines[i]);
      if (!t.empty()) entries.push_back(t);
    }
  return CopyList(entries, buffer, size);
}

BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR entries, LPCSTR fileName) {
  if (section == nullptr || fileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const fs::path path = FilePath(fileName);
  ProfileFile f = Read(path);
  std::vector<std::string> body;
  for (LPCSTR p = entries; p != nullptr && *p != 0; p += std::strlen(p) + 1) body.emplace_back(p);
  size_t header = 0, first = 0, last = 0;
  if (FindSection(f, section, &header, &first, &last)) {
    // The blank lines that part the section from the next one stay.
    size_t blanks = last;
    while (blanks > first && Trim(f.lines[blanks - 1]).empty()) --blanks;
    std::vector<std::string> keep(f.lines.begin() + static_cast<std::ptrdiff_t>(blanks),
                                  f.lines.begin() + static_cast<std::ptrdiff_t>(last));
    if (entries == nullptr) {
      f.lines.erase(f.lines.begin() + static_cast<std::ptrdiff_t>(header), f.lines.begin() + static_cast<std::ptrdiff_t>(last));
    } else {
      body.insert(body.end(), keep.begin(), keep.end());
      f.lines.erase(f.lines.begin() + static_cast<std::ptrdiff_t>(first), f.lines.begin() + static_cast<std::ptrdiff_t>(last));
      f.lines.insert(f.lines.begin() + static_cast<std::ptrdiff_t>(first), body.begin(), body.end());
    }
  } else {
    if (entries == nullptr) return TRUE;
    f.lines.push_back(std::string("[") + section + "]");
    f.lines.insert(f.lines.end(), body.begin(), body.end());
  }
  return Write(path, f);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  if (fileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (section == nullptr) return TRUE;
  const fs::path path = FilePath(fileName);
  ProfileFile f = Read(path);
  size_t header = 0, first = 0, last = 0;
  const bool found = FindSection(f, section, &header, &first, &last);
  const auto at = [&](size_t i) { return f.lines.begin() + static_cast<std::ptrdiff_t>(i); };
  if (key == nullptr) {
    if (!found) return TRUE;
    f.lines.erase(at(header), at(last));
    return Write(path, f);
  }
  std::string k, v;
  for (size_t i = first; found && i < last; ++i) {
    if (Trim(f.lines[i]).empty()) continue;
    SplitEntry(f.lines[i], &k, &v);
    if (!SameName(k, key)) continue;
    if (value == nullptr) f.lines.erase(at(i));
    else f.lines[i] = k + "=" + value;
    return Write(path, f);
  }
  if (value == nullptr) return TRUE;
  const std::string line = std::string(key) + "=" + value;
  if (!found) {
    f.lines.push_back(std::string("[") + section + "]");
    f.lines.push_back(line);
  } else {
    // After the section's last entry, before the blank lines that part it from the next one.
    size_t end = last;
    while (end > first && Trim(f.lines[end - 1]).empty()) --end;
    f.lines.insert(at(end), line);
  }
  return Write(path, f);
}
