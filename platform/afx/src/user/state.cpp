// Window state: visibility, enabled state, minimised and maximised windows, keyboard focus,
// activation and mouse capture.
#include <algorithm>

#include "internal.h"

using namespace afx::detail;

namespace afx::detail {
namespace {

bool WithinTree(HWND root, HWND hwnd) {
  for (auto w = GetQuiet(hwnd); w; w = GetQuiet(w->parent)) {
    if (w->hwnd == root) return true;
    if (w->parent == nullptr) break;
  }
  return false;
}

bool Activatable(HWND hwnd, HWND except) {
  auto w = GetQuiet(hwnd);
  return w && hwnd != except && w->state == 0 && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) &&
         !(w->style & WS_CHILD) && w->thread == Thread().id;
}

// Focus being moved by SetFocus but not yet announced with WM_SETFOCUS.
thread_local HWND t_focusPending = nullptr;

}  // namespace

void DropFocusAndCaptureWithin(HWND hwnd) {
  ThreadState& ts = Thread();
  if (ts.focus != nullptr && WithinTree(hwnd, ts.focus)) SetFocus(nullptr);
  if (ts.capture != nullptr && WithinTree(hwnd, ts.capture)) ReleaseCapture();
}

void ActivateAfterLoss(HWND gone) {
  ThreadState& ts = Thread();
  if (ts.active != gone && ts.active != nullptr) return;
  auto w = GetQuiet(gone);
  HWND next = nullptr;
  // The owner takes it. An owner that is shown but disabled is still held by a modal loop (a
  // modal dialog hidden before its owner is enabled again): the activation stays where it is
  // until the owner is enabled and activated, rather than going to some other window.
  if (w && Activatable(w->owner, gone)) next = w->owner;
  if (next == nullptr && w && w->owner != nullptr) {
    auto owner = GetQuiet(w->owner);
    if (owner && (owner->style & WS_VISIBLE) && (owner->style & WS_DISABLED) && !(owner->style & WS_CHILD)) return;
  }
  if (next == nullptr) {
    for (HWND h : TopLevels()) {
      if (Activatable(h, gone)) {
        next = h;
        break;
      }
    }
  }
  // With no other window to take it, the activation stays where it is (a hidden modal dialog
  // whose owner is still disabled stays active until its owner is enabled and activated).
  if (next != nullptr) SetActiveWindow(next);
}

}  // namespace afx::detail

BOOL IsWindowVisible(HWND hwnd) {
  auto w = GetQuiet(hwnd);
  if (!w) return FALSE;
  for (; w; w = GetQuiet(w->parent)) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
    if (w->parent == nullptr) break;
  }
  return TRUE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  auto w = GetQuiet(hwnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
  auto w = GetQuiet(hwnd);
  return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  auto w = GetQuiet(hwnd);
  return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hwnd, int command) {
  auto w = Get(hwnd);
  if (!w) return FALSE;
  const bool wasVisible = (w->style & WS_VISIBLE) != 0;
  const bool child = (w->style & WS_CHILD) != 0;
  if (command == SW_HIDE) {
    if (!wasVisible) return FALSE;
    Send(hwnd, WM_SHOWWINDOW, FALSE, 0);
    if (!GetQuiet(hwnd)) return TRUE;
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
  }

  // The shape: minimised, maximised or restored.
  RECT target = w->rect;
  bool reshape = false;
  DWORD shape = w->style & (WS_MINIMIZE | WS_MAXIMIZE);
  switch (command) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
      if (!(w->style & WS_MINIMIZE)) {
        if (!(w->style & WS_MAXIMIZE)) w->normalRect = w->rect;
        shape = WS_MINIMIZE;
        target = RECT{w->rect.left, w->rect.top, w->rect.left + 160, w->rect.top + 28};
        reshape = true;
      }
      break;
    case SW_SHOWMAXIMIZED:
      if (!(w->style & WS_MAXIMIZE) && !child) {
        if (!(w->style & WS_MINIMIZE)) w->normalRect = w->rect;
        shape = WS_MAXIMIZE;
        target = WorkArea();
        InflateRect(&target, NonClientInsets(*w).left, NonClientInsets(*w).left);
        reshape = true;
      }
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
      if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
        shape = 0;
        target = w->normalRect;
        reshape = true;
      }
      break;
    default:
      break;
  }
  if (!wasVisible) {
    Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
    if (!GetQuiet(hwnd)) return FALSE;
  }
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW;
  if (reshape) {
    w->style = (w->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | shape;
  } else {
    flags |= SWP_NOMOVE | SWP_NOSIZE;
  }
  SetWindowPos(hwnd, nullptr, target.left, target.top, target.right - target.left, target.bottom - target.top,
               flags);
  if (!GetQuiet(hwnd)) return wasVisible;
  const bool activate = command == SW_SHOWNORMAL || command == SW_SHOW || command == SW_SHOWMAXIMIZED ||
                        command == SW_RESTORE || command == SW_SHOWDEFAULT || command == SW_SHOWMINIMIZED;
  if (!child && activate && !(w->style & WS_DISABLED)) {
    SetActiveWindow(hwnd);
  } else if (!child && (command == SW_MINIMIZE || command == SW_FORCEMINIMIZE) && Thread().active == hwnd) {
    ActivateAfterLoss(hwnd);
  }
  return wasVisible ? TRUE : FALSE;
}

