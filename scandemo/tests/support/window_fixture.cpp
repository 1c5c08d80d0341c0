#include "window_fixture.h"

#include "WynMessages.h"
#include "ZYXSettings.h"

namespace scandemo::test {

namespace {

LRESULT ViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE)
    SetWindowLongPtrA(hwnd, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
  auto* log = reinterpret_cast<ViewLog*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (log == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  log->messages.push_back(MSG{hwnd, message, wParam, lParam, 0, {0, 0}});
  if (message == WM_COMMAND && log->broadcast) {
    for (HWND child = GetWindow(hwnd, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
      SendMessageA(child, WM_WYN_SETTING, LOWORD(wParam), 0);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

std::vector<MSG> ViewLog::Only(std::initializer_list<UINT> kinds) const {
  std::vector<MSG> out;
  for (const MSG& m : messages)
    for (UINT k : kinds)
      if (m.message == k) out.push_back(m);
  return out;
}

std::vector<UINT> ViewLog::Commands() const {
  std::vector<UINT> out;
  for (const MSG& m : Only({WM_COMMAND})) out.push_back(LOWORD(m.wParam));
  return out;
}

void WindowTest::SetUp() {
  ScanDemoTest::SetUp();
  ASSERT_TRUE(lng_.Create(owner_, "English", 0x10000));
  font_ = CreateFontFromSettings("Screen", "Font", kDefaultProgramFont, "C:\\none.ini");
  WNDCLASSA wc{};
  wc.lpfnWndProc = ViewProc;
  wc.lpszClassName = "ScanDemoTestView";
  wc.hbrBackground = GetSysColorBrush(COLOR_APPWORKSPACE);
  RegisterClassA(&wc);
  view_ = CreateWindowExA(0, "ScanDemoTestView", "View", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 700, 300, nullptr,
                          nullptr, nullptr, &log_);
}

void WindowTest::TearDown() {
  DestroyWindow(view_);
  DeleteObject(font_);
  ScanDemoTest::TearDown();
}

const char* WindowTest::ChildClass() {
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "ScanDemoTestChild";
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  RegisterClassA(&wc);
  return "ScanDemoTestChild";
}

RECT WindowTest::RectInParent(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace scandemo::test
