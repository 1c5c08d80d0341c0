// The settings reader on any file: it never reads outside its buffer, and a value it gives is a
// whole piece of one line of the file (no '=', no line end, never "(null)"), found after a first
// line that begins with "[Settings]".
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "../src/settings_reader.h"
#include "UtilitySettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kKeys[] = {"File", "Folder", "F", "", "[Settings]"};
  if (size == 0) return 0;
  const char* key = kKeys[data[0] % (sizeof kKeys / sizeof kKeys[0])];
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  if (!file && !text.empty()) return 0;
  if (!file) file = std::tmpfile();
  char buffer[CUtilitySettings::kLongestLine + 2];
  std::memset(buffer, 0x55, sizeof buffer);
  const char* value = utilities::detail::ReadSettingsValue(file, key, buffer, sizeof buffer);
  std::fclose(file);
  if (!value) return 0;
  if (value <= buffer || value >= buffer + sizeof buffer) std::abort();
  std::string_view found(value, strnlen(value, buffer + sizeof buffer - value));
  if (found.size() == static_cast<size_t>(buffer + sizeof buffer - value)) std::abort();  // no NUL
  if (found.empty() || found == "(null)" || found.find_first_of("=\n") != std::string_view::npos) std::abort();
  if (text.substr(0, 10) != "[Settings]" || text.find(found) == std::string_view::npos) std::abort();
  if (std::strncmp(buffer, key, std::strlen(key)) != 0) std::abort();
  return 0;
}
