// The tool button: separators, push, drop-down and radio buttons, static images and hover-only
// items, drawn from bitmap strips (or custom pictures) with an optional label, and the navigation
// buttons drawn as scroll-bar arrows.
#include <algorithm>
#include <cstring>

#include "WynLng.h"
#include "WynUtil.h"
#include "WynWnd.h"
#include "draw_internal.h"
#include "wynwnd_internal.h"

namespace {

COLORREF Face() { return GetSysColor(COLOR_BTNFACE); }

// Copies the bitmap's area to the device context.
void Blit(HDC hdc, int x, int y, int width, int height, HBITMAP bitmap, int sourceX, int sourceY) {
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, bitmap);
  BitBlt(hdc, x, y, width, height, mem, sourceX, sourceY, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
}

SIZE SizeOf(HBITMAP bitmap) {
  BITMAP bm{};
  GetObjectA(bitmap, sizeof bm, &bm);
  return SIZE{bm.bmWidth, bm.bmHeight};
}

// One filled triangle of the glyph in the button's coordinates; `transposed` swaps x and y.
void Triangle(HDC hdc, int left, int top, int base, int height, bool pointsUp, bool transposed) {
  POINT p[3];
  if (pointsUp) {
    p[0] = POINT{left + base / 2, top};
    p[1] = POINT{left, top + height - 1};
    p[2] = POINT{left + base - 1, top + height - 1};
  } else {
    p[0] = POINT{left, top};
    p[1] = POINT{left + base - 1, top};
    p[2] = POINT{left + base / 2, top + height - 1};
  }
  if (transposed)
    for (POINT& q : p) {
      const int x = q.x - left, y = q.y - top;
      q = POINT{left + y, top + x};
    }
  Polygon(hdc, p, 3);
}

void Bar(HDC hdc, int left, int top, int length, int thickness, bool transposed) {
  if (transposed) Rectangle(hdc, left, top, left + thickness, top + length);
  else Rectangle(hdc, left, top, left + length, top + thickness);
}

}  // namespace

using scandemo::FontHeight;
using scandemo::Program;

CWynButton::~CWynButton() { FreeStrips(); }

bool CWynButton::IsNavigation(UINT command) {
  switch (command) {
    case 224: case 225: case 226: case 227: case 230: case 231: case 234: case 235:
      return true;
    default:
      return false;
  }
}

CWynButton::Glyph CWynButton::GlyphFor(int length) {
  const int n = static_cast<int>((length - 5.48) / 3.2);
  const int s = std::max(2 * n + 1, 3);
  return Glyph{s, (s + 1) / 2, (s + 515) / 10 - 50};
}

bool CWynButton::IsActive() const {
  return m_bEnabled && (m_nKind == kPushButton || m_nKind == kDropDownButton || m_nKind == kRadioButton);
}

BOOL CWynButton::Create(LPCSTR className, CWnd* parent, CWynLng* lng, HFONT font, UINT command, int kind,
                        LPCSTR menuName, int textMode, BOOL largeIcons) {
  m_nCommand = command;
  m_nKind = kind;
  m_nTextMode = textMode;
  m_bLargeIcons = largeIcons;
  m_nBitmapBase = command;
  std::strncpy(m_szDropMenu, menuName != nullptr ? menuName : "", sizeof m_szDropMenu - 1);
  m_pLng = lng;
  char label[1024];
  Label(label, sizeof label);
  if (!CWynWnd::Create(0, className, label, parent, lng, "RClickTools", font, command)) return FALSE;
  LoadStrip();
  return TRUE;
}

void CWynButton::Label(LPSTR label, int size) const {
  label[0] = 0;
  if (m_nKind == kDropDownButton && m_nCommand != 0 && m_pLng != nullptr) {
    m_pLng->GetText(m_nCommand, label, size);
    label[std::strcspn(label, ";|")] = 0;
  }
}

void CWynButton::TakeLabel() {
  char label[1024];
  Label(label, sizeof label);
  ::SetWindowTextA(m_hWnd, label);
}

void CWynButton::FreeStrips() {
  if (m_hStrip != nullptr) DeleteObject(m_hStrip);
  m_hStrip = nullptr;
  for (HBITMAP& b : m_hCustom) {
    if (b != nullptr) DeleteObject(b);
    b = nullptr;
  }
  m_hDrawn = nullptr;
}

