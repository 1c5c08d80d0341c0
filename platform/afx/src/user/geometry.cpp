// Window geometry: frames, rectangles, coordinates, z-order, hit testing, system metrics.
#include <algorithm>

#include "internal.h"

namespace afx::detail {
namespace {

struct Screen {
  SIZE size{1280, 1024};
  RECT work{0, 0, 1280, 984};
};
Screen& TheScreen() {
  static Screen s;
  return s;
}

}  // namespace

SIZE ScreenSize() { return TheScreen().size; }
RECT WorkArea() { return TheScreen().work; }

RECT NonClientInsets(const Window& w) {
  int b = 0;
  if (w.style & WS_THICKFRAME) {
    b = GetSystemMetrics(SM_CXFRAME);
  } else if ((w.style & WS_DLGFRAME) || (w.exStyle & WS_EX_DLGMODALFRAME)) {
    b = GetSystemMetrics(SM_CXDLGFRAME);
  } else if (w.style & WS_BORDER) {
    b = GetSystemMetrics(SM_CXBORDER);
  }
  if (w.exStyle & WS_EX_CLIENTEDGE) b += GetSystemMetrics(SM_CXEDGE);
  if (w.exStyle & WS_EX_STATICEDGE) b += 1;
  RECT r{b, b, b, b};
  if ((w.style & WS_CAPTION) == WS_CAPTION)
    r.top += GetSystemMetrics((w.exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
  if (!(w.style & WS_CHILD) && w.id != 0) r.top += GetSystemMetrics(SM_CYMENU);
  const DWORD bars = FrameScrollBars(w);
  if (bars & WS_VSCROLL) r.right += GetSystemMetrics(SM_CXVSCROLL);
  if (bars & WS_HSCROLL) r.bottom += GetSystemMetrics(SM_CYHSCROLL);
  return r;
}

RECT WindowRectOnScreen(HWND hwnd) {
  auto w = GetQuiet(hwnd);
  if (!w) return RECT{};
  RECT r = w->rect;
  if (w->parent != nullptr) {
    POINT o = ClientOriginOnScreen(w->parent);
    OffsetRect(&r, o.x, o.y);
  }
  return r;
}

POINT ClientOriginOnScreen(HWND hwnd) {
  auto w = GetQuiet(hwnd);
  if (!w) return POINT{0, 0};
  RECT r = WindowRectOnScreen(hwnd);
  RECT in = NonClientInsets(*w);
  return POINT{r.left + in.left, r.top + in.top};
}

RECT ClientRectOf(HWND hwnd) {
  auto w = GetQuiet(hwnd);
  if (!w) return RECT{};
  RECT in = NonClientInsets(*w);
  LONG cx = std::max<LONG>(0, (w->rect.right - w->rect.left) - in.left - in.right);
  LONG cy = std::max<LONG>(0, (w->rect.bottom - w->rect.top) - in.top - in.bottom);
  return RECT{0, 0, cx, cy};
}

}  // namespace afx::detail

using namespace afx::detail;

namespace afx {
void SetScreen(SIZE size, RECT workArea) {
  TheScreen().size = size;
  TheScreen().work = workArea;
}
}  // namespace afx

int GetSystemMetrics(int index) {
  SIZE s = ScreenSize();
  RECT work = WorkArea();
  switch (index) {
    case SM_CXSCREEN: return s.cx;
    case SM_CYSCREEN: return s.cy;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYMENU: return 20;
    case SM_CYSMCAPTION: return 17;
    case SM_CXFULLSCREEN: return work.right - work.left;
    case SM_CYFULLSCREEN: return work.bottom - work.top - 23;
    case SM_CXMIN:
    case SM_CXMINTRACK: return 132;
    case SM_CYMIN:
    case SM_CYMINTRACK: return 38;
    case SM_CXSIZE: return 36;
    case SM_CYSIZE: return 22;
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE: return 19;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING: return 75;
    case SM_CXMAXIMIZED: return work.right - work.left + 8;
    case SM_CYMAXIMIZED: return work.bottom - work.top + 8;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    case SM_CMONITORS: return 1;
    default: return 0;
  }
}

BOOL SystemParametersInfoA(UINT action, UINT, PVOID data, UINT) {
  switch (action) {
    case SPI_GETWORKAREA:
      if (data == nullptr) return FALSE;
      *static_cast<RECT*>(data) = WorkArea();
      return TRUE;
    case SPI_GETKEYBOARDCUES:
    case SPI_GETFLATMENU:
      if (data == nullptr) return FALSE;
      *static_cast<BOOL*>(data) = FALSE;
      return TRUE;
    case SPI_GETNONCLIENTMETRICS: {
      auto* m = static_cast<NONCLIENTMETRICSA*>(data);
      if (m == nullptr || m->cbSize < sizeof(NONCLIENTMETRICSA) - sizeof(int)) return FALSE;
      LOGFONTA base{};
      GetObjectA(afx::DefaultGuiFont(), sizeof base, &base);
      m->iBorderWidth = 1;
      m->iScrollWidth = m->iScrollHeight = 17;
      m->iCaptionWidth = 36;
      m->iCaptionHeight = 22;
      m->lfCaptionFont = base;
      m->lfCaptionFont.lfWeight = FW_BOLD;
      m->iSmCaptionWidth = m->iSmCaptionHeight = 16;
      m->lfSmCaptionFont = base;
      m->iMenuWidth = m->iMenuHeight = 19;
      m->lfMenuFont = base;
      m->lfStatusFont = base;
      m->lfMessageFont = base;
      if (m->cbSize >= sizeof(NONCLIENTMETRICSA)) m->iPaddedBorderWidth = 0;
      return TRUE;
    }
    case SPI_GETICONTITLELOGFONT:
      if (data == nullptr) return FALSE;
      GetObjectA(afx::DefaultGuiFont(), sizeof(LOGFONTA), data);
      return TRUE;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  if (rect == nullptr) return FALSE;
  if (hwnd == GetDesktopWindow()) {
    SIZE s = ScreenSize();
    *rect = RECT{0, 0, s.cx, s.cy};
    return TRUE;
  }
  if (!Get(hwnd)) return FALSE;
  *rect = WindowRectOnScreen(hwnd);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  if (rect == nullptr) return FALSE;
  if (hwnd == GetDesktopWindow()) return GetWindowRect(hwnd, rect);
  if (!Get(hwnd)) return FALSE;
  *rect = ClientRectOf(hwnd);
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  if (point == nullptr || !Get(hwnd)) return FALSE;
  POINT o = ClientOriginOnScreen(hwnd);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  if (point == nullptr || !Get(hwnd)) return FALSE;
  POINT o = ClientOriginOnScreen(hwnd);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT a{0, 0}, b{0, 0};
  if (from != nullptr && from != GetDesktopWindow()) {
    if (!Get(from)) return 0;
    a = ClientOriginOnScreen(from);
  }
  if (to != nullptr && to != GetDesktopWindow()) {
    if (!Get(to)) return 0;
    b = ClientOriginOnScreen(to);
  }
  LONG dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; i < count && points != nullptr; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  SetLastError(NO_ERROR);
  return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (rect == nullptr) return FALSE;
  Window w;
  w.style = style & ~(WS_VSCROLL | WS_HSCROLL);
  w.exStyle = exStyle;
  w.id = menu ? 1 : 0;
  if (style & WS_CHILD) w.id = 0;
  RECT in = NonClientInsets(w);
  if (menu && (style & WS_CHILD)) in.top += GetSystemMetrics(SM_CYMENU);
  rect->left -= in.left;
  rect->top -= in.top;
  rect->right += in.right;
  rect->bottom += in.bottom;
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

namespace {

void Restack(const std::shared_ptr<Window>& w, HWND after) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  std::vector<HWND>* list = nullptr;
  std::vector<HWND> tops;
  if (w->parent != nullptr) {
    auto p = GetQuiet(w->parent);
    if (!p) return;
    list = &p->children;
  } else {
    // Top-level windows live in the window table's list; reorder through a copy.
    return afx::detail::RestackTopLevel(w->hwnd, after);
  }
  auto it = std::find(list->begin(), list->end(), w->hwnd);
  if (it == list->end()) return;
  list->erase(it);
  if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    list->insert(list->begin(), w->hwnd);
  } else if (after == HWND_BOTTOM) {
    list->push_back(w->hwnd);
  } else {
    auto pos = std::find(list->begin(), list->end(), after);
    list->insert(pos == list->end() ? list->end() : std::next(pos), w->hwnd);
  }
}

// A resizable top-level window is sized within the tracking sizes its WM_GETMINMAXINFO answer
// gives (by default the system's minimum and no real maximum). False when
// the window went meanwhile.
bool ClampToTrackSize(HWND hwnd, int* cx, int* cy) {
  MINMAXINFO info{};
  const RECT work = WorkArea();
  info.ptMaxSize = POINT{work.right - work.left, work.bottom - work.top};
  info.ptMaxPosition = POINT{work.left, work.top};
  info.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  info.ptMaxTrackSize = POINT{32767, 32767};
  Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  if (!GetQuiet(hwnd)) return false;
  *cx = std::clamp(*cx, static_cast<int>(info.ptMinTrackSize.x), static_cast<int>(std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x)));
  *cy = std::clamp(*cy, static_cast<int>(info.ptMinTrackSize.y), static_cast<int>(std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y)));
  return true;
}

}  // namespace

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  auto w = Get(hwnd);
  if (!w) return FALSE;
  WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
  if (flags & SWP_NOMOVE) {
    wp.x = w->rect.left;
    wp.y = w->rect.top;
  }
  if (flags & SWP_NOSIZE) {
    wp.cx = w->rect.right - w->rect.left;
    wp.cy = w->rect.bottom - w->rect.top;
  }
  if (!(flags & SWP_NOSIZE) && !(w->style & (WS_CHILD | WS_MINIMIZE | WS_MAXIMIZE)) && (w->style & WS_THICKFRAME)) {
    if (!ClampToTrackSize(hwnd, &wp.cx, &wp.cy)) return FALSE;
  }
  if (!(flags & SWP_NOSENDCHANGING)) {
    Send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (!GetQuiet(hwnd)) return FALSE;
  }
  wp.cx = std::max(0, wp.cx);
  wp.cy = std::max(0, wp.cy);
  const bool moved = wp.x != w->rect.left || wp.y != w->rect.top;
  const bool sized = wp.cx != w->rect.right - w->rect.left || wp.cy != w->rect.bottom - w->rect.top;
  w->rect = RECT{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
  if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normalRect = w->rect;
  UINT done = wp.flags;
  if (!moved) done |= SWP_NOMOVE;
  if (!sized) done |= SWP_NOSIZE;
  if (!(wp.flags & SWP_NOZORDER)) Restack(w, wp.hwndInsertAfter);
  const bool wasVisible = (w->style & WS_VISIBLE) != 0;
  if ((wp.flags & SWP_SHOWWINDOW) && !wasVisible) {
    w->style |= WS_VISIBLE;
  } else if ((wp.flags & SWP_HIDEWINDOW) && wasVisible) {
    w->style &= ~WS_VISIBLE;
  } else {
    done &= ~(SWP_SHOWWINDOW | SWP_HIDEWINDOW);
  }
  w->invalid = true;
  wp.flags = done;
  Send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  if (!GetQuiet(hwnd)) return TRUE;
  if (!(w->style & WS_CHILD)) {
    if ((done & SWP_HIDEWINDOW) && Thread().active == hwnd) ActivateAfterLoss(hwnd);
    if (!(flags & SWP_NOACTIVATE) && (w->style & WS_VISIBLE) && !(done & SWP_HIDEWINDOW)) SetActiveWindow(hwnd);
  }
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) {
  auto w = Get(hwnd);
  if (!w) return FALSE;
  UINT flags = SWP_NOMOVE | SWP_NOSIZE;
  if (w->style & WS_CHILD) flags |= SWP_NOACTIVATE;
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, flags);
}

