// The fixture of the window layer's tests: a fresh system root, the virtual clock, and a scripted
// session whose failures become test failures.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx/sim.h"
#include "afx/windows.h"
#include "win32/root.h"
#include "win32/time.h"

namespace afxtest {

struct Recorder;


// A window class whose procedure records the messages it gets, by window, and answers with the
// results the test sets.
struct Recorder {
  struct Entry {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Entry> log;
  std::vector<UINT> only;  // messages to record; empty records all
  bool Wants(UINT m) const {
    if (only.empty()) return true;
    for (UINT o : only)
      if (o == m) return true;
    return false;
  }
  std::vector<UINT> Messages(HWND hwnd = nullptr) const {
    std::vector<UINT> out;
    for (const auto& e : log)
      if (hwnd == nullptr || e.hwnd == hwnd) out.push_back(e.message);
    return out;
  }
  // WM_COMMAND notification codes in order, as (control id, code).
  std::vector<std::pair<int, int>> Commands() const {
    std::vector<std::pair<int, int>> out;
    for (const auto& e : log)
      if (e.message == WM_COMMAND) out.emplace_back(LOWORD(e.wParam), HIWORD(e.wParam));
    return out;
  }
};

class UiTest : public ::testing::Test {
 protected:
  win32::ScopedSystemRoot root_;
  win32::ScopedVirtualClock clock_;
  Recorder rec;  // outlives the windows, which the session destroys at the end
  afx::sim::Session session_{[](const std::string& what) { ADD_FAILURE() << what; }};
};

// Registers "AfxTestWindow": a plain window that records into the recorder passed as the create
// parameter.
const char* RecordingClass();

}  // namespace afxtest
