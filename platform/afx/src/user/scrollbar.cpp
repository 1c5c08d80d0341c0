// Scroll bars: the standard bars of a window (WS_HSCROLL, WS_VSCROLL, drawn in its frame) and the
// scroll bar control. Both keep a range, a page and a position; a click on an arrow or beside the
// thumb sends WM_HSCROLL / WM_VSCROLL with SB_LINE* / SB_PAGE* and then SB_ENDSCROLL, a drag of the
// thumb SB_THUMBTRACK, SB_THUMBPOSITION and SB_ENDSCROLL. The owner moves the position itself.
#include <algorithm>

#include "../gdi/gdi_internal.h"
#include "../render/painters.h"
#include "internal.h"

namespace afx::detail {
namespace {

struct Bar {
  int min = 0;
  int max = 0;
  UINT page = 0;
  int pos = 0;
  int trackPos = 0;
  bool disabled = false;
};

struct WindowBars {
  Bar horz;
  Bar vert;
};

class ScrollBarControl : public Control {
 public:
  Bar bar;
  bool tracking = false;
  int grabOffset = 0;
};

Bar* BarOf(HWND hwnd, int which) {
  auto w = GetQuiet(hwnd);
  if (!w) return nullptr;
  if (which == SB_CTL) {
    auto* c = dynamic_cast<ScrollBarControl*>(w->control.get());
    return c != nullptr ? &c->bar : nullptr;
  }
  if (which != SB_HORZ && which != SB_VERT) return nullptr;
  if (!w->scroll) w->scroll = std::make_shared<WindowBars>();
  auto* bars = static_cast<WindowBars*>(w->scroll.get());
  return which == SB_HORZ ? &bars->horz : &bars->vert;
}

int MaxPos(const Bar& b) { return b.max - std::max(static_cast<int>(b.page) - 1, 0); }

void Clamp(Bar& b) {
  if (b.page > static_cast<UINT>(b.max - b.min + 1)) b.page = static_cast<UINT>(std::max(b.max - b.min + 1, 0));
  b.pos = std::clamp(b.pos, b.min, std::max(b.min, MaxPos(b)));
}

void Redraw(HWND hwnd, int which) {
  if (which == SB_CTL) InvalidateRect(hwnd, nullptr, FALSE);
  else RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

// The parts of a bar along its length: arrow size, thumb start and size, in pixels from its start.
struct Layout {
  int length, arrow, thumbStart, thumb;
};

Layout LayoutOf(const Bar& b, int length, int across) {
  Layout l{length, std::min(across, length / 2), 0, 0};
  int track = length - 2 * l.arrow;
  int range = b.max - b.min + 1;
  if (track <= 8 || range <= 1 || (b.page != 0 && static_cast<int>(b.page) >= range)) return l;
  l.thumb = b.page != 0 ? std::max(8, static_cast<int>(static_cast<int64_t>(track) * b.page / range)) : std::min(track, across);
  int room = MaxPos(b) - b.min;
  int at = room > 0 ? static_cast<int>(static_cast<int64_t>(track - l.thumb) * (b.pos - b.min) / room) : 0;
  l.thumbStart = l.arrow + std::clamp(at, 0, track - l.thumb);
  return l;
}

int PosFromThumb(const Bar& b, const Layout& l, int thumbStart) {
  int track = l.length - 2 * l.arrow - l.thumb;
  int room = MaxPos(b) - b.min;
  if (track <= 0 || room <= 0) return b.min;
  int at = std::clamp(thumbStart - l.arrow, 0, track);
  return b.min + static_cast<int>((static_cast<int64_t>(at) * room + track / 2) / track);
}

void SendScroll(HWND target, bool vertical, int code, int pos, HWND control) {
  SendMessageA(target, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)),
               reinterpret_cast<LPARAM>(control));
}

// A click at `at` pixels along a bar: an arrow or a page. Returns false on the thumb.
bool ClickCode(const Layout& l, int at, int* code) {
  if (at < l.arrow) *code = SB_LINEUP;
  else if (at >= l.length - l.arrow) *code = SB_LINEDOWN;
  else if (l.thumb == 0) return false;
  else if (at < l.thumbStart) *code = SB_PAGEUP;
  else if (at >= l.thumbStart + l.thumb) *code = SB_PAGEDOWN;
  else return false;
  return true;
}

}  // namespace

