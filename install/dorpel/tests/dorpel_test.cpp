// The remover on an installation laid out by hand as Setup leaves it: the whole removal and the
// batch that removes the remover, what stays (user files, an undeletable file, the common
// programs folder), the start checks, its language file, hostile settings and temporary files,
// its dialog's picture, and the program run as a process.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "afx/render.h"
#include "afx/sim.h"
#include "afxtest/fixture.h"
#include "dorpel/dorpel_dlg.h"
#include "dorpel/resources.h"
#include "setup/shell_link.h"
#include "testsupport/tools.h"
#include "win32/windows.h"

// The test program stands in for the remover's own program file, whose version the title shows.
PELMO_PROGRAM_VERSION(
    "PELMOVER 1\n"
    "Language 0409\n"
    "CodePage 04B0\n"
    "FileVersion 2.0.1.0\n"
    "ProductVersion 2.0.1.0\n");

namespace {

namespace fs = std::filesystem;

constexpr const char* kFolder = "C:\\Program Files\\Orvit\\Lumcor\\bin";
constexpr const char* kIni = "C:\\ProgramData\\Orvit\\ScanDemo\\ZYXDemo.ini";
constexpr const char* kPrograms = "C:\\ProgramData\\Start Menu\\Programs";
constexpr const char* kStartMenu = "C:\\ProgramData\\Start Menu\\Programs\\Orvit Scan Demo";
constexpr const char* kDesktop = "C:\\Users\\Public\\Desktop";
constexpr const char* kQuickLaunch = "C:\\Quick Launch";
constexpr const char* kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr const char* kKeys[] = {
    "SOFTWARE\\Orvit\\Scan Demo",
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\ZYXDemo.exe",
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvit Scan Demo",
};

fs::path Host(const std::string& name) { return win32::MapPath(std::string_view(name)); }
bool Exists(const std::string& name) { return fs::exists(fs::symlink_status(Host(name))); }
void MakeFolder(const std::string& name) { fs::create_directories(Host(name)); }
void WriteFile(const std::string& name, const std::string& text) {
  fs::create_directories(Host(name).parent_path());
  std::ofstream(Host(name), std::ios::binary | std::ios::trunc) << text;
}
std::string In(const std::string& name) { return std::string(kFolder) + "\\" + name; }

bool KeyExists(const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}
void SetString(HKEY root, const std::string& path, const char* name, const std::string& value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
}

// Every file and folder below the root's drives, by path.
std::set<std::string> Tree(const fs::path& root) {
  std::set<std::string> entries;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root / "drives", ec), end; !ec && it != end; it.increment(ec))
    entries.insert(fs::relative(it->path(), root).string() + (it->is_directory() ? "/" : ""));
  return entries;
}

std::string BatchPath() {
  char temp[MAX_PATH] = {};
  GetTempPathA(sizeof temp, temp);
  return std::string(temp) + "ZYXDemoU.BAT";
}

