// The window class's painting, menu and scroll bar members, its default handlers of colour,
// scroll and menu messages, and the tool tips of EnableToolTips.
#include "module.h"

using afx::mfc::Thread;

CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }

int CWnd::ReleaseDC(CDC* dc) {
  if (dc == nullptr) return 0;
  HDC h = dc->m_hDC;
  dc->m_hDC = dc->m_hAttribDC = nullptr;  // the temporary wrapper lets go of the released DC
  return ::ReleaseDC(m_hWnd, h);
}

BOOL CWnd::RedrawWindow(LPCRECT rect, CRgn* region, UINT flags) {
  return ::RedrawWindow(m_hWnd, rect, region != nullptr ? static_cast<HRGN>(region->m_hObject) : nullptr, flags);
}

CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
BOOL CWnd::SetMenu(CMenu* menu) { return ::SetMenu(m_hWnd, menu != nullptr ? menu->m_hMenu : nullptr); }
CMenu* CWnd::GetSystemMenu(BOOL revert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, revert)); }
void CWnd::DrawMenuBar() { ::DrawMenuBar(m_hWnd); }

int CWnd::SetScrollPos(int bar, int pos, BOOL redraw) { return ::SetScrollPos(m_hWnd, bar, pos, redraw); }
int CWnd::GetScrollPos(int bar) const { return ::GetScrollPos(m_hWnd, bar); }
void CWnd::SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw) {
  ::SetScrollRange(m_hWnd, bar, minPos, maxPos, redraw);
}
void CWnd::GetScrollRange(int bar, LPINT minPos, LPINT maxPos) const { ::GetScrollRange(m_hWnd, bar, minPos, maxPos); }
BOOL CWnd::SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw) {
  if (info == nullptr) return FALSE;
  info->cbSize = sizeof(SCROLLINFO);
  ::SetScrollInfo(m_hWnd, bar, info, redraw);
  return TRUE;
}
BOOL CWnd::GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask) {
  if (info == nullptr) return FALSE;
  info->cbSize = sizeof(SCROLLINFO);
  info->fMask = mask;
  return ::GetScrollInfo(m_hWnd, bar, info);
}
void CWnd::ShowScrollBar(UINT bar, BOOL show) { ::ShowScrollBar(m_hWnd, static_cast<int>(bar), show); }
void CWnd::ScrollWindow(int dx, int dy, LPCRECT rect, LPCRECT clip) { ::ScrollWindow(m_hWnd, dx, dy, rect, clip); }

// Default handlers: each gives the message to a control that reflects it, else to the default
// procedure.
HBRUSH CWnd::OnCtlColor(CDC*, CWnd* wnd, UINT) {
  LRESULT r = 0;
  if (wnd != nullptr && ReflectLastMsg(wnd->m_hWnd, &r) && r != 0) return reinterpret_cast<HBRUSH>(r);
  return reinterpret_cast<HBRUSH>(Default());
}

BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }

void CWnd::OnHScroll(UINT, UINT, CScrollBar* bar) {
  if (bar != nullptr && ReflectLastMsg(bar->m_hWnd)) return;
  Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* bar) {
  if (bar != nullptr && ReflectLastMsg(bar->m_hWnd)) return;
  Default();
}

void CWnd::OnInitMenu(CMenu*) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
void CWnd::OnMenuSelect(UINT, UINT, HMENU) { Default(); }
LRESULT CWnd::OnMenuChar(UINT, UINT, CMenu*) { return Default(); }

int CScrollBar::GetScrollLimit() {
  int lo = 0, hi = 0;
  GetScrollRange(&lo, &hi);
  SCROLLINFO si{sizeof si, SIF_PAGE, 0, 0, 0, 0, 0};
  ::GetScrollInfo(m_hWnd, SB_CTL, &si);
  if (si.nPage > 1) hi -= static_cast<int>(si.nPage) - 1;
  return hi;
}

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(WC_SCROLLBARA, nullptr, style, rect, parent, id);
}

// ---------------------------------------------------------------------------------------------
// Tool tips.

BOOL CWnd::EnableToolTips(BOOL enable) {
  const BOOL was = (m_nFlags & WF_TOOLTIPS) != 0;
  if (enable) {
    m_nFlags |= WF_TOOLTIPS;
  } else {
    m_nFlags &= ~WF_TOOLTIPS;
    auto& t = Thread();
    if (t.toolOwner == m_hWnd) CancelToolTips();
  }
  return was;
}