LRESULT ScrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = GetQuiet(hwnd);
  if (!w) return 0;
  if (message == WM_NCCREATE) w->control = std::make_unique<ScrollBarControl>();
  auto* c = dynamic_cast<ScrollBarControl*>(w->control.get());
  if (c == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  const bool vertical = (w->style & SBS_VERT) != 0;
  HWND parent = w->parent != nullptr ? w->parent : w->owner;
  RECT r = ClientRectOf(hwnd);
  const int length = vertical ? r.bottom : r.right, across = vertical ? r.right : r.bottom;
  auto along = [&](LPARAM p) { return vertical ? GET_Y_LPARAM(p) : GET_X_LPARAM(p); };
  switch (message) {
    case WM_GETDLGCODE:
      return 0;
    case SBM_SETPOS: {
      int old = c->bar.pos;
      c->bar.pos = static_cast<int>(wParam);
      Clamp(c->bar);
      if (lParam) Redraw(hwnd, SB_CTL);
      return old;
    }
    case SBM_GETPOS:
      return c->bar.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      int old = c->bar.pos;
      c->bar.min = static_cast<int>(wParam);
      c->bar.max = static_cast<int>(lParam);
      Clamp(c->bar);
      if (message == SBM_SETRANGEREDRAW) Redraw(hwnd, SB_CTL);
      return old;
    }
    case SBM_GETRANGE:
      if (wParam != 0) *reinterpret_cast<int*>(wParam) = c->bar.min;
      if (lParam != 0) *reinterpret_cast<int*>(lParam) = c->bar.max;
      return 0;
    case SBM_ENABLE_ARROWS:
      c->bar.disabled = wParam == ESB_DISABLE_BOTH;
      Redraw(hwnd, SB_CTL);
      return TRUE;
    case SBM_SETSCROLLINFO:
      return SetScrollInfo(hwnd, SB_CTL, reinterpret_cast<LPCSCROLLINFO>(lParam), static_cast<BOOL>(wParam));
    case SBM_GETSCROLLINFO:
      return GetScrollInfo(hwnd, SB_CTL, reinterpret_cast<LPSCROLLINFO>(lParam));
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if ((w->style & WS_DISABLED) || c->bar.disabled) return 0;
      Layout l = LayoutOf(c->bar, length, across);
      int code = 0;
      if (ClickCode(l, along(lParam), &code)) {
        SendScroll(parent, vertical, code, 0, hwnd);
        SendScroll(parent, vertical, SB_ENDSCROLL, 0, hwnd);
      } else if (l.thumb != 0) {
        c->tracking = true;
        c->grabOffset = along(lParam) - l.thumbStart;
        c->bar.trackPos = c->bar.pos;
        SetCapture(hwnd);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (c->tracking) {
        Layout l = LayoutOf(c->bar, length, across);
        c->bar.trackPos = PosFromThumb(c->bar, l, along(lParam) - c->grabOffset);
        SendScroll(parent, vertical, SB_THUMBTRACK, c->bar.trackPos, hwnd);
      }
      return 0;
    case WM_LBUTTONUP:
      if (c->tracking) {
        c->tracking = false;
        ReleaseCapture();
        SendScroll(parent, vertical, SB_THUMBPOSITION, c->bar.trackPos, hwnd);
        SendScroll(parent, vertical, SB_ENDSCROLL, 0, hwnd);
      }
      return 0;
    case WM_CAPTURECHANGED:
      c->tracking = false;
      return 0;
    default: {
      static const ControlTraits traits{.paint = PaintScrollBarControl};
      return DefControlProc(hwnd, message, wParam, lParam, traits);
    }
  }
}

void ScrollBarLayout(const SCROLLINFO& si, int length, int across, int* arrow, int* thumbStart, int* thumb) {
  Bar b;
  b.min = si.nMin;
  b.max = si.nMax;
  b.page = si.nPage;
  b.pos = si.nPos;
  Layout l = LayoutOf(b, length, across);
  *arrow = l.arrow;
  *thumbStart = l.thumbStart;
  *thumb = l.thumb;
}

