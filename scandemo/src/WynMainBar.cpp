// The menu and tool bar (its parts shown as the settings file says, the settings written back as
// the user changes them) and the scan bar with the document's scroll bar.
#include <algorithm>
#include <cstdio>

#include "WynBar.h"
#include "ZYXSettings.h"
#include "wynwnd_internal.h"

namespace {

constexpr WynBarItem kMainItems[CWynMainBar::kItemCount] = {
    {150, kDropDownButton, "BarMenu"},
    {151, kDropDownButton, "BarFile"},
    {152, kDropDownButton, "BarEdit"},
    {153, kDropDownButton, "BarView"},
    {154, kDropDownButton, "BarScanner"},
    {155, kDropDownButton, "BarDocument"},
    {156, kDropDownButton, "BarTools"},
    {157, kDropDownButton, "BarOptions"},
    {158, kDropDownButton, "BarHelp"},
    {0, kSeparator, ""},
    {260, kRadioButton, ""},
    {261, kRadioButton, ""},
    {262, kRadioButton, ""},
    {0, kSeparator, ""},
    {263, kRadioButton, ""},
    {264, kRadioButton, ""},
    {265, kRadioButton, ""},
    {266, kRadioButton, ""},
    {0, kSeparator, ""},
    {267, kRadioButton, ""},
    {0, kSeparator, ""},
    {268, kRadioButton, ""},
    {0, kSeparator, ""},
    {269, kRadioButton, ""},
    {270, kRadioButton, ""},
    {0, kSeparator, ""},
    {161, kDropDownButton, "BarDisplay"},
    {162, kDropDownButton, "BarFit"},
    {0, kSeparator, ""},
    {164, kDropDownButton, "BarLng"},
    {0, kSeparator, ""},
    {165, kDropDownButton, "BarHelp"},
    {0, kSeparator, ""},
};

constexpr WynBarItem kScanItems[CWynScanBar::kItemCount] = {
    {160, kDropDownButton, "BarScan"},
    {331, kPushButton, ""},
    {0, kSeparator, ""},
    {223, kPushButton, ""},
    {0, kSeparator, ""},
    {314, kRadioButton, ""},
    {315, kRadioButton, ""},
    {316, kRadioButton, ""},
    {0, kSeparator, ""},
    {230, kPushButton, ""},
    {235, kPushButton, ""},
};

// The parts of the main bar, by item index.
constexpr int kLastMenuItem = 9;   // items 0..9: the menu buttons and their separator
constexpr int kFirstToolItem = 10;

// A setting of 0 or 1: other values count modulo 2.
int Flag(int value) { return ((value % 2) + 2) % 2; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// CWynMainBar

const WynBarItem* CWynMainBar::Items() { return kMainItems; }

BOOL CWynMainBar::Create(LPCSTR className, CWnd* parent, CWynLng* lng, HFONT font, UINT id, LPCSTR settingsPath,
                         int textMode, BOOL largeIcons) {
  std::snprintf(m_szPath, sizeof m_szPath, "%s", settingsPath != nullptr ? settingsPath : "");
  m_nFullBarMenu = Flag(ReadSettingInt("Screen", "FullBarMenu", 0, m_szPath));
  m_nBarMenu = Flag(ReadSettingInt("Screen", "BarMenu", 1, m_szPath));
  m_nBarTool = Flag(ReadSettingInt("Screen", "BarTool", 1, m_szPath));
  return CWynBar::Create(className, "Menu", parent, lng, "RClickTools", font, id, textMode, largeIcons, FALSE,
                         kMainItems, kItemCount);
}

void CWynMainBar::SelectTool(int tool) {
  ::PostMessageA(m_hWnd, WM_WYN_SETTING, kFirstTool + static_cast<UINT>(tool), 0);
}

void CWynMainBar::ApplyVisibility() {
  const int count = GetButtonCount();
  for (int i = 0; i < count; ++i) {
    bool visible = true;
    if (i <= kLastMenuItem) {
      if (m_nBarMenu == 0) visible = false;
      else if (m_nFullBarMenu == 1) visible = i != 0;
      else visible = i == 0 || i == kLastMenuItem;
    } else if (i >= kFirstToolItem) {
      visible = m_nBarTool != 0;
    }
    GetButton(i)->SetVisible(visible);
  }
}

void CWynMainBar::Layout(int cx, int cy) {
  ApplyVisibility();
  CWynBar::Layout(cx, cy);
}

void CWynMainBar::Relayout() {
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  Layout(client.right, client.bottom);
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CWynMainBar::ResizeParent() {
  HWND parent = ::GetParent(m_hWnd);
  RECT client;
  ::GetClientRect(parent, &client);
  ::PostMessageA(parent, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
}

void CWynMainBar::OnSetting(WPARAM code, LPARAM value) {
  switch (code) {
    case 290:
      m_nBarTool ^= 1;
      WriteSettingInt("Screen", "BarTool", m_nBarTool, m_szPath);
      Relayout();
      if (m_nBarMenu == 0) ResizeParent();
      break;
    case 291:
      m_nBarMenu ^= 1;
      WriteSettingInt("Screen", "BarMenu", m_nBarMenu, m_szPath);
      Relayout();
      if (m_nBarTool == 0) {
        ResizeParent();
        Relayout();
      }
      break;
    case 292:
    case 293:
      m_nFullBarMenu = static_cast<int>(code) - 292;
      WriteSettingInt("Screen", "FullBarMenu", m_nFullBarMenu, m_szPath);
      Relayout();
      break;
    case kSetLanguage:
      Relayout();
      break;
    case kSetToolBar:
      m_nBarTool = static_cast<int>(value);
      WriteSettingInt("Screen", "BarTool", m_nBarTool, m_szPath);
      break;
    case kSetMenuBar:
      m_nBarMenu = static_cast<int>(value);
      WriteSettingInt("Screen", "BarMenu", m_nBarMenu, m_szPath);
      break;
    case kSetFullMenu:
      m_nFullBarMenu = static_cast<int>(value);
      WriteSettingInt("Screen", "FullBarMenu", m_nFullBarMenu, m_szPath);
      break;
    default:
      break;
  }
}

void CWynMainBar::OnInitMenu(HMENU menu) {
  CheckMenuItem(menu, 290, MF_BYCOMMAND | (m_nBarTool == 1 ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuItem(menu, 291, MF_BYCOMMAND | (m_nBarMenu == 1 ? MF_CHECKED : MF_UNCHECKED));
  RemoveMenu(menu, 292 + static_cast<UINT>(m_nFullBarMenu), MF_BYCOMMAND);
  const int large = GetButtonCount() > 0 && GetButton(0)->GetLargeIcons() ? 1 : 0;
  RemoveMenu(menu, 298 + static_cast<UINT>(large), MF_BYCOMMAND);
}

LRESULT CWynMainBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_WYN_SETTING: {
      const LRESULT r = CWynBar::WindowProc(message, wParam, lParam);
      OnSetting(wParam, lParam);
      return r;
    }
    case WM_WYN_INITMENU:
      if (lParam != 0) OnInitMenu(reinterpret_cast<HMENU>(lParam));
      return CWynBar::WindowProc(message, wParam, lParam);
    default:
      return CWynBar::WindowProc(message, wParam, lParam);
  }
}

// ---------------------------------------------------------------------------------------------
// CWynScanBar

const WynBarItem* CWynScanBar::Items() { return kScanItems; }

BOOL CWynScanBar::Create(LPCSTR className, CWnd* parent, CWynLng* lng, HFONT font, UINT id, int textMode,
                         BOOL largeIcons) {
  if (!CWynBar::Create(className, "Scanner", parent, lng, "RClickTools", font, id, textMode, largeIcons, FALSE,
                       kScanItems, kItemCount))
    return FALSE;
  m_hScroll = ::CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 0, 0, 0, 0, m_hWnd,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kScrollBarId)), AfxGetInstanceHandle(),
                                nullptr);
  if (m_hScroll == nullptr) {
    ::MessageBoxA(m_hWnd, "CreateWindowEx(ScrollBar) failed", nullptr, MB_OK);
    return FALSE;
  }
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = 0;
  info.nPage = 1;
  info.nPos = 0;
  ::SetScrollInfo(m_hScroll, SB_CTL, &info, TRUE);
  return TRUE;
}

void CWynScanBar::SetScrollRange(int minimum, int maximum) { ::SetScrollRange(m_hScroll, SB_CTL, minimum, maximum, TRUE); }

void CWynScanBar::SetScrollPos(int position) { ::SetScrollPos(m_hScroll, SB_CTL, position, TRUE); }

void CWynScanBar::SetPageSize(int) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_PAGE;
  info.nPage = 1;
  ::SetScrollInfo(m_hScroll, SB_CTL, &info, TRUE);
}

