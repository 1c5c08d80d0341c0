// Taking pictures of windows: the paint pass over a window tree, and PNG files.
#include "afx/render.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "../display/display.h"
#include "../gdi/gdi_internal.h"
#include "../user/internal.h"
#include "painters.h"

namespace afx::detail {
namespace {

thread_local std::vector<PaintTarget> t_targets;

void Fill(BitmapData& b, uint32_t color) {
  cairo_surface_flush(b.surface);
  for (int y = 0; y < b.height; ++y) std::fill(b.Row(y), b.Row(y) + b.width, color);
  cairo_surface_mark_dirty(b.surface);
}

void PaintTree(HWND hwnd, const std::shared_ptr<BitmapData>& target, POINT offset, RECT clip, bool force) {
  auto w = GetQuiet(hwnd);
  if (!w || (!force && !(w->style & WS_VISIBLE))) return;
  RECT wr = WindowRectOnScreen(hwnd);
  OffsetRect(&wr, offset.x, offset.y);
  RECT wclip;
  if (!IntersectRect(&wclip, &wr, &clip)) return;

  // A window with a region shows only the pixels inside it: what it painted outside is undone.
  std::vector<uint32_t> before;
  if (w->region != nullptr) {
    cairo_surface_flush(target->surface);
    for (int y = wclip.top; y < wclip.bottom; ++y)
      before.insert(before.end(), target->Row(y) + wclip.left, target->Row(y) + wclip.right);
  }

  POINT co = ClientOriginOnScreen(hwnd);
  co.x += offset.x;
  co.y += offset.y;
  RECT cr = ClientRectOf(hwnd);
  OffsetRect(&cr, co.x, co.y);
  RECT cclip;
  if (!IntersectRect(&cclip, &cr, &wclip)) cclip = RECT{0, 0, 0, 0};
  t_targets.push_back(PaintTarget{hwnd, target, co, POINT{wr.left, wr.top}, cclip, wclip});
  SendMessageA(hwnd, WM_NCPAINT, 1, 0);
  if (!IsRectEmpty(&cclip) && IsWindow(hwnd)) {
    HDC hdc = GetDC(hwnd);
    SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
    ReleaseDC(hwnd, hdc);
    SendMessageA(hwnd, WM_PAINT, 0, 0);
  }
  t_targets.pop_back();
  if (!IsWindow(hwnd)) return;
  std::vector<HWND> children;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    children = w->children;
  }
  if (!IsRectEmpty(&cclip))
    for (auto it = children.rbegin(); it != children.rend(); ++it) PaintTree(*it, target, offset, cclip, false);

  if (w->region != nullptr) {
    RegionData region = WindowRegionOf(w->region);
    region.Offset(wr.left, wr.top);
    cairo_surface_flush(target->surface);
    size_t i = 0;
    for (int y = wclip.top; y < wclip.bottom; ++y)
      for (int x = wclip.left; x < wclip.right; ++x, ++i)
        if (!region.Contains(x, y)) target->Row(y)[x] = before[i];
    cairo_surface_mark_dirty(target->surface);
  }
}

// Dropped combo lists lie outside their windows and are painted over everything else.
void PaintDroppedLists(HWND hwnd, const std::shared_ptr<BitmapData>& target, POINT offset, RECT clip) {
  auto w = GetQuiet(hwnd);
  if (!w || !(w->style & WS_VISIBLE)) return;
  std::vector<HWND> children;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    children = w->children;
  }
  for (auto it = children.rbegin(); it != children.rend(); ++it) PaintDroppedLists(*it, target, offset, clip);
  std::vector<std::string> texts;
  int cursel, hot, fieldHeight, itemHeight;
  bool dropped, focused;
  if (!ComboPaintState(hwnd, &texts, &cursel, &hot, &dropped, &fieldHeight, &itemHeight, &focused) || !dropped) return;
  RECT wr = WindowRectOnScreen(hwnd);
  OffsetRect(&wr, offset.x, offset.y);
  HDC hdc = MakeDC(OBJ_DC, hwnd, target, POINT{wr.left, wr.top}, clip);
  PaintComboDropList(hwnd, hdc);
  DeleteDC(hdc);
}

bool OwnedBy(HWND hwnd, HWND root) {
  for (auto w = GetQuiet(hwnd); w && w->owner != nullptr; w = GetQuiet(w->owner))
    if (w->owner == root) return true;
  return false;
}

}  // namespace

const PaintTarget* CurrentPaintTarget(HWND hwnd) {
  for (auto it = t_targets.rbegin(); it != t_targets.rend(); ++it)
    if (it->hwnd == hwnd) return &*it;
  return nullptr;
}