// A click on a window's own scroll bar (WM_NCLBUTTONDOWN with HTHSCROLL / HTVSCROLL).
void ClickWindowScrollBar(HWND hwnd, int hit, POINT screen) {
  auto w = GetQuiet(hwnd);
  if (!w || (w->style & WS_DISABLED)) return;
  const bool vertical = hit == HTVSCROLL;
  Bar* b = BarOf(hwnd, vertical ? SB_VERT : SB_HORZ);
  if (b == nullptr || b->disabled) return;
  POINT o = ClientOriginOnScreen(hwnd);
  RECT c = ClientRectOf(hwnd);
  const int sb = GetSystemMetrics(SM_CXVSCROLL);
  int length = vertical ? c.bottom : c.right;
  int at = vertical ? screen.y - o.y : screen.x - o.x;
  Layout l = LayoutOf(*b, length, sb);
  int code = 0;
  if (!ClickCode(l, at, &code)) return;
  SendScroll(hwnd, vertical, code, 0, nullptr);
  SendScroll(hwnd, vertical, SB_ENDSCROLL, 0, nullptr);
}

// The painter, reading the model above.
void PaintScrollBarControl(HWND hwnd, HDC hdc) {
  auto w = GetQuiet(hwnd);
  if (!w) return;
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(hwnd, SB_CTL, &si);
  PaintScrollBar(hdc, ClientRectOf(hwnd), (w->style & SBS_VERT) != 0, si, !(w->style & WS_DISABLED));
}

}  // namespace afx::detail

using namespace afx::detail;

int SetScrollInfo(HWND hwnd, int which, LPCSCROLLINFO info, BOOL redraw) {
  Bar* b = BarOf(hwnd, which);
  if (b == nullptr || info == nullptr) return 0;
  if (info->fMask & SIF_RANGE) {
    b->min = info->nMin;
    b->max = std::max(info->nMin, info->nMax);
  }
  if (info->fMask & SIF_PAGE) b->page = info->nPage;
  if (info->fMask & SIF_POS) b->pos = info->nPos;
  Clamp(*b);
  if (redraw) Redraw(hwnd, which);
  return b->pos;
}

BOOL GetScrollInfo(HWND hwnd, int which, LPSCROLLINFO info) {
  Bar* b = BarOf(hwnd, which);
  if (b == nullptr || info == nullptr) return FALSE;
  if (info->fMask & SIF_RANGE) {
    info->nMin = b->min;
    info->nMax = b->max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = b->page;
  if (info->fMask & SIF_POS) info->nPos = b->pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = b->trackPos;
  return TRUE;
}

int SetScrollPos(HWND hwnd, int which, int pos, BOOL redraw) {
  Bar* b = BarOf(hwnd, which);
  if (b == nullptr) return 0;
  int old = b->pos;
  b->pos = pos;
  Clamp(*b);
  if (redraw) Redraw(hwnd, which);
  return old;
}

int GetScrollPos(HWND hwnd, int which) {
  Bar* b = BarOf(hwnd, which);
  return b != nullptr ? b->pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int which, int minPos, int maxPos, BOOL redraw) {
  Bar* b = BarOf(hwnd, which);
  if (b == nullptr) return FALSE;
  b->min = minPos;
  b->max = std::max(minPos, maxPos);
  Clamp(*b);
  if (redraw) Redraw(hwnd, which);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int which, LPINT minPos, LPINT maxPos) {
  Bar* b = BarOf(hwnd, which);
  if (b == nullptr) return FALSE;
  if (minPos != nullptr) *minPos = b->min;
  if (maxPos != nullptr) *maxPos = b->max;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int which, BOOL show) {
  auto w = Get(hwnd);
  if (!w) return FALSE;
  if (which == SB_CTL) {
    ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  DWORD bits = which == SB_HORZ ? WS_HSCROLL : which == SB_VERT ? WS_VSCROLL : WS_HSCROLL | WS_VSCROLL;
  DWORD style = show ? (w->style | bits) : (w->style & ~bits);
  if (style != w->style) {
    SetWindowLongPtrA(hwnd, GWL_STYLE, static_cast<LONG_PTR>(style));
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT which, UINT arrows) {
  if (which == SB_BOTH) return EnableScrollBar(hwnd, SB_HORZ, arrows) && EnableScrollBar(hwnd, SB_VERT, arrows);
  Bar* b = BarOf(hwnd, static_cast<int>(which));
  if (b == nullptr) return FALSE;
  b->disabled = arrows == ESB_DISABLE_BOTH;
  Redraw(hwnd, static_cast<int>(which));
  return TRUE;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rect, const RECT* clip) {
  (void)rect;
  (void)clip;
  if (!IsWindow(hwnd)) return FALSE;
  // Children move with the contents; the whole client area is painted again.
  if (rect == nullptr) {
    for (HWND child = GetWindow(hwnd, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
      RECT r;
      GetWindowRect(child, &r);
      MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
      SetWindowPos(child, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}
