// The fixture of the tests of the program's own windows: the language manager in English, the
// program's default font, and a top-level "view" that records what its children tell it and, as
// the program's view does, broadcasts every command it gets to its children as WM_WYN_SETTING.
#pragma once

#include <string>
#include <vector>

#include "WynLng.h"
#include "scandemo_fixture.h"

namespace scandemo::test {

struct ViewLog {
  std::vector<MSG> messages;
  bool broadcast = true;  // WM_COMMAND goes back to the children as WM_WYN_SETTING (id, 0)
  // Only the given messages, in order.
  std::vector<MSG> Only(std::initializer_list<UINT> kinds) const;
  std::vector<UINT> Commands() const;
};

class WindowTest : public ScanDemoTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A plain child window class (the default procedure, double clicks) for the tests' windows.
  static const char* ChildClass();
  // The window's rectangle in its parent's client coordinates.
  static RECT RectInParent(HWND window);
  // Handles everything waiting in the queue.
  static void Pump() { afx::sim::Pump(); }

  CWynLng lng_;
  HFONT font_ = nullptr;
  ViewLog log_;
  HWND view_ = nullptr;
};

}  // namespace scandemo::test