namespace {

bool Hidden(const Window& w) { return !(w.style & WS_VISIBLE); }

// The deepest visible window under a screen point, below `parent` (top-level windows when null):
// a point outside a window's region misses the window. A WS_EX_TRANSPARENT window is hit like any
// other (it is painted after the siblings below it, but takes the mouse over its own area).
HWND DeepestAt(HWND parent, POINT screen, bool skipDisabled) {
  std::vector<HWND> list;
  if (parent == nullptr) {
    list = TopLevels();
  } else {
    auto p = GetQuiet(parent);
    if (!p) return nullptr;
    std::lock_guard<std::recursive_mutex> g(Lock());
    list = p->children;
  }
  for (HWND h : list) {
    auto w = GetQuiet(h);
    if (!w || Hidden(*w)) continue;
    RECT r = WindowRectOnScreen(h);
    if (!PtInRect(&r, screen)) continue;
    // A window region shapes the window for the mouse as for painting.
    if (w->region != nullptr && !PtInRegion(w->region, screen.x - r.left, screen.y - r.top)) continue;
    if (skipDisabled && (w->style & WS_DISABLED) && (w->style & WS_CHILD)) continue;
    LRESULT hit = Send(h, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
    if (hit == HTTRANSPARENT) continue;
    if (hit == HTCLIENT || hit == HTNOWHERE) {
      if (HWND deeper = DeepestAt(h, screen, skipDisabled)) return deeper;
    }
    return h;
  }
  return nullptr;
}

}  // namespace

namespace afx::detail {
HWND HitWindow(POINT screen) { return DeepestAt(nullptr, screen, true); }
}  // namespace afx::detail

HWND WindowFromPoint(POINT point) { return DeepestAt(nullptr, point, true); }

HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags) {
  auto p = Get(parent);
  if (!p) return nullptr;
  RECT client = ClientRectOf(parent);
  if (!PtInRect(&client, point)) return nullptr;
  POINT origin = ClientOriginOnScreen(parent);
  POINT screen{point.x + origin.x, point.y + origin.y};
  std::vector<HWND> list;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    list = p->children;
  }
  for (HWND h : list) {
    auto w = GetQuiet(h);
    if (!w) continue;
    if ((flags & CWP_SKIPINVISIBLE) && Hidden(*w)) continue;
    if ((flags & CWP_SKIPDISABLED) && (w->style & WS_DISABLED)) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (w->exStyle & WS_EX_TRANSPARENT)) continue;
    RECT r = WindowRectOnScreen(h);
    if (PtInRect(&r, screen)) return h;
  }
  return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT point) { return ChildWindowFromPointEx(parent, point, CWP_ALL); }

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
  auto w = Get(hwnd);
  if (!w || placement == nullptr) return FALSE;
  placement->length = sizeof(WINDOWPLACEMENT);
  placement->flags = 0;
  placement->showCmd = !(w->style & WS_VISIBLE)     ? SW_HIDE
                       : (w->style & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                       : (w->style & WS_MAXIMIZE)   ? SW_SHOWMAXIMIZED
                                                    : SW_SHOWNORMAL;
  placement->ptMinPosition = POINT{-1, -1};
  placement->ptMaxPosition = POINT{-1, -1};
  placement->rcNormalPosition = w->normalRect;
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
  auto w = Get(hwnd);
  if (!w || placement == nullptr) return FALSE;
  const RECT& r = placement->rcNormalPosition;
  w->normalRect = r;
  if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE)))
    SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(hwnd, static_cast<int>(placement->showCmd));
  return TRUE;
}

