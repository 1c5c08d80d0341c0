// The desktop shared by the programs of one system root. A program that publishes its windows
// (every program started through the class library's WinMain does) writes the class and title
// of its top-level windows to <root>/windows/<process id> whenever its message loop waits and
// they changed; FindWindow looks there for the windows of the other live programs of the root.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

#include "internal.h"
#include "win32/root.h"

namespace fs = std::filesystem;

namespace afx::detail {
namespace {

std::atomic<bool> g_publish{false};

struct Published {
  std::mutex m;
  std::string last;  // what the file holds now
  fs::path file;
  // Handles given out for windows of other programs, by (process, line).
  std::map<std::pair<long, int>, uintptr_t> foreign;
  uintptr_t next = 0x40000002;  // never the value of a window of this process (those are multiples of 4)
};
Published& State() {
  static Published* p = new Published;
  return *p;
}

fs::path Folder() { return win32::SystemRoot() / "windows"; }

void RemoveOwnFile() {
  Published& p = State();
  std::lock_guard<std::mutex> g(p.m);
  if (!p.file.empty()) {
    std::error_code ec;
    fs::remove(p.file, ec);
  }
}

std::string Describe(HWND h) {
  auto w = GetQuiet(h);
  if (!w || w->state != 0 || !w->cls) return std::string();
  std::string line = w->cls->name + '\t' + w->text;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  return line + '\n';
}

bool Alive(long pid) { return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

bool Matches(const std::string& line, LPCSTR className, LPCSTR windowName) {
  size_t tab = line.find('\t');
  if (tab == std::string::npos) return false;
  if (className != nullptr && !EqualNoCase(line.substr(0, tab), className)) return false;
  return windowName == nullptr || line.substr(tab + 1) == windowName;
}

}  // namespace

void PublishWindowsOnIdle() {
  if (!g_publish) return;
  std::string all;
  for (HWND h : TopLevels()) all += Describe(h);
  Published& p = State();
  std::lock_guard<std::mutex> g(p.m);
  if (!p.file.empty() && all == p.last) return;
  std::error_code ec;
  fs::create_directories(Folder(), ec);
  p.file = Folder() / std::to_string(getpid());
  fs::path temp = p.file;
  temp += ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << all;
    if (!out) return;
  }
  fs::rename(temp, p.file, ec);
  if (!ec) p.last = all;
}

HWND FindForeignWindow(LPCSTR className, LPCSTR windowName) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(Folder(), ec)) {
    const std::string name = entry.path().filename().string();
    char* end = nullptr;
    long pid = std::strtol(name.c_str(), &end, 10);
    if (end == name.c_str() || *end != 0 || pid == getpid() || !Alive(pid)) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string line;
    for (int index = 0; std::getline(in, line); ++index) {
      if (!Matches(line, className, windowName)) continue;
      Published& p = State();
      std::lock_guard<std::mutex> g(p.m);
      auto [it, added] = p.foreign.emplace(std::make_pair(pid, index), p.next);
      if (added) p.next += 4;
      return reinterpret_cast<HWND>(it->second);
    }
  }
  return nullptr;
}

bool IsForeignWindow(HWND hwnd) {
  Published& p = State();
  std::lock_guard<std::mutex> g(p.m);
  for (const auto& [key, handle] : p.foreign)
    if (handle == reinterpret_cast<uintptr_t>(hwnd)) return Alive(key.first);
  return false;
}

}  // namespace afx::detail

void afx::PublishWindows(bool publish) {
  static std::once_flag cleanup;
  if (publish) std::call_once(cleanup, [] { std::atexit(&afx::detail::RemoveOwnFile); });
  afx::detail::g_publish = publish;
  if (!publish) afx::detail::RemoveOwnFile();
}
