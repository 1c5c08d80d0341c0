// The private profile reader and writer on any file: reads never run past their buffers, a
// section written back reads back with the same entries, and nothing crashes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "win32/windows.h"

namespace {

std::vector<std::string> Entries(const std::vector<char>& buffer, DWORD n) {
  std::vector<std::string> items;
  for (DWORD at = 0; at < n && buffer[at] != 0; at += static_cast<DWORD>(std::strlen(&buffer[at]) + 1))
    items.emplace_back(&buffer[at]);
  return items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static win32::ScopedSystemRoot* root = new win32::ScopedSystemRoot;
  static const std::string file = [] {
    std::filesystem::create_directories(win32::MapPath(std::string_view("C:\\")));
    return std::string("C:\\fuzz.ini");
  }();
  {
    std::ofstream out(win32::MapPath(std::string_view(file)), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  (void)root;
  // A NUL inside a line parts it into two entries; only files without one round-trip exactly.
  const bool text = std::memchr(data, 0, size) == nullptr;
  std::vector<char> names(4096, '\x7f');
  DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", names.data(), static_cast<DWORD>(names.size() - 1), file.c_str());
  if (names.back() != '\x7f' || n > names.size() - 1) std::abort();
  for (const std::string& section : Entries(names, n)) {
    std::vector<char> buffer(1 << 16, 0);
    DWORD got = GetPrivateProfileSectionA(section.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()), file.c_str());
    if (got == buffer.size() - 2) continue;
    const std::vector<std::string> before = Entries(buffer, got);
    std::string block;
    for (const std::string& e : before) block += e + '\0';
    block += '\0';
    if (!WritePrivateProfileSectionA(section.c_str(), block.c_str(), file.c_str())) continue;
    got = GetPrivateProfileSectionA(section.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()), file.c_str());
    if (text && Entries(buffer, got) != before) std::abort();
    char value[16];
    GetPrivateProfileStringA(section.c_str(), "key", "", value, sizeof value, file.c_str());
    if (std::strlen(value) >= sizeof value) std::abort();
  }
  return 0;
}
