// The default window procedure.
#include "../render/painters.h"
#include "internal.h"

using namespace afx::detail;

namespace {

LRESULT HitTest(HWND hwnd, const Window& w, POINT p) {
  RECT wr = WindowRectOnScreen(hwnd);
  if (!PtInRect(&wr, p)) return HTNOWHERE;
  POINT o = ClientOriginOnScreen(hwnd);
  RECT c = ClientRectOf(hwnd);
  OffsetRect(&c, o.x, o.y);
  if (PtInRect(&c, p)) return HTCLIENT;
  const DWORD bars = FrameScrollBars(w);
  if ((bars & WS_VSCROLL) && p.x >= c.right && p.y >= c.top && p.y < c.bottom) return HTVSCROLL;
  if ((bars & WS_HSCROLL) && p.y >= c.bottom && p.x >= c.left && p.x < c.right) return HTHSCROLL;
  if ((w.style & WS_CAPTION) == WS_CAPTION && p.y < o.y && p.y >= o.y - GetSystemMetrics(SM_CYCAPTION) -
                                                                      (w.id != 0 && !(w.style & WS_CHILD) ? GetSystemMetrics(SM_CYMENU) : 0)) {
    if (!(w.style & WS_CHILD) && w.id != 0 && p.y >= o.y - GetSystemMetrics(SM_CYMENU)) return HTMENU;
    if ((w.style & WS_SYSMENU) && p.x >= wr.right - 4 - GetSystemMetrics(SM_CXSIZE)) return HTCLOSE;
    return HTCAPTION;
  }
  return HTBORDER;
}

HBRUSH ControlColorBrush(UINT message) {
  return GetSysColorBrush(message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX ? COLOR_WINDOW : COLOR_3DFACE);
}

}  // namespace

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = GetQuiet(hwnd);
  if (!w) return 0;
  const bool child = (w->style & WS_CHILD) != 0;
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
      if (cs != nullptr && cs->lpszName != nullptr) w->text = cs->lpszName;
      return TRUE;
    }
    case WM_SETTEXT:
      w->text = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
      w->invalid = true;
      return TRUE;
    case WM_GETTEXT:
      if (wParam == 0 || lParam == 0) return 0;
      return CopyText(w->text, reinterpret_cast<char*>(lParam), wParam);
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          if (!(w->cls->style & CS_NOCLOSE)) SendMessageA(hwnd, WM_CLOSE, 0, 0);
          break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        case SC_MOUSEMENU: TrackMenuBarAt(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); break;
        case SC_KEYMENU:
          if (!TrackMenuBarKey(hwnd, static_cast<char>(lParam))) MessageBeep(0);
          break;
        default: break;
      }
      return 0;
    case WM_NCHITTEST:
      return HitTest(hwnd, *w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_SETCURSOR:
      if (child && w->parent != nullptr && SendMessageA(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      if (LOWORD(lParam) == HTCLIENT) {
        if (w->cls->cursor == nullptr) return FALSE;
        SetCursor(w->cls->cursor);
        return TRUE;
      }
      SetCursor(LoadCursorA(nullptr, IDC_ARROW));
      return FALSE;
    case WM_MOUSEACTIVATE:
      if (child && w->parent != nullptr) {
        LRESULT r = SendMessageA(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
        if (r != 0) return r;
      }
      return MA_ACTIVATE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !(w->style & WS_MINIMIZE)) {
        HWND focus = GetFocus();
        if (focus == nullptr || GetAncestor(focus, GA_ROOT) != hwnd) SetFocus(hwnd);
      }
      return 0;
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
      if (pos == nullptr) return 0;
      if (!(pos->flags & SWP_NOMOVE)) {
        POINT o = ClientOriginOnScreen(hwnd);
        if (child && w->parent != nullptr) ScreenToClient(w->parent, &o);
        SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(o.x), static_cast<WORD>(o.y)));
      }
      if (!(pos->flags & SWP_NOSIZE) && GetQuiet(hwnd)) {
        RECT c = ClientRectOf(hwnd);
        WPARAM kind = (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED
                                                                                           : SIZE_RESTORED;
        SendMessageA(hwnd, WM_SIZE, kind, MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
      }
      return 0;
    }
    case WM_CANCELMODE:
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_CONTEXTMENU:
    case WM_HELP:
      if (child && w->parent != nullptr) SendMessageA(w->parent, message, wParam, lParam);
      return message == WM_HELP ? TRUE : 0;
    case WM_KEYF1: {
      HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, child ? GetDlgCtrlID(hwnd) : 0, hwnd, 0, POINT{0, 0}};
      GetCursorPos(&info.MousePos);
      SendMessageA(hwnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
      return 0;
    }
    case WM_RBUTTONUP: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(hwnd, &p);
      SendMessageA(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
                   MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
      return 0;
    }
    case WM_MOUSEWHEEL:
      if (child && w->parent != nullptr) return SendMessageA(w->parent, message, wParam, lParam);
      return 0;
    case WM_NOTIFYFORMAT:
      return lParam == NF_QUERY || lParam == NF_REQUERY ? NFR_ANSI : 0;
    case WM_GETICON:
      return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? w->iconBig : w->iconSmall);
    case WM_SETICON: {
      HICON& slot = wParam == ICON_BIG ? w->iconBig : w->iconSmall;
      HICON old = slot;
      slot = reinterpret_cast<HICON>(lParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_QUERYDRAGICON:
      return reinterpret_cast<LRESULT>(w->cls->icon);
    case WM_NCACTIVATE:
      return TRUE;
    case WM_SETREDRAW:
      w->redraw = wParam != 0;
      if (w->redraw) w->invalid = true;
      return 0;
    case WM_ERASEBKGND:
      if (w->cls->background == nullptr) return 0;
      EraseWithClassBrush(hwnd, reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_NCPAINT: {
      HDC hdc = GetWindowDC(hwnd);
      if (hdc != nullptr) {
        PaintNonClient(hwnd, hdc);
        ReleaseDC(hwnd, hdc);
      }
      return 0;
    }
    case WM_PRINTCLIENT:
      return 0;
    case WM_NCLBUTTONDOWN:
      if (wParam == HTVSCROLL || wParam == HTHSCROLL)
        ClickWindowScrollBar(hwnd, static_cast<int>(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      else if (wParam == HTCLOSE)
        PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
      else if (wParam == HTMENU)
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU | HTMENU, lParam);
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      if (wParam != 0) {
        SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX ? COLOR_WINDOW : COLOR_3DFACE));
      }
      return reinterpret_cast<LRESULT>(ControlColorBrush(message));
    case WM_PAINT:
      w->invalid = false;
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_F4 && (lParam & (1 << 29)) && !child) PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSCHAR: {
      if (wParam == VK_SPACE) return 0;
      // Alt and a letter drops down the menu bar item of that mnemonic, of the window that has the bar.
      HWND top = GetAncestor(hwnd, GA_ROOT);
      if (top != nullptr && GetMenu(top) != nullptr) SendMessageA(top, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
      else MessageBeep(0);
      return 0;
    }
    default:
      return 0;
  }
}

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}
