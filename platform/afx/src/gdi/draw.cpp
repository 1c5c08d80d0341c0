// Drawing: pens and brushes with the DC's mix mode, lines, shapes, blits with raster operations,
// edges, frame controls and icons. Every pixel goes through the DC's clip; shapes are drawn
// without antialiasing, so that pictures are exact.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "../user/internal.h"
#include "gdi_internal.h"

namespace afx::detail {

uint32_t ApplyRop2(int rop2, uint32_t p, uint32_t d) {
  uint32_t r;
  switch (rop2) {
    case R2_BLACK: r = 0; break;
    case R2_NOTMERGEPEN: r = ~(p | d); break;
    case R2_MASKNOTPEN: r = ~p & d; break;
    case R2_NOTCOPYPEN: r = ~p; break;
    case R2_MASKPENNOT: r = p & ~d; break;
    case R2_NOT: r = ~d; break;
    case R2_XORPEN: r = p ^ d; break;
    case R2_NOTMASKPEN: r = ~(p & d); break;
    case R2_MASKPEN: r = p & d; break;
    case R2_NOTXORPEN: r = ~(p ^ d); break;
    case R2_NOP: r = d; break;
    case R2_MERGENOTPEN: r = ~p | d; break;
    case R2_MERGEPENNOT: r = p | ~d; break;
    case R2_MERGEPEN: r = p | d; break;
    case R2_WHITE: r = 0xFFFFFF; break;
    default: r = p; break;
  }
  return r & 0xFFFFFF;
}

namespace {

uint32_t Rop3(DWORD rop, uint32_t p, uint32_t s, uint32_t d) {
  switch (rop) {
    case SRCCOPY: return s;
    case SRCPAINT: return s | d;
    case SRCAND: return s & d;
    case SRCINVERT: return s ^ d;
    case SRCERASE: return (s & ~d) & 0xFFFFFF;
    case NOTSRCCOPY: return ~s & 0xFFFFFF;
    case NOTSRCERASE: return ~(s | d) & 0xFFFFFF;
    case MERGECOPY: return p & s;
    case MERGEPAINT: return (~s | d) & 0xFFFFFF;
    case PATCOPY: return p;
    case PATINVERT: return p ^ d;
    case DSTINVERT: return ~d & 0xFFFFFF;
    case BLACKNESS: return 0;
    case WHITENESS: return 0xFFFFFF;
    default: break;
  }
  const unsigned code = (rop >> 16) & 0xFF;
  uint32_t r = 0;
  for (int bit = 0; bit < 24; ++bit) {
    unsigned index = (((p >> bit) & 1) << 2) | (((s >> bit) & 1) << 1) | ((d >> bit) & 1);
    r |= ((code >> index) & 1u) << bit;
  }
  return r;
}

bool UsesSource(DWORD rop) {
  unsigned code = (rop >> 16) & 0xFF;
  return ((code >> 2) & 0x33) != (code & 0x33);
}

bool UsesPattern(DWORD rop) {
  unsigned code = (rop >> 16) & 0xFF;
  return ((code >> 4) & 0x0F) != (code & 0x0F);
}

struct Painter {
  DCData& dc;
  std::vector<RECT> clip;
  explicit Painter(DCData& d) : dc(d), clip(ClipOf(d).Rects()) {
    if (dc.target) {
      dc.target->PullDib();
      cairo_surface_flush(dc.target->surface);
    }
  }
  ~Painter() {
    if (dc.target) {
      cairo_surface_mark_dirty(dc.target->surface);
      dc.target->PushDib();
    }
  }
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;
  bool Inside(int x, int y) const {
    for (const RECT& r : clip)
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
  }
  void Plot(int x, int y, uint32_t color, int rop2) {
    if (!dc.target || !Inside(x, y)) return;
    uint32_t& d = dc.target->Row(y)[x];
    d = ApplyRop2(rop2, color, d & 0xFFFFFF);
  }
};

struct PenInfo {
  bool none = false;
  int width = 1;
  int style = PS_SOLID;
  uint32_t color = 0;
};

PenInfo PenOf(const DCData& dc) {
  PenInfo p;
  auto o = GetGdi(dc.s.pen);
  if (!o || o->type != OBJ_PEN) return p;
  if (dc.s.pen == GetStockObject(DC_PEN)) {
    p.color = ToPixel(dc.s.dcPenColor);
    return p;
  }
  p.style = static_cast<int>(o->pen.lopnStyle & 0xF);
  p.none = p.style == PS_NULL;
  p.width = std::max<int>(1, o->pen.lopnWidth.x);
  p.color = ToPixel(o->pen.lopnColor);
  return p;
}

// On and off runs of a styled pen.
const std::vector<int>& DashPattern(int style) {
  static const std::vector<int> dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6}, dashDotDot{9, 3, 3, 3, 3, 3}, solid{};
  switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    default: return solid;
  }
}

