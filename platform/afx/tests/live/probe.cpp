// A program for the live display's tests: one frame window that writes the messages a test looks
// for to standard output, a line each, and shows a popup menu on a right click.
#include <cstdio>

#include "afx/windows.h"

namespace {

enum : UINT { kOpen = 101, kSave = 102, kExit = 103 };

void Say(const char* format, long a = 0, long b = 0) {
  std::printf(format, a, b);
  std::printf("\n");
  std::fflush(stdout);
}

LRESULT CALLBACK ProbeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const long x = static_cast<SHORT>(LOWORD(lParam)), y = static_cast<SHORT>(HIWORD(lParam));
  switch (message) {
    case WM_MOVE: Say("move %ld %ld", x, y); return 0;
    case WM_SIZE: Say("size %ld %ld", x, y); return 0;
    case WM_LBUTTONDBLCLK: Say("double click %ld %ld", x, y); return 0;
    case WM_MOUSEWHEEL: Say("wheel %ld", static_cast<SHORT>(HIWORD(wParam))); return 0;
    case WM_ACTIVATE: Say("activate %ld", LOWORD(wParam) != WA_INACTIVE ? 1 : 0); return 0;
    case WM_RBUTTONUP: {
      HMENU menu = CreatePopupMenu();
      AppendMenuA(menu, MF_STRING, kOpen, "&Open");
      AppendMenuA(menu, MF_STRING, kSave, "&Save");
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
      AppendMenuA(menu, MF_STRING, kExit, "E&xit");
      POINT p{static_cast<LONG>(x), static_cast<LONG>(y)};
      ClientToScreen(hwnd, &p);
      Say("menu at %ld %ld", p.x, p.y);
      TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN, p.x, p.y, 0, hwnd, nullptr);
      DestroyMenu(menu);
      return 0;
    }
    case WM_COMMAND:
      Say("command %ld", LOWORD(wParam));
      if (LOWORD(wParam) == kExit) DestroyWindow(hwnd);
      return 0;
    case WM_CLOSE:
      Say("close");
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

}  // namespace

int main() {
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = ProbeProc;
  wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
  wc.lpszClassName = "LiveProbe";
  if (RegisterClassA(&wc) == 0) return 1;
  HWND hwnd = CreateWindowExA(0, "LiveProbe", "Live Probe", WS_OVERLAPPEDWINDOW, 100, 100, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
  if (hwnd == nullptr) return 1;
  ShowWindow(hwnd, SW_SHOW);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
