// The up-down control: two arrows that step a position through a range, optionally writing it
// into a buddy window's text. A step first sends UDN_DELTAPOS with the current position and the
// step (a non-zero answer refuses it; the parent may change the step), then moves, writes the
// buddy, and tells the parent with WM_VSCROLL (WM_HSCROLL for UDS_HORZ) SB_THUMBPOSITION and
// SB_ENDSCROLL. The "up" arrow moves towards the range's maximum, which is below the minimum in
// the default range 100..0.
#include <algorithm>
#include <cstdlib>

#include "comctl_internal.h"

namespace afx::detail {
namespace {

class UpDown : public Control {
 public:
  int min = 100;
  int max = 0;
  int pos = 0;
  int base = 10;
  HWND buddy = nullptr;
  int spyToken = 0;
  std::vector<UDACCEL> accel;
  int pressed = 0;  // 1 up, -1 down while the mouse holds an arrow
};

UpDown* UpDownOf(HWND hwnd) { return ControlOf<UpDown>(hwnd); }

bool Horizontal(HWND hwnd) {
  auto w = GetQuiet(hwnd);
  return w && (w->style & UDS_HORZ);
}

// The buddy's text as a number; false when it is not one.
bool ReadBuddy(const UpDown* u, int* value) {
  if (u->buddy == nullptr || !IsWindow(u->buddy)) return false;
  char text[64] = {};
  GetWindowTextA(u->buddy, text, sizeof text);
  std::string digits;
  for (const char* p = text; *p != 0; ++p)
    if (*p != ',' && *p != ' ' && *p != '.') digits += *p;
  if (digits.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(digits.c_str(), &end, u->base == 16 ? 16 : 10);
  if (end == nullptr || *end != 0) return false;
  *value = static_cast<int>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
  return true;
}

void WriteBuddy(HWND hwnd, const UpDown* u) {
  auto w = GetQuiet(hwnd);
  if (!w || !(w->style & UDS_SETBUDDYINT) || u->buddy == nullptr || !IsWindow(u->buddy)) return;
  char text[32];
  if (u->base == 16) {
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(u->pos));
  } else {
    const std::string digits = std::to_string(std::abs(static_cast<long long>(u->pos)));
    std::string s;
    for (size_t i = 0; i < digits.size(); ++i) {
      // A comma before each group of three digits counted from the right.
      if (i > 0 && (digits.size() - i) % 3 == 0 && !(w->style & UDS_NOTHOUSANDS)) s += ',';
      s += digits[i];
    }
    std::snprintf(text, sizeof text, "%s%s", u->pos < 0 ? "-" : "", s.c_str());
  }
  SetWindowTextA(u->buddy, text);
}

int Clamp(const UpDown* u, int v) { return std::clamp(v, std::min(u->min, u->max), std::max(u->min, u->max)); }

// One step of the user's: `up` moves towards the maximum.
void Step(HWND hwnd, bool up) {
  UpDown* u = UpDownOf(hwnd);
  auto w = GetQuiet(hwnd);
  if (u == nullptr || !w || (w->style & WS_DISABLED)) return;
  int current = u->pos;
  if (w->style & UDS_SETBUDDYINT) {
    int fromBuddy;
    if (ReadBuddy(u, &fromBuddy)) current = Clamp(u, fromBuddy);
  }
  const int direction = u->max >= u->min ? 1 : -1;
  NMUPDOWN nm{};
  nm.iPos = current;
  nm.iDelta = (up ? 1 : -1) * direction * (u->accel.empty() ? 1 : static_cast<int>(u->accel.front().nInc));
  // UDN_DELTAPOS goes out before anything moves; its answer can refuse the step.
  if (NotifyWith(hwnd, UDN_DELTAPOS, &nm) != 0 || (u = UpDownOf(hwnd)) == nullptr) return;
  int next = static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(current) + nm.iDelta, INT32_MIN, INT32_MAX));
  const int lo = std::min(u->min, u->max), hi = std::max(u->min, u->max);
  if (next < lo || next > hi) next = (w->style & UDS_WRAP) ? (next < lo ? hi : lo) : Clamp(u, next);
  u->pos = next;
  WriteBuddy(hwnd, u);
  HWND parent = w->parent != nullptr ? w->parent : w->owner;
  if (parent != nullptr) {
    UINT m = Horizontal(hwnd) ? WM_HSCROLL : WM_VSCROLL;
    SendMessageA(parent, m, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(next)), reinterpret_cast<LPARAM>(hwnd));
    SendMessageA(parent, m, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(next)), reinterpret_cast<LPARAM>(hwnd));
  }
  InvalidateRect(hwnd, nullptr, TRUE);
}

