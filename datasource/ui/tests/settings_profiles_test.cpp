// The settings dialog's start with the last used profile and its Help button, through DS_Entry:
// the registry values the dialog reads, the profile files it loads, and the request it hands to
// the shell.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "afx/shellapi.h"
#include "settings_support.h"
#include "win32/files.h"
#include "win32/registry.h"
#include "win32/root.h"

namespace quenta_ui_test {
namespace {

namespace fs = std::filesystem;

constexpr char kProfileKey[] = "Software\\Selbrin Pelmo\\PELMO Scanner: Plexaris 4700\\1.0";
constexpr char kHelpKey[] = "SOFTWARE\\Selbrin Pelmo\\PELMO Scanner: Plexaris 4700";

void SetRegistryValue(const char* keyName, const char* name, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, keyName, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
  RegCloseKey(key);
}

std::string RegistryText(const char* keyName, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
  char text[300] = {};
  DWORD size = sizeof text - 1;
  const LONG rc = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? std::string(text) : "<none>";
}

std::string CurrentDirectory() {
  char folder[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, folder);
  return folder;
}

class SettingsProfiles : public SettingsSession {
 protected:
  // The profile folder of the emulated scanner's model, as the dialog made it.
  fs::path ProfileFolder() {
    char appData[MAX_PATH] = {};
    EXPECT_TRUE(SHGetSpecialFolderPathA(nullptr, appData, CSIDL_APPDATA, TRUE));
    const fs::path base = win32::MapPath(std::string_view(std::string(appData) + "\\PELMO\\Pelmo4700_quenta"));
    for (const auto& entry : fs::directory_iterator(base))
      if (entry.is_directory()) return entry.path();
    return {};
  }
  // The source's settings as a profile file's bytes, taken while duplex is switched off.
  std::string SimplexProfile() {
    EXPECT_EQ(SetValue(CAP_DUPLEXENABLED, TWTY_BOOL, 0), TWRC_SUCCESS);
    TW_CUSTOMDSDATA data{};
    EXPECT_EQ(Call(DG_CONTROL, DAT_CUSTOMDSDATA, MSG_GET, &data), TWRC_SUCCESS) << SourceCondition();
    std::string bytes(static_cast<const char*>(twain::DSM_MemLock(data.hData)), data.InfoLength);
    twain::DSM_MemUnlock(data.hData);
    twain::DSM_MemFree(data.hData);
    EXPECT_EQ(SetValue(CAP_DUPLEXENABLED, TWTY_BOOL, 1), TWRC_SUCCESS);
    return bytes;
  }
};

TEST_F(SettingsProfiles, StartsWithTheLastUsedProfileWhenAsked) {
  struct Case {
    const char* name;
    DWORD type;       // of "LoadLastUsedProfile"; 0: not written
    const char* load;  // its data: a DWORD's digits or a string
    const char* lastUsed;
    int duplexEnabled;  // after the dialog opened
    const char* storedName;  // "LastUsedProfileName" afterwards
  };
  const Case cases[] = {
      {"on, a profile that loads", REG_DWORD, "1", "Simplex", 0, "Simplex"},
      {"on, the name in other case", REG_DWORD, "1", "SIMPLEX", 0, "SIMPLEX"},
      {"missing value", 0, "", "Simplex", 1, "Simplex"},
      {"off", REG_DWORD, "0", "Simplex", 1, "Simplex"},
      {"DWORD 2", REG_DWORD, "2", "Simplex", 1, "Simplex"},
      {"a string", REG_SZ, "1", "Simplex", 1, "Simplex"},
      {"on, no such file", REG_DWORD, "1", "Gone", 1, "Default Profile"},
      {"on, a file that is no profile", REG_DWORD, "1", "Damaged", 1, "Default Profile"},
      {"on, a file above 16 MiB", REG_DWORD, "1", "Huge", 1, "Default Profile"},
      {"on, a name with a folder", REG_DWORD, "1", "..\\Simplex", 1, "Default Profile"},
      {"on, the defaults", REG_DWORD, "1", "default profile", 1, "default profile"},
  };
  OpenSource();
  // The first opening makes the profile folder.
  const DWORD on = 1;
  SetRegistryValue(kProfileKey, "LoadLastUsedProfile", REG_DWORD, &on, sizeof on);
  SetRegistryValue(kProfileKey, "LastUsedProfileName", REG_SZ, "Gone", 5);
  ASSERT_EQ(Enable(true), TWRC_SUCCESS) << SourceCondition();
  ASSERT_EQ(Disable(), TWRC_SUCCESS);
  const fs::path folder = ProfileFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.filename().string().find_first_of("\\/:"), std::string::npos);
  std::ofstream(folder / "Simplex.prf", std::ios::binary) << SimplexProfile();
  std::ofstream(folder / "Damaged.prf", std::ios::binary) << "no profile at all";
  std::ofstream(folder / "Huge.prf").close();
  fs::resize_file(folder / "Huge.prf", (16u << 20) + 1);
  // A valid profile outside the model's folder, which a name with a folder would reach.
  std::ofstream(folder.parent_path() / "Simplex.prf", std::ios::binary) << SimplexProfile();

