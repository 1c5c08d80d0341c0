// The trackbar (slider), horizontal or vertical, over any range of integers (negative ones too).
// The user's moves change the position and then tell the parent with WM_HSCROLL / WM_VSCROLL:
// TB_THUMBTRACK while the thumb is dragged, TB_THUMBPOSITION when it is let go, TB_PAGEUP /
// TB_PAGEDOWN for clicks beside the thumb, TB_LINEUP / TB_LINEDOWN and the others for keys and
// the mouse wheel, each followed by TB_ENDTRACK; when the mouse is released the parent gets
// NM_RELEASEDCAPTURE.
// Messages (TBM_SETPOS ...) notify nobody.
#include <algorithm>

#include "comctl_internal.h"

namespace afx::detail {
namespace {

constexpr int kThumbBreadth = 11;  // along the channel
constexpr int kMargin = 8;         // between the channel's ends and the window's edges

class Trackbar : public Control {
 public:
  int min = 0;
  int max = 100;
  int pos = 0;
  int ticFreq = 1;
  int page = 20;
  bool pageSet = false;
  int line = 1;
  int selStart = 0, selEnd = 0;
  std::vector<int> tics;
  int thumbLength = 20;
  bool dragging = false;
  int grab = 0;
  bool captured = false;
  HWND buddyLeft = nullptr, buddyRight = nullptr;
};

Trackbar* BarOf(HWND hwnd) { return ControlOf<Trackbar>(hwnd); }

bool Vertical(HWND hwnd) {
  auto w = GetQuiet(hwnd);
  return w && (w->style & TBS_VERT);
}

int Length(HWND hwnd) {
  RECT c = ClientRectOf(hwnd);
  return Vertical(hwnd) ? c.bottom : c.right;
}

// The pixel (along the channel) of a position, and back.
int PixelOf(HWND hwnd, const Trackbar* t, int pos) {
  const int span = std::max(1, Length(hwnd) - 2 * kMargin);
  const int range = t->max - t->min;
  if (range <= 0) return kMargin;
  return kMargin + static_cast<int>(static_cast<int64_t>(pos - t->min) * span / range);
}

int PosOf(HWND hwnd, const Trackbar* t, int pixel) {
  const int span = std::max(1, Length(hwnd) - 2 * kMargin);
  const int range = t->max - t->min;
  const int at = std::clamp(pixel - kMargin, 0, span);
  return t->min + static_cast<int>((static_cast<int64_t>(at) * range + span / 2) / span);
}

RECT ThumbRect(HWND hwnd, const Trackbar* t) {
  RECT c = ClientRectOf(hwnd);
  const int p = PixelOf(hwnd, t, t->pos);
  if (Vertical(hwnd)) {
    int x = (c.right - t->thumbLength) / 2;
    return RECT{x, p - kThumbBreadth / 2, x + t->thumbLength, p - kThumbBreadth / 2 + kThumbBreadth};
  }
  int y = (c.bottom - t->thumbLength) / 2;
  return RECT{p - kThumbBreadth / 2, y, p - kThumbBreadth / 2 + kThumbBreadth, y + t->thumbLength};
}

void Tell(HWND hwnd, int code, int pos) {
  auto w = GetQuiet(hwnd);
  if (!w) return;
  HWND parent = w->parent != nullptr ? w->parent : w->owner;
  if (parent == nullptr) return;
  SendMessageA(parent, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)),
               reinterpret_cast<LPARAM>(hwnd));
}

void SetPos(HWND hwnd, Trackbar* t, int pos) {
  pos = std::clamp(pos, t->min, std::max(t->min, t->max));
  if (pos != t->pos) {
    t->pos = pos;
    InvalidateRect(hwnd, nullptr, TRUE);
  }
}

void Clamp(HWND hwnd, Trackbar* t) {
  if (!t->pageSet) t->page = std::max(1, (t->max - t->min) / 5);
  SetPos(hwnd, t, t->pos);
  InvalidateRect(hwnd, nullptr, TRUE);
}