namespace {

// The window with its descendants and dropped lists; its owned pop-ups are added by the caller.
std::shared_ptr<BitmapData> PaintOwnWindow(HWND hwnd) {
  if (!Get(hwnd)) return nullptr;
  RECT wr = WindowRectOnScreen(hwnd);
  int width = wr.right - wr.left, height = wr.bottom - wr.top;
  if (width <= 0 || height <= 0) return nullptr;
  auto target = std::make_shared<BitmapData>(width, height, 32);
  Fill(*target, 0xFFFFFF);
  POINT offset{-wr.left, -wr.top};
  RECT all{0, 0, width, height};
  PaintTree(hwnd, target, offset, all, true);
  PaintDroppedLists(hwnd, target, offset, all);
  return target;
}

}  // namespace

HBITMAP RenderOwnWindow(HWND hwnd) {
  auto target = PaintOwnWindow(hwnd);
  return target ? MakeBitmap(std::move(target)) : nullptr;
}

}  // namespace afx::detail

using namespace afx::detail;

namespace afx {

HBITMAP RenderWindow(HWND hwnd) {
  auto target = PaintOwnWindow(hwnd);
  if (!target) return nullptr;
  RECT wr = WindowRectOnScreen(hwnd);
  POINT offset{-wr.left, -wr.top};
  RECT all{0, 0, target->width, target->height};
  HWND root = GetAncestor(hwnd, GA_ROOT);
  std::vector<HWND> tops = TopLevels();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it)
    if (*it != root && OwnedBy(*it, root)) PaintTree(*it, target, offset, all, false);
  return MakeBitmap(std::move(target));
}

HBITMAP RenderScreen() {
  SIZE s = ScreenSize();
  auto target = std::make_shared<BitmapData>(s.cx, s.cy, 32);
  Fill(*target, ToPixel(GetSysColor(COLOR_DESKTOP)));
  RECT all{0, 0, s.cx, s.cy};
  std::vector<HWND> tops = TopLevels();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    PaintTree(*it, target, POINT{0, 0}, all, false);
    PaintDroppedLists(*it, target, POINT{0, 0}, all);
  }
  return MakeBitmap(std::move(target));
}

bool SavePng(HBITMAP bitmap, const std::string& path) {
  auto b = BitmapOf(bitmap);
  if (!b) return false;
  b->PullDib();
  cairo_surface_flush(b->surface);
  return cairo_surface_write_to_png(b->surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

namespace {

// The size a PNG file's header gives (the IHDR chunk, first after the signature); false when the
// file has none.
bool PngSize(const std::string& path, int64_t* width, int64_t* height) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[24];
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (std::memcmp(head, kSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
  auto big = [&](int at) {
    return (int64_t{head[at]} << 24) | (int64_t{head[at + 1]} << 16) | (int64_t{head[at + 2]} << 8) | head[at + 3];
  };
  *width = big(16);
  *height = big(20);
  return true;
}

}  // namespace

HBITMAP LoadPng(const std::string& path) {
  // The size is checked before anything is decoded: the decoder allocates the whole picture.
  int64_t width = 0, height = 0;
  if (!PngSize(path, &width, &height) || !BitmapSizeAllowed(width, height)) return nullptr;
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(png);
    return nullptr;
  }
  int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
  auto b = std::make_shared<BitmapData>(w, h, 32);
  cairo_t* cr = cairo_create(b->surface);
  cairo_set_source_surface(cr, png, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(png);
  return MakeBitmap(std::move(b));
}

bool RenderWindowToPng(HWND hwnd, const std::string& path) {
  HBITMAP picture = RenderWindow(hwnd);
  bool ok = picture != nullptr && SavePng(picture, path);
  if (picture != nullptr) DeleteObject(picture);
  return ok;
}

double PictureDifference(HBITMAP a, HBITMAP b, int tolerance) {
  auto x = BitmapOf(a), y = BitmapOf(b);
  if (!x || !y || x->width != y->width || x->height != y->height) return 1.0;
  cairo_surface_flush(x->surface);
  cairo_surface_flush(y->surface);
  size_t differing = 0;
  for (int row = 0; row < x->height; ++row) {
    for (int col = 0; col < x->width; ++col) {
      uint32_t p = x->Row(row)[col], q = y->Row(row)[col];
      for (int shift = 0; shift < 24; shift += 8) {
        int d = static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance) {
          ++differing;
          break;
        }
      }
    }
  }
  return static_cast<double>(differing) / (static_cast<double>(x->width) * x->height);
}

}  // namespace afx
