#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "win32/errors.h"
#include "win32/registry.h"
#include "win32/root.h"
#include "win32/system.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<BYTE>;

Bytes Wide(std::u16string_view text) {
  Bytes out;
  for (char16_t c : text) {
    out.push_back(static_cast<BYTE>(c & 0xFF));
    out.push_back(static_cast<BYTE>(c >> 8));
  }
  return out;
}
Bytes Narrow(std::string_view text) { return Bytes(text.begin(), text.end()); }

class Registry : public ::testing::Test {
 protected:
  win32::ScopedSystemRoot root;

  fs::path hive(const char* name = "HKLM.reg") const { return root.path() / "registry" / name; }
  std::string fileText(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // Drops the process's trees, so that the next call reads the hive files again.
  void reload() { win32::SetSystemRoot(root.path()); }

  HKEY create(HKEY parent, const char* name, REGSAM access = KEY_ALL_ACCESS) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(parent, name, 0, nullptr, 0, access, nullptr, &key, nullptr), ERROR_SUCCESS) << name;
    return key;
  }
  HKEY open(HKEY parent, const char* name, REGSAM access = KEY_READ) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(parent, name, 0, access, &key), ERROR_SUCCESS) << name;
    return key;
  }
  // A value as the W or the A form returns it: a size probe, then the value.
  template <class Char>
  LONG queryAny(HKEY key, const Char* name, DWORD* type, Bytes* data) {
    auto call = [&](LPBYTE buffer, DWORD* size) {
      if constexpr (sizeof(Char) == 1) return RegQueryValueExA(key, name, nullptr, type, buffer, size);
      else return RegQueryValueExW(key, name, nullptr, type, buffer, size);
    };
    DWORD size = 0;
    if (LONG e = call(nullptr, &size)) return e;
    data->assign(size, 0xCC);
    LONG e = call(data->data(), &size);
    data->resize(size);
    return e;
  }
  LONG query(HKEY key, const char16_t* name, DWORD* type, Bytes* data) { return queryAny(key, name, type, data); }
  LONG queryA(HKEY key, const char* name, DWORD* type, Bytes* data) { return queryAny(key, name, type, data); }
};

TEST_F(Registry, EveryTypeKeepsItsBytes) {
  struct Case {
    const char16_t* name;
    DWORD type;
    Bytes data;
  };
  Bytes all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<BYTE>(i));
  const Case cases[] = {
      {u"sz", REG_SZ, Wide(std::u16string(u"hello", 6))},
      {u"sz empty", REG_SZ, Wide(std::u16string(1, u'\0'))},
      {u"sz no NUL", REG_SZ, Wide(u"abc")},
      {u"sz odd size", REG_SZ, Bytes{'a', 0, 'b'}},
      {u"sz none", REG_SZ, Bytes{}},
      {u"sz escapes", REG_SZ, Wide(std::u16string(u"q\"b\\s\tn\nr\r\x7f\x85\u2028\uFEFF\0mid", 19) + u'\0')},
      {u"sz surrogates", REG_SZ, Wide(std::u16string(u"\U0001F600 lone \xD800 low \xDC00 end") + u'\0')},
      {u"sz latin", REG_SZ, Wide(std::u16string(u"caf\u00e9 \u20ac \u65e5\u672c") + u'\0')},
      {u"expand", REG_EXPAND_SZ, Wide(std::u16string(u"%SystemRoot%\\x") + u'\0')},
      {u"multi", REG_MULTI_SZ, Wide(std::u16string(u"one\0two\0\0", 9))},
      {u"multi empty", REG_MULTI_SZ, Wide(std::u16string(1, u'\0'))},
      {u"multi inner empty", REG_MULTI_SZ, Wide(std::u16string(u"a\0\0b\0\0", 6))},
      {u"multi unterminated", REG_MULTI_SZ, Wide(std::u16string(u"a\0b", 3))},
      {u"dword", REG_DWORD, Bytes{0x2a, 0, 0, 0x80}},
      {u"dword short", REG_DWORD, Bytes{1, 2, 3}},
      {u"dword be", REG_DWORD_BIG_ENDIAN, Bytes{0, 0, 0, 1}},
      {u"qword", REG_QWORD, Bytes{1, 2, 3, 4, 5, 6, 7, 0xff}},
      {u"qword long", REG_QWORD, Bytes(9, 7)},
      {u"binary", REG_BINARY, all},
      {u"binary empty", REG_BINARY, Bytes{}},
      {u"none", REG_NONE, Bytes{}},
      {u"none bytes", REG_NONE, Bytes{9, 8}},
      {u"link", REG_LINK, Wide(u"\\Registry\\Machine")},
      {u"unknown type", 0x12345678u, Bytes{0xde, 0xad}},
      {u"", REG_SZ, Wide(std::u16string(u"default", 8))},
      {u"name \"with\" \\ and \x01", REG_DWORD, Bytes{1, 0, 0, 0}},
  };
  HKEY key = create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Types");
  for (const Case& c : cases)
    ASSERT_EQ(RegSetValueExW(key, c.name, 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())), ERROR_SUCCESS);
  RegCloseKey(key);
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) reload();  // the second pass reads the hive file
    key = open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Types");
    for (const Case& c : cases) {
      DWORD type = 0;
      Bytes data;
      ASSERT_EQ(query(key, c.name, &type, &data), ERROR_SUCCESS) << "pass " << pass;
      EXPECT_EQ(type, c.type) << "pass " << pass << " value " << c.data.size();
      EXPECT_EQ(data, c.data) << "pass " << pass << " type " << c.type;
    }
    RegCloseKey(key);
  }
}

