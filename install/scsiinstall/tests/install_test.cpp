// The installation: macros, deletions, INI entries commented out, copies, the InstalledFiles
// record, the device update, the enumeration cleanup and the "Driver Signing" policy.
#include <functional>
#include <string>
#include <vector>

#include "afx/sim.h"
#include "afx/windows.h"
#include "fixture.h"
#include "scsiinstall/setup_ini.h"
#include "setup/cfgmgr32.h"
#include "setup/machine.h"
#include "setup/setupapi.h"
#include "setup/shell.h"
#include "win32/windows.h"

namespace scsitest {
namespace {

constexpr const char* kPolicyKey = "SOFTWARE\\Microsoft\\Driver Signing";
constexpr const char* kAdapterId = "PCI\\VEN_1077&DEV_1216";
constexpr const char* kAdapter = "PCI\\VEN_1077&DEV_1216\\3&267A616A&0&48";
constexpr const char* kOtherAdapter = "PCI\\VEN_1077&DEV_1280\\3&267A616A&0&50";
constexpr const char* kBridge = "PCI\\VEN_8086&DEV_7191\\3&267A616A&0&08";

constexpr const char* kGeneral =
    "[General]\r\n"
    "Caption=Orvit SCSI Setup\r\n"
    "OEM_Name=Orvit\r\n"
    "24BitBitmap=SETUP_DIR\\back.bmp\r\n";

constexpr const char* kWin2000Copy =
    "[Win2K_Copy1]\r\n"
    "File=SETUP_DIR\\Win2K\\sarnel.sys\r\n"
    "CopyTo=SYS_DIR\\Drivers\r\n"
    "SupportFile1=SETUP_DIR\\Win2K\\sarnel.cat\r\n"
    "SupportCopyTo1=SYS_DIR\\Drivers\r\n"
    "INF_File=SETUP_DIR\\Win2K\\sarnel.inf\r\n"
    "HardwareID1=PCI\\VEN_1077&DEV_1216\r\n"
    "HardwareID2=PCI\\VEN_1077&DEV_1280\r\n";

class InstallTest : public ScsiInstallTest {
 protected:
  void SetUp() override {
    ScsiInstallTest::SetUp();
    WriteText("C:\\Setup\\Win2K\\sarnel.sys", "sys bytes");
    WriteText("C:\\Setup\\Win2K\\sarnel.cat", "catalogue");
    WriteText("C:\\Setup\\Win2K\\sarnel.inf", "[Version]\r\nSignature=\"$Windows NT$\"\r\n");
    setup::AddDevice({kBridge, {"PCI\\VEN_8086&DEV_7191"}, "", true, true, true, "machine.inf"});
  }
  // The two adapters that the description's hardware ids name.
  static void PlugAdapter(bool pluggedIn) {
    setup::AddDevice({kAdapter, {kAdapterId, "PCI\\CC_010000"}, kBridge, pluggedIn, pluggedIn, pluggedIn, ""});
    setup::AddDevice({kOtherAdapter, {"PCI\\VEN_1077&DEV_1280", "PCI\\CC_010000"}, kBridge, pluggedIn, pluggedIn,
                      pluggedIn, ""});
  }
  static void SetPolicies(std::optional<RegValue> machine, std::optional<RegValue> user) {
    CreateKey(HKEY_LOCAL_MACHINE, kPolicyKey);
    CreateKey(HKEY_CURRENT_USER, kPolicyKey);
    if (machine) SetValue(HKEY_LOCAL_MACHINE, kPolicyKey, "Policy", machine->type, machine->data);
    if (user) SetValue(HKEY_CURRENT_USER, kPolicyKey, "Policy", user->type, user->data);
  }
  // Runs a silent installation and returns its exit code.
  int RunSilent() {
    EXPECT_TRUE(Start("/S"));
    return Finish();
  }
};

// ---------------------------------------------------------------------------------------------

TEST_F(InstallTest, MacrosExpandAtTheStartOfAValueOnly) {
  struct Case {
    const char* value;
    const char* expanded;
  } cases[] = {
      {"SETUP_DIR\\drivers\\x.mpd", "C:\\Setup\\drivers\\x.mpd"},
      {"SETUP_DIR", "C:\\Setup\\"},
      {"WIN_DIR\\system.ini", "C:\\Windows\\system.ini"},
      {"WIN_DIR", "C:\\Windows\\"},
      {"SYS_DIR\\Drivers", "C:\\Windows\\System32\\Drivers"},
      {"SYS_DIR", "C:\\Windows\\System32\\"},
      {"INF_DIR\\x.inf", "C:\\Windows\\Inf\\x.inf"},
      {"INF_DIR", "C:\\Windows\\Inf"},
      {"IOSUBSYS_DIR\\Sarnel.mpd", "C:\\Windows\\System32\\IOSubSys\\Sarnel.mpd"},
      {"IOSUBSYS_DIR", "C:\\Windows\\System32\\IOSubSys"},
      {"C:\\SETUP_DIR\\x.mpd", "C:\\SETUP_DIR\\x.mpd"},
      {"setup_dir\\x.mpd", "setup_dir\\x.mpd"},
      {"plain text", "plain text"},
  };
  std::string ini = "[Macros]\r\n";
  for (size_t i = 0; i < std::size(cases); ++i) ini += "Value" + std::to_string(i) + "=" + cases[i].value + "\r\n";
  WriteIni(ini);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(SetupIni().GetString("Macros", "Value" + std::to_string(i)), cases[i].expanded) << cases[i].value;
  EXPECT_EQ(SetupIni().GetString("Macros", "Missing"), "");
  EXPECT_EQ(SetupIni().GetString("Nowhere", "Value0"), "");
}

TEST_F(InstallTest, SectionsLargerThanTheFirstBufferAreReadWhole) {
  std::string text = "[Big]\r\n";
  for (int i = 0; i < 3000; ++i) text += "device" + std::to_string(i) + "=driver-with-a-long-name-" + std::to_string(i) + ".vxd\r\n";
  text += "[After]\r\nx=1\r\n";
  WriteText("C:\\Windows\\big.ini", text);
  auto entries = SetupIni().GetSection("Big", "C:\\Windows\\big.ini");
  ASSERT_EQ(entries.size(), 3000u);
  EXPECT_EQ(entries.front(), "device0=driver-with-a-long-name-0.vxd");
  EXPECT_EQ(entries.back(), "device2999=driver-with-a-long-name-2999.vxd");
  EXPECT_TRUE(SetupIni().GetSection("Missing", "C:\\Windows\\big.ini").empty());
}

TEST_F(InstallTest, DeleteRemovesTheListedFilesUpToTheFirstMissingKey) {
  WriteText("C:\\Windows\\System32\\old1.vxd", "1");
  WriteText("C:\\Windows\\System32\\old2.vxd", "2");
  WriteText("C:\\Windows\\System32\\old4.vxd", "4");
  SetFileAttributesA("C:\\Windows\\System32\\old2.vxd", FILE_ATTRIBUTE_READONLY);
  WriteIni(std::string(kGeneral) +
           "[Delete]\r\nFile1=SYS_DIR\\old1.vxd\r\nFile2=SYS_DIR\\old2.vxd\r\nFile3=SYS_DIR\\none.vxd\r\n"
           "File5=SYS_DIR\\old4.vxd\r\n");
  PlugAdapter(true);
  EXPECT_EQ(RunSilent(), 0);
  EXPECT_FALSE(Exists("C:\\Windows\\System32\\old1.vxd"));
  EXPECT_FALSE(Exists("C:\\Windows\\System32\\old2.vxd"));  // read-only is cleared first
  EXPECT_TRUE(Exists("C:\\Windows\\System32\\old4.vxd"));   // after the gap at File4
}

TEST_F(InstallTest, DisableEntriesCommentsOutEveryMatchingEntryOfTheNamedSections) {
  const std::string systemIni =
      "[boot]\r\nshell=Explorer.exe\r\n\r\n"
      "[386Enh]\r\ndevice=*vpicd\r\ndevice=orvit.vxd\r\nEMMExclude=C000-CFFF\r\ndevice=orvit.vxd,2\r\n"
      "device=scsiold.386\r\n\r\n"
      "[drivers]\r\nwave=mmsound.drv\r\nscsi=orvit.vxd\r\n";
  WriteText("C:\\Windows\\system.ini", systemIni);
  WriteIni(std::string(kGeneral) +
           "[DisableEntries]\r\nFile1=WIN_DIR\\system.ini\r\nFile1Section1=386Enh\r\n"
           "File1Section1Flag1=orvit.vxd\r\nFile1Section1Flag2=scsiold\r\nFile1Section1Flag4=wave\r\n");
  PlugAdapter(true);
  EXPECT_EQ(RunSilent(), 0);
  EXPECT_EQ(ReadText("C:\\Windows\\system.ini"),
            "[boot]\r\nshell=Explorer.exe\r\n\r\n"
            "[386Enh]\r\ndevice=*vpicd\r\n;evice=orvit.vxd\r\nEMMExclude=C000-CFFF\r\n;evice=orvit.vxd,2\r\n"
            ";evice=scsiold.386\r\n\r\n"
            "[drivers]\r\nwave=mmsound.drv\r\nscsi=orvit.vxd\r\n");
}

TEST_F(InstallTest, AFailedSectionWriteBackEndsWithAMessageNamingTheFile) {
  WriteText("C:\\Windows\\system.ini", "[386Enh]\r\ndevice=orvit.vxd\r\n");
  SetFileAttributesA("C:\\Windows\\system.ini", FILE_ATTRIBUTE_READONLY);
  WriteIni(std::string(kGeneral) + kWin2000Copy +
           "[DisableEntries]\r\nFile1=WIN_DIR\\system.ini\r\nFile1Section1=386Enh\r\nFile1Section1Flag1=orvit\r\n");
  PlugAdapter(true);
  ASSERT_TRUE(Start());
  afx::sim::ClickAt(Dialog()->m_hWnd, POINT{0, 0});
  ::SendMessageA(Dialog()->m_hWnd, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0);
  ASSERT_EQ(MessageTexts().size(), 1u);
  EXPECT_NE(MessageTexts()[0].find("C:\\Windows\\system.ini"), std::string::npos) << MessageTexts()[0];
  EXPECT_NE(MessageTexts()[0], "Driver Update Complete");
  EXPECT_FALSE(Exists("C:\\Windows\\System32\\Drivers\\sarnel.sys"));
  EXPECT_EQ(Finish(), 1);
}

TEST_F(InstallTest, CopySectionsCopyTheFileAndItsSupportFiles) {
  WriteIni(std::string(kGeneral) + kWin2000Copy);
  PlugAdapter(true);
  WriteText("C:\\Windows\\System32\\Drivers\\sarnel.sys", "old");
  SetFileAttributesA("C:\\Windows\\System32\\Drivers\\sarnel.sys", FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(RunSilent(), 0);
  EXPECT_EQ(ReadText("C:\\Windows\\System32\\Drivers\\sarnel.sys"), "sys bytes");
  EXPECT_EQ(ReadText("C:\\Windows\\System32\\Drivers\\sarnel.cat"), "catalogue");
  EXPECT_EQ(GetFileAttributesA("C:\\Windows\\System32\\Drivers\\sarnel.sys"), FILE_ATTRIBUTE_ARCHIVE);
}

TEST_F(InstallTest, ACopySectionWithoutCopyToEndsTheCopyStepButNotTheOtherSteps) {
  win32::SetOsVersion(win32::OsWindows98());
  setup::InstallModules(false, false);
  WriteText("C:\\Setup\\Win9x\\Sarnel.mpd", "miniport");
  WriteText("C:\\Setup\\Win9x\\Tolvane.mpd", "other miniport");
  WriteText("C:\\Setup\\Win9x\\sarnel9x.inf", "[Version]\r\n");
  WriteIni(std::string(kGeneral) +
           "[Copy1]\r\nFile=SETUP_DIR\\Win9x\\Sarnel.mpd\r\nINF_File=SETUP_DIR\\Win9x\\sarnel9x.inf\r\n"
           "HardwareID1=PCI\\VEN_1077&DEV_1216\r\nValidId1=VEN_1077&DEV_1216\r\n"
           "[Copy2]\r\nFile=SETUP_DIR\\Win9x\\Tolvane.mpd\r\nCopyTo=IOSUBSYS_DIR\r\n");
  // An adapter that is there: the CM path finds it again.
  PlugAdapter(true);
  SetString(HKEY_LOCAL_MACHINE, "Enum\\PCI\\VEN_1077&DEV_1216\\BUS_00&DEV_0C", "Class", "Unknown");
  EXPECT_EQ(RunSilent(), 0);
  EXPECT_FALSE(Exists("C:\\Windows\\System32\\IOSubSys\\Tolvane.mpd"));
  // The INF step read Copy1's hardware id: the adapter's node was removed and found again.
  setup::Device adapter;
  ASSERT_TRUE(setup::FindDevice(kAdapter, &adapter));
  EXPECT_TRUE(adapter.hasNode);
  // The cleanup read Copy1's ValidId.
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Enum\\PCI\\VEN_1077&DEV_1216\\BUS_00&DEV_0C"));
}

TEST_F(InstallTest, InstalledFilesRecordsTakeTwoHexDigitsPerByte) {
  struct Case {
    const char* text;
    std::vector<BYTE> bytes;
  } cases[] = {
      {"0A,1B,2C", {0x0A, 0x1B, 0x2C}},
      {"0a,ff,c3", {0x0A, 0xFF, 0xC3}},
      {"0a 1b 2", {0x0A, 0x1B}},
      {"01-23-45-67-89-ab-cd-ef", {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}},
      {"7", {}},
      {"12,zz,34", {0x12}},
  };
  win32::SetOsVersion({4, 0, 950, VER_PLATFORM_WIN32_WINDOWS, ""});
  setup::InstallModules(false, false);
  CreateKey(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\InstalledFiles");
  std::string ini = kGeneral;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string n = std::to_string(i + 1);
    WriteText("C:\\Setup\\Win9x\\file" + n + ".mpd", "file " + n);
    ini += "[Copy" + n + "]\r\nFile=SETUP_DIR\\Win9x\\file" + n + ".mpd\r\nCopyTo=IOSUBSYS_DIR\r\nWin95_RegEntry=" +
           cases[i].text + "\r\n";
  }
  WriteIni(ini);
  EXPECT_EQ(RunSilent(), 0);
  for (size_t i = 0; i < std::size(cases); ++i) {
    auto v = GetValue(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\InstalledFiles",
                      "file" + std::to_string(i + 1) + ".mpd");
    ASSERT_TRUE(v.has_value()) << cases[i].text;
    EXPECT_EQ(v->type, REG_BINARY);
    EXPECT_EQ(v->data, cases[i].bytes) << cases[i].text;
  }
}

TEST_F(InstallTest, InstalledFilesRecordsAreWrittenOnWindows95OnlyAndNeverMakeTheKey) {
  win32::SetOsVersion(win32::OsWindows98());
  setup::InstallModules(false, false);
  CreateKey(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\InstalledFiles");
  WriteText("C:\\Setup\\Win9x\\Sarnel.mpd", "miniport");
  WriteIni(std::string(kGeneral) + "[Copy1]\r\nFile=SETUP_DIR\\Win9x\\Sarnel.mpd\r\nCopyTo=IOSUBSYS_DIR\r\nWin95_RegEntry=01,02\r\n");
  EXPECT_EQ(RunSilent(), 0);
  EXPECT_FALSE(GetValue(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\InstalledFiles", "Sarnel.mpd"));
  win32::SetOsVersion({4, 0, 950, VER_PLATFORM_WIN32_WINDOWS, ""});
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\InstalledFiles");
  EXPECT_EQ(RunSilent(), 0);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\InstalledFiles"));
  EXPECT_EQ(ReadText("C:\\Windows\\System32\\IOSubSys\\Sarnel.mpd"), "miniport");
}

TEST_F(InstallTest, AFailedCopyEndsWithAMessageNamingTheFileAndExitCodeOne) {
  for (bool support : {false, true}) {
    SCOPED_TRACE(support ? "support file" : "file");
    std::filesystem::remove(Host(support ? "C:\\Setup\\Win2K\\sarnel.cat" : "C:\\Setup\\Win2K\\sarnel.sys"));
    WriteIni(std::string(kGeneral) + kWin2000Copy);
    PlugAdapter(true);
    SetPolicies(RegValue{REG_BINARY, {1, 0, 0, 0}}, RegValue{REG_DWORD, {2, 0, 0, 0}});
    // Silent: exit code 1 and no installation of the driver.
    EXPECT_EQ(RunSilent(), 1);
    setup::Device adapter;
    ASSERT_TRUE(setup::FindDevice(kAdapter, &adapter));
    EXPECT_EQ(adapter.driverInf, "");
    // With the dialog: the message names the file, never "Driver Update Complete".
    afx::sim::ClearMessageBoxes();
    ASSERT_TRUE(Start());
    ::SendMessageA(Dialog()->m_hWnd, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0);
    ASSERT_EQ(MessageTexts().size(), 1u);
    EXPECT_NE(MessageTexts()[0].find(support ? "sarnel.cat" : "sarnel.sys"), std::string::npos) << MessageTexts()[0];
    EXPECT_EQ(Finish(), 1);
    EXPECT_EQ(GetValue(HKEY_LOCAL_MACHINE, kPolicyKey, "Policy"), (RegValue{REG_BINARY, {1, 0, 0, 0}}));
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kPolicyKey, "Policy"), (RegValue{REG_DWORD, {2, 0, 0, 0}}));
    WriteText("C:\\Setup\\Win2K\\sarnel.sys", "sys bytes");
    WriteText("C:\\Setup\\Win2K\\sarnel.cat", "catalogue");
  }
}

// ---------------------------------------------------------------------------------------------
// The device update.

struct DeviceCase {
  const char* name;
  bool pluggedIn;
  bool updateNeedsReboot;
  CONFIGRET reenumerate;
  bool setupApi;
  // What follows.
  bool infCopied;
  bool rebootDialog;
};

class DeviceUpdateTest : public InstallTest, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(DeviceUpdateTest, EndsWithTheRightAnswer) {
  const DeviceCase& c = GetParam();
  WriteIni(std::string(kGeneral) + kWin2000Copy);
  PlugAdapter(c.pluggedIn);
  setup::SetAnswers({.updateNeedsReboot = c.updateNeedsReboot, .reenumerate = c.reenumerate});
  setup::InstallModules(true, c.setupApi);
  ASSERT_TRUE(Start());
  // A dialog that is not scripted fails the test.
  bool rebootShown = false;
  if (c.rebootDialog)
    afx::sim::OnModal([&](HWND dialog) {
      rebootShown = true;
      EXPECT_EQ(afx::sim::Text(dialog), "Orvit SCSI Setup");
      EXPECT_EQ(afx::sim::CheckState(GetDlgItem(dialog, 1010)), BST_CHECKED);
      afx::sim::Click(GetDlgItem(dialog, IDOK));
    });
  ::SendMessageA(Dialog()->m_hWnd, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0);
  EXPECT_EQ(rebootShown, c.rebootDialog);
  if (!c.rebootDialog) {
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Driver Update Complete"}));
  } else {
    EXPECT_TRUE(MessageTexts().empty());
    auto shutdowns = setup::RecordedShutdowns();
    ASSERT_EQ(shutdowns.size(), 1u);
    EXPECT_EQ(shutdowns[0].flags, EWX_SHUTDOWN);
  }
  EXPECT_EQ(Exists("C:\\Windows\\Inf\\oem0.inf"), c.infCopied);
  setup::Device adapter;
  ASSERT_TRUE(setup::FindDevice(kAdapter, &adapter));
  EXPECT_EQ(adapter.driverInf, c.pluggedIn ? "C:\\Setup\\Win2K\\sarnel.inf" : "");
  EXPECT_TRUE(Dialog()->ProgramEnded());
  EXPECT_EQ(Finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceUpdateTest,
    ::testing::Values(DeviceCase{"Present", true, false, CR_SUCCESS, true, false, false},
                      DeviceCase{"PresentNeedsReboot", true, true, CR_SUCCESS, true, false, false},
                      DeviceCase{"PresentNeedsRebootTreeFails", true, true, CR_FAILURE, true, false, true},
                      DeviceCase{"AbsentFoundAgain", false, false, CR_SUCCESS, true, true, false},
                      DeviceCase{"AbsentTreeFails", false, false, CR_FAILURE, true, true, true},
                      DeviceCase{"AbsentWithoutSetupApi", false, false, CR_FAILURE, false, false, true}),
    [](const ::testing::TestParamInfo<DeviceCase>& info) { return std::string(info.param.name); });

TEST_F(InstallTest, TheRebootDialogsLaterChoiceShutsNothingDown) {
  WriteIni(std::string(kGeneral) + kWin2000Copy);
  PlugAdapter(false);
  setup::SetAnswers({.reenumerate = CR_FAILURE});
  ASSERT_TRUE(Start());
  afx::sim::OnModal([&](HWND dialog) {
    EXPECT_EQ(afx::sim::Text(dialog, 1011), "No, I will shut down my computer later.");
    afx::sim::Click(GetDlgItem(dialog, 1011));
    afx::sim::Click(GetDlgItem(dialog, IDOK));
  });
  testing::internal::CaptureStdout();
  ::SendMessageA(Dialog()->m_hWnd, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "CM_Reenumerate_DevNode failed: 13\n");
  EXPECT_TRUE(setup::RecordedShutdowns().empty());
  EXPECT_TRUE(Dialog()->ProgramEnded());
  EXPECT_EQ(Finish(), 0);
}

TEST_F(InstallTest, AFailedInfPreInstallShowsTheSystemTextAndFails) {
  WriteIni(std::string(kGeneral) + kWin2000Copy);
  PlugAdapter(false);
  setup::SetAnswers({.copyOemInfError = ERROR_ACCESS_DENIED});
  EXPECT_EQ(RunSilent(), 1);
  ASSERT_EQ(afx::sim::MessageBoxes().size(), 2u);
  EXPECT_EQ(afx::sim::MessageBoxes()[0].caption, "Error");
  EXPECT_EQ(afx::sim::MessageBoxes()[0].text, "Access is denied.\r\n");
  EXPECT_EQ(afx::sim::MessageBoxes()[0].type & MB_ICONMASK, MB_ICONINFORMATION);
  EXPECT_EQ(afx::sim::MessageBoxes()[1].text, "Unable to add new driver files");
  EXPECT_FALSE(Exists("C:\\Windows\\Inf\\oem0.inf"));
}

TEST_F(InstallTest, Windows9xRemovesTheAdaptersNodesAndFindsThemAgain) {
  win32::SetOsVersion(win32::OsWindows98());
  setup::InstallModules(false, false);
  WriteText("C:\\Setup\\Win9x\\Sarnel.mpd", "miniport");
  WriteText("C:\\Setup\\Win9x\\sarnel9x.inf", "[Version]\r\n");
  WriteIni(std::string(kGeneral) +
           "[Copy1]\r\nFile=SETUP_DIR\\Win9x\\Sarnel.mpd\r\nCopyTo=IOSUBSYS_DIR\r\nINF_File=SETUP_DIR\\Win9x\\sarnel9x.inf\r\n"
           "HardwareID1=PCI\\VEN_1077&DEV_1216\r\n");
  for (CONFIGRET answer : {CR_SUCCESS, CR_FAILURE}) {
    SCOPED_TRACE(answer);
    PlugAdapter(true);
    setup::SetAnswers({.reenumerate = answer});
    afx::sim::ClearMessageBoxes();
    ASSERT_TRUE(Start());
    bool rebootShown = false;
    if (answer != CR_SUCCESS)
      afx::sim::OnModal([&](HWND dialog) {
        rebootShown = true;
        afx::sim::Click(GetDlgItem(dialog, IDOK));
      });
    ::SendMessageA(Dialog()->m_hWnd, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0);
    setup::Device adapter;
    ASSERT_TRUE(setup::FindDevice(kAdapter, &adapter));
    EXPECT_EQ(adapter.hasNode, answer == CR_SUCCESS);
    // Found again: the driver is in place. Not found: the adapter waits for the reboot (no INF
    // module on Windows 9x, so the pre-installation counts as done).
    EXPECT_EQ(rebootShown, answer != CR_SUCCESS);
    EXPECT_EQ(MessageTexts().empty(), answer != CR_SUCCESS);
    EXPECT_EQ(Finish(), 0);
  }
  // No adapter in the machine: nothing is listed, the INF counts as pre-installed.
  setup::AddDevice({kAdapter, {"PCI\\VEN_9999&DEV_0001"}, kBridge, true, true, true, ""});
  setup::SetAnswers({});
  afx::sim::ClearMessageBoxes();
  ASSERT_TRUE(Start());
  ::SendMessageA(Dialog()->m_hWnd, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Driver Update Complete"}));
  EXPECT_EQ(Finish(), 0);
}

// ---------------------------------------------------------------------------------------------
// The enumeration cleanup.

TEST_F(InstallTest, EnumerationCleanupDeletesEveryMatchingKeyWithoutSkippingSiblings) {
  win32::SetOsVersion(win32::OsWindows98());
  setup::InstallModules(false, false);
  WriteText("C:\\Setup\\Win9x\\Sarnel.mpd", "miniport");
  WriteIni(std::string(kGeneral) +
           "[Copy1]\r\nFile=SETUP_DIR\\Win9x\\Sarnel.mpd\r\nCopyTo=IOSUBSYS_DIR\r\nValidId1=VEN_1077&DEV_1216\r\n");
  const std::string device = "Enum\\PCI\\VEN_1077&DEV_1216&SUBSYS_00000000&REV_02";
  const std::string other = "Enum\\PCI\\VEN_8086&DEV_7191";
  // Three adjacent instances to delete, one to keep between others.
  SetString(HKEY_LOCAL_MACHINE, device + "\\BUS_00&DEV_0A", "Class", "Unknown");
  SetString(HKEY_LOCAL_MACHINE, device + "\\BUS_00&DEV_0B", "Class", "Unknown");
  SetString(HKEY_LOCAL_MACHINE, device + "\\BUS_00&DEV_0C", "Driver", "SCSIAdapter\\0001");
  SetString(HKEY_LOCAL_MACHINE, device + "\\BUS_00&DEV_0D", "Driver", "SCSIAdapter\\0002");
  SetString(HKEY_LOCAL_MACHINE, device + "\\BUS_00&DEV_0E", "Class", "unknown");
  SetString(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\Class\\SCSIAdapter\\0001", "PortDriver", "oldscsi.mpd");
  SetString(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\Class\\SCSIAdapter\\0002", "PortDriver", "sarnel.MPD");
  SetString(HKEY_LOCAL_MACHINE, other + "\\BUS_00&DEV_01", "Class", "Unknown");
  EXPECT_EQ(RunSilent(), 0);
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, device + "\\BUS_00&DEV_0A"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, device + "\\BUS_00&DEV_0B"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, device + "\\BUS_00&DEV_0C"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\Class\\SCSIAdapter\\0001"));
  // The adapter's own driver and a class that is not exactly "Unknown" stay, as do other devices.
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, device + "\\BUS_00&DEV_0D"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\Class\\SCSIAdapter\\0002"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, device + "\\BUS_00&DEV_0E"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, other + "\\BUS_00&DEV_01"));
}

TEST_F(InstallTest, AKeyThatCannotBeDeletedShowsErrorDeletingKey) {
  win32::SetOsVersion(win32::OsWindows98());
  setup::InstallModules(false, false);
  WriteText("C:\\Setup\\Win9x\\Sarnel.mpd", "miniport");
  WriteIni(std::string(kGeneral) +
           "[Copy1]\r\nFile=SETUP_DIR\\Win9x\\Sarnel.mpd\r\nCopyTo=IOSUBSYS_DIR\r\nValidId1=VEN_1077\r\n");
  // A key with a sub-key of its own is not deleted by the plain key deletion.
  SetString(HKEY_LOCAL_MACHINE, "Enum\\PCI\\VEN_1077&DEV_1216\\BUS_00&DEV_0A", "Class", "Unknown");
  SetString(HKEY_LOCAL_MACHINE, "Enum\\PCI\\VEN_1077&DEV_1216\\BUS_00&DEV_0A\\LogConfig", "x", "y");
  SetString(HKEY_LOCAL_MACHINE, "Enum\\PCI\\VEN_1077&DEV_1216\\BUS_00&DEV_0B", "Class", "Unknown");
  EXPECT_EQ(RunSilent(), 0);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Error Deleting Key!"}));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "Enum\\PCI\\VEN_1077&DEV_1216\\BUS_00&DEV_0A"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Enum\\PCI\\VEN_1077&DEV_1216\\BUS_00&DEV_0B"));
}

// ---------------------------------------------------------------------------------------------
// The "Driver Signing" policy.

struct PolicyCase {
  const char* name;
  std::optional<RegValue> machine;
  std::optional<RegValue> user;
};

class PolicyTest : public InstallTest, public ::testing::WithParamInterface<PolicyCase> {};

TEST_P(PolicyTest, EachPlaceGetsItsOwnValueBackOnEveryPath) {
  const PolicyCase& c = GetParam();
  WriteIni(std::string(kGeneral) + kWin2000Copy);
  struct Path {
    const char* name;
    bool pluggedIn;
    CONFIGRET reenumerate;
  } paths[] = {{"present", true, CR_SUCCESS}, {"absent, found", false, CR_SUCCESS}, {"absent, reboot", false, CR_FAILURE}};
  for (const Path& path : paths) {
    SCOPED_TRACE(path.name);
    SetPolicies(c.machine, c.user);
    PlugAdapter(path.pluggedIn);
    setup::SetAnswers({.reenumerate = path.reenumerate});
    // While the device is updated, both places hold the policy 0.
    setup::InstallModules(false, true);
    win32::RegisterBuiltinModule(
        "newdev", {{"UpdateDriverForPlugAndPlayDevicesA",
                    reinterpret_cast<FARPROC>(reinterpret_cast<void*>(+[](HWND, LPCSTR id, LPCSTR inf, DWORD f, PBOOL r) {
                      auto m = GetValue(HKEY_LOCAL_MACHINE, kPolicyKey, "Policy");
                      auto u = GetValue(HKEY_CURRENT_USER, kPolicyKey, "Policy");
                      EXPECT_EQ(m, (RegValue{REG_BINARY, {0, 0, 0, 0}}));
                      EXPECT_EQ(u, (RegValue{REG_DWORD, {0, 0, 0, 0}}));
                      return UpdateDriverForPlugAndPlayDevicesA(nullptr, id, inf, f, r);
                    }))}});
    EXPECT_EQ(RunSilent(), 0);
    EXPECT_EQ(GetValue(HKEY_LOCAL_MACHINE, kPolicyKey, "Policy"), c.machine);
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kPolicyKey, "Policy"), c.user);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PolicyTest,
    ::testing::Values(PolicyCase{"BothSetAndDifferent", RegValue{REG_BINARY, {2, 0, 0, 0}}, RegValue{REG_DWORD, {1, 0, 0, 0}}},
                      PolicyCase{"MachineOnly", RegValue{REG_BINARY, {1, 0, 0, 0}}, std::nullopt},
                      PolicyCase{"UserOnly", std::nullopt, RegValue{REG_DWORD, {2, 0, 0, 0}}},
                      PolicyCase{"NeitherSet", std::nullopt, std::nullopt},
                      PolicyCase{"OtherTypes", RegValue{REG_DWORD, {1, 0, 0, 0}}, RegValue{REG_BINARY, {1, 0, 0, 0, 9}}}),
    [](const ::testing::TestParamInfo<PolicyCase>& info) { return std::string(info.param.name); });

TEST_F(InstallTest, APolicyKeyThatIsMissingIsNotMade) {
  WriteIni(std::string(kGeneral) + kWin2000Copy);
  PlugAdapter(false);
  EXPECT_EQ(RunSilent(), 0);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kPolicyKey));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kPolicyKey));
}

TEST_F(InstallTest, WithoutADescriptionTheToolFailsWithItsMessageAndChangesNothing) {
  SetPolicies(RegValue{REG_BINARY, {1, 0, 0, 0}}, RegValue{REG_DWORD, {2, 0, 0, 0}});
  testing::internal::CaptureStderr();
  EXPECT_FALSE(Start());
  const std::string error = testing::internal::GetCapturedStderr();
  EXPECT_NE(error.find("C:\\Setup\\Delvins.INI"), std::string::npos) << error;
  EXPECT_EQ(Finish(), 1);
  EXPECT_EQ(GetValue(HKEY_LOCAL_MACHINE, kPolicyKey, "Policy"), (RegValue{REG_BINARY, {1, 0, 0, 0}}));
  EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kPolicyKey, "Policy"), (RegValue{REG_DWORD, {2, 0, 0, 0}}));
}