BOOL ShowOwnedPopups(HWND hwnd, BOOL show) {
  if (!Get(hwnd)) return FALSE;
  for (HWND h : TopLevels()) {
    auto o = GetQuiet(h);
    if (o && o->owner == hwnd) ShowWindow(h, show ? SW_SHOWNOACTIVATE : SW_HIDE);
  }
  return TRUE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  auto w = Get(hwnd);
  if (!w) return FALSE;
  const bool wasDisabled = (w->style & WS_DISABLED) != 0;
  if (enable && wasDisabled) {
    w->style &= ~WS_DISABLED;
    w->invalid = true;
    Send(hwnd, WM_ENABLE, TRUE, 0);
  } else if (!enable && !wasDisabled) {
    Send(hwnd, WM_CANCELMODE, 0, 0);
    if (!GetQuiet(hwnd)) return FALSE;
    w->style |= WS_DISABLED;
    w->invalid = true;
    ThreadState& ts = Thread();
    if (ts.focus != nullptr && WithinTree(hwnd, ts.focus)) SetFocus(nullptr);
    if (ts.capture != nullptr && WithinTree(hwnd, ts.capture)) ReleaseCapture();
    Send(hwnd, WM_ENABLE, FALSE, 0);
  }
  return wasDisabled ? TRUE : FALSE;
}

HWND SetFocus(HWND hwnd) {
  ThreadState& ts = Thread();
  if (hwnd != nullptr) {
    auto w = Get(hwnd);
    if (!w) return nullptr;
    if (w->thread != ts.id) {
      SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
      return nullptr;
    }
    HWND top = GetAncestor(hwnd, GA_ROOT);
    if (top != ts.active && top != nullptr) {
      SetActiveWindow(top);
      if (!GetQuiet(hwnd)) return nullptr;
    }
  }
  HWND old = ts.focus;
  if (old == hwnd) return old;
  ts.focus = hwnd;
  if (old != nullptr && GetQuiet(old) && old != t_focusPending) {
    HWND outer = t_focusPending;
    t_focusPending = hwnd;
    Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    t_focusPending = outer;
    if (ts.focus != hwnd) return old;  // a handler moved the focus elsewhere
  }
  if (hwnd != nullptr && GetQuiet(hwnd)) Send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() {
  ThreadState& ts = Thread();
  if (ts.focus != nullptr && !GetQuiet(ts.focus)) ts.focus = nullptr;
  return ts.focus;
}

HWND SetActiveWindow(HWND hwnd) {
  ThreadState& ts = Thread();
  if (hwnd != nullptr) {
    if (!Get(hwnd)) return nullptr;
    hwnd = GetAncestor(hwnd, GA_ROOT);
  }
  HWND old = ts.active;
  if (old != nullptr && !GetQuiet(old)) old = nullptr;
  if (old == hwnd) return old;
  ts.active = hwnd;
  if (old != nullptr) {
    Send(old, WM_NCACTIVATE, FALSE, 0);
    if (GetQuiet(old))
      Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0), reinterpret_cast<LPARAM>(hwnd));
    if (ts.active != hwnd) return old;
  }
  if (hwnd == nullptr) {
    if (ts.focus != nullptr) SetFocus(nullptr);
    return old;
  }
  RestackTopLevel(hwnd, HWND_TOP);
  // Windows owned by the activated one stay above it, in their order.
  std::vector<HWND> owned;
  for (HWND h : TopLevels()) {
    for (auto o = GetQuiet(h); o && o->owner != nullptr; o = GetQuiet(o->owner)) {
      if (o->owner == hwnd) {
        owned.push_back(h);
        break;
      }
    }
  }
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) RestackTopLevel(*it, HWND_TOP);
  Send(hwnd, WM_NCACTIVATE, TRUE, 0);
  if (GetQuiet(hwnd))
    Send(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(hwnd) ? 1 : 0), reinterpret_cast<LPARAM>(old));
  // A focus left in another top-level window does not stay there.
  if (ts.active == hwnd && ts.focus != nullptr && GetAncestor(ts.focus, GA_ROOT) != hwnd) SetFocus(nullptr);
  return old;
}

HWND GetActiveWindow() {
  ThreadState& ts = Thread();
  if (ts.active != nullptr && !GetQuiet(ts.active)) ts.active = nullptr;
  return ts.active;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

BOOL SetForegroundWindow(HWND hwnd) {
  // Another program's window comes forward in that program: the request is granted.
  if (IsForeignWindow(hwnd)) return TRUE;
  if (!Get(hwnd)) return FALSE;
  SetActiveWindow(hwnd);
  return TRUE;
}

HWND SetCapture(HWND hwnd) {
  ThreadState& ts = Thread();
  if (hwnd != nullptr && !Get(hwnd)) return nullptr;
  HWND old = ts.capture;
  if (old == hwnd) return old;
  ts.capture = hwnd;
  if (old != nullptr && GetQuiet(old)) Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture() {
  ThreadState& ts = Thread();
  HWND old = ts.capture;
  ts.capture = nullptr;
  if (old != nullptr && GetQuiet(old)) Send(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  ThreadState& ts = Thread();
  if (ts.capture != nullptr && !GetQuiet(ts.capture)) ts.capture = nullptr;
  return ts.capture;
}

BOOL LockWindowUpdate(HWND) { return TRUE; }
