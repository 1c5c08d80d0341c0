// The hive parser on any text: it never crashes, and what it accepts is written back in a form
// that reads back to the very same tree (the written text is stable).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "../src/registry_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using win32::detail::Hive;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  win32::detail::RegKey root;
  size_t badLine = 0;
  if (!win32::detail::ParseHive(Hive::LocalMachine, text, &root, &badLine)) return 0;
  std::string written = win32::detail::FormatHive(Hive::LocalMachine, root);
  win32::detail::RegKey again;
  if (!win32::detail::ParseHive(Hive::LocalMachine, written, &again, &badLine)) std::abort();
  if (win32::detail::FormatHive(Hive::LocalMachine, again) != written) std::abort();
  return 0;
}
