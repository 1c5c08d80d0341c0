// The button bar: its buttons from an item table, their layout, drop-down menus (opened when the
// view broadcasts the button's command, switched while the mouse moves over the bar, answered
// when a letter is typed in them), radio groups and tool tips.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "WynBar.h"
#include "WynLng.h"
#include "WynUtil.h"
#include "draw_internal.h"
#include "wynwnd_internal.h"

CWynBar::~CWynBar() = default;

BOOL CWynBar::Create(LPCSTR className, LPCSTR title, CWnd* parent, CWynLng* lng, LPCSTR menuName, HFONT font, UINT id,
                     int textMode, BOOL largeIcons, BOOL vertical, const WynBarItem* items, int count) {
  if (!CWynWnd::Create(0, className, title, parent, lng, menuName, font, id)) return FALSE;
  m_bVertical = vertical;
  if (!scandemo::RegisterPlainClass("Orvit Button", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW)) {
    ::MessageBoxA(m_hWnd, "RegisterClass(Orvit Button) failed", nullptr, MB_OK);
    return FALSE;
  }
  bool ok = true;
  count = std::min(count, kMaxButtons);
  for (int i = 0; i < count; ++i) {
    auto button = std::make_unique<CWynButton>();
    if (!button->Create("Orvit Button", this, lng, font, items[i].id, items[i].kind, items[i].menu, textMode,
                        largeIcons)) {
      ok = false;
      continue;
    }
    m_pButtons[m_nButtons++] = std::move(button);
  }
  if (ok) Measure();
  EnableToolTips(TRUE);
  return ok ? TRUE : FALSE;
}

CWynButton* CWynBar::FindButton(UINT command) const {
  for (int i = 0; i < m_nButtons; ++i)
    if (static_cast<UINT>(::GetDlgCtrlID(m_pButtons[i]->m_hWnd)) == command) return m_pButtons[i].get();
  return nullptr;
}

void CWynBar::SetBitmapBase(UINT command, UINT baseId) {
  for (int i = 0; i < m_nButtons; ++i)
    if (m_pButtons[i]->GetCommand() == command) m_pButtons[i]->SetBitmapBase(baseId);
}

void CWynBar::SetCustomImages(UINT command, HBITMAP small16, HBITMAP small256, HBITMAP large16, HBITMAP large256) {
  for (int i = 0; i < m_nButtons; ++i)
    if (m_pButtons[i]->GetCommand() == command) m_pButtons[i]->SetCustomImages(small16, small256, large16, large256);
}

void CWynBar::SetEnabled(UINT command, BOOL enabled) {
  for (int i = 0; i < m_nButtons; ++i)
    if (m_pButtons[i]->GetCommand() == command) m_pButtons[i]->SetEnabled(enabled);
}

void CWynBar::Measure() {
  m_nMaxHeight = 0;
  m_nMaxWidth = 0;
  for (int i = 0; i < m_nButtons; ++i) m_nMaxHeight = std::max(m_nMaxHeight, m_pButtons[i]->GetPreferredHeight());
  for (int i = 0; i < m_nButtons; ++i)
    m_nMaxWidth = std::max(m_nMaxWidth, m_pButtons[i]->GetPreferredWidth(m_nMaxHeight));
}

int CWynBar::GetPreferredHeight() {
  Measure();
  return m_nMaxHeight > 0 ? m_nMaxHeight + 6 : 0;
}

void CWynBar::Layout(int, int) {
  if (m_bVertical) {
    int y = 3;
    for (int i = 0; i < m_nButtons; ++i) {
      CWynButton& b = *m_pButtons[i];
      const int h = b.IsVisible() ? b.GetPreferredHeight() : 0;
      ::MoveWindow(b.m_hWnd, 3, y, b.IsVisible() ? m_nMaxWidth : 0, h, TRUE);
      y += h;
    }
    m_nTotalHeight = y;
    return;
  }
  int x = 3;
  for (int i = 0; i < m_nButtons; ++i) {
    CWynButton& b = *m_pButtons[i];
    const int w = b.IsVisible() ? b.GetPreferredWidth(m_nMaxHeight) : 0;
    ::MoveWindow(b.m_hWnd, x, 3, w, b.IsVisible() ? m_nMaxHeight : 0, TRUE);
    x += w;
  }
  m_nTotalWidth = x;
}

