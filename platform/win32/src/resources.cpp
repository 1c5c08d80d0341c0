// Module resources: string tables, typed entries, and the version-information block.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "modules_internal.h"
#include "root_internal.h"
#include "win32/errors.h"
#include "win32/system.h"

namespace fs = std::filesystem;

namespace {

using win32::detail::EqualNoCase;

const char16_t* FindString(HINSTANCE instance, UINT id) {
  const win32::ModuleResources* r = win32::GetModuleResources(instance);
  if (r)
    for (const win32::StringEntry& e : r->strings)
      if (e.id == id && e.text) return e.text;
  return nullptr;
}

// A resource name or type: a number (MAKEINTRESOURCE or "#123"); other names are not used here.
template <class C>
bool ResourceNumber(const C* name, uintptr_t* out) {
  if (IS_INTRESOURCE(name)) {
    *out = reinterpret_cast<uintptr_t>(name);
    return true;
  }
  if (!name || name[0] != '#' || !name[1]) return false;
  uintptr_t v = 0;
  for (const C* p = name + 1; *p; ++p) {
    if (*p < '0' || *p > '9' || v > 0xFFFF) return false;
    v = v * 10 + static_cast<uintptr_t>(*p - '0');
  }
  if (v > 0xFFFF) return false;
  *out = v;
  return true;
}

// Resource names compare as Windows compares names: by their upper-case form. A name given to
// the A functions is in the ANSI code page; the module's names are ASCII.
bool SameResourceName(const char* a, const char* b) {
  return win32::detail::EqualNoCase(win32::AnsiToWide(a), win32::AnsiToWide(b));
}
bool SameResourceName(const char16_t* a, const char* b) { return win32::detail::EqualNoCase(a, win32::AnsiToWide(b)); }

template <class C>
HRSRC Find(HMODULE module, const C* name, const C* type) {
  uintptr_t id = 0, kind = 0;
  if (!ResourceNumber(type, &kind)) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  const bool numbered = ResourceNumber(name, &id);
  if (!numbered && (name == nullptr || name[0] == 0)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  const win32::ModuleResources* r = win32::GetModuleResources(module);
  bool typeSeen = false;
  if (r)
    for (const win32::ResourceEntry& e : r->entries) {
      if (e.type != kind) continue;
      typeSeen = true;
      if (numbered ? e.name == nullptr && e.id == id : e.name != nullptr && SameResourceName(name, e.name))
        return const_cast<win32::ResourceEntry*>(&e);
    }
  SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return nullptr;
}

// The entry an HRSRC stands for, when it is one of the module's.
const win32::ResourceEntry* Entry(HMODULE module, HRSRC resource) {
  const win32::ModuleResources* r = win32::GetModuleResources(module);
  if (r && resource)
    for (const win32::ResourceEntry& e : r->entries)
      if (&e == resource) return &e;
  SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
  return nullptr;
}

// ---- version information ----
//
// The block: a header with the fixed record and the one translation, then one record per text:
// its size, the name's and the value's lengths in characters, then the name and the value in
// UTF-16 and the value again in code page 1252, each with its NUL, padded to 4 bytes.

constexpr DWORD kVersionMagic = 0x31565050;  // "PPV1"

struct VersionHeader {
  DWORD magic;
  DWORD totalSize;
  VS_FIXEDFILEINFO fixed;
  WORD language;
  WORD codePage;
  DWORD stringCount;
};
static_assert(sizeof(VersionHeader) == 68);
static_assert(offsetof(VersionHeader, fixed) == 8);
static_assert(offsetof(VersionHeader, language) == 60);

struct StringRecord {
  DWORD size;
  DWORD nameChars;
  DWORD valueChars;
};
static_assert(sizeof(StringRecord) == 12);

size_t Align4(size_t n) { return (n + 3) & ~size_t{3}; }

size_t RecordSize(size_t nameChars, size_t valueChars) {
  return Align4(sizeof(StringRecord) + (nameChars + 1 + valueChars + 1) * 2 + valueChars + 1);
}

std::vector<BYTE> BuildVersionBlock(const win32::VersionInfo& v) {
  size_t total = sizeof(VersionHeader);
  for (const auto& [name, value] : v.strings) total += RecordSize(name.size(), value.size());
  std::vector<BYTE> block(total, 0);
  VersionHeader h{};
  h.magic = kVersionMagic;
  h.totalSize = static_cast<DWORD>(total);
  h.fixed.dwSignature = VS_FFI_SIGNATURE;
  h.fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
  h.fixed.dwFileVersionMS = v.fileVersionMS;
  h.fixed.dwFileVersionLS = v.fileVersionLS;
  h.fixed.dwProductVersionMS = v.productVersionMS;
  h.fixed.dwProductVersionLS = v.productVersionLS;
  h.fixed.dwFileFlagsMask = 0x3F;
  h.fixed.dwFileOS = VOS_NT_WINDOWS32;
  h.fixed.dwFileType = VFT_DLL;
  h.language = v.language;
  h.codePage = v.codePage;
  h.stringCount = static_cast<DWORD>(v.strings.size());
  std::memcpy(block.data(), &h, sizeof h);
  size_t at = sizeof h;
  for (const auto& [name, value] : v.strings) {
    StringRecord r{static_cast<DWORD>(RecordSize(name.size(), value.size())), static_cast<DWORD>(name.size()),
                   static_cast<DWORD>(value.size())};
    std::memcpy(&block[at], &r, sizeof r);
    BYTE* p = &block[at + sizeof r];
    std::memcpy(p, name.data(), name.size() * 2);
    p += (name.size() + 1) * 2;
    std::memcpy(p, value.data(), value.size() * 2);
    p += (value.size() + 1) * 2;
    std::string ansi = win32::WideToAnsi(value);
    std::memcpy(p, ansi.data(), ansi.size());
    at += r.size;
  }
  return block;
}

// The version section of a program file named by a path; false when the file has none.
bool SectionVersionOf(const std::string& file, win32::VersionInfo* version) {
  if (file.find_first_of("\\/") == std::string::npos) return false;
  fs::path host;
  DWORD error = ERROR_SUCCESS;
  if (!win32::detail::ResolvePath(win32::Utf8ToWide(file), &host, &error)) return false;
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  std::string text;
  const bool found = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                     win32::ReadElfSection(
                         [fd](uint64_t offset, void* out, size_t size) {
                           return pread(fd, out, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
                         },
                         static_cast<uint64_t>(st.st_size), PELMO_VERSION_SECTION, win32::kMaxVersionText, &text);
  close(fd);
  return found && win32::ParseVersionText(text, version);
}

bool VersionBlockOf(const std::string& file, std::vector<BYTE>* block) {
  if (win32::VersionInfo section; SectionVersionOf(file, &section)) {
    *block = BuildVersionBlock(section);
    return true;
  }
  DWORD error = ERROR_SUCCESS;
  bool found = false;
  if (!win32::detail::WithFileResources(
          file,
          [&](const win32::ModuleResources* r) {
            if (r && r->version) {
              *block = BuildVersionBlock(*r->version);
              found = true;
            }
          },
          &error)) {
    SetLastError(error);
    return false;
  }
  if (!found) SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return found;
}

DWORD VersionSize(const std::string& file, LPDWORD handle) {
  if (handle) *handle = 0;
  std::vector<BYTE> block;
  if (!VersionBlockOf(file, &block)) return 0;
  return static_cast<DWORD>(block.size());
}

// The buffers GetFileVersionInfo filled, with their sizes: a query of one of them stays inside
// the buffer whatever its header says (the caller may have changed the block). A block copied
// elsewhere is known by its header alone. The most recent buffers are kept.
class FilledBuffers {
 public:
  void Note(const void* data, size_t size) {
    std::lock_guard<std::mutex> g(lock_);
    Forget(data);
    buffers_.emplace_back(data, size);
    if (buffers_.size() > kKept) buffers_.pop_front();
  }
  // The size of the buffer at `data`, or 0 when it is not one of them.
  size_t SizeOf(const void* data) {
    std::lock_guard<std::mutex> g(lock_);
    for (const auto& [at, size] : buffers_)
      if (at == data) return size;
    return 0;
  }

 private:
  void Forget(const void* data) {
    for (auto it = buffers_.begin(); it != buffers_.end(); ++it)
      if (it->first == data) {
        buffers_.erase(it);
        return;
      }
  }
  static constexpr size_t kKept = 64;
  std::mutex lock_;
  std::deque<std::pair<const void*, size_t>> buffers_;
};

FilledBuffers& Filled() {
  static FilledBuffers* f = new FilledBuffers;
  return *f;
}

BOOL VersionInfo(const std::string& file, DWORD size, LPVOID data) {
  std::vector<BYTE> block;
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!VersionBlockOf(file, &block)) return FALSE;
  // A cut block could not be read safely; the caller asks for the size first.
  if (size < block.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(data, block.data(), block.size());
  Filled().Note(data, size);
  return TRUE;
}

bool ParseHex(std::u16string_view text, DWORD* out) {
  if (text.empty() || text.size() > 8) return false;
  DWORD v = 0;
  for (char16_t c : text) {
    int d = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10 : c >= u'A' && c <= u'F' ? c - u'A' + 10 : -1;
    if (d < 0) return false;
    v = v * 16 + static_cast<DWORD>(d);
  }
  *out = v;
  return true;
}

// Looks up a sub-block; `wide` chooses the UTF-16 or the code page 1252 form of texts.
BOOL Query(LPCVOID data, std::u16string_view sub, bool wide, LPVOID* value, PUINT length) {
  if (!data || !value) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const BYTE* block = static_cast<const BYTE*>(data);
  const size_t filled = Filled().SizeOf(data);
  VersionHeader h;
  if (filled && filled < sizeof h) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  std::memcpy(&h, block, sizeof h);
  if (h.magic != kVersionMagic || h.totalSize < sizeof h) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  // The records are walked within the block: the buffer it was written into, when known.
  const size_t extent = filled ? std::min<size_t>(filled, h.totalSize) : h.totalSize;
  std::vector<std::u16string_view> parts;
  size_t start = 0;
  while (start <= sub.size()) {
    size_t slash = sub.find(u'\\', start);
    if (slash == std::u16string_view::npos) slash = sub.size();
    if (slash > start) parts.push_back(sub.substr(start, slash - start));
    start = slash + 1;
  }
  auto answer = [&](const void* p, UINT len) {
    *value = const_cast<void*>(p);
    if (length) *length = len;
    return TRUE;
  };
  if (parts.empty()) return answer(block + offsetof(VersionHeader, fixed), sizeof(VS_FIXEDFILEINFO));
  if (parts.size() == 2 && EqualNoCase(parts[0], u"VarFileInfo") && EqualNoCase(parts[1], u"Translation"))
    return answer(block + offsetof(VersionHeader, language), 4);
  DWORD langCp = 0;
  if (parts.size() == 3 && EqualNoCase(parts[0], u"StringFileInfo") && parts[1].size() == 8 &&
      ParseHex(parts[1], &langCp) && langCp == ((static_cast<DWORD>(h.language) << 16) | h.codePage)) {
    size_t at = sizeof h;
    for (DWORD i = 0; i < h.stringCount; ++i) {
      StringRecord r;
      if (at + sizeof r > extent) break;
      std::memcpy(&r, block + at, sizeof r);
      if (r.size < sizeof r || r.size != RecordSize(r.nameChars, r.valueChars) || r.size > extent - at) break;
      const BYTE* p = block + at + sizeof r;
      std::u16string name(r.nameChars, u'\0');
      std::memcpy(name.data(), p, r.nameChars * 2);
      if (EqualNoCase(name, parts[2])) {
        const BYTE* text = p + (r.nameChars + 1) * 2;
        if (!wide) text += (r.valueChars + 1) * 2;
        return answer(text, r.valueChars + 1);
      }
      at += r.size;
    }
  }
  SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return FALSE;
}

}  // namespace

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size) {
  const char16_t* text = FindString(instance, id);
  if (!buffer || size < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!text || !*text) {
    if (size > 0) buffer[0] = 0;
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  int length = static_cast<int>(win32::WideLength(text));
  if (size == 0) {
    // The text itself, read-only, as Windows gives it.
    *reinterpret_cast<const WCHAR**>(buffer) = text;
    return length;
  }
  int n = length < size - 1 ? length : size - 1;
  std::memcpy(buffer, text, static_cast<size_t>(n) * sizeof(WCHAR));
  buffer[n] = 0;
  return n;
}

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
  const char16_t* text = FindString(instance, id);
  if (!buffer || size <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!text || !*text) {
    buffer[0] = 0;
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  std::string ansi = win32::WideToAnsi(text);
  int n = static_cast<int>(ansi.size()) < size - 1 ? static_cast<int>(ansi.size()) : size - 1;
  std::memcpy(buffer, ansi.data(), static_cast<size_t>(n));
  buffer[n] = 0;
  return n;
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) { return Find(module, name, type); }
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) { return Find(module, name, type); }

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  const win32::ResourceEntry* e = Entry(module, resource);
  return e ? const_cast<void*>(e->data) : nullptr;
}

