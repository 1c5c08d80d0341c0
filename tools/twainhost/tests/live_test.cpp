// quenta's settings dialog on a live X display through `twainhost --ui`, used as a person uses it:
// the Color Mode list opened with the mouse and "Color" picked, 300 typed into the resolution,
// Scan pressed with the mouse, and the page comes at 300 dpi in colour; Escape on the dialog is
// the source's close request.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "TwainHost.h"
#include "afxtest/xserver.h"
#include "testsupport/tools.h"
#include "win32/root.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using pelmo::test::ShellQuote;

constexpr const char* kTitle = "PELMO Plexaris Scanner Settings";
// The frame page's controls.
constexpr int kResolution = 1055, kColorMode = 1007, kScan = 1;

class LiveDialog : public afxtest::LiveTest {
 protected:
  // twainhost with the arguments on the test's X server; the script only notes where the
  // controls are and then lets the user work.
  std::unique_ptr<afxtest::Program> Start(const std::string& args) {
    std::ofstream(root_.path() / "script.txt") << "layout " << (root_.path() / "layout.txt").string()
                                               << "\nwait 60000\n";
    const std::string env = x_.Environment() + "PELMO_SYSTEM_ROOT=" + ShellQuote((root_.path() / "root").string()) +
                            " PELMO_UI_SCRIPT=" + ShellQuote((root_.path() / "script.txt").string()) + " ";
    return std::make_unique<afxtest::Program>("exec env " + env + TWAINHOST_PATH " " + args + " --out " +
                                                  ShellQuote(out_.string()),
                                              root_.path() / "output.txt");
  }
  // The dialog's X window, once its controls' places are known.
  unsigned long Dialog(afxtest::Program& program) {
    const unsigned long window = x_.WaitForWindow(kTitle, 30s);
    EXPECT_NE(window, 0u) << program.Output();
    EXPECT_TRUE(afxtest::WaitUntil(10s, [&] { return fs::exists(root_.path() / "layout.txt"); }))
        << program.Output();
    places_ = afxtest::ReadLayout(root_.path() / "layout.txt");
    return window;
  }
  void Click(unsigned long window, int id) {
    ASSERT_TRUE(places_.count(id)) << "no control " << id;
    x_.Click(window, places_.at(id).CentreX(), places_.at(id).CentreY());
  }

  win32::ScopedSystemRoot root_;
  fs::path out_ = root_.path() / "scans";
  std::map<int, afxtest::Place> places_;
};

TEST_F(LiveDialog, TheUserChoosesColourAt300DotsPerInchAndScans) {
  auto program = Start("--ui --xfer file --format tiff --sheets 1");
  const unsigned long window = Dialog(*program);
  ASSERT_NE(window, 0u);
  // The list opens under the mouse, as a window of its own; "c" picks its first item with that
  // letter, Enter closes it.
  Click(window, kColorMode);
  auto listShown = [&] { return x_.Run("xdotool search --onlyvisible --class '^ComboLBox$' >/dev/null") == 0; };
  EXPECT_TRUE(afxtest::WaitUntil(10s, listShown));
  x_.Key("c Return");
  EXPECT_TRUE(afxtest::WaitUntil(10s, [&] { return !listShown(); }));
  Click(window, kResolution);
  x_.Type("300");
  x_.Key("Return");
  Click(window, kScan);
  ASSERT_EQ(program->Wait(60s), twainhost::kExitOk) << program->Output();
  EXPECT_NE(program->Output().find("1 page, "), std::string::npos) << program->Output();
  const std::string report = pelmo::test::RunCommand("tiffinfo " + ShellQuote((out_ / "page-001.tif").string())).output;
  EXPECT_NE(report.find("Resolution: 300, 300 pixels/inch"), std::string::npos) << report;
  EXPECT_NE(report.find("Samples/Pixel: 3"), std::string::npos) << report;
}

TEST_F(LiveDialog, EscapeIsTheSourcesCloseRequest) {
  auto program = Start("--ui --sheets 1");
  const unsigned long window = Dialog(*program);
  ASSERT_NE(window, 0u);
  x_.MoveTo(window, 5, 5);
  x_.Key("Escape");
  EXPECT_EQ(program->Wait(30s), twainhost::kExitCancelled) << program->Output();
  EXPECT_NE(program->Output().find("twainhost: cancelled in the source's dialog"), std::string::npos)
      << program->Output();
  EXPECT_FALSE(fs::exists(out_ / "page-001.tif"));
}

}  // namespace
