// The X server of live tests, background programs, and xdotool as the user's hands.
#include "afxtest/xserver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "testsupport/tools.h"

namespace fs = std::filesystem;
using pelmo::test::ShellQuote;

namespace afxtest {

namespace {

// Waits for the process at most `timeout`; its raw status, or false when it did not end.
bool Reap(pid_t pid, std::chrono::milliseconds timeout, int* raw) {
  return WaitUntil(timeout, [&] { return waitpid(pid, raw, WNOHANG) == pid; });
}

int ExitStatus(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

// Ends a process (and its group) that may still run: politely, then for good.
void Stop(pid_t pid, bool group) {
  int raw = 0;
  if (waitpid(pid, &raw, WNOHANG) == pid) return;
  kill(group ? -pid : pid, SIGTERM);
  if (Reap(pid, std::chrono::milliseconds(3000), &raw)) return;
  kill(group ? -pid : pid, SIGKILL);
  Reap(pid, std::chrono::milliseconds(3000), &raw);
}

}  // namespace

Program::Program(const std::string& command, const fs::path& log) : log_(log) {
  pid_ = fork();
  if (pid_ == 0) {
    setpgid(0, 0);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
      close(out);
    }
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
}

Program::~Program() {
  if (pid_ > 0 && status_ < 0) Stop(pid_, true);
}

int Program::Wait(std::chrono::milliseconds timeout) {
  if (status_ >= 0 || pid_ <= 0) return status_;
  int raw = 0;
  if (!Reap(pid_, timeout, &raw)) return -1;
  status_ = ExitStatus(raw);
  return status_;
}

bool Program::Running() { return Wait(std::chrono::milliseconds(0)) < 0 && pid_ > 0; }

std::string Program::Output() const {
  std::ifstream in(log_, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The display numbers the live tests' servers take. Each number is claimed with a lock of our own,
// held until the server on it has ended: Xvfb's own choice of a free number could give a new server
// the number of one still going down in another test process, whose exit then removes the new
// server's socket, and the program under test finds no display.
constexpr int kFirstDisplay = 40;
constexpr int kLastDisplay = 199;

XServer::XServer() {
  for (int n = kFirstDisplay; n <= kLastDisplay; ++n) {
    const std::string lockPath = "/tmp/pelmo-xserver-" + std::to_string(n) + ".lock";
    const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (lock < 0) continue;
    if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
      close(lock);
      continue;
    }
    const Start started = StartOn(n);
    if (started == Start::Serving) {
      lock_ = lock;
      return;
    }
    close(lock);
    if (started == Start::Missing) return;
  }
  if (why_.empty()) why_ = "no display number is free";
}

// Xvfb on display n; it writes the number to the pipe once it serves, and ends at once when the
// display is taken by a server that is not ours.
XServer::Start XServer::StartOn(int n) {
  int fds[2];
  if (pipe(fds) != 0) {
    why_ = "no pipe";
    return Start::Missing;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
    }
    const std::string display = ":" + std::to_string(n), fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
           "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    why_ = "cannot start a process";
    return Start::Missing;
  }
  std::string number;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[16];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    int raw = 0;
    const bool ended = Reap(pid, std::chrono::milliseconds(500), &raw);
    if (!ended) Stop(pid, false);
    if (ended && ExitStatus(raw) == 127) {
      why_ = "Xvfb (Debian's xvfb) did not start";
      return Start::Missing;
    }
    return Start::Taken;
  }
  pid_ = pid;
  number_ = std::atoi(number.c_str());
  return Start::Serving;
}

XServer::~XServer() { Kill(); }

void XServer::Kill() {
  if (pid_ > 0) Stop(pid_, false);
  pid_ = -1;
  // The number is free again only now that its server has ended.
  if (lock_ >= 0) close(lock_);
  lock_ = -1;
}

std::string XServer::Environment() const { return "DISPLAY=:" + std::to_string(number_) + " PELMO_DISPLAY=x11 "; }

int XServer::Run(const std::string& command, std::string* output) const {
  // The tools never wait for ever: each run is bounded.
  const auto run = pelmo::test::RunCommand("DISPLAY=:" + std::to_string(number_) + " timeout 20 " + command + " 2>&1");
  if (output != nullptr) *output = run.output;
  return run.status;
}

unsigned long XServer::WaitForWindow(const std::string& title, std::chrono::milliseconds timeout) const {
  unsigned long id = 0;
  WaitUntil(timeout, [&] {
    std::string out;
    if (Run("xdotool search --onlyvisible --name " + ShellQuote("^" + title + "$"), &out) != 0) return false;
    id = std::strtoul(out.c_str(), nullptr, 10);
    return id != 0;
  });
  return id;
}

bool XServer::HasWindow(unsigned long window) const {
  return Run("xwininfo -id " + std::to_string(window) + " >/dev/null") == 0;
}

// (Without --sync, which waits for ever for a pointer already there: the tool's motion is done on
// the server before it exits, so a click that follows comes after it.)
void XServer::MoveTo(unsigned long window, int x, int y) const {
  Run("xdotool mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " + std::to_string(y));
}

void XServer::Click(unsigned long window, int x, int y, int button) const {
  MoveTo(window, x, y);
  Run("xdotool click " + std::to_string(button));
}

void XServer::Key(const std::string& keys) const { Run("xdotool key --delay 30 " + keys); }

void XServer::Type(const std::string& text) const { Run("xdotool type --delay 30 " + ShellQuote(text)); }

bool XServer::Screenshot(unsigned long window, const fs::path& png) const {
  return Run("import -window " + std::to_string(window) + " " + ShellQuote("png:" + png.string())) == 0;
}

bool XServer::Close(unsigned long window) const {
  const std::string name = ":" + std::to_string(number_);
  xcb_connection_t* c = xcb_connect(name.c_str(), nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return false;
  }
  auto atom = [&](const char* n) {
    xcb_atom_t a = XCB_NONE;
    if (auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(n)), n), nullptr)) {
      a = reply->atom;
      std::free(reply);
    }
    return a;
  };
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = static_cast<xcb_window_t>(window);
  event.type = atom("WM_PROTOCOLS");
  event.data.data32[0] = atom("WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  const bool ok = xcb_request_check(c, xcb_send_event_checked(c, 0, static_cast<xcb_window_t>(window),
                                                                XCB_EVENT_MASK_NO_EVENT,
                                                                reinterpret_cast<const char*>(&event))) == nullptr;
  xcb_disconnect(c);
  return ok;
}

