// GdipCreateBitmapFromScan0 and GdipDisposeImage.
#include <cstdlib>
#include <new>

#include "internal.h"

namespace {
// GDI+ bitmaps are limited to what a signed 32-bit byte count can address.
constexpr int64_t kMaxBitmapBytes = INT32_MAX;
}  // namespace

GpStatus WINAPI GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0,
                                          GpBitmap** bitmap) {
  if (!gdiplus::Started()) return GdiplusNotInitialized;
  if (bitmap == nullptr) return InvalidParameter;
  *bitmap = nullptr;
  if (width <= 0 || height <= 0) return InvalidParameter;
  if (format != PixelFormat1bppIndexed) return NotImplemented;
  int64_t rowBytes = (int64_t{width} + 7) / 8;
  int64_t ownStride = (int64_t{width} + 31) / 32 * 4;
  if (scan0 != nullptr) {
    int64_t step = std::llabs(int64_t{stride});
    if (step < rowBytes || step % 4 != 0) return InvalidParameter;
    if (step * height > kMaxBitmapBytes) return ValueOverflow;
  } else if (ownStride * height > kMaxBitmapBytes) {
    return ValueOverflow;
  }
  auto* created = new (std::nothrow) gdiplus::BilevelBitmap;
  if (created == nullptr) return OutOfMemory;
  created->width = width;
  created->height = height;
  if (scan0 != nullptr) {
    created->stride = stride;
    created->scan0 = scan0;
  } else {
    try {
      created->ownBits.assign(static_cast<size_t>(ownStride * height), 0);
    } catch (const std::bad_alloc&) {
      delete created;
      return OutOfMemory;
    }
    created->stride = static_cast<INT>(ownStride);
    created->scan0 = created->ownBits.data();
  }
  *bitmap = created;
  return Ok;
}

GpStatus WINAPI GdipDisposeImage(GpImage* image) {
  if (image == nullptr) return InvalidParameter;
  delete image;
  return Ok;
}
