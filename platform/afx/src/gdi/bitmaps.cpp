// Bitmaps: device-dependent bitmaps, DIB sections, conversions to and from DIB layouts, BMP files
// and bitmap resources.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "../user/internal.h"
#include "gdi_internal.h"
#include "win32/modules.h"
#include "win32/root.h"

namespace afx::detail {

BitmapData::BitmapData(int w, int h, int depth) : width(w), height(h), bpp(depth) {
  surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(1, w), std::max(1, h));
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(surface);
    // New bitmaps are black, as on Windows.
    std::memset(cairo_image_surface_get_data(surface), 0, static_cast<size_t>(Stride()) * std::max(1, h));
    cairo_surface_mark_dirty(surface);
  }
}

BitmapData::~BitmapData() {
  if (surface != nullptr) cairo_surface_destroy(surface);
}

namespace {

constexpr DWORD kLargestHeader = 124;

size_t DibStride(int width, int bpp) { return ((static_cast<size_t>(width) * static_cast<size_t>(bpp) + 31) / 32) * 4; }

int ShiftOf(DWORD mask) {
  int s = 0;
  while (mask != 0 && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

BYTE Channel(DWORD value, DWORD mask) {
  if (mask == 0) return 0;
  int shift = ShiftOf(mask);
  DWORD m = mask >> shift;
  DWORD v = (value & mask) >> shift;
  return static_cast<BYTE>(m == 0 ? 0 : (v * 255 + m / 2) / m);
}

// One DIB layout: header, colour table and bitfield masks.
struct DibFormat {
  int width = 0;
  int height = 0;  // positive
  bool topDown = false;
  int bpp = 0;
  DWORD compression = BI_RGB;
  DWORD masks[3] = {0, 0, 0};
  std::vector<RGBQUAD> colors;
};

bool ReadFormat(const BITMAPINFO* info, size_t infoSize, DibFormat* f) {
  if (info == nullptr || infoSize < 12) return false;
  // The header may lie anywhere in a file's bytes: it is copied out, not read in place.
  const auto* raw = reinterpret_cast<const BYTE*>(info);
  BITMAPINFOHEADER header{};
  std::memcpy(&header.biSize, raw, sizeof header.biSize);
  if (infoSize >= sizeof header) std::memcpy(&header, raw, sizeof header);
  const BITMAPINFOHEADER* h = &header;
  size_t colorsAt;
  if (h->biSize == 12) {  // BITMAPCOREHEADER
    WORD w, hh, planes, bits;
    std::memcpy(&w, raw + 4, 2);
    std::memcpy(&hh, raw + 6, 2);
    std::memcpy(&planes, raw + 8, 2);
    std::memcpy(&bits, raw + 10, 2);
    f->width = w;
    f->height = hh;
    f->bpp = bits;
    colorsAt = 12;
    if (f->bpp <= 8) {
      size_t n = size_t{1} << f->bpp;
      if (colorsAt + n * 3 > infoSize) return false;
      for (size_t i = 0; i < n; ++i) {
        const BYTE* t = raw + colorsAt + i * 3;
        f->colors.push_back(RGBQUAD{t[0], t[1], t[2], 0});
      }
    }
  } else {
    // Headers run from the info header (40 bytes) to the version 5 header (124); a larger size
    // would have the masks and the colour table read from past the caller's record.
    if (h->biSize < 40 || h->biSize > kLargestHeader || infoSize < 40) return false;
    if (h->biWidth <= 0 || h->biHeight == 0 || h->biHeight == INT32_MIN) return false;
    f->width = h->biWidth;
    f->topDown = h->biHeight < 0;
    f->height = f->topDown ? -h->biHeight : h->biHeight;
    f->bpp = h->biBitCount;
    f->compression = h->biCompression;
    colorsAt = h->biSize;
    if (f->compression == BI_BITFIELDS) {
      if (h->biSize == 40) {
        if (colorsAt + 12 > infoSize) return false;
        std::memcpy(f->masks, raw + colorsAt, 12);
        colorsAt += 12;
      } else {
        if (infoSize < 52) return false;
        std::memcpy(f->masks, raw + 40, 12);
      }
    } else if (f->compression != BI_RGB) {
      return false;
    }
    if (f->bpp <= 8) {
      size_t n = h->biClrUsed != 0 ? h->biClrUsed : (size_t{1} << f->bpp);
      if (n > 256 || colorsAt + n * 4 > infoSize) return false;
      f->colors.resize(n);
      std::memcpy(f->colors.data(), raw + colorsAt, n * 4);
    }
  }
  if (f->width <= 0 || f->height <= 0 || !BitmapSizeAllowed(f->width, f->height)) return false;
  switch (f->bpp) {
    case 1:
    case 4:
    case 8:
    case 24: return f->compression == BI_RGB;
    case 16:
      if (f->compression == BI_RGB) {
        f->masks[0] = 0x7C00;
        f->masks[1] = 0x03E0;
        f->masks[2] = 0x001F;
      }
      return true;
    case 32:
      if (f->compression == BI_RGB) {
        f->masks[0] = 0xFF0000;
        f->masks[1] = 0x00FF00;
        f->masks[2] = 0x0000FF;
      }
      return true;
    default: return false;
  }
}

// Decodes the rows [first, first + count) of the bits (in the format's order) into the bitmap.
void DecodeRows(const DibFormat& f, const BYTE* bits, size_t bitsSize, int first, int count, BitmapData& b) {
  const size_t stride = DibStride(f.width, f.bpp);
  cairo_surface_flush(b.surface);
  for (int i = 0; i < count; ++i) {
    int fileRow = first + i;
    if (static_cast<size_t>(i + 1) * stride > bitsSize) break;
    int y = f.topDown ? fileRow : f.height - 1 - fileRow;
    if (y < 0 || y >= b.height) continue;
    const BYTE* src = bits + static_cast<size_t>(i) * stride;
    uint32_t* dst = b.Row(y);
    for (int x = 0; x < std::min(f.width, b.width); ++x) {
      uint32_t px = 0;
      switch (f.bpp) {
        case 1:
        case 4:
        case 8: {
          int perByte = 8 / f.bpp;
          int shift = (perByte - 1 - x % perByte) * f.bpp;
          size_t index = (src[x / perByte] >> shift) & ((1u << f.bpp) - 1);
          if (index < f.colors.size()) {
            const RGBQUAD& q = f.colors[index];
            px = (static_cast<uint32_t>(q.rgbRed) << 16) | (q.rgbGreen << 8) | q.rgbBlue;
          }
          break;
        }
        case 16: {
          DWORD v = static_cast<DWORD>(src[x * 2]) | (static_cast<DWORD>(src[x * 2 + 1]) << 8);
          px = (Channel(v, f.masks[0]) << 16) | (Channel(v, f.masks[1]) << 8) | Channel(v, f.masks[2]);
          break;
        }
        case 24: px = (static_cast<uint32_t>(src[x * 3 + 2]) << 16) | (src[x * 3 + 1] << 8) | src[x * 3]; break;
        case 32: {
          DWORD v;
          std::memcpy(&v, src + x * 4, 4);
          px = (Channel(v, f.masks[0]) << 16) | (Channel(v, f.masks[1]) << 8) | Channel(v, f.masks[2]);
          break;
        }
        default: break;
      }
      dst[x] = px;
    }
  }
  cairo_surface_mark_dirty(b.surface);
}

// Encodes rows of the bitmap in a 1, 24 or 32 bit layout.
bool EncodeRows(const BitmapData& src, int bpp, bool topDown, int height, int first, int count, BYTE* out,
                const std::vector<RGBQUAD>& colors) {
  if (bpp != 1 && bpp != 24 && bpp != 32) return false;
  const size_t stride = DibStride(src.width, bpp);
  auto* self = const_cast<BitmapData*>(&src);
  cairo_surface_flush(self->surface);
  for (int i = 0; i < count; ++i) {
    int row = first + i;
    int y = topDown ? row : height - 1 - row;
    BYTE* dst = out + static_cast<size_t>(i) * stride;
    std::memset(dst, 0, stride);
    if (y < 0 || y >= src.height) continue;
    const uint32_t* p = self->Row(y);
    for (int x = 0; x < src.width; ++x) {
      uint32_t v = p[x] & 0xFFFFFF;
      if (bpp == 1) {
        // The colour closer to the second table entry (white by default) sets the bit.
        RGBQUAD c1 = colors.size() > 1 ? colors[1] : RGBQUAD{255, 255, 255, 0};
        RGBQUAD c0 = !colors.empty() ? colors[0] : RGBQUAD{0, 0, 0, 0};
        auto dist = [&](const RGBQUAD& q) {
          int dr = static_cast<int>((v >> 16) & 0xFF) - q.rgbRed, dg = static_cast<int>((v >> 8) & 0xFF) - q.rgbGreen,
              db = static_cast<int>(v & 0xFF) - q.rgbBlue;
          return dr * dr + dg * dg + db * db;
        };
        if (dist(c1) < dist(c0)) dst[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
      } else if (bpp == 24) {
        dst[x * 3] = static_cast<BYTE>(v);
        dst[x * 3 + 1] = static_cast<BYTE>(v >> 8);
        dst[x * 3 + 2] = static_cast<BYTE>(v >> 16);
      } else {
        std::memcpy(dst + x * 4, &v, 4);
      }
    }
  }
  return true;
}

size_t InfoSizeOf(const BITMAPINFO* info) {
  // The caller's record: its header and, for palettes and bitfields, what follows it.
  const auto& h = info->bmiHeader;
  if (h.biSize == 12) return 12 + 3 * 256;
  size_t colors = h.biBitCount <= 8 ? (h.biClrUsed != 0 ? h.biClrUsed : (size_t{1} << std::min<int>(h.biBitCount, 8))) : 0;
  return h.biSize + (h.biCompression == BI_BITFIELDS ? 12 : 0) + std::min<size_t>(colors, 256) * 4;
}

std::shared_ptr<BitmapData> DecodeResource(const BitmapResource& r) {
  if (r.bmp != nullptr) {
    HBITMAP h = DecodeBmp(r.bmp, r.bmpSize);
    auto b = BitmapOf(h);
    auto keep = b;
    if (h != nullptr) DeleteObject(h);  // the handle goes; the data stays with the caller
    return keep;
  }
  if (r.pixels == nullptr || r.width <= 0 || r.height <= 0 || !BitmapSizeAllowed(r.width, r.height)) return nullptr;
  auto b = std::make_shared<BitmapData>(r.width, r.height, 24);
  cairo_surface_flush(b->surface);
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) b->Row(y)[x] = ToPixel(r.pixels[static_cast<size_t>(y) * r.width + x]);
  cairo_surface_mark_dirty(b->surface);
  return b;
}

}  // namespace

HBITMAP BitmapFromResource(const afx::BitmapResource& r) {
  auto b = DecodeResource(r);
  return b ? MakeBitmap(std::move(b)) : nullptr;
}

void BitmapData::PullDib() {
  if (!isDib) return;
  DibFormat f;
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 12 + 256 * 4, 0);
  std::memcpy(info.data(), &dibHeader, sizeof dibHeader);
  size_t at = sizeof dibHeader;
  if (dibHeader.biCompression == BI_BITFIELDS) at += 12;
  if (!dibColors.empty()) std::memcpy(info.data() + at, dibColors.data(), dibColors.size() * sizeof(RGBQUAD));
  if (!ReadFormat(reinterpret_cast<const BITMAPINFO*>(info.data()), info.size(), &f)) return;
  DecodeRows(f, dibBits.data(), dibBits.size(), 0, f.height, *this);
}

void BitmapData::PushDib() {
  if (!isDib) return;
  if (bpp == 1 || bpp == 24 || bpp == 32)
    EncodeRows(*this, bpp, dibHeader.biHeight < 0, height, 0, height, dibBits.data(), dibColors);
}

std::shared_ptr<BitmapData> ScratchTarget() {
  thread_local std::shared_ptr<BitmapData> scratch = std::make_shared<BitmapData>(1, 1, 32);
  return scratch;
}

}  // namespace afx::detail

