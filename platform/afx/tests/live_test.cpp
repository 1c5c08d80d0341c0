// The window layer on a live X display, through a small program of its own (tests/live/probe.cpp)
// on the test's X server: moves and sizes made on the server come back as WM_MOVE and WM_SIZE, a
// double click and the wheel arrive as such, and a popup menu and its submenu are worked with the
// mouse and the keyboard.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "afxtest/xserver.h"
#include "testsupport/tools.h"
#include "win32/root.h"

namespace {

using namespace std::chrono_literals;
using pelmo::test::ShellQuote;

class LiveWindow : public afxtest::LiveTest {
 protected:
  void SetUp() override {
    afxtest::LiveTest::SetUp();
    if (IsSkipped()) return;
    probe_ = std::make_unique<afxtest::Program>(
        "exec env " + x_.Environment() + "PELMO_SYSTEM_ROOT=" + ShellQuote(root_.path().string()) + " " +
            AFX_LIVE_PROBE,
        root_.path() / "output.txt");
    window_ = x_.WaitForWindow("Live Probe", 20s);
    ASSERT_NE(window_, 0u) << probe_->Output();
  }
  // Whether the probe wrote the line (at most a few seconds after now).
  bool Said(const std::string& line) {
    return afxtest::WaitUntil(10s, [&] { return probe_->Output().find(line + "\n") != std::string::npos; });
  }
  // The shown X windows of menus (a popup menu and its open submenus).
  std::vector<unsigned long> Menus() { return x_.Menus(); }
  // The popup menu's X window, once it is shown.
  unsigned long Menu() {
    unsigned long menu = 0;
    afxtest::WaitUntil(10s, [&] {
      const std::vector<unsigned long> menus = Menus();
      menu = menus.empty() ? 0 : menus.front();
      return menu != 0;
    });
    return menu;
  }
  // The menu window shown beside `menu` (its open submenu), once there is one.
  unsigned long Submenu(unsigned long menu) {
    unsigned long sub = 0;
    afxtest::WaitUntil(10s, [&] {
      for (unsigned long id : Menus())
        if (id != menu) sub = id;
      return sub != 0;
    });
    return sub;
  }
  // How many menu windows are shown, once it is `count` (at most a few seconds).
  bool MenusShown(size_t count) {
    return afxtest::WaitUntil(10s, [&] { return Menus().size() == count; });
  }

