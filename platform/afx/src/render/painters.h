// The painters of the window frame and menus, the drawing the controls' painters share, and the
// standard controls' painters (each defined beside its control's model). The controls' procedures
// call them for WM_PAINT; the default procedures for WM_NCPAINT and WM_ERASEBKGND.
#pragma once

#include <string>

#include "afx/menus.h"
#include "afx/wingdi.h"
#include "afx/winuser.h"

namespace afx::detail {

void PaintNonClient(HWND hwnd, HDC windowDC);
void EraseWithClassBrush(HWND hwnd, HDC hdc);
void PaintButton(HWND hwnd, HDC hdc);
void PaintStatic(HWND hwnd, HDC hdc);
void PaintEdit(HWND hwnd, HDC hdc);
void PaintListBox(HWND hwnd, HDC hdc);
void PaintComboBox(HWND hwnd, HDC hdc);
void PaintComboDropList(HWND hwnd, HDC hdc);
void PaintScrollBarControl(HWND hwnd, HDC hdc);
void PaintMenuBar(HWND hwnd, HDC hdc, RECT bar);
void PaintMenuPopup(HMENU menu, HWND owner, HDC hdc, RECT client, int selected);

// Drawing the painters share.
HWND ParentOf(HWND hwnd);
void Fill(HDC hdc, RECT r, int sysColor);
// A label in the DC's font; disabled text is embossed.
void DrawLabel(HDC hdc, const std::string& text, RECT r, UINT format, bool enabled);
void DrawBitmapAt(HDC hdc, HBITMAP bitmap, int x, int y);
SIZE BitmapSize(HBITMAP bitmap);
// Asks the parent to draw the item (WM_DRAWITEM).
void OwnerDraw(HWND hwnd, HDC hdc, UINT type, UINT item, UINT state, RECT r, ULONG_PTR data);
void PaintScrollBar(HDC hdc, RECT r, bool vertical, const SCROLLINFO& si, bool enabled);

// The brush and colours a control's parent gives for a WM_CTLCOLOR* message.
HBRUSH ControlColors(HWND control, UINT message, HDC hdc);
// Selects the window's font into the DC.
HGDIOBJ SelectWindowFont(HWND hwnd, HDC hdc);

// Runs a painter between BeginPaint and EndPaint.
template <class F>
void PaintWith(HWND hwnd, F painter) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  if (hdc == nullptr) return;
  painter(hwnd, hdc);
  EndPaint(hwnd, &ps);
}

}  // namespace afx::detail