// A one-pixel line from a to b (device coordinates), without its end point unless asked.
void ThinLine(Painter& pt, POINT a, POINT b, const PenInfo& pen, bool lastPixel) {
  const auto& dashes = DashPattern(pen.style);
  int dashIndex = 0, dashLeft = dashes.empty() ? 0 : dashes[0];
  int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
  int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
  int err = dx + dy;
  int x = a.x, y = a.y;
  for (;;) {
    if (x == b.x && y == b.y && !lastPixel) break;
    bool on = dashes.empty() || dashIndex % 2 == 0;
    if (on) {
      pt.Plot(x, y, pen.color, pt.dc.s.rop2);
    } else if (pt.dc.s.bkMode == OPAQUE) {
      pt.Plot(x, y, ToPixel(pt.dc.s.bkColor), pt.dc.s.rop2);
    }
    if (!dashes.empty() && --dashLeft == 0) {
      dashIndex = (dashIndex + 1) % static_cast<int>(dashes.size());
      dashLeft = dashes[static_cast<size_t>(dashIndex)];
    }
    if (x == b.x && y == b.y) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void PenLine(DCData& dc, POINT a, POINT b, bool lastPixel = false) {
  PenInfo pen = PenOf(dc);
  if (pen.none) return;
  if (pen.width <= 1) {
    Painter pt(dc);
    ThinLine(pt, a, b, pen, lastPixel);
    return;
  }
  uint32_t color = pen.color;
  PaintCoverage(
      dc,
      [&](cairo_t* cr) {
        cairo_set_line_width(cr, pen.width);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, a.x + 0.5, a.y + 0.5);
        cairo_line_to(cr, b.x + 0.5, b.y + 0.5);
        cairo_stroke(cr);
      },
      false, color);
}

POINT Dev(const DCData& dc, int x, int y) { return ToDevice(dc, x, y); }

}  // namespace

uint32_t BrushPixel(const DCData& dc, HBRUSH brush, int x, int y, bool* hollow) {
  *hollow = false;
  if (brush == GetStockObject(DC_BRUSH)) return ToPixel(dc.s.dcBrushColor);
  auto o = GetGdi(brush);
  if (!o || o->type != OBJ_BRUSH) {
    *hollow = true;
    return 0;
  }
  const LOGBRUSH& b = o->brush;
  int px = ((x - dc.s.brushOrg.x) % 8 + 8) % 8;
  int py = ((y - dc.s.brushOrg.y) % 8 + 8) % 8;
  switch (b.lbStyle) {
    case BS_SOLID: return ToPixel(b.lbColor);
    case BS_HATCHED: {
      bool on = false;
      switch (b.lbHatch) {
        case HS_HORIZONTAL: on = py == 7; break;
        case HS_VERTICAL: on = px == 7; break;
        case HS_FDIAGONAL: on = px == py; break;
        case HS_BDIAGONAL: on = px == 7 - py; break;
        case HS_CROSS: on = px == 7 || py == 7; break;
        case HS_DIAGCROSS: on = px == py || px == 7 - py; break;
        default: break;
      }
      if (on) return ToPixel(b.lbColor);
      if (dc.s.bkMode == OPAQUE) return ToPixel(dc.s.bkColor);
      *hollow = true;
      return 0;
    }
    case BS_PATTERN: {
      auto bm = BitmapOf(o->pattern);
      if (!bm) {
        *hollow = true;
        return 0;
      }
      cairo_surface_flush(bm->surface);
      int bx = ((x - dc.s.brushOrg.x) % bm->width + bm->width) % bm->width;
      int by = ((y - dc.s.brushOrg.y) % bm->height + bm->height) % bm->height;
      uint32_t v = bm->Row(by)[bx] & 0xFFFFFF;
      if (bm->bpp == 1) return v != 0 ? ToPixel(dc.s.bkColor) : ToPixel(dc.s.textColor);
      return v;
    }
    default:
      *hollow = true;
      return 0;
  }
}