  win32::ScopedSystemRoot root_;
  std::unique_ptr<afxtest::Program> probe_;
  unsigned long window_ = 0;
};

TEST_F(LiveWindow, MovesSizesClicksAndTheWheelReachTheWindow) {
  // The frame is 4 pixels wide with a caption that ends 27 pixels down: the client area moves and
  // sizes with the window.
  x_.Run("xdotool windowmove " + std::to_string(window_) + " 200 150");
  EXPECT_TRUE(Said("move 204 177")) << probe_->Output();
  x_.Run("xdotool windowsize " + std::to_string(window_) + " 400 300");
  EXPECT_TRUE(Said("size 392 269")) << probe_->Output();
  x_.MoveTo(window_, 60, 60);
  x_.Run("xdotool click --repeat 2 --delay 80 1");
  EXPECT_TRUE(Said("double click 56 33")) << probe_->Output();
  x_.Run("xdotool click 5");
  EXPECT_TRUE(Said("wheel -120")) << probe_->Output();
  ASSERT_TRUE(x_.Close(window_));
  EXPECT_TRUE(Said("close"));
  EXPECT_EQ(probe_->Wait(20s), 0) << probe_->Output();
}

TEST_F(LiveWindow, APopupMenuIsWorkedWithTheMouseAndTheKeyboard) {
  // A right click shows the menu where the pointer is; a click on its second item chooses it.
  x_.Click(window_, 60, 60, 3);
  unsigned long menu = Menu();
  ASSERT_NE(menu, 0u) << probe_->Output();
  x_.Click(menu, 30, 2 + 19 + 9);
  EXPECT_TRUE(Said("command 102")) << probe_->Output();
  EXPECT_TRUE(afxtest::WaitUntil(10s, [&] { return !x_.HasWindow(menu); }));
  // Escape closes it without a command; a mnemonic letter chooses.
  x_.Click(window_, 60, 60, 3);
  ASSERT_NE(menu = Menu(), 0u);
  x_.Key("Escape");
  EXPECT_TRUE(afxtest::WaitUntil(10s, [&] { return !x_.HasWindow(menu); }));
  x_.Click(window_, 60, 60, 3);
  ASSERT_NE(Menu(), 0u);
  x_.Key("x");
  EXPECT_TRUE(Said("command 103")) << probe_->Output();
  EXPECT_EQ(probe_->Wait(20s), 0) << probe_->Output();
  EXPECT_EQ(probe_->Output().find("command 101"), std::string::npos) << probe_->Output();
}

// The menu's third item opens a submenu: as a window of its own beside the item when the pointer
// rests on it, prepared by its owner first; a click on its second item sends that command. By the
// keyboard its mnemonic, Right and Enter open it, Escape and Left close only it, and Enter on its
// highlighted first item chooses.
TEST_F(LiveWindow, ASubmenuOpensAsAWindowOfItsOwn) {
  constexpr int kRecentY = 2 + 2 * 19 + 9;
  x_.Click(window_, 60, 60, 3);
  const unsigned long menu = Menu();
  ASSERT_NE(menu, 0u) << probe_->Output();
  x_.MoveTo(menu, 30, kRecentY);
  const unsigned long sub = Submenu(menu);
  ASSERT_NE(sub, 0u) << probe_->Output();
  EXPECT_TRUE(Said("init popup 2")) << probe_->Output();
  // Back on an item without a submenu, the submenu closes; on the popup item again it opens.
  x_.MoveTo(menu, 30, 2 + 9);
  EXPECT_TRUE(MenusShown(1));
  x_.MoveTo(menu, 30, kRecentY);
  const unsigned long again = Submenu(menu);
  ASSERT_NE(again, 0u);
  x_.Click(again, 30, 2 + 19 + 9);
  EXPECT_TRUE(Said("command 105")) << probe_->Output();
  EXPECT_TRUE(MenusShown(0));

  x_.Click(window_, 60, 60, 3);
  ASSERT_NE(Menu(), 0u);
  x_.Key("r");
  EXPECT_TRUE(MenusShown(2));
  x_.Key("Escape");
  EXPECT_TRUE(MenusShown(1));
  x_.Key("Right");
  EXPECT_TRUE(MenusShown(2));
  x_.Key("Left");
  EXPECT_TRUE(MenusShown(1));
  x_.Key("Return");
  EXPECT_TRUE(MenusShown(2));
  x_.Key("Return");
  EXPECT_TRUE(Said("command 104")) << probe_->Output();
  EXPECT_TRUE(MenusShown(0));
  EXPECT_EQ(probe_->Output().find("command 101"), std::string::npos) << probe_->Output();
  ASSERT_TRUE(x_.Close(window_));
  EXPECT_EQ(probe_->Wait(20s), 0) << probe_->Output();
}

// A frame's menu bar drops its menus down under the bar item: by a click on the item, and by Alt
// and the item's mnemonic; Right moves to the next bar item's menu, Escape closes, a mnemonic in
// the drop-down opens a submenu or chooses; a bar item without a menu sends its command at once.
TEST_F(LiveWindow, AMenuBarDropsDownByTheMouseAndByAlt) {
  x_.MoveTo(window_, 60, 60);
  x_.Key("F2");
  const unsigned long frame = x_.WaitForWindow("Probe Bar", 10s);
  ASSERT_NE(frame, 0u) << probe_->Output();
  // The bar lies under the 27 pixels of frame and caption, its first item from the frame's edge.
  x_.Click(frame, 14, 32);
  unsigned long menu = Menu();
  ASSERT_NE(menu, 0u) << probe_->Output();
  x_.Click(menu, 30, 2 + 9);
  EXPECT_TRUE(Said("command 101")) << probe_->Output();
  EXPECT_TRUE(MenusShown(0));

  x_.MoveTo(frame, 150, 120);
  x_.Key("alt+f");
  ASSERT_NE(menu = Menu(), 0u) << probe_->Output();
  x_.Key("Right");
  EXPECT_TRUE(afxtest::WaitUntil(10s, [&] {
    const std::vector<unsigned long> menus = Menus();
    return menus.size() == 1 && menus.front() != menu;
  }));
  x_.Key("Down");
  x_.Key("Return");
  EXPECT_TRUE(Said("command 106")) << probe_->Output();
  EXPECT_TRUE(MenusShown(0));
  x_.Key("alt+f");
  ASSERT_NE(Menu(), 0u);
  x_.Key("Escape");
  EXPECT_TRUE(MenusShown(0));
  x_.Key("alt+f");
  ASSERT_NE(Menu(), 0u);
  x_.Key("r");
  EXPECT_TRUE(MenusShown(2));
  x_.Key("c");
  EXPECT_TRUE(Said("command 105")) << probe_->Output();
  EXPECT_TRUE(MenusShown(0));
  x_.Key("alt+h");
  EXPECT_TRUE(Said("command 107")) << probe_->Output();
  ASSERT_TRUE(x_.Close(frame));
  ASSERT_TRUE(x_.Close(window_));
  EXPECT_EQ(probe_->Wait(20s), 0) << probe_->Output();
}

// A tool tip is a window of the desktop of its own: shown by the pointer once it rests on the tool,
// below it, with the tool's text, and gone when the pointer leaves the tool.
TEST_F(LiveWindow, AToolTipShowsAsAWindowOfItsOwn) {
  auto tips = [&] {
    std::string out;
    x_.Run("xdotool search --onlyvisible --class '^tooltips_class32$'", &out);
    return std::strtoul(out.c_str(), nullptr, 10);
  };
  EXPECT_EQ(tips(), 0u);
  x_.MoveTo(window_, 230, 150);
  unsigned long tip = 0;
  ASSERT_TRUE(afxtest::WaitUntil(10s, [&] { return (tip = tips()) != 0; })) << probe_->Output();
  // The tip lies below the pointer, and shows its text: a screenshot has a few dark text pixels on
  // the tip's light background.
  std::string where;
  x_.Run("xdotool getwindowgeometry --shell " + std::to_string(tip), &where);
  std::string pointer;
  x_.Run("xdotool getmouselocation --shell", &pointer);
  auto value = [](const std::string& text, const std::string& key) {
    const size_t at = text.find(key + "=");
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + key.size() + 1);
  };
  EXPECT_GT(value(where, "Y"), value(pointer, "Y")) << where << pointer;
  EXPECT_GT(value(where, "WIDTH"), 40) << where;
  const std::string png = (root_.path() / "tip.png").string();
  ASSERT_TRUE(x_.Screenshot(tip, png));
  const std::string dark = pelmo::test::RunCommand("convert " + ShellQuote(png) +
                                                   " -colorspace gray -threshold 40% -format '%[fx:1-mean]' info:")
                               .output;
  EXPECT_GT(std::atof(dark.c_str()), 0.02) << dark;
  EXPECT_LT(std::atof(dark.c_str()), 0.5) << dark;  // not a window left black
  x_.MoveTo(window_, 60, 40);
  EXPECT_TRUE(afxtest::WaitUntil(10s, [&] { return tips() == 0; }));
  ASSERT_TRUE(x_.Close(window_));
  EXPECT_EQ(probe_->Wait(20s), 0) << probe_->Output();
}

