// The progress bar: a range, a position and a step, shown as blocks (or a smooth bar).
#include <algorithm>

#include "comctl_internal.h"

namespace afx::detail {
namespace {

class Progress : public Control {
 public:
  int low = 0;
  int high = 100;
  int pos = 0;
  int step = 10;
  COLORREF bar = CLR_DEFAULT;
  COLORREF bk = CLR_DEFAULT;
};

Progress* ProgressOf(HWND hwnd) { return ControlOf<Progress>(hwnd); }

int SetPos(HWND hwnd, Progress* p, int pos) {
  int old = p->pos;
  p->pos = std::clamp(pos, std::min(p->low, p->high), std::max(p->low, p->high));
  if (p->pos != old) InvalidateRect(hwnd, nullptr, TRUE);
  return old;
}

void Paint(HWND hwnd, HDC hdc) {
  Progress* p = ProgressOf(hwnd);
  auto w = GetQuiet(hwnd);
  if (p == nullptr || !w) return;
  RECT c = ClientRectOf(hwnd);
  HBRUSH bg = CreateSolidBrush(p->bk != CLR_DEFAULT ? p->bk : GetSysColor(COLOR_3DFACE));
  FillRect(hdc, &c, bg);
  DeleteObject(bg);
  RECT inner = c;
  DrawEdge(hdc, &inner, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  InflateRect(&inner, -1, -1);
  const int range = p->high - p->low;
  if (range <= 0 || IsRectEmpty(&inner)) return;
  const bool vertical = (w->style & PBS_VERTICAL) != 0;
  const int length = vertical ? inner.bottom - inner.top : inner.right - inner.left;
  const int filled = static_cast<int>(static_cast<int64_t>(length) * (p->pos - p->low) / range);
  HBRUSH brush = CreateSolidBrush(p->bar != CLR_DEFAULT ? p->bar : GetSysColor(COLOR_HIGHLIGHT));
  if (w->style & PBS_SMOOTH) {
    RECT r = vertical ? RECT{inner.left, inner.bottom - filled, inner.right, inner.bottom}
                      : RECT{inner.left, inner.top, inner.left + filled, inner.bottom};
    FillRect(hdc, &r, brush);
  } else {
    // Blocks two thirds as long as the bar is thick, with a gap of two pixels.
    const int thickness = vertical ? inner.right - inner.left : inner.bottom - inner.top;
    const int block = std::max(2, thickness * 2 / 3);
    for (int at = 0; at < filled; at += block + 2) {
      int end = std::min(at + block, length);
      RECT r = vertical ? RECT{inner.left, inner.bottom - end, inner.right, inner.bottom - at}
                        : RECT{inner.left + at, inner.top, inner.left + end, inner.bottom};
      FillRect(hdc, &r, brush);
    }
  }
  DeleteObject(brush);
}

}  // namespace

LRESULT ProgressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = GetQuiet(hwnd);
  if (!w) return 0;
  if (message == WM_NCCREATE) w->control = std::make_unique<Progress>();
  Progress* p = ProgressOf(hwnd);
  if (p == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  switch (message) {
    case PBM_SETRANGE: {
      LRESULT old = MAKELONG(static_cast<WORD>(p->low), static_cast<WORD>(p->high));
      p->low = LOWORD(lParam);
      p->high = HIWORD(lParam);
      SetPos(hwnd, p, p->pos);
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case PBM_SETRANGE32: {
      LRESULT old = MAKELONG(static_cast<WORD>(p->low), static_cast<WORD>(p->high));
      p->low = static_cast<int>(wParam);
      p->high = static_cast<int>(lParam);
      SetPos(hwnd, p, p->pos);
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case PBM_GETRANGE: {
      if (lParam != 0) *reinterpret_cast<PBRANGE*>(lParam) = PBRANGE{p->low, p->high};
      return wParam ? p->low : p->high;
    }
    case PBM_SETPOS:
      return SetPos(hwnd, p, static_cast<int>(wParam));
    case PBM_DELTAPOS:
      return SetPos(hwnd, p, p->pos + static_cast<int>(wParam));
    case PBM_SETSTEP: {
      int old = p->step;
      p->step = static_cast<int>(wParam);
      return old;
    }
    case PBM_STEPIT: {
      // Stepping past the end starts again from the beginning.
      int next = p->pos + p->step;
      if (next > std::max(p->low, p->high)) next = std::min(p->low, p->high) + (next - std::max(p->low, p->high));
      int old = p->pos;
      SetPos(hwnd, p, next);
      return old;
    }
    case PBM_GETPOS:
      return p->pos;
    case PBM_SETBARCOLOR: {
      COLORREF old = p->bar;
      p->bar = static_cast<COLORREF>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return static_cast<LRESULT>(old);
    }
    case PBM_SETBKCOLOR: {
      COLORREF old = p->bk;
      p->bk = static_cast<COLORREF>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return static_cast<LRESULT>(old);
    }
    default: {
      static const ControlTraits traits{.paint = Paint};
      return DefControlProc(hwnd, message, wParam, lParam, traits);
    }
  }
}

}  // namespace afx::detail
