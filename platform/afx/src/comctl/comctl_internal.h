// Shared pieces of the common controls.
#pragma once

#include <string>

#include "../render/painters.h"
#include "../user/internal.h"
#include "afx/commctrl.h"

namespace afx::detail {

// Image lists, as the controls draw them.
bool DrawListImage(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT style);
SIZE ImageListSize(HIMAGELIST list);

// Sends a WM_NOTIFY with the code to the control's parent (or owner) and returns its result.
inline LRESULT Notify(HWND control, UINT code) {
  NMHDR h{nullptr, 0, code};
  return NotifyParent(control, &h);
}
template <class T>
LRESULT NotifyWith(HWND control, UINT code, T* data) {
  data->hdr.code = code;
  return NotifyParent(control, &data->hdr);
}

// The control's font (WM_SETFONT) or the default, its text height and a text's width in it.
HFONT ControlFont(HWND hwnd);
int TextHeight(HFONT font);
int TextWidth(HFONT font, const std::string& text);

// The cursor position in the control's client coordinates (for notifications that carry it).
POINT CursorInClient(HWND hwnd);

// The first row after a WM_VSCROLL request (SB_LINE*, SB_PAGE*, SB_THUMB*); `top` when the request
// moves nothing.
int ScrolledTop(WPARAM wParam, int top, int rows);

// What the tree and list views answer alike: their font, and the focus with a repaint and
// NM_SETFOCUS / NM_KILLFOCUS.
constexpr ControlTraits ViewTraits(void (*paint)(HWND, HDC)) {
  return ControlTraits{.paint = paint,
                       .keepsFont = true,
                       .tracksFocus = true,
                       .focusRepaint = Repaint::Erase,
                       .focusNotifies = true};
}

// Control procedures.
LRESULT TreeViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TabControlProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TrackbarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT UpDownProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ToolTipProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ProgressProc(HWND, UINT, WPARAM, LPARAM);

// Label editing in a child edit control, shared by the tree and list views: the edit ends with
// Enter or a loss of focus (with the text) or Escape (cancelled) and then calls `done`.
HWND StartLabelEdit(HWND owner, RECT r, const std::string& text, std::function<void(bool ok, const std::string& text)> done);
void EndLabelEdit(HWND edit, bool cancel);

}  // namespace afx::detail
