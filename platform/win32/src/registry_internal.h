// The registry's tree, its text form, and the hive files that hold it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "win32/types.h"

namespace win32::detail {

// The longest names the registry functions take, in UTF-16 code units. A key name holds no
// backslash (it separates the names of a path) and no name holds a NUL.
constexpr size_t kMaxKeyName = 255;
constexpr size_t kMaxValueName = 16383;
// The deepest a key may lie below its hive's root, as on Windows (a tree 512 levels deep). The
// hive file names each key by its full path, so the depth bounds the text a chain of keys makes.
constexpr size_t kMaxKeyDepth = 512;
bool ValidKeyName(std::u16string_view name);
bool ValidValueName(std::u16string_view name);  // the empty name is the default value

struct RegValue {
  std::u16string name;  // as first written; empty for the default value
  DWORD type = 0;
  std::vector<BYTE> data;  // exactly the bytes written (UTF-16LE for string types)
};

struct RegKey {
  std::u16string name;  // as first written
  std::map<std::u16string, std::unique_ptr<RegKey>> children;  // by folded name: a stable order
  std::vector<RegValue> values;                                // in the order first written

  RegKey* Child(std::u16string_view name) const;
  // The child of that name, made (with that name) when missing.
  RegKey* MakeChild(std::u16string_view name, bool* made = nullptr);
  RegValue* Value(std::u16string_view name);
  const RegValue* Value(std::u16string_view name) const;
};

enum class Hive { LocalMachine, CurrentUser, Users };
constexpr int kHiveCount = 3;
const char* HiveRootName(Hive hive);  // "HKEY_LOCAL_MACHINE" ...
const char* HiveFileName(Hive hive);  // "HKLM.reg" ...

// The keys every machine has (HKLM\SOFTWARE\Classes, the classes view; HKCU\Software).
void AddBaseKeys(Hive hive, RegKey& root);
bool IsBaseKey(Hive hive, const std::vector<std::u16string>& foldedPath);

// The hive's text; Parse fails (false, with the line) on anything it cannot read exactly.
std::string FormatHive(Hive hive, const RegKey& root);
bool ParseHive(Hive hive, std::string_view text, RegKey* root, size_t* badLine);

// Runs `read` on the hive as it is on disk now. Errors: ERROR_REGISTRY_CORRUPT for a hive file
// that cannot be parsed, ERROR_CANTREAD when it cannot be read. `lastWrite` gets the file's time.
LONG ReadHive(Hive hive, const std::function<LONG(const RegKey& root)>& read, FILETIME* lastWrite = nullptr);
// Runs `change` under the hive's file lock on the hive as it is on disk, and saves the result
// (a temporary file renamed over the hive) when it succeeds and says it changed something.
LONG WriteHive(Hive hive, const std::function<LONG(RegKey& root, bool* changed)>& change);

}  // namespace win32::detail