namespace {

// Rasterises a path without antialiasing and calls `paint(x, y, pixel)` for every covered target
// pixel inside the DC's clip.
void ForCoveredPixels(DCData& dc, const std::function<void(cairo_t*)>& path, bool fill,
                      const std::function<void(int, int, uint32_t&)>& paint) {
  if (!dc.target) return;
  RegionData clipRegion = ClipOf(dc);
  RECT box = clipRegion.Box();
  int w = box.right - box.left, h = box.bottom - box.top;
  if (w <= 0 || h <= 0) return;
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  cairo_t* cr = cairo_create(mask);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_translate(cr, -box.left, -box.top);
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  cairo_set_fill_rule(cr, dc.s.polyFillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_line_width(cr, 1.0);
  path(cr);
  if (fill) cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(mask);
  const BYTE* m = cairo_image_surface_get_data(mask);
  int stride = cairo_image_surface_get_stride(mask);
  Painter pt(dc);
  for (const RECT& r : pt.clip) {
    for (int y = r.top; y < r.bottom; ++y) {
      const BYTE* row = m + static_cast<size_t>(y - box.top) * stride;
      uint32_t* dst = dc.target->Row(y);
      for (int x = r.left; x < r.right; ++x)
        if (row[x - box.left] >= 128) paint(x, y, dst[x]);
    }
  }
  cairo_surface_destroy(mask);
}

}  // namespace

void PaintCoverage(DCData& dc, const std::function<void(cairo_t*)>& path, bool fill, uint32_t color) {
  const int rop2 = dc.s.rop2;
  ForCoveredPixels(dc, path, fill, [&](int, int, uint32_t& p) { p = ApplyRop2(rop2, color, p & 0xFFFFFF); });
}

namespace {

// Fills the pixels a path covers with the DC's brush and mix mode.
void BrushCoverage(DCData& dc, const std::function<void(cairo_t*)>& path) {
  auto o = GetGdi(dc.s.brush);
  if (o && o->type == OBJ_BRUSH && o->brush.lbStyle == BS_SOLID) {
    PaintCoverage(dc, path, true, ToPixel(o->brush.lbColor));
    return;
  }
  if (dc.s.brush == GetStockObject(DC_BRUSH)) {
    PaintCoverage(dc, path, true, ToPixel(dc.s.dcBrushColor));
    return;
  }
  if (!o || o->type != OBJ_BRUSH || o->brush.lbStyle == BS_NULL) return;
  // A patterned brush: each covered pixel takes its colour from the pattern.
  ForCoveredPixels(dc, path, true, [&](int x, int y, uint32_t& p) {
    bool hollow;
    uint32_t c = BrushPixel(dc, static_cast<HBRUSH>(dc.s.brush), x - dc.origin.x, y - dc.origin.y, &hollow);
    if (!hollow) p = ApplyRop2(dc.s.rop2, c, p & 0xFFFFFF);
  });
}

void FillDeviceRectRop(DCData& dc, RECT r, HBRUSH brush, int rop2) {
  if (!dc.target) return;
  Painter pt(dc);
  for (const RECT& c : pt.clip) {
    RECT a;
    if (!IntersectRect(&a, &r, &c)) continue;
    for (int y = a.top; y < a.bottom; ++y) {
      uint32_t* dst = dc.target->Row(y);
      for (int x = a.left; x < a.right; ++x) {
        bool hollow;
        uint32_t p = BrushPixel(dc, brush, x - dc.origin.x, y - dc.origin.y, &hollow);
        if (!hollow) dst[x] = ApplyRop2(rop2, p, dst[x] & 0xFFFFFF);
      }
    }
  }
}

HBRUSH BrushArg(HBRUSH brush) {
  // A system colour index + 1 stands for that colour's brush, as in window classes.
  auto v = reinterpret_cast<uintptr_t>(brush);
  if (v > 0 && v <= 31) return GetSysColorBrush(static_cast<int>(v - 1));
  return brush;
}

}  // namespace

void FillDeviceRect(DCData& dc, RECT r, HBRUSH brush) { FillDeviceRectRop(dc, r, BrushArg(brush), R2_COPYPEN); }

}  // namespace afx::detail

using namespace afx::detail;

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous) {
  auto dc = DCOf(hdc);
  if (!dc) return FALSE;
  if (previous != nullptr) *previous = dc->s.position;
  dc->s.position = POINT{x, y};
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT position) {
  auto dc = DCOf(hdc);
  if (!dc || position == nullptr) return FALSE;
  *position = dc->s.position;
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  auto dc = DCOf(hdc);
  if (!dc) return FALSE;
  PenLine(*dc, Dev(*dc, dc->s.position.x, dc->s.position.y), Dev(*dc, x, y));
  dc->s.position = POINT{x, y};
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
  auto dc = DCOf(hdc);
  if (!dc || points == nullptr || count < 2) return FALSE;
  for (int i = 0; i + 1 < count; ++i)
    PenLine(*dc, Dev(*dc, points[i].x, points[i].y), Dev(*dc, points[i + 1].x, points[i + 1].y));
  return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
  auto dc = DCOf(hdc);
  if (!dc || points == nullptr || count < 2) return FALSE;
  std::vector<POINT> d;
  for (int i = 0; i < count; ++i) d.push_back(Dev(*dc, points[i].x, points[i].y));
  BrushCoverage(*dc, [&](cairo_t* cr) {
    cairo_move_to(cr, d[0].x, d[0].y);
    for (size_t i = 1; i < d.size(); ++i) cairo_line_to(cr, d[i].x, d[i].y);
    cairo_close_path(cr);
  });
  for (size_t i = 0; i < d.size(); ++i) PenLine(*dc, d[i], d[(i + 1) % d.size()]);
  return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  auto dc = DCOf(hdc);
  if (!dc) return FALSE;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  POINT a = Dev(*dc, left, top), b = Dev(*dc, right, bottom);
  PenInfo pen = PenOf(*dc);
  RECT inner = pen.none ? RECT{a.x, a.y, b.x, b.y} : RECT{a.x + 1, a.y + 1, b.x - 1, b.y - 1};
  if (inner.right > inner.left && inner.bottom > inner.top)
    FillDeviceRectRop(*dc, inner, static_cast<HBRUSH>(dc->s.brush), dc->s.rop2);
  if (!pen.none && b.x - a.x >= 1 && b.y - a.y >= 1) {
    POINT c[4] = {{a.x, a.y}, {b.x - 1, a.y}, {b.x - 1, b.y - 1}, {a.x, b.y - 1}};
    if (b.x - a.x == 1 || b.y - a.y == 1) {
      PenLine(*dc, c[0], c[2], true);
    } else {
      for (int i = 0; i < 4; ++i) PenLine(*dc, c[i], c[(i + 1) % 4]);
    }
  }
  return TRUE;
}

