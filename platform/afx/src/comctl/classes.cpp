// The common control classes, InitCommonControls, the shared helpers of the controls, and the
// themes library stand-in ("UxTheme.dll") that reports that no visual styles are active.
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

BOOL WINAPI ThemeIsAppThemed() { return FALSE; }
HRESULT WINAPI ThemeEnableDialogTexture(HWND hwnd, DWORD) { return IsWindow(hwnd) ? S_OK : E_INVALIDARG; }
HRESULT WINAPI ThemeSetWindowTheme(HWND hwnd, LPCWSTR, LPCWSTR) { return IsWindow(hwnd) ? S_OK : E_INVALIDARG; }

template <class F>
FARPROC Export(F f) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(f));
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
  win32::RegisterBuiltinModule("UxTheme", {{"IsAppThemed", Export(&ThemeIsAppThemed)},
                                           {"IsThemeActive", Export(&ThemeIsAppThemed)},
                                           {"EnableThemeDialogTexture", Export(&ThemeEnableDialogTexture)},
                                           {"SetWindowTheme", Export(&ThemeSetWindowTheme)}});
}

}  // namespace afx::detail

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

BOOL IsAppThemed() { return FALSE; }
BOOL IsThemeActive() { return FALSE; }
HRESULT EnableThemeDialogTexture(HWND hwnd, DWORD flags) { return ThemeEnableDialogTexture(hwnd, flags); }
HRESULT SetWindowTheme(HWND hwnd, LPCWSTR a, LPCWSTR b) { return ThemeSetWindowTheme(hwnd, a, b); }
