// The image window: its creation, showing an image with fit and zoom, scroll limits, the setting
// codes, rectangles in image pixels, zoom on a rectangle, copy of an area, and the magnifier and
// scroll drags.
#include "WynImgWnd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <strings.h>

#include "WynLng.h"
#include "WynUtil.h"
#include "ZYXSettings.h"
#include "imgwnd_internal.h"
#include "wynwnd_internal.h"

namespace scandemo {

void ApplyViewCreationSettings(CWynView& view, LPCSTR file, BOOL option34, BOOL xSaturation, BOOL ySaturation) {
  view.SetImageFile(file);
  view.SetImageCommand(0);
  view.SetOption32(FALSE);
  view.SetOption33(FALSE);
  view.SetOption21(0);
  view.SetOption19(0);
  view.SetOption20(0);
  view.SetOption34(option34);
  view.SetXSaturation(xSaturation);
  view.SetYSaturation(ySaturation);
  view.SetOption41(FALSE);
  view.SetOption30(FALSE);
  view.SetOption28(FALSE);
  view.SetBackColor(static_cast<LONG>(GetSysColor(COLOR_BTNSHADOW)));
  view.SetOption51(1);
}

}  // namespace scandemo

using scandemo::TryControl;

namespace {

double Limited(double zoom) { return std::clamp(zoom, CWynImgWnd::kMinZoom, CWynImgWnd::kMaxZoom); }

// Rounded as the window does it: + 0.5, truncated.
int Rounded(double value) { return static_cast<int>(value + 0.5); }

// A scroll position limited to what the zoomed image leaves beyond the client size.
int LimitScroll(int position, int displayed, int client) {
  position = std::min(position, displayed - client);
  if (displayed < client) position = 0;
  return std::max(position, 0);
}

// Waits with the wait cursor while it lives.
class WaitCursor {
 public:
  explicit WaitCursor(CWnd* window) : m_pWnd(window) { m_pWnd->BeginWaitCursor(); }
  ~WaitCursor() { m_pWnd->EndWaitCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  CWnd* m_pWnd;
};

}  // namespace

CWynImgWnd::~CWynImgWnd() {
  if (m_hWnd != nullptr) DestroyWindow();
}

BOOL CWynImgWnd::Create(LPCSTR className, CWnd* parent, CWynLng* lng, HFONT font, HFONT captionFont, UINT captionId,
                        UINT id, int fitMode, double zoom, int scrollX, int scrollY, int magnifierPercent, int corner,
                        BOOL square, LPCSTR settingsFile) {
  if (!CWynWnd::Create(WS_EX_CLIENTEDGE, className, "", parent, lng, "See CWynCaption & CWynMouse", font, id))
    return FALSE;
  m_hCaptionFont = captionFont;
  m_nFit = fitMode;
  m_dZoom = zoom;
  m_nScrollX = scrollX;
  m_nScrollY = scrollY;
  m_nMagnifierPercent = magnifierPercent;
  m_nCorner = corner;
  m_bSquare = square;
  ReadBytesText();
  if (!scandemo::RegisterPlainClass("Orvit Caption", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW)) {
    ::MessageBoxA(m_hWnd, "RegisterClass(Orvit Caption) failed", nullptr, MB_OK);
    return FALSE;
  }
  if (!m_Caption.Create("Orvit Caption", this, lng, "RClickCaption", font, captionFont, captionId, FALSE)) return FALSE;
  if (!scandemo::RegisterPlainClass("Orvit Mouse", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, FALSE)) {
    ::MessageBoxA(m_hWnd, "RegisterClass(Orvit Mouse) failed", nullptr, MB_OK);
    return FALSE;
  }
  if (!m_Mouse.Create("Orvit Mouse", this, lng, font, id)) return FALSE;
  return CreateParts(settingsFile);
}

BOOL CWynImgWnd::CreateParts(LPCSTR settingsFile) {
  if (!m_View.Create("Orvit Default", this, kViewId)) {
    ::MessageBoxA(m_hWnd, "ImgWnd.WynView.Create failed", nullptr, MB_OK);
    return FALSE;
  }
  const BOOL xs = ReadSettingInt("Screen", "XSaturation", 0, settingsFile);
  const BOOL ys = ReadSettingInt("Screen", "YSaturation", 0, settingsFile);
  TryControl([&] { scandemo::ApplyViewCreationSettings(m_View, "", TRUE, xs, ys); });
  if (!scandemo::RegisterPlainClass("Orvit Magnify", CS_HREDRAW | CS_VREDRAW, FALSE)) {
    ::MessageBoxA(m_hWnd, "RegisterClass(Orvit Magnify) failed", nullptr, MB_OK);
    return FALSE;
  }
  return m_Magnify.Create("Orvit Magnify", this);
}

void CWynImgWnd::ReadBytesText() {
  m_szBytes[0] = 0;
  if (m_pLng != nullptr) m_pLng->GetText(653, m_szBytes, sizeof m_szBytes);
}

SIZE CWynImgWnd::ViewSize() {
  RECT r{0, 0, 0, 0};
  if (m_View.m_hWnd != nullptr) ::GetClientRect(m_View.m_hWnd, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

void CWynImgWnd::SetCaption(int index, DWORD size, LPCSTR name) {
  std::string text;
  const BOOL shown = index != -1;
  if (shown) {
    text = std::to_string(static_cast<unsigned>(index) + 1u);
    const bool named = name != nullptr && name[0] != 0;
    if (named) text += std::string(" : ") + name;
    if (size != 0) {
      char number[64];
      FormatThousands(number, size);
      text += std::string(named ? " - " : " : ") + number + " " + m_szBytes;
    }
  }
  m_Caption.SetText(text.c_str());
  m_Caption.EnableRClickMenu(shown);
  m_Mouse.EnableRClickMenu(shown);
}

void CWynImgWnd::ShowImage(int index, LPCSTR path, BOOL force, LPCSTR name, DWORD size, int fitMode) {
  SetCaption(index, size, name);
  if (path == nullptr) path = "";
  TryControl([&] {
    if (force || strcasecmp(path, m_View.GetImageFile()) != 0) m_View.SetImageFile(path);
  });
  if (index == -1) {
    TryControl([&] { m_View.Refresh(); });
    return;
  }
  bool zoomed = false, scrolled = false;
  for (int attempt = 0; attempt < 4 && !(zoomed && scrolled); ++attempt) {
    TryControl([&] {
      if (zoomed) return;
      if (fitMode != 0) m_View.Refresh();
      ApplyFit(fitMode);
      m_View.Refresh();
      zoomed = true;
    });
    TryControl([&] {
      if (zoomed && !scrolled) {
        ApplyScroll(m_nScrollX, m_nScrollY);
        scrolled = true;
      }
      m_View.Refresh();
    });
  }
}

void CWynImgWnd::ZoomFraction(double zoom, int* numerator, int* denominator) {
  zoom = Limited(zoom);
  double best = 0.0;
  *numerator = 1;
  *denominator = kMaxFraction;
  bool found = false;
  for (int i = 1; i <= kMaxFraction; ++i)
    for (int j = 1; j <= kMaxFraction; ++j) {
      const double below = zoom - static_cast<double>(i) / j;
      if (below > 0.0 && (!found || below < best)) {
        best = below;
        *numerator = i;
        *denominator = j;
        found = true;
      }
    }
}

void CWynImgWnd::SetZoom(double zoom) {
  int i = 1, j = 1;
  ZoomFraction(zoom, &i, &j);
  m_View.SetZoomNumerator(static_cast<short>(i));
  m_View.SetZoomDenominator(static_cast<short>(j));
  m_dZoom = static_cast<double>(i) / j;
}

void CWynImgWnd::ApplyFit(int fitMode) {
  m_nFit = fitMode;
  FitTo(fitMode, m_View.GetImageWidth(), m_View.GetImageHeight());
}

void CWynImgWnd::PrepareForPage(int width, int height, int fitMode) {
  TryControl([&] {
    m_nFit = fitMode;
    FitTo(fitMode, width, height);
  });
}

void CWynImgWnd::FitTo(int fitMode, double w, double h) {
  const SIZE client = ViewSize();
  double zoom = m_dZoom;
  switch (fitMode) {
    case 0: break;
    case 1:
      if (w <= 0) return;  // an image the control cannot read keeps the zoom
      zoom = client.cx / w;
      break;
    case 2:
      if (h <= 0) return;
      zoom = client.cy / h;
      break;
    case 3:
      if (w <= 0 || h <= 0) return;
      zoom = std::min(client.cx / w, client.cy / h);
      break;
    default:
      return;
  }
  SetZoom(zoom);
}

void CWynImgWnd::StoreScroll(int x, int y) {
  m_nScrollX = x;
  m_nScrollY = y;
}

void CWynImgWnd::ApplyScroll(int x, int y) {
  if (m_View.GetImageFile().IsEmpty()) return;
  const SIZE client = ViewSize();
  StoreScroll(LimitScroll(x, m_View.GetDisplayWidth(), client.cx), LimitScroll(y, m_View.GetDisplayHeight(), client.cy));
  m_View.SetScrollX(static_cast<short>(m_nScrollX));
  m_View.SetScrollY(static_cast<short>(m_nScrollY));
}

POINT CWynImgWnd::GetScroll() {
  POINT p{0, 0};
  TryControl([&] { p = POINT{m_View.GetScrollX(), m_View.GetScrollY()}; });
  return p;
}

LONG CWynImgWnd::GetDisplayHandle() { return m_View.GetDisplayHandle(); }

CString CWynImgWnd::GetViewVersion() { return m_View.GetVersion(); }

RECT CWynImgWnd::ToImagePixels(const RECT& overlay) {
  const int left = std::min(overlay.left, overlay.right), right = std::max(overlay.left, overlay.right);
  const int top = std::min(overlay.top, overlay.bottom), bottom = std::max(overlay.top, overlay.bottom);
  const int width = Rounded((right - left) / m_dZoom), height = Rounded((bottom - top) / m_dZoom);
  const POINT scroll = GetScroll();
  RECT r;
  r.left = Rounded((scroll.x + left) / m_dZoom);
  r.top = Rounded((scroll.y + top) / m_dZoom);
  r.right = r.left + width;
  r.bottom = r.top + height;
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, m_View.GetImageWidth());
  r.bottom = std::min<LONG>(r.bottom, m_View.GetImageHeight());
  return r;
}

void CWynImgWnd::OnSize(int cx, int cy) {
  const int caption = std::min(m_Caption.GetHeight(), cy);
  if (m_Caption.m_hWnd != nullptr) m_Caption.MoveWindow(0, 0, cx, caption, TRUE);
  if (m_View.m_hWnd != nullptr) m_View.MoveWindow(0, caption, cx, cy - caption, TRUE);
  if (m_Mouse.m_hWnd != nullptr) m_Mouse.MoveWindow(0, caption, cx, cy - caption, TRUE);
  Invalidate(FALSE);
}

void CWynImgWnd::OnSetting(WPARAM code, LPARAM value) {
  const POINT control = code >= 237 && code <= 244 ? GetScroll() : POINT{0, 0};
  switch (code) {
    case 210: m_dZoom = Limited(m_dZoom * 1.15); break;
    case 211: m_dZoom = Limited(m_dZoom / 1.15); break;
    case 213: case 214: case 215: case 216: m_nFit = static_cast<int>(code) - 213; break;
    case 237: StoreScroll(control.x, 0); break;
    case 238: StoreScroll(0, control.y); break;
    case 239: StoreScroll(control.x, 99999); break;
    case 240: StoreScroll(99999, control.y); break;
    case 241: StoreScroll(control.x, control.y - 20); break;
    case 242: StoreScroll(control.x - 20, control.y); break;
    case 243: StoreScroll(control.x, control.y + 20); break;
    case 244: StoreScroll(control.x + 20, control.y); break;
    case kSetMagnifierPercent: m_nMagnifierPercent = static_cast<int>(value); break;
    case kSetZoom:
      if (value != 0) m_dZoom = *reinterpret_cast<const double*>(value);
      break;
    case kSetScrollPosition:
      if (value != 0) StoreScroll(reinterpret_cast<const int*>(value)[0], reinterpret_cast<const int*>(value)[1]);
      break;
    case kSetMagnifierCorner: m_nCorner = static_cast<int>(value); break;
    case kSetMagnifierSquare: m_bSquare = value != 0; break;
    case kSetLanguage: ReadBytesText(); break;
    default: break;
  }
}

void CWynImgWnd::OnToolClick(int tool, LPARAM) {
  const HWND parent = ::GetParent(m_hWnd);
  const auto id = static_cast<LPARAM>(::GetDlgCtrlID(m_hWnd));
  switch (tool) {
    case 0: case 1: case 2:
      ::PostMessageA(parent, WM_WYN_ROTATE, static_cast<WPARAM>(tool + 1), id);
      break;
    case 4: StartMagnifier(); break;
    case 5: StartScroll(); break;
    case 6: ::SendMessageA(parent, WM_WYN_MOVEIMAGE, 0, id); break;
    case 7: ::SendMessageA(parent, WM_WYN_DELETEIMAGE, 0, id); break;
    case 8: ::SendMessageA(parent, WM_WYN_PRINTIMAGE, 0, id); break;
    case 9: {
      WaitCursor wait(this);
      TryControl([&] { m_View.SetImageCommand(10); });
      break;
    }
    default: break;
  }
}

BOOL CWynImgWnd::OnZoomRect(const RECT* rect) {
  WaitCursor wait(this);
  if (rect == nullptr) return 1;
  if (std::abs(rect->right - rect->left) <= 10 && std::abs(rect->bottom - rect->top) <= 10) {
    scandemo::RefuseBeep();
    return 1;
  }
  TryControl([&] {
    const RECT image = ToImagePixels(*rect);
    const double w = image.right - image.left, h = image.bottom - image.top;
    if (w <= 0 || h <= 0) return;  // nothing of the image lies in it
    const SIZE client = ViewSize();
    m_nFit = 0;
    SetZoom(Limited(std::min(client.cx / w, client.cy / h)));
    m_View.Refresh();
    ApplyScroll(static_cast<int>(image.left * m_dZoom - (client.cx - m_dZoom * w) / 2),
                static_cast<int>(image.top * m_dZoom - (client.cy - m_dZoom * h) / 2));
    m_View.Refresh();
  });
  return 1;
}

BOOL CWynImgWnd::OnCopyRect(const RECT* rect) {
  WaitCursor wait(this);
  if (rect == nullptr) return 1;
  if (std::abs(rect->right - rect->left) <= 10 && std::abs(rect->bottom - rect->top) <= 10) {
    scandemo::RefuseBeep();
    return 1;
  }
  RECT image{0, 0, 0, 0};
  if (!TryControl([&] { image = ToImagePixels(*rect); })) return 1;
  CopyArea(image);
  return 1;
}

void CWynImgWnd::CopyArea(const RECT& area) {
  CWynView copy;
  if (!copy.Create("Orvit Default", this, kCopyViewId)) {
    ::MessageBoxA(m_hWnd, "ImgWnd.CopySel.WynView.Create failed", nullptr, MB_OK);
    return;
  }
  copy.ShowWindow(SW_HIDE);
  TryControl([&] {
    scandemo::ApplyViewCreationSettings(copy, m_View.GetImageFile(), TRUE, FALSE, FALSE);
    copy.SetObjectCommand(3);
    copy.SetObjectType(2);
    copy.SetObjectLeft(static_cast<float>(area.left));
    copy.SetObjectTop(static_cast<float>(area.top));
    copy.SetObjectWidth(static_cast<float>(area.right - area.left + 1));
    copy.SetObjectHeight(static_cast<float>(area.bottom - area.top + 1));
    copy.Refresh();
    copy.SetObjectCommand(9);
    copy.SetObjectCommand(1);
  });
  copy.DestroyWindow();
}

BOOL CWynImgWnd::OnImageRect(const RECT* rect, LPARAM lParam) {
  if (rect == nullptr) return 0;
  if (std::abs(rect->right - rect->left) <= 10 && std::abs(rect->bottom - rect->top) <= 10) {
    scandemo::RefuseBeep();
    return 0;
  }
  RECT image{0, 0, 0, 0};
  if (!TryControl([&] { image = ToImagePixels(*rect); })) return 0;
  return static_cast<BOOL>(::SendMessageA(::GetParent(m_hWnd), WM_WYN_IMAGERECT, reinterpret_cast<WPARAM>(&image), lParam));
}

void CWynImgWnd::StartMagnifier() {
  {
    WaitCursor wait(this);
    CString file;
    TryControl([&] { file = m_View.GetImageFile(); });
    m_Magnify.SetImage(file, m_nMagnifierPercent, m_nCorner);
  }
  m_nDrag = kMagnifierDrag;
  SetCapture();
  POINT cursor;
  ::GetCursorPos(&cursor);
  ::ScreenToClient(m_hWnd, &cursor);
  Magnify(cursor);
}

void CWynImgWnd::StartScroll() {
  POINT cursor;
  ::GetCursorPos(&cursor);
  ::ScreenToClient(m_hWnd, &cursor);
  m_LastDrag = cursor;
  m_nDrag = kScrollDrag;
  SetCapture();
}

void CWynImgWnd::Magnify(POINT p) {
  const SIZE view = ViewSize();
  const int caption = m_Caption.m_hWnd != nullptr ? m_Caption.GetHeight() : 0;
  p.x = std::clamp<LONG>(p.x, 0, std::max<LONG>(view.cx - 1, 0));
  p.y = std::clamp<LONG>(p.y, caption, caption + std::max<LONG>(view.cy - 1, 0));
  POINT screen = p;
  ::ClientToScreen(m_hWnd, &screen);
  // The factor doubled until it is whole: the magnifier's size is a multiple of it.
  int numerator = std::max(m_nMagnifierPercent, 1);
  for (int i = 0; i < 8 && numerator % 100 != 0; ++i) numerator *= 2;
  const int factor = std::max(numerator / 100, 1);
  const int area = GetWorkAreaHeight();
  const int height = area / 3 / factor * factor + 10;
  const int width = (m_bSquare ? area : GetWorkAreaWidth()) / 3 / factor * factor + 10;
  int x = screen.x - width / 2, y = screen.y - height / 2;
  x = std::max(x, GetWorkAreaLeft());
  y = std::max(y, GetWorkAreaTop());
  x = std::min(x, GetWorkAreaRight() - width);
  y = std::min(y, GetWorkAreaBottom() - height);
  ::SetWindowPos(m_Magnify.m_hWnd, HWND_TOP, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  const POINT scroll = GetScroll();
  m_Magnify.CentreOn((p.x + scroll.x) / m_dZoom, (p.y - caption + scroll.y) / m_dZoom);
  if (CWnd* main = AfxGetMainWnd()) main->UpdateWindow();
  ::SetCursor(nullptr);
}

void CWynImgWnd::OnMouseMove(POINT p) {
  if (m_nDrag == kMagnifierDrag) {
    Magnify(p);
  } else if (m_nDrag == kScrollDrag) {
    TryControl([&] {
      ApplyScroll(m_nScrollX + m_LastDrag.x - p.x, m_nScrollY + m_LastDrag.y - p.y);
      m_View.Refresh();
    });
    m_LastDrag = p;
  }
}

void CWynImgWnd::OnCaptureChanged() {
  if (m_nDrag == kMagnifierDrag) {
    m_Magnify.SetImage("", 100, 0);
    ::SetWindowPos(m_Magnify.m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  m_nDrag = kNoDrag;
}

LRESULT CWynImgWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      OnSize(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_WYN_CAPTIONDBLCLK:
    case WM_WYN_IMAGEPROPS:
      return ::SendMessageA(::GetParent(m_hWnd), message, wParam, lParam);
    case WM_WYN_SAMEPOSITION:
      ::PostMessageA(::GetParent(m_hWnd), message, wParam, lParam);
      return 0;
    case WM_WYN_SETFIT:
      TryControl([&] {
        ApplyFit(static_cast<int>(lParam));
        m_View.Refresh();
      });
      return 1;
    case WM_WYN_TOOLCLICK:
      OnToolClick(static_cast<int>(wParam), lParam);
      return 1;
    case WM_WYN_ZOOMRECT:
      return OnZoomRect(reinterpret_cast<const RECT*>(wParam));
    case WM_WYN_COPYRECT:
      return OnCopyRect(reinterpret_cast<const RECT*>(wParam));
    case WM_WYN_IMAGERECT:
      return OnImageRect(reinterpret_cast<const RECT*>(wParam), lParam);
    case WM_WYN_SETTING: {
      if (m_nDrag != kNoDrag && ::GetCapture() == m_hWnd) ::ReleaseCapture();
      const LRESULT result = CWynWnd::WindowProc(message, wParam, lParam);
      OnSetting(wParam, lParam);
      return result;
    }
    case WM_MOUSEMOVE:
      OnMouseMove(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_LBUTTONUP:
      if (m_nDrag != kNoDrag && ::GetCapture() == m_hWnd) ::ReleaseCapture();
      return 0;
    case WM_CAPTURECHANGED:
      OnCaptureChanged();
      return 0;
    case WM_SYSCOLORCHANGE:
      TryControl([&] { m_View.SetBackColor(static_cast<LONG>(GetSysColor(COLOR_BTNSHADOW))); });
      break;
    case WM_COMMAND: {
      const UINT command = LOWORD(wParam);
      if ((command >= 200 && command <= 204) || command == 207)
        ::SendMessageA(::GetParent(m_hWnd), WM_WYN_DISPLAYMODE, command, ::GetDlgCtrlID(m_hWnd));
      break;
    }
    default:
      break;
  }
  return CWynWnd::WindowProc(message, wParam, lParam);
}
