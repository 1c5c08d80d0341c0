// The program's start (silent decision, system and administrator checks, the single copy), its
// messages by language, the main and reboot dialogs as the user sees and drives them, and the
// program run as a process.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "afx/render.h"
#include "afx/sim.h"
#include "afx/windows.h"
#include "fixture.h"
#include "testsupport/tools.h"
#include "scsiinstall/message_table.h"
#include "scsiinstall/resources.h"
#include "scsiinstall/setup_ini.h"
#include "setup/machine.h"
#include "setup/shell.h"
#include "win32/windows.h"

namespace scsitest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDelvixIni =
    "[General]\r\n"
    "Caption=Orvit SCSI Setup\r\n"
    "OEM_Name=Orvit\r\n"
    "24BitBitmap=SETUP_DIR\\back.bmp\r\n"
    "DelvixInstaller=SETUP_DIR\\Delvix\\setup.sh\r\n";

class DialogTest : public ScsiInstallTest {
 protected:
  HWND Main() const { return Dialog()->m_hWnd; }
  HWND Item(int id) const { return GetDlgItem(Main(), id); }
  static fs::path Picture(const char* name) { return fs::path(SCSIINSTALL_PICTURES) / name; }
};

// ---------------------------------------------------------------------------------------------
// Start.

TEST_F(DialogTest, SilentModeIsChosenBySlashSOrByAnEmptyDescription) {
  struct Case {
    const char* commandLine;
    const char* general;
    bool silent;
  } cases[] = {
      {"/S", "Caption=Setup\r\n", true},
      {"/s", "Caption=Setup\r\n", true},
      {"/Silent", "Caption=Setup\r\n", true},
      {"-x /s2", "OEM_Name=Orvit\r\n", true},
      {"", "Caption=Setup\r\n", false},
      {"", "OEM_Name=Orvit\r\n", false},
      {"", "24BitBitmap=SETUP_DIR\\back.bmp\r\n", false},
      {"", "DelvixInstaller=SETUP_DIR\\d.exe\r\n", true},
      {"", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.commandLine) + " | " + c.general);
    WriteIni(std::string("[General]\r\n") + c.general);
    ASSERT_TRUE(Start(c.commandLine));
    EXPECT_EQ(app_->Silent(), c.silent);
    EXPECT_EQ(::IsWindowVisible(Main()) != FALSE, !c.silent);
    EXPECT_EQ(Dialog()->ProgramEnded(), c.silent);
    Finish();
  }
}

TEST_F(DialogTest, AnUnsupportedSystemEndsWithTheSlotOneMessageUnlessSilent) {
  const std::string unsupported = MessageTable().GetText(CMessageTable::kUnsupportedSystem);
  EXPECT_NE(unsupported.find("Windows 9x (including Me) and 2000 only"), std::string::npos);
  WriteIni(kDelvixIni);
  for (win32::OsVersion os : {win32::OsVersion{4, 0, 1381, VER_PLATFORM_WIN32_NT, ""},
                              win32::OsVersion{3, 10, 0, VER_PLATFORM_WIN32s, ""}}) {
    win32::SetOsVersion(os);
    afx::sim::ClearMessageBoxes();
    EXPECT_FALSE(Start());
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{unsupported}));
    EXPECT_EQ(afx::sim::MessageBoxes()[0].caption, "XJQScsiInstall");
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(Finish(), 1);
    afx::sim::ClearMessageBoxes();
    EXPECT_FALSE(Start("/S"));
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_EQ(Finish(), 1);
  }
}

TEST_F(DialogTest, OnWindows2000OnlyAnAdministratorInstalls) {
  WriteIni(kDelvixIni);
  const std::string refusal = "You must have administrative privileges in order to install drivers onto this system.";
  setup::SetAdministrator(false);
  for (const char* line : {"", "/S"}) {
    afx::sim::ClearMessageBoxes();
    EXPECT_FALSE(Start(line));
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{refusal}));
    EXPECT_FALSE(setup::ShutdownPrivilegeEnabled());
    EXPECT_EQ(Finish(), 1);
  }
  // Windows 9x has no administrators to check.
  win32::SetOsVersion(win32::OsWindows98());
  afx::sim::ClearMessageBoxes();
  EXPECT_TRUE(Start());
  EXPECT_TRUE(MessageTexts().empty());
  Finish();
  // An administrator gets the shutdown privilege enabled.
  win32::SetOsVersion(win32::OsWindows2000());
  setup::SetAdministrator(true);
  EXPECT_TRUE(Start());
  EXPECT_TRUE(app_->Win2000());
  EXPECT_TRUE(setup::ShutdownPrivilegeEnabled());
}

