// The install tool on a live X display, started as a user starts it from its disk: its main dialog
// is an X window titled with the disk's caption, showing exactly its headless picture of the same
// state, and Escape (Cancel) on the screen ends the program.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "afx/render.h"
#include "afx/windows.h"
#include "afxtest/xserver.h"
#include "testsupport/tools.h"
#include "win32/root.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using pelmo::test::ShellQuote;

class LiveScsiInstall : public afxtest::LiveTest {
 protected:
  void SetUp() override {
    afxtest::LiveTest::SetUp();
    if (IsSkipped()) return;
    disk_ = root_.path() / "drives" / "c" / "Setup";
    fs::create_directories(disk_ / "Win2K");
    fs::copy_file(SCSIINSTALL_PROGRAM, disk_ / "XJQScsiInstall");
    std::ofstream(disk_ / "Win2K" / "sarnel.sys") << "sys bytes";
    std::ofstream(disk_ / "Win2K" / "sarnel.inf") << "[Version]\r\n";
    std::ofstream(disk_ / "Delvins.INI")
        << "[General]\r\nCaption=Orvit SCSI Setup\r\nOEM_Name=Orvit\r\n"
        << "[Win2K_Copy1]\r\nFile=SETUP_DIR\\Win2K\\sarnel.sys\r\nCopyTo=SYS_DIR\\Drivers\r\n"
        << "INF_File=SETUP_DIR\\Win2K\\sarnel.inf\r\nHardwareID1=PCI\\VEN_1077&DEV_1216\r\n";
  }

  win32::ScopedSystemRoot root_;
  fs::path disk_;
};

TEST_F(LiveScsiInstall, TheScreenShowsTheDialogsPictureAndEscapeEndsIt) {
  const fs::path work = root_.path() / "work";
  fs::create_directories(work);
  std::ofstream(work / "script.txt") << "render " << (work / "headless.png").string() << "\nwait 60000\n";
  afxtest::Program program("cd " + ShellQuote(work.string()) + " && exec env " + x_.Environment() +
                               "PELMO_SYSTEM_ROOT=" + ShellQuote(root_.path().string()) +
                               " PELMO_UI_SCRIPT=script.txt " + ShellQuote((disk_ / "XJQScsiInstall").string()),
                           work / "output.txt");
  const unsigned long window = x_.WaitForWindow("Orvit SCSI Setup", 20s);
  ASSERT_NE(window, 0u) << program.Output();
  ASSERT_TRUE(afxtest::WaitUntil(10s, [&] { return fs::exists(work / "headless.png"); })) << program.Output();
  double difference = 1.0;
  afxtest::WaitUntil(10s, [&] {
    if (!x_.Screenshot(window, work / "screen.png")) return false;
    HBITMAP a = afx::LoadPng((work / "screen.png").string()), b = afx::LoadPng((work / "headless.png").string());
    difference = afx::PictureDifference(a, b, 0);
    if (a != nullptr) DeleteObject(a);
    if (b != nullptr) DeleteObject(b);
    return difference == 0.0;
  });
  EXPECT_EQ(difference, 0.0) << "see " << work;
  x_.MoveTo(window, 20, 40);
  x_.Key("Escape");
  EXPECT_NE(program.Wait(20s), -1) << program.Output();
  EXPECT_FALSE(x_.HasWindow(window));
}

}  // namespace
