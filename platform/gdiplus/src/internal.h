// What the GDI+ sources share: the image objects behind GpImage and the start-up state.
#pragma once

#include <cstdint>
#include <vector>

#include "gdiplus/gdiplus.h"

namespace gdiplus {

// A 1-bit indexed bitmap: index 0 black, index 1 white.
struct BilevelBitmap final : GpBitmap {
  INT width = 0;
  INT height = 0;
  INT stride = 0;               // bytes from one row to the next; negative for bottom-up rows
  BYTE* scan0 = nullptr;        // the first (top) row
  std::vector<BYTE> ownBits;    // when the bitmap made its own bits
  const BYTE* Row(INT y) const { return scan0 + static_cast<std::ptrdiff_t>(y) * stride; }
};

// True between a successful GdiplusStartup and its GdiplusShutdown.
bool Started();
}  // namespace gdiplus