namespace {
void RoundedPath(cairo_t* cr, double l, double t, double r, double b, double rx, double ry) {
  rx = std::min(rx, (r - l) / 2);
  ry = std::min(ry, (b - t) / 2);
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, l, t, r - l, b - t);
    return;
  }
  cairo_new_sub_path(cr);
  auto corner = [&](double cx, double cy, double a0, double a1) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, a0, a1);
    cairo_restore(cr);
  };
  corner(r - rx, t + ry, -M_PI / 2, 0);
  corner(r - rx, b - ry, 0, M_PI / 2);
  corner(l + rx, b - ry, M_PI / 2, M_PI);
  corner(l + rx, t + ry, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

BOOL Rounded(HDC hdc, int left, int top, int right, int bottom, double rx, double ry) {
  auto dc = DCOf(hdc);
  if (!dc) return FALSE;
  POINT a = Dev(*dc, std::min(left, right), std::min(top, bottom));
  POINT b = Dev(*dc, std::max(left, right), std::max(top, bottom));
  BrushCoverage(*dc, [&](cairo_t* cr) { RoundedPath(cr, a.x, a.y, b.x, b.y, rx, ry); });
  PenInfo pen = PenOf(*dc);
  if (!pen.none)
    PaintCoverage(
        *dc,
        [&](cairo_t* cr) {
          cairo_set_line_width(cr, pen.width);
          RoundedPath(cr, a.x + 0.5, a.y + 0.5, b.x - 0.5, b.y - 0.5, rx, ry);
          cairo_stroke(cr);
        },
        false, pen.color);
  return TRUE;
}
}  // namespace

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
  return Rounded(hdc, left, top, right, bottom, width / 2.0, height / 2.0);
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  return Rounded(hdc, left, top, right, bottom, std::abs(right - left) / 2.0, std::abs(bottom - top) / 2.0);
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  auto dc = DCOf(hdc);
  if (!dc || rect == nullptr) return 0;
  POINT a = Dev(*dc, rect->left, rect->top), b = Dev(*dc, rect->right, rect->bottom);
  FillDeviceRect(*dc, RECT{a.x, a.y, b.x, b.y}, brush);
  return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  auto dc = DCOf(hdc);
  if (!dc || rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top) return 0;
  POINT a = Dev(*dc, rect->left, rect->top), b = Dev(*dc, rect->right, rect->bottom);
  FillDeviceRect(*dc, RECT{a.x, a.y, b.x, a.y + 1}, brush);
  FillDeviceRect(*dc, RECT{a.x, b.y - 1, b.x, b.y}, brush);
  FillDeviceRect(*dc, RECT{a.x, a.y, a.x + 1, b.y}, brush);
  FillDeviceRect(*dc, RECT{b.x - 1, a.y, b.x, b.y}, brush);
  return 1;
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  return BitBlt(hdc, x, y, width, height, nullptr, 0, 0, rop);
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
  if (rect == nullptr) return FALSE;
  return PatBlt(hdc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, DSTINVERT);
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
  auto dc = DCOf(hdc);
  if (!dc || rect == nullptr) return FALSE;
  POINT a = Dev(*dc, rect->left, rect->top), b = Dev(*dc, rect->right, rect->bottom);
  Painter pt(*dc);
  auto dot = [&](int x, int y) {
    if ((x + y) % 2 == 0) pt.Plot(x, y, 0xFFFFFF, R2_XORPEN);
  };
  for (int x = a.x; x < b.x; ++x) {
    dot(x, a.y);
    if (b.y - 1 != a.y) dot(x, b.y - 1);
  }
  for (int y = a.y + 1; y < b.y - 1; ++y) {
    dot(a.x, y);
    if (b.x - 1 != a.x) dot(b.x - 1, y);
  }
  return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  auto dc = DCOf(hdc);
  if (!dc || !dc->target) return CLR_INVALID;
  POINT d = Dev(*dc, x, y);
  Painter pt(*dc);
  if (!pt.Inside(d.x, d.y)) return CLR_INVALID;
  dc->target->Row(d.y)[d.x] = ToPixel(color);
  return color;
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) { return SetPixel(hdc, x, y, color) != CLR_INVALID; }

