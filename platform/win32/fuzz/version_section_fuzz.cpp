// The version section reader on any file: a section found lies inside the file, and its text
// parses or is refused without crashing.
#include <cstdint>
#include <cstring>
#include <string>

#include "win32/modules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text;
  const bool found = win32::ReadElfSection(
      [&](uint64_t at, void* out, size_t n) {
        if (at > size || n > size - at) __builtin_trap();
        std::memcpy(out, data + at, n);
        return true;
      },
      size, PELMO_VERSION_SECTION, win32::kMaxVersionText, &text);
  win32::VersionInfo version;
  if (found) win32::ParseVersionText(text, &version);
  // The bytes as a version text of their own.
  win32::ParseVersionText(std::string_view(reinterpret_cast<const char*>(data), size), &version);
  return 0;
}
