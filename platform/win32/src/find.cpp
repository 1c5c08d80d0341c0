// FindFirstFile / FindNextFile / FindClose: the entries of one folder whose names match a pattern
// with '*' and '?', compared without regard to case, in the order of their upper-case names.
#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "files_internal.h"
#include "root_internal.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/root.h"

namespace fs = std::filesystem;

namespace {

struct Entry {
  std::u16string name;
  DWORD attributes;
  uint64_t size;
  FILETIME created, accessed, written;
};

class FindHandle : public win32::KernelObject {
 public:
  explicit FindHandle(std::vector<Entry> entries) : entries_(std::move(entries)) {}
  // The next entry, or false at the end.
  bool Next(Entry* entry) {
    std::lock_guard<std::mutex> g(lock_);
    if (next_ >= entries_.size()) return false;
    *entry = entries_[next_++];
    return true;
  }

 private:
  std::mutex lock_;
  std::vector<Entry> entries_;
  size_t next_ = 0;
};

// '*' matches any run of characters, '?' exactly one; both strings are folded.
bool Match(std::u16string_view pattern, std::u16string_view name) {
  size_t p = 0, n = 0, starP = std::u16string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (starP != std::u16string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

// Windows' rules on top of plain matching: "*.*" matches every name, with or without a dot, and
// a pattern ending in '.' matches names without an extension.
bool MatchName(const std::u16string& pattern, const std::u16string& name) {
  if (pattern == u"*.*") return true;
  if (!pattern.empty() && pattern.back() == u'.' && pattern != u"." && pattern != u"..") {
    return name.find(u'.') == std::u16string::npos && Match(std::u16string_view(pattern).substr(0, pattern.size() - 1), name);
  }
  return Match(pattern, name);
}

bool MakeEntry(const fs::path& path, std::u16string name, Entry* entry) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 && lstat(path.c_str(), &st) != 0) return false;
  DWORD error = 0;
  entry->name = std::move(name);
  entry->attributes = win32::detail::AttributesOf(path, &error);
  if (entry->attributes == INVALID_FILE_ATTRIBUTES) return false;
  entry->size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  entry->created = win32::detail::FileTimeFromUnix(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
  entry->accessed = win32::detail::FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  entry->written = win32::detail::FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  return true;
}

HANDLE FindFirst(std::u16string_view pattern, Entry* first) {
  auto fail = [](DWORD error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  };
  size_t cut = pattern.find_last_of(u"\\/:");
  std::u16string_view folder = cut == std::u16string_view::npos ? u"." : pattern.substr(0, cut + 1);
  std::u16string namePattern(cut == std::u16string_view::npos ? pattern : pattern.substr(cut + 1));
  if (namePattern.empty()) return fail(ERROR_FILE_NOT_FOUND);
  for (char16_t c : namePattern)
    if (c < 0x20 || c == u'<' || c == u'>' || c == u'"' || c == u'|') return fail(ERROR_INVALID_NAME);
  fs::path dir;
  DWORD error = ERROR_SUCCESS;
  if (!win32::detail::ResolvePath(folder, &dir, &error)) return fail(error);
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return fail(ERROR_PATH_NOT_FOUND);

  const std::u16string folded = win32::detail::Fold(namePattern);
  std::vector<Entry> entries;
  auto consider = [&](const fs::path& path, std::u16string name) {
    Entry entry;
    if (name.size() >= MAX_PATH || !MatchName(folded, win32::detail::Fold(name))) return;
    if (MakeEntry(path, std::move(name), &entry)) entries.push_back(std::move(entry));
  };
  // Every folder but a drive's top has the entries "." and "..", as on Windows.
  fs::path normal = dir.lexically_normal();
  if (normal.filename().empty()) normal = normal.parent_path();
  const fs::path drives = (win32::SystemRoot() / "drives").lexically_normal();
  if (normal.parent_path() != drives && normal != normal.root_path()) {
    consider(dir, u".");
    consider(dir / "..", u"..");
  }
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    consider(it->path(), win32::detail::HostToWide(it->path().filename()));
  if (entries.empty()) return fail(ERROR_FILE_NOT_FOUND);
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    std::u16string fa = win32::detail::Fold(a.name), fb = win32::detail::Fold(b.name);
    return fa != fb ? fa < fb : a.name < b.name;
  });
  auto handle = std::make_shared<FindHandle>(std::move(entries));
  handle->Next(first);
  SetLastError(ERROR_SUCCESS);
  return win32::InsertHandle(handle);
}

template <class Data, class Char>
void Fill(const Entry& entry, Data* data) {
  data->dwFileAttributes = entry.attributes;
  data->ftCreationTime = entry.created;
  data->ftLastAccessTime = entry.accessed;
  data->ftLastWriteTime = entry.written;
  data->nFileSizeHigh = static_cast<DWORD>(entry.size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(entry.size);
  data->dwReserved0 = data->dwReserved1 = 0;
  win32::detail::CopyOut(entry.name, MAX_PATH, data->cFileName);
  data->cAlternateFileName[0] = 0;
}

template <class Data, class Char>
HANDLE FindFirstImpl(const Char* pattern, Data* data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  Entry first;
  HANDLE handle = FindFirst(win32::detail::Widen(pattern), &first);
  if (handle != INVALID_HANDLE_VALUE) Fill<Data, Char>(first, data);
  return handle;
}

template <class Data, class Char>
BOOL FindNextImpl(HANDLE find, Data* data) {
  auto handle = win32::LookupHandleAs<FindHandle>(find);
  if (!handle) return win32::detail::Fail(ERROR_INVALID_HANDLE);
  if (!data) return win32::detail::Fail(ERROR_INVALID_PARAMETER);
  Entry entry;
  if (!handle->Next(&entry)) return win32::detail::Fail(ERROR_NO_MORE_FILES);
  Fill<Data, Char>(entry, data);
  return TRUE;
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) { return FindFirstImpl<WIN32_FIND_DATAA, char>(pattern, data); }
HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  return FindFirstImpl<WIN32_FIND_DATAW, WCHAR>(pattern, data);
}
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data) { return FindNextImpl<WIN32_FIND_DATAA, char>(find, data); }
BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data) { return FindNextImpl<WIN32_FIND_DATAW, WCHAR>(find, data); }

BOOL FindClose(HANDLE find) {
  if (!win32::LookupHandleAs<FindHandle>(find)) return win32::detail::Fail(ERROR_INVALID_HANDLE);
  return CloseHandle(find);
}
