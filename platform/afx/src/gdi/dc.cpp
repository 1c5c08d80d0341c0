// Device contexts: memory and window DCs, object selection, state, coordinates and clipping.
#include <algorithm>
#include <cstring>

#include "../user/internal.h"
#include "gdi_internal.h"

namespace afx::detail {
namespace {

// The 1x1 monochrome bitmap a new memory DC holds.
HBITMAP DefaultBitmap() {
  static HBITMAP h = [] {
    auto o = std::make_shared<GdiObject>();
    o->type = OBJ_BITMAP;
    o->stock = true;
    o->bitmap = std::make_shared<BitmapData>(1, 1, 1);
    return static_cast<HBITMAP>(InsertGdi(std::move(o)));
  }();
  return h;
}

RECT Intersect(RECT a, RECT b) {
  RECT r;
  if (!IntersectRect(&r, &a, &b)) return RECT{0, 0, 0, 0};
  return r;
}

}  // namespace

DCState DefaultDCState() {
  DCState s{};
  s.pen = GetStockObject(BLACK_PEN);
  s.brush = GetStockObject(WHITE_BRUSH);
  s.font = GetStockObject(SYSTEM_FONT);
  s.bitmap = nullptr;
  s.textColor = RGB(0, 0, 0);
  s.bkColor = RGB(255, 255, 255);
  s.dcBrushColor = RGB(255, 255, 255);
  s.dcPenColor = RGB(0, 0, 0);
  s.bkMode = OPAQUE;
  s.rop2 = R2_COPYPEN;
  s.polyFillMode = ALTERNATE;
  s.stretchMode = BLACKONWHITE;
  s.mapMode = MM_TEXT;
  s.textAlign = TA_LEFT | TA_TOP;
  s.clipped = false;
  return s;
}

HDC MakeDC(DWORD type, HWND hwnd, std::shared_ptr<BitmapData> target, POINT origin, RECT bounds) {
  auto dc = std::make_shared<DCData>();
  dc->type = type;
  dc->hwnd = hwnd;
  dc->target = std::move(target);
  dc->origin = origin;
  dc->bounds = bounds;
  dc->s = DefaultDCState();
  if (hwnd != nullptr) {
    // A window's DC starts with its font, as the controls' painters expect.
    dc->s.font = afx::DefaultGuiFont();
  }
  auto o = std::make_shared<GdiObject>();
  o->type = type;
  o->dc = std::move(dc);
  return static_cast<HDC>(InsertGdi(std::move(o)));
}

HFONT CurrentFont(const DCData& dc) { return static_cast<HFONT>(dc.s.font); }

POINT ToDevice(const DCData& dc, int x, int y) {
  return POINT{dc.origin.x + dc.s.viewportOrg.x + (x - dc.s.windowOrg.x),
               dc.origin.y + dc.s.viewportOrg.y + (y - dc.s.windowOrg.y)};
}

RegionData ClipOf(const DCData& dc) {
  RECT bounds = dc.bounds;
  if (dc.target) bounds = Intersect(bounds, RECT{0, 0, dc.target->width, dc.target->height});
  RegionData r = RegionData::FromRect(bounds);
  if (dc.s.clipped) {
    RegionData c = dc.s.clip;
    c.Offset(dc.origin.x, dc.origin.y);
    r = RegionData::Combine(r, c, RGN_AND);
  }
  return r;
}

}  // namespace afx::detail

using namespace afx::detail;

HDC CreateCompatibleDC(HDC) {
  HBITMAP def = DefaultBitmap();
  auto bitmap = BitmapOf(def);
  HDC hdc = MakeDC(OBJ_MEMDC, nullptr, bitmap, POINT{0, 0}, RECT{0, 0, 1, 1});
  DCOf(hdc)->s.bitmap = def;
  return hdc;
}

HDC CreateDCA(LPCSTR, LPCSTR, LPCSTR, const void*) {
  SIZE s = ScreenSize();
  return MakeDC(OBJ_DC, nullptr, ScratchTarget(), POINT{0, 0}, RECT{0, 0, s.cx, s.cy});
}

