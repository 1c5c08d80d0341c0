// The common control classes, InitCommonControls, the shared helpers of the controls, and the
// themes library stand-in ("UxTheme.dll"), which reports visual styles as a test chooses and
// records the calls it gets.
#include <mutex>
#include <utility>

#include "../gdi/gdi_internal.h"
#include "comctl_internal.h"
#include "win32/modules.h"

namespace afx::detail {

HFONT ControlFont(HWND hwnd) {
  HFONT f = reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
  return f != nullptr ? f : afx::DefaultGuiFont();
}

int TextHeight(HFONT font) {
  TEXTMETRICA tm{};
  FontMetrics(font, &tm);
  return tm.tmHeight;
}

int TextWidth(HFONT font, const std::string& text) { return MeasureText(font, text).cx; }

POINT CursorInClient(HWND hwnd) {
  DWORD pos = GetMessagePos();
  POINT p{GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
  ScreenToClient(hwnd, &p);
  return p;
}

int ScrolledTop(WPARAM wParam, int top, int rows) {
  switch (LOWORD(wParam)) {
    case SB_LINEUP: return top - 1;
    case SB_LINEDOWN: return top + 1;
    case SB_PAGEUP: return top - rows;
    case SB_PAGEDOWN: return top + rows;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return HIWORD(wParam);
    default: return top;
  }
}

namespace {

struct ThemeState {
  std::mutex lock;
  bool themed = false;
  std::vector<afx::theme::Call> calls;
};
ThemeState& Theme() {
  static ThemeState* state = new ThemeState;  // outlives every window, also at exit
  return *state;
}
void Record(afx::theme::Call call) {
  std::lock_guard<std::mutex> hold(Theme().lock);
  Theme().calls.push_back(std::move(call));
}

BOOL Themed() {
  std::lock_guard<std::mutex> hold(Theme().lock);
  return Theme().themed ? TRUE : FALSE;
}
// The library's exports record their calls; the window layer's own questions do not.
BOOL WINAPI ThemeIsAppThemed() {
  Record({"IsAppThemed", nullptr, 0, {}, {}});
  return Themed();
}
HRESULT WINAPI ThemeEnableDialogTexture(HWND hwnd, DWORD flags) {
  Record({"EnableThemeDialogTexture", hwnd, flags, {}, {}});
  return IsWindow(hwnd) ? S_OK : E_INVALIDARG;
}
HRESULT WINAPI ThemeSetWindowTheme(HWND hwnd, LPCWSTR subApp, LPCWSTR subIds) {
  Record({"SetWindowTheme", hwnd, 0, subApp != nullptr ? std::u16string(subApp) : std::u16string(),
          subIds != nullptr ? std::u16string(subIds) : std::u16string()});
  return IsWindow(hwnd) ? S_OK : E_INVALIDARG;
}

template <class F>
FARPROC Export(F f) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(f));
}

void RegisterThemeLibrary() {
  win32::RegisterBuiltinModule("UxTheme", {{"IsAppThemed", Export(&ThemeIsAppThemed)},
                                           {"IsThemeActive", Export(&ThemeIsAppThemed)},
                                           {"EnableThemeDialogTexture", Export(&ThemeEnableDialogTexture)},
                                           {"SetWindowTheme", Export(&ThemeSetWindowTheme)}});
}

}  // namespace

void RegisterCommonControlClasses() {
  RegisterBuiltinClass(WC_TREEVIEWA, TreeViewProc, CS_DBLCLKS, 0, IDC_ARROW);
  RegisterBuiltinClass(WC_LISTVIEWA, ListViewProc, CS_DBLCLKS, 0, IDC_ARROW);
  RegisterBuiltinClass(WC_TABCONTROLA, TabControlProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, 0, IDC_ARROW);
  RegisterBuiltinClass(TRACKBAR_CLASSA, TrackbarProc, 0, 0, IDC_ARROW);
  RegisterBuiltinClass(UPDOWN_CLASSA, UpDownProc, 0, 0, IDC_ARROW);
  RegisterBuiltinClass(TOOLTIPS_CLASSA, ToolTipProc, CS_SAVEBITS, 0, IDC_ARROW);
  RegisterBuiltinClass(PROGRESS_CLASSA, ProgressProc, CS_HREDRAW | CS_VREDRAW, 0, IDC_ARROW);
  RegisterThemeLibrary();
}

}  // namespace afx::detail

namespace afx::theme {

using afx::detail::RegisterThemeLibrary;
using afx::detail::Theme;

void SetLibrary(Library library) {
  {
    std::lock_guard<std::mutex> hold(Theme().lock);
    Theme().themed = library == Library::Themed;
  }
  if (library == Library::Absent)
    win32::UnregisterBuiltinModule("UxTheme");
  else
    RegisterThemeLibrary();
}

const std::vector<Call>& Calls() { return Theme().calls; }

void ClearCalls() {
  std::lock_guard<std::mutex> hold(Theme().lock);
  Theme().calls.clear();
}

}  // namespace afx::theme

using namespace afx::detail;

void InitCommonControls() { RegisterSystemClasses(); }

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  if (init == nullptr || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RegisterSystemClasses();
  return TRUE;
}

BOOL IsAppThemed() { return Themed(); }
BOOL IsThemeActive() { return Themed(); }
HRESULT EnableThemeDialogTexture(HWND hwnd, DWORD flags) { return ThemeEnableDialogTexture(hwnd, flags); }
HRESULT SetWindowTheme(HWND hwnd, LPCWSTR a, LPCWSTR b) { return ThemeSetWindowTheme(hwnd, a, b); }