// ---------------------------------------------------------------------------------------------
// Messages by language.

TEST_F(DialogTest, MessageSlotsFollowTheCharacterSetAndTheLanguage) {
  struct Case {
    int charset;
    LANGID language;
    UINT base;
  } cases[] = {
      {SHIFTJIS_CHARSET, 0x0411, 281}, {HANGEUL_CHARSET, 0x0412, 161}, {GB2312_CHARSET, 0x0804, 181},
      {CHINESEBIG5_CHARSET, 0x0404, 261}, {RUSSIAN_CHARSET, 0x0419, 141}, {ANSI_CHARSET, 0x0407, 241},
      {ANSI_CHARSET, 0x0C0A, 81}, {ANSI_CHARSET, 0x040C, 21}, {ANSI_CHARSET, 0x0410, 61},
      {ANSI_CHARSET, 0x0413, 221}, {ANSI_CHARSET, 0x0816, 101}, {ANSI_CHARSET, 0x0409, 4},
      {ANSI_CHARSET, 0x041D, 4}, {238, 0x0405, 4}, {SHIFTJIS_CHARSET, 0x0409, 281},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.charset) + "/" + std::to_string(c.language));
    afx::SetScreenCharset(c.charset);
    win32::SetUserLocale(c.language);
    MessageTable().Init();
    EXPECT_EQ(MessageTable().Base(), c.base);
  }
  const std::pair<int, UINT> offsets[] = {{CMessageTable::kInstruction, 10}, {CMessageTable::kUnsupportedSystem, 4},
                                          {CMessageTable::kRebootText, 7},   {CMessageTable::kShutdownNow, 8},
                                          {CMessageTable::kShutdownLater, 9}, {CMessageTable::kCancel, 6},
                                          {CMessageTable::kFinish, 15},      {CMessageTable::kNotAdministrator, 16}};
  MessageTable().Init(ANSI_CHARSET, 0x0409);
  for (auto [slot, id] : offsets) EXPECT_EQ(MessageTable().StringId(slot), id) << slot;
  MessageTable().Init(ANSI_CHARSET, 0x040C);
  EXPECT_EQ(MessageTable().StringId(CMessageTable::kInstruction), 27u);
  EXPECT_EQ(MessageTable().StringId(CMessageTable::kNotAdministrator), 33u);
}

TEST_F(DialogTest, AGroupWithoutItsTextShowsGroupFoursText) {
  WriteIni(kDelvixIni);
  // French texts supplied for the instruction only.
  win32::ModuleResources french = ScsiInstallResources();
  french.strings.push_back({27, u"Ce programme installe les pilotes %1."});
  win32::RegisterModuleResources(GetModuleHandleA(nullptr), &french);
  MessageTable().Init(ANSI_CHARSET, 0x040C);
  EXPECT_EQ(MessageTable().GetText(CMessageTable::kInstruction, "OEM_Name"), "Ce programme installe les pilotes Orvit.");
  EXPECT_EQ(MessageTable().GetText(CMessageTable::kCancel), "Cancel");
  EXPECT_EQ(MessageTable().GetText(CMessageTable::kFinish), "Finish");
  EXPECT_EQ(MessageTable().GetText(42), "");
  win32::SetUserLocale(0x040C);
  ASSERT_TRUE(Start());
  EXPECT_EQ(Dialog()->Instruction(), "Ce programme installe les pilotes Orvit.");
  EXPECT_EQ(afx::sim::Text(Item(IDCANCEL)), "Cancel");
  Finish();
  win32::RegisterModuleResources(GetModuleHandleA(nullptr), &ScsiInstallResources());
}

// ---------------------------------------------------------------------------------------------
// The dialogs.