// With UDS_ARROWKEYS the buddy's Up and Down keys step the control.
void WatchBuddy(HWND hwnd, UpDown* u) {
  auto w = GetQuiet(hwnd);
  if (!w || !(w->style & UDS_ARROWKEYS) || u->buddy == nullptr) return;
  auto b = GetQuiet(u->buddy);
  if (!b) return;
  static int nextToken = 0x5000;
  u->spyToken = ++nextToken;
  b->spies.emplace_back(u->spyToken, [hwnd](const MSG& m) {
    if (m.message == WM_KEYDOWN && (m.wParam == VK_UP || m.wParam == VK_DOWN) && IsWindow(hwnd))
      Step(hwnd, m.wParam == VK_UP);
  });
}

void UnwatchBuddy(UpDown* u) {
  auto b = GetQuiet(u->buddy);
  if (b && u->spyToken != 0) {
    auto& s = b->spies;
    s.erase(std::remove_if(s.begin(), s.end(), [&](const auto& e) { return e.first == u->spyToken; }), s.end());
  }
  u->spyToken = 0;
}

void SetBuddy(HWND hwnd, UpDown* u, HWND buddy) {
  UnwatchBuddy(u);
  u->buddy = buddy;
  auto w = GetQuiet(hwnd);
  if (!w || buddy == nullptr || !IsWindow(buddy)) return;
  WatchBuddy(hwnd, u);
  // Aligned to a side of the buddy, which gives up that much of its width.
  if (w->style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
    RECT b;
    GetWindowRect(buddy, &b);
    HWND parent = GetParent(hwnd);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&b), 2);
    RECT mine;
    GetWindowRect(hwnd, &mine);
    int width = mine.right - mine.left;
    if (width <= 0) width = GetSystemMetrics(SM_CXVSCROLL);
    const int overlap = 2;
    if (w->style & UDS_ALIGNRIGHT) {
      SetWindowPos(buddy, nullptr, 0, 0, b.right - b.left - width + overlap, b.bottom - b.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      SetWindowPos(hwnd, nullptr, b.right - width, b.top, width, b.bottom - b.top, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      SetWindowPos(buddy, nullptr, b.left + width - overlap, b.top, b.right - b.left - width + overlap, b.bottom - b.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      SetWindowPos(hwnd, nullptr, b.left, b.top, width, b.bottom - b.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  WriteBuddy(hwnd, u);
}

void Paint(HWND hwnd, HDC hdc) {
  UpDown* u = UpDownOf(hwnd);
  auto w = GetQuiet(hwnd);
  if (u == nullptr || !w) return;
  RECT c = ClientRectOf(hwnd);
  const bool horizontal = Horizontal(hwnd);
  const UINT inactive = (w->style & WS_DISABLED) ? DFCS_INACTIVE : 0;
  if (horizontal) {
    RECT left{0, 0, c.right / 2, c.bottom}, right{c.right / 2, 0, c.right, c.bottom};
    DrawFrameControl(hdc, &left, DFC_SCROLL, DFCS_SCROLLLEFT | inactive | (u->pressed < 0 ? DFCS_PUSHED : 0));
    DrawFrameControl(hdc, &right, DFC_SCROLL, DFCS_SCROLLRIGHT | inactive | (u->pressed > 0 ? DFCS_PUSHED : 0));
  } else {
    RECT up{0, 0, c.right, c.bottom / 2}, down{0, c.bottom / 2, c.right, c.bottom};
    DrawFrameControl(hdc, &up, DFC_SCROLL, DFCS_SCROLLUP | inactive | (u->pressed > 0 ? DFCS_PUSHED : 0));
    DrawFrameControl(hdc, &down, DFC_SCROLL, DFCS_SCROLLDOWN | inactive | (u->pressed < 0 ? DFCS_PUSHED : 0));
  }
}

}  // namespace

LRESULT UpDownProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = GetQuiet(hwnd);
  if (!w) return 0;
  if (message == WM_NCCREATE) w->control = std::make_unique<UpDown>();
  UpDown* u = UpDownOf(hwnd);
  if (u == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      // The buddy of UDS_AUTOBUDDY is the window before this one in the z-order.
      if (w->style & UDS_AUTOBUDDY) SetBuddy(hwnd, u, GetWindow(hwnd, GW_HWNDPREV));
      return 0;
    case UDM_SETRANGE:
      u->max = static_cast<short>(LOWORD(lParam));
      u->min = static_cast<short>(HIWORD(lParam));
      u->pos = Clamp(u, u->pos);
      return 0;
    case UDM_GETRANGE:
      return MAKELONG(static_cast<WORD>(u->max), static_cast<WORD>(u->min));
    case UDM_SETRANGE32:
      u->min = static_cast<int>(wParam);
      u->max = static_cast<int>(lParam);
      u->pos = Clamp(u, u->pos);
      return 0;
    case UDM_GETRANGE32:
      if (wParam != 0) *reinterpret_cast<int*>(wParam) = u->min;
      if (lParam != 0) *reinterpret_cast<int*>(lParam) = u->max;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      int old = u->pos;
      u->pos = Clamp(u, message == UDM_SETPOS ? static_cast<short>(LOWORD(lParam)) : static_cast<int>(lParam));
      WriteBuddy(hwnd, u);
      InvalidateRect(hwnd, nullptr, TRUE);
      return message == UDM_SETPOS ? static_cast<LRESULT>(static_cast<WORD>(old)) : old;
    }
    case UDM_GETPOS:
    case UDM_GETPOS32: {
      // With a buddy that shows the number, the position is what the buddy says.
      bool error = false;
      if (w->style & UDS_SETBUDDYINT) {
        int v;
        if (ReadBuddy(u, &v)) u->pos = Clamp(u, v);
        else error = true;
      }
      if (message == UDM_GETPOS32) {
        if (lParam != 0) *reinterpret_cast<BOOL*>(lParam) = error ? TRUE : FALSE;
        return u->pos;
      }
      return MAKELONG(static_cast<WORD>(u->pos), error ? 1 : 0);
    }
    case UDM_SETBUDDY: {
      HWND old = u->buddy;
      SetBuddy(hwnd, u, reinterpret_cast<HWND>(wParam));
      return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(u->buddy);
    case UDM_SETBASE: {
      if (wParam != 10 && wParam != 16) return 0;
      int old = u->base;
      u->base = static_cast<int>(wParam);
      WriteBuddy(hwnd, u);
      return old;
    }
    case UDM_GETBASE:
      return u->base;
    case UDM_SETACCEL: {
      auto* a = reinterpret_cast<const UDACCEL*>(lParam);
      if (a == nullptr) return FALSE;
      u->accel.assign(a, a + std::min<WPARAM>(wParam, 32));
      return TRUE;
    }
    case UDM_GETACCEL: {
      auto* a = reinterpret_cast<UDACCEL*>(lParam);
      size_t n = std::min<size_t>(static_cast<size_t>(wParam), u->accel.size());
      if (a != nullptr) std::copy(u->accel.begin(), u->accel.begin() + static_cast<std::ptrdiff_t>(n), a);
      return static_cast<LRESULT>(u->accel.size());
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (u->buddy != nullptr && IsWindow(u->buddy)) SetFocus(u->buddy);
      RECT c = ClientRectOf(hwnd);
      const bool up = Horizontal(hwnd) ? GET_X_LPARAM(lParam) >= c.right / 2 : GET_Y_LPARAM(lParam) < c.bottom / 2;
      if ((u = UpDownOf(hwnd)) == nullptr) return 0;
      u->pressed = up ? 1 : -1;
      Step(hwnd, up);
      return 0;
    }
    case WM_LBUTTONUP:
      u->pressed = 0;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_KEYDOWN:
      if ((w->style & UDS_ARROWKEYS) && (wParam == VK_UP || wParam == VK_DOWN)) Step(hwnd, wParam == VK_UP);
      return 0;
    case WM_DESTROY:
      UnwatchBuddy(u);
      return 0;
    default: {
      static const ControlTraits traits{.paint = Paint};
      return DefControlProc(hwnd, message, wParam, lParam, traits);
    }
  }
}

}  // namespace afx::detail