TEST_F(InstallTest, AFailedDriverUpdateOrDeletionFailsTheInstallation) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* message;  // a part of the failure's message
  };
  const Case cases[] = {
      {"the INF missing, the adapter present",
       [] {
         std::filesystem::remove(Host("C:\\Setup\\Win2K\\sarnel.inf"));
         PlugAdapter(true);
       },
       "sarnel.inf"},
      {"the INF missing, the adapter absent",
       [] {
         std::filesystem::remove(Host("C:\\Setup\\Win2K\\sarnel.inf"));
         PlugAdapter(false);
       },
       "sarnel.inf"},
      {"a file to delete is a folder",
       [] {
         PlugAdapter(true);
         MakeFolder("C:\\Windows\\old.vxd");
       },
       "old.vxd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteText("C:\\Setup\\Win2K\\sarnel.inf", "[Version]\r\n");
    WriteIni(std::string(kGeneral) + kWin2000Copy + "[Delete]\r\nFile1=WIN_DIR\\old.vxd\r\n");
    c.arrange();
    afx::sim::ClearMessageBoxes();
    ASSERT_TRUE(Start());
    ::SendMessageA(Dialog()->m_hWnd, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0);
    ASSERT_FALSE(MessageTexts().empty());
    EXPECT_NE(MessageTexts().back().find(c.message), std::string::npos) << MessageTexts().back();
    for (const std::string& text : MessageTexts()) EXPECT_NE(text, "Driver Update Complete");
    EXPECT_EQ(Finish(), 1);
    std::filesystem::remove_all(Host("C:\\Windows\\old.vxd"));
  }
}

}  // namespace
}  // namespace scsitest
