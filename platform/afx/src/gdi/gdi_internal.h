// The GDI objects and device contexts, shared by the object, drawing, text, region and rendering
// code. Bitmaps are cairo image surfaces (RGB24, one 32-bit word 0x00RRGGBB per pixel).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "afx/wingdi.h"

namespace afx::detail {

struct BitmapData {
  int width = 0;
  int height = 0;
  int bpp = 32;  // the depth the bitmap was made with; monochrome bitmaps hold only black and white
  cairo_surface_t* surface = nullptr;
  HDC selectedInto = nullptr;
  // A DIB section's bits, kept apart in the caller's layout and synchronised around each use.
  std::vector<BYTE> dibBits;
  BITMAPINFOHEADER dibHeader{};
  std::vector<RGBQUAD> dibColors;
  bool isDib = false;

  BitmapData(int w, int h, int depth);
  ~BitmapData();
  BitmapData(const BitmapData&) = delete;
  BitmapData& operator=(const BitmapData&) = delete;
  uint32_t* Row(int y) { return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) + y * Stride()); }
  int Stride() const { return cairo_image_surface_get_stride(surface); }
  void PullDib();  // the caller's bits into the surface
  void PushDib();  // the surface into the caller's bits
};

// A region: rows of disjoint spans [x0, x1), each row covering [y0, y1).
struct RegionData {
  struct Band {
    int y0, y1;
    std::vector<std::pair<int, int>> spans;
  };
  std::vector<Band> bands;
  bool Empty() const { return bands.empty(); }
  RECT Box() const;
  int Kind() const;  // NULLREGION, SIMPLEREGION, COMPLEXREGION
  bool Contains(int x, int y) const;
  void Offset(int dx, int dy);
  std::vector<RECT> Rects() const;
  static RegionData FromRect(const RECT& r);
  static RegionData FromRects(std::vector<RECT> rects);  // union
  static RegionData Combine(const RegionData& a, const RegionData& b, int mode);
};

struct DCState {
  HGDIOBJ pen, brush, font, bitmap;
  COLORREF textColor, bkColor, dcBrushColor, dcPenColor;
  int bkMode, rop2, polyFillMode, stretchMode, mapMode;
  UINT textAlign;
  POINT position, viewportOrg, windowOrg, brushOrg;
  bool clipped;
  RegionData clip;
};

struct DCData {
  DWORD type = OBJ_DC;  // OBJ_DC or OBJ_MEMDC
  HWND hwnd = nullptr;
  std::shared_ptr<BitmapData> target;  // what is drawn on
  POINT origin{0, 0};                  // device origin of the DC inside the target
  RECT bounds{};                       // the part of the target the DC may touch (target pixels)
  DCState s{};
  std::vector<DCState> saved;
};

struct GdiObject {
  DWORD type = 0;  // OBJ_*
  bool stock = false;
  LOGFONTA font{};
  LOGBRUSH brush{};
  HBITMAP pattern = nullptr;
  LOGPEN pen{};
  std::shared_ptr<BitmapData> bitmap;
  std::shared_ptr<RegionData> region;
  std::shared_ptr<DCData> dc;
};

// The largest bitmap the layer makes: cairo's largest side, and a bound on the pixels (a surface
// of 128 MiB) so that a header or file cannot ask for memory without end.
constexpr int kMaxBitmapSide = 32767;
constexpr int64_t kMaxBitmapPixels = int64_t{1} << 25;
inline bool BitmapSizeAllowed(int64_t width, int64_t height) {
  return width >= 0 && height >= 0 && width <= kMaxBitmapSide && height <= kMaxBitmapSide &&
         width * height <= kMaxBitmapPixels;
}

std::shared_ptr<GdiObject> GetGdi(HGDIOBJ handle);
HGDIOBJ InsertGdi(std::shared_ptr<GdiObject> object);
void EraseGdi(HGDIOBJ handle);
std::shared_ptr<BitmapData> BitmapOf(HBITMAP bitmap);
std::shared_ptr<DCData> DCOf(HDC hdc);
HBITMAP MakeBitmap(std::shared_ptr<BitmapData> data);
std::shared_ptr<BitmapData> ScratchTarget();
HBITMAP BitmapFromResource(const afx::BitmapResource& r);

// A DC on a target: used by BeginPaint and GetDC while a window is being rendered.
HDC MakeDC(DWORD type, HWND hwnd, std::shared_ptr<BitmapData> target, POINT origin, RECT bounds);

// Pixel helpers.
inline uint32_t ToPixel(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
inline COLORREF ToColor(uint32_t p) {
  return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
}
uint32_t ApplyRop2(int rop2, uint32_t pen, uint32_t dst);
// The clip of a DC in target pixels: its bounds, intersected with its clip region.
RegionData ClipOf(const DCData& dc);
// Logical to target pixels.
POINT ToDevice(const DCData& dc, int x, int y);
// The colour a brush gives at a target pixel (patterns and hatches repeat from the brush origin).
uint32_t BrushPixel(const DCData& dc, HBRUSH brush, int x, int y, bool* hollow);
// Paints the pixels a cairo path covers (drawn without antialiasing) with a colour and the DC's
// mix mode, clipped.
void PaintCoverage(DCData& dc, const std::function<void(cairo_t*)>& path, bool fill, uint32_t color);
// Fills a rectangle of target pixels with a brush (honours the clip).
void FillDeviceRect(DCData& dc, RECT r, HBRUSH brush);
// Default objects of a new DC.
DCState DefaultDCState();
HFONT CurrentFont(const DCData& dc);

// Where a window is drawn while a picture of it is taken (render.cpp): BeginPaint, GetDC and
// GetWindowDC of that window draw there.
struct PaintTarget {
  HWND hwnd;
  std::shared_ptr<BitmapData> target;
  POINT clientOrigin;  // in target pixels
  POINT windowOrigin;
  RECT clip;           // the visible part of the client area, in target pixels
  RECT windowClip;     // the visible part of the whole window
};
const PaintTarget* CurrentPaintTarget(HWND hwnd);

// The region of a window (SetWindowRgn), in window coordinates.
RegionData WindowRegionOf(HRGN region);

// Text measuring and drawing with the substitute fonts.
SIZE MeasureText(HFONT font, const std::string& text);
void FontMetrics(HFONT font, TEXTMETRICA* metrics);
void DrawTextRun(DCData& dc, int x, int y, const std::string& text, COLORREF color);

}  // namespace afx::detail