// The batch runs as a process of its own: its end shows as its file gone (a real wait, bounded).
bool WaitForBatch() {
  for (int i = 0; i < 4000 && Exists(BatchPath()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return !Exists(BatchPath());
}

class DorpelTest : public afxtest::UiTest {
 protected:
  void SetUp() override {
    win32::RegisterModuleResources(GetModuleHandleA(nullptr), &DorpelResources());
    SetString(HKEY_LOCAL_MACHINE, kShellFolders, "Common Programs", kPrograms);
    SetString(HKEY_LOCAL_MACHINE, kShellFolders, "Common Desktop", kDesktop);
  }
  void TearDown() override { win32::RegisterModuleResources(GetModuleHandleA(nullptr), nullptr); }

  // What Setup leaves: the program tree, the settings file, the shortcuts and the keys.
  static void Install(const std::string& startMenu = kStartMenu) {
    for (const char* file : {"ZYXDemo.exe", "Dorpel.exe", "Images\\Default\\00000001.tif", "Images\\00000001\\00000001.ini",
                             "Lng0100\\German\\Strings.txt", "Lng0100\\German\\16Small.bmp", "Help\\ZYXDemo.chm"})
      WriteFile(In(file), file);
    MakeFolder(In("Images\\00000002"));
    WriteFile(kIni, std::string("[Screen]\r\nLanguage=English\r\n[Install]\r\nFolder=") + kFolder +
                        "\r\nStartMenu=" + startMenu + "\r\nDesktop=" + kDesktop + "\r\nQuickBar=" + kQuickLaunch +
                        "\r\nTxt1=Orvit Scan Demo\r\nTxt2=Orvit Scan Demo Uninstall\r\n");
    const std::string menu = startMenu.empty() ? kPrograms : startMenu;
    for (const std::string& link : {menu + "\\Orvit Scan Demo.lnk", menu + "\\Orvit Scan Demo Uninstall.lnk",
                                     std::string(kDesktop) + "\\Orvit Scan Demo.lnk",
                                     std::string(kQuickLaunch) + "\\Orvit Scan Demo.lnk"})
      WriteFile(link, "shortcut");
    for (const char* key : kKeys) SetString(HKEY_LOCAL_MACHINE, key, "", "value");
    SetString(HKEY_LOCAL_MACHINE, std::string(kKeys[0]) + "\\2.0.0", "", "");
  }

  struct Run {
    INT_PTR button = 0;
    CDorpelDlg::Outcome outcome = CDorpelDlg::Outcome::None;
    std::vector<std::string> messages;  // the texts of the message boxes, in order
    std::vector<std::string> titles;
  };
  // The remover's dialog; with `pressOk` the user presses OK (else the dialog ends by itself).
  static Run Remove(bool pressOk, std::function<void(HWND)> before = nullptr) {
    afx::sim::ClearMessageBoxes();
    if (pressOk)
      afx::sim::OnModal([before](HWND dialog) {
        if (before) before(dialog);
        afx::sim::Click(GetDlgItem(dialog, IDOK));
      });
    CDorpelDlg dlg;
    Run run;
    run.button = dlg.DoModal();
    run.outcome = dlg.GetOutcome();
    for (const auto& box : afx::sim::MessageBoxes()) {
      run.messages.push_back(box.text);
      run.titles.push_back(box.caption);
    }
    return run;
  }
};

TEST_F(DorpelTest, RemovesWhatSetupLeftAndTheBatchRemovesTheRemoverAndTheFolder) {
  MakeFolder("C:\\Program Files\\Orvit\\Lumcor");
  MakeFolder("C:\\ProgramData\\Orvit\\ScanDemo");
  for (const char* parent : {"SOFTWARE\\Orvit", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths",
                             "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"})
    SetString(HKEY_LOCAL_MACHINE, parent, "Kept", "x");
  GetTempPathA(0, nullptr);
  MakeFolder("C:\\Temp");
  const std::set<std::string> before = Tree(root_.path());
  Install();

  const Run run = Remove(true);
  EXPECT_EQ(run.button, IDOK);
  EXPECT_EQ(run.outcome, CDorpelDlg::Outcome::Removed);
  EXPECT_EQ(run.messages, std::vector<std::string>{"Uninstall complete"});
  EXPECT_EQ(run.titles, std::vector<std::string>{"Orvit Scan Demo Uninstall"});
  for (const char* key : kKeys) EXPECT_FALSE(KeyExists(key)) << key;
  EXPECT_TRUE(KeyExists("SOFTWARE\\Orvit"));
  EXPECT_FALSE(Exists(kIni));

  ASSERT_TRUE(WaitForBatch());
  // Only the folders the removal never touches stay: the install folder's parent, the settings
  // folder and the common folders Setup found (the quick launch folder, the start menu's parent).
  std::set<std::string> after = Tree(root_.path());
  std::set<std::string> expected = before;
  for (const char* left : {"drives/c/Quick Launch/", "drives/c/ProgramData/Start Menu/",
                           "drives/c/ProgramData/Start Menu/Programs/", "drives/c/Users/", "drives/c/Users/Public/",
                           "drives/c/Users/Public/Desktop/"})
    expected.insert(left);
  EXPECT_EQ(after, expected);
}

TEST_F(DorpelTest, AFileTheUserAddedKeepsTheInstallFolder) {
  Install();
  WriteFile(In("My Notes.txt"), "mine");
  const Run run = Remove(true);
  EXPECT_EQ(run.outcome, CDorpelDlg::Outcome::Removed);
  ASSERT_TRUE(WaitForBatch());
  EXPECT_FALSE(Exists(In("Dorpel.exe")));
  EXPECT_FALSE(Exists(In("ZYXDemo.exe")));
  EXPECT_TRUE(Exists(In("My Notes.txt")));
}

TEST_F(DorpelTest, ARemoverFileInImagesAsksRetryAndACancelKeepsTheSettingsAndTheRemover) {
  Install();
  WriteFile(In("Images\\00000001\\Dorpel.exe"), "stray");
  afx::sim::AnswerMessageBox(IDRETRY);
  afx::sim::AnswerMessageBox(IDCANCEL);
  afx::sim::AnswerMessageBox(IDCANCEL);
  const Run run = Remove(true);
  EXPECT_EQ(run.button, IDOK);
  EXPECT_EQ(run.outcome, CDorpelDlg::Outcome::Failed);
  ASSERT_EQ(run.messages.size(), 4u);
  // The first image folder, then "Images" itself, can go only without the stray file.
  EXPECT_EQ(run.messages[0].rfind("Cannot delete folder " + In("Images\\00000001") + "\r\nError ", 0), 0u) << run.messages[0];
  EXPECT_EQ(run.messages[1], run.messages[0]);
  EXPECT_EQ(run.messages[2].rfind("Cannot delete folder " + In("Images") + "\r\nError ", 0), 0u) << run.messages[2];
  EXPECT_EQ(run.messages[3], "An error occurred during uninstall");
  EXPECT_TRUE(Exists(kIni));
  EXPECT_TRUE(Exists(In("Dorpel.exe")));
  EXPECT_FALSE(Exists(BatchPath()));
  EXPECT_FALSE(Exists(In("ZYXDemo.exe")));
}

TEST_F(DorpelTest, StartChecksShow832AndCancel) {
  struct Case {
    const char* name;
    bool folder;
    bool program;
    size_t messages;
  } cases[] = {
      {.name = "no install folder", .folder = false, .program = false, .messages = 2},
      {.name = "no ZYXDemo.exe", .folder = true, .program = false, .messages = 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(kIni, std::string("[Install]\r\nFolder=") + kFolder + "\r\n");
    if (c.folder) WriteFile(In("Dorpel.exe"), "x");
    const Run run = Remove(false);
    EXPECT_EQ(run.button, IDCANCEL);
    EXPECT_EQ(run.outcome, CDorpelDlg::Outcome::None);
    EXPECT_EQ(run.messages, std::vector<std::string>(c.messages, std::string("Cannot find program folder ") + kFolder));
    EXPECT_TRUE(Exists(kIni));
  }
}

TEST_F(DorpelTest, WithoutASettingsFolderTheToolkitsBinFolderIsTheInstallFolder) {
  WriteFile("C:\\ProgramData\\Orvit\\Zyx\\Orvit200.ini", "[Defaults]\r\nDirectory=C:\\Orvit\\Toolkit\\Common\r\n");
  const Run run = Remove(false);
  EXPECT_EQ(run.messages, std::vector<std::string>(2, "Cannot find program folder C:\\Orvit\\Toolkit\\bin"));
}

TEST_F(DorpelTest, AnEmptyStartMenuValueLeavesTheCommonProgramsFolder) {
  Install("");
  WriteFile(std::string(kPrograms) + "\\Other.lnk", "other");
  const Run run = Remove(true);
  EXPECT_EQ(run.outcome, CDorpelDlg::Outcome::Removed);
  EXPECT_FALSE(Exists(std::string(kPrograms) + "\\Orvit Scan Demo.lnk"));
  EXPECT_FALSE(Exists(std::string(kPrograms) + "\\Orvit Scan Demo Uninstall.lnk"));
  EXPECT_TRUE(Exists(std::string(kPrograms) + "\\Other.lnk"));
  ASSERT_TRUE(WaitForBatch());
  // Even when nothing else is left in it, the common programs folder is never removed.
  fs::remove(Host(std::string(kPrograms) + "\\Other.lnk"));
  Install("");
  EXPECT_EQ(Remove(true).outcome, CDorpelDlg::Outcome::Removed);
  EXPECT_TRUE(Exists(kPrograms));
  ASSERT_TRUE(WaitForBatch());
  // Nor when StartMenu names it itself.
  Install(std::string(kPrograms) + "\\");
  EXPECT_EQ(Remove(true).outcome, CDorpelDlg::Outcome::Removed);
  EXPECT_TRUE(Exists(kPrograms));
  ASSERT_TRUE(WaitForBatch());
}

TEST_F(DorpelTest, ShortcutNamesReadBackCountOnlyAsPlainNames) {
  Install();
  WriteFile("C:\\victim.lnk", "not the demo's");
  WriteFile(std::string(kDesktop) + "\\victim.lnk", "not the demo's");
  WritePrivateProfileStringA("Install", "Txt1", "..\\..\\..\\..\\victim", kIni);
  WritePrivateProfileStringA("Install", "Txt2", "C:\\victim", kIni);
  EXPECT_EQ(Remove(true).outcome, CDorpelDlg::Outcome::Removed);
  EXPECT_TRUE(Exists("C:\\victim.lnk"));
  EXPECT_FALSE(Exists(std::string(kDesktop) + "\\Orvit Scan Demo.lnk"));
  EXPECT_FALSE(Exists(std::string(kStartMenu)));
  ASSERT_TRUE(WaitForBatch());
}

TEST_F(DorpelTest, TheLanguageFileOfTheInstallFolderGivesTheTexts) {
  struct Case {
    const char* name;
    const char* strings;  // null: no file
    const char* complete;
    const char* folderText;
  } cases[] = {
      {.name = "missing file", .strings = nullptr, .complete = "Uninstall complete",
       .folderText = "Uninstall Orvit Scan Demo from\r\nC:\\Program Files\\Orvit\\Lumcor\\bin"},
      {.name = "a translation", .strings = "130,Orvit Scan Demo entfernen\n830,Fertig\\r\\nOK\n1000,Entfernen aus %s\n",
       .complete = "Fertig\r\nOK", .folderText = "Entfernen aus C:\\Program Files\\Orvit\\Lumcor\\bin"},
      {.name = "without 830", .strings = "130,Titel\n", .complete = "",
       .folderText = "Uninstall Orvit Scan Demo from\r\nC:\\Program Files\\Orvit\\Lumcor\\bin"},
      {.name = "mismatched formats", .strings = "830,Fertig %s %n\n1000,Aus %d %s\n", .complete = "Uninstall complete",
       .folderText = "Uninstall Orvit Scan Demo from\r\nC:\\Program Files\\Orvit\\Lumcor\\bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Install();
    if (c.strings != nullptr) WriteFile(In("Lng0100\\English\\Strings.txt"), c.strings);
    std::string folderText;
    const Run run = Remove(true, [&](HWND dialog) {
      char text[512] = {};
      GetDlgItemTextA(dialog, IDC_FOLDER_TEXT, text, sizeof text);
      folderText = text;
    });
    EXPECT_EQ(folderText, c.folderText);
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_EQ(run.messages[0], c.complete);
    ASSERT_TRUE(WaitForBatch());
  }
}

TEST_F(DorpelTest, AMismatchedMessageFormatFallsBackToTheBuiltInText) {
  WriteFile(In("Lng0100\\English\\Strings.txt"), "832,Ordner %d fehlt %s\n");
  WriteFile(kIni, std::string("[Install]\r\nFolder=") + kFolder + "\r\n");
  const Run run = Remove(false);
  EXPECT_EQ(run.messages, std::vector<std::string>{std::string("Cannot find program folder ") + kFolder});
  WriteFile(In("Lng0100\\English\\Strings.txt"), "832,Ordner %s fehlt\n");
  EXPECT_EQ(Remove(false).messages, std::vector<std::string>{std::string("Ordner ") + kFolder + " fehlt"});
}

TEST_F(DorpelTest, TheBatchIsWrittenNewInTheTemporaryFolderAndRefusesQuotesAndLineBreaks) {
  // A link planted at the batch's name is removed, never written through.
  MakeFolder("C:\\Demo");
  WriteFile("C:\\Demo\\Dorpel.exe", "x");
  WriteFile("C:\\target.txt", "keep me");
  GetTempPathA(0, nullptr);
  fs::create_symlink(Host("C:\\target.txt"), Host(BatchPath()));
  EXPECT_TRUE(StartSelfRemoval("C:\\Demo"));
  ASSERT_TRUE(WaitForBatch());
  std::ifstream target(Host("C:\\target.txt"));
  std::string text;
  std::getline(target, text);
  EXPECT_EQ(text, "keep me");
  EXPECT_FALSE(Exists("C:\\Demo"));
  for (const char* folder : {"C:\\De\"mo", "C:\\De\r\nmo", "C:\\De\nmo"}) {
    SCOPED_TRACE(folder);
    MakeFolder(folder);
    WriteFile(std::string(folder) + "\\Dorpel.exe", "x");
    EXPECT_FALSE(StartSelfRemoval(folder));
    EXPECT_FALSE(Exists(BatchPath()));
    EXPECT_TRUE(Exists(std::string(folder) + "\\Dorpel.exe"));
  }
}

TEST_F(DorpelTest, TheDialogMatchesItsStoredPicture) {
  Install();
  afx::sim::OnModal([](HWND dialog) {
    afxtest::ExpectPicture(dialog, fs::path(DORPEL_PICTURES) / "dorpel_dialog.png", "dorpel_dialog.png");
    afx::sim::Click(GetDlgItem(dialog, IDCANCEL));
  });
  CDorpelDlg dlg;
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(Exists(In("ZYXDemo.exe")));
}

// The program itself, copied into the install folder as Setup puts it there, run by a script.
TEST_F(DorpelTest, TheInstalledProgramRunsAsAProcessAndIsRemovedAfterItEnds) {
  Install();
  fs::remove(Host(In("Dorpel.exe")));
  fs::copy_file(DORPEL_PROGRAM, Host(In("Dorpel.exe")));
  WriteFile("C:\\script.txt", "click 1\n");
  const auto run = pelmo::test::RunCommand(
      "cd " + pelmo::test::ShellQuote(Host(kFolder).string()) + " && PELMO_SYSTEM_ROOT=" +
      pelmo::test::ShellQuote(root_.path().string()) + " PELMO_UI_SCRIPT=" +
      pelmo::test::ShellQuote(Host("C:\\script.txt").string()) + " ./Dorpel.exe 2>&1");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("message: Orvit Scan Demo Uninstall: Uninstall complete"), std::string::npos) << run.output;
  ASSERT_TRUE(WaitForBatch());
  EXPECT_FALSE(Exists(kFolder));
  EXPECT_FALSE(Exists(kIni));
}

// ---------------------------------------------------------------------------------------------
// Setup, then Dorpel, both run as processes from the built medium.

// The lines of the registry's hives: every key and every value, as the root keeps them.
std::set<std::string> Registry(const fs::path& root) {
  std::set<std::string> lines;
  std::error_code ec;
  for (const auto& hive : fs::directory_iterator(root / "registry", ec)) {
    std::ifstream in(hive.path());
    std::string line, key;
    while (std::getline(in, line)) {
      if (line.empty()) continue;
      if (line[0] == '[') key = line;
      lines.insert(line[0] == '[' ? line : key + " " + line);
    }
  }
  return lines;
}

std::vector<std::string> Difference(const std::set<std::string>& a, const std::set<std::string>& b) {
  std::vector<std::string> out;
  for (const std::string& x : a)
    if (!b.count(x)) out.push_back(x);
  return out;
}

class SetupThenDorpelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The machine as its set-up (devsetup --toolkit) leaves it.
    ASSERT_EQ(win32::MakeStandardFolders(), 0u);
    ASSERT_TRUE(setup::RegisterShell());
    WriteFile("C:\\ProgramData\\Orvit\\Zyx\\Orvit200.ini", "[Defaults]\r\nInstallDirectory=C:\\Program Files\\Orvit\\Zyx\r\n");
    MakeFolder(kBin);
    GetTempPathA(0, nullptr);
    medium_ = root_.path().parent_path() / (root_.path().filename().string() + "-medium");
    fs::copy(SETUP_MEDIUM, medium_, fs::copy_options::recursive);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(medium_, ec);
  }
  pelmo::test::ToolRun RunIn(const fs::path& folder, const std::string& command) const {
    return pelmo::test::RunCommand("cd " + pelmo::test::ShellQuote(folder.string()) + " && PELMO_SYSTEM_ROOT=" +
                                   pelmo::test::ShellQuote(root_.path().string()) + " " + command + " 2>&1");
  }
  pelmo::test::ToolRun RunDorpel(const std::string& script) const {
    // The script lies outside the root, with the medium.
    std::ofstream(medium_ / "script.txt") << script;
    return RunIn(Host(kBin), "PELMO_UI_SCRIPT=" + pelmo::test::ShellQuote((medium_ / "script.txt").string()) +
                                 " ./Dorpel.exe");
  }

  static constexpr const char* kBin = "C:\\Program Files\\Orvit\\Zyx\\bin";
  win32::ScopedSystemRoot root_;
  fs::path medium_;
};

TEST_F(SetupThenDorpelTest, TheRootEqualsTheOneBeforeTheInstallButForWhatThePartsLeave) {
  const std::set<std::string> filesBefore = Tree(root_.path());
  const std::set<std::string> keysBefore = Registry(root_.path());
  const auto setupRun = RunIn(medium_, "./Setup /S");
  ASSERT_EQ(setupRun.status, 0) << setupRun.output;
  ASSERT_TRUE(Exists(std::string(kBin) + "\\Dorpel.exe"));

  const auto dorpelRun = RunDorpel("click 1\n");
  EXPECT_EQ(dorpelRun.status, 0) << dorpelRun.output;
  EXPECT_NE(dorpelRun.output.find("message: Orvit Scan Demo Uninstall: Uninstall complete"), std::string::npos)
      << dorpelRun.output;
  ASSERT_TRUE(WaitForBatch());
  EXPECT_FALSE(Exists(kBin));

  // Left behind on purpose (the remover deletes only what it made): the settings file's folder,
  // the quick launch folder that Setup made for its shortcut, and the parent keys under which the
  // demo's keys were deleted.
  const std::set<std::string> filesAfter = Tree(root_.path());
  EXPECT_EQ(Difference(filesBefore, filesAfter), std::vector<std::string>{"drives/c/Program Files/Orvit/Zyx/bin/"});
  std::vector<std::string> added = Difference(filesAfter, filesBefore);
  ASSERT_EQ(added.size(), 4u);
  EXPECT_EQ(added[0], "drives/c/ProgramData/Orvit/ScanDemo/");
  const std::string quick[] = {"/AppData/Roaming/Microsoft/", "/AppData/Roaming/Microsoft/Internet Explorer/",
                               "/AppData/Roaming/Microsoft/Internet Explorer/Quick Launch/"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(added[i + 1].rfind("drives/c/Users/", 0), 0u) << added[i + 1];
    EXPECT_TRUE(added[i + 1].ends_with(quick[i])) << added[i + 1];
  }
  const std::set<std::string> keysAfter = Registry(root_.path());
  EXPECT_EQ(Difference(keysBefore, keysAfter), std::vector<std::string>{});
  EXPECT_EQ(Difference(keysAfter, keysBefore),
            (std::vector<std::string>{"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths]",
                                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall]",
                                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvit]"}));
}

TEST_F(SetupThenDorpelTest, CancelLeavesTheInstallationAndEndsWithOne) {
  ASSERT_EQ(RunIn(medium_, "./Setup /S").status, 0);
  const auto run = RunDorpel("click 2\n");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(Exists(std::string(kBin) + "\\ZYXDemo.exe"));
  EXPECT_TRUE(Exists(std::string(kBin) + "\\Dorpel.exe"));
  EXPECT_TRUE(Exists("C:\\ProgramData\\Orvit\\ScanDemo\\ZYXDemo.ini"));
  EXPECT_FALSE(Exists(BatchPath()));
}

}  // namespace