BOOL DeleteDC(HDC hdc) {
  auto o = GetGdi(hdc);
  if (!o || !o->dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (auto b = BitmapOf(static_cast<HBITMAP>(o->dc->s.bitmap))) {
    if (b->selectedInto == hdc) b->selectedInto = nullptr;
  }
  EraseGdi(hdc);
  return TRUE;
}

namespace {

HDC WindowDC(HWND hwnd, bool whole) {
  if (hwnd == nullptr) return CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  if (!Get(hwnd)) return nullptr;
  if (const PaintTarget* t = CurrentPaintTarget(hwnd))
    return MakeDC(OBJ_DC, hwnd, t->target, whole ? t->windowOrigin : t->clientOrigin, whole ? t->windowClip : t->clip);
  // Outside a picture a window DC measures and draws into nothing lasting.
  RECT r = whole ? WindowRectOnScreen(hwnd) : ClientRectOf(hwnd);
  return MakeDC(OBJ_DC, hwnd, ScratchTarget(), POINT{0, 0}, RECT{0, 0, r.right - r.left, r.bottom - r.top});
}

}  // namespace

HDC GetDC(HWND hwnd) { return WindowDC(hwnd, false); }
HDC GetWindowDC(HWND hwnd) { return WindowDC(hwnd, true); }
HDC GetDCEx(HWND hwnd, HRGN, DWORD) { return WindowDC(hwnd, false); }

int ReleaseDC(HWND, HDC hdc) { return DeleteDC(hdc) ? 1 : 0; }

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
  if (paint == nullptr) return nullptr;
  std::memset(paint, 0, sizeof *paint);
  HDC hdc = WindowDC(hwnd, false);
  if (hdc == nullptr) return nullptr;
  paint->hdc = hdc;
  paint->fErase = FALSE;  // the background was erased before WM_PAINT
  paint->rcPaint = ClientRectOf(hwnd);
  if (auto w = GetQuiet(hwnd)) w->invalid = false;
  return hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
  if (paint == nullptr) return FALSE;
  return DeleteDC(paint->hdc);
}

HWND WindowFromDC(HDC hdc) {
  auto dc = DCOf(hdc);
  return dc ? dc->hwnd : nullptr;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  auto dc = DCOf(hdc);
  auto o = GetGdi(object);
  if (!dc || !o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  HGDIOBJ old = nullptr;
  switch (o->type) {
    case OBJ_PEN:
      old = dc->s.pen;
      dc->s.pen = object;
      return old;
    case OBJ_BRUSH:
      old = dc->s.brush;
      dc->s.brush = object;
      return old;
    case OBJ_FONT:
      old = dc->s.font;
      dc->s.font = object;
      return old;
    case OBJ_BITMAP: {
      if (dc->type != OBJ_MEMDC) return nullptr;
      auto b = o->bitmap;
      if (b->selectedInto != nullptr && b->selectedInto != hdc) return nullptr;
      old = dc->s.bitmap;
      if (auto previous = BitmapOf(static_cast<HBITMAP>(old))) {
        if (previous->selectedInto == hdc) previous->selectedInto = nullptr;
      }
      b->PullDib();
      if (!o->stock) b->selectedInto = hdc;
      dc->s.bitmap = object;
      dc->target = b;
      dc->bounds = RECT{0, 0, b->width, b->height};
      return old;
    }
    case OBJ_REGION:
      return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(hdc, static_cast<HRGN>(object))));
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  auto dc = DCOf(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN: return dc->s.pen;
    case OBJ_BRUSH: return dc->s.brush;
    case OBJ_FONT: return dc->s.font;
    case OBJ_BITMAP: return dc->s.bitmap;
    default: return nullptr;
  }
}

int SaveDC(HDC hdc) {
  auto dc = DCOf(hdc);
  if (!dc) return 0;
  dc->saved.push_back(dc->s);
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int saved) {
  auto dc = DCOf(hdc);
  if (!dc || dc->saved.empty()) return FALSE;
  int n = static_cast<int>(dc->saved.size());
  int index = saved < 0 ? n + saved : saved - 1;
  if (index < 0 || index >= n) return FALSE;
  DCState s = dc->saved[static_cast<size_t>(index)];
  dc->saved.resize(static_cast<size_t>(index));
  HGDIOBJ bitmap = s.bitmap;
  dc->s = s;
  if (dc->type == OBJ_MEMDC && bitmap != nullptr) {
    dc->s.bitmap = nullptr;
    SelectObject(hdc, bitmap);
  }
  return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
  auto dc = DCOf(hdc);
  SIZE s = ScreenSize();
  switch (index) {
    case HORZRES: return dc && dc->type == OBJ_MEMDC && dc->target ? dc->target->width : s.cx;
    case VERTRES: return dc && dc->type == OBJ_MEMDC && dc->target ? dc->target->height : s.cy;
    case HORZSIZE: return s.cx * 254 / 960;
    case VERTSIZE: return s.cy * 254 / 960;
    case BITSPIXEL: return dc && dc->type == OBJ_MEMDC && dc->target ? dc->target->bpp : 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case RASTERCAPS: return 0x7E99;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return 0;
    case COLORRES: return 24;
    default: return 0;
  }
}

