// The device installation stand-ins over the device tree of a fresh system root, the process
// token, recorded shutdowns and starting programs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "setup/cfgmgr32.h"
#include "setup/machine.h"
#include "setup/newdev.h"
#include "setup/security.h"
#include "setup/setupapi.h"
#include "setup/shell.h"
#include "win32/windows.h"

namespace {

constexpr const char* kAdapter = "PCI\\VEN_1077&DEV_1216\\3&267A616A&0&48";
constexpr const char* kAdapterId = "PCI\\VEN_1077&DEV_1216";
constexpr const char* kBridge = "PCI\\VEN_8086&DEV_7191\\3&267A616A&0&08";

class SetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setup::AddDevice({kBridge, {"PCI\\VEN_8086&DEV_7191"}, "", true, true, true, "machine.inf"});
    setup::AddDevice({kAdapter, {kAdapterId, "PCI\\CC_010000"}, kBridge, true, true, true, ""});
    MakeFolder("C:\\Drivers");
    WriteFile("C:\\Drivers\\adapter.inf", "[Version]\r\nSignature=\"$Windows NT$\"\r\n");
  }
  void TearDown() override {
    setup::InstallModules(true, true);
    setup::SetAdministrator(true);
    setup::ResetToken();
    win32::SetOsVersion(win32::OsWindows10());
  }
  static void MakeFolder(const char* name) { std::filesystem::create_directories(win32::MapPath(std::string_view(name))); }
  static void WriteFile(const char* name, const std::string& text) {
    std::ofstream(win32::MapPath(std::string_view(name)), std::ios::binary) << text;
  }
  static std::vector<std::string> IdList(const char* filter, ULONG flags) {
    char buffer[2000];
    EXPECT_EQ(CM_Get_Device_ID_ListA(filter, buffer, sizeof buffer, flags), CR_SUCCESS);
    std::vector<std::string> ids;
    for (const char* p = buffer; *p != 0; p += std::strlen(p) + 1) ids.emplace_back(p);
    return ids;
  }
  win32::ScopedSystemRoot root_;
};

TEST_F(SetupTest, DeviceIdListFiltersByEnumeratorOrDeviceId) {
  EXPECT_EQ(IdList("PCI", CM_GETIDLIST_FILTER_ENUMERATOR), (std::vector<std::string>{kBridge, kAdapter}));
  EXPECT_EQ(IdList(kAdapterId, CM_GETIDLIST_FILTER_ENUMERATOR), (std::vector<std::string>{kAdapter}));
  EXPECT_EQ(IdList("pci\\ven_1077&dev_1216", CM_GETIDLIST_FILTER_ENUMERATOR), (std::vector<std::string>{kAdapter}));
  EXPECT_TRUE(IdList("PCI\\VEN_1077", CM_GETIDLIST_FILTER_ENUMERATOR).empty());
  EXPECT_TRUE(IdList("USB", CM_GETIDLIST_FILTER_ENUMERATOR).empty());
  char small[10];
  EXPECT_EQ(CM_Get_Device_ID_ListA("PCI", small, sizeof small, CM_GETIDLIST_FILTER_ENUMERATOR), CR_BUFFER_SMALL);
  ULONG size = 0;
  EXPECT_EQ(CM_Get_Device_ID_List_SizeA(&size, kAdapterId, CM_GETIDLIST_FILTER_ENUMERATOR), CR_SUCCESS);
  EXPECT_EQ(size, std::strlen(kAdapter) + 2);
}

TEST_F(SetupTest, RemovedSubtreeComesBackWhenItsParentIsEnumeratedAgain) {
  DEVINST adapter = 0, parent = 0, bridge = 0;
  ASSERT_EQ(CM_Locate_DevNodeA(&adapter, const_cast<char*>(kAdapter), CM_LOCATE_DEVNODE_NORMAL), CR_SUCCESS);
  ASSERT_EQ(CM_Get_Parent(&parent, adapter, 0), CR_SUCCESS);
  ASSERT_EQ(CM_Locate_DevNodeA(&bridge, const_cast<char*>(kBridge), 0), CR_SUCCESS);
  EXPECT_EQ(parent, bridge);
  ULONG status = 0, problem = 0;
  EXPECT_EQ(CM_Get_DevNode_Status(&status, &problem, adapter, 0), CR_SUCCESS);
  EXPECT_EQ(status, DN_HAS_PROBLEM);
  EXPECT_EQ(problem, CM_PROB_NOT_CONFIGURED);

  EXPECT_EQ(CM_Delete_DevNode_Key(adapter, 0, CM_REGISTRY_HARDWARE), CR_SUCCESS);
  EXPECT_EQ(CM_Delete_DevNode_Key(adapter, 0, CM_REGISTRY_HARDWARE), CR_NO_SUCH_REGISTRY_KEY);
  EXPECT_EQ(CM_Remove_SubTree(bridge, 0), CR_SUCCESS);
  DEVINST gone = 0;
  EXPECT_EQ(CM_Locate_DevNodeA(&gone, const_cast<char*>(kAdapter), CM_LOCATE_DEVNODE_NORMAL), CR_NO_SUCH_DEVNODE);
  EXPECT_EQ(CM_Locate_DevNodeA(&gone, const_cast<char*>(kAdapter), CM_LOCATE_DEVNODE_PHANTOM), CR_SUCCESS);
  EXPECT_EQ(CM_Get_DevNode_Status(&status, &problem, adapter, 0), CR_NO_SUCH_DEVNODE);

  setup::SetAnswers({.reenumerate = CR_FAILURE});
  DEVINST root = 0;
  ASSERT_EQ(CM_Locate_DevNodeA(&root, nullptr, 0), CR_SUCCESS);
  EXPECT_EQ(CM_Reenumerate_DevNode(root, 0), CR_FAILURE);
  EXPECT_EQ(CM_Locate_DevNodeA(&gone, const_cast<char*>(kAdapter), 0), CR_NO_SUCH_DEVNODE);
  setup::SetAnswers({});
  EXPECT_EQ(CM_Reenumerate_DevNode(root, 0), CR_SUCCESS);
  EXPECT_EQ(CM_Locate_DevNodeA(&gone, const_cast<char*>(kAdapter), 0), CR_SUCCESS);
  setup::Device d;
  ASSERT_TRUE(setup::FindDevice(kAdapter, &d));
  EXPECT_TRUE(d.hasHardwareKey);
}

