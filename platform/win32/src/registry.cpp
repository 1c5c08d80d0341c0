// The registry functions. An HKEY is an entry of a table of opened keys (the hive and the path of
// the key, and the access it was opened with), never a pointer into a tree: a closed or invented
// HKEY is found missing, and a key deleted behind an open HKEY reports ERROR_KEY_DELETED.
// HKEY_CLASSES_ROOT is the view of HKEY_LOCAL_MACHINE\SOFTWARE\Classes.
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "registry_internal.h"
#include "root_internal.h"
#include "win32/errors.h"
#include "win32/registry.h"
#include "win32/system.h"

using win32::detail::Fold;
using win32::detail::Hive;
using win32::detail::RegKey;
using win32::detail::RegValue;
using Path = std::vector<std::u16string>;  // folded key names below the hive's root

namespace {

constexpr REGSAM kMaximumAllowed = 0x02000000u;
constexpr REGSAM kGenericRead = 0x80000000u;
constexpr REGSAM kGenericWrite = 0x40000000u;
constexpr REGSAM kGenericAll = 0x10000000u;
constexpr REGSAM kWriteAccess = KEY_SET_VALUE | KEY_CREATE_SUB_KEY;

struct KeyRef {
  Hive hive = Hive::LocalMachine;
  Path path;
  REGSAM access = 0;
  bool predefined = false;
};

struct Table {
  std::mutex lock;
  std::unordered_map<uintptr_t, KeyRef> keys;
  uintptr_t next = 0x1000;
};

Table& GetTable() {
  static Table* t = new Table;
  return *t;
}

REGSAM Normalize(REGSAM access) {
  if (access & (kMaximumAllowed | kGenericAll)) return KEY_ALL_ACCESS;
  if (access & kGenericRead) access |= KEY_READ;
  if (access & kGenericWrite) access |= KEY_WRITE;
  return access & KEY_ALL_ACCESS;
}

LONG RefOf(HKEY key, KeyRef* ref) {
  switch (reinterpret_cast<uintptr_t>(key)) {
    case 0x80000000u:
      *ref = KeyRef{Hive::LocalMachine, {u"SOFTWARE", u"CLASSES"}, KEY_ALL_ACCESS, true};
      return ERROR_SUCCESS;
    case 0x80000001u:
      *ref = KeyRef{Hive::CurrentUser, {}, KEY_ALL_ACCESS, true};
      return ERROR_SUCCESS;
    case 0x80000002u:
      *ref = KeyRef{Hive::LocalMachine, {}, KEY_ALL_ACCESS, true};
      return ERROR_SUCCESS;
    case 0x80000003u:
      *ref = KeyRef{Hive::Users, {}, KEY_ALL_ACCESS, true};
      return ERROR_SUCCESS;
    default:
      break;
  }
  Table& t = GetTable();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.keys.find(reinterpret_cast<uintptr_t>(key));
  if (it == t.keys.end()) return ERROR_INVALID_HANDLE;
  *ref = it->second;
  return ERROR_SUCCESS;
}

HKEY AddKey(KeyRef ref) {
  Table& t = GetTable();
  std::lock_guard<std::mutex> g(t.lock);
  uintptr_t value = t.next;
  t.next += 4;
  t.keys.emplace(value, std::move(ref));
  return reinterpret_cast<HKEY>(value);
}

// The names of a sub-key path; empty components ("a\\b", a trailing backslash) are skipped.
LONG Split(const std::optional<std::u16string>& subKey, std::vector<std::u16string>* names) {
  if (!subKey) return ERROR_SUCCESS;
  std::u16string_view rest = *subKey;
  while (!rest.empty()) {
    size_t cut = rest.find(u'\\');
    std::u16string_view name = rest.substr(0, cut);
    if (!name.empty()) {
      if (!win32::detail::ValidKeyName(name)) return ERROR_INVALID_PARAMETER;
      names->emplace_back(name);
    }
    if (cut == std::u16string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  return ERROR_SUCCESS;
}

Path Below(const Path& base, const std::vector<std::u16string>& names) {
  Path path = base;
  for (const std::u16string& name : names) path.push_back(Fold(name));
  return path;
}

RegKey* Find(const RegKey& root, const Path& path) {
  auto* key = const_cast<RegKey*>(&root);
  for (const std::u16string& folded : path) {
    auto it = key->children.find(folded);
    if (it == key->children.end()) return nullptr;
    key = it->second.get();
  }
  return key;
}

bool IsString(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// String data of the A forms: code page 1252 bytes outside, UTF-16LE inside.
std::vector<BYTE> AnsiToWideData(const std::vector<BYTE>& bytes) {
  std::u16string wide = win32::AnsiToWide(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  std::vector<BYTE> out;
  out.reserve(wide.size() * 2);
  for (char16_t c : wide) {
    out.push_back(static_cast<BYTE>(c & 0xFF));
    out.push_back(static_cast<BYTE>(c >> 8));
  }
  return out;
}

std::vector<BYTE> WideToAnsiData(const std::vector<BYTE>& bytes) {
  std::u16string wide(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  std::string narrow = win32::WideToAnsi(wide);
  return std::vector<BYTE>(narrow.begin(), narrow.end());
}

// Hands data to a caller: a size probe without a buffer, ERROR_MORE_DATA with the size needed.
LONG Deliver(DWORD valueType, const std::vector<BYTE>& bytes, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (type) *type = valueType;
  const auto n = static_cast<DWORD>(bytes.size());
  if (!data) {
    if (size) *size = n;
    return ERROR_SUCCESS;
  }
  if (*size < n) {
    *size = n;
    return ERROR_MORE_DATA;
  }
  if (n) std::memcpy(data, bytes.data(), n);
  *size = n;
  return ERROR_SUCCESS;
}

std::optional<std::u16string> In(LPCSTR text) {
  return text ? std::optional<std::u16string>(win32::AnsiToWide(text)) : std::nullopt;
}
std::optional<std::u16string> In(LPCWSTR text) {
  return text ? std::optional<std::u16string>(text) : std::nullopt;
}

// Copies a name into a buffer of *size characters (with its NUL); *size becomes its length.
LONG NameOut(const std::u16string& name, LPWSTR buffer, LPDWORD size) {
  if (*size <= name.size()) return ERROR_MORE_DATA;
  std::memcpy(buffer, name.data(), name.size() * sizeof(WCHAR));
  buffer[name.size()] = 0;
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}
LONG NameOut(const std::u16string& name, LPSTR buffer, LPDWORD size) {
  std::string narrow = win32::WideToAnsi(name);
  if (*size <= narrow.size()) return ERROR_MORE_DATA;
  std::memcpy(buffer, narrow.data(), narrow.size());
  buffer[narrow.size()] = 0;
  *size = static_cast<DWORD>(narrow.size());
  return ERROR_SUCCESS;
}

// RegOpenKeyEx, and RegCreateKeyEx when `create` is set.
LONG OpenKey(HKEY key, const std::optional<std::u16string>& subKey, REGSAM access, PHKEY result, bool create = false,
             LPDWORD disposition = nullptr) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  KeyRef ref;
  std::vector<std::u16string> names;
  if (LONG e = RefOf(key, &ref)) return e;
  if (LONG e = Split(subKey, &names)) return e;
  KeyRef target{ref.hive, Below(ref.path, names), Normalize(access), false};
  // No key is made deeper than the registry allows.
  if (create && target.path.size() > win32::detail::kMaxKeyDepth) return ERROR_INVALID_PARAMETER;
  // An existing key opens without taking the hive's lock.
  bool exists = false;
  LONG e = win32::detail::ReadHive(ref.hive, [&](const RegKey& root) -> LONG {
    if (!Find(root, ref.path)) return ERROR_KEY_DELETED;
    exists = Find(root, target.path) != nullptr;
    return ERROR_SUCCESS;
  });
  if (e) return e;
  if (!exists && !create) return ERROR_FILE_NOT_FOUND;
  bool created = false;
  if (!exists) {
    e = win32::detail::WriteHive(ref.hive, [&](RegKey& root, bool* changed) -> LONG {
      RegKey* k = Find(root, ref.path);
      if (!k) return ERROR_KEY_DELETED;
      for (const std::u16string& name : names) {
        RegKey* child = k->Child(name);
        if (!child) {
          if (!(ref.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
          child = k->MakeChild(name);
          created = *changed = true;
        }
        k = child;
      }
      return ERROR_SUCCESS;
    });
    if (e) return e;
  }
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = AddKey(std::move(target));
  return ERROR_SUCCESS;
}

LONG QueryValue(HKEY key, const std::optional<std::u16string>& name, LPDWORD type, LPBYTE data, LPDWORD size, bool ansi) {
  KeyRef ref;
  if (LONG e = RefOf(key, &ref)) return e;
  if (!(ref.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  if (data && !size) return ERROR_INVALID_PARAMETER;
  DWORD valueType = 0;
  std::vector<BYTE> bytes;
  LONG e = win32::detail::ReadHive(ref.hive, [&](const RegKey& root) -> LONG {
    const RegKey* k = Find(root, ref.path);
    if (!k) return ERROR_KEY_DELETED;
    const RegValue* v = k->Value(name.value_or(u""));
    if (!v) return ERROR_FILE_NOT_FOUND;
    valueType = v->type;
    bytes = v->data;
    return ERROR_SUCCESS;
  });
  if (e) return e;
  if (ansi && IsString(valueType)) bytes = WideToAnsiData(bytes);
  return Deliver(valueType, bytes, type, data, size);
}

LONG SetValue(HKEY key, const std::optional<std::u16string>& name, DWORD type, const BYTE* data, DWORD size, bool ansi) {
  KeyRef ref;
  if (LONG e = RefOf(key, &ref)) return e;
  if (!(ref.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  if (!data && size) return ERROR_NOACCESS;
  std::u16string valueName = name.value_or(u"");
  if (!win32::detail::ValidValueName(valueName)) return ERROR_INVALID_PARAMETER;
  std::vector<BYTE> bytes(data, data + (data ? size : 0));
  if (ansi && IsString(type)) bytes = AnsiToWideData(bytes);
  return win32::detail::WriteHive(ref.hive, [&](RegKey& root, bool* changed) -> LONG {
    RegKey* k = Find(root, ref.path);
    if (!k) return ERROR_KEY_DELETED;
    RegValue* v = k->Value(valueName);
    if (v && v->type == type && v->data == bytes) return ERROR_SUCCESS;
    if (v) {
      v->type = type;
      v->data = std::move(bytes);
    } else {
      k->values.push_back(RegValue{valueName, type, std::move(bytes)});
    }
    *changed = true;
    return ERROR_SUCCESS;
  });
}

LONG DeleteValue(HKEY key, const std::optional<std::u16string>& name) {
  KeyRef ref;
  if (LONG e = RefOf(key, &ref)) return e;
  if (!(ref.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  return win32::detail::WriteHive(ref.hive, [&](RegKey& root, bool* changed) -> LONG {
    RegKey* k = Find(root, ref.path);
    if (!k) return ERROR_KEY_DELETED;
    const RegValue* v = k->Value(name.value_or(u""));
    if (!v) return ERROR_FILE_NOT_FOUND;
    k->values.erase(k->values.begin() + (v - k->values.data()));
    *changed = true;
    return ERROR_SUCCESS;
  });
}

// RegDeleteKey (a key without sub-keys) and RegDeleteTree (a key and everything below it; with
// no sub-key name, everything below the key itself).
LONG DeleteKey(HKEY key, const std::optional<std::u16string>& subKey, bool tree) {
  KeyRef ref;
  std::vector<std::u16string> names;
  if (LONG e = RefOf(key, &ref)) return e;
  if (!subKey && !tree) return ERROR_INVALID_PARAMETER;
  if (!(ref.access & kWriteAccess)) return ERROR_ACCESS_DENIED;
  if (LONG e = Split(subKey, &names)) return e;
  const Path target = Below(ref.path, names);
  const bool contentsOnly = tree && names.empty();
  if (!contentsOnly && (target.empty() || (names.empty() && ref.predefined))) return ERROR_ACCESS_DENIED;
  return win32::detail::WriteHive(ref.hive, [&](RegKey& root, bool* changed) -> LONG {
    RegKey* base = Find(root, ref.path);
    if (!base) return ERROR_KEY_DELETED;
    if (contentsOnly) {
      *changed = !base->children.empty() || !base->values.empty();
      base->children.clear();
      base->values.clear();
      return ERROR_SUCCESS;
    }
    RegKey* k = Find(root, target);
    if (!k) return ERROR_FILE_NOT_FOUND;
    if (!tree && (!k->children.empty() || win32::detail::IsBaseKey(ref.hive, target))) return ERROR_ACCESS_DENIED;
    RegKey* parent = Find(root, Path(target.begin(), target.end() - 1));
    parent->children.erase(target.back());
    *changed = true;
    return ERROR_SUCCESS;
  });
}

template <class Char>
LONG EnumKey(HKEY key, DWORD index, Char* name, LPDWORD nameSize, Char* className, LPDWORD classSize,
             PFILETIME lastWrite) {
  KeyRef ref;
  if (LONG e = RefOf(key, &ref)) return e;
  if (!(ref.access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
  if (!name || !nameSize) return ERROR_INVALID_PARAMETER;
  std::u16string found;
  FILETIME written{};
  LONG e = win32::detail::ReadHive(
      ref.hive,
      [&](const RegKey& root) -> LONG {
        const RegKey* k = Find(root, ref.path);
        if (!k) return ERROR_KEY_DELETED;
        if (index >= k->children.size()) return ERROR_NO_MORE_ITEMS;
        found = std::next(k->children.begin(), index)->second->name;
        return ERROR_SUCCESS;
      },
      &written);
  if (e) return e;
  if (LONG more = NameOut(found, name, nameSize)) return more;
  if (className && classSize && *classSize) className[0] = 0;
  if (classSize) *classSize = 0;
  if (lastWrite) *lastWrite = written;
  return ERROR_SUCCESS;
}

template <class Char>
LONG EnumValue(HKEY key, DWORD index, Char* name, LPDWORD nameSize, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  constexpr bool ansi = sizeof(Char) == 1;
  KeyRef ref;
  if (LONG e = RefOf(key, &ref)) return e;
  if (!(ref.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  if (!name || !nameSize || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
  RegValue value;
  LONG e = win32::detail::ReadHive(ref.hive, [&](const RegKey& root) -> LONG {
    const RegKey* k = Find(root, ref.path);
    if (!k) return ERROR_KEY_DELETED;
    if (index >= k->values.size()) return ERROR_NO_MORE_ITEMS;
    value = k->values[index];
    return ERROR_SUCCESS;
  });
  if (e) return e;
  if (LONG more = NameOut(value.name, name, nameSize)) return more;
  if (ansi && IsString(value.type)) value.data = WideToAnsiData(value.data);
  return Deliver(value.type, value.data, type, data, dataSize);
}

template <class Char>
LONG QueryInfo(HKEY key, Char* className, LPDWORD classSize, LPDWORD subKeys, LPDWORD maxSubKeyLen,
               LPDWORD maxClassLen, LPDWORD values, LPDWORD maxValueNameLen, LPDWORD maxValueLen,
               LPDWORD securityDescriptor, PFILETIME lastWrite) {
  KeyRef ref;
  if (LONG e = RefOf(key, &ref)) return e;
  if (!(ref.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  DWORD keys = 0, keyLen = 0, count = 0, nameLen = 0, dataLen = 0;
  FILETIME written{};
  LONG e = win32::detail::ReadHive(
      ref.hive,
      [&](const RegKey& root) -> LONG {
        const RegKey* k = Find(root, ref.path);
        if (!k) return ERROR_KEY_DELETED;
        keys = static_cast<DWORD>(k->children.size());
        for (const auto& [folded, child] : k->children) keyLen = std::max<DWORD>(keyLen, static_cast<DWORD>(child->name.size()));
        count = static_cast<DWORD>(k->values.size());
        for (const RegValue& v : k->values) {
          nameLen = std::max<DWORD>(nameLen, static_cast<DWORD>(v.name.size()));
          dataLen = std::max<DWORD>(dataLen, static_cast<DWORD>(v.data.size()));
        }
        return ERROR_SUCCESS;
      },
      &written);
  if (e) return e;
  if (className && classSize && *classSize) className[0] = 0;
  if (classSize) *classSize = 0;
  if (subKeys) *subKeys = keys;
  if (maxSubKeyLen) *maxSubKeyLen = keyLen;
  if (maxClassLen) *maxClassLen = 0;
  if (values) *values = count;
  if (maxValueNameLen) *maxValueNameLen = nameLen;
  if (maxValueLen) *maxValueLen = dataLen;
  if (securityDescriptor) *securityDescriptor = 0;
  if (lastWrite) *lastWrite = written;
  return ERROR_SUCCESS;
}

}  // namespace

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
  return OpenKey(key, In(subKey), access, result);
}
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM access, PHKEY result) {
  return OpenKey(key, In(subKey), access, result);
}
LONG RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result) { return OpenKey(key, In(subKey), kMaximumAllowed, result); }
LONG RegOpenKeyW(HKEY key, LPCWSTR subKey, PHKEY result) { return OpenKey(key, In(subKey), kMaximumAllowed, result); }

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access, LPSECURITY_ATTRIBUTES, PHKEY result,
                     LPDWORD disposition) {
  return OpenKey(key, In(subKey), access, result, true, disposition);
}
LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM access, LPSECURITY_ATTRIBUTES, PHKEY result,
                     LPDWORD disposition) {
  return OpenKey(key, In(subKey), access, result, true, disposition);
}
LONG RegCreateKeyA(HKEY key, LPCSTR subKey, PHKEY result) {
  return OpenKey(key, In(subKey), kMaximumAllowed, result, true);
}
LONG RegCreateKeyW(HKEY key, LPCWSTR subKey, PHKEY result) {
  return OpenKey(key, In(subKey), kMaximumAllowed, result, true);
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  return QueryValue(key, In(name), type, data, size, true);
}
LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  return QueryValue(key, In(name), type, data, size, false);
}
LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  return SetValue(key, In(name), type, data, size, true);
}
LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  return SetValue(key, In(name), type, data, size, false);
}
LONG RegDeleteValueA(HKEY key, LPCSTR name) { return DeleteValue(key, In(name)); }
LONG RegDeleteValueW(HKEY key, LPCWSTR name) { return DeleteValue(key, In(name)); }
LONG RegDeleteKeyA(HKEY key, LPCSTR subKey) { return DeleteKey(key, In(subKey), false); }
LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey) { return DeleteKey(key, In(subKey), false); }
LONG RegDeleteTreeA(HKEY key, LPCSTR subKey) { return DeleteKey(key, In(subKey), true); }
LONG RegDeleteTreeW(HKEY key, LPCWSTR subKey) { return DeleteKey(key, In(subKey), true); }

LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPSTR className, LPDWORD classSize,
                   PFILETIME lastWrite) {
  return EnumKey(key, index, name, nameSize, className, classSize, lastWrite);
}
LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD, LPWSTR className, LPDWORD classSize,
                   PFILETIME lastWrite) {
  return EnumKey(key, index, name, nameSize, className, classSize, lastWrite);
}
LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPDWORD type, LPBYTE data,
                   LPDWORD dataSize) {
  return EnumValue(key, index, name, nameSize, type, data, dataSize);
}
LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD, LPDWORD type, LPBYTE data,
                   LPDWORD dataSize) {
  return EnumValue(key, index, name, nameSize, type, data, dataSize);
}
LONG RegQueryInfoKeyA(HKEY key, LPSTR className, LPDWORD classSize, LPDWORD, LPDWORD subKeys, LPDWORD maxSubKeyLen,
                      LPDWORD maxClassLen, LPDWORD values, LPDWORD maxValueNameLen, LPDWORD maxValueLen,
                      LPDWORD securityDescriptor, PFILETIME lastWrite) {
  return QueryInfo(key, className, classSize, subKeys, maxSubKeyLen, maxClassLen, values, maxValueNameLen, maxValueLen,
                   securityDescriptor, lastWrite);
}
LONG RegQueryInfoKeyW(HKEY key, LPWSTR className, LPDWORD classSize, LPDWORD, LPDWORD subKeys, LPDWORD maxSubKeyLen,
                      LPDWORD maxClassLen, LPDWORD values, LPDWORD maxValueNameLen, LPDWORD maxValueLen,
                      LPDWORD securityDescriptor, PFILETIME lastWrite) {
  return QueryInfo(key, className, classSize, subKeys, maxSubKeyLen, maxClassLen, values, maxValueNameLen, maxValueLen,
                   securityDescriptor, lastWrite);
}

// Every change is on disk when its call returns; there is nothing left to flush.
LONG RegFlushKey(HKEY key) {
  KeyRef ref;
  return RefOf(key, &ref);
}

LONG RegCloseKey(HKEY key) {
  KeyRef ref;
  if (LONG e = RefOf(key, &ref)) return e;
  if (ref.predefined) return ERROR_SUCCESS;
  Table& t = GetTable();
  std::lock_guard<std::mutex> g(t.lock);
  return t.keys.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

namespace win32 {
size_t OpenRegistryKeyCount() {
  Table& t = GetTable();
  std::lock_guard<std::mutex> g(t.lock);
  return t.keys.size();
}
}  // namespace win32