void CWynBar::OnSize(int cx, int cy) {
  if (m_nButtons == 0) return;
  Layout(cx, cy);
}

// ---------------------------------------------------------------------------------------------
// Drop-down menus and radio groups.

LRESULT CWynBar::OnButtonState(WPARAM code, UINT command) {
  switch (code) {
    case kButtonDropDown:
      m_nOpenDropDown = static_cast<int>(command);
      ::PostMessageA(m_hWnd, WM_COMMAND, command, 0);
      return 1;
    case kButtonQuery:
      if (static_cast<int>(command) != m_nOpenDropDown) return 0;
      m_nOpenDropDown = -1;
      return 1;
    case kButtonMouseMoved:
      m_nOpenDropDown = -1;
      return 1;
    default:
      return 0;
  }
}

void CWynBar::OpenDropDown(CWynButton* button) {
  RECT exclude{0, 0, 0, 0};
  if (button->IsVisible()) {
    ::GetWindowRect(button->m_hWnd, &exclude);
  } else {
    POINT corner{0, 0};
    ::ClientToScreen(m_hWnd, &corner);
    exclude = RECT{corner.x, corner.y, corner.x, corner.y};
  }
  button->SetPressed(TRUE);
  TPMPARAMS params{sizeof(TPMPARAMS), exclude};
  if (m_pLng != nullptr)
    m_pLng->TrackMenu(button->GetMenuName(), exclude.left, exclude.bottom, m_hWnd, &m_hOpenMenu, &m_nIconColumnWidth,
                      kFirstPopupText, &params);
  button->SetPressed(FALSE);
}

void CWynBar::ReleaseRadioGroup(int index) {
  for (int step : {-1, 1}) {
    for (int j = index + step; j >= 0 && j < m_nButtons; j += step) {
      CWynButton& b = *m_pButtons[j];
      if (b.GetKind() == kSeparator) continue;
      if (b.GetKind() != kRadioButton) break;
      if (b.GetPressed()) b.SetPressed(FALSE);
    }
  }
  if (!m_pButtons[index]->GetPressed()) m_pButtons[index]->SetPressed(TRUE);
}

void CWynBar::OnCommandSetting(UINT command) {
  for (int i = 0; i < m_nButtons; ++i) {
    CWynButton* b = m_pButtons[i].get();
    if (static_cast<UINT>(::GetDlgCtrlID(b->m_hWnd)) != command) continue;
    if (b->GetKind() == kDropDownButton) OpenDropDown(b);
    else if (b->GetKind() == kRadioButton) ReleaseRadioGroup(i);
    return;
  }
}

