// GDI objects: fonts, brushes and pens as records, stock objects, the system colours.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "../user/internal.h"
#include "gdi_internal.h"
#include "win32/system.h"

namespace afx::detail {
namespace {

struct GdiTable {
  std::mutex m;
  std::unordered_map<uintptr_t, std::shared_ptr<GdiObject>> objects;
  uintptr_t next = 0x30010;
  HGDIOBJ stock[20] = {};
  HBRUSH sysBrushes[31] = {};
  COLORREF sysColors[31] = {
      RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
      RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
      RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
      RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
      RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
      RGB(181, 181, 181), RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(51, 153, 255),
      RGB(240, 240, 240)};
};
GdiTable& G() {
  static GdiTable* t = new GdiTable;
  return *t;
}

HGDIOBJ InsertLocked(std::shared_ptr<GdiObject> object) {
  auto& t = G();
  uintptr_t h = t.next;
  t.next += 4;
  t.objects.emplace(h, std::move(object));
  return reinterpret_cast<HGDIOBJ>(h);
}

LOGFONTA ShellFont(LONG height, LONG weight) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = DEFAULT_CHARSET;
  std::strcpy(lf.lfFaceName, "MS Shell Dlg");
  return lf;
}

HGDIOBJ MakeStock(int index) {
  auto o = std::make_shared<GdiObject>();
  o->stock = true;
  switch (index) {
    case WHITE_BRUSH: o->type = OBJ_BRUSH; o->brush = LOGBRUSH{BS_SOLID, RGB(255, 255, 255), 0}; break;
    case LTGRAY_BRUSH: o->type = OBJ_BRUSH; o->brush = LOGBRUSH{BS_SOLID, RGB(192, 192, 192), 0}; break;
    case GRAY_BRUSH: o->type = OBJ_BRUSH; o->brush = LOGBRUSH{BS_SOLID, RGB(128, 128, 128), 0}; break;
    case DKGRAY_BRUSH: o->type = OBJ_BRUSH; o->brush = LOGBRUSH{BS_SOLID, RGB(64, 64, 64), 0}; break;
    case BLACK_BRUSH: o->type = OBJ_BRUSH; o->brush = LOGBRUSH{BS_SOLID, RGB(0, 0, 0), 0}; break;
    case NULL_BRUSH: o->type = OBJ_BRUSH; o->brush = LOGBRUSH{BS_NULL, 0, 0}; break;
    case DC_BRUSH: o->type = OBJ_BRUSH; o->brush = LOGBRUSH{BS_SOLID, RGB(255, 255, 255), 0}; break;
    case WHITE_PEN: o->type = OBJ_PEN; o->pen = LOGPEN{PS_SOLID, POINT{0, 0}, RGB(255, 255, 255)}; break;
    case BLACK_PEN: o->type = OBJ_PEN; o->pen = LOGPEN{PS_SOLID, POINT{0, 0}, RGB(0, 0, 0)}; break;
    case NULL_PEN: o->type = OBJ_PEN; o->pen = LOGPEN{PS_NULL, POINT{0, 0}, 0}; break;
    case DC_PEN: o->type = OBJ_PEN; o->pen = LOGPEN{PS_SOLID, POINT{0, 0}, RGB(0, 0, 0)}; break;
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
      o->type = OBJ_FONT;
      o->font = ShellFont(-16, FW_BOLD);
      std::strcpy(o->font.lfFaceName, "System");
      break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
      o->type = OBJ_FONT;
      o->font = ShellFont(-13, FW_NORMAL);
      std::strcpy(o->font.lfFaceName, "Courier New");
      o->font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
      break;
    case ANSI_VAR_FONT:
    case DEFAULT_GUI_FONT: o->type = OBJ_FONT; o->font = ShellFont(-11, FW_NORMAL); break;
    case DEFAULT_PALETTE: o->type = OBJ_PAL; break;
    default: return nullptr;
  }
  return InsertLocked(std::move(o));
}

}  // namespace

std::shared_ptr<GdiObject> GetGdi(HGDIOBJ handle) {
  if (handle == nullptr) return nullptr;
  std::lock_guard<std::mutex> g(G().m);
  auto it = G().objects.find(reinterpret_cast<uintptr_t>(handle));
  return it == G().objects.end() ? nullptr : it->second;
}

