// The base of the program's own child windows, the popup text and the label with its popup: the
// setting broadcast reaches every descendant, commands climb to the parent, the right-click menu
// and owner-drawn menu items go through the language manager.
#include <cstring>

#include "WynLng.h"
#include "WynUtil.h"
#include "WynWnd.h"
#include "draw_internal.h"
#include "wynwnd_internal.h"

namespace scandemo {

HINSTANCE Program() { return GetModuleHandleA(nullptr); }

BOOL RegisterPlainClass(LPCSTR name, UINT style, BOOL arrowCursor) {
  WNDCLASSA wc{};
  wc.style = style;
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hCursor = arrowCursor ? LoadCursorA(nullptr, IDC_ARROW) : nullptr;
  wc.hbrBackground = nullptr;
  wc.lpszClassName = name;
  if (RegisterClassA(&wc) != 0) return TRUE;
  return GetLastError() == ERROR_CLASS_ALREADY_EXISTS ? TRUE : FALSE;
}

int FontHeight(HDC hdc, HFONT font) {
  HGDIOBJ old = font != nullptr ? SelectObject(hdc, font) : nullptr;
  TEXTMETRICA tm{};
  GetTextMetricsA(hdc, &tm);
  if (old != nullptr) SelectObject(hdc, old);
  return tm.tmHeight;
}

}  // namespace scandemo

using scandemo::Program;

// ---------------------------------------------------------------------------------------------
// CWynWnd

CWynWnd::CWynWnd() { m_hHelpCursor = LoadCursorA(Program(), "HELP"); }

CWynWnd::~CWynWnd() = default;

BOOL CWynWnd::Create(DWORD exStyle, LPCSTR className, LPCSTR title, CWnd* parent, CWynLng* lng, LPCSTR menuName,
                     HFONT font, UINT id) {
  m_pLng = lng;
  m_hFont = font;
  std::strncpy(m_szMenuName, menuName != nullptr ? menuName : "", sizeof m_szMenuName - 1);
  return CreateEx(exStyle, className, title, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, AfxGetSafeHwnd(parent),
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

void CWynWnd::ShowRClickMenu(POINT screen) {
  if (!m_bRClickMenu || m_hOpenMenu != nullptr || m_szMenuName[0] == 0 || m_pLng == nullptr) return;
  m_pLng->TrackMenu(m_szMenuName, screen.x, screen.y, m_hWnd, &m_hOpenMenu, &m_nIconColumnWidth, 0, nullptr);
}

BOOL CWynWnd::OnWynSetting(WPARAM code, LPARAM value) {
  RelayMessage relay{WM_WYN_SETTING, code, value};
  EnumChildWindows(m_hWnd, RelayToChildren, reinterpret_cast<LPARAM>(&relay));
  if (code == kSetFont) m_hFont = reinterpret_cast<HFONT>(value);
  else if (code == kSetLanguage) m_pLng = reinterpret_cast<CWynLng*>(value);
  else if (code == kSetWhatsThis) m_bWhatsThis = value != 0;
  return TRUE;
}

BOOL CWynWnd::OnCursor(UINT, UINT) {
  if (m_bWhatsThis && m_hHelpCursor != nullptr) {
    SetCursor(m_hHelpCursor);
    return TRUE;
  }
  if (m_hOpenMenu != nullptr) {
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    return TRUE;
  }
  return FALSE;
}

LRESULT CWynWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_WYN_SETTING:
      return OnWynSetting(wParam, lParam);
    case WM_WYN_INITMENU: {
      RelayMessage relay{WM_WYN_INITMENU, wParam, lParam};
      EnumChildWindows(m_hWnd, RelayToChildren, reinterpret_cast<LPARAM>(&relay));
      return 1;
    }
    case WM_COMMAND:
      ::PostMessageA(::GetParent(m_hWnd), WM_COMMAND, wParam, lParam);
      break;
    case WM_RBUTTONUP: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ::ClientToScreen(m_hWnd, &p);
      ShowRClickMenu(p);
      return 0;
    }
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (item == nullptr || item->CtlType != ODT_MENU || m_pLng == nullptr) break;
      m_pLng->MeasureItem(m_hWnd, m_hFont, &m_nIconColumnWidth, item, 150, 0);
      return TRUE;
    }
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (item == nullptr || item->CtlType != ODT_MENU || m_pLng == nullptr) break;
      m_pLng->DrawMenuItem(m_hWnd, m_hFont, m_nIconColumnWidth, item);
      return TRUE;
    }
    case WM_INITMENU:
      ::SendMessageA(::GetParent(m_hWnd), WM_INITMENU, wParam, 0);
      return 0;
    case WM_SETCURSOR:
      if (OnCursor(LOWORD(lParam), HIWORD(lParam))) return TRUE;
      break;
    case WM_ERASEBKGND:
      return 1;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// CWynPopupText

CWynPopupText::CWynPopupText() : m_TextColor(GetSysColor(COLOR_INFOTEXT)), m_BackColor(GetSysColor(COLOR_INFOBK)) {
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    m_hOwnFont = CreateFontIndirectA(&metrics.lfStatusFont);
}

CWynPopupText::~CWynPopupText() {
  if (m_hOwnFont != nullptr) DeleteObject(m_hOwnFont);
}