std::vector<int> AllTics(HWND hwnd, const Trackbar* t) {
  auto w = GetQuiet(hwnd);
  std::vector<int> out;
  if (!w || (w->style & TBS_NOTICKS)) return out;
  out.push_back(t->min);
  if ((w->style & TBS_AUTOTICKS) && t->ticFreq > 0)
    for (int v = t->min + t->ticFreq; v < t->max; v += t->ticFreq) out.push_back(v);
  for (int v : t->tics)
    if (v > t->min && v < t->max) out.push_back(v);
  if (t->max != t->min) out.push_back(t->max);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

void Paint(HWND hwnd, HDC hdc) {
  Trackbar* t = BarOf(hwnd);
  auto w = GetQuiet(hwnd);
  if (t == nullptr || !w) return;
  RECT c = ClientRectOf(hwnd);
  HBRUSH bg = ControlColors(hwnd, WM_CTLCOLORSTATIC, hdc);
  FillRect(hdc, &c, bg != nullptr ? bg : GetSysColorBrush(COLOR_3DFACE));
  const bool vertical = Vertical(hwnd);
  const int length = Length(hwnd);
  const int across = vertical ? c.right : c.bottom;
  const int mid = across / 2;
  RECT channel = vertical ? RECT{mid - 2, kMargin, mid + 2, length - kMargin} : RECT{kMargin, mid - 2, length - kMargin, mid + 2};
  DrawEdge(hdc, &channel, EDGE_SUNKEN, BF_RECT);
  // A disabled track bar greys its tics and shows its thumb's face dithered.
  const bool enabled = !(w->style & WS_DISABLED);
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  HGDIOBJ oldPen = SelectObject(hdc, pen);
  const bool both = (w->style & TBS_BOTH) != 0, top = (w->style & TBS_TOP) != 0;
  for (int v : AllTics(hwnd, t)) {
    int p = PixelOf(hwnd, t, v);
    auto tick = [&](int from, int to) {
      if (vertical) {
        MoveToEx(hdc, from, p, nullptr);
        LineTo(hdc, to, p);
      } else {
        MoveToEx(hdc, p, from, nullptr);
        LineTo(hdc, p, to);
      }
    };
    const int reach = t->thumbLength / 2 + 2;
    if (both || top) tick(mid - reach - 4, mid - reach);
    if (both || !top) tick(mid + reach, mid + reach + 4);
  }
  SelectObject(hdc, oldPen);
  DeleteObject(pen);
  if (!(w->style & TBS_NOTHUMB)) {
    RECT thumb = ThumbRect(hwnd, t);
    DrawEdge(hdc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
    if (!enabled) {
      const COLORREF light = GetSysColor(COLOR_3DHILIGHT);
      for (int y = thumb.top; y < thumb.bottom; ++y)
        for (int x = thumb.left + ((y - thumb.top) & 1); x < thumb.right; x += 2) SetPixel(hdc, x, y, light);
    }
  }
  if (t->focused) {
    RECT f = c;
    DrawFocusRect(hdc, &f);
  }
}

}  // namespace

LRESULT TrackbarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = GetQuiet(hwnd);
  if (!w) return 0;
  if (message == WM_NCCREATE) w->control = std::make_unique<Trackbar>();
  Trackbar* t = BarOf(hwnd);
  if (t == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  const bool vertical = Vertical(hwnd);
  auto along = [&](LPARAM p) { return vertical ? GET_Y_LPARAM(p) : GET_X_LPARAM(p); };
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case TBM_GETPOS:
      return t->pos;
    case TBM_GETRANGEMIN:
      return t->min;
    case TBM_GETRANGEMAX:
      return t->max;
    case TBM_SETPOS:
      SetPos(hwnd, t, static_cast<int>(lParam));
      return 0;
    case TBM_SETRANGE:
      t->min = static_cast<short>(LOWORD(lParam));
      t->max = static_cast<short>(HIWORD(lParam));
      Clamp(hwnd, t);
      return 0;
    case TBM_SETRANGEMIN:
      t->min = static_cast<int>(lParam);
      Clamp(hwnd, t);
      return 0;
    case TBM_SETRANGEMAX:
      t->max = static_cast<int>(lParam);
      Clamp(hwnd, t);
      return 0;
    case TBM_SETTICFREQ:
      t->ticFreq = static_cast<int>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_SETTIC:
      if (static_cast<int>(lParam) < t->min || static_cast<int>(lParam) > t->max) return FALSE;
      t->tics.push_back(static_cast<int>(lParam));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case TBM_CLEARTICS:
      t->tics.clear();
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_GETNUMTICS:
      return (w->style & TBS_NOTICKS) ? 0 : static_cast<LRESULT>(AllTics(hwnd, t).size());
    case TBM_GETTIC: {
      std::vector<int> inner;
      for (int v : AllTics(hwnd, t))
        if (v != t->min && v != t->max) inner.push_back(v);
      return static_cast<size_t>(wParam) < inner.size() ? inner[static_cast<size_t>(wParam)] : -1;
    }
    case TBM_GETTICPOS: {
      std::vector<int> inner;
      for (int v : AllTics(hwnd, t))
        if (v != t->min && v != t->max) inner.push_back(v);
      return static_cast<size_t>(wParam) < inner.size() ? PixelOf(hwnd, t, inner[static_cast<size_t>(wParam)]) : -1;
    }
    case TBM_SETSEL:
      t->selStart = static_cast<short>(LOWORD(lParam));
      t->selEnd = static_cast<short>(HIWORD(lParam));
      return 0;
    case TBM_SETSELSTART:
      t->selStart = static_cast<int>(lParam);
      return 0;
    case TBM_SETSELEND:
      t->selEnd = static_cast<int>(lParam);
      return 0;
    case TBM_GETSELSTART:
      return t->selStart;
    case TBM_GETSELEND:
      return t->selEnd;
    case TBM_CLEARSEL:
      t->selStart = t->selEnd = 0;
      return 0;
    case TBM_SETPAGESIZE: {
      int old = t->page;
      t->page = static_cast<int>(lParam);
      t->pageSet = true;
      return old;
    }
    case TBM_GETPAGESIZE:
      return t->page;
    case TBM_SETLINESIZE: {
      int old = t->line;
      t->line = static_cast<int>(lParam);
      return old;
    }
    case TBM_GETLINESIZE:
      return t->line;
    case TBM_GETTHUMBRECT:
      if (lParam != 0) *reinterpret_cast<RECT*>(lParam) = ThumbRect(hwnd, t);
      return 0;
    case TBM_GETCHANNELRECT:
      if (lParam != 0) {
        RECT c = ClientRectOf(hwnd);
        int mid = (vertical ? c.right : c.bottom) / 2;
        *reinterpret_cast<RECT*>(lParam) = vertical ? RECT{mid - 2, kMargin, mid + 2, c.bottom - kMargin}
                                                    : RECT{kMargin, mid - 2, c.right - kMargin, mid + 2};
      }
      return 0;
    case TBM_SETTHUMBLENGTH:
      t->thumbLength = std::max(4, static_cast<int>(wParam));
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_GETTHUMBLENGTH:
      return t->thumbLength;
    case TBM_SETBUDDY: {
      HWND& slot = wParam ? t->buddyLeft : t->buddyRight;
      HWND old = slot;
      slot = reinterpret_cast<HWND>(lParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case TBM_GETBUDDY:
      return reinterpret_cast<LRESULT>(wParam ? t->buddyLeft : t->buddyRight);
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd);
      if ((t = BarOf(hwnd)) == nullptr) return 0;
      SetCapture(hwnd);
      t->captured = true;
      const int at = along(lParam);
      RECT thumb = ThumbRect(hwnd, t);
      const int start = vertical ? thumb.top : thumb.left, end = vertical ? thumb.bottom : thumb.right;
      if (at >= start && at < end) {
        t->dragging = true;
        t->grab = at - PixelOf(hwnd, t, t->pos);
        return 0;
      }
      // A click beside the thumb moves it a page towards the click.
      const bool before = at < start;
      SetPos(hwnd, t, t->pos + (before ? -t->page : t->page));
      Tell(hwnd, before ? TB_PAGEUP : TB_PAGEDOWN, 0);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (t->dragging) {
        int pos = PosOf(hwnd, t, along(lParam) - t->grab);
        if (pos != t->pos) {
          SetPos(hwnd, t, pos);
          Tell(hwnd, TB_THUMBTRACK, t->pos);
        }
      }
      return 0;
    case WM_LBUTTONUP: {
      if (!t->captured) return 0;
      const bool dragged = t->dragging;
      t->dragging = false;
      t->captured = false;
      if (dragged) Tell(hwnd, TB_THUMBPOSITION, t->pos);
      Tell(hwnd, TB_ENDTRACK, 0);
      ReleaseCapture();
      if (IsWindow(hwnd)) Notify(hwnd, NM_RELEASEDCAPTURE);
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (t->captured && reinterpret_cast<HWND>(lParam) != hwnd) {
        t->captured = false;
        t->dragging = false;
      }
      return 0;
    case WM_KEYDOWN: {
      int code = -1, pos = t->pos;
      // Up and left decrease, down and right increase (a vertical bar's top is its minimum).
      switch (wParam) {
        case VK_LEFT:
        case VK_UP: code = TB_LINEUP, pos -= t->line; break;
        case VK_RIGHT:
        case VK_DOWN: code = TB_LINEDOWN, pos += t->line; break;
        case VK_PRIOR: code = TB_PAGEUP, pos -= t->page; break;
        case VK_NEXT: code = TB_PAGEDOWN, pos += t->page; break;
        case VK_HOME: code = TB_TOP, pos = t->min; break;
        case VK_END: code = TB_BOTTOM, pos = t->max; break;
        default: return 0;
      }
      SetPos(hwnd, t, pos);
      Tell(hwnd, code, t->pos);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      // Each notch of the wheel is a line: away from the user as Up, towards the user as Down,
      // and the move ends at once.
      const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
      if (notches == 0) return 0;
      SetPos(hwnd, t, t->pos - notches * t->line);
      Tell(hwnd, notches > 0 ? TB_LINEUP : TB_LINEDOWN, t->pos);
      Tell(hwnd, TB_ENDTRACK, 0);
      return 0;
    }
    case WM_KEYUP:
      if (wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_UP || wParam == VK_DOWN || wParam == VK_PRIOR ||
          wParam == VK_NEXT || wParam == VK_HOME || wParam == VK_END)
        Tell(hwnd, TB_ENDTRACK, 0);
      return 0;
    default: {
      static const ControlTraits traits{.paint = Paint, .tracksFocus = true, .focusRepaint = Repaint::Erase};
      return DefControlProc(hwnd, message, wParam, lParam, traits);
    }
  }
}

}  // namespace afx::detail