HBITMAP CWynButton::CustomStrip(HBITMAP picture) const {
  if (picture == nullptr) return nullptr;
  const SIZE s = SizeOf(picture);
  const int w = s.cx, h = s.cy;
  HDC screen = ::GetDC(nullptr);
  HBITMAP strip = CreateCompatibleBitmap(screen, 4 * w + 19, h + 4);
  HDC hdc = CreateCompatibleDC(screen);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(hdc, strip);
  RECT all{0, 0, 4 * w + 19, h + 4};
  scandemo::FillSolid(hdc, all, Face());
  Blit(hdc, 2, 2, w, h, picture, 0, 0);
  Blit(hdc, w + 7, 2, w, h, picture, 0, 0);
  Blit(hdc, 2 * w + 14, 4, w, h, picture, 0, 0);
  SelectObject(hdc, old);
  DeleteDC(hdc);
  return strip;
}

void CWynButton::LoadStrip() {
  if (m_hStrip != nullptr) DeleteObject(m_hStrip);
  m_hStrip = nullptr;
  m_hDrawn = nullptr;
  const int large = m_bLargeIcons ? 1 : 0;
  const bool many = HasManyColors() != FALSE;
  if (m_bCustom) {
    if (many && m_hCustom[2 * large + 1] != nullptr) m_hDrawn = m_hCustom[2 * large + 1];
    else m_hDrawn = m_hCustom[2 * large];
    return;
  }
  if (m_nKind == kSeparator || m_nBitmapBase == 0) return;
  const int base = static_cast<int>(m_nBitmapBase) * 10 + 2 * large;
  if (many) m_hStrip = scandemo::LoadCommandBitmap(base + 1, Face());
  if (m_hStrip == nullptr) m_hStrip = scandemo::LoadCommandBitmap(base, Face());
  m_hDrawn = m_hStrip;
}

void CWynButton::SetCustomImages(HBITMAP small16, HBITMAP small256, HBITMAP large16, HBITMAP large256) {
  for (HBITMAP& b : m_hCustom) {
    if (b != nullptr) DeleteObject(b);
    b = nullptr;
  }
  const HBITMAP given[4] = {small16, small256, large16, large256};
  for (int i = 0; i < 4; ++i) m_hCustom[i] = CustomStrip(given[i]);
  m_bCustom = TRUE;
  LoadStrip();
  Repaint();
}

void CWynButton::SetPressed(BOOL pressed) {
  m_bPressed = pressed;
  Repaint();
}

void CWynButton::SetEnabled(BOOL enabled) {
  m_bEnabled = enabled;
  Repaint();
  ::UpdateWindow(m_hWnd);
}

void CWynButton::SetBitmapBase(UINT baseId) {
  m_nBitmapBase = baseId;
  LoadStrip();
  Repaint();
  ::UpdateWindow(m_hWnd);
}