TEST_F(DialogTest, MainDialogWithTheUtilityButtonMatchesItsPicture) {
  win32::SetOsVersion(win32::OsWindows98());
  WriteIni(kDelvixIni);
  ASSERT_TRUE(Start());
  EXPECT_EQ(afx::sim::Text(Main()), "Orvit SCSI Setup");
  EXPECT_EQ(afx::sim::Text(Item(IDC_INSTRUCTION)), "");
  EXPECT_EQ(Dialog()->Instruction(),
            "This setup program will install the Orvit SCSI host adapter drivers. \n\nClick the setup button below to "
            "install the drivers.");
  for (int id : {IDC_DRIVERS, IDC_DELVIX, IDC_DRIVERS_LABEL, IDC_DELVIX_LABEL}) EXPECT_TRUE(afx::sim::Visible(Item(id))) << id;
  for (int id : {IDC_PROGRESS, IDC_PERCENT}) EXPECT_FALSE(afx::sim::Visible(Item(id))) << id;
  EXPECT_EQ(SendMessageA(Item(IDC_PROGRESS), PBM_GETRANGE, FALSE, 0), 100);
  EXPECT_NE(SendMessageA(Main(), WM_GETICON, ICON_BIG, 0), 0);
  // The buttons take the size of their bitmaps.
  RECT r{};
  GetWindowRect(Item(IDC_DRIVERS), &r);
  EXPECT_EQ(r.right - r.left, 104);
  EXPECT_EQ(r.bottom - r.top, 88);
  afx::sim::MouseMove(Main(), POINT{2, 2});
  afxtest::ExpectPicture(Main(), Picture("main_dialog.png"), "scsiinstall_main_dialog.png");
  // The labels let the dialog's face through where their bitmaps have their corner colour.
  HBITMAP shot = afx::RenderWindow(Main());
  RECT label{};
  GetWindowRect(Item(IDC_DRIVERS_LABEL), &label);
  RECT window{};
  GetWindowRect(Main(), &window);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, shot);
  EXPECT_EQ(GetPixel(dc, label.left - window.left, label.top - window.top), GetSysColor(COLOR_3DFACE));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(shot);
}

TEST_F(DialogTest, WithoutTheUtilityTheDriversButtonIsCentredAlone) {
  WriteIni(std::string(kDelvixIni));  // Windows 2000: the utility button is not offered
  ASSERT_TRUE(Start());
  for (int id : {IDC_DELVIX, IDC_DRIVERS_LABEL, IDC_DELVIX_LABEL}) EXPECT_FALSE(afx::sim::Visible(Item(id))) << id;
  RECT client{}, button{};
  GetClientRect(Main(), &client);
  GetWindowRect(Item(IDC_DRIVERS), &button);
  POINT at{button.left, button.top};
  ScreenToClient(Main(), &at);
  EXPECT_EQ(at.x, (client.right - 104) / 2);
  afx::sim::MouseMove(Main(), POINT{2, 2});
  afxtest::ExpectPicture(Main(), Picture("main_dialog_alone.png"), "scsiinstall_main_dialog_alone.png");
}

TEST_F(DialogTest, TheMouseOverAButtonGivesItTheFocusTheHandAndTheFocusLabel) {
  win32::SetOsVersion(win32::OsWindows98());
  WriteIni(kDelvixIni);
  ASSERT_TRUE(Start());
  afx::sim::MouseMove(Item(IDC_DRIVERS), POINT{10, 10});
  EXPECT_EQ(afx::sim::FocusedWindow(), Item(IDC_DRIVERS));
  const std::string cursor = afx::sim::CurrentCursor();
  EXPECT_EQ(cursor.substr(cursor.size() - 5), ":#358") << cursor;
  HBITMAP focused = afx::RenderWindow(Item(IDC_DRIVERS_LABEL));
  afx::sim::MouseMove(Item(IDC_DELVIX), POINT{10, 10});
  EXPECT_EQ(afx::sim::FocusedWindow(), Item(IDC_DELVIX));
  HBITMAP normal = afx::RenderWindow(Item(IDC_DRIVERS_LABEL));
  EXPECT_GT(afx::PictureDifference(focused, normal, 48), 0.2);
  afx::sim::MouseMove(Item(IDC_DRIVERS), POINT{10, 10});
  HBITMAP again = afx::RenderWindow(Item(IDC_DRIVERS_LABEL));
  EXPECT_LT(afx::PictureDifference(focused, again, 0), 0.001);
  // Over the dialog itself the focus goes to Cancel, and both labels show their other bitmap.
  afx::sim::MouseMove(Main(), POINT{3, 3});
  EXPECT_EQ(afx::sim::FocusedWindow(), Item(IDCANCEL));
  HBITMAP left = afx::RenderWindow(Item(IDC_DRIVERS_LABEL));
  EXPECT_LT(afx::PictureDifference(normal, left, 0), 0.001);
  for (HBITMAP b : {focused, normal, again, left}) DeleteObject(b);
  afx::sim::MouseMove(Item(IDC_DRIVERS), POINT{10, 10});
  afxtest::ExpectPicture(Main(), Picture("main_dialog_focus.png"), "scsiinstall_main_dialog_focus.png");
}