// The clipboard is the desktop's: another program (xclip) reads what the probe copied, text as
// UTF-8 and a picture as a BMP file, and the probe pastes what xclip copied.
TEST_F(LiveWindow, TheClipboardIsSharedWithTheDesktop) {
  const std::string w = std::to_string(window_);
  x_.MoveTo(window_, 60, 60);
  x_.Key("ctrl+c");
  ASSERT_TRUE(Said("copied")) << probe_->Output();
  std::string text;
  EXPECT_EQ(x_.Run("xclip -selection clipboard -o", &text), 0) << text;
  EXPECT_EQ(text, "Probe \u00C4pfel");
  std::string targets;
  x_.Run("xclip -selection clipboard -o -t TARGETS", &targets);
  EXPECT_EQ(targets.find("image/bmp"), std::string::npos) << targets;

  x_.Key("ctrl+b");
  EXPECT_TRUE(afxtest::WaitUntil(10s, [&] {
    return probe_->Output().find("copied\ncopied\n") != std::string::npos;
  })) << probe_->Output();
  const std::string bmp = (root_.path() / "clip.bmp").string();
  EXPECT_EQ(x_.Run("xclip -selection clipboard -o -t image/bmp > " + ShellQuote(bmp)), 0);
  const std::string pixel = pelmo::test::RunCommand("convert " + ShellQuote(bmp) + " -format '%w %h %[pixel:p{1,1}]' info:").output;
  EXPECT_EQ(pixel, "2 2 srgb(255,0,0)") << pixel;

  // xclip keeps serving what it copied in the background (with its output closed) until another
  // program copies, or the server ends.
  x_.Run("sh -c 'printf \"from the desktop\" | xclip -selection clipboard -i >/dev/null 2>&1'");
  x_.Key("ctrl+v");
  EXPECT_TRUE(Said("paste from the desktop")) << probe_->Output();
  ASSERT_TRUE(x_.Close(window_));
  EXPECT_EQ(probe_->Wait(20s), 0) << probe_->Output();
}

}  // namespace
