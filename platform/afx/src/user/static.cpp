// The static control: text, frames and rectangles, icons and bitmaps. Without SS_NOTIFY it is
// transparent to the mouse (clicks go to the window beneath).
#include "../gdi/gdi_internal.h"
#include "../render/painters.h"
#include "internal.h"

namespace afx::detail {
namespace {

class Static : public Control {
 public:
  HANDLE image = nullptr;
  UINT imageType = IMAGE_BITMAP;
  bool ownsImage = false;
  ~Static() override {
    if (ownsImage && image != nullptr) DeleteObject(static_cast<HGDIOBJ>(image));
  }
};

}  // namespace

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = GetQuiet(hwnd);
  if (!w) return 0;
  if (message == WM_NCCREATE) w->control = std::make_unique<Static>();
  auto* s = dynamic_cast<Static*>(w->control.get());
  if (s == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  const UINT type = w->style & SS_TYPEMASK;
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_NCHITTEST:
      if (!(w->style & SS_NOTIFY)) return HTTRANSPARENT;
      return DefWindowProcA(hwnd, message, wParam, lParam);
    case STM_SETIMAGE: {
      if ((wParam == IMAGE_BITMAP && type != SS_BITMAP) ||
          ((wParam == IMAGE_ICON || wParam == IMAGE_CURSOR) && type != SS_ICON))
        return 0;
      HANDLE old = s->image;
      if (s->ownsImage && old != nullptr && old != reinterpret_cast<HANDLE>(lParam)) {
        DeleteObject(static_cast<HGDIOBJ>(old));
        old = nullptr;
      }
      s->ownsImage = false;
      s->image = reinterpret_cast<HANDLE>(lParam);
      s->imageType = static_cast<UINT>(wParam);
      // A bitmap static takes the size of its bitmap, unless it centres the image.
      BITMAP bm{};
      if (type == SS_BITMAP && !(w->style & (SS_CENTERIMAGE | SS_REALSIZECONTROL)) && s->image != nullptr &&
          GetObjectA(static_cast<HGDIOBJ>(s->image), sizeof bm, &bm) != 0)
        SetWindowPos(hwnd, nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
      return wParam == s->imageType ? reinterpret_cast<LRESULT>(s->image) : 0;
    case STM_SETICON: {
      if (type != SS_ICON) return 0;
      HANDLE old = s->image;
      s->image = reinterpret_cast<HANDLE>(wParam);
      s->imageType = IMAGE_ICON;
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
      return s->imageType == IMAGE_ICON ? reinterpret_cast<LRESULT>(s->image) : 0;
    case WM_LBUTTONDOWN:
      if (w->style & SS_NOTIFY) NotifyCommand(hwnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (w->style & SS_NOTIFY) NotifyCommand(hwnd, STN_DBLCLK);
      return 0;
    case WM_ENABLE:
      if (w->style & SS_NOTIFY) NotifyCommand(hwnd, wParam ? STN_ENABLE : STN_DISABLE);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    default: {
      static const ControlTraits traits{.paint = PaintStatic, .keepsFont = true};
      return DefControlProc(hwnd, message, wParam, lParam, traits);
    }
  }
}

void StaticOwnsImage(HWND hwnd) {
  if (auto* s = ControlOf<Static>(hwnd)) s->ownsImage = true;
}

HANDLE StaticImage(HWND hwnd, UINT* type) {
  auto* s = ControlOf<Static>(hwnd);
  if (s == nullptr) return nullptr;
  if (type != nullptr) *type = s->imageType;
  return s->image;
}

// The painter, reading the model above.
void PaintStatic(HWND hwnd, HDC hdc) {
  auto w = GetQuiet(hwnd);
  if (!w) return;
  const UINT type = w->style & SS_TYPEMASK;
  const bool enabled = !(w->style & WS_DISABLED);
  RECT r = ClientRectOf(hwnd);
  if (type == SS_OWNERDRAW) {
    OwnerDraw(hwnd, hdc, ODT_STATIC, 0, enabled ? 0 : ODS_DISABLED, r, 0);
    return;
  }
  HGDIOBJ oldFont = SelectWindowFont(hwnd, hdc);
  HBRUSH bg = ControlColors(hwnd, WM_CTLCOLORSTATIC, hdc);
  UINT imageType = IMAGE_BITMAP;
  HANDLE image = StaticImage(hwnd, &imageType);
  switch (type) {
    case SS_ICON:
      if (image != nullptr) DrawIcon(hdc, 0, 0, static_cast<HICON>(image));
      break;
    case SS_BITMAP:
      if (image != nullptr) {
        SIZE s = BitmapSize(static_cast<HBITMAP>(image));
        int x = 0, y = 0;
        if (w->style & SS_CENTERIMAGE) {
          FillRect(hdc, &r, bg);
          x = (r.right - s.cx) / 2;
          y = (r.bottom - s.cy) / 2;
        }
        DrawBitmapAt(hdc, static_cast<HBITMAP>(image), x, y);
      }
      break;
    case SS_BLACKRECT: Fill(hdc, r, COLOR_WINDOWFRAME); break;
    case SS_GRAYRECT: Fill(hdc, r, COLOR_3DSHADOW); break;
    case SS_WHITERECT: Fill(hdc, r, COLOR_WINDOW); break;
    case SS_BLACKFRAME: FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME)); break;
    case SS_GRAYFRAME: FrameRect(hdc, &r, GetSysColorBrush(COLOR_3DSHADOW)); break;
    case SS_WHITEFRAME: FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOW)); break;
    case SS_ETCHEDHORZ: {
      RECT line{r.left, r.top, r.right, r.top + 2};
      DrawEdge(hdc, &line, EDGE_ETCHED, BF_TOP);
      break;
    }
    case SS_ETCHEDVERT: {
      RECT line{r.left, r.top, r.left + 2, r.bottom};
      DrawEdge(hdc, &line, EDGE_ETCHED, BF_LEFT);
      break;
    }
    case SS_ETCHEDFRAME: DrawEdge(hdc, &r, EDGE_ETCHED, BF_RECT); break;
    default: {
      FillRect(hdc, &r, bg);
      UINT format = 0;
      if (type == SS_CENTER) format |= DT_CENTER;
      if (type == SS_RIGHT) format |= DT_RIGHT;
      if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP || (w->style & SS_CENTERIMAGE)) format |= DT_SINGLELINE;
      else format |= DT_WORDBREAK;
      if (w->style & SS_CENTERIMAGE) format |= DT_VCENTER;
      if (w->style & SS_NOPREFIX) format |= DT_NOPREFIX;
      UINT ellipsis = w->style & SS_ELLIPSISMASK;
      if (ellipsis == SS_ENDELLIPSIS) format |= DT_END_ELLIPSIS;
      if (ellipsis == SS_PATHELLIPSIS) format |= DT_PATH_ELLIPSIS;
      if (ellipsis == SS_WORDELLIPSIS) format |= DT_WORD_ELLIPSIS;
      DrawLabel(hdc, w->text, r, format, enabled);
      break;
    }
  }
  if (w->style & SS_SUNKEN) DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT);
  SelectObject(hdc, oldFont);
}

}  // namespace afx::detail
