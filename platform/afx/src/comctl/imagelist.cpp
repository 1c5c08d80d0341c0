// Image lists: rows of equally sized pictures with their transparent pixels, drawn by the tree,
// list and tab controls and by their owners.
#include <algorithm>
#include <map>
#include <mutex>

#include "../gdi/gdi_internal.h"
#include "../user/internal.h"
#include "afx/commctrl.h"

namespace afx::detail {
namespace {

struct Image {
  std::vector<COLORREF> pixels;
  std::vector<bool> transparent;
};

struct ImageList {
  int cx = 16;
  int cy = 16;
  UINT flags = 0;
  int grow = 4;
  COLORREF bk = CLR_NONE;
  std::vector<Image> images;
};

struct Lists {
  std::mutex m;
  std::map<uintptr_t, std::shared_ptr<ImageList>> all;
  uintptr_t next = 0x60000;
};
Lists& L() {
  static Lists* l = new Lists;
  return *l;
}

std::shared_ptr<ImageList> ListOf(HIMAGELIST list) {
  std::lock_guard<std::mutex> g(L().m);
  auto it = L().all.find(reinterpret_cast<uintptr_t>(list));
  if (it == L().all.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second;
}

HIMAGELIST Insert(std::shared_ptr<ImageList> list) {
  std::lock_guard<std::mutex> g(L().m);
  uintptr_t h = L().next;
  L().next += 4;
  L().all[h] = std::move(list);
  return reinterpret_cast<HIMAGELIST>(h);
}

// Cuts a bitmap into images of the list's size; `isTransparent` decides for each pixel.
std::vector<Image> Cut(const ImageList& list, HBITMAP bitmap, const std::function<bool(int, int, COLORREF)>& isTransparent) {
  std::vector<Image> out;
  int w = 0, h = 0;
  std::vector<COLORREF> px;
  if (!afx::ReadBitmapPixels(bitmap, &w, &h, &px) || list.cx <= 0 || list.cy <= 0) return out;
  const int count = w / list.cx;
  for (int i = 0; i < count; ++i) {
    Image img;
    img.pixels.assign(static_cast<size_t>(list.cx) * list.cy, RGB(0, 0, 0));
    img.transparent.assign(static_cast<size_t>(list.cx) * list.cy, true);
    for (int y = 0; y < std::min(h, list.cy); ++y) {
      for (int x = 0; x < list.cx; ++x) {
        const int sx = i * list.cx + x;
        const COLORREF c = px[static_cast<size_t>(y) * w + sx];
        const size_t at = static_cast<size_t>(y) * list.cx + x;
        img.pixels[at] = c;
        img.transparent[at] = isTransparent(sx, y, c);
      }
    }
    out.push_back(std::move(img));
  }
  return out;
}

int Append(HIMAGELIST handle, std::vector<Image> images) {
  auto list = ListOf(handle);
  if (!list || images.empty()) return -1;
  int first = static_cast<int>(list->images.size());
  for (auto& i : images) list->images.push_back(std::move(i));
  return first;
}

}  // namespace

// Draws one image of a list (used by the controls' painters too).
bool DrawListImage(HIMAGELIST handle, int index, HDC hdc, int x, int y, UINT style) {
  auto list = ListOf(handle);
  auto dc = DCOf(hdc);
  if (!list || !dc || !dc->target || index < 0 || static_cast<size_t>(index) >= list->images.size()) return false;
  const Image& img = list->images[static_cast<size_t>(index)];
  const bool masked = (list->flags & ILC_MASK) != 0 && !(style & ILD_IMAGE);
  const bool selected = (style & (ILD_BLEND50 | ILD_BLEND25)) != 0;
  const uint32_t blend = ToPixel(GetSysColor(COLOR_HIGHLIGHT));
  RegionData clip = ClipOf(*dc);
  dc->target->PullDib();
  cairo_surface_flush(dc->target->surface);
  for (int iy = 0; iy < list->cy; ++iy) {
    for (int ix = 0; ix < list->cx; ++ix) {
      const size_t at = static_cast<size_t>(iy) * list->cx + ix;
      POINT d = ToDevice(*dc, x + ix, y + iy);
      if (!clip.Contains(d.x, d.y)) continue;
      uint32_t& dst = dc->target->Row(d.y)[d.x];
      if (style & ILD_MASK) {
        dst = img.transparent[at] ? 0xFFFFFF : 0;
        continue;
      }
      if (img.transparent[at] && masked) {
        if (list->bk != CLR_NONE) dst = ToPixel(list->bk);
        continue;
      }
      uint32_t p = ToPixel(img.pixels[at]);
      if (selected) {
        // Half of the highlight colour over the image, as a selected item shows it.
        uint32_t mixed = 0;
        for (int shift = 0; shift < 24; shift += 8)
          mixed |= ((((p >> shift) & 0xFF) + ((blend >> shift) & 0xFF)) / 2) << shift;
        p = mixed;
      }
      dst = p;
    }
  }
  cairo_surface_mark_dirty(dc->target->surface);
  dc->target->PushDib();
  return true;
}

SIZE ImageListSize(HIMAGELIST handle) {
  auto list = ListOf(handle);
  return list ? SIZE{list->cx, list->cy} : SIZE{0, 0};
}

}  // namespace afx::detail

using namespace afx::detail;

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
  if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096 || initial < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto list = std::make_shared<ImageList>();
  list->cx = cx;
  list->cy = cy;
  list->flags = flags;
  list->grow = std::max(grow, 1);
  list->images.reserve(static_cast<size_t>(std::min(initial, 1024)));
  return Insert(std::move(list));
}