  const std::string before = CurrentDirectory();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kProfileKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    RegDeleteValueA(key, "LoadLastUsedProfile");
    RegCloseKey(key);
    if (c.type == REG_DWORD) {
      const DWORD value = static_cast<DWORD>(std::stoul(c.load));
      SetRegistryValue(kProfileKey, "LoadLastUsedProfile", REG_DWORD, &value, sizeof value);
    } else if (c.type == REG_SZ) {
      SetRegistryValue(kProfileKey, "LoadLastUsedProfile", REG_SZ, c.load, static_cast<DWORD>(std::strlen(c.load) + 1));
    }
    SetRegistryValue(kProfileKey, "LastUsedProfileName", REG_SZ, c.lastUsed,
                     static_cast<DWORD>(std::strlen(c.lastUsed) + 1));
    ASSERT_EQ(SetValue(CAP_DUPLEXENABLED, TWTY_BOOL, 1), TWRC_SUCCESS);
    ASSERT_EQ(Enable(true), TWRC_SUCCESS) << SourceCondition();
    EXPECT_EQ(CurrentValue(CAP_DUPLEXENABLED), c.duplexEnabled);
    EXPECT_EQ(ItemImage(Item("Back Page")), c.duplexEnabled != 0 ? 3 : 1);
    EXPECT_EQ(RegistryText(kProfileKey, "LastUsedProfileName"), c.storedName);
    EXPECT_EQ(CurrentDirectory(), before);
    ASSERT_EQ(Disable(), TWRC_SUCCESS);
  }
}

TEST_F(SettingsProfiles, HelpOpensTheHelpFileUnderTheInstallPath) {
  const std::string windowsHelp = "C:\\Windows\\twain_32\\\\PELMO\\Plexaris\\Help\\Plexaris.chm";
  const std::string full(128, 'D');
  const std::string fits = "C:\\" + std::string(124, 'E');  // 127 characters and the zero
  struct Case {
    const char* name;
    bool write;
    std::string value;  // the bytes written, as they are
    std::string path;   // handed to the shell
  };
  const std::vector<Case> cases = {
      {"absent", false, "", windowsHelp},
      {"normal", true, std::string("C:\\Program Files\\PELMO", 23),
       "C:\\Program Files\\PELMO\\PELMO\\Plexaris\\Help\\Plexaris.chm"},
      {"127 characters", true, fits + '\0', fits + "\\PELMO\\Plexaris\\Help\\Plexaris.chm"},
      {"128 bytes without a zero", true, full, windowsHelp},
      {"longer than the buffer", true, full + "DDDD" + '\0', windowsHelp},
      {"empty", true, std::string(1, '\0'), windowsHelp},
  };
  OpenSource();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kHelpKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegDeleteValueA(key, "Install Path");
    RegCloseKey(key);
    if (c.write)
      SetRegistryValue(kHelpKey, "Install Path", REG_SZ, c.value.data(), static_cast<DWORD>(c.value.size()));
    ASSERT_EQ(Enable(true), TWRC_SUCCESS) << SourceCondition();
    afx::ClearShellRequests();
    afx::sim::Click(GetDlgItem(SettingsDialog(), 9));
    Pump();
    const std::vector<afx::ShellRequest> requests = afx::ShellRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].verb, "open");
    EXPECT_EQ(requests[0].file, c.path);
    EXPECT_EQ(requests[0].show, SW_SHOWNORMAL);
    ASSERT_EQ(Disable(), TWRC_SUCCESS);
  }
}

}  // namespace
}  // namespace quenta_ui_test
