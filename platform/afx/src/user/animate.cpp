// AnimateWindow: the end state of the animation, reached at once.
#include "internal.h"

BOOL AnimateWindow(HWND hwnd, DWORD, DWORD flags) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const bool hide = (flags & AW_HIDE) != 0;
  // The window's own visible style: a child of a dialog that is not shown yet counts as shown.
  const bool shown = (static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)) & WS_VISIBLE) != 0;
  if (shown != hide) return FALSE;
  if (hide) {
    ShowWindow(hwnd, SW_HIDE);
    return TRUE;
  }
  ShowWindow(hwnd, (flags & AW_ACTIVATE) ? SW_SHOW : SW_SHOWNA);
  return TRUE;
}