HGDIOBJ InsertGdi(std::shared_ptr<GdiObject> object) {
  std::lock_guard<std::mutex> g(G().m);
  return InsertLocked(std::move(object));
}

void EraseGdi(HGDIOBJ handle) {
  std::lock_guard<std::mutex> g(G().m);
  G().objects.erase(reinterpret_cast<uintptr_t>(handle));
}

std::shared_ptr<BitmapData> BitmapOf(HBITMAP bitmap) {
  auto o = GetGdi(bitmap);
  return o && o->type == OBJ_BITMAP ? o->bitmap : nullptr;
}

std::shared_ptr<DCData> DCOf(HDC hdc) {
  auto o = GetGdi(hdc);
  return o ? o->dc : nullptr;
}

HBITMAP MakeBitmap(std::shared_ptr<BitmapData> data) {
  auto o = std::make_shared<GdiObject>();
  o->type = OBJ_BITMAP;
  o->bitmap = std::move(data);
  return static_cast<HBITMAP>(InsertGdi(std::move(o)));
}

}  // namespace afx::detail

using namespace afx::detail;

namespace afx {

size_t LiveGdiObjects() {
  std::lock_guard<std::mutex> g(G().m);
  return static_cast<size_t>(
      std::count_if(G().objects.begin(), G().objects.end(), [](const auto& e) { return !e.second->stock; }));
}

HFONT DefaultGuiFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

}  // namespace afx

HGDIOBJ GetStockObject(int index) {
  if (index < 0 || index >= 20) return nullptr;
  std::lock_guard<std::mutex> g(G().m);
  if (G().stock[index] == nullptr) G().stock[index] = MakeStock(index);
  return G().stock[index];
}

