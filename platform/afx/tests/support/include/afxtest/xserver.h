// Tests of programs on a live X display: an X server of the test's own (Debian's Xvfb, on a free
// display number, stopped with the fixture), programs started in the background against it, and
// a user's hands through xdotool: the pointer, the keyboard, the window manager's close button,
// and screenshots of windows compared with the headless pictures.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace afxtest {

// A program running in the background; killed (with its process group) when still running at
// the end.
class Program {
 public:
  // Runs the shell command with its output to `log`.
  Program(const std::string& command, const std::filesystem::path& log);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  // Waits for the end, at most `timeout`; its exit status (-1 when it did not end in time, 128 +
  // the signal when a signal ended it).
  int Wait(std::chrono::milliseconds timeout);
  bool Running();
  std::string Output() const;

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  std::filesystem::path log_;
};

class XServer {
 public:
  XServer();  // starts the server; Running() tells whether it could
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool Running() const { return pid_ > 0; }
  const std::string& Why() const { return why_; }
  // "DISPLAY=:N PELMO_DISPLAY=x11 ", to put before a command.
  std::string Environment() const;
  // Runs a command (xdotool, import ...) against the server; its exit status.
  int Run(const std::string& command, std::string* output = nullptr) const;
  // The X window whose title is `title`, once it is shown (at most `timeout`); 0 when none came.
  unsigned long WaitForWindow(const std::string& title, std::chrono::milliseconds timeout) const;
  // Whether the window still exists.
  bool HasWindow(unsigned long window) const;
  // The pointer moved to (x, y) of the window, or a click there with the button.
  void MoveTo(unsigned long window, int x, int y) const;
  void Click(unsigned long window, int x, int y, int button = 1) const;
  // Keys (xdotool's names: "Escape", "alt+g", "Tab") and typed text, to the focused window.
  void Key(const std::string& keys) const;
  void Type(const std::string& text) const;
  // A picture of the window's content as the server has it (ImageMagick's import).
  bool Screenshot(unsigned long window, const std::filesystem::path& png) const;
  // The shown X windows of menus (a popup or drop-down menu and its open submenus).
  std::vector<unsigned long> Menus() const;
  // The window's height on the screen (0 when unknown).
  int HeightOf(unsigned long window) const;
  // WM_DELETE_WINDOW, as a window manager sends it when the user closes the window.
  bool Close(unsigned long window) const;
  // Stops the server at once, as a crash would.
  void Kill();

 private:
  enum class Start { Serving, Taken, Missing };
  Start StartOn(int number);

  pid_t pid_ = -1;
  int number_ = -1;
  int lock_ = -1;  // the claim on the display number, held while the server runs
  std::string why_;
};

// The fixture of live tests: its X server; a test skips, saying why, where none can start.
class LiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!x_.Running()) GTEST_SKIP() << "no X server can start here: " << x_.Why();
  }
  XServer x_;
};

// Where the shown controls of a window lie, by control id, as a script's "layout" line wrote
// them: the centre of each in the window's coordinates.
struct Place {
  int x = 0, y = 0, width = 0, height = 0;
  int CentreX() const { return x + width / 2; }
  int CentreY() const { return y + height / 2; }
};
std::map<int, Place> ReadLayout(const std::filesystem::path& file);

// Waits (at most `timeout`, polling) until `done` holds; whether it did.
template <typename Fn>
bool WaitUntil(std::chrono::milliseconds timeout, Fn done) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    struct timespec pause{0, 50 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}

}  // namespace afxtest
