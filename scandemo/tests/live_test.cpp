// The program ZYXDemo on a live X display, started as a user starts it in a root that
// `devsetup --toolkit` prepared: its frame is an X window titled with the program's name, showing
// what its headless picture of the same start shows, and closing it from the window manager's
// side ends the program with 0.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "afx/render.h"
#include "afxtest/xserver.h"
#include "testsupport/tools.h"
#include "win32/root.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using pelmo::test::ShellQuote;

class LiveZYXDemo : public afxtest::LiveTest {
 protected:
  void SetUp() override {
    afxtest::LiveTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(pelmo::test::RunCommand("PELMO_SYSTEM_ROOT=" + ShellQuote(root_.path().string()) + " " +
                                      ShellQuote(DEVSETUP_PATH) + " --toolkit >/dev/null")
                  .status,
              0);
    work_ = root_.path() / "run";
    fs::create_directories(work_);
  }

  win32::ScopedSystemRoot root_;
  fs::path work_;
};

TEST_F(LiveZYXDemo, ItsFrameIsAWindowOfTheDesktopThatTheWindowManagerCloses) {
  // The script takes the headless picture of the start, then leaves the program to its user.
  std::ofstream(work_ / "start.txt") << "render " << (work_ / "headless.png").string() << "\nwait 60000\n";
  afxtest::Program program("cd " + ShellQuote(work_.string()) + " && exec env " + x_.Environment() +
                               "PELMO_SYSTEM_ROOT=" + ShellQuote(root_.path().string()) +
                               " PELMO_UI_SCRIPT=start.txt " + ShellQuote(ZYXDEMO_PATH),
                           work_ / "output.txt");
  const unsigned long window = x_.WaitForWindow("Orvit Scan Demo", 30s);
  ASSERT_NE(window, 0u) << program.Output();
  ASSERT_TRUE(afxtest::WaitUntil(20s, [&] { return fs::exists(work_ / "headless.png"); })) << program.Output();
  // The screen shows the picture once the program has painted it (a few tries: the first
  // painting of a large window takes a moment).
  double difference = 1.0;
  afxtest::WaitUntil(20s, [&] {
    if (!x_.Screenshot(window, work_ / "screen.png")) return false;
    HBITMAP a = afx::LoadPng((work_ / "screen.png").string()), b = afx::LoadPng((work_ / "headless.png").string());
    difference = afx::PictureDifference(a, b, 0);
    if (a != nullptr) DeleteObject(a);
    if (b != nullptr) DeleteObject(b);
    return difference < 0.001;
  });
  EXPECT_LT(difference, 0.001) << "see " << work_;
  ASSERT_TRUE(x_.Close(window));
  EXPECT_EQ(program.Wait(30s), 0) << program.Output();
  EXPECT_FALSE(x_.HasWindow(window));
}

}  // namespace