TEST_F(Registry, HiveFileIsReadableText) {
  HKEY key = create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\Product");
  const std::u16string text = std::u16string(u"Caf\u00e9 \"1\"\\2") + u'\0';
  const Bytes sz = Wide(text);
  const DWORD count = 42;
  const Bytes multi = Wide(std::u16string(u"a\0b\0\0", 5));
  const BYTE blob[] = {1, 2, 0xff};
  ASSERT_EQ(RegSetValueExW(key, u"Name", 0, REG_SZ, sz.data(), static_cast<DWORD>(sz.size())), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, u"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, u"List", 0, REG_MULTI_SZ, multi.data(), static_cast<DWORD>(multi.size())), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, u"Blob", 0, REG_BINARY, blob, 3), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_NONE, nullptr, 0), ERROR_SUCCESS);
  RegCloseKey(key);
  const std::string expected =
      "Pelmo4700 Registry Hive 1\n"
      "; The registry's hive. Keys in [brackets], values as \"name\"=type:data (@ is the default value).\n"
      "\n[HKEY_LOCAL_MACHINE]\n"
      "\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n"
      "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes]\n"
      "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor]\n"
      "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Product]\n"
      "\"Name\"=sz:\"Caf\xC3\xA9 \\\"1\\\"\\\\2\"\n"
      "\"Count\"=dword:0000002a\n"
      "\"List\"=multi_sz:\"a\",\"b\"\n"
      "\"Blob\"=hex:01,02,ff\n"
      "@=hex(0):\n";
  EXPECT_EQ(fileText(hive()), expected);
}

TEST_F(Registry, ReadsAHandWrittenHive) {
  writeFile(hive("HKCU.reg"),
            "Pelmo4700 Registry Hive 1\r\n"
            "; written by hand\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\\"Odd\\x005dName\"\\Plain]name]\r\n"
            "\"Long\"=hex(3):00,01,02,\\\r\n"
            "    03,04\r\n"
            "@=expand_sz:\"%TEMP%\"\r\n"
            "\"Tab\"=sz:\"a\\x0009b\"\r\n");
  HKEY key = open(HKEY_CURRENT_USER, "software\\odd]name\\PLAIN]NAME");
  DWORD type = 0;
  Bytes data;
  ASSERT_EQ(query(key, u"long", &type, &data), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(data, (Bytes{0, 1, 2, 3, 4}));
  ASSERT_EQ(query(key, nullptr, &type, &data), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_EXPAND_SZ);
  EXPECT_EQ(data, Wide(std::u16string(u"%TEMP%", 7)));
  ASSERT_EQ(query(key, u"TAB", &type, &data), ERROR_SUCCESS);
  EXPECT_EQ(data, Wide(std::u16string(u"a\tb", 4)));
  RegCloseKey(key);
}

TEST_F(Registry, KeysAndValuesIgnoreCaseAndKeepTheFirstCase) {
  HKEY key = create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\\xC4rger");  // "Ärger" in code page 1252
  const DWORD one = 1, two = 2;
  ASSERT_EQ(RegSetValueExA(key, "Name", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, "NAME", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4), ERROR_SUCCESS);
  RegCloseKey(key);
  HKEY again = create(HKEY_LOCAL_MACHINE, "software\\VENDOR\\\xE4RGER");
  DWORD disposition = 0;
  HKEY third = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\vendor\\\u00c4rger", 0, nullptr, 0, KEY_READ, nullptr, &third,
                            &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(third);
  DWORD value = 0, size = 4, type = 0;
  EXPECT_EQ(RegQueryValueExA(again, "name", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
  EXPECT_EQ(value, 2u);
  char name[32];
  DWORD nameSize = sizeof name;
  ASSERT_EQ(RegEnumValueA(again, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, "Name");
  nameSize = sizeof name;
  EXPECT_EQ(RegEnumValueA(again, 1, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  RegCloseKey(again);

  HKEY vendor = open(HKEY_LOCAL_MACHINE, "SOFTWARE\\VENDOR");
  WCHAR wide[32];
  nameSize = 32;
  ASSERT_EQ(RegEnumKeyExW(vendor, 0, wide, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(wide), u"\u00c4rger");
  EXPECT_EQ(nameSize, 5u);
  RegCloseKey(vendor);
}

TEST_F(Registry, SizeProbesAndMoreData) {
  HKEY key = create(HKEY_CURRENT_USER, "Software\\Probe");
  const Bytes text = Wide(std::u16string(u"twelve chars", 13));  // 26 bytes with the NUL
  ASSERT_EQ(RegSetValueExW(key, u"Text", 0, REG_SZ, text.data(), static_cast<DWORD>(text.size())), ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"Text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 26u);
  EXPECT_EQ(type, REG_SZ);
  BYTE buffer[64];
  struct Case {
    DWORD size;
    LONG result;
    DWORD sizeAfter;
  };
  for (const Case& c : {Case{0, ERROR_MORE_DATA, 26}, Case{25, ERROR_MORE_DATA, 26}, Case{26, ERROR_SUCCESS, 26},
                        Case{64, ERROR_SUCCESS, 26}}) {
    size = c.size;
    type = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"Text", nullptr, &type, buffer, &size), c.result) << c.size;
    EXPECT_EQ(size, c.sizeAfter) << c.size;
    EXPECT_EQ(type, REG_SZ);
  }
  // The A form counts code page 1252 bytes.
  size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 13u);
  size = 12;
  EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, nullptr, buffer, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 13u);
  // Only the type; a buffer without a size; missing values and keys.
  EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, buffer, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  HKEY missing = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nothing", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(RegSetValueExA(key, "Bad", 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);
  RegCloseKey(key);
}

TEST_F(Registry, AnsiFormsConvertCodePage1252) {
  HKEY key = create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Ansi");
  // Every byte from 0x80 up, including the five that code page 1252 leaves unassigned.
  std::string bytes = "caf\xE9 ";
  for (int c = 0x80; c <= 0xFF; ++c) bytes += static_cast<char>(c);
  const Bytes sz = Narrow(std::string_view(bytes.c_str(), bytes.size() + 1));
  ASSERT_EQ(RegSetValueExA(key, "Text", 0, REG_SZ, sz.data(), static_cast<DWORD>(sz.size())), ERROR_SUCCESS);
  const Bytes multi = Narrow(std::string_view("\x80uro\0\x9Fzz\0\0", 10));
  ASSERT_EQ(RegSetValueExA(key, "List", 0, REG_MULTI_SZ, multi.data(), 10), ERROR_SUCCESS);
  const Bytes blob = Narrow("\xE9\x80");
  ASSERT_EQ(RegSetValueExA(key, "Blob", 0, REG_BINARY, blob.data(), 2), ERROR_SUCCESS);
  const Bytes wideOnly = Wide(std::u16string(u"\u65e5\u00e9", 3));
  ASSERT_EQ(RegSetValueExW(key, u"Wide", 0, REG_EXPAND_SZ, wideOnly.data(), 6), ERROR_SUCCESS);
  RegCloseKey(key);

  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) reload();
    key = open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Ansi");
    DWORD type = 0;
    Bytes data;
    ASSERT_EQ(queryA(key, "Text", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(data, sz);
    ASSERT_EQ(query(key, u"Text", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(data.size(), sz.size() * 2);
    EXPECT_EQ(data[6], 0xE9);  // U+00E9
    EXPECT_EQ(data[10 + 0], 0xAC);  // 0x80 is U+20AC
    EXPECT_EQ(data[10 + 1], 0x20);
    ASSERT_EQ(queryA(key, "List", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(data, multi);
    ASSERT_EQ(queryA(key, "Blob", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(data, blob);  // binary data is never converted
    ASSERT_EQ(query(key, u"Blob", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(data, blob);
    ASSERT_EQ(queryA(key, "Wide", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_EXPAND_SZ);
    EXPECT_EQ(data, Narrow(std::string_view("?\xE9\0", 3)));  // no code page 1252 byte for U+65E5
    RegCloseKey(key);
  }
}

TEST_F(Registry, EnumerationIsStable) {
  HKEY key = create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Enum");
  for (const char* name : {"b", "A", "c", "B2"}) RegCloseKey(create(key, name));
  for (const char* name : {"zeta", "alpha", "Mid"}) {
    const DWORD v = 7;
    ASSERT_EQ(RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_SUCCESS);
  }
  const char* const wantKeys[] = {"A", "b", "B2", "c"};
  const char* const wantValues[] = {"zeta", "alpha", "Mid"};
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) reload();
    char name[16];
    DWORD i = 0;
    for (;; ++i) {
      DWORD size = sizeof name;
      FILETIME written{};
      LONG e = RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, &written);
      if (e == ERROR_NO_MORE_ITEMS) break;
      ASSERT_EQ(e, ERROR_SUCCESS);
      ASSERT_LT(i, 4u);
      EXPECT_STREQ(name, wantKeys[i]);
      EXPECT_EQ(size, std::strlen(wantKeys[i]));
      EXPECT_NE(written.dwHighDateTime, 0u);
    }
    EXPECT_EQ(i, 4u);
    for (i = 0;; ++i) {
      DWORD size = sizeof name, type = 0, dataSize = 0;
      LONG e = RegEnumValueA(key, i, name, &size, nullptr, &type, nullptr, &dataSize);
      if (e == ERROR_NO_MORE_ITEMS) break;
      ASSERT_EQ(e, ERROR_SUCCESS);
      ASSERT_LT(i, 3u);
      EXPECT_STREQ(name, wantValues[i]);
      EXPECT_EQ(type, REG_DWORD);
      EXPECT_EQ(dataSize, 4u);
    }
    EXPECT_EQ(i, 3u);
  }
  char small[2];
  DWORD size = sizeof small;
  EXPECT_EQ(RegEnumKeyExA(key, 2, small, &size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  size = sizeof small;
  EXPECT_EQ(RegEnumValueA(key, 0, small, &size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  char name[16];
  BYTE data[2];
  DWORD dataSize = sizeof data;
  size = sizeof name;
  EXPECT_EQ(RegEnumValueA(key, 0, name, &size, nullptr, nullptr, data, &dataSize), ERROR_MORE_DATA);
  EXPECT_EQ(dataSize, 4u);

  DWORD subKeys = 0, maxKey = 0, values = 0, maxName = 0, maxData = 0, classSize = 9;
  char className[4] = "xx";
  ASSERT_EQ(RegQueryInfoKeyA(key, className, &classSize, nullptr, &subKeys, &maxKey, nullptr, &values, &maxName, &maxData,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 4u);
  EXPECT_EQ(maxKey, 2u);
  EXPECT_EQ(values, 3u);
  EXPECT_EQ(maxName, 5u);
  EXPECT_EQ(maxData, 4u);
  EXPECT_EQ(classSize, 0u);
  EXPECT_STREQ(className, "");
  RegCloseKey(key);
}

TEST_F(Registry, DeleteRules) {
  HKEY key = create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Del\\Parent\\Child");
  RegCloseKey(key);
  HKEY del = open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Del", KEY_ALL_ACCESS);
  HKEY child = open(del, "Parent\\Child", KEY_ALL_ACCESS);
  struct Case {
    HKEY key;
    const char* subKey;
    LONG result;
  };
  const Case cases[] = {
      {del, "Parent", ERROR_ACCESS_DENIED},  // it has a sub-key
      {del, "Nothing", ERROR_FILE_NOT_FOUND},
      {del, nullptr, ERROR_INVALID_PARAMETER},
      {HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes", ERROR_ACCESS_DENIED},  // the classes view stays
      {HKEY_CLASSES_ROOT, "", ERROR_ACCESS_DENIED},
      {del, "PARENT\\child", ERROR_SUCCESS},
      {del, "parent", ERROR_SUCCESS},
  };
  for (const Case& c : cases) EXPECT_EQ(RegDeleteKeyA(c.key, c.subKey), c.result) << (c.subKey ? c.subKey : "null");
  // The open key to what was deleted says so.
  DWORD size = 0;
  const DWORD v = 1;
  EXPECT_EQ(RegQueryValueExA(child, "x", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  EXPECT_EQ(RegSetValueExA(child, "x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_KEY_DELETED);
  RegCloseKey(child);

  RegCloseKey(create(del, "Tree\\A\\B"));
  RegCloseKey(create(del, "Tree\\C"));
  ASSERT_EQ(RegSetValueExA(del, "keep", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTreeA(del, "tree"), ERROR_SUCCESS);
  HKEY gone = nullptr;
  EXPECT_EQ(RegOpenKeyExA(del, "Tree", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteTreeA(del, "tree"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(create(del, "Again"));
  EXPECT_EQ(RegDeleteTreeW(del, nullptr), ERROR_SUCCESS);  // everything below the key
  DWORD subKeys = 9, values = 9;
  ASSERT_EQ(RegQueryInfoKeyA(del, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                             nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 0u);
  EXPECT_EQ(values, 0u);

  ASSERT_EQ(RegSetValueExA(del, "Value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(del, "VALUE"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(del, "Value"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(del);
}

TEST_F(Registry, KeysOpenedForReadingRefuseWrites) {
  RegCloseKey(create(HKEY_LOCAL_MACHINE, "SOFTWARE\\RO\\Sub"));
  const DWORD v = 5;
  HKEY all = open(HKEY_LOCAL_MACHINE, "SOFTWARE\\RO", KEY_ALL_ACCESS);
  ASSERT_EQ(RegSetValueExA(all, "v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_SUCCESS);
  RegCloseKey(all);
  const std::string before = fileText(hive());

  HKEY ro = open(HKEY_LOCAL_MACHINE, "SOFTWARE\\RO", KEY_READ);
  HKEY created = nullptr;
  EXPECT_EQ(RegSetValueExA(ro, "v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValueA(ro, "v"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCreateKeyExA(ro, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyA(ro, "Sub"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteTreeA(ro, nullptr), ERROR_ACCESS_DENIED);
  // Reading works, and so does opening an existing sub-key.
  DWORD got = 0, size = 4;
  EXPECT_EQ(RegQueryValueExA(ro, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(&got), &size), ERROR_SUCCESS);
  EXPECT_EQ(got, 5u);
  EXPECT_EQ(RegCreateKeyExA(ro, "sub", 0, nullptr, 0, KEY_READ, nullptr, &created, nullptr), ERROR_SUCCESS);
  RegCloseKey(created);
  RegCloseKey(ro);
  EXPECT_EQ(fileText(hive()), before);

  // A key opened for writing only cannot be read.
  HKEY wo = open(HKEY_LOCAL_MACHINE, "SOFTWARE\\RO", KEY_WRITE);
  EXPECT_EQ(RegQueryValueExA(wo, "v", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
  char name[8];
  size = sizeof name;
  EXPECT_EQ(RegEnumKeyExA(wo, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);
  RegCloseKey(wo);
}

TEST_F(Registry, HandlesAreTableEntries) {
  HKEY key = create(HKEY_CURRENT_USER, "Software\\H");
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  const DWORD v = 1;
  DWORD size = 4;
  char name[8];
  HKEY result = nullptr;
  HKEY invented = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x12345678));
  for (HKEY bad : {key, invented, static_cast<HKEY>(nullptr)}) {
    EXPECT_EQ(RegCloseKey(bad), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExA(bad, "v", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegSetValueExA(bad, "v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyExA(bad, "x", 0, KEY_READ, &result), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCreateKeyA(bad, "x", &result), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegDeleteKeyA(bad, "x"), ERROR_INVALID_HANDLE);
    size = sizeof name;
    EXPECT_EQ(RegEnumKeyExA(bad, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegFlushKey(bad), ERROR_INVALID_HANDLE);
  }
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  EXPECT_EQ(RegFlushKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

TEST_F(Registry, ClassesRootIsTheMachineClassesView) {
  HKEY clsid = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, u"CLSID\\{1234}\\InprocServer32", &clsid), ERROR_SUCCESS);
  const Bytes module = Wide(std::u16string(u"driver.so", 10));
  ASSERT_EQ(RegSetValueExW(clsid, nullptr, 0, REG_SZ, module.data(), static_cast<DWORD>(module.size())), ERROR_SUCCESS);
  RegCloseKey(clsid);
  HKEY machine = open(HKEY_LOCAL_MACHINE, "Software\\classes\\clsid\\{1234}\\INPROCSERVER32");
  DWORD type = 0;
  Bytes data;
  ASSERT_EQ(query(machine, u"", &type, &data), ERROR_SUCCESS);
  EXPECT_EQ(data, module);
  RegCloseKey(machine);
  // The other hives are files of their own.
  RegCloseKey(create(HKEY_USERS, ".DEFAULT\\Software"));
  RegCloseKey(create(HKEY_CURRENT_USER, "Software\\Mine"));
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(root.path() / "registry")) files.insert(entry.path().filename());
  EXPECT_EQ(files, (std::set<std::string>{"HKCU.reg", "HKCU.reg.lock", "HKLM.reg", "HKLM.reg.lock", "HKU.reg", "HKU.reg.lock"}));
  HKEY nothing = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Mine", 0, KEY_READ, &nothing), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, KeyNamesNeverBecomePaths) {
  const char* const names[] = {"..\\..\\..\\escape", "/etc/passwd", "a/../../b", "con", "x:y*z?"};
  for (const char* name : names) RegCloseKey(create(HKEY_LOCAL_MACHINE, name));
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root.path())) files.insert(fs::relative(entry.path(), root.path()));
  EXPECT_EQ(files, (std::set<std::string>{"registry", "registry/HKLM.reg", "registry/HKLM.reg.lock"}));
  reload();
  for (const char* name : names) {
    HKEY key = nullptr;
    std::string path = name;
    std::string last = path.substr(path.rfind('\\') == std::string::npos ? 0 : path.rfind('\\') + 1);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, name, 0, KEY_READ, &key), ERROR_SUCCESS) << name;
    RegCloseKey(key);
  }
}

// Names holding what the hive text treats specially (brackets, quotes, backslashes, escapes, line
// ends, controls, lone surrogates, the longest names) come back exactly from the hive file.
TEST_F(Registry, AwkwardNamesSurviveTheHiveFile) {
  struct Name {
    std::u16string wide;  // written through the W functions
    std::string narrow;   // else through the A functions (code page 1252)
  };
  auto W = [](std::u16string text) { return Name{std::move(text), {}}; };
  auto A = [](std::string text) { return Name{{}, std::move(text)}; };
  const Name keys[] = {
      W(u"]"), W(u"close]bracket"), W(u"[HKEY_LOCAL_MACHINE]"), W(u"\""), W(u"\"quoted\""), W(u"mid\"quote"),
      W(u"a\"]"), W(u"\"x0001\""), W(u"hex(Plain]x"), W(u"P|oductsz:=sz:\"the defau"), W(u"x0001"),
      W(u"cr\r"), W(u"\rlead"), W(u"lf\nmid"), W(u"tab\t"), W(u"\x01"), W(u"\x7f\x85\u2028\uFEFF"),
      W(u"lone \xD800"), W(u"\xDC00"), W(u"\U0001F600"), W(u" "), W(u" spaces "), W(u";comment"),
      W(u"@"), W(u"="), W(u"caf\u00e9"), W(std::u16string(255, u'"')), W(std::u16string(254, u'x') + u']'),
      A("a]\r"), A("\"narrow\""), A("\x80\x81\x8d\x9f\xff"),
  };
  const Name values[] = {
      W(u"\\"), W(u"back\\slash"), W(u"trailing\\"), W(u"\\x0041"), W(u"\\\""), W(u"\""), W(u"]"),
      W(u"[HKEY_LOCAL_MACHINE\\X]"), W(u"@"), W(u"="), W(u"a\"=sz:\"b"), W(u"cr\r"), W(u"\r\n"),
      W(u";comment"), W(u" "), W(u"\xD800"), W(u"\U0001F600"), W(std::u16string(16383, u'\\')),
      A("ansi\\\r"), A("\x80\x81"),
  };
  auto wideOf = [](const Name& n) { return n.narrow.empty() ? n.wide : win32::AnsiToWide(n.narrow); };
  // The names of a key's sub-keys (or of its values) as enumeration returns them.
  auto enumerate = [](HKEY key, bool values) {
    std::set<std::u16string> names;
    std::vector<WCHAR> buffer(16384);  // the longest value name and its NUL
    for (DWORD i = 0;; ++i) {
      DWORD size = static_cast<DWORD>(buffer.size());
      LONG e = values ? RegEnumValueW(key, i, buffer.data(), &size, nullptr, nullptr, nullptr, nullptr)
                      : RegEnumKeyExW(key, i, buffer.data(), &size, nullptr, nullptr, nullptr, nullptr);
      if (e != ERROR_SUCCESS) {
        EXPECT_EQ(e, ERROR_NO_MORE_ITEMS);
        return names;
      }
      names.insert(std::u16string(buffer.data(), size));
    }
  };

  HKEY parent = create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Awkward");
  for (const Name& k : keys) {
    HKEY key = nullptr;
    // The awkward name is a component in the middle of the path, and holds a value of its own.
    LONG e = k.narrow.empty()
                 ? RegCreateKeyExW(parent, (k.wide + u"\\inner").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
                 : RegCreateKeyExA(parent, (k.narrow + "\\inner").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    ASSERT_EQ(e, ERROR_SUCCESS);
    const Bytes data = Wide(wideOf(k) + u'\0');
    ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  HKEY holder = create(parent, "values");
  for (DWORD i = 0; i < std::size(values); ++i) {  // each value holds its place in the table
    const Name& v = values[i];
    const BYTE* data = reinterpret_cast<const BYTE*>(&i);
    ASSERT_EQ(v.narrow.empty() ? RegSetValueExW(holder, v.wide.c_str(), 0, REG_DWORD, data, 4)
                               : RegSetValueExA(holder, v.narrow.c_str(), 0, REG_DWORD, data, 4),
              ERROR_SUCCESS);
  }
  RegCloseKey(holder);
  RegCloseKey(parent);

  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "first read of the file" : "after writing it back");
    reload();  // a fresh view: everything below comes from the hive file
    parent = open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Awkward");
    std::set<std::u16string> expected{u"values"};
    for (const Name& k : keys) expected.insert(wideOf(k));
    EXPECT_EQ(enumerate(parent, false), expected);
    for (const Name& k : keys) {
      HKEY key = nullptr;
      ASSERT_EQ(k.narrow.empty() ? RegOpenKeyExW(parent, (k.wide + u"\\inner").c_str(), 0, KEY_READ, &key)
                                 : RegOpenKeyExA(parent, (k.narrow + "\\inner").c_str(), 0, KEY_READ, &key),
                ERROR_SUCCESS);
      DWORD type = 0;
      Bytes data;
      ASSERT_EQ(query(key, nullptr, &type, &data), ERROR_SUCCESS);
      EXPECT_EQ(data, Wide(wideOf(k) + u'\0'));
      RegCloseKey(key);
    }
    holder = open(parent, "values", KEY_ALL_ACCESS);
    expected.clear();
    for (const Name& v : values) expected.insert(wideOf(v));
    EXPECT_EQ(enumerate(holder, true), expected);
    for (DWORD i = 0; i < std::size(values); ++i) {
      const Name& v = values[i];
      DWORD value = ~0u, size = 4, type = 0;
      ASSERT_EQ(v.narrow.empty() ? RegQueryValueExW(holder, v.wide.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size)
                                 : RegQueryValueExA(holder, v.narrow.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
                ERROR_SUCCESS);
      EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
      EXPECT_EQ(value, i);
    }
    // A change written by this view keeps everything else in the file as it was.
    const std::string before = fileText(hive());
    const DWORD one = 1;
    ASSERT_EQ(RegSetValueExA(holder, "touched", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValueA(holder, "touched"), ERROR_SUCCESS);
    EXPECT_EQ(fileText(hive()), before);
    RegCloseKey(holder);
    RegCloseKey(parent);
  }
}

TEST_F(Registry, NamesTheHiveCannotHoldAreRefused) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, std::u16string(256, u'k').c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_INVALID_PARAMETER);
  key = create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Limits");
  const DWORD one = 1;
  EXPECT_EQ(RegSetValueExW(key, std::u16string(16384, u'v').c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
            ERROR_INVALID_PARAMETER);
  RegCloseKey(key);
}

// A chain of keys goes 512 levels below the hive's root and no further: the hive file names
// every key by its full path, so the depth bounds the text (a 4,500-deep chain once wrote 25 MB).
TEST_F(Registry, KeysGoNoDeeperThan512Levels) {
  std::string chain;
  for (int level = 3; level <= 512; ++level) chain += "\\k";
  HKEY software = create(HKEY_LOCAL_MACHINE, "SOFTWARE");
  HKEY deepest = create(software, ("d" + chain).c_str());  // levels 2 to 512
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExA(deepest, "one", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(key, nullptr);
  EXPECT_EQ(RegCreateKeyExA(software, ("e" + chain + "\\k").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegOpenKeyExA(software, "e", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);  // nothing half made
  const DWORD one = 1;
  EXPECT_EQ(RegSetValueExA(deepest, "v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
  RegCloseKey(deepest);
  RegCloseKey(software);
  // The deepest chain reads back from the file.
  EXPECT_LT(fileText(hive()).size(), 600u * 1024);
  reload();
  HKEY again = open(HKEY_LOCAL_MACHINE, ("SOFTWARE\\d" + chain).c_str());
  DWORD type = 0;
  Bytes data;
  EXPECT_EQ(queryA(again, "v", &type, &data), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  RegCloseKey(again);
}

TEST_F(Registry, CorruptHiveIsReportedAndLeftAlone) {
  const std::string corrupt[] = {
      "",
      "not a hive\n",
      "Pelmo4700 Registry Hive 1\n[HKEY_LOCAL_MACHINE\\SOFTWARE\n",
      "Pelmo4700 Registry Hive 1\n[HKEY_CURRENT_USER\\Software]\n",
      "Pelmo4700 Registry Hive 1\n\"value outside a key\"=dword:00000001\n",
      "Pelmo4700 Registry Hive 1\n[HKEY_LOCAL_MACHINE]\n\"v\"=dword:1\n",
      "Pelmo4700 Registry Hive 1\n[HKEY_LOCAL_MACHINE]\n\"v\"=sz:\"unterminated\n",
      "Pelmo4700 Registry Hive 1\n[HKEY_LOCAL_MACHINE]\n\"v\"=sz:\"bad \\q escape\"\n",
      "Pelmo4700 Registry Hive 1\n[HKEY_LOCAL_MACHINE]\n\"v\"=hex:01,2,03\n",
      "Pelmo4700 Registry Hive 1\n[HKEY_LOCAL_MACHINE]\n\"v\"=hex(zz):01\n",
      "Pelmo4700 Registry Hive 1\n[HKEY_LOCAL_MACHINE]\n\"v\"=text:abc\n",
      "Pelmo4700 Registry Hive 1\n[HKEY_LOCAL_MACHINE]\n\"v\"=sz:\"\xC3\x28\"\n",
      "Pelmo4700 Registry Hive 1\n[HKEY_LOCAL_MACHINE]\n\"v\"=dword:00000001\n\"V\"=dword:00000002\n",
      "Pelmo4700 Registry Hive 1\n[HKEY_LOCAL_MACHINE\\\\empty]\n",
      "Pelmo4700 Registry Hive 1\n[HKEY_LOCAL_MACHINE]\ngarbage\n",
      // Names the registry functions could not have made.
      "Pelmo4700 Registry Hive 1\n[HKEY_LOCAL_MACHINE\\\"\\\\x0001\"\\hex(Plain]x]\n",
      "Pelmo4700 Registry Hive 1\n[HKEY_LOCAL_MACHINE\\\"a\\\\b\"]\n",
      "Pelmo4700 Registry Hive 1\n[HKEY_LOCAL_MACHINE\\\"a\\x005cb\"]\n",
      "Pelmo4700 Registry Hive 1\n[HKEY_LOCAL_MACHINE\\\"nul\\x0000\"]\n",
      "Pelmo4700 Registry Hive 1\n[HKEY_LOCAL_MACHINE\\\"\"]\n",
      "Pelmo4700 Registry Hive 1\n[HKEY_LOCAL_MACHINE]\n\"nul\\x0000\"=dword:00000001\n",
      "Pelmo4700 Registry Hive 1\n[HKEY_LOCAL_MACHINE]\n\"\"=dword:00000001\n",
      "Pelmo4700 Registry Hive 1\n[HKEY_LOCAL_MACHINE\\" + std::string(256, 'k') + "]\n",
      "Pelmo4700 Registry Hive 1\n[HKEY_LOCAL_MACHINE]\n\"" + std::string(16384, 'v') + "\"=dword:00000001\n",
      // A key deeper than the registry functions make: 513 levels.
      [] {
        std::string path = "HKEY_LOCAL_MACHINE";
        for (int level = 1; level <= 513; ++level) path += "\\k";
        return "Pelmo4700 Registry Hive 1\n[" + path + "]\n";
      }(),
  };
  for (const std::string& text : corrupt) {
    SCOPED_TRACE(text.substr(0, 200));
    HKEY before = create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Before");
    writeFile(hive(), text);
    const DWORD v = 1;
    DWORD size = 4;
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &key), ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(RegSetValueExA(HKEY_CLASSES_ROOT, "v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4),
              ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(RegSetValueExA(before, "v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(RegQueryValueExA(before, "v", nullptr, nullptr, nullptr, &size), ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Before"), ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(fileText(hive()), text);
    // The other hives go on working.
    HKEY user = create(HKEY_CURRENT_USER, "Software\\Fine");
    EXPECT_EQ(RegSetValueExA(user, "v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_SUCCESS);
    RegCloseKey(user);
    RegCloseKey(before);
    fs::remove(hive());
  }
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(root.path() / "registry")) files.insert(entry.path().filename());
  EXPECT_EQ(files, (std::set<std::string>{"HKCU.reg", "HKCU.reg.lock", "HKLM.reg.lock"}));  // no temporary file left
}

// Children write at the same time into one hive; after them, every write is there.
TEST_F(Registry, ProcessesWritingTheSameHiveLoseNothing) {
  constexpr int kProcesses = 3;
  constexpr int kWrites = 40;
  RegCloseKey(create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared"));  // the parent has the hive in memory
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failures = 0;
      HKEY key = nullptr;
      if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr))
        _exit(100);
      for (int i = 0; i < kWrites; ++i) {
        std::string name = "p" + std::to_string(p) + "_" + std::to_string(i);
        DWORD value = static_cast<DWORD>(p * 1000 + i);
        failures += RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4) != 0;
        HKEY sub = nullptr;
        failures += RegCreateKeyA(key, ("k" + name).c_str(), &sub) != 0;
        RegCloseKey(sub);
      }
      _exit(failures);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  HKEY key = open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared");
  DWORD subKeys = 0, values = 0;
  ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                             nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(values, static_cast<DWORD>(kProcesses * kWrites));
  EXPECT_EQ(subKeys, static_cast<DWORD>(kProcesses * kWrites));
  for (int p = 0; p < kProcesses; ++p) {
    for (int i = 0; i < kWrites; ++i) {
      DWORD value = 0, size = 4;
      std::string name = "P" + std::to_string(p) + "_" + std::to_string(i);
      ASSERT_EQ(RegQueryValueExA(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
      EXPECT_EQ(value, static_cast<DWORD>(p * 1000 + i));
    }
  }
  RegCloseKey(key);
}

TEST_F(Registry, AnotherProcessSeesTheChange) {
  HKEY key = create(HKEY_CURRENT_USER, "Software\\Seen");
  DWORD size = 4;
  EXPECT_EQ(RegQueryValueExA(key, "late", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const DWORD v = 77;
    _exit(RegSetValueExA(key, "late", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4) == ERROR_SUCCESS ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  DWORD value = 0;
  EXPECT_EQ(RegQueryValueExA(key, "late", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
  EXPECT_EQ(value, 77u);
  RegCloseKey(key);
}


// The count of open keys follows every open and close; the predefined roots are not counted.
TEST_F(Registry, OpenKeysAreCounted) {
  const size_t before = win32::OpenRegistryKeyCount();
  HKEY a = create(HKEY_CURRENT_USER, "Software\\Counted");
  HKEY b = open(HKEY_CURRENT_USER, "Software\\Counted");
  EXPECT_EQ(win32::OpenRegistryKeyCount(), before + 2);
  EXPECT_EQ(RegCloseKey(a), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  EXPECT_EQ(win32::OpenRegistryKeyCount(), before + 1);
  EXPECT_EQ(RegCloseKey(b), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(b), ERROR_INVALID_HANDLE);
  EXPECT_EQ(win32::OpenRegistryKeyCount(), before);
}

}  // namespace
