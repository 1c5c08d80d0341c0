// A module's string table and version information made from any bytes, read back through
// LoadString, the resource functions, GetFileVersionInfo and VerQueryValue; then the block is
// changed at places the input picks (its size, its count, its records) and queried again.
// Nothing is read outside the block, and every answer points inside it.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "win32/modules.h"

namespace {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t Word() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
  uint32_t Dword() { return Word() | static_cast<uint32_t>(Word()) << 16; }
  // A text of up to `max` UTF-16 units, any units but NUL.
  std::u16string Text(size_t max) {
    std::u16string text(Byte() % (max + 1), u'x');
    for (char16_t& c : text) {
      c = static_cast<char16_t>(Word());
      if (c == 0) c = u'?';
    }
    return text;
  }
  bool Empty() const { return at_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// An answer of VerQueryValue lies inside the block, `length` units of `unit` bytes.
void CheckInside(const std::vector<BYTE>& block, const void* value, UINT length, size_t unit) {
  const auto* p = static_cast<const BYTE*>(value);
  if (p < block.data() || p > block.data() + block.size()) std::abort();
  if (static_cast<size_t>(block.data() + block.size() - p) / unit < length) std::abort();
}

void Queries(const std::vector<BYTE>& block, const std::vector<std::u16string>& names, DWORD translation) {
  LPVOID value = nullptr;
  UINT length = 0;
  if (VerQueryValueW(block.data(), u"\\", &value, &length)) CheckInside(block, value, length, 1);
  if (VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length))
    CheckInside(block, value, length, 1);
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "\\StringFileInfo\\%08x\\", translation);
  for (const std::u16string& name : names) {
    std::u16string sub;
    for (const char* c = prefix; *c; ++c) sub += static_cast<char16_t>(*c);
    sub += name;
    if (VerQueryValueW(block.data(), sub.c_str(), &value, &length)) CheckInside(block, value, length, 2);
    std::string narrow;
    for (char16_t c : sub) narrow += static_cast<char>(c < 0x80 ? c : '?');
    if (VerQueryValueA(block.data(), narrow.c_str(), &value, &length)) CheckInside(block, value, length, 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  win32::ModuleResources resources;
  std::vector<std::u16string> texts;  // kept alive for the string table's pointers
  const size_t strings = in.Byte() % 8;
  texts.reserve(strings);
  for (size_t i = 0; i < strings; ++i) {
    const UINT id = in.Word();
    texts.push_back(in.Text(40));
    resources.strings.push_back({id, texts.back().c_str()});
  }
  std::vector<std::vector<BYTE>> payloads;
  const size_t entries = in.Byte() % 4;
  payloads.reserve(entries);
  for (size_t i = 0; i < entries; ++i) {
    const uintptr_t type = in.Byte(), id = in.Word();
    payloads.emplace_back(in.Byte(), in.Byte());
    resources.entries.push_back({type, id, payloads.back().data(), payloads.back().size()});
  }
  win32::VersionInfo version;
  version.language = in.Word();
  version.codePage = in.Word();
  version.fileVersionMS = in.Dword();
  version.fileVersionLS = in.Dword();
  const size_t pairs = in.Byte() % 8;
  std::vector<std::u16string> names;
  for (size_t i = 0; i < pairs; ++i) {
    std::u16string name = in.Text(12), value = in.Text(40);
    names.push_back(name);
    version.strings.emplace_back(std::move(name), std::move(value));
  }
  names.push_back(in.Text(12));  // and one that may not be there
  resources.version = &version;
  const HMODULE module = win32::RegisterBuiltinModule("FuzzResources", {}, &resources);

  // The string table, as each form and buffer size gives it.
  for (const win32::StringEntry& e : resources.strings) {
    WCHAR wide[16];
    char narrow[16];
    const int n = 1 + e.id % 16;
    if (LoadStringW(module, e.id, wide, n) >= n) std::abort();
    if (LoadStringA(module, e.id, narrow, n) >= n) std::abort();
    const WCHAR* direct = nullptr;
    LoadStringW(module, e.id, reinterpret_cast<LPWSTR>(&direct), 0);
  }
  for (const win32::ResourceEntry& e : resources.entries) {
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(e.id), MAKEINTRESOURCEA(e.type));
    if (found && SizeofResource(module, found) > 255) std::abort();
    if (found) LockResource(LoadResource(module, found));
  }

  // The version block, as written and as changed.
  const DWORD blockSize = GetFileVersionInfoSizeA("FuzzResources.dll", nullptr);
  if (blockSize) {
    std::vector<BYTE> block(blockSize);
    if (GetFileVersionInfoA("FuzzResources.dll", 0, blockSize, block.data())) {
      const DWORD translation = (static_cast<DWORD>(version.language) << 16) | version.codePage;
      Queries(block, names, translation);
      for (int change = 0; change < 8 && !in.Empty(); ++change) {
        const size_t at = in.Word() % block.size();
        const uint32_t bytes = in.Dword();
        std::memcpy(block.data() + at, &bytes, std::min<size_t>(4, block.size() - at));
      }
      Queries(block, names, translation);
    }
  }
  win32::UnregisterBuiltinModule("FuzzResources");
  return 0;
}
