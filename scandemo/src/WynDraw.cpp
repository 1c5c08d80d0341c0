// Drawing routines shared by the program's windows.
#include <cstring>

#include "WynUtil.h"
#include "draw_internal.h"

void DrawFocusFrame(HWND window, const RECT& rect) {
  HDC hdc = GetDC(window);
  if (hdc == nullptr) return;
  HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0xFF));
  HGDIOBJ oldPen = SelectObject(hdc, pen);
  HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(HOLLOW_BRUSH));
  const int oldRop = SetROP2(hdc, R2_NOTXORPEN);
  Rectangle(hdc, rect.left, rect.top, rect.right, rect.bottom);
  SetROP2(hdc, oldRop);
  SelectObject(hdc, oldBrush);
  SelectObject(hdc, oldPen);
  DeleteObject(pen);
  ReleaseDC(window, hdc);
}

void DrawMnemonicText(HDC hdc, COLORREF color, int x, int y, LPCSTR text, int index) {
  const int length = static_cast<int>(std::strlen(text));
  const int oldMode = SetBkMode(hdc, TRANSPARENT);
  const COLORREF oldColor = SetTextColor(hdc, color);
  TextOutA(hdc, x, y, text, length);
  if (index >= 0 && index < length) {
    TEXTMETRICA tm{};
    GetTextMetricsA(hdc, &tm);
    const int left = x + GetTextWidth(hdc, text, index);
    const int right = x + GetTextWidth(hdc, text, index + 1);
    scandemo::DrawLine(hdc, left, y + tm.tmAscent + 1, right, y + tm.tmAscent + 1, color);
  }
  SetTextColor(hdc, oldColor);
  SetBkMode(hdc, oldMode);
}

namespace scandemo {

void DrawLine(HDC hdc, int x1, int y1, int x2, int y2, COLORREF color) {
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ old = SelectObject(hdc, pen);
  MoveToEx(hdc, x1, y1, nullptr);
  LineTo(hdc, x2, y2);
  SelectObject(hdc, old);
  DeleteObject(pen);
}

void FillSolid(HDC hdc, const RECT& r, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(hdc, &r, brush);
  DeleteObject(brush);
}

HBITMAP LoadCommandBitmap(int id, COLORREF background) {
  HINSTANCE program = GetModuleHandleA(nullptr);
  COLORMAP map[4] = {{RGB(0x80, 0, 0), GetSysColor(COLOR_BTNHIGHLIGHT)},
                     {RGB(0x80, 0x80, 0), background},
                     {RGB(0, 0x80, 0x80), GetSysColor(COLOR_BTNSHADOW)},
                     {RGB(0x80, 0, 0x80), GetSysColor(COLOR_3DDKSHADOW)}};
  if (FindResourceA(program, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(RT_BITMAP)) == nullptr) return nullptr;
  return CreateMappedBitmap(program, id, 0, map, 4);
}

}  // namespace scandemo