TEST_F(DialogTest, EnterDoesNothingAndCancelEndsTheProgram) {
  WriteIni(kDelvixIni);
  ASSERT_TRUE(Start());
  afx::sim::Focus(Item(IDCANCEL));
  afx::sim::MouseMove(Main(), POINT{3, 3});
  ::SendMessageA(Main(), WM_COMMAND, IDOK, 0);
  EXPECT_FALSE(Dialog()->ProgramEnded());
  EXPECT_TRUE(::IsWindow(Main()));
  afx::sim::Click(Item(IDCANCEL));
  EXPECT_TRUE(Dialog()->ProgramEnded());
  EXPECT_EQ(Finish(), 1);
}

TEST_F(DialogTest, TheUtilityButtonStartsTheUtilityInstaller) {
  win32::SetOsVersion(win32::OsWindows98());
  WriteIni(kDelvixIni);
  const fs::path marker = root_.path() / "delvix-ran";
  WriteText("C:\\Setup\\Delvix\\setup.sh", "#!/bin/sh\ntouch '" + marker.string() + "'\n");
  fs::permissions(Host("C:\\Setup\\Delvix\\setup.sh"), fs::perms::owner_all);
  ASSERT_TRUE(Start());
  afx::sim::Click(Item(IDC_DELVIX));
  for (int i = 0; i < 500 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(fs::exists(marker));
  EXPECT_FALSE(Dialog()->ProgramEnded());
}

TEST_F(DialogTest, WithTheUtilityButtonShownTheDialogStaysAfterALaterShutdown) {
  win32::SetOsVersion(win32::OsWindows98());
  setup::InstallModules(false, false);
  WriteText("C:\\Setup\\Win9x\\sarnel9x.inf", "[Version]\r\n");
  WriteIni(std::string(kDelvixIni) + "[Copy1]\r\nINF_File=SETUP_DIR\\Win9x\\sarnel9x.inf\r\nHardwareID1=PCI\\VEN_1077&DEV_1216\r\n");
  setup::SetAnswers({.reenumerate = CR_FAILURE});
  ASSERT_TRUE(Start());
  afx::sim::OnModal([&](HWND dialog) {
    EXPECT_EQ(afx::sim::Text(dialog, IDC_REBOOT_TEXT).substr(0, 35), "You need to restart your computer n");
    EXPECT_EQ(afx::sim::Text(dialog, IDOK), "Finish");
    EXPECT_EQ(afx::sim::Beeps(), 1);
    afxtest::ExpectPicture(dialog, Picture("reboot_dialog.png"), "scsiinstall_reboot_dialog.png");
    afx::sim::Click(GetDlgItem(dialog, IDC_SHUTDOWN_LATER));
    afx::sim::Click(GetDlgItem(dialog, IDOK));
  });
  afx::sim::Click(Item(IDC_DRIVERS));
  EXPECT_FALSE(Dialog()->ProgramEnded());
  EXPECT_TRUE(afx::sim::Enabled(Item(IDC_DRIVERS)));
  EXPECT_TRUE(afx::sim::Enabled(Item(IDCANCEL)));
  EXPECT_TRUE(setup::RecordedShutdowns().empty());
  // The installation may run again; this time the shutdown is chosen.
  afx::sim::OnModal([&](HWND dialog) { afx::sim::Click(GetDlgItem(dialog, IDOK)); });
  afx::sim::Click(Item(IDC_DRIVERS));
  EXPECT_TRUE(Dialog()->ProgramEnded());
  ASSERT_EQ(setup::RecordedShutdowns().size(), 1u);
  EXPECT_EQ(Finish(), 0);
}

// ---------------------------------------------------------------------------------------------
// The program as a process.

class ProcessTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    folder_ = root_.path().parent_path() / (root_.path().filename().string() + "-fixture");
    fs::create_directories(folder_ / "Win2K");
    fs::copy_file(SCSIINSTALL_PROGRAM, folder_ / "XJQScsiInstall");
    std::ofstream(folder_ / "Win2K" / "sarnel.sys") << "sys bytes";
    std::ofstream(folder_ / "Win2K" / "sarnel.inf") << "[Version]\r\n";
    std::ofstream(folder_ / "Delvins.INI")
        << "[General]\r\nCaption=Orvit SCSI Setup\r\nOEM_Name=Orvit\r\n"
        << "[Win2K_Copy1]\r\nFile=SETUP_DIR\\Win2K\\sarnel.sys\r\nCopyTo=SYS_DIR\\Drivers\r\n"
        << "INF_File=SETUP_DIR\\Win2K\\sarnel.inf\r\nHardwareID1=PCI\\VEN_1077&DEV_1216\r\n";
    setup::AddDevice({"PCI\\VEN_1077&DEV_1216\\3&267A616A&0&48", {"PCI\\VEN_1077&DEV_1216"}, "", true, true, true, ""});
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
    DialogTest::TearDown();
  }
  // The environment of a run in this test's root (Windows 10 by default: the Windows 2000 mode).
  std::string Environment() const {
    return "PELMO_SYSTEM_ROOT=" + pelmo::test::ShellQuote(root_.path().string()) + " ";
  }
  fs::path folder_;
};