void CWynPopupText::OnPaint() {
  PAINTSTRUCT ps;
  HDC hdc = ::BeginPaint(m_hWnd, &ps);
  if (hdc == nullptr) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  scandemo::FillSolid(hdc, client, m_BackColor);
  char text[512];
  const int length = ::GetWindowTextA(m_hWnd, text, sizeof text);
  if (length > 0) {
    HGDIOBJ old = SelectObject(hdc, m_hOwnerFont != nullptr ? m_hOwnerFont : m_hOwnFont);
    TEXTMETRICA tm{};
    GetTextMetricsA(hdc, &tm);
    const int a = tm.tmHeight + 4;
    SetBkMode(hdc, TRANSPARENT);
    ::SetTextColor(hdc, m_TextColor);
    TextOutA(hdc, a / 4 - 1, (client.bottom - tm.tmHeight) / 2, text, length);
    SelectObject(hdc, old);
  }
  ::EndPaint(m_hWnd, &ps);
}

LRESULT CWynPopupText::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEMOVE:
      ::PostMessageA(::GetParent(m_hWnd), WM_ACTIVATE, 1, 0);
      break;
    case WM_DESTROY:
      if (m_hOwnFont != nullptr) {
        DeleteObject(m_hOwnFont);
        m_hOwnFont = nullptr;
      }
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// CWynLabel

namespace {
// The last mouse position any label saw: a move to the same point does not restart the delay.
POINT g_lastLabelPoint{-32768, -32768};
}  // namespace

BOOL CWynLabel::Create(LPCSTR className, CWnd* parent, CWynLng* lng, LPCSTR menuName, HFONT font, HFONT secondFont,
                       UINT id, int delayMs, BOOL useFirstFont) {
  m_hSecondFont = secondFont;
  m_bUseFirstFont = useFirstFont;
  m_nDelay = delayMs / static_cast<int>(kTickMs) + 1;
  if (!CWynWnd::Create(0, className, "", parent, lng, menuName, font, id)) return FALSE;
  if (!scandemo::RegisterPlainClass("Orvit Default", CS_HREDRAW | CS_VREDRAW)) {
    ::MessageBoxA(m_hWnd, "RegisterClass(Orvit Default) failed", nullptr, MB_OK);
    return FALSE;
  }
  if (!m_Popup.CreateEx(0, "Orvit Default", "", WS_POPUP | WS_BORDER, 0, 0, 0, 0, m_hWnd, nullptr)) {
    ::MessageBoxA(m_hWnd, "PopupText.Create failed", nullptr, MB_OK);
    return FALSE;
  }
  return TRUE;
}

void CWynLabel::HidePopup() {
  ::KillTimer(m_hWnd, kPopupTimer);
  if (m_Popup.m_hWnd != nullptr)
    ::SetWindowPos(m_Popup.m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  m_bPopupShown = FALSE;
}

void CWynLabel::OnMouseMove(WPARAM keys, POINT p) {
  if ((keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) != 0) return;
  if (p.x == g_lastLabelPoint.x && p.y == g_lastLabelPoint.y) return;
  g_lastLabelPoint = p;
  m_nTicks = 0;
  ::SetTimer(m_hWnd, kPopupTimer, kTickMs, nullptr);
}

void CWynLabel::ShowPopup(POINT cursor) {
  char text[512];
  if (::GetWindowTextA(m_hWnd, text, sizeof text) == 0) {
    ::KillTimer(m_hWnd, kPopupTimer);
    return;
  }
  m_nTicks = 1;
  m_bPopupShown = TRUE;
  HFONT font = m_bUseFirstFont ? m_hFont : m_hSecondFont;
  m_Popup.SetFontPtr(font);
  ::SetWindowTextA(m_Popup.m_hWnd, text);
  HDC screen = ::GetDC(nullptr);
  HGDIOBJ old = font != nullptr ? SelectObject(screen, font) : nullptr;
  TEXTMETRICA tm{};
  GetTextMetricsA(screen, &tm);
  const int width = GetTextWidth(screen, text, -1) + 2 * ((tm.tmHeight + 6) / 4) + 2;
  if (old != nullptr) SelectObject(screen, old);
  ::ReleaseDC(nullptr, screen);
  RECT label;
  ::GetWindowRect(m_hWnd, &label);
  const int height = label.bottom - label.top;
  int x = cursor.x, y = cursor.y + 21;
  if (x < GetWorkAreaLeft()) x = GetWorkAreaLeft();
  if (y < GetWorkAreaTop()) y = GetWorkAreaTop();
  if (x + width > GetWorkAreaRight()) x = GetWorkAreaRight() - width;
  if (y + height > GetWorkAreaBottom()) y = cursor.y - height;
  ::SetWindowPos(m_Popup.m_hWnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  ::InvalidateRect(m_Popup.m_hWnd, nullptr, FALSE);
}

void CWynLabel::OnTick() {
  ++m_nTicks;
  POINT cursor;
  ::GetCursorPos(&cursor);
  RECT r;
  ::GetWindowRect(m_hWnd, &r);
  const bool inside = PointInRect(cursor.x, cursor.y, r.left, r.top, r.right, r.bottom) != FALSE;
  if (m_bPopupShown) {
    if (m_nTicks > m_nHideLimit || !inside) HidePopup();
    return;
  }
  if (m_nTicks < m_nDelay) return;
  if (!inside) {
    ::KillTimer(m_hWnd, kPopupTimer);
    return;
  }
  ShowPopup(cursor);
}

LRESULT CWynLabel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
      OnMouseMove(wParam, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      break;
    case WM_TIMER:
      if (wParam != kPopupTimer) break;
      OnTick();
      return 0;
    case WM_DESTROY:
      ::KillTimer(m_hWnd, kPopupTimer);
      break;
    case WM_WYN_SETTING: {
      const LRESULT r = CWynWnd::WindowProc(message, wParam, lParam);
      if (wParam == kSetCaptionFont) m_hSecondFont = reinterpret_cast<HFONT>(lParam);
      return r;
    }
    default:
      break;
  }
  return CWynWnd::WindowProc(message, wParam, lParam);
}