BOOL ImageList_Destroy(HIMAGELIST list) {
  std::lock_guard<std::mutex> g(L().m);
  return L().all.erase(reinterpret_cast<uintptr_t>(list)) != 0 ? TRUE : FALSE;
}

int ImageList_GetImageCount(HIMAGELIST handle) {
  auto list = ListOf(handle);
  return list ? static_cast<int>(list->images.size()) : 0;
}

BOOL ImageList_SetImageCount(HIMAGELIST handle, UINT count) {
  auto list = ListOf(handle);
  if (!list || count > 65536) return FALSE;
  Image blank;
  blank.pixels.assign(static_cast<size_t>(list->cx) * list->cy, RGB(0, 0, 0));
  blank.transparent.assign(blank.pixels.size(), true);
  list->images.resize(count, blank);
  return TRUE;
}

int ImageList_Add(HIMAGELIST handle, HBITMAP image, HBITMAP mask) {
  auto list = ListOf(handle);
  if (!list) return -1;
  int mw = 0, mh = 0;
  std::vector<COLORREF> mp;
  const bool hasMask = mask != nullptr && afx::ReadBitmapPixels(mask, &mw, &mh, &mp);
  return Append(handle, Cut(*list, image, [&](int x, int y, COLORREF) {
                  if (!hasMask || x >= mw || y >= mh) return false;
                  return mp[static_cast<size_t>(y) * mw + x] != RGB(0, 0, 0);
                }));
}

int ImageList_AddMasked(HIMAGELIST handle, HBITMAP image, COLORREF mask) {
  auto list = ListOf(handle);
  if (!list) return -1;
  return Append(handle, Cut(*list, image, [&](int, int, COLORREF c) { return mask != CLR_NONE && c == mask; }));
}

int ImageList_ReplaceIcon(HIMAGELIST handle, int index, HICON icon) {
  auto list = ListOf(handle);
  if (!list) return -1;
  COLORREF transparent = CLR_NONE;
  HBITMAP picture = afx::IconBitmap(icon, &transparent);
  if (picture == nullptr) return -1;
  auto images = Cut(*list, picture, [&](int, int, COLORREF c) { return transparent != CLR_NONE && c == transparent; });
  if (images.empty()) return -1;
  if (index < 0) return Append(handle, {images.front()});
  if (static_cast<size_t>(index) >= list->images.size()) return -1;
  list->images[static_cast<size_t>(index)] = images.front();
  return index;
}

