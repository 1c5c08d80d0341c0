// Painters of window frames and menus, and the drawing the controls' painters share: plain pictures in
// the system colours.
#include "painters.h"

#include <algorithm>
#include <cstring>

#include "../gdi/gdi_internal.h"
#include "../user/internal.h"

namespace afx::detail {

HWND ParentOf(HWND hwnd) {
  auto w = GetQuiet(hwnd);
  return w ? (w->parent != nullptr ? w->parent : w->owner) : nullptr;
}

void Fill(HDC hdc, RECT r, int sysColor) { FillRect(hdc, &r, GetSysColorBrush(sysColor)); }

void DrawLabel(HDC hdc, const std::string& text, RECT r, UINT format, bool enabled) {
  SetBkMode(hdc, TRANSPARENT);
  if (enabled) {
    DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &r, format);
    return;
  }
  // Disabled text is embossed: highlight one pixel down and right, then the shadow.
  COLORREF old = SetTextColor(hdc, GetSysColor(COLOR_BTNHIGHLIGHT));
  RECT shifted = r;
  OffsetRect(&shifted, 1, 1);
  DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &shifted, format);
  SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &r, format);
  SetTextColor(hdc, old);
}

void DrawBitmapAt(HDC hdc, HBITMAP bitmap, int x, int y) {
  auto b = BitmapOf(bitmap);
  if (!b) return;
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, bitmap);
  BitBlt(hdc, x, y, b->width, b->height, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
}

SIZE BitmapSize(HBITMAP bitmap) {
  auto b = BitmapOf(bitmap);
  return b ? SIZE{b->width, b->height} : SIZE{0, 0};
}

void OwnerDraw(HWND hwnd, HDC hdc, UINT type, UINT item, UINT state, RECT r, ULONG_PTR data) {
  auto w = GetQuiet(hwnd);
  HWND parent = ParentOf(hwnd);
  if (!w || parent == nullptr) return;
  DRAWITEMSTRUCT dis{type, static_cast<UINT>(w->id), item, ODA_DRAWENTIRE, state, hwnd, hdc, r, data};
  SendMessageA(parent, WM_DRAWITEM, w->id, reinterpret_cast<LPARAM>(&dis));
}

