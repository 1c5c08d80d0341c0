// Where the mouse goes and how multi-line edits break lines: a WS_EX_TRANSPARENT overlay shows the
// sibling below it but takes the mouse over its own area; a window region shapes the window for the
// mouse as for painting; a multi-line edit that does not scroll horizontally wraps words.
#include <string>

#include "afx/render.h"
#include "afxtest/fixture.h"

namespace afxtest {
namespace {

using HitTest = UiTest;

// A child class that paints nothing and a child class painted red by its background brush.
const char* ClearClass() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_ERASEBKGND) return 1;
    if (m == WM_LBUTTONDOWN) SetWindowLongPtrA(h, GWLP_USERDATA, GetWindowLongPtrA(h, GWLP_USERDATA) + 1);
    return DefWindowProcA(h, m, w, l);
  };
  wc.lpszClassName = "HitTestClear";
  RegisterClassA(&wc);
  return "HitTestClear";
}

const char* RedClass() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_LBUTTONDOWN) SetWindowLongPtrA(h, GWLP_USERDATA, GetWindowLongPtrA(h, GWLP_USERDATA) + 1);
    return DefWindowProcA(h, m, w, l);
  };
  static HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  wc.hbrBackground = red;
  wc.lpszClassName = "HitTestRed";
  RegisterClassA(&wc);
  return "HitTestRed";
}

LONG_PTR Clicks(HWND hwnd) { return GetWindowLongPtrA(hwnd, GWLP_USERDATA); }

COLORREF PixelOf(HWND window, int x, int y) {
  HBITMAP picture = afx::RenderWindow(window);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, picture);
  const COLORREF c = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(picture);
  return c;
}

TEST_F(HitTest, ATransparentOverlayShowsTheSiblingBelowAndTakesTheMouse) {
  HWND parent = MakeRecordingParent(&rec, 300, 200);
  // Created first, the overlay lies above the view created after it.
  HWND overlay = CreateWindowExA(WS_EX_TRANSPARENT, ClearClass(), "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 80, parent,
                                 nullptr, nullptr, nullptr);
  HWND below = CreateWindowExA(0, RedClass(), "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 80, parent, nullptr, nullptr,
                               nullptr);
  ASSERT_NE(overlay, nullptr);
  ASSERT_NE(below, nullptr);
  POINT centre{60, 50};
  ClientToScreen(parent, &centre);
  EXPECT_EQ(WindowFromPoint(centre), overlay);
  afx::sim::ClickAt(overlay, POINT{50, 40});
  EXPECT_EQ(Clicks(overlay), 1);
  EXPECT_EQ(Clicks(below), 0);
  // The overlay paints nothing: the red sibling shows through it.
  RECT window, client;
  GetWindowRect(parent, &window);
  POINT origin{0, 0};
  ClientToScreen(parent, &origin);
  EXPECT_EQ(PixelOf(parent, origin.x - window.left + 60, origin.y - window.top + 50), RGB(255, 0, 0));
  GetClientRect(overlay, &client);
  EXPECT_EQ(client.right, 100);
}

TEST_F(HitTest, AWindowRegionShapesTheWindowForTheMouse) {
  HWND parent = MakeRecordingParent(&rec, 300, 200);
  HWND below = CreateWindowExA(0, RedClass(), "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, parent, nullptr, nullptr,
                               nullptr);
  POINT at{40, 40};
  ClientToScreen(parent, &at);
  HWND round = CreateWindowExA(0, ClearClass(), "", WS_POPUP | WS_VISIBLE, at.x, at.y, 101, 101, parent, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(round, nullptr);
  ASSERT_EQ(SetWindowRgn(round, CreateEllipticRgn(0, 0, 101, 101), TRUE), 1);
  EXPECT_EQ(WindowFromPoint(POINT{at.x + 50, at.y + 50}), round);
  EXPECT_EQ(WindowFromPoint(POINT{at.x + 3, at.y + 3}), below);       // outside the circle
  EXPECT_EQ(WindowFromPoint(POINT{at.x + 97, at.y + 97}), below);
  afx::sim::ClickAt(round, POINT{3, 3});
  EXPECT_EQ(Clicks(round), 0);
  EXPECT_EQ(Clicks(below), 1);
  afx::sim::ClickAt(round, POINT{50, 50});
  EXPECT_EQ(Clicks(round), 1);
  // An empty region hides the window from the mouse entirely; no region gives it back.
  SetWindowRgn(round, CreateRectRgn(0, 0, 0, 0), TRUE);
  EXPECT_EQ(WindowFromPoint(POINT{at.x + 50, at.y + 50}), below);
  SetWindowRgn(round, nullptr, TRUE);
  EXPECT_EQ(WindowFromPoint(POINT{at.x + 3, at.y + 3}), round);
}

TEST_F(HitTest, AMultiLineEditWrapsWordsUnlessItScrollsHorizontally) {
  HWND parent = MakeRecordingParent(&rec, 300, 200);
  const std::string words = "alpha beta gamma delta epsilon zeta eta theta";
  struct Case {
    const char* name;
    DWORD style;
    bool wraps;
  } const cases[] = {
      {"wrapping", ES_MULTILINE, true},
      {"auto scroll", ES_MULTILINE | ES_AUTOHSCROLL, false},
      {"scroll bar", ES_MULTILINE | WS_HSCROLL, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD | c.style, 0, 0, 90, 200, parent, nullptr, nullptr, nullptr);
    SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    SetWindowTextA(edit, (words + "\r\nsecond").c_str());
    const auto lines = static_cast<int>(SendMessageA(edit, EM_GETLINECOUNT, 0, 0));
    if (!c.wraps) {
      EXPECT_EQ(lines, 2);
      DestroyWindow(edit);
      continue;
    }
    ASSERT_GT(lines, 3);
    RECT format;
    SendMessageA(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    std::string joined;
    for (int i = 0; i < lines; ++i) {
      char buffer[128];
      *reinterpret_cast<WORD*>(buffer) = sizeof buffer - 1;
      const auto n = static_cast<int>(SendMessageA(edit, EM_GETLINE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer)));
      const std::string line(buffer, static_cast<size_t>(n));
      const std::string shown = line.substr(0, line.find_last_not_of(' ') + 1);
      SIZE size{0, 0};
      GetTextExtentPoint32A(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
      EXPECT_LE(size.cx, format.right - format.left) << line;
      EXPECT_EQ(SendMessageA(edit, EM_LINELENGTH, static_cast<WPARAM>(SendMessageA(edit, EM_LINEINDEX, static_cast<WPARAM>(i), 0)), 0), n);
      if (i < lines - 1) joined += line;
      else EXPECT_EQ(line, "second");
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(joined, words);
    // Breaks fall between words.
    char first[128];
    *reinterpret_cast<WORD*>(first) = sizeof first - 1;
    const auto n = static_cast<int>(SendMessageA(edit, EM_GETLINE, 0, reinterpret_cast<LPARAM>(first)));
    EXPECT_EQ(first[n - 1], ' ');
    DestroyWindow(edit);
  }
}

}  // namespace
}  // namespace afxtest
