// Regions as bands of spans, and their GDI functions.
#include <algorithm>
#include <cmath>
#include <set>

#include "../user/internal.h"
#include "gdi_internal.h"

namespace afx::detail {
namespace {

using Spans = std::vector<std::pair<int, int>>;

Spans CombineSpans(const Spans& a, const Spans& b, int mode) {
  std::vector<int> xs;
  for (auto& s : a) {
    xs.push_back(s.first);
    xs.push_back(s.second);
  }
  for (auto& s : b) {
    xs.push_back(s.first);
    xs.push_back(s.second);
  }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  auto inside = [](const Spans& spans, int x) {
    for (auto& s : spans)
      if (x >= s.first && x < s.second) return true;
    return false;
  };
  Spans out;
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    bool ia = inside(a, xs[i]), ib = inside(b, xs[i]);
    bool in = false;
    switch (mode) {
      case RGN_AND: in = ia && ib; break;
      case RGN_OR: in = ia || ib; break;
      case RGN_XOR: in = ia != ib; break;
      case RGN_DIFF: in = ia && !ib; break;
      default: in = ia; break;
    }
    if (!in) continue;
    if (!out.empty() && out.back().second == xs[i]) out.back().second = xs[i + 1];
    else out.emplace_back(xs[i], xs[i + 1]);
  }
  return out;
}

Spans SpansAt(const RegionData& r, int y) {
  for (auto& b : r.bands)
    if (y >= b.y0 && y < b.y1) return b.spans;
  return {};
}

void Normalize(RegionData& r) {
  std::vector<RegionData::Band> out;
  for (auto& b : r.bands) {
    if (b.spans.empty() || b.y1 <= b.y0) continue;
    if (!out.empty() && out.back().y1 == b.y0 && out.back().spans == b.spans) {
      out.back().y1 = b.y1;
    } else {
      out.push_back(b);
    }
  }
  r.bands = std::move(out);
}

// A shape given by its spans on each row.
RegionData FromRows(int top, const std::vector<Spans>& rows) {
  RegionData r;
  for (size_t i = 0; i < rows.size(); ++i)
    r.bands.push_back(RegionData::Band{top + static_cast<int>(i), top + static_cast<int>(i) + 1, rows[i]});
  Normalize(r);
  return r;
}

// Rows of a rectangle with elliptic corners of the given diameters.
RegionData RoundRows(int left, int top, int right, int bottom, int cw, int ch) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  cw = std::min(std::max(cw, 0), right - left);
  ch = std::min(std::max(ch, 0), bottom - top);
  std::vector<Spans> rows;
  double rx = cw / 2.0, ry = ch / 2.0;
  for (int y = top; y < bottom; ++y) {
    double cy = y + 0.5;
    int inset = 0;
    if (ry > 0 && rx > 0) {
      double dy = 0;
      if (cy < top + ry) dy = top + ry - cy;
      else if (cy > bottom - ry) dy = cy - (bottom - ry);
      if (dy > 0) {
        double t = 1.0 - (dy * dy) / (ry * ry);
        double dx = t > 0 ? rx * std::sqrt(t) : 0;
        inset = static_cast<int>(std::lround(rx - dx));
      }
    }
    int x0 = left + inset, x1 = right - inset;
    rows.push_back(x1 > x0 ? Spans{{x0, x1}} : Spans{});
  }
  return FromRows(top, rows);
}

}  // namespace

RECT RegionData::Box() const {
  if (bands.empty()) return RECT{0, 0, 0, 0};
  RECT r{INT32_MAX, bands.front().y0, INT32_MIN, bands.back().y1};
  for (auto& b : bands) {
    r.left = std::min<LONG>(r.left, b.spans.front().first);
    r.right = std::max<LONG>(r.right, b.spans.back().second);
  }
  return r;
}

int RegionData::Kind() const {
  if (bands.empty()) return NULLREGION;
  if (bands.size() == 1 && bands[0].spans.size() == 1) return SIMPLEREGION;
  return COMPLEXREGION;
}

bool RegionData::Contains(int x, int y) const {
  for (auto& b : bands) {
    if (y < b.y0 || y >= b.y1) continue;
    for (auto& s : b.spans)
      if (x >= s.first && x < s.second) return true;
  }
  return false;
}

void RegionData::Offset(int dx, int dy) {
  for (auto& b : bands) {
    b.y0 += dy;
    b.y1 += dy;
    for (auto& s : b.spans) {
      s.first += dx;
      s.second += dx;
    }
  }
}

std::vector<RECT> RegionData::Rects() const {
  std::vector<RECT> out;
  for (auto& b : bands)
    for (auto& s : b.spans) out.push_back(RECT{s.first, b.y0, s.second, b.y1});
  return out;
}

RegionData RegionData::FromRect(const RECT& r) {
  RegionData out;
  if (r.right > r.left && r.bottom > r.top) out.bands.push_back(Band{r.top, r.bottom, {{r.left, r.right}}});
  return out;
}

RegionData RegionData::FromRects(std::vector<RECT> rects) {
  RegionData out;
  for (const RECT& r : rects) out = Combine(out, FromRect(r), RGN_OR);
  return out;
}

RegionData RegionData::Combine(const RegionData& a, const RegionData& b, int mode) {
  if (mode == RGN_COPY) return a;
  std::set<int> ys;
  for (auto& band : a.bands) {
    ys.insert(band.y0);
    ys.insert(band.y1);
  }
  for (auto& band : b.bands) {
    ys.insert(band.y0);
    ys.insert(band.y1);
  }
  RegionData out;
  std::vector<int> edges(ys.begin(), ys.end());
  for (size_t i = 0; i + 1 < edges.size(); ++i) {
    Spans s = CombineSpans(SpansAt(a, edges[i]), SpansAt(b, edges[i]), mode);
    if (!s.empty()) out.bands.push_back(Band{edges[i], edges[i + 1], std::move(s)});
  }
  Normalize(out);
  return out;
}

}  // namespace afx::detail