void CWynBar::OnEnterIdle(WPARAM kind, HWND menuWindow) {
  if (kind != MSGF_MENU || m_nOpenDropDown == -1) return;
  POINT cursor;
  ::GetCursorPos(&cursor);
  RECT menu{0, 0, 0, 0};
  if (menuWindow != nullptr) ::GetWindowRect(menuWindow, &menu);
  if (PointInRect(cursor.x, cursor.y, menu.left, menu.top, menu.right, menu.bottom)) return;
  for (int i = 0; i < m_nButtons; ++i) {
    CWynButton& b = *m_pButtons[i];
    if (!b.IsVisible() || static_cast<int>(b.GetCommand()) == m_nOpenDropDown) continue;
    RECT r;
    ::GetWindowRect(b.m_hWnd, &r);
    if (!PointInRect(cursor.x, cursor.y, r.left, r.top, r.right, r.bottom)) continue;
    // A click of the bar's own ends the open menu; a drop-down button is then pressed.
    ::PostMessageA(m_hWnd, WM_LBUTTONDOWN, 0, 0);
    ::PostMessageA(m_hWnd, WM_LBUTTONUP, 0, 0);
    if (b.GetKind() == kDropDownButton && b.IsEnabled()) ::PostMessageA(b.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    return;
  }
}

LRESULT CWynBar::OnMenuChar(UINT ch, HMENU menu) {
  if (m_pLng == nullptr) return 0;
  const int typed = std::toupper(static_cast<unsigned char>(ch));
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_DATA | MIIM_SUBMENU;
    if (!GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info)) continue;
    if ((info.fType & MFT_SEPARATOR) || (info.fState & MFS_GRAYED)) continue;
    const UINT id = info.hSubMenu != nullptr ? m_pLng->GetMenuItemCommand(static_cast<int>(info.dwItemData)) : info.wID;
    char text[1024];
    m_pLng->GetText(id, text, sizeof text);
    const char* amp = std::strchr(text, '&');
    if (amp == nullptr || amp[1] == 0) continue;
    if (std::toupper(static_cast<unsigned char>(amp[1])) == typed) return MAKELRESULT(i, MNC_EXECUTE);
  }
  return 0;
}

BOOL CWynBar::GetTip(UINT id, LPSTR tip, int size) const {
  if (id == 0 || m_pLng == nullptr || size <= 0) return FALSE;
  char text[1024];
  m_pLng->GetText(id, text, sizeof text);
  const char* bar = std::strchr(text, '|');
  if (bar == nullptr) return FALSE;
  const int length = std::min<int>(static_cast<int>(std::strlen(bar + 1)), std::min(size - 1, 79));
  std::memcpy(tip, bar + 1, static_cast<size_t>(length));
  tip[length] = 0;
  return TRUE;
}

LRESULT CWynBar::OnToolTipText(NMHDR* header) {
  auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
  UINT id = static_cast<UINT>(header->idFrom);
  if (info->uFlags & TTF_IDISHWND) id = static_cast<UINT>(::GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom)));
  if (!GetTip(id, info->szText, sizeof info->szText)) return 0;
  info->lpszText = info->szText;
  return 1;
}

void CWynBar::OnPaint() {
  PAINTSTRUCT ps;
  HDC hdc = ::BeginPaint(m_hWnd, &ps);
  if (hdc == nullptr) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // Only what no child covers: the buttons paint themselves.
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(child)) continue;
    RECT r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    ExcludeClipRect(hdc, r.left, r.top, r.right, r.bottom);
  }
  scandemo::FillSolid(hdc, client, GetSysColor(COLOR_BTNFACE));
  ::EndPaint(m_hWnd, &ps);
}

LRESULT CWynBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_WYN_BUTTONSTATE:
      return OnButtonState(wParam, static_cast<UINT>(lParam));
    case WM_WYN_SETTING: {
      const LRESULT r = CWynWnd::WindowProc(message, wParam, lParam);
      OnCommandSetting(static_cast<UINT>(wParam));
      return r;
    }
    case WM_SIZE:
      OnSize(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_SYSCOLORCHANGE:
      CWynWnd::WindowProc(message, wParam, lParam);
      SendMessageToDescendants(WM_SYSCOLORCHANGE, wParam, lParam);
      Measure();
      return 0;
    case WM_ENTERIDLE:
      OnEnterIdle(wParam, reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_MENUCHAR:
      return OnMenuChar(LOWORD(wParam), reinterpret_cast<HMENU>(lParam));
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header != nullptr && header->code == TTN_NEEDTEXTA) return OnToolTipText(header);
      break;
    }
    case WM_PAINT:
      OnPaint();
      return 0;
    default:
      break;
  }
  return CWynWnd::WindowProc(message, wParam, lParam);
}