void CWynButton::Repaint() {
  if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

int CWynButton::GetCellWidth() const {
  if (m_hDrawn == nullptr) return 0;
  return (SizeOf(m_hDrawn).cx - 3) / 4;
}

int CWynButton::GetPreferredHeight() {
  if (m_nKind == kSeparator || m_bHidden) return 0;
  if (IsNavigation(m_nCommand)) return GetSystemMetrics(SM_CYHSCROLL);
  const bool hasText = ::GetWindowTextLengthA(m_hWnd) > 0;
  const bool image = m_hDrawn != nullptr && !(m_nTextMode == 1 && hasText);
  const bool text = hasText && (m_nTextMode != 0 || m_hDrawn == nullptr);
  int height = 0;
  if (image) height = GetCellWidth() + 3;
  if (text) {
    HDC screen = ::GetDC(nullptr);
    height = std::max(height, FontHeight(screen, m_hFont) + 6);
    ::ReleaseDC(nullptr, screen);
  }
  return height;
}

int CWynButton::GetPreferredWidth(int height) {
  if (m_bHidden) return 0;
  if (m_nKind == kSeparator) return 8;
  if (IsNavigation(m_nCommand)) return GetSystemMetrics(SM_CXVSCROLL);
  char text[1024];
  ::GetWindowTextA(m_hWnd, text, sizeof text);
  const bool hasText = text[0] != 0;
  const bool image = m_hDrawn != nullptr && !(m_nTextMode == 1 && hasText);
  const bool shown = hasText && (m_nTextMode != 0 || m_hDrawn == nullptr);
  int imagePart = 0, textPart = 0;
  if (image) {
    imagePart = GetCellWidth();
    if (height != -1 && height - 3 > imagePart) imagePart = height - 3;
  }
  if (shown) {
    FindMnemonic(text, TRUE);
    HDC screen = ::GetDC(nullptr);
    HGDIOBJ old = m_hFont != nullptr ? SelectObject(screen, m_hFont) : nullptr;
    textPart = GetTextWidth(screen, text, -1) + (image ? 9 : 12);
    if (old != nullptr) SelectObject(screen, old);
    ::ReleaseDC(nullptr, screen);
  }
  return imagePart + textPart + 3;
}

// ---------------------------------------------------------------------------------------------
// Painting.

void CWynButton::PaintNavigation(HDC hdc, const RECT& c) {
  const int w = c.right, h = c.bottom;
  if (m_bPressed) {
    scandemo::DrawLine(hdc, 0, 0, w - 1, 0, GetSysColor(COLOR_BTNSHADOW));
    scandemo::DrawLine(hdc, w - 1, 0, w - 1, h - 1, GetSysColor(COLOR_BTNSHADOW));
    scandemo::DrawLine(hdc, w - 1, h - 1, 0, h - 1, GetSysColor(COLOR_BTNSHADOW));
    scandemo::DrawLine(hdc, 0, h - 1, 0, 0, GetSysColor(COLOR_BTNSHADOW));
  } else {
    scandemo::DrawLine(hdc, 0, 0, w - 1, 0, GetSysColor(COLOR_3DLIGHT));
    scandemo::DrawLine(hdc, 0, 0, 0, h - 1, GetSysColor(COLOR_3DLIGHT));
    scandemo::DrawLine(hdc, 1, 1, w - 2, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    scandemo::DrawLine(hdc, 1, 1, 1, h - 2, GetSysColor(COLOR_BTNHIGHLIGHT));
    scandemo::DrawLine(hdc, 0, h - 1, w, h - 1, GetSysColor(COLOR_3DDKSHADOW));
    scandemo::DrawLine(hdc, w - 1, 0, w - 1, h - 1, GetSysColor(COLOR_3DDKSHADOW));
    scandemo::DrawLine(hdc, 1, h - 2, w - 1, h - 2, GetSysColor(COLOR_BTNSHADOW));
    scandemo::DrawLine(hdc, w - 2, 1, w - 2, h - 2, GetSysColor(COLOR_BTNSHADOW));
  }
  const bool transposed = m_nCommand >= 230;
  const Glyph g = GlyphFor(transposed ? w : h);
  // The glyph's extent along its pointing direction, and its shape.
  const bool two = m_nCommand == 225 || m_nCommand == 226 || m_nCommand == 231 || m_nCommand == 234;
  const bool up = m_nCommand == 224 || m_nCommand == 225 || m_nCommand == 230 || m_nCommand == 231;
  const int along = two ? 2 * g.height : g.height + g.bar;
  const int shift = m_bPressed ? 1 : 0;
  // Centred: across is the base, along the pointing direction.
  const int acrossStart = ((transposed ? h : w) - g.base) / 2;
  const int alongStart = ((transposed ? w : h) - along) / 2;
  const int left = (transposed ? alongStart : acrossStart) + shift;
  const int top = (transposed ? acrossStart : alongStart) + shift;
  HBRUSH fill = CreateSolidBrush(GetSysColor(COLOR_3DDKSHADOW));
  HGDIOBJ oldBrush = SelectObject(hdc, fill);
  HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
  auto at = [&](int offset) { return transposed ? POINT{left + offset, top} : POINT{left, top + offset}; };
  if (two) {
    const POINT a = at(0), b = at(g.height);
    Triangle(hdc, a.x, a.y, g.base, g.height, up, transposed);
    Triangle(hdc, b.x, b.y, g.base, g.height, up, transposed);
  } else if (up) {
    const POINT bar = at(0), tri = at(g.bar);
    Bar(hdc, bar.x, bar.y, g.base, g.bar, transposed);
    Triangle(hdc, tri.x, tri.y, g.base, g.height, true, transposed);
  } else {
    const POINT tri = at(0), bar = at(g.height);
    Triangle(hdc, tri.x, tri.y, g.base, g.height, false, transposed);
    Bar(hdc, bar.x, bar.y, g.base, g.bar, transposed);
  }
  SelectObject(hdc, oldPen);
  SelectObject(hdc, oldBrush);
  DeleteObject(fill);
}

void CWynButton::PaintImage(HDC hdc, const RECT& c, bool hasText) {
  const int cell = GetCellWidth();
  const int cellHeight = SizeOf(m_hDrawn).cy;
  const int state = !m_bEnabled ? 3 : m_bPressed ? 2 : m_bHover ? 1 : 0;
  const int area = hasText ? c.bottom : c.right;
  const int x = (area - cell) / 2, y = (c.bottom - cellHeight) / 2;
  if (m_bPressed && m_bEnabled) {
    // Diagonal stripes in the colours of the cell's first two pixels show through around it.
    HDC mem = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(mem, m_hDrawn);
    const COLORREF first = GetPixel(mem, state * (cell + 1), 0), second = GetPixel(mem, state * (cell + 1) + 1, 0);
    SelectObject(mem, old);
    DeleteDC(mem);
    const int phase = ((x & 1) == (y & 1)) ? 0 : 1;
    for (int py = 1; py < c.bottom - 1; ++py)
      for (int px = 1; px < c.bottom - 1; ++px) SetPixel(hdc, px, py, ((px + py + phase) & 4) ? second : first);
  }
  Blit(hdc, x, y, cell, cellHeight, m_hDrawn, state * (cell + 1), 0);
}

void CWynButton::PaintText(HDC hdc, const RECT& c, bool hasImage) {
  char text[100];
  ::GetWindowTextA(m_hWnd, text, sizeof text);
  const int mnemonic = FindMnemonic(text, TRUE);
  HGDIOBJ old = m_hFont != nullptr ? SelectObject(hdc, m_hFont) : nullptr;
  const int shift = m_bPressed ? 2 : 0;
  const int x = (hasImage ? c.bottom - 3 : 3) + 4 + shift;
  const int y = (c.bottom - FontHeight(hdc, nullptr)) / 2 + shift;
  if (m_bEnabled) {
    DrawMnemonicText(hdc, GetSysColor(COLOR_MENUTEXT), x, y, text, mnemonic);
  } else {
    DrawMnemonicText(hdc, GetSysColor(COLOR_BTNHIGHLIGHT), x + 1, y + 1, text, mnemonic);
    DrawMnemonicText(hdc, GetSysColor(COLOR_BTNSHADOW), x, y, text, mnemonic);
  }
  if (old != nullptr) SelectObject(hdc, old);
}

void CWynButton::OnPaint() {
  PAINTSTRUCT ps;
  HDC hdc = ::BeginPaint(m_hWnd, &ps);
  if (hdc == nullptr) return;
  RECT c;
  ::GetClientRect(m_hWnd, &c);
  scandemo::FillSolid(hdc, c, Face());
  const int w = c.right, h = c.bottom;
  if (m_nKind == kSeparator) {
    scandemo::DrawLine(hdc, 3, 0, 3, h, GetSysColor(COLOR_BTNSHADOW));
    scandemo::DrawLine(hdc, 4, 0, 4, h, GetSysColor(COLOR_BTNHIGHLIGHT));
  } else if (IsNavigation(m_nCommand)) {
    PaintNavigation(hdc, c);
  } else {
    if (m_bEnabled && m_nKind != kStaticImage) {
      const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
      if (m_bPressed) {
        scandemo::DrawLine(hdc, 0, 0, w - 1, 0, shadow);
        scandemo::DrawLine(hdc, 0, 0, 0, h - 1, shadow);
        scandemo::DrawLine(hdc, 0, h - 1, w, h - 1, highlight);
        scandemo::DrawLine(hdc, w - 1, 0, w - 1, h - 1, highlight);
      } else if (m_bHover) {
        const COLORREF dark = GetSysColor(COLOR_3DDKSHADOW);
        scandemo::DrawLine(hdc, 0, 0, w - 1, 0, highlight);
        scandemo::DrawLine(hdc, 0, 0, 0, h - 1, highlight);
        scandemo::DrawLine(hdc, 0, h - 1, w, h - 1, dark);
        scandemo::DrawLine(hdc, w - 1, 0, w - 1, h - 1, dark);
        scandemo::DrawLine(hdc, 1, h - 2, w - 1, h - 2, shadow);
        scandemo::DrawLine(hdc, w - 2, 1, w - 2, h - 2, shadow);
      }
    }
    const bool hasText = ::GetWindowTextLengthA(m_hWnd) > 0;
    const bool image = m_hDrawn != nullptr && !(m_nTextMode == 1 && hasText);
    if (image) PaintImage(hdc, c, hasText);
    if (hasText && (m_nTextMode != 0 || m_hDrawn == nullptr)) PaintText(hdc, c, image);
  }
  ::EndPaint(m_hWnd, &ps);
}

// ---------------------------------------------------------------------------------------------
// Mouse.

BOOL CWynButton::OnSetCursor(UINT hitTest, UINT message) {
  if (m_bWhatsThis || m_hOpenMenu != nullptr || !m_bEnabled || m_nKind == kSeparator || m_nKind == kStaticImage)
    return OnCursor(hitTest, message);
  if (!m_bHover) {
    m_bHover = TRUE;
    Repaint();
    ::SetTimer(m_hWnd, kHoverTimer, kHoverTicks, nullptr);
  }
  if (m_nKind == kHoverItem) return OnCursor(hitTest, message);
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  return TRUE;
}

void CWynButton::OnTimer() {
  POINT cursor;
  ::GetCursorPos(&cursor);
  RECT r;
  ::GetWindowRect(m_hWnd, &r);
  if (PointInRect(cursor.x, cursor.y, r.left, r.top, r.right, r.bottom)) return;
  m_bHover = FALSE;
  Repaint();
  ::KillTimer(m_hWnd, kHoverTimer);
}

void CWynButton::OnMouseMove(POINT p) {
  ::SendMessageA(::GetParent(m_hWnd), WM_WYN_BUTTONSTATE, kButtonMouseMoved, 0);
  if (!m_bCapture) return;
  RECT c;
  ::GetClientRect(m_hWnd, &c);
  const BOOL inside = p.x >= c.left && p.x < c.right && p.y >= c.top && p.y < c.bottom;
  if (inside != m_bPressed) {
    m_bPressed = inside;
    Repaint();
  }
}

void CWynButton::OnButtonDown() {
  HWND parent = ::GetParent(m_hWnd);
  if (!IsActive()) {
    ::SendMessageA(parent, WM_LBUTTONDOWN, 0, 0);
    m_bHover = FALSE;
    ::KillTimer(m_hWnd, kHoverTimer);
    return;
  }
  if (::SendMessageA(parent, WM_WYN_BUTTONSTATE, kButtonQuery, static_cast<LPARAM>(m_nCommand)) != 0) return;
  m_bPressed = TRUE;
  if (m_nKind == kDropDownButton) {
    ::SendMessageA(parent, WM_WYN_BUTTONSTATE, kButtonDropDown, static_cast<LPARAM>(m_nCommand));
  } else {
    m_bCapture = TRUE;
    ::SetCapture(m_hWnd);
  }
  Repaint();
}

void CWynButton::OnButtonUp(POINT p) {
  if (!m_bCapture) return;
  m_bCapture = FALSE;
  ::ReleaseCapture();
  RECT c;
  ::GetClientRect(m_hWnd, &c);
  const bool inside = p.x >= c.left && p.x < c.right && p.y >= c.top && p.y < c.bottom;
  if (m_nKind == kPushButton && m_bPressed) {
    m_bPressed = FALSE;
    ::PostMessageA(m_hWnd, WM_COMMAND, m_nCommand, 0);
  } else if (m_nKind == kRadioButton && inside) {
    if (m_bWhatsThis) m_bPressed = FALSE;
    ::PostMessageA(m_hWnd, WM_COMMAND, m_nCommand, 0);
  }
  Repaint();
}

void CWynButton::OnCancelMode() {
  if (!m_bCapture) return;
  m_bCapture = FALSE;
  m_bPressed = FALSE;
  ::ReleaseCapture();
  Repaint();
}

LRESULT CWynButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_SETCURSOR:
      if (OnSetCursor(LOWORD(lParam), HIWORD(lParam))) return TRUE;
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_TIMER:
      if (wParam != kHoverTimer) break;
      OnTimer();
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(p);
      return 0;
    case WM_LBUTTONDOWN:
      OnButtonDown();
      return 0;
    case WM_LBUTTONUP:
      OnButtonUp(p);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (IsActive()) break;
      ::SendMessageA(::GetParent(m_hWnd), WM_LBUTTONDBLCLK, 0, 0);
      return 0;
    case WM_CANCELMODE:
      OnCancelMode();
      return 0;
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_SYSCOLORCHANGE:
      LoadStrip();
      Repaint();
      return 0;
    case WM_DESTROY:
      ::KillTimer(m_hWnd, kHoverTimer);
      FreeStrips();
      break;
    case WM_WYN_SETTING: {
      const LRESULT r = CWynWnd::WindowProc(message, wParam, lParam);
      if (wParam == kSetTextMode) {
        m_nTextMode = static_cast<int>(lParam);
      } else if (wParam == kSetSmallIcons || wParam == kSetLargeIcons) {
        m_bLargeIcons = wParam == kSetLargeIcons;
        LoadStrip();
      } else if (wParam == kSetLanguage) {
        TakeLabel();
      }
      Repaint();
      return r;
    }
    default:
      break;
  }
  return CWynWnd::WindowProc(message, wParam, lParam);
}