TEST_F(ProcessTest, SilentRunFromAFolderOutsideTheRootInstalls) {
  auto run = pelmo::test::RunCommand("cd / && " + Environment() +
                                     pelmo::test::ShellQuote((folder_ / "XJQScsiInstall").string()) + " /S 2>&1");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadText("C:\\Windows\\System32\\Drivers\\sarnel.sys"), "sys bytes");
  setup::Device adapter;
  ASSERT_TRUE(setup::FindDevice("PCI\\VEN_1077&DEV_1216\\3&267A616A&0&48", &adapter));
  // The program's folder in the Windows form: followed by a backslash.
  EXPECT_EQ(adapter.driverInf, folder_.string() + "\\Win2K\\sarnel.inf");
  // A file that is missing: exit code 1 and the file named.
  fs::remove(folder_ / "Win2K" / "sarnel.sys");
  run = pelmo::test::RunCommand(Environment() + pelmo::test::ShellQuote((folder_ / "XJQScsiInstall").string()) +
                                " /S 2>&1");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("sarnel.sys"), std::string::npos) << run.output;
}

TEST_F(ProcessTest, ASecondCopyFindsTheFirstAndEnds) {
  const fs::path script = folder_ / "wait.txt";
  std::ofstream(script) << "wait 20000\n";
  const fs::path program = folder_ / "XJQScsiInstall";
  pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    setenv("PELMO_SYSTEM_ROOT", root_.path().c_str(), 1);
    setenv("PELMO_UI_SCRIPT", script.c_str(), 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The first copy shows its dialog and waits.
  const fs::path published = root_.path() / "windows" / std::to_string(first);
  bool shown = false;
  for (int i = 0; i < 1000 && !shown; ++i) {
    std::ifstream in(published);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    shown = all.find("Orvit SCSI Setup") != std::string::npos;
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(shown);
  auto run = pelmo::test::RunCommand(Environment() + pelmo::test::ShellQuote(program.string()) + " /S 2>&1");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_FALSE(Exists("C:\\Windows\\System32\\Drivers\\sarnel.sys"));
  kill(first, SIGTERM);
  int status = 0;
  waitpid(first, &status, 0);
}

}  // namespace
}  // namespace scsitest