int SetWindowRgn(HWND hwnd, HRGN region, BOOL) {
  auto w = Get(hwnd);
  if (!w) return 0;
  if (w->region != nullptr && w->region != region) DeleteObject(w->region);
  w->region = region;
  w->invalid = true;
  return 1;
}

int GetWindowRgn(HWND hwnd, HRGN) {
  auto w = Get(hwnd);
  if (!w || w->region == nullptr) return 0;
  return 2;  // SIMPLEREGION
}

// Painting bookkeeping.
BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL) {
  if (hwnd == nullptr) return TRUE;
  auto w = Get(hwnd);
  if (!w) return FALSE;
  w->invalid = true;
  return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN, BOOL erase) { return InvalidateRect(hwnd, nullptr, erase); }

BOOL ValidateRect(HWND hwnd, const RECT*) {
  auto w = GetQuiet(hwnd);
  if (w) w->invalid = false;
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) { return Get(hwnd) ? TRUE : FALSE; }

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags) {
  if (flags & RDW_INVALIDATE) return InvalidateRect(hwnd, rect, (flags & RDW_ERASE) != 0);
  if (flags & RDW_VALIDATE) return ValidateRect(hwnd, rect);
  return hwnd == nullptr || IsWindow(hwnd);
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
  auto w = Get(hwnd);
  if (!w) return FALSE;
  if (rect != nullptr) *rect = w->invalid ? ClientRectOf(hwnd) : RECT{};
  return w->invalid ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------------
// Rectangles.

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (rect == nullptr) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT dst, const RECT* src) {
  if (dst == nullptr || src == nullptr) return FALSE;
  *dst = *src;
  return TRUE;
}