using namespace afx::detail;

namespace {

HRGN MakeRegion(RegionData data) {
  auto o = std::make_shared<GdiObject>();
  o->type = OBJ_REGION;
  o->region = std::make_shared<RegionData>(std::move(data));
  return static_cast<HRGN>(InsertGdi(std::move(o)));
}

std::shared_ptr<RegionData> RegionOf(HRGN region) {
  auto o = GetGdi(region);
  return o && o->type == OBJ_REGION ? o->region : nullptr;
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  return MakeRegion(RegionData::FromRect(RECT{left, top, right, bottom}));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  if (rect == nullptr) return nullptr;
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
  return MakeRegion(RoundRows(left, top, right, bottom, width, height));
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  return MakeRegion(RoundRows(left, top, right, bottom, std::abs(right - left), std::abs(bottom - top)));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  if (points == nullptr || count < 3) return MakeRegion(RegionData{});
  int top = points[0].y, bottom = points[0].y;
  for (int i = 0; i < count; ++i) {
    top = std::min<int>(top, points[i].y);
    bottom = std::max<int>(bottom, points[i].y);
  }
  std::vector<Spans> rows;
  for (int y = top; y < bottom; ++y) {
    double cy = y + 0.5;
    std::vector<std::pair<double, int>> crossings;
    for (int i = 0; i < count; ++i) {
      POINT a = points[i], b = points[(i + 1) % count];
      if ((a.y <= cy) == (b.y <= cy)) continue;
      double x = a.x + (cy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y);
      crossings.emplace_back(x, b.y > a.y ? 1 : -1);
    }
    std::sort(crossings.begin(), crossings.end());
    Spans spans;
    int winding = 0;
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
      winding += crossings[i].second;
      bool in = fillMode == WINDING ? winding != 0 : (i % 2 == 0);
      if (!in) continue;
      int x0 = static_cast<int>(std::lround(crossings[i].first)), x1 = static_cast<int>(std::lround(crossings[i + 1].first));
      if (x1 > x0) spans = CombineSpans(spans, Spans{{x0, x1}}, RGN_OR);
    }
    rows.push_back(spans);
  }
  return MakeRegion(FromRows(top, rows));
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  auto d = RegionOf(dest);
  auto ra = RegionOf(a);
  auto rb = mode == RGN_COPY ? ra : RegionOf(b);
  if (!d || !ra || !rb || mode < RGN_AND || mode > RGN_COPY) return RGN_ERROR;
  *d = RegionData::Combine(*ra, *rb, mode);
  return d->Kind();
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  auto r = RegionOf(region);
  if (!r) return FALSE;
  *r = RegionData::FromRect(RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)});
  return TRUE;
}

int OffsetRgn(HRGN region, int dx, int dy) {
  auto r = RegionOf(region);
  if (!r) return RGN_ERROR;
  r->Offset(dx, dy);
  return r->Kind();
}

int GetRgnBox(HRGN region, LPRECT rect) {
  auto r = RegionOf(region);
  if (!r || rect == nullptr) return RGN_ERROR;
  *rect = r->Box();
  return r->Kind();
}

BOOL PtInRegion(HRGN region, int x, int y) {
  auto r = RegionOf(region);
  return r && r->Contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
  auto r = RegionOf(region);
  if (!r || rect == nullptr) return FALSE;
  return RegionData::Combine(*r, RegionData::FromRect(*rect), RGN_AND).Empty() ? FALSE : TRUE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
  auto ra = RegionOf(a), rb = RegionOf(b);
  if (!ra || !rb) return FALSE;
  return RegionData::Combine(*ra, *rb, RGN_XOR).Empty() ? TRUE : FALSE;
}

namespace afx::detail {
RegionData WindowRegionOf(HRGN region) {
  auto r = RegionOf(region);
  return r ? *r : RegionData{};
}
}  // namespace afx::detail

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush) {
  auto dc = DCOf(hdc);
  auto r = RegionOf(region);
  if (!dc || !r) return FALSE;
  for (RECT rect : r->Rects()) {
    POINT a = ToDevice(*dc, rect.left, rect.top), b = ToDevice(*dc, rect.right, rect.bottom);
    FillDeviceRect(*dc, RECT{a.x, a.y, b.x, b.y}, brush);
  }
  return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN region) {
  auto dc = DCOf(hdc);
  return dc ? FillRgn(hdc, region, static_cast<HBRUSH>(dc->s.brush)) : FALSE;
}

BOOL FrameRgn(HDC hdc, HRGN region, HBRUSH brush, int width, int height) {
  auto r = RegionOf(region);
  if (!r) return FALSE;
  // The frame is the region less the region shrunk by the frame's width and height.
  RegionData inner = *r;
  RegionData moved = *r;
  for (int dx : {-width, width}) {
    moved = *r;
    moved.Offset(dx, 0);
    inner = RegionData::Combine(inner, moved, RGN_AND);
  }
  for (int dy : {-height, height}) {
    moved = *r;
    moved.Offset(0, dy);
    inner = RegionData::Combine(inner, moved, RGN_AND);
  }
  HRGN frame = MakeRegion(RegionData::Combine(*r, inner, RGN_DIFF));
  BOOL ok = FillRgn(hdc, frame, brush);
  DeleteObject(frame);
  return ok;
}