TEST_F(SetupTest, DriverUpdateReachesPresentDevicesOnly) {
  BOOL reboot = TRUE;
  EXPECT_TRUE(UpdateDriverForPlugAndPlayDevicesA(nullptr, kAdapterId, "C:\\Drivers\\adapter.inf", INSTALLFLAG_FORCE, &reboot));
  EXPECT_FALSE(reboot);
  setup::Device d;
  ASSERT_TRUE(setup::FindDevice(kAdapter, &d));
  EXPECT_EQ(d.driverInf, "C:\\Drivers\\adapter.inf");

  setup::SetAnswers({.updateNeedsReboot = true});
  EXPECT_TRUE(UpdateDriverForPlugAndPlayDevicesA(nullptr, "pci\\cc_010000", "C:\\Drivers\\adapter.inf", 0, &reboot));
  EXPECT_TRUE(reboot);

  EXPECT_FALSE(UpdateDriverForPlugAndPlayDevicesA(nullptr, "PCI\\VEN_1077&DEV_1280", "C:\\Drivers\\adapter.inf",
                                                  INSTALLFLAG_FORCE, &reboot));
  EXPECT_EQ(GetLastError(), ERROR_NO_SUCH_DEVINST);
  EXPECT_FALSE(UpdateDriverForPlugAndPlayDevicesA(nullptr, kAdapterId, "C:\\Drivers\\none.inf", INSTALLFLAG_FORCE, &reboot));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // A device that is not plugged in has no node to update.
  setup::AddDevice({kAdapter, {kAdapterId}, kBridge, false, true, true, ""});
  EXPECT_FALSE(UpdateDriverForPlugAndPlayDevicesA(nullptr, kAdapterId, "C:\\Drivers\\adapter.inf", INSTALLFLAG_FORCE, &reboot));
  EXPECT_EQ(GetLastError(), ERROR_NO_SUCH_DEVINST);
}

