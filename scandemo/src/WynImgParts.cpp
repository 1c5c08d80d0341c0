// The parts of an image window: the caption bar, the mouse overlay with its tools and rubber band,
// and the magnifier with its regions, corners and centring.
#include <algorithm>
#include <cstdio>

#include "WynImgWnd.h"
#include "WynLng.h"
#include "WynUtil.h"
#include "draw_internal.h"
#include "imgwnd_internal.h"
#include "wynwnd_internal.h"

using scandemo::TryControl;

namespace {

// The view: the parent of the image window that holds the part.
HWND ViewOf(HWND part) { return ::GetParent(::GetParent(part)); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// CWynCaption

BOOL CWynCaption::Create(LPCSTR className, CWnd* parent, CWynLng* lng, LPCSTR menuName, HFONT font, HFONT secondFont,
                         UINT id, BOOL useFirstFont) {
  m_hCaptionFont = secondFont;
  m_bFirstFont = useFirstFont;
  return CWynLabel::Create(className, parent, lng, menuName, font, secondFont, id, 0, useFirstFont);
}

HWND CWynCaption::View() const { return ViewOf(m_hWnd); }

void CWynCaption::SetText(LPCSTR text) {
  HidePopup();
  ::SetWindowTextA(m_hWnd, text);
  MeasureNow();
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CWynCaption::Activate() {
  m_bActive = TRUE;
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CWynCaption::Deactivate() {
  m_bActive = FALSE;
  HidePopup();
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

int CWynCaption::GetHeight() {
  HDC hdc = ::GetDC(m_hWnd);
  const int text = scandemo::FontHeight(hdc, DrawnFont());
  ::ReleaseDC(m_hWnd, hdc);
  return std::max(text + 2 * kMargin, GetSystemMetrics(SM_CYCAPTION));
}

void CWynCaption::Measure(HDC hdc, LPCSTR text, int length, int indent) {
  const int width = GetTextWidth(hdc, text, length) + 2 * indent;
  m_nTextWidth = width >= m_nWidthLeft ? width : 0;
}

// What the next painting will find: measured at once when the text or the size changes.
void CWynCaption::MeasureNow() {
  char text[512];
  const int length = ::GetWindowTextA(m_hWnd, text, sizeof text);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  HDC hdc = ::GetDC(m_hWnd);
  HGDIOBJ old = DrawnFont() != nullptr ? SelectObject(hdc, DrawnFont()) : nullptr;
  Measure(hdc, text, length, client.bottom / 4);
  if (old != nullptr) SelectObject(hdc, old);
  ::ReleaseDC(m_hWnd, hdc);
}

void CWynCaption::OnPaint() {
  PAINTSTRUCT ps;
  HDC hdc = ::BeginPaint(m_hWnd, &ps);
  if (hdc == nullptr) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  char text[512];
  const int length = ::GetWindowTextA(m_hWnd, text, sizeof text);
  scandemo::FillSolid(hdc, client, GetSysColor(m_bActive && length > 0 ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW));
  const int indent = client.bottom / 4;
  HGDIOBJ old = DrawnFont() != nullptr ? SelectObject(hdc, DrawnFont()) : nullptr;
  Measure(hdc, text, length, indent);
  if (length > 0) {
    TEXTMETRICA tm{};
    GetTextMetricsA(hdc, &tm);
    SetBkMode(hdc, TRANSPARENT);
    ::SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    TextOutA(hdc, indent, (client.bottom - tm.tmHeight) / 2, text, length);
  }
  if (old != nullptr) SelectObject(hdc, old);
  ::EndPaint(m_hWnd, &ps);
}

LRESULT CWynCaption::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_SIZE:
      m_nWidthLeft = LOWORD(lParam);
      MeasureNow();
      break;
    case WM_MOUSEMOVE:
      if (m_hOpenMenu != nullptr || m_nTextWidth == 0) return 0;
      break;
    case WM_TIMER:
      if (m_hOpenMenu != nullptr) return 0;
      break;
    case WM_LBUTTONDOWN:
      ::SetFocus(View());
      if (m_bWhatsThis) {
        ::PostMessageA(View(), WM_COMMAND, static_cast<WPARAM>(::GetDlgCtrlID(m_hWnd)), 0);
        return 0;
      }
      break;
    case WM_LBUTTONDBLCLK:
      if (!m_bWhatsThis && ::GetWindowTextLengthA(m_hWnd) > 0) {
        const HWND window = ::GetParent(m_hWnd);
        ::SendMessageA(window, WM_WYN_CAPTIONDBLCLK, 0, ::GetDlgCtrlID(window));
      }
      return 0;
    case WM_RBUTTONUP:
      HidePopup();
      ::SetFocus(View());
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == 330) {
        const HWND window = ::GetParent(m_hWnd);
        ::SendMessageA(window, WM_WYN_IMAGEPROPS, 0, ::GetDlgCtrlID(window));
        return 0;
      }
      break;
    case WM_WYN_SETTING: {
      const LRESULT result = CWynLabel::WindowProc(message, wParam, lParam);
      if (wParam == kSetCaptionFont) m_hCaptionFont = reinterpret_cast<HFONT>(lParam);
      return result;
    }
    default:
      break;
  }
  return CWynLabel::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// CWynMouse

CWynMouse::CWynMouse() {
  for (int t = 0; t < kTools; ++t) {
    char name[16];
    std::snprintf(name, sizeof name, "Tool%02i", t);
    m_hCursors[t] = LoadCursorA(scandemo::Program(), name);
  }
}

CWynMouse::~CWynMouse() = default;

BOOL CWynMouse::Create(LPCSTR className, CWnd* parent, CWynLng* lng, HFONT font, UINT id) {
  return CWynWnd::Create(WS_EX_TRANSPARENT, className, "", parent, lng, "RClickImage", font, id);
}

HWND CWynMouse::View() const { return ViewOf(m_hWnd); }

RECT CWynMouse::Band() const { return RECT{m_Start.x, m_Start.y, m_End.x, m_End.y}; }

BOOL CWynMouse::OnSetCursor() {
  if (m_bWhatsThis && m_hHelpCursor != nullptr) {
    ::SetCursor(m_hHelpCursor);
  } else if (!m_bRClickMenu || m_hOpenMenu != nullptr || m_nTool < 0 || m_nTool >= kTools ||
             m_hCursors[m_nTool] == nullptr) {
    ::SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  } else {
    ::SetCursor(m_hCursors[m_nTool]);
  }
  return TRUE;
}

void CWynMouse::OnButtonDown(POINT p) {
  if (m_bWhatsThis) {
    ::PostMessageA(View(), WM_COMMAND, static_cast<WPARAM>(::GetDlgCtrlID(m_hWnd)), 0);
    return;
  }
  if (m_bRClickMenu) {
    const int t = m_nTool;
    if (t == 0 || t == 1 || t == 2 || t == 4 || t == 5) ::SendMessageA(View(), WM_WYN_IMAGECLICK, 0, 0);
    if ((t == 3 || t == 10) && !m_bDragging) {
      m_bDragging = TRUE;
      ::SetCapture(m_hWnd);
      m_Start = m_End = p;
    }
    if ((t >= 0 && t <= 2) || (t >= 4 && t <= 9))
      ::PostMessageA(::GetParent(m_hWnd), WM_WYN_TOOLCLICK, static_cast<WPARAM>(t), ::GetDlgCtrlID(m_hWnd));
  }
  ::SetFocus(View());
}

void CWynMouse::OnMouseMove(POINT p) {
  if (!m_bDragging) return;
  DrawFocusFrame(m_hWnd, Band());
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  m_End.x = std::clamp<LONG>(p.x, client.left, client.right);
  m_End.y = std::clamp<LONG>(p.y, client.top, client.bottom);
  DrawFocusFrame(m_hWnd, Band());
}

void CWynMouse::OnButtonUp() {
  if (m_bDragging && ::GetCapture() == m_hWnd) ::ReleaseCapture();
  if (m_bRClickMenu && m_nTool == 3) ::SendMessageA(View(), WM_COMMAND, 213, 0);
}

void CWynMouse::OnCaptureChanged() {
  if (!m_bDragging) return;
  m_bDragging = FALSE;
  RECT band = Band();
  DrawFocusFrame(m_hWnd, band);
  if (m_nTool == 3) ::SendMessageA(::GetParent(m_hWnd), WM_WYN_ZOOMRECT, reinterpret_cast<WPARAM>(&band), 0);
  else if (m_nTool == 10) ::SendMessageA(::GetParent(m_hWnd), WM_WYN_COPYRECT, reinterpret_cast<WPARAM>(&band), 0);
}

void CWynMouse::OnDoubleClick() {
  if (!m_bRClickMenu || m_nTool < 0 || m_nTool > 9) return;
  if (m_nTool == 3) ::PostMessageA(::GetParent(m_hWnd), WM_WYN_SETFIT, 0, 3);
  else ::PostMessageA(::GetParent(m_hWnd), WM_WYN_TOOLCLICK, static_cast<WPARAM>(m_nTool), ::GetDlgCtrlID(m_hWnd));
}

BOOL CWynMouse::OnMenuCommand(UINT command) {
  UINT message = 0;
  if (command == 330) message = WM_WYN_IMAGEPROPS;
  else if (command == 245) message = WM_WYN_SAMEPOSITION;
  else return FALSE;
  ::SendMessageA(::GetParent(m_hWnd), message, 0, ::GetDlgCtrlID(m_hWnd));
  return TRUE;
}

LRESULT CWynMouse::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_SETCURSOR:
      return OnSetCursor();
    case WM_LBUTTONDOWN:
      OnButtonDown(p);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(p);
      return 0;
    case WM_LBUTTONDBLCLK:
      OnDoubleClick();
      return 0;
    case WM_LBUTTONUP:
      OnButtonUp();
      return 0;
    case WM_CAPTURECHANGED:
      OnCaptureChanged();
      return 0;
    case WM_COMMAND:
      if (OnMenuCommand(LOWORD(wParam))) return 0;
      break;
    case WM_WYN_SETTING:
      if (m_bDragging && ::GetCapture() == m_hWnd) ::ReleaseCapture();
      break;
    default:
      break;
  }
  return CWynWnd::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// CWynMagnify

namespace {

// The corner ellipse in percent of the size, for corner indexes 1 to 4.
constexpr int kCornerPercent[5] = {0, 40, 70, 90, 100};

HRGN CornerRegion(int corner, int cx, int cy) {
  const int p = kCornerPercent[std::clamp(corner, 1, 4)];
  return CreateRoundRectRgn(0, 0, cx, cy, cx * p / 100, (corner <= 2 ? cx : cy) * p / 100);
}

}  // namespace

BOOL CWynMagnify::Create(LPCSTR className, CWnd* parent) {
  if (!CreateEx(0, className, "", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0, AfxGetSafeHwnd(parent), nullptr)) return FALSE;
  if (!m_View.Create("Orvit Default", this, kViewId)) {
    ::MessageBoxA(m_hWnd, "Magnify.WynView.Create failed", nullptr, MB_OK);
    return FALSE;
  }
  TryControl([&] { scandemo::ApplyViewCreationSettings(m_View, "", FALSE, FALSE, FALSE); });
  return TRUE;
}

void CWynMagnify::SetImage(LPCSTR path, int percent, int corner) {
  TryControl([&] {
    m_View.SetImageFile(path != nullptr ? path : "");
    if (path != nullptr && path[0] != 0) {
      ::SetWindowRgn(m_hWnd, CreateRectRgn(0, 0, 0, 0), TRUE);
      ::SetWindowRgn(m_View.m_hWnd, CreateRectRgn(0, 0, 0, 0), TRUE);
    }
    m_View.SetZoomNumerator(static_cast<short>(percent));
    m_View.SetZoomDenominator(100);
    m_View.Refresh();
  });
  m_nCorner = corner;
  TryControl([&] {
    const short denominator = m_View.GetZoomDenominator();
    m_dFactor = denominator != 0 ? static_cast<double>(m_View.GetZoomNumerator()) / denominator : 1.0;
  });
}

void CWynMagnify::CentreOn(double a, double b) {
  TryControl([&] {
    RECT client{0, 0, 0, 0};
    ::GetClientRect(m_View.m_hWnd, &client);
    const int w = client.right, h = client.bottom;
    const int dw = m_View.GetDisplayWidth(), dh = m_View.GetDisplayHeight();
    int x = static_cast<int>(a * m_dFactor - w / 2.0), y = static_cast<int>(b * m_dFactor - h / 2.0);
    x = dw < w ? 0 : std::min(x, dw - w);
    y = dh < h ? 0 : std::min(y, dh - h);
    m_View.SetScrollX(static_cast<short>(std::max(x, 0)));
    m_View.SetScrollY(static_cast<short>(std::max(y, 0)));
    m_View.Refresh();
  });
}

void CWynMagnify::OnSize(int cx, int cy) {
  if (m_View.m_hWnd == nullptr) return;
  m_View.MoveWindow(5, 5, cx - 10, cy - 10, TRUE);
  if (m_nCorner == 0) {
    ::SetWindowRgn(m_hWnd, nullptr, TRUE);
    ::SetWindowRgn(m_View.m_hWnd, nullptr, TRUE);
    return;
  }
  ::SetWindowRgn(m_hWnd, CornerRegion(m_nCorner, cx, cy), TRUE);
  ::SetWindowRgn(m_View.m_hWnd, CornerRegion(m_nCorner, cx - 10, cy - 10), TRUE);
}

void CWynMagnify::OnPaint() {
  PAINTSTRUCT ps;
  HDC hdc = ::BeginPaint(m_hWnd, &ps);
  if (hdc == nullptr) return;
  RECT r;
  ::GetClientRect(m_hWnd, &r);
  if (m_nCorner == 0) {
    // Five rings around the view, outside in.
    const int colours[5] = {COLOR_BTNFACE, COLOR_3DDKSHADOW, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, COLOR_BTNFACE};
    for (int ring = 0; ring < 5 && r.right - r.left > 0 && r.bottom - r.top > 0; ++ring) {
      const COLORREF c = GetSysColor(colours[ring]);
      scandemo::FillSolid(hdc, RECT{r.left, r.top, r.right, r.top + 1}, c);
      scandemo::FillSolid(hdc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, c);
      scandemo::FillSolid(hdc, RECT{r.left, r.top, r.left + 1, r.bottom}, c);
      scandemo::FillSolid(hdc, RECT{r.right - 1, r.top, r.right, r.bottom}, c);
      InflateRect(&r, -1, -1);
    }
  } else {
    const COLORREF face = GetSysColor(COLOR_BTNFACE), shadow = GetSysColor(COLOR_BTNSHADOW);
    scandemo::FillSolid(hdc, r,
                        RGB((GetRValue(face) + GetRValue(shadow)) / 2, (GetGValue(face) + GetGValue(shadow)) / 2,
                            (GetBValue(face) + GetBValue(shadow)) / 2));
  }
  ::EndPaint(m_hWnd, &ps);
}

LRESULT CWynMagnify::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      OnSize(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
