// The window manager's table: window classes, the windows with their state, creation, and where
// windows lie.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "afx/wingdi.h"
#include "afx/winuser.h"

namespace afx::detail {

struct WindowClass {
  std::string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int clsExtra = 0;
  int wndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON iconSmall = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::string menuName;
  std::vector<BYTE> extra;
  bool system = false;
  // WS_VSCROLL and WS_HSCROLL of the class's windows belong to a list the window drops down (a
  // combo box's), not to the window's frame.
  bool listScrollBars = false;
  int windows = 0;
};

// The state a control keeps beside its window; each control's procedure owns its kind. Whether
// the control has the focus is kept here for every control (DefControlProc).
class Control {
 public:
  virtual ~Control() = default;
  bool focused = false;
};

// The dialog manager's state of a dialog window (dialog_manager.h).
struct DialogState;

struct Window {
  Window() = default;
  ~Window();  // where the control and dialog states are complete
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  HWND hwnd = nullptr;
  std::shared_ptr<WindowClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::string text;
  HWND parent = nullptr;  // only for WS_CHILD windows
  HWND owner = nullptr;   // only for top-level windows
  std::vector<HWND> children;  // z-order, topmost first
  RECT rect{};                 // in the parent's client coordinates, or the screen's
  UINT_PTR id = 0;             // control id of a child, menu of a top-level window
  HINSTANCE instance = nullptr;
  LONG_PTR userData = 0;
  std::vector<BYTE> extra;
  DWORD thread = 0;
  HFONT font = nullptr;
  HICON iconBig = nullptr;
  HICON iconSmall = nullptr;
  HRGN region = nullptr;
  bool redraw = true;
  bool invalid = true;
  RECT normalRect{};  // placement before minimising or maximising
  int state = 0;      // 0 live, 1 being destroyed
  std::unique_ptr<Control> control;
  std::unique_ptr<DialogState> dialog;
  std::map<std::string, HANDLE> props;
  std::vector<std::pair<int, std::function<void(const MSG&)>>> spies;
  std::shared_ptr<void> scroll;  // scroll bar state of WS_HSCROLL / WS_VSCROLL windows
};

std::recursive_mutex& Lock();
// The window, live or being destroyed; null for anything else (sets ERROR_INVALID_WINDOW_HANDLE).
std::shared_ptr<Window> Get(HWND hwnd);
std::shared_ptr<Window> GetQuiet(HWND hwnd);
std::vector<HWND> TopLevels();  // z-order, topmost first
std::shared_ptr<WindowClass> FindClass(std::string_view name);
void RegisterSystemClasses();
void RegisterBuiltinClass(const char* name, WNDPROC proc, UINT style, int wndExtra, LPCSTR cursor,
                          bool listScrollBars = false);
// The scroll bars the window has in its frame: WS_VSCROLL and WS_HSCROLL of its style, unless they
// belong to its drop-down list.
DWORD FrameScrollBars(const Window& w);
void InitDesktop();
bool IsDesktop(HWND hwnd);
HWND DesktopHandle();

struct CreateParams {
  DWORD exStyle = 0;
  LPCSTR className = nullptr;
  LPCSTR windowName = nullptr;
  DWORD style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  HWND parent = nullptr;
  HMENU menu = nullptr;
  HINSTANCE instance = nullptr;
  LPVOID param = nullptr;
  // Runs on the new window before its first message.
  std::function<void(Window&)> init;
};
HWND CreateWindowImpl(const CreateParams& params);

// The desktop shared by the programs of the root (shared_desktop.cpp).
void PublishWindowsOnIdle();
// The class is a name (not an atom), or null for any.
HWND FindForeignWindow(LPCSTR className, LPCSTR windowName);
bool IsForeignWindow(HWND hwnd);

// Geometry.
RECT NonClientInsets(const Window& w);
POINT ClientOriginOnScreen(HWND hwnd);
RECT WindowRectOnScreen(HWND hwnd);
RECT ClientRectOf(HWND hwnd);  // (0, 0, width, height)
RECT WorkArea();
SIZE ScreenSize();
void RestackTopLevel(HWND hwnd, HWND after);
// The window that a mouse event at a screen point goes to (disabled children pass it on to their
// parent), or null.
HWND HitWindow(POINT screen);

}  // namespace afx::detail