using namespace afx::detail;

namespace afx {

HBITMAP DecodeBmp(const BYTE* data, size_t size) {
  if (data == nullptr || size < sizeof(BITMAPFILEHEADER) + 12) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  BITMAPFILEHEADER fh;
  std::memcpy(&fh, data, sizeof fh);
  if (fh.bfType != 0x4D42) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  const BYTE* info = data + sizeof fh;
  size_t infoRoom = size - sizeof fh;
  DibFormat f;
  if (!ReadFormat(reinterpret_cast<const BITMAPINFO*>(info), infoRoom, &f)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  size_t stride = DibStride(f.width, f.bpp);
  uint64_t need = static_cast<uint64_t>(fh.bfOffBits) + static_cast<uint64_t>(stride) * static_cast<uint64_t>(f.height);
  if (fh.bfOffBits < sizeof fh || need > size) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  auto b = std::make_shared<BitmapData>(f.width, f.height, f.bpp == 1 ? 1 : (f.bpp <= 8 ? 8 : f.bpp));
  if (cairo_surface_status(b->surface) != CAIRO_STATUS_SUCCESS) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  DecodeRows(f, data + fh.bfOffBits, size - fh.bfOffBits, 0, f.height, *b);
  return MakeBitmap(std::move(b));
}

bool ReadBitmapPixels(HBITMAP bitmap, int* width, int* height, std::vector<COLORREF>* pixels) {
  auto b = BitmapOf(bitmap);
  if (!b) return false;
  b->PullDib();
  cairo_surface_flush(b->surface);
  *width = b->width;
  *height = b->height;
  pixels->clear();
  pixels->reserve(static_cast<size_t>(b->width) * b->height);
  for (int y = 0; y < b->height; ++y)
    for (int x = 0; x < b->width; ++x) pixels->push_back(ToColor(b->Row(y)[x]));
  return true;
}

}  // namespace afx

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (!BitmapSizeAllowed(width, height) || planes != 1 ||
      (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 &&
       bitsPerPixel != 32)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto b = std::make_shared<BitmapData>(width, height, static_cast<int>(bitsPerPixel));
  if (cairo_surface_status(b->surface) != CAIRO_STATUS_SUCCESS) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (bits != nullptr && width > 0 && height > 0) {
    // Device-dependent rows are padded to 16 bits, top-down.
    DibFormat f;
    f.width = width;
    f.height = height;
    f.topDown = true;
    f.bpp = static_cast<int>(bitsPerPixel);
    if (f.bpp == 1) f.colors = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    if (f.bpp == 4 || f.bpp == 8) {
      for (int i = 0; i < (1 << f.bpp); ++i) {
        auto g = static_cast<BYTE>(i * 255 / ((1 << f.bpp) - 1));
        f.colors.push_back(RGBQUAD{g, g, g, 0});
      }
    }
    if (f.bpp == 16) {
      f.masks[0] = 0x7C00;
      f.masks[1] = 0x03E0;
      f.masks[2] = 0x001F;
    }
    if (f.bpp == 32) {
      f.masks[0] = 0xFF0000;
      f.masks[1] = 0xFF00;
      f.masks[2] = 0xFF;
    }
    size_t wordStride = ((static_cast<size_t>(width) * bitsPerPixel + 15) / 16) * 2;
    std::vector<BYTE> padded(DibStride(width, f.bpp) * height, 0);
    for (int y = 0; y < height; ++y)
      std::memcpy(padded.data() + y * DibStride(width, f.bpp), static_cast<const BYTE*>(bits) + y * wordStride,
                  wordStride);
    DecodeRows(f, padded.data(), padded.size(), 0, height, *b);
  }
  return MakeBitmap(std::move(b));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  auto dc = DCOf(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  int bpp = dc->type == OBJ_MEMDC && dc->target ? dc->target->bpp : 32;
  return CreateBitmap(width, height, 1, static_cast<UINT>(bpp), nullptr);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE, DWORD) {
  if (bits != nullptr) *bits = nullptr;
  DibFormat f;
  if (info == nullptr || usage != DIB_RGB_COLORS || !ReadFormat(info, InfoSizeOf(info), &f)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto b = std::make_shared<BitmapData>(f.width, f.height, f.bpp);
  if (cairo_surface_status(b->surface) != CAIRO_STATUS_SUCCESS) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  b->isDib = true;
  b->dibHeader = info->bmiHeader;
  b->dibColors = f.colors;
  b->dibBits.assign(DibStride(f.width, f.bpp) * f.height, 0);
  if (bits != nullptr) *bits = b->dibBits.data();
  return MakeBitmap(std::move(b));
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage) {
  if (header == nullptr) return nullptr;
  HBITMAP h = CreateBitmap(header->biWidth, header->biHeight < 0 ? -header->biHeight : header->biHeight, 1, 32, nullptr);
  if (h != nullptr && (init & CBM_INIT) && bits != nullptr && info != nullptr)
    SetDIBits(hdc, h, 0, static_cast<UINT>(header->biHeight < 0 ? -header->biHeight : header->biHeight), bits, info,
              usage);
  return h;
}

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage) {
  auto b = BitmapOf(bitmap);
  if (!b || info == nullptr || usage != DIB_RGB_COLORS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  b->PullDib();
  auto& h = info->bmiHeader;
  if (bits == nullptr) {
    if (h.biBitCount == 0) {
      h.biWidth = b->width;
      h.biHeight = b->height;
      h.biPlanes = 1;
      h.biBitCount = static_cast<WORD>(b->bpp == 1 ? 1 : 32);
      h.biCompression = BI_RGB;
    }
    h.biSizeImage = static_cast<DWORD>(DibStride(b->width, h.biBitCount) * b->height);
    return 1;
  }
  int bpp = h.biBitCount;
  if ((bpp != 1 && bpp != 24 && bpp != 32) || h.biCompression != BI_RGB || h.biWidth != b->width) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool topDown = h.biHeight < 0;
  int height = topDown ? -h.biHeight : h.biHeight;
  if (start >= static_cast<UINT>(height)) return 0;
  int count = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(height) - start));
  std::vector<RGBQUAD> colors;
  if (bpp == 1) {
    colors = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    std::memcpy(info->bmiColors, colors.data(), 2 * sizeof(RGBQUAD));
  }
  EncodeRows(*b, bpp, topDown, height, static_cast<int>(start), count, static_cast<BYTE*>(bits), colors);
  return count;
}

int SetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  auto b = BitmapOf(bitmap);
  DibFormat f;
  if (!b || bits == nullptr || info == nullptr || usage != DIB_RGB_COLORS || !ReadFormat(info, InfoSizeOf(info), &f)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (start >= static_cast<UINT>(f.height)) return 0;
  int count = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(f.height) - start));
  b->PullDib();
  DecodeRows(f, static_cast<const BYTE*>(bits), DibStride(f.width, f.bpp) * count, static_cast<int>(start), count, *b);
  b->PushDib();
  return count;
}

LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits) {
  auto b = BitmapOf(bitmap);
  if (!b || bits == nullptr) return 0;
  size_t stride = ((static_cast<size_t>(b->width) * 32 + 15) / 16) * 2;
  size_t total = std::min<size_t>(static_cast<size_t>(std::max(0, size)), stride * b->height);
  std::vector<BYTE> all(stride * b->height);
  EncodeRows(*b, 32, true, b->height, 0, b->height, all.data(), {});
  std::memcpy(bits, all.data(), total);
  return static_cast<LONG>(total);
}

BOOL GetBitmapDimensionEx(HBITMAP bitmap, LPSIZE size) {
  if (!BitmapOf(bitmap) || size == nullptr) return FALSE;
  *size = SIZE{0, 0};
  return TRUE;
}

HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) {
  HRSRC res = FindResourceA(instance, name, MAKEINTRESOURCEA(RT_BITMAP));
  if (res == nullptr) return nullptr;
  const auto* r = static_cast<const afx::BitmapResource*>(LockResource(LoadResource(instance, res)));
  if (r == nullptr) return nullptr;
  auto b = DecodeResource(*r);
  if (!b) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return MakeBitmap(std::move(b));
}

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int, int, UINT flags) {
  if (type == IMAGE_ICON) return LoadIconA(instance, name);
  if (type == IMAGE_CURSOR) return LoadCursorA(instance, name);
  if (type != IMAGE_BITMAP) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HBITMAP h = nullptr;
  if (flags & LR_LOADFROMFILE) {
    if (name == nullptr || IS_INTRESOURCE(name)) return nullptr;
    std::ifstream in(win32::MapPath(std::string_view(name)), std::ios::binary);
    if (!in) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
    std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    h = afx::DecodeBmp(bytes.data(), bytes.size());
  } else {
    h = LoadBitmapA(instance, name);
  }
  if (h != nullptr && (flags & LR_LOADMAP3DCOLORS)) {
    // Greys of the picture become the current 3-D colours.
    COLORMAP map[] = {{RGB(128, 128, 128), GetSysColor(COLOR_3DSHADOW)},
                      {RGB(192, 192, 192), GetSysColor(COLOR_3DFACE)},
                      {RGB(223, 223, 223), GetSysColor(COLOR_3DLIGHT)}};
    auto b = BitmapOf(h);
    cairo_surface_flush(b->surface);
    for (int y = 0; y < b->height; ++y)
      for (int x = 0; x < b->width; ++x)
        for (const auto& m : map)
          if ((b->Row(y)[x] & 0xFFFFFF) == ToPixel(m.from)) b->Row(y)[x] = ToPixel(m.to);
    cairo_surface_mark_dirty(b->surface);
  }
  return h;
}