BOOL InflateRect(LPRECT rect, int dx, int dy) {
  if (rect == nullptr) return FALSE;
  rect->left -= dx;
  rect->top -= dy;
  rect->right += dx;
  rect->bottom += dy;
  return TRUE;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
  if (rect == nullptr) return FALSE;
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
  return TRUE;
}

BOOL IsRectEmpty(const RECT* rect) {
  return rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top;
}

BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (dst == nullptr || a == nullptr || b == nullptr) return FALSE;
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    *dst = RECT{};
    return FALSE;
  }
  *dst = r;
  return TRUE;
}

BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (dst == nullptr || a == nullptr || b == nullptr) return FALSE;
  if (IsRectEmpty(a)) {
    *dst = IsRectEmpty(b) ? RECT{} : *b;
    return !IsRectEmpty(dst);
  }
  if (IsRectEmpty(b)) {
    *dst = *a;
    return TRUE;
  }
  *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
              std::max(a->bottom, b->bottom)};
  return TRUE;
}

BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (dst == nullptr || a == nullptr || b == nullptr) return FALSE;
  RECT r = *a;
  RECT i;
  if (IntersectRect(&i, a, b)) {
    if (i.top == r.top && i.bottom == r.bottom) {
      if (i.left == r.left) r.left = i.right;
      else if (i.right == r.right) r.right = i.left;
    } else if (i.left == r.left && i.right == r.right) {
      if (i.top == r.top) r.top = i.bottom;
      else if (i.bottom == r.bottom) r.bottom = i.top;
    }
  }
  *dst = r;
  return !IsRectEmpty(dst);
}

BOOL EqualRect(const RECT* a, const RECT* b) {
  if (a == nullptr || b == nullptr) return FALSE;
  return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL PtInRect(const RECT* rect, POINT p) {
  return rect != nullptr && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom;
}