#define DC_FIELD_SETTER(name, type, field)          \
  type name(HDC hdc, type value) {                  \
    auto dc = DCOf(hdc);                            \
    if (!dc) return static_cast<type>(0);           \
    type old = static_cast<type>(dc->s.field);      \
    dc->s.field = value;                            \
    return old;                                     \
  }
DC_FIELD_SETTER(SetTextColor, COLORREF, textColor)
DC_FIELD_SETTER(SetBkColor, COLORREF, bkColor)
DC_FIELD_SETTER(SetDCBrushColor, COLORREF, dcBrushColor)
DC_FIELD_SETTER(SetDCPenColor, COLORREF, dcPenColor)
DC_FIELD_SETTER(SetTextAlign, UINT, textAlign)
#undef DC_FIELD_SETTER

COLORREF GetTextColor(HDC hdc) {
  auto dc = DCOf(hdc);
  return dc ? dc->s.textColor : CLR_INVALID;
}
COLORREF GetBkColor(HDC hdc) {
  auto dc = DCOf(hdc);
  return dc ? dc->s.bkColor : CLR_INVALID;
}
UINT GetTextAlign(HDC hdc) {
  auto dc = DCOf(hdc);
  return dc ? dc->s.textAlign : 0;
}

int SetBkMode(HDC hdc, int mode) {
  auto dc = DCOf(hdc);
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int old = dc->s.bkMode;
  dc->s.bkMode = mode;
  return old;
}
int GetBkMode(HDC hdc) {
  auto dc = DCOf(hdc);
  return dc ? dc->s.bkMode : 0;
}

int SetROP2(HDC hdc, int rop2) {
  auto dc = DCOf(hdc);
  if (!dc || rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
  int old = dc->s.rop2;
  dc->s.rop2 = rop2;
  return old;
}
int GetROP2(HDC hdc) {
  auto dc = DCOf(hdc);
  return dc ? dc->s.rop2 : 0;
}

int SetPolyFillMode(HDC hdc, int mode) {
  auto dc = DCOf(hdc);
  if (!dc || (mode != ALTERNATE && mode != WINDING)) return 0;
  int old = dc->s.polyFillMode;
  dc->s.polyFillMode = mode;
  return old;
}

int SetStretchBltMode(HDC hdc, int mode) {
  auto dc = DCOf(hdc);
  if (!dc) return 0;
  int old = dc->s.stretchMode;
  dc->s.stretchMode = mode;
  return old;
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT previous) {
  auto dc = DCOf(hdc);
  if (!dc) return FALSE;
  if (previous != nullptr) *previous = dc->s.brushOrg;
  dc->s.brushOrg = POINT{x, y};
  return TRUE;
}

int SetMapMode(HDC hdc, int mode) {
  auto dc = DCOf(hdc);
  if (!dc) return 0;
  int old = dc->s.mapMode;
  dc->s.mapMode = mode;  // only MM_TEXT is drawn in; other modes are kept but scale 1:1
  return old;
}
int GetMapMode(HDC hdc) {
  auto dc = DCOf(hdc);
  return dc ? dc->s.mapMode : 0;
}

namespace {
BOOL SetOrigin(HDC hdc, POINT DCState::*field, int x, int y, bool offset, LPPOINT previous) {
  auto dc = DCOf(hdc);
  if (!dc) return FALSE;
  POINT& p = dc->s.*field;
  if (previous != nullptr) *previous = p;
  if (offset) {
    p.x += x;
    p.y += y;
  } else {
    p = POINT{x, y};
  }
  return TRUE;
}
BOOL GetOrigin(HDC hdc, POINT DCState::*field, LPPOINT out) {
  auto dc = DCOf(hdc);
  if (!dc || out == nullptr) return FALSE;
  *out = dc->s.*field;
  return TRUE;
}
}  // namespace

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT previous) {
  return SetOrigin(hdc, &DCState::viewportOrg, x, y, false, previous);
}
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT previous) {
  return SetOrigin(hdc, &DCState::viewportOrg, dx, dy, true, previous);
}
BOOL GetViewportOrgEx(HDC hdc, LPPOINT origin) { return GetOrigin(hdc, &DCState::viewportOrg, origin); }
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT previous) {
  return SetOrigin(hdc, &DCState::windowOrg, x, y, false, previous);
}
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT previous) {
  return SetOrigin(hdc, &DCState::windowOrg, dx, dy, true, previous);
}
BOOL GetWindowOrgEx(HDC hdc, LPPOINT origin) { return GetOrigin(hdc, &DCState::windowOrg, origin); }