BOOL ImageList_Replace(HIMAGELIST handle, int index, HBITMAP image, HBITMAP mask) {
  auto list = ListOf(handle);
  if (!list || index < 0 || static_cast<size_t>(index) >= list->images.size()) return FALSE;
  int added = ImageList_Add(handle, image, mask);
  if (added < 0) return FALSE;
  list->images[static_cast<size_t>(index)] = list->images[static_cast<size_t>(added)];
  list->images.resize(static_cast<size_t>(added));
  return TRUE;
}

BOOL ImageList_Remove(HIMAGELIST handle, int index) {
  auto list = ListOf(handle);
  if (!list) return FALSE;
  if (index == -1) {
    list->images.clear();
    return TRUE;
  }
  if (index < 0 || static_cast<size_t>(index) >= list->images.size()) return FALSE;
  list->images.erase(list->images.begin() + index);
  return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dest, int x, int y, UINT style) {
  return DrawListImage(list, index, dest, x, y, style) ? TRUE : FALSE;
}

BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dest, int x, int y, int, int, COLORREF, COLORREF, UINT style) {
  return DrawListImage(list, index, dest, x, y, style) ? TRUE : FALSE;
}

BOOL ImageList_GetIconSize(HIMAGELIST handle, int* cx, int* cy) {
  auto list = ListOf(handle);
  if (!list || cx == nullptr || cy == nullptr) return FALSE;
  *cx = list->cx;
  *cy = list->cy;
  return TRUE;
}

BOOL ImageList_SetIconSize(HIMAGELIST handle, int cx, int cy) {
  auto list = ListOf(handle);
  if (!list || cx <= 0 || cy <= 0) return FALSE;
  list->cx = cx;
  list->cy = cy;
  list->images.clear();
  return TRUE;
}

BOOL ImageList_GetImageInfo(HIMAGELIST handle, int index, IMAGEINFO* info) {
  auto list = ListOf(handle);
  if (!list || info == nullptr || index < 0 || static_cast<size_t>(index) >= list->images.size()) return FALSE;
  *info = IMAGEINFO{nullptr, nullptr, 0, 0, RECT{index * list->cx, 0, (index + 1) * list->cx, list->cy}};
  return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST handle, COLORREF color) {
  auto list = ListOf(handle);
  if (!list) return CLR_NONE;
  COLORREF old = list->bk;
  list->bk = color;
  return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST handle) {
  auto list = ListOf(handle);
  return list ? list->bk : CLR_NONE;
}

HICON ImageList_GetIcon(HIMAGELIST, int, UINT) { return nullptr; }

HIMAGELIST ImageList_Duplicate(HIMAGELIST handle) {
  auto list = ListOf(handle);
  if (!list) return nullptr;
  return Insert(std::make_shared<ImageList>(*list));
}

HIMAGELIST ImageList_LoadImageA(HINSTANCE instance, LPCSTR name, int cx, int grow, COLORREF mask, UINT type, UINT flags) {
  if (type != IMAGE_BITMAP || cx <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HBITMAP bitmap = static_cast<HBITMAP>(LoadImageA(instance, name, IMAGE_BITMAP, 0, 0, flags & LR_LOADFROMFILE));
  if (bitmap == nullptr) return nullptr;
  BITMAP bm{};
  GetObjectA(bitmap, sizeof bm, &bm);
  if (mask == CLR_DEFAULT) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    mask = GetPixel(dc, 0, 0);
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  HIMAGELIST list = ImageList_Create(cx, bm.bmHeight, mask != CLR_NONE ? ILC_MASK | ILC_COLOR24 : ILC_COLOR24,
                                     bm.bmWidth / cx, grow);
  if (list != nullptr) {
    if (mask != CLR_NONE) ImageList_AddMasked(list, bitmap, mask);
    else ImageList_Add(list, bitmap, nullptr);
  }
  DeleteObject(bitmap);
  return list;
}
