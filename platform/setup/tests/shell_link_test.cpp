// Shell links made through COM as an installer makes them and loaded again, the recorded change
// notices, the special folders as item id lists, and the shell's registry values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "com/combase.h"
#include "setup/shell_link.h"
#include "win32/windows.h"

namespace fs = std::filesystem;

namespace {

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(setup::RegisterShell());
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
  }
  void TearDown() override { CoUninitialize(); }
  static IShellLinkA* NewLink() {
    IShellLinkA* link = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                               reinterpret_cast<void**>(&link)),
              S_OK);
    return link;
  }
  static HRESULT SaveAs(IShellLinkA* link, const char16_t* file) {
    IPersistFile* persist = nullptr;
    HRESULT hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist));
    if (FAILED(hr)) return hr;
    hr = persist->Save(file, TRUE);
    persist->Release();
    return hr;
  }
  win32::ScopedSystemRoot root;
};

TEST_F(ShellTest, ALinkSavedThroughItsPersistFileLoadsAgain) {
  CreateDirectoryA("C:\\Links", nullptr);
  IShellLinkA* link = NewLink();
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->SetPath("C:\\Program Files\\Demo\\ZYXDemo.exe"), S_OK);
  EXPECT_EQ(link->SetWorkingDirectory("C:\\Program Files\\Demo"), S_OK);
  EXPECT_EQ(link->SetArguments(""), S_OK);
  EXPECT_EQ(link->SetDescription("Scan demo tool\r\nsecond line"), S_OK);
  EXPECT_EQ(SaveAs(link, u"C:\\Links\\Demo.lnk"), S_OK);
  link->Release();

  IShellLinkA* again = NewLink();
  ASSERT_NE(again, nullptr);
  IPersistFile* persist = nullptr;
  ASSERT_EQ(again->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)), S_OK);
  ASSERT_EQ(persist->Load(u"c:\\links\\DEMO.LNK", STGM_READ), S_OK);
  char text[MAX_PATH];
  EXPECT_EQ(again->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH), S_OK);
  EXPECT_STREQ(text, "C:\\Program Files\\Demo\\ZYXDemo.exe");
  EXPECT_EQ(again->GetWorkingDirectory(text, MAX_PATH), S_OK);
  EXPECT_STREQ(text, "C:\\Program Files\\Demo");
  EXPECT_EQ(again->GetArguments(text, MAX_PATH), S_OK);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(again->GetDescription(text, 8), S_OK);
  EXPECT_STREQ(text, "Scan de");  // cut to the caller's buffer
  EXPECT_EQ(again->GetDescription(text, MAX_PATH), S_OK);
  EXPECT_STREQ(text, "Scan demo tool  second line");
  CLSID clsid{};
  EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
  EXPECT_TRUE(clsid == CLSID_ShellLink);
  // A file that is no link, and a missing one.
  std::ofstream(root.path() / "drives" / "c" / "Links" / "bad.lnk") << "MZ garbage";
  EXPECT_EQ(persist->Load(u"C:\\Links\\bad.lnk", STGM_READ), E_FAIL);
  EXPECT_EQ(persist->Load(u"C:\\Links\\none.lnk", STGM_READ), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  persist->Release();
  again->Release();
}

TEST_F(ShellTest, SavingIntoAMissingFolderFailsWithTheFileError) {
  IShellLinkA* link = NewLink();
  ASSERT_NE(link, nullptr);
  link->SetPath("C:\\x.exe");
  EXPECT_EQ(SaveAs(link, u"C:\\Missing\\x.lnk"), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
  link->Release();
}

TEST_F(ShellTest, ChangeNoticesAreRecordedInTheRoot) {
  SHChangeNotify(SHCNE_DELETE, SHCNF_PATHA, "C:\\Users\\Public\\Desktop\\Old.lnk", nullptr);
  PIDLIST_ABSOLUTE desktop = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_COMMON_DESKTOPDIRECTORY, &desktop), S_OK);
  SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_IDLIST, desktop, nullptr);
  char path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDListA(desktop, path));
  EXPECT_STREQ(path, "C:\\Users\\Public\\Desktop");
  CoTaskMemFree(desktop);
  const auto notices = setup::RecordedShellNotices();
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].event, SHCNE_DELETE);
  EXPECT_EQ(notices[0].item1, "C:\\Users\\Public\\Desktop\\Old.lnk");
  EXPECT_EQ(notices[1].event, SHCNE_UPDATEDIR);
  EXPECT_EQ(notices[1].item1, "C:\\Users\\Public\\Desktop");
  PIDLIST_ABSOLUTE none = nullptr;
  EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, 0x7777, &none), E_INVALIDARG);
  EXPECT_EQ(none, nullptr);
}

TEST_F(ShellTest, TheShellFolderValuesPointAtTheKnownFolders) {
  struct Case {
    HKEY root;
    const char* key;
    const char* name;
    int folder;
  } cases[] = {
      {HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", CSIDL_PROGRAM_FILES},
      {HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Common Programs",
       CSIDL_COMMON_PROGRAMS},
      {HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Common Desktop",
       CSIDL_COMMON_DESKTOPDIRECTORY},
      {HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Desktop",
       CSIDL_DESKTOPDIRECTORY},
      {HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "AppData",
       CSIDL_APPDATA},
      {HKEY_USERS, ".DEFAULT\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Programs",
       CSIDL_PROGRAMS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(c.root, c.key, 0, KEY_READ, &key), ERROR_SUCCESS);
    char value[MAX_PATH] = {};
    DWORD size = sizeof value, type = 0;
    EXPECT_EQ(RegQueryValueExA(key, c.name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size), ERROR_SUCCESS);
    RegCloseKey(key);
    char expected[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathA(nullptr, c.folder, nullptr, 0, expected), S_OK);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_STREQ(value, expected);
    EXPECT_TRUE(fs::is_directory(win32::MapPath(std::string_view(value))));
  }
}

}  // namespace
