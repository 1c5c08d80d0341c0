// The static control: text, frames and rectangles, icons and bitmaps. Without SS_NOTIFY it is
// transparent to the mouse (clicks go to the window beneath).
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

}  // namespace afx::detail