void CWynScanBar::SelectScanState(int state) {
  ::PostMessageA(m_hWnd, WM_WYN_SETTING, kFirstScanState + static_cast<UINT>(state), 0);
}

void CWynScanBar::Layout(int cx, int cy) {
  CWynBar::Layout(cx, cy);
  const int count = GetButtonCount();
  if (count == 0 || m_hScroll == nullptr) return;
  const int scrollHeight = GetSystemMetrics(SM_CYHSCROLL);
  const int h = std::max(scrollHeight, cy / 2 - 3);
  const int b = GetButton(count - 1)->GetPreferredWidth(-1);
  const int total = GetTotalWidth();
  const int x = total - 2 * b;
  const int y = (cy - h) / 2;
  const int w = std::max(cx + 2 * b - total - 2 * h - 1, 5 * scrollHeight);
  if (CWynButton* first = FindButton(230)) ::MoveWindow(first->m_hWnd, x, y, h, h, TRUE);
  ::MoveWindow(m_hScroll, x + h, y, w, h, TRUE);
  if (CWynButton* last = FindButton(235)) ::MoveWindow(last->m_hWnd, x + h + w, y, h, h, TRUE);
  SetTotalWidth(total - 2 * b);
}

void CWynScanBar::OnScroll(int code, int thumb) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ::GetScrollInfo(m_hScroll, SB_CTL, &info);
  HWND parent = ::GetParent(m_hWnd);
  auto navigate = [&](int position) { ::SendMessageA(parent, WM_WYN_NAVIGATE, 0, position); };
  switch (code) {
    case SB_LINELEFT:
      navigate(info.nPos - 1);
      break;
    case SB_LINERIGHT:
      navigate(info.nPos + 1);
      break;
    case SB_PAGELEFT:
      ::SendMessageA(parent, WM_COMMAND, 231, 0);
      break;
    case SB_PAGERIGHT:
      ::SendMessageA(parent, WM_COMMAND, 234, 0);
      break;
    case SB_THUMBTRACK:
      ::SetScrollPos(m_hScroll, SB_CTL, thumb, TRUE);
      break;
    case SB_LEFT:
      navigate(info.nMin);
      break;
    case SB_RIGHT:
      navigate(info.nMax);
      break;
    case SB_ENDSCROLL:
      navigate(info.nPos);
      break;
    default:  // the thumb's final position comes with the end of the scroll
      break;
  }
}

LRESULT CWynScanBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_HSCROLL:
      if (reinterpret_cast<HWND>(lParam) != m_hScroll || m_hScroll == nullptr) break;
      OnScroll(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_SYSCOLORCHANGE: {
      const LRESULT r = CWynBar::WindowProc(message, wParam, lParam);
      RECT client;
      ::GetClientRect(m_hWnd, &client);
      Layout(client.right, client.bottom);
      return r;
    }
    default:
      break;
  }
  return CWynBar::WindowProc(message, wParam, lParam);
}