HBITMAP CreateMappedBitmap(HINSTANCE instance, INT_PTR bitmapId, UINT, LPCOLORMAP colorMap, int mapCount) {
  HBITMAP h = LoadBitmapA(instance, MAKEINTRESOURCEA(bitmapId));
  auto b = BitmapOf(h);
  if (!b) return nullptr;
  COLORMAP defaults[] = {{RGB(0, 0, 0), GetSysColor(COLOR_BTNTEXT)},
                         {RGB(128, 128, 128), GetSysColor(COLOR_BTNSHADOW)},
                         {RGB(192, 192, 192), GetSysColor(COLOR_BTNFACE)},
                         {RGB(255, 255, 255), GetSysColor(COLOR_BTNHIGHLIGHT)}};
  if (colorMap == nullptr) {
    colorMap = defaults;
    mapCount = 4;
  }
  cairo_surface_flush(b->surface);
  for (int y = 0; y < b->height; ++y) {
    for (int x = 0; x < b->width; ++x) {
      uint32_t& p = b->Row(y)[x];
      for (int i = 0; i < mapCount; ++i) {
        if ((p & 0xFFFFFF) == ToPixel(colorMap[i].from)) {
          p = ToPixel(colorMap[i].to);
          break;
        }
      }
    }
  }
  cairo_surface_mark_dirty(b->surface);
  return h;
}