COLORREF GetPixel(HDC hdc, int x, int y) {
  auto dc = DCOf(hdc);
  if (!dc || !dc->target) return CLR_INVALID;
  POINT d = Dev(*dc, x, y);
  RegionData clip = ClipOf(*dc);
  if (!clip.Contains(d.x, d.y)) return CLR_INVALID;
  dc->target->PullDib();
  cairo_surface_flush(dc->target->surface);
  return ToColor(dc->target->Row(d.y)[d.x]);
}

// ---------------------------------------------------------------------------------------------
// Blits.

namespace {

// Source pixels as the destination sees them (monochrome bitmaps take the DCs' colours).
uint32_t SourcePixel(const DCData& src, const BitmapData& sb, int sx, int sy, const DCData& dst) {
  uint32_t v = const_cast<BitmapData&>(sb).Row(sy)[sx] & 0xFFFFFF;
  const int dbpp = dst.target ? dst.target->bpp : 32;
  if (sb.bpp == 1 && dbpp != 1) return v != 0 ? ToPixel(dst.s.bkColor) : ToPixel(dst.s.textColor);
  if (dbpp == 1 && sb.bpp != 1) return v == ToPixel(src.s.bkColor) ? 0xFFFFFF : 0;
  return v;
}

BOOL Blit(HDC dest, int x, int y, int width, int height, HDC src, int xs, int ys, int ws, int hs, DWORD rop,
          bool transparent, uint32_t transparentColor) {
  auto dc = DCOf(dest);
  if (!dc || !dc->target) return FALSE;
  std::shared_ptr<DCData> sdc;
  std::shared_ptr<BitmapData> sb;
  const bool needSource = UsesSource(rop) || transparent;
  if (needSource) {
    sdc = DCOf(src);
    if (!sdc || !sdc->target) return FALSE;
    sb = sdc->target;
    sb->PullDib();
    cairo_surface_flush(sb->surface);
  }
  if (width == 0 || height == 0) return TRUE;
  POINT d0 = Dev(*dc, x, y);
  POINT s0 = needSource ? ToDevice(*sdc, xs, ys) : POINT{0, 0};
  const bool flipX = (width < 0) != (ws < 0), flipY = (height < 0) != (hs < 0);
  int dw = std::abs(width), dh = std::abs(height), sw = std::abs(ws), sh = std::abs(hs);
  if (width < 0) d0.x -= dw;
  if (height < 0) d0.y -= dh;
  if (ws < 0) s0.x -= sw;
  if (hs < 0) s0.y -= sh;
  // A copy of the source, so that a bitmap blitted onto itself reads its old pixels.
  std::vector<uint32_t> copy;
  if (needSource && sb == dc->target) {
    copy.resize(static_cast<size_t>(sb->width) * sb->height);
    for (int yy = 0; yy < sb->height; ++yy) std::memcpy(&copy[static_cast<size_t>(yy) * sb->width], sb->Row(yy), sb->width * 4);
  }
  Painter pt(*dc);
  const bool pattern = UsesPattern(rop);
  for (const RECT& c : pt.clip) {
    RECT area{d0.x, d0.y, d0.x + dw, d0.y + dh}, a;
    if (!IntersectRect(&a, &area, &c)) continue;
    for (int py = a.top; py < a.bottom; ++py) {
      uint32_t* row = dc->target->Row(py);
      int ry = py - d0.y;
      if (flipY) ry = dh - 1 - ry;
      int sy = s0.y + (sh == dh ? ry : static_cast<int>(static_cast<int64_t>(ry) * sh / dh));
      for (int px = a.left; px < a.right; ++px) {
        int rx = px - d0.x;
        if (flipX) rx = dw - 1 - rx;
        uint32_t s = 0;
        if (needSource) {
          int sx = s0.x + (sw == dw ? rx : static_cast<int>(static_cast<int64_t>(rx) * sw / dw));
          if (sx < 0 || sy < 0 || sx >= sb->width || sy >= sb->height) continue;
          if (!copy.empty()) {
            uint32_t v = copy[static_cast<size_t>(sy) * sb->width + sx] & 0xFFFFFF;
            s = v;
          } else {
            s = SourcePixel(*sdc, *sb, sx, sy, *dc);
          }
          if (transparent && s == transparentColor) continue;
        }
        uint32_t p = 0;
        if (pattern) {
          bool hollow;
          p = BrushPixel(*dc, static_cast<HBRUSH>(dc->s.brush), px - dc->origin.x, py - dc->origin.y, &hollow);
        }
        row[px] = Rop3(transparent ? SRCCOPY : rop, p, s, row[px] & 0xFFFFFF);
      }
    }
  }
  return TRUE;
}

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
  return Blit(dest, x, y, width, height, src, xSrc, ySrc, width, height, rop, false, 0);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop) {
  return Blit(dest, x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, rop, false, 0);
}

BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, UINT transparent) {
  return Blit(dest, x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, SRCCOPY, true, ToPixel(transparent));
}

namespace {
// A DIB's bits drawn through a temporary bitmap.
int DrawDib(HDC hdc, int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs, const void* bits,
            const BITMAPINFO* info, UINT usage, DWORD rop) {
  if (bits == nullptr || info == nullptr) return 0;
  int height = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
  HBITMAP temp = CreateBitmap(info->bmiHeader.biWidth, height, 1, 32, nullptr);
  if (temp == nullptr) return 0;
  int rows = SetDIBits(hdc, temp, 0, static_cast<UINT>(height), bits, info, usage);
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, temp);
  // DIB source rectangles count rows from the bottom for bottom-up bits.
  int top = info->bmiHeader.biHeight < 0 ? ys : height - ys - hs;
  StretchBlt(hdc, xd, yd, wd, hd, mem, xs, top, ws, hs, rop);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(temp);
  return rows > 0 ? hs : 0;
}
}  // namespace

int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  return DrawDib(hdc, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight, bits, info, usage, rop);
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage) {
  return DrawDib(hdc, xDest, yDest, static_cast<int>(width), static_cast<int>(height), xSrc, ySrc,
                 static_cast<int>(width), static_cast<int>(height), bits, info, usage, SRCCOPY) > 0
             ? static_cast<int>(lines)
             : 0;
}

// ---------------------------------------------------------------------------------------------
// Edges, frame controls, icons.

namespace {

void HLine(DCData& dc, int x0, int x1, int y, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillDeviceRect(dc, RECT{x0, y, x1, y + 1}, b);
  DeleteObject(b);
}

void VLine(DCData& dc, int x, int y0, int y1, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillDeviceRect(dc, RECT{x, y0, x + 1, y1}, b);
  DeleteObject(b);
}

// One ring of an edge: top-left and bottom-right colours.
void Ring(DCData& dc, RECT& r, COLORREF tl, COLORREF br, UINT flags) {
  if (flags & BF_TOP) HLine(dc, r.left, r.right, r.top, tl);
  if (flags & BF_LEFT) VLine(dc, r.left, r.top, r.bottom, tl);
  if (flags & BF_BOTTOM) HLine(dc, r.left, r.right, r.bottom - 1, br);
  if (flags & BF_RIGHT) VLine(dc, r.right - 1, r.top, r.bottom, br);
  if (flags & BF_TOP) ++r.top;
  if (flags & BF_LEFT) ++r.left;
  if (flags & BF_BOTTOM) --r.bottom;
  if (flags & BF_RIGHT) --r.right;
}

}  // namespace

BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags) {
  auto dc = DCOf(hdc);
  if (!dc || rect == nullptr) return FALSE;
  POINT a = Dev(*dc, rect->left, rect->top), b = Dev(*dc, rect->right, rect->bottom);
  RECT r{a.x, a.y, b.x, b.y};
  const COLORREF light = GetSysColor(COLOR_3DLIGHT), highlight = GetSysColor(COLOR_BTNHIGHLIGHT),
                 shadow = GetSysColor(COLOR_BTNSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW),
                 face = GetSysColor(COLOR_3DFACE);
  if (flags & (BF_FLAT | BF_MONO)) {
    COLORREF c = (flags & BF_MONO) ? GetSysColor(COLOR_WINDOWFRAME) : shadow;
    if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) Ring(*dc, r, c, c, flags);
    if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) Ring(*dc, r, (flags & BF_MONO) ? c : face, (flags & BF_MONO) ? c : face, flags);
  } else {
    if (edge & BDR_RAISEDOUTER) Ring(*dc, r, light, dark, flags);
    else if (edge & BDR_SUNKENOUTER) Ring(*dc, r, shadow, highlight, flags);
    if (edge & BDR_RAISEDINNER) Ring(*dc, r, highlight, shadow, flags);
    else if (edge & BDR_SUNKENINNER) Ring(*dc, r, dark, light, flags);
  }
  if (flags & BF_MIDDLE) FillDeviceRect(*dc, r, GetSysColorBrush(COLOR_3DFACE));
  if (flags & BF_ADJUST) {
    POINT o = Dev(*dc, 0, 0);
    *rect = RECT{r.left - o.x, r.top - o.y, r.right - o.x, r.bottom - o.y};
  }
  return TRUE;
}