// A resource's memory is part of the module: locking it is just its address.
LPVOID LockResource(HGLOBAL resource) { return resource; }

DWORD SizeofResource(HMODULE module, HRSRC resource) {
  const win32::ResourceEntry* e = Entry(module, resource);
  return e ? static_cast<DWORD>(e->size) : 0;
}

DWORD GetFileVersionInfoSizeA(LPCSTR file, LPDWORD handle) {
  if (!file) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return VersionSize(win32::AnsiToUtf8(file), handle);
}

DWORD GetFileVersionInfoSizeW(LPCWSTR file, LPDWORD handle) {
  if (!file) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return VersionSize(win32::WideToUtf8(file), handle);
}

BOOL GetFileVersionInfoA(LPCSTR file, DWORD, DWORD size, LPVOID data) {
  if (!file) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return VersionInfo(win32::AnsiToUtf8(file), size, data);
}

BOOL GetFileVersionInfoW(LPCWSTR file, DWORD, DWORD size, LPVOID data) {
  if (!file) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return VersionInfo(win32::WideToUtf8(file), size, data);
}

BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* value, PUINT length) {
  if (!subBlock) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return Query(block, win32::AnsiToWide(subBlock), false, value, length);
}

BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* value, PUINT length) {
  if (!subBlock) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return Query(block, subBlock, true, value, length);
}
