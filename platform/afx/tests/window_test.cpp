// The window manager: creation and destruction, relations, visibility, enabled state, focus,
// activation, geometry, classes, timers and capture.
#include <algorithm>
#include <string>
#include <vector>

#include "afxtest/fixture.h"

namespace afxtest {
namespace {

using Window = UiTest;

HWND MakeTop(Recorder* r, DWORD style = WS_OVERLAPPEDWINDOW, HWND owner = nullptr) {
  return CreateWindowExA(0, RecordingClass(), "top", style, 10, 20, 300, 200, owner, nullptr, nullptr, r);
}

HWND MakeChild(Recorder* r, HWND parent, int id, DWORD style = WS_VISIBLE) {
  return CreateWindowExA(0, RecordingClass(), "child", WS_CHILD | style, 5, 6, 50, 40, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, r);
}

TEST_F(Window, CreationSendsMessagesInOrder) {
  Recorder& r = rec;
  r.only = {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_PARENTNOTIFY};
  HWND top = MakeTop(&r);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(r.Messages(top), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
  r.log.clear();
  HWND child = MakeChild(&r, top, 7);
  EXPECT_EQ(r.Messages(child), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
  EXPECT_EQ(r.Messages(top), (std::vector<UINT>{WM_PARENTNOTIFY}));
  EXPECT_EQ(LOWORD(r.log[5].wParam), WM_CREATE);
  EXPECT_EQ(GetDlgCtrlID(child), 7);
  EXPECT_EQ(GetDlgItem(top, 7), child);
  EXPECT_EQ(GetParent(child), top);
  char text[16];
  EXPECT_EQ(GetWindowTextA(child, text, sizeof text), 5);
  EXPECT_STREQ(text, "child");
}

TEST_F(Window, CreationFailsCleanly) {
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
  EXPECT_EQ(CreateWindowExA(0, RecordingClass(), "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));

  // A WM_CREATE that answers -1 destroys the window again.
  WNDCLASSA wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    return m == WM_CREATE ? -1 : DefWindowProcA(h, m, w, l);
  };
  wc.lpszClassName = "Refuses";
  ASSERT_NE(RegisterClassA(&wc), 0);
  EXPECT_EQ(CreateWindowExA(0, "Refuses", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_TRUE(afx::sim::TopLevelWindows().empty());
}

TEST_F(Window, RegisteringAClassAgainSucceeds) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "Twice";
  ATOM first = RegisterClassA(&wc);
  ASSERT_NE(first, 0);
  EXPECT_EQ(RegisterClassA(&wc), first);
  WNDCLASSA info{};
  EXPECT_TRUE(GetClassInfoA(nullptr, "twice", &info));  // names ignore case
  HWND h = CreateWindowExA(0, "Twice", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(UnregisterClassA("Twice", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
  DestroyWindow(h);
  EXPECT_TRUE(UnregisterClassA("Twice", nullptr));
}

TEST_F(Window, DestructionOrderIsParentFirstThenChildrenAndNcDestroyChildrenFirst) {
  Recorder& r = rec;
  r.only = {WM_DESTROY, WM_NCDESTROY};
  HWND top = MakeTop(&r);
  HWND a = MakeChild(&r, top, 1);
  HWND a1 = MakeChild(&r, a, 11);
  HWND b = MakeChild(&r, top, 2);
  ASSERT_TRUE(DestroyWindow(top));
  std::vector<std::pair<HWND, UINT>> got;
  for (auto& e : r.log) got.emplace_back(e.hwnd, e.message);
  std::vector<std::pair<HWND, UINT>> want = {{top, WM_DESTROY},  {a, WM_DESTROY},  {a1, WM_DESTROY},
                                             {a1, WM_NCDESTROY}, {a, WM_NCDESTROY}, {b, WM_DESTROY},
                                             {b, WM_NCDESTROY},  {top, WM_NCDESTROY}};
  EXPECT_EQ(got, want);
  EXPECT_FALSE(IsWindow(top));
  EXPECT_FALSE(IsWindow(a1));
  EXPECT_FALSE(DestroyWindow(top));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Window, OwnedWindowsGoBeforeTheirOwner) {
  Recorder& r = rec;
  r.only = {WM_DESTROY};
  HWND owner = MakeTop(&r);
  HWND owned = MakeTop(&r, WS_POPUP, owner);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
  EXPECT_EQ(GetParent(owned), owner);  // a popup's parent is its owner
  DestroyWindow(owner);
  EXPECT_EQ(r.Messages(), (std::vector<UINT>{WM_DESTROY, WM_DESTROY}));
  EXPECT_EQ(r.log[0].hwnd, owned);
  EXPECT_FALSE(IsWindow(owned));
}

TEST_F(Window, ShowWindowSendsShowWindowOnlyOnAChange) {
  Recorder& r = rec;
  r.only = {WM_SHOWWINDOW};
  HWND top = MakeTop(&r);
  EXPECT_FALSE(IsWindowVisible(top));
  EXPECT_FALSE(ShowWindow(top, SW_HIDE));
  EXPECT_TRUE(r.log.empty());
  EXPECT_FALSE(ShowWindow(top, SW_SHOW));
  EXPECT_TRUE(ShowWindow(top, SW_SHOW));
  EXPECT_TRUE(ShowWindow(top, SW_HIDE));
  ASSERT_EQ(r.log.size(), 2u);
  EXPECT_EQ(r.log[0].wParam, static_cast<WPARAM>(TRUE));
  EXPECT_EQ(r.log[1].wParam, static_cast<WPARAM>(FALSE));
  // A visible child of a hidden parent is not visible.
  HWND child = MakeChild(&r, top, 3);
  EXPECT_TRUE(GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE);
  EXPECT_FALSE(IsWindowVisible(child));
}

TEST_F(Window, EnableWindowReportsThePreviousStateAndTakesTheFocusAway) {
  Recorder& r = rec;
  r.only = {WM_ENABLE, WM_CANCELMODE, WM_KILLFOCUS};
  HWND top = MakeTop(&r, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND child = MakeChild(&r, top, 1);
  SetFocus(child);
  r.log.clear();
  EXPECT_FALSE(EnableWindow(child, FALSE));  // it was enabled
  EXPECT_EQ(r.Messages(child), (std::vector<UINT>{WM_CANCELMODE, WM_KILLFOCUS, WM_ENABLE}));
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_TRUE(EnableWindow(child, FALSE));  // it was disabled: nothing happens
  EXPECT_EQ(r.log.size(), 3u);
  EXPECT_TRUE(EnableWindow(child, TRUE));
  EXPECT_TRUE(IsWindowEnabled(child));
}

TEST_F(Window, FocusMovesWithKillThenSetFocus) {
  Recorder& r = rec;
  r.only = {WM_SETFOCUS, WM_KILLFOCUS};
  HWND top = MakeTop(&r, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND a = MakeChild(&r, top, 1);
  HWND b = MakeChild(&r, top, 2);
  SetFocus(a);
  r.log.clear();
  EXPECT_EQ(SetFocus(b), a);
  ASSERT_EQ(r.log.size(), 2u);
  EXPECT_EQ(r.log[0].hwnd, a);
  EXPECT_EQ(r.log[0].message, WM_KILLFOCUS);
  EXPECT_EQ(reinterpret_cast<HWND>(r.log[0].wParam), b);
  EXPECT_EQ(r.log[1].hwnd, b);
  EXPECT_EQ(r.log[1].message, WM_SETFOCUS);
  EXPECT_EQ(reinterpret_cast<HWND>(r.log[1].wParam), a);
  EXPECT_EQ(SetFocus(b), b);  // no change, no messages
  EXPECT_EQ(r.log.size(), 2u);
  EXPECT_EQ(GetFocus(), b);
}

TEST_F(Window, ActivationGoesBackToTheOwner) {
  Recorder& r = rec;
  r.only = {WM_ACTIVATE};
  HWND owner = MakeTop(&r, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  EXPECT_EQ(GetActiveWindow(), owner);
  HWND popup = MakeTop(&r, WS_POPUP | WS_VISIBLE, owner);
  EXPECT_EQ(GetActiveWindow(), popup);
  r.log.clear();
  DestroyWindow(popup);
  EXPECT_EQ(GetActiveWindow(), owner);
  ASSERT_GE(r.log.size(), 2u);
  EXPECT_EQ(r.log[0].hwnd, popup);
  EXPECT_EQ(LOWORD(r.log[0].wParam), WA_INACTIVE);
  EXPECT_EQ(r.log[1].hwnd, owner);
  EXPECT_EQ(LOWORD(r.log[1].wParam), WA_ACTIVE);
}

TEST_F(Window, RelationsAndZOrder) {
  Recorder& r = rec;
  HWND top = MakeTop(&r);
  HWND a = MakeChild(&r, top, 1);
  HWND b = MakeChild(&r, top, 2);
  HWND c = MakeChild(&r, top, 3);
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);  // creation order is z-order
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
  EXPECT_EQ(GetWindow(a, GW_HWNDLAST), c);
  EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), nullptr);
  BringWindowToTop(c);
  EXPECT_EQ(GetWindow(top, GW_CHILD), c);
  EXPECT_TRUE(IsChild(top, b));
  EXPECT_FALSE(IsChild(b, top));
  EXPECT_EQ(GetAncestor(b, GA_ROOT), top);
  EXPECT_EQ(GetAncestor(top, GA_PARENT), GetDesktopWindow());
  std::vector<HWND> seen;
  EnumChildWindows(
      top,
      [](HWND h, LPARAM p) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(seen, (std::vector<HWND>{c, a, b}));
}

TEST_F(Window, GeometryOfFramesAndClientAreas) {
  Recorder& r = rec;
  HWND top = CreateWindowExA(0, RecordingClass(), "", WS_POPUP | WS_CAPTION, 100, 50, 200, 150, nullptr, nullptr,
                             nullptr, &r);
  RECT wr, cr;
  GetWindowRect(top, &wr);
  EXPECT_EQ(wr.left, 100);
  EXPECT_EQ(wr.bottom, 200);
  GetClientRect(top, &cr);
  // A caption window has a 3-pixel frame and a 23-pixel caption.
  EXPECT_EQ(cr.right, 200 - 6);
  EXPECT_EQ(cr.bottom, 150 - 6 - 23);
  POINT p{0, 0};
  ClientToScreen(top, &p);
  EXPECT_EQ(p.x, 103);
  EXPECT_EQ(p.y, 76);
  HWND child = MakeChild(&r, top, 1);
  GetWindowRect(child, &wr);
  EXPECT_EQ(wr.left, 108);
  EXPECT_EQ(wr.top, 82);
  RECT adjusted{0, 0, 194, 121};
  AdjustWindowRectEx(&adjusted, WS_POPUP | WS_CAPTION, FALSE, 0);
  EXPECT_EQ(adjusted.right - adjusted.left, 200);
  EXPECT_EQ(adjusted.bottom - adjusted.top, 150);

  r.only = {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE};
  r.log.clear();
  MoveWindow(child, 1, 2, 30, 40, TRUE);
  EXPECT_EQ(r.Messages(child), (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
  r.log.clear();
  MoveWindow(child, 1, 2, 30, 40, TRUE);  // nothing changes: no WM_MOVE or WM_SIZE
  EXPECT_EQ(r.Messages(child), (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
}

// A sizable top-level window is held to the tracking sizes it answers to WM_GETMINMAXINFO when it
// is moved or sized; a popup without a sizing frame and a child are not asked.
TEST_F(Window, ASizableWindowKeepsItsTrackingSizes) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_GETMINMAXINFO) {
      auto* info = reinterpret_cast<MINMAXINFO*>(l);
      EXPECT_EQ(info->ptMinTrackSize.x, GetSystemMetrics(SM_CXMINTRACK));
      info->ptMinTrackSize = POINT{200, 150};
      info->ptMaxTrackSize = POINT{600, 500};
      return 0;
    }
    return DefWindowProcA(h, m, w, l);
  };
  wc.lpszClassName = "Limited";
  RegisterClassA(&wc);
  struct Case {
    DWORD style;
    int cx, cy;
    int wantCx, wantCy;
  };
  const std::vector<Case> cases = {
      {WS_OVERLAPPEDWINDOW, 100, 100, 200, 150}, {WS_POPUP | WS_THICKFRAME, 900, 300, 600, 300},
      {WS_OVERLAPPEDWINDOW, 250, 900, 250, 500}, {WS_POPUP | WS_CAPTION, 100, 100, 100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.style) + " " + std::to_string(c.cx) + "x" + std::to_string(c.cy));
    HWND h = CreateWindowExA(0, "Limited", "", c.style, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
    SetWindowPos(h, nullptr, 10, 10, c.cx, c.cy, SWP_NOZORDER);
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.right - r.left, c.wantCx);
    EXPECT_EQ(r.bottom - r.top, c.wantCy);
    HWND child = CreateWindowExA(0, "Limited", "", WS_CHILD | WS_THICKFRAME, 0, 0, 50, 50, h, nullptr, nullptr, nullptr);
    MoveWindow(child, 0, 0, 20, 20, FALSE);
    GetWindowRect(child, &r);
    EXPECT_EQ(r.right - r.left, 20);
    DestroyWindow(h);
  }
}

TEST_F(Window, TimersFireOnTheVirtualClock) {
  Recorder& r = rec;
  r.only = {WM_TIMER};
  HWND top = MakeTop(&r);
  ASSERT_EQ(SetTimer(top, 5, 100, nullptr), 5u);
  afx::sim::Pump();
  EXPECT_TRUE(r.log.empty());
  afx::sim::AdvanceTime(99);
  EXPECT_TRUE(r.log.empty());
  afx::sim::AdvanceTime(1);
  ASSERT_EQ(r.log.size(), 1u);
  EXPECT_EQ(r.log[0].wParam, 5u);
  afx::sim::AdvanceTime(350);
  EXPECT_EQ(r.log.size(), 4u);
  EXPECT_TRUE(KillTimer(top, 5));
  EXPECT_FALSE(KillTimer(top, 5));
  afx::sim::AdvanceTime(1000);
  EXPECT_EQ(r.log.size(), 4u);
}

TEST_F(Window, TimersOfADestroyedWindowStop) {
  Recorder& r = rec;
  HWND top = MakeTop(&r);
  SetTimer(top, 1, 10, nullptr);
  DestroyWindow(top);
  afx::sim::AdvanceTime(100);
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(Window, CaptureChangesAreAnnounced) {
  Recorder& r = rec;
  r.only = {WM_CAPTURECHANGED};
  HWND top = MakeTop(&r, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND a = MakeChild(&r, top, 1);
  HWND b = MakeChild(&r, top, 2);
  SetCapture(a);
  EXPECT_EQ(GetCapture(), a);
  SetCapture(b);
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
  ASSERT_EQ(r.log.size(), 2u);
  EXPECT_EQ(r.log[0].hwnd, a);
  EXPECT_EQ(reinterpret_cast<HWND>(r.log[0].lParam), b);
  EXPECT_EQ(r.log[1].hwnd, b);
}

TEST_F(Window, BadHandlesAreRefusedWithoutHarm) {
  HWND bogus = reinterpret_cast<HWND>(0x1234);
  EXPECT_FALSE(IsWindow(bogus));
  EXPECT_EQ(SendMessageA(bogus, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("x")), 0);
  EXPECT_FALSE(PostMessageA(bogus, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_FALSE(ShowWindow(bogus, SW_SHOW));
  EXPECT_EQ(GetParent(bogus), nullptr);
  char buffer[4] = "abc";
  EXPECT_EQ(GetWindowTextA(bogus, buffer, 4), 0);
  EXPECT_EQ(buffer[0], 0);
}

}  // namespace
}  // namespace afxtest