namespace {

// The visible child (with an id) under a point of the parent's client area.
HWND ChildAt(HWND parent, POINT client) {
  POINT screen = client;
  ::ClientToScreen(parent, &screen);
  for (HWND child = ::GetWindow(parent, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    const int id = ::GetDlgCtrlID(child);
    if (!::IsWindowVisible(child) || id == -1 || id == 0xFFFF) continue;
    RECT r;
    ::GetWindowRect(child, &r);
    if (::PtInRect(&r, screen)) return child;
  }
  return nullptr;
}

void RemoveLastTool() {
  auto& t = Thread();
  if (t.toolTip != nullptr && ::IsWindow(t.toolTip) && t.lastInfo.cbSize != 0)
    ::SendMessageA(t.toolTip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&t.lastInfo));
  t.lastInfo = TOOLINFO{};
  t.lastHit = -1;
}

}  // namespace

INT_PTR CWnd::OnToolHitTest(CPoint point, TOOLINFO* info) const {
  HWND child = ChildAt(m_hWnd, point);
  if (child == nullptr) return -1;
  INT_PTR hit = ::GetDlgCtrlID(child);
  if (info != nullptr && info->cbSize >= TTTOOLINFOA_V1_SIZE) {
    info->hwnd = m_hWnd;
    info->uId = reinterpret_cast<UINT_PTR>(child);
    info->uFlags |= TTF_IDISHWND;
    info->lpszText = LPSTR_TEXTCALLBACK;
    if (!(::SendMessageA(child, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON)) info->uFlags |= TTF_CENTERTIP;
  }
  return hit;
}

void CWnd::CancelToolTips(BOOL) {
  auto& t = Thread();
  if (t.toolTip != nullptr && ::IsWindow(t.toolTip)) ::SendMessageA(t.toolTip, TTM_POP, 0, 0);
  RemoveLastTool();
}

void CWnd::FilterToolTipMessage(MSG* msg) {
  const UINT message = msg->message;
  const bool mouse = message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE || message == WM_LBUTTONUP ||
                     message == WM_RBUTTONUP || message == WM_MBUTTONUP;
  auto& t = Thread();
  if (!mouse) {
    if (message >= WM_KEYFIRST && message <= WM_KEYLAST && t.toolOwner == m_hWnd) CancelToolTips(TRUE);
    return;
  }
  if (::GetKeyState(VK_LBUTTON) < 0 || ::GetKeyState(VK_RBUTTON) < 0) return;
  // Only the nearest window with tool tips handles the message.
  HWND owner = msg->hwnd;
  while (owner != nullptr) {
    CWnd* w = FromHandlePermanent(owner);
    if (w != nullptr && (w->m_nFlags & WF_TOOLTIPS)) break;
    owner = ::GetParent(owner);
  }
  if (owner != m_hWnd) return;
  if (t.toolTip == nullptr || !::IsWindow(t.toolTip) || t.toolOwner != m_hWnd) {
    if (t.toolTip != nullptr && ::IsWindow(t.toolTip)) ::DestroyWindow(t.toolTip);
    t.toolTip = ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, m_hWnd,
                                  nullptr, AfxGetInstanceHandle(), nullptr);
    t.toolOwner = m_hWnd;
    t.lastHit = -1;
    t.lastInfo = TOOLINFO{};
    if (t.toolTip == nullptr) return;
  }
  POINT point = msg->pt;
  ::ScreenToClient(m_hWnd, &point);
  TOOLINFO hit{};
  hit.cbSize = sizeof hit;
  INT_PTR id = OnToolHitTest(CPoint(point), &hit);
  if (id != t.lastHit || (id != -1 && hit.uId != t.lastInfo.uId)) {
    RemoveLastTool();
    if (id != -1) {
      ::SendMessageA(t.toolTip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&hit));
      ::SendMessageA(t.toolTip, TTM_ACTIVATE, TRUE, 0);
      t.lastHit = id;
      t.lastInfo = hit;
    }
  }
  // The tip sees the message as the window under the cursor got it.
  MSG relayed = *msg;
  relayed.hwnd = reinterpret_cast<HWND>(::SendMessageA(t.toolTip, TTM_WINDOWFROMPOINT, 0, reinterpret_cast<LPARAM>(&msg->pt)));
  if (relayed.hwnd == nullptr) relayed.hwnd = msg->hwnd;
  POINT p = msg->pt;
  ::ScreenToClient(relayed.hwnd, &p);
  relayed.lParam = MAKELPARAM(p.x, p.y);
  ::SendMessageA(t.toolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}
