// The BMP decoder on any bytes: it never crashes, and a file it accepts gives a bitmap of the size
// its header says, which can be drawn and read back.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "afx/wingdi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HBITMAP bitmap = afx::DecodeBmp(data, size);
  if (bitmap == nullptr) return 0;
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
  if (!afx::ReadBitmapPixels(bitmap, &width, &height, &pixels)) std::abort();
  if (pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) std::abort();
  BITMAP bm{};
  if (GetObjectA(bitmap, sizeof bm, &bm) == 0 || bm.bmWidth != width || bm.bmHeight != height) std::abort();
  HDC source = CreateCompatibleDC(nullptr);
  HDC target = CreateCompatibleDC(nullptr);
  HBITMAP canvas = CreateCompatibleBitmap(target, 16, 16);
  HGDIOBJ oldSource = SelectObject(source, bitmap);
  HGDIOBJ oldTarget = SelectObject(target, canvas);
  BitBlt(target, 0, 0, 16, 16, source, 0, 0, SRCCOPY);
  StretchBlt(target, 0, 0, 16, 16, source, 0, 0, width, height, SRCCOPY);
  SelectObject(source, oldSource);
  SelectObject(target, oldTarget);
  DeleteDC(source);
  DeleteDC(target);
  DeleteObject(canvas);
  DeleteObject(bitmap);
  return 0;
}
