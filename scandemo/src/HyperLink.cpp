// The hyperlink static: its link, its cursor, its underlined transparent text and the opening of
// web addresses only.
#include "HyperLink.h"

#include <cstring>
#include <strings.h>

#include "afx/shellapi.h"

CHyperLink::CHyperLink() { m_hHand = LoadCursorA(GetModuleHandleA(nullptr), "URL"); }

CHyperLink::~CHyperLink() {
  if (m_hUnderlined != nullptr) DeleteObject(m_hUnderlined);
}

void CHyperLink::SetLink(LPCSTR link) {
  std::strncpy(m_szLink, link != nullptr ? link : "", sizeof m_szLink - 1);
  m_szLink[sizeof m_szLink - 1] = 0;
}

LPCSTR CHyperLink::GetLink() {
  if (m_szLink[0] != 0 || m_hWnd == nullptr) return m_szLink;
  const int id = ::GetDlgCtrlID(m_hWnd);
  if (LoadStringA(AfxGetResourceHandle(), static_cast<UINT>(id), m_szLink, sizeof m_szLink) <= 0) {
    m_szLink[0] = 0;
    ::GetWindowTextA(m_hWnd, m_szLink, sizeof m_szLink);
  }
  return m_szLink;
}

std::string CHyperLink::WebAddress(const char* link) {
  if (link == nullptr) return {};
  if (strncasecmp(link, "http://", 7) == 0 || strncasecmp(link, "https://", 8) == 0) return link;
  if (strncasecmp(link, "www.", 4) == 0) return std::string("http://") + link;
  return {};
}

void CHyperLink::Open() {
  const std::string address = WebAddress(GetLink());
  if (address.empty()) return;
  ShellExecuteA(m_hWnd, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

LRESULT CHyperLink::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_SETCURSOR:
      if (m_hHand == nullptr) return 0;
      SetCursor(m_hHand);
      return 1;
    case WM_LBUTTONDOWN:
      Open();
      return 0;
    default:
      return CStatic::WindowProc(message, wParam, lParam);
  }
}

BOOL CHyperLink::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message != WM_CTLCOLORSTATIC || (GetStyle() & 0xff) > 2)
    return CStatic::OnChildNotify(message, wParam, lParam, result);
  HDC hdc = reinterpret_cast<HDC>(wParam);
  if (m_hUnderlined == nullptr) {
    HFONT current = reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
    if (current == nullptr) current = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTA lf{};
    GetObjectA(current, sizeof lf, &lf);
    lf.lfUnderline = TRUE;
    m_hUnderlined = CreateFontIndirectA(&lf);
  }
  SelectObject(hdc, m_hUnderlined);
  SetBkMode(hdc, TRANSPARENT);
  if (result != nullptr) *result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
  return TRUE;
}