void PaintScrollBar(HDC hdc, RECT r, bool vertical, const SCROLLINFO& si, bool enabled) {
  Fill(hdc, r, COLOR_SCROLLBAR);
  int along = vertical ? r.bottom - r.top : r.right - r.left;
  int across = vertical ? r.right - r.left : r.bottom - r.top;
  int arrow = 0, start = 0, thumb = 0;
  ScrollBarLayout(si, along, across, &arrow, &start, &thumb);
  RECT a1 = vertical ? RECT{r.left, r.top, r.right, r.top + arrow} : RECT{r.left, r.top, r.left + arrow, r.bottom};
  RECT a2 = vertical ? RECT{r.left, r.bottom - arrow, r.right, r.bottom} : RECT{r.right - arrow, r.top, r.right, r.bottom};
  UINT inactive = enabled ? 0 : DFCS_INACTIVE;
  DrawFrameControl(hdc, &a1, DFC_SCROLL, (vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | inactive);
  DrawFrameControl(hdc, &a2, DFC_SCROLL, (vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | inactive);
  if (!enabled || thumb == 0) return;
  RECT t = vertical ? RECT{r.left, r.top + start, r.right, r.top + start + thumb}
                    : RECT{r.left + start, r.top, r.left + start + thumb, r.bottom};
  DrawEdge(hdc, &t, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

HGDIOBJ SelectWindowFont(HWND hwnd, HDC hdc) {
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
  if (font == nullptr) font = afx::DefaultGuiFont();
  return SelectObject(hdc, font);
}

HBRUSH ControlColors(HWND control, UINT message, HDC hdc) {
  HWND parent = ParentOf(control);
  HBRUSH b = parent != nullptr ? reinterpret_cast<HBRUSH>(SendMessageA(parent, message, reinterpret_cast<WPARAM>(hdc),
                                                                       reinterpret_cast<LPARAM>(control)))
                               : nullptr;
  if (b == nullptr) b = reinterpret_cast<HBRUSH>(DefWindowProcA(control, message, reinterpret_cast<WPARAM>(hdc),
                                                                reinterpret_cast<LPARAM>(control)));
  return b;
}

void EraseWithClassBrush(HWND hwnd, HDC hdc) {
  auto w = GetQuiet(hwnd);
  if (!w || w->cls->background == nullptr) return;
  RECT r = ClientRectOf(hwnd);
  FillRect(hdc, &r, w->cls->background);
}

void PaintNonClient(HWND hwnd, HDC hdc) {
  auto w = GetQuiet(hwnd);
  if (!w) return;
  RECT wr = WindowRectOnScreen(hwnd);
  RECT r{0, 0, wr.right - wr.left, wr.bottom - wr.top};
  const bool active = GetActiveWindow() == hwnd;
  if (w->style & WS_THICKFRAME) {
    DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    for (int i = 0; i < GetSystemMetrics(SM_CXFRAME) - 2; ++i) {
      FrameRect(hdc, &r, GetSysColorBrush(COLOR_3DFACE));
      InflateRect(&r, -1, -1);
    }
  } else if ((w->style & WS_DLGFRAME) || (w->exStyle & WS_EX_DLGMODALFRAME)) {
    DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    FrameRect(hdc, &r, GetSysColorBrush(COLOR_3DFACE));
    InflateRect(&r, -1, -1);
  } else if (w->style & WS_BORDER) {
    FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  if (w->exStyle & WS_EX_CLIENTEDGE) DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if (w->exStyle & WS_EX_STATICEDGE) DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    int h = GetSystemMetrics((w->exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
    RECT cap{r.left, r.top, r.right, r.top + h - 1};
    Fill(hdc, cap, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    LOGFONTA lf{};
    GetObjectA(afx::DefaultGuiFont(), sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    HFONT bold = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(hdc, bold);
    SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    SetBkMode(hdc, TRANSPARENT);
    RECT text{cap.left + 5, cap.top, cap.right - 26, cap.bottom};
    DrawTextA(hdc, w->text.c_str(), static_cast<int>(w->text.size()), &text,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(hdc, old);
    DeleteObject(bold);
    if (w->style & WS_SYSMENU) {
      RECT close{cap.right - 2 - (h - 5) - 4, cap.top + 2, cap.right - 2, cap.bottom - 2};
      DrawFrameControl(hdc, &close, DFC_CAPTION, DFCS_CAPTIONCLOSE);
    }
    r.top += h;
  }
  if (!(w->style & WS_CHILD) && w->id != 0) {
    RECT bar{r.left, r.top, r.right, r.top + GetSystemMetrics(SM_CYMENU)};
    PaintMenuBar(hwnd, hdc, bar);
    r.top = bar.bottom;
  }
  int sb = GetSystemMetrics(SM_CXVSCROLL);
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  const DWORD bars = FrameScrollBars(*w);
  if (bars & WS_VSCROLL) {
    GetScrollInfo(hwnd, SB_VERT, &si);
    PaintScrollBar(hdc, RECT{r.right - sb, r.top, r.right, r.bottom - ((bars & WS_HSCROLL) ? sb : 0)}, true, si,
                   !(w->style & WS_DISABLED));
  }
  if (bars & WS_HSCROLL) {
    GetScrollInfo(hwnd, SB_HORZ, &si);
    PaintScrollBar(hdc, RECT{r.left, r.bottom - sb, r.right - ((bars & WS_VSCROLL) ? sb : 0), r.bottom}, false, si,
                   !(w->style & WS_DISABLED));
    if (bars & WS_VSCROLL) Fill(hdc, RECT{r.right - sb, r.bottom - sb, r.right, r.bottom}, COLOR_3DFACE);
  }
}

}  // namespace afx::detail