namespace {

// A glyph drawn from rows of characters: '#' is the colour, anything else is left alone.
void Glyph(DCData& dc, int x, int y, const std::vector<const char*>& rows, COLORREF color) {
  Painter pt(dc);
  uint32_t c = ToPixel(color);
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t i = 0; rows[r][i] != 0; ++i)
      if (rows[r][i] == '#') pt.Plot(x + static_cast<int>(i), y + static_cast<int>(r), c, R2_COPYPEN);
}

const std::vector<const char*> kCheckMark = {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."};
const std::vector<const char*> kRadioDot = {".##.", "####", "####", ".##."};

void Arrow(DCData& dc, RECT r, int direction, COLORREF color) {
  // A small triangle pointing up (0), down (1), left (2) or right (3), centred.
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  Painter pt(dc);
  uint32_t c = ToPixel(color);
  for (int i = 0; i < 4; ++i) {
    for (int k = -i; k <= i; ++k) {
      switch (direction) {
        case 0: pt.Plot(cx + k, cy - 2 + i, c, R2_COPYPEN); break;
        case 1: pt.Plot(cx + k, cy + 1 - i, c, R2_COPYPEN); break;
        case 2: pt.Plot(cx - 2 + i, cy + k, c, R2_COPYPEN); break;
        default: pt.Plot(cx + 1 - i, cy + k, c, R2_COPYPEN); break;
      }
    }
  }
}

}  // namespace

BOOL DrawFrameControl(HDC hdc, LPRECT rect, UINT type, UINT state) {
  auto dc = DCOf(hdc);
  if (!dc || rect == nullptr) return FALSE;
  POINT a = Dev(*dc, rect->left, rect->top), b = Dev(*dc, rect->right, rect->bottom);
  RECT r{a.x, a.y, b.x, b.y};
  const bool inactive = (state & DFCS_INACTIVE) != 0;
  const bool pushed = (state & DFCS_PUSHED) != 0;
  const COLORREF glyph = inactive ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_BTNTEXT);
  auto raisedBox = [&](RECT box) {
    RECT e = box;
    if (pushed) {
      Ring(*dc, e, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW), BF_RECT);
    } else {
      Ring(*dc, e, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW), BF_RECT);
      Ring(*dc, e, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW), BF_RECT);
    }
    FillDeviceRect(*dc, e, GetSysColorBrush(COLOR_3DFACE));
    return e;
  };
  switch (type) {
    case DFC_BUTTON:
      if (state & DFCS_BUTTONPUSH) {
        raisedBox(r);
      } else if (state & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE)) {
        int s = std::min(r.right - r.left, r.bottom - r.top);
        int x = r.left, y = r.top + (r.bottom - r.top - s) / 2;
        HBRUSH fill = GetSysColorBrush(inactive || pushed ? COLOR_3DFACE : COLOR_WINDOW);
        // A ring in the edge colours, then the dot.
        auto old = dc->s.brush;
        auto oldPen = dc->s.pen;
        HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        dc->s.brush = fill;
        dc->s.pen = shadow;
        POINT o = Dev(*dc, 0, 0);
        Ellipse(hdc, x - o.x, y - o.y, x + s - o.x, y + s - o.y);
        dc->s.brush = old;
        dc->s.pen = oldPen;
        DeleteObject(shadow);
        if (state & DFCS_CHECKED) Glyph(*dc, x + s / 2 - 2, y + s / 2 - 2, kRadioDot, glyph);
      } else {
        int s = std::min(r.right - r.left, r.bottom - r.top);
        RECT box{r.left, r.top + (r.bottom - r.top - s) / 2, r.left + s, r.top + (r.bottom - r.top - s) / 2 + s};
        RECT e = box;
        Ring(*dc, e, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT), BF_RECT);
        Ring(*dc, e, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT), BF_RECT);
        FillDeviceRect(*dc, e, GetSysColorBrush(inactive || pushed ? COLOR_3DFACE : COLOR_WINDOW));
        if (state & DFCS_CHECKED)
          Glyph(*dc, e.left + (e.right - e.left - 7) / 2, e.top + (e.bottom - e.top - 7) / 2, kCheckMark,
                (state & DFCS_BUTTON3STATE) ? GetSysColor(COLOR_BTNSHADOW) : glyph);
      }
      return TRUE;
    case DFC_SCROLL: {
      RECT inner = raisedBox(r);
      int dir = (state & 0xF) == DFCS_SCROLLUP ? 0 : (state & 0xF) == DFCS_SCROLLLEFT ? 2 : (state & 0xF) == DFCS_SCROLLRIGHT ? 3 : 1;
      if (pushed) OffsetRect(&inner, 1, 1);
      Arrow(*dc, inner, dir, glyph);
      return TRUE;
    }
    case DFC_CAPTION: {
      RECT inner = raisedBox(r);
      if ((state & 0xF) == DFCS_CAPTIONCLOSE) {
        Painter pt(*dc);
        int cx = (inner.left + inner.right) / 2, cy = (inner.top + inner.bottom) / 2;
        for (int i = -3; i <= 3; ++i) {
          pt.Plot(cx + i, cy + i, ToPixel(glyph), R2_COPYPEN);
          pt.Plot(cx + i, cy - i, ToPixel(glyph), R2_COPYPEN);
          pt.Plot(cx + i + 1, cy + i, ToPixel(glyph), R2_COPYPEN);
          pt.Plot(cx + i + 1, cy - i, ToPixel(glyph), R2_COPYPEN);
        }
      }
      return TRUE;
    }
    case DFC_MENU:
      if ((state & 0xF) == DFCS_MENUCHECK) Glyph(*dc, r.left + (r.right - r.left - 7) / 2, r.top + (r.bottom - r.top - 7) / 2, kCheckMark, RGB(0, 0, 0));
      else if ((state & 0xF) == DFCS_MENUBULLET) Glyph(*dc, r.left + (r.right - r.left - 4) / 2, r.top + (r.bottom - r.top - 4) / 2, kRadioDot, RGB(0, 0, 0));
      else Arrow(*dc, r, 3, RGB(0, 0, 0));
      return TRUE;
    default:
      return FALSE;
  }
}

