// The calibration tool on a live X display, used as a person uses it: its main dialog on the
// screen shows exactly the headless picture of the same state; the mouse checks a box and
// presses Apply; the keyboard picks a radio button by its mnemonic and reaches Set Mode with Tab;
// the window manager's close button ends the program; an X server that goes away ends it too.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "afx/render.h"
#include "afxtest/xserver.h"
#include "UtilitySettings.h"
#include "testsupport/tools.h"
#include "vanticDlg.h"
#include "win32/root.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using pelmo::test::ShellQuote;

constexpr const char* kTitle = "Orvit QLT Utility";

class LiveMalvik : public afxtest::LiveTest {
 protected:
  void SetUp() override {
    afxtest::LiveTest::SetUp();
    if (IsSkipped()) return;
    work = root_.path() / "work";
    fs::create_directories(work);
    ASSERT_EQ(pelmo::test::RunCommand("PELMO_SYSTEM_ROOT=" + ShellQuote(root_.path().string()) + " " +
                                      ShellQuote(DEVSETUP_PATH) + " >/dev/null")
                  .status,
              0);
  }
  // The program on the test's X server, with the script when one is given.
  std::unique_ptr<afxtest::Program> Start(const std::string& script = {}) {
    std::string env = x_.Environment() + "PELMO_SYSTEM_ROOT=" + ShellQuote(root_.path().string()) + " ";
    if (!script.empty()) {
      std::ofstream(work / "script.txt") << script;
      env += "PELMO_UI_SCRIPT=script.txt ";
    }
    return std::make_unique<afxtest::Program>("cd " + ShellQuote(work.string()) + " && exec env " + env +
                                                  ShellQuote(MALVIK_PATH),
                                              work / "output.txt");
  }
  // What the tool wrote to its log so far.
  std::string Log() const {
    CUtilitySettings settings(CvanticDlg::kLogFileName);  // names the log of this root
    std::ifstream in(win32::MapPath(settings.GetLogFilePath()), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The share of pixels of the window's screenshot that differ from the picture (1 without one).
  double Difference(unsigned long window, const fs::path& picture) const {
    const fs::path shot = work / "screen.png";
    if (!x_.Screenshot(window, shot)) return 1.0;
    HBITMAP a = afx::LoadPng(shot.string()), b = afx::LoadPng(picture.string());
    const double d = afx::PictureDifference(a, b, 0);
    if (a != nullptr) DeleteObject(a);
    if (b != nullptr) DeleteObject(b);
    return d;
  }

  win32::ScopedSystemRoot root_;
  fs::path work;
};

TEST_F(LiveMalvik, TheScreenShowsThePictureAndTheUserWorksTheDialog) {
  // The script takes the headless picture and the controls' places, then lets the user work.
  auto program = Start("render headless.png\nlayout layout.txt\nwait 60000\n");
  const unsigned long window = x_.WaitForWindow(kTitle, 20s);
  ASSERT_NE(window, 0u) << program->Output();
  ASSERT_TRUE(afxtest::WaitUntil(10s, [&] { return fs::exists(work / "layout.txt"); })) << program->Output();

  // Pixel for pixel, once the screen has caught up.
  double difference = 1.0;
  afxtest::WaitUntil(10s, [&] { return (difference = Difference(window, work / "headless.png")) == 0.0; });
  EXPECT_EQ(difference, 0.0);

  const auto places = afxtest::ReadLayout(work / "layout.txt");
  ASSERT_TRUE(places.count(IDC_CALIBRATE) && places.count(IDC_APPLY));
  // The keyboard: Alt+G picks Generate Test Pattern, Tab goes to the sources and on to Set Mode,
  // Enter presses it.
  x_.MoveTo(window, 5, 5);
  x_.Key("alt+g");
  x_.Key("Tab Tab Return");

  // Then the mouse: Calibrate Scanner checked, Apply pressed; the results come in a message box
  // (the player answers it).
  x_.Click(window, places.at(IDC_CALIBRATE).CentreX(), places.at(IDC_CALIBRATE).CentreY());
  x_.Click(window, places.at(IDC_APPLY).CentreX(), places.at(IDC_APPLY).CentreY());
  EXPECT_TRUE(afxtest::WaitUntil(20s, [&] {
    return program->Output().find("message: Calibration Results:") != std::string::npos;
  })) << program->Output();

  // The window manager's close button; the tool writes its log as it ends.
  ASSERT_TRUE(x_.Close(window));
  EXPECT_EQ(program->Wait(20s), 0) << program->Output();
  const std::string log = Log();
  EXPECT_NE(log.find("Starting calibration procedure."), std::string::npos) << log;
  EXPECT_NE(log.find("Diagnostic Mode set.  Next image scanned will be a test image."), std::string::npos) << log;
}

TEST_F(LiveMalvik, TheProgramEndsWhenTheXServerGoes) {
  auto program = Start();
  ASSERT_NE(x_.WaitForWindow(kTitle, 20s), 0u) << program->Output();
  x_.Kill();
  EXPECT_EQ(program->Wait(10s), 1) << program->Output();
  EXPECT_NE(program->Output().find("malvik: the connection to the X display was lost; the program ends"),
            std::string::npos)
      << program->Output();
}

}  // namespace