BOOL LPtoDP(HDC hdc, LPPOINT points, int count) {
  auto dc = DCOf(hdc);
  if (!dc || points == nullptr) return FALSE;
  for (int i = 0; i < count; ++i) {
    points[i].x += dc->s.viewportOrg.x - dc->s.windowOrg.x;
    points[i].y += dc->s.viewportOrg.y - dc->s.windowOrg.y;
  }
  return TRUE;
}

BOOL DPtoLP(HDC hdc, LPPOINT points, int count) {
  auto dc = DCOf(hdc);
  if (!dc || points == nullptr) return FALSE;
  for (int i = 0; i < count; ++i) {
    points[i].x -= dc->s.viewportOrg.x - dc->s.windowOrg.x;
    points[i].y -= dc->s.viewportOrg.y - dc->s.windowOrg.y;
  }
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Clipping. The clip region is kept in device coordinates of the DC (without its origin).

namespace {
RECT LogicalToDcDevice(const DCData& dc, int left, int top, int right, int bottom) {
  int dx = dc.s.viewportOrg.x - dc.s.windowOrg.x, dy = dc.s.viewportOrg.y - dc.s.windowOrg.y;
  return RECT{left + dx, top + dy, right + dx, bottom + dy};
}

RegionData FullArea(const DCData& dc) {
  RECT b = dc.bounds;
  OffsetRect(&b, -dc.origin.x, -dc.origin.y);
  return RegionData::FromRect(b);
}
}  // namespace

int SelectClipRgn(HDC hdc, HRGN region) {
  auto dc = DCOf(hdc);
  if (!dc) return RGN_ERROR;
  if (region == nullptr) {
    dc->s.clipped = false;
    dc->s.clip = RegionData{};
    return SIMPLEREGION;
  }
  auto o = GetGdi(region);
  if (!o || !o->region) return RGN_ERROR;
  dc->s.clipped = true;
  dc->s.clip = *o->region;
  return dc->s.clip.Kind();
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  auto dc = DCOf(hdc);
  if (!dc) return RGN_ERROR;
  RegionData current = dc->s.clipped ? dc->s.clip : FullArea(*dc);
  dc->s.clip = RegionData::Combine(current, RegionData::FromRect(LogicalToDcDevice(*dc, left, top, right, bottom)), RGN_AND);
  dc->s.clipped = true;
  return dc->s.clip.Kind();
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  auto dc = DCOf(hdc);
  if (!dc) return RGN_ERROR;
  RegionData current = dc->s.clipped ? dc->s.clip : FullArea(*dc);
  dc->s.clip = RegionData::Combine(current, RegionData::FromRect(LogicalToDcDevice(*dc, left, top, right, bottom)), RGN_DIFF);
  dc->s.clipped = true;
  return dc->s.clip.Kind();
}

int GetClipBox(HDC hdc, LPRECT rect) {
  auto dc = DCOf(hdc);
  if (!dc || rect == nullptr) return RGN_ERROR;
  RegionData clip = ClipOf(*dc);
  RECT box = clip.Box();
  int dx = dc->origin.x + dc->s.viewportOrg.x - dc->s.windowOrg.x;
  int dy = dc->origin.y + dc->s.viewportOrg.y - dc->s.windowOrg.y;
  OffsetRect(&box, -dx, -dy);
  *rect = box;
  return clip.Kind();
}
BOOL GdiFlush() { return TRUE; }
