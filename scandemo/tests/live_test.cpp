// The program ZYXDemo on a live X display, started as a user starts it in a root that
// `devsetup --toolkit` prepared: its frame is an X window titled with the program's name, showing
// what its headless picture of the same start shows, and closing it from the window manager's
// side ends the program with 0.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

  // Starts the program with the script `start.txt` of the run folder.
  std::unique_ptr<afxtest::Program> Start(const std::string& script) {
    std::ofstream(work_ / "start.txt") << script;
    return std::make_unique<afxtest::Program>(
        "cd " + ShellQuote(work_.string()) + " && exec env " + x_.Environment() +
            "PELMO_SYSTEM_ROOT=" + ShellQuote(root_.path().string()) + " PELMO_UI_SCRIPT=start.txt " +
            ShellQuote(ZYXDEMO_PATH),
        work_ / "output.txt");
  }
  // How far the window's content on the screen is from the picture, once it comes within the
  // tolerance (at most `timeout`): the last difference seen.
  double ScreenMatches(unsigned long window, const fs::path& picture, std::chrono::milliseconds timeout) {
    double difference = 1.0;
    afxtest::WaitUntil(timeout, [&] {
      if (!x_.Screenshot(window, work_ / "screen.png")) return false;
      HBITMAP a = afx::LoadPng((work_ / "screen.png").string()), b = afx::LoadPng(picture.string());
      difference = afx::PictureDifference(a, b, 0);
      if (a != nullptr) DeleteObject(a);
      if (b != nullptr) DeleteObject(b);
      return difference < 0.001;
    });
    return difference;
  }
  // The menu window other than `other`, once one is shown (at most a few seconds); 0 when none.
  unsigned long MenuBesides(unsigned long other) const {
    unsigned long menu = 0;
    afxtest::WaitUntil(10s, [&] {
      for (unsigned long id : x_.Menus())
        if (id != other) menu = id;
      return menu != 0;
    });
    return menu;
  }
  win32::ScopedSystemRoot root_;
  fs::path work_;
};

TEST_F(LiveZYXDemo, ItsFrameIsAWindowOfTheDesktopThatTheWindowManagerCloses) {
  // The script takes the headless picture of the start, then leaves the program to its user.
  std::ofstream(work_ / "start.txt") << "click 2\nrender " << (work_ / "headless.png").string() << "\nwait 60000\n";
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

namespace {

// The bar's Menu button drops the whole program menu down as an X window under the button; its
// View item opens the view's submenu beside it, and a click on "2 Images Display" there runs the
// command: the window then shows what the headless picture of that mode shows. Until then no
// window without area is on the screen.
TEST_F(LiveZYXDemo, TheMenuButtonDropsItsMenuDownAndAClickedCommandRuns) {
  // The script takes the pictures of the start and of two images, then goes back to the start
  // (six images) and leaves the program to its user.
  auto program = Start("click 2\nlayout " + (work_ / "layout.txt").string() + "\nrender " + (work_ / "six.png").string() +
                       "\ncommand 201\nrender " + (work_ / "two.png").string() + "\ncommand 203\nwait 60000\n");
  const unsigned long window = x_.WaitForWindow("Orvit Scan Demo", 30s);
  ASSERT_NE(window, 0u) << program->Output();
  ASSERT_TRUE(afxtest::WaitUntil(20s, [&] { return fs::exists(work_ / "two.png"); })) << program->Output();
  EXPECT_LT(ScreenMatches(window, work_ / "six.png", 20s), 0.001) << "see " << work_;
  // The image windows' magnifiers wait at 0 x 0 until used: none of them is on the screen (an X
  // window for them would be painted at every look, keeping the idle program busy).
  std::string magnifiers;
  x_.Run("xdotool search --onlyvisible --class '^Orvit Magnify$'", &magnifiers);
  EXPECT_EQ(magnifiers, "");
  const std::map<int, afxtest::Place> layout = afxtest::ReadLayout(work_ / "layout.txt");
  ASSERT_EQ(layout.count(150), 1u) << program->Output();
  const afxtest::Place button = layout.at(150);

  x_.Click(window, button.CentreX(), button.CentreY());
  const unsigned long menu = MenuBesides(0);
  ASSERT_NE(menu, 0u) << "the Menu button dropped no menu down; " << program->Output();
  // Eight items of one height (File .. Help) inside a two-pixel border; View is the third.
  const int item = (x_.HeightOf(menu) - 4) / 8;
  ASSERT_GT(item, 0);
  x_.MoveTo(menu, 30, 2 + 2 * item + item / 2);
  const unsigned long view = MenuBesides(menu);
  ASSERT_NE(view, 0u) << "the View item opened no submenu; " << program->Output();
  x_.Click(view, 30, 2 + item + item / 2);
  EXPECT_TRUE(afxtest::WaitUntil(10s, [&] { return x_.Menus().empty(); }));
  EXPECT_LT(ScreenMatches(window, work_ / "two.png", 20s), 0.001) << "see " << work_;
  ASSERT_TRUE(x_.Close(window));
  EXPECT_EQ(program->Wait(30s), 0) << program->Output();
}

}  // namespace