namespace {

// The stock shapes drawn as simple pictures.
void StockIcon(DCData& dc, int x, int y, int size, const std::string& name) {
  COLORREF fill = RGB(255, 255, 255), mark = RGB(0, 0, 0);
  const char* letter = nullptr;
  bool triangle = false;
  if (name == "icon:error") {
    fill = RGB(200, 30, 30);
    mark = RGB(255, 255, 255);
    letter = "x";
  } else if (name == "icon:warning") {
    fill = RGB(250, 200, 30);
    letter = "!";
    triangle = true;
  } else if (name == "icon:information") {
    fill = RGB(30, 90, 200);
    mark = RGB(255, 255, 255);
    letter = "i";
  } else if (name == "icon:question") {
    fill = RGB(30, 90, 200);
    mark = RGB(255, 255, 255);
    letter = "?";
  }
  HBRUSH b = CreateSolidBrush(fill);
  HPEN p = CreatePen(PS_SOLID, 1, RGB(64, 64, 64));
  auto oldBrush = dc.s.brush;
  auto oldPen = dc.s.pen;
  dc.s.brush = b;
  dc.s.pen = p;
  POINT o = ToDevice(dc, 0, 0);
  int px = x - o.x, py = y - o.y;
  HDC hdc = nullptr;
  // Find our own handle: shapes are drawn through the public calls on a temporary DC.
  hdc = MakeDC(dc.type, dc.hwnd, dc.target, dc.origin, dc.bounds);
  auto t = DCOf(hdc);
  t->s = dc.s;
  if (triangle) {
    POINT pts[3] = {{px + size / 2, py + 2}, {px + size - 2, py + size - 3}, {px + 1, py + size - 3}};
    Polygon(hdc, pts, 3);
  } else if (!name.empty() && name != "icon:application" && name != "icon:winlogo") {
    Ellipse(hdc, px + 1, py + 1, px + size - 1, py + size - 1);
  } else {
    Rectangle(hdc, px + 2, py + 4, px + size - 2, py + size - 4);
  }
  if (letter != nullptr) {
    LOGFONTA lf{};
    lf.lfHeight = -(size * 2 / 3);
    lf.lfWeight = FW_BOLD;
    std::strcpy(lf.lfFaceName, "Arial");
    HFONT f = CreateFontIndirectA(&lf);
    SelectObject(hdc, f);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, mark);
    RECT tr{px, py + size / 8, px + size, py + size};
    DrawTextA(hdc, letter, 1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    DeleteObject(f);
  }
  DeleteDC(hdc);
  dc.s.brush = oldBrush;
  dc.s.pen = oldPen;
  DeleteObject(b);
  DeleteObject(p);
}

}  // namespace

BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int width, int height, UINT, HBRUSH, UINT) {
  auto dc = DCOf(hdc);
  if (!dc || icon == nullptr) return FALSE;
  if (width <= 0) width = GetSystemMetrics(SM_CXICON);
  if (height <= 0) height = GetSystemMetrics(SM_CYICON);
  COLORREF transparent = CLR_NONE;
  HBITMAP picture = afx::IconBitmap(icon, &transparent);
  if (picture == nullptr) {
    POINT d = Dev(*dc, x, y);
    StockIcon(*dc, d.x, d.y, std::min(width, height), CursorNameOf(icon));
    return TRUE;
  }
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, picture);
  auto b = BitmapOf(picture);
  if (transparent == CLR_NONE) {
    StretchBlt(hdc, x, y, width, height, mem, 0, 0, b->width, b->height, SRCCOPY);
  } else {
    TransparentBlt(hdc, x, y, width, height, mem, 0, 0, b->width, b->height, transparent);
  }
  SelectObject(mem, old);
  DeleteDC(mem);
  return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) { return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }
