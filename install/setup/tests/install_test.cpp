// Installations as a user runs them, silent and through the dialog: the copied tree, the settings
// file read back with Python's configparser, the registry, the shortcuts loaded again; a
// reinstallation in another folder and in the same one; the older generation's removal; the
// start checks; the language file; copy and registry failures; a tampered settings file.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "afx/sim.h"
#include "demosetup/SetupResources.h"
#include "fixture.h"
#include "running_program.h"
#include "setup/shell_link.h"
#include "testsupport/tools.h"
#include "win32/windows.h"

namespace {

namespace fs = std::filesystem;
using setuptest::kCommonDesktop;
using setuptest::kCommonPrograms;
using setuptest::kSettings;
using setuptest::kToolkitBin;

constexpr const char* kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvit Scan Demo";
constexpr const char* kAppPaths = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\ZYXDemo.exe";
constexpr const char* kQuickLaunch = "\\Microsoft\\Internet Explorer\\Quick Launch";

class InstallTest : public setuptest::SetupTest {
 protected:
  static std::string AppData() {
    char path[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, path);
    return path;
  }
  static std::string UserDesktop() {
    char path[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, path);
    return path;
  }
  // The settings file's values as Python's configparser reads them, "section.key=value" lines,
  // the bytes of each value written as Latin-1 escapes so that code page bytes survive.
  std::string ReadWithPython() const {
    const std::string script =
        "import configparser,sys\n"
        "c=configparser.ConfigParser(interpolation=None,strict=False)\n"
        "c.optionxform=str\n"
        "c.read(sys.argv[1],encoding='latin-1')\n"
        "for s in c.sections():\n"
        "  for k,v in c.items(s):\n"
        "    print(s+'.'+k+'='+v.encode('latin-1').hex())\n";
    return pelmo::test::RunTool("python3 -c " + pelmo::test::ShellQuote(script) + " " +
                                pelmo::test::ShellQuote(Host(kSettings).string())) +
           "\n";
  }
  static std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
      out += digits[c >> 4];
      out += digits[c & 15];
    }
    return out;
  }
  static void ClickOk(HWND dialog) { afx::sim::Click(GetDlgItem(dialog, IDOK)); }
  static void ClickCancel(HWND dialog) { afx::sim::Click(GetDlgItem(dialog, IDCANCEL)); }

  void ExpectInstalledIn(const std::string& folder) {
    // The medium's tree, and the default images as the first image folder.
    auto medium = Tree("C:\\Medium\\Program");
    auto installed = Tree(folder);
    for (const auto& [name, bytes] : Tree("C:\\Medium\\Program\\Images\\Default"))
      medium["Images/00000001/" + name] = bytes;
    EXPECT_EQ(installed, medium);
    const DWORD desktopIni = GetFileAttributesA((folder + "\\Images\\Desktop.INI").c_str());
    ASSERT_NE(desktopIni, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(desktopIni & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(GetFileAttributesA((folder + "\\Images").c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(GetFileAttributesA((folder + "\\Lng0100").c_str()) & FILE_ATTRIBUTE_READONLY);
  }
};

TEST_F(InstallTest, SilentInstallCopiesTheMediumAndRegistersTheDemo) {
  ASSERT_EQ(Run("/S"), 0);
  EXPECT_TRUE(MessageTexts().empty());
  ExpectInstalledIn(kToolkitBin);
  // "Setup.INI" had no section for the language: it holds an empty one now.
  EXPECT_NE(ReadText("C:\\Medium\\Setup.INI").find("[English_02_00]"), std::string::npos);
  const std::string folder = kToolkitBin;

  // The settings file, as an outside reader sees it.
  const std::string ini = ReadWithPython();
  const std::string quickLaunch = AppData() + kQuickLaunch;
  for (const std::string& line : {
           "Screen.Language=" + Hex("English"),
           "Install.Folder=" + Hex(folder),
           "Install.StartMenu=" + Hex(std::string(kCommonPrograms) + "\\Orvit Scan Demo"),
           "Install.Desktop=" + Hex(kCommonDesktop),
           "Install.QuickBar=" + Hex(quickLaunch),
           "Install.Txt1=" + Hex("Orvit Scan Demo"),
           "Install.Txt2=" + Hex("Orvit Scan Demo Uninstall"),
       })
    EXPECT_NE(ini.find(line + "\n"), std::string::npos) << line << "\n" << ini;
  EXPECT_EQ(ini.find("Screen.Font="), std::string::npos);

  // The registry.
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvit\\Scan Demo\\2.0.1"));
  EXPECT_EQ(String(HKEY_LOCAL_MACHINE, kAppPaths, ""), folder + "\\ZYXDemo.exe");
  EXPECT_EQ(String(HKEY_LOCAL_MACHINE, kAppPaths, "Path"), folder);
  EXPECT_EQ(String(HKEY_LOCAL_MACHINE, kUninstall, "DisplayName"), "Orvit Scan Demo");
  EXPECT_EQ(String(HKEY_LOCAL_MACHINE, kUninstall, "DisplayVersion"), "2.0.1");
  EXPECT_EQ(String(HKEY_LOCAL_MACHINE, kUninstall, "InstalLocation"), folder);
  EXPECT_EQ(String(HKEY_LOCAL_MACHINE, kUninstall, "UninstallString"), folder + "\\Dorpel.exe");
  for (const char* name : {"HelpLink", "HelpTelephone", "Publisher", "URLInfoAbout"})
    EXPECT_TRUE(String(HKEY_LOCAL_MACHINE, kUninstall, name).has_value()) << name;
  EXPECT_EQ(Number(HKEY_LOCAL_MACHINE, kUninstall, "VersionMajor"), 2u);
  EXPECT_EQ(Number(HKEY_LOCAL_MACHINE, kUninstall, "VersionMinor"), 0u);

  // The four shortcuts, none with arguments, each working in its target's folder.
  struct Expected {
    std::string file, target, description;
  } links[] = {
      {std::string(kCommonDesktop) + "\\Orvit Scan Demo.lnk", folder + "\\ZYXDemo.exe", "Scan demo tool"},
      {std::string(kCommonPrograms) + "\\Orvit Scan Demo\\Orvit Scan Demo.lnk", folder + "\\ZYXDemo.exe", "Scan demo tool"},
      {std::string(kCommonPrograms) + "\\Orvit Scan Demo\\Orvit Scan Demo Uninstall.lnk", folder + "\\Dorpel.exe",
       "Uninstall Orvit Scan Demo"},
      {quickLaunch + "\\Orvit Scan Demo.lnk", folder + "\\ZYXDemo.exe", "Scan demo tool"},
  };
  for (const Expected& e : links) {
    SCOPED_TRACE(e.file);
    const auto link = LoadLink(e.file);
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->target, e.target);
    EXPECT_EQ(link->folder, folder);
    EXPECT_EQ(link->arguments, "");
    EXPECT_EQ(link->description, e.description);
  }
}

TEST_F(InstallTest, DialogInstallAsksForOkAndReportsCompletion) {
  std::string folderShown, installLine;
  const int code = RunDialog("/N /P \"C:\\Demo Dir\"", [&](HWND dialog) {
    char text[512];
    GetDlgItemTextA(dialog, IDC_FOLDER, text, sizeof text);
    folderShown = text;
    GetDlgItemTextA(dialog, IDC_INSTALL_LINE, text, sizeof text);
    installLine = text;
    ClickOk(dialog);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(folderShown, "C:\\Demo Dir");
  EXPECT_EQ(installLine, "Install Orvit Scan Demo version 2.0.1 in");
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Installation complete"});
  ExpectInstalledIn("C:\\Demo Dir");
  // /N leaves out the desktop shortcut only.
  EXPECT_FALSE(Exists(std::string(kCommonDesktop) + "\\Orvit Scan Demo.lnk"));
  EXPECT_TRUE(LoadLink(std::string(kCommonPrograms) + "\\Orvit Scan Demo\\Orvit Scan Demo.lnk").has_value());
}

TEST_F(InstallTest, AJapaneseUserGetsTheJapaneseFontsInTheSettingsFile) {
  win32::SetUserLocale(0x0411);
  const int code = Run("/S");
  win32::SetUserLocale(0x0409);
  ASSERT_EQ(code, 0);
  const std::string face = "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";
  const std::string ini = ReadWithPython();
  EXPECT_NE(ini.find("Screen.Language=" + Hex("Japanese") + "\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Screen.Font=" + Hex("-12,0,0,400,0,0,0,128,1,2,1,34," + face) + "\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Screen.FontImage=" + Hex("-20,0,0,400,0,0,0,128,3,2,1,34," + face) + "\n"), std::string::npos)
      << ini;
}

TEST_F(InstallTest, ReinstallingElsewhereKeepsTheFirstImageFolder) {
  ASSERT_EQ(Run("/S /P C:\\Old"), 0);
  // The user's own images in the first image folder, and a scanned second folder.
  fs::remove(Host("C:\\Old\\Images\\00000001\\00000001.TIF"));
  WriteText("C:\\Old\\Images\\00000001\\00000001.ini", "kept index");
  WriteText("C:\\Old\\Images\\00000001\\00000009.tif", "kept page");
  WriteText("C:\\Old\\Images\\00000002\\00000001.ini", "second folder");
  WriteText("C:\\Old\\Notes.txt", "user file");
  WriteText(kSettings + std::string(), ReadText(kSettings) + "[Scanner]\r\nDevice=Plexaris\r\n");
  ASSERT_EQ(Run("/S /P C:\\New"), 0);
  EXPECT_EQ(ReadText("C:\\New\\Images\\00000001\\00000001.ini"), "kept index");
  EXPECT_EQ(ReadText("C:\\New\\Images\\00000001\\00000009.tif"), "kept page");
  // The kept folder was not overwritten with the default images.
  EXPECT_FALSE(Exists("C:\\New\\Images\\00000001\\00000001.TIF"));
  // The old installation is gone; a file of the user's stays.
  EXPECT_FALSE(Exists("C:\\Old\\Images"));
  EXPECT_FALSE(Exists("C:\\Old\\ZYXDemo.exe"));
  EXPECT_FALSE(Exists("C:\\Old\\Dorpel.exe"));
  EXPECT_FALSE(Exists("C:\\Old\\Lng0100"));
  EXPECT_FALSE(Exists("C:\\Old\\Help"));
  EXPECT_EQ(ReadText("C:\\Old\\Notes.txt"), "user file");
  EXPECT_EQ(ReadText(kSettings).find("[Scanner]\r\nDevice"), std::string::npos);
  EXPECT_EQ(String(HKEY_LOCAL_MACHINE, kUninstall, "InstalLocation"), "C:\\New");
}

TEST_F(InstallTest, ReinstallingInTheSameFolderKeepsImagesAndRefreshesTheDefaults) {
  ASSERT_EQ(Run("/S"), 0);
  const std::string folder = kToolkitBin;
  WriteText(folder + "\\Images\\00000001\\00000001.ini", "kept index");
  WriteText(folder + "\\Images\\00000002\\00000001.ini", "second folder");
  WriteText(folder + "\\Images\\Default\\stale.tif", "stale");
  ASSERT_EQ(Run("/S"), 0);
  EXPECT_EQ(ReadText(folder + "\\Images\\00000001\\00000001.ini"), "kept index");
  EXPECT_EQ(ReadText(folder + "\\Images\\00000002\\00000001.ini"), "second folder");
  EXPECT_FALSE(Exists(folder + "\\Images\\Default\\stale.tif"));
  EXPECT_EQ(Tree(folder + "\\Images\\Default"), Tree("C:\\Medium\\Program\\Images\\Default"));
}

TEST_F(InstallTest, TheOlderGenerationIsRemoved) {
  const std::string old = "C:\\Program Files\\Orvit\\ZYX Demo";
  WriteText(old + "\\ZYXDemo.exe", "old demo");
  WriteText(old + "\\Dorpel.exe", "old remover");
  WriteText(old + "\\Images\\00000001\\00000001.ini", "old kept");
  WriteText(old + "\\Lng0100\\English\\Strings.txt", "1,File");
  for (const std::string& desktop : {UserDesktop(), std::string(kCommonDesktop)}) {
    WriteText(desktop + "\\ZYX Scan Demo.lnk", "link");
    WriteText(desktop + "\\ZYX Demo without Scanner.lnk", "link");
  }
  WriteText(std::string(kCommonPrograms) + "\\Orvit ZYX\\ZYX Scan Demo.lnk", "link");
  WriteText(std::string(kCommonPrograms) + "\\Orvit ZYX\\ZYX Scan Demo Uninstall.lnk", "link");
  fs::create_directories(Host(std::string(kCommonPrograms) + "\\ZYX Scan Demo"));
  SetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvit\\ZYXDemo\\1.5.0", "", "");
  SetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZYX Scan Demo", "DisplayName",
            "ZYX Scan Demo");
  SetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App Paths\\zyxdemo.exe", "",
            old + "\\ZYXDemo.exe");

  ASSERT_EQ(Run("/S"), 0);
  EXPECT_FALSE(Exists(old));
  // Its first image folder went over to the new installation.
  EXPECT_EQ(ReadText(std::string(kToolkitBin) + "\\Images\\00000001\\00000001.ini"), "old kept");
  for (const std::string& desktop : {UserDesktop(), std::string(kCommonDesktop)}) {
    EXPECT_FALSE(Exists(desktop + "\\ZYX Scan Demo.lnk"));
    EXPECT_FALSE(Exists(desktop + "\\ZYX Demo without Scanner.lnk"));
  }
  EXPECT_FALSE(Exists(std::string(kCommonPrograms) + "\\Orvit ZYX"));
  EXPECT_FALSE(Exists(std::string(kCommonPrograms) + "\\ZYX Scan Demo"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvit\\ZYXDemo"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZYX Scan Demo"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App Paths"
                                             "\\zyxdemo.exe"));
  // The shell heard of each desktop shortcut's deletion.
  int deleted = 0;
  for (const setup::ShellNotice& n : setup::RecordedShellNotices())
    if (n.event == SHCNE_DELETE && n.item1 == std::string(kCommonDesktop) + "\\ZYX Scan Demo.lnk") ++deleted;
  EXPECT_EQ(deleted, 1);
}

TEST_F(InstallTest, StartChecksEndTheRunBeforeAnythingChanges) {
  struct Case {
    const char* name;
    bool running;      // the demo's installed copy runs
    bool noToolkit;    // the toolkit's settings file is missing
    const char* arguments;
    std::vector<std::string> messages;
  } cases[] = {
      {.name = "demo running", .running = true, .noToolkit = false, .arguments = "",
       .messages = {"Scan Demo is currently running.\r\nClose Scan Demo and try Setup again."}},
      {.name = "demo running, silent", .running = true, .noToolkit = false, .arguments = "/S", .messages = {}},
      {.name = "no toolkit", .running = false, .noToolkit = true, .arguments = "",
       .messages = {"Cannot find LM runtime.\n\nInstall LM."}},
      {.name = "no toolkit, silent", .running = false, .noToolkit = true, .arguments = "/S", .messages = {}},
  };
  WriteText(std::string(kToolkitBin) + "\\ZYXDemo.exe", "");
  fs::copy_file(SETUP_FIXTURE_PROGRAM, Host(std::string(kToolkitBin) + "\\ZYXDemo.exe"),
                fs::copy_options::overwrite_existing);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    afx::sim::ClearMessageBoxes();
    if (c.noToolkit) fs::remove(Host("C:\\ProgramData\\Orvit\\Zyx\\Orvit200.ini"));
    int code = 0;
    {
      std::unique_ptr<setuptest::RunningProgram> demo;
      if (c.running) {
        demo = std::make_unique<setuptest::RunningProgram>(Host(std::string(kToolkitBin) + "\\ZYXDemo.exe"));
        ASSERT_TRUE(demo->Started());
      }
      code = Run(c.arguments);
    }
    EXPECT_EQ(code, 1);
    EXPECT_EQ(MessageTexts(), c.messages);
    EXPECT_FALSE(Exists(kSettings));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstall));
    WriteText("C:\\ProgramData\\Orvit\\Zyx\\Orvit200.ini", "[Defaults]\r\nDirectory=C:\\Program Files\\Orvit\\Zyx\\Shared\r\n");
  }
}

TEST_F(InstallTest, ANewerInstalledVersionWarnsOrSilentlyInstallsNothing) {
  SetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvit\\ZYXDemo\\1.0", "", "");
  SetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvit\\ZYXDemo\\3.1", "", "");
  ASSERT_EQ(Run("/S"), 0);
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_FALSE(Exists(std::string(kToolkitBin) + "\\ZYXDemo.exe"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstall));

  std::string installed;
  const int code = RunDialog("", [&](HWND dialog) {
    char text[256];
    GetDlgItemTextA(dialog, IDC_STATUS, text, sizeof text);
    installed = text;
    ClickCancel(dialog);
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(installed, "Version 3.1 is currently installed");
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{
                                "The currently installed version is more recent than the one you are trying to install"});
}

TEST_F(InstallTest, SetupIniTranslatesOnlyWithMatchingConversions) {
  // Without key "1" the string table serves, and the file keeps the empty section.
  WriteText("C:\\Medium\\Setup.INI", "[German_02_00]\r\n128=Einrichtung\r\n");
  win32::SetUserLocale(0x0407);
  std::string title;
  RunDialog("", [&](HWND dialog) {
    char text[256];
    GetWindowTextA(dialog, text, sizeof text);
    title = text;
    ClickCancel(dialog);
  });
  EXPECT_EQ(title, "Orvit Scan Demo Setup (2.0.1)");
  EXPECT_NE(ReadText("C:\\Medium\\Setup.INI").find("[German_02_00]"), std::string::npos);

  // A translation: captions and texts by id; a format with other conversions than the built-in
  // text is not used; an id the section lacks is empty.
  WriteText("C:\\Medium\\Setup.INI",
            "[German_02_00]\r\n1=Weiter\r\n2=Abbrechen\r\n128=Einrichtung\r\n1002=Version %d %s %s installieren\r\n"
            "1003=Installiert: %s\r\n813=Fertig\r\n");
  SetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvit\\ZYXDemo\\1.0", "", "");
  std::string ok, line, status;
  afx::sim::ClearMessageBoxes();
  const int code = RunDialog("", [&](HWND dialog) {
    char text[256];
    GetWindowTextA(dialog, text, sizeof text);
    title = text;
    GetDlgItemTextA(dialog, IDOK, text, sizeof text);
    ok = text;
    GetDlgItemTextA(dialog, IDC_INSTALL_LINE, text, sizeof text);
    line = text;
    GetDlgItemTextA(dialog, IDC_STATUS, text, sizeof text);
    status = text;
    ClickOk(dialog);
  });
  win32::SetUserLocale(0x0409);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(title, "Einrichtung (2.0.1)");
  EXPECT_EQ(ok, "Weiter");
  EXPECT_EQ(line, "Install Orvit Scan Demo version 2.0.1 in");
  EXPECT_EQ(status, "Installiert: 1.0");
  ASSERT_EQ(MessageTexts(), std::vector<std::string>{"Fertig"});
  EXPECT_EQ(afx::sim::MessageBoxes().front().caption, "Einrichtung");
  // Texts 818 to 821 are missing: the shortcuts have no name but ".lnk" and no description.
  const auto link = LoadLink(std::string(kCommonPrograms) + "\\Orvit Scan Demo\\.lnk");
  ASSERT_TRUE(link.has_value());
  EXPECT_EQ(link->description, "");
}

TEST_F(InstallTest, ACopyFailureStopsBeforeTheSettingsAndTheRegistry) {
  // A folder with a file in it where the demo's program file would go: the copy cannot replace it.
  WriteText(std::string(kToolkitBin) + "\\ZYXDemo.exe\\inside.txt", "in the way");
  afx::sim::AnswerMessageBox(IDRETRY);
  afx::sim::AnswerMessageBox(IDCANCEL);
  EXPECT_EQ(Run("/S"), 1);
  const auto texts = MessageTexts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].rfind("Cannot copy file ", 0), 0u);
  EXPECT_EQ(texts[0], texts[1]);
  EXPECT_EQ(texts[2], "An error occured during installation.");
  EXPECT_FALSE(Exists(kSettings) && ReadText(kSettings).find("[Install]") != std::string::npos);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstall));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvit\\Scan Demo"));

  // Through the dialog the failure leaves it open with both buttons; the user cancels. The
  // remover copied before the failure marks the folder as an installation: the removal of the
  // previous one cannot delete the folder in the way either (Cancel), then the copy fails.
  afx::sim::ClearMessageBoxes();
  afx::sim::AnswerMessageBox(IDCANCEL);
  afx::sim::AnswerMessageBox(IDCANCEL);
  bool enabled = false;
  afx::sim::OnModal([](HWND dialog) { ClickOk(dialog); });
  afx::sim::OnModal([&](HWND dialog) {
    enabled = IsWindowEnabled(GetDlgItem(dialog, IDOK)) && IsWindowEnabled(GetDlgItem(dialog, IDCANCEL));
    ClickCancel(dialog);
  });
  EXPECT_EQ(Run(""), 1);
  EXPECT_TRUE(enabled);
  EXPECT_EQ(MessageTexts().back(), "An error occured during installation.");
}

TEST_F(InstallTest, ARegistryThatCannotBeWrittenFailsTheInstallation) {
  // The hives' folder replaced by a file: no key can be created, for any user.
  const fs::path registry = win32::SystemRoot() / "registry";
  fs::rename(registry, win32::SystemRoot() / "registry.away");
  std::ofstream(registry) << "not a folder";
  const int code = Run("/S");
  fs::remove(registry);
  fs::rename(win32::SystemRoot() / "registry.away", registry);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"An error occured during installation."});
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstall));
  EXPECT_FALSE(Exists(std::string(kCommonPrograms) + "\\Orvit Scan Demo\\Orvit Scan Demo.lnk"));
}

TEST_F(InstallTest, ATamperedSettingsFileCannotAimTheRemovalElsewhere) {
  WriteText("C:\\Victim\\Images\\Default\\precious.tif", "precious");
  WriteText("C:\\Victim\\Lng0100\\file.txt", "precious");
  WriteText(std::string(kCommonDesktop) + "\\precious.lnk", "precious");
  WriteText(kSettings, "[Install]\r\nFolder=C:\\Victim\r\nTxt1=..\\..\\Public\\Desktop\\precious\r\nTxt2=C:\\x\r\n");
  ASSERT_EQ(Run("/S"), 0);
  EXPECT_EQ(ReadText("C:\\Victim\\Images\\Default\\precious.tif"), "precious");
  EXPECT_EQ(ReadText("C:\\Victim\\Lng0100\\file.txt"), "precious");
  EXPECT_EQ(ReadText(std::string(kCommonDesktop) + "\\precious.lnk"), "precious");
  // A system folder as the previous installation is left alone even with the demo in it.
  WriteText("C:\\Windows\\ZYXDemo.exe", "planted");
  WriteText("C:\\Windows\\Lng0100\\x.txt", "system");
  WriteText(kSettings, "[Install]\r\nFolder=C:\\Windows\r\n");
  ASSERT_EQ(Run("/S"), 0);
  EXPECT_EQ(ReadText("C:\\Windows\\ZYXDemo.exe"), "planted");
  EXPECT_EQ(ReadText("C:\\Windows\\Lng0100\\x.txt"), "system");
}

TEST_F(InstallTest, AFolderTooLongForItsFieldIsRefusedNotCut) {
  const std::string folder = "C:\\" + std::string(260, 'd');
  EXPECT_EQ(Run("/S /P " + folder), 1);
  ASSERT_EQ(MessageTexts().size(), 1u);
  EXPECT_EQ(MessageTexts()[0], "Cannot create folder " + folder + "\r\nError -1");
  // A folder that fits, whose files would not: the copy stops at the first path too long.
  const std::string deep = "C:\\" + std::string(240, 'e');
  afx::sim::ClearMessageBoxes();
  EXPECT_EQ(Run("/S /P " + deep), 1);
  ASSERT_FALSE(MessageTexts().empty());
  EXPECT_EQ(MessageTexts().back(), "An error occured during installation.");
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstall));
}

TEST_F(InstallTest, TheDialogLooksAsStored) {
  SetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvit\\ZYXDemo\\1.5.0", "", "");
  RunDialog("", [](HWND dialog) {
    afxtest::ExpectPicture(dialog, fs::path(SETUP_PICTURES) / "setup_dialog.png", "setup_dialog.png");
    ClickCancel(dialog);
  });
}

}  // namespace