std::vector<unsigned long> XServer::Menus() const {
  std::vector<unsigned long> menus;
  std::string out;
  if (Run("xdotool search --onlyvisible --class '^#32768$'", &out) != 0) return menus;
  std::istringstream lines(out);
  for (unsigned long id = 0; lines >> id;) menus.push_back(id);
  return menus;
}

int XServer::HeightOf(unsigned long window) const {
  std::string out;
  if (Run("xdotool getwindowgeometry --shell " + std::to_string(window), &out) != 0) return 0;
  const size_t at = out.find("HEIGHT=");
  return at == std::string::npos ? 0 : std::atoi(out.c_str() + at + 7);
}

std::map<int, Place> ReadLayout(const fs::path& file) {
  std::map<int, Place> places;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    // The id first, the four numbers last: a class name may hold spaces ("Orvit Button").
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string word; words >> word;) fields.push_back(word);
    if (fields.size() < 6) continue;
    const size_t n = fields.size();
    Place p;
    int id = 0;
    try {
      id = std::stoi(fields[0]);
      p = Place{std::stoi(fields[n - 4]), std::stoi(fields[n - 3]), std::stoi(fields[n - 2]), std::stoi(fields[n - 1])};
    } catch (const std::exception&) {
      continue;
    }
    places.emplace(id, p);
  }
  return places;
}

}  // namespace afxtest