HFONT CreateFontIndirectA(const LOGFONTA* font) {
  if (font == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto o = std::make_shared<GdiObject>();
  o->type = OBJ_FONT;
  o->font = *font;
  o->font.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(InsertGdi(std::move(o)));
}

HFONT CreateFontIndirectW(const LOGFONTW* font) {
  if (font == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  LOGFONTA a{};
  std::memcpy(&a, font, offsetof(LOGFONTA, lfFaceName));
  std::u16string face(font->lfFaceName, win32::WideLength(font->lfFaceName) < LF_FACESIZE
                                             ? win32::WideLength(font->lfFaceName)
                                             : LF_FACESIZE - 1);
  std::string narrow = win32::WideToAnsi(face);
  std::strncpy(a.lfFaceName, narrow.c_str(), LF_FACESIZE - 1);
  return CreateFontIndirectA(&a);
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR face) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (face != nullptr) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (brush == nullptr) return nullptr;
  auto o = std::make_shared<GdiObject>();
  o->type = OBJ_BRUSH;
  o->brush = *brush;
  return static_cast<HBRUSH>(InsertGdi(std::move(o)));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  LOGBRUSH b{BS_SOLID, color, 0};
  return CreateBrushIndirect(&b);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  LOGBRUSH b{BS_HATCHED, color, static_cast<ULONG_PTR>(hatch)};
  return CreateBrushIndirect(&b);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  if (!BitmapOf(bitmap)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto o = std::make_shared<GdiObject>();
  o->type = OBJ_BRUSH;
  o->brush = LOGBRUSH{BS_PATTERN, 0, reinterpret_cast<ULONG_PTR>(bitmap)};
  o->pattern = bitmap;
  return static_cast<HBRUSH>(InsertGdi(std::move(o)));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  if (pen == nullptr) return nullptr;
  auto o = std::make_shared<GdiObject>();
  o->type = OBJ_PEN;
  o->pen = *pen;
  return static_cast<HPEN>(InsertGdi(std::move(o)));
}

HPEN CreatePen(int style, int width, COLORREF color) {
  LOGPEN p{static_cast<UINT>(style), POINT{width, 0}, color};
  return CreatePenIndirect(&p);
}

BOOL DeleteObject(HGDIOBJ object) {
  if (object == nullptr) return FALSE;
  std::lock_guard<std::mutex> g(G().m);
  auto it = G().objects.find(reinterpret_cast<uintptr_t>(object));
  if (it == G().objects.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (it->second->stock) return TRUE;
  // A DC goes with DeleteDC; a bitmap that a DC holds stays.
  if (it->second->type == OBJ_DC || it->second->type == OBJ_MEMDC) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (it->second->bitmap && it->second->bitmap->selectedInto != nullptr) return FALSE;
  G().objects.erase(it);
  return TRUE;
}

DWORD GetObjectType(HGDIOBJ object) {
  auto o = GetGdi(object);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return o->type;
}

int GetObjectA(HGDIOBJ object, int size, LPVOID buffer) {
  auto o = GetGdi(object);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  auto copy = [&](const void* data, int bytes) {
    if (buffer == nullptr) return bytes;
    int n = std::min(bytes, size);
    if (n <= 0) return 0;
    std::memcpy(buffer, data, static_cast<size_t>(n));
    return n;
  };
  switch (o->type) {
    case OBJ_FONT: return copy(&o->font, sizeof(LOGFONTA));
    case OBJ_BRUSH: return copy(&o->brush, sizeof(LOGBRUSH));
    case OBJ_PEN: return copy(&o->pen, sizeof(LOGPEN));
    case OBJ_BITMAP: {
      auto& b = *o->bitmap;
      b.PushDib();
      if (b.isDib && size >= static_cast<int>(sizeof(DIBSECTION))) {
        DIBSECTION ds{};
        ds.dsBm = BITMAP{0, b.width, b.height, ((b.width * b.bpp + 31) / 32) * 4, 1, static_cast<WORD>(b.bpp), b.dibBits.data()};
        ds.dsBmih = b.dibHeader;
        return copy(&ds, sizeof ds);
      }
      BITMAP bm{0, b.width, b.height, ((b.width * b.bpp + 15) / 16) * 2, 1, static_cast<WORD>(b.bpp),
                b.isDib ? b.dibBits.data() : nullptr};
      return copy(&bm, sizeof bm);
    }
    default: return 0;
  }
}

int GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
  auto o = GetGdi(object);
  if (!o || o->type != OBJ_FONT) return GetObjectA(object, size, buffer);
  LOGFONTW w{};
  std::memcpy(&w, &o->font, offsetof(LOGFONTA, lfFaceName));
  std::u16string face = win32::AnsiToWide(o->font.lfFaceName);
  std::memcpy(w.lfFaceName, face.data(), std::min<size_t>(face.size(), LF_FACESIZE - 1) * sizeof(WCHAR));
  if (buffer == nullptr) return sizeof(LOGFONTW);
  int n = std::min<int>(size, sizeof(LOGFONTW));
  if (n <= 0) return 0;
  std::memcpy(buffer, &w, static_cast<size_t>(n));
  return n;
}

DWORD GetSysColor(int index) {
  if (index < 0 || index > 30) return 0;
  std::lock_guard<std::mutex> g(G().m);
  return G().sysColors[index];
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index > 30) return nullptr;
  std::lock_guard<std::mutex> g(G().m);
  if (G().sysBrushes[index] == nullptr) {
    auto o = std::make_shared<GdiObject>();
    o->type = OBJ_BRUSH;
    o->stock = true;
    o->brush = LOGBRUSH{BS_SOLID, G().sysColors[index], 0};
    G().sysBrushes[index] = static_cast<HBRUSH>(InsertLocked(std::move(o)));
  }
  return G().sysBrushes[index];
}

BOOL SetSysColors(int count, const int* elements, const COLORREF* colors) {
  if (count < 0 || (count > 0 && (elements == nullptr || colors == nullptr))) return FALSE;
  {
    std::lock_guard<std::mutex> g(G().m);
    for (int i = 0; i < count; ++i) {
      int e = elements[i];
      if (e < 0 || e > 30) continue;
      G().sysColors[e] = colors[i];
      if (G().sysBrushes[e] != nullptr) {
        auto it = G().objects.find(reinterpret_cast<uintptr_t>(G().sysBrushes[e]));
        if (it != G().objects.end()) it->second->brush.lbColor = colors[i];
      }
    }
  }
  for (HWND h : TopLevels()) SendMessageA(h, WM_SYSCOLORCHANGE, 0, 0);
  return TRUE;
}
