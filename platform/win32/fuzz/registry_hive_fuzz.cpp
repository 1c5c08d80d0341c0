// The hive parser on any text: it never crashes, it accepts only names the registry functions
// could have made, and what it accepts is written back in a form that reads back to the very
// same tree (and so the written text is stable).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "../src/registry_internal.h"

namespace {

using win32::detail::RegKey;

// Both trees hold the same keys and values, with the same names, types and bytes, in the same
// order.
bool SameTree(const RegKey& a, const RegKey& b) {
  if (a.name != b.name || a.values.size() != b.values.size() || a.children.size() != b.children.size()) return false;
  for (size_t i = 0; i < a.values.size(); ++i) {
    const auto& x = a.values[i];
    const auto& y = b.values[i];
    if (x.name != y.name || x.type != y.type || x.data != y.data) return false;
  }
  for (auto i = a.children.begin(), j = b.children.begin(); i != a.children.end(); ++i, ++j)
    if (i->first != j->first || !SameTree(*i->second, *j->second)) return false;
  return true;
}

bool ValidNames(const RegKey& key) {
  for (const auto& value : key.values)
    if (!win32::detail::ValidValueName(value.name)) return false;
  for (const auto& [folded, child] : key.children)
    if (!win32::detail::ValidKeyName(child->name) || !ValidNames(*child)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using win32::detail::Hive;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  RegKey root;
  size_t badLine = 0;
  if (!win32::detail::ParseHive(Hive::LocalMachine, text, &root, &badLine)) return 0;
  if (!ValidNames(root)) std::abort();
  std::string written = win32::detail::FormatHive(Hive::LocalMachine, root);
  RegKey again;
  if (!win32::detail::ParseHive(Hive::LocalMachine, written, &again, &badLine)) std::abort();
  if (!SameTree(root, again)) std::abort();
  if (win32::detail::FormatHive(Hive::LocalMachine, again) != written) std::abort();
  return 0;
}
