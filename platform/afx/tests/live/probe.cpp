// A program for the live display's tests: one frame window that writes the messages a test looks
// for to standard output, a line each, shows a popup menu (with a submenu) on a right click, and
// copies and pastes with Ctrl+C, Ctrl+B and Ctrl+V; F2 opens a frame with a menu bar; a tool tip
// shows when the pointer rests on the client area's lower right corner.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "afx/commctrl.h"
#include "afx/windows.h"
#include "win32/memory.h"
#include "win32/system.h"

namespace {

enum : UINT { kOpen = 101, kSave = 102, kExit = 103, kFirst = 104, kSecond = 105, kCopy = 106, kHelp = 107 };

HWND g_main = nullptr;

// F2 opens a second frame window, "Probe Bar", with a menu bar: File (Open, and Recent with its
// submenu), Edit (Copy) and Help, a command of the bar itself.
void OpenBarWindow() {
  HMENU file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, kOpen, "&Open");
  HMENU recent = CreatePopupMenu();
  AppendMenuA(recent, MF_STRING, kFirst, "&First");
  AppendMenuA(recent, MF_STRING, kSecond, "Se&cond");
  AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "&Recent");
  HMENU edit = CreatePopupMenu();
  AppendMenuA(edit, MF_STRING, kCopy, "&Copy");
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
  AppendMenuA(bar, MF_STRING, kHelp, "&Help");
  HWND hwnd = CreateWindowExA(0, "LiveProbe", "Probe Bar", WS_OVERLAPPEDWINDOW, 150, 150, 300, 200, nullptr, bar,
                              nullptr, nullptr);
  if (hwnd != nullptr) ShowWindow(hwnd, SW_SHOW);
}

void Say(const char* format, long a = 0, long b = 0) {
  std::printf(format, a, b);
  std::printf("\n");
  std::fflush(stdout);
}

// Ctrl+C copies a text (with a letter of the code page's upper half), Ctrl+B a picture of 2 x 2
// red pixels, Ctrl+V writes the text the clipboard holds.
void Clipboard(HWND hwnd, char key) {
  if (!OpenClipboard(hwnd)) return;
  if (key == 'V') {
    HANDLE data = GetClipboardData(CF_TEXT);
    const char* text = data != nullptr ? static_cast<const char*>(GlobalLock(data)) : nullptr;
    std::printf("paste %s\n", text != nullptr ? win32::AnsiToUtf8(text).c_str() : "(nothing)");
    std::fflush(stdout);
    if (text != nullptr) GlobalUnlock(data);
  } else {
    EmptyClipboard();
    if (key == 'C') {
      const char text[] = "Probe \xC4pfel";
      HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
      std::memcpy(GlobalLock(block), text, sizeof text);
      GlobalUnlock(block);
      SetClipboardData(CF_TEXT, block);
    } else {
      BITMAPINFOHEADER info{};
      info.biSize = sizeof info;
      info.biWidth = 2;
      info.biHeight = 2;
      info.biPlanes = 1;
      info.biBitCount = 32;
      info.biCompression = BI_RGB;
      const uint32_t red[4] = {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000};
      HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof info + sizeof red);
      auto* p = static_cast<char*>(GlobalLock(block));
      std::memcpy(p, &info, sizeof info);
      std::memcpy(p + sizeof info, red, sizeof red);
      GlobalUnlock(block);
      SetClipboardData(CF_DIB, block);
    }
    std::printf("copied\n");
    std::fflush(stdout);
  }
  CloseClipboard();
}

LRESULT CALLBACK ProbeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const long x = static_cast<SHORT>(LOWORD(lParam)), y = static_cast<SHORT>(HIWORD(lParam));
  switch (message) {
    case WM_MOVE: Say("move %ld %ld", x, y); return 0;
    case WM_SIZE: Say("size %ld %ld", x, y); return 0;
    case WM_LBUTTONDBLCLK: Say("double click %ld %ld", x, y); return 0;
    case WM_MOUSEWHEEL: Say("wheel %ld", static_cast<SHORT>(HIWORD(wParam))); return 0;
    case WM_ACTIVATE: Say("activate %ld", LOWORD(wParam) != WA_INACTIVE ? 1 : 0); return 0;
    case WM_INITMENUPOPUP: Say("init popup %ld", LOWORD(lParam)); return 0;
    case WM_RBUTTONUP: {
      HMENU menu = CreatePopupMenu();
      AppendMenuA(menu, MF_STRING, kOpen, "&Open");
      AppendMenuA(menu, MF_STRING, kSave, "&Save");
      HMENU recent = CreatePopupMenu();
      AppendMenuA(recent, MF_STRING, kFirst, "&First");
      AppendMenuA(recent, MF_STRING, kSecond, "Se&cond");
      AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "&Recent");
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
      AppendMenuA(menu, MF_STRING, kExit, "E&xit");
      POINT p{static_cast<LONG>(x), static_cast<LONG>(y)};
      ClientToScreen(hwnd, &p);
      Say("menu at %ld %ld", p.x, p.y);
      TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN, p.x, p.y, 0, hwnd, nullptr);
      DestroyMenu(menu);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_F2 && hwnd == g_main) {
        OpenBarWindow();
        return 0;
      }
      if (GetKeyState(VK_CONTROL) < 0 && (wParam == 'C' || wParam == 'B' || wParam == 'V')) {
        Clipboard(hwnd, static_cast<char>(wParam));
        return 0;
      }
      return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_COMMAND:
      Say("command %ld", LOWORD(wParam));
      if (LOWORD(wParam) == kExit) DestroyWindow(hwnd);
      return 0;
    case WM_CLOSE:
      Say("close");
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      if (hwnd == g_main) PostQuitMessage(0);
      return 0;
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
  g_main = hwnd;
  // A tool tip over the client area's lower right corner, away from where the tests click.
  HWND tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, hwnd, nullptr,
                             nullptr, nullptr);
  TOOLINFOA tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_SUBCLASS;
  tool.hwnd = hwnd;
  tool.uId = 1;
  tool.rect = RECT{200, 110, 290, 165};
  char text[] = "Probe tip";
  tool.lpszText = text;
  SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  ShowWindow(hwnd, SW_SHOW);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