TEST_F(SetupTest, OemInfCopiesTakeTheFirstFreeNumberAndKeepTheirNameWhenAlreadyThere) {
  char dest[200];
  PSTR name = nullptr;
  ASSERT_TRUE(SetupCopyOEMInfA("C:\\Drivers\\adapter.inf", nullptr, SPOST_PATH, 0, dest, sizeof dest, nullptr, &name));
  EXPECT_STREQ(dest, "C:\\Windows\\Inf\\oem0.inf");
  EXPECT_STREQ(name, "oem0.inf");
  ASSERT_TRUE(SetupCopyOEMInfA("C:\\Drivers\\adapter.inf", nullptr, SPOST_PATH, 0, dest, sizeof dest, nullptr, nullptr));
  EXPECT_STREQ(dest, "C:\\Windows\\Inf\\oem0.inf");
  WriteFile("C:\\Drivers\\other.inf", "[Version]\r\n");
  ASSERT_TRUE(SetupCopyOEMInfA("C:\\Drivers\\other.inf", nullptr, SPOST_PATH, 0, dest, sizeof dest, nullptr, nullptr));
  EXPECT_STREQ(dest, "C:\\Windows\\Inf\\oem1.inf");
  std::ifstream copy(win32::MapPath(std::string_view("C:\\Windows\\Inf\\oem1.inf")), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "[Version]\r\n");

  DWORD needed = 0;
  char tiny[5];
  EXPECT_FALSE(SetupCopyOEMInfA("C:\\Drivers\\other.inf", nullptr, SPOST_PATH, 0, tiny, sizeof tiny, &needed, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(needed, std::strlen("C:\\Windows\\Inf\\oem1.inf") + 1);
  EXPECT_FALSE(SetupCopyOEMInfA("C:\\Drivers\\missing.inf", nullptr, SPOST_PATH, 0, dest, sizeof dest, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  setup::SetAnswers({.copyOemInfError = ERROR_ACCESS_DENIED});
  EXPECT_FALSE(SetupCopyOEMInfA("C:\\Drivers\\other.inf", nullptr, SPOST_PATH, 0, dest, sizeof dest, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(SetupTest, StandInModulesAreFoundByNameUntilTakenAway) {
  HMODULE newdev = LoadLibraryA("newdev.dll");
  ASSERT_NE(newdev, nullptr);
  EXPECT_EQ(win32::ProcAs<UpdateDriverForPlugAndPlayDevicesAFunction>(GetProcAddress(newdev, "UpdateDriverForPlugAndPlayDevicesA")),
            &UpdateDriverForPlugAndPlayDevicesA);
  FreeLibrary(newdev);
  HMODULE setupapi = LoadLibraryA("setupapi.dll");
  ASSERT_NE(setupapi, nullptr);
  EXPECT_NE(GetProcAddress(setupapi, "SetupCopyOEMInfA"), nullptr);
  FreeLibrary(setupapi);
  setup::InstallModules(false, true);
  EXPECT_EQ(LoadLibraryA("newdev.dll"), nullptr);
}

bool TokenHasAdministrators() {
  HANDLE token = nullptr;
  EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_TOKEN));
  EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  DWORD size = 0;
  EXPECT_FALSE(GetTokenInformation(token, TokenGroups, nullptr, 0, &size));
  std::vector<BYTE> buffer(size);
  EXPECT_TRUE(GetTokenInformation(token, TokenGroups, buffer.data(), size, &size));
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID admins = nullptr;
  EXPECT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &admins));
  bool found = false;
  auto* groups = reinterpret_cast<TOKEN_GROUPS*>(buffer.data());
  for (DWORD i = 0; i < groups->GroupCount; ++i)
    if (EqualSid(groups->Groups[i].Sid, admins)) found = true;
  BOOL member = FALSE;
  EXPECT_TRUE(CheckTokenMembership(token, admins, &member));
  EXPECT_EQ(member != FALSE, found);
  FreeSid(admins);
  CloseHandle(token);
  return found;
}

TEST_F(SetupTest, TokenListsAdministratorsForAMemberOnly) {
  EXPECT_TRUE(TokenHasAdministrators());
  setup::SetAdministrator(false);
  EXPECT_FALSE(TokenHasAdministrators());
}

TEST_F(SetupTest, ShutdownNeedsThePrivilegeOnNtAndIsOnlyRecorded) {
  EXPECT_FALSE(ExitWindowsEx(EWX_SHUTDOWN, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRIVILEGE_NOT_HELD));
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
  TOKEN_PRIVILEGES p{1, {{{0, 0}, SE_PRIVILEGE_ENABLED}}};
  ASSERT_TRUE(LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &p.Privileges[0].Luid));
  ASSERT_TRUE(AdjustTokenPrivileges(token, FALSE, &p, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  CloseHandle(token);
  EXPECT_TRUE(setup::ShutdownPrivilegeEnabled());
  EXPECT_TRUE(ExitWindowsEx(EWX_SHUTDOWN, 0));
  win32::SetOsVersion(win32::OsWindows98());
  setup::ResetToken();
  EXPECT_TRUE(ExitWindowsEx(EWX_REBOOT | EWX_FORCE, 7));
  auto records = setup::RecordedShutdowns();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].flags, EWX_SHUTDOWN);
  EXPECT_EQ(records[1].flags, EWX_REBOOT | EWX_FORCE);
  EXPECT_EQ(records[1].reason, 7u);
}

TEST_F(SetupTest, ShellExecuteStartsTheProgramWithItsParameters) {
  MakeFolder("C:\\Tools");
  const auto script = win32::MapPath(std::string_view("C:\\Tools\\run.sh"));
  const auto marker = root_.path() / "ran.txt";
  std::ofstream(script) << "#!/bin/sh\necho \"$1|$2\" > '" << marker.string() << ".tmp'\nmv '" << marker.string()
                        << ".tmp' '" << marker.string() << "'\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  HINSTANCE r = ShellExecuteA(nullptr, "open", "C:\\Tools\\run.sh", "first \"two words\"", nullptr, 1);
  EXPECT_GT(reinterpret_cast<intptr_t>(r), 32);
  for (int i = 0; i < 500 && !std::filesystem::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(marker);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "first|two words");
  EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, nullptr, "C:\\Tools\\none.exe", nullptr, nullptr, 1)), SE_ERR_FNF);
  std::ofstream(win32::MapPath(std::string_view("C:\\Tools\\readme.txt"))) << "text";
  EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", "C:\\Tools\\readme.txt", nullptr, nullptr, 1)),
            SE_ERR_NOASSOC);
}

}  // namespace
