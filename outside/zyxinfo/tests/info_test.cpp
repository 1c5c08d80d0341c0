// The info object as the demo creates and calls it: through CoCreateInstance with context 7, its
// two methods at their slots, an unregistered class, and the scripted failures.
#include <gtest/gtest.h>

#include <string>

#include "ZYXInfo.h"
#include "com/combase.h"
#include "win32/modules.h"
#include "win32/registry.h"
#include "win32/root.h"

namespace {

class InfoTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK); }
  void TearDown() override {
    if (info_ != nullptr) info_->Release();
    CoUninitialize();
  }

  static void Register() {
    HMODULE module = LoadLibraryW(kZyxInfoModule);
    ASSERT_NE(module, nullptr);
    auto registerServer = win32::ProcAs<DllRegisterServerFunc>(GetProcAddress(module, "DllRegisterServer"));
    ASSERT_NE(registerServer, nullptr);
    EXPECT_EQ(registerServer(), S_OK);
    FreeLibrary(module);
  }
  static void SetFault(const char16_t* name, HRESULT hr) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kZyxInfoKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD value = static_cast<DWORD>(hr);
    EXPECT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  static bool SourceKept(const char16_t* name) {
    HKEY key = nullptr;
    const std::u16string path = std::u16string(kZyxInfoSourcesKey) + u"\\" + name;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }
  HRESULT Create() {
    return CoCreateInstance(CLSID_ZYXInfo, nullptr, 7, IID_IZYXInfo, reinterpret_cast<void**>(&info_));
  }
  // The demo's calls, with newly allocated strings freed afterwards.
  HRESULT CreateSource(const char16_t* name) {
    BSTR n = SysAllocString(name), d = SysAllocString(u"Orvit Scan Demo temporary image process"),
         t = SysAllocString(u"SWI32NIP");
    const HRESULT hr = info_->CreateSource(n, d, t);
    SysFreeString(n);
    SysFreeString(d);
    SysFreeString(t);
    return hr;
  }
  HRESULT DeleteSource(const char16_t* name, const char16_t* description) {
    BSTR n = SysAllocString(name), d = SysAllocString(description);
    const HRESULT hr = info_->DeleteSource(n, d);
    SysFreeString(n);
    SysFreeString(d);
    return hr;
  }

  win32::ScopedSystemRoot root_;
  IZYXInfo* info_ = nullptr;
};

TEST_F(InfoTest, CreatesAndDeletesTheFileImportSource) {
  Register();
  ASSERT_EQ(Create(), S_OK);
  EXPECT_EQ(CreateSource(u"File Import"), S_OK);
  EXPECT_TRUE(SourceKept(u"File Import"));
  // Another description does not delete it.
  EXPECT_EQ(DeleteSource(u"File Import", u"another"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(DeleteSource(u"File Import", u"Orvit Scan Demo temporary image process"), S_OK);
  EXPECT_FALSE(SourceKept(u"File Import"));
  EXPECT_EQ(DeleteSource(u"File Import", u"Orvit Scan Demo temporary image process"),
            HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

// The two methods sit at slots 17 and 22 of the table; the slots around them answer E_NOTIMPL.
TEST_F(InfoTest, MethodsSitAtTheirSlots) {
  Register();
  ASSERT_EQ(Create(), S_OK);
  void** table = *reinterpret_cast<void***>(info_);
  using Three = HRESULT (*)(IZYXInfo*, BSTR, BSTR, BSTR);
  using Two = HRESULT (*)(IZYXInfo*, BSTR, BSTR);
  using None = HRESULT (*)(IZYXInfo*);
  BSTR name = SysAllocString(u"Slots"), description = SysAllocString(u"d"), type = SysAllocString(u"t");
  EXPECT_EQ(reinterpret_cast<Three>(table[17])(info_, name, description, type), S_OK);
  EXPECT_TRUE(SourceKept(u"Slots"));
  EXPECT_EQ(reinterpret_cast<Two>(table[22])(info_, name, description), S_OK);
  EXPECT_FALSE(SourceKept(u"Slots"));
  for (int slot : {3, 16, 18, 21, 23}) EXPECT_EQ(reinterpret_cast<None>(table[slot])(info_), E_NOTIMPL) << slot;
  SysFreeString(name);
  SysFreeString(description);
  SysFreeString(type);
}

TEST_F(InfoTest, UnregisteredClassIsNotCreated) {
  EXPECT_EQ(Create(), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(info_, nullptr);
}

TEST_F(InfoTest, ScriptedFailuresAndNamesThatCannotBeKept) {
  Register();
  SetFault(u"FailCreate", E_OUTOFMEMORY);
  EXPECT_EQ(Create(), E_OUTOFMEMORY);
  SetFault(u"FailCreate", 0);
  ASSERT_EQ(Create(), S_OK);
  SetFault(u"FailCreateSource", E_ACCESSDENIED);
  EXPECT_EQ(CreateSource(u"File Import"), E_ACCESSDENIED);
  EXPECT_FALSE(SourceKept(u"File Import"));
  SetFault(u"FailCreateSource", 0);
  EXPECT_EQ(CreateSource(u"File Import"), S_OK);
  SetFault(u"FailDeleteSource", E_FAIL);
  EXPECT_EQ(DeleteSource(u"File Import", u"Orvit Scan Demo temporary image process"), E_FAIL);
  EXPECT_TRUE(SourceKept(u"File Import"));
  // A name is one key of its own: never empty, never a path, never longer than a key name.
  EXPECT_EQ(CreateSource(u""), E_INVALIDARG);
  EXPECT_EQ(CreateSource(u"..\\Other"), E_INVALIDARG);
  EXPECT_EQ(CreateSource(std::u16string(256, u'x').c_str()), E_INVALIDARG);
}

}  // namespace
