// The painters of the standard controls and of the window frame. The controls' procedures call
// them for WM_PAINT; the default procedures for WM_NCPAINT and WM_ERASEBKGND.
#pragma once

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
